// Stock-count steps under "syncapi/stockcount": the server creates a check,
// merges its two scans into the confirmed set, works out the discrepancies
// and applies the confirmed set to the location. Every row a step writes is
// stamped modified=now so the device's next getsync brings it.

#include "rights.h"
#include "store.h"
#include "syncapi.h"

namespace devserver {

namespace {

using Values = QList<QPair<const char *, QVariant>>;

struct Check
{
    qint64 location_id = 0;
    qint64 area_id = 0;
    qint64 expected = 0;
    qint64 scan1 = 0;
    qint64 scan2 = 0;
    qint64 confirmed = 0;
    int status = 0;
};

bool loadCheck(Store &store, qint64 id, Check *check)
{
    Statement find(store.db(), "SELECT location_id, area_id, expectedquantity_id, scan1quantity_id, scan2quantity_id, "
                               "confirmedquantity_id, status FROM stockinventory WHERE stockinventory_id=?");
    find.bind(1, id);
    if (!find.next())
        return false;
    check->location_id = find.toInt(0);
    check->area_id = find.toInt(1);
    check->expected = find.toInt(2);
    check->scan1 = find.toInt(3);
    check->scan2 = find.toInt(4);
    check->confirmed = find.toInt(5);
    check->status = static_cast<int>(find.toInt(6));
    return true;
}

} // namespace

bool SyncApi::run(const QString &sql, const Values &values, QString *error)
{
    Statement statement(m_store.db(), sql);
    for (const auto &value : values)
        statement.bind(value.first, value.second);
    if (statement.exec())
        return true;
    if (error)
        *error = statement.error();
    return false;
}

qint64 SyncApi::deviceLocation(qint64 device_id)
{
    if (device_id <= 0)
        return 0;
    Statement find(m_store.db(), "SELECT location_id FROM devices WHERE device_id=?");
    find.bind(1, device_id);
    return find.next() ? find.toInt(0) : 0;
}

// One step runs inside a savepoint: an error reply leaves nothing behind.
QJsonObject SyncApi::stockCount(const QStringList &parts, const QJsonObject &message, qint64 user_id, qint64 device_id)
{
    if (!m_store.exec("SAVEPOINT stockcount"))
        return error("Server store is busy");
    const QJsonObject reply = stockCountStep(parts, message, user_id, device_id);
    if (reply.value("result").toString() != "success")
        m_store.exec("ROLLBACK TO stockcount");
    m_store.exec("RELEASE stockcount");
    return reply;
}

QJsonObject SyncApi::stockCountStep(const QStringList &parts, const QJsonObject &message, qint64 user_id,
                                    qint64 device_id)
{
    const Rights rights(m_store, user_id);
    if (parts.size() == 2) {
        if (!rights.allows("stockchecks", "write", 0))
            return error("You do not have the right to change stock checks");
        return createStockCount(rights, device_id, message.value("thissyncdate").toString());
    }

    const qint64 id = parts[2].toLongLong();
    const QString step = parts.value(3);
    static const QStringList steps = {"",           "mergescans",   "generatediscrepancies", "finishscan1",
                                      "finishscan2", "delete",      "updatelocation",        "updatediscrepancies",
                                      "updatescan1", "updatescan2", "email"};
    if (!steps.contains(step))
        return error(QStringLiteral("Unknown stock count step %1").arg(step));

    // The rights come before the check is looked up: a refusal tells a
    // user without them nothing of which checks exist.
    // Sending stock-count e-mails needs reading stock checks; every other step writes.
    if (!rights.allows("stockchecks", step == "email" ? "read" : "write", 0))
        return error("You do not have the right to change stock checks");
    // A user who reads only some locations is refused alike for a check
    // elsewhere and for one that does not exist.
    const QString locationsLevel = rights.level("locations");
    const bool everyLocation =
        locationsLevel == "read" || locationsLevel == "write" || locationsLevel == "read+restrictedwrite";
    const QString noAccess = QStringLiteral("You do not have access to stock count %1").arg(id);
    Check check;
    if (!loadCheck(m_store, id, &check))
        return error(everyLocation ? QStringLiteral("Unknown stock count %1").arg(id) : noAccess);
    if (!rights.allows("locations", "read", check.location_id))
        return error(noAccess);
    // A device placed at a location works only on that location's checks.
    const qint64 location = deviceLocation(device_id);
    if (location > 0 && check.location_id != location)
        return error(QStringLiteral("Stock count %1 belongs to another location").arg(id));

    const QString now = Store::now();
    auto setStage = [&](int stage, const QString &condition) {
        Statement update(m_store.db(), QStringLiteral("UPDATE stockinventory SET status=?, modified=?, modifiedby=? "
                                                      "WHERE stockinventory_id=? AND %1")
                                           .arg(condition));
        update.bind(1, stage).bind(2, now).bind(3, user_id).bind(4, id).exec();
        if (m_store.changes() > 0)
            m_store.markChanged("stockinventory", id);
    };

    if (step == "delete") {
        setStage(0, "status<>0");
        return success("deletestockcount", user_id, device_id);
    }
    if (step == "email")
        return email(QStringLiteral("Stock count %1").arg(id), message, user_id, device_id);
    if (check.status == 0)
        return error(QStringLiteral("Stock count %1 has been deleted").arg(id));

    // The device uploads its own stage change before these (up to the
    // discrepancy report's stage 6 before finishscan2); a device that is
    // behind is moved on. A check another device took past that (the
    // report for finishscan1, its confirmation for finishscan2) takes no
    // end of a scan: the step is refused, as a stale device's merge of its
    // scans is.
    if ((step == "finishscan1" && check.status >= 6) || (step == "finishscan2" && check.status >= 7))
        return error(QStringLiteral("Stock count %1 was taken further on another device: %2 was refused")
                         .arg(id)
                         .arg(step));
    if (step == "finishscan1") {
        setStage(3, "status BETWEEN 1 AND 2");
        return success("finishscan1", user_id, device_id);
    }
    if (step == "finishscan2") {
        setStage(5, "status BETWEEN 1 AND 4");
        return success("finishscan2", user_id, device_id);
    }
    // These steps write the check's sets and the location's (or the area's)
    // stock: only sets and an area of the check's own location.
    if (step == "mergescans" || step == "generatediscrepancies" || step == "updatelocation") {
        m_setOwners.clear();
        for (const qint64 set : {check.expected, check.scan1, check.scan2, check.confirmed}) {
            for (const auto &owner : setOwners(set)) {
                if (owner.first != check.location_id || owner.second != check.location_id)
                    return error(QStringLiteral("Stock count %1 names a stock set of another location").arg(id));
            }
        }
        if (check.area_id > 0 && storedInt("areas", "location_id", check.area_id) != check.location_id)
            return error(QStringLiteral("Stock count %1 names an area of another location").arg(id));
    }
    // A step of a stage the check has passed is refused: the scans are
    // merged and compared only until the discrepancy report, and the
    // location takes a whole-location check's count once.
    const QString further = QStringLiteral("Stock count %1 was taken further on another device: %2 was refused")
                                .arg(id)
                                .arg(step);
    if ((step == "mergescans" || step == "generatediscrepancies") && check.status >= 6)
        return error(further);
    // A completed check's reasons change only from a device that had heard
    // of its completion; another's were set at an earlier stage.
    if (step == "updatediscrepancies" && check.status >= 8 && !message.value("discrepancies").toArray().isEmpty()
        && !heardOfCheck(id, device_id, user_id, message.value("lastsyncdate").toString(), 0))
        return error(further);
    if (step == "updatelocation" && check.area_id == 0) {
        Statement done(m_store.db(), "SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=?");
        done.bind(1, id);
        if (done.next() && done.toInt(0) > 0)
            return error(further);
    }
    if (step == "mergescans")
        return mergeScans(id, user_id, device_id);
    if (step == "generatediscrepancies")
        return generateDiscrepancies(id, user_id, device_id);
    if (step == "updatelocation")
        return updateLocation(id, user_id, device_id);
    if (step == "updatediscrepancies")
        return updateDiscrepancies(id, message, user_id, device_id);
    // The scan pages get a task that asks for nothing more: answering them
    // with their own name would make a device with pending rows ask again forever.
    return success(QStringLiteral("stockcount"), user_id, device_id);
}

QJsonObject SyncApi::createStockCount(const Rights &rights, qint64 device_id, const QString &requested)
{
    const qint64 user_id = rights.user();
    // A device the server knows at no location gets its own uploaded check
    // acknowledged only: there is no location to count.
    const qint64 location_id = deviceLocation(device_id);
    if (location_id <= 0)
        return success("createstockcount", user_id, device_id);
    if (!rights.allows("locations", "read", location_id))
        return error(QStringLiteral("You do not have access to location %1").arg(location_id));
    Statement find(m_store.db(), "SELECT quantity_id FROM locations WHERE location_id=?");
    find.bind(1, location_id);
    if (!find.next())
        return error(QStringLiteral("Unknown location %1").arg(location_id));
    const qint64 stock = find.toInt(0);

    // The same request again (the device never read the reply): the same
    // operation, started at the same time after the same upload, gets the
    // check it made, never a second one.
    Statement upload(m_store.db(), "SELECT IFNULL(MAX(sync_id), 0) FROM srv_uploads WHERE device_id=? AND user_id=?");
    upload.bind(1, device_id).bind(2, user_id);
    const qint64 sync_id = upload.next() ? upload.toInt(0) : 0;
    if (!requested.isEmpty()) {
        Statement made(m_store.db(), "SELECT s.stockinventory_id FROM srv_stockcounts s JOIN stockinventory i ON "
                                     "i.stockinventory_id=s.stockinventory_id WHERE s.device_id=? AND s.user_id=? "
                                     "AND s.sync_id=? AND s.requested=?");
        made.bind(1, device_id).bind(2, user_id).bind(3, sync_id).bind(4, requested);
        if (made.next()) {
            QJsonObject reply = success("createstockcount", user_id, device_id);
            reply.insert("stockinventory_id", made.toInt(0));
            return reply;
        }
    }

    const QString now = Store::now();
    QString fault;
    qint64 sets[4] = {0, 0, 0, 0};
    const char *const owners[4] = {"scexpected", "scscan1", "scscan2", "scconfirmed"};
    for (int i = 0; i < 4; ++i) {
        if (!run("INSERT INTO quantities (owner, status, created, createdby, modified, modifiedby) "
                 "VALUES (:owner, 0, :now, :user, :now, :user)",
                 {{":owner", QString::fromLatin1(owners[i])}, {":now", now}, {":user", user_id}}, &fault))
            return error("Stock count not created: " + fault);
        sets[i] = m_store.lastInsertId();
    }
    // The expected set starts as a copy of the location's stock.
    const Values copy = {{":expected", sets[0]}, {":stock", stock}, {":now", now}, {":user", user_id}};
    if (stock > 0
        && (!run("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, status, created, "
                 "createdby, modified, modifiedby) SELECT :expected, product_id, total, tagged, untagged, 0, :now, :user, "
                 ":now, :user FROM quantityproducts WHERE quantity_id=:stock AND total>0",
                 copy, &fault)
            || !run("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, modified, "
                    "modifiedby) SELECT :expected, productinstance_id, 0, :now, :user, :now, :user FROM quantitytags "
                    "WHERE quantity_id=:stock AND status=0 GROUP BY productinstance_id",
                    copy, &fault)))
        return error("Stock count not created: " + fault);
    if (!run("INSERT INTO stockinventory (location_id, area_id, expectedquantity_id, scan1quantity_id, scan2quantity_id, "
             "confirmedquantity_id, status, created, createdby, modified, modifiedby) VALUES (:location, 0, :e, :s1, "
             ":s2, :c, 2, :now, :user, :now, :user)",
             {{":location", location_id},
              {":e", sets[0]},
              {":s1", sets[1]},
              {":s2", sets[2]},
              {":c", sets[3]},
              {":now", now},
              {":user", user_id}},
             &fault))
        return error("Stock count not created: " + fault);
    const qint64 id = m_store.lastInsertId();
    if (!m_store.markChanged("stockinventory", id))
        return error("Stock count not created: " + m_store.lastError());
    if (!requested.isEmpty()
        && !run("INSERT OR REPLACE INTO srv_stockcounts (device_id, user_id, sync_id, requested, stockinventory_id) "
                "VALUES (:device, :user, :sync, :requested, :id)",
                {{":device", device_id}, {":user", user_id}, {":sync", sync_id}, {":requested", requested}, {":id", id}},
                &fault))
        return error("Stock count not created: " + fault);
    QJsonObject reply = success("createstockcount", user_id, device_id);
    reply.insert("stockinventory_id", id);
    return reply;
}

// The confirmed set becomes, per product, the largest of the first-scan
// total, the verification total and the distinct live tagged items of both
// scans; its tags are the live items of either scan.
QJsonObject SyncApi::mergeScans(qint64 stockinventory_id, qint64 user_id, qint64 device_id)
{
    Check check;
    loadCheck(m_store, stockinventory_id, &check);
    // A check without a confirmed set (never created with its sets) has
    // nothing to merge into.
    if (check.confirmed <= 0)
        return success("mergescans", user_id, device_id);
    const QString now = Store::now();
    QString fault;
    const Values v = {{":c", check.confirmed}, {":s1", check.scan1}, {":s2", check.scan2},
                      {":now", now},          {":user", user_id}};
    const QStringList statements = {
        "DROP TABLE IF EXISTS temp.srv_mergeproducts",
        "DROP TABLE IF EXISTS temp.srv_mergetags",
        "CREATE TEMPORARY TABLE srv_mergeproducts (product_id INTEGER PRIMARY KEY, merged INTEGER)",
        "INSERT INTO srv_mergeproducts (product_id, merged) SELECT p.product_id, "
        "MAX(IFNULL(s1.total,0), IFNULL(s2.total,0), IFNULL(t.tags,0)) FROM products AS p "
        "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:s1 GROUP BY product_id) "
        "AS s1 ON s1.product_id=p.product_id "
        "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:s2 GROUP BY product_id) "
        "AS s2 ON s2.product_id=p.product_id "
        "LEFT JOIN (SELECT product_id, COUNT(*) AS tags FROM (SELECT pi.product_id, qt.productinstance_id FROM "
        "quantitytags AS qt JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id WHERE "
        "(qt.quantity_id=:s1 OR qt.quantity_id=:s2) AND qt.status=0 AND pi.status=0 GROUP BY qt.productinstance_id) "
        "GROUP BY product_id) AS t ON t.product_id=p.product_id WHERE (s1.total>0 OR s2.total>0 OR t.tags>0)",
        // Products no scan counts end at 0 (not NULL).
        "UPDATE quantityproducts SET tagged=IFNULL((SELECT merged FROM srv_mergeproducts m WHERE "
        "m.product_id=quantityproducts.product_id),0), untagged=0, total=IFNULL((SELECT merged FROM srv_mergeproducts m "
        "WHERE m.product_id=quantityproducts.product_id),0), modified=:now, modifiedby=:user WHERE quantity_id=:c",
        "INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, status, created, createdby, "
        "modified, modifiedby) SELECT :c, m.product_id, m.merged, 0, m.merged, 0, :now, :user, :now, :user FROM "
        "srv_mergeproducts m WHERE m.product_id NOT IN (SELECT product_id FROM quantityproducts WHERE quantity_id=:c)",
        "CREATE TEMPORARY TABLE srv_mergetags (productinstance_id INTEGER PRIMARY KEY)",
        "INSERT INTO srv_mergetags (productinstance_id) SELECT qt.productinstance_id FROM quantitytags AS qt "
        "JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id WHERE (qt.quantity_id=:s1 OR "
        "qt.quantity_id=:s2) AND qt.status=0 AND pi.status=0 GROUP BY qt.productinstance_id",
        // Every tag of the set is retired, then the scanned ones are live again.
        "UPDATE quantitytags SET status=CASE WHEN productinstance_id IN (SELECT productinstance_id FROM srv_mergetags) "
        "THEN 0 ELSE 1 END, modified=:now, modifiedby=:user WHERE quantity_id=:c",
        "INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, modified, modifiedby) "
        "SELECT :c, productinstance_id, 0, :now, :user, :now, :user FROM srv_mergetags WHERE productinstance_id NOT IN "
        "(SELECT productinstance_id FROM quantitytags WHERE quantity_id=:c)",
        "UPDATE quantities SET modified=:now, modifiedby=:user WHERE quantity_id=:c",
        "DROP TABLE temp.srv_mergeproducts",
        "DROP TABLE temp.srv_mergetags"};
    for (const QString &sql : statements) {
        if (!run(sql, v, &fault))
            return error("Scans not merged: " + fault);
    }
    return success("mergescans", user_id, device_id);
}

// Reason 0 of each product of a whole-location check holds confirmed minus
// expected; the other reasons start again from 0.
QJsonObject SyncApi::generateDiscrepancies(qint64 stockinventory_id, qint64 user_id, qint64 device_id)
{
    Check check;
    loadCheck(m_store, stockinventory_id, &check);
    if (check.area_id != 0 || check.confirmed <= 0)
        return success("generatediscrepancies", user_id, device_id);
    QString fault;
    const Values v = {{":id", stockinventory_id},
                      {":e", check.expected},
                      {":c", check.confirmed},
                      {":now", Store::now()},
                      {":user", user_id}};
    if (!run("UPDATE stockinventorydiscrepancies SET quantity=0, modified=:now, modifiedby=:user "
             "WHERE stockinventory_id=:id AND quantity<>0",
             v, &fault)
        || !run("INSERT OR REPLACE INTO stockinventorydiscrepancies (stockinventorydiscrepancy_id, stockinventory_id, "
                "product_id, reason, quantity, status, created, createdby, modified, modifiedby) SELECT "
                "d.stockinventorydiscrepancy_id, :id, p.product_id, 0, IFNULL(b.total,0) - IFNULL(a.total,0), 0, "
                "COALESCE(d.created, :now), COALESCE(d.createdby, :user), :now, :user FROM products AS p "
                "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:e "
                "GROUP BY product_id) AS a ON a.product_id=p.product_id "
                "LEFT JOIN (SELECT product_id, SUM(total) AS total FROM quantityproducts WHERE quantity_id=:c "
                "GROUP BY product_id) AS b ON b.product_id=p.product_id "
                "LEFT JOIN (SELECT MIN(stockinventorydiscrepancy_id) AS stockinventorydiscrepancy_id, product_id, "
                "created, createdby FROM stockinventorydiscrepancies WHERE stockinventory_id=:id AND reason=0 "
                "GROUP BY product_id) AS d ON d.product_id=p.product_id "
                "WHERE IFNULL(b.total,0) - IFNULL(a.total,0) <> 0",
                v, &fault))
        return error("Discrepancies not generated: " + fault);
    return success("generatediscrepancies", user_id, device_id);
}

// The confirmed set becomes the location's stock set (or the area's actual
// set), the location's with a history record of cause 2. A check already
// applied is not applied twice.
QJsonObject SyncApi::updateLocation(qint64 stockinventory_id, qint64 user_id, qint64 device_id)
{
    Check check;
    loadCheck(m_store, stockinventory_id, &check);
    Statement sets(m_store.db(), "SELECT IFNULL((SELECT quantity_id FROM locations WHERE location_id=?),0), "
                                 "IFNULL((SELECT actualquantity_id FROM areas WHERE area_id=?),0)");
    sets.bind(1, check.location_id).bind(2, check.area_id);
    sets.next();
    const qint64 target = check.area_id > 0 ? sets.toInt(1) : sets.toInt(0);
    const QString now = Store::now();
    QString fault;
    const Values v = {{":c", check.confirmed}, {":t", target},         {":now", now},
                      {":user", user_id},      {":id", stockinventory_id}, {":location", check.location_id}};

    bool applied = false;
    if (check.area_id == 0) {
        Statement done(m_store.db(), "SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=?");
        done.bind(1, stockinventory_id);
        applied = done.next() && done.toInt(0) > 0;
    }
    if (check.confirmed > 0 && target > 0 && !applied) {
        QStringList statements;
        Values w = v;
        if (check.area_id == 0) {
            if (!run("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, new_quantity, variance, "
                     "status, created, createdby, modified, modifiedby) SELECT :location, 2, :id, o, n, n - o, 0, :now, "
                     ":user, :now, :user FROM (SELECT IFNULL((SELECT SUM(total) FROM quantityproducts WHERE "
                     "quantity_id=:t),0) AS o, IFNULL((SELECT SUM(total) FROM quantityproducts WHERE quantity_id=:c),0) AS n)",
                     v, &fault))
                return error("Location stock not updated: " + fault);
            w.append({":h", m_store.lastInsertId()});
            // A line for each product whose count the copy changes.
            statements
                << "INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, "
                   "variance, status, created, createdby, modified, modifiedby) SELECT :h, product_id, "
                   "SUM(o), SUM(n), SUM(n) - SUM(o), 0, :now, :user, :now, :user FROM (SELECT product_id, total AS o, "
                   "0 AS n FROM quantityproducts WHERE quantity_id=:t UNION ALL SELECT product_id, 0, total FROM "
                   "quantityproducts WHERE quantity_id=:c) GROUP BY product_id HAVING SUM(o)<>SUM(n)";
        }
        // The set's tags that are still here: an item sold or untagged
        // since the scan stays gone.
        const QString counted = QStringLiteral(
            "SELECT c.productinstance_id FROM quantitytags c JOIN productinstances pi ON "
            "pi.productinstance_id=c.productinstance_id AND pi.status=0 LEFT JOIN transponders tr ON "
            "tr.transponder_id=pi.transponder_id WHERE c.quantity_id=:c AND c.status=0 AND IFNULL(tr.status, 0)=0");
        // A product the set holds two rows of (as earlier versions left
        // them) takes the count on its lowest row, the others at zero.
        const QString lowest = QStringLiteral(
            "quantityproduct_id=(SELECT MIN(o.quantityproduct_id) FROM quantityproducts o WHERE o.quantity_id=:t AND "
            "o.product_id=quantityproducts.product_id)");
        statements
            << QStringLiteral("UPDATE quantityproducts SET total=CASE WHEN %1 THEN IFNULL((SELECT SUM(c.total) FROM "
                              "quantityproducts c WHERE c.quantity_id=:c AND c.product_id=quantityproducts.product_id),0) "
                              "ELSE 0 END, tagged=CASE WHEN %1 THEN IFNULL((SELECT SUM(c.tagged) FROM quantityproducts c "
                              "WHERE c.quantity_id=:c AND c.product_id=quantityproducts.product_id),0) ELSE 0 END, "
                              "untagged=CASE WHEN %1 THEN IFNULL((SELECT SUM(c.untagged) FROM quantityproducts c WHERE "
                              "c.quantity_id=:c AND c.product_id=quantityproducts.product_id),0) ELSE 0 END, "
                              "modified=:now, modifiedby=:user WHERE quantity_id=:t")
                   .arg(lowest)
            << "INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, status, created, createdby, "
               "modified, modifiedby) SELECT :t, c.product_id, SUM(c.total), SUM(c.tagged), SUM(c.untagged), 0, :now, "
               ":user, :now, :user FROM quantityproducts c WHERE c.quantity_id=:c AND c.total>0 AND c.product_id NOT IN "
               "(SELECT product_id FROM quantityproducts WHERE quantity_id=:t) GROUP BY c.product_id"
            << QStringLiteral("UPDATE quantitytags SET status=CASE WHEN productinstance_id IN (%1) THEN 0 ELSE 1 END, "
                              "modified=:now, modifiedby=:user WHERE quantity_id=:t AND status<>(CASE WHEN "
                              "productinstance_id IN (%1) THEN 0 ELSE 1 END)")
                   .arg(counted)
            << QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, "
                              "modified, modifiedby) SELECT :t, productinstance_id, 0, :now, :user, :now, :user FROM (%1) "
                              "WHERE productinstance_id NOT IN (SELECT productinstance_id FROM quantitytags WHERE "
                              "quantity_id=:t) GROUP BY productinstance_id")
                   .arg(counted)
            << "UPDATE quantities SET modified=:now, modifiedby=:user WHERE quantity_id=:t";
        for (const QString &sql : qAsConst(statements)) {
            if (!run(sql, w, &fault))
                return error("Location stock not updated: " + fault);
        }
    }
    if (!run("UPDATE stockinventory SET status=8, modified=:now, modifiedby=:user WHERE stockinventory_id=:id", v, &fault))
        return error("Location stock not updated: " + fault);
    if (!m_store.markChanged("stockinventory", stockinventory_id))
        return error("Location stock not updated: " + m_store.lastError());
    return success("updatelocation", user_id, device_id);
}

} // namespace devserver
