// The planogram tables on a store of 100,000 products with 5 price groups
// and 10 custom fields, statistics gathered as the program does: the first
// painted frame (the load, then every role of the first 50 rows through
// data()) beside the bare read of the table's sets on the same data.
// - PlanogramQuantityTableModel: an area of 2,000 and one of 20,000
//   products, the location holding every product.
// - PlanogramsMarkdownTableModel: a scan of 5,000 tags held in the actual
//   sets of 11 areas of two locations.
// - The save of either area's table after one row was edited (min, median
//   and max).
// Run by hand: bench_planogram (RAVEL_BENCH_DB=file keeps a copy of the
// database for sqlite3)

#include "app/appsettings.h"
#include "bench/benchcommon.h"
#include "models/locations/planogramquantitytablemodel.h"
#include "models/locations/planogramsmarkdowntablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

using Bench::epcOf;
using Bench::exec;

constexpr int kProducts = 100000;
constexpr int kPriceGroups = 5;
constexpr int kFields = 10;
constexpr int kItems = 2 * kProducts;     // item i is of product (i-1) % 100,000 + 1
constexpr int kTaggedAreas = 10;          // areas 3..12 hold 20,000 items each
constexpr int kScanEvery = 40;            // the scan: every 40th item
constexpr int kShownRows = 50;

struct Area
{
    int id;
    int products; // expected products, spread over the catalogue
    int actual, expected;
};
const Area kAreas[] = {{1, 2000, 2, 3}, {2, 20000, 4, 5}};

// Location 1 (set 1) holds every product. Area a expects `products`
// products spread evenly (set `expected`) and found them, every tenth
// shifted by one (set `actual`). Items 1..200,000 are tagged; areas 3..12
// (location 1 and 2 in turn) each hold 20,000 of them in their actual
// sets, area 13 (location 2) the first 20,000 once more.
void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec("INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP')");
    QSqlQuery p, pp, pf, qp, qt;
    p.prepare("INSERT INTO products (product_id, title, sku, price, created) VALUES (?, ?, ?, ?, '2024-01-01 00:00:00')");
    pp.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (?, ?, ?)");
    pf.prepare("INSERT INTO productfieldproducts (product_id, productfieldvalue_id) VALUES (?, ?)");
    for (int g = 1; g <= kPriceGroups; ++g)
        exec(QStringLiteral("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code) "
                            "VALUES (%1, 'Group %1', 'GBP')")
                 .arg(g));
    for (int f = 1; f <= kFields; ++f) {
        exec(QStringLiteral("INSERT INTO productfields (productfield_id, title) VALUES (%1, 'Field %1')").arg(f));
        for (int v = 0; v < 5; ++v)
            exec(QStringLiteral("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) "
                                "VALUES (%1, %2, 'Value %1')")
                     .arg(f * 10 + v)
                     .arg(f));
    }
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(n % 100);
        p.exec();
        for (int g = 1; g <= kPriceGroups; ++g) {
            pp.addBindValue(n);
            pp.addBindValue(g);
            pp.addBindValue(n % 100 + g);
            pp.exec();
        }
        for (int f = 1; f <= kFields; ++f) {
            pf.addBindValue(n);
            pf.addBindValue(f * 10 + n % 5);
            pf.exec();
        }
    }
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (6, 'location')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1), (2, 'Outlet', 6)");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, total) SELECT 1, product_id, 3 FROM products");
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)");
    for (const Area &a : kAreas) {
        exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner) VALUES (%1, 'planogramactual'), "
                            "(%2, 'planogramexpected')")
                 .arg(a.actual)
                 .arg(a.expected));
        exec(QStringLiteral("INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id) "
                            "VALUES (%1, 1, 'Area %1', %2, %3)")
                 .arg(a.id)
                 .arg(a.actual)
                 .arg(a.expected));
        for (int k = 0; k < a.products; ++k) {
            const int product = k * (kProducts / a.products) + 1;
            qp.addBindValue(a.expected);
            qp.addBindValue(product);
            qp.addBindValue(k % 4 + 1);
            qp.exec();
            qp.addBindValue(a.actual);
            qp.addBindValue(product + (k % 10 == 0 ? 1 : 0));
            qp.addBindValue(k % 3 + 1);
            qp.exec();
        }
    }
    Bench::tagItems(kItems, kProducts);
    qt.prepare("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (?, ?, 0)");
    const int perArea = kItems / kTaggedAreas;
    for (int k = 0; k <= kTaggedAreas; ++k) {
        const int area = 3 + k, set = 100 + k;
        exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner) VALUES (%1, 'planogramactual')").arg(set));
        exec(QStringLiteral("INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id) "
                            "VALUES (%1, %2, 'Shelf %1', %3, 0)")
                 .arg(area)
                 .arg(k % 2 + 1)
                 .arg(set));
        const int first = k < kTaggedAreas ? k * perArea + 1 : 1; // the last area repeats the first one's items
        for (int n = first; n < first + perArea; ++n) {
            qt.addBindValue(set);
            qt.addBindValue(n);
            qt.exec();
        }
    }
    db.commit();
}

// Every role of the first rows, as a painted frame reads them.
int readShownRows(const QAbstractItemModel &m)
{
    const QList<int> roles = m.roleNames().keys();
    int valid = 0;
    for (int row = 0; row < qMin(kShownRows, m.rowCount()); ++row) {
        const QModelIndex at = m.index(row, 0);
        for (int role : roles)
            valid += m.data(at, role).isValid() ? 1 : 0;
    }
    return valid;
}

// The rows of a statement, read to the end.
int rowsOf(const QString &sql)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.exec(sql);
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

