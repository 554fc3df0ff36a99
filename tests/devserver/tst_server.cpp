// The local Ravel server, spoken to over plain HTTP: schema, log-in, clean
// copy paging, uploads with server ids, incremental download, stock-count
// steps, e-mail and the injected failures.

#include "common/sqlhelpers.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "common/timetext.h"

#include <functional>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <zlib.h>

namespace {

// Compresses the whole input in one deflate() call, which works because the output buffer is sized
// for the worst case beforehand. post() and failureModes() send the result under a gzip
// Content-Encoding, and badRequestBodies_data() cuts it in half for a broken body.
QByteArray gzip(const QByteArray &data)
{
    z_stream zs{};
    // In zlib's window argument, 15 is the largest window (32 KB) and the added 16 asks for a gzip
    // header and trailer instead of zlib's own.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() takes the stream's settings into account, so it has to come after
    // deflateInit2(). With room for the worst case, the single Z_FINISH call can't stop halfway
    // for lack of output space.
    QByteArray out(static_cast<int>(deflateBound(&zs, static_cast<uLong>(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was larger than needed; without this cut, the zero bytes it was filled with would
    // follow the gzip trailer.
    out.resize(static_cast<int>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Tells a whole stream from a cut one: the result is true only when inflate() reached the end of
// the stream. What could be unpacked before a failure stays in `out`, so a caller must look at the
// result and not at whether `out` has content.
bool gunzip(const QByteArray &data, QByteArray *out)
{
    z_stream zs{};
    // Adding 32 to the window size makes zlib detect by itself whether a zlib or a gzip header
    // follows.
    inflateInit2(&zs, 15 + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    char buffer[8192];
    int rc = Z_OK;
    out->clear();
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof(buffer);
        rc = inflate(&zs, Z_NO_FLUSH);
        out->append(buffer, static_cast<int>(sizeof(buffer) - zs.avail_out));
        // Input used up with output space left means nothing more can come, and a truncated stream
        // leaves the loop here with Z_OK, which the return turns into false. When the buffer was
        // filled exactly, output may still be pending, so the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break;
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// Checks the layout of the text and not the calendar: "2026-12-14 08:30:00" passes, while an empty
// text, a "T" between date and time, or fractions of a second do not.
bool validTimeText(const QString &text)
{
    return QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(text).hasMatch();
}

// New brands under keys from `next`, all made at `created`:
// `brands(who, count)` gives the rows, titled by `who` and `tag`.
std::function<QJsonArray(const QString &, int)> sameSecondBrands(qint64 next, const QString &created,
                                                                 const QString &tag)
{
    // Captures by value because the returned function outlives this call, and references to the
    // parameters would dangle. Two calls on the same function both start at `next`: with next 41,
    // brands("Theirs", 3) has keys 41 to 43 and brands("Mine", 5) has 41 to 45, so the two
    // devices' keys clash as the tests need.
    return [=](const QString &who, int count) {
        QJsonArray rows;
        for (int i = 0; i < count; ++i)
            rows.append(QJsonObject{{"brand_id", next + i}, {"title", QStringLiteral("%1 %2 %3").arg(who).arg(i).arg(tag)},
                                    {"created", created}, {"modified", created}});
        return rows;
    };
}

// A device's local database, filled the way a device fills it: schema text
// split at ";" and data statements one by one.
class LocalDb
{
public:
    // The name is the Qt connection name, and it must differ between LocalDb objects that are
    // alive together, because addDatabase() replaces a connection of the same name. Tests that
    // hold two of them, or run several data rows, build the name from the row. The ":memory:"
    // database belongs to this connection and disappears with it.
    explicit LocalDb(const QString &name) : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(":memory:");
        db.open();
    }
    // Qt expects no open query or database handle on a connection being removed. A QSqlQuery on
    // this database should therefore be declared after the LocalDb, so that it is destroyed first.
    ~LocalDb() { QSqlDatabase::removeDatabase(m_name); }

    // Looks the connection up on each call instead of keeping a QSqlDatabase member, which would
    // still be using the connection when the destructor removes it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }

    // Carries on after a failing statement and returns one text for each failure, so an empty list
    // means success. Callers compare the result with QStringList(), and the test log then shows
    // the failing statements together instead of the first alone.
    QStringList run(const QStringList &statements)
    {
        QStringList failures;
        QSqlQuery q(db());
        for (const QString &s : statements) {
            // Splitting at ";" leaves an empty piece after the last statement, and often blank
            // ones between; those are no failures.
            if (s.trimmed().isEmpty())
                continue;
            if (!q.exec(s.trimmed()))
                failures << q.lastError().text() + " IN " + s.left(120);
        }
        return failures;
    }

    // Takes the "dbdata" array of a page as it arrives. An element that isn't a string becomes an
    // empty text, which run() passes over.
    QStringList runArray(const QJsonArray &array)
    {
        QStringList statements;
        for (const QJsonValue &v : array)
            statements << v.toString();
        return run(statements);
    }

    QVariant scalar(const QString &sql) { return SqlTest::scalar(sql, {}, m_name); }

    // The schema description a device sends with its login.
    QJsonObject schemaDescription()
    {
        // The result maps each table name to an array of its columns with name and declared type.
        // loginNextStep() sends it, and a table absent from it makes the server ask for a new
        // copy.
        QJsonObject schema;
        QSqlQuery tables(db());
        tables.exec("SELECT name FROM sqlite_master WHERE type='table'");
        while (tables.next()) {
            const QString name = tables.value(0).toString();
            QJsonArray columns;
            QSqlQuery info(db());
            info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
            while (info.next())
                columns.append(QJsonObject{{"name", info.value(1).toString()}, {"type", info.value(2).toString()}});
            schema.insert(name, columns);
        }
        return schema;
    }

private:
    QString m_name;
};

} // namespace

// Drives one server process, started in initTestCase(), through the requests a device makes:
// login, clean copy, upload (open, pages, complete), download and stock-count steps. The tests
// share that server's store and leave their rows in it, so they compare row counts before and
// after, or put the current milliseconds into titles to find their own rows again. LocalDb objects
// stand in for devices, and m_srv.storeRows() looks straight into the store. Tests that restart
// the server or start it with other options use a process of their own.
class TestDevServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void healthAndSchemaServed();
    void login_data();
    void login();
    void everyRequestChecksThePassword_data();
    void everyRequestChecksThePassword();
    void loginNextStep_data();
    void loginNextStep();
    void plainBodyAccepted();
    void badRequestBodies_data();
    void badRequestBodies();
    void unknownPathIsNotFound();
    void mediaRoutesAreServed();
    void cleanCopyRebuildsTheDatabase();
    void uploadAssignsIdsAndRemapsReferences();
    void uploadOfAServerRowKeepsItsId();
    void unplacedEditAfterAHeldBackDownload_data();
    void unplacedEditAfterAHeldBackDownload();
    void uploadedValueForms();
    void repeatedUploadAfterLostCompletion();
    void repeatedUploadUnderATakenKey();
    void repeatedUploadAfterALaterEmptyOne();
    void repeatedInteractionAfterLostCompletion();
    void keySentAfterAnUploadWasHeard_data();
    void keySentAfterAnUploadWasHeard();
    void keySentAfterALaterDownload_data();
    void keySentAfterALaterDownload();
    void keyOfARefusedRowSentAgain_data();
    void keyOfARefusedRowSentAgain();
    void requestNamingAnotherUsersDevice_data();
    void requestNamingAnotherUsersDevice();
    void readersLoginLeavesTheHoldersOperations();
    void lostLocationAccessIsNamed_data();
    void lostLocationAccessIsNamed();
    void unplacedChangeBack_data();
    void unplacedChangeBack();
    void auditColumnsAreTheSignedInUsers();
    void refusedAndUnplacedUploadsAreNotKept();
    void deviceClaims_data();
    void deviceClaims();
    void newRowsOfTwoDevicesAllSurvive_data();
    void newRowsOfTwoDevicesAllSurvive();
    void receivedRowIsAnEdit_data();
    void receivedRowIsAnEdit();
    void emptyPageConfirmsTheRemainder();
    void uploadPagesAreBounded();
    void unknownUploadIsRefused();
    void interactionsCarryTheirProducts();
    void incrementalDownloadSendsOnlyChanges();
    void changesSinceComeFromLogOrModified();
    void syncStartAppliesAndAnswers();
    void stockCountSteps_data();
    void stockCountSteps();
    void discrepancyPagesAreConfirmedAndDeleted();
    void updateLocationAppliesConfirmedStock();
    void email_data();
    void email();
    void failureModes_data();
    void failureModes();
    void failureCountAndPathAreHonoured();
    void storeSurvivesRestart();
    void demoProductsOption();
    void demoTemplateShowsTheSellingPrice();
    void stopsOnTerminate();

private:
    QJsonObject message(const QString &user = "demo", const QString &password = "demo", qint64 device_id = 0,
                        const QString &lastsync = "0000-00-00 00:00:00") const;
    QJsonObject post(const QString &path, const QJsonObject &message, int *status = nullptr);
    QJsonObject loggedInMessage(LocalDb *device = nullptr);
    void cleanCopy(LocalDb &device, const QJsonObject &message);
    void download(LocalDb &device, const QJsonObject &reply, const QJsonObject &message);
    // A device of its own (registered by a login) with a clean copy in `device`.
    QJsonObject newDevice(LocalDb &device, const QString &title);
    // One whole upload of a table's rows in pages of `pageSize`; the completion's reply.
    // `builtOn`: what the pages name as their lastsyncdate (the download
    // their rows were read after), when not the message's.
    QJsonObject uploadRows(const QJsonObject &message, const QString &table, const QJsonArray &rows, int pageSize = 100,
                           const QString &builtOn = QString());

    QTemporaryDir m_dir;
    // Shared by the test functions, store included. A test that changes rights or sequences in it
    // must leave it fit for the tests that follow.
    DevServerProcess m_srv;
    // The device id that the first login handed out. Tests that need a device with no earlier
    // uploads or downloads register another through newDevice() or registerDevice(), because the
    // server remembers operations by device.
    qint64 m_device = 0;
};

// A login naming device 0 makes the server register a device, and its id becomes m_device. No
// start options are given here, so the store gets the default demo data, whose sizes
// cleanCopyRebuildsTheDatabase() checks.
void TestDevServer::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_srv.start(m_dir.path()), qPrintable(m_srv.errorString()));
    const QJsonObject login = post("syncapi/login", message());
    m_device = login.value("device_id").toVariant().toLongLong();
    QVERIFY(m_device > 0);
}

void TestDevServer::cleanupTestCase()
{
    m_srv.stop();
}

// QtTest runs this before each test function and each of its data rows. An injected failure that a
// test left behind, such as one set to last until reset, would otherwise hit the next test's
// requests.
void TestDevServer::init()
{
    QVERIFY(m_srv.resetFailures());
}

// Builds the fields that the requests here have in common. Device 0 stands for a device without an
// id, and the all-zero `lastsync` for one that never synchronised. "thissyncdate" is the time of
// this call, so requests built from one message belong to one operation; a test that needs a
// separate operation builds a new message or replaces that field.
QJsonObject TestDevServer::message(const QString &user, const QString &password, qint64 device_id,
                                   const QString &lastsync) const
{
    return QJsonObject{{"username", user},         {"password", password},       {"device_id", device_id},
                       {"app_version", "1.3.31"},  {"app_build", "2112061759"}, {"app_platform", "windows"},
                       {"displayunit", false},     {"lastsyncdate", lastsync},  {"thissyncdate", nowText()}};
}

// Sends the message gzip-compressed. A reply that is no JSON object comes back as an empty object,
// so a broken answer shows up in the caller as a missing "result" or "task" and not as a crash.
QJsonObject TestDevServer::post(const QString &path, const QJsonObject &message, int *status)
{
    QByteArray body;
    const int code = m_srv.request("POST", path, gzip(QJsonDocument(message).toJson()), &body,
                                   {{"Content-Encoding", "gzip"}});
    if (status)
        *status = code;
    return QJsonDocument::fromJson(body).object();
}

// Names the device from initTestCase() and a last synchronisation an hour ago, so that a later
// getsync covers what the test changes. The clean copy is fetched only when a LocalDb is given;
// tests that look at the server's store alone save that time.
QJsonObject TestDevServer::loggedInMessage(LocalDb *device)
{
    QJsonObject m = message("demo", "demo", m_device, nowText(-3600));
    if (device)
        cleanCopy(*device, m);
    return m;
}

// Runs the schema text first and the data pages after it, since the pages insert into the tables
// the schema creates. A failing QCOMPARE leaves this helper alone: the test is marked as failed,
// but the caller goes on with whatever `device` holds by then.
void TestDevServer::cleanCopy(LocalDb &device, const QJsonObject &message)
{
    const QJsonObject schema = post("syncapi/getschema", message);
    QCOMPARE(schema.value("task").toString(), QString("getschema"));
    // Cutting at each ";" works only as long as no statement has one inside it, in a literal or a
    // comment for example. Either half would be reported as a failure here.
    QCOMPARE(device.run(schema.value("dbschema").toString().split(';')), QStringList());
    for (const QJsonValue &page : schema.value("dbrequests").toArray()) {
        const QJsonObject data = post(page.toString(), message);
        QCOMPARE(data.value("task").toString(), QString("getdata"));
        QCOMPARE(device.runArray(data.value("dbdata").toArray()), QStringList());
    }
}

// Applies a getsync reply as a device does: rows created or changed at or after "serverlastsync"
// are removed from the tables named in "dbtotals", then the pages bring the server's version of
// them. With "serverlastsync" 10:00:00, a local row modified at 10:00:00 goes and one of 09:59:59
// stays. Tables the reply doesn't name are left alone.
void TestDevServer::download(LocalDb &device, const QJsonObject &reply, const QJsonObject &message)
{
    const QString since = reply.value("serverlastsync").toString();
    const QJsonObject totals = reply.value("dbtotals").toObject();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        QSqlQuery q(device.db());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE (created>=:created OR modified>=:modified)").arg(it.key()));
        q.bindValue(":created", since);
        q.bindValue(":modified", since);
        q.exec(); // tables without these columns keep their rows, as on a device
    }
    for (const QJsonValue &page : reply.value("dbrequests").toArray()) {
        // Pages are requested with the caller's message, which need not be the one that asked for
        // the list: repeatedUploadUnderATakenKey() asks with one last-sync time and fetches with
        // another.
        const QJsonObject data = post(page.toString(), message);
        QCOMPARE(data.value("task").toString(), QString("syncdata"));
        QCOMPARE(device.runArray(data.value("dbdata").toArray()), QStringList());
    }
}

// Registers a device by logging in without an id, then returns the message that its later requests
// start from. If the login gives no id, the copy is skipped and the returned message names device
// 0, which the server treats as a device without an id.
QJsonObject TestDevServer::newDevice(LocalDb &device, const QString &title)
{
    QJsonObject login = message();
    login.insert("device_title", title);
    const qint64 id = post("syncapi/login", login).value("device_id").toVariant().toLongLong();
    const QJsonObject m = message("demo", "demo", id, nowText(-3600));
    if (id > 0)
        cleanCopy(device, m);
    return m;
}

// Goes through the three steps of an upload: open with the total, send the pages, complete. For
// 3,000 rows and a page size of 1,000 the pages start at rows 0, 1,000 and 2,000; with no rows,
// completion follows the opening directly. It uses no QCOMPARE, which can't return from a function
// with a result, and hands the server's reply to the caller to judge.
QJsonObject TestDevServer::uploadRows(const QJsonObject &message, const QString &table, const QJsonArray &rows,
                                      int pageSize, const QString &builtOn)
{
    QJsonObject first = message;
    first.insert("dbtotals", QJsonObject{{table, rows.size()}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    for (int from = 0; from < rows.size(); from += pageSize) {
        QJsonObject page = message;
        QJsonArray part;
        for (int i = from; i < qMin(rows.size(), from + pageSize); ++i)
            part.append(rows.at(i));
        page.insert("syncdata", QJsonObject{{table, part}});
        // Only the pages carry the other time; the opening and the completion keep the message's
        // own "lastsyncdate".
        if (!builtOn.isEmpty())
            page.insert("lastsyncdate", builtOn);
        const QJsonObject reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
        // A refused page ends the upload without a completion, and its reply is returned. Tests of
        // missing rights read their "error" from here.
        if (reply.value("result").toString() != "success")
            return reply;
    }
    return post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message);
}

void TestDevServer::healthAndSchemaServed()
{
    QByteArray body;
    QCOMPARE(m_srv.request("GET", "health", QByteArray(), &body), 200);
    QCOMPARE(QJsonDocument::fromJson(body).object().value("status").toString(), QString("ok"));

    QCOMPARE(m_srv.request("GET", "schema", QByteArray(), &body, {{"Authorization", "Basic " + QByteArray("demo:demo").toBase64()}}),
             200);
    QFile schema(QStringLiteral(RAVEL_SCHEMA_FILE));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    // The route returns the schema file byte for byte, comments included, unlike the "dbschema"
    // text of getschema, which must come without "--" comments.
    QCOMPARE(body, schema.readAll());
}

void TestDevServer::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("userId");

    // The user id is compared for accepted logins only; the 0 in the refused rows just fills the
    // column.
    QTest::newRow("administrator") << "demo" << "demo" << true << 1;
    QTest::newRow("restricted clerk") << "clerk" << "clerk" << true << 2;
    QTest::newRow("wrong password") << "demo" << "clerk" << false << 0;
    QTest::newRow("password case matters") << "demo" << "DEMO" << false << 0;
    QTest::newRow("unknown user") << "nobody" << "demo" << false << 0;
    QTest::newRow("empty user") << "" << "" << false << 0;
}

void TestDevServer::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(int, userId);

    // A device at a shop each user here may read.
    const qint64 device = m_srv.registerDevice("Login", 1).value("device_id").toVariant().toLongLong();
    QVERIFY(device > 0);
    const QJsonObject reply = post("syncapi/login", message(user, password, device));
    if (accepted) {
        QCOMPARE(reply.value("result").toString(), QString("success"));
        QCOMPARE(reply.value("task").toString(), QString("login"));
        QCOMPARE(reply.value("user_id").toInt(), userId);
        QCOMPARE(reply.value("device_id").toVariant().toLongLong(), device);
    } else {
        QCOMPARE(reply.value("result").toString(), QString("error"));
        // An unknown user and a wrong password get the same text, so the answer doesn't reveal
        // which names exist.
        QCOMPARE(reply.value("errormsg").toString(), QString("Incorrect username or password"));
        QVERIFY(!reply.contains("user_id"));
    }
}

void TestDevServer::everyRequestChecksThePassword_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("schema") << "syncapi/getschema";
    QTest::newRow("data page") << "syncapi/getdata/products/0";
    QTest::newRow("upload") << "syncapi/syncupload";
    // Upload 1, and stock count 1 below, need not exist. The test expects the password error all
    // the same, which means the password is checked before the id in the path is looked up.
    QTest::newRow("upload page") << "syncapi/syncupload/1";
    QTest::newRow("complete") << "syncapi/synccomplete/1";
    QTest::newRow("getsync") << "syncapi/getsync";
    QTest::newRow("sync start") << "syncapi/sync/start";
    QTest::newRow("stock count") << "syncapi/stockcount/1/mergescans";
    QTest::newRow("email") << "syncapi/location/1/email";
}

void TestDevServer::everyRequestChecksThePassword()
{
    QFETCH(QString, path);
    const QJsonObject reply = post(path, message("demo", "wrong", m_device));
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QCOMPARE(reply.value("errormsg").toString(), QString("Incorrect username or password"));
}

void TestDevServer::loginNextStep_data()
{
    QTest::addColumn<bool>("knownDevice");
    QTest::addColumn<QString>("lastsync");
    QTest::addColumn<QString>("dropTable");
    QTest::addColumn<QString>("nextstep");

    // This row meets all the conditions for going on with "sync": a known device, an earlier
    // synchronisation and a complete schema. Each following row takes one of them away and must
    // get "newcopy".
    QTest::newRow("synced device with full schema") << true << nowText(-60) << QString() << "sync";
    QTest::newRow("never synchronised") << true << "0000-00-00 00:00:00" << QString() << "newcopy";
    QTest::newRow("schema lacks a table") << true << nowText(-60) << "labels" << "newcopy";
    QTest::newRow("unknown device") << false << nowText(-60) << QString() << "newcopy";
}

void TestDevServer::loginNextStep()
{
    QFETCH(bool, knownDevice);
    QFETCH(QString, lastsync);
    QFETCH(QString, dropTable);
    QFETCH(QString, nextstep);

    QFile file(QStringLiteral(RAVEL_SCHEMA_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    LocalDb device("nextstep");
    QCOMPARE(device.run(QString::fromUtf8(file.readAll()).split(';')), QStringList());
    // Dropping the table locally is enough, because the server learns about the device's tables
    // only from the "schema" field built below.
    if (!dropTable.isEmpty())
        device.run({"DROP TABLE " + dropTable});

    const qint64 device_id = knownDevice ? m_device : 0;
    QJsonObject m = message("demo", "demo", device_id, lastsync);
    m.insert("schema", device.schemaDescription());
    const QJsonObject reply = post("syncapi/login", m);
    QCOMPARE(reply.value("nextstep").toString(), nextstep);
    if (knownDevice) {
        QCOMPARE(reply.value("device_id").toVariant().toLongLong(), m_device);
    } else {
        // An unknown device is registered and gets its id.
        QVERIFY(reply.value("device_id").toVariant().toLongLong() > m_device);
    }
}

// The body goes out as plain JSON without a Content-Encoding header, so the server must not depend
// on compression. The other tests send gzip through post().
void TestDevServer::plainBodyAccepted()
{
    QByteArray body;
    QCOMPARE(m_srv.request("POST", "syncapi/login", QJsonDocument(message("demo", "demo", m_device)).toJson(), &body),
             200);
    QCOMPARE(QJsonDocument::fromJson(body).object().value("task").toString(), QString("login"));
}

void TestDevServer::badRequestBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errormsg");
    QByteArray packed = gzip("{\"username\":\"demo\",\"password\":\"demo\"}");
    // Half the stream is left: the gzip header is still there, the trailer is gone. The test sends
    // it without a Content-Encoding header and still expects the gzip message, so the server has
    // to recognise the format from the bytes themselves.
    packed.chop(packed.size() / 2);
    QTest::newRow("not json") << QByteArray("username=demo") << "Request is not a JSON object";
    // This body is valid JSON; it is refused because requests must be objects.
    QTest::newRow("json array") << QByteArray("[1,2]") << "Request is not a JSON object";
    QTest::newRow("cut gzip") << packed << "Request body is not valid gzip";
}

void TestDevServer::badRequestBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, errormsg);
    QByteArray reply;
    QCOMPARE(m_srv.request("POST", "syncapi/login", body, &reply), 400);
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("errormsg").toString(), errormsg);
}

