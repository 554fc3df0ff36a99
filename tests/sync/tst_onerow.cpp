// One row stays one row between this device, another device and the local
// server: rows the server confirmed while the download of its copies
// failed (changed, or named by a new row, before the copies came), new rows carried across a fresh copy over another device's row
// under the same key, a new row whose upload lost its answer before any page
// left, a row sent again after a lost answer over another device's change
// of it, an edit after same-second new rows of two devices (also when the
// download after the upload never reached the server), a fresh copy
// from another server, and the upload before a login's fresh copy losing an
// answer, and a download fetched but never applied (its disk filled or its
// answer was cut) before new rows of the keys it handed out go up; a new
// row edited while its upload ran and stored a key up; a new row the
// server never stored beside another device's row alike it; a paged
// operation right after a single message whose answer was lost; an edit
// under a key a heard upload sent a new row with while rows are held back.
#include "app/core/permissions.h"
#include "app/core/sessionstate.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "common/alteringproxy.h"
#include "common/fulldisk.h"
#include "common/serverdevice.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <functional>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::number;

namespace {

QString at(int secondsAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestOneRow : public QObject, public ServerDevice
{
    Q_OBJECT

    // Answers that arrive whole but cannot be read, in place of a count of bytes.
    static constexpr int kGarbled = -1;
    static constexpr int kBlank = -2;

    // The key the server gives the next brand it stores.
    qint64 nextServerBrand() { return serverCount("SELECT seq FROM sqlite_sequence WHERE name='brands'") + 1; }

    // Another device of the same user, registered once.
    int otherDevice()
    {
        static int device = 0;
        if (device == 0)
            device = m_server.registerDevice(QStringLiteral("Other Device"), 1).value("device_id").toInt();
        return device;
    }

    // One sync of the other device: it sends `brands` and then downloads
    // what the server holds.
    bool otherDeviceSyncs(const QJsonArray &brands, int device = 0)
    {
        if (device == 0)
            device = otherDevice();
        const QJsonObject reply = m_server.postJson(QString(), {{"username", DevServerProcess::AdminUser},
                                                                 {"password", DevServerProcess::AdminPassword},
                                                                 {"device_id", device},
                                                                 {"task", "sync"},
                                                                 {"lastsyncdate", at(0)},
                                                                 {"thissyncdate", at(0)},
                                                                 {"syncdata", QJsonObject{{"brands", brands}}}});
        return reply.value("result").toString() == "success";
    }

    // The other device sends its own new brand, or (with the server's key
    // and stamp, once it downloaded the brand) its change of it: `columns`
    // on top.
    bool otherDeviceSends(qint64 key, const QString &title, const QString &created, const QJsonObject &columns = {})
    {
        QJsonObject row{{"brand_id", key}, {"title", title}, {"created", created}, {"modified", created}};
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            row.insert(it.key(), it.value());
        return otherDeviceSyncs({row});
    }

    void addBrand(qint64 key, const QString &title, const QString &created)
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) VALUES (%1, '%2', '%3', '%3')")
                         .arg(key)
                         .arg(title, created)));
    }

    // Each title once on the server and once here, under the server's key.
    void eachOnceEverywhere(const QStringList &titles)
    {
        for (const QString &title : titles) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title);
            QVERIFY2(serverCount(sql) == 1, qPrintable(title + ": " + QString::number(serverCount(sql)) + " on the server"));
            QVERIFY2(number(sql) == 1, qPrintable(title + ": " + QString::number(number(sql)) + " here"));
            const QString key = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(title);
            QCOMPARE(number(key), serverCount(key));
        }
    }

    // One message of `task` on the single-message path, as the
    // administrator on `c`'s device, until its reply is handled.
    void postSingle(RavelSyncController &c, const QString &task)
    {
        m_app->setMultipartsync(false);
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        m_app->setUser_id(c.user_id());
        m_app->setDevice_id(c.device_id());
        m_app->setLoggedIn(true);
        m_app->postMessage(task);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
        m_app->setMultipartsync(true);
    }

    // A placed device, which names itself in its single messages. The
    // session holds the user's levels, as a login stores them, so the user
    // may move the device there.
    void placeDevice(RavelSyncController &c)
    {
        store().setValue("location_id", number("SELECT MIN(location_id) FROM locations"));
        store().setValue("device_id", c.device_id());
        m_app->loadSettings();
        m_app->setUser_id(c.user_id());
        QVERIFY(Permissions::loadLevels(c.user_id()));
        QVERIFY(m_app->validateDevice());
    }

    // A fresh device, placed, beside the other device.
    void freshPlacedDevice(RavelSyncController &c)
    {
        freshDevice(c);
        otherDevice();
        placeDevice(c);
    }

    // The administrator's catalogue right on the server, as an
    // administrator's tool would set it.
    // With `stamp`, the user's row carries it, and a download brings the change.
    bool catalogueRight(bool write, const QString &stamp = QString())
    {
        return m_server.storeExec(QStringLiteral("UPDATE users SET permissions=json_set(permissions, "
                                                 "'$.usergroup_id', %1, '$.products', '%2')%3 WHERE user_id=1")
                                      .arg(write ? 1 : 0)
                                      .arg(write ? "write" : "read")
                                      .arg(stamp.isEmpty() ? QString() : QStringLiteral(", modified='%1'").arg(stamp)));
    }

    // A sync of `c` on the single-message path or by pages whose message
    // carrying rows loses its answer.
    bool syncCut(RavelSyncController &c, bool singleMessage)
    {
        m_proxy.arm(singleMessage ? "POST / " : "POST /syncapi/syncupload/", 0);
        const int cuts = m_proxy.cuts();
        if (singleMessage)
            postSingle(c, "sync");
        else if (!run(c, "syncupload"))
            return false;
        return m_proxy.cuts() == cuts + 1;
    }

    // The settings' fresh copy: one message, answered with the whole database.
    void settingsCopy(RavelSyncController &c) { postSingle(c, "clean_copy"); }

    // Five new brands of this device under keys from `next`, made a second
    // ago; as the sync's upload opens (its download has passed), another
    // device stores three of the same second under the first keys, then
    // `atOpen` runs. `sent` says all of it went; drop the connection after
    // the sync.
    QMetaObject::Connection sameSecondBrands(RavelSyncController &c, const QString &label, qint64 next,
                                             QStringList &ours, QStringList &theirs, bool &sent,
                                             const std::function<bool()> &atOpen = {})
    {
        const QString created = at(1);
        QSqlDatabase::database().transaction();
        for (int i = 0; i < 5; ++i) {
            ours << QStringLiteral("%1, ours %2").arg(label).arg(i);
            addBrand(next + i, ours.last(), created);
        }
        QSqlDatabase::database().commit();
        sent = false;
        return connect(&c, &RavelSyncController::uploadMessageTotalChanged, this,
                       [this, &theirs, &sent, label, next, created, atOpen](int total) {
                           if (total <= 0 || sent)
                               return;
                           sent = true;
                           for (int i = 0; i < 3; ++i) {
                               theirs << QStringLiteral("%1, theirs %2").arg(label).arg(i);
                               sent = otherDeviceSends(next + i, theirs.last(), created) && sent;
                           }
                           if (atOpen)
                               sent = atOpen() && sent;
                       });
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(FullDisk::install());
        start(ThroughProxy);
    }

    void init()
    {
        m_proxy.disarm();
        m_server.resetFailures();
        FullDisk::setFull(false);
    }

    void cleanupTestCase() { stop(); }

    // The server stores a new row and confirms it (named in the completion
    // of an upload, or taken with the start of a one-message sync), and the
    // download of its copy fails. The row stays in view, and once the next
    // download brings the server's copy there is one row, whichever key the
    // server gave it.
    void confirmedRowWhoseCopyFailedToArrive_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("gap"); // ids the server used up since the device's copy
        for (const char *operation : {"syncupload", "sync"}) {
            QTest::addRow("%s, the server keeps the key", operation) << QString(operation) << 0;
            QTest::addRow("%s, the server's ids run ahead", operation) << QString(operation) << 50;
        }
    }

    void confirmedRowWhoseCopyFailedToArrive()
    {
        QFETCH(QString, operation);
        QFETCH(int, gap);
        RavelSyncController c;
        freshDevice(c);
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        QVERIFY(m_server.storeExec("UPDATE sqlite_sequence SET seq=seq+? WHERE name='brands'", {gap}));
        const QString title = QStringLiteral("Confirmed, copy lost, %1 %2").arg(operation).arg(gap);
        addBrand(key, title, at(0));
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title);

        // The download after the upload loses its first page: the getsync
        // that follows an upload resets the upload's counters. A one-message
        // sync downloads only after its start.
        QMetaObject::Connection cut;
        if (operation == "sync") {
            m_proxy.arm("POST /syncapi/syncdata/", 0);
        } else {
            cut = connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [this](int total) {
                if (total == 0)
                    m_proxy.arm("POST /syncapi/syncdata/", 0);
            });
        }
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, operation));
        disconnect(cut);
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        QCOMPARE(serverCount(sql), 1);
        // In view, and not to be sent again.
        QCOMPARE(number(sql), 1);
        QCOMPARE(c.unsentCount(), 0);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, operation));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({title});
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // As above, and before the next sync the row put back is edited, or a
    // new product names it, or a product of the same upload that names it
    // (whose copy names the brand's copy) is edited. Either another device's new brand took the
    // row's key on the server just before this device's upload (which
    // stored the row under another key), or the server's ids ran ahead with
    // no row on that key. The edit goes up on the server's copy and the
    // product names the copy, on either message path; the other device's
    // brand stays as it is. So too when a fresh copy comes first, and when a
    // one-message sync (its start carrying the brand, the other device's
    // brand on its key since before it) lost its download.
    void standInChangedBeforeItsCopyArrives_data()
    {
        QTest::addColumn<QString>("path"); // of the syncs that follow
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("anotherOnKey");
        QTest::addColumn<int>("gap"); // ids the server used up, with no row on the key
        QTest::addColumn<QString>("first"); // the operation whose download fails
        const char *changes[] = {"edited", "named by a new product", "named by a product of its upload, edited"};
        for (const char *path : {"multi-part", "single message", "fresh copy first"}) {
            for (const char *change : changes) {
                for (const bool another : {true, false})
                    QTest::addRow("%s, %s, %s", path, change, another ? "another device's brand on its key" : "id gap")
                        << QString(path) << QString(change) << another << (another ? 0 : 50) << QString("syncupload");
            }
        }
        // A one-message sync whose start carries the brand, the other
        // device's brand on its key since before it.
        for (const char *path : {"one-message sync", "single message"}) {
            for (const char *change : changes)
                QTest::addRow("one-message sync first, then %s, %s", path, change)
                    << QString(path) << QString(change) << true << 0 << QString("sync");
        }
        // The other device's brand (made 30 s ago) on the key before this
        // device saves its own there as the brand form does; the server
        // drops the download after the upload; the title is edited.
        for (const char *path : {"multi-part", "single message"}) {
            QTest::addRow("theirs first, %s, another device's brand on its key", path)
                << QString(path) << QString("title edited") << true << 0 << QString("syncupload, theirs first");
            QTest::addRow("theirs first, %s, id gap", path)
                << QString(path) << QString("title edited") << false << 50 << QString("syncupload, theirs first");
            QTest::addRow("theirs first, %s, free key", path)
                << QString(path) << QString("title edited") << false << 0 << QString("syncupload, theirs first");
        }
    }

    void standInChangedBeforeItsCopyArrives()
    {
        QFETCH(QString, path);
        const bool singleMessage = path == "single message";
        QFETCH(QString, change);
        QFETCH(bool, anotherOnKey);
        QFETCH(int, gap);
        QFETCH(QString, first);
        const bool theirsFirst = first == "syncupload, theirs first";
        const bool titleEdited = change == "title edited";
        const bool edited = change == "edited";
        const bool productOfUpload = change.startsWith("named by a product of its upload");
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char('\''));
        const QString ours = QStringLiteral("Stand-in, ours, %1").arg(tag);
        const QString theirs = QStringLiteral("Stand-in, theirs, %1").arg(tag);
        const QString product = QStringLiteral("Names the stand-in, %1").arg(tag);
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        if (gap)
            QVERIFY(m_server.storeExec("UPDATE sqlite_sequence SET seq=seq+? WHERE name='brands'", {gap}));
        QCOMPARE(nextServerBrand(), key + gap);
        bool sent = !anotherOnKey;
        if (theirsFirst) {
            if (!sent)
                sent = otherDeviceSends(key, theirs, at(30));
            const QString now = at(0);
            QVERIFY(exec(QStringLiteral("INSERT INTO brands (title, description, bgimage, created, createdby, modified, "
                                        "modifiedby, status) VALUES ('%1', NULL, NULL, '%2', %3, '%2', %3, 0)")
                             .arg(ours, now)
                             .arg(c.user_id())));
            QCOMPARE(number(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(ours)), key);
        } else {
            addBrand(key, ours, at(2));
        }
        const auto addProduct = [&](const QString &created) {
            QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, title, brand_id, created, modified) "
                                        "VALUES (%1, '%2', %3, '%4', '%4')")
                             .arg(number("SELECT MAX(product_id) FROM products") + 1)
                             .arg(product)
                             .arg(key)
                             .arg(created)));
        };
        if (productOfUpload)
            addProduct(at(2));

        // The other device's brand arrives once this upload's download has
        // passed, or before a one-message sync whose start carries ours; the
        // download after the upload loses its first page. Or it came first,
        // and the server drops the download after the upload.
        QMetaObject::Connection opens;
        bool dropped = false;
        if (theirsFirst) {
            opens = connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                if (total == 0 && !dropped)
                    dropped = m_server.fail(DevServerProcess::DropConnection, "syncapi/syncdata/");
            });
        } else if (first == "sync") {
            if (!sent)
                sent = otherDeviceSends(key, theirs, at(1));
            m_proxy.arm("POST /syncapi/syncdata/", 0);
        } else {
            opens = connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                if (total > 0 && !sent)
                    sent = otherDeviceSends(key, theirs, at(1));
                if (total == 0 && sent)
                    m_proxy.arm("POST /syncapi/syncdata/", 0);
            });
        }
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, theirsFirst ? QStringLiteral("syncupload") : first));
        disconnect(opens);
        QVERIFY(sent);
        if (theirsFirst)
            QVERIFY(dropped);
        else
            QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        const QString serverKey = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(ours);
        const int stored = int(key) + (anotherOnKey ? 1 : gap);
        QCOMPARE(serverCount(serverKey), stored);
        // The other device's brand that came first came down before the
        // upload, and ours moved out of its way here too.
        const qint64 held = theirsFirst && anotherOnKey ? key + 1 : key;
        const QString titleAt = QStringLiteral("SELECT title FROM brands WHERE brand_id=%1");
        QCOMPARE(SqlTest::scalar(titleAt.arg(held)).toString(), ours);
        if (held != key)
            QCOMPARE(SqlTest::scalar(titleAt.arg(key)).toString(), theirs);
        QCOMPARE(c.unsentCount(), 0);

        const QString oursNow = titleEdited ? ours + QStringLiteral(", edited") : ours;
        if (titleEdited) {
            QVERIFY(exec(QStringLiteral("UPDATE brands SET title='%1', modified='%2' WHERE brand_id=%3")
                             .arg(oursNow, at(0))
                             .arg(held)));
        } else if (edited) {
            QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Edited stand-in', modified='%1' WHERE brand_id=%2")
                             .arg(at(0))
                             .arg(key)));
        } else if (productOfUpload) {
            // Its copy names the brand's copy, not the key sent.
            QVERIFY(exec(QStringLiteral("UPDATE products SET description='Edited stand-in', modified='%1' WHERE title='%2'")
                             .arg(at(0))
                             .arg(product)));
        } else {
            addProduct(at(0));
        }
        QCOMPARE(c.unsentCount(), 1);

        // The first sync's download (or the fresh copy) brings the copy; the
        // change goes up on it then, the single message's with the next
        // message.
        if (path == "fresh copy first") {
            settingsCopy(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            QCOMPARE(c.unsentCount(), 1);
        }
        for (int sync = 0; sync < 2; ++sync) {
            if (singleMessage) {
                m_app->setMultipartsync(false);
                m_app->setUsername(DevServerProcess::AdminUser);
                m_app->setPassword(DevServerProcess::AdminPassword);
                m_app->setUser_id(c.user_id());
                m_app->setLoggedIn(true);
                m_app->postMessage("sync");
                QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
                m_app->setMultipartsync(true);
                QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            } else {
                QVERIFY(run(c, path == "one-message sync" ? "sync" : "syncupload"));
                QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            }
        }
        QCOMPARE(c.unsentCount(), 0);
        eachOnceEverywhere(anotherOnKey ? QStringList{oursNow, theirs} : QStringList{oursNow});
        QCOMPARE(serverCount(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(oursNow)), stored);
        const QString described = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1' AND description='Edited stand-in'");
        QCOMPARE(serverCount(described.arg(ours)), edited ? 1 : 0);
        QCOMPARE(number(described.arg(ours)), edited ? 1 : 0);
        if (anotherOnKey) {
            QCOMPARE(serverCount(described.arg(theirs)), 0);
            QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id=%1 AND title='%2'")
                                     .arg(key)
                                     .arg(theirs)),
                     1);
        }
        if (!edited && !titleEdited) {
            const QString named = QStringLiteral("SELECT GROUP_CONCAT(b.title||'|'||IFNULL(p.description, '')) FROM products p "
                                                 "JOIN brands b ON b.brand_id=p.brand_id WHERE p.title='%1'")
                                      .arg(product);
            const QString expected = ours + (productOfUpload ? "|Edited stand-in" : "|");
            QCOMPARE(m_server.storeRows(named).value(0), expected);
            QCOMPARE(SqlTest::scalar(named).toString(), expected);
            QCOMPARE(number("SELECT COUNT(*) FROM products"), m_server.rowCount("products"));
        }
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // The device's place is a new location of the upload whose download
    // failed; the server gave it another key. Edited before the next sync,
    // the location goes up on the server's copy, and the device's place
    // follows the copy.
    void placeIsAStandIn()
    {
        RavelSyncController c;
        freshDevice(c);
        const qint64 place = number("SELECT MAX(location_id) FROM locations") + 1;
        QVERIFY(m_server.storeExec("UPDATE sqlite_sequence SET seq=seq+50 WHERE name='locations'"));
        QVERIFY(exec(QStringLiteral("INSERT INTO locations (location_id, title, created, modified) VALUES "
                                    "(%1, 'Stand-in place', '%2', '%2')")
                         .arg(place)
                         .arg(at(2))));
        store().setValue("location_id", place);
        store().setValue("device_id", c.device_id());
        m_app->loadSettings();
        m_app->setUser_id(c.user_id());
        QVERIFY(Permissions::loadLevels(c.user_id()));
        QVERIFY(m_app->validateDevice());
        c.setLocation_id(int(place));

        const QMetaObject::Connection cut =
            connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [this](int total) {
                if (total == 0)
                    m_proxy.arm("POST /syncapi/syncdata/", 0);
            });
        QVERIFY(run(c, "syncupload"));
        disconnect(cut);
        QVERIFY(!c.lastOperationSucceeded());
        const int serverPlace = serverCount("SELECT location_id FROM locations WHERE title='Stand-in place'");
        QVERIFY(serverPlace > place);
        QCOMPARE(SessionState::locationId(), int(place));

        QVERIFY(exec(QStringLiteral("UPDATE locations SET title='Stand-in place, edited', modified='%1' WHERE "
                                    "location_id=%2")
                         .arg(at(0))
                         .arg(place)));
        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(c.unsentCount(), 0);
        const QString edited = "SELECT location_id FROM locations WHERE title='Stand-in place, edited'";
        QCOMPARE(serverCount(edited), serverPlace);
        QCOMPARE(number(edited), qint64(serverPlace));
        QCOMPARE(number("SELECT COUNT(*) FROM locations"), m_server.rowCount("locations"));
        QCOMPARE(SessionState::locationId(), serverPlace);
        QVERIFY(m_app->validateDevice());
    }

    // Another device's new row takes a key on the server that this device
    // gives its own new row too. This device's upload either stores its row
    // (under another key) and loses the answer to that page, or is refused
    // at its start, so that nothing left; then a fresh copy carries the row.
    // Neither row is lost, doubled or overwritten.
    void carriedRowMeetsAnotherDevicesRow_data()
    {
        QTest::addColumn<bool>("pageLeft");   // else the upload's start was refused
        QTest::addColumn<bool>("sameSecond"); // both rows created in the same second
        QTest::addColumn<bool>("settings");   // the settings' copy, else a login's
        for (const bool settings : {false, true}) {
            const char *copy = settings ? "copy from the settings" : "copy after a login";
            QTest::addRow("answer to the page lost, another second, %s", copy) << true << false << settings;
            QTest::addRow("answer to the page lost, same second, %s", copy) << true << true << settings;
            QTest::addRow("start refused, same second, %s", copy) << false << true << settings;
        }
    }

    void carriedRowMeetsAnotherDevicesRow()
    {
        QFETCH(bool, pageLeft);
        QFETCH(bool, sameSecond);
        QFETCH(bool, settings);
        RavelSyncController c;
        freshDevice(c);
        otherDevice();
        const QString ours = QStringLiteral("Carried, %1").arg(QTest::currentDataTag());
        const QString theirs = QStringLiteral("From the other device, %1").arg(QTest::currentDataTag());
        const qint64 key = nextServerBrand();
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id>=%1").arg(key)) == 0);
        const QString created = at(5);
        const QString theirsCreated = sameSecond ? created : at(3);
        addBrand(key, ours, created);

        bool sent = false;
        QMetaObject::Connection opens;
        if (pageLeft) {
            // The other device's row arrives once this sync's download has
            // passed, as its upload opens; the answer to its page is lost.
            opens = connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                if (total > 0 && !sent)
                    sent = otherDeviceSends(key, theirs, theirsCreated);
            });
            m_proxy.arm("POST /syncapi/syncupload/", 0);
        } else {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload"));
        }
        QVERIFY(run(c, "syncupload"));
        disconnect(opens);
        QVERIFY(!c.lastOperationSucceeded());
        if (!pageLeft)
            sent = otherDeviceSends(key, theirs, theirsCreated);
        QVERIFY(sent);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id=%1 AND title='%2'")
                                 .arg(key)
                                 .arg(theirs)),
                 1);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(ours)), pageLeft ? 1 : 0);

        const QString before = m_app->lastSynced();
        if (settings) {
            // The settings' copy names a placed device; placing it moves its
            // row here, a change of a second before the copy's, which holds
            // the move.
            placeDevice(c);
            QVERIFY(exec(QStringLiteral("UPDATE devices SET modified='%1' WHERE device_id=%2").arg(at(5)).arg(c.device_id())));
            settingsCopy(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        } else {
            // The server's schema changed: the login copies afresh, after an
            // upload it refuses.
            QVERIFY(exec("DROP TABLE countries"));
            m_server.resetFailures();
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload"));
            QVERIFY(run(c, "login"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY(m_server.requestPaths().contains("syncapi/getschema"));
        }
        // A row a page carried whose answer was lost may be the server's
        // row the copy holds under another key, or not: it goes again, and
        // the server's row under its key gives way to it for now and comes
        // again. A row nothing carried moves out of the server's row's way.
        QCOMPARE(c.unsentCount(), 1);
        const QString atKey = QStringLiteral("SELECT title FROM brands WHERE brand_id=%1").arg(key);
        QCOMPARE(SqlTest::scalar(atKey).toString(), pageLeft ? ours : theirs);
        if (pageLeft)
            QCOMPARE(m_app->lastSynced(), before);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({ours, theirs});
        QCOMPARE(c.unsentCount(), 0);
    }

    // The answer to the start of an upload is lost: no page left. Another
    // device's new row of the same second takes the key on the server; the
    // next sync moves this device's row aside and sends it as new.
    void uploadStartLostBeforeAnyPage()
    {
        RavelSyncController c;
        freshDevice(c);
        const QString ours = QStringLiteral("Start lost, ours");
        const QString theirs = QStringLiteral("Start lost, theirs");
        const qint64 key = nextServerBrand();
        const QString created = at(2);
        addBrand(key, ours, created);

        m_proxy.arm("POST /syncapi/syncupload ", 0);
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(otherDeviceSends(key, theirs, created));

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({ours, theirs});
    }

    void refusedMessageLeavesItsRowsNew_data()
    {
        QTest::addColumn<bool>("singleMessage");
        // "refused": the server refuses the rows; "busy": a busy server's
        // answer (status 503); "no server": the message reaches none
        QTest::addColumn<QString>("how");
        for (const bool single : {false, true}) {
            const char *message = single ? "a single message" : "a page of an upload";
            QTest::addRow("%s refused", message) << single << QString("refused");
            QTest::addRow("%s answered busy", message) << single << QString("busy");
        }
        QTest::addRow("a page of an upload refused, the answer lost") << false << QString("answer lost");
        QTest::addRow("a single message reaching no server") << true << QString("no server");
        // The server stored the message, the kept-alive connection closed
        // before its answer, and libcurl's new connection was refused.
        for (const bool single : {false, true})
            QTest::addRow("%s stored, its new connection refused", single ? "a single message" : "a page of an upload")
                << single << QString("stored, retry refused");
    }

    // The server answers the message that carries a new brand with a refusal
    // of its own, or the message reaches no server: nothing was stored, and
    // the brand is a new row here again. A refusal whose answer is lost
    // leaves the brand sent, as far as the device knows; so does a message
    // the server stored whose connection closed unanswered, when the new
    // connection that would send it again is refused.
    // Another device's new brand of the same second then takes its key on
    // the server; the next syncs send this device's brand as new, and
    // neither is lost or overwritten.
    void refusedMessageLeavesItsRowsNew()
    {
        QFETCH(bool, singleMessage);
        QFETCH(QString, how);
        const bool busy = how == "busy";
        const bool lost = how == "answer lost";
        const bool stored = how == "stored, retry refused";
        RavelSyncController c;
        freshDevice(c);
        otherDevice();
        // The message goes on a kept-alive connection of the path's own.
        if (stored && singleMessage)
            postSingle(c, "sync");
        const QString ours = QStringLiteral("Refused, ours, %1").arg(QTest::currentDataTag());
        const QString theirs = QStringLiteral("Refused, theirs, %1").arg(QTest::currentDataTag());
        const qint64 key = nextServerBrand();
        const QString created = at(2);
        addBrand(key, ours, created);

        // A busy server answers before it reads anything.
        AlteringProxy busyServer;
        const QString url = store().value("ravelurl").toString();
        if (busy) {
            QVERIFY(busyServer.start(m_server.port()));
            busyServer.answer(singleMessage ? "/" : "/syncapi/syncupload/*", 503,
                              R"({"result":"error","errormsg":"The server is busy, please try again shortly"})");
            store().setValue("ravelurl", busyServer.baseUrl());
        } else if (how == "no server") {
            // Nothing listens on port 1 here: the connection is refused.
            store().setValue("ravelurl", "http://127.0.0.1:1/");
        } else if (!lost && !stored) {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, singleMessage ? QString() : "syncapi/syncupload/", 1));
        }
        // The server refuses the rows by its rights (the right taken there,
        // as an administrator's tool would) and the answer never arrives.
        if (lost) {
            QVERIFY(catalogueRight(false));
            m_proxy.arm("POST /syncapi/syncupload/", 0);
        }
        const int cuts = m_proxy.cuts();
        if (stored)
            m_proxy.arm(singleMessage ? "POST / " : "POST /syncapi/syncupload/", 0, true);
        if (singleMessage) {
            m_app->setRavelurl(store().value("ravelurl").toString());
            postSingle(c, "sync");
            m_app->setRavelurl(url);
            QVERIFY(!m_app->errormsg().isEmpty());
        } else {
            QVERIFY(run(c, "syncupload"));
            QVERIFY(!c.lastOperationSucceeded());
        }
        store().setValue("ravelurl", url);
        if (busy)
            QCOMPARE(busyServer.altered(), 1);
        if (lost)
            QVERIFY(catalogueRight(true));
        if (stored) {
            QCOMPARE(m_proxy.cuts(), cuts + 1);
            QVERIFY(m_proxy.reopen());
        }
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(ours)), stored ? 1 : 0);
        // Without the answer the device cannot know that nothing was stored.
        QCOMPARE(number(QStringLiteral("SELECT inserted FROM ravel_localchanges WHERE tablename='brands' AND rowkey=%1")
                            .arg(key)),
                 lost || stored ? 2 : 1);
        QVERIFY(otherDeviceSends(key, theirs, created));

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({ours, theirs});
        QCOMPARE(c.unsentCount(), 0);
    }

    void unansweredRowWaitsSetAside_data()
    {
        QTest::addColumn<bool>("singleMessage");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("otherFirst");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("copy");
        for (const bool single : {false, true}) {
            for (const bool stored : {false, true}) {
                for (const bool otherFirst : {false, true}) {
                    for (const bool edited : {false, true}) {
                        for (const bool copy : {false, true})
                            QTest::addRow("%s %s, the answer lost, the other device storing %s%s, then %s",
                                          single ? "a single message" : "a page of an upload",
                                          stored ? "stored" : "refused", otherFirst ? "first" : "after",
                                          edited ? (stored ? ", ours edited there" : ", theirs edited there") : "",
                                          copy ? "a fresh copy" : "ordinary syncs")
                                << single << stored << otherFirst << edited << copy;
                    }
                }
            }
        }
    }

    // This device's new brand goes in a message that the server refuses
    // for its rights or stores, and the answer is lost; another device of
    // the same login stores its own new brand of the same second under the
    // same key, before or after. The right stays taken for the next sync,
    // whose download brings it: the brand waits set aside, and the server's
    // row under its key is held back. Once the right is back, every row is
    // once on the server and here, under the server's key, with the other
    // device's edit.
    void unansweredRowWaitsSetAside()
    {
        QFETCH(bool, singleMessage);
        QFETCH(bool, stored);
        QFETCH(bool, otherFirst);
        QFETCH(bool, edited);
        QFETCH(bool, copy);
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        const auto rightBack = qScopeGuard([this] { catalogueRight(true); });
        const auto sync = [&] {
            if (singleMessage) {
                postSingle(c, "sync");
                return m_app->errormsg().isEmpty();
            }
            return run(c, "syncupload") && c.lastOperationSucceeded();
        };
        const QString ours = QStringLiteral("Set aside, ours, %1").arg(QTest::currentDataTag());
        const QString theirs = QStringLiteral("Set aside, theirs, %1").arg(QTest::currentDataTag());
        const qint64 key = nextServerBrand();
        const QString created = at(2);
        addBrand(key, ours, created);
        if (otherFirst)
            QVERIFY(otherDeviceSends(key, theirs, created));

        if (!stored)
            QVERIFY(catalogueRight(false));
        QVERIFY(syncCut(c, singleMessage));
        QVERIFY(catalogueRight(true));
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(ours)), stored ? 1 : 0);
        if (!otherFirst)
            QVERIFY(otherDeviceSends(key, theirs, created));
        const QString editedTitle = stored ? ours : theirs;
        if (edited) {
            // A third device of the login, which downloads the row and
            // changes it: no new row of its own ever had the key.
            static int editor = 0;
            if (editor == 0)
                editor = m_server.registerDevice(QStringLiteral("Editing Device"), 1).value("device_id").toInt();
            QVERIFY(editor > 0);
            QVERIFY(otherDeviceSyncs({}, editor));
            const qint64 where = serverCount(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(editedTitle));
            QVERIFY(otherDeviceSyncs({QJsonObject{{"brand_id", where},
                                                  {"title", editedTitle},
                                                  {"created", created},
                                                  {"modified", created},
                                                  {"description", "Edited elsewhere"}}},
                                     editor));
            QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(editedTitle)), 1);
        }

        // The right taken again, stamped so that a download brings it. An
        // unsent stock change here has the sync download first: the levels
        // come, the server's row under the brand's key is held back, and
        // the change goes up in the sync that follows, the brand left out.
        QVERIFY(catalogueRight(false, at(0)));
        QVERIFY(exec(QStringLiteral("UPDATE quantityproducts SET total=total+1, untagged=untagged+1, modified='%1' "
                                    "WHERE quantityproduct_id=(SELECT MIN(quantityproduct_id) FROM quantityproducts "
                                    "WHERE quantity_id=(SELECT quantity_id FROM locations WHERE location_id=%2))")
                         .arg(at(0))
                         .arg(store().value("location_id").toLongLong())));
        const int unsent = c.unsentCount();
        QVERIFY(sync());
        QCOMPARE(store().value("permissions/products").toString(), QStringLiteral("read"));
        // A single message names one time: the change waits with the brand,
        // the user told, until a message carrying the brand is answered.
        if (singleMessage) {
            QVERIFY2(m_app->synccontroller()->noticemsg().contains("Your other changes wait with them"),
                     qPrintable(m_app->synccontroller()->noticemsg()));
            QCOMPARE(c.unsentCount(), unsent);
        }
        QVERIFY(catalogueRight(true, at(0)));
        if (copy) {
            settingsCopy(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        }
        for (int round = 0; round < 3; ++round)
            QVERIFY2(sync(), qPrintable(singleMessage ? m_app->errormsg() : c.errormsg()));
        // Each title once on the server and here, under the server's key.
        QStringList off;
        for (const QString &title : {ours, theirs}) {
            const QString count = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title);
            const QString keyOf = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(title);
            if (serverCount(count) != 1 || number(count) != 1 || number(keyOf) != serverCount(keyOf))
                off << QStringLiteral("%1: %2 on the server, %3 here").arg(title).arg(serverCount(count)).arg(number(count));
        }
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        const QString described =
            QStringLiteral("SELECT IFNULL(description, '') FROM brands WHERE title='%1'").arg(editedTitle);
        const QString expected = edited ? QStringLiteral("Edited elsewhere") : QString();
        QCOMPARE(m_server.storeRows(described).value(0), expected);
        QCOMPARE(SqlTest::scalar(described).toString(), expected);
        QCOMPARE(c.unsentCount(), 0);
    }

    // A single message stores this device's new brand under another key
    // (another device's row of the same second holds the device's key) and
    // its answer is lost. The device then takes a download that brings the
    // stored brand without sending the brand again (a fresh copy, or a sync
    // whose upload the rights leave it out of), so the server counts the
    // message as heard: the device knows its row there as its own and never
    // sends it as new. A change made here since goes up on the stored brand.
    void sentRowComesDownUnderAnotherKey_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("a fresh copy") << true << false;
        QTest::newRow("a fresh copy, changed since") << true << true;
        QTest::newRow("a sync that sets it aside") << false << false;
        QTest::newRow("a sync that sets it aside, changed since") << false << true;
    }

    void sentRowComesDownUnderAnotherKey()
    {
        QFETCH(bool, copy);
        QFETCH(bool, changedSince);
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        const QString ours = QStringLiteral("Came down, ours, %1").arg(QTest::currentDataTag());
        const QString theirs = QStringLiteral("Came down, theirs, %1").arg(QTest::currentDataTag());
        const qint64 key = nextServerBrand();
        const QString created = at(2);
        addBrand(key, ours, created);
        QVERIFY(otherDeviceSends(key, theirs, created));

        m_proxy.arm("POST / ", 0);
        const int cuts = m_proxy.cuts();
        postSingle(c, "sync");
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        const QString stored = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(ours);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(ours)), 1);
        QVERIFY(serverCount(stored) != key);
        QCOMPARE(number(QStringLiteral("SELECT inserted FROM ravel_localchanges WHERE tablename='brands' AND rowkey=%1")
                            .arg(key)),
                 2);
        if (changedSince)
            QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Changed since' WHERE brand_id=%1").arg(key)));

        if (copy) {
            settingsCopy(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        } else {
            // The catalogue right is taken for one sync: its download brings
            // the rights, its upload sends nothing of the catalogue.
            QVERIFY(catalogueRight(false));
            QVERIFY(run(c, "syncupload"));
            QVERIFY(catalogueRight(true));
        }
        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({ours, theirs});
        const QString described = QStringLiteral("SELECT IFNULL(description, '') FROM brands WHERE title='%1'").arg(ours);
        const QString expected = changedSince ? QStringLiteral("Changed since") : QString();
        QCOMPARE(m_server.storeRows(described).value(0), expected);
        QCOMPARE(SqlTest::scalar(described).toString(), expected);
        QCOMPARE(c.unsentCount(), 0);
    }

    // This device's upload stores its new brand but loses the answer to the
    // page or to the completion; another device changes the brand on the
    // server; this device's next syncs send the brand again. The other
    // device's change stays, on the server and here.
    void sentAgainAfterAnotherDevicesChange_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QString>("column");
        const QByteArray page("POST /syncapi/syncupload/"), completion("POST /syncapi/synccomplete/");
        const QJsonObject described{{"description", "Theirs"}}, trashed{{"status", 1}};
        QTest::newRow("page answer lost, described") << page << described << "description";
        QTest::newRow("page answer lost, trashed") << page << trashed << "status";
        QTest::newRow("completion answer lost, described") << completion << described << "description";
        QTest::newRow("completion answer lost, trashed") << completion << trashed << "status";
    }

    void sentAgainAfterAnotherDevicesChange()
    {
        QFETCH(QByteArray, request);
        QFETCH(QJsonObject, change);
        QFETCH(QString, column);
        RavelSyncController c;
        freshDevice(c);
        const QString title = QStringLiteral("Sent again, %1").arg(QTest::currentDataTag());
        const QString created = at(2);
        addBrand(number("SELECT MAX(brand_id) FROM brands") + 1, title, created);
        QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Ours', status=0 WHERE title='%1'").arg(title)));

        m_proxy.arm(request, 0);
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QVERIFY(!c.lastOperationSucceeded());
        const QString stored = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(title);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title)), 1);
        QVERIFY(otherDeviceSyncs({}));
        QVERIFY(otherDeviceSends(serverCount(stored), title, created, change));

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({title});
        const QString value = QStringLiteral("SELECT %1 FROM brands WHERE title='%2'").arg(column, title);
        const QString theirs = change.value(column).toVariant().toString();
        QCOMPARE(m_server.storeRows(value).value(0), theirs);
        QCOMPARE(SqlTest::scalar(value).toString(), theirs);
        QCOMPARE(c.unsentCount(), 0);
    }

    // A lost answer in the upload a login makes before its fresh copy. Cut
    // off, nothing is wiped and the next login sends what may not have
    // arrived; whole but unreadable, the copy follows and carries the rows.
    // Every row of this device and of another device ends once on the
    // server and here.
    void lostAnswerBeforeLoginCopy_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("lastPage"); // the request is armed as the last page is made
        for (const int bytes : {0, 10}) {
            QTest::addRow("start, %d bytes", bytes) << QByteArray("POST /syncapi/syncupload ") << bytes << false;
            QTest::addRow("first page, %d bytes", bytes) << QByteArray("POST /syncapi/syncupload/") << bytes << false;
            QTest::addRow("last page, %d bytes", bytes) << QByteArray("POST /syncapi/syncupload/") << bytes << true;
            QTest::addRow("completion, %d bytes", bytes) << QByteArray("POST /syncapi/synccomplete/") << bytes << false;
        }
        // The server stores the request and its answer arrives whole but
        // cannot be read: the copy follows at once, carrying the rows.
        for (const int bytes : {kGarbled, kBlank}) {
            const char *what = bytes == kGarbled ? "not JSON" : "empty";
            QTest::addRow("start, %s", what) << QByteArray("POST /syncapi/syncupload ") << bytes << false;
            QTest::addRow("first page, %s", what) << QByteArray("POST /syncapi/syncupload/") << bytes << false;
            QTest::addRow("completion, %s", what) << QByteArray("POST /syncapi/synccomplete/") << bytes << false;
        }
    }

    void lostAnswerBeforeLoginCopy()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, bytes);
        QFETCH(bool, lastPage);
        RavelSyncController c;
        freshDevice(c);
        c.setRowsPerMessageLimit(100);
        const QString tag = QTest::currentDataTag();
        QStringList titles;
        const QString created = at(1);
        QSqlDatabase::database().transaction();
        for (int i = 0; i < 250; ++i) {
            titles << QStringLiteral("Before copy %1 #%2").arg(tag).arg(i);
            addBrand(number("SELECT MAX(brand_id) FROM brands") + 1, titles.last(), created);
        }
        QSqlDatabase::database().commit();
        for (int i = 0; i < 3; ++i) {
            titles << QStringLiteral("Other before copy %1 #%2").arg(tag).arg(i);
            QVERIFY(otherDeviceSends(nextServerBrand(), titles.last(), at(0)));
        }

        QVERIFY(exec("DROP TABLE countries"));
        m_server.resetFailures();
        QMetaObject::Connection last;
        const bool cut = bytes >= 0;
        if (!cut) {
            const QString path = QString::fromLatin1(request.mid(int(qstrlen("POST /")))).trimmed();
            QVERIFY(m_server.fail(bytes == kGarbled ? DevServerProcess::MalformedJson : DevServerProcess::Blank, path));
        } else if (lastPage) {
            last = connect(&c, &RavelSyncController::uploadMessageCurrentChanged, this, [&](int page) {
                if (page > 1 && page == c.uploadMessageTotal())
                    m_proxy.arm(request, bytes);
            });
        } else {
            m_proxy.arm(request, bytes);
        }
        const int cuts = m_proxy.cuts();
        QVERIFY(run(c, "login"));
        disconnect(last);
        if (cut) {
            QCOMPARE(m_proxy.cuts(), cuts + 1);
            // Nothing was wiped: the rows wait for the next login.
            QVERIFY(!c.lastOperationSucceeded());
            QVERIFY(!m_server.requestPaths().contains("syncapi/getschema"));
            QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='countries'"), 0);

            QVERIFY(run(c, "login"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY(m_server.requestPaths().contains("syncapi/getschema"));
        } else {
            const QString spoilt = bytes == kGarbled ? "(sent malformed)" : "(sent blank)";
            int spoilers = 0;
            for (const QJsonValue &r : m_server.requests())
                spoilers += r.toObject().value("outcome").toString().endsWith(spoilt) ? 1 : 0;
            QCOMPARE(spoilers, 1);
            // The copy follows, every row of the upload carried; the next
            // syncs send them again and bring the rows they kept out.
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY(m_server.requestPaths().contains("syncapi/getschema"));
            QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE name='countries'"), 1);
            for (int sync = 0; sync < 2; ++sync) {
                QVERIFY(run(c, "syncupload"));
                QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            }
        }
        eachOnceEverywhere(titles);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // Five new brands of one second; another device's three of the same
    // second took their keys first on the server, so three of ours are
    // stored under other keys. Once this device has the server's copies, an
    // edit under such a key lands on the row the server holds there, not on
    // the brand of ours the key once named. The upload starts in the second
    // of the last synchronisation, and the syncs after it follow at once.
    void editAfterSameSecondRowsOfTwoDevices()
    {
        RavelSyncController c;
        freshDevice(c);
        const qint64 next = nextServerBrand();
        QCOMPARE(number("SELECT MAX(brand_id) FROM brands") + 1, next);
        QStringList ours, theirs;
        bool sent = false;
        const QMetaObject::Connection opens = sameSecondBrands(c, "Same second", next, ours, theirs, sent);
        // Just after a second turns, that second is the last synchronisation
        // (nothing changed on the server since the copy) and the upload starts.
        QString synced;
        do {
            const QString turned = at(0);
            QVERIFY(QTest::qWaitFor([&] { return at(0) != turned; }, 5000));
            synced = at(0);
            setLastSynced(synced);
        } while (at(0) != synced);
        QVERIFY(run(c, "syncupload"));
        disconnect(opens);
        QVERIFY(sent);
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        // The server's copies come with the next download.
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        eachOnceEverywhere(ours + theirs);
        // The key this device gave its first brand holds the other device's
        // first; its own went elsewhere.
        const QString keyOf = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'");
        QCOMPARE(number(keyOf.arg(theirs.first())), next);
        QVERIFY(number(keyOf.arg(ours.first())) != next);

        QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Edited', modified='%1' WHERE brand_id=%2")
                         .arg(at(0))
                         .arg(next)));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        const QString edited = "SELECT GROUP_CONCAT(title) FROM brands WHERE description='Edited'";
        QCOMPARE(m_server.storeRows(edited).value(0), theirs.first());
        QCOMPARE(SqlTest::scalar(edited).toString(), theirs.first());
        eachOnceEverywhere(ours + theirs);
        QCOMPARE(c.unsentCount(), 0);
    }

    // The same rows, but the download after the completion never reaches
    // the server (the one before the upload did); the next sync brings the
    // server's copies. An edit of
    // either device's brand then lands on the row the server holds under
    // the key, not on the brand of ours the key once named.
    void editAfterADownloadLostAfterTheCompletion()
    {
        RavelSyncController c;
        freshDevice(c);
        const qint64 next = nextServerBrand();
        QCOMPARE(number("SELECT MAX(brand_id) FROM brands") + 1, next);
        QStringList ours, theirs;
        bool sent = false;
        // The download after the completion is answered without reaching
        // the server's handlers.
        const QMetaObject::Connection opens = sameSecondBrands(c, "Download lost", next, ours, theirs, sent, [this] {
            return m_server.fail(DevServerProcess::ErrorReply, "syncapi/getsync");
        });
        QVERIFY(run(c, "syncupload"));
        disconnect(opens);
        QVERIFY(sent);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(m_server.resetFailures());
        QCOMPARE(c.unsentCount(), 0);
        // The next sync starts in a later second than the upload's.
        const QString uploaded = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
        QVERIFY(QTest::qWaitFor([&] { return at(0) != uploaded; }, 5000));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        eachOnceEverywhere(ours + theirs);
        const QString keyOf = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'");
        QCOMPARE(number(keyOf.arg(theirs.first())), next);
        const qint64 mine = number(keyOf.arg(ours.first()));
        QVERIFY(mine != next);

        QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Edited after', modified='%1' WHERE brand_id IN (%2, %3)")
                         .arg(at(0))
                         .arg(next)
                         .arg(mine)));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        const QString edited = "SELECT GROUP_CONCAT(title, '|') FROM (SELECT title FROM brands WHERE "
                               "description='Edited after' ORDER BY title)";
        const QString both = ours.first() + "|" + theirs.first();
        QCOMPARE(m_server.storeRows(edited).value(0), both);
        QCOMPARE(SqlTest::scalar(edited).toString(), both);
        eachOnceEverywhere(ours + theirs);
        QCOMPARE(c.unsentCount(), 0);
    }

    // Two devices of one login make brands alike in every column in the
    // same second under the same next key; the other device's goes up
    // first. This device's download brings it over the brand of its own,
    // which no message carried yet: another row, alike or not. Both stay.
    void alikeRowsOfTwoDevicesOfOneLogin()
    {
        RavelSyncController c;
        freshDevice(c);
        otherDevice();
        const QString title = QStringLiteral("Alike on two devices");
        const qint64 key = nextServerBrand();
        QCOMPARE(number("SELECT MAX(brand_id) FROM brands") + 1, key);
        QVERIFY(otherDeviceSends(key, title, at(1)));
        // This device's brand holds what the server holds of theirs.
        QStringList values;
        for (const QString &column : SyncDatabase::columns("brands"))
            values << QStringLiteral("quote(%1)").arg(column);
        const QString insert = m_server
                                   .storeRows(QStringLiteral("SELECT 'INSERT INTO brands (%1) VALUES ('||%2||')' FROM "
                                                             "brands WHERE brand_id=%3")
                                                  .arg(SyncDatabase::columns("brands").join(','),
                                                       values.join("||','||"))
                                                  .arg(key))
                                   .value(0);
        QVERIFY2(insert.startsWith("INSERT"), qPrintable(insert));
        QVERIFY(exec(insert));
        QCOMPARE(c.unsentCount(), 1);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        const QString alike = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title);
        QCOMPARE(serverCount(alike), 2);
        QCOMPARE(number(alike), 2);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // A new brand is edited while the upload that carries it runs, after it
    // left; another device's brand holds its key on the server (or the
    // server's keys have a gap), so the server stores it under another key,
    // and the completion (or the message's answer) names it by the key it
    // went up with. The edit goes onto the server's copy, once, and the
    // other device's brand keeps what it holds.
    void editedWhileItsUploadRan_data()
    {
        QTest::addColumn<bool>("singleMessage");
        QTest::addColumn<bool>("anotherOnKey"); // else an id gap
        for (const bool single : {false, true}) {
            for (const bool another : {true, false})
                QTest::addRow("%s, %s", single ? "single message" : "paged",
                              another ? "another device's brand on its key" : "id gap")
                    << single << another;
        }
    }

    void editedWhileItsUploadRan()
    {
        QFETCH(bool, singleMessage);
        QFETCH(bool, anotherOnKey);
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char('\''));
        const QString ours = QStringLiteral("Edited in flight, ours, %1").arg(tag);
        const QString theirs = QStringLiteral("Edited in flight, theirs, %1").arg(tag);
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        QCOMPARE(nextServerBrand(), key);
        if (!anotherOnKey)
            QVERIFY(m_server.storeExec("UPDATE sqlite_sequence SET seq=seq+50 WHERE name='brands'"));
        addBrand(key, ours, at(2));
        bool edited = false;
        const auto edit = [&] {
            edited = exec(QStringLiteral("UPDATE brands SET description='Edited in flight' WHERE brand_id=%1").arg(key));
        };
        bool sent = !anotherOnKey;
        if (singleMessage) {
            if (!sent)
                sent = otherDeviceSends(key, theirs, at(1));
            m_proxy.beforeRequest("POST / ", edit);
            postSingle(c, "sync");
        } else {
            // Theirs once this upload's download has passed.
            const QMetaObject::Connection opens =
                connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                    if (total > 0 && !sent)
                        sent = otherDeviceSends(key, theirs, at(1));
                });
            m_proxy.beforeRequest("POST /syncapi/synccomplete/", edit);
            QVERIFY(run(c, "syncupload"));
            disconnect(opens);
        }
        QVERIFY(sent);
        QVERIFY(edited);
        QCOMPARE(serverCount(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(ours)),
                 int(key) + (anotherOnKey ? 1 : 50));

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(c.unsentCount(), 0);
        eachOnceEverywhere(anotherOnKey ? QStringList{ours, theirs} : QStringList{ours});
        const QString described = QStringLiteral("SELECT IFNULL(description, '') FROM brands WHERE title='%1'");
        QCOMPARE(m_server.storeRows(described.arg(ours)).value(0), QString("Edited in flight"));
        QCOMPARE(SqlTest::scalar(described.arg(ours)).toString(), QString("Edited in flight"));
        if (anotherOnKey) {
            QCOMPARE(m_server.storeRows(described.arg(theirs)).value(0), QString());
            QCOMPARE(serverCount(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(theirs)), int(key));
        }
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // A new brand goes up and the server stores none of it (its commit
    // fails) while its answer is lost on the way back; another device of the
    // same login then stores a brand alike it in every column, under another
    // key. That brand is not this one's copy: this one goes up again, and
    // both stay, on the server and here.
    void sentRowTheServerNeverStored_data()
    {
        QTest::addColumn<bool>("singleMessage"); // of the message that stored nothing
        QTest::newRow("upload page") << false;
        QTest::newRow("single message") << true;
    }

    void sentRowTheServerNeverStored()
    {
        QFETCH(bool, singleMessage);
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        const QString title = QStringLiteral("Never stored, %1").arg(QTest::currentDataTag());
        const qint64 key = number("SELECT MAX(brand_id) FROM brands") + 1;
        addBrand(key, title, at(2));
        // The other device's brand comes under another key than ours.
        QVERIFY(m_server.storeExec("UPDATE sqlite_sequence SET seq=seq+50 WHERE name='brands'"));

        QVERIFY(m_server.fail(DevServerProcess::FailCommit, singleMessage ? QString() : QStringLiteral("syncupload/")));
        QVERIFY(syncCut(c, singleMessage));
        const QString alike = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(title);
        QCOMPARE(serverCount(alike), 0);
        QCOMPARE(number(QStringLiteral("SELECT inserted FROM ravel_localchanges WHERE tablename='brands' AND rowkey=%1")
                            .arg(key)),
                 2);

        // Theirs holds every column of ours but the key.
        QJsonObject row;
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM brands WHERE brand_id=%1").arg(key)) && q.next());
        for (const QString &column : SyncDatabase::columns("brands"))
            row.insert(column, q.value(column).isNull() ? QJsonValue(QString()) : QJsonValue::fromVariant(q.value(column)));
        row.insert("brand_id", key + 1000);
        QVERIFY(otherDeviceSyncs({row}));
        QCOMPARE(serverCount(alike), 1);
        QVERIFY(serverCount(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(title)) != key);

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(serverCount(alike), 2);
        QCOMPARE(number(alike), 2);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), m_server.rowCount("brands"));
    }

    // Two new brands are stored one key up (another device's brand took the
    // first key as the upload opened) and the answer to their page is lost,
    // with a new product naming each still here; then a fresh copy comes
    // under a new device id, which the server ties to no earlier upload.
    // Each product names its own brand's copy, and nothing is stored twice.
    void batchStoredAKeyUpThenACopyUnderANewId()
    {
        RavelSyncController c;
        freshDevice(c);
        otherDevice();
        const qint64 brand = nextServerBrand();
        const qint64 product = number("SELECT MAX(product_id) FROM products") + 1;
        const QString created = at(3);
        addBrand(brand, "Key up, A", created);
        addBrand(brand + 1, "Key up, B", created);
        for (int i = 0; i < 2; ++i)
            QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, title, brand_id, created, modified) VALUES "
                                        "(%1, 'Key up, of %2', %3, '%4', '%4')")
                             .arg(product + i)
                             .arg(i == 0 ? "A" : "B")
                             .arg(brand + i)
                             .arg(created)));
        bool sent = false;
        const QMetaObject::Connection opens =
            connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                if (total > 0 && !sent)
                    sent = otherDeviceSends(brand, "Key up, theirs", at(1));
            });
        m_proxy.arm("POST /syncapi/syncupload/", 0);
        QVERIFY(run(c, "syncupload"));
        disconnect(opens);
        QVERIFY(sent);
        QVERIFY(!c.lastOperationSucceeded());
        QCOMPARE(serverCount("SELECT brand_id FROM brands WHERE title='Key up, A'"), int(brand) + 1);
        QCOMPARE(serverCount("SELECT brand_id FROM brands WHERE title='Key up, B'"), int(brand) + 2);

        // The fresh copy names no device: the server gives it a new id.
        c.setDevice_id(0);
        m_app->setDevice_id(0);
        m_app->setMultipartsync(false);
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        m_app->setUser_id(c.user_id());
        m_app->setLoggedIn(true);
        m_app->postMessage("clean_copy");
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
        m_app->setMultipartsync(true);
        QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        QVERIFY(m_app->device_id() > 0);
        c.setDevice_id(m_app->device_id());

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({"Key up, A", "Key up, B", "Key up, theirs"});
        for (const char *of : {"A", "B"}) {
            const QString named = QStringLiteral("SELECT GROUP_CONCAT(b.title) FROM products p JOIN brands b ON "
                                                 "b.brand_id=p.brand_id WHERE p.title='Key up, of %1'")
                                      .arg(of);
            const QString expected = QStringLiteral("Key up, %1").arg(of);
            QCOMPARE(m_server.storeRows(named).value(0), expected);
            QCOMPARE(SqlTest::scalar(named).toString(), expected);
        }
        QCOMPARE(number("SELECT COUNT(*) FROM products"), m_server.rowCount("products"));
        QCOMPARE(c.unsentCount(), 0);
    }

    // Another device stores two brands of one second under the next keys;
    // this device fetches a download that hands them out (a page of the
    // paged path, as a single-message device's stock steps take it, or a
    // single message's answer), but it never applies: the disk fills as it
    // applies, or the answer is cut on the way. New brands of this device
    // under those keys and of that second then go up: with the next single
    // message, or before the fresh copy a login asks for. Both devices'
    // brands stay, and a new product naming ours names it there too.
    void downloadFetchedButNeverApplied_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("copy");
        QTest::newRow("a page, the disk fills") << true << false << false;
        QTest::newRow("a page, its answer cut") << true << true << false;
        QTest::newRow("a page, its answer cut, then a fresh copy") << true << true << true;
        QTest::newRow("a message answer, the disk fills") << false << false << false;
        QTest::newRow("a message answer, cut") << false << true << false;
    }

    void downloadFetchedButNeverApplied()
    {
        QFETCH(bool, page);
        QFETCH(bool, cut);
        QFETCH(bool, copy);
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        const qint64 key = nextServerBrand();
        QCOMPARE(number("SELECT MAX(brand_id) FROM brands") + 1, key);
        const QString created = at(1);
        // Theirs reach a key past ours: ours move above every key handed out.
        QStringList theirs, ours;
        for (int i = 0; i < 3; ++i) {
            theirs << QStringLiteral("Never applied, theirs %1, %2").arg(i).arg(QTest::currentDataTag());
            QVERIFY(otherDeviceSends(key + i, theirs.last(), created));
        }
        for (int i = 0; i < 2; ++i)
            ours << QStringLiteral("Never applied, ours %1, %2").arg(i).arg(QTest::currentDataTag());

        if (cut)
            QVERIFY(m_server.fail(DevServerProcess::DropConnection, page ? QStringLiteral("/brands/") : QString()));
        else
            FullDisk::fillAt(page ? "INSERT OR REPLACE INTO \"brands\"" : "INSERT INTO \"brands\"");
        if (page) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY(!c.lastOperationSucceeded());
        } else {
            postSingle(c, "sync");
            QVERIFY(!m_app->errormsg().isEmpty());
        }
        QVERIFY(cut || FullDisk::full());
        FullDisk::setFull(false);
        QVERIFY(m_server.resetFailures());
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id>=%1").arg(key)), 0);

        for (int i = 0; i < 2; ++i)
            addBrand(key + i, ours.at(i), created);
        const QString product = QStringLiteral("Never applied, names ours, %1").arg(QTest::currentDataTag());
        QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, title, brand_id, created, modified) VALUES "
                                    "(%1, '%2', %3, '%4', '%4')")
                         .arg(number("SELECT MAX(product_id) FROM products") + 1)
                         .arg(product)
                         .arg(key)
                         .arg(created)));
        if (copy) {
            // A table the server's schema holds is missing: the login asks
            // for a fresh copy.
            QVERIFY(exec("DROP TABLE countries"));
            QVERIFY(run(c, "login"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        } else {
            postSingle(c, "sync");
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        }
        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere(ours + theirs);
        const QString keyOf = QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'");
        QCOMPARE(number(keyOf.arg(theirs.first())), key);
        const QString named = QStringLiteral("SELECT b.title FROM products p JOIN brands b ON b.brand_id=p.brand_id "
                                             "WHERE p.title='%1'")
                                  .arg(product);
        QCOMPARE(m_server.storeRows(named), QStringList{ours.first()});
        QCOMPARE(SqlTest::scalar(named).toString(), ours.first());
        QCOMPARE(c.unsentCount(), 0);
    }

    // A single sync's answer is lost; a paged operation follows at once and
    // its upload is refused. The server tells an operation's requests by the
    // second it started in: that operation starts in a later second than the
    // single message, or its download counts as the lost answer heard and
    // the brand, sent again, is stored twice.
    void operationAfterALostSingleAnswer()
    {
        RavelSyncController c;
        freshDevice(c);
        placeDevice(c);
        if (QTest::currentTestFailed())
            return;
        const QString ours = QStringLiteral("Lost single answer, then a paged operation");
        addBrand(nextServerBrand() + 40, ours, at(2));
        // Sent early in a second, so that the operation could follow in it.
        QVERIFY(QTest::qWaitFor([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 100; }, 3000));
        m_proxy.arm("POST / ", 0);
        const int cuts = m_proxy.cuts();
        postSingle(c, "sync");
        QCOMPARE(m_proxy.cuts(), cuts + 1);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='%1'").arg(ours)), 1);
        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload"));
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());

        // The single message's second and that of the operation's download.
        QString single, download;
        for (const QJsonValue &entry : m_server.requests()) {
            const QJsonObject request = entry.toObject();
            const QJsonObject message = request.value("message").toObject();
            if (request.value("path").toString().isEmpty() && message.value("task").toString() == "sync")
                single = message.value("thissyncdate").toString();
            else if (request.value("path").toString() == "syncapi/getsync" && !single.isEmpty())
                download = message.value("thissyncdate").toString();
        }
        QVERIFY(!single.isEmpty() && !download.isEmpty());
        QVERIFY2(download > single, qPrintable(download + " after " + single));

        for (int sync = 0; sync < 2; ++sync) {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        eachOnceEverywhere({ours});
        QCOMPARE(c.unsentCount(), 0);
    }

    // Another device's new brand and this device's, made in the same second,
    // get keys next to each other on the server. The single sync that sends
    // this device's is answered and applied, but a server row is held back
    // (another user's unsent change of it waits here), so the last
    // synchronisation stays and the server counts the upload unheard. An
    // edit of the other device's brand, now under the key this device's
    // brand went up with and of its stamp, would be taken for that brand
    // sent again and written over it: it waits until the last
    // synchronisation has moved on, then goes up on the other device's brand.
    void editUnderASentKeyWhileRowsAreHeldBack()
    {
        RavelSyncController c;
        freshPlacedDevice(c);
        if (QTest::currentTestFailed())
            return;
        // Another user's change of a brand the server changes too: held back.
        const qint64 other = number("SELECT MIN(brand_id) FROM brands");
        QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Another user, held back' WHERE brand_id=%1").arg(other)));
        QVERIFY(exec(QStringLiteral("UPDATE ravel_localchanges SET author=%1, changedcolumns=-1 WHERE "
                                    "tablename='brands' AND rowkey=%2")
                         .arg(c.user_id() + 1)
                         .arg(other)));
        QVERIFY(m_server.storeExec(QStringLiteral("UPDATE brands SET description='Changed on the server', modified='%1' "
                                                  "WHERE brand_id=%2")
                                       .arg(at(0))
                                       .arg(other)));
        const QString ours = QStringLiteral("Held back, ours");
        const QString theirs = QStringLiteral("Held back, theirs");
        const qint64 key = nextServerBrand();
        const QString created = at(2);
        QVERIFY(otherDeviceSends(key, theirs, created));
        addBrand(key, ours, created);
        const QString before = m_app->lastSynced();

        postSingle(c, "sync");
        QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        QCOMPARE(m_app->lastSynced(), before);
        QCOMPARE(number(QStringLiteral("SELECT brand_id FROM brands WHERE title='%1'").arg(theirs)), key);

        // The other device's brand edited here; another sync while the row
        // is still held back.
        QVERIFY(exec(QStringLiteral("UPDATE brands SET description='Edited here' WHERE brand_id=%1").arg(key)));
        postSingle(c, "sync");
        QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        // The other user's change goes up: nothing is held back any more.
        QVERIFY(exec(QStringLiteral("UPDATE ravel_localchanges SET author=%1 WHERE tablename='brands' AND rowkey=%2")
                         .arg(c.user_id())
                         .arg(other)));
        postSingle(c, "sync");
        QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        QVERIFY(m_app->lastSynced() != before);
        postSingle(c, "sync");

        eachOnceEverywhere({ours, theirs});
        const QString described = QStringLiteral("SELECT IFNULL(description, '') FROM brands WHERE title='%1'");
        QCOMPARE(m_server.storeRows(described.arg(theirs)).value(0), QStringLiteral("Edited here"));
        QCOMPARE(SqlTest::scalar(described.arg(theirs)).toString(), QStringLiteral("Edited here"));
        QCOMPARE(m_server.storeRows(described.arg(ours)).value(0), QString());
        QCOMPARE(c.unsentCount(), 0);
    }

    // The settings' copy after the server address was edited to another
    // server: the message named no device, so the unsent edit of the old
    // server's product is not written over the new server's product.
    void copyFromAnotherServer()
    {
        QTemporaryDir otherDir;
        DevServerProcess other;
        QVERIFY2(other.start(otherDir.path(), {"--demo-products", "40", "--iterations", "1000"}),
                 qPrintable(other.errorString() + other.output()));
        QVERIFY(other.storeExec("DELETE FROM client"));
        RavelSyncController c;
        freshDevice(c);
        QVERIFY(exec(QStringLiteral("UPDATE products SET description='Edited for server A', modified='%1' "
                                    "WHERE product_id=5")
                         .arg(at(0))));
        QCOMPARE(c.unsentCount(), 1);

        // The address edited: the device is nobody's there yet.
        store().setValue("ravelurl", other.baseUrl());
        m_app->loadSettings();
        c.setDevice_id(0);
        m_app->setDevice_id(0);
        m_app->setMultipartsync(false);
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        m_app->setLoggedIn(true);
        m_app->postMessage("clean_copy");
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
        m_app->setMultipartsync(true);
        store().setValue("ravelurl", m_proxy.baseUrl());
        m_app->loadSettings();

        QVERIFY(m_app->device_id() > 0);
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE description='Edited for server A'"), 0);
        QCOMPARE(c.unsentCount(), 0);
        QVERIFY2(m_app->successmsg().contains("kept"), qPrintable(m_app->successmsg()));
        other.stop();
    }
};

RAVEL_TEST_MAIN(TestOneRow)
#include "tst_onerow.moc"