void report(const QString &what, double ms, double bareMs, bool ok)
{
    std::printf("%-58s %9.2f ms   bare %7.2f ms   ratio %6.1f   %s\n", qPrintable(what), ms, bareMs,
                bareMs > 0 ? ms / bareMs : 0.0, ok ? "ok" : "WRONG");
    std::fflush(stdout);
}

// A table's load (after clear), the first rows shown after it, and both
// together, each beside the bare statement; ok(rows of the bare statement)
// checks the loaded table.
void measure(const QString &what, const QAbstractItemModel &model, const std::function<void()> &clear,
             const std::function<void()> &load, const QString &bare, const std::function<bool(int)> &ok)
{
    const double loadMs = Bench::medianMs(clear, load);
    const double rowsMs = Bench::medianMs(
        [&] {
            clear();
            load();
        },
        [&] { readShownRows(model); });
    int values = 0;
    const double frameMs = Bench::medianMs(clear, [&] {
        load();
        values = readShownRows(model);
    });
    int rows = 0;
    const double bareMs = Bench::medianMs([&] { rows = rowsOf(bare); });
    const bool good = ok(rows) && values > kShownRows * 20;
    report(what, loadMs, bareMs, good);
    report(QStringLiteral("  the first %1 rows shown after it").arg(kShownRows), rowsMs, bareMs, good);
    report(QStringLiteral("  both: the first painted frame"), frameMs, bareMs, good);
}

void planogram(const Area &a)
{
    PlanogramQuantityTableModel model;
    measure(QStringLiteral("planogram load, %1 of 100,000").arg(a.products), model, [] {}, [&] { model.load(a.id); },
            QStringLiteral("SELECT product_id, SUM(CASE WHEN quantity_id=%1 THEN total ELSE 0 END), SUM(CASE WHEN "
                           "quantity_id=%2 THEN total ELSE 0 END) FROM quantityproducts WHERE quantity_id IN (%1, %2) "
                           "AND total != 0 GROUP BY product_id")
                .arg(a.actual)
                .arg(a.expected),
            [&](int rows) { return model.products() == rows && rows > a.products; });
}

// The save of an area's table after one row was edited on it, as the page
// saves it: a count typed, a unit placed. Each run edits the row again.
void planogramSave(const Area &a)
{
    PlanogramQuantityTableModel model;
    model.load(a.id);
    const int product = 1; // in both sets of every area
    for (const bool typed : {true, false}) {
        int n = model.getQuantity(product, false);
        bool ok = true;
        const Bench::Spread s = Bench::spread(Bench::timesMs(
            [&] {
                ++n;
                if (typed)
                    model.setQuantity(product, n, false);
                else
                    model.increaseQuantity(product, false);
            },
            [&] { ok = model.save() && ok; }));
        ok = ok && Bench::number(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1 AND "
                                                "product_id=%2")
                                     .arg(a.actual)
                                     .arg(product))
                       == n;
        std::printf("%-58s min %8.2f  median %8.2f  max %8.2f ms   %s\n",
                    qPrintable(QStringLiteral("planogram save of one %1 row, %2 of 100,000")
                                   .arg(typed ? QStringLiteral("typed") : QStringLiteral("placed"))
                                   .arg(a.products)),
                    s.min, s.median, s.max, ok ? "ok" : "WRONG");
        std::fflush(stdout);
    }
}

void markdown()
{
    QStringList scan;
    for (int n = kScanEvery; n <= kItems; n += kScanEvery)
        scan << epcOf(n);
    const QString in = QStringLiteral("'") + scan.join(QStringLiteral("', '")) + QStringLiteral("'");
    PlanogramsMarkdownTableModel model;
    // the bare statement: the areas' tag rows of the scan, counted per area
    // and product, read from the scanned tags on
    measure(QStringLiteral("markdown, %1 tags in 11 areas").arg(scan.size()), model,
            [&] { model.setRemovestockvalues({}); }, [&] { model.setRemovestockvalues(scan); },
            QStringLiteral("SELECT l.title, a.title, pi.product_id, COUNT(DISTINCT pi.productinstance_id) FROM "
                           "transponders AS t CROSS JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                           "CROSS JOIN quantitytags AS qt ON qt.productinstance_id=pi.productinstance_id AND "
                           "qt.status=0 CROSS JOIN areas AS a ON qt.quantity_id=a.actualquantity_id CROSS JOIN "
                           "locations AS l ON a.location_id=l.location_id WHERE t.epc IN (%1) AND t.status=0 AND "
                           "pi.status=0 AND l.status=0 AND a.status=0 AND a.actualquantity_id != 0 GROUP BY "
                           "a.area_id, pi.product_id ORDER BY l.location_id, a.area_id")
                .arg(in),
            [&](int rows) { return model.rowCount() == rows && rows > scan.size(); });
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    QElapsedTimer timer;
    timer.start();
    fixture();
    // the program's indexes and statistics, as after a clean copy
    AppSettings settings;
    settings.analyseDb();
    std::printf("fixture: %d products, %d quantityproducts rows, %d tag rows (%lld ms)\n",
                Bench::number("SELECT COUNT(*) FROM products"), Bench::number("SELECT COUNT(*) FROM quantityproducts"),
                Bench::number("SELECT COUNT(*) FROM quantitytags"), static_cast<long long>(timer.elapsed()));
    std::printf("median of %d runs\n", Bench::runs());
    // a copy of the database to look at the statements' plans with sqlite3
    const QString copy = qEnvironmentVariable("RAVEL_BENCH_DB");
    if (!copy.isEmpty())
        exec(QStringLiteral("VACUUM INTO '%1'").arg(QString(copy).replace('\'', "''")));

    for (const Area &a : kAreas)
        planogram(a);
    markdown();
    settings.setUser_id(5);
    Bench::setStoredUser(5);
    for (const Area &a : kAreas)
        planogramSave(a);
    return 0;
}
