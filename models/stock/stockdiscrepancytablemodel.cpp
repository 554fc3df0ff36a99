/*
 * Builds the discrepancy report of one stock inventory as a Qt table model. load() reads the
 * products with a nonzero reason quantity into m_data, keyed by product id, sets the overall
 * counts and calls refresh(). refresh() rebuilds m_indexlist, the ordered ids of the visible rows,
 * from m_data and the show flags, filter, search and sort, and ends in calcTotals(), which spreads
 * the missing units over the reasons. data() follows m_indexlist into m_data. Positions in
 * reasons() tie together the SQL aliases and the totals, so the order of that list matters
 * throughout.
 */
#include "stockdiscrepancytablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/quantitytable.h"
#include "models/stock/rowsearch.h"
#include "models/stock/stockinventorysql.h"
#include "models/stock/stocksetter.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Orders the values of one sort role: invalid first, numbers by value,
// anything else by its text.
bool lessThan(const QVariant &a, const QVariant &b)
{
    // Two invalid values count as equal here, since a sort comparison must not put each before the
    // other.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    if (Database::isNumeric(a) && Database::isNumeric(b))
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}

// Maps a sort role to a column for load()'s ORDER BY, so the role's own text never enters the SQL.
// A role not listed, such as expected or description, falls back to the SKU. The aliases d0 to d6
// are the ones load() numbers by position in reasons(), so unknown has to be the first reason and
// stolen the seventh.
QString orderColumn(const QByteArray &role)
{
    static const QHash<QByteArray, QString> columns = {
        {"gtin", QStringLiteral("p.gtin")},
        {"title", QStringLiteral("p.title")},
        {"category", QStringLiteral("c.title")},
        {"brand", QStringLiteral("b.title")},
        {"manufacturer", QStringLiteral("m.title")},
        {"manufacturer_partno", QStringLiteral("p.manufacturer_partno")},
        {"colour1", QStringLiteral("p.colour1")},
        {"colour2", QStringLiteral("p.colour2")},
        {"price", QStringLiteral("p.price")},
        {"image", QStringLiteral("p.image")},
        {"unknown", QStringLiteral("d0.quantity")},
        {"untrackedsale", QStringLiteral("d1.quantity")},
        {"untrackedtransfer", QStringLiteral("d2.quantity")},
        {"defective", QStringLiteral("d3.quantity")},
        {"usedforparts", QStringLiteral("d4.quantity")},
        {"lackofturnover", QStringLiteral("d5.quantity")},
        {"stolen", QStringLiteral("d6.quantity")},
        {"total", QStringLiteral("`total`")},
    };
    return columns.value(role, QStringLiteral("p.sku"));
}

} // namespace

const QList<QPair<int, QByteArray>> &StockDiscrepancyTableModel::reasons()
{
    return StockInventorySql::reasons();
}

// Returns false and leaves id untouched when no reason has this key. id may be null when the
// caller only wants to know whether the key exists.
bool StockDiscrepancyTableModel::reasonId(const QString &key, int *id)
{
    for (const auto &r : reasons()) {
        if (key == QLatin1String(r.second)) {
            if (id)
                *id = r.first;
            return true;
        }
    }
    return false;
}

StockDiscrepancyTableModel::StockDiscrepancyTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // These names double as the keys of a row, since data() looks most values up by role name, so
    // they must match the column names load() selects.
    const QList<QByteArray> names = {"product_id", "gtin", "sku", "title", "category", "brand",
                                     "manufacturer", "manufacturer_partno", "colour1", "colour2", "price", "image",
                                     "imagesmall", "expected", "confirmed", "total", "unknown", "untrackedsale",
                                     "untrackedtransfer", "defective", "usedforparts", "lackofturnover", "stolen",
                                     "description"};
    // Numbers follow the list order from Qt::UserRole + 1, so product_id is 257 and gtin 258; a
    // name put in the middle shifts those after it.
    for (int i = 0; i < names.size(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, names.at(i));

    const QList<QPair<QString, QString>> columns = {
        {QStringLiteral("imagesmall"), QStringLiteral("Image")},
        {QStringLiteral("gtin"), QStringLiteral("GTIN")},
        {QStringLiteral("sku"), QStringLiteral("SKU")},
        {QStringLiteral("title"), QStringLiteral("Title")},
        {QStringLiteral("description"), QStringLiteral("Description")},
        {QStringLiteral("category"), QStringLiteral("Category")},
        {QStringLiteral("brand"), QStringLiteral("Brand")},
        {QStringLiteral("manufacturer"), QStringLiteral("Manufacturer")},
        {QStringLiteral("manufacturer_partno"), QStringLiteral("Manufacturer Part No.")},
        {QStringLiteral("colour1"), QStringLiteral("Colour 1")},
        {QStringLiteral("colour2"), QStringLiteral("Colour 2")},
        {QStringLiteral("price"), QStringLiteral("Cost Price")},
    };
    for (const auto &c : columns)
        m_roleList.append(QVariantMap{{QStringLiteral("field"), c.first}, {QStringLiteral("title"), c.second}});

    connect(this, &StockDiscrepancyTableModel::showallChanged, this, &StockDiscrepancyTableModel::refresh);
    connect(this, &StockDiscrepancyTableModel::showlessChanged, this, &StockDiscrepancyTableModel::refresh);
    connect(this, &StockDiscrepancyTableModel::showmoreChanged, this, &StockDiscrepancyTableModel::refresh);
    connect(this, &StockDiscrepancyTableModel::hidecategorisedChanged, this, &StockDiscrepancyTableModel::refresh);
    m_save.onFinished(this, &StockDiscrepancyTableModel::asyncSaveComplete);
}

