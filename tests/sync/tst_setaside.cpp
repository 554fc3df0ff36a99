// Unsent changes the uploader's rights refuse are set aside before an upload:
// which rows each user's rights refuse, that the upload's selection leaves
// them out, and giving one up, which returns the row to the server's
// version or deletes a row the server never had.
#include "app/core/permissions.h"
#include "app/core/database.h"
#include "sync/carriedchanges.h"
#include "sync/localchanges.h"
#include "sync/setaside.h"
#include "sync/uploadbatch.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest/QtTest>

#include <sqlite3.h>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// Admin: every right. Clerk: reads, and reaches location 1 only. Keeper:
// writes at location 2 and products of their own, counts stock. Counter:
// every right but the locations', reading location 1 only.
const char *kFixture = R"SQL(
INSERT INTO users (user_id, name, permissions) VALUES
  (1, 'Admin', '{}'),
  (2, 'Clerk', '{"locations":"restrictedread","products":"read","tags":"read","goodsin":"read","goodsout":"read",
    "planograms":"read","stockchecks":"read","reports":"read","templates":"read","campaigns":"read",
    "displaymode":"read","location_filters":[{"location_id":1}]}'),
  (3, 'Keeper', '{"locations":"restrictedwrite","products":"restrictedwrite","tags":"read","goodsin":"read",
    "goodsout":"read","planograms":"read","stockchecks":"write","reports":"read","templates":"read",
    "campaigns":"read","displaymode":"read","location_filters":[{"location_id":2}]}'),
  (4, 'Counter', '{"locations":"restrictedread","location_filters":[{"location_id":1}]}');
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO products (product_id, sku, title, brand_id, createdby, status) VALUES
  (100, 'KEEP-1', 'Keeper''s frame', 1, 3, 0), (101, 'ADM-1', 'Admin''s frame', 1, 1, 0);
INSERT INTO quantities (quantity_id, owner, status) VALUES (10, 'location', 0), (20, 'location', 0),
  (30, 'shipment', 0), (31, 'shipment', 0);
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Leeds', 10, 0), (2, 'Manchester', 20, 0);
INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total) VALUES
  (11, 10, 100, 4), (21, 20, 100, 5), (301, 30, 100, 1), (311, 31, 100, 1);
INSERT INTO shipments (shipment_id, title, sender, recipient, quantity_id, status) VALUES
  (30, 'Leeds to Manchester', 1, 2, 30, 0), (31, 'Leeds to Leeds', 1, 1, 31, 0);
INSERT INTO locationhistory (locationhistory_id, location_id, cause) VALUES (40, 1, 5), (50, 2, 5);
INSERT INTO locationhistoryproducts (locationhistoryproduct_id, locationhistory_id, product_id) VALUES (41, 40, 100), (51, 50, 100);
INSERT INTO areas (area_id, location_id, title, status) VALUES (5, 1, 'Leeds floor', 0), (6, 2, 'Manchester floor', 0);
INSERT INTO stockchecks (stockcheck_id, location_id, title, status) VALUES (70, 1, 'Leeds check', 0),
  (71, 2, 'Manchester check', 0);
)SQL";

QStringList reasonsOf(const QList<SetAside::Row> &rows, const QString &table, qint64 key)
{
    QStringList out;
    for (const SetAside::Row &row : rows) {
        if (row.table == table && row.key == key)
            out << row.reason;
    }
    return out;
}

// Every entry of the record goes, and the rows return to the fixture.
bool reset()
{
    LocalChanges::setAuthor(0);
    return TestEnv::execScript(QString(), R"SQL(
DELETE FROM ravel_localchanges;
DELETE FROM ravel_localoriginals;
DELETE FROM ravel_localsetaside;
DELETE FROM ravel_localcopies;
DELETE FROM ravel_localunanswered;
UPDATE ravel_localstate SET applying=1;
DELETE FROM brands WHERE brand_id<>1;
INSERT OR IGNORE INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
UPDATE brands SET title='Acme', status=0 WHERE brand_id=1;
UPDATE products SET brand_id=1 WHERE product_id=100;
DELETE FROM devices WHERE device_id=9;
DELETE FROM quantities WHERE quantity_id>=60;
DELETE FROM stockcheckareas;
DELETE FROM stockinventory;
DELETE FROM productinstances;
DELETE FROM quantitytags;
UPDATE locations SET quantity_id=10 WHERE location_id=1;
UPDATE quantityproducts SET total=CASE quantityproduct_id WHEN 11 THEN 4 WHEN 21 THEN 5 ELSE 1 END,
  quantity_id=CASE quantityproduct_id WHEN 11 THEN 10 WHEN 21 THEN 20 WHEN 301 THEN 30 WHEN 311 THEN 31 ELSE quantity_id END;
UPDATE ravel_localstate SET applying=0;
)SQL");
}

// A change made by `user`, as the pages' writes are recorded.
bool writeAs(int user, const QString &sql)
{
    LocalChanges::setAuthor(user);
    const bool ok = exec(sql);
    LocalChanges::setAuthor(0);
    return ok;
}

} // namespace

