/*
 * Compares two locations product by product and day by day, for pick-ups, hold times and sales.
 * The setters store their value and call reload(), which rebuilds the three daily charts and then
 * the three tables. Charts come from dailyChart(), which joins the calendar to one perDay()
 * subquery per location; tables come from the statement methods, which return their SQL as text.
 * The scope strings loc1 and loc2 can widen a side of the pick-up table to a group of locations,
 * while the other figures go by the location ids.
 */
#include "models/reports/reportproductinteraction.h"

#include "app/core/ravelclock.h"
#include "app/core/sqlquerymodel.h"
#include "app/ravelhelper.h"
#include "models/locations/locationmodel.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"
#include "models/reports/twolocationreport.h"

#include <QDebug>
#include <QSqlQuery>
#include <QtMath>

namespace {

// Calendar day as yyyy-MM-dd text, the form handed to ReportDays::within().
QString isoDay(const QDate &d) { return d.toString(Qt::ISODate); }

// Per-day figures of one location (`loc` names the bound location id,
// `from`/`next` the bound UTC starts of the range's first local day and of
// the day after its last, `day` the local day of a row). The range only
// trims rows the calendar join would drop anyway.
QString perDay(const QString &measure, const QString &loc, const QString &from, const QString &next, const QDate &first,
               const QDate &last)
{
    // Sales need their own statement because they come from orders, but it returns the same two
    // column names, intdate and interactions, as the other measures. That lets dailyChart() join
    // any measure in the same way; here "interactions" holds money.
    if (measure == QLatin1String("sales"))
        return QStringLiteral("SELECT %4 AS intdate, SUM(p.price*qp.total) AS interactions FROM orders AS o "
                              "LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id "
                              "LEFT JOIN products AS p ON qp.product_id=p.product_id WHERE o.location_id=%1 "
                              "AND o.saledate >= %2 AND o.saledate < %3 AND %5 GROUP BY intdate")
            .arg(loc, from, next, ReportDays::localDay(QStringLiteral("o.saledate"), first, last), ReportOrders::sale());
    // Any name other than "sales" and "duration" counts rows, so a misspelt measure yields counts
    // and not an error.
    const QString figure = measure == QLatin1String("duration") ? QStringLiteral("AVG(duration)")
                                                                : QStringLiteral("COUNT(*)");
    // The time test is half open, from the first start up to but not including the next one, so a
    // row at exactly midnight after the last day stays out and no row of the last day is lost.
    return QStringLiteral("SELECT %1 AS interactions, %5 AS intdate FROM interactions WHERE device_id IN "
                          "(SELECT device_id FROM devices WHERE location_id=%2) AND start >= %3 AND start < %4 "
                          "GROUP BY intdate")
        .arg(figure, loc, from, next, ReportDays::localDay(QStringLiteral("start"), first, last));
}

} // namespace

ReportProductInteraction::ReportProductInteraction(QQuickItem *parent)
    : QQuickItem(parent)
    , m_startDate(RavelClock::today().addMonths(-3))
    , m_endDate(RavelClock::today())
    , m_location1(new LocationModel(nullptr))
    , m_location2(new LocationModel(nullptr))
    , m_tableinteractions(new SqlQueryModel(this))
    , m_tableduration(new SqlQueryModel(this))
    , m_tablesales(new SqlQueryModel(this))
{
    // Runs last because it fills the three table models created in the initialiser list; the first
    // data is therefore loaded during construction.
    reload();
}

// The two location models were created without a parent, so nothing else deletes them. The table
// models were given this object and are left to it.
ReportProductInteraction::~ReportProductInteraction()
{
    delete m_location1;
    delete m_location2;
}

// There is no check for an equal date, so each call runs all queries again, and changing both ends
// of the range reloads twice. The chart and table signals fire from reload() before
// startDateChanged().
void ReportProductInteraction::setStartDate(const QDate &d)
{
    m_startDate = d;
    reload();
    emit startDateChanged();
}

void ReportProductInteraction::setEndDate(const QDate &d)
{
    m_endDate = d;
    reload();
    emit endDateChanged();
}

// Loads the location model before the reload, so handlers of the chart and table signals already
// find the new location in it.
void ReportProductInteraction::setLocationIDFirst(int id)
{
    m_locationIDFirst = id;
    m_location1->load(id);
    reload();
    emit locationIDFirstChanged();
}

void ReportProductInteraction::setLocationIDSecond(int id)
{
    m_locationIDSecond = id;
    m_location2->load(id);
    reload();
    emit locationIDSecondChanged();
}

