// Two locations compared brand by brand: pick-ups and hold times, sales,
// the charts of the ticked brands, and their CSV exports.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "twolocationfixture.h"

#include "app/tableexport.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportsales.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Columns are addressed by role name through a reverse lookup in roleNames(). A name the model
// does not have yields key 0, which is Qt::DisplayRole, so a misspelt column shows up as a wrong
// value and not as an error here.
template <typename M>
QVariant role(const M &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

// Looks a row up by brand id so that the tests do not depend on row order. An empty id finds the
// row without a brand. Callers check for -1 before they use the result as a row.
template <typename M>
int rowOf(const M &m, const QString &brandId)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (role(m, i, "Brand ID").toString() == brandId)
            return i;
    return -1;
}

// Only fills in the parameters; the caller has to call reset() afterwards to get rows.
template <typename M>
void setRange(M &m, int first, int second, const QDate &from, const QDate &to)
{
    m.setLocationIDFirst(first);
    m.setLocationIDSecond(second);
    m.setStartDate(from);
    m.setEndDate(to);
}

const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 10);

// Set 0 is the first location's dataset and set 1 the second's. Each step uses value(), so a
// missing dataset gives an empty list that fails the comparison and does not crash the test.
QVariantList dataOf(const QVariantMap &chart, int set)
{
    return chart.value("datasets").toList().value(set).toMap().value("data").toList();
}

// A failed export returns no lines, which the callers see as an empty header or a wrong line
// count. Skipping empty parts drops the piece after a closing line break, so the size is the
// header plus the data rows.
QStringList csvLines(QAbstractItemModel *model, const QString &path)
{
    if (!TableExport::writeCsv(model, path))
        return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

} // namespace

