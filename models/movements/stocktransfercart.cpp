/*
 * Keeps the books of a planned stock transfer as a map from location to product to quantity, in
 * which location 0 holds what is still unassigned. Setting the desired products fills that pool,
 * an assignment moves a quantity between it and a source location, calcTotals() publishes what is
 * left, and refresh() turns the books into table rows. data() answers from the books and from a
 * product cache whose columns are read when a row first needs them. The plan stays in memory until
 * sendRequests() writes it under one savepoint.
 */
#include "stocktransfercart.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/rowsearch.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <algorithm>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

StockTransferCart::StockTransferCart(QObject *parent)
    : QAbstractTableModel(parent)
{
    QSqlDatabase db = Database::connection();
    m_columns = QuantityTable::catalogueColumns(db, {});
    // The cart's columns have no quantity of their own.
    m_columns.roleList.removeFirst();
    // Derived after the first entry has been dropped, so that the columns read for a product match
    // the role list callers see.
    m_recordColumns = QuantityTable::recordColumns(m_columns.roleList);
    // The cart's own roles continue from the catalogue's nextRole, which keeps both sets apart in
    // the one hash that roleNames() returns.
    int role = m_columns.nextRole;
    for (const char *name : {"imagesmall", "desired", "assigned", "unassigned", "location_id", "locationquantity_id",
                             "locationtitle"})
        m_columns.roles.insert(role++, QByteArray(name));
    m_locale = QuantityTable::clientCurrencyLocale(db);
    // refresh() works from the books in memory, so a change of these settings does not touch the
    // assignments made so far.
    connect(this, &StockTransferCart::sortRoleChanged, this, &StockTransferCart::refresh);
    connect(this, &StockTransferCart::sortOrderChanged, this, &StockTransferCart::refresh);
    connect(this, &StockTransferCart::desiredproductsChanged, this, &StockTransferCart::refresh);
    connect(this, &StockTransferCart::showAssignedChanged, this, &StockTransferCart::refresh);
    connect(this, &StockTransferCart::showUnassignedChanged, this, &StockTransferCart::refresh);
}

int StockTransferCart::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int StockTransferCart::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.roles.size();
}

// The column of the index is ignored: a row is one (location, product) pair and the role picks the
// value. With 10 desired of a product and 4 assigned to location 3, the row (3, product) gives
// desired 10, assigned 4 and unassigned 6.
QVariant StockTransferCart::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int location = m_rows.at(index.row()).first;
    const int product = m_rows.at(index.row()).second;
    const QByteArray name = m_columns.roles.value(role);
    if (name == "location_id")
        return location;
    if (name == "product_id")
        return product;
    if (name == "desired")
        return m_desired.value(product, 0);
    if (name == "assigned")
        return m_locationmap.value(location).value(product, 0);
    if (name == "unassigned")
        return m_locationmap.value(0).value(product, 0);
    // A location whose lookup failed has no entry, and its quantity id and title come back as an
    // empty variant while its quantities still show.
    if (name == "locationquantity_id" || name == "locationtitle") {
        if (!m_locationdata.contains(location))
            return QVariant();
        return m_locationdata.value(location).value(QString::fromLatin1(name));
    }
    // Has to run before the record is copied below, because it may fill the cache entry that the
    // copy is taken from.
    if (QuantityTable::isProductColumn(m_columns, name))
        readRows(index.row());
    const QuantityTable::Record record = m_productdata.value(product);
    QVariant value;
    // Columns with a display format are answered here; the others fall through to the raw value in
    // the record.
    if (QuantityTable::formattedValue(name, record, m_locale, m_columns.pricegroupcurrencies, &value))
        return value;
    return record.value(QString::fromLatin1(name));
}

// Reading a page at a time keeps a scrolling view from running one statement per row. A product
// without a cache entry was not found live, and one with the read mark is complete; neither starts
// a read.
void StockTransferCart::readRows(int row) const
{
    const auto it = m_productdata.constFind(m_rows.at(row).second);
    if (it == m_productdata.constEnd() || it.value().contains(QuantityTable::kReadMark))
        return;
    // The range is half open: second is the first row after the page.
    const auto page = QuantityTable::pageAround(row, m_rows.size());
    // A product can occur here more than once, since several locations on the page may hold it.
    QList<int> products;
    for (int r = page.first; r < page.second; ++r)
        products.append(m_rows.at(r).second);
    readCatalogue(products);
}

