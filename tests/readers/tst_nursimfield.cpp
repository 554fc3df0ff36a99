// The simulated readers driven from a JSON field file: readers of each kind,
// tags that are added, removed and moved while a stream runs, reloads, bad
// files, and the demo field that matches the local server's demo data.

#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/ravelveror.h"
#include "readersim.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using ReaderSim::deliver;

namespace {

// Three 96-bit EPCs that differ only in the last digit, so a mix-up shows in a failed comparison.
const char *epcA = "E28011700000000000000001";
const char *epcB = "E28011700000000000000002";
const char *epcC = "E28011700000000000000003";

// A tag entry as the field file has it. Antennas count from 1 here, unlike the tags handed
// directly to NurSim, whose antennas count from 0.
QJsonObject tagAt(const char *epc, int antenna, int rssi = -50)
{
    return QJsonObject{{"epc", epc}, {"antenna", antenna}, {"rssi", rssi}};
}

// Replaces the whole file. It is closed when f goes out of scope, so the content is there before
// the caller has it loaded.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write returns -1 on an error, so that case gives false as well.
    return f.write(content) == content.size();
}

// The default interval of 10 is the smallest the loader accepts, which keeps the streaming tests
// quick.
bool writeField(const QString &path, const QJsonArray &readers, int interval = 10)
{
    return writeFile(path, QJsonDocument(QJsonObject{{"interval", interval}, {"readers", readers}}).toJson());
}

QJsonObject serialReader(const QString &port, const QString &serial, const QJsonArray &tags = {})
{
    return QJsonObject{{"connection", "serial"}, {"port", port}, {"serial", serial}, {"tags", tags}};
}

// The latest records of a reader as "EPC@antenna", in delivery order.
QStringList seen(const RavelReader &r)
{
    QStringList out;
    // The antenna is part of the text so that a tag moved to another antenna gives a different
    // list.
    for (const QVariant &v : r.tagdata()) {
        const QVariantMap m = v.toMap();
        out.append(QStringLiteral("%1@%2").arg(m.value("epc").toString()).arg(m.value("antennaId").toInt()));
    }
    return out;
}

// Runs one scan and returns the EPCs it published last. The spy is read straight after the call
// with no event processing between, so only signals sent during scan count; none at all gives an
// empty list.
QStringList scanned(RavelReader &r)
{
    QSignalSpy spy(&r, &RavelReader::epcsChanged);
    r.scan();
    return spy.isEmpty() ? QStringList() : spy.last().first().toStringList();
}

} // namespace

