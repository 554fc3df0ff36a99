#pragma once
// A report's rows for QML: every result column is a role named after it
// (257 + column), then "statuslabel" and "type"; each run reads all rows.

#include <QHash>
#include "app/core/sqlquerymodel.h"
#include <QString>

class ReportQueryModel : public SqlListModel
{
    Q_OBJECT
public:
    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return rowCount(); }

protected:
    explicit ReportQueryModel(QObject *parent);

    // Runs `sql` on this thread's connection and fetches every row.
    void runQuery(const QString &sql);
    const QString &lastQuery() const { return m_lastQuery; }

private:
    QHash<int, QByteArray> m_roles;
    QString m_lastQuery;
};
