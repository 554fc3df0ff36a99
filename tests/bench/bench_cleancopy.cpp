// Clean copy of a large catalogue from the local server, beside a plain
// prepared-statement bulk insert of the same rows in one transaction; the
// same pages applied by the device alone; the pages of an incremental sync
// that bring back every tagged item, beside a plain prepared insert of the
// same rows into the same database; and the building and compressing of an
// upload of 50,000 changed rows.
// Run by hand: bench_cleancopy [products] [items] [changed]
//
// End to end against the local server's demo data: a clean copy and an
// incremental sync through the sync controller, beside the same requests
// from a plain HTTP client plus the same rows inserted with plain SQLite,
// and the clean copy again with TCP_NODELAY forced on by a preload library.
// Run by hand: bench_cleancopy --demo [products...]   (default 10000 50000;
// BENCH_RUNS sets the fresh-process copies per case, default 3)
//
// What the server's replies and statements cost at scale, the figures the
// limits on them rest on: the largest reply of a clean copy and of an
// incremental sync through the controller (on the wire and inflated), the
// slowest of their statements, and the single-message clean copy of the
// whole catalogue through the message path (its size and time).
// Run by hand: bench_cleancopy --limits [products...]   (default 100000;
// BENCH_RUNS sets the runs, default 3)
//
// The window at the end of a clean copy: the longest gap of a 10 ms timer on
// the interface thread from the copy's end to the page shown after it, at a
// first login of a device. Paged copy: from the copy's last page
// ("operation complete" of the copy) to the page; single message: from the
// reply's processing to the page (the reply's rows themselves included),
// and from the end of the reply's own work (its rows in) to the page.
// Run by hand: bench_cleancopy --settle [products]   (default 100000;
// BENCH_RUNS sets the runs, default 5)
//
// The window through a whole single-message clean copy: the longest gap of
// a 10 ms timer on the interface thread from the login to the page shown
// after the copy (the reply's reading and rows included), at a first login
// of a device, with what the progress said when it began; BENCH_MULTIPART=1
// the same through the paged requests, for comparison.
// Run by hand: bench_cleancopy --window [products]   (default 100000;
// BENCH_RUNS sets the runs, default 5)

#include "app/appsettings.h"
#include "app/core/database.h"
#include "sync/gzipframing.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#ifndef BENCH_BEFORE
#include "sync/localchanges.h"
#endif
#include "common/devserverprocess.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"
#include "bench/benchcommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

// Message handler for the measured runs: debug and info lines are dropped, warnings and worse go
// to stderr, so stdout carries the figures alone.
void dropDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// Runs SQL that returns no rows of interest, possibly several statements in one string, as the
// schema is. SQLite allocates the error text, so it has to be given back with sqlite3_free.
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

// Adds products and tagged items (a transponder and its product instance
// each) to the server's store.
bool fillStore(const QString &file, int products, int items)
{
    // The file must hold the server's schema already, which is why main starts and stops the
    // server once before calling this. sqlite3_open would create a missing file as an empty
    // database, and the prepares below would then find no tables.
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    // One transaction around the whole fill; without it SQLite would commit, and sync to disk,
    // after each single insert.
    execRaw(db, "BEGIN");
    sqlite3_stmt *p = nullptr, *t = nullptr, *i = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO products (product_id, title, description, sku, gtin, brand_id, category_id, "
                       "manufacturer_id, price, created, modified) VALUES (?, ?, ?, ?, ?, 1, 1, 1, ?, "
                       "'2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &p, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO transponders (transponder_id, epc, created, modified) VALUES (?, ?, "
                       "'2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &t, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO productinstances (productinstance_id, product_id, transponder_id, location_id, "
                       "created, modified) VALUES (?, ?, ?, 1, '2024-01-01 00:00:00', '2024-01-01 00:00:00')",
                       -1, &i, nullptr);
    // The high first ids put these rows behind lower-numbered ones in the store. The upload part
    // of main relies on a descending order of product_id to pick its rows.
    const int firstProduct = 100000, firstItem = 1000000;
    for (int n = 0; n < products; ++n) {
        const QByteArray title = QStringLiteral("Bench frame %1").arg(n).toUtf8();
        // Padded to six digits: n = 42 gives BF-000042. From n = 1000000 on the number simply
        // grows longer, so the values stay distinct.
        const QByteArray sku = QStringLiteral("BF-%1").arg(n, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int64(p, 1, firstProduct + n);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since title and sku are gone at the end of
        // this round. The description is a literal that outlives the statement, so SQLITE_STATIC
        // spares it the copy.
        sqlite3_bind_text(p, 2, title.constData(), title.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, "Acetate frame, full rim", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 4, sku.constData(), sku.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(p, 5, 5061000000000LL + n);
        sqlite3_bind_double(p, 6, 49.0 + n % 200);
        sqlite3_step(p);
        // A statement has to be reset after its step before new values can be bound. The reset
        // keeps the old bindings, and the next round overwrites them all.
        sqlite3_reset(p);
    }
    for (int n = 0; n < items; ++n) {
        // Eleven fixed characters and n as 13 hex digits make 24 characters, the length of a
        // 96-bit EPC in hex. For n = 255 the tail is 00000000000FF.
        const QByteArray epc = QStringLiteral("E2801170000%1").arg(n, 13, 16, QLatin1Char('0')).toUpper().toUtf8();
        sqlite3_bind_int64(t, 1, firstItem + n);
        sqlite3_bind_text(t, 2, epc.constData(), epc.size(), SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
        sqlite3_bind_int64(i, 1, firstItem + n);
        // Spreads the items over the products in turn: with 100,000 products and 200,000 items
        // each product gets two, and item 100,000 is back at the first product. qMax keeps the
        // remainder from dividing by zero when no products are asked for.
        sqlite3_bind_int64(i, 2, firstProduct + n % qMax(1, products));
        sqlite3_bind_int64(i, 3, firstItem + n);
        sqlite3_step(i);
        sqlite3_reset(i);
    }
    // The statements are finalized before the close, because sqlite3_close refuses a connection
    // that still has unfinalized statements and leaves it open.
    sqlite3_finalize(p);
    sqlite3_finalize(t);
    sqlite3_finalize(i);
    const bool ok = execRaw(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Turns the controller's asynchronous operation into a blocking call. The callers start the
// operation first and connect here afterwards, so this relies on operationComplete coming from the
// event loop later; a signal sent from within performOperation itself would be missed and the loop
// would not end.
bool waitFor(RavelSyncController &c)
{
    QEventLoop loop;
    QObject::connect(&c, &RavelSyncController::operationComplete, &loop, &QEventLoop::quit);
    loop.exec();
    return c.lastOperationSucceeded();
}

// Counts the rows the device's open default database holds in the tables the server sends. A table
// whose query fails adds nothing, so the sum comes out lower instead of raising an error; callers
// compare it with another count.
qint64 localRows()
{
    qint64 total = 0;
    for (const QString &table : SyncDatabase::serverTables()) {
        if (table == QLatin1String("calendar_table")) // made by the schema, not sent as rows
            continue;
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SyncDatabase::quoted(table))) && q.next())
            total += q.value(0).toLongLong();
    }
    return total;
}

// One table held in memory, so that the plain insert and the replayed pages work from the same
// rows without reading the store while a clock runs. Each row has one value per entry of columns,
// in the same order, and an invalid QVariant stands for NULL.
struct Table
{
    QString name;
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// Every table the server sends, as the server's store holds it.
QVector<Table> readStore(const QString &storeFile)
{
    // Goes by the order of serverTables() and, within a table, by rowid. A table whose SELECT does
    // not prepare, or that has no rows, is left out of the result, so the list can be shorter than
    // serverTables().
    QVector<Table> tables;
    sqlite3 *src = nullptr;
    sqlite3_open(QFile::encodeName(storeFile).constData(), &src);
    for (const QString &name : SyncDatabase::serverTables()) {
        if (name == QLatin1String("calendar_table"))
            continue;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(src, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name).toUtf8().constData(),
                               -1, &s, nullptr)
            != SQLITE_OK)
            continue;
        Table t;
        t.name = name;
        const int n = sqlite3_column_count(s);
        for (int c = 0; c < n; ++c)
            t.columns << QString::fromUtf8(sqlite3_column_name(s, c));
        while (sqlite3_step(s) == SQLITE_ROW) {
            QVector<QVariant> row(n);
            for (int c = 0; c < n; ++c) {
                // SQLite keeps a type per value and not per column, so the type is asked for in
                // each row. NULL leaves the QVariant invalid, and whatever is not a number is
                // taken as UTF-8 text; plainInsert and literal() choose their form by these same
                // types.
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: row[c] = qlonglong(sqlite3_column_int64(s, c)); break;
                case SQLITE_FLOAT: row[c] = sqlite3_column_double(s, c); break;
                case SQLITE_NULL: break;
                default:
                    row[c] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
                }
            }
            t.rows.append(row);
        }
        sqlite3_finalize(s);
        if (!t.rows.isEmpty())
            tables.append(t);
    }
    sqlite3_close(src);
    return tables;
}

