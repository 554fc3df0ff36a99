// The figures of the report models against a small store history of our
// own, each expected figure computed here from the fixture's rows: sales
// around local midnight on the day of the device's zone, brand sales as
// units times price, per-day figures over a range's days, shares of the
// same figure's total, an empty comparison's 0 % and amounts exported to
// the cent. Runs in the zone of TZ (CTest runs it west and east of UTC);
// without one it takes a zone west of UTC.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/tableexport.h"
#include "models/movements/ordersmodel.h"
#include "models/products/productfiltermodel.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtMath>

#include <ctime>

using SqlTest::exec;

namespace {

// Runs during static initialisation, before any test asks for a local time, so that the whole
// program works in one zone. A TZ already set is kept; tzset() makes the C library take up the
// value.
const bool kZone = [] {
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "America/New_York");
    tzset();
    return true;
}();

struct Product
{
    int id;
    int brand;
    double price;
};
// 84.63 and 7.99 have no exact binary form, so sums of them show whether amounts are rounded to
// the cent.
const QList<Product> kProducts{{1, 1, 12.5}, {2, 1, 84.63}, {3, 2, 7.99}};

// Day and time are local, as the expected figures are grouped by local day; utc() converts them
// when the row is stored.
struct Sale
{
    int location;
    QDate day; // local
    QTime time; // local
    QList<QPair<int, int>> lines; // product, units
};
// Sales at 23:30 and 00:30 local on both sides of 29 December.
const QList<Sale> kSales{
    {1, QDate(2026, 12, 28), QTime(23, 30), {{1, 2}}},
    {1, QDate(2026, 12, 29), QTime(0, 30), {{2, 3}, {3, 1}}},
    {1, QDate(2026, 12, 29), QTime(23, 30), {{3, 4}}},
    {1, QDate(2026, 12, 30), QTime(0, 30), {{1, 1}}},
    {2, QDate(2026, 12, 29), QTime(12, 0), {{2, 1}}},
};

// Pick-ups at store 1 at local noon: day 24 + n has n + 1 of product 1.
const QDate kFirstPickupDay(2026, 12, 24);

