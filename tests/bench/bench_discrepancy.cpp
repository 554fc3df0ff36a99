// The discrepancy report of a stock check over a catalogue of 100,000
// products, each held three times: 1,000 counted short by two and 400
// counted one over. Loaded with the rows a server writes (only the 1,400
// differences) and with the rows the device's merge writes (every held
// product), with the counts checked against the figures above.
// Run by hand: bench_discrepancy

#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/stock/stockdiscrepancytablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <cstdio>

namespace {

using Bench::exec;

constexpr int kProducts = 100000;

void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO products (product_id, title, sku) SELECT i, 'Product ' || i, 'SKU-' || i FROM n")
             .arg(kProducts));
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (2, 'scexpected'), (3, 'scconfirmed')");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
         "SELECT 2, product_id, 0, 3, 3 FROM products");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
         "SELECT 3, product_id, 0, t, t FROM (SELECT product_id, CASE WHEN product_id % 100 = 0 THEN 1 "
         "WHEN product_id % 250 = 1 THEN 4 ELSE 3 END AS t FROM products)");
    exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, expectedquantity_id, "
         "confirmedquantity_id, status) VALUES (1, 1, 0, 2, 3, 6)");
    db.commit();
}

// Reason 0 of every held product (device) or of the differing ones (server).
void writeRows(bool everyProduct)
{
    exec("DELETE FROM stockinventorydiscrepancies");
    exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) "
                        "SELECT 1, e.product_id, 0, c.total - e.total FROM quantityproducts AS e JOIN quantityproducts "
                        "AS c ON c.product_id=e.product_id AND c.quantity_id=3 WHERE e.quantity_id=2%1")
             .arg(everyProduct ? QString() : QStringLiteral(" AND c.total<>e.total")));
}

bool run(const char *what, bool everyProduct)
{
    writeRows(everyProduct);
    QElapsedTimer timer;
    StockDiscrepancyTableModel m;
    timer.start();
    m.setStockinventory_id(1);
    const qint64 ms = timer.elapsed();
    const bool ok = m.rowCount() == 1400 && m.totalexpected() == 3 * kProducts
                    && m.totalconfirmed() == 3 * kProducts - 2000 + 400 && m.totalmissing() == 2000
                    && m.totalfoundnew() == 400 && m.totalfoundexpected() == 3 * kProducts - 2000
                    && m.totalunknown() == 2000;
    std::printf("  %-52s %8lld ms  %s\n", what, static_cast<long long>(ms), ok ? "" : "WRONG COUNTS");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fill();
    std::printf("Discrepancy report of a check over %d held products\n", kProducts);
    bool ok = run("load, rows of the differences only (server)", false);
    ok &= run("load, a row for every held product (device)", true);
    std::printf("  %s\n", ok ? "results correct" : "RESULTS WRONG");
    return ok ? 0 : 1;
}
