/*
 * Keeps a hold flag and a queue of callbacks in unlocked globals; end() clears the flag, then runs
 * the queue.
 */
#include "synchold.h"

#include <QPointer>
#include <QVector>

namespace SyncHold {

namespace {

struct Deferred
{
    QPointer<QObject> context;
    std::function<void()> action;
};

bool g_held = false;
bool g_syncing = false;
QVector<Deferred> g_deferred;

} // namespace

bool held()
{
    return g_held;
}

void begin()
{
    g_held = true;
}

void end()
{
    g_held = false;
    // Moved out first, so an action that calls whenReleased() appends to a fresh queue, not to the
    // list being walked.
    const QVector<Deferred> due = std::exchange(g_deferred, {});
    for (const Deferred &d : due) {
        if (d.context)
            d.action();
    }
}

void whenReleased(QObject *context, const std::function<void()> &action)
{
    g_deferred.append({context, action});
}

bool syncing()
{
    return g_syncing;
}

void setSyncing(bool syncing)
{
    g_syncing = syncing;
}

} // namespace SyncHold
