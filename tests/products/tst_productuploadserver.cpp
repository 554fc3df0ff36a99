// A product's picture saved through the product record against the local
// Ravel server: a large picture goes up whole and the row names it by its
// reference; an upload that fails tells why and the row never names a file
// of this device.
#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "common/uploadserver.h"

#include "app/core/mediapath.h"
#include "models/products/productmodel.h"
#include "sync/networkaccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

QByteArray md5(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 16-bit photo-like PNG of 1600 x 1200: about 10 MB, past the size a
// request body is sent from memory.
QByteArray deepPng()
{
    const QImage picture = CraftedPictures::noise(1600, 1200).convertToFormat(QImage::Format_RGBA64);
    return CraftedPictures::encoded(picture, "png");
}

// A new product with what a save needs, and `image` chosen.
void fill(ProductModel &p, const QString &sku, const QString &image)
{
    p.setSku(sku);
    p.setTitle(QStringLiteral("Frame ") + sku);
    p.setCategory(QStringLiteral("Frames"));
    p.setBrand(QStringLiteral("Acme"));
    p.setManufacturer(QStringLiteral("Maker"));
    p.setImage(image);
}

} // namespace

class TestProductUploadServer : public UploadServerTest
{
    Q_OBJECT

private slots:
    void largePictureGoesUpWhole()
    {
        const QByteArray content = deepPng();
        QVERIFY2(content.size() > 9 * 1024 * 1024, qPrintable(QString::number(content.size())));
        const QString path = TestEnv::writeFile(m_up.filePath("picked/deep.png"), content);
        ProductModel p;
        fill(p, QStringLiteral("DEEP-1"), QUrl::fromLocalFile(path).toString());
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(SqlTest::scalar("SELECT image FROM products WHERE sku='DEEP-1'").toString(),
                 QStringLiteral("ravel://products/source/deep.png"));
        QVERIFY(m_up.onServer("deep.png", "products/source"));
        QCOMPARE(md5(readFile(MediaPath::root() + "products/source/deep.png")), md5(content));
    }

    void failedUploadSavesNothingLocal()
    {
        const QString path = TestEnv::writeFile(m_up.filePath("picked/refused.jpg"), "a picture the server refuses");
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, QStringLiteral("not the password"));
        ProductModel p;
        fill(p, QStringLiteral("REFUSED-1"), QUrl::fromLocalFile(path).toString());
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.contains(QStringLiteral("could not be uploaded")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Incorrect username or password")), qPrintable(message));
        QCOMPARE(SqlTest::scalar("SELECT COUNT(*) FROM products WHERE image LIKE 'file:%'").toInt(), 0);
        QCOMPARE(SqlTest::scalar("SELECT COUNT(*) FROM products WHERE sku='REFUSED-1'").toInt(), 0);
        // The choice stays on the form for another try.
        QCOMPARE(p.image(), QUrl::fromLocalFile(path).toString());
        QVERIFY(!m_up.onServer("refused.jpg", "products"));
    }
};

RAVEL_TEST_MAIN(TestProductUploadServer)
#include "tst_productuploadserver.moc"
