/*
 * Builds one SQL statement that compares stock across two locations, runs it into the base model
 * and derives chart data from the resulting rows. The subclasses differ only in grouping table,
 * key column and pie colouring. Setters for dates and locations just store their value, so reset()
 * must follow them to build a new statement, while refresh() runs the last one again. Both end in
 * run(), which refills the chart data and signals it.
 */
#include "models/reports/reportcomparison.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportstockage.h"

#include <QDebug>
#include <QSqlRecord>

// The three texts are kept as bare pointers, so they must outlive the object, as string literals
// do. `key` must name a column both in `table` and in products, since the statement joins on it
// from both sides.
ReportStockComparisonBase::ReportStockComparisonBase(const char *logName, const char *table, const char *key,
                                                     Colours colours, QObject *parent)
    : ReportQueryModel(parent)
    , m_logName(logName)
    , m_table(table)
    , m_key(key)
    , m_colours(colours)
    , m_startDate(RavelClock::today())
    , m_endDate(RavelClock::today())
{
    // The query already runs during construction, with today as the range and no location picked.
    reset();
}

const QStringList &ReportStockComparisonBase::palette()
{
    static const QStringList colours{"#F15854", "#FAA43A", "#DECF3F", "#60BD68", "#5DA5DA",
                                     "#B276B2", "#F17CB0", "#B2912F", "#4D4D4D"};
    return colours;
}

// A value set here lasts until the next run(), which replaces it.
void ReportStockComparisonBase::setChartdata(QVariantList arg)
{
    if (m_chartdata == arg)
        return;
    m_chartdata = arg;
    emit chartdataChanged(m_chartdata);
}

void ReportStockComparisonBase::setChartDataBar(const QVariantList &l)
{
    m_chartDataBar = l;
    emit barChartdataChanged(m_chartDataBar);
}

// Stock and tags are summed per group in subqueries before they are joined, so joining several of
// them cannot multiply rows. The LEFT JOINs keep groups that have no stock or tags at all.
QString ReportStockComparisonBase::statement() const
{
    const QString key = QLatin1String(m_key);
    auto stockSet = [](int location) {
        return QStringLiteral("(SELECT quantity_id FROM locations WHERE location_id=%1)").arg(location);
    };
    // Units in the stock sets `sets` per group.
    auto stock = [&](const QString &sets) {
        return QStringLiteral("(SELECT p.%1 AS group_id, SUM(qp.total) AS total FROM quantityproducts AS qp "
                              "JOIN products AS p ON p.product_id=qp.product_id WHERE qp.quantity_id IN %2 GROUP BY p.%1)")
            .arg(key, sets);
    };
    // The tagged items in a location's stock tagged on the range's local
    // days: how many, the newest and the oldest tagging time.
    auto tagged = [&](int location) {
        return QStringLiteral("(SELECT p.%1 AS group_id, COUNT(*) AS created, MAX(pi.created) AS newest, MIN(pi.created) AS oldest "
                              "FROM quantitytags AS qt JOIN productinstances AS pi ON pi.productinstance_id=qt.productinstance_id "
                              "JOIN products AS p ON p.product_id=pi.product_id "
                              "WHERE qt.status=0 AND pi.status=0 AND qt.quantity_id IN %2 AND %3 GROUP BY p.%1)")
            .arg(key, stockSet(location), ReportDays::within(QStringLiteral("pi.created"), m_startDate, m_endDate));
    };
    const QString today = RavelClock::today().toString(Qt::ISODate);
    // localDay() works out the zone offsets for this range only. That suffices because the tagging
    // times it is given were already limited to the same range by within().
    auto day = [&](const QString &column) { return ReportDays::localDay(column, m_startDate, m_endDate); };
    // Both sides are plain days, so the difference is whole: from 1 March to 10 March is 9.
    auto age = [&](const QString &column) {
        return QStringLiteral("CAST(julianday('%1') - julianday(%2) AS INTEGER)").arg(today, day(column));
    };
    // Id 0 means not picked, and a location picked twice is listed once. As IN tests membership, a
    // stock set shared by both locations counts once in `total`, which can then be less than
    // total1 + total2.
    QStringList picked;
    for (int location : {m_locationIDFirst, m_locationIDSecond})
        if (location != 0 && !picked.contains(QString::number(location)))
            picked << QString::number(location);
    // No location picked yet: every live location.
    const QString sets = picked.isEmpty() ? QStringLiteral("(SELECT quantity_id FROM locations WHERE status=0)")
                                          : QStringLiteral("(SELECT quantity_id FROM locations WHERE location_id IN (%1))").arg(picked.join(','));
    QString columns = QStringLiteral("g.title AS brand, IFNULL(a.total,0) AS total");
    QString joins = QStringLiteral("LEFT JOIN %1 AS a ON a.group_id=g.%2 ").arg(stock(sets), key);
    const int locations[2] = {m_locationIDFirst, m_locationIDSecond};
    for (int n = 1; n <= 2; ++n) {
        const QString s = QStringLiteral("s%1").arg(n), t = QStringLiteral("t%1").arg(n);
        // Totals and counts fall back to 0, but days and ages stay NULL when nothing was tagged in
        // the range.
        columns += QStringLiteral(", IFNULL(%1.total,0) AS total%3, IFNULL(%2.created,0) AS created%3, %4 AS newesttagged%3, "
                                  "%5 AS newestage%3, %6 AS oldesttagged%3, %7 AS oldestage%3")
                       .arg(s, t, QString::number(n), day(t + QStringLiteral(".newest")), age(t + QStringLiteral(".newest")),
                            day(t + QStringLiteral(".oldest")), age(t + QStringLiteral(".oldest")));
        joins += QStringLiteral("LEFT JOIN %1 AS %2 ON %2.group_id=g.%3 LEFT JOIN %4 AS %5 ON %5.group_id=g.%3 ")
                     .arg(stock(stockSet(locations[n - 1])), s, key, tagged(locations[n - 1]), t);
    }
    // `joins` ends in a space, so ORDER BY can follow it directly. The title order also decides
    // which palette colour a group gets.
    return QStringLiteral("SELECT %1 FROM %2 AS g %3ORDER BY g.title").arg(columns, QLatin1String(m_table), joins);
}

