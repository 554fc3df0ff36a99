// A disk that fills during an upload against the local server, then gets
// its space back: what the server confirmed stays confirmed, an upload that
// could not be prepared never leaves the device, and after the next syncs
// every new row is once on the server and once on the device.
#include "app/core/permissions.h"
#include "sync/ravelsynccontroller.h"
#include "common/fulldisk.h"
#include "common/serverdevice.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

using SqlTest::exec;
using SqlTest::number;

class TestFullDisk : public QObject, public ServerDevice
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(FullDisk::install());
        start(Direct);
    }

    void cleanup() { FullDisk::setFull(false); }

    void cleanupTestCase() { stop(); }

    // New brands over three pages, their descriptions empty (the server
    // keeps those as NULL), and edits of products. The disk fills at the
    // statement named, stays full to the operation's end, then space returns.
    void fillsDuringAnUpload_data()
    {
        QTest::addColumn<QByteArray>("fillAt");
        QTest::addColumn<bool>("stored"); // whether the server stored the rows before the disk filled
        QTest::addColumn<QString>("title");
        QTest::newRow("as the completion's housekeeping starts") << QByteArray("ANALYZE") << true << "Housekeeping";
        QTest::newRow("as the sent rows are marked") << QByteArray("UPDATE ravel_localchanges SET inserted=2") << false
                                                     << "Marking";
    }

    void fillsDuringAnUpload()
    {
        QFETCH(QByteArray, fillAt);
        QFETCH(bool, stored);
        QFETCH(QString, title);
        RavelSyncController c;
        freshDevice(c);
        title = QStringLiteral("Full Disk Brand %1 ").arg(title);
        const int brands = m_server.rowCount("brands");
        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        QSqlDatabase::database().transaction();
        QSqlQuery q;
        q.prepare("INSERT INTO brands (brand_id, title, description, created, modified) VALUES (?, ?, '', ?, ?)");
        for (int i = 0; i < 1200; ++i) {
            q.addBindValue(700000 + i);
            q.addBindValue(title + QString::number(i));
            q.addBindValue(t);
            q.addBindValue(t);
            QVERIFY(q.exec());
        }
        QVERIFY(exec(QStringLiteral("UPDATE products SET description='Edited before the disk filled', modified='%1' "
                                    "WHERE product_id IN (SELECT product_id FROM products ORDER BY product_id LIMIT 20)")
                         .arg(t)));
        QSqlDatabase::database().commit();
        const int unsent = c.unsentCount();
        QCOMPARE(unsent, 1220);

        m_server.resetFailures();
        FullDisk::fillAt(fillAt);
        QVERIFY(runSyncOperation(c, "syncupload"));
        QVERIFY2(FullDisk::full(), "the disk never filled");
        QVERIFY(!c.lastOperationSucceeded());
        const QString ours = QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT title) FROM brands WHERE title LIKE '%1%'")
                                 .arg(title);
        const QStringList paths = m_server.requestPaths();
        if (stored) {
            QCOMPARE(m_server.storeRows(ours).value(0), QStringLiteral("1200,1200"));
            // What the server confirmed is recorded, full disk or not.
            QCOMPARE(c.unsentCount(), 0);
        } else {
            // A page's rows are marked before it goes: the upload stops
            // before the page whose rows could not be marked, and nothing
            // counts as sent.
            QCOMPARE(paths.filter(QRegularExpression("^syncapi/syncupload")).size(), 1);
            QCOMPARE(paths.filter(QRegularExpression("^syncapi/synccomplete")).size(), 0);
            QCOMPARE(c.unsentCount(), unsent);
        }

        FullDisk::setFull(false);
        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(runSyncOperation(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(m_server.storeRows(ours).value(0), QStringLiteral("1200,1200"));
        QCOMPARE(m_server.rowCount("brands"), brands + 1200);
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM products WHERE description='Edited before the disk filled'")
                     .value(0),
                 QStringLiteral("20"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title LIKE '%1%'").arg(title)), 1200);
        QCOMPARE(number("SELECT COUNT(DISTINCT title) FROM brands"), number("SELECT COUNT(*) FROM brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE description='Edited before the disk filled'"), 20);
        QCOMPARE(c.unsentCount(), 0);
    }

    // The keeper's session ends and the administrator logs in while the disk
    // is full, so the record cannot take its new author. Once space returns,
    // a change the administrator makes is theirs: it goes up with their
    // sync, never waits for the keeper's.
    void userChangesWhileTheDiskIsFull()
    {
        RavelSyncController c;
        freshDevice(c);
        // The device stands at the keeper's shop, where the keeper may log in.
        QVERIFY(m_server.storeExec("UPDATE devices SET location_id=2 WHERE device_id=?", {c.device_id()}));
        c.setUsername(DevServerProcess::KeeperUser);
        c.setPassword(DevServerProcess::KeeperPassword);
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));

        FullDisk::setFull(true);
        login(c);
        QVERIFY(run(c, "login"));
        // No session whose changes would be recorded under the keeper.
        QVERIFY(!c.lastOperationSucceeded());
        FullDisk::setFull(false);
        login(c);
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));

        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, createdby, modified, modifiedby) "
                                    "VALUES (%1, 'Made after the disk filled', '%2', 1, '%2', 1)")
                         .arg(key)
                         .arg(t)));
        QCOMPARE(number(QStringLiteral("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=%1")
                            .arg(key)),
                 1);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(m_server.storeRows("SELECT COUNT(*), MIN(createdby) FROM brands WHERE title='Made after the disk filled'")
                     .value(0),
                 QStringLiteral("1,1"));
        QCOMPARE(c.unsentCount(), 0);
    }

    // The same on the single-message path: the disk fills, the session ends
    // anyway and the keeper logs in; that login fails, as the record cannot
    // take its new author. Space returns and the keeper logs in again: a
    // change made then is the keeper's, not the user's before.
    void userChangesWhileTheDiskIsFullSingleMessages()
    {
        RavelSyncController c;
        freshDevice(c);
        m_app->setMultipartsync(false);
        m_app->setDevice_id(c.device_id());
        // The administrator (their levels stored, as by a login) moves the
        // device to the keeper's shop, where the keeper may log in.
        QVERIFY(Permissions::loadLevels(c.user_id()));
        m_app->setLocation_id(2);
        const auto loginAs = [this](const char *user, const char *password) {
            m_app->setUsername(user);
            m_app->setPassword(password);
            m_app->postMessage("login");
            return QTest::qWaitFor([this] { return !m_app->isWaiting() && !m_app->isSyncing(); }, 60000);
        };
        QVERIFY(loginAs(DevServerProcess::AdminUser, DevServerProcess::AdminPassword));
        QVERIFY2(m_app->loggedIn(), qPrintable(m_app->errormsg()));
        QCOMPARE(m_app->user_id(), 1);

        FullDisk::setFull(true);
        m_app->logoutAnyway();
        QVERIFY(!m_app->loggedIn());
        QVERIFY(loginAs(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword));
        QVERIFY(!m_app->loggedIn());
        FullDisk::setFull(false);
        QVERIFY(loginAs(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword));
        QVERIFY2(m_app->loggedIn(), qPrintable(m_app->errormsg()));
        QCOMPARE(m_app->user_id(), 3);

        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (%1, 'Made by the keeper after the disk filled', '%2', '%2')")
                         .arg(key)
                         .arg(t)));
        QCOMPARE(number(QStringLiteral("SELECT author FROM ravel_localchanges WHERE tablename='brands' AND rowkey=%1")
                            .arg(key)),
                 3);
        m_app->logoutAnyway();
        m_app->setMultipartsync(true);
    }

    // On the single-message path the disk fills as a sync's new row is to
    // be marked as sent, and another device's row holds its key on the
    // server. Space returns, the clerk's sync brings the server's rows, then
    // the administrator's sync sends the row: the server holds it once, and
    // so does the device.
    void fillsAsASingleMessageIsMarked()
    {
        RavelSyncController c;
        freshDevice(c);
        m_app->setMultipartsync(false);
        m_app->setDevice_id(c.device_id());
        m_app->setLocation_id(number("SELECT MIN(location_id) FROM locations WHERE status=0"));
        const auto settled = [this] {
            return QTest::qWaitFor([this] { return !m_app->isWaiting() && !m_app->isSyncing(); }, 60000);
        };
        const auto loginAs = [&](const char *user, const char *password) {
            m_app->setUsername(user);
            m_app->setPassword(password);
            m_app->postMessage("login");
            return settled() && m_app->loggedIn();
        };
        QVERIFY2(loginAs(DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(m_app->errormsg()));
        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        // Another device's new brand takes that key on the server.
        const QJsonObject other = m_server.registerDevice("Other till", 1);
        QJsonObject theirs{{"task", "sync"}, {"username", "demo"}, {"password", "demo"},
                           {"device_id", other.value("device_id")}, {"lastsyncdate", t}, {"thissyncdate", t},
                           {"syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
                               {"brand_id", 990001}, {"title", "Another till's brand"}, {"created", t}, {"modified", t}}}}}}};
        QCOMPARE(m_server.postJson(QString(), theirs).value("result").toString(), QString("success"));
        QCOMPARE(m_server.storeRows("SELECT title FROM brands WHERE brand_id=?", {key}),
                 QStringList{"Another till's brand"});
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                                    "VALUES (%1, 'Sent as the disk filled', '%2', '%2')")
                         .arg(key)
                         .arg(t)));
        FullDisk::fillAt("UPDATE ravel_localchanges SET inserted=2");
        m_app->postMessage("sync");
        QVERIFY(settled());
        QVERIFY2(FullDisk::full(), "the disk never filled");
        FullDisk::setFull(false);

        m_app->logoutAnyway();
        QVERIFY2(loginAs(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword), qPrintable(m_app->errormsg()));
        m_app->logoutAnyway();
        QVERIFY2(loginAs(DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(m_app->errormsg()));
        QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM brands WHERE title='Sent as the disk filled'"),
                 QStringList{"1"});
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Sent as the disk filled'"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='Another till''s brand'"), 1);
        m_app->logoutAnyway();
        m_app->setMultipartsync(true);
    }
};

RAVEL_TEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
