// Merging a stock check's scan sets into its confirmed set.

#include "models/stock/stockcheckmerge.h"

#include "models/stock/stocksql.h"
#include "sync/localchanges.h"

#include <QDebug>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace StockCheckMerge {

namespace {

// Prepares, binds by name and executes one statement, logging the SQL and the error when either
// step fails. Callers chain it with "ok = ok && run(...)", so after the first failure the later
// statements are not even attempted.
bool run(QSqlQuery &q, const QString &sql, const QList<QPair<QString, QVariant>> &binds, bool logSuccess = false)
{
    if (!q.prepare(sql)) {
        qDebug() << "FAILED: " << sql;
        qDebug() << "ERROR: " << q.lastError().text();
        return false;
    }
    for (const auto &b : binds)
        q.bindValue(b.first, b.second);
    if (!q.exec()) {
        qDebug() << "FAILED: " << sql;
        qDebug() << "ERROR: " << q.lastError().text();
        return false;
    }
    if (logSuccess)
        qDebug() << "SUCCESS: " << sql;
    return true;
}

} // namespace

// Works out the merged products and items in two temporary tables, then brings the confirmed set's
// rows in line with them: existing rows are reused by id, missing ones inserted. Product totals
// come first, then item tags, and last the discrepancies for a check without an area. It opens no
// transaction itself, so after a false return the earlier statements are undone only if the caller
// rolls back.
bool localScanMerge(QSqlDatabase db, const StockInventorySql::Row &s, int user_id, const QString &now)
{
    QSqlQuery q(db);
    const QString c = QString::number(s.confirmedquantity_id);
    const QString s1 = QString::number(s.scan1quantity_id);
    const QString s2 = QString::number(s.scan2quantity_id);
    const QString user = QString::number(user_id);
    const QPair<QString, QVariant> bConfirmed{QStringLiteral(":confirmedquantity_id"), s.confirmedquantity_id};
    const QPair<QString, QVariant> bModified{QStringLiteral(":modified"), now};
    const QPair<QString, QVariant> bModifiedby{QStringLiteral(":modifiedby"), user_id};

    // A merge that failed before may have left its tables on this connection.
    bool ok = run(q, QStringLiteral("DROP TABLE IF EXISTS temp.tempsync_mergeproducts"), {})
              && run(q, QStringLiteral("DROP TABLE IF EXISTS temp.tempsync_mergetags"), {});

    // quantityproduct_id stays NULL until the confirmed set's own rows are looked up further down;
    // a NULL there marks a product the set has no row for.
    ok = ok && run(q, QStringLiteral("CREATE TEMPORARY TABLE `tempsync_mergeproducts` (`quantityproduct_id` INTEGER, `quantity_id` INTEGER, `product_id` INTEGER, `scan1` INTEGER, `scan2` INTEGER, `tags` INTEGER, `merged` INTEGER);"), {});
    // One row per product with a total above zero in either scan. The innermost GROUP BY makes an
    // item read in both scans count once. Totals of 3 and 5 with 6 distinct live items merge to 6;
    // totals of 3 and 5 with 4 items merge to 5. SQLite's MAX over several arguments is NULL as
    // soon as one of them is, which is why each argument goes through IFNULL.
    ok = ok && run(q, QStringLiteral(
        "INSERT INTO `tempsync_mergeproducts` (quantity_id, product_id, scan1, scan2, tags, merged) "
        "SELECT %1, p.product_id, s1.total, s2.total, t.tags, MAX(IFNULL(s1.total,0), IFNULL(s2.total,0), IFNULL(t.tags,0)) AS merged "
        "FROM products AS p "
        "LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=%2) AS s1 ON s1.product_id=p.product_id "
        "LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=%3) AS s2 ON s2.product_id=p.product_id "
        "LEFT JOIN (SELECT product_id, COUNT(*) AS tags FROM ( SELECT pi.product_id, qt.productinstance_id FROM quantitytags AS qt "
        "LEFT JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id "
        "WHERE (quantity_id=%2 OR quantity_id=%3) AND qt.status=0 AND pi.status=0 GROUP BY qt.productinstance_id) AS tags "
        "GROUP BY product_id) AS t ON t.product_id=p.product_id WHERE (s1.total>0 OR s2.total>0);").arg(c, s1, s2), {});
    // The old rows are zeroed and not deleted, so their ids survive and the next statement can
    // find them.
    ok = ok && run(q, QStringLiteral("UPDATE quantityproducts SET tagged=0,untagged=0,total=0,modified=:modified,modifiedby=:modifiedby WHERE quantity_id=:confirmedquantity_id"),
                   {bConfirmed, bModified, bModifiedby});
    // Carries over the id of the confirmed set's row for the same product. The subquery yields
    // NULL where there is none.
    ok = ok && run(q, QStringLiteral("UPDATE tempsync_mergeproducts SET quantityproduct_id = (SELECT quantityproduct_id FROM quantityproducts WHERE quantityproducts.quantity_id=:confirmedquantity_id AND tempsync_mergeproducts.product_id=quantityproducts.product_id)"),
                   {bConfirmed});
    // Adds the products the set does not hold yet. A row whose id is already taken is passed over
    // by OR IGNORE and gets its numbers from the update that follows.
    ok = ok && run(q, QStringLiteral("INSERT OR IGNORE INTO `quantityproducts` (quantityproduct_id, quantity_id, product_id, tagged, untagged, total, created, createdby, modified, modifiedby) SELECT quantityproduct_id, quantity_id, product_id, merged, 0, merged, '%1', %2, '%1', %2 FROM `tempsync_mergeproducts`;").arg(now, user), {});
    // Products of the set that neither scan counted end at 0, never NULL.
    ok = ok && run(q, QStringLiteral("UPDATE `quantityproducts` SET tagged=IFNULL((SELECT merged FROM tempsync_mergeproducts WHERE tempsync_mergeproducts.product_id=quantityproducts.product_id),0), untagged=0, total=IFNULL((SELECT merged FROM tempsync_mergeproducts WHERE tempsync_mergeproducts.product_id=quantityproducts.product_id),0), modified='%1', modifiedby=%2 WHERE quantity_id=%3;").arg(now, user, c), {});
    ok = ok && run(q, QStringLiteral("CREATE TEMPORARY TABLE `tempsync_mergetags` (`quantitytag_id` INTEGER, `quantity_id` INTEGER, `productinstance_id` INTEGER);"), {});
    // Collects each live item of the two scans once, however often it was read. Retired tags and
    // items with a status other than 0 stay out.
    ok = ok && run(q, QStringLiteral("INSERT INTO `tempsync_mergetags` (quantity_id, productinstance_id) SELECT %1, qt.productinstance_id FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id WHERE (quantity_id=%2 OR quantity_id=%3) AND qt.status=0 AND pi.status=0 GROUP BY qt.productinstance_id;").arg(c, s1, s2), {});
    // Retires the whole confirmed set before the merged items go in. The order matters: run after
    // the insert, this would retire the new tags as well. Items found in neither scan simply stay
    // retired.
    ok = ok && run(q, QStringLiteral("UPDATE quantitytags SET status=1,modified=:modified,modifiedby=:modifiedby WHERE quantity_id=:confirmedquantity_id"),
                   {bConfirmed, bModified, bModifiedby});
    // Same id look-up as for the products: an item the set has held before gets its old tag row
    // back.
    ok = ok && run(q, QStringLiteral("UPDATE tempsync_mergetags SET quantitytag_id = (SELECT quantitytag_id FROM quantitytags WHERE quantitytags.quantity_id=:confirmedquantity_id AND tempsync_mergetags.productinstance_id=quantitytags.productinstance_id)"),
                   {bConfirmed});
    // Items new to the set go in live; those with a known id already have a row and are left to
    // the next update.
    ok = ok && run(q, QStringLiteral("INSERT OR IGNORE INTO `quantitytags` (quantitytag_id, quantity_id, productinstance_id, created, createdby, modified, modifiedby, status) SELECT quantitytag_id, quantity_id, productinstance_id, '%1', %2, '%1', %2, 0 FROM `tempsync_mergetags`;").arg(now, user), {});
    // Brings back the retired rows whose items were scanned again. Rows inserted just now have a
    // NULL id in the temporary table and need no change, as they were written with status 0.
    ok = ok && run(q, QStringLiteral("UPDATE quantitytags SET status=0, modified=:modified, modifiedby=:modifiedby WHERE quantity_id=%1 AND quantitytag_id IN (SELECT quantitytag_id FROM tempsync_mergetags WHERE quantitytag_id IS NOT NULL)").arg(c),
                   {bModified, bModifiedby});
    // The discrepancy part below reads only the stored sets, so both tables can go here.
    ok = ok && run(q, QStringLiteral("DROP TABLE IF EXISTS temp.tempsync_mergeproducts"), {});
    ok = ok && run(q, QStringLiteral("DROP TABLE IF EXISTS temp.tempsync_mergetags"), {});
    if (!ok)
        return false;

    // A check limited to an area ends here with success and leaves the discrepancies as they are.
    if (s.area_id != 0) {
        qDebug() << "Area_id=" << s.area_id << " -> no discrepancy reset";
        return true;
    }
    qDebug() << "Area_id=0 -> starting discrepancy reset";
    const QPair<QString, QVariant> bCheck{QStringLiteral(":stockinventory_id"), s.stockinventory_id};
    // The stage the reasons are worked out at: a download that shows the
    // check taken past that scan elsewhere keeps them as the server holds them.
    QString noted;
    ok = LocalChanges::noteCheckSeen(db, s.stockinventory_id, &noted);
    if (!ok)
        qDebug() << "StockCheckMerge: the check's stage could not be noted:" << noted;
    // Clearing has to come before the insert below, which then writes the fresh differences under
    // reason 0.
    ok = ok && StockInventorySql::clearReasons(db, s.stockinventory_id, user_id, now);
    // The quantity is confirmed minus expected: 10 expected and 7 confirmed give -3, while 2 found
    // where none were expected give 2. A product with a non-zero total on either side gets a row,
    // even when the difference is 0. The id of an existing reason 0 row is selected along with its
    // created and createdby, so OR REPLACE renews that row and keeps its origin instead of adding
    // a second one.
    ok = ok && run(q, QStringLiteral(
        "INSERT OR REPLACE INTO stockinventorydiscrepancies (stockinventorydiscrepancy_id, stockinventory_id, product_id, reason, quantity, created, createdby, modified, modifiedby) "
        "SELECT stockinventorydiscrepancy_id, :stockinventory_id, p.product_id, 0, (IFNULL(b.total,0) - IFNULL(a.total,0)) AS quantity, "
        "COALESCE(c.created, :created), COALESCE(c.createdby, :createdby), :modified, :modifiedby FROM products AS p "
        "LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:expectedquantity_id) AS a ON p.product_id=a.product_id "
        "LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:confirmedquantity_id) AS b ON p.product_id=b.product_id "
        "LEFT JOIN (SELECT stockinventorydiscrepancy_id,product_id, created, createdby FROM stockinventorydiscrepancies WHERE stockinventory_id=:stockinventory_id AND reason=0) AS c ON p.product_id=c.product_id "
        "WHERE a.total!=0 OR b.total!=0"),
             {bCheck, {QStringLiteral(":expectedquantity_id"), s.expectedquantity_id}, bConfirmed,
              {QStringLiteral(":created"), now}, {QStringLiteral(":createdby"), user_id}, bModified, bModifiedby}, true);
    return ok;
}

