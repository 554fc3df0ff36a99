// Rows saved while a fresh copy of the database comes in, against the local
// Ravel server on both synchronisation paths: after the wipe, before the
// server's rows are in, with an unsent row the copy carries across. Each is
// still here once the copy ends and reaches the server, once, with the next
// sync, whatever key the server's rows or the carried row took.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "models/reports/campaignmodel.h"
#include "sync/carriedchanges.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "common/alteringproxy.h"
#include "common/devserverprocess.h"
#include "common/gate.h"
#include "common/loginwait.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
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
        QFile::remove(CarriedChanges::path());
        QVERIFY(Database::openDefault("ravel.rvd"));
    }

    void reachesTheServerWithTheNextSync_data()
    {
        QTest::addColumn<bool>("multipart");
        // The controller's copy waits for its first data page, held at
        // the server; the single message's copy carries its rows with it,
        // and the person saves as they start to go in.
        QTest::newRow("controller, a data page held") << true;
        QTest::newRow("single messages, as the rows go in") << false;
    }
    void reachesTheServerWithTheNextSync()
    {
        QFETCH(bool, multipart);
        const QString title = QStringLiteral("Saved during the copy, %1").arg(QTest::currentDataTag());
        AlteringProxy proxy;
        Gate page;
        std::atomic<bool> holding{false};
        std::atomic<int> pages{0};
        QVERIFY(proxy.start(m_server.port()));
        proxy.alter("/syncapi/getdata*", [&](const QByteArray &body) {
            if (holding && ++pages == 1)
                page.pass();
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
        if (!multipart) {
            connect(&s, &AppSettings::processingmessageChanged, this, [&](const QString &text) {
                if (!tried && text == QLatin1String("Adding Data From Server To Local Database")) {
                    tried = true;
                    saved = saveRows(title);
                }
            });
        }
        RavelSyncController *c = s.synccontroller();
        QSignalSpy copied(c, &RavelSyncController::operationComplete);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        home.clear();
        if (multipart) {
            c->performOperation(QStringLiteral("newcopy"), 0);
            QTRY_COMPARE_WITH_TIMEOUT(page.arrived(), 1, 60000);
            saved = saveRows(title);
            page.open();
        } else {
            s.postMessage(QStringLiteral("clean_copy"));
        }
        QVERIFY(QTest::qWaitFor([&] {
            return (multipart ? copied.count() > 0 : home.count() + setup.count() > 0) && !s.isWaiting()
                   && !s.isSyncing() && c->operation().isEmpty();
        }, 120000));
        QVERIFY(saved);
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
