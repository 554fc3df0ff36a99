#include "models/reports/reportcomparison.h"

#include "models/reports/reportstockage.h"

#include <QDebug>
#include <QSqlRecord>

ReportStockComparisonBase::ReportStockComparisonBase(const char *logName, const char *table, const char *key,
                                                     Colours colours, QObject *parent)
    : ReportQueryModel(parent)
    , m_logName(logName)
    , m_table(table)
    , m_key(key)
    , m_colours(colours)
{
    reset();
    m_startDate = QDate::currentDate();
    m_endDate = QDate::currentDate();
}

const QStringList &ReportStockComparisonBase::palette()
{
    static const QStringList colours{"#F15854", "#FAA43A", "#DECF3F", "#60BD68", "#5DA5DA",
                                     "#B276B2", "#F17CB0", "#B2912F", "#4D4D4D"};
    return colours;
}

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

void ReportStockComparisonBase::reset()
{
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset start");
    // Every row of the grouping table, with the stock of its products.
    const QString sql = QStringLiteral(
        "SELECT g.title AS brand, ifnull(d.total,0) AS total FROM %1 AS g LEFT JOIN "
        "(SELECT p.%2 AS group_id, SUM(qp.total) AS total FROM quantityproducts AS qp "
        "LEFT JOIN products AS p ON p.product_id=qp.product_id "
        "WHERE qp.quantity_id IN (SELECT quantity_id FROM locations WHERE status=0) GROUP BY p.%2) AS d "
        "ON d.group_id=g.%2 ORDER BY g.title")
                            .arg(QLatin1String(m_table), QLatin1String(m_key));
    qDebug() << sql;
    run(sql);
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset end");
}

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
        const QString colour = m_colours == Colours::Random ? ReportStockAge::randomChartColour()
                                                            : palette().at(list.size() % palette().size());
        list.append(QVariantMap{{"label", row.value(QStringLiteral("brand")).toString()}, {"value", total}, {"color", colour}});
    }
    return list;
}

void ReportStockComparisonBase::run(const QString &sql)
{
    runQuery(sql);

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