void TestDevServer::unknownPathIsNotFound()
{
    int status = 0;
    // The path is unknown to the server, yet the answer still has a JSON body with "result", so a
    // client can read the error the way it reads others.
    const QJsonObject reply = post("syncapi/nosuchthing", message(), &status);
    QCOMPARE(status, 404);
    QCOMPARE(reply.value("result").toString(), QString("error"));
}

void TestDevServer::mediaRoutesAreServed()
{
    // The media routes answer before the protocol's catch-all.
    const QPair<QByteArray, QByteArray> login{"Authorization", "Basic " + QByteArray("demo:demo").toBase64()};
    // demo's own media folder
    const QString folder = QCryptographicHash::hash("demo+wimbrPEAT", QCryptographicHash::Md5).toHex();
    QByteArray body;
    QCOMPARE(m_srv.request("GET", "imagecache/" + folder + "/", QByteArray(), &body, {login}), 200);
    QVERIFY(QJsonDocument::fromJson(body).isObject());
    // The version route is asked without credentials, while the media requests around it send the
    // Basic login.
    QCOMPARE(m_srv.request("GET", "version/windows", QByteArray(), &body), 200);
    QCOMPARE(QJsonDocument::fromJson(body).object().value("result").toString(), QString("success"));
    // In the body each boundary line has two dashes in front of the name given in the header, and
    // the closing one has two more behind it. The line break before the closing boundary belongs
    // to the boundary, so the stored file is exactly the five bytes "hello" that the last check
    // expects.
    const QByteArray multipart = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                                 "Content-Type: text/plain\r\n\r\nhello\r\n--XyZ--\r\n";
    QCOMPARE(m_srv.request("POST", "imagecache/" + folder + "/products/", multipart, &body,
                           {{"Content-Type", "multipart/form-data; boundary=XyZ"}, login}), 200);
    QCOMPARE(QJsonDocument::fromJson(body).object().value("result").toString(), QString("success"));
    // A file posted to the section's folder is served from the "source" folder beneath it.
    QCOMPARE(m_srv.request("GET", "imagecache/" + folder + "/products/source/a.txt", QByteArray(), &body, {login}), 200);
    QCOMPARE(body, QByteArray("hello"));
}

// Walks through getschema and getdata by hand instead of calling cleanCopy(), so that it can check
// the form of each reply on the way: page paths, page size, totals and the bookkeeping that must
// stay on the server.
void TestDevServer::cleanCopyRebuildsTheDatabase()
{
    const QJsonObject m = message("demo", "demo", m_device);
    const QJsonObject schema = post("syncapi/getschema", m);
    QCOMPARE(schema.value("result").toString(), QString("success"));
    QCOMPARE(schema.value("user_id").toInt(), 1);
    QCOMPARE(schema.value("device_id").toVariant().toLongLong(), m_device);
    // The device cuts the text at ";" without parsing SQL. A comment with a ";" in it would be
    // torn apart, so the served text must have none.
    QVERIFY(!schema.value("dbschema").toString().contains("--"));

    LocalDb device("cleancopy");
    QCOMPARE(device.run(schema.value("dbschema").toString().split(';')), QStringList());
    // The calendar is checked before a data page has been fetched: its rows come with the schema
    // text. That's also why "dbtotals" must not list the table further down.
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM calendar_table").toInt(), 7670);
    QCOMPARE(device.scalar("SELECT dw FROM calendar_table WHERE dt='2026-12-14'").toInt(), 1); // a Monday

    const QJsonArray pages = schema.value("dbrequests").toArray();
    QVERIFY(!pages.isEmpty());
    for (const QJsonValue &page : pages) {
        QVERIFY(page.toString().startsWith("syncapi/getdata/"));
        const QJsonObject data = post(page.toString(), m);
        QCOMPARE(data.value("task").toString(), QString("getdata"));
        const QJsonArray statements = data.value("dbdata").toArray();
        // A page holds at most 500 statements, so a larger table is spread over several pages.
        // changesSinceComeFromLogOrModified() relies on the same size for downloads of changes.
        QVERIFY(statements.size() <= 500);
        QCOMPARE(device.runArray(statements), QStringList());
    }
    const QJsonObject totals = schema.value("dbtotals").toObject();
    // Each announced total has to match the rows that arrived, so a page missing from "dbrequests"
    // or a row sent short would show here.
    for (auto it = totals.begin(); it != totals.end(); ++it)
        QCOMPARE(device.scalar("SELECT COUNT(*) FROM " + it.key()).toInt(), it.value().toInt());
    QVERIFY(totals.value("products").toInt() >= 300);
    QCOMPARE(totals.value("locations").toInt(), 3);
    QVERIFY(!totals.contains("calendar_table"));

    // The demo estate the program expects.
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM locations WHERE type='STORE'").toInt(), 2);
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM transponders WHERE length(epc)<>24 OR epc<>upper(epc)").toInt(), 0);
    QCOMPARE(device.scalar("SELECT title FROM client LIMIT 1").toString(), QString("Merovant Demo Optics"));
    // Permissions are JSON text in a column of the users table. The tests that narrow a user's
    // rights rewrite this same text in the store.
    const QJsonObject admin = QJsonDocument::fromJson(
        device.scalar("SELECT permissions FROM users WHERE user_id=1").toString().toUtf8()).object();
    QCOMPARE(admin.value("products").toString(), QString("write"));
    const QJsonObject clerk = QJsonDocument::fromJson(
        device.scalar("SELECT permissions FROM users WHERE user_id=2").toString().toUtf8()).object();
    QCOMPARE(clerk.value("usergroup_id").toInt(), 2);
    // The clerk is limited to certain locations. Tests on device claims and foreign devices build
    // on this user having fewer rights than demo.
    QVERIFY(!clerk.value("location_filters").toArray().isEmpty());
    // Nothing of the server's own bookkeeping, and no password material.
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'srv_%'").toInt(), 0);
    QSqlQuery columns(device.db());
    QVERIFY(columns.exec("PRAGMA table_info(users)"));
    while (columns.next())
        QVERIFY(!columns.value(1).toString().contains("pass") && !columns.value(1).toString().contains("hash"));
    // Location stock adds up.
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM quantityproducts WHERE total<>tagged+untagged").toInt(), 0);
    // Each tagged piece has one row in quantitytags, so the number of tag rows equals the sum of
    // the tagged counts.
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM quantitytags").toInt(),
             device.scalar("SELECT SUM(tagged) FROM quantityproducts").toInt());
}

