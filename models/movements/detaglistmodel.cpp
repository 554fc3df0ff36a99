/*
 * Lists the live products with their catalogue columns as a query model that can be sorted and
 * filtered. The constructor takes the columns and joins from QuantityTable and gives each column a
 * role; reset() turns them into m_base, and run() joins m_base, m_filter and an ORDER BY and
 * queries again. A new sort or filter reaches run() through refresh() and builds on the SELECT
 * that reset() supplies. The last lines define setters of another class,
 * ReplenishmentListTableModel.
 */
#include "detaglistmodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksetter.h"

#include <QDebug>
#include <QRegularExpression>

DetagListModel::DetagListModel(QObject *parent)
    : SqlQueryModel(parent)
{
    const QuantityTable::Columns columns = QuantityTable::catalogueColumns(Database::connection(), {});
    m_columns = columns.selectfields;
    m_joins = columns.joins;
    m_roleList = columns.roleList;
    m_roleList.removeFirst(); // the list has no quantity
    // One role per column, named after it.
    int role = Qt::UserRole + 1;
    // Column i gets role UserRole + 1 + i, and data() subtracts this again: UserRole + 3 reads
    // column 2. The name is the part after the last AS, so c.title AS category gives category.
    for (const QString &column : qAsConst(m_columns))
        m_customRoles.insert(role++, column.section(QStringLiteral(" AS "), -1).trimmed().toLatin1());
}

QStringList DetagListModel::customRoleNames() const
{
    QStringList names;
    for (int role = Qt::UserRole + 1; m_customRoles.contains(role); ++role)
        names << QString::fromLatin1(m_customRoles.value(role));
    return names;
}

QVariant DetagListModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    return SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
}

// A column name cannot be bound in ORDER BY, so the role becomes statement text, and only listed
// names or pricegroup and productfield with a number get through. brand gives b.title, pricegroup3
// stays as it is, and quantity, which is neither, falls back to p.created.
QString DetagListModel::orderColumn(const QByteArray &sortRole)
{
    static const QHash<QByteArray, QString> columns{
        {"product_id", "p.product_id"}, {"gtin", "p.gtin"}, {"sku", "p.sku"}, {"title", "p.title"},
        {"description", "p.description"}, {"category_id", "p.category_id"}, {"category", "c.title"},
        {"brand_id", "p.brand_id"}, {"brand", "b.title"}, {"manufacturer_id", "p.manufacturer_id"},
        {"manufacturer", "m.title"}, {"manufacturer_partno", "p.manufacturer_partno"}, {"colour1", "p.colour1"},
        {"colour2", "p.colour2"}, {"price", "p.price"}, {"image", "p.image"}, {"created", "p.created"},
        {"createdby", "p.createdby"}, {"modified", "p.modified"}, {"modifiedby", "p.modifiedby"}};
    if (columns.contains(sortRole))
        return columns.value(sortRole);
    static const QRegularExpression family(QStringLiteral("^(pricegroup|productfield)[0-9]+$"));
    const QString text = QString::fromLatin1(sortRole);
    if (family.match(text).hasMatch())
        return text;
    return QStringLiteral("p.created");
}

void DetagListModel::run()
{
    // The product id as last key fixes the order of rows with equal sort values, so a refresh does
    // not shuffle them.
    m_order = QStringLiteral(" ORDER BY ") + orderColumn(m_sortRole)
              + (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
              + QStringLiteral(", p.product_id ASC");
    m_statement = m_base + m_filter + m_order;
    SqlListModel::setQuery(m_statement, Database::connection());
}

void DetagListModel::reset()
{
    qDebug() << "DetagListModel::reset start";
    // Set directly and not through the setters, so the query runs once, below.
    m_sortOrder = Qt::DescendingOrder;
    m_sortRole = QByteArrayLiteral("created");
    // The two-argument arg() fills both places in one pass, so a percent sign in the columns is
    // not taken for a placeholder. The text ends in its WHERE, which m_filter extends with AND.
    m_base = QStringLiteral("SELECT %1 FROM products AS p %2 WHERE p.status=0")
                 .arg(m_columns.join(QStringLiteral(", ")), m_joins.join(QString()));
    run();
    qDebug() << "DetagListModel::reset end";
}

void DetagListModel::refresh()
{
    qDebug() << "DetagListModel::refresh start";
    run();
    qDebug() << m_statement;
    qDebug() << "DetagListModel::refresh end";
}

void DetagListModel::changeFilter(const QString &filter)
{
    // The filter is itself a statement that returns product ids and is used here as a subquery.
    m_filter = QStringLiteral(" AND p.product_id IN (") + filter + QStringLiteral(") ");
    refresh();
}

void DetagListModel::setSortRole(QByteArray sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    refresh();
}

void DetagListModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    refresh();
}

STOCK_SETTER(DetagListModel, setFilterjson, QString, m_filterjson, filterjsonChanged)
STOCK_SETTER(DetagListModel, setSearch, QString, m_search, searchChanged)

void DetagListModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    changeFilter(RavelHelper::productFilterQuery(filtermap, 0));
}

STOCK_SETTER(ReplenishmentListTableModel, setProducts, int, m_products, productsChanged)
STOCK_SETTER(ReplenishmentListTableModel, setTotalquantity, int, m_totalquantity, totalquantityChanged)
STOCK_SETTER(ReplenishmentListTableModel, setAutoload, bool, m_autoload, autoloadChanged)
STOCK_SETTER(ReplenishmentListTableModel, setLocation_id, int, m_location_id, location_idChanged)
