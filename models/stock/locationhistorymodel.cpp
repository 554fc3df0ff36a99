/*
 * Fills two list models from SQL and exposes each result column as a named role. In both, reset()
 * composes the statement from the current properties, hands it to setStatement() and then rebuilds
 * the role map from the resulting record. data() goes the other way: it turns a role back into a
 * column number, reads the cell and converts some columns by name. Changing an id or the search
 * text leads back to reset(), so the rows and the roles stay in step.
 */
#include "locationhistorymodel.h"

#include "app/ravelhelper.h"
#include "models/stock/stocksql.h"
#include "sync/localchanges.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Column i has role 257 + i, so the third column is role 259, and data() subtracts the same
// constant to get back to column 2. Both directions must keep using this one value.
constexpr int kFirstColumnRole = Qt::UserRole + 1; // 257

QHash<int, QByteArray> rolesOf(const QSqlRecord &rec)
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < rec.count(); ++i)
        roles.insert(kFirstColumnRole + i, rec.fieldName(i).toLatin1());
    return roles;
}

} // namespace

// ---- LocationHistoryModel ----

LocationHistoryModel::LocationHistoryModel(QObject *parent)
    : SqlListModel(parent)
{
    // Runs already with location_id 0, so that the role names are known before a location is set.
    reset();
}

void LocationHistoryModel::reset()
{
    qDebug() << "LocationHistoryModel::reset() called";
    // Newest first in the order the entries chain, whenever each was made:
    // the server's in the order it took them (its keys), after them those
    // no server has taken yet, in the order they go up.
    const QString unsent = LocalChanges::active()
                               ? QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                                                "c.tablename='locationhistory' AND "
                                                "c.rowkey=locationhistory.locationhistory_id AND c.inserted<>0) DESC, ")
                               : QString();
    // EXISTS yields 1 for an entry not yet sent and 0 for the others, so DESC puts the unsent ones
    // on top, and the key decides within each group. With sent entries 40 and 41 and an unsent
    // entry 12, the order is 12, 41, 40. Without active local changes %1 is empty and the key
    // alone decides.
    setStatement(QStringLiteral("SELECT * FROM locationhistory WHERE location_id=:location_id ORDER BY %1"
                                "locationhistory_id DESC")
                     .arg(unsent),
                 QVariantMap{{QStringLiteral(":location_id"), m_location_id}});
    // Has to follow setStatement(), because the roles are read from the record of the new
    // statement.
    rebuildRoles();
}

void LocationHistoryModel::rebuildRoles()
{
    m_roles = rolesOf(record());
}

void LocationHistoryModel::setLocation_id(int arg)
{
    if (m_location_id == arg)
        return;
    m_location_id = arg;
    // The rows are replaced before the signal goes out, so a directly connected handler already
    // sees the new location's history.
    reset();
    emit location_idChanged(arg);
}

int LocationHistoryModel::count()
{
    return rowCount();
}

int LocationHistoryModel::getLocationHistoryID(int row)
{
    // A row outside the list gives 0 instead of a key, which also covers the empty list and a
    // view's "no selection" row of -1.
    if (row < 0 || row >= rowCount())
        return 0;
    return record(row).value(QStringLiteral("locationhistory_id")).toInt();
}

QVariant LocationHistoryModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    // Views ask for a row and a role, whereas the SQL model wants a row and a column, so role 259
    // is read as the display value of column 2.
    const QVariant value = SqlListModel::data(this->index(index.row(), role - kFirstColumnRole), Qt::DisplayRole);
    // The conversions go by column name, not by position, so they still hold when the table's
    // column order changes.
    const QByteArray name = m_roles.value(role);
    if (name == "cause")
        return StockSql::causeLabel(value.toInt());
    if (name == "created" || name == "modified")
        return StockSql::localTimeText(value);
    return value;
}

QHash<int, QByteArray> LocationHistoryModel::roleNames() const
{
    return m_roles;
}

// ---- LocationHistoryProductsModel ----

LocationHistoryProductsModel::LocationHistoryProductsModel(QObject *parent)
    : SqlListModel(parent)
{
    // Each field is the name of a role of this model, and the title is the heading for it. The
    // list is built once here, as roleList is a constant property without a change signal.
    const QList<QPair<const char *, const char *>> columns = {
        {"imagesmall", "Image"},
        {"gtin", "GTIN"},
        {"sku", "SKU"},
        {"title", "Title"},
        {"description", "Description"},
        {"category", "Category"},
        {"brand", "Brand"},
        {"manufacturer", "Manufacturer"},
        {"manufacturer_partno", "Manufacturer Part No."},
        {"colour1", "Colour 1"},
        {"colour2", "Colour 2"},
        {"price", "Cost Price"}};
    for (const auto &c : columns)
        m_roleList.append(QVariantMap{{QStringLiteral("field"), QString::fromLatin1(c.first)},
                                      {QStringLiteral("title"), QString::fromLatin1(c.second)}});
    reset();
}

