// The local Ravel server refuses what a real one would: writes beyond the
// user's rights, routes without credentials, test-only routes in a normal
// run, bodies that inflate past the cap; a failed commit is an error; pages
// fixed by key hand out every row once while rows change.

#include "common/gzippedzeros.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <zlib.h>

namespace {

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

class TestDevServerStrict : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyPagesHandOutEveryRowOnce();
    void rights_data();
    void rights();
    void failedCommitIsAnError_data();
    void failedCommitIsAnError();
    void refusedRowsAreNotProcessed();
    void routesNeedCredentials_data();
    void routesNeedCredentials();
    void controlRoutesNeedTheTestFlag();
    void inflatedRequestIsCapped_data();
    void inflatedRequestIsCapped();

private:
    QJsonObject post(const QString &path, const QJsonObject &message);
    QJsonObject message(const QString &user) const;
    // One upload of one row as a device sends it; the reply of its page
    // (or of its completion when the page was accepted).
    QJsonObject upload(const QString &user, const QString &table, const QJsonArray &rows);
    QVariant scalar(const QString &sql);
    bool copyServer();

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    qint64 m_keeperProduct = 0;
    qint64 m_check[3] = {0, 0, 0}; // stock checks at locations 1 and 2
};

QJsonObject TestDevServerStrict::post(const QString &path, const QJsonObject &message)
{
    QByteArray body;
    m_srv.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
    return QJsonDocument::fromJson(body).object();
}

QJsonObject TestDevServerStrict::message(const QString &user) const
{
    return QJsonObject{{"username", user}, {"password", user}, {"device_id", 0},
                       {"lastsyncdate", "2020-01-01 00:00:00"}, {"thissyncdate", nowText()}};
}

QJsonObject TestDevServerStrict::upload(const QString &user, const QString &table, const QJsonArray &rows)
{
    QJsonObject first = message(user);
    first.insert("dbtotals", QJsonObject{{table, rows.size()}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = message(user);
    page.insert("syncdata", QJsonObject{{table, rows}});
    const QJsonObject reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    if (reply.value("result").toString() != "success")
        return reply;
    return post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message(user));
}

QVariant TestDevServerStrict::scalar(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database("copy"));
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// The server's whole database in the connection "copy".
bool TestDevServerStrict::copyServer()
{
    QSqlDatabase db = QSqlDatabase::contains("copy") ? QSqlDatabase::database("copy")
                                                     : QSqlDatabase::addDatabase("QSQLITE", "copy");
    db.close();
    db.setDatabaseName(":memory:");
    if (!db.open())
        return false;
    QJsonObject m = message("demo");
    m.insert("task", "clean_copy");
    const QJsonObject copy = post("", m);
    QSqlQuery q(db);
    for (const QString &s : copy.value("dbschema").toString().split(';')) {
        if (!s.trimmed().isEmpty() && !q.exec(s))
            return false;
    }
    for (const QJsonValue &s : copy.value("dbdata").toArray()) {
        if (!q.exec(s.toString()))
            return false;
    }
    return true;
}

void TestDevServerStrict::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "40"}), qPrintable(m_srv.errorString()));
    // A product the keeper created and a stock check at each shop.
    const QString t = nowText();
    QCOMPARE(upload("demo", "products", {QJsonObject{{"product_id", 1}, {"title", "Keeper's Own"}, {"createdby", 3},
                                                     {"created", t}, {"modified", t}}})
                 .value("result").toString(),
             QString("success"));
    QCOMPARE(upload("demo", "stockinventory",
                    {QJsonObject{{"stockinventory_id", 1}, {"location_id", 1}, {"status", 2}, {"created", t}},
                     QJsonObject{{"stockinventory_id", 2}, {"location_id", 2}, {"status", 2}, {"created", t}}})
                 .value("result").toString(),
             QString("success"));
    QVERIFY(copyServer());
    m_keeperProduct = scalar("SELECT product_id FROM products WHERE title='Keeper''s Own'").toLongLong();
    m_check[1] = scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE location_id=1").toLongLong();
    m_check[2] = scalar("SELECT MAX(stockinventory_id) FROM stockinventory WHERE location_id=2").toLongLong();
    QVERIFY(m_keeperProduct > 0 && m_check[1] > 0 && m_check[2] > 0);
}

