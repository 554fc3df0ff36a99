#pragma once
// Stock per brand, manufacturer or category at the two picked locations
// (every live location before a pick), with pie and bar chart data. Each
// row's `brand` column holds the title of the brand, manufacturer or
// category, `total` its stock at the picked locations; for each location n,
// `totaln` its stock there, `createdn` its items there tagged on the range's
// days, `newesttaggedn`/`oldesttaggedn` the local day the newest/oldest of
// those was tagged and `newestagen`/`oldestagen` the days since.

#include "models/reports/reportquerymodel.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

class ReportStockComparisonBase : public ReportQueryModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
    Q_PROPERTY(QVariantList chartDataBar READ chartDataBar WRITE setChartDataBar NOTIFY barChartdataChanged)
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
public:
    QVariantList chartdata() const { return m_chartdata; }
    QVariantList chartDataBar() const { return m_chartDataBar; }
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int tabNumber() const { return m_tabNumber; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }

    void setChartDataBar(const QVariantList &l);
    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    void setLocationIDFirst(int id) { m_locationIDFirst = id; }
    void setLocationIDSecond(int id) { m_locationIDSecond = id; }

    static const QStringList &palette();

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantList arg);
    void barChartdataChanged(QVariantList arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();

public slots:
    void reset();
    void refresh();
    void setChartdata(QVariantList arg);

protected:
    enum class Colours { Palette, Random };
    // `table` and `key`: the grouping table and its id column in products.
    ReportStockComparisonBase(const char *logName, const char *table, const char *key, Colours colours,
                              QObject *parent);

private:
    QString statement() const;
    void run(const QString &sql);
    // One entry per row with stock, in row order.
    QVariantList pieEntries() const;

    const char *m_logName;
    const char *m_table;
    const char *m_key;
    Colours m_colours;
    QDate m_startDate;
    QDate m_endDate;
    QVariantList m_chartdata;
    QVariantList m_chartDataBar;
    int m_tabNumber = 0;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
};

// Brands; pie colours from the nine-colour palette, in turn.
class ReportPlanogramPerformance : public ReportStockComparisonBase
{
    Q_OBJECT
public:
    explicit ReportPlanogramPerformance(QObject *parent = nullptr);
};

// Manufacturers; pie colours drawn at random for every entry of every run.
class ReportManufacturerComparison : public ReportStockComparisonBase
{
    Q_OBJECT
public:
    explicit ReportManufacturerComparison(QObject *parent = nullptr);
};

// Categories; pie colours from the nine-colour palette, in turn.
class ReportCategoryComparison : public ReportStockComparisonBase
{
    Q_OBJECT
public:
    explicit ReportCategoryComparison(QObject *parent = nullptr);
};
