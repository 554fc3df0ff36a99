// An order this device noted to give up the unit of a sale taken back gives
// it up under the key its row holds by then: a local order moved off its key
// (another row takes it) keeps the note, and the row now under the old key
// keeps its units.
#include "app/core/database.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/syncdatabase.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using SqlTest::exec;

namespace {

// Each order by key: "key:status:units".
QStringList orders()
{
    QStringList out;
    QSqlQuery q;
    q.exec("SELECT o.order_id||':'||o.status||':'||IFNULL(SUM(qp.total), 0) FROM orders o LEFT JOIN quantityproducts qp "
           "ON qp.quantity_id=o.quantity_id GROUP BY o.order_id ORDER BY o.order_id");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestOnceOrders : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnv::setSetting(QStringLiteral("warehousemode"), true);
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(Database::configure(QSqlDatabase::database()));
        QVERIFY(LocalChanges::ensure());
    }

    void cleanup()
    {
        LocalChanges::setAuthor(0);
        SyncDatabase::settle();
    }

    void movedOrderGivesUpItsUnit_data()
    {
        QTest::addColumn<int>("units"); // what this device's order sold of the product
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the order keeps the rest") << 2 << QStringList{"10:0:3", "11:0:1"};
        QTest::newRow("the order held that unit alone") << 1 << QStringList{"10:0:3", "11:1:0"};
    }

    void movedOrderGivesUpItsUnit()
    {
        QFETCH(int, units);
        QFETCH(QStringList, expected);
        // This device's order 10, unsent; its sale of a tag of product 1
        // was taken back, the order noted to give up that unit.
        QVERIFY(LocalChanges::setAuthor(5));
        QVERIFY(exec("INSERT INTO orders (order_id, location_id, quantity_id, status, createdby, modifiedby) VALUES "
                     "(10, 1, 100, 0, 5, 5)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged) VALUES (100, 1, "
                     "?, 1, ?)",
                     {units, units - 1}));
        QVERIFY(exec("CREATE TABLE IF NOT EXISTS ravel_localonceorders (once_id INTEGER NOT NULL, order_id INTEGER "
                     "NOT NULL, product_id INTEGER NOT NULL)"));
        QVERIFY(exec("INSERT INTO ravel_localonceorders (once_id, order_id, product_id) VALUES (1, 10, 1)"));
        // It moves off key 10 (a download handed the key out), and the
        // server's order 10 of another user comes.
        QVERIFY(LocalChanges::moveNewRows(QStringLiteral("orders"), {10}, 10));
        LocalChanges::setApplying(true);
        QVERIFY(exec("INSERT INTO orders (order_id, location_id, quantity_id, status, createdby, modifiedby) VALUES "
                     "(10, 1, 200, 0, 7, 7)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged) VALUES (200, 1, 3, "
                     "0, 3)"));
        LocalChanges::setApplying(false);

        QString error;
        QVERIFY2(OnceActions::ordersGiveUp(Database::handleOf(QSqlDatabase::database()), &error), qPrintable(error));
        QCOMPARE(orders(), expected);
        // Nothing of the other user's order is to go up.
        QCOMPARE(SqlTest::scalar("SELECT COUNT(*) FROM ravel_localchanges WHERE (tablename='orders' AND rowkey=10) "
                                 "OR (tablename='quantityproducts' AND rowkey IN (SELECT quantityproduct_id FROM "
                                 "quantityproducts WHERE quantity_id=200))")
                     .toInt(),
                 0);
    }
};

RAVEL_TEST_MAIN(TestOnceOrders)
#include "tst_onceorders.moc"