void LocationHistoryProductsModel::reset()
{
    qDebug() << "LocationHistoryProductsModel::reset";
    // The joins are LEFT JOINs, so a history line whose product, category, brand or manufacturer
    // is absent still appears, with null in those columns.
    QString sql = QStringLiteral(
        "SELECT p.*, lhp.old_quantity AS old_quantity, lhp.new_quantity AS new_quantity, lhp.variance AS variance, "
        "c.title AS category, b.title AS brand, m.title AS manufacturer "
        "FROM locationhistoryproducts AS lhp "
        "LEFT JOIN products AS p ON p.product_id=lhp.product_id "
        "LEFT JOIN categories AS c ON c.category_id=p.category_id "
        "LEFT JOIN brands AS b ON b.brand_id=p.brand_id "
        "LEFT JOIN manufacturers AS m ON m.manufacturer_id=p.manufacturer_id "
        "WHERE lhp.locationhistory_id=:locationhistory_id");

    // Every word must occur in one of these columns; words are bound.
    static const char *searched[] = {"p.product_id", "p.gtin", "p.sku", "p.title", "p.description",
                                     "p.category_id", "c.title", "p.brand_id", "b.title", "p.manufacturer_id",
                                     "m.title", "p.manufacturer_partno", "p.colour1", "p.colour2", "p.price",
                                     "p.created", "p.modified"};
    QList<QPair<QString, QString>> binds; // placeholder, pattern
    // Empty parts are skipped, so a search of spaces alone gives no words and lists all lines of
    // the entry.
    const QStringList words = m_search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int w = 0; w < words.size(); ++w) {
        QStringList tests;
        int c = 0;
        for (const char *column : searched) {
            // Every test gets its own placeholder, numbered by word and column. For "red shoe" the
            // first word uses :w0c0 to :w0c16 and the second :w1c0 to :w1c16, which makes 34 bound
            // patterns.
            const QString name = QStringLiteral(":w%1c%2").arg(w).arg(c++);
            tests << QStringLiteral("%1 LIKE %2").arg(QLatin1String(column), name);
            binds.append({name, QLatin1Char('%') + words.at(w) + QLatin1Char('%')});
        }
        // The columns are joined with OR within a word and the words with AND, so "red shoe" also
        // finds a product with "red" in colour1 and "shoe" in its title. A line without a product
        // has only nulls to test and drops out of any search.
        sql += QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // The line's key settles the order among equal titles, so rows do not change places between
    // resets.
    sql += QStringLiteral(" ORDER BY p.title, lhp.locationhistoryproduct_id");

    QVariantMap values{{QStringLiteral(":locationhistory_id"), m_locationhistory_id}};
    for (const auto &b : qAsConst(binds))
        values.insert(b.first, b.second);
    setStatement(sql, values);
    rebuildRoles();
}

void LocationHistoryProductsModel::rebuildRoles()
{
    m_roles = rolesOf(record());
    // This role has no column behind it and takes the number after the last one: with 30 columns
    // the roles are 257 to 286 and imagesmall is 287. data() therefore has to answer it before it
    // maps the role to a column.
    m_roles.insert(kFirstColumnRole + record().count(), QByteArrayLiteral("imagesmall"));
}

void LocationHistoryProductsModel::setLocationhistory_id(int arg)
{
    if (m_locationhistory_id == arg)
        return;
    m_locationhistory_id = arg;
    // Here the signal goes out before the reset, so a directly connected handler still sees the
    // rows of the previous entry.
    emit locationhistory_idChanged(arg);
    reset();
}

void LocationHistoryProductsModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    reset();
}

int LocationHistoryProductsModel::count()
{
    return rowCount();
}

QVariant LocationHistoryProductsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const QByteArray name = m_roles.value(role);
    if (name == "imagesmall") {
        // The small picture is derived from the row's image column, which the statement delivers
        // through p.*.
        const QVariant image = record(index.row()).value(QStringLiteral("image"));
        return RavelHelper::getImageSmall(image);
    }
    const QVariant value = SqlListModel::data(this->index(index.row(), role - kFirstColumnRole), Qt::DisplayRole);
    if (name == "image")
        return RavelHelper::getImage(value);
    if (name == "created" || name == "modified")
        return StockSql::localTimeText(value);
    return value;
}

QHash<int, QByteArray> LocationHistoryProductsModel::roleNames() const
{
    return m_roles;
}
