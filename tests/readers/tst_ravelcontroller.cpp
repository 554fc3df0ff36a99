// The reader controller against simulated readers: discovery, registration,
// polling, scans, tag batches and their ageing, and the timed power sweep.

#include "common/testenv.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/ravelveror.h"
#include "readersim.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>
#include <vector>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

// A fixed time in milliseconds, 13 digits long. init() sets the clock to it, so the ages in the
// batch tests are exact.
constexpr qint64 now = 1700000000000;
const char *epcA = "E2000000000000000000AAAA";
const char *epcB = "E2000000000000000000BBBB";

// The ports that the next discovery will see. The lister set in initTestCase() reads this list at
// each call, so a test fills it before makeController() or refresh().
QList<RavelController::SerialPort> g_ports;

// The default manufacturer is the exact text that discovery accepts, as onlyNurModulePorts()
// shows; other texts make a port that is passed over.
RavelController::SerialPort nurPort(const QString &name, const QString &manufacturer = QStringLiteral("NUR Module"))
{
    return {name, QStringLiteral("USB Serial"), manufacturer};
}

// The temporary QSettings writes its value out when it is destroyed at the end of the statement.
// Tests call this before they make the controller, which reads its settings while it is
// constructed.
void store(const QString &key, const QVariant &value)
{
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(key, value);
}

// Network answers are posted to the event loop and take effect in deliver(). A test that
// constructs RavelController directly sees the state before those answers.
std::unique_ptr<RavelController> makeController()
{
    auto c = std::make_unique<RavelController>();
    deliver(); // discovery answers
    return c;
}

} // namespace

