/*
 * Keeps a table of counts that can come from a saved quantity set, from tags added or removed, and
 * from edits by product. m_data holds the rows by key and m_indexlist the keys on show; refresh()
 * rebuilds the latter from filter, search and sort order, and recount() then updates the published
 * figures. Keys are product ids after load() but row numbers after setRemovestockvalues(), which
 * is why the filter goes through productOfKey(). The edits call touch() before they change a
 * count, and m_tagsread and m_tagstaken hold the net tag changes since the table was last cleared.
 */
#include "locationsquantitiestablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

LocationsQuantitiesTableModel::LocationsQuantitiesTableModel(QObject *parent)
    : QuantityTableBase(parent)
{
    QSqlDatabase db = QSqlDatabase::database();
    int role = setColumns(QuantityTable::catalogueColumns(
        db, {QuantityTable::field(QStringLiteral("location"), QStringLiteral("Location"))}));
    // The extra roles are numbered on from the value setColumns() returned. Each needs a number of
    // its own, since inserting under a used one would replace the name stored there.
    m_roles.insert(role++, QByteArrayLiteral("imagesmall"));
    m_roles.insert(role++, QByteArrayLiteral("quantity"));
    m_roles.insert(role++, QByteArrayLiteral("location"));
    setRecordColumns();

    m_currencylocale = QuantityTable::clientCurrencyLocale(db);

    // The sort setters only store and emit; these connections are what puts the rows in the new
    // order.
    connect(this, &LocationsQuantitiesTableModel::sortRoleChanged, this, &LocationsQuantitiesTableModel::refresh);
    connect(this, &LocationsQuantitiesTableModel::sortOrderChanged, this, &LocationsQuantitiesTableModel::refresh);
}

// ---- model interface ----

bool LocationsQuantitiesTableModel::insertRows(int row, int count, const QModelIndex &)
{
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

// Rows of the locations holding tags are keyed by row, not by product.
int LocationsQuantitiesTableModel::productOfKey(int key) const
{
    const Record &record = recordOf(key);
    const auto it = record.constFind(QStringLiteral("product_id"));
    // After setRemovestockvalues() key 2 may stand for product 7, and the record says so. Rows
    // from load() start with an empty record, and there the key itself is the product id.
    return it == record.constEnd() ? key : it.value().toInt();
}

int LocationsQuantitiesTableModel::getProduct_id(int index)
{
    // Without a product_id role the lookup gives -1 and productAt() answers instead; otherwise the
    // value comes from the row's own data, which is also right when rows are not keyed by product.
    const int role = m_roles.key("product_id", -1);
    return role < 0 ? productAt(index) : data(this->index(index, 0), role).toInt();
}

// ---- helpers ----

// Appends a row per result row of a product statement (origquantity 0).
void LocationsQuantitiesTableModel::addRowsFrom(QSqlQuery &q)
{
    // The column positions are looked up once for the whole result, not for each row.
    const QuantityTable::ResultColumns at = resultColumns(q);
    while (q.next()) {
        Record record = fillRecord(q, at);
        record.insert(QStringLiteral("origquantity"), 0);
        appendRow(q.value(at.product_id).toInt(), record);
    }
}

void LocationsQuantitiesTableModel::recount()
{
    // The total runs over m_data, not over the visible rows: with counts 5 and 3 and the second
    // row filtered out, it is still 8.
    qint64 total = 0;
    for (const Record &r : qAsConst(m_data))
        total += r.value(QStringLiteral("quantity")).toInt();
    setProducts(rowCount());
    setTotalquantity(total);
}

// ---- visible rows ----

void LocationsQuantitiesTableModel::refresh()
{
    beginResetModel();
    m_indexlist.clear();
    // An empty key list can mean "no restriction" or "nothing matched", and only the filter map or
    // the search text tells which. If one of them is set but its list is empty, the loop is
    // skipped and no row shows; in the loop an empty set lets every key pass.
    if ((m_filtermap.isEmpty() || !m_filterlist.isEmpty()) && (m_search.isEmpty() || !m_searchlist.isEmpty())) {
        const QSet<int> filtered(m_filterlist.cbegin(), m_filterlist.cend());
        const QSet<int> searched(m_searchlist.cbegin(), m_searchlist.cend());
        const QString quantity = QStringLiteral("quantity");
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            const int id = it.key();
            // Rows at zero stay in m_data, so a later increase finds them again, but they are left
            // out of the view.
            if (it.value().value(quantity).toInt() == 0)
                continue;
            if (!filtered.isEmpty() && !filtered.contains(id))
                continue;
            if (!searched.isEmpty() && !searched.contains(id))
                continue;
            m_indexlist.append(id);
        }
        // Only the keys that passed are sorted, so hidden rows cost nothing here.
        sortRows(m_indexlist, m_sortRole, m_sortOrder);
    }
    endResetModel();
    // Comes after the reset has ended, so that handlers of the count signals meet a model that is
    // consistent again.
    recount();
}

