// Times of new EPCs against a large transponders table and of loading a
// product by barcode in a large catalogue.
// Run by hand: bench_products

#include "bench/benchcommon.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/ravelhelper.h"
#include "models/products/productmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

using Bench::exec;

// Fills the tag and product tables, then takes two measurements through ProductModel. The first
// generates and saves EPCs one after the other, adding up the two steps separately. The second
// looks up a fixed list of barcodes twice, before and after three indexes are added to products,
// so the two printed blocks differ only in those indexes. The tables must be filled first, since
// both measurements depend on their size and on particular product numbers.
constexpr int kTransponders = 1000000;
constexpr int kNewEpcs = 10000;
constexpr int kProducts = 100000;

// Tags of other devices and users, and this user's and device's tags of the
// past, as a busy store would hold them.
void fillTransponders()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery t;
    t.prepare("INSERT INTO transponders (epc, status, created, modified) VALUES (?, ?, '2026-01-01 00:00:00', '2026-01-01 00:00:00')");
    for (int n = 0; n < kTransponders; ++n) {
        // One tag in ten gets the first prefix, the rest the second. Both forms are 24 hex digits,
        // and n sits in the last ones, so no two rows share an EPC: n = 0 ends in 5F5E1000 and n =
        // 10 in 5F5E100A. toUpper() is needed because arg() writes hex digits in lower case.
        const QString epc = n % 10 == 0
            ? QStringLiteral("3E70A4B20005000C%1").arg(quint32(1600000000 + n), 8, 16, QLatin1Char('0')).toUpper()
            : QStringLiteral("E28011606000%1").arg(n, 12, 16, QLatin1Char('0')).toUpper();
        t.addBindValue(epc);
        t.addBindValue(n % 3 == 0 ? 1 : 0);
        t.exec();
    }
    db.commit();
}

void fillProducts()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec("INSERT INTO categories (category_id, title) VALUES (1, 'C')");
    exec("INSERT INTO brands (brand_id, title) VALUES (1, 'B')");
    exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'M')");
    QSqlQuery p;
    p.prepare("INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, status) VALUES (?, ?, ?, ?, 1, 1, 1, ?)");
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(RavelHelper::addCheckDigit(QStringLiteral("5%1").arg(n, 11, 10, QLatin1Char('0'))).toLongLong());
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        // Every 20th product gets status 1, so a lookup case must pick a number that 20 does not
        // divide if it wants status 0.
        p.addBindValue(n % 20 == 0 ? 1 : 0);
        p.exec();
    }
    db.commit();
}

// Returns the mean time of one load in milliseconds, so times must be above 0: 20 loads in
// 50,000,000 ns give 2.5. found receives the model's product id after the last load.
double timeLoads(ProductModel &model, const QString &code, int times, int *found)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        model.loadFromBarcode(code);
    *found = model.product_id();
    return double(timer.nsecsElapsed()) / 1e6 / times;
}

void barcodeRun(const char *label)
{
    ProductModel model;
    struct Case { const char *what; QString code; };
    const Case cases[] = {
        {"GTIN as stored (first lookup)", RavelHelper::addCheckDigit(QStringLiteral("500000050001"))},
        {"SKU", QStringLiteral("SKU-99999")},
        {"12 digits, check digit added", QStringLiteral("500000050001")},
        {"no match, 13 digits", QStringLiteral("9999999999999")},
        {"no match, 12 digits", QStringLiteral("999999999999")},
    };
    std::printf("%s\n", label);
    for (const Case &c : cases) {
        int found = 0;
        const double ms = timeLoads(model, c.code, 20, &found);
        std::printf("  %-34s %9.3f ms per load (product %d)\n", c.what, ms, found);
    }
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
    session.setUser_id(5);
    session.setDevice_id(12);
    session.setLocation_id(1);

    QElapsedTimer timer;
    timer.start();
    fillTransponders();
    fillProducts();
    std::printf("fixture: %d transponders, %d products in %.1f s\n", kTransponders, kProducts, timer.elapsed() / 1000.0);

    {
        ProductModel model;
        model.load(1);
        qint64 generate = 0;
        qint64 save = 0;
        QElapsedTimer t;
        // Each EPC is saved before the next one is generated, so the table grows by the new tags
        // while the loop runs.
        for (int i = 0; i < kNewEpcs; ++i) {
            t.start();
            const QString epc = model.generateNewEpc();
            generate += t.nsecsElapsed();
            t.start();
            if (!model.saveNewEpc(epc)) {
                std::fprintf(stderr, "saveNewEpc failed at %d\n", i);
                return 1;
            }
            save += t.nsecsElapsed();
        }
        // Equal counts mean that no new EPC repeats another one in the table, whether from the
        // fixture or from this loop.
        QSqlQuery distinct("SELECT COUNT(DISTINCT epc), COUNT(*) FROM transponders");
        distinct.next();
        std::printf("new EPCs: %d generated and saved; generate %.1f s (%.3f ms each), save %.1f s (%.3f ms each); "
                    "distinct EPCs %d of %d rows\n",
                    kNewEpcs, generate / 1e9, generate / 1e6 / kNewEpcs, save / 1e9, save / 1e6 / kNewEpcs,
                    distinct.value(0).toInt(), distinct.value(1).toInt());
    }

    barcodeRun("load by barcode, 100000 products, schema indexes only:");
    // These must come after the first barcodeRun(), which measures the lookups without them.
    exec("CREATE INDEX bench_products_gtin ON products (gtin)");
    exec("CREATE INDEX bench_products_sku ON products (sku)");
    exec("CREATE INDEX bench_products_title ON products (title)");
    barcodeRun("load by barcode, with indexes on products gtin, sku and title:");
    return 0;
}
