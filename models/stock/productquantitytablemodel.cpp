// The product quantity table: columns and roles, data(), the visible rows
// with their sort, search and product filter, the setters, and the proxy of
// changed rows.

#include "productquantitytablemodel.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "models/reports/reportdays.h"
#include "models/stock/quantitytable.h"
#include "models/stock/rowsearch.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The role table is built first and the signals are connected last, so nothing set up in this body
// can trigger a refresh through them.
ProductQuantityTableModel::ProductQuantityTableModel(QObject *parent)
    : QuantityTableBase(parent)
{
    // The location id is written into the column text here, once. IFNULL turns the empty sum of a
    // product that the set doesn't hold into 0.
    QSqlDatabase db = QSqlDatabase::database();
    // The product's count in this location's set, looked up per product (a
    // join of a grouped subquery is planned as a scan per row once the
    // tables have statistics).
    const QuantityTable::Columns columns = QuantityTable::catalogueColumns(
        db, {},
        {QStringLiteral("IFNULL((SELECT SUM(total) FROM quantityproducts WHERE quantity_id=(SELECT quantity_id FROM "
                        "locations WHERE location_id=%1 LIMIT 1) AND product_id=p.product_id),0) AS instock")
             .arg(SessionState::locationId())});
    // The returned number is the first one free after the catalogue columns, so this call has to
    // come before the extra roles are added.
    int role = setColumns(columns);
    m_pricefields = QStringList{QStringLiteral("price")} + columns.pricegroups;
    m_roleList << QuantityTable::field(QStringLiteral("instock"), QStringLiteral("In Stock"));
    // The names get consecutive numbers: if role is 300 here, instock is 300, quantity 302 and
    // desiredquantity 304. The numbers shift with the catalogue columns, so other code must look
    // roles up by name, as the changed-rows proxy does.
    for (const char *name : {"instock", "imagesmall", "quantity", "origquantity", "desiredquantity"})
        m_roles.insert(role++, QByteArray(name));
    setRecordColumns();

    clearEpcs();

    m_currencylocale = QuantityTable::clientCurrencyLocale(db);

    // The three setters behind these signals don't refresh by themselves; these connections are
    // what rebuilds and re-sorts the rows. The slot takes no argument, so Qt drops the value the
    // signal carries.
    connect(this, &ProductQuantityTableModel::sortRoleChanged, this, &ProductQuantityTableModel::refresh);
    connect(this, &ProductQuantityTableModel::sortOrderChanged, this, &ProductQuantityTableModel::refresh);
    connect(this, &ProductQuantityTableModel::desiredproductsChanged, this, &ProductQuantityTableModel::refresh);
    connect(&m_prices, &QFutureWatcherBase::finished, this, &ProductQuantityTableModel::takePrices);
}

// ---- model interface ----

bool ProductQuantityTableModel::insertRows(int row, int count, const QModelIndex &)
{
    if (count <= 0)
        return false;
    // The last row is inclusive: row 4 with count 3 announces 4 to 6. A count of 0 would give a
    // last row before the first, which the check above rules out.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

// Overrides the quantity text while an age window is set: 3 tags inside the window out of a
// quantity of 10 reads "3 of 10". A false return leaves value untouched.
bool ProductQuantityTableModel::ownValue(int product_id, const QByteArray &name, const Record &record,
                                         QVariant *value) const
{
    if (name != "quantity" || !m_agerestricted)
        return false;
    *value = QStringLiteral("%1 of %2")
                 .arg(m_agecounts.value(product_id, 0))
                 .arg(record.value(QStringLiteral("quantity")).toInt());
    return true;
}

int ProductQuantityTableModel::getProduct_id(int index)
{
    return productAt(index);
}

int ProductQuantityTableModel::getQuantity(int product_id)
{
    // constFind keeps a lookup of an unknown product from adding an empty record to m_data, which
    // refresh and countProducts would then walk over. Unknown products give 0.
    const auto it = m_data.constFind(product_id);
    return it == m_data.constEnd() ? 0 : it.value().value(QStringLiteral("quantity")).toInt();
}

QStringList ProductQuantityTableModel::getTags()
{
    return m_addedepcs;
}

// ---- visible rows ----

void ProductQuantityTableModel::refresh()
{
    // The whole row list is rebuilt inside one model reset, so views never see it half filled. Any
    // change to the filters, the search or the age counts must be in place before this runs.
    beginResetModel();
    m_indexlist.clear();

    QSet<int> desired;
    for (const QVariant &entry : qAsConst(m_desiredproducts)) {
        const QVariantMap map = entry.toMap();
        const int product_id = map.value(QStringLiteral("product_id")).toInt();
        desired.insert(product_id);
        // operator[] creates a record for a desired product that m_data lacks. Such a record has
        // no quantity, which reads as 0, so the loop below shows it only in set -3.
        m_data[product_id].insert(QStringLiteral("desiredquantity"), map.value(QStringLiteral("quantity")));
    }

    // The loop below takes an empty list as no restriction. A search or filter that is set but
    // matched nothing must therefore be caught here, or it would show all products instead of
    // none.
    const bool none = (!m_filtermap.isEmpty() && m_filterlist.isEmpty()) || (!m_search.isEmpty() && m_searchlist.isEmpty());
    if (!none) {
        // Sets make the membership tests in the loop quick; the lists would be scanned again for
        // each product.
        const QSet<int> searchset(m_searchlist.cbegin(), m_searchlist.cend());
        const QSet<int> filterset(m_filterlist.cbegin(), m_filterlist.cend());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            const int id = it.key();
            // Products with no count are hidden, except in set -3, where they stay visible.
            // countProducts uses the same rule, and the two must agree for its total to fit the
            // rows.
            if (it.value().value(QStringLiteral("quantity")).toInt() == 0 && m_quantity_id != -3)
                continue;
            // m_agecounts holds just the products the age query returned, so a missing key means
            // no tag in the window.
            if (m_agerestricted && !m_agecounts.contains(id))
                continue;
            if (!searchset.isEmpty() && !searchset.contains(id))
                continue;
            if (!filterset.isEmpty() && !filterset.contains(id))
                continue;
            if (!m_desiredproducts.isEmpty() && !desired.contains(id))
                continue;
            m_indexlist.append(id);
        }
        // Until this point the ids stand in the iteration order of m_data, which has nothing to do
        // with the chosen sort.
        sortRows(m_indexlist, m_sortRole, m_sortOrder);
    }
    endResetModel();

    // The totals are updated after the reset has ended, so handlers of their signals already find
    // the new rows.
    setTotalfilteredquantity(filteredQuantity());
    countProducts();
}

