/*
 * Turns one location's stock into grouped rows for a table view and two charts. Setting the
 * location or the field runs load() once both are set; load() picks the SQL for the field, binds
 * the location and rebuilds the rows and both chart lists in a single model reset. Rows are hashes
 * keyed by the role names, so data(), get() and getFilter() all read the same stored record.
 * Product groupings come from a small table of column names, while age has a statement of its own
 * and no product filter.
 */
#include "stockbreakdownmodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksetter.h"
#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Ties a field name to the id column, title table and filter key its SQL and filter need. The id
// column must exist under the same name in both products and the title table, because the join
// uses it on both sides.
struct Grouping
{
    const char *field;
    const char *idColumn;
    const char *titleTable;
    const char *filterKey;
};

const Grouping kGroupings[] = {
    {"category", "category_id", "categories", "category_ids"},
    {"brand", "brand_id", "brands", "brand_ids"},
    {"manufacturer", "manufacturer_id", "manufacturers", "manufacturer_ids"},
};

// Exact, case-sensitive match. Returns nullptr for an unknown or empty field and also for "age",
// which load() handles apart. The pointer leads into the constant table, so callers never own it.
const Grouping *groupingOf(const QString &field)
{
    for (const Grouping &g : kGroupings) {
        if (field == QLatin1String(g.field))
            return &g;
    }
    return nullptr;
}

} // namespace

StockBreakdownModel::StockBreakdownModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Role numbers start at UserRole + 1, so 0 is free to mean "no such role" in getRole(). The
    // names must equal the keys load() puts into a row, since data() looks values up by name.
    m_roles.insert(Qt::UserRole + 1, QByteArrayLiteral("title"));
    m_roles.insert(Qt::UserRole + 2, QByteArrayLiteral("quantity"));
    m_roles.insert(Qt::UserRole + 3, QByteArrayLiteral("stockvalue"));
    m_roles.insert(Qt::UserRole + 4, QByteArrayLiteral("filter"));
    m_roles.insert(Qt::UserRole + 5, QByteArrayLiteral("percent"));

    QSqlQuery q(Database::connection());
    if (q.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && q.next())
        m_currencylocale = RavelHelper::currencyLocale(q.value(0)).toString();
    // Without a client row or a currency locale, amounts are formatted in the C locale.
    m_locale = m_currencylocale.isEmpty() ? QLocale::c() : QLocale(m_currencylocale);
}

int StockBreakdownModel::rowCount(const QModelIndex &) const
{
    return m_data.size();
}

int StockBreakdownModel::columnCount(const QModelIndex &) const
{
    // One column per role, though data() ignores the column: a role gives the same value anywhere
    // in its row.
    return m_roles.size();
}

QVariant StockBreakdownModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.size())
        return QVariant();
    const auto name = m_roles.constFind(role);
    if (name == m_roles.cend())
        return QVariant();
    return m_data.at(index.row()).toHash().value(QString::fromLatin1(name.value()));
}

QHash<int, QByteArray> StockBreakdownModel::roleNames() const
{
    return m_roles;
}

QVariantHash StockBreakdownModel::get(int row)
{
    if (row < 0 || row >= m_data.size())
        return QVariantHash();
    return m_data.at(row).toHash();
}

QString StockBreakdownModel::getFilter(int row)
{
    return get(row).value(QStringLiteral("filter")).toString();
}

int StockBreakdownModel::getRole(QByteArray rolename)
{
    return m_roles.key(rolename, 0);
}

// The inner query takes the location's stock lines above zero with their product's price, and the
// outer one sums them per group id. Two products of one brand with 3 units at 10 and 2 at 5 give
// quantity 5 and value 40. The left joins keep products without a group, which gather in a row
// with a NULL title.
QString StockBreakdownModel::groupingStatement(const QString &field)
{
    const Grouping *g = groupingOf(field);
    if (!g)
        return QString();
    const QString id = QLatin1String(g->idColumn);
    return QStringLiteral(
               "SELECT title, SUM(quan) AS quantity, SUM(stockval) AS stockvalue, %1 FROM ("
               "SELECT b.title AS title, qp.total AS quan, p.price, qp.total * p.price AS stockval, p.product_id, p.%1 "
               "FROM quantityproducts AS qp "
               "LEFT JOIN products AS p ON qp.product_id = p.product_id "
               "LEFT JOIN %2 AS b ON p.%1 = b.%1 "
               "WHERE qp.total > 0 "
               "AND qp.quantity_id = (SELECT quantity_id FROM locations WHERE location_id = :location_id LIMIT 1)"
               ") AS temp GROUP BY %1")
        .arg(id, QLatin1String(g->titleTable));
}