// The rows inserted with one prepared statement per table, in one
// transaction: into a fresh database with the schema, or with `verb`
// "INSERT OR REPLACE" into the database `target` as it is.
double plainInsert(const QVector<Table> &tables, const QString &target, qint64 *rows,
                   const char *verb = "INSERT")
{
    sqlite3 *dst = nullptr;
    // The verb decides more than the SQL: exactly "INSERT" means a new file with the schema
    // loaded, while another verb leaves the target's rows in place and writes over them.
    const bool fresh = qstrcmp(verb, "INSERT") == 0;
    if (fresh) {
        // The side files go together with the database: a write-ahead log or journal left from an
        // earlier file must not meet a new database of the same name.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(target + QLatin1String(suffix));
    }
    sqlite3_open(QFile::encodeName(target).constData(), &dst);
    if (fresh)
        execRaw(dst, TestEnv::schemaSql().constData());
#ifndef BENCH_BEFORE
    // The baseline is the bare insert, without the device's record of local changes.
    if (!fresh) {
        // The names are gathered and the SELECT is finalized before the first DROP, so no read of
        // sqlite_master is open while the schema changes. The triggers stay gone when this
        // function returns, and so the callers run LocalChanges::ensure() once they have reopened
        // that database.
        QList<QByteArray> triggers;
        sqlite3_stmt *names = nullptr;
        sqlite3_prepare_v2(dst, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'ravel_lc_%'", -1,
                           &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            triggers << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(names, 0)));
        sqlite3_finalize(names);
        for (const QByteArray &name : qAsConst(triggers))
            execRaw(dst, QByteArray("DROP TRIGGER \"" + name + "\"").constData());
    }
