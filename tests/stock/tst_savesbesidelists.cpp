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

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>

using namespace PqtFixture;

namespace {

constexpr int kRows = 300;

// kRows rows for each list below.
QByteArray longLists()
{
    const QByteArray n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         + QByteArray::number(kRows) + ") ";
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
    bool ok = false;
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

} // namespace

Q_DECLARE_METATYPE(MakeList)
Q_DECLARE_METATYPE(Save)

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
    void init() { QVERIFY(fresh(m_app, longLists())); }

    void saveBesideOpenList_data()
    {
        QTest::addColumn<MakeList>("make");
        QTest::addColumn<Save>("save");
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
        std::unique_ptr<QAbstractItemModel> list(make());
        // A deferred query runs on the event loop's next turn.
        QVERIFY(QTest::qWaitFor([&] { return list->rowCount() > 0; }));
        QVERIFY2(list->rowCount() >= 256, qPrintable(QString::number(list->rowCount())));

        QVERIFY(workerWrites());

        bool saved = false;
        QString message;
        switch (save) {
        case Save::StockAdd:
        case Save::StockRemove: {
            ProductQuantityTableModel m;
            m.setQuantity(1, 1);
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
            saved = ok.count() == 1 && failed.isEmpty();
            if (!failed.isEmpty())
                message = failed.first().value(0).toString();
            saved = saved && text("SELECT description FROM products WHERE product_id=1") == QStringList{"edited"};
            break;
        }
        case Save::BrandEdit: {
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
            saved = saved && q.exec(QStringLiteral("UPDATE quantities SET modified='2022-01-01' WHERE quantity_id=50"))
                    && q.exec(QStringLiteral("COMMIT"));
            if (!saved) {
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
};

RAVEL_TEST_MAIN(TestSavesBesideLists)
#include "tst_savesbesidelists.moc"
