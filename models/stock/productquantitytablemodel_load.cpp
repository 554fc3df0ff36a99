// Filling the product quantity table: from a stock set (and the three
// combined views), a location, tagged stock by age, a stock transfer's sets,
// a quick scan's products, or by adding another set.

#include "productquantitytablemodel.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "models/reports/reportdays.h"
#include "models/stock/stocksql.h"
#include "models/movements/transfersql.h"

#include "models/products/productfiltermodel.h"

#include "app/core/database.h"

#include <QDebug>
#include <QtConcurrent>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Fills m_data with one record per product, from a whole stock set, from lists of tags or by
// adding sets together. loadLocation looks up the location's set and hands it to load, the age
// loaders collect EPCs for addTags, and the transfer loaders sum sets through
// addFromExistingQuantity. For a single set, load also keeps a snapshot of the counts and tags,
// which save compares with the table to find what was changed. Prices come last: readLoadedPrices
// starts a background read, and takePrices merges its result into the rows still present and
// recalculates the totals.
void ProductQuantityTableModel::load(int quantity_id)
{
    qDebug() << "ProductQuantityTableModel loading";
    clearQuantities();
    m_quantity_id = quantity_id;

    // The counts per product; the product columns are read when shown. The
    // combined views list every live product, with its count summed apart
    // (a join of a grouped subquery is planned as a scan per row once the
    // tables have statistics).
    const QString sets = quantity_id == -1
        ? QStringLiteral("SELECT quantity_id FROM locations WHERE status=0 AND type='STORE'")
        : quantity_id == -2
        ? QStringLiteral("SELECT s.quantity_id FROM shipments AS s WHERE %1 BETWEEN 2 AND 4")
              .arg(StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"), QStringLiteral("s.shipment_id")))
        : quantity_id == -3
        ? QStringLiteral("SELECT quantity_id FROM locations WHERE location_id!=%1 AND status=0 AND type='STORE'")
              .arg(SessionState::locationId())
        : QString();
    // View -1 is left out here: it goes through the grouped query below, so it lists only products
    // with a nonzero count in some live store, while -2 and -3 also show products that have none.
    const bool everyProduct = quantity_id == -2 || quantity_id == -3;

    QSqlDatabase db = QSqlDatabase::database();
    // Both count queries run inside one model reset, so views never show the zero counts that the
    // combined views start from.
    beginResetModel();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (everyProduct) {
            q.prepare(QStringLiteral("SELECT product_id FROM products WHERE status=0 ORDER BY product_id"));
        } else {
            // Each row keeps the set row's own product, present here or not
            // (a product trashed or not yet downloaded): a save writes back
            // what it holds under that product, never under another key.
            q.prepare(QStringLiteral("SELECT qp.product_id, qp.quantity FROM (%1) AS qp ORDER BY qp.product_id")
                          .arg(sets.isEmpty() ? QuantityTable::setCountsStatement()
                                              : QStringLiteral("SELECT product_id, SUM(total) AS quantity FROM "
                                                               "quantityproducts WHERE quantity_id IN (%1) AND total "
                                                               "!= 0 GROUP BY product_id")
                                                    .arg(sets)));
            // The placeholder belongs to the single-set statement; the combined views have their
            // set ids written into the SQL and nothing to bind.
            if (sets.isEmpty())
                q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        }
        if (q.exec()) {
            while (q.next())
                addCountRow(q.value(0).toInt(), everyProduct ? 0 : q.value(1).toInt(), Record());
        } else {
            qDebug() << "ProductQuantityTableModel: Query failed" << q.lastError().text();
        }
    }
    // The second pass puts the sums over the zeros of the first. A product with 3 in one set and 4
    // in another ends at 7; one without a row in these sets keeps 0.
    if (everyProduct) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id IN (%1) GROUP "
                                 "BY product_id")
                      .arg(sets));
        if (q.exec()) {
            while (q.next()) {
                const auto it = m_data.find(q.value(0).toInt());
                // Stock may exist for a product that is not live; it got no row in the first pass
                // and is not added here.
                if (it == m_data.end())
                    continue;
                // Both fields get the same sum, because a row whose quantity differs from its
                // origquantity counts as edited.
                it.value().insert(QStringLiteral("quantity"), q.value(1));
                it.value().insert(QStringLiteral("origquantity"), q.value(1));
            }
        } else {
            qDebug() << "ProductQuantityTableModel: Query failed" << q.lastError().text();
        }
    }
    endResetModel();

    // Only a real stock set has tags to read and a state to compare with. The combined views have
    // negative ids, which save refuses.
    if (quantity_id > 0) {
        QSqlQuery tags(db);
        tags.setForwardOnly(true);
        tags.prepare(QuantityTable::tagsOfSetStatement());
        tags.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (tags.exec())
            addEpcsOfQuery(tags);
        // For a location's table, save writes differences only while m_loadedset equals
        // m_quantity_id; otherwise it writes the whole set. The counts are kept apart from m_data
        // because a row taken off the table is gone from there: loaded with 5 and then removed, it
        // is still saved as a change from 5 to 0.
        m_loadedset = quantity_id;
        m_loadedcounts.reserve(m_data.size());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
            m_loadedcounts.insert(it.key(), it.value().value(QStringLiteral("origquantity")).toInt());
        // Taken after the set's tags were appended, so that save sees them as already there and
        // not as newly added.
        m_loadedepcs = m_addedset;
    }
    refresh();
    readLoadedPrices();
    calcTotals();
}