void TestDevServerStrict::keyPagesHandOutEveryRowOnce()
{
    // Everything before this second is older than the rows paged here.
    QTest::qWait(1100);
    const QString since = nowText();
    QJsonArray rows;
    for (int i = 1; i <= 700; ++i)
        rows.append(QJsonObject{{"brand_id", 500000 + i}, {"title", QStringLiteral("Paged %1").arg(i)}, {"created", since}});
    QCOMPARE(upload("demo", "brands", rows).value("result").toString(), QString("success"));

    QJsonObject m = message("demo");
    m.insert("lastsyncdate", since);
    const QJsonObject sync = post("syncapi/getsync", m);
    QCOMPARE(sync.value("dbtotals").toObject().value("brands").toInt(), 700);
    QStringList pages;
    for (const QJsonValue &page : sync.value("dbrequests").toArray()) {
        if (page.toString().contains("/brands/"))
            pages << page.toString();
    }
    QCOMPARE(pages.size(), 2);

    static const QRegularExpression key("VALUES \\((\\d+),");
    QList<qint64> seen;
    auto fetch = [&](const QString &page) {
        for (const QJsonValue &s : post(page, m).value("dbdata").toArray())
            seen << key.match(s.toString()).captured(1).toLongLong();
    };
    fetch(pages[0]);
    QCOMPARE(seen.size(), 500);
    // While the device pages: an older brand changes (it joins the changed
    // rows ahead of the page boundary) and new brands arrive.
    const qint64 older = scalar("SELECT MIN(brand_id) FROM brands").toLongLong();
    QCOMPARE(upload("demo", "brands",
                    {QJsonObject{{"brand_id", older}, {"title", "Renamed While Paging"},
                                 {"created", scalar(QStringLiteral("SELECT created FROM brands WHERE brand_id=%1")
                                                        .arg(older)).toString()}},
                     QJsonObject{{"brand_id", 600000}, {"title", "Arrived While Paging"}, {"created", nowText()}}})
                 .value("result").toString(),
             QString("success"));
    fetch(pages[1]);

    QVERIFY(copyServer());
    QSet<qint64> expected;
    QSqlQuery q(QSqlDatabase::database("copy"));
    QVERIFY(q.exec("SELECT brand_id FROM brands WHERE title LIKE 'Paged %'"));
    while (q.next())
        expected << q.value(0).toLongLong();
    QCOMPARE(expected.size(), 700);
    const QSet<qint64> distinct(seen.begin(), seen.end());
    QCOMPARE(seen.size(), distinct.size()); // no row twice
    QCOMPARE(distinct, expected);           // and none missing
    // What changed while paging comes with the next synchronisation.
    const QJsonObject next = post("syncapi/getsync", m);
    QCOMPARE(next.value("dbtotals").toObject().value("brands").toInt(), 702);
}

void TestDevServerStrict::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("allowed");

    // demo: every section "write". clerk: "read" everywhere, locations
    // "restrictedread" inside location 1 and store group 1. keeper: products
    // and locations "restrictedwrite" inside location 2, stock checks "write".
    struct Case
    {
        const char *action;
        bool demo, clerk, keeper;
    };
    const Case cases[] = {
        {"new brand", true, false, false},
        {"edit the keeper's product", true, false, true},
        {"edit another's product", true, false, false},
        {"new area at location 2", true, false, true},
        {"new area at location 1", true, false, false},
        {"new stock set row", true, false, true},
        {"finish scan at location 2 without a device", true, false, true},
        {"finish scan at location 1 without a device", true, false, false},
        {"e-mail a stock count of location 1", true, true, false},
    };
    for (const Case &c : cases) {
        QTest::addRow("demo: %s", c.action) << "demo" << c.action << c.demo;
        QTest::addRow("clerk: %s", c.action) << "clerk" << c.action << c.clerk;
        QTest::addRow("keeper: %s", c.action) << "keeper" << c.action << c.keeper;
    }
}