void ReportStockComparisonBase::reset()
{
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset start");
    // Every row of the grouping table: its stock at the picked locations,
    // and at each of them its stock and the items tagged in the range.
    const QString sql = statement();
    qDebug() << sql;
    run(sql);
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset end");
}

// Uses the text from lastQuery() instead of calling statement(), so dates and locations set since
// then are not picked up, and ages still count to the day written into that text.
void ReportStockComparisonBase::refresh()
{
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::refresh start");
    const QString sql = lastQuery();
    qDebug() << sql;
    run(sql);
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::refresh end");
}

QVariantList ReportStockComparisonBase::pieEntries() const
{
    QVariantList list;
    for (int r = 0; r < rowCount(); ++r) {
        const QSqlRecord row = record(r);
        const int total = row.value(QStringLiteral("total")).toInt();
        if (total <= 0)
            continue;
        // The index is the number of entries so far, not the row, so skipped rows use up no
        // colour. The tenth entry has index 9 % 9 = 0 and starts the palette again.
        const QString colour = m_colours == Colours::Random ? ReportStockAge::randomChartColour()
                                                            : palette().at(list.size() % palette().size());
        list.append(QVariantMap{{"label", row.value(QStringLiteral("brand")).toString()}, {"value", total}, {"color", colour}});
    }
    return list;
}

void ReportStockComparisonBase::run(const QString &sql)
{
    // Must come first: pieEntries() reads the rows this query leaves in the model.
    runQuery(sql);

    // Assigned directly, not through setChartdata(), so the signal goes out even when the entries
    // are unchanged.
    m_chartdata = pieEntries();
    emit chartdataChanged(m_chartdata);

    m_chartDataBar = {QVariantMap{
        {"labels", QStringList{"January", "Feberuary", "March"}},
        {"datasets", QVariantMap{{"fillcolor", QStringLiteral("#F15854")}, {"strokecolor", QStringLiteral("#48A4D1")}}}}};
    emit barChartdataChanged(m_chartDataBar);
}

ReportPlanogramPerformance::ReportPlanogramPerformance(QObject *parent)
    : ReportStockComparisonBase("ReportPlanogramPerformance", "brands", "brand_id", Colours::Palette, parent)
{
}

ReportManufacturerComparison::ReportManufacturerComparison(QObject *parent)
    : ReportStockComparisonBase("ReportManufacturerComparison", "manufacturers", "manufacturer_id", Colours::Random,
                                parent)
{
}

ReportCategoryComparison::ReportCategoryComparison(QObject *parent)
    : ReportStockComparisonBase("ReportCategoryComparison", "categories", "category_id", Colours::Palette, parent)
{
}
