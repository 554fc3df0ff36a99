#include "rowsearch.h"

namespace {

bool isImageRole(const QString &role)
{
    return role == QLatin1String("image") || role == QLatin1String("imagesmall");
}

template<typename Row>
bool matchesAll(const Row &row, const QStringList &words)
{
    for (const QString &word : words) {
        bool found = false;
        for (auto f = row.constBegin(); f != row.constEnd() && !found; ++f) {
            if (isImageRole(f.key()))
                continue;
            found = f.value().toString().contains(word, Qt::CaseInsensitive);
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

namespace RowSearch {

QStringList words(const QString &search)
{
    return search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool matches(const QVariantHash &row, const QStringList &words)
{
    return matchesAll(row, words);
}

bool matches(const QVariantMap &row, const QStringList &words)
{
    return matchesAll(row, words);
}

} // namespace RowSearch
