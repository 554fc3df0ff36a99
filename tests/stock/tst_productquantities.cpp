// The in-memory stock-set editor and the manual products list.

#include "app/appsettings.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "models/stock/manualproducts.h"
#include "models/stock/productquantitiesmodel.h"

#include <QSignalSpy>

namespace {

// Set 10: product 1 total 5 with tags E1 (live) and E2 (sold since), product 2 total 2.
// Set 20: product 1 untagged 3 total 3 with E1 and E3; product 3 total 1.
const char *kFixture = R"SQL(
INSERT INTO categories (category_id, title) VALUES (1, 'Frames');
INSERT INTO products (product_id, title, category_id, status) VALUES (1, 'Zed', 1, 0), (2, 'Alpha', 0, 0), (3, 'Mid', 0, 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, 'E1', 0), (2, 'E2', 1), (3, 'E3', 0), (4, 'E4', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (11, 1, 1, 0), (12, 1, 2, 1), (13, 1, 3, 0), (14, 2, 4, 0);
INSERT INTO quantities (quantity_id) VALUES (10), (20), (30);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (10, 1, 2, 3, 5), (10, 2, 0, 2, 2), (20, 1, 0, 3, 3), (20, 3, 0, 1, 1), (30, 1, 0, 5, 5), (30, 2, 0, 2, 2), (30, 3, 0, 0, 0);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (10, 11, 0), (10, 12, 0), (20, 11, 0), (20, 13, 0);
)SQL";

using SqlTest::rows;

} // namespace