// Starts from the calendar's age bands and joins the stock to them, so a band without stock still
// yields a row with zeros. The stock side counts live tagged items, not the quantityproducts
// totals the other groupings use. Both sides must produce identical band labels for the join to
// match, hence the shared date.
QString StockBreakdownModel::ageStatement()
{
    // Ages in whole local days, from the clock tests can fix.
    const QDate today = RavelClock::today();
    return QStringLiteral(
               "SELECT ds.agegroup AS title, IFNULL(t1.quantity, 0) AS quantity, IFNULL(t1.stockvalue, 0) AS stockvalue FROM "
               "(SELECT %1 AS agegroup, MAX(dt) AS newest FROM calendar_table GROUP BY agegroup) AS ds LEFT JOIN "
               "(SELECT %2 AS agegroup, COUNT(qt.productinstance_id) AS quantity, SUM(p.price) AS stockvalue "
               "FROM quantitytags AS qt "
               "LEFT JOIN productinstances AS pi ON qt.productinstance_id = pi.productinstance_id "
               "LEFT JOIN products AS p ON pi.product_id = p.product_id "
               "WHERE qt.status = 0 "
               "AND qt.quantity_id = (SELECT quantity_id FROM locations WHERE location_id = :location_id LIMIT 1) "
               "AND pi.status = 0 AND p.status = 0 "
               "GROUP BY agegroup) AS t1 ON t1.agegroup = ds.agegroup ORDER BY ds.newest DESC")
        .arg(ReportDays::ageBandCase(QStringLiteral("dt"), today, false),
             ReportDays::ageBandCase(QStringLiteral("pi.created"), today, true));
}

// An unknown field or a failed query leaves the model empty, yet the reset is still closed and
// both chart signals still go out.
void StockBreakdownModel::load()
{
    beginResetModel();
    m_data.clear();
    m_chartdata.clear();
    m_chartvalue.clear();

    const bool age = m_field == QLatin1String("age");
    const Grouping *grouping = groupingOf(m_field);
    const QString statement = age ? ageStatement() : groupingStatement(m_field);
    if (!statement.isEmpty()) {
        qDebug() << "querystring: " << statement;
        qDebug() << "m_location_id: " << m_location_id;
        QSqlQuery q(Database::connection());
        q.prepare(statement);
        q.bindValue(QStringLiteral(":location_id"), m_location_id);
        if (q.exec()) {
            qDebug() << "StockBreakdownModel::load() query success";
            double units = 0;
            while (q.next()) {
                qDebug() << "StockBreakdownModel::loading row";
                const QVariant title = q.value(QStringLiteral("title"));
                const QVariant quantity = q.value(QStringLiteral("quantity"));
                const QVariant stockvalue = q.value(QStringLiteral("stockvalue"));
                QString filter = QStringLiteral("{}");
                if (grouping) {
                    // Category 7 gives {"category_ids":"7"}. A NULL group id reads as 0.
                    filter = QStringLiteral("{\"%1\":\"%2\"}")
                                 .arg(QLatin1String(grouping->filterKey))
                                 .arg(q.value(QLatin1String(grouping->idColumn)).toInt());
                }
                QVariantHash row;
                row.insert(QStringLiteral("title"), title);
                row.insert(QStringLiteral("quantity"), quantity);
                // The table gets the value as formatted text; the chart list below keeps the plain
                // number for plotting.
                row.insert(QStringLiteral("stockvalue"), RavelHelper::currencyText(stockvalue.toDouble(), m_locale));
                row.insert(QStringLiteral("filter"), filter);
                m_data.append(row);
                m_chartdata.append(QVariantMap{{QStringLiteral("label"), title}, {QStringLiteral("value"), quantity}});
                m_chartvalue.append(QVariantMap{{QStringLiteral("label"), title}, {QStringLiteral("value"), stockvalue}});
                units += quantity.toDouble();
            }
            // Each row's share of the location's units, to two decimals.
            for (QVariant &entry : m_data) {
                QVariantHash row = entry.toHash();
                // Needs a second pass, because the sum of units is known only after the last row.
                // 1 unit of 3 gives 33.33, so rounded shares need not add up to exactly 100. With
                // no units the share is 0 instead of a division by zero.
                const double share = units > 0 ? row.value(QStringLiteral("quantity")).toDouble() * 100.0 / units : 0.0;
                row.insert(QStringLiteral("percent"), qRound64(share * 100.0) / 100.0);
                // The hash was copied out of the variant, so it has to be stored back for the
                // percent to stick.
                entry = row;
            }
        } else {
            qDebug() << "StockBreakdownModel::load Failed: " << q.lastError().text();
        }
    }

    emit chartdataChanged(m_chartdata);
    emit chartvalueChanged(m_chartvalue);
    endResetModel();
}

// A location and a field together load the breakdown.
STOCK_SETTER_THEN(StockBreakdownModel, setLocation_id, int, m_location_id, location_idChanged,
                  if (m_location_id != 0 && !m_field.isEmpty()) load())
STOCK_SETTER_THEN(StockBreakdownModel, setField, QString, m_field, fieldChanged,
                  if (m_location_id != 0 && !m_field.isEmpty()) load())
STOCK_SETTER(StockBreakdownModel, setChartdata, QVariantList, m_chartdata, chartdataChanged)
STOCK_SETTER(StockBreakdownModel, setChartvalue, QVariantList, m_chartvalue, chartvalueChanged)
