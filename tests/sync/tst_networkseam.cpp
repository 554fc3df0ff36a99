// Every class that talks to a server gets its manager from NetworkAccess: a
// time limit or a request hook set there once reaches the requests of each
// of them, in the thread the manager lives in.

#include "common/scriptedserver.h"
#include "common/testenv.h"

#include "app/mediapath.h"
#include "models/products/masterlistproductsmodel.h"
#include "sync/cachefile.h"
#include "sync/networkaccess.h"
#include "sync/raveluploader.h"

#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

struct Seen
{
    QString path;
    int transferTimeout = 0;
    QThread *thread = nullptr;
};

// The requests the hook saw and the marker header the server received.
struct Log
{
    std::mutex lock;
    QList<Seen> hooked;
    QStringList marked;
    QStringList authorizations;
};

} // namespace

class TestNetworkSeam : public QObject
{
    Q_OBJECT

private:
    ScriptedServer m_server;
    Log m_log;
    // The stalled route answers only when released.
    std::mutex m_stallLock;
    std::condition_variable m_stallCv;
    bool m_released = false;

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
    Seen hookedAt(const QString &pathStart)
    {
        for (const Seen &s : hooked())
            if (s.path.startsWith(pathStart))
                return s;
        return Seen{QStringLiteral("<none>"), -1, nullptr};
    }

private slots:
    void initTestCase()
    {
        m_server.on("/.*", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> g(m_log.lock);
                if (req.get_header_value("X-Seam") == "on")
                    m_log.marked << QString::fromStdString(req.method + " " + req.path);
            }
            if (req.path.rfind("/locked/", 0) == 0) {
                const std::string header = req.get_header_value("Authorization");
                {
                    std::lock_guard<std::mutex> g(m_log.lock);
                    m_log.authorizations << QString::fromStdString(header);
                }
                // demo:secret
                if (header == "Basic ZGVtbzpzZWNyZXQ=") {
                    res.set_content("media", "image/jpeg");
                } else {
                    res.status = 401;
                    res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
                }
                return;
            }
            if (req.path.rfind("/stall", 0) == 0) {
                std::unique_lock<std::mutex> g(m_stallLock);
                m_stallCv.wait(g, [this] { return m_released; });
            }
            if (req.path.rfind("/imagecache/", 0) == 0 && req.method == "POST")
                res.set_content("{\"success\":{\"filename\":\"ravel://products/source/p.jpg\"}}", "application/json");
            else if (req.path.rfind("/catalogaccess.php", 0) == 0)
                res.set_content("[]", "application/json");
            else if (req.path.rfind("/imagecache/", 0) == 0)
                res.set_content("body", "image/jpeg");
            else
                res.status = 404;
        });
        QVERIFY(m_server.start() > 0);
    }

    void cleanupTestCase()
    {
        {
            std::lock_guard<std::mutex> g(m_stallLock);
            m_released = true;
        }
        m_stallCv.notify_all();
    }

    void init()
    {
        QSettings s;
        s.setValue(QStringLiteral("cacheurl"), m_server.baseUrl() + QStringLiteral("imagecache/u/"));
        s.setValue(QStringLiteral("masterlist/host"), m_server.baseUrl());
        std::lock_guard<std::mutex> g(m_log.lock);
        m_log.hooked.clear();
        m_log.marked.clear();
        m_log.authorizations.clear();
    }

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
        NetworkAccess::setTransferTimeout(4321);
        NetworkAccess::setRequestHook([this](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            request.setRawHeader("X-Seam", "on");
            std::lock_guard<std::mutex> g(m_log.lock);
            m_log.hooked << Seen{request.url().path(), request.transferTimeout(), QThread::currentThread()};
        });

        const QString local = TestEnv::root() + QStringLiteral("/seam.jpg");
        {
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(QUrl::fromLocalFile(local).toString()), QStringLiteral("ravel://products/source/p.jpg"));

        CacheFile fetch(QStringLiteral("ravel://products/source/q.jpg"));
        QSignalSpy fetched(&fetch, &CacheFile::downloadEnd);
        QVERIFY(fetched.wait(10000));

        MasterListProductsModel masterList;
        QSignalSpy reset(&masterList, &QAbstractItemModel::modelReset);
        masterList.search(QStringLiteral("frame"));
        QTRY_VERIFY_WITH_TIMEOUT(hookedAt("/catalogaccess.php").thread, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(marked().size(), 4, 10000);

        // Requests that set no limit of their own get the common one.
        QCOMPARE(hookedAt("/fileexists/u/products/").transferTimeout, 4321);
        QCOMPARE(hookedAt("/catalogaccess.php").transferTimeout, 4321);
        // A request's own limit stands.
        QCOMPARE(hookedAt("/imagecache/u/products/").transferTimeout, 60000);
        QCOMPARE(hookedAt("/imagecache/u/products/source/q.jpg").transferTimeout, 60000);
        for (const Seen &s : hooked())
            QCOMPARE(s.thread, QThread::currentThread());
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
        QTest::addColumn<int>("attempts");
        QTest::newRow("right credentials") << true << "demo" << "secret" << true << 2;
        QTest::newRow("refused credentials, no second try") << true << "demo" << "wrong" << false << 2;
        QTest::newRow("nobody logged in") << true << "" << "" << false << 1;
        QTest::newRow("another server") << false << "demo" << "secret" << false << 1;
    }

    void challengeAnsweredOnlyForTheRavelServer()
    {
        QFETCH(bool, ownServer);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, served);
        QFETCH(int, attempts);
        QSettings().setValue(QStringLiteral("ravelurl"),
                             ownServer ? m_server.baseUrl() : QStringLiteral("http://ravel.example.com/"));
        NetworkAccess::setServerCredentials(username, password);

        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(m_server.baseUrl() + QStringLiteral("locked/p.jpg"))));
        QVERIFY(NetworkWait::waitForReply(reply, 10000));
        QCOMPARE(reply->error() == QNetworkReply::NoError, served);
        if (served)
            QCOMPARE(reply->readAll(), QByteArray("media"));
        reply->deleteLater();

        std::lock_guard<std::mutex> g(m_log.lock);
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

    void limitEndsStalledRequestInAnyThread()
    {
        QFETCH(bool, worker);
        NetworkAccess::setTransferTimeout(200);
        QThread *hookThread = nullptr;
        NetworkAccess::setRequestHook([&hookThread](QNetworkAccessManager::Operation, QNetworkRequest &) {
            hookThread = QThread::currentThread();
        });

        QThread thread;
        QThread *const testThread = QThread::currentThread();
        QObject owner;
        if (worker) {
            owner.moveToThread(&thread);
            thread.start();
        }
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QThread *managerThread = nullptr;
        const QUrl url(m_server.baseUrl() + QStringLiteral("stall"));
        // Made and used in the owner's thread; the call returns when the
        // reply has finished.
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::create(nullptr));
                managerThread = manager->thread();
                QNetworkReply *reply = manager->get(QNetworkRequest(url));
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                if (!reply->isFinished())
                    loop.exec();
                error = reply->error();
                manager.reset();
                owner.moveToThread(testThread);
            },
            worker ? Qt::BlockingQueuedConnection : Qt::DirectConnection);
        thread.quit();
        thread.wait();
        QCOMPARE(error, QNetworkReply::OperationCanceledError);
        QCOMPARE(managerThread, worker ? &thread : QThread::currentThread());
        QCOMPARE(hookThread, managerThread);
    }
};

RAVEL_TEST_MAIN(TestNetworkSeam)
#include "tst_networkseam.moc"
