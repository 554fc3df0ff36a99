// A stock check this device works on, as the server holds it. Two devices
// on one check: this one last saw it at the closed first scan (stage 3),
// another finished its verification scan (stage 5) since. The scan pages'
// table opened here at stage 3 moves the check on only once a download gave
// it the server's stage: online it shows the other device's stage and moves
// nothing; offline it moves on from its own, and the upload that follows
// never sets the server's stage back. A check made here and stored under
// another key: the steps of its page act on it there, never on the check
// that holds its old key.
#include "app/core/ravelclock.h"
#include "app/core/settingsstore.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "models/stock/stockinventorymodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "common/serverdevice.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "sync/networkaccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <atomic>
#include <cmath>
#include <memory>

using SqlTest::exec;
using SqlTest::number;

namespace {

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestCheckOnServer : public QObject, public ServerDevice
{
    Q_OBJECT

    // The other device's step: the server's check at `status`, as its
    // requests would leave it.
    bool serverStage(int check, int status)
    {
        return m_server.storeExec("UPDATE stockinventory SET status=?, modified=? WHERE stockinventory_id=?",
                                  {status, now(), check})
               && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)",
                                     {"stockinventory", check, now()});
    }

    // A fresh device at location 2 and a new check of it made there; its id
    // in `check`.
    bool newCheckAtLocation2(RavelSyncController &c, int *check)
    {
        freshDevice(c);
        if (QTest::currentTestFailed()
            || !exec(QStringLiteral("UPDATE devices SET location_id=2, modified='%1' WHERE device_id=%2")
                         .arg(now())
                         .arg(c.device_id()))
            || !run(c, "createstockcount") || !c.lastOperationSucceeded()) {
            qWarning() << "no check made:" << c.errormsg();
            return false;
        }
        *check = serverCount("SELECT MAX(stockinventory_id) FROM stockinventory WHERE location_id=2");
        return *check > 0;
    }

    int serverStatus(int check)
    {
        return serverCount(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(check));
    }

    int localStatus(int check)
    {
        return number(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(check));
    }

    // Another device of `c`'s user completes `check`: its own step, under
    // its own id.
    bool completedElsewhere(const RavelSyncController &c, int check)
    {
        const QJsonObject reply = m_server.postJson(
            QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check),
            QJsonObject{{"username", DevServerProcess::AdminUser},
                        {"password", DevServerProcess::AdminPassword},
                        {"device_id", c.device_id() + 1000},
                        {"lastsyncdate", now()},
                        {"thissyncdate", now()}});
        return reply.value("result").toString() == QLatin1String("success");
    }

    // The discrepancy page of `check`, at the confirmation, saved.
    void saveReport(int check)
    {
        StockDiscrepancyTableModel page;
        page.load(check);
        QCOMPARE(page.status_id(), 7);
        QSignalSpy saved(&page, &StockDiscrepancyTableModel::saveSuccessful);
        page.save();
        QCOMPARE(saved.count(), 1);
    }

    // The single-message sync of `c`'s session, until its reply is handled.
    void postSingle(RavelSyncController &c)
    {
        m_app->setMultipartsync(false);
        m_app->setUsername(DevServerProcess::AdminUser);
        m_app->setPassword(DevServerProcess::AdminPassword);
        m_app->setUser_id(c.user_id());
        m_app->setDevice_id(c.device_id());
        m_app->setLoggedIn(true);
        m_app->postMessage("sync");
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isSyncing() && !m_app->isWaiting(), 120000);
        m_app->setMultipartsync(true);
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        // Enough products for a completion of three discrepancy pages.
        start(ThroughProxy, {"--demo-products", "60", "--iterations", "1000"});
    }

    void init()
    {
        m_server.resetFailures();
        // As the window leaves the settings after its first login.
        m_app->setWarehousemode(true);
        SettingsStore::write(QStringLiteral("warehousemode"), true);
    }

    void cleanupTestCase() { stop(); }

    // The server's discrepancy page and its refusals: rows it cannot store
    // as they are sent refuse the whole page; a user who reads only some
    // locations hears the same of a check elsewhere and of none.
    void discrepancyPageRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("check"); // "held": one at location 1; "none": a key no check has
        QTest::addColumn<QJsonValue>("discrepancies");
        QTest::addColumn<QString>("refusal"); // empty: stored
        // The check's stage; the sender last synchronised before the check
        // last changed.
        QTest::addColumn<int>("stage");
        const QJsonObject reason{{"reason", 1}, {"quantity", -2}};
        const QJsonArray good{QJsonObject{{"product_id", 1}, {"reasons", QJsonArray{reason}}}};
        QTest::newRow("a page as the devices send it")
            << DevServerProcess::AdminUser << "held" << QJsonValue(good) << QString() << 6;
        QTest::newRow("a product named x")
            << DevServerProcess::AdminUser << "held"
            << QJsonValue(QJsonArray{QJsonObject{{"product_id", "x"}, {"reasons", QJsonArray{reason}}}})
            << "does not name a product, a reason and a quantity as whole numbers" << 6;
        QTest::newRow("a reason of 2^70")
            << DevServerProcess::AdminUser << "held"
            << QJsonValue(QJsonArray{QJsonObject{
                   {"product_id", 1}, {"reasons", QJsonArray{QJsonObject{{"reason", std::pow(2.0, 70)}, {"quantity", -2}}}}}})
            << "does not name a product, a reason and a quantity as whole numbers" << 6;
        QTest::newRow("rows that are not a list")
            << DevServerProcess::AdminUser << "held" << QJsonValue(QJsonObject{{"product_id", 1}}) << "are not a list"
            << 6;
        QTest::newRow("a check elsewhere, for a user of another location")
            << DevServerProcess::KeeperUser << "held" << QJsonValue(good) << "You do not have access to stock count" << 6;
        QTest::newRow("no such check, for a user of another location")
            << DevServerProcess::KeeperUser << "none" << QJsonValue(good) << "You do not have access to stock count" << 6;
        QTest::newRow("a completed check, from a device that had not heard of it")
            << DevServerProcess::AdminUser << "held" << QJsonValue(good)
            << "was taken further on another device: updatediscrepancies was refused" << 8;
    }

    void discrepancyPageRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, check);
        QFETCH(QJsonValue, discrepancies);
        QFETCH(QString, refusal);
        QFETCH(int, stage);
        const QString t = now();
        QVERIFY(m_server.storeExec("INSERT INTO stockinventory (location_id, area_id, status, created, createdby, "
                                   "modified, modifiedby) VALUES (1, 0, ?, ?, 1, ?, 1)",
                                   {stage, t, t}));
        const int held = serverCount("SELECT MAX(stockinventory_id) FROM stockinventory");
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)",
                                   {"stockinventory", held, t}));
        const QString lastSynced =
            QDateTime::currentDateTimeUtc().addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss");
        const int id = check == "held" ? held : held + 1000;
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1")
                                 .arg(id);
        const QJsonObject reply = m_server.postJson(
            QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id),
            QJsonObject{{"username", user}, {"password", user == DevServerProcess::KeeperUser
                                                                 ? QString(DevServerProcess::KeeperPassword)
                                                                 : QString(DevServerProcess::AdminPassword)},
                        {"lastsyncdate", lastSynced}, {"thissyncdate", t}, {"discrepancies", discrepancies}});
        if (refusal.isEmpty()) {
            QCOMPARE(reply.value("result").toString(), QString("success"));
            QCOMPARE(serverCount(rows), 1);
            return;
        }
        QCOMPARE(reply.value("result").toString(), QString("error"));
        QVERIFY2(reply.value("errormsg").toString().contains(refusal), qPrintable(reply.value("errormsg").toString()));
        QVERIFY(!reply.value("errormsg").toString().contains("Unknown"));
        QCOMPARE(serverCount(rows), 0);
    }

    // The answer to a completion is cut after the server applied it, and
    // the completion is asked again: the server applied it once (stage 8,
    // one history line), and the retry is told success alone, with no word
    // of another device. Update Location sends the copy alone. The desktop's
    // warehouse-mode page (warehousemode, as a first login leaves it) sends
    // the reasons in pages (20 products each), then the copy, in one
    // operation; the handheld's discrepancy form sends the reasons, its
    // Update Location the copy. The cut falls on the copy or on one page,
    // and the retry comes at once (in the same second of the server's
    // clock, as a quick retry is) or in a later second. Every reason stays
    // as the device set it, and the location holds the confirmed count.
    // Another device signed in as the same user that completed the check
    // first is no retry: this device's step is told taken further, also
    // where its own first asking never reached the server.
    void completionAfterACutAnswer_data()
    {
        // "updatelocation", "finishdiscrepancies" (the desktop's page) or
        // "updatediscrepancies" (the handheld's form, then Update Location)
        QTest::addColumn<QString>("operation");
        // "cut": its first asking's answer cut; "elsewhere": another device
        // of this user completed it, nothing asked from here; "unreached":
        // its first asking reached no server, then the other device's.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("cut");  // the step whose answer is cut
        QTest::addColumn<int>("products"); // products with a discrepancy
        QTest::addColumn<int>("cutPage");  // the page of that step whose answer is cut, from 1
        QTest::addColumn<bool>("laterSecond");
        QTest::newRow("Update Location") << "updatelocation" << "cut" << "updatelocation" << 0 << 1 << true;
        QTest::newRow("the discrepancy page's completion")
            << "finishdiscrepancies" << "cut" << "updatelocation" << 0 << 1 << true;
        QTest::newRow("Update Location after another device of this user completed it")
            << "updatelocation" << "elsewhere" << "" << 0 << 1 << false;
        QTest::newRow("the discrepancy page's completion after another device of this user completed it")
            << "finishdiscrepancies" << "elsewhere" << "" << 0 << 1 << false;
        QTest::newRow("Update Location that reached no server, another device of this user completing it")
            << "updatelocation" << "unreached" << "" << 0 << 1 << false;
        QTest::newRow("the discrepancy page's completion that reached no server, another device of this user "
                      "completing it")
            << "finishdiscrepancies" << "unreached" << "" << 0 << 1 << false;
        // The check found what was expected (no discrepancy): its page
        // holds no product, the server took the empty page, and the retry
        // sends it again.
        const struct {
            const char *name;
            int products, cutPage;
        } cuts[] = {
            {"no discrepancy, its empty page", 0, 1},
            {"the first page of three", 45, 1},
            {"the second page of three", 45, 2},
            {"the last page of three", 45, 3},
        };
        for (const bool handheld : {false, true})
            for (const auto &cut : cuts)
                for (const bool later : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 cut, retried %3")
                                                 .arg(handheld ? QStringLiteral("handheld") : QStringLiteral("desktop"),
                                                      QLatin1String(cut.name),
                                                      later ? QStringLiteral("in a later second")
                                                            : QStringLiteral("at once"))))
                        << (handheld ? "updatediscrepancies" : "finishdiscrepancies") << "cut" << "updatediscrepancies"
                        << cut.products << cut.cutPage << later;
    }

    void completionAfterACutAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(QString, first);
        QFETCH(QString, cut);
        QFETCH(int, products);
        QFETCH(int, cutPage);
        QFETCH(bool, laterSecond);
        const bool elsewhere = first != "cut";
        const bool handheld = operation == "updatediscrepancies";
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        c.setRowsPerMessageLimit(100); // 20 products a page
        // The scan found one unit more of each of the first `products`
        // products than expected; the rest as expected.
        QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                   "status, created, modified) SELECT s.confirmedquantity_id, q.product_id, q.total, "
                                   "q.tagged, q.untagged, 0, ?, ? FROM stockinventory s JOIN quantityproducts q ON "
                                   "q.quantity_id=s.expectedquantity_id WHERE s.stockinventory_id=?",
                                   {now(), now(), check}));
        const QStringList found = m_server.storeRows(
            QStringLiteral("SELECT product_id FROM products ORDER BY product_id LIMIT %1").arg(products));
        QCOMPARE(found.size(), products);
        for (const QString &product : found)
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                       "status, created, modified) SELECT confirmedquantity_id, ?, 1, 0, 1, 0, ?, ? "
                                       "FROM stockinventory WHERE stockinventory_id=?",
                                       {product.toLongLong(), now(), now(), check}));
        // What a manager expects at the location afterwards: each product's
        // expected count, one more for each product found.
        QMap<QString, int> want;
        for (const QString &row : m_server.storeRows(
                 QStringLiteral("SELECT q.product_id || ' ' || SUM(q.total) FROM stockinventory s JOIN quantityproducts q "
                                "ON q.quantity_id=s.expectedquantity_id WHERE s.stockinventory_id=%1 GROUP BY "
                                "q.product_id").arg(check)))
            want[row.section(' ', 0, 0)] += row.section(' ', 1).toInt();
        for (const QString &product : found)
            ++want[product];
        for (auto it = want.begin(); it != want.end();)
            it = it.value() == 0 ? want.erase(it) : std::next(it);
        QVERIFY(serverStage(check, 7));
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(localStatus(check), 7);
        // The reason set for each: found on another shelf.
        {
            QSqlDatabase::database().transaction();
            for (const QString &product : found)
                QVERIFY(exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, "
                                            "reason, quantity, created, modified) VALUES (%1, %2, -3, 1, '%3', '%3')")
                                 .arg(check)
                                 .arg(product)
                                 .arg(now())));
            QVERIFY(QSqlDatabase::database().commit());
        }
        if (operation == "finishdiscrepancies")
            saveReport(check);
        if (QTest::currentTestFailed())
            return;
        if (QTest::currentTestFailed())
            return;

        if (first == "unreached") {
            // Its copy step goes to an address where nothing listens.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            const quint16 port = gone.serverPort();
            gone.close();
            NetworkAccess::setRequestHook([port](QNetworkAccessManager::Operation, QNetworkRequest &request) {
                if (request.url().path().endsWith(QLatin1String("/updatelocation"))) {
                    QUrl url = request.url();
                    url.setPort(port);
                    request.setUrl(url);
                }
            });
            const auto noHook = qScopeGuard([] { NetworkAccess::setRequestHook({}); });
            QVERIFY(run(c, operation, check));
            QVERIFY(!c.lastOperationSucceeded());
            QVERIFY2(c.errormsg().startsWith("Network Error"), qPrintable(c.errormsg()));
            QCOMPARE(serverStatus(check), 7);
        }
        if (elsewhere) {
            QVERIFY(completedElsewhere(c, check));
        } else {
            const QString cutPath = QStringLiteral("syncapi/stockcount/%1/%2").arg(check).arg(cut);
            const int asked = m_server.requestPaths().count(cutPath);
            auto answered = std::make_shared<std::atomic<int>>(0);
            const int cuts = m_proxy.cuts();
            m_proxy.armWhen(QByteArray("POST /") + cutPath.toUtf8(), 0,
                            [answered, cutPage] { return ++*answered == cutPage; });
            QVERIFY(run(c, operation, check));
            m_proxy.disarm();
            QCOMPARE(m_proxy.cuts(), cuts + 1);
            QVERIFY(!c.lastOperationSucceeded());
            QCOMPARE(m_server.requestPaths().count(cutPath) - asked, cutPage);
            if (laterSecond) {
                // The retry is a step of its own, begun in a later second.
                const QString began = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
                QVERIFY(QTest::qWaitFor([&began] { return RavelClock::storedNow() > began; }, 5000));
            }
        }
        QCOMPARE(serverStatus(check), cut == QLatin1String("updatediscrepancies") ? 7 : 8);

        // Every text the page is shown while the retry runs, not only the last.
        QStringList seen;
        const auto errors = connect(&c, &RavelSyncController::errormsgChanged, this,
                                    [&seen](const QString &text) { seen << QStringLiteral("error: ") + text; });
        const auto notices = connect(&c, &RavelSyncController::noticemsgChanged, this,
                                     [&seen](const QString &text) { seen << QStringLiteral("notice: ") + text; });
        const bool retried = run(c, operation, check);
        disconnect(errors);
        disconnect(notices);
        QVERIFY(retried);
        const QString history =
            QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(check);
        if (elsewhere) {
            // Told in the notice, as a check another device took further
            // is told; no failure a retry cannot mend.
            QVERIFY2(c.noticemsg().startsWith("This stock check was taken further on another device"),
                     qPrintable(c.noticemsg()));
            QVERIFY2(c.errormsg().isEmpty(), qPrintable(c.errormsg()));
            QVERIFY(c.lastOperationSucceeded());
            QCOMPARE(localStatus(check), 8);
            QCOMPARE(serverStatus(check), 8);
            QCOMPARE(serverCount(history), 1);
            return;
        }
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY2(c.errormsg().isEmpty(), qPrintable(c.errormsg()));
        if (handheld) {
            QCOMPARE(serverStatus(check), 7);
            QVERIFY(run(c, "updatelocation", check));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY2(c.errormsg().isEmpty(), qPrintable(c.errormsg()));
        }
        QVERIFY2(!c.noticemsg().contains("another device"), qPrintable(c.noticemsg()));
        for (const QString &text : qAsConst(seen))
            QVERIFY2(!text.contains("refused") && !text.contains("another device"), qPrintable(text));
        QCOMPARE(serverStatus(check), 8);
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(serverCount(history), 1);
        QCOMPARE(number(history), 1);
        if (operation == "updatelocation")
            QCOMPARE(c.unsentCount(), 0);
        // Every reason once, on the server and here.
        const QString reasons = QStringLiteral("SELECT product_id || ':' || reason || ':' || SUM(quantity) || 'x' || "
                                               "COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                               "AND quantity<>0 GROUP BY product_id, reason ORDER BY product_id, reason")
                                    .arg(check);
        QStringList wantReasons;
        for (const QString &product : found)
            wantReasons << product + QStringLiteral(":-3:1x1");
        wantReasons.sort();
        QStringList held = m_server.storeRows(reasons);
        held.sort();
        QCOMPARE(held, wantReasons);
        const auto column = [](const QString &sql) {
            QStringList values;
            for (const QVariantList &row : SqlTest::rows(sql))
                values << row.value(0).toString();
            return values;
        };
        QStringList here = column(reasons);
        here.sort();
        QCOMPARE(here, wantReasons);
        // The location holds the confirmed count, on the server and here.
        const QString counts = QStringLiteral("SELECT qp.product_id || ' ' || SUM(qp.total) FROM quantityproducts qp JOIN "
                                              "locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=2 GROUP BY "
                                              "qp.product_id HAVING SUM(qp.total)<>0 ORDER BY qp.product_id");
        QStringList wantCounts;
        for (auto it = want.constBegin(); it != want.constEnd(); ++it)
            wantCounts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        wantCounts.sort();
        QStringList counted = m_server.storeRows(counts);
        counted.sort();
        QCOMPARE(counted, wantCounts);
        QStringList countedHere = column(counts);
        countedHere.sort();
        QCOMPARE(countedHere, wantCounts);
        // What this device noted of its asking is its own: the schema it
        // describes to the server holds none of it.
        QCOMPARE(number("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='ravel_localstepasked'"), 1);
        const QStringList described = c.getSchema().keys();
        for (const QString &table : described)
            QVERIFY2(!table.startsWith("ravel_"), qPrintable(table));
    }

    // The reasons saved at the confirmation stage in warehouse mode move the
    // check to stage 8 here and copy nothing: a sync can carry that stage up
    // before the report's step. The step still has the server apply the
    // count to the location, once.
    void completionWhoseStageWentUpFirst_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("a paged sync") << false;
        QTest::newRow("the single message") << true;
    }

    void completionWhoseStageWentUpFirst()
    {
        QFETCH(bool, single);
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        // The scans confirmed what was expected, two more of one product.
        const QString product = m_server
                                    .storeRows(QStringLiteral("SELECT MIN(q.product_id) FROM stockinventory s JOIN "
                                                              "quantityproducts q ON q.quantity_id=s.expectedquantity_id "
                                                              "WHERE s.stockinventory_id=%1 AND q.total>0")
                                                   .arg(check))
                                    .value(0);
        QVERIFY(!product.isEmpty());
        QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                   "status, created, modified) SELECT s.confirmedquantity_id, q.product_id, "
                                   "q.total+2*(q.product_id=?), q.tagged, q.untagged+2*(q.product_id=?), 0, ?, ? FROM "
                                   "stockinventory s JOIN quantityproducts q ON q.quantity_id=s.expectedquantity_id "
                                   "WHERE s.stockinventory_id=?",
                                   {product, product, now(), now(), check}));
        QVERIFY(m_server.storeExec("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                   "quantity, status, created, modified) VALUES (?, ?, 0, 2, 0, ?, ?)",
                                   {check, product, now(), now()}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                   "'stockinventorydiscrepancies', stockinventorydiscrepancy_id, ? FROM "
                                   "stockinventorydiscrepancies WHERE stockinventory_id=?",
                                   {now(), check}));
        QVERIFY(serverStage(check, 7));
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(localStatus(check), 7);
        const QString stockSql = QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l "
                                                "ON l.quantity_id=qp.quantity_id WHERE l.location_id=2 AND qp.product_id=%1")
                                     .arg(product);
        const int before = serverCount(stockSql);
        const QString completionsSql =
            QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(check);

        saveReport(check);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(number(completionsSql), 0);
        if (single)
            postSingle(c);
        else
            QVERIFY(run(c, "syncupload"));
        QCOMPARE(serverStatus(check), 8);
        // A paged upload that carries the stage asks the server's copy as
        // the finish would; a single message leaves it to the finish.
        QCOMPARE(serverCount(completionsSql), single ? 0 : 1);

        QVERIFY(run(c, "finishdiscrepancies", check));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY2(!c.noticemsg().contains("another device"), qPrintable(c.noticemsg()));
        QCOMPARE(serverCount(completionsSql), 1);
        QCOMPARE(number(completionsSql), 1);
        QCOMPARE(serverCount(stockSql), before + 2);
        QCOMPARE(number(stockSql), before + 2);
        QCOMPARE(serverStatus(check), 8);
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(c.unsentCount(), 0);
    }

    // A desktop that last saw its check at the first scan asks to end it
    // (Start Verification Scan) after another device completed it: the
    // server refuses the step, the check here takes the server's stage,
    // the user is told it was taken further and no verification scan of
    // it starts; nothing in the error.
    void verificationStartOfACompletedCheck()
    {
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        QCOMPARE(localStatus(check), 2);
        QVERIFY(serverStage(check, 8));
        QVERIFY(run(c, "finishscan1", check));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QVERIFY2(c.errormsg().isEmpty(), qPrintable(c.errormsg()));
        QVERIFY2(c.noticemsg().contains("taken further on another device"), qPrintable(c.noticemsg()));
        QCOMPARE(serverStatus(check), 8);
        QCOMPARE(localStatus(check), 8);
        StockInventoryTableModel details;
        details.setStockinventory_id(check);
        QCOMPARE(details.verificationRefusal(),
                 QString("Stock count %1 was taken further on another device: no verification scan of it starts.")
                     .arg(check));
        QCOMPARE(c.unsentCount(), 0);
    }

    // A discrepancy page that syncs by single messages has no server step
    // to copy the count: its save at the confirmation stage applies it here
    // in warehouse mode too, and the message carries it to the server, once.
    void singleMessageCompletionSetsTheCount()
    {
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        const QString product = m_server
                                    .storeRows(QStringLiteral("SELECT MIN(q.product_id) FROM stockinventory s JOIN "
                                                              "quantityproducts q ON q.quantity_id=s.expectedquantity_id "
                                                              "WHERE s.stockinventory_id=%1 AND q.total>0")
                                                   .arg(check))
                                    .value(0);
        QVERIFY(!product.isEmpty());
        // The scans confirmed two more of one product than expected.
        QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                   "status, created, modified) SELECT s.confirmedquantity_id, q.product_id, "
                                   "q.total+2*(q.product_id=?), q.tagged, q.untagged+2*(q.product_id=?), 0, ?, ? FROM "
                                   "stockinventory s JOIN quantityproducts q ON q.quantity_id=s.expectedquantity_id "
                                   "WHERE s.stockinventory_id=?",
                                   {product, product, now(), now(), check}));
        QVERIFY(serverStage(check, 7));
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(localStatus(check), 7);
        const QString stockSql = QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l "
                                                "ON l.quantity_id=qp.quantity_id WHERE l.location_id=2 AND qp.product_id=%1")
                                     .arg(product);
        const int before = serverCount(stockSql);
        const QString completionsSql =
            QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(check);
        SettingsStore::write(QStringLiteral("multipartsync"), false);
        SettingsStore::write(QStringLiteral("user_id"), c.user_id());
        const auto paged = qScopeGuard([] { SettingsStore::write(QStringLiteral("multipartsync"), true); });
        saveReport(check);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(number(stockSql), before + 2);
        postSingle(c);
        QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        QCOMPARE(serverStatus(check), 8);
        QCOMPARE(serverCount(stockSql), before + 2);
        QCOMPARE(serverCount(completionsSql), 1);
        QCOMPARE(number(completionsSql), 1);
        QCOMPARE(c.unsentCount(), 0);
    }

    // A check whose completion from here another device made first is told
    // taken further, by its number; the completion of another check that
    // follows on the same session, paged or by single message, is not told
    // so, and the notice that stays names the first check alone.
    void furtherNoticeNamesItsCheck_data()
    {
        QTest::addColumn<bool>("single"); // the second completion by single message, else paged
        QTest::newRow("then a paged completion") << false;
        QTest::newRow("then a completion by single message") << true;
    }

    void furtherNoticeNamesItsCheck()
    {
        QFETCH(bool, single);
        RavelSyncController &c = *m_app->synccontroller();
        int first = 0;
        QVERIFY(newCheckAtLocation2(c, &first));
        // The next check, made here too; both at the confirmation.
        QVERIFY(run(c, "createstockcount"));
        const int second = serverCount("SELECT MAX(stockinventory_id) FROM stockinventory WHERE location_id=2");
        QVERIFY(second > first);
        QVERIFY(serverStage(first, 7) && serverStage(second, 7));
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(localStatus(first), 7);
        QCOMPARE(localStatus(second), 7);
        QVERIFY(completedElsewhere(c, first));
        QVERIFY(run(c, "updatelocation", first));
        const QString named = QStringLiteral("stock count %1").arg(first);
        QVERIFY2(c.noticemsg().startsWith("This stock check was taken further on another device")
                     && c.noticemsg().contains(named),
                 qPrintable(c.noticemsg()));

        // The second, completed here next.
        SettingsStore::write(QStringLiteral("user_id"), c.user_id());
        if (single)
            SettingsStore::write(QStringLiteral("multipartsync"), false);
        const auto paged = qScopeGuard([] { SettingsStore::write(QStringLiteral("multipartsync"), true); });
        saveReport(second);
        if (QTest::currentTestFailed())
            return;
        if (single) {
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        } else {
            QVERIFY(run(c, "finishdiscrepancies", second));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        }
        QCOMPARE(serverStatus(second), 8);
        for (const QString &told : {c.noticemsg(), m_app->successmsg(), c.errormsg()})
            QVERIFY2(!told.contains("taken further"), qPrintable(told));
        const QStringList further = c.notices().filter("taken further");
        QCOMPARE(further.size(), 1);
        QVERIFY2(further.first().contains(named) && !further.first().contains(QStringLiteral("stock count %1").arg(second)),
                 qPrintable(further.first()));
        c.dismissNotice();
    }

    void staleScanPage_data()
    {
        // The page's download: the paged operation of the warehouse pages
        // (desktop and handheld), the sync the handheld's stock-check page
        // posts on the single-message path; or none reaches the server.
        QTest::addColumn<QString>("download");
        // The other device's stage: its verification scan finished (5), or
        // the check completed (8).
        QTest::addColumn<int>("theirs");
        QTest::newRow("warehouse pages, paged download") << "paged" << 5;
        QTest::newRow("handheld stock-check page, single message") << "single" << 5;
        QTest::newRow("offline, then the paged step") << "offline" << 5;
        QTest::newRow("offline, then the single message") << "offline, single" << 5;
        QTest::newRow("completed elsewhere, paged download") << "paged" << 8;
        QTest::newRow("completed elsewhere, single message") << "single" << 8;
        // The move to the verification scan goes up after the completion.
        QTest::newRow("completed elsewhere, offline, then the paged step") << "offline" << 8;
        QTest::newRow("completed elsewhere, offline, then the single message") << "offline, single" << 8;
    }

    void staleScanPage()
    {
        QFETCH(QString, download);
        QFETCH(int, theirs);
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        // This device last saw the check with its first scan closed.
        QVERIFY(serverStage(check, 3));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(localStatus(check), 3);
        // The other device finishes the verification scan, or the check.
        QVERIFY(serverStage(check, theirs));

        StockInventoryTableModel page;
        QSignalSpy wanted(&page, &StockInventoryTableModel::verificationStageWanted);
        QSignalSpy started(&page, &StockInventoryTableModel::verificationStarted);
        QSignalSpy refused(&page, &StockInventoryTableModel::verificationFailed);
        page.setStartsverification(true);
        page.setStockinventory_id(check);
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(page.status_id(), 3);
        QCOMPARE(localStatus(check), 3); // nothing moved before the server's word

        if (download == "paged") {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        } else if (download == "single") {
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        } else {
            m_app->setMultipartsync(true);
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/getsync", 1));
            QVERIFY(run(c, "syncupload"));
            QVERIFY(!c.lastOperationSucceeded());
        }
        page.startVerification();
        if (!download.startsWith("offline")) {
            QCOMPARE(started.count(), 0);
            // A completed check: the page hears that no scan starts.
            QCOMPARE(refused.count(), theirs == 8 ? 1 : 0);
            if (theirs == 8)
                QCOMPARE(refused.first().first().toString(),
                         QString("Stock count %1 was taken further on another device: no verification scan of it "
                                 "starts.")
                             .arg(check));
            QCOMPARE(page.status_id(), theirs);
            QCOMPARE(localStatus(check), theirs);
            QCOMPARE(serverStatus(check), theirs);
            QCOMPARE(c.unsentCount(), 0);
            if (theirs == 8) {
                // Save and Close on it writes nothing: the server's record stays.
                const QString modified = m_server.storeRows("SELECT modified FROM stockinventory WHERE "
                                                            "stockinventory_id=?",
                                                            {check})
                                             .value(0);
                QSignalSpy failed(&page, &StockInventoryTableModel::saveFailed);
                page.save();
                QCOMPARE(failed.count(), 1);
                QCOMPARE(c.unsentCount(), 0);
                QVERIFY(run(c, "syncupload"));
                QCOMPARE(m_server.storeRows("SELECT modified FROM stockinventory WHERE stockinventory_id=?", {check})
                             .value(0),
                         modified);
            }
            return;
        }
        // Offline it moves on from the stage it had; the step that follows
        // (the warehouse pages' "updatescan2") downloads first and leaves
        // the server's later stage as it is.
        QCOMPARE(started.count(), 1);
        QCOMPARE(page.status_id(), 4);
        QCOMPARE(localStatus(check), 4);
        m_app->setSuccessmsg(QString());
        if (download == "offline") {
            QVERIFY(run(c, "updatescan2", check));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        } else {
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
        }
        if (theirs == 8) {
            // Taken past the step: the user hears so, and is asked to try nothing again.
            const QString told = download == "offline" ? c.noticemsg() : m_app->successmsg();
            QVERIFY2(told.contains("taken further on another device: "), qPrintable(told));
            QVERIFY2(!told.contains("try again"), qPrintable(told));
            if (download == "offline")
                QVERIFY2(c.errormsg().isEmpty(), qPrintable(c.errormsg()));
        }
        QCOMPARE(serverStatus(check), theirs);
        QCOMPARE(localStatus(check), theirs);
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(serverStatus(check), theirs);
        QCOMPARE(c.unsentCount(), 0);
    }

    void checkStoredUnderAnotherKey_data()
    {
        // Another device's check takes the key before the download that
        // opens the step (this device moves its own aside), or after it
        // (the server stores this device's under another key).
        QTest::addColumn<bool>("beforeDownload");
        // Or this device's check is at its closed first scan, never sent,
        // and the other device's at its discrepancy report: a scan page
        // opens on it and syncs (the warehouse scan forms, desktop and
        // handheld, with the paged sync, then "updatescan2"; the handheld's
        // stock-check scan form with single messages).
        QTest::addColumn<QString>("page");
        QTest::newRow("another device's check on the key before the step") << true << QString();
        QTest::newRow("another device's check on the key during the upload") << false << QString();
        QTest::newRow("scan page, paged") << true << QString("paged");
        QTest::newRow("scan page, single message") << true << QString("single message");
    }

    // A check made here at the device's location, in its verification scan,
    // whose key another device's check holds on the server; its warehouse
    // page's "updatescan2" merges and generates the discrepancies of this
    // device's check under the key the server gave it, and the controller's
    // primaryid follows it there. The scan page's table follows it there
    // too, moves it on to the verification scan and sends that.
    void checkStoredUnderAnotherKey()
    {
        QFETCH(bool, beforeDownload);
        QFETCH(QString, page);
        const int ourStage = page.isEmpty() ? 4 : 3;
        const int theirStage = page.isEmpty() ? 4 : 6;
        RavelSyncController c;
        freshDevice(c);
        QVERIFY(exec(QStringLiteral("UPDATE devices SET location_id=2, modified='%1' WHERE device_id=%2")
                         .arg(now())
                         .arg(c.device_id())));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));

        const qint64 key = qMax(serverCount("SELECT seq FROM sqlite_sequence WHERE name='stockinventory'"),
                                number("SELECT IFNULL(MAX(stockinventory_id), 0) FROM stockinventory"))
                           + 1;
        // A second no other check of the location was made in: the check is
        // known again by its place and time.
        QString created;
        for (int back = 2; created.isEmpty() || serverCount(QStringLiteral("SELECT COUNT(*) FROM stockinventory WHERE "
                                                                            "location_id=2 AND created='%1'")
                                                                 .arg(created))
                                                    > 0;
             ++back)
            created = QDateTime::currentDateTimeUtc().addSecs(-back).toString("yyyy-MM-dd HH:mm:ss");
        QList<int> sets;
        for (const char *owner : {"scexpected", "scscan1", "scscan2", "scconfirmed"}) {
            QVERIFY(exec("INSERT INTO quantities (owner, status, created, createdby, modified) VALUES (?, 0, ?, ?, ?)",
                         {owner, created, c.user_id(), created}));
            sets << number("SELECT MAX(quantity_id) FROM quantities");
        }
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, expectedquantity_id, "
                     "scan1quantity_id, scan2quantity_id, confirmedquantity_id, status, created, createdby, modified) "
                     "VALUES (?, 2, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {key, sets[0], sets[1], sets[2], sets[3], ourStage, created, c.user_id(), created}));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total, created, modified) "
                     "SELECT ?, product_id, 1, ?, ? FROM products ORDER BY product_id LIMIT 2",
                     {sets[2], created, created}));

        // The other device's check, at the same location.
        const QString theirs = QDateTime::currentDateTimeUtc().addSecs(-30).toString("yyyy-MM-dd HH:mm:ss");
        const auto otherCheck = [&] {
            return m_server.storeExec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, "
                                      "expectedquantity_id, scan1quantity_id, scan2quantity_id, confirmedquantity_id, "
                                      "status, created, createdby, modified, modifiedby) "
                                      "VALUES (?, 2, 0, 0, 0, 0, 0, ?, ?, 1, ?, 1)",
                                      {key, theirStage, theirs, theirs})
                   && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES (?, ?, ?)",
                                         {"stockinventory", key, now()})
                   // Its report gives a reason for a missing unit.
                   && (page.isEmpty()
                       || (m_server.storeExec("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, "
                                              "quantity, reason, created, createdby, modified, modifiedby) "
                                              "VALUES (?, 1, -1, -3, ?, 1, ?, 1)",
                                              {key, theirs, theirs})
                           && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                                 "'stockinventorydiscrepancies', MAX(stockinventorydiscrepancy_id), ? "
                                                 "FROM stockinventorydiscrepancies",
                                                 {now()})));
        };
        const QString theirReport = QStringLiteral("SELECT product_id||','||quantity||','||reason||','||modified "
                                                   "FROM stockinventorydiscrepancies WHERE stockinventory_id=%1")
                                        .arg(key);
        // The server's checks so far: ours is one it adds (a check made here
        // earlier in the same second carries the same stamp).
        const QString known = m_server.storeRows("SELECT stockinventory_id FROM stockinventory").join(',');
        bool placed = false;
        if (beforeDownload)
            placed = otherCheck();
        const QMetaObject::Connection atUpload =
            connect(&c, &RavelSyncController::uploadMessageTotalChanged, this, [&](int total) {
                if (total > 0 && !placed)
                    placed = otherCheck();
            });
        if (page.isEmpty()) {
            QVERIFY(run(c, "updatescan2", int(key)));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        } else {
            // The page opens on the check, asks for its stage and syncs; the
            // stage it then shows is this device's check's, moved on.
            StockInventoryTableModel table;
            QSignalSpy wanted(&table, &StockInventoryTableModel::verificationStageWanted);
            QSignalSpy started(&table, &StockInventoryTableModel::verificationStarted);
            table.setStartsverification(true);
            table.setStockinventory_id(int(key));
            QCOMPARE(wanted.count(), 1);
            QCOMPARE(table.status_id(), 3);
            if (page == "paged") {
                QVERIFY(run(c, "syncupload"));
                QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            } else {
                postSingle(c);
                QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            }
            table.startVerification();
            qDebug() << "the scan page shows check" << table.stockinventory_id() << "at stage" << table.status_id()
                     << "of" << key << "(another device's)";
            QCOMPARE(started.count(), 1);
            QVERIFY(table.stockinventory_id() != key);
            QCOMPARE(table.status_id(), 4);
            QCOMPARE(localStatus(table.stockinventory_id()), 4);
            // What the page sends once it has moved on.
            if (page == "paged") {
                QVERIFY(run(c, "updatescan2", table.stockinventory_id()));
                QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            } else {
                postSingle(c);
                QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            }
            QCOMPARE(table.stockinventory_id(), serverCount(QStringLiteral("SELECT stockinventory_id FROM "
                                                                           "stockinventory WHERE created='%1'")
                                                                .arg(created)));
        }
        disconnect(atUpload);
        QVERIFY(placed);

        const QString added = QStringLiteral("created='%1' AND stockinventory_id NOT IN (%2)")
                                  .arg(created, known.isEmpty() ? QStringLiteral("0") : known);
        QCOMPARE(serverCount("SELECT COUNT(*) FROM stockinventory WHERE location_id=2 AND " + added), 1);
        const int ours = serverCount("SELECT stockinventory_id FROM stockinventory WHERE location_id=2 AND " + added);
        QVERIFY(ours > 0 && ours != key);
        if (page != "single message")
            QCOMPARE(c.primaryid(), ours);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventory WHERE " + added), 1);
        QCOMPARE(number("SELECT stockinventory_id FROM stockinventory WHERE " + added), ours);
        QCOMPARE(serverStatus(ours), 4);
        QCOMPARE(localStatus(ours), 4);
        const QStringList paths = m_server.requestPaths();
        if (page != "single message")
            QVERIFY2(paths.contains(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(ours)),
                     qPrintable(paths.join(' ')));
        QVERIFY(!paths.contains(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(key)));
        QVERIFY(!paths.contains(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(key)));
        // The other device's check is as it was, here and on the server.
        QCOMPARE(m_server.storeRows("SELECT status, modified FROM stockinventory WHERE stockinventory_id=?", {key}).value(0),
                 QStringLiteral("%1,%2").arg(theirStage).arg(theirs));
        QCOMPARE(localStatus(int(key)), theirStage);
        if (!page.isEmpty()) {
            const QString report = QStringLiteral("1,-1,-3,%1").arg(theirs);
            QCOMPARE(m_server.storeRows(theirReport), QStringList{report});
            QCOMPARE(SqlTest::scalar(theirReport).toString(), report);
        }
        QCOMPARE(c.unsentCount(), 0);
    }

    // This device goes offline at stage 3 and counts its verification scan
    // there (six products at 3); another device completes the check: its
    // discrepancy report and the location's update (stage 8, the confirmed
    // set and the location at 2). Back online, this device's scan steps
    // and its location update change nothing on the server: the confirmed
    // set, the discrepancies, the location and the verification scan stay
    // as the completion left them. The check here takes the server's stage,
    // nothing of the stale scan waits to be sent, and the user is told.
    void staleVerificationAfterCompletion_data()
    {
        // How the stale scan goes up: the page's steps, a plain paged
        // sync, or the single message.
        QTest::addColumn<QString>("send");
        QTest::newRow("the scan page's steps") << "steps";
        QTest::newRow("a paged sync") << "paged";
        QTest::newRow("the single message") << "single";
    }

    void staleVerificationAfterCompletion()
    {
        QFETCH(QString, send);
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        QVERIFY(serverStage(check, 3));
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(localStatus(check), 3);

        // Offline: the page moves on from its own stage and counts.
        StockInventoryTableModel page;
        page.setStartsverification(true);
        page.setStockinventory_id(check);
        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/getsync", 1));
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        page.startVerification();
        QCOMPARE(page.status_id(), 4);
        const QString sets = QStringLiteral("SELECT %1 FROM stockinventory WHERE stockinventory_id=%2");
        const int expected = serverCount(sets.arg("expectedquantity_id").arg(check));
        const int scan2 = serverCount(sets.arg("scan2quantity_id").arg(check));
        const int confirmed = serverCount(sets.arg("confirmedquantity_id").arg(check));
        const int stock = serverCount("SELECT quantity_id FROM locations WHERE location_id=2");
        const QStringList products =
            m_server.storeRows(QStringLiteral("SELECT product_id FROM quantityproducts WHERE quantity_id=%1 AND total>0 "
                                              "ORDER BY product_id LIMIT 6")
                                   .arg(expected));
        QCOMPARE(products.size(), 6);
        for (const QString &p : products)
            page.setQuantity(p.toInt(), 3);
        page.save();
        QVERIFY(c.unsentCount() > 0);

        // The other device's completion, as its steps leave the server.
        const QString t = now();
        for (const QString &p : products) {
            for (const int set : {scan2, confirmed, stock}) {
                // In place, as a server writes a product's row of a set (a
                // row it deleted would be named to the devices).
                QVERIFY(m_server.storeExec("UPDATE quantityproducts SET total=2, tagged=0, untagged=2, status=0, "
                                           "modified=? WHERE quantity_id=? AND product_id=?",
                                           {t, set, p}));
                QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                           "status, created, modified) SELECT ?, ?, 2, 0, 2, 0, ?, ? WHERE NOT EXISTS "
                                           "(SELECT 1 FROM quantityproducts WHERE quantity_id=? AND product_id=?)",
                                           {set, p, t, t, set, p}));
            }
            QVERIFY(m_server.storeExec("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                       "quantity, status, created, modified) SELECT ?, ?, 0, 2-total, 0, ?, ? FROM "
                                       "quantityproducts WHERE quantity_id=? AND product_id=?",
                                       {check, p, t, t, expected, p}));
        }
        QVERIFY(m_server.storeExec("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, new_quantity, "
                                   "variance, status, created, modified) VALUES (2, 2, ?, 0, 0, 0, 0, ?, ?)",
                                   {check, t, t}));
        QVERIFY(serverStage(check, 8));
        const QString rows = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||total) FROM (SELECT product_id, total "
                                            "FROM quantityproducts WHERE quantity_id=%1 ORDER BY product_id)");
        const auto completion = [&] {
            return QStringList{m_server.storeRows(rows.arg(scan2)).value(0), m_server.storeRows(rows.arg(confirmed)).value(0),
                               m_server.storeRows(rows.arg(stock)).value(0),
                               m_server
                                   .storeRows(QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||quantity) FROM (SELECT "
                                                             "product_id, quantity FROM stockinventorydiscrepancies WHERE "
                                                             "stockinventory_id=%1 ORDER BY product_id, reason)")
                                                  .arg(check))
                                   .value(0)};
        };
        const QStringList completed = completion();

        if (send == "paged") {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY2(c.noticemsg().contains("taken further on another device"), qPrintable(c.noticemsg()));
        } else if (send == "single") {
            m_app->setSuccessmsg(QString());
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            QVERIFY2(m_app->successmsg().contains("taken further on another device"), qPrintable(m_app->successmsg()));
        } else {
            // Back online: the page's steps, one after the other.
            for (const char *operation : {"updatescan2", "finishscan2", "updatelocation"}) {
                QVERIFY(run(c, operation, check));
                QVERIFY2(c.lastOperationSucceeded(), qPrintable(QString(operation) + ": " + c.errormsg()));
                QCOMPARE(completion(), completed);
                QCOMPARE(localStatus(check), 8);
                QCOMPARE(c.unsentCount(), 0);
            }
            QVERIFY2(c.noticemsg().contains("taken further on another device"), qPrintable(c.noticemsg()));
        }
        QCOMPARE(completion(), completed);
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(c.unsentCount(), 0);
        QCOMPARE(serverStatus(check), 8);
        // What the device holds of the check is the server's.
        const QString here = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||total) FROM (SELECT product_id, total "
                                            "FROM quantityproducts WHERE quantity_id=%1 ORDER BY product_id)");
        QCOMPARE(SqlTest::scalar(here.arg(scan2)).toString(), completed.at(0));
    }

    // This device last saw a check at an earlier stage and deletes it, or
    // sets its reasons on the discrepancy page; another device completes
    // it meanwhile (stage 8, its own reasons). Back online, what this
    // device did goes back to the server's: the completed check stays as
    // the completion left it, here and on the server, nothing of it waits
    // to be sent, and the user is told. A device that saw the check
    // completed still deletes it. Changes an earlier build made carry no
    // note of the stage they were made at: they are taken as made at the
    // stage this device held. The completion may come while this device's
    // discrepancy page goes, after its download: the server refuses the
    // page. A device that saw the check completed still changes its reasons.
    // Reasons saved here at the confirmation stage complete the check here,
    // its confirmed set copied onto the location: that copy goes back with
    // them, the location as the server's completion left it, and a sale
    // made here after it still goes up.
    void staleChangeAfterCompletion_data()
    {
        // "delete", "reasons": the discrepancy page's save ("complete": of
        // a check with no discrepancies); "reasons, sale":
        // then a sale here; "reasons, same second": the completion is the
        // server's own step, and the fresh copy that brings it here and the
        // download the page's step begins with fall in its second
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("seen");       // the stage this device held the check at
        QTest::addColumn<QString>("send");   // the page's step, "paged", "single", or "fresh copy" then "paged"
        QTest::addColumn<bool>("noted");     // the change carries the note of its stage
        QTest::addColumn<bool>("during");    // the completion comes between the step's download and its page,
                                             // or between the single message's download and its upload
        QTest::newRow("a stale delete, the Delete's step") << "delete" << 3 << "deletescan" << true << false;
        QTest::newRow("a stale delete, a paged sync") << "delete" << 3 << "paged" << true << false;
        QTest::newRow("a stale delete, the single message") << "delete" << 3 << "single" << true << false;
        QTest::newRow("a stale delete carried across a fresh copy") << "delete" << 3 << "fresh copy" << true << false;
        QTest::newRow("a stale discrepancy page carried across a fresh copy")
            << "reasons" << 6 << "fresh copy" << true << false;
        QTest::newRow("a stale discrepancy page, the page's step")
            << "reasons" << 6 << "finishdiscrepancies" << true << false;
        QTest::newRow("a stale discrepancy page, a paged sync") << "reasons" << 6 << "paged" << true << false;
        QTest::newRow("a stale discrepancy page, the single message") << "reasons" << 6 << "single" << true << false;
        QTest::newRow("a delete of a completed check seen completed") << "delete" << 8 << "deletescan" << true << false;
        QTest::newRow("reasons of a completed check seen completed, the desktop page's step")
            << "reasons" << 8 << "finishdiscrepancies" << true << false;
        QTest::newRow("reasons of a check completed in the second of the downloads before the page's step")
            << "reasons, same second" << 8 << "finishdiscrepancies" << true << false;
        QTest::newRow("an earlier build's stale delete, the Delete's step")
            << "delete" << 3 << "deletescan" << false << false;
        QTest::newRow("an earlier build's stale delete, the single message")
            << "delete" << 3 << "single" << false << false;
        QTest::newRow("an earlier build's stale reasons, the page's step")
            << "reasons" << 6 << "finishdiscrepancies" << false << false;
        QTest::newRow("an earlier build's stale reasons, a paged sync") << "reasons" << 6 << "paged" << false << false;
        QTest::newRow("an earlier build's stale reasons, the single message")
            << "reasons" << 6 << "single" << false << false;
        QTest::newRow("an earlier build's stale reasons carried across a fresh copy")
            << "reasons" << 6 << "fresh copy" << false << false;
        QTest::newRow("completed while the handheld's discrepancy page goes")
            << "reasons" << 6 << "updatediscrepancies" << true << true;
        QTest::newRow("completed between the single message's download and its upload")
            << "reasons" << 6 << "single" << true << true;
        QTest::newRow("a stale completion, the desktop report's step")
            << "reasons" << 7 << "finishdiscrepancies" << true << false;
        QTest::newRow("a stale completion, a paged sync") << "reasons" << 7 << "paged" << true << false;
        QTest::newRow("a stale completion, the single message") << "reasons" << 7 << "single" << true << false;
        QTest::newRow("a stale completion, then a sale here, the desktop report's step")
            << "reasons, sale" << 7 << "finishdiscrepancies" << true << false;
        QTest::newRow("a stale completion, then a sale here, the single message")
            << "reasons, sale" << 7 << "single" << true << false;
        // The confirmation of a check with no discrepancies: the
        // completion's set and the check's stage alone wait here.
        QTest::newRow("a stale completion of a check with no discrepancies, a paged sync")
            << "complete" << 7 << "paged" << true << false;
        QTest::newRow("a stale completion of a check with no discrepancies, the single message")
            << "complete" << 7 << "single" << true << false;
        QTest::newRow("a stale completion of a check with no discrepancies, the desktop report's step")
            << "complete" << 7 << "finishdiscrepancies" << true << false;
    }

    void staleChangeAfterCompletion()
    {
        // Taken again until the seconds meet, where the case asks it.
        for (int tries = 0;; ++tries) {
            bool met = true;
            changeAfterCompletion(&met);
            if (met || QTest::currentTestFailed())
                return;
            // A machine too loaded to fit the copy in the second cannot
            // show the case.
            if (tries == 20)
                QSKIP("the downloads never fell in the second of the completion");
        }
    }

