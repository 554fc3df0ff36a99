#pragma once
// Applies the server's schema, rows and deletions to the local database on
// the default connection. The server's statements arrive as SQL text; they
// run under an SQLite authorizer that allows only what each kind of batch
// needs, and a batch either applies whole or not at all.

#include <QByteArray>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

class QObject;
class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace SyncDatabase {

// One statement with the values bound, in order, to its "?" placeholders.
struct Statement
{
    QString text;
    QVariantList values;
};

enum class Scope {
    Data,   // INSERT/REPLACE/UPDATE/DELETE on server tables, ANALYZE
    Schema, // as Data, plus CREATE TABLE and CREATE INDEX
    Wipe,   // the fixed schema wipe only
};

// The 43 tables this device uploads, in list order.
const QStringList &uploadTables();

// Tables the server may write: the uploaded tables, interactionproducts and
// the reference tables this device only reads.
const QStringList &serverTables();
bool isServerTable(const QString &table);

// Column names of a local table in column order (PRAGMA table_info); empty
// when the table does not exist.
QStringList columns(const QString &table);
// The table's key column (the first primary-key column), or "rowid".
QString keyColumn(const QString &table);
// True when `table` is a server table of the local database and `column` one of its columns.
bool isServerColumn(const QString &table, const QString &column);

// `name` as an SQL identifier ("name", inner quotes doubled).
QString quoted(const QString &name);
// `text` as an SQL string literal.
QString literal(const QString &text);
// Runs `sql` with `values` bound in order on `db`; on failure `error` holds
// the driver's text and the start of the statement.
bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr);
// The same on a raw connection: a null binds as NULL, integers and reals as
// numbers, anything else as text.
bool step(sqlite3 *handle, const QString &sql, const QVariantList &values = {}, QString *error = nullptr);
// Adds the first column of the rows `sql` reads (its one parameter `bind`,
// unless null) to `out`; false on a failed statement.
bool readKeys(sqlite3 *handle, const QString &sql, const QString &bind, QSet<qint64> *out);
// Runs `body` with the triggers of `handle` off, inside the savepoint
// `savepoint`: all of it or nothing.
bool untriggered(sqlite3 *handle, const char *savepoint, const std::function<bool()> &body, QString *error = nullptr);
// Opens the savepoint `name` on `handle`. Outside a transaction it first
// takes the write lock (BEGIN IMMEDIATE), waiting for another writer as any
// write does: a read in it can then never meet another connection's commit
// before its first write. *outer says whether it began the transaction.
bool openSavepoint(sqlite3 *handle, const char *name, bool *outer, QString *error = nullptr);
// Closes what openSavepoint opened: rolled back to it unless `ok`, released,
// and the transaction it began committed (or rolled back). False if `ok` was
// false or the commit failed.
bool closeSavepoint(sqlite3 *handle, const char *name, bool ok, bool outer, QString *error = nullptr);

// Keys as a JSON array, bound to one placeholder of "IN (SELECT value FROM
// json_each(?))": one statement for any number of rows.
template<typename Keys>
QString keyArray(const Keys &keys)
{
    QString text;
    text.reserve(int(keys.size()) * 9 + 2);
    text += QLatin1Char('[');
    bool first = true;
    for (const qint64 key : keys) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        text += QString::number(key);
    }
    text += QLatin1Char(']');
    return text;
}

// A row's values as quote() wrote them, joined by commas ("1,'a',NULL"; the
// record of local changes keeps the server's rows so), read as "SELECT
// <text>" gives them, without compiling a statement for each row: one
// reader serves every row of a page. A text that is anything but plain
// literals is compiled as that statement.
class QuotedRow
{
public:
    explicit QuotedRow(sqlite3 *handle);
    ~QuotedRow();
    QuotedRow(const QuotedRow &) = delete;
    QuotedRow &operator=(const QuotedRow &) = delete;

