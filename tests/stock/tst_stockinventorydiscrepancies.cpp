// Reason counts of a stock check: differences of two stock sets, moving
// units between reasons, and storing them in stockinventorydiscrepancies.

#include "app/appsettings.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "models/stock/stockinventorydiscrepancies.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace {

// Set 1 is the expected stock, set 2 the found stock of check 1.
//   product 1: 5 -> 2    product 2: none -> 4   product 3: 3 -> 3
//   product 4: 0 -> 2    product 5: 2 -> 0      product 10: 1 -> none
//   product 9: 4 -> 6    product 11 (deleted product): 1 -> none
// Check 1 already has rows: product 1 reason 0 (id 50, created by user 3),
// product 3 reason -6; check 2 has a row that no save of check 1 touches.
// A stray row under set 0 belongs to no set.
const char *kFixture = R"SQL(
INSERT INTO products (product_id, title, status) VALUES
  (1, 'One', 0), (2, 'Two', 0), (3, 'Three', 0), (4, 'Four', 0), (5, 'Five', 0),
  (9, 'Nine', 0), (10, 'Ten', 0), (11, 'Gone', 1);
INSERT INTO quantities (quantity_id, owner) VALUES (1, 'scexpected'), (2, 'scconfirmed');
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (1, 1, 0, 5, 5), (1, 3, 0, 3, 3), (1, 4, 0, 0, 0), (1, 5, 0, 2, 2), (1, 10, 0, 1, 1), (1, 9, 0, 4, 4), (1, 11, 0, 1, 1),
  (2, 1, 0, 2, 2), (2, 2, 0, 4, 4), (2, 3, 0, 3, 3), (2, 4, 0, 2, 2), (2, 5, 0, 0, 0), (2, 9, 0, 6, 6),
  (0, 1, 0, 50, 50);
INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, confirmedquantity_id, status) VALUES
  (1, 1, 1, 2, 6), (2, 1, 0, 0, 6);
INSERT INTO stockinventorydiscrepancies
  (stockinventorydiscrepancy_id, stockinventory_id, product_id, reason, quantity, created, createdby, modified, modifiedby) VALUES
  (50, 1, 1, 0, 9, '2020-01-02 03:04:05', 3, '2020-01-02 03:04:05', 3),
  (51, 1, 3, -6, 2, '2020-01-02 03:04:05', 3, '2020-01-02 03:04:05', 3),
  (52, 2, 1, -3, 7, '2020-01-02 03:04:05', 3, '2020-01-02 03:04:05', 3);
)SQL";

// The generated map of the fixture.
ReasonMap generatedMap()
{
    // Each difference is found minus expected, with a product missing from one set counted as 0:
    // product 1 gives 2 - 5 = -3 and product 10 gives 0 - 1 = -1. Product 3 has 3 in both sets and
    // gets no entry. A fresh difference lies wholly under reason "0", and "total" repeats it.
    return ReasonMap{{"1", {{"total", -3}, {"0", -3}}},
                     {"10", {{"total", -1}, {"0", -1}}},
                     {"11", {{"total", -1}, {"0", -1}}},
                     {"2", {{"total", 4}, {"0", 4}}},
                     {"4", {{"total", 2}, {"0", 2}}},
                     {"5", {{"total", -2}, {"0", -2}}},
                     {"9", {{"total", 2}, {"0", 2}}}};
}

// "product/reason" -> quantity of a check's rows, quantity 0 included.
QMap<QString, int> storedRows(int stockinventory_id)
{
    // Two rows with the same product and reason would collapse into one key here, so tests that
    // care about duplicates also count the rows in the table.
    QMap<QString, int> out;
    QSqlQuery q;
    q.prepare("SELECT product_id, reason, quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=?");
    q.addBindValue(stockinventory_id);
    q.exec();
    while (q.next())
        out.insert(q.value(0).toString() + "/" + q.value(1).toString(), q.value(2).toInt());
    return out;
}

using SqlTest::number;

// Product ids as the list model shows them. They are sorted as text, so "10" comes before "2" in
// the expected lists and the model's own order is not tested.
QStringList listedProducts(ProductsModel *m)
{
    QStringList out;
    const int role = m->roleNames().key("product_id");
    for (int r = 0; r < m->count(); ++r)
        out << m->data(m->index(r, 0), role).toString();
    out.sort();
    return out;
}

} // namespace

