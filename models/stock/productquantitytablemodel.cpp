// The product quantity table: columns and roles, data(), the visible rows
// with their sort, search and product filter, the setters, and the proxy of
// changed rows.

#include "productquantitytablemodel.h"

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

ProductQuantityTableModel::ProductQuantityTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roleList = {field("quantity", "Quantity"),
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
                                 "p.description AS description", "p.category_id AS category_id",
                                 "c.title AS category", "p.brand_id AS brand_id", "b.title AS brand",
                                 "p.manufacturer_id AS manufacturer_id", "m.title AS manufacturer",
                                 "p.manufacturer_partno AS manufacturer_partno", "p.colour1 AS colour1",
                                 "p.colour2 AS colour2", "p.price AS price", "p.image AS image",
                                 "p.created AS created", "uc.name AS createdby", "p.modified AS modified",
                                 "um.name AS modifiedby", "IFNULL(ins.total,0) AS instock"};
    // The in-stock join sums per product, so it never repeats a product.
    m_joins = QStringList{"LEFT JOIN categories AS c ON p.category_id = c.category_id ",
                          "LEFT JOIN brands AS b ON p.brand_id = b.brand_id ",
                          "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id ",
                          "LEFT JOIN users AS uc ON p.createdby=uc.user_id ",
                          "LEFT JOIN users AS um ON p.modifiedby=um.user_id ",
                          QStringLiteral("LEFT JOIN (SELECT SUM(total) AS total, product_id FROM quantityproducts WHERE "
                                         "quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=%1 LIMIT 1) "
                                         "GROUP BY product_id) AS ins ON p.product_id = ins.product_id ")
                              .arg(AppSettings::currentLocationId())};
    const char *fixedRoles[] = {"product_id", "gtin", "sku", "title", "description", "category_id", "category",
                                "brand_id", "brand", "manufacturer_id", "manufacturer", "manufacturer_partno",
                                "colour1", "colour2", "price", "formattedprice", "image", "created",
                                "createdby", "modified", "modifiedby"};
    int role = kFirstRole;
    for (const char *name : fixedRoles)
        m_roles.insert(role++, QByteArray(name));
    m_pricefields = QStringList{QStringLiteral("price")};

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
            m_pricefields << name;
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
               << field("modifiedby", "Modified By") << field("instock", "In Stock");
    for (const char *name : {"instock", "imagesmall", "quantity", "origquantity", "desiredquantity"})
        m_roles.insert(role++, QByteArray(name));
    // A record keeps each field under its own name; the image column
    // stands for the "imagesmall" entry.
    for (const QVariant &entry : qAsConst(m_roleList)) {
        const QString f = entry.toMap().value(QStringLiteral("field")).toString();
        m_recordcolumns << (f == QLatin1String("imagesmall") ? QStringLiteral("image") : f);
    }

    clearEpcs();

    QSqlQuery client(db);
    if (client.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && client.next())
        m_currencycode = RavelHelper::currencyLocale(client.value(0)).toString();
    m_currencylocale = m_currencycode.isEmpty() ? QLocale::c() : QLocale(m_currencycode);

    connect(this, &ProductQuantityTableModel::sortRoleChanged, this, &ProductQuantityTableModel::refresh);
    connect(this, &ProductQuantityTableModel::sortOrderChanged, this, &ProductQuantityTableModel::refresh);
    connect(this, &ProductQuantityTableModel::desiredproductsChanged, this, &ProductQuantityTableModel::refresh);
}

// ---- model interface ----

int ProductQuantityTableModel::rowCount(const QModelIndex &) const
{
    return m_indexlist.size();
}

int ProductQuantityTableModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

bool ProductQuantityTableModel::insertRows(int row, int count, const QModelIndex &)
{
    if (count <= 0)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

QHash<int, QByteArray> ProductQuantityTableModel::roleNames() const
{
    return m_roles;
}

QVariant ProductQuantityTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int id = m_indexlist.at(index.row());
    const QByteArray name = m_roles.value(role);
    if (name == "product_id")
        return id;
    const auto it = m_data.constFind(id);
    const Record empty;
    const Record &record = it == m_data.constEnd() ? empty : it.value();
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
    if (name == "quantity" && m_agerestricted)
        return QStringLiteral("%1 of %2")
            .arg(m_agecounts.value(id, 0))
            .arg(record.value(QStringLiteral("quantity")).toInt());
    if (name.isEmpty())
        return QVariant();
    return record.value(QString::fromLatin1(name));
}

