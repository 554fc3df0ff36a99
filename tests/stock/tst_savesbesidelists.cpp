// Saves on the interface thread while a long list is open on the same
// connection and a worker has written since the list was read: a list that
// left its statement open would hold an old snapshot, and no write of the
// interface thread's connection could begin until the list went.

#include "common/testenv.h"
#include "stock/productquantitytable/fixture.h"

#include "app/core/database.h"
#include "app/core/sqlquerymodel.h"
#include "labels/labelsmodel.h"
#include "models/locations/groupsmodel.h"
#include "models/locations/locationsmodel.h"
#include "models/movements/ordersmodel.h"
#include "models/products/classificationmodels.h"
#include "models/products/productmodel.h"
#include "models/products/productprices.h"
#include "models/stock/locationhistorymodel.h"
#include "models/stock/stockinventoriesmodel.h"
#include "models/stock/stockreasons.h"
#include "models/movements/detaglistmodel.h"
#include "models/products/productsmodel.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>

using namespace PqtFixture;

namespace {

// Has to stay above 256, the first window the tests below expect. With 300 rows, 44 remain to be
// fetched after that window.
constexpr int kRows = 300;

// kRows rows for each list below.
QByteArray longLists()
{
    // Yields i = 1 to 300. The prefix is repeated before each INSERT because a WITH clause reaches
    // only the statement it opens.
    const QByteArray n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         + QByteArray::number(kRows) + ") ";
    // Generated ids run from 1001 to 1300, clear of the low ids the tests edit (1, 50, 51) and of
    // the 5000 inserted later. All generated orders share one saledate and created time, so their
    // order is decided by order_id alone.
    return "INSERT INTO categories (category_id, title) VALUES (1, 'Frames');"
           "INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker');"
           "UPDATE products SET category_id=1, manufacturer_id=1 WHERE product_id=1;"
           + n + "INSERT INTO locationhistory (locationhistory_id, location_id, cause, created) "
               "SELECT 1000 + i, 1, 4, '2020-01-01 00:00:00' FROM n;"
           + n + "INSERT INTO orders (order_id, location_id, status, saledate, created) "
                 "SELECT 1000 + i, 1, 0, '2020-01-01 00:00:00', '2020-01-01 00:00:00' FROM n;"
           + n + "INSERT INTO locations (location_id, title, type, status) SELECT 1000 + i, 'L' || i, 'STORE', 0 FROM n;"
           + n + "INSERT INTO labels (label_id, title, status) SELECT 1000 + i, 'Label ' || i, 0 FROM n;"
           + n + "INSERT INTO stockcustomreasons (stockcustomreason_id, title, type, status) "
                 "SELECT 1000 + i, 'Reason ' || i, 'BOTH', 0 FROM n;"
           + n + "INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) "
                 "SELECT 1000 + i, 'Group ' || i, 'EUR', 0 FROM n;"
           + n + "INSERT INTO brands (brand_id, title) SELECT 1000 + i, 'Brand ' || i FROM n;"
           + n + "INSERT INTO products (product_id, title, sku, brand_id, status) "
                 "SELECT 1000 + i, 'P' || i, 'S' || i, 1000 + i, 0 FROM n;"
           + n + "INSERT INTO storegroups (storegroup_id, title, status) SELECT 1000 + i, 'G' || i, 0 FROM n;"
           + n + "INSERT INTO stockinventory (stockinventory_id, location_id, area_id, status, created) "
                 "SELECT 1000 + i, 1, 0, 8, '2020-01-01 00:00:00' FROM n;";
}

// A worker thread's connection writes and commits.
bool workerWrites()
{
    // Captured by reference: wait() returns only once the thread has finished, so this local
    // outlives the lambda and is read after its last write.
    bool ok = false;
    // Database::connection() is called inside the lambda so that it runs on the worker thread; Qt
    // allows a connection to be used only from the thread that made it.
    std::unique_ptr<QThread> worker(QThread::create([&ok] {
        QSqlQuery q(Database::connection());
        ok = q.exec(QStringLiteral("UPDATE quantities SET modified='2021-02-03 04:05:06' WHERE quantity_id=51"));
    }));
    worker->start();
    worker->wait();
    return ok;
}

using MakeList = std::function<QAbstractItemModel *()>;
enum class Save { StockAdd, StockRemove, ProductEdit, BrandEdit, WriteTransaction };
enum class Writer { SyncPage, OtherPage };

// The ids a list shows, in order, by the role named `role`.
QList<qint64> shownIds(const QAbstractItemModel &list, const QByteArray &role)
{
    // Reverse lookup from role name to role number; a name the model doesn't have gives -1.
    const int r = list.roleNames().key(role, -1);
    QList<qint64> ids;
    // rowCount() covers only the rows fetched so far, so the result is the loaded part of the
    // list, not the whole table.
    for (int row = 0; row < list.rowCount(); ++row)
        ids << list.data(list.index(row, 0), r).toLongLong();
    return ids;
}

// Reads the first column of the statement straight from the table, as the yardstick for
// shownIds(). The query object dies on return, so this helper leaves no statement open on the
// connection the tests are checking.
QList<qint64> queryIds(const QString &statement)
{
    QList<qint64> ids;
    QSqlQuery q;
    // A failed statement isn't fatal here: next() then returns false at once and the caller gets
    // an empty list, with the reason in the warning.
    if (!q.exec(statement))
        qWarning() << q.lastError().text() << statement;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// A write as a sync page makes it, or as another page's save (its own
// transaction on the interface thread's connection).
bool writeBy(Writer writer, const QString &sql, QString *error)
{
    if (writer == Writer::SyncPage)
        return SyncDatabase::runPage({{sql, {}}}, error);
    QSqlDatabase db = QSqlDatabase::database();
    // When the transaction can't begin there is nothing to roll back, so this returns before the
    // ROLLBACK below.
    if (!Database::beginWrite(db, error))
        return false;
    QSqlQuery q(db);
    // COMMIT is part of the condition, so a write that ran but couldn't be committed is reported
    // as failed too.
    if (q.exec(sql) && q.exec(QStringLiteral("COMMIT")))
        return true;
    *error = q.lastError().text();
    // Comes after the error text is copied, since another exec() replaces lastError(). Without it
    // the shared connection would stay inside the failed transaction.
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace

// These stand outside the anonymous namespace because the macro specialises a Qt template at
// global scope. QTest needs them to carry the types through addColumn() and QFETCH.
Q_DECLARE_METATYPE(MakeList)
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Writer)

class TestSavesBesideLists : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        m_app = new AppSettings;
    }
    void cleanupTestCase() { delete m_app; }
    // QTest calls init() before each data row, not once per test function, so every row is seeded
    // anew and doesn't build on the writes of the row before.
    void init() { QVERIFY(fresh(m_app, longLists())); }

