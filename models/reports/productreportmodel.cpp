/*
 * Builds a table of one product's pickups, handling time, sales, cost, retail value and margin per
 * location, closed by a total row. Changing the product, price group or either range date leads to
 * updateData(), which queries the database and replaces the rows. Each row is a map from role name
 * to value, so m_roles and the keys written in updateData() must stay in step. Nothing is loaded
 * until a product id other than 0 is set.
 */
#include "models/reports/productreportmodel.h"

#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// An average of seconds as a duration text whose seconds keep two decimals:
// 12.5 gives "12.50s", 62.25 "1m2.25s"; no average (nothing to divide) "0.00s".
QString averageDuration(double seconds)
{
    // Rounding to hundredths comes before the split into units, so a carry reaches the minutes:
    // 59.996 becomes 6000 hundredths and prints "1m0.00s", not "60.00s". The finite check matters
    // because llround has no defined result for NaN or infinity.
    const qint64 hundredths = std::isfinite(seconds) ? qint64(std::llround(seconds * 100.0)) : 0;
    const qint64 whole = hundredths / 100;
    const qint64 h = whole / 3600;
    const qint64 m = (whole % 3600) / 60;
    QString out;
    if (h != 0)
        out += QStringLiteral("%1h").arg(h);
    // Minutes are also written when they are zero but hours are present, so 3600 seconds gives
    // "1h0m0.00s".
    if (h != 0 || m != 0)
        out += QStringLiteral("%1m").arg(m);
    return out + QStringLiteral("%1s").arg(double(hundredths % 6000) / 100.0, 0, 'f', 2);
}

} // namespace

// The default range runs from one month back to today; addMonths clamps to the month's length, so
// 31 March goes back to the last day of February.
ProductReportModel::ProductReportModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_rangestart(RavelClock::today().addMonths(-1))
    , m_rangeend(RavelClock::today())
{
    // Roles are numbered upwards from Qt::UserRole + 1, which is 257 for "location" and 264 for
    // "margin".
    int role = Qt::UserRole + 1;
    for (const char *name : {"location", "interactions", "duration", "avgduration", "sales", "cost", "retail", "margin"})
        m_roles.insert(role++, name);
    QSqlQuery q(Database::connection());
    if (q.exec(QStringLiteral("SELECT productpricegroup_id, currency_code FROM productpricegroups WHERE status=0 LIMIT 1")) && q.next()) {
        m_productpricegroup_id = q.value(0).toInt();
        m_groupCurrency = q.value(1).toString();
    }
    // Running a second statement on the same query object discards the first result, so the price
    // group values are copied out beforehand.
    if (q.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && q.next())
        m_accountCurrency = q.value(0).toString();
}

int ProductReportModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for children of a cell; a flat table has none.
    return parent.isValid() ? 0 : m_data.size();
}

int ProductReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant ProductReportModel::data(const QModelIndex &index, int role) const
{
    // Standard roles such as Qt::DisplayRole are not in m_roles and give an empty value. The
    // column is not consulted: cells of one row answer alike for the same role.
    if (!index.isValid() || index.row() >= m_data.size() || !m_roles.contains(role))
        return QVariant();
    return m_data.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QHash<int, QByteArray> ProductReportModel::roleNames() const
{
    return m_roles;
}

QVariantMap ProductReportModel::get(int index)
{
    // An index out of range gives an empty map. After a rebuild the last valid index is the total
    // row.
    return index >= 0 && index < m_data.size() ? m_data.at(index) : QVariantMap();
}

void ProductReportModel::dumpData()
{
    qDebug() << "DUMPING MODEL DATA";
    qDebug() << "m_data: " << m_data;
}

void ProductReportModel::setProductpricegroup_id(int productpricegroup_id)
{
    if (m_productpricegroup_id == productpricegroup_id)
        return;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT productpricegroup_id, currency_code FROM productpricegroups "
                             "WHERE productpricegroup_id=:productpricegroup_id AND status=0 LIMIT 1"));
    q.bindValue(QStringLiteral(":productpricegroup_id"), productpricegroup_id);
    // Id and currency change together, and only for a group with status 0. Otherwise both keep
    // their old values.
    if (q.exec() && q.next()) {
        m_productpricegroup_id = q.value(0).toInt();
        m_groupCurrency = q.value(1).toString();
    }
    // Emitted even when the request was refused, with the id actually in force: asking for an
    // inactive group 9 while 3 is set announces 3, so a bound control can return to it.
    emit productpricegroup_idChanged(m_productpricegroup_id);
    updateData();
}