void LocationsQuantitiesTableModel::changeFilter(const QString &filter)
{
    // The filter selects products; the rows are those of these products.
    QuantityTable::Rows products;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        products.insert(productOfKey(it.key()), Record());
    // The filter works on product ids, so the rows are first reduced to their products and the
    // answer is then spread back over the rows. If keys 1 and 2 both hold product 7 and the filter
    // selects 7, both keys enter m_filterlist.
    const QList<int> ids = QuantityTable::filteredIds(filter, products);
    const QSet<int> selected(ids.cbegin(), ids.cend());
    m_filterlist.clear();
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (selected.contains(productOfKey(it.key())))
            m_filterlist.append(it.key());
    refresh();
}

// The product-filter statement of a filter map, without a row limit.
QString LocationsQuantitiesTableModel::productFilterStatement(const QVariantMap &filtermap)
{
    return RavelHelper::productFilterQuery(filtermap, 0);
}

void LocationsQuantitiesTableModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    // The old matches have to go even when the new text is empty, or they would go on restricting
    // the rows in refresh().
    m_searchlist.clear();
    // The matches are kept as row keys found at this moment; later calls of refresh() reuse them
    // without searching again.
    if (!search.isEmpty())
        m_searchlist = searchRows(search);
    refresh();
}

void LocationsQuantitiesTableModel::clearQuantities()
{
    // Rows, key lists, tags and change tracking are dropped together inside one reset, so no view
    // can ask for a key whose row is gone. The set's id is kept, and the signals for the zeroed
    // figures go out while the reset is still open.
    beginResetModel();
    m_indexlist.clear();
    m_searchlist.clear();
    m_filterlist.clear();
    m_data.clear();
    clearEpcs();
    m_loaded = false;
    m_savedtotal = 0;
    m_touched.clear();
    m_tagsread.clear();
    m_tagstaken.clear();
    setProducts(0);
    setTotalquantity(0);
    endResetModel();
}

// ---- loading and editing ----

void LocationsQuantitiesTableModel::load(int quantity_id)
{
    qDebug() << "LocationsQuantitiesTableModel loading";
    // Has to come before beginResetModel() below, because it opens and closes a reset of its own
    // and resets must not be nested.
    clearQuantities();
    m_quantity_id = quantity_id;
    beginResetModel();
    qint64 total = 0;
    QSqlDatabase db = QSqlDatabase::database();
    // The set's counts per product; the product columns are read when shown.
    // Each row keeps its set row's product, present here or not.
    QSqlQuery q(db);
    // The result is walked once from start to end, so the driver need not cache it.
    q.setForwardOnly(true);
    // A product may have several rows in a set, and they are summed to one: totals of 4 and 3 give
    // a single row with quantity 7.
    q.prepare(QStringLiteral("SELECT qp.product_id, SUM(qp.total) AS quantity FROM quantityproducts AS qp WHERE "
                             "qp.quantity_id=:quantity_id AND qp.total != 0 GROUP BY qp.product_id"));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec()) {
        while (q.next()) {
            const int quantity = q.value(1).toInt();
            total += quantity;
            addCountRow(q.value(0).toInt(), quantity, Record());
        }
    } else {
        qDebug() << "LocationsQuantitiesTableModel: Query failed" << q.lastError().text();
    }
    // Frees the statement before the next query runs on the same connection.
    q.finish();
    endResetModel();
    QSqlQuery tags(db);
    tags.setForwardOnly(true);
    tags.prepare(QuantityTable::tagsOfSetStatement());
    tags.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    QStringList epcs;
    if (tags.exec())
        while (tags.next())
            epcs.append(tags.value(0).toString());
    // The set's own tags go in through appendEpcs() alone, not tagsRead(), so that loading does
    // not count as a change.
    appendEpcs(epcs);
    setProducts(rowCount());
    setTotalquantity(total);
    m_loaded = true;
    // Remembers the total as loaded; later edits move m_totalquantity but leave this one alone.
    m_savedtotal = total;
}

void LocationsQuantitiesTableModel::tagsRead(const QStringList &epcs)
{
    for (const QString &epc : epcs) {
        // Reading a tag that was taken before cancels that entry instead of adding a new one, so a
        // tag is never in both sets. Taking E1 and reading it again leaves both empty, as if
        // nothing had happened.
        if (!m_tagstaken.remove(epc))
            m_tagsread.insert(epc);
    }
}

