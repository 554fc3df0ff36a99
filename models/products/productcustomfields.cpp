/*
 * Edits custom product fields: their definitions, the values offered for a field, and the values
 * linked to a product. In the objects that edit a single row, id 0 stands for a new one: save()
 * inserts at 0 and updates otherwise. The list models map columns to roles by position, so column
 * arrays and SELECT texts must keep the same order. For a product, load() fills the rows, the
 * update methods change them in memory, and save() finds or creates the value row before it writes
 * the link.
 */
#include "productcustomfields.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/products/mediaupload.h"
#include "models/products/productsql.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- ProductCustomFieldModel ----

ProductCustomFieldModel::ProductCustomFieldModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

// When the query fails or finds no row, the object becomes a new field: id 0, empty title, type
// "text". With autoload on, setting an id 42 that is not stored therefore signals
// productfield_idChanged twice, first with 42 and then with 0.
void ProductCustomFieldModel::load(int productfield_id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM productfields WHERE productfield_id=:productfield_id LIMIT 1"));
    query.bindValue(QStringLiteral(":productfield_id"), productfield_id);
    if (query.exec() && query.next()) {
        const int id = query.value(QStringLiteral("productfield_id")).toInt();
        // The member is assigned directly, because setProductfield_id() would call load() a second
        // time when autoload is on.
        if (m_productfield_id != id) {
            m_productfield_id = id;
            emit productfield_idChanged(id);
        }
        setTitle(query.value(QStringLiteral("title")).toString());
        setType(query.value(QStringLiteral("type")).toString());
        return;
    }
    if (m_productfield_id != 0) {
        m_productfield_id = 0;
        emit productfield_idChanged(0);
    }
    setTitle(QString());
    setType(QStringLiteral("text"));
}

// Checks write permission, then that there is a title, then that no other field uses it. A failure
// at any point emits saveFailed and leaves the members as they were.
void ProductCustomFieldModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("productfields")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a field name"));
        return;
    }
    QSqlQuery count;
    // The field's own id is left out, so saving field 5 under its unchanged title is not taken for
    // a duplicate.
    count.prepare(QStringLiteral("SELECT COUNT(productfield_id) FROM productfields WHERE title=:title AND productfield_id!=:productfield_id"));
    count.bindValue(QStringLiteral(":title"), m_title);
    count.bindValue(QStringLiteral(":productfield_id"), m_productfield_id);
    if (!ProductSql::exec(count) || !count.next()) {
        emit saveFailed(QStringLiteral("A database error occured while checking the field name"));
        return;
    }
    if (count.value(0).toInt() > 0) {
        emit saveFailed(QStringLiteral("A field with this name already exists, please enter a different title"));
        return;
    }
    const int user = SessionState::userId();
    QSqlQuery query;
    if (m_productfield_id != 0) {
        query.prepare(QStringLiteral("UPDATE productfields SET title=:title, type=:type, modified=:modified, modifiedby=:modifiedby WHERE productfield_id=:productfield_id"));
        query.bindValue(QStringLiteral(":productfield_id"), m_productfield_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO productfields (title, type, editable, created, createdby, modified, modifiedby) VALUES (:title, :type, 1, :created, :createdby, :modified, :modifiedby)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), m_title);
    query.bindValue(QStringLiteral(":type"), ProductSql::text(m_type));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    if (!ProductSql::exec(query)) {
        emit saveFailed(Database::failureText(QStringLiteral("The field could not be saved: ") + query.lastError().text()));
        return;
    }
    // An update that ran without error but touched no row is treated as a vanished field; without
    // this test the edit would be reported as saved.
    if (m_productfield_id != 0 && query.numRowsAffected() < 1) {
        emit saveFailed(QStringLiteral("The field could not be saved: it is no longer stored under this id"));
        return;
    }
    // Taking over the new id makes the next save() an update. With 0 kept, that save would meet
    // its own title as a duplicate.
    if (m_productfield_id == 0) {
        m_productfield_id = query.lastInsertId().toInt();
        emit productfield_idChanged(m_productfield_id);
    }
    emit saveSuccessful();
}

void ProductCustomFieldModel::setProductfield_id(int productfield_id)
{
    if (m_productfield_id == productfield_id)
        return;
    m_productfield_id = productfield_id;
    emit productfield_idChanged(productfield_id);
    if (m_autoload)
        load(productfield_id);
}

void ProductCustomFieldModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void ProductCustomFieldModel::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged(type);
}

// Switching autoload on loads the current id at once, which replaces a title or type edited
// before.
void ProductCustomFieldModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    if (autoload)
        load(m_productfield_id);
}

// ---- ProductCustomFieldValuesModel ----

namespace {
// The position in this array ties together the column in kValueSelect, the role Qt::UserRole + 1 +
// position and the key in get(). "icon" at position 3 is thus role Qt::UserRole + 4, which data()
// tests for. A column added or moved here must also change in the SELECT, and the loops that run
// to 9 must follow the count.
const char *kValueColumns[] = {"productfieldvalue_id", "productfield_id", "value", "icon", "created",
                               "createdby", "modified", "modifiedby", "status"};
const char *kValueSelect = "SELECT productfieldvalue_id, productfield_id, value, icon, created, createdby, modified, modifiedby, status FROM productfieldvalues WHERE productfield_id=%1";
} // namespace

ProductCustomFieldValuesModel::ProductCustomFieldValuesModel(QObject *parent)
    : SqlListModel(parent)
{
}

QHash<int, QByteArray> ProductCustomFieldValuesModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < 9; ++i)
        roles.insert(Qt::UserRole + 1 + i, kValueColumns[i]);
    return roles;
}

// Custom roles are translated to a column of the same row: Qt::UserRole + 3 gives 3 - 1 = 2, the
// "value" column, read through the display role of the base class. The column of the given index
// plays no part for them.
QVariant ProductCustomFieldValuesModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    if (role == Qt::UserRole + 4)
        return RavelHelper::getImage(value);
    return value;
}

// Gives the icon as it is stored, while data() passes it through RavelHelper::getImage.
QVariantMap ProductCustomFieldValuesModel::get(int index) const
{
    QVariantMap map;
    for (int i = 0; i < 9; ++i)
        map.insert(QString::fromLatin1(kValueColumns[i]), SqlListModel::data(this->index(index, i), Qt::DisplayRole));
    return map;
}

int ProductCustomFieldValuesModel::getNewId()
{
    return RavelHelper::getNewId(m_productfield_id);
}

// Runs the query text and pattern that reset() or search() left behind, which is how refresh()
// repeats the list with its current filter.
void ProductCustomFieldValuesModel::run()
{
    QSqlQuery query;
    query.prepare(m_queryText);
    // A null string marks a query without the :search placeholder. A search pattern is not null,
    // since it holds at least the two percent signs.
    if (!m_bound.isNull())
        query.bindValue(QStringLiteral(":search"), m_bound);
    if (!query.exec())
        ProductSql::logFailure(query);
    setQuery(query);
}

// Drops the search filter and reads the field's type along with its values; the type falls back to
// "text" when the field is not found.
void ProductCustomFieldValuesModel::reset()
{
    m_queryText = QString::fromLatin1(kValueSelect).arg(m_productfield_id) + QStringLiteral(" ORDER BY value");
    m_bound = QString();
    run();
    QSqlQuery type;
    type.prepare(QStringLiteral("SELECT type FROM productfields WHERE productfield_id=:productfield_id"));
    type.bindValue(QStringLiteral(":productfield_id"), m_productfield_id);
    if (type.exec() && type.next())
        setFieldtype(type.value(0).toString());
    else
        setFieldtype(QStringLiteral("text"));
}

// The text may stand anywhere in the value: "red" is searched as "%red%". Only an empty text goes
// through reset() and so reads the field type again.
void ProductCustomFieldValuesModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_queryText = QString::fromLatin1(kValueSelect).arg(m_productfield_id) + QStringLiteral(" AND value LIKE :search ORDER BY value");
    m_bound = QStringLiteral("%") + searchstring + QStringLiteral("%");
    run();
}

void ProductCustomFieldValuesModel::refresh()
{
    run();
}

void ProductCustomFieldValuesModel::setProductfield_id(int productfield_id)
{
    if (m_productfield_id == productfield_id)
        return;
    m_productfield_id = productfield_id;
    emit productfield_idChanged(productfield_id);
    // Has to follow the assignment of the new id, from which the SELECT is built. A filter set for
    // the previous field is lost here.
    reset();
}

