#include "locationsquantitiestablemodel.h"

#include "app/appsettings.h"
#include "app/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

constexpr int kFirstRole = Qt::UserRole + 1; // 257

QVariantMap field(const QString &name, const QString &title)
{
    return QVariantMap{{QStringLiteral("field"), name}, {QStringLiteral("title"), title}};
}

// Variant ordering: invalid values first and equal to each other, numbers
// numerically, anything else as text without regard to case.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    if (Database::isNumeric(a) && Database::isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

LocationsQuantitiesTableModel::LocationsQuantitiesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roleList = {field("location", "Location"),
                  field("quantity", "Quantity"),
                  field("imagesmall", "Image"),
                  field("gtin", "GTIN"),
                  field("sku", "SKU"),
                  field("title", "Title"),
                  field("description", "Description"),
                  field("category", "Category"),
                  field("brand", "Brand"),
                  field("manufacturer", "Manufacturer"),
                  field("manufacturer_partno", "Manufacturer Part No."),
                  field("colour1", "Colour 1"),
                  field("colour2", "Colour 2"),
                  field("price", "Cost Price")};
    m_selectfields = QStringList{"p.product_id AS product_id", "p.gtin AS gtin", "p.sku AS sku", "p.title AS title",
                      "p.description AS description", "p.category_id AS category_id", "c.title AS category",
                      "p.brand_id AS brand_id", "b.title AS brand", "p.manufacturer_id AS manufacturer_id",
                      "m.title AS manufacturer", "p.manufacturer_partno AS manufacturer_partno",
                      "p.colour1 AS colour1", "p.colour2 AS colour2", "p.price AS price", "p.image AS image",
                      "p.created AS created", "uc.name AS createdby", "p.modified AS modified",
                      "um.name AS modifiedby"};
    m_joins = QStringList{"LEFT JOIN categories AS c ON p.category_id = c.category_id ",
               "LEFT JOIN brands AS b ON p.brand_id = b.brand_id ",
               "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id ",
               "LEFT JOIN users AS uc ON p.createdby=uc.user_id ",
               "LEFT JOIN users AS um ON p.modifiedby=um.user_id "};
    const char *fixedRoles[] = {"product_id", "gtin", "sku", "title", "description", "category_id", "category",
                                "brand_id", "brand", "manufacturer_id", "manufacturer", "manufacturer_partno",
                                "colour1", "colour2", "price", "formattedprice", "image", "created",
                                "createdby", "modified", "modifiedby"};
    int role = kFirstRole;
    for (const char *name : fixedRoles)
        m_roles.insert(role++, QByteArray(name));

    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery groups(db);
    if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (groups.next()) {
            const int n = groups.value(QStringLiteral("productpricegroup_id")).toInt();
            const QString name = QStringLiteral("pricegroup%1").arg(n);
            const QString alias = QStringLiteral("ppg%1").arg(n);
            m_roles.insert(role++, name.toLatin1());
            m_selectfields << QStringLiteral("%1.amount AS %2").arg(alias, name);
            m_joins << QStringLiteral("LEFT JOIN productprices AS %1 ON p.product_id=%1.product_id AND "
                                      "%1.productpricegroup_id=%2 ")
                           .arg(alias)
                           .arg(n);
            m_roleList << field(name, groups.value(QStringLiteral("title")).toString());
            m_pricegroupcurrencies.insert(n, groups.value(QStringLiteral("currency_code")));
        }
    }
    QSqlQuery fields(db);
    if (fields.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
        while (fields.next()) {
            const int n = fields.value(QStringLiteral("productfield_id")).toInt();
            const QString name = QStringLiteral("productfield%1").arg(n);
            const QString pfp = QStringLiteral("pfp%1").arg(n);
            const QString pfv = QStringLiteral("pfv%1").arg(n);
            m_roles.insert(role++, name.toLatin1());
            m_selectfields << QStringLiteral("%1.value AS %2").arg(pfv, name);
            m_joins << QStringLiteral("LEFT JOIN productfieldproducts AS %1 ON %1.product_id=p.product_id AND "
                                      "%1.status=0 AND %1.productfieldvalue_id IN (SELECT productfieldvalue_id FROM "
                                      "productfieldvalues WHERE productfield_id=%2) LEFT JOIN productfieldvalues AS "
                                      "%3 ON %3.productfieldvalue_id = %1.productfieldvalue_id ")
                           .arg(pfp)
                           .arg(n)
                           .arg(pfv);
            m_roleList << field(name, fields.value(QStringLiteral("title")).toString());
        }
    }
    m_roleList << field("created", "Created") << field("createdby", "Created By") << field("modified", "Modified")
               << field("modifiedby", "Modified By");
    m_roles.insert(role++, QByteArrayLiteral("imagesmall"));
    m_roles.insert(role++, QByteArrayLiteral("quantity"));
    m_roles.insert(role++, QByteArrayLiteral("location"));

    QSqlQuery client(db);
    if (client.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && client.next())
        m_currencycode = RavelHelper::currencyLocale(client.value(0)).toString();
    m_currencylocale = m_currencycode.isEmpty() ? QLocale::c() : QLocale(m_currencycode);

    connect(this, &LocationsQuantitiesTableModel::sortRoleChanged, this, &LocationsQuantitiesTableModel::refresh);
    connect(this, &LocationsQuantitiesTableModel::sortOrderChanged, this, &LocationsQuantitiesTableModel::refresh);
}

