// A stock check of a location holding 20,000 tagged items: creating it
// (the expected copy), counting both scans in reader batches of 500, the
// save of each scan (the second with the local merge), loading, and the
// merge of two scan sets. Counting is compared with 10,000 tags per second.
// Run by hand: bench_stockcheck

#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/stock/stockinventorytablemodel.h"
#include "models/stock/warehousemodemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

using Bench::epcOf;
using Bench::exec;

constexpr int kProducts = 2000;
constexpr int kItems = 20000;
constexpr int kBatch = 500;

// Only full batches are appended, so kItems must stay a multiple of kBatch: 20,000 / 500 gives
// exactly 40 lists, the last holding the EPCs of items 19,501 to 20,000.
QList<QStringList> batches()
{
    QList<QStringList> out;
    QStringList batch;
    for (int n = 1; n <= kItems; ++n) {
        batch << epcOf(n);
        if (batch.size() == kBatch) {
            out << batch;
            batch.clear();
        }
    }
    return out;
}

// Turns the asynchronous save into a blocking call, true only when exactly one success signal was
// seen. With start false the caller has already begun the save, and only signals emitted from here
// on count.
bool waitSaved(StockCheckTable &m, bool start = true)
{
    // Both spies are connected before asyncSave, so an outcome emitted during that call is still
    // recorded.
    QSignalSpy ok(&m, &StockCheckTable::saveSuccessful);
    QSignalSpy failed(&m, &StockCheckTable::saveFailed);
    if (start)
        m.asyncSave();
    // wait() runs the event loop, for at most 120 seconds; a timeout leaves the success spy empty,
    // so the result is false.
    while (ok.isEmpty() && failed.isEmpty())
        if (!ok.wait(120000))
            break;
    return ok.count() == 1;
}

void line(const char *what, qint64 ms, const QString &extra = QString())
{
    std::printf("  %-52s %8lld ms  %s\n", what, static_cast<long long>(ms), qPrintable(extra));
}

// Counts every batch into the open scan; returns the elapsed time.
qint64 count(StockCheckTable &m, const QList<QStringList> &all)
{
    QElapsedTimer timer;
    timer.start();
    for (const QStringList &b : all)
        m.addTags(b);
    return timer.elapsed();
}

QString rate(qint64 ms)
{
    // 20,000 items in 1,600 ms give 12,500 tags/s and keep up; 2,500 ms give 8,000 and do not. The
    // test for 0 ms avoids a division by zero.
    const double perSecond = ms > 0 ? kItems * 1000.0 / ms : 0;
    return QStringLiteral("%1 tags/s (%2)").arg(perSecond, 0, 'f', 0).arg(perSecond >= 10000 ? "keeps up with 10,000/s" : "BELOW 10,000/s");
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
    Bench::setStoredUser(1);
    Bench::taggedLocation(kProducts, kItems);
    const QList<QStringList> all = batches();
    std::printf("Stock check of %d tagged items (%d products), batches of %d\n", kItems, kProducts, kBatch);

    // Failures are gathered here instead of ending the run, so the remaining steps are still
    // timed; the last line and the exit code tell the result.
    bool ok = true;
    QElapsedTimer timer;
    StockInventoryTableModel m;
    timer.start();
    m.createStockCount(1);
    ok &= waitSaved(m, false);
    line("create (four sets, expected copy)", timer.elapsed());
    const int id = m.getNewId();

    StockInventoryTableModel scan;
    timer.restart();
    scan.setStockinventory_id(id);
    line("load (2,000 products expected)", timer.elapsed());

    qint64 ms = count(scan, all);
    line("first scan: addTags, 40 batches", ms, rate(ms));
    // Checked before the batches are repeated: 40 batches of 500 different EPCs must come to
    // 20,000.
    ok &= scan.totalscan1() == kItems;
    ms = count(scan, all);
    line("first scan: the same batches again (all counted)", ms);

    scan.setStatus_id(3);
    timer.restart();
    ok &= waitSaved(scan);
    line("save of the first scan (20,000 tags)", timer.elapsed());

    // A fresh model reads the check back from the database, so the save above must have finished
    // before this load.
    StockInventoryTableModel verify;
    timer.restart();
    verify.setStockinventory_id(id);
    line("load in the verification scan", timer.elapsed());
    ms = count(verify, all);
    line("verification scan: addTags, 40 batches", ms, rate(ms));
    ok &= verify.totalscan2() == kItems;

    verify.setLocalprocessing(true);
    verify.setStatus_id(5);
    timer.restart();
    ok &= waitSaved(verify);
    line("save of the verification scan with local merge", timer.elapsed());
    // Status 5 was set before the save and 6 is expected after it, so the save itself must move
    // the status on.
    ok &= verify.status_id() == 6;

    // The merge runs once more on the same three sets, to be timed apart from the save around it.
    WarehouseModeModel merger;
    timer.restart();
    merger.mergeScansToConfirmed(verify.confirmedquantity_id(), verify.scan1quantity_id(), verify.scan2quantity_id());
    line("mergeScansToConfirmed of the two scans", timer.elapsed());

    StockInventoryTableModel report;
    timer.restart();
    report.setStockinventory_id(id);
    line("load of the discrepancy report", timer.elapsed());
    // Both scans counted every item, so the report must confirm all 20,000 and miss none.
    ok &= report.totalconfirmed() == kItems && report.totalmissing() == 0;

    std::printf("  %s\n", ok ? "results correct" : "RESULTS WRONG");
    return ok ? 0 : 1;
}
