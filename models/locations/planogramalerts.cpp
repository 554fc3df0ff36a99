/*
 * Lists the planogram areas whose figure has reached a threshold, and counts them. The base class
 * does the loading, filtering and sorting; each subclass supplies the SQL, the names of its figure
 * and threshold columns, and a fallback threshold. load fetches the candidate areas into m_rows,
 * then refresh keeps those that qualify as positions in m_visible and passes their number to
 * setAlerts. A location id of 0 stands for all locations throughout.
 */
#include "planogramalerts.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>

#include <algorithm>

namespace {

// A figure or threshold as a whole number: halves upward, empty as 0.
int whole(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return 0;
    // Adding 0.5 and taking the floor turns 94.4 into 94 and 94.5 into 95. A text that is not a
    // number converts to 0.
    return int(qFloor(v.toDouble() + 0.5));
}

} // namespace

PlanogramAlertModel::PlanogramAlertModel(const char *name, const char *figure, const char *threshold, QObject *parent)
    : QAbstractTableModel(parent)
    , m_name(name)
{
    // The order is fixed: refresh finds the figure at Qt::UserRole + 4 and the threshold at
    // Qt::UserRole + 5. Nothing is loaded here, because the SQL comes from the subclass, whose
    // constructor has not run yet.
    int role = Qt::UserRole + 1;
    for (const char *n : {"area_id", "location_id", "title", figure, threshold})
        m_roles.insert(role++, n);
}

void PlanogramAlertModel::load(int location_id)
{
    qDebug().noquote() << m_name + "::load: " << location_id;
    m_rows.clear();
    QSqlQuery query(QSqlDatabase::database());
    const bool ok = query.prepare(statement(location_id));
    // The subclasses write the placeholder into the SQL for a nonzero id only, so this test must
    // stay the same as theirs. Binding a name the statement lacks would upset the parameter count.
    if (location_id != 0)
        query.bindValue(QStringLiteral(":location_id"), location_id);
    if (ok && query.exec()) {
        while (query.next()) {
            qDebug().noquote() << m_name + "::load found values";
            QVariantMap row;
            // Every role name has to be a column of the subclass's SELECT, since the values are
            // fetched by that name.
            for (const QByteArray &name : qAsConst(m_roles))
                row.insert(QString::fromLatin1(name), query.value(QString::fromLatin1(name)));
            m_rows << row;
        }
    } else {
        qDebug() << m_name << query.lastError().text();
    }
    qDebug().noquote() << m_name + "::load complete";
    refresh();
}

void PlanogramAlertModel::refresh()
{
    beginResetModel();
    m_visible.clear();
    const QString figure = QString::fromLatin1(m_roles.value(Qt::UserRole + 4));
    const QString own = QString::fromLatin1(m_roles.value(Qt::UserRole + 5));
    // Applies to areas without a threshold of their own and is read once for the whole pass.
    const int fallback = modelThreshold();
    for (int i = 0; i < m_rows.size(); ++i) {
        const int value = whole(m_rows.at(i).value(figure));
        const int threshold = whole(m_rows.at(i).value(own));
        // An area's own threshold replaces the fallback, even when it is higher. With a fallback
        // of 10, a figure of 12 is listed if the area's threshold is 0, but not if it is 20. When
        // both are 0 the area is never listed.
        const bool listed = threshold > 0 ? value >= threshold : fallback > 0 && value >= fallback;
        // an empty figure is never listed
        if (listed && !m_rows.at(i).value(figure).isNull())
            m_visible << i;
    }
    std::sort(m_visible.begin(), m_visible.end(), [&](int a, int b) {
        const int c = QString::compare(m_rows.at(a).value(QStringLiteral("title")).toString(),
                                       m_rows.at(b).value(QStringLiteral("title")).toString(), Qt::CaseInsensitive);
        // Equal titles are ordered by position, the later row first, since std::sort alone would
        // leave their order open.
        return c != 0 ? c < 0 : a > b;
    });
    endResetModel();
    // Comes after endResetModel, so a handler of alertsChanged already finds the new rows.
    setAlerts(m_visible.size());
}

int PlanogramAlertModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visible.size();
}

int PlanogramAlertModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant PlanogramAlertModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size() || !m_roles.contains(role))
        return QVariant();
    // Goes from the shown row to the stored one and reads it by role name; the column of the index
    // is ignored.
    return m_rows.at(m_visible.at(index.row())).value(QString::fromLatin1(m_roles.value(role)));
}

QVariantMap PlanogramAlertModel::get(int index) const
{
    if (index < 0 || index >= m_visible.size())
        return QVariantMap();
    return m_rows.at(m_visible.at(index));
}

void PlanogramAlertModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    // Handlers of this signal still see the rows of the previous location, as loading comes next.
    emit location_idChanged(location_id);
    load(location_id);
}

void PlanogramAlertModel::setAlerts(int alerts)
{
    // A reload that ends with the same number of alerts emits nothing, even if different areas are
    // listed.
    if (m_alerts == alerts)
        return;
    m_alerts = alerts;
    emit alertsChanged(alerts);
}

// ---- PlanogramAlertDays ----

PlanogramAlertDays::PlanogramAlertDays(QObject *parent)
    : PlanogramAlertModel("PlanogramAlertDays", "daysold", "alertdays", parent)
{
    // Loads the areas of all locations until setLocation_id narrows them.
    load(0);
    connect(this, &PlanogramAlertDays::alertdaysChanged, this, &PlanogramAlertModel::reload);
}

QString PlanogramAlertDays::statement(int location_id) const
{
    // The age is the difference of two Julian day numbers, rounded to whole days: 10.6 days count
    // as 11. An area without a modified date gets a NULL age and is not listed.
    return QStringLiteral("SELECT area_id, location_id, title, round(julianday('now') - julianday(modified)) AS daysold, "
                          "alertdays FROM areas AS a WHERE a.status=0%1 ORDER BY a.title")
        .arg(location_id != 0 ? QStringLiteral(" AND a.location_id=:location_id") : QString());
}

void PlanogramAlertDays::setAlertdays(int alertdays)
{
    if (m_alertdays == alertdays)
        return;
    // Stored before the emit, because the connected reload may need the new value.
    m_alertdays = alertdays;
    emit alertdaysChanged(alertdays);
}

// ---- PlanogramAlertPercent ----

PlanogramAlertPercent::PlanogramAlertPercent(QObject *parent)
    : PlanogramAlertModel("PlanogramAlertPercent", "accuracy", "alertpercent", parent)
{
    load(0);
}

QString PlanogramAlertPercent::statement(int location_id) const
{
    // Totals are summed per quantity_id before the join, so an area stays one row however many
    // products it has. The factor 1.0 forces a fractional division: 45 of 50 gives 0.9 and then
    // 90.0, where whole numbers would give 0. With nothing expected the divisor is 0, SQLite
    // returns NULL, and the area is left out.
    return QStringLiteral(
               "SELECT a.*, IFNULL(aq.actualquantity,0) AS actualquantity, IFNULL(eq.expectedquantity,0) AS "
               "expectedquantity, round((IFNULL(aq.actualquantity,0)*1.0/IFNULL(eq.expectedquantity,0)*1.0)*100,1) AS "
               "accuracy FROM areas AS a "
               "LEFT JOIN (SELECT quantity_id, SUM(total) AS actualquantity FROM quantityproducts GROUP BY quantity_id) "
               "AS aq ON aq.quantity_id=a.actualquantity_id "
               "LEFT JOIN (SELECT quantity_id, SUM(total) AS expectedquantity FROM quantityproducts GROUP BY quantity_id) "
               "AS eq ON eq.quantity_id=a.expectedquantity_id "
               "WHERE a.status=0%1 ORDER BY a.title")
        .arg(location_id != 0 ? QStringLiteral(" AND a.location_id=:location_id") : QString());
}

void PlanogramAlertPercent::setAlertpercent(int alertpercent)
{
    if (m_alertpercent == alertpercent)
        return;
    m_alertpercent = alertpercent;
    emit alertpercentChanged(alertpercent);
}