// Follows new rows from local keys to server keys and back. The brand travels under key 9001 on
// one page, and the product refers to 9001 on a later page of the same upload. The server gives
// both keys of its own, rewrites the reference, and lists the local keys in "todelete" so that the
// device can drop its copies before downloading the server's.
void TestDevServer::uploadAssignsIdsAndRemapsReferences()
{
    LocalDb device("upload");
    QJsonObject m = loggedInMessage(&device);
    const int brandsBefore = m_srv.rowCount("brands");
    const QString created = nowText();

    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"brands", 1}, {"products", 1}});
    const QJsonObject start = post("syncapi/syncupload", first);
    QCOMPARE(start.value("task").toString(), QString("syncupload"));
    const qint64 sync_id = start.value("sync_id").toVariant().toLongLong();
    QVERIFY(sync_id > 0);

    // The brand goes in a page ahead of the product, so its new key is known by the time the
    // product's "brand_id" 9001 has to be replaced.
    QJsonObject brandPage = m;
    brandPage.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
        {"brand_id", 9001}, {"title", "Local Brand"}, {"description", ""}, {"bgimage", ""}, {"status", 0},
        {"created", created}, {"createdby", 1}, {"modified", created}, {"modifiedby", 1}}}}});
    const QJsonObject brandReply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), brandPage);
    QCOMPARE(brandReply.value("task").toString(), QString("syncuploaddata"));
    QCOMPARE(brandReply.value("sync_id").toVariant().toLongLong(), sync_id);
    QCOMPARE(brandReply.value("rowsprocessed").toObject(), (QJsonObject{{"brands", 1}}));

    QJsonObject productPage = m;
    productPage.insert("syncdata", QJsonObject{{"products", QJsonArray{QJsonObject{
        {"product_id", 9002}, {"title", "Local Product"}, {"brand_id", 9001}, {"category_id", 1},
        {"gtin", ""}, {"price", 12.5}, {"status", 0}, {"created", created}, {"createdby", 1},
        {"modified", created}, {"modifiedby", 1}}}}});
    const QJsonObject productReply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), productPage);
    QCOMPARE(productReply.value("rowsprocessed").toObject(), (QJsonObject{{"products", 1}}));

    const QJsonObject complete = post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    QCOMPARE(complete.value("task").toString(), QString("syncuploadcomplete"));
    const QJsonObject todelete = complete.value("todelete").toObject();
    // "todelete" names the keys as the device knows them and not the new server keys. Those reach
    // the device with the download.
    QCOMPARE(todelete.value("brands").toArray(), (QJsonArray{QJsonObject{{"brand_id", 9001}}}));
    QCOMPARE(todelete.value("products").toArray(), (QJsonArray{QJsonObject{{"product_id", 9002}}}));
    QCOMPARE(m_srv.rowCount("brands"), brandsBefore + 1);

    // The device deletes its copies and downloads the server's.
    device.run({"DELETE FROM brands WHERE brand_id=9001", "DELETE FROM products WHERE product_id=9002"});
    const QJsonObject getsync = post("syncapi/getsync", m);
    QCOMPARE(getsync.value("task").toString(), QString("getsync"));
    QVERIFY(getsync.value("dbtotals").toObject().contains("brands"));
    download(device, getsync, m);
    const qint64 brand = device.scalar("SELECT brand_id FROM brands WHERE title='Local Brand'").toLongLong();
    QVERIFY(brand > 0 && brand != 9001);
    // This is the actual proof of the remapping: the product points at the brand's server key and
    // no longer at 9001.
    QCOMPARE(device.scalar("SELECT brand_id FROM products WHERE title='Local Product'").toLongLong(), brand);
    QCOMPARE(device.scalar("SELECT gtin FROM products WHERE title='Local Product'").toInt(), 0); // "" is NULL
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM brands WHERE brand_id=9001").toInt(), 0);
}

// An edit of a row the server already has must not create another. The page carries just the key,
// the creation stamp and the changed fields.
void TestDevServer::uploadOfAServerRowKeepsItsId()
{
    LocalDb device("update");
    QJsonObject m = loggedInMessage(&device);
    const int before = m_srv.rowCount("products");
    // Taken from the device's copy, because a key alone doesn't identify a row: a different
    // creation stamp under key 5 would look like a new local row that happens to use that key.
    const QString created = device.scalar("SELECT created FROM products WHERE product_id=5").toString();

    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"products", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"products", QJsonArray{QJsonObject{
        {"product_id", 5}, {"title", "Renamed Product"}, {"created", created}, {"modified", nowText()}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    QCOMPARE(m_srv.rowCount("products"), before);

    const QJsonObject getsync = post("syncapi/getsync", m);
    download(device, getsync, m);
    QCOMPARE(device.scalar("SELECT title FROM products WHERE product_id=5").toString(), QString("Renamed Product"));
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM products").toInt(), before);
}

// A device without an id whose last synchronisation stayed (server rows
// held back for its unsent changes) holds what a download asked from that
// time handed out: its edit of such a row stays an edit. Without that
// download the same key and stamp is a new row.
void TestDevServer::unplacedEditAfterAHeldBackDownload_data()
{
    QTest::addColumn<bool>("fetched"); // the device fetched the pages asked from its last sync
    QTest::newRow("fetched from its last sync: an edit") << true;
    QTest::newRow("not fetched: a new row") << false;
}

// Both data rows send the same thing, a brand with the key and creation stamp of one already
// stored, from a device without an id. Whether it is an edit depends solely on the earlier
// download. Fetched: the stored row gets the new title and the count stays. Not fetched: a row is
// added and the other brand keeps its title.
void TestDevServer::unplacedEditAfterAHeldBackDownload()
{
    QFETCH(bool, fetched);
    const QString tag = QStringLiteral("%1 %2").arg(QTest::currentDataTag()).arg(QDateTime::currentMSecsSinceEpoch());
    // Thirty seconds ago lies after both last-sync times used below, so the brand counts as new
    // since then and belongs in the download.
    const QString created = nowText(-30);
    // Another device's brand, stored after this device's last sync.
    QVERIFY(m_srv.storeExec("INSERT INTO brands (title, status, created, modified) VALUES (?, 0, ?, ?)",
                            {"Theirs " + tag, created, created}));
    const qint64 key = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Theirs " + tag}).value(0).toLongLong();
    QVERIFY(key > 0);
    // The times differ because, without a device id, the server can only connect an upload with a
    // download through the last-sync time. Using the first row's time again could make its
    // download count for the second row.
    const QJsonObject m = message("demo", "demo", 0, nowText(fetched ? -120 : -127));
    if (fetched) {
        const QJsonObject getsync = post("syncapi/getsync", m);
        QCOMPARE(getsync.value("task").toString(), QString("getsync"));
        for (const QJsonValue &page : getsync.value("dbrequests").toArray())
            QCOMPARE(post(page.toString(), m).value("task").toString(), QString("syncdata"));
    }
    const int brands = m_srv.rowCount("brands");
    QCOMPARE(uploadRows(m, "brands", QJsonArray{QJsonObject{{"brand_id", key}, {"title", "Mine " + tag}, {"status", 0},
                                                          {"created", created}, {"modified", nowText()}}})
                 .value("result")
                 .toString(),
             QString("success"));
    const QStringList mine = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Mine " + tag});
    QCOMPARE(mine.size(), 1);
    // Compares two booleans: the key must be the old one exactly when the pages were fetched.
    QCOMPARE(mine.first().toLongLong() == key, fetched);
    QCOMPARE(m_srv.rowCount("brands"), brands + (fetched ? 0 : 1));
    if (!fetched)
        QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {key}), QStringList{"Theirs " + tag});
}

// Sends one page with values that don't fit their columns and checks what is stored: a JSON true
// becomes 1, an object becomes its compact JSON text, null in a required text becomes an empty
// one, and a column the table lacks is ignored.
void TestDevServer::uploadedValueForms()
{
    LocalDb device("forms");
    QJsonObject m = loggedInMessage(&device);
    const int before = m_srv.rowCount("brands");
    QJsonObject first = m;
    // Two elements are announced, and the page has two, but one of them is a plain string. The
    // confirmed number counts the stored row alone.
    first.insert("dbtotals", QJsonObject{{"brands", 2}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray{
        QJsonValue("not a row"),
        QJsonObject{{"brand_id", 9100}, {"title", "Value Forms"}, {"description", QJsonValue::Null},
                    {"status", true}, {"bgimage", QJsonObject{{"a", 1}}}, {"createdby", "7"},
                    {"created", nowText()}, {"unknowncolumn", "ignored"}}}}});
    // Only the row is stored, and only it is confirmed.
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("rowsprocessed").toObject(),
             (QJsonObject{{"brands", 1}}));
    QCOMPARE(m_srv.rowCount("brands"), before + 1);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    download(device, post("syncapi/getsync", m), m);
    QSqlQuery q(device.db());
    QVERIFY(q.exec("SELECT description, status, bgimage, createdby FROM brands WHERE title='Value Forms'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("")); // NOT NULL text: null becomes ''
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QString("{\"a\":1}"));
    QCOMPARE(q.value(3).toInt(), 1); // the signed-in user, whatever the row said
}

void TestDevServer::repeatedUploadAfterLostCompletion()
{
    // The completion reply of the first upload never reached the device, so
    // it still holds its row under its own id and sends it again.
    QJsonObject m = loggedInMessage();
    const int before = m_srv.rowCount("brands");
    const QString created = nowText();
    // The first pass ends with its page, without posting a completion; the second sends the same
    // key and creation stamp with another title and completes. The server must take both for one
    // row, which is why the count rises by one after the loop.
    for (const QString &title : {QString("Sent Twice"), QString("Sent Twice, Edited")}) {
        QJsonObject first = m;
        first.insert("dbtotals", QJsonObject{{"brands", 1}});
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QJsonObject page = m;
        page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
            {"brand_id", 9400}, {"title", title}, {"created", created}, {"modified", nowText()}}}}});
        post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
        if (title.endsWith("Edited")) {
            const QJsonObject complete = post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
            QCOMPARE(complete.value("todelete").toObject().value("brands").toArray(),
                     (QJsonArray{QJsonObject{{"brand_id", 9400}}}));
        }
    }
    QCOMPARE(m_srv.rowCount("brands"), before + 1);

    // Another device with the same local id and stamp is a different row.
    QJsonObject other = message("demo", "demo", 0, nowText(-3600));
    other.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", other).value("sync_id").toVariant().toLongLong();
    other.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
        {"brand_id", 9400}, {"title", "Other Device"}, {"created", created}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), other);
    QCOMPARE(m_srv.rowCount("brands"), before + 2);
}

void TestDevServer::repeatedUploadAfterALaterEmptyOne()
{
    // The device's upload of a new brand completes but its answer is lost;
    // a later upload of the device carries nothing of it (the brand set
    // aside meanwhile, or a step of the other message path) and completes.
    // Sent again, the brand is the row stored the first time.
    LocalDb here("laterempty");
    const QJsonObject m = newDevice(here, "Later Empty");
    const QString title = QStringLiteral("Sent again after an empty upload %1").arg(QDateTime::currentMSecsSinceEpoch());
    // Built once and sent twice, so key, creation stamp and title are identical in both uploads. A
    // stamp taken anew for the second upload could make it a different row.
    const QJsonArray brand{QJsonObject{{"brand_id", 9500}, {"title", title}, {"created", nowText()},
                                       {"modified", nowText()}}};
    QCOMPARE(uploadRows(m, "brands", brand).value("result").toString(), QString("success"));
    QJsonObject empty = m;
    // One and two seconds ahead give each upload an operation time of its own, later than the one
    // before, without the test having to wait.
    empty.insert("thissyncdate", nowText(1));
    // No totals are announced and no page is sent, so this upload opens and completes with nothing
    // in it. It must not make the server forget which key the earlier brand got.
    const qint64 sync_id = post("syncapi/syncupload", empty).value("sync_id").toVariant().toLongLong();
    QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), empty).value("result").toString(),
             QString("success"));
    QJsonObject again = m;
    again.insert("thissyncdate", nowText(2));
    QCOMPARE(uploadRows(again, "brands", brand).value("result").toString(), QString("success"));
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title=?", {title}), QStringList{"1"});
}

void TestDevServer::repeatedUploadUnderATakenKey()
{
    // The device's new brand is stored under the server's next id, and the
    // completion reply is lost; then another device's brand of the same
    // second takes the id this device gave its own, and this device
    // downloads it. Sent again, the brand updates the row stored the first
    // time, never the other device's.
    LocalDb here("takenkey");
    LocalDb elsewhere("takenkeyelsewhere");
    const QJsonObject m = newDevice(here, "Taken Key");
    const QJsonObject there = newDevice(elsewhere, "Other Device");
    // sqlite_sequence holds the highest key handed out so far. If that is 40, `next` is 41 and
    // `mine` 42: this device's brand has local key 42 but is stored as 41, and the other device's
    // brand is then stored as 42. From there on, 42 means two different rows.
    const qint64 next = m_srv.storeRows("SELECT seq FROM sqlite_sequence WHERE name='brands'").value(0).toLongLong() + 1;
    const qint64 mine = next + 1;
    const QString created = nowText();
    const int before = m_srv.rowCount("brands");

    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
        {"brand_id", mine}, {"title", "Mine"}, {"created", created}, {"modified", created}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    QCOMPARE(m_srv.storeRows("SELECT brand_id FROM brands WHERE title='Mine'"), QStringList{QString::number(next)});

    QCOMPARE(uploadRows(there, "brands", {QJsonObject{{"brand_id", 5}, {"title", "Theirs"}, {"created", created}}})
                 .value("result").toString(),
             QString("success"));
    QCOMPARE(m_srv.storeRows("SELECT brand_id FROM brands WHERE title='Theirs'"), QStringList{QString::number(mine)});
    QJsonObject since = m;
    // One second back is enough to bring both brands, made moments ago, into the download, so the
    // device now also holds the other brand under key `mine`.
    since.insert("lastsyncdate", nowText(-1));
    download(here, post("syncapi/getsync", since), m);

    // The upload names key `mine` with the creation stamp that both brands share. The row meant is
    // still the one stored under `next`, because this device never read the completion of its
    // first upload.
    const QJsonObject complete = uploadRows(
        m, "brands", {QJsonObject{{"brand_id", mine}, {"title", "Mine, Sent Again"}, {"created", created}}});
    QCOMPARE(complete.value("todelete").toObject().value("brands").toArray(),
             (QJsonArray{QJsonObject{{"brand_id", mine}}}));
    QCOMPARE(m_srv.rowCount("brands"), before + 2);
    QCOMPARE(m_srv.storeRows("SELECT brand_id, title FROM brands WHERE brand_id IN (?, ?) ORDER BY brand_id",
                             {next, mine}),
             (QStringList{QStringLiteral("%1,Mine, Sent Again").arg(next), QStringLiteral("%1,Theirs").arg(mine)}));
}

// Sends the interaction with duration 12 and then 15, under the same start and device. The second
// upload must replace the first, nested product row included: each table grows by one row and the
// stored duration is 15.
void TestDevServer::repeatedInteractionAfterLostCompletion()
{
    // An interaction, known by its start and device rather than a creation
    // stamp, sent again after its upload's completion reply was lost.
    QJsonObject m = loggedInMessage();
    const int interactions = m_srv.rowCount("interactions");
    const int products = m_srv.rowCount("interactionproducts");
    const QString t = nowText();
    for (int duration : {12, 15}) {
        QJsonObject first = m;
        first.insert("dbtotals", QJsonObject{{"interactions", 1}});
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QJsonObject page = m;
        page.insert("syncdata", QJsonObject{{"interactions", QJsonArray{QJsonObject{
            {"interaction_id", 940000}, {"device_id", m_device}, {"start", t}, {"end", t}, {"duration", duration},
            {"interactionproducts", QJsonArray{QJsonObject{{"interactionproduct_id", 1}, {"interaction_id", 940000},
                                                           {"productinstance_id", 3}, {"start", t}, {"end", t},
                                                           {"duration", duration}}}}}}}});
        QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result").toString(),
                 QString("success"));
    }
    QCOMPARE(m_srv.rowCount("interactions"), interactions + 1);
    QCOMPARE(m_srv.rowCount("interactionproducts"), products + 1);
    QCOMPARE(m_srv.storeRows("SELECT duration FROM interactions WHERE start=? AND device_id=?", {t, m_device}),
             QStringList{"15"});
}

