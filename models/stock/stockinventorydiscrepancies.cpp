/*
 * Works out, product by product, how far a found stock set differs from an expected one, and keeps
 * that difference split over reasons. generate() builds the counts from two stock sets and saves
 * them at once, while load() rebuilds them from stored rows. increase() and decrease() shift
 * single units between reasons in memory, and these shifts reach the database only through save().
 * The methods share m_reasonmap, where the reason counts of a product add up to its "total" entry,
 * and m_stockinventory_id, which must be above 0 for a save.
 */
#include "stockinventorydiscrepancies.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "models/stock/stockinventorysql.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Sits in the same inner map as the reason ids, so it must never read as a number. save() skips
// this key and isKnownReason() rejects it.
const QString kTotal = QStringLiteral("total");
const QString kUnknown = QStringLiteral("0");

// Totals of a stock set's products with a non-zero count, keyed by product id text.
QMap<QString, int> setTotals(int quantity_id)
{
    QMap<QString, int> out;
    // Set 0 is a set that was never created; rows under it belong to no set.
    if (quantity_id <= 0)
        return out;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT * FROM quantityproducts WHERE quantity_id=:quantity_id AND total != 0"));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (!q.exec())
        qDebug() << "StockInventoryDiscrepancies::generate query failed: " << q.lastError().text();
    // The id becomes decimal text here, the key form load() also uses and save() turns back into
    // an int.
    while (q.next())
        out[q.value(QStringLiteral("product_id")).toString()] = q.value(QStringLiteral("total")).toInt();
    q.finish();
    return out;
}

} // namespace

StockInventoryDiscrepancies::StockInventoryDiscrepancies(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_products = new ProductsModel(this, true);
    // Begins with an empty id list; load() later passes the products that have counts.
    m_products->searchProductIds(QStringList());
}

bool StockInventoryDiscrepancies::isKnownReason(const QString &reason)
{
    // The text must match the id exactly: "-1" passes, while "-01" and "total" do not, so change()
    // cannot count straight into the total.
    for (const auto &r : StockInventorySql::reasons()) {
        if (reason == QString::number(r.first))
            return true;
    }
    return false;
}

void StockInventoryDiscrepancies::setStockinventory_id(int stockinventory_id)
{
    // An unchanged id returns before load(), which keeps counts that were edited but not yet
    // saved. Calling load() directly rereads the rows for any id.
    if (m_stockinventory_id == stockinventory_id)
        return;
    m_stockinventory_id = stockinventory_id;
    load(stockinventory_id);
    emit stockinventory_idChanged(m_stockinventory_id);
}

int StockInventoryDiscrepancies::getTotal(QString product_id)
{
    // value() yields an empty map for an unknown product, which gives 0 without adding an entry as
    // operator[] would. Entries matter, because load() takes the product list from the map's keys.
    return m_reasonmap.value(product_id).value(kTotal, 0);
}

int StockInventoryDiscrepancies::getReasonTotal(QString reason, QString product_id)
{
    return m_reasonmap.value(product_id).value(reason, 0);
}

void StockInventoryDiscrepancies::logMap() const
{
    for (auto p = m_reasonmap.cbegin(); p != m_reasonmap.cend(); ++p) {
        qDebug() << p.key() << ": " << p.value();
        for (auto r = p.value().cbegin(); r != p.value().cend(); ++r)
            qDebug() << r.key() << ": " << r.value();
    }
}

void StockInventoryDiscrepancies::generate(int stockinventory_id, int expectedquantity_id, int foundquantity_id)
{
    qDebug() << "attempting to generate discrepancy list";
    m_stockinventory_id = stockinventory_id;
    m_reasonmap.clear();

    QMap<QString, int> expected = setTotals(expectedquantity_id);
    qDebug() << "load foundquantity quantitys";
    QMap<QString, int> found = setTotals(foundquantity_id);
    // This loop and the next give both maps the same products, each inserting only into the map it
    // is not walking. Without the second, a product expected but not found would be absent from
    // the walk over found below, and its shortage would be lost.
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!expected.contains(it.key()))
            expected.insert(it.key(), 0);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!found.contains(it.key()))
            found.insert(it.key(), 0);
        qDebug() << "Product: " << it.key() << " Expected: " << it.value() << " Found: " << found.value(it.key());
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // Negative means missing, positive means surplus: expected 5 and found 3 give -2, expected
        // 0 and found 4 give 4. Equal counts get no entry, and change() then leaves that product
        // alone.
        const int difference = it.value() - expected.value(it.key());
        if (difference != 0)
            m_reasonmap[it.key()][kTotal] = difference;
    }
    // The whole difference starts as unexplained: a total of -2 also puts -2 under "0".
    for (auto it = m_reasonmap.begin(); it != m_reasonmap.end(); ++it)
        it.value()[kUnknown] = it.value().value(kTotal);

    save();
}