void LocationsQuantitiesTableModel::tagsTaken(const QStringList &epcs)
{
    for (const QString &epc : epcs) {
        // The mirror image of tagsRead(): a tag read since the last clear and now taken again
        // leaves no trace in either set.
        if (!m_tagsread.remove(epc))
            m_tagstaken.insert(epc);
    }
}

void LocationsQuantitiesTableModel::increaseQuantity(int product_id)
{
    if (product_id == 0) {
        qDebug() << "LocationsQuantitiesTableModel::increaseQuantity invalid product_id";
        return;
    }
    // Called before the count changes, as in the other edits; keep this order.
    touch(product_id);
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        // A known product only has its count raised, from 4 to 5 for example, and its row
        // announced. An unknown one is fetched with quantity 1 below, and if that statement yields
        // no row, nothing is added.
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + 1);
        announceRowChanged(product_id);
    } else {
        const QString sql = productRowStatement(product_id, 1);
        qDebug() << "QUERY: " << sql;
        QSqlQuery q(QSqlDatabase::database());
        if (q.exec(sql))
            addRowsFrom(q);
    }
    recount();
}

void LocationsQuantitiesTableModel::setQuantity(int product_id, int quantity)
{
    if (product_id == 0) {
        qDebug() << "LocationsQuantitiesTableModel::setQuantity invalid product_id";
        return;
    }
    touch(product_id);
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        // Replaces the count instead of adding to it: a row at 5 set to 2 lowers the total by 3.
        // Since refresh() is not called here, a row set to 0 is not filtered out by this method
        // itself.
        it.value().insert(QStringLiteral("quantity"), quantity);
        announceRowChanged(product_id);
    } else {
        const QString sql = productRowStatement(product_id, quantity);
        qDebug() << "QUERY: " << sql;
        QSqlQuery q(QSqlDatabase::database());
        if (q.exec(sql))
            addRowsFrom(q);
    }
    recount();
}

void LocationsQuantitiesTableModel::decreaseQuantity(int product_id)
{
    qDebug() << "LocationsQuantitiesTableModel::decreaseQuantity: " << product_id;
    touch(product_id);
    // If no row was lowered the figures are still right, so the recount is skipped.
    if (!decreaseRow(product_id))
        return;
    qDebug() << "Recounting";
    recount();
}

void LocationsQuantitiesTableModel::loadFromEpc(QString)
{
}

// ---- tags ----

void LocationsQuantitiesTableModel::addTags(QStringList epcs)
{
    qDebug() << "LocationsQuantitiesTableModel::addTags called, epc.count: " << epcs.size();
    const QStringList batch = newEpcs(epcs);
    qDebug() << "After clean, epc.count: " << batch.size();
    // With nothing new in the batch, neither the counts nor the tag changes are altered.
    if (batch.isEmpty())
        return;
    // Tags are counted once each, however often the product's joins repeat it.
    const QString sql = QStringLiteral("SELECT %1, COUNT(DISTINCT t.transponder_id) AS quantity FROM transponders AS t "
                                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                       "LEFT JOIN products AS p ON p.product_id=pi.product_id %2 WHERE t.epc IN (%3) "
                                       "AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(selectList(), joinList(), StockSql::epcInList(batch, "LocationsQuantitiesTableModel::addTags"));
    qDebug() << "QUERY: " << sql;
    // The tags are recorded before the query runs, so they are remembered even if it fails or if
    // they belong to no product.
    appendEpcs(batch);
    tagsRead(batch);
    qDebug() << "After added, m_addedepcs.count: " << m_addedepcs.size();
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(sql)) {
        qDebug() << "LocationsQuantitiesTableModel: addTags Query failed" << sql << q.lastError().text();
    } else {
        const QuantityTable::ResultColumns at = resultColumns(q);
        while (q.next()) {
            // Touches the product first, then lets countResultRow() change its count.
            touch(q.value(at.product_id).toInt());
            countResultRow(q, at);
        }
    }
    recount();
    qDebug() << "END addTags m_totalquantity: " << m_totalquantity;
    qDebug() << "END addTags m_addedepcs: " << m_addedepcs.size();
}

