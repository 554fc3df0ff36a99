#pragma once
// The wall clock the readers stamp and age tag batches with. Tests fix it.

#include <QDateTime>
#include <QVariant>
#include <QtGlobal>

namespace RavelClock {

// Milliseconds since 1970-01-01 UTC: the system time, or the fixed time.
qint64 nowMs();

// Fixes the clock at `ms` (tests); advance() moves a fixed clock on.
void setNowMs(qint64 ms);
void advance(qint64 ms);

// Back to the system time.
void useSystemTime();

// The device's own clock: the system time, `skew` off it in tests (a
// device whose clock is wrong). nowMs() reads it unless fixed.
qint64 wallMs();
void setSkewMs(qint64 skew);

// A clock that only runs on, at the pace of time (suspended time
// included where the system counts it), in ms from an arbitrary start: a
// wall clock set back or forward moves it not.
qint64 steadyMs();
// The system start the steady clock counts from (empty where unknown): a
// time kept against the steady clock holds while this stays the same.
QString bootId();

// How far the server's clock is ahead of the device's wall clock now
// (0 until measured). Setting it ties the corrected time to the steady
// clock from now on: the wall clock moved later changes no stamp.
qint64 serverOffsetMs();
void setServerOffsetMs(qint64 offset);
// The server's time less the steady clock's: the corrected time is
// steadyMs() plus it. Kept across a device's switch of database (tests).
qint64 storedAnchorMs();
void setStoredAnchorMs(qint64 anchor);
// The time stored rows are stamped with: the device's clock corrected to
// the server's, so that the rows of every device order in one clock.
qint64 storedNowMs();
// The same as stored text, UTC "yyyy-MM-dd HH:mm:ss".
QString storedNow();
// The latest storedNowMs() has told since the last setStoredCeilingMs
// (the latest a stamp written since can be); unknown (the largest value)
// at the start and after setServerOffsetMs.
qint64 storedCeilingMs();
void setStoredCeilingMs(qint64 ms);

// A stored time, kept in UTC ("yyyy-MM-dd HH:mm:ss", or ISO 8601 as the
// server and the handheld write it), as a UTC date-time; invalid when
// empty, unreadable or the zero time "0000-00-00 00:00:00".
QDateTime storedUtc(const QVariant &stored);
// The same in the store's own zone (the local time).
QDateTime storedLocal(const QVariant &stored);
// A stored time as local text in `format`; empty when unreadable.
QString localText(const QVariant &stored, const QString &format);
QString localText(const QVariant &stored, Qt::DateFormat format = Qt::TextDate);

// Today in the store's zone, by this clock.
QDate today();

} // namespace RavelClock
