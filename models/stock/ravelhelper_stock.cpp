// Stock-set operations of RavelHelper: create, rewrite, copy, add printed
// tags, totals and finding a stock check again.

#include "app/ravelhelper.h"

#include "app/core/database.h"
#include "app/core/settingsstore.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Ends an operation's transaction: commit when everything succeeded, else
// roll back. Returns whether the commit went through.
bool finish(QSqlDatabase &db, bool ok, const char *name)
{
    // The commit is tried only when every step before it succeeded. A commit that itself fails
    // falls through to the rollback below, so the transaction is ended on both paths.
    if (ok && db.commit()) {
        qDebug() << "SUCCESS:" << name << "commited";
        return true;
    }
    // The text is taken before the rollback, which can replace the connection's last error. It is
    // the connection's error: a failed statement keeps its own in its QSqlQuery, and execOrLog has
    // printed that one already.
    const QString error = db.lastError().text();
    db.rollback();
    qDebug() << "ERROR:" << name << "failed at some point so it rolled back: " << error;
    return false;
}

// Runs a statement the caller has already prepared and bound. The boolean answer is what the steps
// chain into their ok flag, so the first failure skips the later steps and leads to the rollback.
bool execOrLog(QSqlQuery &q, const char *message)
{
    if (q.exec())
        return true;
    qDebug() << message << q.lastError().text();
    return false;
}

} // namespace

// One statement: inside a caller's transaction (a save that makes its
// sets with its rows) it commits with it or not at all.
int RavelHelper::createQuantity(QString owner)
{
    // The user is looked up before anything is written: 0 means none was found, and the row could
    // not say who made it.
    const int user = StockSql::settingsUserId();
    if (user == 0) {
        qDebug() << "ERROR: createQuantity unable to find user_id";
        return 0;
    }
    // Taken once, so created and modified of the new row are the same stamp.
    const QString now = StockSql::now();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("INSERT INTO quantities (owner, created, createdby, modified, modifiedby) "
                             "VALUES (:owner, :created, :createdby, :modified, :modifiedby)"));
    q.bindValue(QStringLiteral(":owner"), owner);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), user);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    if (!q.exec()) {
        qDebug() << "ERROR: createQuantity unable to insert record: " << q.lastError().text();
        return 0;
    }
    // The id is that of the row this query object just inserted. Since the failure paths above
    // answer 0, a caller tests the result against 0.
    return q.lastInsertId().toInt();
}

// Rewrites an existing set with the given products and EPCs. The checks come before the
// transaction begins, so their early returns leave nothing open; after that, success and failure
// both leave through finish().
bool RavelHelper::updateQuantity(int quantity_id, QMap<int, int> products, QStringList epcs)
{
    qDebug() << "RavelHelper::updateQuantity quantity_id: " << quantity_id;
    if (quantity_id == 0)
        return false;
    const int user = StockSql::settingsUserId();
    if (user == 0) {
        qDebug() << "ERROR: updateQuantity unable to find user_id";
        return false;
    }
    const QString now = StockSql::now();
    QSqlDatabase db = Database::connection();
    // Nothing was begun when this fails, so it returns directly and finish() is not called.
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "ERROR: updateQuantity unable to begin a transaction: " << error;
        return false;
    }
    const bool ok = StockSql::rewriteSet(db, quantity_id, products, epcs, user, now, nullptr);
    return finish(db, ok, "updateQuantity");
}

