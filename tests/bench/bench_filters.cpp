// Times of the product list and the product-filter statement over a large
// catalogue (100,000 products, 5 price groups, 10 custom fields), each beside
// a plain SQLite query of the same rows and columns, run on the indexes the
// client creates itself.
// Run by hand: bench_filters

#include "bench/benchcommon.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/settingsstore.h"
#include "app/ravelhelper.h"
#include "models/products/productsmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <QtConcurrent>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Bench::exec;

constexpr int kProducts = 100000;
constexpr int kPriceGroups = 5;
constexpr int kFields = 10;
// Must stay below 1000, because fill() builds the value ids as field * 1000 + value and the ranges
// of two fields would otherwise overlap.
constexpr int kValuesPerField = 50;
// Split at the space into two words that must both match. The plain statements further down spell
// out the same words in their binds and have to follow a change here.
const char *kSearch = "product 4242";

void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    // Well over a million rows go in under one commit; a commit per row would dominate the run.
    db.transaction();
    for (int c = 1; c <= 20; ++c) {
        exec(QStringLiteral("INSERT INTO categories (category_id, title) VALUES (%1, 'Category %1')").arg(c));
        exec(QStringLiteral("INSERT INTO brands (brand_id, title) VALUES (%1, 'Brand %1')").arg(c));
        exec(QStringLiteral("INSERT INTO manufacturers (manufacturer_id, title) VALUES (%1, 'Maker %1')").arg(c));
    }
    exec("INSERT INTO users (user_id, name) VALUES (1, 'Alice')");
    exec("INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP')");
    QSqlQuery p;
    p.prepare("INSERT INTO products (product_id, sku, gtin, title, description, category_id, brand_id, manufacturer_id, colour1, price, created, createdby, modified, modifiedby, status) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 1, ?)");
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(5000000000000LL + n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("Description of item %1").arg(n));
        // The divisors 1, 20 and 400 make category, brand and manufacturer vary independently.
        // Product 4242 gets category 3, brand 13 (4242 / 20 = 212, 212 % 20 + 1) and manufacturer
        // 11.
        p.addBindValue(n % 20 + 1);
        p.addBindValue((n / 20) % 20 + 1);
        p.addBindValue((n / 400) % 20 + 1);
        p.addBindValue(n % 2 ? "Black" : "Gold");
        p.addBindValue(double(n % 1000) + 0.99);
        // Day and minute repeat together after 420 products, so there are just 420 different
        // timestamps and an order by created has many ties.
        const QString t = QStringLiteral("2026-01-%1 10:%2:00").arg(n % 28 + 1, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
        p.addBindValue(t);
        p.addBindValue(t);
        // A twentieth of the products gets status 1, which leaves 95,000 of the 100,000 for the
        // statements that ask for status 0.
        p.addBindValue(n % 20 == 0 ? 1 : 0);
        p.exec();
    }
    QSqlQuery pr;
    pr.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (?, ?, ?, 0)");
    for (int g = 1; g <= kPriceGroups; ++g) {
        exec(QStringLiteral("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (%1, 'Group %1', 'EUR', 0)").arg(g));
        for (int n = 1; n <= kProducts; ++n) {
            pr.addBindValue(n);
            pr.addBindValue(g);
            // Amounts grow with the group: in group 2 product 421 costs 421 * 2 + 0.5 = 842.5. The
            // minimum of 800 used for that group later keeps the products with n % 500 of 400 or
            // more.
            pr.addBindValue(double(n % 500) * g + 0.5);
            pr.exec();
        }
    }
    QSqlQuery fv;
    fv.prepare("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, status) VALUES (?, ?, ?, 0)");
    QSqlQuery fp;
    fp.prepare("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (?, ?, 0)");
    for (int f = 1; f <= kFields; ++f) {
        exec(QStringLiteral("INSERT INTO productfields (productfield_id, title, type, status) VALUES (%1, 'Field %1', 'text', 0)").arg(f));
        for (int v = 0; v < kValuesPerField; ++v) {
            fv.addBindValue(f * 1000 + v);
            fv.addBindValue(f);
            fv.addBindValue(QStringLiteral("Value %1-%2").arg(f).arg(v));
            fv.exec();
        }
        for (int n = 1; n <= kProducts; ++n) {
            fp.addBindValue(n);
            // Each product gets exactly one value per field, a million links in all. Product 4242
            // is linked to value 3042 in field 3, whose text is "Value 3-42".
            fp.addBindValue(f * 1000 + n % kValuesPerField);
            fp.exec();
        }
    }
    exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Main', 10, 0)");
    QSqlQuery qp;
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (10, ?, ?)");
    // Only products 1, 4, 7 and so on get a stock row, and a seventh of those hold a total of 0.
    // Stock thus comes as positive, as zero and as no row, and the last two both have to show as
    // 0.
    for (int n = 1; n <= kProducts; n += 3) {
        qp.addBindValue(n);
        qp.addBindValue(n % 7);
        qp.exec();
    }
    db.commit();
    // Gives SQLite's planner row statistics for the filled tables; on an analysis of empty tables
    // it could choose quite different plans.
    exec("ANALYZE");
}

