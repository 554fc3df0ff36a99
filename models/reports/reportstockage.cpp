/*
 * Works out how old the in-stock items of one location are, per product for the table rows and
 * over the whole location for the seven age bands. reset() is the way in: it reads the newest and
 * oldest creation time of each product, turns them into local days and ages, then has
 * computeBands() count the items by band. Both steps read m_locationID, so the id has to be set
 * before reset() is called. A failed query gives no rows or a zero count and doesn't stop the
 * refresh.
 */
#include "models/reports/reportstockage.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"

#include <QColor>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

#include <cstdlib>

namespace {

// A name's position is its role's offset from Qt::UserRole, and the cases in data() follow the
// same order, so the two must change together.
const char *const kRoles[] = {"Title", "Product ID", "Newest Age", "Newest Tagged",
                              "Oldest Age", "Oldest Tagged", "Created", "Chart Color"};

// Indexed by band number, like the counts in computeBands() and the texts in setBand().
const char *const kLabels[] = {"Less than a month", "1 to 2 month", "2 to 3 month", "3 to 6 month",
                               "6 to 9 month", "9 to 12 month", "Over a year"};

// The months back from today's local date that part the bands, in whole
// local days as Newest Age counts them: the day N months back is N months
// old and belongs to the older band, so each item counts in one band only.
const int kBandMonths[] = {1, 2, 3, 6, 9, 12};

// The local day of a stored UTC time, "yyyy-MM-dd"; empty when none.
QString localDay(const QVariant &stored)
{
    const QDateTime t = RavelClock::storedLocal(stored);
    return t.isValid() ? t.date().toString(Qt::ISODate) : QString();
}

// Counts calendar days, not spans of 24 hours: an item made late yesterday evening is 1 day old
// just after midnight. An empty date doesn't parse and gives 0, the same age as an item made
// today, so only the empty date text tells the two apart.
int daysToToday(const QString &date)
{
    const QDate d = QDate::fromString(date, "yyyy-MM-dd");
    return d.isValid() ? int(d.daysTo(RavelClock::today())) : 0;
}

} // namespace

ReportStockAge::ReportStockAge(QObject *parent)
    : QAbstractTableModel(parent)
    , m_startDate(RavelClock::today())
    , m_endDate(RavelClock::today())
{
    // The reset() below runs with location 0, for which computeBands() returns before it sets a
    // text, so these placeholders stay until a reset with another location.
    for (int i = 0; i < 6; ++i)
        m_bands[i] = QStringLiteral("_");
    reset();
}

int ReportStockAge::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ReportStockAge::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

// The column is ignored: a value is picked by role alone. Built-in roles such as Qt::DisplayRole
// lie below Qt::UserRole, so their offset is negative and they get an empty QVariant.
QVariant ReportStockAge::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const StockAgeRow &r = m_rows.at(index.row());
    switch (role - Qt::UserRole) {
    case 0: return r.title;
    case 1: return r.productId;
    case 2: return r.newestAge;
    case 3: return r.newest;
    case 4: return r.oldestAge;
    case 5: return r.oldest;
    case 6: return r.created;
    case 7: return r.colour;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ReportStockAge::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < 8; ++i)
        names.insert(Qt::UserRole + i, kRoles[i]);
    return names;
}

void ReportStockAge::setLocationID(int id)
{
    m_locationID = id;
    emit locationIDChanged();
}

// Signals even when the text is unchanged. The band isn't range-checked, so callers must pass 0 to
// 6.
void ReportStockAge::setBand(int band, const QString &text)
{
    m_bands[band] = text;
    switch (band) {
    case 0: emit stock_monthChanged(text); break;
    case 1: emit stock_12monthChanged(text); break;
    case 2: emit stock_23monthChanged(text); break;
    case 3: emit stock_36monthChanged(text); break;
    case 4: emit stock_69monthChanged(text); break;
    case 5: emit stock_912monthChanged(text); break;
    case 6: emit stock_yearChanged(text); break;
    }
}

QString ReportStockAge::randomChartColour()
{
    // Drawn into locals first because the order in which C++ evaluates call arguments isn't fixed.
    // Draws of 255, 256 and 300 give blue 0, green 1 and red 45, thus "#2d0100".
    const int a = std::rand();
    const int b = std::rand();
    const int c = std::rand();
    return QColor(c % 255, b % 255, a % 255).name();
}

QString ReportStockAge::bandText(int count, float total)
{
    // The cast avoids integer division, and the test avoids dividing by zero. A count of 3 in a
    // total of 8 gives 0.375 and the text "3 Products (37.5%)".
    const float ratio = total > 0 ? float(count) / total : 0.0f;
    return QStringLiteral("%1 Products (%2%)").arg(count).arg(double(ratio) * 100.0, 0, 'g', 6);
}

