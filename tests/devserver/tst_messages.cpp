// The local Ravel server's single-message path (one JSON object posted to
// the base address) and its REST side (OAuth password grant, bearer tokens).

#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "common/timetext.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QtTest>

namespace {

// JSON numbers are held as doubles here, exact for integers up to 2^53. A key that is absent, or
// holds a string, reads as 0, so a check such as `asInt(...) > 0` proves both that the reply has
// the key and that it is a number.
qint64 asInt(const QJsonValue &value)
{
    return static_cast<qint64>(value.toDouble());
}

} // namespace

// One server process and its store serve every test in this class, so rows written by one case are
// still there for the next. The tests therefore find their rows by a title or mark of their own,
// compare row counts with a count taken just before, and put shared rows back after changing them.
// Messages go out through send() and post(), form and bearer requests through tokenRequest() and
// rest(), and m_srv.storeRows() and storeExec() look at the store directly.
class TestDevServerMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function, and again before each data row of one.
    void init();

    void login_data();
    void login();
    void cleanCopyRegistersTheDevice();
    void syncUploadsAndSendsServerCopies();
    void historyFollowsTheKeyItsCauseTakes_data();
    void historyFollowsTheKeyItsCauseTakes();
    void syncNamesRowsTheServerDeleted();
    void syncFromNothingDeletesEveryRowFirst();
    void unplacedDeviceEdit_data();
    void unplacedDeviceEdit();
    void unplacedKeyTakenSinceItsDownload_data();
    void unplacedKeyTakenSinceItsDownload();
    void unplacedEditAfterADownloadOfTheSameSecond();
    void unplacedDeviceSendsAgain_data();
    void unplacedDeviceSendsAgain();
    void wholeRowKeepsOthersLaterColumns_data();
    void wholeRowKeepsOthersLaterColumns();
    void permissionOverride_data();
    void permissionOverride();
    void unknownTaskIsAnError();
    void tokenGrant_data();
    void tokenGrant();
    void refreshTokenIsUsedOnce();
    void tokenEndpointFailures();
    void restNeedsALiveToken_data();
    void restNeedsALiveToken();
    void quickScansRoundTrip();

private:
    // Posts to the base address; `status` may be left null when the caller judges by the reply
    // alone.
    QJsonObject send(const QJsonObject &message, int *status = nullptr);
    QJsonObject post(const QString &path, const QJsonObject &message);
    QJsonObject base(const QString &task, const QString &user = "demo", const QString &password = "demo") const;
    int tokenRequest(const QList<QPair<QString, QString>> &fields, QJsonObject *reply,
                     const QByteArray &basic = QByteArray(), QByteArray *headers = nullptr);
    // Logs in with the password grant and hands back the access token, empty when the grant
    // failed; the refresh token goes to `refresh` if one is given.
    QString accessToken(QString *refresh = nullptr);
    int rest(const QByteArray &method, const QString &path, const QString &token, const QJsonObject &body,
             QJsonObject *reply);

    // Declared before m_srv and so destroyed after it: the directory the server was started in
    // outlives the object that runs the server.
    QTemporaryDir m_dir;
    DevServerProcess m_srv;
};

void TestDevServerMessages::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so a build without the server reports
    // skipped tests, not failed ones.
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY2(m_srv.start(m_dir.path()), qPrintable(m_srv.errorString()));
}

void TestDevServerMessages::init()
{
    // tokenEndpointFailures() asks the server to fail on purpose; clearing such requests before
    // each test keeps one that was not used up from hitting an unrelated case.
    QVERIFY(m_srv.resetFailures());
}

QJsonObject TestDevServerMessages::base(const QString &task, const QString &user, const QString &password) const
{
    // Every message carries its own credentials and the number 0 for a device that has no id yet.
    // QJsonObject::insert() replaces the value of a key already there, which is how callers put in
    // a real device_id, and how they reuse one message with new dates or data.
    return QJsonObject{{"username", user}, {"password", password}, {"device_id", 0}, {"app_version", "1.3.31"},
                       {"app_build", "2112061759"}, {"app_platform", "windows"}, {"task", task}};
}

QJsonObject TestDevServerMessages::send(const QJsonObject &message, int *status)
{
    QByteArray body;
    // The empty path is the base address. The task is named inside the message, not in the path.
    const int code = m_srv.request("POST", QString(), QJsonDocument(message).toJson(), &body);
    if (status)
        *status = code;
    // A body that is not a JSON object becomes an empty object here, so a broken reply shows up as
    // a failed compare of "result" or "task" in the caller.
    return QJsonDocument::fromJson(body).object();
}

// A message to `path`, as the paged upload sends its steps.
QJsonObject TestDevServerMessages::post(const QString &path, const QJsonObject &message)
{
    QByteArray body;
    // The HTTP status is dropped: callers read "result" or an id from the reply, and both are
    // empty or 0 if the request went wrong.
    m_srv.request("POST", path, QJsonDocument(message).toJson(), &body);
    return QJsonDocument::fromJson(body).object();
}

void TestDevServerMessages::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("administrator") << "demo" << "demo" << true;
    QTest::newRow("clerk") << "clerk" << "clerk" << true;
    // The password is a valid one, but of the other user, so the server must check the pair and
    // not just whether the password is known.
    QTest::newRow("wrong password") << "clerk" << "demo" << false;
}

void TestDevServerMessages::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    QJsonObject m = base("login", user, password);
    m.insert("schema", QJsonObject());
    const QJsonObject reply = send(m);
    // Sent with device_id 0 as base() leaves it; logging in must not hand out a device id.
    QCOMPARE(reply.value("result").toString(), QString(accepted ? "success" : "error"));
    if (accepted) {
        QCOMPARE(reply.value("task").toString(), QString("login"));
        QVERIFY(asInt(reply.value("user_id")) > 0);
        QCOMPARE(asInt(reply.value("device_id")), qint64(0)); // a clean copy registers the device
    } else {
        QCOMPARE(reply.value("errormsg").toString(), QString("Incorrect username or password"));
    }
}