// Copies the source set over the recipient. It first works out what must not simply be
// overwritten: movements since the scan (since) and products counted again later (later). It then
// writes the history from the old counts, resets and refills the product rows, does the same for
// the tag rows, and adds the movements on top. Each step runs only while ok holds, and after the
// savepoint has begun the one way out is its release at the end, so a failure anywhere undoes all
// of it.
bool RavelHelper::matchQuantity(int source, int recipient, bool savehistory)
{
    qDebug().nospace() << "RavelHelper::matchQuantity(" << source << ", " << recipient << ", "
                       << (savehistory ? 1 : 0) << ")";
    // Set id 0 stands for no set. As source it would empty the recipient, and as recipient it
    // would match rows that belong to no set.
    if (source == 0 || recipient == 0)
        return false;
    const int user = StockSql::settingsUserId();
    if (user == 0) {
        qDebug() << "ERROR: matchQuantity unable to find user_id";
        return false;
    }
    const QString now = StockSql::now();
    QSqlDatabase db = Database::connection();
    // Inside a caller's transaction the copy is part of it; else its own.
    StockSql::Savepoint savepoint(db, "matchquantity");
    if (!savepoint.began()) {
        qDebug() << "ERROR: matchQuantity unable to begin a transaction: " << db.lastError().text();
        return false;
    }

    // The products a set made after the scan counted (a typed total,
    // another check): that set is their later count, the check leaves them.
    QSet<int> later;
    // An empty JSON array makes the NOT IN conditions built on it true for each product, so the
    // same statements serve when no product was set again.
    QString laterJson = QStringLiteral("[]");
    // Binds the common values whose placeholders the statement has.
    auto bindCommon = [&](QSqlQuery &q) {
        // Reads the text of the prepared statement, so bindCommon has to be called after
        // prepare(). Placeholders outside this list, such as :entry, :since, :counted and :items,
        // are bound by the step that uses them.
        const QString sql = q.lastQuery();
        const QList<QPair<QString, QVariant>> values = {
            {QStringLiteral(":source"), source},         {QStringLiteral(":recipient"), recipient},
            {QStringLiteral(":modified"), now},          {QStringLiteral(":modifiedby"), user},
            {QStringLiteral(":created"), now},           {QStringLiteral(":createdby"), user},
            {QStringLiteral(":source2"), source},        {QStringLiteral(":recipient2"), recipient},
            {QStringLiteral(":later"), laterJson}};
        for (const auto &v : values) {
            // The lookahead makes a name match only as a whole: :source is not found in :source2,
            // nor :created in :createdby. Without it a statement holding only the longer name
            // would be bound a placeholder it does not have.
            const QRegularExpression re(QRegularExpression::escape(v.first) + QStringLiteral("(?![A-Za-z0-9_])"));
            if (sql.contains(re))
                q.bindValue(v.first, v.second);
        }
    };

    // A stock check's count is a set as of its scan, not of its completion:
    // what moved at the location since the scan's last save stays on top.
    QString countedAt = now;
    // Both are signed, as sales count down and arrivals up. since goes into the counts and the
    // history; sinceServer is only handed to setCounted at the end.
    QHash<int, qint64> since, sinceServer; // by product: all, those the server holds
    bool keepArrived = false; // a location's tags that came after the scan stay live
    QString scanned;          // when the check's scans were last saved
    bool area = false;        // a planogram area's: its tags placed after the scan stay live
    bool soldOff = false;     // and the tags it counted whose sale took them off leave its rows
    qint64 copyCheck = 0;     // the check whose set this is, its copy noted to be given up whole
    QString soldItems = QStringLiteral("[]"); // those items
    bool ok = true;
    {
        QSqlQuery q(db);
        // Column 0 is the last save of the check's scan rows, null when there are none. Column 1
        // is the location that owns the recipient, null when no location does. Column 2 tells
        // whether the ravel_localchanges table exists, and column 3 is the check's id. No row at
        // all means the source is not a check's confirmed set: nothing goes on top and it is a
        // plain copy as of now.
        q.prepare(QStringLiteral(
            "SELECT (SELECT MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN (s.scan1quantity_id, "
            "s.scan2quantity_id) AND sq.quantity_id<>0), (SELECT lo.location_id FROM locations lo WHERE "
            "lo.quantity_id=:recipient AND lo.quantity_id<>0 LIMIT 1), EXISTS (SELECT 1 FROM sqlite_master WHERE "
            "type='table' AND name='ravel_localchanges'), s.stockinventory_id FROM stockinventory s WHERE "
            "s.confirmedquantity_id=:source "
            "AND s.confirmedquantity_id<>0 LIMIT 1"));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: matchQuantity unable to search the stock check of the set: ");
        const bool found = ok && q.next();
        if (found && !q.value(0).isNull() && q.value(1).isNull()) {
            // A planogram area's: a tag placed in it after the scan (live
            // there, not counted, its row written since) stays on top.
            // (A copy in the scan's second has moves on top as well.)
            area = true;
            copyCheck = q.value(3).toLongLong();
            scanned = q.value(0).toString();
            const bool record = q.value(2).toBool();
            QSqlQuery a(db);
            // The inner query makes one row per item, so an item with several tag rows counts
            // once, and MIN gives 1 only when none of its rows has a local change noted. With
            // three items of a product placed since the scan and one of them noted as a local
            // change, COUNT gives 3 and SUM gives 2: since takes 3 and sinceServer 2. Where
            // ravel_localchanges does not exist the constant 1 is used instead, as a statement
            // naming a missing table cannot be prepared.
            a.prepare(QStringLiteral("SELECT product_id, COUNT(*), SUM(server) FROM (SELECT pi.product_id, "
                                     "pi.productinstance_id, MIN(%1) AS server FROM quantitytags qt JOIN productinstances "
                                     "pi ON pi.productinstance_id=qt.productinstance_id WHERE "
                                     "qt.quantity_id=:recipient AND qt.status=0 AND qt.modified>:since AND NOT EXISTS "
                                     "(SELECT 1 FROM quantitytags s WHERE s.quantity_id=:source AND s.status=0 AND "
                                     "s.productinstance_id=qt.productinstance_id) GROUP BY pi.productinstance_id) GROUP BY "
                                     "product_id")
                          .arg(record ? QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                                                       "c.tablename='quantitytags' AND c.rowkey=qt.quantitytag_id)")
                                      : QStringLiteral("1")));
            a.bindValue(QStringLiteral(":recipient"), recipient);
            a.bindValue(QStringLiteral(":source"), source);
            a.bindValue(QStringLiteral(":since"), q.value(0).toString());
            ok = execOrLog(a, "ERROR: matchQuantity unable to read the tags placed since the scan: ");
            QHash<int, qint64> placed, placedServer;
            while (ok && a.next()) {
                placed.insert(a.value(0).toInt(), a.value(1).toLongLong());
                // Products with no item held by the server get no entry, rather than an entry of
                // 0.
                if (a.value(2).toLongLong() != 0)
                    placedServer.insert(a.value(0).toInt(), a.value(2).toLongLong());
            }
            // Ends the read, so the statement is no longer active while the later steps write to
            // the tables it read.
            a.finish();
            // The count is as of the scan, as a location's is: a set
            // typed since on another device stands over it.
            countedAt = q.value(0).toString();
            for (auto it = placed.cbegin(); it != placed.cend(); ++it)
                since[it.key()] += it.value();
            for (auto it = placedServer.cbegin(); it != placedServer.cend(); ++it)
                sinceServer[it.key()] += it.value();
        }
        // The products a count typed there since the scan counted: that
        // set is their later count, the check leaves them.
        if (area && ok) {
            // Fills later with the products to leave alone. They are dropped from since further
            // down, after the sold items have been taken off as well.
            QString err;
            ok = CountMovements::setSinceScanOfArea(db, recipient, scanned, &later, &err);
            if (!ok)
                qDebug() << "ERROR: matchQuantity unable to read the area's sets since the scan: " << err;
        }
        if (area && ok) {
            // The items it counted whose sale since took them off the area
            // (a seller whose setting takes sold tags off the planograms
            // retired their area rows) come off, and so do their tag rows;
            // a sale that left the area as it was moved nothing of it. The
            // scan found them there: their sale and its retirement came
            // after it, whatever the seller's clock stamped.
            soldOff = true;
            const bool record = q.value(2).toBool();
            QSqlQuery m(db);
            // Selects items that are live in the source, are themselves no longer live, and have a
            // tag row in the recipient that is not live. That third condition separates a sale
            // that took the item off the area from one that left its row there; the second kind is
            // handled by leftBySale.
            m.prepare(QStringLiteral("SELECT pi.product_id, pi.productinstance_id, %1 FROM quantitytags qt JOIN "
                                     "productinstances pi ON pi.productinstance_id=qt.productinstance_id WHERE "
                                     "qt.quantity_id=:source AND qt.status=0 AND pi.status<>0 AND EXISTS (SELECT 1 FROM "
                                     "quantitytags r WHERE r.quantity_id=:recipient AND "
                                     "r.productinstance_id=pi.productinstance_id AND r.status<>0) "
                                     "GROUP BY pi.productinstance_id")
                          .arg(record ? QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                                                       "c.tablename='productinstances' AND c.rowkey=pi.productinstance_id)")
                                      : QStringLiteral("1")));
            m.bindValue(QStringLiteral(":source"), source);
            m.bindValue(QStringLiteral(":recipient"), recipient);
            ok = execOrLog(m, "ERROR: matchQuantity unable to read the items sold since the scan: ");
            // None is taken as held by the server: their tag rows leave the
            // area here, so no download finds them sold there again.
            QStringList items;
            while (ok && m.next()) {
                // One item off its product's movement, on top of what was placed. With 2 items
                // placed and 1 sold the entry ends at 1; with a sale alone it is -1, since a
                // missing key starts at 0.
                since[m.value(0).toInt()] -= 1;
                items << QString::number(m.value(1).toLongLong());
            }
            soldItems = QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        // This has to come after both the placed and the sold items are in. The statement that
        // adds the movements does not filter on later, so a product left in since would have its
        // movement added to a count that already includes it, and sinceTotal would be off by the
        // same amount.
        for (const int product : qAsConst(later)) {
            since.remove(product);
            sinceServer.remove(product);
        }
        // The location's case: a location owns the recipient and the scan was saved strictly
        // before now. The stamps are compared as text, which orders them in time as long as both
        // are written the same way. A scan saved in this very second is not taken here: the copy
        // is then as of now, with no movements on top and no copy noted.
        if (!area && found && !q.value(0).isNull() && !q.value(1).isNull() && q.value(0).toString() < now) {
            countedAt = q.value(0).toString();
            keepArrived = true;
            copyCheck = q.value(3).toLongLong();
            const int location = q.value(1).toInt();
            // What stays on top of the count, as the put-back after the
            // server's copy has it.
            QString err;
            ok = ok && CountMovements::onTopOfScan(db, q.value(3).toLongLong(), &since, &sinceServer, &err);
            if (!ok)
                qDebug() << "ERROR: matchQuantity unable to read the movements since the scan: " << err;
            // The products set again since the scan must be known before the loop below, which
            // takes them out of what onTopOfScan has just put into since.
            if (ok && !CountMovements::setSinceScan(db, q.value(3).toLongLong(), location, countedAt, &later, &err)) {
                qDebug() << "ERROR: matchQuantity unable to read the sets since the scan: " << err;
                ok = false;
            }
            for (const int product : qAsConst(later)) {
                since.remove(product);
                sinceServer.remove(product);
            }
        }
    }
    // The ids are integers, so joining them needs no quoting: products 4 and 9 become [4,9]. The
    // text is bound as a value and read by json_each, which keeps the statements the same whatever
    // the number of products.
    if (!later.isEmpty()) {
        QStringList ids;
        for (const int product : qAsConst(later))
            ids << QString::number(product);
        laterJson = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
        qDebug() << "matchQuantity: set again since the scan of" << countedAt << ":" << laterJson;
    }
    // Two forms of one condition: the first for rows that carry a product_id, the second for tag
    // rows, which carry an item and reach the product through productinstances. Both need :later
    // bound in the statement that uses them.
    const QString notLater = QStringLiteral("NOT IN (SELECT value FROM json_each(:later))");
    const QString notLaterItem = QStringLiteral("NOT IN (SELECT lp.productinstance_id FROM productinstances lp WHERE "
                                                "lp.product_id IN (SELECT value FROM json_each(:later)))");
    // The movements since the scan, by product, for the statements below.
    QString sinceJson = QStringLiteral("[]");
    // The sum of all movements, for the total of the history entry; it stays 0 when nothing moved.
    qint64 sinceTotal = 0;
    if (!since.isEmpty()) {
        QStringList pairs;
        // Movements of 3 for product 12 and -1 for product 15 become [[12,3],[15,-1]], with
        // sinceTotal 2.
        for (auto it = since.constBegin(); it != since.constEnd(); ++it) {
            pairs << QStringLiteral("[%1,%2]").arg(it.key()).arg(it.value());
            sinceTotal += it.value();
        }
        sinceJson = QLatin1Char('[') + pairs.join(QLatin1Char(',')) + QLatin1Char(']');
        qDebug() << "matchQuantity: moved since the scan of" << countedAt << ":" << sinceJson;
    }
    // Turns the pairs back into a two-column table (product_id, v) inside a statement. bindCommon
    // does not know :since, so each user of this text binds sinceJson itself.
    const QString sinceTable = QStringLiteral("(SELECT json_extract(value, '$[0]') AS product_id, json_extract(value, "
                                              "'$[1]') AS v FROM json_each(:since))");
    // The history is written before the recipient is touched, because its old counts are read from
    // the rows that the steps below reset. It needs a location that owns the recipient and a stock
    // check that confirmed the source; when either is missing the copy fails as a whole rather
    // than going through without its history.
    if (ok && savehistory) {
        const char *searchLocations = "ERROR: matchQuantity unable to search the quantity locations table: ";
        int location_id = 0;
        int stockinventory_id = 0;
        QSqlQuery loc(db);
        loc.prepare(QStringLiteral("SELECT location_id FROM locations WHERE quantity_id=:recipient LIMIT 1"));
        loc.bindValue(QStringLiteral(":recipient"), recipient);
        if (!loc.exec() || !loc.next()) {
            qDebug() << searchLocations << loc.lastError().text();
            ok = false;
        } else {
            location_id = loc.value(0).toInt();
        }
        if (ok) {
            QSqlQuery check(db);
            check.prepare(QStringLiteral(
                "SELECT stockinventory_id FROM stockinventory WHERE confirmedquantity_id=:source LIMIT 1"));
            check.bindValue(QStringLiteral(":source"), source);
            if (!check.exec() || !check.next()) {
                qDebug() << searchLocations << check.lastError().text();
                ok = false;
            } else {
                stockinventory_id = check.value(0).toInt();
            }
        }
        qint64 oldTotal = 0;
        qint64 newTotal = 0;
        if (ok) {
            bool a = false, b = false;
            // The two totals have separate success flags, since a total of 0 is a valid answer for
            // an empty set and cannot stand for a failed read.
            oldTotal = StockSql::setTotal(db, recipient, &a);
            newTotal = StockSql::setTotal(db, source, &b);
            if (!a || !b) {
                qDebug() << "ERROR: matchQuantity unable to search the quantity products table: "
                         << db.lastError().text();
                ok = false;
            }
        }
        // The products set again since the scan keep their counts.
        if (ok && !later.isEmpty()) {
            QSqlQuery kept(db);
            // Swaps the source's counts of the products set again for the recipient's own, which
            // are the ones that remain. With a source total of 50 that includes 8 of such a
            // product, and 5 of it in the recipient, the correction is 5 - 8 = -3 and the new
            // total 47.
            kept.prepare(QStringLiteral("SELECT IFNULL(SUM(CASE WHEN quantity_id=:recipient THEN total ELSE -total END), 0) "
                                        "FROM quantityproducts WHERE quantity_id IN (:source, :recipient2) AND product_id "
                                        "IN (SELECT value FROM json_each(:later))"));
            bindCommon(kept);
            ok = execOrLog(kept, "ERROR: matchQuantity unable to read the counts set since the scan: ") && kept.next();
            if (ok)
                newTotal += kept.value(0).toLongLong();
        }
        int entry = 0;
        if (ok) {
            QString err;
            // The new total includes the movements, so the entry agrees with the sum the recipient
            // ends with. The entry comes first because each product line below carries its id; 0
            // means it was not written.
            entry = StockSql::insertHistory(db, location_id, oldTotal, newTotal + sinceTotal, 2, stockinventory_id,
                                            user, now, &err);
            if (entry == 0) {
                qDebug() << "ERROR: matchQuantity unable to INSERT INTO locationhistory: " << err;
                ok = false;
            }
        }
        // A product moved since the scan has its line even where its count
        // stays: the server's copy of the count erases that movement, and
        // the line carries it on top again.
        if (ok) {
            QSqlQuery lines(db);
            // The products come from both sets, so one the source lacks is logged as going down to
            // its movement or to 0. With 5 in the recipient, 7 in the source and a movement of -2,
            // the new count is 5 and the variance 0, and the line is still written because the
            // movement is not 0. The sums per product fold duplicate rows into one line.
            lines.prepare(QStringLiteral(
                "INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, "
                "variance, created, createdby, modified, modifiedby) "
                "SELECT :entry, p.product_id, IFNULL(r.total,0), IFNULL(s.total,0)+IFNULL(a.v,0), "
                "IFNULL(s.total,0)+IFNULL(a.v,0)-IFNULL(r.total,0), :created, :createdby, :modified, :modifiedby "
                "FROM (SELECT DISTINCT product_id FROM quantityproducts WHERE quantity_id IN (:source, :recipient)) AS p "
                "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:recipient2 "
                "GROUP BY product_id) AS r ON r.product_id=p.product_id "
                "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:source2 "
                "GROUP BY product_id) AS s ON s.product_id=p.product_id "
                "LEFT JOIN %1 AS a ON a.product_id=p.product_id "
                "WHERE (IFNULL(r.total,0) != IFNULL(s.total,0)+IFNULL(a.v,0) OR IFNULL(a.v,0) != 0) AND "
                "p.product_id %2 ORDER BY p.product_id").arg(sinceTable, notLater));
            bindCommon(lines);
            lines.bindValue(QStringLiteral(":entry"), entry);
            lines.bindValue(QStringLiteral(":since"), sinceJson);
            ok = execOrLog(lines, "ERROR: matchQuantity unable to INSERT INTO locationhistoryproducts: ");
        }
    }

    // Has to run before the first write to the recipient, as it notes the set as it was; the
    // matching call with false comes once all rows are written. copyCheck is 0 for a set that took
    // neither the area nor the location path, and then nothing is noted.
    if (ok && copyCheck != 0) {
        QString err;
        ok = CountMovements::noteCopy(db, copyCheck, recipient, area, true, &err);
        if (!ok)
            qDebug() << "ERROR: matchQuantity unable to note the set before the copy: " << err;
    }
    if (ok) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "UPDATE quantities SET modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:recipient"));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: updateQuantity unable to update quantity modified: ");
    }
    if (ok) {
        QSqlQuery q(db);
        // Rows are set to zero, not deleted, so each keeps its id and its created stamp. Products
        // the source does not hold end at zero this way, and the insert below has to add only the
        // products that have no row yet.
        q.prepare(QStringLiteral("UPDATE quantityproducts SET tagged=0, untagged=0, total=0, modified=:modified, "
                                 "modifiedby=:modifiedby WHERE quantity_id=:recipient AND product_id %1")
                      .arg(notLater));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: updateQuantity unable to reset the quantity products table: ");
    }
    // An area's counted item sold since the scan whose sale left it there
    // (its row still live): the copy leaves its row as the sale found it,
    // stamped before the sale.
    const QString leftBySale =
        area ? QStringLiteral(" AND NOT ") + CountMovements::leftBySale(QStringLiteral(":leftsource")) : QString();
    // leftBySale is an empty text when the recipient is not an area's, so the statement has no
    // :leftsource placeholder to bind then.
    const auto bindLeft = [&](QSqlQuery &q) {
        if (!area)
            return;
        q.bindValue(QStringLiteral(":leftsource"), source);
    };
    if (ok) {
        // Retires the recipient's live and retired tags alike; the later update gives those the
        // source holds their status back. A tag the source lacks therefore stays retired unless
        // one of the exceptions here spares it. A location goes by the row's created stamp and
        // asks that the source has no row of the item at all, an area goes by modified and asks
        // only that the source has no live one.
        QSqlQuery q(db);
        // A tag that came to the location after the scan (a later second
        // than its last save) came with a movement that stays on top of the
        // count: it stays live with it.
        q.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE quantity_id=:recipient AND productinstance_id %1%2")
                      .arg(notLaterItem,
                           keepArrived ? QStringLiteral(" AND NOT (status=0 AND created>:counted AND productinstance_id "
                                                        "NOT IN (SELECT productinstance_id FROM quantitytags WHERE "
                                                        "quantity_id=:source))")
                           // An area's tag placed since: its row may be one it
                           // held before, written live again.
                           : area ? QStringLiteral(" AND NOT (status=0 AND modified>:counted AND productinstance_id "
                                                   "NOT IN (SELECT productinstance_id FROM quantitytags WHERE "
                                                   "quantity_id=:source AND status=0))")
                                  : QString())
                      + leftBySale);
        bindCommon(q);
        bindLeft(q);
        // The :counted placeholder is in the statement only in these two cases.
        if (keepArrived || area)
            q.bindValue(QStringLiteral(":counted"), area ? scanned : countedAt);
        ok = execOrLog(q, "ERROR: updateQuantity unable to reset the quantity tags table: ");
    }
    if (ok) {
        QSqlQuery q(db);
        // Only products with a count above zero get a new row, and a product with any row in the
        // recipient, even one just zeroed, is skipped. Which of several source rows supplies the
        // values does not matter, because the update that follows sets them again from the lowest
        // one. It also gives the movements a row to be added to.
        q.prepare(QStringLiteral(
            "INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, createdby, "
            "modified, modifiedby) "
            "SELECT :recipient, s.product_id, s.tagged, s.untagged, s.total, :created, :createdby, :modified, "
            ":modifiedby FROM quantityproducts AS s WHERE s.quantity_id=:source AND s.total>0 "
            "AND NOT EXISTS (SELECT 1 FROM quantityproducts AS r WHERE r.quantity_id=:recipient2 "
            "AND r.product_id=s.product_id) AND s.product_id %1 GROUP BY s.product_id").arg(notLater));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: matchQuantity unable to INSERT INTO quantityproducts: ");
    }
    if (ok) {
        QSqlQuery q(db);
        // A product's row (the lowest, where earlier versions left several)
        // takes what the source's row holds; the others hold none.
        const QString lowest = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM quantityproducts AS o WHERE o.quantity_id=quantityproducts.quantity_id AND "
            "o.product_id=quantityproducts.product_id AND o.quantityproduct_id<quantityproducts.quantityproduct_id)");
        // When the recipient holds rows 10 and 14 for a product and the source counts 7, row 10
        // takes 7 and row 14 takes 0, so a sum over the product is 7 and not 14. IFNULL gives 0
        // for a product the source has no row of. The numbered source placeholders are not in
        // bindCommon's list, hence the separate binds.
        q.prepare(QStringLiteral(
            "UPDATE quantityproducts SET "
            "tagged=CASE WHEN %1 THEN IFNULL((SELECT s.tagged FROM quantityproducts AS s WHERE s.quantity_id=:source1 "
            "AND s.product_id=quantityproducts.product_id ORDER BY s.quantityproduct_id LIMIT 1),0) ELSE 0 END, "
            "untagged=CASE WHEN %1 THEN IFNULL((SELECT s.untagged FROM quantityproducts AS s WHERE "
            "s.quantity_id=:source2 AND s.product_id=quantityproducts.product_id ORDER BY s.quantityproduct_id "
            "LIMIT 1),0) ELSE 0 END, "
            "total=CASE WHEN %1 THEN IFNULL((SELECT s.total FROM quantityproducts AS s WHERE s.quantity_id=:source3 "
            "AND s.product_id=quantityproducts.product_id ORDER BY s.quantityproduct_id LIMIT 1),0) ELSE 0 END, "
            "modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:recipient AND product_id %2")
                      .arg(lowest, notLater));
        q.bindValue(QStringLiteral(":source1"), source);
        q.bindValue(QStringLiteral(":source2"), source);
        q.bindValue(QStringLiteral(":source3"), source);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        q.bindValue(QStringLiteral(":recipient"), recipient);
        q.bindValue(QStringLiteral(":later"), laterJson);
        ok = execOrLog(q, "ERROR: matchQuantity unable to UPDATE quantityproducts: ");
    }
    if (ok) {
        QSqlQuery q(db);
        // Items new to the recipient are copied with the status they have in the source, retired
        // ones included, at one row per item.
        q.prepare(QStringLiteral(
            "INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, modified, "
            "modifiedby) "
            "SELECT :recipient, s.productinstance_id, s.status, :created, :createdby, :modified, :modifiedby "
            "FROM quantitytags AS s WHERE s.quantity_id=:source AND NOT EXISTS (SELECT 1 FROM quantitytags AS r "
            "WHERE r.quantity_id=:recipient2 AND r.productinstance_id=s.productinstance_id) "
            "AND s.productinstance_id %1 GROUP BY s.productinstance_id").arg(notLaterItem));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: matchQuantity unable to INSERT INTO quantitytags: ");
    }
    if (ok) {
        QSqlQuery q(db);
        // The IN condition keeps items the source has no row of out of the update: for them the
        // inner SELECT would give null as the status. This is also what leaves a location's later
        // arrivals live, since the source has no row of them. Among several source rows of an item
        // the one with the lowest id decides.
        q.prepare(QStringLiteral(
            "UPDATE quantitytags SET status=(SELECT s.status FROM quantitytags AS s WHERE s.quantity_id=:source1 "
            "AND s.productinstance_id=quantitytags.productinstance_id ORDER BY s.quantitytag_id LIMIT 1), "
            "modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:recipient AND productinstance_id IN "
            "(SELECT productinstance_id FROM quantitytags WHERE quantity_id=:source2) AND productinstance_id %1")
                      .arg(notLaterItem)
                  + leftBySale);
        bindLeft(q);
        q.bindValue(QStringLiteral(":source1"), source);
        q.bindValue(QStringLiteral(":source2"), source);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        q.bindValue(QStringLiteral(":recipient"), recipient);
        q.bindValue(QStringLiteral(":later"), laterJson);
        ok = execOrLog(q, "ERROR: matchQuantity unable to UPDATE quantitytags: ");
    }
    // A location's counted tags whose items were sold or untagged since
    // (here or on another device) stay gone: the sale's movement stands on
    // top of the count, and the tag is live nowhere.
    if (ok && keepArrived) {
        // Runs after the update above, which has just made these tags live again from the source.
        // The LEFT JOIN with IFNULL treats an item without a transponder row as not untagged, so
        // only the item's own status can take it off.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                 "quantity_id=:recipient AND status=0 AND productinstance_id IN (SELECT "
                                 "s.productinstance_id FROM quantitytags s JOIN productinstances pi ON "
                                 "pi.productinstance_id=s.productinstance_id LEFT JOIN transponders t ON "
                                 "t.transponder_id=pi.transponder_id WHERE s.quantity_id=:source AND s.status=0 AND "
                                 "(pi.status<>0 OR IFNULL(t.status, 0)<>0))"));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: matchQuantity unable to leave the items sold since the scan off the location: ");
    }
    if (ok && soldOff) {
        // The area's counterpart, over the items collected in soldItems. It too must follow the
        // status update that revived them, and it matches the 1 already taken off since for each
        // item, so tags and counts agree.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                 "quantity_id=:recipient AND status=0 AND productinstance_id IN (SELECT value FROM "
                                 "json_each(:items))"));
        bindCommon(q);
        q.bindValue(QStringLiteral(":items"), soldItems);
        ok = execOrLog(q, "ERROR: matchQuantity unable to take the items sold since the scan off the area: ");
    }
    // The movements since the scan go on top of the product's row, split
    // as a count is: tagged never below zero nor above the total.
    if (ok && !since.isEmpty()) {
        QSqlQuery q(db);
        // The right-hand sides all read the row as it was before the update, so total+a.v is the
        // new total in each. A row of total 6 with 5 tagged and a movement of -2 becomes total 4,
        // tagged 4, untagged 0; with a movement of 3 it becomes total 9, tagged 5, untagged 4.
        // Only the product's lowest row is changed, the same one that took the source's count.
        q.prepare(QStringLiteral(
            "UPDATE quantityproducts SET total=total+a.v, tagged=MAX(0, MIN(tagged, total+a.v)), "
            "untagged=total+a.v-MAX(0, MIN(tagged, total+a.v)), modified=:modified, modifiedby=:modifiedby FROM %1 AS a "
            "WHERE quantityproducts.quantity_id=:recipient AND quantityproducts.product_id=a.product_id AND NOT EXISTS "
            "(SELECT 1 FROM quantityproducts AS o WHERE o.quantity_id=quantityproducts.quantity_id AND "
            "o.product_id=quantityproducts.product_id AND o.quantityproduct_id<quantityproducts.quantityproduct_id)")
                      .arg(sinceTable));
        bindCommon(q);
        q.bindValue(QStringLiteral(":since"), sinceJson);
        ok = execOrLog(q, "ERROR: matchQuantity unable to add the movements since the scan: ");
    }
    // A copied set holds what was counted: a set, the later one wins.
    QList<int> counted; // every product, unless some were set again since the scan
    // Lists the products the copy did set, which is needed only when some were left out.
    if (ok && !later.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT DISTINCT product_id FROM quantityproducts WHERE quantity_id=:recipient AND "
                                 "product_id %1").arg(notLater));
        bindCommon(q);
        ok = execOrLog(q, "ERROR: matchQuantity unable to read the counted products: ");
        while (ok && q.next())
            counted << q.value(0).toInt();
    }
    // An empty list tells setCounted that every product was counted. When products were set again
    // and nothing else remains, the call is skipped, as the empty list would mark exactly the
    // products to be left alone.
    if (ok && (later.isEmpty() || !counted.isEmpty())) {
        QString err;
        // countedAt is the scan's last save for a check copied to a location or an area, and the
        // time of this copy otherwise, so a set made between scan and copy can still count as the
        // later one.
        ok = CountMovements::setCounted(db, recipient, counted, countedAt, &err, sinceServer);
        if (!ok)
            qDebug() << "ERROR: matchQuantity unable to mark the copied counts: " << err;
    }
    if (ok && copyCheck != 0) {
        QString err;
        // The second half of the note begun before the reset; it has to follow the last write to
        // the recipient to describe what the copy left there.
        ok = CountMovements::noteCopy(db, copyCheck, recipient, area, false, &err);
        if (!ok)
            qDebug() << "ERROR: matchQuantity unable to note what the copy wrote: " << err;
    }
    // Receives ok in either case, so this one call both keeps the copy and gives it up; true means
    // it was kept.
    if (savepoint.release(ok)) {
        qDebug() << "SUCCESS:" << "matchQuantity" << "commited";
        return true;
    }
    qDebug() << "ERROR:" << "matchQuantity" << "failed at some point so it rolled back: " << db.lastError().text();
    return false;
}