void ReportStockAge::reset()
{
    beginResetModel();
    m_rows.clear();
    QSqlQuery q;
    // The left joins keep a product of the stock set that has no item in stock; its newest and
    // oldest are then NULL and end up as empty dates. The values are read by position below, so
    // the column order matters, and the location is bound twice, once for each placeholder.
    q.prepare("SELECT products.title, quantityproducts.product_id, t.newest, t.oldest, products.created "
              "FROM quantityproducts "
              "LEFT JOIN products ON products.product_id = quantityproducts.product_id "
              "LEFT JOIN (SELECT productinstances.product_id, MAX(productinstances.created) AS newest, "
              "MIN(productinstances.created) AS oldest FROM productinstances "
              "WHERE productinstances.status = 0 AND productinstances.productinstance_id IN (SELECT productinstance_id FROM quantitytags "
              "WHERE status = 0 AND quantity_id = (SELECT quantity_id FROM locations WHERE location_id = ?)) "
              "GROUP BY productinstances.product_id) t ON t.product_id = quantityproducts.product_id "
              "WHERE quantityproducts.quantity_id = (SELECT quantity_id FROM locations WHERE location_id = ?)");
    q.addBindValue(m_locationID);
    q.addBindValue(m_locationID);
    if (q.exec()) {
        while (q.next()) {
            StockAgeRow r;
            r.title = q.value(0).toString();
            r.productId = q.value(1).toString();
            r.newest = localDay(q.value(2));
            r.oldest = localDay(q.value(3));
            r.created = localDay(q.value(4));
            r.newestAge = daysToToday(r.newest);
            r.oldestAge = daysToToday(r.oldest);
            r.colour = randomChartColour();
            m_rows.append(r);
        }
    }
    endResetModel();
    computeBands();
}

void ReportStockAge::computeBands()
{
    m_chartdata.clear();
    if (m_locationID == 0)
        return;
    int counts[7];
    float total = 0;
    // The local midnights that end each day N months back, as stored UTC texts.
    const QDate today = RavelClock::today();
    QString bounds[6];
    // If today is 15 May, bounds[0] is the start of 16 April: an item made on 16 April is in band
    // 0, one made on 15 April in band 1. The bounds run from newest to oldest.
    for (int i = 0; i < 6; ++i)
        bounds[i] = ReportDays::dayStart(ReportDays::monthsBefore(today, kBandMonths[i]).addDays(1));
    for (int i = 0; i < 7; ++i) {
        QStringList condition;
        // Band 0 has no upper bound and band 6 no lower one; a band between them runs from
        // bounds[i] up to, but not including, bounds[i - 1].
        if (i < 6)
            condition << QStringLiteral("created >= ?");
        if (i > 0)
            condition << QStringLiteral("created < ?");
        QSqlQuery q;
        // Only the items still in stock: a tag that left has status 1.
        q.prepare(QStringLiteral("SELECT COUNT(*) AS result FROM productinstances "
                                 "WHERE status = 0 AND productinstance_id IN (SELECT productinstance_id FROM quantitytags "
                                 "WHERE status = 0 AND quantity_id = (SELECT quantity_id FROM locations WHERE location_id = ?)) "
                                 "AND %1").arg(condition.join(QStringLiteral(" AND "))));
        // Values bind by position, so this order must match the SQL: location, lower bound, upper
        // bound.
        q.addBindValue(m_locationID);
        if (i < 6)
            q.addBindValue(bounds[i]);
        if (i > 0)
            q.addBindValue(bounds[i - 1]);
        q.exec();
        qDebug() << "ReportStockAge band" << i + 1 << q.lastError().text();
        // A failed query has no row and counts as 0. An item with a NULL created meets no band's
        // condition, so it is missing from the total too.
        counts[i] = q.next() ? q.value("result").toInt() : 0;
        total += float(counts[i]);
    }
    // A separate pass, since each share needs the total of all seven counts.
    for (int i = 0; i < 7; ++i)
        setBand(i, bandText(counts[i], total));
    for (int i = 0; i < 7; ++i) {
        const float value = total > 0 ? float(counts[i]) / total * 100.0f : 0.0f;
        m_chartdata.append(QVariantMap{{"label", QString::fromLatin1(kLabels[i])},
                                       {"value", value},
                                       {"color", randomChartColour()}});
    }
    emit chartdataChanged(m_chartdata);
}

void ReportStockAge::selectProductWithID(QString product_id)
{
    // Keeps each id at most once in the list, however often it is selected.
    if (!m_selection.contains(product_id))
        m_selection.append(product_id);
}

void ReportStockAge::deselectProductWithID(QString product_id)
{
    m_selection.removeAll(product_id);
}

bool ReportStockAge::containsProduct(QString product_id)
{
    return m_selection.contains(product_id);
}

void ReportStockAge::setChartdata(QVariantList arg)
{
    // Stops a repeated signal when the same data is written back.
    if (m_chartdata == arg)
        return;
    m_chartdata = arg;
    emit chartdataChanged(m_chartdata);
}
