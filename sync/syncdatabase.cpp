#include "syncdatabase.h"

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/workerthreads.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace SyncDatabase {

namespace {

const QStringList &referenceTables()
{
    static const QStringList tables{"users", "usergroups", "client", "countries", "shipmentstatuses",
                                    "calendar_table", "interactionproducts"};
    return tables;
}

const QSet<QString> &serverTableSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString &t : serverTables())
            s.insert(t.toLower());
        return s;
    }();
    return set;
}

// The default connection; on another thread (the settle's), that thread's own.
QSqlDatabase openDefault()
{
    QSqlDatabase db = Database::connection();
    if (!db.isOpen())
        db.open();
    return db;
}

bool isStatTable(const char *name)
{
    return name && qstrnicmp(name, "sqlite_stat", 11) == 0;
}

bool isMain(const char *db)
{
    return !db || qstrcmp(db, "main") == 0;
}

// The server tables as lower-case UTF-8, for the authorizer.
const QSet<QByteArray> &serverTableNames()
{
    static const QSet<QByteArray> set = [] {
        QSet<QByteArray> s;
        for (const QString &t : serverTables())
            s.insert(t.toLower().toUtf8());
        return s;
    }();
    return set;
}

bool writableByServer(const char *table)
{
    if (!table)
        return false;
    char lower[64];
    int n = 0;
    for (; table[n]; ++n) {
        if (n == int(sizeof lower))
            return false; // longer than any server table's name
        lower[n] = char(std::tolower(uchar(table[n])));
    }
    return serverTableNames().contains(QByteArray::fromRawData(lower, n));
}

struct AuthContext
{
    Scope scope = Scope::Data;
    bool analyze = false; // the statement is ANALYZE, which may create its statistics table
    QSet<QByteArray> *written = nullptr; // server tables the batch writes
    // The time budget of the server's statement that runs, if any.
    bool timed = false;
    bool overrun = false;
    bool pageOverrun = false; // the page's total ran out, not the statement's own budget
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::steady_clock::time_point pageDeadline;
};

// What a batch of the server's statements may add to the file: a fixed
// allowance and a multiple of the statements' text (rows with their
// indexes take a few times their text at most).
constexpr qint64 growthAllowance = 64ll * 1024 * 1024;
constexpr qint64 growthPerTextByte = 8;

qint64 pragmaValue(sqlite3 *handle, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

void setPragma(sqlite3 *handle, const char *name, qint64 value)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name + '=' + QByteArray::number(value);
    sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
}

std::atomic<int> g_statementBudgetMs{defaultStatementBudget};
std::atomic<int> g_pageBudgetMs{defaultPageBudget};
std::atomic<int> g_indexBudgetMs{defaultIndexBudget};
std::atomic<qint64> g_slowestNs{0};
// Per thread: a clean copy's closing steps may run on a thread of their own.
thread_local bool g_ownWork = false; // the program's own closing steps run: no budget
thread_local bool g_indexBuild = false; // the server's deferred indexes are built: the index budget
thread_local bool t_settleThread = false; // the background settle's thread: it records nothing of its own
thread_local std::function<void(int)> *t_rowRun = nullptr; // told of each row statement run

void noteSlowest(qint64 ns)
{
    qint64 seen = g_slowestNs.load();
    while (ns > seen && !g_slowestNs.compare_exchange_weak(seen, ns)) {
    }
}

QString overrunText(const AuthContext &context)
{
    if (g_indexBuild)
        return QStringLiteral("building the server's indexes took longer than %1 s and was stopped")
            .arg(g_indexBudgetMs.load() / 1000.0);
    if (context.pageOverrun)
        return QStringLiteral("the page's statements ran longer than %1 s together and were stopped")
            .arg(g_pageBudgetMs.load() / 1000.0);
    return QStringLiteral("the statement ran longer than %1 s and was stopped").arg(g_statementBudgetMs.load() / 1000.0);
}

// The progress handler of the server's statements: interrupts one that runs
// past its budget.
int overBudget(void *context)
{
    auto *ctx = static_cast<AuthContext *>(context);
    if (!ctx->timed || std::chrono::steady_clock::now() < ctx->deadline)
        return 0;
    ctx->overrun = true;
    return 1;
}

bool isVacuumCopy(const char *db)
{
    return db && qstrcmp(db, "vacuum_db") == 0;
}

// Functions the server's statements may not call: those that reach outside
// the database, and those whose one call may run far past any budget, as the
// time limit acts only between calls (a width that repeats a character, a
// search whose cost is the product of two long texts).
const QSet<QByteArray> &unboundedFunctions()
{
    static const QSet<QByteArray> names{"load_extension", "fts3_tokenizer", "readfile", "writefile",
                                        "printf", "format", "replace", "instr", "trim", "ltrim", "rtrim",
                                        "like", "glob", "json_patch", "jsonb_patch"};
    return names;
}

// The authorizer of the server's statements.
int authorize(void *context, int action, const char *a1, const char *a2, const char *dbName, const char *trigger)
{
    const auto *ctx = static_cast<const AuthContext *>(context);
    const Scope scope = ctx->scope;
    // VACUUM rebuilds the file through a temporary database of its own.
    if (scope == Scope::Wipe) {
        if (action == SQLITE_ATTACH)
            return (a1 && *a1 == 0) ? SQLITE_OK : SQLITE_DENY;
        if (action == SQLITE_TRANSACTION)
            return SQLITE_OK;
        if (isVacuumCopy(dbName)
            && (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_CREATE_TABLE
                || action == SQLITE_CREATE_INDEX))
            return SQLITE_OK;
    }
    if (ctx->analyze && isMain(dbName)
        && ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && a1 && qstricmp(a1, "sqlite_master") == 0))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // a2 is the function's name.
        return a2 && unboundedFunctions().contains(QByteArray(a2).toLower()) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!isMain(dbName))
            return SQLITE_DENY;
        if (scope == Scope::Wipe)
            return (action == SQLITE_DELETE && a1 && qstricmp(a1, "sqlite_master") == 0) ? SQLITE_OK : SQLITE_DENY;
        if (writableByServer(a1)) {
            if (ctx->written)
                ctx->written->insert(QByteArray(a1).toLower());
            return SQLITE_OK;
        }
        if (isStatTable(a1))
            return SQLITE_OK;
        // The record of local changes, written only by its own triggers.
        if (LocalChanges::isOwnTrigger(trigger) && a1 && LocalChanges::isLocalTable(QString::fromUtf8(a1)))
            return SQLITE_OK;
        // Creating a table or index writes its schema row.
        if (scope == Scope::Schema && a1 && qstricmp(a1, "sqlite_master") == 0 && action != SQLITE_DELETE)
            return SQLITE_OK;
        return SQLITE_DENY;
    case SQLITE_ANALYZE:
        return scope == Scope::Wipe ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
        return (scope == Scope::Schema && isMain(dbName)) || (scope != Scope::Wipe && isStatTable(a1))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_REINDEX:
        // Part of creating an index.
        return scope == Scope::Schema && isMain(dbName) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (scope == Scope::Wipe && a1
            && (qstricmp(a1, "writable_schema") == 0 || qstricmp(a1, "integrity_check") == 0))
            return SQLITE_OK;
        return SQLITE_DENY;
    default:
        // ATTACH, DETACH, transactions, savepoints, DROP, ALTER, views,
        // triggers, virtual tables, temporary objects, REINDEX.
        return SQLITE_DENY;
    }
}

