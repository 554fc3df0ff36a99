// Display mode under load: 200 tags read every 100 ms for 60 simulated
// seconds, with scripted pickups and periods in which the interface thread
// is busy and holds batches back. Reports the interactions the tag-trigger
// engine and the interaction log detect against the script, and the time
// each takes per batch.
//
// Run by hand: build/tests/bench_displaymode

#include "display/livestats.h"
#include "display/ravelepcprocessor.h"
#include "common/testenv.h"
#include "app/core/ravelclock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int tagCount = 200;
constexpr qint64 periodMs = 100;
constexpr qint64 runMs = 60000;
constexpr qint64 pickupMs = 6000;  // how long a customer holds a product
// At one read every 100 ms this spans ten rounds. With a twentieth of the tags missed at random,
// ten misses in a row have a chance of about 1 in 10^13, so random misses alone practically never
// look like a pickup.
constexpr qint64 minmissingMs = 1000; // a shelf tag unseen this long is picked up
constexpr qint64 stallMs = 1500;   // how long the interface thread is busy
constexpr double missRate = 0.05;  // share of tags a read round misses

// Simulated start of the run. The script counts milliseconds from zero and this is added when a
// time goes to the clock or the log, so detection does not depend on when the benchmark is run.
const qint64 base = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();

QString epc(int n)
{
    // Pads the number to 16 decimal digits, 24 characters in all. main() stores the same strings
    // as transponders, so the batches and the database must both take them from here.
    return QStringLiteral("E2801160%1").arg(n, 16, 10, QLatin1Char('0'));
}

struct Pickup
{
    int tag;
    qint64 from;
    qint64 to;
};

struct Batch
{
    qint64 readAt;
    qint64 arriveAt;
    QStringList epcs;
};

QVector<Pickup> scriptPickups()
{
    QVector<Pickup> pickups;
    for (int k = 0;; ++k) {
        // Yields eight pickups, starting at 2, 9, 16 s and so on up to 51 s. Each lasts 6 s, which
        // leaves 1 s between two of them, so they never overlap. The next would start at 58 s and
        // run past the end, which ends the loop.
        const qint64 from = 2000 + 7000 * k;
        if (from + pickupMs >= runMs - 2000)
            break;
        // Steps of 17 give tags 1, 18, 35 and so on up to 120. The eight differ, and runLog()
        // relies on that when it finds the pickup of a row by its tag alone.
        pickups.append({1 + (k * 17) % tagCount, from, from + pickupMs});
    }
    return pickups;
}

// The interface thread is busy for stallMs every 10 s, from 5.5 s on.
qint64 arrivalOf(qint64 readAt, bool stalls)
{
    if (!stalls)
        return readAt;
    // Negative before 5.5 s, which would pass the phase test, hence the separate check of readAt.
    // A batch read at 5600 has phase 100 and arrives at 5600 - 100 + 1500 = 7000, together with
    // the others read from 5500 to 6900. The one read at 7000 has phase 1500 and is on time.
    const qint64 phase = (readAt - 5500) % 10000;
    if (readAt >= 5500 && phase < stallMs)
        return readAt - phase + stallMs;
    return readAt;
}

// On Pickup: every tag lies on the shelf and a pickup takes it out of reach.
// In Range: a tag is within reach only while it is picked up.
QVector<Batch> scriptBatches(const QVector<Pickup> &pickups, bool stalls, bool inRange = false)
{
    // The fixed seed makes runs repeatable. Arrival plays no part in the draws, so the on-time and
    // the held-back script of one mode hold identical reads and differ only in their delivery.
    QRandomGenerator random(20260302);
    QVector<Batch> batches;
    for (qint64 t = 0; t < runMs; t += periodMs) {
        QStringList epcs;
        for (int tag = 1; tag <= tagCount; ++tag) {
            const bool held = std::any_of(pickups.cbegin(), pickups.cend(), [&](const Pickup &p) {
                return p.tag == tag && t >= p.from && t < p.to;
            });
            // The comparison serves both modes: a tag that is not held is within reach On Pickup,
            // a held one In Range. A random number is drawn only for tags within reach.
            if (held == inRange && random.generateDouble() >= missRate)
                epcs << epc(tag);
        }
        batches.append({t, arrivalOf(t, stalls), epcs});
    }
    // The batches of one busy period share an arrival time, so the sort must be stable to keep
    // them in the order they were read.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch &a, const Batch &b) { return a.arriveAt < b.arriveAt; });
    return batches;
}

struct Timing
{
    qint64 totalNs = 0;
    qint64 maxNs = 0;
    int n = 0;
    void add(qint64 ns)
    {
        totalNs += ns;
        maxNs = std::max(maxNs, ns);
        ++n;
    }
    double meanUs() const { return n ? totalNs / 1000.0 / n : 0; }
    double maxUs() const { return maxNs / 1000.0; }
};

