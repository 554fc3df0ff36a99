// A change the user's rights refuse against the local Ravel server: it is
// set aside and reported, the same user's other changes go up, no other
// user uploads it, it goes up once the right returns, and giving it up
// returns the row to the server's version.
#include "app/appsettings.h"
#include "app/style.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/carriedchanges.h"
#include "sync/localchanges.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "common/devserverprocess.h"
#include "common/qmlwindowhost.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::number;

namespace {

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

const int kKeeper = 3;

} // namespace

class TestRefusedRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    AppSettings *m_app = nullptr;
    Style m_style;
    QmlWindowHost m_host;
    QString m_keeperRights;

    RavelSyncController *sync() const { return m_app->synccontroller(); }

    // The session's login, as the login page posts it.
    bool login(const char *user, const char *password)
    {
        if (m_app->loggedIn()) {
            m_app->logoutAnyway();
            if (m_app->loggedIn())
                return false;
        }
        m_app->setUsername(user);
        m_app->setPassword(password);
        m_app->postMessage("login");
        return QTest::qWaitFor([this] { return m_app->loggedIn() && !sync()->processing(); }, 60000);
    }

    // The session's sync, as the menu posts it; true when it succeeded.
    // `singleMessage`: with the setting multipartsync off.
    bool syncNow(bool singleMessage = false)
    {
        if (singleMessage) {
            m_app->setMultipartsync(false);
            m_app->postMessage("sync");
            const bool done = QTest::qWaitFor([this] { return !m_app->isWaiting() && !m_app->isSyncing(); }, 60000);
            m_app->setMultipartsync(true);
            return done && m_app->errormsg().isEmpty();
        }
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        m_app->postMessage("sync");
        if (!QTest::qWaitFor([&] { return !done.isEmpty() && !sync()->processing(); }, 60000))
            return false;
        return sync()->lastOperationSucceeded();
    }

    QString serverTotal(int quantityproduct)
    {
        return m_server
            .storeRows("SELECT total FROM quantityproducts WHERE quantityproduct_id=?", {quantityproduct})
            .value(0);
    }

    int localTotal(int quantityproduct)
    {
        return number("SELECT total FROM quantityproducts WHERE quantityproduct_id=?", {quantityproduct});
    }

    // A stock row of a location's stock set.
    int stockRow(int location)
    {
        return number("SELECT MIN(q.quantityproduct_id) FROM quantityproducts q JOIN locations l "
                      "ON l.quantity_id=q.quantity_id WHERE l.location_id=?",
                      {location});
    }

    // An administrator changes a row on the server: devices download it.
    bool serverChanges(const QString &table, const QString &key, qint64 id, const QString &set, const QVariant &value)
    {
        return m_server.storeExec(QStringLiteral("UPDATE %1 SET %2=?, modified=? WHERE %3=?").arg(table, set, key),
                                  {value, now(), id})
               && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)",
                                     {table, id, now()});
    }

    // A new stock row of 3 in location 1's stock set, made here, of a
    // product the set holds no row of (one row per product and set): its key.
    int newStockRow()
    {
        if (!exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, modified) "
                  "SELECT l.quantity_id, (SELECT MIN(p.product_id) FROM products p WHERE NOT EXISTS (SELECT 1 FROM "
                  "quantityproducts r WHERE r.quantity_id=l.quantity_id AND r.product_id=p.product_id)), 0, 3, 3, ?, ? "
                  "FROM locations l WHERE l.location_id=1",
                  {now(), now()}))
            return 0;
        return number("SELECT MAX(quantityproduct_id) FROM quantityproducts");
    }

    QVariantMap setAside(int index = 0) const { return sync()->setaside().value(index).toMap(); }

    // The report's line of a row, empty when it is not there.
    QString reasonOf(const QString &table, qint64 key) const
    {
        for (const QVariant &v : sync()->setaside()) {
            const QVariantMap row = v.toMap();
            if (row.value("table").toString() == table && row.value("key").toLongLong() == key)
                return row.value("reason").toString();
        }
        return QString();
    }

    // The keeper's rights with `from` replaced by `to`.
    QString keeperRights(const QString &from, const QString &to) const
    {
        QString rights = m_keeperRights;
        rights.replace(from, to);
        return rights;
    }

    QString withLocation1() const
    {
        return keeperRights("{\"location_id\":2}", "{\"location_id\":2},{\"location_id\":1}");
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}),
                 qPrintable(m_server.errorString() + m_server.output()));
        TestEnv::clearSettings();
        QSettings("Merovant", "Ravel").setValue("ravelurl", m_server.baseUrl());
        m_app = new AppSettings;
        QVERIFY(Database::openDefault() || QSqlDatabase::database().isOpen());
        m_keeperRights = m_server.storeRows("SELECT permissions FROM users WHERE user_id=?", {kKeeper}).value(0);
        QVERIFY(m_keeperRights.contains("location_filters"));

        // A fresh device: the administrator's login copies the database.
        QVERIFY2(login(DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(m_app->errormsg()));
        QVERIFY(number("SELECT COUNT(*) FROM quantityproducts") > 0);
        // It stands at the keeper's shop, where the keeper may log in.
        QVERIFY(m_server.storeExec("UPDATE devices SET location_id=2 WHERE device_id=?", {m_app->device_id()}));
    }

    void cleanupTestCase()
    {
        m_host.checkAndClose();
        delete m_app;
        m_server.stop();
    }

    void init()
    {
        QVERIFY2(login(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword), qPrintable(m_app->errormsg()));
        QCOMPARE(sync()->user_id(), kKeeper);
    }

    // Keeper raises a stock row of location 2 (allowed) and one of location
    // 1 (refused): the first goes up, the second is set aside and reported
    // once, through later syncs, a logout and another user's login; the
    // keeper's next login still succeeds; once the right is granted it goes up.
    void refusedRowWaitsForItsRight()
    {
        const int allowed = stockRow(2);
        const int refused = stockRow(1);
        QVERIFY(allowed > 0 && refused > 0);
        const QString refusedOnServer = serverTotal(refused);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+7, modified=? WHERE quantityproduct_id IN (?, ?)",
                     {now(), allowed, refused}));
        const int raised = localTotal(refused);
        QCOMPARE(sync()->unsentCount(), 2);

        QSignalSpy reported(sync(), &RavelSyncController::setasideReported);
        QSignalSpy failed(m_app, &AppSettings::syncFailed);
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
            QCOMPARE(serverTotal(allowed), QString::number(localTotal(allowed)));
            QCOMPARE(serverTotal(refused), refusedOnServer);
            QCOMPARE(localTotal(refused), raised);
            QCOMPARE(sync()->unsentCount(), 1);
            QCOMPARE(sync()->setaside().size(), 1);
            QCOMPARE(setAside().value("table").toString(), QString("quantityproducts"));
            QCOMPARE(setAside().value("key").toLongLong(), qint64(refused));
            QCOMPARE(setAside().value("reason").toString(), QString("You do not have access to location 1"));
            QCOMPARE(reported.count(), 1); // told once
            QVERIFY(failed.isEmpty());
        }
        QVERIFY(sync()->noticemsg().contains("1 of your changes were not sent"));

        // The logout cannot send it: the keeper hears so and leaves it.
        QSignalSpy blocked(m_app, &AppSettings::logoutBlocked);
        m_app->logout();
        QVERIFY(QTest::qWaitFor([&] { return !blocked.isEmpty(); }, 60000));
        QCOMPARE(blocked.first().first().toInt(), 1);
        QVERIFY(blocked.first().at(1).toString().contains("your rights do not allow 1 of them"));

        // The administrator, who has the right, never sends the keeper's change.
        QVERIFY2(login(DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(m_app->errormsg()));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(serverTotal(refused), refusedOnServer);
        QCOMPARE(LocalChanges::count(kKeeper), 1);
        QVERIFY(sync()->setaside().isEmpty());

        // The keeper's next login uploads with the keeper's rights, not the
        // last session's, and tells of the change again.
        QVERIFY2(login(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword), qPrintable(m_app->errormsg()));
        QCOMPARE(serverTotal(refused), refusedOnServer);
        QCOMPARE(sync()->setaside().size(), 1);
        QCOMPARE(reported.count(), 2);

        // The right arrives with a sync; the next one sends the change.
        QString granted = m_keeperRights;
        granted.replace("{\"location_id\":2}", "{\"location_id\":2},{\"location_id\":1}");
        QVERIFY(granted != m_keeperRights);
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", granted));
        // The sync that brings the right uses it.
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(serverTotal(refused), QString::number(raised));
        QCOMPARE(localTotal(refused), raised);
        QCOMPARE(sync()->unsentCount(), 0);
        QVERIFY(sync()->setaside().isEmpty());

        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
    }

    void refusedBesideAllowedOnBothPaths_data()
    {
        QTest::addColumn<bool>("singleMessage");
        QTest::newRow("paged upload") << false;
        QTest::newRow("single message") << true;
    }

    // Keeper raises a stock row of location 2 (allowed) and one of location
    // 1 (refused), on either message path: the allowed one goes up, the
    // refused one is set aside and reported, the sync succeeds; Give Up
    // returns the row to the server's version and nothing is left to send.
    void refusedBesideAllowedOnBothPaths()
    {
        QFETCH(bool, singleMessage);
        const int allowed = stockRow(2);
        const int refused = stockRow(1);
        QVERIFY(allowed > 0 && refused > 0);
        const QString refusedOnServer = serverTotal(refused);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+4, modified=? WHERE quantityproduct_id IN (?, ?)",
                     {now(), allowed, refused}));
        QSignalSpy reported(sync(), &RavelSyncController::setasideReported);

        QVERIFY2(syncNow(singleMessage), qPrintable(m_app->errormsg()));
        QCOMPARE(serverTotal(allowed), QString::number(localTotal(allowed)));
        QCOMPARE(serverTotal(refused), refusedOnServer);
        QCOMPARE(sync()->unsentCount(), 1);
        QCOMPARE(reasonOf("quantityproducts", refused), QString("You do not have access to location 1"));
        QCOMPARE(sync()->setaside().size(), 1);
        QCOMPARE(reported.count(), 1);
        QVERIFY(sync()->noticemsg().contains("1 of your changes were not sent"));

        QCOMPARE(sync()->giveUp("quantityproducts", refused), QString());
        QCOMPARE(QString::number(localTotal(refused)), refusedOnServer);
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
        QVERIFY2(syncNow(singleMessage), qPrintable(m_app->errormsg()));
        QCOMPARE(serverTotal(refused), refusedOnServer);
        QCOMPARE(sync()->unsentCount(), 0);
    }

    void giveUpReturnsTheServersVersion_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("serverEdits");
        QTest::newRow("an edit") << false << false;
        QTest::newRow("an edit of a row the server changed since") << false << true;
        QTest::newRow("a row the server never had") << true << false;
    }

    // Giving up from the report: the row returns to the server's newest
    // version (one that arrived meanwhile was merged, and the column changed
    // on both sides kept the local value until then), a new row is deleted,
    // and nothing of it goes up.
    void giveUpReturnsTheServersVersion()
    {
        QFETCH(bool, newRow);
        QFETCH(bool, serverEdits);
        int row = stockRow(1);
        const QString onServer = serverTotal(row);
        if (newRow) {
            row = newStockRow();
            QVERIFY(row > 0);
        } else {
            QVERIFY(exec("UPDATE quantityproducts SET total=total+5, modified=? WHERE quantityproduct_id=?", {now(), row}));
        }
        const int serverRows = m_server.rowCount("quantityproducts");
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(sync()->setaside().size(), 1);
        QCOMPARE(setAside().value("key").toLongLong(), qint64(row));
        if (serverEdits) {
            QVERIFY(serverChanges("quantityproducts", "quantityproduct_id", row, "total", 4242));
            // The column changed on both sides keeps the local value.
            QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
            QVERIFY(localTotal(row) != 4242);
        }
        const QString expected = serverEdits ? QString("4242") : onServer;

        QCOMPARE(sync()->giveUp("quantityproducts", row), QString());
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
        if (newRow)
            QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts WHERE quantityproduct_id=?", {row}), 0);
        else
            QCOMPARE(QString::number(localTotal(row)), expected);

        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(m_server.rowCount("quantityproducts"), serverRows);
        if (!newRow) {
            QCOMPARE(serverTotal(row), expected);
            QCOMPARE(QString::number(localTotal(row)), expected);
        }
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
    }

    void setAsideOutlivesAFreshCopy_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("newRow");
        for (const char *copy : {"schema changed", "clean copy chosen", "copy interrupted"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, an edit").arg(copy))) << QString(copy) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, a new row whose key the server gave another").arg(copy)))
                << QString(copy) << true;
        }
    }

    // A change set aside outlives a fresh copy of the database: after a
    // server's schema change, a clean copy the user chose, or a copy that
    // did not finish the first time. It keeps its author and its report,
    // takes the server's newer values of the columns it did not change, a
    // new row moves out of the way of the server's row that took its key,
    // and it goes up once the right returns.
    void setAsideOutlivesAFreshCopy()
    {
        QFETCH(QString, copy);
        QFETCH(bool, newRow);
        int row = stockRow(1);
        int raised = 0;
        if (newRow) {
            row = newStockRow();
            QVERIFY(row > 0);
            raised = 3;
        } else {
            QVERIFY(exec("UPDATE quantityproducts SET total=total+5, modified=? WHERE quantityproduct_id=?", {now(), row}));
            raised = localTotal(row);
        }
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(sync()->setaside().size(), 1);

        // Meanwhile another device's row takes the new row's key on the
        // server, or an administrator changes a column the edit left alone.
        if (newRow) {
            // Of a product that location holds no row of: one row per product and set.
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, "
                                       "total, created, modified) SELECT ?, l.quantity_id, (SELECT MIN(p.product_id) FROM "
                                       "products p WHERE p.product_id NOT IN (SELECT product_id FROM quantityproducts "
                                       "WHERE quantity_id=l.quantity_id)), 99, ?, ? FROM locations l WHERE "
                                       "l.location_id=2",
                                       {row, now(), now()}));
            QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)",
                                       {"quantityproducts", row, now()}));
        } else {
            // Not a count: the split of a count follows its total.
            QVERIFY(serverChanges("quantityproducts", "quantityproduct_id", row, "createdby", 77));
        }

        if (copy == "copy interrupted") {
            // The carry was written and the wipe began; nothing of the
            // change is left in the database.
            QVERIFY(CarriedChanges::stash(false, true));
            QVERIFY(exec("DELETE FROM ravel_localchanges"));
            QVERIFY(exec("DROP TABLE ravel_carried")); // with the database's note of what it stashed
            RavelSyncController::setCopyPending(true);
        } else {
            QVERIFY(exec("DROP TABLE IF EXISTS countries")); // older than the server's schema
        }
        if (copy == "clean copy chosen") {
            m_app->postMessage("clean_copy");
            QVERIFY(QTest::qWaitFor([this] { return !m_app->isWaiting() && !m_app->isSyncing() && !sync()->processing(); },
                                    60000));
            QCOMPARE(m_app->errormsg(), QString());
        } else {
            QVERIFY2(login(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword), qPrintable(m_app->errormsg()));
        }
        // The login's copy follows its upload.
        QVERIFY(QTest::qWaitFor([this] {
            return !sync()->processing() && !RavelSyncController::copyPending()
                   && number("SELECT COUNT(*) FROM sqlite_master WHERE name='countries'") == 1; // a fresh copy
        }, 60000));
        QVERIFY(!QFileInfo::exists(CarriedChanges::path()));

        int moved = row;
        if (newRow) {
            QCOMPARE(localTotal(row), 99); // the server's row under its key
            moved = number("SELECT quantityproduct_id FROM quantityproducts WHERE total=3 AND quantity_id=(SELECT "
                           "quantity_id FROM locations WHERE location_id=1) AND quantityproduct_id>?",
                           {row});
            QVERIFY(moved > row);
        } else {
            QCOMPARE(number("SELECT createdby FROM quantityproducts WHERE quantityproduct_id=?", {row}), 77);
        }
        QCOMPARE(localTotal(moved), raised);
        QCOMPARE(LocalChanges::count(kKeeper), 1);
        QCOMPARE(LocalChanges::count(kKeeper, true), 0);
        QCOMPARE(sync()->setaside().size(), 1);
        QCOMPARE(setAside().value("key").toLongLong(), qint64(moved));
        QCOMPARE(setAside().value("reason").toString(), QString("You do not have access to location 1"));

        // The right returns: the change goes up, beside the server's own.
        const QString ofLocation1 = "SELECT COUNT(*) FROM quantityproducts WHERE total=3 AND quantity_id=(SELECT "
                                    "quantity_id FROM locations WHERE location_id=1)";
        const int threesBefore = m_server.storeRows(ofLocation1).value(0).toInt();
        QString granted = m_keeperRights;
        granted.replace("{\"location_id\":2}", "{\"location_id\":2},{\"location_id\":1}");
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", granted));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(sync()->unsentCount(), 0);
        QVERIFY(sync()->setaside().isEmpty());
        if (newRow) {
            QCOMPARE(serverTotal(row), QString("99"));
            QCOMPARE(m_server.storeRows(ofLocation1).value(0).toInt(), threesBefore + 1);
        } else {
            QCOMPARE(serverTotal(row), QString::number(raised));
            QCOMPARE(m_server.storeRows("SELECT createdby FROM quantityproducts WHERE quantityproduct_id=?", {row}).value(0),
                     QString("77"));
        }
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
    }

    // A right taken away on the server while the device still holds it:
    // the first login after it judges with the rights its own download
    // brought, so it succeeds, the change the right no longer allows waits
    // in the report and the keeper's other change goes up.
    void rightTakenAwayBeforeTheNextLogin()
    {
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", withLocation1()));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        const int allowed = stockRow(2);
        const int refused = stockRow(1);
        const QString refusedOnServer = serverTotal(refused);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+3, modified=? WHERE quantityproduct_id IN (?, ?)",
                     {now(), allowed, refused}));
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));

        QVERIFY2(login(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword), qPrintable(m_app->errormsg()));
        QVERIFY2(sync()->lastOperationSucceeded(), qPrintable(sync()->errormsg()));
        QCOMPARE(serverTotal(allowed), QString::number(localTotal(allowed)));
        QCOMPARE(serverTotal(refused), refusedOnServer);
        QCOMPARE(sync()->setaside().size(), 1);
        QCOMPARE(reasonOf("quantityproducts", refused), QString("You do not have access to location 1"));
        QCOMPARE(sync()->giveUp("quantityproducts", refused), QString());
        QCOMPARE(sync()->unsentCount(), 0);
    }

    void newRowTakesItsFollowers_data()
    {
        QTest::addColumn<bool>("rightReturns"); // else the keeper gives the item up
        QTest::newRow("the right returns") << true;
        QTest::newRow("the item is given up") << false;
    }

    // A new item the keeper may not make (no write right for tags) and a
    // stock tag row at the keeper's own location that names it: the tag row
    // is held with the item, and the report says so. Once the right returns
    // both go up, the tag row naming the item's new key; giving the item up
    // gives the tag row up too.
    void newRowTakesItsFollowers()
    {
        QFETCH(bool, rightReturns);
        const qint64 transponder = 900000 + QDateTime::currentSecsSinceEpoch() % 100000;
        QVERIFY(exec("INSERT INTO productinstances (product_id, transponder_id, location_id, status, created, "
                     "createdby, modified) VALUES ((SELECT MIN(product_id) FROM products), ?, 2, 0, ?, ?, ?)",
                     {transponder, now(), kKeeper, now()}));
        const int item = number("SELECT MAX(productinstance_id) FROM productinstances");
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, modified) "
                     "SELECT quantity_id, ?, 0, ?, ? FROM locations WHERE location_id=2",
                     {item, now(), now()}));
        const int tag = number("SELECT MAX(quantitytag_id) FROM quantitytags");
        const int serverItems = m_server.rowCount("productinstances");
        const int serverTags = m_server.rowCount("quantitytags");

        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(m_server.rowCount("productinstances"), serverItems);
        QCOMPARE(m_server.rowCount("quantitytags"), serverTags);
        QCOMPARE(reasonOf("productinstances", item),
                 QString("You do not have the right to change productinstances. Giving it up also gives up the "
                         "change that goes with it"));
        QCOMPARE(reasonOf("quantitytags", tag), QStringLiteral("It goes with productinstances %1, which is set aside").arg(item));
        QCOMPARE(sync()->setaside().size(), 2);
        QCOMPARE(sync()->unsentCount(), 2);

        if (rightReturns) {
            const QString granted = keeperRights("\"tags\":\"read\"", "\"tags\":\"write\"");
            QVERIFY(granted != m_keeperRights);
            QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", granted));
            QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
            QCOMPARE(sync()->unsentCount(), 0);
            QVERIFY(sync()->setaside().isEmpty());
            // The tag row names the item under the key the server gave it.
            QCOMPARE(m_server.storeRows("SELECT COUNT(*) FROM quantitytags q JOIN productinstances p ON "
                                        "p.productinstance_id=q.productinstance_id WHERE p.transponder_id=?",
                                        {transponder})
                         .value(0),
                     QString("1"));
            QCOMPARE(m_server.rowCount("quantitytags"), serverTags + 1);
            QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));
        } else {
            // Giving the item up takes the tag row with it.
            QCOMPARE(sync()->giveUp("productinstances", item), QString());
            QCOMPARE(number("SELECT COUNT(*) FROM productinstances WHERE productinstance_id=?", {item}), 0);
            QCOMPARE(number("SELECT COUNT(*) FROM quantitytags WHERE quantitytag_id=?", {tag}), 0);
            QVERIFY(sync()->setaside().isEmpty());
            QCOMPARE(sync()->unsentCount(), 0);
        }
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(m_server.rowCount("productinstances"), serverItems + (rightReturns ? 1 : 0));
        QCOMPARE(sync()->unsentCount(), 0);
    }

    // The device still allows location 1, the server no longer does; the
    // keeper makes a stock check there and scans, and raises stock at
    // location 2. The sync that brings the new rights sets the whole check
    // aside (its sets and their rows with it) and sends the rest; after Give
    // Up nothing of it is left unsent, and the next user's sync moves Last
    // Sync.
    void refusedCheckSetAsideWhole()
    {
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", withLocation1()));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));

        const QStringList owners{"stockcheckexpected", "stockcheckscan1", "stockcheckscan2", "stockcheckconfirmed"};
        QList<int> sets;
        for (const QString &owner : owners) {
            QVERIFY(exec("INSERT INTO quantities (owner, status, created, createdby, modified) VALUES (?, 0, ?, ?, ?)",
                         {owner, now(), kKeeper, now()}));
            sets << number("SELECT MAX(quantity_id) FROM quantities");
        }
        QVERIFY(exec("INSERT INTO stockinventory (location_id, area_id, expectedquantity_id, scan1quantity_id, "
                     "scan2quantity_id, confirmedquantity_id, status, created, createdby, modified) "
                     "VALUES (1, 0, ?, ?, ?, ?, 1, ?, ?, ?)",
                     {sets[0], sets[1], sets[2], sets[3], now(), kKeeper, now()}));
        const int check = number("SELECT MAX(stockinventory_id) FROM stockinventory");
        // The expected stock and the scan.
        for (int set : {sets[0], sets[1]}) {
            QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total, created, modified) "
                         "SELECT ?, product_id, 2, ?, ? FROM products ORDER BY product_id LIMIT 3",
                         {set, now(), now()}));
        }
        const int allowed = stockRow(2);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+1, modified=? WHERE quantityproduct_id=?",
                     {now(), allowed}));
        const int checkRows = 1 + 4 + 6;
        QCOMPARE(sync()->unsentCount(), checkRows + 1);
        const int serverChecks = m_server.rowCount("stockinventory");

        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QCOMPARE(serverTotal(allowed), QString::number(localTotal(allowed)));
        QCOMPARE(m_server.rowCount("stockinventory"), serverChecks);
        // Every unsent row is reported.
        QCOMPARE(sync()->unsentCount(), checkRows);
        QCOMPARE(sync()->setaside().size(), checkRows);
        QVERIFY2(reasonOf("stockinventory", check)
                     .startsWith("You do not have access to location 1. Giving it up also gives up the 10 changes"),
                 qPrintable(reasonOf("stockinventory", check)));

        QCOMPARE(sync()->giveUp("stockinventory", check), QString());
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
        QCOMPARE(LocalChanges::count(kKeeper), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventory WHERE stockinventory_id=?", {check}), 0);

        // Another user's syncs move Last Sync again. A fresh copy may have
        // registered the device anew, unplaced, as the keeper's: it stands
        // at the keeper's shop again.
        QVERIFY(m_server.storeExec("UPDATE devices SET location_id=2 WHERE device_id=?", {m_app->device_id()}));
        QVERIFY2(login(DevServerProcess::AdminUser, DevServerProcess::AdminPassword), qPrintable(m_app->errormsg()));
        const QString before = m_app->lastSynced();
        QVERIFY(QTest::qWaitFor([&] { return now() > before; }, 5000));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        QVERIFY2(m_app->lastSynced() > before, qPrintable(m_app->lastSynced() + " " + before));
    }

    void rightTakenDuringASingleMessageSession_data()
    {
        QTest::addColumn<bool>("rightReturns"); // else the product is given up
        QTest::newRow("given up") << false;
        QTest::newRow("the right returns") << true;
    }

    // On the single-message path the keeper makes a product and a stock row
    // of it, and raises a stock row of location 2; the server then takes the
    // catalogue right away. The refused sync teaches the device the levels
    // the server holds now: the same sync sets the product aside with the
    // row that names it and sends the rest. Give Up works on it; once the
    // right returns, it goes up.
    void rightTakenDuringASingleMessageSession()
    {
        QFETCH(bool, rightReturns);
        // The keeper may make products, and the device knows it.
        const QString catalogue = keeperRights("\"products\":\"restrictedwrite\"", "\"products\":\"write\"");
        QVERIFY(catalogue != m_keeperRights);
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", catalogue));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));
        const QString sku = QStringLiteral("taken-right-%1").arg(rightReturns);
        QVERIFY(exec("INSERT INTO products (sku, title, category_id, brand_id, created, createdby, modified, modifiedby) "
                     "VALUES (?, ?, 1, 1, ?, ?, ?, ?)",
                     {sku, sku, now(), kKeeper, now(), kKeeper}));
        const int product = number("SELECT MAX(product_id) FROM products");
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total, created, modified) "
                     "SELECT quantity_id, ?, 2, ?, ? FROM locations WHERE location_id=2",
                     {product, now(), now()}));
        const int named = number("SELECT MAX(quantityproduct_id) FROM quantityproducts");
        const int allowed = stockRow(2);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+5, modified=? WHERE quantityproduct_id=?",
                     {now(), allowed}));
        QCOMPARE(sync()->unsentCount(), 3);
        const QString readOnly = keeperRights("\"products\":\"restrictedwrite\"", "\"products\":\"read\"");
        QVERIFY(readOnly != m_keeperRights);
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", readOnly));
        const QString products = QStringLiteral("SELECT COUNT(*) FROM products WHERE sku='%1'").arg(sku);

        QVERIFY2(syncNow(true), qPrintable(m_app->errormsg()));
        QCOMPARE(serverTotal(allowed), QString::number(localTotal(allowed)));
        QCOMPARE(m_server.storeRows(products).value(0), QString("0"));
        QCOMPARE(sync()->unsentCount(), 2);
        QVERIFY2(reasonOf("products", product).startsWith("You do not have the right to change products"),
                 qPrintable(reasonOf("products", product)));
        QCOMPARE(reasonOf("quantityproducts", named), QStringLiteral("It goes with products %1, which is set aside").arg(product));
        QVERIFY(sync()->noticemsg().contains("2 of your changes were not sent"));

        if (rightReturns) {
            QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", catalogue));
            // The sync that brings the right back sends what it allows.
            QVERIFY2(syncNow(true), qPrintable(m_app->errormsg()));
            QCOMPARE(m_server.storeRows(products).value(0), QString("1"));
            QCOMPARE(m_server.storeRows(QStringLiteral("SELECT COUNT(*) FROM quantityproducts q JOIN products p ON "
                                                       "p.product_id=q.product_id WHERE p.sku='%1'")
                                            .arg(sku))
                         .value(0),
                     QString("1"));
        } else {
            QCOMPARE(sync()->giveUp("products", product), QString());
            QCOMPARE(number(products), 0);
            QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts WHERE quantityproduct_id=?", {named}), 0);
            QVERIFY2(syncNow(true), qPrintable(m_app->errormsg()));
            QCOMPARE(m_server.storeRows(products).value(0), QString("0"));
        }
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights));
        QVERIFY2(syncNow(true), qPrintable(m_app->errormsg()));
    }

    void heldRowKeepsAnotherDevicesColumn_data()
    {
        QTest::addColumn<bool>("singleMessage");
        QTest::addColumn<bool>("held"); // the downloads hold rows back
        QTest::addColumn<bool>("whole"); // the title's change recorded as one of the whole row
        for (const bool single : {false, true}) {
            for (const bool held : {false, true}) {
                for (const bool whole : {false, true}) {
                    QTest::addRow("%s%s%s", single ? "single messages" : "paged",
                                  held ? ", the downloads holding rows back" : "",
                                  whole ? ", the row changed as a whole" : "")
                        << single << held << whole;
                }
            }
        }
    }

    // The keeper changes the title of a product the rights refuse (set
    // aside) and moves stock; another user changes the product's code on
    // the server meanwhile. The keeper's syncs (their downloads holding rows
    // back or not, so that its messages name the last synchronisation or the
    // download before them) take the code, or, for a row changed as a whole,
    // hold the server's version back; once the right returns, the title goes
    // up and the code stays the other user's.
    void heldRowKeepsAnotherDevicesColumn()
    {
        QFETCH(bool, singleMessage);
        QFETCH(bool, held);
        QFETCH(bool, whole);
        const int product = number("SELECT MIN(product_id) FROM products WHERE IFNULL(createdby, 0)<>?", {kKeeper});
        QVERIFY(product > 0);
        const QString tag = QStringLiteral("%1-%2-%3").arg(singleMessage).arg(held).arg(whole);
        const QString title = QStringLiteral("Keeper's title ") + tag;
        const QString sku = QStringLiteral("OTHER-") + tag;
        const int stock = stockRow(2);
        const QString skuBefore = m_server.storeRows("SELECT sku FROM products WHERE product_id=?", {product}).value(0);
        QVERIFY(exec("UPDATE products SET title=?, modified=? WHERE product_id=?", {title, now(), product}));
        if (whole)
            QVERIFY(exec("UPDATE ravel_localchanges SET changedcolumns=-1 WHERE tablename='products' AND rowkey=?",
                         {product}));
        QVERIFY(exec("UPDATE quantityproducts SET total=total+1, modified=? WHERE quantityproduct_id=?", {now(), stock}));
        // Another user's device sends the code: the server records the write.
        QVERIFY(serverChanges("products", "product_id", product, "sku", sku));
        QVERIFY(m_server.storeExec("INSERT INTO srv_columnwrites (tbl, id, col, was, device_id, written, user_id) "
                                   "VALUES ('products', ?, 'sku', ?, 999, ?, 1)",
                                   {product, skuBefore, now()}));
        const QString serverTitle =
            m_server.storeRows("SELECT title FROM products WHERE product_id=?", {product}).value(0);
        QVERIFY(serverTitle != title);

        // The next download holds rows back: marked as it goes.
        const auto holdBack = [&] {
            if (!held)
                return;
            QVERIFY(exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"));
            if (!singleMessage) {
                NetworkAccess::setRequestHook([](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                    if (!request.url().path().endsWith(QLatin1String("syncapi/getsync")))
                        return;
                    NetworkAccess::setRequestHook({});
                    exec("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1");
                });
            }
        };
        const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
        holdBack();
        QVERIFY2(syncNow(singleMessage), qPrintable(m_app->errormsg()));
        QVERIFY2(reasonOf("products", product).startsWith("You do not have the right to change products"),
                 qPrintable(reasonOf("products", product)));
        QCOMPARE(serverTotal(stock), QString::number(localTotal(stock)));
        QCOMPARE(m_server.storeRows("SELECT title, sku FROM products WHERE product_id=?", {product}).value(0),
                 serverTitle + QLatin1Char(',') + sku);
        QCOMPARE(SqlTest::scalar("SELECT title || '|' || sku FROM products WHERE product_id=?", {product}).toString(),
                 title + QLatin1Char('|') + (whole ? skuBefore : sku));

        // The right returns; a movement here goes with the title.
        const QString catalogue = keeperRights("\"products\":\"restrictedwrite\"", "\"products\":\"write\"");
        QVERIFY(catalogue != m_keeperRights);
        QVERIFY(serverChanges("users", "user_id", kKeeper, "permissions", catalogue));
        const auto rightsBack = qScopeGuard([&] {
            serverChanges("users", "user_id", kKeeper, "permissions", m_keeperRights);
            syncNow(singleMessage);
        });
        QVERIFY(exec("UPDATE quantityproducts SET total=total+1, modified=? WHERE quantityproduct_id=?", {now(), stock}));
        for (int round = 0; round < 2; ++round) {
            holdBack();
            QVERIFY2(syncNow(singleMessage), qPrintable(m_app->errormsg()));
        }
        QCOMPARE(m_server.storeRows("SELECT title, sku FROM products WHERE product_id=?", {product}).value(0),
                 title + QLatin1Char(',') + sku);
        QCOMPARE(SqlTest::scalar("SELECT title || '|' || sku FROM products WHERE product_id=?", {product}).toString(),
                 title + QLatin1Char('|') + sku);
        QCOMPARE(serverTotal(stock), QString::number(localTotal(stock)));
        QVERIFY(sync()->setaside().isEmpty());
        QCOMPARE(sync()->unsentCount(), 0);
    }

    // The desktop's report lists the change by table and row, and gives it
    // up from there.
    void reportGivesUp()
    {
        const int row = stockRow(1);
        const QString onServer = serverTotal(row);
        QVERIFY(exec("UPDATE quantityproducts SET total=total+2, modified=? WHERE quantityproduct_id=?", {now(), row}));
        QVERIFY2(syncNow(), qPrintable(sync()->errormsg()));

        qRegisterMetaType<RavelSyncController *>("RavelSyncController*");
        m_host.setUp();
        m_host.engine()->rootContext()->setContextProperty("appsettings", m_app);
        m_host.engine()->rootContext()->setContextProperty("appstyle", &m_style);
        QQuickWindow *window = m_host.create("import QtQuick 2.2\nimport QtQuick.Window 2.2\nimport \"qrc:/UI/desktop\"\n"
                                             "Window { width: 800; height: 600; visible: true\n"
                                             "    ElementSetAsideChanges { id: report } }\n",
                                             QUrl("qrc:/UI/desktop/SetAsideProbe.qml"));
        QVERIFY(window);
        QVERIFY(m_host.eval("report.show(), report.visible").toBool());
        auto *list = window->findChild<QObject *>("setasiderows");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QQuickItem *delegate = nullptr;
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, 0)));
        QVERIFY(delegate);
        QVERIFY(m_host.engine()->contextForObject(delegate));
        auto *text = delegate->findChild<QObject *>("setasiderow");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(),
                 QStringLiteral("quantityproducts %1: You do not have access to location 1").arg(row));
        auto *button = delegate->findChild<QObject *>("giveup");
        QVERIFY(button);
        QVERIFY(button->property("enabled").toBool());
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_COMPARE(list->property("count").toInt(), 0);
        QCOMPARE(m_host.eval("report.failure").toString(), QString());
        QCOMPARE(QString::number(localTotal(row)), onServer);
        QCOMPARE(sync()->unsentCount(), 0);
    }
};

RAVEL_TEST_MAIN(TestRefusedRows)
#include "tst_refusedrows.moc"