void TestDevServerStrict::rights()
{
    QFETCH(QString, user);
    QFETCH(QString, action);
    QFETCH(bool, allowed);

    const QString t = nowText();
    auto edit = [&](qint64 product) {
        const QString created = scalar(QStringLiteral("SELECT created FROM products WHERE product_id=%1").arg(product)).toString();
        return upload(user, "products", {QJsonObject{{"product_id", product}, {"title", "Edited by " + user},
                                                     {"created", created}, {"modified", t}}});
    };
    auto added = [&](const QString &table, QJsonObject row) {
        // A device id no server row has: the row is new, never an edit.
        static qint64 localId = 700000;
        row.insert(table == "quantities" ? "quantity_id" : table == "areas" ? "area_id" : "brand_id", ++localId);
        const int before = m_srv.rowCount(table);
        const QJsonObject reply = upload(user, table, {row});
        // A refused upload stores nothing.
        const int after = m_srv.rowCount(table);
        return reply.value("result").toString() == "success" ? (after == before + 1 ? reply : QJsonObject())
                                                             : (after == before ? reply : QJsonObject());
    };
    auto step = [&](qint64 check, const QString &what, QJsonObject extra = {}) {
        QJsonObject m = message(user);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        return post(QStringLiteral("syncapi/stockcount/%1/%2").arg(check).arg(what), m);
    };

    QJsonObject reply;
    if (action == "new brand")
        reply = added("brands", {{"title", "Brand of " + user}, {"created", t}});
    else if (action == "edit the keeper's product")
        reply = edit(m_keeperProduct);
    else if (action == "edit another's product")
        reply = edit(scalar("SELECT MIN(product_id) FROM products").toLongLong());
    else if (action.startsWith("new area at location "))
        reply = added("areas", {{"location_id", action.right(1).toInt()}, {"title", "Area"}, {"created", t}});
    else if (action == "new stock set row")
        reply = added("quantities", {{"owner", "location"}, {"created", t}});
    else if (action.startsWith("finish scan at location "))
        reply = step(m_check[action.mid(24, 1).toInt()], "finishscan1");
    else if (action == "e-mail a stock count of location 1")
        reply = step(m_check[1], "email", {{"email", "shop@example.com"}});
    QVERIFY2(!reply.isEmpty(), "no reply, or the server's rows did not match its answer");

    const bool success = reply.value("result").toString() == "success";
    QVERIFY2(success == allowed, qPrintable(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    if (!allowed) {
        QVERIFY(!reply.contains("rowsprocessed") && !reply.contains("todelete"));
        QVERIFY2(reply.value("errormsg").toString().contains(QRegularExpression("right|access")),
                 qPrintable(reply.value("errormsg").toString()));
    }
}

void TestDevServerStrict::failedCommitIsAnError_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withheld");
    QTest::newRow("upload page") << "syncapi/syncupload/" << "rowsprocessed";
    QTest::newRow("completion") << "syncapi/synccomplete/" << "todelete";
}

void TestDevServerStrict::failedCommitIsAnError()
{
    QFETCH(QString, path);
    QFETCH(QString, withheld);
    QVERIFY(m_srv.resetFailures());
    QVERIFY(m_srv.fail(DevServerProcess::FailCommit, path));
    const int before = m_srv.rowCount("brands");
    const QJsonObject reply = upload("demo", "brands", {QJsonObject{{"brand_id", 5}, {"title", "Never Stored"},
                                                                    {"created", nowText()}}});
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QVERIFY2(reply.value("errormsg").toString().contains("could not store"), qPrintable(reply.value("errormsg").toString()));
    QVERIFY(!reply.contains(withheld));
    if (path.endsWith("syncupload/"))
        QCOMPARE(m_srv.rowCount("brands"), before);
}

void TestDevServerStrict::refusedRowsAreNotProcessed()
{
    // An entry that is not a row is never stored, so it is not confirmed.
    QJsonObject first = message("demo");
    first.insert("dbtotals", QJsonObject{{"brands", 2}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = message("demo");
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray{"not a row", QJsonObject{{"brand_id", 6}, {"title", "Kept"},
                                                                                          {"created", nowText()}}}}});
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("rowsprocessed").toObject(),
             (QJsonObject{{"brands", 1}}));
    // A table the server does not take is refused, not confirmed.
    page.insert("syncdata", QJsonObject{{"users", QJsonArray{QJsonObject{{"user_id", 1}, {"name", "Taken Over"}}}}});
    const QJsonObject reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QVERIFY(!reply.contains("rowsprocessed"));
}