struct EngineResult
{
    int loads = 0;
    int falseLoads = 0;
    int removes = 0;
    Timing timing;
};

EngineResult runEngine(const QVector<Pickup> &pickups, const QVector<Batch> &batches, bool controllerDrops)
{
    EngineResult result;
    RavelEpcProcessor engine;
    engine.updateProductMap();
    // With no receiver object the lambda is called directly by the emitter. A load emitted during
    // doWork() therefore sees the clock of the batch in hand, and this check is part of that
    // batch's measured time.
    QObject::connect(&engine, &RavelEpcProcessor::loadProduct, [&](int product_id) {
        const qint64 now = RavelClock::nowMs() - base;
        // main() gives product, transponder and item the number of the tag, so a product id
        // compares directly with a tag. A load up to 500 ms after the return still counts as
        // scripted.
        const bool scripted = std::any_of(pickups.cbegin(), pickups.cend(), [&](const Pickup &p) {
            return p.tag == product_id && now >= p.from && now <= p.to + 500;
        });
        ++result.loads;
        if (!scripted)
            ++result.falseLoads;
    });
    QObject::connect(&engine, &RavelEpcProcessor::removeProduct, [&](int) { ++result.removes; });
    for (const Batch &b : batches) {
        // A skipped batch neither moves the clock nor enters the timing. Of the 15 batches in a
        // busy period 14 are dropped; the last is exactly 100 ms late and still passes.
        if (controllerDrops && b.arriveAt - b.readAt > 100)
            continue;
        RavelClock::setNowMs(base + b.arriveAt);
        QElapsedTimer timer;
        timer.start();
        engine.doWork(b.epcs);
        result.timing.add(timer.nsecsElapsed());
    }
    return result;
}

struct LogResult
{
    int counted = 0;    // interactions counted in the live table
    int written = 0;    // interactionproducts rows
    // Two rows for the same pickup both count, so this is not the number of pickups found.
    int matched = 0;    // rows of a scripted pickup
    double durationError = 0; // mean |written - expected| seconds of matched rows
    int batchesHandled = 0;
    Timing timing;
};

