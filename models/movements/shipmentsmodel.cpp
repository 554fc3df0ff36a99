/*
 * Turns filter properties into SQL and shows the result as list models. In ShipmentsModel a
 * changed property leads to reset(), which meets search() in runList(), where the conditions are
 * collected and the statement is run; data() then converts times as they are read. The carrier
 * list goes through the same base class with a simpler statement. ShipmentsStockModel instead runs
 * its own query and keeps the rows itself, closing them with a total.
 */
#include "shipmentsmodel.h"
#include "app/core/ravelclock.h"

#include "app/core/database.h"
#include "models/stock/stocksql.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QDateTime localOf(const QVariant &utcText)
{
    return RavelClock::storedLocal(utcText);
}

} // namespace

ShipmentsModel::ShipmentsModel(QObject *parent)
    : MovementQueryModel(parent)
{
    // The flag setters only store and emit; these connections are what runs the query. A new flag
    // without its own connection would change value and leave the old rows standing.
    connect(this, &ShipmentsModel::showPackingChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::showPackedChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::showShippedChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::showDeliveredChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::showCheckedinChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::showCancelledChanged, this, &ShipmentsModel::reset);
    connect(this, &ShipmentsModel::groupresultsChanged, this, &ShipmentsModel::reset);
    reset();
}

void ShipmentsModel::setLocation_id(int location_id)
{
    m_location_id = location_id;
    // Emitted before reset(), so a directly connected handler still sees the rows of the previous
    // location. There is no test for an equal id: assigning the same one runs the query again.
    emit location_idChanged();
    reset();
}

void ShipmentsModel::setDirection(Direction direction)
{
    m_direction = direction;
    emit directionChanged(direction);
    reset();
}

// The index i is a position in m_show, and runList() reads position i as status id i + 1, so
// setShowDelivered with 3 governs status 4. The early return spares a query when nothing changes.
#define SHIPMENTS_FLAG(Setter, i, Signal)      \
    void ShipmentsModel::Setter(bool value)    \
    {                                          \
        if (m_show[i] == value)                \
            return;                            \
        m_show[i] = value;                     \
        emit Signal(value);                    \
    }
SHIPMENTS_FLAG(setShowPacking, 0, showPackingChanged)
SHIPMENTS_FLAG(setShowPacked, 1, showPackedChanged)
SHIPMENTS_FLAG(setShowShipped, 2, showShippedChanged)
SHIPMENTS_FLAG(setShowDelivered, 3, showDeliveredChanged)
SHIPMENTS_FLAG(setShowCheckedin, 4, showCheckedinChanged)
SHIPMENTS_FLAG(setShowCancelled, 5, showCancelledChanged)
#undef SHIPMENTS_FLAG

void ShipmentsModel::setGroupresults(bool value)
{
    if (m_groupresults == value)
        return;
    m_groupresults = value;
    emit groupresultsChanged(value);
}

void ShipmentsModel::reset()
{
    // The search text is not stored, so after a search any change of flag, grouping, direction or
    // location lists without it until search() is called again.
    runList(QString());
}

void ShipmentsModel::search(QString searchstring)
{
    runList(searchstring);
}

void ShipmentsModel::runList(const QString &searchstring)
{
    QStringList where{QStringLiteral("s.status = 0")};
    // Location 0 means every location, and the direction then has no effect. For location 5,
    // Inbound gives "s.recipient = 5"; All needs its parentheses because the conditions are later
    // joined with AND.
    if (m_location_id != 0) {
        const QString id = QString::number(m_location_id);
        if (m_direction == Inbound)
            where << QStringLiteral("s.recipient = %1").arg(id);
        else if (m_direction == Outbound)
            where << QStringLiteral("s.sender = %1").arg(id);
        else
            where << QStringLiteral("(s.sender = %1 OR s.recipient = %1)").arg(id);
    }
    QStringList ids;
    for (int i = 0; i < 6; ++i) {
        if (m_show[i])
            ids << QString::number(i + 1);
    }
    // Keeps the IN list from being empty when all flags are off; 0 belongs to no flag. The default
    // flags give "1,2,3,4,5".
    if (ids.isEmpty())
        ids << QStringLiteral("0");
    where << QStringLiteral("lh.shipmentstatus_id IN (%1)").arg(ids.join(QLatin1Char(',')));
    QVariantList values;
    if (!searchstring.isEmpty()) {
        where << QStringLiteral("(%1 OR %2 OR %3)")
                     .arg(literalContains(QStringLiteral("s.title")), literalContains(QStringLiteral("ls.title")),
                          literalContains(QStringLiteral("lr.title")));
        // One value for each of the three title conditions; the number must change together with
        // them.
        values = {searchstring, searchstring, searchstring};
    }
    // Products are summed per quantity_id before the join, so totals of 3 and 4 give one row with
    // 7, not two rows. A shipment without history has a NULL status, which fails the IN test and
    // drops out despite the LEFT JOIN. The shipment_id at the end of both orders settles equal
    // dates.
    const QString sql =
        QStringLiteral(
            "SELECT s.*, ls.title AS sendertitle, lr.title AS recipienttitle, IFNULL(qp.total, 0) AS totalproducts, "
            "IFNULL(st.title, 'N/A') AS shipmentstatus, IFNULL(lh.shipmentstatus_id, 0) AS shipmentstatus_id, "
            "lh.created AS lastchange FROM shipments s "
            "LEFT JOIN locations ls ON ls.location_id = s.sender "
            "LEFT JOIN locations lr ON lr.location_id = s.recipient "
            "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY quantity_id) qp "
            "ON qp.quantity_id = s.quantity_id "
            "LEFT JOIN shipmenthistory lh ON lh.shipmenthistory_id = %1 "
            "LEFT JOIN shipmentstatuses st ON st.shipmentstatus_id = lh.shipmentstatus_id "
            "WHERE %2 ORDER BY %3")
            .arg(StockSql::latestShipmentHistory(QStringLiteral("shipmenthistory_id"), QStringLiteral("s.shipment_id")),
                 where.join(QStringLiteral(" AND ")),
                 m_groupresults ? QStringLiteral("lh.shipmentstatus_id ASC, s.date_sent DESC, s.shipment_id DESC")
                                : QStringLiteral("s.date_sent DESC, s.shipment_id DESC"));
    runStatement(sql, values);
}