void ProductCustomFieldValuesModel::setFieldtype(const QString &fieldtype)
{
    if (m_fieldtype == fieldtype)
        return;
    m_fieldtype = fieldtype;
    emit fieldtypeChanged(fieldtype);
}

// ---- ProductCustomFieldValueModel ----

ProductCustomFieldValueModel::ProductCustomFieldValueModel(QObject *parent)
    : QObject(parent)
{
}

// The icon is remembered in two forms: the stored text and the address getImage makes of it for
// display. storableIcon() compares with the second in order to give back the first.
void ProductCustomFieldValueModel::load(int productfieldvalue_id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM productfieldvalues WHERE productfieldvalue_id=:productfieldvalue_id LIMIT 1"));
    query.bindValue(QStringLiteral(":productfieldvalue_id"), productfieldvalue_id);
    if (query.exec() && query.next()) {
        m_storedIcon = query.value(QStringLiteral("icon")).toString();
        m_loadedIcon = RavelHelper::getImage(m_storedIcon).toString();
        if (m_productfieldvalue_id != query.value(QStringLiteral("productfieldvalue_id")).toInt()) {
            m_productfieldvalue_id = query.value(QStringLiteral("productfieldvalue_id")).toInt();
            emit productfieldvalue_idChanged(m_productfieldvalue_id);
        }
        setProductfield_id(query.value(QStringLiteral("productfield_id")).toInt());
        setValue(query.value(QStringLiteral("value")).toString());
        setIcon(m_loadedIcon);
        return;
    }
    // The field id is kept when no row is found, so a new value can be entered for the same field.
    // Clearing makes m_loadedIcon null, which storableIcon() reads as nothing loaded.
    m_storedIcon.clear();
    m_loadedIcon.clear();
    if (m_productfieldvalue_id != 0) {
        m_productfieldvalue_id = 0;
        emit productfieldvalue_idChanged(0);
    }
    setValue(QString());
    setIcon(QString());
}

// Gives the text for the icon column and may upload a file to get it. A result that still begins
// with "file:" tells save() that the upload failed.
QString ProductCustomFieldValueModel::storableIcon()
{
    // Unchanged since the load: what is stored stays stored (never the
    // server's address that the load showed).
    if (m_productfieldvalue_id != 0 && !m_loadedIcon.isNull() && m_icon == m_loadedIcon)
        return m_storedIcon;
    if (m_icon.left(6) == QLatin1String("file:/")) {
        const QString uploaded = uploadFile(m_icon);
        // The empty text means that the chosen file does not exist. A stored value then keeps its
        // icon, while a new one has none to keep and passes the empty text on.
        if (uploaded.isEmpty() && m_productfieldvalue_id != 0) {
            qWarning() << "ProductCustomFieldValueModel::save: chosen file is missing, keeping the stored icon";
            return m_storedIcon;
        }
        return uploaded;
    }
    return RavelHelper::storableImage(m_icon);
}

void ProductCustomFieldValueModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("productfieldvalues")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A value belongs to a field; without one nothing is written and neither result signal is
    // emitted.
    if (m_productfield_id == 0)
        return;
    const QString now = ProductSql::now();
    // This can start an upload, so it runs after the permission and field checks, and before the
    // SQL so that a failed upload leaves the row untouched.
    const QString icon = storableIcon();
    // A refused upload leaves the local address: a value never points at a
    // file that only this computer holds.
    if (icon.startsWith(QLatin1String("file:"))) {
        emit saveFailed(QStringLiteral("The file could not be uploaded to the server, the value was not saved"));
        return;
    }
    const int user = SessionState::userId();
    QSqlQuery query;
    if (m_productfieldvalue_id != 0) {
        query.prepare(QStringLiteral("UPDATE productfieldvalues SET value=:value, icon=:icon, modified=:modified, modifiedby=:modifiedby, status=0 WHERE productfieldvalue_id=:productfieldvalue_id"));
        query.bindValue(QStringLiteral(":productfieldvalue_id"), m_productfieldvalue_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO productfieldvalues (productfield_id, value, icon, created, createdby, modified, modifiedby, status) VALUES (:productfield_id, :value, :icon, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":productfield_id"), m_productfield_id);
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":value"), ProductSql::text(m_value));
    query.bindValue(QStringLiteral(":icon"), ProductSql::text(icon));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    const bool executed = ProductSql::exec(query);
    const bool stale = executed && m_productfieldvalue_id != 0 && query.numRowsAffected() < 1;
    const bool ok = executed && !stale;
    // Both icon forms are renewed together. Once "file:/tmp/a.png" has been stored as a reference,
    // a second save() finds m_icon equal to m_loadedIcon and writes that reference again without
    // another upload.
    if (ok) {
        m_storedIcon = icon;
        m_loadedIcon = m_icon;
    }
    if (m_productfieldvalue_id == 0) {
        // After a failed insert the id stays 0, so the next save() tries an insert again.
        m_productfieldvalue_id = ok ? query.lastInsertId().toInt() : 0;
        emit productfieldvalue_idChanged(m_productfieldvalue_id);
    }
    if (!ok) {
        emit saveFailed(stale ? QStringLiteral("The value could not be saved: it is no longer stored under this id")
                              : Database::failureText(QStringLiteral("The value could not be saved: ") + query.lastError().text()));
        return;
    }
    emit saveSuccessful();
}

