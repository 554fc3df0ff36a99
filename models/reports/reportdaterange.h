/*
 * Offers QML two dates with change signals, each date being set and announced on its own.
 */
#pragma once
// A date range whose changes trigger report recomputations.

#include <QDate>
#include <QQuickItem>

class ReportDateRange : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QDate rangestart READ rangestart WRITE setRangestart NOTIFY rangestartChanged)
    Q_PROPERTY(QDate rangeend READ rangeend WRITE setRangeend NOTIFY rangeendChanged)
public:
    explicit ReportDateRange(QQuickItem *parent = nullptr);

    QDate rangestart() const { return m_rangestart; }
    QDate rangeend() const { return m_rangeend; }

signals:
    // Moving both ends sends two signals, and a listener to the first still sees the old value of
    // the other end. Nothing here checks that the start is before the end.
    void rangestartChanged(QDate rangestart);
    void rangeendChanged(QDate rangeend);

public slots:
    void setRangestart(QDate rangestart);
    void setRangeend(QDate rangeend);

private:
    QDate m_rangestart;
    QDate m_rangeend;
};

// Registered for QML; holds nothing.
class ReportChartModel : public QObject
{
    Q_OBJECT
public:
    explicit ReportChartModel(QObject *parent = nullptr) : QObject(parent) {}
};
