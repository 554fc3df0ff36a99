// The local Ravel server refuses what a real one would: writes beyond the
// user's rights, routes without credentials, test-only routes in a normal
// run, bodies that inflate past the cap or, all together, past the budget;
// a failed commit is an error; pages fixed by key hand out every row once
// while rows change.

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
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <thread>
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

// A user's media folder, named as the device names it.
QString mediaFolder(const QString &user)
{
    return md5((user.toLower() + "+wimbrPEAT").toUtf8());
}

QByteArray multipart(const QByteArray &name, const QByteArray &content)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name
           + "\"\r\nContent-Type: text/plain\r\n\r\n" + content + "\r\n--XyZ--\r\n";
}

// A request whose body is sent in chunks, as the test decides when.
class ChunkedRequest
{
public:
    ChunkedRequest(int port, const QString &path, const QList<QByteArray> &headers, const QByteArray &method = "POST")
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        if (!m_socket.waitForConnected(5000))
            return;
        QByteArray head = method + " /" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Transfer-Encoding: chunked\r\n";
        for (const QByteArray &h : headers)
            head += h + "\r\n";
        m_socket.write(head + "\r\n");
    }
    bool send(const QByteArray &data)
    {
        for (int from = 0; from < data.size(); from += 65536) {
            const QByteArray piece = data.mid(from, 65536);
            m_socket.write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            while (m_socket.bytesToWrite() > 0) {
                if (!m_socket.waitForBytesWritten(30000))
                    return false;
            }
        }
        return true;
    }
    // Ends the body; the status of the answer (0 when none), its body in *reply.
    int finish(QByteArray *reply = nullptr)
    {
        m_socket.write("0\r\n\r\n");
        m_socket.waitForBytesWritten(5000);
        return answer(reply);
    }
    // The answer to a body the server stopped reading.
    int answer(QByteArray *reply = nullptr)
    {
        QByteArray response;
        while (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.waitForReadyRead(30000))
            response += m_socket.readAll();
        response += m_socket.readAll();
        const int end = response.indexOf("\r\n\r\n");
        if (reply)
            *reply = end < 0 ? QByteArray() : response.mid(end + 4);
        const QList<QByteArray> status = response.left(response.indexOf("\r\n")).split(' ');
        return status.size() > 1 ? status[1].toInt() : 0;
    }

private:
    QTcpSocket m_socket;
};

QJsonObject budget(DevServerProcess &srv)
{
    QByteArray reply;
    srv.request("GET", "__control/budget", QByteArray(), &reply);
    return QJsonDocument::fromJson(reply).object();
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
    void bodiesShareOneBudget();
    void bodyOfUnknownLengthIsRefusedWhereNotRead();
    void credentialsAreReadBeforeParsing_data();
    void credentialsAreReadBeforeParsing();
    void heldConnectionsDoNotStarveRequests();

private:
    QJsonObject post(const QString &path, const QJsonObject &message);
    // A message of the user's own device (one that has the server's rows);
    // device 0: a message without a device.
    QJsonObject message(const QString &user, qint64 device = -1) const;
    // One upload of one row as a device sends it; the reply of its page
    // (or of its completion when the page was accepted).
    QJsonObject upload(const QString &user, const QString &table, const QJsonArray &rows, qint64 device = -1);
    // The reply of a quick-scan route called with the user's access token.
    QJsonObject rest(const QString &user, const QByteArray &method, const QString &path,
                     const QJsonObject &body = QJsonObject());
    QVariant scalar(const QString &sql);
    bool copyServer();

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    qint64 m_keeperProduct = 0;
    qint64 m_check[3] = {0, 0, 0}; // stock checks at locations 1 and 2
    qint64 m_set[4] = {0, 0, 0, 0}; // the stock sets of locations 1 to 3
    qint64 m_area[3] = {0, 0, 0};  // an area at each of locations 1 and 2
    // Checks at location 2 an administrator stored naming location 1's
    // stock, or an area of location 1.
    qint64 m_foreignSetCheck = 0;
    qint64 m_foreignAreaCheck = 0;
    QHash<QString, qint64> m_devices;
    // Per user, stock checks of their own to cancel or move.
    QHash<QString, qint64> m_spareCheck;
    // A stock check of areas at location 1, and its row naming an area of
    // location 2.
    qint64 m_areaCheck = 0;
    qint64 m_checkArea = 0;
    qint64 m_scan[4] = {0, 0, 0, 0}; // a quick scan at each of locations 1 to 3
    QHash<QString, QByteArray> m_tokens;
};

QJsonObject TestDevServerStrict::post(const QString &path, const QJsonObject &message)
{
    QByteArray body;
    m_srv.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
    return QJsonDocument::fromJson(body).object();
}

QJsonObject TestDevServerStrict::message(const QString &user, qint64 device) const
{
    return QJsonObject{{"username", user}, {"password", user}, {"device_id", device < 0 ? m_devices.value(user) : device},
                       {"lastsyncdate", "2020-01-01 00:00:00"}, {"thissyncdate", nowText()}};
}