// Collects the rows that have no price field yet and reads their prices on another thread, so the
// table can be shown before they arrive. With no such row it returns without touching the pending
// flag or the value total.
void ProductQuantityTableModel::readLoadedPrices()
{
    QList<int> ids;
    ids.reserve(m_data.size());
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.key() != 0 && !it.value().contains(QStringLiteral("price")))
            ids.append(it.key());
    if (ids.isEmpty())
        return;
    m_pricesPending = true;
    // Empties the value total, so that one worked out for earlier rows is not shown beside the new
    // ones while the prices are read.
    setQuantityvalue({});
    // The worker gets copies of the columns, keys and ids, and so never reads the model's members
    // while the model goes on changing them.
    const QuantityTable::Columns columns = m_columns;
    const QStringList keys = m_pricefields;
    m_prices.setFuture(QtConcurrent::run([columns, keys, ids]() {
        Prices prices;
        // The connection is asked for inside the worker, since a Qt SQL connection may be used
        // only on the thread that created it.
        const QuantityTable::Rows read = QuantityTable::readPrices(Database::connection(), columns, ids, &prices.ok);
        prices.keys = keys;
        prices.ids.reserve(read.size());
        // The values lie in one flat list, a run of keys.size() entries per id in the order of the
        // keys. takePrices relies on that layout.
        prices.values.reserve(read.size() * keys.size());
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            prices.ids.append(it.key());
            for (const QString &key : keys)
                prices.values.append(it.value().value(key));
        }
        return prices;
    }));
}

// Merges a finished price read into the table. It leaves at once if no read is pending, or if the
// read was cancelled or has no result, as asking a future for a missing result would block or
// fail.
void ProductQuantityTableModel::takePrices()
{
    if (!m_pricesPending || m_prices.isCanceled() || m_prices.future().resultCount() == 0)
        return;
    const Prices prices = m_prices.result();
    if (!prices.ok) {
        // No value totals rather than totals without these prices.
        qWarning() << "ProductQuantityTableModel: the prices of the loaded rows could not be read";
        // The pending flag stays set and the totals are not recalculated on this path.
        return;
    }
    const int width = prices.keys.size();
    for (int i = 0; i < prices.ids.size(); ++i) {
        // The table may have changed while the prices were read: a row removed since is skipped,
        // and a field filled in since keeps its value.
        const auto row = m_data.find(prices.ids.at(i));
        if (row == m_data.end())
            continue;
        // With 3 keys, key 1 of the id at index 2 is at 2 * 3 + 1 = 7.
        for (int k = 0; k < width; ++k)
            if (!row.value().contains(prices.keys.at(k)))
                row.value().insert(prices.keys.at(k), prices.values.at(i * width + k));
    }
    m_pricesPending = false;
    calcTotals();
}

// Expects a query already executed, with the EPC in its first column. A null EPC reads as an empty
// string and is skipped, and the rest are appended in one call.
void ProductQuantityTableModel::addEpcsOfQuery(QSqlQuery &q)
{
    QStringList epcs;
    while (q.next()) {
        const QString epc = q.value(0).toString();
        if (!epc.isEmpty())
            epcs.append(epc);
    }
    appendEpcs(epcs);
}