#endif

    // Opening the file, loading the schema and dropping triggers come before the clock. Preparing,
    // binding, inserting and the COMMIT are inside it; closing is not.
    QElapsedTimer clock;
    clock.start();
    *rows = 0;
    execRaw(dst, "BEGIN");
    for (const Table &t : tables) {
        QStringList marks;
        for (int c = 0; c < t.columns.size(); ++c)
            marks << QStringLiteral("?");
        // No column names are given, so the target's tables must have the same columns in the same
        // order as the store's. A table t of three columns becomes INSERT INTO "t" VALUES (?, ?,
        // ?).
        const QByteArray insert =
            QStringLiteral("%1 INTO \"%2\" VALUES (%3)").arg(QLatin1String(verb), t.name, marks.join(", ")).toUtf8();
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(dst, insert.constData(), -1, &ins, nullptr);
        for (const QVector<QVariant> &row : t.rows) {
            for (int c = 0; c < row.size(); ++c) {
                // Bound by the type that readStore found, so an integer stays an integer on its
                // way through. Parameters count from 1 and the row's values from 0, hence c + 1.
                const QVariant &v = row.at(c);
                if (!v.isValid())
                    sqlite3_bind_null(ins, c + 1);
                else if (v.userType() == QMetaType::LongLong)
                    sqlite3_bind_int64(ins, c + 1, v.toLongLong());
                else if (v.userType() == QMetaType::Double)
                    sqlite3_bind_double(ins, c + 1, v.toDouble());
                else {
                    // The UTF-8 buffer ends with this block, before the statement is stepped, so
                    // SQLite has to take its own copy.
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(ins, c + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
            ++*rows;
        }
        sqlite3_finalize(ins);
    }
    execRaw(dst, "COMMIT");
    const double secs = clock.nsecsElapsed() / 1e9;
    sqlite3_close(dst);
    return secs;
}

// Writes a value as SQL text for the replayed pages. Seventeen significant digits are enough to
// read the same double back (0.1 is written as 0.10000000000000001), and a quote inside text is
// doubled, so it's becomes 'it''s'.
QString literal(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    if (v.userType() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    if (v.userType() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    QString text = v.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The same rows as the server's data pages (500 statements each), ready to
// send as replies of `task`.
// A reply of the session's server names the user and the device it answers
// (a sync refuses one that does not): those the local server gave the copy.
std::atomic<int> g_userId{0}, g_deviceId{0};

// Changes the object it is given and returns the same one, so the call can sit inside a
// QJsonDocument constructor. The two ids are atomics because the scripted servers' handlers call
// this off the main thread; they stay 0 until main copies them from the controller after the first
// clean copy.
QJsonObject &withIds(QJsonObject &reply)
{
    reply.insert("user_id", g_userId.load());
    reply.insert("device_id", g_deviceId.load());
    return reply;
}

// The same for a reply written as JSON text. Text that does not parse to an object yields an
// object holding the two ids alone.
std::string withIds(const std::string &json)
{
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    return QJsonDocument(withIds(reply)).toJson(QJsonDocument::Compact).toStdString();
}

// The ids are written into the pages as they are built, so this has to run after main has set
// g_userId and g_deviceId. A page holds rows of one table only, and the result keeps the order of
// the tables, so page i is the i-th request that pageRequests() lists.
std::vector<std::string> dataPages(const QVector<Table> &tables, const char *task = "getdata")
{
    std::vector<std::string> pages;
    for (const Table &t : tables) {
        QStringList quotedColumns;
        for (const QString &c : t.columns)
            quotedColumns << SyncDatabase::quoted(c);
        const QString head = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (")
                                 .arg(SyncDatabase::quoted(t.name), quotedColumns.join(", "));
        // Cuts a table into steps of 500 rows: 1,200 rows give pages of 500, 500 and 200. An empty
        // table gives no page.
        for (int start = 0; start < t.rows.size(); start += 500) {
            QJsonArray statements;
            for (int r = start; r < qMin(start + 500, t.rows.size()); ++r) {
                QStringList values;
                for (const QVariant &v : t.rows.at(r))
                    values << literal(v);
                // The values are joined on with + and not through arg(), so text in a row that
                // happens to look like a %1 marker stays as it is.
                statements.append(head + values.join(", ") + QStringLiteral(");"));
            }
            QJsonObject page{{"result", "success"}, {"task", task}, {"dbdata", statements}};
            pages.push_back(QJsonDocument(withIds(page)).toJson(QJsonDocument::Compact).toStdString());
        }
    }
    return pages;
}

// Keeps the order of `tables`, not that of `names`; a name that is not among the tables is passed
// over without a word.
QVector<Table> only(const QVector<Table> &tables, const QStringList &names)
{
    QVector<Table> chosen;
    for (const Table &t : tables) {
        if (names.contains(t.name))
            chosen.append(t);
    }
    return chosen;
}

qint64 rowsIn(const QVector<Table> &tables)
{
    qint64 n = 0;
    for (const Table &t : tables)
        n += t.rows.size();
    return n;
}

// Answers each path with its reply and serves `pages` as the pages those
// replies list; returns the seconds from starting `operation` to its end.
double replayOperation(RavelSyncController &c, const std::vector<std::pair<std::string, std::string>> &replies,
                       const std::vector<std::string> &pages, const QString &operation, bool *ok)
{
    // The server lives for this one operation. Its page handler refers to the caller's `pages`
    // instead of copying them, which holds because the server is stopped before the function
    // returns.
    ScriptedServer replay;
    for (const auto &reply : replies) {
        // The ids are added once, here, and the lambda keeps its own copy of the finished body,
        // since this round's variable is gone by the time a request comes in.
        const std::string body = withIds(reply.second);
        replay.on(reply.first, [body](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "application/json");
        });
    }
    // The number in the path is the index into `pages`: a request for bench/page/12 gets
    // pages[12]. The paths come from pageRequests(), called with the same page count, so the index
    // stays within range.
    replay.on(R"(/bench/page/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
        res.set_content(pages.at(std::stoul(req.matches[1].str())), "application/json");
    });
    if (replay.start() <= 0) {
        *ok = false;
        return 0;
    }
    // The address has to be in the settings before the operation starts, as the controller is
    // given no other word of where this server listens.
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", replay.baseUrl());
    QElapsedTimer clock;
    clock.start();
    c.performOperation(operation);
    *ok = waitFor(c);
    // Read before the server is stopped, so its shutdown does not count.
    const double secs = clock.nsecsElapsed() / 1e9;
    replay.stop();
    return secs;
}

// Makes the list that a schema or getsync reply hands the controller to fetch. For count 3 it is
// bench/page/0, bench/page/1 and bench/page/2, the paths that the handler in replayOperation
// answers.
QJsonArray pageRequests(size_t count)
{
    QJsonArray requests;
    for (size_t i = 0; i < count; ++i)
        requests.append(QStringLiteral("bench/page/%1").arg(i));
    return requests;
}

// The statement lists of the pages, parsed before the clock starts.
QVector<QJsonArray> parsedPages(const std::vector<std::string> &pages)
{
    // Keeps the order of the pages, one array for each. A page without dbdata would give an empty
    // array, so the counts still match.
    QVector<QJsonArray> arrays;
    for (const std::string &page : pages)
        arrays.append(QJsonDocument::fromJson(QByteArray::fromStdString(page)).object().value("dbdata").toArray());
    return arrays;
}

// Compares rates and not times, so the two row counts may differ. With 1,000 rows in 2 s against a
// baseline of 1,000 rows in 1 s the ratio is 0.500, printed as 2.00x the baseline's time. Both
// times must be above zero.
void ratioLine(const char *what, qint64 rows, double secs, qint64 baseRows, double baseSecs)
{
    // The rate's ratio to the baseline's, and the time's (per row).
    const double ratio = (rows / secs) / (baseRows / baseSecs);
    std::printf("  %-58s %9lld rows %8.2f s %9.0f rows/s   ratio %.3f (%.2fx the baseline's time)\n", what, rows,
                secs, rows / secs, ratio, 1 / ratio);
}


// ---- end to end against the demo data ----

double cpuSeconds()
{
    // User and system time of this process with all its threads. The local server runs as a
    // process of its own, so its work is not in the figure.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec / 1e6;
}

// A request ready to post: the path with its leading slash, and the body already compressed by
// gzip, so that compressing does not count in the plain client's time.
struct Sent
{
    std::string path;
    QByteArray body;
};

// The paths the controller posts to, in order, seen by the request hook.
struct PathLog
{
    // install() hands the hook a pointer to this object, so the hook has to be cleared with
    // setRequestHook({}) before the PathLog goes out of scope.
    QStringList paths;
    void install()
    {
        // Emptied on each install, so one log can serve a clean copy and then a sync. A caller
        // that still needs the earlier paths copies them first, as demoRuns does.
        paths.clear();
        NetworkAccess::setRequestHook([this](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            paths << request.url().path();
        });
    }
};

// The same requests as the controller's, as a plain client sends them: each
// message as the server logged it (password restored), or, for pages past
// the server's log, the message of the last page (pages carry the common
// keys alone).
std::vector<Sent> sameRequests(DevServerProcess &server, const QStringList &paths)
{
    // Keyed by path: when a path was logged more than once, the latest message stands. Requests
    // are built in the order of `paths`, not in that of the log.
    QHash<QString, QJsonObject> logged;
    QJsonObject common;
    for (const QJsonValue &v : server.requests()) {
        const QJsonObject entry = v.toObject();
        QJsonObject message = entry.value("message").toObject();
        // The log does not carry the real password, so it is put back here; without it the server
        // would turn the plain client's requests down.
        if (message.contains("password"))
            message.insert("password", DevServerProcess::AdminPassword);
        // The hook records paths with a leading slash, so the logged ones are brought to the same
        // form; otherwise the lookup below would miss them and fall back to the common message.
        QString path = entry.value("path").toString();
        if (!path.startsWith('/'))
            path.prepend('/');
        logged.insert(path, message);
        // Ends up as the last message in the log, the one used for a path that the log no longer
        // holds.
        common = message;
    }
    std::vector<Sent> sent;
    for (const QString &path : paths) {
        const QJsonObject message = logged.value(path, common);
        sent.push_back({path.toStdString(),
                        GzipFraming::gzipCompress(QJsonDocument(message).toJson(QJsonDocument::Indented))});
    }
    return sent;
}

// Seconds for a plain keep-alive client to post `requests` and read each reply.
double plainClient(int port, const std::vector<Sent> &requests, qint64 *replyBytes)
{
    // One connection kept open for the whole list, with the requests sent strictly one after
    // another and without Nagle's delay. This is the network floor that the controller is measured
    // against.
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // Replies stay compressed, so the byte count is what went over the wire and no inflating is in
    // the time.
    client.set_decompress(false);
    client.set_read_timeout(120, 0);
    const httplib::Headers headers{{"Content-Encoding", "gzip"}, {"Accept-Encoding", "gzip"}};
    *replyBytes = 0;
    QElapsedTimer clock;
    clock.start();
    for (const Sent &r : requests) {
        auto res = client.Post(r.path.c_str(), headers, r.body.constData(), size_t(r.body.size()), "application/json");
        // One failed request ends the run with -1, since a time for part of the list could not be
        // compared with the controller's.
        if (!res || res->status != 200) {
            std::fprintf(stderr, "plain client: %s failed\n", r.path.c_str());
            return -1;
        }
        *replyBytes += qint64(res->body.size());
    }
    return clock.nsecsElapsed() / 1e9;
}

// Figures of one timed operation: wall-clock seconds, CPU seconds of this process, and requests
// sent. timedOperation fills the first two; the count comes from a PathLog, where the caller keeps
// one. A child run prints the three in this order for childCopies to read.
struct Measured
{
    double secs = 0;
    double cpu = 0;
    int requests = 0;
};

// Times one controller operation from its start to its completion signal. The figures are filled
// in on failure too, so the result has to be checked before they are used; the controller's error
// goes to stderr.
bool timedOperation(RavelSyncController &c, const QString &operation, Measured *m)
{
    const double cpu = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    c.performOperation(operation);
    const bool ok = waitFor(c);
    m->secs = clock.nsecsElapsed() / 1e9;
    m->cpu = cpuSeconds() - cpu;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(operation), qPrintable(c.errormsg()));
    return ok;
}

// One clean copy of `products` demo products in a fresh folder; what a child
// run prints for the preload comparison.
bool cleanCopyOnce(int products, Measured *m)
{
    // The folder is declared before the server, so it is destroyed after it: the server is gone
    // when its files are removed.
    QTemporaryDir dir;
    DevServerProcess server;
    if (!server.start(dir.path(), {"--demo-products", QString::number(products)})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return false;
    }
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
    AppSettings settings;
    Database::openDefault(QDir(dir.path()).filePath("copy.rvd"));
    RavelSyncController c;
    c.setUsername(DevServerProcess::AdminUser);
    c.setPassword(DevServerProcess::AdminPassword);
    // Installed after the controller is set up and just before the copy, so the count covers the
    // copy's own requests.
    PathLog log;
    log.install();
    const bool ok = timedOperation(c, "newcopy", m);
    m->requests = log.paths.size();
    NetworkAccess::setRequestHook({});
    return ok;
}

// Median of `runs` clean copies in child processes, with the preload library or without.
bool childCopies(const QString &self, int products, bool preload, int runs, Measured *median)
{
    // Each copy gets a process of its own because the dynamic loader reads LD_PRELOAD when a
    // program starts; a running process cannot take the library on or drop it that way.
    QVector<Measured> all;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is removed as well as set, so that one inherited from the shell cannot turn
        // the run without the library into one with it.
        if (preload)
            env.insert("LD_PRELOAD", NODELAY_SHIM);
        else
            env.remove("LD_PRELOAD");
        child.setProcessEnvironment(env);
        child.start(self, {"--copy-once", QString::number(products)});
        // Waits without a time limit, as a large copy may take long. A child that fails ends the
        // whole comparison, and its error output is passed on.
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "child copy failed: %s\n", child.readAllStandardError().constData());
            return false;
        }
        // The child prints one line such as "12.345 6.789 42": seconds, CPU seconds and requests.
        // A field that is missing reads as 0.
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        all.append(Measured{fields.value(0).toDouble(), fields.value(1).toDouble(), fields.value(2).toInt()});
    }
    // Sorted by wall time, and the middle run is taken whole, so its CPU time and request count
    // belong to the same copy. Three runs give index 1; four give index 2, the slower of the
    // middle two. At least one run is needed.
    std::sort(all.begin(), all.end(), [](const Measured &a, const Measured &b) { return a.secs < b.secs; });
    *median = all.at(all.size() / 2);
    return true;
}