// A clean copy is a whole database sent as SQL text: "dbschema" holds the statements that create
// it in one string, "dbdata" the rows as an array of statements. The test replays both into an
// empty SQLite database, the schema first because the rows need its tables, then looks for the new
// device and the products in the result.
void TestDevServerMessages::cleanCopyRegistersTheDevice()
{
    QJsonObject m = base("clean_copy");
    m.insert("location_id", 2);
    m.insert("device_title", "Till 2");
    const QJsonObject reply = send(m);
    QCOMPARE(reply.value("task").toString(), QString("clean_copy"));
    const qint64 device = asInt(reply.value("device_id"));
    QVERIFY(device > 0);

    // A named connection in memory, apart from Qt's default one, so nothing is left on disk and no
    // other database is touched.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cleancopy");
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    QSqlQuery q(db);
    // Cutting at every ';' works as long as no schema statement has one inside it, such as in a
    // trigger body or a quoted default. The piece after the last ';' is blank and is passed over.
    for (const QString &s : reply.value("dbschema").toString().split(';')) {
        if (!s.trimmed().isEmpty())
            QVERIFY2(q.exec(s.trimmed()), qPrintable(q.lastError().text()));
    }
    // Rows come one statement to an entry and are run whole, so a ';' inside a title does no harm
    // here.
    for (const QJsonValue &s : reply.value("dbdata").toArray())
        QVERIFY2(q.exec(s.toString()), qPrintable(q.lastError().text()));
    // The device is registered before the copy is put together: the copy it gets must already hold
    // its own row, with the title and location it asked for.
    QVERIFY(q.exec(QStringLiteral("SELECT title, location_id FROM devices WHERE device_id=%1").arg(device)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Till 2"));
    QCOMPARE(q.value(1).toInt(), 2);
    QVERIFY(q.exec("SELECT COUNT(*) FROM products"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() >= 300);

    // The same device asking again keeps its id and may move.
    m.insert("device_id", device);
    m.insert("location_id", 3);
    const QJsonObject again = send(m);
    QCOMPARE(asInt(again.value("device_id")), device);
}

// A placed device uploads new rows under keys of its own choosing. The server stores them under
// its keys and answers with the device's keys to delete and the stored rows to insert, so that the
// device ends up holding the server's numbering. References between the rows must be moved along
// with the keys.
void TestDevServerMessages::syncUploadsAndSendsServerCopies()
{
    QJsonObject copy = base("clean_copy");
    copy.insert("location_id", 1);
    copy.insert("device_title", "Sync Test");
    const qint64 device = asInt(send(copy).value("device_id"));

    // Taken once and used for the rows and for thissyncdate alike, since a second call could fall
    // in the next second and the reply's date is compared with it below.
    const QString t = nowText();
    QJsonObject m = base("sync");
    m.insert("device_id", device);
    // The argument of nowText() is an offset in seconds: the last synchronisation was two seconds
    // ago, before the rows were made.
    m.insert("lastsyncdate", nowText(-2));
    m.insert("thissyncdate", t);
    QJsonObject data;
    // The product names the brand by the device's key 9500, so it is right on the server only if
    // its brand_id is changed to whatever key the brand is given.
    data.insert("brands", QJsonArray{QJsonObject{{"brand_id", 9500}, {"title", "Single Path Brand"},
                                                 {"created", t}, {"modified", t}, {"status", 0}}});
    data.insert("products", QJsonArray{QJsonObject{{"product_id", 9501}, {"title", "Single Path Product"},
                                                   {"brand_id", 9500}, {"created", t}, {"modified", t}}});
    data.insert("interactions", QJsonArray{QJsonObject{{"interaction_id", 60}, {"device_id", device},
                                                       {"start", t}, {"end", t}, {"duration", 4}}});
    // Row 61 belongs to interaction 60, which is in this message; row 62 names interaction 999,
    // which is not, and must be left out.
    data.insert("interactionproducts", QJsonArray{
        QJsonObject{{"interactionproduct_id", 61}, {"interaction_id", 60}, {"productinstance_id", 2},
                    {"start", t}, {"end", t}, {"duration", 4}},
        QJsonObject{{"interactionproduct_id", 62}, {"interaction_id", 999}, {"productinstance_id", 2},
                    {"start", t}, {"end", t}, {"duration", 4}}});
    m.insert("syncdata", data);
    // Counted before sending, because the store may hold such rows already; the check is on the
    // difference of one.
    const int interactionProducts = m_srv.rowCount("interactionproducts");

    const QJsonObject reply = send(m);
    QCOMPARE(reply.value("task").toString(), QString("sync"));
    QCOMPARE(reply.value("thissyncdate").toString(), t);
    QCOMPARE(asInt(reply.value("device_id")), device);
    // Only the product of an interaction in the message is taken.
    QCOMPARE(m_srv.rowCount("interactionproducts"), interactionProducts + 1);

    const QJsonObject todelete = reply.value("todelete").toObject();
    const QJsonObject toinsert = reply.value("toinsert").toObject();
    // contains() compares whole objects, so an entry of "todelete" must hold the key column and
    // nothing else, with the key as a number.
    QVERIFY(todelete.value("brands").toArray().contains(QJsonObject{{"brand_id", 9500}}));
    QVERIFY(todelete.value("interactionproducts").toArray().contains(QJsonObject{{"interactionproduct_id", 61}}));
    // The server's key cannot be known beforehand, so the brand is looked up by its title. A brand
    // that is not in the reply leaves 0 and fails the check after the loop.
    qint64 brand = 0;
    for (const QJsonValue &row : toinsert.value("brands").toArray()) {
        if (row.toObject().value("title").toString() == "Single Path Brand")
            brand = asInt(row.toObject().value("brand_id"));
    }
    QVERIFY(brand > 0 && brand != 9500);
    // Set inside the loop and checked after it, since the brand_id compare would not run at all if
    // the product were not in the reply.
    bool productFound = false;
    for (const QJsonValue &row : toinsert.value("products").toArray()) {
        if (row.toObject().value("title").toString() == "Single Path Product") {
            productFound = true;
            QCOMPARE(asInt(row.toObject().value("brand_id")), brand);
        }
    }
    QVERIFY(productFound);
    // Every inserted row is deleted first, so a device's insert cannot clash.
    for (auto it = toinsert.begin(); it != toinsert.end(); ++it)
        QVERIFY(todelete.value(it.key()).toArray().size() >= it.value().toArray().size());
}

// A device's new location, order and shipment take keys of the server's; a
// history row's cause_id follows the record its cause names. A correction
// (8, 9) raises the count before its removal (1, 3) of the same location,
// time, user and cause_id, and names the removal's record; marking tags
// sold writes 8 and 9 too, lowering the count, with the location's id, as
// a user's adjustment (0) and every other reason does: that follows the
// location, even beside a removal of a record under the same number.
void TestDevServerMessages::historyFollowsTheKeyItsCauseTakes_data()
{
    // The data makes 33 cases: 3 for records alone, 7 for each of the 3 ways of splitting the
    // upload, and 9 where the cause_id follows the location. `names` is the table whose new key
    // the tested entry's cause_id must hold in the end.
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("variance"); // of the entry under test
    QTest::addColumn<int>("removal");  // the cause of the entry beside it; 0: none
    QTest::addColumn<bool>("removalFirst"); // the entry beside it written (and sent) before it
    QTest::addColumn<QString>("names"); // "orders", "shipments", "locations"
    QTest::addColumn<int>("split"); // 0: one message; 1: pages, the entry's first; 2: the other's first

    QTest::newRow("a shipment's removal") << 1 << -1 << 0 << false << "shipments" << 0;
    QTest::newRow("a sale's removal") << 3 << -1 << 0 << false << "orders" << 0;
    QTest::newRow("a return") << 4 << 1 << 0 << false << "orders" << 0;
    for (const int split : {0, 1, 2}) {
        const char *how = split == 0 ? "one message" : split == 1 ? "its page before the removal's" : "its page after";
        // The correction raises the count by 2 while the removal beside it lowers it by 1. Sign
        // and neighbour together mark it as a correction, so its cause_id 1 must become the
        // shipment's new key, not the location's.
        QTest::addRow("a shipment's correction, %s", how) << 8 << 2 << 1 << false << "shipments" << split;
        QTest::addRow("a sale's correction, %s", how) << 9 << 2 << 3 << false << "orders" << split;
        // A variance of 0 does not lower the count, so with a sale's removal beside it this still
        // is a correction and follows the order.
        QTest::addRow("a sale's correction judged again to move nothing, %s", how)
            << 9 << 0 << 3 << false << "orders" << split;
        // Tags marked sold under "Untracked Transfer" or "Defective" in the
        // second of a sale or a packing of the same number, either side.
        for (const bool first : {false, true}) {
            const char *side = first ? "after" : "before";
            // The same cause 8 and the same neighbour as the shipment's correction above, but a
            // variance of -1: the lowered count makes it tags sold, so its cause_id follows the
            // location. The neighbour, cause 1, must still follow the shipment.
            QTest::addRow("tags sold with cause 8 %s a packing of the same number, %s", side, how)
                << 8 << -1 << 1 << first << "locations" << split;
            QTest::addRow("tags sold with cause 9 %s a sale of the same number, %s", side, how)
                << 9 << -1 << 3 << first << "locations" << split;
        }
    }
    QTest::newRow("a user's adjustment") << 0 << 3 << 0 << false << "locations" << 0;
    // With nothing beside them, these causes lower the count by 1 and each names the location.
    for (const int cause : {6, 8, 9, 10, 11, 12, 13})
        QTest::addRow("tags sold with cause %d", cause) << cause << -1 << 0 << false << "locations" << 0;
    // Here the entry beside it has cause 6, which names the location too, so both rows must end up
    // with the same cause_id.
    QTest::newRow("tags sold after their correction") << 7 << 1 << 6 << false << "locations" << 0;
}

void TestDevServerMessages::historyFollowsTheKeyItsCauseTakes()
{
    QFETCH(int, cause);
    QFETCH(int, variance);
    QFETCH(int, removal);
    QFETCH(bool, removalFirst);
    QFETCH(QString, names);
    QFETCH(int, split);

    // Each case registers a device of its own, so the server deals with a device id it has given
    // out.
    QJsonObject copy = base("clean_copy");
    copy.insert("location_id", 1);
    copy.insert("device_title", "History Keys");
    const qint64 device = asInt(send(copy).value("device_id"));
    QVERIFY(device > 0);

    // The device's new location, order and shipment under one key, which
    // the server's rows hold; each takes a key of its own, far apart.
    const qint64 mine = 1;
    // These inserts run once per case against the same store, hence OR IGNORE. Key 1 has to be in
    // use for orders and shipments so that the device's rows cannot keep it. Rows 800000 and
    // 900000 raise the highest order and shipment keys, which keeps the new keys of the three
    // tables apart and lets a cause_id tell which table it was taken from.
    QVERIFY(m_srv.storeExec("INSERT OR IGNORE INTO orders (order_id, location_id, created, modified) VALUES (?, ?, "
                            "'2026-12-01 10:00:00', '2026-12-01 10:00:00')",
                            {mine, mine}));
    QVERIFY(m_srv.storeExec("INSERT OR IGNORE INTO orders (order_id, location_id, created, modified) VALUES (800000, "
                            "?, '2026-12-01 10:00:00', '2026-12-01 10:00:00')",
                            {mine}));
    QVERIFY(m_srv.storeExec("INSERT OR IGNORE INTO shipments (shipment_id, title, created, modified) VALUES (?, "
                            "'Theirs', '2026-12-01 10:00:00', '2026-12-01 10:00:00')",
                            {mine}));
    QVERIFY(m_srv.storeExec("INSERT OR IGNORE INTO shipments (shipment_id, title, created, modified) VALUES (900000, "
                            "'Theirs', '2026-12-01 10:00:00', '2026-12-01 10:00:00')"));
    // Goes into the location's and shipment's title and the order's saledate, to find these rows
    // again once their keys have changed. The milliseconds keep a repeated run apart from an
    // earlier one.
    const QString tag = QStringLiteral("%1 %2").arg(QTest::currentDataTag()).arg(QDateTime::currentMSecsSinceEpoch());
    // History rows have no title, so old_quantity carries this mark for them. The remainder stays
    // below 1000000000, so that it and the new quantity beside it still fit a 32-bit integer.
    const qint64 mark = QDateTime::currentMSecsSinceEpoch() % 1000000000;
    const QString t = nowText();
    // Two entries made here share location, cause_id, quantity mark and time, and differ in their
    // id, cause and variance. With a variance of 2 an entry goes from `mark` to `mark + 2`.
    const auto entry = [&](qint64 id, int c, int moved) {
        return QJsonObject{{"locationhistory_id", id}, {"location_id", mine}, {"cause", c}, {"cause_id", mine},
                           {"old_quantity", mark}, {"new_quantity", mark + moved}, {"variance", moved},
                           {"created", t}, {"modified", t}};
    };
    // The entry under test is 970004; its neighbour gets 970003 or 970005, so the order of the ids
    // agrees with the order in the array. `tested` is the entry's index: 1 when the neighbour was
    // put before it, otherwise 0.
    QJsonArray history{entry(970004, cause, variance)};
    if (removal) {
        const QJsonObject beside = entry(removalFirst ? 970003 : 970005, removal, -1);
        if (removalFirst)
            history.prepend(beside);
        else
            history.append(beside);
    }
    const int tested = removalFirst ? 1 : 0;
    QJsonObject data;
    // All three records have key 1 on the device, as has every cause_id, so the number by itself
    // does not say which record an entry means.
    data.insert("locations", QJsonArray{QJsonObject{{"location_id", mine}, {"title", tag}, {"status", 0},
                                                    {"created", t}, {"modified", t}}});
    data.insert("orders", QJsonArray{QJsonObject{{"order_id", mine}, {"location_id", mine}, {"saledate", tag},
                                                 {"status", 0}, {"created", t}, {"modified", t}}});
    data.insert("shipments", QJsonArray{QJsonObject{{"shipment_id", mine}, {"title", tag}, {"sender", mine},
                                                    {"recipient", 2}, {"status", 0}, {"created", t}, {"modified", t}}});
    QJsonObject m = base("sync");
    m.insert("device_id", device);
    m.insert("lastsyncdate", nowText(-2));
    m.insert("thissyncdate", t);
    if (split == 0 || !removal) {
        data.insert("locationhistory", history);
        m.insert("syncdata", data);
        QCOMPARE(send(m).value("result").toString(), QString("success"));
    } else {
        // One upload in two pages, the entry and the one beside it apart.
        m.remove("task");
        QJsonObject start = m;
        start.insert("dbtotals", QJsonObject{{"locations", 1}, {"orders", 1}, {"shipments", 1}, {"locationhistory", 2}});
        const qint64 upload = asInt(post("syncapi/syncupload", start).value("sync_id"));
        QVERIFY(upload > 0);
        // Index of the history entry that goes in the first page. With split 2 and the removal
        // written first, `tested` is 1 and `first` is 0: the removal goes in page one. With split
        // 1 the tested entry goes first, even where it stands second in the array.
        const int first = split == 1 ? tested : 1 - tested;
        data.insert("locationhistory", QJsonArray{history.at(first)});
        QJsonObject page = m;
        page.insert("syncdata", data);
        QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(upload), page).value("result").toString(),
                 QString("success"));
        // The second page holds just the other entry. Its location and its record came in the page
        // before, so their new keys must be remembered across pages, and an entry must be judged
        // with a neighbour from another page.
        page.insert("syncdata", QJsonObject{{"locationhistory", QJsonArray{history.at(1 - first)}}});
        QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(upload), page).value("result").toString(),
                 QString("success"));
        // The store is looked at after this step, once the upload is complete.
        QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(upload), m).value("result").toString(),
                 QString("success"));
    }

    // A row that was not stored gives an empty string here, which turns into 0 and fails the `>
    // mine` check below.
    const QHash<QString, QString> key{
        {"locations", m_srv.storeRows("SELECT location_id FROM locations WHERE title=?", {tag}).value(0)},
        {"orders", m_srv.storeRows("SELECT order_id FROM orders WHERE saledate=?", {tag}).value(0)},
        {"shipments", m_srv.storeRows("SELECT shipment_id FROM shipments WHERE title=?", {tag}).value(0)}};
    // Three different keys are needed for the rest to prove anything: were the order's key equal
    // to the location's, a cause_id that followed the wrong one would pass.
    QCOMPARE(QSet<QString>(key.cbegin(), key.cend()).size(), 3);
    for (const QString &k : key)
        QVERIFY2(k.toLongLong() > mine, qPrintable(k));
    // The location is asked for by its new key, so an entry whose location_id was not moved is not
    // found. Comparing with a list of one value also fails if the entry was stored twice.
    const auto named = [&](int c) {
        return m_srv.storeRows("SELECT cause_id FROM locationhistory WHERE old_quantity=? AND cause=? AND location_id=?",
                               {mark, c, key.value("locations")});
    };
    QCOMPARE(named(cause), QStringList{key.value(names)});
    // Cause 1 names a shipment and 3 an order; the one other neighbour in the data, cause 6, names
    // the location.
    if (removal)
        QCOMPARE(named(removal), QStringList{key.value(removal == 1 ? "shipments" : removal == 3 ? "orders" : "locations")});
}

