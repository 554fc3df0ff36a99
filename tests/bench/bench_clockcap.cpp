// The first correction of the device's clock after a program start: an
// answer of the server that finds the clock 10 minutes fast (the offset
// kept from the last run too high), as ServerClock::measure takes it on the
// interface thread. A location of 100,000 counts, each edited here with an
// unsent history line: first with every line stamped ahead of the server's
// clock (an edit made while the clock was ahead, all of it capped), then
// with one line in a hundred ahead, then with none ahead (the lines stamped
// before the answer). Each figure is the
// minimum, median and maximum of its runs; each run starts as a program
// does, with what was stamped before it unknown.
// Run by hand: bench_clockcap [counts] [runs] (100,000 and 5 by default).

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "sync/localchanges.h"
#include "sync/serverclock.h"
#include "sync/syncdatabase.h"
#include "benchcommon.h"
#include "common/datedreply.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkReply>
#include <QSqlDatabase>

#include <cstdio>
#include <vector>

namespace {

QString stamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const qint64 kAhead = 10 * 60 * 1000;

// A location of `counts` products, as the server sent it; then an edit of
// every count here, each with its unsent history line.
bool location(int counts)
{
    QSqlDatabase db = QSqlDatabase::database();
    const QString past = QStringLiteral("2026-12-01 00:00:00");
    LocalChanges::setApplying(true);
    db.transaction();
    bool ok = Bench::exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner, status, created, modified) VALUES "
                                         "(1, 'location', 0, '%1', '%1')")
                              .arg(past))
              && Bench::exec(QStringLiteral("INSERT INTO locations (location_id, title, quantity_id, created, modified) "
                                            "VALUES (1, 'Shop', 1, '%1', '%1')")
                                 .arg(past))
              && Bench::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                            "INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, "
                                            "tagged, untagged, total, status, created, modified) SELECT i, 1, i, 0, 5, "
                                            "5, 0, '%2', '%2' FROM n")
                                 .arg(counts)
                                 .arg(past));
    ok = db.commit() && ok;
    LocalChanges::setApplying(false);
    SyncDatabase::runPage({});
    const QString edited = stamp(RavelClock::storedNowMs());
    db.transaction();
    ok = ok
         && Bench::exec(QStringLiteral("UPDATE quantityproducts SET total=total+1, untagged=untagged+1, modified='%1'")
                            .arg(edited))
         && Bench::exec(QStringLiteral("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, "
                                       "new_quantity, variance, cause, cause_id, created, modified) VALUES (1, 1, 0, "
                                       "0, 0, 0, 1, '%1', '%1')")
                            .arg(edited))
         && Bench::exec(QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, "
                                       "old_quantity, new_quantity, variance, created, modified) SELECT 1, product_id, "
                                       "total-1, total, 1, '%1', '%1' FROM quantityproducts WHERE quantity_id=1")
                            .arg(edited));
    ok = db.commit() && ok;
    Database::waitForLogCopy();
    return ok;
}

// The unsent lines (every `every`th) and their entry stamped `ms`, as made then.
bool stampLines(qint64 ms, int every)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    const bool ok = Bench::exec(QStringLiteral("UPDATE locationhistoryproducts SET modified='%1' WHERE "
                                               "locationhistoryproduct_id%%2=0")
                                    .arg(stamp(ms))
                                    .arg(every))
                    && Bench::exec(QStringLiteral("UPDATE locationhistory SET modified='%1'").arg(stamp(ms)));
    return db.commit() && ok;
}

int linesAfter(qint64 ms)
{
    return Bench::number(QStringLiteral("SELECT COUNT(*) FROM locationhistoryproducts WHERE modified>'%1'").arg(stamp(ms)));
}

// One program start on the kept offset, then the first answer, from a
// server whose clock is 10 minutes behind the device's: the time of the
// measure. `every`: each every-th line is stamped ahead (0: none).
double firstCorrection(int every, int *capped)
{
    // A start: the offset the database kept, what was stamped unknown.
    RavelClock::setServerOffsetMs(0);
    if (every > 0)
        stampLines(RavelClock::storedNowMs() + kAhead / 2, every);
    const qint64 before = RavelClock::storedNowMs();
    *capped = linesAfter(before - kAhead);
    Database::waitForLogCopy();
    DatedReply reply(QDateTime::currentMSecsSinceEpoch() - kAhead);
    QElapsedTimer t;
    t.start();
    ServerClock::measure(&reply);
    const double ms = t.nsecsElapsed() / 1e6;
    // Every line is at or before the corrected time now.
    const int left = linesAfter(RavelClock::storedNowMs() + 1000);
    if (left != 0)
        std::fprintf(stderr, "%d lines still ahead after the correction\n", left);
    return ms;
}

void report(const char *what, const std::vector<double> &ms)
{
    const Bench::Spread s = Bench::spread(ms);
    std::printf("%-62s min %9.3f  median %9.3f  max %9.3f ms  (%zu runs)\n", what, s.min, s.median, s.max,
                ms.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog(true);
    const int counts = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    if (!Bench::createDatabase() || !Database::configure(QSqlDatabase::database())) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    LocalChanges::setAuthor(5);
    if (!LocalChanges::ensure()) {
        std::fprintf(stderr, "cannot make the record of local changes\n");
        return 1;
    }
    // The program's indexes, as its start builds them in the background.
    ClientIndexes::create();
    if (!location(counts)) {
        std::fprintf(stderr, "cannot build the location\n");
        return 1;
    }
    std::printf("%d counts at one location, each with an unsent history line\n", counts);

    std::vector<double> ahead, some, none;
    int capped = 0;
    for (int run = 0; run < runs; ++run) {
        ahead.push_back(firstCorrection(1, &capped));
        if (capped != counts)
            std::fprintf(stderr, "%d lines ahead, not %d\n", capped, counts);
    }
    report("first correction after a start, every unsent line ahead", ahead);
    for (int run = 0; run < runs; ++run) {
        some.push_back(firstCorrection(100, &capped));
        if (capped != counts / 100)
            std::fprintf(stderr, "%d lines ahead, not %d\n", capped, counts / 100);
    }
    report("first correction after a start, one unsent line in 100 ahead", some);
    for (int run = 0; run < runs; ++run) {
        none.push_back(firstCorrection(0, &capped));
        if (capped != 0)
            std::fprintf(stderr, "%d lines ahead, not none\n", capped);
    }
    report("first correction after a start, nothing ahead", none);
    return 0;
}