int demoRuns(const QString &self, QList<int> sizes)
{
    // Each size gets its own server, store and device file. A step that fails ends the program
    // with 1, and the sizes printed before it stand.
    if (sizes.isEmpty())
        sizes = {10000, 50000};
    for (int products : qAsConst(sizes)) {
        QTemporaryDir dir;
        DevServerProcess server;
        if (!server.start(dir.path(), {"--demo-products", QString::number(products)})) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        const QString storeFile = QDir(dir.path()).filePath("devserver-store/devserver.db");
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
        // Without this, the sync time written for the size before would still be there when the
        // next size starts its clean copy.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove("lastSynced");
        AppSettings settings;
        settings.loadSettings();
        // The default connection is shared through the whole process, so it is closed before it is
        // opened on another file.
        QSqlDatabase::database().close();
        const QString local = QDir(dir.path()).filePath("device.rvd");
        Database::openDefault(local);
        RavelSyncController c;
        c.setUsername(DevServerProcess::AdminUser);
        c.setPassword(DevServerProcess::AdminPassword);
        PathLog log;

        // Clean copy through the controller, then the same requests and rows plainly.
        server.resetFailures();
        // The hook is on for this one operation, so the log lists the copy's requests and nothing
        // else.
        log.install();
        Measured copy;
        if (!timedOperation(c, "newcopy", &copy))
            return 1;
        // Copied out, because the same log is emptied and filled again for the sync below.
        const QStringList copyPaths = log.paths;
        NetworkAccess::setRequestHook({});
        const qint64 copied = localRows();
        qint64 replyBytes = 0;
        // Sent to the same server after the controller's copy, so the plain client asks for the
        // same replies from the same store.
        const double plainCopyNet = plainClient(server.port(), sameRequests(server, copyPaths), &replyBytes);
        const QVector<Table> tables = readStore(storeFile);
        qint64 plainRows = 0;
        const double plainCopySql = plainInsert(tables, QDir(dir.path()).filePath("plain.db"), &plainRows);

        // Incremental sync: every product changed on the server since the last sync.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The last sync is set one second before the time that the products get below: with now at
        // 12:00:05 it is 12:00:04, so a product modified at 12:00:05 counts as changed since.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
            .setValue("lastSynced", now.addSecs(-1).toString("yyyy-MM-dd HH:mm:ss"));
        settings.loadSettings();
        {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(storeFile).constData(), &db);
            // The server is running and may hold a lock on the store, so this second connection
            // waits up to ten seconds for it instead of failing at once.
            sqlite3_busy_timeout(db, 10000);
            execRaw(db, QStringLiteral("UPDATE products SET modified='%1'")
                            .arg(now.toString("yyyy-MM-dd HH:mm:ss"))
                            .toUtf8()
                            .constData());
            sqlite3_close(db);
        }
        server.resetFailures();
        log.install();
        Measured sync;
        if (!timedOperation(c, "syncupload", &sync))
            return 1;
        const QStringList syncPaths = log.paths;
        NetworkAccess::setRequestHook({});
        qint64 syncReplyBytes = 0;
        const double plainSyncNet = plainClient(server.port(), sameRequests(server, syncPaths), &syncReplyBytes);
        // Read after the UPDATE, so the baseline writes the products as the sync brought them,
        // with the new modified time.
        const QVector<Table> changed = only(readStore(storeFile), {"products"});
        // The plain insert opens the device's file on a connection of its own, so Qt's is closed
        // first. Reopening and ensure() follow, because plainInsert drops the triggers that record
        // local changes.
        QSqlDatabase::database().close();
        qint64 plainSyncRows = 0;
        const double plainSyncSql = plainInsert(changed, local, &plainSyncRows, "INSERT OR REPLACE");
        Database::openDefault(local);
        LocalChanges::ensure();
        // Stopped before the child copies start: each child runs a server of its own, and an idle
        // one beside it would only add load.
        server.stop();

        // The clean copy again in fresh processes, with TCP_NODELAY forced on and without.
        const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3;
        Measured plainRun, shimRun;
        // The runs without the library come first, then those with it, not turn by turn; a load on
        // the machine that changes in between shows up in the speed-up.
        if (!childCopies(self, products, false, runs, &plainRun) || !childCopies(self, products, true, runs, &shimRun))
            return 1;

        std::printf("%d demo products:\n", products);
        // The ratio is the controller's time over the plain client's and the plain insert's added
        // up: 6 s against 1.5 s + 2.5 s gives 1.50. The plain steps run one after the other, so a
        // controller that overlaps network and database work may come out below 1.
        std::printf("  clean copy: %lld rows in %d requests (%.1f MB of replies): controller %.2f s (CPU %.2f s); "
                    "plain client %.2f s + plain SQLite %.2f s = %.2f s; ratio %.2f\n",
                    copied, int(copyPaths.size()), replyBytes / 1048576.0, copy.secs, copy.cpu, plainCopyNet,
                    plainCopySql, plainCopyNet + plainCopySql, copy.secs / (plainCopyNet + plainCopySql));
        std::printf("  incremental sync: %lld changed rows in %d requests: controller %.2f s (CPU %.2f s); "
                    "plain client %.2f s + plain SQLite %.2f s = %.2f s; ratio %.2f\n",
                    plainSyncRows, int(syncPaths.size()), sync.secs, sync.cpu, plainSyncNet, plainSyncSql,
                    plainSyncNet + plainSyncSql, sync.secs / (plainSyncNet + plainSyncSql));
        // The speed-up is the median time without the library divided by the one with it, so above
        // 1 means that forcing TCP_NODELAY made the copy faster.
        std::printf("  clean copy in a fresh process, median of %d: %.2f s (CPU %.2f s); with TCP_NODELAY forced on "
                    "%.2f s (CPU %.2f s); speed-up from the preload %.2f\n",
                    runs, plainRun.secs, plainRun.cpu, shimRun.secs, shimRun.cpu, plainRun.secs / shimRun.secs);
        // Output to a file or pipe is buffered; flushing shows each size as it is done, before the
        // next long one begins.
        std::fflush(stdout);
    }
    return 0;
}

#ifndef BENCH_BEFORE
// The samples of one figure over several runs. values keeps the order of the runs, which the
// callers rely on when they print or take back the last one, so text() sorts a copy.
struct Spread
{
    QVector<double> values;
    QString text(const char *unit, int precision = 2) const
    {
        QVector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.isEmpty())
            return QStringLiteral("-");
        // Smallest, median and largest: the samples 3, 1 and 2 with the unit s give "1.00 / 2.00 /
        // 3.00 s". With an even count the median is the upper of the middle two.
        return QStringLiteral("%1 / %2 / %3 %4")
            .arg(v.first(), 0, 'f', precision)
            .arg(v.at(v.size() / 2), 0, 'f', precision)
            .arg(v.last(), 0, 'f', precision)
            .arg(QLatin1String(unit));
    }
};

// The largest reply to `requests`, on the wire and inflated.
bool largestReply(int port, const std::vector<Sent> &requests, qint64 *wire, qint64 *inflated)
{
    // Only raises *wire and *inflated and does not clear them, so the caller starts both at 0. The
    // two are found separately and may come from different replies.
    httplib::Client client("127.0.0.1", port);
    client.set_decompress(false);
    client.set_read_timeout(600, 0);
    const httplib::Headers headers{{"Content-Encoding", "gzip"}, {"Accept-Encoding", "gzip"}};
    for (const Sent &r : requests) {
        auto res = client.Post(r.path.c_str(), headers, r.body.constData(), size_t(r.body.size()), "application/json");
        if (!res || res->status != 200)
            return false;
        const QByteArray body = QByteArray::fromStdString(res->body);
        // Starts as the body itself, so a reply that came uncompressed counts with the same size
        // in both figures.
        QByteArray plain = body;
        QString error;
        // Inflated under the cap of maxInflatedReply; a reply that cannot be inflated that way
        // makes the whole measurement fail instead of giving a size.
        if (res->get_header_value("Content-Encoding") == "gzip"
            && !GzipFraming::gzipInflate(body, &plain, GzipFraming::maxInflatedReply, &error))
            return false;
        *wire = qMax<qint64>(*wire, body.size());
        *inflated = qMax<qint64>(*inflated, plain.size());
    }
    return true;
}

