/*
 * Compares the sales value of two locations per brand. reset() runs statement(), copies the result
 * into m_rows and then rebuilds both pies, so data() and the pies read the same in-memory rows and
 * no query stays open. Ticking or unticking a brand changes only the selection and the pies; the
 * rows and the database are not touched.
 */
#include "models/reports/reportsales.h"

#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"
#include "models/reports/reportstockage.h"

#include <QDebug>
#include <QSqlError>
#include "app/core/sqlquerymodel.h"
#include <QSqlRecord>

namespace {
// The order must match the cases in data(): name 0 is the title, name 3 the brand id. A new column
// needs an entry here, a case there and a higher kColumns.
const char *const kRoles[] = {"Brand", "Total Sale (Location 1)", "Total Sale (Location 2)", "Brand ID", "Chart Color"};
const int kColumns = 5;
} // namespace

ReportSales::ReportSales(QObject *parent)
    : TwoLocationPieReport(parent)
{
    reset();
    m_startDate = RavelClock::today();
    m_endDate = RavelClock::today();
    m_graphNo = 0;
}

int ReportSales::rowCount(const QModelIndex &) const { return m_rows.size(); }

int ReportSales::columnCount(const QModelIndex &) const { return kColumns; }

QVariant ReportSales::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const BrandRow &r = m_rows.at(index.row());
    switch (role - Qt::UserRole) {
    case 0: return r.title;
    case 1: return r.sale1;
    case 2: return r.sale2;
    case 3: return r.brandId;
    case 4: return r.colour;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ReportSales::roleNames() const { return columnRoleNames(kRoles, kColumns); }

void ReportSales::setBarChartData(const QVariantMap &m)
{
    m_bar = m;
    emit barChartDataChanged(m_bar);
}

// The two ids are filled in first, wherever %1 and %2 occur, then %3 and %4 together. Two units at
// 4.50 sold at the first location add 9.00 to total1 and 0 to total2. Products without a brand
// fall into one group whose brand_id is NULL.
QString ReportSales::statement() const
{
    // Every line counts its units at the product's price, on each local day
    // of the range; a brand sold at either location has its row.
    return QStringLiteral("SELECT b.title, b.brand_id, "
                          "SUM(CASE WHEN o.location_id=%1 THEN p.price * qp.total ELSE 0 END) AS total1, "
                          "SUM(CASE WHEN o.location_id=%2 THEN p.price * qp.total ELSE 0 END) AS total2 "
                          "FROM `orders` AS o JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id "
                          "LEFT JOIN products AS p ON qp.product_id=p.product_id LEFT JOIN brands as b ON b.brand_id = p.brand_id "
                          "WHERE o.location_id IN (%1, %2) AND %3 AND %4 GROUP BY b.brand_id")
        .arg(m_locationIDFirst)
        .arg(m_locationIDSecond)
        .arg(ReportOrders::sale(), ReportDays::within(QStringLiteral("o.saledate"), m_startDate, m_endDate));
}

void ReportSales::reset()
{
    qDebug() << "ReportSales::reset start";
    beginResetModel();
    SqlListModel result;
    result.setQuery(statement());
    // rowCount() covers only the rows fetched so far, so without this the loop below could stop
    // early. A failed statement leaves no rows and so an empty table.
    result.fetchAll();
    qDebug() << "ReportSales::reset" << result.lastError().text();
    m_rows.clear();
    // prices are in the account's currency
    const QString currency = RavelHelper::accountCurrency();
    for (int i = 0; i < result.rowCount(); ++i) {
        const QSqlRecord rec = result.record(i);
        BrandRow r;
        r.brandId = rec.value("brand_id").toString();
        r.title = rec.value("title").toString();
        // Amounts to the currency's decimals, as the table and its export show them.
        r.sale1 = RavelHelper::currencyAmount(rec.value("total1").toDouble(), currency);
        r.sale2 = RavelHelper::currencyAmount(rec.value("total2").toDouble(), currency);
        // The colour is kept in the row, so it stays the same for a brand until the next reset.
        r.colour = ReportStockAge::randomChartColour();
        m_rows.append(r);
    }
    result.clear();
    endResetModel();
    emit dataChanged(index(0, 0), index(1, 1), {});
    rebuildPies();
}

void ReportSales::rebuildPies()
{
    // The member pointer tells the shared helper which location's amount to use.
    m_pie2 = selectedPie(m_rows, &BrandRow::sale2);
    emit pieChartDataStore2Changed(m_pie2);
    m_pie1 = selectedPie(m_rows, &BrandRow::sale1);
    emit pieChartDataStore1Changed(m_pie1);
}

void ReportSales::selectBrandWithID(QString brand_id)
{
    // An empty id, as the group without a brand has, and an id already ticked are not added; the
    // pies are rebuilt and announced all the same.
    if (!brand_id.isEmpty() && !m_selection.contains(brand_id))
        m_selection.append(brand_id);
    rebuildPies();
}

void ReportSales::deselectBrandWithID(QString brand_id)
{
    // An id that was not ticked changes nothing in the list.
    m_selection.removeAll(brand_id);
    rebuildPies();
}