// ---- model interface ----

int LocationsQuantitiesTableModel::rowCount(const QModelIndex &) const
{
    return m_indexlist.size();
}

int LocationsQuantitiesTableModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

bool LocationsQuantitiesTableModel::insertRows(int row, int count, const QModelIndex &)
{
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

QHash<int, QByteArray> LocationsQuantitiesTableModel::roleNames() const
{
    return m_roles;
}

QVariant LocationsQuantitiesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int product_id = m_indexlist.at(index.row());
    const QByteArray name = m_roles.value(role);
    const auto it = m_data.constFind(product_id);
    if (name == "product_id")
        return product_id;
    if (it == m_data.constEnd())
        return QVariant();
    const Record &record = it.value();
    if (name == "formattedprice" || name == "price")
        return m_currencylocale.toCurrencyString(record.value(QStringLiteral("price")).toDouble());
    if (name == "image")
        return RavelHelper::getImage(record.value(QStringLiteral("image")));
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(record.value(QStringLiteral("image")));
    if (name.startsWith("pricegroup")) {
        const int n = name.mid(10).toInt();
        const QLocale locale(RavelHelper::currencyLocale(m_pricegroupcurrencies.value(n)).toString());
        return locale.toCurrencyString(record.value(QString::fromLatin1(name)).toDouble());
    }
    const QString key = QString::fromLatin1(name);
    return record.contains(key) ? record.value(key) : QVariant();
}

int LocationsQuantitiesTableModel::getProduct_id(int index)
{
    return index >= 0 && index < m_indexlist.size() ? m_indexlist.at(index) : 0;
}

// ---- helpers ----

QString LocationsQuantitiesTableModel::selectList() const
{
    return m_selectfields.join(QStringLiteral(", "));
}

QString LocationsQuantitiesTableModel::joinList() const
{
    return m_joins.join(QString());
}

LocationsQuantitiesTableModel::Record LocationsQuantitiesTableModel::fillRecord(const QSqlQuery &q) const
{
    Record record;
    const QSqlRecord rec = q.record();
    for (const QVariant &entry : m_roleList) {
        const QString f = entry.toMap().value(QStringLiteral("field")).toString();
        if (f == QLatin1String("imagesmall")) {
            record.insert(QStringLiteral("image"), q.value(QStringLiteral("image")));
        } else {
            const int col = rec.indexOf(f);
            record.insert(f, col >= 0 ? q.value(col) : QVariant());
        }
    }
    return record;
}

