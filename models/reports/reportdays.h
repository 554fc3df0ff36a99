#pragma once
// Day ranges on stored "yyyy-MM-dd HH:mm:ss" texts. A condition on the raw
// column (column >= first day AND column < the day after the last) selects
// the same rows as one on DATE(column), and can use an index.

#include <QDate>
#include <QString>

namespace ReportDays {

// The day after an ISO day text; empty for an empty or invalid text.
inline QString dayAfter(const QString &isoDay)
{
    const QDate d = QDate::fromString(isoDay, Qt::ISODate);
    return d.isValid() ? d.addDays(1).toString(Qt::ISODate) : QString();
}

// "column >= 'first' AND column < 'day after last'": the rows whose day is
// from `first` to `last`, both included. The texts come from QDate.
inline QString within(const QString &column, const QString &first, const QString &last)
{
    return QStringLiteral("%1 >= '%2' AND %1 < '%3'").arg(column, first, dayAfter(last));
}

} // namespace ReportDays
