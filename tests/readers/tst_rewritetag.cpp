// Tag rewriting through the reader controller against a simulated serial
// reader: the nearest tag gets a new EPC, is linked to a product and, when
// asked, counted into the location's stock set.

#include "app/appsettings.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/tagepc.h"
#include "readersim.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

// Upper case matters here: the tests compare this text with toHex().toUpper() of the simulated
// tag's bytes. Its 24 hex digits are 12 bytes, or six 16-bit words.
const char *oldEpc = "E2000000000000000000AAAA";
// Kept different from the stock set id below, so that code mixing up the location (2) with its set
// (7) fails the checks on locationhistory and quantityproducts.
const int location = 2;
const int quantity = 7;

using SqlTest::exec;
using SqlTest::scalar;

} // namespace

// Qt Test calls the private slots by name: init() and cleanup() run around each test function and
// again for each data row, and a slot ending in _data fills the rows for its namesake. A test
// arranges database rows, tags and settings, builds a controller with makeController(), attaches
// signal spies, makes the call and checks signals, simulated field and tables at once. The
// database, the simulator, the clock and the settings outlive a single test, which is why init()
// resets them.
class TestRewriteTag : public QObject
{
    Q_OBJECT

    AppSettings *m_session = nullptr;
    // Handle of the simulated reader made by init(). After a further NurSim::reset() within a test
    // it no longer names a device, so it must not be used there.
    int m_device = 0;
    // Each test runs in a second of its own: EPCs given out earlier in the
    // process stay given out.
    quint32 m_seconds = 0x5FEE6600;

    // The readers a test wants must be set up before this call, because the tests look at
    // primaryReader() or start writing straight after it. The caller owns the controller; a spy
    // takes the raw pointer and has to be created before the call it watches.
    std::unique_ptr<RavelController> makeController()
    {
        auto c = std::make_unique<RavelController>();
        deliver();
        return c;
    }

    // The EPC for the user and device ids that init() sets, at the frozen second. It reads
    // m_seconds on each call, which is stable within a test because cleanup() is what moves it on.
    QString expectedEpc() const { return TagEpc::format(10, 258, m_seconds); }

private slots:
    void initTestCase()
    {
        // QSignalSpy and queued connections look up argument types in the meta-type system, so
        // both names must be registered before a controller emits them.
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        // Replaces the port listing for the whole run with one fixed port. COM3 matches the 3
        // given to addSerialReader() in init(). The port stays listed after NurSim::reset(), so
        // the tests without a reader have a port with no device behind it.
        RavelController::setSerialPortLister(
            [] { return QList<RavelController::SerialPort>{{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}}; });
        // A failure here returns before m_session is created and Qt Test then skips the test
        // functions. The pointer stays null, which delete in cleanupTestCase() accepts.
        QVERIFY(TestEnv::createDatabase());
        m_session = new AppSettings;
    }

    // Builds the common starting point: one reader with one tag, user 10 on device 258, and
    // location 2 owning the still empty stock set 7. Tests alter this before they create their
    // controller.
    void init()
    {
        NurSim::reset();
        // Comes before the ids and location_id are set below; clearing afterwards could take them
        // away again.
        TestEnv::clearSettings();
        // Freezes the clock, so expectedEpc() can be predicted. The cast has to come before the
        // multiplication: 0x5FEE6600 is 1609459200, and a thousand times that does not fit in 32
        // bits.
        RavelClock::setNowMs(qint64(m_seconds) * 1000);
        m_session->setUser_id(10);
        m_session->setDevice_id(258);
        // Makes location 2 the current one through the settings store itself;
        // stockUpdateWithoutLocationOrSetIsSkipped() removes the same key to get the case of no
        // location.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QStringLiteral("location_id"), location);
        // The database is shared by all tests, and many checks count whole tables, so a row left
        // by an earlier test would spoil them.
        for (const char *table : {"transponders", "productinstances", "locations", "quantityproducts", "quantitytags",
                                  "locationhistory", "locationhistoryproducts"})
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        // This row is the link from the current location to its stock set. Without a set, a stock
        // update is skipped.
        QVERIFY(exec(QStringLiteral("INSERT INTO locations (location_id, title, quantity_id) VALUES (%1, 'Shop', %2)")
                         .arg(location)
                         .arg(quantity)));
        m_device = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(m_device, {tag(oldEpc)});
    }