private:
    // *met: false when the seconds the case asks for did not meet (nothing
    // is checked then).
    void changeAfterCompletion(bool *met)
    {
        QFETCH(QString, change);
        QFETCH(int, seen);
        QFETCH(QString, send);
        QFETCH(bool, noted);
        QFETCH(bool, during);
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        const int expected = serverCount(QStringLiteral("SELECT expectedquantity_id FROM stockinventory WHERE "
                                                        "stockinventory_id=%1")
                                             .arg(check));
        const QStringList products =
            m_server.storeRows(QStringLiteral("SELECT product_id FROM quantityproducts WHERE quantity_id=%1 AND total>0 "
                                              "ORDER BY product_id LIMIT 2")
                                   .arg(expected));
        QCOMPARE(products.size(), 2);
        // The discrepancies the scans left: two of each product missing
        // (none for "complete").
        QString t = now();
        for (const QString &p : change == "complete" ? QStringList() : products)
            QVERIFY(m_server.storeExec("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                       "quantity, status, created, modified) VALUES (?, ?, 0, -2, 0, ?, ?)",
                                       {check, p, t, t}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                   "'stockinventorydiscrepancies', stockinventorydiscrepancy_id, ? FROM "
                                   "stockinventorydiscrepancies WHERE stockinventory_id=?",
                                   {t, check}));
        // At the confirmation stage: the scans confirmed what was expected,
        // two more of the first product.
        if (seen == 7)
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                       "status, created, modified) SELECT s.confirmedquantity_id, q.product_id, "
                                       "q.total+2*(q.product_id=?), q.tagged, q.untagged+2*(q.product_id=?), 0, ?, ? FROM "
                                       "stockinventory s JOIN quantityproducts q ON q.quantity_id=s.expectedquantity_id "
                                       "WHERE s.stockinventory_id=?",
                                       {products.first(), products.first(), t, t, check}));
        const int held = seen == 8 ? 6 : seen;
        QVERIFY(serverStage(check, held));
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(localStatus(check), held);
        // The location's stock and its completion lines, on the server and here.
        const QString stockSql = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||total) FROM (SELECT qp.product_id, "
                                                "SUM(qp.total) AS total FROM quantityproducts qp JOIN locations l ON "
                                                "l.quantity_id=qp.quantity_id WHERE l.location_id=2 GROUP BY qp.product_id "
                                                "HAVING SUM(qp.total)<>0 ORDER BY qp.product_id)");
        const QString completionsSql =
            QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(check);
        const QString stockBefore = m_server.storeRows(stockSql).value(0);
        QVERIFY(!stockBefore.isEmpty());
        // The copy onto the location is made, as the settings' user.
        if (seen == 7) {
            m_app->setWarehousemode(false);
            SettingsStore::write(QStringLiteral("warehousemode"), false);
            SettingsStore::write(QStringLiteral("user_id"), c.user_id());
        }

        // The other device's completion: its reasons, stage 8.
        const auto completeElsewhere = [&] {
            t = now();
            return m_server.storeExec("UPDATE stockinventorydiscrepancies SET reason=-3, modified=? WHERE "
                                      "stockinventory_id=?",
                                      {t, check})
                   && m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                         "'stockinventorydiscrepancies', stockinventorydiscrepancy_id, ? FROM "
                                         "stockinventorydiscrepancies WHERE stockinventory_id=?",
                                         {t, check})
                   // Its count reached the location.
                   && m_server.storeExec("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, "
                                         "new_quantity, variance, status, created, modified) VALUES (2, 2, ?, 0, 0, 0, "
                                         "0, ?, ?)",
                                         {check, t, t})
                   && serverStage(check, 8);
        };
        // The other device's completion through the server's own step, its
        // confirmed set the location's stock, as a new second begins.
        const bool sameSecond = change.endsWith(", same second");
        const auto completeByStep = [&] {
            t = now();
            if (!m_server.storeExec("UPDATE stockinventorydiscrepancies SET reason=-3, modified=? WHERE "
                                    "stockinventory_id=?",
                                    {t, check})
                || !m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                       "'stockinventorydiscrepancies', stockinventorydiscrepancy_id, ? FROM "
                                       "stockinventorydiscrepancies WHERE stockinventory_id=?",
                                       {t, check})
                || !m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                       "status, created, modified) SELECT s.confirmedquantity_id, q.product_id, q.total, "
                                       "q.tagged, q.untagged, 0, ?, ? FROM stockinventory s JOIN quantityproducts q ON "
                                       "q.quantity_id=s.expectedquantity_id WHERE s.stockinventory_id=?",
                                       {t, t, check})
                || !QTest::qWaitFor([&] { return now() > t; }, 5000))
                return false;
            const QJsonObject done =
                m_server.postJson(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check),
                                  QJsonObject{{"username", QString(DevServerProcess::AdminUser)},
                                              {"password", QString(DevServerProcess::AdminPassword)}});
            return done.value("result").toString() == "success";
        };
        QString completedAt;
        if (seen == 8) {
            QVERIFY(sameSecond ? completeByStep() : completeElsewhere());
            completedAt =
                m_server.storeRows("SELECT changed FROM srv_changes WHERE tbl='stockinventory' AND id=?", {check}).value(0);
            // A fresh copy brings it here: no upload goes, so the step
            // after it need not wait for a later second.
            QVERIFY(run(c, sameSecond ? "newcopy" : "syncupload"));
            QCOMPARE(localStatus(check), 8);
        }

        // What this device does on the check as it holds it.
        if (change == "delete") {
            StockInventoryModel page;
            page.setStockinventory_id(check);
            QSignalSpy deleted(&page, &StockInventoryModel::saveSuccessful);
            page.trash();
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(localStatus(check), 0);
        } else {
            StockDiscrepancyTableModel page;
            page.load(check);
            QCOMPARE(page.status_id(), seen);
            if (change != "complete")
                page.setReason("stolen", -2, products.first());
            QSignalSpy saved(&page, &StockDiscrepancyTableModel::saveSuccessful);
            page.save();
            QCOMPARE(saved.count(), 1);
            if (seen == 7)
                QCOMPARE(localStatus(check), 8);
        }
        const bool sale = change.endsWith(", sale");
        if (sale) {
            ProductQuantityTableModel m;
            m.setQuantity(products.first().toInt(), 1);
            QVERIFY(m.stockRemove(2, 3, 0));
        }
        QVERIFY(c.unsentCount() > 0);
        // As an earlier build leaves it: the change, and no note.
        if (!noted)
            QVERIFY(exec("DELETE FROM ravel_localcheckseen"));
        const QString reasonsSql = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||reason||':'||quantity) FROM "
                                                  "(SELECT product_id, reason, quantity FROM stockinventorydiscrepancies "
                                                  "WHERE stockinventory_id=%1 AND quantity<>0 ORDER BY product_id, reason)")
                                       .arg(check);
        QString completed, modified;
        const auto complete = [&] {
            if (!completeElsewhere())
                return false;
            completed = m_server.storeRows(reasonsSql).value(0);
            modified = m_server.storeRows("SELECT modified FROM stockinventory WHERE stockinventory_id=?", {check}).value(0);
            return true;
        };
        if (seen != 8 && !during)
            QVERIFY(complete());
        // Once the page is made, before it goes.
        bool placed = false;
        QString downloadedAt; // the last download before the page, as the server holds it
        const QMetaObject::Connection atPage =
            connect(&c, &RavelSyncController::uploadMessageCurrentChanged, this, [&](int current) {
                if (current > 0 && downloadedAt.isEmpty())
                    downloadedAt = m_server.storeRows("SELECT lastsync FROM srv_devicesync WHERE device_id=?",
                                                      {c.device_id()})
                                       .value(0);
                if (during && send != "single" && current > 0 && !placed)
                    placed = complete();
            });
        // The single message downloads first, then builds its upload.
        int messages = 0;
        const QMetaObject::Connection atMessage =
            connect(m_app, &AppSettings::processingmessageChanged, this, [&](const QString &text) {
                if (during && send == "single" && text == "Generating Sync Message" && ++messages == 2 && !placed)
                    placed = complete();
            });
        // Gone with the case, also where it stops early.
        const auto unhooked = qScopeGuard([&] {
            disconnect(atPage);
            disconnect(atMessage);
        });

        QString told;
        if (send == "fresh copy") {
            // The unsent changes are carried over the copy, then go up.
            QVERIFY(run(c, "newcopy"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY(c.unsentCount() > 0);
            send = "paged";
        }
        if (send == "single") {
            m_app->setSuccessmsg(QString());
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            told = m_app->successmsg();
        } else {
            QVERIFY(run(c, send == "paged" ? QStringLiteral("syncupload") : send, check));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            told = c.noticemsg();
            // The Delete's step sends no rows, nor does the report's step
            // send the sale: they go with the next sync.
            if (send == "deletescan" || (sale && send == "finishdiscrepancies"))
                QVERIFY(run(c, "syncupload"));
        }
        disconnect(atPage);
        disconnect(atMessage);
        if (sameSecond && downloadedAt != completedAt) {
            *met = false;
            return;
        }
        QCOMPARE(placed, during);
        if (during && send != "single")
            QVERIFY2(m_server.requestPaths().contains(
                         QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(check)),
                     qPrintable(m_server.requestPaths().join(' ')));
        if (seen == 8) {
            // Seen completed: the delete goes, or the reasons, the count
            // applied once.
            QVERIFY2(!told.contains("taken further"), qPrintable(told));
            QCOMPARE(c.unsentCount(), 0);
            QCOMPARE(serverStatus(check), change == "delete" ? 0 : 8);
            QCOMPARE(localStatus(check), change == "delete" ? 0 : 8);
            if (change.startsWith("reasons")) {
                const QString changed = m_server.storeRows(reasonsSql).value(0);
                QVERIFY2(changed.contains(products.first() + ":-6:-2"), qPrintable(changed));
                QCOMPARE(SqlTest::scalar(reasonsSql).toString(), changed);
                QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND "
                                                    "cause_id=%1")
                                         .arg(check)),
                         1);
            }
            return;
        }
        QVERIFY2(told.contains("taken further on another device"), qPrintable(told));
        QCOMPARE(serverStatus(check), 8);
        QCOMPARE(localStatus(check), 8);
        QCOMPARE(m_server.storeRows("SELECT modified FROM stockinventory WHERE stockinventory_id=?", {check}).value(0),
                 modified);
        QCOMPARE(m_server.storeRows(reasonsSql).value(0), completed);
        QCOMPARE(SqlTest::scalar(reasonsSql).toString(), completed);
        QCOMPARE(c.unsentCount(), 0);
        // The location as the server's completion left it, with the sale
        // made here on top; the server's completion line alone.
        QString stockAfter = stockBefore;
        if (sale) {
            QStringList rows = stockBefore.split(',');
            for (QString &r : rows) {
                if (r.section(':', 0, 0) == products.first())
                    r = products.first() + ':' + QString::number(r.section(':', 1).toInt() - 1);
            }
            rows.removeAll(products.first() + ":0");
            stockAfter = rows.join(',');
        }
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(m_server.storeRows(stockSql).value(0), stockAfter);
            QCOMPARE(SqlTest::scalar(stockSql).toString(), stockAfter);
            QCOMPARE(serverCount(completionsSql), 1);
            QCOMPARE(number(completionsSql), 1);
            // A following sync changes none of it.
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QCOMPARE(c.unsentCount(), 0);
        }
    }