void TestDevServerMessages::syncNamesRowsTheServerDeleted()
{
    // A stock check's product is put down to two reasons, which a device
    // following by single-message syncs takes, then sent again with one:
    // the server deletes the other, and that device hears of it.
    QJsonObject copy = base("clean_copy");
    copy.insert("location_id", 1);
    copy.insert("device_title", "Deletions");
    const qint64 device = asInt(send(copy).value("device_id"));
    QVERIFY(device > 0);
    // The stock check's steps are named by their path like the upload's, so the same message
    // without a task serves as the base for each of them.
    QJsonObject step = base(QString());
    step.remove("task");
    step.insert("device_id", device);
    step.insert("thissyncdate", nowText());
    const qint64 check = asInt(m_srv.postJson("syncapi/stockcount", step).value("stockinventory_id"));
    QVERIFY(check > 0);
    const QString path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(check);
    // Each call sends the full list of reasons for product 1, and the server makes its rows match:
    // a reason left out of a later call is deleted.
    auto update = [&](const QJsonArray &reasons) {
        QJsonObject page = step;
        page.insert("discrepancies", QJsonArray{QJsonObject{{"product_id", 1}, {"reasons", reasons}}});
        return m_srv.postJson(path, page).value("result").toString();
    };
    QCOMPARE(update({QJsonObject{{"reason", 0}, {"quantity", -1}}, QJsonObject{{"reason", -1}, {"quantity", -1}}}),
             QString("success"));
    // The row's key is read while the row exists; after the next update the store can no longer
    // tell it.
    const QStringList gone = m_srv.storeRows("SELECT stockinventorydiscrepancy_id FROM stockinventorydiscrepancies WHERE "
                                             "stockinventory_id=? AND reason=-1", {check});
    QCOMPARE(gone.size(), 1);
    QJsonObject m = base("sync");
    m.insert("device_id", device);
    m.insert("lastsyncdate", nowText(-2));
    m.insert("thissyncdate", nowText());
    // The device takes both rows with this synchronisation, which is why it has to be told of a
    // deletion later.
    QCOMPARE(send(m).value("task").toString(), QString("sync"));
    QCOMPARE(update({QJsonObject{{"reason", 0}, {"quantity", -2}}}), QString("success"));
    // storeRows() joins the columns of a row with commas: one row is left, reason 0 with quantity
    // -2.
    QCOMPARE(m_srv.storeRows("SELECT reason, quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=?", {check}),
             QStringList{"0,-2"});

    // Just thissyncdate moves on. The message keeps its lastsyncdate, so the span it asks about
    // covers the deletion made since.
    m.insert("thissyncdate", nowText());
    const QJsonObject reply = send(m);
    QCOMPARE(reply.value("task").toString(), QString("sync"));
    // The store returns keys as text while the reply holds numbers, and contains() does not match
    // one with the other, hence the conversion.
    QVERIFY(reply.value("todelete").toObject().value("stockinventorydiscrepancies").toArray().contains(
        QJsonObject{{"stockinventorydiscrepancy_id", gone.first().toLongLong()}}));
}