// An equal string returns before the costly reload. Here the change signal precedes the reload,
// the other way round from the date and id setters, so a handler of loc1Changed() still sees the
// old tables.
void ReportProductInteraction::setLoc1(QString loc1)
{
    if (m_loc1 == loc1)
        return;
    m_loc1 = loc1;
    emit loc1Changed(m_loc1);
    reload();
}

void ReportProductInteraction::setLoc2(QString loc2)
{
    if (m_loc2 == loc2)
        return;
    m_loc2 = loc2;
    emit loc2Changed(m_loc2);
    reload();
}

// Returns a condition that starts with AND and ends in a space, so it fits between an existing
// condition and GROUP BY. A scope with a known prefix wins over the id: with id 3 and "location:7"
// the result is for location 7. An empty scope or an unknown prefix falls back to the id.
QString ReportProductInteraction::locationClause(int locationId, const QString &scope)
{
    const QString frame = QStringLiteral("AND i.device_id IN (SELECT device_id FROM devices WHERE location_id=%1) ");
    struct Prefix {
        const char *text;
        const char *extra; // nullptr: a single location
    };
    // For a group the number is an address id, and the group is the locations whose address shares
    // that address's country, with county and city added as the prefix gets narrower. An empty
    // extra text still means a group, with nothing to add; only nullptr means a single location.
    // No prefix is the beginning of another, so their order is free.
    static const Prefix prefixes[] = {{"groupcountry:", ""},
                                      {"groupcounty:", "AND a.county=b.county "},
                                      {"groupcity:", "AND a.county=b.county AND a.city=b.city "},
                                      {"location:", nullptr}};
    if (!scope.isEmpty()) {
        for (const Prefix &p : prefixes) {
            const QString prefix = QLatin1String(p.text);
            if (!scope.startsWith(prefix))
                continue;
            // Text after the prefix that is not a number becomes 0.
            const int id = scope.mid(prefix.size()).toInt();
            if (!p.extra)
                return frame.arg(id);
            // Alias b is the one address named by the scope and a the address of each candidate
            // location. The extra conditions in the table above rely on these two names.
            return QStringLiteral("AND i.device_id IN (SELECT device_id FROM devices WHERE location_id IN ("
                                  "SELECT location_id FROM locations AS l, (SELECT * FROM addresses WHERE address_id=%1) AS b "
                                  "LEFT JOIN addresses AS a ON l.address_id=a.address_id WHERE a.country_code=b.country_code %2)) ")
                .arg(id)
                .arg(QLatin1String(p.extra));
        }
    }
    return frame.arg(locationId);
}

namespace {

// One row per product picked up at either location: the union of both
// sides' products (no FULL OUTER JOIN, so older SQLite runs it), with each
// side's figure, 0 where that side has none. `columns` are the outer
// columns before the two totals.
QString bothLocations(const QString &columns, const QString &a, const QString &b)
{
    // UNION drops duplicates, so a product present on both sides gives one row; picked up 5 times
    // at the first and never at the second, it shows 5 and 0. The joins use IS because a product
    // id can be NULL when an instance is not found, and = would never match NULL, which would turn
    // that row's figures into 0. Both inputs must name their columns product_id and
    // numinteractions.
    return QStringLiteral("WITH locationa AS (") + a + QStringLiteral("), locationb AS (") + b + QStringLiteral(") SELECT ") + columns
        + QStringLiteral(", IFNULL(locationa.numinteractions,0) AS total1, IFNULL(locationb.numinteractions,0) AS total2 "
                         "FROM (SELECT product_id FROM locationa UNION SELECT product_id FROM locationb) AS u "
                         "LEFT JOIN locationa ON locationa.product_id IS u.product_id "
                         "LEFT JOIN locationb ON locationb.product_id IS u.product_id "
                         "LEFT JOIN products AS p ON p.product_id=u.product_id LEFT JOIN brands AS b ON b.brand_id=p.brand_id "
                         "ORDER BY p.brand_id, p.title");
}

// The aliases are part of the contract: the callers test ip.start, select pi.product_id and filter
// on i.device_id. The trailing space keeps WHERE apart. A pick-up without its interaction has a
// NULL device and is dropped by the device filter.
const char *const kPickups =
    "FROM `interactionproducts` AS ip LEFT JOIN productinstances AS pi ON ip.productinstance_id=pi.productinstance_id "
    "LEFT JOIN interactions AS i ON ip.interaction_id=i.interaction_id ";

} // namespace

