// Stock transfers and their requests: the lists, answering a request, and
// the one shipment a first acceptance makes.

#include "common/testenv.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/stock/productquantitytablemodel.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

// Transfer 1 from Shop asks Store (request 1: product 1 x2) and 100% Cotton
// (request 2: product 2 x1); transfer 2 from Store asks Shop (request 3,
// declined); transfer 3 has no request; transfer 4 is cancelled.
const QByteArray kTransfers = R"SQL(
INSERT INTO quantities (quantity_id) VALUES (81), (82), (83), (84);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (81, 1, 2), (82, 2, 1), (83, 1, 1), (84, 1, 1);
INSERT INTO stocktransfers (stocktransfer_id, sender, state, status, created) VALUES
  (1, 1, 'PENDING', 0, '2024-01-01 00:00:00'), (2, 2, 'COMPLETE', 0, '2024-01-02 00:00:00'),
  (3, 1, 'PENDING', 0, '2024-01-03 00:00:00'), (4, 1, 'PENDING', 1, '2024-01-04 00:00:00');
INSERT INTO stocktransferrequests (stocktransferrequest_id, stocktransfer_id, sender, recipient, response,
  requestedquantity_id, acceptedquantity_id, status, created) VALUES
  (1, 1, 1, 2, 'AWAITING RESPONSE', 81, 0, 0, '2024-01-01 00:00:00'),
  (2, 1, 1, 3, 'AWAITING RESPONSE', 82, 0, 0, '2024-01-01 00:00:01'),
  (3, 2, 2, 1, 'DECLINED', 83, 0, 0, '2024-01-02 00:00:00'),
  (4, 4, 1, 2, 'AWAITING RESPONSE', 84, 0, 0, '2024-01-04 00:00:00');
)SQL";

// Reads one role from every row as text, top to bottom, so comparing the result checks the model's
// sort order too.
QStringList column(QAbstractItemModel &m, const QByteArray &name)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << cell(m, r, name).toString();
    return out;
}

} // namespace

