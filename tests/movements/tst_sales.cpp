// Orders and customers: a sale takes stock and retires tags once, a cancel
// returns stock once, failures keep nothing; the order list.

#include "common/testenv.h"
#include "models/locations/addressmodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/ordersmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

// Both spies are attached before save() runs, since a spy misses what was emitted earlier. The
// counts are read right after the call, so save() has to signal its outcome before it returns.
// True needs exactly one success and no failure; an order that signals both counts as not saved.
bool saveOk(OrderModel &o)
{
    QSignalSpy ok(&o, &OrderModel::saveSuccessful);
    QSignalSpy failed(&o, &OrderModel::saveFailed);
    o.save();
    return ok.count() == 1 && failed.isEmpty();
}

// One line per tag as epc:transponder status:instance status. The inner join leaves out a
// transponder that has no product instance. A tag on hand reads "E1:0:0" and a sold one "E1:1:1".
QStringList tagStatus()
{
    return text("SELECT t.epc || ':' || t.status || ':' || pi.status FROM transponders t JOIN productinstances pi "
                "ON pi.transponder_id=t.transponder_id ORDER BY t.epc");
}

} // namespace

// The settings object lives as long as the class, while init() rebuilds the database before each
// test and each data row, so ids start at 1 again. The Shop's stock set, number 10, begins with 5
// of product 1 and 3 of product 2; the expected stock in these tests is worked out from that.
class TestSales : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    void saleTakesStockAndRetiresTags()
    {
        OrderModel o;
        o.quantities()->addTags({"E1", "E3"});
        // setQuantity gives the total for product 1, with E1 already counted in it. If it were
        // added to the tag, four pieces would leave and the stock would end at 1:1.
        o.quantities()->setQuantity(1, 3); // two more untagged
        o.customer()->setFirstname(QStringLiteral("Ada"));
        o.customer()->setEmail(QStringLiteral("ada@example.com"));
        QVERIFY(saveOk(o));
        QCOMPARE(o.order_id(), 1);
        // Stored at the current location, sale date now.
        QCOMPARE(text("SELECT location_id, customer_id, status, saledate = created FROM orders"), QStringList{"1,1,0,1"});
        // Product 1 loses E1 and two untagged pieces, 5 - 3 = 2; product 2 loses E3, 3 - 1 = 2.
        QCOMPARE(stock(10), (QStringList{"1:2", "2:2"}));
        QCOMPARE(text("SELECT location_id, cause, cause_id FROM locationhistory"), QStringList{"1,3,1"});
        // E2 is not in the order, so both of its statuses stay 0.
        QCOMPARE(tagStatus(), (QStringList{"E1:1:1", "E2:0:0", "E3:1:1"}));
        QCOMPARE(text("SELECT firstname, email FROM customers"), QStringList{"Ada,ada@example.com"});

        // Saving it again moves no stock.
        QVERIFY(saveOk(o));
        QCOMPARE(stock(10), (QStringList{"1:2", "2:2"}));
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 1);
    }

    void shortfallIsCorrected()
    {
        OrderModel o;
        // The Shop holds 3 of product 2 and the order asks for 5. The save is not refused: an
        // entry with cause 9 is written before the sale's own cause 3, and the stock ends at 0
        // instead of -2.
        o.quantities()->setQuantity(2, 5);
        QVERIFY(saveOk(o));
        QCOMPARE(stock(10), (QStringList{"1:5", "2:0"}));
        QCOMPARE(text("SELECT cause FROM locationhistory ORDER BY locationhistory_id"), (QStringList{"9", "3"}));
    }

    void emptyCustomerAndAddresses()
    {
        OrderModel o;
        o.quantities()->setQuantity(1, 1);
        o.billingaddress()->setAddress1(QStringLiteral("1 Road")); // no country: not stored
        QVERIFY(saveOk(o));
        QCOMPARE(number("SELECT COUNT(*) FROM customers"), 0);
        QCOMPARE(text("SELECT customer_id, billingaddress_id, shippingaddress_id FROM orders"), QStringList{"0,0,0"});
        OrderModel loaded;
        loaded.setOrder_id(1);
        // With both address ids stored as 0 there is no separate shipping address, and the loaded
        // order falls back to using the billing address for shipping.
        QVERIFY(loaded.usebillingasshipping());
        QCOMPARE(loaded.quantities()->getQuantity(1), 1);
    }

    void refusedWithoutProducts()
    {
        const QStringList before = snapshot();
        OrderModel o;
        // A quantity of 0 does not count as a product, so this order is refused like one that was
        // never given any.
        o.quantities()->setQuantity(1, 0);
        QSignalSpy failed(&o, &OrderModel::saveFailed);
        o.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("A order must contain products"));
        QCOMPARE(snapshot(), before);
    }

    // Any failed write: no order, no stock move, no tag retired.
    void failuresKeepNothing_data()
    {
        // The text is the event part of a trigger that makes one kind of write fail. Each row
        // picks a different table that saving an order writes to, so the rollback is tested from
        // several points of the save.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("order row") << "BEFORE INSERT ON orders";
        QTest::newRow("customer row") << "BEFORE INSERT ON customers";
        QTest::newRow("stock move") << "BEFORE INSERT ON locationhistory";
        QTest::newRow("tag retirement") << "BEFORE UPDATE ON productinstances";
        QTest::newRow("stock set") << "BEFORE INSERT ON quantities";
    }

    void failuresKeepNothing()
    {
        QFETCH(QString, trigger);
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = snapshot() + StockTest::dump({"orders", "customers"});
        OrderModel o;
        o.quantities()->addTags({"E1"});
        // The name is needed for the "customer row" case: an empty customer stores no row, so its
        // trigger would not fire. In the same way the tag E1 gives the "tag retirement" case
        // something to update.
        o.customer()->setLastname(QStringLiteral("Lovelace"));
        QVERIFY(!saveOk(o));
        QCOMPARE(o.order_id(), 0);
        QCOMPARE(snapshot() + StockTest::dump({"orders", "customers"}), before);
    }

    void noLocationFails()
    {
        // The settings are shared by the class, so this 0 outlives the test. Later tests sell from
        // location 1 again and depend on init() passing the settings to fresh().
        m_app->setLocation_id(0);
        OrderModel o;
        o.quantities()->setQuantity(1, 1);
        QVERIFY(!saveOk(o));
        QCOMPARE(number("SELECT COUNT(*) FROM orders"), 0);
    }

    void cancelReturnsStockOnce()
    {
        OrderModel o;
        o.quantities()->setQuantity(1, 2);
        QVERIFY(saveOk(o));
        OrderModel loaded;
        loaded.setOrder_id(1);
        loaded.setReturnstockoncancel(true);
        // The spies are created inside the loop so that each cancellation is counted alone. The
        // first pass must succeed; the second must fail with the message and leave the stock as it
        // is.
        for (int i = 0; i < 2; ++i) {
            QSignalSpy ok(&loaded, &OrderModel::saveSuccessful);
            QSignalSpy failed(&loaded, &OrderModel::saveFailed);
            loaded.cancel();
            // The second cancellation says the order already was cancelled.
            QCOMPARE(ok.count(), i == 0 ? 1 : 0);
            QCOMPARE(failed.count(), i == 0 ? 0 : 1);
            if (i == 1)
                QCOMPARE(failed.first().first().toString(), QStringLiteral("This order was already cancelled"));
        }
        QCOMPARE(number("SELECT status FROM orders"), 1);
        // The sale took 5 - 2 = 3 and the first cancel gave back 3 + 2 = 5. A second return would
        // show 1:7 here and another cause 4 in the history.
        QCOMPARE(stock(10), (QStringList{"1:5", "2:3"}));
        QCOMPARE(text("SELECT cause FROM locationhistory ORDER BY locationhistory_id"), (QStringList{"3", "4"}));

        // An order without a row has nothing to mark or return, yet cancel() still reports
        // success, so a caller waiting for a signal gets one.
        OrderModel unsaved;
        QSignalSpy ok(&unsaved, &OrderModel::saveSuccessful);
        unsaved.cancel();
        QCOMPARE(ok.count(), 1);
    }

    void failedCancelReports()
    {
        OrderModel o;
        o.quantities()->setQuantity(1, 2);
        QVERIFY(saveOk(o));
        o.setReturnstockoncancel(true);
        // The trigger is set after the sale is saved, because the sale itself inserts into
        // locationhistory. What fails is the return entry, and the status must then stay 0 with
        // the stock still at 3.
        QVERIFY(StockTest::failOn("BEFORE INSERT ON locationhistory"));
        QSignalSpy failed(&o, &OrderModel::saveFailed);
        o.cancel();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(number("SELECT status FROM orders"), 0);
        QCOMPARE(stock(10), (QStringList{"1:3", "2:3"}));
    }

    void loadMissingOrder()
    {
        OrderModel o;
        o.load(42);
        QCOMPARE(o.order_id(), 0);
        QVERIFY(o.usebillingasshipping());
        QVERIFY(o.saledate().isValid());
        QCOMPARE(o.saledate(), o.created());
    }

    // An unreadable holding is not "held nowhere": nothing is retired.
    void markTagsSoldNeedsItsHoldings()
    {
        ProductQuantityTableModel t;
        t.addTags({"E1"});
        QVERIFY(exec("ALTER TABLE quantitytags RENAME TO quantitytags_away"));
        QSignalSpy failed(&t, &ProductQuantityTableModel::saveFailed);
        // The result is kept in a variable so that the table gets its name back before the checks.
        // QVERIFY leaves the test when it fails, which would skip the second rename.
        const bool done = t.markTagsSold(true);
        QVERIFY(exec("ALTER TABLE quantitytags_away RENAME TO quantitytags"));
        QVERIFY(!done);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(tagStatus(), (QStringList{"E1:0:0", "E2:0:0", "E3:0:0"}));
    }

    // ---- the order list ----

    void orderList_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("flags"); // showall, showregular, showcancelled as bits 4, 2, 1
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Status 1 marks a cancelled order, here 2 and 4. The default view has showregular alone,
        // which leaves 3 and 1, newest first.
        QTest::newRow("defaults") << 0 << 2 << "" << QStringList{"3", "1"};
        QTest::newRow("all") << 0 << 4 << "" << QStringList{"4", "3", "2", "1"};
        QTest::newRow("none") << 0 << 0 << "" << QStringList();
        QTest::newRow("cancelled") << 0 << 1 << "" << QStringList{"4", "2"};
        QTest::newRow("location") << 2 << 3 << "" << QStringList{"4", "3"};
        QTest::newRow("name") << 0 << 4 << "ada" << QStringList{"2", "1"};
        // Customer 2 is named "100%", so order 3 is the one match. Taken as a wildcard, "%" would
        // list all four orders.
        QTest::newRow("percent literal") << 0 << 4 << "%" << QStringList{"3"};
        QTest::newRow("underscore literal") << 0 << 4 << "_" << QStringList();
    }

    void orderList()
    {
        QFETCH(int, location);
        QFETCH(int, flags);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QVERIFY(fresh(m_app, R"SQL(
INSERT INTO customers (customer_id, honorific, firstname, lastname) VALUES (1, 'Ms', 'Ada', 'Lovelace'),
  (2, NULL, '100%', 'Cotton');
INSERT INTO quantities (quantity_id) VALUES (70);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (70, 1, 2), (70, 2, 1);
INSERT INTO orders (order_id, customer_id, location_id, quantity_id, status, created) VALUES
  (1, 1, 1, 70, 0, '2024-01-01 00:00:00'), (2, 1, 1, 0, 1, '2024-01-02 00:00:00'),
  (3, 2, 2, 0, 0, '2024-01-03 00:00:00'), (4, 9, 2, 0, 1, '2024-01-04 00:00:00');
)SQL"));
        OrdersModel m;
        m.setShowall(flags & 4);
        m.setShowregular(flags & 2);
        m.setShowcancelled(flags & 1);
        m.setLocation_id(location);
        // The search is set last because a flag change drops it.
        m.search(search);
        QStringList ids;
        for (int r = 0; r < m.count(); ++r)
            ids << QString::number(m.getOrderID(r));
        QCOMPARE(ids, expected);
    }

    // Newest sale first by its time, whichever form it was written in (the
    // handheld's and the server's ISO text, the desktop's plain text).
    void orderListInDateOrder()
    {
        QVERIFY(fresh(m_app, R"SQL(
INSERT INTO orders (order_id, location_id, status, saledate, created) VALUES
  (1, 1, 0, '2026-12-29 23:00:00', '2026-12-29 23:00:00'),
  (2, 1, 0, '2026-12-30T10:30:00.000', '2026-12-30T10:30:00.000'),
  (3, 1, 0, '2026-12-30 09:00:00', '2026-12-30 09:00:00'),
  (4, 1, 0, '2026-12-30T01:00:00.000', '2026-12-30T01:00:00.000'),
  (5, 1, 0, '2026-12-28 12:00:00', '2026-12-31 08:00:00');
)SQL"));
        OrdersModel m;
        QStringList ids;
        for (int r = 0; r < m.count(); ++r)
            ids << QString::number(m.getOrderID(r));
        // Sorted as plain text, order 4 would come before order 3, since "T" ranks above a space
        // although 01:00 is earlier than 09:00. Order 5 was created last but sold first, so it
        // also shows that the sale date decides, not the creation time.
        QCOMPARE(ids, (QStringList{"2", "3", "4", "1", "5"}));
    }

    void orderListColumns()
    {
        QVERIFY(fresh(m_app, R"SQL(
INSERT INTO customers (customer_id, honorific, firstname, lastname) VALUES (1, 'Ms', '', 'Lovelace');
INSERT INTO quantities (quantity_id) VALUES (70);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (70, 1, 2), (70, 2, 1);
INSERT INTO orders (order_id, customer_id, location_id, quantity_id, status, created) VALUES
  (1, 1, 1, 70, 0, '2024-01-01 00:00:00'), (2, 5, 2, 0, 0, '2023-01-01 00:00:00');
)SQL"));
        OrdersModel m;
        QCOMPARE(m.count(), 2);
        // The empty first name still takes its place between two spaces, which is why two of them
        // stand before the last name.
        QCOMPARE(cell(m, 0, "customer").toString(), QStringLiteral("Ms  Lovelace"));
        QCOMPARE(cell(m, 0, "totalproducts").toInt(), 3);
        QCOMPARE(cell(m, 0, "location").toString(), QStringLiteral("Shop"));
        QCOMPARE(cell(m, 1, "customer").toString(), QStringLiteral("N/A"));
        // Order 2 has quantity_id 0, so there is no set to add up: its total is null, not 0. Its
        // customer 5 does not exist either, and the row is listed all the same with "N/A".
        QVERIFY(cell(m, 1, "totalproducts").isNull());
        QVERIFY(!cell(m, 0, "statuslabel").toString().isEmpty());
        QCOMPARE(m.getOrderID(9), 0);
        // refresh keeps a search; a flag change drops it.
        m.search(QStringLiteral("love"));
        QCOMPARE(m.count(), 1);
        m.refresh();
        QCOMPARE(m.count(), 1);
        // There is no cancelled order in the data, so the second row can come back only because
        // the search was dropped.
        m.setShowcancelled(true);
        QCOMPARE(m.count(), 2);
    }
};

RAVEL_TEST_MAIN(TestSales)
#include "tst_sales.moc"
