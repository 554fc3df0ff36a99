#include "app/core/ravelclock.h"

#include <QDateTime>

#include <atomic>
#include <limits>

namespace {
constexpr qint64 systemTime = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_fixed{systemTime};
}

namespace RavelClock {

qint64 nowMs()
{
    const qint64 fixed = g_fixed.load();
    return fixed == systemTime ? QDateTime::currentMSecsSinceEpoch() : fixed;
}

void setNowMs(qint64 ms)
{
    g_fixed.store(ms);
}

void advance(qint64 ms)
{
    qint64 current = g_fixed.load();
    if (current == systemTime)
        current = QDateTime::currentMSecsSinceEpoch();
    g_fixed.store(current + ms);
}

void useSystemTime()
{
    g_fixed.store(systemTime);
}

} // namespace RavelClock
