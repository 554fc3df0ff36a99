// Devices at one shop, each with a database of its own, and the local
// server: stock moved on several devices between their syncs stays in the
// count. Movements go through the models the pages use (a sale, a shipment
// check-in, a label print that adds stock). Whoever syncs first, the count
// ends as its first value plus every movement, on the server and on every
// device, and the server's history lines of the product chain from it.
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "labels/printerwidget.h"
#include "platform/spooler/standinspooler.h"
#include "models/locations/planogramquantitytablemodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/stock/locationhistorymodel.h"
#include "models/stock/locationsquantitiestablemodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "models/stock/stockinventorymodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "sync/serverclock.h"
#include "app/core/ravelclock.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/fulldisk.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <QRegularExpression>
#include <QScopeGuard>
#include <memory>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

const int kShop = 1; // the demo's Kensington Shop

// What a device is told of a packed tag: its sale here met a packing made
// on another device, or its packing or cancel here met a sale made there.
const QLatin1String kPackedElsewhere("sold here, was also packed from");
const QLatin1String kSoldElsewhere("here, was also sold");

struct Device
{
    QString name;
    QString path; // its database file
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    RavelSyncController *controller = nullptr;
    qint64 skew = 0; // how far its clock is off, in ms
    // Its corrected time against the steady clock, while its program runs
    // (running): a wall clock moved then moves no stamp.
    qint64 anchor = 0;
    bool running = false;
    // Its system started again: what it kept against the steady clock holds no more.
    bool booted = false;
};

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

// The time the device in use stamps its rows with.
QString deviceNow()
{
    return RavelClock::storedNow();
}

// How a script's sale of a tag sells it ("x", "x7", "x8", "x9", "qx"), in
// a row's name.
QLatin1String soldBy(const char *page)
{
    return QLatin1String(page[0] == 'q'   ? "by the order page"
                         : page[1] == '7' ? "as an untracked sale"
                         : page[1] == '8' ? "as an untracked transfer"
                         : page[1] == '9' ? "as defective"
                                          : "by the sales page");
}

} // namespace

class TestCountMovements : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    CuttingProxy m_proxy;
    Device m_devices[3];
    int m_tags = 0;
    QHash<QString, QString> m_printed; // the last tag each device's label run made
    AppSettings *m_session = nullptr; // a session syncing by single messages
    QSet<int> m_doubled; // products the server was given a second row of
    QHash<QString, qint64> m_checks; // the last stock check scanned on each device
    QString m_scannedAt; // when the last scan was saved
    QMetaObject::Connection m_fallBack; // a last synchronisation held back in a second (X'Y)
    Device *m_inUse = nullptr;
    bool m_keepOpen = false; // the device in use keeps its database open for its next step
    bool m_listedInTime = false; // the case's history lists each line after a check's count later than it
    // A text built with more arguments than its format has places (the
    // rows' names and scripts, and the program's own): a case fails on it.
    std::unique_ptr<LogCapture> m_argMissing;

    void noArgumentMissing()
    {
        const QStringList missing = m_argMissing ? m_argMissing->take() : QStringList();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The shop's last check waiting for its completion (stage 7), as the
    // device in use holds it.
    static int waitingCheck()
    {
        return scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE status=7 AND location_id=?", {kShop})
            .toInt();
    }

    Device *device(QChar name)
    {
        for (Device &d : m_devices) {
            if (d.name == name)
                return &d;
        }
        return nullptr;
    }

    // Every clock right again, as each device measures it.
    void setClocksRight()
    {
        for (Device &d : m_devices) {
            d.skew = 0;
            d.running = false;
            if (use(d))
                exec("UPDATE ravel_localstate SET clockoffset=0, clockanchor=NULL");
        }
        RavelClock::setSkewMs(0);
        RavelClock::setServerOffsetMs(0);
        for (Device &d : m_devices)
            d.running = false;
        if (m_inUse)
            m_inUse->running = true;
    }

    // The program works on `device`: its database, its last sync, its user.
    bool use(Device &device)
    {
        // A program keeps its database open between its own steps.
        if (m_keepOpen && m_inUse == &device && QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen()) {
            SessionState::setLastSynced(device.lastSynced);
            SessionState::setUserId(device.controller->user_id());
            LocalChanges::setAuthor(device.controller->user_id());
            return true;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            if (db.isOpen())
                db.close();
        }
        // Each device's program keeps its own corrected time.
        if (m_inUse) {
            m_inUse->anchor = RavelClock::storedAnchorMs();
            m_inUse->running = true;
        }
        m_inUse = nullptr;
        RavelClock::setSkewMs(device.skew);
        if (!Database::openDefault(device.path))
            return false;
        if (device.booted && !device.running) {
            exec("UPDATE ravel_localstate SET clockanchor=NULL");
            RavelClock::setServerOffsetMs(scalar("SELECT clockoffset FROM ravel_localstate").toLongLong());
        }
        device.booted = false;
        if (device.running)
            RavelClock::setStoredAnchorMs(device.anchor);
        m_inUse = &device;
        SessionState::setLastSynced(device.lastSynced);
        SessionState::setUserId(device.controller->user_id());
        LocalChanges::setAuthor(device.controller->user_id());
        return true;
    }

    // One operation on `device` to its end; the synchronisation time moves
    // as the program moves it.
    bool run(Device &device, const QString &operation, bool mayFail = false, int primaryid = 0)
    {
        if (!use(device))
            return false;
        RavelSyncController &c = *device.controller;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, primaryid);
        if (!done.wait(60000) || (operation == "login" && c.processing() && !done.wait(60000)))
            return false;
        if (!c.lastOperationSucceeded()) {
            if (!mayFail)
                qWarning() << device.name << operation << "failed:" << c.errormsg();
            return mayFail;
        }
        if (!c.rowsHeldBack())
            device.lastSynced = ServerClock::syncedSince(c.operationStarted().toUTC()).toString("yyyy-MM-dd HH:mm:ss");
        return true;
    }

    // `device` syncs by single messages, as a handheld with the multi-part
    // sync off does: its session logs in at the first, which syncs, then
    // each is one press of Sync. `loseSending`: the answer to the message
    // that sends the changes is lost (the sync fails); `cutArmed`: the
    // caller arms that cut itself.
    bool syncSingle(Device &device, bool loseSending = false, bool unheard = false, bool cutArmed = false)
    {
        if (!use(device))
            return false;
        // The session is the device's user's: another user's logs in anew.
        if (m_session && m_session->username() != device.controller->username()) {
            delete m_session;
            m_session = nullptr;
        }
        if (!m_session) {
            m_session = new AppSettings;
            m_session->setMultipartsync(false);
            m_session->setUsername(device.controller->username());
            m_session->setPassword(device.controller->password());
        }
        AppSettings &s = *m_session;
        SessionState::setLastSynced(device.lastSynced);
        s.setDevice_id(device.controller->device_id());
        s.setLocation_id(kShop); // the handheld works at the shop
        QSignalSpy home(&s, &AppSettings::showHome);
        if (loseSending) {
            // Its download goes first; the message after it is cut.
            if (!s.loggedIn())
                return false;
        }
        if (loseSending && !cutArmed) {
            m_proxy.beforeRequest("POST / ", [this, unheard] {
                m_proxy.arm("POST / ", 0);
                // `unheard`: the server stores nothing of it either.
                if (unheard)
                    m_proxy.beforeRequest("POST / ", [this] { m_server.fail(DevServerProcess::ErrorReply); });
            });
        }
        const int cuts = m_proxy.cuts();
        s.postMessage(s.loggedIn() ? QStringLiteral("sync") : QStringLiteral("login"));
        const bool rested = QTest::qWaitFor(
            [&] {
                return (home.count() || (loseSending && m_proxy.cuts() > cuts)) && !s.isWaiting() && !s.isSyncing()
                       && s.synccontroller()->operation().isEmpty();
            },
            60000);
        if (loseSending)
            return rested && m_proxy.cuts() == cuts + 1 && !s.errormsg().isEmpty();
        if (!rested || !s.errormsg().isEmpty()) {
            qWarning() << device.name << "single-message sync failed:" << s.errormsg();
            return false;
        }
        device.lastSynced = SessionState::lastSynced();
        return true;
    }

    // The count of `product` at the shop as `device` shows it: the
    // location's stock loaded as the pages load it.
    int shown(Device &device, int product)
    {
        if (!use(device))
            return -1;
        ProductQuantityTableModel m;
        m.loadLocation(kShop);
        return m.getQuantity(product);
    }

    // The server's row of `product` at the shop holds `total` (SQL text),
    // untagged, as changed now.
    bool serverHolds(int product, const QString &total)
    {
        const QString row = QStringLiteral("(SELECT qp.quantityproduct_id FROM quantityproducts qp JOIN locations l ON "
                                           "l.quantity_id=qp.quantity_id WHERE l.location_id=%1 AND qp.product_id=%2)")
                                .arg(kShop)
                                .arg(product);
        return m_server.storeExec(QStringLiteral("UPDATE quantityproducts SET total=%1, untagged=%1, tagged=0, "
                                                 "modified=? WHERE quantityproduct_id=%2")
                                      .arg(total, row),
                                  {now()})
               && m_server.storeExec(QStringLiteral("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                                    "'quantityproducts', %1, ?")
                                         .arg(row),
                                     {now()});
    }

    int serverTotal(int product)
    {
        return m_server
            .storeRows("SELECT SUM(qp.total) FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                       "WHERE l.location_id=? AND qp.product_id=?",
                       {kShop, product})
            .value(0)
            .toInt();
    }

    // A movement of `product` on `device` through the models: a sale of n
    // ("-n"), a shipment check-in of n ("+n") or a label printed with
    // "increase this location's stock" ("p", one unit).
    // The lines a scan held when saved on `device`, by check (its ravel_scanheld
    // notes but that of a copy awaiting its put-back).
    QStringList scanHeld(Device &device)
    {
        QStringList notes;
        if (!use(device))
            return notes;
        QSqlQuery q;
        if (q.exec("SELECT checkid||':'||line FROM ravel_scanheld WHERE line<>0 ORDER BY checkid, line")) {
            while (q.next())
                notes << q.value(0).toString();
        }
        return notes;
    }

    bool move(Device &device, const QString &what, int product)
    {
        if (!use(device))
            return false;
        if (what.startsWith(QLatin1String("q-"))) {
            // An order of n at the shop, as the order page saves it.
            OrderModel o;
            o.quantities()->setQuantity(product, what.mid(2).toInt());
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            return saved.count() == 1;
        }
        if (what == QLatin1String("qx") || (what.size() == 3 && what.startsWith(QLatin1String("qx")))) {
            // The order page's sale of the tag this device's last label run
            // made ("qx") or device Y's ("qxY").
            const QString epc = m_printed.value(what.size() == 3 ? this->device(what.at(2))->name : device.name);
            OrderModel o;
            o.quantities()->addTags({epc});
            if (epc.isEmpty() || o.quantities()->getQuantity(product) != 1)
                return false;
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            return saved.count() == 1;
        }
        const QString reason = what.startsWith(QLatin1Char('x')) && what.size() > 1 && what.at(1).isDigit()
                                   ? what.mid(1, 1)
                                   : QString();
        const QString sold = reason.isEmpty() ? what : QLatin1Char('x') + what.mid(2);
        if (sold == QLatin1String("x") || (sold.size() == 2 && sold.at(0) == QLatin1Char('x'))) {
            // A sale of the tag this device's last label run made ("x") or
            // device Y's ("xY"), its stock removal confirmed as the sales
            // page asks; "x9", "x9Y": marked with reason 9 ("Defective").
            const QString printer = sold.size() == 2 ? this->device(sold.at(1))->name : device.name;
            ProductQuantityTableModel sale;
            sale.addTags({m_printed.value(printer)});
            sale.setRemovestockconfirm(true);
            if (!reason.isEmpty())
                sale.setUntagcause(reason.toInt());
            return !m_printed.value(printer).isEmpty() && sale.markTagsSold(true);
        }
        // "b/Y": the tag device Y's last label run made, alone.
        const bool alone = what.size() == 3 && what.startsWith(QLatin1String("b/"));
        const bool packing =
            what == QLatin1String("b") || (what.size() == 2 && what.at(0) == QLatin1Char('b')) || alone;
        if (packing || what == QLatin1String("n")) {
            // A shipment of the tag this device's last label run made, from
            // the shop to another location, packed ("b"; "bY": in one line
            // with the tag device Y's last label run made); the last one
            // packed from the shop cancelled, its stock returned ("n").
            int shipment = 0;
            if (packing) {
                const int recipient =
                    scalar("SELECT MIN(location_id) FROM locations WHERE status=0 AND location_id<>?", {kShop}).toInt();
                QStringList epcs{m_printed.value(alone ? this->device(what.at(2))->name : device.name)};
                if (what.size() == 2) {
                    const Device *with = this->device(what.at(1));
                    if (!with || with == &device)
                        return false;
                    epcs << m_printed.value(with->name);
                }
                ShipmentModel s;
                s.setSender(kShop);
                s.setRecipient(recipient);
                s.quantities()->addTags(epcs);
                s.setShipmentstatus_id(1);
                QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
                s.save();
                if (recipient <= 0 || epcs.contains(QString()) || saved.count() != 1
                    || s.quantities()->getQuantity(product) != epcs.size())
                    return false;
                shipment = s.shipment_id();
            } else {
                shipment = scalar("SELECT MAX(s.shipment_id) FROM shipments s WHERE s.sender=? AND s.status=0 AND "
                                  "(SELECT h.shipmentstatus_id FROM shipmenthistory h WHERE h.shipment_id=s.shipment_id "
                                  "ORDER BY h.created DESC, h.shipmenthistory_id DESC LIMIT 1)=2",
                                  {kShop})
                               .toInt();
            }
            ShipmentModel moved;
            moved.setShipment_id(shipment);
            QSignalSpy saved(&moved, &ShipmentModel::saveSuccessful);
            moved.setShipmentstatus_id(packing ? 2 : 6);
            moved.save();
            return shipment > 0 && saved.count() == 1;
        }
        if (what == QLatin1String("p")) {
            // The printed label's new tag and item, as the label page makes them.
            const QString epc = QStringLiteral("3E70A4B2%1%2").arg(device.name.at(0).unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(++m_tags, 12, 16, QLatin1Char('0'))
                                    .toUpper();
            const QString t = deviceNow();
            const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
            const qint64 item = scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
            m_printed[device.name] = epc;
            return exec("INSERT INTO transponders (transponder_id, epc, status, created, createdby, modified, "
                        "modifiedby) VALUES (?, ?, 0, ?, 1, ?, 1)",
                        {tag, epc, t, t})
                   && exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, "
                           "created, createdby, modified, modifiedby) VALUES (?, ?, ?, 0, ?, 1, ?, 1)",
                           {item, product, tag, t, t})
                   && RavelHelper::increaseStockByTags(kShop, {epc});
        }
        const int n = what.mid(1).toInt();
        ProductQuantityTableModel m;
        m.setQuantity(product, n);
        return what.startsWith(QLatin1Char('+')) ? m.stockAdd(kShop, 1, 0) : m.stockRemove(kShop, 3, 0);
    }

    // The Delete on the details page of the last check `device` holds at
    // the shop before its completion: the check marked deleted there, then
    // the server's step. The check's key, 0 when it failed.
    int trashCheck(Device &device)
    {
        if (!use(device))
            return 0;
        const int check = scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE status BETWEEN 1 AND 7 AND "
                                 "location_id=?",
                                 {kShop})
                              .toInt();
        if (check <= 0)
            return 0;
        StockInventoryModel page;
        page.load(check);
        QSignalSpy trashed(&page, &StockInventoryModel::saveSuccessful);
        page.trash();
        if (trashed.count() != 1 || !run(device, "deletescan", false, check))
            return 0;
        return m_server.storeRows("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).value(0)
                       == QLatin1String("0")
                   ? check
                   : 0;
    }

    // A stock check's completion on `device`: its confirmed set is the
    // shop's stock as the device holds it, `product` counted at `counted`
    // (its units tagged with `tagged`), copied onto the shop's set as the
    // completion copies it.
    bool complete(Device &device, int product, int counted, bool tagged = false)
    {
        if (!use(device))
            return false;
        const QString t = deviceNow();
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        const qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        const qint64 shopSet = scalar("SELECT quantity_id FROM locations WHERE location_id=?", {kShop}).toLongLong();
        return exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES "
                    "(?, 'scconfirmed', ?, 1, ?, 1)",
                    {set, t, t})
               && exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                       "createdby, modified, modifiedby) SELECT ?, product_id, SUM(tagged), SUM(untagged), SUM(total), "
                       "?, 1, ?, 1 FROM quantityproducts WHERE quantity_id=? AND product_id<>? GROUP BY product_id",
                       {set, t, t, shopSet, product})
               && exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                       "createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, ?, 1, ?, 1)",
                       {set, product, tagged ? counted : 0, tagged ? 0 : counted, counted, t, t})
               && exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, confirmedquantity_id, "
                       "status, created, createdby, modified, modifiedby) VALUES (?, ?, 0, ?, 8, ?, 1, ?, 1)",
                       {check, kShop, set, t, t})
               && RavelHelper::matchQuantity(int(set), int(shopSet), true);
    }

    // A scan's set on this device stamped `t`: what set `from` holds,
    // its live tags but `missed` (a tag the reader did not read); 0 on
    // failure.
    qint64 copyOfSet(qint64 from, const QString &t, const QString &missed = QString())
    {
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        const bool ok =
            exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES "
                 "(?, 'scscan1', ?, 1, ?, 1)",
                 {set, t, t})
            && exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                    "createdby, modified, modifiedby) SELECT ?, product_id, SUM(tagged), SUM(untagged), SUM(total), "
                    "?, 1, ?, 1 FROM quantityproducts WHERE quantity_id=? GROUP BY product_id",
                    {set, t, t, from})
            && exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, "
                    "modified, modifiedby) SELECT ?, productinstance_id, 0, ?, 1, ?, 1 FROM quantitytags WHERE "
                    "quantity_id=? AND status=0 AND productinstance_id NOT IN (SELECT pi.productinstance_id FROM "
                    "productinstances pi JOIN transponders tr ON tr.transponder_id=pi.transponder_id WHERE "
                    "tr.epc=?) GROUP BY productinstance_id",
                    {set, t, t, from, missed});
        return ok ? set : 0;
    }

    // A stock check on `device` whose scans counted `product` at `counted`
    // (none of it, no row, when negative) and the shop's other products as
    // held, taken to its discrepancy report (stage 7); the next second
    // begins before anything else moves.
    bool scan(Device &device, int product, int counted, bool single = false, const QString &missed = QString())
    {
        if (!use(device))
            return false;
        const QString t = deviceNow();
        const qint64 shopSet = scalar("SELECT quantity_id FROM locations WHERE location_id=?", {kShop}).toLongLong();
        qint64 sets[2];
        for (qint64 &set : sets) {
            set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
            if (!exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES "
                      "(?, 'scscan1', ?, 1, ?, 1)",
                      {set, t, t})
                || !exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                         "createdby, modified, modifiedby) SELECT ?, product_id, SUM(tagged), SUM(untagged), SUM(total), "
                         "?, 1, ?, 1 FROM quantityproducts WHERE quantity_id=? AND product_id<>? GROUP BY product_id "
                         "UNION ALL SELECT ?, ?, 0, ?, ?, ?, 1, ?, 1 WHERE ?>=0",
                         {set, t, t, shopSet, product, set, product, counted, counted, t, t, counted})
                // The tags the shop holds were found (but `missed`, a tag the reader did not read).
                || !exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, createdby, "
                         "modified, modifiedby) SELECT ?, productinstance_id, 0, ?, 1, ?, 1 FROM quantitytags WHERE "
                         "quantity_id=? AND status=0 AND productinstance_id NOT IN (SELECT pi.productinstance_id FROM "
                         "productinstances pi JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE t.epc=?)",
                         {set, t, t, shopSet, missed}))
                return false;
        }
        const qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        if (!exec("UPDATE quantities SET owner='scconfirmed' WHERE quantity_id=?", {sets[1]})
            || !exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, scan1quantity_id, "
                     "confirmedquantity_id, status, created, createdby, modified, modifiedby) VALUES (?, ?, 0, ?, ?, 2, "
                     "?, 1, ?, 1)",
                     {check, kShop, sets[0], sets[1], t, t}))
            return false;
        // The scan page saves the first scan as counted; the check then
        // waits at its discrepancy report.
        {
            StockInventoryTableModel page;
            page.setStockinventory_id(int(check));
            QSignalSpy saved(&page, &StockCheckTable::saveSuccessful);
            page.setStatus_id(3);
            page.save();
            if (saved.count() != 1 || page.status_id() != 4)
                return false;
        }
        const QString at = scalar("SELECT MAX(modified) FROM quantityproducts WHERE quantity_id=?", {sets[0]}).toString();
        if (at.isEmpty() || !exec("UPDATE stockinventory SET status=7 WHERE stockinventory_id=?", {check}))
            return false;
        m_checks[device.name] = check;
        m_scannedAt = at;
        // The check goes up, as its scan pages send it.
        return QTest::qWaitFor([&] { return deviceNow() > at; }, 5000)
               && (single ? syncSingle(device) : run(device, "syncupload"));
    }

    // The desktop's discrepancy report of `device`'s last check saved at
    // its confirmation: the confirmed set goes onto the shop's stock.
    // `killed`: the program dies once the save is in, before the finish.
    bool confirm(Device &device, bool finish = true, bool cutDownload = false, bool killed = false)
    {
        if (!use(device) || m_checks.isEmpty())
            return false;
        // The check under the key the server gave it, if it went up.
        const qint64 check = waitingCheck();
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(int(check));
        m.setStatus_id(7);
        QSignalSpy saved(&m, &StockDiscrepancyTableModel::saveSuccessful);
        // A page that leaves the check to the next sync syncs by single
        // messages.
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("multipartsync", finish);
        m.save();
        settings.remove("multipartsync");
        // The page then finishes the check on the server: its reasons, the
        // server's copy of the confirmed set onto the location, the download.
        if (saved.count() != 1 || scalar("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).toInt() != 8)
            return false;
        if (killed)
            return true;
        if (!cutDownload)
            return !finish || run(device, "finishdiscrepancies", false, int(check));
        // The server copies the count; the download after it is cut.
        const int cuts = m_proxy.cuts();
        cutDownloadAfter(int(check));
        return run(device, "finishdiscrepancies", true, int(check)) && m_proxy.cuts() == cuts + 1
               && !device.controller->lastOperationSucceeded();
    }

    // The answer to the download that follows check `check`'s copy onto
    // its location is cut.
    void cutDownloadAfter(int check)
    {
        m_proxy.beforeRequest(QStringLiteral("POST /syncapi/stockcount/%1/updatelocation").arg(check).toUtf8(),
                              [this] { m_proxy.arm("POST /syncapi/getsync", 0); });
    }

    // A total typed into the shop's quantity table and saved.
    bool typeTotal(Device &device, int product, int total)
    {
        if (!use(device))
            return false;
        ProductQuantityTableModel m;
        m.loadLocation(kShop);
        QSignalSpy saved(&m, &ProductQuantityTableModel::saveSuccessful);
        m.setQuantity(product, total);
        m.save();
        return saved.count() == 1;
    }

    // A total typed on Edit Location Stock (the shop's set as loaded) and
    // saved.
    bool editLocationStock(Device &device, int product, int total)
    {
        if (!use(device))
            return false;
        const int set = scalar("SELECT quantity_id FROM locations WHERE location_id=?", {kShop}).toInt();
        LocationsQuantitiesTableModel m;
        m.setLocation_id(kShop);
        m.load(set);
        QSignalSpy saved(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.setQuantity(product, total);
        m.save();
        return set > 0 && saved.count() == 1;
    }

    // The shop's first held product other than `product`.
    int otherProduct(int product)
    {
        return m_server
            .storeRows("SELECT qp.product_id FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                       "WHERE l.location_id=? AND qp.product_id<>? AND qp.total>0 ORDER BY qp.product_id LIMIT 1",
                       {kShop, product})
            .value(0)
            .toInt();
    }

    // A live product the shop has no row of yet: a new one on the server
    // once the demo's are taken (the devices have it at their next sync).
    int freshProduct()
    {
        const auto unheld = [this] {
            return m_server
                .storeRows("SELECT product_id FROM products WHERE status=0 AND product_id NOT IN (SELECT qp.product_id "
                           "FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id WHERE "
                           "l.location_id=?) ORDER BY product_id LIMIT 1",
                           {kShop})
                .value(0)
                .toInt();
        };
        if (const int product = unheld())
            return product;
        const QString t = now();
        if (!m_server.storeExec("INSERT INTO products (title, status, created, createdby, modified, modifiedby) "
                                "VALUES ('A product new to the shop', 0, ?, 1, ?, 1)",
                                {t, t})
            || !m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT 'products', "
                                   "MAX(product_id), ? FROM products",
                                   {t}))
            return 0;
        return unheld();
    }

    // A product the shop holds enough of, one of its own for each case.
    int productFor(int row)
    {
        const QString held = QStringLiteral("FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                                            "WHERE l.location_id=? AND qp.total>=2");
        const int products = m_server.storeRows("SELECT COUNT(*) " + held, {kShop}).value(0).toInt();
        if (products == 0)
            return 0;
        return m_server.storeRows("SELECT qp.product_id " + held + " ORDER BY qp.product_id LIMIT 1 OFFSET ?",
                                  {kShop, row % products})
            .value(0)
            .toInt();
    }

    // Every device syncs until all hold what the server holds.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            for (Device &d : m_devices)
                QVERIFY2(run(d, "syncupload"), qPrintable(d.controller->errormsg()));
        }
    }

    // A line of a product's history at the shop: its entry's cause and
    // time (what the page shows), and the count before and after it.
    struct ShownLine
    {
        qint64 line = 0;
        int cause = 0;
        QString created;
        int from = 0, to = 0, variance = 0;
    };

    // The lines of `product` at the shop after `firstLine`, oldest first in
    // the order the Stock History page lists their entries on `d` (its
    // model's rows, fetched as a view scrolls); on the server (`d` null) in
    // the order a device lists them once it holds them all.
    QVector<ShownLine> historyShown(Device *d, int product, qint64 firstLine, bool *ok)
    {
        *ok = false;
        const QString sql = QStringLiteral(
            "SELECT h.locationhistory_id, lp.locationhistoryproduct_id, h.cause, h.created, IFNULL(lp.old_quantity, 0), "
            "IFNULL(lp.new_quantity, 0), IFNULL(lp.variance, 0) FROM locationhistoryproducts lp JOIN locationhistory h "
            "ON h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? AND "
            "lp.locationhistoryproduct_id>? ORDER BY h.locationhistory_id, lp.locationhistoryproduct_id");
        QStringList rows;
        if (!d) {
            rows = m_server.storeRows(sql, {kShop, product, firstLine});
        } else {
            if (!use(*d))
                return {};
            QSqlQuery q;
            q.prepare(sql);
            for (const QVariant &v : {QVariant(kShop), QVariant(product), QVariant(firstLine)})
                q.addBindValue(v);
            if (!q.exec())
                return {};
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 7; ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char(','));
            }
        }
        QMultiHash<qint64, ShownLine> byEntry;
        QList<qint64> order; // entries, oldest first as shown
        for (const QString &row : qAsConst(rows)) {
            const QStringList v = row.split(QLatin1Char(','));
            if (v.size() != 7)
                return {};
            const qint64 entry = v.at(0).toLongLong();
            if (!byEntry.contains(entry))
                order << entry;
            byEntry.insert(entry, {v.at(1).toLongLong(), v.at(2).toInt(), v.at(3), v.at(4).toInt(), v.at(5).toInt(),
                                   v.at(6).toInt()});
        }
        if (d) {
            // The page's order: its model's rows, newest first.
            QSet<qint64> wanted(order.begin(), order.end());
            order.clear();
            LocationHistoryModel m;
            m.setLocation_id(kShop);
            for (int r = 0; !wanted.isEmpty(); ++r) {
                while (r >= m.rowCount() && m.canFetchMore())
                    m.fetchMore();
                if (r >= m.rowCount())
                    break;
                const qint64 entry = m.getLocationHistoryID(r);
                if (wanted.remove(entry))
                    order.prepend(entry);
            }
            if (!wanted.isEmpty())
                return {};
        }
        *ok = true;
        QVector<ShownLine> out;
        for (const qint64 entry : qAsConst(order)) {
            QList<ShownLine> lines = byEntry.values(entry);
            std::reverse(lines.begin(), lines.end()); // QMultiHash gives the last inserted first
            for (const ShownLine &l : qAsConst(lines))
                out << l;
        }
        return out;
    }

    // The shown lines chain from `base` (`chained`), each its own variance;
    // with m_listedInTime, each line listed after a check's count (what a
    // device put back on top of it, what moved since) is stamped no earlier.
    void verifyShown(const QVector<ShownLine> &lines, int base, bool chained, const QString &where)
    {
        int at = base;
        QString checkAt, broken;
        QStringList listed;
        for (const ShownLine &l : lines)
            listed << QStringLiteral("%1>%2 (line %3)").arg(l.from).arg(l.to).arg(l.line);
        for (const ShownLine &l : lines) {
            const QString line = QStringLiteral("%1: %2>%3 (cause %4, %5)")
                                     .arg(where)
                                     .arg(l.from)
                                     .arg(l.to)
                                     .arg(l.cause)
                                     .arg(l.created);
            if (l.from != at && broken.isEmpty())
                broken = line + QStringLiteral(" does not start at %1 (from %2: %3)")
                                    .arg(at)
                                    .arg(base)
                                    .arg(listed.join(QLatin1Char(' ')));
            QVERIFY2(l.to - l.from == l.variance, qPrintable(line));
            at = l.to;
            if (m_listedInTime)
                QVERIFY2(l.created >= checkAt,
                         qPrintable(line + QStringLiteral(" is listed after a check's count of %1").arg(checkAt)));
            if (l.cause == 2)
                checkAt = l.created;
        }
        if (!chained)
            return;
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // The count ends at `expected` everywhere, and the server's lines of
    // the product at the shop written after `firstLine` add up to the
    // movements and (`chained`) chain from `base` to it. A product the
    // server held two rows of: the lowest holds the count, the other stays
    // at zero.
    void verifyEnds(int product, int base, int expected, qint64 firstLine, bool chained = true)
    {
        const bool doubled = m_doubled.contains(product);
        QCOMPARE(serverTotal(product), expected);
        QCOMPARE(m_server
                     .storeRows("SELECT SUM(qp.tagged+qp.untagged) FROM quantityproducts qp JOIN locations l ON "
                                "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?",
                                {kShop, product})
                     .value(0)
                     .toInt(),
                 expected);
        // One row per product and set, its units split: tagged never below
        // zero, tagged + untagged = total.
        const QString rows = QStringLiteral(
            "SELECT COUNT(*)||','||IFNULL(MIN(qp.tagged), 0)||','||IFNULL(SUM(ABS(qp.tagged+qp.untagged-qp.total)), 0)"
            "||','||SUM(qp.quantityproduct_id>(SELECT MIN(o.quantityproduct_id) FROM quantityproducts o WHERE "
            "o.quantity_id=qp.quantity_id AND o.product_id=qp.product_id) AND (qp.total<>0 OR qp.tagged<>0 OR "
            "qp.untagged<>0)) FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id WHERE "
            "l.location_id=? AND qp.product_id=?");
        const auto verifyRows = [&](const QString &split, const QString &where) {
            const QStringList v = split.split(QLatin1Char(','));
            QVERIFY2(v.size() == 4, qPrintable(where));
            QVERIFY2(v.at(0) == QLatin1String(doubled ? "2" : "1"), qPrintable(where + QStringLiteral(": rows ") + v.at(0)));
            QVERIFY2(v.at(3) == QLatin1String("0"), qPrintable(where + QStringLiteral(": rows holding a count besides the "
                                                                                    "lowest ") + v.at(3)));
            QVERIFY2(v.at(1).toInt() >= 0, qPrintable(where + QStringLiteral(": tagged ") + v.at(1)));
            QVERIFY2(v.at(2) == QLatin1String("0"), qPrintable(where + QStringLiteral(": tagged+untagged-total ") + v.at(2)));
        };
        verifyRows(m_server.storeRows(rows, {kShop, product}).value(0), QStringLiteral("server"));
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), expected);
            QCOMPARE(d.controller->unsentCount(), 0);
            verifyRows(scalar(rows, {kShop, product}).toString(), d.name);
        }
        // As the Stock History page lists them, on the server and on every
        // device: the lines chain, and what a device wrote on top of a
        // check's count is listed and stamped after it.
        bool read = false;
        const QVector<ShownLine> onServer = historyShown(nullptr, product, firstLine, &read);
        QVERIFY2(read, "the server's history could not be read");
        verifyShown(onServer, base, chained, QStringLiteral("server"));
        if (QTest::currentTestFailed())
            return;
        for (Device &d : m_devices) {
            const QVector<ShownLine> here = historyShown(&d, product, firstLine, &read);
            QVERIFY2(read, qPrintable(d.name + QStringLiteral("'s history could not be read as the page lists it")));
            verifyShown(here, base, chained, d.name);
            if (QTest::currentTestFailed())
                return;
            QStringList ours, theirs;
            for (const ShownLine &l : here)
                ours << QStringLiteral("%1>%2").arg(l.from).arg(l.to);
            for (const ShownLine &l : onServer)
                theirs << QStringLiteral("%1>%2").arg(l.from).arg(l.to);
            QVERIFY2(ours == theirs, qPrintable(QStringLiteral("%1 lists %2, the server %3")
                                                    .arg(d.name, ours.join(QLatin1Char(' ')),
                                                         theirs.join(QLatin1Char(' ')))));
        }
        // And as the server chains them (its lines' keys).
        QVector<ShownLine> byKey = onServer;
        std::sort(byKey.begin(), byKey.end(), [](const ShownLine &a, const ShownLine &b) { return a.line < b.line; });
        int at = base;
        int moved = 0;
        for (const ShownLine &l : qAsConst(byKey)) {
            if (chained)
                QCOMPARE(l.from, at);
            at = l.to;
            moved += l.to - l.from;
        }
        QCOMPARE(base + moved, expected);
        if (chained)
            QCOMPARE(at, expected);
    }

    // The shop's entries since `firstEntry` chain from `shopBase` to its
    // total on the server, each its own variance, and every device holds
    // them as the server does.
    void verifyEntries(qint64 firstEntry, int shopBase)
    {
        const QStringList entries = shopEntries(firstEntry, true);
        int at = shopBase;
        bool broken = false;
        for (const QString &entry : entries) {
            const QStringList v = entry.split(QLatin1Char(','));
            broken = broken || v.size() != 3 || v.at(0).toInt() != at || v.at(1).toInt() - v.at(0).toInt() != v.at(2).toInt();
            at = v.value(1).toInt();
        }
        QVERIFY2(!broken, qPrintable(QStringLiteral("the shop's entries from %1: %2").arg(shopBase).arg(entries.join(' '))));
        QCOMPARE(at, serverShopTotal());
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(shopEntries(firstEntry, false), entries);
        }
    }

    // `other` syncs once the server has copied a check's count over the
    // shop, before the download of `d`'s step that follows the copy: what
    // it moved before the copy reaches the server after it.
    void syncAfterCopy(Device &d, Device &other, bool *synced)
    {
        auto copied = std::make_shared<bool>(false);
        NetworkAccess::setRequestHook([this, &d, &other, copied, synced](QNetworkAccessManager::Operation,
                                                                          QNetworkRequest &request) {
            const QString path = request.url().path();
            if (path.endsWith(QLatin1String("/updatelocation"))) {
                *copied = true;
                return;
            }
            if (!*copied || !path.endsWith(QLatin1String("syncapi/getsync")))
                return;
            NetworkAccess::setRequestHook({});
            *synced = run(other, "syncupload");
            *synced = use(d) && *synced;
        });
    }

    // A completion's step has ended: the server holds the count the
    // completing device shows, and no count or history line of it waits
    // there to go up.
    void verifyServerHolds(Device &d, int product)
    {
        QCOMPARE(serverTotal(product), shown(d, product));
        QVERIFY(!CountMovements::waiting(d.controller->user_id()));
    }

    // What the server took so far it took a minute ago, and every device
    // last synced before that: a download of a later second than now
    // brings none of it again, whatever second the next step starts in.
    bool serverTookEarlier()
    {
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QString stamp = earlier.toString("yyyy-MM-dd HH:mm:ss");
        for (const QString &table : m_server.storeRows("SELECT DISTINCT tbl FROM srv_changes WHERE changed>?", {stamp})) {
            if (!m_server.storeExec(QStringLiteral("UPDATE \"%1\" SET modified=? WHERE modified>? AND rowid IN (SELECT id "
                                                   "FROM srv_changes WHERE tbl=? AND changed>?)")
                                        .arg(table),
                                    {stamp, stamp, table, stamp}))
                return false;
        }
        const QString before = earlier.addSecs(-1).toString("yyyy-MM-dd HH:mm:ss");
        for (Device &d : m_devices)
            d.lastSynced = qMin(d.lastSynced, before);
        return m_server.storeExec("UPDATE srv_changes SET changed=? WHERE changed>?", {stamp, stamp});
    }

    // The shop's entries since `firstEntry` on the server or the device in
    // use, oldest first: "old,new,variance" each.
    QStringList shopEntries(qint64 firstEntry, bool onServer)
    {
        const QString sql = QStringLiteral("SELECT old_quantity||','||new_quantity||','||variance FROM locationhistory "
                                           "WHERE location_id=? AND locationhistory_id>? ORDER BY locationhistory_id");
        return onServer ? m_server.storeRows(sql, {kShop, firstEntry}) : heldRows(sql, {kShop, firstEntry});
    }

    // A statement's first column on the device in use.
    static QStringList heldRows(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q;
        QStringList out;
        if (!SqlTest::run(q, sql, values))
            return {QStringLiteral("failed: ") + sql};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    int serverShopTotal()
    {
        return m_server
            .storeRows("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                       "l.quantity_id=qp.quantity_id WHERE l.location_id=?",
                       {kShop})
            .value(0)
            .toInt();
    }

    qint64 lastLine()
    {
        return m_server.storeRows("SELECT IFNULL(MAX(locationhistoryproduct_id), 0) FROM locationhistoryproducts")
            .value(0)
            .toLongLong();
    }

    // What an area holds of a product on the server or a device: "total,
    // off" (off: tagged + untagged - total, 0 when they agree).
    static constexpr const char *kAreaHeld =
        "SELECT IFNULL(SUM(qp.total), 0)||','||IFNULL(SUM(qp.tagged+qp.untagged-qp.total), 0) FROM areas ar JOIN "
        "quantityproducts qp ON qp.quantity_id=ar.actualquantity_id WHERE ar.area_id=? AND qp.product_id=?";

    // A new tag of `product` placed in `area` on `d`, as the planogram page
    // places it, and brought to every device.
    bool placeAreaTag(Device &d, int area, int product, QString *epc)
    {
        if (!use(d))
            return false;
        *epc = QStringLiteral("3E70A4B2AA%1").arg(++m_tags, 14, 16, QLatin1Char('0')).toUpper();
        const QString t = now();
        const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
        const qint64 item = scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
        if (!exec("INSERT INTO transponders (transponder_id, epc, status, created, createdby, modified, modifiedby) "
                  "VALUES (?, ?, 0, ?, 1, ?, 1)",
                  {tag, *epc, t, t})
            || !exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created, "
                     "createdby, modified, modifiedby) VALUES (?, ?, ?, 0, ?, 1, ?, 1)",
                     {item, product, tag, t, t}))
            return false;
        PlanogramQuantityTableModel placed;
        placed.load(area);
        placed.addTags({*epc}, false);
        if (!placed.save())
            return false;
        settle();
        return true;
    }

    // Tag `epc` (of `product`) packed on the current device into a new
    // shipment from the shop to another location, as the shipment page
    // saves it and then packs it.
    bool packFromShop(const QString &epc, int product)
    {
        const int recipient =
            scalar("SELECT MIN(location_id) FROM locations WHERE status=0 AND location_id<>?", {kShop}).toInt();
        if (recipient <= 0)
            return false;
        ShipmentModel s;
        s.setSender(kShop);
        s.setRecipient(recipient);
        s.quantities()->addTags({epc});
        if (s.quantities()->getQuantity(product) != 1)
            return false;
        s.setShipmentstatus_id(1);
        QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
        s.save();
        if (saved.count() != 1)
            return false;
        ShipmentModel packed;
        packed.setShipment_id(s.shipment_id());
        QSignalSpy packedSaved(&packed, &ShipmentModel::saveSuccessful);
        packed.setShipmentstatus_id(2);
        packed.save();
        return packedSaved.count() == 1;
    }

    // A new tag of `product` registered on `d` and placed in `area` as the
    // planogram page places it, left unsent.
    bool placeTagUnsent(Device &d, int area, int product, QString *epc)
    {
        if (!use(d))
            return false;
        *epc = QStringLiteral("3E70A4B2AA%1").arg(++m_tags, 14, 16, QLatin1Char('0')).toUpper();
        const QString at = now();
        const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
        const qint64 item = scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
        if (!exec("INSERT INTO transponders (transponder_id, epc, status, created, createdby, modified, modifiedby) "
                  "VALUES (?, ?, 0, ?, 1, ?, 1)",
                  {tag, *epc, at, at})
            || !exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created, "
                     "createdby, modified, modifiedby) VALUES (?, ?, ?, 0, ?, 1, ?, 1)",
                     {item, product, tag, at, at}))
            return false;
        PlanogramQuantityTableModel page;
        page.load(area);
        page.addTags({*epc}, false);
        return page.save();
    }

private slots:
    void initTestCase()
    {
        // Installed over the test's own output, before any table is built.
        m_argMissing = std::make_unique<LogCapture>(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                return type == QtWarningMsg && message.startsWith(QLatin1String("QString::arg: Argument missing"));
            });
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY(FullDisk::install());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "40", "--iterations", "1000"}),
                 qPrintable(m_server.errorString() + m_server.output()));
        QVERIFY(m_proxy.listen(quint16(m_server.port())));
        TestEnv::clearSettings();
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("ravelurl", m_proxy.baseUrl());
        settings.setValue("user_id", 1); // the writer of the label page's stock
        // As the window leaves the settings after its first login.
        settings.setValue("warehousemode", true);
        const QString names = QStringLiteral("AHB"); // two desktops and a handheld
        for (int i = 0; i < 3; ++i) {
            Device &d = m_devices[i];
            d.name = names.at(i);
            QVERIFY(QDir(m_dir.path()).mkpath(d.name));
            d.path = m_dir.filePath(d.name + QStringLiteral("/ravel.rvd"));
            d.controller = new RavelSyncController(this);
            d.controller->setUsername(DevServerProcess::AdminUser);
            d.controller->setPassword(DevServerProcess::AdminPassword);
            QVERIFY2(run(d, "login"), qPrintable(d.controller->errormsg()));
            QVERIFY(d.controller->device_id() > 0);
        }
    }

    void init()
    {
        // What the table's building warned of.
        noArgumentMissing();
        m_proxy.disarm();
        m_listedInTime = false;
        // A row that logged a second user in by single messages leaves the
        // window as its first login does: that user's session gone, the
        // label page's writer the first user again.
        if (m_session && m_session->username() != QLatin1String(DevServerProcess::AdminUser)) {
            delete m_session;
            m_session = nullptr;
        }
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("user_id", 1);
    }

    void cleanup() { noArgumentMissing(); }

    void cleanupTestCase()
    {
        delete m_session;
        m_server.stop();
    }

    void movementsMeet_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<bool>("chained");
        // start: "" a product the shop holds; "tagged" one whose units a
        // stock check counted as tagged; "fresh" one the shop has no row of;
        // "doubled" one the server holds a second row of (3 units, 1 tagged),
        // as earlier versions left them.
        // X+n: device X checks in n; X-n: sells n; Xp: prints a label that
        // adds one; X=n: types the total n into the shop's quantity table;
        // Xo: types a total of another product; Xk=n: completes a stock
        // check that counted n; X<: the movements X has not sent yet were
        // made an hour earlier; X: syncs; X~: syncs, the reply to its first
        // upload page lost; X!: takes a fresh copy, its unsent changes
        // carried; X!#: the same, the copy failing on a full disk and taken
        // again at the next login; X#: syncs, the disk full from the moment its first upload
        // page is out; X^: syncs, the answer to its upload's completion lost;
        // X%: syncs, the server refusing the upload after the download; X@:
        // logs in after the server's schema changed, which copies afresh;
        // X=b: types the start's count; XL=n, XL=b: the same on Edit Location
        // Stock; Xl: logs in. expect: "+n" the start moved by n, "=n" the count n.
        QTest::newRow("rows doubled on the server, folded by one device") << "doubled" << "A:" << "+0" << true;
        QTest::newRow("rows doubled on the server, folded by two devices at once")
            << "doubled" << "A: H: A: H:" << "+0" << true;
        QTest::newRow("rows doubled on the server, folded, then a sale and a check-in")
            << "doubled" << "A: A-1 H+2 A: H:" << "+1" << true;
        QTest::newRow("rows doubled on the server, folded by two devices at once, then a sale and a check-in")
            << "doubled" << "A: H: A-1 H+2 A: H:" << "+1" << true;
        QTest::newRow("rows doubled on the server, come in a fresh copy") << "doubled" << "A-1 A! A:" << "-1" << true;
        QTest::newRow("rows doubled on the server, folded, then a completion") << "doubled" << "A: Hk=9 H: A:" << "=9" << true;
        QTest::newRow("rows doubled on the server, a completion before the fold")
            << "doubled" << "Hk=9 H: A:" << "=9" << true;
        QTest::newRow("A checks in one and syncs, then H sells one from its stale count")
            << "" << "A+1 A: H-1 H:" << "+0" << true;
        QTest::newRow("both move before either syncs, A syncs first") << "" << "A+1 H-1 A: H:" << "+0" << true;
        QTest::newRow("both move before either syncs, H syncs first") << "" << "A+1 H-1 H: A:" << "+0" << true;
        QTest::newRow("three devices") << "" << "A+2 B-1 H-1 B: A: H:" << "+0" << true;
        QTest::newRow("a handheld sale after a desktop print") << "" << "Ap A: H-1 H:" << "+0" << true;
        QTest::newRow("a print and a sale before either syncs") << "" << "Ap H-1 H: A:" << "+0" << true;
        QTest::newRow("two sales on one device before its sync") << "" << "H-1 H-1 A+1 A: H:" << "-1" << true;
        // H sells one from a count of none it holds (a correction first),
        // not knowing B's movement: a check-in, or a sale or a packing of
        // the unit B brought in and sent; stamped a second before or after the sale,
        // either device reaching the server first, H by pages or by single
        // messages. Expected: the acts counted in the order they were made.
        struct Elsewhere
        {
            const char *name, *start, *move;
            int before, after;
        };
        // A packing's rows come last in the table: the rows before keep their products.
        const auto staleSaleCorrected = [](const Elsewhere &e) {
            for (const bool earlier : {true, false}) {
                for (const bool saleFirst : {true, false}) {
                    for (const bool single : {false, true}) {
                        const QString h = single ? QStringLiteral("H.") : QStringLiteral("H:");
                        QString script = QString::fromLatin1(e.start).replace(QLatin1String("H~"), h);
                        script += earlier ? QStringLiteral("%1 _ H-1 ").arg(QLatin1String(e.move))
                                          : QStringLiteral("H-1 _ %1 ").arg(QLatin1String(e.move));
                        script += saleFirst ? h + QStringLiteral(" B:") : QStringLiteral("B: ") + h;
                        QTest::newRow(qPrintable(QStringLiteral("a stale sale corrected, %1 elsewhere stamped %2 it, "
                                                                "%3 reaching the server first%4")
                                                     .arg(QLatin1String(e.name),
                                                          earlier ? QStringLiteral("before") : QStringLiteral("after"),
                                                          saleFirst ? QStringLiteral("the sale")
                                                                    : QStringLiteral("the other"),
                                                          single ? QStringLiteral(", by single messages")
                                                                 : QString())))
                            << "" << script << QStringLiteral("=%1").arg(earlier ? e.before : e.after) << true;
                    }
                }
            }
        };
        staleSaleCorrected({"a check-in", "A=0 A: B: H~ ", "B+1", 0, 1});
        staleSaleCorrected({"a sale", "A=0 A: B: H~ B+1 B: ", "B-1", 0, -1});
        // The count page was stored before its reply was lost; the sale's
        // line goes up again as the server stored it, so the lines chain in
        // the order the server took them.
        QTest::newRow("a lost reply to a sale, another device's check-in, the resend")
            << "" << "H-1 H~ A+1 A: H:" << "+0" << false;
        // Every page of the sale was stored, the answer to the upload's
        // completion lost: the resend keeps the lines as the server holds
        // them, and they chain.
        QTest::newRow("a sale whose completion answer is lost, another device's check-in, the resend")
            << "" << "A-2 A^ B+1 B: A:" << "-1" << true;
        QTest::newRow("a sale carried across a fresh copy") << "" << "H-1 A+1 A: H! H:" << "+0" << true;
        // X!+n, X!-n: X takes a fresh copy and moves n as its pages come
        // in, after the page of its counts; X!<+n, X!<-n: before it.
        QTest::newRow("a check-in as a fresh copy comes in") << "" << "A+1 A: H!+2 H: A:" << "+3" << true;
        QTest::newRow("a sale as a fresh copy comes in") << "" << "A+1 A: H!-1 H: A:" << "+0" << true;
        QTest::newRow("a check-in as a fresh copy comes in, before its counts") << "" << "A+1 A: H!<+2 H: A:" << "+3" << true;
        QTest::newRow("a typed total carried, a sale as the fresh copy comes in") << "" << "H=7 H!-1 H: A:" << "=6" << true;
        QTest::newRow("an unsent check-in carried, a sale as the fresh copy comes in")
            << "" << "H+2 A-1 A: H!-1 H: A:" << "+0" << true;
        QTest::newRow("an unsent sale carried, a check-in as the fresh copy comes in")
            << "" << "H-1 A+1 A: H!+2 H: A:" << "+2" << true;
        QTest::newRow("the disk fills as a sale goes up, another device's check-in")
            << "" << "H-1 H# A+1 A: H:" << "+0" << false;
        QTest::newRow("the resend after a lost answer, movements on both sides")
            << "" << "H-1 H~ H-1 A+1 A: H:" << "-1" << false;

        QTest::newRow("a tagged product sold on two desktops") << "tagged" << "A-1 B-1 A: B:" << "-2" << true;
        QTest::newRow("a tagged product printed on a desktop, sold on the handheld")
            << "tagged" << "Ap A: H-1 H:" << "+0" << true;
        QTest::newRow("a tagged product printed and sold before either syncs")
            << "tagged" << "Ap H-1 H: A:" << "+0" << true;
        QTest::newRow("a print beside a stock edit of another product") << "tagged" << "Ap Ho A: H:" << "+1" << true;
        QTest::newRow("a tagged product's printed tag sold on another device")
            << "tagged" << "Ap A: H: HxA H: A:" << "+0" << true;
        QTest::newRow("a tagged product's printed tag packed, the shipment cancelled and its stock returned")
            << "tagged" << "Ap A: Ab An A: H:" << "+1" << true;
        QTest::newRow("a printed tag sold on one device beside a print on another before either syncs")
            << "tagged" << "Ap A: H: HxA Ap A: H:" << "+1" << true;

        QTest::newRow("first rows on two devices: check-ins, then a sale and a check-in")
            << "fresh" << "A+1 H+1 A: H: A-1 A: H+1 H:" << "=2" << true;
        QTest::newRow("first rows on two devices: a print and a check-in") << "fresh" << "Ap H+1 A: H:" << "=2" << true;
        QTest::newRow("first rows on two devices: a check-in made before a completion")
            << "fresh" << "H+1 H< Ak=2 A: H:" << "=2" << true;
        QTest::newRow("first rows on two devices: a completion and a check-in after it")
            << "fresh" << "Ak=2 H+1 H: A:" << "=3" << true;
        // The count page of A's first row is stored, its answer lost; its
        // line goes up after H's: H's line chains below A's units.
        QTest::newRow("first rows on two devices: a lost reply, then the other's first row")
            << "fresh" << "A+1 A~ H+1 H: A:" << "=2" << true;

        QTest::newRow("two typed totals") << "" << "A=7 H=9 A: H:" << "=9" << true;
        QTest::newRow("two typed totals, the later reaching the server first") << "" << "A=7 A< H=9 H: A:" << "=9" << true;
        QTest::newRow("two typed totals, the later reaching the server last") << "" << "A=7 A< H=9 A: H:" << "=9" << true;
        QTest::newRow("a typed total, then a sale on another device") << "" << "A=7 H-1 A: H:" << "=6" << true;
        // A total typed over the count it shows confirms it: a set as of
        // then, the sale another device made before it under it, one after
        // it on top, whichever syncs first.
        QTest::newRow("the quantity table confirming the count, a sale elsewhere before it")
            << "" << "H-1 _ A=b A: H:" << "+0" << true;
        QTest::newRow("the quantity table confirming the count, a sale elsewhere after it")
            << "" << "A=b _ H-1 A: H:" << "-1" << true;
        QTest::newRow("the quantity table confirming the count by a single message, a sale elsewhere before it")
            << "" << "H. A-1 _ H=b H. A: H." << "+0" << true;
        QTest::newRow("Edit Location Stock confirming the count, a sale elsewhere before it")
            << "" << "H-1 _ AL=b A: H:" << "+0" << true;
        QTest::newRow("Edit Location Stock confirming the count, a sale elsewhere before it synced first")
            << "" << "H-1 _ AL=b H: A: H:" << "+0" << true;
        QTest::newRow("Edit Location Stock confirming the count, a sale elsewhere after it")
            << "" << "AL=b _ H-1 A: H:" << "-1" << true;
        QTest::newRow("Edit Location Stock confirming the count by a single message, a sale elsewhere before it")
            << "" << "H. A-1 _ HL=b H. A: H." << "+0" << true;
        QTest::newRow("Edit Location Stock confirming the count by a single message, a sale elsewhere after it")
            << "" << "H. HL=b _ A-1 H. A: H." << "-1" << true;
        QTest::newRow("a late completion, a sale after the count") << "" << "Ak=9 H-1 H: A:" << "=8" << true;
        // The server stored the completion's page, its answer lost; the
        // other device's sale reaches the server first: A's count, a sent
        // row, takes it rather than being kept over it.
        // X/2: X's user logs out, a sale unsent, and a second manager logs
        // in there; X/1: the first logs in again. Each user's lines go up at
        // their own sync, chained where the server's chain ends.
        QTest::newRow("two users' sales on one desktop, another's check-in between their syncs")
            << "" << "A-1 A/2 A-1 B+1 B: A: A/1 A: H:" << "-1" << true;
        // The second manager's sync carries the shop's count without the
        // first's unsent sale: a movement another device syncs before the
        // first logs in again chains from it, and the first's line after it.
        QTest::newRow("two users' sales on one desktop, another's check-in synced after the second's sync")
            << "" << "A-1 A/2 A-1 A: B+1 B: A/1 A: H:" << "-1" << true;
        QTest::newRow("two users' sales on one desktop, check-ins synced before and after the second's sync")
            << "" << "A-1 A/2 A-1 B+1 B: A: B+1 B: A/1 A: H:" << "+0" << true;
        // The first user's login sends their first sale's line with its
        // step of the count, the second's sale still waiting on the row; the
        // first user's next sale goes at their next sync, the second's at
        // theirs.
        QTest::newRow("two users' sales on one desktop, the first selling again after logging in again")
            << "" << "A-1 A/2 A-1 A/1 A-1 B+1 B: A: A/2 A: H:" << "-2" << true;
        QTest::newRow("a lost answer to a completion page, then sales on both")
            << "" << "Ak=9 A~ A-1 H-1 H: A:" << "=7" << true;
        // The same over the shared desktop's message path (by single
        // messages a user's first message there logs in, then the sync
        // goes), the product (its units untagged or tagged), another
        // desktop's act and when it reaches the server: each user's step of
        // the count goes up with their own lines, whichever user syncs first.
        {
            const QStringList written{"A-1 A/2 A-1 A: B+1 B: A/1 A: H:", "A-1 A/2 A-1 A/1 A-1 B+1 B: A: A/2 A: H:"};
            // paged: the order on the paged path too (in the other, the
            // first user's paged login sends their line before the other
            // desktop's act comes, and their chain held).
            const struct {
                const char *name, *steps;
                int sold;
                bool paged;
            } orders[] = {{"after the second's sync", "A-1 A/2 A-1 A%1 B%2 B: A/1 A%1 H:", 2, true},
                          {"after the first logs in again", "A-1 A/2 A-1 A%1 A/1 B%2 B: A%1 H:", 2, false},
                          {"as the first sells again after logging in again, the second's sale unsent",
                           "A-1 A/2 A-1 A/1 A-1 B%2 B: A%1 A/2 A%1 H:", 3, true}};
            for (const bool single : {false, true}) {
                for (const char *start : {"", "tagged"}) {
                    for (const int other : {1, -1}) {
                        for (const auto &o : orders) {
                            const QString script = QString::fromLatin1(o.steps).arg(
                                QLatin1String(single ? ". A." : ":"), QLatin1String(other > 0 ? "+1" : "-1"));
                            if ((!*start && written.contains(script)) || (!single && !o.paged))
                                continue;
                            QTest::newRow(qPrintable(
                                QStringLiteral("two users' sales on one desktop, %1, another desktop's %2 %3, %4")
                                    .arg(QLatin1String(*start ? "tagged units" : "untagged units"),
                                         QLatin1String(other > 0 ? "check-in" : "sale"), QLatin1String(o.name),
                                         QLatin1String(single ? "by single messages" : "paged"))))
                                << start << script << QString::number(other - o.sold) << true;
                        }
                    }
                }
            }
        }

        QTest::newRow("two sales of the last unit, then a sale")
            << "" << "A=1 A: H: A-1 H-1 A: H: A-1 A: H:" << "=-2" << true;
        QTest::newRow("two sales of the last unit, then a sale beside a check-in")
            << "" << "A=1 A: H: A-1 H-1 A: H: A-1 H+3 A: H:" << "=1" << true;

        // Xs=n: X scans a stock check that counts n (its scan page saves
        // it), then the next second begins, and sends it; Xc: X's
        // discrepancy report of the last check confirms it and the page
        // finishes it on the server; Xr: the report
        // confirms it, its changes go with the next sync; _: the next
        // second begins. What moved after the scan, known to X or not,
        // stays on top, also where X confirms in the second of the sale.
        QTest::newRow("a sale synced to the counting desktop while the report is reviewed")
            << "" << "As=5 _ H-1 H: A: Ac A: H:" << "=4" << true;
        // The scan finds what the shelf held: the sale after it still
        // goes on top of the server's copy of the count, with its line.
        QTest::newRow("a scan that finds the count, a sale synced to the counting desktop while the report is reviewed")
            << "" << "H=5 H: A: As=5 H-1 H: A: Ac A: H:" << "=4" << true;
        // The product's second row on the server holds none of the count:
        // the completion's line is the lowest row's, and chains once.
        QTest::newRow("rows doubled on the server, a completion, then a sale synced while the report is reviewed")
            << "doubled" << "Hk=9 H: A: As=5 H-1 H: A: Ac A: H:" << "=4" << true;
        QTest::newRow("a sale made while the report is reviewed, synced after the completion")
            << "" << "As=5 H-1 Ac A: H:" << "=4" << true;
        QTest::newRow("a sale made while the report is reviewed, synced before the completion reaches the server")
            << "" << "As=5 H-1 H: Ar A: H:" << "=4" << true;
        QTest::newRow("a sale on the counting desktop while its report is reviewed")
            << "" << "As=5 A-1 Ar A: H:" << "=4" << true;
        QTest::newRow("a label run synced to the counting desktop while the report is reviewed")
            << "" << "As=5 Hp H: A: Ac A: H:" << "=6" << true;
        // The sale, its download and the scan in one second: what the
        // scanning device held is in its scan, whatever the times say;
        // what it did not hold, the times place.
        QTest::newRow("a sale before the scan stays under it") << "" << "_ H-1 H: A: As=5 Ac A: H:" << "=5" << true;
        QTest::newRow("a sale before the scan stays under it, the completion carried across a fresh copy")
            << "" << "_ H-1 H: A: As=5 Ar A! A: H:" << "=5" << true;
        // X*: X's unsent movements were made in the second of the last scan.
        QTest::newRow("a sale the scanning desktop had not heard of, in the second of the scan")
            << "" << "H-1 As=5 H* H: A: Ac A: H:" << "=4" << true;
        QTest::newRow("a sale in the second of the scan, the report confirmed on another desktop")
            << "" << "H-1 As=5 H* H: B: Bc B: A: H:" << "=4" << true;
        // The same sale a second before the scan, neither knowing the other: under it.
        QTest::newRow("a sale the scanning desktop had not heard of, a second before the scan")
            << "" << "H-1 _ As=5 H: B: Bc B: A: H:" << "=5" << true;
        // A check whose scan found none of a product that another device,
        // unknowing, checked in (or printed a label of, one tagged unit) a
        // second before it: the set is 0 as of the scan, whichever reaches
        // the server first, the product held there before or new to the
        // shop (no row of it on the completing device), on each page and
        // message path. One moved within the scan's second or after it
        // stays on top (X*: X's unsent lines made in the second of the last
        // scan).
        {
            const struct {
                const char *name, *start, *scan, *completion, *end;
                char mover;
                bool labels; // a label run too
            } paths[] = {
                {"the desktop's discrepancy page", "", "As-", "Ac", "A: H:", 'H', false},
                {"the desktop's discrepancy page by a single message", "A. ", "As-", "Ar A.", "A. H:", 'H', true},
                {"the handheld's discrepancy page", "", "Hs-", "Hc", "A: H:", 'A', true},
                {"the discrepancy page by a single message", "H. ", "Hs-", "Hr H.", "A: H.", 'A', true},
                {"the discrepancy page, its sync a plain upload", "", "Hs-", "Hr H:", "A: H:", 'A', false},
                {"the handheld's Update Location", "", "Hs-", "Hu", "A: H:", 'A', false},
            };
            const struct {
                const char *name, *steps; // %1 the mover's movement, %2 the scan, %3 the mover
                bool onTop;
            } times[] = {
                {"a second before a scan that found none", "%1 _ %2", false},
                {"in the second of a scan that found none", "%2 %1 %3*", true},
                {"after a scan that found none", "%2 %1", true},
            };
            const struct {
                const char *name, *step;
                int units;
                bool fresh;
            } moves[] = {
                {"a first check-in of a product new to the shop", "+2", 2, true},
                {"a check-in of a product the shop holds", "+2", 2, false},
                {"a first label run of a product new to the shop", "p", 1, true},
            };
            for (const auto &path : paths)
                for (const auto &time : times)
                    for (const auto &move : moves)
                        for (const bool moverFirst : {true, false}) {
                            // A product the shop holds moved within the scan's
                            // second or after it: the rows elsewhere here.
                            if ((!move.fresh && time.onTop) || (move.units == 1 && !path.labels))
                                continue;
                            const QString mover(QLatin1Char(path.mover));
                            const QString sync = mover + QStringLiteral(": ");
                            const QString steps =
                                QLatin1String(path.start)
                                + QString::fromLatin1(time.steps)
                                      .replace(QLatin1String("%3"), mover)
                                      .arg(mover + QLatin1String(move.step), QLatin1String(path.scan))
                                + QLatin1Char(' ') + (moverFirst ? sync : QString()) + QLatin1String(path.completion)
                                + QLatin1Char(' ') + (moverFirst ? QString() : sync) + QLatin1String(path.end);
                            QTest::newRow(qPrintable(QStringLiteral("%1, %2 %3, synced %4 the completion")
                                                         .arg(QLatin1String(path.name), QLatin1String(move.name),
                                                              QLatin1String(time.name),
                                                              moverFirst ? QStringLiteral("before")
                                                                         : QStringLiteral("after"))))
                                << (move.fresh ? "fresh" : "") << steps
                                << QStringLiteral("=%1").arg(time.onTop ? move.units : 0) << true;
                        }
        }
        // Xu: X's Update Location of its last check (the handheld's): the
        // server copies the confirmed set onto the location.
        // A tag another device printed a second before a scan that found
        // none of its product: the set is 0, and the tag is not in the
        // shop (X?-), whichever reaches the server first, on each page and
        // message path, also where the printer's download brings the
        // completion before its print goes up (X!: a fresh copy carrying
        // its unsent changes; X%: the upload refused after the download).
        {
            const struct {
                const char *name, *start, *scan, *completion, *end;
                char printer, other;
            } paths[] = {
                {"the desktop's discrepancy page", "", "As-", "Ac", "A: H:", 'H', 'A'},
                {"the desktop's discrepancy page by a single message", "A. ", "As-", "Ar A.", "A. H:", 'H', 'A'},
                {"the handheld's discrepancy page", "", "Hs-", "Hc", "A: H:", 'A', 'H'},
                {"the discrepancy page by a single message", "H. ", "Hs-", "Hr H.", "A: H.", 'A', 'H'},
                {"the handheld's Update Location", "", "Hs-", "Hu", "A: H:", 'A', 'H'},
            };
            const struct {
                const char *name, *before, *after; // %1 the printer
            } arrivals[] = {
                {"synced before the completion", "%1: ", ""},
                {"synced after the completion", "", "%1: "},
                {"its fresh copy taken after the completion", "", "%1! %1: "},
                {"its upload refused after a download that brought the completion", "", "%1% %1: "},
            };
            for (const auto &path : paths)
                for (const auto &arrival : arrivals) {
                    const QString printer(QLatin1Char(path.printer));
                    const QString other(QLatin1Char(path.other));
                    const QString steps = QLatin1String(path.start) + printer + QStringLiteral("p _ ")
                                          + QLatin1String(path.scan) + QLatin1Char(' ')
                                          + QString::fromLatin1(arrival.before).replace(QLatin1String("%1"), printer)
                                          + QLatin1String(path.completion) + QLatin1Char(' ')
                                          + QString::fromLatin1(arrival.after).replace(QLatin1String("%1"), printer)
                                          + QLatin1String(path.end)
                                          // What the printer's sync took off goes up with its next.
                                          + QStringLiteral(" %1: %2: %1?-").arg(printer, other);
                    QTest::newRow(qPrintable(QStringLiteral("%1, a tag printed a second before a scan that found none, %2")
                                                 .arg(QLatin1String(path.name), QLatin1String(arrival.name))))
                        << "fresh" << steps << "=0" << true;
                }
        }
        QTest::newRow("a sale synced while the handheld's check waits for Update Location")
            << "" << "Hs=5 A-1 A: Hu H: A:" << "=4" << true;
        QTest::newRow("a sale synced after the handheld's Update Location")
            << "" << "Hs=5 A-1 Hu A: H:" << "=4" << true;
        // Its sync and its Update Location in one second: the put-back
        // goes up in a later one.
        QTest::newRow("a sale synced, the handheld's sync and Update Location at the start of a second")
            << "" << "Hs=5 A-1 A: _ H: Hu A: H:" << "=4" << true;
        QTest::newRow("a label run synced to the handheld before its Update Location")
            << "" << "Hs=5 Ap A: H: Hu H: A:" << "=6" << true;
        // Xsp=n: the scan counts n but misses X's last printed tag (the
        // reader did not read it), so the completion takes that tag out of
        // the shop. A total typed afterwards counts the shelf; the tag's
        // sale after it is a movement after a set: it stays on top.
        QTest::newRow("a tag the check missed, a total typed after the completion, then the tag's sale")
            << "" << "Hp H: A: Hsp=5 Hu H: A: A=7 A: Hx H: A:" << "=6" << true;
        // The seller has not yet had the completion: its sale lowers the
        // count here, and stays on top at its sync.
        QTest::newRow("a tag the check missed, sold on a device that has not had the completion")
            << "" << "Ap A: H: Asp=5 Au HxA H: A:" << "=4" << true;
        // The scanning desktop's measure of the server's clock set behind
        // after its print (Xa-n): the scan, which held the print's line,
        // is stamped no later than the print.
        for (const char *const sync : {":", "."})
            QTest::newRow(qPrintable(QStringLiteral("a tag the check missed, the scan stamped no later than its print, sold "
                                                    "on a device that has not had the completion%1")
                                         .arg(*sync == '.' ? QStringLiteral(", single message") : QString())))
                << "" << QStringLiteral("Ap A: H%1 Aa-3 Asp=5 Au HxA H%1 A:").arg(QLatin1String(sync)) << "=4" << true;
        QTest::newRow("a tag the check missed, a total typed after the completion, sold on a device that has not had it")
            << "" << "Ap A: H: Asp=5 Au A=7 A: HxA H: A:" << "=6" << true;
        QTest::newRow("a tag the check missed, sold on a device that has not had the completion, single message")
            << "" << "Ap A: H. Asp=5 Au HxA H. A:" << "=4" << true;
        // With the settings a first login leaves (warehousemode true): the
        // server's step copies the confirmed set over the location. What
        // moved after the scan, on any device, sent or not, stays on top
        // once. Xx: X sells the tag of its last label run; Xq-n: X's order
        // sells n; w0: warehousemode false from now on (a session's login
        // and sync set it true again); Xs-: X's scan finds none of the
        // product.
        QTest::newRow("the handheld's discrepancy page, a desktop's check-in synced after the scan")
            << "" << "Hs=5 A+2 A: Hc A: H:" << "=7" << true;
        QTest::newRow("the desktop's discrepancy page, a handheld's check-in synced after the scan")
            << "" << "As=5 H+2 H: Ac A: H:" << "=7" << true;
        // The movement a second older than the copy: put back on top of it,
        // it is listed after the copy, at the time it was put back (T: from
        // here on each line listed after a check's count is stamped no
        // earlier), and a later check's scan counts it as made before it.
        QTest::newRow("the desktop's discrepancy page, a handheld's check-in synced a second before the completion")
            << "" << "T As=5 H+2 H: _ Ac A: H:" << "=7" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's sale synced a second before the completion")
            << "" << "T Hs=5 A-1 A: _ Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location, a desktop's check-in synced a second before it")
            << "" << "T Hs=5 A+2 A: _ Hu A: H:" << "=7" << true;
        QTest::newRow("a check-in put back on top of a completion, then another check counting it")
            << "" << "T As=5 H+2 H: _ Ac A: H: B: _ Bs=8 Bc B: A: H:" << "=8" << true;
        QTest::newRow("a check-in put back on top of a completion, then another check scanned before the put-back "
                      "reached it and a sale after that scan")
            << "" << "T As=5 H+2 H: _ Bs=9 Ac A: H: _ H-1 H: Bc B: A: H:" << "=8" << true;
        QTest::newRow("the desktop's discrepancy page, its own removal after the scan unsent")
            << "" << "As=5 A-1 Ac A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, its own removal after the scan sent")
            << "" << "Hs=5 H-1 H: Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, its own tag sale after the scan unsent")
            << "" << "Hp H: Hs=5 Hx Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's order synced after the scan")
            << "" << "Hs=5 Aq-2 A: Hc A: H:" << "=3" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's sale after the scan unsent")
            << "" << "Hs=5 A-1 Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a check-in and a sale elsewhere, synced and unsent")
            << "" << "Hs=5 A+2 A: B-1 Hc B: A: H:" << "=6" << true;
        QTest::newRow("the discrepancy page, its sync a plain upload, a desktop's check-in synced after the scan")
            << "" << "Hs=5 A+2 A: Hr H: A: H:" << "=7" << true;
        QTest::newRow("the discrepancy page by a single message, a desktop's check-in synced after the scan")
            << "" << "H. Hs=5 A+2 A: Hr H. A: H." << "=7" << true;
        QTest::newRow("the discrepancy page by a single message, its own sale after the scan")
            << "" << "H. Hs=5 H-1 Hr H. A: H." << "=4" << true;
        // A total typed elsewhere after the scan is the later count: the
        // completing device's own unsent sale after that total stays on top
        // of it, one before it goes under it, whichever device completes.
        QTest::newRow("the discrepancy page by a single message, its own sale after a later total typed elsewhere")
            << "" << "H. Hs=5 A=1 A: H-1 Hr H. A: H." << "=0" << true;
        QTest::newRow("the discrepancy page by a single message, its own sales before and after a later total typed "
                      "elsewhere")
            << "" << "H. Hs=5 H-1 _ A=1 A: _ H-1 Hr H. A: H." << "=0" << true;
        QTest::newRow("the discrepancy page by a single message, its own sale and another's after a later total typed "
                      "elsewhere")
            << "" << "H. Hs=5 A=1 A: B-1 B: H-1 Hr H. A: B: H." << "=-1" << true;
        QTest::newRow("the discrepancy page by a single message, its own sale after a later total typed elsewhere, "
                      "the message lost")
            << "" << "H. Hs=5 A=1 A: H-1 Hr H.0 A: H. A: H." << "=0" << true;
        // A message lost and sent again meets a line of the same product
        // made elsewhere: a typed total (its entry's cause tells it from the
        // message's own sale, in its second too), or a sale the message's
        // first download had brought (held here as the server's since). The
        // sale stands once, on top of either. A total typed after the check's
        // scan is the later count, one typed before it goes under it,
        // whether it reaches the server before the lost message, between it
        // and its resend or after, and whatever the server made of the lost
        // message (H.0: stored nothing; H.~, H~: stored it). X*Y: X's unsent
        // lines in the second of Y's last line of the product. (A sale
        // elsewhere first heard at the resend, in the same second, is the
        // message's own line by all the server keeps of it.)
        {
            const struct {
                const char *name, *scan, *report;
                int onCheck; // the count with the check's 6
            } paths[] = {
                {"a handheld's sale", "", "", 0},
                {"the discrepancy page, its own sale", "Hs=6 ", "Hr ", 6},
            };
            const struct {
                const char *name, *step;
                bool set, beforeScan, sameSecond;
            } others[] = {
                {"a total one lower typed elsewhere in its second", "A=3", true, false, true},
                {"a total one lower typed elsewhere", "A=3", true, false, false},
                {"a total one lower typed elsewhere before the scan", "A=3", true, true, false},
                {"a sale elsewhere in its second", "A-1", false, false, true},
            };
            const struct {
                const char *name, *sync, *lost;
                bool stored;
            } losses[] = {
                {"by a single message lost unheard", "H.", "H.0", false},
                {"by a single message whose answer was lost", "H.", "H.~", true},
                {"paged, the answer to its upload lost", "H:", "H~", true},
            };
            enum When { BeforeTheLoss, AtTheResend, AfterTheResend };
            static const char *const whens[] = {"before the loss", "between the loss and the resend", "after the resend"};
            for (const auto &path : paths)
                for (const auto &other : others)
                    for (const auto &loss : losses)
                        for (const When when : {BeforeTheLoss, AtTheResend, AfterTheResend}) {
                            // The check's own sale with a sale elsewhere is the
                            // unmendable one; a stored loss and a total apart
                            // from the sale's second matter to the check only.
                            if ((other.beforeScan && !path.onCheck) || (!other.set && (path.onCheck || when != BeforeTheLoss))
                                || ((loss.stored || !other.sameSecond) && !path.onCheck)
                                || (loss.stored && other.sameSecond))
                                continue;
                            const QString h = QLatin1String(loss.sync);
                            QString steps = QStringLiteral("A=4 A: ") + h + QLatin1Char(' ');
                            if (other.beforeScan)
                                steps += QLatin1String(other.step) + QStringLiteral(" _ ") + QLatin1String(path.scan);
                            else
                                steps += QLatin1String(path.scan) + QLatin1String(other.step) + QLatin1Char(' ');
                            if (when == BeforeTheLoss)
                                steps += QStringLiteral("A: ");
                            steps += QStringLiteral("H-1 ") + (other.sameSecond ? QStringLiteral("H*A ") : QString())
                                     + QLatin1String(path.report) + QLatin1String(loss.lost) + QLatin1Char(' ');
                            if (when == AtTheResend)
                                steps += QStringLiteral("A: ");
                            steps += h + (when == AfterTheResend ? QStringLiteral(" A: ") : QStringLiteral(" "))
                                     + QStringLiteral("A: ") + h;
                            // A set: the sale on top of it (a total before the
                            // scan under the scan); a sale: both.
                            const int expected = other.beforeScan ? path.onCheck - 1
                                                 : other.set     ? 2
                                                                 : (path.onCheck ? path.onCheck : 4) - 2;
                            QTest::newRow(qPrintable(QStringLiteral("%1 %2 and sent again, %3, synced %4")
                                                         .arg(QLatin1String(path.name), QLatin1String(loss.name),
                                                              QLatin1String(other.name), QLatin1String(whens[when]))))
                                << "" << steps << QStringLiteral("=%1").arg(expected) << true;
                        }
        }
        QTest::newRow("the desktop's discrepancy page by a single message, its own sale after a later total typed "
                      "elsewhere")
            << "" << "A. As=5 B=1 B: A-1 Ar A. B: A." << "=0" << true;
        QTest::newRow("the discrepancy page by a single message, its own check-in after the scan, a later total "
                      "typed elsewhere before its sale")
            << "" << "H. Hs=5 H. H: H+1 H. A=1 A: H-2 B+2 B: Hr H. A: B: H." << "=1" << true;
        // The handheld's Update Location reached the server, its answer
        // cut; its discrepancy page then completes the check again: the
        // server's copy is its own, what moved after the scan goes on top of
        // it once, and it is told of success alone.
        QTest::newRow("the handheld's Update Location cut, then its discrepancy page by a single message")
            << "" << "H. Hs=5 H. Hu~ Hr H. A: H." << "=5" << true;
        QTest::newRow("the handheld's Update Location cut, then its discrepancy page by a single message, a sale "
                      "elsewhere after the scan")
            << "" << "H. Hs=5 H. A-1 A: Hu~ Hr H. A: H." << "=4" << true;
        QTest::newRow("the handheld's Update Location cut, then its discrepancy page and a plain upload, a sale "
                      "elsewhere after the scan")
            << "" << "Hs=5 H: A-1 A: Hu~ Hr H: A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location cut, its own sale, then its discrepancy page by a single message")
            << "" << "H. Hs=5 H. Hu~ H-1 Hr H. A: H." << "=4" << true;
        QTest::newRow("the handheld's Update Location cut, then its discrepancy page by a single message, a later total "
                      "typed elsewhere")
            << "" << "H. Hs=5 H. A=1 A: Hu~ Hr H. A: H." << "=1" << true;
        // A's completion reached the server, its answer cut; its check-in
        // after it waits while the handheld completes the check again and
        // then counts a new one: the check-in was made before that scan,
        // so the later set holds it.
        QTest::newRow("a desktop's completion cut, its check-in unsent, the handheld's Update Location and a new check")
            << "" << "As=5 Ac~ A+1 H+1 H. Hu Hs.=6 Hr H. A: H." << "=6" << true;
        QTest::newRow("the handheld's Update Location cut, then its discrepancy page, a sale elsewhere after the scan")
            << "" << "Hs=5 H: A-1 A: Hu~ Hc A: H:" << "=4" << true;
        // The handheld's own check-in after its scan, its completion unsent
        // while another desktop types a total: the typed total's line comes
        // in the same message as the count (its key clashes with none of the
        // handheld's new lines), and the check-in, counted into the set,
        // goes under the later total once.
        QTest::newRow("the discrepancy page by a single message, its own check-in after the scan, a later typed total "
                      "elsewhere")
            << "" << "H. Hs.=8 H+1 Hr _ B: B+1 B-1 B=3 B: B+2 B: H. A: B: H." << "=5" << true;
        QTest::newRow("the discrepancy page by a single message, its own check-in after a scan that found the count, a "
                      "later typed total elsewhere")
            << "" << "H. Hs.=b H+1 Hr _ B: B+1 B-1 B=3 B: B+2 B: H. A: B: H." << "=5" << true;
        // A sale after its own unsent total is on top of that total, and
        // under the later one typed elsewhere.
        QTest::newRow("a typed total by a single message, its own sale after it, a later typed total elsewhere")
            << "" << "H. H=7 _ H-1 _ B: B+1 B-1 B=3 B: H. A: B: H." << "=3" << true;
        // Xs.=n: the scan goes up by a single message.
        QTest::newRow("the discrepancy page by a single message, the scan sent by a single message too")
            << "" << "H. Hs.=5 Hr H. A: H." << "=5" << true;
        QTest::newRow("the discrepancy page by a single message, the scan by a single message, a check-in after it")
            << "" << "H. Hs.=5 A+2 A: Hr H. A: H." << "=7" << true;
        // Xs=b, Xs.=b: the scan counts what the shelf held at the start.
        QTest::newRow("the discrepancy page by a single message, the scan finding what it held, a sale before it synced after it")
            << "" << "H. A-1 _ Hs.=b A: Hr H. A: H." << "+0" << true;
        // Confirmed on another device than the scan's, where the count was
        // what the scan found: the set moves the server's count back over
        // the sale, with its line.
        QTest::newRow("the discrepancy page by a single message on another device, a sale before the scan synced after it")
            << "" << "H. A-1 _ Bs=b H. Hr A: H. A: B: H." << "+0" << true;
        // X.0: X's single message after its download is cut before the
        // server stores anything of it.
        QTest::newRow("the discrepancy page by a single message on another device, the message lost, a sale before the scan synced after it")
            << "" << "H. A-1 _ Bs=b H. Hr H.0 A: H. A: B: H." << "+0" << true;
        QTest::newRow("the discrepancy page by a single message, the message lost, the scan finding what it held, a "
                      "sale before it synced after it")
            << "" << "H. A-1 _ Hs.=b Hr H.0 A: H. A: H." << "+0" << true;
        // The completion's entry went without a line: the step from the
        // server's count it takes starts it where the shop's last entry ends.
        QTest::newRow("the discrepancy page by a single message on another device, the message lost, a check-in before "
                      "the scan synced after it")
            << "" << "H. A+2 _ Bs=b H. Hr H.0 A: H. A: B: H." << "+0" << true;
        QTest::newRow("the discrepancy page by a single message, the message lost, the scan finding what it held, a "
                      "sale and a check-in on two devices before it synced after it")
            << "" << "H. A-1 B+3 _ Hs.=b Hr H.0 A: B: H. A: B: H." << "+0" << true;
        // The line the lost message carried went up again with the start it
        // had here, after the sale's line reached the server: once answered,
        // it starts where the sale's line ended.
        QTest::newRow("the discrepancy page by a single message on another device, the message lost, a sale before a "
                      "scan of 9 synced after it")
            << "" << "H. A-1 _ Bs=9 H. Hr H.0 A: H. A: B: H." << "=9" << true;
        // A typed total's message lost the same way, a sale made before it
        // reaching the server first.
        QTest::newRow("a typed total by a single message, the message lost, a sale before it synced before the resend")
            << "" << "H. A-1 _ H=9 H.0 A: H. A: H." << "=9" << true;
        QTest::newRow("a typed total by a single message, the message lost, a sale after it synced before the resend")
            << "" << "H. H=9 _ A-1 H.0 A: H. A: H." << "=8" << true;
        QTest::newRow("a typed total by a single message, the message lost, sales before and after it synced before "
                      "the resend")
            << "" << "H. A-1 _ H=9 _ B-1 H.0 A: B: H. A: B: H." << "=8" << true;
        // What landed meanwhile ends where the line started: its end still
        // takes the sale after it.
        QTest::newRow("a typed total by a single message, the message lost, a check-in before it and a sale after it "
                      "synced before the resend")
            << "" << "H. A+1 _ H=9 _ B-1 H.0 A: B: H. A: B: H." << "=8" << true;
        QTest::newRow("the discrepancy page, a first check-in of a product new to the shop after the scan")
            << "fresh" << "Hs- A+2 A: Hc A: H:" << "=2" << true;
        QTest::newRow("the discrepancy page by a single message with warehousemode false, a check-in after the scan")
            << "" << "H. w0 Hs=5 A+2 A: Hr H. A: H." << "=7" << true;
        QTest::newRow("the discrepancy page with warehousemode false, a desktop's check-in synced after the scan")
            << "" << "w0 Hs=5 A+2 A: Hc A: H:" << "=7" << true;
        // The handheld's Update Location with its own sale after the scan.
        QTest::newRow("the handheld's own removal after the scan, unsent at its Update Location")
            << "" << "Hs=5 H-1 Hu A: H:" << "=4" << true;
        QTest::newRow("the handheld's scan finds the count, its own removal after it unsent at its Update Location")
            << "" << "H=5 H: Hs=5 H-1 Hu A: H:" << "=4" << true;
        QTest::newRow("the handheld's own tag sale after the scan, unsent at its Update Location")
            << "" << "Hp H: Hs=5 Hx Hu A: H:" << "=4" << true;
        // Hu~: the answer to H's Update Location is cut; Hu then retries it.
        QTest::newRow("a desktop's check-in after the scan, the handheld's Update Location retried after a cut answer")
            << "" << "Hs=5 A+2 A: Hu~ Hu A: H:" << "=7" << true;
        QTest::newRow("the handheld's own removal after the scan, its Update Location retried after a cut answer")
            << "" << "Hs=5 H-1 Hu~ Hu A: H:" << "=4" << true;
        QTest::newRow("the handheld's own removal after the scan, sent before its Update Location")
            << "" << "Hs=5 H-1 H: Hu A: H:" << "=4" << true;
        // Xu!: the server answers X's Update Location with an error, taking
        // nothing; the check is completed on another device, whose copy puts
        // back what moved after the scan.
        QTest::newRow("a desktop's Update Location refused with an error, the handheld's completion, a sale after the scan")
            << "" << "Hs=5 H: A: Au! A-1 A: Hc H: A:" << "=4" << true;
        QTest::newRow("a desktop's Update Location refused with an error, the handheld's completion, a sale elsewhere after "
                      "the scan")
            << "" << "Hs=5 H: A: Au! B-1 B: Hc H: B: A:" << "=4" << true;
        QTest::newRow("a desktop's Update Location refused with an error, then its sale, the handheld's Update Location")
            << "" << "Hs=5 H: A: Au! A-1 A: Hu H: A:" << "=4" << true;
        QTest::newRow("a single-message Update Location refused with an error, the handheld's completion, a sale after "
                      "the scan")
            << "" << "Hs=5 H: A. Au! A-1 A. Hc H: A." << "=4" << true;
        QTest::newRow("a desktop's Update Location refused with an error, retried after its sale")
            << "" << "Hs=5 H: A: Au! A-1 Au A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location refused with an error, then its discrepancy page by a single "
                      "message, movements after the scan")
            << "" << "H. Hs=5 H. Hu! H: A+2 A: H-1 Hr H. A: H." << "=6" << true;
        QTest::newRow("a desktop's Update Location whose upload is refused with an error, the handheld's completion")
            << "" << "Hs=5 H: A: A-1 Au% A: Hc H: A:" << "=4" << true;
        QTest::newRow("a desktop's Update Location whose upload is refused with an error, the handheld's completion, a "
                      "sale elsewhere")
            << "" << "Hs=5 H: A: A+2 B-1 B: Au% Hc H: B: A:" << "=6" << true;
        // Xc/Y, Xu/Y: Y syncs once the server has copied X's count, before
        // the download of X's step that follows the copy: what Y moved
        // before the copy reaches the server after it, on top of the copy.
        QTest::newRow("the handheld's discrepancy page, a desktop's sale before the copy reaching the server after it")
            << "" << "Hs=5 A-1 Hc/A A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's check-in before the copy reaching the server after it")
            << "" << "Hs=5 A+2 Hc/A A: H:" << "=7" << true;
        QTest::newRow("the desktop's discrepancy page, sales elsewhere synced before the copy and after it")
            << "" << "As=5 H-1 H: B-1 Ac/B A: H:" << "=3" << true;
        QTest::newRow("the desktop's discrepancy page, its own sale unsent, another's reaching the server after the copy")
            << "" << "As=5 A-1 B-1 Ac/B A: H:" << "=3" << true;
        QTest::newRow("the handheld's Update Location, a desktop's sale before the copy reaching the server after it")
            << "" << "Hs=5 A-1 Hu/A A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location, its own sale and a desktop's reaching the server after the copy")
            << "" << "Hs=5 H-1 A-1 Hu/A A: H:" << "=3" << true;
        // Another device's sale of a tag the scan found (Xx), synced before
        // the completion, unsent, or reaching the server after the copy.
        QTest::newRow("the handheld's discrepancy page, a desktop's tag sale after the scan synced")
            << "" << "Ap A: H: Hs=5 Ax A: Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's tag sale after the scan unsent")
            << "" << "Ap A: H: Hs=5 Ax Hc A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a desktop's tag sale reaching the server after the copy")
            << "" << "Ap A: H: Hs=5 Ax Hc/A A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location, a desktop's tag sale after the scan synced")
            << "" << "Ap A: H: Hs=5 Ax A: Hu A: H:" << "=4" << true;
        // A tag sold after the scan that found it stays retired in the
        // shop's set through the copy, the count one lower.
        QTest::newRow("the handheld's own tag sale after the scan, synced, then its discrepancy page")
            << "fresh" << "Ap Hp A: H: Hs=2 HxA H: Hc A: H:" << "=1" << true;
        QTest::newRow("the handheld's own tag sale after the scan, synced, then its Update Location")
            << "fresh" << "Ap Hp A: H: Hs=2 HxA H: Hu A: H:" << "=1" << true;
        QTest::newRow("a desktop's tag sale after the scan, the handheld's single-message page")
            << "fresh" << "Ap Hp A: H. Hs.=2 Ax A: Hr H. A: H." << "=1" << true;
        // The scan missed one of the product's two tags (Xsp=1: X's last
        // printed tag unread); that item is sold before the completion: the
        // count never held it, so its sale does not come off the count.
        QTest::newRow("a tag the scan missed, sold and synced, then the handheld's discrepancy page")
            << "fresh" << "Ap Hp A: H: Hsp=1 Hx H: Hc A: H:" << "=1" << true;
        QTest::newRow("a tag the scan missed, sold and synced, then the handheld's Update Location")
            << "fresh" << "Ap Hp A: H: Hsp=1 Hx H: Hu A: H:" << "=1" << true;
        // The same sale, by the sales page (AxH) or the order page (AqxH),
        // sent only after the completion (paged, Update Location, or by
        // single messages), the desktop's sync paged or by single message:
        // the set never held the tag, so its sale does not come off the set
        // either.
        // The handheld's completions: its sync, its steps.
        const struct {
            const char *name, *sync, *complete;
        } completions[] = {{"discrepancy page", ":", "Hc"},
                           {"Update Location", ":", "Hu"},
                           {"single-message discrepancy page", ".", "Hr H."}};
        for (const char *page : {"x", "qx"}) {
            for (const auto &c : completions) {
                for (const char *seller : {":", "."}) {
                    // The sale made after the completion, before it and
                    // sent after, or sent before it, the handheld not
                    // knowing of it.
                    const struct {
                        const char *name, *steps;
                    } orders[] = {{"not yet told of", "Ap Hp A: H%1 A: Hsp=1 %3 A%2H A%4 H%1"},
                                  {"and sent after", "Ap Hp A: H%1 A: Hsp=1 A%2H %3 A%4 H%1"},
                                  {"and sent before", "Ap Hp A: H%1 A: Hsp=1 A%2H A%4 %3 A%4 H%1"}};
                    for (const auto &o : orders) {
                        const QString script = QString::fromLatin1(o.steps).arg(
                            QLatin1String(c.sync), QLatin1String(page), QLatin1String(c.complete), QLatin1String(seller));
                        QString name = QStringLiteral("a tag the scan missed, sold on a desktop %1 the handheld's %2")
                                           .arg(QLatin1String(o.name), QLatin1String(c.name));
                        if (page[0] == 'q')
                            name += QLatin1String(", sold by the order page");
                        if (seller[0] == '.')
                            name += QLatin1String(", the desktop syncing by single message");
                        QTest::newRow(qPrintable(name)) << "fresh" << script << "=1" << true;
                    }
                }
            }
        }
        // The same sale synced (paged or by single message) before the
        // handheld's single-message discrepancy page, which applies the count
        // here and meets the sale's line in its reply; the tag one the scan
        // missed or one the handheld had not heard of when it scanned (A's
        // print it had not downloaded): the set never held the tag.
        for (const char *page : {"x", "qx"}) {
            for (const bool heard : {true, false}) {
                for (const char *seller : {":", "."}) {
                    const QString script = QString::fromLatin1(heard ? "Ap Hp A: H. A: Hsp=1 A%1H A%2 Hr H. A%2 H."
                                                                     : "Hp H. A: Ap A: Hs=1 A%1 A%2 Hr H. A%2 H.")
                                               .arg(QLatin1String(page), QLatin1String(seller));
                    QString name = QStringLiteral("%1, sold on a desktop by the %2 page and synced, then the handheld's "
                                                  "single-message discrepancy page")
                                       .arg(QLatin1String(heard ? "a tag the scan missed"
                                                                : "a tag the handheld had not heard of at its scan"),
                                            QLatin1String(page[0] == 'q' ? "order" : "sales"));
                    if (seller[0] == '.')
                        name += QLatin1String(", the desktop syncing by single message");
                    QTest::newRow(qPrintable(name)) << "fresh" << script << "=1" << true;
                }
            }
        }
        // The shop's one item of the product is a desktop's new tag the
        // handheld has not heard of: its scan reads no tag of it, and counts
        // the one unit by hand. The tag then leaves (sold by the sales or
        // the order page, or packed), before or after the completion
        // reaches the server, on each completion path: the unit counted was
        // that tag, so its leaving comes off the count (none left).
        for (const char *leave : {"x", "qx", "b"}) {
            for (const bool leftFirst : {true, false}) {
                for (const auto &c : completions) {
                    const QString s = QLatin1String(c.sync);
                    const QString script =
                        QStringLiteral("H%1 A: Ap A: Hs=1 A%2 %3 H%1 A: H%1")
                            .arg(s, QLatin1String(leave),
                                 leftFirst ? QStringLiteral("A: %1").arg(QLatin1String(c.complete))
                                           : QStringLiteral("%1 A:").arg(QLatin1String(c.complete)));
                    QTest::newRow(qPrintable(
                        QStringLiteral("a tag the handheld had not heard of, counted by hand, %1 %2 the handheld's %3")
                            .arg(QLatin1String(leave[0] == 'b'   ? "packed"
                                               : leave[0] == 'q' ? "sold by the order page"
                                                                 : "sold by the sales page"),
                                 QLatin1String(leftFirst ? "and synced before" : "and synced after"),
                                 QLatin1String(c.name))))
                        << "fresh" << script << "=0" << true;
                }
            }
        }
        QTest::newRow("a tag the scan missed, sold on the counting desktop, then its discrepancy page")
            << "fresh" << "Hp Ap H: A: Asp=1 Ax Ac A: H:" << "=1" << true;
        // The counting handheld itself sells (Hx, Hqx) or packs (Hb) the
        // tag its scan missed, then completes the check, paged or by single
        // messages: the set never held the tag, so its leaving does not
        // come off the set.
        for (const char *act : {"x", "qx", "b"}) {
            for (const bool single : {false, true}) {
                const QString sync = QLatin1String(single ? "." : ":");
                QTest::newRow(qPrintable(QStringLiteral("a tag the scan missed, %1 on the counting handheld, then its "
                                                        "discrepancy page, %2")
                                             .arg(QLatin1String(act[0] == 'b' ? "packed"
                                                                : act[0] == 'q' ? "sold by the order page"
                                                                                : "sold"),
                                                  QLatin1String(single ? "by single messages" : "paged"))))
                    << "fresh"
                    << QStringLiteral("Ap Hp A: H%1 A: Hsp=1 H%2 %3 A: H%1")
                           .arg(sync, QLatin1String(act), QLatin1String(single ? "Hr H." : "Hc"))
                    << "=1" << true;
            }
        }
        // The count typed as one over two tags (A=1), the handheld's scan
        // finding A's tag and missing its own, which leaves after it (sold
        // or packed on the handheld) and goes up; A, holding none then,
        // sells its tag (the sales page or the order page correct the count
        // up to the unit first); the handheld completes the check after that
        // sale reached the server, after it reached the handheld too, or
        // before it reached the server; or A sells after the completion
        // reached the server, not knowing of it. The count never held the
        // missed tag, so the correction is needless on the check's count:
        // the found tag's sale leaves none. "x7", "x8", "x9": the sales page marks it
        // sold as "Untracked Sale", "Untracked Transfer" or "Defective" (a
        // correction's cause, lowering the count).
        for (const char *leave : {"x", "b"}) {
            for (const char *page : {"x", "qx", "x7", "x8", "x9"}) {
                for (const auto &c : completions) {
                    const struct {
                        const char *name, *steps;
                    } orders[] = {{"reaching the server before", "Ap Hp A: H%1 A=1 A: H%1 _ Hsp=1 H%2 H%1 A: A%4A A: %3 A: H%1"},
                                  {"reaching the handheld before", "Ap Hp A: H%1 A=1 A: H%1 _ Hsp=1 H%2 H%1 A: A%4A A: H%1 %3 A: H%1"},
                                  {"reaching the server after", "Ap Hp A: H%1 A=1 A: H%1 _ Hsp=1 H%2 H%1 A: A%4A %3 A: H%1 A:"},
                                  {"made not knowing of", "Ap Hp A: H%1 A=1 A: H%1 _ Hsp=1 H%2 H%1 A: %3 A%4A A: H%1 A:"}};
                    for (const auto &o : orders) {
                        const QString script = QString::fromLatin1(o.steps).arg(QLatin1String(c.sync), QLatin1String(leave),
                                                                                QLatin1String(c.complete), QLatin1String(page));
                        QTest::newRow(qPrintable(QStringLiteral("a tag the scan missed, %1 on the handheld, then the found "
                                                                "tag sold on a count of none %4, %2 the "
                                                                "handheld's %3")
                                                     .arg(QLatin1String(*leave == 'b' ? "packed" : "sold"),
                                                          QLatin1String(o.name), QLatin1String(c.name),
                                                          soldBy(page))))
                            << "fresh" << script << "=0" << true;
                    }
                }
            }
        }
        // A's tag printed at the shop, its count then typed as none (A=0)
        // or left as it is; a device sells the tag (the sales page or the
        // order page, which correct a count of none up to the unit first)
        // and another, not knowing of it, types a total of 5 stamped before
        // or after the sale; either reaches the server first, the seller
        // or the typist syncing by single messages or paged. The total is a
        // set as of when it was typed: a sale after it comes off it, once;
        // a sale before it is in it, and a correction before the sale is
        // judged on the total (needless on one that holds the unit). "x8",
        // "x9": the sales page marks the tag sold as "Untracked Transfer" or
        // "Defective", which write the causes of corrections.
        for (const char *page : {"x", "qx", "x8", "x9"}) {
            for (const bool none : {true, false}) {
                for (const bool setFirst : {true, false}) {
                    for (const bool saleUp : {true, false}) {
                        // The seller and the typist; the handheld among them by single messages.
                        const struct {
                            char seller, typist;
                            bool single;
                        } roles[] = {{'H', 'B', false}, {'H', 'B', true}, {'B', 'H', true}};
                        for (const auto &r : roles) {
                            const QChar seller = QLatin1Char(r.seller), typist = QLatin1Char(r.typist);
                            const QString hs = QLatin1String(r.single ? "H." : "H:");
                            const QString sale = QStringLiteral("%1%2A").arg(seller, QLatin1String(page));
                            const QString set = QStringLiteral("%1=5").arg(typist);
                            const auto sync = [&](QChar d) { return d == QLatin1Char('H') ? hs : QStringLiteral("B:"); };
                            QString script = QStringLiteral("Ap A: B: %1 ").arg(hs);
                            if (none)
                                script += QStringLiteral("A=0 A: B: %1 ").arg(hs);
                            script += setFirst ? set + QStringLiteral(" _ ") + sale : sale + QStringLiteral(" _ ") + set;
                            script += saleUp ? QStringLiteral(" %1 %2").arg(sync(seller), sync(typist))
                                             : QStringLiteral(" %1 %2").arg(sync(typist), sync(seller));
                            script += QStringLiteral(" A: B: %1").arg(hs);
                            QTest::newRow(qPrintable(
                                QStringLiteral("a tag sold %1 on a count %2, a total typed elsewhere "
                                               "%3 it, the %4 reaching the server first, %5")
                                    .arg(QLatin1String(*page == 'q'     ? "by the order page"
                                                       : page[1] == '8' ? "as an untracked transfer by the sales page"
                                                       : page[1] == '9' ? "as defective by the sales page"
                                                                        : "by the sales page"),
                                         QLatin1String(none ? "of none" : "above none"),
                                         QLatin1String(setFirst ? "before" : "after"),
                                         QLatin1String(saleUp ? "sale" : "total"),
                                         r.single
                                             ? QStringLiteral("the %1 by single messages")
                                                   .arg(QLatin1String(seller == QLatin1Char('H') ? "seller" : "typist"))
                                             : QStringLiteral("paged"))))
                                << "" << script << (setFirst ? "=4" : "=5") << true;
                        }
                    }
                }
            }
        }
        // A check's scan on the handheld: both tags of the product found,
        // or the handheld's own missed (the reader did not read it); a
        // desktop then sells a tag the scan found (its own) or the one it
        // missed, by the sales page as an ordinary sale, as "Untracked
        // Sale", "Untracked Transfer" or "Defective" (which lower the count
        // under the causes of corrections), or by the order page: after the
        // completion, not knowing of it; before it, sent after it, sent
        // before it, or known to the handheld when it completes; on each
        // completion path, the desktop paged or by single messages. One item
        // stays on the shelf: the found tag's sale comes off the count of
        // two, the missed tag's never was in the count of one.
        for (const char *page : {"x", "x7", "x8", "x9", "qx"}) {
            for (const bool found : {true, false}) {
                for (const auto &c : completions) {
                    for (const char *seller : {":", "."}) {
                        const struct {
                            const char *name, *steps;
                        } orders[] = {{"after the completion, not knowing of it", "%5 %3 A%2%6 A%4 H%1"},
                                      {"before the completion, sent after it", "%5 A%2%6 %3 A%4 H%1"},
                                      {"before the completion, sent before it", "%5 A%2%6 A%4 %3 A%4 H%1"},
                                      {"before the completion, known to the handheld", "%5 A%2%6 A%4 H%1 %3 A%4 H%1"}};
                        for (const auto &o : orders) {
                            const QString script =
                                QStringLiteral("Ap Hp A: H%1 A: ").arg(QLatin1String(c.sync))
                                + QString::fromLatin1(o.steps).arg(
                                    QLatin1String(c.sync), QLatin1String(page), QLatin1String(c.complete),
                                    QLatin1String(seller), QLatin1String(found ? "Hs=2" : "Hsp=1"),
                                    QLatin1String(found ? "" : "H"));
                            QTest::newRow(qPrintable(
                                QStringLiteral("a check's scan, then the tag it %1 sold on a desktop %2 %3, the "
                                               "handheld's %4%5")
                                    .arg(QLatin1String(found ? "found" : "missed"), soldBy(page), QLatin1String(o.name), QLatin1String(c.name),
                                         QLatin1String(seller[0] == '.' ? ", the desktop by single messages" : ""))))
                                << "fresh" << script << "=1" << true;
                        }
                    }
                }
            }
        }
        // A's tag and an untagged unit on the shelf, the handheld's check
        // counting one (the tag found, the unit missed); A then sells the
        // unit, then the tag, by each page and reason, before the
        // completion (sent before it or after it) or after it, not knowing
        // of it: the tag the count held takes the count up to it first, so
        // nothing is left, as nothing is on the shelf.
        for (const char *page : {"x", "x7", "x8", "x9", "qx"}) {
            for (const auto &c : completions) {
                const struct {
                    const char *name, *steps;
                } orders[] = {{"before the completion, sent before it", "A-1 A%2 A: %3 A: H%1"},
                              {"before the completion, sent after it", "A-1 A%2 %3 A: H%1 A:"},
                              {"after the completion, not knowing of it", "%3 A-1 A%2 A: H%1 A:"}};
                for (const auto &o : orders) {
                    const QString script =
                        QStringLiteral("Ap A+1 A: H%1 A: Hs=1 ").arg(QLatin1String(c.sync))
                        + QString::fromLatin1(o.steps).arg(QLatin1String(c.sync), QLatin1String(page),
                                                           QLatin1String(c.complete));
                    QTest::newRow(qPrintable(
                        QStringLiteral("a check counting the tag and missing the unit, both sold on a desktop, the tag "
                                       "%1, %2, the handheld's %3")
                            .arg(soldBy(page), QLatin1String(o.name), QLatin1String(c.name))))
                        << "fresh" << script << "=0" << true;
                }
            }
        }
        // Two sales on a count of none, each corrected up first: the
        // handheld sells A's tag and A the handheld's, or both sell A's tag
        // (the later refused: it left once); B, not knowing of them, types
        // 5 before or after them. Every order in which the three reach the
        // server, the handheld paged or by single messages. The shelf: the
        // 5 typed, less each tag that left after it. "b": each packs its own
        // tag into a shipment instead. The second order or shipment to
        // arrive takes a new key, its correction with it.
        for (const char *page : {"x", "qx", "b"}) {
            for (const bool same : {false, true}) {
                if (*page == 'b' && same)
                    continue;
                for (const bool setFirst : {true, false}) {
                    for (const bool single : {false, true}) {
                        QString order = QStringLiteral("ABH");
                        do {
                            const QString hs = QLatin1String(single ? "H." : "H:");
                            const QString sales = *page == 'b' ? QStringLiteral("Hb Ab")
                                                               : QStringLiteral("H%1A A%1%2").arg(QLatin1String(page),
                                                                                    QLatin1String(same ? "" : "H"));
                            QString script = QStringLiteral("Ap A: Hp %1 A: B: %1 A=0 A: B: %1 ").arg(hs);
                            script += setFirst ? QStringLiteral("B=5 _ ") + sales : sales + QStringLiteral(" _ B=5");
                            for (const QChar d : order)
                                script += QLatin1Char(' ') + (d == QLatin1Char('H') ? hs : QString(d) + QLatin1Char(':'));
                            script += QStringLiteral(" A: B: %1").arg(hs);
                            const int left = setFirst ? (same ? 1 : 2) : 0;
                            QTest::newRow(qPrintable(
                                QStringLiteral("%1 on a count of none, a total typed elsewhere %2 "
                                               "them, reaching the server as %3, the handheld %4")
                                    .arg(*page == 'b' ? QStringLiteral("two tags packed")
                                                      : QStringLiteral("%1 by the %2 page")
                                                            .arg(QLatin1String(same ? "one tag sold twice" : "two tags sold"),
                                                                 QLatin1String(*page == 'q' ? "order" : "sales")),
                                         QLatin1String(setFirst ? "before" : "after"), order,
                                         QLatin1String(single ? "by single messages" : "paged"))))
                                << "" << script << QStringLiteral("=%1").arg(5 - left) << true;
                        } while (std::next_permutation(order.begin(), order.end()));
                    }
                }
            }
        }
        // The same with the handheld packing its tag that A sells (by the
        // sales page or the order page), neither knowing of the other: the
        // tag left once, by the packing where it went up first.
        for (const char *page : {"x", "qx"}) {
            for (const bool single : {false, true}) {
                QString order = QStringLiteral("ABH");
                do {
                    const QString hs = QLatin1String(single ? "H." : "H:");
                    QString script = QStringLiteral("Ap A: Hp %1 A: B: %1 A=0 A: B: %1 B=5 _ A%2H Hb")
                                         .arg(hs, QLatin1String(page));
                    for (const QChar d : order)
                        script += QLatin1Char(' ') + (d == QLatin1Char('H') ? hs : QString(d) + QLatin1Char(':'));
                    script += QStringLiteral(" A: B: %1").arg(hs);
                    QTest::newRow(qPrintable(
                        QStringLiteral("one tag sold by the %1 page and packed on the handheld on a count of none, a "
                                       "total typed elsewhere before them, reaching the server as %2, the handheld %3")
                            .arg(QLatin1String(*page == 'q' ? "order" : "sales"), order,
                                 QLatin1String(single ? "by single messages" : "paged"))))
                        << "" << script << "=4" << true;
                } while (std::next_permutation(order.begin(), order.end()));
            }
        }
        // Xa+n: X's measure of the server's clock runs n seconds ahead; its
        // next answer brings it back, the sale's lines with it.
        QTest::newRow("a tag the scan missed, sold on a clock measured ahead, then the handheld's Update Location")
            << "fresh" << "Ap Hp A: H: Hsp=1 Ha+4 Hx H: Hu A: H:" << "=1" << true;
        QTest::newRow("a tag the scan missed, sold on a clock measured ahead, then the handheld's discrepancy page")
            << "fresh" << "Ap Hp A: H: Hsp=1 Ha+4 Hx H: Hc A: H:" << "=1" << true;
        // A tag printed after the scan stays live at the shop through the
        // copy (it is a movement after the scan): the completing device or
        // another sells it afterwards (XxY: X sells Y's last printed tag).
        QTest::newRow("a tag printed elsewhere after the scan, the handheld's discrepancy page, sold on the handheld")
            << "" << "Hs=5 Ap A: Hc A: H: HxA H: A:" << "=5" << true;
        QTest::newRow("a tag printed elsewhere after the scan, the handheld's discrepancy page, sold where printed")
            << "" << "Hs=5 Ap A: Hc A: H: Ax A: H:" << "=5" << true;
        QTest::newRow("a tag printed elsewhere after the scan, the desktop's discrepancy page, sold on that desktop")
            << "" << "As=5 Hp H: Ac A: H: AxH A: H:" << "=5" << true;
        QTest::newRow("a tag printed elsewhere after the scan, the handheld's Update Location, sold on the handheld")
            << "" << "Hs=5 Ap A: Hu A: H: HxA H: A:" << "=5" << true;
        QTest::newRow("a tag printed after the scan unsent at the handheld's Update Location, sold elsewhere")
            << "" << "Hs=5 Hp Hu A: H: AxH A: H:" << "=5" << true;
        QTest::newRow("a tag printed elsewhere after the scan, the discrepancy page by a single message, sold on the handheld")
            << "" << "H. Hs=5 Ap A: Hr H. A: H. HxA H. A:" << "=5" << true;
        // The completing device holds the tag when it applies the count
        // itself (a single message, or warehousemode false).
        QTest::newRow("a tag printed elsewhere after the scan, heard by the handheld before its single-message "
                      "discrepancy page, sold on the handheld")
            << "" << "H. Hs=5 Ap A: H. Hr H. A: H. HxA H. A:" << "=5" << true;
        QTest::newRow("a tag printed on the handheld after the scan, its single-message discrepancy page, sold elsewhere")
            << "" << "H. Hs=5 Hp Hr H. A: H. AxH A: H." << "=5" << true;
        QTest::newRow("a tag printed elsewhere after the scan, heard by the handheld, its discrepancy page with "
                      "warehousemode false, sold on the handheld")
            << "" << "w0 Hs=5 Ap A: H: Hc A: H: HxA H: A:" << "=5" << true;
        // A movement after the copy on a device that has not heard of it:
        // its line, made from the count before the copy, chains on the copy.
        QTest::newRow("a desktop's sale after the handheld's discrepancy page, before it heard of the copy")
            << "" << "Hs=5 Hc A-1 A: H:" << "=4" << true;
        QTest::newRow("a desktop's check-in and sale after the handheld's Update Location, before it heard of the copy")
            << "" << "Hs=5 Hu A+2 A-1 A: H:" << "=6" << true;
        QTest::newRow("a desktop's sale after a single-message discrepancy page, before it heard of the copy")
            << "" << "H. Hs=5 Hr H. A-1 A: H." << "=4" << true;
        // One check completed on two devices: the single-message page's
        // completion, unsent when a desktop's copy of the same check came,
        // goes back to the server's, and what moved after the scan (put
        // back by that copy) counts once.
        QTest::newRow("a single-message discrepancy page unsent while a desktop completes the same check, sales between")
            << "" << "H. Hs=5 A: B+1 B: Hr _ B-2 B: Ac H. A: H. B:" << "=4" << true;
        // X./Y: X's message downloads before Y's copy of the same check and
        // uploads after it. The server refuses the handheld's entry of the
        // check, which has one; the check's state comes down again, the
        // completion made here goes back to the server's, what moved here
        // since stays on top, and it is told the check was taken further.
        QTest::newRow("a single-message discrepancy page whose upload reaches the server after a desktop completed the check")
            << "" << "H. Hs=5 A: _ A+2 A: Hr H./A A: H. A: H." << "=7" << true;
        QTest::newRow("a single-message discrepancy page whose upload reaches the server after a desktop completed the "
                      "check, its own sale after the scan")
            << "" << "H. Hs=5 A: H-1 Hr H./A A: H. A: H." << "=4" << true;
        QTest::newRow("a single-message discrepancy page whose upload reaches the server after a desktop completed the "
                      "check, its own sale and check-in after the scan")
            << "" << "H. Hs=5 A: H-1 H+3 Hr H./A A: H. A: H." << "=7" << true;
        // The answer to that message is lost; the next sync sends again.
        QTest::newRow("a single-message discrepancy page whose upload reaches the server after a desktop completed the "
                      "check, its own sale after the scan, the answer lost")
            << "" << "H. Hs=5 A: H-1 Hr H./A~ A: H. A: H." << "=4" << true;
        // A desktop's sale after the scan, its upload on its way while
        // another desktop's discrepancy page completes the same check: the
        // sale stands once on top of the set.
        QTest::newRow("a desktop's sale after the scan, its sync's upload reaching the server after another desktop "
                      "completed the check")
            << "" << "As=5 B: A-1 A:/B A: B: H:" << "=4" << true;
        QTest::newRow("a desktop's sale after the scan, its single-message upload reaching the server after another "
                      "desktop completed the check")
            << "" << "As=5 B: A-1 A./B A. B: H:" << "=4" << true;
        QTest::newRow("a desktop's two sales after the scan, its sync's upload reaching the server after another "
                      "desktop completed the check")
            << "" << "As=5 B: A-1 A-1 A:/B A: B: H:" << "=3" << true;
        QTest::newRow("a desktop's check-in after the scan, its sync's upload reaching the server after another desktop "
                      "completed the check, the download after it cut")
            << "" << "As=5 B: A+2 A:/B~ A: B: H:" << "=7" << true;
        // A scan made before the scanner heard of another check's copy
        // counted what that copy put back (a move before this scan): the
        // scanner's own sale after its scan stays on top of its count.
        QTest::newRow("a single-message handheld's scan before it heard of a desktop's copy, then its sale")
            << "" << "As=5 A+1 A: H: Hs=7 Ac H. H-1 H. Hr H. A: H." << "=6" << true;
        QTest::newRow("a handheld's scan before it heard of a desktop's copy, then its sale")
            << "" << "As=5 A+1 A: H: Hs=7 Ac H: H-1 H: Hc A: H:" << "=6" << true;
        // Xb: X packs a shipment of its last label run's tag from the shop;
        // Xn: X cancels the shop's last packed shipment, its stock returned.
        QTest::newRow("the handheld's discrepancy page, a packed shipment cancelled after the scan, synced")
            << "" << "Ap A: Ab A: H: Hs=5 An A: Hc A: H:" << "=6" << true;
        QTest::newRow("the handheld's discrepancy page, a packed shipment cancelled after the scan, unsent")
            << "" << "Ap A: Ab A: H: Hs=5 An Hc A: H:" << "=6" << true;
        QTest::newRow("the handheld's Update Location, a packed shipment cancelled, reaching the server after the copy")
            << "" << "Ap A: Ab A: H: Hs=5 An Hu/A A: H:" << "=6" << true;
        // The packed tag sold on a device that has not heard of the packing:
        // it left the shop once, whatever reaches the server first.
        QTest::newRow("the handheld's Update Location, a tag packed after the scan and sold there unknowing, unsent")
            << "" << "Ap A: H: Hs=5 Ab A: HxA Hu A: H:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a tag packed after the scan and sold there unknowing, unsent")
            << "" << "Ap A: H: Hs=5 Ab A: HxA Hc A: H:" << "=4" << true;
        // Ha-2: the handheld's measure of the server's clock two seconds
        // behind at its scan, stamped before the print it held: the print is
        // under the scan all the same (the scan knew it).
        QTest::newRow("the handheld's discrepancy page, a tag packed after the scan and sold there unknowing, unsent, "
                      "by single messages")
            << "" << "Ap A: H. Ha-2 Hs.=5 Ab A: HxA Hr H. A: H." << "=4" << true;
        QTest::newRow("the handheld's discrepancy page, a tag packed after the scan and sold there unknowing, both "
                      "unsent, by single messages")
            << "" << "Ap A: H. Hs.=5 Ab HxA Hr H. A: H." << "=4" << true;
        // Bn: B cancels the shop's last packed shipment. The packed tag sold
        // from the box at the shop, the shipment cancelled by a device that
        // did not know of the sale (or the sale made not knowing of the
        // cancel), either reaching the server first, the one reaching it
        // second made before the other went up or after; the shop's check
        // scanned before the packing and completed after both: the sold tag
        // returns nowhere.
        for (const bool single : {false, true}) {
            const QString h = QLatin1String(single ? "H." : "H:");
            const struct {
                const char *name, *steps;
            } orders[] = {{"a packed tag sold from the box, the shipment cancelled unknowing", "HxA %1 Bn B:"},
                          {"a packed shipment cancelled, its tag sold from the box unknowing", "Bn B: HxA %1"},
                          {"a packed shipment cancelled, its tag sold from the box before the cancel went up, the "
                           "sale reaching the server first",
                           "Bn HxA %1 B:"},
                          {"a packed tag sold from the box, the shipment cancelled before the sale went up, the "
                           "cancel reaching the server first",
                           "HxA Bn B: %1"}};
            for (const auto &o : orders) {
                const QString script = QStringLiteral("Ap A: %1 Hs%2=5 Ab A: B: %1 %3 %4 A: %1 B:")
                                           .arg(h, QLatin1String(single ? "." : ""),
                                                QString::fromLatin1(o.steps).arg(h),
                                                QLatin1String(single ? "Hr H." : "Hc"));
                QTest::newRow(qPrintable(QStringLiteral("the handheld's discrepancy page, %1%2")
                                             .arg(QLatin1String(o.name),
                                                  QLatin1String(single ? ", by single messages" : ""))))
                    << "" << script << "=4" << true;
            }
        }
        // A tag of the handheld's that its check missed, a desktop
        // completing the check: sold afterwards on that desktop (by the
        // sales page or the order page) and packed on the handheld, neither
        // knowing of the other, the sale or the packing reaching the server
        // first; or only packed; paged or by single messages. The check
        // never counted the tag: its leaving, once, moves nothing.
        // Or the act reaching the server second made first: the packing
        // made before the sale, or the sale before the packing.
        for (const char *page : {"x", "qx", ""}) {
            for (const bool saleFirst : {true, false}) {
                for (const bool madeFirst : {false, true}) {
                    for (const bool single : {false, true}) {
                        const bool sold = *page != 0;
                        if ((!sold && !saleFirst) || (madeFirst && !sold))
                            continue;
                        const QString s = QLatin1String(single ? "." : ":");
                        const QString sale = QStringLiteral("A%1H A%2").arg(QLatin1String(page), s);
                        const QString packing = QStringLiteral("Hb H%1").arg(s);
                        const QString acts = !sold ? packing
                                             : madeFirst
                                                 ? (saleFirst ? QStringLiteral("Hb %1 H%2").arg(sale, s)
                                                              : QStringLiteral("A%1H %2 A%3")
                                                                    .arg(QLatin1String(page), packing, s))
                                             : saleFirst ? sale + QLatin1Char(' ') + packing
                                                         : packing + QLatin1Char(' ') + sale;
                        const QString script =
                            QStringLiteral("Ap Hp A%1 H%1 A%1 Hsp=1 A%1 Ac A%1 H%1 %2 A%1 H%1").arg(s, acts);
                        const QString what = !sold ? QStringLiteral("packed, not sold")
                                                   : QStringLiteral("sold by the %1 page and packed on another device "
                                                                    "unknowing, the %2 reaching the server first%3")
                                                         .arg(QLatin1String(page[0] == 'q' ? "order" : "sales"),
                                                              QLatin1String(saleFirst ? "sale" : "packing"),
                                                              QLatin1String(!madeFirst ? ""
                                                                            : saleFirst ? ", the packing made before it"
                                                                                        : ", the sale made before it"));
                        QTest::newRow(qPrintable(QStringLiteral("a tag a completed check missed, %1, %2")
                                                     .arg(what, QLatin1String(single ? "by single messages" : "paged"))))
                            << "fresh" << script << "=1" << true;
                    }
                }
            }
        }
        // A tag the scan missed (printed on the counting handheld, unsent at
        // the scan, the scan finding the other tag), sold on a desktop by the sales page (AxH) or the order
        // page (AqxH), or not sold; the handheld, not knowing of the sale, packs it (Hb)
        // and cancels the shipment (Hn), then completes its check, paged
        // or by single messages, the sale reaching the server before the
        // packing, between it and the completion, or after the completion.
        // The count never held the tag: a sold tag returns nowhere; an
        // unsold one is back at the shop from the cancelled shipment, a move
        // after the scan on top of the count.
        // H_: H's clock passes the second of its last stamp, so that the
        // print is before the scan whatever the speed (a print in the
        // scan's second counts on top of it, as a move after the scan).
        for (const char *page : {"x", "qx", ""}) {
            for (const bool single : {false, true}) {
                const QString sync = QLatin1String(single ? "." : ":");
                const QString complete = QLatin1String(single ? "Hr H." : "Hc");
                const bool sold = *page != 0;
                const struct {
                    const char *name, *steps;
                    bool apart; // the print in an earlier second than the scan
                    const char *unsold; // the row's name without a sale (none: no such row)
                } orders[] = {{"the sale synced before the packing", "A: Hb Hn %1 A: H%2", true, nullptr},
                              {"the packing and cancel synced before the sale", "Hb Hn H%2 A: %1 A: H%2", true,
                               "the packing and cancel synced before the completion"},
                              {"the sale synced after the completion", "Hb Hn %1 A: H%2", false, nullptr},
                              {"the sale synced after the completion, the print a second before the scan",
                               "Hb Hn %1 A: H%2", true, "the packing and cancel sent with the completion"}};
                for (const auto &o : orders) {
                    if (!sold && !o.unsold)
                        continue;
                    const QString head =
                        QStringLiteral("Ap A: H%1 Hp%3 Hsp=1 H%1 A: %2")
                            .arg(sync, sold ? QStringLiteral("A%1H ").arg(QLatin1String(page)) : QString(),
                                 QLatin1String(o.apart ? " H_" : ""));
                    const QString script = head + QString::fromLatin1(o.steps).arg(complete, sync)
                                           + QLatin1String(sold ? "" : " H?");
                    const QString path = QLatin1String(single ? "by single messages" : "paged");
                    const QString name =
                        sold ? QStringLiteral("a tag the scan missed, sold on a desktop by the %1 page, packed and "
                                              "cancelled on the handheld unknowing, %2, %3")
                                   .arg(QLatin1String(page[0] == 'q' ? "order" : "sales"), QLatin1String(o.name), path)
                             : QStringLiteral("a tag the scan missed, not sold, packed and cancelled on the handheld, %1, %2")
                                   .arg(QLatin1String(o.unsold), path);
                    QTest::newRow(qPrintable(name)) << "fresh" << script << (sold ? "=1" : "=2") << true;
                }
            }
        }
        // Around them: a tag of the counting device's (the handheld's or a
        // desktop's) printed before the scan, which missed it or found it;
        // the counting device packs it, and cancels the shipment or not,
        // the trip going up before the completion or with it, paged or by
        // single messages. The tag is back at the shop after a cancel (live
        // there, X?), gone after a packing alone.
        for (const QChar counter : {QLatin1Char('H'), QLatin1Char('A')}) {
            const QChar other = counter == QLatin1Char('H') ? QLatin1Char('A') : QLatin1Char('B');
            for (const bool missed : {true, false}) {
                for (const bool cancelled : {true, false}) {
                    for (const bool single : {false, true}) {
                        for (const bool before : {true, false}) {
                            // The rows of the table above.
                            if (counter == QLatin1Char('H') && missed && cancelled)
                                continue;
                            const QString x(counter), y(other);
                            const QString sync = x + QLatin1String(single ? "." : ":");
                            const QString complete = single ? x + QStringLiteral("r ") + sync : x + QStringLiteral("c");
                            const QString trip = x + QStringLiteral("b") + (cancelled ? QStringLiteral(" ") + x + "n" : QString());
                            const QString script =
                                QStringLiteral("%1p %1: %2 %3p %3_ %3%4 %2 %1: %5 %6%7 %1: %2 %8")
                                    .arg(y, sync, x, QLatin1String(missed ? "sp=1" : "s=2"), trip,
                                         before ? sync + QStringLiteral(" ") + y + QStringLiteral(": ") : QString(),
                                         complete, cancelled ? x + QStringLiteral("?") : QString());
                            const QString name =
                                QStringLiteral("a tag the scan %1, packed%2 on %3, the trip %4 the completion, %5")
                                    .arg(QLatin1String(missed ? "missed" : "found"),
                                         QLatin1String(cancelled ? " and cancelled" : " only"),
                                         QLatin1String(counter == QLatin1Char('H') ? "the counting handheld"
                                                                                   : "the counting desktop"),
                                         QLatin1String(before ? "synced before" : "sent with"),
                                         QLatin1String(single ? "by single messages" : "paged"));
                            QTest::newRow(qPrintable(name)) << "fresh" << script << (cancelled ? "=2" : "=1") << true;
                        }
                    }
                }
            }
        }
        // After the check's copy, every device holding the completion: the
        // handheld packs the tag its scan missed or found (the scan's own
        // print, before it), a desktop sells it by the sales or the order
        // page knowing of the packing or not, the handheld cancels the
        // shipment knowing of the sale or not, either reaching the server
        // first, the handheld paged or by single messages. The tag is sold
        // once and returns nowhere: the count is the check's, with the
        // desktop's tag alone; a missed tag packed, or packed and brought
        // back, leaves the count as it stands or adds to it.
        for (const bool missed : {true, false}) {
            for (const bool single : {false, true}) {
                const QString sync = QLatin1String(single ? "H." : "H:");
                const QString copied = QStringLiteral("Ap A: %1 Hp H_ Hs%2 %1 A: %3 A: %1 ")
                                           .arg(sync, QLatin1String(missed ? "p=1" : "=2"),
                                                QLatin1String(single ? "Hr H." : "Hc"));
                const QString head = copied + QStringLiteral("Hb %1 ").arg(sync);
                const QString path = QLatin1String(single ? "by single messages" : "paged");
                const QString scan = QLatin1String(missed ? "missed" : "found");
                for (const char *page : {"x", "qx"}) {
                    for (const bool saleKnows : {false, true}) {
                        for (const bool cancelKnows : {false, true}) {
                            for (const bool saleFirst : {true, false}) {
                                if (cancelKnows && !saleFirst)
                                    continue;
                                const QString tail = cancelKnows ? QStringLiteral("A: %1 Hn %1 A:").arg(sync)
                                                     : saleFirst ? QStringLiteral("Hn A: %1").arg(sync)
                                                                 : QStringLiteral("Hn %1 A:").arg(sync);
                                const QString script = head + QLatin1String(saleKnows ? "A: " : "") + QLatin1Char('A')
                                                       + QLatin1String(page) + QStringLiteral("H ") + tail;
                                QTest::newRow(qPrintable(
                                    QStringLiteral("a tag the scan %1, packed after the copy, sold by the %2 page %3 "
                                                   "the packing, cancelled %4 the sale, %5, %6")
                                        .arg(scan, QLatin1String(*page == 'q' ? "order" : "sales"),
                                             QLatin1String(saleKnows ? "knowing" : "not knowing"),
                                             QLatin1String(cancelKnows ? "knowing" : "not knowing"),
                                             QLatin1String(cancelKnows ? "the sale first"
                                                           : saleFirst ? "the sale reaching the server first"
                                                                       : "the cancel reaching the server first"),
                                             path)))
                                    << "fresh" << script << "=1" << true;
                            }
                        }
                    }
                    // The sale sent first, the packing made not knowing of it,
                    // then cancelled or not: the packer is told once.
                    for (const bool cancelled : {true, false})
                        QTest::newRow(qPrintable(QStringLiteral("a tag the scan %1, sold after the copy by the %2 page "
                                                                "and sent, packed not knowing the sale%3, %4")
                                                     .arg(scan, QLatin1String(*page == 'q' ? "order" : "sales"),
                                                          QLatin1String(cancelled ? ", then cancelled" : ""), path)))
                            << "fresh"
                            << copied
                                   + QStringLiteral("A%1H A: Hb %2 %3A:")
                                         .arg(QLatin1String(page), sync,
                                              cancelled ? QStringLiteral("Hn %1 ").arg(sync) : QString())
                            << "=1" << true;
                }
                for (const bool cancelled : {false, true}) {
                    const QString script = head + (cancelled ? QStringLiteral("Hn %1 A: H?").arg(sync) : QStringLiteral("A:"));
                    QTest::newRow(qPrintable(QStringLiteral("a tag the scan %1, packed%2 after the copy, not sold, %3")
                                                 .arg(scan, QLatin1String(cancelled ? " and cancelled" : " only"), path)))
                        << "fresh" << script << (cancelled ? "=2" : "=1") << true;
                }
            }
        }
        // One packing line of two tags: the handheld's, which its scan
        // missed, and a desktop's, which it found. Packed on the counting
        // handheld (HbA) after the scan, the trip synced before the
        // completion or sent with it, or after the check's copy; or on the
        // desktop (AbH), the handheld completing not knowing of it, the trip
        // reaching the server before the completion or after it; cancelled
        // or not, paged or by single messages. After the copy, either tag
        // may have been sold on the desktop by the sales or the order page
        // and sent, the handheld packing not knowing. Each tag is judged
        // alone: the found one leaves the count once, the missed one moves
        // nothing as it leaves, a sold one returns nowhere and an unsold one
        // is back at the shop after a cancel.
        for (const char *when : {"synced before", "sent with", "made after", "on the desktop before",
                                 "on the desktop after"}) {
            const QString w = QLatin1String(when);
            const bool desktop = w.startsWith(QLatin1String("on the desktop"));
            for (const char *sold : {"", "x", "qx"}) {
                for (const char *soldTag : {"found", "missed"}) {
                    const bool sale = *sold != 0;
                    if ((!sale && QLatin1String(soldTag) == QLatin1String("missed"))
                        || (sale && w != QLatin1String("made after")))
                        continue;
                    for (const bool cancelled : {false, true}) {
                        for (const bool single : {false, true}) {
                            const QString sync = QLatin1String(single ? "H." : "H:");
                            const QString complete = QLatin1String(single ? "Hr H." : "Hc");
                            const QString packer = QLatin1String(desktop ? "A" : "H");
                            const QString trip = packer + QLatin1String(desktop ? "bH" : "bA")
                                                 + (cancelled ? QStringLiteral(" %1n").arg(packer) : QString());
                            // The desktop's tag and the handheld's: which is sold, which is left.
                            const QString soldBy = QLatin1String(QLatin1String(soldTag) == QLatin1String("found") ? "A" : "H");
                            const QString left = !sale ? QString() : soldBy == QLatin1String("A") ? QStringLiteral("H")
                                                                                                  : QStringLiteral("A");
                            QString acts;
                            if (w == QLatin1String("synced before"))
                                acts = QStringLiteral("%1 %2 A: %3 A: %2").arg(trip, sync, complete);
                            else if (w == QLatin1String("sent with"))
                                acts = QStringLiteral("%1 %2 A: %3").arg(trip, complete, sync);
                            else if (w == QLatin1String("on the desktop before"))
                                acts = QStringLiteral("%1 A: %2 A: %3").arg(trip, complete, sync);
                            else if (w == QLatin1String("on the desktop after"))
                                acts = QStringLiteral("%1 %2 A: %3 A:").arg(trip, complete, sync);
                            else
                                acts = QStringLiteral("%1 A: %2 %3%4 %2 A: %2")
                                           .arg(complete, sync,
                                                sale ? QStringLiteral("A%1%2 A: ").arg(QLatin1String(sold), soldBy)
                                                     : QString(),
                                                trip);
                            QString check;
                            if (cancelled)
                                check = sale ? QStringLiteral(" %1?").arg(left) : QStringLiteral(" A? H?");
                            const QString script =
                                QStringLiteral("Ap A: %1 Hp H_ Hsp=1 %1 A: %2%3").arg(sync, acts, check);
                            const QString what =
                                sale ? QStringLiteral(", the %1 tag sold on the desktop by the %2 page and sent first")
                                           .arg(QLatin1String(soldTag),
                                                QLatin1String(*sold == 'q' ? "order" : "sales"))
                                     : QString();
                            QTest::newRow(qPrintable(
                                QStringLiteral("one packing line of a tag the scan missed and a tag it found, "
                                               "packed%1 %2%3, %4")
                                    .arg(QLatin1String(cancelled ? " and cancelled" : " only"),
                                         desktop ? QStringLiteral("on the desktop, reaching the server %1 the "
                                                                  "completion made unknowing")
                                                       .arg(w.endsWith(QLatin1String("before")) ? "before" : "after")
                                                 : QStringLiteral("on the counting handheld, the trip %1 the completion")
                                                       .arg(w),
                                         what, QLatin1String(single ? "by single messages" : "paged"))))
                                << "fresh" << script
                                << (sale ? (cancelled ? "=1" : "=0") : (cancelled ? "=2" : "=0")) << true;
                        }
                    }
                }
            }
        }
        // A tag the scan missed, packed alone and the shipment cancelled on
        // the device that did not count, before a completion made not
        // knowing of either: the trip reaching the server before the
        // completion or after it, the handheld counting or packing, paged or
        // by single messages. The tag came back: it is live in the shop, on
        // top of the count.
        for (const bool handheldPacks : {false, true}) {
            for (const bool tripFirst : {true, false}) {
                for (const bool single : {false, true}) {
                    const QChar counter = QLatin1Char(handheldPacks ? 'A' : 'H');
                    const QChar packer = QLatin1Char(handheldPacks ? 'H' : 'A');
                    const auto sync = [&](QChar d) {
                        return QStringLiteral("%1%2").arg(d).arg(QLatin1Char(single && d == QLatin1Char('H') ? '.' : ':'));
                    };
                    const QString complete = single && counter == QLatin1Char('H')
                                                 ? QStringLiteral("Hr H.")
                                                 : QStringLiteral("%1c").arg(counter);
                    const QString trip = QStringLiteral("%1b/%2 %1n").arg(packer).arg(counter);
                    const QString acts = tripFirst ? QStringLiteral("%1 %2 %3 %4").arg(trip, sync(packer), complete,
                                                                                        sync(counter))
                                                   : QStringLiteral("%1 %2 %3 %4").arg(trip, complete, sync(counter),
                                                                                        sync(packer));
                    const QString script = QStringLiteral("Ap A: %1 %2p %2_ %2sp=1 %3 %4 %5 %6 %7 %2?")
                                               .arg(sync('H'), counter, sync(counter), sync(packer), acts,
                                                    sync(counter), sync(packer));
                    QTest::newRow(qPrintable(
                        QStringLiteral("a tag the scan missed, packed alone and cancelled on the %1 before a "
                                       "completion made unknowing, the %2 reaching the server first, %3")
                            .arg(QLatin1String(handheldPacks ? "handheld" : "desktop"),
                                 QLatin1String(tripFirst ? "trip" : "completion"),
                                 QLatin1String(single ? "by single messages" : "paged"))))
                        << "fresh" << script << "=2" << true;
                }
            }
        }
        // A figure confirmed against tags its scan found (found 0..2 of
        // them, the figure 0 to one above), then the desktop's tag leaves:
        // sold by either page, packed, or packed and cancelled, before the
        // completion (sent before it or after it) or after it (the desktop
        // knowing of it or not). The leaving is on top of the figure, and
        // one from a count short of what it takes corrects the count up
        // to that first, as the pages do: whenever it is made and
        // whichever reaches the server first, the count ends at the
        // figure less the tag, never below none (a cancel puts the tag
        // back on top). With no found tag, the tag leaving is one printed
        // after the scan.
        for (int found = 0; found <= 2; ++found) {
            for (int figure = 0; figure <= found + 1; ++figure) {
                const QString prints = found == 0   ? QString()
                                       : found == 1 ? QStringLiteral("Ap A: H: ")
                                                    : QStringLiteral("Ap Hp A: H: A: ");
                const QString scan = QStringLiteral("Hs=%1 ").arg(figure) + QLatin1String(found == 0 ? "Ap " : "");
                const struct {
                    const char *name, *acts;
                    bool back;
                } leavings[] = {{"sold by the sales page", "AxA", false},
                                {"sold by the order page", "AqxA", false},
                                {"packed", "Ab", false},
                                {"packed and cancelled", "Ab An", true}};
                const struct {
                    const char *name, *steps;
                    bool knowing;
                } whens[] = {{"before the completion, sent before it", "%1 A: Hc A: H:", false},
                             {"before the completion, sent after it", "%1 Hc A: H: A:", false},
                             {"after the completion, knowing of it", "Hc A: %1 A: H:", true},
                             {"after the completion, not knowing of it", "Hc %1 A: H: A:", false}};
                const int left = found == 0 ? figure : qMax(figure - 1, 0);
                for (const auto &l : leavings) {
                    for (const auto &w : whens) {
                        const QString script = prints + scan + QString::fromLatin1(w.steps).arg(QLatin1String(l.acts))
                                               + QLatin1String(l.back ? " A?" : "");
                        QTest::newRow(qPrintable(QStringLiteral("a figure of %1 over %2 found tags, the %3 tag %4 %5")
                                                     .arg(figure)
                                                     .arg(found)
                                                     .arg(QLatin1String(found == 0 ? "later" : "found"),
                                                          QLatin1String(l.name), QLatin1String(w.name))))
                            << "fresh" << script << QStringLiteral("=%1").arg(left + (l.back ? 1 : 0)) << true;
                    }
                }
            }
        }
        // The same over one found tag (printed on either device), the
        // handheld or the desktop leaving it and the other completing
        // (scanned, confirmed and sent), one of the two by single messages:
        // a single message that carries a leaving made before its device
        // has the copy brings the copy in its reply.
        for (int role = 0; role < 4; ++role) {
            const bool handheldLeaves = role < 2, singleLeaves = role % 2 == 0;
            const QString leaver = QLatin1String(handheldLeaves ? "H" : "A"), completer = QLatin1String(handheldLeaves ? "A" : "H");
            const QString leaverSync = leaver + QLatin1Char(singleLeaves ? '.' : ':');
            const QString completerSync = completer + QLatin1Char(singleLeaves ? ':' : '.');
            const QString completion = singleLeaves ? completer + QLatin1Char('c') : QStringLiteral("%1r %1.").arg(completer);
            for (const QString &printer : {leaver, completer}) {
                const QString other = printer == leaver ? completer : leaver;
                const QString prints = QStringLiteral("%1p %2 %3 ").arg(printer, printer == leaver ? leaverSync : completerSync,
                                                                      other == leaver ? leaverSync : completerSync);
                for (int figure = 0; figure <= 1; ++figure) {
                    const QString scan = QStringLiteral("%1s%2=%3 ").arg(completer, QLatin1String(singleLeaves ? "" : ".")).arg(figure);
                    const struct {
                        const char *name, *acts;
                    } leavings[] = {{"sold by the sales page", "%1x%2"}, {"sold by the order page", "%1qx%2"}, {"packed", "%1b/%2"}};
                    const struct {
                        const char *name, *steps;
                    } whens[] = {{"before the completion, sent before it", "%1 %2 %3 %2 %4"},
                                 {"before the completion, sent after it", "%1 %3 %2 %4 %2"},
                                 {"after the completion, knowing of it", "%3 %2 %1 %2 %4"},
                                 {"after the completion, not knowing of it", "%3 %1 %2 %4 %2"}};
                    for (const auto &l : leavings) {
                        for (const auto &w : whens) {
                            const QString acts = QString::fromLatin1(l.acts).arg(leaver, printer);
                            const QString script = prints + scan
                                                   + QString::fromLatin1(w.steps).arg(acts, leaverSync, completion, completerSync);
                            const auto named = [&](const QString &d, bool single) {
                                return QLatin1String(d == QLatin1String("H") ? "handheld" : "desktop")
                                       + QLatin1String(single ? " by single messages" : "");
                            };
                            QTest::newRow(qPrintable(QStringLiteral("a figure of %1 over a found tag printed on the %2, %3 on the %4 "
                                                                    "%5, the %6 completing")
                                                         .arg(figure)
                                                         .arg(named(printer, false), QLatin1String(l.name),
                                                              named(leaver, singleLeaves), QLatin1String(w.name),
                                                              named(completer, !singleLeaves))))
                                << "fresh" << script << QStringLiteral("=%1").arg(qMax(figure - 1, 0)) << true;
                        }
                    }
                }
            }
        }
        // A tag packed on a desktop (Ab) after the handheld's scan, the tag
        // printed before the scan (which found it) or after it, the
        // handheld completing its check not knowing of the packing (its
        // discrepancy page, its Update Location, or its page by single
        // messages), the packing reaching the server before the completion
        // or after it. The tag left the shop once and stays gone: the count
        // is the scan plus what moved after it, and no tag of it is live.
        {
            const struct {
                const char *name, *complete;
                bool single;
            } completions[] = {{"discrepancy page", "Hc", false},
                               {"Update Location", "Hu", false},
                               {"single-message discrepancy page", "Hr H.", true}};
            for (const auto &c : completions) {
                const QString sync = QLatin1String(c.single ? "." : ":");
                const QString scan = QStringLiteral("H%1 _ Hs%2=5 ").arg(sync, QLatin1String(c.single ? "." : ""));
                for (const bool printedBefore : {true, false}) {
                    for (const bool packingFirst : {true, false}) {
                        const QString script = (printedBefore ? QStringLiteral("Ap A: ") + scan : scan + QStringLiteral("Ap "))
                                               + QStringLiteral("Ab ") + QLatin1String(packingFirst ? "A: " : "")
                                               + QLatin1String(c.complete) + QStringLiteral(" A: H") + sync;
                        QTest::newRow(qPrintable(QStringLiteral("a tag printed %1 the scan, packed on a desktop, the "
                                                                "packing reaching the server %2 the handheld's %3 "
                                                                "made unknowing")
                                                     .arg(QLatin1String(printedBefore ? "before" : "after"),
                                                          QLatin1String(packingFirst ? "before" : "after"),
                                                          QLatin1String(c.name))))
                            << "" << script << QString::fromLatin1(printedBefore ? "=4" : "=5") << true;
                    }
                }
            }
        }
        QTest::newRow("the handheld's Update Location, a first check-in of a product new to the shop after the scan")
            << "fresh" << "Hs- A+2 A: Hu A: H:" << "=2" << true;
        QTest::newRow("the discrepancy page, a first check-in of a product new to the shop reaching the server after the copy")
            << "fresh" << "Hs- A+2 Hc/A A: H:" << "=2" << true;
        // Xu-, Xc-: X's Update Location, X's discrepancy page: the server
        // copies the count, the download after it is cut; X0: X's program
        // is killed and starts again. The next sync that shows the copy
        // puts back what moved after the scan, once.
        QTest::newRow("the handheld's Update Location, its download cut, a desktop's check-in put back by the next sync")
            << "" << "Hs=5 A+2 A: Hu- H: A: H:" << "=7" << true;
        QTest::newRow("the handheld's Update Location, its download cut, its own removal, the program restarted")
            << "" << "Hs=5 H-1 Hu- H0 H: A: H:" << "=4" << true;
        QTest::newRow("the handheld's Update Location, its download cut, the next sync by a single message")
            << "" << "Hs=5 A+2 A: Hu- H. H. A: H." << "=7" << true;
        QTest::newRow("the handheld's discrepancy page, its download cut, a desktop's check-in put back by the next sync")
            << "" << "Hs=5 A+2 A: Hc- H: A: H:" << "=7" << true;
        QTest::newRow("the desktop's discrepancy page, its download cut, a handheld's sale put back after a restart")
            << "" << "As=5 H-1 H: Ac- A0 A: H: A:" << "=4" << true;
        // Without warehouse mode the page applies the count here first; the
        // download cut after the copy, a later sync shows it.
        QTest::newRow("the discrepancy page with warehousemode false, its download cut, a desktop's check-in put back")
            << "" << "w0 Hs=5 A+2 A: Hc- H: A: H:" << "=7" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its download cut, a typed total and a check-in "
                      "synced to it")
            << "" << "w0 As=5 _ B=0 B: _ B+2 B: A: Ac- A: B: H:" << "=2" << true;
        QTest::newRow("a tag printed elsewhere after the scan, heard by the handheld, its discrepancy page with "
                      "warehousemode false, its download cut, sold on the handheld")
            << "" << "w0 Hs=5 Ap A: H: Hc- H: A: H: HxA H: A:" << "=5" << true;
        // The next sync by single messages, whose login loads the settings
        // as the window does (warehouse mode again): the page's own copy
        // was noted before its step.
        QTest::newRow("the discrepancy page with warehousemode false, its download cut, the next sync by a single message")
            << "" << "w0 Hs=5 A+2 A: Hc- H. H. A: H." << "=7" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its download cut, a typed total and a check-in "
                      "synced to it, the next sync by a single message")
            << "" << "w0 Hs=5 _ B=0 B: _ B+2 B: H: Hc- H. H. B: A: H." << "=2" << true;
        QTest::newRow("a tag printed elsewhere after the scan, heard by the handheld, its discrepancy page with "
                      "warehousemode false, its download cut, the next sync by a single message, sold on the handheld")
            << "" << "w0 Hs=5 Ap A: H: Hc- H. H. A: H. HxA H. A:" << "=5" << true;
        // Xd: X deletes the check on its details page; X:d, X:d/Y, X:d+: X
        // syncs with a completion made here of a check deleted elsewhere.
        // The completion gives way: the count is the server's with what
        // moved after the scan on top, the check stays deleted, and later
        // syncs go on.
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to a sync, the check deleted on "
                      "another desktop")
            << "" << "w0 As=5 H+2 H: B: A-1 Ar Bd A:d H: B: A:" << "+1" << true;
        QTest::newRow("the discrepancy page, its finish left to a sync, the check deleted on another desktop")
            << "" << "As=5 H+2 H: B: A-1 Ar Bd A:d H: B: A:" << "+1" << true;
        // Xd*Y: the delete stamped in the second of Y's completion, of a
        // check whose scan found what was expected (no reasons to send):
        // the server's row is not the one the completion wrote.
        for (const bool warehouse : {true, false}) {
            QTest::newRow(qPrintable(QStringLiteral("the discrepancy page%1, its finish left to a sync, the scan as "
                                                    "expected, the check deleted on another desktop in the second of "
                                                    "the completion")
                                         .arg(QLatin1String(warehouse ? "" : " with warehousemode false"))))
                << "" << QStringLiteral("%1As=b H+2 H: B: A-1 Ar Bd*A A:d H: B: A:").arg(warehouse ? "" : "w0 ")
                << "+1" << true;
        }
        QTest::newRow("the discrepancy page, its finish left to a sync, the check deleted on another desktop before its "
                      "copy step")
            << "" << "As=5 H+2 H: B: A-1 Ar A:d+ H: B: A:" << "+1" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to a sync, the check deleted on "
                      "another desktop between its download and its upload")
            << "" << "w0 As=5 H+2 H: B: A-1 Ar A:d/B H: B: A:" << "+1" << true;
        QTest::newRow("the discrepancy page, its finish left to a sync, the check deleted on another desktop between its "
                      "download and its upload")
            << "" << "As=5 H+2 H: B: A-1 Ar A:d/B H: B: A:" << "+1" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to a sync, the check deleted on "
                      "another desktop before its copy step")
            << "" << "w0 As=5 H+2 H: B: A-1 Ar A:d+ H: B: A:" << "+1" << true;
        // Xc0: X's discrepancy page saves, and its program is killed before
        // the finish: the next sync finishes the completion.
        QTest::newRow("the desktop's discrepancy page killed before its finish, a handheld's sale, the next sync")
            << "" << "As=5 H-1 H: Ac0 A0 A: H: A:" << "=4" << true;
        QTest::newRow("the handheld's discrepancy page killed before its finish, the next login")
            << "" << "Hs=5 A+2 A: Hc0 H0 Hl A: H:" << "=7" << true;
        QTest::newRow("the desktop's discrepancy page killed before its finish, the answer to the next upload lost")
            << "" << "As=5 H-1 H: Ac0 A0 A^ A: H: A:" << "=4" << true;
        // Without warehouse mode the count applied here goes up with the
        // next sync before any copy: one entry of the check.
        QTest::newRow("the discrepancy page with warehousemode false killed before its finish, the next sync")
            << "" << "w0 As=5 H-1 H: Ac0 A0 A: H: A:" << "=4" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to the next sync")
            << "" << "w0 Hs=5 A+2 A: Hr H: A: H:" << "=7" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to the next sync, its own sale "
                      "after the scan")
            << "" << "w0 Hs=5 A+2 A: H-1 Hr H: A: H:" << "=6" << true;
        // Its sync's download comes before a desktop's copy of the check,
        // its upload after it: the count applied here waits for the check's
        // copy step, which the server refuses; the desktop's entry stands
        // alone, what moved here since stays on top, once.
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to a sync whose upload reaches the "
                      "server after a desktop completed the check")
            << "" << "w0 Hs=5 A: _ A+2 A: Hr H:/A A: H: A:" << "=7" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its finish left to a sync whose upload reaches the "
                      "server after a desktop completed the check, its own sale after the scan")
            << "" << "w0 Hs=5 A: H-1 Hr H:/A A: H: A:" << "=4" << true;
        QTest::newRow("the discrepancy page, its sync a plain upload reaching the server after a desktop completed the "
                      "check, its own sale after the scan and a check-in elsewhere")
            << "" << "Hs=5 A: _ A+2 A: H-1 Hr H:/A A: H: A:" << "=6" << true;
        QTest::newRow("the discrepancy page with warehousemode false killed before its finish, a typed total synced "
                      "to it")
            << "" << "w0 As=5 _ B=0 B: _ B+2 B: A: Ac0 A0 A: B: H:" << "=2" << true;
        // X:!/Y: X syncs, and Y's discrepancy page completes the same check
        // between X's download and its upload: the copy X's upload asks for
        // its own completion is refused, which X gives up, and X is told so.
        QTest::newRow("the desktop's discrepancy page killed before its finish, another desktop completes it as the "
                      "next sync uploads")
            << "" << "As=5 H-1 H: B: Ac0 A0 A:!/B A: H: B:" << "=4" << true;
        // X<: the movements X has not sent were made an hour earlier,
        // before the scan (a page saved offline): under the scan, once.
        QTest::newRow("the handheld's discrepancy page, its own removal made before the scan and unsent")
            << "" << "Hs=5 H-1 H< Hc A: H:" << "=5" << true;
        QTest::newRow("the handheld's Update Location, its own removal made before the scan and unsent")
            << "" << "Hs=5 H-1 H< Hu A: H:" << "=5" << true;
        // Its own sale unsent, then a scan that counted without it.
        // Xh: what X's last scan held when saved is still noted. A sale
        // stamped on a clock 10 minutes fast reaches the scanning device
        // before the scan.
        QTest::newRow("the discrepancy page by a single message, a sale stamped ahead held by the scan")
            << "" << "H. Bt+600 B-1 B: H. Hs=5 Hr H. Hh A: B: H." << "=5" << true;
        QTest::newRow("the handheld's discrepancy page, its own sale before the scan, unsent")
            << "" << "H-1 _ Hs=5 Hc A: H:" << "=5" << true;
        QTest::newRow("the discrepancy page by a single message, its own sale before the scan, unsent")
            << "" << "H. H-1 _ Hs=5 Hr H. A: H." << "=5" << true;
        // A sale in the scan's second, held by the scan; the sync between
        // the scan and the completion writes the sale's line again.
        QTest::newRow("the discrepancy page by a single message, its own sale in the scan's second, synced before "
                      "the completion")
            << "" << "H. _ H-1 Hs=5 H. Hr H. A: H." << "=5" << true;
        QTest::newRow("the desktop's discrepancy page, its own sale before the scan, unsent, the completion carried "
                      "across a fresh copy")
            << "" << "A-1 _ As=5 Ar A! A: H:" << "=5" << true;
        // A set made after the scan (a typed total, another check's
        // completion) is later than the scan: the latest set wins, and only
        // what moved after it stays on top.
        QTest::newRow("the desktop's discrepancy page, a typed total and a check-in synced after the scan")
            << "" << "As=5 _ B=0 B: _ B+2 B: Ac A: B: H:" << "=2" << true;
        QTest::newRow("the handheld's discrepancy page, a typed total and a check-in synced after the scan")
            << "" << "Hs=5 _ B=0 B: _ B+2 B: Hc A: B: H:" << "=2" << true;
        QTest::newRow("the handheld's Update Location, a typed total and a check-in synced after the scan")
            << "" << "Hs=5 _ B=0 B: _ B+2 B: Hu H: A: B:" << "=2" << true;
        QTest::newRow("the discrepancy page by a single message, a typed total and a check-in synced after the scan")
            << "" << "H. Hs=5 _ B=0 B: _ B+2 B: Hr H. A: B:" << "=2" << true;
        QTest::newRow("the desktop's discrepancy page, a typed total synced after the scan, nothing moved after it")
            << "" << "As=5 _ B=0 B: Ac A: B: H:" << "=0" << true;
        QTest::newRow("the desktop's discrepancy page, a check-in, a typed total, a check-in and a sale synced after the scan")
            << "" << "As=5 _ B+1 B: _ B=0 B: _ B+2 B: _ B-1 B: Ac A: B: H:" << "=1" << true;
        QTest::newRow("the desktop's discrepancy page, two typed totals after the scan, a check-in between them")
            << "" << "As=5 _ B=0 B: _ H+2 H: _ B=3 B: Ac A: B: H:" << "=3" << true;
        QTest::newRow("the desktop's discrepancy page, another check completed after the scan, a check-in after it")
            << "" << "As=5 _ Bk=0 B: _ B+2 B: Ac A: B: H:" << "=2" << true;
        // A total typed after the scan, above what the scan counted, then a
        // movement on a device that knew the total: the completion steps up
        // to the typed total (a correction with no removal after it); the
        // movement, sent after the completion or before it, paged or by
        // single message, stays on top of the set.
        {
            const struct {
                const char *name, *steps, *sync;
            } completions[] = {{"the desktop's discrepancy page", "Ac", "A:"},
                               {"the desktop's Update Location", "Au", "A:"},
                               {"the discrepancy page by a single message", "Ar", "A."}};
            for (const auto &c : completions) {
                for (const char *move : {"+2", "-1"}) {
                    for (const char *sync : {":", "."}) {
                        for (const bool sentFirst : {false, true}) {
                            const QString h = QStringLiteral("H") + QLatin1String(sync);
                            const QString a = QLatin1String(c.sync);
                            const QString script =
                                QStringLiteral("%1As=1 _ B=3 B: %2 _ H%3 %4_ %5 %6 %2 %6 %2 B:")
                                    .arg(a == QLatin1String("A.") ? QStringLiteral("A. ") : QString(), h,
                                         QLatin1String(move), sentFirst ? h + QLatin1Char(' ') : QString(),
                                         QLatin1String(c.steps), a);
                            QTest::newRow(qPrintable(
                                QStringLiteral("%1, a typed total after the scan, a %2 after it sent %3 the completion%4")
                                    .arg(QLatin1String(c.name),
                                         QLatin1String(move[0] == '+' ? "check-in" : "sale"),
                                         QLatin1String(sentFirst ? "before" : "after"),
                                         QLatin1String(sync[0] == '.' ? ", the mover by single message" : ""))))
                                << "" << script << QStringLiteral("=%1").arg(3 + QByteArray(move).toInt()) << true;
                        }
                    }
                }
            }
        }
        QTest::newRow("the desktop's discrepancy page, a typed total after the scan, a sale on the completing desktop")
            << "" << "As=5 _ B=0 B: A: _ A-1 Ac A: B: H:" << "=-1" << true;
        QTest::newRow("the desktop's discrepancy page, its own typed total after the scan unsent")
            << "" << "As=5 _ A=0 Ac A: B: H:" << "=0" << true;
        QTest::newRow("the handheld's Update Location, its own typed total after the scan unsent, a sale elsewhere")
            << "" << "Hs=5 _ H=0 _ B-1 B: Hu H: A: B:" << "=-1" << true;
        QTest::newRow("the desktop's discrepancy page, a typed total after the scan reaching the server after the copy")
            << "" << "As=5 _ B=0 Ac/B A: B: H:" << "=0" << true;
        // The single-message page applies the count on the handheld: a set
        // after the scan that it holds by then stays the later count.
        QTest::newRow("the discrepancy page by a single message, a typed total after the scan synced to the handheld")
            << "" << "H. Hs=5 _ B=0 B: H. _ H. Hr H. A: B:" << "=0" << true;
        QTest::newRow("the discrepancy page by a single message, a typed total and a check-in synced to the handheld")
            << "" << "H. Hs=5 _ B=0 B: _ B+2 B: H. _ H. Hr H. A: B:" << "=2" << true;
        QTest::newRow("the discrepancy page by a single message, its own typed total after the scan")
            << "" << "H. Hs=5 _ H=0 Hr H. A: B:" << "=0" << true;
        QTest::newRow("the discrepancy page by a single message, another check completed after the scan synced to it")
            << "" << "H. Hs=5 _ Bk=0 B: _ B+2 B: H. _ H. Hr H. A: B:" << "=2" << true;
        QTest::newRow("the discrepancy page with warehousemode false, a typed total synced to it, then its own sale")
            << "" << "w0 As=5 _ B=0 B: A: _ A-1 Ac A: B: H:" << "=-1" << true;
        QTest::newRow("the discrepancy page with warehousemode false, a typed total and a check-in synced to it")
            << "" << "w0 As=5 _ B=0 B: _ B+2 B: A: Ac A: B: H:" << "=2" << true;
        QTest::newRow("the discrepancy page with warehousemode false, its own typed total unsent, a check-in elsewhere after it")
            << "" << "w0 As=5 _ A=0 _ B+2 B: Ac A: B: H:" << "=2" << true;
        QTest::newRow("the discrepancy page with warehousemode false, a typed total synced elsewhere, not to it")
            << "" << "w0 As=5 _ B=0 B: Ac A: B: H:" << "=0" << true;
        // The handheld's page applies the count while a desktop's Update
        // Location of the check loses its answer: the check has two lines
        // of the product on the server, its copy is put back on once.
        QTest::newRow("the discrepancy page by a single message beside a desktop's Update Location, a sale after the scan")
            << "" << "H. Hs=5 A-1 A: B: Hr Bu~ H. B: A: H." << "=4" << true;


        // X.: syncs by a single message. The handheld's changes go up after
        // its download: the desktops' movements between its syncs stay.
        QString day = QStringLiteral("B+20 B:");
        for (int round = 0; round < 10; ++round)
            day += QStringLiteral(" A-1 A: B+%1 B: H-1 H.").arg(1 + round % 2);
        QTest::newRow("a day of rounds with a single-message handheld") << "" << day << "+15" << true;
        // X.~: the answer to the single message that sends X's changes lost
        // (its session logged in first, by a message of its own).
        QTest::newRow("a lost answer to a single-message handheld's sale, another device's check-in, the resend")
            << "" << "H. H-1 H.~ A+1 A: H." << "+0" << true;
        QTest::newRow("a lost answer to a single-message handheld's check-in, another device's sale, the resend")
            << "" << "H. H+1 H.~ A-1 A: H." << "+0" << true;
        // The message lost before the server stored any of it: the resend
        // carries the movement, which stands once.
        QTest::newRow("a single-message handheld's sale lost unheard, another device's check-in, the resend")
            << "" << "H. H-1 H.0 A+1 A: H." << "+0" << true;
        QTest::newRow("a single-message handheld's check-in lost unheard, another device's sale, the resend")
            << "" << "H. H+1 H.0 A-1 A: H." << "+0" << true;
        // Another device's sale from the same count: a line like the lost
        // one, made elsewhere.
        QTest::newRow("a single-message handheld's sale lost unheard, another device's sale, the resend")
            << "" << "H. H-1 H.0 A-1 A: H." << "-2" << true;
        QTest::newRow("a lost answer to a single-message handheld's sale, another device's sale, the resend")
            << "" << "H. H-1 H.~ A-1 A: H." << "-2" << true;
        QTest::newRow("a single-message handheld's sale lost unheard, movements on two devices, the resend")
            << "" << "H. H-1 H.0 A+1 A: B-1 B: H." << "-1" << true;
        QTest::newRow("a single-message handheld's sale lost unheard, the resend alone")
            << "" << "H. H-1 H.0 H." << "-1" << true;

        // A typed total carried across a fresh copy stays a set.
        QTest::newRow("a typed total carried across a fresh copy, after another device's earlier sale")
            << "" << "A-1 A< A: H=7 H! H:" << "=7" << true;
        QTest::newRow("a typed total carried across a fresh copy, then another device's sale")
            << "" << "H=7 H! A-1 A: H:" << "=6" << true;
        QTest::newRow("a typed total, another device's later sale reaching the server before the fresh copy")
            << "" << "H=7 A-1 A: H! H:" << "=6" << true;
        QTest::newRow("a typed total and a sale after it carried across a fresh copy, then another device's sale")
            << "" << "H=7 H-1 H! A-1 A: H:" << "=5" << true;
        QTest::newRow("a typed total carried across a fresh copy that failed and was taken again")
            << "" << "A-1 A< A: H=7 H!# A-1 A: H:" << "=6" << true;
        QTest::newRow("first rows on two devices: a check-in, a typed total carried across a fresh copy")
            << "fresh" << "A+1 A< A: H=3 H! H:" << "=3" << true;
        // The set A typed back to the count of its last synchronisation
        // goes up after the copy, over the server's count it has seen.
        QTest::newRow("a typed total whose upload was refused after its download, then a login that copies afresh")
            << "" << "B=2 B< B: A-1 A< A=b A% A@ A:" << "+0" << true;
        // S<: what the server took so far it took a minute ago; the devices
        // last synced before it. The fresh copy is then of a later second
        // than the check-in, and the sync after it does not bring the row again.
        QTest::newRow("a sale of a tagged product carried across a fresh copy of a later second")
            << "tagged" << "H-1 A+1 A: S< H! H:" << "+0" << true;
        // Two sales of one second: the copy holds the count the carried
        // sale wrote, stamp and all; the sale is still a movement.
        // X$: X's unsent counts take the server's stamp of their rows.
        QTest::newRow("two sales of one second, one carried across a fresh copy")
            << "" << "H-1 A-1 A: H$ H! H:" << "-2" << true;
        // Xt+n, Xt-n: X's clock runs n seconds fast or slow from now on
        // (Xt+1y: a year); |: the server's clock passes every time stamped
        // so far. Where neither device knew of the other's act, the times
        // decide, in the server's clock as each device measured it at its
        // sync; an act made knowing another comes after it, whatever the
        // clock says.
        QTest::newRow("a count on a clock 10 minutes fast, then a sale elsewhere, the count synced first")
            << "" << "At+600 A: A=7 | H-1 A: H:" << "=6" << true;
        QTest::newRow("a count on a clock 10 minutes fast, then a sale elsewhere, the sale synced first")
            << "" << "At+600 A: A=7 | H-1 H: A:" << "=6" << true;
        QTest::newRow("a sale seen, then a count on a clock 10 minutes slow")
            << "" << "At-600 A: H-1 H: A: A=7 A: H:" << "=7" << true;
        QTest::newRow("a sale seen, then a count on a clock gone 10 minutes slow since the sync")
            << "" << "H-1 H: A: At-600 A=7 A: H:" << "=7" << true;
        QTest::newRow("a count seen, then a sale on a clock gone 10 minutes slow since the sync")
            << "" << "H=7 H: A: At-600 A-1 A: H:" << "=6" << true;
        QTest::newRow("two counts, the earlier on a clock 10 minutes fast, the later synced last")
            << "" << "At+600 A: A=7 | H=9 A: H:" << "=9" << true;
        QTest::newRow("two counts, the earlier on a clock 10 minutes fast, the later synced first")
            << "" << "At+600 A: A=7 | H=9 H: A:" << "=9" << true;
        QTest::newRow("a count on a single-message handheld whose clock is 10 minutes fast, then a sale elsewhere")
            << "" << "Ht+600 H. H=7 | A-1 A: H." << "=6" << true;
        QTest::newRow("a count on a clock a year ahead, then sales on both others")
            << "" << "Bt+1y B: B=7 | H-1 A-1 B: H: A:" << "=5" << true;
        // A clock gone ahead since its sync: what it stamped counts as made
        // when it went up, on every device.
        QTest::newRow("a count on a clock gone a year ahead since its sync, then sales elsewhere after its upload")
            << "" << "B: Bt+1y B=7 B: H-1 A-1 H: A:" << "=5" << true;
        // Xm+n, Xm-n: X's wall clock is set n seconds on or back while its
        // program runs, after its sync: its stamps keep the server's clock
        // as measured, and the acts order as they were made.
        QTest::newRow("a clock set 10 minutes back after the sync: a sale elsewhere, then a count")
            << "" << "A: Am-600 B-1 B: _ A=7 A: B: H:" << "=7" << true;
        QTest::newRow("a clock set 10 minutes back after the sync: a count, then a sale elsewhere")
            << "" << "A: Am-600 A=7 _ B-1 B: A: B: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes on after the sync: a sale elsewhere, then a count")
            << "" << "A: Am+600 B-1 B: _ A=7 A: B: H:" << "=7" << true;
        QTest::newRow("a clock set 10 minutes on after the sync: a count, then a sale elsewhere")
            << "" << "A: Am+600 A=7 _ B-1 B: A: B: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes back after the sync: a sale elsewhere, then a scan, the completion")
            << "" << "A: Am-600 B-1 B: _ As=5 A: Ac A: B: H:" << "=5" << true;
        QTest::newRow("a clock set 10 minutes on after the sync: a count, then a sale elsewhere, the count synced first")
            << "" << "A: Am+600 A=7 _ B-1 A: B: A: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes back after the sync: a count, then a sale elsewhere, the count synced first")
            << "" << "A: Am-600 A=7 _ B-1 A: B: A: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes back after the sync: a sale seen, then a count")
            << "" << "A: Am-600 B-1 B: A: A=7 A: B: H:" << "=7" << true;
        // Xq: X's program is closed and starts again, the system not (its
        // steady clock ran on).
        QTest::newRow("a clock set 10 minutes on, the program started again: a count, then a sale elsewhere")
            << "" << "A: Am+600 Aq A=7 _ B-1 B: A: B: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes on, the program started again: a count, then a sale synced after it")
            << "" << "A: Am+600 Aq A=7 _ B-1 A: B: A: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes on, the program started again: a sale elsewhere, then a count")
            << "" << "A: Am+600 Aq B-1 B: _ A=7 A: B: H:" << "=7" << true;
        QTest::newRow("a clock set 10 minutes back, the program started again: a sale elsewhere, then a count")
            << "" << "A: Am-600 Aq B-1 B: _ A=7 A: B: H:" << "=7" << true;
        QTest::newRow("a clock set 10 minutes back, the program started again: a count, then a sale elsewhere")
            << "" << "A: Am-600 Aq A=7 _ B-1 B: A: B: H:" << "=6" << true;
        QTest::newRow("a clock set 10 minutes back, the program started again: a sale seen, then a count")
            << "" << "A: Am-600 Aq B-1 B: A: A=7 A: B: H:" << "=7" << true;
        // What an act was made knowing holds across a fresh copy.
        QTest::newRow("a sale seen, then a count on a clock gone slow, carried across a fresh copy")
            << "" << "H-1 H: A: At-600 A=7 A! A: H:" << "=7" << true;
        QTest::newRow("a count seen, then a sale on a clock gone slow, carried across a fresh copy")
            << "" << "H=7 H: A: At-600 A-1 A! A: H:" << "=6" << true;

        // S/n: the server pages its downloads n rows a page until the case
        // ends. A's set takes the sale made after it from one page, then
        // gives way to the later set, made knowing the sale, on a later
        // page of the same download: the sale is under that set.
        QTest::newRow("a set takes a later sale, then gives way to a later set on a later page")
            << "" << "A=7 | H-1 H: B: B=9 B: S/1 A: H:" << "=9" << true;
        QTest::newRow("a set takes a later sale, then gives way on a later page to a later set, then a sale after it")
            << "" << "A=7 | H-1 H: B: B=9 B: | H-1 H: S/1 A: H:" << "=8" << true;
        // The sale came in a download whose upload the server refused.
        QTest::newRow("a set takes a later sale in a refused sync, then gives way to a later set")
            << "" << "A=7 | H-1 H: A% B: B=9 B: A: H:" << "=9" << true;
        // The set's own unsent movement after it: made before the later set
        // it is under it, made after it it stays on top; its line moves as
        // the count did.
        QTest::newRow("a set and its own sale, the set takes a later sale on one page, gives way on a later page")
            << "" << "A=7 A-1 | H-1 H: B: B=9 B: S/1 A: H:" << "=9" << true;
        QTest::newRow("a set and its own sale, the set takes a later sale in a refused sync, then gives way")
            << "" << "A=7 A-1 | H-1 H: A% B: B=9 B: A: H:" << "=9" << true;
        QTest::newRow("a set and its own sale, a later set elsewhere synced first")
            << "" << "A=7 A-1 | B=9 B: A: H:" << "=9" << true;
        QTest::newRow("a set takes a later sale, its own sale after the later set, then gives way on a later page")
            << "" << "A=7 | H-1 H: B: B=9 B: | A-1 S/1 A: H:" << "=8" << true;
        QTest::newRow("a set takes a later sale in a refused sync, its own sale after the later set, then gives way")
            << "" << "A=7 | H-1 H: A% B: B=9 B: | A-1 A: H:" << "=8" << true;
        QTest::newRow("a set takes a later sale in a refused sync, its own sale, then gives way to a later set")
            << "" << "A=7 | H-1 H: A% A-1 | B: B=9 B: A: H:" << "=9" << true;

        QTest::newRow("first rows on two devices: a lost reply, the other's first row and a sale, then the resend")
            << "fresh" << "A+1 A~ H+1 H-1 H: A:" << "=1" << true;
        // A's first row of the product, a set, joins the server's row in a
        // fresh copy that holds a sale made after the set, then gives way.
        QTest::newRow("first rows on two devices: a set joins the server's row with a later sale, then gives way")
            << "fresh" << "H+1 H: | A=7 | H-1 H: A! B: B=9 B: A: H:" << "=9" << true;
        // Last: their new rows change no other case's product, and the
        // shop's products without a row are few.
        QTest::newRow("first rows on two devices: both made before the lost reply, the resend first")
            << "fresh" << "A+1 H+1 A~ A: H:" << "=2" << true;
        QTest::newRow("first rows on two devices: a lost single-message answer, then the other's first row")
            << "fresh" << "H. H+1 H.~ A+1 A: H." << "=2" << true;
        // H's first row joined A's units, whose line has not come, before
        // a fresh copy: its line still chains below them.
        QTest::newRow("first rows on two devices: a lost reply, the other's first row joined, then a fresh copy")
            << "fresh" << "A+1 A~ H+1 H% H! H: A:" << "=2" << true;
        // Last, so that the other cases keep their products. X'Y: X's last
        // synchronisation names the second the server took Y's last write
        // of the count in, also after the download that comes first at X's
        // next sync (its clock found fast by that answer): as when X heard
        // the write in that second. The sale takes the count back to what
        // it was before the check-in.
        QTest::newRow("a single-message sale of a check-in heard in the second it went up")
            << "" << "A+1 A: H. H'A H-1 H." << "+0" << true;
        // Last, so that the other cases keep their products. A set between
        // movements of one device meets another device's later movement that
        // reached the server first: what moved here before the set goes up
        // from the server's count, the set from where that ends.
        QTest::newRow("a sale, a set and a sale on one device, another device's later check-in synced first")
            << "" << "H-1 H=5 H-1 | A+1 A: H:" << "=5" << true;
        QTest::newRow("a single-message handheld's sale, set and sale, another device's later check-in synced first")
            << "" << "H. H-1 H=5 H-1 | A+1 A: H." << "=5" << true;
        // One check completed on two devices: the handheld's discrepancy
        // page applied the count there (Xr) and it goes up after a desktop
        // completed or copied the same check (Xu~: X's Update Location, its
        // answer cut); the check keeps one entry of the shop's history.
        QTest::newRow("a handheld's page applied there, sent by a paged sync after a desktop completed the check")
            << "" << "Hs=5 A: Hr Ac H: A: H:" << "=5" << true;
        QTest::newRow("a handheld's page applied there, sent by a paged sync after a desktop's Update Location")
            << "" << "Hs=5 A: Hr Au H: A: H:" << "=5" << true;
        QTest::newRow("a handheld's page applied there, sent by a paged sync after a desktop's Update Location lost its answer")
            << "" << "Hs=5 A: Hr Au~ H: A: H:" << "=5" << true;
        QTest::newRow("a handheld's page applied there and its sale, a paged sync after a desktop completed the check")
            << "" << "Hs=5 A: Hr H-1 Ac H: A: H:" << "=4" << true;
        QTest::newRow("a single-message page sent after a desktop's Update Location")
            << "" << "H. Hs=5 A: Hr Au H. A: H." << "=5" << true;
        QTest::newRow("a single-message page sent after a desktop's Update Location lost its answer, a sale there")
            << "" << "H. Hs=5 A: Hr Au~ A-1 A: H. A: H." << "=4" << true;
        // The lost message was stored: the handheld's completion came
        // first, the desktop's is the one taken further.
        QTest::newRow("a single-message page whose answer was lost, a desktop's completion, the resend")
            << "" << "H. Hs=5 A: Hr H.~ Acx H. A: H." << "=5" << true;
        // The answer to the page's message is lost: the resend carries its
        // lines again, the count's row waits for the download after it, and
        // what moved after the scan stands on top of the set once.
        QTest::newRow("a single-message page whose answer was lost, its own sale after the scan, the resend")
            << "" << "H. Hs=5 A: H-1 Hr H.~ H. A: H." << "=4" << true;
        QTest::newRow("a single-message page whose answer was lost, its own check-in after the scan, the resend")
            << "" << "H. Hs=5 A: H+2 Hr H.~ H. A: H." << "=7" << true;
        QTest::newRow("a single-message page whose answer was lost, a sale synced elsewhere and its own, the resend")
            << "" << "H. Hs=5 A: B-1 B: H-1 Hr H.~ H. A: H. B:" << "=3" << true;
        QTest::newRow("a paged page whose answer was lost, its own sale after the scan, the resend")
            << "" << "Hs=5 A: H-1 Hr H~ H: A: H:" << "=4" << true;
        // X^ after Xr: the server completed the check from X's upload, the
        // answer to its completion lost; X's next sync tells it nothing of
        // another device, whoever scanned and whatever moved after the scan.
        QTest::newRow("a paged page whose upload's completion answer was lost, the next sync")
            << "" << "Hs=5 Hr H^ H: A: H:" << "=5" << true;
        QTest::newRow("a paged page whose upload's completion answer was lost, its own sale after the scan")
            << "" << "Hs=5 H-1 Hr H^ H: A: H:" << "=4" << true;
        QTest::newRow("a paged page of a desktop's scan whose upload's completion answer was lost, the next sync")
            << "" << "Bs=5 H: Hr H^ H: B: H:" << "=5" << true;
        QTest::newRow("a paged page of a desktop's scan whose upload's completion answer was lost, a check-in elsewhere")
            << "" << "Bs=5 H: A+2 A: Hr H^ H: A: B: H:" << "=7" << true;
        QTest::newRow("a paged page whose upload's completion answer was lost, a desktop's completion, the next sync")
            << "" << "Hs=5 A: Hr H^ Ac H: A: H:" << "=5" << true;
        QTest::newRow("a single-message page whose answer was lost, the resend")
            << "" << "H. Hs=5 Hr H.~ H. A: H." << "=5" << true;
        QTest::newRow("a single-message page of a desktop's scan whose answer was lost, the resend")
            << "" << "H. Bs=5 B: H. Hr H.~ H. B: H." << "=5" << true;
        // Xu~ stored on the server: Y's completion is the one taken
        // further, and what moved after the scan stands on top once.
        QTest::newRow("an Update Location whose answer was cut, then a desktop's discrepancy page, a check-in synced")
            << "" << "Hs=5 A: B+2 B: Hu~ Acx H: A: B: H:" << "=7" << true;
        QTest::newRow("an Update Location whose answer was cut, then a desktop's discrepancy page, its own sale unsent")
            << "" << "Hs=5 A: A-1 Hu~ Acx H: A: H:" << "=4" << true;
        QTest::newRow("a desktop's Update Location whose answer was cut, then the handheld's, a sale synced")
            << "" << "As=5 H: B-1 B: Au~ Hux A: H: B: A:" << "=4" << true;
        QTest::newRow("a desktop's Update Location whose answer was cut, then the handheld's, its own sale unsent")
            << "" << "As=5 H: H-1 Au~ Hux A: H: A:" << "=4" << true;
        QTest::newRow("a desktop's Update Location whose answer was cut, then a single-message page, a sale synced")
            << "" << "H. As=5 H. B-1 B: Au~ Hr H. A: H. B: A:" << "=4" << true;
        staleSaleCorrected({"a packing", "A=0 A: B: H~ Bp B: ", "Bb", 0, -1});
        // Xh: X's next download holds a row back, as one of a change here
        // that is set aside does: its last synchronisation stays. A and B
        // move the case's product the two ways (a check-in, a sale, a sale
        // of A's new tag by the sales or the order page): B after it
        // downloaded A's movement (held back or not), or before A sent it,
        // B's message reaching the server first; paged or by single
        // messages; the answer to the message carrying B's movement lost or
        // not, B sending it again. Both movements stay, once.
        const struct {
            const char *name, *a, *b;
            bool knows; // B's movement needs A's
        } backs[] = {{"a sale undone by a check-in", "A-1", "B+1", false},
                     {"a check-in undone by a sale", "A+1", "B-1", false},
                     {"a new tag sold by the sales page", "Ap", "BxA", true},
                     {"a new tag sold by the order page", "Ap", "BqxA", true}};
        for (const auto &back : backs) {
            for (const bool single : {false, true}) {
                for (const bool held : {true, false}) {
                    for (const bool lost : {false, true}) {
                        for (const bool bFirst : {false, true}) {
                            if (bFirst && back.knows)
                                continue;
                            const QString b = single ? QStringLiteral("B.") : QStringLiteral("B:");
                            const QString h = held ? QStringLiteral("Bh ") : QString();
                            const QString send =
                                lost ? QStringLiteral("%1%2 %1%3").arg(h, single ? QStringLiteral("B.~") : QStringLiteral("B~"), b)
                                     : h + b;
                            const QString script =
                                bFirst ? QStringLiteral("%1 %3 %2 %4 A: %5%1 A:")
                                             .arg(b, QLatin1String(back.a), QLatin1String(back.b), send, h)
                                       : QStringLiteral("%1 %2 A: %5%1 %3 %4 %5%1 A:")
                                             .arg(b, QLatin1String(back.a), QLatin1String(back.b), send, h);
                            QTest::newRow(qPrintable(
                                QStringLiteral("%1, %2%3%4%5")
                                    .arg(QLatin1String(back.name),
                                         bFirst ? QStringLiteral("made before the other went up, sent first")
                                                : QStringLiteral("made after it came down"),
                                         held ? QStringLiteral(", the downloads holding a row back") : QString(),
                                         lost ? QStringLiteral(", its answer lost") : QString(),
                                         single ? QStringLiteral(", by single messages") : QString())))
                                << "" << script << "+0" << true;
                        }
                    }
                }
            }
        }
    }

    void movementsMeet()
    {
        QFETCH(QString, start);
        QFETCH(QString, script);
        QFETCH(QString, expect);
        QFETCH(bool, chained);
        static int row = 0;
        int product = start == QLatin1String("fresh") ? freshProduct() : productFor(row++);
        // A figure typed or counted over the same count moves nothing, so
        // the case's product holds none of its figures. A product to double
        // is one the server holds one row of. Either is taken from the far
        // end so that the other cases keep their products.
        QSet<int> figures;
        static const QRegularExpression figure(QStringLiteral("^[A-Z](?:[ks]\\.?|L|sp)?=(\\d+)$"));
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = figure.match(step);
            if (m.hasMatch())
                figures.insert(m.captured(1).toInt());
        }
        // Each case looks through the spares anew, so that the cases before
        // it leave it some (the row's figures are few).
        static int spare = 0;
        for (int tried = 0; start != QLatin1String("fresh")
                            && ((start == QLatin1String("doubled") && m_doubled.contains(product))
                                || figures.contains(serverTotal(product)))
                            && tried < 1000;
             ++tried)
            product = productFor(999 - spare++ % 1000);
        QVERIFY(product > 0);
        settle();
        // Every spare holds one of them (the rows run before it left them
        // so): a total typed on the last one tried sets it apart.
        if (start != QLatin1String("fresh") && figures.contains(serverTotal(product))) {
            int apart = serverTotal(product);
            while (figures.contains(apart))
                ++apart;
            QVERIFY(typeTotal(*device('A'), product, apart));
            settle();
        }
        // (A fresh product starts at none: its script moves it before a figure.)
        QVERIFY2(start == QLatin1String("fresh") || !figures.contains(serverTotal(product)),
                 "the case's product holds one of its figures");
        // A case told in changes takes its units off what the product
        // holds: one holding fewer (earlier cases' doing) would turn its
        // sale into a correction. A total typed first gives it enough.
        if (!expect.startsWith(QLatin1Char('=')) && figures.isEmpty()
            && (start.isEmpty() || start == QLatin1String("tagged"))) {
            static const QRegularExpression removal(QStringLiteral("^[A-Z](?:[ks]\\.?|L|sp)?-(\\d+)$"));
            int removed = 0;
            for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QRegularExpressionMatch m = removal.match(step);
                if (m.hasMatch())
                    removed += m.captured(1).toInt();
            }
            if (serverTotal(product) < removed) {
                QVERIFY(typeTotal(*device('A'), product, removed));
                settle();
            }
        }
        // The tags of the product that left (sold, untagged, or in a box
        // of a shipment from the shop still packed) but stand live in the
        // shop's set as the case begins (earlier cases' doing): the case
        // answers for no other.
        const QString goneLive = QStringLiteral(
            "SELECT IFNULL(GROUP_CONCAT(qt.productinstance_id), '') FROM quantitytags qt JOIN locations l ON "
            "l.quantity_id=qt.quantity_id AND l.location_id=? JOIN productinstances pi ON "
            "pi.productinstance_id=qt.productinstance_id AND pi.product_id=? LEFT JOIN transponders t ON "
            "t.transponder_id=pi.transponder_id WHERE qt.status=0 AND (pi.status<>0 OR IFNULL(t.status, 0)<>0 OR "
            "EXISTS (SELECT 1 FROM shipments s JOIN quantitytags st ON st.quantity_id=s.quantity_id AND "
            "s.quantity_id<>0 AND st.productinstance_id=qt.productinstance_id AND st.status=0 WHERE s.status=0 AND "
            "s.sender=l.location_id AND (SELECT h.shipmentstatus_id FROM shipmenthistory h WHERE "
            "h.shipment_id=s.shipment_id ORDER BY h.created DESC, h.shipmenthistory_id DESC LIMIT 1)=2)) AND "
            "qt.productinstance_id NOT IN (SELECT value FROM json_each(?))");
        QHash<QString, QString> goneBefore; // by device ("" the server): the items, as JSON
        goneBefore.insert(QString(), QLatin1Char('[') + m_server.storeRows(goneLive, {kShop, product, "[]"}).value(0)
                                         + QLatin1Char(']'));
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            goneBefore.insert(d.name, QLatin1Char('[') + scalar(goneLive, {kShop, product, "[]"}).toString()
                                          + QLatin1Char(']'));
        }
        if (start == QLatin1String("tagged")) {
            QVERIFY(complete(*device('A'), product, serverTotal(product), true));
            settle();
        }
        const bool doubled = start == QLatin1String("doubled");
        if (doubled) {
            const QString t = now();
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                       "status, created, createdby, modified, modifiedby) SELECT quantity_id, ?, 3, 1, 2, "
                                       "0, ?, 1, ?, 1 FROM locations WHERE location_id=?",
                                       {product, t, t, kShop}));
            QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                       "'quantityproducts', MAX(quantityproduct_id), ? FROM quantityproducts",
                                       {t}));
            m_doubled.insert(product);
        }
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        const int shopBase = serverShopTotal();
        const qint64 firstEntry =
            m_server.storeRows("SELECT IFNULL(MAX(locationhistory_id), 0) FROM locationhistory").value(0).toLongLong();
        const QString firstCheck = m_server.storeRows("SELECT IFNULL(MAX(stockinventory_id), 0) FROM stockinventory").value(0);
        // Every clock right again after the case, as each device measures it.
        const auto clocksRight = qScopeGuard([this] { setClocksRight(); });
        const auto pagedAsBefore = qScopeGuard([this] { m_server.setPageSize(0); });
        const auto noFallBack = qScopeGuard([this] { disconnect(m_fallBack); });
        const auto warehouseAsBefore = qScopeGuard([] {
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("warehousemode", true);
        });
        int scanned = -2; // what the last scan counted of the product (-1: none of it)
        QStringList scanNotes; // the lines the last scan held, as it noted them
        QChar confirmedBy; // the device whose report confirmed a check that its next sync sends
        QSet<QChar> stepped; // the devices that completed, updated or deleted a check
        int deleted = 0; // the check a device deleted (Xd)
        // The device that sold a packed tag (XxY) after the packing (Yb)
        // went up and before it synced since, or made before the packing
        // and sent after it: it is told once that the tag was also packed
        // into a shipment on another device. What each
        // device's syncs and steps told, by device.
        // Not where the shipment's cancel went up before the sale: the tag
        // was back, and the sale took it from there.
        QChar unknowing;
        {
            QHash<QChar, int> synced;
            QChar packer, packedWith; // who packed, and whose tag went in the same line (XbY)
            int packedUp = -1;
            QSet<QChar> cancelling; // made a cancel not sent yet
            bool cancelUp = false;
            bool saleOut = false; // the unknowing sale not sent yet
            QHash<QChar, QChar> unsentSale; // by seller: the printer of the tag it sold, not sent yet
            const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < steps.size(); ++i) {
                const QChar by = steps.at(i).at(0);
                const QString what = steps.at(i).mid(1);
                if ((what.size() == 2 && what.at(0) == QLatin1Char('x'))
                    || (what.size() == 3 && what.startsWith(QLatin1String("qx"))))
                    unsentSale[by] = what.back();
                if (what == QLatin1String("b") || (what.size() == 2 && what.at(0) == QLatin1Char('b'))) {
                    packer = by;
                    packedWith = what.size() == 2 ? what.at(1) : QChar();
                    packedUp = -1;
                    cancelUp = false;
                } else if (what == QLatin1String("n")) {
                    cancelling.insert(by);
                } else if (what == QLatin1String(":") || what == QLatin1String(".")) {
                    synced[by] = i;
                    if (by == packer && packedUp < 0) {
                        packedUp = i;
                        // A sale of the packed tag made before, not sent yet.
                        for (auto it = unsentSale.cbegin(); it != unsentSale.cend(); ++it) {
                            if (it.key() != packer
                                && (it.value() == packer || (!packedWith.isNull() && it.value() == packedWith))) {
                                unknowing = it.key();
                                saleOut = true;
                            }
                        }
                    }
                    unsentSale.remove(by);
                    cancelUp = cancelUp || cancelling.remove(by);
                    if (by == unknowing && saleOut) {
                        saleOut = false;
                        if (cancelUp)
                            unknowing = QChar();
                    }
                } else if (((what.size() == 2 && what.at(0) == QLatin1Char('x'))
                            || (what.size() == 3 && what.startsWith(QLatin1String("qx"))))
                           && (what.back() == packer || (!packedWith.isNull() && what.back() == packedWith))
                           && packedUp >= 0 && synced.value(by, -1) < packedUp) {
                    unknowing = by;
                    saleOut = true;
                }
            }
        }
        // The device that packed (Xb) or cancelled (Xn) a shipment of a tag
        // another device sold (YxZ, YqxZ: Z's tag), the sale going up before
        // X's step did (made before X heard of it, or before the sale went
        // up): it is told once that the tag was also sold there. The device
        // whose sale of a tag another device sold too (Yx, YxZ, YqxZ: Y's
        // own tag or Z's), neither knowing of the other's, went up second:
        // it is told once that the tag left once, the others not so.
        QChar stale, soldSecond;
        {
            QHash<QChar, int> synced;
            QHash<QChar, int> soldUp; // by printer: when the sale of its tag went up
            QHash<QChar, QChar> soldUpBy; // by printer: whose sale of its tag went up
            QHash<QChar, QPair<QList<QChar>, int>> stepOut; // by device: its unsent step's printers, its last sync then
            QHash<QChar, QChar> soldBy; // by printer: who sold its tag, not yet synced
            QHash<QChar, QList<QChar>> selling; // by printer: whose sales of its tag are not sent yet
            QHash<QChar, QChar> soldFirst; // by printer: whose sale of its tag went up first
            QChar packer, packedWith; // who packed, and whose tag went in the same line (XbY)
            // X's unsent steps go up after another's sale X did not know of.
            const auto stepSent = [&](QChar by) {
                const QPair<QList<QChar>, int> out = stepOut.take(by);
                for (const QChar printer : out.first) {
                    if (soldUp.value(printer, -1) > out.second && soldUpBy.value(printer) != by)
                        stale = by;
                }
            };
            const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < steps.size(); ++i) {
                const QChar by = steps.at(i).at(0);
                const QString what = steps.at(i).mid(1);
                const QString sold = what.startsWith(QLatin1String("qx")) ? what.mid(2)
                                     : what.startsWith(QLatin1Char('x'))  ? what.mid(1)
                                                                          : QString();
                if ((what.startsWith(QLatin1Char('x')) || what.startsWith(QLatin1String("qx"))) && sold.size() <= 1)
                    selling[sold.isEmpty() ? by : sold.at(0)] << by;
                if (sold.size() == 1) {
                    soldBy[sold.at(0)] = by;
                } else if (what == QLatin1String("c") || what == QLatin1String("u") || what.startsWith(QLatin1String("c/"))
                           || what.startsWith(QLatin1String("u/"))) {
                    stepSent(by); // a check's page sends them with the completion
                } else if (what == QLatin1String(":") || what == QLatin1String(".")) {
                    synced[by] = i;
                    for (auto it = soldBy.begin(); it != soldBy.end();) {
                        if (it.value() == by) {
                            soldUp[it.key()] = i;
                            soldUpBy[it.key()] = by;
                            it = soldBy.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    stepSent(by);
                    for (auto it = selling.begin(); it != selling.end(); ++it) {
                        if (!it.value().removeAll(by))
                            continue;
                        if (!soldFirst.contains(it.key()))
                            soldFirst.insert(it.key(), by);
                        else if (soldFirst.value(it.key()) != by)
                            soldSecond = by;
                    }
                } else if (what == QLatin1String("b") || what == QLatin1String("n")
                           || (what.size() == 2 && what.at(0) == QLatin1Char('b'))) {
                    if (what != QLatin1String("n")) {
                        packer = by;
                        packedWith = what.size() == 2 ? what.at(1) : QChar();
                    }
                    for (const QChar printer : {packer, packedWith}) {
                        if (printer.isNull())
                            continue;
                        if (soldUp.contains(printer) && synced.value(by, -1) < soldUp.value(printer))
                            stale = by;
                        QPair<QList<QChar>, int> &out = stepOut[by];
                        out.first << printer;
                        out.second = synced.value(by, -1);
                    }
                }
            }
        }
        QHash<QChar, QString> told;
        QSet<QChar> holdsBack; // whose next download holds rows back (Xh)
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("w0")) {
                QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("warehousemode", false);
                continue;
            }
            if (step == QLatin1String("S<")) {
                QVERIFY(serverTookEarlier());
                continue;
            }
            if (step == QLatin1String("_")) {
                const QString second = now();
                QVERIFY(QTest::qWaitFor([&] { return now() > second; }, 5000));
                continue;
            }
            if (step == QLatin1String("T")) {
                m_listedInTime = true;
                continue;
            }
            if (step.startsWith(QLatin1String("S/"))) {
                QVERIFY(m_server.setPageSize(step.mid(2).toInt()));
                continue;
            }
            if (step == QLatin1String("|")) {
                QString stamped;
                for (Device &d : m_devices) {
                    QVERIFY(use(d));
                    stamped = qMax(stamped, scalar("SELECT IFNULL(MAX(" + CountMovements::lineTime("l")
                                                       + "), '') FROM locationhistoryproducts l")
                                                .toString());
                }
                QVERIFY(QTest::qWaitFor([&] { return now() > stamped; }, 5000));
                continue;
            }
            Device *d = device(step.at(0));
            QVERIFY(d);
            const QString what = step.mid(1);
            if (!what.isEmpty() && (QStringLiteral("curdk").contains(what.at(0)) || what.startsWith(QLatin1String(":d"))))
                stepped.insert(d->name.at(0));
            if (what == QLatin1String("d") || (what.size() == 3 && what.startsWith(QLatin1String("d*")))) {
                deleted = trashCheck(*d);
                QVERIFY(deleted > 0);
                scanned = -2;
                if (what.size() == 3) {
                    // Xd*Y: the server stamps the delete in the second of
                    // Y's own row of the check.
                    Device *other = device(what.at(2));
                    QVERIFY(other && other != d && use(*other));
                    const QString at =
                        scalar("SELECT modified FROM stockinventory WHERE stockinventory_id=?", {deleted}).toString();
                    QVERIFY(!at.isEmpty());
                    QVERIFY(m_server.storeExec("UPDATE stockinventory SET modified=? WHERE stockinventory_id=?",
                                               {at, deleted}));
                }
                continue;
            }
            if (what == QLatin1String(":d") || what == QLatin1String(":d+")
                || (what.startsWith(QLatin1String(":d/")) && what.size() == 4)) {
                // X syncs with a completion made here of a check deleted on
                // another device: before the sync (X:d), between its
                // download and its upload (X:d/Y, Y's Delete), or once its
                // upload is in, before the check's copy step (X:d+: the
                // delete step of a Delete made elsewhere reaching the server
                // then). Nothing failed; after X:d/Y and X:d+ X is told the
                // check was deleted (X:d tells it as a check taken further).
                Device *other = what.size() == 4 ? device(what.at(3)) : nullptr;
                QVERIFY(what.size() < 4 || (other && other != d));
                const QLatin1String before(other ? "syncapi/syncupload" : "/updatelocation");
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                if (what.size() > 2) {
                    NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                        const QString path = request.url().path();
                        if (!path.endsWith(before))
                            return;
                        NetworkAccess::setRequestHook({});
                        if (other) {
                            deleted = trashCheck(*other);
                            use(*d);
                            return;
                        }
                        static const QRegularExpression step(QStringLiteral("/stockcount/(\\d+)/updatelocation$"));
                        const int check = step.match(path).captured(1).toInt();
                        const QString t = now();
                        if (check > 0
                            && m_server.storeExec("UPDATE stockinventory SET status=0, modified=? WHERE "
                                                  "stockinventory_id=? AND status<>0",
                                                  {t, check})
                            && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES "
                                                  "('stockinventory', ?, ?)",
                                                  {check, t}))
                            deleted = check;
                    });
                }
                const bool synced = run(*d, "syncupload", true);
                QVERIFY(what.size() == 2 || deleted > 0);
                scanned = -2;
                QVERIFY2(synced && d->controller->lastOperationSucceeded(), qPrintable(d->controller->errormsg()));
                QCOMPARE(d->controller->errormsg(), QString());
                if (what != QLatin1String(":d"))
                    QVERIFY2(d->controller->noticemsg().startsWith("This stock check was deleted on another device"),
                             qPrintable(d->controller->noticemsg()));
                continue;
            }
            if (what == QLatin1String(":") || what == QLatin1String(".")) {
                // What the sync that sends a confirmed report tells, alone.
                const bool confirming = confirmedBy == d->name.at(0);
                if (confirming && m_session)
                    m_session->synccontroller()->dismissNotice(-1);
                const QStringList before = m_session ? m_session->synccontroller()->notices() : QStringList();
                const bool holds = holdsBack.remove(d->name.at(0)) && what == QLatin1String(":");
                const auto noHook = qScopeGuard([holds] {
                    if (holds)
                        NetworkAccess::setRequestHook({});
                });
                if (holds) {
                    NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                        if (!request.url().path().endsWith(QLatin1String("syncapi/getsync")))
                            return;
                        NetworkAccess::setRequestHook({});
                        exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1");
                    });
                }
                if (what == QLatin1String(":"))
                    QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
                else
                    QVERIFY2(syncSingle(*d), qPrintable(step));
                if (what == QLatin1String(":")) {
                    told[d->name.at(0)] += d->controller->noticemsg() + QLatin1Char(' ');
                } else {
                    for (const QString &text : m_session->synccontroller()->notices()) {
                        if (!before.contains(text))
                            told[d->name.at(0)] += text + QLatin1Char(' ');
                    }
                }
                // A tag no shipment of the script took is never told as shipped.
                if (!script.contains(QRegularExpression(QStringLiteral("[A-Z]b[A-Z]?( |$)"))))
                    QVERIFY2(!d->controller->noticemsg().contains(kPackedElsewhere)
                                 && !d->controller->noticemsg().contains(QLatin1String("packed on another device")),
                             qPrintable(d->controller->noticemsg()));
                // The sync that sends a confirmed report leaves the server
                // holding the count, as the page's own finish does.
                if (confirming) {
                    confirmedBy = QChar();
                    // Its own completion, no other device's step beside
                    // it, whatever went before: told of success alone.
                    if (stepped != QSet<QChar>{d->name.at(0)}) {
                    } else if (what == QLatin1String(".")) {
                        QVERIFY(m_session);
                        QCOMPARE(m_session->errormsg(), QString());
                        for (const QString &text : m_session->synccontroller()->notices())
                            QVERIFY2((d->name.at(0) == unknowing && text.contains(kPackedElsewhere))
                                         || (d->name.at(0) == stale && text.contains(kSoldElsewhere)),
                                     qPrintable(text));
                    } else {
                        QCOMPARE(d->controller->errormsg(), QString());
                        QVERIFY2(d->controller->noticemsg().isEmpty()
                                     || (d->name.at(0) == unknowing
                                         && d->controller->noticemsg().contains(kPackedElsewhere))
                                     || (d->name.at(0) == stale
                                         && d->controller->noticemsg().contains(kSoldElsewhere)),
                                 qPrintable(d->controller->noticemsg()));
                    }
                    verifyServerHolds(*d, product);
                    if (QTest::currentTestFailed())
                        return;
                }
            } else if ((what.startsWith(QLatin1String("./")) || what.startsWith(QLatin1String(":/")))
                       && (what.size() == 3 || (what.size() == 4 && what.at(3) == QLatin1Char('~')))
                       && device(what.at(2))) {
                // X./Y, X:/Y: X's sync (by single messages, paged) whose
                // download goes first and whose upload reaches the server
                // once Y has completed the check on its discrepancy page:
                // by single messages, the first message that carries X's
                // counts (their mark is up while it leaves), whatever
                // messages went before it. X:/Y~: the answer to the
                // download that follows X's upload is cut; X./Y~: the
                // answer to that message is cut, and X syncs again.
                const bool single = what.at(0) == QLatin1Char('.');
                const bool cut = what.size() == 4;
                const int cuts = m_proxy.cuts();
                Device &other = *device(what.at(2));
                // A count its completion applied here, not yet sent.
                QVERIFY(use(*d));
                const qint64 appliedCheck = scalar("SELECT IFNULL(MAX(h.cause_id), 0) FROM locationhistory h JOIN "
                                                   "ravel_localchanges c ON c.tablename='locationhistory' AND "
                                                   "c.rowkey=h.locationhistory_id AND c.inserted=1 WHERE h.cause=2")
                                                .toLongLong();
                const bool applied = appliedCheck > 0;
                bool completed = false;
                const QString base = QUrl(m_proxy.baseUrl()).path();
                NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation op, QNetworkRequest &request) {
                    const QString path = request.url().path();
                    if (op != QNetworkAccessManager::PostOperation
                        || (single ? path != base
                                         || CountMovements::wentOut(Database::handleOf(QSqlDatabase::database()))
                                   : !path.endsWith(QLatin1String("syncapi/syncupload"))))
                        return;
                    NetworkAccess::setRequestHook({});
                    completed = confirm(other) && use(*d);
                    if (cut)
                        m_proxy.arm(single ? QByteArray("POST / ") : QByteArray("POST /syncapi/getsync"), 0);
                });
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                // What this sync tells, alone.
                if (single && m_session)
                    m_session->synccontroller()->dismissNotice(-1);
                if (single)
                    QVERIFY2(syncSingle(*d, cut, false, cut), qPrintable(step));
                else
                    QVERIFY2(run(*d, "syncupload", cut), qPrintable(d->controller->errormsg()));
                QVERIFY2(completed, qPrintable(step));
                if (cut) {
                    QCOMPARE(m_proxy.cuts(), cuts + 1);
                    if (single)
                        QVERIFY2(syncSingle(*d), qPrintable(step));
                    else
                        QVERIFY(!d->controller->lastOperationSucceeded());
                }
                QCOMPARE(other.controller->errormsg(), QString());
                // Its own completion gave way to the other's, and it was told so.
                if (applied && !single) {
                    QCOMPARE(d->controller->errormsg(), QString());
                    QVERIFY2(d->controller->noticemsg().startsWith("This stock check was taken further on another device"),
                             qPrintable(d->controller->noticemsg()));
                }
                if (applied && single) {
                    QVERIFY(m_session);
                    QCOMPARE(m_session->errormsg(), QString());
                    const QStringList told = m_session->synccontroller()->notices();
                    QCOMPARE(told, QStringList{RavelSyncController::checkTakenFurtherNotice({appliedCheck})});
                }
            } else if (what == QLatin1String(".~") || what == QLatin1String(".0")) {
                QVERIFY2(syncSingle(*d, true, what == QLatin1String(".0")), qPrintable(step));
            } else if (what == QLatin1String("~")) {
                const int cuts = m_proxy.cuts();
                m_proxy.arm("POST /syncapi/syncupload/", 0);
                QVERIFY(run(*d, "syncupload", true));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
                QVERIFY(!d->controller->lastOperationSucceeded());
            } else if (what == QLatin1String("^")) {
                const int cuts = m_proxy.cuts();
                m_proxy.arm("POST /syncapi/synccomplete/", 0);
                QVERIFY(run(*d, "syncupload", true));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
            } else if (what == QLatin1String("#")) {
                // Nothing this device writes after the page is out reaches
                // its file: the server holds the sale, the sync fails.
                bool page = false;
                NetworkAccess::setRequestHook([&page](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                    page = request.url().path().contains(QLatin1String("syncapi/syncupload/"));
                });
                const auto out = [&page, d] {
                    const RavelSyncController &c = *d->controller;
                    if (page && c.bytesSentTotal() > 0 && c.bytesSent() >= c.bytesSentTotal())
                        FullDisk::setFull(true);
                };
                const QMetaObject::Connection sent = connect(d->controller, &RavelSyncController::bytesSentChanged, this, out);
                const QMetaObject::Connection total =
                    connect(d->controller, &RavelSyncController::bytesSentTotalChanged, this, out);
                const auto spaceReturns = qScopeGuard([&] {
                    disconnect(sent);
                    disconnect(total);
                    NetworkAccess::setRequestHook({});
                    FullDisk::setFull(false);
                });
                const int before = serverTotal(product);
                QVERIFY(run(*d, "syncupload", true));
                QVERIFY(FullDisk::full());
                QVERIFY(!d->controller->lastOperationSucceeded());
                QCOMPARE(serverTotal(product), before - 1);
            } else if (what == QLatin1String("!#")) {
                // The copy fails on a full disk once its rows are in; space
                // returns and the next login copies again.
                FullDisk::fillAt("ANALYZE");
                const bool copied = run(*d, "newcopy", true);
                const bool wasFull = FullDisk::full();
                FullDisk::setFull(false);
                QVERIFY(copied && wasFull && !d->controller->lastOperationSucceeded());
                QVERIFY(RavelSyncController::copyPending());
                QVERIFY2(run(*d, "login"), qPrintable(d->controller->errormsg()));
                QVERIFY(!RavelSyncController::copyPending());
                QVERIFY(d->controller->unsentCount() > 0);
            } else if (what == QLatin1String("%")) {
                // The download comes in, the server refuses the upload.
                QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload"));
                QVERIFY(run(*d, "syncupload", true));
                m_server.resetFailures();
                QVERIFY(!d->controller->lastOperationSucceeded());
            } else if (what == QLatin1String("@")) {
                // The server's schema changed: the login copies afresh.
                QVERIFY(use(*d) && exec("DROP TABLE countries"));
                QVERIFY2(run(*d, "login"), qPrintable(d->controller->errormsg()));
                QVERIFY2(d->controller->lastOperationSucceeded(), qPrintable(d->controller->errormsg()));
            } else if (what.size() == 2 && what.at(0) == QLatin1Char('\'')) {
                QVERIFY(device(what.at(1)));
                const QString second =
                    m_server
                        .storeRows("SELECT MAX(c.changed) FROM srv_changes c JOIN quantityproducts qp ON "
                                   "qp.quantityproduct_id=c.id JOIN locations l ON l.quantity_id=qp.quantity_id WHERE "
                                   "c.tbl='quantityproducts' AND l.location_id=? AND qp.product_id=?",
                                   {kShop, product})
                        .value(0);
                QVERIFY(!second.isEmpty() && second <= d->lastSynced && m_session);
                d->lastSynced = second;
                disconnect(m_fallBack);
                m_fallBack = connect(m_session, &AppSettings::lastSyncedChanged, this, [this, second] {
                    disconnect(m_fallBack);
                    SessionState::setLastSynced(second, SessionState::lastSyncedEcho());
                });
            } else if (what == QLatin1String("$")) {
                const QString stamp = m_server
                                          .storeRows("SELECT qp.modified FROM quantityproducts qp JOIN locations l ON "
                                                     "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?",
                                                     {kShop, product})
                                          .value(0);
                QVERIFY(!stamp.isEmpty() && use(*d));
                QVERIFY(exec("UPDATE quantityproducts SET modified=? WHERE quantityproduct_id IN (SELECT rowkey FROM "
                             "ravel_localchanges WHERE tablename='quantityproducts')",
                             {stamp}));
            } else if (what == QLatin1String("!")) {
                QVERIFY2(run(*d, "newcopy"), qPrintable(d->controller->errormsg()));
                QVERIFY(d->controller->unsentCount() > 0);
            } else if (what.startsWith(QLatin1String("!+")) || what.startsWith(QLatin1String("!-"))
                       || what.startsWith(QLatin1String("!<"))) {
                // X!+n, X!-n: a fresh copy, and n checked in or sold as its
                // pages come in, once the page of the counts is in; X!<+n,
                // X!<-n: before it is (the request for it out, its answer
                // not yet read).
                const bool before = what.at(1) == QLatin1Char('<');
                const QString movement = what.mid(before ? 2 : 1);
                const QByteArray counts = "/syncapi/getdata/quantityproducts/";
                bool seen = false;
                bool moved = false;
                bool movedOk = false;
                NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                    const QByteArray path = request.url().path().toUtf8();
                    const bool count = path.startsWith(counts);
                    const bool now = path.startsWith("/syncapi/getdata/") && (before ? count : seen && !count);
                    seen = seen || count;
                    if (now && !moved) {
                        moved = true;
                        QMetaObject::invokeMethod(this, [&, d] { movedOk = move(*d, movement, product); },
                                                  Qt::QueuedConnection);
                    }
                });
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                QVERIFY2(run(*d, "newcopy"), qPrintable(d->controller->errormsg()));
                QVERIFY2(moved && movedOk, qPrintable(step));
                QVERIFY(d->controller->unsentCount() > 0);
            } else if (what.startsWith(QLatin1String("L="))) {
                const int typed = what == QLatin1String("L=b") ? base : what.mid(2).toInt();
                QVERIFY2(editLocationStock(*d, product, typed), qPrintable(step));
            } else if (what.startsWith(QLatin1Char('='))) {
                const int typed = what == QLatin1String("=b") ? base : what.mid(1).toInt();
                QVERIFY2(typeTotal(*d, product, typed), qPrintable(step));
            } else if (what == QLatin1String("h")) {
                // By single messages the next download takes the mark; a
                // paged operation clears it as it starts, and is marked as
                // its download goes.
                QVERIFY(use(*d) && exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"));
                holdsBack.insert(d->name.at(0));
            } else if (what == QLatin1String("o")) {
                const int other = otherProduct(product);
                QVERIFY(other > 0 && use(*d));
                ProductQuantityTableModel shop;
                shop.loadLocation(kShop);
                QVERIFY2(typeTotal(*d, other, shop.getQuantity(other) + 1), qPrintable(step));
            } else if (what.startsWith(QLatin1String("s=")) || what == QLatin1String("s-")
                       || what.startsWith(QLatin1String("s.=")) || what.startsWith(QLatin1String("sp="))) {
                const bool single = what.startsWith(QLatin1String("s."));
                const bool missing = what.startsWith(QLatin1String("sp="));
                scanned = what == QLatin1String("s-")      ? -1
                          : what.endsWith(QLatin1String("=b")) ? base
                                                                : what.mid(single || missing ? 3 : 2).toInt();
                QVERIFY2(scan(*d, product, scanned, single, missing ? m_printed.value(d->name) : QString()),
                         qPrintable(step));
                scanNotes = scanHeld(*d);
            } else if (what == QLatin1String("h")) {
                // What the scan held when saved here is still noted, whatever
                // replaced the check's row since.
                if (scanNotes.isEmpty())
                    QSKIP("the scan held no line stamped after it");
                QCOMPARE(scanHeld(*d), scanNotes);
            } else if (what == QLatin1String("cx") || what == QLatin1String("ux")) {
                // Its discrepancy page (its Update Location) completes a
                // check another device (of the same user or not) completed
                // on the server first: told so in the notice, no failure,
                // the server's completion kept.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                QVERIFY2(check > 0, qPrintable(step));
                if (what == QLatin1String("cx"))
                    QVERIFY2(confirm(*d, true, false, true), qPrintable(step));
                QVERIFY(run(*d, what == QLatin1String("cx") ? "finishdiscrepancies" : "updatelocation", true, check));
                QVERIFY2(d->controller->noticemsg().startsWith("This stock check was taken further on another device"),
                         qPrintable(d->controller->noticemsg()));
                QVERIFY2(d->controller->errormsg().isEmpty(), qPrintable(d->controller->errormsg()));
                QVERIFY(d->controller->lastOperationSucceeded());
                // What this device moved and has not sent goes with its next sync.
                if (!CountMovements::waiting(d->controller->user_id()))
                    verifyServerHolds(*d, product);
                if (QTest::currentTestFailed())
                    return;
            } else if (what == QLatin1String("c") || what == QLatin1String("r") || what.startsWith(QLatin1String("c/"))) {
                bool between = false;
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                if (what.startsWith(QLatin1String("c/"))) {
                    QVERIFY(what.size() == 3 && device(what.at(2)));
                    syncAfterCopy(*d, *device(what.at(2)), &between);
                }
                QVERIFY2(confirm(*d, what != QLatin1String("r")), qPrintable(step));
                QVERIFY2(between == what.startsWith(QLatin1String("c/")), qPrintable(step));
                // The user is told of success alone (the report alone runs
                // no step: what the controller told before stays), and of a
                // tag it sold that had left in a shipment.
                if (what != QLatin1String("r")) {
                    QCOMPARE(d->controller->errormsg(), QString());
                    QVERIFY2(d->controller->noticemsg().isEmpty()
                                 || (d->name.at(0) == unknowing
                                     && d->controller->noticemsg().contains(kPackedElsewhere))
                                 || (d->name.at(0) == stale
                                     && d->controller->noticemsg().contains(kSoldElsewhere)),
                             qPrintable(d->controller->noticemsg()));
                    told[d->name.at(0)] += d->controller->noticemsg() + QLatin1Char(' ');
                }
                if (what == QLatin1String("r")) {
                    confirmedBy = d->name.at(0);
                } else {
                    verifyServerHolds(*d, product);
                    if (QTest::currentTestFailed())
                        return;
                }
            } else if (what == QLatin1String("c~")) {
                // Its discrepancy page completes the check: the answer to
                // the step that sends its reasons is cut, the server's copy
                // not yet asked for.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                const int cuts = m_proxy.cuts();
                QVERIFY2(check > 0 && confirm(*d, true, false, true), qPrintable(step));
                m_proxy.arm(QStringLiteral("POST /syncapi/stockcount/%1/updatediscrepancies").arg(check).toUtf8(), 0);
                QVERIFY(run(*d, "finishdiscrepancies", true, check));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
                QVERIFY(!d->controller->lastOperationSucceeded());
            } else if (what == QLatin1String("u~")) {
                // The handheld's Update Location reaches the server, its
                // answer cut: the operation fails.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                const int cuts = m_proxy.cuts();
                m_proxy.arm(QStringLiteral("POST /syncapi/stockcount/%1/updatelocation").arg(check).toUtf8(), 0);
                QVERIFY(check > 0 && run(*d, "updatelocation", true, check));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
                QVERIFY(!d->controller->lastOperationSucceeded());
            } else if (what == QLatin1String("u!") || what == QLatin1String("u%")) {
                // The server answers X's Update Location (u%: the upload
                // before it) with an error, storing nothing: the operation
                // fails.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                QVERIFY2(check > 0, qPrintable(step));
                QVERIFY(m_server.fail(DevServerProcess::ErrorReply,
                                      what == QLatin1String("u%")
                                          ? QStringLiteral("syncapi/syncupload")
                                          : QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check),
                                      1));
                QVERIFY(run(*d, "updatelocation", true, check));
                QVERIFY(!d->controller->lastOperationSucceeded());
                QVERIFY(m_server.resetFailures());
            } else if (what == QLatin1String("u-")) {
                // The handheld's Update Location: the server copies the
                // count, the download after it is cut.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                const int cuts = m_proxy.cuts();
                cutDownloadAfter(check);
                QVERIFY(check > 0 && run(*d, "updatelocation", true, check));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
                QVERIFY(!d->controller->lastOperationSucceeded());
            } else if (what == QLatin1String("c-")) {
                QVERIFY2(confirm(*d, true, true), qPrintable(step));
            } else if (what.startsWith(QLatin1String(":!/"))) {
                Device *other = what.size() == 4 ? device(what.at(3)) : nullptr;
                QVERIFY(other && other != d);
                bool tried = false;
                bool completed = false;
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                    if (tried || !request.url().path().endsWith(QLatin1String("syncapi/syncupload")))
                        return;
                    tried = true;
                    completed = confirm(*other) && use(*d);
                });
                QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
                QVERIFY(completed);
                // Told as a check taken further elsewhere, not as a failure.
                QCOMPARE(d->controller->errormsg(), QString());
                QVERIFY2(d->controller->noticemsg().startsWith("This stock check was taken further on another device"),
                         qPrintable(d->controller->noticemsg()));
            } else if (what == QLatin1String("?") || what == QLatin1String("?-")) {
                // X?: the tag X printed last is live in the shop's set, on
                // the server and on every device of the script; X?-: live
                // nowhere there.
                const QString live = QStringLiteral(
                    "SELECT COUNT(DISTINCT qt.productinstance_id) FROM quantitytags qt JOIN locations l ON "
                    "l.quantity_id=qt.quantity_id AND l.location_id=? JOIN productinstances pi ON "
                    "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
                    "WHERE qt.status=0 AND t.epc=?");
                const QString epc = m_printed.value(d->name);
                QVERIFY(!epc.isEmpty());
                const int want = what == QLatin1String("?") ? 1 : 0;
                QCOMPARE(m_server.storeRows(live, {kShop, epc}).value(0), QString::number(want));
                for (Device &each : m_devices) {
                    if (!script.contains(QRegularExpression(QStringLiteral("(^| )%1").arg(each.name.at(0)))))
                        continue;
                    QVERIFY(use(each));
                    QVERIFY2(scalar(live, {kShop, epc}).toInt() == want, qPrintable(each.name));
                }
            } else if (what == QLatin1String("l")) {
                QVERIFY2(run(*d, "login"), qPrintable(d->controller->errormsg()));
            } else if (what == QLatin1String("c0")) {
                QVERIFY2(confirm(*d, true, false, true), qPrintable(step));
            } else if (what == QLatin1String("/2") || what == QLatin1String("/1")) {
                // Its user logs out, what they changed waiting on the device,
                // and another (/2: a second manager; /1: the first again)
                // logs in there.
                const QString name = what == QLatin1String("/2") ? QStringLiteral("demo2")
                                                                : QString::fromLatin1(DevServerProcess::AdminUser);
                if (m_server.storeRows("SELECT COUNT(*) FROM srv_credentials WHERE username=?", {name}).value(0)
                    == QLatin1String("0")) {
                    QVERIFY(m_server.storeExec("INSERT INTO users (name, permissions, status) SELECT 'Second Manager', "
                                               "u.permissions, 0 FROM users u JOIN srv_credentials c ON "
                                               "c.user_id=u.user_id WHERE c.username=?",
                                               {QString::fromLatin1(DevServerProcess::AdminUser)}));
                    QVERIFY(m_server.storeExec("INSERT INTO srv_credentials (user_id, username, salt, hash, iterations) "
                                               "SELECT (SELECT MAX(user_id) FROM users), ?, salt, hash, iterations FROM "
                                               "srv_credentials WHERE username=?",
                                               {name, QString::fromLatin1(DevServerProcess::AdminUser)}));
                }
                // The device is a shared till: the second manager may use it.
                QVERIFY(m_server.storeExec("INSERT OR IGNORE INTO srv_devicelogins (device_id, user_id, registered) "
                                           "SELECT ?, user_id, 1 FROM srv_credentials WHERE username=?",
                                           {d->controller->device_id(), name}));
                RavelSyncController *fresh = new RavelSyncController(this);
                fresh->setUsername(name);
                fresh->setPassword(QString::fromLatin1(DevServerProcess::AdminPassword));
                fresh->setDevice_id(d->controller->device_id());
                delete std::exchange(d->controller, fresh);
                QVERIFY2(run(*d, "login"), qPrintable(d->controller->errormsg()));
                QVERIFY(d->controller->user_id() > 0);
            } else if (what == QLatin1String("0")) {
                // Its program is killed and starts again: a new controller
                // of the same device and user, the clock measured afresh.
                RavelSyncController *fresh = new RavelSyncController(this);
                fresh->setUsername(DevServerProcess::AdminUser);
                fresh->setPassword(DevServerProcess::AdminPassword);
                fresh->setUser_id(d->controller->user_id());
                fresh->setDevice_id(d->controller->device_id());
                delete std::exchange(d->controller, fresh);
                d->running = false;
            } else if (what == QLatin1String("u") || what.startsWith(QLatin1String("u/"))) {
                // The handheld's Update Location: the server copies the
                // confirmed set onto the location.
                QVERIFY(use(*d));
                const int check = waitingCheck();
                bool between = false;
                const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
                if (what.startsWith(QLatin1String("u/"))) {
                    QVERIFY(what.size() == 3 && device(what.at(2)));
                    syncAfterCopy(*d, *device(what.at(2)), &between);
                }
                // What goes up after the step's download (the put-back)
                // goes in a later second than that download, as a first
                // upload does.
                bool copied = false;
                QStringList sameSecond;
                if (what == QLatin1String("u")) {
                    NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                        const QString path = request.url().path();
                        if (path.endsWith(QLatin1String("/updatelocation")))
                            copied = true;
                        else if (copied && path.endsWith(QLatin1String("syncapi/syncupload"))
                                 && deviceNow() <= SessionState::lastSynced())
                            sameSecond << deviceNow();
                    });
                }
                QVERIFY2(check > 0 && run(*d, "updatelocation", false, check), qPrintable(step));
                told[d->name.at(0)] += d->controller->noticemsg() + QLatin1Char(' ');
                QCOMPARE(sameSecond, QStringList());
                QVERIFY2(between == what.startsWith(QLatin1String("u/")), qPrintable(step));
                QCOMPARE(d->controller->errormsg(), QString());
                // Told only of a tag it sold that had left in a shipment.
                if (!script.contains(QRegularExpression(QStringLiteral("[A-Z]b[A-Z]?( |$)"))))
                    QCOMPARE(d->controller->noticemsg(), QString());
                else
                    QVERIFY2(d->controller->noticemsg().isEmpty()
                                 || d->controller->noticemsg().contains(kPackedElsewhere)
                                 || (d->name.at(0) == stale
                                     && d->controller->noticemsg().contains(kSoldElsewhere)),
                             qPrintable(d->controller->noticemsg()));
                verifyServerHolds(*d, product);
                if (QTest::currentTestFailed())
                    return;
            } else if (what.startsWith(QLatin1Char('t'))) {
                const QString by = what.mid(1);
                d->skew = by.endsWith(QLatin1Char('y')) ? by.chopped(1).toLongLong() * 365 * 24 * 3600 * 1000
                                                        : by.toLongLong() * 1000;
                QVERIFY(by != QLatin1String("+0") && d->skew != 0);
                // Its program starts again on that clock.
                d->running = false;
                d->booted = true;
            } else if (what == QLatin1String("_")) {
                // X_: X's clock passes the second of its last stamp.
                QVERIFY(use(*d));
                const QString second = deviceNow();
                QVERIFY(QTest::qWaitFor([&] { return deviceNow() > second; }, 5000));
            } else if (what == QLatin1String("q")) {
                // Its program is closed and starts again on the same system.
                d->running = false;
                if (m_inUse == d)
                    m_inUse = nullptr;
            } else if (what.startsWith(QLatin1Char('a'))) {
                // Xa+n: X's measure of the server's clock is n seconds ahead,
                // as a slow answer on a busy machine leaves it: what it
                // stamps until its next answer is ahead, and that answer
                // takes the lines stamped ahead back to the server's time.
                // Xa-n: n seconds behind, until its next answer.
                QVERIFY(use(*d));
                QVERIFY(what.mid(1).toLongLong() != 0);
                RavelClock::setStoredAnchorMs(RavelClock::storedAnchorMs() + what.mid(1).toLongLong() * 1000);
            } else if (what.startsWith(QLatin1Char('m'))) {
                // Its wall clock is set n seconds on or back while its
                // program runs (a time service's correction, a user).
                QVERIFY(d->running || m_inUse == d);
                d->skew += what.mid(1).toLongLong() * 1000;
                QVERIFY(what.mid(1).toLongLong() != 0);
            } else if (what.startsWith(QLatin1String("k="))) {
                QVERIFY2(complete(*d, product, what.mid(2).toInt()), qPrintable(step));
            } else if (what == QLatin1String("<") || what == QLatin1String("*")
                       || (what.size() == 2 && what.at(0) == QLatin1Char('*') && device(what.at(1)))) {
                QString earlier;
                if (what.size() == 2) {
                    // X*Y: in the second of Y's last line of the product.
                    QVERIFY(use(*device(what.at(1))));
                    earlier = scalar("SELECT MAX(l.created) FROM locationhistoryproducts l JOIN locationhistory h ON "
                                     "h.locationhistory_id=l.locationhistory_id AND h.location_id=? WHERE l.product_id=?",
                                     {kShop, product})
                                  .toString();
                    QVERIFY(!earlier.isEmpty());
                }
                QVERIFY(use(*d));
                QVERIFY(what == QLatin1String("<") || what.size() == 2 || !m_scannedAt.isEmpty());
                if (what == QLatin1String("*"))
                    earlier = m_scannedAt;
                else if (what == QLatin1String("<"))
                    earlier = QDateTime::currentDateTimeUtc().addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss");
                const QList<QPair<QString, QString>> tables{{"locationhistory", "locationhistory_id"},
                                                            {"locationhistoryproducts", "locationhistoryproduct_id"}};
                for (const auto &t : tables)
                    QVERIFY(exec(QStringLiteral("UPDATE %1 SET created=?, modified=? WHERE %2 IN (SELECT rowkey FROM "
                                                "ravel_localchanges WHERE tablename='%1')")
                                     .arg(t.first, t.second),
                                 {earlier, earlier}));
            } else {
                QVERIFY2(move(*d, what, product), qPrintable(step));
            }
        }
        settle();
        const int expected = expect.startsWith(QLatin1Char('=')) ? expect.mid(1).toInt() : base + expect.toInt();
        verifyEnds(product, base, expected, firstLine, chained);
        if (QTest::currentTestFailed())
            return;
        if (chained) {
            verifyEntries(firstEntry, shopBase);
            if (QTest::currentTestFailed())
                return;
        }
        // Each told once, naming the product, the shop and the shipment; no
        // other device told of another's packing or sale of the tag.
        {
            const QString title = m_server.storeRows("SELECT title FROM products WHERE product_id=?", {product}).value(0);
            const QString shipment = QStringLiteral("shipment ")
                                     + m_server.storeRows("SELECT IFNULL(NULLIF(title, ''), shipment_id) FROM shipments "
                                                          "ORDER BY shipment_id DESC LIMIT 1")
                                           .value(0);
            for (const Device &d : m_devices) {
                const QChar name = d.name.at(0);
                const QString &heard = told.value(name);
                const int packedElsewhere = heard.count(kPackedElsewhere);
                const int soldElsewhere = heard.count(kSoldElsewhere);
                QVERIFY2(packedElsewhere == (name == unknowing ? 1 : 0) && soldElsewhere == (name == stale ? 1 : 0),
                         qPrintable(d.name + QStringLiteral(": ") + heard));
                if (name == unknowing || name == stale)
                    QVERIFY2(heard.contains(title) && heard.contains(QLatin1String("Kensington Shop"))
                                 && heard.contains(shipment),
                             qPrintable(heard));
            }
        }
        if (!soldSecond.isNull()) {
            for (const Device &d : m_devices) {
                const QString &heard = told.value(d.name.at(0));
                QVERIFY2(heard.count(QLatin1String("was already sold or untagged on another device"))
                             == (d.name.at(0) == soldSecond ? 1 : 0),
                         qPrintable(d.name + QStringLiteral(": ") + heard));
            }
        }
        if (QTest::currentTestFailed())
            return;
        // No tag of the product that left (sold, untagged, packed) is live
        // in the shop's set, on the server or on any device.
        QCOMPARE(m_server.storeRows(goneLive, {kShop, product, goneBefore.value(QString())}).value(0), QString());
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QVERIFY2(scalar(goneLive, {kShop, product, goneBefore.value(d.name)}).toString().isEmpty(), qPrintable(d.name));
        }
        if (scanned > -2) {
            // The scanned check is complete everywhere, its confirmed set what
            // was counted.
            const QString set = QStringLiteral(
                "SELECT s.status||','||IFNULL((SELECT SUM(qp.total) FROM quantityproducts qp WHERE "
                "qp.quantity_id=s.confirmedquantity_id AND qp.product_id=?), -1) FROM stockinventory s WHERE "
                "s.location_id=? AND s.status<>0 AND IFNULL(s.scan1quantity_id, 0)<>0 ORDER BY s.created DESC, "
                "s.stockinventory_id DESC LIMIT 1");
            const QString want = QStringLiteral("8,%1").arg(scanned);
            QCOMPARE(m_server.storeRows(set, {product, kShop}).value(0), want);
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(scalar(set, {product, kShop}).toString(), want);
            }
            // A check's completion is one entry of the shop's history,
            // whichever devices completed or copied it.
            const QString entries = QStringLiteral(
                "SELECT s.stockinventory_id||':'||s.status||':'||(SELECT COUNT(*) FROM locationhistory h WHERE "
                "h.cause=2 AND h.cause_id=s.stockinventory_id) FROM stockinventory s WHERE s.location_id=? AND "
                "s.stockinventory_id>? AND IFNULL(s.scan1quantity_id, 0)<>0 ORDER BY s.stockinventory_id");
            const QStringList onServer = m_server.storeRows(entries, {kShop, firstCheck});
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(heldRows(entries, {kShop, firstCheck}), onServer);
            }
            for (const QString &check : onServer) {
                QVERIFY2(!check.contains(QLatin1String(":8:")) || check.endsWith(QLatin1String(":8:1")),
                         qPrintable(QStringLiteral("server: ") + check));
            }
        }
        if (deleted > 0) {
            // The deleted check stays deleted everywhere, and no entry of it
            // stands on the shop's history.
            const QString gone = QStringLiteral("SELECT s.status||':'||(SELECT COUNT(*) FROM locationhistory h WHERE "
                                                "h.cause=2 AND h.cause_id=s.stockinventory_id) FROM stockinventory s "
                                                "WHERE s.stockinventory_id=?");
            QCOMPARE(m_server.storeRows(gone, {deleted}).value(0), QString("0:0"));
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(scalar(gone, {deleted}).toString(), QString("0:0"));
            }
        }
        const QByteArray tag = QTest::currentDataTag();
        if (tag == "a handheld sale after a desktop print" || tag == "a tagged product printed on a desktop, sold on the handheld")
            qInfo() << tag.constData() << ": product" << product << "at the shop: the print took it from" << base
                    << "to" << base + 1 << "and the handheld's sale; the server's row (total, tagged, untagged):"
                    << m_server
                           .storeRows("SELECT qp.total||','||qp.tagged||','||qp.untagged FROM quantityproducts qp JOIN "
                                      "locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=? AND "
                                      "qp.product_id=?",
                                      {kShop, product})
                           .join(QLatin1Char(' '));
        if (tag == "two typed totals")
            qInfo() << "two typed totals, 7 on A then 9 on H: the quantity table shows" << shown(*device('A'), product)
                    << "on A," << shown(*device('H'), product) << "on H," << shown(*device('B'), product) << "on B";
    }

    // A server count beyond what a count can hold meets a movement made
    // here: the server's row is refused, with its message, and the count
    // here stays what the device holds, which goes up over it.
    void aServerCountBeyondWhatACountHolds()
    {
        const int product = productFor(20);
        QVERIFY(product > 0);
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        Device &a = *device('A');
        QVERIFY(move(a, "+2", product));
        QVERIFY(serverHolds(product, QStringLiteral("9223372036854775807")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("beyond what a count can hold"));
        QVERIFY(run(a, "syncupload", true));
        QCOMPARE(shown(a, product), base + 2);
        settle();
        verifyEnds(product, base, base + 2, firstLine);
    }

    // A server count no count can hold, for rows this device has not
    // changed, while it has a movement of another product of the same
    // place unsent: each such row is refused with its message and keeps
    // what it held here; the sync goes on, its movement goes up and the
    // server's other rows arrive.
    void aServerCountBeyondWhatACountHoldsOnAnUnchangedRow_data()
    {
        QTest::addColumn<QStringList>("totals"); // the server's counts of the first products
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("added"); // the first count is of a new server row beside the product's
        const struct
        {
            const char *name;
            QStringList totals;
            bool refused;
            bool added;
        } cases[] = {
            {"the 64-bit limit", {"9223372036854775807"}, true, false},
            {"one past the 64-bit limit", {"9223372036854775808"}, true, false},
            {"the negative 64-bit limit", {"-9223372036854775808"}, true, false},
            {"two lines whose sum is past the 64-bit limit", {"4611686018427387904", "4611686018427387904"}, true, false},
            {"one past what a count holds", {"2147483648"}, true, false},
            {"below what a count holds", {"-2147483649"}, true, false},
            {"what a count holds", {"2147483647"}, false, false},
            {"a new row one past what a count holds", {"2147483648"}, true, true},
            {"a new row of text", {"'many'"}, true, true},
        };
        for (const auto &c : cases) {
            for (const bool single : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.name),
                                                                      QLatin1String(single ? "single message" : "paged"))))
                    << c.totals << c.refused << single << c.added;
            }
        }
    }

    void aServerCountBeyondWhatACountHoldsOnAnUnchangedRow()
    {
        QFETCH(QStringList, totals);
        QFETCH(bool, refused);
        QFETCH(bool, single);
        QFETCH(bool, added);
        settle();
        QList<int> products;
        for (int i = 0; i < totals.size() + 2; ++i)
            products << productFor(30 + i);
        QCOMPARE(QSet<int>(products.begin(), products.end()).size(), products.size());
        const int moved = products.at(totals.size()); // moved on the device
        const int other = products.at(totals.size() + 1); // changed well on the server
        QHash<int, int> base;
        for (const int p : qAsConst(products))
            base[p] = serverTotal(p);
        qint64 newRow = 0;
        // Whatever the case leaves, the server's counts are as they were.
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < totals.size(); ++i)
                serverHolds(products.at(i), QString::number(base.value(products.at(i))));
            serverHolds(other, QString::number(base.value(other)));
            if (newRow != 0) {
                m_server.storeExec("DELETE FROM quantityproducts WHERE quantityproduct_id=?", {newRow});
                m_server.storeExec("DELETE FROM srv_changes WHERE tbl='quantityproducts' AND id=?", {newRow});
                m_server.storeExec("INSERT OR REPLACE INTO srv_deleted (tbl, id, deleted) VALUES ('quantityproducts', ?, ?)",
                                   {newRow, now()});
            }
        });
        Device &a = *device('A');
        QVERIFY(move(a, "+2", moved));
        for (int i = 0; i < totals.size(); ++i) {
            if (i > 0 || !added) {
                QVERIFY(serverHolds(products.at(i), totals.at(i)));
                continue;
            }
            QVERIFY(m_server.storeExec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, "
                                                      "tagged, untagged, created, modified) SELECT l.quantity_id, ?, %1, "
                                                      "0, %1, ?, ? FROM locations l WHERE l.location_id=?")
                                           .arg(totals.at(i)),
                                       {products.at(i), now(), now(), kShop}));
            newRow = m_server.storeRows("SELECT MAX(quantityproduct_id) FROM quantityproducts").value(0).toLongLong();
            QVERIFY(newRow > 0);
            QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES "
                                       "('quantityproducts', ?, ?)",
                                       {newRow, now()}));
        }
        QVERIFY(serverHolds(other, QString::number(base.value(other) + 5)));
        if (refused) {
            for (int i = 0; i < totals.size(); ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("beyond what a count can hold"));
        }
        QVERIFY(single ? syncSingle(a) : run(a, "syncupload"));
        for (int i = 0; i < totals.size(); ++i) {
            const int p = products.at(i);
            if (refused)
                QCOMPARE(shown(a, p), base.value(p));
            else
                QCOMPARE(QString::number(shown(a, p)), totals.at(i));
            // Nothing of it waits to go up: the row is as the server last held it well.
            QCOMPARE(scalar("SELECT COUNT(*) FROM ravel_localchanges c JOIN quantityproducts qp ON "
                            "qp.quantityproduct_id=c.rowkey JOIN locations l ON l.quantity_id=qp.quantity_id WHERE "
                            "c.tablename='quantityproducts' AND l.location_id=? AND qp.product_id=?",
                            {kShop, p})
                         .toInt(),
                     0);
        }
        // A refused new row never arrives.
        if (newRow != 0)
            QCOMPARE(scalar("SELECT COUNT(*) FROM quantityproducts WHERE quantityproduct_id=?", {newRow}).toInt(), 0);
        QCOMPARE(shown(a, other), base.value(other) + 5);
        QCOMPARE(shown(a, moved), base.value(moved) + 2);
        QCOMPARE(serverTotal(moved), base.value(moved) + 2);
        // The movement's line runs from the count it moved.
        QCOMPARE(scalar("SELECT lp.old_quantity||'>'||lp.new_quantity FROM locationhistoryproducts lp JOIN "
                        "locationhistory h ON h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND "
                        "lp.product_id=? ORDER BY lp.locationhistoryproduct_id DESC LIMIT 1",
                        {kShop, moved})
                     .toString(),
                 QStringLiteral("%1>%2").arg(base.value(moved)).arg(base.value(moved) + 2));
    }

    // A current stock typed on the planogram page says what is in the
    // area: a set, as a location's typed total is. The handheld, which had
    // not heard of it, sold one of the area's tags (the setting that takes
    // sold tags off the planograms on): a sale before it is under the typed
    // figure, one after it on top, whichever synced first. Of two typed
    // figures the later wins. Whether a sale moved the area is the selling
    // device's setting when it sold.
    void areaTypedStockIsASet_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expect"); // the area's count ends this far from where it began
        // Xs, Xs2: X sells the area's first or second tag of the product;
        // X=: X types the area's current stock one above what it shows;
        // X=n: types n above where the case began; Xo: types another
        // product's stock in the area; X~: X's setting that takes sold tags
        // off the planograms is off from now on; Xt+n, Xt-n: X's clock runs
        // n seconds fast or slow from now on (Xt+1y: a year); Xp: X packs a
        // shipment of the area's first tag of the product to another
        // location, the setting that takes shipped tags off the planograms
        // on; X: syncs; X!: takes a fresh copy, its unsent changes carried;
        // |: the next second begins.
        QTest::newRow("a sale, synced") << "Hs H: A:" << -1;
        QTest::newRow("a sale after a typed count, synced") << "A= A: H: Hs H: A:" << 0;
        QTest::newRow("the sale reaches the server first") << "Hs | A= H: A:" << 1;
        QTest::newRow("the sale synced before the edit, not yet downloaded") << "Hs H: | A= A: H:" << 1;
        QTest::newRow("the edit reaches the server first, the sale made before it") << "Hs | A= A: H:" << 1;
        QTest::newRow("a sale made after the edit reaches the server first") << "A= | Hs H: A:" << 0;
        QTest::newRow("two typed figures, the later reaching the server first") << "A=1 | H=2 H: A:" << 2;
        QTest::newRow("two typed figures, the earlier on a clock 10 minutes fast, the later reaching the server first")
            << "At+600 A: A=1 | H=2 H: A:" << 2;
        QTest::newRow("a sale after the edit that moved the area, on a device whose setting is off")
            << "A~ A= | Hs H: A:" << 0;
        QTest::newRow("a sale before the edit that moved the area, the seller's setting off at its sync")
            << "Hs | A= A: H~ H:" << 1;
        QTest::newRow("a sale, then a save elsewhere that typed another product, and a second sale")
            << "Hs | Bo As2 B: A: H:" << -2;
        QTest::newRow("a sale made knowing the edit on a clock gone 10 minutes slow, then a second sale")
            << "A= A: H: Ht-600 Hs As2 A: H:" << -1;
        QTest::newRow("a sale made knowing the edit on a clock gone 10 minutes slow, carried across a fresh copy")
            << "A= A: H: Ht-600 Hs H! As2 A: H:" << -1;
        // A sale stamps every row of the area with its time: the later
        // set's stamp is gone from the row, its tags still tell it.
        QTest::newRow("two typed figures, the later and then a sale reaching the server before the earlier")
            << "A=1 | H=2 H: | Bs B: A:" << 1;
        // What was stamped on a clock found ahead counts as made when it
        // went up.
        QTest::newRow("a typed figure on a clock gone a year ahead since its sync, then sales elsewhere")
            << "B: Bt+1y B=1 B: Hs As2 H: A:" << -1;
        // A shipment stamps the area's rows and retires no tag: a movement.
        QTest::newRow("a shipment of an area tag after the edit, the shipment reaching the server first")
            << "A=1 | Hp H: A:" << 0;
        QTest::newRow("a shipment of an area tag before the edit, the edit reaching the server first")
            << "Hp | A=1 A: H:" << 1;
        QTest::newRow("a shipment made knowing the edit on a clock gone 10 minutes slow, then a sale elsewhere")
            << "A=1 A: H: Ht-600 Hp Bs2 B: H: A:" << -1;
    }

    void areaTypedStockIsASet()
    {
        QFETCH(QString, script);
        QFETCH(int, expect);
        static int row = 30;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        settle();
        const int area =
            m_server.storeRows("SELECT area_id FROM areas WHERE location_id=? ORDER BY area_id LIMIT 1", {kShop}).value(0).toInt();
        QVERIFY(area > 0);
        Device &a = *device('A');
        // Tags placed in the area on A, as the planogram page places them:
        // one of the product, a second where the case sells two, one of
        // another product where it types that.
        QString epc[2];
        QVERIFY(placeAreaTag(a, area, product, &epc[0]));
        if (script.contains(QLatin1String("s2")))
            QVERIFY(placeAreaTag(a, area, product, &epc[1]));
        const int other = otherProduct(product);
        if (script.contains(QLatin1Char('o'))) {
            QString tag;
            QVERIFY(other > 0 && placeAreaTag(a, area, other, &tag));
        }
        const QString held = kAreaHeld;
        const int before = m_server.storeRows(held, {area, product}).value(0).section(',', 0, 0).toInt();
        QVERIFY(before >= 1);
        QSet<QChar> off; // devices whose setting is off
        const auto settingOff = qScopeGuard([this] {
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove("planogramfromsales");
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove("planogramfromshipments");
            setClocksRight();
        });
        const auto areaHolds = [&](int of) {
            PlanogramQuantityTableModel shown;
            shown.load(area);
            return shown.getQuantity(of, false);
        };
        QStringList takenOff; // the tags sold with the area's count lowered
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("|")) {
                // The server's clock passes every stamp of the area so far.
                QString stamped = deviceNow();
                for (Device &d : m_devices) {
                    QVERIFY(use(d));
                    stamped = qMax(stamped, scalar("SELECT IFNULL(MAX(qp.modified), '') FROM areas ar JOIN "
                                                   "quantityproducts qp ON qp.quantity_id=ar.actualquantity_id WHERE "
                                                   "ar.area_id=?",
                                                   {area})
                                                .toString());
                }
                QVERIFY(QTest::qWaitFor([&] { return now() > stamped; }, 5000));
                continue;
            }
            Device *d = device(step.at(0));
            QVERIFY(d);
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
                .setValue("planogramfromsales", !off.contains(d->name.at(0)));
            const QString what = step.mid(1);
            if (what == QLatin1String(":")) {
                QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
            } else if (what == QLatin1String("!")) {
                QVERIFY2(run(*d, "newcopy"), qPrintable(d->controller->errormsg()));
                QVERIFY(d->controller->unsentCount() > 0);
            } else if (what == QLatin1String("~")) {
                off.insert(d->name.at(0));
            } else if (what.startsWith(QLatin1Char('t'))) {
                const QString by = what.mid(1);
                d->skew = by.endsWith(QLatin1Char('y')) ? by.chopped(1).toLongLong() * 365 * 24 * 3600 * 1000
                                                        : by.toLongLong() * 1000;
                QVERIFY(d->skew != 0);
                d->booted = true;
            } else if (what == QLatin1String("p")) {
                QVERIFY(use(*d));
                QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("planogramfromshipments", true);
                const int was = areaHolds(product);
                QVERIFY(packFromShop(epc[0], product));
                QCOMPARE(areaHolds(product), was - 1);
            } else if (what.startsWith(QLatin1Char('s'))) {
                QVERIFY(use(*d));
                const int was = areaHolds(product);
                ProductQuantityTableModel sale;
                sale.addTags({epc[what == QLatin1String("s2") ? 1 : 0]});
                QVERIFY(sale.markTagsSold(true));
                QCOMPARE(areaHolds(product), was - (off.contains(d->name.at(0)) ? 0 : 1));
                if (!off.contains(d->name.at(0)))
                    takenOff << epc[what == QLatin1String("s2") ? 1 : 0];
            } else if (what.startsWith(QLatin1Char('=')) || what == QLatin1String("o")) {
                QVERIFY(use(*d));
                const int of = what == QLatin1String("o") ? other : product;
                PlanogramQuantityTableModel page;
                page.load(area);
                page.setQuantity(of, what.size() > 1 ? before + what.mid(1).toInt() : page.getQuantity(of, false) + 1,
                                 false);
                QVERIFY(page.save());
            } else {
                QFAIL(qPrintable(step));
            }
        }
        settle();
        const QString expected = QStringLiteral("%1,0").arg(before + expect);
        // A tag sold that left the area's count leaves its tag rows there.
        const QString liveSold = QStringLiteral(
            "SELECT COUNT(*) FROM areas ar JOIN quantitytags qt ON qt.quantity_id=ar.actualquantity_id AND qt.status=0 "
            "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
            "t.transponder_id=pi.transponder_id WHERE ar.area_id=? AND t.epc IN (SELECT value FROM json_each(?))");
        const QString sold = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(takenOff)).toJson(QJsonDocument::Compact));
        QCOMPARE(m_server.storeRows(held, {area, product}).value(0), expected);
        QCOMPARE(m_server.storeRows(liveSold, {area, sold}).value(0), QString("0"));
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar(held, {area, product}).toString(), expected);
            QCOMPARE(scalar(liveSold, {area, sold}).toInt(), 0);
            QCOMPARE(d.controller->unsentCount(), 0);
        }
    }

    // A planogram area's check counts the area at its scan; a counted tag
    // sold after the scan (the setting that takes sold tags off the
    // planograms on) stays sold when the desktop's report completes the
    // check, and a tag placed after the scan stays placed, on the server and
    // every device: in the area's count and in its tag rows.
    void areaCheckCompletion_data()
    {
        QTest::addColumn<QString>("script");
        // Hs/As: sells the counted tag; X: syncs; Ac: A's report confirms
        // the check (its stock onto the area); Af: and finishes it.
        QTest::newRow("sold on the handheld and synced to the counting desktop") << "Hs H: A: Ac";
        QTest::newRow("sold on the handheld and synced, completed before the counting desktop downloads it")
            << "Hs H: Ac";
        QTest::newRow("sold on the counting desktop") << "As Ac";
        // Af: the page then finishes the check on the server, whose step
        // copies the confirmed set over the area.
        QTest::newRow("sold on the handheld and synced, the check finished on the server")
            << "Hs H: Af";
        QTest::newRow("sold on the handheld and synced to the counting desktop, the check finished on the server")
            << "Hs H: A: Af";
        QTest::newRow("sold on the counting desktop, the check finished on the server") << "As Af";
        QTest::newRow("sold on the handheld unsent, the check finished on the server") << "Hs Af H:";
        // Af=: the server's copy falls in the second of the sale (sold,
        // confirmed and finished within one second; more such rows are
        // generated below).
        QTest::newRow("sold on the handheld and synced to the counting desktop, the server's copy in the second of the "
                      "sale")
            << "Hs H: A: Af=";
        // Xt: X places a new tag of the product in the area on the
        // planogram page after the scan, a movement that stays on top.
        QTest::newRow("placed on the counting desktop") << "At Ac";
        QTest::newRow("placed on the counting desktop, the check finished on the server") << "At Af";
        QTest::newRow("placed on the handheld and synced") << "Ht H: A: Ac";
        QTest::newRow("placed on the handheld and synced, the check finished on the server") << "Ht H: Af";
        // _: the next second begins: the completion is stamped later than
        // the placement, both after the scan.
        QTest::newRow("placed on the handheld unsent, the check finished on the server") << "Ht _ Af H:";
        QTest::newRow("placed on the handheld unsent, the check completed on the counting desktop a second later")
            << "Ht _ Ac H:";
        QTest::newRow("taken out of the area on the handheld unsent, the check finished on the server a second later")
            << "Hr _ Af H:";
        QTest::newRow("sold and placed on the handheld and synced, the check finished on the server")
            << "Hs Ht H: A: Af";
        // X=n: X types the area's current stock n above what was counted
        // on the planogram page after the scan, a later set: it stands over
        // the check's count, what moved after it on top. Most rows also
        // with Xu=n: the count typed is of a product the area holds
        // untagged (no tag of it there for the set to write again).
        struct Typed
        {
            const char *row, *script;
            bool tagged = true; // the row of the tagged product
            // The row of the untagged product: its script (nullptr: the
            // same, "-": none).
            const char *untagged = nullptr;
        };
        const Typed typed[] = {
            {"a count typed on the handheld after the scan, synced to the counting desktop", "H=1 H: A: Af"},
            {"a count typed on the handheld after the scan, synced, the counting desktop not yet downloading it",
             "H=1 H: Af"},
            // (A sale stamps the area's rows: the untagged product's count
            // is typed in the next second.)
            {"a sale on the handheld, then a count typed there, synced", "Hs H=1 H: Af", true, "Hs _ Hu=1 H: Af"},
            {"a count typed on the handheld and synced, then a sale on the counting desktop", "H=1 H: A: As Af"},
            // X.: X syncs by a single message.
            {"a count typed on the handheld and sent by a single message, then a sale on the counting desktop",
             "H=1 H. A: As Af"},
            {"a count typed on the handheld after the scan, sent by a single message, the counting desktop not yet "
             "downloading it",
             "H=1 H. Af", false},
            // X~: X's setting that takes sold tags off the planograms is
            // off from now on.
            {"a count typed on the handheld after the scan, synced, the counting desktop not yet downloading it, its "
             "setting that takes sold tags off the planograms off",
             "A~ H=1 H: Af", false},
            {"a count typed on the handheld after the scan, sent by a single message, the counting desktop not yet "
             "downloading it, its setting that takes sold tags off the planograms off",
             "A~ H=1 H. Af", false},
            // A count typed after the scan and sent after the completion
            // stands over it, whichever second the completion falls in.
            {"a count typed on the handheld after the scan unsent, the check finished on the server a second later",
             "H=1 _ Af H:", true, "-"},
            {"a count typed on the handheld after the scan unsent, the check finished on the server a second later, "
             "sent by a single message",
             "H=1 _ Af H.", true, "-"},
            // And a sale there after it stays on top of it.
            {"a count typed on the handheld after the scan unsent, then a sale there, the check finished on the "
             "server a second later",
             "H=1 Hs _ Af H:", true, "-"},
            {"a count typed on the handheld after the scan unsent, then a sale there, the check finished on the "
             "server a second later, sent by a single message",
             "H=1 Hs _ Af H.", true, "-"},
            // The counting desktop sells after the typed count, not having
            // downloaded it: the sale goes on top of it.
            {"a count typed on the handheld and synced, then a sale on the counting desktop not knowing it",
             "H=1 H: As Af", true, "-"},
            {"a count typed on the handheld and sent by a single message, then a sale on the counting desktop not "
             "knowing it",
             "H=1 H. As Af"},
            // So does a tag it placed in the area then.
            {"a count typed on the handheld and synced, then a tag placed on the counting desktop not knowing it",
             "H=1 H: At Af", true, "-"},
            {"a count typed on the handheld and sent by a single message, then a tag placed on the counting desktop "
             "not knowing it",
             "H=1 H. At Af", true, "-"},
            {"a count typed on the counting desktop after the scan, synced", "A=1 A: Af", true, "-"},
            {"a count typed on the handheld after the scan, synced, the check completed on the handheld", "H=1 H: Hf",
             true, "-"},
            // Ac alone: the page completes while the server cannot be
            // reached; the next sync carries the completion and asks the copy.
            {"a count typed on the handheld after the scan, synced, the completion's copy left to the next sync",
             "H=1 H: A: Ac"},
            {"a count typed on the handheld after the scan, synced, the completion's copy left to a sync that "
             "downloads it",
             "H=1 H: Ac", true, "-"}};
        for (const Typed &row : typed) {
            if (row.tagged)
                QTest::newRow(row.row) << QString::fromLatin1(row.script);
            if (!row.untagged || qstrcmp(row.untagged, "-") != 0)
                QTest::addRow("%s, of a product the area holds untagged", row.row)
                    << (row.untagged ? QString::fromLatin1(row.untagged)
                                     : QString::fromLatin1(row.script).replace(QLatin1Char('='), QLatin1String("u=")));
        }
        // Xr, Xb: X takes the tag last placed (else the other counted tag)
        // out of the area on the planogram page, and puts it back: its row
        // is retired, then live again.
        QTest::newRow("a tag placed, out of the area and back, each synced") << "Ht H: A: Hr H: A: Hb H: A: Af";
        // Xl^ (l: s sold, k packed into a shipment from the shop; Xs+^:
        // the seller's setting that takes sold tags off the planograms on):
        // the other counted tag left before the scan, synced to the
        // counting desktop, whose scan does not find it; unless the setting
        // took it off, its row and unit stay in the area. Then a tag placed after
        // the scan on another device, sent before the completion, placed
        // before it and sent after it, or placed after it by a device that
        // has not heard of it; the report confirmed and sent by either path
        // or the check finished on the server. The area holds the tags the
        // scan found and the one placed, whichever reaches the server first.
        {
            const char *leavings[] = {"Hs^", "As^", "Hk^", "Ak^", "Hs+^"};
            const char *completions[] = {"Ac A:", "Ac A.", "Af"};
            struct Placement
            {
                // The device and its path; b, a, m; s: placed and sold
                // there a second later, sent before the completion.
                const char *by, *when;
            };
            const Placement placements[] = {{"", ""},     {"H:", "b"}, {"H.", "b"}, {"B:", "b"}, {"H:", "a"},
                                            {"H.", "a"}, {"H:", "m"}, {"H:", "s"}};
            for (const char *leaving : leavings) {
                const bool on = qstrlen(leaving) == 4;
                for (const char *done : completions) {
                    for (const Placement &p : placements) {
                        const QString by = QString::fromLatin1(p.by);
                        const QChar when = p.when[0] ? QLatin1Char(p.when[0]) : QChar();
                        // With the setting on the scan misses nothing: the
                        // placement sent before or after the completion.
                        if (on && !by.isEmpty()
                            && (by != QLatin1String("H:") || (when != QLatin1Char('b') && when != QLatin1Char('m'))))
                            continue;
                        const QString place = by.left(1) + QStringLiteral("t");
                        const QString completion = QString::fromLatin1(done);
                        QString steps = QString::fromLatin1(leaving);
                        if (by.isEmpty())
                            steps += QLatin1Char(' ') + completion;
                        else if (when == QLatin1Char('b'))
                            steps += QStringLiteral(" %1 _ %2 %3").arg(place, by, completion);
                        else if (when == QLatin1Char('s'))
                            steps += QStringLiteral(" Ht _ Hp _ H: %1").arg(completion);
                        else if (when == QLatin1Char('a'))
                            steps += QStringLiteral(" %1 _ %3 %2").arg(place, by, completion);
                        else
                            steps += QStringLiteral(" %3 _ %1 %2").arg(place, by, completion);
                        QTest::addRow("the other tag %s on the %s before the scan, its setting %s%s%s%s, %s",
                                      leaving[1] == 's' ? "sold" : "packed",
                                      leaving[0] == 'A' ? "counting desktop" : "handheld", on ? "on" : "off",
                                      by.isEmpty() ? ""
                                      : by.at(0) == QLatin1Char('B') ? ", a tag placed on the other desktop"
                                                                     : ", a tag placed on the handheld",
                                      by.isEmpty() ? ""
                                      : when == QLatin1Char('b') ? " after the scan, sent before the completion"
                                      : when == QLatin1Char('a') ? " after the scan, sent after the completion"
                                      : when == QLatin1Char('s') ? " after the scan and sold there, sent before the completion"
                                                                 : " after the completion, not knowing it",
                                      by.isEmpty() ? "" : by.endsWith(QLatin1Char('.')) ? " by a single message" : "",
                                      qstrcmp(done, "Af") == 0 ? "the check finished on the server"
                                      : qstrcmp(done, "Ac A.") == 0 ? "the report confirmed and sent by a single message"
                                                                     : "the report confirmed and sent")
                            << steps;
                    }
                }
            }
        }
        // A tag placed after the scan on the handheld or on the counting
        // desktop and sold there a second later with its setting that takes
        // sold tags off the planograms off (X~): the sale leaves the area as
        // it was, the tag's row and unit in it. The other counted tag left
        // before the scan or not (as above, also packed with the setting
        // that takes shipped tags off the planograms on: Xk+^); the seller
        // syncs or sends single messages, its sale reaching the server
        // before the completion or after it; the report confirmed and sent
        // by either path, or the check finished on the server. The area
        // holds the tags the scan found and the one placed, whichever
        // reaches the server first.
        for (const char *leaving : {"", "Hs^", "As^", "Hk^", "Ak^", "Hs+^", "Hk+^"})
            for (const char seller : {'H', 'A'})
                for (const char path : {':', '.'})
                    for (const char *done : {"Ac A:", "Ac A.", "Af"})
                        for (const bool saleFirst : {true, false}) {
                            const bool desktop = seller == 'A';
                            const bool report = qstrcmp(done, "Af") != 0;
                            // (The counting desktop's report carries its own
                            // sale when sent after it.)
                            if (desktop && !saleFirst && report && path == '.')
                                continue;
                            const QString by = QString(QLatin1Char(seller));
                            const QString send = by + QLatin1Char(path);
                            const QString completion = QString::fromLatin1(done);
                            QString steps = QString::fromLatin1(leaving);
                            if (!steps.isEmpty())
                                steps += QLatin1Char(' ');
                            steps += QStringLiteral("%1~ %1t _ %1p _ ").arg(by);
                            if (saleFirst)
                                steps += send + QLatin1Char(' ') + completion;
                            else if (desktop && report)
                                steps += completion;
                            else
                                steps += completion + QLatin1Char(' ') + send;
                            const bool on = qstrlen(leaving) == 4;
                            QTest::addRow("a tag placed after the scan on the %s and sold there, its setting off, %s%s, "
                                          "%s, %s",
                                          desktop ? "counting desktop" : "handheld",
                                          desktop && !saleFirst && report ? "sent with the report"
                                          : saleFirst                     ? "sent before the completion"
                                                                          : "sent after the completion",
                                          desktop && !saleFirst && report ? ""
                                          : path == '.'                   ? " by a single message"
                                                                          : "",
                                          !report ? "the check finished on the server"
                                          : qstrcmp(done, "Ac A.") == 0 ? "the report confirmed and sent by a single message"
                                                                        : "the report confirmed and sent",
                                          !*leaving ? "nothing left before the scan"
                                                    : qPrintable(QStringLiteral("the other tag %1 on the %2 before the "
                                                                                "scan, its setting %3")
                                                                     .arg(leaving[1] == 's' ? QStringLiteral("sold")
                                                                                            : QStringLiteral("packed"),
                                                                          leaving[0] == 'A'
                                                                              ? QStringLiteral("counting desktop")
                                                                              : QStringLiteral("handheld"),
                                                                          on ? QStringLiteral("on") : QStringLiteral("off"))))
                                << steps;
                        }
        // A tag the handheld placed unsent, before the scan (Ht^: a second
        // before it; the counting desktop does not know it, so the scan does
        // not find it) or after it: the check's set leaves the one before it
        // out of the area, the one after it on top, once; by either message
        // path of the handheld, the completion confirmed on the counting
        // desktop's report and sent (Ac A:) or finished on the server (Af),
        // whichever reaches the server first.
        for (const bool before : {true, false}) {
            for (const char path : {':', '.'}) {
                for (const bool finished : {false, true}) {
                    for (const bool placementFirst : {true, false}) {
                        const QString sync = QStringLiteral("H") + QLatin1Char(path);
                        const QString done = finished ? QStringLiteral("Af") : QStringLiteral("Ac A:");
                        QString script = placementFirst ? sync + QLatin1Char(' ') + done : done + QLatin1Char(' ') + sync;
                        script = before ? QStringLiteral("Ht^ ") + script : QStringLiteral("Ht _ ") + script;
                        QTest::addRow("a tag placed on the handheld %s the scan, unsent, %s, %s %s the completion",
                                      before ? "a second before" : "after",
                                      finished ? "the check finished on the server" : "the report confirmed and sent",
                                      path == ':' ? "synced" : "sent by a single message",
                                      placementFirst ? "before" : "after")
                            << script;
                    }
                }
            }
        }
        // A sale on the desktop whose setting that takes sold tags off the
        // planograms is off leaves the area as it was: the handheld, whose
        // setting is on, completes the check on the page and keeps the tag
        // there, counted or placed after the scan, whichever reaches the
        // server first. Xp: X sells the tag last placed.
        const struct
        {
            const char *what, *steps, *sale;
        } tags[] = {{"a tag the scan found", "", "As"},
                    {"a tag placed after the scan on the desktop", "At A: H: ", "Ap"},
                    {"a tag placed after the scan on the handheld", "Ht H: A: ", "Ap"}};
        for (const auto &tag : tags)
            for (const char *path : {":", "."})
                for (const bool saleFirst : {true, false}) {
                    const QString sync = QString::fromLatin1(path);
                    const QString sale = QString::fromLatin1(tag.sale);
                    QString script = QStringLiteral("A~ H: ") + QString::fromLatin1(tag.steps);
                    script += saleFirst ? sale + QStringLiteral(" A%1 H%1 Hc H%1").arg(sync)
                                        : QStringLiteral("Hc H%1 ").arg(sync) + sale + QStringLiteral(" A%1").arg(sync);
                    QTest::addRow("%s, sold on a desktop whose setting is off, %s, the handheld completing on the page%s",
                                  tag.what, saleFirst ? "the sale reaching the server first" : "the completion first",
                                  sync == QLatin1String(".") ? ", by single messages" : "")
                        << script;
                }
        // The counted tag sold after the scan, its seller's setting on or
        // off, on the counting desktop or on the handheld (synced or by
        // single messages), the counting desktop completing the check: the
        // copy made there (Ac A:) or on the server (Af, Af= in the sale's
        // second), in the sale's second or the next. The sale made before
        // the completion, sent before it or after it (with it, from the
        // desktop); or after it, by a seller that has not heard of it (the
        // handheld's sent before the desktop's completion goes up, or after).
        // The seller's clock: right, or its measure of the server's clock
        // five seconds ahead or behind from just before the sale (Xa+5,
        // Xa-5), until its next answer; behind, the sale made once it stamps
        // after the area's last write and still before the scan (Xw).
        const struct
        {
            const char *step, *what;
            bool between;
        } clocks[] = {{"", "", false},
                      {"a+5", ", its measure of the server's clock ahead", false},
                      {"a-5", ", its measure of the server's clock behind", false},
                      {"a-5", ", its measure of the server's clock behind, stamping the sale between the area's "
                              "last write and the scan",
                       true}};
        for (const auto &clock : clocks)
            for (const bool after : {false, true})
                for (const char *seller : {"A", "H:", "H."})
                    for (const bool off : {false, true})
                        for (const bool synced : {false, true})
                            for (const bool nextSecond : {false, true})
                                for (const bool onServer : {false, true}) {
                                    const QChar by = QLatin1Char(seller[0]);
                                    const bool desktop = by == QLatin1Char('A');
                                    if ((after && (desktop || onServer) && synced) || (clock.between && after))
                                        continue;
                                    const QString send = desktop ? QStringLiteral("A:") : QString::fromLatin1(seller);
                                    QString sale = QString(by) + QLatin1Char('s');
                                    if (clock.between)
                                        sale = QString(by) + QLatin1String("w ") + sale;
                                    if (*clock.step)
                                        sale = QString(by) + QLatin1String(clock.step) + QLatin1Char(' ') + sale;
                                    const QString second = nextSecond ? QStringLiteral(" _") : QString();
                                    QString steps;
                                    if (!after)
                                        steps = sale + (synced ? QLatin1Char(' ') + send : QString()) + second
                                                + (onServer ? (nextSecond ? QStringLiteral(" Af") : QStringLiteral(" Af="))
                                                            : QStringLiteral(" Ac A:"))
                                                + (!synced && !desktop ? QLatin1Char(' ') + send : QString());
                                    else
                                        steps = (onServer ? QStringLiteral("Af") : QStringLiteral("Ac")) + second
                                                + QLatin1Char(' ') + sale
                                                + (desktop || onServer ? QString(QLatin1Char(' ') + send)
                                                   : synced ? QString(QLatin1Char(' ') + send + QStringLiteral(" A:"))
                                                            : QString(QStringLiteral(" A: ") + send));
                                    QTest::addRow("sold on the %s whose setting is %s%s%s: %s",
                                                  desktop ? "counting desktop" : "handheld", off ? "off" : "on",
                                                  clock.what,
                                                  after ? " after the counting desktop's completion"
                                                        : ", then completed on the counting desktop",
                                                  qPrintable(steps))
                                        << (off ? QString(by) + QStringLiteral("~ ") : QString()) + steps;
                                }
        // The counted tag marked sold after the scan as "Untracked Sale",
        // "Untracked Transfer" or "Defective" (lowering the area's count
        // under the causes of corrections) on the counting desktop or on the handheld (synced
        // or by single messages), the counting desktop completing the
        // check (its copy, or the server's) a second later: before the
        // completion, sent before it or after it; or after it, by a seller
        // that has not heard of it.
        for (const char *reason : {"7", "8", "9"})
            for (const bool after : {false, true})
                for (const char *seller : {"A", "H:", "H."})
                    for (const bool synced : {false, true})
                        for (const bool onServer : {false, true}) {
                            const QChar by = QLatin1Char(seller[0]);
                            const bool desktop = by == QLatin1Char('A');
                            if (after && (desktop || onServer) && synced)
                                continue;
                            const QString send = desktop ? QStringLiteral("A:") : QString::fromLatin1(seller);
                            const QString sale = QString(by) + QLatin1Char('s') + QLatin1String(reason);
                            const QString done = onServer ? QStringLiteral("Af") : QStringLiteral("Ac A:");
                            QString steps;
                            if (!after)
                                steps = sale + (synced ? QLatin1Char(' ') + send : QString()) + QStringLiteral(" _ ")
                                        + done + (!synced && !desktop ? QLatin1Char(' ') + send : QString());
                            else
                                steps = (onServer ? QStringLiteral("Af") : QStringLiteral("Ac")) + QStringLiteral(" _ ") + sale
                                        + (desktop || onServer ? QString(QLatin1Char(' ') + send)
                                           : synced            ? QString(QLatin1Char(' ') + send + QStringLiteral(" A:"))
                                                               : QString(QStringLiteral(" A: ") + send));
                            QTest::addRow("marked sold as %s on the %s%s: %s",
                                          reason[0] == '7'   ? "an untracked sale"
                                          : reason[0] == '8' ? "an untracked transfer"
                                                             : "defective",
                                          desktop ? "counting desktop" : "handheld",
                                          after ? " after the counting desktop's completion"
                                                : ", then completed on the counting desktop",
                                          qPrintable(steps))
                                << steps;
                        }
        // A count typed on the handheld after the scan lists a tag the scan
        // missed (placed there unsent a second before it, the count one
        // above what the handheld holds), or the counting desktop then
        // places a tag and sells it with its setting off (the sale leaves it
        // in the area): the later set holds them whatever the check
        // counted, once the server's copy or the desktop's is made, the
        // typed count paged or by a single message.
        for (const bool missed : {true, false})
            for (const bool leftBySale : {false, true})
                for (const char *path : {":", "."})
                    for (const bool onServer : {true, false}) {
                        if (!missed && !leftBySale)
                            continue;
                        const QString sync = QString::fromLatin1(path);
                        QString script = missed ? QStringLiteral("Ht^ ") : QString();
                        // (Two above the count: one above what the handheld holds.)
                        script += QStringLiteral("%1H=%2 H%3 A%3")
                                      .arg(leftBySale ? QStringLiteral("A~ ") : QString(),
                                           QString::number(missed ? 2 : 1), sync);
                        if (leftBySale)
                            script += QStringLiteral(" At A%1 Ap").arg(sync);
                        script += onServer ? QStringLiteral(" Af") : QStringLiteral(" Ac A%1").arg(sync);
                        QTest::addRow("a count typed on the handheld after the scan%s%s, %s, %s",
                                      missed ? ", listing a tag the scan missed" : "",
                                      leftBySale ? ", then a tag placed and sold on the desktop whose setting is off" : "",
                                      onServer ? "the check finished on the server" : "the report confirmed and sent",
                                      sync == QLatin1String(".") ? "by single messages" : "synced")
                            << script;
                    }
        // The sale of a counted tag made before the completion on the
        // handheld, which has not heard of it: its copy of the set is
        // written after the sale.
        for (const char *path : {":", "."})
            for (const bool saleFirst : {true, false}) {
                const QString sync = QString::fromLatin1(path);
                const QString script = QStringLiteral("A~ H: As")
                                       + (saleFirst ? QStringLiteral(" A%1 _ Hc H%1 A%1").arg(sync)
                                                    : QStringLiteral(" _ Hc H%1 A%1 H%1").arg(sync));
                QTest::addRow("%s, sold on a desktop whose setting is off before the handheld, not knowing it, "
                              "completes on the page, %s%s",
                              tags[0].what, saleFirst ? "the sale reaching the server first" : "the completion first",
                              sync == QLatin1String(".") ? ", by single messages" : "")
                    << script;
            }
        // A count typed on the handheld after the scan, known to the counting
        // desktop; then the handheld takes one of that product's tags out of
        // the area and syncs, before the counting desktop, not knowing it,
        // asks the copy: the tag the scan counted or one placed after the
        // scan on the handheld, sold with its setting on (Hs, Hp), moved to
        // another area on the planogram page (Hm) or packed into a shipment
        // to another location (Hk). What the copy put back holds no more of
        // it than the handheld left.
        for (const bool placedTag : {false, true})
            for (const char *removal : {"s", "m", "k"})
                for (const char *path : {":", "."})
                    for (const bool onServer : {true, false}) {
                        const QString sync = QString::fromLatin1(path);
                        const QString take = qstrcmp(removal, "s") == 0 && placedTag ? QStringLiteral("p")
                                                                                     : QString::fromLatin1(removal);
                        QString script = placedTag ? QStringLiteral("Ht H%1 A%1 ").arg(sync) : QString();
                        script += QStringLiteral("H=1 H%1 A%1 H%2 H%1").arg(sync, take);
                        script += onServer ? QStringLiteral(" Af") : QStringLiteral(" Ac A%1").arg(sync);
                        QTest::addRow("a count typed on the handheld after the scan, then %s %s there, before the "
                                      "counting desktop not knowing it %s, %s",
                                      placedTag ? "a tag placed after the scan" : "the counted tag",
                                      *removal == 's' ? "sold"
                                      : *removal == 'm' ? "moved to another area"
                                                        : "packed",
                                      onServer ? "finishes the check on the server" : "confirms the report and sends it",
                                      sync == QLatin1String(".") ? "by single messages" : "synced")
                            << script;
                    }
        // A count typed after the scan on the handheld or the counting
        // desktop, known to the seller; then the counted tag sold on the
        // handheld or the other desktop, its setting on or off, sent before
        // the counting desktop's completion (which may not have heard of it)
        // or after it; the completion finished on the server or confirmed
        // on the report and sent. A sale that took the tag off the area
        // keeps it off; one that left it there keeps it there.
        for (const char typer : {'H', 'A'})
            for (const char seller : {'H', 'B'})
                for (const bool off : {false, true})
                    for (const char *path : {":", "."})
                        for (const bool onServer : {true, false})
                            for (const bool saleFirst : {true, false}) {
                                // (The rows of the block above.)
                                if (typer == 'H' && seller == 'H' && !off && saleFirst)
                                    continue;
                                const QString sync = QString::fromLatin1(path);
                                const QString t{QLatin1Char(typer)}, by{QLatin1Char(seller)};
                                QString script = off ? by + QStringLiteral("~ ") : QString();
                                script += QStringLiteral("%1=1 %1%2").arg(t, sync);
                                for (const QString &x : {QStringLiteral("A"), by})
                                    if (x != t && !script.contains(x + sync))
                                        script += QStringLiteral(" %1%2").arg(x, sync);
                                const QString sale = QStringLiteral(" %1s").arg(by);
                                const QString sent = QStringLiteral(" %1%2").arg(by, sync);
                                const QString done = onServer ? QStringLiteral(" Af") : QStringLiteral(" Ac A%1").arg(sync);
                                script += saleFirst ? sale + sent + done : sale + done + sent;
                                QTest::addRow("a count typed on the %s after the scan, then the counted tag sold on the "
                                              "%s, its setting %s, sent %s the counting desktop %s, %s",
                                              typer == 'H' ? "handheld" : "counting desktop",
                                              seller == 'H' ? "handheld" : "other desktop", off ? "off" : "on",
                                              saleFirst ? "before" : "after",
                                              onServer ? "finishes the check on the server"
                                                       : "confirms the report and sends it",
                                              sync == QLatin1String(".") ? "by single messages" : "synced")
                                    << script;
                            }
        // A tag placed after the scan on the handheld or the other desktop
        // and synced; a count typed after it (one above what was counted:
        // the placement is in it) on a device that knows it; then that
        // device sells the placed tag or the counted one and syncs, before
        // the counting desktop, which knows the typed count but not the
        // sale, confirms its report and sends it or finishes the check on
        // the server. The typed count stands over the check's, the
        // placement inside it, the sale off it once.
        for (const char placer : {'H', 'B'})
            for (const char typer : {'H', 'B'})
                for (const bool placedSold : {true, false})
                    for (const char *path : {":", "."})
                        for (const bool onServer : {false, true}) {
                            // (The handheld's own placement sold there: rows above.)
                            if (placer == 'H' && typer == 'H' && placedSold)
                                continue;
                            const QString sync = QString::fromLatin1(path);
                            const QChar p = QLatin1Char(placer), t = QLatin1Char(typer);
                            QString script = QStringLiteral("%1t %1%2 A%2").arg(p).arg(sync);
                            if (t != p)
                                script += QStringLiteral(" %1%2").arg(t).arg(sync);
                            script += QStringLiteral(" %1=1 %1%2 A%2 %1%3 %1%2")
                                          .arg(t)
                                          .arg(sync, placedSold ? QStringLiteral("p") : QStringLiteral("s"));
                            script += onServer ? QStringLiteral(" Af") : QStringLiteral(" Ac A%1").arg(sync);
                            QTest::addRow("a tag placed after the scan on the %s, a count typed on the %s knowing it, "
                                          "then %s sold there, before the counting desktop not knowing it %s, %s",
                                          placer == 'H' ? "handheld" : "other desktop",
                                          typer == 'H' ? "handheld" : "other desktop",
                                          placedSold ? "the placed tag" : "the counted tag",
                                          onServer ? "finishes the check on the server" : "confirms the report and sends it",
                                          sync == QLatin1String(".") ? "by single messages" : "synced")
                                << script;
                        }
    }

    void areaCheckCompletion()
    {
        QFETCH(QString, script);
        static int row = 34;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        settle();
        const int area =
            m_server.storeRows("SELECT area_id FROM areas WHERE location_id=? ORDER BY area_id LIMIT 1", {kShop}).value(0).toInt();
        QVERIFY(area > 0);
        Device &a = *device('A');
        // Two of the product in the area, the sold one among them: a sale
        // taken off twice reads below the count.
        QString epc, kept;
        QVERIFY(placeAreaTag(a, area, product, &kept));
        QVERIFY(placeAreaTag(a, area, product, &epc));
        const QString held = kAreaHeld;
        QString t;
        int counted = m_server.storeRows(held, {area, product}).value(0).section(',', 0, 0).toInt();
        QVERIFY2(counted >= 2, qPrintable(QStringLiteral("product %1 held %2")
                                              .arg(product)
                                              .arg(m_server.storeRows(held, {area, product}).value(0))));
        // Another product the area holds untagged (none of it is tagged),
        // typed there before the scan, where the case types its count after
        // it.
        const int other = m_server
                              .storeRows("SELECT IFNULL(MIN(product_id), 0) FROM products WHERE status=0 AND "
                                         "product_id<>? AND product_id NOT IN (SELECT product_id FROM productinstances)",
                                         {product})
                              .value(0)
                              .toInt();
        int otherCounted = -1, otherTyped = -1;
        if (script.contains(QLatin1String("u="))) {
            QVERIFY(other > 0 && use(a));
            PlanogramQuantityTableModel page;
            page.load(area);
            page.setQuantity(other, page.getQuantity(other, false) + 1, false);
            QVERIFY(page.save());
            settle();
            otherCounted = m_server.storeRows(held, {area, other}).value(0).section(',', 0, 0).toInt();
            QVERIFY(otherCounted >= 1);
            QCOMPARE(m_server
                         .storeRows("SELECT COUNT(*) FROM areas ar JOIN quantitytags qt ON "
                                    "qt.quantity_id=ar.actualquantity_id AND qt.status=0 JOIN productinstances pi ON "
                                    "pi.productinstance_id=qt.productinstance_id WHERE ar.area_id=? AND pi.product_id=?",
                                    {area, other})
                         .value(0),
                     QString("0"));
        }

        // A tag placed on the handheld a second before the scan, unsent: the
        // scan on the counting desktop, which does not know it, misses it.
        QString placed; // the tag last placed in the area
        if (script.startsWith(QLatin1String("Ht^ "))) {
            Device &h = *device('H');
            QVERIFY(placeTagUnsent(h, area, product, &placed));
            QVERIFY(use(h));
            const QString stamped = scalar("SELECT MAX(qt.modified) FROM quantitytags qt JOIN productinstances pi ON "
                                           "pi.productinstance_id=qt.productinstance_id JOIN transponders tr ON "
                                           "tr.transponder_id=pi.transponder_id WHERE tr.epc=?",
                                           {placed})
                                        .toString();
            QVERIFY(!stamped.isEmpty());
            QVERIFY(use(a));
            QVERIFY(QTest::qWaitFor([&] { return now() > stamped; }, 5000));
            script = script.mid(4);
        }

        // Xl^: device X sells (l: s) or packs into a shipment from the
        // shop (l: k) the other counted tag before the scan, its setting
        // that takes such tags off the planograms off (on: Xl+^), synced
        // to the counting desktop. The tag has left: a row it left in the
        // area is a unit the scan does not find.
        QString soldBefore;
        QString leftAt; // the stamp of that sale
        int missedUnits = 0;
        static const QRegularExpression leftBefore(QStringLiteral("^([AHB])([sk])(\\+?)\\^ "));
        const QRegularExpressionMatch leaving = leftBefore.match(script);
        if (leaving.hasMatch()) {
            Device &by = *device(leaving.captured(1).at(0));
            const bool sold = leaving.captured(2) == QLatin1String("s");
            QVERIFY(use(by));
            QSettings store(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            store.setValue(sold ? "planogramfromsales" : "planogramfromshipments", !leaving.captured(3).isEmpty());
            if (sold) {
                ProductQuantityTableModel sale;
                sale.addTags({kept});
                QVERIFY(sale.markTagsSold(true));
                leftAt = scalar("SELECT CASE WHEN t.status<>0 THEN t.modified ELSE pi.modified END FROM transponders t "
                                "JOIN productinstances pi ON pi.transponder_id=t.transponder_id WHERE t.epc=?",
                                {kept})
                             .toString();
                QVERIFY(!leftAt.isEmpty());
            } else {
                // (A unit of it checked in first: the shop keeps what the
                // rows after this one count on.)
                QVERIFY(move(by, "+1", product) && use(by));
                QVERIFY(packFromShop(kept, product));
            }
            store.remove("planogramfromshipments");
            QVERIFY(run(by, "syncupload"));
            if (&by != &a)
                QVERIFY(run(a, "syncupload"));
            QVERIFY(use(a));
            missedUnits = scalar("SELECT COUNT(*) FROM areas ar JOIN quantitytags qt ON "
                                 "qt.quantity_id=ar.actualquantity_id AND qt.status=0 JOIN productinstances pi ON "
                                 "pi.productinstance_id=qt.productinstance_id JOIN transponders tr ON "
                                 "tr.transponder_id=pi.transponder_id WHERE ar.area_id=? AND tr.epc=?",
                                 {area, kept})
                              .toInt();
            // What the area holds as the counting desktop scans it.
            counted = scalar(held, {area, product}).toString().section(',', 0, 0).toInt();
            soldBefore = kept;
            script = script.mid(leaving.capturedLength());
        }

        // The area's last write as the server stamped it.
        const auto areaWritten = [&] {
            return m_server
                .storeRows("SELECT IFNULL(MAX(qp.modified), '') FROM areas ar JOIN quantityproducts qp ON "
                           "qp.quantity_id=ar.actualquantity_id WHERE ar.area_id=? AND qp.product_id=?",
                           {area, product})
                .value(0);
        };
        // (Xw: a sale stamped between that write and the scan, two seconds on.)
        static const QRegularExpression between(QStringLiteral("(^| )[AH]w "));
        if (between.match(script).hasMatch()) {
            QDateTime written = QDateTime::fromString(areaWritten(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            written.setTimeSpec(Qt::UTC);
            const QString later = written.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY(written.isValid());
            QVERIFY(QTest::qWaitFor([&] { return now() > later; }, 5000));
        }
        // The check's scan found what the area holds, its tag among it (in
        // the second of the sale before it, where one was made); the next
        // second begins before anything moves.
        QVERIFY(use(a));
        t = leftAt.isEmpty() ? now() : leftAt;
        const qint64 actual = scalar("SELECT actualquantity_id FROM areas WHERE area_id=?", {area}).toLongLong();
        // The scan reads only unsold tags: one an earlier case sold with its
        // seller's setting off keeps its row and unit in the area, and the
        // scan finds neither.
        const QString soldLeft = QStringLiteral(
            "SELECT qt.productinstance_id FROM quantitytags qt JOIN productinstances pi ON "
            "pi.productinstance_id=qt.productinstance_id LEFT JOIN transponders tr ON "
            "tr.transponder_id=pi.transponder_id WHERE qt.quantity_id=%1 AND qt.status=0 AND (pi.status<>0 OR "
            "IFNULL(tr.status, 0)<>0)");
        QStringList leftSold; // of the product, besides the tag that left before the scan
        qint64 sets[2];
        for (qint64 &set : sets) {
            set = copyOfSet(actual, t, soldBefore);
            QVERIFY(set > 0);
            const QString left = soldLeft.arg(set);
            if (&set == sets)
                leftSold = scalar(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(t.epc, ' '), '') FROM productinstances pi "
                                                 "JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE "
                                                 "pi.product_id=? AND pi.productinstance_id IN (%1)")
                                      .arg(left),
                                  {product})
                               .toString()
                               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY(exec(QStringLiteral("UPDATE quantityproducts SET tagged=MAX(tagged-n.c, 0), "
                                        "untagged=untagged-MAX(n.c-tagged, 0), total=total-n.c FROM (SELECT "
                                        "pi.product_id AS p, COUNT(DISTINCT pi.productinstance_id) AS c FROM "
                                        "productinstances pi WHERE pi.productinstance_id IN (%1) GROUP BY "
                                        "pi.product_id) n WHERE quantity_id=? AND product_id=n.p")
                             .arg(left),
                         {set}));
            QVERIFY(exec(QStringLiteral("DELETE FROM quantitytags WHERE quantity_id=? AND productinstance_id IN (%1)")
                             .arg(left),
                         {set}));
            if (missedUnits > 0)
                QVERIFY(exec("UPDATE quantityproducts SET tagged=tagged-?, total=total-? WHERE quantity_id=? AND "
                             "product_id=?",
                             {missedUnits, missedUnits, set, product}));
            // The untagged product counted one short of what the area held
            // (a count typed after the scan is above what it held).
            if (otherCounted >= 0)
                QVERIFY(exec("UPDATE quantityproducts SET untagged=untagged-1, total=total-1 WHERE quantity_id=? AND "
                             "product_id=?",
                             {set, other}));
        }
        const int otherHeld = otherCounted--;
        const qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        QVERIFY(exec("UPDATE quantities SET owner='scconfirmed' WHERE quantity_id=?", {sets[1]}));
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, scan1quantity_id, "
                     "confirmedquantity_id, status, created, createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, 7, ?, "
                     "1, ?, 1)",
                     {check, kShop, area, sets[0], sets[1], t, t}));
        QVERIFY(QTest::qWaitFor([&] { return now() > t; }, 5000));
        QVERIFY(run(a, "syncupload"));

        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("planogramfromsales", true);
        QSet<QChar> settingOff; // devices whose setting that takes sold tags off the planograms is off
        const auto off = qScopeGuard([this] {
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove("planogramfromsales");
            m_proxy.disarm();
        });
        QString soldAt; // the sale's stamp
        QString soldServer; // the second of the sale in the server's clock
        QHash<QChar, qint64> ahead; // how far each device's measure of the server's clock runs ahead, in seconds
        const auto clocksRight = qScopeGuard([this] { setClocksRight(); });
        bool restamped = false; // the server's copy moved into the second of the sale
        // The tags the area holds of the product, as its tag rows read.
        const QString tagsRead = QStringLiteral(
            "SELECT IFNULL(GROUP_CONCAT(epc, ' '), '') FROM (SELECT DISTINCT t.epc FROM areas ar JOIN quantitytags qt ON "
            "qt.quantity_id=ar.actualquantity_id AND qt.status=0 JOIN productinstances pi ON "
            "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE "
            "ar.area_id=? AND pi.product_id=? ORDER BY t.epc)");
        QStringList live = m_server.storeRows(tagsRead, {area, product}).value(0).split(QLatin1Char(' '),
                                                                                     Qt::SkipEmptyParts);
        // (The tag that left before the scan keeps its row where its
        // seller's setting was off.)
        QVERIFY(live.contains(epc) && live.contains(kept) == (soldBefore.isEmpty() || missedUnits > 0));
        live.removeAll(soldBefore);
        counted -= missedUnits + int(leftSold.size());
        for (const QString &tag : qAsConst(leftSold))
            live.removeAll(tag);
        // The sales of the counted tag by a device whose setting takes sold
        // tags off the planograms: they take it off the area.
        int offArea = 0;
        {
            QSet<QChar> offNow;
            for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (step.mid(1) == QLatin1String("~"))
                    offNow.insert(step.at(0));
                else if (step.mid(1, 1) == QLatin1String("s") && !offNow.contains(step.at(0)))
                    ++offArea;
            }
        }
        if (offArea > 0)
            live.removeAll(epc);
        int moved = -offArea;
        const auto onPage = [&](Device &on, const QString &tag, bool in) {
            QVERIFY(use(on));
            PlanogramQuantityTableModel page;
            page.load(area);
            if (in)
                page.addTags({tag}, false);
            else
                page.removeTags({tag}, false);
            QVERIFY(page.save());
        };
        // Once a device holds the sale and the check's completion, its
        // area's tag rows hold the sold tag no more.
        const auto soldTagGone = [&](Device &on) {
            QVERIFY(use(on));
            const bool sold = scalar("SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON "
                                     "pi.transponder_id=t.transponder_id WHERE t.epc=? AND (t.status<>0 OR pi.status<>0)",
                                     {epc})
                                  .toInt()
                              > 0;
            const int stage =
                scalar("SELECT status FROM stockinventory WHERE area_id=? ORDER BY stockinventory_id DESC LIMIT 1", {area})
                    .toInt();
            if (sold && stage == 8 && offArea > 0)
                QVERIFY2(!scalar(tagsRead, {area, product}).toString().contains(epc), qPrintable(on.name));
        };
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("_")) {
                const QString second = deviceNow();
                QVERIFY(QTest::qWaitFor([&] { return deviceNow() > second; }, 5000));
                continue;
            }
            Device *d = device(step.at(0));
            QVERIFY(d);
            settings.setValue("planogramfromsales", !settingOff.contains(d->name.at(0)));
            const QString what = step.mid(1);
            if (what == QLatin1String("~")) {
                settingOff.insert(d->name.at(0));
            } else if (what == QLatin1String(":") || what == QLatin1String(".")) {
                if (what == QLatin1String(":"))
                    QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
                else
                    QVERIFY(syncSingle(*d));
                // Its answer brought its measure of the server's clock back.
                ahead.remove(d->name.at(0));
                soldTagGone(*d);
            } else if (what == QLatin1String("w")) {
                // Xw: X's clock (behind) past the area's last write, still
                // before the scan.
                QVERIFY(use(*d));
                const QString written = areaWritten();
                QVERIFY(!written.isEmpty() && written < t);
                QVERIFY(QTest::qWaitFor([&] { return deviceNow() > written; }, 10000));
                QVERIFY2(deviceNow() < t, qPrintable(deviceNow() + QLatin1String(" not before the scan ") + t));
            } else if (what.startsWith(QLatin1Char('a'))) {
                // Xa+n, Xa-n: X's measure of the server's clock runs n
                // seconds ahead or behind until its next answer.
                QVERIFY(use(*d));
                const qint64 n = what.mid(1).toLongLong();
                QVERIFY(n != 0);
                RavelClock::setStoredAnchorMs(RavelClock::storedAnchorMs() + n * 1000);
                ahead[d->name.at(0)] += n;
            } else if (what == QLatin1String("t")) {
                QVERIFY(placeTagUnsent(*d, area, product, &placed));
                live << placed;
                ++moved;
            } else if (what.startsWith(QLatin1String("u="))) {
                // Edit Current Stock of the untagged product: nothing
                // moves it after.
                QVERIFY(use(*d));
                PlanogramQuantityTableModel page;
                page.load(area);
                otherTyped = otherHeld + what.mid(2).toInt();
                page.setQuantity(other, otherTyped, false);
                QVERIFY(page.save());
            } else if (what.startsWith(QLatin1Char('='))) {
                // Edit Current Stock: the area's count typed; what moved
                // before it is in it, the sales after it come off it.
                QVERIFY(use(*d));
                PlanogramQuantityTableModel page;
                page.load(area);
                const int typed = counted + what.mid(1).toInt();
                page.setQuantity(product, typed, false);
                QVERIFY(page.save());
                // (A sale by a device whose setting is off leaves the area
                // as it was.)
                const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const int at = steps.indexOf(step);
                QSet<QChar> offThen;
                int salesAfter = 0;
                for (int i = 0; i < steps.size(); ++i) {
                    if (steps.at(i).mid(1) == QLatin1String("~"))
                        offThen.insert(steps.at(i).at(0));
                    else if (i > at && steps.at(i).mid(1, 1) == QLatin1String("s") && !offThen.contains(steps.at(i).at(0)))
                        ++salesAfter;
                }
                moved = typed - counted - salesAfter;
                // Its tags are those the page found there.
                live = scalar(tagsRead, {area, product}).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (salesAfter > 0)
                    live.removeAll(epc);
            } else if (what == QLatin1String("r") || what == QLatin1String("b")) {
                const QString tag = placed.isEmpty() ? kept : placed;
                onPage(*d, tag, what == QLatin1String("b"));
                if (QTest::currentTestFailed())
                    return;
                if (what == QLatin1String("b"))
                    live << tag;
                else
                    live.removeAll(tag);
                moved += what == QLatin1String("b") ? 1 : -1;
            } else if (what == QLatin1String("p")) {
                QVERIFY(use(*d) && !placed.isEmpty());
                ProductQuantityTableModel sale;
                sale.addTags({placed});
                QVERIFY(sale.markTagsSold(true));
                if (!settingOff.contains(d->name.at(0))) {
                    live.removeAll(placed);
                    --moved;
                }
            } else if (what == QLatin1String("m") || what == QLatin1String("k")) {
                // The tag last placed (else the counted one) moved to
                // another area on the planogram page (m), or packed into a
                // shipment to another location (k): the area holds then what
                // the page left there.
                const QString tag = placed.isEmpty() ? epc : placed;
                QVERIFY(use(*d));
                const int was = scalar(held, {area, product}).toString().section(',', 0, 0).toInt();
                if (what == QLatin1String("m")) {
                    const int to = scalar("SELECT IFNULL(MIN(area_id), 0) FROM areas WHERE location_id=? AND area_id<>? "
                                          "AND actualquantity_id<>0",
                                          {kShop, area})
                                       .toInt();
                    QVERIFY(to > 0);
                    {
                        PlanogramQuantityTableModel from;
                        from.load(area);
                        from.removeTags({tag}, false);
                        QVERIFY(from.save());
                    }
                    PlanogramQuantityTableModel into;
                    into.load(to);
                    into.addTags({tag}, false);
                    QVERIFY(into.save());
                } else {
                    QVERIFY(packFromShop(tag, product));
                }
                moved += scalar(held, {area, product}).toString().section(',', 0, 0).toInt() - was;
                if (!scalar(tagsRead, {area, product}).toString().split(QLatin1Char(' ')).contains(tag))
                    live.removeAll(tag);
            } else if (what.startsWith(QLatin1Char('s'))) {
                // "s7", "s8", "s9": marked sold under that reason.
                QVERIFY(use(*d));
                ProductQuantityTableModel sale;
                sale.addTags({epc});
                if (what.size() > 1)
                    sale.setUntagcause(what.mid(1).toInt());
                QVERIFY(sale.markTagsSold(true));
                soldAt = scalar("SELECT CASE WHEN t.status<>0 THEN t.modified ELSE pi.modified END FROM transponders t "
                                "JOIN productinstances pi ON pi.transponder_id=t.transponder_id WHERE t.epc=?",
                                {epc})
                             .toString();
                QVERIFY(!soldAt.isEmpty());
                QDateTime sold = QDateTime::fromString(soldAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                sold.setTimeSpec(Qt::UTC);
                soldServer = sold.addSecs(-ahead.value(d->name.at(0))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            } else if (what == QLatin1String("c") || what.startsWith(QLatin1Char('f'))) {
                QVERIFY(use(*d));
                const int local = scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE status=7 AND "
                                         "area_id=?",
                                         {area})
                                      .toInt();
                QVERIFY(local > 0);
                StockDiscrepancyTableModel m;
                m.setStockinventory_id(local);
                m.setStatus_id(7);
                QSignalSpy saved(&m, &StockDiscrepancyTableModel::saveSuccessful);
                m.save();
                QCOMPARE(saved.count(), 1);
                QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=?", {local}).toInt(), 8);
                soldTagGone(*d);
                if (what == QLatin1String("f=")) {
                    // The server's copy is stamped in the second of the
                    // sale (in the server's clock), before the download
                    // that brings it.
                    m_proxy.beforeRequest(
                        QStringLiteral("POST /syncapi/stockcount/%1/updatelocation").arg(local).toUtf8(),
                        [this, area, soldAt = soldServer, &restamped] {
                            m_proxy.beforeRequest("POST /syncapi/getsync", [this, area, soldAt, &restamped] {
                                restamped = true;
                                for (const char *table : {"quantityproducts", "quantities"})
                                    restamped = m_server.storeExec(QStringLiteral("UPDATE %1 SET modified=? WHERE "
                                                                                  "quantity_id=(SELECT actualquantity_id "
                                                                                  "FROM areas WHERE area_id=?) AND "
                                                                                  "modified>?")
                                                                       .arg(QLatin1String(table)),
                                                                   {soldAt, area, soldAt})
                                                && restamped;
                            });
                        });
                }
                if (what.startsWith(QLatin1Char('f'))) {
                    // The page then finishes the check on the server.
                    QVERIFY2(run(*d, "finishdiscrepancies", false, local), qPrintable(d->controller->errormsg()));
                    QCOMPARE(d->controller->errormsg(), QString());
                    QCOMPARE(d->controller->noticemsg(), QString());
                    QCOMPARE(restamped, what == QLatin1String("f="));
                }
            }
        }
        settle();
        const QString expected = QStringLiteral("%1,0").arg(counted + moved);
        live.sort();
        const QString tags = live.join(QLatin1Char(' '));
        const QString otherExpected = QStringLiteral("%1,0").arg(otherTyped);
        if (otherTyped >= 0)
            QCOMPARE(m_server.storeRows(held, {area, other}).value(0), otherExpected);
        QCOMPARE(m_server.storeRows(held, {area, product}).value(0), expected);
        QCOMPARE(m_server.storeRows(tagsRead, {area, product}).value(0), tags);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            if (otherTyped >= 0)
                QCOMPARE(scalar(held, {area, other}).toString(), otherExpected);
            QCOMPARE(scalar(held, {area, product}).toString(), expected);
            QCOMPARE(scalar(tagsRead, {area, product}).toString(), tags);
            QCOMPARE(d.controller->unsentCount(), 0);
            // The check's confirmed set holds what was counted.
            QCOMPARE(scalar("SELECT SUM(qp.total) FROM stockinventory s JOIN quantityproducts qp ON "
                            "qp.quantity_id=s.confirmedquantity_id WHERE s.status=8 AND s.area_id=? AND qp.product_id=? "
                            "AND s.stockinventory_id=(SELECT MAX(stockinventory_id) FROM stockinventory WHERE area_id=?)",
                            {area, product, area})
                         .toInt(),
                     counted);
        }
    }

    // A stock check's completion sets the count to what was counted. A
    // sale made before the count is under it (the shelf was counted without
    // the sold unit), whichever reached the server first; one made after it
    // goes on top (a device that had not heard of the count sold from what
    // it held).
    void completionSetsTheCount_data()
    {
        QTest::addColumn<bool>("saleFirst");
        QTest::addColumn<bool>("saleEarlier");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("expected");
        QTest::newRow("a sale made before the count reached the server before the completion") << true << true << 9 << 9;
        QTest::newRow("a sale made before the count reaches the server after the completion") << false << true << 9 << 9;
        QTest::newRow("a sale made after the count reaches the server before the completion") << true << false << 9 << 8;
        // (-1: the shelf counted as the completing device held it, its
        // count unchanged there, so the completion wrote no line of it.)
        QTest::newRow("a sale made before a count that found what the device held reached the server first")
            << true << true << -1 << -1;
    }

    void completionSetsTheCount()
    {
        QFETCH(bool, saleFirst);
        QFETCH(bool, saleEarlier);
        QFETCH(int, counted);
        QFETCH(int, expected);
        static int row = 9;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        if (counted < 0)
            counted = expected = base;
        Device &a = *device('A');
        Device &h = *device('H');
        if (!saleEarlier)
            QVERIFY(complete(a, product, counted));
        QVERIFY(move(h, "-1", product));
        if (saleEarlier) {
            // The sale's lines, an hour before the count.
            const QString earlier = QDateTime::currentDateTimeUtc().addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss");
            QVERIFY(exec("UPDATE locationhistoryproducts SET created=?, modified=? WHERE locationhistoryproduct_id IN "
                         "(SELECT rowkey FROM ravel_localchanges WHERE tablename='locationhistoryproducts')",
                         {earlier, earlier}));
            QVERIFY(exec("UPDATE locationhistory SET created=?, modified=? WHERE locationhistory_id IN (SELECT rowkey "
                         "FROM ravel_localchanges WHERE tablename='locationhistory')",
                         {earlier, earlier}));
        }
        if (saleFirst)
            QVERIFY(run(h, "syncupload"));
        if (saleEarlier)
            QVERIFY(complete(a, product, counted));
        QCOMPARE(shown(a, product), counted);
        QVERIFY(run(a, "syncupload"));
        if (!saleFirst)
            QVERIFY(run(h, "syncupload"));
        settle();
        verifyEnds(product, base, expected, firstLine);
    }

    // A's label run of one label into the shop's stock is printed, its stock
    // left waiting as a kill or a full disk at the stock step leaves it; A's
    // start completes it later, after another device typed the shelf's
    // total, which counted the printed label: the run's movement is as of
    // its print, under the total. Aq: A's run, the disk full as its stock
    // goes in (told so), space back after; Aw: A starts again; Xp: X prints
    // a label into the stock; X=n: types the total n; X: syncs; X.: syncs by
    // a single message; S/n: the server pages its downloads n rows a page;
    // _: the next second begins.
    void labelRunCompletedAfterATypedTotal_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expect");
        QTest::newRow("the total typed knowing B's later run") << "Aq _ Bp B: H: _ H=7 H: Aw A: B: H:" << 7;
        QTest::newRow("the total typed not knowing B's later run") << "Aq _ Bp _ H=7 H: B: Aw A: H: B:" << 7;
        QTest::newRow("the total typed knowing B's later run, downloads paged")
            << "S/1 Aq _ Bp B: H: _ H=7 H: Aw A: B: H:" << 7;
        QTest::newRow("the total typed on a single-message handheld knowing B's later run")
            << "Aq _ Bp B: H. _ H=7 H. Aw A: B: H." << 7;
    }

    void labelRunCompletedAfterATypedTotal()
    {
        QFETCH(QString, script);
        QFETCH(int, expect);
        static int row = 30;
        int product = productFor(row++);
        for (int spare = 0; product > 0 && serverTotal(product) == expect && spare < 40; ++spare)
            product = productFor(row++);
        QVERIFY(product > 0 && serverTotal(product) != expect);
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        const auto pagedAsBefore = qScopeGuard([this] {
            m_server.setPageSize(0);
            Spooler::setApi(nullptr);
            FullDisk::setFull(false);
        });
        Spooler::StandIn spooler;
        PrinterWidget::setPrinterChooser([](QWidget *, QString *name) {
            *name = QStringLiteral("labels");
            return true;
        });
        QStringList runEpcs;
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("S/"))) {
                QVERIFY(m_server.setPageSize(step.mid(2).toInt()));
                continue;
            }
            if (step == QLatin1String("_")) {
                const QString second = deviceNow();
                QVERIFY(QTest::qWaitFor([&] { return deviceNow() > second; }, 5000));
                continue;
            }
            Device *d = device(step.at(0));
            QVERIFY(d);
            const QString what = step.mid(1);
            if (what == QLatin1String(":")) {
                QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
            } else if (what == QLatin1String(".")) {
                QVERIFY2(syncSingle(*d), qPrintable(step));
            } else if (what.startsWith(QLatin1Char('='))) {
                QVERIFY2(typeTotal(*d, product, what.mid(1).toInt()), qPrintable(step));
            } else if (what == QLatin1String("q")) {
                QVERIFY(use(*d));
                SessionState::setLocationId(kShop);
                QVERIFY(exec("INSERT INTO labels (title, json, status, created, createdby, modified, modifiedby) VALUES "
                             "('Run', ?, 0, ?, 1, ?, 1)",
                             {QStringLiteral("{\"label\":{\"resolutionWidth\":945,\"resolutionHeight\":567,\"zones\":"
                                             "[{\"type\":\"prodtext\",\"field\":\"title\"}]}}"),
                              deviceNow(), deviceNow()}));
                const QSet<QString> before = [] {
                    QSet<QString> epcs;
                    for (const QVariantList &r : SqlTest::rows("SELECT epc FROM transponders"))
                        epcs.insert(r.value(0).toString());
                    return epcs;
                }();
                Spooler::setApi(&spooler);
                PrinterWidget p;
                p.setLabel_id(scalar("SELECT MAX(label_id) FROM labels").toInt());
                p.setAddtoinventory(true);
                p.queuedproducts()->setQuantity(product, 1);
                QStringList told;
                connect(&p, &PrinterWidget::printFailed, this, [&told](const QString &m) { told << m; });
                QSignalSpy printed(&p, &PrinterWidget::printed);
                FullDisk::fillAt("SELECT quantity_id FROM locations");
                p.printQueuedLabels();
                QVERIFY(printed.count() == 1 || printed.wait(30000));
                FullDisk::setFull(false);
                Spooler::setApi(nullptr);
                QCOMPARE(spooler.taken(), 1);
                QVERIFY2(told.join(' ').contains("They are added as soon as the disk allows."), qPrintable(told.join(' ')));
                for (const QVariantList &r : SqlTest::rows("SELECT epc FROM transponders"))
                    if (!before.contains(r.value(0).toString()))
                        runEpcs << r.value(0).toString();
                QCOMPARE(runEpcs.size(), 1);
            } else if (what == QLatin1String("w")) {
                QVERIFY(use(*d));
                const QString told = PrinterWidget::completePendingStock();
                QVERIFY2(told.contains("An interrupted label run had printed its 1 label: their tags are in the stock of"), qPrintable(told));
            } else {
                QVERIFY2(move(*d, what, product), qPrintable(step));
            }
        }
        settle();
        verifyEnds(product, base, expect, firstLine);
        // The run's tag is live and in the shop's stock, on every device.
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON "
                                           "pi.transponder_id=t.transponder_id JOIN quantitytags qt ON "
                                           "qt.productinstance_id=pi.productinstance_id AND qt.status=0 JOIN locations l "
                                           "ON l.quantity_id=qt.quantity_id WHERE l.location_id=? AND t.status=0 AND "
                                           "pi.status=0 AND t.epc=?"),
                            {kShop, runEpcs.value(0)})
                         .toInt(),
                     1);
        }
    }

    void refusedCheckInChains_data()
    {
        QTest::addColumn<bool>("singleMessage");
        QTest::addColumn<bool>("access"); // the shop's access withdrawn, else the stock right
        QTest::addColumn<bool>("givenUp"); // given up and made again, else it waits
        for (const bool single : {false, true}) {
            for (const bool access : {false, true}) {
                for (const bool givenUp : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(single ? "single message" : "paged",
                                                      access ? "the shop's access withdrawn" : "the stock right withdrawn",
                                                      givenUp ? "given up and made again" : "waiting")))
                        << single << access << givenUp;
            }
        }
    }

    // The clerk on H sells one and syncs, loses a right, checks in 2 (set
    // aside, told); the check-in waits, or is given up; A sells one; the
    // right returns and the check-in goes up (made again when given up).
    // The count is right everywhere and every line of the location's
    // history, the product's and the entries', starts where the one before
    // it ended, on the server and every device.
    void refusedCheckInChains()
    {
        QFETCH(bool, singleMessage);
        QFETCH(bool, access);
        QFETCH(bool, givenUp);
        static int row = 50;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        Device &h = *device('H');
        Device &a = *device('A');
        const int clerk = m_server.storeRows("SELECT user_id FROM users WHERE name='Shop Clerk'").value(0).toInt();
        QVERIFY(clerk > 0);
        const QString clerkLevels =
            m_server.storeRows("SELECT permissions FROM users WHERE user_id=?", {clerk}).value(0);
        // The clerk's levels as an administrator sets them; the devices hear at their next sync.
        const auto setLevels = [&](bool stock, bool shop) {
            const QString levels =
                QStringLiteral("{\"locations\":\"restrictedread\",\"products\":\"read\",\"tags\":\"read\",\"goodsin\":"
                               "\"%1\",\"goodsout\":\"%1\",\"stockchecks\":\"read\",\"location_filters\":[{"
                               "\"location_id\":%2},{\"location_id\":%3}]}")
                    .arg(stock ? "write" : "read")
                    .arg(shop ? kShop : 2)
                    .arg(shop ? 2 : 3);
            return m_server.storeExec("UPDATE users SET permissions=?, modified=? WHERE user_id=?", {levels, now(), clerk})
                   && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('users', ?, ?)",
                                         {clerk, now()});
        };
        // H stands at the other shop the clerk keeps.
        const QString placed =
            m_server.storeRows("SELECT location_id FROM devices WHERE device_id=?", {h.controller->device_id()}).value(0);
        QVERIFY(m_server.storeExec("UPDATE devices SET location_id=2 WHERE device_id=?", {h.controller->device_id()}));
        const auto adminAgain = qScopeGuard([&] {
            m_server.storeExec("UPDATE users SET permissions=?, modified=? WHERE user_id=?", {clerkLevels, now(), clerk});
            m_server.storeExec("UPDATE devices SET location_id=? WHERE device_id=?", {placed, h.controller->device_id()});
            h.controller->setUsername(DevServerProcess::AdminUser);
            h.controller->setPassword(DevServerProcess::AdminPassword);
            run(h, "login");
        });
        // The user H's sync tells.
        const auto told = [&]() -> RavelSyncController * {
            return singleMessage ? m_session->synccontroller() : h.controller;
        };
        const auto syncH = [&] { return singleMessage ? syncSingle(h) : run(h, "syncupload"); };
        QVERIFY(setLevels(true, true));
        settle();
        h.controller->setUsername(DevServerProcess::ClerkUser);
        h.controller->setPassword(DevServerProcess::ClerkPassword);
        QVERIFY2(singleMessage ? syncSingle(h) : run(h, "login"), qPrintable(h.controller->errormsg()));
        QVERIFY(m_session || !singleMessage);
        QCOMPARE(told()->user_id(), clerk);
        settle();
        const int base = serverTotal(product);
        const int shopBase = serverShopTotal();
        const qint64 firstLine = lastLine();
        const qint64 firstEntry =
            m_server.storeRows("SELECT IFNULL(MAX(locationhistory_id), 0) FROM locationhistory").value(0).toLongLong();

        QVERIFY(move(h, "-1", product));
        QVERIFY2(syncH(), qPrintable(told()->errormsg()));
        QCOMPARE(serverTotal(product), base - 1);
        // A's sale reaches the server while H's program runs on, after H's
        // next sync: its rows are heard of from then on. H keeps its
        // database open from its check-in to the end, as its program does,
        // so A's steps come first.
        const QString second = now();
        QVERIFY(QTest::qWaitFor([&] { return now() > second; }, 5000));
        const QString afterH = now();
        QVERIFY(move(a, "-1", product));
        QVERIFY2(run(a, "syncupload"), qPrintable(a.controller->errormsg()));
        QCOMPARE(serverTotal(product), base - 2);
        QList<QPair<QString, qint64>> heardLater;
        for (const QString &r : m_server.storeRows("SELECT tbl||','||id FROM srv_changes WHERE changed>=?", {afterH}))
            heardLater << qMakePair(r.section(QLatin1Char(','), 0, 0), r.section(QLatin1Char(','), 1).toLongLong());
        QVERIFY(!heardLater.isEmpty());
        // Written, for a download, at `when`.
        const auto heard = [&](const QString &when) {
            for (const auto &r : qAsConst(heardLater)) {
                if (!m_server.storeExec("UPDATE srv_changes SET changed=? WHERE tbl=? AND id=?", {when, r.first, r.second})
                    || (m_server.storeRows("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name='modified'", {r.first})
                                .value(0) == QLatin1String("1")
                        && !m_server.storeExec(QStringLiteral("UPDATE \"%1\" SET modified=? WHERE rowid=?").arg(r.first),
                                               {when, r.second})))
                    return false;
            }
            return true;
        };
        QVERIFY(heard(QStringLiteral("2000-01-01 00:00:00")));
        m_keepOpen = true;
        const auto closes = qScopeGuard([this] { m_keepOpen = false; });

        QVERIFY(setLevels(access, !access));
        QVERIFY(move(h, "+2", product));
        QVERIFY2(syncH(), qPrintable(told()->errormsg()));
        QCOMPARE(serverTotal(product), base - 2);
        QCOMPARE(shown(h, product), base + 1);
        QVERIFY(!told()->setaside().isEmpty());
        QVERIFY2(told()->noticemsg().contains("were not sent"), qPrintable(told()->noticemsg()));
        if (givenUp) {
            while (!told()->setaside().isEmpty()) {
                const QVariantMap m = told()->setaside().first().toMap();
                const QString error = told()->giveUp(m.value("table").toString(), m.value("key").toLongLong());
                QVERIFY2(error.isEmpty(), qPrintable(error));
            }
            QCOMPARE(shown(h, product), base - 1);
        }
        QVERIFY(heard(now()));
        QVERIFY(setLevels(true, true));
        if (givenUp)
            QVERIFY(move(h, "+2", product));
        QVERIFY2(syncH(), qPrintable(told()->errormsg()));
        QCOMPARE(told()->errormsg(), QString());
        QVERIFY(told()->setaside().isEmpty());
        QVERIFY2(!told()->noticemsg().contains("were not sent"), qPrintable(told()->noticemsg()));
        QCOMPARE(shown(h, product), base);
        QCOMPARE(serverTotal(product), base);
        settle();
        verifyEnds(product, base, base, firstLine);

        // The entries: the sale, the other sale, the check-in, chained from
        // the shop's total, the same on every device.
        const QStringList entries = shopEntries(firstEntry, true);
        QCOMPARE(entries.size(), 3);
        int at = shopBase;
        for (const QString &entry : entries) {
            const QStringList v = entry.split(QLatin1Char(','));
            QCOMPARE(v.size(), 3);
            QVERIFY2(v.at(0).toInt() == at, qPrintable(entries.join(QLatin1Char(' '))));
            QCOMPARE(v.at(1).toInt() - v.at(0).toInt(), v.at(2).toInt());
            at = v.at(1).toInt();
        }
        QCOMPARE(at, serverShopTotal());
        QCOMPARE(at, shopBase);
        const QString lines = QStringLiteral(
            "SELECT lp.old_quantity||','||lp.new_quantity FROM locationhistoryproducts lp JOIN locationhistory h ON "
            "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? AND "
            "lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id");
        const QStringList serverLines = m_server.storeRows(lines, {kShop, product, firstLine});
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(shopEntries(firstEntry, false), entries);
            QCOMPARE(heldRows(lines, {kShop, product, firstLine}), serverLines);
        }
    }

    void returnedTagStaysInTheShop_data()
    {
        QTest::addColumn<QChar>("completer"); // the device whose discrepancy page completes the check
        QTest::addColumn<bool>("synced");     // the return reaches the server before the completion
        QTest::newRow("the handheld's discrepancy page, the desktop's return synced") << QChar('H') << true;
        QTest::newRow("the handheld's discrepancy page, the desktop's return unsent") << QChar('H') << false;
        QTest::newRow("the returning desktop's own discrepancy page") << QChar('A') << false;
    }

    // A tag the shop held before the check's scan, shipped out and so not
    // counted, comes back after the scan (the shipment cancelled): its tag
    // row of the shop, made long before, is live again. The completion
    // leaves it live on the server and every device, on top of the count.
    void returnedTagStaysInTheShop()
    {
        QFETCH(QChar, completer);
        QFETCH(bool, synced);
        static int row = 60;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        settle();
        Device &a = *device('A');
        Device &h = *device('H');
        QVERIFY(move(a, "p", product));
        QVERIFY(run(a, "syncupload"));
        QVERIFY(move(a, "b", product));
        QVERIFY(run(a, "syncupload"));
        QVERIFY(run(h, "syncupload"));
        const QString epc = m_printed.value(a.name);
        QVERIFY(!epc.isEmpty());
        QVERIFY(scan(h, product, 5));
        QVERIFY(move(a, "n", product));
        if (synced)
            QVERIFY(run(a, "syncupload"));
        Device &c = *device(completer);
        if (&c != &h)
            QVERIFY(run(c, "syncupload"));
        QVERIFY(confirm(c));
        QCOMPARE(c.controller->errormsg(), QString());
        settle();
        const QString live = QStringLiteral(
            "SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON pi.transponder_id=t.transponder_id JOIN "
            "quantitytags qt ON qt.productinstance_id=pi.productinstance_id AND qt.status=0 JOIN locations l ON "
            "l.quantity_id=qt.quantity_id WHERE l.location_id=? AND t.status=0 AND pi.status=0 AND t.epc=?");
        QCOMPARE(m_server.storeRows(live, {kShop, epc}).value(0).toInt(), 1);
        QCOMPARE(serverTotal(product), 6);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QVERIFY2(scalar(live, {kShop, epc}).toInt() == 1, qPrintable(d.name));
            QCOMPARE(shown(d, product), 6);
        }
    }

    void givenUpCompletionKeepsTags_data()
    {
        QTest::addColumn<QString>("place");   // "location", "area" or "warehouse"
        // "found": the scan found both tags there, and a unit more;
        // "missed": it missed one of them; "unknown": a third tag, placed
        // there on the completing device before the scan and unsent, is one
        // the scan (on another device) could not know.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QChar>("counter");   // the completing device
        QTest::addColumn<bool>("single");     // it syncs by single messages
        QTest::addColumn<bool>("movedSince"); // it moved the product there after the completion
        for (const char *place : {"location", "area", "warehouse"})
            for (const char *tag : {"found", "missed", "unknown"})
                for (const QChar counter : {QLatin1Char('H'), QLatin1Char('A')})
                    for (const bool single : {false, true})
                        for (const bool movedSince : {false, true})
                            QTest::addRow("%s, the tag %s, %s, %s, %s", place,
                                          qstrcmp(tag, "unknown") == 0 ? "unknown to the scan" : tag,
                                          counter == QLatin1Char('H') ? "the handheld" : "a desktop",
                                          single ? "by single messages" : "paged",
                                          movedSince ? "a movement after the completion" : "nothing moved since")
                                << QString::fromLatin1(place) << QString::fromLatin1(tag) << counter << single
                                << movedSince;
    }

    // A check's completion applied here (its page saved, the count copied
    // here) of a check another device deleted meanwhile is given up at the
    // device's next sync: the place (a location, a planogram area, the
    // warehouse) holds the count and the tags it held before the
    // completion, what moved after it on top, on the server and on every
    // device; each of the two tags is live where it physically is.
    void givenUpCompletionKeepsTags()
    {
        QFETCH(QString, place);
        QFETCH(QString, tag);
        QFETCH(QChar, counter);
        QFETCH(bool, single);
        QFETCH(bool, movedSince);
        static int row = 70;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        Device &a = *device('A');
        Device &c = *device(counter);
        const bool isArea = place == QLatin1String("area");
        const int location = place == QLatin1String("warehouse") ? 3 : kShop;
        const int area = isArea ? m_server
                                      .storeRows("SELECT area_id FROM areas WHERE location_id=? ORDER BY area_id LIMIT 1",
                                                 {kShop})
                                      .value(0)
                                      .toInt()
                                : 0;
        QVERIFY(!isArea || area > 0);
        // The place's set, its count of the product, and whether a tag of
        // it is live there.
        const QString setOf = isArea ? QStringLiteral("(SELECT actualquantity_id FROM areas WHERE area_id=%1)").arg(area)
                                     : QStringLiteral("(SELECT quantity_id FROM locations WHERE location_id=%1)").arg(location);
        const QString count =
            QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=%1 AND product_id=?")
                .arg(setOf);
        const QString live = QStringLiteral(
            "SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON pi.transponder_id=t.transponder_id JOIN "
            "quantitytags qt ON qt.productinstance_id=pi.productinstance_id AND qt.status=0 AND qt.quantity_id=%1 "
            "WHERE t.status=0 AND pi.status=0 AND t.epc=?")
                                 .arg(setOf);
        const bool missed = tag == QLatin1String("missed"), unknown = tag == QLatin1String("unknown");
        QStringList tags;
        // A new tag of the product there, placed (printed) on `on`, unsent.
        const auto newTag = [&](Device &on, QString *epc) {
            if (isArea) {
                QVERIFY(placeTagUnsent(on, area, product, epc));
            } else {
                QVERIFY(use(on));
                *epc = QStringLiteral("3E70A4B2CC%1").arg(++m_tags, 14, 16, QLatin1Char('0')).toUpper();
                const QString t = deviceNow();
                const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
                const qint64 item =
                    scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
                QVERIFY(exec("INSERT INTO transponders (transponder_id, epc, status, created, createdby, modified, "
                             "modifiedby) VALUES (?, ?, 0, ?, 1, ?, 1)",
                             {tag, *epc, t, t}));
                QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, "
                             "created, createdby, modified, modifiedby) VALUES (?, ?, ?, 0, ?, 1, ?, 1)",
                             {item, product, tag, t, t}));
                QVERIFY(RavelHelper::increaseStockByTags(location, {*epc}));
            }
        };
        // Two of them on every device.
        for (int i = 0; i < 2; ++i) {
            QString epc;
            newTag(a, &epc);
            if (QTest::currentTestFailed())
                return;
            tags << epc;
        }
        settle();
        const int base = m_server.storeRows(count, {product}).value(0).toInt();
        QVERIFY(base >= 2);
        for (const QString &epc : qAsConst(tags))
            QCOMPARE(m_server.storeRows(live, {epc}).value(0), QStringLiteral("1"));

        int expected = base;
        // The scan on the completing device: what the place holds, but one
        // unit more found untagged, or the first tag missed; or, on another
        // device, what that one holds.
        Device &scanner = unknown ? *device(counter == QLatin1Char('H') ? 'A' : 'H') : c;
        if (unknown) {
            QString epc;
            newTag(c, &epc);
            if (QTest::currentTestFailed())
                return;
            tags << epc;
            ++expected;
            const QString placed = deviceNow();
            QVERIFY(QTest::qWaitFor([&] { return deviceNow() > placed; }, 5000));
        }
        QVERIFY(use(scanner));
        const QString t = deviceNow();
        const qint64 held = scalar(QStringLiteral("SELECT %1").arg(setOf)).toLongLong();
        QVERIFY(held > 0);
        qint64 sets[2];
        for (qint64 &set : sets) {
            set = copyOfSet(held, t, missed ? tags.first() : QString());
            QVERIFY(set > 0);
            QVERIFY(exec("UPDATE quantityproducts SET total=total+?, untagged=MAX(0, untagged+?) WHERE quantity_id=? AND "
                         "product_id=?",
                         {missed ? -1 : unknown ? 0 : 1, missed || unknown ? 0 : 1, set, product}));
            QVERIFY(exec("UPDATE quantityproducts SET tagged=total-untagged WHERE quantity_id=? AND product_id=?",
                         {set, product}));
        }
        qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        QVERIFY(exec("UPDATE quantities SET owner='scconfirmed' WHERE quantity_id=?", {sets[1]}));
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, scan1quantity_id, "
                     "confirmedquantity_id, status, created, createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, 7, "
                     "?, 1, ?, 1)",
                     {check, location, area, sets[0], sets[1], t, t}));
        QVERIFY(QTest::qWaitFor([&] { return deviceNow() > t; }, 5000));
        QVERIFY(single && !unknown ? syncSingle(c) : run(scanner, "syncupload"));
        if (unknown) {
            // The completing device downloads the check, the server
            // refusing its upload: its tag stays unsent.
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, QStringLiteral("syncapi/syncupload"), 1));
            QVERIFY(run(c, "syncupload", true));
            QVERIFY(!c.controller->lastOperationSucceeded());
            QVERIFY(m_server.resetFailures());
        }
        QVERIFY(use(c));
        check = scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE status=7 AND location_id=? AND "
                       "IFNULL(area_id, 0)=?",
                       {location, area})
                    .toLongLong();
        QCOMPARE(m_server.storeRows("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).value(0),
                 QStringLiteral("7"));

        // Its discrepancy page completes the check, the count applied here
        // and left to the next sync.
        {
            StockDiscrepancyTableModel page;
            page.setStockinventory_id(int(check));
            page.setStatus_id(7);
            QSignalSpy saved(&page, &StockDiscrepancyTableModel::saveSuccessful);
            QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            settings.setValue("multipartsync", false);
            page.save();
            settings.remove("multipartsync");
            QCOMPARE(saved.count(), 1);
        }
        QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).toInt(), 8);
        QCOMPARE(scalar(count, {product}).toInt(), missed ? base - 1 : unknown ? base : base + 1);
        QCOMPARE(scalar(live, {unknown ? tags.last() : tags.first()}).toInt(), missed || unknown ? 0 : 1);
        if (movedSince) {
            // A tag placed in the area, a unit checked in at the location.
            QVERIFY(QTest::qWaitFor([&] { return deviceNow() > t; }, 5000));
            if (isArea) {
                QString placed;
                QVERIFY(placeTagUnsent(c, area, product, &placed));
                tags << placed;
            } else {
                QVERIFY(use(c));
                ProductQuantityTableModel m;
                m.setQuantity(product, 1);
                QVERIFY(m.stockAdd(location, 1, 0));
            }
            ++expected;
        }
        // Another device deletes the check on the server meanwhile, in a
        // later second.
        QVERIFY(use(c));
        const QString completed = deviceNow();
        QVERIFY(QTest::qWaitFor([&] { return now() > completed; }, 5000));
        const QString at = now();
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET status=0, modified=? WHERE stockinventory_id=?",
                                   {at, check}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('stockinventory', ?, "
                                   "?)",
                                   {check, at}));
        QVERIFY(QTest::qWaitFor([&] { return now() > at; }, 5000));
        if (single && m_session)
            m_session->synccontroller()->dismissNotice(-1);
        QVERIFY2(single ? syncSingle(c) : run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        // Its user is told.
        const QString told =
            single ? m_session->synccontroller()->notices().join(QLatin1Char(' ')) : c.controller->noticemsg();
        QVERIFY2(told.contains(QLatin1String("on another device")), qPrintable(told));
        settle();
        QCOMPARE(m_server.storeRows("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).value(0),
                 QStringLiteral("0"));
        QCOMPARE(m_server.storeRows(count, {product}).value(0).toInt(), expected);
        for (const QString &epc : qAsConst(tags))
            QVERIFY2(m_server.storeRows(live, {epc}).value(0) == QLatin1String("1"), qPrintable("server: " + epc));
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(d.controller->unsentCount(), 0);
            QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=?", {check}).toInt(), 0);
            QVERIFY2(scalar(count, {product}).toInt() == expected, qPrintable(d.name));
            for (const QString &epc : qAsConst(tags))
                QVERIFY2(scalar(live, {epc}).toInt() == 1, qPrintable(d.name + ": " + epc));
        }
    }
};

RAVEL_TEST_MAIN(TestCountMovements)
#include "tst_countmovements.moc"