void ProductReportModel::updateData()
{
    // Lets the range and price group be set before a product is chosen without running the query.
    if (m_product_id == 0)
        return;
    // Views must not read rows between here and endResetModel(), so the code in between has to
    // reach that call on every path.
    beginResetModel();
    m_data.clear();

    // Shared by the count and the duration subqueries so that both cover the same pickups. A
    // pickup counts only if it starts and ends inside the range; one running past midnight of the
    // last day is left out.
    const QString pickups = QStringLiteral("FROM `interactionproducts` AS ip LEFT JOIN productinstances AS pi ON ip.productinstance_id=pi.productinstance_id "
                                           "LEFT JOIN interactions AS i ON ip.interaction_id=i.interaction_id "
                                           "LEFT JOIN devices AS d ON i.device_id=d.device_id WHERE pi.product_id=:product_id "
                                           "AND ip.start >= :rangestart AND ip.end < :rangenext GROUP BY d.location_id");
    // Starting from locations keeps those without activity, shown as zeros through IFNULL. Each
    // measure is grouped in its own subquery, because joining pickups directly to orders would
    // multiply the rows. The factor 1.0 keeps the fraction where integer division truncates.
    // Results are read by position below, so the column order matters.
    const QString sql =
        QStringLiteral("SELECT l.title, IFNULL(f1.numinteractions,0) AS `interactions`, IFNULL(f2.duration,0) AS `duration`, "
                       "IFNULL(f2.duration*1.0/f1.numinteractions,0) AS avgduration, IFNULL(f3.sales,0) AS `sales`, IFNULL(f3.costprice,0) AS `costprice`, "
                       "IFNULL(f3.retailprice,0) AS `retailprice`, l.location_id FROM locations AS l "
                       "LEFT JOIN (SELECT d.location_id, COUNT(*) AS numinteractions ")
        + pickups + QStringLiteral(") AS f1 ON f1.location_id=l.location_id LEFT JOIN (SELECT d.location_id, SUM(ip.duration) AS duration ") + pickups
        + QStringLiteral(") AS f2 ON f2.location_id=l.location_id "
                         "LEFT JOIN (SELECT o.location_id, SUM(qp.`total`) AS sales, p.price AS costprice, pp.amount AS retailprice FROM orders AS o "
                         "LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id LEFT JOIN products AS p ON qp.product_id=p.product_id "
                         "LEFT JOIN productprices AS pp ON qp.product_id=pp.product_id AND pp.productpricegroup_id=:productpricegroup_id "
                         "WHERE qp.product_id=:product_id AND o.saledate >= :rangestart AND o.saledate < :rangenext AND ")
        + ReportOrders::sale() + QStringLiteral(" GROUP BY o.location_id) AS f3 ON f3.location_id=l.location_id");

    // Cost is in the account currency and retail in the price group's, so their difference means
    // something only when the two match.
    const bool sameCurrency = m_accountCurrency == m_groupCurrency;
    auto money = [](double amount, const QString &currency) { return RavelHelper::formatCurrency(amount, currency).toString(); };
    qint64 interactions = 0, seconds = 0, units = 0;
    double cost = 0, retail = 0, margin = 0;

    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":product_id"), m_product_id);
    // The range's local days, as stored UTC times.
    q.bindValue(QStringLiteral(":rangestart"), ReportDays::dayStart(m_rangestart));
    // The end date is inclusive: a range ending 31 March binds the start of 1 April and compares
    // with "less than".
    q.bindValue(QStringLiteral(":rangenext"), m_rangeend.isValid() ? ReportDays::dayStart(m_rangeend.addDays(1)) : QString());
    q.bindValue(QStringLiteral(":productpricegroup_id"), m_productpricegroup_id);
    // After a failure next() returns false, so the loop is skipped and the table holds just a
    // total row of zeros.
    if (!q.exec())
        qWarning() << "ProductReportModel: statement failed:" << q.lastError().text();
    while (q.next()) {
        // Only the locations the user may read, and their totals.
        if (!Permissions::secureAccess(QStringLiteral("permissions/locations"), QStringLiteral("read"), q.value(7).toInt()))
            continue;
        const qint64 sold = q.value(4).toLongLong();
        // Units are valued at the prices held in the product and price tables, not at amounts from
        // the orders. With 3 sold, a price of 2.50 and a retail price of 4.00, cost is 7.50,
        // retail 12.00 and margin 4.50.
        const double c = sold * q.value(5).toDouble();
        const double r = sold * q.value(6).toDouble();
        QVariantMap row;
        row.insert(QStringLiteral("location"), q.value(0));
        row.insert(QStringLiteral("interactions"), q.value(1));
        row.insert(QStringLiteral("duration"), RavelHelper::secondsToDuration(q.value(2)));
        row.insert(QStringLiteral("avgduration"), averageDuration(q.value(3).toDouble()));
        row.insert(QStringLiteral("sales"), q.value(4));
        row.insert(QStringLiteral("cost"), money(c, m_accountCurrency));
        row.insert(QStringLiteral("retail"), money(r, m_groupCurrency));
        row.insert(QStringLiteral("margin"), sameCurrency ? money(r - c, m_groupCurrency) : QStringLiteral("Unable to compare currencies"));
        m_data.append(row);
        // Totals add up the raw numbers, since the row itself holds formatted text for durations
        // and money.
        interactions += q.value(1).toLongLong();
        seconds += q.value(2).toLongLong();
        units += sold;
        cost += c;
        retail += r;
        margin += r - c;
    }
    // The total row carries HTML tags, so a delegate has to render its text as rich text.
    auto bold = [](const QString &s) { return QStringLiteral("<b>%1</b>").arg(s); };
    QVariantMap total;
    total.insert(QStringLiteral("location"), QStringLiteral("<b>TOTAL</b>"));
    total.insert(QStringLiteral("interactions"), bold(QString::number(interactions)));
    total.insert(QStringLiteral("duration"), bold(RavelHelper::secondsToDuration(seconds).toString()));
    // The overall average weighs each pickup equally: one of 10 seconds at one location and three
    // totalling 6 at another give 16 / 4 = 4 seconds, not the 6 that averaging 10 and 2 would
    // give.
    const double average = (seconds < 1 || interactions < 1) ? 0.0 : double(seconds) / double(interactions);
    total.insert(QStringLiteral("avgduration"), bold(averageDuration(average)));
    total.insert(QStringLiteral("sales"), bold(QString::number(units)));
    total.insert(QStringLiteral("cost"), bold(money(cost, m_accountCurrency)));
    total.insert(QStringLiteral("retail"), bold(money(retail, m_groupCurrency)));
    total.insert(QStringLiteral("margin"), sameCurrency ? bold(money(margin, m_groupCurrency)) : QStringLiteral("<b>Unable to compare currencies</b>"));
    m_data.append(total);
    endResetModel();
}

void ProductReportModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    // The signal goes out before the rebuild, so a directly connected handler still sees the
    // previous rows.
    emit product_idChanged(m_product_id);
    updateData();
}

void ProductReportModel::setRangestart(QDate rangestart)
{
    if (m_rangestart == rangestart)
        return;
    m_rangestart = rangestart;
    emit rangestartChanged(m_rangestart);
    // Each range setter rebuilds on its own, so moving both dates with a product set runs the
    // query twice.
    updateData();
}

void ProductReportModel::setRangeend(QDate rangeend)
{
    if (m_rangeend == rangeend)
        return;
    m_rangeend = rangeend;
    emit rangeendChanged(m_rangeend);
    updateData();
}
