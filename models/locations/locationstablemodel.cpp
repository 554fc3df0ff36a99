/*
 * Builds the location table in two stages. reset turns the filters into a SELECT and stores the
 * result in m_rows behind two made-up summary rows; refresh then selects, sorts and groups without
 * touching the database and leaves the outcome as positions in m_visible. data and get go from a
 * shown position through m_visible to the stored row. The constructor connects the search, show
 * and group signals to reset, so those setters just store the value and emit.
 */
#include "locationstablemodel.h"

#include "app/core/boundlistmodel.h"
#include "app/core/sessionstate.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Each name is at once a QML role, a key in the row maps and a column name in the query result.
// The position sets the role number: location_id is Qt::UserRole + 1 and title is Qt::UserRole +
// 3. A name inserted in the middle shifts the numbers of those after it.
const char *kRoles[] = {"location_id", "type",      "title",      "quantity_id", "address_id",   "contactemail", "contactname",
                        "contactphone", "created",  "createdby",  "modified",    "modifiedby",   "status",       "address1",
                        "address2",     "city",     "county",     "postcode",    "country_code", "country"};

// Builds a row that has no counterpart in the table. It is typed STORE, so it is hidden along with
// the stores and grouped with them.
QVariantMap summaryRow(int id, const char *title, const char *address2)
{
    QVariantMap row;
    // Every role gets an empty text first, so a delegate finds a value for each key, including
    // those not set below.
    for (const char *role : kRoles)
        row.insert(QLatin1String(role), QString());
    row.insert(QStringLiteral("location_id"), id);
    row.insert(QStringLiteral("type"), QStringLiteral("STORE"));
    row.insert(QStringLiteral("title"), QLatin1String(title));
    row.insert(QStringLiteral("quantity_id"), 0);
    row.insert(QStringLiteral("address_id"), 0);
    row.insert(QStringLiteral("status"), 0);
    row.insert(QStringLiteral("address1"), QStringLiteral("Stock Summary"));
    row.insert(QStringLiteral("address2"), QLatin1String(address2));
    return row;
}

} // namespace

LocationsTableModel::LocationsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    int role = Qt::UserRole + 1;
    for (const char *name : kRoles)
        m_roles.insert(role++, name);
    // The signals carry a value that reset does not take; Qt drops the surplus argument.
    // Connecting before the first reset is harmless, as nothing is emitted in between.
    connect(this, &LocationsTableModel::showStoresChanged, this, &LocationsTableModel::reset);
    connect(this, &LocationsTableModel::showSuppliersChanged, this, &LocationsTableModel::reset);
    connect(this, &LocationsTableModel::groupresultsChanged, this, &LocationsTableModel::reset);
    connect(this, &LocationsTableModel::searchstringChanged, this, &LocationsTableModel::reset);
    reset();
}

void LocationsTableModel::reset()
{
    qDebug() << "LocationsTableModel::reset: ";
    QStringList where;

    // ids only: an entry that is not a whole number is left out
    const QString ids = BoundListModel::idList(m_excluded);
    if (!ids.isEmpty())
        where << QStringLiteral("l.location_id NOT IN (%1)").arg(ids);

    // Splitting at blanks and skipping empty parts means extra spaces add no condition, and an
    // empty search string leaves the list unfiltered.
    const QStringList words = m_searchstring.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const char *columns[] = {"l.title", "a.address1", "a.address2", "a.city", "a.county",
                                    "c.country", "l.contactname", "l.contactphone", "l.contactemail"};
    // A word may match any of the nine columns, but each word has to match somewhere. Two words
    // give two OR groups joined by AND, with the placeholders :word0 and :word1.
    for (int w = 0; w < words.size(); ++w) {
        QStringList any;
        for (const char *column : columns)
            any << QStringLiteral("%1 LIKE :word%2").arg(QLatin1String(column)).arg(w);
        where << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }

    if (m_showStores && !m_showSuppliers)
        where << QStringLiteral("l.type = 'STORE'");
    else if (!m_showStores && m_showSuppliers)
        where << QStringLiteral("l.type = 'SUPPLIER'");
    else if (!m_showStores && !m_showSuppliers)
        where << QStringLiteral("l.type = 'OTHER'");

    // The outer joins keep a location without an address in the list; with inner joins it would
    // vanish.
    QString sql = QStringLiteral("SELECT l.*, a.address1, a.address2, a.city, a.county, a.postcode, c.* FROM locations AS l "
                                 "LEFT JOIN addresses AS a ON l.address_id = a.address_id "
                                 "LEFT JOIN countries AS c ON a.country_code = c.country_code");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY type, title, l.location_id");

    // m_visible still holds positions in the old rows from here on, so refresh has to run before
    // anything reads the model again.
    m_rows.clear();
    // The markup in these titles also affects their place: '<' compares lower than any letter, so
    // in ascending order they come ahead of titles that begin with a letter, and "ALL" comes ahead
    // of "IN".
    m_rows << summaryRow(-1, "<b>ALL STORES</b>", "Across All Stores")
           << summaryRow(-2, "<b>IN TRANSIT</b>", "Currently In Transit");

    QSqlQuery query(QSqlDatabase::database());
    bool ok = query.prepare(sql);
    // The numbering has to match the loop that wrote the placeholders. When prepare fails, nothing
    // is bound or run, and the list is left with the two summary rows.
    for (int w = 0; ok && w < words.size(); ++w)
        query.bindValue(QStringLiteral(":word%1").arg(w), QLatin1Char('%') + words.at(w) + QLatin1Char('%'));
    if (ok && query.exec()) {
        const int current = SessionState::locationId();
        const QSqlRecord rec = query.record();
        while (query.next()) {
            qDebug() << "LocationsTableModel::load found values";
            QVariantMap row;
            for (const char *name : kRoles) {
                // indexOf gives the first column of that name, or -1 when there is none. A missing
                // column becomes an empty text, while a NULL in the database stays a null value.
                const int c = rec.indexOf(QLatin1String(name));
                row.insert(QLatin1String(name), c < 0 ? QVariant(QString()) : query.value(c));
            }
            const int id = row.value(QStringLiteral("location_id")).toInt();
            qDebug() << "Locations: " << id << " => " << current;
            if (id == current) {
                qDebug() << "It's a match";
                // The mark is added to the row in memory, not to the table. As it is in place
                // before refresh sorts, "Depot" is ordered as "Depot (THIS LOCATION)".
                row.insert(QStringLiteral("title"), row.value(QStringLiteral("title")).toString()
                                                        + QStringLiteral(" (THIS LOCATION)"));
                qDebug() << "Title: " << row.value(QStringLiteral("title"));
            } else {
                qDebug() << "No match";
            }
            m_rows << row;
        }
    } else {
        qDebug() << "LocationsTableModel::reset" << query.lastError().text();
    }
    qDebug() << "LocationsTableModel::load complete";
    refresh();
}

