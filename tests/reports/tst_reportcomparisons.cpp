// The comparison reports (planogram performance: brands; manufacturer and
// category comparison) over the locations and dates picked, against a store
// history of our own: each group's stock at the picked locations, and at
// each of them its stock, the items tagged on the range's local days and the
// newest and oldest of those with their ages. Each expected figure is
// computed here from the fixture's rows. Runs in the zone of TZ (CTest runs
// it west and east of UTC).

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportcomparison.h"

#include <QMap>
#include <memory>

using SqlTest::exec;

namespace {

// The set is the quantity_id under which both stock and tags of a location are stored. Status 0
// makes a location count when none is picked.
struct Location
{
    int id;
    int set;
    int status;
};
// Ids must run from 1 without gaps and in this order, because stock and tags find their set with
// kLocations.at(id - 1).
const QList<Location> kLocations{{1, 101, 0}, {2, 102, 0}, {3, 103, 0}, {4, 104, 1}};

struct Product
{
    int id, brand, category, manufacturer;
};
// Product 2 shares its brand with product 1 but neither category nor manufacturer, so each kind of
// grouping adds up differently.
const QList<Product> kProducts{{1, 1, 1, 1}, {2, 1, 2, 2}, {3, 2, 2, 1}};
// The outer key also forms the id column, as in brand_id. Idle has no products: it must still be
// listed, with a total of 0, but gets no slice in the chart.
const QMap<QString, QMap<int, QString>> kGroups{
    {"brand", {{1, "Acme"}, {2, "Bolt"}, {3, "Idle"}}},
    {"category", {{1, "Shoes"}, {2, "Hats"}}},
    {"manufacturer", {{1, "Maker"}, {2, "Other"}}}};

struct Stock
{
    int location, product, units;
};
// Example: for locations 1 and 2 Acme has 5 + 3 + 1 = 9 units and Bolt 2 + 6 = 8. The 50 units at
// location 4 are large enough to be noticed if its status were ignored.
const QList<Stock> kStock{{1, 1, 5}, {1, 2, 3}, {1, 3, 2}, {2, 1, 1}, {2, 3, 6}, {3, 2, 9}, {4, 1, 50}};

struct Tag
{
    int location, product;
    QDateTime tagged; // local
    bool live;        // the item and its tag still in stock
};
// Several times lie close to midnight, where the local day and the UTC day differ. West of UTC,
// 23:50 on 10 March is already stored as the 11th; east of it, 00:10 on 1 March is still stored as
// 28 February.
const QList<Tag> kTags{
    {1, 1, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), true},
    {1, 1, QDateTime(QDate(2026, 3, 9), QTime(23, 30)), true},
    {1, 2, QDateTime(QDate(2026, 2, 20), QTime(9, 0)), true},
    {1, 3, QDateTime(QDate(2026, 3, 5), QTime(0, 30)), true},
    {1, 1, QDateTime(QDate(2026, 3, 4), QTime(12, 0)), false},
    {2, 3, QDateTime(QDate(2026, 3, 1), QTime(0, 10)), true},
    {2, 3, QDateTime(QDate(2026, 3, 10), QTime(23, 50)), true},
    {2, 1, QDateTime(QDate(2026, 3, 11), QTime(0, 5)), true},
    {3, 2, QDateTime(QDate(2026, 3, 3), QTime(8, 0)), true},
};

// Any kind other than brand or category is taken as manufacturer. An unknown product gives 0,
// which matches no group because ids start at 1.
int groupOf(const QString &kind, int product)
{
    for (const Product &p : kProducts)
        if (p.id == product)
            return kind == "brand" ? p.brand : kind == "category" ? p.category : p.manufacturer;
    return 0;
}

// The three reports share a base class, so one test can drive them all. The fallback to
// manufacturer matches the one in groupOf().
std::unique_ptr<ReportStockComparisonBase> model(const QString &kind)
{
    if (kind == "brand")
        return std::make_unique<ReportPlanogramPerformance>();
    if (kind == "category")
        return std::make_unique<ReportCategoryComparison>();
    return std::make_unique<ReportManufacturerComparison>();
}

} // namespace

