// What a download page's work after its rows reads: the once-only actions
// meet it in proportion to what is open (no tag row when nothing is), and
// a clean copy's page of counts joins the rows saved meanwhile without
// reading the rows copied before it. Counted as the virtual machine steps
// of every statement the connection runs meanwhile.
#include "app/core/database.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/syncdatabase.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

const int kTags = 20000;

// The steps of the statements `handle` runs while `body` runs.
qint64 stepsOf(sqlite3 *handle, const std::function<bool()> &body, bool *ok)
{
    static qint64 steps = 0;
    steps = 0;
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_PROFILE,
        [](unsigned, void *, void *stmt, void *) {
            steps += sqlite3_stmt_status(static_cast<sqlite3_stmt *>(stmt), SQLITE_STMTSTATUS_VM_STEP, 0);
            return 0;
        },
        nullptr);
    *ok = body();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return steps;
}

// Tags 1..kTags of products 1..kTags/2, live in location 1's set 1, and
// location 2's set 2 holding a row per product; analysed, as a copy leaves it.
bool store()
{
    QSqlDatabase db = QSqlDatabase::database();
    LocalChanges::setApplying(true);
    bool ok = db.transaction()
              && exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) INSERT "
                                     "INTO products (product_id, title, sku, created) SELECT i, 'P' || i, 'S' || i, "
                                     "'2024-01-01 00:00:00' FROM n")
                          .arg(kTags / 2))
              && exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) INSERT "
                                     "INTO transponders (transponder_id, epc) SELECT i, printf('E280%020d', i) FROM n")
                          .arg(kTags))
              && exec(QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) "
                                     "SELECT transponder_id, (transponder_id - 1) % %1 + 1, transponder_id FROM transponders")
                          .arg(kTags / 2))
              && exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'location')")
              && exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Store', 1, 0), "
                      "(2, 'Shop', 2, 0)")
              && exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 1, productinstance_id, "
                      "0 FROM productinstances")
              && exec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged) SELECT 2, "
                      "product_id, 3, 0, 3 FROM products")
              && db.commit() && exec("ANALYZE");
    LocalChanges::setApplying(false);
    return ok;
}

} // namespace

