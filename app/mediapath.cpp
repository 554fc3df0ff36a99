/*
 * Translates between media references (a scheme prefix plus a relative path) and files under the
 * cache location's web folder. resolve and toReference go opposite ways, and both return an empty
 * string for whatever falls outside that folder.
 */
#include "mediapath.h"

#include <QDir>
#include <QStandardPaths>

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
    QString rel = ref;
    if (rel.startsWith(QLatin1String(scheme)))
        rel = rel.mid(int(qstrlen(scheme)));
    // Done before the checks, so that a\..\b also splits into parts and its .. is refused.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char(':'))
        || rel.contains(QChar(0)))
        return QString();
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return QString();
    }
    const QString base = cleanRoot();
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + rel);
    // A ref of "." cleans to the base itself and is refused here; the added slash keeps a sibling
    // such as web2 out.
    if (!full.startsWith(base + QLatin1Char('/')))
        return QString();
    return full;
}

bool contains(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    const QString base = cleanRoot();
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(localPath));
    return full.startsWith(base + QLatin1Char('/'));
}

QString toReference(const QString &localPath)
{
    if (!contains(localPath))
        return QString();
    const QString base = cleanRoot();
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(localPath));
    // The + 1 skips the slash after the base, so base/a/b.png gives the scheme plus a/b.png.
    return QLatin1String(scheme) + full.mid(base.size() + 1);
}

} // namespace MediaPath
