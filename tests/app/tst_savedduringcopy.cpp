// Rows saved while a fresh copy of the database comes in, against the local
// Ravel server on both synchronisation paths: after the wipe, before the
// server's rows are in, or just before the wipe, after the unsent rows were
// set aside for it; or in a copy cut short, then made again. With an unsent
// row the copy carries across. Each is still here once the copy ends and
// reaches the server, once, with the next sync, whatever key the server's
// rows or the carried row took. A sale made meanwhile (an untagged unit
// removed, a tag sold) stands once on top of the server's count.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "models/reports/campaignmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/carriedchanges.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "common/alteringproxy.h"
#include "common/devserverprocess.h"
#include "common/gate.h"
#include "common/loginwait.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

using SqlTest::exec;
using SqlTest::number;

class TestSavedDuringCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    QSet<int> m_sold; // the products earlier rows sold

    // The program's settings point at `url`, by either message path.
    static void useServer(const QString &url, bool multipart)
    {
        QSettings st("Merovant", "Ravel");
        st.setValue("ravelurl", url);
        st.setValue("multipartsync", multipart);
        st.sync();
    }

    static int firstShop()
    {
        QSqlQuery q("SELECT location_id FROM locations WHERE status = 0 ORDER BY location_id LIMIT 1");
        return q.next() ? q.value(0).toInt() : 0;
    }

    // What the person saves meanwhile: a campaign through its form's model,
    // and a brand under the key SQLite gives it (a server brand's, whose
    // page has not come yet).
    static bool saveRows(const QString &title)
    {
        CampaignModel campaign;
        QSignalSpy saved(&campaign, &CampaignModel::saveSuccessful);
        QSignalSpy failed(&campaign, &CampaignModel::saveFailed);
        campaign.setTitle(title);
        campaign.save();
        if (saved.count() != 1) {
            qWarning() << "the campaign was not saved:" << failed;
            return false;
        }
        QSqlQuery brand;
        brand.prepare(QStringLiteral("INSERT INTO brands (title, created, modified) VALUES (?, datetime('now'), "
                                     "datetime('now'))"));
        brand.addBindValue(title);
        return brand.exec();
    }

    // A product the shop holds two or more of that no earlier row sold,
    // with one of its live tags at the shop; 0 when none.
    int productToSell(int shop, QString *epc)
    {
        QStringList sold{QStringLiteral("0")};
        for (int p : qAsConst(m_sold))
            sold << QString::number(p);
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT qp.product_id, t.epc FROM locations l JOIN quantityproducts qp ON "
                                   "qp.quantity_id=l.quantity_id JOIN quantitytags qt ON qt.quantity_id=l.quantity_id "
                                   "AND qt.status=0 JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                                   "AND pi.product_id=qp.product_id AND pi.status=0 JOIN transponders t ON "
                                   "t.transponder_id=pi.transponder_id AND t.status=0 WHERE l.location_id=%1 AND "
                                   "qp.total>=2 AND qp.product_id NOT IN (%2) ORDER BY qp.product_id, t.epc LIMIT 1")
                        .arg(shop)
                        .arg(sold.join(QLatin1Char(','))))
            || !q.next())
            return 0;
        *epc = q.value(1).toString();
        m_sold.insert(q.value(0).toInt());
        return q.value(0).toInt();
    }

    // One unit of `product` leaves the shop as the sales page takes it: an
    // untagged unit removed, or the tag `epc` sold with its stock.
    static bool sell(bool tagged, int shop, int product, const QString &epc)
    {
        ProductQuantityTableModel sale;
        if (tagged) {
            sale.addTags({epc});
            sale.setRemovestockconfirm(true);
            return sale.markTagsSold(true);
        }
        sale.setQuantity(product, 1);
        return sale.stockRemove(shop, 3, 0);
    }

    int serverCount(int shop, int product)
    {
        return m_server
            .storeRows("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                       "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?",
                       {shop, product})
            .value(0)
            .toInt();
    }

    static int shownCount(int shop, int product)
    {
        ProductQuantityTableModel m;
        m.loadLocation(shop);
        return m.getQuantity(product);
    }

    // A fresh copy by the controller (`multipart`) or by single message,
    // `act` run meanwhile: while `held` holds the copy's first page
    // ("page", "retry..."), as the single message's rows go in ("rows"), or
    // on the wiping thread before the wipe ("wipe"). A copy cut short
    // (`cut`) is made again, by the controller ("retry") or by single
    // message ("retry by message"). The copy ends without an error.
    void copyWhile(AppSettings &s, bool multipart, const QString &when, Gate &held, std::atomic<bool> &holding,
                   std::atomic<bool> &cut, const std::function<bool()> &act)
    {
        // What the hooks use lives as long as they may run (the wipe's on
        // its thread, after this returns); they go however this ends.
        struct Acting
        {
            std::function<bool()> act;
            std::atomic<bool> tried{false};
            bool done = false;
            bool live = true; // this call has not ended (the interface thread's)
        };
        const auto acting = std::make_shared<Acting>();
        acting->act = act;
        QMetaObject::Connection rows;
        const auto unhook = qScopeGuard([&rows, acting] {
            SyncDatabase::setBeforeWipe({});
            disconnect(rows);
            acting->live = false;
        });
        holding = true;
        if (when == QLatin1String("rows")) {
            rows = connect(&s, &AppSettings::processingmessageChanged, this, [acting](const QString &text) {
                if (text == QLatin1String("Adding Data From Server To Local Database") && !acting->tried.exchange(true))
                    acting->done = acting->act();
            });
        }
        if (when == QLatin1String("wipe")) {
            held.open();
            // The act runs on the interface thread while the wipe waits for it.
            SyncDatabase::setBeforeWipe([this, acting] {
                if (!acting->tried.exchange(true))
                    QMetaObject::invokeMethod(this, [acting] {
                        if (acting->live)
                            acting->done = acting->act();
                    }, Qt::BlockingQueuedConnection);
            });
        }
        RavelSyncController *c = s.synccontroller();
        QSignalSpy copied(c, &RavelSyncController::operationComplete);
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        const auto copiedBy = [&](bool controller) {
            return QTest::qWaitFor([&] {
                return (controller ? copied.count() > 0 : home.count() + setup.count() > 0) && !s.isWaiting()
                       && !s.isSyncing() && c->operation().isEmpty();
            }, 120000);
        };
        if (multipart && when != QLatin1String("wipe")) {
            c->performOperation(QStringLiteral("newcopy"), 0);
            QTRY_COMPARE_WITH_TIMEOUT(held.arrived(), 1, 60000);
            acting->tried = true;
            acting->done = acting->act();
            held.open();
        } else if (multipart) {
            c->performOperation(QStringLiteral("newcopy"), 0);
        } else {
            s.postMessage(QStringLiteral("clean_copy"));
        }
        QVERIFY(copiedBy(multipart));
        SyncDatabase::setBeforeWipe({});
        QVERIFY(acting->done);
        if (cut) {
            // The copy did not finish; it is made again.
            QVERIFY(!c->errormsg().isEmpty());
            QVERIFY(RavelSyncController::copyPending());
            cut = false;
            copied.clear();
            home.clear();
            setup.clear();
            const bool controller = when == QLatin1String("retry");
            if (controller)
                c->performOperation(QStringLiteral("newcopy"), 0);
            else
                s.postMessage(QStringLiteral("clean_copy"));
            QVERIFY(copiedBy(controller));
        }
        QVERIFY2(s.errormsg().isEmpty() && c->errormsg().isEmpty(), qPrintable(s.errormsg() + c->errormsg()));
        QVERIFY(!RavelSyncController::copyPending());
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestEnv::clearSettings();
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QFile::remove("ravel.rvd");
        for (const QString &carried : QDir().entryList({QFileInfo(CarriedChanges::path()).fileName() + "*"}))
            QFile::remove(carried);
        QVERIFY(Database::openDefault("ravel.rvd"));
    }

    void reachesTheServerWithTheNextSync_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("when");
        // The controller's copy waits for its first data page, held at
        // the server; the single message's copy carries its rows with it,
        // and the person saves as they start to go in.
        QTest::newRow("controller, a data page held") << true << "page";
        QTest::newRow("single messages, as the rows go in") << false << "rows";
        // Saved once the unsent rows are set aside, before the wipe.
        QTest::newRow("controller, before the wipe") << true << "wipe";
        QTest::newRow("single messages, before the wipe") << false << "wipe";
        // Saved while the first data page is held; that page then comes cut
        // short, and the copy is made again.
        QTest::newRow("controller, cut, made again") << true << "retry";
        QTest::newRow("controller, cut, made again by single message") << true << "retry by message";
    }
    void reachesTheServerWithTheNextSync()
    {
        QFETCH(bool, multipart);
        QFETCH(QString, when);
        const QString title = QStringLiteral("Saved during the copy, %1").arg(QTest::currentDataTag());
        AlteringProxy proxy;
        Gate page;
        std::atomic<bool> holding{false};
        std::atomic<bool> cut{when.startsWith(QLatin1String("retry"))};
        std::atomic<int> pages{0};
        QVERIFY(proxy.start(m_server.port()));
        proxy.alter("/syncapi/getdata*", [&](const QByteArray &body) {
            if (holding && ++pages == 1) {
                page.pass();
                if (cut)
                    return body.left(body.size() / 2);
            }
            return body;
        });
        useServer(proxy.baseUrl(), multipart);
        const int campaignsBefore = m_server.rowCount("campaigns");
        const int brandsBefore = m_server.rowCount("brands");
        QVERIFY(campaignsBefore >= 0 && brandsBefore > 0);

        // A first login and first-time setup, as the window leaves them.
        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        QCOMPARE(LoginWait::loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                 QString("setup"));
        s.setLocation_id(firstShop());
        s.setDevice_title("Till 1");
        s.saveDeviceSettings();
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        QVERIFY(s.warehousemode());

        // A brand not yet sent, which the copy carries across, under the
        // key the next new row takes.
        const QString unsent = title + QStringLiteral(" (unsent before)");
        QVERIFY(exec("INSERT INTO brands (title, created, modified) VALUES (?, datetime('now'), datetime('now'))",
                     {unsent}));

        // A fresh copy; the person saves meanwhile.
        copyWhile(s, multipart, when, page, holding, cut, [&title] { return saveRows(title); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pages > 0 || !multipart);

        // Both are here, the server's rows beside them, and wait to go up.
        QCOMPARE(number("SELECT COUNT(*) FROM campaigns WHERE title=?", {title}), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges c JOIN campaigns r ON c.tablename='campaigns' AND "
                        "c.rowkey=r.campaign_id WHERE r.title=?", {title}),
                 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title=?", {title}), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title=?", {unsent}), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), brandsBefore + 2);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges c JOIN brands r ON c.tablename='brands' AND "
                        "c.rowkey=r.brand_id WHERE r.title=?", {unsent}),
                 1);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges c JOIN brands r ON c.tablename='brands' AND "
                        "c.rowkey=r.brand_id WHERE r.title=?", {title}),
                 1);

        // The next sync sends each, once.
        home.clear();
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM campaigns WHERE title=?", {title}), QStringList{"1"});
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM brands WHERE title=?", {title}), QStringList{"1"});
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM brands WHERE title=?", {unsent}), QStringList{"1"});
        QCOMPARE(m_server.rowCount("brands"), brandsBefore + 2);
        QCOMPARE(LocalChanges::count(s.user_id()), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM campaigns WHERE title=?", {title}), 1);
    }

    // A sale made while the copy comes in, before its counts are applied:
    // the controller's copy with its page of counts held at the server (and
    // that page cut short, the copy made again), and a single message's copy
    // with the sale made as the wipe waits.
    void aSaleStandsOnTheServersCount_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QString>("when");
        QTest::newRow("controller, an untagged unit removed before the counts") << true << false << "page";
        QTest::newRow("controller, a tag sold before the counts") << true << true << "page";
        QTest::newRow("controller, an untagged unit removed, the counts cut, made again") << true << false << "retry";
        QTest::newRow("controller, a tag sold, the counts cut, made again") << true << true << "retry";
        QTest::newRow("controller, an untagged unit removed, the counts cut, made again by single message")
            << true << false << "retry by message";
        QTest::newRow("controller, a tag sold, the counts cut, made again by single message")
            << true << true << "retry by message";
        QTest::newRow("single messages, an untagged unit removed before the wipe") << false << false << "wipe";
        QTest::newRow("single messages, a tag sold before the wipe") << false << true << "wipe";
    }
    void aSaleStandsOnTheServersCount()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, tagged);
        QFETCH(QString, when);
        AlteringProxy proxy;
        Gate counts;
        std::atomic<bool> holding{false};
        std::atomic<bool> cut{when.startsWith(QLatin1String("retry"))};
        QVERIFY(proxy.start(m_server.port()));
        proxy.alter("/syncapi/getdata/quantityproducts*", [&](const QByteArray &body) {
            if (holding.exchange(false)) {
                counts.pass();
                if (cut)
                    return body.left(body.size() / 2);
            }
            return body;
        });
        useServer(proxy.baseUrl(), multipart);

        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        QCOMPARE(LoginWait::loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                 QString("setup"));
        const int shop = firstShop();
        s.setLocation_id(shop);
        s.setDevice_title("Till 1");
        s.saveDeviceSettings();
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        QVERIFY(s.warehousemode());
        QString epc;
        const int product = productToSell(shop, &epc);
        QVERIFY(product > 0);
        // A unit checked in earlier gives the product a history line on
        // the server, which the sale's chains from.
        {
            ProductQuantityTableModel in;
            in.setQuantity(product, 1);
            QVERIFY(in.stockAdd(shop, 1, 0));
            home.clear();
            s.postMessage("sync");
            QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
            QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        }
        const int base = serverCount(shop, product);
        QCOMPARE(shownCount(shop, product), base);
        const qint64 lastLine = m_server.storeRows("SELECT IFNULL(MAX(locationhistoryproduct_id), 0) FROM "
                                                   "locationhistoryproducts")
                                    .value(0)
                                    .toLongLong();

        copyWhile(s, multipart, when, counts, holding, cut,
                  [&] { return sell(tagged, shop, product, epc); });
        if (QTest::currentTestFailed())
            return;

        // The sale stands on the copy's count here, and then on the server's.
        QCOMPARE(shownCount(shop, product), base - 1);
        home.clear();
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        QCOMPARE(LocalChanges::count(s.user_id()), 0);
        QCOMPARE(serverCount(shop, product), base - 1);
        QCOMPARE(shownCount(shop, product), base - 1);
        const QString units = QStringLiteral("SELECT IFNULL(SUM(qp.tagged+qp.untagged), 0) FROM quantityproducts qp "
                                             "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=? "
                                             "AND qp.product_id=?");
        QCOMPARE(m_server.storeRows(units, {shop, product}).value(0).toInt(), base - 1);
        QCOMPARE(number(units, {shop, product}), base - 1);
        if (tagged) {
            const QString live = QStringLiteral("SELECT COUNT(*) FROM quantitytags qt JOIN productinstances pi ON "
                                                "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                                                "t.transponder_id=pi.transponder_id JOIN locations l ON "
                                                "l.quantity_id=qt.quantity_id WHERE t.epc=? AND qt.status=0");
            QCOMPARE(m_server.storeRows(live, {epc}).value(0).toInt(), 0);
            QCOMPARE(number(live, {epc}), 0);
        }
        // Its history line chains on the server and here: each line starts
        // where the one before it ended, from the count before to the one after.
        const QString sql = QStringLiteral(
            "SELECT lp.old_quantity||','||lp.new_quantity FROM locationhistoryproducts lp JOIN locationhistory h ON "
            "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? AND "
            "lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id");
        QStringList here;
        {
            QSqlQuery q;
            q.prepare(sql);
            q.addBindValue(shop);
            q.addBindValue(product);
            q.addBindValue(lastLine);
            QVERIFY(q.exec());
            while (q.next())
                here << q.value(0).toString();
        }
        const QStringList onServer = m_server.storeRows(sql, {shop, product, lastLine});
        QCOMPARE(here, onServer);
        QVERIFY(!onServer.isEmpty());
        int at = base;
        for (const QString &line : onServer) {
            QVERIFY2(line.section(QLatin1Char(','), 0, 0).toInt() == at, qPrintable(onServer.join(QLatin1Char(' '))));
            at = line.section(QLatin1Char(','), 1, 1).toInt();
        }
        QCOMPARE(at, base - 1);
    }
};

RAVEL_TEST_MAIN(TestSavedDuringCopy)
#include "tst_savedduringcopy.moc"