// Appends a row per result row of a product statement (origquantity 0).
void LocationsQuantitiesTableModel::addRowsFrom(QSqlQuery &q)
{
    while (q.next()) {
        const int product_id = q.value(QStringLiteral("product_id")).toInt();
        beginInsertRows(QModelIndex(), rowCount(), rowCount());
        Record record = fillRecord(q);
        record.insert(QStringLiteral("origquantity"), 0);
        m_data.insert(product_id, record);
        m_indexlist.append(product_id);
        endInsertRows();
    }
}

void LocationsQuantitiesTableModel::announceRowChanged(int product_id)
{
    const int row = m_indexlist.indexOf(product_id);
    if (row >= 0)
        emit dataChanged(index(row, 1), index(row, 1));
}

void LocationsQuantitiesTableModel::recount()
{
    int total = 0;
    for (const Record &r : qAsConst(m_data))
        total += r.value(QStringLiteral("quantity")).toInt();
    setProducts(rowCount());
    setTotalquantity(total);
}

// ---- visible rows ----

void LocationsQuantitiesTableModel::refresh()
{
    beginResetModel();
    m_indexlist.clear();
    if ((m_filtermap.isEmpty() || !m_filterlist.isEmpty()) && (m_search.isEmpty() || !m_searchlist.isEmpty())) {
        // Equal values keep descending product id before the final reversal.
        QList<int> ids = m_data.keys();
        std::reverse(ids.begin(), ids.end());
        const QString key = QString::fromLatin1(m_sortRole);
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
            const Record &ra = m_data[a];
            const Record &rb = m_data[b];
            return compareValues(ra.value(key), rb.value(key)) < 0;
        });
        for (int id : qAsConst(ids)) {
            if (m_data.value(id).value(QStringLiteral("quantity")).toInt() == 0)
                continue;
            if (!m_filterlist.isEmpty() && !m_filterlist.contains(id))
                continue;
            if (!m_searchlist.isEmpty() && !m_searchlist.contains(id))
                continue;
            m_indexlist.append(id);
        }
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(m_indexlist.begin(), m_indexlist.end());
    }
    endResetModel();
    recount();
}

void LocationsQuantitiesTableModel::changeFilter(const QString &filter)
{
    m_filterlist.clear();
    if (!filter.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database());
        if (q.prepare(filter) && q.exec()) {
            while (q.next()) {
                const int id = q.value(QStringLiteral("product_id")).toInt();
                if (m_data.contains(id))
                    m_filterlist.append(id);
            }
        }
    }
    refresh();
}

// The product-filter statement of a filter map, without a row limit.
QString LocationsQuantitiesTableModel::productFilterStatement(const QVariantMap &filtermap)
{
    return RavelHelper::productFilterQuery(filtermap, 0);
}

void LocationsQuantitiesTableModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(search);
    m_searchlist.clear();
    if (!search.isEmpty()) {
        const QStringList words = search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            bool all = true;
            for (const QString &word : words) {
                bool found = false;
                for (auto f = it.value().constBegin(); f != it.value().constEnd() && !found; ++f) {
                    if (f.key() == QLatin1String("image") || f.key() == QLatin1String("imagesmall"))
                        continue;
                    found = f.value().toString().contains(word, Qt::CaseInsensitive);
                }
                if (!found) {
                    all = false;
                    break;
                }
            }
            if (all)
                m_searchlist.append(it.key());
        }
    }
    refresh();
}

void LocationsQuantitiesTableModel::clearQuantities()
{
    beginResetModel();
    m_indexlist.clear();
    m_searchlist.clear();
    m_filterlist.clear();
    m_data.clear();
    m_addedepcs.clear();
    setProducts(0);
    setTotalquantity(0);
    endResetModel();
}

