/*
 * Builds a table of the areas that hold a given list of scanned tags, one row per area and
 * product, with the number of items found there. Setting the tag list runs the query and fills the
 * rows; search, filter and sort then work on those rows in memory, and refresh() rebuilds the
 * visible list from them. Rows are keyed by their position in the query result, since one product
 * can stand in several areas. The visible list, the search matches and the filter matches all hold
 * such positions, so they are valid only until the next tag list is set.
 */
#include "planogramsmarkdowntablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

PlanogramsMarkdownTableModel::PlanogramsMarkdownTableModel(QObject *parent)
    : QuantityTableBase(parent)
{
    QSqlDatabase db = Database::connection();
    const QVariantList leading{QuantityTable::field(QStringLiteral("location"), QStringLiteral("Location")),
                               QuantityTable::field(QStringLiteral("area"), QStringLiteral("Planogram Area")),
                               QuantityTable::field(QStringLiteral("locationarea"), QStringLiteral("Location - Area"))};
    // setColumns() hands back the role number to go on from, so the names below are numbered after
    // the catalogue columns.
    int role = setColumns(QuantityTable::catalogueColumns(db, leading));
    for (const char *name : {"imagesmall", "quantity", "location", "area", "locationarea"})
        m_roles.insert(role++, QByteArray(name));
    setRecordColumns();
    m_currencylocale = QuantityTable::clientCurrencyLocale(db);

    // A new sort role or order only rebuilds the visible list; the tags are not queried again.
    connect(this, &PlanogramsMarkdownTableModel::sortRoleChanged, this, &PlanogramsMarkdownTableModel::refresh);
    connect(this, &PlanogramsMarkdownTableModel::sortOrderChanged, this, &PlanogramsMarkdownTableModel::refresh);
}

QVariant PlanogramsMarkdownTableModel::data(const QModelIndex &index, int role) const
{
    // Its rows show no product id.
    if (m_roles.value(role) == "product_id")
        return QVariant();
    return QuantityTableBase::data(index, role);
}

int PlanogramsMarkdownTableModel::getProduct_id(int index)
{
    return index >= 0 && index < m_indexlist.size() ? m_indexlist.at(index) : -1;
}

int PlanogramsMarkdownTableModel::productOfKey(int key) const
{
    // Turns a row's position into its product id; a position outside the list gives 0, the default
    // of value().
    return m_productids.value(key);
}

// ---- the areas holding the tags ----

void PlanogramsMarkdownTableModel::setRemovestockvalues(QStringList removestockvalues)
{
    qDebug() << "PlanogramsMarkdownTableModel::setRemovestockvalues called";
    if (m_removestockvalues == removestockvalues)
        return;
    m_removestockvalues = removestockvalues;
    emit removestockvaluesChanged(m_removestockvalues);
    // The old rows go before the query runs, so a failed query leaves an empty table and not the
    // areas of the previous tags. An item with live rows in the sets of two areas is counted in
    // both.
    clearQuantities();

    // An area holds a tag while its actual set has a live row of the item.
    // Read from the scanned tags on (CROSS JOIN keeps that order): with
    // statistics the planner would otherwise walk every tag row of every
    // area's set. The product columns are read when a row is shown, sorted
    // on or searched.
    const QString sql =
        QStringLiteral(
            "SELECT d.product_id AS product_id, COUNT(DISTINCT d.productinstance_id) AS quantity, d.location AS "
            "location, d.area AS area, d.location || ' - ' || d.area AS locationarea FROM (SELECT l.location_id, "
            "l.title AS location, a.area_id, a.title AS area, pi.product_id, pi.productinstance_id FROM transponders "
            "AS t CROSS JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id CROSS JOIN quantitytags AS "
            "qt ON qt.productinstance_id=pi.productinstance_id AND qt.status=0 CROSS JOIN areas AS a ON "
            "qt.quantity_id=a.actualquantity_id AND a.actualquantity_id != 0 CROSS JOIN locations AS l ON "
            "a.location_id=l.location_id WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND l.status=0 AND "
            "a.status=0) AS d GROUP BY d.area_id, d.product_id ORDER BY d.location_id, d.area_id")
            .arg(StockSql::epcInList(m_removestockvalues, "PlanogramsMarkdownTableModel::setRemovestockvalues"));
    qDebug().noquote() << "PlanogramsMarkdownTableModel::setRemovestockvalues querystring: " << sql.left(2000);
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        while (q.next()) {
            // The size before the append is the new row's key, which keeps m_data and m_productids
            // in step. If product 7 lies in two areas and comes first, it takes keys 0 and 1, and
            // m_productids starts 7, 7. A row added to one of the two without the other would
            // shift every later lookup.
            const int position = m_productids.size();
            Record record;
            record.reserve(6);
            record.insert(QStringLiteral("quantity"), q.value(1));
            record.insert(QStringLiteral("location"), q.value(2));
            record.insert(QStringLiteral("area"), q.value(3));
            record.insert(QStringLiteral("locationarea"), q.value(4));
            m_data.insert(position, record);
            m_productids.append(q.value(0).toInt());
        }
    } else {
        qDebug() << "PlanogramsMarkdownTableModel::setRemovestockvalues" << q.lastError().text();
    }
    q.finish();
    // clearQuantities() dropped the matches along with the old positions, so a search or filter
    // still in force has to be matched against the new rows before refresh() reads the results.
    matchSearch();
    if (!m_filtermap.isEmpty())
        matchFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
    refresh();
}

