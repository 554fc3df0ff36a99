#include "classificationmodels.h"
#include "app/core/ravelclock.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "models/products/productsql.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- BrandModel ----

BrandModel::BrandModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void BrandModel::load(int brand_id)
{
    m_brand_id = brand_id;
    m_title.clear();
    m_description.clear();
    m_bgimage.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM brands WHERE brand_id=:brand_id LIMIT 1"));
    query.bindValue(QStringLiteral(":brand_id"), brand_id);
    if (query.exec() && query.next()) {
        m_title = query.value(QStringLiteral("title")).toString();
        m_description = query.value(QStringLiteral("description")).toString();
        m_bgimage = query.value(QStringLiteral("bgimage")).toString();
    }
    qDebug() << "Brand Loaded";
    emit brand_idChanged();
    emit titleChanged();
    emit descriptionChanged();
    emit bgimageChanged();
}

void BrandModel::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("brands")).isEmpty())
        return;
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    QSqlQuery query;
    if (m_brand_id != 0) {
        query.prepare(QStringLiteral("UPDATE brands SET title=:title, description=:description, bgimage=:bgimage, modified=:modified, modifiedby=:modifiedby WHERE brand_id=:brand_id"));
        query.bindValue(QStringLiteral(":brand_id"), m_brand_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO brands (title, description, bgimage, created, createdby, modified, modifiedby, status) VALUES (:title, :description, :bgimage, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), ProductSql::text(m_title));
    query.bindValue(QStringLiteral(":description"), ProductSql::text(m_description));
    query.bindValue(QStringLiteral(":bgimage"), ProductSql::text(m_bgimage));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    const bool ok = ProductSql::exec(query);
    if (m_brand_id == 0)
        m_brand_id = ok ? query.lastInsertId().toInt() : 0;
    qDebug() << "Save Brand Attempted";
    emit brand_idChanged();
    emit titleChanged();
    emit descriptionChanged();
    emit bgimageChanged();
}

int BrandModel::getOrCreateId(const QString &title)
{
    return TitledRecordModel::getOrCreate(QStringLiteral("brands"), QStringLiteral("brand_id"), title);
}

// ---- category and manufacturer records ----

TitledRecordModel::TitledRecordModel(const char *table, const char *idColumn, const char *noun, QQuickItem *parent)
    : QQuickItem(parent)
    , m_table(QString::fromLatin1(table))
    , m_idColumn(QString::fromLatin1(idColumn))
    , m_noun(QString::fromLatin1(noun))
{
}

void TitledRecordModel::loadRow(int id)
{
    m_id = id;
    m_title.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=:%2 LIMIT 1").arg(m_table, m_idColumn));
    query.bindValue(QStringLiteral(":") + m_idColumn, id);
    if (query.exec() && query.next()) {
        m_title = query.value(QStringLiteral("title")).toString();
        m_created = ProductSql::utcTime(query.value(QStringLiteral("created")));
        m_createdby = query.value(QStringLiteral("createdby")).toString();
        m_modified = ProductSql::utcTime(query.value(QStringLiteral("modified")));
        m_modifiedby = query.value(QStringLiteral("modifiedby")).toString();
    }
    emitIdChanged();
    emit titleChanged();
    emit createdChanged();
    emit createdbyChanged();
    emit modifiedChanged();
    emit modifiedbyChanged();
}

