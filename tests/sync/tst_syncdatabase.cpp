// The statement runner and the clean copy on the local database: what the
// authorizer lets through, what a failing statement leaves, that applying
// pages fast stores exactly what the statements say, the journal settings of
// every connection, and a clean copy killed half-way.
#include "app/core/database.h"
#include "sync/ravelsynccontroller.h"
#include "sync/countmovements.h"
#include "sync/syncdatabase.h"
#include "sync/localchanges.h"
#include "sync/uploadbatch.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"
#include "common/unsenthistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <signal.h>
#include <sqlite3.h>

using SqlTest::exec;
using SqlTest::number;

namespace {

// The log of the whole run.
std::unique_ptr<LogCapture> g_log;

QString logText() { return g_log->messages().join('\n'); }

// Every row of a table, each cell as its storage class and exact value.
QStringList cells(const QString &table, const QString &connection = QString())
{
    QStringList out;
    QSqlQuery q(connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection));
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SyncDatabase::quoted(table))))
        return {QStringLiteral("unreadable: ") + table};
    const int n = q.record().count();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                row << QStringLiteral("null");
            else if (v.userType() == QMetaType::Double)
                row << QStringLiteral("real:") + QString::number(v.toDouble(), 'g', 17)
                           + (std::signbit(v.toDouble()) ? "-" : "+");
            else if (v.userType() == QMetaType::LongLong || v.userType() == QMetaType::Int)
                row << QStringLiteral("int:") + QString::number(v.toLongLong());
            else if (v.userType() == QMetaType::QByteArray)
                row << QStringLiteral("blob:") + QString::fromLatin1(v.toByteArray().toHex());
            else
                row << QStringLiteral("text:") + v.toString();
        }
        out << row.join('|');
    }
    return out;
}