    // Also runs after a failed test, so a refusing trigger or the frozen clock does not leak into
    // the next one. IF EXISTS covers the many tests that create no trigger.
    void cleanup()
    {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS failing"));
        RavelClock::useSystemTime();
        // The step of 4096 seconds leaves a gap, since one test may use up more than one second:
        // twoRewritesInOneSecondDiffer() also takes m_seconds + 1.
        m_seconds += 0x1000;
    }

    void cleanupTestCase() { delete m_session; }

    // The plain case: the tag has no link yet, so write() goes through without a question, and
    // both stock options are left unset.
    void writeLinksTheNearestTag()
    {
        auto c = makeController();
        QVERIFY(c->primaryReader());
        QSignalSpy complete(c.get(), &RavelController::writingComplete);
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy stock(c.get(), &RavelController::stockUpdated);

        // The argument is the product id. The signals are counted right after the call with no
        // event loop in between, so write() must finish before it returns.
        c->write(42);

        QCOMPARE(failed.count(), 0);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(stock.count(), 0); // increasestockonwrite off
        const QList<NurSim::Tag> field = NurSim::tags(m_device);
        // Still one tag: the EPC was replaced in place and no second tag appeared.
        QCOMPARE(field.size(), 1);
        QCOMPARE(QString::fromLatin1(field.first().epc.toHex().toUpper()), expectedEpc());
        // The lookup is given lower case on purpose; it has to find the EPC whatever the case of
        // its letters.
        QCOMPARE(c->findTaggedProduct(expectedEpc().toLower()), 42);
        // Asks for a joined row rather than two separate ones: the new transponder and its product
        // instance must refer to each other, both have status 0, and the transponder must carry
        // user 10 from init().
        QCOMPARE(scalar(QStringLiteral("SELECT pi.location_id FROM productinstances AS pi JOIN transponders AS t "
                                       "ON t.transponder_id=pi.transponder_id WHERE t.epc='%1' AND t.status=0 AND "
                                       "pi.status=0 AND t.createdby=10")
                            .arg(expectedEpc()))
                     .isValid(),
                 true);
        QCOMPARE(scalar("SELECT COUNT(*) FROM quantityproducts").toInt(), 0);
    }

