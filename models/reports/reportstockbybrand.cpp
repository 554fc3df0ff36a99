#include "models/reports/reportstockbybrand.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"
#include "models/reports/reportstockage.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>

#include <algorithm>

namespace {

const char *const kRoles[] = {"Brand", "Stock In (Store1)", "Stock Out (Store1)", "Current Stock (Store1)",
                              "Stock In (Store2)", "Stock Out (Store2)", "Current Stock (Store2)",
                              "Brand ID", "Chart Color"};

// Per brand, the sum of qp.total over the stock sets `set` of the rows of
// `from` at one location (bound: location, the UTC start of the range's first
// local day and of the day after its last).
// `rows` narrows the rows of `from` further ("AND ..." or empty).
QString brandSums(const QString &from, const QString &set, const QString &locationColumn, const QString &dateColumn,
                  const QString &rows = QString())
{
    return QStringLiteral("SELECT b.brand_id, b.title, SUM(qp.total) AS t FROM %1 "
                          "JOIN quantityproducts qp ON qp.quantity_id = %2 "
                          "JOIN products p ON p.product_id = qp.product_id "
                          "JOIN brands b ON b.brand_id = p.brand_id "
                          "WHERE %3 = ? AND %4 >= ? AND %4 < ? %5 GROUP BY b.brand_id")
        .arg(from, set, locationColumn, dateColumn, rows);
}

// The sums of both locations side by side: a brand of either location has
// its row, 0 where the other has none.
QString twoLocations(const QString &sums, const char *c1, const char *c2)
{
    return QStringLiteral("SELECT brand_id, title, SUM(t1) AS %1, SUM(t2) AS %2 FROM ("
                          "SELECT brand_id, title, t AS t1, 0 AS t2 FROM (%3) UNION ALL "
                          "SELECT brand_id, title, 0 AS t1, t AS t2 FROM (%3)) GROUP BY brand_id")
        .arg(QLatin1String(c1), QLatin1String(c2), sums);
}

// A shipment's stock left its sender once it was packed (any later state but
// Cancelled) and reached its recipient once it was checked in.
QString shipmentState(const char *test)
{
    return QStringLiteral("AND s.status = 0 AND ") + StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"), QStringLiteral("s.shipment_id"))
        + QLatin1Char(' ') + QLatin1String(test);
}

// Packed (2) and every later state but Cancelled (6).
const QString kShippedOut = brandSums("shipments s", "s.quantity_id", "s.sender", "s.date_sent", shipmentState("IN (2, 3, 4, 5, 7, 8, 9)"));
const QString kSold = brandSums("orders o", "o.quantity_id", "o.location_id", "o.saledate", QStringLiteral("AND ") + ReportOrders::sale());
const QString kShippedIn = brandSums("shipments s", "s.quantity_id", "s.recipient", "s.date_sent", shipmentState("= 5"));

// The latest completed check of the whole location created before the end
// of the range (bound: location, the UTC start of the day after the range).
const char *const kLatestCheck =
    "(SELECT si.confirmedquantity_id FROM stockinventory si WHERE si.location_id = ? AND si.status = 8 AND si.area_id = 0 "
    "AND si.created < ? ORDER BY si.created DESC, si.stockinventory_id DESC LIMIT 1)";

// Per brand, the units the latest completed check confirmed.
const QString kChecked = QStringLiteral("SELECT b.brand_id, b.title, SUM(qp.total) AS t FROM quantityproducts qp "
                                        "JOIN products p ON p.product_id = qp.product_id "
                                        "JOIN brands b ON b.brand_id = p.brand_id "
                                        "WHERE qp.quantity_id = %1 GROUP BY b.brand_id")
                             .arg(QLatin1String(kLatestCheck));

// Per brand title, the sales of this year before the first day of `month`
// of this year, in local days: units times price.
QMap<QString, int> salesByBrand(int locationId, int month)
{
    const QDate today = RavelClock::today();
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT b.title, b.brand_id, p.product_id, SUM(p.price * qp.total) AS total1 FROM orders o "
        "JOIN quantityproducts qp ON qp.quantity_id = o.quantity_id "
        "LEFT JOIN products p ON p.product_id = qp.product_id "
        "LEFT JOIN brands b ON b.brand_id = p.brand_id "
        "WHERE o.location_id = ? AND o.saledate >= ? AND o.saledate < ? AND ") + ReportOrders::sale() + QStringLiteral(" GROUP BY b.brand_id"));
    q.addBindValue(locationId);
    q.addBindValue(ReportDays::dayStart(QDate(today.year(), 1, 1)));
    q.addBindValue(ReportDays::dayStart(QDate(today.year(), month, 1)));
    q.exec();
    qDebug() << "ReportStockByBrand sales by brand:" << q.lastError().text();
    QMap<QString, int> totals;
    while (q.next()) {
        const QString title = q.value("title").toString();
        if (!title.isEmpty())
            totals.insert(title, qRound(q.value("total1").toDouble()));
    }
    return totals;
}

} // namespace

ReportStockByBrand::ReportStockByBrand(QObject *parent)
    : TwoLocationPieReport(parent)
{
    reset();
    m_startDate = RavelClock::today();
    m_endDate = RavelClock::today();
    m_graphNo = 0;
}

int ReportStockByBrand::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ReportStockByBrand::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 9;
}

