// Pictures shown through the bounded decoder: decoded at the size shown,
// refused (a placeholder, never decoded) when too large or implausible,
// and a page's picture element costs the process little whatever it shows.

#include "app/core/picturegate.h"
#include "app/qmltypes.h"
#include "common/craftedpictures.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QtTest>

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

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photo = write("photo.jpg", CraftedPictures::progressiveJpeg(CraftedPictures::photo(4000, 3000)));
        m_huge = write("huge.jpg", CraftedPictures::progressiveJpegClaiming(60000, 60000));
        m_hugePng = write("huge.png", CraftedPictures::pngClaiming(60000, 60000));
        m_tiny = write("tiny.jpg", CraftedPictures::jpegClaiming(7000, 7000));
        m_small = write("small.jpg", CraftedPictures::encoded(CraftedPictures::noise(640, 480), "jpg"));
        for (const QString &p : {m_photo, m_huge, m_hugePng, m_tiny, m_small})
            QVERIFY(!p.isEmpty());
        registerModelQmlTypes();
    }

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
        QTest::newRow("server") << "https://example.test/imagecache/x/source/a.jpg" << false;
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
            QCOMPARE(PictureGate::pathOfId(shown.mid(14)), QUrl(address).toLocalFile());
        else
            QCOMPARE(shown, address);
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
};

QTEST_MAIN(TestPictureGate)
#include "tst_picturegate.moc"
