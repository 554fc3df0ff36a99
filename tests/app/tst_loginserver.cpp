// Login, device set-up and permissions against the local Ravel server.

#include "app/appsettings.h"
#include "app/core/credentialstore.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/localchanges.h"
#include "app/core/clientindexes.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "common/devserverprocess.h"
#include "common/loginwait.h"
#include "common/hardtexts.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

// Each test starts with cleared settings and a new client database, but the server process is
// started once and keeps its store for the whole class. Devices and rows that one test sends up
// are still there for the next, so tests look for their own device id, row ids or titles.
class TestLoginServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the directory given to start() outlasts the
    // server object.
    DevServerProcess m_server;

    // Both synchronisation paths: the controller's and the single messages.
    static void addPaths()
    {
        QTest::addColumn<bool>("multipart");
        QTest::newRow("controller") << true;
        QTest::newRow("single messages") << false;
    }
    static void usePath(bool multipart)
    {
        // Call this before AppSettings is built, as the tests here do. init() has already set the
        // value to false, so a test that never calls usePath() runs on the single messages.
        QSettings st("Merovant", "Ravel");
        st.setValue("multipartsync", multipart);
        st.sync();
    }

    // Logs in on the chosen path and waits for the interface's next stop.
    static QString loginAndWait(AppSettings &s, const QString &user, const QString &password)
    {
        return LoginWait::loginAndWait(s, user, password);
    }

    // Reads the client's own database, so it gives a shop only after a login has copied the
    // locations. Without a matching row it returns 0, which is no shop.
    static int firstShop()
    {
        QSqlQuery q("SELECT location_id FROM locations WHERE status = 0 ORDER BY location_id LIMIT 1");
        return q.next() ? q.value(0).toInt() : 0;
    }

    // The administrator's first login, then first-time setup at the first
    // shop, until the home page shows and the sync after it has ended.
    bool setUpTill(AppSettings &s, QSignalSpy &home)
    {
        // Works only for a device that has not been set up: a login that lands on "home" or
        // "login" makes this return false before anything is saved.
        if (loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword) != "setup")
            return false;
        // Drops signals counted earlier, so the wait below can end only on a home page shown after
        // the save.
        home.clear();
        s.setLocation_id(firstShop());
        s.setDevice_title("Till 1");
        s.saveDeviceSettings();
        return QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so no test has to ask for the server
        // again.
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestEnv::clearSettings();
        // The connection has to be closed before its file is removed and made anew. The false
        // argument keeps database() from opening the connection merely to close it.
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QFile::remove("ravel.rvd");
        QVERIFY(Database::openDefault("ravel.rvd"));
        QSettings st("Merovant", "Ravel");
        // Must follow clearSettings(), which would wipe it. The server's address is known only at
        // run time, so it is written for each test.
        st.setValue("ravelurl", m_server.baseUrl());
        st.setValue("multipartsync", false);
        st.sync();
    }

    void wrongPassword_data() { addPaths(); }
    void wrongPassword()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, "wrong"), QString("login"));
        QVERIFY(!s.loggedIn());
        QVERIFY(!s.errormsg().isEmpty());
        QCOMPARE(s.user_id(), 0);
    }

    void freshDeviceIsSetUpThenGoesHome_data() { addPaths(); }
    void freshDeviceIsSetUpThenGoesHome()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("setup"));
        QVERIFY(s.loggedIn());
        QVERIFY(s.user_id() > 0);
        QVERIFY(s.device_id() > 0);
        // The login has brought a first copy with it, so the time of the last synchronisation has
        // moved off its all-zero value.
        QVERIFY(s.lastSynced() != "0000-00-00 00:00:00");
        QSqlQuery products("SELECT COUNT(*) FROM products");
        QVERIFY(products.next());
        QVERIFY(products.value(0).toInt() > 100);
        QVERIFY(s.secureAccess("permissions/products", "write"));

        // the person picks a shop in first-time setup
        QSignalSpy home(&s, &AppSettings::showHome);
        s.setLocation_id(firstShop());
        s.setDevice_title("Till 1");
        s.saveDeviceSettings();
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting(); }, 60000));
        QSqlQuery dev;
        dev.prepare("SELECT location_id, title FROM devices WHERE device_id = ?");
        dev.addBindValue(s.device_id());
        QVERIFY(dev.exec() && dev.next());
        QCOMPARE(dev.value(0).toInt(), s.location_id());
        QCOMPARE(dev.value(1).toString(), QString("Till 1"));

        // the name goes up with the next sync, and Change Location starts from it
        home.clear();
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        // Read from the server's store, not the client's row checked above, so this proves that
        // the title was sent.
        QCOMPARE(m_server.storeRows("SELECT title FROM devices WHERE device_id = ?", {s.device_id()}),
                 QStringList{"Till 1"});
        // The property holds what is typed and deviceRowTitle() what is saved. Text typed and then
        // abandoned must not show up as the device's name.
        s.setDevice_title("typed, then Back");
        QCOMPARE(s.deviceRowTitle(), QString("Till 1"));

        // a later login goes straight home
        AppSettings again;
        // The second object finds the same settings and database, with the device already placed
        // at a shop, so setup is not offered again.
        QCOMPARE(loginAndWait(again, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("home"));
    }

    // The device row refuses the name saved at setup (the write fails): the
    // name is kept, not lost, and the next check writes it and it goes up.
    void nameTheRowDidNotTakeIsWrittenLater_data() { addPaths(); }
    void nameTheRowDidNotTakeIsWrittenLater()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("setup"));
        QSqlQuery refuse;
        // A TEMP trigger belongs to the connection that made it, here the default one, and is not
        // stored in the database file. It fires only for updates that set the title to 'Till 1',
        // so other changes to the device row, such as its location, still go through.
        QVERIFY2(refuse.exec("CREATE TEMP TRIGGER refuse_name BEFORE UPDATE OF title ON main.devices "
                             "WHEN NEW.title='Till 1' BEGIN SELECT RAISE(ABORT, 'the disk is busy'); END"),
                 qPrintable(refuse.lastError().text()));

        QSignalSpy home(&s, &AppSettings::showHome);
        s.setLocation_id(firstShop());
        s.setDevice_title("Till 1");
        // The save reports success although the row refuses the title, so setup goes on to the
        // home page.
        QVERIFY(s.saveDeviceSettings());
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        // With the typed text emptied and the row still without the name, deviceRowTitle() can
        // give "Till 1" only from where the refused name was kept.
        s.setDevice_title(QString());
        QCOMPARE(s.deviceRowTitle(), QString("Till 1"));

        QVERIFY(refuse.exec("DROP TRIGGER refuse_name"));
        // Two rounds leave room for the name to reach the row in one sync and the server in the
        // next. The spy is cleared in each round, or the second wait would end at once on the
        // first round's signal.
        for (int sync = 0; sync < 2; ++sync) {
            home.clear();
            s.postMessage("sync");
            QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        }
        QSqlQuery dev;
        dev.prepare("SELECT title FROM devices WHERE device_id = ?");
        dev.addBindValue(s.device_id());
        QVERIFY(dev.exec() && dev.next());
        QCOMPARE(dev.value(0).toString(), QString("Till 1"));
        QCOMPARE(m_server.storeRows("SELECT title FROM devices WHERE device_id = ?", {s.device_id()}),
                 QStringList{"Till 1"});
    }

    // A user with no write right on locations names the device at setup:
    // its own row takes the name and the server lets it through.
    void restrictedUserNamesTheDevice_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Gives four rows, two users on two paths, with names such as "clerk, controller" and
        // "keeper, single messages".
        for (bool multipart : {true, false}) {
            const char *path = multipart ? "controller" : "single messages";
            QTest::addRow("clerk, %s", path) << multipart << QString(DevServerProcess::ClerkUser)
                                             << QString(DevServerProcess::ClerkPassword);
            QTest::addRow("keeper, %s", path) << multipart << QString(DevServerProcess::KeeperUser)
                                              << QString(DevServerProcess::KeeperPassword);
        }
    }

    void restrictedUserNamesTheDevice()
    {
        QFETCH(bool, multipart);
        QFETCH(QString, user);
        QFETCH(QString, password);
        usePath(multipart);
        AppSettings s;
        QCOMPARE(loginAndWait(s, user, password), QString("setup"));
        // The premise of the test: if these users could write locations, a device name that gets
        // through would prove nothing.
        QVERIFY(!s.secureAccess("permissions/locations", "write"));
        int shop = 0;
        QSqlQuery shops("SELECT location_id FROM locations WHERE status = 0 ORDER BY location_id");
        // Takes the first open shop that this user may read, as a restricted user may not see the
        // lowest id. With none readable, shop stays 0 and the check after the loop fails.
        while (!shop && shops.next()) {
            if (s.secureAccess("permissions/locations", "read", shops.value(0).toInt()))
                shop = shops.value(0).toInt();
        }
        QVERIFY(shop > 0);

        QSignalSpy home(&s, &AppSettings::showHome);
        s.setLocation_id(shop);
        s.setDevice_title("Counter " + user);
        s.saveDeviceSettings();
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        home.clear();
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        // Title and shop are joined into one string, so a single comparison covers both. A device
        // that the server does not know gives an empty list and fails as well.
        QCOMPARE(m_server.storeRows("SELECT title || ' at ' || location_id FROM devices WHERE device_id = ?", {s.device_id()}),
                 QStringList{QString("Counter %1 at %2").arg(user).arg(shop)});
        QCOMPARE(LocalChanges::count(s.user_id()), 0); // nothing refused or left behind
    }

    // Texts written here go up in a sync message and come back byte for
    // byte in another device's single-message clean copy.
    void textsComeThroughTheSingleMessages()
    {
        // usePath() is not called here, so the value false from init() selects the single messages
        // for both the sync and the clean copy.
        const auto texts = hardTexts();
        AppSettings s;
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("setup"));
        // Five seconds ahead, so that the rows are stamped later than the synchronisation the
        // login has just made, even when both fall within the same second. The time is UTC, like
        // the other stamps in these tests.
        const QString t = QDateTime::currentDateTimeUtc().addSecs(5).toString("yyyy-MM-dd HH:mm:ss");
        QSqlQuery insert;
        QVERIFY(insert.prepare("INSERT INTO products (product_id, title, sku, created, modified) VALUES (?, ?, ?, ?, ?)"));
        int id = 990101;
        for (const auto &text : texts) {
            insert.addBindValue(id++);
            // The size is passed because a text may hold a zero byte; without it the conversion
            // would stop at the first one.
            insert.addBindValue(QString::fromUtf8(text.second.constData(), text.second.size()));
            // The title is what is being tested, so the row is found again by this plain sku,
            // built from the text's name.
            insert.addBindValue(QString::fromUtf8("single " + text.first));
            insert.addBindValue(t);
            insert.addBindValue(t);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        // No device settings are saved in this test, so either the setup page or the home page may
        // end an operation. Both are accepted, but only once nothing is waiting or syncing.
        const auto settled = [&s](QSignalSpy &a, QSignalSpy &b) {
            return QTest::qWaitFor([&] { return (a.count() || b.count()) && !s.isWaiting() && !s.isSyncing(); }, 60000);
        };
        {
            // These spies live only for the upload. The clean copy further down gets new ones, so
            // a signal from this sync cannot end that wait.
            QSignalSpy home(&s, &AppSettings::showHome);
            QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
            s.postMessage("sync");
            QVERIFY(settled(home, setup));
            QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        }
        // Another device: an empty database and a clean copy.
        QSqlDatabase::database().close();
        // The session in s stays logged in while its rows are thrown away. Whatever is read back
        // below must therefore have come from the server.
        QFile::remove("ravel.rvd");
        QVERIFY(Database::openDefault("ravel.rvd"));
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        s.postMessage("clean_copy");
        QVERIFY(settled(home, setup));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        for (const auto &text : texts) {
            QSqlQuery q;
            // The cast returns the stored bytes themselves. Read as text, they would pass through
            // a conversion to QString that could change bad bytes and hide the difference.
            q.prepare("SELECT CAST(title AS BLOB) FROM products WHERE sku=?");
            q.addBindValue(QString::fromUtf8("single " + text.first));
            QVERIFY2(q.exec() && q.next(), text.first.constData());
            // Only for a readable failure: it prints the first 64 bytes of each side as hex. Two
            // texts that differ further on, say at byte 100, pass this comparison and are caught
            // by the full one on the next line.
            if (q.value(0).toByteArray() != text.second)
                QCOMPARE(q.value(0).toByteArray().left(64).toHex(), text.second.left(64).toHex());
            QVERIFY2(q.value(0).toByteArray() == text.second, text.first.constData());
            // A second row with the same sku would mean that the text was stored twice.
            QVERIFY2(!q.next(), text.first.constData());
        }
    }

    // The settings' fresh copy with changes not yet sent: the old database
    // is kept beside the new one, the page says where, and the changes go on
    // in the new copy, still unsent.
    void freshCopyButtonKeepsUnsentRows()
    {
        usePath(true);
        AppSettings s;
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("setup"));
        const QString t = QDateTime::currentDateTimeUtc().addSecs(5).toString("yyyy-MM-dd HH:mm:ss");
        QSqlQuery insert;
        // The one argument fills both places marked %1, so created and modified are equal.
        QVERIFY(insert.exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                           "VALUES (900401, 'Unsent Brand', '%1', '%1')").arg(t)));
        const QDir dir = QFileInfo(QSqlDatabase::database().databaseName()).absoluteDir();
        // Copies made by other tests may lie in the same folder, as init() removes only the
        // database itself. The new one is found by comparing the lists from before and after.
        const QStringList before = dir.entryList({"ravel.rvd.*.bak"}, QDir::Files, QDir::Name);

        // The device was never placed at a shop, so the copy is expected to end on the setup page.
        QSignalSpy done(&s, &AppSettings::showDeviceSetup);
        s.postMessage("clean_copy");
        QVERIFY(QTest::qWaitFor([&] { return done.count() > 0 && !s.isWaiting(); }, 60000));
        // The first number shows that the row was carried into the new copy, the second that it is
        // still recorded as a local change. A result of 1 and 0 would mean a brand that is there
        // but would not be sent.
        QSqlQuery carried("SELECT COUNT(*), (SELECT COUNT(*) FROM ravel_localchanges WHERE tablename='brands' AND "
                          "rowkey=900401) FROM brands WHERE brand_id=900401 AND title='Unsent Brand'");
        QVERIFY(carried.next());
        QCOMPARE(carried.value(0).toInt(), 1);
        QCOMPARE(carried.value(1).toInt(), 1);
        const QStringList after = dir.entryList({"ravel.rvd.*.bak"}, QDir::Files, QDir::Name);
        QCOMPARE(after.size(), before.size() + 1);
        QString kept;
        // The size check above allows one extra file, so this loop leaves the path of that one in
        // kept.
        for (const QString &name : after)
            if (!before.contains(name))
                kept = dir.filePath(name);
        QVERIFY2(s.successmsg().contains(QDir::toNativeSeparators(kept)), qPrintable(s.successmsg()));
        {
            // A second, named connection leaves the default one on the new copy. It sits in its
            // own block with its query because both objects must be gone before removeDatabase();
            // otherwise Qt warns that the connection is still in use.
            QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "kept");
            copy.setDatabaseName(kept);
            QVERIFY(copy.open());
            QSqlQuery q(copy);
            QVERIFY(q.exec("SELECT title FROM brands WHERE brand_id=900401") && q.next());
            QCOMPARE(q.value(0).toString(), QString("Unsent Brand"));
        }
        QSqlDatabase::removeDatabase("kept");
    }

    void backupsKeepTheLastFive()
    {
        QSqlQuery create;
        QVERIFY(create.exec("CREATE TABLE kept (n INTEGER)"));
        const QDir dir = QFileInfo(QSqlDatabase::database().databaseName()).absoluteDir();
        QString newest;
        // Seven calls with a limit of five force older files out. The limit covers what earlier
        // tests left in the folder too, so the total is exactly five, and the file just written
        // must not be the one dropped.
        for (int i = 0; i < 7; ++i) {
            newest = Database::keepBackup(5);
            QVERIFY(!newest.isEmpty());
        }
        QCOMPARE(dir.entryList({"ravel.rvd.*.bak"}, QDir::Files).size(), 5);
        QVERIFY(QFile::exists(newest));
    }

    void restrictedUserGetsItsLevels_data() { addPaths(); }
    void restrictedUserGetsItsLevels()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        // The clerk may land on either page, as only the permissions matter here.
        const QString where = loginAndWait(s, DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        QVERIFY(where == "setup" || where == "home");
        QVERIFY(s.loggedIn());
        QSettings st("Merovant", "Ravel");
        QStringList levels;
        for (const char *section : {"locations", "products", "tags", "goodsin", "goodsout", "planograms",
                                    "stockchecks", "reports", "templates", "campaigns", "displaymode"})
            levels << st.value(QString("permissions/") + section).toString();
        QCOMPARE(levels.first(), QString("restrictedread"));
        // Turning the other ten levels into a set checks them all at once: it equals {"read"} only
        // if each one is "read". A level that was never stored reads as an empty string and would
        // add a second member.
        QCOMPARE(levels.mid(1).toSet(), QSet<QString>{"read"});
        QVERIFY(s.secureAccess("permissions/products", "read"));
        QVERIFY(!s.secureAccess("permissions/products", "write"));
        // The level for locations is "restrictedread", so the answer depends on the shop passed as
        // the third argument.
        QVERIFY(s.secureAccess("permissions/locations", "read", 1)); // named in the filters
        QVERIFY(!s.secureAccess("permissions/locations", "write", 1));
    }

    void logoutDuringSyncStaysLoggedOut()
    {
        usePath(true);
        AppSettings s;
        const QString where = loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QVERIFY(where == "setup" || where == "home");
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        // Set before the sync is asked for, so that a slow answer keeps the operation running when
        // logout() is called right after it.
        m_server.fail(DevServerProcess::Slow, "syncapi/", 1, 500);
        s.postMessage("sync");
        s.logout();
        // the operation's last step clears its name
        QVERIFY(QTest::qWaitFor([&] { return !s.isSyncing() && s.synccontroller()->operation().isEmpty(); }, 60000));
        // Both spies were made after the login had finished, so any count here is a page shown
        // after the logout. The wait above ran the event loop until the operation ended, which
        // gave a late answer its chance to show one.
        QCOMPARE(home.count(), 0);
        QCOMPARE(setup.count(), 0);
        QVERIFY(!s.loggedIn());
        QCOMPARE(s.user_id(), 0);
        // The server is shared with the tests that follow, so no slow answer may be left set.
        m_server.resetFailures();
    }

    // A database older than the server's schema (a table missing) is copied
    // afresh at the next login; the change written on it reaches the server.
    void oldSchemaIsCopiedAfresh_data() { addPaths(); }
    void oldSchemaIsCopiedAfresh()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        QVERIFY(setUpTill(s, home));
        QSqlQuery change;
        // The edit comes before the table is dropped, so it is already in the old database when
        // the next login finds that a table is missing.
        QVERIFY(change.exec("UPDATE brands SET title='Written on the old schema' "
                            "WHERE brand_id=(SELECT MIN(brand_id) FROM brands)"));
        QVERIFY(change.exec("DROP TABLE countries"));
        // Ends the session although the edit above may not have been sent.
        s.logoutAnyway();
        QVERIFY(!s.loggedIn());

        // The device was set up by setUpTill(), and the fresh copy must keep that: landing on
        // "setup" would mean that its shop was lost.
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("home"));
        QSqlQuery countries;
        QVERIFY2(countries.exec("SELECT COUNT(*) FROM countries") && countries.next(),
                 qPrintable(countries.lastError().text()));
        QVERIFY(countries.value(0).toInt() > 0);
        // The login may already have sent the edit itself. A further sync is asked for only if
        // something is left, and both ways must end with nothing unsent.
        if (s.synccontroller()->unsentCount() > 0) {
            home.clear();
            s.postMessage("sync");
            QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && !s.isWaiting() && !s.isSyncing(); }, 60000));
        }
        QCOMPARE(s.synccontroller()->unsentCount(), 0);
        // Counts brands by a title that only this test writes: 0 means the edit was lost with the
        // old database.
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM brands WHERE title='Written on the old schema'"),
                 QStringList{"1"});
    }

    // A sync waits for the second of the last synchronisation to pass; the
    // person logs out anyway meanwhile and logs in again at once: the first
    // press logs in, and the login's own sync sends the change.
    void loginAfterLogoutAnywayDuringTheWait_data() { addPaths(); }
    void loginAfterLogoutAnywayDuringTheWait()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        QVERIFY(setUpTill(s, home));
        QSqlQuery edit;
        QVERIFY(edit.exec("UPDATE brands SET title='Waiting for the second' WHERE brand_id=(SELECT MIN(brand_id) FROM brands)"));
        QVERIFY(s.synccontroller()->unsentCount() > 0);

        // The last synchronisation is of this second: the sync waits.
        bool waiting = false;
        // The sync waits only if it starts within the same second as the stamp. A stamp taken at
        // 12:00:07.990 may be checked at 12:00:08.010, when that second is over and nothing waits.
        // Such a sync is left to finish and the stamp is set again, up to five times.
        for (int attempt = 0; attempt < 5 && !waiting; ++attempt) {
            SessionState::setLastSynced(QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss"));
            s.postMessage("sync");
            waiting = RavelSyncController::msUntilSecondAfter(SessionState::lastSynced()) > 0;
            if (!waiting)
                QVERIFY(QTest::qWaitFor([&] { return !s.isWaiting() && !s.isSyncing(); }, 60000));
        }
        QVERIFY(waiting);
        // The two paths show the wait in different places: the controller is processing, while for
        // single messages the settings object is waiting.
        QVERIFY(multipart ? s.synccontroller()->processing() : s.isWaiting());
        // The logout page offers "log out anyway" once a logout is held up.
        if (multipart) {
            // On the controller's path a plain logout is held up and says so once. The session
            // goes on until logoutAnyway() ends it.
            QSignalSpy blocked(&s, &AppSettings::logoutBlocked);
            s.logout();
            QCOMPARE(blocked.count(), 1);
        }
        s.logoutAnyway();
        QVERIFY(!s.loggedIn());

        // No pause before this call: a wait left over from the ended session must not swallow the
        // login or send it to another page.
        QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("home"));
        QVERIFY(s.loggedIn());
        QVERIFY(s.user_id() > 0);
        // The login's own sync may still be running when the home page shows, so unsent changes
        // are counted only after it has ended.
        QVERIFY(QTest::qWaitFor([&] { return !s.isWaiting() && !s.isSyncing(); }, 60000));
        QCOMPARE(s.synccontroller()->unsentCount(), 0);
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM brands WHERE title='Waiting for the second'"),
                 QStringList{"1"});
    }

    // A first login's copy ends with its indexes built off the interface
    // thread (the single message's rows too). Held there (another
    // connection keeps the write lock), a sync asked for waits for them, and
    // a logout ends the session without a page shown; the copy is complete
    // either way.
    void requestsWhileTheCopyIsPrepared_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("logout");
        for (const bool multipart : {true, false}) {
            const char *path = multipart ? "controller" : "single messages";
            QTest::addRow("%s, a sync", path) << multipart << false;
            QTest::addRow("%s, a logout", path) << multipart << true;
        }
    }
    void requestsWhileTheCopyIsPrepared()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, logout);
        usePath(multipart);
        AppSettings s;
        sqlite3 *holder = nullptr;
        // A connection outside Qt's, so that its lock stands against whatever connection the copy
        // is written on.
        QCOMPARE(sqlite3_open("ravel.rvd", &holder), SQLITE_OK);
        bool held = false;
        // Runs as the progress text changes and takes the write lock at one of the two named
        // steps. BEGIN IMMEDIATE claims the lock at once, not at a first write. If the database is
        // busy, held stays false and the next matching text tries again; once it is true, no
        // second transaction is begun.
        const auto hold = [&](const QString &text) {
            if ((text == QLatin1String("Preparing the Database")
                 || text == QLatin1String("Adding Data From Server To Local Database"))
                && !held)
                held = sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        };
        // The progress text comes from a different object on each path.
        if (multipart)
            connect(s.synccontroller(), &RavelSyncController::processingmessageChanged, this, hold);
        else
            connect(&s, &AppSettings::processingmessageChanged, this, hold);
        QStringList sentWhilePrepared;
        // Notes the path of each request made while the copy is still being settled. The list is
        // compared with an empty one at the end, so a sync sent too early fails the test even if
        // it succeeds.
        NetworkAccess::setRequestHook([&](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            if (SyncDatabase::settling())
                sentWhilePrepared << request.url().path();
        });
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        s.setUsername(DevServerProcess::AdminUser);
        s.setPassword(DevServerProcess::AdminPassword);
        // Posted directly and not through loginAndWait(), which would wait for a page that cannot
        // come while the lock is held.
        s.postMessage("login");
        QVERIFY(QTest::qWaitFor([&] { return held; }, 60000));
        QVERIFY(SyncDatabase::settling());

        // The number of requests so far, taken before the sync is asked for. A higher number later
        // shows that the sync really reached the server.
        const int requests = m_server.requests().size();
        if (logout) {
            s.logout();
            QVERIFY(!s.loggedIn());
        } else {
            s.postMessage("sync");
        }
        QCOMPARE(home.count() + setup.count(), 0);
        // Lets the preparation go on. Nothing was written in this transaction, so the rollback
        // only gives the lock back.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);

        if (logout) {
            QVERIFY(QTest::qWaitFor([&] { return !SyncDatabase::settling() && !s.isWaiting() && !s.isSyncing()
                                                 && s.synccontroller()->operation().isEmpty(); },
                                    60000));
            // Delivers signals that are still queued, so that a page shown late would be counted
            // by the next check.
            QCoreApplication::processEvents();
            QCOMPARE(home.count() + setup.count(), 0);
            QVERIFY(!s.loggedIn());
            QCOMPARE(s.user_id(), 0);
        } else {
            // the page after the copy, then the sync asked for meanwhile
            QVERIFY(QTest::qWaitFor([&] { return setup.count() + home.count() > 0; }, 60000));
            // Being idle is not enough, as it may also be so just before the delayed sync starts;
            // the request count must have grown as well.
            QVERIFY(QTest::qWaitFor([&] { return m_server.requests().size() > requests && !s.isWaiting()
                                                 && !s.isSyncing() && s.synccontroller()->operation().isEmpty(); },
                                    60000));
            QVERIFY(s.loggedIn());
        }
        // The hook refers to a local list and is set for the whole process, so it has to be taken
        // out before this function returns.
        NetworkAccess::setRequestHook({});
        QCOMPARE(sentWhilePrepared, QStringList());
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));

        // the copy is whole: its rows, the program's indexes, the record of local changes
        QVERIFY(!RavelSyncController::copyPending());
        QSqlQuery products("SELECT COUNT(*) FROM products");
        QVERIFY(products.next());
        QVERIFY(products.value(0).toInt() > 100);
        QVERIFY(ClientIndexes::create().isEmpty());
        QVERIFY(LocalChanges::active());

        // and the next login uses it
        if (logout) {
            AppSettings again;
            // The logout came before any shop was chosen, so this login still ends at setup.
            QCOMPARE(loginAndWait(again, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                     QString("setup"));
        }
    }

    void tokenAfterLogin()
    {
        // The token request reads the password from the credential store.
        CredentialStore::write("probe", "x");
        if (!CredentialStore::available())
            QSKIP("no secret service on this session");
        AppSettings s;
        loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        // The token is fetched apart from the login and may come after its page, hence the
        // repeated look at the settings for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QSettings("Merovant", "Ravel").contains("ravelapi/token_type"), 20000);
        QVERIFY(s.updateApiToken());
    }

    // The password is stored only with "Remember me": without it the session
    // still syncs and gets its token from the password it holds, an earlier
    // stored one goes, and the next start fills in none.
    void passwordKeptOnlyWhenRemembered_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("remember");
        QTest::newRow("controller, remember") << true << true;
        QTest::newRow("controller, forget") << true << false;
        QTest::newRow("single messages, forget") << false << false;
    }

    void passwordKeptOnlyWhenRemembered()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, remember);
        CredentialStore::write("probe", "x");
        if (!CredentialStore::available())
            QSKIP("no secret service on this session");
        usePath(multipart);
        QVERIFY(CredentialStore::write("password", "an earlier one"));
        // What the store should hold after the login: the new password when it is remembered,
        // otherwise nothing, not even the earlier one.
        const QString kept = remember ? QString(DevServerProcess::AdminPassword) : QString();
        {
            AppSettings s;
            // A new AppSettings fills in the stored password by itself, which is also how the end
            // of this test checks the next start.
            QCOMPARE(s.password(), QString("an earlier one"));
            s.setRememberme(remember);
            QCOMPARE(loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), QString("setup"));
            s.setLocation_id(firstShop());
            s.setDevice_title("Till");
            QSignalSpy home(&s, &AppSettings::showHome);
            QVERIFY(s.saveDeviceSettings());
            QVERIFY(QTest::qWaitFor([&] { return home.count() && !s.isWaiting() && !s.isSyncing(); }, 60000));
            QVERIFY(s.loggedIn());
            QCOMPARE(CredentialStore::read("password"), kept);
            // The order matters: the store has just been seen to be empty in the "forget" rows, so
            // there the token can come only from the password held in s.
            QVERIFY(s.updateApiToken());
        } // closed without a logout
        // Checked again once s is gone, as closing the program must not write the password back.
        QCOMPARE(CredentialStore::read("password"), kept);
        AppSettings again;
        QCOMPARE(again.username(), QString(DevServerProcess::AdminUser));
        // The user name is filled in for every row, the password only where it was remembered.
        QCOMPARE(again.password(), kept);
        QCOMPARE(again.rememberme(), remember);
        // Leaves no password in the store for the AppSettings of a later test.
        CredentialStore::remove("password");
    }

    void tokenRefusedForWrongPassword()
    {
        AppSettings s;
        QSettings st("Merovant", "Ravel");
        st.setValue("username", DevServerProcess::AdminUser);
        st.sync();
        // No login is made here, so the refusal is the answer to the token request itself.
        s.setPassword("wrong");
        s.saveSettings();
        QVERIFY(!s.updateApiToken());
    }
};

RAVEL_TEST_MAIN(TestLoginServer)
#include "tst_loginserver.moc"