int ProductQuantityTableModel::getProduct_id(int index)
{
    return index >= 0 && index < m_indexlist.size() ? m_indexlist.at(index) : 0;
}

int ProductQuantityTableModel::getQuantity(int product_id)
{
    const auto it = m_data.constFind(product_id);
    return it == m_data.constEnd() ? 0 : it.value().value(QStringLiteral("quantity")).toInt();
}

QStringList ProductQuantityTableModel::getTags()
{
    return m_addedepcs;
}

// ---- helpers ----

QString ProductQuantityTableModel::selectList() const
{
    return m_selectfields.join(QStringLiteral(", "));
}

QString ProductQuantityTableModel::joinList() const
{
    return m_joins.join(QString());
}

ProductQuantityTableModel::Record ProductQuantityTableModel::fillRecord(const QSqlQuery &q) const
{
    Record record;
    record.reserve(m_recordcolumns.size() + 2);
    const QSqlRecord rec = q.record();
    for (const QString &column : m_recordcolumns) {
        const int col = rec.indexOf(column);
        record.insert(column, col >= 0 ? q.value(col) : QVariant());
    }
    return record;
}

void ProductQuantityTableModel::announceRowChanged(int product_id)
{
    const int row = m_indexlist.indexOf(product_id);
    if (row < 0)
        return;
    const QModelIndex at = index(row, 1);
    emit dataChanged(at, at);
}

void ProductQuantityTableModel::appendEpcs(const QStringList &epcs)
{
    for (const QString &epc : epcs) {
        if (m_addedset.contains(epc))
            continue;
        m_addedset.insert(epc);
        m_addedepcs.append(epc);
    }
}

bool ProductQuantityTableModel::takeEpc(const QString &epc)
{
    if (!m_addedset.remove(epc))
        return false;
    m_addedepcs.removeAll(epc);
    return true;
}

void ProductQuantityTableModel::clearEpcs()
{
    m_addedepcs.clear();
    m_addedset.clear();
}

// ---- visible rows ----

void ProductQuantityTableModel::refresh()
{
    beginResetModel();
    m_indexlist.clear();

    QSet<int> desired;
    for (const QVariant &entry : qAsConst(m_desiredproducts)) {
        const QVariantMap map = entry.toMap();
        const int product_id = map.value(QStringLiteral("product_id")).toInt();
        desired.insert(product_id);
        m_data[product_id].insert(QStringLiteral("desiredquantity"), map.value(QStringLiteral("quantity")));
    }

    const bool none = (!m_filtermap.isEmpty() && m_filterlist.isEmpty()) || (!m_search.isEmpty() && m_searchlist.isEmpty());
    if (!none) {
        const QSet<int> searchset(m_searchlist.cbegin(), m_searchlist.cend());
        const QSet<int> filterset(m_filterlist.cbegin(), m_filterlist.cend());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            const int id = it.key();
            if (it.value().value(QStringLiteral("quantity")).toInt() == 0 && m_quantity_id != -3)
                continue;
            if (m_agerestricted && !m_agecounts.contains(id))
                continue;
            if (!searchset.isEmpty() && !searchset.contains(id))
                continue;
            if (!filterset.isEmpty() && !filterset.contains(id))
                continue;
            if (!m_desiredproducts.isEmpty() && !desired.contains(id))
                continue;
            m_indexlist.append(id);
        }
        // Ascending by the sort field; among equal values the higher id first.
        std::reverse(m_indexlist.begin(), m_indexlist.end());
        const QString key = QString::fromUtf8(m_sortRole);
        std::stable_sort(m_indexlist.begin(), m_indexlist.end(), [&](int a, int b) {
            return compareValues(m_data.value(a).value(key), m_data.value(b).value(key)) < 0;
        });
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(m_indexlist.begin(), m_indexlist.end());
    }
    endResetModel();

    int filtered = 0;
    for (int id : qAsConst(m_indexlist))
        filtered += m_agerestricted ? m_agecounts.value(id, 0)
                                    : m_data.value(id).value(QStringLiteral("quantity")).toInt();
    setTotalfilteredquantity(filtered);
}

