// Pictures shown through the bounded decoder: decoded at the size shown,
// refused (a placeholder, never decoded) when too large or implausible,
// and a page's picture element costs the process little whatever it shows,
// also when the picture is only on a server.

#include "app/core/mediapath.h"
#include "app/core/picturegate.h"
#include "app/qmltypes.h"
#include "common/craftedpictures.h"
#include "common/loopbackhttp.h"
#include "media/picturegate/hiddenjpegs.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <mutex>

// A loopback server of pictures that stall, trickle, never end, or are
// good: "/stall/<n>" answers its headers and then nothing, "/trickle/<n>"
// a byte every 50 ms, "/endless/<n>" a JPEG's head then zeros at full
// speed (to 1 GiB, far past the gate's bounds); "/good/<n>", and any of
// them once healed, the picture `good`.
struct PictureServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> released{false};
    std::atomic<bool> healed{false};
    std::function<void()> onChunk; // after each chunk of an endless body

    PictureServer(const QByteArray &good, const QByteArray &head)
    {
        const std::string picture = good.toStdString();
        const std::string start = head.toStdString();
        server.Get(R"(/(\w+)/(\d+))", [=](const httplib::Request &req, httplib::Response &res) {
            const std::string kind = req.matches[1];
            if (kind == "good" || healed) {
                res.set_content(picture, "image/jpeg");
                return;
            }
            res.set_chunked_content_provider("image/jpeg", [=](size_t offset, httplib::DataSink &sink) {
                if (kind == "stall") {
                    while (!released)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return false;
                }
                if (kind == "trickle") {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return !released && sink.write(picture.data() + offset % picture.size(), 1);
                }
                static const std::string zeros(64 * 1024, '\0');
                const std::string &chunk = offset == 0 ? start : zeros;
                // (cut at 1 GiB, so that a gate that fails costs a bounded test)
                if (released || offset > (size_t(1) << 30) || !sink.write(chunk.data(), chunk.size()))
                    return false;
                if (onChunk)
                    onChunk();
                return true;
            });
        });
        port = serveOnLoopback(server, thread);
    }
    ~PictureServer()
    {
        released = true;
        stopServing(server, thread);
    }
    QString address(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
};

namespace {

// Files whose headers hide what their reader inflates or decodes: a
// 64 x 64 PNG with `chunks` compressed texts of 7.9 MB each (8 KB in the
// file; the reader keeps up to 8 MB of each), and an icon file whose
// directory claims 256 x 256 holding a PNG of `edge` square. Made once.
QByteArray wordyPng(int chunks)
{
    static QHash<int, QByteArray> made;
    if (!made.contains(chunks))
        made.insert(chunks, CraftedPictures::pngWithCompressedText(64, 64, chunks, 7900 * 1000));
    return made.value(chunks);
}

QByteArray iconOfPng(int edge)
{
    static QHash<int, QByteArray> made;
    if (!made.contains(edge))
        made.insert(edge, CraftedPictures::iconHolding(CraftedPictures::plainPng(edge, edge, 8, 6)));
    return made.value(edge);
}

} // namespace

