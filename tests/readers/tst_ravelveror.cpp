// The Nordic ID driver against the simulated reader: connection,
// configuration from settings, the inventory stream, scan, nearest tag,
// tag writing and the notification path.

#include "app/qmltypes.h"
#include "common/testenv.h"
#include "app/core/ravelclock.h"
#include "readers/ravelveror.h"
#include "readersim.h"

#include <QApplication>
#include <QAtomicInt>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

// Writes a setting as if an earlier session had stored it. The serial must be that of the
// simulated device, because the reader loads the group named after it, and the call must come
// before readerconnect, which does the loading.
void store(const QString &serial, const QString &name, const QVariant &value)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.setValue(QStringLiteral("displaymode/readers/%1/%2").arg(serial, name), value);
}

// 24 hex digits, so 12 bytes, the length the tag records report as epcLen.
const char *epcA = "E2000000000000000000AAAA";
const char *epcB = "E2000000000000000000BBBB";
// In lower case, unlike the other two. Tests expect its upper-case form, which shows that
// published EPCs do not keep the case used here.
const char *epcC = "e2000000000000000000cccc";

} // namespace

// A test adds simulated devices to NurSim, connects a RavelVeror to one of them, and then compares
// the reader's properties with the state and the calls the simulator recorded. Notifications do
// not reach the reader inside the call that causes them, so stream and notification tests call
// deliver() before they check a result, while scan, search and write are finished when they
// return.
class TestRavelVeror : public QObject
{
    Q_OBJECT

private slots:
    // The simulator, the settings and the clock outlive a single test, so all three are put back
    // before each row. The fixed time makes the first element of a stream batch exactly
    // 1700000000000.
    void init()
    {
        NurSim::reset();
        TestEnv::clearSettings();
        RavelClock::setNowMs(1700000000000);
    }

    // Qt Test calls this after a failed test too, so the fixed time does not outlast the test that
    // used it.
    void cleanup() { RavelClock::useSystemTime(); }

