// The main window's page stack and its log-in navigation, driven through
// the signals of the real settings object.

#include "common/testenv.h"
#include "shellfixture.h"
#include "sync/ravelsynccontroller.h"

#include <QApplication>
#include <QSignalSpy>

class TestNavigation : public QObject
{
    Q_OBJECT

    ShellFixture f;

    QUrl counting() const { return QUrl::fromLocalFile(QFINDTESTDATA("data/CountingPage.qml")); }
    int refreshes(QObject *page) const { return QQmlProperty::read(page, "refreshes").toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
    }

    void init()
    {
        f.settings()->setLoggedIn(false);
        f.settings()->setPosection(QString());
        f.settings()->setStartindisplaymode(false);
        f.settings()->setStartedindisplaymode(false);
        QVERIFY(f.loadMain());
    }

    void cleanup() { f.closeMain(); }

    void startsOnTheLoginPage()
    {
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QCOMPARE(f.loadingMessage(), QString());
    }

    void showHomeReplacesLoginAndSetup_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("login") << "login";
        QTest::newRow("setup") << "setup";
    }

    void showHomeReplacesLoginAndSetup()
    {
        QFETCH(QString, before);
        if (before == "setup") {
            emit f.settings()->showDeviceSetup();
            QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        }
        f.named("loading")->setProperty("message", "Attempting Login & Update");
        emit f.settings()->showHome();
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        QCOMPARE(f.loadingMessage(), QString());
    }

    void showHomeOnAFeaturePageOnlyRefreshesIt()
    {
        emit f.settings()->showHome();
        f.push(counting(), "Feature");
        QCOMPARE(f.depth(), 2);
        QObject *page = f.current();
        emit f.settings()->showHome();
        QCOMPARE(f.depth(), 2);
        QCOMPARE(f.current(), page);
        QCOMPARE(refreshes(page), 1);
    }

    void cleanPopRefreshesThePageBelow()
    {
        emit f.settings()->showHome();
        f.push(counting(), "Below");
        QObject *below = f.current();
        f.push(counting(), "Top");
        QCOMPARE(f.depth(), 3);
        f.call(f.stack(), "cleanPop");
        QCOMPARE(f.depth(), 2);
        QCOMPARE(f.current(), below);
        QCOMPARE(refreshes(below), 1);

        // the first page is never popped
        f.call(f.stack(), "cleanPop");
        f.call(f.stack(), "cleanPop");
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    void showDeviceSetupReplacesTheTopPage()
    {
        emit f.settings()->showHome();
        f.push(counting(), "Feature");
        emit f.settings()->showDeviceSetup();
        QCOMPARE(f.depth(), 2);
        QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        QCOMPARE(f.nameAt(0), QString("PageHomeScreen"));
        emit f.settings()->showHome();
        QCOMPARE(f.depth(), 2);
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    void showLoginClearsTheStack()
    {
        emit f.settings()->showHome();
        for (int i = 0; i < 4; ++i)
            f.push(counting(), QString("Page%1").arg(i));
        QCOMPARE(f.depth(), 5);
        f.named("loading")->setProperty("message", "Performing Sync");
        emit f.settings()->showLogin();
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QCOMPARE(f.loadingMessage(), QString());
    }

    // Asked for while it is the only page, the login page stays as it is:
    // the start's failed update check does not build it again.
    void loginPageShownOnce()
    {
        emit f.settings()->showLogin();
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QPointer<QQuickItem> page = f.current();
        emit f.settings()->showLogin();
        f.settings()->setLoggedIn(false);
        f.settings()->setErrormsg(QString());
        f.settings()->setErrormsg("Connection refused");
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 1);
        QVERIFY(page);
        QCOMPARE(f.current(), page.data());
        f.settings()->setErrormsg(QString());
    }

    void loadingFollowsTheSettingsObject()
    {
        emit f.settings()->showLoading("Processing Server Response");
        QCOMPARE(f.loadingMessage(), QString("Processing Server Response"));
        emit f.settings()->bytesSentChanged(5242880);
        emit f.settings()->bytesSentTotalChanged(1500000);
        QObject *loading = f.named("loading");
        QCOMPARE(loading->property("uploadprogress").toDouble(), 5.0);
        QCOMPARE(loading->property("uploadtotal").toDouble(), 1.43);
        emit f.settings()->showLoading(QString());
        QCOMPARE(f.loadingMessage(), QString());
    }

    // What a sync told the user stays on screen once the overlay is gone,
    // on both front ends, until the user has seen it.
    // (also when a sync that showed no overlay, one in the background, tells it)
    void syncNoticeStaysUntilSeen_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("overlay");
        QTest::newRow("desktop") << QString::fromLatin1(Startup::desktopMain()) << true;
        QTest::newRow("handheld") << QStringLiteral("qrc:/UI/mobile/main.qml") << true;
        QTest::newRow("desktop, no overlay") << QString::fromLatin1(Startup::desktopMain()) << false;
        QTest::newRow("handheld, no overlay") << QStringLiteral("qrc:/UI/mobile/main.qml") << false;
    }

    void syncNoticeStaysUntilSeen()
    {
        QFETCH(QString, document);
        QFETCH(bool, overlay);
        QVERIFY(f.loadMain(document));
        RavelSyncController *sync = f.settings()->synccontroller();
        sync->dismissNotice();
        emit f.settings()->showHome();
        QObject *loading = f.named("loading");
        if (overlay)
            loading->setProperty("message", "Performing Sync");
        const QString told = QStringLiteral("Order 12 was already cancelled on another device: its stock moved once.");
        sync->postNotice(told);
        sync->postNotice(told);
        loading->setProperty("message", QString());
        QCoreApplication::processEvents();
        QObject *panel = f.named("noticepanel");
        QVERIFY(panel);
        QVERIFY(panel->property("visible").toBool());
        QVERIFY(loading->property("visible").toBool());
        QQuickItem *shown = qobject_cast<QQuickItem *>(panel);
        QObject *text = ShellFixture::find(shown, "noticetext");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), told);
        QCOMPARE(sync->notices().size(), 1);
        f.click(ShellFixture::find(shown, "noticeok"));
        QCOMPARE(sync->notices(), QStringList());
        QVERIFY(!panel->property("visible").toBool());
        QVERIFY(!loading->property("visible").toBool());
    }

    // The Campaign Manager tile's page is the campaign manager, not a
    // placeholder.
    void campaignManagerIsBuilt()
    {
        emit f.settings()->showHome();
        f.push(QUrl("qrc:/UI/desktop/PageCampaignsHome.qml"), "PageCampaignsHome");
        QCOMPARE(f.depth(), 2);
        QVERIFY(!f.inPage("notice"));
        QVERIFY(f.inPage("tabbedcontent"));
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.depth(), 1);
    }

    // A refused permission override answers with showLogin: a logged-in
    // user stays where they were and the supervisor's log-in is forgotten.
    void refusedOverrideKeepsTheUserLoggedIn_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("page");
        QTest::newRow("logged in") << true << "PageHomeScreen";
        QTest::newRow("logged out") << false << "PageLoginScreen";
    }

    void refusedOverrideKeepsTheUserLoggedIn()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, page);
        emit f.settings()->showHome();
        f.settings()->setLoggedIn(loggedIn);
        QObject *prompt = f.named("nopermissionmsg");
        f.settings()->setPosection("permissions/reports");
        f.settings()->setPolevel("write");
        prompt->setProperty("visible", true);
        f.named("pousername")->setProperty("text", "manager");
        f.named("popassword")->setProperty("text", "secret");
        QCOMPARE(f.settings()->pouser(), QString("manager"));
        QCOMPARE(f.settings()->popass(), QString("secret"));
        prompt->setProperty("awaitingReply", true);
        f.settings()->setErrormsg("Incorrect username or password");
        emit f.settings()->showLogin();
        QCOMPARE(f.currentName(), page);
        QCOMPARE(f.settings()->pouser(), QString());
        QCOMPARE(f.settings()->popass(), QString());
        QCOMPARE(f.named("popassword")->property("text").toString(), QString());
        QVERIFY(prompt->property("visible").toBool());
        QCOMPARE(f.settings()->posection(), QString("permissions/reports"));
        f.settings()->setErrormsg(QString());
    }

    void grantedOverrideClosesThePrompt()
    {
        emit f.settings()->showHome();
        QObject *prompt = f.named("nopermissionmsg");
        f.settings()->setPosection("permissions/reports");
        prompt->setProperty("visible", true);
        f.named("popassword")->setProperty("text", "secret");
        f.named("loading")->setProperty("message", "Confirming with server");
        emit f.settings()->permissionUpgraded();
        QVERIFY(!prompt->property("visible").toBool());
        QCOMPARE(f.settings()->posection(), QString());
        QCOMPARE(f.settings()->popass(), QString());
        QCOMPARE(f.loadingMessage(), QString());
    }

    void closingThePromptForgetsTheRequest()
    {
        QObject *prompt = f.named("nopermissionmsg");
        f.settings()->setPosection("permissions/campaigns");
        prompt->setProperty("visible", true);
        f.named("pousername")->setProperty("text", "manager");
        f.named("popassword")->setProperty("text", "secret");
        f.click(f.named("closepopup"));
        QVERIFY(!prompt->property("visible").toBool());
        QCOMPARE(f.settings()->posection(), QString());
        QCOMPARE(f.settings()->pouser(), QString());
        QCOMPARE(f.settings()->popass(), QString());
    }

    // In display mode a failed automatic log-in waits before the next try,
    // longer each time, instead of retrying at once.
    void failedAutologinBacksOff()
    {
        f.closeMain();
        f.settings()->setRavelurl("http://127.0.0.1:1/");
        f.settings()->setMultipartsync(false);
        f.settings()->setStartindisplaymode(true);
        f.settings()->setStartedindisplaymode(true);
        QSignalSpy login(f.settings(), &AppSettings::showLogin);
        QVERIFY(f.loadMain());
        QObject *autologin = f.named("autologin");
        QVERIFY(autologin);
        QVERIFY(login.wait(30000));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QVERIFY(autologin->property("running").toBool());
        QCOMPARE(autologin->property("interval").toInt(), 15000);
        QCOMPARE(autologin->property("failures").toInt(), 1);

        QList<int> intervals;
        for (int attempt = 0; attempt < 6; ++attempt) {
            QTRY_VERIFY(f.idle());
            const int before = login.count();
            QMetaObject::invokeMethod(autologin, "triggered");
            QVERIFY(login.count() > before || login.wait(30000));
            QCoreApplication::processEvents();
            intervals << autologin->property("interval").toInt();
        }
        QCOMPARE(intervals, (QList<int>{30000, 60000, 120000, 240000, 300000, 300000}));

        // a log-in that succeeds starts the count again
        emit f.settings()->showHome();
        QVERIFY(!autologin->property("running").toBool());
        QCOMPARE(autologin->property("failures").toInt(), 0);
        f.settings()->setStartindisplaymode(false);
        f.settings()->setStartedindisplaymode(false);
    }
};

RAVEL_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