LogResult runLog(const QVector<Pickup> &pickups, const QVector<Batch> &batches, bool dropLate, bool inRange)
{
    // Rows of the previous run would otherwise be counted as written in this one.
    QSqlQuery(QStringLiteral("DELETE FROM interactionproducts")).exec();
    QSqlQuery(QStringLiteral("DELETE FROM interactions")).exec();
    LogResult result;
    LiveStats stats;
    stats.setOnpickup(!inRange);
    stats.setMinmissing(minmissingMs);
    stats.setMaxmissing(60000);
    stats.setThreshold(10000);
    stats.setMinloggedinteraction(3);
    for (const Batch &b : batches) {
        if (dropLate && b.arriveAt - b.readAt > 100)
            continue; // what a 100 ms freshness cut-off does
        RavelClock::setNowMs(base + b.arriveAt);
        QElapsedTimer timer;
        timer.start();
        // The first entry is the read time in milliseconds as text, the EPCs follow. The clock
        // stands at the arrival time, so the two differ for a batch that was held back.
        stats.dataFeed(QStringList{QString::number(base + b.readAt)} + b.epcs);
        result.timing.add(timer.nsecsElapsed());
        ++result.batchesHandled;
    }
    // The last batch is read at 59.9 s. The clock moves on to the end of the run before logging is
    // closed, and the results are read only after that.
    RavelClock::setNowMs(base + runMs);
    stats.endLogging();

    for (int r = 0; r < stats.rowCount(); ++r)
        result.counted += stats.data(stats.index(r, 0), LiveStats::InteractionsRole).toInt();

    // The left join keeps rows without a known item. Their product id reads as 0, which no tag
    // has, so they count as written but not as matched.
    QSqlQuery rows(QStringLiteral("SELECT pi.product_id, ip.duration FROM interactionproducts AS ip "
                                  "LEFT JOIN productinstances AS pi ON pi.productinstance_id = ip.productinstance_id"));
    // On Pickup counts from minmissing after the first unseen read to the
    // return; In Range from the first read to 1 s after the last.
    const double expectedSecs = inRange ? (pickupMs + 1000) / 1000.0 : (pickupMs - minmissingMs) / 1000.0;
    // Expected are 5 s On Pickup (6000 - 1000 ms) and 7 s In Range (6000 + 1000 ms), so a row of 6
    // s On Pickup adds 1 to the sum.
    double error = 0;
    while (rows.next()) {
        ++result.written;
        const int tag = rows.value(0).toInt();
        for (const Pickup &p : pickups) {
            if (p.tag == tag) {
                ++result.matched;
                error += std::abs(rows.value(1).toInt() - expectedSecs);
                break;
            }
        }
    }
    // Zero also stands for no matched row, so the figure has a meaning only beside matched.
    result.durationError = result.matched ? error / result.matched : 0;
    return result;
}

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Qt chooses its platform plugin when QApplication is constructed, so this must come first. A
    // value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);

    if (!TestEnv::createDatabase()) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    {
        QSqlDatabase db = QSqlDatabase::database();
        // One transaction for the 600 inserts; SQLite would otherwise commit after each of them.
        db.transaction();
        for (int tag = 1; tag <= tagCount; ++tag) {
            QSqlQuery q;
            q.exec(QStringLiteral("INSERT INTO products (product_id, title) VALUES (%1, 'Frame %1')").arg(tag));
            q.exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc) VALUES (%1, '%2')").arg(tag).arg(epc(tag)));
            q.exec(QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) "
                                  "VALUES (%1, %1, %1)").arg(tag));
        }
        db.commit();
    }
    {
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        s.setValue(QStringLiteral("displaymode/trigger"), QStringLiteral("On Pickup"));
        s.setValue(QStringLiteral("displaymode/delaypickup"), 1000);
        s.setValue(QStringLiteral("displaymode/pickuplost"), 60);
    }

    const QVector<Pickup> pickups = scriptPickups();
    const QVector<Batch> onTime = scriptBatches(pickups, false);
    const QVector<Batch> stalled = scriptBatches(pickups, true);
    // Comes to 84 of 600: six busy periods of 15 batches, less the last of each, which is just 100
    // ms late.
    const int held = int(std::count_if(stalled.cbegin(), stalled.cend(),
                                       [](const Batch &b) { return b.arriveAt - b.readAt > 100; }));

    std::printf("display mode: %d tags, a batch every %lld ms for %lld s, %.0f%% of tags missed per round\n",
                tagCount, periodMs, runMs / 1000, missRate * 100);
    std::printf("scripted pickups: %d of %lld s each; busy interface: %lld ms every 10 s (%d of %d batches held "
                "back)\n\n",
                pickups.size(), pickupMs / 1000, stallMs, held, stalled.size());

    std::printf("tag-trigger engine (On Pickup, delaypickup 1000 ms)\n");
    std::printf("  %-44s %6s %6s %8s %10s %10s\n", "delivery", "loads", "false", "removes", "mean us", "max us");
    const struct
    {
        const char *name;
        const QVector<Batch> &batches;
        bool drops;
    } engineRuns[] = {{"on time", onTime, false},
                      {"held back, controller drops > 100 ms", stalled, true}};
    for (const auto &run : engineRuns) {
        const EngineResult r = runEngine(pickups, run.batches, run.drops);
        std::printf("  %-44s %6d %6d %8d %10.1f %10.1f\n", run.name, r.loads, r.falseLoads, r.removes,
                    r.timing.meanUs(), r.timing.maxUs());
    }

    const QVector<Batch> rangeOnTime = scriptBatches(pickups, false, true);
    const QVector<Batch> rangeStalled = scriptBatches(pickups, true, true);
    const struct
    {
        const char *title;
        bool inRange;
        const QVector<Batch> &onTime;
        const QVector<Batch> &stalled;
        // Used in the heading only. runLog() works out the same 5 s and 7 s for itself, so the two
        // formulas must change together.
        qint64 writtenSecs;
    } logModes[] = {{"On Pickup, minmissing 1000 ms", false, onTime, stalled, (pickupMs - minmissingMs) / 1000},
                    {"In Range, threshold 10000 ms", true, rangeOnTime, rangeStalled, (pickupMs + 1000) / 1000}};
    for (const auto &mode : logModes) {
        std::printf("\ninteraction log (%s, minimum logged 3 s; each scripted interaction written as %lld s)\n",
                    mode.title, mode.writtenSecs);
        std::printf("  %-44s %7s %7s %7s %7s %9s %9s %9s\n", "delivery", "batches", "counted", "written",
                    "matched", "dur.err s", "mean us", "max us");
        const struct
        {
            const char *name;
            const QVector<Batch> &batches;
            bool drops;
        } logRuns[] = {{"on time", mode.onTime, false},
                       {"held back, handled at read time", mode.stalled, false},
                       {"held back, 100 ms cut-off (dropped)", mode.stalled, true}};
        for (const auto &run : logRuns) {
            const LogResult r = runLog(pickups, run.batches, run.drops, mode.inRange);
            std::printf("  %-44s %7d %7d %7d %7d %9.2f %9.1f %9.1f\n", run.name, r.batchesHandled, r.counted,
                        r.written, r.matched, r.durationError, r.timing.meanUs(), r.timing.maxUs());
        }
    }
    std::printf("\nscripted: %d interactions\n", pickups.size());
    RavelClock::useSystemTime();
    return 0;
}