    // Crosses ten lists with five saves, giving 50 rows.
    void saveBesideOpenList_data()
    {
        QTest::addColumn<MakeList>("make");
        QTest::addColumn<Save>("save");
        // The table holds factories rather than models, because it is filled before the row's
        // database is seeded. The test calls the factory once the rows exist.
        const QList<QPair<const char *, MakeList>> lists = {
            {"location history", [] {
                 auto *m = new LocationHistoryModel;
                 m->setLocation_id(1);
                 return m;
             }},
            {"orders", [] {
                 auto *m = new OrdersModel;
                 m->setLocation_id(1);
                 return m;
             }},
            {"locations", [] { return new LocationsModel; }},
            {"labels", [] { return new LabelsModel; }},
            {"custom reasons", [] { return new StockCustomReasonsModel; }},
            {"price groups", [] { return new ProductPriceGroupsModel; }},
            {"brands", [] { return new BrandsModel; }},
            {"store groups", [] { return new GroupsModel; }},
            {"stock checks", [] { return new StockInventoriesModel; }},
            {"deferred product query", [] {
                 auto *m = new SqlQueryModel;
                 m->setQuery(QStringLiteral("SELECT product_id, title FROM products ORDER BY title"));
                 return m;
             }},
        };
        const QList<QPair<const char *, Save>> saves = {
            {"stock add", Save::StockAdd},
            {"stock remove", Save::StockRemove},
            {"product edit", Save::ProductEdit},
            {"brand edit", Save::BrandEdit},
            {"write transaction", Save::WriteTransaction},
        };
        for (const auto &list : lists) {
            for (const auto &save : saves)
                QTest::addRow("%s, %s", list.first, save.first) << list.second << save.second;
        }
    }
    void saveBesideOpenList()
    {
        QFETCH(MakeList, make);
        QFETCH(Save, save);
        // Owned until the test function ends, so the list is still alive during the save and the
        // checkpoint.
        std::unique_ptr<QAbstractItemModel> list(make());
        // A deferred query runs on the event loop's next turn.
        QVERIFY(QTest::qWaitFor([&] { return list->rowCount() > 0; }));
        // Ensures the list really is long. A minimum is used, not an exact count, so a list that
        // loads all its rows at once passes too.
        QVERIFY2(list->rowCount() >= 256, qPrintable(QString::number(list->rowCount())));

        // The place matters: before the list was read, its snapshot would already include this
        // commit; after the save, there would be no newer commit for the save to run into.
        QVERIFY(workerWrites());

        bool saved = false;
        QString message;
        switch (save) {
        case Save::StockAdd:
        case Save::StockRemove: {
            ProductQuantityTableModel m;
            m.setQuantity(1, 1);
            // Connected before the call, so a failure signalled during it is recorded. The return
            // value decides the result; the signal only supplies the text.
            QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);
            saved = save == Save::StockAdd ? m.stockAdd(1, 4, 77) : m.stockRemove(1, 3, 77);
            if (!failed.isEmpty())
                message = failed.first().value(0).toString();
            break;
        }
        case Save::ProductEdit: {
            ProductModel p;
            p.load(1);
            p.setDescription(QStringLiteral("edited"));
            QSignalSpy ok(&p, &ProductModel::saveSuccessful);
            QSignalSpy failed(&p, &ProductModel::saveFailed);
            p.save();
            // Demands exactly one success signal and no failure, so a save that reports nothing,
            // or reports twice, fails.
            saved = ok.count() == 1 && failed.isEmpty();
            if (!failed.isEmpty())
                message = failed.first().value(0).toString();
            // The signals alone aren't enough: the table is read back to prove that the edit was
            // stored.
            saved = saved && text("SELECT description FROM products WHERE product_id=1") == QStringList{"edited"};
            break;
        }
        case Save::BrandEdit: {
            // No signal is watched here. The outcome rests on the stored description alone, so a
            // failure shows an empty message.
            BrandModel b;
            b.load(1);
            b.setDescription(QStringLiteral("edited"));
            b.save();
            saved = text("SELECT description FROM brands WHERE brand_id=1") == QStringList{"edited"};
            break;
        }
        case Save::WriteTransaction: {
            // What a sync page and every save begin with on this connection.
            QSqlDatabase db = QSqlDatabase::database();
            saved = Database::beginWrite(db, &message);
            QSqlQuery q(db);
            // The chain stops at the first failure, so COMMIT runs only if the transaction began
            // and the UPDATE succeeded.
            saved = saved && q.exec(QStringLiteral("UPDATE quantities SET modified='2022-01-01' WHERE quantity_id=50"))
                    && q.exec(QStringLiteral("COMMIT"));
            if (!saved) {
                // Appends, to keep whatever text beginWrite() has already put in the message.
                message += q.lastError().text();
                q.exec(QStringLiteral("ROLLBACK"));
            }
            break;
        }
        }
        QVERIFY2(saved, qPrintable(message));