void ProductQuantityTableModel::setSearch(QString search)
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

void ProductQuantityTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(filtermap);
    m_agecounts.clear();
    m_agerestricted = false;

    const QString younger1 = QStringLiteral("stockyoungerdays"), younger2 = QStringLiteral("stockyoungerdate");
    const QString older1 = QStringLiteral("stockolderdays"), older2 = QStringLiteral("stockolderdate");
    if (filtermap.contains(younger1) || filtermap.contains(younger2) || filtermap.contains(older1)
        || filtermap.contains(older2)) {
        qDebug() << "setFiltermap found date restriction";
        m_agerestricted = true;
        QDate fromdate = QDate::currentDate();
        QDate todate = fromdate;
        const bool younger = filtermap.contains(younger1) || filtermap.contains(younger2);
        const bool older = filtermap.contains(older1) || filtermap.contains(older2);
        if (filtermap.contains(younger1)) {
            qDebug() << "setFiltermap found stockyoungerdays restriction";
            fromdate = QDate::currentDate().addDays(-filtermap.value(younger1).toInt());
        } else if (filtermap.contains(younger2)) {
            qDebug() << "setFiltermap found stockyoungerdate restriction";
            fromdate = filtermap.value(younger2).toDate();
        }
        if (younger)
            qDebug() << "setFiltermap new fromdate: " << fromdate;
        if (filtermap.contains(older1)) {
            qDebug() << "setFiltermap found stockolderdays restriction";
            todate = QDate::currentDate().addDays(-filtermap.value(older1).toInt());
        } else if (filtermap.contains(older2)) {
            qDebug() << "setFiltermap found stockolderdate restriction";
            todate = filtermap.value(older2).toDate();
        }
        if (older)
            qDebug() << "setFiltermap new todate: " << todate;

        QString sql = QStringLiteral("SELECT pi.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM "
                                     "transponders AS t LEFT JOIN productinstances AS pi ON "
                                     "t.transponder_id=pi.transponder_id WHERE t.epc IN (%1) AND t.status=0 AND "
                                     "pi.status=0 ")
                          .arg(StockSql::epcInList(m_addedepcs, "ProductQuantityTableModel::setFiltermap"));
        if (younger)
            sql += QLatin1String("AND t.created>=:fromdate ");
        if (older)
            sql += QLatin1String("AND t.created<=:todate ");
        sql += QLatin1String("GROUP BY product_id");
        qDebug() << sql.left(500);
        QSqlQuery q(QSqlDatabase::database());
        if (q.prepare(sql)) {
            if (younger) {
                qDebug() << "querystring fromdate: " << fromdate;
                q.bindValue(QStringLiteral(":fromdate"), fromdate.toString(Qt::ISODate));
            }
            if (older) {
                qDebug() << "querystring todate: " << todate;
                q.bindValue(QStringLiteral(":todate"), todate.toString(Qt::ISODate));
            }
            if (q.exec())
                while (q.next())
                    m_agecounts.insert(q.value(0).toInt(), q.value(1).toInt());
        }
    }
    changeFilter(RavelHelper::productFilterQuery(filtermap, 0));
}

void ProductQuantityTableModel::changeFilter(const QString &filter)
{
    m_filterlist.clear();
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(filter)) {
        while (q.next()) {
            const int product_id = q.value(QStringLiteral("product_id")).toInt();
            if (m_data.contains(product_id))
                m_filterlist.append(product_id);
        }
    }
    refresh();
}

void ProductQuantityTableModel::showChanges()
{
    m_filterlist.clear();
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        if (it.value().value(QStringLiteral("origquantity")).toInt() != it.value().value(QStringLiteral("quantity")).toInt())
            m_filterlist.append(it.key());
    refresh();
}

void ProductQuantityTableModel::clearQuantities()
{
    beginResetModel();
    m_indexlist.clear();
    m_searchlist.clear();
    m_filterlist.clear();
    m_data.clear();
    clearEpcs();
    endResetModel();
    setProducts(0);
    setTotalquantity(0);
    setTotalorigquantity(0);
    setTotalfilteredquantity(0);
}

