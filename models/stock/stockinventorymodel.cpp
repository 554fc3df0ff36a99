/*
 * Loads one stock check, derives its summary figures and writes it back, either directly or
 * through m_save. load() resets the ids and status, reads the row, tells listeners, then compares
 * the expected and confirmed sets. save() and asyncSave() both copy the fields into a Row and end
 * in runSave(), which may move the status on, writes the row and posts the outcome back to the
 * object. A write refused by Permissions ends in saveFailed(). Saving does not recompute the
 * figures, so a new load() is needed once the stock sets have changed.
 */
#include "stockinventorymodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/stock/stockchecktable.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Starts from products, so a product held by just one of the two sets still counts. Take expected
// A 5 and B 2, confirmed A 3, B 4 and C 1. actualexpected sums the smaller count per product, 3 +
// 2 = 5; expectedquantity is 7; newitems is 8 - 5 = 3; accuracy is 5/7, or 71.43. With nothing
// expected, the division gives NULL and accuracy falls back to 0. The reasons are grouped by
// product before the join, as several rows per product would multiply the sums.
const char *kTotalsStatement =
    "SELECT IFNULL(SUM(aq.total),0) AS actualquantity, IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) "
    "THEN aq.total ELSE eq.total END),0) AS actualexpected, IFNULL(SUM(eq.total),0) AS expectedquantity, "
    "(IFNULL(SUM(aq.total),0) - IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) THEN aq.total ELSE "
    "eq.total END),0)) AS newitems, round(IFNULL((IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) "
    "THEN aq.total ELSE eq.total END),0)*1.0/ IFNULL(SUM(eq.total),0)*1.0),0)*100,2) AS accuracy, "
    "IFNULL(SUM(MIN(MAX(-IFNULL(dis.named,0),0), MAX(IFNULL(eq.total,0)-IFNULL(aq.total,0),0))),0) AS categorised "
    "FROM products AS p LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:expectedquantity_id) AS eq ON eq.product_id=p.product_id LEFT JOIN (SELECT product_id,total FROM "
    "quantityproducts WHERE quantity_id=:confirmedquantity_id) AS aq ON aq.product_id=p.product_id LEFT JOIN "
    "(SELECT product_id,SUM(quantity) AS named FROM stockinventorydiscrepancies WHERE "
    "stockinventory_id=:stockinventory_id AND reason<0 GROUP BY product_id) AS dis ON dis.product_id=p.product_id ";

// "categorised" counts the missing units the named reasons explain: per
// product, the net units its named reasons hold below zero, at most the
// units it is missing. A product found in surplus explains none, so
// Uncategorised and Categorised add up to Missing.

} // namespace

StockInventoryModel::StockInventoryModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Routes the end of a background save to asyncSaveComplete().
    m_save.onFinished(this, &StockInventoryModel::asyncSaveComplete);
}

StockInventoryModel::~StockInventoryModel()
{
    // runSave() uses this object from a background save, so destruction must wait before any
    // member goes away.
    m_save.wait();
}

bool StockInventoryModel::isLatest(int stockinventory_id, int location_id, int area_id)
{
    // A check that is not stored yet, or has no location, is never the latest. An area of 0 is
    // allowed and is compared like any other.
    if (location_id == 0 || stockinventory_id == 0)
        return false;
    QSqlQuery q(Database::connection());
    // Status 0 is left out, so deleting the newest check makes the one before it the latest. Of
    // two checks created at the same time, the higher id wins.
    q.prepare(QStringLiteral("SELECT stockinventory_id FROM stockinventory WHERE location_id=:location_id AND "
                             "area_id=:area_id AND status!=0 ORDER BY created DESC, stockinventory_id DESC LIMIT 1"));
    q.bindValue(QStringLiteral(":location_id"), location_id);
    q.bindValue(QStringLiteral(":area_id"), area_id);
    if (!q.exec() || !q.next())
        return false;
    return q.value(0).toInt() == stockinventory_id;
}