    // False when `text` is no row of values.
    bool read(const QByteArray &text);
    int size() const;
    // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB.
    int type(int i) const;
    // The value as an integer (0 for a null), as sqlite3_column_int64 gives it.
    qint64 integer(int i) const;
    // Binds value `i` to parameter `param` of `stmt`; an SQLite result code.
    int bind(sqlite3_stmt *stmt, int param, int i) const;

private:
    struct Value
    {
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes; // a text or a blob
    };
    sqlite3 *m_handle;
    sqlite3_stmt *m_toReal = nullptr;   // a real literal as the database reads it
    sqlite3_stmt *m_compiled = nullptr; // the row compiled, when not plain literals
    QVector<Value> m_values;
};

// Runs the statements on the default connection under the authorizer of
// `scope`. Empty texts and texts holding only comments are skipped. A failing
// statement is logged. With
// `transaction` the batch runs in one transaction that is committed only when
// every statement succeeded; the first failure rolls it back. Without, the
// batch stops at the first failure. On failure returns false and, when
// `error` is given, describes the failing statement.
bool run(const QVector<Statement> &statements, bool transaction, Scope scope, QString *error = nullptr);

// One page of the server's rows or deletions (Data scope) in one
// transaction. Its commit waits for the disk only at the log's next
// checkpoint or at settle(): a page lost to a power cut before then is as if
// the download had stopped before it.
bool runPage(const QVector<Statement> &statements, QString *error = nullptr);
// The same with `rows` (statements as UTF-8 text) run after `statements`.
bool runPage(const QVector<Statement> &statements, const QVector<QByteArray> &rows, QString *error = nullptr);

// The statement runner for the server's statement lists (Data scope).
bool multipleQueries(const QStringList &statements, bool transaction, QString *error = nullptr);

// The fixed statements that remove every table, index and trigger.
QStringList schemaWipe();

// Clean copy, schema part: reopens the default connection, wipes the schema,
// reopens again and runs the `dbschema` statements (split at ";") in one
// transaction, except those that create plain (not unique) indexes, which
// settle() runs once the rows are in; a schema with every synchronised table
// gets the record of local changes with it (LocalChanges::ensure), so that
// what is saved while the rows come in goes up. Until settle() the default
// connection syncs to disk only at the log's checkpoints.
// With `unchanged`, the wipe begins in a write transaction in which
// `unchanged` (on the wiping connection) tells that the database is still
// as the caller knew it; when it is not, nothing is wiped and the copy fails.
bool copySchema(const QString &dbschema, QString *error = nullptr,
                const std::function<bool(const QSqlDatabase &)> &unchanged = {});

// For tests: `action` runs on the wiping thread just before each wipe.
void setBeforeWipe(const std::function<void()> &action);

// copySchema off the interface thread: on a worker, `mark` first (the
// copy's mark, on the disk before anything is wiped; false, with its error,
// wipes nothing), then the wipe and the schema on the worker's own
// connection. Then the default connection is opened afresh and, once the
// schema is in, syncs as after copySchema. `done` runs on the calling
// (interface) thread with the outcome, dropped when `context` is gone
// first; until it has run, settling() holds. Without an application object
// it all runs at once on the calling thread.
void copySchemaInBackground(const QString &dbschema, const std::function<bool(QString *error)> &mark,
                            QObject *context, const std::function<void(bool ok, const QString &error)> &done,
                            const std::function<bool(const QSqlDatabase &)> &unchanged = {});

// Clean copy, data part: the `dbdata` statements in one transaction. The
// tables are analysed once, by settle(), when all pages are in.
bool copyData(const QJsonArray &dbdata, QString *error = nullptr);
bool copyData(const QVector<QByteArray> &dbdata, QString *error = nullptr);

// Takes the statements of the top-level "dbdata" array out of a reply's
// JSON text as UTF-8, leaving the key with an empty array in `json`, so
// that the rest parses small. False, with nothing changed, when the text
// holds no such array of plain strings, or holds it twice: the reply is
// then read as a whole.
bool takeStatements(QByteArray *json, QVector<QByteArray> *statements);