// A second database, "reference.rvd", that runs statements as the database
// itself reads them, without the runner.
bool openReference(const QByteArray &schema)
{
    {
        QSqlDatabase old = QSqlDatabase::database(QStringLiteral("reference"), false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(QStringLiteral("reference.rvd") + QLatin1String(suffix));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
    db.setDatabaseName(QStringLiteral("reference.rvd"));
    return db.open() && TestEnv::execScript(QStringLiteral("reference"), schema);
}

const char *kBrand = "INSERT INTO brands (brand_id, title, created, modified) VALUES (%1, 'B%1', '2024-01-01 00:00:00', '2024-01-01 00:00:00')";

QString brand(int id)
{
    return QString::fromLatin1(kBrand).arg(id);
}

// The unsent history an upload of `user` up to `ceiling` carries, read
// page by page as the upload reads it (pages of `pageRows`, -1 for one
// message), entries first: "table:key" -> "old>new". `between` runs after
// each page, given its table and its number.
bool readHistoryPages(int user, qint64 ceiling, int pageRows, const std::function<void(const QString &, int)> &between,
                      QHash<QString, QString> *went)
{
    for (const QString table : {"locationhistory", "locationhistoryproducts"}) {
        const QString key = SyncDatabase::keyColumn(table);
        qint64 after = std::numeric_limits<qint64>::min();
        for (int page = 0;; ++page) {
            int rows = 0;
            bool read = true;
            const bool chained = CountMovements::chainUnsent(table, user, ceiling, after, pageRows, [&] {
                QSqlQuery q;
                read = q.prepare(LocalChanges::pageSql(table));
                for (const QVariant &v : QVariantList{user, ceiling, after, pageRows})
                    q.addBindValue(v);
                read = read && q.exec();
                while (read && q.next()) {
                    after = q.value(key).toLongLong();
                    went->insert(QStringLiteral("%1:%2").arg(table).arg(after),
                                 QStringLiteral("%1>%2")
                                     .arg(q.value("old_quantity").toLongLong())
                                     .arg(q.value("new_quantity").toLongLong()));
                    ++rows;
                }
            });
            if (!chained || !read)
                return false;
            if (between)
                between(table, page);
            if (pageRows < 0 || rows < pageRows)
                break;
        }
    }
    return true;
}

} // namespace

class TestSyncDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        g_log = std::make_unique<LogCapture>(LogCapture::Filter{}, false);
    }

    void init()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(Database::configure(QSqlDatabase::database()));
        g_log->clear();
    }

    void cleanup()
    {
        SyncDatabase::settle();
    }

    void blankTextsAreSkipped()
    {
        QString error;
        QVERIFY(SyncDatabase::multipleQueries({"", "   \n\t", "-- only a comment", brand(1) + ";  "}, true, &error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
    }

    void failingStatementRollsBackTheBatch_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown column") << "INSERT INTO brands (no_such_column) VALUES (1)" << "no_such_column";
        // Same text as the first statement: its prepared form fails on the key.
        QTest::newRow("duplicate key") << brand(1) << "UNIQUE";
        QTest::newRow("not a literal") << "INSERT INTO brands (brand_id, title) VALUES (2, 1 +)" << "syntax error";
    }

    void failingStatementRollsBackTheBatch()
    {
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!SyncDatabase::multipleQueries({brand(1), failing, brand(3)}, true, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        // The failing statement and the database's reason are in the log.
        const QString log = logText();
        QVERIFY2(log.contains(failing.left(40)), qPrintable(log));
        QVERIFY2(log.contains("One of the query failed to execute. Error detail: ") && log.contains(reason),
                 qPrintable(log));
        // The connection is usable afterwards and not left in a transaction.
        QVERIFY(SyncDatabase::multipleQueries({brand(4)}, true));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
    }

    void withoutTransactionStopsAtFirstFailure()
    {
        QVERIFY(!SyncDatabase::multipleQueries({brand(1), "INSERT INTO nowhere VALUES (1)", brand(3)}, false));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
    }

    void refusedStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("attach") << QString("ATTACH DATABASE 'other.db' AS other");
        QTest::newRow("pragma") << QString("PRAGMA journal_mode=OFF");
        QTest::newRow("writable_schema") << QString("PRAGMA writable_schema=1");
        QTest::newRow("load_extension") << QString("SELECT load_extension('libevil')");
        QTest::newRow("load_extension in insert") << QString("INSERT INTO brands (title) VALUES (load_extension('x'))");
        QTest::newRow("vacuum into") << QString("VACUUM INTO 'copy.db'");
        QTest::newRow("drop table") << QString("DROP TABLE products");
        QTest::newRow("create table in data") << QString("CREATE TABLE evil (x)");
        QTest::newRow("trigger") << QString("CREATE TRIGGER t AFTER INSERT ON brands BEGIN DELETE FROM products; END");
        QTest::newRow("non-server table") << QString("INSERT INTO securityevents (securityevent_id) VALUES (1)");
        QTest::newRow("schema table") << QString("DELETE FROM sqlite_master");
        QTest::newRow("commit inside batch") << QString("COMMIT");
        QTest::newRow("two statements") << QString("INSERT INTO brands (title) VALUES ('a'); DROP TABLE products");
    }

    void refusedStatements()
    {
        QFETCH(QString, statement);
        QString error;
        QVERIFY(!SyncDatabase::multipleQueries({brand(1), statement}, true, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='products'"), 1);
        QVERIFY(!QFile::exists("copy.db"));
        QVERIFY(!QFile::exists("other.db"));
    }

    void allowedStatements()
    {
        QString error;
        QVERIFY2(SyncDatabase::multipleQueries(
                     {brand(1), brand(2), "REPLACE INTO brands (brand_id, title) VALUES (2, 'two')",
                      "INSERT OR REPLACE INTO brands (brand_id, title) VALUES (3, 'three')",
                      "UPDATE brands SET title='one' WHERE brand_id=1", "DELETE FROM brands WHERE brand_id=3",
                      "INSERT INTO users (user_id, name) VALUES (5, 'u')",
                      "INSERT INTO interactionproducts (interaction_id) VALUES (1)", "ANALYZE;"},
                     true, &error),
                 qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title IN ('one','two')"), 2);
    }

    void boundDeletion()
    {
        QVERIFY(SyncDatabase::multipleQueries({brand(1), brand(2)}, true));
        QVERIFY(SyncDatabase::run({{QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                        .arg(SyncDatabase::quoted("brands"), SyncDatabase::quoted("brand_id")),
                                    {2}}},
                                  true, SyncDatabase::Scope::Data));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
    }

    void serverColumns()
    {
        QVERIFY(SyncDatabase::isServerColumn("products", "product_id"));
        QVERIFY(SyncDatabase::isServerColumn("users", "user_id"));
        QVERIFY(!SyncDatabase::isServerColumn("products", "1=1 OR product_id"));
        QVERIFY(!SyncDatabase::isServerColumn("securityevents", "securityevent_id"));
        QVERIFY(!SyncDatabase::isServerColumn("sqlite_master", "name"));
        QVERIFY(!SyncDatabase::isServerColumn("products; DROP TABLE users", "product_id"));
        QCOMPARE(SyncDatabase::keyColumn("products"), QString("product_id"));
        QCOMPARE(SyncDatabase::quoted("a\"b"), QString("\"a\"\"b\""));
    }

    // Data batches keep the connection open: a query reading on it survives.
    void dataBatchKeepsOpenQueries()
    {
        QVERIFY(SyncDatabase::multipleQueries({brand(1), brand(2), brand(3)}, true));
        QSqlQuery reading(QSqlDatabase::database());
        QVERIFY(reading.exec("SELECT brand_id FROM brands ORDER BY brand_id"));
        QVERIFY(reading.next());
        QCOMPARE(reading.value(0).toInt(), 1);
        QVERIFY(SyncDatabase::multipleQueries({brand(4)}, true));
        QVERIFY(reading.isActive());
        QVERIFY(reading.next());
        QCOMPARE(reading.value(0).toInt(), 2);
    }

    void schemaCopyOfTheSchemaFile()
    {
        QVERIFY(SyncDatabase::multipleQueries({brand(1)}, true));
        QSqlQuery view(QSqlDatabase::database());
        QVERIFY(view.exec("CREATE VIEW brandtitles AS SELECT title FROM brands"));
        QString error;
        QVERIFY2(SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql()), &error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        QVERIFY(number("SELECT COUNT(*) FROM calendar_table") > 7000);
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='interactions'"), 1);
        // Plain indexes are built once the rows are in (the record of local
        // changes, made with the schema, has its own).
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND tbl_name NOT "
                        "LIKE 'ravel\\_%' ESCAPE '\\'"),
                 0);
        QVERIFY2(SyncDatabase::settle(&error), qPrintable(error));
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_master WHERE type='index'") >= 12);
        // Views are not part of the wipe.
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='view'"), 1);
    }

    // A unique index decides what INSERT OR REPLACE replaces: it is there
    // before the rows; a plain index that cannot be built fails the settle.
    void indexesOfACleanCopy()
    {
        QString error;
        QVERIFY2(SyncDatabase::copySchema("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT, code TEXT);"
                                          "CREATE UNIQUE INDEX brands_code ON brands (code);"
                                          " create  index brands_title ON brands (title);"
                                          "CREATE INDEX brands_missing ON brands (nothing)",
                                          &error),
                 qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), 1);
        QVERIFY(SyncDatabase::copyData(QVector<QByteArray>{"INSERT OR REPLACE INTO brands VALUES (1, 'a', 'X')",
                                                           "INSERT OR REPLACE INTO brands VALUES (2, 'b', 'X')"},
                                       &error));
        QCOMPARE(cells("brands"), QStringList{"int:2|text:b|text:X"});
        QVERIFY(!SyncDatabase::settle(&error));
        QVERIFY2(error.contains("nothing"), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), 1);
        // The next settle has nothing left of that copy.
        QVERIFY2(SyncDatabase::settle(&error), qPrintable(error));
    }

    void emptySchemaLeavesNoTables()
    {
        QVERIFY(SyncDatabase::copySchema(QString()));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','index')"), 0);
    }

    // The copy's mark and the wipe wait for the disk: they run on a worker,
    // the mark first, and nothing is wiped when the mark is not written.
    void schemaInBackground_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("failure"); // empty: the copy's schema is in
        const QString schema = QStringLiteral("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);"
                                              "CREATE INDEX brands_title ON brands (title)");
        QTest::newRow("made") << true << schema << QString();
        QTest::newRow("mark not written") << false << schema << QStringLiteral("disk full");
        QTest::newRow("schema refused") << true << QStringLiteral("ATTACH DATABASE 'x.db' AS x") << QStringLiteral("x.db");
    }

    void schemaInBackground()
    {
        QFETCH(bool, marked);
        QFETCH(QString, schema);
        QFETCH(QString, failure);
        QVERIFY(SyncDatabase::multipleQueries({brand(1), brand(2)}, true));
        const QString file = QSqlDatabase::database().databaseName();
        std::atomic<bool> offThread{false};
        std::atomic<int> brandsAtMark{-1};
        const auto mark = [&](QString *error) {
            offThread = QThread::currentThread() != qApp->thread();
            // What the file holds as the mark is written: the old rows still.
            QSqlDatabase seen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mark"));
            seen.setDatabaseName(file);
            if (seen.open()) {
                QSqlQuery q(seen);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM brands")) && q.next())
                    brandsAtMark = q.value(0).toInt();
            }
            seen = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("mark"));
            if (!marked)
                *error = QStringLiteral("disk full");
            return marked;
        };
        bool finished = false;
        bool ok = false;
        QString error;
        SyncDatabase::copySchemaInBackground(schema, mark, this, [&](bool result, const QString &text) {
            finished = true;
            ok = result;
            error = text;
        });
        QVERIFY(SyncDatabase::settling());
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QVERIFY(!SyncDatabase::settling());
        QVERIFY(offThread);
        QCOMPARE(brandsAtMark.load(), 2);
        QCOMPARE(ok, failure.isEmpty());
        QVERIFY2(error.contains(failure), qPrintable(error));
        if (!marked) {
            QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
            return;
        }
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands'"), ok ? 1 : 0);
        if (!ok)
            return;
        // The interface's connection writes into the new schema; its plain
        // index comes with the settle.
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        QVERIFY2(SyncDatabase::copyData(QVector<QByteArray>{"INSERT OR REPLACE INTO brands VALUES (3, 'c')"}, &error),
                 qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands_title'"), 0);
        QVERIFY2(SyncDatabase::settle(&error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands_title'"), 1);
        QCOMPARE(cells("brands"), QStringList{"int:3|text:c"});
    }

    void refusedSchemaStatementKeepsNothingOfTheBatch()
    {
        QString error;
        QVERIFY(!SyncDatabase::copySchema("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);"
                                          "ATTACH DATABASE 'x.db' AS x;",
                                          &error));
        QVERIFY(error.contains("ATTACH") || error.contains("authorized"));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands'"), 0);
    }

    // Pages are analysed once, when the run of pages is settled.
    void dataCopy()
    {
        QString error;
        QVERIFY2(SyncDatabase::copyData(QJsonArray{brand(1), brand(2)}, &error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_stat1'"), 0);
        QVERIFY(SyncDatabase::needsAnalysis());
        QVERIFY(SyncDatabase::settle(&error));
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl='brands'") > 0);
        QVERIFY(!SyncDatabase::needsAnalysis());
        // An empty page still leaves the copy to be analysed.
        QVERIFY(SyncDatabase::copyData(QJsonArray()));
        QVERIFY(SyncDatabase::needsAnalysis());
    }

    // Leaving the relaxed sync (a settled download) makes its rows durable
    // without waiting on this thread for a read another connection holds (a
    // worker reading a large table); the rows stay for every reader after.
    void leavingRelaxedSyncNeverWaitsForAReader()
    {
        QVERIFY(SyncDatabase::multipleQueries({brand(1)}, true));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            other.setDatabaseName(QSqlDatabase::database().databaseName());
            QVERIFY(other.open());
            QSqlQuery reading(other);
            QVERIFY(reading.exec("BEGIN"));
            QVERIFY(reading.exec("SELECT COUNT(*) FROM brands") && reading.next());
            QCOMPARE(reading.value(0).toInt(), 1);

            QVERIFY(Database::setRelaxedSync(true));
            QVERIFY(SyncDatabase::multipleQueries({brand(2), brand(3)}, true));
            sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
            QVERIFY(handle);
            int waits = 0;
            sqlite3_busy_handler(handle, [](void *count, int) { return ++*static_cast<int *>(count), 0; }, &waits);
            const bool left = Database::setRelaxedSync(false);
            // the connection's own wait again: the counter goes with this block
            sqlite3_busy_timeout(handle, 5000);
            QVERIFY(left);
            QCOMPARE(waits, 0);
            QCOMPARE(number("PRAGMA synchronous"), 2); // full

            QVERIFY(reading.exec("SELECT COUNT(*) FROM brands") && reading.next());
            QCOMPARE(reading.value(0).toInt(), 1);
            reading.finish();
            QVERIFY(reading.exec("COMMIT"));
            QVERIFY(reading.exec("SELECT COUNT(*) FROM brands") && reading.next());
            QCOMPARE(reading.value(0).toInt(), 3);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        // With no reader left the log is copied into the file.
        QVERIFY(Database::setRelaxedSync(true));
        QVERIFY(SyncDatabase::multipleQueries({brand(4)}, true));
        QVERIFY(Database::setRelaxedSync(false));
        Database::waitForLogCopy();
        QCOMPARE(QFileInfo(QSqlDatabase::database().databaseName() + "-wal").size(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 4);
    }

    // A savepoint opened outside a transaction holds the write lock from its
    // start: another connection's commit cannot come between a read in it
    // and its first write, which would then fail at once ("database is
    // locked", no wait can help it). Inside a transaction it nests as before.
    void savepointOutsideATransactionHoldsTheWriteLock_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("inside the caller's transaction") << true;
    }

    void savepointOutsideATransactionHoldsTheWriteLock()
    {
        QFETCH(bool, inTransaction);
        QVERIFY(SyncDatabase::multipleQueries({brand(1)}, true));
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QVERIFY(handle);
        if (inTransaction)
            QVERIFY(SyncDatabase::step(handle, "BEGIN IMMEDIATE"));
        bool otherWrote = true;
        QString error;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            other.setDatabaseName(QSqlDatabase::database().databaseName());
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            const bool ok = SyncDatabase::untriggered(handle, "ravel_test", [&] {
                if (!SyncDatabase::step(handle, "SELECT COUNT(*) FROM brands"))
                    return false;
                // Another device's page committed on a worker meanwhile.
                QSqlQuery write(other);
                otherWrote = write.exec(brand(2));
                return SyncDatabase::step(handle, brand(3), {}, &error);
            }, &error);
            QVERIFY2(ok, qPrintable(error));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QVERIFY(!otherWrote);
        if (inTransaction) {
            QVERIFY(!sqlite3_get_autocommit(handle));
            QVERIFY(SyncDatabase::step(handle, "COMMIT"));
        }
        QVERIFY(sqlite3_get_autocommit(handle));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
    }

    // Commits on the interface thread that fill the log (a page of a sync)
    // get it copied into the file, by a worker, while the program runs.
    void aFullLogIsCopiedIntoTheFile()
    {
        const QString path = QSqlDatabase::database().databaseName();
        QVERIFY(exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 before = QFileInfo(path).size();
        QVERIFY(exec("CREATE TABLE filler (b BLOB)"));
        const int pageSize = number("PRAGMA page_size");
        for (int i = 0; i < 12; ++i)
            QVERIFY(exec(QStringLiteral("INSERT INTO filler VALUES (zeroblob(%1))").arg(100 * pageSize)));
        QCOMPARE(number("SELECT COUNT(*) FROM filler"), 12);
        Database::waitForLogCopy();
        QVERIFY(QFileInfo(path).size() >= before + 1000 * pageSize);
        QCOMPARE(number("SELECT SUM(length(b)) FROM filler"), 1200 * pageSize);
    }

    // An insert of literal values stores what the database itself makes of
    // the same text, in every column affinity; other forms run as they are.
    void literalValuesAsTheDatabaseReadsThem_data()
    {
        QTest::addColumn<QStringList>("statements");
        const QString head =
            "INSERT OR REPLACE INTO brands (brand_id, t, i, r, n, b, x) VALUES (%1, %2, %2, %2, %2, %2, %2);";
        const QStringList literals{
            "0", "-0", "007", "-42", "+17", "123456789012345678", "1234567890123456789", "9223372036854775807",
            "-9223372036854775808", "99999999999999999999", "0.1", "-0.0", "1e-5", "-2.5E+3", ".5", "5.",
            "1.7976931348623157e308", "3.14159265358979323846", "49", "4.9000000000000004", "''", "'it''s'",
            "'a;b)(c, d'", "'NULL'", "'Grüße ✓'", "'12'", "' 12 '", "'1e3'", "'0x10'", "NULL", "null", "X'00ff'",
            "x''", "'2024-01-01 00:00:00'", "0x10", "1+2", "upper('x')", "- 5", "TRUE", "CURRENT_DATE", "'a' || 'b'"};
        QStringList all;
        int id = 1;
        for (const QString &literal : literals)
            all << head.arg(id++).arg(literal);
        QTest::newRow("one literal in every column") << all;
        QTest::newRow("spacing, case and quoting")
            << QStringList{"insert  into brands(brand_id,t,i)values(1,'a',2)",
                           "  REPLACE INTO \"brands\" (\"brand_id\", [t], `i`) VALUES ( 2 , 'b' , 3 ) ;  ",
                           "INSERT INTO brands (brand_id, t) VALUES (3, 'c');  -- trailing note",
                           "INSERT INTO brands (brand_id, t) VALUES (4, 'd') /* note */"};
        QTest::newRow("other forms of insert")
            << QStringList{"INSERT INTO brands (brand_id, t) VALUES (1, 'a'), (2, 'b')",
                           "INSERT INTO brands (brand_id, t) SELECT 3, 'c'",
                           "INSERT INTO brands DEFAULT VALUES",
                           "INSERT INTO brands (brand_id, t) VALUES (1, 'z') ON CONFLICT(brand_id) DO UPDATE SET t='y'",
                           "INSERT OR IGNORE INTO brands (brand_id, t) VALUES (2, 'ignored')",
                           "WITH v(a) AS (SELECT 9) INSERT INTO brands (brand_id, t) SELECT a, 'w' FROM v",
                           "INSERT INTO brands VALUES (10, 'all', 1, 2.5, '3', X'01', NULL)"};
        QTest::newRow("same head, other forms between")
            << QStringList{"INSERT INTO brands (brand_id, t) VALUES (1, 'a')",
                           "INSERT INTO brands (brand_id, t) VALUES (2, upper('b'))",
                           "INSERT INTO brands (brand_id, t) VALUES (3, 'c')",
                           "INSERT INTO brands (brand_id, t) VALUES (4, 'd'), (5, 'e')",
                           "INSERT INTO brands (brand_id, t) VALUES (6, 'f'); -- note",
                           "INSERT INTO brands (brand_id, t) VALUES(7, 'g')",
                           "INSERT INTO brands (brand_id, t) VALUES (8, 'h')"};
        QTest::newRow("same insert, other tables between")
            << QStringList{"INSERT INTO brands (brand_id, t) VALUES (1, 'a')", "INSERT INTO users (user_id) VALUES (1)",
                           "INSERT INTO brands (brand_id, t) VALUES (2, 'b')", "INSERT INTO users (user_id) VALUES (2)",
                           "INSERT INTO brands (brand_id, i) VALUES (3, 4)"};
    }

    void literalValuesAsTheDatabaseReadsThem()
    {
        QFETCH(QStringList, statements);
        const QByteArray schema = "CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, t TEXT, i INTEGER, r REAL, "
                                  "n NUMERIC, b BLOB, x);\nCREATE TABLE users (user_id INTEGER PRIMARY KEY, name TEXT);\n";
        QVERIFY(SyncDatabase::copySchema(QString::fromUtf8(schema)));
        QVERIFY(openReference(schema));
        QString error;
        QVERIFY2(SyncDatabase::multipleQueries(statements, true, &error), qPrintable(error));
        for (const QString &statement : qAsConst(statements))
            QVERIFY2(TestEnv::execScript(QStringLiteral("reference"), statement.toUtf8(), &error), qPrintable(error));
        for (const QString &table : {QStringLiteral("brands"), QStringLiteral("users")}) {
            const QStringList expected = cells(table, QStringLiteral("reference"));
            QVERIFY(table != "brands" || !expected.isEmpty());
            QCOMPARE(cells(table), expected);
        }
    }

    // A page's statements read straight from the reply's text are the texts
    // the JSON document holds, and the rest of the reply is the same
    // document with an empty list; a text read that way only where it is
    // plain JSON, else the reply is read as a whole.
    void statementsTakenFromTheText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("taken");
        QTest::newRow("page") << QByteArray("{\"result\":\"success\",\"task\":\"getdata\",\"dbdata\":[\"INSERT INTO \\\"brands\\\" (\\\"brand_id\\\") VALUES (1);\",\"INSERT INTO \\\"brands\\\" (\\\"brand_id\\\") VALUES (2);\"]}") << true;
        QTest::newRow("spacing, other keys after")
            << QByteArray(" {\n \"dbdata\" : [ \"a\" ,\t\"b\" ] ,\r\n \"task\":\"syncdata\", \"todelete\":{\"brands\":[{\"brand_id\":3}]}, "
                          "\"n\":-1.5e3, \"t\":true, \"z\":null, \"s\":\"x\\\"}]\" }\n")
            << true;
        QTest::newRow("empty list") << QByteArray("{\"dbdata\":[],\"task\":\"getdata\"}") << true;
        QTest::newRow("escapes") << QByteArray("{\"dbdata\":[\"q\\\"b\\\\s\\/n\\nr\\rt\\tb\\bf\\f\",\"\\u00e9\\u20AC\\ud83d\\ude00\\u0000\"]}") << true;
        QTest::newRow("UTF-8") << QByteArray("{\"dbdata\":[\"'Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80'\"]}") << true;
        QTest::newRow("escaped key") << QByteArray("{\"db\\u0064ata\":[\"x\"]}") << true;
        QTest::newRow("no list") << QByteArray("{\"result\":\"success\",\"task\":\"getdata\"}") << false;
        QTest::newRow("nested list only") << QByteArray("{\"x\":{\"dbdata\":[\"a\"]}}") << false;
        QTest::newRow("not a list") << QByteArray("{\"dbdata\":\"INSERT\"}") << false;
        QTest::newRow("a number in the list") << QByteArray("{\"dbdata\":[\"a\",1]}") << false;
        QTest::newRow("twice") << QByteArray("{\"dbdata\":[\"a\"],\"dbdata\":[\"b\"]}") << false;
        QTest::newRow("unpaired surrogate") << QByteArray("{\"dbdata\":[\"\\ud83d x\"]}") << false;
        QTest::newRow("bad escape") << QByteArray("{\"dbdata\":[\"\\x\"]}") << false;
        QTest::newRow("control character") << QByteArray("{\"dbdata\":[\"a\nb\"]}") << false;
        QTest::newRow("malformed UTF-8") << QByteArray("{\"dbdata\":[\"\xc3(\"]}") << false;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"dbdata\":[\"\xc0\xaf\"]}") << false;
        QTest::newRow("cut short") << QByteArray("{\"dbdata\":[\"a\",\"b") << false;
        QTest::newRow("a list, not an object") << QByteArray("[{\"dbdata\":[\"a\"]}]") << false;
    }

    void statementsTakenFromTheText()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, taken);
        QByteArray rest = json;
        QVector<QByteArray> statements;
        QCOMPARE(SyncDatabase::takeStatements(&rest, &statements), taken);
        if (!taken) {
            QCOMPARE(rest, json);
            QVERIFY(statements.isEmpty());
            return;
        }
        QJsonParseError error;
        QJsonObject whole = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVector<QByteArray> expected;
        for (const QJsonValue &v : whole.value("dbdata").toArray())
            expected << v.toString().toUtf8();
        QCOMPARE(statements, expected);
        whole.insert("dbdata", QJsonArray());
        QCOMPARE(QJsonDocument::fromJson(rest, &error).object(), whole);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // A NUL in a text, in each form a server may send it, stores the text
    // byte for byte; a NUL anywhere else fails the statement clearly.
    void nulInTexts_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("id");            // the row it writes; 0: the statement fails
        QTest::addColumn<QByteArray>("stored"); // the title's bytes
        const QByteArray nul(1, '\0');
        const QByteArray insert = "INSERT OR REPLACE INTO brands (brand_id, title) VALUES (1, ";
        QTest::newRow("raw, in an insert") << insert + "'a" + nul + "b')" << 1 << "a" + nul + "b";
        QTest::newRow("raw, first and last, quotes")
            << insert + "'" + nul + "it''s" + nul + "')" << 1 << nul + "it's" + nul;
        QTest::newRow("raw, in an update") << "UPDATE brands SET title='x" + nul + "y' WHERE brand_id=0" << 0
                                           << "x" + nul + "y";
        QTest::newRow("char(0)") << insert + "'a'||char(0)||'b')" << 1 << "a" + nul + "b";
        QTest::newRow("char(0) alone") << insert + "char(0))" << 1 << nul;
        QTest::newRow("blob cast to text") << insert + "CAST(X'610062' AS TEXT))" << 1 << "a" + nul + "b";
        QTest::newRow("raw, in a blob literal") << insert + "X'61" + nul + "62')" << -1 << QByteArray();
        QTest::newRow("raw, outside a text") << insert + "'a')" + nul << -1 << QByteArray();
        QTest::newRow("raw, in a name") << "INSERT INTO \"bra" + nul + "nds\" (brand_id) VALUES (1)" << -1
                                        << QByteArray();
    }

    void nulInTexts()
    {
        QFETCH(QByteArray, statement);
        QFETCH(int, id);
        QFETCH(QByteArray, stored);
        QVERIFY(SyncDatabase::multipleQueries({brand(0)}, true));
        QString error;
        const bool applied = SyncDatabase::copyData(QVector<QByteArray>{statement}, &error);
        if (id < 0) {
            QVERIFY(!applied);
            QVERIFY2(error.contains("NUL character"), qPrintable(error));
            QCOMPARE(cells("brands").size(), 1);
            return;
        }
        QVERIFY2(applied, qPrintable(error));
        const QString where = QStringLiteral(" FROM brands WHERE brand_id=%1").arg(id);
        QCOMPARE(SqlTest::scalar("SELECT typeof(title)" + where).toString(), QString("text"));
        QCOMPARE(SqlTest::scalar("SELECT hex(title)" + where).toByteArray(), stored.toHex().toUpper());
        // The same text again through the prepared form of the same insert.
        if (id == 1) {
            QByteArray again = statement;
            again.replace("(1, ", "(2, ");
            QVERIFY2(SyncDatabase::copyData(QVector<QByteArray>{statement, again}, &error), qPrintable(error));
            QCOMPARE(SqlTest::scalar("SELECT hex(title) FROM brands WHERE brand_id=2").toByteArray(),
                     stored.toHex().toUpper());
        }
    }

    // What a server's statement may cost: each of these fails its page with
    // a clear reason and leaves nothing of it.
    void hostileStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("budget"); // ms
        QTest::addColumn<QString>("reason");
        const QString endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) ";
        const QString many = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 3000000) ";
        // A budget far below what the statement takes, or one it never reaches.
        const int small = 200, large = 3600000;
        QTest::newRow("endless recursion")
            << endless + "DELETE FROM brands WHERE brand_id IN (SELECT x FROM c WHERE x < 0)" << small
            << "ran longer than";
        QTest::newRow("three million rows")
            << many + "INSERT INTO brands (brand_id, title) SELECT x + 10, 'r' FROM c" << small << "ran longer than";
        QTest::newRow("three million large rows")
            << many + "INSERT INTO brands (brand_id, title) SELECT x + 10, randomblob(1000) FROM c" << large
            << "may add at most";
        QTest::newRow("huge blob") << "INSERT INTO brands (brand_id, title) VALUES (2, randomblob(900000000))"
                                   << large << "too big";
        QTest::newRow("huge text") << "UPDATE brands SET title=hex(zeroblob(20000000)) WHERE brand_id=1"
                                   << large << "too big";
        QTest::newRow("huge zeroblob") << "INSERT INTO brands (brand_id, title) VALUES (3, zeroblob(40000000))"
                                       << large << "too big";
        // One call of these may run far past any budget: the budget is only
        // looked at between calls.
        const QString longText = "hex(zeroblob(8000000))", longPattern = "hex(zeroblob(4000000))";
        const QStringList unbounded{
            "printf('%.*c%.*c', 2147483647, 'x', 2147483647, 'y')", "format('%2147483647c', 'x')",
            "replace(" + longText + ", " + longPattern + ", 'x')", "instr(" + longText + ", " + longPattern + " || '1')",
            "trim(" + longText + ", " + longPattern + " || '1')", "ltrim(" + longText + ", " + longPattern + " || '1')",
            "rtrim(" + longText + ", " + longPattern + " || '1')", "like(" + longPattern + " || '%1', " + longText + ")",
            "glob(" + longPattern + " || '*1', " + longText + ")", longText + " LIKE '%0%0%0%1'",
            "json_patch('{}', '{}')"};
        for (const QString &call : unbounded)
            QTest::newRow(qPrintable("unbounded call: " + call.left(30)))
                << "INSERT INTO brands (brand_id, title) VALUES (2, " + call + ")" << large << "not authorized";
    }

    void hostileStatements()
    {
        QFETCH(QString, statement);
        QFETCH(int, budget);
        QFETCH(QString, reason);
        const int usual = SyncDatabase::statementBudget();
        SyncDatabase::setStatementBudget(budget);
        QString error;
        const bool applied = SyncDatabase::runPage({{brand(1), {}}, {statement, {}}}, &error);
        SyncDatabase::setStatementBudget(usual);
        QVERIFY(!applied);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        // The limits end with the batch.
        QVERIFY(SyncDatabase::multipleQueries({brand(4)}, true));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
        QVERIFY(exec("UPDATE brands SET title=hex(zeroblob(20000000))"));
        QVERIFY(number("PRAGMA max_page_count") > 1000000);
    }

    // The largest page a server sends applies under the limits: a thousand
    // rows, one of them holding a text of a megabyte.
    void largestPageApplies()
    {
        QVector<QByteArray> rows;
        const QByteArray big(1024 * 1024, 'q');
        for (int i = 1; i <= 1000; ++i)
            rows << QStringLiteral("INSERT OR REPLACE INTO products (product_id, title, sku, price, created, modified) "
                                   "VALUES (%1, 'Product %1', 'SKU-%1', 9.5, '2024-01-01 00:00:00', "
                                   "'2024-01-01 00:00:00')")
                        .arg(i)
                        .toUtf8();
        rows << "UPDATE products SET description='" + big + "' WHERE product_id=7";
        QString error;
        QVERIFY2(SyncDatabase::runPage({}, rows, &error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), 1000);
        QCOMPARE(number("SELECT length(description) FROM products WHERE product_id=7"), big.size());
    }

    // A page of statements each well inside its budget has a total too,
    // the schema's batch included; a whole operation has none.
    void pageTotal_data()
    {
        QTest::addColumn<bool>("schema");
        QTest::newRow("data page") << false;
        QTest::newRow("schema") << true;
    }

    void pageTotal()
    {
        QFETCH(bool, schema);
        const int usual = SyncDatabase::pageBudget();
        SyncDatabase::setPageBudget(200);
        QString error;
        bool applied;
        if (schema) {
            QString text = "CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);";
            for (int i = 0; i < 20000; ++i)
                text += QStringLiteral("CREATE TABLE extra%1 (a, b, c);").arg(i);
            applied = SyncDatabase::copySchema(text, &error);
        } else {
            QVector<SyncDatabase::Statement> page;
            for (int i = 0; i < 10; ++i)
                page.append(SyncDatabase::Statement{
                    "INSERT INTO brands (title) SELECT 'slow' WHERE (WITH RECURSIVE c(n) AS (SELECT 1 UNION "
                    "ALL SELECT n+1 FROM c WHERE n<3000000) SELECT count(*) FROM c) < 0",
                    {}});
            page.append(SyncDatabase::Statement{brand(1), {}});
            applied = SyncDatabase::runPage(page, &error);
        }
        SyncDatabase::setPageBudget(usual);
        QVERIFY(!applied);
        QVERIFY2(error.contains("ran longer than 0.2 s together"), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'extra%'"), 0);
        if (!schema)
            QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        SyncDatabase::settle();
    }

    // The server's plain indexes, built once a clean copy's rows are in, run
    // under the server's limits with the budget of an index build: one that
    // cannot be built fails the settle clearly, and leaves the table
    // writable.
    void serverIndexUnderLimits_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("budget"); // ms, 0 for the default
        QTest::addColumn<QString>("reason");
        QTest::newRow("values too long") << "length(hex(zeroblob(20000000 + brand_id)))" << 3 << 0 << "too big";
        QTest::newRow("too slow") << "length(hex(zeroblob(1000000 + brand_id)))" << 5000 << 100 << "longer than 0.1 s";
    }

    void serverIndexUnderLimits()
    {
        QFETCH(QString, expression);
        QFETCH(int, rows);
        QFETCH(int, budget);
        QFETCH(QString, reason);
        QString error;
        QVERIFY2(SyncDatabase::copySchema("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);"
                                          "CREATE INDEX brands_costly ON brands (" + expression + ");"
                                          "CREATE INDEX brands_title ON brands (title)",
                                          &error),
                 qPrintable(error));
        QVERIFY(exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < %1) "
                                    "INSERT INTO brands SELECT x, 'b' || x FROM c")
                         .arg(rows)));
        QVERIFY(SyncDatabase::copyData(QVector<QByteArray>{}));
        const int usual = SyncDatabase::indexBudget();
        if (budget > 0)
            SyncDatabase::setIndexBudget(budget);
        const bool settled = SyncDatabase::settle(&error);
        SyncDatabase::setIndexBudget(usual);
        QVERIFY(!settled);
        QVERIFY2(error.contains("the server's indexes could not be built") && error.contains(reason), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands_costly'"), 0);
        // The next pages write the table as before.
        QVERIFY2(SyncDatabase::runPage({{"UPDATE brands SET title='again' WHERE brand_id=1", {}}}, &error),
                 qPrintable(error));
        QVERIFY2(SyncDatabase::settle(&error), qPrintable(error));
    }

    // The program's own closing steps run without the statement budget: the
    // analysis, and the indexes under the budget of an index build.
    void closingStepsAreNotLimited()
    {
        QVERIFY(SyncDatabase::copySchema(QStringLiteral("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);"
                                                        "CREATE INDEX brands_title ON brands (title);")));
        QVERIFY(exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 200000) "
                     "INSERT INTO brands SELECT x, hex(randomblob(8)) FROM c"));
        const int budget = SyncDatabase::statementBudget();
        SyncDatabase::setStatementBudget(1);
        QVERIFY(SyncDatabase::copyData(QVector<QByteArray>{}));
        QString error;
        const bool settled = SyncDatabase::settle(&error);
        SyncDatabase::setStatementBudget(budget);
        QVERIFY2(settled, qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='brands_title'"), 1);
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_stat1") > 0);
    }

    // The document parser's reading of a reply refuses what the statements'
    // reader refuses, instead of altering it.
    void malformedJsonStrings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("escapes") << QByteArray("{\"a\":\"q\\\"b\\\\s\\/n\\nr\\rt\\tb\\bf\\f\\u0000\\u00e9\\ud83d\\ude00\"}") << true;
        QTest::newRow("UTF-8, RTL marks") << QByteArray("{\"a\":\"Gr\xc3\xbc\xc3\x9f" "e \xd7\xa9\xe2\x80\x8f \xf0\x9f\x98\x80\"}") << true;
        QTest::newRow("noncharacter") << QByteArray("{\"a\":\"\xef\xbf\xbe\"}") << true;
        QTest::newRow("no strings") << QByteArray("[1, true, null]") << true;
        QTest::newRow("\\x escape") << QByteArray("{\"a\":\"\\x41\"}") << false;
        QTest::newRow("lone high surrogate") << QByteArray("{\"a\":\"\\ud800\"}") << false;
        QTest::newRow("lone low surrogate") << QByteArray("{\"a\":\"\\udc00x\"}") << false;
        QTest::newRow("short \\u") << QByteArray("{\"a\":\"\\u12\"}") << false;
        QTest::newRow("raw control character") << QByteArray("{\"a\":\"a\x01" "b\"}") << false;
        QTest::newRow("raw tab in a key") << QByteArray("{\"a\tb\":1}") << false;
        QTest::newRow("malformed UTF-8") << QByteArray("{\"a\":\"\xc3(\"}") << false;
        QTest::newRow("encoded surrogate") << QByteArray("{\"a\":\"\xed\xa0\x80\"}") << false;
        QTest::newRow("cut short") << QByteArray("{\"a\":\"abc") << false;
    }

    void malformedJsonStrings()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, wellFormed);
        QString error;
        QCOMPARE(SyncDatabase::wellFormedJsonStrings(json, &error), wellFormed);
        QCOMPARE(error.isEmpty(), wellFormed);
    }

    // The clean copy of the schema file and its rows builds the same
    // database as running the same statements directly: rows, tables,
    // indexes; and it ends analysed.
    void cleanCopyBuildsTheSameDatabase()
    {
        QStringList rows;
        for (int i = 1; i <= 300; ++i) {
            rows << QStringLiteral("INSERT OR REPLACE INTO products (product_id, title, sku, gtin, price, status, "
                                   "created, modified) VALUES (%1, 'Frame ''%1'' x', 'SKU-%1', %2, %3, 0, "
                                   "'2024-01-01 00:00:00', '2024-01-01 00:00:00');")
                        .arg(i)
                        .arg(5061000000000LL + i)
                        .arg(QString::number(9.99 + i / 7.0, 'g', 17));
            rows << QStringLiteral("INSERT OR REPLACE INTO transponders (transponder_id, epc, created, modified) "
                                   "VALUES (%1, 'E28011700000%2', '2024-01-01 00:00:00', NULL);")
                        .arg(i)
                        .arg(i, 12, 16, QLatin1Char('0'));
        }
        const QByteArray schema = TestEnv::schemaSql();
        QString error;
        QVERIFY2(SyncDatabase::copySchema(QString::fromUtf8(schema), &error), qPrintable(error));
        for (int page = 0; page < rows.size(); page += 250)
            QVERIFY2(SyncDatabase::copyData(QJsonArray::fromStringList(rows.mid(page, 250)), &error), qPrintable(error));
        QVERIFY2(SyncDatabase::settle(&error), qPrintable(error));

        QVERIFY(openReference(schema));
        QVERIFY(TestEnv::execScript(QStringLiteral("reference"), "BEGIN;\n" + rows.join('\n').toUtf8() + "\nCOMMIT;"));
        // The copy holds the record of local changes besides.
        const QString objects = QStringLiteral("SELECT group_concat(type || ' ' || name || ' ' || IFNULL(sql, ''), "
                                               "char(10)) FROM (SELECT * FROM sqlite_master WHERE name NOT LIKE "
                                               "'sqlite_stat%' AND tbl_name NOT LIKE 'ravel\\_%' ESCAPE '\\' AND "
                                               "name NOT LIKE 'ravel\\_%' ESCAPE '\\' ORDER BY type, name)");
        QCOMPARE(SqlTest::scalar(objects).toString(), SqlTest::scalar(objects, {}, QStringLiteral("reference")).toString());
        QVERIFY(SqlTest::scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index'").toInt() > 0);
        for (const QString &table : SyncDatabase::serverTables())
            QCOMPARE(cells(table), cells(table, QStringLiteral("reference")));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), 300);
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl='transponders'") > 0);
        QCOMPARE(SqlTest::scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // Every connection writes through the log with full sync; a clean copy's
    // own batches commit relaxed, made durable when it is settled, and what
    // else commits meanwhile (a save the person makes) waits for the disk.
    void journalOfEveryConnection()
    {
        QSqlDatabase db = QSqlDatabase::database();
        QCOMPARE(Database::journalMode(db), QString("wal"));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);

        QString workerMode;
        int workerSync = -1;
        bool workerWrote = false;
        QThread *worker = QThread::create([&] {
            QSqlDatabase own = Database::connection();
            workerMode = Database::journalMode(own);
            QSqlQuery q(own);
            if (q.exec("PRAGMA synchronous") && q.next())
                workerSync = q.value(0).toInt();
            // A worker writes while the interface thread holds a read open.
            QSqlQuery write(own);
            workerWrote = write.exec("INSERT INTO brands (brand_id, title) VALUES (77, 'from a worker')");
        });
        QSqlQuery reading(db);
        QVERIFY(reading.exec("SELECT brand_id FROM brands"));
        worker->start();
        QVERIFY(worker->wait(20000));
        delete worker;
        QCOMPARE(workerMode, QString("wal"));
        QCOMPARE(workerSync, 2);
        QVERIFY(workerWrote);
        reading.finish();
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=77"), 1);

        QVERIFY(SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql())));
        QCOMPARE(Database::journalMode(QSqlDatabase::database()), QString("wal"));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
        QVERIFY(SyncDatabase::copyData(QJsonArray{brand(1)}));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
        QVERIFY(SyncDatabase::settle());
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
        QVERIFY(Database::reopenDefault());
        QCOMPARE(Database::journalMode(QSqlDatabase::database()), QString("wal"));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);

        // A sync page does not wait for the disk; the connection is back at
        // full sync after it, whether it applied or not.
        QVERIFY(SyncDatabase::runPage({{brand(2), {}}}));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
        QVERIFY(!SyncDatabase::runPage({{brand(2), {}}}));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=2"), 1);
        QVERIFY(SyncDatabase::settle());
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
    }

    void serverWritesLeaveUnsentRows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("unsent");
        QTest::addColumn<QString>("title"); // the row's title after the batch, empty: no row
        QTest::addColumn<bool>("heldBack");
        const QString replace = "INSERT OR REPLACE INTO brands (brand_id, title) VALUES (1, 'server')";
        const QString update = "UPDATE brands SET title='server' WHERE brand_id=1";
        const QString remove = "DELETE FROM brands WHERE brand_id=1";
        QTest::newRow("replace, unsent") << replace << true << "local" << false;
        QTest::newRow("replace, acknowledged") << replace << false << "server" << false;
        QTest::newRow("update, unsent") << update << true << "local" << false;
        QTest::newRow("update, acknowledged") << update << false << "server" << false;
        QTest::newRow("delete, unsent") << remove << true << "local" << true;
        QTest::newRow("delete, acknowledged") << remove << false << "" << false;
    }

    // The server's statements never overwrite a column changed here and
    // unsent, and record nothing; a row deleted by the server while changed
    // here is held back. Writes of the program's own, on any connection,
    // are recorded with their author.
    void serverWritesLeaveUnsentRows()
    {
        QFETCH(QString, statement);
        QFETCH(bool, unsent);
        QFETCH(QString, title);
        QFETCH(bool, heldBack);
        LocalChanges::setAuthor(4);
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (1, 'before')"));
        QCOMPARE(number("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=1"), 4);
        // A row the server has, changed here or not.
        QVERIFY(LocalChanges::acknowledge({LocalChanges::changeOf("brands", 1)}));
        if (unsent)
            QVERIFY(SqlTest::exec("UPDATE brands SET title='local' WHERE brand_id=1"));

        QVERIFY(SyncDatabase::runPage({SyncDatabase::Statement{statement, {}},
                                       SyncDatabase::Statement{"INSERT INTO brands (brand_id, title) VALUES (2, 'server')", {}}}));
        QCOMPARE(SqlTest::scalar("SELECT title FROM brands WHERE brand_id=1").toString(), title);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=2"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), unsent ? 1 : 0);
        // A skipped server write is marked, once.
        QCOMPARE(LocalChanges::takeHeldBack(), heldBack);
        QVERIFY(!LocalChanges::takeHeldBack());

        // The record is the triggers' alone.
        QVERIFY(!SyncDatabase::runPage({SyncDatabase::Statement{"DELETE FROM ravel_localchanges", {}}}));
        QVERIFY(!SyncDatabase::runPage({SyncDatabase::Statement{
            "INSERT INTO ravel_localchanges (tablename, rowkey) VALUES ('brands', 2)", {}}}));
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), unsent ? 1 : 0);

        // After the batch, writes are recorded again, also on a worker's connection.
        LocalChanges::setAuthor(5);
        QThread *worker = QThread::create([] {
            QSqlDatabase db = Database::connection();
            QSqlQuery q(db);
            q.exec("UPDATE brands SET title='worker' WHERE brand_id=2");
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(number("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=2"), 5);
        LocalChanges::setAuthor(0);
    }


    void quotedRowAsTheDatabaseReadsIt_data()
    {
        QTest::addColumn<QString>("values"); // quote() of each, joined by commas
        QTest::newRow("numbers and null") << "5, -7, 0, 19.5, -0.25, 1e300, 12345678901234, NULL";
        QTest::newRow("texts") << "'a', 'it''s', '', 'x,y', '  spaced  ', 'é'";
        QTest::newRow("blobs") << "X'00FF10', x''";
        QTest::newRow("beyond 64 bits and odd reals") << "9223372036854775807, -9223372036854775808, 0.1, 2.5e-310";
        QTest::newRow("an expression") << "1+2, 'a'||'b'";
    }

    // A row as quote() writes it reads as the statement "SELECT <row>" gives it.
    void quotedRowAsTheDatabaseReadsIt()
    {
        QFETCH(QString, values);
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QStringList quoted;
        for (const QString &v : values.split(QLatin1String(", ")))
            quoted << QStringLiteral("quote(%1)").arg(v);
        const QByteArray text = SqlTest::scalar(QStringLiteral("SELECT %1").arg(quoted.join(QLatin1String("||','||"))))
                                    .toString()
                                    .toUtf8();
        sqlite3_stmt *expected = nullptr;
        QCOMPARE(sqlite3_prepare_v2(handle, QByteArray("SELECT " + text).constData(), -1, &expected, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(expected), SQLITE_ROW);
        SyncDatabase::QuotedRow row(handle);
        QVERIFY(row.read(text));
        QCOMPARE(row.size(), sqlite3_column_count(expected));
        sqlite3_stmt *same = nullptr;
        QCOMPARE(sqlite3_prepare_v2(handle, "SELECT ?1 IS ?2 AND typeof(?1)=typeof(?2)", -1, &same, nullptr), SQLITE_OK);
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row.type(i), sqlite3_column_type(expected, i));
            QCOMPARE(row.integer(i), sqlite3_column_int64(expected, i));
            QCOMPARE(row.bind(same, 1, i), SQLITE_OK);
            QCOMPARE(sqlite3_bind_value(same, 2, sqlite3_column_value(expected, i)), SQLITE_OK);
            QCOMPARE(sqlite3_step(same), SQLITE_ROW);
            QVERIFY2(sqlite3_column_int(same, 0) == 1, qPrintable(QStringLiteral("value %1 of %2").arg(i).arg(QString::fromUtf8(text))));
            sqlite3_reset(same);
        }
        sqlite3_finalize(same);
        sqlite3_finalize(expected);
        QVERIFY(!row.read("1, (")); // no row of values
    }

    void unsentEntryEndsAtTheLocationsTotal_data()
    {
        QTest::addColumn<QString>("between"); // how the location's stock changes between two pages
        QTest::addColumn<int>("total");       // the location's total then
        QTest::addColumn<int>("entry");       // where the first entry ends then
        QTest::addColumn<int>("line");        // where the first line of product 2 ends then
        // What chains then: "page" a page of other rows, "stock" a page of
        // the location's stock rows (product 4 comes at 1), "upload" the
        // upload's read of its rows (what no page met).
        QTest::addColumn<QString>("then");
        QTest::newRow("nothing") << "" << 8 << 8 << 3 << "page";
        QTest::newRow("a page of stock rows") << "page" << 15 << 15 << 3 << "page";
        QTest::newRow("a write here, then a page of stock rows") << "here" << 11 << 11 << 3 << "stock";
        QTest::newRow("a write here, then an upload") << "here" << 10 << 10 << 3 << "upload";
        QTest::newRow("a write on a worker's connection, then a page of stock rows")
            << "worker" << 13 << 13 << 3 << "stock";
        QTest::newRow("a write on a worker's connection, then an upload") << "worker" << 12 << 12 << 3 << "upload";
        // A later movement of product 2 whose count this page has not seen
        // move: the earlier entry and line end where the later ones begin.
        QTest::newRow("a later movement here, then an upload") << "movement" << 8 << 7 << 2 << "upload";
    }

    // The last unsent entry of a location ends at the location's total,
    // whatever changed the stock between two pages that chain it: at the
    // page that meets the stock written, else as the upload reads it.
    void unsentEntryEndsAtTheLocationsTotal()
    {
        QFETCH(QString, between);
        QFETCH(int, total);
        QFETCH(int, entry);
        QFETCH(int, line);
        QFETCH(QString, then);
        LocalChanges::setAuthor(4);
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SyncDatabase::runPage(
            {{"INSERT INTO quantities (quantity_id, owner, status) VALUES (1, 'location', 0)", {}},
             {"INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1)", {}},
             {"INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total) "
              "VALUES (1, 1, 1, 0, 5, 5), (2, 1, 2, 0, 2, 2)",
              {}}}));
        // A movement here: product 2 from 2 to 3, the location from 7 to 8.
        QVERIFY(SqlTest::exec("UPDATE quantityproducts SET untagged=3, total=3 WHERE quantityproduct_id=2"));
        QVERIFY(SqlTest::exec("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, "
                              "new_quantity, variance, cause) VALUES (1, 1, 7, 8, 1, 3)"));
        QVERIFY(SqlTest::exec("INSERT INTO locationhistoryproducts (locationhistoryproduct_id, locationhistory_id, "
                              "product_id, old_quantity, new_quantity, variance) VALUES (1, 1, 2, 2, 3, 1)"));
        const auto brandPage = [](int brand) {
            return SyncDatabase::runPage(
                {{QStringLiteral("INSERT OR REPLACE INTO brands (brand_id, title) VALUES (%1, 'b')").arg(brand), {}}});
        };
        QVERIFY(brandPage(1));
        QCOMPARE(number("SELECT new_quantity FROM locationhistory WHERE locationhistory_id=1"), 8);
        if (between == "here") {
            QVERIFY(SqlTest::exec("UPDATE quantityproducts SET untagged=7, total=7 WHERE quantityproduct_id=1"));
        } else if (between == "worker") {
            QThread *worker = QThread::create([] {
                QSqlQuery q(Database::connection());
                q.exec("UPDATE quantityproducts SET untagged=9, total=9 WHERE quantityproduct_id=1");
            });
            worker->start();
            QVERIFY(worker->wait(30000));
            delete worker;
        } else if (between == "page") {
            QVERIFY(SyncDatabase::runPage({{"INSERT INTO quantityproducts (quantityproduct_id, quantity_id, "
                                            "product_id, tagged, untagged, total) VALUES (3, 1, 3, 0, 7, 7)",
                                            {}}}));
        } else if (between == "movement") {
            QVERIFY(SqlTest::exec("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, "
                                  "new_quantity, variance, cause) VALUES (2, 1, 8, 9, 1, 3)"));
            QVERIFY(SqlTest::exec("INSERT INTO locationhistoryproducts (locationhistoryproduct_id, "
                                  "locationhistory_id, product_id, old_quantity, new_quantity, variance) VALUES (2, 2, "
                                  "2, 3, 4, 1)"));
        }
        QHash<QString, QString> went;
        if (then == "upload") {
            UploadBatch batch;
            QVERIFY(batch.begin(4));
            QVERIFY(readHistoryPages(4, batch.ceiling(), 1000, {}, &went));
            batch.clear();
            QCOMPARE(went.value("locationhistory:1"), QStringLiteral("%1>%2").arg(entry - 1).arg(entry));
            QCOMPARE(went.value("locationhistoryproducts:1"), QStringLiteral("%1>%2").arg(line - 1).arg(line));
        } else if (then == "stock") {
            QVERIFY(SyncDatabase::runPage({{"INSERT INTO quantityproducts (quantityproduct_id, quantity_id, "
                                            "product_id, tagged, untagged, total) VALUES (4, 1, 4, 0, 1, 1)",
                                            {}}}));
        } else {
            QVERIFY(brandPage(2));
        }
        QCOMPARE(number("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=1"), total);
        QCOMPARE(number("SELECT new_quantity FROM locationhistory WHERE locationhistory_id=1"), entry);
        QCOMPARE(number("SELECT new_quantity - old_quantity FROM locationhistory WHERE locationhistory_id=1"), 1);
        QCOMPARE(number("SELECT new_quantity FROM locationhistoryproducts WHERE locationhistoryproduct_id=1"), line);
        QCOMPARE(number("SELECT new_quantity - old_quantity FROM locationhistoryproducts WHERE "
                        "locationhistoryproduct_id=1"),
                 1);
        LocalChanges::setAuthor(0);
    }

    void unsentLinesGoUpChainedPageByPage_data()
    {
        QTest::addColumn<int>("pageRows");  // -1: every row in one message
        QTest::addColumn<QString>("between"); // written here once the first page of lines is read
        QTest::addColumn<QString>("first");   // how product 7's line on the first page goes up
        QTest::addColumn<QString>("last");    // how its line on the last page goes up
        QTest::newRow("one product's lines on two pages") << 100 << "" << "6>7" << "7>8";
        QTest::newRow("a sale here between two pages") << 100 << "sale" << "6>7" << "7>8";
        QTest::newRow("a count moved on a worker's connection between two pages") << 100 << "worker" << "6>7"
                                                                                    << "10>11";
        QTest::newRow("one message") << -1 << "" << "6>7" << "7>8";
    }

    // After a stock edit of every count of a location with more unsent
    // lines than one step chains, each page of the upload goes up chained
    // from the counts as it is read: every line of a product ends where its
    // later lines begin, the last at the count, whichever page they are on,
    // and a line written meanwhile waits above the upload's ceiling.
    void unsentLinesGoUpChainedPageByPage()
    {
        QFETCH(int, pageRows);
        QFETCH(QString, between);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const int products = 1200;
        LocalChanges::setAuthor(4);
        QVERIFY(LocalChanges::ensure());
        // A movement of every product here, from 4 to 5, and a later one of
        // product 7, from 5 to 6, on the last page; then a stock edit of
        // every count: each moves up by 2.
        QVERIFY(UnsentHistory::everyCountMovedHere(products));

        UploadBatch batch;
        QVERIFY(batch.begin(4));
        QHash<QString, QString> went;
        const auto meanwhile = [&](const QString &table, int page) {
            if (table != "locationhistoryproducts" || page != 0)
                return;
            if (between == "sale") {
                QVERIFY(exec("UPDATE quantityproducts SET untagged=untagged-1, total=total-1 WHERE product_id=7"));
                QVERIFY(exec(QStringLiteral("INSERT INTO locationhistory (locationhistory_id, location_id, "
                                            "old_quantity, new_quantity, variance, cause) VALUES (2, 1, %1, %2, -1, 3)")
                                 .arg(products * 7 + 1)
                                 .arg(products * 7)));
                QVERIFY(exec(QStringLiteral("INSERT INTO locationhistoryproducts (locationhistoryproduct_id, "
                                            "locationhistory_id, product_id, old_quantity, new_quantity, variance) "
                                            "VALUES (%1, 2, 7, 8, 7, -1)")
                                 .arg(products + 2)));
            } else if (between == "worker") {
                QThread *worker = QThread::create([] {
                    QSqlQuery q(Database::connection());
                    q.exec("UPDATE quantityproducts SET untagged=untagged+3, total=total+3 WHERE product_id=7");
                });
                worker->start();
                QVERIFY(worker->wait(30000));
                delete worker;
            }
        };
        QVERIFY(readHistoryPages(4, batch.ceiling(), pageRows, meanwhile, &went));
        batch.clear();
        QCOMPARE(went.value("locationhistoryproducts:7"), first);
        QCOMPARE(went.value(QStringLiteral("locationhistoryproducts:%1").arg(products + 1)), last);
        // Every other line ends at its count, and the entry at the location's total.
        for (int p = 1; p <= products; ++p) {
            if (p != 7 && went.value(QStringLiteral("locationhistoryproducts:%1").arg(p)) != "6>7")
                QFAIL(qPrintable(QStringLiteral("line %1 went up as %2")
                                     .arg(p)
                                     .arg(went.value(QStringLiteral("locationhistoryproducts:%1").arg(p)))));
        }
        QCOMPARE(went.value("locationhistory:1"), QStringLiteral("%1>%2").arg(products * 6).arg(products * 7 + 1));
        QCOMPARE(went.size(), products + 2);
        LocalChanges::setAuthor(0);
    }

    void changedColumnsAreRecorded_data()
    {
        QTest::addColumn<QStringList>("local");   // the program's writes after the server's rows
        QTest::addColumn<QString>("row");         // table:key of the entry
        QTest::addColumn<QStringList>("changed"); // its changed columns, {"*"}: every one
        QTest::newRow("one column")
            << QStringList{"UPDATE brands SET title='x' WHERE brand_id=1"} << "brands:1" << QStringList{"title"};
        QTest::newRow("a value written again is no change")
            << QStringList{"UPDATE brands SET title='server', status=2 WHERE brand_id=1"} << "brands:1"
            << QStringList{"status"};
        QTest::newRow("several edits join")
            << QStringList{"UPDATE brands SET title='x' WHERE brand_id=1", "UPDATE brands SET status=2 WHERE brand_id=1",
                           "UPDATE brands SET title='y' WHERE brand_id=1"}
            << "brands:1" << QStringList{"title", "status"};
        QTest::newRow("replace over a server row")
            << QStringList{"INSERT OR REPLACE INTO brands (brand_id, title, description) VALUES (1, 'server', 'd')"}
            << "brands:1" << QStringList{"description"};
        QTest::newRow("new row") << QStringList{"INSERT INTO brands (brand_id, title) VALUES (2, 'new')"} << "brands:2"
                                 << QStringList{"*"};
        QTest::newRow("new row edited")
            << QStringList{"INSERT INTO brands (brand_id, title) VALUES (2, 'new')",
                           "UPDATE brands SET status=2 WHERE brand_id=2"}
            << "brands:2" << QStringList{"*"};
        QTest::newRow("key changed") << QStringList{"UPDATE brands SET brand_id=3 WHERE brand_id=1"} << "brands:3"
                                     << QStringList{"*"};
        QTest::newRow("interaction")
            << QStringList{"UPDATE interactions SET \"end\"='2026-01-01 10:05:00' WHERE interaction_id=1"}
            << "interactions:1" << QStringList{"*"};
        QTest::newRow("interaction's products")
            << QStringList{"INSERT INTO interactionproducts (interactionproduct_id, interaction_id) VALUES (1, 1)"}
            << "interactions:1" << QStringList{"*"};
    }

    // Each entry knows the columns the program's writes changed since the
    // server last took the row: all of them for a row new here, a key that
    // moved, and an interaction, which travels with its products.
    void changedColumnsAreRecorded()
    {
        QFETCH(QStringList, local);
        QFETCH(QString, row);
        QFETCH(QStringList, changed);
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SyncDatabase::runPage(
            {{"INSERT INTO brands (brand_id, title) VALUES (1, 'server')", {}},
             {"INSERT INTO interactions (interaction_id, device_id, start) VALUES (1, 1, '2026-01-01 10:00:00')", {}}}));
        for (const QString &sql : local)
            QVERIFY2(SqlTest::exec(sql), qPrintable(sql));
        const QString table = row.section(':', 0, 0);
        qint64 expected = 0;
        const QStringList columns = SyncDatabase::columns(table);
        for (const QString &column : changed)
            expected |= column == "*" ? -1 : qint64(1) << columns.indexOf(column);
        QCOMPARE(number("SELECT changedcolumns FROM ravel_localchanges WHERE tablename=? AND rowkey=?",
                        {table, row.section(':', 1).toLongLong()}),
                 expected);
    }

    void serverRowMeetsLocalColumns_data()
    {
        QTest::addColumn<QStringList>("local");  // the program's writes to brand 1, the server's row
        QTest::addColumn<QString>("server");     // the server's statement
        QTest::addColumn<QString>("expected");   // title|description|status of brand 1 afterwards
        QTest::addColumn<bool>("heldBack");
        const QString replace = "INSERT OR REPLACE INTO brands (brand_id, title, description, status) "
                                "VALUES (1, 'theirs', 'their text', 1)";
        const QString update = "UPDATE brands SET title='theirs', description='their text', status=1 WHERE brand_id=1";
        const QStringList title{"UPDATE brands SET title='mine' WHERE brand_id=1"};
        QTest::newRow("row replaced") << title << replace << "mine|their text|1" << false;
        QTest::newRow("row updated") << title << update << "mine|their text|1" << false;
        QTest::newRow("server changed other columns only")
            << title << "UPDATE brands SET status=1 WHERE brand_id=1" << "mine|text|1" << false;
        QTest::newRow("several local edits")
            << QStringList{"UPDATE brands SET title='mine' WHERE brand_id=1",
                           "UPDATE brands SET status=2 WHERE brand_id=1"}
            << replace << "mine|their text|2" << false;
        QTest::newRow("row deleted by the server") << title << "DELETE FROM brands WHERE brand_id=1"
                                                   << "mine|text|0" << true;
        // An entry of an older build, which did not know the columns.
        QTest::newRow("changed as a whole")
            << QStringList{"UPDATE brands SET title='mine' WHERE brand_id=1",
                           "UPDATE ravel_localchanges SET changedcolumns=-1"}
            << replace << "mine|text|0" << true;
    }

    // The server's row for a row changed here gives the columns not changed
    // here; the row keeps its entry and change number, to go up with both.
    void serverRowMeetsLocalColumns()
    {
        QFETCH(QStringList, local);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QFETCH(bool, heldBack);
        LocalChanges::setAuthor(4);
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SyncDatabase::runPage({{"INSERT INTO brands (brand_id, title, description) VALUES (1, 'server', 'text')", {}}}));
        for (const QString &sql : local)
            QVERIFY2(SqlTest::exec(sql), qPrintable(sql));
        const qint64 change = LocalChanges::changeOf("brands", 1);
        QVERIFY(change > 0);
        LocalChanges::setAuthor(5); // the sync runs under another login

        QVERIFY(SyncDatabase::runPage({{server, {}}, {"INSERT INTO brands (brand_id, title) VALUES (2, 'other')", {}}}));
        QCOMPARE(SqlTest::scalar("SELECT title || '|' || description || '|' || status FROM brands WHERE brand_id=1")
                     .toString(),
                 expected);
        QCOMPARE(LocalChanges::changeOf("brands", 1), change);
        QCOMPARE(number("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=1"), 4);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localmerges"), 0);
        QCOMPARE(LocalChanges::takeHeldBack(), heldBack);
        LocalChanges::setAuthor(0);
    }

    void serverRowTakesTheKeyOfALocalInsert_data()
    {
        QTest::addColumn<QString>("serverTitle");
        QTest::addColumn<QString>("serverDescription"); // as SQL; ours is ''
        QTest::addColumn<bool>("sent");                 // a message carried ours, its reply lost
        QTest::addColumn<bool>("moved");
        // Another device's row under the same key and creation stamp.
        QTest::newRow("another row") << "theirs" << "''" << false << true;
        QTest::newRow("another row, an empty text as null") << "theirs" << "NULL" << false << true;
        // No message carried ours: a row alike in every column is another
        // device's of the same login.
        QTest::newRow("another row alike ours") << "mine" << "''" << false << true;
        // This device's own upload whose reply went missing: it may be the
        // same row, and the server's gives way for now.
        QTest::newRow("our own upload") << "mine" << "''" << true << false;
        // The server keeps an empty text of a nullable column as NULL.
        QTest::newRow("our own upload, an empty text as null") << "mine" << "NULL" << true << false;
    }

    // A new local row the server never acknowledged keeps its data when a
    // server row arrives under its key: it moves to a free key, with its
    // entry and the unsent rows that refer to it; rows the server sent that
    // refer to that key keep pointing at the server's row.
    void serverRowTakesTheKeyOfALocalInsert()
    {
        QFETCH(QString, serverTitle);
        QFETCH(QString, serverDescription);
        QFETCH(bool, sent);
        QFETCH(bool, moved);
        const char *stamp = "2026-01-01 10:00:00";
        LocalChanges::setAuthor(4);
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SqlTest::exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                             "VALUES (7, 'mine', '%1', '%1')").arg(stamp)));
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, brand_id, title) VALUES (20, 7, 'new product')"));
        const qint64 brandChange = LocalChanges::changeOf("brands", 7);
        if (sent)
            QVERIFY(LocalChanges::markSending({{"brands", {7}}}));
        LocalChanges::setAuthor(5); // the sync runs under another login

        QVERIFY(SyncDatabase::runPage(
            {{QStringLiteral("INSERT OR REPLACE INTO brands (brand_id, title, description, created, modified) VALUES "
                             "(7, '%1', %3, '%2', '%2')")
                  .arg(serverTitle, stamp, serverDescription), {}},
             {"INSERT OR REPLACE INTO products (product_id, brand_id, title) VALUES (9, 7, 'server product')", {}}}));

        QCOMPARE(SqlTest::scalar("SELECT title FROM brands WHERE brand_id=7").toString(), serverTitle);
        QCOMPARE(number("SELECT brand_id FROM products WHERE product_id=9"), 7);
        if (moved) {
            QCOMPARE(SqlTest::scalar("SELECT title FROM brands WHERE brand_id=8").toString(), QString("mine"));
            QCOMPARE(number("SELECT brand_id FROM products WHERE product_id=20"), 8);
            QCOMPARE(LocalChanges::changeOf("brands", 8), brandChange);
            QCOMPARE(LocalChanges::changeOf("brands", 7), 0);
            QCOMPARE(number("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=8"), 4);
            QVERIFY(!LocalChanges::takeHeldBack());
        } else {
            QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
            QCOMPARE(number("SELECT brand_id FROM products WHERE product_id=20"), 7);
            QCOMPARE(LocalChanges::changeOf("brands", 7), brandChange);
            QVERIFY(LocalChanges::takeHeldBack());
        }
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localclashes"), 0);
        // Both local rows still upload, as local inserts.
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges WHERE inserted<>0"), 2);
        LocalChanges::setAuthor(0);
    }

    // Several local inserts taken in one batch, and the references the key
    // names alone do not tell: a shipment's sender and recipient, and the
    // device's own location.
    void severalLocalInsertsMoveApart()
    {
        QVERIFY(LocalChanges::ensure());
        const int place = SessionState::locationId();
        QVERIFY(SqlTest::exec("INSERT INTO locations (location_id, title) VALUES (3, 'shop')"));
        QVERIFY(SqlTest::exec("INSERT INTO locations (location_id, title) VALUES (4, 'store')"));
        QVERIFY(SqlTest::exec("INSERT INTO shipments (shipment_id, sender, recipient) VALUES (1, 3, 4)"));
        SessionState::setLocationId(4);

        QVERIFY(SyncDatabase::runPage({{"INSERT OR REPLACE INTO locations (location_id, title) VALUES (3, 'a')", {}},
                                       {"INSERT OR REPLACE INTO locations (location_id, title) VALUES (4, 'b')", {}},
                                       {"INSERT OR REPLACE INTO locations (location_id, title) VALUES (5, 'c')", {}}}));

        QCOMPARE(SqlTest::scalar("SELECT group_concat(location_id || title, ',') FROM (SELECT * FROM locations "
                                 "ORDER BY location_id)").toString(),
                 QString("3a,4b,5c,6shop,7store"));
        QCOMPARE(SqlTest::scalar("SELECT sender || '>' || recipient FROM shipments").toString(), QString("6>7"));
        QCOMPARE(SqlTest::scalar("SELECT group_concat(rowkey, ',') FROM (SELECT rowkey FROM ravel_localchanges "
                                 "WHERE tablename='locations' ORDER BY rowkey)").toString(), QString("6,7"));
        QCOMPARE(SessionState::locationId(), 7);
        QCOMPARE(SettingsStore::read("location_id").toInt(), 7);
        SessionState::setLocationId(place);
    }


    void movedRowKeepsItsReferences_data()
    {
        QTest::addColumn<QStringList>("local");  // written here, unsent; the taken row has key 5
        QTest::addColumn<QString>("server");     // the server's row under key 5
        QTest::addColumn<QString>("references"); // what the local rows refer to afterwards
        QTest::addColumn<QString>("expected");
        QTest::newRow("quantity variants")
            << QStringList{"INSERT INTO quantities (quantity_id, owner) VALUES (5, 'here')",
                           "INSERT INTO stockinventory (stockinventory_id, scan1quantity_id, scan2quantity_id, "
                           "confirmedquantity_id) VALUES (1, 5, 5, 4)"}
            << "INSERT OR REPLACE INTO quantities (quantity_id, owner) VALUES (5, 'there')"
            << "SELECT scan1quantity_id || ',' || scan2quantity_id || ',' || confirmedquantity_id FROM stockinventory"
            << "6,6,4";
        QTest::newRow("addresses")
            << QStringList{"INSERT INTO addresses (address_id, address1) VALUES (5, 'here')",
                           "INSERT INTO orders (order_id, billingaddress_id, shippingaddress_id) VALUES (1, 5, 5)"}
            << "INSERT OR REPLACE INTO addresses (address_id, address1) VALUES (5, 'there')"
            << "SELECT billingaddress_id || ',' || shippingaddress_id FROM orders" << "6,6";
        // Only a history row whose cause is a sale names an order.
        QTest::newRow("history cause")
            << QStringList{"INSERT INTO orders (order_id, location_id) VALUES (5, 1)",
                           "INSERT INTO locationhistory (locationhistory_id, cause, cause_id) VALUES (1, 3, 5)",
                           "INSERT INTO locationhistory (locationhistory_id, cause, cause_id) VALUES (2, 1, 5)"}
            << "INSERT OR REPLACE INTO orders (order_id, location_id) VALUES (5, 2)"
            << "SELECT group_concat(cause_id, ',') FROM (SELECT cause_id FROM locationhistory ORDER BY 1 DESC)"
            << "6,5";
        QTest::newRow("interaction products")
            << QStringList{"INSERT INTO interactions (interaction_id, device_id, start) VALUES (5, 1, '2026-01-01 10:00:00')",
                           "INSERT INTO interactionproducts (interactionproduct_id, interaction_id) VALUES (1, 5)"}
            << "INSERT OR REPLACE INTO interactions (interaction_id, device_id, start) VALUES (5, 2, '2026-01-01 10:00:00')"
            << "SELECT interaction_id FROM interactionproducts" << "6";
    }

    void movedRowKeepsItsReferences()
    {
        QFETCH(QStringList, local);
        QFETCH(QString, server);
        QFETCH(QString, references);
        QFETCH(QString, expected);
        QVERIFY(LocalChanges::ensure());
        for (const QString &sql : local)
            QVERIFY2(SqlTest::exec(sql), qPrintable(sql));
        QVERIFY(SyncDatabase::runPage({{server, {}}}));
        QCOMPARE(SqlTest::scalar(references).toString(), expected);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localclashes"), 0);
        // An interaction's products come again with the next download.
        QCOMPARE(LocalChanges::takeHeldBack(), server.contains("interactions"));
    }

    void localHistoryKeepsItsOrder_data()
    {
        QTest::addColumn<QList<int>>("taken");    // the keys of the entries the server's rows take
        QTest::addColumn<bool>("apart");          // the second entry is of another location
        QTest::addColumn<QString>("entries");     // key:cause by key afterwards (the server's cause 2)
        QTest::addColumn<QString>("lines");       // each line's entry, by the line's key
        QTest::newRow("the first of two") << QList<int>{1} << false << "1:2,3:1,4:3" << "3,4";
        QTest::newRow("both") << QList<int>{1, 2} << false << "1:2,2:2,3:1,4:3" << "3,4";
        QTest::newRow("the second of two") << QList<int>{2} << false << "1:1,2:2,3:3" << "1,3";
        // Another location's history is listed apart: its entry stays.
        QTest::newRow("the first of two, the second elsewhere") << QList<int>{1} << true << "1:2,2:3,3:1" << "3,2";
    }

    // A location's history is listed by its keys where times are equal: the
    // unsent entries a download's rows displace keep the order they were
    // made in, and their lines go with them.
    void localHistoryKeepsItsOrder()
    {
        QFETCH(QList<int>, taken);
        QFETCH(bool, apart);
        QFETCH(QString, entries);
        QFETCH(QString, lines);
        QVERIFY(LocalChanges::ensure());
        for (const char *sql : {"INSERT INTO locationhistory (locationhistory_id, location_id, cause, cause_id) VALUES "
                                "(1, 1, 1, 7)",
                                apart ? "INSERT INTO locationhistory (locationhistory_id, location_id, cause, cause_id) "
                                        "VALUES (2, 2, 3, 8)"
                                      : "INSERT INTO locationhistory (locationhistory_id, location_id, cause, cause_id) "
                                        "VALUES (2, 1, 3, 8)",
                                "INSERT INTO locationhistoryproducts (locationhistoryproduct_id, locationhistory_id, "
                                "product_id) VALUES (1, 1, 5)",
                                "INSERT INTO locationhistoryproducts (locationhistoryproduct_id, locationhistory_id, "
                                "product_id) VALUES (2, 2, 5)"})
            QVERIFY2(SqlTest::exec(sql), sql);
        QVector<SyncDatabase::Statement> page;
        for (const int key : taken)
            page.append({QStringLiteral("INSERT OR REPLACE INTO locationhistory (locationhistory_id, location_id, cause, "
                                        "cause_id) VALUES (%1, 1, 2, 9)")
                             .arg(key),
                         {}});
        QVERIFY(SyncDatabase::runPage(page));
        QCOMPARE(SqlTest::scalar("SELECT group_concat(locationhistory_id || ':' || cause, ',') FROM (SELECT * FROM "
                                 "locationhistory ORDER BY locationhistory_id)").toString(),
                 entries);
        QCOMPARE(SqlTest::scalar("SELECT group_concat(locationhistory_id, ',') FROM (SELECT * FROM "
                                 "locationhistoryproducts ORDER BY locationhistoryproduct_id)").toString(),
                 lines);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localclashes"), 0);
    }

    // A local insert stays one through later local edits, also an edit by
    // "INSERT OR REPLACE"; a server row the program changes here is none.
    void localInsertsAreKnown()
    {
        QVERIFY(LocalChanges::ensure());
        QVERIFY(SyncDatabase::runPage({{brand(1), {}}}));
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (2, 'new')"));
        QVERIFY(SqlTest::exec("UPDATE brands SET title='edited' WHERE brand_id=2"));
        QVERIFY(SqlTest::exec("INSERT OR REPLACE INTO brands (brand_id, title) VALUES (2, 'replaced')"));
        QVERIFY(SqlTest::exec("INSERT OR REPLACE INTO brands (brand_id, title) VALUES (1, 'replaced')"));
        QCOMPARE(SqlTest::scalar("SELECT group_concat(rowkey || ':' || inserted, ',') FROM (SELECT * FROM "
                                 "ravel_localchanges ORDER BY rowkey)").toString(), QString("1:0,2:1"));
    }

    void olderRecordIsBroughtUpToDate_data()
    {
        QTest::addColumn<bool>("knewInserts");
        QTest::newRow("before local inserts") << false;
        QTest::newRow("before changed columns") << true;
    }

    // A record made by an earlier build learns what it lacks: rows recorded
    // then count as changes of server rows in every column, as they did;
    // later writes are recorded column by column.
    void olderRecordIsBroughtUpToDate()
    {
        QFETCH(bool, knewInserts);
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (3, 'server')"));
        QVERIFY(SqlTest::exec(QStringLiteral("CREATE TABLE ravel_localchanges (change_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, author INTEGER NOT NULL "
                                             "DEFAULT 0, %1UNIQUE (tablename, rowkey))")
                                  .arg(knewInserts ? "inserted INTEGER NOT NULL DEFAULT 0, " : "")));
        QVERIFY(SqlTest::exec(QStringLiteral("CREATE TABLE ravel_localstate (state_id INTEGER PRIMARY KEY CHECK (state_id = 1), "
                                             "user_id INTEGER NOT NULL DEFAULT 0, applying INTEGER NOT NULL DEFAULT 0, "
                                             "heldback INTEGER NOT NULL DEFAULT 0%1)")
                                  .arg(knewInserts ? ", carry INTEGER NOT NULL DEFAULT 0" : "")));
        QVERIFY(SqlTest::exec("CREATE TRIGGER ravel_lc_brands_ai AFTER INSERT ON brands BEGIN "
                              "INSERT INTO ravel_localchanges (tablename, rowkey) VALUES ('brands', NEW.brand_id); END"));
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (1, 'old')"));
        QVERIFY(LocalChanges::ensure());
        QVERIFY(LocalChanges::active());
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (2, 'new')"));
        QVERIFY(SqlTest::exec("UPDATE brands SET title='edited' WHERE brand_id=3"));
        QCOMPARE(SqlTest::scalar("SELECT group_concat(rowkey || ':' || inserted || ':' || changedcolumns, ',') FROM "
                                 "(SELECT * FROM ravel_localchanges ORDER BY rowkey)").toString(),
                 QString("1:0:-1,2:1:-1,3:0:2"));
    }

    // A record whose columns are all there but whose triggers an earlier
    // build wrote otherwise gets this build's triggers; a record of this
    // build keeps its own, untouched.
    void earlierTriggersAreReplaced()
    {
        QVERIFY(LocalChanges::ensure());
        const QString trigger = QStringLiteral("SELECT sql FROM sqlite_master WHERE name='ravel_lc_brands_bi'");
        const QString current = SqlTest::scalar(trigger).toString();
        QVERIFY(!current.isEmpty());
        const QString order = QStringLiteral("SELECT group_concat(rowid || name, ',') FROM (SELECT rowid, name FROM "
                                             "sqlite_master WHERE type='trigger' ORDER BY rowid)");
        const QString placed = SqlTest::scalar(order).toString();
        QVERIFY(LocalChanges::ensure());
        QCOMPARE(SqlTest::scalar(order).toString(), placed);

        QVERIFY(SqlTest::exec("DROP TRIGGER ravel_lc_brands_bi"));
        QVERIFY(SqlTest::exec("CREATE TRIGGER ravel_lc_brands_bi BEFORE INSERT ON brands WHEN 0 BEGIN SELECT 1; END"));
        QVERIFY(LocalChanges::ensure());
        QCOMPARE(SqlTest::scalar(trigger).toString(), current);
    }

    // A clean copy killed between two pages leaves a sound database with
    // the pages before; the next copy starts again from nothing.
    void interruptedCopyStartsAgainFromNothing()
    {
        std::atomic<qint64> child{0};
        std::atomic<int> brands{1500}; // rows the server holds
        const int perPage = 250;
        ScriptedServer server;
        server.on("/syncapi/getschema", [&](const httplib::Request &, httplib::Response &res) {
            QJsonArray pages;
            for (int p = 0; p * perPage < brands; ++p)
                pages.append(QStringLiteral("page/%1").arg(p));
            const QJsonObject reply{{"result", "success"}, {"task", "getschema"}, {"user_id", 1}, {"device_id", 1},
                                    {"dbschema", QString::fromUtf8(TestEnv::schemaSql())}, {"dbrequests", pages}};
            res.set_content(QJsonDocument(reply).toJson().toStdString(), "application/json");
        });
        server.on(R"(/page/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
            const int page = std::stoi(req.matches[1].str());
            if (page == 3 && child > 0)
                ::kill(pid_t(child.load()), SIGKILL);
            QJsonArray rows;
            for (int id = page * perPage + 1; id <= qMin(int(brands), (page + 1) * perPage); ++id)
                rows.append(brand(id));
            const QJsonObject reply{{"result", "success"}, {"task", "getdata"}, {"user_id", 1}, {"device_id", 1},
                                    {"dbdata", rows}};
            res.set_content(QJsonDocument(reply).toJson().toStdString(), "application/json");
        });
        QVERIFY(server.start() > 0);
        {
            QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            settings.setValue("ravelurl", server.baseUrl());
            settings.sync();
        }
        QSqlDatabase::database().close();

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RAVEL_COPY_CHILD", QDir::currentPath());
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(copy.waitForStarted());
        child = copy.processId();
        QVERIFY(copy.waitForFinished(60000));
        QCOMPARE(copy.exitStatus(), QProcess::CrashExit);

        QVERIFY(Database::openDefault());
        QCOMPARE(SqlTest::scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 3 * perPage);

        brands = 400;
        child = 0;
        RavelSyncController c;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("newcopy");
        QVERIFY(done.wait(60000));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 400);
        QCOMPARE(number("SELECT MAX(brand_id) FROM brands"), 400);
        QCOMPARE(SqlTest::scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(Database::journalMode(QSqlDatabase::database()), QString("wal"));
        QCOMPARE(SqlTest::scalar("PRAGMA synchronous").toInt(), 2);
    }
};

// The child of interruptedCopyStartsAgainFromNothing: a clean copy in the
// parent's folders, killed by the parent's server half-way.
int copyChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merovant"));
    QCoreApplication::setApplicationName(QStringLiteral("Ravel"));
    QDir::setCurrent(qEnvironmentVariable("RAVEL_COPY_CHILD"));
    if (!Database::openDefault())
        return 2;
    RavelSyncController c;
    QObject::connect(&c, &RavelSyncController::operationComplete, &app, [] { QCoreApplication::exit(3); });
    c.performOperation(QStringLiteral("newcopy"));
    return app.exec();
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("RAVEL_COPY_CHILD"))
        return copyChild(argc, argv);
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestSyncDatabase tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_syncdatabase.moc"
