// The discrepancy report of a stock check over a catalogue of 100,000
// products, each held three times: 1,000 counted short by two and 400
// counted one over. Loaded with the rows a server writes (only the 1,400
// differences) and with the rows the device's merge writes (every held
// product), with the counts checked against the figures above.
// Run by hand: bench_discrepancy

#include "bench/benchcommon.h"
#include "common/gunzip.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Bench::exec;

// The literals 1400, 2000 and 400 in run() hold for this value only, so they have to change with
// it. pages() works from kProducts and a row count instead.
constexpr int kProducts = 100000;

// Quantity 2 holds the expected counts and quantity 3 the confirmed ones, and the single
// stockinventory row ties both to check 1. writeRows() and the runs rely on these fixed ids.
void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    // The recursion stops at kProducts, so the ids run from 1 to 100000 without gaps. The order
    // check in pages() depends on that when it expects entry i to be product i + 1.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO products (product_id, title, sku) SELECT i, 'Product ' || i, 'SKU-' || i FROM n")
             .arg(kProducts));
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (2, 'scexpected'), (3, 'scconfirmed')");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
         "SELECT 2, product_id, 0, 3, 3 FROM products");
    // The two conditions never meet: multiples of 100 are even, while 1, 251, 501 and so on are
    // odd. That gives exactly 1,000 products counted 1 instead of 3, and 400 counted 4.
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
    // The quantity is confirmed minus expected: 1 - 3 = -2 for a short product, 4 - 3 = 1 for one
    // over, and 0 for the rest, which are written only when everyProduct is set.
    exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) "
                        "SELECT 1, e.product_id, 0, c.total - e.total FROM quantityproducts AS e JOIN quantityproducts "
                        "AS c ON c.product_id=e.product_id AND c.quantity_id=3 WHERE e.quantity_id=2%1")
             .arg(everyProduct ? QString() : QStringLiteral(" AND c.total<>e.total")));
}

// Both row sets must give the same figures, so the model has to leave the zero differences out of
// its 1,400 rows. Expected is 300,000 and confirmed 300,000 - 2,000 + 400 = 298,400. With every
// reason 0, all 2,000 missing pieces count as unknown.
bool run(const char *what, bool everyProduct)
{
    writeRows(everyProduct);
    QElapsedTimer timer;
    StockDiscrepancyTableModel m;
    timer.start();
    // The counts are read straight after this call with no event loop in between, so the load has
    // to finish inside it. Writing the rows and constructing the model stay outside the timing.
    m.setStockinventory_id(1);
    const qint64 ms = timer.elapsed();
    const bool ok = m.rowCount() == 1400 && m.totalexpected() == 3 * kProducts
                    && m.totalconfirmed() == 3 * kProducts - 2000 + 400 && m.totalmissing() == 2000
                    && m.totalfoundnew() == 400 && m.totalfoundexpected() == 3 * kProducts - 2000
                    && m.totalunknown() == 2000;
    std::printf("  %-52s %8lld ms  %s\n", what, static_cast<long long>(ms), ok ? "" : "WRONG COUNTS");
    return ok;
}

// The products each page carried, in order, and the reason rows.
struct Sent
{
    // Held by the upload handler while it records a page. pages() reads the fields without it, but
    // only after the peer has been stopped.
    std::mutex mutex;
    std::vector<qint64> products;
    int reasons = 0;
};

