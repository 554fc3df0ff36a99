#pragma once
// Base of the list models that show one SELECT to QML: every result column
// is a role named after it (role 257 + column); setQuery(text) runs on a
// later turn of the event loop.

#include <QHash>
#include <QJSValue>
#include <QSqlDatabase>
#include <QSqlQueryModel>

class SqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit SqlQueryModel(QObject *parent = nullptr);

    void setQuery(const QString &query, const QSqlDatabase &db = QSqlDatabase());
    void setQuery(const QSqlQuery &query);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QJSValue get(int index);

    // Reads one row as a map of role name to text (what get() hands to QML).
    static QVariantMap rowAsText(const QAbstractItemModel *model, int row);

    QString lastQueryText() const { return m_lastQuery; }

signals:
    void setQueryRequested(QString query, QSqlDatabase db = QSqlDatabase());

public slots:
    void updateValues();
    void refresh();
    void doSetQuery(QString query, QSqlDatabase db = QSqlDatabase());

protected:
    void rebuildRoles();

private:
    QHash<int, QByteArray> m_roles;
    QString m_lastQuery;
};

// Builds the script object that get() returns for a row of any model; an
// undefined value when the model belongs to no QML engine.
QJSValue rowToScriptObject(QObject *owner, const QAbstractItemModel *model, int row);
