// The synchronisation controller against a scripted peer: what it sends, how
// it applies replies, and how it ends an operation after each kind of failure.
#include "sync/ravelsynccontroller.h"
#include "app/core/database.h"
#include "sync/localchanges.h"
#include "sync/replydump.h"
#include "sync/syncdatabase.h"
#include "common/gate.h"
#include "common/gunzip.h"
#include "common/logcapture.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "common/unsenthistory.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSettings>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <thread>
#include <chrono>

using SqlTest::exec;
using SqlTest::number;

namespace {

struct Received
{
    QString path;
    QJsonObject message;
    QString encoding;
};

QJsonObject success(const QString &task, const QJsonObject &more = {})
{
    QJsonObject o = more;
    o.insert("result", "success");
    o.insert("task", task);
    o.insert("user_id", 4);
    o.insert("device_id", 2);
    return o;
}

} // namespace

class TestSyncController : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCapture> m_log;

    ScriptedServer m_server;
    std::mutex m_mutex;
    QList<Received> m_received;
    // path -> reply body; a path not here gets a 404.
    std::map<std::string, std::function<std::string(const QJsonObject &)>> m_script;
    // While set, answers wait at the gate (declared after the server: it
    // opens first on the way out).
    std::atomic<bool> m_holding{false};
    Gate m_hold;
    // path -> an answer that streams (it ends when the client goes).
    std::map<std::string, std::function<void(httplib::Response &)>> m_streams;
    std::atomic<bool> m_stopStreams{false};

    void script(const QString &path, std::function<QJsonObject(const QJsonObject &)> reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script["/" + path.toStdString()] = [reply](const QJsonObject &m) {
            return QJsonDocument(reply(m)).toJson(QJsonDocument::Compact).toStdString();
        };
    }
    void scriptRaw(const QString &path, const QByteArray &body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string text = body.toStdString();
        m_script["/" + path.toStdString()] = [text](const QJsonObject &) { return text; };
    }
    QList<Received> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    QStringList paths()
    {
        QStringList p;
        for (const Received &r : received())
            p << r.path;
        return p;
    }

    // Runs an operation to its end.
    bool run(RavelSyncController &c, const QString &operation, int primaryid = 0)
    {
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, primaryid);
        return done.wait(20000);
    }

    // Brands with created/modified at or after the never-synced mark.
    void addBrands(int n, int firstId = 1)
    {
        QSqlDatabase::database().transaction();
        QSqlQuery q(QSqlDatabase::database());
        q.prepare("INSERT INTO brands (brand_id, title, created, modified) VALUES (?, ?, '2025-01-01 10:00:00', "
                  "'2025-01-01 10:00:00')");
        for (int i = 0; i < n; ++i) {
            q.addBindValue(firstId + i);
            q.addBindValue(QStringLiteral("brand %1").arg(firstId + i));
            q.exec();
        }
        QSqlDatabase::database().commit();
    }

    // The requests from the upload on: after the download of the server's
    // changes that comes first when rows wait to go up.
    QStringList pathsFromUpload()
    {
        const QStringList p = paths();
        const int upload = p.indexOf("syncapi/syncupload");
        return upload < 0 ? p : QStringList(p.mid(upload));
    }

    // A download with nothing to bring.
    void scriptEmptyDownload()
    {
        script("syncapi/getsync", [](const QJsonObject &) {
            return success("getsync", {{"dbtotals", QJsonObject{{"brands", 0}}},
                                       {"serverlastsync", "2025-01-01 00:00:00"},
                                       {"dbrequests", QJsonArray()}});
        });
    }

    // The rows the scripted server took in the upload under way, by table,
    // as its completion names them.
    std::shared_ptr<QJsonObject> m_taken = std::make_shared<QJsonObject>();

    // A server that takes each discrepancy page of check 7 and names every
    // row it took for deletion.
    void scriptTakingDiscrepancyPages()
    {
        script("syncapi/stockcount/7/updatediscrepancies", [](const QJsonObject &m) {
            QJsonArray gone;
            const QJsonArray d = m.value("discrepancies").toArray();
            for (const QJsonValue &e : d)
                for (const QJsonValue &r : e.toObject().value("reasons").toArray())
                    gone.append(QJsonObject{{"stockinventorydiscrepancy_id",
                                             r.toObject().value("stockinventorydiscrepancy_id")}});
            return success("updatediscrepancies",
                           {{"todelete", QJsonObject{{"stockinventorydiscrepancies", gone}}},
                            {"rowsprocessed", QJsonObject{{"stockinventorydiscrepancies", d.size()}}}});
        });
    }

    // The server's answer to upload page `m`: it takes and counts every row
    // (`take`), or none.
    QJsonObject pageTaken(const QJsonObject &m, int sync_id, bool take = true)
    {
        QJsonObject processed;
        const QJsonObject data = m.value("syncdata").toObject();
        for (auto it = data.begin(); take && it != data.end(); ++it) {
            const QJsonArray rows = it.value().toArray();
            processed.insert(it.key(), rows.size());
            const QString key = SyncDatabase::keyColumn(it.key());
            QJsonArray names = m_taken->value(it.key()).toArray();
            for (const QJsonValue &row : rows)
                names.append(QJsonObject{{key, row.toObject().value(key)}});
            m_taken->insert(it.key(), names);
        }
        return success("syncuploaddata", {{"sync_id", sync_id}, {"rowsprocessed", processed}});
    }

    // A server that takes every upload page and confirms it; its completion
    // names the rows it took.
    void scriptConfirmingUpload(int sync_id = 9)
    {
        const auto taken = m_taken;
        script("syncapi/syncupload", [sync_id, taken](const QJsonObject &) {
            *taken = QJsonObject();
            return success("syncupload", {{"sync_id", sync_id}});
        });
        script(QStringLiteral("syncapi/syncupload/%1").arg(sync_id),
               [this, sync_id](const QJsonObject &m) { return pageTaken(m, sync_id); });
        script(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), [taken](const QJsonObject &) {
            return success("syncuploadcomplete", {{"todelete", *taken}});
        });
        scriptEmptyDownload();
    }

    // The upload goes up and is confirmed; the completion deletes the rows
    // `todelete` names for the server's copies, and the download that should
    // bring the `total` brands back fails.
    void scriptCopiesThatFail(const QJsonObject &todelete, int total)
    {
        scriptConfirmingUpload();
        const auto completed = std::make_shared<bool>(false);
        script("syncapi/synccomplete/9", [completed, todelete](const QJsonObject &) {
            *completed = true;
            return success("syncuploadcomplete", {{"todelete", todelete}});
        });
        script("syncapi/getsync", [completed, total](const QJsonObject &) {
            if (!*completed)
                return success("getsync", {{"dbtotals", QJsonObject{{"brands", 0}}},
                                           {"serverlastsync", "2025-01-01 00:00:00"}});
            return success("getsync", {{"dbtotals", QJsonObject{{"brands", total}}},
                                       {"serverlastsync", "2025-01-01 00:00:00"},
                                       {"dbrequests", QJsonArray{"page/1"}}});
        });
        script("page/1", [](const QJsonObject &) {
            return success("syncdata", {{"dbdata", QJsonArray{"INSERT INTO brands (nonexistent) VALUES (1)"}}});
        });
    }

