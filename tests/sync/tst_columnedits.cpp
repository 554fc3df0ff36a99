// Two devices, each with a database of its own, and the local server: edits
// of different columns of one row made on different devices all end on the
// server and on both devices, whoever syncs first; a column both changed
// keeps the value of the later upload.
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/localchanges.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/singlemessage.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

struct Device
{
    QString path; // its database file
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    RavelSyncController *controller = nullptr;
};

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestColumnEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    CuttingProxy m_proxy; // the devices reach the server through it
    QTcpServer m_sink;    // takes a request and closes: it reaches no server
    AppSettings *m_app = nullptr; // the single-message path
    Device m_devices[2];

    // The program works on `device`: its database, its last sync, its user.
    bool use(Device &device)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            if (db.isOpen())
                db.close();
        }
        if (!Database::openDefault(device.path))
            return false;
        SessionState::setLastSynced(device.lastSynced);
        LocalChanges::setAuthor(device.controller->user_id());
        return true;
    }

    // One operation on `device` to its end (a login hands over to a
    // second); the synchronisation time moves as the program moves it.
    bool run(Device &device, const QString &operation)
    {
        if (!use(device))
            return false;
        RavelSyncController &c = *device.controller;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, 0);
        if (!done.wait(60000) || (operation == "login" && c.processing() && !done.wait(60000)))
            return false;
        if (!c.lastOperationSucceeded()) {
            qWarning() << "operation" << operation << "failed:" << c.errormsg();
            return false;
        }
        if (!c.rowsHeldBack())
            device.lastSynced = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
        return true;
    }

    // The single-message sync of `device`; true when it succeeded.
    bool runSingle(Device &device)
    {
        if (!use(device))
            return false;
        SessionState::setUserId(device.controller->user_id());
        if (!runSingleMessage(*m_app, device.controller->user_id(), device.controller->device_id()))
            return false;
        device.lastSynced = SessionState::lastSynced();
        return true;
    }

    bool sync(Device &device, bool single) { return single ? runSingle(device) : run(device, "syncupload"); }

    // The program of `device` is killed and starts again: what it held in
    // memory is gone, its database stays.
    void restart(Device &device)
    {
        auto *fresh = new RavelSyncController(this);
        fresh->setUsername(DevServerProcess::AdminUser);
        fresh->setPassword(DevServerProcess::AdminPassword);
        fresh->setUser_id(device.controller->user_id());
        fresh->setDevice_id(device.controller->device_id());
        delete std::exchange(device.controller, fresh);
        QSqlDatabase::database().close();
        SessionState::endSession();
    }

    bool edit(Device &device, const QString &sql, const QVariantList &values)
    {
        return use(device) && exec(sql, values);
    }

    QString localValue(Device &device, const QString &sql, const QVariantList &values)
    {
        return use(device) ? scalar(sql, values).toString() : QStringLiteral("unreadable");
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "40"}),
                 qPrintable(m_server.errorString() + m_server.output()));
        TestEnv::clearSettings();
        QVERIFY(m_proxy.listen(quint16(QUrl(m_server.baseUrl()).port())));
        QVERIFY(m_sink.listen(QHostAddress::LocalHost));
        connect(&m_sink, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_sink.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->abort();
                    socket->deleteLater();
                });
            }
        });
        {
            QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            settings.setValue("ravelurl", m_proxy.baseUrl());
            settings.setValue("location_id", 1);
            settings.setValue("user_id", 1);
        }
        m_app = new AppSettings;
        for (int i = 0; i < 2; ++i) {
            Device &device = m_devices[i];
            QVERIFY(QDir(m_dir.path()).mkpath(QString::number(i)));
            device.path = m_dir.filePath(QStringLiteral("%1/ravel.rvd").arg(i));
            device.controller = new RavelSyncController(this);
            device.controller->setUsername(DevServerProcess::AdminUser);
            device.controller->setPassword(DevServerProcess::AdminPassword);
            QVERIFY2(run(device, "login"), qPrintable(device.controller->errormsg()));
            QVERIFY(device.controller->device_id() > 0);
        }
        QVERIFY(m_devices[0].controller->device_id() != m_devices[1].controller->device_id());
    }

    void cleanupTestCase()
    {
        NetworkAccess::setRequestHook({});
        delete m_app;
        m_server.stop();
    }

    void bothChangesMeet_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row"); // a row of its own for each case
        QTest::addColumn<QString>("firstEdit");  // device A's, its value bound
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<QString>("secondEdit"); // device B's
        QTest::addColumn<QString>("secondValue");
        QTest::addColumn<bool>("secondSyncsFirst"); // B edits and syncs before A edits
        QTest::addColumn<QString>("expected");      // the columns read, joined by '|'
        QTest::addColumn<QString>("read");

        const QString trash = "UPDATE products SET status=?, modified=? WHERE product_id=?";
        const QString description = "UPDATE products SET description=?, modified=? WHERE product_id=?";
        const QString title = "UPDATE products SET title=?, modified=? WHERE product_id=?";
        QTest::newRow("trashed on one device, described on the other")
            << "products" << 0 << trash << "1" << description << "Described On B" << false
            << "1|Described On B" << "status || '|' || description";
        QTest::newRow("title after the server's new description")
            << "products" << 1 << title << "Titled On A" << description << "Described Before" << true
            << "Titled On A|Described Before" << "title || '|' || description";
        QTest::newRow("two columns of a brand")
            << "brands" << 0 << "UPDATE brands SET title=?, modified=? WHERE brand_id=?" << "Brand Title On A"
            << "UPDATE brands SET description=?, modified=? WHERE brand_id=?" << "Brand Text On B" << false
            << "Brand Title On A|Brand Text On B" << "title || '|' || description";
        // A save that writes a column's empty text back as NULL (or NULL as
        // an empty text) changes nothing of it: the other device's later
        // value of it stays.
        QTest::newRow("described with an empty colour written back, coloured on the other")
            << "products" << 3 << "UPDATE products SET description=?, colour2=NULLIF(colour2, ''), modified=? "
                                  "WHERE product_id=?"
            << "Described On A" << "UPDATE products SET colour2=?, modified=? WHERE product_id=?" << "Colour On B"
            << true << "Described On A|Colour On B" << "description || '|' || IFNULL(colour2, '')";
        // The same column on both: the later upload's value.
        QTest::newRow("one column on both") << "products" << 2 << title << "Title Of A" << title << "Title Of B" << false
                                            << "Title Of B|" << "title || '|'";
    }

    // Devices A and B change one row; both sync twice, A first (B first
    // where B's change reached the server before A's edit).
    void bothChangesMeet()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QString, firstEdit);
        QFETCH(QString, firstValue);
        QFETCH(QString, secondEdit);
        QFETCH(QString, secondValue);
        QFETCH(bool, secondSyncsFirst);
        QFETCH(QString, expected);
        QFETCH(QString, read);
        Device &a = m_devices[0];
        Device &b = m_devices[1];
        const QString key = table == "brands" ? "brand_id" : "product_id";
        QVERIFY(use(a));
        const qint64 id = scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1 OFFSET ?").arg(key, table),
                                 {row})
                              .toLongLong();
        QVERIFY(id > 0);

        QVERIFY(edit(b, secondEdit, {secondValue, now(), id}));
        if (secondSyncsFirst)
            QVERIFY(run(b, "syncupload"));
        QVERIFY(edit(a, firstEdit, {firstValue, now(), id}));
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(run(a, "syncupload"), qPrintable(a.controller->errormsg()));
            QVERIFY2(run(b, "syncupload"), qPrintable(b.controller->errormsg()));
        }

        const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(read, table, key);
        QCOMPARE(m_server.storeRows(select, {id}).value(0), expected);
        for (Device *device : {&a, &b}) {
            QCOMPARE(localValue(*device, select, {id}), expected);
            QCOMPARE(device->controller->unsentCount(), 0);
        }
    }

    void revertAfterAHeldDownload_data()
    {
        QTest::addColumn<bool>("single"); // A by single messages
        QTest::addColumn<QString>("mishap"); // of A's sync that sends the revert
        QTest::addColumn<bool>("restarted"); // A's program starts again after it
        for (const bool single : {false, true}) {
            for (const char *mishap : {"none", "the request cut", "the answer lost"}) {
                for (const bool restarted : {false, true}) {
                    if (restarted && QLatin1String(mishap) == QLatin1String("none"))
                        continue;
                    QTest::addRow("%s, %s%s", single ? "single messages" : "paged", mishap,
                                  restarted ? ", the program restarted" : "")
                        << single << QString::fromLatin1(mishap) << restarted;
                }
            }
        }
    }

    // B changes a product's code v0 to v1; A's sync brings it, its download
    // holding another row back (its last synchronisation stays); A sets v0
    // again and syncs: a change made on v1, not a stale value. Whatever
    // became of that sync, v0 ends on the server and both devices.
    void revertAfterAHeldDownload()
    {
        QFETCH(bool, single);
        QFETCH(QString, mishap);
        QFETCH(bool, restarted);
        static int row = 10;
        Device &a = m_devices[0];
        Device &b = m_devices[1];
        QVERIFY(use(a));
        const qint64 id = scalar("SELECT product_id FROM products ORDER BY product_id LIMIT 1 OFFSET ?", {row++}).toLongLong();
        QVERIFY(id > 0);
        const QString select = QStringLiteral("SELECT sku FROM products WHERE product_id=?");
        const QString v0 = m_server.storeRows(select, {id}).value(0);
        const QString v1 = QStringLiteral("B's code %1").arg(row);
        QVERIFY(edit(b, "UPDATE products SET sku=?, modified=? WHERE product_id=?", {v1, now(), id}));
        QVERIFY2(run(b, "syncupload"), qPrintable(b.controller->errormsg()));

        // A's download holds a row back as it goes.
        const QString before = a.lastSynced;
        const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
        QVERIFY(use(a));
        if (single) {
            QVERIFY(exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"));
        } else {
            NetworkAccess::setRequestHook([](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                if (!request.url().path().endsWith(QLatin1String("syncapi/getsync")))
                    return;
                NetworkAccess::setRequestHook({});
                exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1");
            });
        }
        QVERIFY(sync(a, single));
        QCOMPARE(a.lastSynced, before);
        QCOMPARE(localValue(a, select, {id}), v1);

        QVERIFY(edit(a, "UPDATE products SET sku=?, modified=? WHERE product_id=?", {v0, now(), id}));
        if (mishap == QLatin1String("the request cut")) {
            // The request that carries the change reaches no server; its
            // answer never comes.
            const quint16 sink = m_sink.serverPort();
            NetworkAccess::setRequestHook([single, sink](QNetworkAccessManager::Operation op, QNetworkRequest &request) {
                const QString path = request.url().path();
                if (op != QNetworkAccessManager::PostOperation
                    || (single ? path != QLatin1String("/") : !path.contains(QLatin1String("syncapi/syncupload/"))))
                    return;
                NetworkAccess::setRequestHook({});
                QUrl url = request.url();
                url.setPort(sink);
                request.setUrl(url);
            });
            QVERIFY(!sync(a, single));
        } else if (mishap == QLatin1String("the answer lost")) {
            const int cuts = m_proxy.cuts();
            m_proxy.arm(single ? "POST / " : "POST /syncapi/syncupload/", 0);
            QVERIFY(!sync(a, single));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        }
        // What the server holds of it then.
        if (mishap != QLatin1String("none"))
            QCOMPARE(m_server.storeRows(select, {id}).value(0), mishap == QLatin1String("the request cut") ? v1 : v0);
        if (restarted)
            restart(a);
        QVERIFY2(sync(a, single), qPrintable(single ? m_app->errormsg() : a.controller->errormsg()));
        QVERIFY2(run(b, "syncupload"), qPrintable(b.controller->errormsg()));

        QCOMPARE(m_server.storeRows(select, {id}).value(0), v0);
        for (Device *device : {&a, &b}) {
            QCOMPARE(localValue(*device, select, {id}), v0);
            QCOMPARE(device->controller->unsentCount(), 0);
        }
    }
};

RAVEL_TEST_MAIN(TestColumnEdits)
#include "tst_columnedits.moc"
