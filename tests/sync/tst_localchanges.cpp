// Each column of an unsent change is the user's who wrote it last, whatever
// order SQLite runs the record's after-triggers in, and in a record a build
// before made (its state without the row a shared write is under, its
// triggers of other text).
#include "app/core/database.h"
#include "sync/localchanges.h"
#include "sync/rowidentity.h"
#include "sync/syncdatabase.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

// One write and the user it is made as; the tests call setAuthor(author) before they run sql.
// Copies share the pointer, not the text, so sql must be a string literal.
struct Step
{
    int author;
    const char *sql;
};

// The record's triggers on products, as placed.
QStringList productTriggers()
{
    QStringList names;
    QSqlQuery q;
    // In LIKE an underscore matches any one character, hence the escapes. Ordering by rowid gives
    // the order in which the triggers were made, which reverseTriggers() compares at its end.
    q.exec("SELECT name FROM sqlite_master WHERE type='trigger' AND tbl_name='products' AND name LIKE 'ravel\\_lc\\_%' "
           "ESCAPE '\\' ORDER BY rowid");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Every trigger of products made again in the reverse order: SQLite runs
// triggers of one event in an order of its own.
bool reverseTriggers()
{
    // All texts are read before the first drop, since a dropped trigger's text is gone from
    // sqlite_master. Prepending turns them round: t1, t2, t3 are made again as t3, t2, t1. A false
    // return may leave triggers dropped, so the caller must stop on it.
    QStringList sql;
    QSqlQuery q;
    const QStringList names = productTriggers();
    for (const QString &name : names) {
        q.prepare("SELECT sql FROM sqlite_master WHERE name=?");
        q.addBindValue(name);
        if (!q.exec() || !q.next())
            return false;
        sql.prepend(q.value(0).toString());
    }
    for (const QString &name : names) {
        if (!exec(QStringLiteral("DROP TRIGGER %1").arg(SyncDatabase::quoted(name))))
            return false;
    }
    for (const QString &s : qAsConst(sql)) {
        if (!exec(s))
            return false;
    }
    // first() and last() need at least one trigger, which init() provides through ensure().
    return productTriggers().size() == names.size() && productTriggers().first() == names.last();
}

// A record as a build before this one left it: no mark of the row a shared
// write is under, and triggers of its own text, which ensure() replaces.
bool earlierRecord()
{
    // The record's triggers go from every table, not just from products, and they go before the
    // columns: SQLite refuses DROP COLUMN while a trigger still names the column. The names are
    // gathered first so that sqlite_master is not changed while it is being read.
    QStringList all;
    QSqlQuery q;
    q.exec("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'ravel\\_lc\\_%' ESCAPE '\\'");
    while (q.next())
        all << q.value(0).toString();
    for (const QString &name : qAsConst(all)) {
        if (!exec(QStringLiteral("DROP TRIGGER %1").arg(SyncDatabase::quoted(name))))
            return false;
    }
    // The two triggers made here only occupy their names and record nothing, so an ensure() that
    // went by name alone and kept them would lose writes to products.
    return exec("ALTER TABLE ravel_localstate DROP COLUMN sharedtable")
           && exec("ALTER TABLE ravel_localstate DROP COLUMN sharedkey")
           && exec("CREATE TRIGGER ravel_lc_products_au AFTER UPDATE ON products BEGIN SELECT 1; END")
           && exec("CREATE TRIGGER ravel_lc_products_ai AFTER INSERT ON products BEGIN SELECT 1; END");
}

// Who changed each column of product 1 last, as the record holds it: the
// entry's author has its columns but those another author holds. "-" for
// a column nobody changed; "!" where the record contradicts itself.
QString owners()
{
    // Columns come in the table's order, which fixes the order of the answer: sku stands before
    // price whichever was written first.
    const QStringList columns = SyncDatabase::columns(QStringLiteral("products"));
    QSqlQuery e;
    e.exec("SELECT change_id, author, changedcolumns FROM ravel_localchanges WHERE tablename='products' AND rowkey=1");
    if (!e.next())
        return QStringLiteral("no entry");
    const qint64 change = e.value(0).toLongLong();
    const int author = e.value(1).toInt();
    const qint64 changed = e.value(2).toLongLong();
    // Maps an author to the mask of columns that author holds. For example, an entry of user 6
    // with title and price changed, and a row here giving title to user 5, reads as title=5
    // price=6.
    QHash<int, qint64> others;
    QSqlQuery a;
    a.prepare("SELECT author, changedcolumns FROM ravel_localauthors WHERE change_id=?");
    a.addBindValue(change);
    a.exec();
    while (a.next())
        others.insert(a.value(0).toInt(), a.value(1).toLongLong());
    // Nothing kept under an entry that is gone.
    if (scalar("SELECT COUNT(*) FROM ravel_localauthors WHERE change_id NOT IN (SELECT change_id FROM "
               "ravel_localchanges)")
            .toInt()
        != 0)
        return QStringLiteral("authors of a gone entry");
    QStringList out;
    for (int i = 0; i < columns.size(); ++i) {
        const qint64 bit = qint64(1) << LocalChanges::changedColumnBit(i);
        QStringList who;
        // -1 has all bits set and counts every column as changed. Holders from the side table go
        // first; only when there is none does the column fall to the entry's own author.
        if (changed == -1 || (changed & bit)) {
            bool other = false;
            for (auto it = others.constBegin(); it != others.constEnd(); ++it) {
                if (it.value() & bit) {
                    who << QString::number(it.key());
                    other = true;
                }
            }
            if (!other)
                who << QString::number(author);
        } else {
            // The entry says this column did not change, so anyone holding it contradicts the
            // entry.
            for (auto it = others.constBegin(); it != others.constEnd(); ++it) {
                if (it.value() & bit)
                    who << QStringLiteral("!");
            }
        }
        // A column nobody holds leaves who empty and is left out. Beyond title, price and sku, a
        // column appears only when it has two holders, joined by a plus, or a contradiction, which
        // keeps the expected texts short.
        if (!who.isEmpty() && (columns.at(i) == QLatin1String("title") || columns.at(i) == QLatin1String("price")
                               || columns.at(i) == QLatin1String("sku") || who.size() > 1 || who.contains("!")))
            out << columns.at(i) + QLatin1Char('=') + who.join(QLatin1Char('+'));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Lets QVector<Step> travel in a QVariant, which addColumn() and QFETCH need. It has to stand
// outside the unnamed namespace, after Step and before the first use.
Q_DECLARE_METATYPE(QVector<Step>)

class TestLocalChanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row, as a row may reverse or drop triggers. The plain
    // INSERTs count on a database that has no products 1 and 2 yet.
    void init()
    {
        TestEnv::setSetting(QStringLiteral("warehousemode"), true);
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(Database::configure(QSqlDatabase::database()));
        QVERIFY(LocalChanges::ensure());
        // The server's row.
        LocalChanges::setApplying(true);
        // Written while applying is on, so these rows count as received and not as changes made
        // here. The steps thus begin with no entry: the case of one user expects title and price
        // alone, without sku.
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, price, created, modified) VALUES (1, 'Shirt', "
                     "'SKU-1', 10, '2026-12-31 23:00:00', '2026-12-31 23:00:00')"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, price, created, modified) VALUES (2, 'Hat', "
                     "'SKU-2', 5, '2026-12-31 23:00:00', '2026-12-31 23:00:00')"));
        LocalChanges::setApplying(false);
    }

    void cleanup()
    {
        // The steps leave the author at 5 or 6. This runs after a failing row too, so no row
        // starts with the author of the one before.
        LocalChanges::setAuthor(0);
        SyncDatabase::settle();
    }

    void lastWriterOfEachColumn_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<QString>("owners");

        // Writing the value a column already has leaves the column with its holder. In "written
        // whole" user 6 replaces the row with the same title 'A' and sku 'SKU-1', so title stays
        // with 5, sku with nobody, and only price goes to 6.
        const QVector<QPair<const char *, QVector<Step>>> cases = {
            {"one user", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                          {5, "UPDATE products SET price=11 WHERE product_id=1"}}},
            {"another user's column", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                       {6, "UPDATE products SET price=11 WHERE product_id=1"}}},
            {"taken back", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                            {6, "UPDATE products SET price=11 WHERE product_id=1"},
                            {5, "UPDATE products SET title='B' WHERE product_id=1"}}},
            {"all taken over", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                {6, "UPDATE products SET title='B', price=11 WHERE product_id=1"}}},
            // The row the last shared write was under, written again by its
            // writer alone.
            {"written again", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                               {6, "UPDATE products SET price=11 WHERE product_id=1"},
                               {6, "UPDATE products SET price=12 WHERE product_id=1"},
                               {6, "UPDATE products SET sku='S' WHERE product_id=1"}}},
            // Another row between: the mark is of another row.
            {"another row between", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                     {6, "UPDATE products SET price=11 WHERE product_id=1"},
                                     {6, "UPDATE products SET price=6 WHERE product_id=2"},
                                     {5, "UPDATE products SET sku='S' WHERE product_id=1"}}},
            {"every row at once", {{5, "UPDATE products SET title=title||'!'"},
                                   {6, "UPDATE products SET price=price+1"},
                                   {5, "UPDATE products SET sku=sku||'!'"}}},
            // An import writes the row whole over the entry.
            {"written whole", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                               {6, "INSERT OR REPLACE INTO products (product_id, title, sku, price, created, "
                                   "modified) VALUES (1, 'A', 'SKU-1', 13, '2026-12-31 23:00:00', "
                                   "'2026-12-31 23:00:00')"}}},
            {"written whole again", {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                     {6, "INSERT OR REPLACE INTO products (product_id, title, sku, price, created, "
                                         "modified) VALUES (1, 'A', 'SKU-1', 13, '2026-12-31 23:00:00', "
                                         "'2026-12-31 23:00:00')"},
                                     {6, "INSERT OR REPLACE INTO products (product_id, title, sku, price, created, "
                                         "modified) VALUES (1, 'A', 'SKU-1', 14, '2026-12-31 23:00:00', "
                                         "'2026-12-31 23:00:00')"},
                                     {5, "UPDATE products SET sku='S' WHERE product_id=1"}}},
        };
        // Matched to the cases by index. The last writer wins column by column: in "all taken
        // over" user 5 writes title, then user 6 writes title and price, which leaves 5 nothing.
        // In "another row between" the write to product 2 must not disturb product 1, where 5 then
        // takes sku.
        const QStringList expected = {
            "title=5 price=5",
            "title=5 price=6",
            "title=5 price=6",
            "title=6 price=6",
            "title=5 sku=6 price=6",
            "title=5 sku=5 price=6",
            "title=5 sku=5 price=6",
            "title=5 price=6",
            "title=5 sku=5 price=6",
        };
        // Without this, a case added with no text of its own would make expected.at(i) run past
        // the end.
        QCOMPARE(expected.size(), cases.size());
        // The nine cases run against three forms of the record, 27 rows, with the same expected
        // texts: neither the order of the triggers nor an earlier record may change who holds a
        // column.
        for (const char *record : {"as made", "reversed", "earlier build"}) {
            for (int i = 0; i < cases.size(); ++i)
                QTest::addRow("%s, %s", record, cases.at(i).first)
                    << QString::fromLatin1(record) << cases.at(i).second << expected.at(i);
        }
    }

    void lastWriterOfEachColumn()
    {
        QFETCH(QString, record);
        QFETCH(QVector<Step>, steps);
        QFETCH(QString, owners);
        if (record == QLatin1String("reversed"))
            QVERIFY(reverseTriggers());
        if (record == QLatin1String("earlier build")) {
            // init() has already brought the record up to date, so it is set back and then ensured
            // once more. The trigger looked for afterwards is not one that earlierRecord() makes,
            // so finding it shows that ensure() placed triggers again.
            QVERIFY(earlierRecord());
            QVERIFY(LocalChanges::ensure());
            QVERIFY(productTriggers().contains(QStringLiteral("ravel_lc_products_ar")));
        }
        for (const Step &step : steps) {
            // The author is set before the write because the triggers run inside it.
            QVERIFY(LocalChanges::setAuthor(step.author));
            QVERIFY2(exec(QLatin1String(step.sql)), step.sql);
        }
        // The fetched variable owners hides the function of that name, hence the leading ::.
        QCOMPARE(::owners(), owners);
        // One entry for the row, and none left over.
        QCOMPARE(scalar("SELECT COUNT(*) FROM ravel_localchanges WHERE tablename='products' AND rowkey=1").toInt(), 1);
        QCOMPARE(scalar("SELECT previous IS NULL FROM ravel_localstate").toInt(), 1);
    }

    // An area check's notes as an earlier build left them (no sale state)
    // take the column and keep their rows, unknown; a new note holds it.
    void earlierAreaNotesGainTheirSaleState()
    {
        // The table exists because init() ran ensure(). It is made again without the sold column,
        // so the second ensure() has to add the column to a table that already holds a row.
        QVERIFY(exec("DROP TABLE ravel_arealeft"));
        QVERIFY(exec("CREATE TABLE ravel_arealeft (checkid INTEGER NOT NULL, item INTEGER NOT NULL, PRIMARY KEY "
                     "(checkid, item)) WITHOUT ROWID"));
        QVERIFY(exec("INSERT INTO ravel_arealeft (checkid, item) VALUES (7, 11)"));
        QVERIFY(LocalChanges::ensure());
        QCOMPARE(scalar("SELECT COUNT(*) FROM ravel_arealeft WHERE checkid=7 AND item=11 AND sold IS NULL").toInt(), 1);
        QVERIFY(exec("INSERT INTO ravel_arealeft (checkid, item, sold) VALUES (7, 12, 0)"));
        // The inner ORDER BY fixes the order of the joined text, and the dash keeps NULL, an
        // unknown state, apart from a known 0.
        QCOMPARE(scalar("SELECT GROUP_CONCAT(item||':'||IFNULL(sold, '-'), ' ') FROM (SELECT item, sold FROM "
                        "ravel_arealeft ORDER BY item)")
                     .toString(),
                 QStringLiteral("11:- 12:0"));
    }

    // The row a write over another user's columns marked, written again:
    // marked still while another user's columns stay, else no longer.
    void markAfterTheWrite_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("owners");

        // After these two writes user 6 holds both title and price, and user 5 holds nothing.
        const QVector<Step> takenOver = {{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                         {6, "UPDATE products SET title='B', price=11 WHERE product_id=1"}};
        for (const char *record : {"as made", "reversed"}) {
            QTest::addRow("%s, taken over, then one user alone", record)
                << QString::fromLatin1(record)
                << (takenOver + QVector<Step>{{6, "UPDATE products SET price=12 WHERE product_id=1"}}) << false
                << QStringLiteral("title=6 price=6");
            // User 5 keeps title, since 6 only writes price, so the second write of 6 still shares
            // the row and the mark stays.
            QTest::addRow("%s, another user's column kept, written again", record)
                << QString::fromLatin1(record)
                << QVector<Step>{{5, "UPDATE products SET title='A' WHERE product_id=1"},
                                 {6, "UPDATE products SET price=11 WHERE product_id=1"},
                                 {6, "UPDATE products SET price=12 WHERE product_id=1"}}
                << true << QStringLiteral("title=5 price=6");
            // Product 1 exists, so the insert by user 5 is skipped: its title 'C' is not stored
            // and 5 gains no column. A skipped row runs no after-trigger, so anything a
            // before-trigger noted would wait for a later write; the update by 6 must still end
            // with no mark.
            QTest::addRow("%s, ignored insert, then one user alone", record)
                << QString::fromLatin1(record)
                << (takenOver
                    + QVector<Step>{{5, "INSERT OR IGNORE INTO products (product_id, title, sku, price, created, "
                                        "modified) VALUES (1, 'C', 'SKU-1', 12, '2026-12-31 23:00:00', "
                                        "'2026-12-31 23:00:00')"},
                                    {6, "UPDATE products SET price=12 WHERE product_id=1"}})
                << false << QStringLiteral("title=6 price=6");
        }
    }

    void markAfterTheWrite()
    {
        QFETCH(QString, record);
        QFETCH(QVector<Step>, steps);
        QFETCH(bool, marked);
        QFETCH(QString, owners);
        if (record == QLatin1String("reversed"))
            QVERIFY(reverseTriggers());
        for (const Step &step : steps) {
            QVERIFY(LocalChanges::setAuthor(step.author));
            QVERIFY2(exec(QLatin1String(step.sql)), step.sql);
        }
        // Either column alone counts as marked, so a row expecting false needs both to be empty.
        QCOMPARE(scalar("SELECT sharedtable IS NOT NULL OR sharedkey IS NOT NULL FROM ravel_localstate").toBool(),
                 marked);
        QCOMPARE(scalar("SELECT previous IS NULL FROM ravel_localstate").toInt(), 1);
        QCOMPARE(::owners(), owners);
    }

    // New rows' keys move (another device's took them): an unsent history
    // row follows the record its cause names, whichever moves first. A
    // correction (8, 9) raises the count before its removal (1, 3) of the
    // same location, time, user and cause_id, and names the removal's
    // record, even under the location's own number; marking tags sold
    // writes 8 and 9 too, lowering the count, with the location's id, as a
    // user's adjustment (0) and every other reason do: they follow the
    // location, even beside a removal of a record of the same number.
    void historyFollowsTheKeyItsCauseTakes_data()
    {
        // cause and causeId describe the entry under test; after and removalAfter are the cause_id
        // values the two entries must end with. The number 40 belongs to a location, an order and
        // a shipment at once, and the new key tells which was followed: 50 the location, 60 the
        // order, 70 the shipment.
        QTest::addColumn<int>("cause");
        QTest::addColumn<qint64>("causeId");
        QTest::addColumn<int>("variance");
        QTest::addColumn<int>("removal"); // the cause of the entry beside it; 0: none
        QTest::addColumn<bool>("removalFirst"); // that entry written before it
        QTest::addColumn<qint64>("after");
        QTest::addColumn<qint64>("removalAfter");
        QTest::addColumn<bool>("locationFirst");
        // Location 40 moves to 50; orders 41 and 40 to 51 and 60; shipments 42 and 40 to 52 and 70.
        for (const bool first : {true, false}) {
            const char *when = first ? "the location moved first" : "the location moved last";
            QTest::addRow("a shipment's removal, %s", when) << 1 << qint64(42) << -1 << 0 << false << qint64(52) << qint64(0) << first;
            QTest::addRow("a sale's removal, %s", when) << 3 << qint64(41) << -1 << 0 << false << qint64(51) << qint64(0) << first;
            QTest::addRow("a return, %s", when) << 4 << qint64(41) << 1 << 0 << false << qint64(51) << qint64(0) << first;
            // This number names none of the three kinds of record moved, so 40 stays 40 although a
            // location, an order and a shipment of that number all move.
            QTest::addRow("a stock check's copy, %s", when) << 2 << qint64(40) << 1 << 0 << false << qint64(40) << qint64(0) << first;
            QTest::addRow("printed tags, %s", when) << 5 << qint64(0) << 1 << 0 << false << qint64(0) << qint64(0) << first;
            QTest::addRow("a shipment's correction, %s", when) << 8 << qint64(42) << 2 << 1 << false << qint64(52) << qint64(52) << first;
            QTest::addRow("a sale's correction, %s", when) << 9 << qint64(41) << 2 << 3 << false << qint64(51) << qint64(51) << first;
            // A variance of 0 beside its removal is still a correction and follows order 40 to 60,
            // so testing for a raised count alone would not do.
            QTest::addRow("a sale's correction judged again to move nothing, %s", when)
                << 9 << qint64(40) << 0 << 3 << false << qint64(60) << qint64(60) << first;
            // Cause 8 with id 40 occurs again among the tags below. With variance 2 beside a
            // removal it is a correction and goes to 70; with variance -1 it is a tag entry and
            // goes to 50.
            QTest::addRow("a shipment's correction under the location's number, %s", when)
                << 8 << qint64(40) << 2 << 1 << false << qint64(70) << qint64(70) << first;
            QTest::addRow("a sale's correction under the location's number, %s", when)
                << 9 << qint64(40) << 2 << 3 << false << qint64(60) << qint64(60) << first;
            QTest::addRow("a user's adjustment, %s", when) << 0 << qint64(40) << 3 << 0 << false << qint64(50) << qint64(0) << first;
            QTest::addRow("a tag rewritten, %s", when) << 0 << qint64(0) << 1 << 0 << false << qint64(0) << qint64(0) << first;
            for (const int cause : {6, 8, 9, 10, 11, 12, 13})
                QTest::addRow("tags sold with cause %d, %s", cause, when)
                    << cause << qint64(40) << -1 << 0 << false << qint64(50) << qint64(0) << first;
            QTest::addRow("tags sold after their correction, %s", when)
                << 7 << qint64(40) << 1 << 6 << false << qint64(50) << qint64(50) << first;
            // "Untracked Transfer" or "Defective" in the second of a packing
            // or a sale of the location's number, either side of it.
            for (const bool before : {false, true}) {
                // When before is set the packing or sale comes first, so the tags come after it.
                // Both entries start with the number 40 and then part: the tags go to 50 with the
                // location, the other to 70 or 60 with its own record.
                const char *side = before ? "after" : "before";
                QTest::addRow("tags sold with cause 8 %s a packing of the same number, %s", side, when)
                    << 8 << qint64(40) << -1 << 1 << before << qint64(50) << qint64(70) << first;
                QTest::addRow("tags sold with cause 9 %s a sale of the same number, %s", side, when)
                    << 9 << qint64(40) << -1 << 3 << before << qint64(50) << qint64(60) << first;
            }
        }
    }

    void historyFollowsTheKeyItsCauseTakes()
    {
        QFETCH(int, cause);
        QFETCH(qint64, causeId);
        QFETCH(int, variance);
        QFETCH(int, removal);
        QFETCH(bool, removalFirst);
        QFETCH(qint64, after);
        QFETCH(qint64, removalAfter);
        QFETCH(bool, locationFirst);
        QVERIFY(LocalChanges::setAuthor(5));
        // Both entries get the same location, time and user from this text. %4 fills two places,
        // the new quantity and the variance: with -1 the sum reads 4+-1, which SQL takes as 3.
        const QString insert = QStringLiteral("INSERT INTO locationhistory (locationhistory_id, location_id, cause, "
                                              "cause_id, old_quantity, new_quantity, variance, created, createdby, "
                                              "modified, modifiedby) VALUES (%1, 40, %2, %3, 4, 4+%4, %4, "
                                              "'2027-01-01 00:00:00', 5, '2027-01-01 00:00:00', 5)");
        // The keys, not the order of the inserts, say which entry came first. The tested entry is
        // inserted first either way, but as number 8 behind a removal numbered 7 when removalFirst
        // is set.
        const int tested = removalFirst ? 8 : 7;
        QVERIFY(exec(insert.arg(tested).arg(cause).arg(causeId).arg(variance)));
        if (removal)
            QVERIFY(exec(insert.arg(removalFirst ? 7 : 8).arg(removal).arg(causeId).arg(removal == 6 ? -1 : -2)));
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        const QHash<qint64, qint64> location{{40, 50}};
        QString error;
        // If this move wrongly took a correction's 40 to 50, the moves of orders and shipments
        // below would no longer find it. Run last, it meets cause_id values those moves have
        // already changed, and must leave them.
        if (locationFirst)
            QVERIFY2(RowIdentity::repoint(handle, "locations", location, &error), qPrintable(error));
        QVERIFY2(RowIdentity::repoint(handle, "orders", {{41, 51}, {40, 60}}, &error), qPrintable(error));
        QVERIFY2(RowIdentity::repoint(handle, "shipments", {{42, 52}, {40, 70}}, &error), qPrintable(error));
        if (!locationFirst)
            QVERIFY2(RowIdentity::repoint(handle, "locations", location, &error), qPrintable(error));
        const auto at = [&](const char *column, int row) {
            return scalar(QStringLiteral("SELECT %1 FROM locationhistory WHERE locationhistory_id=%2").arg(column).arg(row))
                .toLongLong();
        };
        // location_id follows the location for every cause; only cause_id depends on what the
        // cause names.
        QCOMPARE(at("location_id", tested), qint64(50));
        QCOMPARE(at("cause_id", tested), after);
        if (removal)
            QCOMPARE(at("cause_id", removalFirst ? 7 : 8), removalAfter);
    }
};

RAVEL_TEST_MAIN(TestLocalChanges)
#include "tst_localchanges.moc"
