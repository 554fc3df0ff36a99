#pragma once
// Two locations compared brand by brand on the products picked up at their
// display devices: counts, counts per day and average hold times, with bar
// chart data of the ticked brands.

#include "models/reports/twolocationreport.h"

#include <QVector>

class ReportInteraction : public TwoLocationReport
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap barChartData READ barChartData WRITE setBarChartData NOTIFY barChartDataChanged)
    Q_PROPERTY(bool isavgdurationmodel READ isavgdurationmodel WRITE setIsavgdurationmodel NOTIFY isavgduraionmodelChanged)
public:
    struct BrandRow
    {
        QString brandId;
        QString title;
        int total1 = 0;
        int total2 = 0;
        // averages, to two decimals
        double perDay1 = 0;
        double perDay2 = 0;
        double duration1 = 0;
        double duration2 = 0;
        QString colour;
    };

    explicit ReportInteraction(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap barChartData() const { return m_bar; }
    bool isavgdurationmodel() const { return m_avgDuration; }

    void setBarChartData(const QVariantMap &m);
    void setIsavgdurationmodel(bool on) { m_avgDuration = on; }

    // The statement of reset(), with its values written in.
    QString statement() const;

signals:
    void isavgduraionmodelChanged();
    void barChartDataChanged(QVariantMap arg);
    void pieChartDataStore1Changed(QVariantList arg);
    void pieChartDataStore2Changed(QVariantList arg);

public slots:
    void reset();
    void selectBrandWithID(QString brand_id);
    void deselectBrandWithID(QString brand_id);

private:
    void rebuildChart();
    void emptyPie();

    QVector<BrandRow> m_rows;
    QVariantMap m_bar;
    QVariantList m_pie;
    bool m_avgDuration = true;
};
