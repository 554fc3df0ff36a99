/*
 * Works out how many units of the desired products each location could supply and shows a row for
 * each location with a match. The setters store their input and call reload(), which does all the
 * computing inside one model reset: it totals the desired list, reads the locations, counts their
 * matching stock and applies the search text. The results are kept per location in m_locations,
 * while m_rows holds the ids to show, so data() answers without a query.
 */
#include "locationfulfilment.h"

#include "app/core/database.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

LocationFulfilment::LocationFulfilment(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Role numbers follow this order: location_id is 257 and availability 268. Apart from
    // location_id, each name must equal a key that reload() puts into the location's map, because
    // data() looks values up by name. The loop bound below has to match the number of names.
    const char *names[] = {"location_id", "quantity_id", "title",        "address1",        "address2",    "city",
                           "county",      "country",     "postcode",     "desiredtotal",    "locationmatches",
                           "availability"};
    for (int i = 0; i < 12; ++i)
        m_roles.insert(Qt::UserRole + 1 + i, names[i]);
}

int LocationFulfilment::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int LocationFulfilment::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant LocationFulfilment::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int location = m_rows.at(index.row());
    const QByteArray name = m_roles.value(role);
    // The id is the key of m_locations and not part of the entry, so it is answered here. An
    // unknown role has an empty name, finds no key and yields an invalid value.
    if (name == "location_id")
        return location;
    return m_locations.value(location).value(QString::fromLatin1(name));
}

void LocationFulfilment::setQuantity(int location_id, int product_id, int quantity)
{
    if (location_id == 0) {
        qDebug() << "LocationFulfilment::setQuantity invalid location_id";
        return;
    }
    if (product_id == 0) {
        qDebug() << "LocationFulfilment::setQuantity invalid product_id";
        return;
    }
    // The quantity replaces the earlier one and is not added to it: 2 and then 5 for the same
    // location and product leaves 5.
    m_assignments[location_id][product_id] = quantity;
    reload();
}

void LocationFulfilment::setQuantities(int location_id, QVariantList productquantities)
{
    // An entry without a product_id reads as 0; setQuantity() turns it away and the loop goes on
    // with the next one.
    for (const QVariant &entry : productquantities) {
        const QVariantMap m = entry.toMap();
        setQuantity(location_id, m.value(QStringLiteral("product_id")).toInt(), m.value(QStringLiteral("quantity")).toInt());
    }
}

void LocationFulfilment::setDesiredproducts(QVariantList desiredproducts)
{
    if (m_desiredproducts == desiredproducts)
        return;
    m_desiredproducts = desiredproducts;
    emit desiredproductsChanged(desiredproducts);
    reload();
}

void LocationFulfilment::setAssignedproducts(QVariantList assignedproducts)
{
    if (m_assignedproducts == assignedproducts)
        return;
    m_assignedproducts = assignedproducts;
    emit assignedproductsChanged(assignedproducts);
    reload();
}

void LocationFulfilment::search(const QString &text)
{
    // Trimming comes before the comparison, so adding a blank at either end of the text does not
    // cause a reload.
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    reload();
}

void LocationFulfilment::reload()
{
    // Both m_locations and m_rows change below, so the reset has to span the whole method. A
    // return added in between would leave views waiting for endResetModel().
    beginResetModel();
    QMap<int, int> desired;
    QStringList ids;
    int desiredtotal = 0;
    for (const QVariant &entry : qAsConst(m_desiredproducts)) {
        const QVariantMap m = entry.toMap();
        const int quantity = m.value(QStringLiteral("quantity")).toInt();
        const int product = m.value(QStringLiteral("product_id")).toInt();
        desired[product] = quantity;
        // The ids have passed through toInt(), so the list joined into the statement below can
        // hold nothing but integers.
        ids << QString::number(product);
        desiredtotal += quantity;
    }

    QSqlDatabase db = Database::connection();
    QSqlQuery q(db);
    // The map is cleared only after the query has succeeded; if it fails, the locations of the
    // last reload stay in use. The left joins keep a location that has no address or country.
    if (q.exec(QStringLiteral("SELECT l.location_id, l.title, l.quantity_id, a.address1, a.address2, a.city, a.county, "
                              "c.country, a.postcode FROM locations l LEFT JOIN addresses a ON a.address_id = "
                              "l.address_id LEFT JOIN countries c ON c.country_code = a.country_code WHERE l.status = 0"))) {
        // Locations deleted since the last reload are dropped.
        m_locations.clear();
        while (q.next()) {
            QVariantMap entry;
            entry.insert(QStringLiteral("title"), q.value(1));
            entry.insert(QStringLiteral("quantity_id"), q.value(2));
            const char *fields[] = {"address1", "address2", "city", "county", "country", "postcode"};
            // The field names follow the SELECT from column 3 onwards, so the two lists must
            // change together.
            for (int i = 0; i < 6; ++i)
                entry.insert(QLatin1String(fields[i]), q.value(3 + i));
            m_locations.insert(q.value(0).toInt(), entry);
        }
    }

    QSqlQuery stock(db);
    // Prepared once and run again for each location. With nothing desired the list becomes IN
    // (NULL), which is true for no row.
    stock.prepare(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id = ? AND total > 0 "
                                 "AND product_id IN (%1)")
                      .arg(ids.isEmpty() ? QStringLiteral("NULL") : ids.join(QStringLiteral(", "))));
    m_rows.clear();
    for (auto it = m_locations.begin(); it != m_locations.end(); ++it) {
        if (it.key() == 0)
            continue;
        int matches = 0;
        // Each exec() resets the position for added values, so this binds the single placeholder
        // anew on each pass.
        stock.addBindValue(it.value().value(QStringLiteral("quantity_id")).toInt());
        if (stock.exec()) {
            const QMap<int, int> assigned = m_assignments.value(it.key());
            while (stock.next()) {
                const int product = stock.value(0).toInt();
                if (!desired.contains(product))
                    continue;
                int offer = stock.value(1).toInt();
                if (assigned.contains(product))
                    offer -= assigned.value(product);
                // A product counts up to the desired quantity and no further. With 10 in stock, 4
                // assigned and 8 desired, the offer is 6 and 6 match; with nothing assigned the
                // offer is 10, but only 8 match.
                matches += qMin(desired.value(product), offer);
            }
        }
        // The cast keeps the division from dropping the fraction: 2 of 3 gives 66.67, shown as
        // "67%". When nothing is desired the result is NaN, but matches is then 0 and the location
        // gets no row.
        const double percent = desiredtotal == 0 ? std::nan("") : double(matches) / desiredtotal * 100.0;
        it.value().insert(QStringLiteral("desiredtotal"), desiredtotal);
        it.value().insert(QStringLiteral("locationmatches"), matches);
        it.value().insert(QStringLiteral("availability"), QString::number(std::round(percent), 'g', 6) + QLatin1Char('%'));
        bool found = m_search.isEmpty();
        for (const char *field : {"title", "address1", "address2", "city", "county", "country", "postcode"}) {
            if (!found)
                found = it.value().value(QLatin1String(field)).toString().contains(m_search, Qt::CaseInsensitive);
        }
        // QMap iterates in key order, so the rows come out by ascending location id.
        if (matches != 0 && found)
            m_rows << it.key();
    }
    endResetModel();
}
