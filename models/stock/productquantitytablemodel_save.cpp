// Writing the product quantity table: saving it as a stock set, appending
// it to a location's stock, adding it to or removing it from a location's
// stock with history, and retiring its tags.

#include "productquantitytablemodel.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksql.h"
#include "sync/onceactions.h"

#include <QDebug>
#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *kFailed = "ProductQuantityTableModel: Failed so rolling back";

// What the person is told of a save that wrote nothing.
QString saveFailure()
{
    return Database::failureText(QStringLiteral("The stock could not be saved; nothing was changed."));
}

// The live item of a live transponder.
const char *kItemOfEpc = "SELECT pi.productinstance_id FROM productinstances AS pi JOIN transponders AS t "
                         "ON pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND pi.status=0 AND "
                         "t.status=0 LIMIT 1";

bool settingOn(const char *key)
{
    return SettingsStore::read(QLatin1String(key)).toBool();
}

} // namespace

// ---- save ----

void ProductQuantityTableModel::save()
{
    qDebug() << "ProductQuantityTableModel save";
    // A table of a location's stock changes that location's stock.
    if (m_location_id != 0) {
        if (const QString refused = Permissions::writeRefusal(QStringLiteral("locations"), m_location_id); !refused.isEmpty()) {
            emit saveFailed(refused);
            return;
        }
    }
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    // Copies: nothing the table does while saving changes what is written.
    const QMap<int, Record> rows = m_data;
    const QStringList epcs = m_addedepcs;
    if (m_quantity_id < 0) {
        // The combined views of several locations are not a stock set.
        qDebug() << "ProductQuantityTableModel save refused: the table shows a combined view" << m_quantity_id;
        emit saveFailed(QStringLiteral("ProductQuantityTableModel: this view of several locations cannot be saved"));
        return;
    }
    QSqlDatabase db = Database::connection();
    // A savepoint, so that a caller's transaction holds the set with its
    // own writes.
    StockSql::Savepoint savepoint(db, "quantitysave");
    if (!savepoint.began()) {
        qDebug() << kFailed;
        emit saveFailed(saveFailure());
        return;
    }

    const QuantityTable::SaveLog log{"ProductQuantityTableModel", kItemOfEpc, true};
    // A set created by a failed save is rolled back with it: the table keeps
    // the id it had.
    int quantity_id = m_quantity_id;
    bool written = false;
    if (m_location_id != 0 && m_quantity_id > 0 && m_loadedset == m_quantity_id) {
        // A location's set as loaded takes what changed since: the rows
        // typed (one typed back to its count confirms it), the rows taken
        // off (to zero), the tags added and taken off, with their history.
        // What another device moved meanwhile in the other rows stays.
        const QString quantity = QStringLiteral("quantity"), orig = QStringLiteral("origquantity");
        QMap<int, Record> changed;
        qint64 oldTotal = 0, newTotal = 0;
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
            const int q = it.value().value(quantity).toInt();
            const int o = it.value().value(orig).toInt();
            oldTotal += o;
            newTotal += q;
            if (q != o || it.value().contains(QuantityTable::kEditMark))
                changed.insert(it.key(), Record{{quantity, q}, {orig, o}});
        }
        for (auto it = m_loadedcounts.constBegin(); it != m_loadedcounts.constEnd(); ++it) {
            if (rows.contains(it.key()) || it.value() == 0)
                continue;
            oldTotal += it.value();
            changed.insert(it.key(), Record{{quantity, 0}, {orig, it.value()}});
        }
        const QSet<QString> now_epcs(epcs.constBegin(), epcs.constEnd());
        QStringList added, dropped;
        for (const QString &epc : epcs)
            if (!m_loadedepcs.contains(epc))
                added.append(epc);
        for (const QString &epc : qAsConst(m_loadedepcs))
            if (!now_epcs.contains(epc))
                dropped.append(epc);
        written = QuantityTable::writeChanges(db, quantity_id, changed, oldTotal, newTotal, added, dropped,
                                              m_location_id, user, now, log);
    } else {
        written = QuantityTable::writeSavedSet(db, &quantity_id, rows, epcs, m_location_id, user, now, log);
    }
    if (!savepoint.release(written)) {
        qDebug() << kFailed;
        emit saveFailed(saveFailure());
        return;
    }
    // The new set is published once it is written, so that autoload
    // reloads it as saved rather than empty.
    if (quantity_id != m_quantity_id)
        setQuantity_id(quantity_id);
    qDebug() << "ProductQuantityTableModel: saveSuccessful";
    emit saveSuccessful();
}

