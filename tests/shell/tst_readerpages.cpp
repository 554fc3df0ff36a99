// The reader pages against the real reader controller and simulated
// readers: a reader's settings page, the polling settings panel, the raw
// tag data page, the live tag chart and the tag position view. Saves
// screenshots of the settings and raw data pages.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "display/livestats.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/rfiddatavisualisermodel.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSettings>
#include <memory>

namespace {

// The port list that the lister installed in initTestCase() hands to the controller. Changing it
// has no effect by itself: refresh() makes the controller read it again, and ReaderSim::deliver()
// follows before a test looks at the result.
QList<RavelController::SerialPort> g_ports;

// Warnings of the desktop documents while a test runs.
std::unique_ptr<LogCapture> g_qmlWarnings;

// Milliseconds since the epoch. init() sets the clock to this before each test, so times depend
// only on what a test advances.
const qint64 kNow = 1700000000000;

// Only the port name differs between simulated ports; readers are told apart by that name and by
// the serial number of the device behind it.
RavelController::SerialPort nurPort(const QString &name)
{
    return {name, QStringLiteral("USB Serial"), QStringLiteral("NUR Module")};
}

// Reads a reader's key straight from the settings store instead of asking the reader, so a test
// sees what was really written. stored("RP0001", "rounds") reads
// displaymode/readers/RP0001/rounds. A key that was never written gives an invalid QVariant, which
// pollingPanelTwoReaders() relies on.
QVariant stored(const QString &serial, const QString &name)
{
    QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    return settings.value(QStringLiteral("displaymode/readers/%1/%2").arg(serial, name));
}

} // namespace

