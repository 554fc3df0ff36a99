// Open lists and a details page's watch follow every kind of sync batch,
// with an unsent sale here and without, and a save here after it: one
// desktop against the local server.
#include "app/core/database.h"
#include "app/core/rowwatch.h"
#include "app/core/sqlquerymodel.h"
#include "app/core/permissions.h"
#include "models/movements/ordermodel.h"
#include "models/products/productsmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/ravelsynccontroller.h"
#include "common/serverdevice.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QSqlQuery>

using SqlTest::exec;
using SqlTest::number;

namespace {

// A product's title as a product list shows it; "(none)" when not listed.
QString titleIn(ProductsModel &m, qint64 id)
{
    if (m.searching())
        return QStringLiteral("(searching)");
    const int idRole = m.roleNames().key("product_id");
    const int titleRole = m.roleNames().key("title");
    for (int i = 0; i < m.count(); ++i) {
        if (m.data(m.index(i, 0), idRole).toLongLong() == id)
            return m.data(m.index(i, 0), titleRole).toString();
    }
    return QStringLiteral("(none)");
}

QString titleIn(SqlListModel &m, qint64 id)
{
    m.fetchAll();
    for (int i = 0; i < m.rowCount(); ++i) {
        if (m.data(m.index(i, 0)).toLongLong() == id)
            return m.data(m.index(i, 1)).toString();
    }
    return QStringLiteral("(none)");
}

} // namespace

class TestFollowSync : public QObject, public ServerDevice
{
    Q_OBJECT

    RavelSyncController *m_c = nullptr;

    // The device placed at the first location, as a login leaves it.
    void placeDevice()
    {
        store().setValue("location_id", number("SELECT MIN(location_id) FROM locations WHERE status=0"));
        store().setValue("device_id", m_c->device_id());
        m_app->loadSettings();
        m_app->setUser_id(m_c->user_id());
        QVERIFY(Permissions::loadLevels(m_c->user_id()));
        QVERIFY(m_app->validateDevice());
    }

    // One unit of `product` sold here, not yet sent.
    void sellOne(qint64 product)
    {
        OrderModel o;
        o.quantities()->setQuantity(int(product), 1);
        QSignalSpy ok(&o, &OrderModel::saveSuccessful);
        QSignalSpy failed(&o, &OrderModel::saveFailed);
        o.save();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.isEmpty() ? QString() : failed.first().first().toString()));
        QCOMPARE(ok.count(), 1);
        QVERIFY(number("SELECT COUNT(*) FROM ravel_localchanges") > 0);
    }

    // One message of `task` on the single-message path, until its reply is handled.
    void postSingle(const QString &task)
    {
        m_app->setMultipartsync(false);
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        m_app->setUser_id(m_c->user_id());
        m_app->setDevice_id(m_c->device_id());
        m_app->setLoggedIn(true);
        m_app->postMessage(task);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
        m_app->setMultipartsync(true);
    }

    void batch(const QString &kind)
    {
        if (kind == QLatin1String("single")) {
            postSingle(QStringLiteral("sync"));
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            return;
        }
        QVERIFY(run(*m_c, kind));
        QVERIFY2(m_c->lastOperationSucceeded(), qPrintable(m_c->errormsg()));
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        start(Direct, {"--demo-products", "30", "--iterations", "1000"});
        m_c = new RavelSyncController;
        freshDevice(*m_c);
        placeDevice();
        // The device's place goes up: nothing waits.
        QVERIFY(run(*m_c, "sync"));
        QVERIFY2(m_c->lastOperationSucceeded(), qPrintable(m_c->errormsg()));
        // The rows start from the connection as the program opens it.
        QVERIFY(Database::reopenDefault());
    }

    void cleanupTestCase()
    {
        delete m_c;
        stop();
    }

    // The server renames one product and retires another; a batch of the
    // kind brings them (a download page, a single message's reply, a fresh
    // copy's pages with the changes carried across it); then a product is
    // renamed here. The open product list, a list of the products and the
    // retired product's watch follow each.
    void listsFollowBatch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unsent");
        // Without first: a row that loses the notice loses it for the rows after.
        for (const bool unsent : {false, true}) {
            for (const char *kind : {"sync", "single", "newcopy"})
                QTest::addRow("%s, %s", kind, unsent ? "an unsent sale" : "nothing unsent") << QString(kind) << unsent;
        }
    }
    void listsFollowBatch()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unsent);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Three live products no row before touched, and one to sell.
        QList<qint64> ids;
        QSqlQuery q("SELECT product_id FROM products WHERE status=0 AND title NOT LIKE 'Follow %' "
                    "ORDER BY product_id LIMIT 4");
        while (q.next())
            ids << q.value(0).toLongLong();
        QCOMPARE(ids.size(), 4);
        const qint64 renamed = ids.at(0), retired = ids.at(1), savedHere = ids.at(2), sold = ids.at(3);

        ProductsModel products;
        SqlListModel list;
        QVERIFY(list.setStatement("SELECT product_id, title FROM products WHERE status=0 ORDER BY product_id"));
        RowWatch watch;
        watch.setLiveOnly(true);
        watch.setTable("products");
        watch.setKeyColumn("product_id");
        watch.setKey(retired);
        QVERIFY(!watch.removed());
        QVERIFY(titleIn(products, renamed) != QStringLiteral("(none)"));

        QCOMPARE(number("SELECT COUNT(*) FROM ravel_localchanges"), 0);
        if (unsent)
            sellOne(sold);
        const QString now = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const QString serverName = "Follow " + tag + ", renamed on the server";
        QVERIFY(m_server.storeExec("UPDATE products SET title=?, modified=? WHERE product_id=?", {serverName, now, renamed}));
        QVERIFY(m_server.storeExec("UPDATE products SET status=1, modified=? WHERE product_id=?", {now, retired}));
        batch(kind);
        // Here as the server has it.
        QCOMPARE(SqlTest::scalar("SELECT title FROM products WHERE product_id=?", {renamed}).toString(), serverName);
        QCOMPARE(number("SELECT status FROM products WHERE product_id=?", {retired}), 1);

        QTRY_COMPARE(titleIn(products, renamed), serverName);
        QTRY_COMPARE(titleIn(products, retired), QStringLiteral("(none)"));
        QTRY_COMPARE(titleIn(list, renamed), serverName);
        QTRY_VERIFY(watch.removed());

        // Then a save here.
        const QString ownName = "Follow " + tag + ", renamed here";
        QVERIFY(exec("UPDATE products SET title=? WHERE product_id=?", {ownName, savedHere}));
        QTRY_COMPARE(titleIn(products, savedHere), ownName);
        QTRY_COMPARE(titleIn(list, savedHere), ownName);

        // What waits goes up, for the next row.
        QVERIFY(run(*m_c, "sync"));
        QVERIFY2(m_c->lastOperationSucceeded(), qPrintable(m_c->errormsg()));
    }
};

RAVEL_TEST_MAIN(TestFollowSync)
#include "tst_followsync.moc"
