/*
 * Computes seven pick-up and sales figures per product filter on a worker thread and publishes
 * them as one map. A changed filter or date range leads to callUpdateTableData(), which copies
 * what the worker needs out of the filter objects first. The worker hands its map over in m_result
 * under m_mutex, and the watcher's finished signal makes takeResult() move it into the data
 * property. m_loading admits one run at a time, and m_rerun remembers a change that arrived during
 * it.
 */
#include "models/reports/reportsummarymodel.h"

#include "app/core/database.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"
#include "models/reports/reporttablemodel.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const char *pickupJoin =
    " `interactionproducts` AS ip LEFT JOIN productinstances AS pi ON ip.productinstance_id=pi.productinstance_id "
    "LEFT JOIN products AS p ON p.product_id=pi.product_id LEFT JOIN interactions AS i ON ip.interaction_id=i.interaction_id ";

// The first cell of a statement, or the integer 0 when it fails or has no
// row; a failure is logged with its error.
QVariant firstValue(const QString &sql)
{
    ReportData::noteStatement(sql);
    QSqlQuery q(Database::connection());
    if (!q.prepare(sql) || !q.exec()) {
        qWarning() << "ReportSummaryModel: statement failed:" << q.lastError().text() << sql;
        return 0;
    }
    if (!q.next())
        return 0;
    // A NULL cell comes back as a null QVariant, not as 0. SUM over no rows is NULL, so the
    // statements below wrap their aggregates in IFNULL.
    return q.value(0);
}

} // namespace

ReportSummaryModel::ReportSummaryModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The signal is delivered on the model's thread, so takeResult() may change properties and
    // emit without involving the worker.
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &ReportSummaryModel::takeResult);
    clear();
}

ReportSummaryModel::ReportSummaryModel(QQuickItem *parent, ProductFilterModel *filter1, ProductFilterModel *filter2)
    : ReportSummaryModel(parent)
{
    // Setting the first filter starts nothing, because a run needs both; the second call can start
    // it.
    setFilter1(filter1);
    setFilter2(filter2);
}