// The fixture and its controller live through the whole run, while the main document is loaded in
// init() and closed in cleanup(). Anything a test leaves in the controller, the simulator, the
// clock or the settings has to be undone by those two, or it reaches the next test.
class TestReaderPages : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // A simulated serial reader on COM<port>, connected by the controller.
    int connectReader(const QString &serial, const QString &name = QStringLiteral("NUR-10W"), int port = 3)
    {
        // The device is put on the port before the port is listed and refresh() runs, so the
        // controller finds a module there when it looks. The returned number is the simulator's
        // handle for NurSim::module(), setTags() and streamCycle().
        const int dev = NurSim::addSerialReader(port, ReaderSim::device(serial, name));
        g_ports.append(nurPort(QStringLiteral("COM%1").arg(port)));
        f.reader()->refresh();
        ReaderSim::deliver();
        return dev;
    }

    // Looks the reader up by port name, not by serial number. The default port matches the default
    // of connectReader().
    RavelReader *readerAt(int port = 3) const { return f.reader()->reader(QStringLiteral("COM%1").arg(port)); }

    // Looked up afresh on each call because the main document is reloaded for every test, so a
    // kept pointer would dangle. The cast gives null when nothing suitable is found.
    QQuickWindow *settingsWindow() const { return qobject_cast<QQuickWindow *>(f.named("settingswindow")); }
    QObject *inSettings(const QString &name) const
    {
        // The items of a QQuickWindow hang below its contentItem, so the search has to start there
        // and not at the window.
        QQuickWindow *w = settingsWindow();
        return w ? ShellFixture::find(w->contentItem(), name) : nullptr;
    }

    // Opens the settings window on its reader tab and activates the first
    // reader's row; the reader's settings page.
    QQuickItem *openSettingsPage()
    {
        QQuickWindow *w = settingsWindow();
        if (!w)
            return nullptr;
        QMetaObject::invokeMethod(w, "show");
        QObject *tabs = inSettings(QStringLiteral("settingstabs"));
        if (!tabs)
            return nullptr;
        // The reader table may not exist until its tab has been chosen, so its appearance is
        // waited for, with the event loop running, for up to ten seconds.
        tabs->setProperty("currentIndex", 1);
        if (!QTest::qWaitFor([&] { return inSettings(QStringLiteral("readertable")) != nullptr; }, 10000))
            return nullptr;
        QObject *table = inSettings(QStringLiteral("readertable"));
        QObject *pages = inSettings(QStringLiteral("readersettings"));
        table->setProperty("currentRow", 0);
        // Invoking the signal runs its handlers as if the user had activated row 0. The current
        // row is set first, so a handler that reads it finds the same row.
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        QCoreApplication::processEvents();
        // Null when no page was loaded; callers check this with QVERIFY before they search the
        // page.
        return qobject_cast<QQuickItem *>(pages->property("item").value<QObject *>());
    }

    // Pushes the raw tag data page and shows its reader settings overlay.
    QQuickItem *openRawDataWithOptions()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageRfidRawData.qml")), QStringLiteral("PageRfidRawData"));
        if (f.currentName() != QLatin1String("PageRfidRawData"))
            return nullptr;
        // The overlay is part of the page and opens on this click, so the page itself is returned
        // for searching. A push that ended on some other page has already returned null.
        ShellFixture::click(f.inPage(QStringLiteral("configurereaders")));
        return f.current();
    }

    QObject *inBlock(const QString &serial, const QString &name) const
    {
        // Every reader has its own block with the same control names inside, so the serial number
        // picks the block first, for example readerblock_PP0001, and the search stays within it.
        // Without that, a control of another reader could be found.
        auto *block = qobject_cast<QQuickItem *>(f.inPage(QStringLiteral("readerblock_") + serial));
        return block ? ShellFixture::find(block, name) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // two of the raw data page's tags belong to a product
        QVERIFY(TestEnv::execScript(QString(),
            "INSERT INTO categories (category_id, title) VALUES (1, 'Sunglasses');"
            "INSERT INTO brands (brand_id, title) VALUES (1, 'Kensington');"
            "INSERT INTO products (product_id, title, sku, category_id, brand_id, status)"
            " VALUES (1, 'Aviator Gold', 'AV-001', 1, 1, 0);"
            "INSERT INTO transponders (transponder_id, epc, status) VALUES"
            " (1, 'E28011700000000000000011', 0), (2, 'E28011700000000000000013', 0);"
            "INSERT INTO productinstances (product_id, transponder_id, status) VALUES (1, 1, 0), (1, 2, 0);"));
        // Installed before setUp(), after which the controller exists, so that it reads g_ports
        // and not the serial ports of the machine. The lambda returns the list as it is at the
        // time of the call, so tests can change g_ports without installing it again.
        RavelController::setSerialPortLister([] { return g_ports; });
        NurSim::reset();
        f.setUp();
        QVERIFY(f.reader());
        // Collects warnings that mention a document below qrc:/UI/. cleanup() fails the test that
        // caused any, which covers binding errors that no explicit check would notice.
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
    }

    void init()
    {
        // The settings are emptied and the clock is fixed before the main document loads, so its
        // pages start from the defaults.
        TestEnv::clearSettings();
        RavelClock::setNowMs(kNow);
        g_qmlWarnings->clear();
        f.settings()->setLoggedIn(false);
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        // Polling ends while the document and the readers still exist. Then the document is
        // closed, and the refresh with an empty port list makes the controller let go of the
        // readers.
        f.reader()->pollEnd();
        f.closeMain();
        g_ports.clear();
        NurSim::reset();
        f.reader()->refresh();
        ReaderSim::deliver();
        RavelClock::useSystemTime();
        // Taken last, so that warnings raised while the document closes or the readers disappear
        // also count against this test.
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Ends the capture while the application still runs. Left alone, the global pointer would be
    // destroyed after main() has returned.
    void cleanupTestCase() { g_qmlWarnings.reset(); }

    // ---- the Nordic ID settings page ----

    // Sensitivity, rounds and antennas go to the reader and its settings
    // keys at once, and to the module when the settings are saved.
    void nordicPageChangesTheReader()
    {
        const int dev = connectReader(QStringLiteral("RP0001"));
        RavelReader *r = readerAt();
        QVERIFY(r);
        QQuickItem *page = openSettingsPage();
        QVERIFY(page);
        QCOMPARE(page->property("port").toString(), QString("COM3"));
        QCOMPARE(ShellFixture::find(page, "devicename")->property("text").toString(), QString("NUR-10W"));
        QCOMPARE(ShellFixture::find(page, "serialnumber")->property("text").toString(), QString("RP0001"));

        // the stored defaults are shown
        QVERIFY(ShellFixture::find(page, "sensitivitynominal")->property("checked").toBool());
        // Five rounds is the default; pollingPanelTwoReaders() relies on the same number for the
        // reader it leaves untouched.
        QCOMPARE(ShellFixture::find(page, "roundsslider")->property("value").toInt(), 5);
        QVERIFY(ShellFixture::find(page, "antenna1")->property("checked").toBool());
        QVERIFY(!ShellFixture::find(page, "antenna3")->property("checked").toBool());

        // Setting the property stands for the user's choice. The three buttons stand for the
        // sensitivities 0 (low), 50 (nominal) and 100 (high), and checking one must uncheck the
        // others.
        ShellFixture::find(page, "sensitivitylow")->setProperty("checked", true);
        QCOMPARE(r->sensitivity(), 0);
        QCOMPARE(stored("RP0001", "sensitivity").toInt(), 0);
        QVERIFY(!ShellFixture::find(page, "sensitivitynominal")->property("checked").toBool());

        ShellFixture::find(page, "roundsslider")->setProperty("value", 8);
        QCOMPARE(r->rounds(), 8);
        QCOMPARE(stored("RP0001", "rounds").toInt(), 8);
        QCOMPARE(ShellFixture::find(page, "roundstext")->property("text").toString(), QString("8"));

        ShellFixture::find(page, "antenna3")->setProperty("checked", true);
        QVERIFY(r->getAntenna(3));
        QCOMPARE(stored("RP0001", "antenna3").toBool(), true);
        // the module learns the antennas and sensitivity only on a save
        QCOMPARE(NurSim::module(dev).antennaMaskEx & 0x4, 0);
        f.reader()->saveSettings();
        // Antenna n is bit n-1 of the mask: antenna 1 gives 0x1 and antenna 3 gives 0x4, together
        // 0x5.
        QCOMPARE(NurSim::module(dev).antennaMaskEx, 0x5);
        QCOMPARE(NurSim::module(dev).rxSensitivity, int(NUR_RXSENS_LOW));

        // a change made elsewhere shows on the page
        r->setSensitivity(100);
        // This change comes from the reader and not from the page. The buttons must still follow
        // the reader after one of them has been set by hand.
        QVERIFY(ShellFixture::find(page, "sensitivityhigh")->property("checked").toBool());
        QVERIFY(!ShellFixture::find(page, "sensitivitylow")->property("checked").toBool());
        QVERIFY(!ShellFixture::find(page, "sensitivitynominal")->property("checked").toBool());
        // Checked again after the buttons have moved: the unchecking of "low" that follows from
        // the reader's change must not write a value of its own.
        QCOMPARE(r->sensitivity(), 100);

        ShellFixture::shoot(settingsWindow(), "reader-settings-nordic", ShellFixture::Still);
    }

    // A stored sensitivity that none of the buttons stands for checks none
    // of them and is not changed by showing the page.
    void nordicPageOddSensitivity()
    {
        connectReader(QStringLiteral("RP0002"));
        RavelReader *r = readerAt();
        // Set before the page is opened, so the page is built with a value it has no button for.
        r->setSensitivity(33);
        QQuickItem *page = openSettingsPage();
        QVERIFY(page);
        for (const char *name : {"sensitivitylow", "sensitivitynominal", "sensitivityhigh"})
            QVERIFY2(!ShellFixture::find(page, name)->property("checked").toBool(), name);
        QCOMPARE(r->sensitivity(), 33);
        // From the state with nothing checked, a choice on the page must still reach the reader.
        ShellFixture::find(page, "sensitivityhigh")->setProperty("checked", true);
        QCOMPARE(r->sensitivity(), 100);
    }

    void nordicPageByDevice_data()
    {
        // Each row holds a device name, the number of antennas the page offers for it, and the end
        // of the picture's file name. The lower-case row shows that names are matched with case:
        // "stix" gets the general picture and four antennas, not the single antenna of "STIX".
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("antennas");
        QTest::addColumn<QString>("picture");
        QTest::newRow("STIX") << "STIX" << 1 << "reader_stix.png";
        QTest::newRow("AR52") << "AR52" << 16 << "reader_ar52.png";
        QTest::newRow("VEROR S1") << "VEROR S1" << 4 << "reader_veror.png";
        QTest::newRow("stix in lower case") << "stix" << 4 << "reader_merovant.png";
        QTest::newRow("other") << "NUR-10W" << 4 << "reader_merovant.png";
    }

    // The device name chooses the picture and the antennas offered.
    void nordicPageByDevice()
    {
        QFETCH(QString, name);
        QFETCH(int, antennas);
        QFETCH(QString, picture);
        connectReader(QStringLiteral("RPDEV"), name);
        QQuickItem *page = openSettingsPage();
        QVERIFY(page);
        // All sixteen antenna controls exist for any device, and those beyond its count are
        // hidden. For a count of 4, antenna4 must be shown and antenna5 hidden.
        for (int n = 1; n <= 16; ++n)
            QCOMPARE(shown(ShellFixture::find(page, QStringLiteral("antenna%1").arg(n))), n <= antennas);
        const QUrl source = ShellFixture::find(page, "devicepicture")->property("source").toUrl();
        QVERIFY2(source.toString().endsWith(picture), qPrintable(source.toString()));
        // The file name alone would match even if the picture could not be loaded; the status
        // shows that it was found and decoded.
        QCOMPARE(ShellFixture::find(page, "devicepicture")->property("status").toInt(), 1); // Image.Ready
    }

    // The test popup scans this reader once or continuously; "Close" ends
    // continuous scanning.
    void nordicPageTestPopup()
    {
        const int dev = connectReader(QStringLiteral("RP0003"));
        NurSim::setTags(dev, {ReaderSim::tag("E28011700000000000000001"), ReaderSim::tag("E28011700000000000000002")});
        RavelReader *r = readerAt();
        QQuickItem *page = openSettingsPage();
        QVERIFY(page);
        ShellFixture::click(ShellFixture::find(page, "testdevice"));
        QObject *popup = ShellFixture::find(page, "testerpopup");
        QVERIFY(popup);
        // A popup reports itself opened only when its enter transition is done, so this is waited
        // for before anything in it is clicked.
        QTRY_VERIFY(popup->property("opened").toBool());
        // A Popup is not an item itself. Its controls are below its contentItem, which is where
        // the later searches begin.
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);

        ShellFixture::click(ShellFixture::find(content, "scanonce"));
        ReaderSim::deliver();
        QObject *list = ShellFixture::find(content, "epclist");
        // A single scan lists just the EPCs, two rows for two tags. Continuous scanning puts the
        // time of the batch in front, which makes three rows below.
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QCOMPARE(r->epcs(), QStringList({"E28011700000000000000001", "E28011700000000000000002"}));

        QObject *toggle = ShellFixture::find(content, "scantoggle");
        QCOMPARE(toggle->property("text").toString(), QString("Scan Continuously"));
        ShellFixture::click(toggle);
        ReaderSim::deliver();
        QCOMPARE(r->state(), RavelReader::Polling);
        QCOMPARE(toggle->property("text").toString(), QString("Stop Scanning"));
        // The simulator sends no tags just because the reader polls; this call plays one cycle of
        // the stream.
        NurSim::streamCycle(dev);
        ReaderSim::deliver();
        QTRY_COMPARE(list->property("count").toInt(), 3); // the batch time, then the two EPCs
        ShellFixture::shoot(settingsWindow(), "reader-settings-nordic-test", ShellFixture::Still);

        // The toggle is not clicked a second time, so it is this button alone that has to bring
        // the reader back to Idle.
        ShellFixture::click(ShellFixture::find(content, "testclose"));
        ReaderSim::deliver();
        QCOMPARE(r->state(), RavelReader::Idle);
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // Without a reader under its port the page shows nothing and changes
    // nothing.
    void nordicPageWithoutReader()
    {
        // A real reader is connected on COM3 while the page is given COM9. A page that fell back
        // to another reader would show this one's data or change its values.
        connectReader(QStringLiteral("RP0004"));
        QQmlComponent component(f.engine(), QUrl(QStringLiteral("qrc:/UI/desktop/PageRfidSettingsNordic.qml")));
        // The port is set as an initial property, so it is in place before the page's bindings are
        // first evaluated. The object has no parent, and the scoped pointer owns it.
        QScopedPointer<QObject> object(component.createWithInitialProperties({{"port", "COM9"}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *page = qobject_cast<QQuickItem *>(object.data());
        QCOMPARE(ShellFixture::find(page, "devicename")->property("text").toString(), QString());
        QCOMPARE(ShellFixture::find(page, "serialnumber")->property("text").toString(), QString());
        for (const char *name : {"sensitivitylow", "sensitivitynominal", "sensitivityhigh", "antenna1"})
            QVERIFY2(!ShellFixture::find(page, name)->property("checked").toBool(), name);
        ShellFixture::find(page, "sensitivitylow")->setProperty("checked", true);
        ShellFixture::find(page, "antenna2")->setProperty("checked", true);
        // 50 is the untouched default. The two changes made on the page had no reader to go to and
        // must be dropped, not passed to the reader on COM3.
        QCOMPARE(readerAt()->sensitivity(), 50);
        QVERIFY(!readerAt()->getAntenna(2));

        // the reader that the page shows goes away
        object->setProperty("port", "COM3");
        // Antenna 1 is on by default, so its check mark shows that the living page has picked up
        // the reader of its new port.
        QVERIFY(ShellFixture::find(page, "antenna1")->property("checked").toBool());
        g_ports.clear(); // no port lists it any more
        f.reader()->refresh();
        ReaderSim::deliver();
        // Once the controller has dropped the reader, the page must no longer hold a pointer to
        // it, and its controls go back to the empty state they had with COM9.
        QTRY_COMPARE(object->property("device").value<QObject *>(), nullptr);
        QVERIFY(!ShellFixture::find(page, "antenna1")->property("checked").toBool());
        QCOMPARE(ShellFixture::find(page, "serialnumber")->property("text").toString(), QString());
    }

    // The handheld reader's page shows fixed content, also when the
    // settings window hands it a port.
    void handheldPage()
    {
        connectReader(QStringLiteral("RP0005"));
        // Opens the reader's usual page first, so that the loader named readersettings is there to
        // be given another page.
        QVERIFY(openSettingsPage());
        QObject *pages = inSettings(QStringLiteral("readersettings"));
        // as the settings window loads a reader's page
        QQmlExpression load(qmlContext(pages), pages,
                            QStringLiteral("setSource(\"PageRfidSettingsTsl.qml\", { port: \"COM3\" })"));
        // The expression runs with the loader as its scope, so the bare setSource() is the
        // loader's own method, and the file name is resolved from the context the loader was
        // created in. evaluate() does not throw; a failure is seen only through hasError().
        load.evaluate();
        QVERIFY2(!load.hasError(), qPrintable(load.error().toString()));
        QTRY_VERIFY(pages->property("item").value<QObject *>());
        auto *page = qobject_cast<QQuickItem *>(pages->property("item").value<QObject *>());
        // The loader already held a page from openSettingsPage(), so the source tells whether the
        // item is the new page.
        QVERIFY(pages->property("source").toUrl().toString().endsWith("PageRfidSettingsTsl.qml"));
        QObject *region = ShellFixture::find(page, "region");
        QVERIFY(region);
        QCOMPARE(region->property("currentText").toString(), QString("Europe"));
        QCOMPARE(region->property("count").toInt(), 2);
        ShellFixture::shoot(settingsWindow(), "reader-settings-handheld", ShellFixture::Still);
    }

    void noSettingsPage()
    {
        // No reader is connected here. The page takes a port like the others but has only its
        // fixed text to show.
        QQmlComponent component(f.engine(), QUrl(QStringLiteral("qrc:/UI/desktop/PageRfidSettingsNone.qml")));
        QScopedPointer<QObject> page(component.createWithInitialProperties({{"port", "COM9"}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->findChild<QObject *>("nosettings")->property("text").toString(),
                 QString("No editable settings found for this device"));
    }

    // ---- the polling settings panel ----

    // Power, antennas with their powers, sensitivity and rounds reach the
    // reader and its keys; the overlay's "Save" applies them to the module.
    void pollingPanelChangesTheReader()
    {
        const int dev = connectReader(QStringLiteral("PP0001"));
        RavelReader *r = readerAt();
        QVERIFY(openRawDataWithOptions());
        QVERIFY(shown(f.inPage("rfidoptions")));

        QObject *power = inBlock("PP0001", "powerslider");
        QVERIFY(shown(power));
        QCOMPARE(power->property("value").toInt(), 100);
        power->setProperty("value", 60);
        QCOMPARE(r->powerpercent(), 60);
        QCOMPARE(stored("PP0001", "powerpercent").toInt(), 60);
        // The level falls as the power rises: (100 - 60) * 0.2 = 8. Unlike the antennas and the
        // sensitivity, the power reaches the module without a save.
        QCOMPARE(NurSim::module(dev).txLevel, 8); // applied at once
        QCOMPARE(inBlock("PP0001", "powertext")->property("text").toString(), QString("60%"));

        // one power per antenna
        QObject *global = inBlock("PP0001", "globalpower");
        QCOMPARE(global->property("checked").toBool(), true);
        // With one power for all antennas the sliders per antenna are hidden. Switching that off
        // swaps them with the common slider and lays the antennas out in one column.
        QVERIFY(!shown(inBlock("PP0001", "antpower2")));
        global->setProperty("checked", false);
        QCOMPARE(r->globalpower(), false);
        QCOMPARE(stored("PP0001", "globalpower").toBool(), false);
        QVERIFY(!shown(power));
        QVERIFY(shown(inBlock("PP0001", "antpower2")));
        QCOMPARE(inBlock("PP0001", "antennagrid")->property("columns").toInt(), 1);
        inBlock("PP0001", "antenna2")->setProperty("checked", true);
        inBlock("PP0001", "antpower2")->setProperty("value", 30);
        QVERIFY(r->getAntenna(2));
        QCOMPARE(r->getAntPower(2), 30);
        QCOMPARE(stored("PP0001", "antenna2").toBool(), true);
        QCOMPARE(stored("PP0001", "antennapower2").toInt(), 30);

        inBlock("PP0001", "sensitivityhigh")->setProperty("checked", true);
        inBlock("PP0001", "roundsslider")->setProperty("value", 3);
        QCOMPARE(r->sensitivity(), 100);
        QCOMPARE(r->rounds(), 3);
        QCOMPARE(stored("PP0001", "sensitivity").toInt(), 100);
        QCOMPARE(stored("PP0001", "rounds").toInt(), 3);

        // the overlay has grown to its full size
        QTRY_COMPARE(ShellFixture::find(f.current(), "builderborder")->property("opacity").toReal(), 1.0);
        ShellFixture::shoot(f.window(), "raw-data-reader-settings", ShellFixture::Still);

        // Antenna 2 has been checked and stored above, yet the module still knows only antenna 1.
        // After the save the mask is 0x1 | 0x2 = 0x3.
        QCOMPARE(NurSim::module(dev).antennaMaskEx, 0x1);
        ShellFixture::click(f.inPage("optionssave"));
        QVERIFY(!shown(f.inPage("rfidoptions")));
        QCOMPARE(NurSim::module(dev).antennaMaskEx, 0x3);
        QCOMPARE(NurSim::module(dev).rxSensitivity, int(NUR_RXSENS_HIGH));
        // The module counts antennas from 0, so index 1 is antenna 2.
        QCOMPARE(NurSim::module(dev).antPowerEx[1], 14); // (100 - 30) * 0.2

        // a reader left out of polling shows only sensitivity and rounds
        inBlock("PP0001", "usereader")->setProperty("checked", false);
        QCOMPARE(r->displaymodeactive(), false);
        QCOMPARE(stored("PP0001", "displaymodeactive").toBool(), false);
        ShellFixture::click(f.inPage("configurereaders"));
        QVERIFY(!shown(inBlock("PP0001", "antennagrid")));
        QVERIFY(!shown(inBlock("PP0001", "globalpower")));
        QVERIFY(shown(inBlock("PP0001", "sensitivitylow")));
        QVERIFY(shown(inBlock("PP0001", "roundsslider")));
    }

    void pollingPanelByDevice_data()
    {
        // Where grid is false the antenna count is not used, since the loop over the rows is
        // skipped. "STIX" has no antenna grid in this panel and keeps the common power slider.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("antennas");
        QTest::newRow("STIX") << "STIX" << false << 0;
        QTest::newRow("AR52") << "AR52" << true << 16;
        QTest::newRow("other") << "NUR-10W" << true << 4;
    }

    void pollingPanelByDevice()
    {
        QFETCH(QString, name);
        QFETCH(bool, grid);
        QFETCH(int, antennas);
        connectReader(QStringLiteral("PPDEV"), name);
        QVERIFY(openRawDataWithOptions());
        QCOMPARE(shown(inBlock("PPDEV", "antennagrid")), grid);
        QCOMPARE(shown(inBlock("PPDEV", "globalpower")), grid);
        QVERIFY(shown(inBlock("PPDEV", "powerslider")));
        for (int n = 1; n <= 16 && grid; ++n)
            QCOMPARE(shown(inBlock("PPDEV", QStringLiteral("antennarow%1").arg(n))), n <= antennas);
    }

    // Two readers: each block writes its own reader under its own serial.
    void pollingPanelTwoReaders()
    {
        // Both devices and both ports are set up before a single refresh(), so the controller
        // finds the two readers in one pass. PPA is on COM3 and PPB on COM4.
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("PPA")));
        NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("PPB")));
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        f.reader()->refresh();
        ReaderSim::deliver();
        QVERIFY(openRawDataWithOptions());
        inBlock("PPB", "roundsslider")->setProperty("value", 9);
        QCOMPARE(readerAt(4)->rounds(), 9);
        QCOMPARE(readerAt(3)->rounds(), 5);
        QCOMPARE(stored("PPB", "rounds").toInt(), 9);
        // The key must not exist at all. Comparing values would not be enough, because a block
        // that wrote the default 5 for the wrong reader would look the same.
        QVERIFY(!stored("PPA", "rounds").isValid());
    }

    // A power between two slider steps, set by the controller or its timed
    // sweep, shows in the text and is not snapped and written back.
    void powerSetElsewhereIsNotWrittenBack()
    {
        connectReader(QStringLiteral("PPSWEEP"));
        RavelReader *r = readerAt();
        QVERIFY(openRawDataWithOptions());
        QObject *power = inBlock("PPSWEEP", "powerslider");
        power->setProperty("value", 60);
        QCOMPARE(stored("PPSWEEP", "powerpercent").toInt(), 60);

        // the controller's own power
        f.reader()->setPowerpercent(73);
        // 73 lies between two steps of the slider. If the slider moved to its nearest step and
        // wrote that back, the reader or its key would hold another number.
        QCOMPARE(r->powerpercent(), 73);
        QCOMPARE(stored("PPSWEEP", "powerpercent").toInt(), 73);
        QCOMPARE(inBlock("PPSWEEP", "powertext")->property("text").toString(), QString("73%"));

        // the timed sweep: its powers are held, the saved power stays
        f.reader()->setTimedpolling(true);
        f.reader()->pollStart();
        // Called directly, so the test does not have to wait for the sweep's own timing.
        f.reader()->timedUpdate(); // first second: the middle of the range, 75
        QCOMPARE(r->powerpercent(), 75);
        QCOMPARE(inBlock("PPSWEEP", "powertext")->property("text").toString(), QString("75%"));
        // The reader keeps two powers during a sweep: the one in force, now 75, and the saved one,
        // still 73. When polling ends and the sweep is switched off, the saved one is in force
        // again.
        QCOMPARE(r->savedPowerpercent(), 73);
        QCOMPARE(stored("PPSWEEP", "powerpercent").toInt(), 73);
        f.reader()->pollEnd();
        f.reader()->setTimedpolling(false);
        QCOMPARE(r->powerpercent(), 73);
        QCOMPARE(stored("PPSWEEP", "powerpercent").toInt(), 73);

        // a stored antenna power between steps is not rewritten either
        r->setAntPower(2, 45);
        r->setGlobalpower(false);
        ShellFixture::click(f.inPage("optionsclose"));
        // Reloading the main document builds the panel anew, with 45 as the slider's first value.
        // The reader belongs to the controller, which outlives the document, so r stays valid.
        f.closeMain();
        QVERIFY(f.loadMain());
        QVERIFY(openRawDataWithOptions());
        QCOMPARE(r->getAntPower(2), 45);
        QCOMPARE(stored("PPSWEEP", "antennapower2").toInt(), 45);

        // the user's own choice is written
        inBlock("PPSWEEP", "globalpower")->setProperty("checked", true);
        inBlock("PPSWEEP", "powerslider")->setProperty("value", 40);
        QCOMPARE(r->powerpercent(), 40);
        QCOMPARE(stored("PPSWEEP", "powerpercent").toInt(), 40);
    }

    void pollingPanelWithoutReaders()
    {
        QVERIFY(openRawDataWithOptions());
        QObject *panel = f.inPage("settingscol");
        QVERIFY(panel);
        // A Repeater is an item and so counts as a child, and its delegates would be added beside
        // it. Two children therefore mean that no reader block was made.
        QCOMPARE(qobject_cast<QQuickItem *>(panel)->childItems().size(), 2); // "Readers:" and the repeater
    }

    // ---- the raw tag data page ----

    // Start Scanning polls the readers, and every tag of the simulated field
    // gets its row; leaving the page ends polling.
    void rawDataShowsTheField()
    {
        const int dev = connectReader(QStringLiteral("RAW0001"));
        const QStringList epcs{"E28011700000000000000011", "E28011700000000000000012", "E28011700000000000000013"};
        NurSim::setTags(dev, {ReaderSim::tag("E28011700000000000000011", {{0, -40}}),
                              ReaderSim::tag("E28011700000000000000012", {{0, -55}}),
                              ReaderSim::tag("E28011700000000000000013", {{0, -70}})});
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageRfidRawData.qml")), QStringLiteral("PageRfidRawData"));
        QCOMPARE(f.currentName(), QString("PageRfidRawData"));
        // The model is an object of the page, so the rows read here are the same ones that the
        // table shows through its proxy.
        auto *model = qobject_cast<RfidDataVisualiserModel *>(f.inPage("rfidvisualiser"));
        QVERIFY(model);
        QObject *start = f.inPage("startscanning");
        QObject *end = f.inPage("endscanning");
        QVERIFY(start->property("enabled").toBool());
        QVERIFY(!end->property("enabled").toBool());

        ShellFixture::click(start);
        ReaderSim::deliver();
        QVERIFY(f.reader()->polling());
        QVERIFY(!start->property("enabled").toBool());
        QVERIFY(end->property("enabled").toBool());

        NurSim::streamCycle(dev);
        ReaderSim::deliver();
        QCOMPARE(model->rowCount(), 3);
        QStringList seen;
        for (int i = 0; i < model->rowCount(); ++i)
            seen << model->get(i).value("epc").toString();
        // The order is compared as well: new rows stand in the order in which the simulated field
        // lists its tags.
        QCOMPARE(seen, epcs);
        QCOMPARE(model->get(0).value("reader").toString(), QString("COM3"));
        QCOMPARE(f.inPage("totaltags")->property("text").toString(), QString("Total Tags: 3"));
        // Tags ...11 and ...13 are both linked to the same product in initTestCase(), so this
        // counts the tags that belong to a product and not different products. Tag ...12 is not in
        // the database and does not count.
        QCOMPARE(f.inPage("totalproducts")->property("text").toString(), QString("Total Products: 2"));
        QCOMPARE(model->get(0).value("sku").toString(), QString("AV-001"));
        QCOMPARE(model->get(0).value("brand").toString(), QString("Kensington"));
        QTRY_COMPARE(f.inPage("tabbedcontent")->property("rowCount").toInt(), 3);

        // a second read, a second later, then the second tag leaves the field
        RavelClock::advance(1100);
        // Replaces the whole field, so the second cycle reports tags ...11 and ...13 only. Row 0
        // is then found twice, while row 1 stays in the table with one find and an age equal to
        // the 1100 ms that have passed.
        NurSim::setTags(dev, {ReaderSim::tag("E28011700000000000000011", {{0, -40}}),
                              ReaderSim::tag("E28011700000000000000013", {{0, -70}})});
        NurSim::streamCycle(dev);
        ReaderSim::deliver();
        QCOMPARE(model->get(0).value("found").toInt(), 2);
        QCOMPARE(model->get(1).value("found").toInt(), 1);
        QCOMPARE(model->get(1).value("timesince").toLongLong(), 1100);
        QVERIFY(f.inPage("longesttrigger")->property("text").toString().startsWith("Longest Trigger Time: 1.6"));

        // sorting by a column keeps to the proxy
        QObject *table = f.inPage("tabbedcontent");
        // Assigning a value that a property already has emits no change signal. Going through
        // column 3 makes the return to column 0 a real change, whichever column was set before.
        table->setProperty("sortIndicatorColumn", 3);
        table->setProperty("sortIndicatorColumn", 0);
        table->setProperty("sortIndicatorOrder", int(Qt::DescendingOrder));
        QCoreApplication::processEvents();
        auto *proxy = qobject_cast<QAbstractItemModel *>(f.inPage("proxymodel"));
        QVERIFY(proxy);
        QCOMPARE(proxy->property("sortRole").toByteArray(), QByteArray("epc"));
        // Role numbers are looked up by name, as the QML side refers to them. With descending
        // order the highest EPC, ...13, has to come first.
        const int epcRole = proxy->roleNames().key("epc");
        QCOMPARE(proxy->data(proxy->index(0, 0), epcRole).toString(), epcs.last());

        ShellFixture::shoot(f.window(), "raw-data", ShellFixture::Still);

        ShellFixture::click(end);
        ReaderSim::deliver();
        QVERIFY(!f.reader()->polling());

        // "Start Scanning" again empties the table first
        ShellFixture::click(start);
        ReaderSim::deliver();
        // No stream cycle is played after the restart, so the rows of the first run are not
        // replaced by new ones and the table stays empty.
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->totaltags(), 0);
        QCOMPARE(f.inPage("longesttrigger")->property("text").toString(), QString("Longest Trigger Time: None"));
        QVERIFY(f.reader()->polling());

        // leaving the page ends polling
        ShellFixture::click(f.inPage("backbutton"));
        QTRY_VERIFY(!f.reader()->polling());
        QVERIFY(f.currentName() != QLatin1String("PageRfidRawData"));
    }

    // With no reader in use for polling nothing starts.
    void rawDataWithoutPollingReaders()
    {
        connectReader(QStringLiteral("RAW0002"));
        // The reader is connected and known to the controller, just not in use for polling. The
        // start button must stay enabled, because it follows the real polling state and not the
        // click.
        readerAt()->setDisplaymodeactive(false);
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageRfidRawData.qml")), QStringLiteral("PageRfidRawData"));
        ShellFixture::click(f.inPage("startscanning"));
        ReaderSim::deliver();
        QVERIFY(!f.reader()->polling());
        QVERIFY(f.inPage("startscanning")->property("enabled").toBool());
        QCOMPARE(qobject_cast<RfidDataVisualiserModel *>(f.inPage("rfidvisualiser"))->rowCount(), 0);
    }

    // ---- the live tag chart ----

    void realtimeStatsSamples()
    {
        QQmlComponent component(f.engine(), QUrl(QStringLiteral("qrc:/UI/desktop/ElementRealtimeStats.qml")));
        QScopedPointer<QObject> chart(component.create());
        QVERIFY2(chart, qPrintable(component.errorString()));
        QCOMPARE(chart->property("ypoints").toList().size(), 60);
        // Ten is the lower limit of the axis: a sample of 3 leaves it at 10, and it returns to 10
        // once the large sample is gone.
        QCOMPARE(chart->property("ymax").toInt(), 10);

        LiveStats *stats = f.reader()->livestats();
        // The statistics belong to the shared controller, so they are emptied before and after use
        // to keep tests apart.
        stats->reset();
        const QString time = QString::number(RavelClock::nowMs());
        // The first string is the time of the batch and the rest are tags, so four strings make
        // three current tags.
        stats->dataFeed({time, "E1", "E2", "E3"});
        QCOMPARE(stats->currenttags(), 3);
        // Each call of toggle() takes one sample and adds it at the end. The oldest point drops
        // out, which keeps the list at 60.
        QMetaObject::invokeMethod(chart.data(), "toggle");
        QList<QVariant> points = chart->property("ypoints").toList();
        QCOMPARE(points.size(), 60);
        QCOMPARE(points.last().toInt(), 3);
        QCOMPARE(chart->property("ymax").toInt(), 10);

        QStringList many{time};
        for (int i = 0; i < 25; ++i)
            many << QStringLiteral("F%1").arg(i);
        stats->dataFeed(many);
        QMetaObject::invokeMethod(chart.data(), "toggle");
        QCOMPARE(chart->property("ylastmax").toInt(), 10);
        // The first three tags and the 25 new ones are all current, 3 + 25 = 28. The previous
        // maximum of 10 is kept beside it in ylastmax.
        QCOMPARE(chart->property("ymax").toInt(), 28); // the three are still in range
        QCOMPARE(chart->property("morphProgress").toReal(), 0.0);

        // the largest sample leaves the window after sixty more
        RavelClock::advance(5000);
        for (int i = 0; i < 60; ++i)
            QMetaObject::invokeMethod(chart.data(), "toggle");
        QCOMPARE(chart->property("ymax").toInt(), 10);
        stats->reset();
    }

    // ---- the tag position view ----

    void tagPositions()
    {
        connectReader(QStringLiteral("POS0001"));
        const QVariantList antennas = f.reader()->antennalist();
        QCOMPARE(antennas.size(), 4);
        // Antennas are named by port and number. The same form is the key of a tag's antennabias
        // further down.
        QCOMPARE(antennas.first().toString(), QString("COM3:1"));

        // Declared before the view, so it is destroyed after it, and the view never holds a
        // pointer to a model that is gone.
        RfidDataVisualiserModel model;
        QQmlComponent component(f.engine(), QUrl(QStringLiteral("qrc:/UI/desktop/ElementTagPositions.qml")));
        QScopedPointer<QObject> view(component.createWithInitialProperties(
            {{"model", QVariant::fromValue<QObject *>(&model)}, {"width", 1200}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *canvas = qobject_cast<QQuickItem *>(view.data());
        QCOMPARE(canvas->height(), 500.0);

        // Collects the antenna markers afresh on each call. Children without an antid, such as a
        // repeater, are passed over; the rest are in the order of the antennas.
        auto markers = [&] {
            QList<QQuickItem *> list;
            auto *dots = qobject_cast<QQuickItem *>(ShellFixture::find(canvas, "readerdots"));
            for (QQuickItem *child : dots->childItems())
                if (child->property("antid").isValid())
                    list << child;
            return list;
        };
        QCOMPARE(markers().size(), 4);

        ShellFixture::click(ShellFixture::find(canvas, "organise"));
        // The antennas go on a circle around the centre (600, 250) of the 1200 by 500 view, with a
        // third of the height as radius, about 166.7. As y grows downwards, antenna 1 is right at
        // x 766.7, antenna 2 below at y 416.7, antenna 3 left at x 433.3 and antenna 4 above at y
        // 83.3.
        const double r = 500.0 / 3.0;
        QTRY_COMPARE_WITH_TIMEOUT(markers().at(0)->x(), 600.0 + r, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(markers().at(1)->y(), 250.0 + r, 5000);
        QCOMPARE(qRound(markers().at(2)->x()), qRound(600.0 - r));
        QCOMPARE(qRound(markers().at(3)->y()), qRound(250.0 - r));

        // a tag heard by antennas 1 and 2 at 50 % each sits between them
        QVariantMap record{{"epc", "E2801170000000000000AA01"}, {"readeraddress", "COM3"}, {"antennaId", 1},
                           {"scaledRssi", 50}, {"rssi", -50}};
        // The same EPC heard through another antenna. The model must merge both records into one
        // row and keep the second antenna in that row's antennabias.
        QVariantMap second = record;
        second.insert("antennaId", 2);
        model.updateTagdata({record, second});
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.get(0).value("antennabias").toMap().contains("COM3:2"));
        // Makes the view work out the tag positions from the model now, in place of waiting for
        // its own update.
        QMetaObject::invokeMethod(canvas, "toggle");
        auto *dots = qobject_cast<QQuickItem *>(ShellFixture::find(canvas, "tagdots"));
        QQuickItem *dot = nullptr;
        for (QQuickItem *child : dots->childItems())
            if (child->property("tagdot").toBool())
                dot = child;
        QVERIFY(dot);
        // Halfway between the markers at (766.7, 250) and (600, 416.7), which is about (683.3,
        // 333.3). The dot may take time to get there, so its position is waited for, with half a
        // pixel of tolerance.
        const double midX = (markers().at(0)->x() + markers().at(1)->x()) / 2;
        const double midY = (markers().at(0)->y() + markers().at(1)->y()) / 2;
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dot->x() - midX) < 0.5 && qAbs(dot->y() - midY) < 0.5, 5000);
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the generated .moc must be included after it,
// as below. Without that the class has no meta-object and the program does not link.
RAVEL_TEST_MAIN(TestReaderPages)
#include "tst_readerpages.moc"