// A device that lost its Last Sync is sent every row: each goes in the
// deletions first, whatever its key, so that the device's copy of it (a
// country keyed by its code as well) cannot clash with the insert.
void TestDevServerMessages::syncFromNothingDeletesEveryRowFirst()
{
    for (const char *never : {"0000-00-00 00:00:00", ""}) {
        QJsonObject m = base("sync");
        m.insert("lastsyncdate", QString::fromLatin1(never));
        m.insert("thissyncdate", nowText());
        m.insert("syncdata", QJsonObject());
        const QJsonObject reply = send(m);
        QCOMPARE(reply.value("result").toString(), QString("success"));
        const QJsonObject todelete = reply.value("todelete").toObject();
        const QJsonObject toinsert = reply.value("toinsert").toObject();
        // Without this an empty reply would pass, as the loops below would have nothing to check.
        QVERIFY(!toinsert.value("countries").toArray().isEmpty());
        for (auto it = toinsert.begin(); it != toinsert.end(); ++it) {
            // Asks the server's own schema for the key column of each table in the reply, so a
            // table added later is covered without a change here.
            const QString key = m_srv.storeRows("SELECT name FROM pragma_table_info(?) WHERE pk=1", {it.key()}).value(0);
            const QJsonArray deleted = todelete.value(it.key()).toArray();
            for (const QJsonValue &row : it.value().toArray()) {
                // The key's value is copied from the row as it is, number or text, so tables keyed
                // by a code are compared in the same way as those with numeric keys.
                const QJsonObject first{{key, row.toObject().value(key)}};
                QVERIFY2(deleted.contains(first), qPrintable(it.key() + ": " + QJsonDocument(first).toJson()));
            }
        }
    }
}

// A device without an id (it stands at no location, or its check failed)
// sends 0 and its rows under the keys it holds: a row it downloaded stays
// that row, a row it made stays new, whatever key it holds.
void TestDevServerMessages::unplacedDeviceEdit_data()
{
    // Without a device id the server has to tell an edit from a new row by key, creation stamp and
    // last synchronisation. It is an edit if the stored row under that key has the same stamp and
    // the device can have downloaded it.
    QTest::addColumn<int>("lastSyncAgo");  // seconds before now; -1: never synchronised
    QTest::addColumn<int>("createdAgo");   // the row's creation on the server and in the message; -1: as stored
    QTest::addColumn<bool>("edit");

    QTest::newRow("a downloaded row") << 5 << -1 << true;
    // The message's stamp is the present second while the stored row keeps its older one, so the
    // two are different rows that happen to share a key.
    QTest::newRow("a new row under a key the server holds") << 5 << 0 << false;
    // Created 10 seconds ago, last synchronised 30 seconds ago: the device cannot have downloaded
    // this row, so equal key and stamp are chance. In the next case the row is 60 seconds old and
    // could have come with that synchronisation, which makes it an edit.
    QTest::newRow("the same stamp made since the last sync") << 30 << 10 << false;
    QTest::newRow("the same stamp made before the last sync") << 30 << 60 << true;
    // Key and stamp both match the stored row, but a device that has not synchronised has nothing
    // downloaded to edit.
    QTest::newRow("never synchronised") << -1 << -1 << false;
}

