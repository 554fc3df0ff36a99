// Media uploads against the local server's media routes: the existence
// check, the multipart upload, the local copy, names that need encoding or
// escaping, refused uploads and replies that would lead outside the folder.

#include "localserver.h"
#include "common/gate.h"
#include "common/handmadejpeg.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "app/core/sessionstate.h"
#include "sync/networkaccess.h"
#include "sync/raveluploader.h"
#include "tools/devserver/src/media_routes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// The folder part of the upload address, and also the folder under media where the server stores
// the files.
const char *kFolder = "a0b1c2";

QSettings store() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

// Writes a picture into the test's own folder, making missing parent folders, and returns its path
// or an empty string if the file cannot be opened. The file closes on return, so the bytes are on
// disk before the uploader reads them.
QString writeLocal(const QString &name, const QByteArray &content)
{
    const QString path = TestEnv::root() + QStringLiteral("/pictures/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(content);
    return path;
}

// Builds the address through QUrl, so that characters with a meaning in addresses stay part of the
// path: the hash in "front view #2.jpg" becomes %23 and does not start a fragment.
QString fileAddress(const QString &path) { return QUrl::fromLocalFile(path).toString(); }

// A missing file and an empty one both give an empty array, so a comparison proves something only
// when the expected content is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestUploader : public QObject
{
    Q_OBJECT

private:
    QString m_storeDir;
    LocalServer *m_server = nullptr;
    // The server reports parts from its own threads while the test reads them from the main
    // thread, so each access to m_parts takes this lock.
    QMutex m_partsLock;
    std::vector<httplib::MultipartFormData> m_parts;

    QString serverFile(const QString &reference) const
    {
        return m_storeDir + QStringLiteral("/media/") + kFolder + QLatin1Char('/')
               + reference.mid(int(qstrlen(MediaPath::scheme)));
    }

    // init() calls this with the shared server's address before each row, so a test that points it
    // at a server of its own need not restore it.
    void setCacheUrl(const QString &url)
    {
        QSettings s = store();
        s.setValue(QStringLiteral("cacheurl"), url);
        s.sync();
    }

private slots:
    void initTestCase()
    {
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        m_server = new LocalServer;
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        // The callback uses this object and its lock, so cleanupTestCase() removes it before
        // deleting the server.
        devserver::setUploadPartSeen([this](const httplib::MultipartFormData &part) {
            QMutexLocker lock(&m_partsLock);
            m_parts.push_back(part);
        });
        QVERIFY(m_server->start());
    }

    void cleanupTestCase()
    {
        devserver::setUploadPartSeen({});
        delete m_server;
    }

    // The file parts the server has heard of since the test began.
    std::vector<httplib::MultipartFormData> parts()
    {
        // Returns a copy made under the lock, so the caller can look through it while the server
        // goes on adding. Qt Test runs only slots that return void, so this one is not taken for a
        // test although it stands among them.
        QMutexLocker lock(&m_partsLock);
        return m_parts;
    }

    void init()
    {
        // Files stored by an earlier row would be found by the existence check, and the upload
        // under test would not happen.
        QDir(m_storeDir).removeRecursively();
        {
            QMutexLocker lock(&m_partsLock);
            m_parts.clear();
        }
        QDir(MediaPath::root()).removeRecursively();
        setCacheUrl(m_server->base() + QStringLiteral("imagecache/") + kFolder + QLatin1Char('/'));
        // The limit is static and outlives an uploader. unsafeReplyAndTimeOut() lowers it to 300
        // ms, so it is put back here.
        RavelUploader::setTimeoutMs(15000);
    }

    void otherAddressesComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("reference") << "ravel://products/source/a.jpg";
        QTest::newRow("web address") << "https://example.com/a.jpg";
        QTest::newRow("empty") << "";
    }

    void otherAddressesComeBackUnchanged()
    {
        QFETCH(QString, address);
        // An empty prefix matches any request, so an unchanged count means that the server was not
        // contacted at all, not even for the existence check.
        const int before = m_server->hitsStartingWith("");
        RavelUploader uploader;
        QCOMPARE(uploader.uploadFile(address), address);
        QCOMPARE(m_server->hitsStartingWith(""), before);
    }

    // A new file is uploaded and copied into the local media folder; the
    // same content a second time is found by the existence check alone.
    void uploadsThenFindsTheSameContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("jpg") << "shelf.jpg" << "image/jpeg";
        QTest::newRow("png") << "logo.png" << "image/png";
        // With the extension in capitals the part goes out without a content type, and the upload
        // must still succeed.
        QTest::newRow("upper-case JPG") << "CAMERA.JPG" << "";
        // In an address a hash starts a fragment, a question mark a query and a percent sign an
        // escape. Left raw in a request they would cut or change the name, so these rows expect it
        // back letter for letter.
        QTest::newRow("space and hash") << "front view #2.jpg" << "image/jpeg";
        QTest::newRow("percent and query") << "50% off?.png" << "image/png";
        QTest::newRow("non-ASCII") << "café.jpg" << "image/jpeg";
    }

    void uploadsThenFindsTheSameContent()
    {
        QFETCH(QString, name);
        QFETCH(QString, contentType);
        // The name is part of the content, so the rows differ in their bytes and one row's digest
        // cannot match another's.
        const QByteArray content = "picture of " + name.toUtf8();
        const QString local = writeLocal(name, content);
        QVERIFY(!local.isEmpty());

        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        // The server is shared by the whole class and its counter runs on, so the test compares
        // differences instead of totals.
        const int postsBefore = m_server->hitsStartingWith("POST ");
        const QString reference = uploader.uploadFile(fileAddress(local));
        QCOMPARE(reference, QStringLiteral("ravel://products/source/") + name);
        QCOMPARE(m_server->hitsStartingWith("POST ") - postsBefore, 1);
        const std::vector<httplib::MultipartFormData> sent = parts();
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(QString::fromStdString(sent.front().content_type), contentType);
        QCOMPARE(readFile(serverFile(reference)), content);
        QCOMPARE(readFile(MediaPath::root() + QStringLiteral("products/source/") + name), content);

        // Same content again: known already, nothing posted.
        const QString again = uploader.uploadFile(fileAddress(local));
        QCOMPARE(again, reference);
        // Still one post after two uploads: the second reference came from the existence check.
        QCOMPARE(m_server->hitsStartingWith("POST ") - postsBefore, 1);
    }

    // Files past the size sent from memory stream from the disk, through
    // the program's own transport to a server that wants credentials: each
    // is stored whole, with the same digest, and the progress shown reaches
    // the end.
    void largeFilesGoUpWhole_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::newRow("9 MB") << 9;
        QTest::newRow("20 MB") << 20;
        QTest::newRow("60 MB") << 60;
    }

    void largeFilesGoUpWhole()
    {
        QFETCH(int, megabytes);
        // The length is given, so the array is exactly the eight bytes of the PNG signature. They
        // count towards the size: the 9 MB row ends at 9,000,000 bytes in all.
        QByteArray content = QByteArray("\x89PNG\r\n\x1A\n", 8);
        content.reserve(megabytes * 1000 * 1000);
        quint32 seed = quint32(megabytes);
        while (content.size() < megabytes * 1000 * 1000) {
            // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. Seeded
            // with the size, it repeats the same bytes on each run and differs between rows: seed
            // 9 becomes 1341714958, whose top byte is 79. The top byte is used because the low
            // bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            content.append(char(seed >> 24));
        }
        const QString name = QStringLiteral("large-%1.png").arg(megabytes);
        const QString local = writeLocal(name, content);
        QVERIFY(!local.isEmpty());

        const QString storeDir = TestEnv::root() + QStringLiteral("/guarded-store");
        // init() clears only the shared store, so this one is emptied here; otherwise a file from
        // an earlier run would be found and not sent.
        QDir(storeDir).removeRecursively();
        LocalServer guarded;
        const std::string expected = "Basic " + QByteArray("demo:secret").toBase64().toStdString();
        // The last argument decides on each request. True lets the route go on; false ends it,
        // with the 401 answer already filled in.
        devserver::registerMediaRoutes(guarded.http, storeDir, [expected](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("Authorization") == expected)
                return true;
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
            res.set_content("{\"result\":\"error\",\"errormsg\":\"Incorrect username or password\"}", "application/json");
            return false;
        });
        QVERIFY(guarded.start());
        {
            QSettings s = store();
            s.setValue(QStringLiteral("ravelurl"), guarded.base());
            s.sync();
        }
        setCacheUrl(guarded.base() + QStringLiteral("imagecache/") + kFolder + QLatin1Char('/'));
        NetworkAccess::setServerCredentials(QStringLiteral("demo"), QStringLiteral("secret"));
        // A failed check returns from the test at once, so the credentials and the server address
        // are taken back by a guard. Left in place, they would apply to the tests that follow.
        const auto restore = qScopeGuard([] {
            NetworkAccess::setServerCredentials(QString(), QString());
            QSettings s = store();
            s.remove(QStringLiteral("ravelurl"));
            s.sync();
        });

        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QSignalSpy progress(&uploader, &RavelUploader::uploadProgress);
        const QString reference = uploader.uploadFile(fileAddress(local));
        QCOMPARE(reference, QStringLiteral("ravel://products/source/") + name);
        QCOMPARE(uploader.failure(), QString());
        // The path is put together by hand because serverFile() looks in the shared store, not in
        // the guarded one.
        const QString stored = storeDir + QStringLiteral("/media/") + kFolder + QStringLiteral("/products/source/") + name;
        QCOMPARE(QFileInfo(stored).size(), qint64(content.size()));
        QCOMPARE(QCryptographicHash::hash(readFile(stored), QCryptographicHash::Md5),
                 QCryptographicHash::hash(content, QCryptographicHash::Md5));
        QVERIFY(!progress.isEmpty());
        // The count covers the whole request body, and the multipart wrapping adds to the file's
        // bytes, so it may end above the content size. The last report must also have sent equal
        // to total.
        QVERIFY(progress.last().at(0).toLongLong() >= content.size());
        QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
    }

    // An upload the server cannot take tells why; the address stays local.
    void failedUploadTellsWhy()
    {
        LocalServer fake;
        // The existence check says the file is unknown, so the uploader goes on to the post, which
        // is the step under test.
        fake.http.Get(R"(/fileexists/.*)", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{\"result\":\"error\",\"errormsg\":\"File not found\"}", "application/json");
        });
        fake.http.Post(R"(/imagecache/.*)", [](const httplib::Request &, httplib::Response &res) {
            res.status = 507;
            res.set_content("{\"result\":\"error\",\"errormsg\":\"The media folder is full\"}", "application/json");
        });
        QVERIFY(fake.start());
        setCacheUrl(fake.base() + QStringLiteral("imagecache/f/"));
        const QString local = writeLocal(QStringLiteral("full.jpg"), "full");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), fileAddress(local));
        // The reason is the text of the server's own error message, not the bare status 507.
        QCOMPARE(uploader.failure(), QStringLiteral("The media folder is full"));

        // With the server stopped no answer carries a message, so the reason must come from the
        // network layer. Its wording varies, and the test asks only that there is one.
        fake.stop();
        QCOMPARE(uploader.uploadFile(fileAddress(local)), fileAddress(local));
        QVERIFY2(!uploader.failure().isEmpty(), "a server that is gone gives the network's reason");
    }

    // Every answer of the media routes is taken as the type it names.
    void mediaAnswersAreNotSniffed()
    {
        // The bytes are HTML under a .png name, the case where a browser that guesses types could
        // show a page instead of a picture.
        const QString local = writeLocal(QStringLiteral("sniffed.png"), "<html>not a picture</html>");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), QStringLiteral("ravel://products/source/sniffed.png"));
        // The uploader does not hand out response headers, so the test asks the server directly.
        httplib::Client client("127.0.0.1", QUrl(m_server->base()).port());
        const std::string folder = std::string("/imagecache/") + kFolder + "/";
        // Four kinds of answer: the bare folder, a stored file, a missing file and an existence
        // check. The header must be there on error answers as well as on successful ones.
        for (const std::string &path : {folder, folder + "products/source/sniffed.png", folder + "products/source/none.png",
                                        std::string("/fileexists/") + kFolder + "/products/0123456789abcdef0123456789abcdef/1/x.png"}) {
            const auto res = client.Get(path.c_str());
            QVERIFY2(res, path.c_str());
            QCOMPARE(QString::fromStdString(res->get_header_value("X-Content-Type-Options")), QStringLiteral("nosniff"));
        }
    }

    // A double quote in the name cannot end the quoted parameter early.
    void quoteInNameIsEscaped()
    {
        const QString local = writeLocal(QStringLiteral("say \"cheese\".png"), "quoted");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        const QString reference = uploader.uploadFile(fileAddress(local));
        QVERIFY2(reference.startsWith("ravel://products/source/"), qPrintable(reference));
        const std::vector<httplib::MultipartFormData> sent = parts();
        QCOMPARE(int(sent.size()), 1);
        // This is the name as it travelled, with each quote as %22. The stored file is then read
        // back through the returned reference, which shows that the server and the uploader agree
        // on where it went.
        QCOMPARE(QString::fromStdString(sent.front().filename),
                 QStringLiteral("say %22cheese%22.png"));
        QCOMPARE(readFile(serverFile(reference)), QByteArray("quoted"));
        // Line breaks are encoded too, because a raw CR or LF would end the header line in which
        // the parameter stands.
        QCOMPARE(RavelUploader::quotedParameter(QStringLiteral("a\"b\r\nc")), QByteArray("a%22b%0D%0Ac"));
    }

    void captureIsRenamed()
    {
        // The name capture.png is special: the upload goes out under 32 lower-case hex digits with
        // the extension kept. The pattern checks the form and not the value, and uploadName()
        // leaves any other name as it is.
        const QString local = writeLocal(QStringLiteral("capture.png"), "camera frame");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("security"));
        const QString reference = uploader.uploadFile(fileAddress(local));
        QVERIFY2(QRegularExpression(QStringLiteral("^ravel://security/source/[0-9a-f]{32}\\.png$")).match(reference).hasMatch(),
                 qPrintable(reference));
        QCOMPARE(RavelUploader::uploadName(QStringLiteral("other.png")), QStringLiteral("other.png"));
    }

    void missingFileGivesEmptyText()
    {
        RavelUploader uploader;
        const int postsBefore = m_server->hitsStartingWith("POST ");
        // An empty result is different from a refused upload, which gives the address back: here
        // there is no local file that the address could still stand for.
        QCOMPARE(uploader.uploadFile(fileAddress(TestEnv::root() + "/pictures/none.jpg")), QString());
        QCOMPARE(m_server->hitsStartingWith("POST "), postsBefore);
    }

    void existingLocalCopyIsKept()
    {
        const QString local = writeLocal(QStringLiteral("kept.jpg"), "new bytes");
        const QString copy = MediaPath::root() + QStringLiteral("products/source/kept.jpg");
        QDir().mkpath(QFileInfo(copy).absolutePath());
        {
            // The inner block closes the file, so its bytes are on disk before the uploader finds
            // the copy.
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier copy");
        }
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), QStringLiteral("ravel://products/source/kept.jpg"));
        // The upload succeeds and returns its reference, but a file already in the local media
        // folder is not replaced by the new bytes.
        QCOMPARE(readFile(copy), QByteArray("earlier copy"));
    }

    // Refused uploads leave the caller with its local address.
    void refusedUploadReturnsTheAddress()
    {
        const QString local = writeLocal(QStringLiteral("refused.jpg"), "refused");
        RavelUploader uploader;
        // The space and the slash make this a section the server does not take, so the post is
        // refused and the caller keeps an address that still opens the picture.
        uploader.setSection(QStringLiteral("no such/section"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), fileAddress(local));
        QVERIFY(!QFile::exists(MediaPath::root() + QStringLiteral("products/source/refused.jpg")));
    }

    // One user's picture is held while its small copy is decoded: another
    // user's picture upload is answered meanwhile.
    void otherUploadsGoOnWhileAPictureDecodes()
    {
        Gate decoding;
        // The hook runs on the server's thread, just where a picture is decoded. It stops held.jpg
        // alone, so other.png can pass while the first one waits.
        devserver::setPictureDecoding([&decoding](const QString &name) {
            if (name == QLatin1String("held.jpg"))
                decoding.pass();
        });
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "jpg"));
        // -1 means no answer yet and 0 that the request failed without one; anything else is the
        // HTTP status. It is atomic because the upload thread writes it while the test reads it.
        std::atomic<int> heldStatus{-1};
        const int port = QUrl(m_server->base()).port();
        // The client blocks until the server answers, and that waits for the gate, so the held
        // upload needs a thread of its own.
        std::thread held([&heldStatus, port, jpeg] {
            httplib::Client client("127.0.0.1", port);
            const httplib::MultipartFormDataItems items{{"held.jpg", jpeg.toStdString(), "held.jpg", "image/jpeg"}};
            const auto res = client.Post("/imagecache/f1f2f3/products/", items);
            heldStatus = res ? res->status : 0;
        });
        // Opened and joined on every way out of the test.
        const auto release = qScopeGuard([&] {
            // The gate opens before the join, since the upload cannot end while it is held. The
            // hook goes last, when no request can still be using the gate. Without the join,
            // destroying a running std::thread would end the program. After a full run the gate is
            // opened here a second time.
            decoding.open();
            held.join();
            devserver::setPictureDecoding({});
        });
        // The second upload must not start before the first is inside the decoder, or it could
        // finish first and prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return decoding.arrived() == 1; }, 60000));

        picture.fill(Qt::darkBlue);
        // The empty write makes the folder and gives the path; the picture is then saved over it.
        const QString local = writeLocal(QStringLiteral("other.png"), QByteArray());
        QVERIFY(picture.save(local, "png"));
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), QStringLiteral("ravel://products/source/other.png"));
        // The small copy shows that the second picture was decoded too, not just stored, while the
        // first was still held.
        QVERIFY(QFileInfo::exists(m_storeDir + QStringLiteral("/media/") + kFolder + "/products/small/other.png"));
        // Still -1: the first upload has had no answer, so the two really overlapped.
        QCOMPARE(heldStatus.load(), -1);

        decoding.open();
        QVERIFY(QTest::qWaitFor([&] { return heldStatus.load() != -1; }, 60000));
        QCOMPARE(heldStatus.load(), 200);
        // 800 by 600 shrinks by four to 200 by 150.
        QCOMPARE(QImage(m_storeDir + QStringLiteral("/media/f1f2f3/products/small/held.jpg")).size(), QSize(200, 150));
    }

    // Six split-scan pictures of 20 megapixels uploaded at once, each a
    // decode that keeps 120 MB of coefficients: one decodes while the other
    // five wait for the budget, and each gets its small copy.
    void splitScanPicturesDecodeOneAtATime()
    {
        Gate decoding;
        devserver::setPictureDecoding([&decoding](const QString &name) {
            if (name.startsWith(QLatin1String("split-")))
                decoding.pass();
        });
        // 5472 by 3648 is 19,961,856 pixels. With three components and two bytes for each
        // coefficient, that makes the 120 MB named above.
        const std::string jpeg = HandmadeJpeg::sequential(0xC0, 5472, 3648, {{1}, {2}, {3}}).toStdString();
        const int port = QUrl(m_server->base()).port();
        // Each thread writes its own element and the vector does not change size, so no lock is
        // needed. The values are read after the joins.
        std::vector<int> statuses(6, -1);
        std::vector<std::thread> uploads;
        for (int i = 0; i < 6; ++i) {
            uploads.emplace_back([&statuses, i, port, jpeg] {
                httplib::Client client("127.0.0.1", port);
                // The last picture is answered only after the five before it have been decoded, so
                // the client waits up to 300 seconds for its answer.
                client.set_read_timeout(300, 0);
                const std::string name = "split-" + std::to_string(i) + ".jpg";
                const httplib::MultipartFormDataItems items{{name, jpeg, name, "image/jpeg"}};
                const auto res = client.Post("/imagecache/f4f5f6/products/", items);
                statuses[size_t(i)] = res ? res->status : 0;
            });
        }
        // After a full run the thread list is already empty and the loop does nothing; after an
        // early failure it opens the gate and waits for all six.
        const auto release = qScopeGuard([&] {
            decoding.open();
            for (std::thread &t : uploads)
                t.join();
            devserver::setPictureDecoding({});
        });
        // The wait ends in two ways: one picture decoding with the other five in the queue, or a
        // second one in the decoder. The latter lets a broken limit fail at once in the next check
        // instead of after two minutes.
        QVERIFY(QTest::qWaitFor(
            [&] { return decoding.arrived() > 1 || (decoding.arrived() == 1 && devserver::picturesWaitingToDecode() == 5); },
            120000));
        QCOMPARE(decoding.arrived(), 1);

        decoding.open();
        for (std::thread &t : uploads)
            t.join();
        // The threads are joined by now, and joining them again in the guard would throw, so the
        // list is emptied.
        uploads.clear();
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(statuses[size_t(i)], 200);
            // 3648 times 200 divided by 5472 is 133.3, hence a height of 133.
            QCOMPARE(QImage(m_storeDir + QStringLiteral("/media/f4f5f6/products/small/split-%1.jpg").arg(i)).size(),
                     QSize(200, 133));
        }
    }

    // A logout while the existence check waits: the file is not sent for
    // the session that ended, and the address comes back unchanged.
    void logoutDuringTheCheckSendsNothing()
    {
        std::atomic<int> posts{0};
        LocalServer fake;
        Gate check;
        // The check is held at the gate, which gives the timer a moment at which the request is
        // certainly under way.
        fake.http.Get(R"(/fileexists/.*)", [&check](const httplib::Request &, httplib::Response &res) {
            check.pass();
            res.set_content("{\"result\":\"error\",\"errormsg\":\"File not found\"}", "application/json");
        });
        // This route would answer with success, so a file sent by mistake shows up both in the
        // count and as a returned reference.
        fake.http.Post(R"(/imagecache/.*)", [&posts](const httplib::Request &, httplib::Response &res) {
            ++posts;
            res.set_content("{\"result\":\"success\",\"success\":{\"filename\":\"ravel://products/source/a.jpg\"}}",
                            "application/json");
        });
        QVERIFY(fake.start());
        setCacheUrl(fake.base() + QStringLiteral("imagecache/f/"));
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // The timer fires on each turn of the event loop and does nothing until the check has
            // reached the server.
            if (check.arrived() == 0)
                return;
            watch.stop();
            // The session ends before the gate opens, so the answer to the check can only reach an
            // uploader whose session is over.
            SessionState::endSession();
            check.open();
        });
        watch.start(0);

        const QString local = writeLocal(QStringLiteral("a.jpg"), "a");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("products"));
        QCOMPARE(uploader.uploadFile(fileAddress(local)), fileAddress(local));
        // A stopped timer proves that the logout happened during the check. Without this, a run in
        // which the timer did not fire could pass for another reason.
        QVERIFY(!watch.isActive());
        QCOMPARE(posts.load(), 0);
    }

    // Hand-made server answers: a reference that leads outside the media
    // folder gets no local copy, and an answer that never comes times out.
    void unsafeReplyAndTimeOut()
    {
        LocalServer fake;
        Gate slow; // the slow answer comes only after the test
        fake.http.Get(R"(/fileexists/.*)", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{\"result\":\"error\",\"errormsg\":\"File not found\"}", "application/json");
        });
        // The section is the last piece of the upload address, so setSection() picks which of
        // these hand-made answers the uploader gets.
        fake.http.Post("/imagecache/f/escape/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{\"result\":\"success\",\"success\":{\"filename\":\"ravel://../../escaped.jpg\"}}",
                            "application/json");
        });
        fake.http.Post("/imagecache/f/slow/", [&slow](const httplib::Request &, httplib::Response &res) {
            slow.pass();
            res.set_content("{\"result\":\"success\",\"success\":{\"filename\":\"ravel://slow/source/x.jpg\"}}",
                            "application/json");
        });
        QVERIFY(fake.start());
        setCacheUrl(fake.base() + QStringLiteral("imagecache/f/"));

        const QString local = writeLocal(QStringLiteral("escaped.jpg"), "x");
        RavelUploader uploader;
        uploader.setSection(QStringLiteral("escape"));
        // The reference is returned as the server gave it; what must not happen is a write to the
        // place it points to.
        QCOMPARE(uploader.uploadFile(fileAddress(local)), QStringLiteral("ravel://../../escaped.jpg"));
        // Two steps up from the media folder could end in different places depending on how the
        // path is resolved, so several spots above it are checked.
        QVERIFY(!QFile::exists(TestEnv::root() + "/cache/escaped.jpg"));
        QVERIFY(!QFile::exists(TestEnv::root() + "/escaped.jpg"));
        QVERIFY(!QFile::exists(QFileInfo(MediaPath::root()).dir().absolutePath() + "/../escaped.jpg"));

        // Short enough to end the held request quickly. The existence check still has to be
        // answered within it, or the post would not be reached.
        RavelUploader::setTimeoutMs(300);
        uploader.setSection(QStringLiteral("slow"));
        // The server would name the file only once the gate opens; the
        // limit ends the upload first, which keeps the local address.
        QCOMPARE(uploader.uploadFile(fileAddress(local)), fileAddress(local));
    }
};

// As in the updater test, the moc output follows because the Q_OBJECT class is defined in this
// .cpp file.
RAVEL_TEST_MAIN(TestUploader)
#include "tst_uploader.moc"
