// The planogram table: columns and roles, loading an area's two sets, the
// comparison and totals, the visible rows with their sort, search, product
// filter and grouping, and the save into the two sets.

#include "planogramquantitytablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksetter.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kActual = QStringLiteral("actual");
const QString kExpected = QStringLiteral("expected");
const QString kOrigActual = QStringLiteral("origactual");
const QString kOrigExpected = QStringLiteral("origexpected");
const QString kComparison = QStringLiteral("comparison");
const QString kLess = QStringLiteral("Less Than Expected");
const QString kSame = QStringLiteral("Same As Expected");
const QString kMore = QStringLiteral("More Than Expected");

} // namespace

void PlanogramQuantityTableModel::Level::append(const QString &epc)
{
    if (set.contains(epc))
        return;
    set.insert(epc);
    list.append(epc);
}

bool PlanogramQuantityTableModel::Level::take(const QString &epc)
{
    if (!set.remove(epc))
        return false;
    list.removeAll(epc);
    return true;
}

void PlanogramQuantityTableModel::Level::clear()
{
    list.clear();
    set.clear();
}

QString PlanogramQuantityTableModel::levelKey(bool expected)
{
    return expected ? kExpected : kActual;
}

PlanogramQuantityTableModel::PlanogramQuantityTableModel(QObject *parent)
    : QuantityTableBase(parent)
{
    QSqlDatabase db = Database::connection();
    const QVariantList leading{QuantityTable::field(kActual, QStringLiteral("Current")),
                               QuantityTable::field(kExpected, QStringLiteral("Expected")),
                               QuantityTable::field(QStringLiteral("storewide"), QStringLiteral("Store Wide"))};
    // The store's count of the product, read with its columns when shown;
    // the store's set is bound at each load.
    QuantityTable::Columns columns = QuantityTable::catalogueColumns(
        db, leading,
        {QStringLiteral("IFNULL((SELECT SUM(total) FROM quantityproducts WHERE quantity_id=:store AND "
                        "product_id=p.product_id),0) AS storewide")});
    columns.binds.insert(QStringLiteral(":store"), 0);
    // The two levels stand in for the one quantity column of the stock tables.
    for (int i = 0; i < columns.roleList.size(); ++i) {
        if (columns.roleList.at(i).toMap().value(QStringLiteral("field")) == QLatin1String("quantity")) {
            columns.roleList.removeAt(i);
            break;
        }
    }
    int role = setColumns(columns);
    for (const char *name : {"imagesmall", "actual", "expected", "origactual", "origexpected", "storewide", "comparison"})
        m_roles.insert(role++, QByteArray(name));
    setRecordColumns();
    qDebug() << "PLANOGRAM ROLES: " << m_roles;

    m_currencylocale = QuantityTable::clientCurrencyLocale(db);

    connect(this, &PlanogramQuantityTableModel::sortRoleChanged, this, &PlanogramQuantityTableModel::refresh);
    connect(this, &PlanogramQuantityTableModel::sortOrderChanged, this, &PlanogramQuantityTableModel::refresh);
    connect(this, &PlanogramQuantityTableModel::showlessChanged, this, &PlanogramQuantityTableModel::refresh);
    connect(this, &PlanogramQuantityTableModel::showsameChanged, this, &PlanogramQuantityTableModel::refresh);
    connect(this, &PlanogramQuantityTableModel::showmoreChanged, this, &PlanogramQuantityTableModel::refresh);
    connect(this, &PlanogramQuantityTableModel::groupresultsChanged, this, &PlanogramQuantityTableModel::refresh);
}

// ---- model interface ----

bool PlanogramQuantityTableModel::insertRows(int row, int count, const QModelIndex &)
{
    if (count <= 0)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

QVariantMap PlanogramQuantityTableModel::get(int index)
{
    QVariantMap map;
    if (index < 0 || index >= m_indexlist.size())
        return map;
    const int id = m_indexlist.at(index);
    const Record &record = rowRecord(index);
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        if (it.key() != QuantityTable::kReadMark)
            map.insert(it.key(), it.value());
    map.insert(QStringLiteral("product_id"), id);
    qDebug() << "Get idx: " << index << " => " << map;
    return map;
}

int PlanogramQuantityTableModel::getQuantity(int product_id, bool expected)
{
    const auto it = m_data.constFind(product_id);
    return it == m_data.constEnd() ? 0 : it.value().value(levelKey(expected)).toInt();
}

// ---- loading ----

void PlanogramQuantityTableModel::load(int area_id)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT actualquantity_id, expectedquantity_id, location_id FROM areas "
                             "WHERE area_id=:area_id LIMIT 1"));
    q.bindValue(QStringLiteral(":area_id"), area_id);
    if (q.exec() && q.next()) {
        const int actual = q.value(0).toInt(), expected = q.value(1).toInt(), location = q.value(2).toInt();
        q.finish();
        load(actual, expected, location);
    } else {
        q.finish();
        load(0, 0, 0);
    }
}