QString StockInventoryModel::labelOf(int status)
{
    // runSave() turns 5 into 6 and 7 into 8, so a record set to "Verification Complete" reads
    // "Confirmation Pending" once saved. Status 0 and values above 8 give "Unknown".
    switch (status) {
    case 1: return QStringLiteral("Not Started");
    case 2: return QStringLiteral("Scan Paused");
    case 3: return QStringLiteral("Scan Complete");
    case 4: return QStringLiteral("Verification Paused");
    case 5: return QStringLiteral("Verification Complete");
    case 6: return QStringLiteral("Confirmation Pending");
    case 7: return QStringLiteral("Processing Confirmation");
    case 8: return QStringLiteral("Confirmation Complete");
    default: return QStringLiteral("Unknown");
    }
}

QString StockInventoryModel::statuslabel() const
{
    return labelOf(m_status_id);
}

QString StockInventoryModel::verificationRefusal() const
{
    // Only the id is passed on, so a status changed in this object but not saved plays no part in
    // the answer.
    return StockCheckTable::verificationRefusalOf(m_stockinventory_id);
}

void StockInventoryModel::processTagepcs(QStringList t)
{
    Q_UNUSED(t)
}

void StockInventoryModel::load(int stockinventory_id)
{
    qDebug() << "loading stockinventory_id: " << stockinventory_id;
    // Remembered before the reset so that the change signal goes out only if the flag was really
    // set.
    const bool resetReturn = m_returntoform;
    m_stockinventory_id = stockinventory_id;
    // Cleared before the read, so an id without a row ends with location, area, stock sets and
    // status at 0 instead of those of the check loaded before.
    m_location_id = 0;
    m_area_id = 0;
    m_expectedquantity_id = 0;
    m_scan1quantity_id = 0;
    m_scan2quantity_id = 0;
    m_confirmedquantity_id = 0;
    m_status_id = 0;
    m_returntoform = false;

    Row row;
    if (StockInventorySql::readRow(stockinventory_id, &row)) {
        m_location_id = row.location_id;
        m_area_id = row.area_id;
        m_expectedquantity_id = row.expectedquantity_id;
        m_scan1quantity_id = row.scan1quantity_id;
        m_scan2quantity_id = row.scan2quantity_id;
        m_confirmedquantity_id = row.confirmedquantity_id;
        m_status_id = row.status;
        m_created = row.created;
        m_createdby = row.createdby;
        m_modified = row.modified;
        m_modifiedby = row.modifiedby;
        qDebug() << "stockinventory result found";
    }
    // Needs the location and area just read. Without a row both are 0 and the result is false.
    setIslatest(isLatest(m_stockinventory_id, m_location_id, m_area_id));

    qDebug() << "stockinventory location_id: " << m_location_id;
    qDebug() << "stockinventory area_id: " << m_area_id;
    qDebug() << "stockinventory m_status_id: " << m_status_id;
    qDebug() << "stockinventory model Loaded";
    qDebug() << "m_expectedquantity_id: " << m_expectedquantity_id;
    qDebug() << "stockinventory fully Loaded";

    // Sent after the row's fields are all in place, so a handler never sees a mix of two checks.
    // The signals from here to modifiedbyChanged go out even for unchanged values. The totals
    // follow later, so a handler here may still read the earlier ones.
    emit stockinventory_idChanged(m_stockinventory_id);
    emit location_idChanged(m_location_id);
    emit area_idChanged(m_area_id);
    emit expectedquantity_idChanged(m_expectedquantity_id);
    emit scan1quantity_idChanged(m_scan1quantity_id);
    emit scan2quantity_idChanged(m_scan2quantity_id);
    emit confirmedquantity_idChanged(m_confirmedquantity_id);
    emit status_idChanged(m_status_id);
    emit createdChanged(m_created);
    emit createdbyChanged(m_createdby);
    emit modifiedChanged(m_modified);
    emit modifiedbyChanged(m_modifiedby);
    if (resetReturn)
        emit returntoformChanged(false);

    setTotalexpected(RavelHelper::getQuantityTotal(m_expectedquantity_id));
    setTotalscan1(RavelHelper::getQuantityTotal(m_scan1quantity_id));
    setTotalscan2(RavelHelper::getQuantityTotal(m_scan2quantity_id));
    setTotalconfirmed(RavelHelper::getQuantityTotal(m_confirmedquantity_id));
    setTotaltagsscan1(RavelHelper::getTagsTotal(m_scan1quantity_id));
    setTotaltagsscan2(RavelHelper::getTagsTotal(m_scan2quantity_id));
    setTotaltagsconfirmed(RavelHelper::getTagsTotal(m_confirmedquantity_id));

    // Zero is what the figures below fall back to if the totals query fails.
    int a = 0, n = 0, e = 0, c = 0;
    const QString sql = QString::fromLatin1(kTotalsStatement);
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":expectedquantity_id"), m_expectedquantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), m_confirmedquantity_id);
    q.bindValue(QStringLiteral(":stockinventory_id"), m_stockinventory_id);
    // Sums without GROUP BY return one row even when no product matches, so a missing row points
    // to an error.
    if (q.exec() && q.next()) {
        a = q.value(QStringLiteral("actualexpected")).toInt();
        n = q.value(QStringLiteral("newitems")).toInt();
        e = q.value(QStringLiteral("expectedquantity")).toInt();
        c = q.value(QStringLiteral("categorised")).toInt();
    } else if (q.lastError().isValid()) {
        qDebug() << "StockInventoryModel::load totals failed: " << q.lastError().text();
    }
    qDebug() << "QUERY: " << sql;
    qDebug() << "expectedquantity_id: " << m_expectedquantity_id;
    qDebug() << "confirmedquantity_id: " << m_confirmedquantity_id;
    qDebug() << "stockinventory_id: " << m_stockinventory_id;

    setTotalfoundexpected(a);
    setTotalfoundnew(n);
    // With 7 expected and 5 of them found, 2 are missing. If the named reasons explain 1 of those,
    // 1 stays unknown. Surplus products enter neither figure, as a counts at most the expected
    // units of each product.
    setTotalmissing(e - a);
    setTotalunknown((e - a) - c);
}

