/*
 * Checks how AppSettings loads from and writes to the persistent settings store, how its values
 * reach SessionState and the synchronisation controller, and how Style derives its metrics from a
 * screen size. A test seeds the store first where it needs stored values, then constructs an
 * AppSettings, which loads them, and reads the outcome from getters, signal spies or the store
 * itself. SessionState is static and outlives a settings object, so a test that has to prove a
 * reload resets it in between. Spies are created after the setup steps, so they count only the
 * calls under test.
 */
#include "app/appsettings.h"
#include "app/core/sessionstate.h"
#include "app/style.h"
#include "sync/ravelsynccontroller.h"
#include "common/testenv.h"

#include <QApplication>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>

namespace {
// Makes a new object on each call. QSettings objects for the same organisation and application
// share their data within a process, so a value written through one is visible at once through
// another. QSettings cannot be copied; returning it by value relies on guaranteed elision.
QSettings store()
{
    return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
}
} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each row of a data table, so no row
    // sees keys stored by the one before.
    void init() { TestEnv::clearSettings(); }

    void emptyStoreLoadsDefaults()
    {
        AppSettings s;
        QCOMPARE(s.rememberme(), true);
        QCOMPARE(s.multipartsync(), true);
        QCOMPARE(s.warehousemode(), true);
        QCOMPARE(s.salesmode(), QString("Detagging"));
        QCOMPARE(s.readertype(), QString("veror"));
        QCOMPARE(s.autoSyncTimer(), 60000);
        QCOMPARE(s.autoSyncOnDisplayTimer(), 900000);
        QCOMPARE(s.autoSyncOnHome(), true);
        QCOMPARE(s.autoSyncOnDisplay(), true);
        QCOMPARE(s.lastSynced(), QString("0000-00-00 00:00:00"));
        QCOMPARE(s.ravelurl(), AppSettings::defaultRavelUrl());
        // The trailing slash matters because formCacheUrl appends its path without adding a
        // separator.
        QVERIFY(s.ravelurl().endsWith('/'));
        QCOMPARE(s.currentversion(), QString("1.3.31"));
        // A month before the end, clamped to the shorter month's last day.
        QCOMPARE(s.reportstart(), s.reportend().addMonths(-1));
        QVERIFY(s.permissions() != nullptr);
        QVERIFY(s.framesdata() != nullptr);
        QVERIFY(s.productlistsettings() != nullptr);
        QVERIFY(s.synccontroller() != nullptr);
    }

    void storedValuesLoad()
    {
        {
            // The scope destroys this writer, which flushes its values, before the AppSettings
            // below loads them.
            QSettings st = store();
            st.setValue("username", "anna");
            st.setValue("user_id", 5);
            st.setValue("device_id", 9);
            st.setValue("location_id", 3);
            st.setValue("lastSynced", "2026-01-02 03:04:05");
            st.setValue("warehousemode", false);
            st.setValue("multipartsync", false);
            st.setValue("autoSyncTimer", 1234);
            st.setValue("displayunit", true);
            st.setValue("startindisplaymode", true);
            st.setValue("masterproducts/show", true);
        }
        AppSettings s;
        QCOMPARE(s.username(), QString("anna"));
        QCOMPARE(s.user_id(), 5);
        // Loading also sets the static session state, not just the object's own getter.
        QCOMPARE(SessionState::userId(), 5);
        QCOMPARE(s.device_id(), 9);
        QCOMPARE(s.location_id(), 3);
        // No report location was stored above, so this 3 can only come from location_id.
        QCOMPARE(s.reportlocation1(), 3);
        QCOMPARE(s.lastSynced(), QString("2026-01-02 03:04:05"));
        QCOMPARE(s.warehousemode(), true); // always true after loading
        QCOMPARE(s.multipartsync(), false);
        QCOMPARE(s.autoSyncTimer(), 1234);
        QCOMPARE(s.displayunit(), true);
        QCOMPARE(s.startindisplaymode(), true);
        QCOMPARE(s.showmasterproducts(), true);
        // the loaded identity reaches the synchronisation controller
        QCOMPARE(s.synccontroller()->property("username").toString(), QString("anna"));
        QCOMPARE(s.synccontroller()->property("device_id").toInt(), 9);
        QCOMPARE(s.synccontroller()->property("displayunit").toBool(), true);
    }

    void passwordNeverInPlainSettings()
    {
        AppSettings s;
        s.setPassword("secret-pass");
        s.save();
        QSettings st = store();
        // Goes through all stored keys, so the password is found under whatever name it was
        // written; a failure prints that key.
        for (const QString &key : st.allKeys())
            QVERIFY2(st.value(key).toString() != QLatin1String("secret-pass"), qPrintable(key));
        QVERIFY(!st.contains("password"));
    }

    void saveWithSameServerKeepsSession()
    {
        AppSettings s;
        s.setRavelurl("http://127.0.0.1:9999/");
        s.save(); // first save changes the stored address
        s.setLoggedIn(true);
        // The spies start after the first save, which takes the changed-address path and would
        // otherwise be counted too.
        QSignalSpy ok(&s, &AppSettings::saveSuccessful);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.setWarehousemode(false);
        s.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(login.count(), 0);
        QVERIFY(s.loggedIn());
        // Loading forces this setting to true, but saving writes the value as it was set.
        QCOMPARE(store().value("warehousemode").toBool(), false);
    }

    void saveWithOtherServerForgetsDevice()
    {
        {
            QSettings st = store();
            st.setValue("ravelurl", "http://old.example/");
            st.setValue("device_id", 4);
            st.setValue("template_product_id", 8);
        }
        AppSettings s;
        s.setLoggedIn(true);
        QSignalSpy ok(&s, &AppSettings::saveSuccessful);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.setRavelurl("http://new.example/");
        s.save();
        // A changed address replaces the success signal with the request to log in; the two are
        // not both sent.
        QCOMPARE(ok.count(), 0);
        QCOMPARE(login.count(), 1);
        QVERIFY(!s.loggedIn());
        QCOMPARE(s.device_id(), 0);
        QCOMPARE(s.template_product_id(), 0);
        // The ids must be gone from the store as well as from the object, or the next start would
        // load the old server's device again. toInt() also gives 0 for an absent key, so writing 0
        // and removing the key both satisfy this.
        QSettings st = store();
        QCOMPARE(st.value("device_id").toInt(), 0);
        QCOMPARE(st.value("template_product_id").toInt(), 0);
        QCOMPARE(st.value("ravelurl").toString(), QString("http://new.example/"));
    }

    void cacheUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        // md5("anna+wimbrPEAT"), md5("+wimbrPEAT")
        const QString anna = QCryptographicHash::hash("anna+wimbrPEAT", QCryptographicHash::Md5).toHex();
        const QString none = QCryptographicHash::hash("+wimbrPEAT", QCryptographicHash::Md5).toHex();
        QTest::newRow("lower") << "http://h/" << "anna" << "http://h/imagecache/" + anna + "/";
        QTest::newRow("case folds") << "http://h/" << "AnNa" << "http://h/imagecache/" + anna + "/";
        QTest::newRow("no slash") << "http://h" << "anna" << "http://himagecache/" + anna + "/";
        // An empty user still gets a folder, named by the hash of the suffix alone.
        QTest::newRow("empty user") << "http://h/" << "" << "http://h/imagecache/" + none + "/";
    }

    void cacheUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        QCOMPARE(AppSettings::formCacheUrl(url, user), expected);
    }

    void saveStoresCacheUrl()
    {
        AppSettings s;
        s.setRavelurl("http://h/");
        s.setUsername("Anna");
        s.save();
        // Saved for "Anna" but compared with "anna": both give the same address because the name
        // is folded to lower case before hashing.
        QCOMPARE(store().value("cacheurl").toString(), AppSettings::formCacheUrl("http://h/", "anna"));
    }

    void saveDeviceSettingsStoresLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("saved");
        QTest::newRow("named") << "Till 1" << "write" << true;
        QTest::newRow("empty") << "" << "write" << false;
        QTest::newRow("blank") << " \t " << "write" << false;
        // The part before the colon is the access level, the part after it the one location the
        // filter lists. The test always uses location 7, so a filter of 7 admits it and 8 refuses
        // it.
        QTest::newRow("location open to the user") << "Till 1" << "restrictedread:7" << true;
        QTest::newRow("location closed to the user") << "Till 1" << "restrictedread:8" << false;
    }

    // A device without a name, or at a location its user may not read, is
    // refused and nothing is stored or sent.
    void saveDeviceSettingsStoresLocation()
    {
        QFETCH(QString, name);
        QFETCH(QString, rights);
        QFETCH(bool, saved);
        // The key has to be absent beforehand, since contains() below is what shows whether this
        // save wrote it.
        store().remove("location_id");
        const QStringList level = rights.split(':');
        store().setValue("permissions/locations", level.first());
        // "write" has no colon and splits into one element, so no location filter is stored for
        // it.
        if (level.size() > 1)
            store().setValue("permissions/location_filters", QVariantList{QVariantMap{{"location_id", level.last().toInt()}}});
        AppSettings s;
        QSignalSpy savedSpy(&s, &AppSettings::settingsSaved);
        s.setLocation_id(7);
        s.setDevice_title(name);
        QCOMPARE(s.saveDeviceSettings(), saved);
        QCOMPARE(savedSpy.count(), saved ? 1 : 0);
        QCOMPARE(store().contains("location_id"), saved);
        // A refusal must also leave the controller idle, which shows that no request was started.
        if (saved)
            QCOMPARE(store().value("location_id").toInt(), 7);
        else
            QCOMPARE(s.synccontroller()->processing(), false);
    }

    void errormsgShowsLoginWhenLoggedOut()
    {
        AppSettings s;
        QSignalSpy login(&s, &AppSettings::showLogin);
        QSignalSpy changed(&s, &AppSettings::errormsgChanged);
        s.setErrormsg("Bad password");
        QCOMPARE(login.count(), 1);
        // Repeating the same text emits neither signal, so both counts stay at 1.
        s.setErrormsg("Bad password");
        QCOMPARE(login.count(), 1);
        QCOMPARE(changed.count(), 1);
        // Clearing the message is a change but not an error, so it does not call up the login
        // page.
        s.setErrormsg(QString());
        QCOMPARE(login.count(), 1);
        // Once logged in, an error is kept as a message and the person stays on the current page.
        s.setLoggedIn(true);
        s.setErrormsg("Other");
        QCOMPARE(login.count(), 1);
    }

    void controllerErrorReachesSettings()
    {
        AppSettings s;
        // Calls the slot by name through the meta-object. Both objects live on this thread, so the
        // call runs directly and its effect can be compared on the next line without an event
        // loop.
        QMetaObject::invokeMethod(s.synccontroller(), "setErrormsg", Q_ARG(QString, "Server said no"));
        QCOMPARE(s.errormsg(), QString("Server said no"));
        QMetaObject::invokeMethod(s.synccontroller(), "setProcessing", Q_ARG(bool, true));
        QVERIFY(s.isSyncing());
    }

    void locationFollowsIntoReportLocation()
    {
        AppSettings s;
        // Fixes a known starting value before the spies exist, so that 12 is certain to be a
        // change.
        s.setLocation_id(0);
        QSignalSpy loc(&s, &AppSettings::location_idChanged);
        QSignalSpy rep(&s, &AppSettings::reportlocation1Changed);
        s.setLocation_id(12);
        QCOMPARE(loc.count(), 1);
        QCOMPARE(loc.first().first().toInt(), 12);
        QCOMPARE(rep.count(), 1);
        s.setLocation_id(12);
        QCOMPARE(loc.count(), 1);
        QCOMPARE(rep.count(), 1);
    }

    void onlineAlwaysAnnounced()
    {
        AppSettings s;
        QSignalSpy spy(&s, &AppSettings::isOnlineChanged);
        s.setIsOnline(true);
        // Unlike the location and device setters, this one emits for an unchanged value too; an
        // equality check in it would bring the count down to 1.
        s.setIsOnline(true);
        QCOMPARE(spy.count(), 2);
    }

    // A last sync named before the download it came from (the clock found
    // fast) is known as such after a restart; a file from before holds none.
    void earlierLastSyncKeptOverARestart()
    {
        {
            AppSettings s;
            // The second time is four seconds after the first, which is what makes the last sync
            // count as earlier.
            SessionState::setLastSynced("2026-01-02 03:04:05", "2026-01-02 03:04:09");
            s.saveSettings();
        }
        // Wipes the static state, so the values checked next can only have come from the store.
        SessionState::setLastSynced("0000-00-00 00:00:00");
        {
            AppSettings s;
            QCOMPARE(s.lastSynced(), QString("2026-01-02 03:04:05"));
            QVERIFY(SessionState::lastSyncedEarlier());
        }
        // Without this key the store looks like one from before it existed: the time still loads,
        // and the flag left true by the previous load must be cleared.
        store().remove("lastSyncedEcho");
        AppSettings s;
        QCOMPARE(s.lastSynced(), QString("2026-01-02 03:04:05"));
        QVERIFY(!SessionState::lastSyncedEarlier());
    }

    void unchangedDeviceEmitsNothing()
    {
        AppSettings s;
        s.setDevice_id(3);
        QSignalSpy spy(&s, &AppSettings::device_idChanged);
        s.setDevice_id(3);
        QCOMPARE(spy.count(), 0);
    }

    void constantPropertiesAreReadOnly_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("productlistsettings") << QByteArray("productlistsettings");
        QTest::newRow("synccontroller") << QByteArray("synccontroller");
        QTest::newRow("lastSynced") << QByteArray("lastSynced");
    }

    void constantPropertiesAreReadOnly()
    {
        QFETCH(QByteArray, name);
        const QMetaObject &mo = AppSettings::staticMetaObject;
        const int idx = mo.indexOfProperty(name);
        // Has to come first: an unknown name gives index -1, whose invalid property also reports
        // itself as not writable, so the next check would pass for a property that no longer
        // exists.
        QVERIFY(idx >= 0);
        QVERIFY(!mo.property(idx).isWritable());
    }

    // ---- screen metrics ----

    void styleMetrics_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QList<int>>("expected"); // rowheight pads padm padl textfield font
        // Row height is the screen height divided by 15, 1080 / 15 = 72 here and 48 for 720.
        // Fractions are dropped, and each padding is twice the one before: 7, 14, 28 and 4, 8, 16.
        QTest::newRow("1080p") << QSize(1920, 1080) << QList<int>{72, 7, 14, 28, 43, 21};
        QTest::newRow("720p") << QSize(1280, 720) << QList<int>{48, 4, 8, 16, 28, 14};
        // 14 / 15 is 0 in whole numbers, and the other metrics come out as 0 with it.
        QTest::newRow("tiny") << QSize(100, 14) << QList<int>{0, 0, 0, 0, 0, 0};
    }

    void styleMetrics()
    {
        QFETCH(QSize, screen);
        QFETCH(QList<int>, expected);
        Style style(screen);
        QCOMPARE(style.width(), screen.width());
        QCOMPARE(style.height(), screen.height());
        // The order must match the column order noted in the data function, as the lists are
        // compared position by position.
        const QList<int> got{style.rowheight(), style.pads(), style.padm(), style.padl(), style.textfieldheight(),
                             style.fontpixelsize()};
        QCOMPARE(got, expected);
    }

    void styleFromFirstScreen()
    {
        Style style;
        // Rules out a height of 0, for which the comparison below would hold trivially. That one
        // tests a ratio because the real size depends on the machine.
        QVERIFY(style.height() > 0);
        QCOMPARE(style.rowheight(), style.height() / 15);
    }
};

RAVEL_TEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
