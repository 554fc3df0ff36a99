/*
 * reset() runs one statement per kind of figure and merges the results into rows keyed by brand
 * id, then rebuildCharts() renews the chart data. The pies are built from the rows already held,
 * while each bar chart runs its own sales queries. Selecting or deselecting a brand therefore
 * rebuilds the charts but leaves the rows alone.
 */
#pragma once
// Two locations compared brand by brand over a date range: stock out, stock
// in and stock confirmed by stock checks, with bar and pie chart data.

#include "models/reports/twolocationreport.h"

#include <QVector>

class ReportStockByBrand : public TwoLocationPieReport
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap barChartDataStore1 READ barChartDataStore1 WRITE setBarChartDataStore1 NOTIFY barChartDataStore1Changed)
    Q_PROPERTY(QVariantMap barChartDataStore2 READ barChartDataStore2 WRITE setBarChartDataStore2 NOTIFY barChartDataStore2Changed)
public:
    // Suffixes 1 and 2 mean the first and second location. The counts start at 0 because a brand
    // may turn up in only some of the merged statements.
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

    QVariantMap barChartDataStore1() const { return m_bar1; }
    QVariantMap barChartDataStore2() const { return m_bar2; }

    void setBarChartDataStore1(const QVariantMap &m) { m_bar1 = m; }
    void setBarChartDataStore2(const QVariantMap &m) { m_bar2 = m; }

signals:
    void barChartDataStore1Changed(QVariantMap arg);
    void barChartDataStore2Changed(QVariantMap arg);

public slots:
    void reset();
    void selectBrandWithID(QString brand_id);
    void deselectBrandWithID(QString brand_id);

private:
    // Searches linearly and appends a row with a new colour if the brand is missing. The reference
    // holds only until the next append to m_rows.
    BrandStockRow &rowFor(const QString &brandId, bool &added);
    // Writes col1 to f1 and col2 to f2. The number of placeholders tells how often to bind the
    // values: 12 with a range start make 12 / (2 * 3) = 2 parts.
    void mergeRows(const QString &sql, const char *col1, const char *col2, int BrandStockRow::*f1, int BrandStockRow::*f2, bool logError,
                   bool withStart = true);
    QVariantMap barChart(int locationId) const;
    void rebuildCharts();

    QVector<BrandStockRow> m_rows;
    // Each location has a completed check up to the range's end.
    bool m_checked[2] = {false, false};
    QVariantMap m_bar1;
    QVariantMap m_bar2;
};
