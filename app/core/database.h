#pragma once
// The local database. The main thread uses Qt's default connection; every
// other thread that runs SQL gets a connection of its own to the same file,
// closed and removed when that thread ends. Every connection runs with the
// same journal settings (configure).

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>

class QObject;
struct sqlite3;

namespace Database {

// File name of the local database, relative to the working directory.
inline constexpr const char *fileName = "ravel.rvd";

// The SQLite handle of an open connection, null otherwise.
sqlite3 *handleOf(const QSqlDatabase &db);

// Adds and opens the default connection on `path`. Returns whether it opened.
bool openDefault(const QString &path = QString::fromLatin1(fileName));

// Sets the journal settings on an open connection: the write-ahead log, so
// that the worker threads' writes and the interface's reads do not wait for
// each other, and full sync, so that a commit survives a power cut. Returns
// whether the database accepted them.
bool configure(const QSqlDatabase &db);

// Closes and opens the default connection again, with the journal settings.
// Without `checkpoint` its close leaves the log as it is, even as the last
// connection: nothing waits for the disk.
bool reopenDefault(bool checkpoint = true);

// Sync for the default connection while a clean copy runs: relaxed, a commit
// reaches the disk only at the log's checkpoints (an interrupted copy starts
// again from nothing anyway); or full again. Leaving the relaxed mode makes
// everything written so far durable.
bool setRelaxedSync(bool relaxed);
// What leaving the relaxed mode does to the file, through `db`, any
// connection to it: everything the log holds made durable.
bool syncLog(const QSqlDatabase &db);
// The default connection's log is copied into the file by a worker (after
// a full log, and as the relaxed mode ends). Returns once no such copy runs:
// before the file is removed or replaced.
void waitForLogCopy();

// The sync level of the default connection alone, for one batch.
enum class Sync { Normal, Full };
bool setSync(Sync level);

// The journal mode of a connection ("wal", "delete", ...), lower case.
QString journalMode(const QSqlDatabase &db);

// Whether a value read from or bound to a query is a number (integers,
// reals and booleans), as opposed to text or null.
bool isNumeric(const QVariant &value);

// Begins a write transaction on `db` that takes the write lock at once
// (BEGIN IMMEDIATE), waiting up to the connection's busy timeout while
// another connection holds it. A plain BEGIN would fail at its first write
// instead: SQLite never waits when a read turns into a write. Fails at
// once inside a transaction, as BEGIN does. `error` gets why it failed.
bool beginWrite(const QSqlDatabase &db, QString *error = nullptr);

// Runs `work` inside a write transaction on `db` (beginWrite): committed
// when it returns true, rolled back when it or the commit fails.
bool inWrite(const QSqlDatabase &db, const std::function<bool(QString *error)> &work, QString *error = nullptr);

// Whether `db` is inside a transaction (BEGIN or a savepoint open).
bool inTransaction(const QSqlDatabase &db);

// The connection for the calling thread: the default connection on the
// main thread, else a per-thread connection to the default database's file.
QSqlDatabase connection();

// Copies the local database beside its file as "<file>.<yyyyMMdd-HHmmss>.bak"
// (local time) and removes the oldest such copies beyond `keep`. Returns
// the copy's path, or an empty text with `error` set.
QString keepBackup(int keep = 5, QString *error = nullptr);

// What a look at a database file found.
enum class Health {
    Sound,     // a database whose structure holds (or no file at all)
    Damaged,   // not a database, or its structure is broken
    Unreadable // could not be read (locked, no rights): nothing known
};

// Checks the database at `path` with its log through a read-only
// connection of its own, which writes nothing to the file or the log: a log
// without its database, the file's head and its schema, and with `walk`
// every page (PRAGMA quick_check, which takes seconds on a large file that
// is not in the page cache). `detail` gets what was found. The check ends
// early, as Unreadable, once `stop` is set. With `tidy` an empty log and its
// index that the check's connection made go again after; leave them when
// another connection may have the file open.
Health check(const QString &path, QString *detail = nullptr, const std::atomic<bool> *stop = nullptr,
             bool tidy = true, bool walk = true);

// How the last run on the database at `path` ended, from the marker beside
// it ("<file>.running"), written at a run's start and removed at its clean
// end, which also empties the log: Clean (no marker, no log with content),
// Unclean (killed, crashed, power lost, or a log written since), or
// Damaged: SQLite reported the file damaged during that run (`detail` gets
// what it said).
enum class LastRun { Clean, Unclean, Damaged };
LastRun lastRun(const QString &path, QString *detail = nullptr);
// Writes the marker of a run on `path` that begins.
bool beginRun(const QString &path);
// The run ends cleanly: the log is emptied into the file and the marker
// goes, unless damage was met or the start's check never finished.
void endRun();

// Damage met while the program runs. Once watching, every statement SQLite
// finds the file damaged on (SQLITE_CORRUPT, SQLITE_NOTADB) is reported,
// after the start's verdict: the run's marker keeps it, so that the next
// start sets the file aside, and what waits for it runs (main thread).
// watchDamage must come before the program's first use of SQLite.
bool watchDamage();
bool damageMet();
// What the person must be told of damage met (empty when none).
QString damageNotice();
void onDamage(QObject *context, const std::function<void()> &action);
// As SQLite's report does; the start's own look at the file reports nothing.
void reportDamage(const QString &detail);

// Opens the default connection on `path` for reading while the check looks
// at the file: statements that write fail, and closing it checkpoints
// nothing, so the file and its log stay exactly as they were. Reads the
// schema once, so that the log is open before the check starts.
bool openDefaultReading(const QString &path);
// Makes that connection an ordinary one, with the journal settings.
bool endReading();
// Closes the default connection without a checkpoint.
void closeDefaultUntouched();

// The start's check runs off the interface thread. Until its verdict the
// default connection only reads, no other connection opens, and work that
// needs the database waits (interface thread only).
bool checkPending();
void beginCheck();
// Records the verdict and runs what waited for it, in order.
void endCheck(Health verdict);
// Drops what waited, the check staying pending (the program is ending).
void abandonCheck();
// The start's verdict (Sound when there was none to wait for).
Health startVerdict();
// Runs `action` once the verdict is in: at once when none is awaited;
// dropped when `context` is gone first.
void afterCheck(QObject *context, const std::function<void()> &action);

// Whether the disk of the default database is full: a little space asked
// of it (1 MiB, in a file that is gone as it opens) through SQLite's file
// layer is refused for want of room. For a write that failed.
bool diskFull();
// What a person is told of a save that failed with `failure`: on a full
// disk that it is full, in words a store understands; else `failure`.
QString failureText(const QString &failure);

// Moves the database at `path` aside whole by renaming it, with its -wal,
// -shm and -journal files, to "<file>.<yyyyMMdd-HHmmss>.damaged" (local
// time; the companions keep their suffixes, so the set opens as it was).
// No connection may be open on it. Such files are never pruned. Returns the
// new path, or an empty text with `error` set and the files where they were.
QString setAside(const QString &path, QString *error = nullptr);

} // namespace Database
