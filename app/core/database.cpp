#include "database.h"
#include "connectionhooks.h"
#include "writenotice.h"
#include "app/core/ravelclock.h"
#include "workerthreads.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QDebug>
#include <QPointer>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QThread>
#include <QThreadStorage>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sqlite3.h>

namespace {

// Removes the thread's connection when the thread finishes.
struct ThreadConnection
{
    QString name;
    ~ThreadConnection()
    {
        if (name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            Database::Hooks::release(Database::handleOf(db));
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<ThreadConnection *> g_connections;

// How long a connection waits for another's lock before it fails.
constexpr int kBusyTimeoutMs = 5000;

// The default connection's log is copied into the file by a worker, not by
// the commit that filled it: a checkpoint on the interface thread waits for
// the disk. Commits are durable in the log as before (full sync).
constexpr int kCheckpointPages = 1000; // as SQLite's automatic checkpoint
// The tries of a checkpoint that empties the log, and the pause between two.
constexpr int kTruncateTries = 5;
constexpr int kTruncatePauseMs = 20;
// The pages' size when the file does not say (SQLite's default).
constexpr int kPageSize = 4096;
// Checkpoints in a row that leave the log behind before it is told.
constexpr int kFailuresTold = 3;

class LogCheckpoints
{
public:
    ~LogCheckpoints() { wait(); }

    // Returns once no checkpoint runs or waits to.
    void wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_idle.wait(guard, [this] { return !m_busy; });
        std::thread done = std::move(m_worker);
        guard.unlock();
        if (done.joinable())
            done.join();
    }

    bool busy()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_busy;
    }

    // PASSIVE copies what no reader holds and never waits; TRUNCATE also
    // empties the log when no other connection is in it, tried a few times.
    // A request made while one runs runs after it, the stronger of those
    // made.
    void start(const QByteArray &path, int mode = SQLITE_CHECKPOINT_PASSIVE)
    {
        // Ended before the application object goes (main thread, as the
        // default connection's commits are).
        if (!m_stopRegistered) {
            m_stopRegistered = true;
            WorkerThreads::onAppEnd(nullptr, [this] {
                m_stopRegistered = false;
                wait();
            });
        }
        std::unique_lock<std::mutex> guard(m_lock);
        m_path = path;
        m_mode = std::max(m_mode, mode);
        if (m_busy)
            return;
        m_busy = true;
        std::thread done = std::move(m_worker);
        m_worker = std::thread([this] { run(); });
        guard.unlock();
        if (done.joinable())
            done.join(); // it had ended: m_busy was false
    }

    // What a checkpoint left: the log's frames and those copied; told once
    // it keeps failing, with what the log then holds.
    static void record(int rc, int logFrames, int copied, int pageSize, const char *who)
    {
        static std::atomic<int> failures{0};
        static std::atomic<int> toldAt{0};
        if (rc == SQLITE_OK && copied >= logFrames) {
            failures = 0;
            toldAt = 0;
            return;
        }
        const int n = ++failures;
        // Told at the count, then each time the log has doubled since.
        if (n < kFailuresTold || (toldAt > 0 && logFrames < 2 * toldAt))
            return;
        toldAt = qMax(logFrames, 1);
        qWarning().nospace() << "Database: the log's checkpoint (" << who << ") left it behind " << n
                             << " times in a row: " << sqlite3_errstr(rc) << "; the log holds " << logFrames
                             << " pages (" << QString::number(double(logFrames) * pageSize / (1024 * 1024), 'f', 1)
                             << " MiB), " << (logFrames - copied)
                             << " not yet in the file, which every read of them and every later commit pays for";
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        while (m_mode != kNone) {
            const QByteArray path = m_path;
            const int mode = std::exchange(m_mode, kNone);
            guard.unlock();
            checkpoint(path, mode);
            guard.lock();
        }
        m_busy = false;
        m_idle.notify_all();
    }

    static void checkpoint(const QByteArray &path, int mode)
    {
        sqlite3 *handle = nullptr;
        // An existing file only; closing it leaves the log to the others. A
        // connection that has not read the file yet does not know its log: a
        // checkpoint would do nothing and succeed.
        int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(handle, "PRAGMA user_version", nullptr, nullptr, nullptr);
        int logFrames = 0;
        int copied = 0;
        // The copy first, which lets writers on: a stronger mode holds the
        // write lock for as long as it copies.
        if (rc == SQLITE_OK)
            rc = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        // Emptying it waits for no one: a reader or a writer in the log
        // makes it busy, and it is tried again a moment later.
        for (int tries = 0; rc == SQLITE_OK && mode != SQLITE_CHECKPOINT_PASSIVE; ++tries) {
            rc = sqlite3_wal_checkpoint_v2(handle, nullptr, mode, &logFrames, &copied);
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || tries + 1 == kTruncateTries)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kTruncatePauseMs));
            rc = SQLITE_OK;
        }
        int pageSize = kPageSize;
        if (handle) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(handle, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                pageSize = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
        }
        // Busy: a reader or a writer holds the log; the next commit past the
        // mark tries again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            qWarning() << "Database: the log's checkpoint failed:"
                       << (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        record(rc, logFrames, copied, pageSize, "worker");
        sqlite3_close(handle);
    }

