#pragma once
// Two locations compared brand by brand over a date range: stock out, stock
// in and stock confirmed by stock checks, with bar and pie chart data.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

class ReportStockByBrand : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(QVariantMap barChartDataStore1 READ barChartDataStore1 WRITE setBarChartDataStore1 NOTIFY barChartDataStore1Changed)
    Q_PROPERTY(QVariantMap barChartDataStore2 READ barChartDataStore2 WRITE setBarChartDataStore2 NOTIFY barChartDataStore2Changed)
    Q_PROPERTY(QVariantMap lineChartData READ lineChartData WRITE setLineChartData NOTIFY lineChartDataChanged)
    Q_PROPERTY(QVariantList pieChartDataStore1 READ pieChartDataStore1 WRITE setPieChartDataStore1 NOTIFY pieChartDataStore1Changed)
    Q_PROPERTY(QVariantList pieChartDataStore2 READ pieChartDataStore2 WRITE setPieChartDataStore2 NOTIFY pieChartDataStore2Changed)
    Q_PROPERTY(int graphNo READ graphNo WRITE setGraphNo NOTIFY graphNoChanged)
public:
    struct BrandStockRow
    {
        QString brandId;
        QString title;
        int stockOut1 = 0;
        int stockOut2 = 0;
        int stockIn1 = 0;
        int stockIn2 = 0;
        int current1 = 0;
        int current2 = 0;
        QString colour;
    };

    explicit ReportStockByBrand(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int tabNumber() const { return m_tabNumber; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }
    QVariantMap barChartDataStore1() const { return m_bar1; }
    QVariantMap barChartDataStore2() const { return m_bar2; }
    QVariantMap lineChartData() const { return m_line; }
    QVariantList pieChartDataStore1() const { return m_pie1; }
    QVariantList pieChartDataStore2() const { return m_pie2; }
    int graphNo() const { return m_graphNo; }

    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    void setLocationIDFirst(int id) { m_locationIDFirst = id; }
    void setLocationIDSecond(int id) { m_locationIDSecond = id; }
    void setBarChartDataStore1(const QVariantMap &m) { m_bar1 = m; }
    void setBarChartDataStore2(const QVariantMap &m) { m_bar2 = m; }
    void setLineChartData(const QVariantMap &m);
    void setPieChartDataStore1(const QVariantList &l);
    void setPieChartDataStore2(const QVariantList &l) { m_pie2 = l; }
    void setGraphNo(int n);

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantMap arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();
    void graphNoChanged();
    void lineChartDataChanged(QVariantMap arg);
    void barChartDataStore1Changed(QVariantMap arg);
    void barChartDataStore2Changed(QVariantMap arg);
    void pieChartDataStore1Changed(QVariantList arg);
    void pieChartDataStore2Changed(QVariantList arg);

public slots:
    void reset();
    void selectBrandWithID(QString brand_id);
    void deselectBrandWithID(QString brand_id);
    bool containsBrand(QString brand_id);

private:
    BrandStockRow &rowFor(const QString &brandId, bool &added);
    void mergeRows(const QString &sql, const char *col1, const char *col2, int BrandStockRow::*f1, int BrandStockRow::*f2, bool logError);
    QVariantMap barChart(int locationId) const;
    QVariantList pieChart(int BrandStockRow::*field) const;
    void rebuildCharts();

    QVector<BrandStockRow> m_rows;
    QStringList m_selection;
    QDate m_startDate;
    QDate m_endDate;
    int m_tabNumber = 0;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    QVariantMap m_bar1;
    QVariantMap m_bar2;
    QVariantMap m_line;
    QVariantList m_pie1;
    QVariantList m_pie2;
    int m_graphNo = 0;
};
