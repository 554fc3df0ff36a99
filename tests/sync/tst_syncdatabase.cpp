#include "sync/syncdatabase.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using SqlTest::number;

namespace {

const char *kBrand = "INSERT INTO brands (brand_id, title, created, modified) VALUES (%1, 'B%1', '2024-01-01 00:00:00', '2024-01-01 00:00:00')";

QString brand(int id)
{
    return QString::fromLatin1(kBrand).arg(id);
}

} // namespace

class TestSyncDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(TestEnv::createDatabase());
    }

    void blankTextsAreSkipped()
    {
        QString error;
        QVERIFY(SyncDatabase::multipleQueries({"", "   \n\t", "-- only a comment", brand(1) + ";  "}, true, &error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 1);
    }

    void failingStatementRollsBackTheBatch()
    {
        QString error;
        QVERIFY(!SyncDatabase::multipleQueries({brand(1), "INSERT INTO brands (no_such_column) VALUES (1)", brand(3)},
                                               true, &error));
        QVERIFY2(error.contains("no_such_column"), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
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
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_master WHERE type='index'") >= 12);
        // Views are not part of the wipe.
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='view'"), 1);
    }

    void emptySchemaLeavesNoTables()
    {
        QVERIFY(SyncDatabase::copySchema(QString()));
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','index')"), 0);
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

    void dataCopy()
    {
        QString error;
        QVERIFY2(SyncDatabase::copyData(QJsonArray{brand(1), brand(2)}, &error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
        // An empty page still analyses.
        QVERIFY(SyncDatabase::copyData(QJsonArray()));
        QVERIFY(number("SELECT COUNT(*) FROM sqlite_stat1") > 0);
    }
};

RAVEL_TEST_MAIN(TestSyncDatabase)
#include "tst_syncdatabase.moc"