class TestSetAside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(TestEnv::execScript(QString(), kFixture));
        QVERIFY(LocalChanges::ensure());
    }

    void init() { QVERIFY(reset()); }

    void refusedByRights_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("refusal"); // empty: it goes up

        struct Case
        {
            const char *name;
            int user;
            const char *write;
            const char *table;
            int key;
            const char *refusal;
        };
        const Case cases[] = {
            {"stock at a location within the filters", 3, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=21",
             "quantityproducts", 21, ""},
            {"stock at a location outside them", 3, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=11",
             "quantityproducts", 11, "You do not have access to location 1"},
            {"a shipment's stock with one end within", 3,
             "UPDATE quantityproducts SET total=2 WHERE quantityproduct_id=301", "quantityproducts", 301, ""},
            {"a shipment's stock with neither end within", 3,
             "UPDATE quantityproducts SET total=2 WHERE quantityproduct_id=311", "quantityproducts", 311,
             "You do not have access to location 1"},
            {"a history line of a location outside", 3,
             "UPDATE locationhistoryproducts SET variance=3 WHERE locationhistoryproduct_id=41",
             "locationhistoryproducts", 41, "You do not have access to location 1"},
            {"a history line of a location within", 3,
             "UPDATE locationhistoryproducts SET variance=3 WHERE locationhistoryproduct_id=51",
             "locationhistoryproducts", 51, ""},
            {"a new stock set of a location outside", 3,
             "INSERT INTO quantities (quantity_id, owner) VALUES (60, 'location'); "
             "UPDATE locations SET quantity_id=60 WHERE location_id=1",
             "quantities", 60,
             "You do not have access to location 1. Giving it up also gives up the change that goes with it"},
            {"the user's own product", 3, "UPDATE products SET title='Mine' WHERE product_id=100", "products", 100, ""},
            {"another user's product", 3, "UPDATE products SET title='Theirs' WHERE product_id=101", "products", 101,
             "You do not have the right to change products"},
            {"a brand by a restricted writer", 3, "UPDATE brands SET title='Renamed' WHERE brand_id=1", "brands", 1,
             "You do not have the right to change brands"},
            {"a location within the filters", 3, "UPDATE locations SET title='M' WHERE location_id=2", "locations", 2, ""},
            {"a location outside them", 3, "UPDATE locations SET title='L' WHERE location_id=1", "locations", 1,
             "You do not have the right to change locations"},
            {"a brand by a reader", 2, "INSERT INTO brands (brand_id, title) VALUES (7, 'New')", "brands", 7,
             "You do not have the right to change brands"},
            {"stock by a reader who moves none", 2, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=11",
             "quantityproducts", 11, "You do not have the right to change quantityproducts"},
            {"stock by the administrator", 1, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=11",
             "quantityproducts", 11, ""},
            {"a brand by the administrator", 1, "UPDATE brands SET title='Renamed' WHERE brand_id=1", "brands", 1, ""},
            {"stock moved from a location outside to one within", 3,
             "UPDATE quantityproducts SET quantity_id=20 WHERE quantityproduct_id=11", "quantityproducts", 11,
             "You do not have access to location 1"},
            {"a check's area with the check outside", 3,
             "INSERT INTO stockcheckareas (stockcheckarea_id, stockcheck_id, area_id) VALUES (80, 70, 6)",
             "stockcheckareas", 80, "You do not have access to location 1"},
            {"a check's area with the area outside", 3,
             "INSERT INTO stockcheckareas (stockcheckarea_id, stockcheck_id, area_id) VALUES (81, 71, 5)",
             "stockcheckareas", 81, "You do not have access to location 1"},
            {"a check's area with both within", 3,
             "INSERT INTO stockcheckareas (stockcheckarea_id, stockcheck_id, area_id) VALUES (82, 71, 6)",
             "stockcheckareas", 82, ""},
            {"a stock check within that names stock outside", 3,
             "INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id) VALUES (90, 2, 10)",
             "stockinventory", 90, "You do not have access to location 1"},
            {"a stock check within that names stock within", 3,
             "INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id) VALUES (91, 2, 20)",
             "stockinventory", 91, ""},
        };
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.user << c.write << c.table << c.key << c.refusal;
    }

    // The pages' tests decide: the sections' write right, with the row's
    // product or location for a restricted level, and every location the
    // row belongs to. Only the refused rows are left out of the upload.
    void refusedByRights()
    {
        QFETCH(int, user);
        QFETCH(QString, write);
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(QString, refusal);
        LocalChanges::setAuthor(user);
        QVERIFY(TestEnv::execScript(QString(), write.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(Permissions::loadLevels(user));

        QList<SetAside::Row> rows;
        QVERIFY(SetAside::choose(user, LocalChanges::lastChange(), &rows));
        const QStringList reasons = reasonsOf(rows, table, key);
        QCOMPARE(reasons, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(SetAside::rows(user).size(), rows.size());
        // Another user's report never shows them.
        QVERIFY(SetAside::rows(user == 1 ? 2 : 1).isEmpty());

        // The upload's count and pages leave out exactly the rows set aside.
        const int entries = number("SELECT COUNT(*) FROM ravel_localchanges WHERE tablename=?", {table});
        QVERIFY(entries >= 1);
        const int counted = number(LocalChanges::countSql(table), {user, LocalChanges::lastChange()});
        QCOMPARE(counted, entries - int(reasons.size()));
        QSqlQuery page(QSqlDatabase::database());
        QVERIFY(page.prepare(LocalChanges::pageSql(table)));
        for (const QVariant &v : QVariantList{user, LocalChanges::lastChange(), std::numeric_limits<qint64>::min(), -1})
            page.addBindValue(v);
        QVERIFY(page.exec());
        bool carried = false;
        while (page.next())
            carried = carried || page.value(1).toLongLong() == key;
        QCOMPARE(carried, refusal.isEmpty());
    }

    void mixedTablesInOneUpload_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("writes");
        QTest::addColumn<QStringList>("refused"); // "table key: reason", every row set aside

        QTest::newRow("own and another's product beside stock within and outside")
            << 3
            << "UPDATE products SET title='Mine' WHERE product_id=100; "
               "UPDATE products SET title='Theirs' WHERE product_id=101; "
               "UPDATE quantityproducts SET total=8 WHERE quantityproduct_id IN (11, 21); "
               "UPDATE brands SET title='Renamed' WHERE brand_id=1"
            << QStringList{"brands 1: You do not have the right to change brands",
                           "products 101: You do not have the right to change products",
                           "quantityproducts 11: You do not have access to location 1"};
        QTest::newRow("stock and history lines within and outside beside a brand")
            << 4
            << "UPDATE quantityproducts SET total=8 WHERE quantityproduct_id IN (11, 21, 301); "
               "UPDATE locationhistoryproducts SET variance=2 WHERE locationhistoryproduct_id IN (41, 51); "
               "UPDATE brands SET title='Renamed' WHERE brand_id=1"
            << QStringList{"locationhistoryproducts 51: You do not have access to location 2",
                           "quantityproducts 21: You do not have access to location 2"};
        QTest::newRow("stock moved in from outside beside stock already within")
            << 4
            << "UPDATE quantityproducts SET quantity_id=10 WHERE quantityproduct_id=21; "
               "UPDATE quantityproducts SET total=8 WHERE quantityproduct_id=11"
            << QStringList{"quantityproducts 21: You do not have access to location 2"};
        QTest::newRow("every table by the administrator")
            << 1
            << "UPDATE products SET title='Theirs' WHERE product_id=101; "
               "UPDATE quantityproducts SET total=8 WHERE quantityproduct_id IN (11, 21); "
               "UPDATE locations SET title='L' WHERE location_id=1"
            << QStringList();
    }

    // One upload of several tables, some judged alike for every row and
    // some by each row's location or product: each row gets its own verdict.
    void mixedTablesInOneUpload()
    {
        QFETCH(int, user);
        QFETCH(QString, writes);
        QFETCH(QStringList, refused);
        LocalChanges::setAuthor(user);
        QVERIFY(TestEnv::execScript(QString(), writes.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(Permissions::loadLevels(user));
        QList<SetAside::Row> rows;
        QVERIFY(SetAside::choose(user, LocalChanges::lastChange(), &rows));
        QStringList got;
        for (const SetAside::Row &row : qAsConst(rows))
            got << QStringLiteral("%1 %2: %3").arg(row.table).arg(row.key).arg(row.reason);
        got.sort();
        QCOMPARE(got, refused);
        QCOMPARE(SetAside::rows(user).size(), rows.size());
    }

    // Nothing is set aside while the stored rights are another user's: the
    // server's refusal stays the backstop.
    void rightsOfAnotherUserHoldNothing()
    {
        QVERIFY(writeAs(3, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=11"));
        QVERIFY(Permissions::loadLevels(1));
        QList<SetAside::Row> rows;
        QVERIFY(SetAside::choose(3, LocalChanges::lastChange(), &rows));
        QVERIFY(rows.isEmpty());
        QCOMPARE(number(LocalChanges::countSql("quantityproducts"), {3, LocalChanges::lastChange()}), 1);
        // With the keeper's own rights, it is.
        QVERIFY(Permissions::loadLevels(3));
        QVERIFY(SetAside::choose(3, LocalChanges::lastChange(), &rows));
        QCOMPARE(rows.size(), 1);
        // The right returns: the next choice lets it go up.
        QVERIFY(exec("UPDATE users SET permissions=replace(permissions, '[{\"location_id\":2}]', "
                     "'[{\"location_id\":2},{\"location_id\":1}]') WHERE user_id=3"));
        QVERIFY(Permissions::loadLevels(3));
        QVERIFY(SetAside::choose(3, LocalChanges::lastChange(), &rows));
        QVERIFY(rows.isEmpty());
        QCOMPARE(number(LocalChanges::countSql("quantityproducts"), {3, LocalChanges::lastChange()}), 1);
        QVERIFY(exec("UPDATE users SET permissions=replace(permissions, ',{\"location_id\":1}', '') WHERE user_id=3"));
    }

    void giveUp_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("an edit") << "UPDATE brands SET title='Renamed' WHERE brand_id=1" << 1 << false;
        QTest::newRow("two edits") << "UPDATE brands SET title='Once' WHERE brand_id=1; "
                                      "UPDATE brands SET title='Twice' WHERE brand_id=1"
                                   << 1 << false;
        QTest::newRow("a replacing insert") << "INSERT OR REPLACE INTO brands (brand_id, title) VALUES (1, 'Replaced')"
                                            << 1 << false;
        QTest::newRow("a new row") << "INSERT INTO brands (brand_id, title) VALUES (8, 'Never Sent')" << 8 << true;
        QTest::newRow("a new row edited") << "INSERT INTO brands (brand_id, title) VALUES (8, 'Never Sent'); "
                                             "UPDATE brands SET title='Edited' WHERE brand_id=8"
                                          << 8 << true;
    }

    // Giving up a change set aside returns its row to the server's version,
    // records nothing new, and deletes a row the server never had.
    void giveUp()
    {
        QFETCH(QString, write);
        QFETCH(int, key);
        QFETCH(bool, inserted);
        const QVariantList before = SqlTest::rows("SELECT * FROM brands WHERE brand_id=1").value(0);
        LocalChanges::setAuthor(2);
        QVERIFY(TestEnv::execScript(QString(), write.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(Permissions::loadLevels(2));
        QList<SetAside::Row> rows;
        QVERIFY(SetAside::choose(2, LocalChanges::lastChange(), &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().inserted, inserted);

        QString error;
        // Only its author gives it up.
        QVERIFY(!SetAside::giveUp(3, "brands", key, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(SetAside::giveUp(2, "brands", key, &error), qPrintable(error));
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localoriginals"), 0);
        QVERIFY(SetAside::rows(2).isEmpty());
        if (inserted)
            QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=?", {key}), 0);
        QCOMPARE(SqlTest::rows("SELECT * FROM brands WHERE brand_id=1").value(0), before);
        // Given up once: nothing left to give up.
        QVERIFY(!SetAside::giveUp(2, "brands", key, &error));
    }

    void newRowHoldsItsFollowers_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("root");     // table|key of the new row refused by itself
        QTest::addColumn<QStringList>("held"); // table|key of every row held with it
        QTest::addColumn<QString>("after");    // what giving the root up leaves
        QTest::addColumn<QString>("expected");
        QTest::newRow("a tag row at the keeper's own location names a new item")
            << "INSERT INTO productinstances (productinstance_id, product_id, location_id) VALUES (500, 100, 2); "
               "INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id) VALUES (501, 20, 500)"
            << "productinstances|500" << QStringList{"quantitytags|501"}
            << "SELECT COUNT(*) FROM productinstances WHERE productinstance_id=500 OR productinstance_id IN "
               "(SELECT productinstance_id FROM quantitytags)"
            << "0";
        QTest::newRow("the keeper's own product moved to a new brand")
            << "INSERT INTO brands (brand_id, title) VALUES (7, 'New'); "
               "UPDATE products SET brand_id=7, title='Mine' WHERE product_id=100"
            << "brands|7" << QStringList{"products|100"}
            << "SELECT brand_id FROM products WHERE product_id=100" << "1";
        QTest::newRow("a new check with its new sets and their rows")
            << "INSERT INTO quantities (quantity_id, owner) VALUES (61, 'stockcheckexpected'), (62, 'stockcheckscan1'); "
               "INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, scan1quantity_id) "
               "VALUES (92, 1, 61, 62); "
               "INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total) VALUES "
               "(610, 61, 100, 2), (620, 62, 100, 1)"
            << "stockinventory|92"
            << QStringList{"quantities|61", "quantities|62", "quantityproducts|610", "quantityproducts|620"}
            << "SELECT (SELECT COUNT(*) FROM quantities WHERE quantity_id>=61)+(SELECT COUNT(*) FROM quantityproducts "
               "WHERE quantity_id>=61)+(SELECT COUNT(*) FROM stockinventory)"
            << "0";
    }

    // Rows that refer to a new row set aside (directly or through other
    // new rows, and a new row's own new stock sets) are held with it, the
    // report says what giving it up takes along, and giving it up takes
    // them all.
    void newRowHoldsItsFollowers()
    {
        QFETCH(QString, write);
        QFETCH(QString, root);
        QFETCH(QStringList, held);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        LocalChanges::setAuthor(3);
        QVERIFY(TestEnv::execScript(QString(), write.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(Permissions::loadLevels(3));
        QList<SetAside::Row> rows;
        QVERIFY(SetAside::choose(3, LocalChanges::lastChange(), &rows));
        QStringList chosen;
        for (const SetAside::Row &row : qAsConst(rows))
            chosen << row.table + '|' + QString::number(row.key);
        QStringList all = held;
        all << root;
        all.sort();
        chosen.sort();
        QCOMPARE(chosen, all);
        const QString rootTable = root.section('|', 0, 0);
        const qint64 rootKey = root.section('|', 1).toLongLong();
        const QStringList rootReason = reasonsOf(rows, rootTable, rootKey);
        QCOMPARE(rootReason.size(), 1);
        QVERIFY2(rootReason.first().endsWith(held.size() == 1 ? QString("gives up the change that goes with it")
                                                              : QStringLiteral("gives up the %1 changes that go with it")
                                                                    .arg(held.size())),
                 qPrintable(rootReason.first()));
        // Nothing of it goes up.
        for (const QString &row : held)
            QCOMPARE(number(LocalChanges::countSql(row.section('|', 0, 0)), {3, LocalChanges::lastChange()}), 0);

        QString error;
        QVERIFY2(SetAside::giveUp(3, rootTable, rootKey, &error), qPrintable(error));
        QCOMPARE(scalar(after).toString(), expected);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 0);
        QVERIFY(SetAside::rows(3).isEmpty());
    }

    // A change that goes up is not the user's to give up from the report,
    // and a table the record does not track is refused by name.
    void giveUpRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::newRow("a change that goes up") << "quantityproducts" << 21;
        QTest::newRow("an untracked table") << "ravel_localstate" << 1;
        QTest::newRow("no such row") << "brands" << 99;
    }

    void giveUpRefused()
    {
        QFETCH(QString, table);
        QFETCH(int, key);
        QVERIFY(writeAs(3, "UPDATE quantityproducts SET total=9 WHERE quantityproduct_id=21"));
        QVERIFY(Permissions::loadLevels(3));
        QVERIFY(SetAside::choose(3, LocalChanges::lastChange(), nullptr));
        QString error;
        QVERIFY(!SetAside::giveUp(3, table, key, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(number("SELECT total FROM quantityproducts WHERE quantityproduct_id=21"), 9);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 1);
    }

    void carriedAcrossACopy_data()
    {
        QTest::addColumn<int>("author");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("copy"); // what the fresh copy holds otherwise
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("unsent");
        QTest::newRow("an edit keeps its author and takes the server's other columns")
            << 2 << "UPDATE brands SET title='Mine' WHERE brand_id=1" << "UPDATE brands SET status=2 WHERE brand_id=1"
            << "SELECT title||'|'||status||'|'||(SELECT author||inserted||changedcolumns FROM ravel_localchanges) FROM "
               "brands WHERE brand_id=1"
            << "Mine|2|202" << 1;
        QTest::newRow("a row the server no longer has comes back whole")
            << 3 << "UPDATE brands SET title='Kept' WHERE brand_id=1" << "DELETE FROM brands WHERE brand_id=1"
            << "SELECT title||'|'||(SELECT author||inserted||changedcolumns FROM ravel_localchanges) FROM brands "
               "WHERE brand_id=1"
            << "Kept|30-1" << 1;
        // No message carried it: a row alike under its key is another
        // device's, and ours moves out of its way.
        QTest::newRow("a new row no message carried, alike the server's row under its key, moves")
            << 3 << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"
            << "SELECT group_concat(brand_id>7) FROM (SELECT brand_id FROM brands WHERE title='New' ORDER BY brand_id)"
            << "0,1" << 1;
        QTest::newRow("a new row a message carried that the server holds as it is here is not made again")
            << 3 << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
                    "UPDATE ravel_localchanges SET inserted=2"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"
            << "SELECT COUNT(*) FROM brands WHERE title='New'" << "1" << 0;
        QTest::newRow("a new row a message carried that the server holds with an empty text as NULL is not made again")
            << 3 << "INSERT INTO brands (brand_id, title, description, status) VALUES (8, 'Blank', '', 0); "
                    "UPDATE ravel_localchanges SET inserted=2"
            << "INSERT INTO brands (brand_id, title, description, status) VALUES (8, 'Blank', NULL, 0)"
            << "SELECT COUNT(*) FROM brands WHERE title='Blank'" << "1" << 0;
        QTest::newRow("a new row whose key the server gave another moves, and what refers to it follows")
            << 3 << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
                    "UPDATE products SET brand_id=7 WHERE product_id=100"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0)"
            << "SELECT b.title||'|'||(b.brand_id>7)||'|'||(SELECT title FROM brands WHERE brand_id=7) FROM products p "
               "JOIN brands b ON b.brand_id=p.brand_id WHERE p.product_id=100"
            << "New|1|Other" << 2;
        QTest::newRow("a new row an unfinished upload carried keeps its key over the server's row there")
            << 3 << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
                    "UPDATE ravel_localchanges SET inserted=2"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New, changed since', 0)"
            << "SELECT title||'|'||(SELECT inserted FROM ravel_localchanges)||'|'||(SELECT COUNT(*) FROM brands) "
               "FROM brands WHERE brand_id=7"
            << "New|2|2" << 1;
        QTest::newRow("another device's row is not made again")
            << 3 << "INSERT INTO devices (device_id, title, location_id) VALUES (9, 'Old id', 2)" << "SELECT 1"
            << "SELECT COUNT(*) FROM devices WHERE device_id=9" << "0" << 0;
        QTest::newRow("a change the server holds already leaves nothing unsent")
            << 3 << "UPDATE brands SET title='Same' WHERE brand_id=1" << "UPDATE brands SET title='Same' WHERE brand_id=1"
            << "SELECT title FROM brands WHERE brand_id=1" << "Same" << 0;
    }

    // The unsent changes taken out before a fresh copy are made again over
    // the server's rows once it is in.
    void carriedAcrossACopy()
    {
        QFETCH(int, author);
        QFETCH(QString, write);
        QFETCH(QString, copy);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(int, unsent);
        LocalChanges::setAuthor(author);
        QVERIFY(TestEnv::execScript(QString(), write.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(CarriedChanges::stash(false, true));
        QVERIFY(QFileInfo::exists(CarriedChanges::path()));
        // The copy: the server's rows, nothing of this device's.
        QVERIFY(reset());
        QVERIFY(exec("UPDATE ravel_localstate SET applying=1"));
        QVERIFY(TestEnv::execScript(QString(), copy.toUtf8()));
        QVERIFY(exec("UPDATE ravel_localstate SET applying=0"));

        int made = -1;
        QString error;
        QVERIFY2(CarriedChanges::restore(0, &error, &made), qPrintable(error));
        QCOMPARE(made, unsent == 0 ? 0 : 1 + (unsent > 1 ? 1 : 0));
        QVERIFY(!QFileInfo::exists(CarriedChanges::path()));
        QCOMPARE(scalar(check).toString(), expected);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), unsent);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges WHERE author<>?", {author}), 0);
        QCOMPARE(number("SELECT user_id FROM ravel_localstate"), 0); // the author of later writes is unchanged
    }

    // After the server address was edited the device gets a new id, and
    // the server ties no resend to its uploads before: a new row a message
    // carried whose reply never came is either in the copy, holding what it
    // held here (under its key or another), or new. Never is another
    // device's row under its key taken for it.
    void sentRowsUnderANewDeviceId_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("edit"); // here, after the message left
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("unsent");
        const QString newer = QStringLiteral("UPDATE brands SET title='Newer' WHERE brand_id=7");
        QTest::newRow("stored as it left under its key, changed since: the change goes up on it")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)" << newer
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"
            << "SELECT group_concat(b.brand_id||'/'||b.title)||'|'||c.inserted||'|'||(c.changedcolumns<>-1) FROM brands b "
               "JOIN ravel_localchanges c ON c.rowkey=b.brand_id WHERE b.title LIKE 'New%'"
            << "7/Newer|0|1" << 1;
        QTest::newRow("stored as it left with a blob, changed since")
            << "INSERT INTO brands (brand_id, title, description, status) VALUES (7, 'New', X'00FF', 0)" << newer
            << "INSERT INTO brands (brand_id, title, description, status) VALUES (7, 'New', X'00FF', 0)"
            << "SELECT group_concat(b.brand_id||'/'||b.title||'/'||hex(b.description))||'|'||c.inserted FROM brands b "
               "JOIN ravel_localchanges c ON c.rowkey=b.brand_id WHERE b.title LIKE 'New%'"
            << "7/Newer/00FF|0" << 1;
        QTest::newRow("stored as it left under another key, changed since: it and what names it go there")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
               "UPDATE products SET brand_id=7 WHERE product_id=100"
            << newer << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'New', 0)"
            << "SELECT (SELECT group_concat(brand_id||'/'||title) FROM (SELECT * FROM brands WHERE brand_id IN (7, 8) "
               "ORDER BY brand_id))||'|'||brand_id||'|'||(SELECT COUNT(*) FROM brands WHERE title LIKE 'New%') FROM "
               "products WHERE product_id=100"
            << "7/Other,8/Newer|8|1" << 2;
        QTest::newRow("a batch stored a key up, one changed since: the change goes up on its copy")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'A', 0), (8, 'B', 0)"
            << "UPDATE brands SET description='Since' WHERE brand_id=7"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'A', 0), (9, 'B', 0)"
            << "SELECT group_concat(b.brand_id||'/'||b.title||'/'||IFNULL(b.description, '')||'/'||IFNULL(c.inserted, "
               "'-')) FROM (SELECT * FROM brands WHERE title IN ('A', 'B') ORDER BY brand_id) b LEFT JOIN "
               "ravel_localchanges c ON c.tablename='brands' AND c.rowkey=b.brand_id"
            << "8/A/Since/0,9/B//-" << 1;
        QTest::newRow("a batch stored a key up, each changed since: each change goes up on its copy")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'A', 0), (8, 'B', 0)"
            << "UPDATE brands SET description='Since'||title"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'A', 0), (9, 'B', 0)"
            << "SELECT group_concat(b.brand_id||'/'||b.title||'/'||IFNULL(b.description, '')||'/'||IFNULL(c.inserted, "
               "'-')) FROM (SELECT * FROM brands WHERE title IN ('A', 'B') ORDER BY brand_id) b LEFT JOIN "
               "ravel_localchanges c ON c.tablename='brands' AND c.rowkey=b.brand_id"
            << "8/A/SinceA/0,9/B/SinceB/0" << 2;
        QTest::newRow("a batch stored a key up, new rows naming each: each names its own brand's copy")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'A', 0), (8, 'B', 0)"
            << "INSERT INTO products (product_id, sku, title, brand_id, status) VALUES (200, 'A-1', 'Of A', 7, 0), "
               "(201, 'B-1', 'Of B', 8, 0)"
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'A', 0), (9, 'B', 0)"
            << "SELECT group_concat(p.sku||'/'||p.brand_id||'/'||b.title) FROM (SELECT * FROM products WHERE "
               "product_id>=200 ORDER BY sku) p JOIN brands b ON b.brand_id=p.brand_id"
            << "A-1/8/A,B-1/9/B" << 2;
        QTest::newRow("changed since, another device's row under its key: goes up as new")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)" << newer
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0)"
            << "SELECT (SELECT title FROM brands WHERE brand_id=7)||'|'||b.title||'|'||(b.brand_id>7)||'|'||c.inserted "
               "FROM brands b JOIN ravel_localchanges c ON c.rowkey=b.brand_id WHERE b.title LIKE 'New%'"
            << "Other|Newer|1|1" << 1;
        QTest::newRow("never stored: moves from another device's row under its key")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)" << ""
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0)"
            << "SELECT (SELECT title FROM brands WHERE brand_id=7)||'|'||b.title||'|'||(b.brand_id>7)||'|'||c.inserted "
               "FROM brands b JOIN ravel_localchanges c ON c.rowkey=b.brand_id WHERE b.title='New'"
            << "Other|New|1|1" << 1;
        QTest::newRow("never stored, its key free: goes up as new")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)" << "" << "SELECT 1"
            << "SELECT b.brand_id||'|'||c.inserted FROM brands b JOIN ravel_localchanges c ON c.rowkey=b.brand_id"
            << "7|1" << 1;
        QTest::newRow("stored as it is under its key: nothing to carry")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)" << ""
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"
            << "SELECT COUNT(*) FROM brands WHERE title='New'" << "1" << 0;
        QTest::newRow("stored under another key: what names it names that key")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
               "UPDATE products SET title='Mine', brand_id=7 WHERE product_id=100"
            << ""
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'New', 0)"
            << "SELECT (SELECT group_concat(brand_id) FROM brands WHERE title='New')||'|'||p.title||'|'||p.brand_id||'|'"
               "||(SELECT title FROM brands WHERE brand_id=7) FROM products p WHERE p.product_id=100"
            << "8|Mine|8|Other" << 1;
        QTest::newRow("a new row naming one, both stored under other keys: neither made again")
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0); "
               "INSERT INTO products (product_id, sku, title, brand_id, status) VALUES (200, 'N-1', 'New frame', 7, 0)"
            << ""
            << "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Other', 0), (8, 'New', 0); "
               "INSERT INTO products (product_id, sku, title, brand_id, status) VALUES (200, 'O-1', 'Other frame', 7, 0), "
               "(201, 'N-1', 'New frame', 8, 0)"
            << "SELECT (SELECT group_concat(brand_id) FROM brands WHERE title='New')||'|'||group_concat(product_id||'/'"
               "||brand_id)||'|'||(SELECT title FROM products WHERE product_id=200) FROM products WHERE sku='N-1'"
            << "8|201/8|Other frame" << 0;
    }

    void sentRowsUnderANewDeviceId()
    {
        QFETCH(QString, write);
        QFETCH(QString, edit);
        QFETCH(QString, copy);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(int, unsent);
        // The copy holds the same client: the changes are this server's.
        QVERIFY(exec("INSERT OR REPLACE INTO client (client_id, title, created) VALUES (1, 'Opticians', "
                     "'2020-01-01 00:00:00')"));
        LocalChanges::setAuthor(3);
        QVERIFY(TestEnv::execScript(QString(), write.toUtf8()));
        // The message that carried them left; its reply never came.
        QHash<QString, QList<qint64>> leaving;
        QSqlQuery inserts(QSqlDatabase::database());
        QVERIFY(inserts.exec("SELECT tablename, rowkey FROM ravel_localchanges WHERE inserted=1"));
        while (inserts.next())
            leaving[inserts.value(0).toString()].append(inserts.value(1).toLongLong());
        QString marking;
        QVERIFY2(LocalChanges::markSending(leaving, &marking), qPrintable(marking));
        if (!edit.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), edit.toUtf8()));
        LocalChanges::setAuthor(0);
        QVERIFY(CarriedChanges::stash(false, false));
        QVERIFY(reset());
        QVERIFY(exec("DELETE FROM products WHERE product_id>=200"));
        QVERIFY(exec("UPDATE ravel_localstate SET applying=1"));
        QVERIFY(TestEnv::execScript(QString(), copy.toUtf8()));
        QVERIFY(exec("UPDATE ravel_localstate SET applying=0"));
        QString error;
        QString notice;
        QVERIFY2(CarriedChanges::restore(0, &error, nullptr, &notice), qPrintable(error));
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
        QCOMPARE(scalar(check).toString(), expected);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), unsent);
        QVERIFY(exec("DELETE FROM products WHERE product_id>=200"));
    }

    // A local insert a message carried, the server's count of it heard and
    // the completion's answer lost, that a download brings under another
    // key (the server's key for it) is that row: one row here, what names it
    // names the copy, and only a change made since goes up, on the copy.
    // Anything else stays as it is, and so does a row whose message was
    // never answered: the server may not hold it, and the row alike it may
    // be another device's.
    void sentRowMeetsItsCopy_data()
    {
        QTest::addColumn<QString>("local");    // brand 7 made here and sent, then this
        QTest::addColumn<QString>("download"); // the server's rows that come
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("answered");    // the server counted brand 7
        const QString mine = QStringLiteral("INSERT INTO brands (brand_id, title, status, created, modified) VALUES "
                                            "(8, 'New', 0, '2026-01-01 10:00:00', '2026-01-01 10:00:00')");
        const QString rows = QStringLiteral("SELECT (SELECT group_concat(b.brand_id||'/'||IFNULL(b.description, '')||'/'"
                                            "||IFNULL(c.inserted, '-')) FROM brands b LEFT JOIN ravel_localchanges c ON "
                                            "c.tablename='brands' AND c.rowkey=b.brand_id WHERE b.title='New')||'|'||"
                                            "(SELECT brand_id FROM products WHERE product_id=100)");
        QTest::newRow("unchanged since: nothing left to send")
            << "UPDATE products SET brand_id=7 WHERE product_id=100" << mine << rows << "8//-|8" << true;
        QTest::newRow("the server stamped its audit columns with the user signed in there")
            << "UPDATE products SET brand_id=7 WHERE product_id=100"
            << "INSERT INTO brands (brand_id, title, status, created, createdby, modified, modifiedby) VALUES (8, 'New', "
               "0, '2026-01-01 10:00:00', 9, '2026-01-01 10:00:00', 9)"
            << rows << "8//-|8" << true;
        QTest::newRow("changed since: the change goes up on the copy")
            << "UPDATE brands SET description='Since' WHERE brand_id=7" << mine
            << "SELECT group_concat(b.brand_id||'/'||b.description||'/'||c.inserted||'/'||(c.changedcolumns<>-1)) FROM "
               "brands b JOIN ravel_localchanges c ON c.tablename='brands' AND c.rowkey=b.brand_id WHERE b.title='New'"
            << "8/Since/0/1" << true;
        QTest::newRow("another device's row holds its key meanwhile")
            << "" << mine + "; INSERT INTO brands (brand_id, title, status, created) VALUES (7, 'Other', 0, "
                            "'2026-01-01 10:00:00')"
            << rows << "8//-|1" << true;
        QTest::newRow("the server's row differs: ours stays to go up")
            << "" << "INSERT INTO brands (brand_id, title, status, created, modified) VALUES (8, 'New', 1, "
                     "'2026-01-01 10:00:00', '2026-01-01 10:00:00')"
            << "SELECT group_concat(brand_id||'/'||status) FROM brands WHERE title='New'" << "7/0,8/1" << true;
        QTest::newRow("its message never answered: ours stays to go again")
            << "UPDATE products SET brand_id=7 WHERE product_id=100" << mine << rows << "7//2,8//-|7" << false;
    }

    void sentRowMeetsItsCopy()
    {
        QFETCH(QString, local);
        QFETCH(QString, download);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(bool, answered);
        QVERIFY(reset());
        QVERIFY(writeAs(3, "INSERT INTO brands (brand_id, title, status, created, modified) VALUES (7, 'New', 0, "
                           "'2026-01-01 10:00:00', '2026-01-01 10:00:00')"));
        QString error;
        QVERIFY2(LocalChanges::markSending({{"brands", {7}}}, &error), qPrintable(error));
        if (answered)
            QVERIFY2(LocalChanges::markAnswered({{"brands", {7}}}, &error), qPrintable(error));
        LocalChanges::takeHeldBack();
        if (!local.isEmpty())
            QVERIFY(writeAs(3, local));
        QVERIFY(exec("UPDATE ravel_localstate SET applying=1"));
        QVERIFY(TestEnv::execScript(QString(), (download + ";").toUtf8()));
        QVERIFY(exec("UPDATE ravel_localstate SET applying=0"));
        QVERIFY2(LocalChanges::resolveClashes(&error), qPrintable(error));
        QCOMPARE(scalar(check).toString(), expected);
        // The server's row comes again with the next download, the
        // server's answer to ours with the next upload.
        if (!answered)
            QVERIFY(LocalChanges::takeHeldBack());
        QVERIFY(reset());
    }

    // Two alike new brands of one second, sent and unconfirmed, that the
    // server stored under two keys of its own; the copies come in two
    // downloads. One copy stands for one row: each brand takes its own, and
    // what named the second names the second copy.
    void alikeSentRowsTakeOneCopyEach()
    {
        QVERIFY(reset());
        const QString twin = QStringLiteral("INSERT INTO brands (brand_id, title, status, created, modified) VALUES (%1, "
                                            "'Twin', 0, '2026-01-01 10:00:00', '2026-01-01 10:00:00')");
        QVERIFY(writeAs(3, twin.arg(7) + ", (8, 'Twin', 0, '2026-01-01 10:00:00', '2026-01-01 10:00:00')"));
        QVERIFY(writeAs(3, "UPDATE products SET brand_id=8 WHERE product_id=100"));
        QString error;
        QVERIFY2(LocalChanges::markSending({{"brands", {7, 8}}}, &error), qPrintable(error));
        // The server counted them; the completion's answer was lost.
        QVERIFY2(LocalChanges::markAnswered({{"brands", {7, 8}}}, &error), qPrintable(error));
        for (const int copy : {20, 21}) {
            QVERIFY(exec("UPDATE ravel_localstate SET applying=1"));
            QVERIFY(exec(twin.arg(copy)));
            QVERIFY(exec("UPDATE ravel_localstate SET applying=0"));
            QVERIFY2(LocalChanges::resolveClashes(&error), qPrintable(error));
        }
        QCOMPARE(scalar("SELECT group_concat(brand_id) FROM (SELECT brand_id FROM brands WHERE title='Twin' ORDER BY "
                        "brand_id)")
                     .toString(),
                 QString("20,21"));
        QCOMPARE(number("SELECT brand_id FROM products WHERE product_id=100"), 21);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges WHERE tablename='brands'"), 0);
        QVERIFY(reset());
    }

    // What a sent local insert held before each change here is kept while
    // no reply confirmed it, and only then: with the row itself it holds
    // every version sent, by which a fresh copy under a new device id knows
    // the stored row.
    void sentVersions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("versions");
        QTest::newRow("each version sent") << QStringList{"leave", "edit Newer", "leave", "edit Newest"} << "New,Newer";
        QTest::newRow("changed before it left: none") << QStringList{"edit Newer", "leave"} << "";
        QTest::newRow("refused, then sent again: only what left since")
            << QStringList{"leave", "edit Newer", "refuse", "leave", "edit Newest"} << "Newer";
        QTest::newRow("confirmed: gone by the next upload")
            << QStringList{"leave", "edit Newer", "confirm", "upload"} << "";
        QTest::newRow("confirmed, the key's next local row: only what it held")
            << QStringList{"leave", "edit Newer", "confirm", "again", "leave", "edit Newest"} << "Again";
        QTest::newRow("across a fresh copy under the same device id")
            << QStringList{"leave", "edit Newer", "leave", "edit Newest", "copy"} << "New,Newer";
    }

    void sentVersions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, versions);
        QVERIFY(reset());
        QVERIFY(exec("INSERT OR REPLACE INTO client (client_id, title, created) VALUES (1, 'Opticians', "
                     "'2020-01-01 00:00:00')"));
        QVERIFY(writeAs(3, "INSERT INTO brands (brand_id, title, status) VALUES (7, 'New', 0)"));
        QString error;
        for (const QString &step : qAsConst(steps)) {
            if (step == "leave") {
                QVERIFY2(LocalChanges::markSending({{"brands", {7}}}, &error), qPrintable(error));
            } else if (step.startsWith("edit ")) {
                QVERIFY(writeAs(3, QStringLiteral("UPDATE brands SET title='%1' WHERE brand_id=7").arg(step.mid(5))));
            } else if (step == "refuse") {
                QVERIFY2(LocalChanges::unmarkSending({{"brands", {7}}}, &error), qPrintable(error));
            } else if (step == "confirm") {
                QVERIFY(exec("DELETE FROM ravel_localchanges WHERE tablename='brands' AND rowkey=7"));
            } else if (step == "upload") {
                QList<SetAside::Row> chosen;
                QVERIFY2(SetAside::choose(3, LocalChanges::lastChange(), &chosen, &error), qPrintable(error));
            } else if (step == "again") {
                // The server's delete, and a new local row under the key.
                QVERIFY(TestEnv::execScript(QString(), "UPDATE ravel_localstate SET applying=1; DELETE FROM brands "
                                                       "WHERE brand_id=7; UPDATE ravel_localstate SET applying=0;"));
                QVERIFY(writeAs(3, "INSERT INTO brands (brand_id, title, status) VALUES (7, 'Again', 0)"));
            } else if (step == "copy") {
                QVERIFY(CarriedChanges::stash(false, true));
                QVERIFY(reset());
                QVERIFY(exec("DELETE FROM ravel_localsent"));
                QVERIFY2(CarriedChanges::restore(0, &error), qPrintable(error));
                QCOMPARE(number("SELECT inserted FROM ravel_localchanges WHERE tablename='brands' AND rowkey=7"), 2);
            }
        }
        QCOMPARE(scalar("SELECT IFNULL(group_concat(title), '') FROM (SELECT json_extract(sentrow, '$.title') AS title "
                        "FROM ravel_localsent WHERE tablename='brands' AND rowkey=7 ORDER BY rowid)")
                     .toString(),
                 versions);
        QVERIFY(reset());
    }

    // The rows of the page that follows the one in flight are marked as it
    // is read; the next message keeps the marks of those it carries, gives
    // the others back and marks its own, and a page that never goes leaves
    // its rows new.
    void rowsMarkedAhead_data()
    {
        QTest::addColumn<QList<qint64>>("ahead");
        QTest::addColumn<QList<qint64>>("carried");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("inserted");
        const QList<qint64> both{7, 8};
        QTest::newRow("marked as read") << both << QList<qint64>() << "" << "7/2,8/2,9/1";
        QTest::newRow("the next message carries them") << both << both << "left" << "7/2,8/2,9/1";
        QTest::newRow("carried, then refused: new again") << both << both << "refused" << "7/1,8/1,9/1";
        QTest::newRow("the next message carries some and others")
            << both << QList<qint64>{8, 9} << "left" << "7/1,8/2,9/2";
        QTest::newRow("no message follows") << both << QList<qint64>() << "drop" << "7/1,8/1,9/1";
        QTest::newRow("a message without rows follows") << both << QList<qint64>() << "left" << "7/1,8/1,9/1";
        QTest::newRow("a new upload") << both << QList<qint64>() << "clear" << "7/1,8/1,9/1";
        QTest::newRow("read again for another page") << both << QList<qint64>() << "ahead 9" << "7/1,8/1,9/2";
    }

    void rowsMarkedAhead()
    {
        QFETCH(QList<qint64>, ahead);
        QFETCH(QList<qint64>, carried);
        QFETCH(QString, then);
        QFETCH(QString, inserted);
        QVERIFY(reset());
        for (const int key : {7, 8, 9})
            QVERIFY(writeAs(3, QStringLiteral("INSERT INTO brands (brand_id, title, status) VALUES (%1, 'New', 0)")
                                   .arg(key)));
        UploadBatch batch;
        QString error;
        QVERIFY2(batch.markAhead("brands", ahead, &error), qPrintable(error));
        batch.startMessage();
        for (const qint64 key : qAsConst(carried))
            batch.carry("brands", key, LocalChanges::changeOf("brands", key));
        if (then == "left" || then == "refused")
            QVERIFY2(batch.left(&error), qPrintable(error));
        if (then == "refused")
            QVERIFY2(batch.refused(true, &error), qPrintable(error));
        else if (then == "drop")
            QVERIFY2(batch.dropAhead(&error), qPrintable(error));
        else if (then == "clear")
            batch.clear();
        else if (then == "ahead 9")
            QVERIFY2(batch.markAhead("brands", {9}, &error), qPrintable(error));
        QCOMPARE(scalar("SELECT group_concat(rowkey||'/'||inserted) FROM (SELECT rowkey, inserted FROM "
                        "ravel_localchanges WHERE tablename='brands' AND rowkey IN (7, 8, 9) ORDER BY rowkey)")
                     .toString(),
                 inserted);
        QVERIFY(reset());
    }

    // A carry file is never lost and never made again in another server's
    // data: one that cannot be read, or whose client row is not the fresh
    // copy's, goes where damaged files go; after an edited server address
    // the same client row lets it through; one left by a copy that did not
    // finish stays as it is for the next. An empty one (a stash a kill cut
    // short) holds nothing: it goes, with nothing to tell.
    void carryFileKeptAside_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("aside");
        QTest::addColumn<bool>("carried"); // its change made again
        QTest::newRow("unreadable") << "unreadable" << true << false;
        QTest::newRow("another client in the copy") << "another client" << true << false;
        QTest::newRow("address edited, same client") << "same client" << false << true;
        QTest::newRow("address edited, no client to compare") << "no client" << true << false;
        QTest::newRow("the last copy did not finish") << "pending" << false << true;
        QTest::newRow("empty, a stash cut short") << "empty" << false << false;
    }

    // Before a fresh copy with nothing recorded (a first login) the stash
    // writes nothing: a commit there waits for the disk on the interface
    // thread while the copy's reply is written out. A half-done
    // application is still ended.
    void stashWithNothingRecorded_data()
    {
        QTest::addColumn<int>("applying");
        QTest::addColumn<bool>("writes");
        QTest::newRow("nothing recorded") << 0 << false;
        QTest::newRow("an application left half done") << 1 << true;
    }

    void stashWithNothingRecorded()
    {
        QFETCH(int, applying);
        QFETCH(bool, writes);
        QVERIFY(exec(QString("UPDATE ravel_localstate SET applying=%1").arg(applying)));
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 0);
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QVERIFY(handle);
        const int before = sqlite3_total_changes(handle);
        QString error;
        QVERIFY2(CarriedChanges::stash(false, true, &error), qPrintable(error));
        QCOMPARE(sqlite3_total_changes(handle) != before, writes);
        QCOMPARE(number("SELECT applying FROM ravel_localstate"), 0);
        QVERIFY(!QFileInfo::exists(CarriedChanges::path()));
    }

    void carryFileKeptAside()
    {
        QFETCH(QString, how);
        QFETCH(bool, aside);
        QFETCH(bool, carried);
        const QString file = CarriedChanges::path();
        QDir dir = QFileInfo(file).absoluteDir();
        const QString pattern = QFileInfo(file).fileName() + ".*.damaged";
        for (const QString &old : dir.entryList({pattern}, QDir::Files))
            QVERIFY(dir.remove(old));
        QVERIFY(exec("DELETE FROM client"));
        if (how != "no client")
            QVERIFY(exec("INSERT INTO client (client_id, title, created) VALUES (1, 'Opticians', '2020-01-01 00:00:00')"));
        if (how == "unreadable") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database at all");
        } else if (how == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(writeAs(3, "UPDATE brands SET title='Carried' WHERE brand_id=1"));
            QVERIFY(CarriedChanges::stash(false, how == "another client" || how == "pending"));
        }
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray stashed = before.readAll();
        before.close();

        if (how == "pending") {
            // The copy's wipe took the database's note of what it stashed;
            // an edit saved in the copy that did not finish.
            QVERIFY(exec("DROP TABLE ravel_carried"));
            QVERIFY(writeAs(3, "UPDATE brands SET title='Later' WHERE brand_id=1"));
            QVERIFY(CarriedChanges::stash(true, true));
            QFile after(file);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), stashed);
        }
        // The copy.
        QVERIFY(reset());
        if (how == "another client")
            QVERIFY(exec("UPDATE client SET client_id=2"));
        QString notice;
        QVERIFY(CarriedChanges::restore(0, nullptr, nullptr, &notice));
        QVERIFY(!QFileInfo::exists(file));
        const QStringList kept = dir.entryList({pattern}, QDir::Files);
        QCOMPARE(kept.size(), aside ? 1 : 0);
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), carried ? 1 : 0);
        // What was saved in the copy that did not finish comes after what it carried.
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=1").toString(),
                 QString(!carried ? "Acme" : how == "pending" ? "Later" : "Carried"));
        // The user hears where the changes are.
        QCOMPARE(notice.isEmpty(), !aside);
        if (aside) {
            QVERIFY2(notice.contains(kept.first()), qPrintable(notice));
            QFile keptFile(dir.filePath(kept.first()));
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            QCOMPARE(keptFile.readAll(), stashed);
        }
    }

    // The program ends while the two carry files of a copy that did not
    // finish are made again, between the first and the second: the next
    // copy carries them again, and the later edit still wins over the
    // earlier.
    void killBetweenTwoCarryFiles()
    {
        QVERIFY(reset());
        QVERIFY(exec("DELETE FROM client"));
        QVERIFY(exec("INSERT INTO client (client_id, title, created) VALUES (1, 'Opticians', '2020-01-01 00:00:00')"));
        QVERIFY(writeAs(3, "UPDATE brands SET title='Carried' WHERE brand_id=1"));
        QVERIFY(CarriedChanges::stash(false, true));
        // The copy's wipe (its note of what was stashed goes with the
        // database), then an edit saved in the copy that did not finish.
        QVERIFY(exec("DROP TABLE ravel_carried"));
        QVERIFY(writeAs(3, "UPDATE brands SET title='Later' WHERE brand_id=1"));
        QVERIFY(CarriedChanges::stash(true, true));
        const QString first = CarriedChanges::path();
        const QString second = first + ".2";
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
        // The second file's writes fail as it is made again, as a kill
        // leaves them undone: a table of it damaged for that run only.
        QFile secondFile(second);
        QVERIFY(secondFile.open(QIODevice::ReadOnly));
        const QByteArray intact = secondFile.readAll();
        secondFile.close();
        {
            QSqlDatabase damaged = QSqlDatabase::addDatabase("QSQLITE", "damaged");
            damaged.setDatabaseName(second);
            QVERIFY(damaged.open());
            QSqlQuery q(damaged);
            QVERIFY(q.exec("DROP TABLE IF EXISTS checkseen"));
            QVERIFY(q.exec("CREATE TABLE checkseen (stockinventory_id INTEGER)"));
            damaged.close();
        }
        QSqlDatabase::removeDatabase("damaged");
        QVERIFY(exec("SELECT 1 FROM ravel_localcheckseen LIMIT 0"));
        QVERIFY(exec("DROP TABLE ravel_carried"));
        QVERIFY(reset());
        QVERIFY(!CarriedChanges::restore(0));
        // The program starts again with its files as the kill left them,
        // and the next login copies again.
        QVERIFY(secondFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(secondFile.write(intact), qint64(intact.size()));
        secondFile.close();
        QVERIFY(CarriedChanges::stash(true, true));
        QVERIFY(exec("DROP TABLE IF EXISTS ravel_carried"));
        QVERIFY(reset());
        QString error;
        QVERIFY2(CarriedChanges::restore(0, &error), qPrintable(error));
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=1").toString(), QString("Later"));
        for (const QString &file : {first, second, first + ".3"})
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(reset());
    }

    void manyCarryFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("killedAt"); // the file whose replay a kill cuts; 0: none
        QTest::newRow("10 files") << 10 << 0;
        QTest::newRow("11 files") << 11 << 0;
        QTest::newRow("14 files, a kill at the 13th") << 14 << 13;
        QTest::newRow("14 files, a kill at the 1st") << 14 << 1;
    }

    // A device that failed its fresh copy many times holds one carry file
    // per attempt: every change of each is made again, the newest last,
    // and a kill while they are made leaves none made.
    void manyCarryFiles()
    {
        QFETCH(int, files);
        QFETCH(int, killedAt);
        QVERIFY(reset());
        QVERIFY(exec("DELETE FROM client"));
        QVERIFY(exec("INSERT INTO client (client_id, title, created) VALUES (1, 'Opticians', '2020-01-01 00:00:00')"));
        QStringList paths;
        for (int i = 1; i <= files; ++i) {
            // What was saved in the copy before this one, which did not finish.
            QVERIFY(writeAs(3, QString("UPDATE brands SET title='Edit %1' WHERE brand_id=1").arg(i)));
            QVERIFY(writeAs(3, QString("INSERT INTO brands (brand_id, title, status) VALUES (%1, 'Brand %2', 0)")
                                   .arg(1000 + i)
                                   .arg(i)));
            QVERIFY(CarriedChanges::stash(i > 1, true));
            paths << (i == 1 ? CarriedChanges::path() : CarriedChanges::path() + QString(".%1").arg(i));
            QVERIFY2(QFileInfo::exists(paths.last()), qPrintable(paths.last()));
            // The copy's wipe, its note of what was stashed gone with it.
            QVERIFY(exec("DROP TABLE ravel_carried"));
            QVERIFY(reset());
        }
        if (killedAt > 0) {
            // The file's writes fail as it is made again, as a kill leaves
            // them undone: a table of it damaged for that run only.
            QFile killed(paths.at(killedAt - 1));
            QVERIFY(killed.open(QIODevice::ReadOnly));
            const QByteArray intact = killed.readAll();
            killed.close();
            {
                QSqlDatabase damaged = QSqlDatabase::addDatabase("QSQLITE", "damaged");
                damaged.setDatabaseName(killed.fileName());
                QVERIFY(damaged.open());
                QSqlQuery q(damaged);
                QVERIFY(q.exec("DROP TABLE IF EXISTS checkseen"));
                QVERIFY(q.exec("CREATE TABLE checkseen (stockinventory_id INTEGER)"));
                damaged.close();
            }
            QSqlDatabase::removeDatabase("damaged");
            QVERIFY(!CarriedChanges::restore(0));
            // None made, every file kept.
            QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=1").toString(), QString("Acme"));
            QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id>1000"), 0);
            QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 0);
            for (const QString &file : qAsConst(paths))
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // The program starts again with its files as the kill left
            // them, and the next login copies again.
            QVERIFY(killed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(killed.write(intact), qint64(intact.size()));
            killed.close();
            QVERIFY(CarriedChanges::stash(true, true));
            QVERIFY(exec("DROP TABLE IF EXISTS ravel_carried"));
            QVERIFY(reset());
        }
        QString error;
        QVERIFY2(CarriedChanges::restore(0, &error), qPrintable(error));
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=1").toString(), QString("Edit %1").arg(files));
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id>1000"), files);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id>1000 AND title='Brand '||(brand_id-1000)"), files);
        // Each a change to send, under its author.
        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges WHERE tablename='brands' AND author=3"), files + 1);
        for (const QString &file : qAsConst(paths))
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(number("SELECT COUNT(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"), 0);
        QVERIFY(reset());
    }
};

RAVEL_TEST_MAIN(TestSetAside)
#include "tst_setaside.moc"
