// The synchronisation controller against the local Ravel server: login and
// clean copy, an upload that comes back with the server's ids, the
// stock-count chains, and failures that must leave the local database as it
// was before the failed step.
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "sync/localchanges.h"
#include "common/alteringproxy.h"
#include "common/serverdevice.h"
#include "common/hardtexts.h"
#include "common/loginwait.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// A digest of every row of every server table.
QByteArray snapshot()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &table : SyncDatabase::serverTables()) {
        QSqlQuery q(QSqlDatabase::database());
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SyncDatabase::quoted(table))))
            continue;
        hash.addData(table.toUtf8());
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData(q.value(i).toString().toUtf8() + '|');
            hash.addData("\n");
        }
    }
    return hash.result().toHex();
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestSyncServer : public QObject, public ServerDevice
{
    Q_OBJECT

    // A fresh device, lastSynced moved by its clean copy.
    void freshCopy(RavelSyncController &c)
    {
        freshDevice(c);
        QVERIFY(SessionState::lastSynced() != "0000-00-00 00:00:00");
    }

    int serverStockCount(RavelSyncController &c)
    {
        // A stock check created here and uploaded: its server id.
        const QString t = now();
        if (!exec(QStringLiteral("INSERT INTO stockinventory (location_id, status, created, modified) "
                                 "VALUES (1, 1, '%1', '%1')")
                      .arg(t)))
            return 0;
        if (!run(c, "createstockcount") || !c.lastOperationSucceeded())
            return 0;
        // Several may share the second: the server numbers the newest highest.
        return scalar(QStringLiteral("SELECT MAX(stockinventory_id) FROM stockinventory WHERE created='%1'").arg(t))
            .toInt();
    }


    // A second device on the same server, driven by plain HTTP: registered
    // by a login, its download time set by a schema request.
    QJsonObject post(const QString &path, QJsonObject message)
    {
        message.insert("username", DevServerProcess::AdminUser);
        message.insert("password", DevServerProcess::AdminPassword);
        QByteArray body;
        m_server.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body,
                         {{"Content-Type", "application/json"}});
        return QJsonDocument::fromJson(body).object();
    }

    int otherDevice()
    {
        const int device = post("syncapi/login", {{"device_id", 0}, {"device_title", "Other Device"}})
                               .value("device_id")
                               .toInt();
        post("syncapi/getschema", {{"device_id", device}});
        // It holds every row, as a device that has copied the database.
        post(QString(), {{"task", "clean_copy"}, {"device_id", device}});
        return device;
    }

    // The other device changes one column of a row it holds (the row as this
    // device has it) and sends it.
    bool otherDeviceEdits(int device, const QString &table, const QString &key, qint64 id, const QString &column,
                          const QString &value)
    {
        QSqlQuery q(QSqlDatabase::database());
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2=%3").arg(table, key).arg(id)) || !q.next())
            return false;
        QJsonObject row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), QJsonValue::fromVariant(q.value(i)));
        row.insert(column, value);
        row.insert("modified", now());
        const QJsonObject reply = post(QString(), {{"task", "sync"},
                                                   {"device_id", device},
                                                   {"lastsyncdate", now()},
                                                   {"thissyncdate", now()},
                                                   {"syncdata", QJsonObject{{table, QJsonArray{row}}}}});
        return reply.value("result").toString() == "success";
    }

    QString serverValue(const QString &table, const QString &column, const QString &key, qint64 id)
    {
        const QStringList rows =
            m_server.storeRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(column, table, key), {id});
        return rows.value(0);
    }

    // A login of `user` on this device, as the session does it: the user of
    // the last session is nobody until the server names the new one.
    bool loginAs(RavelSyncController &c, const char *user, const char *password)
    {
        c.setUser_id(0);
        c.setUsername(user);
        c.setPassword(password);
        return run(c, "login") && c.lastOperationSucceeded();
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        start(Direct, {});
    }

    void cleanupTestCase() { stop(); }

    void init()
    {
        m_server.resetFailures();
    }

    void loginThenCleanCopy()
    {
        RavelSyncController c;
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        freshCopy(c);
        QCOMPARE(complete.count(), 1);
        QVERIFY(c.device_id() > 0);
        QVERIFY(c.user_id() > 0);
        const QStringList paths = m_server.requestPaths();
        QVERIFY(paths.contains("syncapi/login"));
        QVERIFY(paths.contains("syncapi/getschema"));
        for (const QString &table : {"users", "products", "locations", "brands", "transponders", "productinstances"}) {
            const int remote = m_server.rowCount(table);
            QVERIFY2(remote > 0, qPrintable(table));
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), remote);
        }
        QVERIFY(number("SELECT COUNT(*) FROM calendar_table") > 0);
    }

    // Texts written here with bound statements come back byte for byte:
    // the server's copies of the uploaded rows through the incremental
    // download, and all of them on another device through its clean copy.
    void textsComeThroughByteForByte()
    {
        const auto texts = hardTexts();
        RavelSyncController c;
        freshCopy(c);
        const QString t = now();
        QSqlQuery insert(QSqlDatabase::database());
        QVERIFY(insert.prepare("INSERT INTO products (product_id, title, sku, created, modified) VALUES (?, ?, ?, ?, ?)"));
        int id = 990001;
        for (const auto &text : texts) {
            insert.addBindValue(id++);
            insert.addBindValue(QString::fromUtf8(text.second.constData(), text.second.size()));
            insert.addBindValue(QString::fromUtf8("text " + text.first));
            insert.addBindValue(t);
            insert.addBindValue(t);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        const int products = number("SELECT COUNT(*) FROM products");
        const auto compare = [&] {
            for (const auto &text : texts) {
                QSqlQuery q(QSqlDatabase::database());
                q.prepare("SELECT CAST(title AS BLOB), product_id FROM products WHERE sku=?");
                q.addBindValue(QString::fromUtf8("text " + text.first));
                QVERIFY2(q.exec() && q.next(), text.first.constData());
                if (q.value(0).toByteArray() != text.second)
                    QCOMPARE(q.value(0).toByteArray().left(64).toHex(), text.second.left(64).toHex());
                QVERIFY2(q.value(0).toByteArray() == text.second, text.first.constData());
                // The server's copy, under the server's key.
                QVERIFY2(q.value(1).toInt() < 990001, text.first.constData());
                QVERIFY2(!q.next(), text.first.constData());
            }
        };
        m_server.resetFailures();
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        compare();
        QCOMPARE(number("SELECT COUNT(*) FROM products"), products);

        RavelSyncController other;
        freshCopy(other);
        compare();
        QCOMPARE(number("SELECT COUNT(*) FROM products"), products);
    }

    // Local rows go up, the server's copies with the server's ids come back,
    // and references follow the new ids.
    void uploadRoundTrip()
    {
        RavelSyncController c;
        freshCopy(c);
        const int brandsBefore = m_server.rowCount("brands");
        const QString t = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (900001, 'Round Trip Brand', '%1', '%1')").arg(t)));
        QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, title, brand_id, created, modified) "
                                    "VALUES (900002, 'Round Trip Product', 900001, '%1', '%1')").arg(t)));
        m_server.resetFailures();
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));

        QCOMPARE(m_server.rowCount("brands"), brandsBefore + 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Round Trip Brand'"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=900001"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=900002"), 0);
        const int brand = scalar("SELECT brand_id FROM brands WHERE title='Round Trip Brand'").toInt();
        QCOMPARE(scalar("SELECT brand_id FROM products WHERE title='Round Trip Product'").toInt(), brand);
        // The server's changes come down before the upload, its copies of
        // the uploaded rows after it.
        const QStringList paths = m_server.requestPaths();
        QCOMPARE(paths.first(), QString("syncapi/getsync"));
        const int upload = paths.indexOf("syncapi/syncupload");
        QVERIFY(upload > 0);
        QVERIFY(paths.lastIndexOf("syncapi/getsync") > upload);
        // Both local totals match the server's.
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), m_server.rowCount("products"));

        // Rows stamped in the second the upload started go up again (times
        // compare by the second); the server takes them as updates.
        m_server.resetFailures();
        QVERIFY(run(c, "syncupload"));
        QVERIFY(c.lastOperationSucceeded());
        QCOMPARE(m_server.rowCount("brands"), brandsBefore + 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), m_server.rowCount("products"));
    }

    void writesDuringUpload_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::newRow("kept through the download") << false;
        QTest::newRow("process killed after the getsync") << true;
    }

    // Rows written while an upload runs, after its page read their table (a
    // new row, a row sent and edited again, a row the upload did not carry)
    // are neither deleted nor overwritten by the server's copies, and go up
    // with the next upload, also when the process dies on the way.
    void writesDuringUpload()
    {
        QFETCH(bool, kill);
        // The server keeps what earlier rows sent: titles of this row's own.
        const QString written1 = QStringLiteral("Written During Sync, %1").arg(QTest::currentDataTag());
        const QString edited = QStringLiteral("Edited Twice, %1").arg(QTest::currentDataTag());
        const QString product1 = QStringLiteral("Edited During Sync, %1").arg(QTest::currentDataTag());
        const QString sent = QStringLiteral("Sent Brand, %1").arg(QTest::currentDataTag());
        auto *c = new RavelSyncController;
        freshCopy(*c);
        const int device = c->device_id();
        const int user = c->user_id();
        const int product = scalar("SELECT MIN(product_id) FROM products").toInt();
        const int brand = scalar("SELECT MIN(brand_id) FROM brands").toInt();
        const QString t0 = now();
        QVERIFY(exec(QStringLiteral("UPDATE brands SET title='Edited Once', modified='%1' WHERE brand_id=%2").arg(t0).arg(brand)));
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (900101, '%2', '%1', '%1')").arg(t0, sent)));

        bool written = false;
        connect(c, &RavelSyncController::uploadMessageCurrentChanged, this, [&](int page) {
            if (written || page < 1)
                return;
            written = true; // the brands page has just been read
            const QString t = now();
            exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                "VALUES (900102, '%2', '%1', '%1')").arg(t, written1));
            exec(QStringLiteral("UPDATE brands SET title='%3', modified='%1' WHERE brand_id=%2").arg(t).arg(brand).arg(edited));
            exec(QStringLiteral("UPDATE products SET title='%3', modified='%1' WHERE product_id=%2")
                     .arg(t).arg(product).arg(product1));
        });
        bool killed = false;
        if (kill) {
            connect(c, &RavelSyncController::operationStageChanged, this, [&](const QString &stage) {
                if (stage != "download" || !written)
                    return;
                // After the getsync reply is applied, before any page: the
                // process dies and the database is opened afresh.
                QTimer::singleShot(0, this, [&] {
                    delete c;
                    c = nullptr;
                    QSqlDatabase db = QSqlDatabase::database();
                    db.close();
                    QVERIFY(db.open());
                    killed = true;
                });
            });
        }
        m_server.resetFailures();
        if (kill) {
            c->performOperation("syncupload", 0);
            QTRY_VERIFY_WITH_TIMEOUT(killed, 60000);
            c = new RavelSyncController;
            login(*c);
            c->setDevice_id(device);
            c->setUser_id(user);
            followLastSynced(*c);
        } else {
            QVERIFY(run(*c, "syncupload"));
            QVERIFY2(c->lastOperationSucceeded(), qPrintable(c->errormsg()));
        }
        QVERIFY(written);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id=900102 AND title='%1'").arg(written1)), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT title FROM brands WHERE brand_id=%1").arg(brand)).toString(),
                 edited);
        QCOMPARE(scalar(QStringLiteral("SELECT title FROM products WHERE product_id=%1").arg(product)).toString(),
                 product1);

        // The next upload sends them; a clean copy shows what the server holds.
        QVERIFY(run(*c, "syncupload"));
        QVERIFY2(c->lastOperationSucceeded(), qPrintable(c->errormsg()));
        QVERIFY(run(*c, "newcopy"));
        QVERIFY2(c->lastOperationSucceeded(), qPrintable(c->errormsg()));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(written1)), 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(sent)), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT title FROM brands WHERE brand_id=%1").arg(brand)).toString(),
                 edited);
        QCOMPARE(scalar(QStringLiteral("SELECT title FROM products WHERE product_id=%1").arg(product)).toString(),
                 product1);
        delete c;
    }

    // A device placed elsewhere, its placement not sent yet, then its
    // server address edited: the first login's reply lost on one of its
    // requests never locks it out. The next login copies afresh under the
    // id the server gave it, and it syncs from then on.
    void lostReplyAfterAddressEdit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        for (const char *path : {"syncapi/login", "syncapi/getschema", "syncapi/getdata/"}) {
            QTest::addRow("%s blank", path) << QString::fromLatin1(path) << int(DevServerProcess::Blank);
            QTest::addRow("%s cut", path) << QString::fromLatin1(path) << int(DevServerProcess::DropConnection);
        }
    }

    void lostReplyAfterAddressEdit()
    {
        QFETCH(QString, path);
        QFETCH(int, failure);
        RavelSyncController c;
        freshCopy(c);
        const int device = c.device_id();
        QVERIFY(device > 0);
        QVERIFY(exec(QStringLiteral("UPDATE devices SET location_id=2, modified='%1' WHERE device_id=%2").arg(now()).arg(device)));
        QVERIFY(c.unsentCount() > 0);
        c.setDevice_id(0);
        m_server.resetFailures();
        QVERIFY(m_server.fail(DevServerProcess::Failure(failure), path, 1));
        run(c, "login");
        m_server.resetFailures();
        for (const char *operation : {"login", "sync", "login"}) {
            QVERIFY(run(c, operation));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(QStringLiteral("%1: %2").arg(operation, c.errormsg())));
        }
        QVERIFY(c.device_id() > 0);
    }

    void cleanCopyAfterLoginKeepsUnsentRows_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<bool>("carried");
        QTest::newRow("device unknown to the server") << "unknown device" << true << false;
        QTest::newRow("schema changed") << "schema" << true << false;
        QTest::newRow("server address edited") << "address" << false << true;
        QTest::newRow("upload refused") << "refused" << false << true;
    }

    // A login answered with a clean copy: this device's unsent rows go to
    // the server first; where they cannot, the old database is kept beside
    // the new one before the wipe, and when the copy comes from the same
    // server the rows go on in it, still unsent.
    void cleanCopyAfterLoginKeepsUnsentRows()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, uploaded);
        QFETCH(bool, carried);
        const QString title = QStringLiteral("Unsent Before Copy, %1").arg(QTest::currentDataTag());
        RavelSyncController c;
        freshCopy(c);
        const int brandsBefore = m_server.rowCount("brands");
        const QString t = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (900301, '%2', '%1', '%1')").arg(t, title)));
        const QDir dir = QFileInfo(QSqlDatabase::database().databaseName()).absoluteDir();
        const QStringList backupsBefore = dir.entryList({"ravel.rvd.*.bak"}, QDir::Files, QDir::Name);
        if (trigger == "unknown device" || trigger == "refused")
            c.setDevice_id(987654);
        else if (trigger == "address")
            c.setDevice_id(0);
        else
            QVERIFY(exec("DROP TABLE countries"));
        m_server.resetFailures();
        if (trigger == "refused")
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload", 1));

        QSignalSpy kept(&c, &RavelSyncController::databaseKept);
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY(m_server.requestPaths().contains("syncapi/getschema"));
        QCOMPARE(m_server.rowCount("brands"), brandsBefore + (uploaded ? 1 : 0));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title)),
                 uploaded || carried ? 1 : 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands") + (carried ? 1 : 0));
        QCOMPARE(c.unsentCount(), carried ? 1 : 0);
        const QStringList backups = dir.entryList({"ravel.rvd.*.bak"}, QDir::Files, QDir::Name);
        if (uploaded) {
            QCOMPARE(kept.count(), 0);
            QCOMPARE(backups, backupsBefore);
            return;
        }
        QCOMPARE(kept.count(), 1);
        const QString path = kept.first().first().toString();
        QVERIFY2(QFileInfo(path).absoluteDir() == dir && backups.contains(QFileInfo(path).fileName()), qPrintable(path));
        {
            QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "kept");
            copy.setDatabaseName(path);
            QVERIFY(copy.open());
            QSqlQuery q(copy);
            QVERIFY(q.exec("SELECT title FROM brands WHERE brand_id=900301") && q.next());
            QCOMPARE(q.value(0).toString(), title);
        }
        QSqlDatabase::removeDatabase("kept");
    }

    // The unpaged "sync": every changed row in the message, the server's copies back.
    void syncOperation()
    {
        RavelSyncController c;
        freshCopy(c);
        const int brandsBefore = m_server.rowCount("brands");
        const QString t = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (900021, 'Sync Brand', '%1', '%1')").arg(t)));
        m_server.resetFailures();
        QVERIFY(run(c, "sync"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(m_server.requestPaths().first(), QString("syncapi/sync/start"));
        QCOMPARE(m_server.rowCount("brands"), brandsBefore + 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Sync Brand'"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=900021"), 0);
    }

    void stockCountChains_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("status");
        QTest::newRow("updatescan1") << "updatescan1"
                                     << QStringList{"syncapi/stockcount/%1/mergescans",
                                                    "syncapi/stockcount/%1/generatediscrepancies", "syncapi/getsync"}
                                     << 1;
        QTest::newRow("finishscan1") << "finishscan1"
                                     << QStringList{"syncapi/stockcount/%1/finishscan1", "syncapi/getsync"} << 3;
        QTest::newRow("finishscan2") << "finishscan2"
                                     << QStringList{"syncapi/stockcount/%1/finishscan2", "syncapi/getsync"} << 5;
        QTest::newRow("updatelocation") << "updatelocation"
                                        << QStringList{"syncapi/stockcount/%1/updatelocation", "syncapi/getsync"} << -1;
        QTest::newRow("deletescan") << "deletescan" << QStringList{"syncapi/stockcount/%1/delete", "syncapi/getsync"}
                                    << 0;
        QTest::newRow("mergescans") << "mergescans" << QStringList{"syncapi/stockcount/%1/mergescans"} << 1;
    }

    void stockCountChains()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, steps);
        QFETCH(int, status);
        RavelSyncController c;
        freshCopy(c);
        const int id = serverStockCount(c);
        QVERIFY(id > 0);
        m_server.resetFailures();
        QVERIFY(run(c, operation, id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QStringList expected;
        for (const QString &s : steps)
            expected << s.arg(id);
        QStringList paths = m_server.requestPaths();
        paths.erase(std::remove_if(paths.begin(), paths.end(),
                                   [](const QString &p) { return p.startsWith("syncapi/syncdata/"); }),
                    paths.end());
        QCOMPARE(paths.mid(paths.size() - expected.size()), expected);
        if (status >= 0)
            QCOMPARE(scalar(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(),
                     status);
    }

    // Discrepancies go up in pages; the server's rows replace the local ones.
    void discrepancies()
    {
        RavelSyncController c;
        freshCopy(c);
        const int id = serverStockCount(c);
        QVERIFY(id > 0);
        const QString t = now();
        QSqlDatabase::database().transaction();
        for (int p = 1; p <= 130; ++p)
            exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, quantity, "
                                "reason, created, modified) VALUES (%1, %2, 1, -1, '%3', '%3')")
                     .arg(id)
                     .arg(p)
                     .arg(t));
        QSqlDatabase::database().commit();
        m_server.resetFailures();
        QVERIFY(run(c, "finishdiscrepancies", id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(m_server.requestPaths().count(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id)), 2);
        QVERIFY(m_server.requestPaths().contains(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(id)));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1").arg(id)),
                 130);
        QCOMPARE(m_server.rowCount("stockinventorydiscrepancies"),
                 number("SELECT COUNT(*) FROM stockinventorydiscrepancies"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("errormsg");
        QTest::newRow("error reply, upload page") << int(DevServerProcess::ErrorReply) << "syncapi/syncupload/"
                                                  << "Injected failure";
        QTest::newRow("malformed, upload page") << int(DevServerProcess::MalformedJson) << "syncapi/syncupload/"
                                                << "Message Error: ";
        // the body ends early: what arrived is not a whole JSON document
        QTest::newRow("truncated gzip, upload page") << int(DevServerProcess::TruncatedGzip) << "syncapi/syncupload/"
                                                     << "Message Error: ";
        QTest::newRow("dropped, upload page") << int(DevServerProcess::DropConnection) << "syncapi/syncupload/"
                                              << "Network Error: ";
        QTest::newRow("blank, upload page") << int(DevServerProcess::Blank) << "syncapi/syncupload/"
                                            << "Message Error: ";
        QTest::newRow("time-out, upload page") << int(DevServerProcess::Slow) << "syncapi/syncupload/"
                                               << "Network Error: the server did not answer";
        QTest::newRow("error reply, count") << int(DevServerProcess::ErrorReply) << "syncapi/syncupload"
                                            << "Injected failure";
        QTest::newRow("dropped, completion") << int(DevServerProcess::DropConnection) << "syncapi/synccomplete"
                                             << "Network Error: ";
    }

    // A failed step changes nothing locally, lastSynced stays and the error is told.
    void failures()
    {
        QFETCH(int, failure);
        QFETCH(QString, path);
        QFETCH(QString, errormsg);
        // Each row's own title: the server's earlier copies are not this row's.
        const QString title = QStringLiteral("Unsent Brand, %1").arg(QTest::currentDataTag());
        RavelSyncController c;
        freshCopy(c);
        const QString t = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (900011, '%2', '%1', '%1')").arg(t, title)));
        const QString synced = SessionState::lastSynced();
        const QByteArray before = snapshot();
        // Only the time-out row waits on the device's bound; the others get
        // their failure's answer however long a loaded machine takes.
        c.setRequestTimeout(failure == int(DevServerProcess::Slow) ? 1000 : 60000);
        QVERIFY(m_server.fail(DevServerProcess::Failure(failure), path, 1, 5000));
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(complete.count(), 1);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(!c.errormsg().isEmpty() && c.errormsg().startsWith(errormsg), qPrintable(c.errormsg()));
        QCOMPARE(SessionState::lastSynced(), synced);
        QCOMPARE(snapshot(), before);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=900011"), 1);

        // A request the device gave up on is handled by the server once its
        // delay is over: before the next upload, so that it lands in this
        // row and not in the download of a later one.
        const auto handled = [&] {
            const QStringList paths = m_server.requestPaths();
            return std::any_of(paths.begin(), paths.end(), [&](const QString &p) { return p.startsWith(path); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(handled(), 60000);

        // The next upload, without the failure, sends the row; the server
        // holds it once, whatever it stored of the failed upload.
        m_server.resetFailures();
        c.setRequestTimeout(60000);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title)), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=900011"), 0);
        QCOMPARE(m_server.storeRows("SELECT brand_id FROM brands WHERE title=?", {title}).size(), 1);
    }

    void failedStepAfterScanUpload_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("errormsg");
        QTest::newRow("error reply, mergescans") << int(DevServerProcess::ErrorReply) << "mergescans"
                                                 << "Injected failure";
        QTest::newRow("dropped, mergescans") << int(DevServerProcess::DropConnection) << "mergescans"
                                             << "Network Error: ";
        QTest::newRow("error reply, generatediscrepancies")
            << int(DevServerProcess::ErrorReply) << "generatediscrepancies" << "Injected failure";
    }

    // A step that fails after the server took the scan rows: the operation
    // failed, but the rows deleted at the server's word come back as the
    // server's copies, and saving again updates them instead of adding.
    void failedStepAfterScanUpload()
    {
        QFETCH(int, failure);
        QFETCH(QString, step);
        QFETCH(QString, errormsg);
        RavelSyncController c;
        freshCopy(c);
        const int id = serverStockCount(c);
        QVERIFY(id > 0);
        const int device = c.device_id();
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM devices WHERE device_id=%1").arg(device)), 1);
        const int quantitiesBefore = m_server.rowCount("quantities");
        const int rowsBefore = m_server.rowCount("quantityproducts");

        const QString t = now();
        // Rows of an earlier case may share the second.
        const QString scansAtT = QStringLiteral("SELECT COUNT(*) FROM quantities WHERE owner='scan1' AND created='%1'").arg(t);
        const QString rowsAtT = QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE created='%1'").arg(t);
        const QString totalAtT = QStringLiteral("SELECT TOTAL(total) FROM quantityproducts WHERE created='%1'").arg(t);
        const int scansBefore = number(scansAtT), rowsAtTBefore = number(rowsAtT), totalBefore = number(totalAtT);
        QVERIFY(exec(QStringLiteral("UPDATE devices SET modified='%1' WHERE device_id=%2").arg(t).arg(device)));
        QVERIFY(exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner, created, modified) "
                                    "VALUES (900031, 'scan1', '%1', '%1')").arg(t)));
        QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, "
                                    "untagged, created, modified) VALUES (900032, 900031, 1, 4, 4, '%1', '%1'), "
                                    "(900033, 900031, 2, 7, 7, '%1', '%1')").arg(t)));
        const QString synced = SessionState::lastSynced();

        m_server.resetFailures();
        const QString failing = QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step);
        QVERIFY(m_server.fail(DevServerProcess::Failure(failure), failing, 1));
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        QVERIFY(run(c, "updatescan1", id));
        QCOMPARE(complete.count(), 1);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith(errormsg), qPrintable(c.errormsg()));
        QCOMPARE(SessionState::lastSynced(), synced);
        QStringList paths = m_server.requestPaths();
        QVERIFY(paths.contains(failing));
        QCOMPARE(paths.contains(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id)),
                 step == "generatediscrepancies");
        QVERIFY(paths.contains("syncapi/getsync"));

        // The server took the rows once; the device holds its copies.
        QCOMPARE(m_server.rowCount("quantities"), quantitiesBefore + 1);
        QCOMPARE(m_server.rowCount("quantityproducts"), rowsBefore + 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM devices WHERE device_id=%1").arg(device)), 1);
        QCOMPARE(number(scansAtT), scansBefore + 1);
        QCOMPARE(number(rowsAtT), rowsAtTBefore + 2);
        QCOMPARE(number(totalAtT), totalBefore + 11);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts WHERE quantityproduct_id IN (900032, 900033)"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts"), m_server.rowCount("quantityproducts"));
        QCOMPARE(number("SELECT COUNT(*) FROM devices"), m_server.rowCount("devices"));
        const int quantity =
            scalar(QStringLiteral("SELECT MAX(quantity_id) FROM quantities WHERE created='%1'").arg(t)).toInt();
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=%1").arg(quantity)), 2);

        // The scans saved again go up as changes to the same rows.
        QVERIFY(exec(QStringLiteral("UPDATE quantityproducts SET total=total+1, untagged=untagged+1, modified='%1' "
                                    "WHERE quantity_id=%2").arg(now()).arg(quantity)));
        m_server.resetFailures();
        QVERIFY(run(c, "updatescan1", id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(m_server.rowCount("quantities"), quantitiesBefore + 1);
        QCOMPARE(m_server.rowCount("quantityproducts"), rowsBefore + 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=%1").arg(quantity)), 2);
        QCOMPARE(number(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1").arg(quantity)), 13);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts"), m_server.rowCount("quantityproducts"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM devices WHERE device_id=%1").arg(device)), 1);
    }

    // A failed page of a clean copy leaves the pages before it and reports the error.
    void failedCleanCopyPage()
    {
        RavelSyncController c;
        freshCopy(c);
        QVERIFY(m_server.fail(DevServerProcess::MalformedJson, "syncapi/getdata/products", 1));
        const QString synced = SessionState::lastSynced();
        QVERIFY(run(c, "newcopy"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(c.errormsg().startsWith("Message Error: "));
        QCOMPARE(SessionState::lastSynced(), synced);
        QVERIFY(number("SELECT COUNT(*) FROM products") < m_server.rowCount("products"));
    }

    void refusedLogin()
    {
        RavelSyncController c;
        c.setUsername(DevServerProcess::AdminUser);
        c.setPassword("wrong password");
        QVERIFY(run(c, "login"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(!c.errormsg().isEmpty());
        QCOMPARE(m_server.requestPaths(), QStringList{"syncapi/login"});
    }

    // A stock check run by the server, as in warehouse mode: the server
    // creates it, merges the scans the device uploads, and applies the
    // confirmed count to the location; each step comes back by getsync.
    void serverRunStockCheck()
    {
        RavelSyncController c;
        freshCopy(c);
        // The device is placed at location 2; the move goes up with the next upload.
        QVERIFY(exec(QStringLiteral("UPDATE devices SET location_id=2, modified='%1' WHERE device_id=%2")
                         .arg(now())
                         .arg(c.device_id())));
        const int before = number("SELECT COUNT(*) FROM stockinventory WHERE location_id=2");
        QVERIFY(run(c, "createstockcount"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventory WHERE location_id=2"), before + 1);
        const int id = number("SELECT MAX(stockinventory_id) FROM stockinventory WHERE location_id=2");
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec(QStringLiteral("SELECT expectedquantity_id, scan1quantity_id, scan2quantity_id, "
                                      "confirmedquantity_id, status FROM stockinventory WHERE stockinventory_id=%1")
                           .arg(id)));
        QVERIFY(q.next());
        const int expected = q.value(0).toInt(), scan1 = q.value(1).toInt(), scan2 = q.value(2).toInt(),
                  confirmed = q.value(3).toInt();
        QVERIFY(expected > 0 && scan1 > 0 && scan2 > 0 && confirmed > 0);
        QCOMPARE(q.value(4).toInt(), 2);
        const int stock = number("SELECT quantity_id FROM locations WHERE location_id=2");
        const QString sum = QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1");
        QCOMPARE(number(sum.arg(expected)), number(sum.arg(stock)));

        // The scans: product p counted 3 then 5, two items of product t read.
        const int t = number("SELECT product_id FROM productinstances WHERE status=0 GROUP BY product_id "
                            "HAVING COUNT(*)>=2 ORDER BY product_id LIMIT 1");
        const int p = number(QStringLiteral("SELECT MIN(product_id) FROM products WHERE product_id<>%1").arg(t));
        QVERIFY(t > 0 && p > 0);
        QList<int> items;
        QVERIFY(q.exec(QStringLiteral("SELECT productinstance_id FROM productinstances WHERE product_id=%1 AND status=0 "
                                      "ORDER BY productinstance_id LIMIT 2").arg(t)));
        while (q.next())
            items << q.value(0).toInt();
        QCOMPARE(items.size(), 2);
        const QString written = now();
        QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, "
                                    "untagged, created, modified) VALUES (900201, %1, %3, 3, 3, '%4', '%4'), "
                                    "(900202, %2, %3, 5, 5, '%4', '%4')")
                         .arg(scan1).arg(scan2).arg(p).arg(written)));
        QVERIFY(exec(QStringLiteral("INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, "
                                    "created, modified) VALUES (900203, %1, %2, 0, '%4', '%4'), "
                                    "(900204, %1, %3, 0, '%4', '%4')")
                         .arg(scan1).arg(items[0]).arg(items[1]).arg(written)));
        const int expectedP = number(QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE "
                                                   "quantity_id=%1 AND product_id=%2").arg(expected).arg(p));

        QVERIFY(run(c, "updatescan1", id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        const QString product = QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=%1 AND product_id=%2");
        QCOMPARE(number(product.arg(confirmed).arg(p)), 5);
        QCOMPARE(number(product.arg(confirmed).arg(t)), 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0").arg(confirmed)),
                 2);
        if (expectedP != 5)
            QCOMPARE(number(QStringLiteral("SELECT quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                          "AND product_id=%2 AND reason=0").arg(id).arg(p)),
                     5 - expectedP);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts"), m_server.rowCount("quantityproducts"));

        QVERIFY(run(c, "finishscan2", id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(number(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)), 5);

        const int oldTotal = number(sum.arg(stock));
        QVERIFY(run(c, "updatelocation", id));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(number(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)), 8);
        QCOMPARE(number(sum.arg(stock)), 7);
        QCOMPARE(number(product.arg(stock).arg(p)), 5);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0").arg(stock)), 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(id)), 1);
        QCOMPARE(number(QStringLiteral("SELECT variance FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(id)),
                 7 - oldTotal);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts"), m_server.rowCount("quantityproducts"));
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistoryproducts"), m_server.rowCount("locationhistoryproducts"));
    }

    // A broken or hostile server answers one reply of a login wrongly while
    // the user holds one unsent edit: the reply is refused, nothing of it
    // applies, the edit stays unsent and is not sent under another device,
    // and the next login, with the server sound again, sends it once.
    void hostileReplyChangesNothing_data()
    {
        QTest::addColumn<QString>("path");       // the reply the server alters
        QTest::addColumn<QJsonObject>("patch");  // keys it replaces
        QTest::addColumn<QJsonArray>("page");    // the statements of the page its plan names, if any
        QTest::addColumn<int>("pageBudget");     // ms, 0 for the default
        QTest::addColumn<QString>("error");
        const QJsonArray page{"INSERT INTO brands (title) VALUES ('from the page')"};
        QTest::newRow("login, device id too large")
            << "/syncapi/login" << QJsonObject{{"device_id", 1e300}} << QJsonArray() << 0 << "without device_id";
        QTest::newRow("login, negative device id")
            << "/syncapi/login" << QJsonObject{{"device_id", -7}} << QJsonArray() << 0 << "without device_id";
        QTest::newRow("login, user id not a number")
            << "/syncapi/login" << QJsonObject{{"user_id", "abc"}} << QJsonArray() << 0 << "valid user_id";
        QTest::newRow("getsync, another device")
            << "/syncapi/getsync" << QJsonObject{{"device_id", 999}} << QJsonArray() << 0 << "another device";
        QTest::newRow("getsync as another task, another device")
            << "/syncapi/getsync" << QJsonObject{{"task", "done"}, {"device_id", 999}} << QJsonArray() << 0
            << "another device";
        QTest::newRow("getsync, a page twice")
            << "/syncapi/getsync"
            << QJsonObject{{"dbrequests", QJsonArray{"syncapi/bounds/page", "syncapi/bounds/page"}}} << page << 0
            << "the same page twice";
        QTest::newRow("page, unbounded function")
            << "/syncapi/getsync" << QJsonObject{{"dbrequests", QJsonArray{"syncapi/bounds/page"}}}
            << QJsonArray{"INSERT INTO brands (title) VALUES (printf('%.*c%.*c', 2147483647, 'x', 2147483647, 'y'))"}
            << 0 << "not authorized";
        // Statements each far inside their own budget, past the page's.
        QJsonArray slow;
        for (int i = 0; i < 10; ++i)
            slow << "INSERT INTO brands (title) SELECT 'slow' WHERE (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                    "SELECT n+1 FROM c WHERE n<3000000) SELECT count(*) FROM c) < 0";
        QTest::newRow("page, over its total")
            << "/syncapi/getsync" << QJsonObject{{"dbrequests", QJsonArray{"syncapi/bounds/page"}}} << slow << 200
            << "ran longer than 0.2 s together";
    }

    void hostileReplyChangesNothing()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, patch);
        QFETCH(QJsonArray, page);
        QFETCH(int, pageBudget);
        QFETCH(QString, error);
        AlteringProxy proxy;
        QVERIFY(proxy.start(m_server.port()));
        store().setValue("ravelurl", proxy.baseUrl());
        struct Restore
        {
            QString url;
            ~Restore()
            {
                store().setValue("ravelurl", url);
                SyncDatabase::setPageBudget(SyncDatabase::defaultPageBudget);
            }
        } restore{m_server.baseUrl()};

        RavelSyncController c;
        freshCopy(c);
        const int user = c.user_id();
        const int device = c.device_id();
        QVERIFY(device > 0);
        const int brand = number("SELECT MIN(brand_id) FROM brands");
        const int serverBrands = m_server.rowCount("brands");
        const QString before = serverValue("brands", "title", "brand_id", brand);
        const QString local = QStringLiteral("Edited Before %1").arg(QTest::currentDataTag());
        QVERIFY(exec("UPDATE brands SET title=?, modified=? WHERE brand_id=?", {local, now(), brand}));
        QCOMPARE(c.unsentCount(), 1);

        proxy.alter(path.toStdString(), [patch](const QByteArray &body) {
            QJsonObject reply = QJsonDocument::fromJson(body).object();
            for (auto it = patch.begin(); it != patch.end(); ++it)
                reply.insert(it.key(), it.value());
            return QJsonDocument(reply).toJson(QJsonDocument::Compact);
        });
        if (!page.isEmpty()) {
            const QJsonObject answer{{"result", "success"}, {"task", "syncdata"}, {"user_id", user},
                                     {"device_id", device}, {"dbdata", page}};
            proxy.alter("/syncapi/bounds/page",
                        [answer](const QByteArray &) { return QJsonDocument(answer).toJson(QJsonDocument::Compact); });
        }
        if (pageBudget > 0)
            SyncDatabase::setPageBudget(pageBudget);
        login(c);
        QVERIFY(run(c, "login"));
        SyncDatabase::setPageBudget(SyncDatabase::defaultPageBudget);
        QVERIFY(proxy.altered() > 0);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().contains(error), qPrintable(c.errormsg()));
        QCOMPARE(c.user_id(), user);
        QCOMPARE(c.device_id(), device);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title IN ('from the page', 'slow')"), 0);
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {brand}).toString(), local);
        QCOMPARE(c.unsentCount(), 1);
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), before);
        QCOMPARE(m_server.rowCount("brands"), serverBrands);

        // The server is sound again: the next login sends the edit, once,
        // as this device's.
        proxy.clear();
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(c.device_id(), device);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), local);
        QCOMPARE(m_server.rowCount("brands"), serverBrands);
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {brand}).toString(), local);
    }

    void deletionsOnlyOfRowsCarried_data()
    {
        QTest::addColumn<bool>("discrepancies"); // a page of discrepancies answered, else an upload's completion
        QTest::newRow("the completion of an upload") << false;
        QTest::newRow("a page of discrepancies") << true;
    }

    // The server's answer names rows the request never carried: a brand and
    // a product, and for a page of discrepancies one of the next page too.
    // Those stay (and the next page still carries its row); the rows carried
    // give way to the server's as ever.
    void deletionsOnlyOfRowsCarried()
    {
        QFETCH(bool, discrepancies);
        AlteringProxy proxy;
        QVERIFY(proxy.start(m_server.port()));
        store().setValue("ravelurl", proxy.baseUrl());
        struct Restore
        {
            QString url;
            ~Restore() { store().setValue("ravelurl", url); }
        } restore{m_server.baseUrl()};

        RavelSyncController c;
        freshCopy(c);
        const qint64 brand = number("SELECT MIN(brand_id) FROM brands");
        const qint64 product = number("SELECT MIN(product_id) FROM products");
        QJsonObject named{{"brands", QJsonArray{QJsonObject{{"brand_id", brand}}}},
                          {"products", QJsonArray{QJsonObject{{"product_id", product}}}}};
        int check = 0;
        QString path = "/syncapi/synccomplete/*";
        const qint64 edited = number("SELECT MAX(brand_id) FROM brands");
        const QString title = QStringLiteral("Carried, %1").arg(QTest::currentDataTag());
        if (discrepancies) {
            check = serverStockCount(c);
            QVERIFY(check > 0);
            const QString t = now();
            QSqlDatabase::database().transaction();
            for (int p = 1; p <= 130; ++p)
                QVERIFY(exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, "
                                            "quantity, reason, created, modified) VALUES (%1, %2, 1, -1, '%3', '%3')")
                                 .arg(check)
                                 .arg(p)
                                 .arg(t)));
            QSqlDatabase::database().commit();
            // The last one goes with the second page.
            const qint64 last = number("SELECT MAX(stockinventorydiscrepancy_id) FROM stockinventorydiscrepancies");
            named.insert("stockinventorydiscrepancies",
                         QJsonArray{QJsonObject{{"stockinventorydiscrepancy_id", last}}});
            path = QStringLiteral("/syncapi/stockcount/%1/updatediscrepancies").arg(check);
        } else {
            QVERIFY(exec("UPDATE brands SET title=?, modified=? WHERE brand_id=?", {title, now(), edited}));
        }
        // The first answer only.
        auto answers = std::make_shared<std::atomic<int>>(0);
        proxy.alter(path.toStdString(), [named, answers](const QByteArray &body) {
            QJsonObject reply = QJsonDocument::fromJson(body).object();
            if ((*answers)++ > 0)
                return body;
            QJsonObject todelete = reply.value("todelete").toObject();
            for (auto it = named.begin(); it != named.end(); ++it) {
                QJsonArray rows = todelete.value(it.key()).toArray();
                for (const QJsonValue &row : it.value().toArray())
                    rows.append(row);
                todelete.insert(it.key(), rows);
            }
            reply.insert("todelete", todelete);
            return QJsonDocument(reply).toJson(QJsonDocument::Compact);
        });
        QVERIFY(run(c, discrepancies ? "finishdiscrepancies" : "syncupload", check));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY(proxy.altered() > 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE brand_id=?", {brand}), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=?", {product}), 1);
        if (discrepancies) {
            const QString ofCheck =
                QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1").arg(check);
            QCOMPARE(number(ofCheck), 130);
            QCOMPARE(m_server.storeRows(ofCheck).value(0), QString("130"));
        } else {
            QCOMPARE(serverValue("brands", "title", "brand_id", edited), title);
            QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {edited}).toString(), title);
            QCOMPARE(c.unsentCount(), 0);
        }
    }

    void unsentEditSurvivesServerSteps_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"finishscan1", "finishscan2", "updatelocation", "deletescan", "updatediscrepancies",
                               "finishdiscrepancies", "mergescans"})
            QTest::newRow(op) << op;
    }

    // A stock-count step after a local edit, while another device changed
    // the same row: the step's download leaves the edit, which stays unsent
    // and goes up with the next upload, whatever lastSynced did meanwhile.
    void unsentEditSurvivesServerSteps()
    {
        QFETCH(QString, operation);
        RavelSyncController c;
        freshCopy(c);
        const int id = serverStockCount(c);
        QVERIFY(id > 0);
        const int brand = number("SELECT MIN(brand_id) FROM brands");
        const QString local = QStringLiteral("Local Before %1").arg(operation);
        QVERIFY(exec("UPDATE brands SET title=?, modified=? WHERE brand_id=?", {local, now(), brand}));
        QVERIFY(otherDeviceEdits(otherDevice(), "brands", "brand_id", brand, "title", "Other Device Title"));

        QVERIFY(run(c, operation, id));
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {brand}).toString(), local);
        QCOMPARE(c.unsentCount(), 1);

        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), local);
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {brand}).toString(), local);
        QCOMPARE(c.unsentCount(), 0);
    }

    // Device A edits and syncs; B edits the same row; A syncs with no edit:
    // the row A downloaded in the same second is not sent back over B's.
    void downloadedRowIsNotUploadedBack()
    {
        RavelSyncController c;
        freshCopy(c);
        const int product = number("SELECT MIN(product_id) FROM products");
        QVERIFY(exec("UPDATE products SET title='A Edits', modified=? WHERE product_id=?", {now(), product}));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(serverValue("products", "title", "product_id", product), QString("A Edits"));

        QVERIFY(otherDeviceEdits(otherDevice(), "products", "product_id", product, "title", "B Edits"));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QCOMPARE(serverValue("products", "title", "product_id", product), QString("B Edits"));
            QCOMPARE(scalar("SELECT title FROM products WHERE product_id=?", {product}).toString(), QString("B Edits"));
            QCOMPARE(c.unsentCount(), 0);
        }
    }

    // An edit made while the download's pages are in flight is not
    // overwritten by the page that carries the server's copy of the row.
    void editDuringDownloadPage()
    {
        RavelSyncController c;
        freshCopy(c);
        const int brand = number("SELECT MAX(brand_id) FROM brands");
        QVERIFY(otherDeviceEdits(otherDevice(), "brands", "brand_id", brand, "title", "Other Device Title"));
        bool edited = false;
        connect(&c, &RavelSyncController::processingmessageChanged, this, [&](const QString &text) {
            // the getsync reply has queued its pages, none has arrived
            if (edited || text != "Downloading Database")
                return;
            edited = exec("UPDATE brands SET title='Edited While Downloading', modified=? WHERE brand_id=?",
                          {now(), brand});
        });
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY(edited);
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {brand}).toString(),
                 QString("Edited While Downloading"));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), QString("Edited While Downloading"));
    }

    // A new local row made while the download runs takes the id that the
    // server gave another device's new row, which arrives in a later page:
    // the local row moves to a free key with its data, the server's row
    // takes its place, and the next sync ends with both rows on both sides.
    void newLocalRowKeepsItsData()
    {
        RavelSyncController c;
        freshCopy(c);
        const int serverBrands = m_server.rowCount("brands");
        const qint64 next = m_server.storeRows("SELECT seq FROM sqlite_sequence WHERE name='brands'").value(0).toLongLong() + 1;
        QVERIFY(next > 1);
        QJsonObject row;
        row.insert("brand_id", 5);
        row.insert("title", "Other Device Brand");
        row.insert("created", "2026-01-01 00:00:00"); // another second than the local row's
        row.insert("modified", now());
        QJsonObject message;
        message.insert("task", "sync");
        message.insert("device_id", otherDevice());
        message.insert("lastsyncdate", now());
        message.insert("syncdata", QJsonObject{{"brands", QJsonArray{row}}});
        QCOMPARE(post(QString(), message).value("result").toString(), QString("success"));
        QCOMPARE(m_server.storeRows("SELECT brand_id FROM brands WHERE title='Other Device Brand'").value(0),
                 QString::number(next));

        bool made = false;
        connect(&c, &RavelSyncController::processingmessageChanged, this, [&](const QString &text) {
            if (made || text != "Downloading Database")
                return;
            made = exec("INSERT INTO brands (brand_id, title, created, modified) VALUES (?, 'Made Here', ?, ?)",
                        {next, now(), now()});
        });
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY(made);
        QCOMPARE(scalar("SELECT title FROM brands WHERE brand_id=?", {next}).toString(), QString("Other Device Brand"));
        QVERIFY(number("SELECT brand_id FROM brands WHERE title='Made Here'") > next);
        QVERIFY(!c.rowsHeldBack());

        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(m_server.rowCount("brands"), serverBrands + 2);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Made Here'"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Other Device Brand'"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    void interruptedCleanCopyIsRedone_data()
    {
        QTest::addColumn<int>("failure"); // -1: the process killed after the wipe
        QTest::newRow("drop_connection") << int(DevServerProcess::DropConnection);
        QTest::newRow("truncated_gzip") << int(DevServerProcess::TruncatedGzip);
        QTest::newRow("blank") << int(DevServerProcess::Blank);
        QTest::newRow("killed") << -1;
    }

    // A clean copy cut off after the wipe: nothing counts the database as
    // ready, nothing uploads from it, and the next login copies again
    // whatever the server's next step, saying why.
    void interruptedCleanCopyIsRedone()
    {
        QFETCH(int, failure);
        RavelSyncController c;
        freshCopy(c);
        const int transponders = m_server.rowCount("transponders");
        QVERIFY(transponders > 0);
        if (failure >= 0) {
            QVERIFY(m_server.fail(DevServerProcess::Failure(failure), "syncapi/getdata/transponders/", 1));
            QVERIFY(run(c, "newcopy"));
            QVERIFY(!c.lastOperationSucceeded());
        } else {
            // What a kill between the wipe and the last page leaves.
            TestEnv::setSetting("cleanCopyPending", true);
            QVERIFY(exec("DELETE FROM transponders"));
        }
        QVERIFY(RavelSyncController::copyPending());
        QVERIFY(number("SELECT COUNT(*) FROM transponders") < transponders);

        m_server.resetFailures();
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(m_server.requestPaths().isEmpty());

        QSignalSpy notice(&c, &RavelSyncController::noticemsgChanged);
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY(m_server.requestPaths().contains("syncapi/getschema"));
        QVERIFY(!notice.isEmpty() && !notice.first().first().toString().isEmpty());
        QVERIFY(!RavelSyncController::copyPending());
        QCOMPARE(number("SELECT COUNT(*) FROM transponders"), transponders);
        QCOMPARE(number("SELECT COUNT(*) FROM productinstances"), m_server.rowCount("productinstances"));
        QCOMPARE(number("SELECT COUNT(*) FROM quantitytags"), m_server.rowCount("quantitytags"));
        // Writes are recorded again.
        QVERIFY(exec("UPDATE brands SET title='After The Copy' WHERE brand_id=(SELECT MIN(brand_id) FROM brands)"));
        QCOMPARE(c.unsentCount(), 1);
    }

    // Changes made by one user wait for that user: another user's login
    // neither sends them nor fails because of them, and says so.
    void otherUsersChangesWaitForTheirAuthor()
    {
        RavelSyncController c;
        freshCopy(c);
        QCOMPARE(c.user_id(), 1);
        const int quantity = number("SELECT MIN(quantityproduct_id) FROM quantityproducts");
        const QString total = serverValue("quantityproducts", "total", "quantityproduct_id", quantity);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+7, modified=? WHERE quantityproduct_id=?", {now(), quantity}));
        const int changed = number("SELECT total FROM quantityproducts WHERE quantityproduct_id=?", {quantity});

        // The device stands at the clerk's shop, where the clerk may log in.
        QVERIFY(m_server.storeExec("UPDATE devices SET location_id=1 WHERE device_id=?", {c.device_id()}));
        QVERIFY2(loginAs(c, DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword), qPrintable(c.errormsg()));
        QCOMPARE(c.user_id(), 2);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(c.othersUnsentCount(), 1);
        QVERIFY(c.noticemsg().contains("other users"));
        QCOMPARE(serverValue("quantityproducts", "total", "quantityproduct_id", quantity), total);
        QCOMPARE(number("SELECT total FROM quantityproducts WHERE quantityproduct_id=?", {quantity}), changed);

        QVERIFY2(loginAs(c, DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(c.errormsg()));
        QCOMPARE(c.othersUnsentCount(), 0);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(serverValue("quantityproducts", "total", "quantityproduct_id", quantity), QString::number(changed));
    }

    void logoutSendsTheUsersChanges_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }

    // A logout sends the user's changes while the credentials are valid;
    // when they cannot go, the user hears how many are unsent and stays
    // logged in, or logs out leaving them for the next login.
    void logoutSendsTheUsersChanges()
    {
        QFETCH(bool, serverRefuses);
        RavelSyncController *c = m_app->synccontroller();
        {
            RavelSyncController copy;
            freshCopy(copy);
        }
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        QSignalSpy loggedIn(m_app, &AppSettings::loggedInChanged);
        m_app->postMessage("login");
        QTRY_VERIFY_WITH_TIMEOUT(m_app->loggedIn() && !c->processing(), 60000);
        const int brand = number("SELECT MIN(brand_id) FROM brands");
        const QString title = QStringLiteral("Before Logout, %1").arg(QTest::currentDataTag());
        QVERIFY(exec("UPDATE brands SET title=?, modified=? WHERE brand_id=?", {title, now(), brand}));
        QCOMPARE(c->unsentCount(), 1);

        if (serverRefuses) {
            // A refused sync is shown to the user who made the changes.
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload", 1));
            QSignalSpy failed(m_app, &AppSettings::syncFailed);
            m_app->postMessage("sync");
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() && !c->processing(), 60000);
            QVERIFY(failed.first().first().toString().contains("Injected failure"));
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload", 1));
        }
        QSignalSpy blocked(m_app, &AppSettings::logoutBlocked);
        m_app->logout();
        if (!serverRefuses) {
            QTRY_VERIFY_WITH_TIMEOUT(!m_app->loggedIn(), 60000);
            QCOMPARE(serverValue("brands", "title", "brand_id", brand), title);
            QVERIFY(blocked.isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!blocked.isEmpty(), 60000);
        QCOMPARE(blocked.first().at(0).toInt(), 1);
        QVERIFY(blocked.first().at(1).toString().contains("Injected failure"));
        QVERIFY(m_app->loggedIn());
        QVERIFY(serverValue("brands", "title", "brand_id", brand) != title);
        m_app->logoutAnyway();
        QVERIFY(!m_app->loggedIn());
        // The change waits for its author's next login.
        QCOMPARE(LocalChanges::count(1), 1);
        RavelSyncController again;
        again.setDevice_id(c->device_id());
        QVERIFY2(loginAs(again, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                 qPrintable(again.errormsg()));
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), title);
    }

    void changesGoUpUnderTheirAuthor_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("sameRow");    // the second user changes the row the first one did
        QTest::addColumn<bool>("sameColumn"); // ... and the column the first one did
        QTest::addColumn<int>("restart");     // the program starts again: 1 between the two sessions,
                                              // 2 between the second user's change and its sync;
                                              // 3: a fresh copy of the database comes there
        QTest::addColumn<bool>("secondWaits"); // the second user logs out with the change unsent too
        for (const bool multipart : {true, false}) {
            const char *path = multipart ? "controller" : "single messages";
            QTest::addRow("%s, another row", path) << multipart << false << false << 0 << false;
            QTest::addRow("%s, another row, restarted", path) << multipart << false << false << 1 << false;
            QTest::addRow("%s, the same row", path) << multipart << true << false << 0 << false;
            QTest::addRow("%s, the same row, restarted", path) << multipart << true << false << 1 << false;
            QTest::addRow("%s, the same row, restarted before the sync", path) << multipart << true << false << 2
                                                                               << false;
            QTest::addRow("%s, the same column", path) << multipart << true << true << 0 << false;
            QTest::addRow("%s, the same row, a fresh copy before the sync", path) << multipart << true << false << 3
                                                                                << false;
            QTest::addRow("%s, the same row, the first user syncs first", path) << multipart << true << false << 0
                                                                                << true;
            QTest::addRow("%s, the same column, the first user syncs first", path) << multipart << true << true << 0
                                                                                   << true;
        }
    }

    // A user's changes left unsent at a logout go up under that user's name
    // at their next login, never under the name of the user who logs in on
    // the device meanwhile, and nothing of either is lost.
    void changesGoUpUnderTheirAuthor()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, sameRow);
        QFETCH(bool, sameColumn);
        QFETCH(int, restart);
        QFETCH(bool, secondWaits);
        const int admin = m_server.storeRows("SELECT user_id FROM users WHERE name='Demo Administrator'").value(0).toInt();
        const int keeper = m_server.storeRows("SELECT user_id FROM users WHERE name='Stock Keeper'").value(0).toInt();
        QVERIFY(admin > 0 && keeper > 0);
        // The keeper's own product, which both may change.
        const int product = m_server.storeRows("SELECT MIN(product_id) FROM products WHERE status=0").value(0).toInt();
        const int brand = m_server.storeRows("SELECT MIN(brand_id) FROM brands").value(0).toInt();
        const int keeperProduct =
            sameRow ? product
                    : m_server.storeRows("SELECT MAX(product_id) FROM products WHERE status=0").value(0).toInt();
        QVERIFY(keeperProduct > 0 && keeperProduct != (sameRow ? 0 : product));
        QVERIFY(m_server.storeExec("UPDATE products SET createdby=? WHERE product_id IN (?, ?)",
                                   {keeper, product, keeperProduct}));
        m_app->logoutAnyway();
        const QString tag = QTest::currentDataTag();
        const QString serverTitle = serverValue("products", "title", "product_id", product);
        const QString serverDescription = serverValue("products", "description", "product_id", product);
        const QString serverBrand = serverValue("brands", "title", "brand_id", brand);

        // A fresh device set up at the keeper's shop by the administrator.
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            for (const char *suffix : {"", "-wal", "-shm", ".carried"})
                QFile::remove(QStringLiteral("ravel.rvd") + QLatin1String(suffix));
            QVERIFY(db.open());
        }
        store().setValue("multipartsync", multipart);
        setLastSynced("0000-00-00 00:00:00");
        m_app->setDevice_id(0);
        QSignalSpy home(m_app, &AppSettings::showHome);
        QVERIFY(LoginWait::loginAndWait(*m_app, DevServerProcess::AdminUser, DevServerProcess::AdminPassword) != "login");
        home.clear();
        m_app->setLocation_id(2);
        m_app->setDevice_title("Keeper's Till");
        QVERIFY(m_app->saveDeviceSettings());
        QVERIFY(QTest::qWaitFor([&] { return !home.isEmpty() && !m_app->isWaiting() && !m_app->isSyncing(); }, 60000));
        QCOMPARE(m_app->user_id(), admin);
        // The device's place goes up with the sync after the setup.
        m_app->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] {
            return !m_app->isWaiting() && !m_app->isSyncing() && m_app->synccontroller()->operation().isEmpty()
                   && LocalChanges::count(admin) == 0;
        }, 60000));

        // The administrator's changes wait: the logout goes ahead without them.
        const QString adminTitle = QStringLiteral("Administrator's title, %1").arg(tag);
        const QString adminBrand = QStringLiteral("Administrator's brand, %1").arg(tag);
        QVERIFY(exec("UPDATE products SET title=?, modified=? WHERE product_id=?", {adminTitle, now(), product}));
        QVERIFY(exec("UPDATE brands SET title=?, modified=? WHERE brand_id=?", {adminBrand, now(), brand}));
        m_app->logoutAnyway();
        QVERIFY(!m_app->loggedIn());
        if (restart == 1) {
            delete m_app;
            m_app = new AppSettings;
        }

        // The keeper logs in on the device, changes and syncs.
        QVERIFY2(LoginWait::loginAndWait(*m_app, DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword)
                     == "home",
                 qPrintable(m_app->errormsg()));
        QCOMPARE(m_app->user_id(), keeper);
        const QString keeperDescription = QStringLiteral("Keeper's description, %1").arg(tag);
        const QString keeperTitle = QStringLiteral("Keeper's title, %1").arg(tag);
        const QString keeperColumn = sameColumn ? QStringLiteral("title") : QStringLiteral("description");
        const QString keeperValue = sameColumn ? keeperTitle : keeperDescription;
        QVERIFY(exec(QStringLiteral("UPDATE products SET %1=?, modified=? WHERE product_id=?").arg(keeperColumn),
                     {keeperValue, now(), keeperProduct}));
        if (restart == 2) {
            // Its change and the administrator's are the database's, not the program's.
            QCOMPARE(LocalChanges::count(keeper), 1);
            delete m_app;
            m_app = new AppSettings;
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            QVERIFY(db.open());
            QVERIFY2(LoginWait::loginAndWait(*m_app, DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword)
                         == "home",
                     qPrintable(m_app->errormsg()));
        }
        if (restart == 3) {
            // The copy carries each user's columns across, theirs.
            QVERIFY(run(*m_app->synccontroller(), "newcopy"));
            RavelSyncController *c = m_app->synccontroller();
            QVERIFY2(c->lastOperationSucceeded(), qPrintable(c->errormsg()));
            QVERIFY(!RavelSyncController::copyPending());
            QCOMPARE(LocalChanges::count(keeper), 1);
            QCOMPARE(LocalChanges::count(admin), 2);
            QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=? AND title=? AND description=?",
                            {product, adminTitle, keeperDescription}),
                     1);
        }
        if (secondWaits) {
            // The administrator's login sends the administrator's columns of
            // the row the keeper changed last; the keeper's wait for the keeper.
            m_app->logoutAnyway();
            QCOMPARE(LoginWait::loginAndWait(*m_app, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                     QString("home"));
            QCOMPARE(LocalChanges::count(admin), 0);
            QCOMPARE(LocalChanges::count(keeper), 1);
            QCOMPARE(serverValue("products", "title", "product_id", product), sameColumn ? serverTitle : adminTitle);
            QCOMPARE(serverValue("products", "description", "product_id", product), serverDescription);
            QCOMPARE(serverValue("brands", "title", "brand_id", brand), adminBrand);
            if (!sameColumn)
                QCOMPARE(serverValue("products", "modifiedby", "product_id", product), QString::number(admin));
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM products WHERE product_id=? AND title=? AND %1=?")
                                .arg(keeperColumn),
                            {product, sameColumn ? keeperTitle : adminTitle, keeperValue}),
                     1);
            m_app->logout();
            QVERIFY(QTest::qWaitFor([&] { return !m_app->loggedIn() && !m_app->isSyncing(); }, 60000));
            QCOMPARE(LoginWait::loginAndWait(*m_app, DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword),
                     QString("home"));
            QCOMPARE(LocalChanges::count(keeper), 0);
            QCOMPARE(serverValue("products", keeperColumn, "product_id", product), keeperValue);
            QCOMPARE(serverValue("products", "modifiedby", "product_id", product), QString::number(keeper));
            if (!sameColumn)
                QCOMPARE(serverValue("products", "title", "product_id", product), adminTitle);
            m_app->logoutAnyway();
            store().remove("multipartsync");
            return;
        }
        QSignalSpy failed(m_app, &AppSettings::syncFailed);
        m_app->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] {
            return !m_app->isWaiting() && !m_app->isSyncing() && m_app->synccontroller()->operation().isEmpty()
                   && LocalChanges::count(keeper) == 0;
        }, 60000));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.isEmpty() ? QString() : failed.first().first().toString()));
        // The keeper's change is the keeper's; the administrator's wait,
        // also where they share the keeper's row, but for a column the
        // keeper changed after them: the last value stands, the keeper's.
        QCOMPARE(serverValue("products", keeperColumn, "product_id", keeperProduct), keeperValue);
        QCOMPARE(serverValue("products", "modifiedby", "product_id", keeperProduct), QString::number(keeper));
        QCOMPARE(serverValue("products", "title", "product_id", product), sameColumn ? keeperTitle : serverTitle);
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), serverBrand);
        QVERIFY(LocalChanges::count(admin) > 0);
        // The download after the keeper's upload left them as they were here.
        const QString deviceTitle = sameColumn ? keeperTitle : adminTitle;
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=? AND title=?", {product, deviceTitle}), 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM products WHERE product_id=? AND %1=?").arg(keeperColumn),
                        {keeperProduct, keeperValue}),
                 1);

        // The administrator's next login sends them under the administrator's name.
        m_app->logout();
        QVERIFY(QTest::qWaitFor([&] { return !m_app->loggedIn() && !m_app->isSyncing(); }, 60000));
        QCOMPARE(LoginWait::loginAndWait(*m_app, DevServerProcess::AdminUser, DevServerProcess::AdminPassword),
                 QString("home"));
        QCOMPARE(LocalChanges::count(admin), 0);
        QCOMPARE(LocalChanges::count(keeper), 0);
        QCOMPARE(serverValue("products", "title", "product_id", product), deviceTitle);
        if (!sameColumn)
            QCOMPARE(serverValue("products", "modifiedby", "product_id", product), QString::number(admin));
        QCOMPARE(serverValue("products", keeperColumn, "product_id", keeperProduct), keeperValue);
        QCOMPARE(serverValue("brands", "title", "brand_id", brand), adminBrand);
        QCOMPARE(serverValue("brands", "modifiedby", "brand_id", brand), QString::number(admin));
        // Each change once: what the device holds is what the server holds.
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=? AND title=?", {product, deviceTitle}), 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM products WHERE product_id=? AND %1=?").arg(keeperColumn),
                        {keeperProduct, keeperValue}),
                 1);
        m_app->logoutAnyway();
        store().remove("multipartsync");
    }
};

RAVEL_TEST_MAIN(TestSyncServer)
#include "tst_syncserver.moc"