void ProductQuantityTableModel::loadLocation(int location_id)
{
    qDebug().nospace() << "ProductQuantityTableModel::loadLocation(" << location_id << ")";
    const QString sql = QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1");
    int quantity_id = 0;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":location_id"), location_id);
    if (!q.exec())
        qDebug() << q.lastError().text() << ": Unable to exec: " << sql;
    else if (!q.next())
        qDebug() << q.lastError().text() << ": NO NEXT: " << sql;
    else
        quantity_id = q.value(0).toInt();
    // Reached with 0 when the query fails, the location does not exist or it has no set. The table
    // and its location then stay as they were.
    if (quantity_id == 0)
        return;
    setLocation_id(location_id);
    load(quantity_id);
}

void ProductQuantityTableModel::loadStockByAge(int location_id, QString agegroup)
{
    qDebug().nospace() << "ProductQuantityTableModel::loadStockByAge(" << location_id << ", " << agegroup << ")";
    clearQuantities();
    // The status tests in the WHERE clause also drop tags whose item or transponder is missing,
    // since a null status never equals 0, so the left joins act as inner ones.
    QString sql = QStringLiteral(
        "SELECT t.epc FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON qt.productinstance_id = "
        "pi.productinstance_id LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id WHERE "
        "qt.quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1) AND "
        "qt.status=0 AND pi.status=0 AND t.status=0 ");
    // The band of the stock breakdown's chart, in whole local days; an
    // unknown band lists every tag.
    static const QStringList bands{QStringLiteral("Less than 1 week old"), QStringLiteral("Between 1 week and 1 month old"),
                                   QStringLiteral("Between 1 and 3 months old"), QStringLiteral("Between 3 and 6 months old"),
                                   QStringLiteral("Between 6 months and 1 year old"), QStringLiteral("More than 1 year old")};
    // The name must match a band exactly, as it is compared with the text that the SQL case
    // yields. The placeholder is added and bound under the same condition.
    const bool banded = bands.contains(agegroup);
    if (banded)
        sql += QStringLiteral("AND (%1) = :agegroup ").arg(ReportDays::ageBandCase(QStringLiteral("pi.created"), RavelClock::today(), true));
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":location_id"), location_id);
    if (banded)
        q.bindValue(QStringLiteral(":agegroup"), agegroup);
    QStringList epcs;
    if (q.exec())
        while (q.next())
            epcs.append(q.value(0).toString());
    q.finish();
    addTags(epcs);
}

void ProductQuantityTableModel::loadFilteredStockByAge(ProductFilterModel *filtermodel, QDate rangestart, QDate rangeend)
{
    qDebug().nospace() << "ProductQuantityTableModel::loadFilteredStockByAge("
                       << (filtermodel ? filtermodel->buttontitle() : QString()) << ", " << rangestart << ", "
                       << rangeend << ")";
    clearQuantities();
    // The table was cleared before this test, so a null filter leaves it empty and not with its
    // former rows.
    if (!filtermodel) {
        qDebug() << "ProductQuantityTableModel::loadFilteredStockByAge: no filter";
        return;
    }
    // The filter supplies conditions written for the aliases qt and pi, so these names must stay
    // in step with the joins. Both go in through one arg call, which does not search the inserted
    // text for further markers.
    const QString sql = QStringLiteral(
                            "SELECT t.epc FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON "
                            "qt.productinstance_id = pi.productinstance_id LEFT JOIN transponders AS t ON "
                            "pi.transponder_id = t.transponder_id WHERE qt.status=0 AND pi.status=0 AND t.status=0 %1 %2 "
                            "AND pi.created >= :rangestart AND pi.created < :rangeend ")
                            .arg(filtermodel->queryQuantity_ids(QStringLiteral("qt")),
                                 filtermodel->queryProduct_ids(QStringLiteral("pi")));
    // Local days, as the ring counts them: from the start day's local
    // midnight to the end day's, the end day left out. An invalid date
    // binds as null, which matches nothing.
    auto dateValue = [](const QDate &d) {
        return d.isValid() ? QVariant(ReportDays::dayStart(d)) : QVariant(QVariant::String);
    };
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":rangestart"), dateValue(rangestart));
    q.bindValue(QStringLiteral(":rangeend"), dateValue(rangeend));
    QStringList epcs;
    if (q.exec())
        while (q.next())
            epcs.append(q.value(0).toString());
    else
        qDebug() << "ProductQuantityTableModel::loadFilteredStockByAge failed:" << q.lastError().text();
    q.finish();
    addTags(epcs);
}

