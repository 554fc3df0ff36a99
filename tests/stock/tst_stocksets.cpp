// Stock-set operations on a small fixture database: row effects, refusals,
// rollbacks and a call from a worker thread.

#include "app/ravelhelper.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QtConcurrent>

namespace {

// Set 10 is the stock of location 1, set 20 the confirmed set of stock check 7, set 30 belongs to
// an area and set 40 to location 3. Location 2 has no set. Set 10 totals 5 + 2 = 7 with one active
// tag. Its rows carry an old creation time and user 3, so a row that was kept can be told from one
// written anew by user 7. New keys continue from 102 and 202, which the tests rely on.
const char *kFixture = R"SQL(
INSERT INTO products (product_id, title, status) VALUES (1, 'Red frame', 0), (2, 'Blue frame', 0), (3, 'Green frame', 0), (4, 'Old frame', 1);
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, 'E1', 0), (2, 'E2', 0), (3, 'E3', 0), (4, 'E4', 1), (5, 'E5', 0), (6, 'E6', 0), (7, 'E7', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (11, 1, 1, 0), (12, 1, 2, 0), (13, 2, 3, 0), (14, 2, 4, 0), (15, 3, 5, 1), (16, 3, 6, 0), (17, 1, 7, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (20, 'scconfirmed'), (30, 'planogramactual'), (40, 'location');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0), (2, 'Empty', 0, 0), (3, 'Other', 40, 0);
INSERT INTO areas (area_id, location_id, title, actualquantity_id) VALUES (1, 1, 'Window', 30);
INSERT INTO stockinventory (stockinventory_id, location_id, confirmedquantity_id, created, modified) VALUES
  (7, 1, 20, '2026-01-02 10:00:00', '2026-01-02 11:00:00'),
  (8, 1, 0, '2026-01-02 10:00:00', '2026-01-03 09:00:00'),
  (9, 3, 0, '2026-03-01 08:00:00', '2026-03-01 08:00:00');
-- Shop stock: product 1 x5 (items 11 in, 12 out), product 3 x2
INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total, created, createdby, modified) VALUES
  (100, 10, 1, 1, 4, 5, '2020-01-01 00:00:00', 3, '2020-01-01 00:00:00'),
  (101, 10, 3, 0, 2, 2, '2020-01-01 00:00:00', 3, '2020-01-01 00:00:00');
INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, created, createdby) VALUES
  (200, 10, 11, 0, '2020-01-01 00:00:00', 3), (201, 10, 12, 1, '2020-01-01 00:00:00', 3);
)SQL";

using SqlTest::rows;

using SqlTest::number;
using StockTest::setStoredUser;

// A full picture of the stock-set and history tables, to show nothing moved.
QStringList snapshot()
{
    // Covers the tables that the stock operations write to. Comparing a dump from before with one
    // from after shows any row added, changed or removed, not just a different count.
    return StockTest::dump({"quantities", "quantityproducts", "quantitytags", "locationhistory", "locationhistoryproducts"});
}

} // namespace

