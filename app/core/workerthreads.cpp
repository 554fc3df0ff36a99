/*
 * Keeps an unlocked list of stop callbacks, which stopAll() empties from the back.
 */
#include "app/core/workerthreads.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace WorkerThreads {
namespace {

struct Stop
{
    quint64 id = 0;
    // Tells a context that has died from none given: the QPointer is null in both cases.
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void()> stop;
};

QVector<Stop> g_stops;
quint64 g_nextId = 0;
bool g_hooked = false;

// The application object's destructor calls it before anything of it goes.
void atAppDestruction()
{
    // Qt runs a post routine once, so a later registration must hook again.
    g_hooked = false;
    stopAll();
}

} // namespace

void onAppEnd(QObject *context, const std::function<void()> &stop)
{
    if (!g_hooked) {
        g_hooked = true;
        qAddPostRoutine(atAppDestruction);
    }
    const quint64 id = ++g_nextId;
    g_stops.append({id, context != nullptr, context, stop});
    if (context) {
        // Searches by id, since positions shift as entries are removed.
        QObject::connect(context, &QObject::destroyed, [id] {
            for (int i = 0; i < g_stops.size(); ++i) {
                if (g_stops.at(i).id == id) {
                    g_stops.remove(i);
                    break;
                }
            }
        });
    }
}

void stopAll()
{
    while (!g_stops.isEmpty()) {
        // Taken off before it runs, so a stop that calls stopAll() does not meet itself.
        const Stop s = g_stops.takeLast();
        if (!s.hasContext || s.context)
            s.stop();
    }
}

} // namespace WorkerThreads