class TestStockInventoryDiscrepancies : public QObject
{
    Q_OBJECT
    AppSettings *m_app = nullptr;

private slots:
    // One settings object serves all the tests and must exist before init() sets the user on it.
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    // Runs before each test and each data row, so a test may change or even break the tables
    // without affecting the next one.
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // User 7 differs from user 3, who created the fixture rows, so the tests can tell a kept
        // creator from a new one.
        m_app->setUser_id(7);
    }

    void startsEmpty()
    {
        StockInventoryDiscrepancies d;
        QCOMPARE(d.stockinventory_id(), 0);
        QVERIFY(d.reasonmap().isEmpty());
        // The product model exists from construction and is a child of the object, so it is
        // destroyed with it and callers must not delete it.
        QVERIFY(d.products());
        QCOMPARE(d.products()->parent(), &d);
        QCOMPARE(d.products()->count(), 0);
    }

    void generateComputesDifferences()
    {
        StockInventoryDiscrepancies d;
        QSignalSpy ok(&d, &StockInventoryDiscrepancies::saveSuccessful);
        QSignalSpy failed(&d, &StockInventoryDiscrepancies::saveFailed);
        QSignalSpy mapChanged(&d, &StockInventoryDiscrepancies::reasonmapChanged);
        QSignalSpy products(&d, &StockInventoryDiscrepancies::productsChanged);
        // The arguments are the check, the expected set and the found set. The call also saves, so
        // the spies have to be in place before it.
        d.generate(1, 1, 2);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        // A generated map is announced by saveSuccessful alone: neither the map signal nor the
        // product list signal is sent.
        QCOMPARE(mapChanged.count(), 0);
        QCOMPARE(products.count(), 0);
        QCOMPARE(d.stockinventory_id(), 1);
        QCOMPARE(d.reasonmap(), generatedMap());
        // Map order is text order.
        QCOMPARE(d.reasonmap().keys(), (QStringList{"1", "10", "11", "2", "4", "5", "9"}));
    }

    void generateWritesRows()
    {
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        // Saving overwrites the 9 of product 1, reason 0 with -3. Product 3 is not in the map, so
        // its old row for reason -6 is set to 0 instead of being deleted.
        QCOMPARE(storedRows(1), (QMap<QString, int>{{"1/0", -3}, {"10/0", -1}, {"11/0", -1}, {"2/0", 4}, {"4/0", 2},
                                                    {"5/0", -2}, {"9/0", 2}, {"3/-6", 0}}));
        // The earlier row of product 1, reason 0 keeps its key and creation.
        QSqlQuery q;
        QVERIFY(q.exec("SELECT stockinventorydiscrepancy_id, created, createdby, modifiedby, modified FROM stockinventorydiscrepancies "
                       "WHERE stockinventory_id=1 AND product_id=1 AND reason=0"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 50);
        QCOMPARE(q.value(1).toString(), QString("2020-01-02 03:04:05"));
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 7);
        QVERIFY(q.value(4).toString() != QString("2020-01-02 03:04:05"));
        // A second match would mean that the save inserted a row next to row 50 instead of
        // updating it.
        QVERIFY(!q.next());
        // New rows are created by the acting user; other checks are untouched.
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=1 AND product_id=2 AND createdby=7"), 1);
        QCOMPARE(storedRows(2), (QMap<QString, int>{{"1/-3", 7}}));
        // The three fixture rows plus one new row for each of the products 2, 4, 5, 9, 10 and 11
        // make 9.
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 9);
        // Saving again makes no new rows.
        d.save();
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 9);
    }

    void loadReadsNonZeroRows()
    {
        // Product 1 gets further reasons beside its fixture row, and product 2 gets nothing but
        // zeros, so that it should drop out of the loaded map.
        QVERIFY(TestEnv::execScript(QString(), R"SQL(
            INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES
              (1, 1, -1, -2), (1, 1, -6, -1), (1, 2, -1, 0), (1, 2, 0, 0), (1, 11, 0, 4), (1, 9, -3, 1), (1, 9, 0, 3);
        )SQL"));
        StockInventoryDiscrepancies d;
        QSignalSpy products(&d, &StockInventoryDiscrepancies::productsChanged);
        QSignalSpy mapChanged(&d, &StockInventoryDiscrepancies::reasonmapChanged);
        d.load(1);
        QCOMPARE(d.stockinventory_id(), 1);
        // The total is not stored but summed from the rows: product 1 has 9 - 2 - 1 = 6 and
        // product 9 has 1 + 3 = 4.
        QCOMPARE(d.reasonmap(), (ReasonMap{{"1", {{"0", 9}, {"-1", -2}, {"-6", -1}, {"total", 6}}},
                                           {"3", {{"-6", 2}, {"total", 2}}},
                                           {"11", {{"0", 4}, {"total", 4}}},
                                           {"9", {{"-3", 1}, {"0", 3}, {"total", 4}}}}));
        QCOMPARE(products.count(), 1);
        // The signal carries the object's current model, the same pointer that products() returns.
        QCOMPARE(products.at(0).at(0).value<ProductsModel *>(), d.products());
        QCOMPARE(mapChanged.count(), 0);
        // Product 2 has only zero rows; product 11 is not a live product.
        QCOMPARE(listedProducts(d.products()), (QStringList{"1", "3", "9"}));
        QCOMPARE(d.getTotal("1"), 6);
        QCOMPARE(d.getReasonTotal("-1", "1"), -2);
    }

    void settingTheCheckLoadsOnce()
    {
        StockInventoryDiscrepancies d;
        QSignalSpy changed(&d, &StockInventoryDiscrepancies::stockinventory_idChanged);
        QSignalSpy products(&d, &StockInventoryDiscrepancies::productsChanged);
        // Setting the id also loads the check, so no load() call is needed before reading the
        // totals.
        d.setStockinventory_id(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(products.count(), 1);
        QCOMPARE(d.getTotal("1"), 9);
        // The same id again neither signals nor reloads, so this setter can't be used to refresh a
        // check from the table.
        d.setStockinventory_id(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(products.count(), 1);
        d.setStockinventory_id(2);
        // Loading another check replaces the map; product 3 of check 1 is gone and product 1 holds
        // only the count of check 2.
        QCOMPARE(d.reasonmap(), (ReasonMap{{"1", {{"-3", 7}, {"total", 7}}}}));
    }

    void lookupsOutsideTheMap_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("reasonTotal");
        QTest::newRow("known") << "0" << "1" << -3 << -3;
        // The product is known, so its total is still found, and just the count of the missing
        // reason is 0.
        QTest::newRow("reason absent") << "-6" << "1" << -3 << 0;
        // Product 3 has no difference and so no entry. A lookup can't tell this from an unknown
        // product, since both give 0.
        QTest::newRow("product absent") << "0" << "3" << 0 << 0;
        QTest::newRow("not a product") << "0" << "x" << 0 << 0;
    }
    void lookupsOutsideTheMap()
    {
        QFETCH(QString, reason);
        QFETCH(QString, product);
        QFETCH(int, total);
        QFETCH(int, reasonTotal);
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        QCOMPARE(d.getTotal(product), total);
        QCOMPARE(d.getReasonTotal(reason, product), reasonTotal);
    }

    // Each step is "+reason" (increase) or "-reason" (decrease) on product 1,
    // whose difference starts at -3, all of it under reason 0.
    void moveUnits_data()
    {
        // The first character is the operation and the rest is the reason id, so "+-6" increases
        // reason -6 and "--3" decreases reason -3.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<ReasonCounts>("expected");
        // A step changes the named reason by one and reason 0 by one the other way, which leaves
        // the total alone: here -6 goes from 0 to 1 and 0 goes from -3 to -4.
        QTest::newRow("new reason") << QStringList{"+-6"} << ReasonCounts{{"total", -3}, {"0", -4}, {"-6", 1}};
        QTest::newRow("reason again") << QStringList{"+-6", "+-6"} << ReasonCounts{{"total", -3}, {"0", -5}, {"-6", 2}};
        QTest::newRow("decrease new reason") << QStringList{"--3"} << ReasonCounts{{"total", -3}, {"0", -2}, {"-3", -1}};
        // Reason 0 goes from -3 over -2 and -1 to 0, and the difference is then fully explained by
        // -2 and -1.
        QTest::newRow("explain all three") << QStringList{"--3", "--3", "--1"}
                                           << ReasonCounts{{"total", -3}, {"0", 0}, {"-3", -2}, {"-1", -1}};
        // A reason that returns to 0 keeps its entry in the map.
        QTest::newRow("there and back") << QStringList{"--2", "+-2"} << ReasonCounts{{"total", -3}, {"0", -3}, {"-2", 0}};
        // For reason 0 both sides of the move are the same entry, so its count must end where it
        // began.
        QTest::newRow("reason 0 itself") << QStringList{"+0", "-0"} << ReasonCounts{{"total", -3}, {"0", -3}};
        // Moves are not limited to the size of the difference: after four steps reason 0 has
        // crossed to 1, and 1 - 4 is still -3.
        QTest::newRow("past the difference") << QStringList{"--5", "--5", "--5", "--5"}
                                             << ReasonCounts{{"total", -3}, {"0", 1}, {"-5", -4}};
    }
    void moveUnits()
    {
        QFETCH(QStringList, steps);
        QFETCH(ReasonCounts, expected);
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        QSignalSpy mapChanged(&d, &StockInventoryDiscrepancies::reasonmapChanged);
        for (const QString &step : steps) {
            if (step.startsWith('+'))
                d.increase(step.mid(1), "1");
            else
                d.decrease(step.mid(1), "1");
        }
        // Each step signals once, including a step on reason 0 that leaves the counts as they
        // were.
        QCOMPARE(mapChanged.count(), steps.size());
        QCOMPARE(d.reasonmap().value("1"), expected);
        // The reasons still add up to the difference.
        int sum = 0;
        // The total sits in the same map as the reasons and has to be left out of their sum.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            sum += it.key() == "total" ? 0 : it.value();
        QCOMPARE(sum, expected.value("total"));
        // The product list still shows the products of the map.
        QCOMPARE(listedProducts(d.products()), QStringList());
        // The moves above were never saved, so this reads back the generated counts. Product 3 is
        // missing because its row was zeroed, product 11 because it is deleted.
        d.load(1);
        QCOMPARE(listedProducts(d.products()), (QStringList{"1", "10", "2", "4", "5", "9"}));
        d.increase("-1", "1");
        QCOMPARE(listedProducts(d.products()), (QStringList{"1", "10", "2", "4", "5", "9"}));
    }

    void productOutsideTheMap()
    {
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        QSignalSpy mapChanged(&d, &StockInventoryDiscrepancies::reasonmapChanged);
        // Qt Test fails the test if this message never arrives, so at least one of the two calls
        // has to log it.
        QTest::ignoreMessage(QtDebugMsg, "product not found");
        d.increase("-1", "3");
        d.decrease("-1", "3");
        // The signal is sent even though an unknown product leaves the map unchanged, so receiving
        // it is no proof of a change.
        QCOMPARE(mapChanged.count(), 2);
        QCOMPARE(d.reasonmap(), generatedMap());
    }

    // Only the reason ids a discrepancy can have are counted.
    void unknownReasonsRefused_data()
    {
        // Reasons are matched as text: "-06" is refused although its number equals -6. "total" has
        // to be refused too, because it is a key in the same map and counting on it would break
        // the sum.
        QTest::addColumn<QString>("reason");
        QTest::newRow("total") << "total";
        QTest::newRow("positive id") << "1";
        QTest::newRow("below the range") << "-7";
        QTest::newRow("padded") << "-06";
        QTest::newRow("empty") << "";
        QTest::newRow("statement") << "0); DELETE FROM stockinventorydiscrepancies; --";
    }
    void unknownReasonsRefused()
    {
        QFETCH(QString, reason);
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        QSignalSpy mapChanged(&d, &StockInventoryDiscrepancies::reasonmapChanged);
        d.increase(reason, "1");
        d.decrease(reason, "1");
        // A refused reason is dropped without a signal, unlike an unknown product.
        QCOMPARE(mapChanged.count(), 0);
        QCOMPARE(d.reasonmap(), generatedMap());
        QSignalSpy ok(&d, &StockInventoryDiscrepancies::saveSuccessful);
        // The save writes the generated counts over the rows already there, so the table must keep
        // its 9 rows.
        d.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 9);
    }

    void savedCountsReload()
    {
        StockInventoryDiscrepancies d;
        d.generate(1, 1, 2);
        d.decrease("-6", "1");
        d.decrease("-6", "1");
        d.increase("-2", "2");
        QSignalSpy ok(&d, &StockInventoryDiscrepancies::saveSuccessful);
        d.save();
        QCOMPARE(ok.count(), 1);

        // A second object shares no map with the first, so what it shows can only come from the
        // table.
        StockInventoryDiscrepancies again;
        again.load(1);
        ReasonMap expected = generatedMap();
        // Two decreases of reason -6 took reason 0 from -3 to -1. For product 2 one increase of
        // reason -2 took it from 4 to 3.
        expected["1"] = {{"total", -3}, {"0", -1}, {"-6", -2}};
        expected["2"] = {{"total", 4}, {"0", 3}, {"-2", 1}};
        QCOMPARE(again.reasonmap(), expected);
    }

    // A save whose statements fail leaves the table as it was and says so.
    void failedSaveRollsBack_data()
    {
        QTest::addColumn<QString>("trigger");
        // Product 5 has no row yet and needs an insert. It is not the first product of the map, so
        // whatever was written before it must be undone.
        QTest::newRow("insert fails") << "BEFORE INSERT ON stockinventorydiscrepancies WHEN NEW.product_id = 5";
        // Check 1 starts with two rows that a save has to update, so this trigger stops it there.
        QTest::newRow("zeroing fails") << "BEFORE UPDATE ON stockinventorydiscrepancies";
    }
    void failedSaveRollsBack()
    {
        QFETCH(QString, trigger);
        QVERIFY(StockTest::failOn(trigger));
        // Taken before generate(), which already attempts the save.
        const QMap<QString, int> before = storedRows(1);
        StockInventoryDiscrepancies d;
        QSignalSpy ok(&d, &StockInventoryDiscrepancies::saveSuccessful);
        QSignalSpy failed(&d, &StockInventoryDiscrepancies::saveFailed);
        d.generate(1, 1, 2);
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(storedRows(1), before);
        // Counting the whole table also catches leftover rows that storedRows(1) would not show,
        // such as duplicates or rows of another check.
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 3);
        // The map keeps the unsaved counts, and the connection is usable again.
        QCOMPARE(d.reasonmap(), generatedMap());
        // The trigger would make the next save fail as well, so it has to go first.
        QVERIFY(TestEnv::execScript(QString(), "DROP TRIGGER boom;"));
        // Saving again without another generate() works because the failed save left the counts in
        // the map. The -2 of product 5 is the very row that the insert trigger had blocked.
        d.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(storedRows(1).value("5/0"), -2);
    }

    void uncreatedSetIsEmpty_data()
    {
        QTest::addColumn<int>("expectedSet");
        QTest::addColumn<int>("foundSet");
        QTest::addColumn<ReasonMap>("map");
        // Set 0 stands for a set that was never created and counts as empty, whatever rows carry
        // that id. If the stray 50 were read, product 1 would give 2 - 50 = -48 instead of 2.
        QTest::newRow("no expected set") << 0 << 2
                                         << ReasonMap{{"1", {{"total", 2}, {"0", 2}}}, {"2", {{"total", 4}, {"0", 4}}},
                                                      {"3", {{"total", 3}, {"0", 3}}}, {"4", {{"total", 2}, {"0", 2}}},
                                                      {"9", {{"total", 6}, {"0", 6}}}};
        // Set 2 now plays the expected side, so its units all count as missing: product 1 gives 0
        // - 2 = -2. Product 5 has 0 units there and gets no entry.
        QTest::newRow("no found set") << 2 << 0
                                      << ReasonMap{{"1", {{"total", -2}, {"0", -2}}}, {"2", {{"total", -4}, {"0", -4}}},
                                                   {"3", {{"total", -3}, {"0", -3}}}, {"4", {{"total", -2}, {"0", -2}}},
                                                   {"9", {{"total", -6}, {"0", -6}}}};
        QTest::newRow("neither") << 0 << 0 << ReasonMap();
    }
    void uncreatedSetIsEmpty()
    {
        QFETCH(int, expectedSet);
        QFETCH(int, foundSet);
        QFETCH(ReasonMap, map);
        StockInventoryDiscrepancies d;
        d.generate(1, expectedSet, foundSet);
        QCOMPARE(d.reasonmap(), map);
    }

    void noCheckNoSave()
    {
        StockInventoryDiscrepancies d;
        QSignalSpy ok(&d, &StockInventoryDiscrepancies::saveSuccessful);
        QSignalSpy failed(&d, &StockInventoryDiscrepancies::saveFailed);
        // Id 0 means no check. The two sets do differ, but there is nothing to store the rows
        // under, so the save must report failure and write nothing.
        d.generate(0, 1, 2);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(ok.count(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=0"), 0);
        // The three fixture rows are all that remains, so no row went to another check either.
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 3);
    }
};

RAVEL_TEST_MAIN(TestStockInventoryDiscrepancies)
#include "tst_stockinventorydiscrepancies.moc"
