// The NUR API stand-in: what the drivers rely on of it.

#include "common/testenv.h"
#include "readersim.h"

#include <QApplication>
#include <QMutex>
#include <QThread>

#include <cstddef>
#include <cstring>

// The record layouts the drivers read by offset.
static_assert(sizeof(NUR_MODULESETUP) == 260, "module setup record");
// A moved field or changed padding stops the build here, before code reading by offset could take
// the bytes of a neighbouring field.
static_assert(offsetof(NUR_MODULESETUP, txLevel) == 8, "txLevel");
static_assert(offsetof(NUR_MODULESETUP, opFlags) == 48, "opFlags");
static_assert(offsetof(NUR_MODULESETUP, antennaMaskEx) == 120, "antennaMaskEx");
static_assert(offsetof(NUR_MODULESETUP, antPowerEx) == 128, "antPowerEx");
static_assert(offsetof(NUR_MODULESETUP, rxSensitivity) == 256, "rxSensitivity");
static_assert(sizeof(NUR_READERINFO) == 352, "reader info record");
static_assert(offsetof(NUR_READERINFO, altSerial) == 64, "altSerial");
static_assert(offsetof(NUR_READERINFO, name) == 128, "name");
// With name at 128, at most 64 bytes are left for it before this field, which is 32 UTF-16 units
// with the terminator.
static_assert(offsetof(NUR_READERINFO, fccId) == 192, "fccId");
static_assert(offsetof(NUR_READERINFO, hwVersion) == 288, "hwVersion");
static_assert(offsetof(NUR_READERINFO, swVerMajor) == 320, "swVerMajor");
static_assert(offsetof(NUR_READERINFO, devBuild) == 328, "devBuild");
static_assert(offsetof(NUR_READERINFO, numGpio) == 332, "numGpio");
static_assert(offsetof(NUR_READERINFO, numAntennas) == 344, "numAntennas");
// Adjacent offsets 2 and 3 mean that rssi takes a single byte, so a wider type would break the
// layout.
static_assert(offsetof(NUR_TAG_DATA, rssi) == 2 && offsetof(NUR_TAG_DATA, scaledRssi) == 3, "rssi");
static_assert(offsetof(NUR_TAG_DATA, freq) == 4 && offsetof(NUR_TAG_DATA, pc) == 8, "freq, pc");
static_assert(offsetof(NUR_TAG_DATA, channel) == 10 && offsetof(NUR_TAG_DATA, antennaId) == 11, "channel, antenna");
// The EPC bytes start at the odd offset 13, directly after their one-byte length.
static_assert(offsetof(NUR_TAG_DATA, epcLen) == 12 && offsetof(NUR_TAG_DATA, epc) == 13, "epc");
static_assert(offsetof(NUR_INVENTORY_RESPONSE, numTagsMem) == 4, "numTagsMem is the second word");
static_assert(offsetof(NUR_INVENTORYSTREAM_DATA, stopped) == 4, "stopped is the second word");

namespace {

// One notification as the callback saw it, kept for the test thread to look at later.
struct Received {
    NUR_HANDLE handle;
    int type;
    // A deep copy of the payload, so the entry does not depend on the library's buffer after the
    // callback returns.
    QByteArray data;
    // The thread the callback ran on, which is not the thread that reads the entry.
    Qt::HANDLE thread;
};

// Guards g_received, which the callback fills on the library's thread while the tests read and
// clear it on their own.
QMutex g_mutex;
QList<Received> g_received;

// The callback given to each handle made by newHandle. It only stores what it gets, because test
// macros belong on the test thread.
void record(NUR_HANDLE h, uint32_t, int type, const void *data, int len)
{
    QMutexLocker lock(&g_mutex);
    g_received.append({h, type, QByteArray(static_cast<const char *>(data), len), QThread::currentThreadId()});
}

// Waits for the notifications sent so far and returns a copy of the list, which a test may change
// without the lock.
QList<Received> received()
{
    // The wait must come before the lock. With the mutex held, the callback could not append and
    // the wait could not end.
    NurSim::waitForNotifications();
    QMutexLocker lock(&g_mutex);
    return g_received;
}

// Registers the callback before the handle connects to anything, so the connection's own
// notification is recorded as well.
NUR_HANDLE newHandle()
{
    const NUR_HANDLE h = NurApiCreate();
    NurApiSetNotificationCallback(h, &record);
    return h;
}

} // namespace

