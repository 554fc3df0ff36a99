/*
 * Declares a table model that compares two product filters for QML, together with the plain value
 * types that carry a computation between threads. The live inputs are condensed into a Snapshot,
 * compute() turns that into a Result, the QFutureWatcher member tells when it is there, and
 * publish() takes it in. Snapshot and Result hold values and no pointers to QObjects, which lets
 * them cross the thread boundary, while the model and the chart series stay on their own thread.
 */
#pragma once
// One report of one type for two product filters side by side: table rows,
// chart maps, pie lists and Qt Charts series. The statements run on a worker
// thread from a snapshot of the inputs; the main thread publishes the result.

#include <QAbstractTableModel>
#include <QDate>
#include <QFutureWatcher>
#include <QPointF>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <QtCharts/QPieSeries>
#include <QtCharts/QXYSeries>

#include "models/products/productfiltermodel.h"
#include "models/reports/reportdaterange.h"

QT_CHARTS_USE_NAMESPACE

namespace ReportData {

// The colour at `position` of the named palette (any unknown name: default).
QString paletteColour(const QString &palette, int position);

// Inputs of one computation, taken on the main thread.
struct FilterSnapshot
{
    QDate rangestart;
    QDate rangeend;
    QString start; // "yyyy-MM-dd", empty for an invalid date
    QString end;
    // From here on the strings are written for the table alias named beside them, so a statement
    // that takes one in must give that table the same alias.
    QString loc;     // orders as o
    QString dev;     // interactions as i
    QString qty;     // quantitytags as qt
    QString prod;    // products as p
    QString intprod; // interactions as i, through their pick-ups
    QString pickprod; // pick-ups as ip of the filtered products
};

// Holds copies rather than the filter objects, so a filter edited or deleted while a computation
// runs can't change what it works on. Qt strings share their data with atomic reference counts,
// which keeps handing a copy to another thread cheap.
struct Snapshot
{
    QString type;
    QString palette;
    QString filter2location;
    bool filter2empty = true;
    bool runnable = false; // both filters set, a type, filter 1 not empty
    FilterSnapshot f[2];
};

// QPieSlice is a QObject and bound to a thread, so a slice computed on a worker travels as these
// values. Real slices have to be made where the pie series lives.
struct Slice
{
    QString label;
    qreal value = 0;
    QString colour;
};

// The flags are needed because an empty map or list alone can't tell a report that found no data
// from one that has no such chart. With charts false, for example, empty chart maps mean that the
// present ones stay.
struct Result
{
    QList<QVariantMap> rows;
    bool early = false;
    bool charts = false; // chart maps are replaced
    bool pies = false;   // pie lists are replaced (stock age, overviews)
    bool clearsPies = false; // rankings: both pie lists left empty
    // Repeats the Snapshot flag so that the result can be judged by the filter state it was
    // computed from. By the time it arrives, the live filter may have changed.
    bool filter2empty = true;
    QVariantMap chartdata, chartdata1, chartdata2;
    QVariantList pie1, pie2;
    QVector<QPointF> xy, f1, f2;
    QList<Slice> slices1, slices2;
};

// Runs the report on the calling thread's own database connection.
Result compute(const Snapshot &snapshot);

// The pick-up total of one filter (overviews and rankings).
qint64 pickupTotal(const FilterSnapshot &f);

// While set, the statements the calling thread runs for reports are also
// appended to `sink`, bound values written in (for measuring them alone).
void recordStatements(QStringList *sink);
void noteStatement(const QString &sql, const QVariantMap &binds = {});

} // namespace ReportData