StockInventoryModel::Row StockInventoryModel::snapshot() const
{
    // Holds just the ids and the status. The created and modified fields stay out, as the write
    // gets its user and time separately.
    Row s;
    s.stockinventory_id = m_stockinventory_id;
    s.location_id = m_location_id;
    s.area_id = m_area_id;
    s.expectedquantity_id = m_expectedquantity_id;
    s.scan1quantity_id = m_scan1quantity_id;
    s.scan2quantity_id = m_scan2quantity_id;
    s.confirmedquantity_id = m_confirmedquantity_id;
    s.status = m_status_id;
    return s;
}

void StockInventoryModel::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    // Uses the same path as asyncSave(), with direct() supplying the way the results are posted.
    runSave(snapshot(), StockAsyncSave::direct());
}

void StockInventoryModel::runSave(const Row &s, const StockAsyncSave::Post &post)
{
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    Row row = s;
    // Saving completes a step: 5 is stored as 6 and 7 as 8, other values as they are. The change
    // is made on the copy, so the object shows the new status only after a successful write.
    if (row.status == 5)
        row.status = 6;
    else if (row.status == 7)
        row.status = 8;

    const bool ok = StockInventorySql::writeRow(Database::connection(), &row, user, now);
    if (!ok) {
        qDebug() << ":location_id: " << s.location_id;
        qDebug() << ":area_id: " << s.area_id;
        qDebug() << ":expectedquantity_id: " << s.expectedquantity_id;
        qDebug() << ":scan1quantity_id: " << s.scan1quantity_id;
        qDebug() << ":scan2quantity_id: " << s.scan2quantity_id;
        qDebug() << ":confirmedquantity_id: " << s.confirmedquantity_id;
        qDebug() << ":modified: " << now;
        qDebug() << ":modifiedby: " << user;
        qDebug() << ":status: " << row.status;
    }
    qDebug() << "Save stockcheck Attempted";

    if (!ok) {
        // The record keeps its status and id: nothing was written.
        post([this] {
            m_save.ended();
            emit saveFailed();
        });
        return;
    }
    const int status = row.status;
    // Taken from row and not from s, so that an id filled in by the write reaches the object.
    const int id = row.stockinventory_id;
    // Asked after the write, so that the row just stored takes part in the comparison, and before
    // the post, so that the query runs on the thread doing the save.
    const bool latest = isLatest(id, s.location_id, s.area_id);
    // Captures plain values, not the local row, which may be gone when the post runs. The fields
    // are set before the signals, so a handler of saveSuccessful() reads the stored id and status.
    post([this, status, id, latest] {
        m_save.ended();
        setStatus_id(status);
        m_stockinventory_id = id;
        setIslatest(latest);
        emit stockinventory_idChanged(m_stockinventory_id);
        emit saveSuccessful();
    });
}