void TestDevServerMessages::unplacedDeviceEdit()
{
    QFETCH(int, lastSyncAgo);
    QFETCH(int, createdAgo);
    QFETCH(bool, edit);

    // Every case takes the same brand, the lowest active key, so its title and creation stamp are
    // kept for the reset at the end.
    const QString first = m_srv.storeRows("SELECT MIN(brand_id) FROM brands WHERE status=0").value(0);
    const QStringList brand{first, m_srv.storeRows("SELECT created FROM brands WHERE brand_id=?", {first}).value(0),
                            m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {first}).value(0)};
    QVERIFY(first.toLongLong() > 0);
    const qint64 id = brand.at(0).toLongLong();
    QString created = brand.at(1);
    // With -1 both sides keep the stored stamp; with 0 only the message gets a new one; above 0
    // the stored row is given the message's stamp, to make the two equal.
    if (createdAgo >= 0) {
        created = nowText(-createdAgo);
        // Another device's row that the server stored with that stamp.
        if (createdAgo > 0)
            QVERIFY(m_srv.storeExec("UPDATE brands SET created=? WHERE brand_id=?", {created, id}));
    }
    const int brands = m_srv.rowCount("brands");
    const QString title = QStringLiteral("Unplaced %1").arg(QTest::currentDataTag());

    QJsonObject m = base("sync");
    m.insert("device_id", 0);
    m.insert("lastsyncdate", lastSyncAgo < 0 ? QString("0000-00-00 00:00:00") : nowText(-lastSyncAgo));
    m.insert("thissyncdate", nowText());
    m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", id}, {"title", title},
                                                                       {"status", 0}, {"created", created},
                                                                       {"modified", nowText()}}}}});
    const QJsonObject reply = send(m);
    QCOMPARE(reply.value("result").toString(), QString("success"));
    QCOMPARE(asInt(reply.value("device_id")), qint64(0));
    const QStringList stored = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {title});
    QCOMPARE(stored.size(), 1);
    // The title belongs to this case alone, so the key found under it shows where the row went:
    // onto the stored brand for an edit, to a key of its own for a new row. The row count must
    // agree, unchanged or one higher.
    QCOMPARE(stored.first().toLongLong() == id, edit);
    QCOMPARE(m_srv.rowCount("brands"), brands + (edit ? 0 : 1));
    if (!edit)
        QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {id}), QStringList{brand.at(2)});
    // Puts the brand back as the next case expects to find it, whether or not this one changed it.
    QVERIFY(m_srv.storeExec("UPDATE brands SET title=?, created=? WHERE brand_id=?", {brand.at(2), brand.at(1), id}));
}

// A device without an id that never heard its message's reply (its last
// synchronisation stayed) sends the same new row again, under the same key
// and stamp: the row stored then, whatever row took that key since. The
// same key and stamp from another device without an id is another row.
void TestDevServerMessages::unplacedKeyTakenSinceItsDownload_data()
{
    QTest::addColumn<bool>("taken"); // another device's row took the key after the download
    QTest::newRow("a row the download handed out") << false;
    QTest::newRow("another device's row of the same stamp stored since") << true;
}

void TestDevServerMessages::unplacedKeyTakenSinceItsDownload()
{
    // A device without an id downloads; another device then stores a row
    // made before that download (offline, say) under the next key. The
    // device's own new row under that key, of the same stamp, is new.
    QFETCH(bool, taken);
    const QString tag = QStringLiteral("%1 %2").arg(QTest::currentDataTag()).arg(QDateTime::currentMSecsSinceEpoch());
    QJsonObject m = base("sync");
    m.insert("lastsyncdate", nowText(-120));
    // This download is the device's last synchronisation in the second message, so the very same
    // text is kept for it.
    const QString last = nowText();
    m.insert("thissyncdate", last);
    m.insert("syncdata", QJsonObject());
    QCOMPARE(send(m).value("result").toString(), QString("success"));

    // Thirty seconds ago lies before `last`, so by its stamp alone the row could have come with
    // the download in both cases. What differs is when the server stored it: before the download,
    // or after it.
    const QString created = nowText(-30);
    qint64 key = 0;
    if (taken) {
        QVERIFY(m_srv.storeExec("INSERT INTO brands (title, status, created, modified) VALUES (?, 0, ?, ?)",
                                {"Theirs " + tag, created, created}));
        key = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Theirs " + tag}).value(0).toLongLong();
    } else {
        // A row the download could hand out: the highest key among those created before it. Giving
        // it the message's stamp makes the device's row match it in key and stamp, so it must be
        // taken as an edit.
        key = m_srv.storeRows("SELECT MAX(brand_id) FROM brands WHERE created<?", {last}).value(0).toLongLong();
        QVERIFY(m_srv.storeExec("UPDATE brands SET created=? WHERE brand_id=?", {created, key}));
    }
    QVERIFY(key > 0);
    m.insert("lastsyncdate", last);
    // Five seconds ahead, so that this message is later than `last` even when the whole test runs
    // within one second.
    m.insert("thissyncdate", nowText(5));
    m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", key}, {"title", "Mine " + tag},
                                                                       {"status", 0}, {"created", created},
                                                                       {"modified", nowText(5)}}}}});
    QCOMPARE(send(m).value("result").toString(), QString("success"));
    const QStringList mine = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Mine " + tag});
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.first().toLongLong() == key, !taken);
    // The other device's brand must not have been written over by the row that shares its key and
    // stamp.
    if (taken)
        QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {key}), QStringList{"Theirs " + tag});
}

// A device without an id downloads, then another device's new row is
// stored and answered in the same second. The first device's later edit of
// that row, made on what its next download brought it, is written.
void TestDevServerMessages::unplacedEditAfterADownloadOfTheSameSecond()
{
    const QString tag = QStringLiteral("%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The two devices' messages below share this thissyncdate, which puts the download and the
    // storing of the new row in the same second. The row's stamp is one second older, so it looks
    // as if the download could have brought it.
    const QString last = nowText();
    const QString created = nowText(-1);
    QJsonObject m = base("sync");
    m.insert("lastsyncdate", nowText(-120));
    m.insert("thissyncdate", last);
    m.insert("syncdata", QJsonObject());
    QCOMPARE(send(m).value("result").toString(), QString("success"));
    // The other device's new row, answered in the same second.
    const qint64 next = m_srv.storeRows("SELECT MAX(brand_id) FROM brands").value(0).toLongLong() + 1;
    // `m` still has thissyncdate set to `last`; the other device differs by its last
    // synchronisation and its data.
    m.insert("lastsyncdate", nowText(-60));
    m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", next}, {"title", "Theirs " + tag},
                                                                       {"status", 0}, {"created", created},
                                                                       {"modified", created}}}}});
    QCOMPARE(send(m).value("result").toString(), QString("success"));
    // Read back by title, because the server decides which key the row is stored under, and the
    // edit has to name that one.
    const qint64 key = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Theirs " + tag}).value(0).toLongLong();
    QVERIFY(key > 0);

    const QString title = "Theirs edited " + tag;
    // The device has synchronised up to the second in which the row was stored. Treating rows of
    // that second as unknown to it would store the edit as a second brand, which the count below
    // would show.
    m.insert("lastsyncdate", last);
    m.insert("thissyncdate", nowText(5));
    m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", key}, {"title", title},
                                                                       {"status", 0}, {"created", created},
                                                                       {"modified", nowText(5)}}}}});
    const int brands = m_srv.rowCount("brands");
    QCOMPARE(send(m).value("result").toString(), QString("success"));
    QCOMPARE(m_srv.rowCount("brands"), brands);
    QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {key}), QStringList{title});
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title=?", {title}), QStringList{"1"});
}

void TestDevServerMessages::unplacedDeviceSendsAgain_data()
{
    // `rows` is 1 when the second message must land on the row the first one stored, and 2 when it
    // must be stored beside it. The row that took the key is not counted in it.
    QTest::addColumn<bool>("keyTaken");   // another device's row took the key before the first message
    QTest::addColumn<QString>("again");   // "same", "edited", "other device" or "heard"
    QTest::addColumn<int>("rows");        // rows of ours stored in the end

    // This case has to stay before the next two: its tag is the beginning of theirs, and the count
    // at the end of the test matches titles by that beginning, so their rows would be counted too.
    QTest::newRow("sent again") << false << "same" << 1;
    QTest::newRow("sent again, its key taken") << true << "same" << 1;
    QTest::newRow("sent again with an edit made since") << true << "edited" << 1;
    QTest::newRow("another device's row of the same key and stamp") << true << "other device" << 2;
    // Having heard the reply, the device knows its first row under the server's key. A row it
    // sends under the old key after that is a different one, though the stamp is equal.
    QTest::newRow("the same key after the reply was heard") << true << "heard" << 2;
}

