// The single-message path against a scripted server on loopback.

#include "app/appsettings.h"
#include "sync/localchanges.h"
#include "app/core/sessionstate.h"
#include "sync/ravelsynccontroller.h"
#include "app/core/credentialstore.h"
#include "app/core/permissions.h"
#include "app/core/synchold.h"
#include "app/core/transferspeed.h"
#include "common/devserverprocess.h"
#include "common/loginwait.h"
#include "common/gate.h"
#include "common/logcapture.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

namespace {

// The scripted server's side of the conversation, shared between the test thread and the threads
// that run the request handlers. Both sides take the mutex before they touch another member, and
// the helpers below hand out copies, so no reference into these containers outlives the lock.
// init() empties the messages, the answers, the script and the request count before a test; the
// three token texts stay as the last test or request left them.
struct Exchange
{
    std::mutex mutex;
    QList<QJsonObject> received;
    // task -> body to answer with ("" = echo a success for that task)
    QMap<QString, QByteArray> answers;
    // Answers to the next "sync" messages, in order, before `answers`: "@TIME@"
    // stands for the message's own time, "cut" drops the connection once
    // the message is in (its answer never comes).
    QList<QByteArray> script;
    // init() does not reset this text. A test that replaces it writes the same text back before it
    // ends, since later logins ask for a token as well.
    QByteArray tokenAnswer = R"({"access_token":"tok-1","expires_in":3600,"refresh_token":"ref-1","scope":"readonly write","token_type":"Bearer"})";
    QByteArray lastTokenBody;
    QByteArray lastTokenAuth;
    // Counts requests, not tokens given: the handler adds one before it looks for credentials, so
    // a request turned away with 401 is in the number. A client that sends its credentials only
    // after the challenge makes two requests for one token, which is why a test of a plain login
    // checks for at least one.
    int tokenRequests = 0;
};

// Runs a fixture statement on the default database connection. A QVERIFY in here would only leave
// this helper and let the test go on with half its fixture, so a failure ends the whole program
// and prints the statement.
void exec(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql))
        qFatal("fixture statement failed: %s", qPrintable(sql));
}

} // namespace

