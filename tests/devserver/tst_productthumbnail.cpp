// A product picture uploaded to the local server as the product record
// uploads it, then its thumbnail fetched as the product lists fetch it.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "sync/networkaccess.h"
#include "sync/raveluploader.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Uploads a plain red picture through RavelUploader, asks RavelHelper for the address of its
// thumbnail and fetches that address through ServerNetworkAccessManager. The server is started and
// the media sign-in done once, before the data rows. Each row then draws its own picture, so the
// rows differ in file name, format and size alone. A row passes when the reference, the address,
// the HTTP status, the thumbnail's size and its colour all agree.
class TestProductThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void thumbnailOfAnUploadedPicture_data();
    void thumbnailOfAnUploadedPicture();

private:
    QTemporaryDir m_dir;
    DevServerProcess m_srv;
};

void TestProductThumbnail::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "10", "--iterations", "1000"}), qPrintable(m_srv.errorString()));
    m_srv.signInForMedia();
}

void TestProductThumbnail::cleanupTestCase()
{
    DevServerProcess::signOut();
    m_srv.stop();
}

void TestProductThumbnail::thumbnailOfAnUploadedPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("small");
    // Expected sizes follow from fitting the picture into 200 by 200 with its proportions kept:
    // 1200x800 gives 200 by 800*200/1200 = 133, and 300x600 gives 100x200. A picture that already
    // fits, 120x90, isn't enlarged.
    QTest::newRow("wide photo") << "frame-wide.jpg" << QSize(1200, 800) << QSize(200, 133);
    QTest::newRow("tall picture") << "frame-tall.png" << QSize(300, 600) << QSize(100, 200);
    QTest::newRow("picture smaller than a thumbnail") << "frame-tiny.png" << QSize(120, 90) << QSize(120, 90);
}

void TestProductThumbnail::thumbnailOfAnUploadedPicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, small);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const QString path = m_dir.filePath(name);
    QVERIFY(picture.save(path));
    QDir(MediaPath::root()).removeRecursively();

    RavelUploader uploader;
    uploader.setSection("products");
    const QString reference = uploader.uploadFile(QUrl::fromLocalFile(path).toString());
    QCOMPARE(reference, "ravel://products/source/" + name);

    // No copy of the thumbnail on this machine: the list loads the server's.
    const QString thumbnail = RavelHelper::getImageSmall(reference).toString();
    QVERIFY2(thumbnail.startsWith(m_srv.baseUrl()) && thumbnail.endsWith("/products/small/" + name), qPrintable(thumbnail));
    ServerNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(thumbnail)));
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A reply that has finished already will not emit finished() again, so entering the loop then
    // would wait forever.
    if (!reply->isFinished())
        wait.exec();
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QImage shown = QImage::fromData(reply->readAll());
    reply->deleteLater();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size(), small);
    // The picture was filled with red 200; the margin down to 150 leaves room for what JPEG and
    // scaling do to a colour.
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)).red() > 150, true);
}

RAVEL_TEST_MAIN(TestProductThumbnail)
#include "tst_productthumbnail.moc"
