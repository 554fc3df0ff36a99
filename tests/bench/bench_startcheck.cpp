// The start's look at the local database at catalogue scale: the check of a
// sound file (quick_check through its own read-only connection) with the
// file in the page cache and with the file's cached pages dropped, beside
// the plain open it comes before, the whole open with the check in line,
// and the start's open with the check behind: what the interface waits for
// (the open returns) and the time until the verdict, after a clean end (the
// head and the schema read) and after an unclean one (every page read).
// Run by hand: bench_startcheck [products] [items]   (default 100000 300000)

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/startup.h"
#include "common/testenv.h"
#include "sync/localchanges.h"
#include "benchcommon.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Bench::dropCached;

bool execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "SQL failed: %s\n", err);
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Products with their descriptions, tagged items spread over them, and
// location 1's stock of every item.
bool fill(const QString &file, int products, int items)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = execRaw(db, "BEGIN");
    sqlite3_stmt *p = nullptr, *t = nullptr, *i = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO products (product_id, title, description, sku, gtin, brand_id, category_id, "
                       "manufacturer_id, price, json, created, modified) VALUES (?, ?, ?, ?, ?, 1 + ?1 % 40, "
                       "1 + ?1 % 25, 1 + ?1 % 12, ?, ?, '2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &p, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO transponders (transponder_id, epc, created, modified) VALUES (?, ?, "
                           "'2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &t, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO productinstances (productinstance_id, product_id, transponder_id, location_id, "
                       "created, modified) VALUES (?, ?, ?, 1, '2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &i, nullptr);
    const QByteArray description = QByteArray("Acetate frame, full rim, spring hinges, with case and cloth. ").repeated(3);
    const QByteArray json = QByteArray(R"({"fields":{"lens":"52","bridge":"18","temple":"140"}})");
    for (int n = 1; n <= products; ++n) {
        const QByteArray title = QStringLiteral("Bench frame %1").arg(n).toUtf8();
        const QByteArray sku = QStringLiteral("BF-%1").arg(n, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int64(p, 1, n);
        sqlite3_bind_text(p, 2, title.constData(), title.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, description.constData(), description.size(), SQLITE_STATIC);
        sqlite3_bind_text(p, 4, sku.constData(), sku.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(p, 5, 5061000000000LL + n);
        sqlite3_bind_double(p, 6, 49.0 + n % 200);
        sqlite3_bind_text(p, 7, json.constData(), json.size(), SQLITE_STATIC);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    for (int n = 1; n <= items; ++n) {
        const QByteArray epc = QStringLiteral("E2801170000%1").arg(n, 13, 16, QLatin1Char('0')).toUpper().toUtf8();
        sqlite3_bind_int64(t, 1, n);
        sqlite3_bind_text(t, 2, epc.constData(), epc.size(), SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
        sqlite3_bind_int64(i, 1, n);
        sqlite3_bind_int64(i, 2, 1 + (n - 1) % products);
        sqlite3_bind_int64(i, 3, n);
        sqlite3_step(i);
        sqlite3_reset(i);
    }
    sqlite3_finalize(p);
    sqlite3_finalize(t);
    sqlite3_finalize(i);
    ok = ok
         && execRaw(db, "INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location');"
                        "INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Warehouse', 1);"
                        "INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                        "SELECT 1, product_id, COUNT(*), 0, COUNT(*) FROM productinstances GROUP BY product_id;"
                        "INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
                        "SELECT 1, productinstance_id, 0 FROM productinstances;")
         && execRaw(db, "COMMIT") && execRaw(db, "ANALYZE");
    sqlite3_close(db);
    return ok;
}

struct Figures
{
    double min = 0, median = 0, max = 0;
};

template<typename Setup, typename Step>
Figures measure(Setup setup, Step step)
{
    const std::vector<double> ms = Bench::timesMs(setup, step);
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-44s min %8.1f  median %8.1f  max %8.1f ms\n", what, f.min, f.median, f.max);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog(true);
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int items = argc > 2 ? std::atoi(argv[2]) : 300000;

    if (!Bench::createDatabase())
        return 1;
    const QString file = QFileInfo(QSqlDatabase::database().databaseName()).absoluteFilePath();
    QElapsedTimer timer;
    timer.start();
    if (!fill(file, products, items))
        return 1;
    ClientIndexes::create();
    LocalChanges::ensure();
    {
        QSqlQuery q;
        q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QSqlDatabase::database().close();
    std::printf("fixture: %d products, %d items, %.1f MB in %.1f s\n", products, items,
                QFileInfo(file).size() / 1e6, timer.elapsed() / 1000.0);

    bool sound = true;
    const auto check = [&] { sound = Database::check(file) == Database::Health::Sound && sound; };
    const auto plainOpen = [&] {
        Database::openDefault(file);
        QSqlQuery q("SELECT COUNT(*) FROM sqlite_master");
        q.next();
    };
    const auto closeDefault = [] { QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close(); };

    print("check, file in the page cache", measure([] {}, check));
    print("check, file's cached pages dropped", measure([&] { dropCached(file); }, check));
    print("plain open, file in the page cache", measure(closeDefault, plainOpen));
    print("plain open, file's cached pages dropped", measure([&] { closeDefault(); dropCached(file); }, plainOpen));
    print("start's open (check + open), cached", measure(closeDefault, [&] { Startup::openDatabase(file); }));
    print("start's open (check + open), dropped",
          measure([&] { closeDefault(); dropCached(file); }, [&] { Startup::openDatabase(file); }));
    // The check behind: the interface goes on when the call returns; the
    // next run waits, untimed, for the verdict of the last.
    bool verdict = true;
    const auto behind = [&] {
        verdict = false;
        Startup::openDatabaseBehind(file, &app, [&verdict](const QString &, const QString &) { verdict = true; });
    };
    const auto untilVerdict = [&] {
        behind();
        while (!verdict)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // After a clean end the start reads the head and the schema; after an
    // unclean one (its marker left beside the file) every page.
    const auto settle = [&] {
        while (!verdict)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        closeDefault();
        Database::endRun();
    };
    const auto unclean = [&] {
        settle();
        Database::beginRun(file);
    };
    const Figures plainCached = measure(closeDefault, plainOpen);
    const Figures behindCached = measure(settle, behind);
    print("start's open, check behind: returns, cached", behindCached);
    print("start's open, check behind: returns, dropped", measure([&] { settle(); dropCached(file); }, behind));
    print("start's open, check behind: verdict, cached", measure(settle, untilVerdict));
    print("start's open, check behind: verdict, dropped", measure([&] { settle(); dropCached(file); }, untilVerdict));
    print("  the same after an unclean end, cached", measure(unclean, untilVerdict));
    print("  the same after an unclean end, dropped", measure([&] { unclean(); dropCached(file); }, untilVerdict));
    settle();
    std::printf("ratio: the interface's wait with the check behind against the plain open (cached, median) %.2f\n",
                plainCached.median > 0 ? behindCached.median / plainCached.median : 0.0);
    if (!sound) {
        std::fprintf(stderr, "the sound fixture was found damaged\n");
        return 1;
    }
    return 0;
}
