// The shipment record through its statuses (stock moves, history, the
// checks), its failures, dates under a time zone that is not UTC, and the
// status history model.

#include "common/testenv.h"
#include "models/locations/locationmodel.h"
#include "models/movements/shipmenthistorymodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>
#include <ctime>

using namespace MovementsFixture;

namespace {

// A new shipment from Shop to Store with product 1 x2 and product 2 x1.
void prepare(ShipmentModel &s, int status = 1)
{
    // The setters change just the object; nothing is stored until save(). No title is given, so
    // shipments made here have an empty reference and do not collide with one another.
    s.setSender(1);
    s.setRecipient(2);
    s.quantities()->setQuantity(1, 2);
    s.quantities()->setQuantity(2, 1);
    s.setShipmentstatus_id(status);
}

// The message receives the first argument of the first saveFailed and is left untouched when the
// save works. As the spies live only for this call, a repeated save of the same shipment is judged
// alone.
bool saveOk(ShipmentModel &s, QString *message = nullptr)
{
    QSignalSpy ok(&s, &ShipmentModel::saveSuccessful);
    QSignalSpy failed(&s, &ShipmentModel::saveFailed);
    s.save();
    if (message && !failed.isEmpty())
        *message = failed.first().first().toString();
    return ok.count() == 1 && failed.isEmpty();
}

// The key order is the order in which the statuses were recorded, independent of their created
// times, which may fall in the same second.
QStringList historyOf(int shipment)
{
    return text(QStringLiteral("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=%1 ORDER BY "
                               "shipmenthistory_id")
                    .arg(shipment));
}

// One line per stock move, as location:cause:cause_id. A shipment with id 1 leaving the Shop reads
// "1:1:1".
QStringList causes()
{
    return text("SELECT location_id || ':' || cause || ':' || cause_id FROM locationhistory ORDER BY locationhistory_id");
}

} // namespace

