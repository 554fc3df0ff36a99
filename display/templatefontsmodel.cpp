/*
 * Builds the list of font families by filtering the platform's font list against a fixed set of
 * system names and the names in m_customFontNames. Font files enter through registerFont(), which
 * registers them with Qt, records their paths and family names and then calls reset() to rebuild
 * the rows. The names have to be recorded before that rebuild, or the new families would be
 * filtered out.
 */
#include "templatefontsmodel.h"

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"

#include <QDebug>
#include <QFontDatabase>
#include <QUrl>

TemplateFontsModel::TemplateFontsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // These role names are also the keys of the row maps built in reset(), and data() looks values
    // up by them, so both places must change together.
    m_roles.insert(Qt::UserRole + 1, "font");
    m_roles.insert(Qt::UserRole + 2, "type");
    reset();
}

const QStringList &TemplateFontsModel::systemFamilies()
{
    // Built once on first use. Names are compared exactly, including case.
    static const QStringList families{
        QStringLiteral("Arial"), QStringLiteral("Arial Black"), QStringLiteral("Comic Sans MS"),
        QStringLiteral("Courier New"), QStringLiteral("Georgia"), QStringLiteral("Impact"),
        QStringLiteral("Lucida Console"), QStringLiteral("Lucida Sans Unicode"), QStringLiteral("Palatino Linotype"),
        QStringLiteral("Tahoma"), QStringLiteral("Times New Roman"), QStringLiteral("Trebuchet"),
        QStringLiteral("Verdana")};
    return families;
}

int TemplateFontsModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int TemplateFontsModel::columnCount(const QModelIndex &) const
{
    // One column per role, but data() picks the value by role alone and ignores the column.
    return m_roles.size();
}

QVariant TemplateFontsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || !m_roles.contains(role))
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QVariantMap TemplateFontsModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QVariantMap();
    return m_rows.at(index);
}

void TemplateFontsModel::reset()
{
    qDebug() << "TemplateFontsModel::reset()";
    beginResetModel();
    m_rows.clear();
    // Read afresh on each rebuild, so a family registered a moment ago is included. The system
    // test comes first: a family found in both lists is shown as "- System -".
    const QStringList families = QFontDatabase().families();
    for (const QString &family : families) {
        if (systemFamilies().contains(family))
            m_rows.append(QVariantMap{{QStringLiteral("font"), family}, {QStringLiteral("type"), QStringLiteral("- System -")}});
        else if (m_customFontNames.contains(family))
            m_rows.append(QVariantMap{{QStringLiteral("font"), family}, {QStringLiteral("type"), QStringLiteral("Custom")}});
    }
    endResetModel();
}

int TemplateFontsModel::indexOfFont(const QString &family) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value(QStringLiteral("font")).toString() == family)
            return i;
    return -1;
}

void TemplateFontsModel::addFont(const QString &filename)
{
    registerFont(filename, true);
}

void TemplateFontsModel::registerFont(const QString &filename, bool picked)
{
    qDebug() << "Adding font: " << filename;
    const QString resolved = RavelHelper::getImage(filename).toString();
    qDebug() << "filename: " << resolved;
    // a "ravel://" font whose local copy is missing resolves to a server
    // address: it stays listed so that saving keeps it in the template
    const bool reference = filename.startsWith(QLatin1String(MediaPath::scheme));
    // The path stays empty for an address with another scheme than "file:", and the id is then -1
    // without asking Qt. Text without "://" is taken as a path as it stands.
    QString path;
    if (resolved.startsWith(QLatin1String("file:")))
        path = QUrl(resolved).toLocalFile();
    else if (!resolved.contains(QLatin1String("://")))
        path = resolved;
    qDebug() << "filename: " << path;
    const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
    qDebug() << "New font id: " << id;
    if (id != -1) {
        // Keeps the address exactly as given, so isPicked() must be asked with the same spelling.
        if (picked && filename.startsWith(QLatin1String("file:")))
            m_picked.insert(filename);
        m_customFontPaths.append(filename);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // One file can hold several families, and several files can share one, such as a regular
        // and a bold cut, hence the removal of duplicates.
        m_customFontNames.append(families);
        m_customFontNames.removeDuplicates();
        qDebug() << "New font families: " << families;
    } else if (reference && !resolved.isEmpty() && !resolved.startsWith(QLatin1String("file:"))) {
        // Only the path is kept here; no family name is known, so the font adds no row.
        m_customFontPaths.append(filename);
    }
    reset();
}

void TemplateFontsModel::loadFonts(const QStringList &filenames)
{
    // Passing false keeps fonts named by a document out of m_picked, which is what separates this
    // from addFont().
    for (const QString &f : filenames)
        registerFont(f, false);
}

void TemplateFontsModel::setFontname(const QString &fontname)
{
    if (m_fontname == fontname)
        return;
    m_fontname = fontname;
    emit fontnameChanged(fontname);
}

void TemplateFontsModel::setFontpath(const QString &fontpath)
{
    if (m_fontpath == fontpath)
        return;
    m_fontpath = fontpath;
    emit fontpathChanged(fontpath);
}

void TemplateFontsModel::setCustomFontPaths(const QStringList &customFontPaths)
{
    if (m_customFontPaths == customFontPaths)
        return;
    // Replaces the list only: no file is registered and the rows stay as they are.
    m_customFontPaths = customFontPaths;
    emit customFontPathsChanged(customFontPaths);
}

void TemplateFontsModel::setCustomFontNames(const QStringList &customFontNames)
{
    if (m_customFontNames == customFontNames)
        return;
    // The rows follow the new names at the next reset().
    m_customFontNames = customFontNames;
    emit customFontNamesChanged(customFontNames);
}