// Runs the stock-set editor and the manual products list against a small database that init
// rebuilds before every test function and data row. Tests put a set into a model with load or the
// setters, change it, then check two things: what the getters report and, for saves, history and
// sales, what reached the tables. Expected numbers come from the two sets described above
// kFixture, so changing a row there shifts totals in many tests. The AppSettings object is shared
// by the whole class, and its user id decides whether writes go through.
class TestProductQuantities : public QObject
{
    Q_OBJECT
    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // Two tests below set the user id to 0. Restoring it here keeps that from leaking into the
        // next test or data row.
        m_app->setUser_id(7);
    }

    void load()
    {
        ProductQuantitiesModel m;
        m.load(10);
        QCOMPARE(m.quantity_id(), 10);
        QCOMPARE(m.getUntagged("1"), 3);
        // Set 10 stores 2 tagged pieces for product 1, but E2 is already sold, so one live tag
        // counts and the total is 3 + 1 = 4, not the stored 5.
        QCOMPARE(m.getTagged("1"), 1);
        QCOMPARE(m.getTotal("1"), 4);
        QCOMPARE(m.getTotal("2"), 2);
        QCOMPARE(m.count(), 6);
        // The EPC list still names the sold E2; being sold removes a tag from the counts, not from
        // the list. The extra parentheses stop the preprocessor from splitting the braces at their
        // commas.
        QCOMPARE(m.tagepcs(), (QStringList{"E1", "E2"}));
        QCOMPARE(m.products()->rowCount(), 2);

        // An id with no rows is still taken over as the current id, and what the previous load
        // left behind is emptied.
        m.load(99);
        QCOMPARE(m.quantity_id(), 99);
        QCOMPARE(m.count(), 0);
        QCOMPARE(m.products()->rowCount(), 0);
    }

    void mergeAndTakeOut()
    {
        ProductQuantitiesModel m;
        m.load(10);
        m.appendContents(20);
        // E1 is in both sets and is listed once.
        QCOMPARE(m.tagepcs(), (QStringList{"E1", "E2", "E3"}));
        QCOMPARE(m.getUntagged("1"), 6);
        QCOMPARE(m.getTagged("1"), 2); // E1 and E3 live
        QCOMPARE(m.quantity_id(), 10);
        m.removeContents(20);
        // Untagged counts subtract, 6 - 3 = 3, but tags are taken out by EPC. E1 therefore goes as
        // well, although set 10 held it before the merge: appending and then removing a set does
        // not restore the start.
        QCOMPARE(m.getUntagged("1"), 3);
        QCOMPARE(m.getUntagged("3"), 0);
        QCOMPARE(m.tagepcs(), (QStringList{"E2"}));
        // The remaining tag E2 is sold, so the total is the untagged 3 alone.
        QCOMPARE(m.getTotal("1"), 3);
    }

    void edits()
    {
        ProductQuantitiesModel m;
        QSignalSpy counted(&m, &ProductQuantitiesModel::countChanged);
        m.decreaseQuantity("2");
        // Lowering a product that is already at 0 is a no-op and emits no signal.
        QCOMPARE(counted.count(), 0);
        m.increaseQuantity("2");
        QCOMPARE(m.getQuantity("2"), 1);
        m.decreaseQuantity("2");
        QCOMPARE(m.getTotal("2"), 0);
        m.setQuantity("2", 4);
        QCOMPARE(m.count(), 4);
        // Negative input is clamped to 0.
        m.setQuantity("2", -2);
        QCOMPARE(m.getQuantity("2"), 0);
        // The repeated E4 collapses to one entry. E9 has no transponder row: it stays in the list
        // but adds to no product.
        m.setTagepcs({"E4", "E4", "E9"});
        QCOMPARE(m.tagepcs(), (QStringList{"E4", "E9"}));
        QCOMPARE(m.getTagged("2"), 1);
    }

    void history_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("cause");
        // The cause text is stored as a number: the rows below expect 5 for an appended printjob,
        // 2 for a stockcheck, and 0 for a removed printjob or a differently capitalised Shipment.
        QTest::addColumn<QVariantList>("entry");           // old, new, variance, cause, cause_id
        QTest::addColumn<QList<QVariantList>>("lines");   // product, old, new, variance
        // Appending set 20 adds its manual counts and its live tag E3.
        QTest::newRow("append printjob") << 0 << "printjob" << QVariantList{6, 11, 5, 5, 42}
                                         << QList<QVariantList>{{1, 4, 8, 4}, {3, 0, 1, 1}};
        // Product 1 loses its 3 untagged pieces and E1, so 4 becomes 0. Product 3 is in set 20 but
        // not in set 10; it stays at 0 and gets no line.
        QTest::newRow("remove printjob") << 1 << "printjob" << QVariantList{6, 2, -4, 0, 42}
                                         << QList<QVariantList>{{1, 4, 0, -4}};
        QTest::newRow("append Shipment, capital S") << 0 << "Shipment" << QVariantList{6, 11, 5, 0, 42}
                                         << QList<QVariantList>{{1, 4, 8, 4}, {3, 0, 1, 1}};
        // A diff takes set 20 as the new state instead of adding it. Product 1 becomes 3, the
        // figure in its quantityproducts row, without E1 and E3 on top; product 2 is missing there
        // and drops to 0.
        QTest::newRow("diff stockcheck") << 2 << "stockcheck" << QVariantList{6, 4, -2, 2, 42}
                                         << QList<QVariantList>{{1, 4, 3, -1}, {2, 2, 0, -2}, {3, 0, 1, 1}};
    }
    void history()
    {
        QFETCH(int, op);
        QFETCH(QString, cause);
        QFETCH(QVariantList, entry);
        QFETCH(QList<QVariantList>, lines);
        ProductQuantitiesModel m;
        m.load(10);
        if (op == 0)
            m.appendContentsSaveHistory(20, 1, cause, 42);
        else if (op == 1)
            m.removeContentsSaveHistory(20, 1, cause, 42);
        else
            m.diffContentsSaveHistory(20, 1, cause, 42);
        // The query has no WHERE clause, so this also proves that one operation writes exactly one
        // history entry.
        QCOMPARE(rows("SELECT old_quantity, new_quantity, variance, cause, cause_id FROM locationhistory"), QList<QVariantList>{entry});
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts ORDER BY product_id"), lines);
    }

    void historyRefusedWithoutUser()
    {
        // User id 0 stands for nobody logged in. History and the sale are both refused, so the
        // only sold transponder remains the fixture's E2.
        m_app->setUser_id(0);
        ProductQuantitiesModel m;
        m.load(10);
        m.appendContentsSaveHistory(20, 1, "order", 3);
        m.diffContentsSaveHistory(20, 1, "order", 3);
        QCOMPARE(rows("SELECT COUNT(*) FROM locationhistory"), (QList<QVariantList>{{0}}));
        m.setTagepcs({"E1"});
        m.markTagsSold();
        QCOMPARE(rows("SELECT COUNT(*) FROM transponders WHERE status=1"), (QList<QVariantList>{{1}}));
    }

    void isSame_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("other");
        QTest::addColumn<int>("same");
        QTest::newRow("itself") << 10 << 10 << 1;
        QTest::newRow("differs") << 10 << 20 << 0;
        // Set 30 splits product 1 as 0 tagged and 5 untagged, set 10 as 2 and 3. They still match,
        // so the comparison goes by stored totals, not by the split or the live count of 4.
        QTest::newRow("only a zero total differs") << 10 << 30 << 1;
    }
    void isSame()
    {
        QFETCH(int, own);
        QFETCH(int, other);
        QFETCH(int, same);
        // Set 30 holds what set 10 holds plus product 3 at total 0, which
        // counts as absent.
        ProductQuantitiesModel m;
        m.load(own);
        QCOMPARE(m.isSame(other), same);
    }

    void saveNewSet()
    {
        ProductQuantitiesModel m;
        m.setQuantity("2", 3);
        m.setTagepcs({"E1", "E2"});
        QSignalSpy idChanged(&m, &ProductQuantitiesModel::quantity_idChanged);
        m.save();
        QCOMPARE(idChanged.count(), 1);
        const int id = m.quantity_id();
        // The fixture's highest id is 30, so a larger one proves that a new set was inserted.
        QVERIFY(id > 30);
        QCOMPARE(rows(QStringLiteral("SELECT owner, createdby FROM quantities WHERE quantity_id=%1").arg(id)), (QList<QVariantList>{{"", 7}}));
        QCOMPARE(rows(QStringLiteral("SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=%1 ORDER BY 1").arg(id)),
                 (QList<QVariantList>{{1, 1, 0, 1}, {2, 0, 3, 3}}));
        // E2's tag is retired: no row for it.
        QCOMPARE(rows(QStringLiteral("SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=%1").arg(id)),
                 (QList<QVariantList>{{11, 0}}));
        // Removing the EPC and saving again retires the row.
        m.removeTag("E1");
        // The second save updates the same set: the tag's row is kept and its status turned to 1,
        // not deleted.
        m.save();
        QCOMPARE(rows(QStringLiteral("SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=%1").arg(id)),
                 (QList<QVariantList>{{11, 1}}));
    }

    void saveFailures_data()
    {
        QTest::addColumn<int>("user");
        QTest::newRow("write fails") << 7;
        QTest::newRow("nobody logged in") << 0;
    }
    void saveFailures()
    {
        QFETCH(int, user);
        // The failure strikes after the quantities row would have been inserted. The count of 3
        // below proves that no half-written set stays behind, and the model keeps id 0.
        QVERIFY(StockTest::failOn("BEFORE INSERT ON quantityproducts"));
        m_app->setUser_id(user);
        ProductQuantitiesModel m;
        m.setQuantity("2", 3);
        m.save();
        QCOMPARE(m.quantity_id(), 0);
        QCOMPARE(rows("SELECT COUNT(*) FROM quantities"), (QList<QVariantList>{{3}}));
    }

    void markTagsSold()
    {
        ProductQuantitiesModel m;
        m.markTagsSold(); // no EPCs: nothing changes
        QCOMPARE(rows("SELECT COUNT(*) FROM transponders WHERE status=1"), (QList<QVariantList>{{1}}));
        m.setTagepcs({"E1", "E3"});
        m.markTagsSold();
        QCOMPARE(rows("SELECT transponder_id FROM transponders WHERE status=1 ORDER BY 1"), (QList<QVariantList>{{1}, {2}, {3}}));
        // A sale marks both the transponder and its product instance, so the two tables have to
        // agree.
        QCOMPARE(rows("SELECT productinstance_id FROM productinstances WHERE status=1 ORDER BY 1"), (QList<QVariantList>{{11}, {12}, {13}}));
    }

    void manualProducts()
    {
        ManualProducts m;
        QSignalSpy pending(&m, &ManualProducts::pendingChanged);
        m.addPending("11");
        m.addPending("11");
        QCOMPARE(m.pending(), QStringList{"11"});
        QCOMPARE(pending.count(), 1);
        m.addPending("13");
        m.addPending("14");
        // Gives queued work a turn on the event loop before the product rows are read.
        QCoreApplication::processEvents();
        // One row per product by title: Alpha (1), Zed (2).
        QCOMPARE(m.products()->rowCount(), 2);
        // Looks the role number up by name. QHash::key returns 0 for a missing name, which would
        // silently read the display role instead.
        const int quantity = m.products()->roleNames().key("quantity");
        const int title = m.products()->roleNames().key("title");
        QCOMPARE(m.products()->data(m.products()->index(0, 0), title).toString(), QString("Alpha"));
        // Instances 11 and 13 both belong to product 1, so Zed shows 2.
        QCOMPARE(m.products()->data(m.products()->index(1, 0), quantity).toInt(), 2);
        m.removePending("99");
        // Three additions changed the list and three signals came; the repeated 11 and the unknown
        // 99 emitted none.
        QCOMPARE(pending.count(), 3);
        m.removePending("11");
        m.removePending("13");
        m.removePending("14");
        QCoreApplication::processEvents();
        QCOMPARE(m.products()->rowCount(), 0);
        m.reset();
        QCoreApplication::processEvents();
        // The role names must survive an empty list, since views bind to them by name.
        QVERIFY(m.products()->roleNames().values().contains("quantity"));
        QCOMPARE(m.pending(), QStringList());
    }
};

RAVEL_TEST_MAIN(TestProductQuantities)
#include "tst_productquantities.moc"
