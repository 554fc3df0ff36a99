#pragma once
// The indexes the program's own queries need. The server's schema may carry
// none of them, so they are created after every clean copy.

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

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
// the new ones, on the calling thread's connection. Returns the names
// created; a second run creates nothing. Stops before the next index once
// `stop` is set.
QStringList create(const std::atomic<bool> *stop = nullptr);

} // namespace ClientIndexes