// Best of `times` runs, in milliseconds.
double best(int times, const std::function<void()> &run)
{
    // Start value above any real time, so the first run replaces it. Variables set inside the
    // lambda keep the result of the last run, which need not be the fastest. With one run this is
    // a plain stopwatch.
    double out = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        out = qMin(out, double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

// Takes a copy, so sorting leaves the caller's samples in order. With an even number of samples it
// returns the upper of the two middle ones; the callers here pass seven or five.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

// Runs on the default connection and steps through the whole result without asking for values. A
// failed statement returns -1, which then shows as the row count in the report instead of ending
// the run.
int plainRows(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q;
    // Lets Qt drop each row after the next is fetched rather than keep the whole result in memory,
    // which would add to the measured time.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "plain query failed: %s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    int n = 0;
    while (q.next())
        ++n;
    return n;
}


// The list's columns as plain SQL at location 1: the joined values read per
// product, the fastest form found.
QString columnsSql()
{
    // The aliases p, c, b, m, uc and um are defined by joinsSql() and the FROM clause of the
    // caller, so the list cannot be used without them.
    QStringList cols{"p.product_id", "p.gtin", "p.sku", "p.title", "p.description", "p.category_id", "c.title AS category",
                     "p.brand_id", "b.title AS brand", "p.manufacturer_id", "m.title AS manufacturer", "p.manufacturer_partno",
                     "p.colour1", "p.colour2", "p.price", "p.image", "p.created", "uc.name AS createdby", "p.modified",
                     "um.name AS modifiedby"};
    // Subqueries rather than joins keep one row per product whatever the number of groups and
    // fields. A product without an entry gets NULL.
    for (int g = 1; g <= kPriceGroups; ++g)
        cols << QStringLiteral("(SELECT amount FROM productprices WHERE product_id=p.product_id AND productpricegroup_id=%1)").arg(g);
    for (int f = 1; f <= kFields; ++f)
        cols << QStringLiteral("(SELECT v.value FROM productfieldproducts AS l JOIN productfieldvalues AS v ON v.productfieldvalue_id=l.productfieldvalue_id "
                               "WHERE l.product_id=p.product_id AND l.status=0 AND v.productfield_id=%1)").arg(f);
    // Quantity 10 is the one fill() assigns to location 1. A product without a stock row shows 0
    // instead of NULL.
    cols << "IFNULL((SELECT total FROM quantityproducts WHERE quantity_id=10 AND product_id=p.product_id),0) AS instock";
    return cols.join(", ");
}

QString joinsSql()
{
    // Left joins keep products whose category, brand, maker or user is missing. The text ends in a
    // space because callers append WHERE directly. The users table is joined twice, as creator and
    // editor may differ.
    return "LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
           "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id LEFT JOIN users AS uc ON p.createdby=uc.user_id "
           "LEFT JOIN users AS um ON p.modifiedby=um.user_id ";
}

// The former list statement: every price group and custom field joined.
QString formerSql(const QString &order)
{
    QStringList cols{"p.*", "c.title", "b.title", "m.title", "uc.name", "um.name"};
    QString joins = joinsSql();
    // One join per price group and two per custom field. With the five look-ups and the stock that
    // makes 31 joins, which SQLite has to plan and step even when just the first rows are wanted.
    for (int g = 1; g <= kPriceGroups; ++g) {
        cols << QStringLiteral("ppg%1.amount").arg(g);
        joins += QStringLiteral("LEFT JOIN productprices AS ppg%1 ON p.product_id=ppg%1.product_id AND ppg%1.productpricegroup_id=%1 ").arg(g);
    }
    for (int f = 1; f <= kFields; ++f) {
        cols << QStringLiteral("pfv%1.value").arg(f);
        joins += QStringLiteral("LEFT JOIN productfieldproducts AS pfp%1 ON pfp%1.product_id=p.product_id AND pfp%1.status=0 "
                                "AND pfp%1.productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=%1) "
                                "LEFT JOIN productfieldvalues AS pfv%1 ON pfv%1.productfieldvalue_id = pfp%1.productfieldvalue_id ").arg(f);
    }
    cols << "IFNULL(qp.total,0) AS instock";
    // Grouping by product yields at most one stock row per product, so this join cannot multiply
    // the list.
    joins += "LEFT JOIN (SELECT total, product_id FROM quantityproducts WHERE quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=1 LIMIT 1) GROUP BY product_id) AS qp ON p.product_id = qp.product_id ";
    return "SELECT " + cols.join(", ") + " FROM products AS p " + joins + "WHERE p.status=0 ORDER BY " + order;
}

// The first page of the list in the order of `key`, every column.
QString firstPageSql(const QString &key)
{
    // The inner query picks 256 ids before anything is joined, so the joins and subqueries run for
    // those rows alone. The key is evaluated there, where the table has no alias: it must say
    // products.brand_id, not p.brand_id or b.title.
    return QStringLiteral("SELECT %1 FROM (SELECT product_id FROM products WHERE status=0 ORDER BY %2 LIMIT 256) AS k "
                          "JOIN products AS p ON p.product_id=k.product_id %3")
        .arg(columnsSql(), key, joinsSql());
}

// Products with `word` in a listed column, each joined table read once.
QString wordSql()
{
    // Holds 20 placeholders, the number wordBinds() supplies per word, so the two must change
    // together. The last condition covers products without a stock row, which are listed with 0:
    // the word "0" finds them, "4242" does not.
    return "(p.product_id LIKE ? OR p.gtin LIKE ? OR p.sku LIKE ? OR p.title LIKE ? OR p.description LIKE ? OR p.manufacturer_partno LIKE ? "
           "OR p.colour1 LIKE ? OR p.colour2 LIKE ? OR p.price LIKE ? OR p.created LIKE ? OR p.modified LIKE ? "
           "OR p.category_id IN (SELECT category_id FROM categories WHERE title LIKE ?) OR p.brand_id IN (SELECT brand_id FROM brands WHERE title LIKE ?) "
           "OR p.manufacturer_id IN (SELECT manufacturer_id FROM manufacturers WHERE title LIKE ?) "
           "OR p.createdby IN (SELECT user_id FROM users WHERE name LIKE ?) OR p.modifiedby IN (SELECT user_id FROM users WHERE name LIKE ?) "
           "OR p.product_id IN (SELECT product_id FROM productprices WHERE amount LIKE ?) "
           "OR p.product_id IN (SELECT product_id FROM productfieldproducts WHERE status=0 AND productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE value LIKE ?)) "
           "OR p.product_id IN (SELECT product_id FROM quantityproducts WHERE quantity_id=10 AND total LIKE ?) "
           "OR ('0' LIKE ? AND p.product_id NOT IN (SELECT product_id FROM quantityproducts WHERE quantity_id=10)))";
}

QVariantList wordBinds(const QStringList &words)
{
    QVariantList out;
    // The 20 copies of one word come before those of the next, to fit conditions joined as
    // wordSql() AND wordSql(). Two words make 40 binds.
    for (const QString &w : words)
        for (int i = 0; i < 20; ++i)
            out << QString(QLatin1Char('%') + w + QLatin1Char('%'));
    return out;
}

// Steps the first `rows` rows of a statement, reading every column.
int firstRows(const QString &sql, const QVariantList &binds, int rows)
{
    // Callers run this on a pool thread, and Qt allows a database connection to be used only in
    // the thread that created it. It therefore asks for a connection here instead of taking the
    // default one as plainRows() does.
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "plain query failed: %s\n", qPrintable(q.lastError().text()));
        return 0;
    }
    int n = 0;
    const int columns = q.record().count();
    // The row limit is tested first, so no row beyond the last wanted one is fetched. Reading the
    // values makes the plain statement pay for its columns as a page of the list would.
    while (n < rows && q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

// Runs `run` the way the list chooses its rows off the interface thread: on
// the global pool, its end seen through the event loop. The plain statement
// and the list's are then timed on the same thread, whose core may be
// faster or slower than the interface thread's.
void onPool(const std::function<void()> &run)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // Set after the connection is made, so the end of even a very short run is not missed. The
    // watcher reports it through the event loop, which means quit() cannot come before exec(). The
    // call returns only when the run is over, so lambdas may capture the caller's locals by
    // reference.
    watcher.setFuture(QtConcurrent::run(run));
    loop.exec();
}

// Waits until the list chosen off the interface thread is shown.
void settle(ProductsModel &model)
{
    // Sleeps until the next event rather than spinning, and so relies on the end of the search
    // reaching this thread as an event. Returns at once when no search is running.
    while (model.searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void line(const char *what, double model, const char *baseline, double plain)
{
    // A ratio above 1 means the first figure is the slower one: 30 ms against 20 ms prints 1.50. A
    // plain time of 0 prints 0.00 instead of dividing by it.
    std::printf("%-52s %9.1f ms\n  %-50s %9.1f ms   ratio %.2f\n", what, model, baseline, plain, plain > 0 ? model / plain : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog(true);
    if (!Bench::createDatabase())
        return 1;
    AppSettings session;
    session.setUser_id(1);

    QElapsedTimer timer;
    timer.start();
    fill();
    // The server's schema may carry no index: drop ours and let the client
    // create what its queries need.
    QStringList dropped;
    {
        // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY have no SQL text and cannot be
        // dropped, so they are left out. The names are collected first and the query ends with
        // this block, because a table still being read from sqlite_master would block DROP INDEX.
        QSqlQuery q("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
        while (q.next())
            dropped << q.value(0).toString();
    }
    for (const QString &name : dropped)
        exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    const QStringList created = ClientIndexes::create();
    // The new indexes have no statistics yet; without this the planner would judge them by default
    // guesses.
    exec("ANALYZE");
    std::printf("catalogue: %d products, %d price groups, %d custom fields (filled in %.1f s)\n"
                "server indexes dropped: %d; client indexes created: %d\n\n",
                kProducts, kPriceGroups, kFields, timer.elapsed() / 1000.0, int(dropped.size()), int(created.size()));

    ProductsModel model(nullptr, false);
    model.setLocation_id(1);
    const QStringList words = QString::fromLatin1(kSearch).split(' ');
    // Row counts of the two sides, printed in the headings so that a reader can see whether both
    // statements returned the same set.
    int plain = 0, listed = 0;

    // 1. reset: the first rows and the totals
    const double reset = best(5, [&] { model.reset(); });
    // Two statements, since the reset it stands beside delivers both the first rows and the
    // totals.
    const double plainReset = best(5, [&] {
        plainRows(firstPageSql("created DESC"));
        plainRows("SELECT COUNT(*) FROM products WHERE status=0");
    });
    line("product list reset (first rows, totals)", reset, "plain SQLite: first 256 rows, every column, count", plainReset);
    // Reference without joins: four columns of the 95,000 products with status 0, stepped to the
    // end.
    const double bare = best(3, [&] { plainRows("SELECT product_id, sku, title, price FROM products WHERE status=0 ORDER BY created DESC"); });
    std::printf("  %-50s %9.1f ms\n", "plain SQLite: products table alone, all rows", bare);
    const double all = best(1, [&] { model.reset(); listed = model.count(); });
    const double plainAll = best(1, [&] { plain = plainRows("SELECT " + columnsSql() + " FROM products AS p " + joinsSql() + "WHERE p.status=0 ORDER BY p.created DESC"); });
    line(qPrintable(QStringLiteral("reset and fetch of all %1 rows").arg(listed)), all,
         qPrintable(QStringLiteral("plain SQLite: the same %1 rows").arg(plain)), plainAll);
    std::printf("\n");

    // 2. a two-word search with its count
    model.setSearch(QString::fromLatin1(kSearch));
    const double search = best(3, [&] {
        model.performSearch(QString::fromLatin1(kSearch));
        settle(model);
    });
    listed = model.count();
    // The inner query uses the alias p again, and the conditions from wordSql() refer to that
    // inner p. Ids are chosen first, and the listed columns are then read for the matches alone.
    const double plainSearch = best(3, [&] {
        plain = plainRows("SELECT " + columnsSql() + " FROM products AS p " + joinsSql() + "WHERE p.product_id IN (SELECT p.product_id FROM products AS p WHERE p.status=0 AND "
                              + wordSql() + " AND " + wordSql() + ") ORDER BY p.created DESC",
                          wordBinds(words));
    });
    line(qPrintable(QStringLiteral("two-word search \"%1\" with totals: %2 rows").arg(kSearch).arg(listed)), search,
         qPrintable(QStringLiteral("plain SQLite: the same %1 rows, every column").arg(plain)), plainSearch);
    // Lower reference that looks at the product's own columns only. LIKE ignores the case of ASCII
    // letters in SQLite, so "%product%" matches the title "Product 4242".
    const double ownSearch = best(3, [&] {
        plainRows("SELECT product_id FROM products WHERE status=0 AND (title LIKE ? OR sku LIKE ?) AND (title LIKE ? OR CAST(product_id AS TEXT) LIKE ?)",
                  {"%product%", "%product%", "%4242%", "%4242%"});
    });
    std::printf("  %-50s %9.1f ms\n\n", "plain SQLite: products title/sku/id only", ownSearch);

    // 3. a sort click on a joined column and on a price group
    model.setSearch(QString());
    model.reset();
    // Reversed after each click so that a repeated run asks for a different order from the one
    // before. It carries over to the price-group clicks, which therefore start descending after
    // three clicks on brand.
    bool flip = false;
    const double sortBrand = best(3, [&] {
        model.setSortOrder(flip ? Qt::DescendingOrder : Qt::AscendingOrder);
        flip = !flip;
        model.setSortRole("brand");
    });
    const double plainBrand = best(3, [&] {
        // The brand title is looked up by a subquery because the key is evaluated over products
        // alone. The product id settles ties, as about 5,000 products share each brand.
        plainRows(firstPageSql("(SELECT title FROM brands WHERE brand_id=products.brand_id), product_id"));
        plainRows("SELECT COUNT(*) FROM products WHERE status=0");
    });
    line("sort click on brand (first rows, totals)", sortBrand, "plain SQLite: first 256 rows by brand, count", plainBrand);
    model.reset();
    const double sortGroup = best(3, [&] {
        model.setSortOrder(flip ? Qt::DescendingOrder : Qt::AscendingOrder);
        flip = !flip;
        model.setSortRole("pricegroup3");
    });
    const double plainGroup = best(3, [&] {
        plainRows(firstPageSql("(SELECT amount FROM productprices WHERE product_id=products.product_id AND productpricegroup_id=3), product_id"));
        plainRows("SELECT COUNT(*) FROM products WHERE status=0");
    });
    line("sort click on a price group (first rows, totals)", sortGroup, "plain SQLite: first 256 rows by amount, count", plainGroup);
    std::printf("\n");

    // 4. the count
    model.reset();
    const double count = best(5, [&] { model.updateTotals(); });
    const double plainCount = best(5, [&] { plainRows("SELECT COUNT(*) FROM products WHERE status=0"); });
    line(qPrintable(QStringLiteral("count of the list: %1 products").arg(model.filteredrows())), count, "plain SQLite: COUNT(*) of live products", plainCount);
    model.setSearch(QString::fromLatin1(kSearch));
    const double countSearch = best(3, [&] { model.updateTotals(); });
    // Counts on the conditions directly, without the outer query that reads the columns, so it is
    // the search's matching cost alone.
    const double plainCountSearch = best(3, [&] {
        plainRows("SELECT COUNT(*) FROM products AS p WHERE p.status=0 AND " + wordSql() + " AND " + wordSql(), wordBinds(words));
    });
    line(qPrintable(QStringLiteral("count of the search: %1 products").arg(model.filteredrows())), countSearch,
         "plain SQLite: COUNT(*) of the same products", plainCountSearch);
    model.setSearch(QString());
    std::printf("\n");

    // 5. the product-filter statement: a search beside each other kind of
    // criterion, each run beside a plain statement of the same result set
    // (runs alternate; medians)
    SettingsStore::write(QStringLiteral("location_id"), 1);
    const double build = best(20, [&] { RavelHelper::productFilterQuery({{"searchstring", QString::fromLatin1(kSearch)}}, 0); });
    std::printf("filter statement built (2 look-ups)                  %9.3f ms\n", build);
    // Finds the same products as the full word search on this data. The titles all contain
    // "Product", and 4242 occurs only where the product number has it: ten numbers ending in 4242
    // and 42420 to 42429. Number 42420 has status 1, which leaves 19.
    const QString bareWords = QStringLiteral("(title LIKE ? OR sku LIKE ?) AND (title LIKE ? OR CAST(product_id AS TEXT) LIKE ?)");
    const QVariantList bareBinds{"%product%", "%product%", "%4242%", "%4242%"};
    struct Combination {
        const char *what;
        QVariantMap criteria;
        QString plain;
        QVariantList binds;
    };
    const QString text = QString::fromLatin1(kSearch);
    // With the data from fill() the plain conditions select 9, 19, 14, 9, 4 and 14,250 products in
    // this order. For the price range that is the ten products at 242.99 and 42421 to 42424 at
    // 421.99 to 424.99; 42425 costs 425.99 and falls out.
    const QList<Combination> combinations{
        {"search and brands", {{"searchstring", text}, {"brand_ids", "1,2,3"}}, "brand_id IN (1,2,3) AND " + bareWords, bareBinds},
        {"search alone", {{"searchstring", text}}, bareWords, bareBinds},
        {"search and price range", {{"searchstring", text}, {"pricemin", "200"}, {"pricemax", "425"}}, "price >= 200 AND price <= 425 AND " + bareWords, bareBinds},
        {"search and price-group minimum", {{"searchstring", text}, {"pricegroup", 2}, {"pricemin", "800"}},
         "product_id IN (SELECT product_id FROM productprices WHERE productpricegroup_id=2 AND amount >= 800) AND " + bareWords, bareBinds},
        {"search and in stock here", {{"searchstring", text}, {"instock", true}},
         "product_id IN (SELECT product_id FROM quantityproducts WHERE quantity_id=10 AND total>0) AND " + bareWords, bareBinds},
        {"brands alone", {{"brand_ids", "1,2,3"}}, "brand_id IN (1,2,3)", {}},
    };
    for (const Combination &c : combinations) {
        // The filter statement yields product ids and is used as a subquery. It is run without
        // binds, so its text has to carry the criteria's values itself.
        const QString statement = "SELECT product_id FROM products WHERE status=0 AND product_id IN (" + RavelHelper::productFilterQuery(c.criteria, 0) + ")";
        const QString plainStatement = "SELECT product_id FROM products WHERE status=0 AND " + c.plain;
        int matched = 0;
        QVector<double> run, bareRun;
        // Taking turns spreads caching and changes in processor speed over both sides, and the
        // median then discards single outliers.
        for (int i = 0; i < 7; ++i) {
            run << best(1, [&] { matched = plainRows(statement); });
            bareRun << best(1, [&] { plain = plainRows(plainStatement, c.binds); });
        }
        line(qPrintable(QStringLiteral("filter statement, %1: %2 rows (median)").arg(QString::fromLatin1(c.what)).arg(matched)), median(run),
             qPrintable(QStringLiteral("plain SQLite: same result set, %1 rows").arg(plain)), median(bareRun));
    }
    std::printf("\n");

    // 6. the interface while a search and then, on the full list, a filter
    // with a search and brands run: its longest stall, and the time to the first painted page
    // of results beside the plain statement's time to its first 50 rows, run
    // off the interface thread as the list's is (each five times,
    // alternating; medians).
    {
        const QVariantMap criteria{{"searchstring", text}, {"brand_ids", "1,2,3"}};
        // Built once outside the timed parts; it serves the plain statement only, as the list gets
        // the criteria themselves.
        const QString filterStatement = RavelHelper::productFilterQuery(criteria, 0);
        QVector<double> searchPage, filterPage, plainSearchPage, plainFilterPage;
        qint64 stall = 0;
        int searchRows = 0, filterRows = 0;
        for (int i = 0; i < 5; ++i) {
            model.setFiltermap(QVariantMap());
            model.setSearch(QString());
            model.reset();
            settle(model);
            // Started after the list is back in its full, settled state, so a stall caused by that
            // preparation is not counted.
            Bench::StallProbe probe;
            probe.start();
            QElapsedTimer t;
            t.start();
            model.setSearch(text);
            model.performSearch(text);
            settle(model);
            // Called before the time is taken, so painting the first page is included. If no frame
            // came the row count is reported as 0.
            searchRows = Bench::firstFrame(model) > 0 ? model.filteredrows() : 0;
            searchPage << t.nsecsElapsed() / 1e6;
            // The filter on the full list (a search would stay with it).
            model.setSearch(QString());
            model.reset();
            // Restarted after the reset, which is thereby left out of the filter's time though the
            // stall probe still covers it.
            t.restart();
            model.setFiltermap(criteria);
            settle(model);
            filterRows = Bench::firstFrame(model) > 0 ? model.filteredrows() : 0;
            filterPage << t.nsecsElapsed() / 1e6;
            // Stopped before the plain statements run, so the longest stall over the five rounds
            // comes from the list and not from the baseline.
            stall = qMax(stall, probe.stop());
            plainSearchPage << best(1, [&] {
                onPool([&] {
                    firstRows("SELECT " + columnsSql() + " FROM products AS p " + joinsSql() + "WHERE p.status=0 AND " + wordSql()
                                  + " AND " + wordSql() + " ORDER BY p.created DESC",
                              wordBinds(words), 50);
                });
            });
            plainFilterPage << best(1, [&] {
                onPool([&] {
                    firstRows("SELECT " + columnsSql() + " FROM products AS p " + joinsSql() + "WHERE p.status=0 AND p.product_id IN ("
                                  + filterStatement + ") ORDER BY p.created DESC",
                              {}, 50);
                });
            });
        }
        // Clears the filter and waits, so that no search is still running when the last statements
        // are timed.
        model.setFiltermap(QVariantMap());
        settle(model);
        line(qPrintable(QStringLiteral("search \"%1\", first page shown: %2 rows (median)").arg(text).arg(searchRows)),
             median(searchPage), "plain SQLite: the search's first 50 rows", median(plainSearchPage));
        line(qPrintable(QStringLiteral("filter, search and brands, first page shown: %1 rows (median)").arg(filterRows)),
             median(filterPage), "plain SQLite: the filtered list's first 50 rows", median(plainFilterPage));
        std::printf("longest interface stall over the searches and filters %6lld ms   (target 100: %s)\n\n",
                    static_cast<long long>(stall), stall <= 100 ? "met" : "MISSED");
    }

    // The former list statement, as it ran before: first rows newest first and by brand.
    for (const char *order : {"p.created DESC", "b.title ASC"}) {
        // Stops after 256 rows, but the statement has to sort by the joined columns first, so the
        // time can include work for the whole list.
        const double former = best(1, [&] {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.exec(formerSql(QString::fromLatin1(order)));
            for (int i = 0; i < 256 && q.next(); ++i) {
            }
        });
        std::printf("former single statement by %-14s first 256 rows %9.1f ms\n", order, former);
    }
    return 0;
}