QJsonObject TestDevServerStrict::upload(const QString &user, const QString &table, const QJsonArray &rows, qint64 device)
{
    QJsonObject first = message(user, device);
    first.insert("dbtotals", QJsonObject{{table, rows.size()}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = message(user, device);
    page.insert("syncdata", QJsonObject{{table, rows}});
    const QJsonObject reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    if (reply.value("result").toString() != "success")
        return reply;
    return post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message(user, device));
}

QJsonObject TestDevServerStrict::rest(const QString &user, const QByteArray &method, const QString &path,
                                      const QJsonObject &body)
{
    if (!m_tokens.contains(user)) {
        const QByteArray form = "grant_type=password&username=" + user.toUtf8() + "&password=" + user.toUtf8()
                                + "&client_id=" + DevServerProcess::OAuthClientId
                                + "&client_secret=" + DevServerProcess::OAuthClientSecret;
        QByteArray reply;
        m_srv.request("POST", "api/oauth/token", form, &reply, {{"Content-Type", "application/x-www-form-urlencoded"}});
        m_tokens.insert(user, QJsonDocument::fromJson(reply).object().value("access_token").toString().toUtf8());
    }
    QByteArray answer;
    m_srv.request(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(), &answer,
                  {{"Authorization", "Bearer " + m_tokens.value(user)}, {"Content-Type", "application/json"}});
    return QJsonDocument::fromJson(answer).object();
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
    // A product the keeper created, a stock check at each shop and, per
    // user, a check at each shop to cancel or move.
    const QString t = nowText();
    QCOMPARE(upload("demo", "products", {QJsonObject{{"product_id", 1}, {"title", "Keeper's Own"}, {"created", t},
                                                     {"modified", t}}})
                 .value("result").toString(),
             QString("success"));
    // Stored under demo's name: made the keeper's as an administrator would.
    QVERIFY(m_srv.storeExec("UPDATE products SET createdby=3 WHERE title='Keeper''s Own'"));
    QJsonArray checks{QJsonObject{{"stockinventory_id", 1}, {"location_id", 1}, {"status", 2}, {"created", t}},
                      QJsonObject{{"stockinventory_id", 2}, {"location_id", 2}, {"status", 2}, {"created", t}}};
    const QStringList users{"demo", "clerk", "keeper"};
    for (int i = 0; i < users.size(); ++i) {
        for (int location : {1, 2}) {
            checks.append(QJsonObject{{"stockinventory_id", 10 + 2 * i + location}, {"location_id", location},
                                      {"status", 2}, {"created", QStringLiteral("2021-01-1%1 00:00:0%2").arg(i).arg(location)}});
        }
    }
    QCOMPARE(upload("demo", "stockinventory", checks).value("result").toString(), QString("success"));
    QVERIFY(copyServer());
    m_keeperProduct = scalar("SELECT product_id FROM products WHERE title='Keeper''s Own'").toLongLong();
    for (int location : {1, 2}) {
        m_check[location] = scalar(QStringLiteral("SELECT MAX(stockinventory_id) FROM stockinventory WHERE "
                                                  "location_id=%1 AND created='%2'").arg(location).arg(t)).toLongLong();
        m_set[location] = scalar(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=%1").arg(location))
                              .toLongLong();
        m_area[location] = scalar(QStringLiteral("SELECT MIN(area_id) FROM areas WHERE location_id=%1").arg(location))
                               .toLongLong();
        QVERIFY(m_check[location] > 0 && m_set[location] > 0 && m_area[location] > 0);
    }
    m_set[3] = scalar("SELECT quantity_id FROM locations WHERE location_id=3").toLongLong();
    QVERIFY(m_set[3] > 0);
    QCOMPARE(upload("demo", "stockinventory",
                    {QJsonObject{{"stockinventory_id", 1}, {"location_id", 2}, {"status", 5}, {"confirmedquantity_id", m_set[1]},
                                 {"created", "2021-02-01 00:00:01"}},
                     QJsonObject{{"stockinventory_id", 2}, {"location_id", 2}, {"status", 7}, {"area_id", m_area[1]},
                                 {"confirmedquantity_id", m_set[2]}, {"created", "2021-02-01 00:00:02"}}})
                 .value("result").toString(),
             QString("success"));
    m_foreignSetCheck = m_srv.storeRows("SELECT stockinventory_id FROM stockinventory WHERE created='2021-02-01 00:00:01'")
                            .value(0).toLongLong();
    m_foreignAreaCheck = m_srv.storeRows("SELECT stockinventory_id FROM stockinventory WHERE created='2021-02-01 00:00:02'")
                             .value(0).toLongLong();
    QVERIFY(m_foreignSetCheck > 0 && m_foreignAreaCheck > 0);
    QVERIFY(m_keeperProduct > 0);
    QCOMPARE(upload("demo", "stockchecks", {QJsonObject{{"stockcheck_id", 1}, {"location_id", 1}, {"title", "Areas"},
                                                        {"created", "2021-03-01 00:00:01"}}})
                 .value("result").toString(),
             QString("success"));
    m_areaCheck = m_srv.storeRows("SELECT stockcheck_id FROM stockchecks WHERE created='2021-03-01 00:00:01'")
                      .value(0).toLongLong();
    QVERIFY(m_areaCheck > 0);
    QCOMPARE(upload("demo", "stockcheckareas", {QJsonObject{{"stockcheckarea_id", 1}, {"stockcheck_id", m_areaCheck},
                                                            {"area_id", m_area[2]}, {"created", "2021-03-01 00:00:02"}}})
                 .value("result").toString(),
             QString("success"));
    m_checkArea = m_srv.storeRows("SELECT stockcheckarea_id FROM stockcheckareas WHERE created='2021-03-01 00:00:02'")
                      .value(0).toLongLong();
    QVERIFY(m_checkArea > 0);
    for (int location : {1, 2, 3}) {
        const QJsonObject data{{"products", QJsonArray{QJsonObject{{"product_id", 1}, {"quantity", 1}}}},
                               {"epcs", QJsonArray{}}, {"note", "Shelf"}, {"location_id", location}};
        m_scan[location] = rest("demo", "POST", "api/quickscan", {{"data", data}}).value("quickscan_id").toVariant()
                               .toLongLong();
        QVERIFY(m_scan[location] > 0);
    }
    // A custom-field value of a product the keeper did not create.
    QCOMPARE(upload("demo", "productfieldproducts",
                    {QJsonObject{{"productfieldproduct_id", 1},
                                 {"product_id", scalar("SELECT MIN(product_id) FROM products").toLongLong()},
                                 {"productfieldvalue_id", 1}, {"created", "2021-03-01 00:00:03"}}})
                 .value("result").toString(),
             QString("success"));
    // Each user works on a device of their own that holds the server's rows.
    for (const QString &user : users) {
        QJsonObject login = message(user, 0);
        login.insert("device_title", user);
        const qint64 device = post("syncapi/login", login).value("device_id").toVariant().toLongLong();
        QVERIFY(device > 0);
        m_devices.insert(user, device);
        const QJsonObject schema = post("syncapi/getschema", message(user));
        for (const QJsonValue &page : schema.value("dbrequests").toArray())
            QCOMPARE(post(page.toString(), message(user)).value("result").toString(), QString("success"));
    }
    // The spare checks, by their stamps.
    for (int i = 0; i < users.size(); ++i) {
        for (int location : {1, 2}) {
            const qint64 id = scalar(QStringLiteral("SELECT stockinventory_id FROM stockinventory WHERE "
                                                    "created='2021-01-1%1 00:00:0%2'").arg(i).arg(location)).toLongLong();
            QVERIFY(id > 0);
            m_spareCheck.insert(users[i] + QString::number(location), id);
        }
    }
    // A file in demo's media folder.
    QCOMPARE(m_srv.request("POST", QStringLiteral("imagecache/%1/products/").arg(mediaFolder("demo")),
                           multipart("existing.txt", "original"), nullptr,
                           {{"Content-Type", "multipart/form-data; boundary=XyZ"}, {"Authorization", basic("demo", "demo")}}),
             200);
}

void TestDevServerStrict::keyPagesHandOutEveryRowOnce()
{
    // Everything before this second is older than the rows paged here:
    // the clock moves on to the next second first.
    const QString earlier = nowText();
    QTRY_VERIFY(nowText() != earlier);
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
        {"new stock row in location 1's stock", true, false, false},
        {"new stock row in location 2's stock", true, false, true},
        {"new tag in location 1's stock", true, false, false},
        {"edit a stock row of location 1, leaving out its set", true, false, false},
        {"cancel a check of location 1, leaving out its location", true, false, false},
        {"move a check of location 1 to location 2", true, false, false},
        {"move a check of location 2 to location 1", true, false, true}, // the keeper's stays at 2
        {"upload media into the own folder", true, false, true},
        {"upload media into demo's folder", true, false, false},
        {"replace a file in demo's folder", true, false, false},
        // Stock sets and areas a row names belong to a location the user
        // may write; the steps write only sets of the check's own location.
        {"check at location 2 naming location 1's stock", true, false, false},
        {"check at location 2 naming location 2's stock", true, false, true},
        {"check at location 2 naming an area of location 1", true, false, false},
        {"point location 2's stock at location 1's set", true, false, false},
        {"point an area of location 2 at location 1's set", true, false, false},
        {"merge scans of a check at location 2 naming location 1's stock", false, false, false},
        {"apply a check at location 2 naming an area of location 1", false, false, false},
        // A device writes its own row; a move needs access to the location.
        {"rename the own device", true, true, true},
        {"move the own device to location 3", true, false, false},
        {"rename device 1", false, false, false},
        {"move device 1 to location 3 by a clean copy after logging in on it", true, false, false},
        // A user's own login on a device holds it for them whoever logged
        // in on it since (demo's, clerk's in the case above); a login under
        // an unknown id registers the device anew.
        {"rename device 1 by a clean copy", true, false, false},
        {"rename device 1 by an upload claiming its id", true, false, false},
        {"the own device's row as the program sends it", true, true, true},
        {"log in under a new device id and send its row", true, true, true},
        // An area row of a stock check belongs to the check's location too.
        {"add an area of location 2 to location 1's stock check", true, false, false},
        {"retire an area row of location 1's stock check", true, false, false},
        // A row's owner is tested as stored and as uploaded, in every table
        // that has one.
        {"move a price of another's product to the keeper's product", true, false, false},
        {"move a custom-field value of another's product to the keeper's product", true, false, false},
        {"with the right to write tags, move a tagged item of location 3 to the own location", true, false, false},
        {"with the right to write tags, move a tag of location 3's stock to an area of the own location", true, false,
         false},
        {"with the right to write tags, move a stock row of location 3's stock to an area of the own location", true,
         false, false},
        // A store group's members decide whom its filter lets in.
        {"put location 2 into store group 1", true, false, false},
        // Quick scans: read with access to the location, stored or mailed
        // with the right to write there.
        {"list location 3's quick scans", true, false, false},
        {"list every location's quick scans", true, true, true},
        {"read location 1's quick scan", true, true, false},
        {"read location 3's quick scan", true, false, false},
        {"store a quick scan at location 1", true, false, false},
        {"store a quick scan at location 2", true, false, true},
        {"store a quick scan at location 3", true, false, false},
        {"mail location 2's quick scan", true, false, true},
        {"mail location 3's quick scan", true, false, false},
        // The login of a user who may read where the device stands holds
        // it, but a rename needs the user's own registration or "write" in
        // locations there.
        {"rename device 1 by a clean copy after logging in on it", true, false, false},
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
        row.insert(m_srv.storeRows(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk=1").arg(table))
                       .value(0),
                   ++localId);
        const int before = m_srv.rowCount(table);
        const QJsonObject reply = upload(user, table, {row});
        // A refused upload stores nothing.
        const int after = m_srv.rowCount(table);
        return reply.value("result").toString() == "success" ? (after == before + 1 ? reply : QJsonObject())
                                                             : (after == before ? reply : QJsonObject());
    };
    auto edited = [&](const QString &table, const QJsonObject &row) {
        // A row the device has: changed in place, never added.
        const int before = m_srv.rowCount(table);
        const QJsonObject reply = upload(user, table, {row});
        return m_srv.rowCount(table) == before ? reply : QJsonObject();
    };
    auto check = [&](const QString &key) {
        const qint64 id = m_spareCheck.value(key);
        return QJsonObject{{"stockinventory_id", id},
                           {"created", scalar(QStringLiteral("SELECT created FROM stockinventory WHERE "
                                                             "stockinventory_id=%1").arg(id)).toString()}};
    };
    auto media = [&](const QString &owner, const QByteArray &name) {
        QByteArray body;
        m_srv.request("POST", QStringLiteral("imagecache/%1/products/").arg(mediaFolder(owner)),
                      multipart(name, "from " + user.toUtf8()), &body,
                      {{"Content-Type", "multipart/form-data; boundary=XyZ"},
                       {"Authorization", basic(user.toUtf8(), user.toUtf8())}});
        return QJsonDocument::fromJson(body).object();
    };
    auto step = [&](qint64 check, const QString &what, QJsonObject extra = {}) {
        QJsonObject m = message(user, 0);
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
    else if (action.startsWith("new stock row in location "))
        reply = added("quantityproducts", {{"quantity_id", m_set[action.mid(26, 1).toInt()]}, {"product_id", 1},
                                           {"total", 999}, {"untagged", 999}, {"created", t}});
    else if (action == "new tag in location 1's stock")
        reply = added("quantitytags", {{"quantity_id", m_set[1]}, {"productinstance_id", 1}, {"created", t}});
    else if (action == "edit a stock row of location 1, leaving out its set") {
        const qint64 row = scalar(QStringLiteral("SELECT MIN(quantityproduct_id) FROM quantityproducts WHERE "
                                                 "quantity_id=%1").arg(m_set[1])).toLongLong();
        reply = edited("quantityproducts",
                       {{"quantityproduct_id", row}, {"total", 999},
                        {"created", scalar(QStringLiteral("SELECT created FROM quantityproducts WHERE "
                                                          "quantityproduct_id=%1").arg(row)).toString()}});
    } else if (action == "cancel a check of location 1, leaving out its location") {
        QJsonObject row = check(user + "1");
        row.insert("status", 0);
        reply = edited("stockinventory", row);
    } else if (action.startsWith("move a check of location ")) {
        const int from = action.mid(25, 1).toInt();
        const int to = action.right(1).toInt();
        QJsonObject row = check(user + QString::number(from));
        row.insert("location_id", to);
        reply = edited("stockinventory", row);
        // Moved only by a user who may write at both locations.
        if (reply.value("result").toString() == "success") {
            QCOMPARE(m_srv.storeRows("SELECT location_id FROM stockinventory WHERE stockinventory_id=?",
                                     {row.value("stockinventory_id").toVariant()}),
                     QStringList{QString::number(user == "demo" ? to : from)});
        }
    } else if (action == "upload media into the own folder")
        reply = media(user, "own-" + user.toUtf8() + ".txt");
    else if (action == "upload media into demo's folder")
        reply = media("demo", "visit-" + user.toUtf8() + ".txt");
    else if (action == "replace a file in demo's folder") {
        reply = media("demo", "existing.txt");
        // The file stays as it was; a new content takes a name of its own.
        QByteArray content;
        QCOMPARE(m_srv.request("GET", QStringLiteral("imagecache/%1/products/source/existing.txt").arg(mediaFolder("demo")),
                               QByteArray(), &content, {{"Authorization", basic("demo", "demo")}}),
                 200);
        QCOMPARE(content, QByteArray("original"));
        if (reply.value("result").toString() == "success")
            QVERIFY(reply.value("success").toObject().value("filename").toString() != "ravel://products/source/existing.txt");
    }
    else if (action.startsWith("check at location 2 naming ")) {
        QJsonObject row{{"location_id", 2}, {"status", 7}, {"created", t}};
        if (action.endsWith("an area of location 1"))
            row.insert("area_id", m_area[1]);
        else
            row.insert("confirmedquantity_id", m_set[action.contains("location 1's") ? 1 : 2]);
        reply = added("stockinventory", row);
    } else if (action == "point location 2's stock at location 1's set") {
        reply = edited("locations", {{"location_id", 2}, {"quantity_id", m_set[1]},
                                     {"created", scalar("SELECT created FROM locations WHERE location_id=2").toString()}});
        if (reply.value("result").toString() == "success") // as it was for the rows after this one
            QCOMPARE(upload("demo", "locations", {QJsonObject{{"location_id", 2}, {"quantity_id", m_set[2]},
                                                              {"created", scalar("SELECT created FROM locations WHERE "
                                                                                 "location_id=2").toString()}}})
                         .value("result").toString(),
                     QString("success"));
    } else if (action == "point an area of location 2 at location 1's set") {
        const qint64 area = scalar("SELECT MIN(area_id) FROM areas WHERE location_id=2").toLongLong();
        const QString created = scalar(QStringLiteral("SELECT created FROM areas WHERE area_id=%1").arg(area)).toString();
        const qint64 actual = scalar(QStringLiteral("SELECT actualquantity_id FROM areas WHERE area_id=%1").arg(area)).toLongLong();
        reply = edited("areas", {{"area_id", area}, {"location_id", 2}, {"actualquantity_id", m_set[1]}, {"created", created}});
        if (reply.value("result").toString() == "success")
            QCOMPARE(upload("demo", "areas", {QJsonObject{{"area_id", area}, {"actualquantity_id", actual}, {"created", created}}})
                         .value("result").toString(),
                     QString("success"));
    } else if (action.startsWith("merge scans of ") || action.startsWith("apply a check ")) {
        // The check as an administrator may store it; the step still
        // leaves the other location's stock alone.
        const bool merge = action.startsWith("merge");
        const QStringList stockBefore = m_srv.storeRows("SELECT IFNULL(SUM(total),0) FROM quantityproducts "
                                                        "WHERE quantity_id=?", {m_set[1]});
        const QStringList areaBefore = m_srv.storeRows("SELECT IFNULL(SUM(q.total),0) FROM quantityproducts q JOIN "
                                                       "areas a ON a.actualquantity_id=q.quantity_id WHERE a.area_id=?",
                                                       {m_area[1]});
        reply = step(merge ? m_foreignSetCheck : m_foreignAreaCheck, merge ? "mergescans" : "updatelocation");
        QCOMPARE(m_srv.storeRows("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=?", {m_set[1]}),
                 stockBefore);
        QCOMPARE(m_srv.storeRows("SELECT IFNULL(SUM(q.total),0) FROM quantityproducts q JOIN areas a ON "
                                 "a.actualquantity_id=q.quantity_id WHERE a.area_id=?", {m_area[1]}),
                 areaBefore);
    } else if (action.endsWith("the own device") || action.startsWith("move the own device")) {
        const qint64 device = m_devices.value(user);
        const QString created = scalar(QStringLiteral("SELECT created FROM devices WHERE device_id=%1").arg(device)).toString();
        QJsonObject row{{"device_id", device}, {"created", created}};
        if (action.startsWith("rename"))
            row.insert("title", "Renamed by " + user);
        else
            row.insert("location_id", 3);
        reply = edited("devices", row);
        if (reply.value("result").toString() == "success" && action.startsWith("move")) {
            QCOMPARE(m_srv.storeRows("SELECT location_id FROM devices WHERE device_id=?", {device}), QStringList{"3"});
            row.insert("location_id", 0);
            QCOMPARE(edited("devices", row).value("result").toString(), QString("success"));
        }
    } else if (action == "rename device 1") {
        reply = edited("devices", {{"device_id", 1}, {"title", "Renamed by " + user}, {"status", 1},
                                   {"created", scalar("SELECT created FROM devices WHERE device_id=1").toString()}});
    } else if (action == "move device 1 to location 3 by a clean copy after logging in on it") {
        QJsonObject m = message(user, 1);
        post("syncapi/login", m);
        m.insert("task", "clean_copy");
        m.insert("location_id", 3);
        reply = post("", m);
        reply.remove("dbdata");
        QCOMPARE(m_srv.storeRows("SELECT location_id FROM devices WHERE device_id=1"),
                 QStringList{reply.value("result").toString() == "success" ? "3" : "1"});
        m.insert("location_id", 1);
        if (reply.value("result").toString() == "success")
            QCOMPARE(post("", m).value("result").toString(), QString("success"));
    } else if (action.startsWith("rename device 1 by ")) {
        const QString title = "Renamed by " + user;
        if (action.endsWith("upload claiming its id")) {
            reply = upload(user, "devices", {QJsonObject{{"device_id", 1}, {"title", title},
                                                         {"created", scalar("SELECT created FROM devices WHERE "
                                                                            "device_id=1").toString()}}},
                           1);
        } else {
            QJsonObject m = message(user, 1);
            // The keeper may not read where it stands: no login there.
            if (action.endsWith("after logging in on it"))
                QCOMPARE(post("syncapi/login", m).value("device_id").toInt(), user == "keeper" ? 0 : 1);
            m.insert("task", "clean_copy");
            m.insert("device_title", title);
            reply = post("", m);
            reply.remove("dbdata");
            reply.remove("dbschema");
        }
        const bool renamed = reply.value("result").toString() == "success";
        QCOMPARE(m_srv.storeRows("SELECT title FROM devices WHERE device_id=1"),
                 QStringList{renamed ? title : QString("Demo Counter PC")});
        if (renamed)
            QVERIFY(m_srv.storeExec("UPDATE devices SET title='Demo Counter PC' WHERE device_id=1"));
    } else if (action == "the own device's row as the program sends it") {
        const qint64 device = m_devices.value(user);
        const QString user_id = m_srv.storeRows("SELECT user_id FROM srv_credentials WHERE username=?", {user}).value(0);
        // It moves to a location the user may read, read-only as the clerk is.
        const int home = user == "keeper" ? 2 : 1;
        const QJsonObject row{{"device_id", device}, {"location_id", home}, {"title", "Counter of " + user},
                              {"version_app", 1400}, {"version_schema", 12}, {"syncs", 7}, {"lastsync", t},
                              {"status", 0},
                              {"created", scalar(QStringLiteral("SELECT created FROM devices WHERE device_id=%1")
                                                     .arg(device)).toString()},
                              {"createdby", user_id.toInt()}, {"modified", t}, {"modifiedby", user_id.toInt()}};
        reply = edited("devices", row);
        if (reply.value("result").toString() == "success") {
            QCOMPARE(m_srv.storeRows("SELECT location_id, title, version_app, syncs, lastsync FROM devices WHERE "
                                     "device_id=?", {device}),
                     QStringList{QStringLiteral("%1,Counter of %2,1400,7,%3").arg(home).arg(user, t)});
            QVERIFY(m_srv.storeExec("UPDATE devices SET location_id=0 WHERE device_id=?", {device}));
        }
    } else if (action == "log in under a new device id and send its row") {
        QJsonObject login = message(user, 990001);
        login.insert("device_title", "Counter of " + user);
        const qint64 device = post("syncapi/login", login).value("device_id").toVariant().toLongLong();
        QVERIFY(device > 0 && device != 990001);
        const QString created = m_srv.storeRows("SELECT created FROM devices WHERE device_id=?", {device}).value(0);
        // The login set the id aside: the row comes with the first request naming it.
        const int before = m_srv.rowCount("devices") + (created.isEmpty() ? 1 : 0);
        reply = upload(user, "devices", {QJsonObject{{"device_id", device}, {"title", "Renamed by " + user},
                                                     {"syncs", 1}, {"created", created}}},
                       device);
        QCOMPARE(m_srv.rowCount("devices"), before);
        if (reply.value("result").toString() == "success")
            QCOMPARE(m_srv.storeRows("SELECT title FROM devices WHERE device_id=?", {device}),
                     QStringList{"Renamed by " + user});
    } else if (action == "add an area of location 2 to location 1's stock check") {
        reply = added("stockcheckareas", {{"stockcheck_id", m_areaCheck}, {"area_id", m_area[2]}, {"created", t}});
    } else if (action == "retire an area row of location 1's stock check") {
        const QStringList before = m_srv.storeRows("SELECT status FROM stockcheckareas WHERE stockcheckarea_id=?",
                                                   {m_checkArea});
        reply = edited("stockcheckareas", {{"stockcheckarea_id", m_checkArea}, {"stockcheck_id", m_areaCheck},
                                           {"area_id", m_area[2]}, {"status", 1}, {"created", "2021-03-01 00:00:02"}});
        QCOMPARE(m_srv.storeRows("SELECT status FROM stockcheckareas WHERE stockcheckarea_id=?", {m_checkArea}),
                 reply.value("result").toString() == "success" ? QStringList{"1"} : before);
    } else if (action.startsWith("move a price ") || action.startsWith("move a custom-field value ")
               || action.startsWith("with the right to write tags, move ")) {
        // The row's owner column changes; the row stays where it was unless
        // the user may write at both owners.
        const bool price = action.startsWith("move a price ");
        QString table = price ? "productprices" : "productfieldproducts";
        QString column = "product_id";
        QString owner = QString::number(scalar("SELECT MIN(product_id) FROM products").toLongLong());
        QString to = QString::number(m_keeperProduct);
        const int home = user == "keeper" ? 2 : 1;
        if (action.contains("tagged item")) {
            table = "productinstances";
            column = "location_id";
            owner = "3";
            to = QString::number(home);
        } else if (action.contains("stock")) {
            table = action.contains("a tag ") ? "quantitytags" : "quantityproducts";
            column = "quantity_id";
            owner = QString::number(m_set[3]);
            to = scalar(QStringLiteral("SELECT actualquantity_id FROM areas WHERE area_id=%1").arg(m_area[home]))
                     .toString();
        }
        const QString key = m_srv.storeRows(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk=1")
                                                .arg(table)).value(0);
        const QStringList row = m_srv.storeRows(QStringLiteral("SELECT %1, created, %2 FROM %3 WHERE %4=? AND status=0 "
                                                               "ORDER BY %1 LIMIT 1")
                                                    .arg(key, price ? "amount" : column, table, column),
                                                {owner}).value(0).split(',');
        QCOMPARE(row.size(), 3);
        QJsonObject change{{key, row[0].toLongLong()}, {column, to.toLongLong()}, {"created", row[1]}};
        if (price)
            change.insert("amount", 0.01);
        // A writer of tags at the user's own locations only.
        const QString rightsOf = "SELECT CASE WHEN IFNULL(json_extract(u.permissions,'$.usergroup_id'),0)>0 "
                                 "THEN 'usergroups' ELSE 'users' END, CASE WHEN IFNULL(json_extract(u.permissions,"
                                 "'$.usergroup_id'),0)>0 THEN json_extract(u.permissions,'$.usergroup_id') ELSE "
                                 "u.user_id END FROM users u JOIN srv_credentials c ON c.user_id=u.user_id "
                                 "WHERE c.username=?";
        const QStringList holder = m_srv.storeRows(rightsOf, {user}).value(0).split(',');
        QCOMPARE(holder.size(), 2);
        const QString rightsKey = holder[0] == "users" ? "user_id" : "usergroup_id";
        const QString permissions = m_srv.storeRows(QStringLiteral("SELECT permissions FROM %1 WHERE %2=?")
                                                        .arg(holder[0], rightsKey), {holder[1]}).value(0);
        if (action.startsWith("with the right to write tags"))
            QVERIFY(m_srv.storeExec(QStringLiteral("UPDATE %1 SET permissions=json_set(permissions,'$.tags','write') "
                                                   "WHERE %2=?").arg(holder[0], rightsKey), {holder[1]}));
        reply = edited(table, change);
        QVERIFY(m_srv.storeExec(QStringLiteral("UPDATE %1 SET permissions=? WHERE %2=?").arg(holder[0], rightsKey),
                                {permissions, holder[1]}));
        const bool moved = reply.value("result").toString() == "success";
        QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(column, table, key), {row[0]}),
                 QStringList{moved ? to : owner});
        if (moved)
            QVERIFY(m_srv.storeExec(QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %4=?")
                                        .arg(table, column, price ? "amount" : column, key),
                                    {owner, price ? row[2] : owner, row[0]}));
    } else if (action == "put location 2 into store group 1") {
        reply = added("storegrouplocations", {{"storegroup_id", 1}, {"location_id", 2}, {"created", t}});
        if (reply.value("result").toString() == "success")
            QVERIFY(m_srv.storeExec("UPDATE storegrouplocations SET status=1 WHERE storegroup_id=1 AND location_id=2"));
        // The clerk, whose filter is store group 1, still has no access to location 2.
        QJsonObject mail = message("clerk");
        mail.insert("email", "shop@example.com");
        QVERIFY(post("syncapi/location/2/email", mail).value("result").toString() != "success");
    } else if (action.contains("quick scan")) {
        const int location = action.contains("location 1") ? 1 : action.contains("location 2") ? 2 : 3;
        const int mails = m_srv.outbox().size();
        const QString scans = m_srv.storeRows("SELECT COUNT(*) FROM srv_quickscans").value(0);
        if (action == "list every location's quick scans") {
            reply = rest(user, "GET", "api/quickscans?location_id=0");
            const QMap<QString, QSet<int>> readable{{"demo", {1, 2, 3}}, {"clerk", {1}}, {"keeper", {2}}};
            QSet<int> listed;
            for (const QJsonValue &row : reply.value("data").toArray())
                listed << row.toObject().value("location_id").toInt();
            QCOMPARE(listed, readable.value(user));
            QCOMPARE(reply.value("recordsTotal").toInt(), reply.value("data").toArray().size());
        } else if (action.startsWith("list ")) {
            reply = rest(user, "GET", QStringLiteral("api/quickscans?location_id=%1").arg(location));
        } else if (action.startsWith("read ")) {
            reply = rest(user, "GET", QStringLiteral("api/quickscan/%1").arg(m_scan[location]));
        } else if (action.startsWith("store ")) {
            const QJsonObject data{{"products", QJsonArray{QJsonObject{{"product_id", 1}, {"quantity", 1}}}},
                                   {"epcs", QJsonArray{}}, {"note", "By " + user}, {"location_id", location}};
            reply = rest(user, "POST", "api/quickscan", {{"data", data}});
        } else {
            reply = rest(user, "POST", QStringLiteral("api/quickscan/%1/email").arg(m_scan[location]),
                         {{"exportemail", "shop@example.com"}, {"exportfilter", ""}});
        }
        const bool done = reply.value("result").toString() == "success";
        QCOMPARE(m_srv.outbox().size(), mails + (done && action.startsWith("mail") ? 1 : 0));
        QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM srv_quickscans").value(0).toInt(),
                 scans.toInt() + (done && action.startsWith("store") ? 1 : 0));
        if (!done)
            QVERIFY(!reply.contains("data"));
    }
    if (action.contains("device 1"))
        QCOMPARE(m_srv.storeRows("SELECT title, status FROM devices WHERE device_id=1"),
                 QStringList{"Demo Counter PC,0"});
    QVERIFY2(!reply.isEmpty(), "no reply, or the server's rows did not match its answer");

    const bool success = reply.value("result").toString() == "success";
    QVERIFY2(success == allowed, qPrintable(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    if (!allowed) {
        QVERIFY(!reply.contains("rowsprocessed") && !reply.contains("todelete"));
        QVERIFY2(reply.value("errormsg").toString().contains(QRegularExpression("right|access|another location")),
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
    QTest::addColumn<QByteArray>("user"); // one who may

    const QString folder = "imagecache/" + mediaFolder("demo");
    QTest::newRow("media upload") << QByteArray("POST") << folder + "/products/" << multipart("a.txt", "hello")
                                  << QByteArray("demo");
    QTest::newRow("media list") << QByteArray("GET") << folder + "/" << QByteArray() << QByteArray("clerk");
    QTest::newRow("media file") << QByteArray("GET") << folder + "/products/source/a.txt" << QByteArray()
                                << QByteArray("clerk");
    QTest::newRow("media existence") << QByteArray("GET")
                                     << QStringLiteral("fileexists/%1/products/%2/5/a.txt").arg(mediaFolder("demo"), md5("hello"))
                                     << QByteArray() << QByteArray("clerk");
    QTest::newRow("catalogue") << QByteArray("GET") << "catalogaccess.php?searchstring=Model" << QByteArray()
                               << QByteArray("clerk");
    QTest::newRow("schema") << QByteArray("GET") << "schema" << QByteArray() << QByteArray("clerk");
}

void TestDevServerStrict::routesNeedCredentials()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, user);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (method == "POST")
        headers << qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=XyZ"));

    QByteArray reply;
    QCOMPARE(m_srv.request(method, path, body, &reply, headers), 401);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("errormsg").toString(), QString("Incorrect username or password"));
    QCOMPARE(m_srv.request(method, path, body, &reply, headers + decltype(headers){{"Authorization", basic("demo", "clerk")}}),
             401);
    QCOMPARE(m_srv.request(method, path, body, &reply, headers + decltype(headers){{"Authorization", basic(user, user)}}),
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
    QTest::addColumn<bool>("chunked");
    QTest::newRow("Content-Encoding gzip") << "syncapi/login" << true << 413 << "larger than" << false;
    QTest::newRow("gzip without the header") << "syncapi/login" << false << 413 << "larger than" << false;
    QTest::newRow("single message") << "" << true << 413 << "larger than" << false;
    QTest::newRow("chunked") << "syncapi/login" << true << 413 << "larger than" << true;
    QTest::newRow("chunked without the header") << "syncapi/login" << false << 413 << "larger than" << true;
    // The upload route takes no compressed bodies.
    QTest::newRow("media upload") << "imagecache/abc123/products/" << true << 415 << "not accepted" << false;
}

void TestDevServerStrict::inflatedRequestIsCapped()
{
    QFETCH(QString, path);
    QFETCH(bool, announced);
    QFETCH(int, status);
    QFETCH(QString, errormsg);
    QFETCH(bool, chunked);
    // Well above the cap, yet a small body on the wire.
    static const QByteArray bomb = gzippedZeros(300ll * 1024 * 1024);
    QVERIFY(bomb.size() < 4 * 1024 * 1024);
    QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", basic("demo", "demo")}};
    if (announced)
        headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
    QByteArray reply;
    if (chunked) {
        QList<QByteArray> lines;
        for (const auto &h : headers)
            lines << h.first + ": " + h.second;
        ChunkedRequest request(m_srv.port(), path, lines);
        request.send(bomb); // the server may stop reading before the end
        QCOMPARE(request.finish(&reply), status);
    } else {
        QCOMPARE(m_srv.request("POST", path, bomb, &reply, headers), status);
    }
    QVERIFY2(QJsonDocument::fromJson(reply).object().value("errormsg").toString().contains(errormsg), reply.constData());
    // The server goes on serving.
    QCOMPARE(m_srv.request("POST", "syncapi/login", QJsonDocument(message("demo")).toJson(), &reply), 200);
}

void TestDevServerStrict::bodiesShareOneBudget()
{
    QTemporaryDir dir;
    DevServerProcess srv;
    const qint64 total = 4 * 1024 * 1024;
    QVERIFY2(srv.start(dir.path(), {"--demo-products", "5", "--body-budget", QString::number(total)}),
             qPrintable(srv.errorString()));

    // A body that alone passes the budget is refused at once.
    QByteArray reply;
    QCOMPARE(srv.request("POST", "syncapi/login", QByteArray(5 * 1024 * 1024, ' '), &reply), 503);
    QVERIFY2(QJsonDocument::fromJson(reply).object().value("errormsg").toString().contains("busy"), reply.constData());

    // Eight bombs at once, each a JSON object far larger than the budget,
    // with a length or in chunks, announced as gzip or not: their
    // credentials are read as they are inflated, so they are answered by
    // those and never held inflated.
    static const QByteArray bomb = gzippedPad(8 * total);
    static const QByteArray wrong = gzippedPad(8 * total, R"("username":"demo","password":"clerk",)");
    QVector<QByteArray> replies(8);
    std::vector<std::thread> senders;
    for (int i = 0; i < replies.size(); ++i) {
        senders.emplace_back([&, i] {
            const QByteArray &body = i < 4 ? bomb : wrong;
            if (i % 2) {
                ChunkedRequest request(srv.port(), "syncapi/login", {"Content-Encoding: gzip"});
                request.send(body);
                if (request.finish(&replies[i]) != 200)
                    replies[i].clear();
            } else if (srv.request("POST", "syncapi/login", body, &replies[i],
                                   i % 4 ? QList<QPair<QByteArray, QByteArray>>()
                                         : QList<QPair<QByteArray, QByteArray>>{{"Content-Encoding", "gzip"}})
                       != 200) {
                replies[i].clear();
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    for (const QByteArray &reply : qAsConst(replies))
        QCOMPARE(QJsonDocument::fromJson(reply).object().value("errormsg").toString(),
                 QString("Incorrect username or password"));
    QJsonObject figures = budget(srv);
    QVERIFY2(figures.value("peak").toDouble() <= total, qPrintable(QJsonDocument(figures).toJson()));
    QCOMPARE(figures.value("inuse").toDouble(), 0.0);
    // With the right credentials it is inflated to be parsed: more than the
    // budget holds.
    static const QByteArray right = gzippedPad(8 * total, R"("username":"demo","password":"demo",)");
    QCOMPARE(srv.request("POST", "syncapi/login", right, &reply, {{"Content-Encoding", "gzip"}}), 503);
    QCOMPARE(budget(srv).value("inuse").toDouble(), 0.0);

    // While one request holds the budget, another waits, and goes on once
    // the first is done.
    ChunkedRequest holder(srv.port(), "syncapi/login", {"Content-Type: application/json"});
    QVERIFY(holder.send(R"({"username":"demo","password":"demo","note":")" + QByteArray(3 * 1024 * 1024, 'x')));
    QTRY_COMPARE(budget(srv).value("inuse").toDouble(), double(total));
    int waiterStatus = 0;
    QByteArray waiterReply;
    std::thread waiter([&] {
        waiterStatus = srv.request("POST", "syncapi/login", R"({"username":"demo","password":"demo"})", &waiterReply);
    });
    QTRY_COMPARE(budget(srv).value("waiting").toInt(), 1);
    QVERIFY(holder.send(R"("})"));
    // What parsing it builds does not fit beside its text in the budget.
    QCOMPARE(holder.finish(&reply), 503);
    waiter.join();
    QCOMPARE(waiterStatus, 200);
    QCOMPARE(QJsonDocument::fromJson(waiterReply).object().value("task").toString(), QString("login"));
}

void TestDevServerStrict::bodyOfUnknownLengthIsRefusedWhereNotRead()
{
    // The protocol's routes read their own body and cap it whatever its
    // form; the HTTP layer would read any other without a limit (the media
    // upload's too), so those need a length.
    {
        ChunkedRequest control(m_srv.port(), "__control/fail", {"Content-Type: application/json"});
        QCOMPARE(control.answer(), 411);
    }
    {
        ChunkedRequest put(m_srv.port(), "syncapi/login", {"Content-Type: application/json"}, "PUT");
        QCOMPARE(put.answer(), 411);
    }
    QByteArray reply;
    {
        ChunkedRequest login(m_srv.port(), "syncapi/login", {"Content-Type: application/json"});
        QVERIFY(login.send(QJsonDocument(message("demo", 0)).toJson()));
        QCOMPARE(login.finish(&reply), 200);
        QCOMPARE(QJsonDocument::fromJson(reply).object().value("task").toString(), QString("login"));
    }
    {
        ChunkedRequest upload(m_srv.port(), QStringLiteral("imagecache/%1/products/").arg(mediaFolder("demo")),
                              {"Content-Type: multipart/form-data; boundary=XyZ", "Authorization: " + basic("demo", "demo")});
        QCOMPARE(upload.answer(), 411);
    }
}

void TestDevServerStrict::credentialsAreReadBeforeParsing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer"); // task, or errormsg

    QByteArray pad = R"({"pad":[0)";
    for (int i = 0; i < 100000; ++i)
        pad += ",0";
    pad += "],";
    const QByteArray login = R"("username":"demo","password":"demo"})";
    QTest::newRow("after a large member") << pad + login << 200 << "login";
    QTest::newRow("after a large member, gzip") << gzippedPad(200000, R"("username":"demo","password":"demo",)") << 200
                                                << "login";
    QTest::newRow("escaped key") << QByteArray(R"({"username":"demo","password":"demo"})") << 200 << "login";
    QTest::newRow("last of equal keys") << QByteArray(R"({"username":"clerk","password":"demo","username":"demo"})")
                                        << 200 << "login";
    QTest::newRow("inside a member") << QByteArray(R"({"data":{"username":"demo","password":"demo"}})") << 200
                                     << "Incorrect username or password";
    QTest::newRow("a password that is a list") << QByteArray(R"({"username":"demo","password":["demo"]})") << 200
                                               << "Incorrect username or password";
    QTest::newRow("wrong, after a large member, gzip") << gzippedPad(200000, R"("username":"demo","password":"x",)")
                                                       << 200 << "Incorrect username or password";
    QTest::newRow("not an object") << QByteArray(R"(["demo","demo"])") << 400 << "Request is not a JSON object";
    QTest::newRow("garbage after the object") << QByteArray(R"({"username":"demo","password":"demo"} x)") << 400
                                              << "Request is not a JSON object";
    QTest::newRow("unterminated") << QByteArray(R"({"username":"demo","password":"demo")") << 400
                                  << "Request is not a JSON object";
    QTest::newRow("bad value, wrong password") << QByteArray(R"({"username":"demo","password":"x","a":tru})") << 400
                                               << "Request is not a JSON object";
}

void TestDevServerStrict::credentialsAreReadBeforeParsing()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, answer);
    QByteArray reply;
    QCOMPARE(m_srv.request("POST", "syncapi/login", body, &reply), status);
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    QCOMPARE(object.value(object.value("result").toString() == "success" ? "task" : "errormsg").toString(), answer);
}

void TestDevServerStrict::heldConnectionsDoNotStarveRequests()
{
    // A request busy with its body is never closed for others.
    ChunkedRequest busy(m_srv.port(), "syncapi/login", {"Content-Type: application/json"});
    QVERIFY(busy.send(R"({"username":"demo",)"));
    // More idle connections than one address may hold, then connections
    // that send their headers a byte at a time.
    std::vector<std::unique_ptr<QTcpSocket>> idle, trickling;
    auto connect = [&](std::vector<std::unique_ptr<QTcpSocket>> &into) {
        into.push_back(std::make_unique<QTcpSocket>());
        into.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_srv.port()));
        return into.back()->waitForConnected(5000);
    };
    for (int i = 0; i < 150; ++i)
        QVERIFY(connect(idle));
    for (int i = 0; i < 8; ++i) {
        QVERIFY(connect(trickling));
        trickling.back()->write("GET /health HTTP/1.1\r\nX-Slow: ");
    }
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto &socket : trickling) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("a");
        }
    });
    trickle.start(200);

    // Requests are answered meanwhile.
    QByteArray reply;
    QCOMPARE(m_srv.request("GET", "health", QByteArray(), &reply), 200);
    QCOMPARE(m_srv.request("POST", "syncapi/login", QJsonDocument(message("demo")).toJson(), &reply), 200);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("task").toString(), QString("login"));
    // The oldest idle connections made room for the newer ones.
    QTRY_VERIFY(idle.front()->state() == QAbstractSocket::UnconnectedState);
    QVERIFY(idle.back()->state() == QAbstractSocket::ConnectedState);
    QVERIFY(busy.send(R"("password":"demo"})"));
    QCOMPARE(busy.finish(&reply), 200);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("task").toString(), QString("login"));
    // Headers that never end are cut off at their deadline, however often
    // a byte arrives.
    auto allClosed = [&] {
        return std::all_of(trickling.begin(), trickling.end(), [](const std::unique_ptr<QTcpSocket> &socket) {
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 60000);
}

RAVEL_TEST_MAIN(TestDevServerStrict)
#include "tst_strict.moc"
