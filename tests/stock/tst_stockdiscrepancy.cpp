// The discrepancy report: loading the products with discrepancy rows, the
// view (flags, order, search, product filter), the totals (the same as the
// check's summary whoever wrote the rows), moving
// quantities between reasons, saving the reasons and, at the confirmation
// stage, applying the confirmed stock; failures at each save step.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "common/testenv.h"
#include "models/stock/stockcheckmerge.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "models/stock/stockinventorymodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "stock/discrepancy/checkfixture.h"

#include <QSettings>
#include <QEventLoop>
#include <QSignalSpy>

#include <limits>
#include <QTimer>

using CheckFixture::rows;
using CheckFixture::scalar;

namespace {

using StockTest::cell;

// Check 5 of location 1, counted by hand: 20 tags read. Products 1-10 held
// once and read once, 11-16 held three times and read once, 17-19 held five
// times and not read, 21-24 not held and read once; product 20 is in
// neither set. Expected 10 + 18 + 15 = 43, found 20, found expected 16,
// found new 4, missing 12 + 15 = 27.
const char *kCounted = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)
  INSERT INTO products (product_id, title, sku, status) SELECT i, 'Product ' || i, 'P-' || i, 0 FROM n;
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (61, 'scexpected'), (62, 'scscan1'),
  (63, 'scscan2'), (64, 'scconfirmed');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total)
  SELECT 61, product_id, 0, CASE WHEN product_id <= 10 THEN 1 WHEN product_id <= 16 THEN 3 ELSE 5 END,
    CASE WHEN product_id <= 10 THEN 1 WHEN product_id <= 16 THEN 3 ELSE 5 END FROM products WHERE product_id <= 19;
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total)
  SELECT s.quantity_id, p.product_id, 0, 1, 1 FROM products AS p, (SELECT 62 AS quantity_id UNION SELECT 64) AS s
  WHERE p.product_id <= 16 OR p.product_id >= 21;
INSERT INTO stockinventory (stockinventory_id, location_id, area_id, expectedquantity_id, scan1quantity_id,
  scan2quantity_id, confirmedquantity_id, status) VALUES (5, 1, 0, 61, 62, 63, 64, 6);
)SQL";

// The server writes reason 0 only for products whose count differs.
const char *kServerRows = R"SQL(
INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity)
  SELECT 5, p.product_id, 0, IFNULL(c.total, 0) - IFNULL(e.total, 0) FROM products AS p
  LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=61) AS e ON e.product_id=p.product_id
  LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=64) AS c ON c.product_id=p.product_id
  WHERE IFNULL(c.total, 0) - IFNULL(e.total, 0) <> 0;
)SQL";

// Gives the product ids of the visible rows in view order, so one comparison checks both the
// filtering and the sorting.
QList<int> shown(const StockDiscrepancyTableModel &m)
{
    QList<int> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << cell(m, r, "product_id").toInt();
    return out;
}

// A loaded product's value, visible or not.
int value(StockDiscrepancyTableModel &m, int product_id, const char *key)
{
    // The three flags are saved, opened wide and put back at the end, so a test can look up a
    // hidden product without changing the view it is checking. A search or product filter is not
    // lifted and can still hide the row.
    const bool hide = m.hidecategorised(), less = m.showless(), more = m.showmore();
    m.setHidecategorised(false);
    m.setShowless(true);
    m.setShowmore(true);
    // Stays -999 when the product has no row, which keeps "not found" apart from a real count of
    // 0.
    int out = -999;
    for (int r = 0; r < m.rowCount(); ++r)
        if (cell(m, r, "product_id").toInt() == product_id)
            out = cell(m, r, key).toInt();
    m.setHidecategorised(hide);
    m.setShowless(less);
    m.setShowmore(more);
    return out;
}

