// Media cache downloads: the server's list mirrored into the local media
// folder with digest checks, damaged and path-escaping entries refused, the
// one-at-a-time queue, and single files fetched on demand.

#include "localserver.h"
#include "common/gate.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "sync/cachefile.h"
#include "sync/downloadmanager.h"
#include "tools/devserver/src/media_routes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {
// The media folder's name, used both in the server's directory and in the cache address, which
// must agree.
const char *kFolder = "u1f00d";

// Each call opens the same stored settings. Tests call sync() after a change so that it is written
// out before a manager reads it.
QSettings store() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

// Creates missing parent folders and replaces old content. QVERIFY returns only from this helper,
// so when the file cannot be opened the test is marked failed but its body goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing file and an empty one both give an empty array, so tests that need the difference ask
// QFile::exists() as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The digest comes out in lower-case hex; the upper-case case is made from it with toUpper().
QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The highest value a counter's change signal carried.
qlonglong highest(const QSignalSpy &spy)
{
    // A run clears its counters when it ends, so the getters no longer show the peak and it has to
    // be read from the recorded signals. Without a signal the result is 0.
    qlonglong top = 0;
    for (const QList<QVariant> &args : spy)
        top = qMax(top, args.first().toLongLong());
    return top;
}

// Waits for the end of a download run (real network I/O on loopback).
bool waitFinished(QSignalSpy &spy, int count = 1)
{
    // Signals recorded before the call count too, so a run that has already ended returns at once.
    // The 15 seconds apply to each wait, not to the whole loop. Waiting also runs the event loop,
    // which the downloads need to make progress.
    while (spy.count() < count) {
        if (!spy.wait(15000))
            return false;
    }
    return true;
}
} // namespace

// Each test puts files in the server's folder or builds a fake server, points the stored cacheurl
// at it, and lets a manager or a CacheFile download into MediaPath::root(). It then compares the
// files on disk, the signals and the server's request counts. The shared server lives for the
// whole run and its counts are never reset, so tests mostly compare against a count taken
// beforehand.
class TestDownloadManager : public QObject
{
    Q_OBJECT

private:
    QString m_storeDir;
    QString m_serverMedia;
    // Owned by this class: made in initTestCase() and deleted in cleanupTestCase(), while the
    // gates its handlers use still exist.
    LocalServer *m_server = nullptr;
    Gate m_slowFile; // holds the answer of slow/a.txt
    Gate m_slowList; // holds the answer of slowlist/

