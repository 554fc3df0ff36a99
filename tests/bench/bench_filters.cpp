// Times of the product list and the product-filter statement over a large
// catalogue (100,000 products, 5 price groups, 10 custom fields), each beside
// a plain SQLite query of the same result set.
// Run by hand: bench_filters

#include "bench/benchcommon.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/ravelhelper.h"
#include "models/products/productsmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

using Bench::exec;

constexpr int kProducts = 100000;
constexpr int kPriceGroups = 5;
constexpr int kFields = 10;
constexpr int kValuesPerField = 50;
const char *kSearch = "product 4242";

void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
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
        p.addBindValue(n % 20 + 1);
        p.addBindValue((n / 20) % 20 + 1);
        p.addBindValue((n / 400) % 20 + 1);
        p.addBindValue(n % 2 ? "Black" : "Gold");
        p.addBindValue(double(n % 1000) + 0.99);
        const QString t = QStringLiteral("2026-01-%1 10:%2:00").arg(n % 28 + 1, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
        p.addBindValue(t);
        p.addBindValue(t);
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
            fp.addBindValue(f * 1000 + n % kValuesPerField);
            fp.exec();
        }
    }
    exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Main', 10, 0)");
    QSqlQuery qp;
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (10, ?, ?)");
    for (int n = 1; n <= kProducts; n += 3) {
        qp.addBindValue(n);
        qp.addBindValue(n % 7);
        qp.exec();
    }
    db.commit();
    exec("ANALYZE");
}

// Best of `times` runs, in milliseconds.
double best(int times, const std::function<void()> &run)
{
    double out = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        out = qMin(out, double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

int plainRows(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q;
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
    std::printf("catalogue: %d products, %d price groups, %d custom fields (filled in %.1f s)\n\n",
                kProducts, kPriceGroups, kFields, timer.elapsed() / 1000.0);

    ProductsModel model(nullptr, false);
    model.setLocation_id(1);

    // 1. the product list's reset
    const double reset = best(3, [&] { model.reset(); });
    const QString resetSql = model.lastQuery();
    int listed = 0;
    const double resetAll = best(3, [&] { model.reset(); listed = model.count(); });
    int plain = 0;
    const double plainAll = best(3, [&] { plain = plainRows(resetSql); });
    const double plainBare = best(3, [&] { plainRows("SELECT product_id, sku, title, price FROM products WHERE status=0 ORDER BY created DESC"); });
    std::printf("product list reset (statement, first rows, row counts)   %9.1f ms\n", reset);
    std::printf("product list reset and fetch of all %d rows            %9.1f ms\n", listed, resetAll);
    std::printf("  plain SQLite, same statement, all %d rows            %9.1f ms\n", plain, plainAll);
    std::printf("  plain SQLite, products table alone                      %9.1f ms\n\n", plainBare);

    // 2. a two-word search
    model.setSearch(QString::fromLatin1(kSearch));
    const double search = best(3, [&] { model.performSearch(QString::fromLatin1(kSearch)); listed = model.count(); });
    const QString searchSql = model.lastQuery();
    const double plainSearch = best(3, [&] {
        plain = plainRows("SELECT product_id FROM products WHERE status=0 AND (title LIKE ? OR sku LIKE ?) AND (title LIKE ? OR CAST(product_id AS TEXT) LIKE ?)",
                          {"%product%", "%product%", "%4242%", "%4242%"});
    });
    std::printf("two-word search \"%s\" with totals: %d rows           %9.1f ms\n", kSearch, listed, search);
    std::printf("  plain SQLite, products columns only: %d rows             %9.1f ms\n\n", plain, plainSearch);
    Q_UNUSED(searchSql)

    // 3. a filter statement with a search string
    const QString filter = RavelHelper::productFilterQuery({{"searchstring", QString::fromLatin1(kSearch)}, {"brand_ids", "1,2,3"}}, 0);
    int matched = 0;
    const double build = best(20, [&] { RavelHelper::productFilterQuery({{"searchstring", QString::fromLatin1(kSearch)}}, 0); });
    const double filterRun = best(3, [&] { matched = plainRows("SELECT product_id FROM products WHERE status=0 AND product_id IN (" + filter + ")"); });
    const double plainFilter = best(3, [&] {
        plain = plainRows("SELECT product_id FROM products WHERE status=0 AND brand_id IN (1,2,3) AND (title LIKE ? OR sku LIKE ?) AND (title LIKE ? OR CAST(product_id AS TEXT) LIKE ?)",
                          {"%product%", "%product%", "%4242%", "%4242%"});
    });
    std::printf("filter statement built (2 look-ups)                        %9.3f ms\n", build);
    std::printf("filter statement with search and brands run: %d rows        %9.1f ms\n", matched, filterRun);
    std::printf("  plain SQLite, same result set: %d rows                    %9.1f ms\n\n", plain, plainFilter);

    // The same reset with an index that lets the newest-first list stream.
    exec("CREATE INDEX bench_products_created ON products (created)");
    exec("ANALYZE");
    model.setSearch(QString());
    const double resetIndexed = best(3, [&] { model.reset(); });
    std::printf("product list reset, index on products(created)             %9.1f ms\n", resetIndexed);
    return 0;
}