// Builds the same count for both sides and lets bothLocations() line them up. Each side has its
// own id and scope, so a single location can be set against a whole city or country.
QString ReportProductInteraction::interactionsTableStatement() const
{
    const QString range = ReportDays::within(QStringLiteral("ip.start"), isoDay(m_startDate), isoDay(m_endDate));
    auto side = [&](int id, const QString &scope) {
        return QStringLiteral("SELECT pi.product_id, COUNT(*) AS numinteractions ") + QLatin1String(kPickups) + QStringLiteral("WHERE ")
            + range + QLatin1Char(' ') + locationClause(id, scope) + QStringLiteral("GROUP BY pi.product_id");
    };
    return bothLocations(QStringLiteral("p.title, b.title AS brand"), side(m_locationIDFirst, m_loc1), side(m_locationIDSecond, m_loc2));
}

// The outer totals hold averages here, not counts. A 0 can therefore mean that the product was not
// picked up at that location during the range.
QString ReportProductInteraction::durationTableStatement() const
{
    const QString range = ReportDays::within(QStringLiteral("ip.start"), isoDay(m_startDate), isoDay(m_endDate));
    const QString devices = QStringLiteral("AND i.device_id IN (SELECT device_id FROM devices WHERE location_id=%1) ");
    // A decimal average, to two decimals.
    auto side = [&](int id) {
        // Averages first and rounds afterwards: durations of 1, 2 and 2 give 1.67. Only the device
        // text goes through arg(); the rest is joined, so the range text is not searched for
        // markers.
        return QStringLiteral("SELECT pi.product_id, ROUND(AVG(ip.duration), 2) AS numinteractions ") + QLatin1String(kPickups)
            + QStringLiteral("WHERE ") + range + QLatin1Char(' ') + devices.arg(id) + QStringLiteral("GROUP BY pi.product_id");
    };
    return bothLocations(QStringLiteral("b.title AS brand, p.title"), side(m_locationIDFirst), side(m_locationIDSecond));
}

QString ReportProductInteraction::salesTableStatement() const
{
    // A product sold at either location has its row, 0 where the other sold none.
    const QString range = ReportDays::within(QStringLiteral("o.saledate"), isoDay(m_startDate), isoDay(m_endDate));
    // One pass over the orders serves both locations: the CASE adds the quantity to its own side
    // and 0 to the other. Grouping is by product, so the price can stand outside the sum: 3 sold
    // at 2.50 give 7.50. Orders without a product line have a NULL quantity_id after the join and
    // are removed by the first condition. The last arg() call searches the whole text again, so
    // the sale and range conditions must contain no marker of a percent sign and a digit.
    return QStringLiteral("SELECT b.title AS brand, p.title, SUM(CASE WHEN o.location_id=%1 THEN qp.`total` ELSE 0 END) AS total1, "
                          "ROUND(SUM(CASE WHEN o.location_id=%1 THEN qp.`total` ELSE 0 END) * p.price, %5) AS income1, "
                          "SUM(CASE WHEN o.location_id=%2 THEN qp.`total` ELSE 0 END) AS total2, "
                          "ROUND(SUM(CASE WHEN o.location_id=%2 THEN qp.`total` ELSE 0 END) * p.price, %5) AS income2 "
                          "FROM orders AS o LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id "
                          "LEFT JOIN products AS p ON qp.product_id=p.product_id LEFT JOIN brands AS b ON b.brand_id=p.brand_id "
                          "WHERE qp.quantity_id IS NOT NULL AND %3 AND %4 AND o.location_id IN (%1, %2) "
                          "GROUP BY qp.product_id ORDER BY p.brand_id, p.title")
        .arg(m_locationIDFirst)
        .arg(m_locationIDSecond)
        .arg(ReportOrders::sale(), range)
        // Income to the account currency's decimals.
        .arg(RavelHelper::currencyDecimals(RavelHelper::accountCurrency()));
}

// Everything runs in the calling thread, charts before tables. Each table's signal follows its own
// setQuery(), so at the first table signal the other two still hold the previous result.
void ReportProductInteraction::reload()
{
    qDebug() << "ReportProductInteraction::reload()";
    generateChartinteractions();
    generateChartduration();
    generateChartsales();

    const QString interactions = interactionsTableStatement();
    qDebug() << "m_tableinteractions query: " << interactions;
    m_tableinteractions->setQuery(interactions, QSqlDatabase::database());
    emit tableinteractionsChanged();

    const QString duration = durationTableStatement();
    qDebug() << "m_tableduration query: " << duration;
    m_tableduration->setQuery(duration, QSqlDatabase::database());
    emit tabledurationChanged();

    const QString sales = salesTableStatement();
    qDebug() << "m_tablesales query: " << sales;
    m_tablesales->setQuery(sales, QSqlDatabase::database());
    emit tablesalesChanged();
}

