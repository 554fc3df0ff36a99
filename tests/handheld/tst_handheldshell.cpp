// The handheld front end's window against the local Ravel server and the
// simulated handheld reader: the page flow that the session drives, log-in
// and device set-up, the reader's mode and power per page, the idle
// synchronisation, the settings page's save and server choice, the back
// button's guard of unsaved forms, the rights behind home tiles and drawer
// entries, the raw tag data page, the tag write test and a trigger pull.
// Runs in a time zone away from UTC, so a time read in the wrong zone shows.

#include "handheldpages.h"

#include <QApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QQmlContext>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

namespace {
QStringList liveEpcs(int limit)
{
    QStringList epcs;
    QSqlQuery q(QStringLiteral("SELECT epc FROM transponders WHERE status=0 ORDER BY epc LIMIT %1").arg(limit));
    while (q.next())
        epcs << q.value(0).toString();
    return epcs;
}

const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";
} // namespace

class TestHandheldShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    ShellFixture f;
    std::unique_ptr<HandheldSim> m_sim;
    std::unique_ptr<LogCapture> m_qmlWarnings;

    AppSettings *settings() const { return f.settings(); }
    RavelController *reader() const { return f.reader(); }
    RavelSyncController *sync() const { return settings()->synccontroller(); }
    QObject *header() const { return f.named("header"); }

    bool idle() const { return HandheldPages::handheldIdle(f); }

    bool waitFor(const QString &page)
    {
        return QTest::qWaitFor([&] { return f.currentName() == page && idle(); }, 90000);
    }

    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }

    // The header bar's back button.
    void back()
    {
        QMetaObject::invokeMethod(header(), "back");
        QCoreApplication::processEvents();
    }

    QVariant callWindow(const char *function, const QVariant &arg = QVariant())
    {
        return f.call(f.window(), function, arg);
    }

    // A page pushed under a name: a page of the window's own folder, or a
    // plain one.
    void pushAs(const QString &objectName, const QString &file = QString())
    {
        f.push(file.isEmpty() ? QUrl::fromLocalFile(QFINDTESTDATA("../shell/data/CountingPage.qml"))
                              : QUrl(QStringLiteral("qrc:/UI/mobile/") + file),
               objectName);
    }

    void popToBottom()
    {
        QVariant result;
        while (f.depth() > 1) {
            QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            QCoreApplication::processEvents();
        }
    }

    // Logs in through the login page; the device is set up on first use.
    void logIn(const char *user, const char *password)
    {
        if (settings()->loggedIn()) {
            settings()->logout();
            QVERIFY(waitFor("PageLoginScreen"));
        }
        settings()->setRavelurl(m_server.baseUrl());
        QSettings("Merovant", "Ravel").setValue("ravelurl", m_server.baseUrl());
        control("username")->setProperty("text", user);
        control("password")->setProperty("text", password);
        f.click(control("loginbutton"));
        QVERIFY(QTest::qWaitFor([&] {
            return (f.currentName() == "PageHomeScreen" || f.currentName() == "FirstTimeSetup") && idle();
        }, 90000));
        if (f.currentName() == "FirstTimeSetup") {
            if (settings()->location_id() == 0)
                settings()->setLocation_id(1);
            if (settings()->device_title().trimmed().isEmpty())
                control("devicename")->setProperty("text", "Handheld");
            f.click(control("savebutton"));
            QVERIFY(waitFor("PageHomeScreen"));
        }
        QVERIFY(settings()->loggedIn());
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        HandheldPages::openHandheld(m_dir, m_server, f, m_sim, m_qmlWarnings, QStringLiteral("30"), 20000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QCOMPARE(f.depth(), 1);
    }

    void cleanupTestCase() { HandheldPages::closeHandheld(f, m_qmlWarnings); }

    void cleanup() { HandheldPages::checkNoWarnings(*m_qmlWarnings); }

    // A fresh handheld set up by the clerk offers and takes only the shops
    // the clerk may work in; the session and the device's row agree.
    void clerkSetsUpOnlyWhereTheyMayWork()
    {
        // the next test sets the device up afresh, from the login page
        const auto leave = qScopeGuard([this] {
            if (settings()->loggedIn()) {
                settings()->logout();
                waitFor("PageLoginScreen");
            }
            settings()->setLocation_id(0);
            QSettings("Merovant", "Ravel").setValue("location_id", 0);
        });
        settings()->setRavelurl(m_server.baseUrl());
        QSettings("Merovant", "Ravel").setValue("ravelurl", m_server.baseUrl());
        control("username")->setProperty("text", DevServerProcess::ClerkUser);
        control("password")->setProperty("text", DevServerProcess::ClerkPassword);
        f.click(control("loginbutton"));
        QVERIFY(waitFor("FirstTimeSetup"));

        f.click(control("locationbutton"));
        QObject *list = control("locationlist");
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() > 0);
        QObject *offered = list->property("model").value<QObject *>();
        QStringList titles;
        for (int row = 0; row < list->property("count").toInt(); ++row) {
            QString title;
            QMetaObject::invokeMethod(offered, "title", Q_RETURN_ARG(QString, title), Q_ARG(int, row));
            titles << title;
        }
        QCOMPARE(titles, QStringList{"Kensington Shop"});
        f.click(control("donebutton"));

        // a location from elsewhere (an earlier session's) is refused
        QSqlQuery warehouse("SELECT location_id FROM locations WHERE title = 'Central Warehouse'");
        QVERIFY(warehouse.next());
        settings()->setLocation_id(warehouse.value(0).toInt());
        control("devicename")->setProperty("text", "Clerk's Handheld");
        f.click(control("savebutton"));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        QVERIFY(control("notopen")->property("visible").toBool());
        QVERIFY(!control("namemissing")->property("visible").toBool());
        QVERIFY(idle());
        QCOMPARE(QSettings("Merovant", "Ravel").value("location_id").toInt(), 0);

        f.click(control("locationbutton"));
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, 0));
        QVERIFY(delegate);
        f.click(delegate);
        QVERIFY(!control("notopen")->property("visible").toBool());
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageHomeScreen"));
        QTRY_COMPARE(control("locationtext")->property("text").toString(), QString("Current Location: <b>Kensington Shop</b>"));
        const QString here = QString::number(settings()->location_id());
        QSqlQuery row(QStringLiteral("SELECT location_id FROM devices WHERE device_id = %1").arg(settings()->device_id()));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), here);
        // the moved row goes up with the next sync
        QSignalSpy home(settings(), &AppSettings::showHome);
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return home.count() > 0 && idle(); }, 90000));
        QCOMPARE(m_server.storeRows("SELECT location_id FROM devices WHERE device_id = ?", {settings()->device_id()}),
                 QStringList{here});
    }

    // Log-in fails with the server's text on the login page, then succeeds,
    // goes through device set-up (a location picked in the picker) to home.
    void logInAndSetUpDevice()
    {
        control("username")->setProperty("text", DevServerProcess::AdminUser);
        QCOMPARE(settings()->username(), QString(DevServerProcess::AdminUser));
        control("password")->setProperty("text", "wrong");
        f.click(control("loginbutton"));
        QVERIFY(QTest::qWaitFor([&] { return !settings()->errormsg().isEmpty() && idle(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QVERIFY(control("errorline")->property("visible").toBool());
        QCOMPARE(control("username")->property("text").toString(), QString(DevServerProcess::AdminUser));

        control("password")->setProperty("text", DevServerProcess::AdminPassword);
        f.click(control("loginbutton"));
        QVERIFY(waitFor("FirstTimeSetup"));
        QCOMPARE(f.depth(), 1);
        QVERIFY(settings()->errormsg().isEmpty());
        QCOMPARE(control("locationbutton")->property("text").toString(), QString("- None Selected -"));

        // the picker: a search narrows the list, a tap picks the row
        f.click(control("locationbutton"));
        QObject *list = control("locationlist");
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() > 1);
        const int all = list->property("count").toInt();
        QObject *search = control("locationsearch");
        QVERIFY(search);
        search->setProperty("text", "zzzz-no-such-place");
        QTRY_COMPARE(list->property("count").toInt(), 0);
        search->setProperty("text", "");
        QTRY_COMPARE(list->property("count").toInt(), all);
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, 0));
        QVERIFY(delegate);
        f.click(delegate);
        QVERIFY(settings()->location_id() > 0);
        QTRY_VERIFY(control("locationbutton")->property("text").toString() != "- None Selected -");

        // a blank name is refused with a message and the page stays
        control("devicename")->setProperty("text", "  ");
        f.click(control("savebutton"));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        QVERIFY(control("namemissing")->property("visible").toBool());

        control("devicename")->setProperty("text", "Handheld 1");
        QCOMPARE(settings()->device_title(), QString("Handheld 1"));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageHomeScreen"));
        QCOMPARE(f.depth(), 1);
        QVERIFY(control("locationtext")->property("text").toString().startsWith("Current Location: <b>"));
    }

    // The session's show signals move the window between its top-level pages.
    void showSignalsDriveThePageFlow()
    {
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        QObject *home = f.current();
        // a second showHome leaves the home screen alone
        QMetaObject::invokeMethod(settings(), "showHome");
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.current(), home);

        // showHome over another page pushes nothing
        pushAs("PageGoodsInboundHome");
        QMetaObject::invokeMethod(settings(), "showHome");
        QCOMPARE(f.depth(), 2);

        // showLogin at depth 5 leaves the login page alone, header at top level
        for (int i = 0; i < 3; ++i)
            pushAs(QStringLiteral("Page%1").arg(i));
        QCOMPARE(f.depth(), 5);
        f.named("loading")->setProperty("message", "Busy");
        QMetaObject::invokeMethod(settings(), "showLogin");
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        QCOMPARE(f.loadingMessage(), QString());
        QTRY_VERIFY(f.window()->findChild<QObject *>("titleImage")->property("visible").toBool());
        QCOMPARE(f.window()->findChild<QObject *>("pageTitle")->property("visible").toBool(), false);

        // login → device set-up → home, each in place of the page on top
        QMetaObject::invokeMethod(settings(), "showDeviceSetup");
        QCOMPARE(f.currentName(), QString("FirstTimeSetup"));
        QCOMPARE(f.depth(), 1);
        QMetaObject::invokeMethod(settings(), "showHome");
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        QCOMPARE(f.depth(), 1);

        // OfflineMode's "Yes" shows home
        QMetaObject::invokeMethod(settings(), "showLogin");
        callWindow("loadSection", "OfflineMode.qml");
        QCOMPARE(f.depth(), 2);
        f.click(control("yesbutton"));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        QCOMPARE(f.depth(), 2);
        QMetaObject::invokeMethod(settings(), "showLogin");
        QMetaObject::invokeMethod(settings(), "showHome");
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        QCOMPARE(f.depth(), 1);
    }

    // The reader's mode and read power follow the page on top.
    void readerFollowsThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("power"); // -1: left as it was
        QTest::newRow("order") << "FormOrder" << 1 << 20;
        QTest::newRow("untag") << "PageUntagProducts" << 1 << 20;
        QTest::newRow("tagging home") << "PageTaggingHome" << 1 << 29;
        QTest::newRow("raw data") << "PageRawData" << 1 << 29;
        QTest::newRow("products home") << "PageProductsHome" << 1 << 29;
        QTest::newRow("encoding") << "EncodingAnimation" << 2 << 29;
        QTest::newRow("finder") << "PageProductFinder" << 3 << 29;
        QTest::newRow("barcode to tag") << "PageBarcodeToTag" << 4 << 20;
        QTest::newRow("barcode to database") << "PageBarcodeToDatabase" << 4 << -1;
        QTest::newRow("product form") << "FormProduct" << 4 << -1;
        QTest::newRow("other") << "PageGoodsInboundHome" << 0 << -1;
    }

    void readerFollowsThePage()
    {
        QFETCH(QString, page);
        QFETCH(int, mode);
        QFETCH(int, power);
        popToBottom();
        reader()->setReadPower(7);
        pushAs(page);
        QCOMPARE(reader()->mode(), mode);
        QCOMPARE(reader()->readPower(), power < 0 ? 7 : power);
        // back home: mode 0, power untouched
        popToBottom();
        QCOMPARE(reader()->mode(), 0);
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    // The idle tick posts "sync" only on the home screen, with no sync
    // running, more than 45 s after the last sync read in UTC.
    void idleSyncReadsTheLastSyncInUtc_data()
    {
        QTest::addColumn<int>("secondsAfter");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("otherPage");
        QTest::addColumn<bool>("posts");
        QTest::newRow("40 s") << 40 << false << false << false;
        QTest::newRow("50 s") << 50 << false << false << true;
        QTest::newRow("50 s while syncing") << 50 << true << false << false;
        QTest::newRow("50 s on another page") << 50 << false << true << false;
    }

    void idleSyncReadsTheLastSyncInUtc()
    {
        QFETCH(int, secondsAfter);
        QFETCH(bool, syncing);
        QFETCH(bool, otherPage);
        QFETCH(bool, posts);
        popToBottom();
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        const QDateTime last = QDateTime::fromString(settings()->lastSynced(), kTimeFormat);
        QVERIFY(last.isValid());
        QDateTime utc = last;
        utc.setTimeSpec(Qt::UTC);
        if (otherPage)
            pushAs("PageGoodsInboundHome");
        settings()->setIsSyncing(syncing);
        const QVariant posted = callWindow("idleTick", utc.addSecs(secondsAfter));
        settings()->setIsSyncing(false);
        QCOMPARE(posted.toBool(), posts);
        if (posts) {
            QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
            QVERIFY(sync()->lastOperationSucceeded());
        }
        popToBottom();
    }

    void syncedLabelShowsTheUtcTime()
    {
        QQmlComponent probe(f.engine());
        probe.setData("import QtQuick 2.0\nimport \"Shared.js\" as Shared\nQtObject {\n"
                      "function text(s) { return Shared.syncedText(s) }\n"
                      "function ms(s) { var d = Shared.utcTime(s); return d ? d.getTime() : -1 } }\n",
                      QUrl("qrc:/UI/mobile/Probe.qml"));
        QScopedPointer<QObject> o(probe.create());
        QVERIFY2(o, qPrintable(probe.errorString()));
        QVariant text;
        QMetaObject::invokeMethod(o.data(), "text", Q_RETURN_ARG(QVariant, text),
                                  Q_ARG(QVariant, "0000-00-00 00:00:00"));
        QCOMPARE(text.toString(), QString("never"));
        QVariant ms;
        QMetaObject::invokeMethod(o.data(), "ms", Q_RETURN_ARG(QVariant, ms), Q_ARG(QVariant, "2026-03-04 05:06:07"));
        QCOMPARE(qint64(ms.toDouble()), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toMSecsSinceEpoch());

        popToBottom();
        QObject *label = control("syncedlabel");
        QVERIFY(label);
        QVERIFY(label->property("text").toString().startsWith("Synced: "));
        QVERIFY(!label->property("text").toString().contains("never"));
    }

    // The back button asks a form with unsaved changes to confirm instead of
    // popping it; without changes it pops; the barcode database page syncs.
    void backGuardsUnsavedForms()
    {
        popToBottom();
        const QString probe = m_dir.path() + "/FormProbe.qml";
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.0\nItem { property bool unsavedchanges: false; property int asked: 0\n"
                   "function confirmSkipSave() { asked++ } }\n");
        file.close();
        f.push(QUrl::fromLocalFile(probe), "FormProduct");
        QObject *form = f.current();
        form->setProperty("unsavedchanges", true);
        back();
        QCOMPARE(f.depth(), 2);
        QCOMPARE(form->property("asked").toInt(), 1);
        form->setProperty("unsavedchanges", false);
        back();
        QCOMPARE(f.depth(), 1);

        // a page that is no guarded form pops whatever it holds
        f.push(QUrl::fromLocalFile(probe), "FormStockTransfer");
        f.current()->setProperty("unsavedchanges", true);
        back();
        QCOMPARE(f.depth(), 1);

        pushAs("PageBarcodeToDatabase");
        back();
        QCOMPARE(f.depth(), 1);
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QVERIFY(sync()->lastOperationSucceeded());
    }

    // Debug mode shows the raw data page; random tags fill it, "Clear"
    // empties it; a trigger pull there reads the handheld's field.
    void rawDataAndTriggerPull()
    {
        popToBottom();
        settings()->setDebugmode(true);
        callWindow("loadSection", "PageSettings.qml");
        QCOMPARE(f.currentName(), QString("PageSettings"));
        f.click(control("rawdata"));
        QCOMPARE(f.currentName(), QString("PageRawData"));
        QCOMPARE(reader()->mode(), 1);
        QCOMPARE(reader()->readPower(), 29);

        reader()->debugAddTags(5);
        const int live = SqlTest::scalar("SELECT COUNT(*) FROM transponders WHERE status=0").toInt();
        QCOMPARE(reader()->epcs().size(), qMin(5, live));
        QTRY_COMPARE(control("rowsfooter")->property("text").toString(),
                     QStringLiteral("Rows: %1").arg(qMin(5, live)));
        f.click(control("clearbutton"));
        QCOMPARE(reader()->epcs().size(), 0);
        QTRY_COMPARE(control("rowsfooter")->property("text").toString(), QString("Rows: 0"));

        // a held trigger polls the field and counts what it found
        const QStringList epcs = liveEpcs(3);
        QVERIFY(m_sim->setTags(epcs));
        QTRY_VERIFY(reader()->connected() != 0);
        QVERIFY(HandheldSim::pullTrigger(reader(), [&] {
            return reader()->totalcurrent() == epcs.size() && reader()->productsfound() >= 1;
        }));
        QVERIFY(!reader()->triggerState());
        QCOMPARE(reader()->totalcurrent(), epcs.size());
        const int found = reader()->productsfound();
        // released: no more polling. More tags go in the field; a poll still
        // running (every 300 ms) would read them before a timer of twice
        // that, started now, fires.
        QVERIFY(m_sim->setTags(liveEpcs(6)));
        QSignalSpy scans(reader(), &RavelController::isWaitingChanged);
        QTimer marker;
        marker.setSingleShot(true);
        QSignalSpy passed(&marker, &QTimer::timeout);
        marker.start(600);
        QVERIFY(passed.wait());
        QCOMPARE(scans.count(), 0);
        QCOMPARE(reader()->totalcurrent(), epcs.size());
        QCOMPARE(reader()->productsfound(), found);
        // the next page change empties the found products
        back();
        QCOMPARE(reader()->productsfound(), 0);
        QCOMPARE(reader()->totalcurrent(), 0);
        QVERIFY(m_sim->setTags({}));
        popToBottom();
        settings()->setDebugmode(false);
    }

    // The write test's fields are the controller's; "Save and Continue"
    // writes the new EPC over the tag in the field.
    void writeTest()
    {
        popToBottom();
        const QString oldepc = "E28011606000020000000001";
        const QString newepc = "E28011606000020000000002";
        QVERIFY(m_sim->setTags({oldepc}));
        QTRY_VERIFY(reader()->connected() != 0);
        callWindow("loadSection", "TestWrite.qml");
        control("oldepc")->setProperty("text", oldepc);
        control("newepc")->setProperty("text", newepc);
        QCOMPARE(reader()->oldepc(), oldepc);
        QCOMPARE(reader()->newepc(), newepc);
        QSignalSpy done(reader(), &RavelController::writingComplete);
        f.click(control("savebutton"));
        QTRY_COMPARE(done.count(), 1);
        reader()->setOldepc(QString());
        reader()->setNewepc(QString());
        QVERIFY(m_sim->setTags({}));
        popToBottom();
    }

    void statusBarShowsTheReader()
    {
        QObject *text = f.window()->findChild<QObject *>("readertext");
        QVERIFY(text);
        QTRY_VERIFY(reader()->connected() != 0);
        HandheldSim::setBattery(reader(), 85);
        QCOMPARE(text->property("text").toString(), QString("Reader Connected (85%)"));
        HandheldSim::setBattery(reader(), 100);
        QObject *debug = f.window()->findChild<QObject *>("debugtext");
        settings()->setDebugmode(false);
        QCOMPARE(debug->property("visible").toBool(), false);
    }

    // Saving the settings: the same server closes the page; an address not
    // in the list stays as it is (no entry shows) and saves as the same
    // server; another server ends the log-in.
    void settingsSave_data()
    {
        QTest::addColumn<int>("entry"); // -1: keep the address
        QTest::addColumn<bool>("logsOut");
        QTest::newRow("unlisted server kept") << -1 << false;
        QTest::newRow("another server") << 2 << true;
    }

    void settingsSave()
    {
        QFETCH(int, entry);
        QFETCH(bool, logsOut);
        if (!settings()->loggedIn())
            logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        if (QTest::currentTestFailed())
            return;
        popToBottom();
        pushAs("PageGoodsInboundHome");
        const QString address = m_server.baseUrl();
        QCOMPARE(settings()->ravelurl(), address);
        callWindow("loadSection", "PageSettings.qml");
        QCOMPARE(f.currentName(), QString("PageSettings"));
        QObject *combo = nullptr;
        QTRY_VERIFY((combo = f.inPage("servercombo")) != nullptr);
        // opening the page leaves an unlisted address alone
        QCOMPARE(settings()->ravelurl(), address);
        QCOMPARE(combo->property("currentIndex").toInt(), -1);
        if (entry >= 0) {
            combo->setProperty("currentIndex", entry);
            QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, entry));
            QVERIFY(settings()->ravelurl() != address);
        }
        f.click(control("savebutton"));
        if (logsOut) {
            QVERIFY(waitFor("PageLoginScreen"));
            QCOMPARE(f.depth(), 1);
            QVERIFY(!settings()->loggedIn());
            QCOMPARE(settings()->device_id(), 0);
            settings()->setRavelurl(address);
            settings()->save();
        } else {
            QTRY_COMPARE(f.currentName(), QString("PageGoodsInboundHome"));
            QCOMPARE(f.loadingMessage(), QString());
            QVERIFY(settings()->loggedIn());
            QCOMPARE(settings()->ravelurl(), address);
            QCOMPARE(QSettings("Merovant", "Ravel").value("ravelurl").toString(), address);
        }
    }

    // Tiles and drawer entries open only what the user's rights allow; the
    // database and cache actions need locations write.
    void rightsGateTilesAndDrawer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("salesAllowed");
        QTest::addColumn<bool>("cacheActions");
        QTest::newRow("demo") << DevServerProcess::AdminUser << DevServerProcess::AdminPassword << true << true;
        QTest::newRow("clerk") << DevServerProcess::ClerkUser << DevServerProcess::ClerkPassword << false << false;
    }

    void rightsGateTilesAndDrawer()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, salesAllowed);
        QFETCH(bool, cacheActions);
        // a location the clerk may work in
        if (settings()->loggedIn()) {
            settings()->logout();
            QVERIFY(waitFor("PageLoginScreen"));
        }
        settings()->setLocation_id(1);
        QSettings("Merovant", "Ravel").setValue("location_id", 1);
        logIn(qPrintable(user), qPrintable(password));
        if (QTest::currentTestFailed())
            return;
        popToBottom();
        for (const char *tile : {"tileProducts", "tileGoodsIn", "tileGoodsOut", "tileStockCheck"})
            QVERIFY2(control(tile)->property("enabled").toBool(), tile);
        QObject *sales = control("tileSales");
        QCOMPARE(sales->property("enabled").toBool(), salesAllowed);
        // a tap on a tile the user may not open opens nothing
        f.click(sales);
        QCOMPARE(f.depth(), salesAllowed ? 2 : 1);
        if (!salesAllowed) {
            QCOMPARE(f.depth(), 1);
            QVERIFY(!control("alert")->property("message").toString().isEmpty());
            control("alert")->setProperty("message", QString());
        }
        popToBottom();

        // the drawer window opens pages in the handheld window
        f.engine()->rootContext()->setContextProperty("handheldwindow", f.window());
        QQmlComponent component(f.engine(), QUrl("qrc:/main.qml"));
        QScopedPointer<QObject> drawer(component.create());
        QVERIFY2(drawer, qPrintable(component.errorString()));
        QVariant ok;
        QMetaObject::invokeMethod(drawer.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 9)); // Untag
        QCOMPARE(ok.toBool(), salesAllowed);
        QCOMPARE(f.depth(), salesAllowed ? 2 : 1);
        popToBottom();
        QMetaObject::invokeMethod(drawer.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 1)); // Goods In
        QVERIFY(ok.toBool());
        QCOMPARE(f.currentName(), QString()); // pushed by file alone
        QCOMPARE(f.depth(), 2);
        popToBottom();

        callWindow("loadSection", "PageSettings.qml");
        QCOMPARE(control("freshcopy")->property("visible").toBool(), cacheActions);
        QCOMPARE(control("clearcache")->property("visible").toBool(), cacheActions);
        popToBottom();

        // logged out, the drawer opens nothing
        settings()->logout();
        QVERIFY(waitFor("PageLoginScreen"));
        QMetaObject::invokeMethod(drawer.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 1));
        QVERIFY(!ok.toBool());
        QCOMPARE(f.depth(), 1);
        drawer.reset();
        f.engine()->rootContext()->setContextProperty("handheldwindow", QVariant());
    }

    // Pictures of the login page, home screen and settings page.
    void screenshots()
    {
        if (!settings()->loggedIn()) {
            QCOMPARE(f.currentName(), QString("PageLoginScreen"));
            settings()->setUsername(DevServerProcess::AdminUser);
            ShellFixture::shoot(f.window(), "handheld-login", ShellFixture::Still);
            logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
            if (QTest::currentTestFailed())
                return;
        }
        popToBottom();
        ShellFixture::shoot(f.window(), "handheld-home", ShellFixture::Still);
        callWindow("loadSection", "PageSettings.qml");
        QTRY_VERIFY(!f.stack()->property("busy").toBool());
        ShellFixture::shoot(f.window(), "handheld-settings", ShellFixture::Still);
        popToBottom();
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("TZ", "America/New_York");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestHandheldShell tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_handheldshell.moc"
