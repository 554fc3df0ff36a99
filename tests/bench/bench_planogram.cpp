// Time of the planogram table's load: an area of 2,000 products among
// 100,000 products with 5 price groups and 10 custom fields, the location
// holding every product; beside a bare query of the area's two sets on the
// same data.
// Run by hand: bench_planogram

#include "app/core/clientindexes.h"
#include "bench/benchcommon.h"
#include "models/locations/planogramquantitytablemodel.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kProducts = 100000;
constexpr int kAreaProducts = 2000;
constexpr int kPriceGroups = 5;
constexpr int kFields = 10;

// Location 1 (set 1) holds every product; area 1 expects products
// 1, 51, 101, ... (set 3) and found them shifted by 10 (set 2).
void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery p, pp, pf, qp;
    p.prepare("INSERT INTO products (product_id, title, sku, price, created) VALUES (?, ?, ?, ?, '2024-01-01 00:00:00')");
    pp.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (?, ?, ?)");
    pf.prepare("INSERT INTO productfieldproducts (product_id, productfieldvalue_id) VALUES (?, ?)");
    for (int g = 1; g <= kPriceGroups; ++g)
        Bench::exec(QStringLiteral("INSERT INTO productpricegroups (productpricegroup_id, title) VALUES (%1, 'Group %1')").arg(g));
    for (int f = 1; f <= kFields; ++f) {
        Bench::exec(QStringLiteral("INSERT INTO productfields (productfield_id, title) VALUES (%1, 'Field %1')").arg(f));
        for (int v = 0; v < 5; ++v)
            Bench::exec(QStringLiteral("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) "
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
    Bench::exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'planogramactual'), "
                "(3, 'planogramexpected')");
    Bench::exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1)");
    Bench::exec("INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id) "
                "VALUES (1, 1, 'Front', 2, 3)");
    Bench::exec("INSERT INTO quantityproducts (quantity_id, product_id, total) SELECT 1, product_id, 3 FROM products");
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)");
    for (int i = 0; i < kAreaProducts; ++i) {
        const int product = i * (kProducts / kAreaProducts) + 1;
        qp.addBindValue(3);
        qp.addBindValue(product);
        qp.addBindValue(i % 4 + 1);
        qp.exec();
        qp.addBindValue(2);
        qp.addBindValue(product + (i % 10 == 0 ? 10 : 0));
        qp.addBindValue(i % 3 + 1);
        qp.exec();
    }
    db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fixture();
    // the indexes the program makes for its own queries after a clean copy
    ClientIndexes::create();
    std::printf("products: %d   quantityproducts rows: %d\n", Bench::number("SELECT COUNT(*) FROM products"),
                Bench::number("SELECT COUNT(*) FROM quantityproducts"));

    PlanogramQuantityTableModel model;
    const double loadMs = Bench::medianMs([&] { model.load(1); });

    int rows = 0;
    const double plainMs = Bench::medianMs([&] {
        QSqlQuery plain;
        plain.setForwardOnly(true);
        plain.exec("SELECT product_id, SUM(CASE WHEN quantity_id=2 THEN total ELSE 0 END), "
                   "SUM(CASE WHEN quantity_id=3 THEN total ELSE 0 END) FROM quantityproducts "
                   "WHERE quantity_id IN (2, 3) AND total != 0 GROUP BY product_id");
        rows = 0;
        while (plain.next())
            ++rows;
    });

    std::printf("%-52s median of %d %8.2f ms   bare sets %6.2f ms   ratio %.1f   %s\n",
                "PlanogramQuantityTableModel::load, 2,000 of 100,000", Bench::runs(), loadMs, plainMs,
                plainMs > 0 ? loadMs / plainMs : 0.0, model.products() == rows && rows > kAreaProducts ? "ok" : "WRONG");
    return 0;
}