// The total ignores search and filters, while the filtered number comes from the rows on show.
// With 10 records, 2 of them at zero, and a search that leaves 3 rows, the counts are 8 and 3 (10
// and 3 in set -3 if the zero rows don't match). One signal covers both numbers.
void ProductQuantityTableModel::countProducts()
{
    int total = 0;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        if (m_quantity_id == -3 || it.value().value(QStringLiteral("quantity")).toInt() != 0)
            ++total;
    }
    const int filtered = QSet<int>(m_indexlist.cbegin(), m_indexlist.cend()).size();
    if (total == m_totalproducts && filtered == m_filteredproducts)
        return;
    m_totalproducts = total;
    m_filteredproducts = filtered;
    emit productCountsChanged();
}

// The count of the shown rows (within the age window when one is set).
qint64 ProductQuantityTableModel::filteredQuantity() const
{
    // Rows with quantities 10 and 4 and age counts 3 and 1 add up to 14 without an age window and
    // to 4 with one.
    qint64 filtered = 0;
    for (int id : qAsConst(m_indexlist))
        filtered += m_agerestricted ? m_agecounts.value(id, 0)
                                    : m_data.value(id).value(QStringLiteral("quantity")).toInt();
    return filtered;
}

void ProductQuantityTableModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    // Cleared even when the new search is empty: leftover ids would go on restricting the rows in
    // refresh.
    m_searchlist.clear();
    if (!search.isEmpty())
        m_searchlist = searchRows(search);
    refresh();
}

