/*
 * Maps QML roles onto the columns of a query result and rebuilds that mapping on each run, since
 * another statement may return other columns.
 */
#include "models/reports/reportquerymodel.h"

#include <QSqlDatabase>
#include <QSqlRecord>

ReportQueryModel::ReportQueryModel(QObject *parent)
    : SqlListModel(parent)
{
}

QVariant ReportQueryModel::data(const QModelIndex &item, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(item, role);
    // Role 257 is column 0, so role 259 gives 259 - 256 - 1 = 2. The two extra roles lie past the
    // last column and yield an invalid value here.
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= columnCount())
        return QVariant();
    return SqlListModel::data(index(item.row(), column), Qt::DisplayRole);
}

QHash<int, QByteArray> ReportQueryModel::roleNames() const { return m_roles; }

void ReportQueryModel::runQuery(const QString &sql)
{
    m_lastQuery = sql;
    setQuery(sql, QSqlDatabase::database());
    // Charts are built from every row, not only the first batch.
    fetchAll();
    // Old names must go first, or a narrower result would keep roles of the previous one.
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
    m_roles.insert(Qt::UserRole + 1 + rec.count(), "statuslabel");
    m_roles.insert(Qt::UserRole + 2 + rec.count(), "type");
}
