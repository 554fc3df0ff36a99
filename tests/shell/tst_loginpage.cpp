// The log-in page, first-time setup and home screen against the local
// Ravel server, driven through the pages' own fields and buttons; saves
// screenshots of the pages under the test's temporary folder.

#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "shellfixture.h"
#include "sync/ravelsynccontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

class TestLoginPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    ShellFixture f;

    // Types into the page's fields and presses "Log In"; waits for the
    // page that the exchange ends on.
    QString logIn(const QString &user, const QString &password)
    {
        f.inPage("username")->setProperty("text", user);
        f.inPage("password")->setProperty("text", password);
        f.click(f.inPage("loginbutton"));
        // A quick server may have answered within the click already.
        if (f.loadingMessage().isEmpty() && f.currentName() == QLatin1String("PageLoginScreen")
            && f.settings()->errormsg().isEmpty())
            return "no overlay";
        if (!QTest::qWaitFor([&] { return f.loadingMessage().isEmpty() && idle(); }, 90000))
            return "timeout";
        return f.currentName();
    }

    void freshDevice(bool multipart)
    {
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QVERIFY(TestEnv::createDatabase());
        QSettings st("Merovant", "Ravel");
        st.remove("permissions");
        st.remove("location_id");
        st.setValue("device_id", 0);
        // the address as the settings window saves it
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
        f.settings()->setDevice_id(0);
        f.settings()->setLocation_id(0);
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setMultipartsync(multipart);
        f.settings()->setErrormsg(QString());
        QVERIFY(f.loadMain());
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
    }

    // No message of either path in flight.
    bool idle()
    {
        return f.idle();
    }

    // The title of the tab the settings window shows, once its page is there.
    static QString shownTab(QObject *tabs)
    {
        QVariant tab;
        QMetaObject::invokeMethod(tabs, "getTab", Q_RETURN_ARG(QVariant, tab),
                                  Q_ARG(QVariant, tabs->property("currentIndex")));
        QObject *shown = tab.value<QObject *>();
        if (!shown || !shown->property("visible").toBool() || !shown->property("item").value<QObject *>())
            return QString();
        return shown->property("title").toString();
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.errorString()));
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
    }

    void cleanup()
    {
        if (f.settings()->loggedIn()) {
            // The logout sends the user's changes first: it ends, or is
            // held back by what could not go up.
            QSignalSpy blocked(f.settings(), &AppSettings::logoutBlocked);
            f.settings()->logout();
            QTRY_VERIFY_WITH_TIMEOUT(!f.settings()->loggedIn() || (!blocked.isEmpty() && idle()), 60000);
            if (f.settings()->loggedIn())
                f.settings()->logoutAnyway();
        }
        f.closeMain();
    }

    void wrongPasswordShowsTheError()
    {
        freshDevice(false);
        QCOMPARE(logIn("demo", "wrong"), QString("PageLoginScreen"));
        QVERIFY(!f.settings()->loggedIn());
        QObject *error = f.inPage("error");
        QVERIFY(error);
        QVERIFY(!error->property("text").toString().isEmpty());
        // what was typed is still there on the new page
        QCOMPARE(f.inPage("username")->property("text").toString(), QString("demo"));
        ShellFixture::shoot(f.window(), "login-error");
    }

    void demoSetsUpTheDeviceAndGoesHome_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::newRow("single messages") << false;
        QTest::newRow("sync controller") << true;
    }

    void demoSetsUpTheDeviceAndGoesHome()
    {
        QFETCH(bool, multipart);
        freshDevice(multipart);
        if (!multipart) {
            QCOMPARE(f.currentName(), QString("PageLoginScreen"));
            QVERIFY(f.inPage("loginbutton")->property("visible").toBool());
            ShellFixture::shoot(f.window(), "login");
        }
        QCOMPARE(logIn("demo", "demo"), QString("FirstTimeSetup"));
        QVERIFY(f.settings()->loggedIn());

        // the location list comes from the new local database; nothing is chosen yet
        QObject *combo = f.inPage("locationcombo");
        QVERIFY(combo);
        QCOMPARE(f.settings()->location_id(), 0);
        QTRY_COMPARE(combo->property("currentIndex").toInt(), -1);
        QVERIFY(combo->property("count").toInt() >= 3);
        if (!multipart)
            ShellFixture::shoot(f.window(), "firsttimesetup");
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0));
        QVERIFY(f.settings()->location_id() > 0);
        // a device without a name is refused and the page stays
        f.inPage("devicename")->setProperty("text", " ");
        f.click(f.inPage("savebutton"));
        QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        QVERIFY(f.inPage("namemissing")->property("visible").toBool());
        QVERIFY(!f.settings()->isWaiting());
        f.inPage("devicename")->setProperty("text", "Till 1");
        QCOMPARE(f.settings()->device_title(), QString("Till 1"));

        f.click(f.inPage("savebutton"));
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() == "PageHomeScreen" && f.loadingMessage().isEmpty() && idle(); },
                                90000));
        QCOMPARE(f.depth(), 1);
        for (int n = 1; n <= 12; ++n)
            QVERIFY(!f.inPage(QString("tile%1").arg(n))->property("disabled").toBool());
        QVERIFY(f.inPage("currentlocation")->property("text").toString().contains("<b>"));
        QVERIFY(!f.inPage("currentlocation")->property("text").toString().contains("<b></b>"));
        // Change Location starts from the name the device's row holds
        f.settings()->setDevice_title(QString());
        f.push(QUrl("qrc:/UI/desktop/PageChangeLocation.qml"), "PageChangeLocation");
        QCOMPARE(f.inPage("devicename")->property("text").toString(), QString("Till 1"));
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        if (!multipart) {
            ShellFixture::shoot(f.window(), "home");
            QQuickWindow *settings = qobject_cast<QQuickWindow *>(f.named("settingswindow"));
            QVERIFY(settings);
            settings->show();
            QVERIFY(settings->isVisible());
            QObject *tabs = settings->findChild<QObject *>("settingstabs");
            QVERIFY(tabs);
            QCOMPARE(shownTab(tabs), QString("General"));
            ShellFixture::shoot(settings, "settings");
            tabs->setProperty("currentIndex", 2);
            QCOMPARE(shownTab(tabs), QString("3rd Party"));
            ShellFixture::shoot(settings, "settings-3rdparty");
            tabs->setProperty("currentIndex", 1);
            QCOMPARE(shownTab(tabs), QString("Readers"));
            ShellFixture::shoot(settings, "settings-readers");
            settings->close();

            // The overlay shows while there is a message, and goes with it.
            QObject *loading = f.named("loading");
            QVERIFY(!loading->property("visible").toBool());
            loading->setProperty("message", "Performing Sync");
            QVERIFY(loading->property("visible").toBool());
            ShellFixture::shoot(f.window(), "loading");
            loading->setProperty("message", "");
            QVERIFY(!loading->property("visible").toBool());

            f.settings()->setPosection("permissions/reports");
            QObject *prompt = f.named("nopermissionmsg");
            prompt->setProperty("visible", true);
            ShellFixture::shoot(f.window(), "permission");
            f.click(f.named("closepopup"));
            QVERIFY(!prompt->property("visible").toBool());
        }
    }

    // The device's own location is missing from the list: opening "Change
    // Location" must not move it anywhere.
    void changeLocationDoesNotMoveByItself()
    {
        freshDevice(false);
        QCOMPARE(logIn("demo", "demo"), QString("FirstTimeSetup"));
        f.settings()->setLocation_id(987654);
        f.push(QUrl("qrc:/UI/desktop/PageChangeLocation.qml"), "PageChangeLocation");
        QObject *combo = f.inPage("locationcombo");
        QVERIFY(combo);
        QTRY_COMPARE(combo->property("currentIndex").toInt(), -1);
        QCOMPARE(f.settings()->location_id(), 987654);
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.settings()->location_id(), 987654);
    }

    // "Log out anyway" after a refused upload: the login page tells of the
    // logout, not of the session it ended.
    void logoutAnywayShowsOnlyTheLogout()
    {
        freshDevice(true);
        QCOMPARE(logIn("demo", "demo"), QString("FirstTimeSetup"));
        QMetaObject::invokeMethod(f.inPage("locationcombo"), "activated", Q_ARG(int, 0));
        f.inPage("devicename")->setProperty("text", "Till 1");
        f.click(f.inPage("savebutton"));
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() == "PageHomeScreen" && idle(); }, 90000));
        QSqlQuery change;
        QVERIFY(change.exec(QStringLiteral("UPDATE brands SET title='Unsent', modified='%1' WHERE brand_id=(SELECT MIN(brand_id) FROM brands)")
                                .arg(QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss"))));
        QVERIFY(f.settings()->synccontroller()->unsentCount() > 0);

        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload", 1));
        QSignalSpy blocked(f.settings(), &AppSettings::logoutBlocked);
        f.settings()->logout();
        QVERIFY(QTest::qWaitFor([&] { return !blocked.isEmpty() && !f.settings()->synccontroller()->processing(); }, 60000));
        QVERIFY(f.settings()->loggedIn());
        QVERIFY(f.settings()->errormsg().contains("still logged in"));

        f.settings()->logoutAnyway(); // the dialog's "Yes"
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QVERIFY(!f.settings()->loggedIn());
        QObject *error = f.inPage("error");
        QVERIFY(!error->property("visible").toBool());
        QCOMPARE(error->property("text").toString(), QString());
        QObject *success = f.inPage("success");
        QVERIFY(success->property("visible").toBool());
        QCOMPARE(success->property("text").toString(), QString("Logged out successfully"));
        ShellFixture::shoot(f.window(), "login-after-logout-anyway");
    }

    void restrictedClerkCannotMoveTheDevice()
    {
        freshDevice(false);
        const QString page = logIn("clerk", "clerk");
        QCOMPARE(page, QString("FirstTimeSetup"));
        QVERIFY(f.inPage("norights")->property("visible").toBool());
        QVERIFY(!f.inPage("savebutton")->property("enabled").toBool());
        QVERIFY(!f.inPage("locationcombo")->property("enabled").toBool());
        ShellFixture::shoot(f.window(), "firsttimesetup-clerk");
    }
};

RAVEL_TEST_MAIN(TestLoginPage)
#include "tst_loginpage.moc"
