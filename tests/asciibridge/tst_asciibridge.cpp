// The handheld reader bridge against the fake TSL reader on a
// pseudo-terminal: naming, tag merging (also with reports nobody asked for),
// the nearest tag, writes, settings and the connection's life.

#include "asciibridge/asciibridge.h"
#include "tools/fakeserialreader/fakeserialreader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Tag = FakeSerialReader::Tag;
using Tags = QList<Tag>;
using Fields = QMap<QString, QString>;
// Drives a bridge against a fake reader in the same process and checks both sides: the bridge's
// properties, signals and log lines, and the commands the fake received. Tests that need a
// connection build a Rig, queue or set what the fake will answer, call the bridge and compare.
// What the reader sends unasked arrives on another thread, so those tests wait for a log line or
// run the event loop before they look. The message handler collects log lines in a shared, locked
// list, which init() empties along with the stored settings before each test row.
Q_DECLARE_METATYPE(Tags)

namespace {

// Guards logLines, because messages are logged from the reader's thread as well as the test's.
QMutex logLock;
QStringList logLines;
// The handler that was active before, set once in initTestCase(); null until then.
QtMessageHandler previousHandler = nullptr;

// Records every message, but passes debug messages on only when RAVEL_TEST_DEBUG is set, so the
// bridge's chatter stays out of the test output while logged() still finds it.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Held only for the append. The previous handler runs after the inner block has released
        // it, so a slow handler, or one that logs itself, cannot block on this lock.
        QMutexLocker locker(&logLock);
        logLines.append(message);
    }
    if (previousHandler && (type != QtDebugMsg || qEnvironmentVariableIsSet("RAVEL_TEST_DEBUG")))
        previousHandler(type, context, message);
}

// Returns the lines so far and leaves the list empty in one locked step, so no line logged
// meanwhile is lost.
QStringList takeLog()
{
    QMutexLocker locker(&logLock);
    return std::exchange(logLines, {});
}

// Matches a whole line exactly, not a part of one.
bool logged(const QString &line)
{
    QMutexLocker locker(&logLock);
    return logLines.contains(line);
}

// Waits, running the event loop, until the log holds the line.
bool waitForLog(const QString &line, int timeoutMs = 5000)
{
    // False when the time runs out, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&] { return logged(line); }, timeoutMs);
}

// Fourteen fixed digits and the number as ten hex digits make 24 digits, the length of a 96-bit
// EPC: epc(100) ends in 0000000064. Different numbers give different EPCs, and in sorted order
// they follow the numbers.
QString epc(int i)
{
    return QStringLiteral("E2801160600002%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
}

// Every epcsChanged, from whichever thread it came (queued to this one).
struct EpcsRecorder : QObject {
    // With this object as the connection's context, a signal from another thread is queued to the
    // thread the recorder lives in. The list is then touched by one thread and needs no lock, but
    // it grows only while that thread's event loop runs.
    explicit EpcsRecorder(RavelReader *reader)
    {
        connect(reader, &RavelReader::epcsChanged, this, [this](const QStringList &list) { lists.append(list); });
    }
    // One entry per signal, each holding the whole merged list and not just what was new.
    QList<QStringList> lists;
};

// The placeholder takes the full command line, options included.
const QString noResponse = QStringLiteral("No response from the reader to \"%1\"");

} // namespace

class TestAsciiBridge : public QObject
{
    Q_OBJECT