        // No statement of the list holds the log: it empties.
        QSqlQuery cp;
        QVERIFY(cp.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && cp.next());
        QCOMPARE(cp.value(0).toInt(), 0);
        QCOMPARE(cp.value(1).toInt(), 0);
    }

    // A list of 300 rows open at its first window while a sync page or
    // another page's save inserts a row above the window's edge, deletes
    // one there, or moves one across the edge: the next window continues
    // after the last row shown, and the list then shows what the table
    // holds, in its order.
    void listFollowsWrites_data()
    {
        QTest::addColumn<MakeList>("make");
        QTest::addColumn<QByteArray>("idRole");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("write");
        QTest::addColumn<Writer>("writer");
        struct List
        {
            const char *name;
            MakeList make;
            QByteArray idRole;
            QString expected;
            // An empty string means the list has no such write, and the row is skipped.
            QString insert, remove, move; // :tenth is the tenth row shown
        };
        // EXISTS yields 1 or 0, so DESC puts rows marked as locally inserted first. The clause
        // needs the alias h from the query it is joined to, and is left out when local changes
        // aren't active.
        const QString unsent = LocalChanges::active()
                                   ? "EXISTS (SELECT 1 FROM ravel_localchanges c WHERE c.tablename='locationhistory' "
                                     "AND c.rowkey=h.locationhistory_id AND c.inserted<>0) DESC, "
                                   : "";
        const QString catalogue = "SELECT product_id FROM products WHERE status=0 ORDER BY created DESC, product_id ASC";
        const QList<List> lists = {
            {"location history",
             [] {
                 auto *m = new LocationHistoryModel;
                 m->setLocation_id(1);
                 return m;
             },
             "locationhistory_id",
             "SELECT locationhistory_id FROM locationhistory h WHERE location_id=1 ORDER BY " + unsent
                 + "locationhistory_id DESC",
             "INSERT INTO locationhistory (locationhistory_id, location_id, cause, created) "
             "VALUES (5000, 1, 4, '2030-01-01 00:00:00')",
             "DELETE FROM locationhistory WHERE locationhistory_id=:tenth", QString()},
            {"orders",
             [] {
                 auto *m = new OrdersModel;
                 m->setLocation_id(1);
                 return m;
             },
             "order_id",
             "SELECT order_id FROM orders WHERE location_id=1 AND status IN (0, 1) "
             "ORDER BY saledate DESC, created DESC, order_id DESC",
             "INSERT INTO orders (order_id, location_id, status, saledate, created) "
             "VALUES (5000, 1, 0, '2030-01-01 00:00:00', '2030-01-01 00:00:00')",
             "DELETE FROM orders WHERE order_id=:tenth",
             "UPDATE orders SET saledate='2000-01-01 00:00:00' WHERE order_id=:tenth"},
            {"products", [] { return new ProductsModel; }, "product_id", catalogue,
             "INSERT INTO products (product_id, title, status, created) VALUES (5000, 'New', 0, '2030-01-01 00:00:00')",
             "UPDATE products SET status=1 WHERE product_id=:tenth",
             "UPDATE products SET created='1990-01-01 00:00:00' WHERE product_id=:tenth"},
            {"detag list",
             [] {
                 auto *m = new DetagListModel;
                 m->reset();
                 return m;
             },
             "product_id", catalogue,
             "INSERT INTO products (product_id, title, status, created) VALUES (5000, 'New', 0, '2030-01-01 00:00:00')",
             "DELETE FROM products WHERE product_id=:tenth",
             "UPDATE products SET created='1990-01-01 00:00:00' WHERE product_id=:tenth"},
        };
        // Eleven writes, three per list but two for location history, each made by both writers:
        // 22 rows.
        for (const List &list : lists) {
            const QList<QPair<const char *, QString>> writes = {
                {"insert above the edge", list.insert}, {"delete above the edge", list.remove}, {"moved across the edge", list.move}};
            for (const auto &w : writes) {
                if (w.second.isEmpty())
                    continue;
                QTest::addRow("%s, %s, sync page", list.name, w.first)
                    << list.make << list.idRole << list.expected << w.second << Writer::SyncPage;
                QTest::addRow("%s, %s, another page's save", list.name, w.first)
                    << list.make << list.idRole << list.expected << w.second << Writer::OtherPage;
            }
        }
    }
    void listFollowsWrites()
    {
        QFETCH(MakeList, make);
        QFETCH(QByteArray, idRole);
        QFETCH(QString, expected);
        QFETCH(QString, write);
        QFETCH(Writer, writer);
        // Each product made at its own time.
        QVERIFY(QSqlQuery().exec("UPDATE products SET created=datetime('2020-01-01', '+' || product_id || ' minutes')"));
        // Built after the UPDATE, so the first window is read in the order of the new times.
        // Product 1300, for example, gets 2020-01-01 21:40 and sorts ahead of 1299.
        std::unique_ptr<QAbstractItemModel> list(make());
        QVERIFY(QTest::qWaitFor([&] { return list->rowCount() > 0; }));
        // Exact here, unlike the other test, because the edge row is looked up at index 255.
        QCOMPARE(list->rowCount(), 256);
        QVERIFY(list->canFetchMore(QModelIndex()));
        // Taken before the write and over the whole table: it names the tenth row and the edge.
        // For orders, ids 1300 down to 1001, these are 1291 and 1045.
        const QList<qint64> before = queryIds(expected);
        QCOMPARE(shownIds(*list, idRole), before.mid(0, 256));
        QString error;
        QVERIFY2(writeBy(writer, QString(write).replace(":tenth", QString::number(before.at(9))), &error),
                 qPrintable(error));

        // The rest at once: what follows the last row shown.
        const qint64 edge = before.at(255);
        while (list->canFetchMore(QModelIndex()))
            list->fetchMore(QModelIndex());
        const QList<qint64> after = queryIds(expected);
        // If the edge row were gone, indexOf() would give -1 and the comparison below would start
        // from the top of the table.
        QVERIFY(after.contains(edge));
        // Moving order 1291 puts it last in the table, so after edge 1045 come 1044 to 1001 and
        // then 1291, 45 rows. The first 256 shown aren't compared yet, as they may still be the
        // old ones.
        QCOMPARE(shownIds(*list, idRole).mid(256), after.mid(after.indexOf(edge) + 1));
        // Then the rows above the edge follow the write.
        QTRY_COMPARE(shownIds(*list, idRole), after);
    }

    // The orders list scrolled past its first window when a sync page
    // removes an order above the window's edge: the order goes from the
    // list, the rest stay, and the selected order stays selected.
    void scrolledListFollowsSyncDelete()
    {
        OrdersModel orders;
        orders.setLocation_id(1);
        while (orders.canFetchMore())
            orders.fetchMore();
        QCOMPARE(orders.rowCount(), kRows);
        // Simpler than the orders query above, yet it gives the same order, since the seeded
        // orders share their status and created time.
        const QString expected = "SELECT order_id FROM orders WHERE location_id=1 ORDER BY saledate DESC, order_id DESC";
        // A persistent index moves with its row when rows are removed above it, but a model reset
        // invalidates it. Here row 290 is order 1010, which should end at row 289 once order 1200
        // at row 100 is gone.
        const QPersistentModelIndex selected = orders.index(290, 0);
        const QVariant selectedId = orders.value(290, "order_id");
        const qint64 gone = orders.value(100, "order_id").toLongLong();
        QString error;
        QVERIFY2(SyncDatabase::runPage({{QStringLiteral("DELETE FROM orders WHERE order_id=?"), {gone}}}, &error),
                 qPrintable(error));
        // Polls with the event loop running, so the list may catch up after runPage() has
        // returned.
        QTRY_COMPARE(shownIds(orders, "order_id"), queryIds(expected));
        QCOMPARE(orders.rowCount(), kRows - 1);
        QVERIFY(!shownIds(orders, "order_id").contains(gone));
        QVERIFY(selected.isValid());
        // Looks up the row through the index, not by the old number 290, which now belongs to the
        // next order.
        QCOMPARE(orders.value(selected.row(), "order_id"), selectedId);
    }
};

RAVEL_TEST_MAIN(TestSavesBesideLists)
#include "tst_savesbesidelists.moc"