int limitRuns(QList<int> sizes)
{
    // For each run: a clean copy through the controller, a sync of every product on top of it,
    // then the single-message copy into an emptied device file. The order matters, since the sync
    // needs the copy and the last step compares its rows with the first one's.
    if (sizes.isEmpty())
        sizes = {100000};
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3;
    // The server builds the whole catalogue before its first byte.
    NetworkAccess::setTransferTimeout(1800000);
    for (int products : qAsConst(sizes)) {
        QTemporaryDir dir;
        DevServerProcess server;
        if (!server.start(dir.path(), {"--demo-products", QString::number(products)})) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        const QString storeFile = QDir(dir.path()).filePath("devserver-store/devserver.db");
        {
            QSettings st(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            st.setValue("ravelurl", server.baseUrl());
            // Sends the login further down through the single message. The paged copy is asked for
            // by name through the controller.
            st.setValue("multipartsync", false);
            st.remove("lastSynced");
        }
        Spread copySecs, copySlowest, syncSecs, syncSlowest, singleSecs, singleSlowest;
        // They must start at 0, as largestReply only raises them.
        qint64 pageWire = 0, pageInflated = 0, syncWire = 0, syncInflated = 0, singleWire = 0, singleInflated = 0;
        qint64 rows = 0;
        for (int run = 0; run < runs; ++run) {
            // Each run gets a device file of its own, so no copy finds rows of the run before.
            QSqlDatabase::database().close();
            const QString local = QDir(dir.path()).filePath(QStringLiteral("device%1.rvd").arg(run));
            Database::openDefault(local);
            AppSettings settings;
            settings.loadSettings();
            RavelSyncController c;
            c.setUsername(DevServerProcess::AdminUser);
            c.setPassword(DevServerProcess::AdminPassword);
            PathLog log;

            // Clean copy through the controller's pages.
            server.resetFailures();
            log.install();
            // Taken and thrown away, so that the reading after the copy covers the copy's
            // statements and not those run before it. The same is done before the single message;
            // the sync's reading follows straight on from the copy's.
            SyncDatabase::takeSlowestStatement();
            Measured copy;
            if (!timedOperation(c, "newcopy", &copy))
                return 1;
            copySlowest.values << SyncDatabase::takeSlowestStatement() / 1e6;
            copySecs.values << copy.secs;
            rows = localRows();
            NetworkAccess::setRequestHook({});
            // Asked once, in the first run: the sizes come from sending the requests again, which
            // costs time and has no bearing on the timed copy.
            if (run == 0 && !largestReply(server.port(), sameRequests(server, log.paths), &pageWire, &pageInflated))
                return 1;

            // Incremental sync: every product changed on the server.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // The sync time lies one second before the products' new modified time, so every
            // product comes back, as in demoRuns.
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
                .setValue("lastSynced", now.addSecs(-1).toString("yyyy-MM-dd HH:mm:ss"));
            settings.loadSettings();
            {
                sqlite3 *db = nullptr;
                sqlite3_open(QFile::encodeName(storeFile).constData(), &db);
                sqlite3_busy_timeout(db, 10000);
                execRaw(db, QStringLiteral("UPDATE products SET modified='%1'")
                                .arg(now.toString("yyyy-MM-dd HH:mm:ss"))
                                .toUtf8()
                                .constData());
                sqlite3_close(db);
            }
            server.resetFailures();
            log.install();
            Measured sync;
            if (!timedOperation(c, "syncupload", &sync))
                return 1;
            syncSlowest.values << SyncDatabase::takeSlowestStatement() / 1e6;
            syncSecs.values << sync.secs;
            NetworkAccess::setRequestHook({});
            if (run == 0 && !largestReply(server.port(), sameRequests(server, log.paths), &syncWire, &syncInflated))
                return 1;

            // The whole catalogue in one message, through the message path
            // of a device that has no database yet.
            QSqlDatabase::database().close();
            // Removed after the connection is closed and before it is opened again, so the login
            // starts from a new file.
            QFile::remove(local);
            Database::openDefault(local);
            {
                const QJsonObject message{{"task", "clean_copy"},
                                          {"username", DevServerProcess::AdminUser},
                                          {"password", DevServerProcess::AdminPassword},
                                          {"device_id", c.device_id()}};
                // The same question that the login asks, sent by the plain client to weigh the
                // reply. It uses the device id that the controller was given, so this request
                // names a device the server knows.
                const std::vector<Sent> one{
                    {"/", GzipFraming::gzipCompress(QJsonDocument(message).toJson(QJsonDocument::Compact))}};
                if (run == 0 && !largestReply(server.port(), one, &singleWire, &singleInflated))
                    return 1;
            }
            settings.setUsername(DevServerProcess::AdminUser);
            settings.setPassword(DevServerProcess::AdminPassword);
            QEventLoop loop;
            QTimer poll;
            // Asks every 20 ms whether the settings object is done with both waiting and syncing,
            // so the time taken can be up to about one interval too long, little beside a copy of
            // seconds. A failed login ends the loop as well; the check below tells the two apart.
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!settings.isWaiting() && !settings.isSyncing())
                    loop.quit();
            });
            SyncDatabase::takeSlowestStatement();
            QElapsedTimer clock;
            clock.start();
            // Posted before the poll starts, so the first look comes after the request is under
            // way and not at the idle state before it.
            settings.postMessage("login");
            poll.start(20);
            loop.exec();
            singleSecs.values << clock.nsecsElapsed() / 1e9;
            singleSlowest.values << SyncDatabase::takeSlowestStatement() / 1e6;
            // The message path registers the device anew: a row or two more.
            if (!settings.errormsg().isEmpty() || localRows() < rows) {
                // A failed single message does not end the run. Its two samples are printed and
                // then taken back out, so the summary of that path rests on the runs that passed,
                // or shows "-" if none did.
                std::printf("  run %d: single-message copy failed after %.2f s: %s (%lld rows of %lld)\n", run + 1,
                            singleSecs.values.last(), qPrintable(settings.errormsg()), localRows(), rows);
                singleSecs.values.removeLast();
                singleSlowest.values.removeLast();
                continue;
            }
            std::printf("  run %d: clean copy %.2f s (slowest statement %.3f ms), sync %.2f s (%.3f ms), "
                        "single message %.2f s (%.3f ms)\n",
                        run + 1, copySecs.values.last(), copySlowest.values.last(), syncSecs.values.last(),
                        syncSlowest.values.last(), singleSecs.values.last(), singleSlowest.values.last());
            std::fflush(stdout);
        }
        std::printf("%d demo products (%lld rows), min / median / max of %d runs:\n", products, rows, runs);
        std::printf("  clean copy through pages: %s; slowest statement %s; largest reply %.2f MB on the wire, "
                    "%.2f MB inflated\n",
                    qPrintable(copySecs.text("s")), qPrintable(copySlowest.text("ms", 3)), pageWire / 1048576.0,
                    pageInflated / 1048576.0);
        std::printf("  incremental sync of every product: %s; slowest statement %s; largest reply %.2f MB on the "
                    "wire, %.2f MB inflated\n",
                    qPrintable(syncSecs.text("s")), qPrintable(syncSlowest.text("ms", 3)), syncWire / 1048576.0,
                    syncInflated / 1048576.0);
        std::printf("  single-message clean copy: %s; slowest statement %s; reply %.1f MB on the wire, %.1f MB "
                    "inflated (cap %.0f MB)\n",
                    qPrintable(singleSecs.text("s")), qPrintable(singleSlowest.text("ms", 3)), singleWire / 1048576.0,
                    singleInflated / 1048576.0, GzipFraming::maxInflatedReply / 1048576.0);
        // Printed beside the measured figures, so that the room left under each limit can be read
        // off directly.
        std::printf("  caps: page reply %.0f MB, statement budget %.1f s\n", GzipFraming::maxPageReply / 1048576.0,
                    SyncDatabase::statementBudget() / 1000.0);
        std::fflush(stdout);
    }
    return 0;
}

// ---- the window at the end of a clean copy ----

// Where the stall probe starts: the first debug line holding `marker`.
QString g_stallMarker;
// Set while loginStall is waiting and null otherwise, which makes the message handler pass its
// marker checks by.
Bench::StallProbe *g_stallProbe = nullptr;
// The same from the end of the work on the copy's reply, where the program
// says its rows are in.
QString g_tailMarker;
Bench::StallProbe *g_tailProbe = nullptr;