// ---- append to a location's stock ----

void ProductQuantityTableModel::appendToLocationStock(int location_id)
{
    qDebug() << "ProductQuantityTableModel::appendToLocationStock location_id: " << location_id;
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlDatabase db = Database::connection();
    const int quantity_id = QuantityTable::locationSet(db, location_id);
    if (quantity_id == 0) {
        qDebug() << "ERROR: No Quantity ID for Location: " << location_id;
        return;
    }
    QMap<int, int> counts;
    qint64 oldTotal = 0;
    QStringList epcs;
    if (!QuantityTable::readSet(db, quantity_id, &counts, &oldTotal, &epcs))
        return;
    qDebug() << "m_data: " << m_data.size() << "records";
    qDebug() << "m_totalquantity: " << m_totalquantity;
    qDebug() << "m_addedepcs: " << m_addedepcs.size() << "EPCs";

    // The history and the stock-set rewrite are one transaction, so the
    // history never records a change that did not happen.
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "ProductQuantityTableModel:appendToLocationStock Failed so rolling back" << error;
        return;
    }
    QString err;
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, user, now, &err);
    bool ok = entry != 0;
    if (!ok)
        qDebug() << "ERROR: appendToLocationStock unable to INSERT INTO locationhistory: " << err;
    else
        QuantityTable::logEntry(location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, now, user, entry);
    StockSql::SetWriter lines(db, user, now);
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        const int q = it.value().value(QStringLiteral("quantity")).toInt();
        const int old = counts.value(it.key(), 0);
        int sum = old;
        if (ok && !QuantityTable::addToCount(it.key(), old, q, &sum, &err)) {
            qDebug() << "ERROR: appendToLocationStock:" << err;
            ok = false;
        }
        counts[it.key()] = sum;
        if (ok && !lines.historyLine(entry, it.key(), old, sum, &err)) {
            qDebug() << "ERROR: appendToLocationStock unable to INSERT INTO locationhistoryproducts: " << err;
            ok = false;
        }
    }
    epcs.append(m_addedepcs);
    if (ok) {
        // The stock-set writer's user is the one of the settings store.
        const int setUser = StockSql::settingsUserId();
        if (setUser == 0) {
            qDebug() << "ERROR: updateQuantity unable to find user_id";
            ok = false;
        } else {
            ok = StockSql::rewriteSet(db, quantity_id, counts, epcs, setUser, now, &err);
        }
    }
    if (ok) {
        ok = db.commit();
        qDebug() << "ProductQuantityTableModel:appendToLocationStock Attempted commit, outcome: " << ok;
    }
    if (!ok) {
        db.rollback();
        qDebug() << "ProductQuantityTableModel:appendToLocationStock Failed so rolling back";
    }
}

// ---- stock add and remove ----

bool ProductQuantityTableModel::stockAdd(int location_id, int causeval, int primary_id)
{
    return changeLocationStock(location_id, causeval, primary_id, true);
}

bool ProductQuantityTableModel::stockRemove(int location_id, int causeval, int primary_id)
{
    return changeLocationStock(location_id, causeval, primary_id, false);
}

