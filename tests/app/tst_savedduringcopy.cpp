// Rows saved while a fresh copy of the database comes in, against the local
// Ravel server on both synchronisation paths: after the wipe, before the
// server's rows are in, or just before the wipe, after the unsent rows were
// set aside for it; or in a copy cut short, then made again. With an unsent
// row the copy carries across. Each is still here once the copy ends and
// reaches the server, once, with the next sync, whatever key the server's
// rows or the carried row took.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "models/reports/campaignmodel.h"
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
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>

using SqlTest::exec;
using SqlTest::number;

class TestSavedDuringCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;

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
        {
            QSettings st("Merovant", "Ravel");
            st.setValue("ravelurl", proxy.baseUrl());
            st.setValue("multipartsync", multipart);
            st.sync();
        }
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
        holding = true;
        bool saved = false;
        bool tried = false;
        std::atomic<bool> wiping{false};
        if (when == QLatin1String("rows")) {
            connect(&s, &AppSettings::processingmessageChanged, this, [&](const QString &text) {
                if (!tried && text == QLatin1String("Adding Data From Server To Local Database")) {
                    tried = true;
                    saved = saveRows(title);
                }
            });
        }
        if (when == QLatin1String("wipe")) {
            // On the wiping thread: the save runs on the interface thread
            // while the wipe waits for it.
            page.open();
            SyncDatabase::setBeforeWipe([&] {
                if (!wiping.exchange(true)) {
                    QMetaObject::invokeMethod(this, [&] { saved = saveRows(title); }, Qt::BlockingQueuedConnection);
                }
            });
        }
        RavelSyncController *c = s.synccontroller();
        QSignalSpy copied(c, &RavelSyncController::operationComplete);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        home.clear();
        const auto copiedBy = [&](bool controller) {
            return QTest::qWaitFor([&] {
                return (controller ? copied.count() > 0 : home.count() + setup.count() > 0) && !s.isWaiting()
                       && !s.isSyncing() && c->operation().isEmpty();
            }, 120000);
        };
        if (multipart && when != QLatin1String("wipe")) {
            c->performOperation(QStringLiteral("newcopy"), 0);
            QTRY_COMPARE_WITH_TIMEOUT(page.arrived(), 1, 60000);
            saved = saveRows(title);
            page.open();
        } else if (multipart) {
            c->performOperation(QStringLiteral("newcopy"), 0);
        } else {
            s.postMessage(QStringLiteral("clean_copy"));
        }
        QVERIFY(copiedBy(multipart));
        SyncDatabase::setBeforeWipe({});
        QVERIFY(saved);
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
};

RAVEL_TEST_MAIN(TestSavedDuringCopy)
#include "tst_savedduringcopy.moc"
