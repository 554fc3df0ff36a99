// Devices at one shop, each with a database of its own, and the local
// server: stock moved on several devices between their syncs stays in the
// count. Movements go through the models the pages use (a sale, a shipment
// check-in, a label print that adds stock). Whoever syncs first, the count
// ends as its first value plus every movement, on the server and on every
// device, and the server's history lines of the product chain from it.
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/localchanges.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/fulldisk.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

const int kShop = 1; // the demo's Kensington Shop

struct Device
{
    QString name;
    QString path; // its database file
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    RavelSyncController *controller = nullptr;
};

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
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

    Device *device(QChar name)
    {
        for (Device &d : m_devices) {
            if (d.name == name)
                return &d;
        }
        return nullptr;
    }

    // The program works on `device`: its database, its last sync, its user.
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

    // One operation on `device` to its end; the synchronisation time moves
    // as the program moves it.
    bool run(Device &device, const QString &operation, bool mayFail = false)
    {
        if (!use(device))
            return false;
        RavelSyncController &c = *device.controller;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, 0);
        if (!done.wait(60000) || (operation == "login" && c.processing() && !done.wait(60000)))
            return false;
        if (!c.lastOperationSucceeded()) {
            if (!mayFail)
                qWarning() << device.name << operation << "failed:" << c.errormsg();
            return mayFail;
        }
        if (!c.rowsHeldBack())
            device.lastSynced = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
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

    int serverTotal(int product)
    {
        return m_server
            .storeRows("SELECT qp.total FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                       "WHERE l.location_id=? AND qp.product_id=?",
                       {kShop, product})
            .value(0)
            .toInt();
    }

    // A movement of `product` on `device` through the models: a sale of n
    // ("-n"), a shipment check-in of n ("+n") or a label printed with
    // "increase this location's stock" ("p", one unit).
    bool move(Device &device, const QString &what, int product)
    {
        if (!use(device))
            return false;
        if (what == QLatin1String("p")) {
            // The printed label's new tag and item, as the label page makes them.
            const QString epc = QStringLiteral("3E70A4B2%1%2").arg(device.name.at(0).unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(++m_tags, 12, 16, QLatin1Char('0'))
                                    .toUpper();
            const QString t = now();
            const qint64 tag = scalar("SELECT IFNULL(MAX(transponder_id), 0) + 1 FROM transponders").toLongLong();
            const qint64 item = scalar("SELECT IFNULL(MAX(productinstance_id), 0) + 1 FROM productinstances").toLongLong();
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

    // The count ends at `expected` everywhere, and the server's lines of
    // the product at the shop written after `firstLine` add up to the
    // movements and (`chained`) chain from `base` to it.
    void verifyEnds(int product, int base, int expected, qint64 firstLine, bool chained = true)
    {
        QCOMPARE(serverTotal(product), expected);
        QCOMPARE(m_server
                     .storeRows("SELECT qp.tagged+qp.untagged FROM quantityproducts qp JOIN locations l ON "
                                "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?",
                                {kShop, product})
                     .value(0)
                     .toInt(),
                 expected);
        for (Device &d : m_devices) {
            QCOMPARE(shown(d, product), expected);
            QCOMPARE(d.controller->unsentCount(), 0);
        }
        const QStringList lines =
            m_server.storeRows("SELECT lp.old_quantity||','||lp.new_quantity||','||lp.variance FROM "
                               "locationhistoryproducts lp JOIN locationhistory h ON "
                               "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? "
                               "AND lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id",
                               {kShop, product, firstLine});
        int at = base;
        int moved = 0;
        for (const QString &line : lines) {
            const QStringList v = line.split(QLatin1Char(','));
            QCOMPARE(v.size(), 3);
            if (chained)
                QCOMPARE(v.at(0).toInt(), at);
            QCOMPARE(v.at(1).toInt() - v.at(0).toInt(), v.at(2).toInt());
            at = v.at(1).toInt();
            moved += v.at(2).toInt();
        }
        QCOMPARE(base + moved, expected);
        if (chained)
            QCOMPARE(at, expected);
    }

    qint64 lastLine()
    {
        return m_server.storeRows("SELECT IFNULL(MAX(locationhistoryproduct_id), 0) FROM locationhistoryproducts")
            .value(0)
            .toLongLong();
    }

private slots:
    void initTestCase()
    {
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

    void init() { m_proxy.disarm(); }

    void cleanupTestCase() { m_server.stop(); }

    void movementsMeet_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("chained");
        // X+n: device X checks in n; X-n: sells n; Xp: prints a label that
        // adds one; X: syncs; X~: syncs, the reply to its first upload page
        // lost; X!: takes a fresh copy, its unsent changes carried; X#:
        // syncs, the disk full from the moment its first upload page is out.
        QTest::newRow("A checks in one and syncs, then H sells one from its stale count") << "A+1 A: H-1 H:" << 0 << true;
        QTest::newRow("both move before either syncs, A syncs first") << "A+1 H-1 A: H:" << 0 << true;
        QTest::newRow("both move before either syncs, H syncs first") << "A+1 H-1 H: A:" << 0 << true;
        QTest::newRow("three devices") << "A+2 B-1 H-1 B: A: H:" << 0 << true;
        QTest::newRow("a handheld sale after a desktop print") << "Ap A: H-1 H:" << 0 << true;
        QTest::newRow("a print and a sale before either syncs") << "Ap H-1 H: A:" << 0 << true;
        QTest::newRow("two sales on one device before its sync") << "H-1 H-1 A+1 A: H:" << -1 << true;
        // The count page was stored before its reply was lost; the sale's line
        // goes up with the resend, after the line of the check-in that the
        // other device made over the stored count: the lines add up, but in
        // the order the server stored them they cannot chain.
        QTest::newRow("a lost reply to a sale, another device's check-in, the resend")
            << "H-1 H~ A+1 A: H:" << 0 << false;
        QTest::newRow("a sale carried across a fresh copy") << "H-1 A+1 A: H! H:" << 0 << true;
        // Likewise when the disk fills once the count page is out: the sale's
        // line goes up after the other device's.
        QTest::newRow("the disk fills as a sale goes up, another device's check-in")
            << "H-1 H# A+1 A: H:" << 0 << false;
    }

    void movementsMeet()
    {
        QFETCH(QString, script);
        QFETCH(int, moved);
        QFETCH(bool, chained);
        static int row = 0;
        const int product = productFor(row++);
        QVERIFY(product > 0);
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Device *d = device(step.at(0));
            QVERIFY(d);
            const QString what = step.mid(1);
            if (what == QLatin1String(":")) {
                QVERIFY2(run(*d, "syncupload"), qPrintable(d->controller->errormsg()));
            } else if (what == QLatin1String("~")) {
                const int cuts = m_proxy.cuts();
                m_proxy.arm("POST /syncapi/syncupload/", 0);
                QVERIFY(run(*d, "syncupload", true));
                QCOMPARE(m_proxy.cuts(), cuts + 1);
                QVERIFY(!d->controller->lastOperationSucceeded());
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
            } else if (what == QLatin1String("!")) {
                QVERIFY2(run(*d, "newcopy"), qPrintable(d->controller->errormsg()));
                QVERIFY(d->controller->unsentCount() > 0);
            } else {
                QVERIFY2(move(*d, what, product), qPrintable(step));
            }
        }
        settle();
        verifyEnds(product, base, base + moved, firstLine, chained);
        if (QByteArray(QTest::currentDataTag()) == "a handheld sale after a desktop print")
            qInfo() << "product" << product << "at the shop: the print took it from" << base << "to" << base + 1
                    << "and the handheld's sale shows" << shown(*device('H'), product);
    }

    // A stock check's completion sets the count to what was counted. A
    // sale the server took before the completion reached it is under the
    // count (the shelf was counted without the sold unit); one that
    // reaches the server after it goes on top (a device that had not heard
    // of the count sold from what it held).
    void completionSetsTheCount_data()
    {
        QTest::addColumn<bool>("saleFirst");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("expected");
        QTest::newRow("the sale reached the server before the completion") << true << 9 << 9;
        QTest::newRow("the sale reaches the server after the completion") << false << 9 << 8;
    }

    void completionSetsTheCount()
    {
        QFETCH(bool, saleFirst);
        QFETCH(int, counted);
        QFETCH(int, expected);
        const int product = productFor(saleFirst ? 9 : 10);
        QVERIFY(product > 0);
        settle();
        const int base = serverTotal(product);
        const qint64 firstLine = lastLine();
        Device &a = *device('A');
        Device &h = *device('H');
        QVERIFY(move(h, "-1", product));
        if (saleFirst)
            QVERIFY(run(h, "syncupload"));

        // A's stock check of the shop: its confirmed set is the shop's
        // stock as A holds it, the product counted at `counted`.
        QVERIFY(use(a));
        const QString t = now();
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        const qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        const qint64 shopSet = scalar("SELECT quantity_id FROM locations WHERE location_id=?", {kShop}).toLongLong();
        QVERIFY(exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES "
                     "(?, 'scconfirmed', ?, 1, ?, 1)",
                     {set, t, t}));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                     "createdby, modified, modifiedby) SELECT ?, product_id, 0, CASE WHEN product_id=? THEN ? ELSE "
                     "total END, CASE WHEN product_id=? THEN ? ELSE total END, ?, 1, ?, 1 FROM quantityproducts "
                     "WHERE quantity_id=?",
                     {set, product, counted, product, counted, t, t, shopSet}));
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, confirmedquantity_id, "
                     "status, created, createdby, modified, modifiedby) VALUES (?, ?, 0, ?, 8, ?, 1, ?, 1)",
                     {check, kShop, set, t, t}));
        QVERIFY(RavelHelper::matchQuantity(int(set), int(shopSet), true));
        QCOMPARE(shown(a, product), counted);
        QVERIFY(run(a, "syncupload"));
        if (!saleFirst)
            QVERIFY(run(h, "syncupload"));
        settle();
        verifyEnds(product, base, expected, firstLine);
    }
};

RAVEL_TEST_MAIN(TestCountMovements)
#include "tst_countmovements.moc"
