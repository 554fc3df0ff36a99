// What changes a record's state happens once across devices. A desktop (A)
// and a handheld (H) at one shop, each with its own database, against the
// local server; H has not synced since the record came to both. Each does
// the same action through the models the pages use: an order cancelled with
// its stock returned, a shipment checked in, a transfer's shipment checked
// in, one tagged item sold. Whoever syncs first, and whether H sends the
// single message or the paged requests, the stock holds the action once on
// the server and on both devices, the server's history lines of the product
// chain, nothing is left unsent, and the device that came second is told.
// A sale returned to stock gives its tag back: a later scan finds it and a
// stock check counts it present. A sale taken back gives up its unit of
// the order (an order left with none is cancelled). Also: a take-back keeps what else changed
// on its rows, a device's own earlier sale is no claim, a lost answer or a
// fresh copy leaves the action to be met, one transfer request is accepted
// once, a packing meets a cancel, tags move with a shipment, what the
// user is told stays until seen, a return given up goes whole, and so does
// a cancel the server stored in part and refuses the rest of twice, and a
// step of a request or a shipment that another device took further is not
// written (B, a second desktop of the shop, asks for the stock and checks it
// too).
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "models/movements/ordermodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/singlemessage.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using SqlTest::exec;
using SqlTest::scalar;

// Units of a product sold by the live orders.
const char *const kSold = "SELECT IFNULL(SUM(qp.total), 0) FROM orders o JOIN quantityproducts qp ON "
                          "qp.quantity_id=o.quantity_id WHERE o.status=0 AND o.quantity_id<>0 AND qp.product_id=?";

namespace {

const int kShop = 1; // the demo's Kensington Shop

struct Device
{
    QString name;
    QString path;
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    RavelSyncController *controller = nullptr;
};

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

// Which act `told` says of tag `epc` came first, its sale (1) or a
// shipment's step (-1): the act a sentence names ahead of its "before" or
// "after". 0 where no sentence of the tag claims an order.
int claimedFirst(const QString &told, const QString &epc)
{
    static const QRegularExpression sentences(QStringLiteral("\\.(\\s|$)"));
    static const QRegularExpression order(QStringLiteral("\\b(before|after)\\b"));
    static const QRegularExpression act(QStringLiteral("\\b(sold|sale|packed|cancelled|checked in)\\b"));
    for (const QString &sentence : told.split(sentences)) {
        const QRegularExpressionMatch m = order.match(sentence);
        if (!sentence.contains(epc) || !m.hasMatch())
            continue;
        QString named;
        for (auto it = act.globalMatch(sentence.left(m.capturedStart())); it.hasNext();)
            named = it.next().captured(1);
        if (named.isEmpty())
            continue;
        const bool sale = named == QLatin1String("sold") || named == QLatin1String("sale");
        return (m.captured(1) == QLatin1String("before")) == sale ? 1 : -1;
    }
    return 0;
}

} // namespace

