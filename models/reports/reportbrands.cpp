/*
 * Keeps the report's inputs, starting with the three months up to today, and loads a location
 * record when its id changes. Every setter returns early on an equal value, which stops bindings
 * from echoing back and forth.
 */
#include "models/reports/reportbrands.h"

#include "app/core/ravelclock.h"

ReportBrands::ReportBrands(QQuickItem *parent)
    : QQuickItem(parent)
    , m_startDate(RavelClock::today().addMonths(-3))
    , m_endDate(RavelClock::today())
    , m_location1(new LocationModel(this))
    , m_location2(new LocationModel(this))
{
}

void ReportBrands::setStartDate(QDate startDate)
{
    if (m_startDate == startDate)
        return;
    m_startDate = startDate;
    emit startDateChanged(m_startDate);
}

void ReportBrands::setEndDate(QDate endDate)
{
    if (m_endDate == endDate)
        return;
    m_endDate = endDate;
    emit endDateChanged(m_endDate);
}

// The id starts at 0, so setting 0 first loads nothing. The record is asked to load before the
// signal goes out.
void ReportBrands::setLocationIDFirst(int locationIDFirst)
{
    if (m_locationIDFirst == locationIDFirst)
        return;
    m_locationIDFirst = locationIDFirst;
    m_location1->load(locationIDFirst);
    emit locationIDFirstChanged(locationIDFirst);
}

void ReportBrands::setLocationIDSecond(int locationIDSecond)
{
    if (m_locationIDSecond == locationIDSecond)
        return;
    m_locationIDSecond = locationIDSecond;
    m_location2->load(locationIDSecond);
    emit locationIDSecondChanged(locationIDSecond);
}