class TestPictureGate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_photo;       // 4000 x 3000, progressive
    QString m_huge;        // claims 60,000 x 60,000, progressive
    QString m_hugePng;     // claims 60,000 x 60,000
    QString m_tiny;        // a few hundred bytes claiming 7,000 x 7,000
    QString m_small;       // 640 x 480 baseline

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // A component of `element` (an element showing `picture`) in `engine`.
    QObject *make(QQmlEngine &engine, const QString &picture, const QString &element)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick 2.7; import com.merovant.ravel 1.0; Item { property string picture: \"%1\"; %2 }")
                              .arg(picture, element)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/UI/desktop/picturetest.qml")));
        QObject *root = component.create();
        if (!root)
            qWarning() << component.errorString();
        return root;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_photo = write("photo.jpg", CraftedPictures::progressiveJpeg(CraftedPictures::photo(4000, 3000)));
        m_huge = write("huge.jpg", CraftedPictures::progressiveJpegClaiming(60000, 60000));
        m_hugePng = write("huge.png", CraftedPictures::pngClaiming(60000, 60000));
        m_tiny = write("tiny.jpg", CraftedPictures::jpegClaiming(7000, 7000));
        m_small = write("small.jpg", CraftedPictures::encoded(CraftedPictures::noise(640, 480), "jpg"));
        for (const QString &p : {m_photo, m_huge, m_hugePng, m_tiny, m_small})
            QVERIFY(!p.isEmpty());
        // the fetches' temporary files, apart
        QVERIFY(QDir().mkpath(m_dir.filePath("tmp")));
        qputenv("TMPDIR", m_dir.filePath("tmp").toUtf8());
        registerModelQmlTypes();
    }

    void cleanup() { PictureGate::setStallBound(0); }

    void judged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("progressive");
        QTest::newRow("progressive photo") << "photo.jpg" << true << true;
        QTest::newRow("progressive 60,000 square") << "huge.jpg" << false << true;
        QTest::newRow("png 60,000 square") << "huge.png" << false << false;
        QTest::newRow("tiny file claiming 49 MP") << "tiny.jpg" << false << false;
        QTest::newRow("baseline") << "small.jpg" << true << false;
    }

    void judged()
    {
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QFETCH(bool, progressive);
        const PictureGate::Judgement j = PictureGate::judge(m_dir.filePath(file), QSize(200, 200));
        QCOMPARE(j.refusal.isEmpty(), shown);
        QCOMPARE(j.progressive, progressive);
        bool refused = false;
        const QImage image = PictureGate::load(m_dir.filePath(file), QSize(200, 200), &refused);
        QCOMPARE(refused, !shown);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= 200 && image.height() <= 200);
        if (shown)
            QCOMPARE(qMax(image.width(), image.height()), 200);
    }

    // A picture whose element asks no size decodes within the shown bound.
    void unsizedIsBounded()
    {
        const QImage image = PictureGate::load(m_photo, QSize());
        QCOMPARE(image.size(), QSize(PictureGate::kShownBound, PictureGate::kShownBound * 3 / 4));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("gated");
        QTest::newRow("local file") << QUrl::fromLocalFile("/tmp/a b%25.jpg").toString() << true;
        QTest::newRow("server") << "https://example.test/imagecache/x/source/a.jpg" << true;
        QTest::newRow("plain server") << "http://127.0.0.1:8/a.jpg" << true;
        QTest::newRow("resource") << "qrc:/images/clear.png" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, gated);
        const QString shown = PictureGate::Addresses().address(address);
        QCOMPARE(shown.startsWith("image://ravel/"), gated);
        if (gated)
            QCOMPARE(PictureGate::addressOfId(shown.mid(14)), address);
        else
            QCOMPARE(shown, address);
    }

    // A list, card or row shows the small copy of a picture the media
    // folder holds, and any other picture as it is.
    void smallCopies_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("shown");
        const QString source = MediaPath::root() + "products/source/a b.jpg";
        const QString small = MediaPath::root() + "products/small/a b.jpg";
        QTest::newRow("media folder") << QUrl::fromLocalFile(source).toString() << QUrl::fromLocalFile(small).toString();
        QTest::newRow("reference") << "ravel://products/source/a b.jpg" << QUrl::fromLocalFile(small).toString();
        const QString picked = QUrl::fromLocalFile(m_dir.filePath("photo.jpg")).toString();
        QTest::newRow("picked file") << picked << picked;
        QTest::newRow("none") << "" << "";
    }

    void smallCopies()
    {
        QFETCH(QString, picture);
        QFETCH(QString, shown);
        for (const char *folder : {"products/source/", "products/small/"}) {
            QVERIFY(QDir().mkpath(MediaPath::root() + folder));
            QFile::remove(MediaPath::root() + folder + "a b.jpg");
            QVERIFY(QFile::copy(m_small, MediaPath::root() + folder + "a b.jpg"));
        }
        const QString address = PictureGate::Addresses().small(picture);
        QCOMPARE(address.isEmpty() ? QString() : PictureGate::addressOfId(address.mid(14)), shown);
    }

    // The program's picture elements, as a page places them: a list cell,
    // a card, a rounded template picture, and a full-width details picture.
    void elementPeak_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("budgetMb");
        const QString cell = "Image { width: 80; height: 80; sourceSize: Qt.size(width, height); source: Pictures.address(picture) }";
        const QString details = "Image { width: 1200; sourceSize.width: width; source: Pictures.address(picture) }";
        const QString rounded = "RoundedImage { width: 600; height: 400; source: picture }";
        const QString unsized = "Image { source: Pictures.address(picture) }";
        for (const QString &f : {QStringLiteral("huge.jpg"), QStringLiteral("huge.png"), QStringLiteral("tiny.jpg")}) {
            QTest::newRow(qPrintable(f + " cell")) << f << cell << 64;
            QTest::newRow(qPrintable(f + " details")) << f << details << 64;
            QTest::newRow(qPrintable(f + " rounded")) << f << rounded << 64;
            QTest::newRow(qPrintable(f + " unsized")) << f << unsized << 64;
        }
        // a 12 MP progressive photo keeps its coefficients (72 MB) while it
        // decodes; what stays is the shown size
        QTest::newRow("photo cell") << "photo.jpg" << cell << 120;
        QTest::newRow("photo details") << "photo.jpg" << details << 120;
    }

    void elementPeak()
    {
        QFETCH(QString, file);
        QFETCH(QString, element);
        QFETCH(int, budgetMb);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        const QString picture = QUrl::fromLocalFile(m_dir.filePath(file)).toString();
        component.setData(QStringLiteral("import QtQuick 2.7; import com.merovant.ravel 1.0; Item { property string picture: \"%1\"; %2 }")
                              .arg(picture, element)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/UI/desktop/picturetest.qml")));
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject *image = root->findChildren<QQuickItem *>().value(0);
        QVERIFY(image);
        // a RoundedImage holds its Image inside
        const auto images = root->findChildren<QQuickItem *>();
        QObject *shown = nullptr;
        for (QObject *o : images) {
            if (o->inherits("QQuickImage"))
                shown = o;
        }
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(shown->property("status").toInt() == 1, 120000);
        const QSize decoded = shown->property("implicitWidth").toInt() > 0
                                  ? QSize(shown->property("implicitWidth").toInt(), shown->property("implicitHeight").toInt())
                                  : QSize();
        QVERIFY(decoded.width() <= PictureGate::kShownBound && decoded.height() <= PictureGate::kShownBound);
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
    }

    // A picture only on a server is fetched into a file, judged and decoded
    // like a local one; what the server does not have is an error.
    void fromServer_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status"); // Image.Ready 1, Image.Error 3
        QTest::addColumn<bool>("photo"); // false: the placeholder
        QTest::newRow("progressive 60,000 square") << "huge.jpg" << 1 << false;
        QTest::newRow("tiny file claiming 49 MP") << "tiny.jpg" << 1 << false;
        QTest::newRow("progressive photo") << "photo.jpg" << 1 << true;
        QTest::newRow("not on the server") << "missing.jpg" << 3 << false;
    }

    void fromServer()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(bool, photo);
        httplib::Server server;
        server.Get(R"(/pictures/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            QFile f(m_dir.filePath(QString::fromStdString(req.matches[1])));
            if (!f.open(QIODevice::ReadOnly)) {
                res.status = 404;
                return;
            }
            const QByteArray bytes = f.readAll();
            res.set_content(bytes.constData(), size_t(bytes.size()), "image/jpeg");
        });
        std::thread thread;
        const int port = serveOnLoopback(server, thread);
        QVERIFY(port > 0);
        const QString picture = QStringLiteral("http://127.0.0.1:%1/pictures/%2").arg(port).arg(file);
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        {
            QQmlEngine engine;
            QScopedPointer<QObject> root(make(engine, picture,
                "Image { width: 200; height: 200; sourceSize: Qt.size(width, height); source: Pictures.address(picture) }"));
            QVERIFY(root);
            QObject *image = root->findChildren<QQuickItem *>().value(0);
            QVERIFY(image);
            QVERIFY(image->property("source").toString().startsWith("image://ravel/"));
            QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() != 2, 120000); // not Image.Loading
            QCOMPARE(image->property("status").toInt(), status);
            const QSize decoded(image->property("implicitWidth").toInt(), image->property("implicitHeight").toInt());
            if (photo)
                QCOMPARE(decoded, QSize(200, 150));
            else if (status == 1)
                QVERIFY(decoded.width() <= 64 && decoded.height() <= 64);
            const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
            qInfo("%s: peak grew %lld MB", qPrintable(file), grewMb);
            if (!photo && CraftedPictures::peaksMeasureTheProgram())
                QVERIFY2(grewMb < 64, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
        }
        stopServing(server, thread);
    }

    // A picture element that goes while its picture is still arriving stops
    // the fetch: the server sees the connection closed.
    void fetchStopsWithItsElement()
    {
        std::atomic<bool> started{false};
        std::atomic<bool> abandoned{false};
        std::atomic<bool> released{false};
        QFile photo(m_photo);
        QVERIFY(photo.open(QIODevice::ReadOnly));
        const std::string head = photo.read(4096).toStdString();
        httplib::Server server;
        server.Get("/slow.jpg", [&](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("image/jpeg", [&](size_t offset, httplib::DataSink &sink) {
                const std::string chunk = offset == 0 ? head : std::string(1024, '\0');
                started = true;
                if (released)
                    return false;
                if (!sink.write(chunk.data(), chunk.size())) {
                    abandoned = true;
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return true;
            });
        });
        std::thread thread;
        const int port = serveOnLoopback(server, thread);
        QVERIFY(port > 0);
        {
            QQmlEngine engine;
            QScopedPointer<QObject> root(make(engine, QStringLiteral("http://127.0.0.1:%1/slow.jpg").arg(port),
                "Image { width: 200; height: 200; sourceSize: Qt.size(width, height); source: Pictures.address(picture) }"));
            QVERIFY(root);
            QObject *image = root->findChildren<QQuickItem *>().value(0);
            QVERIFY(image);
            QTRY_VERIFY_WITH_TIMEOUT(started, 30000);
            QCOMPARE(image->property("status").toInt(), 2); // Image.Loading
            root.reset();
            QTRY_VERIFY_WITH_TIMEOUT(abandoned, 30000);
        }
        released = true;
        stopServing(server, thread);
    }

    // A picture whose element went before its decode began is never
    // decoded: a list scrolled past its rows does not hold up the rows
    // shown. Both decoders are held in two pipes' opening while a photo is
    // asked for and cancelled.
    void cancelledDecodeNeverRuns()
    {
        QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
        const QString pipes[] = {m_dir.filePath("held1.jpg"), m_dir.filePath("held2.jpg")};
        for (const QString &pipe : pipes)
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        PictureGate::Provider provider;
        auto ask = [&](const QString &path) {
            return std::unique_ptr<QQuickImageResponse>(provider.requestImageResponse(
                PictureGate::idOf(QUrl::fromLocalFile(path).toString()), QSize(400, 300)));
        };
        auto held1 = ask(pipes[0]);
        auto held2 = ask(pipes[1]);
        auto photo = ask(m_photo);
        auto shown = ask(m_photo);
        photo->cancel();
        QCOMPARE(PictureGate::decodesInFlight(), 4);
        for (const QString &pipe : pipes) { // the held decoders read an empty file
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
        QCOMPARE(photo->errorString(), QStringLiteral("cancelled"));
        QScopedPointer<QQuickTextureFactory> none(photo->textureFactory());
        QVERIFY(!none || none->image().isNull());
        QCOMPARE(shown->errorString(), QString());
        QScopedPointer<QQuickTextureFactory> decoded(shown->textureFactory());
        QVERIFY(decoded);
        QCOMPARE(decoded->image().size(), QSize(400, 300));
        for (const auto *held : {held1.get(), held2.get()})
            QCOMPARE(held->errorString(), QString()); // the placeholder
    }

    // A server picture that stalls or trickles ends as an error within the
    // stall bound, and is fetched again when it is shown again.
    void stalledFetchEnds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("stalled") << "/stall/1";
        QTest::newRow("a byte every 50 ms") << "/trickle/1";
    }

    void stalledFetchEnds()
    {
        QFETCH(QString, path);
        PictureGate::setStallBound(1000);
        QFile small(m_small);
        QVERIFY(small.open(QIODevice::ReadOnly));
        PictureServer server(small.readAll(), QByteArray());
        QVERIFY(server.port > 0);
        const QString card = "Image { width: 200; height: 200; sourceSize: Qt.size(width, height); source: Pictures.address(picture) }";
        QQmlEngine engine;
        QScopedPointer<QObject> root(make(engine, server.address(path), card));
        QVERIFY(root);
        QObject *image = root->findChildren<QQuickItem *>().value(0);
        QVERIFY(image);
        QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() != 2, 60000); // not Image.Loading
        QCOMPARE(image->property("status").toInt(), 3);                           // Image.Error
        // the page shown again, the server well again
        server.healed = true;
        root.reset();
        root.reset(make(engine, server.address(path), card));
        QVERIFY(root);
        image = root->findChildren<QQuickItem *>().value(0);
        QVERIFY(image);
        QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() != 2, 60000);
        QCOMPARE(image->property("status").toInt(), 1);
        QCOMPARE(QSize(image->property("implicitWidth").toInt(), image->property("implicitHeight").toInt()), QSize(200, 150));
    }

    // Seven stalled pictures on a page hold back no good one after them: it
    // shows while they are still loading.
    void stalledFetchesHoldNoOther()
    {
        PictureGate::setStallBound(20000);
        QFile small(m_small);
        QVERIFY(small.open(QIODevice::ReadOnly));
        PictureServer server(small.readAll(), QByteArray());
        QVERIFY(server.port > 0);
        QString images;
        for (int n = 1; n <= 8; ++n)
            images += QStringLiteral("Image { width: 80; height: 80; sourceSize: Qt.size(width, height); "
                                     "source: Pictures.address(\"%1\") }\n")
                          .arg(server.address(n < 8 ? QStringLiteral("/stall/%1").arg(n) : QStringLiteral("/good/8")));
        QQmlEngine engine;
        QScopedPointer<QObject> root(make(engine, QString(), "Column { " + images + " }"));
        QVERIFY(root);
        QList<QQuickItem *> shown;
        for (QQuickItem *i : root->findChildren<QQuickItem *>())
            if (i->inherits("QQuickImage"))
                shown.append(i);
        QCOMPARE(shown.size(), 8);
        QTRY_VERIFY_WITH_TIMEOUT(shown.last()->property("status").toInt() != 2, 60000);
        QCOMPARE(shown.last()->property("status").toInt(), 1);
        for (int n = 0; n < 7; ++n)
            QCOMPARE(shown[n]->property("status").toInt(), 2); // still Image.Loading
        server.released = true;
    }

    // A body that never ends, at full speed: the process grows little, and
    // the fetches' temporary files stay within their bounds, one by one and
    // together.
    void endlessBody_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bound"); // of the temporary files together
        QTest::newRow("one") << 1 << PictureGate::kMaxDecodeBytes;
        QTest::newRow("three at once") << 3 << PictureGate::kMaxHeldBytes;
    }

    void endlessBody()
    {
        QFETCH(int, count);
        QFETCH(qint64, bound);
        QFile photo(m_photo);
        QVERIFY(photo.open(QIODevice::ReadOnly));
        PictureServer server(QByteArray(), photo.read(4096));
        QVERIFY(server.port > 0);
        // the temporary files' total, looked at every 4 MB the server sends
        std::mutex lock;
        qint64 most = 0;
        int chunks = 0;
        const QDir tmp(m_dir.filePath("tmp"));
        server.onChunk = [&] {
            std::lock_guard<std::mutex> guard(lock);
            if (++chunks % 64)
                return;
            qint64 total = 0;
            for (const QFileInfo &f : tmp.entryInfoList({"ravel-picture-*"}, QDir::Files))
                total += f.size();
            most = qMax(most, total);
        };
        QString images;
        for (int n = 1; n <= count; ++n)
            images += QStringLiteral("Image { width: 80; height: 80; sourceSize: Qt.size(width, height); "
                                     "source: Pictures.address(\"%1\") }\n")
                          .arg(server.address(QStringLiteral("/endless/%1").arg(n)));
        QQmlEngine engine;
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        QScopedPointer<QObject> root(make(engine, QString(), "Column { " + images + " }"));
        QVERIFY(root);
        QList<QQuickItem *> shown;
        for (QQuickItem *i : root->findChildren<QQuickItem *>())
            if (i->inherits("QQuickImage"))
                shown.append(i);
        QCOMPARE(shown.size(), count);
        for (QQuickItem *i : shown)
            QTRY_VERIFY_WITH_TIMEOUT(i->property("status").toInt() != 2, 300000);
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        server.onChunk = nullptr;
        root.reset();
        qInfo("peak grew %lld MB; the temporary files held at most %lld MB", grewMb, most >> 20);
        QVERIFY2(most <= bound + (8 << 20), qPrintable(QStringLiteral("%1 MB").arg(most >> 20)));
        if (CraftedPictures::peaksMeasureTheProgram())
            QVERIFY2(grewMb < 64, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
    }

    // JPEGs a decoder reads whole though their first look says otherwise
    // are judged by what the decode keeps: shown at no more than that
    // cost, and two at once within the gate's budget; or refused.
    void hiddenCosts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        HiddenJpegs::Shape split;
        split.splitScans = true;
        QTest::newRow("48 MP, a scan per component of 3") << HiddenJpegs::jpeg(split) << true;
        HiddenJpegs::Shape cmyk = split;
        cmyk.components = 4;
        cmyk.width = 6000;
        cmyk.height = 4000;
        QTest::newRow("24 MP, a scan per component of 4") << HiddenJpegs::jpeg(cmyk) << true;
        HiddenJpegs::Shape arithmetic = split;
        arithmetic.arithmetic = true;
        QTest::newRow("48 MP arithmetic, a scan per component of 3") << HiddenJpegs::jpeg(arithmetic) << true;
        HiddenJpegs::Shape exif;
        exif.progressive = true;
        exif.metadataBytes = 1100 * 1000;
        QTest::newRow("48 MP progressive behind 1.1 MB of EXIF") << HiddenJpegs::jpeg(exif) << true;
        HiddenJpegs::Shape bare;
        bare.arithmetic = true;
        bare.width = 8660;
        bare.height = 5773;
        bare.dataBytes = 60 * 1000;
        QTest::newRow("60 KB arithmetic claiming 50 MP") << HiddenJpegs::jpeg(bare) << false;
        for (int chunks : {10, 50, 200})
            QTest::addRow("PNG of 64 square with %d texts of 8 MB", chunks) << wordyPng(chunks) << false;
        QTest::newRow("PNG with 2 texts of 1 MB")
            << CraftedPictures::pngWithCompressedText(1980, 980, 2, 1000 * 1000) << true;
        QImage profiled = CraftedPictures::noise(1980, 980);
        profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QByteArray withProfile = CraftedPictures::encoded(profiled, "png");
        QVERIFY(withProfile.contains("iCCP"));
        QTest::newRow("PNG with a colour profile") << withProfile << true;
        for (int edge : {10000, 20000})
            QTest::addRow("icon claiming 256 square holding a PNG of %d square", edge) << iconOfPng(edge) << false;
        QTest::newRow("icon of a PNG of 64 square, then one of 10,000 square")
            << CraftedPictures::iconHolding(QList<QByteArray>{CraftedPictures::plainPng(64, 64, 8, 6), iconOfPng(10000).mid(22)}) << false;
        QTest::newRow("icon holding a PNG with 10 texts of 8 MB") << CraftedPictures::iconHolding(wordyPng(10)) << false;
        QTest::newRow("icon holding a PNG of 1,980 x 980")
            << CraftedPictures::iconHolding(CraftedPictures::plainPng(1980, 980, 8, 6)) << true;
    }

    // The size a picture was stored at, as the label and template builders
    // ask it on the window's thread: from its headers, inflating and
    // decoding nothing; an icon's, of the image its reader decodes.
    void storedSizeFromHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PNG with 50 texts of 8 MB") << wordyPng(50) << QSize(64, 64);
        QTest::newRow("icon holding a PNG of 10,000 square") << iconOfPng(10000) << QSize(10000, 10000);
        QTest::newRow("icon holding a PNG of 20,000 square") << iconOfPng(20000) << QSize(20000, 20000);
        QTest::newRow("photo") << CraftedPictures::encoded(CraftedPictures::noise(640, 480), "jpg") << QSize(640, 480);
        QTest::newRow("icon of a 48 square bitmap") << CraftedPictures::encoded(CraftedPictures::noise(48, 48), "ico")
                                                    << QSize(48, 48);
    }

    void storedSizeFromHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        static int row = 0;
        const QString path = write(QStringLiteral("stored-%1.jpg").arg(++row), bytes);
        QVERIFY(!path.isEmpty());
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        QString why;
        QCOMPARE(PictureGate::storedSize(QUrl::fromLocalFile(path).toString(), &why), size);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        if (CraftedPictures::peaksMeasureTheProgram())
            QVERIFY2(grewMb < 16, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
        // what shows is a picture of that size, or the placeholder of one refused
        bool refused = true;
        const QImage shown = PictureGate::load(path, QSize(), &refused);
        if (!refused)
            QCOMPARE(shown.size(), size);
        else
            QVERIFY(qint64(size.width()) * size.height() > PictureGate::kMaxPixels || bytes.contains("zTXt"));
    }

    void hiddenCosts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        // names of the row's own: the engines' picture cache keeps what
        // shows by its address
        static int row = 0;
        ++row;
        const QString one = write(QStringLiteral("hidden-%1a.jpg").arg(row), bytes);
        const QString two = write(QStringLiteral("hidden-%1b.jpg").arg(row), bytes);
        QVERIFY(!one.isEmpty() && !two.isEmpty());
        const PictureGate::Judgement j = PictureGate::judge(one, QSize(198, 98));
        QCOMPARE(j.refusal.isEmpty(), shown);
        if (QByteArray(QTest::currentDataTag()).contains("progressive"))
            QVERIFY(j.progressive);
        const QString card = "Image { width: 198; height: 98; sourceSize: Qt.size(width, height); source: Pictures.address(\"%1\") }\n";
        for (const QStringList &files : {QStringList{one}, QStringList{one, two}}) {
            QString images;
            for (const QString &f : files)
                images += card.arg(QUrl::fromLocalFile(f).toString());
            QQmlEngine engine;
            QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
            const qint64 before = CraftedPictures::residentMemoryKb();
            QScopedPointer<QObject> root(make(engine, QString(), "Item { " + images + " }"));
            QVERIFY(root);
            for (QQuickItem *i : root->findChildren<QQuickItem *>()) {
                if (!i->inherits("QQuickImage"))
                    continue;
                QTRY_VERIFY_WITH_TIMEOUT(i->property("status").toInt() != 2, 120000);
                QCOMPARE(i->property("status").toInt(), 1);
                const QSize decoded(i->property("implicitWidth").toInt(), i->property("implicitHeight").toInt());
                // the picture fitted to the card, or the plain placeholder
                QVERIFY2(shown ? decoded.boundedTo(QSize(198, 98)) == decoded && (decoded.width() == 198 || decoded.height() == 98)
                               : decoded.width() <= 64 && decoded.height() <= 64,
                         qPrintable(QStringLiteral("%1 x %2").arg(decoded.width()).arg(decoded.height())));
            }
            const qint64 grew = (CraftedPictures::peakMemoryKb() - before) * 1024;
            qInfo("%d at once: peak grew %lld MB (judged %lld MB)", int(files.size()), grew >> 20, j.cost >> 20);
            if (!CraftedPictures::peaksMeasureTheProgram())
                continue;
            // (with what the engine and the element take beside the decode)
            const qint64 line = files.size() == 1 ? qMax(shown ? j.cost + (16 << 20) : 0, PictureGate::kLargeDecodeBytes)
                                                  : PictureGate::kMaxDecodeBytes;
            QVERIFY2(grew < line, qPrintable(QStringLiteral("grew %1 MB, over %2 MB").arg(grew >> 20).arg(line >> 20)));
        }
    }
};

QTEST_MAIN(TestPictureGate)
#include "tst_picturegate.moc"