    // A fake reader and a bridge connected to it.
    struct Rig {
        // Declared before the bridge, so it is destroyed after it: the bridge goes while its port
        // still exists.
        FakeSerialReader fake;
        AsciiBridge bridge;
        // Connects without identifying the reader, so the fake's list of commands starts empty and
        // tests can count from zero. With false, a test can set the version first and connect
        // itself.
        explicit Rig(bool connect = true)
        {
            if (connect)
                bridge.connectOnPort(fake.portName());
        }
    };

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(captureMessages); }
    // Qt Test calls this before each data row too, so neither a log line nor a stored setting
    // carries over from the row before.
    void init()
    {
        takeLog();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).clear();
    }

    void naming_data()
    {
        QTest::addColumn<Fields>("version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        const QMap<QString, QString> full{{"SerialNumber", "1128-004711"},
                                          {"Manufacturer", "TSL"},
                                          {"BluetoothAddress", "00:11:22:33:44:55"},
                                          {"FirmwareVersion", "2.4.1"},
                                          {"AsciiProtocol", "2.5"}};
        // The two known names are compared exactly and differ in more than the number: only the
        // 1128's has a space before the sign.
        QTest::newRow("1128") << full << QStringLiteral("1128 Bluetooth ® UHF RFID Reader")
                              << "PageRfidSettingsTsl.qml";
        QTest::newRow("1153") << QMap<QString, QString>{{"SerialNumber", "1153-000002"}, {"Manufacturer", "TSL"}}
                              << QStringLiteral("1153 Bluetooth® Wearable UHF RFID Reader") << "PageRfidSettingsTsl.qml";
        QTest::newRow("1129") << QMap<QString, QString>{{"SerialNumber", "1129-000003"}} << "Unknown Reader"
                              << "PageRfidSettingsTsl.qml";
        // Three digits are too few to name a model, yet the settings page is the same as for a
        // full serial number.
        QTest::newRow("short serial") << QMap<QString, QString>{{"SerialNumber", "112"}} << "Unknown Reader"
                                      << "PageRfidSettingsTsl.qml";
        // The settings page follows the serial number, not the manufacturer: this row names TSL
        // and still gets the page for no reader, while the 1129 row gives no manufacturer and gets
        // the TSL page.
        QTest::newRow("no serial") << QMap<QString, QString>{{"Manufacturer", "TSL"}} << "Unknown Reader"
                                   << "PageRfidSettingsNone.qml";
    }
    void naming()
    {
        QFETCH(Fields, version);
        QFETCH(QString, name);
        QFETCH(QString, page);
        Rig rig(false);
        // Set before connecting, because readerconnect() is what asks for the version.
        rig.fake.setVersion(version);
        QSignalSpy names(&rig.bridge, &RavelReader::devicenameChanged);
        rig.bridge.readerconnect(rig.fake.portName());
        QVERIFY(rig.bridge.connected());
        QCOMPARE(rig.bridge.connectionaddress(), rig.fake.portName());
        QCOMPARE(rig.bridge.devicename(), name);
        // One signal, although the version is asked for twice.
        QCOMPARE(names.count(), 1);
        QCOMPARE(rig.bridge.devicetype(), QStringLiteral("Portable"));
        QCOMPARE(rig.bridge.serialnumber(), version.value("SerialNumber"));
        QCOMPARE(rig.bridge.devicemanufacturer(), version.value("Manufacturer"));
        QCOMPARE(rig.bridge.settingspage(), page);
        // Identification asks twice.
        const auto commands = rig.fake.commands();
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(0).line, QStringLiteral(".vr"));
        QCOMPARE(commands.at(1).line, QStringLiteral(".vr"));

        // The map has every key; what the reader did not give is empty.
        const QMap<QString, QVariant> info = rig.bridge.getInfo();
        // Keys of getInfo() on the left, the reader's own field names on the right; they differ
        // for the manufacturer and the serial number.
        const QMap<QString, QString> keys{{"AntennaSerialNumber", "AntennaSerialNumber"},
                                          {"AsciiProtocol", "AsciiProtocol"},
                                          {"BluetoothAddress", "BluetoothAddress"},
                                          {"BootloaderVersion", "BootloaderVersion"},
                                          {"FirmwareVersion", "FirmwareVersion"},
                                          {"devicemanufacturer", "Manufacturer"},
                                          {"RadioBootloaderVersion", "RadioBootloaderVersion"},
                                          {"RadioFirmwareVersion", "RadioFirmwareVersion"},
                                          {"RadioSerialNumber", "RadioSerialNumber"},
                                          {"serialnumber", "SerialNumber"}};
        // QMap returns its keys sorted, so the lists can be compared directly, and a key too many
        // fails as well as one missing.
        QCOMPARE(info.keys(), keys.keys());
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            // Checked besides the text, because an invalid QVariant also converts to an empty
            // string.
            QCOMPARE(info.value(it.key()).type(), QVariant::String);
            QCOMPARE(info.value(it.key()).toString(), version.value(it.value(), QStringLiteral("")));
        }
    }

    // No reader on the port: connected stays false, identification gives
    // the empty texts and "Unknown Reader", nothing is thrown.
    void noReader()
    {
        AsciiBridge bridge;
        QVERIFY(!bridge.connected());
        bridge.disconnectFromPort(); // before any connection
        QVERIFY(!bridge.connected());
        // The process id makes the name one that no other running test process uses, and nothing
        // creates a file there.
        const QString port = QDir::temp().filePath(QStringLiteral("no-such-port-%1").arg(QCoreApplication::applicationPid()));
        bridge.readerconnect(port);
        QVERIFY(logged("Could Not Connect"));
        QVERIFY(!bridge.connected());
        // The address is kept even though the connection failed.
        QCOMPARE(bridge.connectionaddress(), port);
        QCOMPARE(bridge.devicename(), QStringLiteral("Unknown Reader"));
        QCOMPARE(bridge.serialnumber(), QString());
        QCOMPARE(bridge.devicemanufacturer(), QString());
        QCOMPARE(bridge.settingspage(), QStringLiteral("PageRfidSettingsNone.qml"));
        // Returns without a reader and reports the reason in the status instead.
        bridge.scan();
        QCOMPARE(bridge.status(), QStringLiteral("Terminal Registration failed! - Not connected to a reader"));
    }

    // connected follows the port; connecting again, or a new bridge after
    // the old one is gone, opens the same port again.
    void connection()
    {
        FakeSerialReader fake;
        fake.setTags({{epc(1), -50}});
        // On the heap so that the test can end this bridge's life midway and open the port with
        // another.
        auto bridge = std::make_unique<AsciiBridge>();
        QSignalSpy connected(bridge.get(), &RavelReader::connectedChanged);
        bridge->connectOnPort(fake.portName());
        QVERIFY(bridge->connected());
        // Unlike readerconnect(), connectOnPort() leaves the address at its placeholder.
        QCOMPARE(bridge->connectionaddress(), QStringLiteral("-"));
        QVERIFY(fake.commands().isEmpty()); // no identification
        bridge->disconnectFromPort();
        QVERIFY(!bridge->connected());
        // One signal for connecting and one for disconnecting.
        QCOMPARE(connected.count(), 2);

        // The second round connects while the port is already open and must end up connected
        // again.
        for (int round = 0; round < 2; ++round) {
            bridge->connectOnPort(fake.portName());
            QVERIFY2(bridge->connected(), qPrintable(takeLog().join('\n')));
        }
        bridge->scan();
        QCOMPARE(bridge->epcs(), QStringList{epc(1)});
        // One reader thread on the port: an unasked report arrives whole.
        EpcsRecorder recorder(bridge.get());
        fake.sendInventory({{epc(2), -40}, {epc(3), -40}});
        // Runs the event loop, without which the queued signal would not reach the recorder. The
        // single entry has the scanned tag first and both reported ones after it.
        QTRY_COMPARE(recorder.lists.size(), 1);
        QCOMPARE(recorder.lists.at(0), (QStringList{epc(1), epc(2), epc(3)}));

        // The old bridge must be gone before the next one opens the same port.
        bridge.reset();
        AsciiBridge next;
        next.connectOnPort(fake.portName());
        QVERIFY(next.connected());
        next.scan();
        QCOMPARE(next.epcs(), QStringList{epc(1)});

        // The reader goes away.
        fake.hangUp();
        // The hang-up is noticed on another thread, so the scan has to wait for it; otherwise it
        // could run while the bridge still counts as connected.
        QVERIFY(waitForLog("AsciiCommander: the reader hung up"));
        next.scan();
        QVERIFY(!next.connected());
        QVERIFY(next.status().startsWith("Terminal Registration failed! - "));
    }

    // Batches merge into one duplicate-free list in the order first seen,
    // emitting only when it grew.
    void merges()
    {
        Rig rig;
        const QString a = epc(0xA), b = epc(0xB), c = epc(0xC);
        const QString sixteen = QStringLiteral("1234567890123456"); // no time element here
        // Each queued batch answers one scan, in the order queued: five batches for the five scans
        // below.
        rig.fake.queueInventory({{a, -50}, {b, -50}, {a, -51}});
        rig.fake.queueInventory({{c, -50}, {b, -50}});
        rig.fake.queueInventory({{a, -50}, {c, -50}});
        rig.fake.queueInventory({});
        rig.fake.queueInventory({{sixteen, std::nullopt}});
        QSignalSpy spy(&rig.bridge, &RavelReader::epcsChanged);
        rig.bridge.scan();
        // No waiting is needed: when scan() returns, the tags of its answer are merged and the
        // signal has been sent.
        QCOMPARE(spy.count(), 1);
        // The batch was a, b, a; the repeated tag is dropped.
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{a, b}));
        rig.bridge.scan();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toStringList(), (QStringList{a, b, c}));
        rig.bridge.scan(); // nothing new
        rig.bridge.scan(); // no tag at all
        // Still two: a batch of known tags and an empty batch send no signal.
        QCOMPARE(spy.count(), 2);
        rig.bridge.scan();
        QCOMPARE(rig.bridge.epcs(), (QStringList{a, b, c, sixteen}));
        QCOMPARE(rig.fake.commands().last().line, QStringLiteral(".iv"));

        // A host's list replaces it; later batches merge into that one.
        rig.bridge.setEpcs({c, c});
        // Drops whatever setting the list recorded, so the count below belongs to the scan alone.
        // The host gave c twice, and the merged list has it once, followed by the new a.
        spy.clear();
        rig.fake.queueInventory({{c, -50}, {a, -50}});
        rig.bridge.scan();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(rig.bridge.epcs(), (QStringList{c, a}));
    }

    // EPCs of an unasked report still being collected when a scan starts
    // are kept, and so is the rest of that report.
    void unaskedReportDuringScan()
    {
        Rig rig;
        rig.fake.setTags({{epc(100), -50}, {epc(101), -50}});
        // Opens a report and leaves it unfinished, so the bridge is in the middle of it when the
        // scan starts.
        rig.fake.beginInventory({{epc(1), -50}, {epc(2), -50}, {epc(3), -50}});
        // epc(3) waits to learn whether more follow; the first two are pending.
        QVERIFY(waitForLog("SynchronousTransponder_Received: " + epc(2)));
        // Has to be a second thread, as the scan keeps this one busy. It waits until the scan's
        // command has reached the fake and then ends the report, which puts epc(4) into the time
        // of the scan.
        std::thread trigger([&] {
            if (rig.fake.waitForCommands(1))
                rig.fake.endInventory({{epc(4), -50}});
        });
        rig.bridge.scan();
        trigger.join();
        // Three tags from the start of the report, one from its end and two from the scan make
        // six; the last of them may arrive after scan() has returned.
        QTRY_COMPARE(rig.bridge.epcs().size(), 6);
        // Sorted because the order in which the two sources merge depends on timing.
        QStringList sorted = rig.bridge.epcs();
        sorted.sort();
        QCOMPARE(sorted, (QStringList{epc(1), epc(2), epc(3), epc(4), epc(100), epc(101)}));
        QCOMPARE(rig.bridge.status(), QStringLiteral("No Status"));
    }

    // Trigger pulls keep coming while the host scans: every EPC arrives
    // once.
    void unaskedReportsRaceScans()
    {
        Rig rig;
        // 40 batches of 50 give the numbers 0 to 1999, each sent once.
        constexpr int batches = 40, perBatch = 50;
        // 65535 lies above the reported numbers, so the scans add exactly one tag of their own and
        // the expected total is 2001.
        rig.fake.setTags({{epc(0xFFFF), -50}});
        std::atomic<bool> done{false};
        std::thread trigger([&] {
            for (int b = 0; b < batches; ++b) {
                Tags tags;
                for (int i = 0; i < perBatch; ++i)
                    tags.append({epc(b * perBatch + i), -60});
                rig.fake.sendInventory(tags);
                // Spreads the reports out so that scans fall between and into them.
                QThread::msleep(2);
            }
            done = true;
        });
        while (!done)
            rig.bridge.scan();
        trigger.join();
        // Reports may still be on their way when the thread has ended, so the total is waited for.
        QTRY_COMPARE(rig.bridge.epcs().size(), batches * perBatch + 1);
        const QStringList list = rig.bridge.epcs();
        // The size alone would also be right if one EPC were lost and another were listed twice;
        // comparing with the set rules that out.
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
        QCOMPARE(rig.bridge.status(), QStringLiteral("No Status"));
    }

    void unaskedBarcode()
    {
        Rig rig;
        rig.fake.sendBarcode(QStringLiteral("5012345678900"));
        // A barcode shows up in the log and, as the next check says, not among the EPCs.
        QVERIFY(waitForLog("IssueBarcodeMessage: [Sync]   Barcode: 5012345678900"));
        QVERIFY(rig.bridge.epcs().isEmpty());
    }

    // A response that lost its blank line is ended by the next one.
    void lostResponseEnd()
    {
        Rig rig;
        rig.fake.setTags({{epc(2), -50}});
        // Ends after the OK line without the blank line that closes a response, so the bridge
        // still holds it open.
        QVERIFY(rig.fake.send("CS: .iv\r\nEP: " + epc(1).toLatin1() + "\r\nOK:\r\n"));
        // Makes sure the open response has been read before the scan starts.
        QVERIFY(waitForLog("SynchronousTransponder_Received: " + epc(1)));
        rig.bridge.scan();
        QCOMPARE(rig.bridge.status(), QStringLiteral("No Status"));
        QTRY_COMPARE(rig.bridge.epcs(), (QStringList{epc(1), epc(2)}));

        // A command whose answer loses it times out; what it reported stays,
        // and the next command works.
        rig.fake.dropLineOfNextAnswer(-1);
        // The -1 above counts from the end and drops the closing blank line; nearestFailures()
        // uses -2 for the outcome line before it.
        rig.fake.setTags({{epc(3), -50}});
        rig.bridge.scan();
        // Nothing closes this answer, so the command runs into its timeout, and the status names
        // the command that failed. epc(3) had been reported by then and is kept.
        QCOMPARE(rig.bridge.status(), "Terminal Registration failed! - " + noResponse.arg(".iv"));
        QCOMPARE(rig.bridge.epcs(), (QStringList{epc(1), epc(2), epc(3)}));
        rig.fake.setTags({{epc(4), -50}});
        rig.bridge.scan();
        QCOMPARE(rig.bridge.epcs(), (QStringList{epc(1), epc(2), epc(3), epc(4)}));
    }

    // RSSI values are negative and the one closer to zero is stronger: -60 beats -75. A tie keeps
    // the earlier tag, so a later one must be strictly stronger.
    void nearest_data()
    {
        QTest::addColumn<Tags>("tags");
        QTest::addColumn<QString>("nearest");
        QTest::addColumn<int>("rssi");
        const QString a = epc(0xA), b = epc(0xB);
        QTest::newRow("stronger first") << Tags{{a, -60}, {b, -75}} << a << -60;
        QTest::newRow("equal keeps the first") << Tags{{a, -60}, {b, -60}} << a << -60;
        QTest::newRow("stronger later") << Tags{{a, -75}, {b, -60}} << b << -60;
        // -200 is what remains when no tag gave an RSSI, and it goes with an empty EPC.
        QTest::newRow("no tag") << Tags{} << QString() << -200;
        QTest::newRow("without RSSI skipped") << Tags{{a, std::nullopt}, {b, -70}} << b << -70;
        QTest::newRow("none with RSSI") << Tags{{a, std::nullopt}} << QString() << -200;
    }
    void nearest()
    {
        QFETCH(Tags, tags);
        QFETCH(QString, nearest);
        QFETCH(int, rssi);
        Rig rig;
        rig.fake.setTags(tags);
        QSignalSpy changed(&rig.bridge, &AsciiBridge::nearestChanged);
        QCOMPARE(rig.bridge.findNearestEpc(), nearest);
        QCOMPARE(rig.bridge.nearest(), nearest);
        QCOMPARE(rig.bridge.lowestEpc(), nearest);
        QCOMPARE(rig.bridge.lowestRssi(), rssi);
        // Sent once per search, also in the rows where the result is empty and so equals the value
        // before.
        QCOMPARE(changed.count(), 1);
        // The reader's default gives RSSI; the search asks at power 20.
        const auto command = rig.fake.commands().last();
        QCOMPARE(command.name, QStringLiteral(".iv"));
        // The option is not sent, as the reader reports RSSI without it.
        QVERIFY(!command.options.contains("rssi"));
        QCOMPARE(command.options.value("power"), QStringLiteral("20"));
        for (const char *on : {"fastid", "checksum", "pc", "index"})
            QCOMPARE(command.options.value(on), QStringLiteral("on"));
        // The next search starts over.
        rig.fake.setTags({{epc(0xC), -90}});
        // -90 is weaker than the RSSI of any tag in the rows, so it wins only if the earlier
        // result was cleared first.
        QCOMPARE(rig.bridge.findNearestEpc(), epc(0xC));
        QCOMPARE(rig.bridge.lowestRssi(), -90);
    }

    // A failed search never leaves the previous tag as the nearest one.
    void nearestFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        // An error from the reader or a missing outcome line leaves the status alone; only a
        // timeout or a missing connection sets it.
        QTest::newRow("reader error") << "error" << "No Status";
        QTest::newRow("outcome line lost") << "drop" << "No Status";
        QTest::newRow("silence") << "silence"
                                 << "Terminal Registration failed! - "
                + noResponse.arg(".iv -fastid on -checksum on -pc on -index on -power 20");
        QTest::newRow("not connected") << "disconnect" << "Terminal Registration failed! - Not connected to a reader";
    }
    void nearestFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, status);
        Rig rig;
        rig.fake.setTags({{epc(0xA), -60}});
        // Gives the bridge a nearest tag, so that the failed search has something to clear.
        QCOMPARE(rig.bridge.findNearestEpc(), epc(0xA));
        if (how == "error")
            rig.fake.failNext("005", "No transponder found");
        else if (how == "drop")
            rig.fake.dropLineOfNextAnswer(-2);
        else if (how == "silence")
            rig.fake.silenceNext();
        else
            rig.bridge.disconnectFromPort();
        // Made after the first search, so the single signal expected below is the failed search's.
        QSignalSpy changed(&rig.bridge, &AsciiBridge::nearestChanged);
        QCOMPARE(rig.bridge.findNearestEpc(), QString());
        QCOMPARE(rig.bridge.nearest(), QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.bridge.status(), status);
    }

    void write()
    {
        Rig rig;
        const QByteArray oldTag = QByteArray::fromHex("e2801160600002a0b0c0d0e0");
        const QByteArray newTag = QByteArray::fromHex("e28011606000020000000001");
        const QString other = QStringLiteral("E28011606000020000000099");
        // The other tag comes first, so a write that ignored the selection and took the first tag
        // would be caught by the two checks on the tags.
        rig.fake.setTags({{other, -50}, {QString::fromLatin1(oldTag.toHex()).toUpper(), -50}});
        QVERIFY(rig.bridge.writeTag(oldTag, newTag));
        QCOMPARE(rig.fake.tags().at(1).epc, QString::fromLatin1(newTag.toHex()).toUpper());
        QCOMPARE(rig.fake.tags().at(0).epc, other);
        const auto command = rig.fake.commands().last();
        QCOMPARE(command.name, QStringLiteral(".wr"));
        // The numbers follow from the 12-byte EPCs. The data is counted in 16-bit words, so length
        // is 6, while the selection is counted in bits, so sellength is 96. Offset 2 and seloffset
        // 32 are the same place, two words into the EPC bank, where the EPC itself begins after
        // the checksum and control words.
        const QMap<QString, QString> expected{{"bank", "epc"},
                                              {"data", QString::fromLatin1(newTag.toHex())},
                                              {"length", "6"},
                                              {"offset", "2"},
                                              {"power", "29"},
                                              {"selbank", "epc"},
                                              {"seldata", QString::fromLatin1(oldTag.toHex())},
                                              {"sellength", "96"},
                                              {"seloffset", "32"}};
        // Compares the whole map, so an option too many fails as well.
        QCOMPARE(command.options, expected);
        // The log has the EPC in upper case as the reader reports it, while the command carries
        // lower case.
        QVERIFY(logged("WriteTransponder_Received: " + QString::fromLatin1(oldTag.toHex()).toUpper()));
        QCOMPARE(rig.bridge.status(), QStringLiteral("No Status"));
    }

    void writeFailures_data()
    {
        QTest::addColumn<QByteArray>("oldEpc");
        QTest::addColumn<QByteArray>("newEpc");
        QTest::addColumn<QString>("how");
        // Whether the command may reach the reader at all: the refusals and the missing connection
        // must stop before anything is sent.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("status");
        const QByteArray tag = QByteArray::fromHex("e2801160600002a0b0c0d0e0");
        const QByteArray fresh = QByteArray::fromHex("e28011606000020000000001");
        QTest::newRow("empty old EPC") << QByteArray() << fresh << "" << false
                                       << "TSL Write Tag refused - no old EPC to select the tag by";
        // 12 bytes and 2 more make 14.
        QTest::newRow("longer new EPC") << tag << fresh + QByteArray::fromHex("0001") << "" << false
                                        << "TSL Write Tag refused - the new EPC has 14 bytes, the old one 12";
        QTest::newRow("shorter new EPC") << tag << fresh.left(10) << "" << false
                                         << "TSL Write Tag refused - the new EPC has 10 bytes, the old one 12";
        // Both are 5 bytes, so the length comparison passes. Their 10 hex digits are not a
        // multiple of the 4 in a word, which the next check catches.
        QTest::newRow("odd length") << tag.left(5) << fresh.left(5) << "" << false
                                    << "TSL Write Tag failed! - Data of 10 hex digits is not a whole number of words";
        // Old and new are swapped, so the selection names an EPC the fake does not have. The
        // command goes out, the write returns false and the status stays as it was.
        QTest::newRow("no such tag") << fresh << tag << "" << true << "No Status";
        QTest::newRow("reader error") << tag << fresh << "error" << true << "No Status";
        QTest::newRow("not connected") << tag << fresh << "disconnect" << false
                                       << "TSL Write Tag failed! - Not connected to a reader";
    }
    void writeFailures()
    {
        QFETCH(QByteArray, oldEpc);
        QFETCH(QByteArray, newEpc);
        QFETCH(QString, how);
        QFETCH(bool, sent);
        QFETCH(QString, status);
        Rig rig;
        const QString tag = QStringLiteral("E2801160600002A0B0C0D0E0");
        rig.fake.setTags({{tag, -50}});
        if (how == "error")
            rig.fake.failNext("007", "Transponder memory locked");
        else if (how == "disconnect")
            rig.bridge.disconnectFromPort();
        QVERIFY(!rig.bridge.writeTag(oldEpc, newEpc));
        QCOMPARE(rig.bridge.status(), status);
        QCOMPARE(rig.fake.tags().at(0).epc, tag);
        // An exact count works because the Rig connected without asking for the version.
        QCOMPARE(rig.fake.commands().size(), sent ? 1 : 0);
        if (how == "error") {
            // The reader's message and error code go to the log; the status does not show them.
            QVERIFY(logged("Messages: Transponder memory locked"));
            QVERIFY(logged("ErrorCode: 007"));
            QVERIFY(logged("LastCommandLine: " + rig.fake.commands().at(0).line));
        }
    }

    void loadSettings()
    {
        AsciiBridge bridge;
        QSignalSpy display(&bridge, &RavelReader::displaymodeactiveChanged);
        QSignalSpy global(&bridge, &RavelReader::globalpowerChanged);
        QSignalSpy power(&bridge, &RavelReader::powerpercentChanged);
        // With an empty store the defaults apply: display mode and global power on, power at 100
        // and antenna 1 on.
        bridge.loadSettings();
        QVERIFY(bridge.displaymodeactive());
        QVERIFY(bridge.globalpower());
        QCOMPARE(bridge.powerpercent(), 100);
        QVERIFY(bridge.getAntenna(1));

        // Before the serial number is known the keys carry "-".
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("displaymode/readers/-/displaymodeactive", false);
        settings.setValue("displaymode/readers/-/globalpower", false);
        settings.setValue("displaymode/readers/-/powerpercent", 35);
        settings.setValue("displaymode/readers/-/antenna1", false);
        // Each stored value is the opposite of its default or far from it, so a key that was not
        // read would show.
        bridge.loadSettings();
        QVERIFY(!bridge.displaymodeactive());
        QVERIFY(!bridge.globalpower());
        QCOMPARE(bridge.powerpercent(), 35);
        QVERIFY(!bridge.getAntenna(1));
        // Loading changes the values without a signal, even on the second call, where three of the
        // watched ones differ from before.
        QCOMPARE(display.count() + global.count() + power.count(), 0);
    }

    // A serial number from the reader names one settings group and no other.
    void saveSettingsHostileSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("group");
        // Letters, digits, hyphen and underscore are kept; in the rows below each other character
        // becomes one underscore.
        QTest::newRow("plain") << "1128-00_42" << "1128-00_42";
        // The seven characters between 1128 and General turn into seven underscores, so no slash
        // is left to open another group.
        QTest::newRow("climbs groups") << "1128/../../General" << "1128_______General";
        QTest::newRow("backslash and spaces") << "1153\\x y=z" << "1153_x_y_z";
        QTest::newRow("non-latin") << QStringLiteral("1128\u00e9") << "1128_";
    }
    void saveSettingsHostileSerial()
    {
        QFETCH(QString, serial);
        QFETCH(QString, group);
        Rig rig(false);
        rig.fake.setVersion({{"SerialNumber", serial}});
        rig.bridge.readerconnect(rig.fake.portName());
        // The serial number itself is reported unchanged; only the settings key is altered.
        QCOMPARE(rig.bridge.serialnumber(), serial);
        rig.bridge.setPowerpercent(40);
        rig.bridge.setGlobalpower(false);
        rig.bridge.saveSettings();
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        // Reads the whole store, which init() emptied, so a key written outside the expected group
        // would appear here and fail the comparison.
        QStringList keys = settings.allKeys();
        keys.sort();
        const QString prefix = "displaymode/readers/" + group + "/";
        QCOMPARE(keys, (QStringList{prefix + "antenna1", prefix + "displaymodeactive", prefix + "globalpower",
                                    prefix + "powerpercent"}));
        QCOMPARE(settings.value(prefix + "powerpercent").toInt(), 40);
        // Saving writes an antenna without an entry as false, whereas loading from a store that
        // lacks the key gives true.
        QCOMPARE(settings.value(prefix + "antenna1").toBool(), false); // never set: no entry

        // A second bridge without a reader: the serial number alone must lead it to the same group
        // and the saved values.
        AsciiBridge again;
        again.setSerialnumber(serial);
        again.loadSettings();
        QCOMPARE(again.powerpercent(), 40);
        QVERIFY(!again.globalpower());
        QVERIFY(again.displaymodeactive());
    }

    // The two setters differ: setNearest() signals on every call, setStatus() only when the text
    // changes.
    void ownSetters()
    {
        AsciiBridge bridge;
        QSignalSpy nearest(&bridge, &AsciiBridge::nearestChanged);
        QSignalSpy status(&bridge, &AsciiBridge::statusChanged);
        bridge.setNearest(QString());
        QCOMPARE(nearest.count(), 1); // also unchanged
        bridge.setStatus(QStringLiteral("No Status"));
        // No signal, because "No Status" is the text a new bridge starts with.
        QCOMPARE(status.count(), 0);
        bridge.setStatus(QStringLiteral("x"));
        QCOMPARE(status.count(), 1);
        QVERIFY(logged("status: x"));
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Must be set before the first QSettings is used, which looks up its directory from it. init()
    // clears the program's settings before every row, so without this redirection the tests would
    // wipe the settings of whoever runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // Needed for the event loop that the waits and queued signals rely on. It is made after the
    // temporary directory and so destroyed before that is removed.
    QCoreApplication app(argc, argv);
    TestAsciiBridge tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_asciibridge.moc"