    // A tag that already stands for product 9 is not taken over by write(): it emits
    // rewriteConfirmation with the EPC and the product now linked, and stops. rewriteTag() does
    // not ask; decreaseMarksTheOldTagSold() calls it on a tag linked in the same way and it
    // completes.
    void writeAsksBeforeRelinking()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (50, '%1', 0)")
                         .arg(QLatin1String(oldEpc))));
        QVERIFY(exec("INSERT INTO productinstances (transponder_id, product_id, status) VALUES (50, 9, 0)"));
        auto c = makeController();
        QSignalSpy confirm(c.get(), &RavelController::rewriteConfirmation);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->write(42);

        QCOMPARE(confirm.count(), 1);
        QCOMPARE(confirm.first().at(0).toString(), QString::fromLatin1(oldEpc));
        QCOMPARE(confirm.first().at(1).toInt(), 9);
        QCOMPARE(complete.count(), 0);
        // The question has to come before the radio write, so the simulator must have logged no
        // write at all.
        QVERIFY(NurSim::writes(m_device).isEmpty());
    }

    void writeWithoutTag()
    {
        // Empties the field but keeps the reader, so this differs from
        // nothingWithoutPrimaryReader(), where noTagsFound is not emitted either.
        NurSim::setTags(m_device, {});
        auto c = makeController();
        QSignalSpy none(c.get(), &RavelController::noTagsFound);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);
        c->write(42);
        QCOMPARE(none.count(), 1);
        QCOMPARE(complete.count(), 0);
    }

    // With the clock frozen, both rewrites fall in the same second and would get equal EPCs if
    // that second were used as it is. The second rewrite must move on to the next one.
    void twoRewritesInOneSecondDiffer()
    {
        NurSim::setTags(m_device, {tag(oldEpc), tag("E2000000000000000000BBBB", {{0, -60}})});
        auto c = makeController();
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);
        c->rewriteTag(QStringLiteral("E2000000000000000000BBBB"), 43);

        QCOMPARE(complete.count(), 2);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT epc) FROM transponders").toInt(), 2);
        // The order of the calls decides who gets which EPC: product 42 came first and has
        // m_seconds, product 43 has m_seconds + 1.
        QCOMPARE(c->findTaggedProduct(expectedEpc()), 42);
        QCOMPARE(c->findTaggedProduct(TagEpc::format(10, 258, m_seconds + 1)), 43);
    }

    void idsAboveFourHexDigitsAreRefused()
    {
        // 0x10000 is the smallest id that needs five hex digits; 0xFFFF would still fit in four.
        // The refusal must come before the tag or the database is touched, as the checks below
        // show.
        m_session->setUser_id(0x10000);
        auto c = makeController();
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        QVERIFY(NurSim::writes(m_device).isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders").toInt(), 0);
    }

    // The stock tables get their rows only when increase is on; with it off their triggers would
    // not fire and the write would succeed. The first two tables are filled by linking alone, so
    // they fail without it.
    void failingDatabaseStepIsReported_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("increase");
        QTest::newRow("transponders") << "transponders" << false;
        QTest::newRow("productinstances") << "productinstances" << false;
        // Product 42 is not in the stock set here, so counting it inserts a row. For a product
        // already held the row is updated, and a BEFORE INSERT trigger would not fire.
        QTest::newRow("quantityproducts") << "quantityproducts" << true;
        QTest::newRow("quantitytags") << "quantitytags" << true;
        QTest::newRow("locationhistory") << "locationhistory" << true;
        QTest::newRow("locationhistoryproducts") << "locationhistoryproducts" << true;
    }

    void failingDatabaseStepIsReported()
    {
        QFETCH(QString, table);
        QFETCH(bool, increase);
        // ABORT undoes just the refused statement and leaves an open transaction standing. Rows
        // inserted by earlier steps therefore disappear only if the controller rolls the whole
        // recording back, which the loop at the end checks table by table.
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER failing BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .arg(table)));
        auto c = makeController();
        // Set on each new controller, after init() has cleared the settings, so the row's value
        // decides and not one from an earlier test.
        c->setIncreasestockonwrite(increase);
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);
        QSignalSpy stock(c.get(), &RavelController::stockUpdated);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        // One failed step gives exactly one report, with neither completion nor a stock signal
        // beside it.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(stock.count(), 0);
        // Nothing half-recorded is left behind.
        for (const char *t : {"transponders", "productinstances", "quantityproducts", "quantitytags", "locationhistory",
                              "locationhistoryproducts"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 0);
    }

    void stockUpdateKeepsTaggedCount_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("tagged");
        QTest::addColumn<int>("untagged");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("oldglobal");
        // Here tagged, untagged and total are the values expected after the write. Ours starts at
        // 3 + 2 = 5 and ends at 3 + 3 = 6: untagged grows and tagged stays. oldglobal is the whole
        // set before the write, 4 + 5 = 9.
        QTest::newRow("product held") << true << 3 << 3 << 6 << 9;
        // With no row for product 42, one is made with 0 tagged, 1 untagged and total 1. The set
        // held just the other product's 4 before.
        QTest::newRow("product new to the set") << false << 0 << 1 << 1 << 4;
    }

    // Follows one counted write through the tables: the product's row in the set, the link of the
    // new item to the set, the history of the location and the history of the product.
    void stockUpdateKeepsTaggedCount()
    {
        QFETCH(bool, existing);
        QFETCH(int, tagged);
        QFETCH(int, untagged);
        QFETCH(int, total);
        QFETCH(int, oldglobal);
        // Another product at 4, and possibly ours at 5 (3 tagged, 2 untagged).
        QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, "
                                    "untagged, total, created, createdby) VALUES (1, %1, 8, 0, 4, 4, '2020-01-01 00:00:00', 3)")
                         .arg(quantity)));
        // The row has a fixed id and a creator, 3, that differs from the current user, 10, so that
        // an update can be told from a delete and a new insert.
        if (existing)
            QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, "
                                        "untagged, total, created, createdby) VALUES (2, %1, 42, 3, 2, 5, "
                                        "'2020-01-01 00:00:00', 3)")
                             .arg(quantity)));
        auto c = makeController();
        c->setIncreasestockonwrite(true);
        QSignalSpy stock(c.get(), &RavelController::stockUpdated);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        QCOMPARE(stock.count(), 1);
        QCOMPARE(complete.count(), 1);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT quantityproduct_id, tagged, untagged, total, created, createdby FROM "
                                      "quantityproducts WHERE quantity_id=%1 AND product_id=42")
                           .arg(quantity)));
        QVERIFY(q.next());
        // The held row must be updated in place, keeping its id, creation time and creator.
        if (existing) {
            QCOMPARE(q.value(0).toInt(), 2);
            QCOMPARE(q.value(4).toString(), QStringLiteral("2020-01-01 00:00:00"));
            QCOMPARE(q.value(5).toInt(), 3);
        }
        QCOMPARE(q.value(1).toInt(), tagged);
        QCOMPARE(q.value(2).toInt(), untagged);
        QCOMPARE(q.value(3).toInt(), total);
        // A second row for the same product would count it twice in the set.
        QVERIFY(!q.next());
        // The new item itself is also entered in the set, through its product instance and with
        // status 0; decreaseMarksTheOldTagSold() shows the same column going to 1 when an item
        // leaves.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM quantitytags AS qt JOIN productinstances AS pi ON "
                                       "pi.productinstance_id=qt.productinstance_id WHERE qt.quantity_id=%1 AND "
                                       "pi.product_id=42 AND qt.status=0")
                            .arg(quantity))
                     .toInt(),
                 1);
        QVERIFY(q.exec("SELECT location_id, old_quantity, new_quantity, variance, cause, locationhistory_id FROM locationhistory"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), location);
        // This history covers the whole set, so the other product's 4 is included: 9 to 10 when
        // ours was held, 4 to 5 when it was new.
        QCOMPARE(q.value(1).toInt(), oldglobal);
        QCOMPARE(q.value(2).toInt(), oldglobal + 1);
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 0);
        // Read out before q runs its next statement, because exec() discards the current result.
        const int history = q.value(5).toInt();
        QVERIFY(q.exec(QStringLiteral("SELECT product_id, old_quantity, new_quantity, variance FROM "
                                      "locationhistoryproducts WHERE locationhistory_id=%1")
                           .arg(history)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 42);
        // The product history counts product 42 alone, 5 to 6 or 0 to 1, unlike the set-wide
        // figures above. Both have a variance of 1.
        QCOMPARE(q.value(1).toInt(), total - 1);
        QCOMPARE(q.value(2).toInt(), total);
        QCOMPARE(q.value(3).toInt(), 1);
    }

    void stockUpdateWithoutLocationOrSetIsSkipped_data()
    {
        QTest::addColumn<bool>("noLocation");
        QTest::newRow("no current location") << true;
        QTest::newRow("location without a stock set") << false;
    }

    // Being unable to count stock is not an error: the tag is still written and linked and
    // completion is reported, but there is no stockUpdated and no stock row.
    void stockUpdateWithoutLocationOrSetIsSkipped()
    {
        QFETCH(bool, noLocation);
        // The two ways to have no set: the setting that names the location is gone, or the
        // location is there but its quantity_id is 0, which counts as none.
        if (noLocation)
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("location_id"));
        else
            QVERIFY(exec("UPDATE locations SET quantity_id=0"));
        auto c = makeController();
        c->setIncreasestockonwrite(true);
        QSignalSpy stock(c.get(), &RavelController::stockUpdated);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        QCOMPARE(complete.count(), 1);
        QCOMPARE(stock.count(), 0);
        QCOMPARE(c->findTaggedProduct(expectedEpc()), 42);
        QCOMPARE(scalar("SELECT COUNT(*) FROM quantityproducts").toInt(), 0);
    }

    // The old tag stood for item 70 of product 9. Rewriting it for product 42 with the decrease
    // option on takes that item out of stock and marks it sold, while the new link is made as
    // usual.
    void decreaseMarksTheOldTagSold()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (50, '%1', 0)")
                         .arg(QLatin1String(oldEpc))));
        // The instance id is fixed at 70 so that the quantitytags row below can refer to it.
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, transponder_id, product_id, status) "
                     "VALUES (70, 50, 9, 0)"));
        // The old item is counted in the location's stock: two of product 9.
        QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                                    "VALUES (%1, 9, 1, 1, 2)")
                         .arg(quantity)));
        QVERIFY(exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (%1, 70, 0)")
                         .arg(quantity)));
        auto c = makeController();
        c->setDecreasestockonwrite(true);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        QCOMPARE(complete.count(), 1);
        // it leaves the location's stock, with history
        QCOMPARE(scalar(QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=%1 AND product_id=9")
                            .arg(quantity))
                     .toInt(),
                 1);
        // Status 1 marks the item as gone from the set; the row is kept, not deleted.
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM quantitytags WHERE quantity_id=%1 AND productinstance_id=70")
                            .arg(quantity))
                     .toInt(),
                 1);
        // Joining both numbers into one text lets a single scalar check the pair. The set held 2
        // and now holds 1; product 42 is not counted in, as the increase option is off.
        QCOMPARE(scalar(QStringLiteral("SELECT old_quantity || '>' || new_quantity FROM locationhistory WHERE location_id=%1")
                            .arg(location))
                     .toString(),
                 QStringLiteral("2>1"));
        QCOMPARE(scalar("SELECT status FROM transponders WHERE transponder_id=50").toInt(), 1);
        QCOMPARE(scalar("SELECT status FROM productinstances WHERE transponder_id=50").toInt(), 1);
        // The old row still exists with status 1, yet the lookup passes over it and returns 0, its
        // answer for no product.
        QCOMPARE(c->findTaggedProduct(QString::fromLatin1(oldEpc)), 0);
        QCOMPARE(c->findTaggedProduct(expectedEpc()), 42);
    }

    // The sold mark of the old tag belongs to the same step: when it fails,
    // the new item is not linked either and failure is reported.
    void failingSoldMarkIsReported_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("transponders") << "transponders";
        QTest::newRow("productinstances") << "productinstances";
    }

    // Checks that marking the old item sold and linking the new one stand or fall together, for
    // each of the two tables that carry the mark.
    void failingSoldMarkIsReported()
    {
        QFETCH(QString, table);
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (50, '%1', 0)")
                         .arg(QLatin1String(oldEpc))));
        QVERIFY(exec("INSERT INTO productinstances (transponder_id, product_id, status) VALUES (50, 9, 0)"));
        // Refuses updates and not inserts, so the rows for the new item go in unhindered and it is
        // the sold mark on the old one that fails.
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER failing BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .arg(table)));
        auto c = makeController();
        c->setDecreasestockonwrite(true);
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        c->rewriteTag(QString::fromLatin1(oldEpc), 42);

        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(c->findTaggedProduct(expectedEpc()), 0);
        // The one row left is number 50 from the setup; the new transponder was rolled back. Both
        // status values below are still 0, so the old item keeps its link to product 9.
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders").toInt(), 1);
        QCOMPARE(scalar("SELECT status FROM transponders WHERE transponder_id=50").toInt(), 0);
        QCOMPARE(scalar("SELECT status FROM productinstances WHERE transponder_id=50").toInt(), 0);
    }

    // A tag is never written for no product.
    void rewriteForNoProductIsRefused()
    {
        auto c = makeController();
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        // Zero and a negative id are both refused, each through a different entry point, and each
        // call reports its own failure, hence the count of 2.
        c->write(0);
        c->rewriteTag(QString::fromLatin1(oldEpc), -1);

        QCOMPARE(failed.count(), 2);
        QCOMPARE(complete.count(), 0);
        QVERIFY(NurSim::writes(m_device).isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders").toInt(), 0);
    }

    // writeTag() writes the typed new EPC over the tag holding the typed old
    // one; texts that are not whole hex words reach no tag.
    void writeTagWritesTheTypedEpc_data()
    {
        QTest::addColumn<QString>("oldepc");
        QTest::addColumn<QString>("newepc");
        QTest::addColumn<bool>("written");
        const QString old = QString::fromLatin1(oldEpc);
        // Whole words means a multiple of four hex digits: these 24 digits make six words.
        QTest::newRow("whole words") << old << "3E70A4B2000A01025FEE0001" << true;
        // Surrounding blanks and letter case do not matter. The new EPC has 16 digits, four words,
        // so it may also be shorter than the 24-digit one it replaces.
        QTest::newRow("lower case, blanks around") << " " + old.toLower() << "3e70a4b2000a0102 " << true;
        // 23 digits, one short of the last word.
        QTest::newRow("odd digit count") << old << "3E70A4B2000A01025FEE000" << false;
        QTest::newRow("not hexadecimal") << old << "3E70A4B2000A01025FEE00G1" << false;
        // The 24 digits would do without the blank. Blanks are dropped at the ends but not in the
        // middle.
        QTest::newRow("blank inside") << old << "3E70A4B2 000A01025FEE0001" << false;
        QTest::newRow("no old epc") << "" << "3E70A4B2000A01025FEE0001" << false;
        QTest::newRow("no new epc") << old << "" << false;
    }

    void writeTagWritesTheTypedEpc()
    {
        QFETCH(QString, oldepc);
        QFETCH(QString, newepc);
        QFETCH(bool, written);
        auto c = makeController();
        QSignalSpy oldChanged(c.get(), &RavelController::oldepcChanged);
        c->setOldepc(oldepc);
        // The repeated call checks that setting the same text again emits no change signal. In the
        // row with an empty old EPC not even the first call does, as the property starts out
        // empty.
        c->setOldepc(oldepc);
        QCOMPARE(oldChanged.count(), oldepc.isEmpty() ? 0 : 1);
        c->setNewepc(newepc);
        // The property gives the text back as typed, blanks and case included; it is tidied up
        // only for the write.
        QCOMPARE(c->newepc(), newepc);
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        QCOMPARE(c->writeTag(), written);

        QCOMPARE(complete.count(), written ? 1 : 0);
        QCOMPARE(failed.count(), written ? 0 : 1);
        // A refused text must be stopped before the reader is asked to write, so the log stays
        // empty in those rows.
        QCOMPARE(NurSim::writes(m_device).isEmpty(), !written);
        const QString inField = QString::fromLatin1(NurSim::tags(m_device).first().epc.toHex().toUpper());
        // The field shows the tidied text: " e2.." style input ends up trimmed and in upper case,
        // and after a refusal the tag still has its old EPC.
        QCOMPARE(inField, written ? newepc.trimmed().toUpper() : QString::fromLatin1(oldEpc));
        // a hand rewrite links nothing
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders").toInt(), 0);
    }

    void writeTagFailures_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("tag not in the field") << true;
        QTest::newRow("no reader") << false;
    }

    void writeTagFailures()
    {
        QFETCH(bool, reader);
        // Takes away the reader that init() added; this must happen before the controller is built
        // and goes looking for one.
        if (!reader)
            NurSim::reset();
        auto c = makeController();
        QCOMPARE(c->primaryReader() != nullptr, reader);
        // Both texts are well formed, so the failure comes from the missing tag or reader and not
        // from the check of the digits.
        c->setOldepc(QStringLiteral("E2000000000000000000CCCC"));
        c->setNewepc(QStringLiteral("3E70A4B2000A01025FEE0001"));
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);

        QVERIFY(!c->writeTag());

        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        // Looked at only while the reader exists, since m_device is no longer a valid handle after
        // the reset.
        if (reader)
            QCOMPARE(QString::fromLatin1(NurSim::tags(m_device).first().epc.toHex().toUpper()), QString::fromLatin1(oldEpc));
    }

    // Without a reader, write() and rewriteTag() return without any of the watched signals, while
    // writeTag() does report a failure in the same situation, as writeTagFailures() checks.
    void nothingWithoutPrimaryReader()
    {
        NurSim::reset();
        auto c = makeController();
        QVERIFY(!c->primaryReader());
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy none(c.get(), &RavelController::noTagsFound);
        c->write(42);
        c->rewriteTag(QString::fromLatin1(oldEpc), 42);
        // Counts cannot be negative, so a sum of 0 means that neither signal was emitted.
        QCOMPARE(failed.count() + none.count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders").toInt(), 0);
    }
};

// The include after it is needed because the Q_OBJECT class is defined in a .cpp file: moc's
// output has to be compiled together with the class definition.
RAVEL_TEST_MAIN(TestRewriteTag)
#include "tst_rewritetag.moc"
