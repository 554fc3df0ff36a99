/*
 * Tells two separate times from process-wide atomics: a wall clock that can be fixed or moved, and
 * a stamp time made of the steady clock plus an anchor. Fixing the first leaves the second alone,
 * since storedNowMs() reads just steadyMs() and the anchor. The anchor comes from the wall clock
 * at first use or from a server offset, and stamps raise a shared ceiling as they are told. The
 * remaining functions parse stored UTC texts and give them as local time.
 */
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <chrono>
#include <limits>

#if defined(Q_OS_LINUX)
#include <time.h>
#endif

namespace {
// The smallest value means "not fixed", so that 0 and times before 1970 can still be fixed.
constexpr qint64 systemTime = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_fixed{systemTime};
std::atomic<qint64> g_skew{0};
// The corrected time less the steady clock; unset until an offset is set.
constexpr qint64 unanchored = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_anchor{unanchored};
std::atomic<qint64> g_ceiling{std::numeric_limits<qint64>::max()};
}

namespace RavelClock {

qint64 nowMs()
{
    // Loaded once, so that the test and the returned value agree even when another thread changes
    // the clock between them.
    const qint64 fixed = g_fixed.load();
    return fixed == systemTime ? wallMs() : fixed;
}

qint64 wallMs()
{
    return QDateTime::currentMSecsSinceEpoch() + g_skew.load();
}

void setSkewMs(qint64 skew)
{
    g_skew.store(skew);
}

qint64 steadyMs()
{
#if defined(Q_OS_LINUX) && defined(CLOCK_BOOTTIME)
    // Counts the time the system slept, as the server's clock does.
    timespec t;
    if (clock_gettime(CLOCK_BOOTTIME, &t) == 0)
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString bootId()
{
#if defined(Q_OS_LINUX) && defined(CLOCK_BOOTTIME)
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }();
    return id;
#else
    return QString();
#endif
}

qint64 storedAnchorMs()
{
    qint64 anchor = g_anchor.load();
    if (anchor == unanchored) {
        // No offset yet: the wall clock as it is now, uncorrected.
        const qint64 first = wallMs() - steadyMs();
        // Two threads can both find the anchor unset. One exchange succeeds; the other fails and
        // loads the stored value into `anchor`, so both return the same one.
        if (g_anchor.compare_exchange_strong(anchor, first))
            return first;
    }
    return anchor;
}

void setStoredAnchorMs(qint64 anchor)
{
    g_anchor.store(anchor);
}

qint64 serverOffsetMs()
{
    return storedNowMs() - wallMs();
}

void setServerOffsetMs(qint64 offset)
{
    // With the wall clock at 1000000, an offset of 5000 and the steady clock at 200000, the anchor
    // is 805000. Ten seconds later the stamp is 210000 + 805000 = 1015000, wherever the wall clock
    // was moved.
    g_anchor.store(wallMs() + offset - steadyMs());
    // An offset a database kept: what that database was stamped with is unknown.
    g_ceiling.store(std::numeric_limits<qint64>::max());
}

qint64 storedNowMs()
{
    const qint64 now = steadyMs() + storedAnchorMs();
    qint64 ceiling = g_ceiling.load();
    // A failed exchange reloads `ceiling`, so the loop ends once this or another thread has stored
    // a time at least as late. The ceiling is not lowered here.
    while (ceiling < now && !g_ceiling.compare_exchange_weak(ceiling, now)) {
    }
    return now;
}

qint64 storedCeilingMs()
{
    return g_ceiling.load();
}

void setStoredCeilingMs(qint64 ms)
{
    g_ceiling.store(ms);
}

QString storedNow()
{
    return QDateTime::fromMSecsSinceEpoch(storedNowMs(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void setNowMs(qint64 ms)
{
    g_fixed.store(ms);
}

void advance(qint64 ms)
{
    qint64 current = g_fixed.load();
    // Advancing a clock that runs freely also fixes it, at the wall time plus `ms`.
    if (current == systemTime)
        current = wallMs();
    g_fixed.store(current + ms);
}

void useSystemTime()
{
    g_fixed.store(systemTime);
}

} // namespace RavelClock

namespace RavelClock {

QDateTime storedUtc(const QVariant &stored)
{
    if (stored.userType() == QMetaType::QDateTime) {
        QDateTime t = stored.toDateTime();
        if (!t.isValid())
            return QDateTime();
        // a wall-clock value read from a stored text is UTC
        if (t.timeSpec() == Qt::LocalTime)
            t.setTimeSpec(Qt::UTC);
        return t.toUTC();
    }
    const QString text = stored.toString().trimmed();
    if (text.size() < 19)
        return QDateTime();
    // The zero time ends here, as month 0 and day 0 make no valid date.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 19 && text.at(10) == QLatin1Char(' ')) {
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        return time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
    }
    QString iso = text;
    if (iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        return QDateTime();
    // A text without a zone has its digits taken as UTC, unshifted; one ending in "+02:00" is
    // converted, so 10:00 becomes 08:00.
    if (t.timeSpec() == Qt::LocalTime)
        t = QDateTime(t.date(), t.time(), Qt::UTC);
    return t.toUTC();
}

QDateTime storedLocal(const QVariant &stored)
{
    const QDateTime t = storedUtc(stored);
    return t.isValid() ? t.toLocalTime() : QDateTime();
}

QString localText(const QVariant &stored, const QString &format)
{
    const QDateTime t = storedLocal(stored);
    return t.isValid() ? t.toString(format) : QString();
}

QString localText(const QVariant &stored, Qt::DateFormat format)
{
    const QDateTime t = storedLocal(stored);
    return t.isValid() ? t.toString(format) : QString();
}

QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs()).date();
}

} // namespace RavelClock