// init() loads kTransfers again before each test function and data row, so a test may answer or
// cancel these requests without affecting the next one.
class TestTransfers : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app, kTransfers)); }

    void transferList_data()
    {
        // Location 0 means no particular location. Direction 1 lists what the location sent, 2
        // what it received, and 0 both.
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("rows"); // id:recipienttitle:requested:locations
        // Newest first, without the cancelled transfer 4. The finished transfer 2 is listed
        // although complete is false. Transfer 1 asks two locations for 2 + 1 pieces, hence
        // "Multiple Locations:3:2".
        QTest::newRow("every location")
            << 0 << 0 << false << QStringList{"3::0:0", "2:Shop:1:1", "1:Multiple Locations:3:2"};
        QTest::newRow("shop sent") << 1 << 1 << false << QStringList{"3::0:0", "1:Multiple Locations:3:2"};
        // Seen from a receiving location, the title and the totals cover its own request alone:
        // one piece and one location, not the 3:2 of the whole transfer.
        QTest::newRow("cotton received") << 3 << 2 << false << QStringList{"1:100% Cotton:1:1"};
        QTest::newRow("shop complete") << 1 << 0 << true << QStringList{"2:Shop:1:1"};
    }

    void transferList()
    {
        QFETCH(int, location);
        QFETCH(int, direction);
        QFETCH(bool, complete);
        QFETCH(QStringList, rows);
        StockTransfersModel m;
        m.setShowcomplete(complete);
        // The data table holds the direction as an int, so it is cast back to the enum here.
        m.setDirection(StockTransfersModel::Direction(direction));
        m.setLocation_id(location);
        QStringList got;
        for (int r = 0; r < m.count(); ++r)
            got << QStringLiteral("%1:%2:%3:%4")
                       .arg(cell(m, r, "stocktransfer_id").toString(), cell(m, r, "recipienttitle").toString(),
                            cell(m, r, "requestedproducts").toString(), cell(m, r, "locations").toString());
        QCOMPARE(got, rows);
        QCOMPARE(cell(m, 0, "statuslabel").toString(), QStringLiteral("Unknown"));
        QCOMPARE(m.getOrderID(0), 0);
    }

    // Transfer 10 from Shop asks Store for 4 (2 accepted when complete)
    // and 100% Cotton for 3 (3 accepted); the cancelled requests (status
    // 1) leave the transfer's title, totals and count of locations.
    void cancelledRequests_data()
    {
        // A comma-separated list that goes unchanged into the IN clause of the UPDATE below.
        QTest::addColumn<QString>("cancelled"); // request ids
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("rows"); // recipienttitle|requested|accepted|locations
        // With one live request left the title is that location's name and not "Multiple
        // Locations". The total is 4, not 4 + 3.
        QTest::newRow("pending, Cotton's cancelled") << "11" << false << 1 << 1 << QStringList{"Store|4|0|1"};
        // The cancelled request's accepted pieces drop out too, which leaves 2 and not 2 + 3.
        QTest::newRow("complete, Cotton's cancelled") << "11" << true << 1 << 1 << QStringList{"Store|4|2|1"};
        QTest::newRow("pending, Store's cancelled") << "10" << false << 1 << 0 << QStringList{"100% Cotton|3|0|1"};
        // The transfer itself is not cancelled, so its sender still sees it, with an empty title
        // and zeros.
        QTest::newRow("every request cancelled") << "10,11" << false << 1 << 1 << QStringList{"|0|0|0"};
        // The receiver is matched through its live request. Once that is cancelled, the transfer
        // leaves its list altogether.
        QTest::newRow("received by Store, its request cancelled") << "10" << false << 2 << 2 << QStringList{};
    }
    void cancelledRequests()
    {
        QFETCH(QString, cancelled);
        QFETCH(bool, complete);
        QFETCH(int, location);
        QFETCH(int, direction);
        QFETCH(QStringList, rows);
        QVERIFY(exec("INSERT INTO quantities (quantity_id) VALUES (91), (92), (93), (94)"));
        // Set 91 holds two products, 3 + 1 = 4, so the requested total has to add up products
        // within a set as well as sets across requests.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                     "(91, 1, 3), (91, 2, 1), (92, 1, 2), (93, 2, 3), (94, 2, 3)"));
        QVERIFY(exec(QStringLiteral("INSERT INTO stocktransfers (stocktransfer_id, sender, state, status, created) "
                                    "VALUES (10, 1, '%1', 0, '2024-02-01 00:00:00')")
                         .arg(complete ? "COMPLETE" : "PENDING")));
        // Both requests start live. While the transfer is pending they have no accepted set (id
        // 0). When it is complete they point to 92 with two pieces and 94 with three.
        QVERIFY(exec(QStringLiteral("INSERT INTO stocktransferrequests (stocktransferrequest_id, stocktransfer_id, sender, "
                                    "recipient, response, requestedquantity_id, acceptedquantity_id, status, created) VALUES "
                                    "(10, 10, 1, 2, '%1', 91, %2, 0, '2024-02-01 00:00:00'), "
                                    "(11, 10, 1, 3, '%1', 93, %3, 0, '2024-02-01 00:00:01')")
                         .arg(complete ? "PARTIALLY ACCEPTED" : "AWAITING RESPONSE")
                         .arg(complete ? 92 : 0)
                         .arg(complete ? 94 : 0)));
        QVERIFY(exec(QStringLiteral("UPDATE stocktransferrequests SET status=1 WHERE stocktransferrequest_id IN (%1)")
                         .arg(cancelled)));
        StockTransfersModel m;
        m.setShowcomplete(complete);
        m.setDirection(StockTransfersModel::Direction(direction));
        m.setLocation_id(location);
        QStringList got;
        // Transfers from kTransfers can be in the same list, so only the row of transfer 10 is
        // collected.
        for (int r = 0; r < m.count(); ++r)
            if (cell(m, r, "stocktransfer_id").toInt() == 10)
                got << QStringLiteral("%1|%2|%3|%4")
                           .arg(cell(m, r, "recipienttitle").toString(), cell(m, r, "requestedproducts").toString(),
                                cell(m, r, "acceptedproducts").toString(), cell(m, r, "locations").toString());
        QCOMPARE(got, rows);
    }

    void requestList_data()
    {
        QTest::addColumn<int>("transfer");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("ids");
        // Request 2 was created one second after request 1 and so comes first.
        QTest::newRow("of a transfer") << 1 << 0 << 0 << false << QStringList{"2", "1"};
        // The only request Shop received is number 3. It is declined, so it counts as answered and
        // appears in the next row instead.
        QTest::newRow("received, open") << 0 << 1 << 2 << false << QStringList();
        QTest::newRow("received, answered") << 0 << 1 << 2 << true << QStringList{"3"};
        // A live request of a cancelled transfer is still listed.
        QTest::newRow("sent, open") << 0 << 1 << 1 << false << QStringList{"4", "2", "1"};
    }

    void requestList()
    {
        QFETCH(int, transfer);
        QFETCH(int, location);
        QFETCH(int, direction);
        QFETCH(bool, complete);
        QFETCH(QStringList, ids);
        StockTransferRequestsModel m;
        // Transfer 0 sets no limit, which is how the rows that look by location and direction
        // reach requests of several transfers.
        m.setStocktransfer_id(transfer);
        m.setShowcomplete(complete);
        m.setDirection(StockTransfersModel::Direction(direction));
        m.setLocation_id(location);
        QCOMPARE(column(m, "stocktransferrequest_id"), ids);
    }

    void transferRecord()
    {
        StockTransferModel t;
        t.setStocktransfer_id(1);
        QCOMPARE(t.sender_id(), 1);
        QCOMPARE(t.state(), QStringLiteral("PENDING"));
        // The sum over both requests of the transfer: two of product 1 and one of product 2.
        QCOMPARE(t.requestedquantity()->totalquantity(), 3);
        // Loading an id that does not exist clears the record: the id goes back to 0 and the state
        // to its default, so nothing of transfer 1 is left behind.
        t.load(99);
        QCOMPARE(t.stocktransfer_id(), 0);
        QCOMPARE(t.state(), QStringLiteral("PENDING"));

        // A second record is needed because t no longer holds transfer 1 after the failed load.
        StockTransferModel c;
        c.setStocktransfer_id(1);
        QSignalSpy ok(&c, &StockTransferModel::saveSuccessful);
        c.cancel();
        QCOMPARE(ok.count(), 1);
        // Cancelling reaches both requests as well as the transfer. Otherwise they would stay in
        // the request lists, as request 4 does in requestList_data().
        QCOMPARE(text("SELECT status FROM stocktransferrequests WHERE stocktransfer_id=1"), (QStringList{"1", "1"}));
        QCOMPARE(number("SELECT status FROM stocktransfers WHERE stocktransfer_id=1"), 1);
    }

    void failedTransferCancelKeepsBoth()
    {
        // The trigger stops the requests from being cancelled. The transfer must then keep status
        // 0, so that the two never disagree.
        QVERIFY(StockTest::failOn("BEFORE UPDATE ON stocktransferrequests"));
        StockTransferModel c;
        c.setStocktransfer_id(1);
        QSignalSpy failed(&c, &StockTransferModel::saveFailed);
        c.cancel();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(number("SELECT status FROM stocktransfers WHERE stocktransfer_id=1"), 0);
    }

    // Accept makes one shipment from the asked location to the asking one;
    // saving the acceptance again makes none.
    void acceptanceMakesOneShipment()
    {
        StockTransferRequestModel r;
        r.setStocktransferrequest_id(1);
        // A request without an answer gives an invalid time, which is how the tests here tell open
        // from answered.
        QVERIFY(!r.responded().isValid());
        // Set 81 is what request 1 asks for, two of product 1, so the request is accepted in full.
        r.acceptedquantity()->addFromExistingQuantity(81);
        r.setResponse(QStringLiteral("ACCEPTED"));
        QSignalSpy redirect(&r, &StockTransferRequestModel::saveAndRedirect);
        QSignalSpy ok(&r, &StockTransferRequestModel::saveSuccessful);
        r.save();
        QCOMPARE(redirect.count(), 1);
        // The signal carries a page name and then the id of the new shipment, which the checks
        // below use to load it.
        QCOMPARE(redirect.first().at(0).toString(), QStringLiteral("shipment"));
        const int shipment = redirect.first().at(1).toInt();
        QCOMPARE(shipment, 1);
        // The direction is turned round: the request went from Shop (1) to Store (2), so the goods
        // go from 2 to 1.
        QCOMPARE(text("SELECT sender, recipient FROM shipments"), QStringList{"2,1"});
        ShipmentModel s;
        s.setShipment_id(shipment);
        QCOMPARE(s.quantities()->getQuantity(1), 2);
        QCOMPARE(s.shipmentstatus_id(), 1);
        // No history row: a prepared new record saved as Packing.
        QCOMPARE(number("SELECT COUNT(*) FROM shipmenthistory"), 0);
        QVERIFY(r.responded().isValid());
        // The time is checked in the table as well as in the record, since the record could hold
        // one that was never stored.
        QVERIFY(text("SELECT responded FROM stocktransferrequests WHERE stocktransferrequest_id=1").first() != "0000-00-00 00:00:00");

        // Again, without a load in between, and from a fresh record whose
        // held time is cleared: no second shipment.
        r.save();
        StockTransferRequestModel again;
        again.setStocktransferrequest_id(1);
        // Clearing the held time makes the record look unanswered, so only what is stored can
        // prevent a second shipment.
        again.setResponded(QDateTime());
        again.save();
        // The spy watches r alone, and its two saves together give one saveSuccessful. The save
        // through the other record is judged by the shipment count.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM shipments"), 1);
    }

    void answersWithoutShipment_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("stamped");
        // Declining is an answer, so the time is stored even though nothing is shipped.
        QTest::newRow("declined") << "DECLINED" << true;
        // Saving a request that still waits succeeds but must not stamp it, or it would pass for
        // answered.
        QTest::newRow("awaiting") << "AWAITING RESPONSE" << false;
    }

    void answersWithoutShipment()
    {
        QFETCH(QString, response);
        QFETCH(bool, stamped);
        StockTransferRequestModel r;
        r.setStocktransferrequest_id(1);
        r.setResponse(response);
        QSignalSpy ok(&r, &StockTransferRequestModel::saveSuccessful);
        r.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM shipments"), 0);
        const QString stored = text("SELECT responded FROM stocktransferrequests WHERE stocktransferrequest_id=1").first();
        QCOMPARE(stored != QLatin1String("0000-00-00 00:00:00"), stamped);
    }

    // A refused or failed shipment fails the whole answer.
    void failedAcceptanceKeepsNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("emptyAccepted");
        // No trigger is needed here: the accepted set stays empty, and a shipment without products
        // is refused.
        QTest::newRow("shipment refused: no products") << QString() << true;
        QTest::newRow("shipment row") << "BEFORE INSERT ON shipments" << false;
        // Here the request's own update fails, so a shipment made in the same save must not
        // remain.
        QTest::newRow("request row") << "BEFORE UPDATE ON stocktransferrequests" << false;
    }

    void failedAcceptanceKeepsNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, emptyAccepted);
        if (!trigger.isEmpty())
            QVERIFY(StockTest::failOn(trigger));
        // The request table is added to the fixture's snapshot, because a changed response or time
        // there would also be a leftover.
        const QStringList before = snapshot() + StockTest::dump({"stocktransferrequests"});
        StockTransferRequestModel r;
        r.setStocktransferrequest_id(1);
        if (!emptyAccepted)
            r.acceptedquantity()->addFromExistingQuantity(81);
        r.setResponse(QStringLiteral("ACCEPTED"));
        QSignalSpy failed(&r, &StockTransferRequestModel::saveFailed);
        r.save();
        QCOMPARE(failed.count(), 1);
        // The record must not keep a time for an answer the database did not take, so this is
        // checked apart from the tables.
        QVERIFY(!r.responded().isValid());
        QCOMPARE(snapshot() + StockTest::dump({"stocktransferrequests"}), before);
    }

    void loadMissingRequest()
    {
        StockTransferRequestModel r;
        r.load(99);
        // An empty request starts as UNSENT, unlike an empty transfer, which transferRecord()
        // shows to be PENDING.
        QCOMPARE(r.response(), QStringLiteral("UNSENT"));
        QCOMPARE(r.stocktransferrequest_id(), 0);
        QVERIFY(!r.responded().isValid());
    }
};

RAVEL_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
