#pragma once
// Items sold per day over the last 30 days, for one location or for all of
// them, as rows over the calendar and as line chart data.

#include "models/reports/reportquerymodel.h"

#include <QDate>
#include <QVariantMap>

class ReportPointOfSale : public ReportQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QVariantMap chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
public:
    explicit ReportPointOfSale(QObject *parent = nullptr);

    int location_id() const { return m_location_id; }
    void setLocation_id(int id);
    QVariantMap chartdata() const { return m_chartdata; }

    // The first and last day of the report; the last is today by default.
    static QDate lastDay();
    static void setLastDayForTesting(const QDate &day);
    static constexpr int kDays = 30;

signals:
    void location_idChanged();
    void chartdataChanged(QVariantMap arg);

public slots:
    void reset();
    void refresh();
    void setChartdata(QVariantMap arg);

private:
    void run(const QString &sql);

    int m_location_id = 0;
    QVariantMap m_chartdata;
};
