/*
 * Keeps the server's data in one SQLite database and wraps the C interface in two layers:
 * Statement holds one prepared query with its bound values, and Store owns the connection.
 * Store::open() does the work in a fixed order: it reads the schema, then creates a new database
 * or brings an existing one up to the current tables, loads the catalogue of tables and columns,
 * adds indexes and at last starts the background checkpointer. The catalogue answers later
 * questions about columns without a query. The markChanged() methods record in srv_changes when a
 * row last changed, using statements kept prepared between calls. Times come from one clock with
 * an offset shared by the whole process, and are stored as UTC text.
 */
#include "store.h"

#include "demodata.h"
#include "password.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace devserver {

namespace {

// Run on each open of an existing store and once for a new one, so every statement here must be
// harmless when repeated. CREATE TABLE IF NOT EXISTS leaves an existing table as it is: a column
// added here also needs a probe and an ALTER TABLE in open(). The indexes on locations, orders and
// shipments need the schema's own tables to be there first. The srv_ prefix keeps these tables out
// of loadCatalogue().
const char *const kServerTables = R"SQL(
CREATE TABLE IF NOT EXISTS srv_credentials (
  user_id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS srv_changes (
  tbl TEXT NOT NULL,
  id INTEGER NOT NULL,
  changed TEXT NOT NULL,
  PRIMARY KEY (tbl, id)
) WITHOUT ROWID;
DROP INDEX IF EXISTS srv_changes_time;
CREATE INDEX IF NOT EXISTS srv_changes_table_time ON srv_changes (tbl, changed);
CREATE TABLE IF NOT EXISTS srv_devicesync (
  device_id INTEGER PRIMARY KEY,
  lastsync TEXT NOT NULL,
  since TEXT,
  operation TEXT,
  columnwrites INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS srv_marks (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS srv_newdevices (
  device_id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  registered TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS srv_newdevices_user ON srv_newdevices (user_id, device_id);
CREATE TABLE IF NOT EXISTS srv_uploads (
  sync_id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id INTEGER NOT NULL DEFAULT 0,
  user_id INTEGER NOT NULL DEFAULT 0,
  started TEXT NOT NULL,
  completed TEXT,
  pages INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS srv_uploads_device ON srv_uploads (device_id, sync_id);
CREATE TABLE IF NOT EXISTS srv_uploadtables (
  sync_id INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  total INTEGER NOT NULL DEFAULT 0,
  processed INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (sync_id, tbl)
);
CREATE TABLE IF NOT EXISTS srv_idmap (
  sync_id INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  localid INTEGER NOT NULL,
  serverid INTEGER NOT NULL,
  written TEXT,
  PRIMARY KEY (sync_id, tbl, localid)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS srv_idmap_local ON srv_idmap (tbl, localid, sync_id);
CREATE TABLE IF NOT EXISTS srv_uploadops (
  sync_id INTEGER PRIMARY KEY,
  device_id INTEGER NOT NULL,
  operation TEXT NOT NULL,
  heard INTEGER NOT NULL DEFAULT 0,
  followed INTEGER NOT NULL DEFAULT 0,
  openedlast TEXT,
  covered TEXT
);
CREATE INDEX IF NOT EXISTS srv_uploadops_device ON srv_uploadops (device_id, operation);
CREATE TABLE IF NOT EXISTS srv_columnwrites (
  tbl TEXT NOT NULL,
  id INTEGER NOT NULL,
  col TEXT NOT NULL,
  was,
  device_id INTEGER NOT NULL,
  written TEXT NOT NULL,
  user_id INTEGER,
  operation TEXT,
  openedlast TEXT
);
CREATE INDEX IF NOT EXISTS srv_columnwrites_row ON srv_columnwrites (tbl, id, written);
CREATE INDEX IF NOT EXISTS srv_columnwrites_age ON srv_columnwrites (written);
CREATE TABLE IF NOT EXISTS srv_deleted (
  tbl TEXT NOT NULL,
  id INTEGER NOT NULL,
  deleted TEXT NOT NULL,
  PRIMARY KEY (tbl, id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS srv_deleted_time ON srv_deleted (tbl, deleted);
CREATE INDEX IF NOT EXISTS srv_deleted_age ON srv_deleted (deleted);
CREATE TABLE IF NOT EXISTS srv_stockcounts (
  device_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  sync_id INTEGER NOT NULL,
  requested TEXT NOT NULL,
  stockinventory_id INTEGER NOT NULL,
  PRIMARY KEY (device_id, user_id, sync_id, requested)
);
CREATE TABLE IF NOT EXISTS srv_pages (
  device_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  since TEXT NOT NULL,
  tbl TEXT NOT NULL,
  page INTEGER NOT NULL,
  after_id INTEGER NOT NULL,
  last_id INTEGER NOT NULL,
  PRIMARY KEY (device_id, user_id, since, tbl, page)
);
CREATE TABLE IF NOT EXISTS srv_planmarks (
  device_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  since TEXT NOT NULL,
  tbl TEXT NOT NULL,
  maxid INTEGER NOT NULL,
  PRIMARY KEY (device_id, user_id, since, tbl)
);
CREATE TABLE IF NOT EXISTS srv_devicelogins (
  device_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  registered INTEGER NOT NULL DEFAULT 0,
  latest INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (device_id, user_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS srv_discrepancyops (
  device_id INTEGER NOT NULL,
  stockinventory_id INTEGER NOT NULL,
  operation TEXT NOT NULL,
  PRIMARY KEY (device_id, stockinventory_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS srv_unplacedreceived (
  user_id INTEGER NOT NULL,
  at TEXT NOT NULL,
  tbl TEXT NOT NULL,
  maxid INTEGER NOT NULL,
  PRIMARY KEY (user_id, tbl, at)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS srv_unplacedfetched (
  user_id INTEGER NOT NULL,
  since TEXT NOT NULL,
  tbl TEXT NOT NULL,
  maxid INTEGER NOT NULL,
  PRIMARY KEY (user_id, tbl, since)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS srv_unstored (
  device_id INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  localid INTEGER NOT NULL,
  created TEXT NOT NULL,
  handed TEXT,
  handedfrom TEXT,
  PRIMARY KEY (device_id, tbl, localid)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS srv_received (
  device_id INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  maxid INTEGER NOT NULL,
  PRIMARY KEY (device_id, tbl)
);
CREATE INDEX IF NOT EXISTS srv_received_table ON srv_received (tbl, maxid);
CREATE INDEX IF NOT EXISTS srv_locations_set ON locations (quantity_id);
CREATE INDEX IF NOT EXISTS srv_orders_set ON orders (quantity_id);
CREATE INDEX IF NOT EXISTS srv_shipments_set ON shipments (quantity_id);
CREATE TABLE IF NOT EXISTS srv_outbox (
  mail_id INTEGER PRIMARY KEY AUTOINCREMENT,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS srv_oauthclients (
  client_id TEXT PRIMARY KEY,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS srv_tokens (
  token_hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  client_id TEXT NOT NULL,
  expires TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS srv_quickscans (
  quickscan_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER NOT NULL DEFAULT 0,
  note TEXT NOT NULL DEFAULT '',
  data TEXT NOT NULL DEFAULT '{}',
  tags INTEGER NOT NULL DEFAULT 0,
  products INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0,
  created TEXT NOT NULL,
  createdby INTEGER NOT NULL DEFAULT 0,
  modified TEXT NOT NULL,
  modifiedby INTEGER NOT NULL DEFAULT 0
);
)SQL";

// Drops blank lines and lines that start with "--" after any indent. A comment that follows SQL on
// the same line stays, and kept lines keep their indent. The result ends with a newline, even for
// empty input.
QString stripComments(const QByteArray &text)
{
    QStringList kept;
    for (const QString &line : QString::fromUtf8(text).split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith("--"))
            continue;
        kept << line;
    }
    return kept.join('\n') + '\n';
}

} // namespace

// ---- Statement ----

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    // Kept in a variable so that the bytes outlive the prepare call; the size passed is in bytes,
    // not in characters.
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled, and anything after it is ignored. A failed
    // prepare leaves m_stmt null, which the stepping and binding methods test, so a caller may
    // chain bind() and exec() and look at the result once.
    if (sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &m_stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(db));
        m_stmt = nullptr;
    }
}

// A statement has to go before its connection: sqlite3_close() refuses to close while one is still
// open.
Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// Indexes start at 1. The SQL storage class follows the QVariant's type, so the caller's choice of
// type decides what the column receives. A failure is only noted in m_error, and a later bind that
// works does not clear it.
Statement &Statement::bind(int index, const QVariant &value)
{
    if (!m_stmt)
        return *this;
    int rc = SQLITE_OK;
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs here because the local bytes
    // are gone at the end of this block, before the statement is stepped. The text cases do the
    // same.
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        // A null QString is still text: the empty string, never SQL NULL.
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        break;
    }
    // Other types, such as dates, go in as their text form. Unlike a null QString, a null value of
    // these types becomes SQL NULL.
    default:
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
    }
    if (rc != SQLITE_OK)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return *this;
}

Statement &Statement::bind(const char *name, const QVariant &value)
{
    if (!m_stmt)
        return *this;
    // The name includes its prefix, as in ":id". A name that the SQL does not use gives index 0
    // and is passed over without an error.
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index > 0)
        bind(index, value);
    return *this;
}

// Moves to the next row, whose columns can be read until the following step or reset. False means
// either the end of the rows or a failure; only m_error tells them apart.
bool Statement::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

// Steps to the end and throws any rows away, so it also suits statements that return some. It does
// not rewind: call reset() before binding new values, because SQLite refuses a bind on a statement
// that has been stepped.
bool Statement::exec()
{
    if (!m_stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

// SQLite keeps bound values across its own reset, so they are cleared separately; a parameter not
// bound again is then NULL instead of the last round's value. m_error is left as it was.
void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

// Needs a statement that was prepared, and an index from 0 to columnCount() - 1.
QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

// Reads the column in the type it is stored with, not the one it was declared with. Call it before
// toInt() or toText() on the same column, since SQLite leaves the reported type undefined after a
// conversion.
QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        // The explicit byte count keeps text with a NUL inside it whole.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                                   sqlite3_column_bytes(m_stmt, i)));
    // SQL NULL gives an invalid QVariant, which bind() writes back as NULL. toText() gives a null
    // QString instead, which bind() would write back as empty text.
    default:
        return QVariant();
    }
}

// SQL NULL reads as 0, so use value() where the two must be told apart.
qint64 Statement::toInt(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

QString Statement::toText(int i) const
{
    // The text is fetched before its length: fetching may convert the value, for example from an
    // integer, and the byte count is that of the converted form.
    const unsigned char *text = sqlite3_column_text(m_stmt, i);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text), sqlite3_column_bytes(m_stmt, i))
                : QString();
}

// ---- Store ----

// Copies the write-ahead log back into the database on a connection and a
// thread of its own, once the log has grown: a commit only appends to the
// log and syncs it, and never waits for the copy. The copy is passive: it
// takes no lock a writer or reader needs. A log that grows past kLimit all
// the same (commits that never leave the copy a moment with the log all
// copied, so the log never starts again from its beginning) is copied back
// and emptied by the writer itself, which waits for that once.
class Store::Checkpointer
{
public:
    // Sizes of the log in pages. From 256 pages on a commit wakes the copying thread; from 16 *
    // 256 = 4096 pages on the writer empties the log itself. With pages of 4096 bytes that is 1
    // MiB and 16 MiB.
    static constexpr int kPages = 256;
    static constexpr int kLimit = 16 * kPages;

    Checkpointer(sqlite3 *writer, const QByteArray &path)
    {
        // A connection only finds the log once it has read the database: a
        // checkpoint on one that never did copies nothing.
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(m_db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // SQLite can hand out a connection even when opening fails, so it is closed here too.
            // With m_writer null and no thread started, the destructor has nothing to undo.
            sqlite3_close(m_db);
            m_db = nullptr;
            return; // the writer keeps checkpointing itself
        }
        sqlite3_busy_timeout(m_db, 5000);
        m_thread = std::thread([this] { run(); });
        // Replaces the writer's own automatic checkpoint.
        sqlite3_wal_hook(writer, &Checkpointer::committed, this);
        // Set only once the hook is in place, so a non-null value tells the destructor that there
        // is a hook to remove.
        m_writer = writer;
    }

    ~Checkpointer()
    {
        // The hook goes first, so that no later commit calls into an object that is being
        // destroyed.
        if (m_writer)
            sqlite3_wal_hook(m_writer, nullptr, nullptr);
        {
            // Setting the flag under the mutex keeps the thread from missing it between testing
            // its condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        // Only after the join, because the thread may still be copying over this connection.
        sqlite3_close(m_db);
    }

private:
    // SQLite calls this on the committing thread after each commit, with the number of pages now
    // in the log. It returns SQLITE_OK in every case, since any other code would be reported to
    // whoever made the commit, although the data is already written.
    static int committed(void *self, sqlite3 *writer, const char *name, int pages)
    {
        if (pages >= kLimit) {
            // The result is not looked at: if a reader holds the log, it stays long and the next
            // commit comes here again.
            sqlite3_wal_checkpoint_v2(writer, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            return SQLITE_OK;
        }
        if (pages >= kPages) {
            auto *checkpointer = static_cast<Checkpointer *>(self);
            {
                std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
                // A flag and not a counter: several commits made during one copy lead to a single
                // further copy.
                checkpointer->m_due = true;
            }
            checkpointer->m_wake.notify_one();
        }
        return SQLITE_OK;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_due || m_stop; });
            if (m_stop)
                return;
            // Cleared before the copy starts, so that a commit arriving meanwhile sets it again
            // and gets another round. Cleared afterwards, that request would be lost.
            m_due = false;
            // The mutex is free during the copy; held, it would make committed(), and with it the
            // writer, wait for the disk.
            lock.unlock();
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    // Used by the constructor and then by the thread alone until it is joined.
    sqlite3 *m_db = nullptr;
    sqlite3 *m_writer = nullptr;
    std::thread m_thread;
    // Guards m_due and m_stop, which the writer's thread and the copying thread share.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stop = false;
};

Store::Store() = default;

// The order matters: the checkpointer takes its hook off the open connection, and the two kept
// statements must be finalized before sqlite3_close() will accept it.
Store::~Store()
{
    m_checkpointer.reset();
    m_markChanged.reset();
    m_markManyChanged.reset();
    if (m_db)
        sqlite3_close(m_db);
}

// Returns false with the reason in *error, so error must not be null. The schema file is read even
// for an existing store, because its text is kept in m_schemaFile and m_schemaText.
bool Store::open(const QString &dir, const QString &schemaFile, int passwordIterations, int demoProducts,
                 QString *error)
{
    m_iterations = passwordIterations;
    m_demoProducts = demoProducts;
    QFile schema(schemaFile);
    if (!schema.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read schema file %1").arg(schemaFile);
        return false;
    }
    m_schemaFile = schema.readAll();
    m_schemaText = stripComments(m_schemaFile);

    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create store folder %1").arg(dir);
        return false;
    }
    const QString path = QDir(dir).filePath("devserver.db");
    const bool fresh = !QFileInfo::exists(path);
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) {
        *error = QStringLiteral("cannot open store %1").arg(path);
        return false;
    }
    // Waits up to five seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // The checkpointer depends on this mode: SQLite calls its hook only for commits to a
    // write-ahead log.
    exec("PRAGMA journal_mode=WAL");
    // A log copied back whole starts again from its beginning: what it grew
    // to beyond this is given back then.
    exec("PRAGMA journal_size_limit=1048576");
    // The server's own tables are created when missing (stores made by an
    // older build gain the new ones).
    char *message = nullptr;
    // Asked before kServerTables runs, which would create the table and hide that it was missing.
    // The probes here and below only prepare a query and do not step it: preparing fails when a
    // table or a column does not exist.
    const bool hadReceived = !fresh && Statement(m_db, "SELECT 1 FROM srv_received LIMIT 0").prepared();
    // Download plans are each user's own on a device; those of an older
    // build go (a page asked for without a plan is planned then).
    if (!fresh && !Statement(m_db, "SELECT user_id FROM srv_pages LIMIT 0").prepared()
        && !(exec("DROP TABLE IF EXISTS srv_pages", error) && exec("DROP TABLE IF EXISTS srv_planmarks", error)))
        return false;
    // A new store gets these tables from createStore(), after the schema. Tables missing from an
    // existing store are created here with all their columns, so the probes that follow find
    // something to add only in tables that were there before.
    if (!fresh && sqlite3_exec(m_db, kServerTables, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QStringLiteral("store tables: %1").arg(QString::fromUtf8(message));
        sqlite3_free(message);
        return false;
    }
    // What each uploaded row's write left (rows sent again): stores of an
    // older build gain the column.
    if (!fresh && !Statement(m_db, "SELECT written FROM srv_idmap LIMIT 0").prepared()
        && !exec("ALTER TABLE srv_idmap ADD COLUMN written TEXT", error))
        return false;
    // The device's last synchronisation as the upload opened: stores of an
    // older build gain the column.
    if (!fresh && !Statement(m_db, "SELECT openedlast FROM srv_uploadops LIMIT 0").prepared()
        && !exec("ALTER TABLE srv_uploadops ADD COLUMN openedlast TEXT", error))
        return false;
    // Where each device's next download starts: stores of an older build
    // gain the column.
    if (!fresh && !Statement(m_db, "SELECT since FROM srv_devicesync LIMIT 0").prepared()
        && !exec("ALTER TABLE srv_devicesync ADD COLUMN since TEXT", error))
        return false;
    // Which operation's download that was and the column writes it covered.
    if (!fresh && !Statement(m_db, "SELECT operation, columnwrites FROM srv_devicesync LIMIT 0").prepared()
        && (!exec("ALTER TABLE srv_devicesync ADD COLUMN operation TEXT", error)
            || !exec("ALTER TABLE srv_devicesync ADD COLUMN columnwrites INTEGER NOT NULL DEFAULT 0", error)))
        return false;
    // Which login registered a device and which came last: stores of an
    // older build gain the columns.
    if (!fresh && !Statement(m_db, "SELECT registered, latest FROM srv_devicelogins LIMIT 0").prepared()
        && !(exec("ALTER TABLE srv_devicelogins ADD COLUMN registered INTEGER NOT NULL DEFAULT 0", error)
             && exec("ALTER TABLE srv_devicelogins ADD COLUMN latest INTEGER NOT NULL DEFAULT 0", error)))
        return false;
    // The start of the first download answered after the upload's
    // completion: stores of an older build gain the column.
    if (!fresh && !Statement(m_db, "SELECT covered FROM srv_uploadops LIMIT 0").prepared()
        && !exec("ALTER TABLE srv_uploadops ADD COLUMN covered TEXT", error))
        return false;
    // Whose write each column write was, and for a message without a
    // device the chain it came from: stores of an older build gain them.
    if (!fresh && !Statement(m_db, "SELECT user_id, operation, openedlast FROM srv_columnwrites LIMIT 0").prepared()
        && !(exec("ALTER TABLE srv_columnwrites ADD COLUMN user_id INTEGER", error)
             && exec("ALTER TABLE srv_columnwrites ADD COLUMN operation TEXT", error)
             && exec("ALTER TABLE srv_columnwrites ADD COLUMN openedlast TEXT", error)
             && exec("CREATE INDEX IF NOT EXISTS srv_columnwrites_age ON srv_columnwrites (written)", error)))
        return false;
    // The file has to go when creation fails. Left behind, it would make the next open take a
    // half-made store for an existing one and skip the schema and demo data.
    if (fresh && !createStore(error)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile::remove(path);
        return false;
    }
    // Comes before indexModified() and seedReceived(), which both walk m_tables.
    loadCatalogue();
    if (!indexModified(error))
        return false;
    if (!fresh && !hadReceived)
        seedReceived();
    // Started last, so SQLite's own automatic checkpoint serves while the store is created or
    // upgraded.
    m_checkpointer = std::make_unique<Checkpointer>(m_db, path.toUtf8());
    return true;
}

bool Store::indexModified(QString *error)
{
    // A download since a time looks rows up by their modified column as
    // well as by the change log: an index on it keeps that from reading
    // the whole table (built once, on the first open of an older store).
    for (const QString &table : qAsConst(m_tables)) {
        if (!column(table, QStringLiteral("modified")))
            continue;
        // A table named orders gets the index srv_orders_modified. IF NOT EXISTS makes later opens
        // pass over it.
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (modified)")
                                .arg(quoteIdentifier(QStringLiteral("srv_%1_modified").arg(table)),
                                     quoteIdentifier(table));
        QString failed;
        if (!exec(sql, &failed)) {
            *error = QStringLiteral("index on %1.modified: %2").arg(table, failed);
            return false;
        }
    }
    return true;
}

void Store::seedReceived()
{
    // A store from before devices' downloads were recorded by key: each
    // device that synchronised counts as holding every row there is.
    Statement devices(m_db, "SELECT device_id FROM srv_devicesync");
    Statement save(m_db, "INSERT OR REPLACE INTO srv_received (device_id, tbl, maxid) VALUES (?, ?, ?)");
    while (devices.next()) {
        for (const QString &table : qAsConst(m_tables)) {
            // The one statement serves every device and table, so it is rewound each round before
            // new values are bound. An empty table is recorded with 0.
            save.reset();
            save.bind(1, devices.toInt(0)).bind(2, table).bind(3, highestRowid(table)).exec();
        }
    }
}

// MAX over an empty table is NULL, which IFNULL turns into 0. A query that fails gives 0 as well.
qint64 Store::highestRowid(const QString &table)
{
    Statement find(m_db, QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM %1").arg(quoteIdentifier(table)));
    return find.next() ? find.toInt(0) : 0;
}

bool Store::createStore(QString *error)
{
    char *message = nullptr;
    // The schema goes first because kServerTables puts indexes on some of its tables. This uses
    // the file's full text, comments included.
    if (sqlite3_exec(m_db, m_schemaFile.constData(), nullptr, nullptr, &message) != SQLITE_OK
        || sqlite3_exec(m_db, kServerTables, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QStringLiteral("schema failed: %1").arg(QString::fromUtf8(message));
        sqlite3_free(message);
        return false;
    }
    // Loaded ahead of the demo data, so that columns() and primaryKey() already answer while
    // createDemoData() works on this store.
    loadCatalogue();
    // One transaction holds all the demo rows: they are kept or dropped together, and the log is
    // not synced for each row.
    if (!begin()) {
        *error = lastError();
        return false;
    }
    if (!createDemoData(*this, m_demoProducts, error)) {
        rollback();
        return false;
    }
    return commit();
}

// Rebuilds the list from the database itself. A new store comes here twice, from createStore() and
// from open(), so the old entries are cleared first. Tables are listed in the order they were
// created, without SQLite's own and the srv_ ones.
void Store::loadCatalogue()
{
    m_tables.clear();
    m_columns.clear();
    Statement list(m_db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                         "AND name NOT LIKE 'srv_%' ORDER BY rowid");
    while (list.next())
        m_tables << list.toText(0);
    for (const QString &table : qAsConst(m_tables)) {
        Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        QVector<Column> columns;
        while (info.next()) {
            Column c;
            c.name = info.toText(1);
            c.type = info.toText(2).toUpper();
            c.notNull = info.toInt(3) != 0;
            c.hasDefault = !info.value(4).isNull();
            c.primaryKey = info.toInt(5) != 0;
            columns << c;
        }
        m_columns.insert(table, columns);
    }
}

// Takes several statements separated by semicolons and stops at the first that fails; the earlier
// ones stay done unless a transaction is open. Error may be null when the caller needs only the
// result.
bool Store::exec(const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Calling markChanged() after an insert does not disturb this value: srv_changes is a WITHOUT
// ROWID table, and SQLite does not record inserts into those.
qint64 Store::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on the connection. The markChanged()
// methods write too, so read this before calling them.
int Store::changes() const
{
    return sqlite3_changes(m_db);
}

// Describes the connection's most recent call, so read it before running anything else.
QString Store::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

const QVector<Column> &Store::columns(const QString &table) const
{
    // Shared by all unknown tables, so that the returned reference stays valid. A reference into
    // the catalogue lasts only until the next loadCatalogue().
    static const QVector<Column> none;
    auto it = m_columns.constFind(table);
    return it == m_columns.constEnd() ? none : it.value();
}

// Compares names with case, although SQLite itself does not. The pointer leads into m_columns and
// must not be kept across loadCatalogue(); it is null for an unknown table or column.
const Column *Store::column(const QString &table, const QString &name) const
{
    auto it = m_columns.constFind(table);
    if (it == m_columns.constEnd())
        return nullptr;
    for (const Column &c : it.value()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// For a key of several columns this gives the first in table order. A table that is unknown or has
// no key gives a null string.
QString Store::primaryKey(const QString &table) const
{
    for (const Column &c : columns(table)) {
        if (c.primaryKey)
            return c.name;
    }
    return QString();
}

int Store::rowCount(const QString &table)
{
    Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(table)));
    return count.next() ? static_cast<int>(count.toInt(0)) : 0;
}

bool Store::markChanged(const QString &table, qint64 id)
{
    return markChanged(table, id, now());
}

// The key of srv_changes is (tbl, id), so a row has one entry and the latest call replaces it,
// even with an earlier time. The statement is prepared on first use and then only rewound.
bool Store::markChanged(const QString &table, qint64 id, const QString &changed)
{
    if (m_markChanged)
        m_markChanged->reset();
    else
        m_markChanged.reset(new Statement(m_db, "INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)"));
    return m_markChanged->bind(1, table).bind(2, id).bind(3, changed).exec();
}

// Writes the marks in groups of up to 100 rows per statement: 250 ids make two full groups and one
// of 50. An empty list writes nothing and returns true. If a group fails, earlier ones stay unless
// the caller has a transaction open.
bool Store::markChanged(const QString &table, const QVector<qint64> &ids, const QString &changed)
{
    constexpr int kRows = 100;
    // Builds the SQL for a group. Parameters 1 and 2 are the table and the time, shared by all
    // rows, and the ids start at 3: two rows give (?1, ?3, ?2), (?1, ?4, ?2).
    const auto values = [](int rows) {
        QString sql = QStringLiteral("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ");
        for (int k = 0; k < rows; ++k)
            sql += QStringLiteral("%1(?1, ?%2, ?2)").arg(k == 0 ? "" : ", ").arg(k + 3);
        return sql;
    };
    for (int at = 0; at < ids.size(); at += kRows) {
        const int n = qMin(kRows, ids.size() - at);
        // Owns the statement for a last, shorter group until the end of the round; write only
        // points to it or to the kept one. Only the full size is worth keeping, as its SQL is the
        // same each time.
        std::unique_ptr<Statement> once;
        Statement *write;
        if (n == kRows) {
            if (m_markManyChanged)
                m_markManyChanged->reset();
            else
                m_markManyChanged.reset(new Statement(m_db, values(kRows)));
            write = m_markManyChanged.get();
        } else {
            once.reset(new Statement(m_db, values(n)));
            write = once.get();
        }
        write->bind(1, table).bind(2, changed);
        for (int k = 0; k < n; ++k)
            write->bind(k + 3, ids.at(at + k));
        if (!write->exec())
            return false;
    }
    return true;
}

// Saves a salted hash and not the password. The iteration count is stored beside it, so rows made
// with another setting keep the count they need. REPLACE removes a row that clashes on user_id or
// on username, which is unique without regard to ASCII case.
bool Store::setPassword(qint64 user_id, const QString &username, const std::string &password)
{
    const PasswordHash hash = hashPassword(password, m_iterations);
    Statement save(m_db, "INSERT OR REPLACE INTO srv_credentials (user_id, username, salt, hash, iterations) "
                         "VALUES (?, ?, ?, ?, ?)");
    save.bind(1, user_id)
        .bind(2, username)
        .bind(3, QByteArray::fromStdString(hash.salt))
        .bind(4, QByteArray::fromStdString(hash.hash))
        .bind(5, hash.iterations);
    return save.exec();
}

namespace {
// Milliseconds added to the system clock, one value for all stores in the process. Atomic, so
// threads can read it while another sets it.
std::atomic<qint64> g_clockOffset{0};
}

QDateTime Store::nowUtc()
{
    return QDateTime::currentDateTimeUtc().addMSecs(g_clockOffset.load());
}

// Replaces the offset and does not add to it: 3600000 puts the clock one hour ahead, and 0 returns
// to the system time.
void Store::setClockOffsetMs(qint64 offset)
{
    g_clockOffset.store(offset);
}

// The fixed width with the largest unit first lets SQL compare these texts as times. Fractions are
// cut, so two changes within one second get the same text.
QString Store::now()
{
    return nowUtc().toString("yyyy-MM-dd HH:mm:ss");
}

// Writes a value as SQL text with the same choice of types as Statement::bind(), for SQL that
// cannot carry parameters.
QString Store::sqlLiteral(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("NULL");
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // SQL has no literal for infinity or NaN.
        if (!std::isfinite(d))
            return QStringLiteral("NULL");
        // Seventeen significant digits are enough for a double to be read back exactly.
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    // Leaves the switch before the null test, so a null QString becomes '' as it does in bind().
    case QMetaType::QString:
        break;
    default:
        if (value.isNull())
            return QStringLiteral("NULL");
    }
    {
        // A NUL ends an SQL text for most readers: it goes as char(0),
        // joined to the quoted parts around it.
        const QStringList parts = value.toString().split(QChar(0));
        QString literal;
        // For a, NUL, b the parts are "a" and "b", and the result is 'a'||char(0)||'b'. Empty
        // parts are left out, except when the whole text is empty, which must still give ''.
        for (int i = 0; i < parts.size(); ++i) {
            QString part = parts.at(i);
            // A quote inside the text is doubled: it's becomes 'it''s'.
            part.replace('\'', QLatin1String("''"));
            if (i > 0)
                literal += QLatin1String("||char(0)");
            if (!part.isEmpty() || parts.size() == 1)
                literal += (i > 0 ? QLatin1String("||'") : QLatin1String("'")) + part + '\'';
        }
        // Happens when the text starts with a NUL: the first part is empty and skipped, so the
        // joiner before char(0) has nothing on its left. The text's own characters stand inside
        // quotes and cannot match here.
        if (literal.startsWith(QLatin1String("||")))
            literal.remove(0, 2);
        return literal;
    }
}

// Table and column names cannot be bound as parameters, so they are quoted into the SQL. An inner
// quote is doubled: a"b becomes "a""b".
QString Store::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace('"', QLatin1String("\"\""));
    return '"' + quoted + '"';
}

} // namespace devserver