private slots:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>(LogCapture::Filter(), false);
        m_server.on(".*", [this](const httplib::Request &req, httplib::Response &res) {
            const bool hold = m_holding;
            Received r;
            r.path = QString::fromStdString(req.path).mid(1);
            r.message = QJsonDocument::fromJson(gunzippedIfGzip(req.body)).object();
            r.encoding = QString::fromStdString(req.get_header_value("Content-Encoding"));
            std::function<std::string(const QJsonObject &)> reply;
            std::function<void(httplib::Response &)> stream;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received << r;
                auto it = m_script.find(req.path);
                if (it != m_script.end())
                    reply = it->second;
                auto s = m_streams.find(req.path);
                if (s != m_streams.end())
                    stream = s->second;
            }
            if (stream) {
                stream(res);
                return;
            }
            if (hold)
                m_hold.pass();
            if (!reply) {
                res.status = 404;
                return;
            }
            res.set_content(reply(r.message), "application/json");
        });
        QVERIFY(m_server.start() > 0);
    }

    void cleanupTestCase()
    {
        m_stopStreams = true;
        m_hold.open();
        m_server.stop();
        m_log.reset();
    }

    void init()
    {
        TestEnv::clearSettings();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", m_server.baseUrl());
        QVERIFY(TestEnv::createDatabase());
        // As the program has it: writes from here on are local changes.
        LocalChanges::setAuthor(0);
        QVERIFY(LocalChanges::ensure());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
        m_script.clear();
        m_streams.clear();
        m_holding = false;
        m_hold.open();
        m_log->clear();
    }

    void emailRequest()
    {
        script("syncapi/stockcount/12/email", [](const QJsonObject &) { return success("email"); });
        RavelSyncController c;
        c.setUsername("anna");
        c.setPassword("s3cret-Pa55");
        c.setDevice_id(3);
        c.setExportemail("shop@example.com");
        QSignalSpy sent(&c, &RavelSyncController::emailSent);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("emailstockcount", 12);
        QCOMPARE(c.primaryid(), 12);
        QCOMPARE(c.downloadMessageTotal(), 1);
        QVERIFY(c.processing());
        QVERIFY(received().isEmpty()); // starts on the next turn of the event loop

        // Refused while running: nothing changes.
        c.performOperation("mergescans", 99);
        QCOMPARE(c.primaryid(), 12);
        QCOMPARE(c.operation(), QString("emailstockcount"));

        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().first().toString(), QString("emailstockcount"));
        QCOMPARE(sent.count(), 1);
        QVERIFY(c.lastOperationSucceeded());
        QCOMPARE(paths(), QStringList{"syncapi/stockcount/12/email"});
        const Received r = received().first();
        QCOMPARE(r.encoding, QString("gzip"));
        QCOMPARE(r.message.value("username").toString(), QString("anna"));
        QCOMPARE(r.message.value("password").toString(), QString("s3cret-Pa55"));
        QCOMPARE(r.message.value("device_id").toInt(), 3);
        QCOMPARE(r.message.value("app_platform").toString(), QString("windows"));
        QCOMPARE(r.message.value("email").toString(), QString("shop@example.com"));
        QCOMPARE(r.message.value("filter").toString(), QString(""));
        QCOMPARE(r.message.value("lastsyncdate").toString(), QString("0000-00-00 00:00:00"));
        QCOMPARE(r.message.value("thissyncdate").toString().size(), 19);
        QVERIFY(!c.processing());
        QCOMPARE(c.downloadMessageTotal(), 0);

        const QStringList log = m_log->messages();
        QVERIFY(!log.isEmpty());
        for (const QString &line : log)
            QVERIFY2(!line.contains("s3cret-Pa55"), qPrintable(line));
    }

    void operationCompleteBeforeOperationChanged()
    {
        RavelSyncController c;
        QStringList order;
        connect(&c, &RavelSyncController::operationComplete, [&](QString op) { order << "complete:" + op; });
        connect(&c, &RavelSyncController::operationChanged, [&](QString op) { order << "changed:" + op; });
        c.setOperation("login");
        c.setOperation("syncupload");
        c.setOperation("");
        QCOMPARE(order, (QStringList{"changed:login", "changed:syncupload", "complete:syncupload", "changed:"}));
    }

    // Pages carry one table, in key order, sized by the clamped limit; the
    // offsets follow the confirmations.
    void uploadPages_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("default") << 500 << 1234 << QList<int>{500, 500, 234};
        QTest::newRow("below 1") << 0 << 250 << QList<int>{100, 100, 50};
        QTest::newRow("negative") << -5 << 100 << QList<int>{100};
        QTest::newRow("above 1000") << 5000 << 1500 << QList<int>{1000, 500};
    }

    void uploadPages()
    {
        QFETCH(int, limit);
        QFETCH(int, rows);
        QFETCH(QList<int>, pages);
        // Keys inserted out of order: paging must still follow the key.
        addBrands(rows - rows / 2, rows / 2 + 1);
        addBrands(rows / 2, 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), rows);
        scriptConfirmingUpload();

        RavelSyncController c;
        c.setRowsPerMessageLimit(limit);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));

        QList<int> sizes;
        QList<qlonglong> seen;
        for (const Received &r : received()) {
            if (r.path == "syncapi/syncupload")
                QCOMPARE(r.message.value("dbtotals").toObject().value("brands").toInt(), rows);
            if (!r.path.startsWith("syncapi/syncupload/"))
                continue;
            const QJsonArray page = r.message.value("syncdata").toObject().value("brands").toArray();
            sizes << page.size();
            for (const QJsonValue &row : page)
                seen << row.toObject().value("brand_id").toVariant().toLongLong();
        }
        QCOMPARE(sizes, pages);
        QCOMPARE(seen.size(), rows);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen.at(i), qlonglong(i + 1));
        QCOMPARE(paths().mid(paths().size() - 2), (QStringList{"syncapi/synccomplete/9", "syncapi/getsync"}));
    }

    // A row of a later page changed while the page before it is on its way
    // (the next page may be read by then): it goes up as it is now, in this
    // upload or the next, and the confirmation of an older copy never clears
    // its change.
    void rowChangedWhileThePageBeforeIsOnItsWay()
    {
        addBrands(250);
        scriptConfirmingUpload();
        Gate firstPage;
        std::atomic<int> pages{0};
        script("syncapi/syncupload/9", [&](const QJsonObject &m) {
            if (++pages == 1)
                firstPage.pass();
            return pageTaken(m, 9);
        });
        const auto lastSentTitle = [this] {
            QString title;
            for (const Received &r : received()) {
                for (const QJsonValue &row : r.message.value("syncdata").toObject().value("brands").toArray()) {
                    if (row.toObject().value("brand_id").toInt() == 150)
                        title = row.toObject().value("title").toString();
                }
            }
            return title;
        };

        RavelSyncController c;
        c.setRowsPerMessageLimit(100);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("syncupload", 0);
        QTRY_COMPARE_WITH_TIMEOUT(firstPage.arrived(), 1, 20000);
        QVERIFY(exec("UPDATE brands SET title='changed' WHERE brand_id=150"));
        firstPage.open();
        QVERIFY(done.wait(20000));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(c.unsentCount(), lastSentTitle() == "changed" ? 0 : 1);

        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(lastSentTitle(), QStringLiteral("changed"));
        QCOMPARE(c.unsentCount(), 0);
    }

    // After a stock edit of every count of a location with more unsent
    // history than one step chains, every line goes up in pages chained
    // from the counts: a product's line on the first page ends where its
    // line on the last begins, that one at the count.
    void historyGoesUpChainedInPages()
    {
        const int products = 1200;
        // Every count moved here, product 7 twice; then each up by 2.
        QVERIFY(UnsentHistory::everyCountMovedHere(products));
        scriptConfirmingUpload();

        RavelSyncController c;
        c.setRowsPerMessageLimit(100);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QHash<QString, QString> went;
        for (const Received &r : received()) {
            if (!r.path.startsWith("syncapi/syncupload/"))
                continue;
            const QJsonObject data = r.message.value("syncdata").toObject();
            for (const QString table : {"locationhistory", "locationhistoryproducts"}) {
                for (const QJsonValue &v : data.value(table).toArray()) {
                    const QJsonObject row = v.toObject();
                    went.insert(QStringLiteral("%1:%2").arg(table).arg(
                                    row.value(SyncDatabase::keyColumn(table)).toVariant().toLongLong()),
                                QStringLiteral("%1>%2")
                                    .arg(row.value("old_quantity").toVariant().toLongLong())
                                    .arg(row.value("new_quantity").toVariant().toLongLong()));
                }
            }
        }
        QCOMPARE(went.size(), products + 2);
        QCOMPARE(went.value("locationhistory:1"), QStringLiteral("%1>%2").arg(products * 6).arg(products * 7 + 1));
        QCOMPARE(went.value(QStringLiteral("locationhistoryproducts:%1").arg(products + 1)), QStringLiteral("7>8"));
        for (int p = 1; p <= products; ++p)
            QCOMPARE(went.value(QStringLiteral("locationhistoryproducts:%1").arg(p)), QStringLiteral("6>7"));
    }

    // A page the server answered is recorded as held there by the time the
    // next page is with the server; the page in flight is not.
    void answeredPageRecordedWhileTheNextIsOnItsWay()
    {
        addBrands(250);
        scriptConfirmingUpload();
        Gate secondPage;
        std::atomic<int> pages{0};
        script("syncapi/syncupload/9", [&](const QJsonObject &m) {
            if (++pages == 2)
                secondPage.pass();
            return pageTaken(m, 9);
        });
        const auto unanswered = [this](int from, int to) {
            return number(QStringLiteral("SELECT COUNT(*) FROM ravel_localunanswered WHERE tablename='brands' AND "
                                         "rowkey BETWEEN %1 AND %2")
                              .arg(from)
                              .arg(to));
        };

        RavelSyncController c;
        c.setRowsPerMessageLimit(100);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("syncupload", 0);
        QTRY_COMPARE_WITH_TIMEOUT(secondPage.arrived(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(unanswered(1, 100), 0, 20000);
        QCOMPARE(unanswered(101, 200), 100);
        secondPage.open();
        QVERIFY(done.wait(20000));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(unanswered(1, 250), 0);
        QCOMPARE(c.unsentCount(), 0);
    }

    void rowValuesAsJson()
    {
        QVERIFY(exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) "
                     "VALUES (5, 0, '2025-01-01 10:00:00', NULL, 12)"));
        QVERIFY(exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id) "
                     "VALUES (2, 5, 30), (1, 5, 31)"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, price, created, modified) "
                     "VALUES (5, 'Frame \"A\"\\' || char(9, 1) || 'é', NULL, 12.5, '2025-01-01 10:00:00', "
                     "'2025-01-01 10:00:00'), (6, 'Lens', '', 0.1 + 0.2, '2025-01-01 10:00:00', "
                     "'2025-01-01 10:00:00')"));
        scriptConfirmingUpload();
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QJsonArray products;
        QJsonObject interaction;
        for (const Received &r : received()) {
            const QJsonObject data = r.message.value("syncdata").toObject();
            if (data.contains("products"))
                products = data.value("products").toArray();
            if (data.contains("interactions"))
                interaction = data.value("interactions").toArray().first().toObject();
        }
        QCOMPARE(products.size(), 2);
        const QJsonObject product = products.at(0).toObject();
        QVERIFY(product.value("product_id").isDouble());
        QCOMPARE(product.value("product_id").toInt(), 5);
        QCOMPARE(product.value("price").toDouble(), 12.5);
        QCOMPARE(product.value("title").toString(), QString::fromUtf8("Frame \"A\"\\\t\x01\xc3\xa9"));
        QVERIFY(product.value("sku").isString());
        QCOMPARE(product.value("sku").toString(), QString(""));
        // A real goes with every digit it needs to come back the same.
        QCOMPARE(products.at(1).toObject().value("price").toDouble(), 0.1 + 0.2);
        QVERIFY(interaction.value("end").isString());
        QCOMPARE(interaction.value("end").toString(), QString(""));
        QCOMPARE(interaction.value("duration").toInt(), 12);
        const QJsonArray items = interaction.value("interactionproducts").toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toObject().value("interactionproduct_id").toInt(), 1);
        QCOMPARE(items.at(1).toObject().value("productinstance_id").toInt(), 30);
    }

    // A server that never confirms a page: the upload gives up.
    // A page the server did not take goes again, whatever page was read and
    // packed after it while it was on its way.
    void unconfirmedPageGoesAgain()
    {
        addBrands(250);
        scriptConfirmingUpload();
        std::atomic<int> pages{0};
        script("syncapi/syncupload/9", [&](const QJsonObject &m) { return pageTaken(m, 9, ++pages != 2); });
        RavelSyncController c;
        c.setRowsPerMessageLimit(100);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QList<int> firstKeys;
        for (const Received &r : received()) {
            const QJsonArray page = r.message.value("syncdata").toObject().value("brands").toArray();
            if (r.path == "syncapi/syncupload/9" && !page.isEmpty())
                firstKeys << page.first().toObject().value("brand_id").toInt();
        }
        QCOMPARE(firstKeys, (QList<int>{1, 101, 101, 201}));
        QCOMPARE(c.unsentCount(), 0);
    }

    // A server that confirms no discrepancy page: the pages end all the
    // same, the operation failing, whatever the server does about a page
    // sent again.
    void unconfirmedDiscrepancyPagesEndTheOperation()
    {
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, status, created, modified) "
                       "VALUES (5, 1, 0, 7, '2025-01-01 10:00:00', '2025-01-01 10:00:00')"));
        for (int product = 1; product <= 3; ++product)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                          "quantity, created, modified) VALUES (5, %1, -3, 1, '2025-01-01 10:00:00', "
                                          "'2025-01-01 10:00:00')").arg(product)));
        script("syncapi/stockcount/5/updatediscrepancies",
               [](const QJsonObject &) { return success("updatediscrepancies"); });
        scriptEmptyDownload();
        RavelSyncController c;
        QVERIFY(run(c, "updatediscrepancies", 5));
        QCOMPARE(paths().count("syncapi/stockcount/5/updatediscrepancies"), RavelSyncController::maxUnconfirmedPages + 1);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Upload Error:"), qPrintable(c.errormsg()));
    }

    void unconfirmedPagesEndTheUpload()
    {
        addBrands(3);
        script("syncapi/syncupload", [](const QJsonObject &) { return success("syncupload", {{"sync_id", 9}}); });
        script("syncapi/syncupload/9", [](const QJsonObject &) { return success("syncuploaddata", {{"sync_id", 9}}); });
        scriptEmptyDownload();
        RavelSyncController c;
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        QVERIFY(run(c, "syncupload"));
        QCOMPARE(paths().count("syncapi/syncupload/9"), RavelSyncController::maxUnconfirmedPages + 1);
        QVERIFY(!pathsFromUpload().contains("syncapi/getsync"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Upload Error:"), qPrintable(c.errormsg()));
        QCOMPARE(complete.count(), 1);
        QVERIFY(!c.processing());
    }

    void replyFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errormsg");
        QTest::newRow("error reply") << QByteArray(R"({"result":"error","errormsg":"Invalid login"})")
                                     << QString("Invalid login");
        QTest::newRow("malformed") << QByteArray("{\"result\": ") << QString("Message Error: ");
        QTest::newRow("array") << QByteArray("[1,2]") << QString("Message Error: Server returned response without result");
        QTest::newRow("no result") << QByteArray(R"({"task":"getdata"})")
                                   << QString("Message Error: Server returned response without result");
        QTest::newRow("unexpected result") << QByteArray(R"({"result":"maybe"})")
                                           << QString("Message Error: Server returned unexpected result");
        QTest::newRow("blank") << QByteArray("") << QString("Message Error: ");
    }

    // Each failure leaves the database as it was and the operation failed.
    void replyFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errormsg);
        addBrands(2);
        scriptConfirmingUpload();
        scriptRaw("syncapi/syncupload/9", body);
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith(errormsg), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 2);
        QVERIFY(!pathsFromUpload().contains("syncapi/getsync"));
    }

    void failedDownloadBeforeUpload_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errormsg");
        QTest::newRow("error reply") << QByteArray(R"({"result":"error","errormsg":"Try later"})")
                                     << QString("Try later");
        QTest::newRow("not a download")
            << QByteArray(R"({"result":"success","task":"syncdata","user_id":4,"device_id":2})")
            << QString("Upload Error: the server's changes did not arrive");
    }

    // Rows go up only over the server's changes: when those do not come
    // down, nothing is sent, the operation fails and the rows stay unsent.
    void failedDownloadBeforeUpload()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errormsg);
        addBrands(2);
        scriptConfirmingUpload();
        scriptRaw("syncapi/getsync", body);
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith(errormsg), qPrintable(c.errormsg()));
        QCOMPARE(paths(), QStringList{"syncapi/getsync"});
        QCOMPARE(c.unsentCount(), 2);

        // The next operation goes through: the error line goes with it.
        scriptConfirmingUpload();
        QSignalSpy said(&c, &RavelSyncController::errormsgChanged);
        QVERIFY(run(c, "syncupload"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(c.errormsg(), QString());
        QCOMPARE(said.size(), 1);
        QCOMPARE(c.unsentCount(), 0);
    }

    void timeOut()
    {
        script("syncapi/login", [](const QJsonObject &) { return success("login", {{"nextstep", "sync"}}); });
        m_hold.close();
        m_holding = true; // no answer until the limit has passed
        RavelSyncController c;
        c.setRequestTimeout(300);
        QVERIFY(run(c, "login"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Network Error: the server did not answer within"), qPrintable(c.errormsg()));
        m_holding = false;
        m_hold.open();
    }

    // Answers that never end: a body without end is cut at the cap, and
    // one that trickles in is cut at the request's deadline, though it never
    // falls silent for the idle time-out.
    void repliesThatNeverEnd_data()
    {
        QTest::addColumn<int>("interval"); // ms between pieces; 0: as fast as it goes
        QTest::addColumn<int>("deadline");
        QTest::addColumn<QString>("errormsg");
        QTest::newRow("endless body") << 0 << 3600000 << "Message Error: the reply is larger than";
        QTest::newRow("trickle") << 20 << 1000 << "Network Error: the server's answer did not end within";
    }

    void repliesThatNeverEnd()
    {
        QFETCH(int, interval);
        QFETCH(int, deadline);
        QFETCH(QString, errormsg);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_streams["/"] = [this, interval](httplib::Response &res) {
                // A type the stand-in does not compress: the body comes plain.
                res.set_chunked_content_provider("application/x-plain", [this, interval](size_t offset, httplib::DataSink &sink) {
                    if (m_stopStreams)
                        return false;
                    if (offset == 0) {
                        const char head[] = "{\"result\":\"success\",\"task\":\"getdata\",\"dbdata\":[\"";
                        return sink.write(head, sizeof head - 1);
                    }
                    if (interval > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
                        return sink.write("x", 1);
                    }
                    static const std::string piece(1 << 20, 'x');
                    return sink.write(piece.data(), piece.size());
                });
            };
        }
        RavelSyncController c;
        c.setRequestTimeout(60000);
        c.setRequestDeadline(deadline);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("page", 0);
        QVERIFY(done.wait(120000));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith(errormsg), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
    }

    // The ids of a success reply: a user from 1 up, a device from 0 up, an
    // absent device only while the device has none, and another device only
    // where the device may be registered anew. Anything else is refused and
    // changes nothing.
    void replyIds_data()
    {
        QTest::addColumn<int>("known");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QJsonValue>("user");   // undefined: absent
        QTest::addColumn<QJsonValue>("device"); // undefined: absent
        QTest::addColumn<QString>("error");     // empty: taken
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("no id yet, absent") << 0 << "getdata" << QJsonValue(4) << absent << "";
        QTest::newRow("no id yet, a new one") << 0 << "getdata" << QJsonValue(5) << QJsonValue(8) << "";
        QTest::newRow("fresh copy gives a new id") << 7 << "clean_copy" << QJsonValue(4) << QJsonValue(8) << "";
        QTest::newRow("known id, absent") << 7 << "getdata" << QJsonValue(4) << absent << "without device_id";
        QTest::newRow("known id, not a number") << 7 << "getdata" << QJsonValue(4) << QJsonValue("7") << "without device_id";
        QTest::newRow("known id, zero") << 7 << "getdata" << QJsonValue(4) << QJsonValue(0) << "without device_id";
        QTest::newRow("negative device") << 0 << "getdata" << QJsonValue(4) << QJsonValue(-7) << "without device_id";
        QTest::newRow("device out of range") << 7 << "clean_copy" << QJsonValue(4) << QJsonValue(1e300) << "without device_id";
        QTest::newRow("fractional device") << 0 << "getdata" << QJsonValue(4) << QJsonValue(2.5) << "without device_id";
        QTest::newRow("page of another device") << 7 << "getdata" << QJsonValue(4) << QJsonValue(999) << "another device";
        QTest::newRow("user absent") << 7 << "getdata" << absent << QJsonValue(7) << "valid user_id";
        QTest::newRow("user not a number") << 7 << "getdata" << QJsonValue("abc") << QJsonValue(7) << "valid user_id";
        QTest::newRow("user zero") << 7 << "getdata" << QJsonValue(0) << QJsonValue(7) << "valid user_id";
        QTest::newRow("user out of range") << 7 << "getdata" << QJsonValue(3e9) << QJsonValue(7) << "valid user_id";
    }

    void replyIds()
    {
        QFETCH(int, known);
        QFETCH(QString, task);
        QFETCH(QJsonValue, user);
        QFETCH(QJsonValue, device);
        QFETCH(QString, error);
        script("", [=](const QJsonObject &) {
            QJsonObject reply{{"result", "success"}, {"task", task},
                              {"dbdata", QJsonArray{"INSERT INTO brands (brand_id, title) VALUES (1, 'b')"}}};
            if (!user.isUndefined())
                reply.insert("user_id", user);
            if (!device.isUndefined())
                reply.insert("device_id", device);
            return reply;
        });
        RavelSyncController c;
        c.setDevice_id(known);
        c.setUser_id(3);
        QVERIFY(run(c, "page"));
        QCOMPARE(c.lastOperationSucceeded(), error.isEmpty());
        if (!error.isEmpty()) {
            QVERIFY2(c.errormsg().startsWith("Message Error: ") && c.errormsg().contains(error), qPrintable(c.errormsg()));
            QCOMPARE(c.device_id(), known);
            QCOMPARE(c.user_id(), 3);
            QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
        } else {
            QCOMPARE(c.device_id(), device.toInt(0));
            QCOMPARE(c.user_id(), user.toInt());
            QCOMPARE(number("SELECT COUNT(*) FROM brands"), task == "getdata" ? 1 : 0);
        }
    }

    // A login may give a known device a new id; the sync it chains then
    // belongs to that id, and a reply in it naming any other device, the
    // old id or one under a task of its own, is refused.
    void loginGivesTheDeviceANewId_data()
    {
        QTest::addColumn<QString>("task"); // of the chained sync's download reply
        QTest::addColumn<int>("named");    // the device it names
        QTest::addColumn<bool>("taken");
        QTest::newRow("the new id") << "getsync" << 2 << true;
        QTest::newRow("the old id") << "getsync" << 7 << false;
        QTest::newRow("another device under another task") << "done" << 999 << false;
    }

    void loginGivesTheDeviceANewId()
    {
        QFETCH(QString, task);
        QFETCH(int, named);
        QFETCH(bool, taken);
        // The login, and the upload it chains, name device 2.
        script("syncapi/login", [](const QJsonObject &) { return success("login", {{"nextstep", "sync"}}); });
        scriptConfirmingUpload();
        script("syncapi/getsync", [task, named](const QJsonObject &) {
            QJsonObject reply = success(task, {{"serverlastsync", "2025-01-01 00:00:00"}, {"dbrequests", QJsonArray()}});
            reply.insert("device_id", named);
            return reply;
        });
        RavelSyncController c;
        c.setDevice_id(7);
        c.setUser_id(4);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("login");
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).toString(), QString("syncupload"));
        const QList<Received> asked = received();
        QVERIFY(asked.size() >= 2);
        for (int i = 1; i < asked.size(); ++i)
            QCOMPARE(asked.at(i).message.value("device_id").toInt(), 2);
        QCOMPARE(asked.last().path, QString("syncapi/getsync"));
        QCOMPARE(c.device_id(), 2);
        QCOMPARE(c.lastOperationSucceeded(), taken);
        if (!taken)
            QVERIFY2(c.errormsg().contains("another device"), qPrintable(c.errormsg()));
    }

    // A plan that names a page twice is refused before any of it is asked
    // for; a plan of many distinct pages is taken whole.
    void pagePlans_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<bool>("refused");
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("page/%1").arg(i);
        QTest::newRow("distinct pages") << many << false;
        QTest::newRow("one page twice") << QStringList{"page/1", "page/2", "page/1"} << true;
    }

    void pagePlans()
    {
        QFETCH(QStringList, plan);
        QFETCH(bool, refused);
        script("", [plan](const QJsonObject &) {
            return success("getsync", {{"serverlastsync", "2025-01-01 00:00:00"},
                                       {"dbrequests", QJsonArray::fromStringList(plan)}});
        });
        for (const QString &page : plan)
            script(page, [](const QJsonObject &) { return success("syncdata", {{"dbdata", QJsonArray()}}); });
        RavelSyncController c;
        c.setDevice_id(2);
        c.setUser_id(4);
        m_log->clear();
        QList<int> totals;
        connect(&c, &RavelSyncController::downloadMessageTotalChanged, this,
                [&] { totals << c.downloadMessageTotal(); });
        QVERIFY(run(c, "page"));
        const QStringList asked = paths().filter(QRegularExpression("^page/"));
        if (refused) {
            QVERIFY(!c.lastOperationSucceeded());
            QVERIFY2(c.errormsg().contains("the same page twice"), qPrintable(c.errormsg()));
            QVERIFY(asked.isEmpty());
        } else {
            QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
            QCOMPARE(asked.size(), plan.size());
            // The whole plan moves the total once (each move lays out the
            // progress on the page), to the number of its pages.
            QVERIFY2(totals.contains(plan.size()), qPrintable(QString::number(totals.size())));
            QVERIFY2(totals.size() < 10, qPrintable(QString::number(totals.size())));
            // A request's log names the request, not the whole queue behind it.
            const int logged = m_log->messages().join(QLatin1Char('\n')).size();
            QVERIFY2(logged < 3000 * plan.size(), qPrintable(QString::number(logged / plan.size())));
        }
    }

    // Malformed strings in a page are refused whichever reader reads it:
    // the statements' own, or the document parser (debug output on).
    void malformedPagesRefused_data()
    {
        QTest::addColumn<QByteArray>("text"); // JSON string content, in the page's statement or in another key
        QTest::addColumn<bool>("inStatement");
        QTest::addColumn<bool>("debug");
        for (const bool debug : {false, true}) {
            for (const bool inStatement : {true, false}) {
                const QByteArray where = QByteArray(inStatement ? "statement" : "other key") + (debug ? ", debug" : "");
                QTest::newRow("\\x escape, " + where) << QByteArray("\\x41") << inStatement << debug;
                QTest::newRow("lone surrogate, " + where) << QByteArray("\\ud800") << inStatement << debug;
                QTest::newRow("control character, " + where) << QByteArray("a\x01" "b") << inStatement << debug;
            }
        }
    }

    void malformedPagesRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, inStatement);
        QFETCH(bool, debug);
        const QByteArray statement = "INSERT INTO brands (brand_id, title) VALUES (1, '" + (inStatement ? text : "b") + "')";
        scriptRaw("", "{\"result\":\"success\",\"task\":\"getdata\",\"user_id\":4,\"device_id\":2,\"note\":\""
                          + (inStatement ? QByteArray("n") : text) + "\",\"dbdata\":[\"" + statement + "\"]}");
        if (!debug)
            QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        RavelSyncController c;
        const bool ran = run(c, "page");
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(ran);
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Message Error: the reply holds"), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
    }

    // Rows deleted for the server's copies come back when the download that
    // should bring the copies fails; rows the server deleted stay gone, and
    // so do rows it named after taking them once pages of their table came
    // (their copies may be among them, under new keys).
    void rowsWhoseCopiesNeverCameComeBack_data()
    {
        QTest::addColumn<bool>("firstPageApplies");
        QTest::addColumn<QList<int>>("brands"); // keys after the failed download
        QTest::newRow("no page applies") << false << QList<int>{1, 2, 3};
        QTest::newRow("a page of brands applies") << true << QList<int>{100};
    }

    void rowsWhoseCopiesNeverCameComeBack()
    {
        QFETCH(bool, firstPageApplies);
        QFETCH(QList<int>, brands);
        addBrands(3);
        scriptConfirmingUpload();
        // The download before the upload brings nothing; the one after it fails.
        const auto completed = std::make_shared<bool>(false);
        script("syncapi/synccomplete/9", [completed](const QJsonObject &) {
            *completed = true;
            return success("syncuploadcomplete",
                           {{"todelete", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", 1}},
                                                                            QJsonObject{{"brand_id", 2}},
                                                                            QJsonObject{{"brand_id", 3}}}}}}});
        });
        script("syncapi/getsync", [completed](const QJsonObject &) {
            if (!*completed)
                return success("getsync", {{"dbtotals", QJsonObject{{"brands", 0}}},
                                           {"serverlastsync", "2025-01-01 00:00:00"}});
            return success("getsync", {{"dbtotals", QJsonObject{{"brands", 3}}},
                                       {"serverlastsync", "2025-01-01 00:00:00"},
                                       {"dbrequests", QJsonArray{"page/1", "page/2"}}});
        });
        const QJsonObject refused{{"dbdata", QJsonArray{"INSERT INTO brands (nonexistent) VALUES (1)"}}};
        script("page/1", [=](const QJsonObject &) {
            if (!firstPageApplies)
                return success("syncdata", refused);
            return success("syncdata",
                           {{"todelete", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", 3}}}}}},
                            {"dbdata", QJsonArray{"INSERT INTO brands (brand_id, title) VALUES (100, 'brand 1')"}}});
        });
        script("page/2", [=](const QJsonObject &) { return success("syncdata", refused); });
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Database Error:"), qPrintable(c.errormsg()));
        QList<int> keys;
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec("SELECT brand_id, title FROM brands ORDER BY brand_id"));
        while (q.next()) {
            keys << q.value(0).toInt();
            if (keys.last() < 100)
                QCOMPARE(q.value(1).toString(), QStringLiteral("brand %1").arg(keys.last()));
        }
        QCOMPARE(keys, brands);
        // Back as the server's rows: nothing to send again.
        QCOMPARE(c.unsentCount(), 0);
    }

    // The rows a completion names are kept for all its tables at once: each
    // interaction with its own products, whatever order the products lie
    // in. When the download that should bring the server's copies fails,
    // every one comes back as it was.
    void keptRowsComeBackWhole()
    {
        addBrands(3);
        QVERIFY(exec("INSERT INTO interactions (interaction_id, device_id, start, end) VALUES "
                     "(1, 2, '2025-01-01 10:00:00', '2025-01-01 10:01:00'), "
                     "(2, 2, '2025-01-01 10:02:00', '2025-01-01 10:03:00')"));
        QVERIFY(exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id) "
                     "VALUES (10, 1, 100), (11, 2, 110), (12, 1, 120)"));
        const auto snapshot = [] {
            QStringList rows;
            QSqlQuery q(QSqlDatabase::database());
            q.exec("SELECT 'b', brand_id, title, '' FROM brands UNION ALL "
                   "SELECT 'i', interaction_id, start, end FROM interactions UNION ALL "
                   "SELECT 'p', interactionproduct_id, interaction_id, productinstance_id FROM interactionproducts "
                   "ORDER BY 1, 2");
            while (q.next())
                rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                           q.value(2).toString(), q.value(3).toString());
            return rows;
        };
        const QStringList before = snapshot();
        QCOMPARE(before.size(), 8);
        scriptCopiesThatFail(QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", 1}}, QJsonObject{{"brand_id", 2}},
                                                              QJsonObject{{"brand_id", 3}}}},
                                         {"interactions", QJsonArray{QJsonObject{{"interaction_id", 1}},
                                                                     QJsonObject{{"interaction_id", 2}}}}},
                             3);
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        // Every named row went up and was deleted here before the page failed.
        QVERIFY(paths().contains("page/1"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(c.unsentCount(), 0);
    }

    // A row put back holds each value as it was stored: a null, a real in an
    // integer column, a blob and a text of digits keep their types.
    void keptValuesComeBackAsStored()
    {
        QVERIFY(exec("INSERT INTO brands (brand_id, title, description, status, bgimage, created, modified) VALUES "
                     "(1, NULL, X'00FF', 2.5, '007', '2025-01-01 10:00:00', '2025-01-01 10:00:00'), "
                     "(2, 'two', '', 3, NULL, '2025-01-01 10:00:00', '2025-01-01 10:00:00')"));
        const auto snapshot = [] {
            QStringList rows;
            QSqlQuery q(QSqlDatabase::database());
            q.exec("SELECT brand_id, typeof(title), quote(title), typeof(description), quote(description), "
                   "typeof(status), quote(status), typeof(bgimage), quote(bgimage) FROM brands ORDER BY brand_id");
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < 9; ++i)
                    values << q.value(i).toString();
                rows << values.join(QLatin1Char(' '));
            }
            return rows;
        };
        const QStringList before = snapshot();
        QCOMPARE(before.size(), 2);
        scriptCopiesThatFail(
            QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", 1}}, QJsonObject{{"brand_id", 2}}}}}, 2);
        RavelSyncController c;
        QVERIFY(run(c, "syncupload"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY(paths().contains("page/1"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(c.unsentCount(), 0);
    }

    // Names from todelete are used only when they name a synchronised table
    // and column; the ids are bound.
    void deletionsOnlyOnKnownColumns()
    {
        QVERIFY(exec("INSERT INTO products (product_id, title) VALUES (7, 'seven'), (8, 'eight')"));
        QVERIFY(exec("INSERT INTO users (user_id, name) VALUES (1, 'u')"));
        QVERIFY(exec("INSERT INTO securityevents (securityevent_id) VALUES (3)"));
        QVERIFY(exec("DELETE FROM ravel_localchanges")); // rows the server holds
        script("", [](const QJsonObject &) {
            QJsonObject todelete{{"products", QJsonArray{QJsonObject{{"product_id", 7}}}},
                                 {"products; DROP TABLE users", QJsonArray{QJsonObject{{"product_id", 8}}}},
                                 {"securityevents", QJsonArray{QJsonObject{{"securityevent_id", 3}}}},
                                 {"users", QJsonArray{QJsonObject{{"user_id=user_id OR 1", 1}}}}};
            return success("syncdata", {{"todelete", todelete}});
        });
        RavelSyncController c;
        QVERIFY(run(c, "page"));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), 1);
        QCOMPARE(number("SELECT product_id FROM products"), 8);
        QCOMPARE(number("SELECT COUNT(*) FROM users"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM securityevents"), 1);
    }

    // A data page that the database refuses applies nothing, not even its deletions.
    void refusedPageRollsBack()
    {
        QVERIFY(exec("INSERT INTO products (product_id, title) VALUES (7, 'seven')"));
        script("", [](const QJsonObject &) {
            return success("syncdata",
                           {{"todelete", QJsonObject{{"products", QJsonArray{QJsonObject{{"product_id", 7}}}}}},
                            {"dbdata", QJsonArray{"INSERT INTO brands (brand_id, title) VALUES (1, 'b')",
                                                  "INSERT INTO brands (nonexistent) VALUES (1)"}}});
        });
        RavelSyncController c;
        QVERIFY(run(c, "page"));
        QVERIFY(!c.lastOperationSucceeded());
        QVERIFY2(c.errormsg().startsWith("Database Error:"), qPrintable(c.errormsg()));
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE product_id=7"), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), 0);
    }

    // The completions made here are read before an upload: a read that
    // fails on the current schema fails the step, with its error; only a
    // database of an earlier schema, which holds none, passes.
    void copiedCompletionsUnread_data()
    {
        QTest::addColumn<bool>("earlierSchema");
        QTest::addColumn<bool>("passes");
        QTest::newRow("the current schema, its history unreadable") << false << false;
        QTest::newRow("an earlier schema, its history without causes") << true << true;
    }

    void copiedCompletionsUnread()
    {
        QFETCH(bool, earlierSchema);
        QFETCH(bool, passes);
        if (earlierSchema) {
            QVERIFY(exec("DROP TABLE locationhistory"));
            QVERIFY(exec("CREATE TABLE locationhistory (locationhistory_id INTEGER PRIMARY KEY, location_id INTEGER, "
                         "old_quantity INTEGER, new_quantity INTEGER, variance INTEGER)"));
        }
        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        QVERIFY(handle);
        // Any read of the history's rows is refused, as a damaged or locked
        // file refuses it.
        const auto refuse = [](void *, int action, const char *table, const char *, const char *, const char *) {
            return action == SQLITE_READ && table && qstrcmp(table, "locationhistory") == 0 ? SQLITE_DENY : SQLITE_OK;
        };
        sqlite3_set_authorizer(handle, refuse, nullptr);
        QString error;
        const bool passed = RavelSyncController::giveUpCopiedCompletions(&error);
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        QCOMPARE(passed, passes);
        QCOMPARE(error.isEmpty(), passes);
    }

    // Sent rows give way to the server's copies only after an upload the
    // server confirmed, and only those its completion names: a row it
    // counted and left out stays, sent, until its copy comes.
    void uploadedRowsDeletedOnlyAsNamed_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("confirmUpload");
        QTest::addColumn<int>("named");
        QTest::addColumn<int>("brandsLeft");
        QTest::newRow("completed upload, both named") << "syncupload" << true << 2 << 0;
        QTest::newRow("completed upload, one of two named") << "syncupload" << true << 1 << 1;
        QTest::newRow("completed upload, none named") << "syncupload" << true << 0 << 2;
        QTest::newRow("discrepancies, nothing uploaded") << "updatediscrepancies" << true << 2 << 2;
        QTest::newRow("synccomplete refused") << "syncupload" << false << 2 << 2;
    }

    void uploadedRowsDeletedOnlyAsNamed()
    {
        QFETCH(QString, operation);
        QFETCH(bool, confirmUpload);
        QFETCH(int, named);
        QFETCH(int, brandsLeft);
        addBrands(2);
        scriptConfirmingUpload();
        QJsonArray names;
        for (int key = 1; key <= named; ++key)
            names.append(QJsonObject{{"brand_id", key}});
        script("syncapi/synccomplete/9", [names](const QJsonObject &) {
            return success("syncuploadcomplete", {{"todelete", QJsonObject{{"brands", names}}}});
        });
        if (!confirmUpload)
            scriptRaw("syncapi/synccomplete/9", R"({"result":"error","errormsg":"Upload incomplete"})");
        script("syncapi/stockcount/4/updatediscrepancies", [](const QJsonObject &) {
            return success("updatediscrepancies");
        });
        RavelSyncController c;
        QVERIFY(run(c, operation, 4));
        // After a refused completion the chain ends: no download over rows the server never closed.
        QCOMPARE(pathsFromUpload().contains("syncapi/getsync"), confirmUpload);
        QCOMPARE(number("SELECT COUNT(*) FROM brands"), brandsLeft);
        // What stays is the rows not named, as they were.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM brands WHERE brand_id>%1 AND title='brand '||brand_id")
                            .arg(operation == "syncupload" && confirmUpload ? named : 0)),
                 brandsLeft);
        if (operation == "syncupload" && confirmUpload)
            QCOMPARE(c.unsentCount(), brandsLeft);
    }

    void stockCountChains_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("unsent");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("updatescan2") << "updatescan2" << true
                                     << QStringList{"syncapi/synccomplete/9", "syncapi/stockcount/42/mergescans",
                                                    "syncapi/stockcount/42/generatediscrepancies", "syncapi/getsync"};
        QTest::newRow("createstockcount") << "createstockcount" << true
                                          << QStringList{"syncapi/synccomplete/9", "syncapi/stockcount", "syncapi/getsync"};
        QTest::newRow("finishscan1") << "finishscan1" << true
                                     << QStringList{"syncapi/synccomplete/9", "syncapi/stockcount/42/finishscan1",
                                                    "syncapi/getsync"};
        QTest::newRow("deletescan") << "deletescan" << true
                                    << QStringList{"syncapi/synccomplete/9", "syncapi/stockcount/42/delete",
                                                   "syncapi/getsync"};
        QTest::newRow("syncupload") << "syncupload" << true << QStringList{"syncapi/synccomplete/9", "syncapi/getsync"};
        QTest::newRow("syncupload, nothing to send")
            << "syncupload" << false
            << QStringList{"syncapi/syncupload", "syncapi/synccomplete/9", "syncapi/getsync"};
    }

    void stockCountChains()
    {
        QFETCH(QString, operation);
        QFETCH(bool, unsent);
        QFETCH(QStringList, tail);
        if (unsent)
            addBrands(3);
        scriptConfirmingUpload();
        for (const QString &p : {"syncapi/stockcount", "syncapi/stockcount/42/mergescans",
                                 "syncapi/stockcount/42/generatediscrepancies", "syncapi/stockcount/42/finishscan1",
                                 "syncapi/stockcount/42/delete"})
            script(p, [](const QJsonObject &) { return success("stockcount"); });
        RavelSyncController c;
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        QVERIFY(run(c, operation, 42));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QCOMPARE(paths().mid(paths().size() - tail.size()), tail);
        const bool sendsRows = unsent && operation != "finishscan1" && operation != "deletescan";
        QCOMPARE(paths().contains("syncapi/syncupload/9"), sendsRows);
        // Rows to send go up over the server's changes, which come first.
        QCOMPARE(paths().indexOf("syncapi/syncupload"), sendsRows ? 1 : 0);
        QCOMPARE(complete.count(), 1);
    }

    void discrepancyPages()
    {
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id) VALUES (7)"));
        QSqlDatabase::database().transaction();
        for (int p = 1; p <= 250; ++p)
            QVERIFY(exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, quantity, "
                                        "reason) VALUES (7, %1, %2, 1)")
                             .arg(p)
                             .arg(p % 3)));
        QSqlDatabase::database().commit();
        scriptTakingDiscrepancyPages();
        script("syncapi/stockcount/7/updatelocation", [](const QJsonObject &) { return success("stockcount"); });
        scriptConfirmingUpload();
        RavelSyncController c;
        QSignalSpy total(&c, &RavelSyncController::uploadMessageTotalChanged);
        c.performOperation("finishdiscrepancies", 7);
        QCOMPARE(c.uploadMessageTotal(), 3);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        QVERIFY(done.wait(20000));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        QList<int> sizes;
        for (const Received &r : received())
            if (r.path.endsWith("updatediscrepancies"))
                sizes << r.message.value("discrepancies").toArray().size();
        QCOMPARE(sizes, (QList<int>{100, 100, 50}));
        QCOMPARE(paths().mid(3), (QStringList{"syncapi/stockcount/7/updatelocation", "syncapi/getsync"}));
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies"), 0);
    }

    // The pages go in the order of each product's first row, every product
    // once with all its rows, whether the replies delete the rows (this
    // device's) or leave them (the server's own, come down unchanged), with
    // a product's later rows written after other products' first ones and
    // another check's rows between.
    void discrepancyPagesInOrder_data()
    {
        QTest::addColumn<bool>("kept"); // the rows carry no change of this device's
        QTest::addColumn<int>("limit"); // rowsPerMessageLimit: 20 products a page, or 200
        QTest::newRow("this device's rows, three pages") << false << 100;
        QTest::newRow("the server's rows, three pages") << true << 100;
        QTest::newRow("this device's rows, one page") << false << 1000;
    }

    void discrepancyPagesInOrder()
    {
        QFETCH(bool, kept);
        QFETCH(int, limit);
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id) VALUES (7), (8)"));
        // 50 products, first rows in an order of their own; every other one
        // (each page's last among them) a second reason written after all
        // the first rows, every seventh a third after those; check 8's rows
        // between.
        const int products = 50;
        QSqlDatabase::database().transaction();
        const auto reason = [](int check, int product, int reason) {
            return exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, quantity, "
                                       "reason) VALUES (%1, %2, -1, %3)")
                            .arg(check)
                            .arg(product)
                            .arg(reason));
        };
        for (int i = 0; i < products; ++i) {
            QVERIFY(reason(7, 1 + (i * 37) % products, 0));
            if (i % 9 == 0)
                QVERIFY(reason(8, 1 + i, 0));
        }
        for (int i = 1; i < products; i += 2)
            QVERIFY(reason(7, 1 + (i * 37) % products, -2));
        for (int p = 7; p <= products; p += 7)
            QVERIFY(reason(7, p, -3));
        QVERIFY(QSqlDatabase::database().commit());
        if (kept)
            QVERIFY(exec("DELETE FROM ravel_localchanges WHERE tablename='stockinventorydiscrepancies'"));
        // What each page should carry: products by their first row, each
        // with its rows by key.
        QList<qint64> order;
        QHash<qint64, QList<qint64>> rowsOf;
        for (const QVariantList &r : SqlTest::rows("SELECT product_id, stockinventorydiscrepancy_id FROM "
                                                   "stockinventorydiscrepancies WHERE stockinventory_id=7 ORDER BY "
                                                   "stockinventorydiscrepancy_id")) {
            const qint64 product = r.value(0).toLongLong();
            if (!rowsOf.contains(product))
                order << product;
            rowsOf[product] << r.value(1).toLongLong();
        }
        QCOMPARE(order.size(), products);
        const int rows = number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=7");
        const int other = number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=8");
        scriptTakingDiscrepancyPages();
        scriptConfirmingUpload();
        RavelSyncController c;
        c.setRowsPerMessageLimit(limit);
        QVERIFY(run(c, "updatediscrepancies", 7));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
        const int pageSize = limit / 5;
        QList<qint64> sent;
        QList<int> sizes;
        for (const Received &r : received()) {
            if (!r.path.endsWith("updatediscrepancies"))
                continue;
            const QJsonArray d = r.message.value("discrepancies").toArray();
            sizes << d.size();
            for (const QJsonValue &e : d) {
                const qint64 product = e.toObject().value("product_id").toVariant().toLongLong();
                sent << product;
                QList<qint64> keys;
                for (const QJsonValue &reason : e.toObject().value("reasons").toArray())
                    keys << reason.toObject().value("stockinventorydiscrepancy_id").toVariant().toLongLong();
                QCOMPARE(keys, rowsOf.value(product));
            }
        }
        QCOMPARE(sent, order);
        QList<int> wantSizes;
        for (int left = products; left > 0; left -= pageSize)
            wantSizes << qMin(left, pageSize);
        QCOMPARE(sizes, wantSizes);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=7"), kept ? rows : 0);
        QCOMPARE(number("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=8"), other);
    }

    // The dump holds the reply, owner-only, without secrets.
    void replyDump()
    {
        script("", [](const QJsonObject &) {
            return success("other", {{"password", "leaked-secret"}, {"note", "kept"}});
        });
        RavelSyncController c;
        QVERIFY(run(c, "page"));
        QFile dump("newsyncdump.txt");
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray text = dump.readAll();
        QVERIFY(text.contains("kept"));
        QVERIFY(!text.contains("leaked-secret"));
        QCOMPARE(dump.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        dump.close();

        // With the debug output off, no page is copied to the dump.
        QVERIFY(QFile::remove("newsyncdump.txt"));
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        const bool ran = run(c, "page");
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(ran);
        QVERIFY(!QFile::exists("newsyncdump.txt"));
    }

    // A whole database's dump gives way to the next reply's, which is all
    // the file then holds, owner-only still.
    void largeDumpReplaced()
    {
        const QString name = QStringLiteral("largedump.txt");
        const QByteArray large = "{\"dbdata\": [\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"]}";
        QVERIFY(ReplyDump::write(name, large));
        QCOMPARE(QFileInfo(name).size(), qint64(large.size()));
        const QByteArray small = R"({"result": "success", "task": "login"})";
        QVERIFY(ReplyDump::write(name, small));
        QFile dump(name);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QCOMPARE(dump.readAll(), small);
        QCOMPARE(dump.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        dump.close();
        QVERIFY(QFile::remove(name));
    }

    void validateDevice_data()
    {
        QTest::addColumn<bool>("devicesTable");
        QTest::addColumn<int>("deviceLocation");
        QTest::addColumn<bool>("valid");
        QTest::newRow("moves to the current location") << true << 3 << true;
        QTest::newRow("already there") << true << 5 << true;
        QTest::newRow("unknown device") << true << -1 << false;
        QTest::newRow("no devices table") << false << 3 << false;
    }

    void validateDevice()
    {
        QFETCH(bool, devicesTable);
        QFETCH(int, deviceLocation);
        QFETCH(bool, valid);
        QVERIFY(exec("INSERT INTO locations (location_id, title) VALUES (5, 'Shop')"));
        if (deviceLocation > 0)
            QVERIFY(exec(QStringLiteral("INSERT INTO devices (device_id, location_id, modified, modifiedby) "
                                        "VALUES (9, %1, '2020-01-01 00:00:00', 0)").arg(deviceLocation)));
        if (!devicesTable)
            QVERIFY(exec("DROP TABLE devices"));
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("permissions/locations", "write");
        RavelSyncController c;
        c.setLocation_id(5);
        c.setDevice_id(9);
        c.setUser_id(4);
        QCOMPARE(c.validateDevice(), valid);
        if (valid) {
            QCOMPARE(number("SELECT location_id FROM devices WHERE device_id=9"), 5);
            QCOMPARE(number("SELECT modifiedby FROM devices WHERE device_id=9"), deviceLocation == 5 ? 0 : 4);
        }
    }

    // The e-mail page hears of a failure of any kind.
    void emailFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("error reply") << QByteArray(R"({"result":"error","errormsg":"Bad address"})");
        QTest::newRow("not found") << QByteArray();
    }

    void emailFailures()
    {
        QFETCH(QByteArray, body);
        if (!body.isEmpty())
            scriptRaw("syncapi/location/3/email", body);
        RavelSyncController c;
        QSignalSpy failed(&c, &RavelSyncController::emailFailed);
        QSignalSpy sent(&c, &RavelSyncController::emailSent);
        QVERIFY(run(c, "emaillocation", 3));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(sent.count(), 0);
        QVERIFY(!c.lastOperationSucceeded());
    }

    void loginRequestCarriesSchema()
    {
        script("syncapi/login", [](const QJsonObject &) { return success("login", {{"nextstep", "Sync"}}); });
        script("syncapi/getschema", [](const QJsonObject &) {
            return success("getschema", {{"dbrequests", QJsonArray()}});
        });
        RavelSyncController c;
        QSignalSpy complete(&c, &RavelSyncController::databaseDownloadComplete);
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("login");
        QVERIFY(done.wait(20000));
        // "Sync" is not "sync": a clean copy follows.
        QCOMPARE(paths(), (QStringList{"syncapi/login", "syncapi/getschema"}));
        const QJsonObject schema = received().first().message.value("schema").toObject();
        QVERIFY(schema.contains("products"));
        QCOMPARE(schema.value("products").toArray().first().toObject().value("name").toString(), QString("product_id"));
        QCOMPARE(done.first().first().toString(), QString("newcopy"));
        QCOMPARE(complete.count(), 1); // login counts as a message
        QCOMPARE(c.user_id(), 4);
        QCOMPARE(c.device_id(), 2);
    }
};

RAVEL_TEST_MAIN(TestSyncController)
#include "tst_synccontroller.moc"