// Gives the form in which the database keeps times. In New York, 23:30 on 28 December becomes
// 2026-12-29 04:30:00, a different calendar day from the local one.
QString utc(const QDate &day, const QTime &time)
{
    return QDateTime(day, time, Qt::LocalTime).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double priceOf(int product)
{
    for (const Product &p : kProducts)
        if (p.id == product)
            return p.price;
    return 0;
}

// Returns 0 for an unknown product, which equals no brand in the fixture. In revenue() a brand
// argument of 0 means any brand.
int brandOf(int product)
{
    for (const Product &p : kProducts)
        if (p.id == product)
            return p.brand;
    return 0;
}

// Both ends of the range are included, and the comparison uses the sale's local day.
bool inRange(const Sale &s, int location, const QDate &first, const QDate &last)
{
    return s.location == location && s.day >= first && s.day <= last;
}

// Product 0 stands for all products. Location 1 on 29 December gives 3 + 1 + 4 = 8 units from two
// orders.
qint64 units(int location, const QDate &first, const QDate &last, int product = 0)
{
    qint64 n = 0;
    for (const Sale &s : kSales)
        if (inRange(s, location, first, last))
            for (const auto &l : s.lines)
                if (product == 0 || l.first == product)
                    n += l.second;
    return n;
}

// A brand or product of 0 puts no limit on it, and when both are given a line has to match both.
// Location 1 on 29 December gives 3 x 84.63 + 5 x 7.99 = 293.84.
double revenue(int location, const QDate &first, const QDate &last, int brand = 0, int product = 0)
{
    double sum = 0;
    for (const Sale &s : kSales)
        if (inRange(s, location, first, last))
            for (const auto &l : s.lines)
                if ((brand == 0 || brandOf(l.first) == brand) && (product == 0 || l.first == product))
                    sum += l.second * priceOf(l.first);
    return sum;
}

// The filter belongs to the owner object and is deleted with it in cleanup(), so tests can create
// filters inline without keeping track of them.
ProductFilterModel *filter(QObject *owner, const QString &location, const QDate &first, const QDate &last)
{
    auto *f = new ProductFilterModel();
    f->setParent(owner);
    f->setRangestart(first);
    f->setRangeend(last);
    f->setLocation(location);
    return f;
}

// Takes the base class so that it serves every report model. An unknown name falls back to key 0,
// Qt::DisplayRole.
QVariant role(const QAbstractItemModel &m, int row, const QByteArray &name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

} // namespace

class TestReportFigures : public QObject
{
    Q_OBJECT

    QObject *m_owner = nullptr;

    // The table models load in the background. Waiting this way keeps the event loop running so
    // that their results can arrive, and gives false after ten seconds.
    bool waitReady(ReportTableModel &m) { return QTest::qWaitFor([&] { return m.dataready() && !m.loading(); }, 10000); }

private slots:
    void initTestCase()
    {
        QVERIFY(kZone);
        QVERIFY(TestEnv::createDatabase());
        // Nothing below inserts calendar rows, so the new database has to bring them along.
        QVERIFY(SqlTest::number("SELECT COUNT(*) FROM calendar_table") > 3000);
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Store A', 100, 0), (2, 'Store B', 200, 0)");
        // Device 12 gets no pick-ups, which makes store 2 the empty side of the comparisons.
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2)");
        exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Bolt')");
        for (const Product &p : kProducts)
            exec("INSERT INTO products (product_id, title, sku, brand_id, category_id, manufacturer_id, price, image, status) "
                 "VALUES (?, ?, ?, ?, 1, 1, ?, '', 0)",
                 {p.id, QStringLiteral("P%1").arg(p.id), QStringLiteral("S%1").arg(p.id), p.brand, p.price});
        // The five orders get the sets 501 to 505, clear of the stores' own sets 100 and 200,
        // because sold lines and stock share one table.
        int set = 500;
        for (const Sale &s : kSales) {
            ++set;
            exec("INSERT INTO orders (location_id, quantity_id, saledate, created, status) VALUES (?, ?, ?, ?, 0)",
                 {s.location, set, utc(s.day, s.time), utc(s.day, s.time)});
            for (const auto &l : s.lines)
                exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)", {set, l.first, l.second});
        }
        // Every pick-up below uses this one item, so all of them count for product 1 and brand
        // Acme.
        exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (1, 1, 0, '2026-01-01 10:00:00')");
        int pickup = 0;
        // Seven days with 1 to 7 pick-ups make 28 in all. The pick-up counter runs on across the
        // days to keep its ids unique, while each day has one interaction.
        for (int n = 0; n < 7; ++n) {
            const QDate d = kFirstPickupDay.addDays(n);
            exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (?, 11, ?, ?, 60)",
                 {n + 1, utc(d, QTime(12, 0)), utc(d, QTime(12, 5))});
            for (int k = 0; k <= n; ++k)
                exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, duration) "
                     "VALUES (?, ?, 1, ?, ?, 10)",
                     {++pickup, n + 1, utc(d, QTime(12, 1)), utc(d, QTime(12, 2))});
        }
    }

    void init() { m_owner = new QObject; }
    // Runs once the test function has returned, when the models on its stack are gone, so no model
    // outlives the filters it was given.
    void cleanup()
    {
        delete m_owner;
        m_owner = nullptr;
    }

    // The ranges of each model: one local day on either side of midnight,
    // and several days.
    void salesByLocalDay_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Store 1 sold 2 units on the 28th, 8 on the 29th and 1 on the 30th. Grouping by the UTC
        // day would move the sales near midnight to a neighbouring day and change these figures.
        QTest::newRow("28 December") << QDate(2026, 12, 28) << QDate(2026, 12, 28);
        QTest::newRow("29 December") << QDate(2026, 12, 29) << QDate(2026, 12, 29);
        QTest::newRow("30 December") << QDate(2026, 12, 30) << QDate(2026, 12, 30);
        QTest::newRow("28 to 30") << QDate(2026, 12, 28) << QDate(2026, 12, 30);
        QTest::newRow("29 to 30") << QDate(2026, 12, 29) << QDate(2026, 12, 30);
    }

    void salesByLocalDay()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);

        // the overview's units sold and their per-day figure
        ReportSummaryModel summary(nullptr, filter(m_owner, "location:1", first, last), filter(m_owner, "location:2", first, last));
        QVERIFY(QTest::qWaitFor([&] { return summary.dataready(); }, 10000));
        const qint64 sold = units(1, first, last);
        QCOMPARE(summary.data().value("sold1").toLongLong(), sold);
        QCOMPARE(summary.data().value("sold2").toLongLong(), units(2, first, last));
        // The average is compared as text with three decimals: 11 units from the 28th to the 30th
        // give 3.667.
        QCOMPARE(summary.data().value("avgsold1").toString(),
                 QString::number(double(sold) / double(first.daysTo(last) + 1), 'f', 3));

        // the daily sales chart: every day of the range, on its local day
        ReportTableModel chart(m_owner, "saleschart", filter(m_owner, "location:1", first, last),
                               filter(m_owner, "location:2", first, last));
        QVERIFY(waitReady(chart));
        // Days without a sale need a row too. Store 2 sold nothing on the 28th and must show 0
        // there, not a gap.
        QCOMPARE(chart.rowCount(), int(first.daysTo(last) + 1));
        for (int i = 0; i < chart.rowCount(); ++i) {
            const QVariantMap row = chart.get(i);
            const QDate d = QDate::fromString(row.value("date").toString(), Qt::ISODate);
            QCOMPARE(d, first.addDays(i));
            QCOMPARE(row.value("total1").toLongLong(), units(1, d, d));
            QCOMPARE(row.value("total2").toLongLong(), units(2, d, d));
        }

        // the products' sales table
        ReportTableModel table(m_owner, "sales", filter(m_owner, "location:1", first, last), filter(m_owner, "location:2", first, last));
        QVERIFY(waitReady(table));
        // Keyed by SKU, so the order of the rows does not matter. A product sold at neither store
        // must be absent: on the 30th only S1 remains.
        QMap<QString, qint64> got, expected;
        for (int i = 0; i < table.rowCount(); ++i)
            got.insert(table.get(i).value("sku").toString(), table.get(i).value("total1").toLongLong());
        for (const Product &p : kProducts)
            if (units(1, first, last, p.id) > 0 || units(2, first, last, p.id) > 0)
                expected.insert(QStringLiteral("S%1").arg(p.id), units(1, first, last, p.id));
        QCOMPARE(got, expected);

        // brand comparison's sales: units times price for every line
        ReportSales brands;
        brands.setLocationIDFirst(1);
        brands.setLocationIDSecond(2);
        brands.setStartDate(first);
        brands.setEndDate(last);
        brands.reset();
        QMap<QString, double> brandGot, brandExpected;
        for (int r = 0; r < brands.rowCount(); ++r)
            brandGot.insert(role(brands, r, "Brand").toString(), role(brands, r, "Total Sale (Location 1)").toDouble());
        // A brand without sales at store 1 is left out. The sum is rounded to the cent, as in
        // 253.89 for Acme and 39.95 for Bolt on the 29th.
        for (int b : {1, 2})
            if (revenue(1, first, last, b) > 0)
                brandExpected.insert(b == 1 ? "Acme" : "Bolt", qRound64(revenue(1, first, last, b) * 100) / 100.0);
        QCOMPARE(brandGot, brandExpected);
        for (int r = 0; r < brands.rowCount(); ++r)
            if (role(brands, r, "Brand").toString() == "Acme")
                QCOMPARE(role(brands, r, "Total Sale (Location 2)").toDouble(), revenue(2, first, last, 1));

        // the product interaction and sales report's sales chart
        ReportProductInteraction pi;
        pi.setLocationIDFirst(1);
        pi.setLocationIDSecond(2);
        pi.setStartDate(first);
        pi.setEndDate(last);
        // The chart is read straight after the setters; unlike ReportSales above, this report gets
        // no reset() call.
        const QVariantMap sales = pi.chartsales();
        const QVariantList labels = sales.value("labels").toList();
        const QVariantList data1 = sales.value("datasets").toList().at(0).toMap().value("data").toList();
        QCOMPARE(labels.size(), int(first.daysTo(last) + 1));
        for (int i = 0; i < labels.size(); ++i) {
            const QDate d = first.addDays(i);
            QCOMPARE(labels.at(i).toString(), d.toString(Qt::ISODate));
            // The chart shows whole amounts, rounded and not cut off: 293.84 becomes 294, and the
            // 12.5 of the 30th becomes 13.
            QCOMPARE(data1.at(i).toInt(), qRound(revenue(1, d, d)));
        }
    }

    // The local day of a stored time, through the days around each change
    // of offset of this zone's year, against Qt's local time.
    void localDayAcrossOffsetChanges()
    {
        QDate from(2026, 1, 1);
        QList<QDate> changes;
        // A day is taken when its midnight and the next have different UTC offsets, meaning that
        // the change falls within it. For New York in 2026 these are 8 March and 1 November.
        for (QDate d = from; d.year() == 2026; d = d.addDays(1))
            if (QDateTime(d, QTime(0, 0)).offsetFromUtc() != QDateTime(d.addDays(1), QTime(0, 0)).offsetFromUtc())
                changes << d;
        // An ordinary day is always added, so the loop below also tests something in a zone
        // without changes.
        changes << QDate(2026, 12, 29);
        QSqlQuery q;
        for (const QDate &d : qAsConst(changes)) {
            const QDate first = d.addDays(-1), last = d.addDays(1);
            // The expression is built for a span of three days with the change in the middle, so
            // it has to handle both offsets.
            const QString expr = ReportDays::localDay("t", first, last);
            const qint64 start = QDateTime(first, QTime(0, 0)).toSecsSinceEpoch();
            // The end is the midnight after the last day, which makes that whole day part of the
            // check.
            const qint64 end = QDateTime(last.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
            // Stepping through absolute seconds visits a repeated hour twice and never lands in a
            // skipped one. Quarter-hour steps also meet midnights in zones whose offset is not a
            // full hour.
            for (qint64 s = start; s < end; s += 15 * 60) {
                const QString t = QDateTime::fromSecsSinceEpoch(s, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss");
                // The inner query names the time t, the column name the expression was built with.
                QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM (SELECT '%2' AS t)").arg(expr, t)) && q.next());
                QCOMPARE(q.value(0).toString(), QDateTime::fromSecsSinceEpoch(s).date().toString(Qt::ISODate));
            }
            // The start of a local day is given as UTC text: for 29 December in New York,
            // 2026-12-29 05:00:00.
            QCOMPARE(ReportDays::dayStart(d), QDateTime(d, QTime(0, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss"));
        }
    }

    // The orders list shows each sale's local time, as its page does.
    void ordersListShowsLocalTime()
    {
        OrdersModel m;
        m.setLocation_id(1);
        QStringList got, expected;
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.data(m.index(r, 0), m.roleNames().key("saledate")).toString();
        for (const Sale &s : kSales)
            if (s.location == 1)
                expected << QDateTime(s.day, s.time, Qt::LocalTime).toString(Qt::TextDate);
        // These texts begin with the weekday and do not sort by time. Sorting both lists compares
        // their content and leaves the order of the orders open.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    // Brand interactions per day count the range's days inclusive.
    void interactionsPerDay_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("1 day") << 1;
        QTest::newRow("2 days") << 2;
        QTest::newRow("7 days") << 7;
    }

    void interactionsPerDay()
    {
        QFETCH(int, days);
        const QDate last = kFirstPickupDay.addDays(6);
        // The range always ends on 30 December and reaches back: 7 days start on the 24th, 1 day
        // on the 30th itself.
        const QDate first = last.addDays(1 - days);
        int pickups = 0;
        // Adds up n + 1 for each day in the range. Two days give 6 + 7 = 13, or 6.5 a day;
        // dividing by the plain date difference would give 13.
        for (QDate d = first; d <= last; d = d.addDays(1))
            pickups += int(kFirstPickupDay.daysTo(d)) + 1;
        ReportInteraction m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(first);
        m.setEndDate(last);
        m.reset();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(role(m, 0, "Interactions Total (Location 1)").toInt(), pickups);
        QCOMPARE(role(m, 0, "Avg. Interactions Per Day (Location 1)").toFloat(), float(pickups) / float(days));

        ReportSummaryModel summary(nullptr, filter(m_owner, "location:1", first, last), filter(m_owner, "", first, last));
        QVERIFY(QTest::qWaitFor([&] { return summary.dataready(); }, 10000));
        // The overview must arrive at the same count as the brand report, though it works from
        // filters and not from location ids.
        QCOMPARE(summary.data().value("productinteractions1").toInt(), pickups);
    }

    // A ranking's share is the product's part of the same figure's total in
    // the range; the shares of every product sum to 100 %.
    void rankingShares_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("units") << "topsalesproductsfull";
        QTest::newRow("revenue") << "topprofitproductsfull";
        QTest::newRow("pick-ups") << "topinteractionproductsfull";
    }

    void rankingShares()
    {
        QFETCH(QString, type);
        const QDate first(2026, 12, 28), last(2026, 12, 30);
        ReportTableModel m(m_owner, type, filter(m_owner, "location:1", first, last), filter(m_owner, "location:2", first, last));
        QVERIFY(waitReady(m));
        // The full rankings list every product, also those with a share of 0 %, as products 2 and
        // 3 have for pick-ups.
        QCOMPARE(m.rowCount(), kProducts.size());
        double sum = 0;
        for (int i = 0; i < m.rowCount(); ++i) {
            const QVariantMap row = m.get(i);
            const int product = row.value("product_id").toInt();
            // The total has to be of the same figure as the part. Product 1 has 3 of 11 units,
            // about 27.3 %, but 37.50 of 331.34 in revenue, about 11.3 %.
            double expected = 0;
            if (type == "topsalesproductsfull")
                expected = 100.0 * double(units(1, first, last, product)) / double(units(1, first, last));
            else if (type == "topprofitproductsfull")
                expected = 100.0 * revenue(1, first, last, 0, product) / revenue(1, first, last);
            else
                expected = product == 1 ? 100.0 : 0.0; // the pick-ups of 28 to 30 December are all of product 1
            QVERIFY2(qAbs(row.value("percent1").toDouble() - expected) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 for %3").arg(product).arg(row.value("percent1").toDouble()).arg(expected)));
            sum += row.value("percent1").toDouble();
        }
        // The shares are sums of doubles such as 3 / 11, so they are compared with a small
        // tolerance.
        QVERIFY(qAbs(sum - 100.0) < 1e-6);
    }

    // A comparison without pick-ups gives its groups 0 %, not an empty share.
    void overviewWithoutPickups()
    {
        const QDate first(2026, 12, 24), last(2026, 12, 30);
        ReportTableModel m(m_owner, "brandoverview", filter(m_owner, "location:1", first, last), filter(m_owner, "location:2", first, last));
        QVERIFY(waitReady(m));
        // Bolt had no pick-up at either store and is not listed.
        QCOMPARE(m.rowCount(), 1);
        const QVariantMap row = m.get(0);
        QCOMPARE(row.value("title").toString(), QString("Acme"));
        QCOMPARE(row.value("total1").toInt(), 28);
        QCOMPARE(row.value("percent1").toDouble(), 100.0);
        QCOMPARE(row.value("total2").toInt(), 0);
        QVERIFY(!row.value("percent2").isNull());
        QCOMPARE(row.value("percent2").toDouble(), 0.0);
    }

    // Amounts go out as the table shows them, to the cent.
    void csvAmounts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sales.csv");
        ReportSales brands;
        brands.setLocationIDFirst(1);
        brands.setLocationIDSecond(2);
        brands.setStartDate(QDate(2026, 12, 29));
        brands.setEndDate(QDate(2026, 12, 29));
        brands.reset();
        QVERIFY(TableExport::writeCsv(&brands, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QStringList acme;
        // If the row is missing, the list stays empty and value() gives an empty text, so the
        // comparison fails without reading out of range.
        for (const QString &l : lines)
            if (l.startsWith("Acme,"))
                acme = l.split(',');
        QCOMPARE(acme.value(1), QString("253.89")); // 3 x 84.63
        QCOMPARE(acme.value(2), QString("84.63"));

        // a float cell is written with its own precision
        QStandardItemModel plain(1, 1);
        // The export takes its columns from the role names, so a plain model needs one to have
        // something to write.
        plain.setItemRoleNames({{Qt::UserRole + 1, "amount"}});
        // Widened to double, 252.89f is no longer exactly 252.89; writing it with a double's
        // precision would add stray digits.
        plain.setData(plain.index(0, 0), QVariant(252.89f), Qt::UserRole + 1);
        // The same file is written again and reopened through the same QFile, so it has to be
        // closed first.
        f.close();
        QVERIFY(TableExport::writeCsv(&plain, file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first line is the header, so the amount is on the second, at position 1.
        QCOMPARE(QString::fromUtf8(f.readAll()).split("\r\n").value(1), QString("252.89"));
    }
};

RAVEL_TEST_MAIN(TestReportFigures)
#include "tst_reportfigures.moc"