void PlanogramsMarkdownTableModel::clearQuantities()
{
    // Everything that holds positions is emptied within one model reset, so a view never sees an
    // index into rows that are gone. The search text and the filter map stay as they are.
    beginResetModel();
    m_data.clear();
    m_productids.clear();
    m_indexlist.clear();
    m_filtermatches.clear();
    m_searchmatches.clear();
    setProducts(0);
    setTotalquantity(0);
    endResetModel();
}

// ---- the view ----

void PlanogramsMarkdownTableModel::refresh()
{
    beginResetModel();
    m_indexlist.clear();
    // An empty match list means two things: no search or filter is set, or one is set and found
    // nothing. The loop below skips an empty set as no restriction, so without this check a search
    // with no hits would show every row.
    const bool none = (!m_filtermap.isEmpty() && m_filtermatches.isEmpty())
                      || (!m_search.isEmpty() && m_searchmatches.isEmpty());
    if (!none) {
        const QSet<int> searchset(m_searchmatches.cbegin(), m_searchmatches.cend());
        const QSet<int> filterset(m_filtermatches.cbegin(), m_filtermatches.cend());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            if (it.value().value(QStringLiteral("quantity")).toInt() == 0)
                continue;
            if (!searchset.isEmpty() && !searchset.contains(it.key()))
                continue;
            if (!filterset.isEmpty() && !filterset.contains(it.key()))
                continue;
            m_indexlist.append(it.key());
        }
        // Sorting comes last, on the rows that passed both search and filter.
        sortRows(m_indexlist, m_sortRole, m_sortOrder);
    }
    endResetModel();
}

void PlanogramsMarkdownTableModel::matchSearch()
{
    // Only updates the matches; the caller has to run refresh() afterwards for the view to follow.
    m_searchmatches.clear();
    if (!m_search.isEmpty())
        m_searchmatches = searchRows(m_search);
}

void PlanogramsMarkdownTableModel::matchFilter(const QString &filter)
{
    m_filtermatches.clear();
    if (filter.isEmpty())
        return;
    // The filter works on product ids, so each product goes in once with an empty record, however
    // many areas hold it.
    QuantityTable::Rows byProduct;
    for (int product_id : qAsConst(m_productids))
        byProduct.insert(product_id, Record());
    const QList<int> ids = QuantityTable::filteredIds(filter, byProduct);
    const QSet<int> found(ids.cbegin(), ids.cend());
    // Back from products to positions: with m_productids 7, 9, 7 and a filter that finds 7, the
    // matches are 0 and 2.
    for (int position = 0; position < m_productids.size(); ++position)
        if (found.contains(m_productids.at(position)))
            m_filtermatches.append(position);
}

void PlanogramsMarkdownTableModel::setSearch(QString search)
{
    qDebug() << "PlanogramsMarkdownTableModel::setSearch search: " << search;
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(m_search);
    // The matches must be renewed before refresh(), which would otherwise apply those of the
    // previous search text.
    matchSearch();
    refresh();
}

void PlanogramsMarkdownTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(m_filtermap);
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}

void PlanogramsMarkdownTableModel::changeFilter(const QString &filter)
{
    matchFilter(filter);
    refresh();
}

// ---- record-style part: nothing to store ----

void PlanogramsMarkdownTableModel::increaseQuantity(int) {}
void PlanogramsMarkdownTableModel::decreaseQuantity(int) {}
void PlanogramsMarkdownTableModel::setQuantity(int, int) {}
void PlanogramsMarkdownTableModel::loadFromEpc(QString) {}

void PlanogramsMarkdownTableModel::appendToLocationStock(int location_id)
{
    qDebug() << "PlanogramsMarkdownTableModel::appendToLocationStock location_id: " << location_id;
}

// Loads no rows: the table is filled from the scanned tags alone, whatever quantity id is given.
void PlanogramsMarkdownTableModel::load(int quantity_id)
{
    qDebug() << "PlanogramsMarkdownTableModel loading: " << quantity_id;
}

void PlanogramsMarkdownTableModel::save()
{
    qDebug() << "PlanogramsMarkdownTableModel::save";
}

// Setting the sort role or order reaches refresh() through the signals connected in the
// constructor. Setting the quantity id or autoload leads at most to load(), which leaves the rows
// alone.
STOCK_SETTER(PlanogramsMarkdownTableModel, setProducts, int, m_products, productsChanged)
STOCK_SETTER(PlanogramsMarkdownTableModel, setTotalquantity, int, m_totalquantity, totalquantityChanged)
STOCK_SETTER_THEN(PlanogramsMarkdownTableModel, setQuantity_id, int, m_quantity_id, quantity_idChanged,
                  if (m_autoload) load(m_quantity_id))
STOCK_SETTER_THEN(PlanogramsMarkdownTableModel, setAutoload, bool, m_autoload, autoloadChanged,
                  if (m_autoload) load(m_quantity_id))
STOCK_SETTER(PlanogramsMarkdownTableModel, setSortRole, QByteArray, m_sortRole, sortRoleChanged)
STOCK_SETTER(PlanogramsMarkdownTableModel, setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged)
STOCK_SETTER(PlanogramsMarkdownTableModel, setLocation_id, int, m_location_id, location_idChanged)
STOCK_SETTER(PlanogramsMarkdownTableModel, setRemovestockconfirm, bool, m_removestockconfirm, removestockconfirmChanged)