void TestDevServer::keySentAfterAnUploadWasHeard_data()
{
    QTest::addColumn<bool>("heard");       // the device read the first upload's completion
    QTest::addColumn<bool>("sameSecond");  // its next operation starts in the first one's second
    QTest::addColumn<QString>("sentTitle"); // what the device's key held for it
    QTest::addColumn<bool>("namesDownload"); // the next upload's pages name its operation's download
    // Once the completion was heard, key next + 3 is the server's, where "Mine 0" is stored. Where
    // the reply was lost, it is still the local key of the fourth own brand, "Mine 3".
    QTest::newRow("heard, its operation went on to the download") << true << false << "Mine 0" << false;
    QTest::newRow("heard, the next operation in the same second") << true << true << "Mine 0" << false;
    QTest::newRow("completion reply lost, the next operation in the same second") << false << true << "Mine 3" << false;
    QTest::newRow("completion reply lost, the next upload's pages naming its download")
        << false << false << "Mine 3" << true;
}

// A worked case with next = 41: the other device's brands are stored as 41 to 43. This device's
// have local keys 41 to 45 and are stored as 44 to 48. Key 44 then means "Mine 0" by the server's
// count, but "Mine 3" by the device's own, and that one is stored as 47. The test sends an edit
// under 44 and checks which of the rows 44 and 47 changed.
void TestDevServer::keySentAfterAnUploadWasHeard()
{
    // Two devices make brands in one second under the same local keys: the
    // other device's three are stored first, so this device's five are
    // stored three keys higher. A key this device sends once it heard that
    // upload confirmed is the server's; sent again before that, it is the
    // key its own row had.
    QFETCH(bool, heard);
    QFETCH(bool, sameSecond);
    QFETCH(QString, sentTitle);
    QFETCH(bool, namesDownload);
    LocalDb here(QStringLiteral("heard%1%2%3").arg(heard).arg(sameSecond).arg(namesDownload));
    LocalDb elsewhere(QStringLiteral("heardelsewhere%1%2%3").arg(heard).arg(sameSecond).arg(namesDownload));
    // Taken before the devices are registered and kept, so that the rows with `sameSecond` can
    // give the next operation exactly the same time.
    const QString firstOperation = nowText();
    const QString lastSync = nowText(-3600);
    QJsonObject m = newDevice(here, "Heard");
    const QJsonObject there = newDevice(elsewhere, "Heard Elsewhere");
    const qint64 next = m_srv.storeRows("SELECT seq FROM sqlite_sequence WHERE name='brands'").value(0).toLongLong() + 1;
    const QString created = nowText();
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const auto brands = sameSecondBrands(next, created, tag);
    QCOMPARE(uploadRows(there, "brands", brands("Theirs", 3)).value("result").toString(), QString("success"));

    m.insert("lastsyncdate", lastSync);
    m.insert("thissyncdate", firstOperation);
    const QJsonObject complete = uploadRows(m, "brands", brands("Mine", 5));
    QCOMPARE(complete.value("todelete").toObject().value("brands").toArray().size(), 5);
    const QString title = QStringLiteral("SELECT title FROM brands WHERE brand_id=?");
    QCOMPARE(m_srv.storeRows(title, {next + 3}), QStringList{QStringLiteral("Mine 0 %1").arg(tag)});
    QCOMPARE(m_srv.storeRows(title, {next + 6}), QStringList{QStringLiteral("Mine 3 %1").arg(tag)});
    // The operation goes on to the server's copies only when the device
    // read the completion's reply.
    if (heard)
        download(here, post("syncapi/getsync", m), m);

    // The next operation downloads first, then sends the key next + 3 (its
    // pages naming that download where the row says).
    QJsonObject later = m;
    later.insert("thissyncdate", sameSecond ? firstOperation : nowText(5));
    // The last synchronisation moves up to the first operation only in the row where it was heard
    // and the next one shares its second. The other rows keep the old time, so the server has to
    // judge by the downloads that were asked for.
    later.insert("lastsyncdate", heard && sameSecond ? firstOperation : lastSync);
    download(here, post("syncapi/getsync", later), later);
    const QString edited = QStringLiteral("Edited %1").arg(tag);
    // In the last data row the pages name the download of their own operation as their last
    // synchronisation. That must not be taken for having heard the earlier upload's completion:
    // the key still means the device's own row.
    QCOMPARE(uploadRows(later, "brands", {QJsonObject{{"brand_id", next + 3}, {"title", edited}, {"created", created}}},
                        100, namesDownload ? later.value("thissyncdate").toString() : QString())
                 .value("result").toString(),
             QString("success"));
    // Translates the expected title into keys: `meant` is the row that has to carry the edit,
    // `other` the one that must keep its title.
    const qint64 meant = sentTitle == "Mine 0" ? next + 3 : next + 6;
    const qint64 other = sentTitle == "Mine 0" ? next + 6 : next + 3;
    QCOMPARE(m_srv.storeRows(title, {meant}), QStringList{edited});
    QCOMPARE(m_srv.storeRows(title, {other}),
             QStringList{QStringLiteral("%1 %2").arg(sentTitle == "Mine 0" ? "Mine 3" : "Mine 0", tag)});
    // Three brands from there and five from here make eight. A smaller number would mean that a
    // row was lost, a larger one that the edit was stored as a new row. The edited title ends in
    // the tag too and is counted.
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title LIKE ?", {QStringLiteral("%% %1").arg(tag)}),
             QStringList{"8"});
}

void TestDevServer::keySentAfterALaterDownload_data()
{
    QTest::addColumn<bool>("gap");         // the server's ids ran ahead, else another device's brands took the keys
    QTest::addColumn<QString>("download"); // how the later download comes
    for (const bool gap : {false, true}) {
        const char *why = gap ? "an id gap" : "another device's rows";
        QTest::addRow("%s, a later getsync", why) << gap << "getsync";
        QTest::addRow("%s, a login's copy", why) << gap << "getschema";
        QTest::addRow("%s, a single-message sync", why) << gap << "sync";
    }
}

// With next = 41 the own brands are stored as 44 to 48 in both variants. The edit under 44 must
// change "Mine 0" there and leave "Mine 3" in 47 alone, the opposite of what the key would mean
// before the later download.
void TestDevServer::keySentAfterALaterDownload()
{
    // This device's five brands are stored three keys above its local keys
    // and it reads the completion, but the download after it never reaches
    // the server. A later download brings the server's copies; once the
    // device's last synchronisation names it, an edit under a key is an
    // edit of the row the server holds there.
    QFETCH(bool, gap);
    QFETCH(QString, download);
    const QString name = QStringLiteral("later%1%2").arg(gap).arg(download);
    LocalDb here(name);
    LocalDb elsewhere(name + "elsewhere");
    QJsonObject m = newDevice(here, "Later Download");
    const QJsonObject there = newDevice(elsewhere, "Later Elsewhere");
    const qint64 next = m_srv.storeRows("SELECT seq FROM sqlite_sequence WHERE name='brands'").value(0).toLongLong() + 1;
    const QString created = nowText();
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const auto brands = sameSecondBrands(next, created, tag);
    // Moving the sequence up by three shifts the keys just as three brands of another device
    // would, but with no rows in the gap. The shift alone must be enough for the server to tell
    // local keys from its own.
    if (gap)
        QVERIFY(m_srv.storeExec("UPDATE sqlite_sequence SET seq=seq+3 WHERE name='brands'"));
    else
        QCOMPARE(uploadRows(there, "brands", brands("Theirs", 3)).value("result").toString(), QString("success"));
    m.insert("thissyncdate", nowText());
    QCOMPARE(uploadRows(m, "brands", brands("Mine", 5)).value("todelete").toObject().value("brands").toArray().size(), 5);

    QJsonObject later = m;
    later.insert("thissyncdate", nowText(5));
    if (download == "getsync") {
        // The fetched column `download` hides the method of that name, hence the this->.
        this->download(here, post("syncapi/getsync", later), later);
    } else if (download == "getschema") {
        // The full copy goes into a database of its own, because `here` already has its tables and
        // rows from newDevice().
        LocalDb copy(name + "copy");
        cleanCopy(copy, later);
    } else {
        // The third route puts the whole synchronisation into one message, posted to the empty
        // path and told apart by its "task". It sends no rows; what matters is the download it
        // stands for.
        QJsonObject sync = later;
        sync.insert("task", "sync");
        sync.insert("syncdata", QJsonObject());
        QCOMPARE(post(QString(), sync).value("result").toString(), QString("success"));
    }

    QJsonObject edits = later;
    // Naming the later operation as the last synchronisation is what tells the server that the
    // device took that download. From here on its keys are read as server keys.
    edits.insert("lastsyncdate", later.value("thissyncdate"));
    edits.insert("thissyncdate", nowText(10));
    QJsonArray rows{QJsonObject{{"brand_id", next + 3}, {"title", "Mine edited " + tag}, {"created", created},
                                {"modified", nowText(10)}}};
    // Without the gap, key `next` belongs to the other device's first brand. An edit under it must
    // reach that brand and not "Mine 0", which had the same key locally.
    if (!gap)
        rows.append(QJsonObject{{"brand_id", next}, {"title", "Theirs edited " + tag}, {"created", created},
                                {"modified", nowText(10)}});
    QCOMPARE(uploadRows(edits, "brands", rows).value("result").toString(), QString("success"));
    const QString title = QStringLiteral("SELECT title FROM brands WHERE brand_id=?");
    QCOMPARE(m_srv.storeRows(title, {next + 3}), QStringList{"Mine edited " + tag});
    QCOMPARE(m_srv.storeRows(title, {next + 6}), QStringList{QStringLiteral("Mine 3 %1").arg(tag)});
    if (!gap)
        QCOMPARE(m_srv.storeRows(title, {next}), QStringList{"Theirs edited " + tag});
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title LIKE ?", {QStringLiteral("%% %1").arg(tag)}),
             QStringList{gap ? "5" : "8"});
}

void TestDevServer::keyOfARefusedRowSentAgain_data()
{
    QTest::addColumn<bool>("single"); // a single message, else an upload's page
    QTest::addColumn<bool>("took");   // the device took the download that handed the key out
    for (const bool single : {false, true}) {
        const char *how = single ? "single message" : "upload page";
        QTest::addRow("%s, the download held back", how) << single << false;
        QTest::addRow("%s, the download taken", how) << single << true;
    }
}

// The same key and creation stamp are sent three times: by this device and refused, by the other
// device and stored, and by this device again. The last one's meaning hangs on `took`. If the
// download was held back, two rows result, "Theirs" and "Mine"; if it was taken, the one stored
// row carries the edited title.
void TestDevServer::keyOfARefusedRowSentAgain()
{
    // This device's new brand is refused by the rights (the device may never
    // hear it: the answer can be lost); another device's brand of the same
    // second then takes the key, and a download hands it out here. While
    // the device holds its own brand there (the download held back, its last
    // synchronisation stays), the brand sent again is new; once it took the
    // download, a row under that key is an edit of the server's.
    QFETCH(bool, single);
    QFETCH(bool, took);
    const QString name = QStringLiteral("refused%1%2").arg(single).arg(took);
    LocalDb here(name);
    LocalDb elsewhere(name + "elsewhere");
    const QJsonObject m = newDevice(here, "Refused Here");
    const QJsonObject there = newDevice(elsewhere, "Refused Elsewhere");
    const qint64 key = m_srv.storeRows("SELECT seq FROM sqlite_sequence WHERE name='brands'").value(0).toLongLong() + 1;
    const QString created = nowText();
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    // Key and creation stamp are fixed for the whole test, so the title is the one thing that
    // differs between the brands sent.
    const auto brand = [&](const QString &title) {
        return QJsonArray{QJsonObject{{"brand_id", key}, {"title", title + " " + tag}, {"created", created},
                                      {"modified", created}}};
    };
    const auto send = [&](const QJsonObject &message, const QJsonArray &rows) {
        if (!single)
            return uploadRows(message, "brands", rows).value("result").toString();
        QJsonObject sync = message;
        sync.insert("task", "sync");
        sync.insert("syncdata", QJsonObject{{"brands", rows}});
        return post(QString(), sync).value("result").toString();
    };
    // The placeholders take the user group and the products right. Group 0 with "read" makes the
    // next upload of a brand fail; group 1 with "write" gives the rights back before the other
    // device sends its brand. The store is shared, so the later tests need them back as well.
    const QString catalogue = QStringLiteral("UPDATE users SET permissions=json_set(permissions, '$.usergroup_id', %1, "
                                             "'$.products', '%2') WHERE name='Demo Administrator'");
    QVERIFY(m_srv.storeExec(catalogue.arg(0).arg("read")));
    QCOMPARE(send(m, brand("Mine")), QString("error"));
    QVERIFY(m_srv.storeExec(catalogue.arg(1).arg("write")));
    QCOMPARE(uploadRows(there, "brands", brand("Theirs")).value("result").toString(), QString("success"));
    // The refused brand used up no key, so the other device's brand is stored under the very key
    // this device gave its own.
    QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {key}), QStringList{"Theirs " + tag});

    QJsonObject later = m;
    later.insert("thissyncdate", nowText(5));
    download(here, post("syncapi/getsync", later), later);
    QJsonObject again = later;
    again.insert("thissyncdate", nowText(10));
    // This one field tells the two cases apart. With the old last-sync time the server takes the
    // device to be still holding its own brand under the key, although it asked for the pages.
    if (took)
        again.insert("lastsyncdate", later.value("thissyncdate"));
    QCOMPARE(send(again, brand(took ? "Theirs edited" : "Mine")), QString("success"));
    const QString titles = QStringLiteral("SELECT group_concat(title, '|') FROM (SELECT title FROM brands WHERE title "
                                          "LIKE ? ORDER BY brand_id)");
    // Titles are joined in key order, so the string shows the number of rows as well as which came
    // first: "Mine", sent again as a new row, has to get a key above the one of "Theirs".
    QCOMPARE(m_srv.storeRows(titles, {QStringLiteral("%% %1").arg(tag)}),
             QStringList{took ? "Theirs edited " + tag : QStringLiteral("Theirs %1|Mine %1").arg(tag)});
}

void TestDevServer::requestNamingAnotherUsersDevice_data()
{
    QTest::addColumn<QString>("path");    // "" for a single message, by its task
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("clerkFirst"); // the clerk logged in on the device before demo did
    for (const bool clerkFirst : {false, true}) {
        const char *who = clerkFirst ? ", demo logged in after the clerk" : "";
        QTest::addRow("upload opened%s", who) << "syncapi/syncupload" << "" << clerkFirst;
        QTest::addRow("sync start%s", who) << "syncapi/sync/start" << "" << clerkFirst;
        QTest::addRow("getsync%s", who) << "syncapi/getsync" << "" << clerkFirst;
        QTest::addRow("getschema%s", who) << "syncapi/getschema" << "" << clerkFirst;
        QTest::addRow("stock count%s", who) << "syncapi/stockcount" << "" << clerkFirst;
        QTest::addRow("single-message sync%s", who) << "" << "sync" << clerkFirst;
        QTest::addRow("single-message clean copy%s", who) << "" << "clean_copy" << clerkFirst;
    }
}

