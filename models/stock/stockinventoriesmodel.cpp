/*
 * Lists the stock checks that cover a whole location, newest first. The location and the two
 * completion switches go into an SQL statement, which run() executes and remembers, building the
 * role names from the columns that come back. data() maps each role to its column and works out
 * two further roles, the status label and the type. A filter change needs reset(), which builds
 * the statement anew, while refresh() repeats the remembered one.
 */
#include "stockinventoriesmodel.h"

#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlRecord>

StockInventoriesModel::StockInventoriesModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
}

// Both switches on adds no stage condition. Both off asks for status 0, which contradicts the
// first condition and gives an empty list. A location id of 0 means all locations.
QString StockInventoriesModel::listStatement(const char *locationCondition) const
{
    QString sql = QStringLiteral("SELECT s.* FROM stockinventory AS s WHERE s.status!=0 AND area_id=0");
    if (m_location_id != 0)
        sql += QString::fromLatin1(locationCondition).arg(m_location_id);
    if (m_showcomplete && !m_showincomplete)
        sql += QStringLiteral(" AND s.status=8");
    else if (!m_showcomplete && m_showincomplete)
        sql += QStringLiteral(" AND s.status<8");
    else if (!m_showcomplete && !m_showincomplete)
        sql += QStringLiteral(" AND s.status=0");
    // The id settles the order of checks created at the same time.
    sql += QStringLiteral(" ORDER BY s.created DESC, s.stockinventory_id DESC");
    return sql;
}

void StockInventoriesModel::run(const QString &sql)
{
    // refresh() passes m_query itself, so this may assign the string to itself, which is harmless.
    m_query = sql;
    setQuery(sql, QSqlDatabase::database());
    fetchAll();
    m_roles.clear();
    const QSqlRecord rec = record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
    // The two computed roles follow the n columns: with 10 columns they are Qt::UserRole + 11 and
    // + 12.
    m_roles.insert(Qt::UserRole + 1 + n, "statuslabel");
    m_roles.insert(Qt::UserRole + 2 + n, "type");
}

void StockInventoriesModel::reset()
{
    qDebug() << "StockInventoriesModel::reset start";
    const QString sql = listStatement(" AND s.location_id=%1");
    qDebug() << sql;
    run(sql);
    qDebug() << "StockInventoriesModel::reset end";
}

void StockInventoriesModel::refresh()
{
    qDebug() << "StockInventoriesModel::refresh start";
    qDebug() << m_query;
    run(m_query);
    qDebug() << "StockInventoriesModel::refresh end";
}

void StockInventoriesModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty())
        reset();
    else
        run(listStatement(" AND location_id=%1"));
    qDebug() << "Query updating";
    qDebug() << m_query;
}

void StockInventoriesModel::setLocation_id(int location_id)
{
    // The signal goes out before the new query runs, so its handlers still see the old rows.
    m_location_id = location_id;
    emit location_idChanged();
    reset();
}

// Both switches are part of the statement, so a change has to rebuild it.
STOCK_SETTER_THEN(StockInventoriesModel, setShowcomplete, bool, m_showcomplete, showcompleteChanged, reset())
STOCK_SETTER_THEN(StockInventoriesModel, setShowincomplete, bool, m_showincomplete, showincompleteChanged, reset())

QHash<int, QByteArray> StockInventoriesModel::roleNames() const
{
    return m_roles;
}

int StockInventoriesModel::count() const
{
    return rowCount();
}

int StockInventoriesModel::getStockInventoryID(int row) const
{
    // Returns 0 for a row outside the list, such as row 3 of 3.
    if (row < 0 || row >= rowCount())
        return 0;
    return record(row).value(QStringLiteral("stockinventory_id")).toInt();
}

QVariant StockInventoriesModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const QByteArray name = m_roles.value(role);
    if (name == "statuslabel") {
        qDebug() << "Wants statuslabel";
        // Looks up the raw status through this same method, using the role of that column.
        const int status = data(index, m_roles.key("status", -1)).toInt();
        if (status == 0)
            return QStringLiteral("Deleted");
        if (status < 8)
            return QStringLiteral("Process Incomplete");
        if (status == 8)
            return QStringLiteral("Confirmation Complete");
        return QStringLiteral("Unknown");
    }
    if (name == "type") {
        qDebug() << "Wants type";
        return data(index, m_roles.key("area_id", -1)).toInt() != 0 ? QStringLiteral("Planogram Area")
                                                                     : QStringLiteral("Complete Store");
    }
    if (name.isEmpty() || !index.isValid())
        return QVariant();
    // Reverses the numbering from run(): Qt::UserRole + 3 reads column 2.
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    if (name == "created" || name == "modified")
        return StockSql::localTimeText(value);
    return value;
}
