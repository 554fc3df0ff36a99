// A reply lost on the way back: the connection closes after the server has
// applied a request and before the device has read its answer. The request
// reaches the server once, the operation fails, and later clean syncs leave
// the server and the device with one copy of every row.
#include "sync/ravelsynccontroller.h"
#include "common/serverdevice.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

using SqlTest::exec;
using SqlTest::number;

namespace {

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestLostReply : public QObject, public ServerDevice
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        start(ThroughProxy);
    }

    void init() { m_proxy.disarm(); }

    void cleanupTestCase() { stop(); }

    // New brands over three upload pages and edits of products; the answer
    // to the first page is lost.
    void lostUploadPageReply_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("nothing of the answer") << 0;
        QTest::newRow("10 bytes of the answer") << 10;
    }

    void lostUploadPageReply()
    {
        QFETCH(int, bytes);
        RavelSyncController c;
        freshDevice(c);
        const QString title = QStringLiteral("Lost Reply Brand %1 ").arg(bytes);
        const int brands = m_server.rowCount("brands");
        const int products = m_server.rowCount("products");
        const QString t = now();
        QSqlDatabase::database().transaction();
        QSqlQuery q;
        q.prepare("INSERT INTO brands (brand_id, title, created, modified) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < 1200; ++i) {
            q.addBindValue(800000 + i);
            q.addBindValue(title + QString::number(i));
            q.addBindValue(t);
            q.addBindValue(t);
            QVERIFY(q.exec());
        }
        QVERIFY(exec(QStringLiteral("UPDATE products SET description='Edited with the lost reply', modified='%1' "
                                    "WHERE product_id IN (SELECT product_id FROM products ORDER BY product_id LIMIT 20)")
                         .arg(t)));
        QSqlDatabase::database().commit();

        m_server.resetFailures();
        m_proxy.arm("POST /syncapi/syncupload/", bytes);
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        // The page reached the server once; nothing followed it.
        const QStringList paths = m_server.requestPaths();
        QCOMPARE(paths.filter(QRegularExpression("^syncapi/syncupload/\\d+$")).size(), 1);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        const QString ours = QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT title) FROM brands WHERE title LIKE '%1%'")
                                 .arg(title);
        QCOMPARE(m_server.storeRows(ours).value(0), QStringLiteral("1200,1200"));
        QCOMPARE(m_server.rowCount("brands"), brands + 1200);
        QCOMPARE(m_server.rowCount("products"), products);
        QCOMPARE(serverCount("SELECT COUNT(*) FROM products WHERE description='Edited with the lost reply'"), 20);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title LIKE '%1%'").arg(title)), 1200);
        QCOMPARE(number("SELECT COUNT(DISTINCT title) FROM brands"), number("SELECT COUNT(*) FROM brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), products);
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE description='Edited with the lost reply'"), 20);
    }

    // A new product stored by an upload whose completion the device never
    // hears of, under the key the device gave it. The next sync brings the
    // server's rows down before it uploads: the stored row comes back under
    // the local row's key, and must not make the device send its row again
    // as another one.
    void lostCompletionReply_data()
    {
        QTest::addColumn<QString>("lost");
        QTest::newRow("error reply to the completion") << "error";
        QTest::newRow("answer to the completion cut") << "cut";
        QTest::newRow("answer to a single-message sync cut") << "single";
        // Its messages name no device: the server knows the row sent again
        // only by what they carry.
        QTest::newRow("answer to an unplaced device's single-message sync cut") << "unplaced";
    }

    void lostCompletionReply()
    {
        QFETCH(QString, lost);
        RavelSyncController c;
        freshDevice(c);
        const QString sku = QStringLiteral("lost-completion-%1").arg(lost);
        // The key the server gives the next product it stores.
        const qint64 key = serverCount("SELECT seq FROM sqlite_sequence WHERE name='products'") + 1;
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM products WHERE product_id>=%1").arg(key)) == 0);
        const QString t = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, sku, title, category_id, brand_id, created, "
                                    "createdby, modified, modifiedby) VALUES (%1, '%2', '%2', 1, 1, '%3', 1, '%3', 1)")
                         .arg(key)
                         .arg(sku, t)));

        m_server.resetFailures();
        const int cuts = m_proxy.cuts();
        // The session of the user and device the controller logged in (an
        // unplaced device names none).
        const auto postSync = [&] {
            m_app->setMultipartsync(false);
            m_app->setUsername(DevServerProcess::AdminUser);
            m_app->setPassword(DevServerProcess::AdminPassword);
            m_app->setUser_id(c.user_id());
            m_app->setDevice_id(lost == QLatin1String("unplaced") ? 0 : c.device_id());
            m_app->setLoggedIn(true);
            m_app->postMessage("sync");
            QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
            m_app->setLoggedIn(false);
            m_app->setUser_id(0);
            m_app->setDevice_id(0);
        };
        if (lost == QLatin1String("single") || lost == QLatin1String("unplaced")) {
            m_proxy.arm("POST / ", 0);
            postSync();
            QVERIFY(!m_app->errormsg().isEmpty());
        } else {
            if (lost == QLatin1String("cut"))
                m_proxy.arm("POST /syncapi/synccomplete/", 0);
            else
                QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/synccomplete"));
            QVERIFY(run(c, "syncupload"));
            QVERIFY(!c.lastOperationSucceeded());
        }
        QCOMPARE(m_proxy.cuts(), cuts + (lost == QLatin1String("error") ? 0 : 1));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM products WHERE sku='%1'").arg(sku);
        QCOMPARE(serverCount(stored), 1);

        for (int sync = 0; sync < 2; ++sync) {
            if (lost == QLatin1String("unplaced")) {
                postSync();
                QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
                continue;
            }
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(serverCount(stored), 1);
        QCOMPARE(number(stored), 1);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(number(QStringLiteral("SELECT product_id FROM products WHERE sku='%1'").arg(sku)),
                 serverCount(QStringLiteral("SELECT product_id FROM products WHERE sku='%1'").arg(sku)));
    }

    // A stock count created at the device's location; the answer to its
    // creation is lost.
    void lostStockCountReply_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("nothing of the answer") << 0;
        QTest::newRow("10 bytes of the answer") << 10;
    }

    void lostStockCountReply()
    {
        QFETCH(int, bytes);
        RavelSyncController c;
        freshDevice(c);
        // The device is placed at location 2; the move goes up first.
        QVERIFY(exec(QStringLiteral("UPDATE devices SET location_id=2, modified='%1' WHERE device_id=%2")
                         .arg(now())
                         .arg(c.device_id())));
        const QString atTwo = QStringLiteral("SELECT COUNT(*) FROM stockinventory WHERE location_id=2");
        const int checks = serverCount(atTwo);
        const int sets = m_server.rowCount("quantities");

        m_server.resetFailures();
        m_proxy.arm("POST /syncapi/stockcount ", bytes);
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, "createstockcount"));
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        QCOMPARE(m_server.requestPaths().filter(QRegularExpression("^syncapi/stockcount$")).size(), 1);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(serverCount(atTwo), checks + 1);
        QCOMPARE(m_server.rowCount("quantities"), sets + 4);
        QCOMPARE(number(atTwo), checks + 1);
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), sets + 4);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventory WHERE location_id=2 AND status=2"),
                 serverCount("SELECT COUNT(*) FROM stockinventory WHERE location_id=2 AND status=2"));
    }
};

RAVEL_TEST_MAIN(TestLostReply)
#include "tst_lostreply.moc"