StockDiscrepancyTableModel::~StockDiscrepancyTableModel()
{
    // Waits for the save before the members are destroyed, since its finish handler is a method of
    // this object.
    m_save.wait();
}

int StockDiscrepancyTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_indexlist.size();
}

int StockDiscrepancyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QHash<int, QByteArray> StockDiscrepancyTableModel::roleNames() const
{
    return m_roles;
}

QVariant StockDiscrepancyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const QByteArray name = m_roles.value(role);
    // Built-in roles such as Qt::DisplayRole have no entry in m_roles and give an invalid value.
    if (name.isEmpty())
        return QVariant();
    const QVariantHash row = m_data.value(m_indexlist.at(index.row()));
    if (name == "image")
        return RavelHelper::getImage(row.value(QStringLiteral("image")));
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(row.value(QStringLiteral("image")));
    return row.value(QString::fromLatin1(name));
}

int StockDiscrepancyTableModel::getProduct_id(int row) const
{
    if (row < 0 || row >= m_indexlist.size())
        return 0;
    return m_indexlist.at(row);
}

void StockDiscrepancyTableModel::load(int stockinventory_id)
{
    qDebug() << "StockDiscrepancyTableModel load stockinventory_id: " << stockinventory_id;
    const bool autoload = m_autoload;
    // setStockinventory_id() calls load() itself while m_autoload is set, so the flag is lowered
    // to keep this call from entering load() a second time. It is written directly, not through
    // setAutoload(), whose follow-up step would also load.
    m_autoload = false;
    setStockinventory_id(stockinventory_id);
    m_autoload = autoload;

    m_data.clear();
    m_indexlist.clear();

    // Both ids stay 0 when the inventory isn't found, and the queries below still run with them.
    int expectedquantity_id = 0;
    int confirmedquantity_id = 0;
    {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT expectedquantity_id, confirmedquantity_id, status FROM stockinventory "
                                 "WHERE stockinventory_id=:stockinventory_id LIMIT 1"));
        q.bindValue(QStringLiteral(":stockinventory_id"), m_stockinventory_id);
        if (q.exec() && q.next()) {
            expectedquantity_id = q.value(0).toInt();
            confirmedquantity_id = q.value(1).toInt();
            setStatus_id(q.value(2).toInt());
        } else if (q.lastError().isValid()) {
            qDebug() << "StockDiscrepancyTableModel load failed: " << q.lastError().text();
        }
    }

    QString select = QStringLiteral("SELECT p.product_id, p.gtin, p.sku, p.title, c.title AS category, b.title AS "
                                    "brand, m.title AS manufacturer, p.manufacturer_partno, p.colour1, p.colour2, "
                                    "p.price, p.image, p.description");
    QString joins = QStringLiteral(
        " FROM products AS p LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON "
        "p.brand_id = b.brand_id LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id");
    QStringList sum;
    for (int i = 0; i < reasons().size(); ++i) {
        const auto &r = reasons().at(i);
        // Naming the column after the reason's key lets refresh() and calcTotals() find the
        // quantity in the row by that key.
        select += QStringLiteral(", IFNULL(d%1.quantity,0) AS `%2`").arg(i).arg(QString::fromLatin1(r.second));
        // The reason is tested in the join condition, not in WHERE, so a product that lacks this
        // reason keeps its row.
        joins += QStringLiteral(" LEFT JOIN stockinventorydiscrepancies AS d%1 ON p.product_id=d%1.product_id AND "
                                "d%1.reason=%2 AND d%1.stockinventory_id=:stockinventory_id")
                     .arg(i)
                     .arg(r.first);
        // One null term would make the whole sum null, hence the default in each. With unknown -2
        // and defective -1 the total is -3.
        sum << QStringLiteral("IFNULL(d%1.quantity,0)").arg(i);
    }
    select += QStringLiteral(", (%1) AS `total`, IFNULL(ex.total,0) AS expected, IFNULL(co.total,0) AS confirmed")
                  .arg(sum.join(QStringLiteral(" + ")));
    // Left joins keep a product that only one of the two quantity sets holds; the other side then
    // reads 0.
    joins += QStringLiteral(" LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE "
                            "quantity_id=:expectedquantity_id) AS ex ON p.product_id=ex.product_id LEFT JOIN (SELECT "
                            "product_id, total FROM quantityproducts WHERE quantity_id=:confirmedquantity_id) AS co ON "
                            "p.product_id=co.product_id");
    // A product whose reasons are all 0 (the device writes one for each
    // product counted exactly) is never shown and adds nothing: not loaded.
    const QString sql = select + joins
                        + QStringLiteral(" WHERE p.product_id IN (SELECT product_id FROM stockinventorydiscrepancies "
                                         "WHERE stockinventory_id=:stockinventory_id AND quantity<>0) GROUP BY "
                                         "p.product_id ORDER BY "
                                         "%1 %2")
                              .arg(orderColumn(m_sortRole),
                                   m_sortOrder == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    qDebug() << sql;

    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":stockinventory_id"), m_stockinventory_id);
    q.bindValue(QStringLiteral(":expectedquantity_id"), expectedquantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), confirmedquantity_id);
    if (q.exec()) {
        const QSqlRecord rec = q.record();
        while (q.next()) {
            QVariantHash row;
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i), q.value(i));
            // A copy under its own key, so a sort on imagesmall has a value to compare.
            row.insert(QStringLiteral("imagesmall"), row.value(QStringLiteral("image")));
            const int product_id = row.value(QStringLiteral("product_id")).toInt();
            qDebug() << "Found product: " << product_id << " Unknown: " << row.value(QStringLiteral("unknown"));
            m_data.insert(product_id, row);
            m_indexlist.append(product_id);
        }
    } else {
        qDebug() << "StockDiscrepancyTableModel load failed: " << q.lastError().text();
    }
    q.finish();
    qDebug() << "m_data size: " << m_data.size();
    qDebug() << "m_indexlist: " << m_indexlist;

    // The counts cover every product the two sets hold, also those counted
    // exactly that have no discrepancy row (the server writes none for them).
    StockInventorySql::Counts counts;
    StockInventorySql::counts(expectedquantity_id, confirmedquantity_id, &counts);
    setTotalexpected(counts.expected);
    setTotalconfirmed(counts.confirmed);
    // calcTotals() subtracts from this total, so it has to be set before refresh() runs.
    setTotalmissing(counts.missing);
    setTotalfoundexpected(counts.foundexpected);
    setTotalfoundnew(counts.foundnew);

    refresh();
    // Comes last because refresh() recomputes the uncategorised total, whose setter raises the
    // flag.
    setUnsavedchanges(false);
}

