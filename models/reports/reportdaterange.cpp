#include "models/reports/reportdaterange.h"

ReportDateRange::ReportDateRange(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rangestart(QDate::currentDate().addMonths(-1))
    , m_rangeend(QDate::currentDate())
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
