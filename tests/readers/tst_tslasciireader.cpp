// The older TSL serial reader against a pseudo-terminal playing the reader,
// and the transponder list.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "readers/old/transponderlistmodel.h"
#include "readers/old/tslasciireader.h"
#include "tools/fakeserialreader/fakeserialreader.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

// The log of the whole run.
std::unique_ptr<LogCapture> g_log;

// Needs the capture that exists from initTestCase to cleanupTestCase. The tests also call it
// without using the result, right before a step, so that the next call deals with that step's
// lines.
QStringList takeLog() { return g_log->take(); }

// The TSL reader on a pseudo-terminal; this driver speaks the protocol
// itself, so the fake only records and sends what the test gives it.
struct FakeTsl : FakeSerialReader {
    // With automatic answers off, each byte the driver receives comes from a send() in the test.
    FakeTsl() { setAnswering(false); }
};

} // namespace

// The tests that open a port follow one order: start the fake, list its port, then open the
// reader, which looks for its port in that list. The lister is static and shared by all readers,
// so cleanup() takes it out after each test.
class TestTslAsciiReader : public QObject
{
    Q_OBJECT

    void listFtdi(const QString &port)
    {
        // The port is captured by value because the lister is called after this function has
        // returned. Of the three entries only the middle one has both the description and the
        // manufacturer the driver looks for; the last has the same description but another
        // manufacturer.
        TslAsciiReader::setPortLister([port] {
            return QList<TslAsciiReader::PortInfo>{
                {QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0"), QString()},
                {port, QStringLiteral("USB Serial Port"), QStringLiteral("FTDI")},
                {QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB Serial Port"), QStringLiteral("Other")},
            };
        });
    }

private slots:
    void initTestCase() { g_log = std::make_unique<LogCapture>(); }
    void cleanupTestCase() { g_log.reset(); }
    // Runs after failed tests too, so no list with a closed pseudo-terminal is left for the next
    // test.
    void cleanup() { TslAsciiReader::setPortLister({}); }

    // Walks through one whole session: open, scan, receive, reset and close. Each part relies on
    // the list the previous one left.
    void opensTheFtdiPortAndInventories()
    {
        FakeTsl tsl;
        QVERIFY(tsl.ok());
        listFtdi(tsl.portName());
        TslAsciiReader r;
        QSignalSpy connected(&r, &TslAsciiReader::connectedChanged);
        takeLog();
        r.openSerialPort();
        QVERIFY2(r.connected(), qPrintable(r.port()->errorString()));
        QCOMPARE(connected.count(), 1);
        QVERIFY(takeLog().contains("Connected"));
        // QSerialPort reports the port name without the leading /dev/, hence the comparison of the
        // ending.
        QVERIFY(tsl.portName().endsWith(r.port()->portName()));
        QCOMPARE(r.port()->baudRate(), 115200);
        QCOMPARE(r.port()->flowControl(), QSerialPort::HardwareControl);

        // A scan empties the list before the command goes out.
        QSignalSpy epcs(&r, &TslAsciiReader::epcsChanged);
        QVERIFY(tsl.send("EP: 3000AAAA\r\n\r\n"));
        QVERIFY(epcs.wait(5000));
        QCOMPARE(r.epcs(), QStringList{"3000AAAA"});
        epcs.clear();
        r.scan();
        // The signal for the emptied list is already counted when scan() returns, before the event
        // loop runs again.
        QCOMPARE(epcs.count(), 1);
        QVERIFY(r.epcs().isEmpty());
        // Serial writes go out through the event loop, so the command has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(tsl.received(), QByteArray(".iv\r\n"), 5000);

        // Echo, the same EPC twice and OK, ended by an empty line.
        epcs.clear();
        QVERIFY(tsl.send("CS: .iv\r\nEP: 3000E2001234\r\nEP: 3000E2001234\r\nOK:\r\n\r\n"));
        QVERIFY(epcs.wait(5000));
        // A block gives one signal however many EPC lines it has, and the repeated EPC is listed
        // once.
        QCOMPARE(epcs.count(), 1);
        QCOMPARE(r.epcs(), QStringList{"3000E2001234"});
        const QStringList log = takeLog();
        QVERIFY(log.contains("Command Sent: .iv"));
        QVERIFY(log.contains("EPC: 3000E2001234"));
        QVERIFY(log.contains("Message: Completed OK!"));

        // Blocks add to the list until the next scan or reset.
        QVERIFY(tsl.send("EP: 3000BBBB\r\nEP: 3000E2001234\r\n\r\n"));
        QVERIFY(epcs.wait(5000));
        // The known EPC keeps its place and the new one is appended, although the block sent them
        // the other way round.
        QCOMPARE(r.epcs(), (QStringList{"3000E2001234", "3000BBBB"}));
        r.reset();
        QVERIFY(r.epcs().isEmpty());

        r.closeSerialPort();
        QVERIFY(!r.connected());
        QVERIFY(!r.port()->isOpen());
        // One change for opening and one for closing.
        QCOMPARE(connected.count(), 2);
    }

    // A block that arrives in two reads is parsed once, after the read that
    // ends it.
    void blockInTwoReads()
    {
        FakeTsl tsl;
        QVERIFY(tsl.ok());
        listFtdi(tsl.portName());
        TslAsciiReader r;
        r.openSerialPort();
        QVERIFY(r.connected());
        QSignalSpy epcs(&r, &TslAsciiReader::epcsChanged);
        // Waiting for readyRead proves that the bytes have arrived, so a count of 0 EPC signals
        // means the block was held back and not that nothing was received.
        QSignalSpy readable(r.port(), &QIODevice::readyRead);
        QVERIFY(tsl.send("CS: .iv\r\nEP: 3000CC"));
        QVERIFY(readable.wait(5000));
        QCOMPARE(epcs.count(), 0);
        // This completes the split EPC to 3000CCCC. The OK line does not end the block either;
        // only the empty line sent next does.
        QVERIFY(tsl.send("CC\r\nOK:\r\n"));
        QVERIFY(readable.wait(5000));
        QCOMPARE(epcs.count(), 0);
        QVERIFY(tsl.send("\r\n"));
        QVERIFY(epcs.wait(5000));
        QCOMPARE(epcs.count(), 1);
        QCOMPARE(r.epcs(), QStringList{"3000CCCC"});
    }

    // One block per kind of line. Error codes are read as numbers, so 005 and a 2 after a space
    // both work. Text that is no number and a number without a known message both log an empty
    // error text. Prefixes are case sensitive.
    void replyLines_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("logged");
        QTest::newRow("error code 005") << QByteArray("ER:005\r\n\r\n") << "Error: No transponder found";
        QTest::newRow("error code with space") << QByteArray("ER: 2\r\n\r\n") << "Error: Command parameter not recognised";
        QTest::newRow("error not a number") << QByteArray("ER:xyz\r\n\r\n") << "Error: ";
        QTest::newRow("error unknown code") << QByteArray("ER:999\r\n\r\n") << "Error: ";
        QTest::newRow("message") << QByteArray("ME: Battery low\r\n\r\n") << "Message: Battery low";
        QTest::newRow("unknown line") << QByteArray("BA: 88%\r\n\r\n") << "UNRECOGNISED LINE: BA: 88%";
        QTest::newRow("prefix case") << QByteArray("ep: 3000AAAA\r\n\r\n") << "UNRECOGNISED LINE: ep: 3000AAAA";
    }
    void replyLines()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, logged);
        FakeTsl tsl;
        QVERIFY(tsl.ok());
        listFtdi(tsl.portName());
        TslAsciiReader r;
        r.openSerialPort();
        QVERIFY(r.connected());
        QSignalSpy epcs(&r, &TslAsciiReader::epcsChanged);
        takeLog();
        QVERIFY(tsl.send(block));
        // The signal comes at the end of a block even when it held no EPC, so it marks the moment
        // at which the log can be checked.
        QVERIFY(epcs.wait(5000));
        QVERIFY2(takeLog().contains(logged), qPrintable(logged));
        QVERIFY(r.epcs().isEmpty());
        QVERIFY(r.errorMessage(5).size() > 0);
    }

    // Each entry misses one condition: the first has another manufacturer, the second another
    // description. Neither may be opened.
    void noFtdiPort()
    {
        TslAsciiReader::setPortLister([] {
            return QList<TslAsciiReader::PortInfo>{{"/dev/ttyUSB0", "USB Serial Port", "Prolific"},
                                                   {"/dev/ttyUSB1", "USB-Serial", "FTDI"}};
        });
        TslAsciiReader r;
        QSignalSpy connected(&r, &TslAsciiReader::connectedChanged);
        takeLog();
        r.openSerialPort();
        QVERIFY(!r.connected());
        // A failed attempt also emits the signal once, though the reader stays disconnected, so a
        // receiver has to read connected() itself.
        QCOMPARE(connected.count(), 1);
        QVERIFY(takeLog().contains("Connection Error"));
    }

    // A lost port disconnects; other port errors are ignored.
    void portErrors()
    {
        FakeTsl tsl;
        QVERIFY(tsl.ok());
        listFtdi(tsl.portName());
        TslAsciiReader r;
        r.openSerialPort();
        QVERIFY(r.connected());
        QSignalSpy connected(&r, &TslAsciiReader::connectedChanged);
        // The handler is called directly, since a pseudo-terminal has no parity errors to offer.
        // The connection has to survive this one.
        r.handleError(QSerialPort::ParityError);
        QVERIFY(r.connected());
        QCOMPARE(connected.count(), 0);
        takeLog();
        // QSerialPort reports this error when a device disappears, for example when it is
        // unplugged. The port is closed and the change is signalled once.
        r.handleError(QSerialPort::ResourceError);
        QVERIFY(!r.connected());
        QVERIFY(!r.port()->isOpen());
        QCOMPARE(connected.count(), 1);
        QVERIFY(takeLog().first().startsWith("Critical Error: "));
    }

    void transponderList()
    {
        // A queued signal can carry a Transponder between threads only if the type is known to the
        // meta type system.
        QVERIFY(QMetaType::type("Transponder") != QMetaType::UnknownType);
        TransponderListModel m;
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy updated(&m, &TransponderListModel::transponersUpdated);
        m.doAddTransponder(Transponder("3000AAAA", "Frame A"));
        m.doAddTransponder(Transponder("3000BBBB", "Frame B"));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(inserted.count(), 2);
        // The first and last inserted row are both 1: the second entry is appended alone.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(2).toInt(), 1);
        QCOMPARE(updated.count(), 2);
        QCOMPARE(m.data(m.index(1), TransponderListModel::EpcRole).toString(), QStringLiteral("3000BBBB"));
        QCOMPARE(m.data(m.index(1), TransponderListModel::TitleRole).toString(), QStringLiteral("Frame B"));
        // Without a role the model answers with the EPC.
        QCOMPARE(m.data(m.index(0)).toString(), QStringLiteral("3000AAAA"));
        QVERIFY(!m.data(m.index(2)).isValid());

        // A request from another thread is added on the model's thread.
        QThread *worker = QThread::create([&m] { emit m.addTransponderRequested(Transponder("3000CCCC", "Frame C")); });
        worker->start();
        // The thread has to end before it is deleted and before the model it refers to goes out of
        // scope.
        QVERIFY(worker->wait(5000));
        delete worker;
        // The request is queued to the model's thread, which was blocked in wait(), so the row
        // appears only once the event loop runs again.
        QTRY_COMPARE(m.rowCount(), 3);
        QCOMPARE(m.transponders().last(), Transponder("3000CCCC", "Frame C"));
    }
};

RAVEL_TEST_MAIN(TestTslAsciiReader)
#include "tst_tslasciireader.moc"
