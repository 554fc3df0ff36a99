// Stock age of one location: rows per product of the stock set, age bands
// and their texts and chart entries.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportstockage.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <cmath>
#include <ctime>

using SqlTest::exec;

namespace {

// Finds the role number by searching roleNames() for the name. QHash::key() gives 0 for a name the
// model does not have, which is Qt::DisplayRole, so a misspelt name reads that role instead of
// failing here.
QVariant role(const ReportStockAge &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

} // namespace

// Qt Test runs the private slots in the order declared, and each slot with a _data partner once
// per data row. All of them share the one database made in initTestCase(), so slots that insert
// their own locations and items delete them before they end.
class TestReportStockAge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The bands' local days, worked out by hand, are UTC days.
        qputenv("TZ", "UTC");
        // qputenv() alone changes only the environment; tzset() makes the C library take the new
        // zone. It has to come before any date is worked out, because SQLite's datetime('now') is
        // UTC and is compared below with QDate::currentDate().
        tzset();
        QVERIFY(TestEnv::createDatabase());
        // quantity_id ties a location to its stock set: products and item tags are filed under 100
        // for location 1 and under 200 for location 2.
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 100), (2, 'Store B', 200)");
        exec("INSERT INTO products (product_id, title, created) VALUES "
             "(1, 'Tagged', '2020-01-02 03:04:05'), (2, 'Untagged', '2021-05-06 07:08:09')");
        // Product 2 is in set 100 with a total of 0 and must still get a row, so rowsAndBands()
        // expects two rows.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (100, 1, 2), (100, 2, 0), (200, 2, 5)");
        // Item 3 belongs to another stock set and counts nowhere here.
        exec("INSERT INTO productinstances (productinstance_id, product_id, created) VALUES "
             "(1, 1, datetime('now','-10 day')), (2, 1, datetime('now','-100 day')), (3, 1, datetime('now','-400 day'))");
        // Set 100 holds items 1 and 2, aged 10 and 100 days. Set 200 gets no tags, which
        // locationWithoutTagsIsFinite() depends on.
        exec("INSERT INTO quantitytags (quantity_id, productinstance_id) VALUES (100, 1), (100, 2), (300, 3)");
    }

    // Construction alone loads no rows. The texts checked here start as "_", except the one for
    // over a year, which starts empty.
    void constructionLeavesBands()
    {
        ReportStockAge m;
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.columnCount(), 8);
        QCOMPARE(m.stock_month(), QString("_"));
        QCOMPARE(m.stock_912month(), QString("_"));
        QCOMPARE(m.stock_year(), QString());
        QVERIFY(m.chartdata().isEmpty());
        QCOMPARE(m.startDate(), QDate::currentDate());
    }

    void rowsAndBands()
    {
        ReportStockAge m;
        // The spies are in place before the location is set, so the single signals expected at the
        // end cover setLocationID() and reset() together.
        QSignalSpy chart(&m, &ReportStockAge::chartdataChanged);
        QSignalSpy year(&m, &ReportStockAge::stock_yearChanged);
        m.setLocationID(1);
        m.reset();
        QCOMPARE(m.rowCount(), 2);
        // No row order is assumed: product 1 is in row 0 or else in row 1, and 1 - tagged is then
        // the row of the other product.
        const int tagged = role(m, 0, "Product ID").toString() == "1" ? 0 : 1;
        const QDate today = QDate::currentDate();
        QCOMPARE(role(m, tagged, "Title").toString(), QString("Tagged"));
        QCOMPARE(role(m, tagged, "Created").toString(), QString("2020-01-02"));
        QCOMPARE(role(m, tagged, "Newest Tagged").toString(), today.addDays(-10).toString(Qt::ISODate));
        QCOMPARE(role(m, tagged, "Oldest Tagged").toString(), today.addDays(-100).toString(Qt::ISODate));
        QVERIFY(qAbs(role(m, tagged, "Newest Age").toInt() - 10) <= 1); // UTC against local day
        QVERIFY(qAbs(role(m, tagged, "Oldest Age").toInt() - 100) <= 1);
        QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(role(m, tagged, "Chart Color").toString()).hasMatch());

        // A product without tagged items in the set.
        QCOMPARE(role(m, 1 - tagged, "Newest Tagged").toString(), QString());
        // toInt() also gives 0 for an empty or invalid value, so these two checks accept either a
        // stored 0 or no age at all.
        QCOMPARE(role(m, 1 - tagged, "Newest Age").toInt(), 0);
        QCOMPARE(role(m, 1 - tagged, "Oldest Age").toInt(), 0);
        // "Nothing" is not a role name, so the lookup asks for role 0, for which the model has to
        // return an invalid value.
        QVERIFY(!role(m, 0, "Nothing").isValid());
        QVERIFY(!m.data(m.index(5, 0), Qt::UserRole).isValid());

        // The percentages are shares of tagged items, not of products or totals. Of the two items
        // one is 10 days old and one 100 days, so the first band and the 3 to 6 month band get 1 /
        // 2 = 50% each.
        QCOMPARE(m.stock_month(), QString("1 Products (50%)"));
        QCOMPARE(m.stock_12month(), QString("0 Products (0%)"));
        QCOMPARE(m.stock_36month(), QString("1 Products (50%)"));
        QCOMPARE(m.stock_year(), QString("0 Products (0%)"));
        QCOMPARE(year.count(), 1);
        QCOMPARE(chart.count(), 1);
        const QVariantList data = m.chartdata();
        QCOMPARE(data.size(), 7);
        QCOMPARE(data.first().toMap().value("label").toString(), QString("Less than a month"));
        QCOMPARE(data.last().toMap().value("label").toString(), QString("Over a year"));
        // The seven entries run from the youngest band to the oldest, so index 3 is the 3 to 6
        // month band with the 100 day old item.
        QCOMPARE(data.at(3).toMap().value("value").toFloat(), 50.0f);
    }

    // Only the items still in stock count: an item sold or moved (its tag
    // left the set) or deleted is out of the bands and of the rows' dates.
    void itemsThatLeft_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("bands"); // month, 3 to 6 month, over a year
        QTest::addColumn<QString>("oldest");
        // Four items aged 5, 6, 100 and 400 days give 2, 1 and 1 of 4. The last column is an
        // offset in days from today, later passed to addDays().
        QTest::newRow("all in stock") << "" << QStringList{"2 Products (50%)", "1 Products (25%)", "1 Products (25%)"} << "-400";
        // Here the status of the tag changes, not that of the item. Item 13, the oldest, drops
        // out, so the shares are taken of three: 2 / 3 = 66.6667%, and the oldest date moves to
        // 100 days back.
        QTest::newRow("one sold") << "UPDATE quantitytags SET status=1 WHERE productinstance_id=13"
                                  << QStringList{"2 Products (66.6667%)", "1 Products (33.3333%)", "0 Products (0%)"} << "-100";
        // Here the tag keeps status 0 and the item itself is marked. Item 11 is one of the two
        // young ones, so each band has 1 of 3 and the oldest date stays at 400 days back.
        QTest::newRow("one deleted") << "UPDATE productinstances SET status=1 WHERE productinstance_id=11"
                                     << QStringList{"1 Products (33.3333%)", "1 Products (33.3333%)", "1 Products (33.3333%)"} << "-400";
    }
    void itemsThatLeft()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, bands);
        QFETCH(QString, oldest);
        // The same ids are inserted again for every data row, so the deletes at the end are needed
        // before the next row can start.
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (9, 'Store C', 900)");
        exec("INSERT INTO products (product_id, title, created) VALUES (9, 'Aged', '2020-01-02 03:04:05')");
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (900, 9, 4)");
        exec("INSERT INTO productinstances (productinstance_id, product_id, created) VALUES "
             "(10, 9, datetime('now','-5 day')), (11, 9, datetime('now','-6 day')), (12, 9, datetime('now','-100 day')), "
             "(13, 9, datetime('now','-400 day'))");
        exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (900, 10, 0), (900, 11, 0), (900, 12, 0), "
             "(900, 13, 0)");
        if (!change.isEmpty())
            exec(change);
        ReportStockAge m;
        m.setLocationID(9);
        m.reset();
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{m.stock_month(), m.stock_36month(), m.stock_year()}), bands);
        QCOMPARE(role(m, 0, "Oldest Tagged").toString(), QDate::currentDate().addDays(oldest.toInt()).toString(Qt::ISODate));
        exec("DELETE FROM quantitytags WHERE quantity_id=900");
        exec("DELETE FROM productinstances WHERE product_id=9");
        exec("DELETE FROM quantityproducts WHERE quantity_id=900");
        exec("DELETE FROM products WHERE product_id=9");
        exec("DELETE FROM locations WHERE location_id=9");
    }

    // Bands in whole local days, as Newest Age counts them: an item made on
    // the day a band's months back fall on counts in one band, the older,
    // whatever its time; one item at each bound, counted back from a fixed
    // clock by hand.
    void bandBounds_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<int>("band"); // month, 1-2, 2-3, 3-6, 6-9, 9-12, over a year
        // One second short of a full month by the clock, yet on the same calendar day as the
        // bound, so it belongs to band 1. Comparing times instead of days would put it in band 0.
        QTest::newRow("later on the day a month back") << "2026-05-15 10:00:01" << 1;
        // Midnight is the first moment of the younger band: 15 May is the bound itself, 16 May is
        // already less than a month back from 15 June.
        QTest::newRow("the day after a month back") << "2026-05-16 00:00:00" << 0;
        QTest::newRow("one month") << "2026-05-15 10:00:00" << 1;
        QTest::newRow("two months") << "2026-04-15 10:00:00" << 2;
        QTest::newRow("three months") << "2026-03-15 10:00:00" << 3;
        QTest::newRow("six months") << "2025-12-15 10:00:00" << 4;
        QTest::newRow("nine months") << "2025-09-15 10:00:00" << 5;
        QTest::newRow("twelve months") << "2025-06-15 10:00:00" << 6;
        QTest::newRow("later on the day twelve months back") << "2025-06-15 10:00:01" << 6;
        QTest::newRow("the day after twelve months back") << "2025-06-16 00:00:00" << 5;
    }
    void bandBounds()
    {
        QFETCH(QString, created);
        QFETCH(int, band);
        // The clock has to be fixed before reset(), which counts the bands back from it. With UTC
        // as the local zone the local day is 15 June 2026.
        RavelClock::setNowMs(QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (8, 'Bounds', 800)");
        exec("INSERT INTO products (product_id, title, created) VALUES (8, 'Bound', '2020-01-02 03:04:05')");
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (800, 8, 1)");
        exec(QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, created) VALUES (80, 8, '%1')")
                 .arg(created));
        exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (800, 80, 0)");
        ReportStockAge m;
        m.setLocationID(8);
        m.reset();
        // The system clock comes back before the first comparison, because a failing QCOMPARE
        // returns at once and would leave the fixed time in force for later tests.
        RavelClock::useSystemTime();
        // The texts are listed from youngest to oldest, so the position in this list is the band
        // number given in the data rows.
        const QStringList texts{m.stock_month(), m.stock_12month(), m.stock_23month(), m.stock_36month(),
                                m.stock_69month(), m.stock_912month(), m.stock_year()};
        QStringList expected;
        // All seven texts are checked, so an item counted in two bands, or in none, fails as well.
        // With a single item its band reads 100%.
        for (int i = 0; i < 7; ++i)
            expected << (i == band ? "1 Products (100%)" : "0 Products (0%)");
        QCOMPARE(texts, expected);
        exec("DELETE FROM quantitytags WHERE quantity_id=800");
        exec("DELETE FROM productinstances WHERE product_id=8");
        exec("DELETE FROM quantityproducts WHERE quantity_id=800");
        exec("DELETE FROM products WHERE product_id=8");
        exec("DELETE FROM locations WHERE location_id=8");
    }

    // Location 2 has five units of stock but no tagged items, so every share is taken of a total
    // of 0. It must come out as 0% and as a finite chart value, not as NaN.
    void locationWithoutTagsIsFinite()
    {
        ReportStockAge m;
        m.setLocationID(2);
        m.reset();
        QCOMPARE(m.rowCount(), 1);
        for (const QString &t : {m.stock_month(), m.stock_12month(), m.stock_23month(), m.stock_36month(),
                                 m.stock_69month(), m.stock_912month(), m.stock_year()})
            QCOMPARE(t, QString("0 Products (0%)"));
        QCOMPARE(m.chartdata().size(), 7);
        for (const QVariant &v : m.chartdata())
            QVERIFY(std::isfinite(v.toMap().value("value").toFloat()));
    }

    void shareTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("total");
        QTest::addColumn<QString>("text");
        // The percentage is written with at most six significant digits and no trailing zeros: 100
        // / 3 becomes 33.3333 and 50 stays 50.
        QTest::newRow("third") << 1 << 3.0f << "1 Products (33.3333%)";
        QTest::newRow("half") << 1 << 2.0f << "1 Products (50%)";
        QTest::newRow("all") << 4 << 4.0f << "4 Products (100%)";
        QTest::newRow("empty") << 0 << 0.0f << "0 Products (0%)";
    }
    void shareTexts()
    {
        QFETCH(int, count);
        QFETCH(float, total);
        QFETCH(QString, text);
        // bandText() is static and takes the count and the total as arguments, so these rows need
        // no model and no location.
        QCOMPARE(ReportStockAge::bandText(count, total), text);
    }

    void locationZeroKeepsBandsAndEmptiesChart()
    {
        ReportStockAge m;
        m.setLocationID(1);
        m.reset();
        // The spies start after the first load, so they count only what the run for location 0
        // emits.
        QSignalSpy chart(&m, &ReportStockAge::chartdataChanged);
        QSignalSpy month(&m, &ReportStockAge::stock_monthChanged);
        m.setLocationID(0);
        m.reset();
        QVERIFY(m.chartdata().isEmpty());
        QCOMPARE(chart.count(), 0);
        QCOMPARE(month.count(), 0);
        // The text still comes from location 1: a run for location 0 empties the chart list but
        // leaves the band texts alone, and neither change is signalled.
        QCOMPARE(m.stock_month(), QString("1 Products (50%)"));
    }

    void writesAndSelection()
    {
        ReportStockAge m;
        QSignalSpy loc(&m, &ReportStockAge::locationIDChanged);
        QSignalSpy band(&m, &ReportStockAge::stock_12monthChanged);
        m.setLocationID(1);
        m.setLocationID(1);
        // The setter does not compare with the old value, so writing 1 twice emits twice.
        QCOMPARE(loc.count(), 2);
        QCOMPARE(m.rowCount(), 0); // writing does not reload
        m.setStock_12month("_");
        QCOMPARE(band.count(), 1);

        // The selection behaves as a set: selecting 7 twice is undone by one deselect, and
        // deselecting 8, which was never selected, has no effect on 7. It also outlives reset().
        m.selectProductWithID("7");
        m.selectProductWithID("7");
        m.deselectProductWithID("8");
        m.reset();
        QVERIFY(m.containsProduct("7"));
        m.deselectProductWithID("7");
        QVERIFY(!m.containsProduct("7"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class.
RAVEL_TEST_MAIN(TestReportStockAge)
#include "tst_reportstockage.moc"
