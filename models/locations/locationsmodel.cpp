/*
 * Turns the filter properties into one SELECT over locations, addresses and countries and runs it
 * through the base class. reset rebuilds both the statement and the list of search words, then
 * calls run; refresh calls run alone and so repeats the last statement with the same words. The
 * setters store their value and call reset, and the row getters read cells of the current result
 * by column name.
 */
#include "locationsmodel.h"

#include "app/core/permissions.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

LocationsModel::LocationsModel(QObject *parent)
    : BoundListModel(parent)
{
    // Fills the list with the default filters at once, so a model on which no property is set
    // still has rows.
    reset();
}

// There is no equality check here, so assigning the same list again re-reads the rows. The signal
// follows the reset, whereas the other setters emit first.
void LocationsModel::setExcluded(const QStringList &excluded)
{
    m_excluded = excluded;
    reset();
    emit excludedChanged();
}

void LocationsModel::setShowStores(bool showStores)
{
    if (m_showStores == showStores)
        return;
    m_showStores = showStores;
    emit showStoresChanged(showStores);
    reset();
}

void LocationsModel::setShowSuppliers(bool showSuppliers)
{
    if (m_showSuppliers == showSuppliers)
        return;
    m_showSuppliers = showSuppliers;
    emit showSuppliersChanged(showSuppliers);
    reset();
}

void LocationsModel::setOpenOnly(bool openOnly)
{
    if (m_openOnly == openOnly)
        return;
    m_openOnly = openOnly;
    emit openOnlyChanged();
    reset();
}

void LocationsModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
    reset();
}

void LocationsModel::search(const QString &searchstring)
{
    setSearchstring(searchstring);
    // setSearchstring returns early when the text is unchanged, so this call is what makes a
    // repeated search read the table again.
    reset();
}

void LocationsModel::reset()
{
    qDebug() << "LocationsModel::reset start";
    QStringList where;

    // ids only: an entry that is not a whole number is left out
    const QString ids = idList(m_excluded);
    if (!ids.isEmpty())
        where << QStringLiteral("locations.location_id NOT IN (%1)").arg(ids);

    // the user's rights decide, location by location (filters may name
    // groups and addresses)
    if (m_openOnly) {
        // The readable ids are written into the statement itself, so a change of rights shows up
        // after reset, not after refresh. With no readable id, or when this query fails, the
        // condition becomes IN (NULL), which matches no row; leaving the condition out would list
        // every location instead.
        QStringList open;
        QSqlQuery all(QSqlDatabase::database());
        if (all.exec(QStringLiteral("SELECT location_id FROM locations"))) {
            while (all.next()) {
                const int id = all.value(0).toInt();
                if (Permissions::secureAccess(QStringLiteral("permissions/locations"), QStringLiteral("read"), id))
                    open << QString::number(id);
            }
        } else {
            qDebug() << "LocationsModel: locations not read:" << all.lastError().text();
        }
        where << QStringLiteral("locations.location_id IN (%1)").arg(open.isEmpty() ? QStringLiteral("NULL") : open.join(QLatin1Char(',')));
    }

    // every word must match one of the columns; the words are bound values
    m_words = m_searchstring.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // These names go into the SQL as text, so they must stay fixed literals. The user's words
    // travel separately as bound values.
    static const char *columns[] = {"locations.title",   "addresses.address1",    "addresses.address2",
                                    "addresses.city",    "addresses.county",      "countries.country",
                                    "locations.contactname", "locations.contactphone", "locations.contactemail"};
    // Each word gives one bracketed OR group, and the groups are joined by AND. "high lon" gives
    // :word0 for "high" and :word1 for "lon", so a location titled "High Street" in London matches
    // through two different columns.
    for (int w = 0; w < m_words.size(); ++w) {
        QStringList any;
        for (const char *column : columns)
            any << QStringLiteral("%1 LIKE :word%2").arg(QLatin1String(column)).arg(w);
        where << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }

    // With both flags on no type condition is added, so rows of type OTHER are listed too. With
    // both off, OTHER is all that is left.
    if (m_showStores && !m_showSuppliers)
        where << QStringLiteral("locations.type = 'STORE'");
    else if (!m_showStores && m_showSuppliers)
        where << QStringLiteral("locations.type = 'SUPPLIER'");
    else if (!m_showStores && !m_showSuppliers)
        where << QStringLiteral("locations.type = 'OTHER'");

    // LEFT JOIN keeps locations that have no address or whose address has no known country; their
    // joined columns are NULL.
    m_statement = QStringLiteral(
        "SELECT locations.*, addresses.address1, addresses.address2, addresses.city, addresses.county, "
        "addresses.postcode, countries.* FROM locations "
        "LEFT JOIN addresses ON addresses.address_id = locations.address_id "
        "LEFT JOIN countries ON countries.country_code = addresses.country_code");
    if (!where.isEmpty())
        m_statement += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // location_id settles the order of rows with the same type and title, so they do not swap
    // places between two runs.
    m_statement += QStringLiteral(" ORDER BY locations.type, locations.title, locations.location_id");
    run();
    qDebug() << "LocationsModel::reset end";
}

void LocationsModel::refresh()
{
    run();
}

void LocationsModel::run()
{
    qDebug().noquote() << "LocationsModel" << m_statement;
    QVariantMap values;
    // The number in the placeholder is the word's position in m_words, the same numbering reset
    // used. The percent signs make the word match anywhere in the column: "lon" is bound as
    // "%lon%".
    for (int w = 0; w < m_words.size(); ++w)
        values.insert(QStringLiteral(":word%1").arg(w), QLatin1Char('%') + m_words.at(w) + QLatin1Char('%'));
    runBound(m_statement, values, "LocationsModel");
}

int LocationsModel::count() const
{
    return rowCount();
}

int LocationsModel::location_id(int index) const
{
    return cell(index, "location_id").toInt();
}

QString LocationsModel::title(int index) const
{
    return cell(index, "title").toString();
}

// Returns 0 when the id is not in the list, which is also the position of the first row. A caller
// that must tell the two apart can compare location_id(0) with the id it asked for.
int LocationsModel::indexOf(int location_id) const
{
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (cell(row, "location_id").toInt() == location_id)
            found = row;
    }
    return found;
}