    static constexpr int kNone = -1;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::thread m_worker;
    QByteArray m_path;
    int m_mode = kNone;
    bool m_busy = false;
    bool m_stopRegistered = false;
};

// Syncs the log of `handle`'s database where it is: every commit in it durable.
bool syncLogFile(sqlite3 *handle)
{
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        return false;
    if (!log || !log->pMethods)
        return true; // no log open: nothing waits in one
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

LogCheckpoints &logCheckpoints()
{
    static LogCheckpoints c;
    return c;
}

// Past this the commit waits for the worker's copy.
constexpr int kLogBoundPages = 4 * kCheckpointPages;
// Whether the worker has copied the log since it passed its mark.
bool g_logCopied = false;
// The interface thread's connection, which copies its log its own way.
std::atomic<sqlite3 *> g_defaultHandle{nullptr};

// Past the mark the worker copies the log; commits that land meanwhile go
// on appending to it. Once it is done, the next commit copies those few
// itself, as SQLite's own checkpoint would (no commit of this connection
// lands while it runs), and the commit after starts the log at its head.
// One that is kept from it (a reader in the log) has the worker try again.
int logCommitted(void *, sqlite3 *handle, const char *name, int pages)
{
    if (qstrcmp(name, "main") != 0)
        return SQLITE_OK;
    if (pages < kCheckpointPages) {
        g_logCopied = false;
        return SQLITE_OK;
    }
    const char *file = sqlite3_db_filename(handle, name);
    if (!file || !*file)
        return SQLITE_OK;
    if (logCheckpoints().busy()) {
        // Far behind (a slow disk): the commit waits for the copy rather
        // than let the log grow on.
        if (pages < kLogBoundPages)
            return SQLITE_OK;
        logCheckpoints().wait();
        g_logCopied = true;
    }
    if (!std::exchange(g_logCopied, true)) {
        logCheckpoints().start(QByteArray(file));
        return SQLITE_OK;
    }
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(handle, name, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    LogCheckpoints::record(rc, logFrames, copied, kPageSize, "commit");
    if (rc != SQLITE_OK || copied < logFrames)
        g_logCopied = false;
    return SQLITE_OK;
}

// The tables a connection's open transaction wrote (main database only).
struct WriteRecord
{
    QSet<QString> tables;
    const char *last = nullptr; // SQLite's own name of the table written last
};

WriteRecord *writeRecordOf(const QString &connection)
{
    static std::mutex lock;
    static QHash<QString, WriteRecord *> records; // kept for the program's run
    std::lock_guard<std::mutex> guard(lock);
    WriteRecord *&record = records[connection];
    if (!record)
        record = new WriteRecord;
    return record;
}

void rowWritten(void *context, int, const char *database, const char *table, sqlite3_int64)
{
    auto *record = static_cast<WriteRecord *>(context);
    if (table == record->last || qstrcmp(database, "main") != 0)
        return;
    record->last = table;
    record->tables.insert(QString::fromUtf8(table));
}

void writesDropped(void *context)
{
    auto *record = static_cast<WriteRecord *>(context);
    record->tables.clear();
    record->last = nullptr;
}

// After every commit of a connection set up by configure(): tells what it
// wrote.
int committed(void *context, sqlite3 *, const char *, int)
{
    auto *record = static_cast<WriteRecord *>(context);
    if (!record->tables.isEmpty()) {
        QStringList tables = record->tables.values();
        writesDropped(record);
        Database::WriteNotice *notice = Database::writeNotice();
        QMetaObject::invokeMethod(notice, [notice, tables]() { emit notice->tablesWritten(tables); },
                                  Qt::QueuedConnection);
    }
    return SQLITE_OK;
}

// Then copies the log as the connection does: the interface's own way, or
// SQLite's automatic checkpoint, which this hook replaces.
int copyLog(void *, sqlite3 *handle, const char *name, int pages)
{
    if (handle == g_defaultHandle)
        return logCommitted(nullptr, handle, name, pages);
    if (pages >= kCheckpointPages)
        sqlite3_wal_checkpoint(handle, name);
    return SQLITE_OK;
}

// The owners of the hooks configure() asks for.
const char kWriteNotice = 0;
const char kLogCopy = 1;

// The start's check: whether its verdict is awaited, the verdict, and what
// waits for it.
struct Deferred
{
    QPointer<QObject> context;
    std::function<void()> action;
};
bool g_checkPending = false;
Database::Health g_verdict = Database::Health::Sound;
QVector<Deferred> g_afterCheck;

// Damage met while the program runs: the marker of this run, what SQLite
// said first, and what waits for it (main thread). Reports made while the
// start looks at the file are its own business.
QString g_runMarker;
QString g_damage;
QVector<Deferred> g_onDamage;
std::atomic<bool> g_starting{false};
thread_local bool t_quiet = false;

struct Quiet
{
    bool was = t_quiet;
    Quiet() { t_quiet = true; }
    ~Quiet() { t_quiet = was; }
};

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's error log, on whichever thread met the error.
void sqliteLog(void *, int code, const char *message)
{
    if (!isDamageCode(code) || t_quiet || g_starting)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QString detail = QString::fromUtf8(message);
    QMetaObject::invokeMethod(app, [detail] {
        if (!g_starting)
            Database::reportDamage(detail);
    }, Qt::QueuedConnection);
}

QString markerOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath() + QStringLiteral(".running");
}

bool writeMarker(const QString &marker, const QByteArray &text)
{
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qWarning() << "Database: the run's marker could not be written:" << marker << file.errorString();
        return false;
    }
    return true;
}

