// The warehouse-mode count: its narrower table, its own stock-set labels,
// an area count that merges its scans and applies them to the area, and
// failures that leave the database as it was.

#include "common/testenv.h"
#include "stock/stockcheck/fixture.h"
#include "models/stock/stockinventorytablemodel.h"
#include "models/stock/warehousemodemodel.h"

#include <QSignalSpy>

using namespace StockCheckFixture;

namespace {

using StockTest::cell;

// Takes the first row of the product and leaves out roles whose cell is invalid, so a test can
// check with contains() that the model offers no such value. A product with no row gives an empty
// hash, whose values read as 0 through toInt(): a check against 0 alone does not show that the row
// exists.
QVariantHash rowOf(const WarehouseModeModel &m, int product_id)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (cell(m, r, "product_id").toInt() == product_id) {
            QVariantHash row;
            for (const QByteArray &name : m.roleNames())
                if (cell(m, r, name).isValid())
                    row.insert(QString::fromUtf8(name), cell(m, r, name));
            return row;
        }
    return {};
}

} // namespace

// A save moves an odd stage on: 1 to 2, 3 to 4, 5 to 6 for a location or straight to 8 for an
// area. The tests set the odd stage themselves, then check the one the save left.
class TestWarehouseMode : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

    // A new count of location 1 (or its area 7), saved once.
    bool start(WarehouseModeModel &m, int area = 0)
    {
        // Location, area and stage are all set before the save, which creates the check and its
        // stock sets from them and leaves it at stage 2, the first scan.
        m.setLocation_id(1);
        m.setArea_id(area);
        m.setStatus_id(1);
        return saveAndWait(m) && m.status_id() == 2;
    }

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init()
    {
        // Runs before each test function and each data row, so no count or failing trigger of an
        // earlier case reaches the next.
        QVERIFY(StockFixture::fresh(kShop));
        setUser(m_app, 7);
    }

    void narrowTable()
    {
        WarehouseModeModel m;
        // fewer columns shown than the full stock-check table
        StockInventoryTableModel full;
        QVERIFY(m.roleList().size() < full.roleList().size());
        QVERIFY(m.roleNames().values().contains("product_id") && m.roleNames().values().contains("imagesmall"));
        m.setStatus_id(5);
        QCOMPARE(m.stagename(), QString("Verification Scan"));
        m.setStatus_id(8);
        QCOMPARE(m.stagename(), QString("Initialisation"));
    }

    void rowsFromCounting()
    {
        WarehouseModeModel m;
        // The stage picks the column counted into: at 2 both tags of product 1 and the single unit
        // of product 2 go to scan1, at 4 the six of product 3 go to scan2.
        m.setStatus_id(2);
        m.addTags({"E1", "E2"});
        m.increaseQuantity(2);
        const QVariantHash tagged = rowOf(m, 1);
        QCOMPARE(tagged.value("scan1").toInt(), 2);
        QCOMPARE(tagged.value("scan2").toInt(), 0);
        QCOMPARE(tagged.value("title").toString(), QString("Red frame"));
        QCOMPARE(tagged.value("sku").toString(), QString("A-1"));
        QVERIFY(!tagged.contains("accuracy"));
        QCOMPARE(rowOf(m, 2).value("scan1").toInt(), 1);

        m.setStatus_id(4);
        m.setQuantity(3, 6);
        QCOMPARE(rowOf(m, 3).value("scan1").toInt(), 0);
        QCOMPARE(rowOf(m, 3).value("scan2").toInt(), 6);

        // Comparisons change without row colours or notifications.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // The spy is made after the counting, so it hears this call alone.
        m.updateTotals();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!rowOf(m, 3).contains("rowcolour"));
        QCOMPARE(rowOf(m, 3).value("comparison").toString(), QString("More Than Expected"));
        QCOMPARE(m.totalscan2(), 6);
    }

    void locationCount()
    {
        WarehouseModeModel m;
        QVERIFY(start(m));
        const int id = m.getNewId();
        QVERIFY(id > 0);
        QCOMPARE((QStringList{owner(m.expectedquantity_id()), owner(m.scan1quantity_id()), owner(m.scan2quantity_id()),
                              owner(m.confirmedquantity_id())}),
                 (QStringList{"stockcheckexpected", "stockcheckscan1", "stockcheckscan2", "stockcheckconfirmed"}));
        QCOMPARE(setProducts(m.expectedquantity_id()), setProducts(10));

        WarehouseModeModel page;
        // A second model opens the saved check by its id, so the expected total of 6 comes from
        // the database and not from what the first model held.
        page.setStockinventory_id(id);
        QCOMPARE(page.totalexpected(), 6);
        page.addTags({"E1", "E4"});
        page.setStatus_id(3);
        QVERIFY(saveAndWait(page));
        QCOMPARE(page.status_id(), 4);
        QCOMPARE(setProducts(page.scan1quantity_id()), (QStringList{"1:1:0:1", "2:1:0:1"}));
        // Loaded again before the second scan: E1 and E2 are then the whole of scan 2, although E1
        // was in the first scan too.
        page.load(id);
        page.addTags({"E1", "E2"});
        page.setStatus_id(5);
        QVERIFY(saveAndWait(page));
        QCOMPARE(page.status_id(), 6);
        QCOMPARE(liveItems(page.scan2quantity_id()), (QStringList{"11", "12"}));

        // From stage 6 on a save passes its messages and writes only the row.
        QSignalSpy messages(&page, &WarehouseModeModel::processingmessageChanged);
        const QStringList before = setProducts(page.scan2quantity_id());
        QVERIFY(saveAndWait(page));
        QStringList texts;
        for (const auto &args : messages)
            texts << args.at(0).toString();
        // Keeps the first occurrence of each text, so the checks below read the order in which
        // distinct messages first appeared.
        texts.removeDuplicates();
        QCOMPARE(texts.first(), QString("Clearing old values"));
        QVERIFY(texts.contains("Inserting new product values (3 of 3)"));
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Inserting new tag values", "Comparing to existing data"}));
        QCOMPARE(setProducts(page.scan2quantity_id()), before);
        QCOMPARE(page.status_id(), 6);
    }

    void areaCount()
    {
        WarehouseModeModel m;
        QVERIFY(start(m, 7));
        // An area count starts from the area's actual planogram stock.
        QCOMPARE(setProducts(m.expectedquantity_id()), setProducts(71));
        m.addTags({"E1", "E6"});
        m.setStatus_id(3);
        QVERIFY(saveAndWait(m));
        QCOMPARE(m.status_id(), 4);
        const int id = m.stockinventory_id();
        WarehouseModeModel verify;
        verify.setStockinventory_id(id);
        // E1 is left out here on purpose of the merge: it must reach the confirmed set from the
        // first scan, while E6, seen in both, must count once.
        verify.addTags({"E6"});
        verify.setQuantity(4, 2);
        verify.setStatus_id(5);
        QVERIFY(saveAndWait(verify));
        // An area count skips stage 6: the same save merges the scans and writes the result to set
        // 71, the area's stock.
        QCOMPARE(verify.status_id(), 8);
        // Scans merged: E1 from the first scan, E6 from both, 2 cases by hand.
        QCOMPARE(setProducts(verify.confirmedquantity_id()), (QStringList{"1:1:0:1", "3:1:0:1", "4:2:0:2"}));
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=71 AND total>0 ORDER BY product_id"),
                 (QStringList{"1|1", "3|1", "4|2"}));
        QCOMPARE(liveItems(71), (QStringList{"11", "16"}));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("new: stock set") << 1 << 0 << "INSERT ON quantities";
        QTest::newRow("new: expected copy") << 1 << 7 << "INSERT ON quantityproducts";
        QTest::newRow("scan: products") << 2 << 0 << "INSERT ON quantityproducts";
        QTest::newRow("scan: tags") << 2 << 0 << "INSERT ON quantitytags";
        // The condition limits the failure to the confirmed set, so earlier product updates of the
        // save pass. The subquery finds that set without knowing the check's id and relies on the
        // check being the first row of stockinventory.
        QTest::newRow("area: merge") << 5 << 7 << "UPDATE ON quantityproducts WHEN NEW.quantity_id=(SELECT confirmedquantity_id FROM stockinventory)";
        QTest::newRow("stage row") << 5 << 0 << "UPDATE ON stockinventory";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(int, area);
        QFETCH(QString, trigger);
        WarehouseModeModel m;
        // A new check must meet the trigger on its very first save, so start(), which would save
        // it, is used for the later stages only.
        if (status == 1) {
            m.setLocation_id(1);
            m.setArea_id(area);
            m.setStatus_id(1);
        } else {
            QVERIFY(start(m, area));
            // Tags are added while the check is still at stage 2, so they belong to the first scan
            // also in the rows that then save from stage 5.
            m.addTags({"E1", "E6"});
            m.setStatus_id(status);
        }
        // Installed after start(), whose own inserts would otherwise fail. The dump follows it, so
        // only the failed save lies between the two dumps.
        QVERIFY(StockTest::failOn(QStringLiteral("BEFORE ") + trigger));
        const QStringList before = dump();
        int failures = 0;
        QVERIFY(!saveAndWait(m, &failures));
        QCOMPARE(failures, 1);
        QCOMPARE(dump(), before);
        // The model keeps its changes and the stage it was given, so the same save can be asked
        // again.
        QVERIFY(m.unsavedchanges());
        QCOMPARE(m.status_id(), status);
    }
};

RAVEL_TEST_MAIN(TestWarehouseMode)
#include "tst_warehousemode.moc"