// ---- setters ----

void ProductQuantityTableModel::setProducts(int products)
{
    if (m_products == products)
        return;
    m_products = products;
    emit productsChanged(products);
}

void ProductQuantityTableModel::setTotalquantity(int totalquantity)
{
    if (m_totalquantity == totalquantity)
        return;
    m_totalquantity = totalquantity;
    emit totalquantityChanged(totalquantity);
}

void ProductQuantityTableModel::setTotalorigquantity(int totalorigquantity)
{
    if (m_totalorigquantity == totalorigquantity)
        return;
    m_totalorigquantity = totalorigquantity;
    emit totalorigquantityChanged(totalorigquantity);
}

void ProductQuantityTableModel::setTotalfilteredquantity(int totalfilteredquantity)
{
    if (m_totalfilteredquantity == totalfilteredquantity)
        return;
    m_totalfilteredquantity = totalfilteredquantity;
    emit totalfilteredquantityChanged(totalfilteredquantity);
}

void ProductQuantityTableModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    emit quantity_idChanged(quantity_id);
    if (m_autoload)
        load(quantity_id);
}

void ProductQuantityTableModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    if (autoload)
        load(m_quantity_id);
}

void ProductQuantityTableModel::setSortRole(QByteArray sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    emit sortRoleChanged(sortRole);
}

void ProductQuantityTableModel::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged(sortOrder);
}

void ProductQuantityTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(location_id);
}

void ProductQuantityTableModel::setRemovestockconfirm(bool removestockconfirm)
{
    if (m_removestockconfirm == removestockconfirm)
        return;
    m_removestockconfirm = removestockconfirm;
    emit removestockconfirmChanged(removestockconfirm);
}

void ProductQuantityTableModel::setRemoveplanogramconfirm(bool removeplanogramconfirm)
{
    if (m_removeplanogramconfirm == removeplanogramconfirm)
        return;
    m_removeplanogramconfirm = removeplanogramconfirm;
    emit removeplanogramconfirmChanged(removeplanogramconfirm);
}

void ProductQuantityTableModel::setRemovestockvalues(QStringList removestockvalues)
{
    if (m_removestockvalues == removestockvalues)
        return;
    m_removestockvalues = removestockvalues;
    emit removestockvaluesChanged(removestockvalues);
}

void ProductQuantityTableModel::setRemoveplanogramvalues(QStringList removeplanogramvalues)
{
    if (m_removeplanogramvalues == removeplanogramvalues)
        return;
    m_removeplanogramvalues = removeplanogramvalues;
    emit removeplanogramvaluesChanged(removeplanogramvalues);
}

void ProductQuantityTableModel::setUntagcause(int untagcause)
{
    if (m_untagcause == untagcause)
        return;
    m_untagcause = untagcause;
    emit untagcauseChanged(untagcause);
}

void ProductQuantityTableModel::setQuantityvalue(QVariantList quantityvalue)
{
    if (m_quantityvalue == quantityvalue)
        return;
    m_quantityvalue = quantityvalue;
    emit quantityvalueChanged(quantityvalue);
}

void ProductQuantityTableModel::setDesiredproducts(QVariantList desiredproducts)
{
    m_desiredproducts = desiredproducts;
    emit desiredproductsChanged(desiredproducts);
}

void ProductQuantityTableModel::setProcessingmessage(QString processingmessage)
{
    if (m_processingmessage == processingmessage)
        return;
    m_processingmessage = processingmessage;
    emit processingmessageChanged(processingmessage);
}

// ---- changed rows ----

bool ProductQuantityChangedFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex at = source->index(sourceRow, 0, sourceParent);
    if (!at.isValid())
        return false;
    const QHash<int, QByteArray> roles = source->roleNames();
    const QVariant quantity = at.data(roles.key(QByteArrayLiteral("quantity"), -1));
    const QVariant orig = at.data(roles.key(QByteArrayLiteral("origquantity"), -1));
    return quantity.isValid() && orig.isValid() && quantity.toInt() != orig.toInt();
}