// The controller is driven through its public calls while NurSim plays the library and g_ports the
// serial ports. A test first adds readers and ports, then makes the controller, then moves time or
// the stream by hand with RavelClock, streamCycle() and timedUpdate().
class TestRavelController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As start-up registers them.
        qRegisterMetaType<RavelReader *>("RavelReader");
        // The state is read from QML as a property in seenFromQml(), which needs the type known by
        // name.
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        // The lister is static and serves every controller made afterwards.
        // simulatedPortsAreListed() takes it out for a while and has to put it back.
        RavelController::setSerialPortLister([] { return g_ports; });
    }

    void init()
    {
        // Readers, failures and settings of one test would otherwise be found by the discovery of
        // the next.
        NurSim::reset();
        TestEnv::clearSettings();
        g_ports.clear();
        RavelClock::setNowMs(now);
    }

    // QtTest calls this after a failed test too, so a fixed clock does not outlive the test that
    // set it.
    void cleanup() { RavelClock::useSystemTime(); }

    // ---- serial discovery ----

    void onlyNurModulePorts_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("used");
        // The comparison is exact: a different case or a trailing space is enough for the port to
        // be passed over.
        QTest::newRow("exact") << "NUR Module" << true;
        QTest::newRow("case") << "nur module" << false;
        QTest::newRow("trailing space") << "NUR Module " << false;
        QTest::newRow("other") << "FTDI" << false;
    }

    void onlyNurModulePorts()
    {
        QFETCH(QString, manufacturer);
        QFETCH(bool, used);
        // The reader is there in every row, so the manufacturer text alone decides the result.
        // Number 3 answers at the port named COM3.
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"), manufacturer)};
        auto c = makeController();
        // Registration, the connected state, the table and the primary reader must agree: a port
        // that is passed over leaves no trace in any of them.
        QCOMPARE(c->reader(QStringLiteral("COM3")) != nullptr, used);
        QCOMPARE(c->connected(), used ? 1 : 0);
        QCOMPARE(c->readertable()->rowCount(), used ? 1 : 0);
        QCOMPARE(c->primaryReader() != nullptr, used);
    }

    void twoSerialReaders()
    {
        // The device name given here makes a difference: this reader lists one antenna, the other
        // one four.
        NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4"), QStringLiteral("STIX")));
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        // COM4 comes first on purpose, so that port order and alphabetical order differ. Nothing
        // is attached to COM5.
        g_ports = {nurPort(QStringLiteral("COM4")), nurPort(QStringLiteral("COM5")), nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        // The keys come out sorted, unlike the primary reader and the antenna list, which follow
        // the order of the ports.
        QCOMPARE(c->registeredReaders().keys(), (QStringList{QStringLiteral("COM3"), QStringLiteral("COM4")}));
        QCOMPARE(c->primaryReader(), c->reader(QStringLiteral("COM4"))); // first in port order
        QCOMPARE(c->reader(QStringLiteral("COM5")), nullptr);            // no reader there
        // An entry is the reader's address, a colon and the antenna number, counted from 1.
        QCOMPARE(c->antennalist(), (QVariantList{QStringLiteral("COM4:1"), QStringLiteral("COM3:1"),
                                                 QStringLiteral("COM3:2"), QStringLiteral("COM3:3"),
                                                 QStringLiteral("COM3:4")}));
        QCOMPARE(c->readertable()->rowCount(), 2);
        // Row 0 is the reader of the first port, COM4, as in the antenna list.
        const QVariantMap row = c->readertable()->get(0);
        QCOMPARE(row.value(QStringLiteral("connectionaddress")).toString(), QStringLiteral("COM4"));
        QCOMPARE(row.value(QStringLiteral("serialnumber")).toString(), QStringLiteral("S4"));
        QCOMPARE(row.value(QStringLiteral("connected")).toString(), QStringLiteral("Connected"));
        QCOMPARE(row.value(QStringLiteral("settingspage")).toString(), QStringLiteral("PageRfidSettingsNordic.qml"));
        // As the parent, the controller deletes its readers; a test must not delete or keep a
        // pointer from reader().
        QCOMPARE(c->reader(QStringLiteral("COM4"))->parent(), c.get());
    }

    // Where serial ports are device paths, the reader is found, connected
    // and registered under its path.
    void serialDevicePath()
    {
        // Added under a path instead of a number; the same path has to turn up as port name,
        // registry key and connection address.
        NurSim::addSerialReader(QStringLiteral("/dev/ttyUSB0"), ReaderSim::device(QStringLiteral("L0")));
        g_ports = {nurPort(QStringLiteral("/dev/ttyS0"), QStringLiteral("")), nurPort(QStringLiteral("/dev/ttyUSB0"))};
        auto c = makeController();
        RavelReader *r = c->reader(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(r);
        QVERIFY(r->connected());
        // A reader on a serial port reports its connection type as USB, whatever the port is
        // called.
        QCOMPARE(r->connectiontype(), QStringLiteral("USB"));
        QCOMPARE(r->connectionaddress(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(c->primaryReader(), r);
        QCOMPARE(c->antennalist().first().toString(), QStringLiteral("/dev/ttyUSB0:1"));
    }

    // Without a replaced port list the system's ports are used, followed by
    // those of the simulated serial readers.
    void simulatedPortsAreListed()
    {
        // An empty function takes the replaced lister away again.
        RavelController::setSerialPortLister({});
        NurSim::addSerialReader(QStringLiteral("/dev/ttyRAVELSIM7"), ReaderSim::device(QStringLiteral("L7")));
        auto c = makeController();
        // Put back before the checks, because a failing check leaves the function and
        // initTestCase() does not run again.
        RavelController::setSerialPortLister([] { return g_ports; });
        QVERIFY(c->reader(QStringLiteral("/dev/ttyRAVELSIM7")));
        QCOMPARE(c->primaryReader(), c->reader(QStringLiteral("/dev/ttyRAVELSIM7")));
    }

    // What the pages reach through `reader`.
    void seenFromQml()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        // Started before the QML object is created, so that its state property reads Polling.
        c->reader(QStringLiteral("COM3"))->pollStart();
        QQmlEngine engine;
        // The engine does not take ownership of a context property. The controller is declared
        // before the engine and so outlives it.
        engine.rootContext()->setContextProperty(QStringLiteral("reader"), c.get());
        QQmlComponent component(&engine);
        // Covers the kinds of access the pages need: a call that returns a reader, a reader's
        // properties, null for an unknown address, and rows of the table read as objects.
        component.setData("import QtQml 2.0\n"
                          "QtObject {\n"
                          "  property string serial: reader.reader(\"COM3\").serialnumber\n"
                          "  property int state: reader.reader(\"COM3\").state\n"
                          "  property bool missing: reader.reader(\"COM9\") === null\n"
                          "  property int rows: reader.readertable.rowCount()\n"
                          "  property string address: reader.readertable.get(0).connectionaddress\n"
                          "}",
                          QUrl());
        // Declared after the engine and therefore destroyed before it. create() returns null on an
        // error, and the check below then prints the reason.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("serial").toString(), QStringLiteral("S3"));
        QCOMPARE(object->property("state").toInt(), int(RavelReader::Polling));
        QVERIFY(object->property("missing").toBool());
        QCOMPARE(object->property("rows").toInt(), 1);
        QCOMPARE(object->property("address").toString(), QStringLiteral("COM3"));
    }

    // ---- network discovery ----

    void networkReaderFound()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QStringLiteral("NET2")));
        // Answers on port 4334, which is not the default port. The discovery list below names the
        // same port, so the reader could be reached, yet it is not registered.
        NurSim::addNetworkReader(QStringLiteral("127.0.0.3"), ReaderSim::device(QStringLiteral("NET3")), 4334);
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")},
                                 NurSim::NetDevice{QStringLiteral("127.0.0.3"), 4334}});
        auto c = makeController();
        // The device on the other port is missing here and, as the log check below shows, is not
        // reported as found either.
        QCOMPARE(c->registeredReaders().keys(), QStringList{QStringLiteral("127.0.0.2")});
        RavelReader *r = c->reader(QStringLiteral("127.0.0.2"));
        QCOMPARE(r->connectiontype(), QStringLiteral("Ethernet"));
        QCOMPARE(c->primaryReader(), nullptr); // never a network reader
        QCOMPARE(c->connected(), 1);
        const QStringList log = c->log();
        // Log lines have a text in front of the colon, so only their ends are compared.
        QVERIFY(log.first().endsWith(QLatin1String(": Looking for readers")));
        QVERIFY(log.last().endsWith(QLatin1String(": Ethernet device info found on network (127.0.0.2)")));
        QCOMPARE(log.filter(QStringLiteral("found on network")).size(), 1);
    }

    void networkReaderWithoutSerial()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QString()));
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")}});
        auto c = makeController();
        // A network reader that gives no serial number is not kept, although it was found and
        // could be connected.
        QVERIFY(c->registeredReaders().isEmpty());
        QCOMPARE(c->readertable()->rowCount(), 0);
        QCOMPARE(NurSim::liveHandles(), 1); // only the discovery handle; the reader let go
    }

    // A device that answers twice is connected and listed once.
    void repeatedAnswer()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QStringLiteral("NET2")));
        // The same address twice in one round of discovery.
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")}, NurSim::NetDevice{QStringLiteral("127.0.0.2")}});
        auto c = makeController();
        QCOMPARE(c->registeredReaders().size(), 1);
        QCOMPARE(c->readertable()->rowCount(), 1);
        // Four antennas for one reader; a second listing would make eight.
        QCOMPARE(c->antennalist().size(), 4);
        QVERIFY(c->reader(QStringLiteral("127.0.0.2"))->connected());
    }

    void discoveryHandleFailure()
    {
        // Set before the controller is made, because discovery asks for its handle as part of
        // that.
        NurSim::setCreateFails(true);
        auto c = makeController();
        QVERIFY(c->log().last().endsWith(QLatin1String(": Cound not create NurApi object.")));
    }

    void discoveryErrorsAreLogged()
    {
        // Discovery is not a call to one particular reader, so the failure is set on 0 and not on
        // a number returned by addSerialReader() or its like.
        NurSim::setFailure(0, QStringLiteral("NurApiDiscoverDevices"), NUR_ERROR_TRANSPORT);
        auto c = makeController();
        QVERIFY(c->log().last().endsWith(QLatin1String(": NurApi error 4097: [Transport error]")));
    }

    void controllerGoneBeforeTheAnswer()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QStringLiteral("NET2")));
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")}});
        // A plain pointer instead of makeController(), which would already have handled the
        // answer.
        auto *c = new RavelController;
        NurSim::waitForNotifications(); // answer posted, not yet handled
        delete c;
        // The posted answer is handled now, after its receiver is gone, and must not reach the
        // deleted controller.
        deliver();
        // Deleting the controller has to free the discovery handle as well, even with an answer
        // still under way.
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    // ---- connection state ----

    void lostReaderLeavesTheTable()
    {
        // The number is kept so that this one connection can be dropped below.
        const int net = NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QStringLiteral("NET2")));
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")}});
        auto c = makeController();
        QCOMPARE(c->readertable()->rowCount(), 2);
        QSignalSpy connectedSpy(c.get(), &RavelController::connectedChanged);

        // The loss is only noticed once deliver() runs, since the library reports it by a
        // notification.
        NurSim::dropConnection(net);
        deliver();
        QCOMPARE(c->readertable()->rowCount(), 1);
        QCOMPARE(c->readertable()->get(0).value(QStringLiteral("connectionaddress")).toString(), QStringLiteral("COM3"));
        QCOMPARE(c->connected(), 1);
        QVERIFY(c->reader(QStringLiteral("127.0.0.2")) != nullptr); // stays registered

        // A disconnect that is asked for takes effect at once, so there is no deliver() before the
        // checks.
        c->reader(QStringLiteral("COM3"))->readerdisconnect();
        QCOMPARE(c->connected(), 0);
        QCOMPARE(c->readertable()->rowCount(), 0);
        // Over both losses there is a single connectedChanged: connected() reads 1 after the first
        // and 0 after the second.
        QCOMPARE(connectedSpy.count(), 1);

        // Connecting again does not bring the row back.
        c->reader(QStringLiteral("COM3"))->readerconnect(QStringLiteral("COM3"));
        // connected() follows the reader again, but the table does not. A refresh() builds the
        // rows anew, as refreshFindsTheReadersAgain() shows.
        QCOMPARE(c->connected(), 1);
        QCOMPARE(c->readertable()->rowCount(), 0);
    }

    // Two readers lose their transports at once and both try the automatic
    // USB connection of a library that would attach both to one USB reader:
    // one gets it, the other stays disconnected and says why.
    void twoReadersDropAtOnce()
    {
        NurSim::setSharedUsb(true);
        const int dev3 = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        const int dev4 = NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4")));
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        auto c = makeController();
        // Added after discovery, so both readers start on their serial ports and meet this one
        // only when they look for another connection.
        const int usb = NurSim::addUsbReader(ReaderSim::device(QStringLiteral("U1")));
        // Both connections are dropped before deliver(), so that the two readers react in the same
        // pass.
        NurSim::dropConnection(dev3);
        NurSim::dropConnection(dev4);
        deliver();

        RavelReader *r3 = c->reader(QStringLiteral("COM3"));
        RavelReader *r4 = c->reader(QStringLiteral("COM4"));
        // For two bool values, unequal means that exactly one of them is true.
        QVERIFY(r3->connected() != r4->connected());
        // Which of the two wins is left open; the test only needs to know which is which.
        RavelReader *winner = r3->connected() ? r3 : r4;
        RavelReader *loser = r3->connected() ? r4 : r3;
        QCOMPARE(winner->serialnumber(), QStringLiteral("U1"));
        // The text names the serial number of the contested reader and the address under which the
        // winner holds it.
        QCOMPARE(loser->errormsg(),
                 QStringLiteral("Veror: reader U1 is already connected at %1").arg(winner->connectionaddress()));
        // The loser must have let go of its handle, or there would be two on this reader.
        QCOMPARE(NurSim::handlesOf(usb).size(), 1);
        QCOMPARE(c->connected(), 1);

        // The loser's next use meets the same answer; the winner streams.
        loser->pollStart();
        QVERIFY(!loser->connected());
        QCOMPARE(NurSim::handlesOf(usb).size(), 1);
        winner->pollStart();
        QVERIFY(NurSim::isStreaming(usb));
    }

    void refreshFindsTheReadersAgain()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        // A QPointer turns null when its object is deleted, which makes the later check of the old
        // reader possible.
        QPointer<RavelReader> before = c->reader(QStringLiteral("COM3"));
        c->refresh();
        deliver();
        QVERIFY(c->reader(QStringLiteral("COM3")) != nullptr);
        // The reader is a new object and not the old one reconnected, so pointers taken before a
        // refresh() must not be used after it.
        QVERIFY(c->reader(QStringLiteral("COM3")) != before);
        QVERIFY(c->reader(QStringLiteral("COM3"))->connected());
        QCOMPARE(c->primaryReader(), c->reader(QStringLiteral("COM3")));
        QCOMPARE(c->readertable()->rowCount(), 1);
        QCOMPARE(c->antennalist().size(), 4);
        // The old reader has freed its handle by now, even if the object itself is still waiting
        // to be deleted.
        QCOMPARE(NurSim::handlesOf(dev).size(), 1);
        // Deferred deletes are not handled by a plain processEvents(), so they are sent by hand
        // before checking that the old reader is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(before.isNull());

        // Without a serial reader after the refresh, scans stop.
        g_ports.clear();
        c->refresh();
        // The primary reader is cleared within refresh() itself, without waiting for an answer.
        QCOMPARE(c->primaryReader(), nullptr);
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        // With no primary reader scan() returns without publishing, not even an empty batch.
        c->scan();
        QCOMPARE(epcs.count(), 0);
    }

    void resetEmptiesEveryReader()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4")));
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        auto c = makeController();
        // Gives the controller something to lose; a batch set directly needs no reader.
        c->setEpcs({QString::fromLatin1(epcA)});
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        c->reset();
        // One signal for each of the two readers: the reset reaches the controller as an empty
        // batch from every one of them.
        QCOMPARE(epcs.count(), 2);
        QVERIFY(c->epcs().isEmpty());

        RavelController empty;
        QSignalSpy none(&empty, &RavelController::epcsChanged);
        // With no readers there is nobody to pass on an empty batch, so nothing is signalled.
        empty.reset();
        QCOMPARE(none.count(), 0);
    }

    // ---- polling and scanning ----

    void pollsOnlyDisplayModeReaders()
    {
        // The key holds the serial number, not the port, so the setting belongs to the reader on
        // COM4. The other reader has no stored value and counts as active.
        store(QStringLiteral("displaymode/readers/S4/displaymodeactive"), false);
        const int on = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        const int off = NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4")));
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        auto c = makeController();
        QSignalSpy productMap(c.get(), &RavelController::workerProductMap);
        // Any value but 0 will do: it shows below that pollStart() sets the count back.
        c->setCurrentproducts(3);
        c->pollStart();
        QVERIFY(NurSim::isStreaming(on));
        QVERIFY(!NurSim::isStreaming(off));
        QVERIFY(c->polling());
        QCOMPARE(c->currentproducts(), 0);
        QCOMPARE(productMap.count(), 1);
        // Without timedpolling a pollStart() does not start the sweep's timer.
        QVERIFY(!c->timedtimer()->isActive());

        // pollEnd stops every reader, also the ones pollStart left alone.
        c->reader(QStringLiteral("COM4"))->pollStart();
        c->pollEnd();
        QVERIFY(!NurSim::isStreaming(on));
        QVERIFY(!NurSim::isStreaming(off));
        QVERIFY(!c->polling());
    }

    // The records reach the controller's listeners with the batch; with none
    // listening they are made when read, the same records.
    void streamReachesTheController_data()
    {
        // Decides whether a spy is connected to tagdataChanged before the batch arrives, since the
        // controller treats a signal without listeners differently.
        QTest::addColumn<bool>("listened");
        QTest::newRow("listened") << true;
        QTest::newRow("read later") << false;
    }

    void streamReachesTheController()
    {
        QFETCH(bool, listened);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(dev, {tag(epcA), tag(epcB)});
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        QSignalSpy operate(c.get(), &RavelController::operate);
        // Held by pointer so that it exists in one row only: the mere connection of a QSignalSpy
        // already counts as a listener.
        std::unique_ptr<QSignalSpy> tagdata;
        if (listened)
            tagdata = std::make_unique<QSignalSpy>(c.get(), &RavelController::tagdataChanged);
        c->pollStart();
        NurSim::streamCycle(dev);
        deliver();
        const QStringList expected{QString::fromLatin1(epcA), QString::fromLatin1(epcB)};
        QCOMPARE(c->epcs(), expected);
        // operate carries the same EPCs as epcs(), with the batch's time already removed.
        QCOMPARE(operate.count(), 1);
        QCOMPARE(operate.first().first().toStringList(), expected);
        if (tagdata)
            QCOMPARE(tagdata->count(), 1);
        // In the "read later" row nothing was handed over with the batch, so this call is what
        // produces the records.
        QCOMPARE(c->tagdata().size(), 2);
        QCOMPARE(c->tagdata().first().toMap().value(QStringLiteral("epc")).toString(), QString::fromLatin1(epcA));
        // Each record names the reader it came from by its address.
        QCOMPARE(c->tagdata().first().toMap().value(QStringLiteral("readeraddress")).toString(), QStringLiteral("COM3"));
        // a listener that comes later hears the next batch
        QSignalSpy late(c.get(), &RavelController::tagdataChanged);
        NurSim::streamCycle(dev);
        deliver();
        QCOMPARE(late.count(), 1);
        QCOMPARE(late.first().first().toList().size(), 2);
    }

    // Listeners that come and go (a page's bindings) while the reader
    // streams: the last one leaving ends the relay, and a listener after
    // them hears the next batch. A listener's destructor holds a connection
    // lock when the controller hears of it.
    void listenersComeAndGo()
    {
        // The test connects and disconnects many listeners to bring out a deadlock or a relay that
        // is not started again.
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(dev, {tag(epcA)});
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        c->pollStart();
        // Eight rounds of 256 spies make 2048 connections that come and go during one stream.
        for (int round = 0; round < 8; ++round) {
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (int i = 0; i < 256; ++i)
                spies.push_back(std::make_unique<QSignalSpy>(c.get(), &RavelController::tagdataChanged));
            NurSim::streamCycle(dev);
            deliver();
            // One batch per round and a spy that is new in each round, so the count is 1 and not
            // the number of the round.
            QCOMPARE(spies.front()->count(), 1);
            // The spies disconnect one after another, and the last one leaves the signal without
            // listeners.
            spies.clear();
            // Lets whatever the controller has queued on their leaving run before the next round
            // connects new ones.
            deliver();
        }
        // Comes after the relay has been ended eight times, so it hears a batch only if a new
        // listener starts the relay again.
        QSignalSpy late(c.get(), &RavelController::tagdataChanged);
        NurSim::streamCycle(dev);
        deliver();
        QCOMPARE(late.count(), 1);
        QCOMPARE(c->tagdata().size(), 1);
    }

    // Batch after batch while the field changes; a batch handled too late
    // changes nothing, and nothing arrives after pollEnd.
    void streamOfBatches()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        RavelReader *r = c->reader(QStringLiteral("COM3"));
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        c->pollStart();
        const QString a = QString::fromLatin1(epcA);
        const QString b = QString::fromLatin1(epcB);

        // An empty field stands between two filled ones, because an empty batch has to be
        // published too: it clears the EPCs of the one before.
        const QList<QList<NurSim::Tag>> fields{{tag(epcA), tag(epcB)}, {tag(epcB)}, {}, {tag(epcA)}};
        const QList<QStringList> expected{{a, b}, {b}, {}, {a}};
        for (int i = 0; i < fields.size(); ++i) {
            NurSim::setTags(dev, fields.at(i));
            NurSim::streamCycle(dev, i == 1); // the library ends the stream once; the reader restarts it
            deliver();
            // One signal per cycle, also for the empty field and for the cycle in which the
            // library ended the stream.
            QCOMPARE(epcs.count(), i + 1);
            QCOMPARE(c->epcs(), expected.at(i));
            // The reader puts the time in front and the controller takes it off. Two tags make
            // three elements at the reader, an empty field makes one.
            QCOMPARE(r->epcs().size(), expected.at(i).size() + 1); // the reader's own batch has the time
            // Gives every batch a time of its own, a second after the one before.
            RavelClock::advance(1000);
        }
        QVERIFY(NurSim::isStreaming(dev));

        // The reader's last batch delivered again 100 and 101 ms after its time.
        const QStringList last = r->epcs();
        // One millisecond over the limit, so the count stays at 4, the number of fields.
        RavelClock::setNowMs(last.first().toLongLong() + 101);
        r->setEpcs(last);
        QCOMPARE(epcs.count(), fields.size());
        // Exactly 100 ms is still accepted and brings the count to 5. Going back in time is
        // possible because the test sets the clock by hand.
        RavelClock::setNowMs(last.first().toLongLong() + 100);
        r->setEpcs(last);
        QCOMPARE(epcs.count(), fields.size() + 1);

        c->pollEnd();
        QVERIFY(!NurSim::isStreaming(dev));
        // A cycle after pollEnd() must not bring a late batch; the count stays at 5.
        NurSim::streamCycle(dev);
        deliver();
        QCOMPARE(epcs.count(), fields.size() + 1);
        QVERIFY(!c->polling());
    }

    // A scan batch whose first EPC is short is published whole.
    void scanWithShortEpc()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        // A scan batch has no time in front, so its first EPC stands where a stream batch has the
        // time. "3000" must not be taken for one.
        NurSim::setTags(dev, {tag("3000"), tag("E2001234"), tag(epcA)});
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        c->scan();
        // Read straight after scan(), which returns when the batch has been published.
        QCOMPARE(c->epcs(), (QStringList{QStringLiteral("3000"), QStringLiteral("E2001234"), QString::fromLatin1(epcA)}));
    }

    void scanUsesConnectedReaders()
    {
        const int dev3 = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        const int dev4 = NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4")));
        NurSim::setTags(dev3, {tag(epcA)});
        NurSim::setTags(dev4, {tag(epcB)});
        // Switches display mode off for S4, which keeps it out of pollStart() but not out of
        // scan().
        store(QStringLiteral("displaymode/readers/S4/displaymodeactive"), false);
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        auto c = makeController();
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        c->scan();
        QCOMPARE(epcs.count(), 2); // every connected reader, display mode or not
        // Every reader publishes a batch of its own, so after a scan epcs() holds the last
        // reader's tags and not those of both.
        QCOMPARE(epcs.at(0).first().toStringList(), QStringList{QString::fromLatin1(epcA)});
        QCOMPARE(epcs.at(1).first().toStringList(), QStringList{QString::fromLatin1(epcB)});

        c->reader(QStringLiteral("COM4"))->readerdisconnect();
        c->scan();
        // Only the reader still connected adds a batch: 2 and 1 make 3.
        QCOMPARE(epcs.count(), 3);
    }

    void scanNeedsThePrimaryReader()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.2"), ReaderSim::device(QStringLiteral("NET2")));
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.2")}});
        auto c = makeController();
        QVERIFY(c->reader(QStringLiteral("127.0.0.2")));
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        // The network reader is connected, but it does not become the primary reader, and without
        // one scan() does nothing.
        c->scan();
        QCOMPARE(epcs.count(), 0);
    }

    // The demo reader is found on the network and streams by itself, on the
    // library's own timing.
    void demoReader()
    {
        // The demo streams in real time, so the fixed clock from init() is replaced by one that
        // runs.
        RavelClock::useSystemTime();
        NurSim::installDemo(20);
        auto c = makeController();
        RavelReader *r = c->reader(QStringLiteral("127.0.0.1"));
        QVERIFY(r);
        QCOMPARE(r->devicename(), QStringLiteral("Ravel Reader"));
        QSignalSpy epcs(c.get(), &RavelController::epcsChanged);
        c->pollStart();
        // Runs the event loop until a batch arrives, for at most ten seconds.
        QVERIFY(epcs.wait(10000));
        QCOMPARE(epcs.first().first().toStringList().size(), 3);
        c->pollEnd();
        // Taken away here, because the demo goes on by itself and is not driven by streamCycle().
        NurSim::reset();
    }

    // ---- tag batches ----

    void batchAgeing_data()
    {
        // The columns are the batch as delivered, whether it is taken, and what is published of it
        // once its time has been removed.
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("published");
        const QString epc = QString::fromLatin1(epcA);
        auto at = [](qint64 t) { return QString::number(t); };
        // An age of up to 100 ms is accepted and 101 ms is not; the rows down to "150 ms" sit on
        // both sides of that limit.
        QTest::newRow("fresh") << QStringList{at(now - 50), epc} << true << QStringList{epc};
        QTest::newRow("exactly 100 ms") << QStringList{at(now - 100), epc} << true << QStringList{epc};
        QTest::newRow("101 ms") << QStringList{at(now - 101), epc} << false << QStringList();
        QTest::newRow("150 ms") << QStringList{at(now - 150), epc} << false << QStringList();
        // A time ahead of the clock has a negative age and so counts as fresh.
        QTest::newRow("future") << QStringList{at(now + 500), epc} << true << QStringList{epc};
        // A batch with a time and no tags is a real result: it is signalled and publishes an empty
        // list.
        QTest::newRow("time alone") << QStringList{at(now)} << true << QStringList();
        QTest::newRow("24 characters is an EPC") << QStringList{QString::fromLatin1(epcB), epc} << true
                                                 << QStringList{QString::fromLatin1(epcB), epc};
        QTest::newRow("scan batch") << QStringList{epc} << true << QStringList{epc};
        // No elements at all, so there is no first one to look at; it is still published as an
        // empty batch.
        QTest::newRow("empty") << QStringList() << true << QStringList();
        // Only a decimal time is a time element; a short first EPC of a scan
        // batch is an EPC like the others.
        QTest::newRow("short EPC first") << QStringList{QStringLiteral("E2001234"), epc} << true
                                         << QStringList{QStringLiteral("E2001234"), epc};
        // Digits alone do not make a time: this first element has eight of them and stays an EPC.
        QTest::newRow("short EPC of digits only") << QStringList{QStringLiteral("30001234"), epc} << true
                                                  << QStringList{QStringLiteral("30001234"), epc};
        QTest::newRow("not a number") << QStringList{QStringLiteral("soon"), epc} << true
                                      << QStringList{QStringLiteral("soon"), epc};
        // A long row of digits is not a time either, although it is one short of the 24 characters
        // of an EPC.
        QTest::newRow("23 digits") << QStringList{QString(23, QLatin1Char('1')), epc} << true
                                   << QStringList{QString(23, QLatin1Char('1')), epc};
        // Thirteen digits, as in a present-day time in milliseconds, so it is read as one and
        // found far too old.
        QTest::newRow("stale time of 13 digits") << QStringList{at(1600000000000), epc} << false << QStringList();
    }

    void batchAgeing()
    {
        QFETCH(QStringList, batch);
        QFETCH(bool, accepted);
        QFETCH(QStringList, published);
        // Batches are handed to setEpcs() directly, so no reader is needed.
        RavelController c;
        // 24 characters, so it is published whole and can be recognised when a refused batch has
        // left it in place.
        const QString old(24, QLatin1Char('F'));
        c.setEpcs({old});
        // The spies come after the first setEpcs(), which would otherwise be counted as well.
        QSignalSpy epcs(&c, &RavelController::epcsChanged);
        QSignalSpy operate(&c, &RavelController::operate);
        c.setEpcs(batch);
        QCOMPARE(epcs.count(), accepted ? 1 : 0);
        QCOMPARE(operate.count(), accepted ? 1 : 0);
        // A refused batch must leave the earlier EPCs alone and not clear them.
        QCOMPARE(c.epcs(), accepted ? published : QStringList{old});
        if (accepted)
            QCOMPARE(operate.first().first().toStringList(), published);
    }

    void tagdataPassesUnchanged()
    {
        RavelController c;
        QSignalSpy spy(&c, &RavelController::tagdataChanged);
        const QVariantList records{QVariantMap{{QStringLiteral("epc"), QString::fromLatin1(epcA)}}};
        c.setTagdata(records);
        // The same records again are signalled again: setTagdata() does not compare them with the
        // old ones.
        c.setTagdata(records);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(c.tagdata(), records);
    }

    void validTags()
    {
        // The other tests of this class work without a database; it is created here and closed at
        // the end.
        QVERIFY(TestEnv::createDatabase());
        QSqlQuery q;
        const QString live1 = QStringLiteral("3E70A4B2000A01025FEE6601");
        const QString sold = QStringLiteral("3E70A4B2000A01025FEE6602");
        const QString live2 = QStringLiteral("3E70A4B2000A01025FEE6603");
        // The second EPC gets status 1 and the others 0, which separates the two methods tested
        // below.
        q.prepare(QStringLiteral("INSERT INTO transponders (epc, status) VALUES (?, 0), (?, 1), (?, 0)"));
        q.addBindValue(live1);
        q.addBindValue(sold);
        q.addBindValue(live2);
        QVERIFY(q.exec());
        RavelController c;
        // All stored EPCs come back, the one with status 1 included, in the order they were
        // stored. debugAddTags() is stricter and takes those with status 0.
        QCOMPARE(c.getAllValidTags(), (QStringList{live1, sold, live2}));

        QSignalSpy epcs(&c, &RavelController::epcsChanged);
        // Five are asked for and two qualify, so both are published once, in a single batch.
        c.debugAddTags(5);
        QCOMPARE(epcs.count(), 1);
        QStringList got = c.epcs();
        // Sorted because the order in which debugAddTags() publishes them is not part of the test.
        got.sort();
        QCOMPARE(got, (QStringList{live1, live2}));
        // Without an argument one tag is published.
        c.debugAddTags();
        QCOMPARE(c.epcs().size(), 1);

        QVERIFY(q.exec(QStringLiteral("DELETE FROM transponders")));
        // With an empty table an empty batch is still signalled, which makes the third signal and
        // clears the EPCs.
        c.debugAddTags();
        QCOMPARE(epcs.count(), 3);
        QVERIFY(c.epcs().isEmpty());
        QSqlDatabase::database().close();
    }

    // ---- timed sweep ----

    void sweepWithDefaults()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        QCOMPARE(c->timedcurrentpower(), 100);
        // Makes pollStart() start the sweep together with the stream.
        c->setTimedpolling(true);
        QSignalSpy power(c.get(), &RavelController::powerpercentChanged);
        c->pollStart();
        QVERIFY(c->timedtimer()->isActive());
        // The timer would tick once a second. The test calls timedUpdate() itself instead of
        // waiting, and as the event loop does not run here, the timer adds no ticks of its own.
        QCOMPARE(c->timedtimer()->interval(), 1000);
        // One minute is the default length.
        QCOMPARE(c->timedremaining(), 60);
        QCOMPARE(c->timedremainformatted(), QStringLiteral("1m"));

        // The power at each five-second step, as the controller and its
        // reader hold it; only changes are signalled.
        QList<int> steps;
        QList<int> readerSteps;
        // The tick number equals the elapsed seconds that timedUpdate() works with, so 60 calls
        // cover 0 to 59.
        for (int tick = 0; tick < 60; ++tick) {
            c->timedUpdate();
            if (tick % 5 == 0) {
                steps.append(c->powerpercent());
                readerSteps.append(c->reader(QStringLiteral("COM3"))->powerpercent());
            }
        }
        // Two cycles in 60 seconds make a sine of 30 seconds between 50 and 100, around 75. At 5
        // seconds it is 75 + 25 * sin 60°, about 96.65, cut to 96; at 20 seconds it is about
        // 53.35, cut to 53.
        const QList<int> expected{75, 96, 96, 75, 53, 53, 75, 96, 96, 75, 53, 53};
        QCOMPARE(steps, expected);
        QCOMPARE(readerSteps, expected);
        QList<int> sent;
        for (const QList<QVariant> &args : qAsConst(power))
            sent.append(args.first().toInt());
        // Eight signals for twelve steps, because the neighbouring pairs 96, 96 and 53, 53 hold
        // the same value and are signalled once.
        QCOMPARE(sent, (QList<int>{75, 96, 75, 53, 75, 96, 75, 53}));
        QVERIFY(NurSim::isStreaming(dev));
        QCOMPARE(c->timedremaining(), 0);

        // The 61st call finds 60 seconds elapsed. It sets no further power but stops the polling
        // and the timer.
        c->timedUpdate(); // elapsed = total ends the sweep
        QVERIFY(!NurSim::isStreaming(dev));
        QVERIFY(!c->timedtimer()->isActive());
        // -1 marks a sweep that has ended, while 0 above still belonged to a running one; both are
        // shown as "Done".
        QCOMPARE(c->timedremaining(), -1);
        QCOMPARE(c->timedremainformatted(), QStringLiteral("Done"));
        // The reader is back at its own power, which the sweep never stored.
        QCOMPARE(c->reader(QStringLiteral("COM3"))->powerpercent(), 100);
        // Level 0 is what the module has at 100 percent; the level is not a percentage.
        QCOMPARE(NurSim::module(dev).txLevel, 0);
        QVERIFY(!QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
                     .contains(QStringLiteral("displaymode/readers/S3/powerpercent")));
    }

    // The sweep changes the power the readers use, not their saved power
    // setting, however it ends; a saved setting changed during the sweep
    // is the one the reader returns to.
    void sweepKeepsSavedPower_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("runs out") << "runs out";
        QTest::newRow("pollEnd") << "pollEnd";
        QTest::newRow("loadSettings") << "loadSettings";
    }

    void sweepKeepsSavedPower()
    {
        QFETCH(QString, ending);
        // Two different values, so that a reader given back the other's power, or one common
        // value, would be noticed.
        store(QStringLiteral("displaymode/readers/S3/powerpercent"), 80);
        store(QStringLiteral("displaymode/readers/S4/powerpercent"), 40);
        const int dev3 = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        const int dev4 = NurSim::addSerialReader(4, ReaderSim::device(QStringLiteral("S4")));
        g_ports = {nurPort(QStringLiteral("COM3")), nurPort(QStringLiteral("COM4"))};
        auto c = makeController();
        RavelReader *r3 = c->reader(QStringLiteral("COM3"));
        RavelReader *r4 = c->reader(QStringLiteral("COM4"));
        // A QSettings object of the test's own. It calls sync() before reading, to pick up what
        // other objects have written meanwhile.
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        const QString key3 = QStringLiteral("displaymode/readers/S3/powerpercent");
        const QString key4 = QStringLiteral("displaymode/readers/S4/powerpercent");

        c->setTimedpolling(true);
        c->pollStart();
        c->timedUpdate(); // elapsed 0: 75
        QCOMPARE(r3->powerpercent(), 75);
        QCOMPARE(r4->powerpercent(), 75);
        // The module is checked as well as the reader, since the sweep must reach the hardware
        // level and not just the property.
        QCOMPARE(NurSim::module(dev3).txLevel, RavelVeror::globalPowerLevel(75));
        s.sync();
        QCOMPARE(s.value(key3).toInt(), 80);
        QCOMPARE(s.value(key4).toInt(), 40);

        // Saving during the sweep stores the saved power, not the sweep's.
        c->saveSettings();
        s.sync();
        QCOMPARE(s.value(key3).toInt(), 80);
        // A page changes one reader's setting meanwhile.
        r4->setPowerpercent(30);
        s.sync();
        QCOMPARE(s.value(key4).toInt(), 30);
        // The next power step falls on elapsed second 5 and overrides the 30 set above, for use
        // but not in the settings.
        for (int tick = 1; tick <= 5; ++tick)
            c->timedUpdate(); // elapsed 5: 96 for both
        QCOMPARE(r4->powerpercent(), 96);

        // Ticks 6 to 59 finish the minute, and tick 60 finds it elapsed and ends the sweep.
        if (ending == QLatin1String("runs out")) {
            for (int tick = 6; tick <= 60; ++tick)
                c->timedUpdate();
        } else if (ending == QLatin1String("pollEnd")) {
            c->pollEnd();
        } else {
            // Loading does not stop the timer by itself; the tick after it does.
            c->loadSettings();
            c->timedUpdate();
        }
        QVERIFY(!c->timedtimer()->isActive());
        QCOMPARE(r3->powerpercent(), 80);
        // 30 and not 40: the reader returns to the setting as it stands now, not to a copy from
        // the start of the sweep.
        QCOMPARE(r4->powerpercent(), 30);
        QCOMPARE(NurSim::module(dev3).txLevel, RavelVeror::globalPowerLevel(80));
        QCOMPARE(NurSim::module(dev4).txLevel, RavelVeror::globalPowerLevel(30));
        s.sync();
        QCOMPARE(s.value(key3).toInt(), 80);
        QCOMPARE(s.value(key4).toInt(), 30);

        // Outside a sweep the controller's power is a setting again.
        c->setPowerpercent(55);
        s.sync();
        QCOMPARE(s.value(key3).toInt(), 55);
    }

    void sweepSwapsPowers()
    {
        RavelController c;
        // A minimum above the maximum, to be exchanged when the sweep runs.
        c.setTimedminpower(80);
        c.setTimedmaxpower(20);
        QSignalSpy minSpy(&c, &RavelController::timedminpowerChanged);
        QSignalSpy maxSpy(&c, &RavelController::timedmaxpowerChanged);
        c.timedStart();
        c.timedUpdate();
        QCOMPARE(c.timedminpower(), 20);
        QCOMPARE(c.timedmaxpower(), 80);
        QCOMPARE(minSpy.count(), 1);
        QCOMPARE(maxSpy.count(), 1);
        // The middle between 20 and 80, where the sine starts at elapsed 0.
        QCOMPARE(c.powerpercent(), 50);
    }

    void sweepClampsItsParameters()
    {
        RavelController c;
        // All three values lie outside their ranges: cycles have to be at least 1, and powers
        // between 1 and 100.
        c.setTimedcycles(0);
        c.setTimedminpower(-5);
        c.setTimedmaxpower(250);
        c.timedStart();
        int highest = 0;
        // With one cycle, 60 ticks cover the whole sine and include its peak at second 15. Half of
        // 99 is cut to 49, so the middle is 1 + 49 = 50 and the peak 50 + 49 = 99, not 100.
        for (int i = 0; i < 60; ++i) {
            c.timedUpdate();
            highest = qMax(highest, c.timedcurrentpower());
        }
        QCOMPARE(c.timedcycles(), 1);
        QCOMPARE(c.timedminpower(), 1);
        QCOMPARE(c.timedmaxpower(), 100);
        QCOMPARE(highest, 99); // half is 49
    }

    void sweepOfZeroMinutes()
    {
        RavelController c;
        // A total of 0 seconds has already elapsed at the first tick, which therefore ends the
        // sweep before any power is set.
        c.setTimedminutes(0);
        QSignalSpy power(&c, &RavelController::powerpercentChanged);
        c.timedStart();
        c.timedUpdate();
        QVERIFY(!c.timedtimer()->isActive());
        QCOMPARE(c.timedremainformatted(), QStringLiteral("Done"));
        QCOMPARE(power.count(), 0);
    }

    void timedStartDoesNotPoll()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        // Starts the timer and leaves the readers alone; pollStart() is the call that does both.
        c->timedStart();
        QVERIFY(c->timedtimer()->isActive());
        QVERIFY(!NurSim::isStreaming(dev));
        // Ends a sweep even if no polling was started with it.
        c->pollEnd();
        QVERIFY(!c->timedtimer()->isActive());
    }

    void remainingText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // Parts that are zero are left out, so 60 is "1m" and 3600 is "1h". 3725 is 3600 + 2 * 60
        // + 5 and shows all three parts.
        QTest::newRow("90") << 90 << "1m30s";
        QTest::newRow("60") << 60 << "1m";
        QTest::newRow("3725") << 3725 << "1h2m5s";
        QTest::newRow("3600") << 3600 << "1h";
        QTest::newRow("59") << 59 << "59s";
        QTest::newRow("0") << 0 << "Done";
        QTest::newRow("-1") << -1 << "Done";
    }

    void remainingText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        RavelController c;
        // A first value that no row uses, so that setting the row's own value is a change in every
        // case.
        c.setTimedremaining(7);
        c.setTimedremaining(seconds);
        QCOMPARE(c.timedremainformatted(), text);
    }

    void sweepSettings()
    {
        store(QStringLiteral("timedscan/minutes"), 3);
        store(QStringLiteral("timedscan/polling"), true);
        // The constructor reads the stored sweep settings; nothing here calls loadSettings()
        // before the checks.
        RavelController c;
        QCOMPARE(c.timedminutes(), 3);
        // Not stored above, so this is the default.
        QCOMPARE(c.timedcycles(), 2);
        QVERIFY(!c.timedpolling()); // never read back
        c.setTimedpolling(true);
        c.setTimedmaxpower(90);
        c.saveSettings();
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        QCOMPARE(s.value(QStringLiteral("timedscan/maxpower")).toInt(), 90);
        QCOMPARE(s.value(QStringLiteral("timedscan/polling")).toBool(), true);
        // saveSettings() writes the values that were not changed too, here the default minimum.
        QCOMPARE(s.value(QStringLiteral("timedscan/minpower")).toInt(), 50);

        // Loading during a sweep ends it at the next tick.
        c.timedStart();
        c.loadSettings();
        QVERIFY(!c.timedpolling());
        // loadSettings() leaves no time remaining but does not stop the timer, so code that loads
        // during a sweep must expect one more tick.
        QCOMPARE(c.timedremaining(), 0);
        c.timedUpdate();
        QVERIFY(!c.timedtimer()->isActive());
    }

    void saveReachesEveryReader()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        g_ports = {nurPort(QStringLiteral("COM3"))};
        auto c = makeController();
        c->saveSettings();
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        // The controller passes the save on to its readers, and the key for antenna 16 is written
        // although this reader lists four antennas.
        QVERIFY(s.contains(QStringLiteral("displaymode/readers/S3/antenna16")));
    }
};

RAVEL_TEST_MAIN(TestRavelController)
#include "tst_ravelcontroller.moc"
