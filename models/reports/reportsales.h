#pragma once
// Two locations compared brand by brand on what they sold over a date range,
// with one pie list per location of the ticked brands.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

class ReportSales : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(QVariantMap barChartData READ barChartData WRITE setBarChartData NOTIFY barChartDataChanged)
    Q_PROPERTY(QVariantMap lineChartData READ lineChartData WRITE setLineChartData NOTIFY lineChartDataChanged)
    Q_PROPERTY(QVariantList pieChartDataStore1 READ pieChartDataStore1 WRITE setPieChartDataStore1 NOTIFY pieChartDataStore1Changed)
    Q_PROPERTY(QVariantList pieChartDataStore2 READ pieChartDataStore2 WRITE setPieChartDataStore2 NOTIFY pieChartDataStore2Changed)
    Q_PROPERTY(int graphNo READ graphNo WRITE setGraphNo NOTIFY graphNoChanged)
public:
    struct BrandRow
    {
        QString brandId;
        QString title;
        float sale1 = 0;
        float sale2 = 0;
        QString colour;
    };

    explicit ReportSales(QObject *parent = nullptr);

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
    QVariantList pieChartDataStore1() const { return m_pie1; }
    QVariantList pieChartDataStore2() const { return m_pie2; }
    int graphNo() const { return m_graphNo; }

    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    void setLocationIDFirst(int id) { m_locationIDFirst = id; }
    void setLocationIDSecond(int id) { m_locationIDSecond = id; }
    void setBarChartData(const QVariantMap &m);
    void setLineChartData(const QVariantMap &m);
    void setPieChartDataStore1(const QVariantList &l);
    void setPieChartDataStore2(const QVariantList &l) { m_pie2 = l; }
    void setGraphNo(int n);

    // The statement of reset(), with its values written in.
    QString statement() const;

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantMap arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();
    void graphNoChanged();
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
    QVariantList pie(float BrandRow::*sale) const;
    void rebuildPies();

    QVector<BrandRow> m_rows;
    QStringList m_selection;
    QDate m_startDate;
    QDate m_endDate;
    int m_tabNumber = 0;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    QVariantMap m_bar;
    QVariantMap m_line;
    QVariantList m_pie1;
    QVariantList m_pie2;
    int m_graphNo = 0;
};