// Opens the default connection (added on first use) on `path`.
bool openDefaultOn(const QString &path, QSqlDatabase *db)
{
    *db = QSqlDatabase::contains(QSqlDatabase::defaultConnection)
              ? QSqlDatabase::database(QSqlDatabase::defaultConnection, false)
              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db->setDatabaseName(path);
    // Wait for a worker thread's write instead of failing at once.
    db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return db->open();
}

} // namespace

namespace Database {

WriteNotice *writeNotice()
{
    // Lives in the interface thread, whichever thread asks first.
    static WriteNotice *notice = [] {
        auto *n = new WriteNotice;
        if (QCoreApplication *app = QCoreApplication::instance())
            n->moveToThread(app->thread());
        return n;
    }();
    return notice;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool openDefault(const QString &path)
{
    QSqlDatabase db;
    if (!openDefaultOn(path, &db))
        return false;
    configure(db);
    // The device's clock against the server's, as last measured with this database.
    qint64 offset = 0;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT clockoffset FROM ravel_localstate WHERE state_id=1")) && q.next())
            offset = q.value(0).toLongLong();
    }
    RavelClock::setServerOffsetMs(offset);
    {
        // Since the same system start the server's time runs with the
        // steady clock as last measured, whatever the wall clock was set to
        // while the program was closed.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT clockanchor, clockboot FROM ravel_localstate WHERE state_id=1")) && q.next()
            && !q.value(0).isNull() && !RavelClock::bootId().isEmpty() && q.value(1).toString() == RavelClock::bootId())
            RavelClock::setStoredAnchorMs(q.value(0).toLongLong());
    }
    return true;
}