// Takes a snapshot of what the server keeps about the device, sends one request as the clerk, and
// compares. When the clerk had logged in on the device earlier, the request may succeed, so the
// result isn't checked there; demo's own records must be unchanged either way. At the end demo's
// open upload is still usable.
void TestDevServer::requestNamingAnotherUsersDevice()
{
    // Demo's device, demo's open upload; the clerk (who may read where the
    // device stands) names the device in a request. It is refused and the
    // device's upload, plan and hearing stay as they were.
    QFETCH(QString, path);
    QFETCH(QString, task);
    QFETCH(bool, clerkFirst);
    const qint64 device = m_srv.registerDevice("Demo's till", 1).value("device_id").toVariant().toLongLong();
    QVERIFY(device > 0);
    const QString lastSync = nowText(-3600);
    if (clerkFirst) {
        QCOMPARE(post("syncapi/login", message("clerk", "clerk", device, lastSync)).value("result").toString(),
                 QString("success"));
        QCOMPARE(post("syncapi/login", message("demo", "demo", device, lastSync)).value("result").toString(),
                 QString("success"));
    }
    const QJsonObject demo = message("demo", "demo", device, lastSync);
    QJsonObject opening = demo;
    opening.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", opening).value("sync_id").toVariant().toLongLong();
    QVERIFY(sync_id > 0);
    // A clerk who logged in on it acts on their own: demo's upload, plan,
    // hearing and the device's title stay. One who never did changes nothing.
    const QString demosOwn = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM srv_uploads WHERE device_id=:d AND user_id=1), (SELECT COUNT(*) FROM srv_pages "
        "WHERE device_id=:d AND user_id=1), (SELECT IFNULL(SUM(o.heard + o.followed), 0) || IFNULL(MAX(o.covered), '') "
        "FROM srv_uploadops o JOIN srv_uploads u ON u.sync_id=o.sync_id WHERE o.device_id=:d AND u.user_id=1), "
        "(SELECT title FROM devices WHERE device_id=:d), (SELECT COUNT(*) FROM srv_stockcounts WHERE device_id=:d AND "
        "user_id=1)").replace(":d", QString::number(device));
    // A clerk who did log in may add records of their own, so only demo's are compared there.
    // Otherwise the records of the device are counted whoever they belong to, since a refused
    // request should leave none behind.
    const QString state = clerkFirst ? demosOwn : QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM srv_uploads WHERE device_id=:d), (SELECT COUNT(*) FROM srv_pages WHERE "
        "device_id=:d), (SELECT IFNULL(SUM(heard + followed), 0) || IFNULL(MAX(covered), '') FROM srv_uploadops "
        "WHERE device_id=:d), (SELECT IFNULL(MAX(lastsync), '') FROM srv_devicesync WHERE device_id=:d), "
        "(SELECT COUNT(*) FROM srv_received WHERE device_id=:d), (SELECT title FROM devices WHERE device_id=:d), "
        "(SELECT COUNT(*) FROM srv_stockcounts WHERE device_id=:d)").replace(":d", QString::number(device));
    const QStringList before = m_srv.storeRows(state);

    // Nothing in it the clerk may not do elsewhere.
    QJsonObject clerk = message("clerk", "clerk", device, lastSync);
    // Totals and an empty "syncdata" are included for all paths, so that one message suits each of
    // the data rows and the refusal can't come from a missing field or from rows the clerk may not
    // write.
    clerk.insert("dbtotals", QJsonObject{{"brands", 1}});
    clerk.insert("syncdata", QJsonObject());
    if (!task.isEmpty())
        clerk.insert("task", task);
    const QJsonObject reply = post(path, clerk);
    if (!clerkFirst)
        QCOMPARE(reply.value("result").toString(), QString("error"));
    QCOMPARE(m_srv.storeRows(state), before);

    // Demo's upload goes on.
    QJsonObject page = demo;
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
        {"brand_id", 90002}, {"title", "Demo's"}, {"created", nowText()}}}}});
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result").toString(),
             QString("success"));
    QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), demo).value("result").toString(),
             QString("success"));
}

void TestDevServer::readersLoginLeavesTheHoldersOperations()
{
    // Demo's till at the shop, demo's copy and upload open. The clerk (who
    // may only read there) logs in naming it, then takes a download of a
    // time of their own choosing and names that time. Demo's copy and
    // upload go on, and demo's upload sent again after its lost completion
    // is still the one row.
    const qint64 till = m_srv.registerDevice("Shared till", 1).value("device_id").toVariant().toLongLong();
    QVERIFY(till > 0);
    const QString lastSync = nowText(-3600);
    const QJsonObject demo = message("demo", "demo", till, lastSync);
    QCOMPARE(post("syncapi/login", demo).value("result").toString(), QString("success"));
    const QJsonArray pages = post("syncapi/getschema", demo).value("dbrequests").toArray();
    QVERIFY(pages.size() > 1);
    // One page is fetched before the clerk's login and the remaining ones after it. A login that
    // discarded demo's plan would make those later pages fail.
    QCOMPARE(post(pages.first().toString(), demo).value("result").toString(), QString("success"));
    QJsonObject opening = demo;
    opening.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", opening).value("sync_id").toVariant().toLongLong();
    QVERIFY(sync_id > 0);

    QCOMPARE(post("syncapi/login", message("clerk", "clerk", till, lastSync)).value("result").toString(),
             QString("success"));
    for (int i = 1; i < pages.size(); ++i)
        QCOMPARE(post(pages.at(i).toString(), demo).value("result").toString(), QString("success"));
    const QJsonArray rows{QJsonObject{{"brand_id", 90010}, {"title", "Demo's shelf"}, {"created", nowText()}}};
    QJsonObject page = demo;
    page.insert("syncdata", QJsonObject{{"brands", rows}});
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result").toString(),
             QString("success"));
    QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), demo).value("result").toString(),
             QString("success")); // its answer never reaches demo's till

    // A time two minutes ahead is later than demo's operations. Fetching a copy under it and then
    // naming it as the last synchronisation is the sequence by which a device shows it took a
    // download, and the clerk must not be able to show that on demo's behalf.
    const QString chosen = nowText(120);
    QJsonObject clerk = message("clerk", "clerk", till, lastSync);
    clerk.insert("thissyncdate", chosen);
    QCOMPARE(post("syncapi/getschema", clerk).value("result").toString(), QString("success"));
    clerk.insert("lastsyncdate", chosen);
    QCOMPARE(post("syncapi/getsync", clerk).value("result").toString(), QString("success"));

    // The same rows as before, under the same key and creation stamp. If the clerk's requests had
    // counted as demo's hearing, key 90010 would no longer be read as demo's local key, and a
    // second brand could appear.
    QCOMPARE(uploadRows(message("demo", "demo", till, lastSync), "brands", rows).value("result").toString(),
             QString("success"));
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title=?", {"Demo's shelf"}), QStringList{"1"});
}

void TestDevServer::lostLocationAccessIsNamed_data()
{
    QTest::addColumn<QString>("path"); // "" for a single message, by its task
    QTest::addColumn<QString>("task");
    QTest::newRow("getsync") << "syncapi/getsync" << "";
    QTest::newRow("upload") << "syncapi/syncupload" << "";
    QTest::newRow("login") << "syncapi/login" << "";
    QTest::newRow("single-message sync") << "" << "sync";
    QTest::newRow("single-message login") << "" << "login";
}

// The order matters: the login succeeds while the device's location is still in the filter, and
// the rights are narrowed afterwards. The request must then be refused with the reason and the
// device id in the message, and not with a general error.
void TestDevServer::lostLocationAccessIsNamed()
{
    // The keeper works on a device at the location their filter names;
    // an administrator takes that location out of the filter. Each request
    // says why it is refused, the login too.
    QFETCH(QString, path);
    QFETCH(QString, task);
    const qint64 device = m_srv.registerDevice("Keeper's till", 2).value("device_id").toVariant().toLongLong();
    QVERIFY(device > 0);
    QJsonObject m = message("keeper", "keeper", device, nowText(-3600));
    QCOMPARE(post("syncapi/login", m).value("result").toString(), QString("success"));
    const QString permissions = m_srv.storeRows("SELECT permissions FROM users WHERE user_id=3").value(0);
    QJsonObject narrowed = QJsonDocument::fromJson(permissions.toUtf8()).object();
    QVERIFY(narrowed.contains("location_filters"));
    // The device stands at location 2; a filter that names location 3 alone takes the access away
    // without touching the keeper's other permissions.
    narrowed.insert("location_filters", QJsonArray{QJsonObject{{"location_id", 3}}});
    QVERIFY(m_srv.storeExec("UPDATE users SET permissions=? WHERE user_id=3",
                            {QString::fromUtf8(QJsonDocument(narrowed).toJson(QJsonDocument::Compact))}));
    // Puts the saved permissions back when the test function is left, also by a failing QCOMPARE,
    // which returns early. The store is shared, and the next data row starts with a login that
    // needs the old filter.
    struct Restore
    {
        DevServerProcess &srv;
        QString permissions;
        ~Restore() { srv.storeExec("UPDATE users SET permissions=? WHERE user_id=3", {permissions}); }
    } restore{m_srv, permissions};

    m.insert("dbtotals", QJsonObject{{"brands", 1}});
    m.insert("syncdata", QJsonObject());
    if (!task.isEmpty())
        m.insert("task", task);
    const QJsonObject reply = path.isEmpty() ? m_srv.postJson(path, m) : post(path, m);
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QCOMPARE(reply.value("errormsg").toString(),
             QStringLiteral("You do not have access to device %1: no access to its location").arg(device));
}

void TestDevServer::unplacedChangeBack_data()
{
    QTest::addColumn<bool>("singleMessage");
    QTest::newRow("single message") << true;
    QTest::newRow("upload pages") << false;
}

void TestDevServer::unplacedChangeBack()
{
    // A device without an id (its device check failed) changes a product's
    // title, synchronises, changes it back and synchronises again: each of
    // its messages names the one before as its last synchronisation. Its
    // own earlier write is no other device's: the title is the one it sent.
    QFETCH(bool, singleMessage);
    // Each way of sending gets a product of its own, so the second data row doesn't start from one
    // that the first has already changed.
    const qint64 product = singleMessage ? 7 : 8;
    const QString original = m_srv.storeRows("SELECT title FROM products WHERE product_id=?", {product}).value(0);
    const QString created = m_srv.storeRows("SELECT created FROM products WHERE product_id=?", {product}).value(0);
    QVERIFY(!original.isEmpty());
    // Step 1 names -300 as its last synchronisation and -200 as its own time; step 2 names -200
    // and -100. The chain through these times is all that links the two messages, as the device
    // has no id.
    const QStringList times{nowText(-300), nowText(-200), nowText(-100)};
    for (int step = 1; step <= 2; ++step) {
        // The second step sends the original title again. A server that took the first step's
        // write for another device's change would keep "Changed on the way", and the check at the
        // end of the loop would fail.
        const QString title = step == 1 ? QStringLiteral("Changed on the way") : original;
        const QJsonArray rows{QJsonObject{{"product_id", product}, {"title", title}, {"created", created},
                                          {"modified", times.at(step)}}};
        QJsonObject m = message("demo", "demo", 0, times.at(step - 1));
        m.insert("thissyncdate", times.at(step));
        QJsonObject reply;
        if (singleMessage) {
            m.insert("task", "sync");
            m.insert("syncdata", QJsonObject{{"products", rows}});
            reply = m_srv.postJson(QString(), m);
        } else {
            reply = uploadRows(m, "products", rows);
        }
        QCOMPARE(reply.value("result").toString(), QString("success"));
        QCOMPARE(m_srv.storeRows("SELECT title FROM products WHERE product_id=?", {product}), QStringList{title});
    }
}

// Both uploads carry false values in the audit columns. The keeper's new area must be stored with
// user 3 in both. After demo's edit, the creator stays 3 and the last editor becomes 1, although
// the row said 2 for each.
void TestDevServer::auditColumnsAreTheSignedInUsers()
{
    // The keeper's new area comes stamped as demo's; demo's change of it
    // comes stamped as someone else's. The server stores who signed in.
    const QString created = nowText();
    QJsonObject area{{"area_id", 9500}, {"location_id", 2}, {"title", "Keeper's corner"}, {"created", created},
                     {"createdby", 1}, {"modified", created}, {"modifiedby", 1}};
    QCOMPARE(uploadRows(message("keeper", "keeper", 0, nowText(-3600)), "areas", QJsonArray{area})
                 .value("result").toString(),
             QString("success"));
    // Finds the area by its creation stamp and the start of its title, which the edited title
    // shares. A stored row reads like "3,3,17": fields 0 and 1 are the two users, field 2 is the
    // area's key.
    const QString who = QStringLiteral("SELECT createdby || ',' || modifiedby, area_id FROM areas WHERE created=? AND "
                                       "title LIKE 'Keeper''s corner%'");
    const QStringList stored = m_srv.storeRows(who, {created});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().section(',', 0, 1), QString("3,3"));
    LocalDb here(QStringLiteral("audit"));
    const QJsonObject demo = newDevice(here, "Audit");
    // The local key 9500 is replaced by the server's, so that demo's upload is an edit of the
    // stored area and not a new one.
    area.insert("area_id", stored.first().section(',', 2).toLongLong());
    area.insert("title", "Keeper's corner, tidied");
    area.insert("createdby", 2);
    area.insert("modifiedby", 2);
    QCOMPARE(uploadRows(demo, "areas", QJsonArray{area}).value("result").toString(), QString("success"));
    QCOMPARE(m_srv.storeRows(who, {created}).value(0).section(',', 0, 1), QString("3,1"));
    QCOMPARE(m_srv.storeRows(who, {created}).size(), 1);
}

void TestDevServer::refusedAndUnplacedUploadsAreNotKept()
{
    // A till whose edits the clerk may not make keeps sending them, each
    // upload refused at its page; a device without an id synchronises again
    // and again. What the server keeps for them stops growing.
    const qint64 till = m_srv.registerDevice("Refusing till", 1).value("device_id").toVariant().toLongLong();
    QVERIFY(till > 0);
    const QJsonObject clerk = message("clerk", "clerk", till, nowText(-3600));
    QCOMPARE(post("syncapi/login", clerk).value("result").toString(), QString("success"));
    const QJsonArray edit{QJsonObject{{"product_id", 1}, {"title", "Clerk's"}, {"created", "2025-01-06 09:00:00"}}};
    // Twenty uploads are opened and each is refused at its page. Afterwards one upload and one
    // operation remain for the device, so a refused upload doesn't stay behind once the next one
    // is opened.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(uploadRows(clerk, "products", edit).value("result").toString(), QString("error"));
    QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT (SELECT COUNT(*) FROM srv_uploads WHERE device_id=%1) || ',' || "
                                            "(SELECT COUNT(*) FROM srv_uploadops WHERE device_id=%1)").arg(till)),
             QStringList{"1,1"});

    const QString user = "SELECT COUNT(*) FROM srv_uploads WHERE device_id=0 AND user_id=2";
    for (int i = 0; i < 20; ++i) {
        // Each message names the time of the one before as its last synchronisation: the first
        // goes from -40 to -39 seconds, the last from -21 to -20. The server sees one chain of
        // operations and not twenty unrelated ones.
        QJsonObject m = message("clerk", "clerk", 0, nowText(i - 40));
        m.insert("thissyncdate", nowText(i - 39));
        m.insert("task", "sync");
        m.insert("syncdata", QJsonObject());
        QCOMPARE(m_srv.postJson(QString(), m).value("result").toString(), QString("success"));
    }
    // Of the twenty synchronisations 16 are still on record, so the server limits what it keeps
    // for a user's devices without an id.
    QCOMPARE(m_srv.storeRows(user), QStringList{"16"});
}