// Stands in for dropDebug during the settle runs. Warnings and worse still go to stderr; debug and
// info lines are searched for the markers and not printed.
void stallMarkerLog(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return;
    }
    if (g_stallProbe && !g_stallMarker.isEmpty() && msg.contains(g_stallMarker)) {
        // Cleared at the first match, so a later line with the same text does not start the probe
        // again. The empty marker also tells loginStall that the probe was started.
        g_stallMarker.clear();
        g_stallProbe->start();
    }
    // Said while the reply's own work still runs: from when the window next runs.
    if (g_tailProbe && !g_tailMarker.isEmpty() && msg.contains(g_tailMarker)) {
        g_tailMarker.clear();
        // A timer of zero length fires when control is back in the event loop, after the work that
        // is still running. The login may be over by then and the probe gone, so the pointer is
        // checked again.
        QTimer::singleShot(0, [] {
            if (g_tailProbe)
                g_tailProbe->start();
        });
    }
}

// One first login of a fresh device through `settings`, up to the page shown
// after the copy; the longest stall from the marker on, in ms (-1: failed),
// and from the end of the work on the reply of rows on (-1: not told).
double loginStall(AppSettings &settings, const QString &marker, double *tail)
{
    // Both probes are locals that the message handler reaches through globals. The globals are set
    // before the login is posted, so an early marker is not missed, and set back before the
    // function returns, so that no later message touches a dead probe.
    Bench::StallProbe probe(10);
    Bench::StallProbe tailProbe(10);
    g_stallProbe = &probe;
    g_stallMarker = marker;
    g_tailProbe = &tailProbe;
    // Has to match the program's debug line character for character, including the double space
    // and the quotes that qDebug() puts around a string. If that line changes, the tail is
    // reported as -1.
    g_tailMarker = QStringLiteral("AppSettings::setProcessingmessage:  \"Preparing the Database\"");
    QEventLoop loop;
    bool shown = false;
    const auto done = [&] {
        shown = true;
        loop.quit();
    };
    // The home page and the device setup page both count as a copy that came through; being sent
    // back to the login page ends the wait without setting shown.
    const QMetaObject::Connection a = QObject::connect(&settings, &AppSettings::showHome, &loop, done);
    const QMetaObject::Connection b = QObject::connect(&settings, &AppSettings::showDeviceSetup, &loop, done);
    const QMetaObject::Connection c = QObject::connect(&settings, &AppSettings::showLogin, &loop, [&] { loop.quit(); });
    settings.postMessage("login");
    loop.exec();
    // Read before the marker is cleared below, since clearing it would make every login look as if
    // the probe had started.
    const bool started = g_stallMarker.isEmpty();
    const qint64 stall = probe.stop();
    const qint64 tailStall = tailProbe.stop();
    *tail = g_tailMarker.isEmpty() ? double(tailStall) : -1;
    g_stallProbe = nullptr;
    g_stallMarker.clear();
    g_tailProbe = nullptr;
    g_tailMarker.clear();
    // The lambdas refer to locals of this function, so the connections end with it.
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    // Both are needed: a page without the marker would give a stall measured from nowhere, and a
    // marker without a page would mean a copy that did not get to its end.
    if (!shown || !started) {
        std::fprintf(stderr, "login failed (%s): %s\n", started ? "no page shown" : "the copy never ended",
                     qPrintable(settings.errormsg()));
        return -1;
    }
    return double(stall);
}