// Clears the table, then adds up the sets found in the given column. The column name becomes part
// of the SQL, as a name cannot be bound; it has to be a fixed literal, as in the two callers
// below.
void ProductQuantityTableModel::loadTransferSets(const char *column, int stocktransfer_id)
{
    clearQuantities();
    // The sets of the requests still live, as the transfer's lists count them.
    QList<int> sets;
    {
        QSqlQuery q(QSqlDatabase::database());
        q.prepare(QStringLiteral("SELECT r.%1 FROM stocktransferrequests AS r WHERE r.stocktransfer_id=:stocktransfer_id "
                                 "AND %2")
                      .arg(QLatin1String(column), TransferSql::liveRequest(QStringLiteral("r"))));
        q.bindValue(QStringLiteral(":stocktransfer_id"), stocktransfer_id);
        if (q.exec())
            while (q.next())
                sets.append(q.value(0).toInt());
    }
    // Runs after the query above has gone out of scope, since each call does a query of its own. A
    // product with 2 in one request and 5 in another ends at 7.
    for (int quantity_id : qAsConst(sets))
        addFromExistingQuantity(quantity_id);
}

void ProductQuantityTableModel::loadStockTransferRequested(int stocktransfer_id)
{
    loadTransferSets("requestedquantity_id", stocktransfer_id);
}

void ProductQuantityTableModel::loadStockTransferAccepted(int stocktransfer_id)
{
    loadTransferSets("acceptedquantity_id", stocktransfer_id);
}

// Adds a set's counts to what the table already holds and clears nothing. Only counts are read,
// not the set's tags. If the query fails, the table stays unchanged.
void ProductQuantityTableModel::addFromExistingQuantity(int quantity_id)
{
    QList<QPair<int, int>> rows;
    {
        QSqlQuery q(QSqlDatabase::database());
        q.prepare(QStringLiteral("SELECT product_id, total AS quantity FROM quantityproducts AS qp WHERE "
                                 "quantity_id=:quantity_id AND total != 0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (q.exec())
            while (q.next())
                rows.append({q.value(0).toInt(), q.value(1).toInt()});
    }
    // The present quantity is read anew for each row: with 4 in the table and 3 in the set, the
    // row is set to 7.
    for (const auto &row : qAsConst(rows))
        setQuantity(row.first, row.second + getQuantity(row.first));
}

void ProductQuantityTableModel::loadFromJson(QJsonArray jsonarray)
{
    beginResetModel();
    m_data.clear();
    m_indexlist.clear();
    // The rows no longer come from a stored set. With 0 here, save cannot take them for edits of
    // the set loaded before and writes the table whole.
    m_loadedset = 0;
    for (const QJsonValue &value : qAsConst(jsonarray)) {
        const QJsonObject object = value.toObject();
        qDebug() << "row: " << object;
        // The id is expected as a JSON string: "42" gives 42, while text that is no number gives
        // 0.
        const int product_id = object.value(QStringLiteral("product_id")).toString().toInt();
        Record record;
        // Each record gets the full list of columns; one absent from the JSON is present with an
        // invalid value.
        for (const QString &key : qAsConst(m_recordcolumns))
            record.insert(key, object.contains(key) ? object.value(key).toVariant() : QVariant());
        // The incoming quantity is also the starting point, so a freshly loaded row does not count
        // as edited.
        record.insert(QStringLiteral("origquantity"),
                      object.contains(QStringLiteral("quantity")) ? object.value(QStringLiteral("quantity")).toVariant()
                                                                   : QVariant());
        m_data.insert(product_id, record);
        m_indexlist.append(product_id);
    }
    qDebug() << "data: " << m_data.size() << "records";
    qDebug() << "m_indexlist: " << m_indexlist;
    endResetModel();
    calcTotals();
}