// Adds tagged items to a location's stock. EPCs the set already holds are dropped first, then the
// remaining live items are counted for the history entry, their products' counts raised with a
// line each, and their tag rows made live. After the transaction has begun, each way out goes
// through finish().
bool RavelHelper::increaseStockByTags(int location_id, QStringList epcs, const QString &at)
{
    qDebug() << "increaseStockByTags: location_id: " << location_id << " => epcs: " << epcs;
    if (location_id == 0 || epcs.isEmpty())
        return false;
    const int user = StockSql::settingsUserId();
    if (user == 0) {
        qDebug() << "ERROR: increaseStockByTags unable to find user_id";
        return false;
    }
    const QString now = StockSql::now();
    // The movement is as of when the items came in, never after now: a set
    // counted after it holds it, one counted before stays below it.
    const QString movedAt = at.isEmpty() ? now : qMin(at, now);
    QSqlDatabase db = Database::connection();
    // Immediate: on a worker, another connection's write meanwhile is waited
    // for, never a failure of this one.
    if (QString error; !Database::beginWrite(db, &error)) {
        // No transaction is open here, so there is nothing to roll back.
        qDebug() << "ERROR: increaseStockByTags unable to begin a transaction: " << error;
        return false;
    }

    // Only hexadecimal EPCs can be tags; the rest match nothing.
    QStringList remaining = StockSql::hexEpcs(epcs, "increaseStockByTags");

    int quantity_id = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1"));
        q.bindValue(QStringLiteral(":location_id"), location_id);
        if (!q.exec() || !q.next()) {
            qDebug() << "ERROR: increaseStockByTags unable to search the quantity locations table: "
                     << q.lastError().text();
            // A location that does not exist gives no row and ends here as well, with an empty
            // error text. The transaction is already open, so the return has to pass through
            // finish().
            return finish(db, false, "increaseStockByTags");
        }
        quantity_id = q.value(0).toInt();
    }
    // The location exists but has no stock set to add to.
    if (quantity_id == 0) {
        qDebug() << "ERROR: increaseStockByTags quantity_id invalid: " << 0;
        return finish(db, false, "increaseStockByTags");
    }
    qDebug() << "increaseStockByTags: quantity_id: " << quantity_id;

    // EPCs whose items the set already holds.
    {
        QSqlQuery q(db);
        // Looks only at live tag rows. An item whose row in this set is retired is not held, so it
        // is counted as an arrival and its row is made live again at the end.
        q.prepare(QStringLiteral(
                      "SELECT DISTINCT t.epc FROM quantitytags AS qt "
                      "JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id "
                      "JOIN transponders AS t ON pi.transponder_id=t.transponder_id "
                      "WHERE qt.quantity_id=:quantity_id AND qt.status=0 AND t.epc IN (%1)")
                      .arg(StockSql::epcInList(remaining, "increaseStockByTags")));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (q.exec()) {
            QSet<QString> held;
            while (q.next())
                held.insert(q.value(0).toString());
            // Keeps the batch's order while leaving out the held EPCs: of 5 EPCs with 2 held, 3 go
            // on. Without this step, sending the same batch twice would raise the counts twice.
            if (!held.isEmpty()) {
                QStringList kept;
                kept.reserve(remaining.size());
                for (const QString &epc : qAsConst(remaining))
                    if (!held.contains(epc))
                        kept.append(epc);
                remaining = kept;
            }
        }
    }
    // Built again from the reduced list, as everything below must see only the EPCs that are new
    // to the set.
    const QString inList = StockSql::epcInList(remaining, "increaseStockByTags");
    qDebug() << "increaseStockByTags: remaining epcs sql: " << remaining.size();

    // Read before any product row is raised, since the history entry shows the total as it was.
    qint64 oldTotal = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=:quantity_id AND total!=0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (q.exec() && q.next())
            oldTotal = q.value(0).toLongLong();
        else
            qDebug() << "ERROR: increaseStockByTags unable to get the old total for the location: "
                     << q.lastError().text();
    }
    qDebug() << "increaseStockByTags: oldglobaltotal: " << oldTotal;

    // Shared by the overall count and the per-product read, so the entry's total and the sum of
    // its lines cover the same items. An EPC whose transponder or item is not live adds nothing.
    // The tag statement at the end repeats these conditions and has to stay in step with them.
    const QString liveItems = QStringLiteral(
                                  "FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                  "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0")
                                  .arg(inList);
    int added = 0;
    {
        // DISTINCT counts an item once even when several transponder rows lead to it, as the
        // per-product statement does.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(DISTINCT pi.productinstance_id) ") + liveItems) && q.next())
            added = q.value(0).toInt();
        else
            qDebug() << "ERROR: increaseStockByTags unable to look at what the remaining epcs: "
                     << q.lastError().text();
    }
    qDebug() << "increaseStockByTags: totalvariance: " << added;

    QString err;
    // With 120 in stock and 3 items added the entry goes from 120 to 123. It is stamped with
    // movedAt, when the items came in, and not with the time of writing.
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, oldTotal + added, 5, 0, user, movedAt, &err);
    bool ok = entry != 0;
    if (!ok)
        qDebug() << "ERROR: increaseStockByTags unable to INSERT INTO locationhistory: " << err;

    if (ok) {
        QSqlQuery q(db);
        // One row per product, with its new items and its count so far. The count sums all of the
        // product's rows in the set and is 0 for a product the set does not hold yet.
        q.prepare(QStringLiteral(
                      "SELECT pi.product_id, COUNT(DISTINCT pi.productinstance_id) AS variance, "
                      "IFNULL((SELECT SUM(qp.total) FROM quantityproducts AS qp WHERE qp.quantity_id=:quantity_id "
                      "AND qp.product_id=pi.product_id),0) AS old ")
                  + liveItems + QStringLiteral(" GROUP BY pi.product_id ORDER BY CAST(pi.product_id AS TEXT)"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        qDebug() << "increaseStockByTags: get the products old and new sql: " << remaining.size() << "epcs";
        if (q.exec()) {
            // Two writers because the stamps differ: the product rows are modified now, while the
            // history lines carry the time of the movement like their entry.
            StockSql::SetWriter writer(db, user, now);
            StockSql::SetWriter lines(db, user, movedAt);
            while (ok && q.next()) {
                const int product_id = q.value(0).toInt();
                const int variance = q.value(1).toInt();
                const int old = q.value(2).toInt();
                const int neu = old + variance;
                qDebug() << "increaseStockByTags: update product_id: " << product_id << " FROM: " << old
                         << " TO: " << neu;
                // A product at 4 with 2 new items is written as 6, the whole new count and not the
                // difference. Its history line follows only when that write succeeded, and the
                // first failure ends the loop through ok.
                if (!writer.product(quantity_id, product_id, 0, neu, neu, &err)) {
                    qDebug() << "ERROR: increaseStockByTags unable to INSERT OR REPLACE INTO quantityproducts: "
                             << err;
                    ok = false;
                } else if (!lines.historyLine(entry, product_id, old, neu, &err)) {
                    qDebug() << "ERROR: increaseStockByTags unable to INSERT INTO locationhistoryproducts: " << err;
                    ok = false;
                }
            }
        } else {
            qDebug() << "increaseStockByTags: data: " << q.lastError().text();
        }
    }

    if (ok) {
        QSqlQuery q(db);
        // The LEFT JOIN finds the item's earlier row in this set. When there is one, its id is
        // written again, so REPLACE overwrites that row and IFNULL keeps its created values; this
        // is how a retired tag becomes live without a second row. When there is none the id is
        // null and the created values are those of now, for a new row.
        q.prepare(QStringLiteral(
                      "INSERT OR REPLACE INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, "
                      "created, createdby, modified, modifiedby) "
                      "SELECT o.quantitytag_id, :quantity_id, pi.productinstance_id, 0, IFNULL(o.created, :created), "
                      "IFNULL(o.createdby, :createdby), :modified, :modifiedby "
                      "FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                      "LEFT JOIN quantitytags AS o ON o.quantity_id=:quantity_id2 "
                      "AND o.productinstance_id=pi.productinstance_id "
                      "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 GROUP BY pi.productinstance_id")
                      .arg(inList));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        q.bindValue(QStringLiteral(":quantity_id2"), quantity_id);
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        qDebug() << "increaseStockByTags: update quantitytags sql: " << remaining.size() << "epcs";
        qDebug() << "increaseStockByTags: update quantitytags now: " << now;
        qDebug() << "increaseStockByTags: update quantitytags user_id: " << user;
        ok = execOrLog(q, "ERROR: increaseStockByTags unable to INSERT OR REPLACE INTO quantitytags: ");
    }
    return finish(db, ok, "increaseStockByTags");
}

namespace {

// Runs a statement that yields a single number for a set; the text must contain :quantity_id. A
// failed query answers 0, the same as a real total of 0, and only the log tells them apart.
int scalar(const char *name, const QString &sql, int quantity_id)
{
    qDebug() << name << "quantity_id: " << quantity_id;
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    int value = 0;
    if (q.exec() && q.next()) {
        qDebug() << name << "QUERY SUCCESS: " << sql;
        value = q.value(0).toInt();
    } else {
        qDebug() << name << "QUERY FAILED: " << sql;
        qDebug() << name << "FAILED ERROR: " << q.lastError().text();
    }
    qDebug() << name << "total: " << value;
    return value;
}

} // namespace

// IFNULL covers a set without product rows, where SUM is null. Several rows of one product are all
// added in.
int RavelHelper::getQuantityTotal(int quantity_id)
{
    return scalar("getQuantityTotal",
                  QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=:quantity_id"),
                  quantity_id);
}

// Counts tag rows rather than distinct items; retired rows, whose status is not 0, are left out.
int RavelHelper::getTagsTotal(int quantity_id)
{
    return scalar("getTagsTotal",
                  QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=:quantity_id AND status=0"),
                  quantity_id);
}

// Finds a stock check by its location and creation time, for a caller whose id for it may have
// changed.
int RavelHelper::getNewId(int location_id, QDateTime created)
{
    qDebug() << "getNewId old: " << 0;
    // The created column is compared as text, so this format has to match the stored one exactly.
    // Anything below a second is dropped.
    const QString when = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Two checks created at the location in the same second both match; the one modified last is
    // taken.
    const QString sql = QStringLiteral(
        "SELECT stockinventory_id FROM stockinventory WHERE location_id=:location_id AND created=:created "
        "ORDER BY modified DESC LIMIT 1");
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":location_id"), location_id);
    q.bindValue(QStringLiteral(":created"), when);
    int id = 0;
    // A query that runs but finds no row leaves the id at 0 and is logged as a success, unlike one
    // that fails.
    if (q.exec()) {
        qDebug() << "getNewId QUERY SUCCESS: " << sql;
        if (q.next())
            id = q.value(0).toInt();
    } else {
        qDebug() << "getNewId QUERY FAILED: " << sql;
        qDebug() << "getNewId FAILED ERROR: " << q.lastError().text();
    }
    qDebug() << "getNewId location_id: " << location_id;
    qDebug() << "getNewId created: " << when;
    // No match leaves the caller with its own id: another location's stock
    // check is never an answer.
    qDebug() << "getNewId new: " << id;
    return id;
}
