// The log's largest size and the saves' median time over back-to-back saves
// on the interface thread's connection (one commit each), with no list open
// and with a location's history of 300 rows open.
// Arguments: the saves without a list (10000) and with it (2000).

#include "benchcommon.h"
#include "common/historysave.h"

#include "app/core/database.h"
#include "models/stock/locationhistorymodel.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

// One run of back-to-back saves. A save that failed is counted in failed, yet its time still
// enters the median and the slowest.
struct Figure
{
    double largestMiB = 0;
    double medianMs = 0;
    double slowestMs = 0;
    int failed = 0;
};

Figure saves(int count)
{
    // SQLite names the write-ahead log after the database file with "-wal" added, so the path must
    // come from the connection the saves use.
    const QString log = QFileInfo(QSqlDatabase::database().databaseName()).absoluteFilePath() + "-wal";
    std::vector<double> ms;
    ms.reserve(count);
    Figure f;
    qint64 largest = 0;
    for (int n = 0; n < count; ++n) {
        QElapsedTimer t;
        t.start();
        if (!saveHistoryLine(n))
            ++f.failed;
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Read after every save, because a log can be cut back later and its final size would miss
        // the peak. The time was taken just before, so this look at the file isn't in it.
        largest = qMax(largest, QFileInfo(log).size());
    }
    const Bench::Spread spread = Bench::spread(ms);
    f.largestMiB = largest / (1024.0 * 1024.0);
    f.medianMs = spread.median;
    f.slowestMs = spread.max;
    return f;
}

bool fresh()
{
    if (!Bench::createDatabase())
        return false;
    QSqlDatabase::database().transaction();
    Bench::exec("INSERT INTO quantities (quantity_id) VALUES (1)");
    // The recursion yields 1 to 300, one history row each, all at location 1, which the list opens
    // later.
    Bench::exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO locationhistory (location_id, cause, created) SELECT 1, 4, '2020-01-01 00:00:00' FROM n");
    QSqlDatabase::database().commit();
    Database::waitForLogCopy();
    // Truncating empties the log file, so the rows inserted here don't count towards the largest
    // size saves() finds.
    Bench::exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

void print(const char *what, int count, const Figure &f)
{
    std::printf("%s, %d saves: log largest %.1f MiB (target at most 16 MiB, four times the 1,000-page mark), "
                "save median %.3f ms, slowest %.1f ms, %d failed\n",
                what, count, f.largestMiB, f.medianMs, f.slowestMs, f.failed);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog(true);
    const int plain = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int withList = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;

    if (!fresh())
        return 1;
    print("no list open", plain, saves(plain));

    // Prepared again, so the second figure doesn't start from the log the first run grew.
    if (!fresh())
        return 1;
    // Held until main returns, so the list stays open during the saves.
    auto list = std::make_unique<LocationHistoryModel>();
    list->setLocation_id(1);
    print(qPrintable(QStringLiteral("a history of %1 rows shown").arg(list->rowCount())), withList, saves(withList));
    return 0;
}