    // Valid only once the server is bound, since the address holds the port.
    QString cacheUrl() const { return m_server->base() + QStringLiteral("imagecache/") + kFolder + QLatin1Char('/'); }

private slots:
    void initTestCase()
    {
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        m_serverMedia = m_storeDir + QStringLiteral("/media/") + kFolder;
        m_server = new LocalServer;
        // The routes are registered before start(), because the server's thread reads them once it
        // is listening.
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        // Answers the test holds back, to hold a download open.
        m_server->http.Get("/slow/a.txt", [this](const httplib::Request &, httplib::Response &res) {
            // Blocks a thread of the server, not the test's, so the test can go on while the
            // download hangs.
            m_slowFile.pass();
            res.set_content("slow body", "text/plain");
        });
        m_server->http.Get("/slowlist/", [this](const httplib::Request &, httplib::Response &res) {
            m_slowList.pass();
            res.set_content("{}", "application/json");
        });
        m_server->http.Post("/content.php", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("received", "text/plain");
        });
        QVERIFY(m_server->start());
    }

    void cleanupTestCase()
    {
        // The gates are opened first because deleting the server waits for its threads, and a
        // handler still held at a gate would keep that from ending.
        m_slowFile.open();
        m_slowList.open();
        delete m_server;
    }

    void init()
    {
        // Empties the server's files, the local copies and the cache folder, so no test finds a
        // file that another one left.
        QDir(m_storeDir).removeRecursively();
        QDir(MediaPath::root()).removeRecursively();
        QDir(TestEnv::root() + QStringLiteral("/cache")).removeRecursively();
        QSettings s = store();
        // Set again before each test because several tests point it at another address.
        s.setValue(QStringLiteral("cacheurl"), cacheUrl());
        s.sync();
    }

    void shortName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("source folder") << "/c/web/products/source/a.jpg" << "products/a.jpg";
        QTest::newRow("no source folder") << "/c/web/a.jpg" << "a.jpg";
        // Only the folder directly above source is kept, so templates drops out and x/b.png
        // remains. Without a source folder the result is the bare file name.
        QTest::newRow("nested section") << "/c/web/templates/x/source/b.png" << "x/b.png";
    }

    void shortName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(DownloadManager::shortName(path), expected);
    }

    // The list is mirrored: missing and damaged local copies are fetched,
    // good ones are kept without a download.
    void mirrorsTheList()
    {
        const QByteArray a = "first image bytes";
        const QByteArray b = QByteArray(70000, 'b');
        const QByteArray c = "kept as it is";
        writeFile(m_serverMedia + "/products/source/a.jpg", a);
        writeFile(m_serverMedia + "/templates/source/b.mp4", b);
        writeFile(m_serverMedia + "/c.txt", c);
        // A local copy of the right size but another content, and a good one.
        writeFile(MediaPath::root() + "templates/source/b.mp4", QByteArray(70000, 'x'));
        writeFile(MediaPath::root() + "c.txt", c);

        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        QSignalSpy filesReceived(&manager, &DownloadManager::filesReceivedChanged);
        QSignalSpy filesTotal(&manager, &DownloadManager::filesTotalChanged);
        QSignalSpy queueTotal(&manager, &DownloadManager::queueTotalChanged);
        // Other tests use the same server, so only the difference from this count belongs to this
        // run.
        const int getsBefore = m_server->hitsStartingWith("GET /imagecache/");
        manager.getAll();
        QVERIFY(waitFinished(finished));
        QCOMPARE(finished.count(), 1);
        // Only a.jpg and b.mp4 are queued, 17 + 70000 = 70017 bytes; the good copy of c.txt adds
        // to neither total. b.mp4 has the right size, so only its digest can show the damage.
        QCOMPARE(highest(filesTotal), qlonglong(2));
        QCOMPARE(highest(queueTotal), qlonglong(a.size() + b.size()));

        QCOMPARE(readFile(MediaPath::root() + "products/source/a.jpg"), a);
        QCOMPARE(readFile(MediaPath::root() + "templates/source/b.mp4"), b);
        QCOMPARE(readFile(MediaPath::root() + "c.txt"), c);
        // The list and two files; the good copy was not fetched.
        QCOMPARE(m_server->hitsStartingWith("GET /imagecache/") - getsBefore, 3);
        // This count covers the server's whole life, so no earlier test may fetch c.txt from this
        // folder. queuesWhileDownloading() does, and must stay after this one.
        QCOMPARE(m_server->hits(QStringLiteral("GET /imagecache/%1/c.txt").arg(kFolder)), 0);
        QVERIFY(filesReceived.count() >= 1);
        QCOMPARE(filesReceived.first().first().toInt(), 1);
        // The run ends with its counters cleared.
        QCOMPARE(manager.filesTotal(), 0);
        QCOMPARE(manager.filesReceived(), 0);
        QCOMPARE(manager.queueTotal(), qlonglong(0));
        QCOMPARE(manager.currentFile(), QString());

        // Everything is in place now: nothing to fetch, finished at once.
        finished.clear();
        manager.getAll();
        QVERIFY(waitFinished(finished));
        QCOMPARE(manager.filesTotal(), 0);
    }

    // A name that the address escapes is stored under the list's own name,
    // so the next run finds it in the cache.
    void escapedNamesComeFromTheCache_data()
    {
        QTest::addColumn<QString>("name");
        // The percent sign itself has to be escaped in an address: 50%off.png travels as
        // 50%25off.png and must be decoded exactly once.
        QTest::newRow("percent") << "50%off.png";
        QTest::newRow("space") << "two words.png";
        QTest::newRow("accent") << "caf\u00e9.png";
        QTest::newRow("hash and question mark") << "#1 pick?.png";
    }

    void escapedNamesComeFromTheCache()
    {
        QFETCH(QString, name);
        const QByteArray content = "picture " + name.toUtf8();
        writeFile(m_serverMedia + "/products/source/" + name, content);

        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        manager.getAll();
        QVERIFY(waitFinished(finished));
        QCOMPARE(readFile(MediaPath::root() + "products/source/" + name), content);
        // Exactly one file may be there, which rules out a second copy under the escaped name.
        QCOMPARE(QDir(MediaPath::root() + "products/source").entryList(QDir::Files), QStringList{name});

        const int getsBefore = m_server->hitsStartingWith("GET /imagecache/");
        QSignalSpy filesTotal(&manager, &DownloadManager::filesTotalChanged);
        finished.clear();
        manager.getAll();
        QVERIFY(waitFinished(finished));
        // The spy was made after the first run, so no signal at all means that nothing was queued
        // this time.
        QCOMPARE(filesTotal.count(), 0);
        QCOMPARE(m_server->hitsStartingWith("GET /imagecache/") - getsBefore, 1); // the list alone
    }

    void emptyListFinishesAtOnce()
    {
        // init() has removed the server's folder and this test writes no file, so there is nothing
        // to list.
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        manager.getAll();
        QVERIFY(waitFinished(finished));
        QCOMPARE(manager.filesTotal(), 0);
        QCOMPARE(manager.queueTotal(), qlonglong(0));
    }

    void unreachableListFinishesAtOnce()
    {
        QSettings s = store();
        // Port 1 on loopback normally has no listener, so the connection is refused and no list
        // ever arrives.
        s.setValue(QStringLiteral("cacheurl"), QStringLiteral("http://127.0.0.1:1/imagecache/x/"));
        s.sync();
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        manager.getAll();
        QVERIFY(waitFinished(finished));
    }

    // Hand-made lists: damaged content, escaping names and addresses, a
    // zero size and an upper-case digest.
    void refusesDamagedAndEscapingEntries()
    {
        LocalServer fake;
        // The list holds full addresses with the port in them, so the server is bound first, then
        // the list and routes are built, and only then does it run.
        QVERIFY(fake.bind());
        const QString folder = fake.base() + QStringLiteral("imagecache/f/");
        const QByteArray good = "good content";
        const QByteArray upper = "upper-case digest";
        QJsonObject list;
        // The key of an entry decides where the file is stored and url where it is fetched from;
        // the two are checked separately, so the cases below spoil one or the other.
        auto entry = [&](const QString &path, const QByteArray &content, const QString &hash) {
            return QJsonObject{{"url", folder + path}, {"filesize", double(content.size())}, {"filehash", hash}};
        };
        list.insert("ravel://products/source/good.jpg", entry("products/source/good.jpg", good, md5(good)));
        // The server sends the same bytes for good.jpg and damaged.jpg. Only the digest promised
        // for damaged.jpg differs, so it is downloaded and then dropped.
        list.insert("ravel://products/source/damaged.jpg",
                    entry("products/source/damaged.jpg", good, md5("what the list promised")));
        list.insert("ravel://products/source/zero.txt",
                    QJsonObject{{"url", folder + "products/source/zero.txt"}, {"filesize", 0}, {"filehash", md5("")}});
        list.insert("ravel://products/source/upper.jpg", entry("products/source/upper.jpg", upper, md5(upper).toUpper()));
        list.insert("ravel://../escape1.txt", entry("escape1.txt", good, md5(good)));
        list.insert("ravel://products/../../escape2.txt", entry("escape2.txt", good, md5(good)));
        list.insert("notravel/escape3.txt", entry("escape3.txt", good, md5(good)));
        // Here the name is fine but the address climbs out: from imagecache/f/ two steps up lead
        // to /escape4.txt.
        list.insert("ravel://products/source/escape4.txt", entry("../../escape4.txt", good, md5(good)));
        // The name is fine again, but the address lies outside the configured cache folder
        // altogether.
        list.insert("ravel://products/source/escape5.txt",
                    QJsonObject{{"url", "http://127.0.0.1:1/elsewhere/escape5.txt"}, {"filesize", 1}, {"filehash", "x"}});
        const std::string listBody = QJsonDocument(list).toJson().toStdString();
        fake.http.Get("/imagecache/f/", [listBody](const httplib::Request &, httplib::Response &res) {
            res.set_content(listBody, "application/json");
        });
        // The pattern also fits the list's own address, with an empty rest. httplib takes the
        // first registered route that matches, so the list route has to come before this one.
        fake.http.Get(R"(/imagecache/f/(.*))", [good, upper](const httplib::Request &req, httplib::Response &res) {
            const std::string name = req.matches[1];
            if (name.find("zero") != std::string::npos)
                res.set_content("", "text/plain");
            else if (name.find("upper") != std::string::npos)
                res.set_content(upper.toStdString(), "image/jpeg");
            else
                res.set_content(good.toStdString(), "image/jpeg");
        });
        QVERIFY(fake.run());
        QSettings s = store();
        s.setValue(QStringLiteral("cacheurl"), folder);
        s.sync();

        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        QSignalSpy filesTotal(&manager, &DownloadManager::filesTotalChanged);
        QSignalSpy queueTotal(&manager, &DownloadManager::queueTotalChanged);
        manager.getAll();
        QVERIFY(waitFinished(finished));
        QCOMPARE(highest(filesTotal), qlonglong(4)); // good, damaged, zero, upper
        // The sizes add up to 12 + 12 + 0 + 17 = 41 bytes. The damaged file counts because it is
        // refused only after its download; the five escape entries never reach the queue.
        QCOMPARE(highest(queueTotal), qlonglong(2 * good.size() + upper.size()));

        const QString root = MediaPath::root();
        QCOMPARE(readFile(root + "products/source/good.jpg"), good);
        QVERIFY(!QFile::exists(root + "products/source/damaged.jpg"));
        // Existence is checked here since readFile() would give the same empty result for a
        // missing file.
        QVERIFY(QFile::exists(root + "products/source/zero.txt"));
        QCOMPARE(readFile(root + "products/source/upper.jpg"), upper);
        QVERIFY(!QFile::exists(root + "products/source/escape4.txt"));
        QVERIFY(!QFile::exists(root + "products/source/escape5.txt"));
        const QDir cacheLocation(QFileInfo(root).dir());
        // The folders where a climbing name could land: the media root, its parent, a web folder
        // beside it and the test's own root and cache.
        for (const QString &dir : {root, cacheLocation.absolutePath() + "/web", cacheLocation.absolutePath(),
                                   TestEnv::root(), TestEnv::root() + "/cache"}) {
            for (const char *name : {"escape1.txt", "escape2.txt", "escape3.txt", "escape4.txt"})
                QVERIFY2(!QFile::exists(dir + "/" + name), qPrintable(dir + "/" + name));
        }
        // Both addresses that one or two steps up would reach are checked, so the refusal must
        // come before any request.
        QCOMPARE(fake.hits("GET /escape4.txt") + fake.hits("GET /imagecache/escape4.txt"), 0);
    }

    // A file that streams past its listed size, or past the cap where the
    // list gives none, is stopped there and kept nowhere; the run goes on
    // with the next file.
    void oversizedDownloadsStop_data()
    {
        QTest::addColumn<bool>("listed"); // through the list with a size, else fetched alone
        QTest::addColumn<qint64>("announced"); // Content-Length given, or -1 for a chunked stream
        QTest::newRow("listed size, chunked") << true << qint64(-1);
        QTest::newRow("listed size, long length") << true << qint64(256) * 1024 * 1024;
        QTest::newRow("no listed size, chunked") << false << qint64(-1);
    }

    void oversizedDownloadsStop()
    {
        QFETCH(bool, listed);
        QFETCH(qint64, announced);
        // 256 MiB, far more than any limit used here, so a download that is not stopped shows
        // clearly in the count of bytes sent.
        const qint64 whole = qint64(256) * 1024 * 1024;
        LocalServer fake;
        QVERIFY(fake.bind());
        const QString folder = fake.base() + QStringLiteral("imagecache/f/");
        const QByteArray small = "ten bytes!";
        // Written on a server thread and read by the test, hence atomic; shared, so that the
        // handler's copy keeps it alive.
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        QJsonObject list;
        // The list promises ten bytes for big.jpg while its route streams the whole 256 MiB.
        list.insert("ravel://products/source/big.jpg", QJsonObject{{"url", folder + "products/source/big.jpg"},
                                                                   {"filesize", double(small.size())},
                                                                   {"filehash", md5(small)}});
        list.insert("ravel://products/source/next.jpg", QJsonObject{{"url", folder + "products/source/next.jpg"},
                                                                    {"filesize", double(small.size())},
                                                                    {"filehash", md5(small)}});
        const std::string listBody = QJsonDocument(list).toJson().toStdString();
        fake.http.Get("/imagecache/f/", [listBody](const httplib::Request &, httplib::Response &res) {
            res.set_content(listBody, "application/json");
        });
        fake.http.Get("/imagecache/f/products/source/next.jpg", [small](const httplib::Request &, httplib::Response &res) {
            res.set_content(small.toStdString(), "image/jpeg");
        });
        fake.http.Get("/imagecache/f/products/source/big.jpg", [=](const httplib::Request &, httplib::Response &res) {
            const auto chunk = std::make_shared<std::string>(64 * 1024, 'x');
            // httplib calls this again and again with the offset reached so far, 64 KiB at a time,
            // so the full body would take 4096 calls.
            const auto provide = [=](size_t offset, httplib::DataSink &sink) {
                if (qint64(offset) >= whole) {
                    sink.done();
                    return true;
                }
                // A write fails once the client has dropped the connection; returning false ends
                // the response, and the chunk is not counted.
                if (!sink.write(chunk->data(), chunk->size()))
                    return false;
                *sent += qint64(chunk->size());
                return true;
            };
            // A chunked answer carries no length, so the client can notice the excess only by
            // counting. The other form announces all 256 MiB in its header.
            if (announced < 0)
                res.set_chunked_content_provider("image/jpeg", [=](size_t offset, httplib::DataSink &sink) {
                    return provide(offset, sink);
                });
            else
                res.set_content_provider(size_t(announced), "image/jpeg",
                                         [=](size_t offset, size_t, httplib::DataSink &sink) { return provide(offset, sink); });
        });
        QVERIFY(fake.run());
        QSettings s = store();
        s.setValue(QStringLiteral("cacheurl"), folder);
        s.sync();

        // The cap is static and outlasts this manager. One MiB keeps the case without a listed
        // size short.
        DownloadManager::setUnlistedCap(1024 * 1024);
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        if (listed) {
            manager.getAll();
        } else {
            manager.getUrl(QUrl(folder + "products/source/big.jpg"));
            manager.getUrl(QUrl(folder + "products/source/next.jpg"));
        }
        // The result is kept and the cap put back before QVERIFY, which leaves the function on
        // failure and would pass the small cap on to later tests.
        const bool ended = waitFinished(finished);
        DownloadManager::setUnlistedCap(DownloadManager::unlistedCap);
        QVERIFY(ended);
        QVERIFY(!QFile::exists(MediaPath::root() + "products/source/big.jpg"));
        QCOMPARE(readFile(MediaPath::root() + "products/source/next.jpg"), small);
        // Stopped near its limit, not read to the end (what was on its way
        // in the connection's buffers aside).
        QVERIFY2(*sent < whole / 4, qPrintable(QString::number(*sent)));
    }

    // A failed download leaves no partial file, and the run goes on.
    void failedDownloadLeavesNoFile()
    {
        writeFile(m_serverMedia + "/products/source/ok.jpg", "ok");
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        // The server has no such file. The good one is queued behind it, so finished comes only
        // after the failure has been passed over.
        manager.getUrl(QUrl(cacheUrl() + "products/source/missing.jpg"));
        manager.getUrl(QUrl(cacheUrl() + "products/source/ok.jpg"));
        QVERIFY(waitFinished(finished));
        QVERIFY(!QFile::exists(MediaPath::root() + "products/source/missing.jpg"));
        QCOMPARE(readFile(MediaPath::root() + "products/source/ok.jpg"), QByteArray("ok"));
    }

    // An address queued while the last queued file is still downloading
    // waits for it: one transfer at a time, one end of the run.
    void queuesWhileDownloading()
    {
        writeFile(m_serverMedia + "/b.txt", "second");
        writeFile(m_serverMedia + "/c.txt", "marker");
        QSettings s = store();
        // Local paths follow the address below cacheurl, so the base address lets both slow/ and
        // imagecache/ files be stored.
        s.setValue(QStringLiteral("cacheurl"), m_server->base());
        s.sync();
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        manager.getUrl(QUrl(m_server->base() + "slow/a.txt"));
        // Without this wait b.txt could be queued before the first transfer had begun, and the
        // case would not be tested.
        QTRY_COMPARE_WITH_TIMEOUT(m_slowFile.arrived(), 1, 15000); // the download is open
        manager.getUrl(QUrl(m_server->base() + QStringLiteral("imagecache/%1/b.txt").arg(kFolder)));
        m_slowFile.open();
        QVERIFY(waitFinished(finished));
        QCOMPARE(readFile(MediaPath::root() + "slow/a.txt"), QByteArray("slow body"));
        QCOMPARE(readFile(MediaPath::root() + QStringLiteral("imagecache/%1/b.txt").arg(kFolder)), QByteArray("second"));
        // A later run ends second: a stray run of its own for b.txt would
        // have ended before it.
        manager.getUrl(QUrl(m_server->base() + QStringLiteral("imagecache/%1/c.txt").arg(kFolder)));
        QVERIFY(waitFinished(finished, 2));
        QCOMPARE(finished.count(), 2);
        QCOMPARE(readFile(MediaPath::root() + QStringLiteral("imagecache/%1/c.txt").arg(kFolder)), QByteArray("marker"));
    }

    void cacheFileFetchesAReference()
    {
        writeFile(m_serverMedia + "/labels/source/logo.png", "logo");
        // The constructor starts the download by itself; the test only listens for its end.
        CacheFile file(QStringLiteral("ravel://labels/source/logo.png"));
        QSignalSpy end(&file, &CacheFile::downloadEnd);
        QVERIFY(end.wait(15000));
        QCOMPARE(readFile(MediaPath::root() + "labels/source/logo.png"), QByteArray("logo"));
    }

    void cacheFileFetchesNothing_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("web address") << "https://example.com/a.png";
        QTest::newRow("parent folder") << "ravel://../outside.png";
        QTest::newRow("deeper parent") << "ravel://labels/../../outside.png";
        QTest::newRow("absolute") << "ravel:///etc/outside.png";
    }

    void cacheFileFetchesNothing()
    {
        QFETCH(QString, reference);
        const int before = m_server->hitsStartingWith("GET ");
        CacheFile file(reference);
        // The end must be signalled from the event loop even when there is nothing to fetch, since
        // a signal sent inside the constructor would be missed here.
        QSignalSpy end(&file, &CacheFile::downloadEnd); // connected after construction
        QVERIFY(end.wait(5000));
        QCOMPARE(end.count(), 1);
        // Counts GET requests for any path, so the reference must be refused before the server is
        // contacted.
        QCOMPARE(m_server->hitsStartingWith("GET "), before);
        QVERIFY(!QFile::exists(QFileInfo(MediaPath::root()).dir().absolutePath() + "/outside.png"));
    }

    void cacheFileFailureWritesNothing()
    {
        CacheFile file(QStringLiteral("ravel://labels/source/none.png"));
        QSignalSpy end(&file, &CacheFile::downloadEnd);
        // downloadEnd comes after a failure too, so it tells that the attempt is over, not that
        // the file is there.
        QVERIFY(end.wait(15000));
        QVERIFY(!QFile::exists(MediaPath::root() + "labels/source/none.png"));
    }

    // The list request has a time limit: a server that never answers ends
    // the run instead of holding it.
    void listRequestTimesOut()
    {
        QSettings s = store();
        s.setValue(QStringLiteral("cacheurl"), m_server->base() + "slowlist/");
        s.sync();
        DownloadManager::setTimeoutMs(300);
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        manager.getAll(); // the server holds its answer until the gate opens
        // Put back as soon as the list request is started: that request must already hold its 300
        // ms, and later tests get the long limit.
        DownloadManager::setTimeoutMs(60000);
        QVERIFY(waitFinished(finished));
        // Frees the server thread still held at the gate. If the check above fails,
        // cleanupTestCase() opens it instead.
        m_slowList.open();
    }

    // The test upload goes to the configured server, reporting progress.
    void testUploadGoesToTheServer()
    {
        const QString picture = TestEnv::root() + "/pictures/test.jpg";
        writeFile(picture, "jpeg");
        QSettings s = store();
        s.setValue(QStringLiteral("ravelurl"), m_server->base());
        s.sync();
        DownloadManager manager;
        QSignalSpy sent(&manager, &DownloadManager::bytesReceivedChanged);
        const int before = m_server->hits("POST /content.php");
        manager.uploadFile(QUrl::fromLocalFile(picture).toString());
        // The server counts the request before it answers, and stores the request under the same
        // lock, so once the count has risen lastRequest() holds this upload.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits("POST /content.php") - before, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() > 0, 15000);
        const httplib::Request upload = m_server->lastRequest();
        QVERIFY(upload.has_file("image"));
        QCOMPARE(QString::fromStdString(upload.get_file_value("image").content), QStringLiteral("jpeg"));
        // The upload is a multipart form: beside the picture, uploadFile() sends this fixed text
        // field.
        QCOMPARE(QString::fromStdString(upload.get_file_value("text").content), QStringLiteral("my text"));
    }

    void clearLocalCopies()
    {
        writeFile(MediaPath::root() + "products/source/a.jpg", "a");
        DownloadManager::clearLocalCopies();
        QVERIFY(!QDir(MediaPath::root()).exists());
        DownloadManager::clearLocalCopies(); // a missing folder is fine
    }
};

RAVEL_TEST_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