QVariant ShipmentsModel::data(const QModelIndex &index, int role) const
{
    // An unknown role yields an empty name, matches none of the four and gets the base class's
    // answer.
    const QByteArray name = roleNames().value(role);
    if (name == "date_sent" || name == "date_received" || name == "created" || name == "modified")
        return localOf(MovementQueryModel::data(index, role));
    return MovementQueryModel::data(index, role);
}

// ---- carriers ----

ShipmentCarrierModel::ShipmentCarrierModel(QObject *parent)
    : MovementQueryModel(parent)
{
    reset();
}

void ShipmentCarrierModel::search(QString searchstring)
{
    QString where = QStringLiteral("carrier IS NOT NULL AND carrier != ''");
    QVariantList values;
    if (!searchstring.isEmpty()) {
        where += QStringLiteral(" AND ") + literalContains(QStringLiteral("carrier"));
        values << searchstring;
    }
    // Sorting by lower(carrier) puts spellings that differ only in case together; the second key
    // fixes their order.
    runStatement(QStringLiteral("SELECT DISTINCT carrier FROM shipments WHERE %1 ORDER BY lower(carrier) ASC, carrier ASC").arg(where),
                 values);
}

// ---- shipment stock ----

ShipmentsStockModel::ShipmentsStockModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ShipmentsStockModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ShipmentsStockModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> ShipmentsStockModel::roleNames() const
{
    return {{Qt::UserRole + 1, "title"}, {Qt::UserRole + 2, "total"}};
}

QVariant ShipmentsStockModel::data(const QModelIndex &index, int role) const
{
    // The column is ignored: the role alone picks title or total, and a role not stored in the row
    // gives an invalid QVariant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row()).value(role);
}

void ShipmentsStockModel::setProduct_id(int product_id)
{
    // The id starts at 0, so assigning 0 to a new model runs no query and leaves it without even
    // the total row.
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
    reset();
}

void ShipmentsStockModel::reset()
{
    // No path may return before endResetModel(). A failed query also gets there, leaving just a
    // total of 0.
    beginResetModel();
    m_rows.clear();
    int total = 0;
    QSqlQuery q(Database::connection());
    // By the flag order in ShipmentsModel, 2, 3 and 4 are packed, shipped and delivered: gone from
    // the sender, not yet checked in.
    q.prepare(QStringLiteral("SELECT s.title, ls.title, lr.title, s.created, qp.total FROM shipments s "
                             "JOIN quantityproducts qp ON qp.quantity_id = s.quantity_id AND qp.product_id = ? "
                             "AND qp.total > 0 LEFT JOIN locations ls ON ls.location_id = s.sender "
                             "LEFT JOIN locations lr ON lr.location_id = s.recipient WHERE %1 IN (2, 3, 4)")
                  .arg(StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"),
                                                       QStringLiteral("s.shipment_id"))));
    q.addBindValue(m_product_id);
    if (!q.exec()) {
        qDebug() << "ShipmentsStockModel::reset query.exec() failed";
    } else {
        while (q.next()) {
            // The titles are stored text: shown as text, never as markup.
            const QString title = QStringLiteral("%4 (%1)<br>%2 => %3")
                                      .arg(q.value(0).toString().toHtmlEscaped(), q.value(1).toString().toHtmlEscaped(),
                                           q.value(2).toString().toHtmlEscaped(),
                                           RavelClock::localText(q.value(3), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            m_rows.append({{Qt::UserRole + 1, title}, {Qt::UserRole + 2, q.value(4).toInt()}});
            total += q.value(4).toInt();
        }
    }
    // This row's total is marked-up text, whereas the rows above hold integers: 3 and 5 end in
    // "<b>8</b>".
    m_rows.append({{Qt::UserRole + 1, QStringLiteral("<b>TOTAL</b>")},
                   {Qt::UserRole + 2, QStringLiteral("<b>%1</b>").arg(total)}});
    endResetModel();
}