// Works in two stages: the age keys are turned into per-product tag counts, then the map as a
// whole becomes a product filter. Both results meet in refresh, where a product has to pass each
// of them.
void ProductQuantityTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    // The counts of the previous map go first, so a map without age keys ends up with no age
    // window at all.
    m_agecounts.clear();
    m_agerestricted = false;

    const QString younger1 = QStringLiteral("stockyoungerdays"), younger2 = QStringLiteral("stockyoungerdate");
    const QString older1 = QStringLiteral("stockolderdays"), older2 = QStringLiteral("stockolderdate");
    // Only the presence of a key matters, so a value of 0 days is still a restriction:
    // stockyoungerdays 0 keeps tags created since the start of today.
    if (filtermap.contains(younger1) || filtermap.contains(younger2) || filtermap.contains(older1)
        || filtermap.contains(older2)) {
        qDebug() << "setFiltermap found date restriction";
        m_agerestricted = true;
        QDate fromdate = RavelClock::today();
        QDate todate = fromdate;
        const bool younger = filtermap.contains(younger1) || filtermap.contains(younger2);
        const bool older = filtermap.contains(older1) || filtermap.contains(older2);
        // The days key wins when the map holds both forms. On 31 March, stockyoungerdays 30 with
        // stockolderdays 7 gives 1 March and 24 March: tags created from the start of 1 March up
        // to, but not including, 24 March.
        if (filtermap.contains(younger1)) {
            qDebug() << "setFiltermap found stockyoungerdays restriction";
            fromdate = RavelClock::today().addDays(-filtermap.value(younger1).toInt());
        } else if (filtermap.contains(younger2)) {
            qDebug() << "setFiltermap found stockyoungerdate restriction";
            fromdate = filtermap.value(younger2).toDate();
        }
        if (younger)
            qDebug() << "setFiltermap new fromdate: " << fromdate;
        if (filtermap.contains(older1)) {
            qDebug() << "setFiltermap found stockolderdays restriction";
            todate = RavelClock::today().addDays(-filtermap.value(older1).toInt());
        } else if (filtermap.contains(older2)) {
            qDebug() << "setFiltermap found stockolderdate restriction";
            todate = filtermap.value(older2).toDate();
        }
        if (older)
            qDebug() << "setFiltermap new todate: " << todate;

        // The test on pi.status also drops tags without a product instance, since NULL never
        // equals 0. DISTINCT counts a tag once per product even if several instance rows match.
        // Only the EPCs in m_addedepcs are looked at, so quantity without a tag there adds nothing
        // to the age counts.
        QString sql = QStringLiteral("SELECT pi.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM "
                                     "transponders AS t LEFT JOIN productinstances AS pi ON "
                                     "t.transponder_id=pi.transponder_id WHERE t.epc IN (%1) AND t.status=0 AND "
                                     "pi.status=0 ")
                          .arg(StockSql::epcInList(m_addedepcs, "ProductQuantityTableModel::setFiltermap"));
        // Whole local days: from the start of the younger day, before the
        // start of the older one (its own day left out).
        if (younger)
            sql += QLatin1String("AND t.created>=:fromdate ");
        // Each clause is added under the same flag that binds its placeholder further down; the
        // two conditions must stay in step. Both clauses must come before GROUP BY.
        if (older)
            sql += QLatin1String("AND t.created<:todate ");
        sql += QLatin1String("GROUP BY product_id");
        // The EPC list can make the statement very long, so only its start is logged.
        qDebug() << sql.left(500);
        QSqlQuery q(QSqlDatabase::database());
        if (q.prepare(sql)) {
            if (younger) {
                qDebug() << "querystring fromdate: " << fromdate;
                q.bindValue(QStringLiteral(":fromdate"), ReportDays::dayStart(fromdate));
            }
            if (older) {
                qDebug() << "querystring todate: " << todate;
                q.bindValue(QStringLiteral(":todate"), ReportDays::dayStart(todate));
            }
            // If prepare or exec fails, m_agecounts stays empty while m_agerestricted is true, and
            // refresh then shows no rows.
            if (q.exec())
                while (q.next())
                    m_agecounts.insert(q.value(0).toInt(), q.value(1).toInt());
        }
    }
    // Comes last because changeFilter refreshes at once and needs the finished age counts. It also
    // runs for an empty map, which is how removing a filter reaches the rows.
    changeFilter(RavelHelper::productFilterQuery(filtermap, 0));
}

// Replaces m_filterlist as a whole, including a list left there by showChanges.
void ProductQuantityTableModel::changeFilter(const QString &filter)
{
    m_filterlist = QuantityTable::filteredIds(filter, m_data);
    refresh();
}

// Borrows m_filterlist for the changed products: 5 to 3 goes in, 4 to 4 stays out. A missing field
// reads as 0, so a record with quantity 2 and no origquantity counts as changed. The search, age
// and desired-product tests in refresh still apply on top.
void ProductQuantityTableModel::showChanges()
{
    m_filterlist.clear();
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.value().value(QStringLiteral("origquantity")).toInt() != it.value().value(QStringLiteral("quantity")).toInt())
            m_filterlist.append(it.key());
    refresh();
}

// Drops the records and the lists that point into them, but keeps the search text, the filter map
// and the set id.
void ProductQuantityTableModel::clearQuantities()
{
    // m_indexlist and m_data are emptied within the same reset, so a view cannot ask for a row
    // whose record is gone.
    beginResetModel();
    m_indexlist.clear();
    m_searchlist.clear();
    m_filterlist.clear();
    m_data.clear();
    clearEpcs();
    m_loadedset = 0;
    m_loadedcounts.clear();
    m_loadedepcs.clear();
    m_pricesPending = false;
    endResetModel();
    // Run after the reset, so handlers of these signals find an empty model. countProducts emits
    // only if its counts weren't both 0 already.
    setProducts(0);
    setTotalquantity(0);
    setTotalorigquantity(0);
    setTotalfilteredquantity(0);
    countProducts();
}

// ---- setters ----

void ProductQuantityTableModel::setProducts(int products)
{
    // Returning on an equal value keeps QML bindings from setting each other off in a loop. The
    // setters below follow the same pattern, apart from setDesiredproducts.
    if (m_products == products)
        return;
    m_products = products;
    emit productsChanged(products);
}

