/*
 * Runs AppSettings, its sync controller and DeviceModel against a small seeded database and
 * cleared settings, and checks what each leaves behind in the settings, the credential store and
 * the devices table. init() rebuilds database and settings before each test function and data row,
 * so a test may drop a table or move a device without upsetting the next. Tests plant values
 * through SQL or a separate QSettings and mostly read results back the same way, so a value held
 * in an object's memory is not mistaken for a stored one. Credentials are cleaned up by the tests
 * that store them.
 */
#include "app/appsettings.h"
#include "app/core/credentialstore.h"
#include "app/devicemodel.h"
#include "common/testenv.h"
#include "sync/ravelsynccontroller.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

namespace {
// Each call opens its own QSettings on the same location. Objects on one location within a process
// see each other's changes at once, and the destructor writes pending ones out. QSettings cannot
// be copied, so the return relies on the value being built directly in the caller.
QSettings store()
{
    return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
}

void exec(const QString &sql)
{
    QSqlQuery q;
    // qFatal ends the whole run. A QVERIFY in this free function would merely return from it, and
    // the test would go on with half a fixture.
    if (!q.exec(sql))
        qFatal("fixture statement failed: %s", qPrintable(sql));
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row too, so device 20 stands at location 4 at the start
    // of every validateDevice row, even after a row that moved it.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(TestEnv::createDatabase());
        exec("INSERT INTO client (title) VALUES ('Demo Retail')");
        exec("INSERT INTO usergroups (usergroup_id, permissions) VALUES "
             "(3, '{\"products\":\"read\",\"tags\":\"restrictedread\"}')");
        // Each user is one case for reading the permissions text: rights of their own, a group
        // given as a number, a group given as text, and text that is no JSON.
        exec("INSERT INTO users (user_id, name, permissions) VALUES "
             "(1, 'Anna Admin', '{\"locations\":\"read\",\"products\":\"restrictedwrite\"}'),"
             "(2, 'Gus Group', '{\"usergroup_id\":3,\"location_filters\":[{\"location_id\":4}],\"locations\":\"write\"}'),"
             "(3, 'Tex Text', '{\"usergroup_id\":\"3\",\"locations\":\"read\"}'),"
             "(4, 'Bad Json', 'not json')");
        // Locations 4 and 5 exist, 9 does not; validateDevice() adds 6 for itself and counts on 9
        // staying unknown.
        exec("INSERT INTO locations (location_id) VALUES (4), (5)");
        exec("INSERT INTO devices (device_id, location_id) VALUES (20, 4)");
    }

