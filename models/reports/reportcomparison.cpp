#include "models/reports/reportcomparison.h"

#include "models/reports/reportstockage.h"

#include <QDebug>
#include <QSqlRecord>

ReportBrandComparisonBase::ReportBrandComparisonBase(const char *logName, QObject *parent)
    : QSqlQueryModel(parent)
    , m_logName(logName)
{
}

void ReportBrandComparisonBase::start()
{
    reset();
    m_startDate = QDate::currentDate();
    m_endDate = QDate::currentDate();
}

const QStringList &ReportBrandComparisonBase::palette()
{
    static const QStringList colours{"#F15854", "#FAA43A", "#DECF3F", "#60BD68", "#5DA5DA",
                                     "#B276B2", "#F17CB0", "#B2912F", "#4D4D4D"};
    return colours;
}

QVariant ReportBrandComparisonBase::data(const QModelIndex &item, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(item, role);
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= columnCount())
        return QVariant();
    return QSqlQueryModel::data(index(item.row(), column), Qt::DisplayRole);
}

QHash<int, QByteArray> ReportBrandComparisonBase::roleNames() const { return m_roles; }

void ReportBrandComparisonBase::setChartdata(QVariantList arg)
{
    if (m_chartdata == arg)
        return;
    m_chartdata = arg;
    emit chartdataChanged(m_chartdata);
}

void ReportBrandComparisonBase::setChartDataBar(const QVariantList &l)
{
    m_chartDataBar = l;
    emit barChartdataChanged(m_chartDataBar);
}

void ReportBrandComparisonBase::reset()
{
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset start");
    const QString sql = QStringLiteral(
        "SELECT b.title AS brand, ifnull(d.total,0) AS total FROM brands AS b LEFT JOIN "
        "(SELECT p.brand_id, SUM(qp.total) AS total FROM quantityproducts AS qp "
        "LEFT JOIN products AS p ON p.product_id=qp.product_id "
        "WHERE qp.quantity_id IN (SELECT quantity_id FROM locations WHERE status=0) GROUP BY p.brand_id) AS d "
        "ON d.brand_id=b.brand_id ORDER BY b.title");
    qDebug() << sql;
    run(sql);
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::reset end");
}

void ReportBrandComparisonBase::refresh()
{
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::refresh start");
    qDebug() << m_lastQuery;
    run(m_lastQuery);
    qDebug().noquote() << QLatin1String(m_logName) + QStringLiteral("::refresh end");
}

QVector<QPair<QString, int>> ReportBrandComparisonBase::stockedBrands() const
{
    QVector<QPair<QString, int>> out;
    for (int r = 0; r < rowCount(); ++r) {
        const QSqlRecord row = record(r);
        const int total = row.value(QStringLiteral("total")).toInt();
        if (total > 0)
            out.append({row.value(QStringLiteral("brand")).toString(), total});
    }
    return out;
}

void ReportBrandComparisonBase::run(const QString &sql)
{
    m_lastQuery = sql;
    setQuery(sql, QSqlDatabase::database());
    // Every brand gets its pie entry, not only the first batch of rows.
    while (canFetchMore())
        fetchMore();
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
    m_roles.insert(Qt::UserRole + 1 + rec.count(), "statuslabel");
    m_roles.insert(Qt::UserRole + 2 + rec.count(), "type");

    m_chartdata = pieEntries();
    emit chartdataChanged(m_chartdata);

    m_chartDataBar = {QVariantMap{
        {"labels", QStringList{"January", "Feberuary", "March"}},
        {"datasets", QVariantMap{{"fillcolor", QStringLiteral("#F15854")}, {"strokecolor", QStringLiteral("#48A4D1")}}}}};
    emit barChartdataChanged(m_chartDataBar);
}

ReportPlanogramPerformance::ReportPlanogramPerformance(QObject *parent)
    : ReportBrandComparisonBase("ReportPlanogramPerformance", parent)
{
    start();
}

QVariantList ReportPlanogramPerformance::pieEntries() const
{
    QVariantList list;
    const auto brands = stockedBrands();
    for (int k = 0; k < brands.size(); ++k)
        list.append(QVariantMap{{"label", brands.at(k).first}, {"value", brands.at(k).second}, {"color", palette().at(k % palette().size())}});
    return list;
}

ReportManufacturerComparison::ReportManufacturerComparison(QObject *parent)
    : ReportBrandComparisonBase("ReportManufacturerComparison", parent)
{
    start();
}

QVariantList ReportManufacturerComparison::pieEntries() const
{
    QVariantList list;
    for (const auto &brand : stockedBrands())
        list.append(QVariantMap{{"label", brand.first}, {"value", brand.second}, {"color", ReportStockAge::randomChartColour()}});
    return list;
}

ReportCategoryComparison::ReportCategoryComparison(QObject *parent)
    : ReportBrandComparisonBase("ReportCategoryComparison", parent)
{
    start();
}

QVariantList ReportCategoryComparison::pieEntries() const
{
    return {QVariantMap{{"label", QStringLiteral("Armani")}, {"value", 13}, {"color", QStringLiteral("#F15854")}},
            QVariantMap{{"label", QStringLiteral("Gucci")}, {"value", 16}, {"color", QStringLiteral("#B2912F")}}};
}
