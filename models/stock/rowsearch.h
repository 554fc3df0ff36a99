#pragma once
// Free-text search over a table row: a row matches when every word of the
// search text is found, case-insensitively, in one of its values. The image
// roles ("image", "imagesmall") are not searched.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>

namespace RowSearch {

// The words of a search text (split on spaces, empty parts dropped).
QStringList words(const QString &search);

// True when every word is found in a value of the row; true for no words.
bool matches(const QVariantHash &row, const QStringList &words);
bool matches(const QVariantMap &row, const QStringList &words);

// The keys, in order, of the rows of a map (key -> row) that match every
// word of the search text.
template<typename Rows>
QList<typename Rows::key_type> matchingKeys(const Rows &rows, const QString &search)
{
    QList<typename Rows::key_type> keys;
    const QStringList all = words(search);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        if (matches(it.value(), all))
            keys.append(it.key());
    return keys;
}

} // namespace RowSearch
