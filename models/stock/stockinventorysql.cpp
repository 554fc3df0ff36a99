/*
 * Reads, saves and soft-deletes stock check rows and holds the queries and reason writes that go
 * with a save. writeRow, clearReasons and writeReason take the connection, user and time stamp
 * from the caller, so that one save can run them together under a single stamp. The other queries
 * fetch Database::connection() themselves, and trash also wraps its two steps in a savepoint.
 * Failure comes back as false, or as 0 from areaSetId, with the SQL error going to the debug log.
 */
#include "models/stock/stockinventorysql.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "models/stock/stocksql.h"
#include "sync/localchanges.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace StockInventorySql {

// The row is reset and given the requested id before the query runs, so after a false return it
// still carries that id with defaults elsewhere. Callers must go by the return value, not by a
// non-zero id.
bool readRow(int stockinventory_id, Row *row)
{
    *row = Row();
    row->stockinventory_id = stockinventory_id;
    QSqlQuery q(Database::connection());
    // The LEFT JOINs keep a check whose creator or modifier has no users row; an inner join would
    // make that check look absent. s.* already carries createdby and modifiedby as user ids, so
    // the names need aliases of their own.
    q.prepare(QStringLiteral("SELECT s.*, IFNULL(uc.name, '') AS createdbyname, IFNULL(um.name, '') AS modifiedbyname "
                             "FROM stockinventory AS s LEFT JOIN users AS uc ON uc.user_id = s.createdby "
                             "LEFT JOIN users AS um ON um.user_id = s.modifiedby "
                             "WHERE s.stockinventory_id=:stockinventory_id LIMIT 1"));
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    if (!q.exec()) {
        qDebug() << "StockInventorySql::readRow failed: " << q.lastError().text();
        return false;
    }
    // A check that does not exist is an ordinary outcome and is not logged, unlike the failed
    // statement above.
    if (!q.next())
        return false;
    row->location_id = q.value(QStringLiteral("location_id")).toInt();
    row->area_id = q.value(QStringLiteral("area_id")).toInt();
    row->expectedquantity_id = q.value(QStringLiteral("expectedquantity_id")).toInt();
    row->scan1quantity_id = q.value(QStringLiteral("scan1quantity_id")).toInt();
    row->scan2quantity_id = q.value(QStringLiteral("scan2quantity_id")).toInt();
    row->confirmedquantity_id = q.value(QStringLiteral("confirmedquantity_id")).toInt();
    row->status = q.value(QStringLiteral("status")).toInt();
    row->created = RavelClock::storedUtc(q.value(QStringLiteral("created")));
    row->modified = RavelClock::storedUtc(q.value(QStringLiteral("modified")));
    row->createdby = q.value(QStringLiteral("createdbyname")).toString();
    row->modifiedby = q.value(QStringLiteral("modifiedbyname")).toString();
    return true;
}

// Both statements share most of their placeholders, so those are bound once after the branch.
// created and createdby are bound for an insert only, and the UPDATE does not name them, so a
// later save cannot change who started the check or when.
bool writeRow(QSqlDatabase db, Row *row, int user_id, const QString &now)
{
    // Decided once up front, because the id it depends on is overwritten after a successful
    // insert.
    const bool insert = row->stockinventory_id == 0;
    QSqlQuery q(db);
    if (insert) {
        q.prepare(QStringLiteral(
            "INSERT INTO stockinventory (location_id, area_id, expectedquantity_id, scan1quantity_id, "
            "scan2quantity_id, confirmedquantity_id, created, createdby, modified, modifiedby, status) VALUES "
            "(:location_id, :area_id, :expectedquantity_id, :scan1quantity_id, :scan2quantity_id, "
            ":confirmedquantity_id, :created, :createdby, :modified, :modifiedby, :status)"));
        // The same stamp goes into created and modified, so a new row starts with the two equal.
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user_id);
    } else {
        q.prepare(QStringLiteral(
            "UPDATE stockinventory SET location_id=:location_id, area_id=:area_id, "
            "expectedquantity_id=:expectedquantity_id, scan1quantity_id=:scan1quantity_id, "
            "scan2quantity_id=:scan2quantity_id, confirmedquantity_id=:confirmedquantity_id, modified=:modified, "
            "modifiedby=:modifiedby, status=:status WHERE stockinventory_id=:stockinventory_id"));
        q.bindValue(QStringLiteral(":stockinventory_id"), row->stockinventory_id);
    }
    q.bindValue(QStringLiteral(":location_id"), row->location_id);
    q.bindValue(QStringLiteral(":area_id"), row->area_id);
    q.bindValue(QStringLiteral(":expectedquantity_id"), row->expectedquantity_id);
    q.bindValue(QStringLiteral(":scan1quantity_id"), row->scan1quantity_id);
    q.bindValue(QStringLiteral(":scan2quantity_id"), row->scan2quantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), row->confirmedquantity_id);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user_id);
    q.bindValue(QStringLiteral(":status"), row->status);
    if (!q.exec()) {
        qDebug() << q.lastQuery();
        qDebug() << q.lastError().text();
        return false;
    }
    // An update that finds no row saved nothing.
    if (!insert && q.numRowsAffected() < 1) {
        qDebug() << q.lastQuery();
        qDebug() << "no stock check " << row->stockinventory_id;
        return false;
    }
    // The id is stored only after the insert has succeeded. A failed insert leaves it at 0, so
    // trying again still inserts.
    if (insert)
        row->stockinventory_id = q.lastInsertId().toInt();
    qDebug() << q.lastQuery();
    qDebug() << "query succeeded!";
    return true;
}