    void permissionsStored_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("expected"); // section=level pairs
        QTest::addColumn<QVariantList>("filters");
        // User 1 names locations and products; tags and displaymode are absent from the text and
        // come out as write.
        QTest::newRow("own, missing sections write")
            << 1 << QStringList{"locations=read", "products=restrictedwrite", "tags=write", "displaymode=write"}
            << QVariantList();
        // Group 3 names products and tags, so these give read and restrictedread. Reports is named
        // by neither user nor group and gets write, while the filter on location 4 comes from the
        // user's own text.
        QTest::newRow("group replaces, own filters kept")
            << 2 << QStringList{"locations=write", "products=read", "tags=restrictedread", "reports=write"}
            << QVariantList{QVariantMap{{"location_id", 4}}};
        // Were the text "3" taken as group 3, tags would come out as restrictedread instead of
        // write.
        QTest::newRow("group id as text ignored") << 3 << QStringList{"locations=read", "tags=write"} << QVariantList();
        QTest::newRow("unparsable text") << 4 << QStringList{"locations=write", "products=write"} << QVariantList();
    }

    void permissionsStored()
    {
        QFETCH(int, user);
        QFETCH(QStringList, expected);
        QFETCH(QVariantList, filters);
        AppSettings s;
        s.setUser_id(user);
        QVERIFY(s.saveSettings());
        // Read through a handle of its own, so the check is of what was stored and not of what s
        // remembers.
        QSettings st = store();
        for (const QString &pair : expected) {
            const QStringList kv = pair.split('=');
            QCOMPARE(st.value("permissions/" + kv[0]).toString(), kv[1]);
        }
        // toList() gives an empty list for a missing key as well, so the rows without filters
        // accept either an empty entry or none.
        QCOMPARE(st.value("permissions/location_filters").toList(), filters);
        QCOMPARE(s.client(), QString("Demo Retail"));
    }

    // Remember me with a credential store that does not answer in time:
    // the user hears of it once, and the login goes on.
    void passwordNotRememberedIsTold()
    {
        AppSettings s;
        s.setUser_id(1);
        s.setRememberme(true);
        s.setPassword(QStringLiteral("pw"));
        QSignalSpy told(&s, &AppSettings::passwordNotRemembered);
        // The timeout is static and so outlives this test: it goes to 0 for the two saves and is
        // put back before any check can return early.
        CredentialStore::setTimeout(0);
        QVERIFY(s.saveSettings());
        // The second save meets the same silent store; with it the count below shows that the
        // message is not repeated, and that both logins still succeed.
        QVERIFY(s.saveSettings());
        CredentialStore::setTimeout(5000);
        // A store quick enough to answer within no time at all gives nothing to report, so the
        // case cannot be tested there.
        if (told.isEmpty() && CredentialStore::answering())
            QSKIP("the store answered without a wait");
        QCOMPARE(told.count(), 1);
        QVERIFY(told.first().first().toString().contains("not remembered"));
        // The password is removed after the store answers again; otherwise the removal could meet
        // the same silence and leave the entry to later tests.
        QTRY_VERIFY_WITH_TIMEOUT(CredentialStore::answering(), 60000);
        CredentialStore::remove(QStringLiteral("password"));
    }

    void unknownUserStoresNoPermission()
    {
        {
            // A right left over from an earlier user. The block closes the handle before
            // AppSettings is built, so the value is written out by then.
            QSettings st = store();
            st.setValue("permissions/products", "write");
        }
        AppSettings s;
        s.setUser_id(99);
        QVERIFY(!s.saveSettings());
        QSettings st = store();
        QVERIFY(!st.contains("permissions/products"));
        // With nothing stored even read is refused: a missing right must not count as the write
        // that a missing section gets during a login.
        QVERIFY(!s.secureAccess("permissions/products", "read"));
    }

    // Unlike the unknown user, whose query succeeds without a row, here the query itself fails;
    // the outcome has to be the same.
    void failingUsersQueryStoresNoPermission()
    {
        exec("DROP TABLE users");
        AppSettings s;
        s.setUser_id(1);
        QVERIFY(!s.saveSettings());
        QVERIFY(!store().contains("permissions/locations"));
    }

    void differentUserResetsTemplateProduct()
    {
        {
            QSettings st = store();
            st.setValue("username", "anna");
            st.setValue("template_product_id", 33);
        }
        AppSettings s;
        QCOMPARE(s.template_product_id(), 33);
        s.setUsername("bob");
        // The result is left unchecked, as no user id was set here. What counts is that the name
        // changed from anna to bob, which drops product 33.
        s.saveSettings();
        QCOMPARE(store().value("template_product_id").toInt(), 0);
    }

    // The server address edited in the settings file while Ravel runs: the
    // login's save keeps it (and takes it up); an address the program's own
    // settings save stored stays as it is.
    void addressEditedInTheFileIsKept()
    {
        store().setValue("ravelurl", "http://old.example:8480/");
        AppSettings s;
        s.setUser_id(1);
        QCOMPARE(s.ravelurl(), QString("http://old.example:8480/"));
        store().setValue("ravelurl", "http://new.example:8480/");
        QVERIFY(s.saveSettings());
        QCOMPARE(store().value("ravelurl").toString(), QString("http://new.example:8480/"));
        QCOMPARE(s.ravelurl(), QString("http://new.example:8480/"));
        // The second save would put the old address back if the first had kept the file's value
        // without also taking it into the object.
        QVERIFY(s.saveSettings());
        QCOMPARE(store().value("ravelurl").toString(), QString("http://new.example:8480/"));
    }

    // A user's rights decide whether the device's row moves to their location:
    // the move is their change and goes up under their name. A device its user
    // may not move keeps its place, and the session works where it stands.
    void validateDevice_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("valid");
        // What the devices row holds afterwards; -1 stands for a device without a row, for which
        // the table is not looked at.
        QTest::addColumn<int>("storedLocation");
        QTest::addColumn<int>("sessionLocation");
        QTest::newRow("known device") << 20 << 4 << "write" << true << 4 << 4;
        QTest::newRow("device moves") << 20 << 5 << "write" << true << 5 << 5;
        QTest::newRow("reader moves it") << 20 << 5 << "read" << true << 5 << 5;
        QTest::newRow("restricted to the location") << 20 << 5 << "restrictedread" << true << 5 << 5;
        // The stored filter allows location 5, so 6 is refused: the row stays at 4, and the
        // session gives up 6 and works at 4, which still counts as valid.
        QTest::newRow("shut out of the location") << 20 << 6 << "restrictedread" << true << 4 << 4;
        QTest::newRow("no rights stored") << 20 << 5 << "" << true << 4 << 4;
        // Device 22 stands at location 0, so there is no place to fall back to: validation fails
        // and the session keeps the 6 it asked for.
        QTest::newRow("shut out, device placed nowhere yet") << 22 << 6 << "restrictedread" << false << 0 << 6;
        QTest::newRow("unknown device") << 21 << 4 << "write" << false << -1 << 4;
        QTest::newRow("device 0") << 0 << 4 << "write" << false << -1 << 4;
        QTest::newRow("unknown location") << 20 << 9 << "write" << false << 4 << 9;
    }

    void validateDevice()
    {
        QFETCH(int, device);
        QFETCH(int, location);
        QFETCH(QString, rights);
        QFETCH(bool, valid);
        QFETCH(int, storedLocation);
        QFETCH(int, sessionLocation);
        exec("INSERT OR IGNORE INTO locations (location_id, title) VALUES (6, 'Depot')");
        exec("INSERT INTO devices (device_id, location_id) VALUES (22, 0)");
        {
            QSettings st = store();
            st.setValue("permissions/locations", rights);
            st.setValue("permissions/location_filters", QVariantList{QVariantMap{{"location_id", 5}}});
        }
        AppSettings s;
        s.setUser_id(1);
        s.setDevice_id(device);
        s.setLocation_id(location);
        QCOMPARE(s.validateDevice(), valid);
        QCOMPARE(s.location_id(), sessionLocation);
        // The location is stored just when validation changed it. Device 20 asking for 6 ends at 4
        // and stores 4; asking for 5 and getting it stores nothing, and the default 0 is read.
        QCOMPARE(store().value("location_id", 0).toInt(), sessionLocation != location ? sessionLocation : 0);
        if (storedLocation >= 0) {
            QSqlQuery q(QStringLiteral("SELECT location_id, modifiedby, modified FROM devices WHERE device_id = %1").arg(device));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), storedLocation);
            // Stored locations 4 and 0 are the starting places, so what remains are the moved
            // devices. Their row must carry user 1 and a real time of change.
            if (storedLocation != 4 && storedLocation != 0) {
                QCOMPARE(q.value(1).toInt(), 1);
                QVERIFY(q.value(2).toString() != "0000-00-00 00:00:00");
            }
        }
    }

    void noDevicesTable()
    {
        exec("DROP TABLE devices");
        AppSettings s;
        s.setDevice_id(20);
        s.setLocation_id(4);
        QVERIFY(!s.validateDevice());
    }

    void logout_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("forget") << false;
    }

    void logout()
    {
        QFETCH(bool, remember);
        AppSettings s;
        s.setUsername("anna");
        s.setRememberme(remember);
        s.setUser_id(1);
        s.setDevice_id(20);
        s.setLocation_id(4);
        s.setLoggedIn(true);
        const QStringList credentials{"password", "ravelapi/access_token", "ravelapi/refresh_token"};
        // Each key gets a value of its own, such as "secret-password", so that entries mixed up
        // with one another would show.
        for (const QString &key : credentials)
            CredentialStore::write(key, "secret-" + key);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.logout();
        QCOMPARE(login.count(), 1);
        QVERIFY(!s.loggedIn());
        QCOMPARE(s.user_id(), 0);
        QCOMPARE(s.device_id(), 20);
        QCOMPARE(s.location_id(), 4);
        QCOMPARE(s.successmsg(), QString("Logged out successfully"));
        QSettings st = store();
        // The object's user id is 0 by now, yet the stored one is still 1: logging out ends the
        // session without wiping the stored id.
        QCOMPARE(st.value("user_id").toInt(), 1);
        QCOMPARE(st.value("username").toString(), remember ? QString("anna") : QString());
        // Without Remember me no credential of the user stays; with it the
        // tokens do (the password is the session's, empty here).
        if (CredentialStore::available())
            for (const QString &key : credentials.mid(1))
                QCOMPARE(CredentialStore::read(key), remember ? "secret-" + key : QString());
        if (CredentialStore::available() && !remember)
            QCOMPARE(CredentialStore::read("password"), QString());
        // Removed for both rows, since the remember row leaves its tokens in the store on purpose.
        for (const QString &key : credentials)
            CredentialStore::remove(key);
    }

    void completionAfterLogoutKeepsUserOut()
    {
        AppSettings s;
        s.setDevice_id(20);
        s.setLocation_id(4);
        s.setLoggedIn(true);
        auto *c = s.synccontroller();
        // The order is the case under test: work begins while logged in, the logout comes in the
        // middle, and the finished work then hands the controller a user and device as a login
        // would.
        c->setProcessing(true); // an operation starts while logged in
        s.logout();
        c->setUser_id(1);
        c->setDevice_id(20);
        c->setProcessing(false);
        // The spies start after the logout, so a screen it asked for is not counted against the
        // completion.
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        emit c->databaseDownloadComplete();
        QCOMPARE(home.count(), 0);
        QCOMPARE(setup.count(), 0);
        QVERIFY(!s.loggedIn());
        QCOMPARE(s.user_id(), 0);
    }

    void completionWithoutLoginOpensNoSession()
    {
        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        emit s.synccontroller()->databaseDownloadComplete();
        QCOMPARE(home.count(), 0);
        QVERIFY(!s.loggedIn());
    }

    void analyseDbTwice()
    {
        AppSettings s;
        QSignalSpy ok(&s, &AppSettings::saveSuccessful);
        s.analyseDb();
        // The second run finds the index already there and must report success just the same.
        s.analyseDb();
        QCOMPARE(ok.count(), 2);
        QSqlQuery q("SELECT name FROM sqlite_master WHERE name = 'IDX_Products_Status'");
        QVERIFY(q.next());
    }

    // ---- device record ----

    void deviceRecord()
    {
        // The model is never handed this object, yet the inserted row's createdby shows the user
        // id set here, so it has to be set before save().
        AppSettings s;
        s.setUser_id(1);
        DeviceModel d;
        // No row 30 exists: the model keeps the id asked for and takes empty values, with the
        // present time as its last sync.
        d.load(30);
        QCOMPARE(d.device_id(), 30);
        QCOMPARE(d.location_id(), 0);
        QVERIFY(d.title().isEmpty());
        QVERIFY(qAbs(d.lastsync().secsTo(QDateTime::currentDateTimeUtc())) < 5);

        QSignalSpy title(&d, &DeviceModel::titleChanged);
        d.setTitle("Till 1");
        d.setLocation_id(4);
        // Setters stay silent; the change is announced by the save, which the count of 1 after it
        // confirms.
        QCOMPARE(title.count(), 0);
        QVERIFY(d.save()); // insert
        QCOMPARE(title.count(), 1);
        QSqlQuery q("SELECT title, location_id, createdby, modifiedby FROM devices WHERE device_id = 30");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Till 1"));
        QCOMPARE(q.value(2).toInt(), 1);

        d.setTitle("Till 2");
        d.setSyncs(5);
        QVERIFY(d.save()); // update
        // A fresh model reads from the table, which shows that the update kept location 4 from the
        // insert.
        DeviceModel again;
        again.load(30);
        QCOMPARE(again.title(), QString("Till 2"));
        QCOMPARE(again.syncs(), 5);
        QCOMPARE(again.location_id(), 4);
    }

    void deviceZeroSavesNothing()
    {
        DeviceModel d;
        QSignalSpy id(&d, &DeviceModel::device_idChanged);
        QVERIFY(!d.save());
        QCOMPARE(id.count(), 0);
    }
};

RAVEL_TEST_MAIN(TestSession)
#include "tst_session.moc"
