// The interface's network access: managers from the factory store what they
// load; bodies under the user's media address land as plain files in the
// local media folder, others under the cache's data folder.

#include "localserver.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "sync/networkaccess.h"
#include "tools/devserver/src/media_routes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest/QtTest>

#include <memory>

namespace {
// Each test sends real HTTP requests through a manager made by the factory to a local server, then
// looks at the files the manager's disk cache left behind. The server and its source files are set
// up once and shared, while the cache folders, the stored "cacheurl" setting and the manager are
// made anew before each test or data row. That setting decides where a body goes: an address below
// it maps to the same relative path in the media folder, another to a ".d" file under data8. Some
// tests only ask the cache for a file name and send nothing.
const char *kFolder = "c0ffee";

// QSettings cannot be copied, so returning it by value relies on C++17 building it directly in the
// caller.
QSettings store() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

// Returns void because QVERIFY leaves by a plain return. A failed open is recorded as a failure
// but ends this helper alone; the caller runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing or unreadable file gives the same empty array as an empty one, so a caller comparing
// two results must first know that one has content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString imageCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ImageCache");
}

QStringList dataFiles()
{
    QStringList files;
    // The search goes into subfolders because the data files lie in folders below data8, not
    // directly in the cache directory.
    QDirIterator it(imageCacheDir(), {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}
} // namespace

class TestNetworkAccess : public QObject
{
    Q_OBJECT

private:
    QString m_storeDir;
    LocalServer *m_server = nullptr;
    // Passed to the factory as the parent of the managers, so it must outlive the use of
    // m_manager.
    std::unique_ptr<QObject> m_owner;
    QNetworkAccessManager *m_manager = nullptr;

    // Built at run time since it contains the server's own address; the trailing slash lets tests
    // append relative paths directly.
    QString cacheUrl() const { return m_server->base() + QStringLiteral("imagecache/") + kFolder + QLatin1Char('/'); }

    RNetworkDiskCache *cache() const { return qobject_cast<RNetworkDiskCache *>(m_manager->cache()); }

    // GETs an address through the manager; returns the body. Without
    // compression the answer carries its length, and small text bodies are
    // kept in memory while they arrive.
    QByteArray fetch(const QString &address, bool *fromCache = nullptr, bool compressed = true)
    {
        QNetworkRequest request{QUrl(address)};
        // Setting this header by hand also turns off Qt's automatic decompression, so the body is
        // read exactly as sent.
        if (!compressed)
            request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply *reply = m_manager->get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy sees only signals sent after it was made, so a reply already finished is tested
        // first; waiting for it would use up the 15 seconds. On a timeout fromCache stays
        // untouched.
        if (!reply->isFinished() && !done.wait(15000))
            return QByteArray("<timed out>");
        const QByteArray body = reply->readAll();
        if (fromCache)
            *fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        reply->deleteLater();
        return body;
    }

private slots:
    void initTestCase()
    {
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        const QString media = m_storeDir + QStringLiteral("/media/") + kFolder;
        // The length is given because the content is binary: 2 marker bytes and 11 characters make
        // 13. The space after \xd8 ends the hex escape.
        writeFile(media + "/products/source/a.jpg", QByteArray("\xff\xd8 jpeg bytes", 13));
        writeFile(media + "/notes/source/readme.txt", "plain text, kept exactly as sent\n");
        m_server = new LocalServer;
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        m_server->http.Get("/other/pic.png", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("png body", "image/png");
        });
        m_server->http.Get("/other/big.txt", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(4 * 1024 * 1024, 't'), "text/plain");
        });
        m_server->http.Get("/other/small.js", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("var x = 1;", "application/javascript");
        });
        // A failure here makes Qt Test skip all the test functions, so they can count on a running
        // server.
        QVERIFY(m_server->start());
    }

    void cleanupTestCase()
    {
        m_owner.reset();
        delete m_server;
    }

    void init()
    {
        // Emptied before the factory runs, because the folders are expected to exist once it has
        // made a manager; removing them afterwards would take them away again.
        QDir(MediaPath::root()).removeRecursively();
        QDir(imageCacheDir()).removeRecursively();
        QSettings s = store();
        s.setValue(QStringLiteral("cacheurl"), cacheUrl());
        // Written out before the manager is made, so its cache finds this run's address.
        s.sync();
        m_owner = std::make_unique<QObject>();
        RavelNetworkAccessManagerFactory factory;
        m_manager = factory.create(m_owner.get());
    }

    void factoryMakesCachingManagers()
    {
        QVERIFY(qobject_cast<RavelNetworkAccessManager *>(m_manager));
        QVERIFY(cache());
        QCOMPARE(cache()->cacheDirectory(), imageCacheDir() + QLatin1Char('/'));
        // 500 MiB: 500 * 1024 * 1024 = 524,288,000.
        QCOMPARE(cache()->maximumCacheSize(), qint64(524288000));
        QCOMPARE(cache()->mediaDirectory(), MediaPath::root());
        QVERIFY(QDir(imageCacheDir() + "/prepared").exists());
        QVERIFY(QDir(imageCacheDir() + "/data8/f").exists());
        QVERIFY(QDir(MediaPath::root()).exists());
        // Each call gives a manager of its own with a cache of its own.
        RavelNetworkAccessManagerFactory factory;
        QNetworkAccessManager *second = factory.create(m_owner.get());
        QVERIFY(second != m_manager);
        QVERIFY(second->cache() != m_manager->cache());
    }

    // Media bodies are stored as they arrived, whatever path the cache
    // took while they came in (memory for small text, a file otherwise).
    void mediaBodiesLandInTheMediaFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("image") << "products/source/a.jpg" << false;
        QTest::newRow("small text with its length") << "notes/source/readme.txt" << false;
        // By default Qt offers to accept compression and unpacks the answer itself, so both the
        // body read and the stored file must equal the original.
        QTest::newRow("small text compressed") << "notes/source/readme.txt" << true;
    }

    void mediaBodiesLandInTheMediaFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, compressed);
        const QByteArray expected = readFile(m_storeDir + "/media/" + kFolder + "/" + path);
        // Without this, a missing source file would compare equal to a missing stored one.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(fetch(cacheUrl() + path, nullptr, compressed), expected);
        // The address up to and including the folder name is dropped:
        // imagecache/c0ffee/products/source/a.jpg becomes products/source/a.jpg below the media
        // root.
        QCOMPARE(readFile(MediaPath::root() + path), expected);
    }

    void earlierMediaFileIsReplaced()
    {
        // Planted after init() emptied the folder, so the fetch meets an existing file of 5 bytes
        // and must leave the 13 new ones.
        writeFile(MediaPath::root() + "products/source/a.jpg", "stale");
        const QByteArray body = fetch(cacheUrl() + "products/source/a.jpg");
        QCOMPARE(readFile(MediaPath::root() + "products/source/a.jpg"), body);
    }

    void otherBodiesLandInTheDataFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::newRow("image") << "other/pic.png" << 8;
        QTest::newRow("script kept in memory") << "other/small.js" << 10;
        QTest::newRow("large text") << "other/big.txt" << 4 * 1024 * 1024;
    }

    void otherBodiesLandInTheDataFolder()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        const QUrl url(m_server->base() + path);
        const QByteArray body = fetch(url.toString(), nullptr, false);
        QCOMPARE(body.size(), size);
        const QString file = cache()->cacheFileName(url);
        QVERIFY2(file.startsWith(imageCacheDir() + "/data8/") && file.endsWith(".d"), qPrintable(file));
        // The data file is the bare body, with no meta data in front and no compression added.
        QCOMPARE(readFile(file), body);
    }

    void queryStaysInTheMediaPath()
    {
        const QByteArray body = fetch(cacheUrl() + "products/source/a.jpg?v=2");
        QVERIFY(!body.isEmpty());
        // The query is part of the file name, so a.jpg?v=2 and a.jpg are separate files.
        QCOMPARE(readFile(MediaPath::root() + "products/source/a.jpg?v=2"), body);
    }

    void namesThatWouldLeaveTheMediaFolder_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::newRow("parent") << "../outside.png";
        // The first ".." only leaves products; the second leaves the media folder.
        QTest::newRow("deeper parent") << "products/../../outside.png";
        // %2E is an encoded dot, so this is the row above in disguise: a check on the undecoded
        // text would miss it.
        QTest::newRow("encoded dots") << "products/%2E%2E/%2E%2E/outside.png";
        QTest::newRow("the list itself") << "";
    }

    void namesThatWouldLeaveTheMediaFolder()
    {
        QFETCH(QString, rest);
        const QString file = cache()->cacheFileName(QUrl(cacheUrl() + rest));
        QVERIFY2(file.startsWith(imageCacheDir() + "/data8/") && file.endsWith(".d"), qPrintable(file));
    }

    void withoutCacheUrlEverythingIsOrdinary()
    {
        QSettings s = store();
        // The manager already exists, so the cache has to follow a setting changed later. Every
        // string starts with the empty one, so an unset address must not be used as a prefix, or
        // everything would count as media.
        s.setValue(QStringLiteral("cacheurl"), QString());
        s.sync();
        const QString file = cache()->cacheFileName(QUrl(cacheUrl() + "products/source/a.jpg"));
        QVERIFY2(file.startsWith(imageCacheDir() + "/data8/"), qPrintable(file));
        QCOMPARE(cache()->cacheFileName(QUrl()), QString());
    }

    // Nothing written here carries meta data, so nothing is answered from
    // the cache: a second request goes to the network again.
    void everyRequestGoesToTheNetwork()
    {
        const QString path = QStringLiteral("GET /imagecache/%1/products/source/a.jpg").arg(kFolder);
        // The server lives through all tests and its counts carry on, so only the difference is
        // compared.
        const int before = m_server->hits(path);
        bool fromCache = true;
        fetch(cacheUrl() + "products/source/a.jpg", &fromCache);
        QVERIFY(!fromCache);
        // Set back to true so that the check passes only if fetch() really writes false.
        fromCache = true;
        fetch(cacheUrl() + "products/source/a.jpg", &fromCache);
        QVERIFY(!fromCache);
        QCOMPARE(m_server->hits(path) - before, 2);
        QVERIFY(!cache()->metaData(QUrl(cacheUrl() + "products/source/a.jpg")).isValid());
    }

    void clearKeepsMediaFiles()
    {
        fetch(m_server->base() + "other/pic.png");
        fetch(cacheUrl() + "products/source/a.jpg");
        // Shows there was something to clear; otherwise the empty list below would prove nothing.
        QVERIFY(!dataFiles().isEmpty());
        cache()->clear();
        QVERIFY(dataFiles().isEmpty());
        QVERIFY(QFile::exists(MediaPath::root() + "products/source/a.jpg"));
        // remove() never deletes a media file either.
        QVERIFY(!cache()->remove(QUrl(cacheUrl() + "products/source/a.jpg")));
        QVERIFY(QFile::exists(MediaPath::root() + "products/source/a.jpg"));
    }
};

RAVEL_TEST_MAIN(TestNetworkAccess)
#include "tst_networkaccess.moc"