class TestPageCost : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnv::setSetting(QStringLiteral("warehousemode"), true);
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(Database::configure(QSqlDatabase::database()));
        QVERIFY(LocalChanges::setAuthor(5));
        QVERIFY(LocalChanges::ensure());
        QVERIFY(store());
    }
    void cleanup()
    {
        LocalChanges::setAuthor(0);
        SyncDatabase::settle();
    }

    // What is open: nothing claimed any more (an action's rows left, its
    // claims met); a sale of 5 tags not answered yet; that sale and a
    // check-in of 5 tags whose answer was lost.
    void meetingReadsWhatIsOpen_data()
    {
        QTest::addColumn<bool>("checkIn");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("nothing claimed") << false << true << false;
        QTest::newRow("a sale open") << false << true << true;
        QTest::newRow("a sale and a check-in open") << true << true << true;
    }
    void meetingReadsWhatIsOpen()
    {
        QFETCH(bool, checkIn);
        QFETCH(bool, sale);
        QFETCH(bool, claimed);
        LocalChanges::setApplying(true);
        if (checkIn) {
            QVERIFY(exec("INSERT INTO ravel_localonce (once_id, author, leftin) VALUES (1, 5, 1)"));
            QVERIFY(exec("INSERT INTO ravel_localonceclaims (once_id, tablename, rowkey, col, value, label) VALUES (1, "
                         "'shipmenthistory', 77, 'shipmentstatus_id', 5, 'Shipment 77 checked in')"));
            QVERIFY(exec("INSERT INTO ravel_localchanges (tablename, rowkey, author) SELECT 'quantitytags', "
                         "quantitytag_id, 5 FROM quantitytags WHERE quantitytag_id<=5"));
            QVERIFY(exec("INSERT INTO ravel_localoncerows (once_id, tablename, rowkey, had, change_id) SELECT 1, "
                         "tablename, rowkey, 2, change_id FROM ravel_localchanges WHERE tablename='quantitytags' AND "
                         "rowkey<=5"));
        }
        if (sale) {
            QVERIFY(exec("INSERT INTO ravel_localonce (once_id, author, leftin) VALUES (2, 5, 0)"));
            QVERIFY(exec("INSERT INTO ravel_localchanges (tablename, rowkey, author) SELECT 'transponders', "
                         "transponder_id, 5 FROM transponders WHERE transponder_id BETWEEN 101 AND 105"));
            QVERIFY(exec("INSERT INTO ravel_localonceclaims (once_id, tablename, rowkey, col, value, label) SELECT 2, "
                         "'transponders', transponder_id, 'status', 1, 'Tag sold' FROM transponders WHERE "
                         "transponder_id BETWEEN 101 AND 105"));
            QVERIFY(exec("UPDATE quantitytags SET status=1 WHERE quantitytag_id BETWEEN 101 AND 105"));
            QVERIFY(exec("INSERT INTO ravel_localchanges (tablename, rowkey, author) SELECT 'quantitytags', "
                         "quantitytag_id, 5 FROM quantitytags WHERE quantitytag_id BETWEEN 101 AND 105"));
            QVERIFY(exec("INSERT INTO ravel_localoncerows (once_id, tablename, rowkey, had, change_id) SELECT 2, "
                         "tablename, rowkey, 0, change_id FROM ravel_localchanges WHERE tablename='quantitytags' AND "
                         "rowkey BETWEEN 101 AND 105"));
        }
        if (!claimed)
            QVERIFY(exec("DELETE FROM ravel_localonceclaims"));
        LocalChanges::setApplying(false);
        const int open = scalar("SELECT COUNT(*) FROM ravel_localonce").toInt();
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QString error;
        bool ok = false;
        const qint64 steps = stepsOf(handle, [&] { return OnceActions::meet(handle, &error); }, &ok);
        QVERIFY2(ok, qPrintable(error));
        // Nothing was another device's first: what is open stays open.
        QCOMPARE(scalar("SELECT COUNT(*) FROM ravel_localonce").toInt(), open);
        // A read of every live tag takes at least a few steps a tag.
        QVERIFY2(steps < kTags / 4, qPrintable(QString::number(steps)));
    }

    // A clean copy's page of counts: its fold with no row saved here, and
    // with one saved here that the page's row of its product joins.
    void copyPageFoldReadsThePage_data()
    {
        QTest::addColumn<bool>("savedHere");
        QTest::newRow("nothing saved here") << false;
        QTest::newRow("a row saved here") << true;
    }
    void copyPageFoldReadsThePage()
    {
        QFETCH(bool, savedHere);
        // As during a copy: the set's indexes are built at its end.
        QVERIFY(exec("DROP INDEX IF EXISTS idx_quantityproducts_set"));
        QVERIFY(exec("DROP INDEX IF EXISTS IDX_QuantityProducts_Set"));
        QVERIFY(exec("DROP INDEX IF EXISTS IDX_QuantityProducts_SetTotal"));
        if (savedHere)
            QVERIFY(exec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, "
                         "untagged) VALUES (900000, 1, 7, 2, 0, 2)"));
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QString error;
        // The page before (set 2's rows) met the row saved here already.
        QVERIFY2(CountMovements::joinFirstRows(handle, &error), qPrintable(error));
        // This page brings set 1's row of product 7.
        LocalChanges::setApplying(true);
        QVERIFY(exec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, "
                     "untagged) VALUES (800000, 1, 7, 4, 0, 4)"));
        LocalChanges::setApplying(false);
        bool ok = false;
        const qint64 steps = stepsOf(handle, [&] { return CountMovements::joinFirstRows(handle, &error); }, &ok);
        QVERIFY2(ok, qPrintable(error));
        // The row saved here joined the page's: one row of the product, its units on the server's.
        QCOMPARE(scalar("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=1 AND product_id=7").toInt(), 1);
        QCOMPARE(scalar("SELECT total FROM quantityproducts WHERE quantityproduct_id=800000").toInt(), savedHere ? 6 : 4);
        // Set 2's rows, copied before, are not read again.
        QVERIFY2(steps < kTags / 4, qPrintable(QString::number(steps)));
    }
};

RAVEL_TEST_MAIN(TestPageCost)
#include "tst_pagecost.moc"