// No failure text is asked for; save() recognises a failed upload by the local address that comes
// back.
QString ProductCustomFieldValueModel::uploadFile(const QString &filepath)
{
    return ProductMedia::upload(filepath, QStringLiteral("productfieldvalues/"), true,
                                [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); });
}

// Uploads the icon without writing the table. After a successful upload the reference replaces the
// local address, so a later save() has no file left to post.
void ProductCustomFieldValueModel::uploadContent()
{
    if (m_icon.left(6) == QLatin1String("file:/"))
        setIcon(uploadFile(m_icon));
    emit saveSuccessful();
}

void ProductCustomFieldValueModel::setProductfieldvalue_id(int productfieldvalue_id)
{
    if (m_productfieldvalue_id == productfieldvalue_id)
        return;
    m_productfieldvalue_id = productfieldvalue_id;
    emit productfieldvalue_idChanged(productfieldvalue_id);
    if (m_autoload)
        load(productfieldvalue_id);
}

void ProductCustomFieldValueModel::setValue(const QString &value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

void ProductCustomFieldValueModel::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    emit iconChanged(icon);
}

// Covers an id that was set while autoload was off: setProductfieldvalue_id() loaded nothing then,
// so the row is read here.
void ProductCustomFieldValueModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    if (autoload)
        load(m_productfieldvalue_id);
}

void ProductCustomFieldValueModel::setProductfield_id(int productfield_id)
{
    if (m_productfield_id == productfield_id)
        return;
    m_productfield_id = productfield_id;
    emit productfield_idChanged(productfield_id);
}

// ---- ProductCustomFieldsModel ----

namespace {
// Keys of the row maps, in the column order of the SELECT in load(), and at the same time the
// names of roles Qt::UserRole + 1 to Qt::UserRole + 7. Other methods spell these keys out as
// literals, so a renamed key has to change there too.
const char *kFieldKeys[] = {"productfield_id", "title", "type", "productfieldvalue_id", "value", "icon",
                            "productfieldproduct_id"};
}

ProductCustomFieldsModel::ProductCustomFieldsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Product 0 lists the fields before a product is chosen. The default database connection must
    // already be open for this to find rows.
    load(0);
}

int ProductCustomFieldsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ProductCustomFieldsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QHash<int, QByteArray> ProductCustomFieldsModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < 7; ++i)
        roles.insert(Qt::UserRole + 1 + i, kFieldKeys[i]);
    return roles;
}

// Works by role alone: the column of the index is ignored, and roles outside the seven, the
// display role included, give an empty QVariant. Key 5 is "icon".
QVariant ProductCustomFieldsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const int key = role - Qt::UserRole - 1;
    if (key < 0 || key >= 7)
        return QVariant();
    const QString value = m_rows.at(index.row()).value(QString::fromLatin1(kFieldKeys[key]));
    if (key == 5)
        return RavelHelper::getImage(value);
    return value;
}

