// Opening a stock check whose location holds 1,000 products, in catalogues
// of 1,000, 10,000 and 100,000 products: the table's load (its rows and
// their product columns) of the same check, the catalogues side by side,
// interleaved. Target: at 100,000 products <= 1.5x the time at 1,000.
// Run by hand: bench_stockcheckload   (RAVEL_BENCH_RUNS sets the loads per
// catalogue, default 7)

#include "app/appsettings.h"
#include "app/core/database.h"
#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/stock/stockinventorytablemodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStocked = 1000;

// A catalogue of `products` with location 1 holding kStocked of them,
// spread over the catalogue, and check 1 of it in the verification scan:
// expected (set 21) every stocked product, the first scan (22) nine in
// ten of them.
bool build(const QString &folder, int products)
{
    QDir().mkpath(folder);
    // createDatabase is given no path; main later opens ravel.rvd inside this folder, so the
    // change of folder has to come first.
    QDir::setCurrent(folder);
    if (!Bench::createDatabase())
        return false;
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction spans the whole fixture; without it each of up to 100,000 product inserts
    // would commit on its own.
    db.transaction();
    Bench::exec("INSERT INTO users (user_id, name) VALUES (1, 'Ann')");
    Bench::exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Acme')");
    Bench::exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')");
    QSqlQuery p;
    p.prepare("INSERT INTO products (product_id, title, sku, gtin, description, brand_id, category_id, price, colour1, "
              "created, createdby, modifiedby) VALUES (?, ?, ?, ?, ?, 1, 1, 9.5, 'red', '2024-01-01 00:00:00', 1, 1)");
    for (int n = 1; n <= products; ++n) {
        // Values bind by position, so their order must follow the column list; after exec() the
        // next addBindValue starts again at the first placeholder.
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(5000000000000LL + n);
        p.addBindValue(QStringLiteral("A frame of the catalogue, number %1").arg(n));
        p.exec();
    }
    Bench::exec("INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (21, 'scexpected'), "
                "(22, 'scscan1'), (23, 'scscan2'), (24, 'scconfirmed')");
    Bench::exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 10)");
    QSqlQuery q;
    q.prepare("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (?, ?, 0, 3, 3)");
    // Whole-number spacing of the stocked products: at 1,000 products the step is 1 and the ids
    // run 1 to 1000; at 100,000 it is 100 and they run 1, 101, 201 up to 99,901. A catalogue
    // smaller than kStocked would give step 0 and the same id each time.
    const int step = products / kStocked;
    for (int i = 0; i < kStocked; ++i) {
        const int pid = 1 + i * step;
        for (int set : {10, 21}) {
            q.addBindValue(set);
            q.addBindValue(pid);
            q.exec();
        }
        // Leaves out i = 0, 10, 20 and so on, 100 of the 1,000, so the first scan holds 900
        // products and differs from the expected set.
        if (i % 10 != 0) {
            q.addBindValue(22);
            q.addBindValue(pid);
            q.exec();
        }
    }
    // Sets 23 and 24 are referred to here but hold no product rows: nothing has been counted in
    // the second scan or confirmed yet.
    Bench::exec("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, scan1quantity_id, "
                "scan2quantity_id, confirmedquantity_id, status) VALUES (1, 1, 21, 22, 23, 24, 6)");
    return db.commit();
}

struct Stats
{
    double min = 0, median = 0, max = 0;
};

// Takes a copy to sort, because the callers' vectors are paired by run index and must keep their
// order. Seven values give the fourth smallest as median; an even count gives the upper of the
// middle two; no values give zeros.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Has to be set before QApplication is constructed, which picks the platform plugin then; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog();
    // The first size is the base of every ratio below, and the same index picks the size, its file
    // and its timings.
    const QList<int> sizes{1000, 10000, 100000};
    QStringList files;
    for (int size : sizes) {
        const QString folder = TestEnv::root() + QStringLiteral("/catalogue-%1").arg(size);
        if (!build(folder, size))
            return 1;
        files << folder + QStringLiteral("/ravel.rvd");
    }
    AppSettings settings;
    // each database opened afresh (its first load reads the rows from the
    // file), then the same check loaded again on the open connection
    std::vector<std::vector<double>> ms(sizes.size()), again(sizes.size());
    int rows = -1;
    bool sameRows = true;
    // Each run visits all catalogues in turn, so a slow spell of the machine falls on all of them
    // and a ratio compares loads made close together.
    for (int run = 0; run < Bench::runs(); ++run) {
        for (int s = 0; s < sizes.size(); ++s) {
            if (!Database::openDefault(files.at(s)))
                return 1;
            // The order matters: the first load after openDefault goes to ms, the second, on the
            // same connection, to again. Each gets one entry per run, so the entries at index i
            // belong to the same run.
            for (auto *into : {&ms, &again}) {
                // A new model for each load, made outside the timed part, so the second load
                // cannot reuse rows held by the first.
                StockInventoryTableModel m;
                QElapsedTimer t;
                t.start();
                m.load(1);
                (*into)[s].push_back(t.nsecsElapsed() / 1e6);
                // The first load of all sets the reference count, -1 meaning none yet; every load,
                // whatever the catalogue, must then match it.
                if (rows < 0)
                    rows = m.rowCount();
                sameRows = sameRows && m.rowCount() == rows;
            }
        }
    }
    std::printf("Stock-check load, a location of %d products, %d loads per catalogue (min / median / max)\n",
                kStocked, Bench::runs());
    std::printf(" loaded again on the open connection:\n");
    for (int s = 0; s < sizes.size(); ++s) {
        const Stats st = stats(again[s]);
        // The ratio is taken run by run and then summarised, so it need not equal the ratio of the
        // medians. Loads of 10 and 12 ms against 8 and 10 ms give 1.25 and 1.20. The 1,000
        // catalogue is divided by itself and shows 1.00.
        std::vector<double> ratio;
        for (size_t i = 0; i < again[s].size(); ++i)
            ratio.push_back(again[s][i] / again[0][i]);
        const Stats r = stats(ratio);
        std::printf("  %7d products  %8.1f / %8.1f / %8.1f ms   ratio to 1,000: %.2f / %.2f / %.2f\n", sizes.at(s), st.min,
                    st.median, st.max, r.min, r.median, r.max);
    }
    std::printf(" first load after opening the database:\n");
    for (int s = 0; s < sizes.size(); ++s) {
        const Stats st = stats(ms[s]);
        std::vector<double> ratio;
        for (size_t i = 0; i < ms[s].size(); ++i)
            ratio.push_back(ms[s][i] / ms[0][i]);
        const Stats r = stats(ratio);
        std::printf("  %7d products  %8.1f / %8.1f / %8.1f ms   ratio to 1,000: %.2f / %.2f / %.2f\n", sizes.at(s), st.min,
                    st.median, st.max, r.min, r.median, r.max);
    }
    // The target is judged on the first loads after opening, not on the repeated ones.
    std::vector<double> last;
    for (size_t i = 0; i < ms.back().size(); ++i)
        last.push_back(ms.back()[i] / ms[0][i]);
    const Stats r = stats(last);
    std::printf("  100,000 against 1,000: %.2f (target 1.5: %s); rows %d each%s\n", r.median, r.median <= 1.5 ? "met" : "MISSED",
                rows, sameRows ? "" : " - ROW COUNTS DIFFER");
    // Only the row counts decide the exit code; a missed target is printed but does not fail the
    // run.
    return sameRows && rows == kStocked ? 0 : 1;
}