// Whether every string of the JSON text is well formed: no raw control
// character, unknown escape, unpaired surrogate or malformed UTF-8. The
// document parser would read such strings altered; the statements' reader
// refuses them. False with a description in *error otherwise.
bool wellFormedJsonStrings(const QByteArray &json, QString *error = nullptr);

// Ends a run of batches (a clean copy, a sync's pages): a clean copy's
// plain indexes, then "ANALYZE;" once if rows changed since the last analysis, then, after a clean copy or pages,
// full sync again with everything written so far on the disk.
bool settle(QString *error = nullptr);

// settle() for the end of a clean copy, off the interface thread: the
// server's indexes under their limits and budget, the analysis, with
// `clientIndexes` the program's own indexes (ClientIndexes::create), with
// `recordChanges`, once all that succeeded, the record of local changes
// (LocalChanges::ensure), and the log made durable, on a connection of the
// worker's own. With no clean copy's indexes to build it runs at once, on
// the calling thread. `done` runs on the calling (interface) thread with
// the outcome, dropped when `context` is gone first. Until it has run,
// settling() holds, and the interface's batches wait for the end
// (waitSettled).
void settleInBackground(bool clientIndexes, bool recordChanges, QObject *context,
                        const std::function<void(bool ok, const QString &error)> &done);
// The same for a clean copy's rows (copyData) too, applied first in one
// transaction on the worker's connection, into a schema just made. `progress` runs on the calling thread as
// the rows go in, with how many of them are in; dropped with `context`.
void copyInBackground(QVector<QByteArray> rows, bool clientIndexes, bool recordChanges, QObject *context,
                      const std::function<void(int done, int total)> &progress,
                      const std::function<void(bool ok, const QString &error)> &done);
// The program's own indexes a database lacks (one an earlier build made),
// built on a worker as a settle is: what needs the database waits for them.
void indexInBackground();
bool settling();
// Runs `action` once no settle runs in the background, after its `done`: at
// once when none runs; dropped when `context` is gone first.
void afterSettle(QObject *context, const std::function<void()> &action);
// Blocks until a settle in the background has ended and records it; its
// `done` and what waited follow from the event loop.
void waitSettled();
// The program ends: a settle in the background is interrupted and waited
// for, and what waited is dropped. The copy stays unfinished: the next login
// makes it again.
void abandonSettle();

// Whether rows changed since the last analysis.
bool needsAnalysis();

// The server tables (lower case) that the last batch which succeeded wrote.
QStringList writtenTables();

// What one statement from the server may cost. It runs for at most the
// budget and makes no text, blob or row longer than maxValueLength; past
// either it fails, and its batch with it. Functions whose one call can run
// unbounded are refused. A batch of them may grow the file
// by 64 MB and eight times its statements' text at most. The slowest
// statement of a copy of 100,000 products with their tags took 0.14 s on a
// busy machine. The program's own closing steps (settle()'s analysis) and
// the statements it builds itself (those with values) are not limited.
constexpr int defaultStatementBudget = 10000; // milliseconds
constexpr int maxValueLength = 32 * 1024 * 1024;
void setStatementBudget(int msecs);
int statementBudget();
// What one batch of them (a page, the schema) may take together; a whole
// operation has no total, the window runs between its pages.
constexpr int defaultPageBudget = 20000; // milliseconds
void setPageBudget(int msecs);
int pageBudget();
// What a clean copy's deferred indexes, the server's too, may take together
// and each, under the same limits.
constexpr int defaultIndexBudget = 30000; // milliseconds
void setIndexBudget(int msecs);
int indexBudget();
// The longest a server statement ran since the last call, in nanoseconds.
qint64 takeSlowestStatement();

} // namespace SyncDatabase