void StockInventoryDiscrepancies::load(int stockinventory_id)
{
    qDebug() << "StockInventoryDiscrepancies loading";
    m_stockinventory_id = stockinventory_id;
    m_reasonmap.clear();

    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT * FROM stockinventorydiscrepancies WHERE stockinventory_id=:stockinventory_id AND quantity != 0"));
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    if (!q.exec())
        qDebug() << "StockInventoryDiscrepancies::load query failed: " << q.lastError().text();
    while (q.next()) {
        const QString product = q.value(QStringLiteral("product_id")).toString();
        const QString reason = q.value(QStringLiteral("reason")).toString();
        const int quantity = q.value(QStringLiteral("quantity")).toInt();
        // operator[] creates entries that start at 0, so several rows of one product and reason
        // are summed. The total is rebuilt here: rows of -3 under "-1" and -2 under "0" give -5.
        ReasonCounts &counts = m_reasonmap[product];
        counts[reason] += quantity;
        counts[kTotal] += quantity;
    }
    q.finish();
    logMap();

    m_products->searchProductIds(m_reasonmap.keys());
    emit productsChanged(m_products);
}

void StockInventoryDiscrepancies::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventorydiscrepancies")).isEmpty()) {
        emit saveFailed();
        return;
    }
    qDebug() << "StockInventoryDiscrepancies saving";
    const QString now = StockSql::now();
    const int user = SessionState::userId();

    // Rows of check 0 would belong to no stock check.
    if (m_stockinventory_id <= 0) {
        qDebug() << "StockInventoryDiscrepancies::save no stock check, not saving";
        emit saveFailed();
        return;
    }

    QSqlDatabase db = Database::connection();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "StockInventoryDiscrepancies::save unable to begin a transaction: " << error;
        emit saveFailed();
        return;
    }

    // Clearing the old reasons and writing the new ones share one transaction, so a failure midway
    // brings the earlier rows back. Once ok is false, both loops stop.
    bool ok = StockInventorySql::clearReasons(db, m_stockinventory_id, user, now);
    for (auto p = m_reasonmap.cbegin(); ok && p != m_reasonmap.cend(); ++p) {
        qDebug() << p.key() << ": " << p.value();
        bool productOk = false;
        const int product_id = p.key().toInt(&productOk);
        for (auto r = p.value().cbegin(); ok && r != p.value().cend(); ++r) {
            qDebug() << r.key() << ": " << r.value();
            // Left out because it is derived; load() adds it up again from the reason rows.
            if (r.key() == kTotal)
                continue;
            bool reasonOk = false;
            const int reason = r.key().toInt(&reasonOk);
            // A key that is not an int converts to 0 and would be written under the wrong id, so
            // it ends the save instead.
            if (!productOk || !reasonOk) {
                qDebug() << "StockInventoryDiscrepancies::save not a product and reason id: " << p.key() << r.key();
                ok = false;
                break;
            }
            ok = StockInventorySql::writeReason(db, m_stockinventory_id, product_id, reason, r.value(), user, now);
        }
    }

    if (ok) {
        ok = db.commit();
        qDebug() << "StockInventoryDiscrepancies: Attempted commit, outcome: " << ok;
    }
    if (ok) {
        qDebug() << "StockInventoryDiscrepancies: saveSuccessful";
        emit saveSuccessful();
        return;
    }
    // Reached after a failed step and after a failed commit alike. m_reasonmap is untouched, so
    // save() can be called again.
    db.rollback();
    qDebug() << "StockInventoryDiscrepancies: Failed so rolling back";
    emit saveFailed();
}

void StockInventoryDiscrepancies::increase(QString reason, QString product_id)
{
    qDebug() << "increase:" << reason << " prod: " << product_id;
    change(reason, product_id, 1);
}

void StockInventoryDiscrepancies::decrease(QString reason, QString product_id)
{
    qDebug() << "decrease:" << reason << " prod: " << product_id;
    change(reason, product_id, -1);
}

// Keeps the sum of the reasons equal to the total, which is why the total is not touched. With
// total -5 and "0" at -5, a step of -1 on "-1" gives "-1" = -1 and "0" = -4, still -5 together. A
// step on "0" itself is added and taken off again, so it changes nothing.
void StockInventoryDiscrepancies::change(const QString &reason, const QString &product_id, int step)
{
    if (!isKnownReason(reason)) {
        qDebug() << "StockInventoryDiscrepancies: unknown reason: " << reason;
        return;
    }
    auto p = m_reasonmap.find(product_id);
    if (p != m_reasonmap.end()) {
        qDebug() << "product found";
        ReasonCounts &counts = p.value();
        // load() skips rows with quantity 0, so this reason or "0" may have no entry yet; both
        // then count from 0.
        if (counts.contains(reason)) {
            qDebug() << "reason found";
            counts[reason] += step;
        } else {
            qDebug() << "reason not found";
            counts[reason] = step;
        }
        // What a reason explains is no longer unexplained.
        counts[kUnknown] = counts.value(kUnknown, 0) - step;
    } else {
        qDebug() << "product not found";
    }
    logMap();
    m_products->refresh();
    emit reasonmapChanged();
}