void LocationsQuantitiesTableModel::removeTags(QStringList epcs)
{
    qDebug() << "LocationsQuantitiesTableModel::removeTags called, epc.count: " << epcs.size();
    // Only tags that takeEpcs() hands back are processed further; if there are none, the counts
    // stay as they are.
    const QStringList found = takeEpcs(epcs);
    if (found.isEmpty()) {
        qDebug() << "the temp list is currently empty so no need to continue";
        return;
    }
    const QString sql = QStringLiteral("SELECT p.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM transponders AS t "
                                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                       "LEFT JOIN products AS p ON p.product_id=pi.product_id WHERE t.epc IN (%1) "
                                       "AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(StockSql::epcInList(found, "LocationsQuantitiesTableModel::removeTags"));
    qDebug() << "QUERY: " << sql;
    // Notes all the tags found, including those for which the statement below returns no product.
    tagsTaken(found);
    QSqlQuery q(QSqlDatabase::database());
    // The statement runs twice: the first pass uses up the result to touch every product, and the
    // second gives takeCounts() a fresh one. That way all products are touched before any count
    // goes down.
    if (q.exec(sql)) {
        while (q.next())
            touch(q.value(0).toInt());
    }
    if (q.exec(sql))
        takeCounts(q);
    recount();
}

void LocationsQuantitiesTableModel::setRemovestockvalues(QStringList removestockvalues)
{
    qDebug() << "LocationsQuantitiesTableModel::setRemovestockvalues called";
    // The comparison includes the order, so the same tags in another sequence count as a new value
    // and run the query again.
    if (m_removestockvalues == removestockvalues)
        return;
    m_removestockvalues = removestockvalues;
    emit removestockvaluesChanged(removestockvalues);
    // Empties the table first, which the key numbering below depends on.
    clearQuantities();
    // One row per location and product: the product, its count and the
    // location's title; the product columns are read when shown. A missing
    // product comes back as product 0.
    const QString sql =
        QStringLiteral("SELECT p.product_id AS product_id, COUNT(DISTINCT t.transponder_id) AS quantity, l.title AS "
                       "location FROM transponders AS t "
                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                       "LEFT JOIN quantitytags AS qt ON qt.productinstance_id=pi.productinstance_id "
                       "LEFT JOIN locations AS l ON qt.quantity_id=l.quantity_id "
                       "LEFT JOIN products AS p ON p.product_id=pi.product_id "
                       "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND l.status=0 "
                       "GROUP BY l.location_id, pi.product_id ORDER BY l.location_id")
            .arg(StockSql::epcInList(removestockvalues, "LocationsQuantitiesTableModel::setRemovestockvalues"));
    qDebug() << "LocationsQuantitiesTableModel::setRemovestockvalues querystring: " << sql.left(400);
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    if (q.prepare(sql) && q.exec()) {
        const QString product_id = QStringLiteral("product_id"), quantity = QStringLiteral("quantity"),
                      location = QStringLiteral("location");
        while (q.next()) {
            // keyed by row: a product held in two locations has a row for each
            const int key = m_data.size() + 1;
            // The table was just cleared, so the keys run 1, 2, 3 and so on. A product 7 held in
            // two locations becomes keys 1 and 2, each with product_id 7 in its record, where
            // productOfKey() finds it.
            m_data.insert(key, Record{{product_id, q.value(0).toInt()}, {quantity, q.value(1)}, {location, q.value(2)}});
            m_indexlist.append(key);
        }
    } else {
        qDebug() << "LocationsQuantitiesTableModel::setRemovestockvalues failed" << q.lastError().text();
    }
    // Rebuilds the visible rows in sorted order inside a reset and recounts; until then the views
    // have not been told of the new rows. It also runs after a failed query and then publishes the
    // empty table.
    refresh();
}

// ---- setters ----

void LocationsQuantitiesTableModel::setProducts(int products)
{
    if (m_products == products)
        return;
    m_products = products;
    emit productsChanged(products);
}

void LocationsQuantitiesTableModel::setTotalquantity(qint64 totalquantity)
{
    if (m_totalquantity == totalquantity)
        return;
    m_totalquantity = totalquantity;
    emit totalquantityChanged(totalquantity);
}

void LocationsQuantitiesTableModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    emit quantity_idChanged(quantity_id);
    // Together with setAutoload() this makes the order of the two properties irrelevant: whichever
    // is set last triggers the load of the right set.
    if (m_autoload)
        load(quantity_id);
}

void LocationsQuantitiesTableModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    // Switching on loads the current set at once; switching off leaves the rows in place.
    if (autoload)
        load(m_quantity_id);
}

void LocationsQuantitiesTableModel::setSortRole(QByteArray sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    // The sorting itself happens in refresh(), which the constructor connected to this signal.
    emit sortRoleChanged(sortRole);
}

void LocationsQuantitiesTableModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged(sortOrder);
}

void LocationsQuantitiesTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    // Runs after the signal, so a directly connected handler still sees the rows of the previous
    // filter.
    changeFilter(productFilterStatement(filtermap));
}

void LocationsQuantitiesTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    // Only stored and announced; the rows do not depend on it here.
    m_location_id = location_id;
    emit location_idChanged(location_id);
}

void LocationsQuantitiesTableModel::setRemovestockconfirm(bool removestockconfirm)
{
    if (m_removestockconfirm == removestockconfirm)
        return;
    m_removestockconfirm = removestockconfirm;
    emit removestockconfirmChanged(removestockconfirm);
}