void PlanogramQuantityTableModel::load(int actualquantity_id, int expectedquantity_id, int location_id)
{
    qDebug() << "PlanogramQuantityTableModel loading";
    clearQuantities();
    m_actualquantity_id = actualquantity_id;
    m_expectedquantity_id = expectedquantity_id;
    m_location_id = location_id;

    QSqlDatabase db = Database::connection();
    const int storeSet = QuantityTable::locationSet(db, location_id);
    // The two sets' rows summed per product (products with a non-zero row in
    // either whose product row exists); the product columns and the store's
    // count are read when a row is shown, sorted on or searched. A live
    // product is found in the narrow index of live products (its range form
    // takes the index where the id alone would read the product's row);
    // only another product's row is looked up by its id.
    m_columns.binds.insert(QStringLiteral(":store"), storeSet);
    const QString sql = QStringLiteral(
        "SELECT ids.product_id AS product_id, ids.actual AS actual, ids.expected AS expected "
        "FROM (SELECT product_id, IFNULL(SUM(CASE WHEN quantity_id=:actual1 THEN total END),0) AS actual, "
        "IFNULL(SUM(CASE WHEN quantity_id=:expected1 THEN total END),0) AS expected FROM quantityproducts WHERE "
        "quantity_id IN (:actual2, :expected2) GROUP BY product_id HAVING MAX(total != 0)) AS ids WHERE EXISTS "
        "(SELECT 1 FROM products WHERE status=0 AND product_id>=ids.product_id AND product_id<=ids.product_id) "
        "OR EXISTS (SELECT 1 FROM products WHERE product_id=ids.product_id)");
    qDebug() << "Full Planogram Load Query: " << sql;
    int origActual = 0, origExpected = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":actual1"), actualquantity_id);
        q.bindValue(QStringLiteral(":expected1"), expectedquantity_id);
        q.bindValue(QStringLiteral(":actual2"), actualquantity_id);
        q.bindValue(QStringLiteral(":expected2"), expectedquantity_id);
        if (q.exec()) {
            while (q.next()) {
                const int product_id = q.value(0).toInt();
                const int actual = q.value(1).toInt(), expected = q.value(2).toInt();
                Record record;
                record.reserve(8);
                record.insert(kActual, actual);
                record.insert(kExpected, expected);
                record.insert(kOrigActual, actual);
                record.insert(kOrigExpected, expected);
                m_data.insert(product_id, record);
                m_indexlist.append(product_id);
                origActual += actual;
                origExpected += expected;
            }
        } else {
            qDebug() << "Planogram Query Failed: " << q.lastError().text();
        }
    }
    setTotalorigactual(origActual);
    setTotalorigexpected(origExpected);
    loadEpcs(actualquantity_id, &m_actualepcs);
    loadEpcs(expectedquantity_id, &m_expectedepcs);
    keepStored();
    setProducts(m_data.size());
    recalculateTotals();
    // A search or filter still set applies to the loaded rows.
    matchRows();
    refresh();
}

void PlanogramQuantityTableModel::loadEpcs(int quantity_id, Level *into)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.prepare(QuantityTable::tagsOfSetStatement());
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (!q.exec()) {
        qDebug() << "PlanogramQuantityTableModel: tags of set" << quantity_id << q.lastError().text();
        return;
    }
    while (q.next()) {
        const QString epc = q.value(0).toString();
        if (!epc.isEmpty())
            into->append(epc);
    }
}

void PlanogramQuantityTableModel::clearQuantities()
{
    beginResetModel();
    m_indexlist.clear();
    m_data.clear();
    m_actualepcs.clear();
    m_expectedepcs.clear();
    m_searchindexlist.clear();
    m_filterindexlist.clear();
    setProducts(0);
    setTotalactual(0);
    setTotalexpected(0);
    setTotalfoundexpected(0);
    setTotalfoundnew(0);
    setTotalmissing(0);
    endResetModel();
}

// ---- comparison, totals and the visible rows ----

