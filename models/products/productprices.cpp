/*
 * Holds three Qt models over price groups: a table with one product's amount for each group, a
 * searchable list of the live groups, and a single group record for editing. The product table
 * takes its rows from the groups and not from the stored prices, so load() only fills in amounts
 * on rows that already exist, and save() writes every row back under the product id last set. The
 * group list keeps its current SQL and search text, and each change of either goes through run().
 * The group record reads and writes one row and reports the result of a save by signal.
 */
#include "productprices.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/products/productsql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Serves both as role names and as the keys of each row's map, so data() can go from role to key
// to value. The order sets the role numbers: "amount", at position 3, is Qt::UserRole + 4. The
// constructor's loop limit of 5 must match the length of this list.
const char *kKeys[] = {"productpricegroup_id", "title", "currency_code", "amount", "formattedamount"};
}

// ---- ProductPricesModel ----

ProductPricesModel::ProductPricesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int i = 0; i < 5; ++i)
        m_roles.insert(Qt::UserRole + 1 + i, kKeys[i]);
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (query.next()) {
            const int id = query.value(QStringLiteral("productpricegroup_id")).toInt();
            m_data.append(newRow(id, query.value(QStringLiteral("title")).toString(),
                                 query.value(QStringLiteral("currency_code")).toString()));
            // m_indexes runs parallel to m_data: entry n is the group id of row n. Whatever adds
            // or removes a row must change both lists, or rowOf() points at the wrong row.
            m_indexes.append(id);
        }
    } else {
        ProductSql::logFailure(query);
    }
    qDebug() << "m_data: " << m_data;
}

// Builds a row at amount 0, with the zero already formatted in the group's currency, so a group
// without a stored price still has something to show.
QVariantMap ProductPricesModel::newRow(int id, const QString &title, const QString &currency) const
{
    return QVariantMap{{QStringLiteral("productpricegroup_id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("currency_code"), currency},
                       {QStringLiteral("amount"), 0},
                       {QStringLiteral("formattedamount"), RavelHelper::formatCurrency(0, currency).toString()}};
}

// Returns -1 for a group that has no row; callers test for that before they index m_data.
int ProductPricesModel::rowOf(int productpricegroup_id) const
{
    return m_indexes.indexOf(productpricegroup_id);
}

// A table has no child rows, so a valid parent gives 0, as Qt expects of flat models.
int ProductPricesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.size();
}

int ProductPricesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QHash<int, QByteArray> ProductPricesModel::roleNames() const
{
    return m_roles;
}

// The role alone picks the value; the column is ignored, so all columns of a row answer alike.
// Roles not in m_roles, Qt::DisplayRole among them, give an invalid QVariant.
QVariant ProductPricesModel::data(const QModelIndex &index, int role) const
{
    qDebug() << "ProductPricesModel::data index: " << index.row() << " role: " << role;
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.size() || !m_roles.contains(role))
        return QVariant();
    const QString key = QString::fromLatin1(m_roles.value(role));
    const QVariant value = m_data.at(index.row()).value(key);
    qDebug() << "m_data: " << m_data;
    qDebug() << "m_data[" << index.row() << "]: " << m_data.at(index.row());
    qDebug() << "m_data[" << index.row() << "][" << key << "]: " << value;
    return value;
}

QVariantMap ProductPricesModel::get(int index) const
{
    if (index < 0 || index >= m_data.size())
        return QVariantMap();
    return m_data.at(index);
}

// An id of 0 or less and a group without a row both give an empty map, so callers can tell "no
// such group" from a group priced at 0, which has all its keys.
QVariantMap ProductPricesModel::getPricegroup(int productpricegroup_id) const
{
    if (productpricegroup_id <= 0)
        return QVariantMap();
    const int row = rowOf(productpricegroup_id);
    return row < 0 ? QVariantMap() : m_data.at(row);
}

void ProductPricesModel::dump() const
{
    qDebug() << "ProductPricesModel DUMP:";
    qDebug() << "roles: " << m_roles;
    qDebug() << "m_data: " << m_data;
    qDebug() << "m_indexes: " << m_indexes;
    qDebug() << "m_product_id: " << m_product_id;
    qDebug() << "m_count: " << m_count;
}