// ---- loading and editing ----

void LocationsQuantitiesTableModel::load(int quantity_id)
{
    qDebug() << "LocationsQuantitiesTableModel loading";
    clearQuantities();
    m_quantity_id = quantity_id;
    beginResetModel();
    int total = 0;
    QSqlDatabase db = QSqlDatabase::database();
    // One row per product: the set's count is summed before the product's
    // joins, which can repeat a product once per price row or field value.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1, qp.total AS quantity FROM (SELECT product_id, SUM(total) AS total FROM "
                             "quantityproducts WHERE quantity_id=:quantity_id AND total != 0 GROUP BY product_id) AS qp "
                             "LEFT JOIN products AS p ON p.product_id=qp.product_id %2 GROUP BY qp.product_id")
                  .arg(selectList(), joinList()));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec()) {
        while (q.next()) {
            const int quantity = q.value(QStringLiteral("quantity")).toInt();
            total += quantity;
            const int product_id = q.value(QStringLiteral("product_id")).toInt();
            auto it = m_data.find(product_id);
            if (it != m_data.end()) {
                // Set rows whose product is missing all come back as product 0.
                it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + quantity);
                announceRowChanged(product_id);
            } else {
                Record record = fillRecord(q);
                record.insert(QStringLiteral("origquantity"), quantity);
                m_data.insert(product_id, record);
                m_indexlist.append(product_id);
            }
        }
    }
    endResetModel();
    QSqlQuery tags(db);
    tags.prepare(QStringLiteral("SELECT t.epc FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON "
                                "qt.productinstance_id = pi.productinstance_id LEFT JOIN transponders AS t ON "
                                "pi.transponder_id=t.transponder_id WHERE qt.quantity_id=:quantity_id AND qt.status=0"));
    tags.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (tags.exec())
        while (tags.next())
            m_addedepcs.append(tags.value(0).toString());
    m_addedepcs.removeDuplicates();
    setProducts(rowCount());
    setTotalquantity(total);
}

void LocationsQuantitiesTableModel::increaseQuantity(int product_id)
{
    if (product_id == 0) {
        qDebug() << "LocationsQuantitiesTableModel::increaseQuantity invalid product_id";
        return;
    }
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + 1);
        announceRowChanged(product_id);
    } else {
        const QString sql = QStringLiteral("SELECT %1, 1 AS quantity FROM products AS p %2 WHERE p.product_id='%3' "
                                           "AND p.status=0 GROUP BY p.product_id")
                                .arg(selectList(), joinList())
                                .arg(product_id);
        qDebug() << "QUERY: " << sql;
        QSqlQuery q(QSqlDatabase::database());
        if (q.exec(sql))
            addRowsFrom(q);
    }
    recount();
}

void LocationsQuantitiesTableModel::setQuantity(int product_id, int quantity)
{
    if (product_id == 0) {
        qDebug() << "LocationsQuantitiesTableModel::setQuantity invalid product_id";
        return;
    }
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        it.value().insert(QStringLiteral("quantity"), quantity);
        announceRowChanged(product_id);
    } else {
        const QString sql = QStringLiteral("SELECT %1, %2 AS quantity FROM products AS p %3 WHERE p.product_id='%4' "
                                           "AND p.status=0 GROUP BY p.product_id")
                                .arg(selectList())
                                .arg(quantity)
                                .arg(joinList())
                                .arg(product_id);
        qDebug() << "QUERY: " << sql;
        QSqlQuery q(QSqlDatabase::database());
        if (q.exec(sql))
            addRowsFrom(q);
    }
    recount();
}

