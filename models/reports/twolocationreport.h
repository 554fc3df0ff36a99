#pragma once
// Base of the table models comparing two locations brand by brand over a
// date range: the report's parameters, the ticked brands and the chart
// signals the pages listen to.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// One bar or line chart data set in the chart kit's form; `rgb` is "r,g,b".
QVariantMap chartDataSet(const char *label, const char *rgb, const QVariantList &values);

class TwoLocationReport : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(QVariantMap lineChartData READ lineChartData WRITE setLineChartData NOTIFY lineChartDataChanged)
public:
    explicit TwoLocationReport(QObject *parent = nullptr);

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int tabNumber() const { return m_tabNumber; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }
    QVariantMap lineChartData() const { return m_line; }

    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    void setLocationIDFirst(int id) { m_locationIDFirst = id; }
    void setLocationIDSecond(int id) { m_locationIDSecond = id; }
    void setLineChartData(const QVariantMap &m);

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantMap arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();
    void lineChartDataChanged(QVariantMap arg);

public slots:
    bool containsBrand(QString brand_id);

protected:
    // Role names Qt::UserRole + i for the `count` column names.
    static QHash<int, QByteArray> columnRoleNames(const char *const *names, int count);

    // Pie list of the ticked brands among `rows`: label, value and colour.
    template<typename Row, typename Field>
    QVariantList selectedPie(const QVector<Row> &rows, Field Row::*value) const
    {
        QVariantList list;
        for (const Row &r : rows) {
            if (m_selection.contains(r.brandId))
                list.append(QVariantMap{{"label", r.title}, {"value", int(r.*value)}, {"color", r.colour}});
        }
        return list;
    }

    QStringList m_selection;
    QDate m_startDate;
    QDate m_endDate;
    int m_tabNumber = 0;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    QVariantMap m_line;
};

// A two-location report with one pie list per location and a chosen graph.
class TwoLocationPieReport : public TwoLocationReport
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pieChartDataStore1 READ pieChartDataStore1 WRITE setPieChartDataStore1 NOTIFY pieChartDataStore1Changed)
    Q_PROPERTY(QVariantList pieChartDataStore2 READ pieChartDataStore2 WRITE setPieChartDataStore2 NOTIFY pieChartDataStore2Changed)
    Q_PROPERTY(int graphNo READ graphNo WRITE setGraphNo NOTIFY graphNoChanged)
public:
    explicit TwoLocationPieReport(QObject *parent = nullptr);

    QVariantList pieChartDataStore1() const { return m_pie1; }
    QVariantList pieChartDataStore2() const { return m_pie2; }
    int graphNo() const { return m_graphNo; }

    void setPieChartDataStore1(const QVariantList &l);
    void setPieChartDataStore2(const QVariantList &l) { m_pie2 = l; }
    void setGraphNo(int n);

signals:
    void graphNoChanged();
    void pieChartDataStore1Changed(QVariantList arg);
    void pieChartDataStore2Changed(QVariantList arg);

protected:
    QVariantList m_pie1;
    QVariantList m_pie2;
    int m_graphNo = 0;
};