// Changes the row in memory only; the database sees the amount at the next save(). The formatted
// text is derived again here because the two values are kept side by side in the row and would
// otherwise disagree.
void ProductPricesModel::setAmount(int productpricegroup_id, const QVariant &amount)
{
    const int row = rowOf(productpricegroup_id);
    if (row < 0)
        return;
    QVariantMap &r = m_data[row];
    r.insert(QStringLiteral("amount"), amount);
    r.insert(QStringLiteral("formattedamount"),
             RavelHelper::formatCurrency(amount, r.value(QStringLiteral("currency_code"))).toString());
    // The empty role list tells views that every role of the row may have changed, which covers
    // both the amount and its formatted text.
    emit dataChanged(index(row, 0), index(row, m_roles.size() - 1), {});
}

void ProductPricesModel::load(int product_id)
{
    m_product_id = product_id;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM productprices WHERE product_id=:product_id AND status=0 GROUP BY productpricegroup_id, product_id ORDER BY productpricegroup_id ASC, modified DESC"));
    query.bindValue(QStringLiteral(":product_id"), product_id);
    ProductSql::exec(query);
    beginResetModel();
    // All rows go back to zero first, so a group for which this product has no price doesn't keep
    // the amount of the product loaded before.
    for (QVariantMap &r : m_data) {
        r.insert(QStringLiteral("amount"), 0);
        r.insert(QStringLiteral("formattedamount"), RavelHelper::formatCurrency(0, r.value(QStringLiteral("currency_code"))).toString());
    }
    // After a failed statement the query is inactive, so the loop is skipped and the rows stay at
    // zero.
    while (query.isActive() && query.next()) {
        const int row = rowOf(query.value(QStringLiteral("productpricegroup_id")).toInt());
        // A stored price whose group has no row here is passed over; load() never adds rows, that
        // is left to update().
        if (row < 0)
            continue;
        QVariantMap &r = m_data[row];
        const QVariant amount = query.value(QStringLiteral("amount"));
        r.insert(QStringLiteral("amount"), amount);
        r.insert(QStringLiteral("formattedamount"),
                 RavelHelper::formatCurrency(amount, r.value(QStringLiteral("currency_code"))).toString());
        qDebug() << "m_data: " << m_data;
    }
    endResetModel();
    query.finish();
    setCount(m_data.size());
}

// Writes one price row for each group held, zero amounts included. A failed row makes the result
// false but doesn't stop the loop, and no transaction is opened here, so undoing the other rows is
// up to the caller.
bool ProductPricesModel::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("productprices"), m_product_id).isEmpty())
        return false;
    qDebug() << "ProductPricesModel::save";
    const QString now = ProductSql::now();
    // Without a product id there is nothing to attach prices to, and that counts as success.
    if (m_product_id == 0)
        return true;
    const int user = SessionState::userId();
    bool ok = true;
    const QList<QVariantMap> rows = m_data;
    for (const QVariantMap &r : rows) {
        qDebug() << "Data: " << r;
        const int group = r.value(QStringLiteral("productpricegroup_id")).toInt();
        // The subselects look up the row already stored for this product and group; for product 12
        // and group 4, %1 becomes 12 and %2 becomes 4 throughout. REPLACE deletes the old row and
        // inserts a new one, so its id, created and createdby must be carried over explicitly.
        // COALESCE falls back to the bound values when there is no old row. The lookup ignores
        // status, so a row that was not live is written back with status 0.
        const QString sql = QStringLiteral(
            "INSERT OR REPLACE INTO productprices (productprice_id, product_id, productpricegroup_id, amount, created, createdby, modified, modifiedby, status) VALUES ((SELECT productprice_id FROM productprices WHERE product_id=%1 AND productpricegroup_id=%2),:product_id,:productpricegroup_id,:amount,COALESCE((SELECT created FROM productprices WHERE product_id=%1 AND productpricegroup_id=%2), :created),COALESCE((SELECT createdby FROM productprices WHERE product_id=%1 AND productpricegroup_id=%2), :createdby),:modified,:modifiedby,0);")
                                .arg(m_product_id)
                                .arg(group);
        qDebug() << "SQL: " << sql;
        QSqlQuery query;
        query.prepare(sql);
        query.bindValue(QStringLiteral(":product_id"), m_product_id);
        query.bindValue(QStringLiteral(":productpricegroup_id"), group);
        query.bindValue(QStringLiteral(":amount"),
                        RavelHelper::amountValue(r.value(QStringLiteral("amount")), r.value(QStringLiteral("currency_code")).toString()));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
        query.bindValue(QStringLiteral(":modified"), now);
        query.bindValue(QStringLiteral(":modifiedby"), user);
        if (!ProductSql::exec(query))
            ok = false;
        query.finish();
    }
    return ok;
}