// Const because data() reaches it through readRows(). The cast is defined as long as no cart
// object is itself declared const.
void StockTransferCart::readCatalogue(const QList<int> &products) const
{
    // The product columns are a cache of the database: filling them changes
    // nothing the cart's callers see.
    QuantityTable::fillUnread(Database::connection(), m_columns, m_recordColumns,
                              &const_cast<QuantityTable::Rows &>(m_productdata), products);
}

// ---- books ----

void StockTransferCart::readProducts(const QString &ids)
{
    // Which of them are live products; their columns are read when shown.
    const QString sql = QStringLiteral("SELECT p.product_id FROM products AS p WHERE p.status=0 AND p.product_id IN (%1)")
                            .arg(ids);
    // The id list grows with the cart, so the log takes just the first 400 characters.
    qDebug() << "QUERY: " << sql.left(400);
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return;
    // The record carries no read mark, which is how readRows() later knows that its catalogue
    // columns are still to be fetched.
    const QuantityTable::Record record{{QStringLiteral("origquantity"), 0}};
    while (q.next()) {
        const int product = q.value(0).toInt();
        // An existing record is kept, as replacing it would throw away columns already read.
        if (!m_productdata.contains(product))
            m_productdata.insert(product, record);
    }
}

// Starts the plan afresh from m_desiredproducts: every assignment is dropped and the whole desired
// quantity goes back to the pool.
void StockTransferCart::reload()
{
    qDebug() << "StockTransferCart::reload() started";
    m_desired.clear();
    m_locationmap.clear();
    QMap<int, int> pool;
    // Filled from integers through QString::number, because readProducts() puts the text into its
    // IN list unchanged.
    QStringList ids;
    int total = 0;
    for (const QVariant &entry : qAsConst(m_desiredproducts)) {
        const QVariantMap m = entry.toMap();
        const int product = m.value(QStringLiteral("product_id")).toInt();
        const int quantity = m.value(QStringLiteral("quantity")).toInt();
        // A product listed twice keeps its last quantity: entries of 3 and then 4 leave 4 desired
        // and 4 in the pool.
        m_desired.insert(product, quantity);
        pool.insert(product, quantity);
        ids << QString::number(product);
        total += quantity;
    }
    m_locationmap.insert(0, pool);
    calcTotals();
    qDebug() << "StockTransferCart::desiredtotal: " << total;
    // calcTotals() has just set the flag from the pool. This adds something when the entries sum
    // to more than 0 but the pool holds nothing positive, for instance a product listed with 3 and
    // then with 0.
    if (total > 0 && m_assignmentComplete)
        setAssignmentComplete(false);
    m_locationdata.clear();
    // Gives the pool's rows a title of their own. assign() refuses location 0, so no lookup in the
    // locations table replaces it.
    m_locationdata.insert(0, {{"location_id", 0}, {"locationquantity_id", 0}, {"locationtitle", "UNASSIGNED"}});
    // Emptied before the read, because readProducts() skips products that already have a record.
    m_productdata.clear();
    if (!ids.isEmpty())
        readProducts(ids.join(QStringLiteral(", ")));
    refresh();
}

void StockTransferCart::setQuantity(int location_id, int product_id, int quantity)
{
    if (!assign(location_id, product_id, quantity, true))
        return;
    calcTotals();
    refresh();
}

