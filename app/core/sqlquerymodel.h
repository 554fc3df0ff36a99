#pragma once
// The list models' bases. SqlListModel is the one way a list reads its
// rows: whole, or in windows as views ask for more, each window's statement
// run to its end. No statement of a list stays open on the connection
// between events: an open read keeps its old snapshot, and once another
// connection commits, no write of this connection can begin.
//
// SqlQueryModel shows one SELECT to QML: every result column is a role
// named after it (role 257 + column); setQuery(text) runs on a later turn
// of the event loop.

#include <QAbstractTableModel>
#include <QHash>
#include <QJSValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

class SqlListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SqlListModel(QObject *parent = nullptr);

    // The rows the first window reads (what a view shows at once), and what
    // each later one reads at most: every window runs the statement again
    // (a sorted list sorts again), so a list read to its end runs it twice,
    // or a few times at catalogue scale.
    static constexpr int kFirstWindow = 256;
    static constexpr int kLargestWindow = 65536;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The cell for the display and edit roles; invalid for any other.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    // The result's columns (no values), and one row's values.
    QSqlRecord record() const { return m_record; }
    QSqlRecord record(int row) const;
    QSqlError lastError() const { return m_error; }
    // Empties the list and forgets its statement.
    void clear();
    // Reads every row not read yet, in one statement.
    void fetchAll();

    // Runs `statement` with `values` bound in order to its "?"s (or by name
    // for the map) on `db` (the default connection when invalid), and reads
    // its first window; a SELECT without a LIMIT of its own is read on in
    // windows as views ask, any other whole. False when it failed: the list
    // is empty and lastError() says why.
    bool setStatement(const QString &statement, const QVariantList &values = {},
                      const QSqlDatabase &db = QSqlDatabase());
    bool setStatement(const QString &statement, const QVariantMap &named, const QSqlDatabase &db = QSqlDatabase());
    // The same for a statement without values.
    void setQuery(const QString &statement, const QSqlDatabase &db = QSqlDatabase());
    // Reads an executed query whole and finishes it.
    void setQuery(const QSqlQuery &query);

protected:
    // Called after the rows of a new statement are in.
    virtual void queryChange() {}
    // A reset inside a subclass's own reset is part of it (one signal pair).
    void beginResetModel();
    void endResetModel();

private:
    struct Binds
    {
        QVariantList positional;
        QVariantMap named;
    };
    bool run(const QString &statement, const Binds &binds, const QSqlDatabase &db);
    // Reads `query` to its end into `into`; false when a step failed.
    bool readAll(QSqlQuery &query, QVector<QVector<QVariant>> *into, int limit);
    // Runs the statement for the rows from `offset` on, at most `limit`
    // (none: -1), appending them to `into`; whether more follow.
    bool readWindow(int offset, int limit, QVector<QVector<QVariant>> *into, bool *more);

    QSqlRecord m_record;
    QSqlError m_error;
    QVector<QVector<QVariant>> m_rows;
    QString m_statement;   // the statement read in windows; empty when read whole
    Binds m_binds;
    QString m_connection;
    bool m_more = false;
    int m_resetLevel = 0;
};

class SqlQueryModel : public SqlListModel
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