void StockDiscrepancyTableModel::refresh()
{
    qDebug() << "StockDiscrepancyTableModel::refresh() called, m_indexlist: " << m_indexlist;
    beginResetModel();
    m_indexlist.clear();
    // The loop below reads an empty id list as no restriction, so a filter that matched nothing
    // needs its own branch, as does the search; otherwise every row the flags allow would show.
    if (!m_filtermap.isEmpty() && m_filterindexlist.isEmpty()) {
        qDebug() << "filters blocking all products, show nothing";
        qDebug() << "m_filtermap: " << m_filtermap;
        qDebug() << "m_filterindexlist: " << m_filterindexlist;
    } else if (!m_search.isEmpty() && m_searchindexlist.isEmpty()) {
        qDebug() << "search blocking all products, show nothing";
    } else {
        qDebug() << "starting sort and filter";
        const QString key = QString::fromLatin1(m_sortRole);
        QList<QPair<QVariant, int>> chosen;
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
            const int total = it.value().value(QStringLiteral("total")).toInt();
            bool take = false;
            // Above 0 is a surplus, below 0 a shortage, and a row whose reasons cancel out to 0
            // isn't shown under any flag. With m_hidecategorised, a shortage of 3 put down wholly
            // to defective (unknown 0) is dropped, while one with unknown -1 stays.
            if (total > 0)
                take = m_showmore;
            else if (total < 0)
                take = m_showless && (!m_hidecategorised || it.value().value(QStringLiteral("unknown")).toInt() != 0);
            if (take)
                chosen.append({it.value().value(key), it.key()});
        }
        // Equal keys: the later (higher) product id first.
        std::stable_sort(chosen.begin(), chosen.end(), [](const QPair<QVariant, int> &a, const QPair<QVariant, int> &b) {
            // Testing both directions finds ties, which the id settles, so 12 stands before 7; the
            // reversal for descending order turns that into 7 before 12.
            if (lessThan(a.first, b.first))
                return true;
            if (lessThan(b.first, a.first))
                return false;
            return a.second > b.second;
        });
        for (const auto &c : qAsConst(chosen)) {
            if ((m_filterindexlist.isEmpty() || m_filterindexlist.contains(c.second))
                && (m_searchindexlist.isEmpty() || m_searchindexlist.contains(c.second)))
                m_indexlist.append(c.second);
        }
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(m_indexlist.begin(), m_indexlist.end());
    }
    endResetModel();
    qDebug() << "StockDiscrepancyTableModel::endResetModel() called, m_indexlist: " << m_indexlist;
    // Totals are taken from all loaded rows in m_data, not from the visible ones, so filter and
    // search leave them alone.
    calcTotals();
    qDebug() << "StockDiscrepancyTableModel::calcTotals() called, m_indexlist: " << m_indexlist;
}