bool configure(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    // The log mode is kept in the file; the sync level belongs to the connection.
    bool ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next()
              && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (!ok)
        qWarning() << "Database::configure: no write-ahead log for" << db.databaseName() << q.lastError().text();
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        qWarning() << "Database::configure: sync level refused" << q.lastError().text();
        ok = false;
    }
    // The tables each commit wrote are told; the interface thread's
    // connection copies its log its own way.
    if (sqlite3 *handle = handleOf(db)) {
        WriteRecord *record = writeRecordOf(db.connectionName());
        writesDropped(record);
        if (db.connectionName() == QLatin1String(QSqlDatabase::defaultConnection))
            g_defaultHandle = handle;
        Database::Hooks::addUpdate(handle, &kWriteNotice, rowWritten, record);
        Database::Hooks::addRollback(handle, &kWriteNotice, writesDropped, record);
        Database::Hooks::addLog(handle, &kWriteNotice, committed, record);
        Database::Hooks::addLog(handle, &kLogCopy, copyLog, nullptr);
    }
    return ok;
}

bool reopenDefault(bool checkpoint)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!checkpoint) {
        if (sqlite3 *handle = handleOf(db))
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    Hooks::release(handleOf(db));
    if (db.isOpen())
        db.close();
    if (!db.open())
        return false;
    configure(db);
    return true;
}

bool setSync(Sync level)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(level == Sync::Normal ? QStringLiteral("PRAGMA synchronous=NORMAL")
                                        : QStringLiteral("PRAGMA synchronous=FULL"));
}

bool setRelaxedSync(bool relaxed)
{
    if (!setSync(relaxed ? Sync::Normal : Sync::Full))
        return false;
    if (relaxed)
        return true;
    // The log synced where it is; a worker copies it into the file.
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    sqlite3 *handle = handleOf(db);
    if (!handle || !syncLogFile(handle))
        return syncLog(db);
    if (const char *file = sqlite3_db_filename(handle, "main"); file && *file)
        logCheckpoints().start(QByteArray(file), SQLITE_CHECKPOINT_TRUNCATE);
    return true;
}

void waitForLogCopy()
{
    logCheckpoints().wait();
}

bool syncLog(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return false;
    // Commits made while relaxed may still sit unsynced in the log: copy the
    // log into the file, synced. A read on another connection (a worker
    // reading a large table) holds the part of the log it reads for as long
    // as it lasts: never wait for it on this thread; the log is synced where
    // it is instead, and a later checkpoint copies it.
    sqlite3_busy_timeout(handle, 0);
    const int rc = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    if (rc == SQLITE_OK)
        return true;
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        return false;
    return syncLogFile(handle);
}

QString journalMode(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return QString();
    return q.value(0).toString().toLower();
}

bool isNumeric(const QVariant &value)
{
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool beginWrite(const QSqlDatabase &db, QString *error)
{
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    const QString failure = begin.lastError().text();
    // A statement of this connection still open holds a read, which no
    // wait can turn into the write lock: name it.
    if (sqlite3 *handle = handleOf(db); handle && sqlite3_get_autocommit(handle)) {
        for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s)) {
            if (sqlite3_stmt_busy(s) && sqlite3_stmt_readonly(s))
                qWarning() << "Database::beginWrite: a read still open on the connection:" << sqlite3_sql(s);
        }
    }
    if (error)
        *error = failure;
    return false;
}