// Waits for the one signal a save ends with; the other must not come.
bool finished(StockDiscrepancyTableModel &m, QSignalSpy &ok, QSignalSpy &failed)
{
    // The signal may have come before this call; entering the loop then would wait for one that is
    // already past, until the timer ends it.
    if (ok.isEmpty() && failed.isEmpty()) {
        QEventLoop loop;
        // Ends the wait after 20 seconds, so a save that never reports fails the count below
        // instead of hanging the run.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        QObject::connect(&m, &StockDiscrepancyTableModel::saveSuccessful, &loop, &QEventLoop::quit);
        QObject::connect(&m, &StockDiscrepancyTableModel::saveFailed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Lets events that are still queued be delivered, so a second signal following the first is
    // counted too.
    QCoreApplication::processEvents();
    return ok.count() + failed.count() == 1;
}

} // namespace

// Every test starts from the same rebuilt checks. Check 1 and check 2 differ in what the confirmed
// stock is applied to: a location for the first, an area for the second. Edits live in the model
// until save() or asyncSave() writes them, so the tests read the model and the tables separately.
class TestStockDiscrepancy : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        m_app = new AppSettings;
    }
    void cleanupTestCase()
    {
        delete m_app;
    }
    void init()
    {
        QVERIFY(StockFixture::fresh(CheckFixture::kChecks));
        StockTest::setUser(m_app, 7);
        // QSettings outlives the rebuilt database, so the warehouse mode has to be removed on its
        // own. A value left behind would decide whether a later confirmation touches the
        // location's stock.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("warehousemode"));
    }

    // Role numbers follow Qt::UserRole (256), so 24 columns take 257 to 280, with the seven
    // reasons at 273 to 279. Inserting a role in the middle would shift the numbers after it,
    // which these comparisons would show.
    void roles()
    {
        StockDiscrepancyTableModel m;
        QCOMPARE(m.columnCount(), 24);
        QCOMPARE(m.roleNames().value(280), QByteArray("description")); // the field list names it
        QCOMPARE(m.roleNames().value(257), QByteArray("product_id"));
        QCOMPARE(m.roleNames().value(273), QByteArray("unknown"));
        QCOMPARE(m.roleNames().value(279), QByteArray("stolen"));
        // The list of fields offered to pages is shorter than the set of roles, so its positions
        // are checked apart from the role numbers.
        QCOMPARE(m.roleList().size(), 12);
        QCOMPARE(m.roleList().at(4).toMap().value("field").toString(), QString("description"));
        QCOMPARE(m.roleList().last().toMap().value("title").toString(), QString("Cost Price"));
        QCOMPARE(m.rowCount(), 0); // nothing loads until a check is set
    }

    void loadsProductsWithDiscrepancyRows()
    {
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        QCOMPARE(m.status_id(), 6);
        // Default order: "total" descending; product 4 (total 0) is never shown.
        QCOMPARE(shown(m), (QList<int>{2, 3, 1}));
        // Row 2 is product 1: 1 confirmed less 3 expected gives -2. A negative total means missing
        // units, a positive one a surplus.
        QCOMPARE(cell(m, 2, "total").toInt(), -2);
        QCOMPARE(cell(m, 2, "expected").toInt(), 3);
        QCOMPARE(cell(m, 2, "confirmed").toInt(), 1);
        QCOMPARE(cell(m, 2, "category").toString(), QString("Frames"));
        QCOMPARE(cell(m, 2, "brand").toString(), QString("Acme"));
        QVERIFY(!cell(m, 2, "imagesmall").toString().isEmpty());
        // A role number past the last column must give an invalid QVariant.
        QVERIFY(!m.data(m.index(0, 0), m.roleNames().size() + Qt::UserRole + 5).isValid());
        // Load totals over every loaded product.
        QCOMPARE(m.totalexpected(), 5);
        // Per product as expected/confirmed, the figures are 3/1, 2/4 and 0/1. That makes 5
        // expected and 6 confirmed, 2 missing, 1 + 2 + 0 = 3 found expected and 0 + 2 + 1 = 3
        // found new.
        QCOMPARE(m.totalconfirmed(), 6);
        QCOMPARE(m.totalmissing(), 2);
        QCOMPARE(m.totalfoundexpected(), 3);
        QCOMPARE(m.totalfoundnew(), 3);
        // Reason totals count the missing units, of hidden rows too;
        // product 4 (unknown -1, defective +1) misses none.
        QCOMPARE(m.totalvariance(), 1);
        // The variance lets signs cancel (-2 + 2 + 1 = 1), while the quantity adds absolute
        // differences (2 + 2 + 1 = 5).
        QCOMPARE(m.totalquantity(), 5);
        QCOMPARE(m.totalunknown(), 2);
        QCOMPARE(m.totaldefective(), 0);
        QCOMPARE(m.unsavedchanges(), false);
        QCOMPARE(m.getProduct_id(0), 2);
        // An index before the first row or after the last gives 0 instead of reading out of range.
        QCOMPARE(m.getProduct_id(-1), 0);
        QCOMPARE(m.getProduct_id(3), 0);

        // A check without discrepancy rows, and one that does not exist.
        m.setStockinventory_id(99);
        // Switching to a check with nothing to load must also clear the rows and totals of the
        // check shown before.
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.totalexpected(), 0);
        QCOMPARE(m.totalunknown(), 0);
    }

    // The counts agree with the check's summary whoever wrote the rows: the
    // device's merge writes a row for every held product, the server only
    // for those whose count differs.
    void countsWhoeverWroteTheRows_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("loaded");
        // The device writes 23 rows: the 19 expected products and the 4 found new. The server
        // writes 13: the 6 counted short, the 3 not read and the 4 found new.
        QTest::newRow("rows written by the device") << true << 23;
        QTest::newRow("rows written by the server") << false << 13;
    }
    void countsWhoeverWroteTheRows()
    {
        QFETCH(bool, device);
        QFETCH(int, loaded);
        QVERIFY(StockFixture::fresh(kCounted));
        if (device) {
            // The device's rows come from the app's own merge run on this check, so the test
            // follows whatever that code really writes.
            StockInventorySql::Row check;
            QVERIFY(StockInventorySql::readRow(5, &check));
            QVERIFY(StockCheckMerge::localScanMerge(Database::connection(), check, 7, "2026-01-01 00:00:00"));
        } else {
            QVERIFY(TestEnv::execScript(QString(), kServerRows));
        }
        // Proves that the two ways wrote different numbers of rows; otherwise the equal totals
        // below would show nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=5"), loaded);

        StockDiscrepancyTableModel m;
        m.setStockinventory_id(5);
        // Rows: the 13 products whose count differs; those counted exactly stay hidden.
        QCOMPARE(m.rowCount(), 13);
        QCOMPARE(m.totalexpected(), 43);
        QCOMPARE(m.totalconfirmed(), 20);
        QCOMPARE(m.totalfoundexpected(), 16);
        QCOMPARE(m.totalfoundnew(), 4);
        QCOMPARE(m.totalmissing(), 27);
        // Uncategorised: the missing units only, not the 4 found new.
        QCOMPARE(m.totalunknown(), 27);
        // The variance is 20 - 43 = -23. The quantity adds missing and found new without sign, 27
        // + 4 = 31.
        QCOMPARE(m.totalvariance(), -23);
        QCOMPARE(m.totalquantity(), 31);

        // The summary and the check's overview give the same figures.
        StockInventoryTableModel summary;
        summary.setStockinventory_id(5);
        StockInventoryModel overview;
        overview.load(5);
        for (const char *name : {"totalexpected", "totalconfirmed", "totalfoundexpected", "totalfoundnew",
                                 "totalmissing"}) {
            // The five figures are compared by property name on three classes, so a rename in one
            // of them fails here, and the name passed to QVERIFY2 tells which figure is off.
            QVERIFY2(summary.property(name) == m.property(name), name);
            QVERIFY2(overview.property(name) == m.property(name), name);
        }
        QCOMPARE(overview.totalunknown(), m.totalunknown());

        // Two missing units put down as stolen, and a unit found new moved
        // to defective (a surplus keeps its sign): uncategorised and
        // categorised still make up the missing units.
        m.decrease(QStringLiteral("stolen"), QStringLiteral("11"));
        m.decrease(QStringLiteral("stolen"), QStringLiteral("12"));
        m.increase(QStringLiteral("defective"), QStringLiteral("21"));
        // Products 11 and 12 each miss 2, so one stolen unit apiece counts in full and
        // uncategorised falls from 27 to 25. Product 21 has a surplus, so its defective +1
        // explains no missing unit and the defective total stays 0.
        QCOMPARE(m.totalstolen(), 2);
        QCOMPARE(m.totaldefective(), 0);
        QCOMPARE(m.totalunknown(), 25);
        QCOMPARE(m.totalmissing(), 27);
        QCOMPARE(m.totalexpected(), 43);
    }

    // Each count fits an int; the check's totals need not.
    void totalsBeyondOneCount_data()
    {
        QTest::addColumn<QList<int>>("expected"); // of products 1, 2, 3
        QTest::addColumn<QList<int>>("confirmed");
        const int most = std::numeric_limits<int>::max();
        // The first two products together miss twice the largest int, a sum that only a 64-bit
        // total can hold. Product 3 has the largest possible surplus, which matters for the move
        // at the end of the test.
        QTest::newRow("two missing the most, one found new")
            << QList<int>{most, most, 0} << QList<int>{0, 0, most};
        QTest::newRow("the most found twice, 12 missing")
            << QList<int>{most, most, 12} << QList<int>{most, most, 0};
        QTest::newRow("the most found new twice beside one missing")
            << QList<int>{0, 0, 5} << QList<int>{most, most, 0};
    }
    void totalsBeyondOneCount()
    {
        QFETCH(QList<int>, expected);
        QFETCH(QList<int>, confirmed);
        // The three products get their counts from the data row below, so the script creates the
        // check and its sets without any quantities.
        QVERIFY(StockFixture::fresh(R"SQL(
INSERT INTO products (product_id, title, sku, status) VALUES (1, 'One', 'P-1', 0), (2, 'Two', 'P-2', 0), (3, 'Three', 'P-3', 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (61, 'scexpected'), (62, 'scscan1'),
  (63, 'scscan2'), (64, 'scconfirmed');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
INSERT INTO stockinventory (stockinventory_id, location_id, area_id, expectedquantity_id, scan1quantity_id,
  scan2quantity_id, confirmedquantity_id, status) VALUES (5, 1, 0, 61, 62, 63, 64, 6);
)SQL"));
        qint64 e = 0, c = 0, missing = 0, foundexpected = 0, foundnew = 0, variance = 0, differences = 0;
        for (int i = 0; i < 3; ++i) {
            // The counts are widened here, before any arithmetic, so the reference sums never pass
            // through an int.
            const qint64 ei = expected.at(i), ci = confirmed.at(i);
            // A count of 0 gets no quantityproducts row, so the report also has to read an absent
            // row as 0.
            for (const auto &set : {qMakePair(61, ei), qMakePair(64, ci)})
                if (set.second != 0)
                    QVERIFY(SqlTest::exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, "
                                                         "untagged, total) VALUES (%1, %2, %3, %3)")
                                              .arg(set.first)
                                              .arg(i + 1)
                                              .arg(set.second)));
            e += ei;
            c += ci;
            // Each product adds to missing or to found new, never to both, and the smaller of its
            // two counts is found expected. With 12 expected and 0 confirmed that is 12 missing, 0
            // found expected and 0 found new; missing plus found new always equals the absolute
            // difference.
            missing += qMax<qint64>(ei - ci, 0);
            foundexpected += qMin(ei, ci);
            foundnew += qMax<qint64>(ci - ei, 0);
            variance += ci - ei;
            differences += qAbs(ci - ei);
        }
        // This script skips products whose counts agree. In the second data row only product 3
        // gets a discrepancy row, yet the totals must still include the large counts of products 1
        // and 2.
        QVERIFY(TestEnv::execScript(QString(), kServerRows));
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(5);
        QCOMPARE(m.totalexpected(), e);
        QCOMPARE(m.totalconfirmed(), c);
        QCOMPARE(m.totalmissing(), missing);
        QCOMPARE(m.totalfoundexpected(), foundexpected);
        QCOMPARE(m.totalfoundnew(), foundnew);
        QCOMPARE(m.totalvariance(), variance);
        QCOMPARE(m.totalquantity(), differences);
        QCOMPARE(m.totalunknown(), missing);
        // Also read through the property system, where a property declared with a narrower type
        // would lose the upper part of the value.
        QCOMPARE(m.property("totalquantity").toLongLong(), differences);
        // Missing units put down as stolen still add up with the rest.
        const auto cell = [&m](const QByteArray &role) {
            // Looks product 3 up by id because its position depends on the sort order. An invalid
            // QVariant means that it has no visible row.
            for (int r = 0; r < m.rowCount(); ++r)
                if (m.getProduct_id(r) == 3)
                    return m.data(m.index(r, 0), m.roleNames().key(role));
            return QVariant();
        };
        // Taken before the move and checked for validity, since an invalid value would turn into 0
        // and pass for a real count.
        const QVariant unknownBefore = cell("unknown");
        QVERIFY(unknownBefore.isValid());
        m.decrease(QStringLiteral("stolen"), QStringLiteral("3"));
        // The stolen total counts missing units only. In the first data row product 3 has a
        // surplus, so the expected total is 0 there and 1 in the other two.
        const qint64 stolen = expected.at(2) > confirmed.at(2) ? 1 : 0;
        QCOMPARE(m.totalstolen(), stolen);
        QCOMPARE(m.totalunknown() + m.totalstolen(), missing);
        // The unit moves between unknown and the reason, unless unknown would
        // pass what a count holds: then the row stays as it was.
        const qint64 before = unknownBefore.toLongLong();
        // With 12 missing, unknown goes from -12 to -11 and stolen to -1. With unknown already at
        // the largest int, one more would not fit, so both cells must keep their values.
        const bool held = before < std::numeric_limits<int>::max();
        QCOMPARE(cell("unknown").toLongLong(), held ? before + 1 : before);
        QCOMPARE(cell("stolen").toLongLong(), held ? qint64(-1) : qint64(0));
    }

    void view_data()
    {
        QTest::addColumn<bool>("showless");
        QTest::addColumn<bool>("showmore");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("both") << true << true << QList<int>{2, 3, 1};
        // The totals of check 1 are +2 for product 2, +1 for product 3 and -2 for product 1.
        // showmore governs the positive rows and showless the negative ones.
        QTest::newRow("more only") << false << true << QList<int>{2, 3};
        QTest::newRow("less only") << true << false << QList<int>{1};
        QTest::newRow("neither") << false << false << QList<int>{};
    }
    void view()
    {
        QFETCH(bool, showless);
        QFETCH(bool, showmore);
        QFETCH(QList<int>, expected);
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        m.setShowless(showless);
        m.setShowmore(showmore);
        QCOMPARE(shown(m), expected);
        QCOMPARE(m.totalunknown(), 2); // the totals do not follow the view
    }

    void order_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("title asc") << QByteArray("title") << int(Qt::AscendingOrder) << QList<int>{2, 3, 1};
        QTest::newRow("title desc") << QByteArray("title") << int(Qt::DescendingOrder) << QList<int>{1, 3, 2};
        // By total the products run -2, 1, 2, which is 1, 3, 2: the exact reverse of the default
        // order.
        QTest::newRow("total asc") << QByteArray("total") << int(Qt::AscendingOrder) << QList<int>{1, 3, 2};
        // No such row key: all equal, later ids first under ascending order.
        QTest::newRow("no key asc") << QByteArray("description") << int(Qt::AscendingOrder) << QList<int>{3, 2, 1};
        QTest::newRow("no key desc") << QByteArray("description") << int(Qt::DescendingOrder) << QList<int>{1, 2, 3};
        // A role that is not a row key gives the same order as the other keyless case above,
        // whatever text it holds.
        QTest::newRow("injected role") << QByteArray("title; DROP TABLE products") << int(Qt::AscendingOrder)
                                       << QList<int>{3, 2, 1};
    }
    void order()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        m.setSortOrder(Qt::SortOrder(order));
        m.setSortRole(role);
        QCOMPARE(shown(m), expected);
        // The products table must still be there with its 4 rows, whatever text was given as the
        // sort role.
        QCOMPARE(scalar("SELECT COUNT(*) FROM products"), 4);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        // Matches keep the default order by total, so product 2 comes before product 1.
        QTest::newRow("one word") << "frame" << QList<int>{2, 1};
        // Each word has to match, but the words may match in different columns of the same
        // product, and case does not count.
        QTest::newRow("two words, any case, two values") << "RED a-1" << QList<int>{1};
        QTest::newRow("joined category") << "frames" << QList<int>{2, 1};
        QTest::newRow("number") << "222" << QList<int>{2};
        // The word occurs only in an image path, which the search must leave out, or users would
        // get rows with no visible reason for the match.
        QTest::newRow("image path only") << "zebra" << QList<int>{};
        QTest::newRow("no match") << "nothing" << QList<int>{};
        QTest::newRow("spaces only") << "   " << QList<int>{2, 3, 1};
        QTest::newRow("cleared") << "" << QList<int>{2, 3, 1};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // An earlier search is set first, so the cases that show all rows also prove that a new
        // text replaces the old one instead of narrowing it further.
        m.setSearch(QStringLiteral("blue"));
        m.setSearch(text);
        QCOMPARE(shown(m), expected);
    }

    void productFilter()
    {
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // The filter works on product fields and combines with the loaded check: this SKU belongs
        // to product 1, so that row alone remains.
        m.setFiltermap({{QStringLiteral("searchskustring"), QStringLiteral("A-1")}});
        QCOMPARE(shown(m), (QList<int>{1}));
        m.setFiltermap({{QStringLiteral("searchskustring"), QStringLiteral("ZZZ")}});
        QCOMPARE(shown(m), QList<int>{});
        // An empty map lifts the filter and brings back all the rows in their former order.
        m.setFiltermap({});
        QCOMPARE(shown(m), (QList<int>{2, 3, 1}));
        // Pages cannot hand the model a statement to run.
        QCOMPARE(m.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }

    // An operation is written "inc:reason", "dec:reason" or "set:reason:quantity"; "inc" may name
    // a product as a third part. The columns after it give the cell to look at, its expected
    // value, the unknown left over and whether the report counts as changed.
    void reasons_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<bool>("unsaved");
        // Check 2, product 1: total -3, all of it unknown.
        QTest::newRow("increase") << QStringList{"inc:stolen"} << "stolen" << 1 << -4 << true;
        // One unit moves out of unknown: stolen becomes -1 and unknown goes from -3 to -2.
        QTest::newRow("decrease") << QStringList{"dec:stolen"} << "stolen" << -1 << -2 << true;
        // Setting replaces the earlier figure instead of adding to it. The second call leaves
        // defective at -2, so unknown is -3 - (-2) = -1.
        QTest::newRow("set twice") << QStringList{"set:defective:-1", "set:defective:-2"} << "defective" << -2 << -1
                                   << true;
        // Setting a reason to the value it already has moves nothing but still marks the report as
        // unsaved.
        QTest::newRow("set to the same") << QStringList{"set:defective:0"} << "defective" << 0 << -3 << true;
        // Unknown is what the other reasons leave over, so moving it onto itself must not change
        // its -3, though the report still counts as edited.
        QTest::newRow("unknown onto itself") << QStringList{"inc:unknown", "set:unknown:5"} << "unknown" << -3 << -3
                                             << true;
        // total and expected are columns of the row but not reasons. Such names must be refused
        // without marking the report unsaved.
        QTest::newRow("not a reason") << QStringList{"inc:total", "set:expected:4", "dec:bogus"} << "total" << -3
                                      << -3 << false;
        // Check 2 has no product 2 loaded, and "x" is not a product id; both calls must leave
        // product 1 untouched.
        QTest::newRow("not a loaded product") << QStringList{"inc:stolen:2", "inc:stolen:x"} << "stolen" << 0 << -3
                                              << false;
    }
    void reasons()
    {
        QFETCH(QStringList, ops);
        QFETCH(QString, reason);
        QFETCH(int, quantity);
        QFETCH(int, unknown);
        QFETCH(bool, unsaved);
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(2);
        QCOMPARE(shown(m), (QList<int>{1}));
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        for (const QString &op : ops) {
            // The product part falls back to "1" for "inc" alone; the other two operations work on
            // product 1 throughout.
            const QStringList p = op.split(':');
            if (p.at(0) == "inc")
                m.increase(p.at(1), p.value(2, "1"));
            else if (p.at(0) == "dec")
                m.decrease(p.at(1), "1");
            else
                m.setReason(p.at(1), p.at(2).toInt(), "1");
        }
        QCOMPARE(cell(m, 0, reason.toUtf8()).toInt(), quantity);
        QCOMPARE(cell(m, 0, "unknown").toInt(), unknown);
        QCOMPARE(m.unsavedchanges(), unsaved);
        // The seven reasons still add up to the difference.
        int sum = 0;
        // Each entry of reasons() carries the row key as its second part. After one increase the
        // seven give stolen 1 and unknown -4, still -3 together.
        for (const auto &r : StockDiscrepancyTableModel::reasons())
            sum += cell(m, 0, r.second).toInt();
        QCOMPARE(sum, -3);
        QCOMPARE(cell(m, 0, "total").toInt(), -3);
        // Uncategorised: the unknown units below zero, at most the 3 missing.
        QCOMPARE(m.totalunknown(), qMin(3, qMax(0, -unknown)));
        // A view redraws only what dataChanged names, so an edit has to announce the row, starting
        // at column 1.
        if (unsaved) {
            QVERIFY(!changed.isEmpty());
            QCOMPARE(changed.first().at(0).value<QModelIndex>(), m.index(0, 1));
        }
    }

    // Check 1: product 1 is 2 short, product 3 found once (+1), product 4
    // counted exactly (unknown -1, defective +1). Missing, Uncategorised
    // and Categorised (the six reasons' totals on the edit page; Missing
    // less Uncategorised on the saved summary) add up, a found unit never
    // explaining a missing one and no product explaining more than it
    // misses. Worked by hand per row.
    void summaryAddsUp_data()
    {
        QTest::addColumn<QStringList>("plus"); // plus buttons pressed: "reason:product"
        QTest::addColumn<QString>("expected"); // missing|uncategorised|categorised
        // Product 3 is a unit over, with unknown at +1. The press gives transfer -1 and unknown
        // +2, but with nothing missing on that product neither counts, so product 1's 2 units stay
        // uncategorised.
        QTest::newRow("a found unit put down to a reason") << QStringList{"untrackedtransfer:3"} << "2|2|0";
        QTest::newRow("a missing unit put down") << QStringList{"stolen:1"} << "2|1|1";
        // Three units are put down for a product that misses 2, leaving unknown at +1.
        // Uncategorised stops at 0 and the reasons together count at most 2, not 3.
        QTest::newRow("more put down than missing") << QStringList{"stolen:1", "stolen:1", "defective:1"} << "2|0|2";
    }
    void summaryAddsUp()
    {
        QFETCH(QStringList, plus);
        QFETCH(QString, expected);
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // Missing units are stored as negative numbers, so a press on the page's plus button is a
        // decrease in the model.
        for (const QString &press : plus)
            m.decrease(press.section(':', 0, 0), press.section(':', 1));
        const int categorised = m.totaluntrackedsale() + m.totaluntrackedtransfer() + m.totaldefective()
                                + m.totallackofturnover() + m.totalstolen() + m.totalusedforparts();
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(m.totalmissing()).arg(m.totalunknown()).arg(categorised), expected);
        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        m.save();
        // save() has finished by the time it returns, so the signal is already counted here
        // without an event loop.
        QCOMPARE(ok.count(), 1);
        // The saved summary is loaded from the tables by another class. It is asked for missing
        // and uncategorised only, so categorised is worked out as the difference.
        StockInventoryModel saved;
        saved.load(1);
        QCOMPARE(QStringLiteral("%1|%2|%3")
                     .arg(saved.totalmissing())
                     .arg(saved.totalunknown())
                     .arg(saved.totalmissing() - saved.totalunknown()),
                 expected);
    }

    void hideCategorised()
    {
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // Nothing has been put down to a reason yet, so hiding the categorised rows removes none.
        m.setHidecategorised(true);
        QCOMPARE(shown(m), (QList<int>{2, 3, 1}));
        // Product 1 (total -2) fully put down to reasons leaves the view at once.
        m.setReason(QStringLiteral("stolen"), -2, QStringLiteral("1"));
        QCOMPARE(shown(m), (QList<int>{2, 3}));
        // A positive row with nothing unknown stays.
        m.setReason(QStringLiteral("untrackedtransfer"), 1, QStringLiteral("3"));
        QCOMPARE(shown(m), (QList<int>{2, 3}));
        // Product 1 is out of view now, yet its 2 stolen units still count in the total.
        QCOMPARE(m.totalstolen(), 2);
        m.setHidecategorised(false);
        QCOMPARE(shown(m), (QList<int>{2, 3, 1}));
    }

    void saveReasonsBeforeConfirmation()
    {
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // Product 1 keeps -1 under unknown after this, since its total of -2 does not change.
        m.setReason(QStringLiteral("stolen"), -1, QStringLiteral("1"));
        // Product 4 is never shown, but its reasons can still be set. Taking defective from +1 to
        // 0 brings its unknown from -1 to 0 as well.
        m.setReason(QStringLiteral("defective"), 0, QStringLiteral("4"));
        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        QSignalSpy failed(&m, &StockDiscrepancyTableModel::saveFailed);
        m.asyncSave();
        QVERIFY(finished(m, ok, failed));
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.unsavedchanges(), false);
        // At stage 6 a save stores the reasons and nothing else; the check moves on only when it
        // is saved at stage 7.
        QCOMPARE(m.status_id(), 6);

        // Reasons are stored as numbers from 0 (unknown) down to -6 (stolen). Descending order
        // therefore puts each product's unknown row first, which the fixed positions below rely
        // on.
        const auto stored = rows("SELECT stockinventorydiscrepancy_id, product_id, reason, quantity, created, createdby, "
                                 "modifiedby FROM stockinventorydiscrepancies WHERE stockinventory_id=1 "
                                 "ORDER BY product_id, reason DESC");
        // Two rows each for products 1 and 4 and one each for 2 and 3. The stolen row of product 1
        // is the only new one.
        QCOMPARE(stored.size(), 6);
        // Existing rows keep their id, created and createdby.
        QCOMPARE(stored.at(0), (QVariantList{1, 1, 0, -1, "2021-01-01 00:00:00", 3, 7}));
        QCOMPARE(stored.at(1).mid(1, 3), (QVariantList{1, -6, -1}));
        // The new row carries the current user, 7, as its creator, while the older rows keep user
        // 3 and get 7 as modifier.
        QCOMPARE(stored.at(1).at(5).toInt(), 7);
        QCOMPARE(stored.at(2).mid(0, 4), (QVariantList{2, 2, 0, 2}));
        // Reasons brought back to 0 keep their rows.
        QCOMPARE(stored.at(4), (QVariantList{4, 4, 0, 0, "2021-01-01 00:00:00", 3, 7}));
        QCOMPARE(stored.at(5), (QVariantList{5, 4, -3, 0, "2021-01-01 00:00:00", 3, 7}));
        QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=1"), 6);
        // The location still has its old stock, 3 and 2, and no history entry, because nothing has
        // been confirmed yet.
        QCOMPARE(CheckFixture::setTotals(10), (QStringList{"1:3", "2:2"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM locationhistory"), 0);

        // Loaded again, the report shows what was saved.
        StockDiscrepancyTableModel again;
        again.setStockinventory_id(1);
        QCOMPARE(value(again, 1, "stolen"), -1);
        QCOMPARE(value(again, 1, "unknown"), -1);
    }

    void directSave()
    {
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        // A positive quantity under a reason must reach the table with its sign; untrackedsale is
        // stored as reason -1.
        m.increase(QStringLiteral("untrackedsale"), QStringLiteral("2"));
        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(scalar("SELECT quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=1 AND product_id=2 "
                        "AND reason=-1"),
                 1);
    }

    void confirmation_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("warehousemode");
        QTest::addColumn<int>("recipient");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<int>("history");
        // The recipient is the quantity set that receives the confirmed counts: product 1 drops
        // from 3 to 1, product 2 rises from 2 to 4 and product 3 is added.
        QTest::newRow("location") << 1 << false << 10 << QStringList{"1:1", "2:4", "3:1"} << 1;
        // In warehouse mode the check still completes, but the location keeps its stock and gets
        // no history entry.
        QTest::newRow("location in warehouse mode") << 1 << true << 10 << QStringList{"1:3", "2:2"} << 0;
        // An area takes the confirmed counts in both modes and never writes location history.
        QTest::newRow("area") << 2 << false << 50 << QStringList{"1:2"} << 0;
        QTest::newRow("area in warehouse mode") << 2 << true << 50 << QStringList{"1:2"} << 0;
    }
    void confirmation()
    {
        QFETCH(int, check);
        QFETCH(bool, warehousemode);
        QFETCH(int, recipient);
        QFETCH(QStringList, stock);
        QFETCH(int, history);
        StockTest::setSetting("warehousemode", warehousemode);
        // Puts every check at stage 7, the stage at which a save also applies the confirmed stock.
        QVERIFY(rows("UPDATE stockinventory SET status=7").isEmpty());

        StockDiscrepancyTableModel m;
        m.setStockinventory_id(check);
        QCOMPARE(m.status_id(), 7);
        m.decrease(QStringLiteral("stolen"), QStringLiteral("1"));
        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        QSignalSpy failed(&m, &StockDiscrepancyTableModel::saveFailed);
        QSignalSpy status(&m, &StockDiscrepancyTableModel::status_idChanged);
        m.asyncSave();
        QVERIFY(finished(m, ok, failed));
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.status_id(), 8);
        // The stage goes from 7 to 8 in one step, so pages bound to it are told once.
        QCOMPARE(status.count(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(check)), 8);
        QCOMPARE(CheckFixture::setTotals(recipient), stock);
        QCOMPARE(scalar("SELECT quantity FROM stockinventorydiscrepancies WHERE product_id=1 AND reason=-6"), -1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM locationhistory"), history);
        // The record is loaded afresh, so its label and confirmed count come from what was
        // written, not from the model that saved.
        StockInventoryModel record;
        record.load(check);
        QCOMPARE(record.statuslabel(), QString("Confirmation Complete"));
        QCOMPARE(record.totalconfirmed(), check == 1 ? 6 : 2);
        if (history) {
            // The old quantity is the location's stock before, 3 + 2 = 5; the new one is the
            // confirmed 1 + 4 + 1 = 6.
            QCOMPARE(rows("SELECT location_id, cause, cause_id, old_quantity, new_quantity FROM locationhistory").first(),
                     (QVariantList{1, 2, 1, 5, 6}));
            // The confirmed set's tag is the only one left in the location.
            QCOMPARE(rows("SELECT productinstance_id FROM quantitytags WHERE quantity_id=10 AND status=0"),
                     (QList<QVariantList>{{101}}));
        }
    }

    // Each row makes one step of the save fail through a database trigger, from the first write to
    // the last. The message tells which part failed: the reasons and the stage share one text,
    // while location and area stock have their own.
    void failures_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        const QString saveFailed = "An error occurred, application was unable to save changes to database";
        QTest::newRow("clearing") << 1 << "BEFORE UPDATE ON stockinventorydiscrepancies" << saveFailed;
        QTest::newRow("upsert") << 1 << "BEFORE INSERT ON stockinventorydiscrepancies" << saveFailed;
        // The writes for products before 3 have already gone through when this fails, so they have
        // to be undone too.
        QTest::newRow("upsert of a later product") << 1
                                                   << "BEFORE INSERT ON stockinventorydiscrepancies WHEN NEW.product_id=3"
                                                   << saveFailed;
        QTest::newRow("history") << 1 << "BEFORE INSERT ON locationhistory"
                                 << "An error occurred, application was unable to apply the confirmed stock to the location";
        QTest::newRow("history lines") << 1 << "BEFORE INSERT ON locationhistoryproducts"
                                       << "An error occurred, application was unable to apply the confirmed stock to the location";
        QTest::newRow("location tags") << 1 << "BEFORE UPDATE ON quantitytags"
                                       << "An error occurred, application was unable to apply the confirmed stock to the location";
        QTest::newRow("area stock") << 2 << "BEFORE UPDATE ON quantityproducts"
                                    << "An error occurred, application was unable to apply the confirmed stock to the planogram area";
        // The change of stage fails after the stock has been applied, so the rollback has to cover
        // reasons, stock and history together.
        QTest::newRow("final stage") << 1 << "BEFORE UPDATE OF status ON stockinventory WHEN NEW.status=8" << saveFailed;
        QTest::newRow("final stage of an area") << 2 << "BEFORE UPDATE OF status ON stockinventory WHEN NEW.status=8"
                                                << saveFailed;
        // This check fails without a trigger, because its location has no stock set to receive the
        // counts.
        QTest::newRow("no location stock set") << 3 << "" << "An error occurred, application was unable to apply the confirmed stock to the location";
    }
    void failures()
    {
        QFETCH(int, check);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        QVERIFY(rows("UPDATE stockinventory SET status=7").isEmpty());
        if (!trigger.isEmpty())
            QVERIFY(StockTest::failOn(trigger));
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(check);
        m.decrease(QStringLiteral("stolen"), QStringLiteral("1"));
        // Gives check 1 a changed reason on product 3 as well, so the save has a later product to
        // write.
        if (check == 1)
            m.increase(QStringLiteral("untrackedtransfer"), QStringLiteral("3"));
        // Taken after the edits, which live only in the model, and before the save, so any
        // difference afterwards was written by the save.
        const QStringList before = CheckFixture::dump();

        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        QSignalSpy failed(&m, &StockDiscrepancyTableModel::saveFailed);
        m.asyncSave();
        QVERIFY(finished(m, ok, failed));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), message);
        // A failed save must leave the tables exactly as they were, whichever step failed.
        QCOMPARE(CheckFixture::dump(), before);
        QCOMPARE(m.status_id(), 7);
        // The edits stay in the model and still count as unsaved, so the user can try again
        // without entering them anew.
        QCOMPARE(m.unsavedchanges(), true);
        QCOMPARE(value(m, 1, "stolen"), -1);

        // Once the fault is gone the same report saves.
        QVERIFY(TestEnv::execScript(QString(), "DROP TRIGGER IF EXISTS boom;"));
        // Check 3 still has no stock set once the trigger is gone, so a retry could not succeed.
        if (check == 3)
            return;
        m.asyncSave();
        QVERIFY(ok.wait(20000));
        QCOMPARE(m.status_id(), 8);
    }

    void secondSaveWhileBusyIsIgnored()
    {
        // Made on the heap so that the test can end the model itself and look at the tables right
        // afterwards.
        auto *m = new StockDiscrepancyTableModel;
        m->setStockinventory_id(1);
        m->increase(QStringLiteral("stolen"), QStringLiteral("3"));
        QSignalSpy ok(m, &StockDiscrepancyTableModel::saveSuccessful);
        QSignalSpy failed(m, &StockDiscrepancyTableModel::saveFailed);
        m->asyncSave();
        // Only a second save would write this one.
        m->increase(QStringLiteral("stolen"), QStringLiteral("3"));
        // Called while the first save is still under way, so it must do nothing: no second signal
        // and no second write.
        m->asyncSave();
        QVERIFY(ok.wait(20000));
        QCoreApplication::processEvents();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        // Holds the state after the one save that ran, to be compared once the model is gone.
        const QStringList saved = CheckFixture::dump();
        // The model's end waits for a save still running: none wrote more.
        delete m;
        QCOMPARE(CheckFixture::dump(), saved);

        // Finished, it saves again.
        StockDiscrepancyTableModel again;
        again.setStockinventory_id(1);
        QSignalSpy againOk(&again, &StockDiscrepancyTableModel::saveSuccessful);
        again.increase(QStringLiteral("stolen"), QStringLiteral("3"));
        again.asyncSave();
        QVERIFY(againOk.wait(20000));
        // Another edit gives the second save something new to write; the wait after it proves that
        // the busy state ended with the first save.
        again.increase(QStringLiteral("stolen"), QStringLiteral("3"));
        again.asyncSave();
        QVERIFY(againOk.wait(20000));
        QCOMPARE(againOk.count(), 2);
        QVERIFY(CheckFixture::dump() != saved);
    }

    void destroyedWhileSaving()
    {
        auto *m = new StockDiscrepancyTableModel;
        m->setStockinventory_id(1);
        m->increase(QStringLiteral("stolen"), QStringLiteral("3"));
        m->asyncSave();
        delete m; // waits for the save
        // No signal can be waited for once the model is deleted, so the stored row itself shows
        // that the destructor let the save finish.
        QCOMPARE(scalar("SELECT quantity FROM stockinventorydiscrepancies WHERE product_id=3 AND reason=-6"), 1);
    }

    void trash()
    {
        {
            StockDiscrepancyTableModel none;
            QSignalSpy ok(&none, &StockDiscrepancyTableModel::saveSuccessful);
            // With no check set there is nothing to trash: success is reported at once and no
            // check gets status 0.
            none.trash();
            QCOMPARE(ok.count(), 1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory WHERE status=0"), 0);
        }
        StockDiscrepancyTableModel m;
        m.setStockinventory_id(1);
        QSignalSpy ok(&m, &StockDiscrepancyTableModel::saveSuccessful);
        m.trash();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.status_id(), 0);
        QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=1"), 0);
        // Trashing changes only the check's status; its five discrepancy rows stay in the table.
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=1"), 5);

        // A refused write is not reported as done.
        QVERIFY(StockTest::failOn("BEFORE UPDATE ON stockinventory"));
        StockDiscrepancyTableModel other;
        // Check 1 already has status 0 by now, so the refused write is tried on check 2, whose
        // status of 7 must survive in the model.
        other.setStockinventory_id(2);
        QSignalSpy ok2(&other, &StockDiscrepancyTableModel::saveSuccessful);
        QSignalSpy failed2(&other, &StockDiscrepancyTableModel::saveFailed);
        other.trash();
        QCOMPARE(ok2.count(), 0);
        QCOMPARE(failed2.count(), 1);
        QCOMPARE(other.status_id(), 7);
    }
};

RAVEL_TEST_MAIN(TestStockDiscrepancy)
#include "tst_stockdiscrepancy.moc"
