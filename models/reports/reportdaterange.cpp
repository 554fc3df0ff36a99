/*
 * Starts with the month up to today and signals an end only when it really changes, so writing
 * back the same date triggers no recomputation.
 */
#include "models/reports/reportdaterange.h"

#include "app/core/ravelclock.h"

// addMonths() falls back to the last day of a shorter month: 31 March gives the end of February.
ReportDateRange::ReportDateRange(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rangestart(RavelClock::today().addMonths(-1))
    , m_rangeend(RavelClock::today())
{
}

void ReportDateRange::setRangestart(QDate rangestart)
{
    if (m_rangestart == rangestart)
        return;
    m_rangestart = rangestart;
    emit rangestartChanged(m_rangestart);
}

void ReportDateRange::setRangeend(QDate rangeend)
{
    if (m_rangeend == rangeend)
        return;
    m_rangeend = rangeend;
    emit rangeendChanged(m_rangeend);
}