void TestDevServer::deviceClaims_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("device"); // "shop": demo's at location 1; "unplaced": demo's new one;
                                         // "own": the user's new one; "moved": at location 2, moved to 3 after the login
    QTest::addColumn<QString>("action"); // "login", "upload" (renamed), "copy" (renamed), "place" (at location 1)
    QTest::addColumn<bool>("allowed");
    QTest::newRow("clerk logs in on a device where they may read") << "clerk" << "shop" << "login" << true;
    QTest::newRow("clerk renames it by an upload") << "clerk" << "shop" << "upload" << false;
    QTest::newRow("clerk renames it by a clean copy") << "clerk" << "shop" << "copy" << false;
    QTest::newRow("keeper logs in on a device moved away") << "keeper" << "moved" << "login" << false;
    QTest::newRow("keeper renames a device moved away") << "keeper" << "moved" << "upload" << false;
    QTest::newRow("clerk logs in on demo's new device") << "clerk" << "unplaced" << "login" << false;
    QTest::newRow("clerk places demo's new device") << "clerk" << "unplaced" << "place" << false;
    QTest::newRow("clerk renames demo's new device") << "clerk" << "unplaced" << "upload" << false;
    QTest::newRow("clerk renames their own new device") << "clerk" << "own" << "upload" << true;
    QTest::newRow("clerk places and renames their own new device") << "clerk" << "own" << "place" << true;
}

// Prepares a device according to `device`, lets `user` try `action` on it, and compares the
// location and title stored for the device before and after. A refused action has to leave both as
// they were, which the reply alone wouldn't prove.
void TestDevServer::deviceClaims()
{
    QFETCH(QString, user);
    QFETCH(QString, device);
    QFETCH(QString, action);
    QFETCH(bool, allowed);
    const QString lastSync = nowText(-3600);
    qint64 id = 0;
    if (device == "shop" || device == "moved")
        id = m_srv.registerDevice("Claimed", device == "shop" ? 1 : 2).value("device_id").toVariant().toLongLong();
    else {
        // A new device belongs to whoever registered it by a login without an id. That is demo for
        // "unplaced" and the tested user for "own".
        const QString registrar = device == "own" ? user : QString("demo");
        id = post("syncapi/login", message(registrar, registrar)).value("device_id").toVariant().toLongLong();
    }
    QVERIFY(id > 0);
    const QJsonObject m = message(user, user, id, lastSync);
    // The user's login on it comes first (refused where it may not hold).
    if (action != "login" && device != "own")
        post("syncapi/login", m);
    // The move comes after the login above, so in the "upload" row the keeper held the device
    // rightfully before losing its location. In the "login" row no earlier login took place.
    if (device == "moved")
        QVERIFY(m_srv.storeExec("UPDATE devices SET location_id=3 WHERE device_id=?", {id}));
    const QString row = QStringLiteral("SELECT location_id || ' ' || title FROM devices WHERE device_id=%1").arg(id);
    const QStringList before = m_srv.storeRows(row);

    QJsonObject reply;
    if (action == "login") {
        reply = post("syncapi/login", m);
    } else if (action == "upload") {
        // Renaming by upload sends the device's own row with its present location, read back from
        // the store, so the title is the only thing changed.
        QJsonObject renamed = m;
        renamed.insert("syncdata", QJsonObject{{"devices", QJsonArray{QJsonObject{
            {"device_id", id}, {"location_id", before.value(0).section(' ', 0, 0).toLongLong()},
            {"title", "Renamed"}, {"modified", nowText()}}}}});
        reply = post("syncapi/sync/start", renamed);
    } else {
        QJsonObject copy = m;
        copy.insert("task", "clean_copy");
        copy.insert("device_title", "Renamed");
        // A clean copy can carry a location as well as a title. "place" sends both, "copy" the
        // title alone.
        if (action == "place")
            copy.insert("location_id", 1);
        reply = post(QString(), copy);
    }
    QCOMPARE(reply.value("result").toString(), QString(allowed ? "success" : "error"));
    const QString after = m_srv.storeRows(row).value(0);
    if (!allowed)
        QCOMPARE(after, before.value(0));
    else if (action != "login")
        QVERIFY2(after.endsWith(" Renamed") && (action != "place" || after.startsWith("1 ")), qPrintable(after));
}

void TestDevServer::newRowsOfTwoDevicesAllSurvive_data()
{
    QTest::addColumn<int>("theirs");
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("pageSize");
    // With n as the highest key in both copies, each device numbers its brands from n+1. The
    // other's two are stored as n+1 and n+2, and this device's five as n+3 to n+7. Local key n+3,
    // the third brand here, is then also the server key of the first one.
    QTest::newRow("two by another device, then five here") << 2 << 5 << 100;
    // Here the clash spans pages: the first page's rows are stored from n+5 on, and rows still to
    // come carry those same numbers as local keys, all with the same creation stamp. None may
    // overwrite another.
    QTest::newRow("a burst of 3000 after four by another device") << 4 << 3000 << 1000;
    QTest::newRow("a burst of 3000 alone") << 0 << 3000 << 1000;
}

void TestDevServer::newRowsOfTwoDevicesAllSurvive()
{
    // Both devices are up to date; then the other device adds brands, and
    // this one makes its own in the same second, under the ids that follow
    // its copy: the ids (and stamps) the server just gave the other's rows
    // and its own earlier rows of the same upload.
    QFETCH(int, theirs);
    QFETCH(int, mine);
    QFETCH(int, pageSize);
    LocalDb here(QStringLiteral("here%1").arg(mine));
    LocalDb there(QStringLiteral("there%1").arg(mine));
    const QJsonObject hereMessage = newDevice(here, "Here");
    const QJsonObject thereMessage = newDevice(there, "There");
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString second = nowText();
    // Inserts into the device's own database and lets SQLite choose the keys, then reads the rows
    // back for the upload. The keys thus follow the device's copy, as they would on a real one,
    // and clash with the server's next keys by themselves. A failed insert gives an empty array,
    // which the size checks after it catch.
    auto make = [&](LocalDb &device, const QString &who, int count) {
        QSqlQuery q(device.db());
        for (int i = 0; i < count; ++i) {
            q.prepare("INSERT INTO brands (title, created, modified) VALUES (?, ?, ?)");
            q.addBindValue(QStringLiteral("%1 %2 %3").arg(who, tag).arg(i));
            q.addBindValue(second);
            q.addBindValue(second);
            if (!q.exec())
                return QJsonArray();
        }
        QJsonArray rows;
        q.exec(QStringLiteral("SELECT brand_id, title, created, modified FROM brands WHERE title LIKE '%1 %2 %%' "
                              "ORDER BY brand_id").arg(who, tag));
        while (q.next()) {
            rows.append(QJsonObject{{"brand_id", q.value(0).toLongLong()}, {"title", q.value(1).toString()},
                                    {"created", q.value(2).toString()}, {"modified", q.value(3).toString()}});
        }
        return rows;
    };
    const QJsonArray theirRows = make(there, "Theirs", theirs);
    const QJsonArray myRows = make(here, "Mine", mine);
    QCOMPARE(theirRows.size(), theirs);
    QCOMPARE(myRows.size(), mine);
    if (theirs > 0)
        QCOMPARE(uploadRows(thereMessage, "brands", theirRows).value("result").toString(), QString("success"));
    const QJsonObject complete = uploadRows(hereMessage, "brands", myRows, pageSize);
    QCOMPARE(complete.value("result").toString(), QString("success"));
    QCOMPARE(complete.value("todelete").toObject().value("brands").toArray().size(), mine);

    for (const auto &who : {qMakePair(QString("Theirs"), theirs), qMakePair(QString("Mine"), mine)}) {
        // The two counts fail in different ways: a row overwritten by another lowers both, while a
        // row stored twice raises the first alone. Both must equal the number that was made.
        const QStringList counts = m_srv.storeRows("SELECT COUNT(*), COUNT(DISTINCT title) FROM brands WHERE title LIKE ?",
                                                   {QStringLiteral("%1 %2 %").arg(who.first, tag)});
        QCOMPARE(counts, QStringList{QStringLiteral("%1,%1").arg(who.second)});
    }
}

void TestDevServer::receivedRowIsAnEdit_data()
{
    QTest::addColumn<int>("made");         // brands another device makes
    QTest::addColumn<bool>("interrupted"); // the device fetches the first page only (it was stopped)
    QTest::newRow("received in the second it was made") << 1 << false;
    QTest::newRow("from the first page of an interrupted download") << 700 << true;
}

// The other device's brands reach this device by a download, whole or cut short, and the highest
// one received is edited. The upload must change that row in the store and leave the number of
// brands alone, although the device's last-sync time is still the old one.
void TestDevServer::receivedRowIsAnEdit()
{
    // A row the device received and edits is the same row, however close
    // the stamps and whatever it did not fetch.
    QFETCH(int, made);
    QFETCH(bool, interrupted);
    LocalDb here(QStringLiteral("edit%1").arg(made));
    const QJsonObject m = newDevice(here, "Editing");
    const QString created = nowText();
    const QString title = QStringLiteral("Made Elsewhere %1-").arg(made);
    QJsonArray rows;
    for (int i = 0; i < made; ++i)
        rows.append(QJsonObject{{"brand_id", 9800 + i}, {"title", title + QString::number(i)}, {"created", created}});
    QCOMPARE(uploadRows(message("demo", "demo", m_device, nowText(-3600)), "brands", rows, 1000).value("result").toString(),
             QString("success"));
    QJsonObject since = m;
    since.insert("lastsyncdate", nowText(-1)); // what changed since its copy
    const QJsonObject getsync = post("syncapi/getsync", since);
    if (interrupted) {
        // Pages up to the first that holds some of the new brands (they
        // span two pages, so the next one is never fetched).
        for (const QJsonValue &page : getsync.value("dbrequests").toArray()) {
            // Only pages of the brands table are fetched, and the loop stops at the first that
            // holds one of the new rows. With 700 brands and 500 rows to a page, some of them stay
            // unfetched.
            if (!page.toString().contains("/brands/"))
                continue;
            const QJsonArray statements = post(page.toString(), m).value("dbdata").toArray();
            QCOMPARE(here.runArray(statements), QStringList());
            if (QJsonDocument(statements).toJson().contains(title.toUtf8()))
                break;
        }
    } else {
        download(here, getsync, m);
    }
    // The title is limited to this data row's brands, so the highest key found is one that the
    // download brought and not one from another test.
    const qint64 id = SqlTest::scalar("SELECT MAX(brand_id) FROM brands WHERE title LIKE ?", {title + "%"},
                                      QStringLiteral("edit%1").arg(made)).toLongLong();
    QVERIFY(id > 0);
    const int before = m_srv.rowCount("brands");
    // The upload uses `m` with its last synchronisation an hour back, the state of a device whose
    // download was interrupted. The server has to know from the pages it handed out that the row
    // was received.
    QCOMPARE(uploadRows(m, "brands", {QJsonObject{{"brand_id", id}, {"title", "Edited Here"}, {"created", created}}})
                 .value("result").toString(),
             QString("success"));
    QCOMPARE(m_srv.rowCount("brands"), before);
    QCOMPARE(m_srv.storeRows("SELECT title FROM brands WHERE brand_id=?", {id}), QStringList{"Edited Here"});
}

// The device counts the rows the server confirms until it reaches the total it announced, so the
// confirmed numbers have to add up to that total exactly. An empty page therefore confirms the
// remainder, here 3 - 0 = 3, and a page with 2 rows for a total of 1 confirms 1 while storing
// both.
void TestDevServer::emptyPageConfirmsTheRemainder()
{
    QJsonObject m = loggedInMessage();
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"brands", 3}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray()}});
    const QJsonObject reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    QCOMPARE(reply.value("rowsprocessed").toObject(), (QJsonObject{{"brands", 3}}));

    // More rows than announced (rows changed during the upload): stored, but
    // confirmed only up to the total so that the device's count ends there.
    QJsonObject second = m;
    second.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 next = post("syncapi/syncupload", second).value("sync_id").toVariant().toLongLong();
    const int before = m_srv.rowCount("brands");
    QJsonObject crowded = m;
    crowded.insert("syncdata", QJsonObject{{"brands", QJsonArray{
        QJsonObject{{"brand_id", 9601}, {"title", "Shift A"}, {"created", nowText()}},
        QJsonObject{{"brand_id", 9602}, {"title", "Shift B"}, {"created", nowText()}}}}});
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(next), crowded).value("rowsprocessed").toObject(),
             (QJsonObject{{"brands", 1}}));
    QCOMPARE(m_srv.rowCount("brands"), before + 2);
}

void TestDevServer::uploadPagesAreBounded()
{
    // A device that never confirms anything would ask for pages forever.
    QJsonObject m = loggedInMessage();
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject reply;
    int pages = 0;
    for (; pages < 100; ++pages) {
        // The message has no "syncdata", so the page confirms nothing and the total of 1 is never
        // reached. The loop's limit of 100 only keeps the test itself from running on; the server
        // has to refuse earlier.
        reply = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), m);
        if (reply.value("result").toString() == "error")
            break;
        QCOMPARE(reply.value("rowsprocessed").toObject(), QJsonObject());
    }
    QVERIFY(pages < 100);
    QVERIFY(reply.value("errormsg").toString().contains("more pages"));
}

void TestDevServer::unknownUploadIsRefused()
{
    QJsonObject m = loggedInMessage();
    QCOMPARE(post("syncapi/syncupload/999999", m).value("result").toString(), QString("error"));
    QCOMPARE(post("syncapi/synccomplete/999999", m).value("result").toString(), QString("error"));
    // Another user's upload is not this user's to complete.
    const qint64 sync_id = post("syncapi/syncupload", message("clerk", "clerk", m_device)).value("sync_id").toVariant().toLongLong();
    QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m).value("result").toString(),
             QString("error"));
}