void LocationsQuantitiesTableModel::decreaseQuantity(int product_id)
{
    qDebug() << "LocationsQuantitiesTableModel::decreaseQuantity: " << product_id;
    auto it = m_data.find(product_id);
    if (it == m_data.end())
        return;
    const int quantity = qMax(0, it.value().value(QStringLiteral("quantity")).toInt() - 1);
    it.value().insert(QStringLiteral("quantity"), quantity);
    if (quantity > 0) {
        qDebug() << "quan>0: " << quantity;
        announceRowChanged(product_id);
    } else {
        qDebug() << "Removing row";
        const int row = m_indexlist.indexOf(product_id);
        if (row >= 0) {
            beginRemoveRows(QModelIndex(), row, row);
            m_indexlist.removeAt(row);
            endRemoveRows();
        }
    }
    qDebug() << "Recounting";
    recount();
}

void LocationsQuantitiesTableModel::loadFromEpc(QString)
{
}

// ---- tags ----

void LocationsQuantitiesTableModel::addTags(QStringList epcs)
{
    qDebug() << "LocationsQuantitiesTableModel::addTags called, epc.count: " << epcs.size();
    QStringList batch;
    for (const QString &epc : qAsConst(epcs))
        if (!m_addedepcs.contains(epc))
            batch.append(epc);
    batch.removeDuplicates();
    qDebug() << "After clean, epc.count: " << batch.size();
    if (batch.isEmpty())
        return;
    // Tags are counted once each, however often the product's joins repeat it.
    const QString sql = QStringLiteral("SELECT %1, COUNT(DISTINCT t.transponder_id) AS quantity FROM transponders AS t "
                                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                       "LEFT JOIN products AS p ON p.product_id=pi.product_id %2 WHERE t.epc IN (%3) "
                                       "AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(selectList(), joinList(), StockSql::epcInList(batch, "LocationsQuantitiesTableModel::addTags"));
    qDebug() << "QUERY: " << sql;
    m_addedepcs.append(batch);
    m_addedepcs.removeDuplicates();
    qDebug() << "After added, m_addedepcs.count: " << m_addedepcs.size();
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(sql)) {
        qDebug() << "LocationsQuantitiesTableModel: addTags Query failed" << sql << q.lastError().text();
    } else {
        while (q.next()) {
            qDebug() << "Inside query while";
            const int product_id = q.value(QStringLiteral("product_id")).toInt();
            const int n = q.value(QStringLiteral("quantity")).toInt();
            auto it = m_data.find(product_id);
            if (it != m_data.end()) {
                qDebug() << "m_indexlist contained product_id: " << product_id;
                it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + n);
                announceRowChanged(product_id);
            } else {
                qDebug() << "m_indexlist did not contain product_id: " << product_id;
                beginInsertRows(QModelIndex(), rowCount(), rowCount());
                Record record = fillRecord(q);
                record.insert(QStringLiteral("origquantity"), 0);
                m_data.insert(product_id, record);
                m_indexlist.append(product_id);
                endInsertRows();
            }
        }
    }
    recount();
    qDebug() << "END addTags m_totalquantity: " << m_totalquantity;
    qDebug() << "END addTags m_addedepcs: " << m_addedepcs.size();
}

void LocationsQuantitiesTableModel::removeTags(QStringList epcs)
{
    qDebug() << "LocationsQuantitiesTableModel::removeTags called, epc.count: " << epcs.size();
    QStringList found;
    for (const QString &epc : qAsConst(epcs)) {
        if (m_addedepcs.contains(epc)) {
            qDebug() << "REMOVING: " << epc << " - FOUND";
            found.append(epc);
            m_addedepcs.removeAll(epc);
        } else {
            qDebug() << "REMOVING: " << epc << " - MISSING";
        }
    }
    if (found.isEmpty()) {
        qDebug() << "the temp list is currently empty so no need to continue";
        return;
    }
    const QString sql = QStringLiteral("SELECT p.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM transponders AS t "
                                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                       "LEFT JOIN products AS p ON p.product_id=pi.product_id WHERE t.epc IN (%1) "
                                       "AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(StockSql::epcInList(found, "LocationsQuantitiesTableModel::removeTags"));
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(sql)) {
        while (q.next()) {
            const int product_id = q.value(0).toInt();
            const int n = q.value(1).toInt();
            auto it = m_data.find(product_id);
            if (it == m_data.end())
                continue;
            qDebug() << "REMOVING QUANTITY: " << n << " from product: " << product_id;
            it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() - n);
            announceRowChanged(product_id);
        }
    }
    recount();
}

