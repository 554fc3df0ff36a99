#pragma once
// Headline figures of a report for one or two product filters, computed on
// a worker thread.

#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

#include "models/products/productfiltermodel.h"
#include "models/reports/reportdaterange.h"

class ReportSummaryModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ReportDateRange *daterange READ daterange WRITE setDaterange NOTIFY daterangeChanged)
    Q_PROPERTY(ProductFilterModel *filter1 READ filter1 WRITE setFilter1 NOTIFY filter1Changed)
    Q_PROPERTY(ProductFilterModel *filter2 READ filter2 WRITE setFilter2 NOTIFY filter2Changed)
    Q_PROPERTY(QVariantMap data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool dataready READ dataready WRITE setDataready NOTIFY datareadyChanged)
public:
    // Inputs of one filter's figures, taken on the model's thread.
    struct FilterInputs
    {
        QString start;
        QString end;
        QDate rangestart;
        QDate rangeend;
        QString devices;
        QString locations;
        QString products;
    };

    explicit ReportSummaryModel(QQuickItem *parent = nullptr);
    ReportSummaryModel(QQuickItem *parent, ProductFilterModel *filter1, ProductFilterModel *filter2);
    ~ReportSummaryModel() override;

    ReportDateRange *daterange() const { return m_daterange; }
    ProductFilterModel *filter1() const { return m_filter1; }
    ProductFilterModel *filter2() const { return m_filter2; }
    QVariantMap data() const { return m_data; }
    bool loading() const { return m_loading; }
    bool dataready() const { return m_dataready; }

    // Units per day over a range, as text with three decimals; a range whose
    // start is its end counts as one day.
    static QString perDay(qint64 units, const QDate &start, const QDate &end);
    // The seven figures of one filter, keys ending in `n`.
    static void figures(const FilterInputs &in, int n, QVariantMap &out);

signals:
    void daterangeChanged(ReportDateRange *daterange);
    void filter1Changed(ProductFilterModel *filter1);
    void filter2Changed(ProductFilterModel *filter2);
    void dataChanged(QVariantMap data);
    void loadingChanged(bool loading);
    void datareadyChanged(bool dataready);

public slots:
    void clear();
    void handleDataready();
    void filterUpdated();
    void setDaterange(ReportDateRange *daterange);
    void setFilter1(ProductFilterModel *filter1);
    void setFilter2(ProductFilterModel *filter2);
    void setData(QVariantMap data);
    void setLoading(bool loading);
    void setDataready(bool dataready);

private:
    void callUpdateTableData();
    void takeResult();

    QPointer<ReportDateRange> m_daterange;
    QPointer<ProductFilterModel> m_filter1;
    QPointer<ProductFilterModel> m_filter2;
    QVariantMap m_data;
    bool m_loading = false;
    bool m_rerun = false; // the filters changed while a computation ran
    bool m_dataready = false;
    QMutex m_mutex;
    QVariantMap m_result;
    QFutureWatcher<void> m_watcher;
};