// Each test places simulated devices with NurSim, drives them through the NurApi functions as a
// driver would, and compares return codes, the module's state or the recorded notifications.
// Handles are not freed one by one; init resets the simulation before the next test. The int casts
// give both sides of QCOMPARE the same type.
class TestNurApi : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The reset comes before the lock, so a callback still appending at that moment is not
        // held up by this thread.
        NurSim::reset();
        QMutexLocker lock(&g_mutex);
        g_received.clear();
    }

    void handles()
    {
        const NUR_HANDLE a = NurApiCreate();
        const NUR_HANDLE b = NurApiCreate();
        QVERIFY(a != NUR_INVALID_HANDLE);
        QVERIFY(a != b);
        // The exact count holds only because init dropped the handles of earlier tests.
        QCOMPARE(NurSim::liveHandles(), 2);
        QCOMPARE(NurApiFree(a), int(NUR_NO_ERROR));
        // A second free is refused and does not count again: two live handles become one, not
        // zero.
        QCOMPARE(NurApiFree(a), int(NUR_ERROR_INVALID_HANDLE));
        QCOMPARE(NurApiIsConnected(a), int(NUR_ERROR_INVALID_HANDLE));
        QCOMPARE(NurSim::liveHandles(), 1);

        // Nothing here switches this off again; the later tests rely on the reset in init to be
        // able to create handles.
        NurSim::setCreateFails(true);
        QCOMPARE(NurApiCreate(), NUR_INVALID_HANDLE);
    }

    void connecting_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("expected");
        QTest::newRow("right port and speed") << 3 << 115200 << int(NUR_NO_ERROR);
        // The two failures differ: a port without a reader is a transport error, while a reader
        // addressed at another speed does not answer in time.
        QTest::newRow("other port") << 4 << 115200 << int(NUR_ERROR_TRANSPORT);
        QTest::newRow("wrong speed") << 3 << 9600 << int(NUR_ERROR_TR_TIMEOUT);
    }

    void connecting()
    {
        QFETCH(int, port);
        QFETCH(int, baud);
        QFETCH(int, expected);
        NurSim::addSerialReader(3);
        const NUR_HANDLE h = newHandle();
        QCOMPARE(NurApiConnectSerialPort(h, port, baud), expected);
        // Compares two truth values, so a failed connect must also leave the handle unconnected.
        QCOMPARE(NurApiIsConnected(h) == NUR_NO_ERROR, expected == NUR_NO_ERROR);
    }

    // Serial ports by name: device paths, and COM names of numbered ports.
    void connectingByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("expected");
        QTest::newRow("device path") << "/dev/ttyUSB0" << 115200 << int(NUR_NO_ERROR);
        QTest::newRow("COM name") << "COM3" << 115200 << int(NUR_NO_ERROR);
        QTest::newRow("other path") << "/dev/ttyUSB1" << 115200 << int(NUR_ERROR_TRANSPORT);
        QTest::newRow("wrong speed") << "/dev/ttyUSB0" << 9600 << int(NUR_ERROR_TR_TIMEOUT);
    }

    void connectingByName()
    {
        QFETCH(QString, name);
        QFETCH(int, baud);
        QFETCH(int, expected);
        NurSim::addSerialReader(QStringLiteral("/dev/ttyUSB0"));
        NurSim::addSerialReader(3);
        const NUR_HANDLE h = newHandle();
        // The temporary UTF-8 array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QCOMPARE(NurApiConnectSerialDevice(h, name.toUtf8().constData(), baud), expected);
        QCOMPARE(NurApiIsConnected(h) == NUR_NO_ERROR, expected == NUR_NO_ERROR);
        // A path is not a port number.
        QCOMPARE(NurApiConnectSerialPort(newHandle(), 0, 115200), int(NUR_ERROR_TRANSPORT));
    }

    // USB auto-connection leaves a held USB reader alone unless the library
    // is told it may share it.
    void sharedUsb()
    {
        const int dev = NurSim::addUsbReader();
        const NUR_HANDLE first = newHandle();
        const NUR_HANDLE second = newHandle();
        QCOMPARE(NurApiSetUsbAutoConnect(first, 1), int(NUR_NO_ERROR));
        // The call succeeds although the reader is already held: success means that the request
        // was accepted, not that a connection exists.
        QCOMPARE(NurApiSetUsbAutoConnect(second, 1), int(NUR_NO_ERROR));
        QCOMPARE(NurSim::handlesOf(dev), QList<NUR_HANDLE>{first});
        NurSim::setSharedUsb(true);
        const NUR_HANDLE third = newHandle();
        QCOMPARE(NurApiSetUsbAutoConnect(third, 1), int(NUR_NO_ERROR));
        // Sharing does not connect the second handle after the fact; only the one that asks
        // afterwards joins. The parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(NurSim::handlesOf(dev), (QList<NUR_HANDLE>{first, third}));
    }

    void socketNeedsReaderPort()
    {
        const int dev = NurSim::addNetworkReader(QStringLiteral("127.0.0.2"));
        const NUR_HANDLE h = newHandle();
        // The address is right and the port wrong, then the other way round. Neither failure
        // spoils the handle, which connects on the third try.
        QVERIFY(NurApiConnectSocket(h, "127.0.0.2", 4334) != NUR_NO_ERROR);
        QVERIFY(NurApiConnectSocket(h, "127.0.0.3", 4333) != NUR_NO_ERROR);
        QCOMPARE(NurApiConnectSocket(h, "127.0.0.2", 4333), int(NUR_NO_ERROR));
        QCOMPARE(NurSim::handlesOf(dev), QList<NUR_HANDLE>{h});
        // A transport holds one connection at a time.
        const NUR_HANDLE other = newHandle();
        QCOMPARE(NurApiConnectSocket(other, "127.0.0.2", 4333), int(NUR_ERROR_TRANSPORT));
        // Freeing the handle lets the device go.
        NurApiFree(h);
        QCOMPARE(NurApiConnectSocket(other, "127.0.0.2", 4333), int(NUR_NO_ERROR));
    }

    void usbAutoConnect()
    {
        const NUR_HANDLE h = newHandle();
        QCOMPARE(NurApiSetUsbAutoConnect(h, 1), int(NUR_NO_ERROR));
        QCOMPARE(NurApiIsConnected(h), int(NUR_ERROR_TR_NOT_CONNECTED));
        // Auto-connection stays armed while no device is there, so plugging one in connects the
        // handle without another call.
        const int dev = NurSim::addUsbReader();
        QCOMPARE(NurApiIsConnected(h), int(NUR_NO_ERROR));
        QCOMPARE(NurSim::handlesOf(dev), QList<NUR_HANDLE>{h});
        // Switching it off also drops the connection it made, rather than only preventing new
        // ones.
        QCOMPARE(NurApiSetUsbAutoConnect(h, 0), int(NUR_NO_ERROR));
        QCOMPARE(NurApiIsConnected(h), int(NUR_ERROR_TR_NOT_CONNECTED));
    }

    void notificationsComeFromTheLibrarysThread()
    {
        NurSim::addSerialReader(1);
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        const QList<Received> got = received();
        // Connecting sends exactly one notification; streamNotifiesAndStops counts on this when it
        // removes the first entry.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().type, int(NUR_NOTIFICATION_TRCONNECTED));
        QCOMPARE(got.first().handle, h);
        // A driver's callback therefore runs outside the main thread and must hand its data over
        // before touching objects that live there.
        QVERIFY(got.first().thread != QThread::currentThreadId());
    }

    void moduleSetupTouchesOnlySelectedFields()
    {
        const int dev = NurSim::addSerialReader(1);
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        NUR_MODULESETUP s{};
        // Three fields are filled but only the flag for txLevel is passed, so the other two must
        // not reach the module.
        s.txLevel = 7;
        s.antennaMaskEx = 0xF;
        s.rxSensitivity = 2;
        QCOMPARE(NurApiSetModuleSetup(h, NUR_SETUP_TXLEVEL, &s, sizeof s), int(NUR_NO_ERROR));
        QCOMPARE(NurSim::module(dev).txLevel, 7);
        // Still the starting mask, with only antenna index 0 enabled, and not the 0xF from the
        // record.
        QCOMPARE(NurSim::module(dev).antennaMaskEx, 1);
        QCOMPARE(NurSim::module(dev).rxSensitivity, 0);

        NUR_MODULESETUP read{};
        // A marker value: the read asks only for txLevel, so 99 must survive the call.
        read.rxSensitivity = 99;
        QCOMPARE(NurApiGetModuleSetup(h, NUR_SETUP_TXLEVEL, &read, sizeof read), int(NUR_NO_ERROR));
        QCOMPARE(read.txLevel, 7);
        QCOMPARE(read.rxSensitivity, 99);

        s.txLevel = 20;
        QCOMPARE(NurApiSetModuleSetup(h, NUR_SETUP_TXLEVEL, &s, sizeof s), int(NUR_ERROR_PARAMETER_OUT_OF_RANGE));
        // The record still holds the refused level 20, yet the error is about the size: 100 is
        // less than the 260 bytes of the record, and this is checked before the value.
        QCOMPARE(NurApiSetModuleSetup(h, NUR_SETUP_TXLEVEL, &s, 100), int(NUR_ERROR_INVALID_PARAMETER));
        // Neither refused call changed the level set earlier.
        QCOMPARE(NurSim::module(dev).txLevel, 7);
    }

    void readerInfoAndFirmware()
    {
        NurSim::DeviceInfo info = ReaderSim::device(QStringLiteral("S-42"), QStringLiteral("AR52"));
        // Longer than the buffer below, to force a cut: 96 units hold 95 characters and the
        // terminator.
        info.fwInfo = QString(120, QLatin1Char('x'));
        NurSim::addSerialReader(1, info);
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        NUR_READERINFO ri;
        QCOMPARE(NurApiGetReaderInfo(h, &ri, sizeof ri), int(NUR_NO_ERROR));
        // fromUtf16 without a length reads up to the terminator, so the comparison also needs the
        // library to end the text properly.
        QCOMPARE(QString::fromUtf16(ri.serial), QStringLiteral("S-42"));
        QCOMPARE(QString::fromUtf16(ri.name), QStringLiteral("AR52"));

        char16_t fw[96];
        QCOMPARE(NurApiGetFWINFO(h, fw, 96), int(NUR_NO_ERROR));
        QCOMPARE(QString::fromUtf16(fw).size(), 95); // never more than the buffer
    }

    void inventorySeesEnabledAntennasOnly()
    {
        const int dev = NurSim::addSerialReader(1);
        // The first tag is heard by indexes 0 and 2, the second only by index 1. With the starting
        // mask just the first is found, and at -50.
        NurSim::setTags(dev, {ReaderSim::tag("E2000000000000000000AAAA", {{0, -50}, {2, -30}}),
                              ReaderSim::tag("E2000000000000000000BBBB", {{1, -20}})});
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);

        NUR_INVENTORY_RESPONSE resp;
        QCOMPARE(NurApiSimpleInventory(h, &resp), int(NUR_NO_ERROR));
        QCOMPARE(resp.numTagsMem, 1); // only antenna 1 (index 0) is enabled at first
        int count = -1;
        NurApiGetTagCount(h, &count);
        QCOMPARE(count, 0); // not fetched yet
        // Results come in two steps: the inventory leaves them in the module's memory, and the
        // fetch moves them to the handle's list, which the count and the tag data use.
        QCOMPARE(NurApiFetchTags(h, 1, nullptr), int(NUR_NO_ERROR));
        NurApiGetTagCount(h, &count);
        QCOMPARE(count, 1);

        NUR_MODULESETUP s{};
        // Binary 111 enables indexes 0, 1 and 2, which brings in the second tag and the stronger
        // reading of the first.
        s.antennaMaskEx = 0x7;
        NurApiSetModuleSetup(h, NUR_SETUP_ANTMASKEX, &s, sizeof s);
        // Empties the list of the first round, so the following data comes from the new mask
        // alone.
        NurApiClearTags(h);
        NurApiSimpleInventory(h, &resp);
        QCOMPARE(resp.numTagsMem, 2);
        NurApiFetchTags(h, 1, nullptr);
        NUR_TAG_DATA t;
        QCOMPARE(NurApiGetTagData(h, 0, &t), int(NUR_NO_ERROR));
        QCOMPARE(int(t.antennaId), 2); // strongest enabled antenna
        QCOMPARE(int(t.rssi), -30);
        // The scaled value here is the signal plus 100: -30 gives 70.
        QCOMPARE(int(t.scaledRssi), 70);
        QCOMPARE(int(t.epcLen), 12);
        // Two tags have the indexes 0 and 1, so 2 is the first index past the end.
        QCOMPARE(NurApiGetTagData(h, 2, &t), int(NUR_ERROR_INVALID_PARAMETER));
    }

    void streamNotifiesAndStops()
    {
        const int dev = NurSim::addSerialReader(1);
        NurSim::setTags(dev, {ReaderSim::tag("E2000000000000000000AAAA")});
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        // Ten is the highest value taken for this argument; eleven is refused and starts no
        // stream.
        QCOMPARE(NurApiStartInventoryStream(h, 11, 0, 0), int(NUR_ERROR_PARAMETER_OUT_OF_RANGE));
        QCOMPARE(NurApiStartInventoryStream(h, 10, 0, 0), int(NUR_NO_ERROR));
        NurSim::streamCycle(dev);
        // The second argument ends the stream with this cycle. Its notification is still sent and
        // carries the stopped mark.
        NurSim::streamCycle(dev, true);
        QVERIFY(!NurSim::isStreaming(dev));
        NurSim::streamCycle(dev); // no stream, no notification

        QList<Received> got = received();
        got.removeFirst(); // transport connected
        QCOMPARE(got.size(), 2);
        NUR_INVENTORYSTREAM_DATA first, second;
        // Copied into a real record because the payload is a plain byte array with no promised
        // alignment for the struct.
        std::memcpy(&first, got.at(0).data.constData(), sizeof first);
        std::memcpy(&second, got.at(1).data.constData(), sizeof second);
        QCOMPARE(got.at(0).type, int(NUR_NOTIFICATION_INVENTORYSTREAM));
        QCOMPARE(first.stopped, 0);
        QVERIFY(second.stopped != 0);
        int count = 0;
        NurApiGetTagCount(h, &count);
        QCOMPARE(count, 1); // the same tag twice stays one entry
    }

    void writeByEpc()
    {
        const int dev = NurSim::addSerialReader(1);
        NurSim::setTags(dev, {ReaderSim::tag("E2000000000000000000AAAA")});
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        const QByteArray oldEpc = QByteArray::fromHex("E2000000000000000000AAAA");
        const QByteArray newEpc = QByteArray::fromHex("3E70A4B2000A01025FEE6600");
        // Writes the new EPC to the tag that now has the old one. The 1 and 2 are bank and
        // address: in a Gen2 tag the EPC starts at word 2 of bank 1, after the checksum and the
        // protocol control word.
        auto write = [&](const QByteArray &o, const QByteArray &n) {
            return NurApiWriteTagByEPC(h, 0, 0, reinterpret_cast<const uint8_t *>(o.constData()), o.size(), 1, 2,
                                       n.size(), reinterpret_cast<const uint8_t *>(n.constData()));
        };
        QCOMPARE(write(QByteArray::fromHex("E2000000000000000000CCCC"), newEpc), int(NUR_ERROR_NO_TAG));
        // Tag memory is written in words of two bytes, so 11 bytes are refused.
        QCOMPARE(write(oldEpc, newEpc.left(11)), int(NUR_ERROR_NOT_WORD_BOUNDARY));
        // Forces the next writes to fail with this code until it is set back to 0.
        NurSim::setFailure(dev, QStringLiteral("NurApiWriteTagByEPC"), NUR_ERROR_G2_WRITE);
        QCOMPARE(write(oldEpc, newEpc), int(NUR_ERROR_G2_WRITE));
        NurSim::setFailure(dev, QStringLiteral("NurApiWriteTagByEPC"), 0);
        QCOMPARE(write(oldEpc, newEpc), int(NUR_NO_ERROR));
        QCOMPARE(NurSim::tags(dev).first().epc, newEpc);
        // Refused attempts are logged too: unknown tag, odd length, forced failure and the success
        // make four.
        QCOMPARE(NurSim::writes(dev).size(), 4);
        QCOMPARE(NurSim::writes(dev).last().bank, 1);
        QCOMPARE(NurSim::writes(dev).last().address, 2);
    }

    void discoveryAnnouncesDevices()
    {
        // The first device names no port and is announced with the default 4333; the second gives
        // its own.
        NurSim::setDiscoverable({NurSim::NetDevice{QStringLiteral("127.0.0.9")},
                                 NurSim::NetDevice{QStringLiteral("127.0.0.10"), 80}});
        const NUR_HANDLE h = newHandle();
        QCOMPARE(NurApiDiscoverDevices(h, 3000), int(NUR_NO_ERROR));
        const QList<Received> got = received();
        QCOMPARE(got.size(), 2);
        NUR_NETDEV_INFO info;
        std::memcpy(&info, got.first().data.constData(), sizeof info);
        QCOMPARE(got.first().type, int(NUR_NOTIFICATION_DEVSEARCH));
        QCOMPARE(int(info.ip[0]), 127);
        QCOMPARE(int(info.ip[3]), 9);
        QCOMPARE(info.serverPort, 4333);
        std::memcpy(&info, got.last().data.constData(), sizeof info);
        QCOMPARE(info.serverPort, 80);
    }

    void transportLossNotifies()
    {
        const int dev = NurSim::addSerialReader(1);
        const NUR_HANDLE h = newHandle();
        NurApiConnectSerialPort(h, 1, 115200);
        // The loss comes from the device side, without a disconnect call on the handle.
        NurSim::dropConnection(dev);
        QCOMPARE(NurApiIsConnected(h), int(NUR_ERROR_TR_NOT_CONNECTED));
        QCOMPARE(received().last().type, int(NUR_NOTIFICATION_TRDISCONNECTED));
    }

    void errorMessages()
    {
        char16_t buffer[128];
        QCOMPARE(NurApiGetErrorMessage(NUR_ERROR_NO_TAG, buffer, 128), int(NUR_NO_ERROR));
        QCOMPARE(QString::fromUtf16(buffer), QStringLiteral("No tag(s) found"));
        // Four units leave room for three characters and the terminator, so the message is cut
        // after the blank.
        char16_t tiny[4];
        NurApiGetErrorMessage(NUR_ERROR_NO_TAG, tiny, 4);
        QCOMPARE(QString::fromUtf16(tiny), QStringLiteral("No "));
    }
};

RAVEL_TEST_MAIN(TestNurApi)
#include "tst_nurapi.moc"
