// Crafted product pictures uploaded to the local server as the product
// record uploads them: the server stays up, keeps its memory, stores each
// file as it came and makes a small copy only of a picture it may decode.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "sync/raveluploader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using namespace CraftedPictures;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What any upload may add to the server's peak memory: far below a whole
// decode of the pictures here (a 7,000-pixel square alone takes 196 MB).
constexpr qint64 kMemoryBoundKb = 64 * 1024;

} // namespace

class TestPictureUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void craftedPictures_data();
    void craftedPictures();

private:
    QString serverFile(const QString &folder, const QString &name) const
    {
        return m_dir.path() + QStringLiteral("/devserver-store/media/") + m_folder + "/products/" + folder + '/' + name;
    }

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    QString m_folder;
    qint64 m_startPeakKb = 0;
};

void TestPictureUpload::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "10", "--iterations", "1000"}), qPrintable(m_srv.errorString()));
    m_folder = m_srv.signInForMedia();
    m_startPeakKb = peakMemoryKb(m_srv.processId());
    QVERIFY(m_startPeakKb > 0);
}

void TestPictureUpload::cleanupTestCase()
{
    DevServerProcess::signOut();
    m_srv.stop();
}

void TestPictureUpload::craftedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("small"); // the small copy's size; invalid: none

    const auto svg = [](const char *text) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                          "<text x=\"10\" y=\"50\">") + text + "</text></svg>";
    };
    QByteArray truncated = encoded(noise(300, 300), "png");
    truncated.truncate(truncated.size() / 2);

    QTest::newRow("SVG with text") << "sale.svg" << svg("Sale") << QSize();
    QTest::newRow("SVG with text under .jpg") << "sale-svg.jpg" << svg("Half price") << QSize();
    QTest::newRow("JPEG claiming 60,000 square") << "huge.jpg" << jpegClaiming(60000, 60000) << QSize();
    QTest::newRow("PNG claiming 60,000 square") << "huge.png" << pngClaiming(60000, 60000) << QSize();
    QTest::newRow("JPEG claiming 60,000 by 1") << "strip.jpg" << jpegClaiming(60000, 1) << QSize(200, 1);
    QTest::newRow("truncated PNG") << "cut.png" << truncated << QSize();
    QTest::newRow("text under .jpg") << "notes.jpg" << QByteArray("not a picture at all\n") << QSize();
    QTest::newRow("PNG under .jpg") << "really-png.jpg" << encoded(noise(400, 100), "png") << QSize(200, 50);
    QTest::newRow("interlaced PNG of 5,000 square") << "woven.png" << interlacedPng(5000, 5000) << QSize();
    // Within the bound: decoded at a reduced size.
    QTest::newRow("interlaced PNG of 1,000 by 500") << "woven-small.png" << interlacedPng(1000, 500) << QSize(200, 100);
    QTest::newRow("JPEG claiming 7,000 square") << "large.jpg" << jpegClaiming(7000, 7000) << QSize(200, 200);
}

void TestPictureUpload::craftedPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, small);
    QVERIFY(!content.isEmpty());
    const QString path = m_dir.filePath(name);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), qint64(content.size()));
    }
    QDir(MediaPath::root()).removeRecursively();

    RavelUploader uploader;
    uploader.setSection("products");
    QElapsedTimer clock;
    clock.start();
    const QString reference = uploader.uploadFile(QUrl::fromLocalFile(path).toString());
    const qint64 took = clock.elapsed();
    QCOMPARE(reference, "ravel://products/source/" + name);

    // The server is there for the next request, within its memory.
    QVERIFY(m_srv.isRunning());
    const QByteArray login = QByteArray(DevServerProcess::AdminUser) + ':' + DevServerProcess::AdminPassword;
    QCOMPARE(m_srv.request("GET", "imagecache/" + m_folder + "/products/source/" + name, QByteArray(), nullptr,
                           {{"Authorization", "Basic " + login.toBase64()}}),
             200);
    const qint64 peak = peakMemoryKb(m_srv.processId());
    qInfo("%s: %lld ms, server peak %lld kB (%lld kB at start)", qPrintable(name), took, peak, m_startPeakKb);
    QVERIFY2(peak - m_startPeakKb < kMemoryBoundKb, qPrintable(QStringLiteral("peak %1 kB").arg(peak)));

    // The file as it came; a small copy only of a picture within the bound.
    QCOMPARE(readFile(serverFile("source", name)), content);
    if (!small.isValid()) {
        QVERIFY(!QFileInfo::exists(serverFile("small", name)));
    } else {
        const QImage copy(serverFile("small", name));
        QCOMPARE(copy.size(), small);
    }
}

RAVEL_TEST_MAIN(TestPictureUpload)
#include "tst_pictureupload.moc"