void TestDevServerMessages::unplacedDeviceSendsAgain()
{
    QFETCH(bool, keyTaken);
    QFETCH(QString, again);
    QFETCH(int, rows);

    const QString tag = QStringLiteral("Sent again %1").arg(QTest::currentDataTag());
    // One above the highest key, as the device would number a new row; IFNULL makes it 1 for an
    // empty table.
    const qint64 local = m_srv.storeRows("SELECT IFNULL(MAX(brand_id), 0) + 1 FROM brands").value(0).toLongLong();
    // Its stamp of 15 seconds ago differs from that of the device's row, 20 seconds, so the first
    // message cannot be taken for an edit of it.
    if (keyTaken)
        QVERIFY(m_srv.storeExec("INSERT INTO brands (brand_id, title, created, modified) VALUES (?, ?, ?, ?)",
                                {local, tag + " other", nowText(-15), nowText(-15)}));
    // The order in time matters: last synchronisation 30 seconds ago, row made 20, first message
    // 10, and an edit 5 seconds ago. The row is thus newer than the last synchronisation the
    // device knows of, and older than its first message.
    const QString lastSync = nowText(-30);
    const QString created = nowText(-20);
    const QString firstSent = nowText(-10);
    // Key, creation stamp and users are the same in every message made here; what the cases vary
    // is the last synchronisation, the title and the time of change.
    const auto message = [&](const QString &last, const QString &sent, const QString &title, const QString &modified) {
        QJsonObject m = base("sync");
        m.insert("lastsyncdate", last);
        m.insert("thissyncdate", sent);
        m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", local}, {"title", title},
                                                                           {"status", 0}, {"created", created},
                                                                           {"createdby", 1}, {"modified", modified},
                                                                           {"modifiedby", 1}}}}});
        return m;
    };
    const QJsonObject first = send(message(lastSync, firstSent, tag, created));
    QCOMPARE(first.value("result").toString(), QString("success"));
    // The key the server gave the row. With `keyTaken` it cannot be `local`, which another row
    // holds.
    const QStringList stored = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {tag});
    QCOMPARE(stored.size(), 1);

    // The reply is lost (or heard: the last synchronisation moves to it).
    QString title = tag;
    QString modified = created;
    // An edit changes the title and moves `modified` on. The other device's row has a different
    // title but a `modified` still equal to its creation, so it cannot be a later edit of the
    // first row.
    if (again == "edited" || again == "heard") {
        title = tag + " edited";
        modified = nowText(-5);
    } else if (again == "other device") {
        title = tag + " elsewhere";
    }
    // After a lost reply the last synchronisation is still the old one, which is the sign of a
    // message sent again. After a heard one it is the time of the first message.
    const QJsonObject second = send(message(again == "heard" ? firstSent : lastSync, nowText(), title, modified));
    QCOMPARE(second.value("result").toString(), QString("success"));
    // The pattern also matches the row that took the key, whose title starts with the same tag.
    // For "edited" that makes 1 + 1 = 2 rows, for "heard" 2 + 1 = 3.
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title LIKE ?", {tag + "%"}).value(0).toInt(),
             rows + (keyTaken ? 1 : 0));
    // With one row it must show the latest title sent; with two, the first must be left as it was.
    QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {stored.first()}),
             QStringList{rows == 1 ? title : tag});
    if (keyTaken)
        QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {local}), QStringList{tag + " other"});
}

// A sync message carries its rows whole: a column another device changed
// after this one's last synchronisation comes back as this one downloaded
// it, and keeps the other device's value; a column this one changed goes
// as it sends it.
void TestDevServerMessages::wholeRowKeepsOthersLaterColumns_data()
{
    QTest::addColumn<QString>("writer");     // who changes the description first: "other" or "self"
    QTest::addColumn<int>("lastSyncAfter");  // this device's last sync, seconds after that write (-5: before it)
    QTest::addColumn<QString>("sent");       // the description this device sends: "old", "other's" or "own"
    QTest::addColumn<QString>("stored");     // the description the server then holds
    QTest::addColumn<int>("product");        // which product, one per case
    QTest::addColumn<bool>("pages");         // this device sends it by an upload's pages (a login's upload
                                             // goes before its download), else by a single message

    int product = 0;
    // The same four cases run by both ways of sending. `product` counts from 0 to 7, so a change
    // stored for one case does not weigh on the next.
    for (const bool pages : {false, true}) {
        const char *how = pages ? ", upload pages" : "";
        // The device last synchronised 5 seconds before the other's write and sends the old
        // description, so it has not seen the new one. Its old value is no change of its own, and
        // the other's stays.
        QTest::addRow("another device's later column is kept%s", how) << "other" << -5 << "old" << "other's"
                                                                      << product++ << pages;
        QTest::addRow("both changed it: the later write stands%s", how) << "other" << -5 << "own" << "own"
                                                                        << product++ << pages;
        // The last synchronisation is 2 seconds after the write, so the device has downloaded the
        // other's text. Sending the old one is now a deliberate change back and is stored.
        QTest::addRow("a change downloaded before the last sync%s", how) << "other" << 2 << "old" << "old"
                                                                         << product++ << pages;
        // The later column was written by this very device, so there is nobody else's value to
        // protect and the old text is stored.
        QTest::addRow("this device changes its own write back%s", how) << "self" << -5 << "old" << "old"
                                                                       << product++ << pages;
    }
}

void TestDevServerMessages::wholeRowKeepsOthersLaterColumns()
{
    QFETCH(QString, writer);
    QFETCH(int, lastSyncAfter);
    QFETCH(QString, sent);
    QFETCH(QString, stored);
    QFETCH(int, product);
    QFETCH(bool, pages);

    // Registers a device at location 1 and returns its id. The server must know who wrote a
    // column, so two different devices are needed.
    auto placed = [&](const QString &title) {
        QJsonObject copy = base("clean_copy");
        copy.insert("location_id", 1);
        copy.insert("device_title", title);
        return asInt(send(copy).value("device_id"));
    };
    const qint64 self = placed("Whole rows");
    const qint64 other = placed("Column writer");
    QVERIFY(self > 0 && other > 0 && self != other);
    const QString id = m_srv.storeRows("SELECT product_id FROM products ORDER BY product_id LIMIT 1 OFFSET ?",
                                        {product}).value(0);
    // The columns are joined with '|' because a title may hold the comma storeRows() would put
    // between them; a '|' in the title or description would fail the size check. IFNULL is needed
    // since joining a NULL would make the whole text NULL.
    const QStringList row = m_srv.storeRows("SELECT created || '|' || title || '|' || IFNULL(description, '') "
                                            "FROM products WHERE product_id=?", {id}).value(0).split('|');
    QCOMPARE(row.size(), 3);
    const QString created = row.at(0), title = row.at(1), old = row.at(2);
    const QString tag = QTest::currentDataTag();
    const QString others = "Described elsewhere: " + tag;
    // Sends the whole product row, as a device does, and returns the "result" of the message or of
    // the last upload step that was reached.
    auto sync = [&](qint64 device, const QString &last, const QString &newTitle, const QString &description,
                    bool byPages) {
        QJsonObject m = base("sync");
        m.insert("device_id", device);
        m.insert("lastsyncdate", last);
        m.insert("thissyncdate", nowText());
        const QJsonObject data{{"products", QJsonArray{QJsonObject{
            {"product_id", id.toLongLong()}, {"title", newTitle}, {"description", description},
            {"created", created}, {"modified", nowText()}}}}};
        if (!byPages) {
            m.insert("syncdata", data);
            return send(m).value("result").toString();
        }
        m.remove("task");
        QJsonObject start = m;
        start.insert("dbtotals", QJsonObject{{"products", 1}});
        const qint64 upload = asInt(post("syncapi/syncupload", start).value("sync_id"));
        QJsonObject page = m;
        page.insert("syncdata", data);
        const QString stored = post(QStringLiteral("syncapi/syncupload/%1").arg(upload), page).value("result").toString();
        // The upload is completed only if its page was stored; otherwise the page's own result
        // comes back and fails the caller's compare.
        return stored == "success" ? post(QStringLiteral("syncapi/synccomplete/%1").arg(upload), m).value("result").toString()
                                   : stored;
    };

    // Worked out before the first write, so -5 lies before that write and 2 after it, provided the
    // write is stamped within two seconds.
    const QString lastSync = nowText(lastSyncAfter);
    // The first write keeps the title and changes just the description, by a single message
    // whichever way the second one goes.
    QCOMPARE(sync(writer == "other" ? other : self, nowText(-60), title, others, false), QString("success"));
    const QString description = sent == "old" ? old : sent == "own" ? "Described here: " + tag : others;
    QCOMPARE(sync(self, lastSync, "Retitled: " + tag, description, pages), QString("success"));
    const QString expected = stored == "old" ? old : stored == "own" ? description : others;
    // The new title must be stored in every case, since no one else changed it: the server decides
    // column by column, not for the row as a whole.
    QCOMPARE(m_srv.storeRows("SELECT title || '|' || IFNULL(description, '') FROM products WHERE product_id=?", {id}),
             QStringList{"Retitled: " + tag + '|' + expected});
    // Puts the product back. The query above turned NULL into empty text, so an empty description
    // is written as NULL again.
    QVERIFY(m_srv.storeExec("UPDATE products SET title=?, description=? WHERE product_id=?",
                            {title, old.isEmpty() ? QVariant() : QVariant(old), id}));
}