// The row stays in the table with its sets and location; only status, modified and modifiedby
// change. Once the stage is noted, each way out passes through savepoint.release, with false on
// failure and true on success, so the note and the status change belong together.
bool trash(int stockinventory_id)
{
    QSqlDatabase db = Database::connection();
    StockSql::Savepoint savepoint(db, "stocktrash");
    // The stage it is deleted at: a download that shows the check taken
    // further elsewhere meanwhile keeps it as the server holds it.
    QString noted;
    // The stage must be noted before the UPDATE, which overwrites the status with 0. began() is
    // tested first, so nothing is noted without a savepoint.
    if (!savepoint.began() || !LocalChanges::noteCheckSeen(db, stockinventory_id, &noted)) {
        qDebug() << "StockInventorySql::trash could not note the check's stage: " << noted << db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE stockinventory SET status=0, modified=:modified, modifiedby=:modifiedby "
                             "WHERE stockinventory_id=:stockinventory_id"));
    q.bindValue(QStringLiteral(":modified"), StockSql::now());
    q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    const bool ran = q.exec();
    qDebug() << "Delete Stock Inventory Attempted";
    if (!ran) {
        qDebug() << "StockInventorySql::trash failed: " << q.lastError().text();
        savepoint.release(false);
        return false;
    }
    // SQLite counts the rows matched, not the rows whose values differ, so trashing a check that
    // already has status 0 still counts 1 and succeeds.
    if (q.numRowsAffected() < 1) {
        qDebug() << "StockInventorySql::trash found no stock check " << stockinventory_id;
        savepoint.release(false);
        return false;
    }
    // The result of the release is the result of the call, so a release that fails is not reported
    // as a deletion.
    return savepoint.release(true);
}

// A result of 0 covers an unknown area, a NULL column and a failed statement alike; only the last
// is logged.
int areaSetId(int area_id, AreaSet set)
{
    QSqlQuery q(Database::connection());
    q.prepare(set == AreaSet::Actual
                  ? QStringLiteral("SELECT actualquantity_id FROM areas WHERE area_id=:area_id LIMIT 1")
                  : QStringLiteral("SELECT expectedquantity_id FROM areas WHERE area_id=:area_id LIMIT 1"));
    q.bindValue(QStringLiteral(":area_id"), area_id);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    if (q.lastError().isValid())
        qDebug() << "StockInventorySql::areaSetId failed: " << q.lastError().text();
    return 0;
}

// The rows are zeroed rather than deleted, so writeReason can find them again and keep their key
// and creation data. A check without reason rows counts as success, since the number of rows
// changed is not tested.
bool clearReasons(QSqlDatabase db, int stockinventory_id, int user_id, const QString &now)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE stockinventorydiscrepancies SET quantity=0, modified=:modified, "
                             "modifiedby=:modifiedby WHERE stockinventory_id=:stockinventory_id"));
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user_id);
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    if (q.exec())
        return true;
    qDebug() << q.lastQuery() << q.lastError().text();
    return false;
}

