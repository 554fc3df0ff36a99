// Report tables, summary and generator against a small fixture: two stores
// with a display device each, pick-ups, orders and tagged stock dated
// relative to today.

#include "framesdata/framesdataapi.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/core/logsafe.h"
#include "app/ravelhelper.h"
#include "models/products/productfiltermodel.h"
#include "models/reports/reportgeneratormodel.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"
#include "models/stock/productquantitytablemodel.h"

#include <QtCharts/QLineSeries>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

using SqlTest::exec;

namespace {

// Builds the text form the fixture stores, date first and then time, so day(2) run on 10 March
// gives 8 March at 10:00:00. With the time of day fixed, the age in days alone decides which
// calendar day a row belongs to.
QString day(int daysAgo, const char *time = "10:00:00")
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

// Same date text as day() without the time; dailyChart compares it with the "date" value of a
// chart row.
QString date(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate);
}

// Last ids handed out. They are inserted as explicit keys, so they may only restart from 0 once
// both tables have been emptied, as baseFixture does. brandPickups empties the tables too but lets
// the numbers run on.
int g_pickup = 0;
int g_interaction = 0;

// Returns the new session's id, which pickup() needs to attach its rows. The duration is stored as
// passed and not worked out from start and end: all sessions end at 10:05:00, yet the fixture uses
// 120 and 60 seconds.
int interaction(int device, int daysAgo, int duration)
{
    ++g_interaction;
    exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (?, ?, ?, ?, ?)",
         {g_interaction, device, day(daysAgo), day(daysAgo, "10:05:00"), duration});
    return g_interaction;
}

// The product number goes into productinstance_id. That works only because baseFixture gives each
// product one item with the same id, so callers must stay within 1 to 8.
void pickup(int interactionId, int product, int daysAgo, int duration)
{
    ++g_pickup;
    exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, duration) "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {g_pickup, interactionId, product, day(daysAgo), day(daysAgo, "10:01:00"), duration});
}

// A sale at a location: one stock set with the units of each product.
void order(int location, int quantity, int daysAgo, const QList<QPair<int, int>> &units)
{
    // The stock set id links the sale to its units. Callers pass 501 and 502, apart from the
    // stores' own sets 100 and 200, so units sold don't mix with units in stock.
    exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES (?, ?, ?)", {location, quantity, day(daysAgo)});
    for (const auto &u : units)
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)", {quantity, u.first, u.second});
}

// Both ends of the range count, so the defaults (10 days ago to today) cover 11 days; several
// expected values divide by or count those 11. The owner deletes the filter.
ProductFilterModel *makeFilter(QObject *owner, const QString &location, int fromDaysAgo = 10, int toDaysAgo = 0)
{
    auto *f = new ProductFilterModel();
    f->setParent(owner);
    f->setRangestart(QDate::currentDate().addDays(-fromDaysAgo));
    f->setRangeend(QDate::currentDate().addDays(-toDaysAgo));
    f->setLocation(location);
    return f;
}

// One row's values for the given keys.
QVariantList pick(const QVariantMap &row, const QStringList &keys)
{
    QVariantList out;
    for (const QString &k : keys)
        out << row.value(k);
    return out;
}

