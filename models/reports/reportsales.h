#pragma once
// Two locations compared brand by brand on what they sold over a date range,
// with one pie list per location of the ticked brands.

#include "models/reports/twolocationreport.h"

#include <QVector>

class ReportSales : public TwoLocationPieReport
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap barChartData READ barChartData WRITE setBarChartData NOTIFY barChartDataChanged)
public:
    struct BrandRow
    {
        QString brandId;
        QString title;
        double sale1 = 0;
        double sale2 = 0;
        QString colour;
    };

    explicit ReportSales(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap barChartData() const { return m_bar; }

    void setBarChartData(const QVariantMap &m);

    // The statement of reset(), with its values written in.
    QString statement() const;

signals:
    void barChartDataChanged(QVariantMap arg);

public slots:
    void reset();
    void selectBrandWithID(QString brand_id);
    void deselectBrandWithID(QString brand_id);

private:
    void rebuildPies();

    QVector<BrandRow> m_rows;
    QVariantMap m_bar;
};