// Books one pair and leaves totals and rows to the caller, so that a batch can rebuild them once.
// The refusals come before any change, so a false result means the books are as they were.
bool StockTransferCart::assign(int location_id, int product_id, int quantity, bool readProduct)
{
    // Location 0 is the pool's own key; booking there would add to and subtract from the same map.
    if (location_id == 0) {
        qDebug() << "StockTransferCart::setQuantity invalid location_id";
        return false;
    }
    if (product_id == 0) {
        qDebug() << "StockTransferCart::setQuantity invalid product_id";
        return false;
    }
    // A location is looked up once and then kept. If the lookup finds nothing the quantity is
    // booked all the same, and the next assignment to that location looks again.
    if (m_locationdata.contains(location_id)) {
        qDebug() << "StockTransferCart::setQuantity location_id exists: " << location_id;
    } else {
        qDebug() << "StockTransferCart::setQuantity location_id doesn't exist, searching: " << location_id;
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT quantity_id, title FROM locations WHERE location_id = :location_id LIMIT 1"));
        q.bindValue(QStringLiteral(":location_id"), location_id);
        if (q.exec() && q.next())
            m_locationdata.insert(location_id, {{"location_id", location_id},
                                                {"locationquantity_id", q.value(0).toInt()},
                                                {"locationtitle", q.value(1).toString()}});
    }
    // A product that is not live gets no record but is still booked; its row then shows quantities
    // without catalogue columns.
    if (readProduct && !m_productdata.contains(product_id))
        readProducts(QString::number(product_id));
    // A pair assigned before gives back what it held: the pool only moves by
    // the difference.
    QMap<int, int> &assigned = m_locationmap[location_id];
    // Example with 10 in the pool: assigning 4 leaves 6; setting the same pair to 7 takes 7 - 4 =
    // 3 more and leaves 3; setting it to 0 gives all 7 back. Nothing caps the quantity, so 12 of
    // 10 leaves -2, and a product that was not desired goes from 0 to minus its quantity.
    const int before = assigned.value(product_id, 0);
    // A quantity of 0 stays as an entry, so the pair keeps its row in the table.
    assigned[product_id] = quantity;
    QMap<int, int> &pool = m_locationmap[0];
    pool[product_id] = pool.value(product_id, 0) - (quantity - before);
    return true;
}

void StockTransferCart::setQuantities(int location_id, QVariantList productquantities)
{
    qDebug() << "StockTransferCart::setQuantities(" << location_id << ", " << productquantities << ")";
    // The books take every entry before the totals and rows are rebuilt
    // once; the products not read yet are read together.
    QList<QPair<int, int>> entries;
    QStringList unread;
    for (const QVariant &entry : productquantities) {
        const QVariantMap m = entry.toMap();
        const int product = m.value(QStringLiteral("product_id")).toInt();
        entries.append({product, m.value(QStringLiteral("quantity")).toInt()});
        // The same two zero checks as in assign(), so that entries about to be refused cause no
        // product read.
        if (location_id != 0 && product != 0 && !m_productdata.contains(product))
            unread << QString::number(product);
    }
    if (!unread.isEmpty())
        readProducts(unread.join(QStringLiteral(", ")));
    bool changed = false;
    // assign() stands on the left of the || on purpose: with changed first, the short circuit
    // would skip every entry after the first one booked.
    for (const auto &entry : qAsConst(entries))
        changed = assign(location_id, entry.first, entry.second, false) || changed;
    if (!changed)
        return;
    calcTotals();
    refresh();
}

// Derives the unassigned list and the completion flag from the pool. It must run after each change
// of the books, since refresh() does not do it.
void StockTransferCart::calcTotals()
{
    QVariantList unassigned;
    int sum = 0;
    const QString productKey = QStringLiteral("product_id"), quantityKey = QStringLiteral("quantity");
    // The subscript creates an empty pool if there is none, which then counts as complete.
    const QMap<int, int> &pool = m_locationmap[0];
    for (auto it = pool.constBegin(); it != pool.constEnd(); ++it) {
        // Only positive rests count, so an excess of one product cannot hide a shortage of
        // another: a pool of -2 and 2 gives the sum 2, not 0, and the assignment stays incomplete.
        if (it.value() > 0) {
            unassigned << QVariantMap{{productKey, it.key()}, {quantityKey, it.value()}};
            sum += it.value();
        }
    }
    // The list is set before the flag, so whoever reacts to the flag finds the matching list.
    setUnassignedproducts(unassigned);
    setAssignmentComplete(sum == 0);
}