// Returns one entry per calendar day of the range, with a figure for each location. The calendar
// is on the left of both joins, so a day without data stays on the axis and the two lines remain
// aligned.
QVariantMap ReportProductInteraction::dailyChart(Measure measure) const
{
    const QString name = measure == Measure::Sales ? QStringLiteral("sales")
        : measure == Measure::Duration             ? QStringLiteral("duration")
                                                   : QStringLiteral("interactions");
    // Each side has its own placeholder names, and a name occurs once in the statement. The
    // calendar test uses whole local days with both ends included, while the subqueries use points
    // in time with the end excluded.
    const QString sql = QStringLiteral("SELECT ct.dt, i.interactions AS loc1, a.interactions AS loc2 FROM calendar_table AS ct "
                                       "LEFT JOIN (%1) AS i ON i.intdate = ct.dt LEFT JOIN (%2) AS a ON a.intdate = ct.dt "
                                       "WHERE dt >= :reportstart AND dt <= :reportend ORDER BY dt")
                            .arg(perDay(name, ":locationa", ":froma", ":nexta", m_startDate, m_endDate),
                                 perDay(name, ":locationb", ":fromb", ":nextb", m_startDate, m_endDate));
    QSqlQuery q;
    q.prepare(sql);
    const QString from = ReportDays::dayStart(m_startDate);
    // The day after the end date, so a range of 1 to 3 March reads up to the start of 4 March.
    const QString next = ReportDays::dayStart(m_endDate.addDays(1));
    q.bindValue(":locationa", m_locationIDFirst);
    q.bindValue(":froma", from);
    q.bindValue(":nexta", next);
    q.bindValue(":locationb", m_locationIDSecond);
    q.bindValue(":fromb", from);
    q.bindValue(":nextb", next);
    q.bindValue(":reportstart", m_startDate);
    q.bindValue(":reportend", m_endDate);
    q.exec();

    // Counts are whole, averages keep two decimals, money its currency's.
    const QString currency = measure == Measure::Sales ? RavelHelper::accountCurrency() : QString();
    auto figure = [&](const QVariant &v) -> QVariant {
        switch (measure) {
        case Measure::Sales: return RavelHelper::currencyAmount(v.toDouble(), currency);
        case Measure::Duration: return qRound64(v.toDouble() * 100) / 100.0;
        default: return qRound(v.toDouble());
        }
    };
    QVariantList labels, d1, d2;
    while (q.next()) {
        labels.append(q.value(0).toString());
        d1.append(figure(q.value(1)));
        d2.append(figure(q.value(2)));
    }
    q.finish();
    QVariantList sets{chartDataSet("Location 1", "151,187,205", d1)};
    // Id 0 means that no second location is chosen. Its subquery still runs, but its line is left
    // out of the chart.
    if (m_locationIDSecond != 0)
        sets.append(chartDataSet("Location 2", "151,187,150", d2));
    return {{"labels", labels}, {"datasets", sets}, {"scaleBeginAtZero", true}, {"scaleStartValue", 0}};
}

// Stores the map before emitting, so a handler that reads the property gets the same data as the
// signal's argument.
void ReportProductInteraction::generateChartinteractions()
{
    qDebug() << "ReportProductInteraction::generateChartinteractions()";
    m_chartinteractions = dailyChart(Measure::Interactions);
    emit chartinteractionsChanged(m_chartinteractions);
    qDebug() << m_chartinteractions;
}

// Averages are taken per day, so a day with one long pick-up weighs as much on the chart as a day
// with many.
void ReportProductInteraction::generateChartduration()
{
    qDebug() << "ReportProductInteraction::generateChartduration()";
    m_chartduration = dailyChart(Measure::Duration);
    emit chartdurationChanged(m_chartduration);
}

// Reads the account currency again on each call, by way of dailyChart(), so a changed currency
// shows after the next reload().
void ReportProductInteraction::generateChartsales()
{
    qDebug() << "ReportProductInteraction::generateChartsales()";
    m_chartsales = dailyChart(Measure::Sales);
    emit chartsalesChanged(m_chartsales);
}