QList<QVariantList> rowsOf(ReportTableModel &m, const QStringList &keys)
{
    QList<QVariantList> out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << pick(m.get(i), keys);
    return out;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around every test and
// every row of its _data function. Each run therefore starts from the same fixture and may change
// the tables. Models are built on the stack over filters owned by m_owner, load asynchronously,
// and are read after a wait that runs the event loop.
class TestReportTables : public QObject
{
    Q_OBJECT

private:
    // Owns the filters and series of one test run. Models on the stack go out of scope before
    // cleanup() deletes this object, so the filters outlive the models that use them.
    QObject *m_owner = nullptr;

    // Runs the event loop until the model is idle with data, for at most 10 seconds. If that is
    // already so it returns at once, so calling it after a change relies on the change having
    // raised loading() straight away; requestCycle checks this for the constructor.
    bool waitReady(ReportTableModel &m)
    {
        return QTest::qWaitFor([&] { return m.dataready() && !m.loading(); }, 10000);
    }

    // Brands 1..groups each picked up (groups - i + 1) times at store 1.
    void brandPickups(int groups)
    {
        // The fixture's own pick-ups have to go first, or P1 and P2 would add to the counts of
        // Brands 1 and 2.
        exec("DELETE FROM interactionproducts");
        exec("DELETE FROM interactions");
        // Device 11 stands in store 1 and yesterday lies inside makeFilter's default range, so a
        // "location:1" filter sees every pick-up added here.
        const int it = interaction(11, 1, 60);
        // Product b belongs to Brand b, so b serves as both, and groups can be 8 at most. No two
        // brands tie: with 8 groups the counts run 8, 7, 6, 5, 4, 3, 2, 1, which fixes the
        // ranking.
        for (int b = 1; b <= groups; ++b)
            for (int n = 0; n < groups - b + 1; ++n)
                pickup(it, b, 1, 5);
    }

    // Refills the tables from nothing before every test row. calendar_table, the address table and
    // the store group tables are not touched here; a test that changes those has to tidy up
    // itself.
    void baseFixture()
    {
        // A table name cannot be bound as a statement parameter, so it is put into the text; the
        // names come from this fixed list alone.
        for (const char *t : {"products", "brands", "categories", "manufacturers", "locations", "devices", "interactions",
                              "interactionproducts", "orders", "quantityproducts", "quantitytags", "productinstances",
                              "productpricegroups", "productprices", "productfields", "productfieldvalues", "productfieldproducts"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        g_pickup = g_interaction = 0;
        // quantity_id names the stock set a store holds. The tagged items further down go into set
        // 100, which leaves store 2 without tagged stock.
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Store A', 100, 0), (2, 'Store B', 200, 0)");
        // A session belongs to a store only through its device: 11 means store 1 and 12 means
        // store 2.
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2)");
        // Product, brand and item share the number i, which pickup() and brandPickups() depend on.
        // The price is 2.5 * i, so P1 costs 2.5 and P4 costs 10.0, the figures behind the profit
        // ranking. The items made here carry no quantity tag and so stay out of the stock age
        // counts.
        for (int i = 1; i <= 8; ++i) {
            exec("INSERT INTO brands (brand_id, title) VALUES (?, ?)", {i, QStringLiteral("Brand %1").arg(i)});
            exec("INSERT INTO products (product_id, title, sku, brand_id, category_id, manufacturer_id, price, image, status) "
                 "VALUES (?, ?, ?, ?, 1, 1, ?, ?, 0)",
                 {i, QStringLiteral("P%1").arg(i), QStringLiteral("S%1").arg(i), i, 2.5 * i, QString()});
            // One item per product (its id is the product's) for the pick-ups.
            exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (?, ?, 0, ?)", {i, i, day(500)});
        }
        exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')");
        exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker')");

        // Store 1: P1 three times (10, 20, 30 s), P2 once (40 s); store 2:
        // P1 once (50 s), P3 twice (5 s each).
        const int a = interaction(11, 2, 120);
        // The durations make sum and mean differ: P1 has a sum of 60 and a mean of 20, while all
        // four pick-ups together average 100 / 4 = 25. Each figure is expected by a different
        // report.
        pickup(a, 1, 2, 10);
        pickup(a, 1, 2, 20);
        pickup(a, 1, 2, 30);
        pickup(a, 2, 2, 40);
        // Store 2's session is a day older than store 1's, so the daily chart shows the two
        // stores' peaks in different rows. Its pick-ups average (50 + 5 + 5) / 3 = 20.
        const int b = interaction(12, 3, 60);
        pickup(b, 1, 3, 50);
        pickup(b, 3, 3, 5);
        pickup(b, 3, 3, 5);

        // Sales are dated yesterday, when there were no sessions, so a one-day summary has units
        // sold but no interactions. P4 is sold without ever being picked up, and P2 is picked up
        // but not sold.
        order(1, 501, 1, {{1, 2}, {4, 1}});
        order(2, 502, 1, {{3, 5}});

        // Tagged stock at store 1 only: two new items, one 20 days old, one
        // 400 days old.
        const QList<QPair<int, int>> items{{101, 0}, {102, 0}, {103, 20}, {104, 400}};
        // All four items are P1, with ids from 101 up to stay clear of the items 1 to 8. By age
        // they split 2, 1 and 1, so the newest group holds 50 percent.
        for (const auto &it : items) {
            exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (?, 1, 0, ?)", {it.first, day(it.second)});
            exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (100, ?, 0)", {it.first});
        }
    }

private slots:
    void initTestCase()
    {
        // If a check in initTestCase fails, Qt Test runs none of the tests, so a missing database
        // shows up once and not as a failure in each test.
        QVERIFY(TestEnv::createDatabase());
        // Charts take their days from calendar_table, which baseFixture doesn't fill, so the rows
        // must already be there once the database is created.
        QVERIFY(SqlTest::number("SELECT COUNT(*) FROM calendar_table") > 3000);
    }

    // Called again for each data row, not just for each test function.
    void init()
    {
        baseFixture();
        m_owner = new QObject;
    }

    // Runs even when a failed check made the test return early, so filters and series are released
    // in that case too.
    void cleanup()
    {
        delete m_owner;
        m_owner = nullptr;
    }

    void productTables_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<QVariantList>>("expected"); // sku, total1, total2
        // P3 is picked up at store 2 only
        const QList<QVariantList> interactions{{"S1", 3, 1}, {"S2", 1, 0}, {"S3", 0, 2}};
        // Both types count pick-ups per product and must give the same rows in the same order.
        QTest::newRow("interactions") << "interactions" << interactions;
        QTest::newRow("productinteractions") << "productinteractions" << interactions;
        // Mean seconds per pick-up: S1 at store 1 is (10 + 20 + 30) / 3 = 20 and at store 2 is 50
        // / 1. The "topdurationproducts" ranking expects the sum, 60, for the same pick-ups.
        QTest::newRow("duration") << "duration" << QList<QVariantList>{{"S1", 20, 50}, {"S2", 40, 0}, {"S3", 0, 5}};
        // filter-2-only sales come last
        QTest::newRow("sales") << "sales" << QList<QVariantList>{{"S1", 2, 0}, {"S4", 1, 0}, {"S3", 0, 5}};
    }

    void productTables()
    {
        QFETCH(QString, type);
        QFETCH(QList<QVariantList>, expected);
        // Given a type and both filters, the constructor starts the load itself, so waiting is all
        // that is left to do.
        ReportTableModel m(m_owner, type, makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        QList<QVariantList> got;
        for (int i = 0; i < m.rowCount(); ++i) {
            const QVariantMap r = m.get(i);
            // toInt() turns a null total into 0, so this table does not tell a null from a zero;
            // stockAge checks that difference with isNull().
            got << QVariantList{r.value("sku").toString(), r.value("total1").toInt(), r.value("total2").toInt()};
        }
        QCOMPARE(got, expected);
        QCOMPARE(m.count(), expected.size());
        // the role interface: brand found, category not selected
        const QHash<int, QByteArray> roles = m.roleNames();
        // Finds the role number by name, the reverse of what roleNames() maps.
        QCOMPARE(m.data(m.index(0, 0), roles.key("brand")).toString(), QStringLiteral("Brand 1"));
        // Were there no role of that name, key() would return 0, which is Qt::DisplayRole, and
        // that must give no value either.
        QVERIFY(!m.data(m.index(0, 0), roles.key("category")).isValid());
        QVERIFY(!m.data(m.index(0, 0), 9999).isValid());
        // Rows just before the first and just after the last give an empty map, so callers may
        // read past either end.
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(m.count()).isEmpty());
    }

    void dailyChart()
    {
        // The ranges overlap only in part: filter 1 covers days 5 to 0 and filter 2 covers days 8
        // to 3, six days each. Together they span days 8 to 0, which makes 9 rows.
        auto *f1 = makeFilter(m_owner, "location:1", 5, 0);
        auto *f2 = makeFilter(m_owner, "location:2", 8, 3);
        // Set up through the setters here, so that the series are in place before the type and
        // filters allow a load to start. One is passed as a line and the other as points, so both
        // kinds of property are used.
        ReportTableModel m(m_owner);
        auto *line1 = new QLineSeries(m_owner);
        auto *line2 = new QLineSeries(m_owner);
        m.setFilter1seriesline(line1);
        m.setFilter2seriespoints(line2);
        m.setReporttype("productinteractionschart");
        m.setFilter1(f1);
        m.setFilter2(f2);
        QVERIFY(waitReady(m));
        // the window runs from the earlier start to the later end
        QCOMPARE(m.rowCount(), 9);
        QCOMPARE(m.get(0).value("date").toString(), date(8));
        QCOMPARE(m.get(8).value("date").toString(), date(0));
        // Row i stands for 8 - i days ago, so row 6 is two days ago with store 1's four pick-ups,
        // and row 5 is three days ago with store 2's three.
        QCOMPARE(m.get(6).value("total1").toInt(), 4); // two days ago, store 1
        QCOMPARE(m.get(5).value("total2").toInt(), 3); // three days ago, store 2
        // The combined chart has a label for each of the 9 days and one dataset per filter, while
        // chartdata1 and chartdata2 keep to the 6 days of their own filter.
        QCOMPARE(m.chartdata().value("labels").toList().size(), 9);
        QCOMPARE(m.chartdata().value("datasets").toList().size(), 2);
        QCOMPARE(m.chartdata1().value("labels").toList().size(), 6);
        QCOMPARE(m.chartdata2().value("labels").toList().size(), 6);
        QCOMPARE(line1->count(), 6);
        QCOMPARE(line2->count(), 6);
        // A point's x is local midnight of its day in milliseconds. It is held as a double, which
        // represents such values exactly, so the cast loses nothing.
        QCOMPARE(qint64(line1->at(0).x()), QDateTime(QDate::currentDate().addDays(-5), QTime(0, 0)).toMSecsSinceEpoch());
    }

    void stockAge_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QStringList>("colours");
        // Six colours for each palette, one per age group, in row order from the youngest to the
        // oldest.
        QTest::newRow("lightblue") << "lightblue" << QStringList{"#001830", "#0b4669", "#2b6f92", "#2f89aa", "#52a9c5", "#74d9eb"};
        QTest::newRow("green") << "green" << QStringList{"#07423c", "#04574f", "#177871", "#349b97", "#73c5af", "#a5dfc9"};
        // a name that matches only ignoring case selects the default list
        QTest::newRow("Green") << "Green" << QStringList{"#ff0000", "#ffbf00", "#a7bf8f", "#00cccc", "#00238c", "#ff8080"};
    }

    void stockAge()
    {
        QFETCH(QString, palette);
        QFETCH(QStringList, colours);
        ReportTableModel m(m_owner);
        // Chosen before the type and filters, so the rows already have their colours when the
        // first load is published.
        m.setChartpalette(palette);
        m.setReporttype("stockagechart");
        m.setFilter1(makeFilter(m_owner, "location:1"));
        m.setFilter2(makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Every age group has a row, including empty ones: the four items fall into only three of
        // the six groups.
        QCOMPARE(m.rowCount(), 6);
        QStringList got;
        for (int i = 0; i < 6; ++i)
            got << m.get(i).value("colour").toString();
        QCOMPARE(got, colours);
        QCOMPARE(m.get(0).value("agegroup").toString(), QStringLiteral("Less than 1 week old"));
        QCOMPARE(m.get(0).value("total1").toInt(), 2);
        // Two of store 1's four items are new: 2 / 4 = 50 percent.
        QCOMPARE(m.get(0).value("percent1").toDouble(), 50.0);
        // Row 1 holds the item that is 20 days old, and row 5, the last group, the one that is 400
        // days old.
        QCOMPARE(m.get(1).value("total1").toInt(), 1);
        QCOMPARE(m.get(5).value("total1").toInt(), 1);
        // store 2 holds no stock: totals 0, shares null
        QCOMPARE(m.get(0).value("total2").toInt(), 0);
        QVERIFY(m.get(0).value("percent2").isNull());
        QCOMPARE(m.piechartdata().size(), 6);
        // The second filter is set, so its list has all six entries although the store is empty.
        // An unset second filter gives no entries at all, as overviewOthers checks.
        QCOMPARE(m.piechart2data().size(), 6);
        QCOMPARE(m.filter1seriespie()->count(), 6);
        // Slices follow the row order, so slice 0 has the colour of row 0.
        QCOMPARE(m.filter1seriespie()->slices().at(0)->color(), QColor(colours.at(0)));
    }

    // Store A (Canterbury, Kent, GB) holds 2 tagged items of P1; Store C at
    // the same address, in the same store group, holds 3 of P2 and is
    // deleted: every scope's ring and drill-down count A's items only.
    void deletedLocationInEachScope_data()
    {
        QTest::addColumn<QString>("scope");
        // The id is 1 in all four scopes; the test inserts both an address and a store group with
        // that id.
        QTest::newRow("country") << "groupcountry:1";
        QTest::newRow("county") << "groupcounty:1";
        QTest::newRow("city") << "groupcity:1";
        QTest::newRow("store group") << "storegroup:1";
    }
    void deletedLocationInEachScope()
    {
        QFETCH(QString, scope);
        // baseFixture leaves these tables alone, so rows from the previous scope would collide
        // with the fixed ids inserted below.
        for (const char *t : {"addresses", "storegroups", "storegrouplocations", "transponders"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Two address rows with different ids but the same place names: Store C falls into the
        // city, county and country scopes through the names it shares with Store A.
        exec("INSERT INTO addresses (address_id, city, county, country_code) VALUES "
             "(1, 'Canterbury', 'Kent', 'GB'), (2, 'Canterbury', 'Kent', 'GB')");
        // The last column marks Store C as deleted (1) and Store A as present (0). That flag is
        // the only thing that can keep C's items out, since its stock and tags are entered like
        // A's.
        exec("INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES "
             "(4, 'Store A', 1, 400, 0), (5, 'Store C', 2, 500, 1)");
        exec("INSERT INTO storegroups (storegroup_id, title, status) VALUES (1, 'South East', 0)");
        // Store C's membership row stays active, so the store group scope also has to look at the
        // status of the location itself.
        exec("INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (1, 4, 0), (1, 5, 0)");
        // A: 3 and 40 days old; C: 3, 40 and 200 days old
        const QList<QList<int>> items{{201, 400, 1, 3}, {202, 400, 1, 40}, {203, 500, 2, 3}, {204, 500, 2, 40}, {205, 500, 2, 200}};
        // Each entry holds item id, stock set, product and age in days. The item id doubles as the
        // transponder id.
        for (const QList<int> &it : items) {
            // Pads the id with zeros to 20 digits after the prefix, which gives a distinct code of
            // 24 characters per item.
            exec("INSERT INTO transponders (transponder_id, epc, status) VALUES (?, ?, 0)",
                 {it.at(0), QStringLiteral("3000%1").arg(it.at(0), 20, 10, QLatin1Char('0'))});
            exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) "
                 "VALUES (?, ?, ?, 0, ?)",
                 {it.at(0), it.at(2), it.at(0), day(it.at(3))});
            exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (?, ?, 0)", {it.at(1), it.at(0)});
        }
        // The product totals agree with the number of tags in each set, 2 and 3, so counting
        // either way gives the same answer for a store.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (400, 1, 2), (500, 2, 3)");

        ProductFilterModel *filter = makeFilter(m_owner, scope);
        ReportTableModel m(m_owner);
        m.setReporttype("stockagechart");
        m.setFilter1(filter);
        m.setFilter2(makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Adds up all age groups. Store A's items fall into the ring as 2; if Store C were let in,
        // the sum would be 5.
        int ring = 0;
        for (int i = 0; i < m.rowCount(); ++i)
            ring += m.get(i).value("total1").toInt();
        QCOMPARE(ring, 2);

        ProductQuantityTableModel drill;
        // Starts well before the oldest item and ends after today, so age excludes nothing and
        // only the scope decides. The counts are read straight after the call, without a wait.
        drill.loadFilteredStockByAge(filter, QDate(2015, 1, 1), QDate::currentDate().addDays(2));
        QCOMPARE(drill.totalquantity(), 2);
        QCOMPARE(drill.getQuantity(1), 2);
        // P2 is held by Store C alone, so any quantity here would mean that the deleted store was
        // counted.
        QCOMPARE(drill.getQuantity(2), 0);
    }

    void overviewOthers_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("summaryTitle");
        QTest::addColumn<int>("summaryTotal");
        // Five groups fit without a summary row, so no title is expected and the total is unused.
        QTest::newRow("5 groups") << 5 << QString() << 0;
        // The sixth brand was picked up once. Even a single leftover goes into the summary row,
        // with the title in the singular.
        QTest::newRow("6 groups") << 6 << "1 Other" << 1;
        QTest::newRow("8 groups") << 8 << "3 Others" << 6; // 3 + 2 + 1
    }

    void overviewOthers()
    {
        QFETCH(int, groups);
        QFETCH(QString, summaryTitle);
        QFETCH(int, summaryTotal);
        brandPickups(groups);
        ReportTableModel m(m_owner);
        m.setReporttype("brandoverview");
        m.setChartpalette("purple");
        m.setFilter1(makeFilter(m_owner, "location:1"));
        // A filter with nothing set counts as empty, which makes this a report on one filter only.
        // The owner is given afterwards through the getter.
        m.setFilter2(new ProductFilterModel(nullptr));
        m.filter2()->setParent(m_owner);
        QVERIFY(waitReady(m));
        QCOMPARE(m.get(0).value("title").toString(), QStringLiteral("Brand 1"));
        QCOMPARE(m.get(0).value("colour").toString(), QStringLiteral("#2e0726"));
        // filter 2 empty: only the first pie list
        QVERIFY(m.piechart2data().isEmpty());
        if (summaryTitle.isEmpty()) {
            QCOMPARE(m.rowCount(), groups);
            QCOMPARE(m.piechartdata().size(), groups);
            // Up to five groups there is no summary row, so the checks below don't apply.
            return;
        }
        // Five brands plus the summary row, whether one or three brands are folded into it.
        QCOMPARE(m.rowCount(), 6);
        const QVariantMap last = m.get(5);
        QCOMPARE(last.value("title").toString(), summaryTitle);
        QCOMPARE(last.value("total1").toInt(), summaryTotal);
        // The summary row's colour goes by the number of groups and not by its row: with 8 groups
        // it is entry 8 of the palette although the row index is 5.
        QCOMPARE(last.value("colour").toString(), ReportData::paletteColour("purple", groups));
        QCOMPARE(m.piechartdata().size(), 6);
        QCOMPARE(m.piechartdata().last().toMap().value("color").toString(), ReportData::paletteColour("purple", groups));
        // The list for the chart includes the summary entry, but the pie series has slices for the
        // five named brands only.
        QCOMPARE(m.filter1seriespie()->count(), 5);
        // The expected colour above comes from the same palette function the report may use, so
        // one case is pinned to a literal value.
        if (groups == 8)
            QCOMPARE(last.value("colour").toString(), QStringLiteral("#8d6489"));
    }

    void topInteractionsChartReadsByName()
    {
        // The products table here starts product_id, title, description, sku:
        // the chart's labels are SKUs all the same.
        ReportTableModel m(m_owner, "topinteractionproducts", makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // All eight products are listed, including those nobody picked up.
        QCOMPARE(m.rowCount(), 8);
        const QVariantList labels = m.chartdata().value("labels").toList();
        QCOMPARE(labels.mid(0, 3), (QVariantList{"S1", "S2", "S3"}));
        const QVariantList sets = m.chartdata().value("datasets").toList();
        // Each dataset is in label order: S1, S2 and S3 have 3, 1 and 0 pick-ups at store 1 and 1,
        // 0 and 2 at store 2.
        QCOMPARE(sets.at(0).toMap().value("data").toList().mid(0, 3), (QVariantList{3, 1, 0}));
        QCOMPARE(sets.at(1).toMap().value("data").toList().mid(0, 3), (QVariantList{1, 0, 2}));
        // S1 has 3 of store 1's 4 pick-ups, which is 75 percent.
        QCOMPARE(m.get(0).value("percent1").toDouble(), 75.0);
    }

    void rankings_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<QVariantList>>("firstRows");
        QTest::addColumn<QStringList>("keys");
        const QStringList tk{"sku", "total1", "total2"};
        // This ranking adds up the seconds: 10 + 20 + 30 = 60 for S1 at store 1.
        QTest::newRow("duration") << "topdurationproducts" << QList<QVariantList>{{"S1", 60, 50}, {"S2", 40, 0}} << tk;
        QTest::newRow("sales") << "topsalesproducts" << QList<QVariantList>{{"S1", 2, 0}, {"S4", 1, 0}} << tk;
        // Units times price: P1 is 2 x 2.5 = 5.0 and P4 is 1 x 10.0. The rows are listed here with
        // P1 first and turned round in rankings().
        QTest::newRow("profit") << "topprofitproducts" << QList<QVariantList>{{"S1", 5.0, 0}, {"S4", 10.0, 0}} << tk;
        // P1: 2 sold of 3 pick-ups; P4 sold without a pick-up: rate 0
        QTest::newRow("high conversion") << "highconversionproducts"
                                         << QList<QVariantList>{{"S1", 2, 3}} << QStringList{"sku", "sales1", "interact1"};
        // P2 was picked up once and not sold, the lowest possible rate.
        QTest::newRow("low conversion") << "lowconversionproducts"
                                        << QList<QVariantList>{{"S2", 0, 1}} << QStringList{"sku", "sales1", "interact1"};
    }

    void rankings()
    {
        QFETCH(QString, type);
        QFETCH(QList<QVariantList>, firstRows);
        QFETCH(QStringList, keys);
        ReportTableModel m(m_owner, type, makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Rankings without "full" in their type hold ten rows at most.
        QVERIFY(m.rowCount() <= 10);
        QList<QVariantList> got;
        // Only the leading rows are compared, so the order of later products, many of which tie at
        // zero, is left open.
        for (int i = 0; i < firstRows.size(); ++i) {
            QVariantList r;
            // Numbers are compared as doubles on both sides, because a total may arrive as an
            // integer or a real and QVariants of different types need not compare equal.
            for (const QString &k : keys)
                r << (k == "sku" ? QVariant(m.get(i).value(k).toString()) : QVariant(m.get(i).value(k).toDouble()));
            got << r;
        }
        QList<QVariantList> want;
        for (const QVariantList &r : firstRows)
            want << QVariantList{r.at(0), r.at(1).toDouble(), r.at(2).toDouble()};
        if (type == "topprofitproducts") {
            // ordered by value: P4 (1 x 10.0) ahead of P1 (2 x 2.5)
            std::reverse(want.begin(), want.end());
        }
        QCOMPARE(got, want);
        QVERIFY(m.piechartdata().isEmpty());
    }

    void fullRankingManyPriceGroupsAndFields()
    {
        // 40 price groups and 20 custom fields: more joins than SQLite allows
        for (int g = 1; g <= 40; ++g) {
            // Amounts rise with the group number, so a value read from the wrong group shows up:
            // group 40 must give 40 * 1.5 = 60.0.
            exec("INSERT INTO productpricegroups (productpricegroup_id, title, status) VALUES (?, ?, 0)", {g, QStringLiteral("G%1").arg(g)});
            exec("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, ?, ?)", {g, g * 1.5});
        }
        for (int f = 1; f <= 20; ++f) {
            exec("INSERT INTO productfields (productfield_id, title, status) VALUES (?, ?, 0)", {f, QStringLiteral("F%1").arg(f)});
            exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (?, ?, ?)", {f, f, QStringLiteral("v%1").arg(f)});
            exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, ?, 0)", {f});
        }
        // A statement that fails is still published as ready, so waiting for the model proves
        // little. The log is what reveals the failure.
        LogCapture log(LogCapture::warnings);
        for (const char *type : {"topinteractionproductsfull", "lowconversionproductsfull"}) {
            ReportTableModel m(m_owner, type, makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
            QVERIFY(waitReady(m));
            // the conversions list the products picked up: P1 to P3
            QCOMPARE(m.rowCount(), QByteArray(type).startsWith("top") ? 8 : 3);
            // Each price group and each custom field adds a role of its own: 40 + 20 = 60 on top
            // of the type's fixed ones.
            QCOMPARE(m.roleNames().size(), (QByteArray(type).startsWith("top") ? 15 : 17) + 60);
            // P1's position depends on the ranking, so it is looked up by id. If it were missing,
            // the loop would stop at the row count and get() would give an empty map, which fails
            // the checks below.
            int row = 0;
            while (row < m.rowCount() && m.get(row).value("product_id").toInt() != 1)
                ++row;
            const QVariantMap p1 = m.get(row);
            QCOMPARE(p1.value("pricegroup40").toDouble(), 60.0);
            QCOMPARE(p1.value("productfield20").toString(), QStringLiteral("v20"));
            QCOMPARE(p1.value("category").toString(), QStringLiteral("Frames"));
        }
        QVERIFY2(!log.contains("failed"), qPrintable(log.messages().join('\n')));
    }

    void fullRankingFewFieldsKeepsJoins()
    {
        // a product with two values of one field fills a row per value
        exec("INSERT INTO productfields (productfield_id, title, status) VALUES (1, 'Shape', 0)");
        exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (1, 1, 'Round'), (2, 1, 'Oval')");
        // Both values belong to field 1, so P1 matches twice.
        exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 1, 0), (1, 2, 0)");
        ReportTableModel m(m_owner, "topinteractionproductsfull", makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Eight products, with P1 taking two rows: 7 + 2 = 9.
        QCOMPARE(m.rowCount(), 9);
        // The full variant publishes no chart, unlike "topinteractionproducts".
        QVERIFY(m.chartdata().isEmpty());
    }

    void requestCycle()
    {
        LogCapture log;
        auto *f1 = makeFilter(m_owner, "location:1");
        auto *f2 = makeFilter(m_owner, "location:2");
        ReportTableModel m(m_owner, "interactions", f1, f2);
        // Two requests made while the constructor takes its inputs are refused and logged. The
        // load is nevertheless under way afterwards, as the next check shows.
        QCOMPARE(log.count("failed main if"), 2);
        QVERIFY(m.loading());
        QVERIFY(!m.dataready());
        // a request while loading is refused, and logged
        log.clear();
        // No event loop has run since the constructor, so the first load is certain to count as
        // still running here.
        f1->emitUpdateSignal();
        QCOMPARE(log.count("failed main if => loading:  true"), 1);
        QVERIFY(waitReady(m));
        QCOMPARE(m.rowCount(), 3);
        // The spies are created after the load so that they record only what the next call does.
        // Setting the type it already has must neither reset the model nor signal a change.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QSignalSpy typeChanged(&m, &ReportTableModel::reporttypeChanged);
        m.setReporttype("interactions");
        QCOMPARE(reset.count(), 0);
        QCOMPARE(typeChanged.count(), 0);

        // an empty first filter is refused and leaves the state alone
        ReportTableModel e(m_owner, "interactions", new ProductFilterModel(), f2);
        // The refusal happens inside the constructor, so the log and the flags can be checked
        // without waiting.
        QVERIFY(log.contains("failed second if => filter1 is empty"));
        QVERIFY(!e.loading());
        QVERIFY(!e.dataready());

        // an unknown type: no roles, published as ready with no rows
        ReportTableModel u(m_owner, "nosuchreport", f1, f2);
        // The wait succeeds because a type without columns still ends up ready; a view is not left
        // loading for good.
        QVERIFY(waitReady(u));
        QCOMPARE(u.columnCount(), 0);
        QCOMPARE(u.rowCount(), 0);
    }

    void replacedFilterIsNoLongerFollowed()
    {
        auto *f1 = makeFilter(m_owner, "location:1");
        ReportTableModel m(m_owner, "interactions", f1, makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // From here on the model belongs to the new filter, while the old one stays alive under
        // m_owner and can still send signals.
        m.setFilter1(makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Created after the second load has finished, so any count would come from the old filter.
        QSignalSpy loading(&m, &ReportTableModel::loadingChanged);
        // Tries the old filter three ways: a location, a different kind of scope and the explicit
        // update signal.
        f1->setLocation("location:1");
        f1->setLocation("storegroup:3");
        f1->emitUpdateSignal();
        QCOMPARE(m.filter1location(), QStringLiteral("location:2"));
        // A request raises loading() at once, so a zero count right after the calls is enough and
        // no wait is needed.
        QCOMPARE(loading.count(), 0);
    }

    void destroyedSeriesIsSkipped()
    {
        auto *f1 = makeFilter(m_owner, "location:1");
        ReportTableModel m(m_owner);
        // Has no parent because the test deletes it itself; the other series is left to m_owner.
        auto *gone = new QLineSeries;
        auto *kept = new QLineSeries(m_owner);
        m.setFilter1seriesline(gone);
        m.setFilter1seriespoints(kept);
        m.setReporttype("interactionschart");
        m.setFilter1(f1);
        m.setFilter2(makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Deleted after a complete load, when the model has already been using it, and the
        // property must then read as null.
        delete gone;
        QVERIFY(!m.filter1seriesline());
        f1->emitUpdateSignal();
        QVERIFY(waitReady(m));
        // One point per day of the default range, both ends included: 10 days ago to today makes
        // 11.
        QCOMPARE(kept->count(), 11);
        // This pie series was not handed in by the test but came from the model. The next load has
        // to finish without it as well.
        delete m.filter1seriespie();
        f1->emitUpdateSignal();
        QVERIFY(waitReady(m));
    }

    void failingStatementIsLoggedAndPublished()
    {
        // Takes away a table the chart statement reads, so that the statement fails in the
        // database.
        exec("ALTER TABLE calendar_table RENAME TO calendar_gone");
        LogCapture log(LogCapture::warnings);
        ReportTableModel m(m_owner, "saleschart", makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        // Put back before the results are compared, since a failed comparison leaves the function
        // and calendar_table is not rebuilt between tests.
        exec("ALTER TABLE calendar_gone RENAME TO calendar_table");
        // The failure still ends in the ready state with no rows, and the database's message goes
        // to the log.
        QCOMPARE(m.rowCount(), 0);
        QVERIFY2(log.contains("no such table: calendar_table"), qPrintable(log.messages().join('\n')));
    }

    void rowDumpMasksCatalogueToken()
    {
        const QString token = QStringLiteral("1234abcd-1234-1234-1234-123456789abc");
        // Stored outside the model and the fixture, so refilling the tables does not clear it; the
        // last line of the test does.
        FramesDataApi::setStoredTicket(token);
        // The database keeps a placeholder where the token belongs. The real token is put in when
        // a row is read from the model.
        const QString image = RavelHelper::catalogueImagePrefix() + "?id=5&auth=" + RavelHelper::catalogueTokenPlaceholder() + "&size=XL";
        exec("UPDATE products SET image=? WHERE product_id=1", {image});
        LogCapture log;
        ReportTableModel m(m_owner, "interactions", makeFilter(m_owner, "location:1"), makeFilter(m_owner, "location:2"));
        QVERIFY(waitReady(m));
        QVERIFY(m.get(0).value("image").toString().contains(token)); // the view gets the real address
        m.dumpData();
        // Both parts of the dump must be in the log; otherwise the token's absence below would
        // prove nothing.
        QVERIFY(log.contains("first data: "));
        QVERIFY(log.contains("m_data: "));
        // Searches everything logged since before the load, not just the dump.
        QVERIFY2(!log.messages().join('\n').contains(token), "catalogue token in the log");
        FramesDataApi::setStoredTicket(QString());
    }

    void redactedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString p = RavelHelper::catalogueImagePrefix();
        // Only the value is removed: "auth=" stays and so does the parameter after it, even inside
        // the quoting of a dumped map.
        QTest::newRow("in a row dump") << QString("QMap((\"image\", QVariant(QString, \"" + p + "?id=1&auth=SECRET&size=XL\")))")
                                       << QString("QMap((\"image\", QVariant(QString, \"" + p + "?id=1&auth=&size=XL\")))");
        // A space ends a value as well as an ampersand does, and every address in the text is
        // handled, not just the first.
        QTest::newRow("two addresses") << QString(p + "?auth=A " + p + "?x=1&auth=B") << QString(p + "?auth= " + p + "?x=1&auth=");
        // Masking goes by the parameter name, so it also applies to addresses outside the
        // catalogue.
        QTest::newRow("any address") << "http://example.com/?auth=secret&a=1" << "http://example.com/?auth=&a=1";
    }

    void redactedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LogSafe::redactedText(text), expected);
    }

    void summary_data()
    {
        QTest::addColumn<int>("fromDaysAgo");
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QVariantMap>("expected");
        // Units per day divide by the 11 days of the range: 3 / 11 = 0.273 and 5 / 11 = 0.455.
        // Products per session are 4 / 1 and 3 / 1.
        QTest::newRow("both filters") << 10 << 0 << true
                                      << QVariantMap{{"sessions1", 1}, {"duration1", 120}, {"avgproducts1", 4}, {"productinteractions1", 4},
                                                     {"avgproductduration1", 25}, {"sold1", 3}, {"avgsold1", "0.273"},
                                                     {"sessions2", 1}, {"duration2", 60}, {"avgproducts2", 3}, {"productinteractions2", 3},
                                                     {"avgproductduration2", 20}, {"sold2", 5}, {"avgsold2", "0.455"}};
        // a one-day range: per-day figures stay finite
        QTest::newRow("single day") << 1 << 1 << false
                                    << QVariantMap{{"sessions1", 0}, {"duration1", 0}, {"avgproducts1", 0}, {"productinteractions1", 0},
                                                   {"avgproductduration1", 0}, {"sold1", 3}, {"avgsold1", "3.000"}};
    }

    void summary()
    {
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(bool, second);
        QFETCH(QVariantMap, expected);
        auto *f2 = second ? makeFilter(m_owner, "location:2", fromDaysAgo, toDaysAgo) : new ProductFilterModel();
        f2->setParent(m_owner);
        ReportSummaryModel s(nullptr, makeFilter(m_owner, "location:1", fromDaysAgo, toDaysAgo), f2);
        QVERIFY(s.loading());
        QVERIFY(QTest::qWaitFor([&] { return s.dataready(); }, 10000));
        QVariantMap got;
        const QVariantMap data = s.data();
        // The per-day figures are text with three decimals and stay as they are; the other values
        // are compared as integers, whatever number type they arrive in.
        for (auto it = data.begin(); it != data.end(); ++it)
            got.insert(it.key(), it.value().type() == QVariant::String ? it.value() : QVariant(it.value().toInt()));
        // Compares the whole map, so a missing or an additional key fails as well.
        QCOMPARE(got, expected);
    }

    // A filter change during a computation is computed after it; the older
    // result is never shown as ready.
    void summaryFilterChangedWhileLoading()
    {
        ProductFilterModel *f1 = makeFilter(m_owner, "location:1", 10, 0);
        auto *f2 = new ProductFilterModel();
        f2->setParent(m_owner);
        ReportSummaryModel s(nullptr, f1, f2);
        QVERIFY(s.loading());
        QSignalSpy ready(&s, &ReportSummaryModel::datareadyChanged);
        // Both changes come before the event loop runs again, so the first computation cannot have
        // been delivered yet. After this line alone the range would be yesterday to today.
        f1->setRangestart(QDate::currentDate().addDays(-1));
        f1->setRangeend(QDate::currentDate().addDays(-1));
        QVERIFY(QTest::qWaitFor([&] { return s.dataready(); }, 10000));
        QCOMPARE(s.data().value("sessions1").toInt(), 0);
        // The figure tells which range was used: 3 units over one day give 3.000, over the first
        // range 0.273, and over the range between the two changes 1.500.
        QCOMPARE(s.data().value("avgsold1").toString(), QString("3.000"));
        // Ready is announced once, for the last range only; the superseded result causes no
        // signal.
        QCOMPARE(ready.count(), 1);
    }

    void summaryPerDay_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected");
        // a range counts its days inclusive, as the pages show it
        QTest::newRow("14 over 7 days") << 14 << 7 << "2.000";
        QTest::newRow("5 over 2 days") << 5 << 2 << "2.500";
        QTest::newRow("7 over 1 day") << 7 << 1 << "7.000";
        // 12 / 31 = 0.387, with both 1 and 31 January counted.
        QTest::newRow("12 over January") << 12 << 31 << "0.387";
        QTest::newRow("none") << 0 << 30 << "0.000";
    }

    void summaryPerDay()
    {
        QFETCH(int, units);
        QFETCH(int, days);
        QFETCH(QString, expected);
        const QDate start(2026, 1, 1);
        // Both ends count, so a range of n days ends n - 1 days after its start; for one day,
        // start and end are equal.
        QCOMPARE(ReportSummaryModel::perDay(units, start, start.addDays(days - 1)), expected);
        // Without valid dates the total is not divided: 14 units give 14.000.
        QCOMPARE(ReportSummaryModel::perDay(units, QDate(), QDate()), QString::number(double(units), 'f', 3));
    }

    void summaryEmptyFirstFilter()
    {
        ReportSummaryModel s(nullptr, new ProductFilterModel(), new ProductFilterModel());
        s.filter1()->setParent(m_owner);
        s.filter2()->setParent(m_owner);
        // An empty first filter starts no computation, so nothing has to be waited for.
        QVERIFY(!s.loading());
        // Just the first filter's seven figures, all ready to show as zeros; the second filter
        // adds none.
        QCOMPARE(s.data().size(), 7);
        QCOMPARE(s.data().value("sold1"), QVariant(0));
    }

    void generator()
    {
        AppSettings app;
        // Has to be set before the generator is built, since the first filter takes its location
        // from it, as checked below.
        app.setLocation_id(1);
        ReportGeneratorModel g;
        const QDate today = QDate::currentDate();
        QCOMPARE(g.rangestart(), today.addMonths(-1));
        QCOMPARE(g.rangeend(), today);
        QCOMPARE(g.filter1()->location(), QStringLiteral("location:1"));
        QCOMPARE(g.filter2()->rangestart(), today.addMonths(-1));
        QCOMPARE(g.filter2()->rangeend(), today);
        QVERIFY(g.filter2()->synceddates());
        QCOMPARE(g.categoryoverview()->chartpalette(), QStringLiteral("lightblue"));
        QCOMPARE(g.brandoverview()->chartpalette(), QStringLiteral("purple"));
        QCOMPARE(g.topdurationproducts()->chartpalette(), QStringLiteral("green"));
        QVERIFY(g.sales()->chartpalette().isEmpty());

        // Restricted to direct children, so tables nested deeper would not be counted.
        const QList<ReportTableModel *> tables = g.findChildren<ReportTableModel *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(tables.size(), 18);
        // The reports all load side by side, so one longer limit covers them together with the
        // summary.
        QVERIFY(QTest::qWaitFor([&] {
            for (ReportTableModel *t : tables)
                if (!t->dataready())
                    return false;
            return g.summary()->dataready();
        }, 20000));
        QCOMPARE(g.categoryoverview()->get(0).value("colour").toString(), QStringLiteral("#001830"));
        QCOMPARE(g.interactions()->rowCount(), 3);

        // date mirroring: filter 1 drives the generator and filter 2
        QSignalSpy start(&g, &ReportGeneratorModel::rangestartChanged);
        QSignalSpy start2(g.filter2(), &ProductFilterModel::rangestartChanged);
        g.filter1()->setRangestart(today.addDays(-3));
        // Exactly one signal each: the date passes from filter 1 to the generator and to filter 2
        // without coming back round.
        QCOMPARE(start.count(), 1);
        QCOMPARE(start2.count(), 1);
        QCOMPARE(g.filter2()->rangestart(), today.addDays(-3));
        // With matching off, filter 1 still drives the generator's date, but filter 2 keeps the
        // date it had, three days ago.
        g.setMatchfilterdates(false);
        g.filter1()->setRangestart(today.addDays(-4));
        QCOMPARE(g.rangestart(), today.addDays(-4));
        QCOMPARE(g.filter2()->rangestart(), today.addDays(-3));
        // writing the generator's own date touches no filter
        g.setRangeend(today.addDays(-1));
        QCOMPARE(g.filter1()->rangeend(), today);
        // Created after the first write, so it shows that writing the same date again sends no
        // signal.
        QSignalSpy none(&g, &ReportGeneratorModel::rangeendChanged);
        g.setRangeend(today.addDays(-1));
        QCOMPARE(none.count(), 0);
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included after it for the meta-object code to be compiled in.
RAVEL_TEST_MAIN(TestReportTables)
#include "tst_reporttables.moc"