// Unlike localScanMerge(), this starts from the items: it makes the scans' live items live in the
// confirmed set, counts them per product, and only then corrects the counts against the scan
// totals. Each statement builds on the rows the one before it left, so their order cannot be
// changed freely.
bool mergeScans(QSqlDatabase db, const char *className, int confirm_id, int scan1_id, int scan2_id, int user_id,
                const QString &now)
{
    qDebug().noquote() << QStringLiteral("%1::mergeScansToConfirmed started with confirm_id=").arg(QLatin1String(className))
                       << confirm_id << ", scan1_id=" << scan1_id << ", scan2_id=" << scan2_id;
    QSqlQuery q(db);
    const QString classFailed = QStringLiteral("%1: Query failed").arg(QLatin1String(className));
    // Runs on the shared query q, so after a SELECT the caller can read the rows from q. The next
    // call replaces that result.
    auto step = [&](const QString &failed, const QString &sql, const QList<QPair<QString, QVariant>> &binds) {
        q.prepare(sql);
        for (const auto &b : binds)
            q.bindValue(b.first, b.second);
        if (q.exec())
            return true;
        qDebug().noquote() << failed;
        qDebug() << sql;
        qDebug() << q.lastError().text();
        return false;
    };
    const QString later = QStringLiteral("mergeScansToConfirmed: Query failed");
    const QPair<QString, QVariant> mod{QStringLiteral(":modified"), now};
    const QPair<QString, QVariant> modby{QStringLiteral(":modifiedby"), user_id};
    const QPair<QString, QVariant> cre{QStringLiteral(":created"), now};
    const QPair<QString, QVariant> creby{QStringLiteral(":createdby"), user_id};
    const QPair<QString, QVariant> sc1{QStringLiteral(":scan1_id"), scan1_id};
    const QPair<QString, QVariant> sc2{QStringLiteral(":scan2_id"), scan2_id};
    // Some statements name the confirmed id more than once under different placeholders; this
    // pairs each of those names with the same id.
    auto conf = [&](const char *name) { return QPair<QString, QVariant>{QString::fromLatin1(name), confirm_id}; };

    QString error;
    bool ok = StockSql::emptySet(db, confirm_id, user_id, now, &error);
    if (!ok) {
        qDebug().noquote() << classFailed;
        qDebug() << error;
    }
    // Only the items a scan holds live (tags taken off a scan are retired
    // there) enter the confirmed set.
    ok = ok && step(later, QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, created, createdby, modified, modifiedby, status) SELECT :confirm_id1, productinstance_id, :created, :createdby, :modified, :modifiedby, 0 FROM quantitytags WHERE (quantity_id=:scan1_id OR quantity_id=:scan2_id) AND status=0 AND productinstance_id NOT IN (SELECT productinstance_id FROM quantitytags WHERE quantity_id=:confirm_id2) GROUP BY productinstance_id"),
                    {conf(":confirm_id1"), cre, creby, mod, modby, sc1, sc2, conf(":confirm_id2")});
    // The insert above skips items that already have a row in the confirmed set, whatever its
    // status. This makes those rows live again, for instance an item confirmed by an earlier
    // merge, retired since and now scanned once more.
    ok = ok && step(later, QStringLiteral("UPDATE quantitytags SET status=0, modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:confirm_id AND productinstance_id IN (SELECT productinstance_id FROM quantitytags WHERE (quantity_id=:scan1_id OR quantity_id=:scan2_id) AND status=0)"),
                    {mod, modby, conf(":confirm_id"), sc1, sc2});
    // Creates the missing product rows, counted from the set's live tags, and therefore has to
    // follow both tag statements.
    ok = ok && step(later, QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, createdby, modified, modifiedby) SELECT :confirm_id1, p.product_id, COUNT(*) AS tagged, 0, COUNT(*) AS quantity, :created, :createdby, :modified, :modifiedby FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON qt.productinstance_id = pi.productinstance_id LEFT JOIN products AS p ON p.product_id = pi.product_id WHERE quantity_id=:confirm_id2 AND qt.status=0 AND p.status=0 AND pi.status=0 AND pi.product_id NOT IN (SELECT product_id FROM quantityproducts WHERE quantity_id=:confirm_id3) GROUP BY p.product_id"),
                    {conf(":confirm_id1"), cre, creby, mod, modby, conf(":confirm_id2"), conf(":confirm_id3")});
    // The product's live items in the set, looked up from its items
    // (CROSS JOIN keeps that order).
    const QString liveCount = QStringLiteral("IFNULL((SELECT COUNT(*) FROM productinstances AS pi CROSS JOIN quantitytags AS qt CROSS JOIN products AS p WHERE pi.product_id = quantityproducts.product_id AND qt.productinstance_id = pi.productinstance_id AND qt.quantity_id=:confirm_id1 AND qt.status=0 AND p.product_id = pi.product_id AND p.status=0 AND pi.status=0),0)");
    // Recounts every row of the set, including those that were there before. A product without
    // live items left drops to 0.
    ok = ok && step(later, QStringLiteral("UPDATE quantityproducts SET tagged = %1, modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:confirm_id2").arg(liveCount),
                    {conf(":confirm_id1"), mod, modby, conf(":confirm_id2")});
    ok = ok && step(later, QStringLiteral("UPDATE quantityproducts SET `total` = %1, modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:confirm_id2").arg(liveCount),
                    {conf(":confirm_id1"), mod, modby, conf(":confirm_id2")});
    // Products counted in a scan without any live item in the set have no row so far. They get one
    // with zeros, because the final correction only updates existing rows and would otherwise miss
    // them.
    ok = ok && step(later, QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, createdby, modified, modifiedby) SELECT :confirm_id, p.product_id, 0, 0, 0, :created, :createdby, :modified, :modifiedby FROM products AS p LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:scan1_id) AS a ON p.product_id=a.product_id LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:scan2_id) AS b ON p.product_id=b.product_id WHERE (a.total!=0 OR b.total!=0) AND p.product_id NOT IN (SELECT product_id FROM quantityproducts WHERE quantity_id=:confirm_id2) GROUP BY p.product_id"),
                    {conf(":confirm_id"), cre, creby, mod, modby, sc1, sc2, conf(":confirm_id2")});
    // Must be the last step before the loop, which reads product, scan 1, scan 2 and confirmed
    // from q by position.
    ok = ok && step(later, QStringLiteral("SELECT p.product_id, IFNULL(a.total,0) AS scan1, IFNULL(b.total,0) AS scan2, IFNULL(c.total,0) AS confirmed FROM products AS p LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:scan1_id) AS a ON p.product_id=a.product_id LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:scan2_id) AS b ON p.product_id=b.product_id LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE quantity_id=:confirm_id) AS c ON p.product_id=c.product_id WHERE a.total!=0 OR b.total!=0 OR c.total!=0"),
                    {sc1, sc2, conf(":confirm_id")});
    if (!ok)
        return false;

    qDebug() << "even out numbers if products manually added without tags";
    // The corrections are gathered first and written afterwards, since writing goes through the
    // same query object and would end the result being read.
    QMap<int, int> newCounts;
    while (q.next()) {
        const int pid = q.value(0).toInt();
        const int a = q.value(1).toInt();
        const int b = q.value(2).toInt();
        const int c = q.value(3).toInt();
        const int m = qMax(a, b);
        int value = 0;
        // Below the larger scan total, the count is raised to it: scans 4 and 6 with 5 confirmed
        // give 6. Otherwise, when both scans agree or only the first counted the product, the
        // first scan's total wins: 5 and 5 with 8 confirmed give 5. When the scans differ and both
        // counted, a higher count stands: 3 and 5 with 6 confirmed stay at 6.
        if (c < m)
            value = m;
        else if ((a == b || (a > 0 && b == 0)) && c != a)
            value = a;
        // 0 means no correction. Two scans at 0 with 2 confirmed end up here as well, so the 2 is
        // kept.
        if (value > 0) {
            newCounts.insert(pid, value);
            qDebug() << "product: " << pid << " scan1: " << a << " scan2: " << b << " confirmed: " << c << " => " << value;
        } else {
            qDebug() << "product: " << pid << " scan1: " << a << " scan2: " << b << " confirmed: " << c << " => unchanged";
        }
    }
    // Closes the SELECT before the same query object is prepared for the updates.
    q.finish();
    // Stops at the first failed update. tagged receives the corrected number too, so it may exceed
    // the count of live tags when units were counted by hand.
    for (auto it = newCounts.constBegin(); ok && it != newCounts.constEnd(); ++it)
        ok = step(later, QStringLiteral("UPDATE quantityproducts SET `tagged`=:newval, `total`=:newval, modified=:modified, modifiedby=:modifiedby WHERE product_id=:product_id AND quantity_id=:confirm_id"),
                  {{QStringLiteral(":newval"), it.value()}, mod, modby, {QStringLiteral(":product_id"), it.key()}, conf(":confirm_id")});
    q.finish();
    return ok;
}

} // namespace StockCheckMerge