bool inWrite(const QSqlDatabase &db, const std::function<bool(QString *error)> &work, QString *error)
{
    QString failure;
    if (!beginWrite(db, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    bool ok = work(&failure);
    QSqlQuery end(db);
    if (ok && !end.exec(QStringLiteral("COMMIT"))) {
        failure = QStringLiteral("commit failed: ") + end.lastError().text();
        ok = false;
    }
    if (!ok) {
        end.exec(QStringLiteral("ROLLBACK"));
        if (error)
            *error = failure;
    }
    return ok;
}

bool inTransaction(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    return handle && !sqlite3_get_autocommit(handle);
}

QSqlDatabase connection()
{
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
        return QSqlDatabase::database();

    if (!g_connections.hasLocalData()) {
        auto *tc = new ThreadConnection;
        tc->name = QStringLiteral("ravel-thread-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
        // The default connection belongs to the main thread: clone its
        // settings (the file) instead of using it from here.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection), tc->name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            qWarning() << "Database::connection: cannot open" << db.databaseName() << db.lastError().text();
        else
            configure(db);
        g_connections.setLocalData(tc);
    }
    return QSqlDatabase::database(g_connections.localData()->name);
}

bool openDefaultReading(const QString &path)
{
    const Quiet quiet;
    QSqlDatabase db;
    if (!openDefaultOn(path, &db))
        return false;
    sqlite3 *handle = handleOf(db);
    QSqlQuery q(db);
    // Without both guards the connection could change the file: not opened.
    if (!handle || sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK
        || !q.exec(QStringLiteral("PRAGMA query_only=1"))) {
        qWarning() << "Database::openDefaultReading: no read-only guard on" << path;
        q.finish();
        Hooks::release(handleOf(db));
        db.close();
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
        qWarning() << "Database::openDefaultReading:" << path << q.lastError().text();
    return true;
}

bool endReading()
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    sqlite3 *handle = handleOf(db);
    QSqlQuery q(db);
    if (!handle || sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr) != SQLITE_OK
        || !q.exec(QStringLiteral("PRAGMA query_only=0"))) {
        // A connection left read-only would refuse every later write: open
        // it again instead.
        qWarning() << "Database::endReading:" << q.lastError().text() << "- opening the database again";
        q.finish();
        return reopenDefault();
    }
    return configure(db);
}

void closeDefaultUntouched()
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (sqlite3 *handle = handleOf(db))
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Hooks::release(handleOf(db));
    db.close();
}

bool checkPending()
{
    return g_checkPending;
}

void beginCheck()
{
    g_checkPending = true;
    g_starting = true;
}

void endCheck(Health verdict)
{
    g_verdict = verdict;
    g_checkPending = false;
    g_starting = false;
    const QVector<Deferred> due = std::exchange(g_afterCheck, {});
    for (const Deferred &d : due) {
        if (d.context)
            d.action();
    }
}

void abandonCheck()
{
    g_afterCheck.clear();
}

Health startVerdict()
{
    return g_verdict;
}

void afterCheck(QObject *context, const std::function<void()> &action)
{
    if (!g_checkPending) {
        action();
        return;
    }
    g_afterCheck.append({context, action});
}

QString keepBackup(int keep, QString *error)
{
    const QFileInfo file(QSqlDatabase::database(QSqlDatabase::defaultConnection, false).databaseName());
    const QDir dir = file.absoluteDir();
    const QString base = file.fileName() + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = dir.filePath(base + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = dir.filePath(base + QStringLiteral("-%1.bak").arg(n));

    // A connection of its own: the copy needs no open statements on it.
    const QString name = QStringLiteral("ravel-backup");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            if (!q.exec())
                failure = q.lastError().text();
        }
        Hooks::release(handleOf(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(target);
        qWarning() << "Database::keepBackup: no copy of" << file.absoluteFilePath() << failure;
        if (error)
            *error = failure;
        return QString();
    }

    // Oldest first.
    QStringList copies = dir.entryList({file.fileName() + QStringLiteral(".*.bak")}, QDir::Files,
                                       QDir::Time | QDir::Reversed);
    while (copies.size() > qMax(1, keep))
        QFile::remove(dir.filePath(copies.takeFirst()));
    qDebug() << "Database::keepBackup: the local database was kept as" << target;
    return target;
}

namespace {

// The endings of the files that make up a database: the file itself, its
// log, the log's index and the rollback journal.
const QStringList &setSuffixes()
{
    static const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")};
    return suffixes;
}

} // namespace

Health check(const QString &path, QString *detail, const std::atomic<bool> *stop, bool tidy, bool walk)
{
    // what it finds, it tells itself
    const Quiet quiet;
    const auto found = [detail](Health health, const QString &text) {
        if (detail)
            *detail = text;
        return health;
    };
    const QFileInfo file(path);
    if (!file.exists()) {
        // A log without its database would be read into a new, empty file.
        for (const char *suffix : {"-wal", "-journal"}) {
            const QFileInfo orphan(file.absoluteFilePath() + QLatin1String(suffix));
            if (orphan.exists() && orphan.size() > 0)
                return found(Health::Damaged, QStringLiteral("%1 without its database").arg(orphan.fileName()));
        }
        return found(Health::Sound, QStringLiteral("no database yet"));
    }

    // A read-only connection still makes an empty log and its index for a
    // database in log mode: those it made go again after.
    const QString wal = file.absoluteFilePath() + QStringLiteral("-wal");
    const QString shm = file.absoluteFilePath() + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);

    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file.absoluteFilePath()).constData(), &handle, SQLITE_OPEN_READONLY,
                             nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        if (stop) {
            sqlite3_progress_handler(
                handle, 1000, [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
                const_cast<std::atomic<bool> *>(stop));
        }
        // Without the walk: the head, the log and the schema are read.
        rc = sqlite3_prepare_v2(handle, walk ? "PRAGMA quick_check(5)" : "SELECT COUNT(*) FROM sqlite_master", -1,
                                &stmt, nullptr);
    }
    QStringList problems;
    while (rc == SQLITE_OK) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            rc = step;
            break;
        }
        problems << (walk ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                          : QStringLiteral("ok"));
    }
    const QString message = rc == SQLITE_OK ? QString()
                            : handle       ? QString::fromUtf8(sqlite3_errmsg(handle))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    if (tidy && !hadWal && QFileInfo(wal).size() == 0) {
        QFile::remove(wal);
        if (!hadShm)
            QFile::remove(shm);
    }

    if (rc != SQLITE_OK)
        return found(isDamageCode(rc) ? Health::Damaged : Health::Unreadable, message);
    if (problems == QStringList{QStringLiteral("ok")})
        return found(Health::Sound, problems.constFirst());
    return found(Health::Damaged, problems.join(QLatin1String("; ")));
}

