#pragma once
// Two locations compared brand by brand on the products picked up at their
// display devices: counts, counts per day and average hold times, with bar
// chart data of the ticked brands.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

class ReportInteraction : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(QVariantMap barChartData READ barChartData WRITE setBarChartData NOTIFY barChartDataChanged)
    Q_PROPERTY(QVariantMap lineChartData READ lineChartData WRITE setLineChartData NOTIFY lineChartDataChanged)
    Q_PROPERTY(bool isavgdurationmodel READ isavgdurationmodel WRITE setIsavgdurationmodel NOTIFY isavgduraionmodelChanged)
public:
    struct BrandRow
    {
        QString brandId;
        QString title;
        int total1 = 0;
        int total2 = 0;
        float perDay1 = 0;
        float perDay2 = 0;
        float duration1 = 0;
        float duration2 = 0;
        QString colour;
    };

    explicit ReportInteraction(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int tabNumber() const { return m_tabNumber; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }
    QVariantMap barChartData() const { return m_bar; }
    QVariantMap lineChartData() const { return m_line; }
    bool isavgdurationmodel() const { return m_avgDuration; }

    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    void setLocationIDFirst(int id) { m_locationIDFirst = id; }
    void setLocationIDSecond(int id) { m_locationIDSecond = id; }
    void setBarChartData(const QVariantMap &m);
    void setLineChartData(const QVariantMap &m);
    void setIsavgdurationmodel(bool on) { m_avgDuration = on; }

    // The statement of reset(), with its values written in.
    QString statement() const;

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantMap arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();
    void isavgduraionmodelChanged();
    void lineChartDataChanged(QVariantMap arg);
    void barChartDataChanged(QVariantMap arg);
    void pieChartDataStore1Changed(QVariantList arg);
    void pieChartDataStore2Changed(QVariantList arg);

public slots:
    void reset();
    void selectBrandWithID(QString brand_id);
    void deselectBrandWithID(QString brand_id);
    bool containsBrand(QString brand_id);

private:
    void rebuildChart();
    void emptyPie();

    QVector<BrandRow> m_rows;
    QStringList m_selection;
    QDate m_startDate;
    QDate m_endDate;
    int m_tabNumber = 0;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    QVariantMap m_bar;
    QVariantMap m_line;
    QVariantList m_pie;
    bool m_avgDuration = true;
};