// The reasons' totals count the missing units they explain: per missing
// product, its named reasons' net units below zero, up to the units it is
// missing, given to the reasons below zero in reason order (a surplus
// product explains none); the rest of the missing units are
// uncategorised, so the two add up to Missing.
void StockDiscrepancyTableModel::calcTotals()
{
    qint64 variance = 0, quantity = 0, explained = 0;
    // One slot per position in reasons(), not per reason id. Slot 0, unknown, stays 0, since the
    // loops start at 1. The setters at the end read slots 1 to 6, so there have to be at least
    // seven reasons in the matching order.
    QVector<qint64> byReason(reasons().size(), 0);
    for (const QVariantHash &row : qAsConst(m_data)) {
        const qint64 total = row.value(QStringLiteral("total")).toLongLong();
        // Variance lets surplus and shortage cancel, quantity does not: rows of -3 and +2 give -1
        // and 5.
        variance += total;
        quantity += qAbs(total);
        auto missingIn = [&](int i) {
            // Shortages are stored below zero; the sign is turned so that -3 counts as 3 missing
            // units and a surplus as a negative number.
            return -row.value(QString::fromLatin1(reasons().at(i).second)).toLongLong();
        };
        const qint64 missing = qMax<qint64>(0, row.value(QStringLiteral("expected")).toLongLong()
                                                   - row.value(QStringLiteral("confirmed")).toLongLong());
        qint64 named = 0;
        for (int i = 1; i < reasons().size(); ++i)
            named += missingIn(i);
        // With 10 expected and 6 confirmed, 4 are missing. If untrackedsale is -3 and defective
        // -2, named is 5 and capped at 4; untrackedsale then takes 3 and defective the last 1. A
        // net surplus in the named reasons is raised to 0 and explains nothing.
        qint64 left = qBound<qint64>(0, named, missing);
        explained += left;
        for (int i = 1; i < reasons().size() && left > 0; ++i) {
            // The lower bound 0 passes over reasons above zero, whose surplus has already lowered
            // named. With at least 2 missing, untrackedsale -3 and untrackedtransfer +1, only 2
            // units are handed out, all to untrackedsale.
            const qint64 units = qBound<qint64>(0, missingIn(i), left);
            byReason[i] += units;
            left -= units;
        }
    }
    setTotalvariance(variance);
    setTotalquantity(quantity);
    // totalmissing() comes from load() and also covers products with no row in m_data, so units
    // missing there end up uncategorised: 10 missing with 7 explained leaves 3.
    setTotalunknown(totalmissing() - explained);
    setTotaluntrackedsale(byReason.at(1));
    setTotaluntrackedtransfer(byReason.at(2));
    setTotaldefective(byReason.at(3));
    setTotalusedforparts(byReason.at(4));
    setTotallackofturnover(byReason.at(5));
    setTotalstolen(byReason.at(6));
}