LastRun lastRun(const QString &path, QString *detail)
{
    QFile marker(markerOf(path));
    // A clean end empties the log: one that holds something was written
    // after it, or belongs elsewhere.
    if (!marker.exists())
        return QFileInfo(QFileInfo(path).absoluteFilePath() + QStringLiteral("-wal")).size() > 0 ? LastRun::Unclean
                                                                                                  : LastRun::Clean;
    QByteArray text;
    if (marker.open(QIODevice::ReadOnly))
        text = marker.read(4096);
    if (!text.startsWith("damaged\n"))
        return LastRun::Unclean;
    if (detail)
        *detail = QString::fromUtf8(text.mid(8)).trimmed();
    return LastRun::Damaged;
}

bool beginRun(const QString &path)
{
    g_runMarker = markerOf(path);
    g_damage.clear();
    return writeMarker(g_runMarker, QByteArrayLiteral("running\n"));
}

void endRun()
{
    // A start whose check did not finish, or damage met: the next start
    // looks at the file again.
    if (g_runMarker.isEmpty() || !g_damage.isEmpty() || g_checkPending)
        return;
    waitForLogCopy();
    // The log goes into the file, so that the next start finds it empty;
    // a reader that holds it (a worker still running) is not waited for,
    // and the next start then reads every page.
    if (sqlite3 *handle = handleOf(QSqlDatabase::database(QSqlDatabase::defaultConnection, false))) {
        sqlite3_busy_timeout(handle, 0);
        const int rc = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        if (rc != SQLITE_OK)
            qDebug() << "Database::endRun: the log stays:" << sqlite3_errstr(rc);
    }
    if (!QFile::remove(g_runMarker) && QFileInfo::exists(g_runMarker))
        qWarning() << "Database: the run's marker could not be removed:" << g_runMarker;
    g_runMarker.clear();
}