void LocationsTableModel::refresh()
{
    // The whole selection and sort sits between beginResetModel and endResetModel, so views drop
    // their old indexes and read the rows afresh afterwards.
    beginResetModel();
    m_visible.clear();
    const QString key = QString::fromLatin1(m_sortKey);
    for (int i = 0; i < m_rows.size(); ++i) {
        // The flags are tested again here because the summary rows never went through the SQL
        // filter; with showStores off, this is what removes them.
        const QString type = m_rows.at(i).value(QStringLiteral("type")).toString();
        if ((type == QLatin1String("STORE") && m_showStores) || (type == QLatin1String("SUPPLIER") && m_showSuppliers)
            || type == QLatin1String("GLOBAL"))
            m_visible << i;
    }
    // equal titles: the row held later first
    std::sort(m_visible.begin(), m_visible.end(), [&](int a, int b) {
        const int c = QString::compare(m_rows.at(a).value(key).toString(), m_rows.at(b).value(key).toString(),
                                       Qt::CaseInsensitive);
        if (c != 0)
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
        // std::sort does not keep the order of equal elements, so the position decides. For rows 4
        // and 7 with the same title, 7 comes first, in descending order as well.
        return a > b;
    });
    if (m_groupresults) {
        // The rows are taken in sorted order and appended, so each group keeps the title order
        // without a second sort.
        QList<int> stores, suppliers;
        for (int i : qAsConst(m_visible)) {
            const QString type = m_rows.at(i).value(QStringLiteral("type")).toString();
            if (type == QLatin1String("STORE"))
                stores << i;
            else if (type == QLatin1String("SUPPLIER"))
                suppliers << i;
        }
        m_visible = stores + suppliers;
    }
    endResetModel();
}

int LocationsTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means the view asks for children of a cell. The table is flat, so the answer
    // is 0.
    return parent.isValid() ? 0 : m_visible.size();
}

int LocationsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

// The value depends on the row and the role; the column plays no part. Standard roles such as
// Qt::DisplayRole are not in m_roles and yield an empty QVariant, so a delegate has to use the
// named roles.
QVariant LocationsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size() || !m_roles.contains(role))
        return QVariant();
    return m_rows.at(m_visible.at(index.row())).value(QString::fromLatin1(m_roles.value(role)));
}

// index is the position on screen, after sorting and grouping, not the position in m_rows.
QVariantMap LocationsTableModel::get(int index) const
{
    if (index < 0 || index >= m_visible.size())
        return QVariantMap();
    return m_rows.at(m_visible.at(index));
}

void LocationsTableModel::setExcluded(const QStringList &excluded)
{
    if (m_excluded == excluded)
        return;
    m_excluded = excluded;
    emit excludedChanged(excluded);
}

void LocationsTableModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    // The value must be stored before the signal goes out, because the connected reset reads it
    // during the emit.
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
}

void LocationsTableModel::setShowStores(bool showStores)
{
    if (m_showStores == showStores)
        return;
    m_showStores = showStores;
    emit showStoresChanged(showStores);
}

void LocationsTableModel::setShowSuppliers(bool showSuppliers)
{
    if (m_showSuppliers == showSuppliers)
        return;
    m_showSuppliers = showSuppliers;
    emit showSuppliersChanged(showSuppliers);
}

void LocationsTableModel::setGroupresults(bool groupresults)
{
    if (m_groupresults == groupresults)
        return;
    m_groupresults = groupresults;
    emit groupresultsChanged(groupresults);
}