std::string reply(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Check 1's reasons sent in pages to a peer that takes every page and
// names its rows for deletion; `serversOwn`: the rows carry no local change
// (as come down from the server), so the deletions leave them here.
bool pages(const char *what, bool serversOwn)
{
    writeRows(true);
    // Every hundredth product's difference put down to two reasons, the
    // second row written last.
    exec("UPDATE stockinventorydiscrepancies SET quantity=-1 WHERE product_id % 100 = 0");
    // Product 100 now has -1 under reason 0 and -1 under reason -2, still -2 together. Its two
    // rows lie far apart in writing order, yet must go out in one product entry, or the count of
    // products sent would exceed kProducts.
    exec("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) "
         "SELECT 1, product_id, -2, -1 FROM products WHERE product_id % 100 = 0");
    if (serversOwn)
        exec("DELETE FROM ravel_localchanges WHERE tablename='stockinventorydiscrepancies'");
    // Taken before anything is sent, because the replies can delete rows: 100,000 + 1,000 =
    // 101,000.
    const int rows = SqlTest::number("SELECT COUNT(*) FROM stockinventorydiscrepancies");

    Sent sent;
    ScriptedServer peer;
    const auto ok = [](const char *task, const QJsonObject &more = {}) {
        QJsonObject o = more;
        o.insert("result", "success");
        o.insert("task", task);
        o.insert("user_id", 4);
        o.insert("device_id", 2);
        return reply(o);
    };
    peer.on("/syncapi/getsync", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(ok("getsync", {{"serverlastsync", "2025-01-01 00:00:00"}, {"dbrequests", QJsonArray()}}),
                        "application/json");
    });
    peer.on("/syncapi/stockcount/1/updatediscrepancies", [&](const httplib::Request &req, httplib::Response &res) {
        // Each element is one product with its reason rows nested inside, and the body may arrive
        // compressed or plain.
        const QJsonArray d = QJsonDocument::fromJson(gunzippedIfGzip(req.body)).object().value("discrepancies").toArray();
        QJsonArray gone;
        std::lock_guard<std::mutex> lock(sent.mutex);
        for (const QJsonValue &e : d) {
            sent.products.push_back(e.toObject().value("product_id").toVariant().toLongLong());
            for (const QJsonValue &r : e.toObject().value("reasons").toArray()) {
                gone.append(QJsonObject{{"stockinventorydiscrepancy_id",
                                         r.toObject().value("stockinventorydiscrepancy_id")}});
                ++sent.reasons;
            }
        }
        // rowsprocessed counts product entries, not reason rows: a page with products 1 to 200
        // carries 202 reasons but reports 200.
        res.set_content(ok("updatediscrepancies", {{"todelete", QJsonObject{{"stockinventorydiscrepancies", gone}}},
                                                   {"rowsprocessed", QJsonObject{{"stockinventorydiscrepancies", d.size()}}}}),
                        "application/json");
    });
    if (peer.start() <= 0) {
        std::fprintf(stderr, "the peer cannot listen\n");
        return false;
    }
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", peer.baseUrl());

    RavelSyncController c;
    c.setRowsPerMessageLimit(1000); // 200 products a page
    // When each page was made.
    std::vector<qint64> made;
    QElapsedTimer timer;
    // Calls with current at 0 are not pages and are skipped. The timer is started before the
    // operation, so the stamps share one origin with the total time.
    QObject::connect(&c, &RavelSyncController::uploadMessageCurrentChanged, [&](int current) {
        if (current > 0)
            made.push_back(timer.nsecsElapsed());
    });
    QSignalSpy done(&c, &RavelSyncController::operationComplete);
    timer.start();
    c.performOperation(QStringLiteral("updatediscrepancies"), 1);
    // Waits up to an hour. wait() notices only a signal emitted while it runs, so the operation
    // must complete from the event loop and not within performOperation().
    const bool ended = done.wait(3600 * 1000);
    const double whole = timer.nsecsElapsed() / 1e6;
    peer.stop();

    // Mean time between consecutive pages from one index to another, in milliseconds. An empty or
    // out-of-range span gives 0, which also covers a run that made no pages.
    const auto gapMs = [&](size_t from, size_t to) {
        if (to >= made.size() || from >= to)
            return 0.0;
        return (made[to] - made[from]) / 1e6 / double(to - from);
    };
    // With 500 pages, first spans stamps 0 to 50 and last spans 449 to 499, fifty gaps each. A
    // ratio well above 1 means pages get slower as the upload proceeds. With 51 pages or fewer,
    // last stays 0 and so does the ratio.
    const size_t n = made.size();
    const double first = gapMs(0, std::min<size_t>(50, n ? n - 1 : 0));
    const double last = n > 51 ? gapMs(n - 51, n - 1) : 0.0;
    // The size is compared first, so a missing or repeated product fails before the ids are walked
    // in ascending order.
    bool inOrder = int(sent.products.size()) == kProducts;
    for (size_t i = 0; inOrder && i < sent.products.size(); ++i)
        inOrder = sent.products[i] == qint64(i + 1);
    // The rows left at the end show whether the deletions were applied as intended: none for the
    // device's own rows, all 101,000 for the server's.
    const bool right = ended && c.lastOperationSucceeded() && inOrder && sent.reasons == rows
                       && SqlTest::number("SELECT COUNT(*) FROM stockinventorydiscrepancies") == (serversOwn ? rows : 0);
    std::printf("  %-52s %8.0f ms  %zu pages  page to page: first 50 %7.2f ms, last 50 %7.2f ms, ratio %5.2f  %s\n",
                what, whole, n, first, last, first > 0 ? last / first : 0.0, right ? "" : "WRONG PAGES");
    if (!right)
        std::fprintf(stderr, "  %s: ended %d, succeeded %d (%s), %zu products sent in order %d, %d of %d rows\n", what,
                     ended, c.lastOperationSucceeded(), qPrintable(c.errormsg()), sent.products.size(), inOrder,
                     sent.reasons, rows);
    return right;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    // Setting BENCH_LOG to any non-empty value keeps the log output.
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fill();
    std::printf("Discrepancy report of a check over %d held products\n", kProducts);
    bool ok = run("load, rows of the differences only (server)", false);
    // The &= does not short-circuit, so the later runs still take place and print their times
    // after a wrong result, while the exit code stays 1.
    ok &= run("load, a row for every held product (device)", true);
    std::printf("Discrepancy pages of the same check, %d products\n", kProducts);
    LocalChanges::setAuthor(0);
    if (!LocalChanges::ensure())
        return 1;
    ok &= pages("pages, the device's rows (deleted by each reply)", false);
    ok &= pages("pages, the server's rows (they stay)", true);
    std::printf("  %s\n", ok ? "results correct" : "RESULTS WRONG");
    return ok ? 0 : 1;
}
