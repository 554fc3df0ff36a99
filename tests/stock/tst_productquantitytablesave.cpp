// Writing the product quantity table: saving as a stock set with history,
// appending to a location's stock, stock add and remove with corrections,
// the planogram areas, and marking tags sold with its confirmation step.

#include "common/testenv.h"
#include "stock/productquantitytable/fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace PqtFixture;

namespace {

// The tests fill a ProductQuantityTableModel in memory, call one of its writing methods, and then
// read the database back as comma-joined rows to compare with literal strings. The expected
// numbers rest on data that init() restores: set 10 of location 1 holds product 1 x3 and product 2
// x5, set 20 of location 2 holds product 1 x2 and product 3 x4, and set 40 is a planogram area. A
// stock movement shows up as a history entry with set-wide sums, history lines per changed
// product, and the rewritten product and tag rows of the set. Success and failure are read from
// signal counts or the returned bool, and failing paths compare a snapshot() taken just before the
// call with one taken after it.
const QString kEntries = QStringLiteral(
    "SELECT location_id, cause, cause_id, old_quantity, new_quantity, variance FROM locationhistory "
    "ORDER BY locationhistory_id");
// The join puts the entry's location in front of its product line, so tests with movements at
// several locations can tell the lines apart. Ordering by the line's own id keeps the order of
// writing, which matters where a correction has to come before the removal it prepares.
const QString kLines = QStringLiteral(
    "SELECT h.location_id, l.product_id, l.old_quantity, l.new_quantity, l.variance FROM locationhistoryproducts AS l "
    "JOIN locationhistory AS h ON h.locationhistory_id=l.locationhistory_id ORDER BY l.locationhistoryproduct_id");

// Columns are product, tagged, untagged, total, so "1,1,2,3" reads as product 1 with 1 tagged plus
// 2 untagged, 3 in all. The order by product makes the result independent of the order in which
// the rows were written.
QString setRows(int quantity_id)
{
    return QStringLiteral("SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=%1 "
                          "ORDER BY product_id")
        .arg(quantity_id);
}

// Status 0 marks a tag row as live; a retired row stays in the table with status 1 and is left out
// here. The values returned are item ids, not the tag names the model takes: E1 is item 11, E2 is
// 12, E4 is 14.
QString liveTags(int quantity_id)
{
    return QStringLiteral("SELECT productinstance_id FROM quantitytags WHERE quantity_id=%1 AND status=0 "
                          "ORDER BY productinstance_id")
        .arg(quantity_id);
}

using StockTest::boom;

} // namespace