void ProductQuantityTableModel::setTotalquantity(qint64 totalquantity)
{
    if (m_totalquantity == totalquantity)
        return;
    m_totalquantity = totalquantity;
    emit totalquantityChanged(totalquantity);
}

void ProductQuantityTableModel::setTotalorigquantity(qint64 totalorigquantity)
{
    if (m_totalorigquantity == totalorigquantity)
        return;
    m_totalorigquantity = totalorigquantity;
    emit totalorigquantityChanged(totalorigquantity);
}

void ProductQuantityTableModel::setTotalfilteredquantity(qint64 totalfilteredquantity)
{
    if (m_totalfilteredquantity == totalfilteredquantity)
        return;
    m_totalfilteredquantity = totalfilteredquantity;
    emit totalfilteredquantityChanged(totalfilteredquantity);
}

void ProductQuantityTableModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    // The signal goes out before the load, so its handlers still see the old set's rows. Without
    // autoload only the id changes here, and the caller has to load.
    emit quantity_idChanged(quantity_id);
    if (m_autoload)
        load(quantity_id);
}

void ProductQuantityTableModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    // Switching autoload on loads the current set at once, so QML may assign quantity_id and
    // autoload in either order. Switching it off leaves the rows alone.
    if (autoload)
        load(m_quantity_id);
}

void ProductQuantityTableModel::setSortRole(QByteArray sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    // Re-sorting happens through the connection to refresh made in the constructor; changing both
    // role and order rebuilds the rows twice.
    emit sortRoleChanged(sortRole);
}

void ProductQuantityTableModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged(sortOrder);
}

// Only stores the value. The instock column doesn't follow it, as that uses the session's
// location.
void ProductQuantityTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(location_id);
}

void ProductQuantityTableModel::setRemovestockconfirm(bool removestockconfirm)
{
    if (m_removestockconfirm == removestockconfirm)
        return;
    m_removestockconfirm = removestockconfirm;
    emit removestockconfirmChanged(removestockconfirm);
}

void ProductQuantityTableModel::setRemoveplanogramconfirm(bool removeplanogramconfirm)
{
    if (m_removeplanogramconfirm == removeplanogramconfirm)
        return;
    m_removeplanogramconfirm = removeplanogramconfirm;
    emit removeplanogramconfirmChanged(removeplanogramconfirm);
}

void ProductQuantityTableModel::setRemovestockvalues(QStringList removestockvalues)
{
    if (m_removestockvalues == removestockvalues)
        return;
    m_removestockvalues = removestockvalues;
    emit removestockvaluesChanged(removestockvalues);
}

void ProductQuantityTableModel::setRemoveplanogramvalues(QStringList removeplanogramvalues)
{
    if (m_removeplanogramvalues == removeplanogramvalues)
        return;
    m_removeplanogramvalues = removeplanogramvalues;
    emit removeplanogramvaluesChanged(removeplanogramvalues);
}

void ProductQuantityTableModel::setUntagcause(int untagcause)
{
    if (m_untagcause == untagcause)
        return;
    m_untagcause = untagcause;
    emit untagcauseChanged(untagcause);
}

void ProductQuantityTableModel::setQuantityvalue(QVariantList quantityvalue)
{
    if (m_quantityvalue == quantityvalue)
        return;
    m_quantityvalue = quantityvalue;
    emit quantityvalueChanged(quantityvalue);
}

// No equality check here: assigning the same list again still emits, and the refresh that follows
// writes desiredquantity into records that have been replaced since.
void ProductQuantityTableModel::setDesiredproducts(QVariantList desiredproducts)
{
    m_desiredproducts = desiredproducts;
    emit desiredproductsChanged(desiredproducts);
}

void ProductQuantityTableModel::setProcessingmessage(QString processingmessage)
{
    if (m_processingmessage == processingmessage)
        return;
    m_processingmessage = processingmessage;
    emit processingmessageChanged(processingmessage);
}

// ---- changed rows ----

bool ProductQuantityChangedFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Without a source model there is nothing to compare, so the row is turned down.
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex at = source->index(sourceRow, 0, sourceParent);
    if (!at.isValid())
        return false;
    // Role numbers are handed out at run time, so both roles are found by name. An unknown name
    // gives -1, a role a model normally has no data for, and the validity test below then rejects
    // the row.
    const QHash<int, QByteArray> roles = source->roleNames();
    const QVariant quantity = at.data(roles.key(QByteArrayLiteral("quantity"), -1));
    const QVariant orig = at.data(roles.key(QByteArrayLiteral("origquantity"), -1));
    // The validity tests matter because an invalid QVariant converts to 0: without them, a
    // quantity of 4 with no original count would pass as changed.
    return quantity.isValid() && orig.isValid() && quantity.toInt() != orig.toInt();
}