void PlanogramQuantityTableModel::recalculateTotals()
{
    int expectedSum = 0, actualSum = 0, missing = 0, foundExpected = 0, foundNew = 0;
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
        const int e = it.value().value(kExpected).toInt();
        const int a = it.value().value(kActual).toInt();
        it.value().insert(kComparison, e - a > 0 ? kLess : (e == a ? kSame : kMore));
        expectedSum += e;
        actualSum += a;
        missing += qMax(e - a, 0);
        foundExpected += qMin(e, a);
        foundNew += qMax(a - e, 0);
    }
    setTotalexpected(expectedSum);
    setTotalactual(actualSum);
    setTotalmissing(missing);
    setTotalfoundexpected(foundExpected);
    setTotalfoundnew(foundNew);
}

void PlanogramQuantityTableModel::refresh()
{
    beginResetModel();
    m_indexlist.clear();
    const bool none = (!m_filtermap.isEmpty() && m_filterindexlist.isEmpty())
                      || (!m_search.isEmpty() && m_searchindexlist.isEmpty());
    if (!none) {
        const QSet<int> searchset(m_searchindexlist.cbegin(), m_searchindexlist.cend());
        const QSet<int> filterset(m_filterindexlist.cbegin(), m_filterindexlist.cend());
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
            const QString label = it.value().value(kComparison).toString();
            const bool shown = (label == kLess && m_showless) || (label == kSame && m_showsame)
                               || (label == kMore && m_showmore);
            if (!shown)
                continue;
            if (!searchset.isEmpty() && !searchset.contains(it.key()))
                continue;
            if (!filterset.isEmpty() && !filterset.contains(it.key()))
                continue;
            m_indexlist.append(it.key());
        }
        sortRows(m_indexlist, m_sortRole, m_sortOrder);
        if (m_groupresults) {
            QList<int> grouped;
            grouped.reserve(m_indexlist.size());
            for (const QString &label : {kLess, kSame, kMore})
                for (int id : qAsConst(m_indexlist))
                    if (m_data.value(id).value(kComparison).toString() == label)
                        grouped.append(id);
            m_indexlist = grouped;
        }
    }
    endResetModel();

    bool changed = false;
    for (auto it = m_data.constBegin(); it != m_data.constEnd() && !changed; ++it)
        changed = it.value().value(kActual) != it.value().value(kOrigActual)
                  || it.value().value(kExpected) != it.value().value(kOrigExpected);
    setUnsavedchanges(changed);
}

void PlanogramQuantityTableModel::matchRows()
{
    m_searchindexlist.clear();
    if (!m_search.isEmpty())
        m_searchindexlist = searchRows(m_search);
    m_filterindexlist.clear();
    if (!m_filtermap.isEmpty())
        m_filterindexlist = QuantityTable::filteredIds(RavelHelper::productFilterQuery(m_filtermap, 0), m_data);
}

void PlanogramQuantityTableModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(m_search);
    m_searchindexlist.clear();
    if (!m_search.isEmpty())
        m_searchindexlist = searchRows(m_search);
    refresh();
}

void PlanogramQuantityTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(m_filtermap);
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}

void PlanogramQuantityTableModel::changeFilter(const QString &filter)
{
    m_filterindexlist = QuantityTable::filteredIds(filter, m_data);
    refresh();
}

// ---- setters ----

STOCK_SETTER(PlanogramQuantityTableModel, setProducts, int, m_products, productsChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setArea_id, int, m_area_id, area_idChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setActualquantity_id, int, m_actualquantity_id, actualquantity_idChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setExpectedquantity_id, int, m_expectedquantity_id, expectedquantity_idChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalactual, int, m_totalactual, totalactualChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalexpected, int, m_totalexpected, totalexpectedChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setSame, bool, m_same, sameChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setSortRole, QByteArray, m_sortRole, sortRoleChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setUnsavedchanges, bool, m_unsavedchanges, unsavedchangesChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalmissing, int, m_totalmissing, totalmissingChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalfoundexpected, int, m_totalfoundexpected, totalfoundexpectedChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalfoundnew, int, m_totalfoundnew, totalfoundnewChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalorigactual, int, m_totalorigactual, totalorigactualChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setTotalorigexpected, int, m_totalorigexpected, totalorigexpectedChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setShowless, bool, m_showless, showlessChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setShowsame, bool, m_showsame, showsameChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setShowmore, bool, m_showmore, showmoreChanged)
STOCK_SETTER(PlanogramQuantityTableModel, setGroupresults, bool, m_groupresults, groupresultsChanged)