// Rebuilds all rows inside a model reset, as m_rows may not change under a view without one.
void StockTransferCart::refresh()
{
    qDebug() << "StockTransferCart::refresh()";
    beginResetModel();
    m_rows.clear();
    const QSet<int> searched(m_searchmatches.cbegin(), m_searchmatches.cend());
    const QSet<int> filtered(m_filtermatches.cbegin(), m_filtermatches.cend());
    // Both maps iterate by ascending key, so rows come by location and then by product, the pool
    // first. A pool with products 5 and 8 and location 3 with product 5 give (0,5), (0,8), (3,5).
    for (auto it = m_locationmap.constBegin(); it != m_locationmap.constEnd(); ++it) {
        const int location = it.key();
        if (!((location > 0 && m_showAssigned) || (location == 0 && m_showUnassigned)))
            continue;
        for (auto p = it.value().constBegin(); p != it.value().constEnd(); ++p) {
            const int product = p.key();
            // The matches are those found when the search text was set; they are reused here, not
            // searched again.
            if (!m_search.isEmpty() && !searched.contains(product))
                continue;
            if (!filtered.isEmpty() && !filtered.contains(product))
                continue;
            // An empty match list can mean that no filter is set or that nothing passed it. A
            // filter map that is not empty tells the second case, in which no row is shown.
            if (!m_filtermap.isEmpty() && m_filtermatches.isEmpty())
                continue;
            m_rows.append({location, product});
        }
    }
    endResetModel();
    qDebug() << "StockTransferCart::refresh() endResetModel complete";
}

void StockTransferCart::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    m_searchmatches.clear();
    if (!RowSearch::words(search).isEmpty()) {
        // The search compares catalogue columns, which rows not shown so far may lack, so they are
        // read for the whole cart first.
        readCatalogue(m_productdata.keys());
        m_searchmatches = RowSearch::matchingKeys(m_productdata, search);
    }
    refresh();
}

void StockTransferCart::changeFilter(const QString &filter)
{
    m_filtermatches = QuantityTable::filteredIds(filter, m_productdata);
    refresh();
}

void StockTransferCart::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    // Stored before changeFilter(), because the refresh() at its end looks at m_filtermap.
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    changeFilter(RavelHelper::productFilterQuery(filtermap, 0));
}

// Empties books, caches and rows in one reset. The list in m_desiredproducts stays, so a later
// reload() builds the plan again from it.
void StockTransferCart::clearQuantities()
{
    beginResetModel();
    m_rows.clear();
    m_searchmatches.clear();
    m_filtermatches.clear();
    m_productdata.clear();
    m_locationdata.clear();
    m_locationmap.clear();
    setProducts(0);
    setTotalquantity(0);
    endResetModel();
}

// ---- requests ----

bool StockTransferCart::writeRequests()
{
    // Taken once, so the transfer and all its requests carry the same time.
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    // The sender of a request is the location that asks for stock; the recipient is the one asked
    // to supply it.
    const int sender = SessionState::locationId();
    QSqlDatabase db = Database::connection();
    int transfer = 0;
    for (auto it = m_locationmap.constBegin(); it != m_locationmap.constEnd(); ++it) {
        qDebug() << "StockTransferCart::m_locationmap: location_id: " << it.key();
        // The pool is not a source, so what is still unassigned is not requested from anyone.
        if (it.key() <= 0)
            continue;
        // The transfer row is made with the first source location and shared by the rest:
        // locations 3 and 7 give one transfer and two requests. With no source at all nothing is
        // inserted and the result is still true.
        if (transfer == 0) {
            QSqlQuery t(db);
            t.prepare(QStringLiteral("INSERT INTO stocktransfers (sender, state, created, createdby, modified, "
                                     "modifiedby, status) VALUES (:sender, 'PENDING', :created, :createdby, "
                                     ":modified, :modifiedby, 0)"));
            t.bindValue(QStringLiteral(":sender"), sender);
            t.bindValue(QStringLiteral(":created"), now);
            t.bindValue(QStringLiteral(":createdby"), user);
            t.bindValue(QStringLiteral(":modified"), now);
            t.bindValue(QStringLiteral(":modifiedby"), user);
            if (!t.exec())
                return false;
            transfer = t.lastInsertId().toInt();
            if (transfer == 0)
                return false;
        }
        // Each request owns two quantity sets: the requested one is filled below, the accepted one
        // is left empty for the answer.
        const int requested = RavelHelper::createQuantity(QStringLiteral("strequested"));
        const int accepted = RavelHelper::createQuantity(QStringLiteral("staccepted"));
        if (requested == 0 || accepted == 0)
            return false;
        ProductQuantityTableModel table;
        table.load(requested);
        for (auto p = it.value().constBegin(); p != it.value().constEnd(); ++p) {
            if (p.value() > 0)
                table.setQuantity(p.key(), p.value());
        }
        bool saved = false;
        // save() returns nothing, so its success is caught from the signal. Without a context
        // object the lambda runs directly inside the emit, and it is disconnected before the local
        // flag it refers to ends.
        const auto c = connect(&table, &ProductQuantityTableModel::saveSuccessful, [&saved] { saved = true; });
        table.save();
        disconnect(c);
        if (!saved)
            return false;
        QSqlQuery r(db);
        r.prepare(QStringLiteral("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, response, "
                                 "responded, requestedquantity_id, acceptedquantity_id, created, createdby, modified, "
                                 "modifiedby, status) VALUES (:stocktransfer_id, :sender, :recipient, "
                                 "'AWAITING RESPONSE', '0000-00-00 00:00:00', :requestedquantity_id, "
                                 ":acceptedquantity_id, :created, :createdby, :modified, :modifiedby, 0)"));
        r.bindValue(QStringLiteral(":stocktransfer_id"), transfer);
        r.bindValue(QStringLiteral(":sender"), sender);
        r.bindValue(QStringLiteral(":recipient"), it.key());
        r.bindValue(QStringLiteral(":requestedquantity_id"), requested);
        r.bindValue(QStringLiteral(":acceptedquantity_id"), accepted);
        r.bindValue(QStringLiteral(":created"), now);
        r.bindValue(QStringLiteral(":createdby"), user);
        r.bindValue(QStringLiteral(":modified"), now);
        r.bindValue(QStringLiteral(":modifiedby"), user);
        if (!r.exec())
            return false;
    }
    return true;
}