// The store history is filled once and then only read. Each test builds its own model, so ticks
// and ranges do not carry over from one test to the next.
class TestReportBrandPickups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        fillTwoLocations();
    }

    void interactionRows_data()
    {
        QTest::addColumn<QString>("brandId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("total1");
        QTest::addColumn<int>("total2");
        QTest::addColumn<double>("duration1");
        QTest::addColumn<double>("duration2");
        // Every day of the range counts, the end day's pick-up too; those
        // outside the range are left out. Averages to two decimals.
        QTest::newRow("picked up at both") << "1" << "Alpha" << 3 << 1 << 16.67 << 50.0;
        // No pick-up at the second location must read as an average of 0, although there is
        // nothing to divide by.
        QTest::newRow("first location only") << "2" << "Beta" << 1 << 0 << 20.0 << 0.0;
        // Pick-ups of products without a brand are gathered in a row of their own, with both id
        // and title empty.
        QTest::newRow("without a brand") << "" << "" << 1 << 0 << 4.0 << 0.0;
    }

    void interactionRows()
    {
        QFETCH(QString, brandId);
        ReportInteraction m;
        setRange(m, 1, 2, kFrom, kTo);
        QCOMPARE(m.rowCount(), 0); // the setters do not recompute
        m.reset();
        // One row for each of the three data rows above: Alpha, Beta and the one without a brand.
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.columnCount(), 9);
        const int r = rowOf(m, brandId);
        QVERIFY(r >= 0);
        QFETCH(QString, title);
        QCOMPARE(role(m, r, "Brand").toString(), title);
        QFETCH(int, total1);
        QFETCH(int, total2);
        QCOMPARE(role(m, r, "Interactions Total (Location 1)").toInt(), total1);
        QCOMPARE(role(m, r, "Interactions Total (Location 2)").toInt(), total2);
        // the range's ten days, both ends included
        QCOMPARE(role(m, r, "Avg. Interactions Per Day (Location 1)").toDouble(), total1 / 10.0);
        // Alpha's single pick-up at location 2 gives 1 / 10 = 0.1 a day, as days without a pick-up
        // count in the divisor too.
        QCOMPARE(role(m, r, "Avg. Interactions Per Day (Location 2)").toDouble(), total2 / 10.0);
        QFETCH(double, duration1);
        QFETCH(double, duration2);
        QCOMPARE(role(m, r, "Average Int. Duration (Location 1)").toDouble(), duration1);
        QCOMPARE(role(m, r, "Average Int. Duration (Location 2)").toDouble(), duration2);
        // Checks the form of the colour, six lower-case hex digits after a hash, and leaves its
        // value open.
        QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(role(m, r, "Chart Color").toString()).hasMatch());
        // The nine columns take the roles Qt::UserRole to Qt::UserRole + 8, so + 9 is the first
        // one past the end.
        QVERIFY(!m.data(m.index(r, 0), Qt::UserRole + 9).isValid());
        // Row 5 lies beyond the three rows and must give an invalid value.
        QVERIFY(!m.data(m.index(5, 0), Qt::UserRole).isValid());
    }

    void interactionEdges()
    {
        ReportInteraction fresh;
        QCOMPARE(fresh.rowCount(), 0);
        QCOMPARE(fresh.startDate(), QDate::currentDate());
        // Both datasets exist before the first reset(), so whoever draws the chart can index them
        // without a check.
        QCOMPARE(fresh.barChartData().value("datasets").toList().size(), 2);
        QVERIFY(fresh.barChartData().value("labels").toList().isEmpty());

        // A one-day range counts that day, as one day.
        ReportInteraction m;
        setRange(m, 1, 2, QDate(2026, 3, 2), QDate(2026, 3, 2));
        m.reset();
        // Start and end are the same date, so the difference is 0 days and the divisor must be 0 +
        // 1. Both brands picked up that day then show 1 / 1 = 1.0.
        QCOMPARE(m.rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(role(m, r, "Interactions Total (Location 1)").toInt(), 1);
            QCOMPARE(role(m, r, "Avg. Interactions Per Day (Location 1)").toDouble(), 1.0);
        }
    }

    void interactionChartFollowsTicks()
    {
        ReportInteraction m;
        setRange(m, 1, 2, kFrom, kTo);
        m.reset();
        QSignalSpy bar(&m, &ReportInteraction::barChartDataChanged);
        QSignalSpy pie(&m, &ReportInteraction::pieChartDataStore1Changed);
        // Each call announces the charts, even the repeated id and the unknown one, which change
        // nothing in the bars: three calls, three signals.
        m.selectBrandWithID("1");
        m.selectBrandWithID("1");
        m.selectBrandWithID("99"); // no such row: ignored by the chart
        QCOMPARE(bar.count(), 3);
        QCOMPARE(pie.count(), 3);
        // This report has no pie slices to give: the signal carries an empty list although Alpha
        // is ticked.
        QVERIFY(pie.last().first().toList().isEmpty());
        // Id 1 was ticked twice but gives one label, and 99 gives none because no row carries it.
        QCOMPARE(m.barChartData().value("labels").toStringList(), QStringList{"Alpha"});
        QCOMPARE(dataOf(m.barChartData(), 0), QVariantList{16.67}); // durations by default
        QCOMPARE(dataOf(m.barChartData(), 1), QVariantList{50.0});
        const QVariantMap second = m.barChartData().value("datasets").toList().at(1).toMap();
        QCOMPARE(second.value("label").toString(), QString("Store 2"));
        QCOMPARE(second.value("strokeColor").toString(), QString("rgba(151,130,205,1)"));

        // Counts instead of durations from the next recomputation on.
        m.setIsavgdurationmodel(false);
        QCOMPARE(dataOf(m.barChartData(), 0), QVariantList{16.67});
        m.reset();
        // Ticks outlive a recomputation; the chart is rebuilt from the same selection with the new
        // figures.
        QVERIFY(m.containsBrand("1"));
        QCOMPARE(dataOf(m.barChartData(), 0), QVariantList{3});
        QCOMPARE(dataOf(m.barChartData(), 1), QVariantList{1});
        // The brandless row joins the chart only when the empty id is ticked.
        m.selectBrandWithID("");
        QCOMPARE(m.barChartData().value("labels").toStringList().size(), 2);
        // One call is enough to untick brand 1 although it was ticked twice, so ticks are not
        // counted. Id 99 is still not deselected here, and the labels are empty all the same.
        m.deselectBrandWithID("1");
        m.deselectBrandWithID("");
        QVERIFY(m.barChartData().value("labels").toList().isEmpty());
        QVERIFY(!m.containsBrand("1"));
    }

    void salesRows_data()
    {
        QTest::addColumn<QString>("brandId");
        QTest::addColumn<float>("sale1");
        QTest::addColumn<float>("sale2");
        QTest::addColumn<int>("pie1");
        QTest::addColumn<int>("pie2");
        // Units times price of every line, the end day's order too (3 boots
        // and a belt on the 2nd, 2 boots on the 10th); location 2 sold a
        // product of Alpha that location 1 did not: its sum still reaches
        // Alpha's row.
        QTest::newRow("other products at the second location") << "1" << 54.f << 6.f << 54 << 6;
        // 7.9 becomes 7 and 15.8 becomes 15 in the pie; rounding would give 8 and 16.
        QTest::newRow("fractions truncated in the pie") << "2" << 7.9f << 15.8f << 7 << 15;
    }

    void salesRows()
    {
        QFETCH(QString, brandId);
        QFETCH(float, sale1);
        QFETCH(float, sale2);
        ReportSales m;
        setRange(m, 1, 2, kFrom, kTo);
        m.reset();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.columnCount(), 5);
        const int r = rowOf(m, brandId);
        QVERIFY(r >= 0);
        // Both sides are compared as float, since 7.9f and the double 7.9 are different numbers.
        QCOMPARE(role(m, r, "Total Sale (Location 1)").toFloat(), sale1);
        QCOMPARE(role(m, r, "Total Sale (Location 2)").toFloat(), sale2);

        // The spies are created after reset(), so they count the signals of the one selection
        // below and nothing earlier.
        QSignalSpy pie1Spy(&m, &ReportSales::pieChartDataStore1Changed);
        QSignalSpy pie2Spy(&m, &ReportSales::pieChartDataStore2Changed);
        m.selectBrandWithID(brandId);
        QCOMPARE(pie1Spy.count(), 1);
        QCOMPARE(pie2Spy.count(), 1);
        // A single brand is ticked, so its slice is the first. Label and colour must match the
        // table row, as the row's colour serves as the legend of the pie.
        const QVariantMap slice1 = m.pieChartDataStore1().value(0).toMap();
        QFETCH(int, pie1);
        QFETCH(int, pie2);
        QCOMPARE(slice1.value("value").toInt(), pie1);
        QCOMPARE(slice1.value("label").toString(), role(m, r, "Brand").toString());
        QCOMPARE(slice1.value("color").toString(), role(m, r, "Chart Color").toString());
        QCOMPARE(m.pieChartDataStore2().value(0).toMap().value("value").toInt(), pie2);
    }

    void salesSelection()
    {
        ReportSales m;
        QCOMPARE(m.rowCount(), 0);
        setRange(m, 1, 2, kFrom, kTo);
        m.reset();
        QSignalSpy pie1(&m, &ReportSales::pieChartDataStore1Changed);
        m.selectBrandWithID("");
        QCOMPARE(pie1.count(), 1); // rebuilt and announced, selection unchanged
        QVERIFY(!m.containsBrand(""));
        m.selectBrandWithID("2");
        // Ticking twice and then recomputing must still leave one slice, not two.
        m.selectBrandWithID("2");
        m.reset();
        QVERIFY(m.containsBrand("2"));
        QCOMPARE(m.pieChartDataStore1().size(), 1);
        m.deselectBrandWithID("2");
        QVERIFY(m.pieChartDataStore1().isEmpty());
        QVERIFY(m.pieChartDataStore2().isEmpty());
        QSignalSpy quiet(&m, &ReportSales::pieChartDataStore2Changed);
        // Setting the list directly stores it without a signal, unlike the changes made through a
        // selection.
        m.setPieChartDataStore2({QVariantMap{}});
        QCOMPARE(quiet.count(), 0);
        QCOMPARE(m.pieChartDataStore2().size(), 1);
    }

    // The older tables number their roles from Qt::UserRole: the export
    // keeps their first column and leaves out only the chart colour.
    void csvKeepsEveryColumn()
    {
        QTemporaryDir dir;
        ReportSales sales;
        setRange(sales, 1, 2, kFrom, kTo);
        sales.reset();
        const QStringList lines = csvLines(&sales, dir.filePath("sales.csv"));
        // Four of the five columns go out: the chart colour is missing and the brand id comes
        // last.
        QCOMPARE(lines.value(0), QString("Brand,Total Sale (Location 1),Total Sale (Location 2),Brand ID"));
        QCOMPARE(lines.size(), 3);
        // Looks for whole lines anywhere in the file, so the order of the brands stays open. The
        // amounts are written as 7.9 and 15.8, without the extra digits a float shows when widened
        // to double.
        QVERIFY2(lines.contains("Alpha,54,6,1") && lines.contains("Beta,7.9,15.8,2"), qPrintable(lines.join('|')));

        ReportInteraction pickups;
        setRange(pickups, 1, 2, kFrom, kTo);
        pickups.reset();
        const QStringList header = csvLines(&pickups, dir.filePath("pickups.csv")).value(0).split(',');
        // Nine columns without the chart colour make eight.
        QCOMPARE(header.size(), 8);
        QCOMPARE(header.first(), QString("Brand"));
        QCOMPARE(header.last(), QString("Brand ID"));
    }
};

RAVEL_TEST_MAIN(TestReportBrandPickups)
#include "tst_reportbrandpickups.moc"
