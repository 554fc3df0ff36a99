/*
 * Holds the inputs of a two-location report as a QML item: a date range and two location ids, each
 * with a setter slot and a change signal. Setting an id also makes the matching LocationModel load
 * that id, so QML can bind to location1 and location2 for the details. The dates and the two
 * locations are independent of each other.
 */
#pragma once
// Parameters of a brand report comparing two locations over a date range,
// with a location record loaded for each location id.

#include <QDate>
#include <QQuickItem>

#include "models/locations/locationmodel.h"

class ReportBrands : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(LocationModel *location1 READ location1 NOTIFY location1Changed)
    Q_PROPERTY(LocationModel *location2 READ location2 NOTIFY location2Changed)
public:
    explicit ReportBrands(QQuickItem *parent = nullptr);

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }
    LocationModel *location1() const { return m_location1; }
    LocationModel *location2() const { return m_location2; }

signals:
    void startDateChanged(QDate startDate);
    void endDateChanged(QDate endDate);
    void locationIDFirstChanged(int locationIDFirst);
    void locationIDSecondChanged(int locationIDSecond);
    void location1Changed(LocationModel *location1);
    void location2Changed(LocationModel *location2);

public slots:
    void setStartDate(QDate startDate);
    void setEndDate(QDate endDate);
    void setLocationIDFirst(int locationIDFirst);
    void setLocationIDSecond(int locationIDSecond);

private:
    QDate m_startDate;
    QDate m_endDate;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    // Both records are created in the constructor as children of this item, which deletes them
    // with itself. Later id changes reload the same objects, so these pointers stay the same for
    // the item's life.
    LocationModel *m_location1;
    LocationModel *m_location2;
};
