// Two locations compared brand by brand: stock out, in and confirmed, and
// the chart data built from the rows and the ticked brands.

#include "app/core/ravelclock.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "models/reports/reportstockbybrand.h"

#include <QSignalSpy>

using SqlTest::exec;

namespace {

QVariant role(const ReportStockByBrand &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

// Gives the first row whose "Brand ID" matches, or -1 when the brand has no row. Tests look rows
// up this way so that they do not depend on the row order.
int rowOf(const ReportStockByBrand &m, const QString &brandId)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (role(m, i, "Brand ID").toString() == brandId)
            return i;
    return -1;
}

} // namespace

// initTestCase() lays down the stock movements of early 2026 that the later slots read. Models
// keep their locations and dates until reset() is called, which does the computing.
class TestReportStockByBrand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        exec("INSERT INTO brands (brand_id, title) VALUES (1, 'alpha'), (2, 'Beta'), (3, 'Zed')");
        // Each brand has exactly one product, so a figure per brand can be read straight from the
        // totals of that product. The prices matter only for the bar charts.
        exec("INSERT INTO products (product_id, brand_id, price) VALUES (1, 1, 10), (2, 2, 5), (3, 3, 2.6)");
        exec("INSERT INTO locations (location_id, title) VALUES (1, 'A'), (2, 'B')");
        // Each quantity_id is one bundle of goods, named below by a shipment, an order or a stock
        // check. Bundle 11 is large (100) so that losing the shipment of the last day shows
        // clearly in the sum.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
             "(10, 1, 3), (11, 1, 100), (12, 1, 2), (13, 1, 4), (14, 2, 7), (15, 2, 6), (16, 1, 9), (17, 1, 8), "
             "(18, 3, 1), (19, 1, 1)");
        // Sent on the start day and on the end day counts: every day of the range.
        exec("INSERT INTO shipments (sender, recipient, quantity_id, date_sent) VALUES "
             "(1, 2, 10, '2026-01-01 09:00:00'), (1, 2, 11, '2026-01-31 09:00:00'), "
             "(2, 9, 14, '2026-01-03 09:00:00'), (9, 1, 15, '2026-01-05 09:00:00')");
        exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES "
             "(1, 12, '2026-01-10 10:00:00'), (2, 13, '2026-01-11 10:00:00')");
        // Shipments 1 and 2 shipped, 3 packed, 4 checked in.
        exec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES "
             "(1, 3, '2026-01-01 09:00:00'), (2, 3, '2026-01-31 09:00:00'), (3, 2, '2026-01-03 09:00:00'), "
             "(4, 5, '2026-01-05 09:00:00')");
        // Status 8 marks the checks that count as confirmed stock: 9 units of brand 1 at location
        // 1 and 8 at location 2.
        exec("INSERT INTO stockinventory (location_id, confirmedquantity_id, created, status) VALUES "
             "(1, 16, '2026-01-20 10:00:00', 8), (2, 17, '2026-01-20 10:00:00', 8)");
        // January sales for the bar charts.
        exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES "
             "(5, 18, '2026-01-02 10:00:00'), (5, 19, '2026-01-03 10:00:00')");
    }

    void rowsOfTwoLocations()
    {
        ReportStockByBrand m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(QDate(2026, 1, 1));
        m.setEndDate(QDate(2026, 1, 31));
        QCOMPARE(m.rowCount(), 0); // writes do not recompute
        m.reset();
        QCOMPARE(m.columnCount(), 9);
        // Brand 3 has no movement at either location in the range and so gets no row.
        QCOMPARE(m.rowCount(), 2); // brand 2 only moved out of the second location
        const int a = rowOf(m, "1");
        QVERIFY(a >= 0);
        QCOMPARE(role(m, a, "Brand").toString(), QString("alpha"));
        // Shipments of 3 and 100 plus a sale of 2 make 105. The shipment of 100 is sent at 09:00
        // on the end date, so the range must reach past midnight of that day.
        QCOMPARE(role(m, a, "Stock Out (Store1)").toInt(), 105);
        // Location 2 ships nothing of brand 1; the 4 are its sale of 11 January.
        QCOMPARE(role(m, a, "Stock Out (Store2)").toInt(), 4);
        QCOMPARE(role(m, a, "Current Stock (Store1)").toInt(), 9);
        QCOMPARE(role(m, a, "Current Stock (Store2)").toInt(), 8);
        QCOMPARE(role(m, a, "Stock In (Store1)").toInt(), 0);
        const int b = rowOf(m, "2");
        QCOMPARE(role(m, b, "Brand").toString(), QString("Beta"));
        // Shipment 4 comes from location 9, which is not compared here, and still counts as stock
        // in because its recipient is location 1 and it is checked in.
        QCOMPARE(role(m, b, "Stock In (Store1)").toInt(), 6);
        QCOMPARE(role(m, b, "Stock Out (Store1)").toInt(), 0);
        QVERIFY(!m.data(m.index(7, 0), Qt::UserRole).isValid());
    }

    // Location 3 checks brand 4 weekly (6 units each time), then deletes a
    // third check; it sends 4 units and cancels, and 2 units it sends reach
    // location 4 checked in. Location 4 never completes a check.
    void currentStockIsTheLatestCheck()
    {
        exec("INSERT INTO brands (brand_id, title) VALUES (4, 'Weekly')");
        exec("INSERT INTO products (product_id, brand_id, price) VALUES (4, 4, 1)");
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
             "(40, 4, 6), (41, 4, 6), (42, 4, 6), (43, 4, 4), (44, 4, 2), (45, 4, 5), (46, 4, 1)");
        // For location 3 only the checks of 2, 9 and 20 March have status 8. The one of 12 March
        // has status 0 and the one of 14 March status 5, so both are passed over although they are
        // later than the 9th.
        exec("INSERT INTO stockinventory (location_id, confirmedquantity_id, created, status) VALUES "
             "(3, 40, '2026-03-02 10:00:00', 8), (3, 41, '2026-03-09 10:00:00', 8), (3, 42, '2026-03-12 10:00:00', 0), "
             "(3, 45, '2026-03-14 10:00:00', 5), (3, 46, '2026-03-20 10:00:00', 8), (4, 45, '2026-03-10 10:00:00', 4)");
        exec("INSERT INTO shipments (shipment_id, sender, recipient, quantity_id, date_sent) VALUES "
             "(40, 3, 4, 43, '2026-03-03 09:00:00'), (41, 3, 4, 44, '2026-03-04 09:00:00')");
        // Shipment 40 is packed and then cancelled (status 6) three hours later; shipment 41 is
        // packed and then checked in (status 5). The latest entry decides whether the goods count.
        exec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES "
             "(40, 2, '2026-03-03 09:00:00'), (40, 6, '2026-03-03 12:00:00'), "
             "(41, 2, '2026-03-04 09:00:00'), (41, 5, '2026-03-05 09:00:00')");
        ReportStockByBrand m;
        m.setLocationIDFirst(3);
        m.setLocationIDSecond(4);
        m.setStartDate(QDate(2026, 3, 1));
        m.setEndDate(QDate(2026, 3, 14)); // the check of the 20th comes after
        m.reset();
        const int r = rowOf(m, "4");
        QVERIFY(r >= 0);
        // The check of 9 March alone gives 6; adding up the weekly checks would give 12. Comparing
        // with a QVariant also fails on an invalid value, which toInt() would turn into 0.
        QCOMPARE(role(m, r, "Current Stock (Store1)"), QVariant(6));
        // No completed check means no value at all, which differs from a confirmed stock of 0.
        QVERIFY(!role(m, r, "Current Stock (Store2)").isValid());
        // Only the 2 units of shipment 41 count; with the cancelled 4 it would be 6.
        QCOMPARE(role(m, r, "Stock Out (Store1)"), QVariant(2));
        QCOMPARE(role(m, r, "Stock In (Store2)"), QVariant(2));
        QCOMPARE(role(m, r, "Stock In (Store1)"), QVariant(0));
        exec("DELETE FROM stockinventory WHERE location_id IN (3, 4)");
    }

    void pieChartsFollowTicks()
    {
        ReportStockByBrand m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(QDate(2026, 1, 1));
        m.setEndDate(QDate(2026, 1, 31));
        m.reset();
        // Rows alone give no slices: the pie stays empty until a brand is ticked.
        QVERIFY(m.pieChartDataStore1().isEmpty());
        QSignalSpy pie1(&m, &ReportStockByBrand::pieChartDataStore1Changed);
        QSignalSpy bar2(&m, &ReportStockByBrand::barChartDataStore2Changed);
        m.selectBrandWithID("1");
        m.selectBrandWithID("1");
        // Each call signals, even when the brand is ticked already, but the second tick adds no
        // second slice.
        QCOMPARE(pie1.count(), 2);
        QCOMPARE(bar2.count(), 2);
        QCOMPARE(m.pieChartDataStore1().size(), 1);
        const QVariantMap slice = m.pieChartDataStore1().first().toMap();
        QCOMPARE(slice.value("label").toString(), QString("alpha"));
        QCOMPARE(slice.value("value").toInt(), 9);
        // The slice takes its colour from the row, so table and chart show the brand alike.
        QCOMPARE(slice.value("color").toString(), role(m, rowOf(m, "1"), "Chart Color").toString());
        QCOMPARE(m.pieChartDataStore2().first().toMap().value("value").toInt(), 8);
        m.reset();
        // Ticks outlive reset(), and one deselect is enough to undo the two selects.
        QVERIFY(m.containsBrand("1"));
        m.deselectBrandWithID("1");
        QVERIFY(m.pieChartDataStore2().isEmpty());
    }

    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // a clock fixed by barChartForm() never reaches the next test.
    void cleanup() { RavelClock::useSystemTime(); }

    // The bar charts count this year's sales up to the start of last month
    // (A) and of this month (B), by the clock's local day.
    void barChartForm_data()
    {
        QTest::addColumn<QDateTime>("now"); // local
        QTest::addColumn<QVariantList>("a");
        QTest::addColumn<QVariantList>("b");
        // On 10 February the start of last month is 1 January, before both sales, so A is 0 for
        // each brand. B runs up to 1 February and takes in the sales of 2 and 3 January.
        QTest::newRow("February") << QDateTime(QDate(2026, 2, 10), QTime(12, 0)) << QVariantList({0, 0})
                                  << QVariantList({3, 10});
        // In June the bounds are 1 May and 1 June, both after the January sales, so the two
        // datasets agree.
        QTest::newRow("June") << QDateTime(QDate(2026, 6, 15), QTime(12, 0)) << QVariantList({3, 10})
                              << QVariantList({3, 10});
    }
    void barChartForm()
    {
        QFETCH(QDateTime, now);
        RavelClock::setNowMs(now.toMSecsSinceEpoch());
        ReportStockByBrand m;
        // Only location 5 is set, with no dates: the bar chart takes its range from the clock, not
        // from the start and end date.
        m.setLocationIDFirst(5);
        m.reset();
        const QVariantMap bar = m.barChartDataStore1();
        QCOMPARE(bar.value("scaleBeginAtZero").toBool(), true);
        QCOMPARE(bar.value("scaleStartValue").toInt(), 0);
        const QVariantList sets = bar.value("datasets").toList();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.at(0).toMap().value("label").toString(), QString("Loation 1"));
        QCOMPARE(sets.at(1).toMap().value("fillColor").toString(), QString("rgba(151,110,205,0.2)"));
        // Zed 1 x 2.6, alpha 1 x 10; capitals sort first
        QCOMPARE(bar.value("labels").toStringList(), QStringList({"Zed", "alpha"}));
        // QTEST compares with the named column of the current data row. The values stand in the
        // order of the labels, Zed first, and 2.6 is rounded to 3.
        QTEST(sets.at(0).toMap().value("data").toList(), "a");
        QTEST(sets.at(1).toMap().value("data").toList(), "b");
    }
};

RAVEL_TEST_MAIN(TestReportStockByBrand)
#include "tst_reportstockbybrand.moc"