class TestOnceAcross : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    CuttingProxy m_proxy; // both devices reach the server through it
    quint16 m_closedPort = 0; // where nothing listens
    Device m_devices[2];
    AppSettings *m_app = nullptr;
    int m_tags = 0;
    QString m_told; // what the last sync told its user
    Device m_b;     // B, when a case uses it (deviceB())

    Device &device(QChar name) { return name == QLatin1Char('A') ? m_devices[0] : m_devices[1]; }

    bool use(Device &device)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            if (db.isOpen())
                db.close();
        }
        if (!Database::openDefault(device.path))
            return false;
        SessionState::setLastSynced(device.lastSynced);
        SessionState::setUserId(device.controller->user_id());
        LocalChanges::setAuthor(device.controller->user_id());
        return true;
    }

    bool run(Device &device, const QString &operation)
    {
        if (!use(device))
            return false;
        RavelSyncController &c = *device.controller;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, 0);
        if (!done.wait(60000) || (operation == "login" && c.processing() && !done.wait(60000)))
            return false;
        if (!c.lastOperationSucceeded()) {
            qWarning() << device.name << operation << "failed:" << c.errormsg();
            return false;
        }
        if (!c.rowsHeldBack())
            device.lastSynced = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
        m_told = c.noticemsg();
        return true;
    }

    // The single-message sync of `device`, until its reply is handled.
    bool runSingle(Device &device)
    {
        if (!use(device))
            return false;
        if (!runSingleMessage(*m_app, device.controller->user_id(), device.controller->device_id())) {
            qWarning() << device.name << "single message failed:" << m_app->errormsg();
            return false;
        }
        device.lastSynced = SessionState::lastSynced();
        m_told = m_app->successmsg();
        return true;
    }

    bool sync(Device &device, bool single) { return single ? runSingle(device) : run(device, "syncupload"); }

    // What the window shows as still to be seen, after the last sync of
    // `device` (the single message tells through the application's controller).
    QString notices(Device &device, bool single)
    {
        RavelSyncController *c = single ? m_app->synccontroller() : device.controller;
        const QString shown = c->notices().join(QLatin1Char(' '));
        return shown;
    }

    void dismissNotices()
    {
        m_app->synccontroller()->dismissNotice();
        for (Device &d : m_devices)
            d.controller->dismissNotice();
    }

    // `device` starts afresh, as after a kill: the process state goes and
    // its database (with `snapshot`, when given, in place of the file) is
    // opened again.
    bool restart(Device &device, const QString &snapshot = QString())
    {
        const int deviceId = device.controller->device_id();
        const int user = device.controller->user_id();
        delete device.controller;
        QSqlDatabase::database().close();
        if (!snapshot.isEmpty()) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(device.path + QLatin1String(suffix));
            if (!QFile::copy(snapshot, device.path))
                return false;
        }
        device.controller = new RavelSyncController(this);
        device.controller->setUsername(DevServerProcess::AdminUser);
        device.controller->setPassword(DevServerProcess::AdminPassword);
        device.controller->setDevice_id(deviceId);
        device.controller->setUser_id(user);
        return true;
    }

    // A sync of `device` killed as the message that takes an action's rows
    // of `table` (any table: "") is about to go, by the single message or
    // the paged upload (its rows noted as leaving, nothing sent): the
    // database as it was then, with its marks, is what the device starts
    // from again. The request itself never reaches the server.
    bool killedAsLeaving(Device &device, const QString &table, bool single)
    {
        const QString snapshot = m_dir.filePath(device.name + QStringLiteral("-killed.rvd"));
        QFile::remove(snapshot);
        bool taken = false;
        NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation op, QNetworkRequest &request) {
            if (taken || op != QNetworkAccessManager::PostOperation
                || request.url().path().contains(QLatin1String("syncupload")) == single)
                return;
            // The action's rows of the table are in the message (noted as
            // leaving or carried as it leaves).
            if (scalar("SELECT COUNT(*) FROM ravel_localoncerows WHERE (had & 6)<>0 AND (?='' OR tablename=?)",
                       {table.isNull() ? QStringLiteral("") : table, table})
                    .toInt()
                == 0)
                return;
            QSqlQuery copy(QSqlDatabase::database());
            taken = copy.exec(QStringLiteral("VACUUM INTO '%1'").arg(snapshot));
            if (!taken)
                qWarning() << "no snapshot:" << copy.lastError().text();
            QUrl nowhere = request.url();
            nowhere.setPort(m_closedPort);
            request.setUrl(nowhere);
        });
        const bool synced = sync(device, single);
        NetworkAccess::setRequestHook({});
        return !synced && taken && restart(device, snapshot);
    }

    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            for (Device &d : m_devices)
                QVERIFY2(run(d, "syncupload"), qPrintable(d.controller->errormsg()));
        }
    }

    int shown(Device &device, int product, int location = kShop)
    {
        if (!use(device))
            return -1;
        ProductQuantityTableModel m;
        m.loadLocation(location);
        return m.getQuantity(product);
    }

    int serverInt(const QString &sql, const QVariantList &values = {})
    {
        return m_server.storeRows(sql, values).value(0).toInt();
    }

    int serverTotal(int product, int location = kShop)
    {
        return serverInt("SELECT qp.total FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                         "WHERE l.location_id=? AND qp.product_id=?",
                         {location, product});
    }

    // A product the shop holds at least two of, one of its own for each case.
    int productFor(int row, int least = 2)
    {
        const QString held = QStringLiteral("FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                                            "WHERE l.location_id=? AND qp.total>=?");
        const int products = serverInt("SELECT COUNT(*) " + held, {kShop, least});
        if (products == 0)
            return 0;
        return serverInt("SELECT qp.product_id " + held + " ORDER BY qp.product_id LIMIT 1 OFFSET ?",
                         {kShop, least, row % products});
    }

    // Another location, the sender of shipments to the shop.
    int other() { return serverInt("SELECT MAX(location_id) FROM locations WHERE location_id<>? AND status=0", {kShop}); }

    // A new tag of `product` at the shop, as the label page makes it.
    QString newTag(Device &d, int product, int location = kShop)
    {
        if (!use(d))
            return QString();
        const QString epc =
            QStringLiteral("3E70A4B2%1").arg(quint64(0xA99000 + ++m_tags), 16, 16, QLatin1Char('0')).toUpper();
        const QString t = now();
        const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
        const qint64 item = scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
        if (!exec("INSERT INTO transponders (transponder_id, epc, status, created, createdby, modified, modifiedby) "
                  "VALUES (?, ?, 0, ?, 1, ?, 1)",
                  {tag, epc, t, t})
            || !exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created, "
                     "createdby, modified, modifiedby) VALUES (?, ?, ?, 0, ?, 1, ?, 1)",
                     {item, product, tag, t, t})
            || !RavelHelper::increaseStockByTags(location, {epc}))
            return QString();
        return epc;
    }

    // The shipment moved to `status` (2 packed, 5 checked in, 6 cancelled)
    // on the open device.
    bool moveShipment(int shipment, int status)
    {
        ShipmentModel s;
        s.setShipment_id(shipment);
        QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
        s.setShipmentstatus_id(status);
        s.save();
        return saved.count() == 1;
    }

    bool packShipment(int shipment) { return moveShipment(shipment, 2); }

    // A new shipment of two units of `product`, counted or scanned by
    // `epcs`, saved on the open device; its id, or 0.
    int newShipment(int sender, int recipient, int product, const QStringList &epcs = {})
    {
        ShipmentModel s;
        s.setSender(sender);
        s.setRecipient(recipient);
        if (epcs.isEmpty())
            s.quantities()->setQuantity(product, 2);
        else
            s.quantities()->addTags(epcs);
        if (s.quantities()->getQuantity(product) != 2)
            return 0;
        s.setShipmentstatus_id(1);
        QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
        s.save();
        return saved.count() == 1 ? s.shipment_id() : 0;
    }

    // The order cancelled with its stock returned, on the open device.
    bool cancelOrder(int order)
    {
        OrderModel o;
        o.setOrder_id(order);
        o.setReturnstockoncancel(true);
        QSignalSpy done(&o, &OrderModel::saveSuccessful);
        o.cancel();
        return done.count() == 1;
    }

    // The shop asks the other location for two of `product`, on the open
    // device; the request's id.
    int requestTransfer(int product)
    {
        StockTransferModel t;
        t.setSender_id(kShop);
        t.setState("PENDING");
        t.save();
        StockTransferRequestModel r;
        r.setStocktransfer_id(t.stocktransfer_id());
        r.setSender_id(kShop);
        r.setRecipient_id(other());
        r.setResponse("AWAITING RESPONSE");
        r.requestedquantity()->setQuantity(product, 2);
        r.save();
        return r.stocktransferrequest_id();
    }

    // The request accepted in full on the open device: the shipment the
    // answer made (0 if it named none), or -1 when it did not go through.
    int acceptTransfer(int request)
    {
        StockTransferRequestModel answer;
        answer.setStocktransferrequest_id(request);
        answer.acceptedquantity()->addFromExistingQuantity(answer.requestedquantity_id());
        answer.setResponse("ACCEPTED");
        QSignalSpy made(&answer, &StockTransferRequestModel::saveAndRedirect);
        answer.save();
        return made.count() == 1 ? made.first().at(1).toInt() : -1;
    }

    // Waits into the next second of the stamps, so that what is stamped
    // next is later than what was stamped before.
    bool nextSecond()
    {
        const QString at = RavelClock::storedNow();
        return QTest::qWaitFor([&at] { return RavelClock::storedNow() != at; }, 5000);
    }

    // B, the shop's second desktop, logged in by the first case that asks.
    Device &deviceB()
    {
        if (!m_b.controller) {
            m_b.name = QStringLiteral("B");
            QDir(m_dir.path()).mkpath(m_b.name);
            m_b.path = m_dir.filePath(QStringLiteral("B/ravel.rvd"));
            m_b.controller = new RavelSyncController(this);
            m_b.controller->setUsername(DevServerProcess::AdminUser);
            m_b.controller->setPassword(DevServerProcess::AdminPassword);
            // Its fresh copy drops the session's levels; a sync would load them.
            if (!run(m_b, "login") || !use(m_b) || !Permissions::loadLevels(m_b.controller->user_id()))
                qWarning() << "B did not log in:" << m_b.controller->errormsg();
        }
        return m_b;
    }

    // A step of transfer request `request` on the open device: "accept"
    // (in full), "decline", "delete" (the request) or "cancel transfer".
    bool stepRequest(const QString &step, int request)
    {
        if (step == "accept")
            return acceptTransfer(request) > 0;
        StockTransferRequestModel r;
        r.setStocktransferrequest_id(request);
        if (r.stocktransferrequest_id() != request || r.response() != QLatin1String("AWAITING RESPONSE"))
            return false;
        if (step == "decline") {
            r.setResponse("DECLINED");
            QSignalSpy done(&r, &StockTransferRequestModel::saveSuccessful);
            r.save();
            return done.count() == 1;
        }
        if (step == "delete") {
            QSignalSpy done(&r, &StockTransferRequestModel::saveSuccessful);
            r.cancel();
            return done.count() == 1;
        }
        StockTransferModel t;
        t.setStocktransfer_id(r.stocktransfer_id());
        QSignalSpy done(&t, &StockTransferModel::saveSuccessful);
        t.cancel();
        return done.count() == 1;
    }

    // A request made on A for `product` (a settled one of the case's own),
    // brought to both devices and accepted on each before either syncs.
    struct Accepted
    {
        int request = 0;
        int shipmentsBefore = 0; // the server's newest shipment before it
    };
    bool acceptedOnBoth(int product, Accepted *accepted)
    {
        if (!use(device('A')) || requestTransfer(product) <= 0)
            return false;
        settle();
        accepted->request = serverInt("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests");
        accepted->shipmentsBefore = serverInt("SELECT IFNULL(MAX(shipment_id), 0) FROM shipments");
        for (Device *d : {&device('A'), &device('H')}) {
            if (!use(*d) || acceptTransfer(accepted->request) < 0)
                return false;
        }
        return true;
    }

    // The newest history line on the server.
    qint64 lastLine()
    {
        return m_server.storeRows("SELECT IFNULL(MAX(locationhistoryproduct_id), 0) FROM locationhistoryproducts")
            .value(0)
            .toLongLong();
    }

    // A product of the case's own (`row`), with both devices settled; 0 if
    // the shop holds too few products with `least`.
    int settledProduct(int row, int least = 2)
    {
        const int product = productFor(row, least);
        if (product > 0)
            settle();
        return product;
    }

    // What a case works on: its product, the action's record made on A and
    // brought to both, the count before the action and the server's newest
    // history line then.
    struct Case
    {
        QString action;
        int product = 0;
        int record = 0;
        QString epc;
        int base = -1;
        qint64 firstLine = 0;
        QString sent; // the time H's message that made the record named
        int soldBefore = -1; // the product's units the live orders sold (kSold)
    };

    Case prepareCase(const QString &action, int row, int least = 2, bool madeOnH = false)
    {
        Case c;
        c.action = action;
        c.product = settledProduct(row, least);
        if (c.product <= 0)
            return c;
        c.base = madeOnH ? sentFromH(action, c.product, &c.record, &c.sent)
                         : prepare(action, c.product, &c.record, &c.epc);
        c.firstLine = lastLine();
        c.soldBefore = serverInt(QString::fromLatin1(kSold), {c.product});
        return c;
    }

    // The order made on H and sent by its single message, then brought to
    // A by its paged sync; H has not heard the server since. The count
    // the action starts from; `sent` is the time H's message named.
    int sentFromH(const QString &action, int product, int *record, QString *sent)
    {
        Device &h = device('H');
        if (action != "order" || !sell(h, product, 2))
            return -1;
        const int before = serverTotal(product);
        if (!runSingle(h))
            return -1;
        *sent = h.lastSynced;
        *record = serverInt("SELECT MAX(order_id) FROM orders");
        // A's sync names a second after H's last write.
        if (!QTest::qWaitFor([&h] { return RavelSyncController::msUntilSecondAfter(h.lastSynced) == 0; }, 5000)
            || !run(device('A'), "syncupload"))
            return -1;
        return serverTotal(product) == before - 2 ? serverTotal(product) : -1;
    }

    // Both devices settle and last hear the server in a second after its
    // last write: a single message then names a time after every write it
    // heard (the server tells writes apart by the second only).
    bool settledAfterWrites()
    {
        settle();
        if (QTest::currentTestFailed())
            return false;
        for (Device &d : m_devices) {
            if (!QTest::qWaitFor([&d] { return RavelSyncController::msUntilSecondAfter(d.lastSynced) == 0; }, 5000))
                return false;
        }
        for (Device &d : m_devices) {
            if (!run(d, "syncupload"))
                return false;
        }
        return true;
    }

    // The record the action works on, made on A and brought to both; the
    // count the action starts from.
    int prepare(const QString &action, int product, int *record, QString *epc)
    {
        Device &a = device('A');
        if (!use(a))
            return -1;
        if (action == "order") {
            OrderModel o;
            o.quantities()->setQuantity(product, 2);
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            if (saved.count() != 1)
                return -1;
            *record = o.order_id();
        } else if (action == "shipment") {
            *record = newShipment(other(), kShop, product);
            if (*record == 0 || !packShipment(*record))
                return -1;
        } else if (action == "transfer") {
            // The shop asks the other location; the answer makes the shipment.
            *record = acceptTransfer(requestTransfer(product));
            if (*record <= 0 || !packShipment(*record))
                return -1;
        } else {
            *epc = newTag(a, product);
            if (epc->isEmpty())
                return -1;
            // Its units sold untagged, the tag left live.
            if (action == "tag the shop counts none of" && !sell(a, product, shown(a, product)))
                return -1;
        }
        if (!settledAfterWrites())
            return -1;
        // The record keeps its key on the server: the server's copy replaced ours.
        if (action == "order")
            *record = serverInt("SELECT MAX(order_id) FROM orders");
        else if (action == "shipment" || action == "transfer")
            *record = serverInt("SELECT MAX(shipment_id) FROM shipments");
        return serverTotal(product);
    }

    bool act(Device &d, const QString &action, int product, int record, const QString &epc)
    {
        if (!use(d))
            return false;
        if (action == "order")
            return cancelOrder(record);
        if (action == "shipment" || action == "transfer") {
            ShipmentModel s;
            s.setShipment_id(record);
            return s.shipmentstatus_id() == 2 && moveShipment(record, 5);
        }
        if (action == "untag") {
            // Untagged on the untag page, its unit taken from the stock.
            ProductQuantityTableModel t;
            t.addTags({epc});
            if (t.getQuantity(product) != 1)
                return false;
            t.setRemovestockconfirm(true);
            return t.markTagsSold(true);
        }
        OrderModel o;
        o.quantities()->addTags({epc});
        if (o.quantities()->getQuantity(product) != 1)
            return false;
        o.setLocation_id(kShop);
        QSignalSpy done(&o, &OrderModel::saveSuccessful);
        o.save();
        return done.count() == 1;
    }

    bool act(Device &d, const Case &c) { return act(d, c.action, c.product, c.record, c.epc); }

    // The count is `expected` on the server (tagged + untagged too) and both
    // devices, and nothing waits to be sent.
    void verifyCount(int product, int expected)
    {
        QCOMPARE(serverTotal(product), expected);
        QCOMPARE(serverInt("SELECT qp.tagged+qp.untagged FROM quantityproducts qp JOIN locations l ON "
                           "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?",
                           {kShop, product}),
                 expected);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), expected);
            QCOMPARE(d.controller->unsentCount(), 0);
        }
    }

    // The count ends at `expected` as verifyCount() checks it, and the
    // server's lines of the product at the shop after `firstLine` chain
    // from `base` (or `linesFrom`, where the server holds a movement with
    // no line) to it.
    void verifyEnds(int product, int base, int expected, qint64 firstLine, int linesFrom = -1)
    {
        verifyCount(product, expected);
        if (QTest::currentTestFailed())
            return;
        const QStringList lines =
            m_server.storeRows("SELECT lp.old_quantity||','||lp.new_quantity||','||lp.variance FROM "
                               "locationhistoryproducts lp JOIN locationhistory h ON "
                               "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? "
                               "AND lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id",
                               {kShop, product, firstLine});
        int at = linesFrom >= 0 ? linesFrom : base;
        for (const QString &line : lines) {
            const QStringList v = line.split(QLatin1Char(','));
            QCOMPARE(v.size(), 3);
            QCOMPARE(v.at(0).toInt(), at);
            QCOMPARE(v.at(1).toInt() - v.at(0).toInt(), v.at(2).toInt());
            at = v.at(1).toInt();
        }
        QCOMPARE(at, expected);
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "40", "--iterations", "1000"}),
                 qPrintable(m_server.errorString() + m_server.output()));
        TestEnv::clearSettings();
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        QVERIFY(m_proxy.listen(quint16(QUrl(m_server.baseUrl()).port())));
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            m_closedPort = probe.serverPort();
        }
        settings.setValue("ravelurl", m_proxy.baseUrl());
        settings.setValue("location_id", kShop);
        settings.setValue("user_id", 1);
        m_app = new AppSettings;
        for (int i = 0; i < 2; ++i) {
            Device &d = m_devices[i];
            d.name = QStringLiteral("AH").at(i);
            QVERIFY(QDir(m_dir.path()).mkpath(d.name));
            d.path = m_dir.filePath(d.name + QStringLiteral("/ravel.rvd"));
            d.controller = new RavelSyncController(this);
            d.controller->setUsername(DevServerProcess::AdminUser);
            d.controller->setPassword(DevServerProcess::AdminPassword);
            QVERIFY2(run(d, "login"), qPrintable(d.controller->errormsg()));
            QVERIFY(d.controller->device_id() > 0);
        }
    }

    void init() { dismissNotices(); }

    void cleanupTestCase()
    {
        delete m_app;
        m_server.stop();
    }

    void doneOnBoth_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("first"); // the device that syncs first
        QTest::addColumn<bool>("single");   // H sends the single message
        QTest::addColumn<int>("moved");     // what the action moves, once
        QTest::addColumn<bool>("capped");   // the second's clock was found ahead of its lines
        QTest::addColumn<bool>("madeOnH");  // H made the record and sent it by the single message
        const struct
        {
            const char *action;
            int moved;
        } actions[] = {{"order", 2}, {"shipment", 2}, {"transfer", 2}, {"tag", -1},
                       // Each sale corrects the count up to the tag first.
                       {"tag the shop counts none of", 0}};
        for (const auto &a : actions) {
            for (const char *first : {"A", "H"}) {
                for (const bool single : {false, true}) {
                    QTest::addRow("%s on both, %s syncs first, H %s", a.action, first,
                                  single ? "single message" : "paged")
                        << QString::fromLatin1(a.action) << QString::fromLatin1(first) << single << a.moved << false
                        << false;
                }
            }
        }
        for (const auto &a : {actions[0], actions[3]}) {
            for (const bool single : {false, true})
                QTest::addRow("%s on both, A syncs first, H's lines capped, H %s", a.action,
                              single ? "single message" : "paged")
                    << QString::fromLatin1(a.action) << QStringLiteral("A") << single << a.moved << true << false;
        }
        // A heard H's sale, and its cancel, by the single message, names
        // the second the sale went up in: the cancel returns the count to
        // what it was before the sale.
        QTest::newRow("order made on H, on both, A names H's second, both single message")
            << QStringLiteral("order") << QStringLiteral("A") << true << 2 << false << true;
    }

    void doneOnBoth()
    {
        QFETCH(QString, action);
        QFETCH(QString, first);
        QFETCH(bool, single);
        QFETCH(int, moved);
        QFETCH(bool, capped);
        QFETCH(bool, madeOnH);
        static int row = 0;
        const Case c = prepareCase(action, row++, 2, madeOnH);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        Device &h = device('H');
        const bool tagSale = action.startsWith("tag");
        const int soldBefore = tagSale ? serverInt(QString::fromLatin1(kSold), {c.product}) : 0;
        QVERIFY(act(a, c));
        QVERIFY(act(h, c));
        QCOMPARE(shown(a, c.product), c.base + moved);
        QCOMPARE(shown(h, c.product), c.base + moved);

        Device &one = device(first.at(0));
        Device &two = first == "A" ? h : a;
        if (capped) {
            // The second's next answer finds its clock was ahead of what its
            // action stamped: its lines go up as made now. Its own lines of
            // the case, unsent, all capped, however long ago they were made.
            QVERIFY(use(two));
            const QString own = QStringLiteral("FROM locationhistoryproducts WHERE product_id=? AND "
                                               "locationhistoryproduct_id IN (SELECT rowkey FROM ravel_localchanges "
                                               "WHERE tablename='locationhistoryproducts' AND inserted=1)");
            QDateTime stamped =
                QDateTime::fromString(scalar("SELECT MIN(created) " + own, {c.product}).toString(), "yyyy-MM-dd HH:mm:ss");
            stamped.setTimeSpec(Qt::UTC);
            QVERIFY(stamped.isValid());
            const qint64 offset = RavelClock::serverOffsetMs();
            // The clock is found ahead of the earliest of them by a second.
            RavelClock::setServerOffsetMs(offset - (RavelClock::storedNowMs() - stamped.toMSecsSinceEpoch()) - 1000);
            QString error;
            QVERIFY2(CountMovements::capAhead(&error), qPrintable(error));
            RavelClock::setServerOffsetMs(offset);
            const int lines = scalar("SELECT COUNT(*) " + own, {c.product}).toInt();
            QVERIFY(lines > 0);
            QCOMPARE(scalar("SELECT COUNT(*) " + own + " AND modified<created", {c.product}).toInt(), lines);
        }
        // A's clock is found fast by the answer to the download that goes
        // before its cancel: its last sync falls back into the second H's
        // sale went up in, earlier than that download's time.
        bool shaved = false;
        if (madeOnH)
            a.lastSynced = c.sent;
        const QMetaObject::Connection shave = connect(m_app, &AppSettings::lastSyncedChanged, this, [&] {
            if (madeOnH && !std::exchange(shaved, true))
                SessionState::setLastSynced(c.sent, SessionState::lastSyncedEcho());
        });
        QVERIFY(sync(one, (single && &one == &h) || madeOnH));
        disconnect(shave);
        QCOMPARE(shaved, madeOnH);
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        QVERIFY(sync(two, single && &two == &h));
        const QString told = m_told;
        QVERIFY2(told.contains("already"), qPrintable(told));
        settle();
        // Still on screen after the syncs that followed.
        QVERIFY2(notices(two, single && &two == &h).contains("already"), qPrintable(notices(two, single && &two == &h)));
        QVERIFY(!notices(one, false).contains("already"));
        dismissNotices();
        verifyEnds(c.product, c.base, c.base + moved, c.firstLine);
        if (action == "shipment" || action == "transfer") {
            QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=5",
                               {c.record}),
                     1);
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                ShipmentModel s;
                s.setShipment_id(c.record);
                QCOMPARE(s.shipmentstatus_id(), 5);
                QVERIFY(s.checkedin());
            }
        } else if (action == "order") {
            QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
        } else {
            QCOMPARE(serverInt("SELECT status FROM transponders WHERE epc=?", {c.epc}), 1);
        }
        if (tagSale) {
            // The sale taken back is no sale: one unit sold, on the server
            // and every device, as a manager adds up the live orders.
            QVector<int> sold{serverInt(QString::fromLatin1(kSold), {c.product})};
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                sold << scalar(QString::fromLatin1(kSold), {c.product}).toInt();
            }
            QCOMPARE(sold, QVector<int>(sold.size(), soldBefore + 1));
        }
        if (QByteArray(QTest::currentDataTag()) == "shipment on both, A syncs first, H paged")
            qInfo() << "a second check-in of one shipment told H:" << told;
    }

    // H's order sells a tag A sold first, and maybe more: taken back, the
    // order gives up that unit alone and stays a sale of the rest; one left
    // with none is cancelled. What a manager adds up as sold left the shop,
    // once, on the server and both devices.
    void takenBackSaleLeavesItsOrder_data()
    {
        QTest::addColumn<QString>("order"); // what H's order holds
        QTest::addColumn<QString>("mishap");
        QTest::addColumn<bool>("single"); // H sends the single message
        const char *orders[] = {"the tag alone", "the tag and a unit of another product",
                                "the tag and another tag of its product"};
        for (const char *order : orders) {
            for (const bool single : {false, true})
                QTest::addRow("%s, H %s", order, single ? "single message" : "paged")
                    << QString::fromLatin1(order) << QString() << single;
            // Its message stored the sale, the answer lost: what the server
            // holds of the order goes back by changes that go up.
            QTest::addRow("%s, H's single message's answer cut", order)
                << QString::fromLatin1(order) << QStringLiteral("answer cut") << true;
        }
        for (const char *order : {orders[0], orders[1]})
            QTest::addRow("%s, H killed as its single message leaves before A syncs", order)
                << QString::fromLatin1(order) << QStringLiteral("kill single") << true;
        // H's fresh copy holds A's sale: the carried sale is taken back as
        // the copy comes in. Another fresh copy, or a kill, before H's next
        // sync leaves the order's give-up as it was written.
        for (const char *order : {orders[0], orders[1]})
            QTest::addRow("%s, taken back by H's fresh copy, then another fresh copy", order)
                << QString::fromLatin1(order) << QStringLiteral("fresh copy, copy again") << false;
        QTest::addRow("%s, taken back by H's fresh copy, then H killed, H single message", orders[0])
            << QString::fromLatin1(orders[0]) << QStringLiteral("fresh copy, kill") << true;
        // The clerk's sale, taken back at the manager's sync: the order's
        // changes are the clerk's, whoever's sync wrote them.
        for (const bool single : {false, true})
            QTest::addRow("%s, sold by the clerk, H %s", orders[1], single ? "single message" : "paged")
                << QString::fromLatin1(orders[1]) << QStringLiteral("clerk") << single;
    }

    void takenBackSaleLeavesItsOrder()
    {
        QFETCH(QString, order);
        QFETCH(QString, mishap);
        QFETCH(bool, single);
        static int row = 20;
        row += 2;
        Device &a = device('A');
        Device &h = device('H');
        const int product = productFor(row);
        const int other = productFor(row + 1);
        QVERIFY(product > 0 && other > 0 && other != product);
        const bool twoTags = order.contains("another tag");
        const bool otherProduct = order.contains("another product");
        QStringList epcs{newTag(a, product)};
        if (twoTags)
            epcs << newTag(a, product);
        QVERIFY(!epcs.contains(QString()));
        QVERIFY(settledAfterWrites());
        const int base = serverTotal(product);
        const int otherBase = serverTotal(other);
        const qint64 firstLine = lastLine();
        const QString sold = QString::fromLatin1(kSold);
        const int soldBefore = serverInt(sold, {product});
        const int otherSoldBefore = serverInt(sold, {other});
        const QString newest = QStringLiteral("SELECT IFNULL(MAX(order_id), 0) FROM orders");
        const int ordersBefore = serverInt(newest);

        QVERIFY(act(a, "tag", product, 0, epcs.first()));
        QVERIFY(use(h));
        const int clerk = mishap == "clerk" ? serverInt("SELECT user_id FROM users WHERE name='Shop Clerk'") : 0;
        if (mishap == "clerk") {
            QVERIFY(clerk > 0 && clerk != h.controller->user_id());
            SessionState::setUserId(clerk);
            QVERIFY(LocalChanges::setAuthor(clerk));
        }
        {
            OrderModel o;
            o.quantities()->addTags(epcs);
            if (otherProduct)
                o.quantities()->setQuantity(other, 1);
            QCOMPARE(o.quantities()->getQuantity(product), int(epcs.size()));
            o.setLocation_id(kShop);
            QSignalSpy done(&o, &OrderModel::saveSuccessful);
            o.save();
            QCOMPARE(done.count(), 1);
        }
        // Killed as its message leaves, before A synced: nothing of it went.
        if (mishap == "kill single")
            QVERIFY(killedAsLeaving(h, QString(), true));
        QVERIFY(sync(a, false));
        if (mishap == "answer cut") {
            const int cuts = m_proxy.cuts();
            m_proxy.armWhen("POST / ", 0, [&] { return serverInt(newest) > ordersBefore + 1; });
            QVERIFY(!sync(h, true));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        }
        const bool copied = mishap.startsWith("fresh copy");
        if (copied) {
            QVERIFY2(run(h, "newcopy"), qPrintable(h.controller->errormsg()));
            // Taken back as the copy came in: H's figures hold it already.
            QVERIFY(use(h));
            QCOMPARE((QVector<int>{scalar(kSold, {product}).toInt(), scalar(kSold, {other}).toInt()}),
                     (QVector<int>{soldBefore + 1 + int(twoTags), otherSoldBefore + int(otherProduct)}));
            if (mishap.endsWith("copy again"))
                QVERIFY2(run(h, "newcopy"), qPrintable(h.controller->errormsg()));
            else
                QVERIFY(restart(h));
        }
        QVERIFY(sync(h, single));
        const QString told = notices(h, single);
        QVERIFY2(told.contains("already"), qPrintable(told));
        if (clerk != 0) {
            QVERIFY(use(h));
            const QString others = QStringLiteral(
                "SELECT COUNT(*) FROM ravel_localchanges c JOIN orders o ON o.createdby=? AND ((c.tablename='orders' "
                "AND c.rowkey=o.order_id) OR (c.tablename='quantityproducts' AND c.rowkey IN (SELECT "
                "quantityproduct_id FROM quantityproducts WHERE quantity_id=o.quantity_id))) WHERE c.author<>?");
            QCOMPARE(scalar(others, {clerk, clerk}).toString(), QStringLiteral("0"));
            QVERIFY(scalar("SELECT COUNT(*) FROM ravel_localchanges WHERE author=?", {clerk}).toInt() > 0);
            // They go up as the clerk's sync would send them.
            QVERIFY(exec("UPDATE ravel_localchanges SET author=? WHERE author=?", {h.controller->user_id(), clerk}));
            QVERIFY(sync(h, single));
            // What it told of the clerk's changes goes with a fresh start.
            QVERIFY(restart(h));
        }
        settle();
        dismissNotices();

        // A's order and H's, by key: its state and the units it holds.
        const QString orders = QStringLiteral(
            "SELECT o.status||':'||IFNULL(SUM(qp.total), 0)||':'||(o.modifiedby=o.createdby) FROM orders o LEFT JOIN "
            "quantityproducts qp ON qp.quantity_id=o.quantity_id WHERE o.order_id>? GROUP BY o.order_id ORDER BY "
            "o.order_id");
        const bool rest = twoTags || otherProduct;
        const QStringList expected{QStringLiteral("0:1:1"), rest ? QStringLiteral("0:1:1") : QStringLiteral("1:0:1")};
        QCOMPARE(m_server.storeRows(orders, {ordersBefore}), expected);
        const QVector<int> soldNow{soldBefore + 1 + int(twoTags), otherSoldBefore + int(otherProduct)};
        QCOMPARE((QVector<int>{serverInt(sold, {product}), serverInt(sold, {other})}), soldNow);
        const int taken = serverInt(newest);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QStringList here;
            QSqlQuery q(QSqlDatabase::database());
            QVERIFY(q.prepare(orders));
            q.addBindValue(ordersBefore);
            QVERIFY(q.exec());
            while (q.next())
                here << q.value(0).toString();
            QCOMPARE(here, expected);
            QCOMPARE((QVector<int>{scalar(sold, {product}).toInt(), scalar(sold, {other}).toInt()}), soldNow);
            // The order's page lists what it still sold.
            OrderModel o;
            o.setOrder_id(taken);
            QCOMPARE(o.quantities()->getQuantity(product), int(twoTags));
            QCOMPARE(o.quantities()->getQuantity(other), int(otherProduct));
        }
        verifyEnds(product, base, base - 1 - int(twoTags), firstLine);
        verifyCount(other, otherBase - int(otherProduct));
    }

    // A sale of `quantity` untagged units of `product` at the shop.
    bool sell(Device &d, int product, int quantity)
    {
        if (!use(d))
            return false;
        OrderModel o;
        o.quantities()->setQuantity(product, quantity);
        o.setLocation_id(kShop);
        QSignalSpy done(&o, &OrderModel::saveSuccessful);
        o.save();
        return done.count() == 1;
    }

    // A count typed at the shop, as the stock page saves it.
    bool typeTotal(Device &d, int product, int total)
    {
        if (!use(d))
            return false;
        ProductQuantityTableModel m;
        m.loadLocation(kShop);
        QSignalSpy saved(&m, &ProductQuantityTableModel::saveSuccessful);
        m.setQuantity(product, total);
        m.save();
        return saved.count() == 1;
    }

    // A second device's cancel, taken back at its sync, leaves what else it
    // changed on the same stock row: a sale made there first, a count typed
    // there first, or a sale made there after the cancel.
    void takeBackKeepsAnEarlierSale_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("single");
        for (const char *before : {"sale", "typed count", "later sale"}) {
            for (const bool single : {false, true})
                QTest::addRow("%s, %s", before, single ? "single message" : "paged")
                    << QString::fromLatin1(before) << single;
        }
    }

    void takeBackKeepsAnEarlierSale()
    {
        QFETCH(QString, before);
        QFETCH(bool, single);
        static int row = 20;
        // One left to sell once the order took two.
        const Case c = prepareCase("order", row++, 3);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 1);
        Device &a = device('A');
        Device &h = device('H');
        QVERIFY(act(a, c));
        QVERIFY(sync(a, false));
        // The sale takes one; the count typed reads five more than H knew.
        const int typed = c.base + 5;
        const bool sale = before != "typed count";
        if (before != "later sale")
            QVERIFY(sale ? sell(h, c.product, 1) : typeTotal(h, c.product, typed));
        const int ends = sale ? c.base + 2 - 1 : typed;
        QVERIFY(act(h, c));
        if (before == "later sale")
            QVERIFY(sell(h, c.product, 1));
        QCOMPARE(shown(h, c.product), sale ? c.base + 1 : typed + 2);
        QVERIFY(sync(h, single));
        QVERIFY2(m_told.contains("already"), qPrintable(m_told));
        QVERIFY2(notices(h, single).contains("already"), qPrintable(notices(h, single)));
        settle();
        // Told at that sync, still there after the next ones.
        QVERIFY(notices(h, single).contains("already"));
        dismissNotices();
        verifyEnds(c.product, c.base, ends, c.firstLine);
        QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
    }

    // One device sells a tag, takes the sale back with a return and sells
    // the tag again: its own earlier sale is no other device's.
    void resaleOfAReturnedTag_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("paged") << false;
        QTest::newRow("single message") << true;
    }

    void resaleOfAReturnedTag()
    {
        QFETCH(bool, single);
        static int row = 30;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &h = device('H');
        const QString epc = newTag(h, product);
        QVERIFY(!epc.isEmpty());
        settle();
        const int base = serverTotal(product);
        QVERIFY(act(h, "tag", product, 0, epc));
        QVERIFY(sync(h, single));
        const int order = serverInt("SELECT MAX(order_id) FROM orders");
        QVERIFY(use(h));
        QVERIFY(cancelOrder(order));
        QCOMPARE(shown(h, product), base);
        QVERIFY(act(h, "tag", product, 0, epc));
        QVERIFY(sync(h, single));
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        QCOMPARE(notices(h, single), QString());
        settle();
        verifyCount(product, base - 1);
        QCOMPARE(serverInt("SELECT status FROM transponders WHERE epc=?", {epc}), 1);
        QCOMPARE(serverInt("SELECT pi.status FROM productinstances pi JOIN transponders t ON "
                           "t.transponder_id=pi.transponder_id WHERE t.epc=?",
                           {epc}),
                 1);
    }

    // H sells a tag, returns the sale to stock and sells the tag again, all
    // unsent; A sold the tag first. H's sales are taken back with what they
    // wrote on the tag's rows, the return that undid the first with them:
    // the tag left the stock once, by A's sale.
    void tagTakenBackOverAReturn_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("H paged") << false;
        QTest::newRow("H single message") << true;
    }

    void tagTakenBackOverAReturn()
    {
        QFETCH(bool, single);
        static int row = 35;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const QString epc = newTag(a, product);
        QVERIFY(!epc.isEmpty());
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        QVERIFY(act(h, "tag", product, 0, epc));
        QVERIFY(use(h));
        QVERIFY(cancelOrder(scalar("SELECT MAX(order_id) FROM orders").toInt()));
        QCOMPARE(shown(h, product), base);
        QVERIFY(act(h, "tag", product, 0, epc));
        QCOMPARE(shown(h, product), base - 1);
        QVERIFY(act(a, "tag", product, 0, epc));
        QVERIFY(sync(a, false));
        QVERIFY(sync(h, single));
        QVERIFY2(m_told.contains("already sold"), qPrintable(m_told));
        QVERIFY(notices(h, single).contains("already sold"));
        dismissNotices();
        settle();
        verifyEnds(product, base, base - 1, firstLine);
        Case c;
        c.action = QStringLiteral("tag");
        c.epc = epc;
        verifyState(c);
    }

    // One transfer request accepted on both devices makes one shipment: the
    // second acceptance goes with the shipment it made, and its user is told.
    void transferAcceptedOnBoth_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("single");
        for (const char *first : {"A", "H"}) {
            for (const bool single : {false, true})
                QTest::addRow("%s syncs first, H %s", first, single ? "single message" : "paged")
                    << QString::fromLatin1(first) << single;
        }
    }

    void transferAcceptedOnBoth()
    {
        QFETCH(QString, first);
        QFETCH(bool, single);
        static int row = 40;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Accepted accepted;
        QVERIFY(acceptedOnBoth(product, &accepted));
        const int request = accepted.request;
        const int shipmentsBefore = accepted.shipmentsBefore;
        const int base = serverTotal(product);
        Device &one = device(first.at(0));
        Device &two = first == "A" ? h : a;
        QVERIFY(sync(one, single && &one == &h));
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        QVERIFY(sync(two, single && &two == &h));
        const QString told = m_told;
        QVERIFY2(told.contains("already accepted"), qPrintable(told));
        QVERIFY(notices(two, single && &two == &h).contains("already accepted"));
        dismissNotices();
        settle();
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}), 1);
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        // No history of the shipment that went.
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id>? AND shipment_id<>?",
                           {shipmentsBefore, shipment}),
                 0);
        QCOMPARE(serverTotal(product), base);
        for (Device &d : m_devices) {
            QCOMPARE(d.controller->unsentCount(), 0);
            QVERIFY(use(d));
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}).toInt(), 1);
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 1);
            QCOMPARE(s.quantities()->getQuantity(product), 2);
            StockTransferRequestModel r;
            r.setStocktransferrequest_id(request);
            QCOMPARE(r.response(), QString("ACCEPTED"));
            QCOMPARE(shown(d, product), base);
        }
        if (QByteArray(QTest::currentDataTag()) == "A syncs first, H paged")
            qInfo() << "a second acceptance of one request told H:" << told;
    }

    // Both accept one request; A's answer is cut (after its first page, or
    // with every page stored); H syncs, then A: one shipment remains, and
    // whoever met the other's acceptance is told.
    void transferAcceptedAfterACut_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("single");
        for (const char *cut : {"first page", "shipment's page", "completion", "kill", "kill single"}) {
            const QString mishap = qstrcmp(cut, "kill") == 0          ? QStringLiteral("A killed as its shipments page leaves")
                                   : qstrcmp(cut, "kill single") == 0 ? QStringLiteral("A killed as its single message leaves")
                                                                      : QStringLiteral("A's %1 cut").arg(QLatin1String(cut));
            for (const bool single : {false, true})
                QTest::addRow("%s, H %s", qPrintable(mishap), single ? "single message" : "paged")
                    << QString::fromLatin1(cut) << single;
        }
    }

    void transferAcceptedAfterACut()
    {
        QFETCH(QString, cut);
        QFETCH(bool, single);
        static int row = 45;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Accepted accepted;
        QVERIFY(acceptedOnBoth(product, &accepted));
        const int request = accepted.request;
        const int shipmentsBefore = accepted.shipmentsBefore;
        const int cuts = m_proxy.cuts();
        const bool killed = cut.startsWith("kill");
        if (killed)
            QVERIFY(killedAsLeaving(a, cut == "kill" ? QStringLiteral("shipments") : QString(), cut == "kill single"));
        else if (cut == "shipment's page")
            // The server holds A's shipment, not yet the request's answer.
            m_proxy.armWhen("POST /syncapi/syncupload/", 0, [&] {
                return serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}) > 0;
            });
        else
            m_proxy.arm(cut == "first page" ? "POST /syncapi/syncupload/" : "POST /syncapi/synccomplete/", 0);
        if (!killed) {
            QVERIFY(!sync(a, false));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        } else {
            QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}), 0);
        }
        QVERIFY(sync(h, single));
        const bool hTold = m_told.contains("already accepted");
        QVERIFY(sync(a, false));

        QVERIFY2(m_told.contains("already accepted") != hTold, qPrintable(m_told));
        dismissNotices();
        settle();
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}), 1);
        // Killed before its shipment went, A sent none up, not even deleted;
        // H's acceptance met nothing, A's met H's.
        if (killed) {
            QVERIFY(!hTold);
            QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}), 1);
        }
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments WHERE status=0");
        QCOMPARE(m_server.storeRows("SELECT response FROM stocktransferrequests WHERE stocktransferrequest_id=?", {request})
                     .value(0),
                 QString("ACCEPTED"));
        // The shipment's set holds the two units once, on the server too.
        QCOMPARE(serverInt("SELECT IFNULL(SUM(qp.total), 0) FROM shipments s JOIN quantityproducts qp ON "
                           "qp.quantity_id=s.quantity_id WHERE s.shipment_id=? AND qp.product_id=?",
                           {shipment, product}),
                 2);
        for (Device &d : m_devices) {
            QCOMPARE(d.controller->unsentCount(), 0);
            QVERIFY(use(d));
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}).toInt(), 1);
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 1);
            QCOMPARE(s.quantities()->getQuantity(product), 2);
        }
    }

    // The answer to the first page of A's check-in upload is lost; H, which
    // had not heard, checks in too and syncs; A's next sync meets H's state:
    // the shipment counts in once everywhere and one device is told.
    void lostReplyThenTheOtherDevice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("cut");  // the answer A loses, or where A is killed
        QTest::addColumn<bool>("single"); // H sends the single message
        const struct
        {
            const char *name;
            const char *action;
            int moved;
        } actions[] = {{"shipment checked in", "shipment", 2},
                       {"transfer's shipment checked in", "transfer", 2},
                       {"order cancelled with return", "order", 2},
                       {"tag untagged with removal", "untag", -1},
                       {"tag sold by the order page", "tag", -1}};
        for (const auto &a : actions) {
            const bool checkIn = qstrcmp(a.action, "shipment") == 0 || qstrcmp(a.action, "transfer") == 0;
            for (const char *cut : {"first page", "shipment's page", "count's page", "completion", "single message",
                                    "kill", "kill at record", "kill single"}) {
                // A check-in's count goes in a page of its own after the
                // shipment's; killed as the shipment's page, or the single
                // message, leaves, none of the action went.
                if ((qstrcmp(cut, "shipment's page") == 0 || qstrncmp(cut, "kill", 4) == 0) && !checkIn)
                    continue;
                const QString mishap = qstrcmp(cut, "kill") == 0 ? QStringLiteral("A killed as its count's page leaves")
                                       : qstrcmp(cut, "kill at record") == 0
                                           ? QStringLiteral("A killed as its shipments page leaves")
                                       : qstrcmp(cut, "kill single") == 0
                                           ? QStringLiteral("A killed as its single message leaves")
                                           : QStringLiteral("A's %1 cut").arg(QLatin1String(cut));
                for (const bool single : {false, true})
                    QTest::addRow("%s, %s, H %s", a.name, qPrintable(mishap), single ? "single message" : "paged")
                        << QString::fromLatin1(a.action) << a.moved << QString::fromLatin1(cut) << single;
            }
        }
    }

    // Whether the server holds the case's record in the state its action gives it.
    bool serverHoldsState(const Case &c)
    {
        if (c.action == "shipment" || c.action == "transfer")
            return serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=5",
                             {c.record})
                   > 0;
        if (c.action == "order")
            return serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}) == 1;
        return serverInt("SELECT status FROM transponders WHERE epc=?", {c.epc}) != 0;
    }

    // The case's record holds its action's state once, on the server and
    // both devices; a tag's rows agree that it left the stock.
    void verifyState(const Case &c)
    {
        if (c.action == "shipment" || c.action == "transfer") {
            QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=5",
                               {c.record}),
                     1);
            // The shipment itself stays (a take-back never deletes it).
            QCOMPARE(serverInt("SELECT status FROM shipments WHERE shipment_id=?", {c.record}), 0);
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(scalar("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=5",
                                {c.record})
                             .toInt(),
                         1);
                QCOMPARE(scalar("SELECT status FROM shipments WHERE shipment_id=?", {c.record}).toInt(), 0);
            }
        } else if (c.action == "order") {
            QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(scalar("SELECT status FROM orders WHERE order_id=?", {c.record}).toInt(), 1);
            }
        } else {
            // Transponder and product instance none live, nor the shop's
            // tag row: sold or untagged, the tag leaves the shop's set.
            const QString live = QStringLiteral(
                "SELECT (t.status=0)+(pi.status=0)+? * IFNULL((SELECT SUM(qt.status=0) FROM quantitytags qt JOIN "
                "locations l ON l.quantity_id=qt.quantity_id WHERE l.location_id=? AND "
                "qt.productinstance_id=pi.productinstance_id), 0) FROM transponders t JOIN productinstances pi ON "
                "pi.transponder_id=t.transponder_id WHERE t.epc=?");
            const int untag = 1;
            QCOMPARE(serverInt(live, {untag, kShop, c.epc}), 0);
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                QCOMPARE(scalar(live, {untag, kShop, c.epc}).toInt(), 0);
            }
        }
    }

    void lostReplyThenTheOtherDevice()
    {
        QFETCH(QString, action);
        QFETCH(int, moved);
        QFETCH(QString, cut);
        QFETCH(bool, single);
        static int row = 50;
        const Case c = prepareCase(action, row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        Device &h = device('H');
        QVERIFY(act(a, c));
        const int cuts = m_proxy.cuts();
        // Killed as the count's page was about to go: the server holds what
        // the pages before it carried, as after a cut first page. Killed as
        // the record's page or the single message was: it holds nothing.
        const bool killed = cut.startsWith("kill");
        if (killed) {
            const QString table = cut == "kill single" ? QString()
                                  : cut == "kill"       ? QStringLiteral("quantityproducts")
                                                        : QStringLiteral("shipments");
            QVERIFY(killedAsLeaving(a, table, cut == "kill single"));
        } else if (cut == "first page") {
            m_proxy.arm("POST /syncapi/syncupload/", 0);
        } else if (cut == "completion") {
            // Every page stored; the answer to the completion is lost.
            m_proxy.arm("POST /syncapi/synccomplete/", 0);
        } else if (cut == "shipment's page") {
            // The page that stored A's write of the shipment itself.
            const QString modified = m_server.storeRows("SELECT modified FROM shipments WHERE shipment_id=?", {c.record}).value(0);
            m_proxy.armWhen("POST /syncapi/syncupload/", 0, [&, modified] {
                return m_server.storeRows("SELECT modified FROM shipments WHERE shipment_id=?", {c.record}).value(0)
                       != modified;
            });
        } else if (cut == "count's page") {
            // The page that moved the shop's count on the server; the pages
            // after it do not go.
            m_proxy.armWhen("POST /syncapi/syncupload/", 0, [&] { return serverTotal(c.product) != c.base; });
        } else {
            // The message that goes up (one that brings the server's state
            // down may go first).
            m_proxy.armWhen("POST / ", 0, [&] { return serverTotal(c.product) != c.base; });
        }
        if (!killed) {
            QVERIFY(!sync(a, cut == "single message"));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        }
        const bool countLeft = cut != "first page" && cut != "shipment's page" && !killed;
        if (countLeft || killed)
            QCOMPARE(serverTotal(c.product), countLeft ? c.base + moved : c.base);
        if (killed && cut != "kill")
            QVERIFY(!serverHoldsState(c));
        // Whoever meets the other's state is told: H, when what reached the
        // server held A's; otherwise A, at its next sync.
        const bool stateLeft = serverHoldsState(c);
        QVERIFY(act(h, c));
        QVERIFY(sync(h, single));
        QCOMPARE(m_told.contains("already"), stateLeft);
        QVERIFY(sync(a, false));
        QVERIFY2(m_told.contains("already") != stateLeft, qPrintable(m_told));
        QVERIFY(notices(stateLeft ? h : a, stateLeft && single).contains("already"));
        QVERIFY(!notices(stateLeft ? a : h, !stateLeft && single).contains("already"));
        dismissNotices();
        settle();
        // A's count stored without its history line: the lines chain from
        // there, A's own line turned into that of its moving back.
        const bool countAlone = !stateLeft && countLeft;
        verifyEnds(c.product, c.base, c.base + moved, c.firstLine, countAlone ? c.base + moved : -1);
        verifyState(c);
        if (action == "tag") {
            // One sale of the tag, whichever device's stands.
            QVector<int> sold{serverInt(QString::fromLatin1(kSold), {c.product})};
            for (Device &d : m_devices) {
                QVERIFY(use(d));
                sold << scalar(QString::fromLatin1(kSold), {c.product}).toInt();
            }
            QCOMPARE(sold, QVector<int>(sold.size(), c.soldBefore + 1));
        }
    }

    // H does what A did and synced, then takes a fresh copy before its own
    // sync: the action carried across the copy still meets A's.
    void carriedAcrossAFreshCopy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("moved");
        QTest::newRow("order cancelled with return") << "order" << 2;
        QTest::newRow("shipment checked in") << "shipment" << 2;
    }

    void carriedAcrossAFreshCopy()
    {
        QFETCH(QString, action);
        QFETCH(int, moved);
        static int row = 60;
        const Case c = prepareCase(action, row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        Device &h = device('H');
        QVERIFY(act(a, c));
        QVERIFY(sync(a, false));
        QVERIFY(act(h, c));
        QVERIFY2(run(h, "newcopy"), qPrintable(h.controller->errormsg()));
        QVERIFY(sync(h, false));
        QVERIFY2(notices(h, false).contains("already"), qPrintable(notices(h, false) + " / " + m_told));
        dismissNotices();
        settle();
        verifyEnds(c.product, c.base, c.base + moved, c.firstLine);
    }

    // With sales taken from planogram areas, one tag sold on both devices:
    // the take-back on the second gives the unit back to the area's set too.
    void tagSoldTwiceFromAnArea()
    {
        const int product = settledProduct(70);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const QString sold = newTag(a, product);
        const QString kept = newTag(a, product);
        QVERIFY(!sold.isEmpty() && !kept.isEmpty());
        QVERIFY(use(a));
        const QString t = now();
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        QVERIFY(exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES (?, "
                     "'planogramactual', ?, 1, ?, 1)",
                     {set, t, t}));
        QVERIFY(exec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, untagged, "
                     "created, createdby, modified, modifiedby) SELECT IFNULL(MAX(quantityproduct_id), 0) + 1, ?, ?, 2, "
                     "2, 0, ?, 1, ?, 1 FROM quantityproducts",
                     {set, product, t, t}));
        for (const QString &epc : {sold, kept}) {
            QVERIFY(exec("INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, created, "
                         "createdby, modified, modifiedby) SELECT (SELECT IFNULL(MAX(quantitytag_id), 0) + 1 FROM "
                         "quantitytags), ?, pi.productinstance_id, 0, ?, 1, ?, 1 FROM productinstances pi JOIN "
                         "transponders tr ON tr.transponder_id=pi.transponder_id WHERE tr.epc=?",
                         {set, t, t, epc}));
        }
        QVERIFY(exec("INSERT INTO areas (area_id, location_id, title, actualquantity_id, status, created, createdby, "
                     "modified, modifiedby) SELECT IFNULL(MAX(area_id), 0) + 1, ?, 'Till Shelf', ?, 0, ?, 1, ?, 1 FROM "
                     "areas",
                     {kShop, set, t, t}));
        settle();
        const int serverSet = serverInt("SELECT actualquantity_id FROM areas WHERE title='Till Shelf' AND location_id=?",
                                        {kShop});
        QVERIFY(serverSet > 0);
        const auto areaTotal = [&](bool onServer) {
            const QString sql = QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN areas ar ON "
                                               "ar.actualquantity_id=qp.quantity_id WHERE ar.title='Till Shelf' AND "
                                               "qp.product_id=?");
            return onServer ? serverInt(sql, {product}) : scalar(sql, {product}).toInt();
        };
        QCOMPARE(areaTotal(true), 2);
        const int base = serverTotal(product);
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("planogramfromsales", true);
        settings.sync();
        const bool sales = act(a, "tag", product, 0, sold) && act(h, "tag", product, 0, sold);
        settings.remove("planogramfromsales");
        settings.sync();
        QVERIFY(sales);
        QVERIFY(sync(a, false));
        QVERIFY(sync(h, false));
        QVERIFY2(m_told.contains("already"), qPrintable(m_told));
        dismissNotices();
        settle();
        QCOMPARE(serverTotal(product), base - 1);
        QCOMPARE(areaTotal(true), 1);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), base - 1);
            QCOMPARE(areaTotal(false), 1);
            QCOMPARE(d.controller->unsentCount(), 0);
        }
    }

    // A planogram area's count changed by one user, then by another on a
    // clock found ahead at the next answer: the cap stamps the row as made
    // then, and each column stays its last writer's, whoever's session the
    // answer came in (the first user's column goes up under the first, the
    // rest under the second).
    void cappedRowKeepsItsAuthors_data()
    {
        QTest::addColumn<bool>("firstCaps"); // the answer comes in the first user's session
        QTest::newRow("capped in the second user's session") << false;
        QTest::newRow("capped in the first user's session") << true;
    }

    void cappedRowKeepsItsAuthors()
    {
        QFETCH(bool, firstCaps);
        static int row = 90;
        const int product = settledProduct(row);
        QVERIFY(product > 0);
        Device &a = device('A');
        const int first = a.controller->user_id();
        const int second = serverInt("SELECT user_id FROM users WHERE name='Shop Clerk'");
        QVERIFY(second > 0 && second != first);
        const QString title = QStringLiteral("Cap Shelf %1").arg(row++);
        QVERIFY(use(a));
        const QString t = now();
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        QVERIFY(exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES (?, "
                     "'planogramactual', ?, 1, ?, 1)",
                     {set, t, t}));
        QVERIFY(exec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, untagged, "
                     "created, createdby, modified, modifiedby) SELECT IFNULL(MAX(quantityproduct_id), 0) + 1, ?, ?, 4, "
                     "2, 2, ?, 1, ?, 1 FROM quantityproducts",
                     {set, product, t, t}));
        QVERIFY(exec("INSERT INTO areas (area_id, location_id, title, actualquantity_id, status, created, createdby, "
                     "modified, modifiedby) SELECT IFNULL(MAX(area_id), 0) + 1, ?, ?, ?, 0, ?, 1, ?, 1 FROM areas",
                     {kShop, title, set, t, t}));
        settle();
        const QString areaRow = QStringLiteral(
            "SELECT qp.total||','||qp.tagged||','||qp.untagged FROM quantityproducts qp JOIN areas ar ON "
            "ar.actualquantity_id=qp.quantity_id WHERE ar.title=? AND qp.product_id=?");
        QCOMPARE(m_server.storeRows(areaRow, {title, product}), QStringList{"4,2,2"});
        QVERIFY(use(a));
        const qint64 key = scalar("SELECT qp.quantityproduct_id FROM quantityproducts qp JOIN areas ar ON "
                                  "ar.actualquantity_id=qp.quantity_id WHERE ar.title=? AND qp.product_id=?",
                                  {title, product})
                               .toLongLong();
        QVERIFY(key > 0);
        // The first user takes a tagged unit off; the second an untagged
        // one, on a clock 10 minutes ahead.
        QVERIFY(exec("UPDATE quantityproducts SET total=total-1, tagged=tagged-1, modified=?, modifiedby=? WHERE "
                     "quantityproduct_id=?",
                     {now(), first, key}));
        QVERIFY(LocalChanges::setAuthor(second));
        const QString ahead = QDateTime::currentDateTimeUtc().addSecs(600).toString("yyyy-MM-dd HH:mm:ss");
        QVERIFY(exec("UPDATE quantityproducts SET total=total-1, untagged=untagged-1, modified=?, modifiedby=? WHERE "
                     "quantityproduct_id=?",
                     {ahead, second, key}));
        // Whose each column of the row's unsent change is: the change's
        // author, and the columns another user changed (a count column
        // stays each mover's: their movements wait for them).
        const auto columnsOf = [](int user) {
            return QStringLiteral("(SELECT IFNULL(SUM(a.changedcolumns), 0) FROM ravel_localauthors a WHERE "
                                  "a.change_id=c.change_id AND a.author=%1)")
                .arg(user);
        };
        const QString authors = QStringLiteral("SELECT c.author||'/'||%1||'/'||%2 FROM ravel_localchanges c WHERE "
                                               "c.tablename='quantityproducts' AND c.rowkey=?")
                                    .arg(columnsOf(first), columnsOf(second));
        const QStringList columns = SyncDatabase::columns(QStringLiteral("quantityproducts"));
        QVERIFY(columns.contains("tagged"));
        const QString expected = QStringLiteral("%1/%2/0")
                                     .arg(second)
                                     .arg((1 << LocalChanges::changedColumnBit(int(columns.indexOf("total"))))
                                          | (1 << LocalChanges::changedColumnBit(int(columns.indexOf("tagged")))));
        QCOMPARE(scalar(authors, {key}).toString(), expected);
        const qint64 change = LocalChanges::changeOf(QStringLiteral("quantityproducts"), key);

        if (firstCaps)
            QVERIFY(LocalChanges::setAuthor(first));
        QString error;
        QVERIFY2(CountMovements::capAhead(&error), qPrintable(error));
        QVERIFY(scalar("SELECT modified<? FROM quantityproducts WHERE quantityproduct_id=?", {ahead, key}).toBool());
        QCOMPARE(LocalChanges::changeOf(QStringLiteral("quantityproducts"), key), change);
        QCOMPARE(scalar(authors, {key}).toString(), expected);
        QCOMPARE(LocalChanges::count(first), 1);
        QCOMPARE(LocalChanges::count(second), 1);

        // The second user's part goes up as the second's sync would send it
        // (the demo's clerk may not write stock): the area holds both moves.
        QVERIFY(exec("UPDATE ravel_localchanges SET author=? WHERE author=?", {first, second}));
        QVERIFY(exec("DELETE FROM ravel_localauthors WHERE change_id=?", {change}));
        QVERIFY(LocalChanges::setAuthor(first));
        settle();
        QCOMPARE(m_server.storeRows(areaRow, {title, product}), QStringList{"2,1,1"});
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar(areaRow, {title, product}).toString(), QStringLiteral("2,1,1"));
            QCOMPARE(d.controller->unsentCount(), 0);
        }
    }

    // Goods sent by scanning their tags move their tags with them: checked
    // in, a later sale finds them at the shop; cancelled after packing, they
    // are back at the sender.
    void shipmentOfScannedTags_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("checked in, then one sold") << false;
        QTest::newRow("packed, then cancelled") << true;
    }

    void shipmentOfScannedTags()
    {
        QFETCH(bool, cancelled);
        static int row = 80;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const int sender = other();
        const QStringList epcs{newTag(a, product, sender), newTag(a, product, sender)};
        QVERIFY(!epcs.at(0).isEmpty() && !epcs.at(1).isEmpty());
        settle();
        const int shopBase = serverTotal(product);
        const int senderBase = serverTotal(product, sender);
        QVERIFY(use(a));
        const int shipment = newShipment(sender, kShop, product, epcs);
        QVERIFY(shipment > 0);
        QVERIFY(packShipment(shipment));
        const QString live = QStringLiteral(
            "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN productinstances "
            "pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
            "WHERE l.location_id=? AND t.epc=? AND qt.status=0");
        settle();
        // Packed, the items are on their way: in neither location's stock.
        for (const QString &epc : epcs) {
            QCOMPARE(serverInt(live, {sender, epc}), 0);
            QCOMPARE(serverInt(live, {kShop, epc}), 0);
        }
        QVERIFY(use(a));
        QVERIFY(moveShipment(shipment, cancelled ? 6 : 5));
        settle();
        const int holder = cancelled ? sender : kShop;
        const int away = cancelled ? kShop : sender;
        for (const QString &epc : epcs) {
            QCOMPARE(serverInt(live, {holder, epc}), 1);
            QCOMPARE(serverInt(live, {away, epc}), 0);
        }
        if (!cancelled)
            QVERIFY(act(h, "tag", product, 0, epcs.at(0)));
        settle();
        const int shopEnds = cancelled ? shopBase : shopBase + 2 - 1;
        const int senderEnds = cancelled ? senderBase : senderBase - 2;
        QCOMPARE(serverTotal(product), shopEnds);
        QCOMPARE(serverTotal(product, sender), senderEnds);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), shopEnds);
            QCOMPARE(shown(d, product, sender), senderEnds);
            QCOMPARE(d.controller->unsentCount(), 0);
            QVERIFY(use(d));
            QCOMPARE(scalar(live, {holder, epcs.at(1)}).toInt(), 1);
            QCOMPARE(scalar(live, {away, epcs.at(1)}).toInt(), 0);
        }
    }

    // A packs a shipment H cancels without having heard of the packing; H's
    // cancel reaches the server first: A's packing is taken back, the
    // shipment ends Cancelled with its units at the sender, and A is told.
    void packingMeetsACancel_data()
    {
        QTest::addColumn<QString>("kill"); // where A's sync was killed before H's cancel
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("held"); // units the sender holds of the two packed; 0: two or more
        for (const char *kill : {"", "history page", "single message"}) {
            for (const bool single : {false, true})
                QTest::addRow("%s%sH %s", *kill ? "A killed as its " : "", *kill ? qPrintable(kill + QStringLiteral(" leaves, ")) : "",
                              single ? "single message" : "paged")
                    << QString::fromLatin1(kill) << single << 0;
        }
        // The packing moves the sender's count by the one unit it holds.
        QTest::newRow("sender holds 1 of the 2 packed, A killed as its history page leaves, H paged")
            << QStringLiteral("history page") << false << 1;
        QTest::newRow("sender holds 1 of the 2 packed, A killed as its history page leaves, H single message")
            << QStringLiteral("history page") << true << 1;
        QTest::newRow("sender holds 1 of the 2 packed, A killed as its single message leaves, H paged")
            << QStringLiteral("single message") << false << 1;
    }

    void packingMeetsACancel()
    {
        QFETCH(QString, kill);
        QFETCH(bool, single);
        QFETCH(int, held);
        static int row = 90;
        const int sender = other();
        // A product of the case's own whose two units the sender holds,
        // whatever the cases before it took.
        int product = 0;
        for (int tries = 0; tries < 100 && product == 0; ++tries) {
            const int candidate = productFor(row++);
            if (candidate > 0 && serverTotal(candidate, sender) >= 2)
                product = candidate;
        }
        QVERIFY(product > 0);
        settle();
        Device &a = device('A');
        Device &h = device('H');
        if (held > 0) {
            // The sender's count lowered to `held`, settled everywhere.
            QVERIFY(use(a));
            ProductQuantityTableModel m;
            m.setQuantity(product, serverTotal(product, sender) - held);
            QVERIFY(m.stockRemove(sender, 3, 0));
            settle();
            QCOMPARE(serverTotal(product, sender), held);
        }
        QVERIFY(use(a));
        QVERIFY(newShipment(sender, kShop, product) > 0);
        settle();
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        const int senderBase = serverTotal(product, sender);
        const int shopBase = serverTotal(product);
        const qint64 firstLine = lastLine();
        QVERIFY(use(a));
        QVERIFY(packShipment(shipment));
        // The packing's history row never left: the server holds no packing
        // (the count's page may have gone before it).
        if (!kill.isEmpty()) {
            QVERIFY(killedAsLeaving(a, kill == "history page" ? QStringLiteral("shipmenthistory") : QString(),
                                    kill == "single message"));
            QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=2",
                               {shipment}),
                     0);
        }
        QVERIFY(use(h));
        QVERIFY(moveShipment(shipment, 6));
        QVERIFY(sync(h, single));
        QVERIFY2(!m_told.contains("packed on another device"), qPrintable(m_told));
        QVERIFY(sync(a, false));
        QVERIFY2(m_told.contains("cancelled on another device"), qPrintable(m_told));
        QVERIFY(notices(a, false).contains("cancelled on another device"));
        dismissNotices();
        settle();
        QCOMPARE(serverTotal(product, sender), senderBase);
        QCOMPARE(serverTotal(product), shopBase);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=2", {shipment}),
                 0);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=6", {shipment}),
                 1);
        // The sender's lines since chain back to where it started (from
        // the packed count, where the server took the count page alone).
        int at = kill == "history page" ? senderBase - qMin(2, senderBase) : senderBase;
        for (const QString &line :
             m_server.storeRows("SELECT lp.old_quantity||','||lp.new_quantity||','||lp.variance FROM "
                                "locationhistoryproducts lp JOIN locationhistory h ON "
                                "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? "
                                "AND lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id",
                                {sender, product, firstLine})) {
            const QStringList v = line.split(QLatin1Char(','));
            QCOMPARE(v.size(), 3);
            QCOMPARE(v.at(0).toInt(), at);
            QCOMPARE(v.at(1).toInt() - v.at(0).toInt(), v.at(2).toInt());
            at = v.at(1).toInt();
        }
        QCOMPARE(at, senderBase);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product, sender), senderBase);
            QCOMPARE(shown(d, product), shopBase);
            QCOMPARE(d.controller->unsentCount(), 0);
            QVERIFY(use(d));
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 6);
        }
    }

    // A packs, H (which never heard of the packing) cancels, A's packing
    // reaches the server first: H's cancel returns the packed units and
    // H's user is told.
    void cancelMeetsAPacking_data()
    {
        QTest::addColumn<QString>("mishap");
        QTest::addColumn<bool>("single");
        for (const char *mishap : {"none", "A's reply lost", "A killed before its sync"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, H paged").arg(mishap))) << mishap << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, H single message").arg(mishap))) << mishap << true;
        }
    }

    void cancelMeetsAPacking()
    {
        QFETCH(QString, mishap);
        QFETCH(bool, single);
        static int row = 110;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const int recipient = other();
        const qint64 firstLine = lastLine();
        const int base = serverTotal(product);
        // Two tagged units of the shop's go out, scanned by their tags.
        const QString epc1 = newTag(a, product);
        const QString epc2 = newTag(a, product);
        QVERIFY(!epc1.isEmpty() && !epc2.isEmpty());
        QVERIFY(use(a));
        QVERIFY(newShipment(kShop, recipient, product, {epc1, epc2}) > 0);
        settle();
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        const int shopBase = serverTotal(product);
        QCOMPARE(shopBase, base + 2);
        QVERIFY(use(a));
        QVERIFY(packShipment(shipment));
        QCOMPARE(shown(a, product), shopBase - 2);
        QVERIFY(use(h));
        {
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 1);
        }
        QVERIFY(moveShipment(shipment, 6));
        QCOMPARE(shown(h, product), shopBase);
        if (mishap == "A's reply lost") {
            const int cuts = m_proxy.cuts();
            // Every page is stored; the answer to the last is lost.
            m_proxy.arm("POST /syncapi/synccomplete/", 0);
            QVERIFY(!run(a, "syncupload"));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        } else {
            if (mishap == "A killed before its sync")
                QVERIFY(restart(a));
            QVERIFY(sync(a, false));
        }
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=2", {shipment}),
                 1);
        QVERIFY(sync(h, single));
        QVERIFY2(m_told.contains("packed on another device"), qPrintable(m_told));
        QVERIFY(notices(h, single).contains("packed on another device"));
        dismissNotices();
        settle();
        verifyEnds(product, base, shopBase, firstLine);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=6", {shipment}),
                 1);
        // The tagged items are back at the shop, live, on the server and both devices.
        const QString liveAtShop = QStringLiteral(
            "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN productinstances "
            "pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
            "WHERE l.location_id=? AND t.epc IN (?, ?) AND qt.status=0");
        QCOMPARE(serverInt(liveAtShop, {kShop, epc1, epc2}), 2);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), shopBase);
            QCOMPARE(shown(d, product, recipient), serverTotal(product, recipient));
            QVERIFY(use(d));
            QCOMPARE(scalar(liveAtShop, {kShop, epc1, epc2}).toInt(), 2);
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 6);
        }
    }

    // A packs two scanned tags of the shop; H, not knowing, cancels the
    // shipment: its sync returns what left the shop as the shipment page's
    // cancel returns it. A tag of it sold since (on B, knowing of the
    // packing) did not come back; a count the server holds in two rows of
    // the pair (an earlier version's double, the second at zero) takes the
    // return once.
    void cancelReturnsWhatLeft_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("single");
        for (const char *variant : {"a tag of it sold on B after the packing", "the shop's count in two rows"}) {
            for (const bool single : {false, true})
                QTest::addRow("%s, H %s", variant, single ? "single message" : "paged")
                    << QString::fromLatin1(variant) << single;
        }
    }

    void cancelReturnsWhatLeft()
    {
        QFETCH(QString, variant);
        QFETCH(bool, single);
        static int row = 140;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Device &b = deviceB();
        QVERIFY(b.controller && b.controller->device_id() > 0);
        const int recipient = other();
        const bool sale = variant.startsWith("a tag of it sold");
        const QString held = QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l "
                                            "ON l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?");
        if (!sale) {
            const QString at = now();
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, "
                                       "status, created, createdby, modified, modifiedby) SELECT quantity_id, ?, 0, 0, 0, "
                                       "0, ?, 1, ?, 1 FROM locations WHERE location_id=?",
                                       {product, at, at, kShop}));
            QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT 'quantityproducts', "
                                       "MAX(quantityproduct_id), ? FROM quantityproducts",
                                       {at}));
        }
        const QString epc1 = newTag(a, product);
        const QString epc2 = newTag(a, product);
        QVERIFY(!epc1.isEmpty() && !epc2.isEmpty());
        QVERIFY(use(a));
        QVERIFY(newShipment(kShop, recipient, product, {epc1, epc2}) > 0);
        settle();
        QVERIFY(run(b, "syncupload"));
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        const int shopBase = serverInt(held, {kShop, product});
        if (!sale)
            QCOMPARE(serverInt("SELECT COUNT(*) FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                               "WHERE l.location_id=? AND qp.product_id=?",
                               {kShop, product}),
                     2);
        const qint64 firstLine = lastLine();
        QVERIFY(use(a));
        QVERIFY(packShipment(shipment));
        QVERIFY(sync(a, false));
        if (sale) {
            QVERIFY(run(b, "syncupload"));
            QVERIFY(use(b));
            QVERIFY(sellTag(epc1, kShop));
            QVERIFY(run(b, "syncupload"));
        }
        QVERIFY(use(h));
        {
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 1);
        }
        QVERIFY(moveShipment(shipment, 6));
        QVERIFY(sync(h, single));
        QVERIFY2(m_told.contains("packed on another device"), qPrintable(m_told));
        dismissNotices();
        settle();
        QVERIFY(run(b, "syncupload"));
        b.controller->dismissNotice();

        const int expected = sale ? shopBase - 1 : shopBase;
        QCOMPARE(serverInt(held, {kShop, product}), expected);
        verifyChain(kShop, product, shopBase, expected, firstLine);
        const QString liveAtShop = QStringLiteral(
            "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN productinstances "
            "pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
            "WHERE l.location_id=? AND t.epc=? AND qt.status=0");
        QCOMPARE(serverInt(liveAtShop, {kShop, epc1}), sale ? 0 : 1);
        QCOMPARE(serverInt(liveAtShop, {kShop, epc2}), 1);
        for (Device *d : {&a, &h, &b}) {
            QCOMPARE(shown(*d, product), expected);
            QCOMPARE(d->controller->unsentCount(), 0);
            QVERIFY(use(*d));
            QCOMPARE(scalar(held, {kShop, product}).toInt(), expected);
            QCOMPARE(scalar(liveAtShop, {kShop, epc1}).toInt(), sale ? 0 : 1);
            QCOMPARE(scalar(liveAtShop, {kShop, epc2}).toInt(), 1);
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 6);
        }
    }

    // A and H each make a shipment of the shop's and pack it before either
    // syncs: both take the same new key here. H's moves to another key when
    // A's reaches it; its packing goes with it, is no claim A's packing met,
    // and both go up packed, each moving its units once.
    void newShipmentsPackedUnderOneKey_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("H paged") << false;
        QTest::newRow("H single message") << true;
    }

    void newShipmentsPackedUnderOneKey()
    {
        QFETCH(bool, single);
        static int row = 120;
        const int product = settledProduct(row++, 4);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const int recipient = other();
        const int shopBase = serverTotal(product);
        const int key = serverInt("SELECT MAX(shipment_id) FROM shipments") + 1;
        for (Device *d : {&a, &h}) {
            QVERIFY(use(*d));
            QCOMPARE(newShipment(kShop, recipient, product), key);
            QVERIFY(packShipment(key));
        }
        QVERIFY(sync(a, false));
        QVERIFY(sync(h, single));
        QVERIFY2(!m_told.contains("on another device"), qPrintable(m_told));
        dismissNotices();
        settle();
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>=?", {key}), 2);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id>=? AND shipmentstatus_id=2", {key}), 2);
        QCOMPARE(serverTotal(product), shopBase - 4);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), shopBase - 4);
            QCOMPARE(d.controller->unsentCount(), 0);
            QVERIFY(use(d));
            for (const int shipment : {key, key + 1}) {
                ShipmentModel s;
                s.setShipment_id(shipment);
                QCOMPARE(s.shipmentstatus_id(), 2);
            }
        }
    }

    // A clerk, who may move stock but not tags, returns a sold tag; what
    // the clerk's rights hold back is given up: the whole return goes, and
    // the tag reads sold in each of its rows on the server.
    void refusedReturnGivenUp()
    {
        const int product = settledProduct(11);
        QVERIFY(product > 0);
        Device &a = device('A');
        const QString epc = newTag(a, product);
        QVERIFY(!epc.isEmpty());
        QVERIFY(use(a));
        {
            OrderModel o;
            o.quantities()->addTags({epc});
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            QCOMPARE(saved.count(), 1);
        }
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        const int order = serverInt("SELECT MAX(order_id) FROM orders");
        const QString tagRows = QStringLiteral(
            "SELECT t.status||','||pi.status||','||qt.status FROM transponders t JOIN productinstances pi ON "
            "pi.transponder_id=t.transponder_id JOIN quantitytags qt ON qt.productinstance_id=pi.productinstance_id "
            "JOIN locations l ON l.quantity_id=qt.quantity_id WHERE l.location_id=? AND t.epc=?");
        const QStringList sold = m_server.storeRows(tagRows, {kShop, epc});
        QCOMPARE(sold.size(), 1);
        QVERIFY2(!sold.first().startsWith("0,"), qPrintable(sold.first()));
        const int orderStatus = serverInt("SELECT status FROM orders WHERE order_id=?", {order});
        // The clerk may return goods when the return is made, and loses the
        // tags right before the sync.
        const auto levels = [](const char *tags) {
            return QStringLiteral("{\"locations\":\"restrictedread\",\"products\":\"read\",\"tags\":\"%1\","
                                  "\"goodsin\":\"write\",\"goodsout\":\"write\",\"stockchecks\":\"read\","
                                  "\"location_filters\":[{\"location_id\":%2}]}")
                .arg(QLatin1String(tags))
                .arg(kShop);
        };
        const int clerk = serverInt("SELECT user_id FROM users WHERE name='Shop Clerk'");
        QVERIFY(clerk > 0);
        QVERIFY(m_server.storeExec("UPDATE users SET permissions=? WHERE user_id=?", {levels("write"), clerk}));
        QVERIFY(QDir(m_dir.path()).mkpath("C"));
        Device c;
        c.name = QStringLiteral("C");
        c.path = m_dir.filePath(QStringLiteral("C/ravel.rvd"));
        c.controller = new RavelSyncController(this);
        c.controller->setUsername(DevServerProcess::ClerkUser);
        c.controller->setPassword(DevServerProcess::ClerkPassword);
        QVERIFY2(run(c, "login"), qPrintable(c.controller->errormsg()));
        QVERIFY(use(c));
        QVERIFY(Permissions::loadLevels(clerk));
        QVERIFY(cancelOrder(order));
        QCOMPARE(shown(c, product), base + 1);
        QVERIFY(m_server.storeExec("UPDATE users SET permissions=? WHERE user_id=?", {levels("read"), clerk}));
        QVERIFY(exec("UPDATE users SET permissions=? WHERE user_id=?", {levels("read"), clerk}));
        QVERIFY(Permissions::loadLevels(clerk));
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        QVERIFY(use(c));
        QVERIFY(Permissions::loadLevels(clerk));
        c.controller->reloadSetaside();
        QVERIFY(!c.controller->setaside().isEmpty());
        for (int left = c.controller->setaside().size(); left > 0; --left) {
            const QVariantMap m = c.controller->setaside().first().toMap();
            const QString error = c.controller->giveUp(m.value("table").toString(), m.value("key").toLongLong());
            QVERIFY2(error.isEmpty(), qPrintable(error));
            if (c.controller->setaside().isEmpty())
                break;
        }
        QCOMPARE(c.controller->setaside(), QVariantList());
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        QCOMPARE(c.controller->unsentCount(), 0);
        settle();
        QCOMPARE(shown(c, product), base);
        verifyEnds(product, base, base, firstLine);
        QCOMPARE(m_server.storeRows(tagRows, {kShop, epc}), sold);
        QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {order}), orderStatus);
    }

    // A clerk accepts (or declines) a request on a desktop of its own; every
    // page reaches the server, the answer to the completion is lost; before
    // it syncs again the clerk loses the goods rights, and the answer is set
    // aside. The server keeps a request's first answer: giving it up is
    // refused, the clerk told why, and it goes up once the right returns.
    // One outcome: the request, its accepted set and its one shipment, as
    // the server holds them, everywhere, with no stock moved.
    void storedAnswerGivenUp_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("accepted") << "ACCEPTED";
        QTest::newRow("declined") << "DECLINED";
    }

    void storedAnswerGivenUp()
    {
        QFETCH(QString, answer);
        static int row = 150;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        const auto levels = [](const char *goods) {
            return QStringLiteral("{\"locations\":\"read\",\"products\":\"read\",\"tags\":\"write\","
                                  "\"goodsin\":\"%1\",\"goodsout\":\"%1\",\"stockchecks\":\"read\"}")
                .arg(QLatin1String(goods));
        };
        const int clerk = serverInt("SELECT user_id FROM users WHERE name='Shop Clerk'");
        QVERIFY(clerk > 0);
        Device c;
        c.name = QStringLiteral("D");
        QVERIFY(QDir(m_dir.path()).mkpath(c.name));
        c.path = m_dir.filePath(QStringLiteral("D/ravel.rvd"));
        c.controller = new RavelSyncController(this);
        c.controller->setUsername(DevServerProcess::ClerkUser);
        c.controller->setPassword(DevServerProcess::ClerkPassword);
        // The clerk's rights, on the server and on C.
        const auto grant = [&](const char *goods) {
            return m_server.storeExec("UPDATE users SET permissions=? WHERE user_id=?", {levels(goods), clerk})
                   && use(c) && exec("UPDATE users SET permissions=? WHERE user_id=?", {levels(goods), clerk})
                   && Permissions::loadLevels(clerk);
        };
        QVERIFY(m_server.storeExec("UPDATE users SET permissions=? WHERE user_id=?", {levels("write"), clerk}));
        QVERIFY2(run(c, "login"), qPrintable(c.controller->errormsg()));
        // C's log-in left the clerk's levels; A asks with its own.
        QVERIFY(use(a) && Permissions::loadLevels(a.controller->user_id()));
        QVERIFY(requestTransfer(product) > 0);
        settle();
        QVERIFY(grant("write"));
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        const int request = serverInt("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests");
        const int shipmentsBefore = serverInt("SELECT IFNULL(MAX(shipment_id), 0) FROM shipments");
        const int supplier = other();
        const int shopBase = serverTotal(product);
        const int supplierBase = serverTotal(product, supplier);
        QVERIFY(grant("write"));
        const bool accept = answer == "ACCEPTED";
        QVERIFY(stepRequest(accept ? "accept" : "decline", request));
        const int shipments = accept ? 1 : 0;
        // Every page stored; the answer to the completion is lost.
        const int cuts = m_proxy.cuts();
        m_proxy.arm("POST /syncapi/synccomplete/", 0);
        QVERIFY(!run(c, "syncupload"));
        m_proxy.disarm();
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        const QString response = QStringLiteral("SELECT response FROM stocktransferrequests WHERE stocktransferrequest_id=?");
        QCOMPARE(m_server.storeRows(response, {request}).value(0), answer);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}),
                 shipments);
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        // The clerk loses the goods rights: the answer is set aside. Given
        // up, row by row, it stays, the clerk told why.
        QVERIFY(grant("read"));
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        QVERIFY(grant("read"));
        c.controller->reloadSetaside();
        const QVariantList setAside = c.controller->setaside();
        QVERIFY(!setAside.isEmpty());
        QString told;
        for (const QVariant &row : setAside) {
            const QVariantMap m = row.toMap();
            told = c.controller->giveUp(m.value("table").toString(), m.value("key").toLongLong());
            QVERIFY2(told.contains(QStringLiteral("transfer request %1 went to the server").arg(request)),
                     qPrintable(m.value("table").toString() + ": " + told));
        }
        QCOMPARE(c.controller->setaside().size(), setAside.size());
        // The rights come back.
        QVERIFY(grant("write"));
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        QVERIFY2(!m_told.contains("given up") && !m_told.contains("already"), qPrintable(m_told));
        settle();
        QVERIFY(grant("write"));
        QVERIFY2(run(c, "syncupload"), qPrintable(c.controller->errormsg()));
        dismissNotices();
        c.controller->dismissNotice();
        // One outcome: the server's first answer, its one shipment (if any), no stock moved.
        QCOMPARE(m_server.storeRows(response, {request}).value(0), answer);
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}),
                 shipments);
        QCOMPARE(serverInt("SELECT IFNULL(SUM(qp.total), 0) FROM shipments s JOIN quantityproducts qp ON "
                           "qp.quantity_id=s.quantity_id WHERE s.shipment_id>? AND s.status=0 AND qp.product_id=?",
                           {shipmentsBefore, product}),
                 2 * shipments);
        // The answer's accepted set holds what was accepted.
        const QString accepted = QStringLiteral(
            "SELECT IFNULL(SUM(qp.total), 0) FROM stocktransferrequests r JOIN quantityproducts qp ON "
            "qp.quantity_id=r.acceptedquantity_id WHERE r.stocktransferrequest_id=? AND qp.product_id=?");
        QCOMPARE(serverInt(accepted, {request, product}), 2 * shipments);
        QCOMPARE(serverTotal(product), shopBase);
        QCOMPARE(serverTotal(product, supplier), supplierBase);
        for (Device *d : {&a, &device('H'), &c}) {
            QCOMPARE(d->controller->unsentCount(), 0);
            QCOMPARE(shown(*d, product), shopBase);
            QVERIFY(use(*d));
            StockTransferRequestModel r;
            r.setStocktransferrequest_id(request);
            QVERIFY2(r.response() == answer, qPrintable(d->name + ": " + r.response()));
            QCOMPARE(scalar(accepted, {request, product}).toInt(), 2 * shipments);
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}).toInt(),
                     shipments);
            if (!accept)
                continue;
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), 1);
            QCOMPARE(s.quantities()->getQuantity(product), 2);
        }
        if (accept)
            qInfo() << "an acceptance the server stored, given up, told the clerk:" << told;
    }

    // A's cancel with its return goes in pages; the server stores the
    // orders page and refuses the count's page. The refusal is not another
    // device's cancel: the return is sent again once the server takes it,
    // and A is told of the refusal alone. H cancels too, after A: told.
    void refusedSecondPage_data()
    {
        QTest::addColumn<bool>("other"); // H cancels the same order after A's retry
        QTest::newRow("count's page refused, sent again") << false;
        QTest::newRow("count's page refused, sent again, H cancels after") << true;
    }

    void refusedSecondPage()
    {
        QFETCH(bool, other);
        static int row = 30;
        const Case c = prepareCase("order", row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        Device &h = device('H');
        QVERIFY(act(a, c));
        // The page that takes the cancel's count is answered by the
        // server's refusal; the pages before it reach the server.
        QTcpServer refuser;
        QVERIFY(refuser.listen(QHostAddress::LocalHost));
        QHash<QTcpSocket *, QByteArray> requests;
        connect(&refuser, &QTcpServer::newConnection, &refuser, [&refuser, &requests] {
            QTcpSocket *s = refuser.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, &requests] {
                QByteArray &got = requests[s];
                got += s->readAll();
                const int end = got.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const int at = got.toLower().indexOf("content-length:");
                const int length = at < 0 ? 0 : got.mid(at + 15, got.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                if (got.size() < end + 4 + length)
                    return;
                const QByteArray body = R"({"result":"error","errormsg":"The server could not record quantityproducts"})";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        bool refused = false;
        NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation op, QNetworkRequest &request) {
            if (refused || op != QNetworkAccessManager::PostOperation
                || scalar("SELECT COUNT(*) FROM ravel_localoncerows WHERE (had & 4)<>0 AND tablename='quantityproducts'")
                           .toInt()
                       == 0)
                return;
            refused = true;
            QUrl there = request.url();
            there.setPort(refuser.serverPort());
            request.setUrl(there);
        });
        QVERIFY(use(a));
        const bool synced = run(a, "syncupload");
        NetworkAccess::setRequestHook({});
        QVERIFY(refused);
        QVERIFY(!synced);
        const QString refusal = a.controller->errormsg();
        // The orders page was stored, the count's was not.
        QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
        QCOMPARE(serverTotal(c.product), c.base);
        QVERIFY2(!refusal.contains("already"), qPrintable(refusal));
        QVERIFY(run(a, "syncupload"));
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        if (other) {
            QVERIFY(act(h, c));
            QVERIFY(sync(h, false));
            QVERIFY2(m_told.contains("already"), qPrintable(m_told));
        }
        settle();
        QVERIFY2(!notices(a, false).contains("already"), qPrintable(notices(a, false)));
        dismissNotices();
        verifyEnds(c.product, c.base, c.base + 2, c.firstLine);
        verifyState(c);
    }

private:
    // While set, every message that takes rows of an action's `table` is
    // answered by the server's refusal, as a server that will never take
    // them answers; the others reach the server.
    // The answer goes with `status` and `answer`; with no status none goes
    // (a server that never answers), and a refuser the caller closes leaves
    // the messages where nothing listens. `taking`, when set, hears of each
    // message as it is made: whether it goes to the refuser.
    void refuseMessagesTaking(QTcpServer *refuser, const QString &table, const QByteArray &status = "200 OK",
                              const QByteArray &answer =
                                  R"({"result":"error","errormsg":"The server could not record quantityproducts"})",
                              const std::function<void(bool)> &taking = {})
    {
        connect(refuser, &QTcpServer::newConnection, refuser, [refuser, status, answer] {
            QTcpSocket *s = refuser->nextPendingConnection();
            auto got = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [s, got, status, answer] {
                *got += s->readAll();
                const int end = got->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const int at = got->toLower().indexOf("content-length:");
                const int length =
                    at < 0 ? 0 : got->mid(at + 15, got->indexOf("\r\n", at) - at - 15).trimmed().toInt();
                if (got->size() < end + 4 + length || status.isEmpty())
                    return;
                s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                s->disconnectFromHost();
            });
        });
        const quint16 port = refuser->serverPort();
        NetworkAccess::setRequestHook([table, port, taking](QNetworkAccessManager::Operation op, QNetworkRequest &request) {
            const bool taken = op == QNetworkAccessManager::PostOperation
                               && scalar("SELECT COUNT(*) FROM ravel_localoncerows WHERE (had & 4)<>0 AND tablename=?",
                                         {table})
                                          .toInt()
                                      != 0;
            if (taking)
                taking(taken);
            if (!taken)
                return;
            QUrl there = request.url();
            there.setPort(port);
            request.setUrl(there);
        });
    }

private slots:
    // A's cancel with its return: the server stores the orders page and
    // refuses the count's page every time. Refused a second time (paged, or
    // by the single message), the cancel is given up whole: the order goes
    // back on the server as it was, nothing was returned anywhere, the
    // history chains, and A is told that, not that another device did it.
    void refusedForGood_data()
    {
        QTest::addColumn<bool>("single"); // A's second try is the single message
        QTest::newRow("refused again, paged") << false;
        QTest::newRow("refused again, single message") << true;
    }

    void refusedForGood()
    {
        QFETCH(bool, single);
        static int row = 130;
        const Case c = prepareCase("order", row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        const int status = serverInt("SELECT status FROM orders WHERE order_id=?", {c.record});
        QVERIFY(status != 1);
        QVERIFY(act(a, c));
        QTcpServer refuser;
        QVERIFY(refuser.listen(QHostAddress::LocalHost));
        refuseMessagesTaking(&refuser, QStringLiteral("quantityproducts"));
        struct Unhook
        {
            ~Unhook() { NetworkAccess::setRequestHook({}); }
        } unhook;
        QVERIFY(!run(a, "syncupload"));
        QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
        QCOMPARE(serverTotal(c.product), c.base);
        QVERIFY(!sync(a, single));
        const QString told = notices(a, single);
        const QString given = QStringLiteral("The cancel of order %1 was given up: the server refused part of it a "
                                             "second time.")
                                  .arg(c.record);
        QVERIFY2(told.contains(given), qPrintable(told));
        QVERIFY2(!told.contains("already"), qPrintable(told));
        // Nothing of it is left to send or to meet: the syncs go through
        // while the server still refuses the count's page.
        settle();
        QVERIFY2(!notices(a, single).contains("already"), qPrintable(notices(a, single)));
        dismissNotices();
        verifyEnds(c.product, c.base, c.base, c.firstLine);
        QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), status);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar("SELECT status FROM orders WHERE order_id=?", {c.record}).toInt(), status);
        }
        // The order may be cancelled again once the server takes its return.
        NetworkAccess::setRequestHook({});
        QVERIFY(act(device('H'), c));
        QVERIFY(sync(device('H'), false));
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        settle();
        verifyEnds(c.product, c.base, c.base + 2, c.firstLine);
        verifyState(c);
        if (!single)
            qInfo() << "A told after the count's page was refused twice:" << told;
    }

    // A's cancel with its return: the server stores the orders page, and
    // the count's page meets a server briefly gone, twice in a row (busy,
    // answering 503 or 400, or not listening), the second time by the single
    // message or paged. Nothing of it was refused: the cancel is not given
    // up, and it completes once the server is back, told as nothing else.
    void brieflyFailingServer_data()
    {
        QTest::addColumn<QString>("failures"); // the two, in order
        QTest::addColumn<bool>("single");      // A's second try is the single message
        QTest::newRow("busy twice, paged") << "503,503" << false;
        QTest::newRow("connection refused twice, paged") << "closed,closed" << false;
        QTest::newRow("busy, then connection refused, paged") << "503,closed" << false;
        QTest::newRow("no answer twice, paged") << "silent,silent" << false;
        QTest::newRow("no answer, then busy, paged") << "silent,503" << false;
        QTest::newRow("busy twice, the second by single message") << "503,503" << true;
        QTest::newRow("connection refused twice, the second by single message") << "closed,closed" << true;
        // An HTTP failure whose body carries the server's error refuses no row.
        QTest::newRow("a 4xx answer twice, paged") << "400,400" << false;
        QTest::newRow("a 4xx answer twice, the second by single message") << "400,400" << true;
    }

    void brieflyFailingServer()
    {
        QFETCH(QString, failures);
        QFETCH(bool, single);
        static int row = 140;
        const Case c = prepareCase("order", row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        const int status = serverInt("SELECT status FROM orders WHERE order_id=?", {c.record});
        QVERIFY(status != 1);
        QVERIFY(act(a, c));
        struct Unhook
        {
            ~Unhook() { NetworkAccess::setRequestHook({}); }
        } unhook;
        const QStringList kinds = failures.split(QLatin1Char(','));
        for (int i = 0; i < kinds.size(); ++i) {
            QTcpServer busy;
            QVERIFY(busy.listen(QHostAddress::LocalHost));
            const bool closed = kinds.at(i) == "closed";
            const bool silent = kinds.at(i) == "silent";
            // A server that never answers: A waits a moment for that message alone.
            const int wait = a.controller->requestTimeout();
            refuseMessagesTaking(&busy, QStringLiteral("quantityproducts"),
                                 closed || silent ? QByteArray()
                                 : kinds.at(i) == "400" ? QByteArrayLiteral("400 Bad Request")
                                                        : QByteArrayLiteral("503 Service Unavailable"),
                                 R"({"result":"error","errormsg":"Server store is busy"})", [&a, wait](bool taken) {
                                     a.controller->setRequestTimeout(taken ? 500 : wait);
                                 });
            if (closed)
                busy.close();
            const bool synced = sync(a, single && i == 1);
            NetworkAccess::setRequestHook({});
            a.controller->setRequestTimeout(wait);
            QVERIFY(!synced);
            // The orders page went; the count waits to go.
            QCOMPARE(serverInt("SELECT status FROM orders WHERE order_id=?", {c.record}), 1);
            QCOMPARE(serverTotal(c.product), c.base);
            QVERIFY(use(a));
            QVERIFY(a.controller->unsentCount() > 0);
            QCOMPARE(scalar("SELECT status FROM orders WHERE order_id=?", {c.record}).toInt(), 1);
            QCOMPARE(shown(a, c.product), c.base + 2);
        }
        const QString failed = notices(a, false) + QLatin1Char(' ') + notices(a, true);
        QVERIFY2(!failed.contains("given up"), qPrintable(failed));
        // The server is back.
        QVERIFY(sync(a, false));
        QVERIFY2(!m_told.contains("already") && !m_told.contains("given up"), qPrintable(m_told));
        settle();
        const QString told = notices(a, false) + QLatin1Char(' ') + notices(a, true);
        QVERIFY2(!told.contains("already") && !told.contains("given up"), qPrintable(told));
        dismissNotices();
        verifyEnds(c.product, c.base, c.base + 2, c.firstLine);
        verifyState(c);
    }

    // A and H both mark one packed shipment Delivered and then Checked In
    // before either syncs (H first, so A's steps are the later ones, or H
    // a second after A); A syncs first. H's steps, older than the state the
    // server holds, add no history line and move no `modified`, whatever
    // time they carry; H takes the record as the server holds it and is told.
    void twoOfflineCheckIns_data()
    {
        QTest::addColumn<bool>("single"); // H sends the single message
        QTest::addColumn<bool>("later");  // H's steps are made after A's
        for (const bool later : {false, true}) {
            for (const bool single : {false, true})
                QTest::addRow("H %s%s", single ? "single message" : "paged", later ? ", H's steps later" : "")
                    << single << later;
        }
    }

    void twoOfflineCheckIns()
    {
        QFETCH(bool, single);
        QFETCH(bool, later);
        static int row = 40;
        const Case c = prepareCase("shipment", row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 0);
        Device &a = device('A');
        Device &h = device('H');
        for (Device *d : later ? QList<Device *>{&a, &h} : QList<Device *>{&h, &a}) {
            QVERIFY(use(*d));
            QVERIFY(nextSecond());
            QVERIFY(moveShipment(c.record, 4));
            QVERIFY(moveShipment(c.record, 5));
        }
        QVERIFY(sync(a, false));
        const QString modified = m_server.storeRows("SELECT modified FROM shipments WHERE shipment_id=?", {c.record}).value(0);
        const QStringList history =
            m_server.storeRows("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=? AND status=0 ORDER BY "
                               "shipmenthistory_id",
                               {c.record});
        QCOMPARE(history.mid(history.size() - 2), QStringList({"4", "5"}));
        QVERIFY(sync(h, single));
        const QString told = m_told + QLatin1Char(' ') + notices(h, single);
        QVERIFY2(told.contains("already checked in"), qPrintable(told));
        settle();
        dismissNotices();
        verifyEnds(c.product, c.base, c.base + 2, c.firstLine);
        QCOMPARE(m_server.storeRows("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=? AND status=0 "
                                    "ORDER BY shipmenthistory_id",
                                    {c.record}),
                 history);
        QCOMPARE(m_server.storeRows("SELECT modified FROM shipments WHERE shipment_id=?", {c.record}).value(0), modified);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar("SELECT GROUP_CONCAT(shipmentstatus_id) FROM (SELECT shipmentstatus_id FROM shipmenthistory "
                            "WHERE shipment_id=? AND status=0 ORDER BY shipmenthistory_id)",
                            {c.record})
                         .toString(),
                     history.join(QLatin1Char(',')));
            QCOMPARE(scalar("SELECT modified FROM shipments WHERE shipment_id=?", {c.record}).toString(), modified);
            ShipmentModel s;
            s.setShipment_id(c.record);
            QCOMPARE(s.shipmentstatus_id(), 5);
        }
        if (!single)
            qInfo() << "the shipment's history after two offline check-ins:" << history << "; H told:" << told;
    }

    // B asks the other location for stock; before either syncs, A and H
    // each take the request a step: both answer it, or one deletes it (or
    // cancels its transfer) and the other answers it. A syncs first, then
    // H. H's step, a state the request has passed, is not written: the
    // server, A, H and B hold A's state and its `modified` (H's step made
    // before A's or after it), one shipment at most, no stock moved, and
    // H's user is told what the other device did.
    void transferSteppedOnBoth_data()
    {
        QTest::addColumn<QString>("first");  // A's step
        QTest::addColumn<QString>("second"); // H's step
        QTest::addColumn<QString>("told");   // what H's user reads
        QTest::addColumn<bool>("older");     // H's step made before A's
        QTest::addColumn<bool>("single");    // H sends the single message
        const char *const steps[][3] = {{"accept", "decline", "already accepted on another device: the decline"},
                                        {"decline", "accept", "already declined on another device: the shipment"},
                                        {"decline", "decline", "already declined on another device: the decline"},
                                        {"delete", "accept", "already deleted on another device: the shipment"},
                                        {"cancel transfer", "decline", "already deleted on another device: the decline"}};
        for (const auto &step : steps) {
            for (const bool older : {false, true}) {
                for (const bool single : {false, true})
                    QTest::addRow("A %s, H %s %s, H %s", step[0], step[1], older ? "before" : "after",
                                  single ? "single message" : "paged")
                        << QString::fromLatin1(step[0]) << QString::fromLatin1(step[1])
                        << QString::fromLatin1(step[2]) << older << single;
            }
        }
    }

    void transferSteppedOnBoth()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, told);
        QFETCH(bool, older);
        QFETCH(bool, single);
        static int row = 130;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Device &b = deviceB();
        QVERIFY(b.controller->device_id() > 0);
        QVERIFY(use(b));
        QVERIFY(requestTransfer(product) > 0);
        QVERIFY(run(b, "syncupload"));
        settle();
        const int request = serverInt("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests");
        const int transfer =
            serverInt("SELECT stocktransfer_id FROM stocktransferrequests WHERE stocktransferrequest_id=?", {request});
        const int shipmentsBefore = serverInt("SELECT IFNULL(MAX(shipment_id), 0) FROM shipments");
        const int supplier = other();
        const int shopBase = serverTotal(product);
        const int supplierBase = serverTotal(product, supplier);
        for (Device *d : older ? QList<Device *>{&h, &a} : QList<Device *>{&a, &h}) {
            QVERIFY(use(*d));
            QVERIFY(nextSecond());
            QVERIFY2(stepRequest(d == &a ? first : second, request), qPrintable(d->name));
        }
        QVERIFY(sync(a, false));
        QVERIFY2(!m_told.contains("already"), qPrintable(m_told));
        const QString state = QStringLiteral("SELECT r.response||','||r.responded||','||r.status||','||r.modified||','||"
                                             "t.status FROM stocktransferrequests r JOIN stocktransfers t ON "
                                             "t.stocktransfer_id=r.stocktransfer_id WHERE r.stocktransferrequest_id=?");
        const QString held = m_server.storeRows(state, {request}).value(0);
        QVERIFY(use(a));
        QCOMPARE(scalar(state, {request}).toString(), held);
        QVERIFY(sync(h, single));
        const QString heard = m_told + QLatin1Char(' ') + notices(h, single);
        QVERIFY2(heard.contains(told), qPrintable(heard));
        settle();
        QVERIFY(run(b, "syncupload"));
        QVERIFY2(!notices(a, false).contains("already"), qPrintable(notices(a, false)));
        dismissNotices();
        QCOMPARE(m_server.storeRows(state, {request}).value(0), held);
        QCOMPARE(serverInt("SELECT status FROM stocktransfers WHERE stocktransfer_id=?", {transfer}),
                 first == "cancel transfer" ? 1 : 0);
        // A's acceptance made the one shipment; nothing of H's reached the server.
        const int shipments = first == "accept" ? 1 : 0;
        QCOMPARE(serverInt("SELECT COUNT(*) FROM shipments WHERE shipment_id>?", {shipmentsBefore}), shipments);
        QCOMPARE(serverTotal(product), shopBase);
        QCOMPARE(serverTotal(product, supplier), supplierBase);
        for (Device *d : {&a, &h, &b}) {
            QCOMPARE(d->controller->unsentCount(), 0);
            QCOMPARE(shown(*d, product), shopBase);
            QCOMPARE(shown(*d, product, supplier), supplierBase);
            QVERIFY(use(*d));
            QCOMPARE(scalar(state, {request}).toString(), held);
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND status=0", {shipmentsBefore}).toInt(),
                     shipments);
        }
        if (QByteArray(QTest::currentDataTag()) == "A decline, H accept after, H paged")
            qInfo() << "an acceptance of a request declined elsewhere told H:" << heard;
    }

    // A tagged item sold by the order page leaves the shop's set as the
    // untag page's removal does: no live tag row, the set's tag count one
    // lower, on the server and both devices; also sold by H's single
    // message, and when the other device's sale of it was taken back.
    void orderSaleLeavesItsTag_data()
    {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<bool>("single"); // H sends the single message
        QTest::addColumn<bool>("both");   // the other device sells it too, after
        for (const bool both : {false, true}) {
            for (const char *seller : {"A", "H"}) {
                for (const bool single : {false, true})
                    QTest::addRow("%s sells%s, H %s", seller, both ? ", the other's sale taken back" : "",
                                  single ? "single message" : "paged")
                        << QString::fromLatin1(seller) << single << both;
            }
        }
    }

    void orderSaleLeavesItsTag()
    {
        QFETCH(QString, seller);
        QFETCH(bool, single);
        QFETCH(bool, both);
        static int row = 70;
        const Case c = prepareCase("tag", row++);
        QVERIFY(c.product > 0);
        QVERIFY(c.base >= 1);
        const QString setTags = QStringLiteral("SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON "
                                               "l.quantity_id=qt.quantity_id WHERE l.location_id=? AND qt.status=0");
        const int tagsBefore = serverInt(setTags, {kShop});
        Device &one = device(seller.at(0));
        Device &two = &one == &device('A') ? device('H') : device('A');
        QVERIFY(act(one, c));
        if (both)
            QVERIFY(act(two, c));
        QVERIFY(sync(one, single && &one == &device('H')));
        if (both) {
            QVERIFY(sync(two, single && &two == &device('H')));
            QVERIFY2(m_told.contains("already sold or untagged"), qPrintable(m_told));
        }
        settle();
        dismissNotices();
        verifyEnds(c.product, c.base, c.base - 1, c.firstLine);
        verifyState(c);
        QCOMPARE(serverInt(setTags, {kShop}), tagsBefore - 1);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            QCOMPARE(scalar(setTags, {kShop}).toInt(), tagsBefore - 1);
        }
    }

    // A cancelled sale returned to stock on the handheld gives its tag back:
    // live at the shop again, found by a scan, counted present by a check.
    void returnedSaleGivesItsTagBack()
    {
        const int product = settledProduct(7);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        const QString epc = newTag(a, product);
        QVERIFY(!epc.isEmpty());
        QVERIFY(use(a));
        int order = 0;
        {
            OrderModel o;
            o.quantities()->addTags({epc});
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            QCOMPARE(saved.count(), 1);
            order = o.order_id();
        }
        QVERIFY(order > 0);
        settle();
        const int base = serverTotal(product);
        order = serverInt("SELECT MAX(order_id) FROM orders");
        QVERIFY(use(h));
        QVERIFY(cancelOrder(order));
        settle();
        QCOMPARE(serverTotal(product), base + 1);
        QCOMPARE(serverInt("SELECT status FROM transponders WHERE epc=?", {epc}), 0);
        QCOMPARE(serverInt("SELECT pi.status FROM productinstances pi JOIN transponders t ON "
                           "t.transponder_id=pi.transponder_id WHERE t.epc=?",
                           {epc}),
                 0);
        for (Device &d : m_devices) {
            QVERIFY(use(d));
            // A scan finds the tag.
            ProductQuantityTableModel scan;
            scan.addTags({epc});
            QCOMPARE(scan.getQuantity(product), 1);
            // A stock check's first scan counts it present.
            StockInventoryTableModel check;
            check.setStatus_id(2);
            check.addTags({epc});
            QCOMPARE(check.getQuantity(product), 1);
            // The shop's stock, which a check expects, holds the item live.
            QCOMPARE(scalar("SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id "
                            "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders "
                            "t ON t.transponder_id=pi.transponder_id WHERE l.location_id=? AND t.epc=? AND "
                            "qt.status=0 AND pi.status=0 AND t.status=0",
                            {kShop, epc})
                         .toInt(),
                     1);
        }
    }

    // Tag `epc` sold by the order page at `location`, on the open device.
    bool sellTag(const QString &epc, int location)
    {
        OrderModel o;
        o.quantities()->addTags({epc});
        o.setLocation_id(location);
        QSignalSpy done(&o, &OrderModel::saveSuccessful);
        o.save();
        return done.count() == 1;
    }

    // A sale of the tag by the sales page, or by the order page at `location`.
    bool sellTagBy(bool salesPage, const QString &epc, int location)
    {
        if (!salesPage)
            return sellTag(epc, location);
        ProductQuantityTableModel t;
        t.addTags({epc});
        t.setRemovestockconfirm(true);
        return t.markTagsSold(true);
    }

    // The lines of `product` at `location` on the server after `firstLine`
    // chain from `base` to `expected`.
    void verifyChain(int location, int product, int base, int expected, qint64 firstLine)
    {
        const QStringList lines =
            m_server.storeRows("SELECT lp.old_quantity||','||lp.new_quantity||','||lp.variance FROM "
                               "locationhistoryproducts lp JOIN locationhistory h ON "
                               "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? "
                               "AND lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id",
                               {location, product, firstLine});
        int at = base;
        for (const QString &line : lines) {
            const QStringList v = line.split(QLatin1Char(','));
            QCOMPARE(v.size(), 3);
            QVERIFY2(v.at(0).toInt() == at, qPrintable(lines.join(QLatin1Char(' '))));
            QCOMPARE(v.at(1).toInt() - v.at(0).toInt(), v.at(2).toInt());
            at = v.at(1).toInt();
        }
        QVERIFY2(at == expected, qPrintable(lines.join(QLatin1Char(' '))));
    }

    // Two scanned tags of the sender go to the shop in a shipment packed on
    // A; one of them is sold at the sender or the shop before the check-in
    // arrives where it is sold. Whatever each device knew, the tag leaves
    // once: the sender lowered by the two packed, the shop raised by the
    // one that arrived, the sold tag live nowhere, and whoever checked in
    // the shipment knowing of the sale, or met it at the sync, told which
    // tag did not arrive. B, having heard of the packing alone, cancels
    // the shipment not knowing of a sale sent first: the sender gets back
    // the unsold tag alone, and B is told once which did not return.
    void packedTagSold_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("single"); // the device that meets the other's step sends the single message
        for (const char *variant : {"H sells at the sender before it hears of the packing, A checks in",
                                    "H sells at the sender knowing of the packing, A checks in knowing of the sale",
                                    "H sells at the sender knowing of the packing, A checks in knowing of the sale and "
                                    "cancels the shipment",
                                    "H sells at the sender before it hears of the packing, B checks in before it "
                                    "hears of the sale",
                                    "A checks in, H sells at the shop before it hears of the check-in",
                                    "B cancels the shipment, H sells at the sender before it hears of the packing",
                                    "B cancels the shipment, H sells at the sender before it hears of the cancel",
                                    "B cancels the shipment, H sells at the sender before it hears of the packing, the "
                                    "sale reaching the server first",
                                    "B cancels the shipment, H sells at the sender by the sales page before it hears of "
                                    "the packing, the sale reaching the server first",
                                    "B cancels the shipment, H sells at the shop before it hears of the cancel",
                                    "A cancels the shipment it packed, then sells at the sender before it syncs",
                                    "A cancels the shipment it packed, then sells at the sender by the sales page "
                                    "before it syncs"}) {
            for (const bool single : {false, true})
                QTest::addRow("%s, %s", variant, single ? "single message" : "paged")
                    << QString::fromLatin1(variant) << single;
        }
    }

    void packedTagSold()
    {
        QFETCH(QString, variant);
        QFETCH(bool, single);
        static int row = 130;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Device &b = deviceB();
        QVERIFY(b.controller && b.controller->device_id() > 0);
        const int sender = other();
        const QStringList epcs{newTag(a, product, sender), newTag(a, product, sender)};
        QVERIFY(!epcs.at(0).isEmpty() && !epcs.at(1).isEmpty());
        const QString sold = epcs.at(0);
        settle();
        QVERIFY(run(b, "syncupload"));
        const int shopBase = serverTotal(product);
        const int senderBase = serverTotal(product, sender);
        const qint64 firstLine = lastLine();
        QVERIFY(use(a));
        const int shipment = newShipment(sender, kShop, product, epcs);
        QVERIFY(shipment > 0);
        QVERIFY(packShipment(shipment));
        QVERIFY(sync(a, false));
        // The check-in on `d`; what it told its user beside success.
        QString toldAtCheckIn;
        const auto checkIn = [&](Device &d) {
            if (!use(d))
                return false;
            ShipmentModel s;
            s.setShipment_id(serverInt("SELECT MAX(shipment_id) FROM shipments"));
            if (s.shipmentstatus_id() != 2)
                return false;
            QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
            s.setShipmentstatus_id(5);
            s.save();
            toldAtCheckIn = s.property("notice").toString();
            return saved.count() == 1;
        };
        QString told; // what the device that checked in was told
        QString shownToB; // what B's window shows as still to be seen, after its cancel met the sale
        if (variant.startsWith("H sells at the sender before it hears of the packing, A")) {
            QVERIFY(use(h));
            QVERIFY(sellTag(sold, sender));
            QVERIFY(sync(h, single));
            settle();
            QVERIFY(checkIn(a));
            told = toldAtCheckIn;
        } else if (variant.startsWith("H sells at the sender knowing")) {
            settle();
            QVERIFY(use(h));
            QVERIFY(sellTag(sold, sender));
            QVERIFY(sync(h, single));
            settle();
            QVERIFY(checkIn(a));
            told = toldAtCheckIn;
            // Undone, the shipment takes back from the shop, and gives the
            // sender, only the tag that arrived.
            if (variant.endsWith("cancels the shipment"))
                QVERIFY(use(a) && moveShipment(serverInt("SELECT MAX(shipment_id) FROM shipments"), 6));
        } else if (variant.startsWith("H sells at the sender before it hears of the packing, B")) {
            QVERIFY(run(b, "syncupload"));
            QVERIFY(use(h));
            QVERIFY(sellTag(sold, sender));
            QVERIFY(sync(h, false));
            QVERIFY(checkIn(b));
            QVERIFY2(!toldAtCheckIn.contains(sold), qPrintable(toldAtCheckIn));
            QVERIFY(sync(b, single));
            told = m_told + QLatin1Char(' ') + notices(b, single);
        } else if (variant.endsWith("the sale reaching the server first")) {
            // B hears of the packing alone (it sends nothing); H sells the
            // packed tag and syncs; B cancels not knowing of the sale.
            QVERIFY(run(b, "syncupload"));
            QVERIFY(use(h));
            QVERIFY(sellTagBy(variant.contains("by the sales page"), sold, sender));
            QVERIFY(sync(h, false));
            dismissNotices();
            QVERIFY(use(b) && moveShipment(serverInt("SELECT MAX(shipment_id) FROM shipments"), 6));
            QVERIFY(sync(b, single));
            told = m_told;
            shownToB = notices(b, single);
        } else if (variant.startsWith("A cancels")) {
            // The tag is back at the sender on A, which sells it there.
            QVERIFY(use(a) && moveShipment(serverInt("SELECT MAX(shipment_id) FROM shipments"), 6));
            QVERIFY(sellTagBy(variant.contains("by the sales page"), sold, sender));
            QCOMPARE(shown(a, product, sender), senderBase - 1);
            QVERIFY(sync(a, single));
            told = m_told + QLatin1Char(' ') + notices(a, single);
        } else if (variant.startsWith("B cancels")) {
            // The tag is back at the sender; H sells it knowing at most of the packing.
            if (!variant.endsWith("of the packing"))
                settle();
            QVERIFY(run(b, "syncupload"));
            QVERIFY(use(b) && moveShipment(serverInt("SELECT MAX(shipment_id) FROM shipments"), 6));
            QVERIFY(run(b, "syncupload"));
            QVERIFY(use(h));
            QVERIFY(sellTag(sold, variant.contains("at the shop") ? kShop : sender));
            QVERIFY(sync(h, single));
            told = m_told + QLatin1Char(' ') + notices(h, single);
        } else {
            settle();
            QVERIFY(checkIn(a));
            QVERIFY(sync(a, false));
            QVERIFY(use(h));
            QVERIFY(sellTag(sold, kShop));
            QVERIFY(sync(h, single));
            told = m_told + QLatin1Char(' ') + toldAtCheckIn;
        }
        settle();
        QVERIFY(run(b, "syncupload"));
        dismissNotices();
        b.controller->dismissNotice();

        // Cancelled before any check-in, the shipment gave the sender back
        // both: the sale takes the one sold from there.
        const bool elsewhere = variant.startsWith("B cancels") || variant.startsWith("A cancels");
        const bool cancelled = variant.endsWith("cancels the shipment") || elsewhere;
        const int shopEnds = cancelled ? shopBase : shopBase + 1;
        const int senderEnds = cancelled ? senderBase - 1 : senderBase - 2;
        const int holder = cancelled ? sender : kShop; // where the tag that arrived is
        QCOMPARE(serverTotal(product), shopEnds);
        QCOMPARE(serverTotal(product, sender), senderEnds);
        verifyChain(kShop, product, shopBase, shopEnds, firstLine);
        verifyChain(sender, product, senderBase, senderEnds, firstLine);
        const QString liveRows = QStringLiteral(
            "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN productinstances "
            "pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
            "WHERE l.location_id=? AND t.epc=? AND qt.status=0");
        const QString tagState = QStringLiteral("SELECT t.status||','||pi.status FROM transponders t JOIN productinstances "
                                                "pi ON pi.transponder_id=t.transponder_id WHERE t.epc=?");
        QCOMPARE(m_server.storeRows(tagState, {sold}).value(0), QString("1,1"));
        QCOMPARE(m_server.storeRows(tagState, {epcs.at(1)}).value(0), QString("0,0"));
        for (const int location : {kShop, sender}) {
            QCOMPARE(serverInt(liveRows, {location, sold}), 0);
            QCOMPARE(serverInt(liveRows, {location, epcs.at(1)}), location == holder ? 1 : 0);
        }
        for (Device *d : {&a, &h, &b}) {
            QCOMPARE(shown(*d, product), shopEnds);
            QCOMPARE(shown(*d, product, sender), senderEnds);
            QCOMPARE(d->controller->unsentCount(), 0);
            QVERIFY(use(*d));
            QCOMPARE(scalar(tagState, {sold}).toString(), QString("1,1"));
            for (const int location : {kShop, sender}) {
                QCOMPARE(scalar(liveRows, {location, sold}).toInt(), 0);
                QCOMPARE(scalar(liveRows, {location, epcs.at(1)}).toInt(), location == holder ? 1 : 0);
            }
            ShipmentModel s;
            s.setShipment_id(serverInt("SELECT MAX(shipment_id) FROM shipments"));
            QCOMPARE(s.shipmentstatus_id(), cancelled ? 6 : 5);
        }
        // Told which tag did not arrive, and only then.
        const bool arrives = variant.startsWith("A checks in") || elsewhere;
        if (elsewhere)
            QVERIFY2(!told.contains("already"), qPrintable(told));
        if (arrives)
            QVERIFY2(!told.contains("did not arrive"), qPrintable(told));
        else
            QVERIFY2(told.contains(sold) && told.contains("did not arrive"), qPrintable(told));
        // The cancel that met the sale is told once that the sold tag did
        // not return, naming the product, the shipment and the sender.
        if (variant.endsWith("the sale reaching the server first")) {
            const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
            const QString title = m_server.storeRows("SELECT title FROM products WHERE product_id=?", {product}).value(0);
            const QString place = m_server.storeRows("SELECT title FROM locations WHERE location_id=?", {sender}).value(0);
            QVERIFY2(told.count(sold) == 1 && shownToB.count(sold) == 1 && told.contains(title) && told.contains(place)
                         && told.contains(QString::number(shipment)),
                     qPrintable(told + " | " + shownToB));
        }
        if (!arrives && !single && variant.contains("B checks in"))
            qInfo() << "a check-in of a shipment whose tag was sold elsewhere told B:" << told;
    }

    // A tag of a shipment sold by H (the order page or the sales page)
    // while another device steps the shipment, neither knowing of the
    // other's act, the sale reaching the server first or second (the act
    // that reaches it second made before the other or after it): A packs
    // the shipment (from the sender, where the tag is sold; B checks it in
    // after), or B cancels it after its packing (the tag sold from the box
    // at the sender) or after its check-in (sold at the recipient). The tag
    // leaves the stock once and returns nowhere: only the unsold tag moves
    // on, both locations' counts and history lines agree with that on the
    // server and every device, and the device that met the other's act is
    // told once, naming the product, the shipment and the location.
    void saleMeetsAShipment_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("saleFirst"); // the sale reaches the server first
        QTest::addColumn<bool>("madeFirst"); // the act reaching it second is made before the other
        QTest::addColumn<bool>("single"); // H sends the single message
        QTest::addColumn<bool>("actorSingle"); // so does the device that steps the shipment
        // "packing and cancel": A packs and cancels the shipment before its sync.
        for (const char *step : {"packing", "cancel after packing", "cancel after check-in", "packing and cancel"}) {
            for (const char *page : {"order page", "sales page"}) {
                for (const bool saleFirst : {true, false}) {
                    for (const bool madeFirst : {false, true}) {
                        for (const bool single : {false, true})
                            for (const bool actorSingle : {false, true})
                                QTest::addRow("%s, sold by the %s %s%s, H %s%s", step, page,
                                              saleFirst ? "first" : "second",
                                              !madeFirst ? ""
                                              : saleFirst ? ", the step made before the sale"
                                                          : ", the sale made before the step",
                                              single ? "single message" : "paged",
                                              actorSingle ? ", the shipment's step by single message" : "")
                                    << QString::fromLatin1(step) << QString::fromLatin1(page) << saleFirst << madeFirst
                                    << single << actorSingle;
                    }
                }
            }
        }
    }

    void saleMeetsAShipment()
    {
        QFETCH(QString, step);
        QFETCH(QString, page);
        QFETCH(bool, saleFirst);
        QFETCH(bool, madeFirst);
        QFETCH(bool, single);
        QFETCH(bool, actorSingle);
        static int row = 160;
        const int product = settledProduct(row++);
        QVERIFY(product > 0);
        Device &a = device('A');
        Device &h = device('H');
        Device &b = deviceB();
        QVERIFY(b.controller && b.controller->device_id() > 0);
        const bool packedAndCancelled = step == "packing and cancel";
        const bool packing = step == "packing" || packedAndCancelled;
        const bool afterCheckIn = step == "cancel after check-in";
        // The shop sends in a cancel after packing; the other location else.
        const int sender = step == "cancel after packing" ? kShop : other();
        const int recipient = sender == kShop ? other() : kShop;
        const int sellsAt = afterCheckIn ? recipient : sender;
        const QStringList epcs{newTag(a, product, sender), newTag(a, product, sender)};
        QVERIFY(!epcs.at(0).isEmpty() && !epcs.at(1).isEmpty());
        const QString sold = epcs.at(0);
        QVERIFY(use(a));
        const int made = newShipment(sender, recipient, product, epcs);
        QVERIFY(made > 0);
        settle();
        QVERIFY(run(b, "syncupload"));
        const int shipment = serverInt("SELECT MAX(shipment_id) FROM shipments");
        const int senderBase = serverTotal(product, sender);
        const int recipientBase = serverTotal(product, recipient);
        const qint64 firstLine = lastLine();
        if (!packing) {
            QVERIFY(use(a) && packShipment(shipment));
            if (afterCheckIn)
                QVERIFY(moveShipment(shipment, 5));
            settle();
            QVERIFY(run(b, "syncupload"));
        }
        dismissNotices();
        b.controller->dismissNotice();
        Device &actor = packing ? a : b;
        const auto sell = [&] {
            QVERIFY(use(h));
            if (page == "order page") {
                QVERIFY(sellTag(sold, sellsAt));
            } else {
                ProductQuantityTableModel t;
                t.addTags({sold});
                t.setRemovestockconfirm(true);
                QVERIFY(t.markTagsSold(true));
            }
        };
        const auto stepIt = [&] {
            QVERIFY(use(actor));
            QVERIFY(moveShipment(shipment, packing ? 2 : 6));
            if (packedAndCancelled)
                QVERIFY(moveShipment(shipment, 6));
        };
        // The first act made and sent, then the second; or the second made
        // first, sent after the first.
        Device &first = saleFirst ? h : actor;
        Device &second = saleFirst ? actor : h;
        const bool firstSingle = saleFirst ? single : actorSingle;
        const bool secondSingle = saleFirst ? actorSingle : single;
        const auto make = [&](bool sale) { sale ? sell() : stepIt(); };
        if (madeFirst)
            make(!saleFirst);
        make(saleFirst);
        QVERIFY(!QTest::currentTestFailed() && sync(first, firstSingle));
        // What the device that came first was told, then and since.
        QString firstTold = m_told;
        if (!madeFirst)
            make(!saleFirst);
        QVERIFY(!QTest::currentTestFailed() && sync(second, secondSingle));
        // What the device that came second was told at its sync, and shows
        // as still to be seen.
        const QString told = m_told;
        const QString shownThen = notices(second, secondSingle);
        settle();
        QVERIFY(run(b, "syncupload"));
        firstTold += QLatin1Char(' ') + notices(first, false);
        QVERIFY2(!firstTold.contains(sold), qPrintable(firstTold));
        if (packing && !packedAndCancelled) {
            // Checked in after, the sold tag does not arrive.
            QVERIFY(use(b) && moveShipment(shipment, 5));
            QVERIFY(run(b, "syncupload"));
            settle();
            QVERIFY(run(b, "syncupload"));
        }
        dismissNotices();
        b.controller->dismissNotice();

        // Packed and checked in, both tags left the sender and the unsold
        // one arrived; cancelled, only the unsold one went back.
        const bool arrived = packing && !packedAndCancelled;
        const int senderEnds = arrived ? senderBase - 2 : senderBase - 1;
        const int recipientEnds = arrived ? recipientBase + 1 : recipientBase;
        const int holder = arrived ? recipient : sender; // where the unsold tag is
        if (saleFirst && !afterCheckIn && !single && !actorSingle)
            qInfo() << "the" << step << "made without knowing of a sale by the" << page
                    << "that reached the server first: the sender went from" << senderBase << "to"
                    << serverTotal(product, sender) << "(want" << senderEnds << ")";
        QCOMPARE(serverTotal(product, sender), senderEnds);
        QCOMPARE(serverTotal(product, recipient), recipientEnds);
        verifyChain(sender, product, senderBase, senderEnds, firstLine);
        verifyChain(recipient, product, recipientBase, recipientEnds, firstLine);
        const QString liveRows = QStringLiteral(
            "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN productinstances "
            "pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
            "WHERE l.location_id=? AND t.epc=? AND qt.status=0");
        const QString tagState = QStringLiteral("SELECT t.status||','||pi.status FROM transponders t JOIN productinstances "
                                                "pi ON pi.transponder_id=t.transponder_id WHERE t.epc=?");
        QCOMPARE(m_server.storeRows(tagState, {sold}).value(0), QString("1,1"));
        QCOMPARE(m_server.storeRows(tagState, {epcs.at(1)}).value(0), QString("0,0"));
        for (const int location : {sender, recipient}) {
            QCOMPARE(serverInt(liveRows, {location, sold}), 0);
            QCOMPARE(serverInt(liveRows, {location, epcs.at(1)}), location == holder ? 1 : 0);
        }
        for (Device *d : {&a, &h, &b}) {
            QCOMPARE(shown(*d, product, sender), senderEnds);
            QCOMPARE(shown(*d, product, recipient), recipientEnds);
            QCOMPARE(d->controller->unsentCount(), 0);
            QVERIFY(use(*d));
            QCOMPARE(scalar(tagState, {sold}).toString(), QString("1,1"));
            for (const int location : {sender, recipient}) {
                QCOMPARE(scalar(liveRows, {location, sold}).toInt(), 0);
                QCOMPARE(scalar(liveRows, {location, epcs.at(1)}).toInt(), location == holder ? 1 : 0);
            }
            ShipmentModel s;
            s.setShipment_id(shipment);
            QCOMPARE(s.shipmentstatus_id(), arrived ? 5 : 6);
        }
        // Told once, in words that name the product, the shipment and the
        // location; nothing about a packing the shipment never had.
        // Packed and cancelled before the sale reached the server, the tag
        // was back at the sender when it was sold: nothing was undone.
        if (packedAndCancelled && !saleFirst) {
            QVERIFY2(!told.contains(sold) && !shownThen.contains(sold), qPrintable(told + " | " + shownThen));
            return;
        }
        const QString title = m_server.storeRows("SELECT title FROM products WHERE product_id=?", {product}).value(0);
        const QString place = m_server.storeRows("SELECT title FROM locations WHERE location_id=?", {sender}).value(0);
        QVERIFY2(told.count(sold) == 1 && shownThen.count(sold) == 1, qPrintable(told + " | " + shownThen));
        QVERIFY2(told.contains(title) && told.contains(place) && told.contains(QString::number(shipment)),
                 qPrintable(told));
        // An order it tells of is the order the acts were made in.
        const int saleMadeFirst = saleFirst != madeFirst ? 1 : -1;
        for (const QString &text : {told, shownThen}) {
            const int claimed = claimedFirst(text, sold);
            QVERIFY2(claimed == 0 || claimed == saleMadeFirst, qPrintable(text));
        }
        if (afterCheckIn)
            QVERIFY2(!told.contains("packed"), qPrintable(told));
    }
};

RAVEL_TEST_MAIN(TestOnceAcross)
#include "tst_onceacross.moc"