// Drives an AppSettings object against the server in m_server. A test first sets rows, settings
// and answers, then posts a message and runs the event loop until the reply was handled, then
// checks what the server received, what the object shows and what the database holds. The server
// starts once in initTestCase() and serves the whole run; init() gives every test and data row a
// new database, cleared settings and an empty exchange.
class TestMessagePath : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    Exchange m_ex;
    // Atomic because the test thread sets it while a server thread reads it. The gate itself is a
    // local of the test, so the pointer has to go back to null before that test's frame ends.
    std::atomic<Gate *> m_tokenGate{nullptr}; // holds the token answers while set
    // Same arrangement as the token gate, for the other route. The test that sets it clears it
    // with a scope guard, so an early return from a failed check clears it too.
    std::atomic<Gate *> m_catalogueGate{nullptr}; // holds the catalogue sign-in while set

    // Finds the first message of the task, not the latest. An empty object means that none has
    // arrived, and a wait can poll for that.
    QJsonObject receivedTask(const QString &task)
    {
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        for (const QJsonObject &o : qAsConst(m_ex.received))
            if (o.value("task").toString() == task)
                return o;
        return QJsonObject();
    }
    // Gives the message that arrived last, or an empty object before the first. Arrival is not the
    // end of an exchange: the client may still be waiting for the answer, so tests first wait for
    // isWaiting() to fall.
    QJsonObject lastReceived()
    {
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        return m_ex.received.isEmpty() ? QJsonObject() : m_ex.received.last();
    }
    // Counts what reached the "/" route, including messages whose connection is then cut. Token
    // and catalogue requests go to other routes and are not in it.
    int receivedCount()
    {
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        return m_ex.received.size();
    }
    // Sets the body for every later message of the task until it is replaced or init() clears it.
    // An empty body brings back the handler's own success echo; tests use that to let a sync
    // succeed after a refused one.
    void answer(const QString &task, const QByteArray &body)
    {
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        m_ex.answers[task] = body;
    }

    // Waits until the settings object has handled the reply of its message.
    static bool settle(AppSettings &s)
    {
        return QTest::qWaitFor([&] { return !s.isWaiting(); }, 10000);
    }

    // Anna logs in on the known device 20; true once the login and the
    // message it chains were answered.
    bool logInKnownDevice(AppSettings &s)
    {
        s.setUsername("anna");
        s.setPassword("pw");
        // init() puts a devices row with this id in the local database. Without such a row the
        // login would chain a clean copy instead of a sync, as
        // loginWithUnknownDeviceAsksForCleanCopy() shows.
        s.setDevice_id(20);
        s.postMessage("login");
        // Both halves are needed. The count reaches 2 when the chained message arrives at the
        // server, before its answer is back, and isWaiting() alone says nothing about whether the
        // second message was sent yet.
        return QTest::qWaitFor([&] { return receivedCount() >= 2 && !s.isWaiting(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        m_server.on("/", [this](const httplib::Request &req, httplib::Response &res) {
            // Held for the whole handler, so recording a message and choosing its answer are one
            // step for the test thread. A test that counts a message can then replace the answer
            // without changing the one already chosen.
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            const QJsonObject msg = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            // Recorded before an answer is picked, so a message that is cut below still counts as
            // received.
            m_ex.received << msg;
            const QString task = msg.value("task").toString();
            QByteArray body = m_ex.answers.value(task);
            // Only a sync uses up the script; a login or a clean copy in between leaves it alone.
            // Once the list is empty, syncs fall back to the body set with answer(), or to the
            // echo.
            if (task == "sync" && !m_ex.script.isEmpty()) {
                body = m_ex.script.takeFirst();
                if (body == "cut") {
                    // Announces 64 bytes of body, then the provider returns false before it wrote
                    // one, which makes httplib give up the response. The client sees the reply
                    // break off and not a refusal from the server. The return keeps the handler
                    // from setting a second body.
                    res.set_content_provider(64, "application/json",
                                             [](size_t, size_t, httplib::DataSink &) { return false; });
                    return;
                }
                // Only scripted bodies pass through here. A body set with answer() goes out as
                // written, so it has to name a fixed time itself.
                body.replace("@TIME@", msg.value("thissyncdate").toString().toUtf8());
            }
            // An empty body, scripted or set, ends here as well. The echo names user 1 and device
            // 20, the rows init() creates, so it passes the checks on who the answer is for.
            if (body.isEmpty()) {
                QJsonObject echo{{"result", "success"}, {"task", task}, {"user_id", 1}, {"device_id", 20}};
                // A sync reply without a valid time is refused, so the echo gives back the time
                // the message named. The client's last sync then becomes its own thissyncdate.
                if (task == "sync")
                    echo.insert("thissyncdate", msg.value("thissyncdate"));
                body = QJsonDocument(echo).toJson();
            }
            res.set_content(body.toStdString(), "application/json");
        });
        m_server.on("/api/oauth/token", [this](const httplib::Request &req, httplib::Response &res) {
            // The gate is passed before the mutex is taken. A request held here with the lock
            // would block the test thread in receivedCount() or answer(), and nobody would be left
            // to open the gate.
            if (Gate *gate = m_tokenGate.load())
                gate->pass();
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            ++m_ex.tokenRequests;
            m_ex.lastTokenBody = QByteArray::fromStdString(req.body);
            // The first answer to a request without credentials is a Basic challenge, so a token
            // takes a request that carries the Authorization header. lastTokenBody is already set
            // by then, while lastTokenAuth is set only for a request that gets past this point.
            if (!req.has_header("Authorization")) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"api\"");
                return;
            }
            m_ex.lastTokenAuth = QByteArray::fromStdString(req.get_header_value("Authorization"));
            res.set_content(m_ex.tokenAnswer.toStdString(), "application/json");
        });
        // Answers a sign-in of the catalogue service and touches nothing in the exchange, so it
        // takes no lock. The gate lets a test keep the client waiting here for as long as it
        // needs.
        m_server.on("/api/authenticatepms", [this](const httplib::Request &, httplib::Response &res) {
            if (Gate *gate = m_catalogueGate.load())
                gate->pass();
            res.set_content(R"({"Message":"Unknown user"})", "application/json");
        });
        // The routes are registered before the start, so the first request already finds them.
        QVERIFY(m_server.start() > 0);
    }

    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // see each other's database or settings.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(TestEnv::createDatabase());
        // Anna may read both sections and write neither. Tests that send up a change to brands
        // raise products to write first; the permission override tests rely on read as the level
        // that stays when nothing is granted.
        exec("INSERT INTO users (user_id, name, permissions) VALUES (1, 'Anna', '{\"products\":\"read\",\"reports\":\"read\"}')");
        exec("INSERT INTO locations (location_id) VALUES (4)");
        exec("INSERT INTO devices (device_id, location_id) VALUES (20, 4)");
        // Written before a test builds its AppSettings, so that the object starts with the
        // server's address and with location 4, the place of device 20 in the rows above.
        QSettings st("Merovant", "Ravel");
        st.setValue("ravelurl", m_server.baseUrl());
        st.setValue("multipartsync", false);
        st.setValue("location_id", 4);
        st.sync();
        // The server and this exchange outlive the single test, so leftovers of the one before
        // would be counted or answered here.
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        m_ex.received.clear();
        m_ex.answers.clear();
        m_ex.script.clear();
        m_ex.tokenRequests = 0;
    }

    // extraKeys lists what a task adds to the seven keys common to them all. The row with a task
    // the client does not know adds none and so checks the common keys alone.
    void commonKeysAndTasks_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("extraKeys");
        QTest::newRow("unknown") << "hello" << QStringList();
        QTest::newRow("clean copy") << "clean_copy" << QStringList{"location_id", "device_title"};
        QTest::newRow("login") << "login" << QStringList{"schema"};
        QTest::newRow("sync") << "sync" << QStringList{"lastsyncdate", "thissyncdate", "syncdata"};
        QTest::newRow("permission") << "permissionoverride" << QStringList{"pouser", "popass", "posection", "polevel"};
    }

    // Compares the complete list of keys, so a key too many fails just like a missing one. Both
    // secrets are given texts that appear nowhere else, which makes them easy to search for in the
    // captured log.
    void commonKeysAndTasks()
    {
        QFETCH(QString, task);
        QFETCH(QStringList, extraKeys);
        AppSettings s;
        // A sync goes only within a session.
        s.setLoggedIn(task == "sync");
        s.setUsername("anna");
        s.setPassword("pw-secret");
        s.setPosection("permissions/products");
        s.setPopass("po-secret");
        // One local change: the device moved.
        QVERIFY(LocalChanges::ensure());
        exec("UPDATE devices SET title=title");
        QStringList log;
        {
            // The capture covers the post and the handling of its reply, since either may log. The
            // lines are copied out before the block ends the capture.
            LogCapture capture;
            s.postMessage(task);
            QVERIFY(settle(s));
            log = capture.messages();
        }
        const QJsonObject msg = receivedTask(task);
        QStringList keys{"username", "password", "device_id", "app_version", "app_build", "app_platform", "task"};
        keys << extraKeys;
        keys.sort();
        QStringList got = msg.keys();
        got.sort();
        QCOMPARE(got, keys);
        QCOMPARE(msg.value("app_version").toString(), QString("1.3.31"));
        QCOMPARE(msg.value("app_platform").toString(), QString("windows"));
        // The section was set as "permissions/products", the form of the settings key; the message
        // has to name it without the prefix.
        if (task == "permissionoverride")
            QCOMPARE(msg.value("posection").toString(), QString("products"));
        if (task == "sync") {
            const QJsonObject data = msg.value("syncdata").toObject();
            // One device changed, yet syncdata has 44 members: a table is named even when it has
            // no rows to send.
            QCOMPARE(data.size(), 44);
            QVERIFY(data.contains("interactions"));
            QCOMPARE(data.value("devices").toArray().size(), 1); // the local change
        }
        for (const QString &line : qAsConst(log)) {
            QVERIFY2(!line.contains("pw-secret") && !line.contains("po-secret"), qPrintable(line));
        }
        // The dump lies in the working directory. Neither the group nor others may read it, so the
        // masked bits must come out empty; the owner's bits are not looked at.
        QFile dump("syncdump.txt");
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QCOMPARE(dump.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    // A device keeps the id the server gave it while the local copy holds
    // its row, placed or not (its setup not finished, its place lost with a
    // restart). Only an id whose row is gone is given up.
    void messagesCarryTheDeviceId_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<int>("rowLocation");     // -1: no row of the device
        QTest::addColumn<int>("sessionLocation"); // as stored
        QTest::addColumn<int>("device");          // the id the message carries
        QTest::newRow("sync of a device not placed yet") << "sync" << 0 << 0 << 20;
        QTest::newRow("sync after its place was lost") << "sync" << 4 << 0 << 20;
        QTest::newRow("fresh copy after its place was lost") << "clean_copy" << 4 << 0 << 20;
        QTest::newRow("login of a device not placed yet") << "login" << 0 << 0 << 20;
        QTest::newRow("sync of a device whose row is gone") << "sync" << -1 << 4 << 0;
    }

    void messagesCarryTheDeviceId()
    {
        QFETCH(QString, task);
        QFETCH(int, rowLocation);
        QFETCH(int, sessionLocation);
        QFETCH(int, device);
        // init() placed device 20 at location 4. The row is deleted for -1, otherwise moved: 0
        // stands for a device not placed yet.
        if (rowLocation < 0)
            exec("DELETE FROM devices WHERE device_id=20");
        else
            exec(QString("UPDATE devices SET location_id=%1 WHERE device_id=20").arg(rowLocation));
        {
            // The id comes from the stored settings here and not from setDevice_id(), as it would
            // after a restart. It must be written before AppSettings is built below.
            QSettings st("Merovant", "Ravel");
            st.setValue("location_id", sessionLocation);
            st.setValue("device_id", 20);
            st.sync();
        }
        AppSettings s;
        s.setLoggedIn(task == "sync");
        s.postMessage(task);
        // Waits for a message of this very task. A login chains another message, and
        // receivedTask() still returns the login, because it looks for the first match by name.
        QVERIFY(QTest::qWaitFor([&] { return !receivedTask(task).isEmpty() && !s.isWaiting(); }, 10000));
        const QJsonObject msg = receivedTask(task);
        // The default of -1 is no expected value, so a missing or non-numeric device_id fails even
        // in the row that expects 0.
        QCOMPARE(msg.value("device_id").toInt(-1), device);
        if (task == "clean_copy")
            QCOMPARE(msg.value("location_id").toInt(-1), sessionLocation);
    }

    // Against the local server: a device that starts again before its
    // setup ended logs in as itself, and the server registers no second
    // device for it (the user's devices without an id would be told apart
    // by time alone).
    void restartedDeviceLogsInAsItself()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QTemporaryDir dir;
        DevServerProcess server;
        QVERIFY2(server.start(dir.path()), qPrintable(server.errorString()));
        // Drops what init() stored, above all the scripted server's address and location 4. This
        // test needs a device without a place and without an id.
        TestEnv::clearSettings();
        {
            QSqlDatabase db = QSqlDatabase::database();
            // The connection is closed before its files go, and the side files go with the main
            // one, as SQLite's -wal and -shm belong to the database they were written for. Opening
            // again creates an empty file.
            db.close();
            for (const char *suffix : {"", "-wal", "-shm", ".carried"})
                QFile::remove(QStringLiteral("ravel.rvd") + QLatin1String(suffix));
            QVERIFY(db.open());
            QSettings st("Merovant", "Ravel");
            st.setValue("ravelurl", server.baseUrl());
            st.setValue("multipartsync", false);
            st.sync();
        }
        const auto loginAndWait = [](AppSettings &s) {
            return LoginWait::loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        };
        // Counted before the first login, since the server may hold devices of its own. After two
        // logins the number must be higher by one: the first registers the device and the second
        // finds it.
        const int devices = server.storeRows("SELECT COUNT(*) FROM devices").value(0).toInt();
        int device = 0;
        {
            AppSettings first;
            QCOMPARE(loginAndWait(first), QString("setup"));
            device = first.device_id();
            QVERIFY(device > 0);
        }
        AppSettings again;
        QCOMPARE(loginAndWait(again), QString("setup"));
        QCOMPARE(again.device_id(), device);
        QCOMPARE(server.storeRows("SELECT COUNT(*) FROM devices").value(0).toInt(), devices + 1);
    }

    // No event loop runs between the two posts, so the first is surely unanswered when the second
    // is made. That second post is dropped and not queued; only a hold queues messages, see
    // heldMessagesWaitForTheRelease().
    void secondPostIsDropped()
    {
        AppSettings s;
        s.postMessage("hello");
        s.postMessage("hello");
        QVERIFY(settle(s));
        QCOMPARE(receivedCount(), 1);
    }

    // loggedIn is the state before the post. The rows go from a reply without content, through a
    // missing and an unknown result, to a success that lacks the user, so each check on a reply
    // has a case that gets past the ones before it.
    void errorReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("showLogin");
        QTest::newRow("blank") << QByteArray("{}") << false << "Server returned blank response" << true;
        QTest::newRow("no result") << QByteArray(R"({"task":"x"})") << false << "Server returned response without result" << true;
        QTest::newRow("odd result") << QByteArray(R"({"result":"maybe"})") << false << "Server returned unexpected result" << true;
        QTest::newRow("error reply") << QByteArray(R"({"result":"error","errormsg":"Wrong password"})") << false << "Wrong password" << true;
        QTest::newRow("error logged in") << QByteArray(R"({"result":"error","errormsg":"Nope"})") << true << "Nope" << true;
        QTest::newRow("no user") << QByteArray(R"({"result":"success","task":"hello","device_id":20})") << true
                                 << "The server's answer named no user." << true;
    }

    void errorReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, loggedIn);
        QFETCH(QString, error);
        QFETCH(bool, showLogin);
        answer("hello", body);
        AppSettings s;
        s.setLoggedIn(loggedIn);
        // Connected before the post, so that a login page shown at any time during the exchange is
        // counted.
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.postMessage("hello");
        QVERIFY(settle(s));
        QCOMPARE(s.errormsg(), error);
        QVERIFY(!s.isSyncing());
        // once: the login page is not built again for the same error
        QCOMPARE(login.count(), showLogin ? 1 : 0);
    }

    // A successful reply that would make the device forget its id, or holds
    // a string the parser would alter, is refused and changes nothing.
    void malformedSuccessReplies_data()
    {
        // message is the task sent, while the body may name another one. The first row answers a
        // sync as a "hello", and a later row answers a "hello" as a sync with rows to insert; the
        // device's id is checked in both directions.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("sync answered as another task, another device")
            << "sync" << QByteArray(R"({"result":"success","task":"hello","user_id":1,"device_id":999})")
            << "The server's answer was meant for another device.";
        QTest::newRow("no device") << "hello" << QByteArray(R"({"result":"success","task":"hello","user_id":1})")
                                   << "The server's answer named no device.";
        QTest::newRow("device not a number") << "hello"
            << QByteArray(R"({"result":"success","task":"hello","user_id":1,"device_id":"20"})")
            << "The server's answer named no device.";
        QTest::newRow("negative device") << "hello" << QByteArray(R"({"result":"success","task":"hello","user_id":1,"device_id":-7})")
                                         << "The server's answer named no device.";
        // 1e300 is a valid JSON number that fits no integer id, so it has to be treated like a
        // missing device and not be converted.
        QTest::newRow("device out of range") << "hello"
            << QByteArray(R"({"result":"success","task":"login","user_id":1,"device_id":1e300})")
            << "The server's answer named no device.";
        QTest::newRow("user not a number") << "hello"
            << QByteArray(R"({"result":"success","task":"hello","user_id":"abc","device_id":20})")
            << "The server's answer named no user.";
        QTest::newRow("sync of another device") << "hello"
            << QByteArray(R"({"result":"success","task":"sync","user_id":1,"device_id":999,
                "toinsert":{"brands":[{"brand_id":9,"title":"Not ours"}]},"thissyncdate":"2026-12-01 10:00:00"})")
            << "The server's answer was meant for another device.";
        // The device named here, 21, is not this device either, yet the error expected is about
        // the text. The reply has to be refused while it is parsed, before the ids in it mean
        // anything. The next row works the same way.
        QTest::newRow("unknown escape") << "hello"
            << QByteArray(R"({"result":"success","task":"hello","user_id":1,"device_id":21,"x":"\x41"})")
            << "the reply holds an unknown escape";
        QTest::newRow("lone surrogate") << "hello"
            << QByteArray(R"({"result":"success","task":"hello","user_id":1,"device_id":21,"x":"\ud800"})")
            << "the reply holds an unpaired surrogate";
    }

    void malformedSuccessReplies()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        answer(message, body);
        AppSettings s;
        s.setLoggedIn(true);
        s.setDevice_id(20);
        s.postMessage(message);
        QVERIFY(settle(s));
        // Only the start is compared, so a message may add details after the expected words. The
        // checks below show that nothing was taken over: the id is still 20, and the brand offered
        // by one of the replies was not inserted.
        QVERIFY2(s.errormsg().startsWith(error), qPrintable(s.errormsg()));
        QCOMPARE(s.device_id(), 20);
        QSqlQuery q("SELECT COUNT(*) FROM brands");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A login, or the fresh copy that registers the device, may give it an
    // id: none yet for a device the server does not know, or a new one.
    void registeringRepliesGiveTheDeviceItsId_data()
    {
        // known is the id the device has before the message and device the one it must have after.
        // Elsewhere a reply with a differing id is refused; these two tasks may change it.
        QTest::addColumn<int>("known");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("device");
        QTest::newRow("login of an unknown device")
            << 0 << "login" << QByteArray(R"({"result":"success","task":"login","user_id":1,"device_id":0})") << 0;
        QTest::newRow("login gives a new id")
            << 20 << "login" << QByteArray(R"({"result":"success","task":"login","user_id":1,"device_id":33})") << 33;
        QTest::newRow("fresh copy registers the device")
            << 20 << "clean_copy" << QByteArray(R"({"result":"success","task":"clean_copy","user_id":1,"device_id":21})")
            << 21;
    }

    void registeringRepliesGiveTheDeviceItsId()
    {
        QFETCH(int, known);
        QFETCH(QString, task);
        QFETCH(QByteArray, body);
        QFETCH(int, device);
        answer(task, body);
        AppSettings s;
        s.setLoggedIn(task != "login");
        s.setDevice_id(known);
        s.postMessage(task);
        // The login chains a clean copy in both of its rows: id 0 is no device, and 33 has no row
        // in the local table, where init() put only 20.
        if (task == "login") {
            // The login is taken, with its id, and chains the fresh copy,
            // whose answer names the device as the login did.
            answer("clean_copy", QByteArray(body).replace("\"login\"", "\"clean_copy\""));
            QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= 2 && !s.isWaiting(); }, 10000));
            QCOMPARE(s.errormsg(), QString());
            QCOMPARE(s.device_id(), device);
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            QCOMPARE(m_ex.received.at(1).value("task").toString(), QString("clean_copy"));
        } else {
            QVERIFY(settle(s));
            QCOMPARE(s.errormsg(), QString());
            QCOMPARE(s.device_id(), device);
            QVERIFY(s.loggedIn());
        }
    }

    // Without the clearing in between, the second error would equal the first and the property
    // would not be seen to change, so the page would not react to the repeated failure.
    void sameErrorTwiceReachesPage()
    {
        answer("hello", R"({"result":"error","errormsg":"Wrong password"})");
        AppSettings s;
        QSignalSpy changed(&s, &AppSettings::errormsgChanged);
        s.postMessage("hello");
        QVERIFY(settle(s));
        s.postMessage("hello");
        QVERIFY(settle(s));
        QCOMPARE(s.errormsg(), QString("Wrong password"));
        QCOMPARE(changed.count(), 3); // set, cleared, set again
    }

    void networkErrorWhileLoggedIn()
    {
        AppSettings s;
        // An address on loopback where no server is expected to listen, so the connection itself
        // fails and no reply is read.
        s.setRavelurl("http://127.0.0.1:1/");
        s.setLoggedIn(true);
        QSignalSpy loading(&s, &AppSettings::showLoading);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.postMessage("hello");
        QVERIFY(settle(s));
        QVERIFY(!s.errormsg().isEmpty());
        // An error in the server's reply shows the login page even in a running session, see
        // errorReplies(). A connection that fails does not: the user stays where they are, the
        // error is set and the loading text is taken away.
        QCOMPARE(login.count(), 0);
        QCOMPARE(loading.last().first().toString(), QString());
    }

    // Follows a normal login to its end: the login is answered by the echo, device 20 is known
    // locally, so a sync comes next, and the session also asks for a REST token.
    void loginChainsSyncAndToken()
    {
        CredentialStore::write("password", "pw");
        AppSettings s;
        QVERIFY(logInKnownDevice(s));
        QCOMPARE(lastReceived().value("task").toString(), QString("sync"));
        QVERIFY(s.loggedIn());
        QCOMPARE(s.user_id(), 1);
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        QCOMPARE(m_ex.tokenRequests >= 1, true);
    }

    // The login names device 77, which has no row here, so the local copy cannot belong to it. The
    // next message must be a clean copy and not a sync.
    void loginWithUnknownDeviceAsksForCleanCopy()
    {
        answer("login", R"({"result":"success","task":"login","user_id":1,"device_id":77})");
        answer("clean_copy", R"({"result":"success","task":"clean_copy","user_id":1,"device_id":77})");
        AppSettings s;
        s.postMessage("login");
        QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= 2; }, 10000));
        QCOMPARE(lastReceived().value("task").toString(), QString("clean_copy"));
    }

    // Messages and a logout asked for while a hold lasts (a print run whose
    // tags may still be taken back) go out, in order, when it ends.
    void heldMessagesWaitForTheRelease()
    {
        AppSettings s;
        s.setLoggedIn(true);
        QSignalSpy logins(&s, &AppSettings::showLogin);
        // While the hold lasts, both posts and the logout below are only noted: no message is
        // sent, the session goes on and no page changes.
        SyncHold::begin();
        s.postMessage("hello");
        s.postMessage("sync");
        QVERIFY(!s.isWaiting());
        s.logout();
        QVERIFY(s.loggedIn());
        QCOMPARE(logins.count(), 0);
        QCOMPARE(receivedCount(), 0);
        // Ending the hold carries out what was noted, within this call: the checks that follow run
        // before the event loop does, and the session is already over by then.
        SyncHold::end();
        QVERIFY(!SyncHold::held());
        QVERIFY(!s.loggedIn());
        QCOMPARE(logins.count(), 1);
        QTRY_COMPARE(receivedCount(), 1);
        QVERIFY(settle(s));
        // Only the "hello" arrives. The held sync does not follow it, since at the release the
        // "hello" is still unanswered and the logout has then ended the session.
        QCOMPARE(receivedCount(), 1);
        QCOMPARE(lastReceived().value("task").toString(), QString("hello"));
        // a sync under way is known to the hold's users
        s.postMessage("hello");
        // A "hello" counts as syncing here too: a message of any task under way is reported to
        // those who want to begin a hold.
        QVERIFY(SyncHold::syncing());
        QVERIFY(settle(s));
        QVERIFY(!SyncHold::syncing());
    }

    // A clean copy that did not finish is asked for again, though the
    // device is known; once one completes, the mark is gone.
    void loginAfterUnfinishedCopyAsksForCleanCopy()
    {
        // Device 20 is known, so its login would normally chain a sync, as in
        // loginChainsSyncAndToken(). The stored mark alone turns that into a clean copy.
        TestEnv::setSetting("cleanCopyPending", true);
        answer("clean_copy", R"({"result":"success","task":"clean_copy","user_id":1,"device_id":20,"dbschema":"",
            "dbdata":[]})");
        AppSettings s;
        QVERIFY(logInKnownDevice(s));
        QCOMPARE(lastReceived().value("task").toString(), QString("clean_copy"));
        QVERIFY(!RavelSyncController::copyPending());
    }

    void replyAfterLogoutIsIgnored()
    {
        AppSettings s;
        s.setLoggedIn(true);
        QSignalSpy home(&s, &AppSettings::showHome);
        s.postMessage("hello");
        // Comes before the event loop has run, so the reply is sure to be handled after the
        // logout. The message itself still reaches the server; only its effects must not show.
        s.logout();
        // the reply is handled, to its end, before the wait ends
        QVERIFY(settle(s));
        QCOMPARE(receivedCount(), 1);
        QCOMPARE(home.count(), 0);
        QVERIFY(!s.loggedIn());
    }

    // The client asks for write on products in every row. The columns are what the server's reply
    // names, so a row differs from the request in its section, in its level or in neither.
    void permissionOverride_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("granted");
        QTest::newRow("asked section") << "products" << "write" << true;
        QTest::newRow("other section") << "reports" << "write" << false;
        QTest::newRow("unknown level") << "products" << "superuser" << false;
    }

    // A reply grants only what was asked for. With section "reports" the signal must not come and
    // permissions/reports stays at "read"; with level "superuser" the same holds for products.
    // Only the first row stores "write" and signals once.
    void permissionOverride()
    {
        QFETCH(QString, section);
        QFETCH(QString, level);
        QFETCH(bool, granted);
        answer("permissionoverride", QJsonDocument(QJsonObject{{"result", "success"}, {"task", "permissionoverride"},
                                                               {"user_id", 1}, {"device_id", 20},
                                                               {"section", section}, {"newlevel", level}})
                                         .toJson());
        AppSettings s;
        s.setLoggedIn(true);
        s.setPosection("permissions/products");
        s.setPolevel("write");
        QSignalSpy upgraded(&s, &AppSettings::permissionUpgraded);
        s.postMessage("permissionoverride");
        QVERIFY(settle(s));
        QCOMPARE(upgraded.count(), granted ? 1 : 0);
        QSettings st("Merovant", "Ravel");
        QCOMPARE(st.value("permissions/" + section).toString(), granted ? level : QString("read"));
    }

    // The deletions have to run before the insertions: brand 1 is in both lists, and inserting it
    // first would meet the old row's key. Brand 1 becomes "New", brand 2 is named nowhere and
    // stays, brand 3 is added. The member nosuchcolumn is no column of the table and is passed
    // over without failing the reply.
    void syncReplyApplies()
    {
        exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Old'), (2, 'Keep')");
        exec("INSERT INTO countries (country_code, country) VALUES ('GB', 'Old name'), ('IE', 'Ireland')");
        // A table keyed by a code is deleted by its code.
        answer("sync", R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"brands":[{"brand_id":1}],"countries":[{"country_code":"GB"}]},
            "toinsert":{"brands":[{"brand_id":1,"title":"New","nosuchcolumn":5},{"brand_id":3,"title":"Third"}],
                        "countries":[{"country_code":"GB","country":"United Kingdom"}]},
            "thissyncdate":"2026-12-01 10:00:00"})");
        AppSettings s;
        s.setLoggedIn(true);
        s.postMessage("sync");
        QVERIFY(settle(s));
        QCOMPARE(s.lastSynced(), QString("2026-12-01 10:00:00"));
        QSqlQuery q("SELECT brand_id, title FROM brands ORDER BY brand_id");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ":" + q.value(1).toString();
        QCOMPARE(rows, (QStringList{"1:New", "2:Keep", "3:Third"}));
        QSqlQuery c("SELECT group_concat(country_code || ':' || country) FROM (SELECT * FROM countries ORDER BY country_code)");
        QVERIFY(c.next());
        QCOMPARE(c.value(0).toString(), QString("GB:United Kingdom,IE:Ireland"));
    }

    // Rows written after the "sync" message read them (an edit of a row it
    // carried, a new row) are neither deleted nor replaced by the reply, and
    // the next message carries them; the edited row, which the server now
    // holds, keeps its key.
    void writesDuringSyncSurvive()
    {
        // Anna may change brands: nothing of hers is set aside.
        exec("UPDATE users SET permissions='{\"products\":\"write\",\"reports\":\"read\"}' WHERE user_id=1");
        // Stamped with the present time, so the row is new to the server and goes up with the
        // message.
        const QString then = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) VALUES (1, 'Sent', '%1', '%1')").arg(then));
        answer("sync", R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"brands":[{"brand_id":1},{"brand_id":7}]},
            "toinsert":{"brands":[{"brand_id":1,"title":"Sent, as the server has it"},{"brand_id":7,"title":"Another device"},
                                  {"brand_id":8,"title":"New on the server"}]},
            "thissyncdate":"2026-12-01 10:00:00"})");
        AppSettings s;
        s.setLoggedIn(true);
        // Built at once: not in the second of an earlier case's sync.
        QTRY_COMPARE(RavelSyncController::msUntilAfterUploadSecond(SessionState::deviceId()), 0);
        s.postMessage("sync");
        // The message is built; the person saves before its reply arrives.
        const QString now = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        // No event loop has run since the post, so these two writes come after the message was
        // built and before its reply is handled. The reply names both keys: brand 1, which the
        // message carried, and brand 7, which the server gave to another row.
        exec(QStringLiteral("UPDATE brands SET title='Edited After', modified='%1' WHERE brand_id=1").arg(now));
        exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) VALUES (7, 'Written After', '%1', '%1')").arg(now));
        QVERIFY(settle(s));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        QSqlQuery q("SELECT brand_id, title FROM brands ORDER BY brand_id");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ":" + q.value(1).toString();
        // The new row moved out of the way of the server's row 7.
        QCOMPARE(rows, (QStringList{"1:Edited After", "7:Another device", "8:New on the server", "9:Written After"}));

        // Brings no rows, so what the second message carries comes only from the local writes.
        answer("sync", R"({"result":"success","task":"sync","user_id":1,"device_id":20,"thissyncdate":"2026-12-01 11:00:00"})");
        s.postMessage("sync");
        QVERIFY(settle(s));
        QStringList sent;
        for (const QJsonValue &v : lastReceived().value("syncdata").toObject().value("brands").toArray())
            sent << v.toObject().value("title").toString();
        QVERIFY2(sent.contains("Edited After") && sent.contains("Written After"), qPrintable(sent.join(", ")));
    }

    // A last sync named before the download it came from (the clock found
    // fast) has a download go first when changes wait: they go up naming
    // that download's time, never the earlier one.
    void changesNameTheDownloadTheyFollow_data()
    {
        QTest::addColumn<QString>("echo"); // the server's time lastSynced came from
        QTest::addColumn<bool>("changed"); // a change waits
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("refusedFirst"); // the first download is refused, the sync asked again
        QTest::newRow("earlier, a change waits") << "2026-12-01 10:00:03" << true << 2 << false;
        QTest::newRow("earlier, nothing waits") << "2026-12-01 10:00:03" << false << 1 << false;
        QTest::newRow("as downloaded, a change waits") << "2026-12-01 10:00:00" << true << 1 << false;
        QTest::newRow("earlier, the download refused, asked again") << "2026-12-01 10:00:03" << true << 2 << true;
    }

    void changesNameTheDownloadTheyFollow()
    {
        QFETCH(QString, echo);
        QFETCH(bool, changed);
        QFETCH(int, messages);
        QFETCH(bool, refusedFirst);
        exec("UPDATE users SET permissions='{\"products\":\"write\",\"reports\":\"read\"}' WHERE user_id=1");
        QString error;
        // The record of changes starts at the last sync, before the brand is inserted, so that the
        // brand counts as a change made since.
        QVERIFY2(LocalChanges::ensure("2026-12-01 10:00:00", &error), qPrintable(error));
        if (changed)
            exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) VALUES (1, 'Made here', '%1', '%1')")
                     .arg(QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss")));
        AppSettings s;
        s.setUser_id(1);
        // No login runs in this test, so the raised level is loaded from the users row by hand
        // before the session begins.
        QVERIFY(Permissions::loadLevels(1));
        // The first time is the last sync the device names, the second the server's time it came
        // from. With 10:00:00 against 10:00:03 the sync is named three seconds too early; with
        // equal times it is not.
        SessionState::setLastSynced("2026-12-01 10:00:00", echo);
        s.setLoggedIn(true);
        if (refusedFirst) {
            // The refused message is the download, so the waiting change must not follow it: one
            // message arrives and no second. The asked-again sync then has to begin with a
            // download once more.
            answer("sync", R"({"result":"error","task":"sync","errormsg":"Busy"})");
            s.postMessage("sync");
            QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= 1 && !s.isWaiting(); }, 20000));
            QVERIFY(!s.errormsg().isEmpty());
            QCOMPARE(receivedCount(), 1);
            answer("sync", QByteArray());
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            // Forgets the refused message, so the counts below see only the second attempt.
            m_ex.received.clear();
        }
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= messages && !s.isWaiting(); }, 20000));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        QList<QJsonObject> syncs;
        {
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            for (const QJsonObject &o : qAsConst(m_ex.received))
                if (o.value("task").toString() == "sync")
                    syncs << o;
        }
        QCOMPARE(syncs.size(), messages);
        QCOMPARE(syncs.first().value("lastsyncdate").toString(), QString("2026-12-01 10:00:00"));
        const QJsonArray brands = syncs.last().value("syncdata").toObject().value("brands").toArray();
        QCOMPARE(brands.size(), changed ? 1 : 0);
        // The first message is the download and carries no brand. The echo returned its
        // thissyncdate, which became the last sync, so the second message, the one with the
        // change, must name exactly that time.
        if (messages == 2) {
            QVERIFY(syncs.first().value("syncdata").toObject().value("brands").toArray().isEmpty());
            QCOMPARE(syncs.last().value("lastsyncdate").toString(), syncs.first().value("thissyncdate").toString());
        }
        // After a completed sync the last sync is the server's own time again, so the next change
        // can go up without a download before it.
        QVERIFY(!SessionState::lastSyncedEarlier());
    }

    // The first row fails late: brand 2 is deleted and 5 inserted before the insert of brand 1
    // meets the existing key, so all of it has to be undone. The second names a table that SQLite
    // has but that does not take part in the sync. The third names a column that does not exist;
    // put into a DELETE as it stands, its text would match every row.
    void refusedSyncRowRollsBack_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("duplicate key") << QByteArray(R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"brands":[{"brand_id":2}]},
            "toinsert":{"brands":[{"brand_id":5,"title":"A"},{"brand_id":1,"title":"dup"}]},
            "thissyncdate":"2026-12-01 10:00:00"})");
        QTest::newRow("unknown table") << QByteArray(R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"sqlite_master":[{"name":1}]},"thissyncdate":"2026-12-01 10:00:00"})");
        QTest::newRow("unknown column") << QByteArray(R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"brands":[{"title = title OR 1":1}]},"thissyncdate":"2026-12-01 10:00:00"})");
    }

    void refusedSyncRowRollsBack()
    {
        QFETCH(QByteArray, reply);
        exec("INSERT INTO brands (brand_id, title) VALUES (1, 'One'), (2, 'Two')");
        answer("sync", reply);
        AppSettings s;
        s.setLoggedIn(true);
        // A failed reply must leave the last sync as it was. If it moved on, the next sync would
        // ask only for later rows and miss the ones that were rolled back.
        const QString before = s.lastSynced();
        s.postMessage("sync");
        QVERIFY(settle(s));
        QCOMPARE(s.lastSynced(), before);
        QVERIFY(!s.errormsg().isEmpty());
        QSqlQuery q("SELECT group_concat(brand_id) FROM (SELECT brand_id FROM brands ORDER BY brand_id)");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("1,2"));
    }

    // The session ends without a logout: a reply that could not be applied,
    // or a new server address. A sync asked for then (a page saving) is not
    // sent, as its reply would not be read while the server kept its rows;
    // the row stays new and goes with the sync of the next login.
    void syncOutsideASessionWaitsForALogin_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("reply not applied") << "apply";
        QTest::newRow("reply not applied, its error cleared since") << "apply cleared";
        QTest::newRow("new server address") << "address";
    }

    void syncOutsideASessionWaitsForALogin()
    {
        QFETCH(QString, ending);
        exec("UPDATE users SET permissions='{\"products\":\"write\",\"reports\":\"read\"}' WHERE user_id=1");
        QVERIFY(LocalChanges::ensure());
        AppSettings s;
        s.setUsername("anna");
        s.setPassword("pw");
        s.setDevice_id(20);
        s.setLoggedIn(true);
        s.synccontroller()->setUser_id(1);
        if (ending.startsWith("apply")) {
            // The reply names a table that cannot be synced, so applying it fails, and that ends
            // the session.
            answer("sync", R"({"result":"success","task":"sync","user_id":1,"device_id":20,
                "todelete":{"sqlite_master":[{"name":1}]},"thissyncdate":"2026-12-01 10:00:00"})");
            s.postMessage("sync");
            QVERIFY(settle(s));
        } else {
            const QString url = s.ravelurl();
            // Turns "http" into "HTTP". The scheme's case makes no difference to where a request
            // goes, so the login further down still reaches the scripted server, but the stored
            // text differs and counts as a new address.
            s.setRavelurl(url.left(4).toUpper() + url.mid(4));
            s.save();
        }
        QVERIFY(!s.loggedIn());
        if (ending == "apply cleared") {
            // a stock count's operation on the controller fails, the next starts
            s.synccontroller()->setErrormsg("Message Error: a count's step failed");
            s.synccontroller()->setErrormsg(QString());
        }
        const QString error = s.errormsg();

        const QString now = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) "
                            "VALUES (5, 'Saved while logged out', '%1', '%1')").arg(now));
        answer("sync", QByteArray());
        // The "apply" rows have sent a sync by now and the "address" row nothing, so later counts
        // are taken from here.
        const int sent = receivedCount();
        QSignalSpy loading(&s, &AppSettings::showLoading);
        s.postMessage("sync");
        QVERIFY(settle(s));
        QCOMPARE(receivedCount(), sent);
        // The sync did not happen: the login page keeps what it shows, or
        // says so.
        if (!error.isEmpty())
            QCOMPARE(s.errormsg(), error);
        else
            QVERIFY(s.errormsg().contains("not logged in"));
        QCOMPARE(loading.count(), 1); // a page's "Performing Sync" goes
        QCOMPARE(loading.at(0).at(0).toString(), QString());
        // The row must still be marked as inserted. If the refused sync had marked it as sent, the
        // server would never get to know it as a new row.
        QSqlQuery q("SELECT inserted FROM ravel_localchanges WHERE tablename='brands' AND rowkey=5");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1); // a new row, not one that went up

        s.postMessage("login");
        // Two more messages: the login and the sync it chains, which has to carry the brand saved
        // in between.
        QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= sent + 2 && !s.isWaiting(); }, 10000));
        QVERIFY2(s.loggedIn(), qPrintable(s.errormsg()));
        const QJsonObject sync = lastReceived();
        QCOMPARE(sync.value("task").toString(), QString("sync"));
        QStringList titles;
        for (const QJsonValue &v : sync.value("syncdata").toObject().value("brands").toArray())
            titles << v.toObject().value("title").toString();
        QCOMPARE(titles, QStringList{"Saved while logged out"});
    }

    // time is raw JSON text, quotes included, so a row can also give a number instead of a string.
    // Only the form "yyyy-MM-dd HH:mm:ss" with a real date passes: 30 February fails, and so does
    // the form with T and Z.
    void syncReplyWithoutTimeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("time"); // the member as the reply carries it, empty: none
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("garbage") << QByteArray(R"("not a time")");
        QTest::newRow("empty") << QByteArray(R"("")");
        QTest::newRow("no such day") << QByteArray(R"("2026-02-30 10:00:00")");
        QTest::newRow("another form") << QByteArray(R"("2026-12-01T10:00:00Z")");
        QTest::newRow("a number") << QByteArray("20261201100000");
    }

    // Nothing of the reply is applied, Last Sync stays, and the change it
    // answered goes again with the next message.
    void syncReplyWithoutTimeIsRefused()
    {
        QFETCH(QByteArray, time);
        {
            QSettings st("Merovant", "Ravel");
            st.setValue("lastSynced", "2026-11-01 09:00:00");
        }
        const QString now = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        exec(QStringLiteral("INSERT INTO brands (brand_id, title, created, modified) VALUES (1, 'Mine', '%1', '%1')").arg(now));
        QByteArray body = R"({"result":"success","task":"sync","user_id":1,"device_id":20,
            "todelete":{"brands":[{"brand_id":1}]},"toinsert":{"brands":[{"brand_id":1,"title":"Theirs"}]}})";
        // The body ends with its closing brace, so the member is put in just before the last
        // character: ...}]} becomes ...}]},"thissyncdate":"..."}.
        if (!time.isEmpty())
            body.insert(body.size() - 1, ",\"thissyncdate\":" + time);
        answer("sync", body);
        AppSettings s;
        s.setLoggedIn(true);
        s.setDevice_id(20);
        s.postMessage("sync");
        QVERIFY(settle(s));
        QCOMPARE(s.errormsg(), QString("The server's answer named no valid sync time."));
        QCOMPARE(s.lastSynced(), QString("2026-11-01 09:00:00"));
        QSqlQuery q("SELECT group_concat(title) FROM brands");
        QVERIFY(q.next());
        // The reply deletes brand 1 and inserts it as "Theirs". The title "Mine" shows that
        // neither step was kept.
        QCOMPARE(q.value(0).toString(), QString("Mine"));

        answer("sync", QByteArray());
        s.postMessage("sync");
        QVERIFY(settle(s));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        QStringList sent;
        for (const QJsonValue &v : lastReceived().value("syncdata").toObject().value("brands").toArray())
            sent << v.toObject().value("title").toString();
        QCOMPARE(sent, QStringList{"Mine"});
        // Times in this form sort as text in the order of time, so a plain string comparison tells
        // that the last sync moved on.
        QVERIFY(s.lastSynced() > QString("2026-11-01 09:00:00"));
    }

    // A sale whose message went and whose answer never came, other devices'
    // movements reaching the server after it: the sync after puts the sale
    // on the server's count once, told from the other devices' history
    // lines the download brings, whether the server sends this device's own
    // rows back or not. Where they tell nothing, it counts as stored.
    void unansweredSaleMeetsTheServersCount_data()
    {
        QTest::addColumn<int>("server");    // the server's count the download brings (-1: none)
        QTest::addColumn<QString>("lines"); // other devices' lines there, "old>new"
        QTest::addColumn<bool>("ownBack");  // the sale's own line comes back, under a key of the server's
        QTest::addColumn<int>("sent");      // the count the next message carries
        QTest::addColumn<bool>("again");    // the sale's line goes again, from the server's count
        // The count was 4; the sale made it 3.
        QTest::newRow("stored, a check-in after it, nothing of the device's own sent back")
            << 4 << "3>4" << false << 4 << false;
        QTest::newRow("stored, a check-in after it, its own line back under the server's key")
            << 4 << "3>4" << true << 4 << false;
        QTest::newRow("stored nothing, a check-in after") << 5 << "4>5" << false << 4 << true;
        QTest::newRow("stored nothing, another device's sale from the same count") << 3 << "4>3" << false << 2 << true;
        // The two lines must be put in order first: 4>5 and then 5>4 lead from 4 to the server's
        // 4. The sale is then taken off once, giving 3.
        QTest::newRow("stored nothing, two movements after, sent back out of order")
            << 4 << "5>4 4>5" << false << 3 << true;
        QTest::newRow("a count its lines do not explain") << 6 << "4>5" << false << 6 << false;
        QTest::newRow("the count not in the download") << -1 << "" << false << 3 << true;
    }

    void unansweredSaleMeetsTheServersCount()
    {
        QFETCH(int, server);
        QFETCH(QString, lines);
        QFETCH(bool, ownBack);
        QFETCH(int, sent);
        QFETCH(bool, again);
        {
            QSettings st("Merovant", "Ravel");
            st.setValue("warehousemode", true); // as a first login leaves it
        }
        exec("UPDATE users SET permissions='{\"products\":\"write\",\"reports\":\"read\"}' WHERE user_id=1");
        // Links the stock count to the session: location 4 holds quantity 40, whose row 400 counts
        // four mugs. The rows are made before the record of changes begins and carry stamps older
        // than the last sync, so they are not changes themselves.
        exec("INSERT INTO quantities (quantity_id) VALUES (40)");
        exec("UPDATE locations SET quantity_id=40 WHERE location_id=4");
        exec("INSERT INTO products (product_id, title) VALUES (7, 'Mug')");
        exec("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, untagged, created, "
             "modified) VALUES (400, 40, 7, 4, 0, 4, '2026-11-01 09:00:00', '2026-11-01 09:00:00')");
        QString error;
        QVERIFY2(LocalChanges::ensure("2026-12-01 10:00:00", &error), qPrintable(error));
        AppSettings s;
        s.setUsername("anna");
        s.setPassword("pw");
        s.setDevice_id(20);
        s.setUser_id(1);
        QVERIFY(Permissions::loadLevels(1));
        SessionState::setLastSynced("2026-12-01 10:00:00", "2026-12-01 10:00:00");
        s.setLoggedIn(true);
        // The sale as its save writes it: the count and its history line.
        const QString made = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        exec(QStringLiteral("UPDATE quantityproducts SET total=3, untagged=3, modified='%1' WHERE quantityproduct_id=400")
                 .arg(made));
        exec(QStringLiteral("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, new_quantity, "
                            "variance, created, createdby, modified, modifiedby) VALUES (900, 4, 4, 3, -1, '%1', 1, '%1', 1)")
                 .arg(made));
        exec(QStringLiteral("INSERT INTO locationhistoryproducts (locationhistoryproduct_id, locationhistory_id, "
                            "product_id, old_quantity, new_quantity, variance, created, createdby, modified, modifiedby) "
                            "VALUES (901, 900, 7, 4, 3, -1, '%1', 1, '%1', 1)")
                 .arg(made));
        const QByteArray done = R"({"result":"success","task":"sync","user_id":1,"device_id":20,"thissyncdate":"@TIME@"})";

        // Its download goes first; the message with the sale is cut.
        {
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            // The first sync is answered with its own time, the second is received and then cut.
            // The server has seen the sale, but the device cannot know whether it was stored.
            m_ex.script = {done, "cut"};
        }
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= 2 && !s.isWaiting() && !s.isSyncing(); }, 20000));
        QVERIFY(!s.errormsg().isEmpty());
        // Makes sure that the message that was cut did carry the sale. Without this the rest of
        // the test would prove nothing about an unanswered sale.
        const QJsonArray carried = lastReceived().value("syncdata").toObject().value("quantityproducts").toArray();
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.at(0).toObject().value("total").toInt(), 3);

        // What the server holds now, as the next download brings it.
        QJsonObject toinsert;
        if (server >= 0)
            toinsert.insert("quantityproducts",
                            QJsonArray{QJsonObject{{"quantityproduct_id", 400}, {"quantity_id", 40}, {"product_id", 7},
                                                   {"total", server}, {"tagged", 0}, {"untagged", server},
                                                   {"created", "2026-11-01 09:00:00"}, {"modified", "2026-12-01 10:40:00"}}});
        QJsonArray entries, lineRows;
        int key = 5000;
        // Adds one movement as its two rows, the entry and its product line, tied by the entry's
        // key. Keys start at 5001 and 6001, apart from the device's own 900 and 901, so the sale's
        // line coming back can be known only by what it holds, not by its key.
        const auto line = [&](int from, int to, const QString &created) {
            ++key;
            entries.append(QJsonObject{{"locationhistory_id", key}, {"location_id", 4}, {"old_quantity", from},
                                       {"new_quantity", to}, {"variance", to - from}, {"created", created},
                                       {"modified", created}});
            lineRows.append(QJsonObject{{"locationhistoryproduct_id", key + 1000}, {"locationhistory_id", key},
                                        {"product_id", 7}, {"old_quantity", from}, {"new_quantity", to},
                                        {"variance", to - from}, {"created", created}, {"modified", created}});
        };
        if (ownBack)
            line(4, 3, made);
        int minute = 30;
        // Gives the lines the times 10:31, 10:32 and so on in the order they are listed. The row
        // "5>4 4>5" therefore has them in the wrong order by time as well.
        for (const QString &l : lines.split(' ', Qt::SkipEmptyParts))
            line(l.section('>', 0, 0).toInt(), l.section('>', 1, 1).toInt(),
                 QStringLiteral("2026-12-01 10:%1:00").arg(++minute));
        if (!entries.isEmpty()) {
            toinsert.insert("locationhistory", entries);
            toinsert.insert("locationhistoryproducts", lineRows);
        }
        QJsonObject download{{"result", "success"}, {"task", "sync"}, {"user_id", 1}, {"device_id", 20},
                             {"thissyncdate", "@TIME@"}, {"toinsert", toinsert}};
        {
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            // The download brings the rows built above; the second answer is for the message that
            // carries the changes up.
            m_ex.script = {QJsonDocument(download).toJson(), done};
        }
        const int before = receivedCount();
        s.postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return receivedCount() >= before + 2 && !s.isWaiting() && !s.isSyncing(); },
                                20000));
        QVERIFY2(s.errormsg().isEmpty(), qPrintable(s.errormsg()));
        const QJsonObject syncdata = lastReceived().value("syncdata").toObject();
        const QJsonArray counts = syncdata.value("quantityproducts").toArray();
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.at(0).toObject().value("total").toInt(), sent);
        // Finds the sale's line by the time it was made, as its counts may have been rewritten.
        if (again) {
            QStringList sale;
            for (const QJsonValue &v : syncdata.value("locationhistoryproducts").toArray()) {
                const QJsonObject r = v.toObject();
                if (r.value("created").toString() == made)
                    sale << QStringLiteral("%1>%2").arg(r.value("old_quantity").toInt()).arg(r.value("new_quantity").toInt());
            }
            // The line has to end at the count sent and start one above it. In the row with a
            // check-in after a sale that was not stored, 5>4; in the row without a count, the
            // unchanged 4>3.
            QCOMPARE(sale, QStringList{QStringLiteral("%1>%2").arg(sent + 1).arg(sent)});
        }
    }

    // ---- REST token ----

    void tokenStored()
    {
        CredentialStore::write("password", "p&w d");
        QSettings st("Merovant", "Ravel");
        st.setValue("username", "anna");
        st.sync();
        AppSettings s;
        QVERIFY(s.updateApiToken());
        QCOMPARE(st.value("ravelapi/expires_in").toInt(), 3600);
        QCOMPARE(st.value("ravelapi/token_type").toString(), QString("Bearer"));
        QVERIFY(!st.contains("ravelapi/access_token"));
        // Where no credential store is available, there is nowhere to read the token back from, so
        // only its absence from the settings is checked.
        if (CredentialStore::available())
            QCOMPARE(CredentialStore::read("ravelapi/access_token"), QString("tok-1"));
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        QVERIFY(m_ex.lastTokenBody.startsWith("grant_type=password&username=anna&password="));
        QVERIFY(m_ex.lastTokenBody.contains("&scope=readonly%20write&client_id=7b1e03f5a92c48d06e3f1a8b5c09d274"));
        QVERIFY(m_ex.lastTokenAuth.startsWith("Basic "));
    }

    // The handler sends all three with a success status once credentials are there. The client has
    // to see from the body alone that no token came.
    void tokenRefusedKeepsOld_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("oauth error") << QByteArray(R"({"error":"invalid_grant"})");
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("empty") << QByteArray();
    }

    // A failed request must not wipe what an earlier one stored: the token type written before the
    // call is still there after it.
    void tokenRefusedKeepsOld()
    {
        QFETCH(QByteArray, answer);
        QSettings st("Merovant", "Ravel");
        st.setValue("ravelapi/token_type", "Old");
        st.sync();
        {
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            m_ex.tokenAnswer = answer;
        }
        AppSettings s;
        QVERIFY(!s.updateApiToken());
        QCOMPARE(st.value("ravelapi/token_type").toString(), QString("Old"));
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        m_ex.tokenAnswer = R"({"access_token":"tok-1","expires_in":3600,"refresh_token":"ref-1","scope":"readonly write","token_type":"Bearer"})";
    }

    // The access token is all that a reply must have. A lifetime that is not a number is stored as
    // 0, and a missing scope reads back as nothing.
    void tokenOnlyAccess()
    {
        {
            std::lock_guard<std::mutex> lock(m_ex.mutex);
            m_ex.tokenAnswer = R"({"access_token":"only","expires_in":"soon"})";
        }
        AppSettings s;
        QVERIFY(s.updateApiToken());
        QSettings st("Merovant", "Ravel");
        QCOMPARE(st.value("ravelapi/expires_in").toInt(), 0);
        QCOMPARE(st.value("ravelapi/scope").toString(), QString());
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        m_ex.tokenAnswer = R"({"access_token":"tok-1","expires_in":3600,"refresh_token":"ref-1","scope":"readonly write","token_type":"Bearer"})";
    }

    // A logout while the token request waits ends the chain there: the
    // login page stays and the ended session's tokens are not kept.
    void logoutDuringTokenRequest_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("login") << true;
        QTest::newRow("sync of a logged-in session") << false;
    }

    void logoutDuringTokenRequest()
    {
        QFETCH(bool, login);
        CredentialStore::write("password", "pw");
        CredentialStore::remove("ravelapi/access_token");
        Gate gate;
        m_tokenGate = &gate;
        AppSettings s;
        s.setUsername("anna");
        s.setPassword("pw");
        s.setDevice_id(20);
        QStringList pages;
        connect(&s, &AppSettings::showHome, &s, [&] { pages << "home"; });
        connect(&s, &AppSettings::showLogin, &s, [&] { pages << "login"; });
        // Once the token request waits at the gate: log out, then let it answer.
        QTimer watch;
        // The timer fires whenever an event loop runs, also one inside the wait for the token, so
        // the logout comes while the request is held. The timer stops first, so the logout cannot
        // be started a second time from events it runs itself.
        connect(&watch, &QTimer::timeout, &s, [&] {
            if (gate.arrived() == 0)
                return;
            watch.stop();
            s.logout();
            gate.open();
        });
        watch.start(0);
        if (login) {
            s.postMessage("login");
        } else {
            s.setLoggedIn(true);
            // Puts the controller through the end of a download without a message: processing goes
            // on and off and the signal follows. AppSettings then takes the steps that come after
            // a sync, the token request among them.
            RavelSyncController *c = s.synccontroller();
            c->setUser_id(1);
            c->setDevice_id(20);
            c->setProcessing(true);
            c->setProcessing(false);
            emit c->databaseDownloadComplete();
        }
        // The watch stops inside the token wait: seen here, the wait is over.
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isActive(), 20000);
        QVERIFY(settle(s));
        // Cleared while the gate still exists, so that a later token request does not reach a
        // destroyed one.
        m_tokenGate = nullptr;
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.last(), QString("login"));
        QVERIFY(!s.loggedIn());
        QCOMPARE(s.user_id(), 0);
        if (CredentialStore::available())
            QCOMPARE(CredentialStore::read("ravelapi/access_token"), QString());
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        // The request held at the gate is the only one. After the logout no other follows, not
        // even a repeat with credentials after the 401.
        QCOMPARE(m_ex.tokenRequests, 1);
    }

    // The steps after a reply wait while the window runs (the session save
    // for the credential store, a login's catalogue sign-in for that
    // service); a logout handled there ends the session: nothing of it goes
    // on (no next message, no token, no home page).
    void logoutWhileReplyHandled_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<int>("messages"); // reaching the server in all
        QTest::newRow("login, session save") << "login" << false << 1;
        QTest::newRow("sync, session save") << "sync" << false << 1;
        // The login's sync is already away when the sign-in starts.
        QTest::newRow("login, catalogue sign-in") << "login" << true << 2;
    }

    void logoutWhileReplyHandled()
    {
        QFETCH(QString, task);
        QFETCH(bool, catalogue);
        QFETCH(int, messages);
        CredentialStore::write("password", "pw");
        CredentialStore::remove("ravelapi/access_token");
        // The first two rows need a wait during the session save in which the logout can run.
        // Without a credential store there is no such wait.
        if (!catalogue && !CredentialStore::available())
            QSKIP("needs a credential store that answers while the window runs");
        Gate gate;
        // Declared after the gate and so destroyed before it: the pointer is null by the time the
        // gate goes, however the test is left.
        const auto forget = qScopeGuard([this] { m_catalogueGate = nullptr; });
        if (catalogue) {
            m_catalogueGate = &gate;
            // Points the catalogue sign-in at the scripted server, where its route holds the
            // request at the gate.
            TestEnv::setSetting("framesdata/apiurl", m_server.baseUrl());
            TestEnv::setSetting("framesdata/user", "anna-frames");
        }
        AppSettings s;
        s.setUsername("anna");
        s.setPassword("pw");
        s.setDevice_id(20);
        if (task == "sync") {
            s.setLoggedIn(true);
            s.synccontroller()->setUser_id(1);
        }
        QStringList pages;
        connect(&s, &AppSettings::showHome, &s, [&] { pages << "home"; });
        connect(&s, &AppSettings::showLogin, &s, [&] { pages << "login"; });
        connect(&s, &AppSettings::showDeviceSetup, &s, [&] { pages << "device setup"; });
        bool loggedOut = false;
        int shownBefore = 0; // pages shown before the logout
        QTimer watch;
        if (catalogue) {
            // Once the sign-in waits at the gate: log out, then let it answer.
            connect(&watch, &QTimer::timeout, &s, [&] {
                if (gate.arrived() == 0)
                    return;
                watch.stop();
                loggedOut = true;
                shownBefore = pages.size();
                s.logout();
                gate.open();
            });
            watch.start(0);
        } else {
            // The reply marks the session logged in; the logout comes at
            // the first wait after that.
            connect(&s, &AppSettings::loggedInChanged, &s, [&] {
                if (loggedOut || !s.loggedIn())
                    return;
                loggedOut = true;
                // Put off to the next run of the event loop. The logout then comes from within a
                // wait of the reply's handling and not from the middle of the signal.
                QTimer::singleShot(0, &s, [&] {
                    shownBefore = pages.size();
                    s.logout();
                });
            });
        }
        // Its sync goes at once: not in the second of an earlier case's.
        QTRY_COMPARE(RavelSyncController::msUntilAfterUploadSecond(20), 0);
        s.postMessage(task);
        QTRY_VERIFY_WITH_TIMEOUT(loggedOut && !s.loggedIn(), 10000);
        QVERIFY(settle(s));
        // Looks only at pages shown after the logout: exactly one, the login page. A home page
        // shown before it would be in order.
        QCOMPARE(pages.mid(shownBefore), QStringList{"login"});
        QCOMPARE(s.user_id(), 0);
        QCOMPARE(CredentialStore::read("ravelapi/access_token"), QString());
        QCOMPARE(receivedCount(), messages);
        std::lock_guard<std::mutex> lock(m_ex.mutex);
        // The token comes after the steps the logout cut short, so not even a first request may
        // have been made.
        QCOMPARE(m_ex.tokenRequests, 0);
    }

    // ---- schema, unsent changes, speed ----

    void schemaDescription()
    {
        AppSettings s;
        // The schema lists tables by name with their columns in order. It includes
        // sqlite_sequence, which SQLite itself keeps for AUTOINCREMENT keys.
        const QJsonObject schema = s.getSchema();
        QVERIFY(schema.contains("products"));
        QVERIFY(schema.contains("sqlite_sequence"));
        const QJsonArray cols = schema.value("devices").toArray();
        QCOMPARE(cols.first().toObject().value("name").toString(), QString("device_id"));
        QCOMPARE(cols.first().toObject().value("type").toString(), QString("INTEGER"));
    }

    void unsyncedData()
    {
        QSettings st("Merovant", "Ravel");
        // A last sync far ahead makes the rows of init() count as sent, whatever time they were
        // made at. The update below stamps the device a month after it, and that one row is enough
        // to report unsent data.
        st.setValue("lastSynced", "2030-01-01 00:00:00");
        st.sync();
        AppSettings s;
        QVERIFY(!s.unsyncedData());
        QCOMPARE(s.tabletotals().size(), 42);
        QCOMPARE(s.tabletotals().at(3), QString("devices: 1"));
        exec("UPDATE devices SET modified = '2030-02-01 00:00:00'");
        QVERIFY(s.unsyncedData());
    }

    // The units change at 1024 and 1024*1024: 12800/1024 gives 12.5 kB/s, 3145728/1048576 gives
    // 3.0 MB/s, and 1023 is still shown in bytes. A time of 0 ms is counted as 1 ms, so no
    // division by zero occurs: 10 bytes make 10000 a second, and 10000/1024 is 9.8 kB/s.
    void speedText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(500) << qint64(1000) << "500.0 bytes/sec";
        QTest::newRow("padded") << qint64(5) << qint64(1000) << "5.0 bytes/sec";
        QTest::newRow("kB") << qint64(12800) << qint64(1000) << "12.5 kB/s";
        QTest::newRow("MB") << qint64(3145728) << qint64(1000) << "3.0 MB/s";
        QTest::newRow("just under kB") << qint64(1023) << qint64(1000) << "1023.0 bytes/sec";
        QTest::newRow("500 kB") << qint64(512000) << qint64(1000) << "500.0 kB/s";
        QTest::newRow("no time yet") << qint64(10) << qint64(0) << "9.8 kB/s";
    }

    void speedText()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(transferSpeedText(bytes, ms), text);
    }
};

RAVEL_TEST_MAIN(TestMessagePath)
#include "tst_messagepath.moc"