// Every test works on a database rebuilt by init(), with Shop as location 1 (stock set 10) and
// Store as location 2 (stock set 20). The usual path is prepare(), then saveOk(), then a look at
// the tables. Failure tests add a trigger after the rows they need are saved, take a snapshot, and
// expect it unchanged after the refused save. The time zone set in initTestCase() holds for the
// whole run.
class TestShipments : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        // Five hours ahead of UTC: a date that moved would show.
        qputenv("TZ", "RAV-5");
        // The C library rereads TZ here, before the settings or any date are made. The minus sign
        // in the POSIX form means ahead of UTC, so local noon is 07:00 UTC.
        tzset();
        m_app = new AppSettings;
    }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    // ---- the status series ----

    void statusSeries_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("shop");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<bool>("checkedout");
        QTest::addColumn<bool>("checkedin");

        // The shipment carries 2 of product 1 and 1 of product 2. Leaving the Shop turns 5 and 3
        // into 3 and 2.
        const QStringList shopFull{"1:5", "2:3"}, shopOut{"1:3", "2:2"};
        // Arrival turns the Store's 1 of product 1 into 3 and adds a row for product 2, which it
        // did not hold before.
        const QStringList storeFull{"1:1"}, storeIn{"1:3", "2:1"};
        QTest::newRow("packing only") << QList<int>{1} << shopFull << storeFull << QStringList{"1"} << false << false;
        // Saving again with an unchanged status adds no second history row.
        QTest::newRow("packing saved twice")
            << QList<int>{1, 1} << shopFull << storeFull << QStringList{"1"} << false << false;
        QTest::newRow("packed") << QList<int>{1, 2} << shopOut << storeFull << QStringList{"1", "2"} << true << false;
        QTest::newRow("shipped and delivered move nothing")
            << QList<int>{1, 2, 3, 4} << shopOut << storeFull << QStringList{"1", "2", "3", "4"} << true << false;
        QTest::newRow("checked in") << QList<int>{1, 2, 3, 4, 5} << shopOut << storeIn
                                    << QStringList{"1", "2", "3", "4", "5"} << true << true;
        // Going back to Packed is a change of status and gets its own history row, but the stock
        // has already left, so the Shop stays at 3 and 2 instead of dropping to 1 and 1.
        QTest::newRow("packed twice moves once")
            << QList<int>{2, 3, 2} << shopOut << storeFull << QStringList{"2", "3", "2"} << true << false;
        // Check-in adds to the recipient even when nothing was packed. The sender's stock is
        // untouched, and checkedout stays false.
        QTest::newRow("checked in without packing")
            << QList<int>{1, 5} << shopFull << storeIn << QStringList{"1", "5"} << false << true;
        QTest::newRow("cancel before packing") << QList<int>{1, 6} << shopFull << storeFull << QStringList{"1", "6"}
                                               << false << false;
        // Cancelling gives the products back to the sender, but checkedout remains true: it tells
        // that the shipment was once packed, not where the products are now.
        QTest::newRow("cancel after packed")
            << QList<int>{1, 2, 3, 6} << shopFull << storeFull << QStringList{"1", "2", "3", "6"} << true << false;
        // The recipient keeps a row at 0 for the product it did not hold.
        QTest::newRow("cancel after checked in") << QList<int>{1, 2, 5, 6} << shopFull << QStringList{"1:1", "2:0"}
                                                 << QStringList{"1", "2", "5", "6"} << true << true;
        // The first cancel returns the products. Delivered and the second cancel then add history
        // rows only; returning twice would leave the Shop at 7 and 4.
        QTest::newRow("second cancel moves nothing") << QList<int>{2, 6, 4, 6} << shopFull << storeFull
                                                     << QStringList{"2", "6", "4", "6"} << true << false;
        QTest::newRow("missing, returned, partial move nothing")
            << QList<int>{7, 8, 9} << shopFull << storeFull << QStringList{"7", "8", "9"} << false << false;
    }

    void statusSeries()
    {
        QFETCH(QList<int>, statuses);
        ShipmentModel s;
        // prepare() sets the first status without saving, and the loop sets it again before its
        // first save, so each listed status is saved once.
        prepare(s, statuses.first());
        // References must be unique, so saving the same shipment repeatedly under this title also
        // shows that its own row is not taken for a duplicate.
        s.setTitle(QStringLiteral("REF-1"));
        for (int status : statuses) {
            s.setShipmentstatus_id(status);
            QString message;
            QVERIFY2(saveOk(s, &message), qPrintable(message));
        }
        QFETCH(QStringList, shop);
        QFETCH(QStringList, store);
        QFETCH(QStringList, history);
        QFETCH(bool, checkedout);
        QFETCH(bool, checkedin);
        // The id stays 1 through the series: later saves update the row instead of adding one.
        QCOMPARE(s.shipment_id(), 1);
        QCOMPARE(stock(10), shop);
        QCOMPARE(stock(20), store);
        QCOMPARE(historyOf(1), history);
        QCOMPARE(s.checkedout(), checkedout);
        QCOMPARE(s.checkedin(), checkedin);
        QCOMPARE(s.shipmentstatus_id(), statuses.last());
        QCOMPARE(s.shipmentstatus(), ShipmentModel::statusName(statuses.last()));
        QVERIFY(!s.unsavedchanges());
        // Every stock move names the shipment.
        for (const QString &c : causes())
            QVERIFY2(c.endsWith(QLatin1String(":1:1")) || c.endsWith(QLatin1String(":8:1")), qPrintable(c));
        // The shipment's own set still holds its products.
        QCOMPARE(stock(s.quantity_id()), (QStringList{"1:2", "2:1"}));
    }

    void packedRecordsCauseAndHistoryLines()
    {
        ShipmentModel s;
        // The first save already has status Packed, so creating the shipment and moving its stock
        // happen in one save. A shipment need not pass through Packing.
        prepare(s, 2);
        QVERIFY(saveOk(s));
        // Both products share one move entry; their old and new quantities are separate lines
        // under it, 5 to 3 and 3 to 2.
        QCOMPARE(causes(), QStringList{"1:1:1"});
        QCOMPARE(text("SELECT product_id, old_quantity, new_quantity FROM locationhistoryproducts ORDER BY product_id"),
                 (QStringList{"1,5,3", "2,3,2"}));
        QCOMPARE(text("SELECT createdby, modifiedby, status FROM shipmenthistory"), QStringList{"7,7,0"});
    }

    // A load reads the latest status, same-second rows broken by the key.
    void loadTakesLatestStatus_data()
    {
        // The column holds the value tuples of an INSERT. It may be empty, and then the whole
        // statement is left out, as an INSERT without values would not parse.
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("checkedout");
        // A shipment without history loads as status 1, Packing, and as not packed yet.
        QTest::newRow("none") << QByteArray() << 1 << false;
        // The newer row is inserted first and so has the lower key: the created time must win over
        // the key. The older Packed row still makes checkedout true.
        QTest::newRow("newest created") << QByteArray("(1, 4, '2024-01-02 00:00:00'), (1, 2, '2024-01-01 00:00:00')")
                                        << 4 << true;
        QTest::newRow("same second, higher key")
            << QByteArray("(1, 3, '2024-01-01 00:00:00'), (1, 2, '2024-01-01 00:00:00')") << 2 << true;
    }

    void loadTakesLatestStatus()
    {
        QFETCH(QByteArray, history);
        QFETCH(int, status);
        QFETCH(bool, checkedout);
        QByteArray sql = "INSERT INTO shipments (shipment_id, sender, recipient, quantity_id, date_sent, created) VALUES "
                         "(1, 1, 2, 10, '2024-03-01 10:00:00', '2024-03-01 09:00:00');";
        if (!history.isEmpty())
            sql += "INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES " + history + ";";
        QVERIFY(fresh(m_app, sql));
        ShipmentModel s;
        s.setShipment_id(1);
        QCOMPARE(s.shipmentstatus_id(), status);
        QCOMPARE(s.checkedout(), checkedout);
        // The stored text is read as UTC. Read as local time it would be five hours off in this
        // zone.
        QCOMPARE(s.date_sent(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(s.sendermodel()->title(), QStringLiteral("Shop"));
        QCOMPARE(s.recipientmodel()->title(), QStringLiteral("Store"));
        QVERIFY(!s.unsavedchanges());
    }

    // ---- checks ----

    void refusals_data()
    {
        // The first and third rows break two rules at once and so fix the order of the checks:
        // sender before recipient, and different places before status. The other rows break one
        // rule each.
        QTest::addColumn<int>("sender");
        QTest::addColumn<int>("recipient");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sender or recipient") << 0 << 0 << 1 << 1 << "" << "Please specify the sender";
        QTest::newRow("no recipient") << 1 << 0 << 1 << 1 << "" << "Please specify the recipient";
        QTest::newRow("same places before status")
            << 1 << 1 << 0 << 1 << "" << "The sender and recipient must be different locations";
        QTest::newRow("no status") << 1 << 2 << 0 << 1 << "" << "Please set the current status of the shipment";
        QTest::newRow("no products") << 1 << 2 << 1 << 0 << "" << "A shipment must contain products";
        QTest::newRow("reference of a deleted shipment")
            << 1 << 2 << 1 << 1 << "TAKEN" << "A shipment with this reference number already exists";
    }

    void refusals()
    {
        QFETCH(int, sender);
        QFETCH(int, recipient);
        QFETCH(int, status);
        QFETCH(int, quantity);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Shipment 9 is marked deleted, yet its reference stays reserved. It is stored before the
        // snapshot, so it does not count as a change.
        QVERIFY(fresh(m_app, "INSERT INTO shipments (shipment_id, title, status) VALUES (9, 'TAKEN', 1);"));
        const QStringList before = snapshot();
        ShipmentModel s;
        s.setSender(sender);
        s.setRecipient(recipient);
        s.setShipmentstatus_id(status);
        s.quantities()->setQuantity(1, quantity);
        s.setTitle(title);
        QString got;
        QVERIFY(!saveOk(s, &got));
        QCOMPARE(got, message);
        QCOMPARE(snapshot(), before);
        QCOMPARE(s.shipment_id(), 0);
    }

    void emptyReferencesMayRepeat()
    {
        // prepare() sets no title. It is stored as an empty string, and the uniqueness check
        // passes over empty references.
        for (int i = 0; i < 2; ++i) {
            ShipmentModel s;
            prepare(s);
            QVERIFY(saveOk(s));
        }
        QCOMPARE(number("SELECT COUNT(*) FROM shipments WHERE title=''"), 2);
    }

    // After Packed what left the sender is fixed: products, sender, recipient.
    void packedShipmentKeepsWhatLeft_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("product quantity") << 0;
        QTest::newRow("new product") << 1;
        QTest::newRow("sender") << 2;
        QTest::newRow("recipient") << 3;
    }

    void packedShipmentKeepsWhatLeft()
    {
        QFETCH(int, change);
        ShipmentModel s;
        prepare(s, 2);
        QVERIFY(saveOk(s));
        const QStringList before = snapshot();
        if (change == 0)
            s.quantities()->setQuantity(1, 1);
        else if (change == 1)
            s.quantities()->addTags({"E2"});
        else if (change == 2)
            s.setSender(3);
        else
            s.setRecipient(3);
        // Cancelling is where such an edit would do harm, as it returns what the shipment lists.
        // Two of product 1 left the Shop; with the quantity changed to 1, one piece would never
        // come back.
        s.setShipmentstatus_id(6);
        QString message;
        QVERIFY(!saveOk(s, &message));
        QCOMPARE(message, QStringLiteral("The products, sender and recipient of a packed shipment cannot be changed"));
        QCOMPARE(snapshot(), before);
        // Notes and carrier may still change.
        s.load(1);
        // The load before this line drops the refused edit. Without it the changed products or
        // places would still be in the object and this save would fail as well.
        s.setNotes(QStringLiteral("late"));
        s.setCarrier(QStringLiteral("Post"));
        QVERIFY(saveOk(s));
    }

    // ---- failures: nothing is kept, the status stays ----

    void failedWritesKeepNothing_data()
    {
        // Status 2 makes stock leave the sender and status 5 makes it arrive, so between them the
        // rows break both kinds of move. The shipment row is hit on UPDATE because it already
        // exists by then.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("status");
        QTest::newRow("history row") << "BEFORE INSERT ON shipmenthistory" << 2;
        QTest::newRow("stock move entry") << "BEFORE INSERT ON locationhistory" << 2;
        QTest::newRow("stock move line") << "BEFORE INSERT ON locationhistoryproducts" << 2;
        QTest::newRow("check in") << "BEFORE INSERT ON locationhistory" << 5;
        QTest::newRow("shipment row") << "BEFORE UPDATE ON shipments" << 2;
        QTest::newRow("stock set") << "BEFORE INSERT ON quantitytags" << 2;
    }

    void failedWritesKeepNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(int, status);
        ShipmentModel s;
        prepare(s, 1);
        // This save must come before the trigger, so that there is a stored Packing shipment to
        // fall back to. At status 1 it moves no stock.
        QVERIFY(saveOk(s));
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = snapshot();
        // The set holds untagged quantities, so without a new tag nothing would be inserted into
        // quantitytags and the trigger would not fire.
        if (trigger.contains(QLatin1String("quantitytags")))
            s.quantities()->addTags({"E2"}); // a tag the set lacks
        s.setShipmentstatus_id(status);
        QSignalSpy failed(&s, &ShipmentModel::saveFailed);
        QSignalSpy ok(&s, &ShipmentModel::saveSuccessful);
        s.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(snapshot(), before);
        // Loading again reads what the database kept, not what the object was last told: status 1,
        // not packed.
        s.load(1);
        QCOMPARE(s.shipmentstatus_id(), 1);
        QVERIFY(!s.checkedout());
    }

    // A new shipment whose first save fails has no id, no row, no set.
    void failedFirstSaveLeavesNoShipment_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("shipment row") << "BEFORE INSERT ON shipments";
        QTest::newRow("history row") << "BEFORE INSERT ON shipmenthistory";
        QTest::newRow("packed stock move") << "BEFORE INSERT ON locationhistory";
    }

    void failedFirstSaveLeavesNoShipment()
    {
        QFETCH(QString, trigger);
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = snapshot();
        ShipmentModel s;
        // Packed is chosen so that the first save also moves stock; at Packing the locationhistory
        // trigger would have nothing to stop.
        prepare(s, 2);
        QVERIFY(!saveOk(s));
        QCOMPARE(s.shipment_id(), 0);
        // The object must drop the ids as well as the rows. A leftover id would point to a
        // shipment or set that was rolled back.
        QCOMPARE(s.quantity_id(), 0);
        QCOMPARE(snapshot(), before);
        // The same record saves once the fault is gone.
        QVERIFY(exec("DROP TRIGGER boom"));
        QVERIFY(saveOk(s));
        QCOMPARE(s.shipment_id(), 1);
        QCOMPARE(historyOf(1), QStringList{"2"});
        // The stock is taken once, by the save that worked; the failed attempt left nothing to add
        // to it.
        QCOMPARE(stock(10), (QStringList{"1:3", "2:2"}));
    }

    // A location without a stock set cannot give or take products.
    void locationWithoutSetFails()
    {
        ShipmentModel s;
        prepare(s, 1);
        // The first save still works with this recipient because Packing moves no stock. The
        // missing set matters only at check-in.
        s.setRecipient(4);
        QVERIFY(saveOk(s));
        s.setShipmentstatus_id(5);
        const QStringList before = snapshot();
        QString message;
        QVERIFY(!saveOk(s, &message));
        QCOMPARE(message, QStringLiteral("The stock of the shipment could not be moved"));
        QCOMPARE(snapshot(), before);
    }

    // ---- cancel (delete) ----

    void cancelMarksDeleted()
    {
        // This local name hides the fixture's fresh() for the rest of the test. A shipment that
        // was never stored is cancelled in memory alone: success is signalled and deleted is set,
        // but no row is written.
        ShipmentModel fresh;
        QSignalSpy ok(&fresh, &ShipmentModel::saveSuccessful);
        fresh.cancel();
        QCOMPARE(ok.count(), 1);
        QVERIFY(fresh.deleted());
        QCOMPARE(number("SELECT COUNT(*) FROM shipments"), 0);

        ShipmentModel s;
        prepare(s, 2);
        QVERIFY(saveOk(s));
        // cancel() deletes the shipment and is not the same as status 6, Cancelled: the packed
        // stock stays out of the Shop and no history row is added.
        const QStringList stockBefore = stock(10);
        s.cancel();
        QVERIFY(s.deleted());
        QCOMPARE(text("SELECT status, modifiedby FROM shipments"), QStringList{"1,7"});
        QCOMPARE(stock(10), stockBefore);
        QCOMPARE(historyOf(1), QStringList{"2"});
        // Saving again makes it live; deleted stays as it was.
        QVERIFY(saveOk(s));
        QCOMPARE(number("SELECT status FROM shipments"), 0);
    }

    void failedCancelReports()
    {
        ShipmentModel s;
        prepare(s);
        QVERIFY(saveOk(s));
        QVERIFY(StockTest::failOn("BEFORE UPDATE ON shipments"));
        QSignalSpy failed(&s, &ShipmentModel::saveFailed);
        s.cancel();
        QCOMPARE(failed.count(), 1);
        // The object is not marked deleted when the row could not be updated, so it keeps agreeing
        // with the database.
        QVERIFY(!s.deleted());
        QCOMPARE(number("SELECT status FROM shipments"), 0);
    }

    // ---- dates ----

    void datesStayPutAcrossSaves()
    {
        ShipmentModel s;
        prepare(s);
        // A local time from a page: 12:00 at UTC+5 is 07:00 UTC.
        s.setDate_sent(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::LocalTime));
        // 00:30 at one hour ahead of UTC is 23:30 UTC on the previous day, so the stored date
        // changes as well as the hour.
        s.setDate_received(QDateTime(QDate(2024, 6, 2), QTime(0, 30), Qt::OffsetFromUTC, 3600));
        QVERIFY(saveOk(s));
        const QString stored = QStringLiteral("2024-06-01 07:00:00,2024-06-01 23:30:00");
        QCOMPARE(text("SELECT date_sent, date_received FROM shipments"), QStringList{stored});
        QCOMPARE(s.date_sent(), QDateTime(QDate(2024, 6, 1), QTime(7, 0), Qt::UTC));
        // Each round loads and saves through a new object. If one of the two steps mixed up local
        // time and UTC, the times would move by five hours per round, for example from 07:00 to
        // 12:00. The differing notes give every save something to change.
        for (int i = 0; i < 2; ++i) {
            ShipmentModel again;
            again.setShipment_id(1);
            again.setNotes(QStringLiteral("edit %1").arg(i));
            QVERIFY(saveOk(again));
            QCOMPARE(text("SELECT date_sent, date_received FROM shipments"), QStringList{stored});
        }
    }

    // ---- direction ----

    void directionPicksTheCurrentLocation()
    {
        ShipmentModel out;
        out.setDirection(ShipmentModel::Outbound);
        QCOMPARE(out.sender(), 1);
        QCOMPARE(out.sendermodel()->title(), QStringLiteral("Shop"));
        // Filling in the sender does not count as an edit, whereas filling in the recipient for an
        // inbound shipment does.
        QVERIFY(!out.unsavedchanges());
        ShipmentModel in;
        in.setDirection(ShipmentModel::Inbound);
        QCOMPARE(in.recipient(), 1);
        QVERIFY(in.unsavedchanges());

        ShipmentModel saved;
        prepare(saved);
        QVERIFY(saveOk(saved));
        // A stored shipment keeps its recipient, 2; the direction fills in the current location
        // for new shipments.
        saved.setDirection(ShipmentModel::Inbound);
        QCOMPARE(saved.recipient(), 2);
    }

    void newIdSignalsNothing()
    {
        ShipmentModel s;
        prepare(s);
        // Getting an id from the first save is not announced, so code bound to this signal will
        // not notice it and has to ask through shipment_id() or getNewId().
        QSignalSpy idChanged(&s, &ShipmentModel::shipment_idChanged);
        QVERIFY(saveOk(s));
        QCOMPARE(s.shipment_id(), 1);
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(s.getNewId(), 1);
    }

    // After a save the shipment is found again by its creation time; its own
    // row wins over another shipment of the same second, and a row replaced
    // by the server's copy (another id) is found by that time.
    void newIdFindsTheShipment_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("expected");
        QTest::newRow("own row") << QString() << 1;
        // The creation time is copied from shipment 1, so it ties exactly, and the far later
        // modified time would win if the newest change decided. The shipment's own row must still
        // be chosen.
        QTest::newRow("same second, modified later")
            << "INSERT INTO shipments (shipment_id, sender, recipient, created, modified, status) "
               "SELECT 7, 1, 2, created, '2999-01-01 00:00:00', 0 FROM shipments WHERE shipment_id=1" << 1;
        QTest::newRow("replaced by the server's copy") << "UPDATE shipments SET shipment_id=9 WHERE shipment_id=1" << 9;
        // When neither the row nor its creation time can be found, the id already known is
        // returned, not 0.
        QTest::newRow("gone") << "DELETE FROM shipments WHERE shipment_id=1" << 1;
    }

    void newIdFindsTheShipment()
    {
        QFETCH(QString, after);
        QFETCH(int, expected);
        ShipmentModel s;
        prepare(s);
        QVERIFY(saveOk(s));
        QCOMPARE(s.shipment_id(), 1);
        if (!after.isEmpty())
            QVERIFY(exec(after));
        QCOMPARE(s.getNewId(), expected);
    }

    // ---- history and status names ----

    void historyModel()
    {
        // Sorted newest first, the rows are 6, 2, 42, 1. The last two share a time, and 42 was
        // inserted later.
        QVERIFY(fresh(m_app, "INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES "
                             "(1, 1, '2024-01-01 00:00:00'), (1, 2, '2024-01-02 00:00:00'), "
                             "(1, 6, '2024-01-03 00:00:00'), (1, 42, '2024-01-01 00:00:00');"));
        ShipmentHistoryModel h;
        QCOMPARE(h.count(), 0);
        QVERIFY(!h.get(0).value(QStringLiteral("shipmentstatus_id")).isValid());
        QSignalSpy idChanged(&h, &ShipmentHistoryModel::shipment_idChanged);
        h.load(1);
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(h.count(), 4);
        QCOMPARE(h.get(0).value(QStringLiteral("shipmentstatus")).toString(), QStringLiteral("Cancelled"));
        // Same second: the higher key first; a status without a name is empty.
        QCOMPARE(h.get(2).value(QStringLiteral("shipmentstatus_id")).toInt(), 42);
        QCOMPARE(h.get(2).value(QStringLiteral("shipmentstatus")).toString(), QString());
        // Any Packed row in the history is enough, although the latest status is Cancelled.
        QVERIFY(h.completedpacked());
        QVERIFY(!h.completedcheckin());
        QVERIFY(h.updateHistory(5, QStringLiteral("n")));
        QCOMPARE(h.count(), 4);
        // load(1) has already set this id, so setting it again signals nothing. That is why the
        // change to 2 further down is the first one the spy counts.
        h.setShipment_id(1);
        QCOMPARE(h.count(), 4);
        h.setShipment_id(2);
        QCOMPARE(idChanged.count(), 1);
        QVERIFY(!h.completedpacked());

        ShipmentStatusesModel st;
        QCOMPARE(st.count(), 9);
        // Rows count from 0 and status ids from 1, so row 4 is status 5 and status 6 is found at
        // row 5.
        QCOMPARE(st.title(4).toString(), QStringLiteral("Checked In"));
        QCOMPARE(st.indexOf(6), 5);
        // An unknown status maps to row 0, so the result alone does not tell it apart from status
        // 1.
        QCOMPARE(st.indexOf(77), 0);
        QVERIFY(!st.title(9).isValid());
    }
};

RAVEL_TEST_MAIN(TestShipments)
#include "tst_shipments.moc"
