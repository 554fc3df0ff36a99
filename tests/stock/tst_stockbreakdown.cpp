// Breakdown of a location's stock by category, brand, manufacturer and age,
// as table rows and chart lists.

#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/breakdown/breakdownfixture.h"
#include "models/stock/stockbreakdownmodel.h"
#include "models/products/productfiltermodel.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <ctime>

namespace {

// In the order the model lists them, newest first. The age tests index into this list and build
// their expected rows from it, so both wording and order matter.
const QStringList kAgeGroups{"Less than 1 week old", "Between 1 week and 1 month old", "Between 1 and 3 months old",
                             "Between 3 and 6 months old", "Between 6 months and 1 year old", "More than 1 year old"};

qint64 utcMs(const char *text)
{
    // The trailing Z in the text makes Qt read it as UTC, whatever TZ is set to.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch();
}

QString text(const QVariant &v)
{
    // Keeps a null title or value apart from an empty string or 0 in the expected rows.
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// "title|quantity|value|filter" for every row (value as the chart list
// holds it), sorted: grouping statements give no order.
QStringList rowsOf(const StockBreakdownModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        // get() is not const, hence the cast; it is only used to read here.
        const QVariantHash row = const_cast<StockBreakdownModel &>(m).get(r);
        const QVariantMap value = m.chartvalue().at(r).toMap();
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(text(row.value("title")), text(row.value("quantity")), text(value.value("value")),
                        row.value("filter").toString());
    }
    out.sort();
    return out;
}

// The group titles with their quantities, in model order.
QStringList ageRows(const StockBreakdownModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        // Role 257 is the title and 258 the quantity. The rows are left unsorted, because the
        // order of the age groups is part of what is tested.
        const QModelIndex i = m.index(r, 0);
        out << QStringLiteral("%1|%2").arg(i.data(257).toString(), i.data(258).toString());
    }
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row starts from a new fixture at
// noon UTC on 15 June 2026. Tests may therefore change tables, clock and time zone without undoing
// it for the next one.
class TestStockBreakdown : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(StockFixture::fresh(BreakdownFixture::stock()));
        RavelClock::setNowMs(utcMs("2026-06-15T12:00:00Z"));
    }
    void cleanup()
    {
        // Clock and TZ belong to the whole process. They are put back here and not at the end of a
        // test, since a failed check returns from the test at once. tzset() makes the C library
        // read TZ again.
        RavelClock::useSystemTime();
        qputenv("TZ", "UTC");
        tzset();
    }

    void groupings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("rows");
        // Totals of 0 and below are left out; a deleted product still counts;
        // no G (id 0), a G without a row (9) and no product row at all (null)
        // each form a group without a title; a group without prices has a
        // null value.
        QTest::newRow("category") << "category"
                                  << QStringList{"Frames|6|135|{\"category_ids\":\"1\"}", "Lenses|4|null|{\"category_ids\":\"2\"}",
                                                 "null|1|4|{\"category_ids\":\"0\"}", "null|2|2|{\"category_ids\":\"9\"}",
                                                 "null|5|null|{\"category_ids\":\"0\"}"};
        // Each grouping splits the same 18 units: 9 + 4 + 5 here, 6 + 4 + 1 + 2 + 5 by category.
        QTest::newRow("brand") << "brand"
                               << QStringList{"Acme|9|134|{\"brand_ids\":\"1\"}", "Other|4|7|{\"brand_ids\":\"2\"}",
                                              "null|5|null|{\"brand_ids\":\"0\"}"};
        // Products with manufacturer id 0 and stock without a product row stay two separate rows,
        // although both carry the filter for id 0.
        QTest::newRow("manufacturer") << "manufacturer"
                                      << QStringList{"Maker|9|141|{\"manufacturer_ids\":\"1\"}",
                                                     "null|4|null|{\"manufacturer_ids\":\"0\"}",
                                                     "null|5|null|{\"manufacturer_ids\":\"0\"}"};
    }
    void groupings()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, rows);
        // rowsOf() sorts its result, so the expected rows need the same order.
        rows.sort();
        StockBreakdownModel m;
        m.setLocation_id(1);
        m.setField(field);
        QCOMPARE(rowsOf(m), rows);
        QCOMPARE(m.chartdata().size(), m.rowCount());
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariantHash row = m.get(r);
            // Title, quantity, stock value, filter and percent.
            QCOMPARE(row.size(), 5);
            QCOMPARE(m.chartdata().at(r).toMap(),
                     (QVariantMap{{"label", row.value("title")}, {"value", row.value("quantity")}}));
            QCOMPARE(m.chartvalue().at(r).toMap().value("label"), row.value("title"));
            const QVariant value = m.chartvalue().at(r).toMap().value("value");
            QCOMPARE(row.value("stockvalue").toString(), QLocale("en_gb").toCurrencyString(value.toDouble()));
            QCOMPARE(m.getFilter(r), row.value("filter").toString());
            // The role picks the field and the column plays no part: column 3 still answers role
            // 260 with the filter.
            QCOMPARE(m.index(r, 3).data(260), row.value("filter"));
        }
    }

    void ageGroupsNewestFirst()
    {
        StockBreakdownModel m;
        // Field first and location second, the reverse of the other tests; either order has to
        // load.
        m.setField("age");
        m.setLocation_id(1);
        // Items of deleted products, sold items and retired set rows are out;
        // so are the untagged quantities of the set.
        QCOMPARE(ageRows(m), (QStringList{"Less than 1 week old|1", "Between 1 week and 1 month old|2",
                                          "Between 1 and 3 months old|0", "Between 3 and 6 months old|0",
                                          "Between 6 months and 1 year old|0", "More than 1 year old|1"}));
        QCOMPARE(m.chartvalue().at(1).toMap().value("value").toDouble(), 12.5);
        // Items without a price are worth 0.
        QCOMPARE(m.chartvalue().at(5).toMap().value("value").toDouble(), 0.0);
        QCOMPARE(m.get(5).value("stockvalue").toString(), QLocale("en_gb").toCurrencyString(0.0));
        // Age groups have no product filter to open, so each row gives an empty JSON object.
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.getFilter(r), QString("{}"));
    }

    // One tagged item created at `created`, seen on the day `clock`; the
    // bounds are the day a week, one, three, six and twelve months back.
    void ageEdges_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<QString>("group");
        const QString mid = "2026-06-15T12:00:00Z";
        // Later than the noon clock but on the same day: whole days are compared, not times. A
        // date in the future also lands in the newest group.
        QTest::newRow("today") << mid << QVariant("2026-06-15 23:59:59") << kAgeGroups[0];
        QTest::newRow("future") << mid << QVariant("2026-07-01 00:00:00") << kAgeGroups[0];
        // Seven days back from 15 June is 8 June, and the bound itself belongs to the younger
        // group. One second before that midnight, in the next row, the item is a group older.
        QTest::newRow("7 days") << mid << QVariant("2026-06-08 00:00:00") << kAgeGroups[0];
        QTest::newRow("8 days") << mid << QVariant("2026-06-07 23:59:59") << kAgeGroups[1];
        QTest::newRow("1 month") << mid << QVariant("2026-05-15 00:00:00") << kAgeGroups[1];
        QTest::newRow("1 month and a day") << mid << QVariant("2026-05-14 23:59:59") << kAgeGroups[2];
        QTest::newRow("3 months") << mid << QVariant("2026-03-15 08:00:00") << kAgeGroups[2];
        QTest::newRow("3 months and a day") << mid << QVariant("2026-03-14 08:00:00") << kAgeGroups[3];
        QTest::newRow("6 months") << mid << QVariant("2025-12-15 08:00:00") << kAgeGroups[3];
        QTest::newRow("6 months and a day") << mid << QVariant("2025-12-14 08:00:00") << kAgeGroups[4];
        QTest::newRow("1 year") << mid << QVariant("2025-06-15 00:00:00") << kAgeGroups[4];
        QTest::newRow("1 year and a day") << mid << QVariant("2025-06-14 23:59:59") << kAgeGroups[5];
        // Items whose creation time is null or cannot be read as a date are still counted, in the
        // oldest group.
        QTest::newRow("no creation time") << mid << QVariant(QVariant::String) << kAgeGroups[5];
        QTest::newRow("unreadable time") << mid << QVariant("0000-00-00 00:00:00") << kAgeGroups[5];
        // The day is the UTC day of the clock.
        QTest::newRow("just before midnight") << "2026-06-15T23:59:59Z" << QVariant("2026-06-08 00:00:00") << kAgeGroups[0];
        // The same item ages by a group within two seconds: the clock is now on 16 June, so the
        // bound moves from 8 to 9 June.
        QTest::newRow("just after midnight") << "2026-06-16T00:00:01Z" << QVariant("2026-06-08 00:00:00") << kAgeGroups[1];
        // A month back from the 31st of March is the 3rd of March.
        QTest::newRow("end of month, bound") << "2026-03-31T12:00:00Z" << QVariant("2026-03-03 00:00:00") << kAgeGroups[1];
        // 31 February 2026 is three days past the 28th and carries over to 3 March, so 2 March is
        // already more than a month ago.
        QTest::newRow("end of month, past") << "2026-03-31T12:00:00Z" << QVariant("2026-03-02 23:59:59") << kAgeGroups[2];
        // A year back from the 29th of February is the 1st of March.
        QTest::newRow("leap day, bound") << "2024-02-29T12:00:00Z" << QVariant("2023-03-01 00:00:00") << kAgeGroups[4];
        // 29 February 2023 does not exist and carries over to 1 March, which leaves 28 February
        // outside the year.
        QTest::newRow("leap day, past") << "2024-02-29T12:00:00Z" << QVariant("2023-02-28 23:59:59") << kAgeGroups[5];
    }
    void ageEdges()
    {
        QFETCH(QString, clock);
        QFETCH(QVariant, created);
        QFETCH(QString, group);
        // Replaces the time set by init(); it has to be in place before the model loads.
        RavelClock::setNowMs(QDateTime::fromString(clock, Qt::ISODate).toMSecsSinceEpoch());
        QSqlQuery q;
        // Item 8 is the one tagged item counted at location 3, so changing its date moves the only
        // 1 among the six groups.
        q.prepare("UPDATE productinstances SET created=? WHERE productinstance_id=8");
        q.addBindValue(created);
        QVERIFY(q.exec());
        StockBreakdownModel m;
        m.setField("age");
        m.setLocation_id(3);
        QStringList expected;
        // All six groups are expected, those without items at 0.
        for (const QString &g : kAgeGroups)
            expected << QStringLiteral("%1|%2").arg(g).arg(g == group ? 1 : 0);
        QCOMPARE(ageRows(m), expected);
    }

    // Ages count whole local days: the store's today against the local day
    // an item was tagged, either side of a local midnight.
    void ageAcrossLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("clock");   // now, UTC
        QTest::addColumn<QVariant>("created"); // stored UTC
        QTest::addColumn<QString>("group");
        // 10:00 on 31 December in Auckland; tagged 7 days 14 hours, 6 days
        // 9.5 hours and 31 days 14 hours before, local time
        QTest::newRow("Auckland, 8th local day") << QByteArray("Pacific/Auckland") << "2026-12-30T21:00:00Z"
                                                 << QVariant("2026-12-23 07:00:00") << kAgeGroups[1];
        // 11:30 UTC is 00:30 on the 24th in Auckland, just inside the week, though the stored UTC
        // date is the same as in the row above.
        QTest::newRow("Auckland, 7th local day") << QByteArray("Pacific/Auckland") << "2026-12-30T21:00:00Z"
                                                 << QVariant("2026-12-23 11:30:00") << kAgeGroups[0];
        // 31 November carries over to 1 December, which is the month's bound; the item was tagged
        // on 29 November local time.
        QTest::newRow("Auckland, past a month") << QByteArray("Pacific/Auckland") << "2026-12-30T21:00:00Z"
                                                << QVariant("2026-11-29 07:00:00") << kAgeGroups[2];
        // 20:00 on 30 December in Los Angeles, already the 31st in UTC
        QTest::newRow("Los Angeles, 7th local day") << QByteArray("America/Los_Angeles") << "2026-12-31T04:00:00Z"
                                                    << QVariant("2026-12-23 09:00:00") << kAgeGroups[0];
        // 23:59:59 on the 22nd in Los Angeles, one second before the bound.
        QTest::newRow("Los Angeles, 8th local day") << QByteArray("America/Los_Angeles") << "2026-12-31T04:00:00Z"
                                                    << QVariant("2026-12-23 07:59:59") << kAgeGroups[1];
        // 03:00 on 31 December in Kolkata, tagged 23:00 on the 23rd
        QTest::newRow("Kolkata, 8th local day") << QByteArray("Asia/Kolkata") << "2026-12-30T21:30:00Z"
                                                << QVariant("2026-12-23 17:30:00") << kAgeGroups[1];
        // With the offset of 5 hours 30 minutes, 18:30 UTC is exactly midnight at the start of the
        // 24th, the bound itself.
        QTest::newRow("Kolkata, 7th local day") << QByteArray("Asia/Kolkata") << "2026-12-30T21:30:00Z"
                                                << QVariant("2026-12-23 18:30:00") << kAgeGroups[0];
        QTest::newRow("UTC, 7th day") << QByteArray("UTC") << "2026-12-31T10:00:00Z" << QVariant("2026-12-24 00:00:00")
                                      << kAgeGroups[0];
        QTest::newRow("UTC, 8th day") << QByteArray("UTC") << "2026-12-31T10:00:00Z" << QVariant("2026-12-23 23:59:59")
                                      << kAgeGroups[1];
    }
    void ageAcrossLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, clock);
        QFETCH(QVariant, created);
        QFETCH(QString, group);
        // The zone has to be set before the model loads, since both its today and the item's day
        // depend on it. cleanup() sets UTC again.
        qputenv("TZ", zone);
        tzset();
        RavelClock::setNowMs(QDateTime::fromString(clock, Qt::ISODate).toMSecsSinceEpoch());
        QSqlQuery q;
        q.prepare("UPDATE productinstances SET created=? WHERE productinstance_id=8");
        q.addBindValue(created);
        QVERIFY(q.exec());
        StockBreakdownModel m;
        m.setField("age");
        m.setLocation_id(3);
        QStringList expected;
        for (const QString &g : kAgeGroups)
            expected << QStringLiteral("%1|%2").arg(g).arg(g == group ? 1 : 0);
        QCOMPARE(ageRows(m), expected);
    }

    void ageGroupsNeedCalendarDays()
    {
        // Leaves 1 January to 20 May 2026. Seen from 15 June, 20 May is 26 days back and falls in
        // the second group, while 1 January is later than the six-month bound of 15 December. The
        // days left thus cover only the three middle groups.
        QVERIFY(TestEnv::execScript(QString(), "DELETE FROM calendar_table WHERE dt < '2026-01-01' OR dt > '2026-05-20';"));
        StockBreakdownModel m;
        m.setField("age");
        m.setLocation_id(1);
        // No calendar day is under a week old, or older than six months:
        // those groups are not listed, their items with them.
        QCOMPARE(ageRows(m), (QStringList{"Between 1 week and 1 month old|2", "Between 1 and 3 months old|0",
                                          "Between 3 and 6 months old|0"}));
    }

    void locationWithoutStock_data()
    {
        QTest::addColumn<int>("location");
        QTest::newRow("no stock set") << 2;
        QTest::newRow("no location") << 99;
    }
    void locationWithoutStock()
    {
        QFETCH(int, location);
        StockBreakdownModel m;
        m.setLocation_id(location);
        // These groupings list only groups that have stock, so nothing is left, whereas the age
        // grouping below still lists its six groups at 0.
        for (const QString &field : {"category", "brand", "manufacturer"}) {
            m.setField(field);
            QCOMPARE(m.rowCount(), 0);
        }
        m.setField("age");
        QStringList expected;
        for (const QString &g : kAgeGroups)
            expected << g + "|0";
        QCOMPARE(ageRows(m), expected);
    }

    void loadsOnceBothAreSet()
    {
        StockBreakdownModel m;
        // Each load resets the model once, so the number of resets counts the loads.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy location(&m, &StockBreakdownModel::location_idChanged);
        QSignalSpy field(&m, &StockBreakdownModel::fieldChanged);
        QSignalSpy chart(&m, &StockBreakdownModel::chartdataChanged);

        // The location alone announces its change but loads nothing, as there is no field to group
        // by yet.
        m.setLocation_id(1);
        QCOMPARE(location.count(), 1);
        QCOMPARE(resets.count(), 0);
        m.setField("brand");
        QCOMPARE(field.count(), 1);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(chart.count(), 1);
        QCOMPARE(m.rowCount(), 3);

        // Setting the values already held must neither signal nor load again.
        m.setField("brand");
        m.setLocation_id(1);
        QCOMPARE(location.count(), 1);
        QCOMPARE(field.count(), 1);
        QCOMPARE(resets.count(), 1);

        // With both set, changing one of them is enough to load again.
        m.setLocation_id(3);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(rowsOf(m), QStringList{"Acme|1|10|{\"brand_ids\":\"1\"}"});

        // The other half of the rule: a field without a location loads nothing either.
        StockBreakdownModel other;
        QSignalSpy otherResets(&other, &QAbstractItemModel::modelReset);
        other.setField("category");
        QCOMPARE(otherResets.count(), 0);
        QCOMPARE(other.rowCount(), 0);
    }

    void unknownGrouping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("empty") << "";
        QTest::newRow("other") << "colour";
        // Field names are matched by exact case, so this is as unknown as any other word.
        QTest::newRow("upper case") << "Category";
        QTest::newRow("statement") << "category_id FROM products; --";
    }
    void unknownGrouping()
    {
        QFETCH(QString, field);
        StockBreakdownModel m;
        m.setLocation_id(1);
        // Rows are loaded first, so that the empty result below shows old rows being cleared and
        // not a model that never had any.
        m.setField("category");
        QVERIFY(m.rowCount() > 0);
        // Set before the spies exist, so they count only the explicit load() that follows.
        m.setField(field);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy chart(&m, &StockBreakdownModel::chartdataChanged);
        QSignalSpy value(&m, &StockBreakdownModel::chartvalueChanged);
        m.load();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(chart.count(), 1);
        QCOMPARE(value.count(), 1);
        // The signal carries the new list as its first argument, and it is sent even when that
        // list is empty.
        QVERIFY(chart.at(0).at(0).toList().isEmpty());
        QVERIFY(m.chartvalue().isEmpty());
    }

    void failingStatement()
    {
        StockBreakdownModel m;
        m.setLocation_id(1);
        m.setField("category");
        // With the table renamed, the category statement fails on a model that already has rows.
        // Those must go, and the chart signal must still come once, so that no view keeps old
        // figures.
        QVERIFY(TestEnv::execScript(QString(), "ALTER TABLE categories RENAME TO categories_moved;"));
        QSignalSpy chart(&m, &StockBreakdownModel::chartdataChanged);
        m.load();
        // Renamed back before the checks, because a failed check would leave the test at once.
        QVERIFY(TestEnv::execScript(QString(), "ALTER TABLE categories_moved RENAME TO categories;"));
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(chart.count(), 1);
        QVERIFY(m.chartdata().isEmpty());
        QVERIFY(m.chartvalue().isEmpty());
    }

    // A row's filter opens the products of its group and no other: the
    // group without one (id 0) and an id without a row are criteria too.
    void drillDown_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("products");
        QTest::newRow("category") << "{\"category_ids\":\"1\"}" << QList<int>{1, 2, 6};
        QTest::newRow("no category") << "{\"category_ids\":\"0\"}" << QList<int>{4};
        // No category row has id 9, yet its products can still be reached by that id.
        QTest::newRow("category without a row") << "{\"category_ids\":\"9\"}" << QList<int>{5};
        QTest::newRow("no manufacturer") << "{\"manufacturer_ids\":\"0\"}" << QList<int>{3};
        QTest::newRow("brand") << "{\"brand_ids\":\"2\"}" << QList<int>{2, 5};
    }
    void drillDown()
    {
        QFETCH(QString, filter);
        // Product 10 has brand 1 and manufacturer 1, so among the data rows only the one for
        // category 0 gains a product.
        QFETCH(QList<int>, products);
        // a product without a category that is null, not 0
        QVERIFY(TestEnv::execScript(QString(), "INSERT INTO products (product_id, title, category_id, brand_id, manufacturer_id, price, status) "
                                               "VALUES (10, 'P10', NULL, 1, 1, 1, 0); "
                                               "INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                                               "VALUES (1, 10, 0, 1, 1);"));
        // The filter for id 0 has to find a null category as well as a stored 0, so product 10
        // joins product 4.
        if (filter.contains("\"category_ids\":\"0\""))
            products << 10;
        ProductFilterModel f;
        f.setJson(filter);
        // An id of 0 must count as a criterion. Were it taken for no filter, every product would
        // be opened.
        QVERIFY(!f.empty());
        QSqlQuery q;
        // The product filter's statement is nested as a subquery and narrowed to products with
        // units left in stock set 1, the ones a breakdown row would count.
        QVERIFY(q.exec(QStringLiteral("SELECT product_id FROM (%1) WHERE product_id IN "
                                      "(SELECT product_id FROM quantityproducts WHERE quantity_id=1 AND total>0) ORDER BY product_id")
                           .arg(RavelHelper::productFilterQuery(f.filtermap(), 0))));
        QList<int> got;
        while (q.next())
            got << q.value(0).toInt();
        QCOMPARE(got, products);
    }

    // Each row's share of the location's units.
    void percent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("rows"); // title|percent, sorted
        // 18 units: Acme 9, Other 4, no product row 5
        QTest::newRow("brand") << "brand" << QStringList{"Acme|50", "Other|22.22", "null|27.78"};
        // 4 tagged items in stock
        QTest::newRow("age") << "age"
                             << QStringList{"Between 1 and 3 months old|0", "Between 1 week and 1 month old|50",
                                            "Between 3 and 6 months old|0", "Between 6 months and 1 year old|0",
                                            "Less than 1 week old|25", "More than 1 year old|25"};
    }
    void percent()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, rows);
        StockBreakdownModel m;
        m.setLocation_id(1);
        m.setField(field);
        QStringList got;
        // The raw percent is turned into text, so a whole share reads 50 and not 50.00.
        for (int r = 0; r < m.rowCount(); ++r)
            got << QStringLiteral("%1|%2").arg(text(m.index(r, 0).data(257)), m.index(r, 0).data(261).toString());
        got.sort();
        QCOMPARE(got, rows);
    }

    // The client's currency picks the locale the stock values are written in.
    void currency_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("locale");
        QTest::newRow("GBP") << "" << "en_gb";
        // The currency code is matched whatever its case.
        QTest::newRow("gbp") << "UPDATE client SET recurringcurrency='gbp';" << "en_gb";
        QTest::newRow("EUR") << "UPDATE client SET recurringcurrency='EUR';" << "nl_nl";
        QTest::newRow("USD") << "UPDATE client SET recurringcurrency='USD';" << "en_us";
        // A client without a currency gets the same locale as USD, while no client row at all
        // falls back to the C locale.
        QTest::newRow("null") << "UPDATE client SET recurringcurrency=NULL;" << "en_us";
        QTest::newRow("no client") << "DELETE FROM client;" << "";
    }
    void currency()
    {
        QFETCH(QString, setup);
        QFETCH(QString, locale);
        if (!setup.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), setup.toUtf8()));
        StockBreakdownModel m;
        // Location 3 holds a single unit worth 10, which gives one row with a known amount.
        m.setLocation_id(3);
        m.setField("category");
        QCOMPARE(m.rowCount(), 1);
        const QLocale expected = locale.isEmpty() ? QLocale::c() : QLocale(locale);
        QCOMPARE(m.get(0).value("stockvalue").toString(), expected.toCurrencyString(10.0));
        // The checks above format the expected text with QLocale too; this one pins the exact
        // characters once.
        if (locale == "en_gb")
            QCOMPARE(m.get(0).value("stockvalue").toString(), QString::fromUtf8("£10.00"));
        // Read once, when the model is made.
        QVERIFY(TestEnv::execScript(QString(), "DELETE FROM client; INSERT INTO client (recurringcurrency) VALUES ('EUR');"));
        m.load();
        QCOMPARE(m.get(0).value("stockvalue").toString(), expected.toCurrencyString(10.0));
    }

    void rolesAndRows()
    {
        StockBreakdownModel m;
        QCOMPARE(m.columnCount(), 5);
        QCOMPARE(m.roleNames().value(261), QByteArray("percent"));
        QCOMPARE(m.getRole("stockvalue"), 259);
        QCOMPARE(m.getRole("title"), 257);
        // A name that is no role gives 0, which is below the model's own roles, 257 to 261.
        QCOMPARE(m.getRole("price"), 0);
        m.setLocation_id(3);
        m.setField("brand");
        QCOMPARE(m.rowCount(), 1);
        // The last column, to show that the title is returned for any column when its role is
        // asked for.
        const QModelIndex cell = m.index(0, 4);
        QCOMPARE(cell.data(257).toString(), QString("Acme"));
        // There is no display text: a view has to ask for the model's own roles. 256 is
        // Qt::UserRole, one below the first of them, and 262 is one past the last.
        QVERIFY(!cell.data(Qt::DisplayRole).isValid());
        QVERIFY(!cell.data(256).isValid());
        // The only group at a location holds all of its units.
        QCOMPARE(cell.data(261).toDouble(), 100.0);
        QVERIFY(!cell.data(262).isValid());
        QVERIFY(!m.data(QModelIndex(), 257).isValid());
        // Rows outside the model, negative ones included, give an empty result, so callers need
        // not check the range first.
        QVERIFY(m.get(1).isEmpty());
        QVERIFY(m.get(-1).isEmpty());
        QCOMPARE(m.getFilter(5), QString());
    }
};

RAVEL_TEST_MAIN(TestStockBreakdown)
#include "tst_stockbreakdown.moc"