    // Pages compare a reader's state with RavelVeror.Polling and the like.
    void stateValuesInQml()
    {
        // Has to come before the component is given its source, because the import of
        // com.merovant.ravel is resolved when the QML is compiled.
        registerReaderQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.0\nimport com.merovant.ravel 1.0\n"
                          "QtObject { property var values: [RavelVeror.Idle, RavelVeror.Scanning, "
                          "RavelVeror.Polling, RavelVeror.Writing] }",
                          QUrl());
        // create() leaves the object to the caller. Declared after the engine and the component,
        // the pointer is destroyed before them.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The numbers themselves reach QML, so reordering the enumeration would change what pages
        // compare with. The parentheses around the list keep its commas from splitting the macro's
        // arguments.
        QCOMPARE(object->property("values").toList(), (QVariantList{0, 1, 2, 3}));
    }

    // ---- connection ----

    void noUsbReader()
    {
        RavelVeror r;
        r.readerconnect(QString());
        // An empty port asks for automatic USB. That request itself succeeds without a device, so
        // the failure appears only when the driver asks whether it is connected.
        QCOMPARE(r.errormsg(), QStringLiteral("Veror: NurApiIsConnected Failed"));
        QVERIFY(!r.connected());
        QCOMPARE(r.handle(), NUR_INVALID_HANDLE);
        // handle() shows only that the reader has forgotten its handle; this shows that the
        // library has freed it.
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    void serialPort()
    {
        // The returned number identifies the simulated device in later NurSim calls. It is neither
        // the COM port nor the library handle.
        const int dev = NurSim::addSerialReader(7, ReaderSim::device(QStringLiteral("SN7")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM7"));
        QVERIFY(r.connected());
        QCOMPARE(r.connectiontype(), QStringLiteral("USB"));
        QCOMPARE(r.connectionaddress(), QStringLiteral("COM7"));
        QCOMPARE(r.serialnumber(), QStringLiteral("SN7"));
        QCOMPARE(r.devicemanufacturer(), QStringLiteral("Nordic ID"));
        QCOMPARE(r.devicetype(), QStringLiteral("Fixed"));
        QCOMPARE(r.settingspage(), QStringLiteral("PageRfidSettingsNordic.qml"));
        // The library takes a port number, so the driver cuts it out of the name: COM7 becomes 7.
        QVERIFY(NurSim::calls().contains(QStringLiteral("NurApiConnectSerialPort %1 7 115200").arg(r.handle())));
        // Connecting also writes this flag to the module. If that fails, the whole connection
        // fails, as the "op flags" row of connectFailures shows.
        QCOMPARE(NurSim::module(dev).opFlags, NUR_OPFLAGS_INVSTREAM_ZEROS);
        // Connecting enters the reader in the map from handles to readers. Reconnecting and
        // deleting must take the old entry out again, which later tests check.
        QCOMPARE(RavelVeror::readerForHandle(r.handle()), &r);
    }

    void networkAddress()
    {
        NurSim::addNetworkReader(QStringLiteral("127.0.0.5"), ReaderSim::device(QStringLiteral("NET5")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("127.0.0.5"));
        QVERIFY(r.connected());
        QCOMPARE(r.connectiontype(), QStringLiteral("Ethernet"));
        QCOMPARE(r.connectionaddress(), QStringLiteral("127.0.0.5"));
        // The address is given without a port; the driver adds 4333 itself.
        QVERIFY(NurSim::calls().contains(QStringLiteral("NurApiConnectSocket 127.0.0.5 4333")));
    }

    // Where serial ports are device paths: a serial connection all the same.
    void serialDevicePath()
    {
        NurSim::addSerialReader(QStringLiteral("/dev/ttyUSB0"), ReaderSim::device(QStringLiteral("TTY0")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(r.connected());
        QCOMPARE(r.connectiontype(), QStringLiteral("USB"));
        QCOMPARE(r.connectionaddress(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(r.serialnumber(), QStringLiteral("TTY0"));
        // A device path could also be taken for a host name, so the driver must decide before it
        // connects. Even a socket attempt that fails first would show up here.
        QVERIFY(NurSim::calls().filter(QStringLiteral("NurApiConnectSocket")).isEmpty());

        RavelVeror missing;
        missing.readerconnect(QStringLiteral("/dev/ttyUSB9"));
        QVERIFY(!missing.connected());
        QCOMPARE(missing.errormsg(), QStringLiteral("Veror: NurApiConnectSerialPort Failed"));
        // The type is set from the form of the port, so it is known after a failed attempt too.
        QCOMPARE(missing.connectiontype(), QStringLiteral("USB"));
    }

    // A second reader of this process that reaches a module another one
    // holds lets it go.
    void oneReaderPerModule()
    {
        // With sharing on, a second handle can reach the same module, so it is the driver that has
        // to notice the clash by the serial number.
        NurSim::setSharedUsb(true);
        NurSim::addUsbReader(ReaderSim::device(QStringLiteral("USB1")));
        RavelVeror first;
        first.readerconnect();
        RavelVeror second;
        second.readerconnect();
        QVERIFY(first.connected());
        QVERIFY(!second.connected());
        // The message names the reader's serial number and the address its holder uses; "-" is the
        // address of an automatic USB connection.
        QCOMPARE(second.errormsg(), QStringLiteral("Veror: reader USB1 is already connected at -"));
        // The refused reader has freed its own handle and left the holder's alone.
        QCOMPARE(NurSim::liveHandles(), 1);
        // The refusal is not remembered: once the holder lets go, the same object can connect.
        first.readerdisconnect();
        second.readerconnect();
        QVERIFY(second.connected());
    }

    void usbAutomatic()
    {
        NurSim::addUsbReader(ReaderSim::device(QStringLiteral("USB1")));
        RavelVeror r;
        r.readerconnect();
        QVERIFY(r.connected());
        QCOMPARE(r.connectionaddress(), QStringLiteral("-"));
        QCOMPARE(r.connectiontype(), QStringLiteral("USB"));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("operation");
        // True for calls made before a module is reached. Their failure is set for device 0
        // instead of the simulated device, which is not yet tied to the handle.
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("create") << "NurApiCreate" << true << "COM3" << "Veror: INVALID_HANDLE_VALUE";
        QTest::newRow("callback") << "NurApiSetNotificationCallback" << true << "COM3"
                                  << "Veror: NurApiSetNotificationCallback Failed";
        QTest::newRow("usb auto") << "NurApiSetUsbAutoConnect" << true << "COM3" << "Veror: NurApiSetUsbAutoConnect Failed";
        QTest::newRow("serial") << "NurApiConnectSerialPort" << false << "COM3" << "Veror: NurApiConnectSerialPort Failed";
        // Nothing is made to fail here: no device exists at this address, so the attempt itself
        // finds nothing.
        QTest::newRow("socket") << "" << false << "127.0.0.77" << "Veror: NurApiConnectSocket Failed";
        QTest::newRow("is connected") << "NurApiIsConnected" << false << "COM3" << "Veror: NurApiIsConnected Failed";
        // This call and the next one fail when the connection is already open, so the driver has
        // to take down a working connection and not just give up an attempt.
        QTest::newRow("op flags") << "NurApiSetModuleSetup" << false << "COM3" << "Unable to set NUR_OPFLAGS_INVSTREAM_ZEROS";
        QTest::newRow("reader info") << "NurApiGetReaderInfo" << false << "COM3" << "NurApiGetReaderInfo failed";
        // The text after COM is not a number. The result must be the same message as for a port
        // that cannot be opened, although COM3 exists.
        QTest::newRow("not a port number") << "" << false << "COMX" << "Veror: NurApiConnectSerialPort Failed";
    }

    // Every failed attempt ends disconnected, idle, with no handle left.
    void connectFailures()
    {
        QFETCH(QString, operation);
        QFETCH(bool, global);
        QFETCH(QString, port);
        QFETCH(QString, message);
        const int dev = NurSim::addSerialReader(3);
        if (operation == QLatin1String("NurApiCreate"))
            NurSim::setCreateFails(true);
        else if (!operation.isEmpty())
            NurSim::setFailure(global ? 0 : dev, operation, NUR_ERROR_GENERAL);
        RavelVeror r;
        r.readerconnect(port);
        QCOMPARE(r.errormsg(), message);
        QVERIFY(!r.connected());
        QCOMPARE(r.state(), RavelReader::Idle);
        QCOMPARE(r.handle(), NUR_INVALID_HANDLE);
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    void reconnectReleasesTheEarlierHandle()
    {
        NurSim::addSerialReader(3);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        const NUR_HANDLE first = r.handle();
        // Connects again without a disconnect in between, so readerconnect has to release the
        // first handle itself.
        r.readerconnect(QStringLiteral("COM3"));
        QVERIFY(r.connected());
        // The handles must differ for the last check to mean anything: under a reused number, the
        // lookup would find the new connection.
        QVERIFY(r.handle() != first);
        QCOMPARE(NurSim::liveHandles(), 1);
        QCOMPARE(RavelVeror::readerForHandle(first), nullptr);
    }

    void disconnect()
    {
        NurSim::addSerialReader(3);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Leaves the reader polling, so the disconnect has to bring the state back to Idle without
        // a pollEnd.
        r.pollStart();
        // Created after the connection, so the one signal counted is that of the disconnect. The
        // second disconnect below comes after the count.
        QSignalSpy connectedSpy(&r, &RavelReader::connectedChanged);
        r.readerdisconnect();
        QVERIFY(!r.connected());
        QCOMPARE(r.state(), RavelReader::Idle);
        QCOMPARE(connectedSpy.count(), 1);
        QCOMPARE(NurSim::liveHandles(), 0);
        r.readerdisconnect(); // without a handle: no library call
        QVERIFY(!r.connected());
    }

    // ---- device information ----

    void deviceKinds_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("antennas");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("page");
        QTest::newRow("STIX") << "STIX" << "1" << 1 << "STIX" << "Nordic ID" << "PageRfidSettingsNordic.qml";
        QTest::newRow("AR52") << "AR52" << "2" << 16 << "AR52" << "Nordic ID" << "PageRfidSettingsNordic.qml";
        QTest::newRow("other") << "NUR-10W" << "3" << 4 << "NUR-10W" << "Nordic ID" << "PageRfidSettingsNordic.qml";
        // For this module the driver replaces both the name and the maker, so devicename() is not
        // the name the module reported.
        QTest::newRow("own brand") << "NUR-05WL2" << "4" << 4 << "Ravel Reader" << "Merovant Ltd."
                                   << "PageRfidSettingsNordic.qml";
        // A reader without a serial number connects and is described like the others but keeps the
        // page for no reader.
        QTest::newRow("no serial") << "NUR-10W" << "" << 4 << "NUR-10W" << "Nordic ID" << "PageRfidSettingsNone.qml";
    }

    void deviceKinds()
    {
        QFETCH(QString, module);
        QFETCH(QString, serial);
        QFETCH(int, antennas);
        QFETCH(QString, name);
        QFETCH(QString, maker);
        QFETCH(QString, page);
        NurSim::addSerialReader(3, ReaderSim::device(serial, module));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(r.antennas(), antennas);
        QCOMPARE(r.devicename(), name);
        QCOMPARE(r.devicemanufacturer(), maker);
        QCOMPARE(r.serialnumber(), serial);
        QCOMPARE(r.settingspage(), page);
    }

    void firmwareEntriesOverrideTheModule()
    {
        NurSim::DeviceInfo info = ReaderSim::device(QStringLiteral("MOD"), QStringLiteral("NUR-10W"));
        // The entries between the tags are split at semicolons. The name and the serial number
        // replace NUR-10W and MOD, the empty entry between the two semicolons gives an empty key,
        // and "flag", having no equals sign, becomes its own value. Text after the closing tag is
        // not read, so "tail" must be absent.
        info.fwInfo = QStringLiteral("<FWINFO>devicename=STIX;serialnumber=FW9;;flag</FWINFO>tail=x");
        NurSim::addSerialReader(3, info);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(r.devicename(), QStringLiteral("STIX"));
        QCOMPARE(r.serialnumber(), QStringLiteral("FW9"));
        // The antenna count comes from the replaced name: STIX has 1, while NUR-10W would give 4.
        // The firmware entries therefore have to be applied before the count is chosen.
        QCOMPARE(r.antennas(), 1);
        const QVariantMap map = r.getInfo();
        QCOMPARE(map.value(QStringLiteral("flag")).toString(), QStringLiteral("flag"));
        QVERIFY(map.contains(QString()));
        QVERIFY(!map.contains(QStringLiteral("tail")));
    }

    // ---- settings and configuration ----

    void settingsReachTheModule()
    {
        const QString sn = QStringLiteral("CFG1");
        // Power entries for single antennas are sent only while this is off. Left at its initial
        // true, every entry would stay -1.
        store(sn, QStringLiteral("globalpower"), false);
        store(sn, QStringLiteral("antenna3"), true);
        store(sn, QStringLiteral("antenna1"), true);
        store(sn, QStringLiteral("antenna2"), true);
        store(sn, QStringLiteral("antennapower2"), 50);
        // A disabled antenna keeps its stored power, but the module must get -1 for it and not the
        // level of 12 percent, which is 18.
        store(sn, QStringLiteral("antennapower3"), 12);
        // Replaces the true stored above, so antenna 3 ends up disabled.
        store(sn, QStringLiteral("antenna3"), false);
        store(sn, QStringLiteral("sensitivity"), 0);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(sn));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        const NurSim::ModuleState m = NurSim::module(dev);
        // Antenna n is bit n - 1, so antennas 1 and 2 give 1 + 2 = 3.
        QCOMPARE(m.antennaMaskEx, 0x3);
        // Antenna 1 has no stored power and so uses 100 percent, which is level 0: a higher level
        // means less power.
        QCOMPARE(m.antPowerEx[0], 0);  // 100 percent
        QCOMPARE(m.antPowerEx[1], 10); // 50 percent
        QCOMPARE(m.antPowerEx[2], -1); // disabled
        for (int i = 4; i < NUR_MAX_ANTENNAS_EX; ++i)
            QCOMPARE(m.antPowerEx[i], -1);
        QCOMPARE(m.rxSensitivity, int(NUR_RXSENS_LOW));
        QVERIFY(!r.globalpower());
        QCOMPARE(r.sensitivity(), 0);
    }

    void antennaMask_data()
    {
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<int>("mask");
        // Antennas 1 and 3 are bits 0 and 2, so 1 + 4 = 5.
        QTest::newRow("1 and 3") << QList<int>{1, 3} << 5;
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("4 only") << QList<int>{4} << 8;
    }

    void antennaMask()
    {
        QFETCH(QList<int>, enabled);
        QFETCH(int, mask);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("M")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Sets all four antennas explicitly, because antenna 1 is enabled from the start and has
        // to be turned off in the rows that leave it out.
        for (int n = 1; n <= 4; ++n)
            r.setAntenna(n, enabled.contains(n));
        QCOMPARE(NurSim::module(dev).antennaMaskEx, 1); // the setters alone change nothing
        // Besides writing the settings, this sends the antenna configuration to the module.
        r.saveSettings();
        QCOMPARE(NurSim::module(dev).antennaMaskEx, mask);
    }

    void globalPowerLeavesAntennaEntries()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("G")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Under one global power even the enabled antenna 1 has -1, meaning no level of its own.
        QCOMPARE(NurSim::module(dev).antPowerEx[0], -1);
        r.setGlobalpower(false);
        r.saveSettings();
        // With global power off, the enabled antenna gets its own level, 0 for the initial 100
        // percent.
        QCOMPARE(NurSim::module(dev).antPowerEx[0], 0);
    }

    void sensitivity_data()
    {
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<int>("rx");
        // The module's codes do not rise with the sensitivity: nominal is 0, low is 1 and high is
        // 2.
        QTest::newRow("low") << 0 << 1;
        QTest::newRow("high") << 100 << 2;
        QTest::newRow("nominal") << 50 << 0;
        // Only 100 itself selects high. Values between the two ends are nominal and are not
        // rounded to the nearer one.
        QTest::newRow("almost high") << 99 << 0;
    }

    void sensitivity()
    {
        QFETCH(int, sensitivity);
        QFETCH(int, rx);
        store(QStringLiteral("S"), QStringLiteral("sensitivity"), sensitivity);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(NurSim::module(dev).rxSensitivity, rx);
    }

    void powerLevels_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("global");
        QTest::addColumn<int>("antenna");
        QTest::newRow("100") << 100 << 0 << 0;
        // A level is a step of 5 percent below full power: (100 - 50) / 5 = 10.
        QTest::newRow("50") << 50 << 10 << 10;
        // (100 - 12) / 5 is 17.6, and the two functions treat the fraction differently: the
        // transmit level is 17 and the antenna's is 18. They cannot stand in for each other.
        QTest::newRow("12") << 12 << 17 << 18;
        QTest::newRow("4") << 4 << 19 << 19;
        // The formula would give 20, but the weakest level is 19, so 0 percent does not turn the
        // transmitter off.
        QTest::newRow("0") << 0 << 19 << 19;
        // Percentages outside the range are held at its ends: 150 acts like 100, and -20 below
        // acts like 0.
        QTest::newRow("150") << 150 << 0 << 0;
        QTest::newRow("-20") << -20 << 19 << 19;
    }

    // The levels, and the records the module receives for them: the
    // transmit level from `powerpercent`, the entry of an enabled antenna
    // from its power.
    void powerLevels()
    {
        QFETCH(int, percent);
        QFETCH(int, global);
        QFETCH(int, antenna);
        QCOMPARE(RavelVeror::globalPowerLevel(percent), global);
        QCOMPARE(RavelVeror::antennaPowerLevel(percent), antenna);

        store(QStringLiteral("PL"), QStringLiteral("globalpower"), false);
        store(QStringLiteral("PL"), QStringLiteral("antennapower1"), percent);
        // Stores a power other than the one set later. The setter ignores the value it already
        // has, so without this the row for 100 would never reach the module.
        store(QStringLiteral("PL"), QStringLiteral("powerpercent"), percent == 33 ? 34 : 33);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("PL")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(NurSim::module(dev).antPowerEx[0], antenna);
        // The transmit level is sent by the setter itself, unlike the antenna entries, which need
        // a connect or saveSettings().
        r.setPowerpercent(percent);
        QCOMPARE(NurSim::module(dev).txLevel, global);
    }

    // The antenna mask and per-antenna power records for the antennas each
    // kind of device has, from stored settings.
    void antennaRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("entries"); // the first 16; the rest are -1

        QList<int> none;
        for (int i = 0; i < 16; ++i)
            none.append(-1);
        // Antenna 1 is not stored and is enabled from the start, so the mask is 1 + 2 + 8 = 0xB.
        // The levels are 0 for its 100 percent, 10 for 50 percent, -1 for the disabled antenna 3
        // and 18 for 12 percent.
        QTest::newRow("four antennas") << "NUR-10W"
                                       << QVariantMap{{"globalpower", false}, {"antenna2", true}, {"antennapower2", 50},
                                                      {"antenna4", true}, {"antennapower4", 12}, {"antenna3", false}}
                                       << 0xB
                                       << QList<int>{0, 10, -1, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // A stored false also turns off antenna 1. The mask may be 0; no other antenna is enabled
        // in its place.
        QTest::newRow("no antenna") << "NUR-10W" << QVariantMap{{"globalpower", false}, {"antenna1", false}} << 0 << none;
        // The stored antenna 2 lies beyond the one antenna of a STIX and must not set a bit. The
        // level of antenna 1 is (100 - 75) / 5 = 5.
        QTest::newRow("STIX has one antenna") << "STIX"
                                              << QVariantMap{{"globalpower", false}, {"antenna2", true}, {"antennapower1", 75}}
                                              << 0x1
                                              << QList<int>{5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // Antenna 16 is bit 15, 0x8000, and its 0 percent is held at level 19.
        QTest::newRow("AR52 antenna 16") << "AR52"
                                         << QVariantMap{{"globalpower", false}, {"antenna1", false}, {"antenna16", true},
                                                        {"antennapower16", 0}}
                                         << 0x8000
                                         << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 19};
        // The same key as above is ignored on a device with 4 antennas, leaving only antenna 1.
        QTest::newRow("antenna 16 on a four-antenna reader") << "NUR-10W"
                                                             << QVariantMap{{"globalpower", false}, {"antenna16", true}}
                                                             << 0x1
                                                             << QList<int>{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // globalpower is not stored and starts as true. The mask still follows the enabled
        // antennas, but the stored 50 percent is not sent.
        QTest::newRow("one global power") << "NUR-10W" << QVariantMap{{"antenna2", true}, {"antennapower2", 50}} << 0x3
                                          << none;
    }

    void antennaRecords()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, settings);
        QFETCH(int, mask);
        QFETCH(QList<int>, entries);
        // All keys have to be in place before the connect, which reads them and configures the
        // module in one go.
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            store(QStringLiteral("AN"), it.key(), it.value());
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("AN"), name));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        const NurSim::ModuleState m = NurSim::module(dev);
        QCOMPARE(m.antennaMaskEx, mask);
        QList<int> got;
        for (int i = 0; i < 16; ++i)
            got.append(m.antPowerEx[i]);
        QCOMPARE(got, entries);
        for (int i = 16; i < NUR_MAX_ANTENNAS_EX; ++i)
            QCOMPARE(m.antPowerEx[i], -1);
    }

    // Loading the stored power sets the property but not the module; the
    // next change does.
    void loadingPowerDoesNotApplyIt()
    {
        store(QStringLiteral("P"), QStringLiteral("powerpercent"), 40);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("P")));
        RavelVeror r;
        QSignalSpy spy(&r, &RavelReader::powerpercentChanged);
        r.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(r.powerpercent(), 40);
        // The property went from 100 to 40 without a signal, so a listener has to read the power
        // after connecting.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(NurSim::module(dev).txLevel, 0);
        // Equal to the loaded value, so the setter returns without touching the module; 40 percent
        // would have been level 12.
        r.setPowerpercent(40);
        QCOMPARE(NurSim::module(dev).txLevel, 0);
        r.setPowerpercent(50);
        QCOMPARE(NurSim::module(dev).txLevel, 10);
    }

    void powerWithoutReader()
    {
        RavelVeror r;
        r.readerdisconnect();
        // Differs from the initial 100, so the setter gets past its check for an unchanged value
        // and finds that there is no reader.
        r.setPowerpercent(30);
        QCOMPARE(r.errormsg(), QStringLiteral("Unable to change reader power setting (no reader)"));
    }

    void saveWritesEveryKey()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("STX"), QStringLiteral("STIX")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.saveSettings();
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        s.beginGroup(QStringLiteral("displaymode/readers/STX"));
        QCOMPARE(s.value(QStringLiteral("antenna1")).toBool(), true);
        // A STIX has one antenna, yet the keys of all 16 are written, the unused ones with their
        // defaults.
        QCOMPARE(s.value(QStringLiteral("antenna16")).toBool(), false);
        QCOMPARE(s.value(QStringLiteral("antennapower16")).toInt(), 100);
        QCOMPARE(s.value(QStringLiteral("rounds")).toInt(), 5);
        // Five values for the whole reader, then an enabled flag and a power for each of 16
        // antennas: 37 keys.
        QCOMPARE(s.childKeys().size(), 5 + 16 + 16);
    }

    // ---- inventory stream ----

    void pollRounds_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("sent");
        QTest::newRow("default") << 5 << 5;
        // The number of rounds sent is held between 0 and 10, so a stored 25 becomes 10 and the -3
        // below becomes 0.
        QTest::newRow("above") << 25 << 10;
        QTest::newRow("below") << -3 << 0;
    }

    void pollRounds()
    {
        QFETCH(int, rounds);
        QFETCH(int, sent);
        store(QStringLiteral("R"), QStringLiteral("rounds"), rounds);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("R")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();
        QCOMPARE(r.state(), RavelReader::Polling);
        QVERIFY(NurSim::isStreaming(dev));
        QCOMPARE(NurSim::streamRounds(dev), sent);
        r.pollEnd();
        QCOMPARE(r.state(), RavelReader::Idle);
        QVERIFY(!NurSim::isStreaming(dev));
    }

    void streamBatchAndRecords()
    {
        // Only antenna 1 is enabled from the start; the first tag is read at antenna 2.
        store(QStringLiteral("T"), QStringLiteral("antenna2"), true);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("T")));
        // The simulator counts antennas from 0 and the records count from 1, so index 1 must come
        // out as antennaId 2.
        NurSim::setTags(dev, {tag(epcA, {{1, -35}}), tag(epcC, {{0, -60}})});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();

        QStringList order;
        connect(&r, &RavelReader::epcsChanged, this, [&] { order << QStringLiteral("epcs"); });
        connect(&r, &RavelReader::tagdataChanged, this, [&] { order << QStringLiteral("tagdata"); });
        NurSim::streamCycle(dev);
        deliver();

        // One signal of each kind per round, and the EPC list first. A listener to epcsChanged
        // cannot count on the records of the same round yet.
        QCOMPARE(order, (QStringList{QStringLiteral("epcs"), QStringLiteral("tagdata")}));
        // A stream batch starts with its time in milliseconds, taken from the fixed clock. The
        // EPCs follow in the order they were read.
        QCOMPARE(r.epcs(), (QStringList{QStringLiteral("1700000000000"), QString::fromLatin1(epcA),
                                        QString::fromLatin1(epcC).toUpper()}));
        QCOMPARE(r.tagdata().size(), 2);
        const QVariantMap first = r.tagdata().first().toMap();
        QCOMPARE(first.keys().size(), 10);
        QCOMPARE(first.value(QStringLiteral("epc")).toString(), QString::fromLatin1(epcA));
        QCOMPARE(first.value(QStringLiteral("antennaId")).toInt(), 2);
        QCOMPARE(first.value(QStringLiteral("rssi")).toInt(), -35);
        // The signal strength moved up by 100: -35 gives 65.
        QCOMPARE(first.value(QStringLiteral("scaledRssi")).toInt(), 65);
        QCOMPARE(first.value(QStringLiteral("epcLen")).toInt(), 12);
        QCOMPARE(first.value(QStringLiteral("readeraddress")).toString(), QStringLiteral("COM3"));
        QCOMPARE(r.tagdata().last().toMap().value(QStringLiteral("antennaId")).toInt(), 1);

        // The buffer is emptied after each delivery; a tag still in the
        // field comes again.
        NurSim::setTags(dev, {tag(epcB)});
        NurSim::streamCycle(dev);
        deliver();
        QCOMPARE(r.epcs(), (QStringList{QStringLiteral("1700000000000"), QString::fromLatin1(epcB)}));
    }

    // Rounds of many tags never read before are published whole and in the
    // order they came, a second one waiting while the first gets its texts.
    void largeRoundsComeWholeInOrder()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("L")));
        QList<NurSim::Tag> first, second;
        QStringList firstEpcs{QStringLiteral("1700000000000")}, secondEpcs{QStringLiteral("1700000000000")};
        // Many enough that making the texts of a round takes longer than reading it, which is the
        // gap the second round has to fall into.
        for (int n = 0; n < 40000; ++n) {
            NurSim::Tag t;
            // The number makes the first 4 bytes and 8 zero bytes follow, so each tag has its own
            // 12-byte EPC, from E2000000 to E2009C3F at the front.
            t.epc = QByteArray::fromHex(QByteArray::number(0xE2000000 + n, 16) + "0000000000000000");
            t.rssi = {{0, -40 - n % 20}};
            first << t;
            firstEpcs << QString::fromLatin1(t.epc.toHex().toUpper());
            // Takes the tags 0, 3, 6 and so on into the second round, so most of its texts are
            // already known from the first.
            if (n % 3 == 0) {
                second << t;
                secondEpcs << firstEpcs.last();
            }
        }
        NurSim::Tag late = tag(epcB);
        // A tag the first round did not have, placed last, so known and new texts are mixed in one
        // round.
        second << late;
        secondEpcs << QString::fromLatin1(epcB);
        NurSim::setTags(dev, first);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();
        QSignalSpy batches(&r, &RavelReader::epcsChanged);

        NurSim::streamCycle(dev);
        NurSim::waitForNotifications();
        // Runs the waiting notification at once. The tags must be out of the module before
        // setTags() replaces them, or the first round would hold the second one's.
        QCoreApplication::sendPostedEvents(); // the first round is read
        NurSim::setTags(dev, second);
        // The second argument ends the stream with this cycle, so the reader has to start it
        // again.
        NurSim::streamCycle(dev, true);
        // Waits with the event loop running, since the rounds are published later than they are
        // read.
        QTRY_COMPARE(batches.count(), 2);
        QCOMPARE(batches.at(0).at(0).toStringList(), firstEpcs);
        QCOMPARE(batches.at(1).at(0).toStringList(), secondEpcs);
        QCOMPARE(r.epcs(), secondEpcs);
        const QVariantList records = r.tagdata();
        QCOMPARE(records.size(), second.size());
        // Index 1 of the records is tag 3. Its EPC is at index 2 of the list, where the time takes
        // index 0, and its strength is -40 - 3 = -43.
        QCOMPARE(records.at(1).toMap().value(QStringLiteral("epc")).toString(), secondEpcs.at(2));
        QCOMPARE(records.at(1).toMap().value(QStringLiteral("rssi")).toInt(), -43);
        QCOMPARE(records.last().toMap().value(QStringLiteral("epc")).toString(), QString::fromLatin1(epcB));
        QTRY_VERIFY(NurSim::isStreaming(dev)); // the stopped stream started again
    }

    // A reader let go while a round still gets its texts publishes the
    // round without taking the stream up again.
    void roundOutlivesItsHandle()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("LH")));
        QList<NurSim::Tag> tags;
        for (int n = 0; n < 40000; ++n) {
            NurSim::Tag t;
            t.epc = QByteArray::fromHex(QByteArray::number(0xE3000000 + n, 16) + "0000000000000000");
            t.rssi = {{0, -40}};
            tags << t;
        }
        NurSim::setTags(dev, tags);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();
        QSignalSpy batches(&r, &RavelReader::epcsChanged);
        // Ends the stream with this cycle, which would normally make the reader start it again.
        // The disconnect below has to prevent that.
        NurSim::streamCycle(dev, true);
        NurSim::waitForNotifications();
        QCoreApplication::sendPostedEvents(); // the round is read
        r.readerdisconnect();
        // Taken after the disconnect, so an error raised by the late round would be noticed, for
        // instance from an attempt to start a stream without a handle.
        const QString error = r.errormsg();
        QTRY_COMPARE(batches.count(), 1);
        QCOMPARE(r.errormsg(), error);
        // The 40000 tags and the time in front of them.
        QCOMPARE(batches.at(0).at(0).toStringList().size(), 40001);
        QVERIFY(!r.connected());
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    void emptyStreamAndRestart()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("E")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();
        QSignalSpy tagdata(&r, &RavelReader::tagdataChanged);
        NurSim::streamCycle(dev, true);
        QVERIFY(!NurSim::isStreaming(dev));
        deliver();
        // A round without tags is still published, with only its time, so a listener learns that
        // the field is empty.
        QCOMPARE(r.epcs(), QStringList{QStringLiteral("1700000000000")});
        // Signalled although the records were empty before and stay so.
        QCOMPARE(tagdata.count(), 1);
        QVERIFY(r.tagdata().isEmpty());
        QVERIFY(NurSim::isStreaming(dev)); // started again
        QCOMPARE(r.state(), RavelReader::Polling);
    }

    void failedCountPublishesNothing()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("F")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.pollStart();
        QSignalSpy epcs(&r, &RavelReader::epcsChanged);
        // Set after the stream has started, so it is the reading of the round that fails.
        NurSim::setFailure(dev, QStringLiteral("NurApiGetTagCount"), NUR_ERROR_GENERAL);
        NurSim::streamCycle(dev, true);
        deliver();
        QCOMPARE(epcs.count(), 0);
        QVERIFY(!NurSim::isStreaming(dev)); // no restart
        // The same failing call during scan() does disconnect; in the stream the round is dropped
        // and the connection stays.
        QVERIFY(r.connected());
    }

    void pollFailures()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("PF")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        NurSim::setFailure(dev, QStringLiteral("NurApiStartInventoryStream"), NUR_ERROR_GENERAL);
        r.pollStart();
        QCOMPARE(r.errormsg(), QStringLiteral("Veror: NurApiStartInventoryStream Failed"));
        // A stream that cannot start ends the connection, which is why pollEnd() below finds no
        // reader.
        QVERIFY(!r.connected());

        r.pollEnd();
        QCOMPARE(r.errormsg(), QStringLiteral("Veror: pollEnd Failed, Reader already disconnected"));
        QVERIFY(!r.connected()); // pollEnd does not reconnect
    }

    // ---- scan ----

    void scanDeliversPlainEpcs()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("SC")));
        NurSim::setTags(dev, {tag(epcA), tag(epcB), tag(epcC)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QSignalSpy spy(&r, &RavelReader::epcsChanged);
        QSignalSpy tagdata(&r, &RavelReader::tagdataChanged);
        // Reads the field and signals before it returns, so no deliver() is needed.
        r.scan();
        QCOMPARE(spy.count(), 1);
        const QStringList epcs = spy.first().first().toStringList();
        // Without the time element of a stream batch. A listener to the shared epcsChanged can
        // tell the two apart with batchTime().
        QCOMPARE(epcs, (QStringList{QString::fromLatin1(epcA), QString::fromLatin1(epcB),
                                    QString::fromLatin1(epcC).toUpper()}));
        QCOMPARE(tagdata.count(), 0);
        QCOMPARE(r.state(), RavelReader::Idle);

        NurSim::setTags(dev, {});
        // An empty field is a result, not an error: the signal comes with an empty list.
        r.scan();
        QCOMPARE(spy.count(), 2);
        QVERIFY(spy.last().first().toStringList().isEmpty());
    }

    void scanFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("clear") << "NurApiClearTags" << "Unable to NurApiClearTags";
        QTest::newRow("inventory") << "NurApiSimpleInventory" << "Unable to NurApiSimpleInventory";
        QTest::newRow("fetch") << "NurApiFetchTags" << "Unable to NurApiFetchTags";
        QTest::newRow("count") << "NurApiGetTagCount" << "Unable to NurApiGetTagCount";
    }

    void scanFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("SF")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Set after the connect, so the failure hits the scan itself. Each row stops it at a
        // different call, and each has its own message.
        NurSim::setFailure(dev, operation, NUR_ERROR_GENERAL);
        QSignalSpy spy(&r, &RavelReader::epcsChanged);
        r.scan();
        QCOMPARE(r.errormsg(), message);
        // Every failing step of a scan gives up the connection, and no partial list is published.
        QVERIFY(!r.connected());
        QCOMPARE(spy.count(), 0);
    }

    // ---- nearest tag ----

    void nearest_data()
    {
        QTest::addColumn<QList<int>>("strengths");
        // The index of the expected tag in the strengths, or -1 if no tag is near enough.
        QTest::addColumn<int>("winner");
        QTest::newRow("strongest") << QList<int>{-60, -30, -45} << 1;
        // A later tag has to be stronger to replace the best one so far; an equal one does not.
        QTest::newRow("tie goes to the first read") << QList<int>{-30, -30} << 0;
        // A tag is found, but -105 is below zero even after adding 100, so it does not count as
        // near.
        QTest::newRow("nothing above zero") << QList<int>{-105} << -1;
    }

    void nearest()
    {
        QFETCH(QList<int>, strengths);
        QFETCH(int, winner);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("N")));
        const QList<QByteArray> epcs = {epcA, epcB, QByteArray(epcC).toUpper()};
        QList<NurSim::Tag> field;
        for (int i = 0; i < strengths.size(); ++i)
            field.append(tag(epcs.at(i).constData(), {{0, strengths.at(i)}}));
        NurSim::setTags(dev, field);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Neither full nor initial power, so both the raise for the search and the return to level
        // 10 can be seen.
        r.setPowerpercent(50);
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QSignalSpy power(&r, &RavelReader::powerpercentChanged);
        // Drops the setup calls of connecting and of setPowerpercent(), which could otherwise be
        // taken for the raise.
        NurSim::clearCalls();

        const QString found = r.findNearestEpc();
        QCOMPARE(found, winner < 0 ? QString() : QString::fromLatin1(epcs.at(winner)));
        // A tag that is too weak gives an empty answer without a failure. An empty field does
        // signal one, as nearestWithoutTags shows.
        QCOMPARE(failed.count(), 0);
        // The full power of the search goes to the module only. The property stays at 50 and pages
        // see no change.
        QCOMPARE(power.count(), 0);
        QCOMPARE(r.powerpercent(), 50);
        QCOMPARE(NurSim::module(dev).txLevel, 10); // back to the reader's power
        // Searched at full power.
        const QStringList calls = NurSim::calls();
        // Raising and restoring the power record the same line. indexOf() finds the first, which
        // has to come before the inventory; it gives -1 if there is none.
        const int raise = calls.indexOf(QStringLiteral("NurApiSetModuleSetup %1 4").arg(r.handle()));
        const int inventory = calls.indexOf(QStringLiteral("NurApiSimpleInventory %1").arg(r.handle()));
        QVERIFY(raise >= 0 && raise < inventory);
    }

    void nearestWithoutTags()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("NT")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.setPowerpercent(20);
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QCOMPARE(r.findNearestEpc(), QString());
        QCOMPARE(r.errormsg(), QStringLiteral("invResp.numTagsMem found no tags"));
        QCOMPARE(failed.count(), 1);
        // Finding no tag is reported as a failure, but the reader stays connected, unlike after a
        // failing library call.
        QVERIFY(r.connected());
        // The power is restored on this path too: (100 - 20) / 5 = 16.
        QCOMPARE(NurSim::module(dev).txLevel, 16);
    }

    void nearestFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("clear") << "NurApiClearTags" << "Unable to NurApiClearTags";
        QTest::newRow("inventory") << "NurApiSimpleInventory" << "NurApiSimpleInventory failed";
        QTest::newRow("fetch") << "NurApiFetchTags" << "NurApiFetchTags failed";
        QTest::newRow("count") << "NurApiGetTagCount" << "NurApiGetTagCount failed";
        QTest::newRow("tag data") << "NurApiGetTagData" << "NurApiGetTagData failed";
    }

    void nearestFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("NF")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        NurSim::setFailure(dev, operation, NUR_ERROR_GENERAL);
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QSignalSpy errors(&r, &RavelReader::errormsgChanged);
        QCOMPARE(r.findNearestEpc(), QString());
        // Setting the power back afterwards may report the missing reader
        // as well.
        QCOMPARE(errors.first().first().toString(), message);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!r.connected());
    }

    // ---- writing ----

    void writeSucceeds()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("W")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.setPowerpercent(30);
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QSignalSpy complete(&r, &RavelReader::writingComplete);
        const QByteArray newEpc = QByteArray::fromHex("3E70A4B2000A01025FEE6600");
        QVERIFY(r.writeTag(QByteArray::fromHex(epcA), newEpc));
        QCOMPARE(failed.count(), 0);
        // writeTag() reports success by its return value only. The writingComplete signal is not
        // its job.
        QCOMPARE(complete.count(), 0);
        QCOMPARE(NurSim::tags(dev).first().epc, newEpc);
        const NurSim::WriteRecord w = NurSim::writes(dev).last();
        QCOMPARE(w.bank, 1);
        // Counted in words of 16 bits. The EPC bank starts with the checksum and the protocol
        // control word, so the EPC itself begins at word 2.
        QCOMPARE(w.address, 2);
        QCOMPARE(w.password, 0u);
        // The tag is chosen by its present EPC, so a neighbour in the field is not overwritten.
        QCOMPARE(w.oldEpc, QByteArray::fromHex(epcA));
        // Back at the reader's own 30 percent: (100 - 30) / 5 = 14.
        QCOMPARE(NurSim::module(dev).txLevel, 14);
        QCOMPARE(r.powerpercent(), 30);
    }

    void writeRefused()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("WR")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        r.setPowerpercent(60);
        NurSim::setFailure(dev, QStringLiteral("NurApiWriteTagByEPC"), NUR_ERROR_G2_WRITE);
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QVERIFY(!r.writeTag(QByteArray::fromHex(epcA), QByteArray::fromHex("3E70A4B2000A01025FEE6600")));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(r.errormsg(), QStringLiteral("NurApiWriteTagByEPC failed"));
        // A refused write says nothing about the connection, so the reader stays usable, and level
        // 8 below is its 60 percent again.
        QVERIFY(r.connected());
        QCOMPARE(NurSim::module(dev).txLevel, 8);
        QCOMPARE(NurSim::tags(dev).first().epc, QByteArray::fromHex(epcA));
    }

    // EPCs of every length a tag holds are written whole: 128 bits, and the
    // longer new EPC of ids above FFFF. A length the tag cannot take is
    // refused by the library or, beyond any tag, before it.
    void writeEpcLengths_data()
    {
        QTest::addColumn<QByteArray>("oldEpc");
        QTest::addColumn<QByteArray>("newEpc");
        QTest::addColumn<QString>("message"); // empty: written
        QTest::addColumn<bool>("reachesLibrary");
        const QByteArray e96 = QByteArray::fromHex(epcA);
        const QByteArray e128 = QByteArray::fromHex("E2801170000000000000000000000001");
        // User 0x12345 and device 0x10ABC: 5 digits each, 26 in all.
        const QByteArray idsAboveFFFF = QByteArray::fromHex("3E70A4B2" "12345" "10ABC" "5FEE6600");
        QTest::newRow("96 bits") << e96 << QByteArray::fromHex("3E70A4B2000A01025FEE6600") << QString() << true;
        QTest::newRow("128 bits to 96") << e128 << QByteArray::fromHex("3E70A4B2000A01025FEE6600") << QString() << true;
        QTest::newRow("96 bits to 128") << e96 << e128 << QString() << true;
        // 8 + 6 + 6 + 8 = 28 digits, 14 bytes. That is a whole number of 16-bit words, unlike the
        // 13 bytes of the row for 5-digit ids.
        QTest::newRow("ids above FFFF, 14 bytes") << e96 << QByteArray::fromHex("3E70A4B2" "123456" "10ABCD" "5FEE6600")
                                                  << QString() << true;
        QTest::newRow("longest") << e96 << QByteArray(NUR_MAX_EPC_LENGTH, '\x22') << QString() << true;
        QTest::newRow("ids above FFFF, 13 bytes") << e96 << idsAboveFFFF << "NurApiWriteTagByEPC failed" << true;
        // One byte over the limit. The driver refuses it itself with its own message, and the
        // empty EPC below as well.
        QTest::newRow("longer than any tag") << e96 << QByteArray(NUR_MAX_EPC_LENGTH + 1, '\x22')
                                             << "Veror: an EPC must be 1 to 62 bytes" << false;
        QTest::newRow("empty") << e96 << QByteArray() << "Veror: an EPC must be 1 to 62 bytes" << false;
    }

    void writeEpcLengths()
    {
        QFETCH(QByteArray, oldEpc);
        QFETCH(QByteArray, newEpc);
        QFETCH(QString, message);
        QFETCH(bool, reachesLibrary);
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("WL")));
        NurSim::Tag t;
        t.epc = oldEpc;
        t.rssi = {{0, -40}};
        NurSim::setTags(dev, {t});
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QSignalSpy failed(&r, &RavelReader::writingFailed);
        QCOMPARE(r.writeTag(oldEpc, newEpc), message.isEmpty());
        QCOMPARE(failed.count(), message.isEmpty() ? 0 : 1);
        QCOMPARE(r.errormsg(), message);
        // The simulator records an attempt even if it refuses it, so the 13-byte row has one write
        // although the tag keeps its old EPC.
        QCOMPARE(NurSim::writes(dev).size(), reachesLibrary ? 1 : 0);
        if (reachesLibrary) {
            QCOMPARE(NurSim::writes(dev).first().oldEpc, oldEpc);
            QCOMPARE(NurSim::writes(dev).first().newEpc, newEpc);
        }
        QCOMPARE(NurSim::tags(dev).first().epc, message.isEmpty() ? newEpc : oldEpc);
        QVERIFY(r.connected());

        // What was written reads back whole.
        QSignalSpy epcs(&r, &RavelReader::epcsChanged);
        r.scan();
        QCOMPARE(epcs.last().first().toStringList(),
                 QStringList{QString::fromLatin1((message.isEmpty() ? newEpc : oldEpc).toHex().toUpper())});
    }

    // ---- notifications ----

    void logNotifications_data()
    {
        QTest::addColumn<QString>("text");
        // Whether the reader is still connected after the text.
        QTest::addColumn<bool>("stays");
        QTest::newRow("connection lost") << "<E>COM_ReadDataFunction() error 22" << false;
        // Spaces around the text are ignored when it is compared.
        QTest::newRow("padded") << "  <E>COM_ReadDataFunction() error 22 " << false;
        // The same function with another error number must not end the connection.
        QTest::newRow("other error") << "<E>COM_ReadDataFunction() error 23" << true;
        QTest::newRow("chatter") << "hello" << true;
    }

    void logNotifications()
    {
        QFETCH(QString, text);
        QFETCH(bool, stays);
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("L")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // The notification carries UTF-16 text, two bytes for each character, and no terminator.
        const QByteArray data(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        NurSim::notify(r.handle(), NUR_NOTIFICATION_LOG, data);
        deliver();
        // The device is still there on COM3, so a lost connection is not simply opened again at
        // the same port.
        QCOMPARE(r.connected(), stays);
    }

    void transportLossTriesUsb()
    {
        const int dev = NurSim::addNetworkReader(QStringLiteral("127.0.0.6"), ReaderSim::device(QStringLiteral("TL")));
        RavelVeror r;
        r.readerconnect(QStringLiteral("127.0.0.6"));
        r.pollStart();
        NurSim::dropConnection(dev);
        deliver();
        QVERIFY(!r.connected());
        QCOMPARE(r.state(), RavelReader::Idle);
        // The message of the automatic USB attempt that follows the loss, the same as in
        // noUsbReader. It replaces whatever the loss itself reported.
        QCOMPARE(r.errormsg(), QStringLiteral("Veror: NurApiIsConnected Failed"));

        // With a USB reader present the retry finds it.
        NurSim::addUsbReader(ReaderSim::device(QStringLiteral("USB")));
        r.readerconnect(QStringLiteral("127.0.0.6"));
        NurSim::dropConnection(dev);
        deliver();
        QVERIFY(r.connected());
        // The reader now stands for a different device, so the serial number and the settings that
        // go with it change without a call from outside.
        QCOMPARE(r.serialnumber(), QStringLiteral("USB"));
    }

    // A notification whose reader is gone, or whose handle was freed, does
    // nothing.
    void lateNotificationsAreHarmless()
    {
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("LN")));
        NurSim::setTags(dev, {tag(epcA)});
        auto *r = new RavelVeror;
        r->readerconnect(QStringLiteral("COM3"));
        r->pollStart();
        const NUR_HANDLE h = r->handle();
        NurSim::streamCycle(dev);
        NurSim::waitForNotifications(); // posted to the reader, not yet run
        // The posted call still waits for this object. Deleting the reader must cancel it and take
        // the handle out of the map.
        delete r;
        QCOMPARE(RavelVeror::readerForHandle(h), nullptr);
        NurSim::notify(h, NUR_NOTIFICATION_INVENTORYSTREAM, QByteArray(20, '\0'));
        NurSim::notify(h, NUR_NOTIFICATION_TRDISCONNECTED, QByteArray());
        deliver();

        RavelVeror other;
        other.readerconnect(QStringLiteral("COM3"));
        QSignalSpy spy(&other, &RavelReader::epcsChanged);
        // The old handle must not be matched to the only reader left, although that one uses the
        // same port.
        NurSim::notify(h, NUR_NOTIFICATION_INVENTORYSTREAM, QByteArray(20, '\0'));
        deliver();
        QCOMPARE(spy.count(), 0);
        QVERIFY(other.connected());
    }

    // Readers come and go on the main thread while the library sends
    // notifications for their handles from its own.
    void handleMapUnderConcurrentNotifications()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("CN")));
        QAtomicInt stop(0);
        // -1 until the first reader has connected; the sender then has no handle to notify.
        QAtomicInteger<qintptr> current(-1);
        QThread *sender = QThread::create([&] {
            while (!stop.loadAcquire()) {
                const qintptr h = current.loadAcquire();
                if (h >= 0)
                    NurSim::notify(h, NUR_NOTIFICATION_INVENTORYSTREAM, QByteArray(20, '\0'));
                NurSim::waitForNotifications();
            }
        });
        sender->start();
        for (int i = 0; i < 50; ++i) {
            auto *r = new RavelVeror;
            r->readerconnect(QStringLiteral("COM3"));
            // Keeps its value after the delete below, so the sender goes on using a freed handle
            // until the next reader stores its own. Both cases of the lookup are met, a live
            // reader and none.
            current.storeRelease(r->handle());
            QCoreApplication::processEvents();
            delete r;
        }
        stop.storeRelease(1);
        // The thread uses stop and current by reference, so it has to end before they go out of
        // scope and before it is deleted.
        sender->wait();
        delete sender;
        // Runs what is still posted from the last rounds, now that no reader is left to receive
        // it.
        deliver();
        QCOMPARE(NurSim::liveHandles(), 0);
    }
};

RAVEL_TEST_MAIN(TestRavelVeror)
#include "tst_ravelveror.moc"
