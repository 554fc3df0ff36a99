// The older Nordic ID reader classes (ReaderGeneral, ReaderVeror,
// ReaderModel), the older controller ReaderController and the new-tag EPC,
// against the simulated reader and a fixture database.

#include "app/appsettings.h"
#include "common/logcapture.h"
#include "common/testenv.h"
#include "common/sqlhelpers.h"
#include "readers/old/readercontroller.h"
#include "readers/old/readergeneral.h"
#include "readers/old/readermodel.h"
#include "readers/old/readerveror.h"
#include "app/core/ravelclock.h"
#include "readers/tagepc.h"
#include "readersim.h"

#include "app/core/sqlquerymodel.h"

#include <QDateTime>
#include <QMutex>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

// Twenty-four hex digits, the text form of a 12-byte EPC. The tests put this text into SQL and
// rewriteTag() and convert it with QByteArray::fromHex() where they compare it with the
// simulator's records.
const char *epcA = "E2000000000000000000AAAA";
const char *epcB = "E2000000000000000000BBBB";

// The log of the whole run.
std::unique_ptr<LogCapture> g_log;

// The messages are joined into one text so that a test can look for a fragment with contains().
// g_log is used unchecked, so this works only between initTestCase() and cleanupTestCase().
QString logText() { return g_log->messages().join(QLatin1Char('\n')); }

void clearLog() { g_log->clear(); }

using SqlTest::scalar;
using SqlTest::exec;

// The order in which a writer's outcome signals arrive.
struct Outcome {
    // A signal emitted twice leaves two entries, so comparing the whole list also shows that
    // nothing was signalled twice.
    QStringList order;
    template <typename Writer>
    explicit Outcome(Writer *w)
    {
        // The lambdas capture this object, and w as their context ends the connections with the
        // writer. The Outcome must stay where it is, uncopied, for as long as the writer may emit.
        QObject::connect(w, &Writer::writingFailed, w, [this] { order.append("writingFailed"); });
        QObject::connect(w, &Writer::writingComplete, w, [this] { order.append("writingComplete"); });
        QObject::connect(w, &Writer::noTagsFound, w, [this] { order.append("noTagsFound"); });
        QObject::connect(w, &Writer::rewriteConfirmation, w, [this] { order.append("rewriteConfirmation"); });
    }
};

// Replaces scan() with a counter, so that the forwarding done by ReaderModel can be checked
// without a simulated device taking part.
class CountingReader : public ReaderGeneral
{
public:
    int scans = 0;
    void scan() override { ++scans; }
};

} // namespace

// ReaderVeror and ReaderController are put through the same failures here, with the user, device
// and location held in m_session. init() gives every test and data row a simulator with one USB
// reader, empty tables, a cleared log and a new second.
class TestOldReaders : public QObject
{
    Q_OBJECT

    AppSettings *m_session = nullptr;
    // The number of the simulated USB reader that init() adds. It is taken anew after each
    // NurSim::reset().
    int m_device = 0;
    // Each test runs in a second of its own: EPCs given out earlier in the
    // process stay given out.
    quint32 m_seconds = 0x5FEE6600;

    // Holds for the first EPC given out in a test: 5 and 300 are the ids that init() sets and
    // m_seconds is its clock. A second EPC in the same second ends one higher.
    QString expectedEpc() const { return TagEpc::format(5, 300, m_seconds); }

    // A table name cannot be a bound value in SQL, so it goes into the text; the callers pass
    // fixed names.
    int rows(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }

private slots:
    void initTestCase()
    {
        g_log = std::make_unique<LogCapture>();
        QVERIFY(TestEnv::createDatabase());
        // TagEpc::next() takes no arguments, yet the user and device set on this object turn up in
        // its EPCs.
        m_session = new AppSettings;
    }

    void init()
    {
        // Has to come before addUsbReader() below, whose reader it would otherwise remove.
        NurSim::reset();
        // 0x1000 is 4096 seconds, so the first test runs at 0x5FEE7600. EPCs that count upwards
        // inside one test reach the next test's second only after 4096 of them.
        m_seconds += 0x1000;
        // The product needs 64 bits: about 1.6 thousand million seconds times 1000 does not fit a
        // quint32.
        RavelClock::setNowMs(qint64(m_seconds) * 1000);
        // These ids return in the checks: 5 as createdby and as the EPC digits 0005, 300 as the
        // digits 012C, and 2 as location_id.
        m_session->setUser_id(5);
        m_session->setDevice_id(300);
        m_session->setLocation_id(2);
        // Instances refer to transponders through transponder_id, so they are deleted first.
        QVERIFY(exec("DELETE FROM productinstances"));
        QVERIFY(exec("DELETE FROM transponders"));
        m_device = NurSim::addUsbReader(ReaderSim::device(QStringLiteral("USB1")));
        // Done last, so that messages from the setup cannot satisfy a test's check of the log.
        clearLog();
    }

