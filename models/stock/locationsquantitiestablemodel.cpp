#include "locationsquantitiestablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/quantitytable.h"
#include "models/stock/rowsearch.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

LocationsQuantitiesTableModel::LocationsQuantitiesTableModel(QObject *parent)
    : QuantityTableBase(parent)
{
    QSqlDatabase db = QSqlDatabase::database();
    int role = setColumns(QuantityTable::catalogueColumns(
        db, {QuantityTable::field(QStringLiteral("location"), QStringLiteral("Location"))}));
    m_roles.insert(role++, QByteArrayLiteral("imagesmall"));
    m_roles.insert(role++, QByteArrayLiteral("quantity"));
    m_roles.insert(role++, QByteArrayLiteral("location"));
    setRecordColumns();

    m_currencylocale = QuantityTable::clientCurrencyLocale(db);

    connect(this, &LocationsQuantitiesTableModel::sortRoleChanged, this, &LocationsQuantitiesTableModel::refresh);
    connect(this, &LocationsQuantitiesTableModel::sortOrderChanged, this, &LocationsQuantitiesTableModel::refresh);
}

// ---- model interface ----

bool LocationsQuantitiesTableModel::insertRows(int row, int count, const QModelIndex &)
{
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

QVariant LocationsQuantitiesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int product_id = m_indexlist.at(index.row());
    const QByteArray name = m_roles.value(role);
    const auto it = m_data.constFind(product_id);
    // rows of the locations holding tags are keyed by row, not by product
    if (name == "product_id")
        return it != m_data.constEnd() && it->contains(QStringLiteral("product_id")) ? it->value(QStringLiteral("product_id"))
                                                                                     : QVariant(product_id);
    if (it == m_data.constEnd())
        return QVariant();
    const Record &record = it.value();
    QVariant value;
    if (formattedValue(name, record, &value))
        return value;
    const QString key = QString::fromLatin1(name);
    return record.contains(key) ? record.value(key) : QVariant();
}

int LocationsQuantitiesTableModel::getProduct_id(int index)
{
    const int role = m_roles.key("product_id", -1);
    return role < 0 ? productAt(index) : data(this->index(index, 0), role).toInt();
}

// ---- helpers ----

// Appends a row per result row of a product statement (origquantity 0).
void LocationsQuantitiesTableModel::addRowsFrom(QSqlQuery &q)
{
    const QuantityTable::ResultColumns at = resultColumns(q);
    while (q.next()) {
        Record record = fillRecord(q, at);
        record.insert(QStringLiteral("origquantity"), 0);
        appendRow(q.value(at.product_id).toInt(), record);
    }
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
        const QSet<int> filtered(m_filterlist.cbegin(), m_filterlist.cend());
        const QSet<int> searched(m_searchlist.cbegin(), m_searchlist.cend());
        const QString quantity = QStringLiteral("quantity");
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            const int id = it.key();
            if (it.value().value(quantity).toInt() == 0)
                continue;
            if (!filtered.isEmpty() && !filtered.contains(id))
                continue;
            if (!searched.isEmpty() && !searched.contains(id))
                continue;
            m_indexlist.append(id);
        }
        QuantityTable::sortIds(m_indexlist, m_data, QString::fromLatin1(m_sortRole), m_sortOrder);
    }
    endResetModel();
    recount();
}

void LocationsQuantitiesTableModel::changeFilter(const QString &filter)
{
    m_filterlist = QuantityTable::filteredIds(filter, m_data);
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
    if (!search.isEmpty())
        m_searchlist = RowSearch::matchingKeys(m_data, search);
    refresh();
}

void LocationsQuantitiesTableModel::clearQuantities()
{
    beginResetModel();
    m_indexlist.clear();
    m_searchlist.clear();
    m_filterlist.clear();
    m_data.clear();
    clearEpcs();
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
    q.setForwardOnly(true);
    q.prepare(QuantityTable::setRowsStatement(bulkSelectList(), joinList()));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (q.exec()) {
        const QuantityTable::ResultColumns at = resultColumns(q);
        while (q.next()) {
            total += q.value(at.quantity).toInt();
            if (addSetRow(q, at))
                announceRowChanged(q.value(at.product_id).toInt());
        }
    }
    q.finish();
    readValues(m_indexlist);
    endResetModel();
    QSqlQuery tags(db);
    tags.prepare(QuantityTable::tagsOfSetStatement());
    tags.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    QStringList epcs;
    if (tags.exec())
        while (tags.next())
            epcs.append(tags.value(0).toString());
    appendEpcs(epcs);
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
        const QString sql = productRowStatement(product_id, 1);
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
        const QString sql = productRowStatement(product_id, quantity);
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
    if (!decreaseRow(product_id))
        return;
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
    const QStringList batch = newEpcs(epcs);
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
    appendEpcs(batch);
    qDebug() << "After added, m_addedepcs.count: " << m_addedepcs.size();
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(sql)) {
        qDebug() << "LocationsQuantitiesTableModel: addTags Query failed" << sql << q.lastError().text();
    } else {
        const QuantityTable::ResultColumns at = resultColumns(q);
        while (q.next())
            countResultRow(q, at);
    }
    recount();
    qDebug() << "END addTags m_totalquantity: " << m_totalquantity;
    qDebug() << "END addTags m_addedepcs: " << m_addedepcs.size();
}

void LocationsQuantitiesTableModel::removeTags(QStringList epcs)
{
    qDebug() << "LocationsQuantitiesTableModel::removeTags called, epc.count: " << epcs.size();
    const QStringList found = takeEpcs(epcs);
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
    if (q.exec(sql))
        takeCounts(q);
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
            record.insert(QStringLiteral("product_id"), q.value(QStringLiteral("product_id")).toInt());
            // one row per location and product: the row number keys it
            const int key = m_data.size() + 1;
            m_data.insert(key, record);
            m_indexlist.append(key);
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