// The tests write a field file, load it and look at the simulated readers through a RavelVeror or
// the controller. For a change they rewrite the file and call checkFieldFile, which takes it in at
// once; only watchedByTheLibrary waits for the library to notice. The file and all simulated
// readers belong to one test, while the directory lasts for the whole class.
class TestNurSimField : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The current test's field file, named after the test function by init.
    QString m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Registers the state type by name, so that its values can be carried in queued signals
        // and spies.
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
    }

    void init()
    {
        NurSim::reset();
        TestEnv::clearSettings();
        m_path = m_dir.filePath(QStringLiteral("field-%1.json").arg(QTest::currentTestFunction()));
        // Data rows of one function share a file name, so what the previous row wrote has to go.
        // watchedByTheLibrary also needs to start without a file.
        QFile::remove(m_path);
    }

    void cleanup()
    {
        NurSim::reset();
        RavelClock::useSystemTime();
    }

    // Every kind of reader the file describes can be connected to; the
    // serial ones are listed as the system would list them.
    void readersOfEachKind()
    {
        // The order matters for the last entry, which has no serial number and is later known by
        // its position, the fifth.
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcA, 1)}),
                                    serialReader("/dev/ttyUSB0", "FT0", {tagAt(epcB, 1)}),
                                    QJsonObject{{"connection", "usb"}, {"serial", "FU1"}, {"name", "STIX"}},
                                    QJsonObject{{"connection", "network"}, {"address", "127.0.0.9"}, {"serial", "FN9"},
                                                {"tags", QJsonArray{tagAt(epcC, 1)}}},
                                    QJsonObject{{"connection", "network"}, {"address", "127.0.0.10"},
                                                {"discoverable", false}}}));
        QString error;
        QVERIFY2(NurSim::loadFieldFile(m_path, &error), qPrintable(error));

        const QList<NurSim::SerialPort> ports = NurSim::serialPorts();
        QCOMPARE(ports.size(), 2);
        // The list does not follow the file, which names COM3 first.
        QCOMPARE(ports.at(0).portName, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ports.at(1).portName, QStringLiteral("COM3"));
        QCOMPARE(ports.at(1).manufacturer, QStringLiteral("NUR Module"));

        RavelVeror com3;
        com3.readerconnect(QStringLiteral("COM3"));
        QCOMPARE(com3.serialnumber(), QStringLiteral("F3"));
        QCOMPARE(scanned(com3), QStringList{QString::fromLatin1(epcA)});
        RavelVeror tty;
        tty.readerconnect(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(scanned(tty), QStringList{QString::fromLatin1(epcB)});
        RavelVeror usb;
        // Without an address the USB reader is taken.
        usb.readerconnect();
        QCOMPARE(usb.serialnumber(), QStringLiteral("FU1"));
        QCOMPARE(usb.antennas(), 1);
        RavelVeror net;
        net.readerconnect(QStringLiteral("127.0.0.9"));
        QCOMPARE(net.connectiontype(), QStringLiteral("Ethernet"));
        QCOMPARE(net.serialnumber(), QStringLiteral("FN9"));
        RavelVeror hidden;
        // Not being discoverable only keeps a reader out of the search; it still answers at its
        // address.
        hidden.readerconnect(QStringLiteral("127.0.0.10"));
        QCOMPARE(hidden.serialnumber(), QStringLiteral("SIM0005")); // by position

        // The controller finds the serial readers in the port list and the
        // discoverable network reader.
        RavelController::setSerialPortLister({});
        // A transport holds one connection, so these four must let go before the controller can
        // have the readers. The USB reader stays held and is not among the expected keys.
        com3.readerdisconnect();
        tty.readerdisconnect();
        net.readerdisconnect();
        hidden.readerdisconnect();
        RavelController c;
        deliver();
        // The keys come in text order: the slash sorts before digits, and digits before letters.
        QCOMPARE(c.registeredReaders().keys(),
                 (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("127.0.0.9"), QStringLiteral("COM3")}));
        QCOMPARE(c.primaryReader(), c.reader(QStringLiteral("/dev/ttyUSB0")));
    }

    // Tags are added, removed and moved while the stream runs; the reader
    // keeps its connection through the reload.
    void fieldChangesWhileStreaming()
    {
        // A reader starts with antenna 1 only. The setting is stored under the serial number F3
        // and must exist before the connection, or the tag on antenna 2 would not be seen.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("displaymode/readers/F3/antenna2", true);
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcA, 1, -40), tagAt(epcB, 2, -60)})}));
        QVERIFY(NurSim::loadFieldFile(m_path));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Kept for comparison after the reload: an unchanged handle shows that the reader was not
        // replaced.
        const NUR_HANDLE handle = r.handle();
        r.pollStart();
        const QString a = QString::fromLatin1(epcA);
        const QString b = QString::fromLatin1(epcB);
        const QString c = QString::fromLatin1(epcC);
        // Stream records arrive in their own time, so the list is polled until it matches, for at
        // most ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(seen(r), (QStringList{a + "@1", b + "@2"}), 10000);

        // One edit with all three changes: A goes, B moves from antenna 2 to 1, and C appears on
        // antenna 2.
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcB, 1, -45), tagAt(epcC, 2, -70)})}));
        NurSim::checkFieldFile();
        QTRY_COMPARE_WITH_TIMEOUT(seen(r), (QStringList{b + "@1", c + "@2"}), 10000);
        QVERIFY(r.connected());
        QCOMPARE(r.handle(), handle);
        QCOMPARE(r.state(), RavelReader::Polling);
        r.pollEnd();
    }

    // A reader taken out of the file loses its connection; one put back is
    // there to connect to again.
    void readerTakenOut()
    {
        const QJsonObject net{{"connection", "network"}, {"address", "127.0.0.9"}, {"serial", "FN9"}};
        QVERIFY(writeField(m_path, {net, serialReader("COM3", "F3")}));
        QVERIFY(NurSim::loadFieldFile(m_path));
        RavelVeror r;
        r.readerconnect(QStringLiteral("127.0.0.9"));
        QVERIFY(r.connected());
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3")}));
        NurSim::checkFieldFile();
        // The loss is reported from the library's thread, so the reader learns of it only once the
        // notification has been delivered here.
        deliver();
        QVERIFY(!r.connected());

        QVERIFY(writeField(m_path, {net, serialReader("COM3", "F3")}));
        // Putting the entry back only makes the reader available; the connection needs the
        // explicit call that follows.
        NurSim::checkFieldFile();
        r.readerconnect(QStringLiteral("127.0.0.9"));
        QVERIFY(r.connected());
    }

    // Each row holds a file content and a part of the message expected for it. Readers and tags
    // are counted from 1 in these messages.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // Wraps a reader list in the outer object, so a row shows only the part that is wrong.
        auto readers = [](const QByteArray &list) { return QByteArray("{\"readers\": [") + list + "]}"; };
        QTest::newRow("not JSON") << QByteArray("{\"readers\": [") << "not valid JSON";
        QTest::newRow("a list") << QByteArray("[]") << "must hold one JSON object";
        QTest::newRow("no readers") << QByteArray("{}") << "\"readers\" must be a list";
        // One field out of range is enough to refuse a file whose reader list is valid.
        QTest::newRow("interval") << QByteArray("{\"interval\": 5, \"readers\": []}") << "\"interval\" must be a whole number from 10";
        QTest::newRow("connection") << readers("{\"connection\": \"bluetooth\"}")
                                    << "reader 1: \"connection\" must be \"serial\", \"usb\" or \"network\"";
        QTest::newRow("port name") << readers("{\"connection\": \"serial\", \"port\": \"ttyUSB0\"}")
                                   << "reader 1: \"port\" must be a COM port";
        QTest::newRow("COM number") << readers("{\"connection\": \"serial\", \"port\": \"COMX\"}")
                                    << "COM must be followed by a port number";
        QTest::newRow("address") << readers("{\"connection\": \"network\", \"address\": \"reader.local\"}")
                                 << "\"address\" must be an IPv4 address";
        QTest::newRow("same port") << readers("{\"connection\": \"serial\", \"port\": \"COM3\"},"
                                              "{\"connection\": \"serial\", \"port\": \"COM3\"}")
                                   << "reader 2: another reader has the same port";
        // Three digits are within 2 to 124 but do not make whole bytes.
        QTest::newRow("odd EPC") << readers("{\"connection\": \"usb\", \"tags\": [{\"epc\": \"ABC\"}]}")
                                 << "reader 1, tag 1: \"epc\" must be 2 to 124 hexadecimal digits";
        QTest::newRow("not hex") << readers("{\"connection\": \"usb\", \"tags\": [{\"epc\": \"XY\"}]}")
                                 << "reader 1, tag 1: \"epc\"";
        // EPCs are compared without regard to case, and the message shows the upper-case form.
        QTest::newRow("EPC twice") << readers("{\"connection\": \"usb\", \"tags\": [{\"epc\": \"AB12\"}, {\"epc\": \"ab12\"}]}")
                                   << "reader 1, tag 2: EPC AB12 is listed twice";
        QTest::newRow("antenna 0") << readers("{\"connection\": \"usb\", \"tags\": [{\"epc\": \"AB12\", \"antenna\": 0}]}")
                                   << "\"antenna\" must be a whole number from 1 to 32";
        // The signal has to fit a signed byte, so 200 is too large.
        QTest::newRow("rssi") << readers("{\"connection\": \"usb\", \"tags\": [{\"epc\": \"AB12\", \"rssi\": 200}]}")
                              << "\"rssi\" must be a whole number from -128 to 127";
        QTest::newRow("serial as number") << readers("{\"connection\": \"usb\", \"serial\": 7}") << "\"serial\" must be text";
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QVERIFY(writeFile(m_path, content));
        QString got;
        QVERIFY(!NurSim::loadFieldFile(m_path, &got));
        QVERIFY2(got.contains(error), qPrintable(got));
        // A refused file adds nothing, not even its good entries: in the row with the same port
        // twice, the first reader is valid but must not appear.
        QVERIFY(NurSim::serialPorts().isEmpty());
    }

    // A half-written or broken edit leaves the readers as they were; the
    // next good content is taken.
    void brokenEditKeepsTheReaders()
    {
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcA, 1)})}));
        QVERIFY(NurSim::loadFieldFile(m_path));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        // Cut off in the middle of a key, as a reader might find a file that is still being
        // written.
        QVERIFY(writeFile(m_path, "{\"readers\": [{\"connection\": \"serial\", \"po"));
        NurSim::checkFieldFile();
        // A vanished file is treated like a broken one: the check leaves the connected reader and
        // its tag alone.
        QFile::remove(m_path);
        NurSim::checkFieldFile();
        deliver();
        QVERIFY(r.connected());
        QCOMPARE(scanned(r), QStringList{QString::fromLatin1(epcA)});

        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcC, 1)})}));
        NurSim::checkFieldFile();
        // The same connection now reads the new tag, so the two failed checks did not stop later
        // reloads.
        QCOMPARE(scanned(r), QStringList{QString::fromLatin1(epcC)});
    }

    // The library notices changes by itself, also a file that appears only
    // after the start.
    void watchedByTheLibrary()
    {
        QString error;
        // Loading fails as there is no file yet, but the path stays watched, and the 20 sets how
        // often it is looked at.
        QVERIFY(!NurSim::loadFieldFile(m_path, &error, 20));
        QVERIFY(error.startsWith(QLatin1String("cannot be read")));
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcA, 1)})}));
        // No checkFieldFile here: the port can only appear if the library finds the file by
        // itself.
        QTRY_COMPARE_WITH_TIMEOUT(NurSim::serialPorts().size(), 1, 10000);
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM3"));
        QVERIFY(writeField(m_path, {serialReader("COM3", "F3", {tagAt(epcA, 1), tagAt(epcB, 1)})}));
        // The expression is evaluated again on every try, so each try is a new scan until the
        // second tag turns up.
        QTRY_COMPARE_WITH_TIMEOUT(scanned(r).size(), 2, 10000);
    }

    // The demo field loads, names the server's demo EPCs, and is what the
    // demo uses when the environment names it.
    void demoField()
    {
        const QString path = QStringLiteral(RAVEL_SOURCE_DIR "/platform/nurapi/demo-field.json");
        QString error;
        QVERIFY2(NurSim::loadFieldFile(path, &error), qPrintable(error));
        // The file is also parsed here directly, so the checks on its EPCs do not depend on the
        // loader.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray readers = QJsonDocument::fromJson(f.readAll()).object().value("readers").toArray();
        // Counted because the loops would pass without checking anything if the lists were empty.
        int tags = 0;
        for (const QJsonValue &reader : readers) {
            for (const QJsonValue &t : reader.toObject().value("tags").toArray()) {
                QVERIFY(t.toObject().value("epc").toString().startsWith(QLatin1String("E28011700000")));
                ++tags;
            }
        }
        QVERIFY(tags >= 20);

        // Every EPC is a live tagged item of the local server's demo data at
        // location 1, where its demo device stands.
        if (DevServerProcess::available()) {
            // Declared outside both blocks, since the database the server leaves behind is opened
            // after the server object is gone.
            QTemporaryDir serverDir;
            {
                DevServerProcess server;
                QVERIFY2(server.start(serverDir.path()), qPrintable(server.errorString()));
                // Starting the server is enough to create its demo data; it is stopped before the
                // test opens the same database file.
                server.stop();
            }
            {
                // A connection name of its own keeps this apart from the application's default
                // database.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demostore"));
                db.setDatabaseName(serverDir.filePath(QStringLiteral("devserver-store/devserver.db")));
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Prepared once and run for each EPC; every round binds a new value to the single
                // placeholder.
                QVERIFY(q.prepare(QStringLiteral("SELECT pi.location_id FROM transponders t JOIN productinstances pi "
                                                 "ON pi.transponder_id = t.transponder_id WHERE t.epc = ? AND t.status = 0")));
                for (const QJsonValue &reader : readers) {
                    for (const QJsonValue &t : reader.toObject().value("tags").toArray()) {
                        const QString epc = t.toObject().value("epc").toString();
                        q.addBindValue(epc);
                        QVERIFY(q.exec());
                        // No row means that the EPC is unknown to the server or its transponder is
                        // not live; the message then names it.
                        QVERIFY2(q.next(), qPrintable(epc));
                        QCOMPARE(q.value(0).toInt(), 1);
                    }
                }
            }
            // Only after the block has ended, because Qt wants no database or query object still
            // using a connection when it is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("demostore"));
        }

        // Clears the readers loaded above, so the ones found next can only come from installDemo.
        NurSim::reset();
        qputenv("RAVEL_SIMULATED_READER_FILE", path.toUtf8());
        NurSim::installDemo();
        // Unset directly after its use, as the environment belongs to the whole process and would
        // reach later code.
        qunsetenv("RAVEL_SIMULATED_READER_FILE");
        QCOMPARE(NurSim::serialPorts().size(), 1);
        RavelController::setSerialPortLister({});
        RavelController c;
        deliver();
        QVERIFY(c.primaryReader());
        QVERIFY(c.reader(QStringLiteral("127.0.0.1")));
        QSignalSpy epcs(&c, &RavelController::epcsChanged);
        c.scan();
        // One scan through the controller gives two signals here, with the serial and the network
        // reader of the demo both present.
        QCOMPARE(epcs.count(), 2);
    }
};

RAVEL_TEST_MAIN(TestNurSimField)
#include "tst_nursimfield.moc"
