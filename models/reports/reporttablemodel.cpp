/*
 * Serves report rows as a table model and feeds the same result into chart series, pies and chart
 * maps. The report type determines the roles, and the two filters supply the conditions.
 * callUpdateTableData() freezes all inputs into a snapshot, has ReportData::compute() work on it
 * in another thread, and handleDataready() passes the result to publish(). setXySeries() takes the
 * same path but computes directly on the calling thread. Because the computation sees only the
 * snapshot, no lock is needed.
 */
#include "models/reports/reporttablemodel.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/ravelhelper.h"

#include <QDebug>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The names double as keys into the row maps, and their order determines the role numbers assigned
// in setReporttype().
const QList<QByteArray> productRoles{"product_id", "gtin", "sku", "title", "category", "brand", "manufacturer",
                                     "colour1", "colour2", "price", "image"};

// The whole name must match, including case; "sales" does not match "saleschart".
bool isOneOf(const QString &type, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (type == QLatin1String(n))
            return true;
    return false;
}

QVariantMap column(const char *field, const char *title)
{
    return QVariantMap{{QStringLiteral("field"), QString::fromLatin1(field)}, {QStringLiteral("title"), QString::fromLatin1(title)}};
}

// The rows as text for the debug log, catalogue tokens masked.
QString forLog(const QVariant &value)
{
    QString text;
    // The temporary QDebug writes into text and is gone at the end of the statement, so the text
    // is complete before it is masked.
    QDebug(&text) << value;
    return LogSafe::redactedText(text);
}

} // namespace

ReportTableModel::ReportTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roleList = RavelHelper::getProductListFields(false);
    qDebug().noquote() << "ReportTableModel roleList: " + forLog(m_roleList);
    m_filter1seriespie = new QPieSeries(this);
    m_filter2seriespie = new QPieSeries(this);
    connect(&m_watcher, &QFutureWatcher<ReportData::Result>::finished, this, &ReportTableModel::handleDataready);
}

ReportTableModel::ReportTableModel(QObject *parent, QString reporttype, ProductFilterModel *filter1, ProductFilterModel *filter2)
    : QAbstractTableModel(parent)
{
    // Connected before the setters run, since the last of them may already start a computation.
    // Type and first filter alone start nothing, because both filters are required.
    connect(&m_watcher, &QFutureWatcher<ReportData::Result>::finished, this, &ReportTableModel::handleDataready);
    setReporttype(reporttype);
    setFilter1(filter1);
    setFilter2(filter2);
}

ReportTableModel::~ReportTableModel()
{
    // Disconnecting first keeps handleDataready() from running on an object under destruction; the
    // wait then lets a running computation end before the members go.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.size();
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    // Each role counts as one column, so the number changes with the report type.
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.size() || !m_roles.contains(role))
        return QVariant();
    // A role is translated to its name and looked up in the row's map. A key missing from the row
    // gives an invalid QVariant, not an error.
    return m_data.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QHash<int, QByteArray> ReportTableModel::roleNames() const
{
    return m_roles;
}

QVariantMap ReportTableModel::get(int index)
{
    // An index outside the rows yields an empty map, so callers can pass -1 for "no row".
    if (index < 0 || index >= m_data.size())
        return QVariantMap();
    return m_data.at(index);
}

void ReportTableModel::dumpData()
{
    qDebug() << "DUMPING MODEL DATA";
    QVariantList rows;
    for (const QVariantMap &row : qAsConst(m_data))
        rows << row;
    qDebug().noquote() << "m_data: " + forLog(rows);
}