// The products are nested in the interaction and have no total of their own: "rowsprocessed"
// counts the one interaction, and yet two rows must appear in the product table. A product row
// whose instance is 0 is stored too.
void TestDevServer::interactionsCarryTheirProducts()
{
    QJsonObject m = loggedInMessage();
    const int interactions = m_srv.rowCount("interactions");
    const int products = m_srv.rowCount("interactionproducts");
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"interactions", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    const QString t = nowText();
    page.insert("syncdata", QJsonObject{{"interactions", QJsonArray{QJsonObject{
        {"interaction_id", 41}, {"device_id", m_device}, {"start", t}, {"end", t}, {"duration", 12},
        {"interactionproducts", QJsonArray{
            QJsonObject{{"interactionproduct_id", 1}, {"interaction_id", 41}, {"productinstance_id", 3},
                        {"start", t}, {"end", t}, {"duration", 5}},
            QJsonObject{{"interactionproduct_id", 2}, {"interaction_id", 41}, {"productinstance_id", 0},
                        {"start", t}, {"end", t}, {"duration", 7}}}}}}}});
    QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("rowsprocessed").toObject(),
             (QJsonObject{{"interactions", 1}}));
    const QJsonObject complete = post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    QCOMPARE(complete.value("todelete").toObject().value("interactions").toArray(),
             (QJsonArray{QJsonObject{{"interaction_id", 41}}}));
    QCOMPARE(m_srv.rowCount("interactions"), interactions + 1);
    QCOMPARE(m_srv.rowCount("interactionproducts"), products + 2);
}

void TestDevServer::incrementalDownloadSendsOnlyChanges()
{
    LocalDb device("incremental");
    // The last synchronisation is this very second, so nothing older may come in the next
    // download. Tables untouched by then must be missing from "dbtotals" altogether.
    const QJsonObject m = message("demo", "demo", m_device, nowText());
    cleanCopy(device, m);
    // Right after the copy only rows changed in this very second may come again.
    const QJsonObject quiet = post("syncapi/getsync", m).value("dbtotals").toObject();
    QVERIFY(!quiet.contains("transponders"));
    QVERIFY(!quiet.contains("countries"));
    QVERIFY(!quiet.contains("calendar_table"));

    // Another device adds a brand; this device's next getsync brings it.
    QJsonObject other = message("demo", "demo", 0, nowText(-10));
    other.insert("dbtotals", QJsonObject{{"brands", 1}});
    const qint64 sync_id = post("syncapi/syncupload", other).value("sync_id").toVariant().toLongLong();
    QJsonObject page = other;
    page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
        {"brand_id", 77}, {"title", "From Elsewhere"}, {"created", nowText()}, {"modified", nowText()}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), other);

    const QJsonObject reply = post("syncapi/getsync", m);
    QVERIFY(validTimeText(reply.value("serverlastsync").toString()));
    // At least one and not exactly one: brands that other tests changed in the same second may
    // come along.
    QVERIFY(reply.value("dbtotals").toObject().value("brands").toInt() >= 1);
    const int productsBefore = device.scalar("SELECT COUNT(*) FROM products").toInt();
    download(device, reply, m);
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM brands WHERE title='From Elsewhere'").toInt(), 1);
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM products").toInt(), productsBefore);
    for (const QJsonValue &page : reply.value("dbrequests").toArray())
        QVERIFY(page.toString().startsWith("syncapi/syncdata/"));
}

void TestDevServer::changesSinceComeFromLogOrModified()
{
    // Rows of a table with a modified column, by how they changed: 0 in the
    // change log only (modified long ago), 1 modified since without a log
    // entry (written straight to the store), 2 both, 3 neither, 4 a log
    // entry from before the device's last sync. A table without a modified
    // column goes by the log alone: 0 and 2 logged, the others not.
    const QString since = nowText(-600);
    const QString now = nowText();
    const QString old = QStringLiteral("2020-01-01 00:00:00");
    const int first = 30000;
    // Of the 1,200 manufacturers, the kinds 0, 1 and 2 are expected, which makes 720 rows on more
    // than one page. The status table expects kinds 0 and 2, 480 rows.
    const int count = 1200; // more than two pages
    // The recursive query counts from 0 to 1,199, since the last step is taken from 1,198. The
    // statements below prepend it to create or log all rows at once.
    const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) ")
                             .arg(count - 1);
    // QString::arg() replaces just the lowest-numbered marker, %1, so the SQL remainder "i%5"
    // comes through a single call unharmed. A second arg() on this text would replace it.
    QVERIFY(m_srv.storeExec(rows + QStringLiteral("INSERT INTO manufacturers (manufacturer_id, title, modified) "
                                                  "SELECT %1+i, 'Maker '||i, CASE WHEN i%5 IN (1, 2) THEN ? ELSE ? END "
                                                  "FROM n").arg(first),
                            {now, old}));
    QVERIFY(m_srv.storeExec(rows + QStringLiteral("INSERT INTO shipmentstatuses (shipmentstatus_id, title) "
                                                  "SELECT %1+i, 'Status '||i FROM n").arg(first)));
    for (const QString &table : {QStringLiteral("manufacturers"), QStringLiteral("shipmentstatuses")}) {
        // Kinds 0, 2 and 4 get a log entry, and kind 4's is older than `since`. Kinds 1 and 3 get
        // none, so kind 1 can be found only by its modified column.
        QVERIFY(m_srv.storeExec(rows + QStringLiteral("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) "
                                                      "SELECT ?, %1+i, CASE WHEN i%5=4 THEN ? ELSE ? END FROM n "
                                                      "WHERE i%5 IN (0, 2, 4)").arg(first),
                                {table, QStringLiteral("2020-01-02 00:00:00"), now}));
    }

    QJsonObject login = message();
    login.insert("device_title", "Changes since");
    const qint64 device = post("syncapi/login", login).value("device_id").toVariant().toLongLong();
    QVERIFY(device > 0);
    const QJsonObject m = message("demo", "demo", device, since);
    const QJsonObject reply = post("syncapi/getsync", m);
    // The server takes over the device's own last-sync time as the start of the download, and the
    // page paths below repeat it.
    QCOMPARE(reply.value("serverlastsync").toString(), since);

    struct Expect
    {
        QString table;
        QSet<int> kinds;
    };
    for (const Expect &e : {Expect{"manufacturers", {0, 1, 2}}, Expect{"shipmentstatuses", {0, 2}}}) {
        // Every page of the table, in order: keys ascending across pages, none twice.
        static const QRegularExpression key("VALUES \\((-?\\d+)");
        // The path holds the time as bare digits: "2026-12-14 08:30:00" becomes 20261214083000,
        // followed by the table and the page number.
        const QString prefix = QStringLiteral("syncapi/syncdata/%1/%2/").arg(QString(since).remove(QRegularExpression("[^0-9]")), e.table);
        QList<qint64> keys;
        int pages = 0;
        for (const QJsonValue &page : reply.value("dbrequests").toArray()) {
            if (!page.toString().startsWith(prefix))
                continue;
            // Pages of a table must be listed from 0 upwards without a gap, because the ascending
            // order of keys is checked across them.
            QCOMPARE(page.toString(), prefix + QString::number(pages));
            ++pages;
            const QJsonArray data = post(page.toString(), m).value("dbdata").toArray();
            QVERIFY(data.size() <= 500);
            for (const QJsonValue &statement : data) {
                const QRegularExpressionMatch match = key.match(statement.toString());
                QVERIFY2(match.hasMatch(), qPrintable(statement.toString().left(120)));
                keys << match.captured(1).toLongLong();
            }
        }
        QCOMPARE(keys.size(), reply.value("dbtotals").toObject().value(e.table).toInt());
        // Rounds up: 720 keys give (720 + 499) / 500 = 2 pages, 500 give 1, and none give 0. An
        // extra empty page would fail here.
        QCOMPARE(pages, (keys.size() + 499) / 500);
        for (int i = 1; i < keys.size(); ++i)
            QVERIFY2(keys.at(i - 1) < keys.at(i), qPrintable(QStringLiteral("%1: key %2 after %3")
                                                                 .arg(e.table).arg(keys.at(i)).arg(keys.at(i - 1))));
        QSet<qint64> expected;
        for (int i = 0; i < count; ++i) {
            if (e.kinds.contains(i % 5))
                expected.insert(first + i);
        }
        QSet<qint64> got;
        for (qint64 k : keys) {
            // Rows of the demo data or of other tests may have changed since as well. They are
            // left out here, but they did count in the total, page and order checks above.
            if (k >= first && k < first + count)
                got.insert(k);
        }
        QCOMPARE(got, expected);
    }
}

// Sends rows and asks for the server's changes in one message. The new category has to come back
// in the totals, since the device needs it under the server's key, and the empty brands array must
// do no harm.
void TestDevServer::syncStartAppliesAndAnswers()
{
    QJsonObject m = message("demo", "demo", m_device, nowText(-5));
    const int before = m_srv.rowCount("categories");
    QJsonObject data;
    data.insert("categories", QJsonArray{QJsonObject{{"category_id", 500}, {"title", "Whole Message"},
                                                     {"created", nowText()}, {"modified", nowText()}}});
    data.insert("brands", QJsonArray());
    m.insert("syncdata", data);
    const QJsonObject reply = post("syncapi/sync/start", m);
    QCOMPARE(reply.value("task").toString(), QString("syncStart"));
    QVERIFY(reply.contains("serverlastsync"));
    QCOMPARE(reply.value("dbtotals").toObject().value("categories").toInt(), 1);
    QCOMPARE(m_srv.rowCount("categories"), before + 1);
    // The data pages of a "sync" carry the whole change set again: not applied twice.
    for (const QJsonValue &page : reply.value("dbrequests").toArray())
        QCOMPARE(post(page.toString(), m).value("task").toString(), QString("syncdata"));
    QCOMPARE(m_srv.rowCount("categories"), before + 1);
}

void TestDevServer::stockCountSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("stageBefore");
    QTest::addColumn<int>("stageAfter");

    QTest::newRow("merge") << "mergescans" << "mergescans" << 2 << 2;
    QTest::newRow("generate") << "generatediscrepancies" << "generatediscrepancies" << 4 << 4;
    // The steps that finish a scan move the status on by one, from 2 to 3 and from 4 to 5. Sent
    // again for a check that is already at 5, the step must succeed and leave it there.
    QTest::newRow("finish first scan") << "finishscan1" << "finishscan1" << 2 << 3;
    QTest::newRow("finish first scan twice") << "finishscan1" << "finishscan1" << 5 << 5;
    QTest::newRow("finish verification") << "finishscan2" << "finishscan2" << 4 << 5;
    // Deleting is a change of status to 0, which reaches the devices by an ordinary download.
    QTest::newRow("delete") << "delete" << "deletestockcount" << 4 << 0;
    QTest::newRow("update location") << "updatelocation" << "updatelocation" << 7 << 8;
    // Pages of scans are answered with the general task "stockcount" and leave the stage alone;
    // the task doesn't repeat the step's name as most others do.
    QTest::newRow("first scan page") << "updatescan1" << "stockcount" << 2 << 2;
    QTest::newRow("verification page") << "updatescan2" << "stockcount" << 4 << 4;
}

// Brings a stock check to the server in the stage the row asks for, performs one step on it, and
// reads the new stage from a later download and not from the reply. The last request repeats the
// step for a check that doesn't exist and must get an error.
void TestDevServer::stockCountSteps()
{
    QFETCH(QString, step);
    QFETCH(QString, task);
    QFETCH(int, stageBefore);
    QFETCH(int, stageAfter);

    LocalDb device("stockcount");
    QJsonObject m = loggedInMessage(&device);
    // The stock check reaches the server by upload, as a device sends it.
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"stockinventory", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    const QString created = nowText();
    // Each row's check is a new row of the device: the same key and time
    // as an earlier row's would name that row (one deleted, say).
    static int localKey = 3;
    page.insert("syncdata", QJsonObject{{"stockinventory", QJsonArray{QJsonObject{
        {"stockinventory_id", localKey++}, {"location_id", 1}, {"area_id", 0}, {"status", stageBefore},
        {"created", created}, {"modified", created}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    // The local table is emptied first, so after the download the highest key belongs to the check
    // just uploaded, the newest on the server.
    device.run({"DELETE FROM stockinventory"});
    download(device, post("syncapi/getsync", m), m);
    const qint64 id = device.scalar("SELECT MAX(stockinventory_id) FROM stockinventory").toLongLong();
    QVERIFY(id > 0);

    const QString path = step.isEmpty() ? QStringLiteral("syncapi/stockcount")
                                        : QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step);
    const QJsonObject reply = post(path, m);
    QVERIFY2(reply.value("result").toString() == QLatin1String("success"),
             QJsonDocument(reply).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(reply.value("task").toString(), task);
    // None of these answers asks the device for more pages.
    QVERIFY(!reply.contains("dbrequests"));
    QVERIFY(!reply.contains("rowsprocessed"));
    download(device, post("syncapi/getsync", m), m);
    QCOMPARE(device.scalar(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(),
             stageAfter);

    if (!step.isEmpty()) {
        const QJsonObject unknown = post(QStringLiteral("syncapi/stockcount/999999/%1").arg(step), m);
        QCOMPARE(unknown.value("result").toString(), QString("error"));
    }
}

// Follows the discrepancies of one check through three kinds of page: with rows, with a product
// sent again, and empty. The download after each shows what the server really holds.
void TestDevServer::discrepancyPagesAreConfirmedAndDeleted()
{
    LocalDb device("discrepancies");
    QJsonObject m = loggedInMessage(&device);
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"stockinventory", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"stockinventory", QJsonArray{QJsonObject{
        {"stockinventory_id", 8}, {"location_id", 1}, {"status", 6}, {"created", nowText()}}}}});
    post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    device.run({"DELETE FROM stockinventory"});
    download(device, post("syncapi/getsync", m), m);
    const qint64 id = device.scalar("SELECT MAX(stockinventory_id) FROM stockinventory").toLongLong();

    QJsonObject discrepancies = m;
    // Product 1 has two reasons, -2 and -1, and product 2 has one, +3. The quantities add up to 0,
    // which the check after the download uses to show that signs and all three rows survived.
    discrepancies.insert("discrepancies", QJsonArray{
        QJsonObject{{"product_id", 1}, {"reasons", QJsonArray{
            QJsonObject{{"reason", 0}, {"quantity", -2}, {"stockinventorydiscrepancy_id", 71}},
            QJsonObject{{"reason", -1}, {"quantity", -1}, {"stockinventorydiscrepancy_id", 72}}}}},
        QJsonObject{{"product_id", 2}, {"reasons", QJsonArray{
            QJsonObject{{"reason", 0}, {"quantity", 3}, {"stockinventorydiscrepancy_id", 73}}}}}});
    const QJsonObject reply = post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), discrepancies);
    QCOMPARE(reply.value("task").toString(), QString("updatediscrepancies"));
    // The confirmed number counts products, here 2, while "todelete" lists the single rows, here
    // 3. The two must not be mixed up when a device counts its progress.
    QCOMPARE(reply.value("rowsprocessed").toObject(), (QJsonObject{{"stockinventorydiscrepancies", 2}}));
    QCOMPARE(reply.value("todelete").toObject().value("stockinventorydiscrepancies").toArray().size(), 3);

    download(device, post("syncapi/getsync", m), m);
    QCOMPARE(device.scalar(QStringLiteral("SELECT SUM(quantity) FROM stockinventorydiscrepancies WHERE "
                                          "stockinventory_id=%1").arg(id)).toInt(), 0);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE "
                                          "stockinventory_id=%1").arg(id)).toInt(), 3);

    // Sending a product again replaces its rows; an empty page confirms nothing.
    QJsonObject again = m;
    // The page replaces product 2's rows as a whole, so the earlier +3 goes and one row with
    // quantity 1 remains. Adding instead would leave two rows, which the count near the end would
    // show.
    again.insert("discrepancies", QJsonArray{QJsonObject{{"product_id", 2}, {"reasons", QJsonArray{
        QJsonObject{{"reason", 0}, {"quantity", 1}, {"stockinventorydiscrepancy_id", 90}}}}}});
    post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), again);
    QJsonObject empty = m;
    empty.insert("discrepancies", QJsonArray());
    const QJsonObject none = post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), empty);
    QCOMPARE(none.value("rowsprocessed").toObject(), QJsonObject());
    QVERIFY(!none.contains("todelete"));
    // Sent again at once, empty (the answer to the first was lost): answered
    // as the first, confirming nothing. A device bounds the pages the server
    // does not confirm itself.
    const QJsonObject resent = post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), empty);
    QCOMPARE(resent.value("result").toString(), QString("success"));
    QCOMPARE(resent.value("rowsprocessed").toObject(), QJsonObject());
    QVERIFY(!resent.contains("todelete"));
    download(device, post("syncapi/getsync", m), m);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE "
                                          "stockinventory_id=%1 AND product_id=2").arg(id)).toInt(), 1);
    // A later operation with nothing to send is answered normally.
    QCOMPARE(post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), empty)
                 .value("task").toString(),
             QString("updatediscrepancies"));
}