ReportSummaryModel::~ReportSummaryModel()
{
    // Disconnecting first keeps takeResult() from being called on an object under destruction. The
    // wait is needed because the worker's lambda locks m_mutex and writes m_result through this.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

void ReportSummaryModel::clear()
{
    QVariantMap zero;
    // These are the keys figures() writes for n = 1; no key of the second filter exists until a
    // run has produced it.
    for (const char *key : {"sessions1", "duration1", "avgproducts1", "productinteractions1", "avgproductduration1", "sold1", "avgsold1"})
        zero.insert(QString::fromLatin1(key), 0);
    setData(zero);
}

void ReportSummaryModel::filterUpdated()
{
    callUpdateTableData();
}

void ReportSummaryModel::setDaterange(ReportDateRange *daterange)
{
    if (m_daterange == daterange)
        return;
    if (m_daterange)
        disconnect(m_daterange, nullptr, this, nullptr);
    m_daterange = daterange;
    emit daterangeChanged(daterange);
    if (daterange) {
        // The range object only triggers a new run here; the dates themselves are read from the
        // filters.
        connect(daterange, &ReportDateRange::rangestartChanged, this, &ReportSummaryModel::filterUpdated);
        connect(daterange, &ReportDateRange::rangeendChanged, this, &ReportSummaryModel::filterUpdated);
    }
    callUpdateTableData();
}

void ReportSummaryModel::setFilter1(ProductFilterModel *filter1)
{
    if (m_filter1 == filter1)
        return;
    if (m_filter1)
        disconnect(m_filter1, nullptr, this, nullptr);
    m_filter1 = filter1;
    emit filter1Changed(filter1);
    if (filter1)
        connect(filter1, &ProductFilterModel::filterUpdated, this, &ReportSummaryModel::filterUpdated);
    callUpdateTableData();
}

void ReportSummaryModel::setFilter2(ProductFilterModel *filter2)
{
    if (m_filter2 == filter2)
        return;
    if (m_filter2)
        disconnect(m_filter2, nullptr, this, nullptr);
    m_filter2 = filter2;
    emit filter2Changed(filter2);
    if (filter2)
        connect(filter2, &ProductFilterModel::filterUpdated, this, &ReportSummaryModel::filterUpdated);
    callUpdateTableData();
}

void ReportSummaryModel::callUpdateTableData()
{
    qDebug() << "ReportSummaryModel::callUpdateTableData() called";
    if (m_loading) {
        // Computed again with the new filters once the running one is done.
        qDebug() << "ReportSummaryModel::callUpdateTableData() deferred: a computation is running";
        // A flag, not a counter: several changes during one run lead to a single new computation.
        m_rerun = true;
        return;
    }
    // The second filter must exist but may be empty, in which case the result has only keys ending
    // in 1.
    if (!m_filter1 || !m_filter2 || m_filter1->empty())
        return;
    qDebug() << "Not Loaded -> So loading now";
    // Set before the other signals go out, so that a handler that calls back in here is deferred
    // instead of starting a second run.
    setLoading(true);
    setDataready(false);
    setData(QVariantMap());

    FilterInputs in[2];
    ProductFilterModel *filters[2] = {m_filter1.data(), m_filter2.data()};
    for (int n = 0; n < 2; ++n) {
        ProductFilterModel *f = filters[n];
        in[n].rangestart = f->rangestart();
        in[n].rangeend = f->rangeend();
        in[n].start = in[n].rangestart.toString(Qt::ISODate);
        in[n].end = in[n].rangeend.toString(Qt::ISODate);
        // The aliases i, o and p must match those in the statements of figures(), since these
        // strings are pasted into them as conditions.
        in[n].devices = f->queryDevice_ids(QStringLiteral("i"));
        in[n].locations = f->queryLocation_ids(QStringLiteral("o"));
        in[n].products = f->queryProduct_ids(QStringLiteral("p"));
    }
    const bool second = !m_filter2->empty();
    const FilterInputs a = in[0], b = in[1];
    // The inputs are captured by value, so later changes to the filters cannot reach a running
    // computation. Only the handover at the end needs the lock, as the map is local until then.
    m_watcher.setFuture(QtConcurrent::run([this, a, b, second]() {
        qDebug() << "ReportSummaryModel::asyncUpdateTableData() called => locking mutex";
        QVariantMap out;
        figures(a, 1, out);
        if (second) {
            qDebug() << "filter2!=empty: Start summary calculations";
            figures(b, 2, out);
        }
        QMutexLocker lock(&m_mutex);
        qDebug() << "ReportSummaryModel::asyncUpdateTableData() over, about to unlock mutex";
        m_result = out;
        lock.unlock();
        qDebug() << "ReportSummaryModel::asyncUpdateTableData() over, unlocked mutex";
    }));
}

void ReportSummaryModel::figures(const FilterInputs &in, int n, QVariantMap &out)
{
    const QString s = QString::number(n);
    const QString first = ReportDays::dayStart(in.rangestart);
    // The upper bound is the start of the day after the range and is compared with "<", so the
    // whole last day counts.
    const QString next = ReportDays::dayStart(in.rangeend.addDays(1));
    // Every figure counts the pick-ups and sales of the filter's products.
    const QString scope = in.devices + QLatin1Char(' ') + in.products + QLatin1Char(' ');
    const QString range = QStringLiteral("WHERE ip.start >= '%1' AND ip.start < '%2' ").arg(first, next);
    // An average to the two decimals a tile shows, not a whole-number quotient.
    auto average = [](const QString &sql) { return qRound64(firstValue(sql).toDouble() * 100.0) / 100.0; };

    const QString sessions = QStringLiteral("SELECT IFNULL(COUNT(interaction_id),0) AS numinteractions FROM interactions WHERE interaction_id IN ("
                                            "SELECT i.interaction_id FROM")
        + QLatin1String(pickupJoin) + QStringLiteral("WHERE ip.start >= '%1' AND ip.end < '%2' ").arg(first, next) + scope
        + QStringLiteral("GROUP BY i.interaction_id)");
    out.insert(QStringLiteral("sessions") + s, firstValue(sessions));
    qDebug().noquote() << QStringLiteral("Summary%1: ").arg(n) + sessions;

    // The IN list takes each session once, however many of its pick-ups match. The factor 1.0
    // forces a real division, and without sessions the quotient is NULL, which IFNULL turns into
    // 0.
    const QString duration = QStringLiteral("SELECT IFNULL(SUM(duration)*1.0/COUNT(duration),0) AS numinteractions FROM interactions WHERE interaction_id IN ("
                                            "SELECT i.interaction_id FROM")
        + QLatin1String(pickupJoin) + range + scope + QStringLiteral("GROUP BY i.interaction_id)");
    // Rounding goes through hundredths: 7 / 3 gives 233.33, rounded to 233, stored as 2.33.
    out.insert(QStringLiteral("duration") + s, average(duration));
    qDebug().noquote() << QStringLiteral("Duration%1: ").arg(n) + duration;

    // One row per session with at least one matching pick-up, shared by the next two figures.
    // Sessions with 3 and 4 pick-ups give an average of 7 * 1.0 / 2 = 3.5 and a total of 7.
    const QString perSession = QStringLiteral("(SELECT COUNT(ip.interactionproduct_id) AS prods FROM") + QLatin1String(pickupJoin) + range
        + scope + QStringLiteral("GROUP BY i.interaction_id)");
    const QString avgproducts = QStringLiteral("SELECT IFNULL(SUM(prods)*1.0/COUNT(prods),0) AS numinteractions FROM ") + perSession;
    out.insert(QStringLiteral("avgproducts") + s, average(avgproducts));
    qDebug().noquote() << QStringLiteral("avgproducts%1: ").arg(n) + avgproducts;

    const QString pickups = QStringLiteral("SELECT IFNULL(SUM(prods),0) AS numinteractions FROM ") + perSession;
    out.insert(QStringLiteral("productinteractions") + s, firstValue(pickups));
    qDebug().noquote() << QStringLiteral("productinteractions%1: ").arg(n) + pickups;

    // This average is taken over single pick-ups, not sessions, so there is no grouping.
    const QString pickupDuration = QStringLiteral("SELECT IFNULL(SUM(ip.duration)*1.0/COUNT(ip.duration),0) AS numinteractions FROM")
        + QLatin1String(pickupJoin) + range + scope;
    out.insert(QStringLiteral("avgproductduration") + s, average(pickupDuration));
    qDebug().noquote() << QStringLiteral("avgproductduration%1: ").arg(n) + pickupDuration;

    // Units are summed over the product lines of each order; the NOT NULL test drops orders that
    // have no such line.
    const QString sold = QStringLiteral("SELECT IFNULL(SUM(qp.`total`),0) AS totalsales FROM orders AS o "
                                        "LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id "
                                        "LEFT JOIN products AS p ON qp.product_id=p.product_id LEFT JOIN brands AS b ON b.brand_id=p.brand_id "
                                        "WHERE qp.quantity_id IS NOT NULL AND ")
        + ReportOrders::sale() + QStringLiteral(" AND ") + ReportDays::within(QStringLiteral("o.saledate"), in.start, in.end)
        + QLatin1Char(' ') + in.locations + QLatin1Char(' ') + in.products + QLatin1Char(' ');
    const qint64 units = firstValue(sold).toLongLong();
    out.insert(QStringLiteral("sold") + s, int(units));
    qDebug().noquote() << QStringLiteral("sold%1: ").arg(n) + sold;

    out.insert(QStringLiteral("avgsold") + s, perDay(units, in.rangestart, in.rangeend));
}

QString ReportSummaryModel::perDay(qint64 units, const QDate &start, const QDate &end)
{
    // A range counts its days inclusive; no valid range is one day, never a
    // division by zero.
    qint64 days = (start.isValid() && end.isValid()) ? start.daysTo(end) + 1 : 1;
    // An end before the start gives zero or less: three days before it makes -3 + 1 = -2, which is
    // raised to 1.
    if (days < 1)
        days = 1;
    // With 10 units and an end three days after the start, the range has 4 days and the text is
    // "2.500".
    return QString::number(float(units) / float(days), 'f', 3);
}

void ReportSummaryModel::takeResult()
{
    QVariantMap result;
    {
        // The inner block releases the lock before any signal is emitted, so no handler runs while
        // the mutex is held.
        QMutexLocker lock(&m_mutex);
        result = m_result;
        m_result.clear();
    }
    if (m_rerun) {
        // The filters changed meanwhile: this result is for the old ones.
        m_rerun = false;
        // Loading must be cleared before the restart, otherwise callUpdateTableData() would only
        // set m_rerun again. If a new run has begun, its own finish publishes and this result is
        // dropped.
        setLoading(false);
        callUpdateTableData();
        if (m_loading)
            return;
    }
    // The figures are stored before dataready turns true, so a handler of that signal already
    // reads the new map.
    setData(result);
    handleDataready();
}

void ReportSummaryModel::handleDataready()
{
    qDebug() << "ReportSummaryModel::handleDataready() called";
    setLoading(false);
    setDataready(true);
}

void ReportSummaryModel::setData(QVariantMap data)
{
    if (m_data == data)
        return;
    m_data = data;
    emit dataChanged(m_data);
}

void ReportSummaryModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(m_loading);
}

void ReportSummaryModel::setDataready(bool dataready)
{
    if (m_dataready == dataready)
        return;
    m_dataready = dataready;
    emit datareadyChanged(m_dataready);
}