void StockDiscrepancyTableModel::setSearch(QString search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged(m_search);
    m_searchindexlist.clear();
    if (!m_search.isEmpty()) {
        // The words are tried on every loaded row, including those the flags or filter hide, so a
        // later flag change needs no new search.
        const QStringList words = RowSearch::words(m_search);
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
            if (RowSearch::matches(it.value(), words))
                m_searchindexlist.append(it.key());
        }
    }
    refresh();
}

void StockDiscrepancyTableModel::setFiltermap(QVariantMap filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(m_filtermap);
    // m_filtermap is already set at this point, as refresh() needs it to tell a filter that
    // matched nothing from no filter at all.
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}

void StockDiscrepancyTableModel::changeFilter(const QString &filter)
{
    m_filterindexlist = QuantityTable::filteredIds(filter, m_data);
    refresh();
}

// Each of these reloads the report when it loads by itself.
STOCK_SETTER_THEN(StockDiscrepancyTableModel, setStockinventory_id, int, m_stockinventory_id, stockinventory_idChanged,
                  if (m_autoload) load(m_stockinventory_id))
STOCK_SETTER_THEN(StockDiscrepancyTableModel, setAutoload, bool, m_autoload, autoloadChanged,
                  if (m_autoload) load(m_stockinventory_id))
// A new order re-sorts the rows in memory while reasons are unsaved, so the
// edits survive; otherwise the report is read again.
STOCK_SETTER_THEN(StockDiscrepancyTableModel, setSortRole, QByteArray, m_sortRole, sortRoleChanged, resort())
STOCK_SETTER_THEN(StockDiscrepancyTableModel, setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged, resort())

void StockDiscrepancyTableModel::resort()
{
    // With no unsaved edits and m_autoload off nothing happens here, and the new order is picked
    // up at the next refresh or load.
    if (m_unsavedchanges) {
        refresh();
        // Makes sure the flag is still up after the rebuild, since the edits have not been saved.
        setUnsavedchanges(true);
    } else if (m_autoload) {
        load(m_stockinventory_id);
    }
}

STOCK_SETTER_THEN(StockDiscrepancyTableModel, setTotalunknown, qint64, m_totalunknown, totalunknownChanged,
                  setUnsavedchanges(true))

void StockDiscrepancyTableModel::setUnsavedchanges(bool unsavedchanges)
{
    qDebug() << "StockDiscrepancyTableModel:setUnsavedchanges FROM:" << m_unsavedchanges << " TO: " << unsavedchanges;
    // An equal value stops here, so the signal marks a real change and repeated calls stay quiet.
    if (m_unsavedchanges == unsavedchanges)
        return;
    m_unsavedchanges = unsavedchanges;
    emit unsavedchangesChanged(m_unsavedchanges);
}

// Setters with no follow-up step. Among them, showless, showmore and hidecategorised take effect
// through the signal connections made in the constructor, and the totals are filled by load() and
// calcTotals().
STOCK_SETTER(StockDiscrepancyTableModel, setStatus_id, int, m_status_id, status_idChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setShowall, bool, m_showall, showallChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalvariance, qint64, m_totalvariance, totalvarianceChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalquantity, qint64, m_totalquantity, totalquantityChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotaluntrackedsale, qint64, m_totaluntrackedsale, totaluntrackedsaleChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotaluntrackedtransfer, qint64, m_totaluntrackedtransfer, totaluntrackedtransferChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotaldefective, qint64, m_totaldefective, totaldefectiveChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalusedforparts, qint64, m_totalusedforparts, totalusedforpartsChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotallackofturnover, qint64, m_totallackofturnover, totallackofturnoverChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalstolen, qint64, m_totalstolen, totalstolenChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalexpected, qint64, m_totalexpected, totalexpectedChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalconfirmed, qint64, m_totalconfirmed, totalconfirmedChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalmissing, qint64, m_totalmissing, totalmissingChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalfoundexpected, qint64, m_totalfoundexpected, totalfoundexpectedChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setTotalfoundnew, qint64, m_totalfoundnew, totalfoundnewChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setShowless, bool, m_showless, showlessChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setShowmore, bool, m_showmore, showmoreChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setHidecategorised, bool, m_hidecategorised, hidecategorisedChanged)
STOCK_SETTER(StockDiscrepancyTableModel, setProcessingmessage, QString, m_processingmessage, processingmessageChanged)
