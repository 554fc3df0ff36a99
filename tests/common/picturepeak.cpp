#include "picturepeak.h"

#include "craftedpictures.h"

#include <QtTest/QtTest>

namespace PicturePeak {

void addRows()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<int>("budgetMb");
    QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << false << 64;
    QTest::newRow("24 MP progressive photo") << "photo24.jpg" << true << 0;
}

QString file(const QString &dir)
{
    QFETCH(QString, file);
    return CraftedPictures::storePicture(dir, file);
}

QQuickItem *gated(QQuickItem *root)
{
    if (!root)
        return nullptr;
    for (QQuickItem *i : root->findChildren<QQuickItem *>())
        if (i->inherits("QQuickImage") && i->property("source").toString().startsWith(QLatin1String("image://ravel/")))
            return i;
    // items made by views are children of the view's content, not QObject children
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *i = gated(child))
            return i;
    return nullptr;
}

void check(const std::function<void()> &open, const std::function<QQuickItem *()> &find)
{
    QFETCH(bool, photo);
    QFETCH(int, budgetMb);
    QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
    const qint64 before = CraftedPictures::residentMemoryKb();
    open();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *picture = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picture = find()) != nullptr, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2, 120000); // not Image.Loading
    QCOMPARE(picture->property("status").toInt(), 1);                           // Image.Ready
    const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
    qInfo("%s: peak grew %lld MB", QTest::currentDataTag(), grewMb);
    if (budgetMb > 0)
        QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
    const int w = picture->property("implicitWidth").toInt();
    const int h = picture->property("implicitHeight").toInt();
    const QString decoded = QStringLiteral("%1 x %2").arg(w).arg(h);
    if (photo) // the photo's own shape (3:2) at no more than twice its shown size
        QVERIFY2(w > 0 && qAbs(w * 2 - h * 3) <= 3 && w <= 2 * qMax<qreal>(picture->width(), 64), qPrintable(decoded));
    else // the plain placeholder
        QVERIFY2(w > 0 && w <= 64 && h <= 64, qPrintable(decoded));
}

} // namespace PicturePeak