// The tests share only the database and the stored user, and init() resets both before every test
// and data row. Fixed keys such as 102 can be expected for that reason.
class TestStockSets : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        setStoredUser(7);
    }

    void createQuantity()
    {
        // Without a user the call returns 0, which is no valid id, and the four fixture sets
        // remain the only ones.
        setStoredUser(0);
        QCOMPARE(RavelHelper::createQuantity("location"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), 4);

        setStoredUser(7);
        const int a = RavelHelper::createQuantity("scexpected");
        const int b = RavelHelper::createQuantity("scscan1");
        QVERIFY(a > 0);
        QVERIFY(b > 0);
        QVERIFY(a != b);
        // The comparison created=modified yields 1 when both columns got the same time. Reading
        // the clock once for each column could make them differ.
        const auto r = rows(QStringLiteral("SELECT owner, createdby, modifiedby, created=modified FROM quantities WHERE quantity_id=%1").arg(a));
        QCOMPARE(r.value(0), (QVariantList{"scexpected", 7, 7, 1}));
    }

    // Refusals write nothing at all.
    void refusals_data()
    {
        // The op number selects a case in refusals(), so the two lists must be kept in step.
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("user");
        QTest::newRow("update set 0") << 0 << 7;
        QTest::newRow("update no user") << 1 << 0;
        QTest::newRow("match source 0") << 2 << 7;
        QTest::newRow("match recipient 0") << 3 << 7;
        QTest::newRow("match no user") << 4 << 0;
        QTest::newRow("increase location 0") << 5 << 7;
        QTest::newRow("increase empty list") << 6 << 7;
        QTest::newRow("increase no user") << 7 << 0;
        // Location 2 exists but its quantity_id is 0, while location 99 has no row at all. Both
        // must be refused, for there is no set to add to.
        QTest::newRow("increase location without set") << 8 << 7;
        QTest::newRow("increase unknown location") << 9 << 7;
    }
    void refusals()
    {
        QFETCH(int, op);
        QFETCH(int, user);
        setStoredUser(user);
        // Taken after the user is set, so only the call itself can make a difference.
        const QStringList before = snapshot();
        // Starts as true so that an op without a case fails the check below instead of passing
        // unnoticed.
        bool result = true;
        switch (op) {
        case 0: result = RavelHelper::updateQuantity(0, {{1, 2}}, {"E1"}); break;
        case 1: result = RavelHelper::updateQuantity(10, {{1, 2}}, {"E1"}); break;
        case 2: result = RavelHelper::matchQuantity(0, 10, false); break;
        case 3: result = RavelHelper::matchQuantity(20, 0, false); break;
        case 4: result = RavelHelper::matchQuantity(20, 10, true); break;
        case 5: result = RavelHelper::increaseStockByTags(0, {"E3"}); break;
        case 6: result = RavelHelper::increaseStockByTags(1, {}); break;
        case 7: result = RavelHelper::increaseStockByTags(1, {"E3"}); break;
        case 8: result = RavelHelper::increaseStockByTags(2, {"E3"}); break;
        case 9: result = RavelHelper::increaseStockByTags(99, {"E3"}); break;
        }
        QVERIFY(!result);
        QCOMPARE(snapshot(), before);
    }

    // updateQuantity() makes the set equal to its arguments: listed products get the given count,
    // unlisted ones go to 0, and tags are added or retired to fit the list. Rows are reused and
    // not deleted, so keys and creation data survive.
    void updateQuantity()
    {
        // E1 held, E3 new, E4 dead transponder, E9 unknown; product 3 dropped.
        QVERIFY(RavelHelper::updateQuantity(10, {{1, 3}, {2, 4}}, {"E1", "E3", "E4", "E9"}));

        // The given count goes to untagged and total, and tagged becomes 0: product 1 goes from 1
        // + 4 = 5 to 0 + 3 = 3. Product 3 isn't in the map, so its row stays with zeros. Product 2
        // gets a new row whose creation time equals the set's modified time, as one timestamp
        // serves the whole call.
        QCOMPARE(rows("SELECT quantityproduct_id, product_id, tagged, untagged, total, created, createdby, modifiedby "
                      "FROM quantityproducts WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{
                     {100, 1, 0, 3, 3, "2020-01-01 00:00:00", 3, 7},
                     {102, 2, 0, 4, 4, rows("SELECT modified FROM quantities WHERE quantity_id=10")[0][0], 7, 7},
                     {101, 3, 0, 0, 0, "2020-01-01 00:00:00", 3, 7}}));
        // E1 is item 11, which keeps its row, and E3 is item 13, which gets a new one. Item 12
        // isn't in the list and stays retired. E4 belongs to item 14, but its transponder has
        // status 1, so no row appears for it.
        QCOMPARE(rows("SELECT quantitytag_id, productinstance_id, status, created, createdby FROM quantitytags "
                      "WHERE quantity_id=10 ORDER BY productinstance_id"),
                 (QList<QVariantList>{
                     {200, 11, 0, "2020-01-01 00:00:00", 3},
                     {201, 12, 1, "2020-01-01 00:00:00", 3},
                     {202, 13, 0, rows("SELECT modified FROM quantities WHERE quantity_id=10")[0][0], 7}}));
        QCOMPARE(number("SELECT modifiedby FROM quantities WHERE quantity_id=10"), 7);
        // updateQuantity() leaves no history, unlike matchQuantity() with its flag set and
        // increaseStockByTags().
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 0);

        // The same call again keeps every key and created value.
        const auto keys = rows("SELECT quantityproduct_id, product_id, created FROM quantityproducts ORDER BY 1");
        // Sorted by key, so a row that was deleted and inserted again would show up with a new
        // number.
        const auto tagKeys = rows("SELECT quantitytag_id, productinstance_id, created, status FROM quantitytags ORDER BY 1");
        QVERIFY(RavelHelper::updateQuantity(10, {{1, 3}, {2, 4}}, {"E1", "E3", "E4", "E9"}));
        QCOMPARE(rows("SELECT quantityproduct_id, product_id, created FROM quantityproducts ORDER BY 1"), keys);
        QCOMPARE(rows("SELECT quantitytag_id, productinstance_id, created, status FROM quantitytags ORDER BY 1"), tagKeys);
    }

    void updateQuantityEmpty()
    {
        // Empty arguments are a valid request to clear the set, whereas increaseStockByTags()
        // refuses an empty list.
        QVERIFY(RavelHelper::updateQuantity(10, {}, {}));
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=10 AND (total!=0 OR tagged!=0 OR untagged!=0)"), 0);
        // Both product rows are still there, zeroed, and the tag rows are retired to status 1 in
        // the same way. Counting rows therefore says nothing about stock; the totals and the
        // status do.
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=10"), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=10 AND status=0"), 0);
        QCOMPARE(RavelHelper::getQuantityTotal(10), 0);
    }

    // A failing write rolls back every earlier write of the call.
    void rollbacks_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("op");
        // Each trigger makes inserts into one table fail. The op number picks the call in
        // rollbacks(), so a row pairs a call with the point where it breaks.
        const QString onTags = "BEFORE INSERT ON quantitytags";
        const QString onLines = "BEFORE INSERT ON locationhistoryproducts";
        const QString onProducts = "BEFORE INSERT ON quantityproducts";
        QTest::newRow("update: tag upsert fails") << onTags << 0;
        QTest::newRow("match: tag copy fails") << onTags << 1;
        QTest::newRow("match with history: product copy fails") << onProducts << 2;
        QTest::newRow("increase: history line fails") << onLines << 3;
        QTest::newRow("increase: tag upsert fails") << onTags << 3;
    }
    void rollbacks()
    {
        QFETCH(QString, trigger);
        QFETCH(int, op);
        // The confirmed set holds something to copy.
        QVERIFY(TestEnv::execScript(QString(),
            "INSERT INTO quantityproducts (quantity_id, product_id, total, untagged) VALUES (20, 2, 6, 6);"
            "INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (20, 13, 0);"));
        // Installed after the inserts above, which would otherwise fail on it themselves.
        QVERIFY(StockTest::failOn(trigger));
        // Taken after the extra rows are in, so they count as part of the state to be restored.
        const QStringList before = snapshot();
        bool result = true;
        switch (op) {
        // E3 is new to set 10, so its tag has to be inserted and the trigger fires. With a tag
        // already held, the failure might not happen.
        case 0: result = RavelHelper::updateQuantity(10, {{2, 1}}, {"E3"}); break;
        case 1: result = RavelHelper::matchQuantity(20, 10, false); break;
        case 2: result = RavelHelper::matchQuantity(20, 10, true); break;
        // E3 and E6 are items 13 and 16, both live and neither held by the shop. The call thus
        // needs history lines as well as tag rows, and either trigger can stop it.
        case 3: result = RavelHelper::increaseStockByTags(1, {"E3", "E6"}); break;
        }
        QVERIFY(!result);
        QCOMPARE(snapshot(), before);
    }

    // matchQuantity(source, recipient, history) makes the recipient a copy of the source. Unlike
    // updateQuantity(), it takes over the split between tagged and untagged and also the status of
    // each tag.
    void matchQuantity()
    {
        // Source: product 1 tagged 2 untagged 1; product 2 total 0 (not in
        // recipient); product 4 total 5 (new to recipient).
        QVERIFY(TestEnv::execScript(QString(),
            "INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES "
            "(20, 1, 2, 1, 3), (20, 2, 0, 0, 0), (20, 4, 0, 5, 5);"
            "INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (20, 12, 0), (20, 17, 1), (20, 13, 0);"));
        QVERIFY(RavelHelper::matchQuantity(20, 10, false));

        // Product 1 keeps row 100 and its creator. Product 3 is missing from the source and drops
        // to 0. Product 2 has total 0 in the source and no row here, so none is made. Product 4
        // gets key 105, because the three source rows above took 102 to 104, and user 7 as
        // creator.
        QCOMPARE(rows("SELECT quantityproduct_id, product_id, tagged, untagged, total, createdby FROM quantityproducts "
                      "WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{{100, 1, 2, 1, 3, 3}, {101, 3, 0, 0, 0, 3}, {105, 4, 0, 5, 5, 7}}));
        // Tags mirror the source: 11 not in source -> 1; 12 back to 0 on its row; 13 and 17 new.
        QCOMPARE(rows("SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=10 ORDER BY productinstance_id"),
                 (QList<QVariantList>{{11, 1}, {12, 0}, {13, 0}, {17, 1}}));
        // Item 12 comes back on its old row 201, so an item keeps a single row in the set however
        // often it leaves and returns.
        QCOMPARE(number("SELECT quantitytag_id FROM quantitytags WHERE quantity_id=10 AND productinstance_id=12"), 201);
        // The last argument was false, so the change goes unrecorded.
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 0);
    }

    void matchQuantityHistory_data()
    {
        // Holds value tuples without the column list, which matchQuantityHistory() puts in front:
        // set, product, total.
        QTest::addColumn<QString>("source");
        // The columns are location, old total, new total, variance, cause and cause id. The last
        // is 7 because stock check 7 has set 20 as its confirmed set.
        QTest::addColumn<QVariantList>("entry");
        QTest::addColumn<QList<QVariantList>>("lines");
        // Shop holds 1:5, 3:2 (total 7).
        QTest::newRow("changes") << "(20, 1, 5), (20, 2, 4)"
                                 << QVariantList{1, 7, 9, 2, 2, 7}
                                 << QList<QVariantList>{{2, 0, 4, 4}, {3, 2, 0, -2}};
        // Equal sets still produce an entry, with variance 0 and no lines, so a check that found
        // no difference leaves a trace too.
        QTest::newRow("equal sets") << "(20, 1, 5), (20, 3, 2)"
                                    << QVariantList{1, 7, 7, 0, 2, 7}
                                    << QList<QVariantList>{};
    }
    void matchQuantityHistory()
    {
        QFETCH(QString, source);
        QFETCH(QVariantList, entry);
        QFETCH(QList<QVariantList>, lines);
        QVERIFY(TestEnv::execScript(QString(),
            ("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES " + source + ";").toUtf8()));
        QVERIFY(RavelHelper::matchQuantity(20, 10, true));
        QCOMPARE(rows("SELECT location_id, old_quantity, new_quantity, variance, cause, cause_id FROM locationhistory"),
                 QList<QVariantList>{entry});
        // For "changes", product 1 is 5 on both sides and gets no line. Product 2 goes from 0 to 4
        // and product 3 from 2 to 0, and 4 - 2 gives the entry's variance of 2. The inner query
        // expects a single history entry, which holds because every data row starts on a fresh
        // database.
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts "
                      "WHERE locationhistory_id=(SELECT locationhistory_id FROM locationhistory) ORDER BY product_id"),
                 lines);
        // Ties the record to the stock: the new total in the entry must be what the recipient now
        // holds.
        QCOMPARE(RavelHelper::getQuantityTotal(10), entry[2].toInt());
    }

    // History is kept by location, and set 30 belongs to an area. With history asked for there is
    // no location to write it to, so the whole call is refused and the copy isn't made either.
    void matchQuantityHistoryOntoArea()
    {
        QVERIFY(TestEnv::execScript(QString(), "INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (20, 1, 9);"));
        const QStringList before = snapshot();
        QVERIFY(!RavelHelper::matchQuantity(20, 30, true));
        QCOMPARE(snapshot(), before);
    }

    void increaseStockByTags()
    {
        // E1 held (dropped), E2 retired row revived, E3 new, E5 item sold,
        // E4 transponder dead, E9 unknown, and a non-hexadecimal value.
        QVERIFY(RavelHelper::increaseStockByTags(1, {"E1", "E2", "E2", "E3", "E4", "E5", "E9", "E1') OR ('1'='1"}));

        // Only E2 and E3 count, so 7 becomes 9. E2 is listed twice but adds one. No stock check is
        // behind this change, so the cause id is 0.
        QCOMPARE(rows("SELECT location_id, old_quantity, new_quantity, variance, cause, cause_id, createdby FROM locationhistory"),
                 (QList<QVariantList>{{1, 7, 9, 2, 5, 0, 7}}));
        // E2 is an item of product 1, which goes from 5 to 6, and E3 one of product 2, which goes
        // from 0 to 1. Product 3 doesn't change and gets no line.
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts ORDER BY product_id"),
                 (QList<QVariantList>{{1, 5, 6, 1}, {2, 0, 1, 1}}));
        // As with updateQuantity(), the whole new count is stored as untagged: product 1 goes from
        // 1 + 4 to 0 + 6. The new row for product 2 shares its creation time with the history
        // entry.
        QCOMPARE(rows("SELECT quantityproduct_id, product_id, tagged, untagged, total, created FROM quantityproducts "
                      "WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{{100, 1, 0, 6, 6, "2020-01-01 00:00:00"},
                                      {102, 2, 0, 1, 1, rows("SELECT created FROM locationhistory")[0][0]},
                                      {101, 3, 0, 2, 2, "2020-01-01 00:00:00"}}));
        // Item 12 goes back to status 0 on row 201 and keeps its creator, user 3. Only item 13
        // needs a new row, created by user 7.
        QCOMPARE(rows("SELECT quantitytag_id, productinstance_id, status, created, createdby FROM quantitytags "
                      "WHERE quantity_id=10 ORDER BY productinstance_id"),
                 (QList<QVariantList>{{200, 11, 0, "2020-01-01 00:00:00", 3},
                                      {201, 12, 0, "2020-01-01 00:00:00", 3},
                                      {202, 13, 0, rows("SELECT created FROM locationhistory")[0][0], 7}}));
        // Adding printed tags does not touch the set's header.
        QCOMPARE(number("SELECT modifiedby FROM quantities WHERE quantity_id=10"), 0);

        // Everything held already: an entry with variance 0 and no lines.
        QVERIFY(RavelHelper::increaseStockByTags(1, {"E1", "E3"}));
        // The highest id is the entry of the latest call; the one from the first call is still in
        // the table.
        QCOMPARE(rows("SELECT old_quantity, new_quantity, variance FROM locationhistory ORDER BY locationhistory_id DESC LIMIT 1"),
                 (QList<QVariantList>{{9, 9, 0}}));
        // These two lines are those of the first call.
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistoryproducts"), 2);
    }

    // The product total adds up the total column, 5 + 2 = 7. The tag total counts only rows with
    // status 0, so item 11 counts and the retired item 12 doesn't.
    void totals()
    {
        QCOMPARE(RavelHelper::getQuantityTotal(10), 7);
        QCOMPARE(RavelHelper::getTagsTotal(10), 1);
        // Set 40 exists but has no rows, and set 0 doesn't exist. Both must give a plain 0.
        QCOMPARE(RavelHelper::getQuantityTotal(40), 0);
        QCOMPARE(RavelHelper::getTagsTotal(40), 0);
        QCOMPARE(RavelHelper::getQuantityTotal(0), 0);
    }

    void getNewId_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("created");
        QTest::addColumn<int>("expected");
        // Checks 7 and 8 share location 1 and the creation time. Check 8 was modified later, so it
        // is the answer.
        QTest::newRow("newest modified of the matches") << 1 << "2026-01-02 10:00:00" << 8;
        // The only check created at that time is 9, at location 3. Matching on time alone would
        // return it, so the location has to match too; 0 means that nothing was found.
        QTest::newRow("other location's check is no answer") << 1 << "2026-03-01 08:00:00" << 0;
        QTest::newRow("no match") << 2 << "2026-01-02 10:00:00" << 0;
        QTest::newRow("other location") << 3 << "2026-03-01 08:00:00" << 9;
    }
    void getNewId()
    {
        QFETCH(int, location);
        QFETCH(QString, created);
        QFETCH(int, expected);
        // The text has no time zone, so it is read as local time. A wrong format string would give
        // an invalid QDateTime.
        const QDateTime when = QDateTime::fromString(created, "yyyy-MM-dd HH:mm:ss");
        QCOMPARE(RavelHelper::getNewId(location, when), expected);
    }

    // A worker task runs the operation on its own thread's connection.
    void workerThread()
    {
        // A Qt SQL connection may be used only in the thread that created it, so the task can't
        // borrow this thread's. It returns its outcome as a bool, leaving the checks to the test's
        // own thread, and reads the total only if the update succeeded.
        QFuture<bool> f = QtConcurrent::run([] {
            const bool ok = RavelHelper::updateQuantity(40, {{2, 3}}, {"E3"});
            return ok && RavelHelper::getQuantityTotal(40) == 3;
        });
        // The queries below need the task's writes, so they have to wait until it ends.
        f.waitForFinished();
        QVERIFY(f.result());
        // Read through this thread's connection, so the worker's rows must have been committed and
        // not just be visible on its own.
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=40"), (QList<QVariantList>{{2, 3}}));
        QCOMPARE(RavelHelper::getTagsTotal(40), 1);
    }
};

// As the Q_OBJECT class is defined in this .cpp, its moc output is included at the end.
RAVEL_TEST_MAIN(TestStockSets)
#include "tst_stocksets.moc"