void ReportTableModel::setReporttype(QString reporttype)
{
    if (m_reporttype == reporttype)
        return;
    // Roles and rows change together inside one reset. Rows of the old type have other keys, and
    // views read the role names again after a reset.
    beginResetModel();
    m_reporttype = reporttype;
    emit reporttypeChanged(m_reporttype);

    m_roles.clear();
    QList<QByteArray> names;
    QString base = reporttype;
    const bool full = base.endsWith(QLatin1String("full"));
    // Cuts the four letters of "full", so "topsalesproductsfull" is handled as "topsalesproducts"
    // with extra roles.
    if (full)
        base.chop(4);
    const bool ranking = isOneOf(base, {"topinteractionproducts", "topdurationproducts", "topsalesproducts", "topprofitproducts"});
    const bool conversion = isOneOf(base, {"highconversionproducts", "lowconversionproducts"});
    // The plain types are compared with the uncut name and require that "full" is absent. A name
    // that matches no branch leaves the model without roles.
    if (!full && isOneOf(reporttype, {"interactions", "productinteractions", "duration", "sales"}))
        names = productRoles + QList<QByteArray>{"total1", "total2"};
    else if (!full && isOneOf(reporttype, {"interactionschart", "productinteractionschart", "durationchart", "saleschart"}))
        names = {"date", "total1", "total2"};
    else if (reporttype == QLatin1String("stockagechart"))
        names = {"agegroup", "total1", "percent1", "total2", "percent2", "colour", "rangestart", "rangeend"};
    else if (!full && isOneOf(reporttype, {"categoryoverview", "brandoverview", "manufactureroverview"}))
        names = {"title", "total1", "percent1", "total2", "percent2", "colour"};
    else if (ranking)
        names = QList<QByteArray>{"total1", "percent1", "total2", "percent2"} + productRoles;
    else if (conversion)
        names = QList<QByteArray>{"sales1", "interact1", "total1", "sales2", "interact2", "total2"} + productRoles;

    // The extra roles come from the database, one per active price group and product field, such
    // as "pricegroup3" for id 3. They are read when the type is set, so entries added later have
    // no role until the type changes. A query that fails adds none.
    if (full && (ranking || conversion)) {
        QSqlQuery q(Database::connection());
        if (q.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0")))
            while (q.next())
                names << "pricegroup" + q.value(QStringLiteral("productpricegroup_id")).toByteArray();
        if (q.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0")))
            while (q.next())
                names << "productfield" + q.value(QStringLiteral("productfield_id")).toByteArray();
    }
    // Numbers follow the list order: for "saleschart", date is Qt::UserRole + 1, total1 is + 2 and
    // total2 is + 3.
    for (int i = 0; i < names.size(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, names.at(i));

    if (ranking || conversion) {
        QVariantList list;
        if (ranking)
            list << column("total1", "Total 1") << column("percent1", "Percent 1") << column("total2", "Total 2") << column("percent2", "Percent 2");
        else
            list << column("sales1", "Sales 1") << column("interact1", "Interactions 1") << column("total1", "Total 1")
                 << column("sales2", "Sales 2") << column("interact2", "Interactions 2") << column("total2", "Total 2");
        // The figure columns come first and the general product columns follow, so that a ranking
        // shows its numbers in front.
        list += RavelHelper::getProductListFields(false);
        setRoleList(list);
        qDebug().noquote() << "ReportTableModel roleList: " + forLog(m_roleList);
    }
    m_data.clear();
    endResetModel();
    callUpdateTableData();
}

// Shared body of both filter setters. It moves the connections from the old filter to the new one
// and copies location and filter map, which snapshot() reads from members rather than from the
// filter.
void ReportTableModel::followFilter(int n, ProductFilterModel *filter)
{
    // A reference to the member itself, so the assignment below changes m_filter1 or m_filter2.
    // Being a QPointer, it turns null when the filter is destroyed, hence the null checks before
    // each use.
    QPointer<ProductFilterModel> &slot = n == 1 ? m_filter1 : m_filter2;
    if (slot == filter)
        return;
    // Drops every connection from the old filter to this model; otherwise its later changes would
    // still overwrite the stored location and map.
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = filter;
    if (n == 1)
        emit filter1Changed(filter);
    else
        emit filter2Changed(filter);
    if (filter) {
        connect(filter, &ProductFilterModel::filterUpdated, this, &ReportTableModel::filterUpdated);
        if (n == 1) {
            // The current values are copied by hand because the signals connected below report
            // only later changes.
            setFilter1location(filter->location());
            setFilter1map(filter->filtermap());
            connect(filter, &ProductFilterModel::locationChanged, this, &ReportTableModel::setFilter1location);
            connect(filter, &ProductFilterModel::filtermapChanged, this, &ReportTableModel::setFilter1map);
        } else {
            setFilter2location(filter->location());
            setFilter2map(filter->filtermap());
            connect(filter, &ProductFilterModel::locationChanged, this, &ReportTableModel::setFilter2location);
            connect(filter, &ProductFilterModel::filtermapChanged, this, &ReportTableModel::setFilter2map);
        }
    } else if (n == 1) {
        // Without a filter its copies are emptied too, so no conditions of the former one remain.
        setFilter1location(QString());
        setFilter1map(QVariantMap());
    } else {
        setFilter2location(QString());
        setFilter2map(QVariantMap());
    }
    // Comes last because the snapshot needs the location and map set above.
    callUpdateTableData();
}

void ReportTableModel::setFilter1(ProductFilterModel *filter1)
{
    followFilter(1, filter1);
}

void ReportTableModel::setFilter2(ProductFilterModel *filter2)
{
    followFilter(2, filter2);
}

void ReportTableModel::setDaterange(ReportDateRange *daterange)
{
    if (m_daterange == daterange)
        return;
    if (m_daterange)
        disconnect(m_daterange, nullptr, this, nullptr);
    m_daterange = daterange;
    emit daterangeChanged(daterange);
    if (daterange) {
        connect(daterange, &ReportDateRange::rangestartChanged, this, &ReportTableModel::filterUpdated);
        connect(daterange, &ReportDateRange::rangeendChanged, this, &ReportTableModel::filterUpdated);
    }
    callUpdateTableData();
}

void ReportTableModel::filterUpdated()
{
    callUpdateTableData();
}

void ReportTableModel::callUpdateTableData()
{
    qDebug() << "ReportTableModel::callUpdateTableData() called";
    // Both filter objects must exist, but only the first must be non-empty; an empty second one is
    // noted in the snapshot.
    if (m_loading || m_reporttype.isEmpty() || !m_filter1 || !m_filter2) {
        qDebug() << "ReportTableModel::callUpdateTableData() failed main if => loading: " << m_loading << " reporttype: " << m_reporttype
                 << " filter1: " << m_filter1.data();
        return;
    }
    if (m_filter1->empty()) {
        qDebug() << "ReportTableModel::callUpdateTableData() failed second if => filter1 is empty";
        return;
    }
    qDebug().noquote() << m_reporttype + QStringLiteral(" Not Loaded -> So loading now");
    // Set before any other signal, so that a handler that calls back in here returns at the check
    // above.
    setLoading(true);
    setDataready(false);
    // The old rows, count and chart map are cleared before the work starts, so views do not show
    // them as the new report.
    beginResetModel();
    m_data.clear();
    endResetModel();
    setCount(0);
    setChartdata(QVariantMap());
    const ReportData::Snapshot snap = snapshot();
    // The lambda holds a copy of the snapshot and no pointer to the model, so properties may
    // change while it runs.
    m_watcher.setFuture(QtConcurrent::run([snap]() { return ReportData::compute(snap); }));
}

// Collects everything the computation needs as plain values and SQL text. It must run on the
// model's thread, because it reads the filter objects.
ReportData::Snapshot ReportTableModel::snapshot() const
{
    ReportData::Snapshot s;
    s.type = m_reporttype;
    s.palette = m_chartpalette;
    s.filter2location = m_filter2location;
    s.filter2empty = !m_filter2 || m_filter2->empty();
    // Records the conditions callUpdateTableData() checks, since setXySeries() takes a snapshot
    // without checking them.
    s.runnable = m_filter1 && m_filter2 && !m_reporttype.isEmpty() && !m_filter1->empty();
    const ProductFilterModel *filters[2] = {m_filter1.data(), m_filter2.data()};
    const QVariantMap *maps[2] = {&m_filter1map, &m_filter2map};
    for (int n = 0; n < 2; ++n) {
        ProductFilterModel *f = const_cast<ProductFilterModel *>(filters[n]);
        // A missing filter leaves its part of the snapshot at the defaults.
        if (!f)
            continue;
        ReportData::FilterSnapshot &t = s.f[n];
        t.rangestart = f->rangestart();
        t.rangeend = f->rangeend();
        // An invalid date becomes an empty string; a valid one becomes text of the form
        // yyyy-MM-dd.
        t.start = t.rangestart.isValid() ? t.rangestart.toString(Qt::ISODate) : QString();
        t.end = t.rangeend.isValid() ? t.rangeend.toString(Qt::ISODate) : QString();
        // The letters are table aliases: a statement that uses one of these conditions must name
        // its tables o, i or qt accordingly.
        t.loc = f->queryLocation_ids(QStringLiteral("o"));
        t.dev = f->queryDevice_ids(QStringLiteral("i"));
        t.qty = f->queryQuantity_ids(QStringLiteral("qt"));
        const QString products = RavelHelper::productFilterQuery(*maps[n], 0);
        // "+" keeps SQLite from driving the join through the status index,
        // which walks the whole product list for every pick-up or sale.
        t.prod = QStringLiteral(" AND p.status=0 AND +p.product_id IN (%1) ").arg(products);
        // Keeps whole sessions in which at least one chosen product was picked up. If a session
        // has pick-ups of products A and B and the filter is A, the session passes, and so do both
        // of its pick-ups.
        t.intprod = QStringLiteral(" AND i.interaction_id IN (SELECT interaction_id FROM interactionproducts AS ip "
                                   "LEFT JOIN productinstances AS pi ON ip.productinstance_id=pi.productinstance_id "
                                   "LEFT JOIN products AS p ON pi.product_id=p.product_id WHERE p.product_id IN (%1) GROUP BY interaction_id) ")
                        .arg(products);
        // Works on single pick-ups instead: in the same session only the one of A passes.
        t.pickprod = QStringLiteral(" AND ip.productinstance_id IN (SELECT productinstance_id FROM productinstances WHERE product_id IN (%1)) ")
                         .arg(products);
    }
    return s;
}

void ReportTableModel::handleDataready()
{
    publish(m_watcher.result());
}

// Shows a result in a fixed order: rows, count, series, chart maps, pies and last the two state
// flags. Both the background run and setXySeries() end here.
void ReportTableModel::publish(const ReportData::Result &r)
{
    beginResetModel();
    m_data = r.rows;
    endResetModel();
    qDebug().noquote() << QStringLiteral("ReportTableModel::handleDataready() called: %1").arg(m_data.size())
                              + (m_data.isEmpty() ? QString() : QStringLiteral(" first data: ") + forLog(m_data.first()));
    setCount(m_data.size());

    // An early result replaces only the rows and count; series, chart maps and pies keep their
    // contents.
    if (!r.early) {
        qDebug() << "About to clear old m_xySeries data";
        // All series are cleared before any is filled. The series are optional and each is checked
        // for null.
        for (QXYSeries *series : {m_xySeries.data(), m_filter1seriesline.data(), m_filter1seriespoints.data(),
                                  m_filter2seriesline.data(), m_filter2seriespoints.data()})
            if (series)
                series->clear();
        qDebug() << "clearing m_filter1seriespie";
        if (m_filter1seriespie)
            m_filter1seriespie->clear();
        qDebug() << "m_filter1seriespie cleared";
        if (m_filter2seriespie)
            m_filter2seriespie->clear();

        // The line and the points of a filter get the same values, so the markers lie on the line.
        if (m_filter1seriesline)
            m_filter1seriesline->append(QList<QPointF>(r.f1.begin(), r.f1.end()));
        if (m_filter1seriespoints)
            m_filter1seriespoints->append(QList<QPointF>(r.f1.begin(), r.f1.end()));
        if (m_filter2seriesline)
            m_filter2seriesline->append(QList<QPointF>(r.f2.begin(), r.f2.end()));
        if (m_filter2seriespoints)
            m_filter2seriespoints->append(QList<QPointF>(r.f2.begin(), r.f2.end()));
        if (!r.xy.isEmpty())
            qDebug() << "About to add new m_xySeries data";
        if (m_xySeries)
            m_xySeries->append(QList<QPointF>(r.xy.begin(), r.xy.end()));
        // Colours are set slice by slice from the result's colour text, after the slice has been
        // added to its series.
        auto addSlices = [](QPieSeries *series, const QList<ReportData::Slice> &slices) {
            if (!series)
                return;
            for (const ReportData::Slice &s : slices) {
                QPieSlice *slice = series->append(s.label, s.value);
                if (slice)
                    slice->setColor(QColor(s.colour));
            }
        };
        addSlices(m_filter1seriespie, r.slices1);
        addSlices(m_filter2seriespie, r.slices2);

        if (r.charts) {
            // All three maps are stored before the first signal, so a handler that reads the
            // others finds them from the same result. Assigning directly, not through the setters,
            // emits even if a map is unchanged.
            m_chartdata = r.chartdata;
            m_chartdata1 = r.chartdata1;
            m_chartdata2 = r.chartdata2;
            emit chartdataChanged(m_chartdata);
            emit chartdata1Changed(m_chartdata1);
            emit chartdata2Changed(m_chartdata2);
        }
        if (r.pies) {
            m_piechartdata = r.pie1;
            emit piechartdataChanged(m_piechartdata);
            // The second pie is announced only if the second filter is non-empty.
            if (!r.filter2empty) {
                m_piechart2data = r.pie2;
                emit piechart2dataChanged(m_piechart2data);
            } else {
                m_piechart2data.clear();
            }
        } else if (r.clearsPies) {
            m_piechartdata.clear();
            m_piechart2data.clear();
        }
    }
    // Loading ends before dataready turns true, so a handler of the second signal can already
    // start another run.
    setLoading(false);
    setDataready(true);
}

// A newly attached series has to be filled, so the report is computed again, this time on the
// calling thread, which blocks until the result is published.
void ReportTableModel::setXySeries(QXYSeries *xySeries)
{
    qDebug() << "ReportTableModel setXySeries called";
    if (m_xySeries == xySeries)
        return;
    m_xySeries = xySeries;
    emit xySeriesChanged(xySeries);
    // A running computation publishes first, so that its result cannot
    // overwrite this one.
    if (m_loading) {
        // Waits for the worker and publishes its result at once, which also clears m_loading.
        m_watcher.waitForFinished();
        handleDataready();
    }
    // The snapshot is taken only here, after the wait, so it holds the current type, filters and
    // palette.
    publish(ReportData::compute(snapshot()));
}

// Generates a setter that does nothing for an equal value and otherwise stores before it emits.
// The equality test also stops two properties bound to each other from calling back and forth
// forever.
#define REPORT_SETTER(Type, name, Name)        \
    void ReportTableModel::set##Name(Type name) \
    {                                           \
        if (m_##name == name)                   \
            return;                             \
        m_##name = name;                        \
        emit name##Changed(m_##name);           \
    }

// With (int, count, Count) the macro yields setCount(), which writes m_count and emits
// countChanged(). None of these setters starts a computation: a new palette or filter map takes
// effect with the next snapshot.
REPORT_SETTER(bool, dataready, Dataready)
REPORT_SETTER(bool, loading, Loading)
REPORT_SETTER(QVariantMap, chartdata, Chartdata)
REPORT_SETTER(QVariantList, piechartdata, Piechartdata)
REPORT_SETTER(QVariantList, piechart2data, Piechart2data)
REPORT_SETTER(QString, chartpalette, Chartpalette)
REPORT_SETTER(int, count, Count)
REPORT_SETTER(QVariantMap, filter1map, Filter1map)
REPORT_SETTER(QString, filter1location, Filter1location)
REPORT_SETTER(QString, filter2location, Filter2location)
REPORT_SETTER(QVariantMap, filter2map, Filter2map)
REPORT_SETTER(QVariantMap, chartdata1, Chartdata1)
REPORT_SETTER(QVariantMap, chartdata2, Chartdata2)
REPORT_SETTER(QVariantList, roleList, RoleList)
REPORT_SETTER(QXYSeries *, filter1seriesline, Filter1seriesline)
REPORT_SETTER(QXYSeries *, filter1seriespoints, Filter1seriespoints)
REPORT_SETTER(QXYSeries *, filter2seriesline, Filter2seriesline)
REPORT_SETTER(QXYSeries *, filter2seriespoints, Filter2seriespoints)
REPORT_SETTER(QPieSeries *, filter1seriespie, Filter1seriespie)
REPORT_SETTER(QPieSeries *, filter2seriespie, Filter2seriespie)
