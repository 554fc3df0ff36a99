// Saving one new EPC (a tag and its item, one commit each) on the local
// database as the program opens it, beside a plain prepared insert of the
// same two rows with one commit per save, in the same run; and the same two
// figures with the rollback journal the database file used to have.
// Run by hand: bench_epcsave [saves]

#include "app/appsettings.h"
#include "app/core/database.h"
#include "models/products/productmodel.h"
#include "benchcommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Figure = Bench::Spread;

sqlite3 *handle()
{
    const QVariant v = QSqlDatabase::database().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.data());
}

// Opens a fresh database file with the schema and one product.
bool freshDatabase(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    if (!Database::openDefault(file))
        return false;
    if (!TestEnv::execScript(QString(), "BEGIN;\n" + TestEnv::schemaSql() + "\nCOMMIT;\n"))
        return false;
    return Bench::exec(QStringLiteral("INSERT INTO products (product_id, title, created, modified, status) VALUES "
                                      "(1, 'Bench frame', '2024-01-01 00:00:00', '2024-01-01 00:00:00', 0)"));
}

// saveNewEpc and, turn about (so that neither profits from the other's
// growth of the files), the same two rows with prepared statements and one
// commit per save.
void saves(int count, Figure *save, Figure *plain)
{
    ProductModel model;
    model.setProduct_id(1);
    sqlite3 *db = handle();
    sqlite3_stmt *tag = nullptr, *item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO transponders (epc, created, createdby, modified, modifiedby, status) "
                       "VALUES (?, '2024-01-01 00:00:00', 5, '2024-01-01 00:00:00', 5, 0)",
                       -1, &tag, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO productinstances (transponder_id, location_id, product_id, created, createdby, "
                       "modified, modifiedby, status) VALUES (?, 1, 1, '2024-01-01 00:00:00', 5, "
                       "'2024-01-01 00:00:00', 5, 0)",
                       -1, &item, nullptr);
    std::vector<double> saveMs, plainMs;
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        t.start();
        if (!model.saveNewEpc(Bench::epcOf(2 * i)))
            std::fprintf(stderr, "saveNewEpc failed at %d\n", i);
        saveMs.push_back(t.nsecsElapsed() / 1e6);

        const QByteArray epc = Bench::epcOf(2 * i + 1).toLatin1();
        t.start();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(tag, 1, epc.constData(), epc.size(), SQLITE_STATIC);
        sqlite3_step(tag);
        sqlite3_reset(tag);
        sqlite3_bind_int64(item, 1, sqlite3_last_insert_rowid(db));
        sqlite3_step(item);
        sqlite3_reset(item);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        plainMs.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_finalize(tag);
    sqlite3_finalize(item);
    *save = Bench::spread(saveMs);
    *plain = Bench::spread(plainMs);
}

void print(const char *what, const Figure &save, const Figure &plain)
{
    std::printf("%s\n  saveNewEpc:             median %.3f ms, mean %.3f ms, max %.3f ms\n"
                "  plain prepared insert:  median %.3f ms, mean %.3f ms, max %.3f ms  (ratio of medians %.2f)\n",
                what, save.median, save.mean, save.max, plain.median, plain.mean, plain.max,
                save.median > 0 ? plain.median / save.median : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog(true);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    AppSettings session;
    session.setUser_id(5);
    session.setDevice_id(12);
    session.setLocation_id(1);

    if (!freshDatabase(QStringLiteral("epcsave.rvd")))
        return 1;
    Figure save, plain;
    saves(count, &save, &plain);
    const QString mode = Database::journalMode(QSqlDatabase::database());
    print(qPrintable(QStringLiteral("journal %1, as the program opens the database, %2 saves:").arg(mode).arg(count)),
          save, plain);

    if (!freshDatabase(QStringLiteral("epcsave-journal.rvd")))
        return 1;
    Bench::exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    Bench::exec(QStringLiteral("PRAGMA synchronous=FULL"));
    saves(count, &save, &plain);
    print(qPrintable(QStringLiteral("journal %1 (rollback journal, full sync), %2 saves:")
                         .arg(Database::journalMode(QSqlDatabase::database()))
                         .arg(count)),
          save, plain);
    return 0;
}