QVariant ReportStockByBrand::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const BrandStockRow &r = m_rows.at(index.row());
    switch (role - Qt::UserRole) {
    case 0: return r.title;
    case 1: return r.stockIn1;
    case 2: return r.stockOut1;
    case 3: return m_checked[0] ? QVariant(r.current1) : QVariant();
    case 4: return r.stockIn2;
    case 5: return r.stockOut2;
    case 6: return m_checked[1] ? QVariant(r.current2) : QVariant();
    case 7: return r.brandId;
    case 8: return r.colour;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ReportStockByBrand::roleNames() const { return columnRoleNames(kRoles, 9); }

ReportStockByBrand::BrandStockRow &ReportStockByBrand::rowFor(const QString &brandId, bool &added)
{
    for (BrandStockRow &r : m_rows) {
        if (r.brandId == brandId) {
            added = false;
            return r;
        }
    }
    BrandStockRow r;
    r.brandId = brandId;
    r.colour = ReportStockAge::randomChartColour();
    m_rows.append(r);
    added = true;
    return m_rows.last();
}

void ReportStockByBrand::mergeRows(const QString &sql, const char *col1, const char *col2,
                                   int BrandStockRow::*f1, int BrandStockRow::*f2, bool logError,
                                   bool withStart)
{
    const QString start = ReportDays::dayStart(m_startDate);
    const QString end = ReportDays::dayStart(m_endDate.addDays(1));
    QSqlQuery q;
    q.prepare(sql);
    // Every brand sum binds location, start and end, first then second
    // location, once per part of the statement.
    // (A statement without a range start binds location and end only.)
    const int perLocation = withStart ? 3 : 2;
    const int parts = sql.count(QLatin1Char('?')) / (2 * perLocation);
    for (int i = 0; i < parts; ++i) {
        for (int loc : {m_locationIDFirst, m_locationIDSecond}) {
            q.addBindValue(loc);
            if (withStart)
                q.addBindValue(start);
            q.addBindValue(end);
        }
    }
    q.exec();
    if (logError)
        qDebug() << "ReportStockByBrand::reset" << q.lastError().text();
    while (q.next()) {
        bool added = false;
        BrandStockRow &r = rowFor(q.value("brand_id").toString(), added);
        r.title = q.value("title").toString();
        r.*f1 = q.value(col1).toInt();
        r.*f2 = q.value(col2).toInt();
    }
}

void ReportStockByBrand::reset()
{
    qDebug() << "ReportStockByBrand::reset start";
    beginResetModel();
    m_rows.clear();
    const QString out = QStringLiteral("SELECT brand_id, title, SUM(stock_out1) AS stock_out1, SUM(stock_out2) AS stock_out2 "
                                       "FROM (%1 UNION ALL %2) GROUP BY brand_id")
                            .arg(twoLocations(kShippedOut, "stock_out1", "stock_out2"),
                                 twoLocations(kSold, "stock_out1", "stock_out2"));
    mergeRows(out, "stock_out1", "stock_out2", &BrandStockRow::stockOut1, &BrandStockRow::stockOut2, true);
    mergeRows(twoLocations(kShippedIn, "stock_in1", "stock_in2"), "stock_in1", "stock_in2",
              &BrandStockRow::stockIn1, &BrandStockRow::stockIn2, false);
    mergeRows(twoLocations(kChecked, "current_stock1", "current_stock2"), "current_stock1", "current_stock2",
              &BrandStockRow::current1, &BrandStockRow::current2, false, false);
    // A location without a completed check has no current stock figure.
    for (int n = 0; n < 2; ++n) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT %1").arg(QLatin1String(kLatestCheck)));
        q.addBindValue(n == 0 ? m_locationIDFirst : m_locationIDSecond);
        q.addBindValue(ReportDays::dayStart(m_endDate.addDays(1)));
        m_checked[n] = q.exec() && q.next() && !q.value(0).isNull();
    }
    endResetModel();
    rebuildCharts();
}

QVariantMap ReportStockByBrand::barChart(int locationId) const
{
    const QDate today = RavelClock::today();
    const QMap<QString, int> a = salesByBrand(locationId, today.addMonths(-1).month());
    const QMap<QString, int> b = salesByBrand(locationId, today.month());
    QStringList labels = a.keys() + b.keys();
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    QVariantList da, db;
    for (const QString &l : labels) {
        da.append(a.value(l, 0));
        db.append(b.value(l, 0));
    }
    return {{"labels", labels},
            {"datasets", QVariantList{chartDataSet("Loation 1", "151,187,205", da), chartDataSet("Sales Over Time", "151,110,205", db)}},
            {"scaleBeginAtZero", true},
            {"scaleStartValue", 0}};
}

void ReportStockByBrand::rebuildCharts()
{
    m_bar1 = barChart(m_locationIDFirst);
    emit barChartDataStore1Changed(m_bar1);
    m_bar2 = barChart(m_locationIDSecond);
    emit barChartDataStore2Changed(m_bar2);
    m_pie2 = selectedPie(m_rows, &BrandStockRow::current2);
    emit pieChartDataStore2Changed(m_pie2);
    m_pie1 = selectedPie(m_rows, &BrandStockRow::current1);
    emit pieChartDataStore1Changed(m_pie1);
}

void ReportStockByBrand::selectBrandWithID(QString brand_id)
{
    if (!m_selection.contains(brand_id))
        m_selection.append(brand_id);
    rebuildCharts();
}

void ReportStockByBrand::deselectBrandWithID(QString brand_id)
{
    m_selection.removeAll(brand_id);
    rebuildCharts();
}
