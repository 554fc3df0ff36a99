#include "mediapath.h"

#include <QDir>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

namespace MediaPath {

namespace {
QString cleanRoot()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/web"));
}
} // namespace

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/web/");
}

QString resolve(const QString &ref)
{
    return resolveIn(cleanRoot(), ref);
}

bool contains(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    const QString base = cleanRoot();
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(localPath));
    // The added slash keeps out a sibling such as ".../web2", and also the folder itself.
    return full.startsWith(base + QLatin1Char('/'));
}

QString toReference(const QString &localPath)
{
    if (!contains(localPath))
        return QString();
    const QString base = cleanRoot();
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(localPath));
    return QLatin1String(scheme) + full.mid(base.size() + 1);
}

QString resolveIn(const QString &base, const QString &rel)
{
    QString r = rel;
    if (r.startsWith(QLatin1String(scheme)))
        r = r.mid(int(qstrlen(scheme)));
    // Comes before the checks below, so that "..\x" is split and refused just like "../x".
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (base.isEmpty() || r.isEmpty() || r.startsWith(QLatin1Char('/')) || r.contains(QLatin1Char(':'))
        || r.contains(QChar(0)))
        return QString();
    const QStringList parts = r.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        // Only a whole ".." part is refused: "a..b" passes, while "a/../b" fails although it would
        // stay inside.
        if (p == QLatin1String(".."))
            return QString();
    }
    const QString cleanBase = QDir::cleanPath(QDir::fromNativeSeparators(base));
    const QString full = QDir::cleanPath(cleanBase + QLatin1Char('/') + r);
    // A path of "." cleans to the base itself and is turned away here.
    if (!full.startsWith(cleanBase + QLatin1Char('/')))
        return QString();
    return full;
}

QSize pictureSize(const QString &address)
{
    QString path;
    if (address.startsWith(QLatin1String("file:")))
        path = QUrl(address).toLocalFile();
    else if (address.startsWith(QLatin1String(scheme)))
        path = resolve(address);
    else if (!address.contains(QLatin1String("://")))
        path = address;
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    QSize size = reader.size();
    // A quarter turn swaps the sides: a picture stored as 400x300 shows at 300x400.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

} // namespace MediaPath
