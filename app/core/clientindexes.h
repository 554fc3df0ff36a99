#pragma once
// The indexes the program's own queries need. The server's schema may carry
// none of them, so they are created after every clean copy.

#include <QString>
#include <QStringList>
#include <QVector>

namespace ClientIndexes {

struct Index
{
    const char *name;
    const char *table;
    const char *columns; // comma-separated, in index order
};

// Every index the program relies on.
const QVector<Index> &all();

// Creates each index of all() whose table exists and that no index of the
// table already covers (same leading columns), and gathers statistics for
// the new ones. Returns the names created; a second run creates nothing.
QStringList create();

} // namespace ClientIndexes
