// Every class that talks to a server gets its manager from NetworkAccess: a
// time limit or a request hook set there once reaches the requests of each
// of them, in the thread the manager lives in.

#include "common/gzippedzeros.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "models/products/masterlistproductsmodel.h"
#include "sync/cachefile.h"
#include "sync/gzipframing.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "sync/raveluploader.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// One request as it stood when the hook ran. The values are copied out because the hook gets the
// request by reference and only for the length of the call.
struct Seen
{
    QString path;
    // Milliseconds. The hook reads it off the request, so finding 4321 here shows that the common
    // limit is already on the request when the hook is called.
    int transferTimeout = 0;
    // Only compared with other thread pointers, never dereferenced. Null in the result of
    // hookedAt() means that no request matched.
    QThread *thread = nullptr;
};

// The requests the hook saw and the marker header the server received.
struct Log
{
    // Guards the three lists: server handlers fill them in the server's threads while the test
    // thread polls and clears them.
    std::mutex lock;
    QList<Seen> hooked;
    // Entries have the form "GET /path". A request gets here only if the header set by the hook
    // really went over the wire.
    QStringList marked;
    // One entry for each request to a locked route, an empty string when it carried no
    // Authorization header, so the size of the list is the number of attempts.
    QStringList authorizations;
};

} // namespace

// Tests of requests made through NetworkAccess, each run against a local server. Tests of the
// common behaviour share m_server and m_log; tests that need a special peer build their own in the
// test body. The settings, hook, time limit and credentials outlive a single test, so init() and
// cleanup() bring most of them back to a known state around every data row.
class TestNetworkSeam : public QObject
{
    Q_OBJECT

private:
    ScriptedServer m_server;
    Log m_log;
    // The stalled route answers only when released.
    std::mutex m_stallLock;
    // Wakes the handlers parked on the stalled route; cleanupTestCase() is the one place that
    // notifies it.
    std::condition_variable m_stallCv;
    // Guarded by m_stallLock. It goes to true once, after the last test, and is never set back, so
    // the route stalls for the whole run.
    bool m_released = false;

    // Returns a copy made under the lock, so callers can loop over it while further requests are
    // being logged.
    QList<Seen> hooked()
    {
        std::lock_guard<std::mutex> g(m_log.lock);
        return m_log.hooked;
    }
    QStringList marked()
    {
        std::lock_guard<std::mutex> g(m_log.lock);
        return m_log.marked;
    }
    // init() does not restore this setting, so a test whose result depends on the Ravel server's
    // address has to set it itself.
    void useRavelServer(const QString &baseUrl) { QSettings().setValue(QStringLiteral("ravelurl"), baseUrl); }

    // The finished signals of the reply and its manager.
    struct Counted
    {
        // Plain counters rather than flags, so that a finished signal emitted twice shows up as 2.
        int reply = 0;
        int manager = 0;
    };

    // Runs `work` in a worker thread that owns what it makes, or in this
    // thread; returns when `work` has returned.
    void inOwnerThread(bool worker, const std::function<void()> &work)
    {
        // Started only for the worker case. Its default run() is an event loop, which is what
        // delivers the queued call below.
        QThread thread;
        QThread *const testThread = QThread::currentThread();
        // The context object of the call: `work` runs in whichever thread this object lives in.
        QObject owner;
        if (worker) {
            owner.moveToThread(&thread);
            thread.start();
        }
        // The blocking connection makes it sound for `work` to capture the caller's locals by
        // reference. It would deadlock if the owner lived in the calling thread, hence the direct
        // connection when there is no worker.
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                work();
                // An object can only be pushed to another thread from the one it lives in, so the
                // way back has to be taken here, inside the worker. The owner is then destroyed in
                // the test thread, after the worker has ended. Without a worker this changes
                // nothing.
                owner.moveToThread(testThread);
            },
            worker ? Qt::BlockingQueuedConnection : Qt::DirectConnection);
        // Destroying a QThread that is still running aborts the program, so the loop is ended and
        // waited for first. On a thread that was never started both calls return at once.
        thread.quit();
        thread.wait();
    }

    // Returns the first match in the order the hook saw the requests. That matters for overlapping
    // prefixes: "/imagecache/u/products/" also begins the path of the q.jpg download, and finds
    // the upload only because the upload was made earlier.
    Seen hookedAt(const QString &pathStart)
    {
        for (const Seen &s : hooked())
            if (s.path.startsWith(pathStart))
                return s;
        // Values no real request has: a null thread keeps the polling in the test waiting, and a
        // limit of -1 fails any comparison with an expected limit.
        return Seen{QStringLiteral("<none>"), -1, nullptr};
    }