void StockTransferCart::sendRequests()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stocktransferrequests")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    qDebug() << "StockTransferCart::sendRequests() started";
    bool ok;
    {
        StockSql::Savepoint savepoint(Database::connection(), "sendrequests");
        // Any false from writeRequests() reaches release(), so a failure at the second location
        // also takes back the transfer and the request of the first.
        ok = savepoint.began() && writeRequests();
        ok = savepoint.release(ok);
    }
    if (!ok) {
        qDebug() << "StockTransferCart::sendRequests() failed, nothing was written";
        emit saveFailed(Database::failureText(QStringLiteral("The stock transfer requests could not be sent")));
        return;
    }
    // Emitted after the savepoint's block has ended. The books are not emptied here, and another
    // call would write another transfer.
    emit requestsSent();
}

// ---- plain setters ----

STOCK_SETTER(StockTransferCart, setProducts, int, m_products, productsChanged)
STOCK_SETTER(StockTransferCart, setTotalquantity, int, m_totalquantity, totalquantityChanged)
STOCK_SETTER(StockTransferCart, setQuantity_id, int, m_quantity_id, quantity_idChanged)
STOCK_SETTER(StockTransferCart, setAutoload, bool, m_autoload, autoloadChanged)
STOCK_SETTER(StockTransferCart, setSortRole, QByteArray, m_sortRole, sortRoleChanged)
STOCK_SETTER(StockTransferCart, setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged)
STOCK_SETTER(StockTransferCart, setLocation_id, int, m_location_id, location_idChanged)
STOCK_SETTER(StockTransferCart, setRemovestockconfirm, bool, m_removestockconfirm, removestockconfirmChanged)
STOCK_SETTER(StockTransferCart, setRemovestockvalues, QStringList, m_removestockvalues, removestockvaluesChanged)
STOCK_SETTER(StockTransferCart, setQuantityvalue, QVariantList, m_quantityvalue, quantityvalueChanged)
STOCK_SETTER(StockTransferCart, setUntagcause, int, m_untagcause, untagcauseChanged)
STOCK_SETTER(StockTransferCart, setAssignedproducts, QVariantList, m_assignedproducts, assignedproductsChanged)
STOCK_SETTER(StockTransferCart, setUnassignedproducts, QVariantList, m_unassignedproducts, unassignedproductsChanged)
STOCK_SETTER(StockTransferCart, setShowAssigned, bool, m_showAssigned, showAssignedChanged)
STOCK_SETTER(StockTransferCart, setShowUnassigned, bool, m_showUnassigned, showUnassignedChanged)
STOCK_SETTER(StockTransferCart, setAssignmentComplete, bool, m_assignmentComplete, assignmentCompleteChanged)

void StockTransferCart::setDesiredproducts(QVariantList desiredproducts)
{
    // There is no test for an equal list: setting the same one again also restarts the plan. It
    // must be stored before reload(), which reads it from the member.
    m_desiredproducts = desiredproducts;
    emit desiredproductsChanged(desiredproducts);
    reload();
}
