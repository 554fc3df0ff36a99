// The settings window's reader tab against the real reader controller and
// simulated readers, and the display-mode start with the controller's
// display-mode settings and interaction log.

#include "common/testenv.h"
#include "readers/ravelcontroller.h"
#include "readers/rfiddevicestablemodel.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QSettings>

namespace {

// The lister installed in initTestCase() returns a copy of this list on each call, so a test fills
// it before it refreshes the controller. cleanup() empties it again.
QList<RavelController::SerialPort> g_ports;

RavelController::SerialPort nurPort(const QString &name)
{
    return {name, QStringLiteral("USB Serial"), QStringLiteral("NUR Module")};
}

} // namespace

// One fixture and one reader controller serve the whole run; only the main window is made anew for
// each test. State left in the controller therefore carries over unless init() or cleanup() resets
// it.
class TestSettingsReader : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // Looked up on each call, because the window goes away with closeMain() and a stored pointer
    // would not survive from one test to the next.
    QQuickWindow *settingsWindow() const { return qobject_cast<QQuickWindow *>(f.named("settingswindow")); }
    // Gives null while the window is absent, so callers can poll with it.
    QObject *inSettings(const QString &name) const
    {
        QQuickWindow *w = settingsWindow();
        return w ? ShellFixture::find(w->contentItem(), name) : nullptr;
    }

    // Shows the settings window with its "Readers" tab current.
    void openReaderTab()
    {
        QQuickWindow *w = settingsWindow();
        QVERIFY(w);
        QMetaObject::invokeMethod(w, "show");
        QObject *tabs = inSettings(QStringLiteral("settingstabs"));
        QVERIFY(tabs);
        tabs->setProperty("currentIndex", 1);
        // The tab's contents may appear only some time after the index changes, so wait for the
        // button the tests click first.
        QTRY_VERIFY_WITH_TIMEOUT(inSettings(QStringLiteral("readerrefresh")), 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The lister and the simulator are set before setUp(), so a controller made there has
        // g_ports to read from the start.
        RavelController::setSerialPortLister([] { return g_ports; });
        NurSim::reset();
        f.setUp();
        QVERIFY(f.reader());
    }

    void init()
    {
        // A check that fails in displayModeStart() skips the lines at its end that turn these
        // flags off, so they are cleared here before the window loads.
        f.settings()->setLoggedIn(false);
        f.settings()->setStartindisplaymode(false);
        f.settings()->setStartedindisplaymode(false);
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        f.closeMain();
        g_ports.clear();
        NurSim::reset();
        // With ports and simulator empty, this refresh makes the shared controller drop its
        // readers; otherwise the next test would begin with one connected.
        f.reader()->refresh();
        ReaderSim::deliver();
    }

    // "Refresh" finds the connected reader, lists it and shows the empty
    // settings page; activating its row loads the reader's own page for
    // its port.
    void listsAndOpensTheConnectedReader()
    {
        // The number and the port name belong together: reader 3 is found behind COM3. The name
        // given to the device comes back as its serial number.
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("SHELL3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        openReaderTab();

        QObject *table = inSettings(QStringLiteral("readertable"));
        QObject *pages = inSettings(QStringLiteral("readersettings"));
        QVERIFY(table);
        QVERIFY(pages);
        QCOMPARE(pages->property("source").toUrl(), QUrl()); // nothing before the first refresh

        ShellFixture::click(inSettings(QStringLiteral("readerrefresh")));
        ReaderSim::deliver();
        // Finding a reader does not open its page; the empty page stays until a row is activated.
        QVERIFY(pages->property("source").toUrl().toString().endsWith("PageRfidSettingsNone.qml"));
        QTRY_COMPARE_WITH_TIMEOUT(table->property("rowCount").toInt(), 1, 10000);
        QCOMPARE(f.reader()->connected(), 1);

        const QVariantMap row = f.reader()->readertable()->get(0);
        QCOMPARE(row.value("serialnumber").toString(), QString("SHELL3"));
        QCOMPARE(row.value("connectionaddress").toString(), QString("COM3"));
        QCOMPARE(row.value("connected").toString(), QString("Connected"));

        table->setProperty("currentRow", 0);
        // Emits the table's signal by hand for row 0. The page's item is null until the page has
        // loaded, so the wait has to come before its port is read.
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        QTRY_VERIFY_WITH_TIMEOUT(pages->property("item").value<QObject *>(), 10000);
        QVERIFY(pages->property("source").toUrl().toString().endsWith("PageRfidSettingsNordic.qml"));
        QCOMPARE(pages->property("item").value<QObject *>()->property("port").toString(), QString("COM3"));

        // a refresh without readers empties the table and shows the empty page again
        g_ports.clear();
        NurSim::reset();
        ShellFixture::click(inSettings(QStringLiteral("readerrefresh")));
        ReaderSim::deliver();
        QTRY_COMPARE_WITH_TIMEOUT(table->property("rowCount").toInt(), 0, 10000);
        QVERIFY(pages->property("source").toUrl().toString().endsWith("PageRfidSettingsNone.qml"));
    }

    void displayModeStart_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("onpickup");
        QTest::addColumn<bool>("fullscreen");
        // The last two columns are the expected results: "Pick Up" must turn onpickup on, and
        // "Fullscreen" must give a full-screen window.
        QTest::newRow("in range, windowed") << "In Range" << "Windowed" << false << false;
        QTest::newRow("pick up, full screen") << "Pick Up" << "Fullscreen" << true << true;
    }

    // A start in display mode sets up the interaction log from the
    // display-mode settings and opens the display window.
    void displayModeStart()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        QFETCH(bool, onpickup);
        QFETCH(bool, fullscreen);
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("SHELLDM")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        f.reader()->refresh();
        ReaderSim::deliver();
        QTRY_COMPARE_WITH_TIMEOUT(f.reader()->connected(), 1, 10000);
        // Cleared after the refresh, so keys stored by an earlier row or by connecting the reader
        // cannot satisfy the checks on saved settings below.
        TestEnv::clearSettings();

        RavelController *reader = f.reader();
        DisplayModeSettings *dm = reader->displaymode();
        LiveStats *stats = reader->livestats();
        QVERIFY(dm);
        QVERIFY(stats);
        dm->setTrigger(trigger);
        dm->setWindow(window);
        dm->setDelaypickup(3);
        dm->setPickuplost(7);
        // Starts from the opposite of the expected value, so the later check passes only if the
        // start sets it.
        stats->setOnpickup(!onpickup);
        reader->setPowerpercent(60);
        reader->setTimedpolling(true);

        f.settings()->setStartindisplaymode(true);
        f.settings()->setStartedindisplaymode(true);
        // Both flags must be set before this signal, on which display mode opens in place of the
        // home screen.
        emit f.settings()->showHome();
        QCoreApplication::processEvents();

        QCOMPARE(f.currentName(), QString("PageLoginScreen")); // the home screen is not shown
        QCOMPARE(reader->timedminpower(), 60);
        QCOMPARE(reader->timedmaxpower(), 60);
        QVERIFY(!reader->timedpolling());
        QCOMPARE(stats->onpickup(), onpickup);
        QCOMPARE(stats->minmissing(), qlonglong(3));
        // The two delays are passed on in different scales: delaypickup 3 stays 3, while
        // pickuplost 7 becomes 7 * 1000 = 7000.
        QCOMPARE(stats->maxmissing(), qlonglong(7000));
        QVERIFY(reader->logging());
        {
            // the reader settings were saved, per reader and for the sweep
            QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            // Read through a separate QSettings object, so this checks what was stored and not the
            // controller's own fields.
            QVERIFY(settings.contains("displaymode/readers/SHELLDM/powerpercent"));
            QVERIFY(settings.contains("displaymode/readers/SHELLDM/antenna1"));
            QCOMPARE(settings.value("timedscan/minpower").toInt(), 60);
            QCOMPARE(settings.value("timedscan/maxpower").toInt(), 60);
            QCOMPARE(settings.value("timedscan/polling").toBool(), false);
        }

        auto *display = qobject_cast<QQuickWindow *>(f.named("displaymode"));
        QVERIFY(display);
        QVERIFY(display->isVisible());
        QCOMPARE(display->visibility() == QWindow::FullScreen, fullscreen);
        QObject *loader = f.named("displaymodeloader");
        QVERIFY(loader);
        QVERIFY(loader->property("source").toUrl().toString().endsWith("PageDisplayMode.qml"));
        QVERIFY(f.named("mainbackgroundsyncing")->property("running").toBool());

        // leaving display mode ends logging and the display-mode sync
        f.settings()->setRavelurl("http://127.0.0.1:1/");
        display->close();
        QTRY_VERIFY_WITH_TIMEOUT(!display->isVisible(), 10000);
        QVERIFY(!reader->logging());
        QCOMPARE(loader->property("source").toUrl(), QUrl());
        QVERIFY(!f.named("mainbackgroundsyncing")->property("running").toBool());
        // Waits for work started by closing the display, so that cleanup() does not close the main
        // window in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);

        f.settings()->setStartindisplaymode(false);
        f.settings()->setStartedindisplaymode(false);
    }
};

RAVEL_TEST_MAIN(TestSettingsReader)
#include "tst_settingsreader.moc"