bool watchDamage()
{
    // Only before SQLite starts; a process that started it earlier (a
    // test) finds it already in place or goes without.
    static const bool installed = sqlite3_config(SQLITE_CONFIG_LOG, sqliteLog, nullptr) == SQLITE_OK;
    return installed;
}

bool damageMet()
{
    return !g_damage.isEmpty();
}

QString damageNotice()
{
    if (g_damage.isEmpty())
        return QString();
    return QCoreApplication::translate("Database", "The local database is damaged (%1). Close Ravel and start it "
                                                   "again: the start sets the damaged file aside, unchanged, and "
                                                   "the next login downloads a fresh copy. Changes in it that the "
                                                   "server has not confirmed are not sent from there.")
        .arg(g_damage);
}

void onDamage(QObject *context, const std::function<void()> &action)
{
    g_onDamage.erase(std::remove_if(g_onDamage.begin(), g_onDamage.end(), [](const Deferred &d) { return !d.context; }),
                     g_onDamage.end());
    g_onDamage.append({context, action});
}

void reportDamage(const QString &detail)
{
    if (!g_damage.isEmpty())
        return;
    g_damage = detail.isEmpty() ? QStringLiteral("damaged") : detail;
    qWarning() << "Database: SQLite found the local database damaged:" << g_damage;
    if (!g_runMarker.isEmpty())
        writeMarker(g_runMarker, "damaged\n" + g_damage.toUtf8() + '\n');
    for (const Deferred &d : QVector<Deferred>(g_onDamage)) {
        if (d.context)
            d.action();
    }
}

QString setAside(const QString &path, QString *error)
{
    waitForLogCopy();
    const QFileInfo file(path);
    QDir dir = file.absoluteDir();
    const QString name = file.fileName();
    QStringList parts;
    for (const QString &suffix : setSuffixes()) {
        if (QFileInfo::exists(dir.filePath(name + suffix)))
            parts << suffix;
    }

    const QString base = name + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base + QStringLiteral(".damaged");
    const auto taken = [&](const QString &candidate) {
        for (const QString &suffix : setSuffixes()) {
            if (QFileInfo::exists(dir.filePath(candidate + suffix)))
                return true;
        }
        return false;
    };
    for (int n = 2; taken(target); ++n)
        target = base + QStringLiteral("-%1.damaged").arg(n);

    // Renames only: a damaged file may not survive being read for a copy.
    QStringList moved;
    for (const QString &suffix : qAsConst(parts)) {
        if (dir.rename(name + suffix, target + suffix)) {
            moved << suffix;
            continue;
        }
        const QString failure = QStringLiteral("%1 could not be renamed to %2").arg(name + suffix, target + suffix);
        for (const QString &back : qAsConst(moved))
            dir.rename(target + back, name + back);
        qWarning() << "Database::setAside:" << failure;
        if (error)
            *error = failure;
        return QString();
    }
    qWarning() << "Database::setAside: the damaged database was kept as" << dir.filePath(target);
    return dir.filePath(target);
}

} // namespace Database