private slots:
    // A first scan made here while another device deleted the check: it
    // stays here, the check reads deleted, and the user is told.
    void staleFirstScanAfterDeletion_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("a paged sync") << false;
        QTest::newRow("the single message") << true;
    }

    void staleFirstScanAfterDeletion()
    {
        QFETCH(bool, single);
        RavelSyncController c;
        int check = 0;
        QVERIFY(newCheckAtLocation2(c, &check));
        QCOMPARE(localStatus(check), 2);
        const int scan1 = serverCount(QStringLiteral("SELECT scan1quantity_id FROM stockinventory WHERE "
                                                     "stockinventory_id=%1")
                                          .arg(check));
        StockInventoryTableModel page;
        page.setStockinventory_id(check);
        QCOMPARE(page.status_id(), 2);
        page.setQuantity(1, 3);
        page.save();
        QVERIFY(c.unsentCount() > 0);
        QVERIFY(serverStage(check, 0));

        if (single) {
            m_app->setSuccessmsg(QString());
            postSingle(c);
            QVERIFY2(m_app->errormsg().isEmpty(), qPrintable(m_app->errormsg()));
            QVERIFY2(m_app->successmsg().contains("taken further on another device"), qPrintable(m_app->successmsg()));
        } else {
            QVERIFY(run(c, "syncupload"));
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QVERIFY2(c.noticemsg().contains("taken further on another device"), qPrintable(c.noticemsg()));
        }
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=%1").arg(scan1)), 0);
        QCOMPARE(serverStatus(check), 0);
        QCOMPARE(localStatus(check), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=%1").arg(scan1)), 0);
        QCOMPARE(c.unsentCount(), 0);
    }
};

RAVEL_TEST_MAIN(TestCheckOnServer)
#include "tst_checkonserver.moc"