class TestReportComparisons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        for (const Location &l : kLocations)
            exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (?, ?, ?, ?)",
                 {l.id, QStringLiteral("L%1").arg(l.id), l.set, l.status});
        // Plural table names do not follow from the kind (category, categories), so they are
        // looked up, while the id column is simply the kind with _id added.
        const QMap<QString, QString> tables{{"brand", "brands"}, {"category", "categories"}, {"manufacturer", "manufacturers"}};
        for (auto it = kGroups.begin(); it != kGroups.end(); ++it)
            for (auto g = it->begin(); g != it->end(); ++g)
                exec(QStringLiteral("INSERT INTO %1 (%2_id, title) VALUES (?, ?)").arg(tables.value(it.key()), it.key()),
                     {g.key(), g.value()});
        for (const Product &p : kProducts)
            exec("INSERT INTO products (product_id, title, brand_id, category_id, manufacturer_id, status) VALUES (?, ?, ?, ?, ?, 0)",
                 {p.id, QStringLiteral("P%1").arg(p.id), p.brand, p.category, p.manufacturer});
        for (const Stock &s : kStock)
            exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)",
                 {kLocations.at(s.location - 1).set, s.product, s.units});
        int item = 0;
        // Items are numbered from 1 in the order of the tags, and the same number links the item
        // to its tag row.
        for (const Tag &t : kTags) {
            ++item;
            // The creation time is stored as UTC text, so the report has to convert it back to
            // find the local day. An item out of stock gets status 1 both here and on its tag.
            exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (?, ?, ?, ?)",
                 {item, t.product, t.live ? 0 : 1, t.tagged.toUTC().toString("yyyy-MM-dd HH:mm:ss")});
            exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (?, ?, ?)",
                 {kLocations.at(t.location - 1).set, item, t.live ? 0 : 1});
        }
    }

    // Runs after each data row, also when a comparison has failed, so a fixed clock does not leak
    // into the next one.
    void cleanup() { RavelClock::useSystemTime(); }

    void figuresOverPicks_data()
    {
        QTest::addColumn<QDateTime>("now"); // local
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate march1(2026, 3, 1), march10(2026, 3, 10);
        // Ages count from the clock's local day: just before and just after a
        // local midnight.
        const QDateTime evening(QDate(2026, 3, 12), QTime(23, 30)), night(QDate(2026, 3, 13), QTime(0, 30));
        QTest::newRow("brands, 1 and 2") << evening << "brand" << 1 << 2 << march1 << march10;
        // One hour later every age is a day more: Acme's newest tag at location 1, of 9 March,
        // goes from 3 days to 4.
        QTest::newRow("brands, 1 and 2, after midnight") << night << "brand" << 1 << 2 << march1 << march10;
        // Columns follow the order of the picks, so location 2 fills the first block. The later
        // start drops its tag of 1 March, which leaves 10 March as both newest and oldest for
        // Bolt.
        QTest::newRow("brands, 2 and 1, from the 5th") << evening << "brand" << 2 << 1 << QDate(2026, 3, 5) << march10;
        // Start and end on the same day must still cover all of it, including the tag at 23:30.
        QTest::newRow("brands, one day") << evening << "brand" << 1 << 2 << QDate(2026, 3, 9) << QDate(2026, 3, 9);
        QTest::newRow("categories, 1 and 3") << evening << "category" << 1 << 3 << march1 << march10;
        QTest::newRow("manufacturers, 1 only") << night << "manufacturer" << 1 << 0 << march1 << march10;
        // The same location fills both blocks but counts once in the total: Maker has 1 + 6 = 7
        // units, not 14. The end on the 11th brings in the tag at 00:05, for three tagged items in
        // all.
        QTest::newRow("manufacturers, the same twice") << evening << "manufacturer" << 2 << 2 << march1 << QDate(2026, 3, 11);
        // Without a pick the total covers every location of status 0: Acme has 5 + 3 + 1 + 9 = 18.
        // Both location blocks stay at zero with empty dates.
        QTest::newRow("brands, none picked") << evening << "brand" << 0 << 0 << march1 << march10;
    }

    void figuresOverPicks()
    {
        QFETCH(QString, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDateTime, now);
        // The clock is set before the model is built and reset, since the ages are counted from
        // it.
        RavelClock::setNowMs(now.toMSecsSinceEpoch());
        const QDate today = now.date();
        // A set, so a location picked twice is summed once.
        QSet<int> picked;
        for (int l : {first, second})
            if (l != 0)
                picked << l;

        // Each group's figures as the model's roles should read them.
        QStringList expected;
        const QMap<int, QString> groups = kGroups.value(kind);
        QMap<QString, QString> byTitle;
        for (auto g = groups.begin(); g != groups.end(); ++g) {
            int total = 0;
            for (const Stock &s : kStock)
                if (groupOf(kind, s.product) == g.key()
                    && (picked.isEmpty() ? kLocations.at(s.location - 1).status == 0 : picked.contains(s.location)))
                    total += s.units;
            // The group must stay the first cell and the total the second; the chart check below
            // picks them by position.
            QStringList cells{QStringLiteral("brand=%1").arg(g.value()), QStringLiteral("total=%1").arg(total)};
            int n = 0;
            // n is the position of the pick, not the location's id. Location 0 matches no stock
            // and no tag, so its block keeps zeros and empty texts.
            for (int location : {first, second}) {
                ++n;
                int stock = 0, created = 0;
                QDate newest, oldest;
                for (const Stock &s : kStock)
                    if (s.location == location && groupOf(kind, s.product) == g.key())
                        stock += s.units;
                for (const Tag &t : kTags) {
                    // The fixture's local day decides whether a tag lies in the range, with both
                    // ends included.
                    const QDate day = t.tagged.date();
                    if (t.location != location || !t.live || groupOf(kind, t.product) != g.key() || day < start || day > end)
                        continue;
                    ++created;
                    if (!newest.isValid() || day > newest)
                        newest = day;
                    if (!oldest.isValid() || day < oldest)
                        oldest = day;
                }
                auto dayText = [](const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); };
                auto ageText = [&](const QDate &d) { return d.isValid() ? QString::number(d.daysTo(today)) : QString(); };
                cells << QStringLiteral("total%1=%2").arg(n).arg(stock) << QStringLiteral("created%1=%2").arg(n).arg(created)
                      << QStringLiteral("newesttagged%1=%2").arg(n).arg(dayText(newest))
                      << QStringLiteral("newestage%1=%2").arg(n).arg(ageText(newest))
                      << QStringLiteral("oldesttagged%1=%2").arg(n).arg(dayText(oldest))
                      << QStringLiteral("oldestage%1=%2").arg(n).arg(ageText(oldest));
            }
            byTitle.insert(g.value(), cells.join(", "));
        }
        // The map is sorted by its keys, so Hats comes before Shoes although its id is higher.
        expected = byTitle.values(); // in title order, as the report lists them

        auto m = model(kind);
        m->setLocationIDFirst(first);
        m->setLocationIDSecond(second);
        m->setStartDate(start);
        m->setEndDate(end);
        m->reset();
        const QHash<int, QByteArray> roles = m->roleNames();
        // The names must come in the order in which the expected cells were added, because whole
        // joined lines are compared.
        const QStringList names{"brand", "total", "total1", "created1", "newesttagged1", "newestage1", "oldesttagged1", "oldestage1",
                                "total2", "created2", "newesttagged2", "newestage2", "oldesttagged2", "oldestage2"};
        QStringList got;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (const QString &name : names)
                cells << name + '=' + m->data(m->index(r, 0), roles.key(name.toLatin1())).toString();
            got << cells.join(", ");
        }
        QCOMPARE(got, expected);

        // A slice per group with stock at the picked locations.
        QStringList slices, stocked;
        for (const QVariant &v : m->chartdata())
            slices << v.toMap().value("label").toString() + '=' + v.toMap().value("value").toString();
        for (const QString &row : expected) {
            // Splitting at the separator works because no title contains a comma. Both prefixes,
            // brand= and total=, are six characters long, hence the mid(6) on either cell.
            const QStringList cells = row.split(", ");
            if (cells.at(1) != "total=0")
                stocked << cells.at(0).mid(6) + '=' + cells.at(1).mid(6);
        }
        // Compares order as well as content: the slices must come in title order, like the rows.
        QCOMPARE(slices, stocked);
    }
};

RAVEL_TEST_MAIN(TestReportComparisons)
#include "tst_reportcomparisons.moc"