// Skips white space and comments; returns the offset of the first token.
int skipBlank(const QByteArray &sql, int i)
{
    const int n = sql.size();
    while (i < n) {
        const char c = sql.at(i);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            while (i < n && sql.at(i) != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const int end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// The statement's first keyword (at or after `from`), upper case.
QByteArray firstKeyword(const QByteArray &sql, int from = 0)
{
    int i = skipBlank(sql, from);
    int j = i;
    while (j < sql.size() && (std::isalpha(uchar(sql.at(j))) || sql.at(j) == '_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

bool keywordAllowed(const QByteArray &keyword, Scope scope)
{
    static const QSet<QByteArray> data{"INSERT", "REPLACE", "UPDATE", "DELETE", "ANALYZE", "WITH"};
    static const QSet<QByteArray> wipe{"PRAGMA", "DELETE", "VACUUM"};
    switch (scope) {
    case Scope::Data:
        return data.contains(keyword);
    case Scope::Schema:
        return keyword == "CREATE" || data.contains(keyword);
    case Scope::Wipe:
        return wipe.contains(keyword);
    }
    return false;
}

bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

class AuthorizerScope
{
public:
    AuthorizerScope(sqlite3 *handle, AuthContext *context)
        : m_handle(handle)
    {
        sqlite3_set_authorizer(m_handle, authorize, context);
    }
    ~AuthorizerScope() { sqlite3_set_authorizer(m_handle, nullptr, nullptr); }

private:
    sqlite3 *m_handle;
};

bool isIdentChar(char c)
{
    return std::isalnum(uchar(c)) || c == '_' || c == '$' || uchar(c) >= 0x80;
}

// The offset after the quoted token that opens at `i` ('...', "...", `...`
// or [...]), or -1 when it is not closed.
int skipQuoted(const QByteArray &sql, int i)
{
    const char open = sql.at(i);
    const char close = open == '[' ? ']' : open;
    const int n = sql.size();
    for (int j = i + 1; j < n; ++j) {
        if (sql.at(j) != close)
            continue;
        if (close != ']' && j + 1 < n && sql.at(j + 1) == close) {
            ++j; // doubled quote
            continue;
        }
        return j + 1;
    }
    return -1;
}

// One literal of a VALUES list, as it stands in the statement's text.
struct Literal
{
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    int begin = 0; // Real: the digits without the sign; Text, Blob: inside the quotes
    int end = 0;
    bool negative = false;
    bool escaped = false; // Text holding doubled quotes
};

// Reads the literal at `i`; returns the offset after it, or -1 when the
// value is anything but a plain literal (an expression, a function, a
// keyword other than NULL, an integer too long for 64 bits).
int readLiteral(const QByteArray &sql, int i, Literal *out)
{
    const int n = sql.size();
    const char c = sql.at(i);
    if (c == '\'') {
        const int after = skipQuoted(sql, i);
        if (after < 0)
            return -1;
        out->kind = Literal::Text;
        out->begin = i + 1;
        out->end = after - 1;
        out->escaped = false;
        for (int k = out->begin; k < out->end; ++k) {
            if (sql.at(k) == '\'') {
                out->escaped = true;
                break;
            }
        }
        return after;
    }
    if ((c == 'x' || c == 'X') && i + 1 < n && sql.at(i + 1) == '\'') {
        const int after = skipQuoted(sql, i + 1);
        if (after < 0 || (after - i - 3) % 2 != 0)
            return -1;
        for (int k = i + 2; k < after - 1; ++k) {
            if (!std::isxdigit(uchar(sql.at(k))))
                return -1;
        }
        out->kind = Literal::Blob;
        out->begin = i + 2;
        out->end = after - 1;
        return after;
    }
    if (c == 'N' || c == 'n') {
        if (i + 4 <= n && qstrnicmp(sql.constData() + i, "NULL", 4) == 0 && (i + 4 == n || !isIdentChar(sql.at(i + 4)))) {
            out->kind = Literal::Null;
            return i + 4;
        }
        return -1;
    }
    int j = i;
    out->negative = false;
    if (c == '-' || c == '+') {
        out->negative = c == '-';
        ++j;
    }
    const int digits = j;
    while (j < n && std::isdigit(uchar(sql.at(j))))
        ++j;
    const int intDigits = j - digits;
    bool real = false;
    if (j < n && sql.at(j) == '.') {
        real = true;
        ++j;
        const int fraction = j;
        while (j < n && std::isdigit(uchar(sql.at(j))))
            ++j;
        if (intDigits == 0 && j == fraction)
            return -1;
    } else if (intDigits == 0) {
        return -1;
    }
    if (j < n && (sql.at(j) == 'e' || sql.at(j) == 'E')) {
        real = true;
        ++j;
        if (j < n && (sql.at(j) == '+' || sql.at(j) == '-'))
            ++j;
        const int exponent = j;
        while (j < n && std::isdigit(uchar(sql.at(j))))
            ++j;
        if (j == exponent)
            return -1;
    }
    if (j < n && (isIdentChar(sql.at(j)) || sql.at(j) == '.'))
        return -1;
    if (real) {
        out->kind = Literal::Real;
        out->begin = digits;
        out->end = j;
        return j;
    }
    if (intDigits > 18)
        return -1; // may not fit: the database decides
    qint64 v = 0;
    for (int k = digits; k < j; ++k)
        v = v * 10 + (sql.at(k) - '0');
    out->kind = Literal::Integer;
    out->integer = out->negative ? -v : v;
    return j;
}

// The offset of the values' parenthesis of "INSERT ... INTO t (columns)
// VALUES (", or -1 for any other form.
int literalInsertHead(const QByteArray &sql, int from)
{
    const int n = sql.size();
    int depth = 0;
    int values = -1;
    for (int i = from; i < n && values < 0;) {
        const char c = sql.at(i);
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = skipQuoted(sql, i);
            if (i < 0)
                return -1;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (c == ';' || c == '?' || c == ':' || c == '@' || c == '$' || c == '\0') {
            return -1;
        } else if (std::isalpha(uchar(c)) || c == '_') {
            int j = i;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            if (depth == 0 && j - i == 6 && qstrnicmp(sql.constData() + i, "VALUES", 6) == 0)
                values = j;
            else if (depth == 0 && j - i == 6 && qstrnicmp(sql.constData() + i, "SELECT", 6) == 0)
                return -1;
            i = j;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            return -1;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            return -1;
        } else {
            ++i;
        }
    }
    if (values < 0 || depth != 0)
        return -1;
    const int i = skipBlank(sql, values);
    return i < n && sql.at(i) == '(' ? i : -1;
}

// Reads the literals of the values' parenthesis at `open` up to the
// statement's end. False unless the rest is plain literals.
bool literalValues(const QByteArray &sql, int open, QVector<Literal> *literals)
{
    const int n = sql.size();
    literals->clear();
    int i = open + 1;
    for (;;) {
        i = skipBlank(sql, i);
        if (i >= n)
            return false;
        Literal literal;
        i = readLiteral(sql, i, &literal);
        if (i < 0)
            return false;
        literals->append(literal);
        i = skipBlank(sql, i);
        if (i >= n)
            return false;
        if (sql.at(i) == ')')
            break;
        if (sql.at(i) != ',')
            return false;
        ++i;
    }
    i = skipBlank(sql, i + 1);
    if (i < n && sql.at(i) == ';')
        i = skipBlank(sql, i + 1);
    return i == n;
}

// `sql` with every NUL inside a quoted text written as char(0), which the
// statement's compiler reads as the same text; false when a NUL stands
// anywhere else.
bool spellNuls(const QByteArray &sql, QByteArray *out)
{
    out->clear();
    out->reserve(sql.size() + 64);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const char c = sql.at(i);
        if (c == '\0')
            return false;
        if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            const int end = sql.indexOf('\n', i);
            const int stop = end < 0 ? n : end;
            if (memchr(sql.constData() + i, 0, size_t(stop - i)))
                return false;
            out->append(sql.constData() + i, stop - i);
            i = stop;
            continue;
        }
        if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const int end = sql.indexOf("*/", i + 2);
            const int stop = end < 0 ? n : end + 2;
            if (memchr(sql.constData() + i, 0, size_t(stop - i)))
                return false;
            out->append(sql.constData() + i, stop - i);
            i = stop;
            continue;
        }
        if (c != '\'' && c != '"' && c != '`' && c != '[') {
            out->append(c);
            ++i;
            continue;
        }
        const int after = skipQuoted(sql, i);
        const int stop = after < 0 ? n : after;
        const bool text = c == '\'' && after >= 0 && !(i > 0 && (sql.at(i - 1) == 'x' || sql.at(i - 1) == 'X')
                                                         && (i < 2 || !isIdentChar(sql.at(i - 2))));
        const char *nul = static_cast<const char *>(memchr(sql.constData() + i, 0, size_t(stop - i)));
        if (!nul) {
            out->append(sql.constData() + i, stop - i);
        } else if (!text) {
            return false;
        } else {
            // ('a'||char(0)||'b'): one operand wherever the literal stood.
            out->append('(');
            for (int k = i; k < stop; ++k) {
                if (sql.at(k) == '\0')
                    out->append("'||char(0)||'");
                else
                    out->append(sql.at(k));
            }
            out->append(')');
        }
        i = stop;
    }
    return true;
}

// Runs the statements of one batch. Statements of the same text share one
// prepared form, and an insert of literal values runs as its prepared form
// with the values bound: the same row as the literal statement, without
// compiling every row's statement anew.
class Runner
{
public:
    Runner(sqlite3 *handle, AuthContext *context)
        : m_handle(handle)
        , m_context(context)
    {
    }
    ~Runner() { clear(); }

    // Finalizes the prepared forms.
    void clear()
    {
        for (sqlite3_stmt *stmt : qAsConst(m_cache))
            sqlite3_finalize(stmt);
        m_cache.clear();
        m_lastForm = nullptr;
        sqlite3_finalize(m_toReal);
        m_toReal = nullptr;
    }

    // Runs one statement; returns an empty text on success, else the error.
    QString run(const Statement &statement) { return run(statement.text.toUtf8(), statement.values); }

    // The same for a statement given as UTF-8.
    QString run(const QByteArray &sql, const QVariantList &values = QVariantList())
    {
        const int start = skipBlank(sql, 0);
        if (start >= sql.size())
            return QString(); // blank or comments only
        // A page's rows share the text before their values: the last
        // insert's form serves the next without reading its head again.
        if (m_lastForm && values.isEmpty() && sameHead(sql, start)
            && literalValues(sql, start + m_lastHead.size(), &m_literals) && m_literals.size() == m_lastValues) {
            m_context->analyze = false;
            return insertLiterals(m_lastForm, sql);
        }
        const QByteArray keyword = firstKeyword(sql, start);
        if (!keywordAllowed(keyword, m_context->scope))
            return QStringLiteral("statement not allowed here (%1)").arg(QString::fromLatin1(keyword));
        m_context->analyze = keyword == "ANALYZE";
        if (m_context->analyze)
            return analyze(sql);
        if (values.isEmpty() && (keyword == "INSERT" || keyword == "REPLACE")) {
            const int open = literalInsertHead(sql, start);
            if (open >= 0 && literalValues(sql, open, &m_literals)) {
                if (sqlite3_stmt *stmt = insertForm(sql, start, open, m_literals.size())) {
                    m_lastHead = QByteArray(sql.constData() + start, open - start);
                    m_lastForm = stmt;
                    m_lastValues = m_literals.size();
                    return insertLiterals(stmt, sql);
                }
            }
        }
        if (!values.isEmpty()) {
            QString error;
            sqlite3_stmt *stmt = cached(sql, &error);
            if (!stmt)
                return error;
            sqlite3_clear_bindings(stmt); // a value not given is null, as in a fresh statement
            for (int i = 0; i < values.size(); ++i) {
                if (!bindValue(stmt, i + 1, values.at(i))) {
                    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_handle));
                    sqlite3_reset(stmt);
                    return msg;
                }
            }
            return step(stmt);
        }
        return once(sql);
    }

private:
    // Whether `sql` holds the last insert's head from `start`, up to its
    // values' parenthesis.
    bool sameHead(const QByteArray &sql, int start) const
    {
        const int n = m_lastHead.size();
        return sql.size() - start > n && sql.at(start + n) == '('
               && memcmp(sql.constData() + start, m_lastHead.constData(), size_t(n)) == 0;
    }

    // Prepares `sql`, which must hold one statement; null on failure.
    sqlite3_stmt *prepare(const QByteArray &given, QString *error)
    {
        QByteArray spelled;
        if (memchr(given.constData(), 0, size_t(given.size())) && !spellNuls(given, &spelled)) {
            *error = QStringLiteral("the statement holds a NUL character outside a text");
            return nullptr;
        }
        const QByteArray &sql = spelled.isNull() ? given : spelled;
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql.constData(), sql.size(), &stmt, &tail) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return nullptr;
        }
        if (!stmt) {
            error->clear();
            return nullptr;
        }
        const int consumed = tail ? int(tail - sql.constData()) : sql.size();
        if (skipBlank(sql, consumed) < sql.size()) {
            sqlite3_finalize(stmt);
            *error = QStringLiteral("more than one statement in one text");
            return nullptr;
        }
        return stmt;
    }

    // Steps a statement to its end and resets it.
    QString step(sqlite3_stmt *stmt)
    {
        int rc;
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        QString error;
        if (rc != SQLITE_DONE)
            error = m_context->overrun ? overrunText(*m_context) : QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(stmt);
        return error;
    }

    QString once(const QByteArray &sql)
    {
        QString error;
        sqlite3_stmt *stmt = prepare(sql, &error);
        if (!stmt)
            return error;
        error = step(stmt);
        sqlite3_finalize(stmt);
        return error;
    }

    // The prepared form of a text that comes with values to bind.
    sqlite3_stmt *cached(const QByteArray &sql, QString *error)
    {
        auto it = m_cache.constFind(sql);
        if (it != m_cache.constEnd())
            return it.value();
        sqlite3_stmt *stmt = prepare(sql, error);
        if (stmt)
            m_cache.insert(sql, stmt);
        else if (error->isEmpty())
            *error = QStringLiteral("no statement");
        return stmt;
    }

    // The insert's prepared form with one placeholder per value; null when
    // the text does not compile as such (the literal statement then runs as
    // it is and reports its own error).
    sqlite3_stmt *insertForm(const QByteArray &sql, int start, int headEnd, int values)
    {
        QByteArray key = QByteArray::fromRawData(sql.constData() + start, headEnd - start);
        key += '(';
        for (int i = 0; i < values; ++i)
            key += i ? ",?" : "?";
        key += ')';
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return it.value();
        QString error;
        sqlite3_stmt *stmt = prepare(key, &error);
        if (stmt && sqlite3_bind_parameter_count(stmt) != values) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        if (stmt)
            m_cache.insert(key, stmt);
        return stmt;
    }

    // A real literal's value as the database reads it.
    bool realValue(const QByteArray &sql, const Literal &literal, double *value)
    {
        if (!m_toReal
            && sqlite3_prepare_v2(m_handle, "SELECT CAST(?1 AS REAL)", -1, &m_toReal, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(m_toReal, 1, sql.constData() + literal.begin, literal.end - literal.begin, SQLITE_STATIC);
        const bool ok = sqlite3_step(m_toReal) == SQLITE_ROW;
        if (ok)
            *value = sqlite3_column_double(m_toReal, 0);
        sqlite3_reset(m_toReal);
        if (ok && literal.negative)
            *value = -*value;
        return ok;
    }

    QString insertLiterals(sqlite3_stmt *stmt, const QByteArray &sql)
    {
        int rc = SQLITE_OK;
        for (int i = 0; i < m_literals.size() && rc == SQLITE_OK; ++i) {
            const Literal &l = m_literals.at(i);
            const char *text = sql.constData() + l.begin;
            const int size = l.end - l.begin;
            switch (l.kind) {
            case Literal::Null:
                rc = sqlite3_bind_null(stmt, i + 1);
                break;
            case Literal::Integer:
                rc = sqlite3_bind_int64(stmt, i + 1, l.integer);
                break;
            case Literal::Real: {
                double v = 0;
                if (!realValue(sql, l, &v)) {
                    sqlite3_reset(stmt);
                    return once(sql);
                }
                rc = sqlite3_bind_double(stmt, i + 1, v);
                break;
            }
            case Literal::Text:
                if (!l.escaped) {
                    rc = sqlite3_bind_text(stmt, i + 1, text, size, SQLITE_STATIC);
                } else {
                    const QByteArray plain = QByteArray(text, size).replace("''", "'");
                    rc = sqlite3_bind_text(stmt, i + 1, plain.constData(), plain.size(), SQLITE_TRANSIENT);
                }
                break;
            case Literal::Blob: {
                const QByteArray bytes = QByteArray::fromHex(QByteArray::fromRawData(text, size));
                rc = sqlite3_bind_blob(stmt, i + 1, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_handle));
            sqlite3_reset(stmt);
            return msg;
        }
        return step(stmt);
    }

    // ANALYZE, sampled: its cost stays flat as the database grows.
    QString analyze(const QByteArray &sql)
    {
        m_context->timed = false; // the program's own closing step
        // The pragma is ours, not the server's: outside the authorizer.
        sqlite3_set_authorizer(m_handle, nullptr, nullptr);
        int limit = 0;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_handle, "PRAGMA analysis_limit", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            limit = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_exec(m_handle, "PRAGMA analysis_limit=1000", nullptr, nullptr, nullptr);
        sqlite3_set_authorizer(m_handle, authorize, m_context);
        const QString error = once(sql);
        sqlite3_set_authorizer(m_handle, nullptr, nullptr);
        sqlite3_exec(m_handle, QByteArray("PRAGMA analysis_limit=" + QByteArray::number(limit)).constData(), nullptr,
                     nullptr, nullptr);
        sqlite3_set_authorizer(m_handle, authorize, m_context);
        return error;
    }

    sqlite3 *m_handle;
    AuthContext *m_context;
    QHash<QByteArray, sqlite3_stmt *> m_cache;
    QVector<Literal> m_literals;
    QByteArray m_lastHead; // the last literal insert's text before its values
    sqlite3_stmt *m_lastForm = nullptr;
    int m_lastValues = 0;
    sqlite3_stmt *m_toReal = nullptr;
};

// ---- reading a reply's statements straight from its JSON text ----

const char *skipJsonSpace(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    return p;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at p (end at least 4 bytes on), or -1.
int hex4(const char *p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

void appendUtf8(std::string *out, uint code)
{
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

bool isNoncharacter(uint code)
{
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

// The length of the well-formed UTF-8 character at p (a lead byte of 0x80
// or more), or 0. Surrogates, overlong forms and noncharacters count as
// malformed here: such a reply is read the general way.
int utf8Length(const uchar *p, const uchar *end, bool noncharacters = false)
{
    const uchar c = *p;
    int n;
    uint code;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (n == 4 && (code < 0x10000 || code > 0x10FFFF))
        || (!noncharacters && isNoncharacter(code)))
        return 0;
    return n;
}

// Decodes the JSON string whose opening quote is at p into *out (as
// UTF-8); returns the offset past its closing quote, or null when it is not
// a plain JSON string (a control character, a bad escape, malformed UTF-8,
// an unpaired surrogate).
const char *readJsonString(const char *p, const char *end, std::string *out)
{
    out->clear();
    ++p;
    const char *run = p;
    while (p < end) {
        const uchar c = uchar(*p);
        if (c == '"') {
            out->append(run, size_t(p - run));
            return p + 1;
        }
        if (c < 0x20)
            return nullptr;
        if (c < 0x80 && c != '\\') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int n = utf8Length(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(end));
            if (!n)
                return nullptr;
            p += n;
            continue;
        }
        out->append(run, size_t(p - run));
        if (end - p < 2)
            return nullptr;
        switch (p[1]) {
        case '"': out->push_back('"'); break;
        case '\\': out->push_back('\\'); break;
        case '/': out->push_back('/'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
            if (end - p < 6)
                return nullptr;
            uint code = uint(hex4(p + 2));
            if (code > 0xFFFF)
                return nullptr;
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (end - p < 12 || p[6] != '\\' || p[7] != 'u')
                    return nullptr;
                const uint low = uint(hex4(p + 8));
                if (low < 0xDC00 || low > 0xDFFF)
                    return nullptr;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return nullptr;
            }
            if (isNoncharacter(code))
                return nullptr;
            appendUtf8(out, code);
            p += 4;
            break;
        }
        default:
            return nullptr;
        }
        p += 2;
        run = p;
    }
    return nullptr;
}

// The offset past the JSON value at p, read only as far as needed to find
// its end (the document's own parse checks it), or null.
const char *skipJsonValue(const char *p, const char *end)
{
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            for (++p; p < end && *p != '"'; ++p) {
                if (*p == '\\' && ++p == end)
                    break;
            }
            if (p >= end)
                return nullptr;
            ++p;
            if (depth == 0)
                return p;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++p;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return p; // the end of a bare value
            ++p;
            if (--depth == 0)
                return p;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            return p;
        } else {
            ++p;
        }
    }
    return depth == 0 ? p : nullptr;
}

// Reads the JSON array of strings at p; returns the offset past it, or null.
const char *readJsonStrings(const char *p, const char *end, QVector<QByteArray> *out)
{
    if (p >= end || *p != '[')
        return nullptr;
    std::string text;
    p = skipJsonSpace(p + 1, end);
    if (p < end && *p == ']')
        return p + 1;
    for (;;) {
        if (p >= end || *p != '"' || !(p = readJsonString(p, end, &text)))
            return nullptr;
        out->append(QByteArray(text.data(), int(text.size())));
        p = skipJsonSpace(p, end);
        if (p < end && *p == ']')
            return p + 1;
        if (p >= end || *p != ',')
            return nullptr;
        p = skipJsonSpace(p + 1, end);
    }
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Whether rows changed since the tables were last analysed, and whether a
// clean copy runs with relaxed sync.
bool g_unanalysed = false;
bool g_copying = false;
// From a clean copy's schema to its settle: its pages only keep what is
// saved meanwhile (LocalChanges::keepSavedRows).
std::atomic<bool> g_copyPages{false};
bool g_unsynced = false; // pages committed without waiting for the disk
thread_local QStringList g_written; // server tables the last batch of this thread wrote
// A clean copy's plain indexes, built by settle() once the rows are in:
// one sort per index instead of an update per row.
QVector<Statement> g_deferredIndexes;

// Whether `sql` creates a plain (not unique) index.
bool isPlainIndex(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    const int start = skipBlank(text, 0);
    if (firstKeyword(text, start) != "CREATE")
        return false;
    return firstKeyword(text, start + 6) == "INDEX";
}

} // namespace

const QStringList &uploadTables()
{
    static const QStringList tables{
        "areas", "brands", "categories", "devices", "locations", "manufacturers", "productinstances",
        "products", "quantities", "quantityproducts", "quantitytags", "shipments", "shipmenthistory",
        "stockcheckareas", "stockchecks", "transponders", "templatefields", "templateproductfields",
        "locationhistory", "locationhistoryproducts", "stockinventory", "stockinventorydiscrepancies",
        "customers", "addresses", "customeraddresses", "orders", "campaigns", "campaignlocations",
        "templatecampaignfields", "products_filters", "productfields", "templates", "productfieldvalues",
        "productfieldproducts", "storegroups", "storegrouplocations", "labels", "productpricegroups",
        "productprices", "stocktransfers", "stocktransferrequests", "stockcustomreasons", "interactions"};
    return tables;
}

const QStringList &serverTables()
{
    static const QStringList tables = uploadTables() + referenceTables();
    return tables;
}

bool isServerTable(const QString &table)
{
    return serverTableSet().contains(table.toLower());
}

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool readKeys(sqlite3 *handle, const QString &sql, const QString &bind, QSet<qint64> *out)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = bind.toUtf8();
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !bind.isNull())
        rc = sqlite3_bind_text(stmt, 1, text.constData(), text.size(), SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out->insert(sqlite3_column_int64(stmt, 0));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool step(sqlite3 *handle, const QString &sql, const QVariantList &values, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
            continue;
        }
        switch (v.type()) {
        case QVariant::Double:
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        case QVariant::Int:
        case QVariant::UInt:
        case QVariant::LongLong:
        case QVariant::ULongLong:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        default: {
            const QByteArray text = v.type() == QVariant::ByteArray ? v.toByteArray() : v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

bool openSavepoint(sqlite3 *handle, const char *name, bool *outer, QString *error)
{
    *outer = sqlite3_get_autocommit(handle) != 0;
    if (*outer && !step(handle, QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return *outer = false;
    if (step(handle, QStringLiteral("SAVEPOINT %1").arg(QLatin1String(name)), {}, error))
        return true;
    if (*outer)
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return *outer = false;
}

bool closeSavepoint(sqlite3 *handle, const char *name, bool ok, bool outer, QString *error)
{
    if (!ok)
        sqlite3_exec(handle, QByteArray("ROLLBACK TO ").append(name).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(handle, QByteArray("RELEASE ").append(name).constData(), nullptr, nullptr, nullptr);
    if (!outer)
        return ok;
    if (ok && step(handle, QStringLiteral("COMMIT"), {}, error))
        return true;
    if (!sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool untriggered(sqlite3 *handle, const char *savepoint, const std::function<bool()> &body, QString *error)
{
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    bool outer = false;
    bool ok = openSavepoint(handle, savepoint, &outer, error);
    ok = closeSavepoint(handle, savepoint, ok && body(), outer, error) && ok;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    return ok;
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    return ok;
}

QStringList columns(const QString &table)
{
    QStringList names;
    QSqlQuery q(openDefault());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

QString keyColumn(const QString &table)
{
    QSqlQuery q(openDefault());
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
        while (q.next()) {
            if (q.value(5).toInt() == 1)
                return q.value(1).toString();
        }
    }
    return QStringLiteral("rowid");
}

bool isServerColumn(const QString &table, const QString &column)
{
    if (!isServerTable(table) || column.isEmpty())
        return false;
    for (const QString &c : columns(table)) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace {

// Runs `statements`, then `rows`, as run() describes.
bool runBatch(const QVector<Statement> &statements, const QVector<QByteArray> &rows, bool transaction, Scope scope,
              QString *error)
{
    // The interface's batches come after a settle still running in the background.
    if (!t_settleThread)
        waitSettled();
    QSqlDatabase db = openDefault();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle) {
        qDebug() << "One of the query failed to execute. Error detail: " << "database not open" << db.lastError().text();
        return fail(error, QStringLiteral("the local database is not open"));
    }

    // The server's writes record no local change. The switch lives inside a
    // transaction, so no other connection ever sees it on: a batch without
    // one of its own gets one that keeps what ran before a failure.
    const bool applying = scope != Scope::Wipe;
    const bool keepPartial = applying && !transaction && sqlite3_get_autocommit(handle);
    if (keepPartial)
        transaction = true;
    if (transaction) {
        char *msg = nullptr;
        // The write lock from the start: no local change comes between the
        // look at the record and the batch.
        if (sqlite3_exec(handle, applying ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg);
            sqlite3_free(msg);
            qDebug() << "One of the query failed to execute. Error detail: " << text;
            return fail(error, text);
        }
    }

    QString failure;
    bool analysed = false;
    const bool copyPage = applying && scope == Scope::Data && g_copyPages;
    const int applyState = !applying ? 0 : copyPage ? LocalChanges::beginCopyPage(handle) : LocalChanges::beginApplying(handle);
    // Without the triggers, which refuse a count no count can hold, such
    // counts are watched for here.
    const bool watchCounts = applying && LocalChanges::runsUntriggered(applyState);
    CountMovements::watchUnfit(handle, watchCounts);
    g_written.clear();
    QSet<QByteArray> written;
    // Nor may they grow the file by more than their text could hold.
    const bool limited = applying && !g_ownWork;
    const qint64 pageLimit = limited ? pragmaValue(handle, "PRAGMA max_page_count") : -1;
    qint64 allowed = 0;
    if (pageLimit > 0) {
        qint64 text = 0;
        for (const Statement &statement : statements)
            text += statement.text.size();
        for (const QByteArray &row : rows)
            text += row.size();
        const qint64 pageSize = qMax<qint64>(512, pragmaValue(handle, "PRAGMA page_size"));
        allowed = growthAllowance + growthPerTextByte * text;
        // An index holds a copy of what it covers: at most the size of the
        // database once more.
        if (g_indexBuild)
            allowed += pragmaValue(handle, "PRAGMA page_count") * pageSize;
        setPragma(handle, "max_page_count", pragmaValue(handle, "PRAGMA page_count") + allowed / pageSize + 1);
    }
    {
        AuthContext context;
        context.scope = scope;
        context.written = &written;
        AuthorizerScope guard(handle, &context);
        Runner runner(handle, &context);
        // What the server's statements may cost: time each, and the size of
        // any one value or row they make.
        int lengthLimit = -1;
        if (limited) {
            lengthLimit = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, maxValueLength);
            sqlite3_progress_handler(handle, 1000, overBudget, &context);
        }
        // Each statement has its budget, and the batch (a page, the schema,
        // the indexes) its total.
        context.pageDeadline = std::chrono::steady_clock::now()
                               + std::chrono::milliseconds(g_indexBuild ? g_indexBudgetMs.load() : g_pageBudgetMs.load());
        const auto arm = [&](bool server) {
            context.overrun = false;
            context.timed = limited && server;
            if (context.timed) {
                context.started = std::chrono::steady_clock::now();
                const auto own = context.started
                                 + std::chrono::milliseconds(g_indexBuild ? g_indexBudgetMs.load()
                                                                          : g_statementBudgetMs.load());
                context.pageOverrun = context.pageDeadline < own;
                context.deadline = context.pageOverrun ? context.pageDeadline : own;
            }
        };
        const auto disarm = [&] {
            if (context.timed) {
                const auto took = std::chrono::steady_clock::now() - context.started;
                noteSlowest(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
            }
            context.timed = false;
        };
        const auto failed = [&](const QString &given, const QString &text) {
            QString err = given;
            if (pageLimit > 0 && sqlite3_errcode(handle) == SQLITE_FULL)
                err += QStringLiteral(" (a page of this size may add at most %1 MB)").arg(allowed / (1024 * 1024));
            qDebug() << text.left(2000);
            qDebug() << "One of the query failed to execute. Error detail: " << err;
            failure = QStringLiteral("%1 (%2)").arg(err, text.trimmed().left(200));
        };
        // A statement too short for the progress handler to see still
        // finds the batch's time spent.
        const auto spent = [&] {
            if (!context.timed || std::chrono::steady_clock::now() < context.pageDeadline)
                return false;
            context.pageOverrun = true;
            return true;
        };
        for (const Statement &statement : statements) {
            arm(statement.values.isEmpty());
            const QString err = spent() ? overrunText(context) : runner.run(statement);
            disarm();
            if (!err.isEmpty()) {
                failed(err, statement.text);
                break;
            }
            analysed = context.analyze;
        }
        for (int i = 0; failure.isEmpty() && i < rows.size(); ++i) {
            arm(true);
            const QString err = spent() ? overrunText(context) : runner.run(rows.at(i));
            disarm();
            if (!err.isEmpty()) {
                failed(err, QString::fromUtf8(rows.at(i)));
                break;
            }
            analysed = context.analyze;
            if (t_rowRun)
                (*t_rowRun)(i + 1);
        }
        if (limited) {
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, lengthLimit);
        }
    }
    if (pageLimit > 0)
        setPragma(handle, "max_page_count", pageLimit);

    if (watchCounts) {
        QString refusal;
        if ((failure.isEmpty() || keepPartial) && !CountMovements::refuseUnfit(handle, &refusal)) {
            qDebug() << "One of the query failed to execute. Error detail: " << refusal;
            if (failure.isEmpty())
                failure = refusal;
        }
        CountMovements::watchUnfit(handle, false);
    }
    if (applying && written.contains("quantityproducts"))
        LocalChanges::noteStockWritten(handle);
    // Local inserts whose keys server rows took move out of their way.
    QString clashFailure;
    // A copy's page of counts: the new count rows saved meanwhile join the
    // server's it brought.
    if (applying && (failure.isEmpty() || keepPartial)
        && !(copyPage ? LocalChanges::keepSavedRows(handle, &clashFailure)
                            && (!written.contains("quantityproducts")
                                || CountMovements::joinFirstRows(handle, &clashFailure))
                      : LocalChanges::resolveClashes(handle, &clashFailure))) {
        qDebug() << "One of the query failed to execute. Error detail: " << clashFailure;
        if (failure.isEmpty())
            failure = clashFailure;
    }
    if (applying)
        LocalChanges::endApplying(handle, applyState);
    // What the server's state calls for is written as this device's change.
    if (applying && !copyPage && (failure.isEmpty() || keepPartial) && !OnceActions::followUp(handle, &clashFailure)) {
        qDebug() << "A change the server's state calls for failed:" << clashFailure;
        if (failure.isEmpty())
            failure = clashFailure;
    }

    bool committed = !transaction;
    if (transaction) {
        if (failure.isEmpty() || keepPartial) {
            char *msg = nullptr;
            committed = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, &msg) == SQLITE_OK;
            if (!committed) {
                if (failure.isEmpty())
                    failure = QStringLiteral("commit failed: %1").arg(QString::fromUtf8(msg));
                sqlite3_free(msg);
                qDebug() << "One of the query failed to execute. Error detail: " << failure;
            }
        }
        if (!failure.isEmpty() && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (applying) {
        LocalChanges::placeMoved(committed);
        LocalChanges::endBatch(handle, committed && failure.isEmpty());
    }
    if (!failure.isEmpty())
        return fail(error, failure);
    if (scope != Scope::Wipe && !t_settleThread)
        g_unanalysed = !analysed;
    for (const QByteArray &t : qAsConst(written))
        g_written << QString::fromUtf8(t);
    return true;
}

} // namespace

bool run(const QVector<Statement> &statements, bool transaction, Scope scope, QString *error)
{
    return runBatch(statements, {}, transaction, scope, error);
}

bool runPage(const QVector<Statement> &statements, QString *error)
{
    return runPage(statements, {}, error);
}

// A batch of the download's own that commits without waiting for the disk:
// the sync's end makes it durable. What else commits meanwhile (a save the
// person makes during the copy) waits for the disk as ever.
static bool runRelaxed(const QVector<Statement> &statements, const QVector<QByteArray> &rows, QString *error)
{
    g_unsynced = Database::setSync(Database::Sync::Normal) || g_unsynced;
    const bool ok = runBatch(statements, rows, true, Scope::Data, error);
    Database::setSync(Database::Sync::Full);
    return ok;
}

bool runPage(const QVector<Statement> &statements, const QVector<QByteArray> &rows, QString *error)
{
    return runRelaxed(statements, rows, error);
}

bool multipleQueries(const QStringList &statements, bool transaction, QString *error)
{
    QVector<Statement> list;
    list.reserve(statements.size());
    for (const QString &s : statements)
        list.append(Statement{s, {}});
    return run(list, transaction, Scope::Data, error);
}

QStringList schemaWipe()
{
    return {QStringLiteral("PRAGMA writable_schema = 1; "),
            QStringLiteral("delete from sqlite_master where type in ('table', 'index', 'trigger'); "),
            QStringLiteral("PRAGMA writable_schema = 0; "), QStringLiteral("VACUUM; "),
            QStringLiteral("PRAGMA INTEGRITY_CHECK;")};
}

namespace {

std::function<void()> g_beforeWipe;

// A clean copy's wipe and schema on the calling thread's connection, which
// `reopen` opens afresh before the wipe (VACUUM wants no open statement)
// and after it (the connection remembers the old schema). From the wipe on
// `relax` stops waiting for the disk at every commit: an interrupted copy
// starts again from nothing. The plain indexes go to `indexes`.
bool wipeAndCreate(const QString &dbschema, const std::function<bool()> &reopen, const std::function<void()> &relax,
                   QVector<Statement> *indexes, QString *error, const std::function<bool(const QSqlDatabase &)> &unchanged)
{
    indexes->clear();
    if (!reopen())
        return fail(error, QStringLiteral("the local database cannot be opened"));
    // A damaged file is never wiped in place: the program's next start sets
    // it aside whole, with nothing else holding it open.
    QString damage;
    const QString file = Database::connection().databaseName();
    if (Database::check(file, &damage) == Database::Health::Damaged) {
        qWarning() << "SyncDatabase::copySchema: not wiping the damaged" << file << damage;
        return fail(error, QStringLiteral("the local database is damaged (%1) and was left as it is. Restart Ravel: "
                                          "it sets the damaged database aside and the next login downloads a "
                                          "fresh copy.")
                               .arg(damage));
    }
    QVector<Statement> wipe;
    for (const QString &s : schemaWipe())
        wipe.append(Statement{s, {}});
    if (g_beforeWipe)
        g_beforeWipe();
    if (unchanged) {
        // The schema goes in the write transaction that finds the database
        // as `unchanged` knew it: nothing saved comes between.
        QSqlDatabase db = Database::connection();
        bool same = false;
        const bool removed = Database::inWrite(db, [&](QString *failure) {
            same = unchanged(db);
            if (!same) {
                *failure = QStringLiteral("the database changed before it was wiped");
                return false;
            }
            QSqlQuery q(db);
            for (int i = 0; i < 3; ++i) {
                if (!q.exec(wipe.at(i).text)) {
                    *failure = q.lastError().text();
                    return false;
                }
            }
            return true;
        }, error);
        if (!removed)
            return false;
        wipe.remove(0, 3);
    }
    if (!run(wipe, false, Scope::Wipe, error))
        return false;
    if (!reopen())
        return fail(error, QStringLiteral("the local database cannot be opened"));
    relax();
    QVector<Statement> schema;
    for (const QString &s : dbschema.split(QLatin1Char(';'))) {
        if (isPlainIndex(s))
            indexes->append(Statement{s, {}});
        else
            schema.append(Statement{s, {}});
    }
    if (!run(schema, true, Scope::Schema, error)) {
        indexes->clear();
        return false;
    }
    // The record of local changes comes with a whole schema: what the
    // person saves while the rows come in is a local change, which the
    // copy's pages keep as a download does (a local insert moves off a key
    // a server row takes) and the next upload sends. The record's work on
    // each page reads the synchronised tables; a schema without some of
    // them gets the record once the copy is in.
    const QStringList &tables = uploadTables();
    const bool whole = std::all_of(tables.begin(), tables.end(), [](const QString &t) { return !columns(t).isEmpty(); });
    if (!whole) {
        g_copyPages = true;
        return true;
    }
    QSqlDatabase db = Database::connection();
    if (LocalChanges::ensure(QString(), error) && CountMovements::lookForDoubledAgain(db, error)) {
        g_copyPages = true;
        return true;
    }
    indexes->clear();
    return false;
}

} // namespace

void setBeforeWipe(const std::function<void()> &action)
{
    g_beforeWipe = action;
}

bool copySchema(const QString &dbschema, QString *error, const std::function<bool(const QSqlDatabase &)> &unchanged)
{
    waitSettled();
    // A fresh connection holds no open statements.
    const bool ok = wipeAndCreate(
        dbschema, [] { return Database::reopenDefault(); },
        [] { g_copying = Database::setRelaxedSync(true); }, &g_deferredIndexes, error, unchanged);
    // The copy's own batches alone commit relaxed from here on.
    if (g_copying) {
        g_unsynced = true;
        Database::setSync(Database::Sync::Full);
    }
    return ok;
}

bool copyData(const QJsonArray &dbdata, QString *error)
{
    QVector<QByteArray> rows;
    rows.reserve(dbdata.size());
    for (const QJsonValue &v : dbdata)
        rows.append(v.toString().toUtf8());
    return copyData(rows, error);
}

bool copyData(const QVector<QByteArray> &dbdata, QString *error)
{
    const bool ok = runRelaxed({}, dbdata, error);
    g_unanalysed = true; // an empty page too: the copy ends analysed
    return ok;
}

namespace {

// The server's deferred indexes, then the analysis when `analyse`, on the
// calling thread's connection. `analysed` gets whether the analysis ran.
bool buildAndAnalyse(const QVector<Statement> &indexes, bool analyse, bool *analysed, QString *error,
                     const std::atomic<bool> *stop = nullptr)
{
    bool ok = true;
    *analysed = false;
    if (!indexes.isEmpty()) {
        // The server's statements still, under its limits with the budget
        // of an index build.
        g_indexBuild = true;
        ok = run(indexes, true, Scope::Schema, error);
        g_indexBuild = false;
        if (!ok && error)
            *error = QStringLiteral("the server's indexes could not be built: ") + *error;
    }
    // A copy's pages' own index of the sets goes with them.
    if (sqlite3 *handle = ok ? Database::handleOf(Database::connection()) : nullptr)
        sqlite3_exec(handle, QByteArray("DROP INDEX IF EXISTS ").append(CountMovements::kCopyFoldIndex).constData(),
                     nullptr, nullptr, nullptr);
    if (stop && *stop)
        return fail(error, QStringLiteral("the program ended before the database was ready"));
    g_ownWork = true;
    if (analyse) {
        *analysed = run({Statement{QStringLiteral("ANALYZE;"), {}}}, true, Scope::Data, error);
        ok = *analysed && ok;
    }
    g_ownWork = false;
    return ok;
}

// A settle running in the background, and what waits for it (interface thread).
struct Background
{
    QThread *thread = nullptr;
    // A clean copy's schema, made after `mark`, alone (copySchemaInBackground)
    bool schemaJob = false;
    QString schema;
    std::function<bool(QString *)> mark;
    std::function<bool(const QSqlDatabase &)> unchanged;
    QVector<QByteArray> rows; // a clean copy's rows, applied first
    std::function<void(int, int)> progress;
    QVector<Statement> indexes; // to build; the schema's, made by a schema job
    bool clientIndexes = false;
    bool indexesOnly = false; // the program's own indexes, nothing else
    bool recordChanges = false;
    std::atomic<bool> stop{false};
    QMutex lock; // the worker's connection, for an interruption
    sqlite3 *handle = nullptr;
    // The outcome, read once the thread has ended.
    bool ok = false;
    bool analysed = false;
    bool logSynced = false;
    QString error;
    QPointer<QObject> context;
    std::function<void(bool, const QString &)> done;
};
std::shared_ptr<Background> g_background;

struct AfterSettle
{
    QPointer<QObject> context;
    std::function<void()> action;
};
QVector<AfterSettle> g_afterSettle;

// A clean copy's rows as copyData applies them, on the worker's connection;
// the interface hears how far they are, at most every 100 ms.
bool backgroundRows(const std::weak_ptr<Background> &weak, Background *b)
{
    const int total = b->rows.size();
    QElapsedTimer told;
    told.start();
    const auto tell = [weak](int done, int total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, done, total] {
                const std::shared_ptr<Background> s = weak.lock();
                if (s && s->context && s->progress)
                    s->progress(done, total);
            },
            Qt::QueuedConnection);
    };
    std::function<void(int)> ran = [&](int done) {
        if (told.elapsed() >= 100) {
            told.restart();
            tell(done, total);
        }
    };
    t_rowRun = &ran;
    const bool ok = runBatch({}, b->rows, true, Scope::Data, &b->error);
    t_rowRun = nullptr;
    b->rows = {};
    if (ok)
        tell(total, total);
    return ok;
}

// A clean copy's mark, then its wipe and schema, on the worker's connection.
bool backgroundSchema(Background *b)
{
    if (b->mark && !b->mark(&b->error))
        return false;
    const auto reopen = [b] {
        QSqlDatabase db = Database::connection();
        {
            QMutexLocker locker(&b->lock);
            b->handle = nullptr;
        }
        if (db.isOpen())
            db.close();
        const bool open = db.open();
        if (open)
            Database::configure(db);
        QMutexLocker locker(&b->lock);
        b->handle = Database::handleOf(db);
        return open && !b->stop;
    };
    const auto relax = [b] {
        QMutexLocker locker(&b->lock);
        if (b->handle)
            sqlite3_exec(b->handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    };
    return wipeAndCreate(b->schema, reopen, relax, &b->indexes, &b->error, b->unchanged);
}

// The worker thread's part: a clean copy's rows, the indexes, the analysis,
// the program's own indexes and the log made durable, on the thread's own
// connection.
void backgroundWork(const std::weak_ptr<Background> &weak, Background *b)
{
    t_settleThread = true;
    QSqlDatabase db = Database::connection();
    {
        QMutexLocker locker(&b->lock);
        b->handle = Database::handleOf(db);
    }
    if (!b->handle) {
        b->error = QStringLiteral("the local database cannot be opened");
    } else if (b->schemaJob) {
        b->ok = backgroundSchema(b);
    } else if (b->indexesOnly) {
        ClientIndexes::create(&b->stop);
        b->ok = true;
    } else if (!b->rows.isEmpty() && !backgroundRows(weak, b)) {
        // The copy stays unfinished: the next login makes it again.
        b->logSynced = !b->stop && Database::syncLog(db);
    } else {
        b->ok = buildAndAnalyse(b->indexes, true, &b->analysed, &b->error, &b->stop);
        if (b->clientIndexes && !b->stop)
            ClientIndexes::create(&b->stop);
        if (b->ok && b->recordChanges && !b->stop)
            b->ok = LocalChanges::ensure(QString(), &b->error);
        b->logSynced = !b->stop && Database::syncLog(db);
    }
    QMutexLocker locker(&b->lock);
    b->handle = nullptr;
}

// Ends the settle in the background once its thread has: what it did
// recorded, full sync again. Its caller hears of it at once (`now`) or from
// the event loop; so does what waited, unless the program ends (`drop`).
void endBackground(bool now, bool drop)
{
    const std::shared_ptr<Background> b = std::exchange(g_background, nullptr);
    if (!b)
        return;
    b->thread->wait();
    b->thread->deleteLater();
    bool ok = b->ok;
    QString error = b->error;
    if (b->schemaJob && !drop) {
        // The interface's connection starts afresh on the new schema, its
        // log left for a later checkpoint; the copy's batches commit relaxed.
        if (!Database::reopenDefault(false) && ok) {
            ok = false;
            error = QStringLiteral("the local database cannot be opened");
        }
        if (ok) {
            g_copying = true;
            g_unsynced = true;
            g_deferredIndexes = b->indexes;
        }
    } else if (!b->schemaJob && !b->indexesOnly) {
        g_unanalysed = !b->analysed;
    }
    // The author set meanwhile (LocalChanges::setAuthor waits for no worker).
    QString authorError;
    if (!drop && !LocalChanges::storeAuthor(&authorError))
        qWarning() << "SyncDatabase: the author could not be stored after the settle:" << authorError;
    if (!b->schemaJob && !b->indexesOnly)
        g_copyPages = false;
    if (!b->schemaJob && !b->indexesOnly && (g_copying || g_unsynced)) {
        g_copying = false;
        g_unsynced = false;
        // The log was made durable by the worker: the interface's
        // connection syncs every commit again.
        if (!Database::setSync(Database::Sync::Full) || !b->logSynced) {
            qDebug() << "SyncDatabase::settle: full sync not restored";
            if (ok || error.isEmpty())
                error = QStringLiteral("the local database could not be synced to disk");
            ok = false;
        }
    }
    if (drop) {
        g_afterSettle.clear();
        return;
    }
    const QVector<AfterSettle> waiting = std::exchange(g_afterSettle, {});
    const auto tell = [b, ok, error, waiting] {
        if (b->context && b->done)
            b->done(ok, error);
        for (const AfterSettle &w : waiting) {
            if (w.context)
                w.action();
        }
    };
    if (now)
        tell();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), tell, Qt::QueuedConnection);
}

// Runs `b` on a thread of its own; what waits for the database waits for it.
void startBackground(const std::shared_ptr<Background> &b)
{
    Background *work = b.get();
    const std::weak_ptr<Background> weak = b;
    b->thread = QThread::create([weak, work] { backgroundWork(weak, work); });
    // A program or test that ends meanwhile stops it, the copy made again
    // at the next login.
    WorkerThreads::onAppEnd(b->thread, abandonSettle);
    QObject::connect(b->thread, &QThread::finished, QCoreApplication::instance(), [b] {
        if (g_background == b)
            endBackground(true, false);
    });
    g_background = b;
    b->thread->start();
}

} // namespace

bool settle(QString *error)
{
    waitSettled();
    bool analysed = false;
    const bool unanalysed = g_unanalysed || !g_deferredIndexes.isEmpty();
    bool ok = buildAndAnalyse(std::exchange(g_deferredIndexes, {}), unanalysed, &analysed, error);
    g_copyPages = false;
    if (g_copying || g_unsynced) {
        g_copying = false;
        g_unsynced = false;
        if (!Database::setRelaxedSync(false)) {
            qDebug() << "SyncDatabase::settle: full sync not restored";
            ok = fail(error, QStringLiteral("the local database could not be synced to disk"));
        }
    }
    return ok;
}

void settleInBackground(bool clientIndexes, bool recordChanges, QObject *context,
                        const std::function<void(bool, const QString &)> &done)
{
    copyInBackground({}, clientIndexes, recordChanges, context, {}, done);
}

void copyInBackground(QVector<QByteArray> rows, bool clientIndexes, bool recordChanges, QObject *context,
                      const std::function<void(int done, int total)> &progress,
                      const std::function<void(bool, const QString &)> &done)
{
    waitSettled();
    if (!QCoreApplication::instance() && !rows.isEmpty()) {
        QString error;
        if (!copyData(rows, &error)) {
            settle();
            if (done)
                done(false, error);
            return;
        }
    }
    if (!rows.isEmpty())
        g_unanalysed = true;
    if ((g_deferredIndexes.isEmpty() && rows.isEmpty()) || !QCoreApplication::instance()) {
        QString error;
        bool ok = settle(&error);
        if (clientIndexes)
            ClientIndexes::create();
        if (ok && recordChanges)
            ok = LocalChanges::ensure(QString(), &error);
        if (done)
            done(ok, error);
        return;
    }
    auto b = std::make_shared<Background>();
    b->rows = std::move(rows);
    b->progress = progress;
    b->indexes = std::exchange(g_deferredIndexes, {});
    b->clientIndexes = clientIndexes;
    b->recordChanges = recordChanges;
    b->context = context;
    b->done = done;
    startBackground(b);
}

void copySchemaInBackground(const QString &dbschema, const std::function<bool(QString *error)> &mark,
                            QObject *context, const std::function<void(bool ok, const QString &error)> &done,
                            const std::function<bool(const QSqlDatabase &)> &unchanged)
{
    waitSettled();
    if (!QCoreApplication::instance()) {
        QString error;
        const bool ok = (!mark || mark(&error)) && copySchema(dbschema, &error, unchanged);
        if (done)
            done(ok, error);
        return;
    }
    auto b = std::make_shared<Background>();
    b->schemaJob = true;
    b->schema = dbschema;
    b->mark = mark;
    b->unchanged = unchanged;
    b->context = context;
    b->done = done;
    startBackground(b);
}

void indexInBackground()
{
    waitSettled();
    if (!QCoreApplication::instance()) {
        ClientIndexes::create();
        return;
    }
    auto b = std::make_shared<Background>();
    b->clientIndexes = true;
    b->indexesOnly = true;
    startBackground(b);
}

bool settling()
{
    return g_background != nullptr;
}

void afterSettle(QObject *context, const std::function<void()> &action)
{
    if (!g_background) {
        action();
        return;
    }
    g_afterSettle.append({context, action});
}

void waitSettled()
{
    if (!g_background)
        return;
    qDebug() << "SyncDatabase: waiting for the database to be ready";
    endBackground(false, false);
}

void abandonSettle()
{
    const std::shared_ptr<Background> b = g_background;
    if (!b)
        return;
    b->stop = true;
    {
        QMutexLocker locker(&b->lock);
        if (b->handle)
            sqlite3_interrupt(b->handle);
    }
    qDebug() << "SyncDatabase: the settle in the background was stopped; the copy is made again at the next login";
    endBackground(false, true);
}

bool takeStatements(QByteArray *json, QVector<QByteArray> *statements)
{
    const char *begin = json->constData();
    const char *end = begin + json->size();
    const char *p = skipJsonSpace(begin, end);
    if (p >= end || *p != '{')
        return false;
    p = skipJsonSpace(p + 1, end);
    if (p < end && *p == '}')
        return false;
    const char *arrayBegin = nullptr;
    const char *arrayEnd = nullptr;
    QVector<QByteArray> found;
    std::string key;
    for (;;) {
        if (p >= end || *p != '"' || !(p = readJsonString(p, end, &key)))
            return false;
        p = skipJsonSpace(p, end);
        if (p >= end || *p != ':')
            return false;
        p = skipJsonSpace(p + 1, end);
        if (key == "dbdata") {
            if (arrayBegin)
                return false; // given twice
            arrayBegin = p;
            p = readJsonStrings(p, end, &found);
            arrayEnd = p;
        } else {
            p = skipJsonValue(p, end);
        }
        if (!p)
            return false;
        p = skipJsonSpace(p, end);
        if (p < end && *p == '}')
            break;
        if (p >= end || *p != ',')
            return false;
        p = skipJsonSpace(p + 1, end);
    }
    if (!arrayBegin)
        return false;
    QByteArray rest;
    rest.reserve(int((arrayBegin - begin) + 2 + (end - arrayEnd)));
    rest.append(begin, int(arrayBegin - begin)).append("[]", 2).append(arrayEnd, int(end - arrayEnd));
    *json = rest;
    *statements = std::move(found);
    return true;
}

bool needsAnalysis()
{
    return g_unanalysed;
}

bool wellFormedJsonStrings(const QByteArray &json, QString *error)
{
    const char *begin = json.constData();
    const char *end = begin + json.size();
    const char *p = begin;
    const auto bad = [&](const char *at, const char *what) {
        if (error)
            *error = QStringLiteral("the reply holds %1 in a text at byte %2").arg(QLatin1String(what)).arg(at - begin);
        return false;
    };
    while (p < end) {
        p = static_cast<const char *>(memchr(p, '"', size_t(end - p)));
        if (!p)
            return true;
        const char *open = p++;
        for (;;) {
            if (p >= end)
                return bad(open, "an unterminated string");
            const uchar c = uchar(*p);
            if (c == '"') {
                ++p;
                break;
            }
            if (c < 0x20)
                return bad(p, "a raw control character");
            if (c < 0x80 && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                const int n = utf8Length(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(end), true);
                if (!n)
                    return bad(p, "malformed UTF-8");
                p += n;
                continue;
            }
            if (end - p < 2)
                return bad(p, "an unterminated string");
            switch (p[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                p += 2;
                break;
            case 'u': {
                const int code = end - p >= 6 ? hex4(p + 2) : -1;
                if (code < 0)
                    return bad(p, "a malformed \\u escape");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    const int low = end - p >= 12 && p[6] == '\\' && p[7] == 'u' ? hex4(p + 8) : -1;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return bad(p, "an unpaired surrogate");
                    p += 12;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return bad(p, "an unpaired surrogate");
                } else {
                    p += 6;
                }
                break;
            }
            default:
                return bad(p, "an unknown escape");
            }
        }
    }
    return true;
}

QStringList writtenTables()
{
    return g_written;
}

void setStatementBudget(int msecs)
{
    g_statementBudgetMs = qMax(1, msecs);
}

int statementBudget()
{
    return g_statementBudgetMs;
}

void setPageBudget(int msecs)
{
    g_pageBudgetMs = qMax(1, msecs);
}

int pageBudget()
{
    return g_pageBudgetMs;
}

void setIndexBudget(int msecs)
{
    g_indexBudgetMs = qMax(1, msecs);
}

int indexBudget()
{
    return g_indexBudgetMs;
}

qint64 takeSlowestStatement()
{
    return g_slowestNs.exchange(0);
}

QuotedRow::QuotedRow(sqlite3 *handle)
    : m_handle(handle)
{
}

QuotedRow::~QuotedRow()
{
    sqlite3_finalize(m_toReal);
    sqlite3_finalize(m_compiled);
}

bool QuotedRow::read(const QByteArray &text)
{
    sqlite3_finalize(m_compiled);
    m_compiled = nullptr;
    m_values.clear();
    const int n = text.size();
    bool plain = !memchr(text.constData(), 0, size_t(n));
    for (int i = skipBlank(text, 0); plain;) {
        Literal l;
        i = i < n ? readLiteral(text, i, &l) : -1;
        if (i < 0) {
            plain = false;
            break;
        }
        Value v;
        const char *at = text.constData() + l.begin;
        switch (l.kind) {
        case Literal::Null:
            v.type = SQLITE_NULL;
            break;
        case Literal::Integer:
            v.type = SQLITE_INTEGER;
            v.integer = l.integer;
            break;
        case Literal::Real:
            v.type = SQLITE_FLOAT;
            if (!m_toReal && sqlite3_prepare_v2(m_handle, "SELECT CAST(?1 AS REAL)", -1, &m_toReal, nullptr) != SQLITE_OK) {
                plain = false;
                break;
            }
            sqlite3_bind_text(m_toReal, 1, at, l.end - l.begin, SQLITE_STATIC);
            if (sqlite3_step(m_toReal) == SQLITE_ROW)
                v.real = sqlite3_column_double(m_toReal, 0);
            else
                plain = false;
            sqlite3_reset(m_toReal);
            if (l.negative)
                v.real = -v.real;
            break;
        case Literal::Text:
            v.type = SQLITE_TEXT;
            v.bytes = QByteArray(at, l.end - l.begin);
            if (l.escaped)
                v.bytes.replace("''", "'");
            break;
        case Literal::Blob:
            v.type = SQLITE_BLOB;
            v.bytes = QByteArray::fromHex(QByteArray::fromRawData(at, l.end - l.begin));
            break;
        }
        if (!plain)
            break;
        m_values.append(v);
        i = skipBlank(text, i);
        if (i >= n)
            break;
        if (text.at(i) != ',') {
            plain = false;
            break;
        }
        i = skipBlank(text, i + 1);
    }
    if (plain && !m_values.isEmpty())
        return true;
    // Anything else as the statement it makes.
    m_values.clear();
    if (sqlite3_prepare_v2(m_handle, QByteArray("SELECT " + text).constData(), -1, &m_compiled, nullptr) != SQLITE_OK
        || !m_compiled || sqlite3_step(m_compiled) != SQLITE_ROW) {
        sqlite3_finalize(m_compiled);
        m_compiled = nullptr;
        return false;
    }
    return true;
}

int QuotedRow::size() const
{
    return m_compiled ? sqlite3_column_count(m_compiled) : m_values.size();
}

int QuotedRow::type(int i) const
{
    return m_compiled ? sqlite3_column_type(m_compiled, i) : m_values.at(i).type;
}

qint64 QuotedRow::integer(int i) const
{
    if (m_compiled)
        return sqlite3_column_int64(m_compiled, i);
    const Value &v = m_values.at(i);
    switch (v.type) {
    case SQLITE_INTEGER:
        return v.integer;
    case SQLITE_NULL:
        return 0;
    default: {
        // Rare: as the database converts it.
        sqlite3_stmt *stmt = nullptr;
        qint64 out = 0;
        if (sqlite3_prepare_v2(m_handle, "SELECT ?1", -1, &stmt, nullptr) == SQLITE_OK && bind(stmt, 1, i) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return out;
    }
    }
}

int QuotedRow::bind(sqlite3_stmt *stmt, int param, int i) const
{
    if (m_compiled)
        return sqlite3_bind_value(stmt, param, sqlite3_column_value(m_compiled, i));
    const Value &v = m_values.at(i);
    switch (v.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(stmt, param, v.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(stmt, param, v.real);
    case SQLITE_TEXT:
        return sqlite3_bind_text(stmt, param, v.bytes.constData(), v.bytes.size(), SQLITE_TRANSIENT);
    case SQLITE_BLOB:
        return sqlite3_bind_blob(stmt, param, v.bytes.constData(), v.bytes.size(), SQLITE_TRANSIENT);
    default:
        return sqlite3_bind_null(stmt, param);
    }
}

} // namespace SyncDatabase
