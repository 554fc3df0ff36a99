// Two locations over a date range: daily pick-up, duration and sales series
// over the calendar, and the per-product tables with their location scopes.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "twolocationfixture.h"

#include "app/qmltypes.h"
#include "models/reports/reportproductinteraction.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <QSignalSpy>
#include <algorithm>

namespace {

// Each step reads with value(), so a chart without that dataset gives an empty list instead of
// failing on the index. An absent set and a set without data therefore look the same here, and
// tests that care about the difference also compare the size of "datasets".
QVariantList dataOf(const QVariantMap &chart, int set)
{
    return chart.value("datasets").toList().value(set).toMap().value("data").toList();
}

QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

// Whole numbers written in the braces, such as 60 or 0, become doubles here, so a series that
// mixes them with 35.5 holds one type throughout.
QVariantList reals(std::initializer_list<double> values)
{
    QVariantList out;
    for (double v : values)
        out << v;
    return out;
}

// Every row of a table as "role=value" texts joined by ", ".
QStringList rowsOf(SqlQueryModel *table)
{
    // The rows keep the model's own order, so a comparison with a list of texts checks the sorting
    // of the table as well as its cells.
    QStringList rows;
    const QHash<int, QByteArray> roles = table->roleNames();
    // roleNames() is a hash without a fixed order. Sorting the role numbers puts the cells in the
    // order the roles were numbered, which the expected texts rely on: title comes first for
    // pick-ups, brand first for durations and sales.
    QList<int> keys = roles.keys();
    std::sort(keys.begin(), keys.end());
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int k : keys)
            cells << QString::fromLatin1(roles.value(k)) + '=' + table->data(table->index(r, 0), k).toString();
        rows << cells.join(", ");
    }
    return rows;
}

// The tables run on a later turn of the event loop.
void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

} // namespace