void TestDevServerMessages::permissionOverride_data()
{
    QTest::addColumn<QString>("pouser");
    QTest::addColumn<QString>("popass");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("granted");

    QTest::newRow("administrator grants write") << "demo" << "demo" << "permissions/products" << "write" << true;
    QTest::newRow("administrator grants read") << "demo" << "demo" << "reports" << "read" << true;
    // The clerk may grant reading, as the next case shows, but not writing: the answer depends on
    // the level asked for as well as on who grants it.
    QTest::newRow("clerk cannot grant write") << "clerk" << "clerk" << "products" << "write" << false;
    QTest::newRow("clerk grants read") << "clerk" << "clerk" << "products" << "read" << true;
    QTest::newRow("wrong password") << "demo" << "clerk" << "products" << "write" << false;
    QTest::newRow("unknown section") << "demo" << "demo" << "kitchen" << "write" << false;
    QTest::newRow("unknown level") << "demo" << "demo" << "products" << "admin" << false;
}

void TestDevServerMessages::permissionOverride()
{
    QFETCH(QString, pouser);
    QFETCH(QString, popass);
    QFETCH(QString, section);
    QFETCH(QString, level);
    QFETCH(bool, granted);

    // The device strips "permissions/"; a bare section is taken as it is.
    const QString bare = section.startsWith("permissions/") ? section.mid(12) : section;
    // Two sets of credentials travel in this message: the clerk's, whose session it is, and those
    // of the user who grants the permission, in pouser and popass.
    QJsonObject m = base("permissionoverride", "clerk", "clerk");
    m.insert("pouser", pouser);
    m.insert("popass", popass);
    m.insert("posection", bare);
    m.insert("polevel", level);
    const QJsonObject reply = send(m);
    QCOMPARE(reply.value("result").toString(), QString(granted ? "success" : "error"));
    if (granted) {
        QCOMPARE(reply.value("task").toString(), QString("permissionoverride"));
        QCOMPARE(reply.value("section").toString(), bare);
        QCOMPARE(reply.value("newlevel").toString(), level);
        QCOMPARE(asInt(reply.value("user_id")), qint64(2)); // still the clerk's session
    }
}

void TestDevServerMessages::unknownTaskIsAnError()
{
    const QJsonObject reply = send(base("dance"));
    QCOMPARE(reply.value("result").toString(), QString("error"));
    // The error text must name the task it did not know.
    QVERIFY(reply.value("errormsg").toString().contains("dance"));
}

int TestDevServerMessages::tokenRequest(const QList<QPair<QString, QString>> &fields, QJsonObject *reply,
                                        const QByteArray &basic, QByteArray *headers)
{
    QUrlQuery form;
    // Values are percent-encoded before they are added, so that a '&', '=' or '+' inside one
    // cannot be read as part of the form. The space in "readonly write" goes out as %20.
    for (const auto &f : fields)
        form.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.first == "scope" ? f.second : f.second)));
    QList<QPair<QByteArray, QByteArray>> h{{"Content-Type", "application/x-www-form-urlencoded"}};
    // The client's id and secret, joined by ':', may go in this header in place of the form
    // fields.
    if (!basic.isEmpty())
        h << qMakePair(QByteArray("Authorization"), "Basic " + basic.toBase64());
    QByteArray body;
    const int status = m_srv.request("POST", "api/oauth/token", form.query(QUrl::FullyEncoded).toUtf8(), &body, h);
    if (headers)
        *headers = body;
    *reply = QJsonDocument::fromJson(body).object();
    return status;
}

void TestDevServerMessages::tokenGrant_data()
{
    QTest::addColumn<QString>("grant");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("basicOnly");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QString secret = DevServerProcess::OAuthClientSecret;
    QTest::newRow("password grant") << "password" << "demo" << secret << false << 200 << QString();
    QTest::newRow("client in basic header") << "password" << "demo" << secret << true << 200 << QString();
    // A bad user password is 400 with "invalid_grant", while a client that is wrong or not given
    // is 401 with "invalid_client".
    QTest::newRow("wrong user password") << "password" << "nope" << secret << false << 400 << "invalid_grant";
    QTest::newRow("wrong client secret") << "password" << "demo" << "00000000000000000000000000000000" << false << 401
                                         << "invalid_client";
    QTest::newRow("no client") << "password" << "demo" << QString() << false << 401 << "invalid_client";
    QTest::newRow("other grant") << "client_credentials" << "demo" << secret << false << 400 << "unsupported_grant_type";
}

void TestDevServerMessages::tokenGrant()
{
    QFETCH(QString, grant);
    QFETCH(QString, password);
    QFETCH(QString, secret);
    QFETCH(bool, basicOnly);
    QFETCH(int, status);
    QFETCH(QString, error);

    QList<QPair<QString, QString>> fields{{"grant_type", grant}, {"username", "demo"}, {"password", password},
                                          {"scope", "readonly write"}};
    QByteArray basic;
    // In the header case the form must not name the client as well, or the test would pass without
    // the header being read. With no secret, neither form field is added.
    if (basicOnly)
        basic = QByteArray(DevServerProcess::OAuthClientId) + ":" + secret.toUtf8();
    else if (!secret.isEmpty())
        fields << qMakePair(QString("client_id"), QString(DevServerProcess::OAuthClientId))
               << qMakePair(QString("client_secret"), secret);
    QJsonObject reply;
    QCOMPARE(tokenRequest(fields, &reply, basic), status);
    if (status == 200) {
        // 64 is also the length restNeedsALiveToken_data() gives its made-up token.
        QCOMPARE(reply.value("access_token").toString().size(), 64);
        QCOMPARE(reply.value("refresh_token").toString().size(), 64);
        QCOMPARE(reply.value("token_type").toString(), QString("Bearer"));
        QCOMPARE(reply.value("expires_in").toInt(), 3600);
        QCOMPARE(reply.value("scope").toString(), QString("readonly write"));
    } else {
        QCOMPARE(reply.value("error").toString(), error);
        QVERIFY(!reply.contains("access_token"));
    }
}