void TestDevServerStrict::routesNeedCredentials_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    const QByteArray multipart = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                                 "Content-Type: text/plain\r\n\r\nhello\r\n--XyZ--\r\n";
    QTest::newRow("media upload") << QByteArray("POST") << "imagecache/abc123/products/" << multipart;
    QTest::newRow("media list") << QByteArray("GET") << "imagecache/abc123/" << QByteArray();
    QTest::newRow("media file") << QByteArray("GET") << "imagecache/abc123/products/source/a.txt" << QByteArray();
    QTest::newRow("media existence")
        << QByteArray("GET") << QStringLiteral("fileexists/abc123/products/%1/5/a.txt").arg(md5("hello")) << QByteArray();
    QTest::newRow("catalogue") << QByteArray("GET") << "catalogaccess.php?searchstring=Model" << QByteArray();
    QTest::newRow("schema") << QByteArray("GET") << "schema" << QByteArray();
}

void TestDevServerStrict::routesNeedCredentials()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (method == "POST")
        headers << qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=XyZ"));

    QByteArray reply;
    QCOMPARE(m_srv.request(method, path, body, &reply, headers), 401);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("errormsg").toString(), QString("Incorrect username or password"));
    QCOMPARE(m_srv.request(method, path, body, &reply, headers + decltype(headers){{"Authorization", basic("demo", "clerk")}}),
             401);
    QCOMPARE(m_srv.request(method, path, body, &reply, headers + decltype(headers){{"Authorization", basic("clerk", "clerk")}}),
             200);
    QVERIFY(!reply.isEmpty());
}

void TestDevServerStrict::controlRoutesNeedTheTestFlag()
{
    QTemporaryDir dir;
    DevServerProcess plain;
    plain.setTestControl(false);
    QVERIFY2(plain.start(dir.path(), {"--demo-products", "5"}), qPrintable(plain.errorString()));
    for (const QString &path : {"__control/requests", "__control/outbox", "__control/fail"})
        QCOMPARE(plain.request("GET", path, QByteArray()), 404);
    QCOMPARE(plain.request("POST", "__control/fail", R"({"mode":"error"})"), 404);
    QCOMPARE(plain.request("POST", "__control/shutdown", QByteArray()), 404);
    QVERIFY(plain.isRunning());
    QByteArray reply;
    QCOMPARE(plain.request("POST", "syncapi/login", QJsonDocument(message("demo")).toJson(), &reply), 200);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("result").toString(), QString("success"));
    // The tests' own server has them.
    QCOMPARE(m_srv.request("GET", "__control/requests", QByteArray()), 200);
}

void TestDevServerStrict::inflatedRequestIsCapped_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errormsg");
    QTest::newRow("Content-Encoding gzip") << "syncapi/login" << true << 413 << "larger than";
    QTest::newRow("gzip without the header") << "syncapi/login" << false << 413 << "larger than";
    QTest::newRow("single message") << "" << true << 413 << "larger than";
    // The upload route gets its body from the HTTP layer: no compressed bodies.
    QTest::newRow("media upload") << "imagecache/abc123/products/" << true << 415 << "not accepted";
}

void TestDevServerStrict::inflatedRequestIsCapped()
{
    QFETCH(QString, path);
    QFETCH(bool, announced);
    QFETCH(int, status);
    QFETCH(QString, errormsg);
    // Well above the cap, yet a small body on the wire.
    static const QByteArray bomb = gzippedZeros(300ll * 1024 * 1024);
    QVERIFY(bomb.size() < 4 * 1024 * 1024);
    QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", basic("demo", "demo")}};
    if (announced)
        headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
    QByteArray reply;
    QCOMPARE(m_srv.request("POST", path, bomb, &reply, headers), status);
    QVERIFY2(QJsonDocument::fromJson(reply).object().value("errormsg").toString().contains(errormsg), reply.constData());
    // The server goes on serving.
    QCOMPARE(m_srv.request("POST", "syncapi/login", QJsonDocument(message("demo")).toJson(), &reply), 200);
}

RAVEL_TEST_MAIN(TestDevServerStrict)
#include "tst_strict.moc"