bool writeReason(QSqlDatabase db, int stockinventory_id, int product_id, int reason, int quantity, int user_id,
                 const QString &now)
{
    QSqlQuery q(db);
    // k is a single row of the three ids, and the LEFT JOIN adds the stored row if there is one.
    // REPLACE removes the old row before inserting, so whatever must survive has to be selected
    // from o. Storing 5 over a row with key 12 and quantity 3 writes key 12 again with its old
    // created and createdby. Without a match o is all NULL, and :created and :createdby are used.
    // Should several rows match, the lowest key is the one rewritten.
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO stockinventorydiscrepancies (stockinventorydiscrepancy_id, stockinventory_id, "
        "product_id, reason, quantity, created, createdby, modified, modifiedby) "
        "SELECT o.stockinventorydiscrepancy_id, k.s, k.p, k.r, :quantity, IFNULL(o.created, :created), "
        "IFNULL(o.createdby, :createdby), :modified, :modifiedby "
        "FROM (SELECT :stockinventory_id AS s, :product_id AS p, :reason AS r) AS k "
        "LEFT JOIN stockinventorydiscrepancies AS o ON o.stockinventory_id=k.s AND o.product_id=k.p AND o.reason=k.r "
        "ORDER BY o.stockinventorydiscrepancy_id LIMIT 1"));
    q.bindValue(QStringLiteral(":quantity"), quantity);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), user_id);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user_id);
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    q.bindValue(QStringLiteral(":product_id"), product_id);
    q.bindValue(QStringLiteral(":reason"), reason);
    if (q.exec())
        return true;
    qDebug() << q.lastQuery() << q.lastError().text();
    return false;
}

// Differences are taken per product and do not cancel out. With E=5, C=3 for one product and E=1,
// C=4 for another, the result is expected 6, confirmed 7, missing 2, foundexpected 4 and foundnew
// 3. So expected equals missing plus foundexpected, and confirmed equals foundexpected plus
// foundnew.
bool counts(int expectedquantity_id, int confirmedquantity_id, Counts *out)
{
    *out = Counts();
    // Per product E and C (a set may be both), then the sums.
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    // MAX and MIN with two arguments are SQLite's per-row functions, not aggregates. The outer
    // IFNULLs turn the NULL sums of two empty sets into 0. The join on products leaves out
    // quantities whose product has no products row.
    q.prepare(QStringLiteral(
        "SELECT IFNULL(SUM(e),0), IFNULL(SUM(c),0), IFNULL(SUM(MAX(e-c,0)),0), IFNULL(SUM(MIN(e,c)),0), "
        "IFNULL(SUM(MAX(c-e,0)),0) FROM (SELECT SUM(CASE WHEN qp.quantity_id=:expectedquantity_id THEN "
        "IFNULL(qp.total,0) ELSE 0 END) AS e, SUM(CASE WHEN qp.quantity_id=:confirmedquantity_id THEN "
        "IFNULL(qp.total,0) ELSE 0 END) AS c FROM quantityproducts AS qp JOIN products AS p ON "
        "p.product_id=qp.product_id WHERE qp.quantity_id IN (:expectedquantity_id, :confirmedquantity_id) "
        "GROUP BY qp.product_id)"));
    q.bindValue(QStringLiteral(":expectedquantity_id"), expectedquantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), confirmedquantity_id);
    if (!q.exec() || !q.next()) {
        qDebug() << "StockInventorySql::counts failed: " << q.lastError().text();
        return false;
    }
    out->expected = q.value(0).toLongLong();
    out->confirmed = q.value(1).toLongLong();
    out->missing = q.value(2).toLongLong();
    out->foundexpected = q.value(3).toLongLong();
    out->foundnew = q.value(4).toLongLong();
    return true;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Its ids match the fixed Markdown entries in StockReasonsTableModel::reset, and the two
// have to be kept in step.
const QList<QPair<int, QByteArray>> &reasons()
{
    static const QList<QPair<int, QByteArray>> list = {
        {0, "unknown"},       {-1, "untrackedsale"},  {-2, "untrackedtransfer"}, {-3, "defective"},
        {-4, "usedforparts"}, {-5, "lackofturnover"}, {-6, "stolen"},
    };
    return list;
}

} // namespace StockInventorySql