    void cleanupTestCase()
    {
        g_log.reset();
        RavelClock::useSystemTime();
        delete m_session;
    }

    void newEpc_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("device");
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<QString>("epc");
        // 10 is 000A and 258 is 0102. After eight fixed digits come four for the user, four for
        // the device and eight for the seconds, 24 in all.
        QTest::newRow("example") << 10 << 258 << quint32(0x5FEE6600) << "3E70A4B2000A01025FEE6600";
        QTest::newRow("user 5, device 300") << 5 << 300 << quint32(1) << "3E70A4B20005012C00000001";
        // Four digits are a minimum width and not a limit: 12345 and 10ABC keep all five, and the
        // EPC grows to 26 characters.
        QTest::newRow("ids above FFFF") << 0x12345 << 0x10ABC << quint32(0x5FEE6600) << "3E70A4B21234510ABC5FEE6600";
    }
    void newEpc()
    {
        QFETCH(int, user);
        QFETCH(int, device);
        QFETCH(quint32, seconds);
        QFETCH(QString, epc);
        QCOMPARE(TagEpc::format(user, device, seconds), epc);
    }

    // Two EPCs asked for in one second differ, and an EPC already stored
    // is not given out again.
    void newEpcIsUnique()
    {
        // User 6: the other tests' EPCs (user 5) keep their own seconds.
        m_session->setUser_id(6);
        // The extra 300 ms are dropped, since the EPC carries whole seconds.
        RavelClock::setNowMs(qint64(0x60000000) * 1000 + 300);
        QCOMPARE(TagEpc::next(), QStringLiteral("3E70A4B20006012C60000000"));
        // Still the same second, so the last part counts on by one.
        QCOMPARE(TagEpc::next(), QStringLiteral("3E70A4B20006012C60000001"));
        // Status 1 and status 0 both count as taken, which is why the next EPC skips 70000000 and
        // 70000001.
        QVERIFY(exec("INSERT INTO transponders (epc, status) VALUES ('3E70A4B20006012C70000000', 1), "
                     "('3E70A4B20006012C70000001', 0)"));
        RavelClock::setNowMs(qint64(0x70000000) * 1000);
        QCOMPARE(TagEpc::next(), QStringLiteral("3E70A4B20006012C70000002"));
        // Another device's EPCs have their own seconds.
        m_session->setDevice_id(301);
        // 301 is 012D, and the count starts again at the clock's own second.
        QCOMPARE(TagEpc::next(), QStringLiteral("3E70A4B20006012D70000000"));
    }

    void readerModelForwards()
    {
        // Declared before the model that points to it, so it is destroyed after it.
        CountingReader reader;
        ReaderModel model(&reader);
        QSignalSpy changed(&model, &ReaderModel::epcsChanged);
        model.scan();
        QCOMPARE(reader.scans, 1);
        // Emitted by the test in place of a scan's result, which CountingReader does not produce.
        emit reader.epcsChanged({"A", "B"});
        QCOMPARE(model.epcs(), (QStringList{"A", "B"}));
        // The same list again leaves the count at 1: the model signals a change, not a delivery.
        emit reader.epcsChanged({"A", "B"});
        QCOMPARE(changed.count(), 1);

        // The base reader's scan does nothing.
        ReaderVeror veror;
        ReaderModel vmodel(&veror);
        vmodel.scan();
        QVERIFY(vmodel.epcs().isEmpty());
        // Checked while veror still exists: neither constructing it nor scanning with it leaves a
        // library handle open.
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    void readerVerorProperties()
    {
        ReaderVeror r;
        QCOMPARE(r.property("readermodel").toString(), QStringLiteral("veror"));
        QSignalSpy any(&r, &ReaderVeror::connectedChanged);
        QSignalSpy strength(&r, &ReaderVeror::signalstrengthChanged);
        // On a fresh reader this neither calls the library nor signals a change of connection.
        r.reset();
        QCOMPARE(any.count(), 0);
        QVERIFY(NurSim::calls().isEmpty());
        r.setSignalstrength(2.5);
        // An equal value is not signalled again.
        r.setSignalstrength(2.5);
        QCOMPARE(strength.count(), 1);
        r.setConnected(false);
        QCOMPARE(any.count(), 1);
    }

    // A tag is written with the new EPC and recorded: the last tag the
    // library lists, whatever its signal.
    void readerVerorWrite()
    {
        // -20 is the stronger signal, but epcB stands last in the list and is the one that gets
        // written.
        NurSim::setTags(m_device, {tag(epcA, {{0, -20}}), tag(epcB, {{0, -80}})});
        ReaderVeror r;
        Outcome out(&r);
        // Its rows are stamped on the corrected clock as they are written.
        const QString from = RavelClock::storedNow();
        r.write(7);
        // BETWEEN includes both ends, so the check below also holds when the two times are equal.
        const QString to = RavelClock::storedNow();
        QCOMPARE(out.order, QStringList{"writingComplete"});
        const QList<NurSim::WriteRecord> writes = NurSim::writes(m_device);
        QCOMPARE(writes.size(), 1);
        // The simulator records EPCs as bytes, so the hex texts are converted before comparing.
        QCOMPARE(writes.first().oldEpc, QByteArray::fromHex(epcB));
        QCOMPARE(writes.first().newEpc, QByteArray::fromHex(expectedEpc().toLatin1()));
        QVERIFY(expectedEpc().startsWith("3E70A4B20005012C"));
        QCOMPARE(writes.first().bank, 1);
        QCOMPARE(writes.first().address, 2);
        QVERIFY(logText().contains(QString::fromLatin1(epcB).toLower()));
        // The count is 1 only if both rows exist, are linked, and hold the session's ids, the
        // product 7 passed to write() and one common creation time.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON pi.transponder_id=t.transponder_id "
                                       "WHERE t.epc='%1' AND t.status=0 AND t.createdby=5 AND t.created BETWEEN '%2' AND '%3' "
                                       "AND pi.product_id=7 AND pi.location_id=2 AND pi.status=0 AND pi.createdby=5 AND "
                                       "pi.created=t.created")
                            .arg(expectedEpc(), from, to)).toInt(), 1);
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    // Every failing step reports writingFailed, writes nothing to the
    // database and frees its handle.
    void writeFailures_data()
    {
        // Either the name of a library function that is to fail, or one of the words "", "create"
        // and "empty", for which writeFailures() has setups of its own.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("order");
        // A failure before any tag is written to is reported twice over: writingFailed first, then
        // noTagsFound.
        const QStringList noTag{"writingFailed", "noTagsFound"};
        QTest::newRow("no reader") << "" << "NurApiIsConnected failed" << noTag;
        QTest::newRow("create") << "create" << "NurApiCreate failed" << noTag;
        QTest::newRow("ping") << "NurApiPing" << "NurApiPing failed" << noTag;
        QTest::newRow("clear") << "NurApiClearTags" << "NurApiClearTags failed" << noTag;
        QTest::newRow("inventory") << "NurApiSimpleInventory" << "NurApiSimpleInventory failed" << noTag;
        QTest::newRow("no tags") << "empty" << "invResp.numTagsMem found no tags" << noTag;
        QTest::newRow("fetch") << "NurApiFetchTags" << "NurApiFetchTags failed" << noTag;
        QTest::newRow("count") << "NurApiGetTagCount" << "NurApiGetTagCount failed" << noTag;
        QTest::newRow("tag data") << "NurApiGetTagData" << "NurApiGetTagData failed" << noTag;
        // A tag has been found by this point, so noTagsFound does not follow. The log also names
        // the error code, which is set for this row alone.
        QTest::newRow("write refused") << "NurApiWriteTagByEPC" << "NUR_ERROR_G2_WRITE NurApiWriteTagByEPC failed"
                                       << QStringList{"writingFailed"};
    }
    void writeFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(QStringList, order);
        // The tag is put in the field first, so that a row does not fail merely for want of one;
        // the "empty" row takes it away again.
        NurSim::setTags(m_device, {tag(epcA)});
        if (operation.isEmpty())
            NurSim::removeDevice(m_device);
        else if (operation == "create")
            NurSim::setCreateFails(true);
        else if (operation == "empty")
            NurSim::setTags(m_device, {});
        else
            NurSim::setFailure(m_device, operation, operation == "NurApiWriteTagByEPC" ? NUR_ERROR_G2_WRITE : NUR_ERROR_GENERAL);

        ReaderVeror veror;
        Outcome vout(&veror);
        veror.write(7);
        QCOMPARE(vout.order, order);
        QVERIFY2(logText().contains(message), qPrintable(logText()));

        // Without this the controller's check could pass on the message that ReaderVeror left.
        clearLog();
        ReaderController controller;
        Outcome cout(&controller);
        controller.write(7);
        QCOMPARE(cout.order, order);
        QVERIFY2(logText().contains(message), qPrintable(logText()));

        NurSim::setCreateFails(false);
        QCOMPARE(rows("transponders"), 0);
        QCOMPARE(rows("productinstances"), 0);
        // Both objects still exist here, so the handles were freed at the failure and not by a
        // destructor.
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    // A tag written but not recorded is a failure, and nothing half-made
    // stays in the database.
    void recordFailures_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("transponders") << "transponders";
        QTest::newRow("productinstances") << "productinstances";
    }
    void recordFailures()
    {
        QFETCH(QString, table);
        NurSim::setTags(m_device, {tag(epcA)});
        // The insert into the renamed table fails, while the write to the tag itself still
        // succeeds.
        QVERIFY(exec(QStringLiteral("ALTER TABLE %1 RENAME TO hidden").arg(table)));
        ReaderVeror veror;
        Outcome vout(&veror);
        veror.write(7);
        ReaderController controller;
        Outcome cout(&controller);
        // ReaderVeror has already given the tag a new EPC, so epcA is gone and the present one is
        // read from the simulator.
        controller.rewriteTag(QString::fromLatin1(NurSim::tags(m_device).first().epc.toHex()), 7);
        // Renamed back before the first check: a failing QCOMPARE leaves the function at once, and
        // later tests would then miss the table.
        QVERIFY(exec(QStringLiteral("ALTER TABLE hidden RENAME TO %1").arg(table)));
        QCOMPARE(vout.order, QStringList{"writingFailed"});
        QCOMPARE(cout.order, QStringList{"writingFailed"});
        QCOMPARE(NurSim::writes(m_device).size(), 2);
        // In the "productinstances" row this table was available throughout, so 0 means that no
        // transponder was kept without its product.
        QCOMPARE(rows("transponders"), 0);
        QCOMPARE(rows("productinstances"), 0);
    }

    // The controller refuses a tag linked to a product; a transponder
    // without a productinstances row, or a deleted one, is rewritten.
    void controllerWrite_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("confirmProduct");
        // A confirmProduct of 0 stands for no confirmation; 9 is the product that
        // controllerWrite() links.
        QTest::newRow("new tag") << "" << QStringList{"writingComplete"} << 0;
        QTest::newRow("linked") << "linked" << QStringList{"rewriteConfirmation"} << 9;
        QTest::newRow("transponder only") << "bare" << QStringList{"writingComplete"} << 0;
        // Status 1 on the transponder is enough for a rewrite, even though its productinstances
        // row is still there with status 0.
        QTest::newRow("deleted transponder") << "deleted" << QStringList{"writingComplete"} << 0;
    }
    void controllerWrite()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, order);
        QFETCH(int, confirmProduct);
        NurSim::setTags(m_device, {tag(epcA)});
        if (!setup.isEmpty()) {
            QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (50, '%1', %2)")
                             .arg(epcA).arg(setup == "deleted" ? 1 : 0)));
            if (setup != "bare")
                QVERIFY(exec("INSERT INTO productinstances (transponder_id, product_id, status) VALUES (50, 9, 0)"));
        }
        // 0 for a new tag and 1 in the other rows.
        const int before = rows("transponders");
        ReaderController c;
        Outcome out(&c);
        // Outcome keeps names only; this spy keeps the arguments, the EPC and the linked product.
        QSignalSpy confirm(&c, &ReaderController::rewriteConfirmation);
        c.write(7);
        QCOMPARE(out.order, order);
        if (confirmProduct) {
            QCOMPARE(confirm.first().at(0).toString(), QString::fromLatin1(epcA));
            QCOMPARE(confirm.first().at(1).toInt(), confirmProduct);
            QVERIFY(NurSim::writes(m_device).isEmpty());
            QCOMPARE(rows("transponders"), before);
        } else {
            QCOMPARE(NurSim::writes(m_device).size(), 1);
            QCOMPARE(NurSim::tags(m_device).first().epc, QByteArray::fromHex(expectedEpc().toLatin1()));
            // EPCs are made in upper case and looked up here in lower case, so the case of the
            // digits must not matter.
            QCOMPARE(c.findTaggedProduct(expectedEpc().toLower()), 7);
            // The new EPC gets a row of its own; the old transponder's row is not reused.
            QCOMPARE(rows("transponders"), before + 1);
        }
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    // Two rewrites in one second give two EPCs, each leading to its product.
    void twoRewritesInOneSecond()
    {
        NurSim::setTags(m_device, {tag(epcA), tag(epcB)});
        ReaderController c;
        c.rewriteTag(QString::fromLatin1(epcA), 7);
        c.rewriteTag(QString::fromLatin1(epcB), 8);
        const QList<NurSim::Tag> tags = NurSim::tags(m_device);
        QVERIFY(tags.at(0).epc != tags.at(1).epc);
        QCOMPARE(c.findTaggedProduct(QString::fromLatin1(tags.at(0).epc.toHex())), 7);
        QCOMPARE(c.findTaggedProduct(QString::fromLatin1(tags.at(1).epc.toHex())), 8);
    }

    void controllerReset()
    {
        ReaderController c;
        QSignalSpy found(&c, &ReaderController::productsfoundChanged);
        c.reset();
        QCOMPARE(found.count(), 1);
        QCOMPARE(c.productsfound(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(c.products()->rowCount(), 0);
        // A failed query would show 0 rows as well, so its error is checked too.
        QVERIFY(!c.products()->lastError().isValid());
        QCOMPARE(c.property("readermodel").toString(), QStringLiteral("veror"));
    }

    // A scan runs in the background, one at a time; it starts a stream whose
    // tags are only logged, and the next scan replaces it.
    void controllerScan()
    {
        NurSim::setTags(m_device, {tag(epcA)});
        // On the heap, so that it can be deleted in the middle of a stream and the handles counted
        // afterwards.
        auto *c = new ReaderController;
        QSignalSpy epcs(c, &ReaderController::epcsChanged);
        c->scan();
        // Arrives while the first scan is still busy, so it is logged and dropped.
        c->scan();
        QVERIFY(logText().contains("ReaderController::scan busy"));
        c->scanFuture().waitForFinished();
        // The finished future alone does not clear busy(); QTRY_VERIFY runs the event loop until
        // it is cleared.
        QTRY_VERIFY(!c->busy());
        QVERIFY(NurSim::isStreaming(m_device));
        QCOMPARE(NurSim::streamRounds(m_device), 3);
        QCOMPARE(NurSim::liveHandles(), 1);

        NurSim::streamCycle(m_device);
        deliver();
        QVERIFY2(logText().contains(QStringLiteral("Tag Found: %1").arg(epcA)), qPrintable(logText()));
        QVERIFY(logText().contains("NurApiClearTags worked!"));
        QVERIFY(c->epcs().isEmpty());
        QCOMPARE(epcs.count(), 0);

        // Cleared so that the "not busy" message can only come from the scan that follows.
        clearLog();
        c->scan();
        QVERIFY(logText().contains("ReaderController::scan not busy"));
        c->scanFuture().waitForFinished();
        QTRY_VERIFY(!c->busy());
        // Two would mean that the first stream's handle had been left open.
        QCOMPARE(NurSim::liveHandles(), 1);
        delete c;
        QCOMPARE(NurSim::liveHandles(), 0);
    }

    void controllerScanWithoutReader()
    {
        NurSim::removeDevice(m_device);
        ReaderController c;
        c.scan();
        c.scanFuture().waitForFinished();
        QTRY_VERIFY(!c.busy());
        QVERIFY(logText().contains(QString::number(NUR_ERROR_TR_NOT_CONNECTED)) || logText().contains("NUR error"));
        QCOMPARE(NurSim::liveHandles(), 0);
        // A failed scan must not leave the controller busy: the second one starts as usual.
        clearLog();
        c.scan();
        QVERIFY(logText().contains("ReaderController::scan not busy"));
        c.scanFuture().waitForFinished();
        QTRY_VERIFY(!c.busy());
    }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included below.
RAVEL_TEST_MAIN(TestOldReaders)
#include "tst_oldreaders.moc"