private slots:
    void initTestCase()
    {
        // A single catch-all route, so the order of the branches below decides the answer. The
        // handler runs outside the test thread and may touch shared state only under a lock.
        m_server.on("/.*", [this](const httplib::Request &req, httplib::Response &res) {
            {
                // Held in a scope of its own, so that a request stalled further down does not keep
                // the log locked against the hook and the test thread.
                std::lock_guard<std::mutex> g(m_log.lock);
                if (req.get_header_value("X-Seam") == "on")
                    m_log.marked << QString::fromStdString(req.method + " " + req.path);
            }
            if (req.path.rfind("/locked/", 0) == 0) {
                const std::string header = req.get_header_value("Authorization");
                {
                    // Logged before the header is judged, so the first, bare request of a
                    // challenge counts as an attempt too.
                    std::lock_guard<std::mutex> g(m_log.lock);
                    m_log.authorizations << QString::fromStdString(header);
                }
                // demo:secret
                if (header == "Basic ZGVtbzpzZWNyZXQ=") {
                    res.set_content("media", "image/jpeg");
                } else {
                    res.status = 401;
                    // The client takes up Basic authentication only when the 401 names the scheme;
                    // the status alone would not lead to a second request with credentials.
                    res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
                }
                // Without this return the chain below would end in its last branch and turn the
                // answer into a 404.
                return;
            }
            if (req.path.rfind("/stall", 0) == 0) {
                std::unique_lock<std::mutex> g(m_stallLock);
                // The predicate covers spurious wakeups and a release that came before the wait.
                // Once released, the request matches no branch below and ends as a 404.
                m_stallCv.wait(g, [this] { return m_released; });
            }
            // The POST case has to stand before the plain /imagecache/ case, which would otherwise
            // answer uploads with an image body. Paths under /fileexists/ fall through to the 404.
            if (req.path.rfind("/imagecache/", 0) == 0 && req.method == "POST")
                res.set_content("{\"success\":{\"filename\":\"ravel://products/source/p.jpg\"}}", "application/json");
            else if (req.path.rfind("/catalogaccess.php", 0) == 0)
                res.set_content("[]", "application/json");
            else if (req.path.rfind("/imagecache/", 0) == 0)
                res.set_content("body", "image/jpeg");
            else
                res.status = 404;
        });
        // The route is registered before the server starts. A failure here makes Qt Test skip the
        // test functions of the class.
        QVERIFY(m_server.start() > 0);
    }

    // Lets the handlers still parked on the stalled route return before the server goes away with
    // the test object: their clients gave up long ago, but the handlers wait on. The flag is set
    // under the lock, so a handler about to sleep cannot miss the notification.
    void cleanupTestCase()
    {
        {
            std::lock_guard<std::mutex> g(m_stallLock);
            m_released = true;
        }
        m_stallCv.notify_all();
    }

    // Runs before every data row. The paths the tests expect come from these settings:
    // "imagecache/u/" is what puts "/u/" into the upload and download paths. baseUrl() is joined
    // to relative paths directly, so it ends in a slash.
    void init()
    {
        QSettings s;
        s.setValue(QStringLiteral("cacheurl"), m_server.baseUrl() + QStringLiteral("imagecache/u/"));
        s.setValue(QStringLiteral("masterlist/host"), m_server.baseUrl());
        std::lock_guard<std::mutex> g(m_log.lock);
        // Emptied for each row because the tests compare exact sizes.
        m_log.hooked.clear();
        m_log.marked.clear();
        m_log.authorizations.clear();
    }

    // Runs after a failed row as well, where QVERIFY has left the test function early. The hook
    // must not stay installed: several tests give it a reference to one of their locals, which is
    // gone by the next row.
    void cleanup()
    {
        NetworkAccess::setServerCredentials(QString(), QString());
        NetworkAccess::setRequestHook({});
        NetworkAccess::setTransferTimeout(0);
    }

    // One hook and one limit, set once, reach the requests of the uploader,
    // the media fetcher and the master-list search.
    void hookAndLimitReachEveryClass()
    {
        // An odd value that is unlikely to be anyone's default, so finding it on a request means
        // it came from here.
        NetworkAccess::setTransferTimeout(4321);
        NetworkAccess::setRequestHook([this](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            // Changing the request here tests more than that the hook is called: the server logs
            // the request only if the change is sent.
            request.setRawHeader("X-Seam", "on");
            std::lock_guard<std::mutex> g(m_log.lock);
            m_log.hooked << Seen{request.url().path(), request.transferTimeout(), QThread::currentThread()};
        });

        const QString local = TestEnv::root() + QStringLiteral("/seam.jpg");
        {
            // The scope closes the file, which flushes it, before the uploader reads it.
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        // The name returned is the one in the server's scripted JSON, p.jpg, not that of the local
        // file seam.jpg, so the comparison shows that the reply was parsed.
        QCOMPARE(uploader.uploadFile(QUrl::fromLocalFile(local).toString()), QStringLiteral("ravel://products/source/p.jpg"));

        // Constructing the object starts the download; no other call does. The URL becomes
        // "/imagecache/u/products/source/q.jpg" under the configured cache address.
        CacheFile fetch(QStringLiteral("ravel://products/source/q.jpg"));
        QSignalSpy fetched(&fetch, &CacheFile::downloadEnd);
        QVERIFY(fetched.wait(10000));

        MasterListProductsModel masterList;
        QSignalSpy reset(&masterList, &QAbstractItemModel::modelReset);
        masterList.search(QStringLiteral("frame"));
        // The request may be made some time after search() returns, so the test polls until the
        // hook has logged it.
        QTRY_VERIFY_WITH_TIMEOUT(hookedAt("/catalogaccess.php").thread, 10000);
        // Four requests: the uploader's existence check and its upload, the media download and the
        // search. The hook runs before a request leaves, so the server's log has to be awaited
        // separately.
        QTRY_COMPARE_WITH_TIMEOUT(marked().size(), 4, 10000);

        // Requests that set no limit of their own get the common one.
        QCOMPARE(hookedAt("/fileexists/u/products/").transferTimeout, 4321);
        QCOMPARE(hookedAt("/catalogaccess.php").transferTimeout, 4321);
        // A request's own limit stands.
        QCOMPARE(hookedAt("/imagecache/u/products/").transferTimeout, 60000);
        // The limit of 60000 ms is already on these requests when the hook sees them, which shows
        // that the common 4321 does not replace it.
        QCOMPARE(hookedAt("/imagecache/u/products/source/q.jpg").transferTimeout, 60000);
        for (const Seen &s : hooked())
            QCOMPARE(s.thread, QThread::currentThread());
        // Sorted so that the checks do not depend on arrival order: GET comes before POST, and the
        // GET paths follow by their first letter, c, f, i.
        QStringList got = marked();
        got.sort();
        QCOMPARE(got.size(), 4);
        QVERIFY(got.at(0).startsWith("GET /catalogaccess.php"));
        QVERIFY(got.at(1).startsWith("GET /fileexists/u/products/"));
        QCOMPARE(got.at(2), QStringLiteral("GET /imagecache/u/products/source/q.jpg"));
        QCOMPARE(got.at(3), QStringLiteral("POST /imagecache/u/products/"));
    }

    // A server at the Ravel server's address that asks for credentials gets
    // the logged-in user's, once per request; another address gets none.
    void challengeAnsweredOnlyForTheRavelServer_data()
    {
        QTest::addColumn<bool>("ownServer");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("served");
        // Requests the locked route sees: 1 when the challenge is left unanswered, 2 when the bare
        // request is followed by one with credentials. Wrong credentials also give 2, as a third
        // request would mean the refused password was tried again.
        QTest::addColumn<int>("attempts");
        QTest::newRow("right credentials") << true << "demo" << "secret" << true << 2;
        QTest::newRow("refused credentials, no second try") << true << "demo" << "wrong" << false << 2;
        QTest::newRow("nobody logged in") << true << "" << "" << false << 1;
        QTest::newRow("another server") << false << "demo" << "secret" << false << 1;
    }

    // The request goes to m_server in every row. What changes is whether the settings call that
    // address the Ravel server, and which credentials are set.
    void challengeAnsweredOnlyForTheRavelServer()
    {
        QFETCH(bool, ownServer);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, served);
        QFETCH(int, attempts);
        // The other address is never contacted; it only makes m_server a stranger to the settings.
        QSettings().setValue(QStringLiteral("ravelurl"),
                             ownServer ? m_server.baseUrl() : QStringLiteral("http://ravel.example.com/"));
        NetworkAccess::setServerCredentials(username, password);

        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(m_server.baseUrl() + QStringLiteral("locked/p.jpg"))));
        QVERIFY(NetworkWait::waitForReply(reply, 10000));
        // Compares two booleans, so a row that expects a refusal fails if the request succeeds.
        QCOMPARE(reply->error() == QNetworkReply::NoError, served);
        if (served)
            QCOMPARE(reply->readAll(), QByteArray("media"));
        reply->deleteLater();

        std::lock_guard<std::mutex> g(m_log.lock);
        // Counts bare requests too, so this catches both a missing answer to the challenge and one
        // answer too many.
        QCOMPARE(m_log.authorizations.size(), attempts);
        // Only the Ravel server ever sees the password.
        for (const QString &a : qAsConst(m_log.authorizations))
            QVERIFY(a.isEmpty() || ownServer);
    }

    // The common limit ends a request the server never answers; a manager
    // made in another thread applies it there.
    void limitEndsStalledRequestInAnyThread_data()
    {
        QTest::addColumn<bool>("worker");
        QTest::newRow("this thread") << false;
        QTest::newRow("worker thread") << true;
    }

    // The route used here stays silent until cleanupTestCase(), so nothing but the limit can end
    // the request.
    void limitEndsStalledRequestInAnyThread()
    {
        QFETCH(bool, worker);
        NetworkAccess::setTransferTimeout(200);
        // Written in the owner's thread and read here without a lock, which holds because
        // inOwnerThread() returns only after the work is done.
        QThread *hookThread = nullptr;
        NetworkAccess::setRequestHook([&hookThread](QNetworkAccessManager::Operation, QNetworkRequest &) {
            hookThread = QThread::currentThread();
        });

        // Starts as NoError so that the final comparison fails if the work never ran.
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QThread *managerThread = nullptr;
        const QUrl url(m_server.baseUrl() + QStringLiteral("stall"));
        // Made and used in the owner's thread; the call returns when the
        // reply has finished.
        inOwnerThread(worker, [&] {
            // Owned inside the work, so the manager is made and destroyed in the same thread. The
            // error is copied out before that, since the reply goes with its manager.
            std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
            managerThread = manager->thread();
            QNetworkReply *reply = manager->get(QNetworkRequest(url));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // If the reply had already finished, quit() would have come before exec() and the loop
            // would never end.
            if (!reply->isFinished())
                loop.exec();
            error = reply->error();
        });
        QCOMPARE(error, QNetworkReply::OperationCanceledError);
        // Checks the setup as well: the manager must live in another thread exactly when a worker
        // was asked for.
        QCOMPARE(managerThread != QThread::currentThread(), worker);
        QCOMPARE(hookThread, managerThread);
    }

    // Posts to the Ravel server: the body goes out whole, in memory or
    // streamed from the caller's device, and comes back with its progress,
    // status and one finished signal of the reply and of its manager.
    void ravelPostCarriesBodyAndSignals_data()
    {
        // Body sizes in bytes: 200, then 3 MiB = 3,145,728, then 9 MiB = 9,437,184.
        QTest::addColumn<int>("size");
        QTest::newRow("small message") << 200;
        QTest::newRow("large message") << 3 * 1024 * 1024;
        QTest::newRow("streamed from the device") << 9 * 1024 * 1024;
    }

    void ravelPostCarriesBodyAndSignals()
    {
        QFETCH(int, size);
        ScriptedServer echo;
        // Atomic because the handler counts in a server thread. contentType is a plain string and
        // is read only after the reply has arrived.
        std::atomic<int> posts{0};
        std::string contentType;
        echo.on("/syncapi/echo", [&](const httplib::Request &req, httplib::Response &res) {
            ++posts;
            contentType = req.get_header_value("Content-Type");
            // Sends the hook's marker back, so the client side can tell that it was on the
            // request.
            res.set_header("X-Seen", req.get_header_value("X-Seam"));
            res.set_content(req.body, "application/octet-stream");
        });
        QVERIFY(echo.start() > 0);
        useRavelServer(echo.baseUrl());
        NetworkAccess::setRequestHook([](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            request.setRawHeader("X-Seam", "on");
        });

        QByteArray body(size, Qt::Uninitialized);
        // Varied bytes make a shifted or damaged body visible, which a constant fill would not.
        // For i = 1 the value is 7919 >> 3 = 989, stored as its low byte, 221. The product exceeds
        // 32 bits in the largest row; with quint32 it wraps in a defined way.
        for (int i = 0; i < size; ++i)
            body[i] = char((quint32(i) * 7919u) >> 3);
        // The buffer reads straight from `body`, and both have to live until the post is over.
        // They are declared before the manager, so they also outlast it when a check fails and the
        // function returns early.
        QBuffer device(&body);
        QVERIFY(device.open(QIODevice::ReadOnly));

        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkRequest request(QUrl(echo.baseUrl() + QStringLiteral("syncapi/echo")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager->post(request, &device);
        Counted counted;
        // Connected before the event loop gets to run, so no signal is missed.
        connect(reply, &QNetworkReply::finished, [&] { ++counted.reply; });
        connect(manager.get(), &QNetworkAccessManager::finished, [&] { ++counted.manager; });
        QSignalSpy uploaded(reply, &QNetworkReply::uploadProgress);
        QSignalSpy downloaded(reply, &QNetworkReply::downloadProgress);
        QVERIFY(NetworkWait::waitForReply(reply, 30000));
        // One more round of events, so that a second finished signal still in the queue would be
        // counted.
        QCoreApplication::processEvents();

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->rawHeader("X-Seen"), QByteArray("on"));
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(int(posts), 1);
        QCOMPARE(contentType, std::string("application/json"));
        QVERIFY(!uploaded.isEmpty());
        // The last report must give the full size both as sent and as total; for the smallest row,
        // 200 of 200.
        QCOMPARE(uploaded.last().at(0).toLongLong(), qint64(size));
        QCOMPARE(uploaded.last().at(1).toLongLong(), qint64(size));
        QVERIFY(!downloaded.isEmpty());
        QCOMPARE(downloaded.last().at(0).toLongLong(), qint64(size));
        QCOMPARE(counted.reply, 1);
        QCOMPARE(counted.manager, 1);
        delete reply;
    }

    // A post to the Ravel server that gets no answer ends by the common
    // limit or by abort(), in the thread its manager was made in.
    void ravelPostEndsByLimitOrAbortInAnyThread_data()
    {
        // Two independent choices, the thread and the way the post ends, give the four rows.
        QTest::addColumn<bool>("worker");
        QTest::addColumn<bool>("abort");
        QTest::newRow("limit, this thread") << false << false;
        QTest::newRow("limit, worker thread") << true << false;
        QTest::newRow("abort, this thread") << false << true;
        QTest::newRow("abort, worker thread") << true << true;
    }

    void ravelPostEndsByLimitOrAbortInAnyThread()
    {
        QFETCH(bool, worker);
        QFETCH(bool, abort);
        ScriptedServer silent;
        std::mutex lock;
        std::condition_variable cv;
        bool released = false;
        std::atomic<int> arrived{0};
        // Counts the arrival before it blocks, which is the sign the aborting rows wait for.
        silent.on("/syncapi/stall", [&](const httplib::Request &, httplib::Response &res) {
            ++arrived;
            std::unique_lock<std::mutex> g(lock);
            cv.wait(g, [&] { return released; });
            res.set_content("late", "text/plain");
        });
        QVERIFY(silent.start() > 0);
        useRavelServer(silent.baseUrl());
        // Rows that abort leave the limit at the 0 set by cleanup(), so there only abort() can end
        // the post.
        if (!abort)
            NetworkAccess::setTransferTimeout(200);
        QThread *hookThread = nullptr;
        NetworkAccess::setRequestHook([&hookThread](QNetworkAccessManager::Operation, QNetworkRequest &) {
            hookThread = QThread::currentThread();
        });

        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int finishedCount = 0;
        QThread *managerThread = nullptr;
        const QUrl url(silent.baseUrl() + QStringLiteral("syncapi/stall"));
        inOwnerThread(worker, [&] {
            std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
            managerThread = manager->thread();
            QNetworkReply *reply = manager->post(QNetworkRequest(url), QByteArray("{\"a\":1}"));
            QEventLoop loop;
            // Counts every signal rather than just quitting the loop, so that a repeated one is
            // noticed.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
                ++finishedCount;
                loop.quit();
            });
            // Aborted once the whole request is out and the server holds it.
            QTimer poll;
            // The timer is made in the owner's thread and fires there, so abort() is called in the
            // thread the reply lives in.
            QObject::connect(&poll, &QTimer::timeout, reply, [&] {
                if (arrived > 0)
                    reply->abort();
            });
            if (abort)
                poll.start(5);
            // Drives the post, the limit and the poll timer alike; the finished handler ends it.
            loop.exec();
            error = reply->error();
            reply->abort(); // nothing more once finished
        });
        {
            std::lock_guard<std::mutex> g(lock);
            // Lets the blocked handler return, so that its server can shut down at the end of the
            // test.
            released = true;
        }
        cv.notify_all();
        // The limit and abort() report the same error, so one check serves all rows.
        QCOMPARE(error, QNetworkReply::OperationCanceledError);
        // Also covers the abort() made after the reply had finished: a signal from that call would
        // make the count 2.
        QCOMPARE(finishedCount, 1);
        QCOMPARE(managerThread != QThread::currentThread(), worker);
        QCOMPARE(hookThread, managerThread);
    }

    // A post to the Ravel server is answered with the user's credentials
    // when the server asks; a redirect is followed only under the request's
    // policy, and another address it leads to gets no credentials.
    void ravelPostCredentialsAndRedirects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("served");
        // Counts only requests to "/locked/p"; the redirecting routes log nothing. "moved/locked"
        // therefore gives 2, the bare request and the one with credentials, and a redirect that is
        // not followed gives 0.
        QTest::addColumn<int>("ravelAttempts");
        QTest::addColumn<int>("otherAttempts");
        const int manual = QNetworkRequest::ManualRedirectPolicy;
        // This policy lets a redirect go to a different host or port as long as it does not drop
        // from https to http, so both redirect targets are allowed.
        const int follow = QNetworkRequest::NoLessSafeRedirectPolicy;
        QTest::newRow("challenge answered") << "locked/p" << manual << true << 2 << 0;
        QTest::newRow("redirect not followed by default") << "moved/other" << manual << false << 0 << 0;
        QTest::newRow("redirect to another address: no credentials") << "moved/other" << follow << false << 0 << 1;
        QTest::newRow("redirect within the Ravel server: answered") << "moved/locked" << follow << true << 2 << 0;
    }

    void ravelPostCredentialsAndRedirects()
    {
        QFETCH(QString, path);
        QFETCH(int, policy);
        QFETCH(bool, served);
        QFETCH(int, ravelAttempts);
        QFETCH(int, otherAttempts);
        ScriptedServer other;
        QStringList otherAuthorizations;
        std::mutex otherLock;
        // Challenges every request, which gives the client a reason to hand over credentials if it
        // were willing to.
        other.on("/.*", [&](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> g(otherLock);
            otherAuthorizations << QString::fromStdString(req.get_header_value("Authorization"));
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Other\"");
        });
        QVERIFY(other.start() > 0);
        ScriptedServer ravel;
        ravel.on("/moved/other", [&](const httplib::Request &, httplib::Response &res) {
            // 307 keeps the method and the body, so the request that follows is still a POST.
            res.status = 307;
            res.set_header("Location", (other.baseUrl() + QStringLiteral("elsewhere")).toStdString());
        });
        ravel.on("/moved/locked", [&](const httplib::Request &, httplib::Response &res) {
            res.status = 307;
            // The address is read when a request comes in, not when the route is registered,
            // because the server is started further down.
            res.set_header("Location", (ravel.baseUrl() + QStringLiteral("locked/p")).toStdString());
        });
        ravel.on("/locked/p", [this](const httplib::Request &req, httplib::Response &res) {
            const std::string header = req.get_header_value("Authorization");
            {
                std::lock_guard<std::mutex> g(m_log.lock);
                m_log.authorizations << QString::fromStdString(header);
            }
            // Requires the body as well as the header, so a repeated or redirected post that lost
            // its "{}" is refused.
            if (header == "Basic ZGVtbzpzZWNyZXQ=" && req.body == "{}") {
                res.set_content("media", "text/plain");
            } else {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
            }
        });
        QVERIFY(ravel.start() > 0);
        useRavelServer(ravel.baseUrl());
        NetworkAccess::setServerCredentials(QStringLiteral("demo"), QStringLiteral("secret"));

        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkRequest request(QUrl(ravel.baseUrl() + path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        QNetworkReply *reply = manager->post(request, QByteArray("{}"));
        QVERIFY(NetworkWait::waitForReply(reply, 10000));
        // A redirect that is not followed counts as a success for Qt: the row "moved/other" with
        // the manual policy has served = false and still expects NoError. Only the redirect to the
        // other address expects an error.
        QCOMPARE(reply->error() == QNetworkReply::NoError, served || policy == QNetworkRequest::ManualRedirectPolicy);
        if (served)
            QCOMPARE(reply->readAll(), QByteArray("media"));
        // An unfollowed redirect has to reach the caller whole, with its status and its target.
        if (path.startsWith("moved") && policy == QNetworkRequest::ManualRedirectPolicy) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 307);
            QCOMPARE(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(),
                     QUrl(other.baseUrl() + QStringLiteral("elsewhere")));
        }
        delete reply;

        std::lock_guard<std::mutex> g(m_log.lock);
        // No handler takes both locks, so holding the two together cannot deadlock.
        std::lock_guard<std::mutex> og(otherLock);
        QCOMPARE(m_log.authorizations.size(), ravelAttempts);
        QCOMPARE(otherAuthorizations.size(), otherAttempts);
        // The other address never sees the password.
        for (const QString &a : qAsConst(otherAuthorizations))
            QVERIFY2(a.isEmpty(), qPrintable(a));
    }

    // Replies cut short, closed unanswered or not HTTP end the post with
    // an error and a message.
    void ravelPostBrokenReplies_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The exact error code, or -1 where any error will do.
        QTest::addColumn<int>("expected");
        // Announces 100 bytes and delivers 10 before the connection closes.
        QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
                                   << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("closed unanswered") << QByteArray() << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << -1;
    }

    void ravelPostBrokenReplies()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, expected);
        // A raw socket server, since these answers are not valid HTTP. It lives in the test thread
        // and is served by the event loop that runs while the test waits for the reply.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        connect(&peer, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = peer.nextPendingConnection();
            // On the heap because it collects data over several readyRead calls, long after this
            // handler has returned; the disconnected handler frees it.
            auto *got = new QByteArray;
            connect(s, &QTcpSocket::readyRead, s, [s, got, answer] {
                got->append(s->readAll());
                // The request may come in pieces. The body "{}" is its last part, so seeing it
                // means the request is complete.
                if (!got->contains("{}"))
                    return;
                s->write(answer);
                // Closes only after pending data is written. With an empty answer nothing is
                // written, and the client sees just the close.
                s->disconnectFromHost();
            });
            connect(s, &QTcpSocket::disconnected, s, [s, got] {
                delete got;
                s->deleteLater();
            });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(peer.serverPort());
        useRavelServer(base);
        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkRequest request(QUrl(base + QStringLiteral("syncapi/getsync")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager->post(request, QByteArray("{}"));
        QVERIFY(NetworkWait::waitForReply(reply, 10000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        if (expected >= 0)
            QCOMPARE(int(reply->error()), expected);
        QVERIFY(!reply->errorString().isEmpty());
        delete reply;
    }

    // A kept-alive connection that closes before the whole status line of
    // a post's answer: the post ends with an error and reaches the server
    // once, never again on a fresh connection behind the caller's back.
    void ravelPostNeverSentTwice_data()
    {
        // How many bytes of the second answer are sent. Ten bytes are "HTTP/1.1 2", which breaks
        // off inside the status code.
        QTest::addColumn<int>("cut");
        QTest::newRow("closed before any byte") << 0;
        QTest::newRow("closed after 10 bytes") << 10;
    }

    void ravelPostNeverSentTwice()
    {
        QFETCH(int, cut);
        // HTTP/1.1 with a length and no "Connection: close", so the client may keep the connection
        // for its next post.
        const QByteArray answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        // The bodies the peer received whole; each connection answers its
        // first request and cuts the answer to the next.
        QByteArrayList received;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        connect(&peer, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = peer.nextPendingConnection();
            // The buffer and the count belong to one connection; the lambda's copies of the
            // pointers keep them alive as long as it is connected.
            auto buffer = std::make_shared<QByteArray>();
            auto served = std::make_shared<int>(0);
            connect(s, &QTcpSocket::readyRead, s, [&, s, buffer, served] {
                buffer->append(s->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                int length = 0;
                for (const QByteArray &line : buffer->left(end).split('\n')) {
                    // "content-length:" is 15 characters long, hence mid(15); trimmed() also
                    // removes the carriage return that splitting at the line feed leaves behind.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toInt();
                }
                // Waits for the whole body: {"page":1} is 10 bytes, so the buffer must reach end +
                // 4 + 10, the 4 being the blank line that ends the headers.
                if (buffer->size() < end + 4 + length)
                    return;
                received << buffer->mid(end + 4, length);
                // Removes just this request, so the next one on the same connection is parsed from
                // its own start.
                buffer->remove(0, end + 4 + length);
                // The old value is tested: the first request on a connection sees 0 and is
                // answered in full, the next sees 1 and is cut.
                if ((*served)++ == 0) {
                    s->write(answer);
                    return;
                }
                s->write(answer.left(cut));
                s->disconnectFromHost();
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(peer.serverPort());
        useRavelServer(base);
        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        const QNetworkRequest request(QUrl(base + QStringLiteral("syncapi/syncupload/7")));

        QNetworkReply *first = manager->post(request, QByteArray("{\"page\":1}"));
        QVERIFY(NetworkWait::waitForReply(first, 10000));
        QCOMPARE(first->error(), QNetworkReply::NoError);
        // With the answer read to its end, the connection is free to carry the second post.
        QCOMPARE(first->readAll(), QByteArray("ok"));
        delete first;

        QNetworkReply *second = manager->post(request, QByteArray("{\"page\":2}"));
        QVERIFY(NetworkWait::waitForReply(second, 10000));
        // Also proves that the connection was reused: on a fresh one the second post would have
        // been answered in full.
        QCOMPARE(second->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(!second->errorString().isEmpty());
        delete second;
        // The next post goes on a fresh connection; the peer saw each body once.
        QNetworkReply *third = manager->post(request, QByteArray("{\"page\":3}"));
        QVERIFY(NetworkWait::waitForReply(third, 10000));
        QCOMPARE(third->error(), QNetworkReply::NoError);
        delete third;
        // A hidden resend would put page 2 in the list twice, and a post that never arrived would
        // leave a gap.
        QCOMPARE(received, (QByteArrayList{"{\"page\":1}", "{\"page\":2}", "{\"page\":3}"}));
    }

    // A kept-alive connection left idle past a few seconds is one a server
    // may be closing as the next post arrives, and that post could not be
    // sent again: it goes on a fresh connection. The peer, like a server
    // whose idle close meets the request, cuts any request on a connection
    // that has already served one.
    void ravelPostAfterAnIdleSpellTakesAFreshConnection()
    {
        const QByteArray answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        // Needs no lock, as the peer's handlers run in the test thread's own event loop.
        int connections = 0;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        connect(&peer, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = peer.nextPendingConnection();
            ++connections;
            auto buffer = std::make_shared<QByteArray>();
            auto served = std::make_shared<int>(0);
            connect(s, &QTcpSocket::readyRead, s, [&, s, buffer, served] {
                buffer->append(s->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                if ((*served)++ == 0) {
                    buffer->clear();
                    s->write(answer);
                    return;
                }
                // Drops the connection at once and without an answer, so a second post that reused
                // it would end in an error.
                s->abort();
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(peer.serverPort());
        useRavelServer(base);
        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        const QNetworkRequest request(QUrl(base + QStringLiteral("syncapi/syncupload/7")));

        QNetworkReply *first = manager->post(request, QByteArray("{}"));
        QVERIFY(NetworkWait::waitForReply(first, 10000));
        QCOMPARE(first->error(), QNetworkReply::NoError);
        delete first;
        QElapsedTimer idle;
        idle.start();
        // The idle spell itself is what is tested: past two whole seconds.
        while (idle.elapsed() < 2100)
            QTest::qWait(int(2100 - idle.elapsed()));

        QNetworkReply *second = manager->post(request, QByteArray("{}"));
        QVERIFY(NetworkWait::waitForReply(second, 10000));
        QCOMPARE(second->error(), QNetworkReply::NoError);
        delete second;
        // One connection for each post; reuse would have left the count at 1.
        QCOMPARE(connections, 2);
    }

    // A gzip reply to the Ravel server's post comes as the server sent it
    // and is inflated by the program alone, never past its cap; the sync
    // controller ends such an operation with a message.
    void ravelPostGzipRepliesAndTheInflationCap_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("expected");
        // Part of the message expected on failure; empty means the reply is accepted.
        QTest::addColumn<QString>("error");
        QTest::newRow("gzip reply") << "gzip" << QByteArray("{\"result\":\"success\",\"task\":\"email\",\"user_id\":1}")
                                    << QString();
        QTest::newRow("reply past the cap") << "bomb" << QByteArray() << "more than";
    }

    void ravelPostGzipRepliesAndTheInflationCap()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        // Static, so the large body is built once for both rows. It inflates to 1 MiB (1 << 20
        // bytes) more than the cap.
        static const QByteArray bomb = gzippedZeros(GzipFraming::maxInflatedReply + (1 << 20));
        const QByteArray json("{\"result\":\"success\",\"task\":\"email\",\"user_id\":1}");
        const QByteArray gzip = GzipFraming::gzipCompress(json);
        ScriptedServer peer;
        // One handler for two paths: "reply" for the direct post and the location path for the
        // controller's operation, so both clients get the same body.
        peer.on("/(syncapi/location/3/email|reply)", [&](const httplib::Request &, httplib::Response &res) {
            const QByteArray &body = route == QLatin1String("bomb") ? bomb : gzip;
            res.set_header("Content-Encoding", "gzip");
            // Not a type the test server compresses on its own.
            res.set_content(body.constData(), size_t(body.size()), "application/octet-stream");
        });
        QVERIFY(peer.start() > 0);
        useRavelServer(peer.baseUrl());

        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkRequest request(QUrl(peer.baseUrl() + QStringLiteral("reply")));
        GzipFraming::acceptGzip(request);
        QNetworkReply *reply = manager->post(request, QByteArray("{}"));
        QVERIFY(NetworkWait::waitForReply(reply, 30000));
        // Holds in both rows: the transfer itself succeeds, and an oversized reply is turned down
        // only when readReply() inflates it.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QByteArray body;
        QString message;
        QCOMPARE(GzipFraming::readReply(reply, &body, &message), error.isEmpty());
        // For the row past the cap the expected body is empty, so no partly inflated data may be
        // handed out.
        QCOMPARE(body, expected);
        QVERIFY2(message.contains(error), qPrintable(message));
        delete reply;

        RavelSyncController controller;
        QSignalSpy sent(&controller, &RavelSyncController::emailSent);
        QSignalSpy done(&controller, &RavelSyncController::operationComplete);
        // The 3 is the number in the path the peer answers, "/syncapi/location/3/email".
        controller.performOperation(QStringLiteral("emaillocation"), 3);
        // Completion is signalled in both rows; what tells them apart is emailSent and the
        // recorded result.
        QVERIFY(done.wait(30000));
        QCOMPARE(sent.size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(controller.lastOperationSucceeded(), error.isEmpty());
        if (!error.isEmpty())
            QVERIFY2(controller.errormsg().startsWith(QStringLiteral("Message Error: the reply inflates to more than")),
                     qPrintable(controller.errormsg()));
    }
};

RAVEL_TEST_MAIN(TestNetworkSeam)
#include "tst_networkseam.moc"
