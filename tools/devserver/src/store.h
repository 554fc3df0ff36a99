#pragma once
// The server's own SQLite store: the shared schema, the demo data and a few
// bookkeeping tables of the server (prefix "srv_") that are never sent.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

struct Column
{
    QString name;
    QString type;      // declared type, upper case
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    bool isNumeric() const { return type.contains("INT") || type == "REAL" || type == "NUMERIC"; }
};

// One prepared statement. Values are QVariant: null, qint64, double, QString, QByteArray.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return m_stmt != nullptr; }
    Statement &bind(int index, const QVariant &value); // 1-based
    Statement &bind(const char *name, const QVariant &value);
    bool next();   // true while a row is available
    bool exec();   // runs to the end; false on error
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    qint64 toInt(int i) const;
    QString toText(int i) const;
    QString error() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
};

class Store
{
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens <dir>/devserver.db; creates it from the schema and the demo data
    // when it does not exist yet.
    bool open(const QString &dir, const QString &schemaFile, int passwordIterations, int demoProducts,
              QString *error);

    sqlite3 *db() const { return m_db; }
    bool exec(const QString &sql, QString *error = nullptr);
    bool begin() { return exec("BEGIN IMMEDIATE"); }
    bool commit() { return exec("COMMIT"); }
    void rollback() { exec("ROLLBACK"); }
    qint64 lastInsertId() const;
    int changes() const;
    QString lastError() const;

    // Tables of the shared schema, in creation order (no sqlite_ or srv_ tables).
    QStringList tables() const { return m_tables; }
    bool hasTable(const QString &table) const { return m_columns.contains(table); }
    const QVector<Column> &columns(const QString &table) const;
    const Column *column(const QString &table, const QString &name) const;
    QString primaryKey(const QString &table) const;
    int rowCount(const QString &table);
    // The largest rowid a table holds (0 when empty).
    qint64 highestRowid(const QString &table);

    // The schema statements as sent to devices: comment lines removed.
    QString schemaText() const { return m_schemaText; }
    QByteArray schemaFileText() const { return m_schemaFile; }

    // Records that a row was written now, for incremental downloads. False
    // (with lastError()) when the record could not be written: what called
    // it fails, or the change would never reach the other devices.
    bool markChanged(const QString &table, qint64 id);
    // The same with the time given (now()'s form).
    bool markChanged(const QString &table, qint64 id, const QString &changed);
    // The same for many rows of a table, in as few statements.
    bool markChanged(const QString &table, const QVector<qint64> &ids, const QString &changed);

    int passwordIterations() const { return m_iterations; }
    bool setPassword(qint64 user_id, const QString &username, const std::string &password);

    static QString now();
    // The server's clock: the machine's, moved by setClockOffsetMs() (a
    // server whose clock differs from the devices' machine, in tests).
    static QDateTime nowUtc();
    static void setClockOffsetMs(qint64 offset);
    static QString sqlLiteral(const QVariant &value);
    static QString quoteIdentifier(const QString &name);

private:
    class Checkpointer;

    bool createStore(QString *error);
    void loadCatalogue();
    bool indexModified(QString *error);
    void seedReceived();

    sqlite3 *m_db = nullptr;
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::unique_ptr<Statement> m_markChanged; // prepared once: every stored row runs it
    std::unique_ptr<Statement> m_markManyChanged; // the same for a hundred rows
    QStringList m_tables;
    QHash<QString, QVector<Column>> m_columns;
    QString m_schemaText;
    QByteArray m_schemaFile;
    int m_iterations = 10000;
    int m_demoProducts = 300;
};

} // namespace devserver