class TestProductQuantityTableSave : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    // Qt Test runs this before every test function and again before every data row, so no test
    // sees rows, settings or triggers left by an earlier one. A failed QVERIFY here skips the test
    // function.
    void init() { QVERIFY(fresh(m_app)); }

    // ---- save ----

    void saveNewSet()
    {
        ProductQuantityTableModel m;
        // E9 leaves no trace: the counts below are 2 for product 1, from E1 and E2, and just the
        // items 11 and 12 become live tags.
        m.addTags({"E1", "E2", "E9"});
        m.setQuantity(2, 3);
        // A count of zero still makes a row, which is written as "3,0,0,0" instead of being
        // dropped.
        m.setQuantity(3, 0);
        QSignalSpy idChanged(&m, &ProductQuantityTableModel::quantity_idChanged);
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(idChanged.count(), 1);
        const int id = number("SELECT MAX(quantity_id) FROM quantities");
        // The set ids in the fresh data end at 51, so the new set takes 52. Adding a set to the
        // fixture shifts this number here and in the autoload test.
        QCOMPARE(id, 52);
        QCOMPARE(m.quantity_id(), id);
        QCOMPARE(idChanged.first().first().toInt(), id);
        // The trailing comma in the expected "7,7," is the empty owner column; the user id 7 is
        // stamped as both creator and modifier.
        QCOMPARE(text(QStringLiteral("SELECT createdby, modifiedby, owner FROM quantities WHERE quantity_id=%1").arg(id)),
                 QStringList{"7,7,"});
        QCOMPARE(text(setRows(id)), (QStringList{"1,0,2,2", "2,0,3,3", "3,0,0,0"}));
        QCOMPARE(text(liveTags(id)), (QStringList{"11", "12"}));
        // No location was set on the model, so there is no place whose history could record the
        // new stock.
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 0);
        // The table keeps its rows and counts.
        QCOMPARE(m.totalquantity(), 5);
        // Without autoload the save does not reload the table, so the original counts remain at 0
        // although the set now exists.
        QCOMPARE(m.totalorigquantity(), 0);
    }

    // With autoload on, the new set is published once written: the table
    // reloads it as saved, not empty.
    void saveNewSetWithAutoload()
    {
        ProductQuantityTableModel m;
        m.setAutoload(true);
        m.setQuantity(1, 2);
        m.addTags({"E4"});
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.quantity_id(), 52);
        QCOMPARE(sorted(shown(m)), (QStringList{"1:2", "2:1"}));
        // The reload makes the saved counts the new baseline, 2 of product 1 plus 1 of product 2.
        // In the test without autoload this sum stays 0.
        QCOMPARE(m.totalorigquantity(), 3);
        QCOMPARE(m.getTags(), QStringList{"E4"});
        QCOMPARE(text(setRows(52)), (QStringList{"1,0,2,2", "2,0,1,1"}));
    }

    void saveExistingSetWithHistory()
    {
        ProductQuantityTableModel m;
        m.setLocation_id(1);
        m.load(10);
        // A product the set gained after the load (another device's): the
        // save leaves it.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (10, 5, 0, 7, 7)"));
        // Taking E4 out lowers product 2 from 5 to 4, and typing 5 on the next line brings it
        // back. Its count therefore equals the loaded one: it gets no history line and its row
        // keeps the split "2,1,4,5", while its tag is still retired.
        m.removeTags({"E4"});
        m.setQuantity(2, 5);
        m.addTags({"E2"});
        m.setQuantity(1, 6);
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy idChanged(&m, &ProductQuantityTableModel::quantity_idChanged);
        m.save();
        QCOMPARE(ok.count(), 1);
        // The set already had its id, so nothing is announced; the signal belongs to the creation
        // of a new set.
        QCOMPARE(idChanged.count(), 0);
        // A row with a changed count is written as wholly untagged, so product 1 goes from
        // "1,1,2,3" to "1,0,6,6". Product 5, inserted behind the model's back, keeps its 7.
        QCOMPARE(text(setRows(10)), (QStringList{"1,0,6,6", "2,1,4,5", "5,0,7,7"}));
        // E4 left the table; E1 stays with its creation; E2 joins.
        QCOMPARE(text(liveTags(10)), (QStringList{"11", "12"}));
        // The creation stamp of a kept tag shows that its row was kept in place; deleting and
        // inserting it again would have replaced the date and the user.
        QCOMPARE(text("SELECT status, created, createdby FROM quantitytags WHERE quantitytag_id=200"),
                 QStringList{"0,2020-01-01 00:00:00,3"});
        QCOMPARE(number("SELECT status FROM quantitytags WHERE quantitytag_id=201"), 1);
        QCOMPARE(text("SELECT created, createdby FROM quantityproducts WHERE quantityproduct_id=100"),
                 QStringList{"2020-01-01 00:00:00,3"});
        // The sums cover the products the table knows: 3 + 5 = 8 before and 6 + 5 = 11 after. The
        // 7 of product 5 appears in neither.
        QCOMPARE(text(kEntries), QStringList{"1,0,1,8,11,3"});
        QCOMPARE(text(kLines), QStringList{"1,1,3,6,3"});
        // Saving again after lowering below the loaded count.
        m.setQuantity(1, 1);
        m.save();
        // The old side is still the loaded 8, not the 11 just saved, because a save without
        // autoload leaves the baseline alone. Product 1 is compared as 3 to 1, giving -2, and the
        // new sum is 1 + 5 = 6.
        QCOMPARE(text(kEntries).last(), QString("1,0,1,8,6,-2"));
        QCOMPARE(text(kLines).last(), QString("1,1,3,1,-2"));
    }

    // What another device moved at the location after the page loaded, in
    // rows not typed here, stays through the save of a typed row.
    void movedMeanwhileStays_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a sale of an untyped row")
            << "UPDATE quantityproducts SET untagged=untagged-1, total=total-1 WHERE quantity_id=10 AND product_id=1"
            << QStringList{"1,1,1,2", "2,0,7,7"};
        QTest::newRow("a product moved in")
            << "INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (10, 3, 4, 4)"
            << QStringList{"1,1,2,3", "2,0,7,7", "3,0,4,4"};
    }
    void movedMeanwhileStays()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, rows);
        ProductQuantityTableModel m;
        m.setLocation_id(1);
        m.setAutoload(true);
        // With autoload on, setting the id loads the set at once, so the baseline is taken here,
        // before the other device's change runs.
        m.setQuantity_id(10);
        QVERIFY(exec(meanwhile));
        m.setQuantity(2, 7);
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        // In the sale case product 1 was loaded as 3 and is 2 in the database by now. Writing back
        // the loaded rows would undo the sale; just the typed product 2 is written, as "2,0,7,7".
        QCOMPARE(text(setRows(10)), rows);
        QCOMPARE(text(kLines), QStringList{"1,2,5,7,2"});
        // The tags loaded stay.
        QCOMPARE(text(liveTags(10)), (QStringList{"11", "14"}));
    }

    // Rows of products this device does not hold (trashed, not yet
    // downloaded) stay as they are when another product's total is typed.
    void typedTotalBesideMissingProducts()
    {
        // Products 98 and 99 stand for ids that are missing from the product data, so the model
        // cannot treat them like its ordinary rows. Their rows must survive the rewrite of set 10
        // with their counts intact.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (10, 98, 2, 2), "
                     "(10, 99, 3, 3)"));
        ProductQuantityTableModel m;
        m.loadLocation(1);
        m.setQuantity(2, 7);
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(text(setRows(10)), (QStringList{"1,1,2,3", "2,0,7,7", "98,0,2,2", "99,0,3,3"}));
        QCOMPARE(text(kLines), QStringList{"1,2,5,7,2"});
    }

    // A row of product 0 names no product: the writer refuses it and the
    // save fails whole.
    void productZeroRefused()
    {
        ProductQuantityTableModel m;
        m.setLocation_id(1);
        m.load(10);
        // A numeric id reads as product 0.
        m.loadFromJson(QJsonDocument::fromJson(R"([{"product_id": "2", "quantity": 5}, {"product_id": 5, "quantity": 4}])")
                           .array());
        m.setQuantity(2, 7);
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 1);
        // The valid change of product 2 to 7 is not written either, since a refused row undoes the
        // whole save and not just itself.
        QCOMPARE(text(setRows(10)), (QStringList{"1,1,2,3", "2,1,4,5"}));
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 0);
    }

    void saveWithoutHistory_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("changeQuantity");
        // The two rows reach the same result by different ways. Without a location a changed count
        // has nowhere to be recorded; with a location, removing E4 and typing 5 again leaves the
        // counts equal to the loaded ones, so there is no movement to record.
        QTest::newRow("no location, quantities changed") << 0 << true;
        QTest::newRow("location, only tags changed") << 1 << false;
    }
    void saveWithoutHistory()
    {
        QFETCH(int, location);
        QFETCH(bool, changeQuantity);
        ProductQuantityTableModel m;
        m.setLocation_id(location);
        m.load(10);
        m.removeTags({"E4"});
        m.setQuantity(2, changeQuantity ? 9 : 5);
        m.save();
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory"), 0);
        // The tag rows are saved in both cases, with or without a history entry: item 14 is
        // retired and 11 stays.
        QCOMPARE(text(liveTags(10)), QStringList{"11"});
    }

    void saveFailureRollsBack_data()
    {
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<bool>("newSet");
        // The triggers sit on different tables so that the failure strikes at different steps of
        // the save. A late one, such as the tag row of a new set, proves that the set and product
        // rows written before it are undone as well.
        QTest::newRow("history line, existing set") << boom("BEFORE INSERT ON locationhistoryproducts") << false;
        QTest::newRow("tag row, existing set") << boom("BEFORE INSERT ON quantitytags") << false;
        QTest::newRow("product row, new set") << boom("BEFORE INSERT ON quantityproducts") << true;
        QTest::newRow("tag row, new set") << boom("BEFORE INSERT ON quantitytags") << true;
    }
    void saveFailureRollsBack()
    {
        QFETCH(QByteArray, trigger);
        QFETCH(bool, newSet);
        ProductQuantityTableModel m;
        if (!newSet) {
            m.setLocation_id(1);
            m.load(10);
        }
        m.addTags({"E2", "E5"});
        m.setQuantity(3, 2);
        // The trigger goes in after loading and editing, so it can affect nothing but the save,
        // and the snapshot after it is the state the rollback has to restore.
        QVERIFY(TestEnv::execScript(QString(), trigger));
        const QStringList before = snapshot();
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
        QSignalSpy idChanged(&m, &ProductQuantityTableModel::quantity_idChanged);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QString("The stock could not be saved; nothing was changed."));
        QCOMPARE(idChanged.count(), 0);
        // A failed save must not leave the model pointing at a set that was rolled back: a new
        // table keeps id 0, an existing one keeps 10.
        QCOMPARE(m.quantity_id(), newSet ? 0 : 10);
        QCOMPARE(snapshot(), before);
    }

    void saveCombinedViewRefused()
    {
        ProductQuantityTableModel m;
        // An id of -1 loads the combined view, which is not one stored set, so a save has no set
        // to write to and must report failure without touching the database.
        m.load(-1);
        const QStringList before = snapshot();
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(snapshot(), before);
    }

    // ---- append to a location's stock ----

    void appendToLocationStock()
    {
        ProductQuantityTableModel m;
        m.setQuantity(1, 2);
        m.addTags({"E5"});
        m.setQuantity(2, 4);
        QCOMPARE(m.totalquantity(), 6);
        m.appendToLocationStock(2);
        // Set 20 held 2 + 4 = 6 and gains the table's 2 + 4 = 6, giving 12. In contrast to save(),
        // the counts are added to what the location holds instead of replacing it.
        QCOMPARE(text(kEntries), QStringList{"2,5,0,6,12,6"});
        // Product 2 was not at the location, so its line starts from 0. Product 3 is not in the
        // table; it gets no line and keeps its 4.
        QCOMPARE(text(kLines), (QStringList{"2,1,2,4,2", "2,2,0,4,4"}));
        QCOMPARE(text(setRows(20)), (QStringList{"1,0,4,4", "2,0,4,4", "3,0,4,4"}));
        QCOMPARE(text(liveTags(20)), QStringList{"15"});
    }

    void appendToLocationStockRefused_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QByteArray>("trigger");
        // The first two rows have no set to append to; the last two break the writing part way.
        // The method's outcome is checked through the database alone, which has to equal the
        // snapshot in all four.
        QTest::newRow("location without a set") << 4 << QByteArray();
        QTest::newRow("no such location") << 99 << QByteArray();
        QTest::newRow("history line fails") << 2 << boom("BEFORE INSERT ON locationhistoryproducts");
        QTest::newRow("set rewrite fails") << 2 << boom("BEFORE UPDATE ON quantities");
    }
    void appendToLocationStockRefused()
    {
        QFETCH(int, location);
        QFETCH(QByteArray, trigger);
        if (!trigger.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), trigger));
        ProductQuantityTableModel m;
        m.setQuantity(1, 2);
        const QStringList before = snapshot();
        m.appendToLocationStock(location);
        QCOMPARE(snapshot(), before);
    }

    // ---- stock add and remove ----

    // Location 1 holds product 1 x3 and product 2 x5. The recipe fills the
    // table: "L" loads set 20 (product 1 x2, product 3 x4), "p=q" sets a count.
    void stockChange_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("set");

        QTest::newRow("add to held and new products")
            << true << 4 << "3=2;1=1" << QStringList{"1,4,77,8,11,3"}
            << QStringList{"1,1,3,4,1", "1,3,0,2,2"} << QStringList{"1,0,4,4", "2,1,4,5", "3,0,2,2"};
        // Adding -5 to a held 3 would give -2; the count stops at 0, and the history records the
        // -3 that really took effect, not the -5 asked for.
        QTest::newRow("add a negative count stops at 0")
            << true << 4 << "1=-5" << QStringList{"1,4,77,8,5,-3"} << QStringList{"1,1,3,0,-3"}
            << QStringList{"1,0,0,0", "2,1,4,5"};
        // An empty table still commits and leaves an entry with variance 0 and no lines, so the
        // cause stays on record.
        QTest::newRow("empty table") << true << 4 << "" << QStringList{"1,4,77,8,8,0"} << QStringList{}
                                     << QStringList{"1,1,2,3", "2,1,4,5"};
        // Location 1 holds 3 but 5 are to go. A first entry under cause 8 corrects product 1 from
        // 3 to 5, raising the sum from 8 to 10, then the shipment's entry takes the full 5 away,
        // down to 5. The history thus shows the whole movement while the stock ends at 0.
        QTest::newRow("remove more than held (shipment)")
            << false << 1 << "1=5" << QStringList{"1,8,77,8,10,2", "1,1,77,10,5,-5"}
            << QStringList{"1,1,3,5,2", "1,1,5,0,-5"} << QStringList{"1,0,0,0", "2,1,4,5"};
        QTest::newRow("remove a product not held (sale)")
            << false << 3 << "3=2" << QStringList{"1,9,77,8,10,2", "1,3,77,10,8,-2"}
            << QStringList{"1,3,0,2,2", "1,3,2,0,-2"} << QStringList{"1,1,2,3", "2,1,4,5", "3,0,0,0"};
        // The loaded row lowered from 4 to 3 of a product the location does
        // not hold: the location ends at 0, not at 1.
        QTest::newRow("remove a lowered loaded row not held")
            << false << 2 << "L;3=3" << QStringList{"1,7,77,8,11,3", "1,2,77,11,6,-5"}
            << QStringList{"1,3,0,3,3", "1,1,3,1,-2", "1,3,3,0,-3"}
            << QStringList{"1,0,1,1", "2,1,4,5", "3,0,0,0"};
    }
    void stockChange()
    {
        QFETCH(bool, add);
        QFETCH(int, cause);
        QFETCH(QString, recipe);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, set);
        ProductQuantityTableModel m;
        // Steps run from left to right, so a load has to stand before the counts meant to change
        // its rows. Empty parts are skipped, which lets the empty recipe leave the table
        // untouched.
        for (const QString &step : recipe.split(';', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("L"))
                m.load(20);
            else
                m.setQuantity(step.section('=', 0, 0).toInt(), step.section('=', 1).toInt());
        }
        const QStringList tagsBefore = text("SELECT * FROM quantitytags ORDER BY 1");
        const int rows = m.rowCount();
        // The 77 is an arbitrary cause id that has to come back as the third column of the
        // expected entries, including the entry of a correction.
        const bool committed = add ? m.stockAdd(1, cause, 77) : m.stockRemove(1, cause, 77);
        QVERIFY(committed);
        QCOMPARE(text(kEntries), entries);
        QCOMPARE(text(kLines), lines);
        QCOMPARE(text(setRows(10)), set);
        // These two methods move counts only. Tag rows stay exactly as they were, even where the
        // tagged count of a product falls to 0.
        QCOMPARE(text("SELECT * FROM quantitytags ORDER BY 1"), tagsBefore);
        QCOMPARE(m.rowCount(), rows);
        if (add)
            QVERIFY(m.processingmessage().startsWith("Updating location stock and history ("));
    }

    void stockChangeNotCommitted_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("location");
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("add, location 0") << true << 0 << QByteArray();
        QTest::newRow("add, location without a set") << true << 4 << QByteArray();
        QTest::newRow("remove, no such location") << false << 99 << QByteArray();
        QTest::newRow("add, history line fails") << true << 1 << boom("BEFORE INSERT ON locationhistoryproducts");
        // Product 3 is not held at location 1, so its removal needs a new stock row, and that
        // insert is what the trigger stops. Without the count of product 3 in the table this case
        // would not reach the trigger.
        QTest::newRow("remove, stock row fails") << false << 1 << boom("BEFORE INSERT ON quantityproducts");
    }
    void stockChangeNotCommitted()
    {
        QFETCH(bool, add);
        QFETCH(int, location);
        QFETCH(QByteArray, trigger);
        if (!trigger.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), trigger));
        ProductQuantityTableModel m;
        m.setQuantity(1, 5);
        m.setQuantity(3, 1);
        const QStringList before = snapshot();
        // The sum of the failures is the same to the caller: false is returned, whether there was
        // no set to change or a write failed midway.
        QVERIFY(!(add ? m.stockAdd(location, 1, 77) : m.stockRemove(location, 1, 77)));
        QCOMPARE(snapshot(), before);
    }

    // Area 1 of location 1 holds product 1 x2 with E1 live and E2 retired.
    void stockRemovePlanogram_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("area");
        // E1 and E2 are both in the table, but the area loses one, not two, because E2 is already
        // retired there. Total goes from 2 to 1 and the tagged part from 1 to 0.
        QTest::newRow("shipment, setting on") << 1 << true << "1,0,1,1";
        QTest::newRow("shipment, setting off") << 1 << false << "1,1,1,2";
        // The setting speaks for shipments, so a removal with the sale's cause leaves the area as
        // it is.
        QTest::newRow("sale, setting on") << 3 << true << "1,1,1,2";
    }
    void stockRemovePlanogram()
    {
        QFETCH(int, cause);
        QFETCH(bool, setting);
        QFETCH(QString, area);
        setSetting("planogramfromshipments", setting);
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2"});
        QVERIFY(m.stockRemove(1, cause, 77));
        QCOMPARE(text(setRows(40)), QStringList{area});
    }

    void removeTagsFromPlanograms()
    {
        // The area also holds E3 live, but counts only 1 of product 1.
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (40, 13, 0)"));
        // Two live tags against a total of 1 would take the count to -1; the expected row shows
        // that it stops at 0 with all its parts cleared.
        QVERIFY(exec("UPDATE quantityproducts SET total=1 WHERE quantity_id=40"));
        ProductQuantityTableModel empty;
        const QStringList before = snapshot();
        empty.removeTagsFromPlanograms();
        QCOMPARE(snapshot(), before);
        ProductQuantityTableModel m;
        m.addTags({"E1", "E3"});
        m.removeTagsFromPlanograms();
        QCOMPARE(text(setRows(40)), QStringList{"1,0,0,0"});
        QCOMPARE(text("SELECT modifiedby FROM quantities WHERE quantity_id=40"), QStringList{"7"});
        // Only the counts of the area are lowered; its tag rows remain live. The model's own rows
        // are not changed either.
        QCOMPARE(text(liveTags(40)), (QStringList{"11", "13"}));
        QCOMPARE(m.totalquantity(), 2);
    }

    // ---- marking tags sold ----

    void markTagsSoldWithoutTags()
    {
        ProductQuantityTableModel m;
        m.setRemovestockconfirm(true);
        m.setRemoveplanogramconfirm(true);
        const QStringList before = snapshot();
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.markTagsSold();
        // With nothing to sell the call still reports success, and it clears both confirmations so
        // that they cannot carry over to a later sale.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(snapshot(), before);
        QVERIFY(!m.removestockconfirm());
        QVERIFY(!m.removeplanogramconfirm());
    }

    void markTagsSoldNotInStock()
    {
        ProductQuantityTableModel m;
        m.addTags({"E5"});
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy asked(&m, &ProductQuantityTableModel::removestockvaluesChanged);
        m.markTagsSold();
        QCOMPARE(ok.count(), 1);
        // E5 is in no location's stock, so there is nothing to ask about and the first call
        // already finishes the sale, retiring both the transponder and the item behind it.
        QCOMPARE(asked.count(), 0);
        QCOMPARE(text("SELECT status, modifiedby FROM transponders WHERE transponder_id=5"), QStringList{"1,7"});
        QCOMPARE(text("SELECT status, modifiedby FROM productinstances WHERE productinstance_id=15"), QStringList{"1,7"});
        QCOMPARE(m.getTags(), QStringList{"E5"});
    }

    // The two steps: asked first, then confirmed with or without stock.
    void markTagsSoldAsksFirst_data()
    {
        QTest::addColumn<bool>("removeStock");
        QTest::addColumn<QStringList>("shop");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("shopTags");
        // Declining the stock change still sells the tags: the items are retired, but the shop's
        // counts, its live tag row 11 and the history stay as they were.
        QTest::newRow("confirmed without stock") << false << QStringList{"1,1,2,3", "2,1,4,5"} << QStringList{}
                                                 << QStringList{"11", "14"};
        QTest::newRow("confirmed with stock") << true << QStringList{"1,0,2,2", "2,1,4,5"}
                                              << QStringList{"1,6,1,8,7,-1"} << QStringList{"14"};
    }
    void markTagsSoldAsksFirst()
    {
        QFETCH(bool, removeStock);
        QFETCH(QStringList, shop);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, shopTags);
        ProductQuantityTableModel m;
        m.addTags({"E5", "E1"});
        const QStringList before = snapshot();
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.markTagsSold();
        QCOMPARE(ok.count(), 0);
        // The question lists the table's tags in their order, E5 included, although E1 alone is in
        // a location's stock.
        QCOMPARE(m.removestockvalues(), (QStringList{"E5", "E1"}));
        QCOMPARE(snapshot(), before);

        // The answer has to be set between the two calls, since the second call reads it and
        // resets it when done.
        m.setRemovestockconfirm(removeStock);
        m.markTagsSold(true);
        QCOMPARE(ok.count(), 1);
        QVERIFY(m.removestockvalues().isEmpty());
        QVERIFY(!m.removestockconfirm());
        QCOMPARE(text("SELECT status FROM transponders WHERE transponder_id IN (1, 5)"), (QStringList{"1", "1"}));
        QCOMPARE(text("SELECT status FROM productinstances WHERE productinstance_id IN (11, 15)"), (QStringList{"1", "1"}));
        QCOMPARE(text(setRows(10)), shop);
        QCOMPARE(text(kEntries), entries);
        QCOMPARE(text(liveTags(10)), shopTags);
        // The area is not touched without its setting; the table keeps its rows.
        QCOMPARE(text(liveTags(40)), QStringList{"11"});
        QCOMPARE(m.totalquantity(), 2);
    }

    // Three tags of product 1 at the store, which counts 2 of it, and one
    // at the shop; the deleted location's row is left alone. The store's
    // count is corrected up to its three tags first, as an order's sale
    // corrects it, so that the sale of three is a movement of its own.
    void markTagsSoldTwoLocations()
    {
        // Tag row 202 is E2's retired row in the store's set. Made live again and joined by E1 and
        // E3, it gives the store three live tags of product 1 against a count of 2.
        QVERIFY(exec("UPDATE quantitytags SET status=0 WHERE quantitytag_id=202"));
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (20, 11, 0), (20, 13, 0)"));
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2", "E3"});
        m.setUntagcause(3);
        m.setRemovestockconfirm(true);
        m.markTagsSold(true);
        // The store is first corrected from 2 to 3, sum 6 to 7, under cause 7. Then come the sales
        // with the chosen cause 3: the shop goes from 8 to 7 and the store from 7 to 4. E1 is live
        // in both sets and is lowered in both.
        QCOMPARE(text(kEntries), (QStringList{"2,7,2,6,7,1", "1,3,1,8,7,-1", "2,3,2,7,4,-3"}));
        QCOMPARE(text(kLines), (QStringList{"2,1,2,3,1", "1,1,3,2,-1", "2,1,3,0,-3"}));
        QCOMPARE(text(setRows(20)), (QStringList{"1,0,0,0", "3,0,4,4"}));
        QCOMPARE(text(liveTags(20)), QStringList{});
        QCOMPARE(text(liveTags(30)), QStringList{"13"});
        QCOMPARE(number("SELECT COUNT(*) FROM productinstances WHERE status=1 AND productinstance_id IN (11, 12, 13)"), 3);
    }

    // E2's live item is in no live set; the store's set holds it in a
    // retired row (a check missed it): the item is still there, and its
    // sale is the store's, asked about and lowered once. Where the item
    // left (a shipment's or a transfer's set holds it), nothing is asked
    // or lowered; where two locations retired it, the table's own sold it,
    // else the later one.
    void markTagsSoldRetiredRows_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("location"); // the table's
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("sets");
        // The first two rows are the shop's set 10, the last two the store's set 20, which is why
        // product 1 appears twice.
        const QStringList untouched{"1,1,2,3", "2,1,4,5", "1,0,2,2", "3,0,4,4"};
        QTest::newRow("retired by a check, held nowhere else")
            << QByteArray() << 0 << true << QStringList{"2,6,2,6,5,-1"}
            << QStringList{"1,1,2,3", "2,1,4,5", "1,0,1,1", "3,0,4,4"};
        QTest::newRow("packed in a shipment")
            << QByteArray("INSERT INTO shipments (shipment_id, sender, recipient, quantity_id, status) VALUES (1, 2, 1, "
                          "50, 0); INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (50, 12, 0);")
            << 0 << false << QStringList{} << untouched;
        QTest::newRow("in a transfer's set")
            << QByteArray("INSERT INTO stocktransferrequests (stocktransferrequest_id, requestedquantity_id, status) "
                          "VALUES (1, 51, 0); INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES "
                          "(51, 12, 0);")
            << 0 << false << QStringList{} << untouched;
        // The item gets a second retired row, at the shop, dated 2021. The next two cases share it
        // and differ only in the table's location: with none the later retirement decides, with
        // location 2 the store does.
        const QByteArray twice("INSERT INTO quantitytags (quantity_id, productinstance_id, status, modified) VALUES (10, "
                               "12, 1, '2021-01-01 00:00:00');");
        QTest::newRow("retired at two locations, the shop later")
            << twice << 0 << true << QStringList{"1,6,1,8,7,-1"}
            << QStringList{"1,0,2,2", "2,1,4,5", "1,0,2,2", "3,0,4,4"};
        QTest::newRow("retired at two locations, sold from the store's table")
            << twice << 2 << true << QStringList{"2,6,2,6,5,-1"}
            << QStringList{"1,1,2,3", "2,1,4,5", "1,0,1,1", "3,0,4,4"};
    }
    void markTagsSoldRetiredRows()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, location);
        QFETCH(bool, asked);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, sets);
        if (!extra.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), extra));
        ProductQuantityTableModel m;
        m.setLocation_id(location);
        m.addTags({"E2"});
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        m.markTagsSold();
        // When nothing is asked, the first call is already the whole sale; otherwise it has to
        // stop without reporting success until the confirmed call.
        QCOMPARE(ok.count(), asked ? 0 : 1);
        QCOMPARE(m.removestockvalues(), asked ? QStringList{"E2"} : QStringList{});
        if (asked) {
            m.setRemovestockconfirm(true);
            m.markTagsSold(true);
            QCOMPARE(ok.count(), 1);
        }
        QCOMPARE(text(kEntries), entries);
        QCOMPARE(text(setRows(10)) + text(setRows(20)), sets);
        // The area also holds E2 in a retired row, but that gives no reason to lower it.
        QCOMPARE(text(setRows(40)), QStringList{"1,1,1,2"});
        QCOMPARE(number("SELECT status FROM transponders WHERE transponder_id=2"), 1);
    }

    void markTagsSoldPlanogram_data()
    {
        QTest::addColumn<bool>("removeStock");
        QTest::newRow("with stock") << true;
        QTest::newRow("without stock") << false;
    }
    void markTagsSoldPlanogram()
    {
        QFETCH(bool, removeStock);
        setSetting("planogramfromsales", true);
        ProductQuantityTableModel m;
        m.addTags({"E1"});
        m.setRemovestockconfirm(removeStock);
        m.setRemoveplanogramconfirm(true);
        m.markTagsSold(true);
        // The area follows its own confirmation: it loses E1 whether or not the location's stock
        // is lowered too.
        QCOMPARE(text(setRows(40)), QStringList{"1,0,1,1"});
        QVERIFY(!m.removeplanogramconfirm());
    }

    void markTagsSoldFailure_data()
    {
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("item retirement fails") << boom("BEFORE UPDATE ON productinstances");
        QTest::newRow("history line fails") << boom("BEFORE INSERT ON locationhistoryproducts");
        QTest::newRow("planogram write fails") << boom("BEFORE UPDATE ON quantities");
    }
    void markTagsSoldFailure()
    {
        QFETCH(QByteArray, trigger);
        // The setting is turned on so that planogram handling is enabled while the triggers break
        // the sale.
        setSetting("planogramfromsales", true);
        QVERIFY(TestEnv::execScript(QString(), trigger));
        ProductQuantityTableModel m;
        m.addTags({"E1", "E5"});
        m.setRemovestockconfirm(true);
        const QStringList before = snapshot();
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
        m.markTagsSold(true);
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The items, the stock and the history must be undone together; a sale that kept the
        // retired items but lost the stock change would leave counts for goods already sold.
        QCOMPARE(snapshot(), before);
        // A failed sale also drops the confirmation and the pending question, so a new attempt
        // starts without an old answer.
        QVERIFY(!m.removestockconfirm());
        QVERIFY(m.removestockvalues().isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc file has to be included
// here, after the class definition, for its signals and slots to link.
RAVEL_TEST_MAIN(TestProductQuantityTableSave)
#include "tst_productquantitytablesave.moc"