bool ProductQuantityTableModel::changeLocationStock(int location_id, int causeval, int primary_id, bool add)
{
    const char *name = add ? "ProductQuantityTableModel::stockAdd()" : "ProductQuantityTableModel::stockRemove()";
    qDebug() << name << "start";
    if (location_id == 0)
        return false;
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlDatabase db = Database::connection();
    StockSql::Savepoint savepoint(db, "stockchange");
    if (!savepoint.began()) {
        qDebug() << name << "unable to begin a transaction";
        return false;
    }
    bool ok = true;
    const int quantity_id = QuantityTable::locationSet(db, location_id, &ok);
    if (quantity_id == 0) {
        qDebug() << name << "no stock set for location" << location_id;
        savepoint.release(false);
        return false;
    }
    if (!add) {
        if (causeval == 1 && settingOn("planogramfromshipments"))
            ok = takeTagsFromPlanograms(db, user, now) && ok;
        qDebug() << "ProductQuantityTableModel::stockRemove() locationquantity_id: " << quantity_id;
    }

    struct Work
    {
        int locationold = 0, locationnew = 0, orderold = 0, ordernew = 0, stockreturned = 0;
    };
    // The table's rows of the location, and the location's total: a write
    // of a few rows reads and writes those rows only.
    QMap<int, Work> stockdata;
    qint64 locationTotal = 0;
    {
        QStringList ids;
        ids.reserve(m_data.size());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
            ids << QString::number(it.key());
        QSqlQuery sum(db);
        sum.setForwardOnly(true);
        sum.prepare(QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=:quantity_id"));
        sum.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!sum.exec() || !sum.next()) {
            qDebug() << "ProductQuantityTableModel: Query failed" << sum.lastQuery() << sum.lastError().text();
            ok = false;
        } else {
            locationTotal = sum.value(0).toLongLong();
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=:quantity_id AND "
                                 "total != 0 AND product_id IN (SELECT value FROM json_each(:ids))"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        q.bindValue(QStringLiteral(":ids"), QStringLiteral("[%1]").arg(ids.join(QLatin1Char(','))));
        if (!q.exec()) {
            qDebug() << "ProductQuantityTableModel: Query failed" << q.lastQuery() << q.lastError().text();
            ok = false;
        }
        while (q.next()) {
            Work &w = stockdata[q.value(0).toInt()];
            w.locationold += q.value(1).toInt();
            w.locationnew = w.locationold;
            w.stockreturned = add ? w.locationold : 0;
        }
    }

    // Tagged units of the table that are not to be moved here: a
    // shipment's (cause 1) tags that are sold, whose units left already (at
    // a check-in, sold since the packing: they did not arrive); a sale's
    // tags on their way in a packed shipment (their units left the sender
    // with the packing).
    QMap<int, int> absent;
    if (add)
        m_notarrived.clear();
    const bool shipment = causeval == 1;
    if ((shipment || (!add && causeval == 3)) && !m_addedepcs.isEmpty()) {
        QSqlQuery t(db);
        t.setForwardOnly(true);
        if (shipment) {
            t.prepare(QStringLiteral("SELECT pi.product_id, tr.epc, IFNULL(p.title, '') FROM transponders tr JOIN "
                                     "productinstances pi ON pi.transponder_id=tr.transponder_id LEFT JOIN products p ON "
                                     "p.product_id=pi.product_id WHERE tr.epc IN (%1) AND (tr.status<>0 OR pi.status<>0) "
                                     "GROUP BY pi.productinstance_id ORDER BY tr.epc")
                          .arg(StockSql::epcInList(m_addedepcs, name)));
        } else {
            t.prepare(QStringLiteral(
                          "SELECT pi.product_id, tr.epc, '' FROM transponders tr JOIN productinstances pi ON "
                          "pi.transponder_id=tr.transponder_id WHERE tr.epc IN (%1) AND tr.status=0 AND pi.status=0 AND "
                          "NOT EXISTS (SELECT 1 FROM quantitytags h WHERE h.quantity_id=:here AND "
                          "h.productinstance_id=pi.productinstance_id AND h.status=0) AND EXISTS (SELECT 1 FROM "
                          "quantitytags s JOIN shipments sh ON sh.quantity_id=s.quantity_id AND sh.status=0 AND "
                          "sh.quantity_id<>0 WHERE s.productinstance_id=pi.productinstance_id AND s.status=0 AND %2 "
                          "BETWEEN 2 AND 4) GROUP BY pi.productinstance_id")
                          .arg(StockSql::epcInList(m_addedepcs, name),
                               StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"),
                                                               QStringLiteral("sh.shipment_id"))));
            t.bindValue(QStringLiteral(":here"), quantity_id);
        }
        if (!t.exec()) {
            qDebug() << name << "the table's tags could not be read:" << t.lastError().text();
            ok = false;
        }
        while (t.next()) {
            ++absent[t.value(0).toInt()];
            if (add && shipment)
                m_notarrived << QStringLiteral("%1 (%2)").arg(t.value(1).toString(), t.value(2).toString());
        }
    }

    QMap<int, int> corrections;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        const int p = it.key();
        const int listed = it.value().value(QStringLiteral("quantity")).toInt();
        const int q = listed > 0 ? qMax(0, listed - absent.value(p)) : listed;
        const int o = it.value().value(QStringLiteral("origquantity")).toInt();
        const bool held = stockdata.contains(p);
        Work &w = stockdata[p];
        if (add) {
            // A check-in is a movement of its quantity, whatever the count
            // held (below zero too); a negative one never takes it below 0
            // nor lower than it was.
            w.locationnew = q >= 0 ? w.locationold + q : qMax(qMin(w.locationold, 0), w.locationold + q);
            w.orderold = q;
            w.ordernew = 0;
            w.stockreturned = w.locationold + q;
        } else {
            w.orderold = o;
            w.ordernew = q;
            w.stockreturned = 0;
            if (held) {
                int n = w.locationold - q;
                // A count already below zero is the sum of its movements:
                // a sale onto it is one more, not a correction.
                if (n < 0 && w.locationold >= 0) {
                    corrections[p] = q;
                    n = 0;
                }
                w.locationnew = n;
            } else {
                // A removal never creates stock: what the location does not
                // hold is corrected up to the removed count and ends at 0.
                if (q > 0)
                    corrections[p] = q;
                w.locationnew = 0;
            }
        }
    }

    QString err;
    StockSql::SetWriter writer(db, user, now);
    if (!corrections.isEmpty()) {
        // The rows of the location off the table keep their counts.
        const qint64 totalold = locationTotal;
        qint64 totalnew = locationTotal;
        for (auto it = corrections.constBegin(); it != corrections.constEnd(); ++it)
            totalnew += qint64(it.value()) - stockdata.value(it.key()).locationold;
        qDebug() << "totalold: " << totalold;
        qDebug() << "totalnew: " << totalnew;
        qDebug() << "corrections: " << corrections;
        const int cause = causeval == 3 ? 9 : (causeval == 1 ? 8 : 7);
        const int entry = StockSql::insertHistory(db, location_id, totalold, totalnew, cause, primary_id, user, now, &err);
        if (entry == 0) {
            qDebug() << "ProductQuantityTableModel: Query failed" << "INSERT INTO locationhistory" << err;
            ok = false;
        } else {
            for (auto it = corrections.constBegin(); it != corrections.constEnd(); ++it) {
                const int old = stockdata.value(it.key()).locationold;
                if (old == it.value())
                    continue;
                if (!writer.historyLine(entry, it.key(), old, it.value(), &err)) {
                    qDebug() << "ProductQuantityTableModel: Query failed" << "INSERT INTO locationhistoryproducts" << err;
                    ok = false;
                }
            }
        }
    }

    auto start = [&](int p, const Work &w) { return corrections.contains(p) ? corrections.value(p) : w.locationold; };
    qint64 totalold = locationTotal, totalnew = locationTotal;
    QStringList dump;
    for (auto it = stockdata.constBegin(); it != stockdata.constEnd(); ++it) {
        totalold += qint64(start(it.key(), it.value())) - it.value().locationold;
        totalnew += qint64(it.value().locationnew) - it.value().locationold;
        dump << QStringLiteral("%1:{locationold %2, locationnew %3, orderold %4, ordernew %5, stockreturned %6}")
                    .arg(it.key())
                    .arg(it.value().locationold)
                    .arg(it.value().locationnew)
                    .arg(it.value().orderold)
                    .arg(it.value().ordernew)
                    .arg(it.value().stockreturned);
    }
    qDebug() << "totalold: " << totalold;
    qDebug() << "totalnew: " << totalnew;
    qDebug() << "stockdata: " << (dump.size() > 200 ? QStringLiteral("%1 products").arg(dump.size()) : dump.join(QStringLiteral(", ")));
    const int entry = StockSql::insertHistory(db, location_id, totalold, totalnew, causeval, primary_id, user, now, &err);
    if (entry == 0) {
        qDebug() << "ProductQuantityTableModel: Query failed" << "INSERT INTO locationhistory" << err;
        ok = false;
    }

    if (add)
        setProcessingmessage(QStringLiteral("Updating location stock and history (%1 rows)").arg(stockdata.size()));
    for (auto it = stockdata.constBegin(); it != stockdata.constEnd(); ++it) {
        const int s = start(it.key(), it.value());
        const int n = it.value().locationnew;
        if (n == s)
            continue;
        qDebug() << "SQL: " << "upsert quantityproducts quantity_id" << quantity_id << "product_id" << it.key()
                 << "total" << n;
        if (!writer.product(quantity_id, it.key(), 0, n, n, &err, corrections.contains(it.key()))) {
            qDebug() << "ProductQuantityTableModel: Query failed" << "upsert quantityproducts" << err;
            ok = false;
        }
        if (entry != 0 && !writer.historyLine(entry, it.key(), s, n, &err)) {
            qDebug() << "ProductQuantityTableModel: Query failed" << "INSERT INTO locationhistoryproducts" << err;
            ok = false;
        }
    }

    ok = savepoint.release(ok);
    if (add)
        qDebug() << "ProductQuantityTableModel:stockAdd Attempted commit, outcome: " << ok;
    if (!ok) {
        if (add)
            qDebug() << "ProductQuantityTableModel:stockAdd Failed so rolling back";
        else
            qDebug() << "ProductQuantityTableModel:stockRemove Failed so rolling back";
        return false;
    }
    if (add)
        qDebug() << "ProductQuantityTableModel:stockAdd saveSuccessful";
    return true;
}

