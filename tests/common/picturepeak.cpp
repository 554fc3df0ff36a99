/*
 * Measures how far opening a page with a picture raises the process's peak memory, and checks what
 * the page ends up showing. addRows() supplies the data rows, file() prepares the current row's
 * picture on disk, and check() opens the page through one callback and polls another for the
 * picture element, a search gated() can do. file() and check() read the row with QFETCH, so they
 * work only inside a data-driven test that has these columns.
 */
#include "picturepeak.h"

#include "craftedpictures.h"

#include "app/core/mediapath.h"
#include "app/core/picturegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <QtTest/QtTest>

namespace PicturePeak {

void addRows(bool withSmallCopy)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("smallCopy");
    QTest::addColumn<int>("budgetMb");
    QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << false << false << 64;
    QTest::newRow("24 MP progressive photo") << "photo24.jpg" << true << false << 0;
    if (withSmallCopy)
        QTest::newRow("24 MP progressive photo, small copy") << "photo24.jpg" << true << true << 64;
}

// Gives an empty string when a copy or the small picture cannot be written.
QString file(const QString &dir)
{
    QFETCH(QString, file);
    QFETCH(bool, smallCopy);
    const QString stored = CraftedPictures::storePicture(dir, file);
    if (!smallCopy || stored.isEmpty())
        return stored;
    // as the media sync leaves a product picture and the server's small copy
    const QString source = MediaPath::root() + QStringLiteral("products/source/") + file;
    const QString small = MediaPath::root() + QStringLiteral("products/small/") + file;
    QDir().mkpath(QFileInfo(source).absolutePath());
    QDir().mkpath(QFileInfo(small).absolutePath());
    // QFile::copy does not overwrite, so a source left by an earlier call would make it fail.
    QFile::remove(source);
    if (!QFile::copy(stored, source))
        return QString();
    QImageReader reader(stored);
    // 200 wide in the photo's 3:2 shape: 200 * 4000 / 6000 = 133.3, cut to 133.
    reader.setScaledSize(QSize(200, 133));
    if (!reader.read().save(small, "JPG"))
        return QString();
    return source;
}

QQuickItem *gated(QQuickItem *root)
{
    if (!root)
        return nullptr;
    // Matched by class name, as the type is private to Qt Quick; derived types match too.
    for (QQuickItem *i : root->findChildren<QQuickItem *>())
        if (i->inherits("QQuickImage") && i->property("source").toString().startsWith(QLatin1String("image://ravel/")))
            return i;
    // items made by views are children of the view's content, not QObject children
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *i = gated(child))
            return i;
    return nullptr;
}

void check(const std::function<void()> &open, const std::function<QQuickItem *()> &find, bool row)
{
    QFETCH(bool, photo);
    QFETCH(bool, smallCopy);
    QFETCH(int, budgetMb);
    // what earlier steps asked of the gate is not this row's
    QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
    QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
    // Read before the page opens, so that the growth counts from here.
    const qint64 before = CraftedPictures::residentMemoryKb();
    open();
    // A failed QVERIFY inside open() returns only from open().
    if (QTest::currentTestFailed())
        return;
    QQuickItem *picture = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picture = find()) != nullptr, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2, 120000); // not Image.Loading
    QCOMPARE(picture->property("status").toInt(), 1);                           // Image.Ready
    // and every other picture the page asked for
    QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
    // Rounded down: 65,000 KB gives 63 and meets a budget of 64, 65,536 KB gives 64 and does not.
    const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
    qInfo("%s: peak grew %lld MB", QTest::currentDataTag(), grewMb);
    if (budgetMb > 0 && CraftedPictures::peaksMeasureTheProgram())
        QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
    const QString shown = PictureGate::addressOfId(picture->property("source").toString().mid(14));
    if (smallCopy && row)
        QVERIFY2(shown.contains(QLatin1String("/small/")), qPrintable(shown));
    const int w = picture->property("implicitWidth").toInt();
    const int h = picture->property("implicitHeight").toInt();
    const QString decoded = QStringLiteral("%1 x %2").arg(w).arg(h);
    // The 3 allows for rounding: 200 x 133 gives 400 - 399 = 1. An element 40 wide counts as 64,
    // so up to 128 passes.
    if (photo) // the photo's own shape (3:2) at no more than twice its shown size
        QVERIFY2(w > 0 && qAbs(w * 2 - h * 3) <= 3 && w <= 2 * qMax<qreal>(picture->width(), 64), qPrintable(decoded));
    else // the plain placeholder
        QVERIFY2(w > 0 && w <= 64 && h <= 64, qPrintable(decoded));
}

} // namespace PicturePeak
