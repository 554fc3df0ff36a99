/*
 * Decides from the effective user id, or from a test override, whether web pages may be shown, and
 * logs the first refusal.
 */
#include "app/core/webviews.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

#include <unistd.h>

namespace {
// -1 means no override.
std::atomic<int> g_forced{-1};
std::atomic<bool> g_reported{false};
} // namespace

namespace WebViews {

bool allowed()
{
    const int forced = g_forced.load();
    const bool ok = forced >= 0 ? forced == 1 : geteuid() != 0;
    // exchange() returns the old flag, so of several threads refused at once just one logs.
    if (!ok && !g_reported.exchange(true))
        qWarning().noquote() << "Web pages are not shown: Ravel runs as root, where the web engine's sandbox cannot "
                                "run, and pages would load with root's rights. Start Ravel as a normal user "
                                "(scripts/run started with sudo does so) to show them.";
    return ok;
}

QString notice()
{
    return QCoreApplication::translate("WebViews",
                                       "Web pages are not shown while Ravel runs as the administrator (root). "
                                       "Start Ravel as a normal user to show them.");
}

void forceForTests(int value)
{
    // Positive values become 1, because allowed() compares with 1.
    g_forced.store(value < 0 ? -1 : (value ? 1 : 0));
    g_reported.store(false);
}

} // namespace WebViews