void LocationsQuantitiesTableModel::setRemovestockvalues(QStringList removestockvalues)
{
    qDebug() << "LocationsQuantitiesTableModel::setRemovestockvalues called";
    if (m_removestockvalues == removestockvalues)
        return;
    m_removestockvalues = removestockvalues;
    emit removestockvaluesChanged(removestockvalues);
    clearQuantities();
    const QString sql =
        QStringLiteral("SELECT %1, COUNT(DISTINCT d.transponder_id) AS quantity, d.location AS location FROM "
                       "(SELECT l.location_id, l.title AS location, pi.product_id, t.transponder_id FROM transponders AS t "
                       "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                       "LEFT JOIN quantitytags AS qt ON qt.productinstance_id=pi.productinstance_id "
                       "LEFT JOIN locations AS l ON qt.quantity_id=l.quantity_id "
                       "WHERE t.epc IN (%2) AND t.status=0 AND pi.status=0 AND l.status=0) AS d "
                       "LEFT JOIN products AS p ON d.product_id=p.product_id %3 "
                       "GROUP BY d.location_id, d.product_id ORDER BY d.location_id")
            .arg(selectList(),
                 StockSql::epcInList(removestockvalues, "LocationsQuantitiesTableModel::setRemovestockvalues"),
                 joinList());
    qDebug() << "LocationsQuantitiesTableModel::setRemovestockvalues querystring: " << sql;
    QSqlQuery q(QSqlDatabase::database());
    if (q.prepare(sql) && q.exec()) {
        while (q.next()) {
            qDebug() << "NEW ROW" << q.record();
            const int product_id = q.value(QStringLiteral("product_id")).toInt();
            Record record;
            for (const QVariant &entry : qAsConst(m_roleList)) {
                qDebug() << "NEW COL";
                const QString f = entry.toMap().value(QStringLiteral("field")).toString();
                if (f == QLatin1String("imagesmall")) {
                    record.insert(QStringLiteral("image"), q.value(QStringLiteral("image")));
                } else {
                    qDebug() << "rlmap[field].toString(): " << f;
                    record.insert(f, q.value(f));
                }
            }
            m_data.insert(product_id, record);
            m_indexlist.append(product_id);
        }
    }
    refresh();
}

// ---- setters ----

void LocationsQuantitiesTableModel::setProducts(int products)
{
    if (m_products == products)
        return;
    m_products = products;
    emit productsChanged(products);
}

void LocationsQuantitiesTableModel::setTotalquantity(int totalquantity)
{
    if (m_totalquantity == totalquantity)
        return;
    m_totalquantity = totalquantity;
    emit totalquantityChanged(totalquantity);
}

void LocationsQuantitiesTableModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    emit quantity_idChanged(quantity_id);
    if (m_autoload)
        load(quantity_id);
}

void LocationsQuantitiesTableModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    if (autoload)
        load(m_quantity_id);
}

void LocationsQuantitiesTableModel::setSortRole(QByteArray sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    emit sortRoleChanged(sortRole);
}

void LocationsQuantitiesTableModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged(sortOrder);
}

void LocationsQuantitiesTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    changeFilter(productFilterStatement(filtermap));
}

void LocationsQuantitiesTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(location_id);
}

void LocationsQuantitiesTableModel::setRemovestockconfirm(bool removestockconfirm)
{
    if (m_removestockconfirm == removestockconfirm)
        return;
    m_removestockconfirm = removestockconfirm;
    emit removestockconfirmChanged(removestockconfirm);
}
