#pragma once
// A download's pages applied as the sync applies them: the whole time and
// the longest page (what a page holds the database for).

#include "sync/syncdatabase.h"

#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace Bench {

struct Download
{
    double total = 0;
    double longest = 0;
};

inline Download applyPages(const QVector<QVector<SyncDatabase::Statement>> &pages)
{
    Download d;
    QElapsedTimer whole, page;
    whole.start();
    for (const auto &statements : pages) {
        page.start();
        QString error;
        if (!SyncDatabase::runPage(statements, &error))
            std::fprintf(stderr, "a page failed: %s\n", qPrintable(error));
        d.longest = std::max(d.longest, page.nsecsElapsed() / 1e6);
    }
    d.total = whole.nsecsElapsed() / 1e6;
    return d;
}

} // namespace Bench