QVariantMap ProductCustomFieldsModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_rows.size())
        return map;
    const auto &r = m_rows.at(row);
    for (auto it = r.begin(); it != r.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// The loop does not stop at a match, so when a product has several values for one field the last
// row wins. An unknown or negative id gives an empty map. The icon is converted for display here,
// while get() leaves the stored text.
QVariantMap ProductCustomFieldsModel::getField(int productfield_id) const
{
    QVariantMap map;
    if (productfield_id < 0)
        return map;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(QStringLiteral("productfield_id")).toInt() != productfield_id)
            continue;
        map = get(i);
        map.insert(QStringLiteral("icon"), RavelHelper::getImage(m_rows.at(i).value(QStringLiteral("icon"))).toString());
    }
    return map;
}

void ProductCustomFieldsModel::load(int product_id)
{
    m_product_id = product_id;
    QSqlQuery query;
    // The inner SELECT collects the values linked to this product with link status 0. The outer
    // LEFT JOIN keeps fields without such a value, so that they can be filled in. A field with two
    // linked values gives two rows.
    const QString sql = QStringLiteral(
        "SELECT pf.productfield_id, pf.title, pf.type, d.productfieldvalue_id, d.value, d.icon, d.productfieldproduct_id FROM `productfields` AS pf LEFT JOIN (SELECT pf.productfield_id, pfv.productfieldvalue_id, pfv.value, pfv.icon, pfp.productfieldproduct_id FROM `productfields` AS pf LEFT JOIN productfieldvalues AS pfv ON pf.productfield_id=pfv.productfield_id LEFT JOIN productfieldproducts AS pfp ON pfv.productfieldvalue_id=pfp.productfieldvalue_id WHERE pfp.product_id=%1 AND pfp.status=0) AS d ON pf.productfield_id=d.productfield_id")
                            .arg(product_id);
    query.prepare(m_search.isEmpty() ? sql : sql + QStringLiteral(" WHERE pf.title LIKE :search ESCAPE '\\'"));
    if (!m_search.isEmpty()) {
        QString escaped = m_search;
        // The backslash must be doubled first; done later, it would also double those added for %
        // and _. The text "50%_x" becomes "50\%\_x", so that both characters stand for themselves.
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
        escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
        query.bindValue(QStringLiteral(":search"), QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    // Returning before the model reset keeps the rows of the previous load when the query fails.
    if (!query.exec()) {
        ProductSql::logFailure(query);
        return;
    }
    QList<QMap<QString, QString>> rows;
    while (query.next()) {
        QMap<QString, QString> row;
        // NULL becomes the empty text; an empty "productfieldproduct_id" later tells save() that
        // there is no link to update.
        for (int i = 0; i < 7; ++i)
            row.insert(QString::fromLatin1(kFieldKeys[i]), query.isNull(i) ? QStringLiteral("") : query.value(i).toString());
        rows.append(row);
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
    setCount(m_rows.size());
}

// Brings each row to a value id, then inserts or updates its link. A failing row makes the result
// false but does not stop the loop, so other rows may have been written even then.
bool ProductCustomFieldsModel::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("productfieldproducts"), m_product_id).isEmpty())
        return false;
    if (m_product_id == 0)
        return true;
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    bool ok = true;
    for (const auto &row : qAsConst(m_rows)) {
        const QString fieldId = row.value(QStringLiteral("productfield_id"));
        const QString value = row.value(QStringLiteral("value"));
        const QString link = row.value(QStringLiteral("productfieldproduct_id"));
        int valueId = row.value(QStringLiteral("productfieldvalue_id")).toInt();
        // Without a value id, as after updateValue(), a stored value of this field with the same
        // text is looked up and reused instead of adding a second one.
        if (valueId <= 0) {
            valueId = 0;
            QSqlQuery find;
            find.prepare(QStringLiteral("SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=:productfield_id AND value=:value LIMIT 1"));
            find.bindValue(QStringLiteral(":productfield_id"), fieldId.toInt());
            find.bindValue(QStringLiteral(":value"), ProductSql::text(value));
            // isActive() separates a query that failed from one that ran and found nothing; only
            // the first counts as an error.
            if (find.exec() && find.next())
                valueId = find.value(0).toInt();
            else if (!find.isActive())
                ok = false;
        }
        // An emptied text still needs a value row when a link exists. With link "12", value "" and
        // no stored empty value, a value with empty text is inserted and link 12 is then pointed
        // at it.
        if (valueId == 0 && (!value.isEmpty() || !link.isEmpty())) {
            QSqlQuery insert;
            insert.prepare(QStringLiteral("INSERT INTO productfieldvalues ( productfield_id, value, icon, created, createdby, modified, modifiedby, status) VALUES ( :productfield_id, :value, :icon, :created, :createdby, :modified, :modifiedby, 0)"));
            insert.bindValue(QStringLiteral(":productfield_id"), fieldId.toInt());
            insert.bindValue(QStringLiteral(":value"), ProductSql::text(value));
            insert.bindValue(QStringLiteral(":icon"), ProductSql::text(row.value(QStringLiteral("icon"))));
            insert.bindValue(QStringLiteral(":created"), now);
            insert.bindValue(QStringLiteral(":createdby"), user);
            insert.bindValue(QStringLiteral(":modified"), now);
            insert.bindValue(QStringLiteral(":modifiedby"), user);
            if (ProductSql::exec(insert))
                valueId = insert.lastInsertId().toInt();
            else
                ok = false;
        }
        // There is nothing to link: the row was empty, or its lookup or insert failed and has
        // already set the result to false.
        if (valueId == 0)
            continue;
        QSqlQuery write;
        if (link.isEmpty()) {
            write.prepare(QStringLiteral("INSERT INTO productfieldproducts (productfieldvalue_id, product_id, created, createdby, modified, modifiedby, status) VALUES (:productfieldvalue_id, :product_id, :created, :createdby, :modified, :modifiedby, 0)"));
            write.bindValue(QStringLiteral(":created"), now);
            write.bindValue(QStringLiteral(":createdby"), user);
        } else {
            write.prepare(QStringLiteral("UPDATE productfieldproducts SET productfieldvalue_id=:productfieldvalue_id, product_id=:product_id, modified=:modified, modifiedby=:modifiedby, status=0 WHERE productfieldproduct_id=:productfieldproduct_id"));
            write.bindValue(QStringLiteral(":productfieldproduct_id"), link.toInt());
        }
        write.bindValue(QStringLiteral(":productfieldvalue_id"), valueId);
        write.bindValue(QStringLiteral(":product_id"), m_product_id);
        write.bindValue(QStringLiteral(":modified"), now);
        write.bindValue(QStringLiteral(":modifiedby"), user);
        // An update that touches no row means the link is gone, which counts as a failure although
        // the statement itself ran.
        if (!ProductSql::exec(write) || (!link.isEmpty() && write.numRowsAffected() < 1))
            ok = false;
    }
    return ok;
}