// Every property has a setter and a change signal, results such as loading and chartdata included,
// so QML can write them as well as read them. A binding follows a value only through its signal,
// so changing a member directly leaves QML showing the old one.
class ReportTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString reporttype READ reporttype WRITE setReporttype NOTIFY reporttypeChanged)
    Q_PROPERTY(ReportDateRange *daterange READ daterange WRITE setDaterange NOTIFY daterangeChanged)
    Q_PROPERTY(ProductFilterModel *filter1 READ filter1 WRITE setFilter1 NOTIFY filter1Changed)
    Q_PROPERTY(ProductFilterModel *filter2 READ filter2 WRITE setFilter2 NOTIFY filter2Changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool dataready READ dataready WRITE setDataready NOTIFY datareadyChanged)
    Q_PROPERTY(QVariantMap chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
    Q_PROPERTY(QVariantMap chartdata1 READ chartdata1 WRITE setChartdata1 NOTIFY chartdata1Changed)
    Q_PROPERTY(QVariantMap chartdata2 READ chartdata2 WRITE setChartdata2 NOTIFY chartdata2Changed)
    Q_PROPERTY(QVariantList piechartdata READ piechartdata WRITE setPiechartdata NOTIFY piechartdataChanged)
    Q_PROPERTY(QVariantList piechart2data READ piechart2data WRITE setPiechart2data NOTIFY piechart2dataChanged)
    Q_PROPERTY(QString chartpalette READ chartpalette WRITE setChartpalette NOTIFY chartpaletteChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QVariantList roleList READ roleList WRITE setRoleList NOTIFY roleListChanged)
    Q_PROPERTY(QString filter1location READ filter1location WRITE setFilter1location NOTIFY filter1locationChanged)
    Q_PROPERTY(QString filter2location READ filter2location WRITE setFilter2location NOTIFY filter2locationChanged)
    Q_PROPERTY(QVariantMap filter1map READ filter1map WRITE setFilter1map NOTIFY filter1mapChanged)
    Q_PROPERTY(QVariantMap filter2map READ filter2map WRITE setFilter2map NOTIFY filter2mapChanged)
    Q_PROPERTY(QXYSeries *xySeries READ xySeries WRITE setXySeries NOTIFY xySeriesChanged)
    Q_PROPERTY(QXYSeries *filter1seriesline READ filter1seriesline WRITE setFilter1seriesline NOTIFY filter1serieslineChanged)
    Q_PROPERTY(QXYSeries *filter1seriespoints READ filter1seriespoints WRITE setFilter1seriespoints NOTIFY filter1seriespointsChanged)
    Q_PROPERTY(QXYSeries *filter2seriesline READ filter2seriesline WRITE setFilter2seriesline NOTIFY filter2serieslineChanged)
    Q_PROPERTY(QXYSeries *filter2seriespoints READ filter2seriespoints WRITE setFilter2seriespoints NOTIFY filter2seriespointsChanged)
    Q_PROPERTY(QPieSeries *filter1seriespie READ filter1seriespie WRITE setFilter1seriespie NOTIFY filter1seriespieChanged)
    Q_PROPERTY(QPieSeries *filter2seriespie READ filter2seriespie WRITE setFilter2seriespie NOTIFY filter2seriespieChanged)
public:
    explicit ReportTableModel(QObject *parent = nullptr);
    ReportTableModel(QObject *parent, QString reporttype, ProductFilterModel *filter1, ProductFilterModel *filter2);
    ~ReportTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Unlike the base class declaration, this one gives role no default, so a call through
    // ReportTableModel has to name the role.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int index);
    Q_INVOKABLE void dumpData();

    QString reporttype() const { return m_reporttype; }
    ReportDateRange *daterange() const { return m_daterange; }
    ProductFilterModel *filter1() const { return m_filter1; }
    ProductFilterModel *filter2() const { return m_filter2; }
    bool loading() const { return m_loading; }
    bool dataready() const { return m_dataready; }
    QVariantMap chartdata() const { return m_chartdata; }
    QVariantMap chartdata1() const { return m_chartdata1; }
    QVariantMap chartdata2() const { return m_chartdata2; }
    QVariantList piechartdata() const { return m_piechartdata; }
    QVariantList piechart2data() const { return m_piechart2data; }
    QString chartpalette() const { return m_chartpalette; }
    // Returns a stored number and doesn't look at m_data, so whatever changes the rows must also
    // see to the count.
    int count() const { return m_count; }
    QVariantList roleList() const { return m_roleList; }
    QString filter1location() const { return m_filter1location; }
    QString filter2location() const { return m_filter2location; }
    QVariantMap filter1map() const { return m_filter1map; }
    QVariantMap filter2map() const { return m_filter2map; }
    QXYSeries *xySeries() const { return m_xySeries; }
    QXYSeries *filter1seriesline() const { return m_filter1seriesline; }
    QXYSeries *filter1seriespoints() const { return m_filter1seriespoints; }
    QXYSeries *filter2seriesline() const { return m_filter2seriesline; }
    QXYSeries *filter2seriespoints() const { return m_filter2seriespoints; }
    QPieSeries *filter1seriespie() const { return m_filter1seriespie; }
    QPieSeries *filter2seriespie() const { return m_filter2seriespie; }

signals:
    void daterangeChanged(ReportDateRange *daterange);
    void filter1Changed(ProductFilterModel *filter1);
    void filter2Changed(ProductFilterModel *filter2);
    void reporttypeChanged(QString reporttype);
    void datareadyChanged(bool dataready);
    void loadingChanged(bool loading);
    void chartdataChanged(QVariantMap chartdata);
    void piechartdataChanged(QVariantList piechartdata);
    void piechart2dataChanged(QVariantList piechart2data);
    void chartpaletteChanged(QString chartpalette);
    void countChanged(int count);
    void filter1mapChanged(QVariantMap filter1map);
    void filter1locationChanged(QString filter1location);
    void filter2locationChanged(QString filter2location);
    void filter2mapChanged(QVariantMap filter2map);
    void chartdata1Changed(QVariantMap chartdata1);
    void chartdata2Changed(QVariantMap chartdata2);
    void roleListChanged(QVariantList roleList);
    void xySeriesChanged(QXYSeries *xySeries);
    void filter1serieslineChanged(QXYSeries *filter1seriesline);
    void filter1seriespointsChanged(QXYSeries *filter1seriespoints);
    void filter2serieslineChanged(QXYSeries *filter2seriesline);
    void filter2seriespointsChanged(QXYSeries *filter2seriespoints);
    void filter1seriespieChanged(QPieSeries *filter1seriespie);
    void filter2seriespieChanged(QPieSeries *filter2seriespie);

public slots:
    void handleDataready();
    void filterUpdated();
    void setDaterange(ReportDateRange *daterange);
    void setFilter1(ProductFilterModel *filter1);
    void setFilter2(ProductFilterModel *filter2);
    void setReporttype(QString reporttype);
    void setDataready(bool dataready);
    void setLoading(bool loading);
    void setChartdata(QVariantMap chartdata);
    void setPiechartdata(QVariantList piechartdata);
    void setPiechart2data(QVariantList piechart2data);
    void setChartpalette(QString chartpalette);
    void setCount(int count);
    void setFilter1map(QVariantMap filter1map);
    void setFilter1location(QString filter1location);
    void setFilter2location(QString filter2location);
    void setFilter2map(QVariantMap filter2map);
    void setChartdata1(QVariantMap chartdata1);
    void setChartdata2(QVariantMap chartdata2);
    void setRoleList(QVariantList roleList);
    void setXySeries(QXYSeries *xySeries);
    void setFilter1seriesline(QXYSeries *filter1seriesline);
    void setFilter1seriespoints(QXYSeries *filter1seriespoints);
    void setFilter2seriesline(QXYSeries *filter2seriesline);
    void setFilter2seriespoints(QXYSeries *filter2seriespoints);
    void setFilter1seriespie(QPieSeries *filter1seriespie);
    void setFilter2seriespie(QPieSeries *filter2seriespie);

private:
    void callUpdateTableData();
    // Reads the live filters and the date range, so it has to run on their thread, before the work
    // is handed over.
    ReportData::Snapshot snapshot() const;
    // Must run on the model's own thread: attached views read the rows there, and the chart series
    // are GUI objects that a worker must not touch.
    void publish(const ReportData::Result &result);
    void followFilter(int n, ProductFilterModel *filter);

    QString m_reporttype;
    // QPointer doesn't own what it points to and turns null when the object is destroyed. It emits
    // nothing at that moment, so users of these members and of their getters have to test for null
    // each time instead of relying on a changed signal.
    QPointer<ReportDateRange> m_daterange;
    QPointer<ProductFilterModel> m_filter1;
    QPointer<ProductFilterModel> m_filter2;
    // Two flags rather than one, so a new model, which is neither loading nor ready, can be told
    // from one that is at work.
    bool m_loading = false;
    bool m_dataready = false;
    QVariantMap m_chartdata;
    QVariantMap m_chartdata1;
    QVariantMap m_chartdata2;
    QVariantList m_piechartdata;
    QVariantList m_piechart2data;
    QString m_chartpalette;
    int m_count = 0;
    QVariantList m_roleList;
    QString m_filter1location;
    QString m_filter2location;
    QVariantMap m_filter1map;
    QVariantMap m_filter2map;
    // Series belong to chart views in QML; held weakly so that a destroyed
    // chart's series is skipped.
    QPointer<QXYSeries> m_xySeries;
    // QXYSeries is the common base of line, spline and scatter series, so the chart chooses how
    // each is drawn. A line and its points are separate objects and either can be missing, so each
    // needs its own null test.
    QPointer<QXYSeries> m_filter1seriesline;
    QPointer<QXYSeries> m_filter1seriespoints;
    QPointer<QXYSeries> m_filter2seriesline;
    QPointer<QXYSeries> m_filter2seriespoints;
    QPointer<QPieSeries> m_filter1seriespie;
    QPointer<QPieSeries> m_filter2seriespie;

    // Maps role numbers to the names QML uses. Views read the names when a model is attached or
    // reset, so a change here has to go with a model reset.
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_data;
    // Its signals arrive through the event loop of the thread it lives in, which brings the result
    // back from the worker. Destroying it or giving it a new future neither cancels nor awaits the
    // old run, so work on the other thread must not use this object.
    QFutureWatcher<ReportData::Result> m_watcher;
};
