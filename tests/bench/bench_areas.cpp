// Time of the areas table's load: 200 areas of one location over 200,000
// `quantityproducts` rows (500 products in each of an area's two sets),
// beside a plain per-area sum of the two sets on the same data.
// Run by hand: bench_areas

#include "bench/benchcommon.h"
#include "models/locations/areastablemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kAreas = 200;
constexpr int kProducts = 500;

// Area n has expected set 2n and actual set 2n+1; each holds kProducts
// products, the actual set shifted by a tenth so the sets differ.
void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery a, q;
    a.prepare("INSERT INTO areas (area_id, location_id, title, expectedquantity_id, actualquantity_id) VALUES (?, 1, ?, ?, ?)");
    q.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)");
    for (int n = 1; n <= kAreas; ++n) {
        a.addBindValue(n);
        a.addBindValue(QStringLiteral("Area %1").arg(n));
        a.addBindValue(2 * n);
        a.addBindValue(2 * n + 1);
        a.exec();
        for (int p = 1; p <= kProducts; ++p) {
            q.addBindValue(2 * n);
            q.addBindValue(n * 7 + p);
            q.addBindValue(p % 5 + 1);
            q.exec();
            q.addBindValue(2 * n + 1);
            q.addBindValue(n * 7 + p + kProducts / 10);
            q.addBindValue(p % 3 + 1);
            q.exec();
        }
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
    std::printf("quantityproducts rows: %d\n", Bench::number("SELECT COUNT(*) FROM quantityproducts"));

    QElapsedTimer timer;
    AreasTableModel model;
    timer.start();
    model.setLocation_id(1);
    const qint64 loadMs = timer.elapsed();

    timer.restart();
    QSqlQuery plain;
    plain.exec("SELECT a.area_id, (SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=a.expectedquantity_id), "
               "(SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=a.actualquantity_id) "
               "FROM areas AS a WHERE a.status=0 AND a.location_id=1");
    int rows = 0;
    while (plain.next())
        ++rows;
    const qint64 plainMs = timer.elapsed();

    std::printf("%-58s %8lld ms   plain sums %8lld ms   ratio %.1f   %s\n", "AreasTableModel::load, 200 areas",
                static_cast<long long>(loadMs), static_cast<long long>(plainMs),
                plainMs > 0 ? double(loadMs) / double(plainMs) : 0.0,
                model.rowCount() == kAreas && rows == kAreas ? "ok" : "WRONG");
    return 0;
}