void StockInventoryModel::trash()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    // A check with id 0 has no row to delete, so this counts as success. The object's own fields
    // stay as they are.
    if (m_stockinventory_id != 0 && !StockInventorySql::trash(m_stockinventory_id)) {
        emit saveFailed();
        return;
    }
    emit saveSuccessful();
}

void StockInventoryModel::asyncSave()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    // Copied before the save starts, so setters called meanwhile do not alter what is written.
    const Row s = snapshot();
    m_save.start([this, s](const StockAsyncSave::Post &post) { runSave(s, post); });
}

void StockInventoryModel::asyncSaveComplete()
{
    m_save.complete();
}

void StockInventoryModel::setStockinventory_id(int stockinventory_id)
{
    // Has no test for an equal id, so setting the same one again reloads the row and drops unsaved
    // changes.
    load(stockinventory_id);
}

// Each line names the class, setter, value type, field and change signal. None of them names a
// table or another figure: storing is left to the save methods, and deriving the totals to load().
STOCK_SETTER(StockInventoryModel, setLocation_id, int, m_location_id, location_idChanged)
STOCK_SETTER(StockInventoryModel, setArea_id, int, m_area_id, area_idChanged)
STOCK_SETTER(StockInventoryModel, setExpectedquantity_id, int, m_expectedquantity_id, expectedquantity_idChanged)
STOCK_SETTER(StockInventoryModel, setScan1quantity_id, int, m_scan1quantity_id, scan1quantity_idChanged)
STOCK_SETTER(StockInventoryModel, setScan2quantity_id, int, m_scan2quantity_id, scan2quantity_idChanged)
STOCK_SETTER(StockInventoryModel, setConfirmedquantity_id, int, m_confirmedquantity_id, confirmedquantity_idChanged)
STOCK_SETTER(StockInventoryModel, setStatus_id, int, m_status_id, status_idChanged)
STOCK_SETTER(StockInventoryModel, setIslatest, bool, m_islatest, islatestChanged)
STOCK_SETTER(StockInventoryModel, setTotalexpected, int, m_totalexpected, totalexpectedChanged)
STOCK_SETTER(StockInventoryModel, setTotalscan1, int, m_totalscan1, totalscan1Changed)
STOCK_SETTER(StockInventoryModel, setTotalscan2, int, m_totalscan2, totalscan2Changed)
STOCK_SETTER(StockInventoryModel, setTotalconfirmed, int, m_totalconfirmed, totalconfirmedChanged)
STOCK_SETTER(StockInventoryModel, setTotalfoundexpected, int, m_totalfoundexpected, totalfoundexpectedChanged)
STOCK_SETTER(StockInventoryModel, setTotalfoundnew, int, m_totalfoundnew, totalfoundnewChanged)
STOCK_SETTER(StockInventoryModel, setTotalmissing, int, m_totalmissing, totalmissingChanged)
STOCK_SETTER(StockInventoryModel, setTotalunknown, int, m_totalunknown, totalunknownChanged)
STOCK_SETTER(StockInventoryModel, setTotaltagsscan1, int, m_totaltagsscan1, totaltagsscan1Changed)
STOCK_SETTER(StockInventoryModel, setTotaltagsscan2, int, m_totaltagsscan2, totaltagsscan2Changed)
STOCK_SETTER(StockInventoryModel, setTotaltagsconfirmed, int, m_totaltagsconfirmed, totaltagsconfirmedChanged)
STOCK_SETTER(StockInventoryModel, setReturntoform, bool, m_returntoform, returntoformChanged)