// The text stays in force for later load() calls too, until another search replaces it; an empty
// text lists all fields.
void ProductCustomFieldsModel::search(const QString &text)
{
    m_search = text;
    load(m_product_id);
}

// Clearing the value id makes save() find or create a value by its text, and the icon goes because
// it belonged to the old value. The link stays: with value id 7 and link 12, updating to "Red"
// lets save() look up "Red" and, if that is value 9, point link 12 at 9.
void ProductCustomFieldsModel::updateValue(int row, const QString &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    auto &r = m_rows[row];
    r.insert(QStringLiteral("value"), value);
    r.insert(QStringLiteral("productfieldvalue_id"), QStringLiteral(""));
    r.insert(QStringLiteral("icon"), QStringLiteral(""));
    emit dataChanged(index(row, 0), index(row, 6));
}

// The counterpart of updateValue(): save() uses a positive id as it is and ignores the text. Value
// and icon are blanked because they described the old choice; load() reads those of the new one
// once it is saved.
void ProductCustomFieldsModel::updateProductfieldvalue_id(int row, const QString &productfieldvalue_id)
{
    if (row < 0 || row >= m_rows.size())
        return;
    auto &r = m_rows[row];
    r.insert(QStringLiteral("productfieldvalue_id"), productfieldvalue_id);
    r.insert(QStringLiteral("value"), QStringLiteral(""));
    r.insert(QStringLiteral("icon"), QStringLiteral(""));
    emit dataChanged(index(row, 0), index(row, 6));
}

void ProductCustomFieldsModel::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged(count);
}

// Keeps the rows but drops their link ids, so that save() inserts links for the new product
// instead of moving those of the previous one. Nothing is read from the database here; load() does
// that and sets the product id itself.
void ProductCustomFieldsModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
    for (auto &r : m_rows)
        r.insert(QStringLiteral("productfieldproduct_id"), QStringLiteral(""));
}
