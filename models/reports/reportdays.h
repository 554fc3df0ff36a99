#pragma once
// Day ranges on stored UTC "yyyy-MM-dd HH:mm:ss" texts, in the device's local
// days. A local day runs from its local midnight to the next one, written as
// UTC texts, so a condition on the raw column (column >= first day's start
// AND column < the start of the day after the last) can use an index; the
// local day of a stored time is its date after the zone's offset of that
// time (a range crossing a change of offset gets one offset per part).

#include "app/core/ravelclock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ReportDays {

// The day after an ISO day text; empty for an empty or invalid text.
inline QString dayAfter(const QString &isoDay)
{
    const QDate d = QDate::fromString(isoDay, Qt::ISODate);
    return d.isValid() ? d.addDays(1).toString(Qt::ISODate) : QString();
}

inline QString utcText(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The stored UTC text of the local midnight that starts `day`; empty for an
// invalid day. A midnight that a change of offset skips starts at the
// first local time of the day.
inline QString dayStart(const QDate &day)
{
    if (!day.isValid())
        return QString();
    QDateTime t(day, QTime(0, 0), Qt::LocalTime);
    for (int m = 0; !t.isValid() && m < 24 * 60; m += 15)
        t = QDateTime(day, QTime(0, 0).addSecs(m * 60), Qt::LocalTime);
    return utcText(t);
}

inline QString dayStart(const QString &isoDay)
{
    return dayStart(QDate::fromString(isoDay, Qt::ISODate));
}

// "column >= 'start of first' AND column < 'start of the day after last'":
// the rows whose local day is from `first` to `last`, both included. The
// texts come from QDate.
inline QString within(const QString &column, const QDate &first, const QDate &last)
{
    return QStringLiteral("%1 >= '%2' AND %1 < '%3'").arg(column, dayStart(first), dayStart(last.addDays(1)));
}

inline QString within(const QString &column, const QString &first, const QString &last)
{
    return within(column, QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate));
}

// SQLite expression of the local day ("yyyy-MM-dd") of a stored UTC time of
// the local days `first` to `last`.
inline QString localDay(const QString &column, const QDate &first, const QDate &last)
{
    auto offsetAt = [](qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc(); };
    auto shifted = [&](int offset) {
        return QStringLiteral("DATE(%1, '%2 seconds')").arg(column, (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(qAbs(offset)));
    };
    const QDate from = first.isValid() ? first : RavelClock::today();
    const QDate to = last.isValid() && last >= from ? last : from;
    qint64 at = QDateTime(from, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch() - 86400;
    const qint64 end = QDateTime(to.addDays(1), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch() + 86400;
    int offset = offsetAt(at);
    QString cases;
    while (at < end) {
        const qint64 next = qMin(at + 86400, end);
        const int later = offsetAt(next);
        if (later != offset) {
            // The first second of the new offset.
            qint64 lo = at, hi = next;
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                (offsetAt(mid) == offset ? lo : hi) = mid;
            }
            cases += QStringLiteral("WHEN %1 < '%2' THEN %3 ").arg(column, utcText(QDateTime::fromSecsSinceEpoch(hi, Qt::UTC)), shifted(offset));
            offset = later;
        }
        at = next;
    }
    if (cases.isEmpty())
        return shifted(offset);
    return QStringLiteral("(CASE ") + cases + QStringLiteral("ELSE ") + shifted(offset) + QStringLiteral(" END)");
}

inline QString localDay(const QString &column, const QString &first, const QString &last)
{
    return localDay(column, QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate));
}

// The local day `n` months before `today`, counted as SQLite's date()
// counts: the 31st less a month past a 30-day month is the 1st.
inline QDate monthsBefore(const QDate &today, int n)
{
    return QDate(today.year(), today.month(), 1).addMonths(-n).addDays(today.day() - 1);
}

// The age bands of stock: their texts, youngest first, and a CASE of a
// column that gives each row its band. A band starts on a local day a week,
// a month, three months, six months and a year before `today` (months
// counted as SQLite's date() counts them: the 31st less a month past a
// 30-day month is the 1st). With `stored` the column is a stored UTC time
// and is compared with the UTC times of those local midnights, else it is
// a "yyyy-MM-dd" local day.
inline QString ageBandCase(const QString &column, const QDate &today, bool stored)
{
    auto months = [&](int n) { return monthsBefore(today, n); };
    const QDate starts[] = {today.addDays(-7), months(1), months(3), months(6), months(12)};
    static const char *const bands[] = {"Less than 1 week old", "Between 1 week and 1 month old", "Between 1 and 3 months old",
                                        "Between 3 and 6 months old", "Between 6 months and 1 year old"};
    QString out = QStringLiteral("CASE ");
    for (int i = 0; i < 5; ++i)
        out += QStringLiteral("WHEN %1 >= '%2' THEN '%3' ")
                   .arg(column, stored ? dayStart(starts[i]) : starts[i].toString(Qt::ISODate), QLatin1String(bands[i]));
    return out + QStringLiteral("ELSE 'More than 1 year old' END");
}

} // namespace ReportDays