QString TestDevServerMessages::accessToken(QString *refresh)
{
    QJsonObject reply;
    tokenRequest({{"grant_type", "password"}, {"username", "demo"}, {"password", "demo"}, {"scope", "readonly write"},
                  {"client_id", DevServerProcess::OAuthClientId}, {"client_secret", DevServerProcess::OAuthClientSecret}},
                 &reply);
    if (refresh)
        *refresh = reply.value("refresh_token").toString();
    return reply.value("access_token").toString();
}

void TestDevServerMessages::refreshTokenIsUsedOnce()
{
    QString refresh;
    QVERIFY(!accessToken(&refresh).isEmpty());
    const QList<QPair<QString, QString>> fields{{"grant_type", "refresh_token"}, {"refresh_token", refresh},
                                                {"client_id", DevServerProcess::OAuthClientId},
                                                {"client_secret", DevServerProcess::OAuthClientSecret}};
    QJsonObject reply;
    // The same fields are sent twice. The first time the refresh token buys a new access token,
    // which is tried on a REST call to show that it works; the second time it is spent and must be
    // refused with 400.
    QCOMPARE(tokenRequest(fields, &reply), 200);
    const QString renewed = reply.value("access_token").toString();
    QVERIFY(!renewed.isEmpty());
    QJsonObject list;
    QCOMPARE(rest("GET", "api/quickscans?location_id=0", renewed, QJsonObject(), &list), 200);
    QCOMPARE(tokenRequest(fields, &reply), 400);
}

void TestDevServerMessages::tokenEndpointFailures()
{
    const QList<QPair<QString, QString>> fields{{"grant_type", "password"}, {"username", "demo"}, {"password", "demo"},
                                                {"client_id", DevServerProcess::OAuthClientId},
                                                {"client_secret", DevServerProcess::OAuthClientSecret}};
    QJsonObject reply;
    // Each failure asked for is used up by one request to this path: the request after the refusal
    // gets the malformed answer, and the one after that a proper token.
    QVERIFY(m_srv.fail(DevServerProcess::RefuseLogin, "api/oauth/token"));
    QCOMPARE(tokenRequest(fields, &reply), 400);
    QCOMPARE(reply.value("error").toString(), QString("invalid_grant"));
    QVERIFY(m_srv.fail(DevServerProcess::MalformedJson, "api/oauth/token"));
    QCOMPARE(tokenRequest(fields, &reply), 200);
    // The status is 200 although the body cannot be parsed, so a client has to check the body too;
    // here that leaves `reply` empty.
    QVERIFY(reply.isEmpty());
    QCOMPARE(tokenRequest(fields, &reply), 200);
    QVERIFY(reply.contains("access_token"));
}

int TestDevServerMessages::rest(const QByteArray &method, const QString &path, const QString &token,
                                const QJsonObject &body, QJsonObject *reply)
{
    QByteArray answer;
    // An empty object is sent as no body at all, as a GET needs. The bearer header goes out with
    // every call, even when the token is empty.
    const int status = m_srv.request(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(),
                                     &answer, {{"Authorization", "Bearer " + token.toUtf8()}});
    *reply = QJsonDocument::fromJson(answer).object();
    return status;
}

void TestDevServerMessages::restNeedsALiveToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("empty token") << QString();
    // As long as a real access token, so it has to be refused because the server did not issue it,
    // not for its length.
    QTest::newRow("made-up token") << QString(64, QChar('a'));
}

void TestDevServerMessages::restNeedsALiveToken()
{
    QFETCH(QString, token);
    QJsonObject reply;
    // Reading and saving are both tried, so a check on one route alone is not enough.
    QCOMPARE(rest("GET", "api/quickscans?location_id=1", token, QJsonObject(), &reply), 403);
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QCOMPARE(rest("POST", "api/quickscan", token, QJsonObject{{"data", QJsonObject()}}, &reply), 403);
}

void TestDevServerMessages::quickScansRoundTrip()
{
    const QString token = accessToken();
    QVERIFY(!token.isEmpty());
    const QJsonObject data{{"products", QJsonArray{QJsonObject{{"product_id", 3}, {"quantity", 2}}}},
                           {"epcs", QJsonArray{"E28011700000000000000001"}},
                           {"note", "Front window"},
                           {"location_id", 1}};
    QJsonObject reply;
    QCOMPARE(rest("POST", "api/quickscan", token, QJsonObject{{"data", data}}, &reply), 200);
    QCOMPARE(reply.value("result").toString(), QString("success"));
    const qint64 id = asInt(reply.value("quickscan_id"));
    QVERIFY(id > 0);

    // "window" is only part of the note "Front window", so the search must match within the text.
    QCOMPARE(rest("GET", "api/quickscans?location_id=1&search=window", token, QJsonObject(), &reply), 200);
    QCOMPARE(reply.value("recordsTotal").toInt(), 1);
    const QJsonObject row = reply.value("data").toArray().first().toObject();
    QCOMPARE(row.value("note").toString(), QString("Front window"));
    QCOMPARE(row.value("tags").toInt(), 1);
    // Counts the product lines, not the pieces: the one product has a quantity of 2.
    QCOMPARE(row.value("products").toInt(), 1);
    // Relies on no other test in this class saving a quick scan at location 2.
    QCOMPARE(rest("GET", "api/quickscans?location_id=2", token, QJsonObject(), &reply), 200);
    QCOMPARE(reply.value("recordsTotal").toInt(), 0);

    QCOMPARE(rest("GET", QStringLiteral("api/quickscan/%1").arg(id), token, QJsonObject(), &reply), 200);
    const QJsonObject scan = reply.value("data").toObject();
    // A single scan gives its ids as strings but the quantity as a number. toString() on a JSON
    // number returns an empty string, so these compares hold the types as well as the values.
    QCOMPARE(scan.value("quickscan_id").toString(), QString::number(id));
    QCOMPARE(scan.value("location_id").toString(), QString("1"));
    const QJsonObject product = scan.value("products").toArray().first().toObject();
    QCOMPARE(product.value("product_id").toString(), QString("3"));
    QCOMPARE(product.value("quantity").toInt(), 2);
    // The scan was saved without a title; the server looks it up for the product.
    QVERIFY(!product.value("title").toString().isEmpty());

    const int mails = m_srv.outbox().size();
    QCOMPARE(rest("POST", QStringLiteral("api/quickscan/%1/email").arg(id), token,
                  QJsonObject{{"exportemail", "boss@example.com"}, {"exportfilter", ""}}, &reply), 200);
    QCOMPARE(reply.value("result").toString(), QString("success"));
    // A bad address is still answered with status 200; the failure stands in "result". The outbox
    // must have grown by one, for the good address alone.
    QCOMPARE(rest("POST", QStringLiteral("api/quickscan/%1/email").arg(id), token,
                  QJsonObject{{"exportemail", "not-an-address"}, {"exportfilter", ""}}, &reply), 200);
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QCOMPARE(m_srv.outbox().size(), mails + 1);
    QCOMPARE(rest("GET", "api/quickscan/999999", token, QJsonObject(), &reply), 404);
}

// The class has Q_OBJECT and is defined in a .cpp file, so the code moc makes for it is included
// below, after the definition it needs.
RAVEL_TEST_MAIN(TestDevServerMessages)
#include "tst_messages.moc"