// ---- retiring tags ----

bool ProductQuantityTableModel::markTagsSold(bool confirm, bool unitsTaken)
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("transponders")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return false;
    }
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlDatabase db = Database::connection();
    const QString in = StockSql::epcInList(m_addedepcs, "ProductQuantityTableModel::markTagsSold");

    // Where the tags are still counted: only live tag rows of a live
    // location's current set, each item once.
    struct Holding
    {
        int location_id, quantity_id, product_id, quantity;
    };
    QList<Holding> holdings;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = QStringLiteral(
            "SELECT l.location_id, l.quantity_id, pi.product_id, COUNT(DISTINCT qt.productinstance_id) AS quantity "
            "FROM locations AS l JOIN quantitytags AS qt ON qt.quantity_id=l.quantity_id AND qt.status=0 "
            "JOIN productinstances AS pi ON pi.productinstance_id=qt.productinstance_id "
            "JOIN transponders AS t ON t.transponder_id=pi.transponder_id "
            "WHERE l.status=0 AND l.quantity_id != 0 AND t.status=0 AND t.epc IN (%1) "
            "GROUP BY l.location_id, pi.product_id ORDER BY l.location_id, pi.product_id").arg(in);
        // A live item that no live set lists, whose row a location's
        // current set retired (a check that missed it, a typed total) and
        // that left for no shipment, transfer or other location: it is
        // still there, its sale that location's: the table's own location
        // if it is one of them, else where it was counted last.
        const QString retired = QStringLiteral(
            "SELECT l.location_id, l.quantity_id, pi.product_id, COUNT(DISTINCT pi.productinstance_id) "
            "FROM productinstances AS pi JOIN transponders AS t ON t.transponder_id=pi.transponder_id "
            "JOIN quantitytags AS qt ON qt.quantitytag_id=(SELECT r.quantitytag_id FROM quantitytags AS r JOIN "
            "locations AS rl ON rl.quantity_id=r.quantity_id AND rl.status=0 AND rl.quantity_id != 0 WHERE "
            "r.productinstance_id=pi.productinstance_id AND r.status<>0 ORDER BY rl.location_id=%2 DESC, r.modified DESC, "
            "r.quantitytag_id DESC LIMIT 1) JOIN locations AS l ON l.quantity_id=qt.quantity_id AND l.status=0 "
            "WHERE t.status=0 AND pi.status=0 AND t.epc IN (%1) AND NOT EXISTS (SELECT 1 FROM quantitytags AS o "
            "WHERE o.productinstance_id=pi.productinstance_id AND o.status=0 AND o.quantity_id != 0 AND %3) "
            "GROUP BY l.location_id, pi.product_id ORDER BY l.location_id, pi.product_id")
            .arg(in)
            .arg(m_location_id)
            .arg(StockSql::holdingSet("o"));
        QSqlQuery r(db);
        r.setForwardOnly(true);
        if (q.exec(sql) && r.exec(retired)) {
            while (q.next())
                holdings.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
            while (r.next()) {
                const Holding h{r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt()};
                auto same = std::find_if(holdings.begin(), holdings.end(), [&](const Holding &o) {
                    return o.location_id == h.location_id && o.product_id == h.product_id;
                });
                if (same != holdings.end())
                    same->quantity += h.quantity;
                else
                    holdings.append(h);
            }
        } else {
            // Unknown holdings are not "held nowhere": nothing is retired.
            qDebug() << "ProductQuantityTableModel::markTagsSold holdings failed:" << q.lastError().text()
                     << r.lastError().text();
            setRemovestockconfirm(false);
            setRemoveplanogramconfirm(false);
            setRemovestockvalues(QStringList());
            emit saveFailed(QStringLiteral("ProductQuantityTableModel: marking the tags sold failed, nothing was changed"));
            return false;
        }
    }

    if (!holdings.isEmpty() && !confirm) {
        setRemovestockvalues(m_addedepcs);
        return false;
    }

    // A tag sold or untagged first on another device is taken back at the sync.
    OnceActions::Action once(db);
    once.claimTags(m_addedepcs, QStringLiteral("Tag %1 was already sold or untagged on another device: it left the "
                                               "stock once."));
    StockSql::Savepoint savepoint(db, "marktagssold");
    bool ok = savepoint.began();
    if (!ok)
        qDebug() << "ProductQuantityTableModel::markTagsSold unable to begin a transaction";
    auto run = [&](QSqlQuery &q) {
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        if (!q.exec()) {
            ok = false;
            return false;
        }
        return true;
    };

    if (ok && m_removestockconfirm) {
        QHash<int, int> entries;      // location -> history entry
        QHash<int, int> entrySets;    // location -> its stock set
        QList<int> entryOrder;
        StockSql::SetWriter writer(db, user, now);
        QString err;
        QSqlQuery count(db), touch(db);
        count.prepare(QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=:quantity_id "
                                     "AND product_id=:product_id"));
        touch.prepare(QStringLiteral("UPDATE quantities SET modified=:modified, modifiedby=:modifiedby WHERE "
                                     "quantity_id=:quantity_id"));
        // Each holding's count before (d), where the sale starts from and
        // where it ends. A count that holds fewer than the tags sold is
        // first corrected up to them, as a sale on the order page does, so
        // that the sale is a movement of its own that a later set keeps.
        struct Step
        {
            Holding h;
            int d, from, n;
        };
        QList<Step> steps;
        QHash<int, qint64> raised; // location -> what its correction adds
        for (const Holding &h : qAsConst(holdings)) {
            count.bindValue(QStringLiteral(":quantity_id"), h.quantity_id);
            count.bindValue(QStringLiteral(":product_id"), h.product_id);
            int d = 0;
            if (count.exec() && count.next())
                d = count.value(0).toInt();
            else
                ok = false;
            count.finish();
            // A count below zero moves on from where it is.
            const int from = d >= 0 && d < h.quantity ? h.quantity : d;
            steps.append({h, d, from, from - h.quantity});
            raised[h.location_id] += qint64(from) - d;
        }
        QHash<int, int> corrections; // location -> its correction entry
        for (const Step &s : qAsConst(steps)) {
            if (s.from == s.d)
                continue;
            if (!corrections.contains(s.h.location_id)) {
                bool read = true;
                const qint64 old = StockSql::setTotal(db, s.h.quantity_id, &read);
                ok = ok && read;
                const int entry = StockSql::insertHistory(db, s.h.location_id, old, old + raised.value(s.h.location_id),
                                                          7, s.h.location_id, user, now, &err);
                if (entry == 0)
                    ok = false;
                corrections.insert(s.h.location_id, entry);
            }
            const int entry = corrections.value(s.h.location_id);
            if (entry != 0 && !writer.historyLine(entry, s.h.product_id, s.d, s.from, &err))
                ok = false;
        }
        for (const Step &s : qAsConst(steps)) {
            const Holding &h = s.h;
            if (s.n != s.from) {
                if (!entries.contains(h.location_id)) {
                    bool read = true;
                    const qint64 old = StockSql::setTotal(db, h.quantity_id, &read) + raised.value(h.location_id);
                    ok = ok && read;
                    const int entry = StockSql::insertHistory(db, h.location_id, old, 0, m_untagcause, h.location_id,
                                                              user, now, &err);
                    if (entry == 0)
                        ok = false;
                    entries.insert(h.location_id, entry);
                    entrySets.insert(h.location_id, h.quantity_id);
                    entryOrder.append(h.location_id);
                }
                const int entry = entries.value(h.location_id);
                if (entry != 0 && !writer.historyLine(entry, h.product_id, s.from, s.n, &err))
                    ok = false;
            }
            touch.bindValue(QStringLiteral(":quantity_id"), h.quantity_id);
            run(touch);
            // A corrected count the sale took back to where it was still moved.
            if (!writer.product(h.quantity_id, h.product_id, 0, s.n, s.n, &err, s.from != s.d))
                ok = false;
        }
        QSqlQuery close(db);
        close.prepare(QStringLiteral("UPDATE locationhistory SET new_quantity=:new_quantity, "
                                     "variance=:new_quantity2-old_quantity WHERE locationhistory_id=:id"));
        for (int location : qAsConst(entryOrder)) {
            const int entry = entries.value(location);
            if (entry == 0)
                continue;
            bool read = true;
            const qint64 total = StockSql::setTotal(db, entrySets.value(location), &read);
            ok = ok && read;
            close.bindValue(QStringLiteral(":new_quantity"), total);
            close.bindValue(QStringLiteral(":new_quantity2"), total);
            close.bindValue(QStringLiteral(":id"), entry);
            if (!close.exec())
                ok = false;
        }
    }

    // The tags' rows leave the locations' sets with their units: lowered
    // here, or by the caller's sale before.
    if (ok && (m_removestockconfirm || unitsTaken)) {
        QSqlQuery tags(db);
        tags.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                    "WHERE productinstance_id IN (SELECT pi.productinstance_id FROM productinstances AS "
                                    "pi JOIN transponders AS t ON t.transponder_id=pi.transponder_id WHERE t.epc IN "
                                    "(%1)) AND quantity_id IN (SELECT quantity_id FROM locations WHERE status=0 AND "
                                    "quantity_id != 0)")
                         .arg(in));
        qDebug() << tags.lastQuery().left(300);
        run(tags);
    }

    if (ok && settingOn("planogramfromsales"))
        ok = takeTagsFromPlanograms(db, user, now, true) && ok;

    if (ok) {
        QSqlQuery a(db);
        a.prepare(QStringLiteral("UPDATE transponders SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE epc IN (%1)").arg(in));
        qDebug() << a.lastQuery().left(300);
        if (!run(a)) {
            qDebug() << "markTagsSoldA QUERY FAILED: " << a.lastQuery().left(300);
            qDebug() << "markTagsSoldA FAILED ERROR: " << a.lastError().text();
        }
    }
    if (ok) {
        QSqlQuery b(db);
        b.prepare(QStringLiteral("UPDATE productinstances SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE transponder_id IN (SELECT transponder_id FROM transponders WHERE epc IN (%1))")
                      .arg(in));
        qDebug() << b.lastQuery().left(300);
        if (!run(b)) {
            qDebug() << "markTagsSoldB QUERY FAILED: " << b.lastQuery().left(300);
            qDebug() << "markTagsSoldB FAILED ERROR: " << b.lastError().text();
        }
    }
    ok = savepoint.release(ok && once.keep());
    if (!ok)
        qDebug() << "ProductQuantityTableModel::markTagsSold Failed so rolling back";

    setRemovestockconfirm(false);
    setRemoveplanogramconfirm(false);
    setRemovestockvalues(QStringList());
    if (ok)
        emit saveSuccessful();
    else
        emit saveFailed(QStringLiteral("ProductQuantityTableModel: marking the tags sold failed, nothing was changed"));
    return ok;
}
