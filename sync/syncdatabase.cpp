#include "syncdatabase.h"

#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cctype>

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

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

QSqlDatabase openDefault()
{
    QSqlDatabase db = QSqlDatabase::database();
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

bool writableByServer(const char *table)
{
    return table && serverTableSet().contains(QString::fromUtf8(table).toLower());
}

struct AuthContext
{
    Scope scope = Scope::Data;
    bool analyze = false; // the statement is ANALYZE, which may create its statistics table
};

bool isVacuumCopy(const char *db)
{
    return db && qstrcmp(db, "vacuum_db") == 0;
}

// The authorizer of the server's statements.
int authorize(void *context, int action, const char *a1, const char *a2, const char *dbName, const char *)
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
        if (a2 && (qstricmp(a2, "load_extension") == 0 || qstricmp(a2, "fts3_tokenizer") == 0
                   || qstricmp(a2, "readfile") == 0 || qstricmp(a2, "writefile") == 0))
            return SQLITE_DENY;
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!isMain(dbName))
            return SQLITE_DENY;
        if (scope == Scope::Wipe)
            return (action == SQLITE_DELETE && a1 && qstricmp(a1, "sqlite_master") == 0) ? SQLITE_OK : SQLITE_DENY;
        if (isStatTable(a1) || writableByServer(a1))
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

// The statement's first keyword, upper case.
QByteArray firstKeyword(const QByteArray &sql)
{
    int i = skipBlank(sql, 0);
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

// Runs one statement; returns an empty text on success, else the error.
QString runOne(sqlite3 *handle, const Statement &statement, AuthContext *context)
{
    const QByteArray sql = statement.text.toUtf8();
    const QByteArray keyword = firstKeyword(sql);
    if (keyword.isEmpty())
        return QString(); // comments only
    if (!keywordAllowed(keyword, context->scope))
        return QStringLiteral("statement not allowed here (%1)").arg(QString::fromLatin1(keyword));
    context->analyze = keyword == "ANALYZE";
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &stmt, &tail);
    if (rc != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(handle));
    if (!stmt)
        return QString();
    const int consumed = tail ? int(tail - sql.constData()) : sql.size();
    if (skipBlank(sql, consumed) < sql.size()) {
        sqlite3_finalize(stmt);
        return QStringLiteral("more than one statement in one text");
    }
    for (int i = 0; i < statement.values.size(); ++i) {
        if (!bindValue(stmt, i + 1, statement.values.at(i))) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(stmt);
            return msg;
        }
    }
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    QString error;
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    return error;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool reopenDefault()
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (db.isOpen())
        db.close();
    return db.open();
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

bool run(const QVector<Statement> &statements, bool transaction, Scope scope, QString *error)
{
    QSqlDatabase db = openDefault();
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        qDebug() << "One of the query failed to execute. Error detail: " << "database not open" << db.lastError().text();
        return fail(error, QStringLiteral("the local database is not open"));
    }

    if (transaction) {
        char *msg = nullptr;
        if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg);
            sqlite3_free(msg);
            qDebug() << "One of the query failed to execute. Error detail: " << text;
            return fail(error, text);
        }
    }

    // Every data batch ends with ANALYZE: sampled, its cost stays flat as the
    // database grows instead of rescanning every table for each page.
    int analysisLimit = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA analysis_limit", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            analysisLimit = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_exec(handle, "PRAGMA analysis_limit=1000", nullptr, nullptr, nullptr);
    }

    QString failure;
    {
        AuthContext context;
        context.scope = scope;
        AuthorizerScope guard(handle, &context);
        for (const Statement &statement : statements) {
            if (statement.text.trimmed().isEmpty())
                continue;
            const QString err = runOne(handle, statement, &context);
            if (!err.isEmpty()) {
                qDebug() << statement.text.left(2000);
                qDebug() << "One of the query failed to execute. Error detail: " << err;
                failure = QStringLiteral("%1 (%2)").arg(err, statement.text.trimmed().left(200));
                break;
            }
        }
    }

    sqlite3_exec(handle, QByteArray("PRAGMA analysis_limit=" + QByteArray::number(analysisLimit)).constData(), nullptr,
                 nullptr, nullptr);

    if (transaction) {
        if (failure.isEmpty()) {
            char *msg = nullptr;
            if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
                failure = QStringLiteral("commit failed: %1").arg(QString::fromUtf8(msg));
                sqlite3_free(msg);
                qDebug() << "One of the query failed to execute. Error detail: " << failure;
            }
        }
        if (!failure.isEmpty() && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!failure.isEmpty())
        return fail(error, failure);
    return true;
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

bool copySchema(const QString &dbschema, QString *error)
{
    // A fresh connection holds no open statements, which VACUUM requires.
    if (!reopenDefault())
        return fail(error, QStringLiteral("the local database cannot be opened"));
    QVector<Statement> wipe;
    for (const QString &s : schemaWipe())
        wipe.append(Statement{s, {}});
    if (!run(wipe, false, Scope::Wipe, error))
        return false;
    // The connection still remembers the old schema: start afresh.
    if (!reopenDefault())
        return fail(error, QStringLiteral("the local database cannot be opened"));
    QVector<Statement> schema;
    for (const QString &s : dbschema.split(QLatin1Char(';')))
        schema.append(Statement{s, {}});
    return run(schema, true, Scope::Schema, error);
}

bool copyData(const QJsonArray &dbdata, QString *error)
{
    QVector<Statement> list;
    list.reserve(dbdata.size() + 1);
    for (const QJsonValue &v : dbdata)
        list.append(Statement{v.toString(), {}});
    list.append(Statement{QStringLiteral("ANALYZE;"), {}});
    return run(list, true, Scope::Data, error);
}

} // namespace SyncDatabase