int settleRuns(QList<int> sizes)
{
    // Each run makes a paged and a single-message copy against the same server, side by side, so
    // both medians come from the same store and much the same machine load.
    if (sizes.isEmpty())
        sizes = {100000};
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 5;
    NetworkAccess::setTransferTimeout(1800000);
    // The markers are debug lines: on, and dropped by the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    // Takes over from the handler that main installed. It has to be in place before the first
    // login, as the markers are seen nowhere else.
    qInstallMessageHandler(stallMarkerLog);
    for (int products : qAsConst(sizes)) {
        QTemporaryDir dir;
        DevServerProcess server;
        if (!server.start(dir.path(), {"--demo-products", QString::number(products)})) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        Spread paged, single, singleTail;
        for (int run = 0; run < runs; ++run) {
            for (const bool multipart : {true, false}) {
                QSqlDatabase::database().close();
                // The name holds the run and the mode, such as device-0-1.rvd for the first paged
                // copy, so each login meets a new file.
                const QString local = QDir(dir.path()).filePath(QStringLiteral("device-%1-%2.rvd").arg(run).arg(multipart));
                Database::openDefault(local);
                {
                    QSettings st(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
                    // Everything is cleared, not just the sync time: what an earlier login left in
                    // the settings would make this device a known one, and the figure is for a
                    // first login.
                    st.clear();
                    st.setValue("ravelurl", server.baseUrl());
                    st.setValue("multipartsync", multipart);
                }
                server.resetFailures();
                AppSettings settings;
                settings.loadSettings();
                settings.setUsername(DevServerProcess::AdminUser);
                settings.setPassword(DevServerProcess::AdminPassword);
                double tail = -1;
                // The two ways of copying say different things, so each has its own marker: the
                // paged copy is probed from its end on, the single message from the start of the
                // work on its reply.
                const double ms = loginStall(settings,
                                             multipart ? QStringLiteral("operation complete:  \"newcopy\"")
                                                       : QStringLiteral("process clean_copy start"),
                                             &tail);
                if (ms < 0)
                    return 1;
                (multipart ? paged : single).values << ms;
                // The tail is kept for the single message alone. For a paged copy the probe starts
                // after the last page already, so the main figure covers that stretch.
                if (!multipart && tail >= 0)
                    singleTail.values << tail;
                std::printf("  run %d, %s: longest stall %.0f ms", run + 1, multipart ? "paged copy" : "single message",
                            ms);
                if (!multipart && tail >= 0)
                    std::printf(", %.0f ms after the reply's work", tail);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        std::printf("%d demo products, longest stall of the interface thread, min / median / max of %d runs:\n",
                    products, runs);
        std::printf("  paged copy, last page to the page shown: %s\n", qPrintable(paged.text("ms", 0)));
        std::printf("  single message, reply to the page shown: %s; end of the reply's work to the page shown: %s\n",
                    qPrintable(single.text("ms", 0)), qPrintable(singleTail.text("ms", 0)));
        std::fflush(stdout);
    }
    return 0;
}

// The longest gap between two ticks of a 10 ms timer, and what the
// progress said as it began.
class GapProbe : public QObject
{
public:
    // Watches the thread it is created on: while that thread is busy its timer cannot fire, so the
    // time between two ticks shows how long the window stood still. The timer is precise, because
    // Qt may shift a coarse one to save wake-ups.
    explicit GapProbe(AppSettings *settings)
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        connect(settings, &AppSettings::processingmessageChanged, this, [this](const QString &text) { m_said = text; });
    }
    // The first gap is counted from here, so work that begins before the first tick is measured as
    // well.
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Counts the gap still open at this moment. This has to come before the timer is stopped,
    // because tick() does nothing once the timer is inactive.
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // In milliseconds. An idle thread ticks about every 10 ms, so a value near 10 means that
    // nothing held it up.
    qint64 longest = 0;
    qint64 longestEnd = 0; // when the longest gap ended, in ms from the start
    QString during;

private:
    // Keeps the longest gap with the progress text known at the tick before it, since the text may
    // change while the thread is blocked. With ticks at 100, 110 and 960 ms the gap is 850, it
    // ended at 960, and during holds what was said by 110. Of two equal gaps the first one stays.
    void tick()
    {
        if (!m_timer.isActive())
            return;
        const qint64 now = m_clock.elapsed();
        if (now - m_last > longest) {
            longest = now - m_last;
            longestEnd = now;
            during = m_lastSaid;
        }
        m_last = now;
        m_lastSaid = m_said;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QString m_said;
    QString m_lastSaid;
};

int windowRuns(QList<int> sizes)
{
    // Measures the whole login, with no marker: the probe runs from before the request until the
    // page is shown, so reading the reply and writing its rows are part of the figure.
    if (sizes.isEmpty())
        sizes = {100000};
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 5;
    NetworkAccess::setTransferTimeout(1800000);
    const bool multipart = qEnvironmentVariableIntValue("BENCH_MULTIPART") == 1;
    for (int products : qAsConst(sizes)) {
        QTemporaryDir dir;
        DevServerProcess server;
        if (!server.start(dir.path(), {"--demo-products", QString::number(products)})) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        Spread gaps, secs;
        for (int run = 0; run < runs; ++run) {
            QSqlDatabase::database().close();
            Database::openDefault(QDir(dir.path()).filePath(QStringLiteral("device-%1.rvd").arg(run)));
            {
                QSettings st(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
                // Cleared so that the login is a device's first one; the address and the copy mode
                // are then set anew.
                st.clear();
                st.setValue("ravelurl", server.baseUrl());
                st.setValue("multipartsync", multipart);
            }
            // as the program's start: writes are recorded from the first one on
            LocalChanges::ensure(QString());
            server.resetFailures();
            AppSettings settings;
            settings.loadSettings();
            settings.setUsername(DevServerProcess::AdminUser);
            settings.setPassword(DevServerProcess::AdminPassword);
            GapProbe probe(&settings);
            QEventLoop loop;
            bool shown = false;
            const auto done = [&] {
                shown = true;
                loop.quit();
            };
            // The loop is the context of these connections, so they end with it at the close of
            // each run and need no disconnecting.
            QObject::connect(&settings, &AppSettings::showHome, &loop, done);
            QObject::connect(&settings, &AppSettings::showDeviceSetup, &loop, done);
            QObject::connect(&settings, &AppSettings::showLogin, &loop, [&] { loop.quit(); });
            QElapsedTimer clock;
            clock.start();
            // Started before the login is posted, so the work that postMessage does at once,
            // before the loop runs, counts towards the first gap.
            probe.start();
            settings.postMessage("login");
            loop.exec();
            probe.stop();
            // A page shown over an empty database is no copy, so the rows are checked along with
            // the page. Counting them comes after the probe has stopped and does not add to the
            // gap.
            if (!shown || localRows() == 0) {
                std::fprintf(stderr, "login failed: %s\n", qPrintable(settings.errormsg()));
                return 1;
            }
            gaps.values << double(probe.longest);
            secs.values << clock.nsecsElapsed() / 1e9;
            std::printf("  run %d: longest gap %lld ms (progress said \"%s\", ended %.2f s in), copy %.2f s\n",
                        run + 1, probe.longest, qPrintable(probe.during), probe.longestEnd / 1000.0,
                        secs.values.last());
            std::fflush(stdout);
        }
        std::printf("%d demo products, %s clean copy, min / median / max of %d runs:\n", products,
                    multipart ? "paged" : "single-message", runs);
        std::printf("  longest gap of a 10 ms timer, login to the page shown: %s; the copy: %s\n",
                    qPrintable(gaps.text("ms", 0)), qPrintable(secs.text("s")));
        std::fflush(stdout);
    }
    return 0;
}
#endif

} // namespace

// Picks the mode by the first argument. The named modes return from their own branch; without one
// the arguments are counts, and the run goes on below with a clean copy, an incremental sync and
// an upload, all through one controller and on one device database.
int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Has to be set before QApplication is made, since the platform plugin is chosen in its
    // constructor. The benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With BENCH_DEBUG set, Qt's own output stays on, at the cost of slower runs. The --settle
    // mode puts its own filter rule and handler in place later, whatever is chosen here.
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG")) {
        // Debug output off, as a store runs it.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        qInstallMessageHandler(dropDebug);
    }
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--copy-once")) {
        // A child run: the preload, if any, is this process's alone.
        qunsetenv("LD_PRELOAD");
        Measured m;
        if (!cleanCopyOnce(args.value(2).toInt(), &m))
            return 1;
        // The one line that childCopies splits at the spaces. Anything else printed to stdout in
        // this mode would shift its fields.
        std::printf("%.3f %.3f %d\n", m.secs, m.cpu, m.requests);
        return 0;
    }
#ifndef BENCH_BEFORE
    if (args.value(1) == QLatin1String("--limits")) {
        QList<int> sizes;
        for (int i = 2; i < args.size(); ++i)
            sizes << args.at(i).toInt();
        return limitRuns(sizes);
    }
    if (args.value(1) == QLatin1String("--window")) {
        QList<int> sizes;
        for (int i = 2; i < args.size(); ++i)
            sizes << args.at(i).toInt();
        return windowRuns(sizes);
    }
    if (args.value(1) == QLatin1String("--settle")) {
        QList<int> sizes;
        for (int i = 2; i < args.size(); ++i)
            sizes << args.at(i).toInt();
        return settleRuns(sizes);
    }
#endif
    if (args.value(1) == QLatin1String("--demo")) {
        QList<int> sizes;
        for (int i = 2; i < args.size(); ++i)
            sizes << args.at(i).toInt();
        return demoRuns(app.applicationFilePath(), sizes);
    }
    // Counts that are not given take the defaults: 100,000 products, 200,000 items and 50,000
    // changed rows. Text that is not a number reads as 0.
    const int products = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int items = args.size() > 2 ? args.at(2).toInt() : 200000;
    const int changed = args.size() > 3 ? args.at(3).toInt() : 50000;

    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    QTemporaryDir dir;
    DevServerProcess server;
    // Started and stopped once so that the server makes its own store. The fill then writes with
    // no server running, and the second start serves the filled store from the same folder.
    if (!server.start(dir.path())) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    server.stop();
    const QString storeFile = QDir(dir.path()).filePath("devserver-store/devserver.db");
    if (!fillStore(storeFile, products, items)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(storeFile));
        return 1;
    }
    if (!server.start(dir.path())) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
    AppSettings settings;
    Database::openDefault();

    // ---- clean copy ----
    RavelSyncController c;
    c.setUsername(DevServerProcess::AdminUser);
    c.setPassword(DevServerProcess::AdminPassword);
    QElapsedTimer clock;
    clock.start();
    c.performOperation("newcopy");
    if (!waitFor(c)) {
        std::fprintf(stderr, "clean copy failed: %s\n", qPrintable(c.errormsg()));
        return 1;
    }
    const double copySecs = clock.nsecsElapsed() / 1e9;
    const qint64 copied = localRows();
    server.stop();
    // The replayed replies name the ids that this copy gave the device, so both are stored before
    // dataPages() builds the first page.
    g_userId = c.user_id();
    g_deviceId = c.device_id();

    // Read with the server stopped, so no write comes in between, and kept in memory for the
    // baseline, the replay and the straight apply alike.
    const QVector<Table> tables = readStore(storeFile);
    qint64 plainRows = 0;
    const double plainSecs = plainInsert(tables, QDir(dir.path()).filePath("plain.db"), &plainRows);

    // The same pages from a peer that only replays them: the device's share.
    const std::vector<std::string> dataReplies = dataPages(tables);
    // The reply that opens a clean copy: the schema, and the list of pages to fetch, one entry for
    // each page built above.
    const std::string schemaReply =
        QJsonDocument(QJsonObject{{"result", "success"}, {"task", "getschema"},
                                  {"dbschema", QString::fromUtf8(TestEnv::schemaSql())},
                                  {"dbrequests", pageRequests(dataReplies.size())}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    bool ok = false;
    // The same controller copies again, now with a peer that builds nothing, so the difference to
    // the first figure is the local server's share.
    const double replaySecs = replayOperation(c, {{"/syncapi/getschema", schemaReply}}, dataReplies, "newcopy", &ok);
    if (!ok) {
        std::fprintf(stderr, "replayed clean copy failed: %s\n", qPrintable(c.errormsg()));
        return 1;
    }
    const qint64 replayed = localRows();

    // The same pages applied straight to the database: the apply alone.
    double applySecs = 0;
    {
        const QVector<QJsonArray> arrays = parsedPages(dataReplies);
        clock.restart();
        // The steps in the order they need: the schema makes the tables, the pages fill them, and
        // settle() closes the copy inside the timed part. Each call stands left of &&, so one
        // failure does not skip the rest but still shows in ok.
        ok = SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql()));
        for (const QJsonArray &a : arrays)
            ok = SyncDatabase::copyData(a) && ok;
#ifndef BENCH_BEFORE
        ok = SyncDatabase::settle() && ok;
#endif
        // Taken before localRows(), so that counting every table is not timed. The count must
        // equal the replayed copy's, as the ratio would otherwise compare different work.
        applySecs = clock.nsecsElapsed() / 1e9;
        if (!ok || localRows() != replayed) {
            std::fprintf(stderr, "applied clean copy differs: %lld rows\n", localRows());
            return 1;
        }
    }

    std::printf("clean copy (%d products, %d tagged items + demo data), against the plain prepared-statement insert "
                "of the same rows in one transaction into a fresh database:\n",
                products, items);
    std::printf("  %-58s %9lld rows %8.2f s %9.0f rows/s\n", "plain prepared insert (baseline)", plainRows, plainSecs,
                plainRows / plainSecs);
    ratioLine("from the local server", copied, copySecs, plainRows, plainSecs);
    ratioLine("from a peer that replays the pages (device side)", replayed, replaySecs, plainRows, plainSecs);
    ratioLine("pages applied, without network and JSON", replayed, applySecs, plainRows, plainSecs);

    // ---- incremental sync: every tagged item comes back in sync pages ----
    {
        // The two tables that make up a tagged item. With the default counts that is 200,000 new
        // rows in each, besides those the store had already.
        const QVector<Table> itemTables = only(tables, {"transponders", "productinstances"});
        const std::vector<std::string> syncReplies = dataPages(itemTables, "syncdata");
        const std::string getsyncReply =
            QJsonDocument(QJsonObject{{"result", "success"}, {"task", "getsync"},
                                      {"dbrequests", pageRequests(syncReplies.size())}})
                .toJson(QJsonDocument::Compact)
                .toStdString();
        // Nothing changed here since: the upload finds no rows, then the
        // server's pages come down as after any upload or stock-count step.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
            .setValue("lastSynced", QDateTime::currentDateTimeUtc().addSecs(1).toString("yyyy-MM-dd HH:mm:ss"));
        settings.loadSettings();
        // The upload reply gives sync_id 1, which is the number in the synccomplete path answered
        // here. getsync then lists the pages, so the time runs from the empty upload to the last
        // page applied.
        const double syncSecs = replayOperation(
            c,
            {{"/syncapi/syncupload", R"({"result":"success","task":"syncupload","sync_id":1,"rowsprocessed":{}})"},
             {"/syncapi/synccomplete/1", R"({"result":"success","task":"syncuploadcomplete"})"},
             {"/syncapi/getsync", getsyncReply}},
            syncReplies, "syncupload", &ok);
        if (!ok) {
            std::fprintf(stderr, "sync failed: %s\n", qPrintable(c.errormsg()));
            return 1;
        }
        // The same pages as the sync controller applies them, one batch each.
        const QVector<QJsonArray> arrays = parsedPages(syncReplies);
        clock.restart();
        for (const QJsonArray &a : arrays) {
            // Each page becomes one batch of statements without bound values, since the rows are
            // already written out as literals.
            QVector<SyncDatabase::Statement> batch;
            batch.reserve(a.size());
            for (const QJsonValue &v : a)
                batch.append(SyncDatabase::Statement{v.toString(), {}});
#ifdef BENCH_BEFORE
            batch.append(SyncDatabase::Statement{QStringLiteral("ANALYZE;"), {}});
#endif
#ifdef BENCH_BEFORE
            ok = SyncDatabase::run(batch, true, SyncDatabase::Scope::Data) && ok;
#else
            ok = SyncDatabase::runPage(batch) && ok;
#endif
        }
#ifndef BENCH_BEFORE
        // Called once after the last page and not per page, and inside the timed part.
        ok = SyncDatabase::settle() && ok;
#endif
        const double pagesSecs = clock.nsecsElapsed() / 1e9;
        if (!ok) {
            std::fprintf(stderr, "sync pages failed\n");
            return 1;
        }
        // The baseline writes the same rows over themselves in the device's own file, with its
        // indexes and its size. The Qt connection is closed for that time and opened again after
        // it.
        QSqlDatabase::database().close();
        qint64 plainSyncRows = 0;
        const double plainSyncSecs = plainInsert(itemTables, QFile::decodeName(Database::fileName), &plainSyncRows,
                                                 "INSERT OR REPLACE");
        Database::openDefault();
#ifndef BENCH_BEFORE
        LocalChanges::ensure();
#endif
        const qint64 itemRows = rowsIn(itemTables);
        std::printf("incremental sync of %lld rows in %zu pages (every tagged item comes back), against the plain "
                    "prepared INSERT OR REPLACE of the same rows in one transaction into the same database:\n",
                    itemRows, syncReplies.size());
        std::printf("  %-58s %9lld rows %8.2f s %9.0f rows/s\n", "plain prepared insert or replace (baseline)",
                    plainSyncRows, plainSyncSecs, plainSyncRows / plainSyncSecs);
        ratioLine("upload, then the pages from a replaying peer (device side)", itemRows, syncSecs, plainSyncRows,
                  plainSyncSecs);
        ratioLine("sync pages applied, without network and JSON", itemRows, pagesSecs, plainSyncRows, plainSyncSecs);
    }

    // ---- upload of changed rows ----
    const QString since = QDateTime::currentDateTimeUtc().addSecs(1).toString("yyyy-MM-dd HH:mm:ss");
    // The last sync is put one second ahead, so rows written so far do not count as changed. The
    // UPDATE below then dates its rows in 2099, past that time, and they alone are left to upload.
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("lastSynced", since);
    settings.loadSettings();
    {
        QSqlQuery q;
        // Takes the highest product ids, which are the ones fillStore added. The rate printed at
        // the end divides by `changed`, so there must be at least that many products.
        q.exec(QStringLiteral("UPDATE products SET modified='2099-01-01 00:00:00' WHERE product_id IN "
                              "(SELECT product_id FROM products ORDER BY product_id DESC LIMIT %1)")
                   .arg(changed));
    }
    // A peer that confirms every page without storing it: the figure is the
    // device's work (select, JSON, gzip, post).
    ScriptedServer peer;
    // Added to by the peer's handlers on the server's threads and read on this one, hence atomics.
    std::atomic<qint64> compressed{0}, plain{0};
    std::atomic<int> pages{0};
    // Opens the upload: the reply gives sync_id 1, and the pages then come to the path that ends
    // in this number.
    peer.on("/syncapi/syncupload", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(withIds(R"({"result":"success","task":"syncupload","sync_id":1,"rowsprocessed":{}})"),
                        "application/json");
    });
    peer.on("/syncapi/syncupload/1", [&](const httplib::Request &req, httplib::Response &res) {
        // The header gives the size of the compressed body as it was sent, while req.body is
        // already inflated, so one request yields both sums.
        compressed += QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong();
        plain += qint64(req.body.size());
        ++pages;
        const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object()
                                     .value("syncdata").toObject();
        // Confirms as many rows for each table as the page carried: a page with 500 products is
        // answered with {"products": 500}. The controller is told that everything arrived, though
        // nothing is stored.
        QJsonObject processed;
        for (auto it = data.begin(); it != data.end(); ++it)
            processed.insert(it.key(), it.value().toArray().size());
        QJsonObject reply{{"result", "success"}, {"task", "syncuploaddata"}, {"sync_id", 1}, {"rowsprocessed", processed}};
        res.set_content(QJsonDocument(withIds(reply)).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    peer.on("/syncapi/synccomplete/1", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(withIds(R"({"result":"success","task":"syncuploadcomplete"})"), "application/json");
    });
    // An empty list of pages, so no download follows and the time is the upload's alone.
    peer.on("/syncapi/getsync", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(withIds(R"({"result":"success","task":"getsync","dbrequests":[]})"), "application/json");
    });
    if (peer.start() <= 0)
        return 1;
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", peer.baseUrl());
    clock.restart();
    c.performOperation("syncupload");
    if (!waitFor(c)) {
        std::fprintf(stderr, "upload failed: %s\n", qPrintable(c.errormsg()));
        return 1;
    }
    const double uploadSecs = clock.nsecsElapsed() / 1e9;
    peer.stop();
    // The percentage is the compressed size over the plain one: 40 MB sent as 4 MB prints 10.0%.
    // When no page came, plain is 0 and the guard prints 0.0 instead of dividing by it.
    std::printf("upload of %d changed rows: %d pages, %.2f s = %.0f rows/s; JSON %.1f MB gzipped to %.1f MB (%.1f%%)\n",
                changed, int(pages), uploadSecs, changed / uploadSecs, plain / 1048576.0, compressed / 1048576.0,
                plain ? 100.0 * compressed / plain : 0.0);
    return 0;
}