// The database is filled once and the tests only read it, each through a report object of its own,
// so no dates, locations or scopes carry over from one test to the next.
class TestReportProductInteraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        fillTwoLocations();
    }

    void construction()
    {
        ReportProductInteraction r;
        QCOMPARE(r.startDate(), QDate::currentDate().addMonths(-3));
        QCOMPARE(r.endDate(), QDate::currentDate());
        const QVariantMap chart = r.chartinteractions();
        // Both end days get a label, hence the + 1: from 1 to 5 March daysTo() gives 4, but the
        // calendar has five days.
        QCOMPARE(chart.value("labels").toList().size(), int(r.startDate().daysTo(r.endDate())) + 1);
        // Without a second location the chart has one dataset, not a second one full of zeros.
        QCOMPARE(chart.value("datasets").toList().size(), 1);
        QCOMPARE(chart.value("scaleBeginAtZero").toBool(), true);
        QCOMPARE(chart.value("scaleStartValue").toInt(), 0);
        // The location record can be read before an id is set. It is an object with an empty
        // title, so callers need no null check at this point.
        QCOMPARE(r.location1()->title(), QString());
    }

    void dailySeries_data()
    {
        // The chart name picks the signal to listen to. The two lists hold one value per day from
        // 1 to 5 March, for the first and the second location, with 0 on days when nothing
        // happened.
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<QVariantList>("second");
        QTest::newRow("interactions per day") << "interactions" << ints({1, 0, 0, 0, 2}) << ints({0, 0, 1, 0, 0});
        // (31 + 40) / 2 on the 5th
        QTest::newRow("decimal mean duration") << "duration" << reals({60, 0, 0, 0, 35.5}) << reals({0, 0, 90, 0, 0});
        // 3 x 10 + 4 + 7.9 on the 2nd, 6 + 2 x 7.9 on the 3rd, to the cent
        QTest::newRow("sales to the currency's decimals") << "sales" << reals({0, 41.9, 0, 0, 0}) << reals({0, 0, 21.8, 0, 0});
    }

    void dailySeries()
    {
        QFETCH(QString, chart);
        QFETCH(QVariantList, first);
        QFETCH(QVariantList, second);
        ReportProductInteraction r;
        r.setStartDate(QDate(2026, 3, 1));
        r.setEndDate(QDate(2026, 3, 5));
        r.setLocationIDFirst(1);
        // The spy starts after the dates and the first location are set, so it counts only what
        // the second location sets off. Created earlier it would also record the signals of those
        // setters.
        QSignalSpy spy(&r, chart == "sales" ? &ReportProductInteraction::chartsalesChanged
                           : chart == "duration" ? &ReportProductInteraction::chartdurationChanged
                                                 : &ReportProductInteraction::chartinteractionsChanged);
        r.setLocationIDSecond(2);
        QCOMPARE(spy.count(), 1);
        // The chart is read from the argument of the signal, not from the getter, so this also
        // checks that the signal carries the finished map with both datasets.
        const QVariantMap map = spy.first().first().toMap();
        QCOMPARE(map.value("labels").toStringList(),
                 QStringList({"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05"}));
        QCOMPARE(dataOf(map, 0), first);
        QCOMPARE(dataOf(map, 1), second);
        const QVariantList sets = map.value("datasets").toList();
        // The dataset label goes by position, while the title of the place is found in the
        // location record, as the last comparison shows.
        QCOMPARE(sets.at(0).toMap().value("label").toString(), QString("Location 1"));
        QCOMPARE(sets.at(1).toMap().value("fillColor").toString(), QString("rgba(151,187,150,0.2)"));
        QCOMPARE(r.location2()->title(), QString("York"));
    }

    void rangeEdges()
    {
        ReportProductInteraction r;
        r.setLocationIDFirst(1);
        r.setStartDate(QDate(2026, 3, 5));
        r.setEndDate(QDate(2026, 3, 5));
        // Start and end on the same day is a range of one day: daysTo() gives 0, plus 1. Its value
        // of 2 is the one that stands last in the pick-up series of dailySeries_data().
        QCOMPARE(r.chartinteractions().value("labels").toList().size(), 1);
        QCOMPARE(dataOf(r.chartinteractions(), 0), ints({2}));
        QCOMPARE(r.chartinteractions().value("datasets").toList().size(), 1); // no second location
        // An end before the start is an empty range. The charts then have neither labels nor data,
        // and no count below zero gets through.
        r.setEndDate(QDate(2026, 3, 4));
        for (const QVariantMap &chart : {r.chartinteractions(), r.chartduration(), r.chartsales()}) {
            QVERIFY(chart.value("labels").toList().isEmpty());
            QVERIFY(dataOf(chart, 0).isEmpty());
        }
        // The tables must have their turn in the event loop before the rows are counted, otherwise
        // the counts need not belong to the range set last.
        settle();
        QCOMPARE(r.tableinteractions()->rowCount(), 0);
        QCOMPARE(r.tablesales()->rowCount(), 0);
    }

    void tables_data()
    {
        // Each text is one row as rowsOf() writes it, so the order of the cells follows the roles
        // of that table. A product without a brand shows an empty text after "brand=" and still
        // has its row.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        // The first and last days count whole; the day before and after not.
        QTest::newRow("pick-ups") << "interactions"
                                  << QStringList{"title=Loose, brand=, total1=1, total2=0",
                                                 "title=Belt, brand=Alpha, total1=1, total2=0",
                                                 "title=Boot, brand=Alpha, total1=2, total2=1",
                                                 "title=Bag, brand=Beta, total1=1, total2=0"};
        QTest::newRow("durations") << "duration"
                                   << QStringList{"brand=, title=Loose, total1=4, total2=0",
                                                  "brand=Alpha, title=Belt, total1=10, total2=0",
                                                  "brand=Alpha, title=Boot, total1=20, total2=50",
                                                  "brand=Beta, title=Bag, total1=20, total2=0"};
        // The incomes agree with the daily series: 6 + 15.8 = 21.8 at the second location. At the
        // first, 4 + 50 + 7.9 = 61.9 is 20 more than the 41.9 of the first five days, because this
        // range runs to the 10th and takes in two more Boots at 10.
        QTest::newRow("sales") << "sales"
                               << QStringList{"brand=Alpha, title=Belt, total1=1, income1=4, total2=0, income2=0",
                                              "brand=Alpha, title=Boot, total1=5, income1=50, total2=0, income2=0",
                                              // sold at the second location only
                                              "brand=Alpha, title=Cap, total1=0, income1=0, total2=1, income2=6",
                                              "brand=Beta, title=Bag, total1=1, income1=7.9, total2=2, income2=15.8"};
    }

    void tables()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        ReportProductInteraction r;
        r.setStartDate(QDate(2026, 3, 1));
        r.setEndDate(QDate(2026, 3, 10));
        r.setLocationIDFirst(1);
        QSignalSpy announced(&r, &ReportProductInteraction::tablesalesChanged);
        r.setLocationIDSecond(2);
        // The count is taken before the event loop turns: the setter announces the table at once,
        // and its rows follow in settle().
        QCOMPARE(announced.count(), 1);
        settle();
        SqlQueryModel *model = table == "sales" ? r.tablesales() : table == "duration" ? r.tableduration() : r.tableinteractions();
        QCOMPARE(rowsOf(model), rows);
    }

    void scopes_data()
    {
        // "bag" is the first location's pick-up count for the product Bag, and "rows" the size of
        // the whole table. A scope that covers more places raises the first number from 1 to 2
        // without adding products.
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("bag");
        QTest::addColumn<int>("rows");
        QTest::newRow("no scope") << "" << 1 << 4;
        QTest::newRow("same city") << "groupcity:1" << 2 << 4;
        QTest::newRow("same county") << "groupcounty:1" << 2 << 4;
        QTest::newRow("same country") << "groupcountry:1" << 2 << 4;
        // with the second location's Boot
        QTest::newRow("one location") << "location:3" << 1 << 2;
        QTest::newRow("store group keeps the id") << "storegroup:7" << 1 << 4;
        // A scope whose id is no number matches no location, so the first side is empty. What
        // remains is the single row for the Boot picked up at the second location, and Bag is not
        // found.
        QTest::newRow("not a number") << "location:x" << 0 << 1;
    }

    void scopes()
    {
        QFETCH(QString, scope);
        QFETCH(int, bag);
        QFETCH(int, rows);
        ReportProductInteraction r;
        r.setStartDate(QDate(2026, 3, 1));
        r.setEndDate(QDate(2026, 3, 10));
        r.setLocationIDFirst(1);
        r.setLocationIDSecond(2);
        // Both spies start after the location ids are set, so they count only the calls of
        // setLoc1().
        QSignalSpy scopeSpy(&r, &ReportProductInteraction::loc1Changed);
        QSignalSpy tableSpy(&r, &ReportProductInteraction::tableinteractionsChanged);
        r.setLoc1(scope);
        r.setLoc1(scope); // the same text again does nothing
        // The empty scope equals the text the report starts with, so even the first call changes
        // nothing and no signal is sent.
        QCOMPARE(scopeSpy.count(), scope.isEmpty() ? 0 : 1);
        QCOMPARE(tableSpy.count(), scope.isEmpty() ? 0 : 1);
        settle();
        SqlQueryModel *t = r.tableinteractions();
        QCOMPARE(t->rowCount(), rows);
        // Stays 0 when the table has no row for Bag, which is what the scope without a number
        // expects. The roles read below are the title (first role) and total1 (third), in the
        // order tables_data() shows for pick-ups.
        int found = 0;
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->data(t->index(i, 0), Qt::UserRole + 1).toString() == "Bag")
                found = t->data(t->index(i, 0), Qt::UserRole + 3).toInt();
        QCOMPARE(found, bag);
        // The scope never narrows the duration table.
        QCOMPARE(r.tableduration()->rowCount(), 4);
    }

    // The pages declare the two-location reports by their type names and
    // read the location records and tables through their properties.
    void usableFromQml()
    {
        // The types must be registered before the component is compiled, or the import and the
        // type names in the text are unknown.
        registerModelQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The report gets its dates as texts, so this also checks that QML converts them to the
        // date properties. The other report types are there only to be created: if one is unknown
        // or a property is missing, create() returns null and errorString() tells which.
        component.setData("import QtQuick 2.0\nimport com.merovant.ravel 1.0\n"
                          "Item {\n"
                          "  property alias report: report\n"
                          "  ReportProductInteraction { id: report; startDate: '2026-03-01'; endDate: '2026-03-10'; locationIDFirst: 1 }\n"
                          "  property string where: report.location1.title\n"
                          "  property var table: report.tablesales\n"
                          "  ReportInteraction { isavgdurationmodel: false }\n"
                          "  ReportSales { }\n"
                          "  ReportPointOfSale { location_id: 1 }\n"
                          "  ReportPlanogramPerformance { }\n"
                          "  ReportManufacturerComparison { }\n"
                          "  ReportCategoryComparison { }\n"
                          "}",
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("where").toString(), QString("Leeds One"));
        settle();
        auto *table = qvariant_cast<QObject *>(object->property("table"));
        QVERIFY(qobject_cast<SqlQueryModel *>(table));
        // Only the first location is set, so Belt, Boot and Bag have rows. Cap, sold only at the
        // second location, has none.
        QCOMPARE(qobject_cast<SqlQueryModel *>(table)->rowCount(), 3);
    }

    void settersRecomputeEveryTime()
    {
        ReportProductInteraction r;
        // Unlike setLoc1(), these setters do not compare with the old value. Two calls with the
        // same id and one with the unchanged start date make three chart signals, and the id is
        // announced twice.
        QSignalSpy charts(&r, &ReportProductInteraction::chartinteractionsChanged);
        QSignalSpy ids(&r, &ReportProductInteraction::locationIDFirstChanged);
        r.setLocationIDFirst(1);
        r.setLocationIDFirst(1);
        r.setStartDate(r.startDate());
        QCOMPARE(charts.count(), 3);
        QCOMPARE(ids.count(), 2);
    }
};

// The include that follows is needed because the class with Q_OBJECT is defined in this source
// file and not in a header.
RAVEL_TEST_MAIN(TestReportProductInteraction)
#include "tst_reportproductinteraction.moc"
