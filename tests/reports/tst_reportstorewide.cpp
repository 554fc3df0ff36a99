// Store-wide reports: items sold per day over the calendar, and stock per
// brand, category and manufacturer over the live locations with its pie
// entries.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "twolocationfixture.h"

#include "models/reports/reportcomparison.h"
#include "models/reports/reportpointofsale.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>

using SqlTest::exec;

namespace {

// Takes the base model class so that the sales report and the stock comparisons can share it.
QVariant cell(const QAbstractItemModel &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

// Gives the row of a calendar day, or -1 when the day lies outside the window.
int rowOfDay(const ReportPointOfSale &m, const QString &day)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (cell(m, i, "dt").toString() == day)
            return i;
    return -1;
}

} // namespace

// Two kinds of report are tested on one fixture: sales per day, whose last day is fixed by a
// static setter, and the stock comparisons, which are driven through their common base class.
// Slots that add stock or move the last day put things back, because later slots expect the
// figures of initTestCase().
class TestReportStoreWide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The fixture has to be filled first: the UPDATE below gives its products their categories
        // and makers.
        fillTwoLocations();
        // Stock sets: location 1 (set 30), location 2 (set 31), and a closed
        // location 4 whose stock counts nowhere.
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (4, 'Closed', 32, 1)");
        // No product gets this brand, so it checks that a brand without stock is still listed,
        // with 0.
        exec("INSERT INTO brands (brand_id, title) VALUES (3, 'Zed')");
        // Categories: Leather (boot, belt), Luggage (bag), Unused. Makers:
        // Tannery (boot), Weaver (bag), Idle.
        exec("INSERT INTO categories (category_id, title) VALUES (1, 'Leather'), (2, 'Luggage'), (3, 'Unused')");
        exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Tannery'), (2, 'Weaver'), (3, 'Idle')");
        // Product 2, the belt, gets a category but maker 0, so its stock counts under Leather and
        // under no manufacturer.
        exec("UPDATE products SET category_id = CASE product_id WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 2 ELSE 0 END, "
             "manufacturer_id = CASE product_id WHEN 1 THEN 1 WHEN 3 THEN 2 ELSE 0 END");
        // The live stock is 5 boots and 2 bags in set 30 and 1 belt in set 31. Leather is
        // therefore 5 + 1 = 6, Luggage 2 and Tannery 5.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (30, 1, 5), (30, 3, 2), (31, 2, 1), (32, 1, 100)");
        // The last day is static, so it holds for every model built afterwards and keeps the
        // results independent of today's date.
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 10));
    }

    void salesPerDay_data()
    {
        // Location 0 stands for all locations together; 1 and 2 restrict the sales to one.
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("total");
        QTest::newRow("all: day before the range") << 0 << "2026-02-28" << 9;
        QTest::newRow("all: first location") << 0 << "2026-03-02" << 5;
        QTest::newRow("all: second location") << 0 << "2026-03-03" << 3;
        QTest::newRow("all: the last day") << 0 << "2026-03-10" << 2;
        // A day without sales keeps its row with a total of 0, so the calendar has no gaps.
        QTest::newRow("all: no sales") << 0 << "2026-03-04" << 0;
        QTest::newRow("one: own sale") << 1 << "2026-03-02" << 5;
        QTest::newRow("one: other location's sale") << 1 << "2026-03-03" << 0;
        QTest::newRow("two: own sale") << 2 << "2026-03-03" << 3;
    }

    void salesPerDay()
    {
        QFETCH(int, location);
        QFETCH(QString, day);
        QFETCH(int, total);
        ReportPointOfSale m;
        QSignalSpy ids(&m, &ReportPointOfSale::location_idChanged);
        QSignalSpy charts(&m, &ReportPointOfSale::chartdataChanged);
        // Setting the location reloads the report by itself; no reset() is needed before the rows
        // and the chart are read.
        m.setLocation_id(location);
        QCOMPARE(ids.count(), 1); // also when unchanged
        QCOMPARE(charts.count(), 1);
        QCOMPARE(m.count(), ReportPointOfSale::kDays);
        // From 9 February to 10 March 2026 is 20 + 10 = 30 days, both ends included.
        QCOMPARE(cell(m, 0, "dt").toString(), QString("2026-02-09"));
        QCOMPARE(cell(m, m.count() - 1, "dt").toString(), QString("2026-03-10"));
        const int r = rowOfDay(m, day);
        // The row number is used as a list index below, so -1 has to be ruled out first.
        QVERIFY(r >= 0);
        QCOMPARE(cell(m, r, "total").toInt(), total);
        // The chart data has one value per row in row order, so the row number finds the same day
        // in both.
        QCOMPARE(m.chartdata().value("datasets").toList().first().toMap().value("data").toList().at(r).toInt(), total);
    }

    void chartLabelsAndRoles()
    {
        ReportPointOfSale m;
        const QHash<int, QByteArray> roles = m.roleNames();
        // Role numbers start at 257, one above Qt::UserRole, and follow the column order.
        QCOMPARE(roles.value(257), QByteArray("dt"));
        QCOMPARE(roles.value(259), QByteArray("total"));
        QCOMPARE(roles.value(260), QByteArray("statuslabel"));
        QCOMPARE(roles.value(261), QByteArray("type"));
        QVERIFY(!m.data(m.index(0, 0), 256).isValid());
        // statuslabel has a role number but no value behind it in this report.
        QVERIFY(!m.data(m.index(0, 0), 260).isValid());
        const QVariantList labels = m.chartdata().value("labels").toList();
        QCOMPARE(labels.size(), m.count());
        // Only rows whose dw is 1 carry their date as a label. The others get an empty string
        // instead of being left out, so labels and values stay the same length.
        for (int i = 0; i < m.count(); ++i)
            QCOMPARE(labels.at(i).toString(), cell(m, i, "dw").toInt() == 1 ? cell(m, i, "dt").toString() : QString());
        const QVariantMap set = m.chartdata().value("datasets").toList().first().toMap();
        QCOMPARE(set.value("label").toString(), QString("Sales Over Time"));
        QCOMPARE(m.chartdata().value("scaleSteps").toInt(), 10);
        // A window ending a day earlier leaves the last day's sale out.
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 9));
        // reset() takes up the new last day and the whole window moves: 10 March drops out at the
        // end and 8 February comes in at the start.
        m.reset();
        QCOMPARE(rowOfDay(m, "2026-03-10"), -1);
        QCOMPARE(cell(m, rowOfDay(m, "2026-02-08"), "total").toInt(), 0);
        // The setting is shared by all models, so it goes back to 10 March for whatever runs next.
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 10));
        QSignalSpy again(&m, &ReportPointOfSale::chartdataChanged);
        m.refresh();
        QCOMPARE(again.count(), 1);
    }

    // Each report lists every row of its own table by title with the stock
    // of its products; a pie entry per row with stock, built from the rows.
    void stockComparison_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QVariantList>("pie"); // colours unchecked when empty
        // Rows are sorted by title. Zed has no stock, so it is listed as a row but gets no pie
        // entry, and the colours are handed out to the entries in order.
        QTest::newRow("planogram performance: brands")
            << "planogram" << QStringList{"Alpha=6", "Beta=2", "Zed=0"}
            << QVariantList{QVariantMap{{"label", "Alpha"}, {"value", 6}, {"color", "#F15854"}},
                            QVariantMap{{"label", "Beta"}, {"value", 2}, {"color", "#FAA43A"}}};
        QTest::newRow("category comparison: categories")
            << "category" << QStringList{"Leather=6", "Luggage=2", "Unused=0"}
            << QVariantList{QVariantMap{{"label", "Leather"}, {"value", 6}, {"color", "#F15854"}},
                            QVariantMap{{"label", "Luggage"}, {"value", 2}, {"color", "#FAA43A"}}};
        // No colours are given here, because for this report the test checks only their format.
        QTest::newRow("manufacturer comparison: manufacturers")
            << "manufacturer" << QStringList{"Idle=0", "Tannery=5", "Weaver=2"}
            << QVariantList{QVariantMap{{"label", "Tannery"}, {"value", 5}},
                            QVariantMap{{"label", "Weaver"}, {"value", 2}}};
    }

    void stockComparison()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, rows);
        QFETCH(QVariantList, pie);
        // The base pointer lets one test body serve all three reports. Their constructors load the
        // data, so rows and charts can be read without a reset().
        std::unique_ptr<ReportStockComparisonBase> m;
        if (type == "planogram")
            m.reset(new ReportPlanogramPerformance);
        else if (type == "manufacturer")
            m.reset(new ReportManufacturerComparison);
        else
            m.reset(new ReportCategoryComparison);
        // The stock at the closed location (100 boots) is left out.
        QStringList got;
        for (int r = 0; r < m->count(); ++r)
            got << cell(*m, r, "brand").toString() + "=" + cell(*m, r, "total").toString();
        QCOMPARE(got, rows);
        // The title column is called "brand" in all three reports, also where it holds a category
        // or a manufacturer.
        QCOMPARE(m->roleNames().value(257), QByteArray("brand"));
        QCOMPARE(m->roleNames().value(258), QByteArray("total"));
        QCOMPARE(m->roleNames().value(259), QByteArray("total1"));
        // after the two locations' six columns each
        QCOMPARE(m->roleNames().value(271), QByteArray("statuslabel"));
        if (type == "manufacturer") {
            QCOMPARE(m->chartdata().size(), pie.size());
            for (int i = 0; i < pie.size(); ++i) {
                QVariantMap entry = m->chartdata().at(i).toMap();
                // take() removes the colour from the copy as it reads it, so the entry left over
                // can be compared whole with the expected label and value.
                QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(entry.take("color").toString()).hasMatch());
                QCOMPARE(entry, pie.at(i).toMap());
            }
        } else {
            QCOMPARE(m->chartdata(), pie);
        }
        const QVariantMap bar = m->chartDataBar().value(0).toMap();
        QCOMPARE(bar.value("labels").toStringList(), QStringList({"January", "Feberuary", "March"}));
        QCOMPARE(bar.value("datasets").toMap().value("strokecolor").toString(), QString("#48A4D1"));

        // New stock shows at the next run.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (31, 3, 4)");
        m->reset();
        // The added product is the bag, which belongs to the last pie entry of each report (Beta,
        // Luggage or Weaver). The number of entries stays and the last value goes from 2 to 2 + 4
        // = 6.
        QCOMPARE(m->chartdata().size(), pie.size());
        QCOMPARE(m->chartdata().last().toMap().value("value").toInt(), pie.last().toMap().value("value").toInt() + 4);

        // A pick is kept without a signal; the next run covers the picked
        // location, every row still listed.
        QSignalSpy pieSpy(m.get(), &ReportStockComparisonBase::chartdataChanged);
        // Both spies are set before the picks are made, so the count of 0 covers the setters and
        // the count of 1 the reset() after them.
        QSignalSpy barSpy(m.get(), &ReportStockComparisonBase::barChartdataChanged);
        m->setLocationIDFirst(2);
        m->setStartDate(QDate(2020, 1, 1));
        QCOMPARE(pieSpy.count(), 0);
        QCOMPARE(m->locationIDFirst(), 2);
        m->reset();
        QCOMPARE(pieSpy.count(), 1);
        QCOMPARE(barSpy.count(), 1);
        QCOMPARE(m->count(), rows.size());
        // With only location 2 picked, the overall total has to equal the first location's own
        // column in every row, including the rows with 0.
        for (int r = 0; r < m->count(); ++r)
            QCOMPARE(cell(*m, r, "total").toInt(), cell(*m, r, "total1").toInt());
        // Takes out the 4 bags again, because the next data row starts from the original stock.
        exec("DELETE FROM quantityproducts WHERE quantity_id=31 AND product_id=3");
    }

    void paletteWrapsAfterNine_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("planogram performance") << "brands" << "brand_id";
        QTest::newRow("category comparison") << "categories" << "category_id";
    }

    void paletteWrapsAfterNine()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        for (int i = 0; i < 9; ++i) {
            // arg(table, key) fills %1 and %2 in one go, and the number then fills both places of
            // %3, giving id 100 with title M100 and so on.
            exec(QString("INSERT INTO %1 (%2, title) VALUES (%3, 'M%3')").arg(table, key).arg(100 + i));
            // Product and group share one number, so each new brand or category has exactly one
            // product of its own.
            exec(QString("INSERT INTO products (product_id, %1) VALUES (%2, %2)").arg(key).arg(100 + i));
            exec(QString("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (31, %1, 1)").arg(100 + i));
        }
        std::unique_ptr<ReportStockComparisonBase> m;
        if (table == "brands")
            m.reset(new ReportPlanogramPerformance);
        else
            m.reset(new ReportCategoryComparison);
        const QVariantList pie = m->chartdata();
        // Two entries had stock before and nine are added, one unit each, which makes 11. Their
        // titles start with M and sort after the two existing ones.
        QCOMPARE(pie.size(), 11);
        // The palette has nine colours, so entry 9 starts again with the first one and entry 10
        // takes the second.
        QCOMPARE(pie.at(9).toMap().value("color").toString(), QString("#F15854"));
        QCOMPARE(pie.at(10).toMap().value("color").toString(), QString("#FAA43A"));
        exec("DELETE FROM quantityproducts WHERE product_id >= 100");
        exec("DELETE FROM products WHERE product_id >= 100");
        exec(QString("DELETE FROM %1 WHERE %2 >= 100").arg(table, key));
    }

    void failingStatementLeavesNothing()
    {
        // Moving the tables away makes the reports' statements fail. The constructors load the
        // data, so both models have to be built while the tables are gone.
        exec("ALTER TABLE brands RENAME TO brands_away");
        exec("ALTER TABLE categories RENAME TO categories_away");
        ReportPlanogramPerformance m;
        ReportCategoryComparison c;
        // The tables return before the checks, since a failing check leaves the function at once
        // and later statements would not find them.
        exec("ALTER TABLE brands_away RENAME TO brands");
        exec("ALTER TABLE categories_away RENAME TO categories");
        for (ReportStockComparisonBase *r : {static_cast<ReportStockComparisonBase *>(&m),
                                             static_cast<ReportStockComparisonBase *>(&c)}) {
            QCOMPARE(r->count(), 0);
            // Without a result there are no data columns, so statuslabel moves up to the first
            // role number, 257 instead of 271.
            QCOMPARE(r->roleNames().value(257), QByteArray("statuslabel"));
            QVERIFY(r->chartdata().isEmpty());
            // The bar chart list keeps its one entry even when the statement fails, while the pie
            // is empty.
            QCOMPARE(r->chartDataBar().size(), 1);
        }
    }
};

RAVEL_TEST_MAIN(TestReportStoreWide)
#include "tst_reportstorewide.moc"