// Checks that the step replaces the location's stock with the confirmed set as a whole, and
// doesn't add to it. The three uploaded rows refer to each other by local keys, so the server must
// also have remapped both references to the set for the step to find its products.
void TestDevServer::updateLocationAppliesConfirmedStock()
{
    LocalDb device("updatelocation");
    QJsonObject m = loggedInMessage(&device);
    // The set that holds the location's own stock. Its key is read from the first copy, because
    // the results are later looked up by set and product.
    const qint64 locationSet = device.scalar("SELECT quantity_id FROM locations WHERE location_id=2").toLongLong();
    const QString created = nowText();

    // Upload a confirmed set holding 4 of product 10 and a stock check that owns it.
    QJsonObject first = m;
    first.insert("dbtotals", QJsonObject{{"quantities", 1}, {"quantityproducts", 1}, {"stockinventory", 1}});
    const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    const QString base = QStringLiteral("syncapi/syncupload/%1").arg(sync_id);
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"quantities", QJsonArray{QJsonObject{
        {"quantity_id", 9100}, {"owner", "scconfirmed"}, {"created", created}}}}});
    post(base, page);
    // Quantity set 9100 was sent on the page before; this row, and the check's
    // "confirmedquantity_id" after it, name it by the local key.
    page.insert("syncdata", QJsonObject{{"quantityproducts", QJsonArray{QJsonObject{
        {"quantityproduct_id", 9101}, {"quantity_id", 9100}, {"product_id", 10}, {"total", 4}, {"tagged", 0},
        {"untagged", 4}, {"created", created}}}}});
    post(base, page);
    page.insert("syncdata", QJsonObject{{"stockinventory", QJsonArray{QJsonObject{
        {"stockinventory_id", 9102}, {"location_id", 2}, {"area_id", 0}, {"confirmedquantity_id", 9100},
        {"status", 7}, {"created", created}}}}});
    post(base, page);
    post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
    // The device removes its local rows before downloading. The stock checks go altogether, so the
    // one at location 2 found afterwards comes from the server.
    device.run({"DELETE FROM stockinventory", "DELETE FROM quantities WHERE quantity_id=9100",
                "DELETE FROM quantityproducts WHERE quantityproduct_id=9101"});
    download(device, post("syncapi/getsync", m), m);
    const qint64 check = device.scalar("SELECT stockinventory_id FROM stockinventory WHERE location_id=2").toLongLong();

    QCOMPARE(post(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check), m).value("task").toString(),
             QString("updatelocation"));
    download(device, post("syncapi/getsync", m), m);
    QCOMPARE(device.scalar(QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=%1 AND product_id=10")
                               .arg(locationSet)).toInt(), 4);
    // Product 10 alone is 4 and the whole set is 4 too, so nothing is left of the products that
    // the location held before.
    QCOMPARE(device.scalar(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1")
                               .arg(locationSet)).toInt(), 4);
    // The confirmed set has 0 tagged pieces, so no tag of the location may remain with status 0.
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0")
                               .arg(locationSet)).toInt(), 0);
}

void TestDevServer::email_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("location") << "syncapi/location/1/email" << "manager@example.com" << true;
    QTest::newRow("empty address") << "syncapi/location/1/email" << "" << false;
    QTest::newRow("not an address") << "syncapi/location/1/email" << "manager" << false;
    // A line break between two addresses must be refused as well; accepting it would let one
    // request reach a second recipient.
    QTest::newRow("two addresses") << "syncapi/location/1/email" << "a@example.com\nb@example.com" << false;
    QTest::newRow("unknown location") << "syncapi/location/999/email" << "manager@example.com" << false;
}

void TestDevServer::email()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    QFETCH(bool, accepted);

    // The outbox keeps the mails of earlier rows, so the test compares its size with the one
    // before and reads the last entry.
    const int before = m_srv.outbox().size();
    QJsonObject m = message("demo", "demo", m_device);
    m.insert("email", address);
    m.insert("filter", "brand:Aurelia");
    const QJsonObject reply = post(path, m);
    QCOMPARE(reply.value("result").toString(), QString(accepted ? "success" : "error"));
    const QJsonArray outbox = m_srv.outbox();
    QCOMPARE(outbox.size(), before + (accepted ? 1 : 0));
    if (accepted) {
        QCOMPARE(reply.value("task").toString(), QString("email"));
        QCOMPARE(outbox.last().toObject().value("email").toString(), address);
        QCOMPARE(outbox.last().toObject().value("filter").toString(), QString("brand:Aurelia"));
    }
}

void TestDevServer::failureModes_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("path");

    QTest::newRow("refuse login") << int(DevServerProcess::RefuseLogin) << "syncapi/login";
    QTest::newRow("error reply") << int(DevServerProcess::ErrorReply) << "syncapi/getschema";
    QTest::newRow("malformed json") << int(DevServerProcess::MalformedJson) << "syncapi/getschema";
    QTest::newRow("truncated gzip") << int(DevServerProcess::TruncatedGzip) << "syncapi/getschema";
    QTest::newRow("dropped connection") << int(DevServerProcess::DropConnection) << "syncapi/getschema";
    QTest::newRow("slow") << int(DevServerProcess::Slow) << "syncapi/getschema";
    QTest::newRow("blank") << int(DevServerProcess::Blank) << "syncapi/getschema";
}

// Injects one failure, sends one request at its path and checks the damage on the raw reply;
// post() would turn most kinds into the same empty object. The request is then repeated unchanged
// and must be answered normally, which shows that the failure was used up by the first.
void TestDevServer::failureModes()
{
    QFETCH(int, failure);
    QFETCH(QString, path);

    // The 1 is the number of requests to hit, and 300 the delay in milliseconds that the slow row
    // measures.
    QVERIFY(m_srv.fail(DevServerProcess::Failure(failure), path, 1, 300));
    const QByteArray body = gzip(QJsonDocument(message("demo", "demo", m_device)).toJson());
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    const int status = m_srv.request("POST", path, body, &reply, {{"Content-Encoding", "gzip"}});
    const QJsonObject object = QJsonDocument::fromJson(reply).object();

    switch (DevServerProcess::Failure(failure)) {
    case DevServerProcess::RefuseLogin:
        QCOMPARE(object.value("errormsg").toString(), QString("Incorrect username or password"));
        break;
    case DevServerProcess::ErrorReply:
        QCOMPARE(object.value("result").toString(), QString("error"));
        QCOMPARE(object.value("errormsg").toString(), QString("Injected failure"));
        break;
    case DevServerProcess::MalformedJson: {
        QCOMPARE(status, 200);
        QJsonParseError error;
        QJsonDocument::fromJson(reply, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        break;
    }
    case DevServerProcess::TruncatedGzip: {
        QCOMPARE(status, 200);
        // The two bytes that open a gzip stream: the reply has to arrive still packed, or there
        // would be no cut stream to check. gunzip() must then run out of input before the end.
        QVERIFY(reply.startsWith("\x1f\x8b"));
        QByteArray plain;
        QVERIFY(!gunzip(reply, &plain));
        break;
    }
    case DevServerProcess::DropConnection:
        // Fewer bytes than announced, and not a whole JSON document.
        QVERIFY(QJsonDocument::fromJson(reply).isNull());
        break;
    case DevServerProcess::Slow:
        // The clock runs from just before the request, so the elapsed time includes the whole
        // delay. The answer itself must be complete and correct, only late.
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(object.value("task").toString(), QString("getschema"));
        break;
    case DevServerProcess::Blank:
        QCOMPARE(status, 200);
        QVERIFY(reply.isEmpty());
        break;
    }

    // One request only: the next one is answered normally.
    QByteArray next;
    QCOMPARE(m_srv.request("POST", path, body, &next, {{"Content-Encoding", "gzip"}}), 200);
    QCOMPARE(QJsonDocument::fromJson(next).object().value("result").toString(), QString("success"));
}

// The getschema request between injection and getsync must neither fail nor use up one of the two
// failures: the next two getsync requests fail and the third succeeds.
void TestDevServer::failureCountAndPathAreHonoured()
{
    const QJsonObject m = message("demo", "demo", m_device);
    QVERIFY(m_srv.fail(DevServerProcess::ErrorReply, "syncapi/getsync", 2));
    QCOMPARE(post("syncapi/getschema", m).value("result").toString(), QString("success"));
    QCOMPARE(post("syncapi/getsync", m).value("result").toString(), QString("error"));
    QCOMPARE(post("syncapi/getsync", m).value("result").toString(), QString("error"));
    QCOMPARE(post("syncapi/getsync", m).value("result").toString(), QString("success"));

    // A login refusal never hits other requests; -1 lasts until reset.
    QVERIFY(m_srv.fail(DevServerProcess::RefuseLogin, QString(), -1));
    QCOMPARE(post("syncapi/getschema", m).value("result").toString(), QString("success"));
    QCOMPARE(post("syncapi/login", m).value("result").toString(), QString("error"));
    QCOMPARE(post("syncapi/login", m).value("result").toString(), QString("error"));
    QVERIFY(m_srv.resetFailures());
    QCOMPARE(post("syncapi/login", m).value("result").toString(), QString("success"));

    // The request log masks passwords.
    const QJsonArray log = m_srv.requests();
    // A single entry remains, the login just above, although many requests came before. Resetting
    // the failures therefore empties the request log as well.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].toObject().value("path").toString(), QString("syncapi/login"));
    QCOMPARE(log[0].toObject().value("message").toObject().value("password").toString(), QString("***"));

    // Unknown modes are refused.
    QByteArray reply;
    QCOMPARE(m_srv.request("POST", "__control/fail", "{\"mode\":\"explode\"}", &reply), 400);
}

// Stops a server and starts another on the same directory; the added brand must still be there. It
// uses its own process and directory, since stopping the shared server would disturb the other
// tests, and therefore calls request() directly, as post() is tied to m_srv.
void TestDevServer::storeSurvivesRestart()
{
    QTemporaryDir dir;
    DevServerProcess srv;
    QVERIFY2(srv.start(dir.path()), qPrintable(srv.errorString()));
    const int brands = srv.rowCount("brands");
    QJsonObject m = message();
    m.insert("dbtotals", QJsonObject{{"brands", 1}});
    QByteArray body;
    srv.request("POST", "syncapi/syncupload", QJsonDocument(m).toJson(), &body);
    const qint64 sync_id = QJsonDocument::fromJson(body).object().value("sync_id").toVariant().toLongLong();
    // The low key does no harm: with a fresh creation stamp the row is a new brand, which the
    // count of one more confirms.
    m.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{{"brand_id", 1}, {"title", "Kept"},
                                                                       {"created", nowText()}}}}});
    srv.request("POST", QStringLiteral("syncapi/syncupload/%1").arg(sync_id), QJsonDocument(m).toJson(), &body);
    QCOMPARE(srv.rowCount("brands"), brands + 1);
    srv.stop();
    QVERIFY(!srv.isRunning());

    QVERIFY2(srv.start(dir.path()), qPrintable(srv.errorString()));
    QCOMPARE(srv.rowCount("brands"), brands + 1);
}

void TestDevServer::demoProductsOption()
{
    QTemporaryDir dir;
    DevServerProcess srv;
    QVERIFY2(srv.start(dir.path(), {"--demo-products", "20"}), qPrintable(srv.errorString()));
    // The option sets the number of products, and the prices follow it with one for each. The
    // locations don't depend on it and stay at three.
    QCOMPARE(srv.rowCount("products"), 20);
    QCOMPARE(srv.rowCount("productprices"), 20);
    QCOMPARE(srv.rowCount("locations"), 3);
}

void TestDevServer::demoTemplateShowsTheSellingPrice()
{
    // products.price is the cost price: the customer sees the Retail group's.
    const QStringList retail = m_srv.storeRows("SELECT productpricegroup_id FROM productpricegroups WHERE title='Retail'");
    QCOMPARE(retail.size(), 1);
    const QStringList json = m_srv.storeRows("SELECT json FROM templates WHERE defaulttemplate=1");
    QCOMPARE(json.size(), 1);
    QStringList fields;
    for (const QJsonValue &zone : QJsonDocument::fromJson(json[0].toUtf8()).object().value("template").toObject()
                                      .value("zones").toArray()) {
        // Only zones that show a product field have a "field" to compare; the other types are
        // passed over.
        if (zone.toObject().value("type").toString() == "prodtext")
            fields << zone.toObject().value("field").toString();
    }
    // The field name carries the price group's key, so it is built from the key found in the store
    // instead of a fixed number.
    QVERIFY2(fields.contains("productpricegroup:" + retail[0]), qPrintable(fields.join(' ')));
    QVERIFY2(!fields.contains("price") && !fields.contains("formattedprice"), qPrintable(fields.join(' ')));
    // Every demo product has a Retail price above its cost.
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM products p JOIN productprices pp ON pp.product_id=p.product_id "
                             "AND pp.productpricegroup_id=? WHERE pp.amount>p.price AND p.sku LIKE 'SKU-%'",
                             {retail[0]}),
             m_srv.storeRows("SELECT COUNT(*) FROM products WHERE sku LIKE 'SKU-%'"));
}

// Starts the program directly, because the check is about how the process ends. An end by an
// unhandled signal would be reported as a crash, so a normal exit with code 0 shows that the
// server handled the request to stop and closed by itself.
void TestDevServer::stopsOnTerminate()
{
    QTemporaryDir dir;
    QProcess process;
    // Port 0 lets the system choose a free one, so the test can run next to the shared server. The
    // "listening on" line has to come even with --quiet.
    process.start(DevServerProcess::binary(), {"--port", "0", "--store", dir.path() + "/store", "--quiet"});
    QVERIFY(process.waitForStarted());
    // The long limit leaves time to create the store in the empty directory before the server
    // reports that it listens. Terminating earlier could reach the process before it is ready for
    // it.
    QVERIFY(process.waitForReadyRead(60000));
    QVERIFY(process.readAll().startsWith("listening on "));
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

RAVEL_TEST_MAIN(TestDevServer)
#include "tst_server.moc"