void TitledRecordModel::saveRow()
{
    if (const QString refused = Permissions::writeRefusal(m_table); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a %1 title").arg(m_noun));
        return;
    }
    QSqlQuery count;
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE title=:title AND %2!=:%2").arg(m_table, m_idColumn));
    count.bindValue(QStringLiteral(":title"), m_title);
    count.bindValue(QStringLiteral(":") + m_idColumn, m_id);
    if (!ProductSql::exec(count) || !count.next()) {
        emit saveFailed(QStringLiteral("A database error occured while checking the %1 title").arg(m_noun));
        return;
    }
    if (count.value(0).toInt() != 0) {
        emit saveFailed(QStringLiteral("A %1 with this title already exists").arg(m_noun));
        return;
    }
    QSqlQuery query;
    if (m_id != 0) {
        query.prepare(QStringLiteral("UPDATE %1 SET title=:title, modified=:modified, modifiedby=:modifiedby WHERE %2=:%2").arg(m_table, m_idColumn));
        query.bindValue(QStringLiteral(":") + m_idColumn, m_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO %1 (title, created, createdby, modified, modifiedby, status) VALUES (:title, :created, :createdby, :modified, :modifiedby, 0)").arg(m_table));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), m_title);
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    if (!ProductSql::exec(query)) {
        emit saveFailed(Database::failureText(QStringLiteral("The %1 could not be saved").arg(m_noun)));
        return;
    }
    if (m_id != 0 && query.numRowsAffected() < 1) {
        emit saveFailed(QStringLiteral("The %1 could not be saved: it is no longer stored under this id").arg(m_noun));
        return;
    }
    if (m_id == 0)
        m_id = query.lastInsertId().toInt();
    emitIdChanged();
    emit titleChanged();
    emit saveSuccessful();
}

int TitledRecordModel::getOrCreate(const QString &table, const QString &idColumn, const QString &title)
{
    const QString now = ProductSql::now();
    QSqlQuery find;
    find.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE title=:title AND status=0 LIMIT 1").arg(idColumn, table));
    find.bindValue(QStringLiteral(":title"), ProductSql::text(title));
    if (find.exec() && find.next() && find.value(0).toInt() != 0)
        return find.value(0).toInt();
    const int user = SessionState::userId();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO %1 (title, created, createdby, modified, modifiedby, status) VALUES (:title, :created, :createdby, :modified, :modifiedby, 0)").arg(table));
    insert.bindValue(QStringLiteral(":title"), ProductSql::text(title));
    insert.bindValue(QStringLiteral(":created"), now);
    insert.bindValue(QStringLiteral(":createdby"), user);
    insert.bindValue(QStringLiteral(":modified"), now);
    insert.bindValue(QStringLiteral(":modifiedby"), user);
    if (!ProductSql::exec(insert))
        return 0;
    return insert.lastInsertId().toInt();
}

CategoryModel::CategoryModel(QQuickItem *parent)
    : TitledRecordModel("categories", "category_id", "category", parent)
{
}

int CategoryModel::getOrCreateId(const QString &title)
{
    return getOrCreate(QStringLiteral("categories"), QStringLiteral("category_id"), title);
}

ManufacturerModel::ManufacturerModel(QQuickItem *parent)
    : TitledRecordModel("manufacturers", "manufacturer_id", "manufacturer", parent)
{
}

int ManufacturerModel::getOrCreateId(const QString &title)
{
    return getOrCreate(QStringLiteral("manufacturers"), QStringLiteral("manufacturer_id"), title);
}

// ---- list models ----

TitleListModel::TitleListModel(const QString &table, const QString &idColumn, QObject *parent)
    : SqlListModel(parent)
    , m_select(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (SELECT %2 FROM products WHERE status=0 GROUP BY %2)").arg(table, idColumn))
{
    reset();
}

void TitleListModel::run(const QString &text, const QString &bound)
{
    m_queryText = text;
    QSqlQuery query;
    query.prepare(text);
    if (!bound.isNull())
        query.bindValue(QStringLiteral(":search"), bound);
    if (!query.exec())
        ProductSql::logFailure(query);
    setQuery(query);
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
}

void TitleListModel::reset()
{
    run(m_select + QStringLiteral(" ORDER BY title COLLATE NOCASE ASC"), QString());
}

void TitleListModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    run(m_select + QStringLiteral(" AND title LIKE :search ORDER BY title COLLATE NOCASE ASC"),
        QStringLiteral("%") + searchstring + QStringLiteral("%"));
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    if (role == Qt::UserRole)
        return QVariant();
    const int column = role - Qt::UserRole - 1;
    const QVariant value = SqlListModel::data(this->index(index.row(), column), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified")
        return RavelClock::localText(value);
    return value;
}

BrandsModel::BrandsModel(QObject *parent)
    : TitleListModel(QStringLiteral("brands"), QStringLiteral("brand_id"), parent)
{
}

CategoriesModel::CategoriesModel(QObject *parent)
    : TitleListModel(QStringLiteral("categories"), QStringLiteral("category_id"), parent)
{
}

ManufacturersModel::ManufacturersModel(QObject *parent)
    : TitleListModel(QStringLiteral("manufacturers"), QStringLiteral("manufacturer_id"), parent)
{
}

// ---- EditableCategoriesModel ----

EditableCategoriesModel::EditableCategoriesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    load();
}

int EditableCategoriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int EditableCategoriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> EditableCategoriesModel::roleNames() const
{
    return {{Qt::UserRole + 1, "category_id"}, {Qt::UserRole + 2, "title"}};
}

QVariant EditableCategoriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QByteArray key = roleNames().value(role);
    if (key.isEmpty())
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(key));
}

QVariantMap EditableCategoriesModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QVariantMap();
    return m_rows.at(index);
}

void EditableCategoriesModel::load()
{
    qDebug() << "EditableCategoriesModel::load start";
    QList<QVariantMap> rows;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT category_id, title FROM categories WHERE status=0 ORDER BY title"))) {
        while (query.next())
            rows.append(QVariantMap{{QStringLiteral("category_id"), query.value(0)}, {QStringLiteral("title"), query.value(1)}});
    } else {
        ProductSql::logFailure(query);
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
    qDebug() << "EditableCategoriesModel::load complete";
}

void EditableCategoriesModel::append(const QVariant &title)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(QVariantMap{{QStringLiteral("category_id"), 0}, {QStringLiteral("title"), title}});
    endInsertRows();
}
