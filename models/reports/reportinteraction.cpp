/*
 * Runs one grouped query over two locations and keeps the result as a list of brand rows, which a
 * view reads through roles. reset() is the step that touches the database; it refills the rows and
 * then rebuilds the bar chart. Ticking or unticking a brand changes the selection and rebuilds the
 * chart from the rows already held. The selection is kept by brand id and not by row, so it still
 * fits after a reload.
 */
#include "models/reports/reportinteraction.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportstockage.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include "app/core/sqlquerymodel.h"
#include <QSqlRecord>

namespace {

// The position in this list is the role's offset from Qt::UserRole, and data() switches on the
// same numbers. Inserting or moving a name means renumbering the cases there and adjusting
// kColumns.
const char *const kRoles[] = {"Brand",
                              "Interactions Total (Location 1)",
                              "Avg. Interactions Per Day (Location 1)",
                              "Interactions Total (Location 2)",
                              "Avg. Interactions Per Day (Location 2)",
                              "Average Int. Duration (Location 1)",
                              "Average Int. Duration (Location 2)",
                              "Brand ID",
                              "Chart Color"};
const int kColumns = 9;

// Rounds to two decimals by way of a whole number: 20 / 7 = 2.857 becomes 285.7, then 286, then
// 2.86.
double hundredths(double v) { return double(qRound64(v * 100.0)) / 100.0; }

} // namespace

ReportInteraction::ReportInteraction(QObject *parent)
    : TwoLocationReport(parent)
{
    reset();
    m_startDate = RavelClock::today();
    m_endDate = RavelClock::today();
}

int ReportInteraction::rowCount(const QModelIndex &) const { return m_rows.size(); }

int ReportInteraction::columnCount(const QModelIndex &) const { return kColumns; }

// The role alone picks the value; the column is ignored. Qt::UserRole + 3 gives the total of the
// second location, while a built-in role such as Qt::DisplayRole lies below Qt::UserRole and ends
// in the default case.
QVariant ReportInteraction::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const BrandRow &r = m_rows.at(index.row());
    switch (role - Qt::UserRole) {
    case 0: return r.title;
    case 1: return r.total1;
    case 2: return r.perDay1;
    case 3: return r.total2;
    case 4: return r.perDay2;
    case 5: return r.duration1;
    case 6: return r.duration2;
    case 7: return r.brandId;
    case 8: return r.colour;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ReportInteraction::roleNames() const { return columnRoleNames(kRoles, kColumns); }

// The map set here lasts until the next rebuildChart(), which replaces it whole.
void ReportInteraction::setBarChartData(const QVariantMap &m)
{
    m_bar = m;
    emit barChartDataChanged(m_bar);
}

// A comparison yields 1 or 0, so summing it counts the rows of one location. The CASE without ELSE
// yields NULL for the other location's rows, which AVG skips, so they do not pull the average
// down. The time limit is the start of the day after the end date, exclusive, so the last day
// counts in full; a pick-up that ends past that point is left out. Products without a brand share
// one group with a NULL id.
QString ReportInteraction::statement() const
{
    // A brand picked up at either location has its row.
    return QStringLiteral("SELECT b.title, b.brand_id, SUM(d.location_id=%1) AS total, SUM(d.location_id=%2) AS total2, "
                          "AVG(CASE WHEN d.location_id=%1 THEN ip.duration END) AS avg, "
                          "AVG(CASE WHEN d.location_id=%2 THEN ip.duration END) AS avg2 "
                          "FROM `interactionproducts` AS ip LEFT JOIN productinstances AS pi ON pi.productinstance_id=ip.productinstance_id "
                          "LEFT JOIN products AS p ON p.product_id=pi.product_id LEFT JOIN brands as b on b.brand_id=p.brand_id "
                          "JOIN interactions AS i ON i.interaction_id=ip.interaction_id JOIN `devices` AS d ON d.device_id=i.device_id "
                          "WHERE ip.start>='%3' AND ip.end<'%4' AND d.location_id IN (%1, %2) GROUP BY b.brand_id")
        .arg(m_locationIDFirst)
        .arg(m_locationIDSecond)
        .arg(ReportDays::dayStart(m_startDate), ReportDays::dayStart(m_endDate.addDays(1)));
}

void ReportInteraction::reset()
{
    qDebug() << "ReportInteraction::reset start";
    beginResetModel();
    SqlListModel result;
    result.setQuery(statement());
    // Must come before the loop, which takes its length from rowCount() and needs the whole
    // result.
    result.fetchAll();
    qDebug() << "ReportInteraction::reset" << result.lastError().text();
    m_rows.clear();
    // Every day of the range, both ends included.
    const double days = double(m_startDate.daysTo(m_endDate) + 1);
    for (int i = 0; i < result.rowCount(); ++i) {
        const QSqlRecord rec = result.record(i);
        BrandRow r;
        r.brandId = rec.value("brand_id").toString();
        r.title = rec.value("title").toString();
        r.total1 = rec.value("total").toInt();
        r.total2 = rec.value("total2").toInt();
        // From 1 to 7 March daysTo() gives 6 and days is 7, so 20 pick-ups make 2.86 a day. The
        // check covers an end date one day before the start, where days is 0.
        r.perDay1 = days != 0 ? hundredths(r.total1 / days) : 0;
        r.perDay2 = days != 0 ? hundredths(r.total2 / days) : 0;
        r.duration1 = hundredths(rec.value("avg").toDouble());
        r.duration2 = hundredths(rec.value("avg2").toDouble());
        r.colour = ReportStockAge::randomChartColour();
        m_rows.append(r);
    }
    result.clear();
    endResetModel();
    emit dataChanged(index(0, 0), index(1, 1), {});
    rebuildChart();
    emptyPie();
}

// Labels and both data lists grow together, so position n means the same brand in all three. Bars
// follow the order of the rows, not the order of ticking, and a selected brand without a row adds
// nothing. With no selection the lists are empty but the two datasets remain.
void ReportInteraction::rebuildChart()
{
    QVariantList labels, d1, d2;
    for (const BrandRow &r : qAsConst(m_rows)) {
        if (!m_selection.contains(r.brandId))
            continue;
        labels.append(r.title);
        if (m_avgDuration) {
            d1.append(r.duration1);
            d2.append(r.duration2);
        } else {
            d1.append(r.total1);
            d2.append(r.total2);
        }
    }
    m_bar = {{"labels", labels},
             {"datasets", QVariantList{chartDataSet("Store 1", "151,187,205", d1), chartDataSet("Store 2", "151,130,205", d2)}},
             {"scaleBeginAtZero", true},
             {"scaleStartValue", 0}};
    emit barChartDataChanged(m_bar);
}

void ReportInteraction::emptyPie()
{
    m_pie.clear();
    emit pieChartDataStore1Changed(m_pie);
}

// The check keeps an id from entering the selection twice when a brand is ticked again.
void ReportInteraction::selectBrandWithID(QString brand_id)
{
    if (!m_selection.contains(brand_id))
        m_selection.append(brand_id);
    rebuildChart();
    emptyPie();
}

void ReportInteraction::deselectBrandWithID(QString brand_id)
{
    m_selection.removeAll(brand_id);
    rebuildChart();
    emptyPie();
}