// Brings the rows in line with the price groups without a model reset. Groups already held are
// skipped, so amounts entered but not yet saved survive.
void ProductPricesModel::update()
{
    QSqlQuery live;
    if (live.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (live.next()) {
            const int id = live.value(QStringLiteral("productpricegroup_id")).toInt();
            if (rowOf(id) >= 0)
                continue;
            // The new row goes at the end: with 3 rows present, first and last are both 3. The
            // begin call has to come before the lists change.
            beginInsertRows(QModelIndex(), m_data.size(), m_data.size());
            m_data.append(newRow(id, live.value(QStringLiteral("title")).toString(),
                                 live.value(QStringLiteral("currency_code")).toString()));
            m_indexes.append(id);
            endInsertRows();
        }
    }
    QSqlQuery deleted;
    if (deleted.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=1"))) {
        while (deleted.next()) {
            // The row is looked up afresh for each deleted group, because every removal shifts the
            // rows after it.
            const int row = rowOf(deleted.value(QStringLiteral("productpricegroup_id")).toInt());
            if (row < 0)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            m_data.removeAt(row);
            m_indexes.removeAt(row);
            endRemoveRows();
        }
    }
    setCount(m_data.size());
}

// Drops the rows themselves, not just the amounts. A load() after this finds no rows to fill;
// update() has to bring the groups back first.
void ProductPricesModel::reset()
{
    beginResetModel();
    m_data.clear();
    m_indexes.clear();
    endResetModel();
    setCount(0);
}

void ProductPricesModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
}

void ProductPricesModel::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged(count);
}

// ---- ProductPriceGroupsModel ----

namespace {
// Must stay in the same order as the columns of kGroupSelect, since data() turns a role into a
// column by position and never by name.
const char *kGroupColumns[] = {"productpricegroup_id", "title", "currency_code", "tax_rate", "created",
                               "createdby", "modified", "modifiedby", "status"};
// Ends inside its WHERE clause, which lets search() append a further AND condition.
const char *kGroupSelect = "SELECT productpricegroup_id, title, currency_code, tax_rate, created, createdby, modified, modifiedby, status FROM productpricegroups WHERE status=0";
} // namespace

ProductPriceGroupsModel::ProductPriceGroupsModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
}

QHash<int, QByteArray> ProductPriceGroupsModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < 9; ++i)
        roles.insert(Qt::UserRole + 1 + i, kGroupColumns[i]);
    return roles;
}

// Maps a custom role of any cell to a column of the same row: Qt::UserRole + 3 becomes column 2,
// currency_code. Roles below Qt::UserRole keep the base class's behaviour.
QVariant ProductPriceGroupsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    return SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
}

QVariantMap ProductPriceGroupsModel::get(int index) const
{
    QVariantMap map;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(this->index(index, 0), it.key()));
    return map;
}

void ProductPriceGroupsModel::run()
{
    QSqlQuery query;
    query.prepare(m_queryText);
    // A null m_bound means the SQL has no :search placeholder; reset() sets it null and search()
    // always makes it non-null.
    if (!m_bound.isNull())
        query.bindValue(QStringLiteral(":search"), m_bound);
    if (!query.exec())
        ProductSql::logFailure(query);
    setQuery(query);
}

void ProductPriceGroupsModel::reset()
{
    qDebug() << "ProductPriceGroupsModel::reset start";
    m_queryText = QString::fromLatin1(kGroupSelect);
    m_bound = QString();
    qDebug() << "Query updating" << m_queryText;
    run();
    qDebug() << "ProductPriceGroupsModel::reset end";
}

// Runs the current statement again, so an active search stays in force, unlike with reset().
void ProductPriceGroupsModel::refresh()
{
    qDebug() << "ProductPriceGroupsModel::refresh start" << m_queryText;
    run();
    qDebug() << "ProductPriceGroupsModel::refresh end";
}

void ProductPriceGroupsModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_queryText = QString::fromLatin1(kGroupSelect) + QStringLiteral(" AND (title LIKE :search OR currency_code LIKE :search)");
    // The wildcards make it a substring match: "eu" is bound as "%eu%" and serves both uses of
    // :search.
    m_bound = QStringLiteral("%") + searchstring + QStringLiteral("%");
    qDebug() << "Query updating" << m_queryText;
    run();
}

// ---- ProductPriceGroupModel ----

ProductPriceGroupModel::ProductPriceGroupModel(QObject *parent)
    : QObject(parent)
{
}

// Doesn't filter on status, so a group that is not live loads too. When no row is found, the
// requested id stays and title and currency are empty. The members are set directly, because going
// through setProductpricegroup_id() could start another load.
void ProductPriceGroupModel::load(int productpricegroup_id)
{
    m_productpricegroup_id = productpricegroup_id;
    m_title.clear();
    m_currency_code.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM productpricegroups WHERE productpricegroup_id=:productpricegroup_id LIMIT 1"));
    query.bindValue(QStringLiteral(":productpricegroup_id"), productpricegroup_id);
    if (query.exec() && query.next()) {
        m_productpricegroup_id = query.value(QStringLiteral("productpricegroup_id")).toInt();
        m_title = query.value(QStringLiteral("title")).toString();
        m_currency_code = query.value(QStringLiteral("currency_code")).toString();
    }
    emit productpricegroup_idChanged(m_productpricegroup_id);
    emit titleChanged(m_title);
    emit currency_codeChanged(m_currency_code);
}

// An id other than 0 updates that row, and 0 inserts a new one. The update also sets status to 0,
// which makes a group that was not live live again.
void ProductPriceGroupModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("productpricegroups")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    QSqlQuery query;
    if (m_productpricegroup_id != 0) {
        query.prepare(QStringLiteral("UPDATE productpricegroups SET title=:title, currency_code=:currency_code, modified=:modified, modifiedby=:modifiedby, status=0 WHERE productpricegroup_id=:productpricegroup_id"));
        query.bindValue(QStringLiteral(":productpricegroup_id"), m_productpricegroup_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO productpricegroups (title, currency_code, created, createdby, modified, modifiedby, status) VALUES (:title, :currency_code, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), ProductSql::text(m_title));
    query.bindValue(QStringLiteral(":currency_code"), ProductSql::text(m_currency_code));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    const bool ok = query.exec();
    if (ok) {
        qDebug() << query.lastQuery();
        qDebug() << "query succeeded!";
    } else {
        qDebug() << query.lastQuery();
        qDebug() << query.lastError().text();
    }
    if (m_productpricegroup_id == 0) {
        // The record takes over the new row's id, so the next save() updates it instead of
        // inserting a second one. After a failed insert it stays 0. The id signal goes out before
        // saveSuccessful, so a listener to the latter already sees the new id.
        m_productpricegroup_id = ok ? query.lastInsertId().toInt() : 0;
        emit productpricegroup_idChanged(m_productpricegroup_id);
    }
    qDebug() << "Save ProductPriceGroupModel Attempted";
    if (!ok) {
        emit saveFailed(Database::failureText(QStringLiteral("The price group could not be saved: ") + query.lastError().text()));
        return;
    }
    // An UPDATE that matches no row still executes without error, so the affected row count is
    // what shows that the group is gone.
    if (query.numRowsAffected() < 1) {
        emit saveFailed(QStringLiteral("The price group could not be saved: it is no longer stored under this id"));
        return;
    }
    emit saveSuccessful();
}

// With autoload on, a new id reads the group at once and replaces title and currency. With it off,
// only the id changes, and save() would then write the present title and currency under that id.
void ProductPriceGroupModel::setProductpricegroup_id(int productpricegroup_id)
{
    if (m_productpricegroup_id == productpricegroup_id)
        return;
    m_productpricegroup_id = productpricegroup_id;
    emit productpricegroup_idChanged(productpricegroup_id);
    if (m_autoload)
        load(productpricegroup_id);
}

void ProductPriceGroupModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void ProductPriceGroupModel::setCurrency_code(const QString &currency_code)
{
    if (m_currency_code == currency_code)
        return;
    m_currency_code = currency_code;
    emit currency_codeChanged(currency_code);
}

void ProductPriceGroupModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    // Switching autoload on loads the current id immediately, overwriting any unsaved title or
    // currency.
    if (autoload)
        load(m_productpricegroup_id);
}
