/*
 * Builds one SELECT over the orders from the location, the status flags and an optional search
 * text, and leaves running it to the base class. The filter setters, reset() and search() all end
 * in runList(), while refresh() repeats the current statement through rerun(). data() then adapts
 * single roles for display. The search text is not stored, so changing a filter drops it.
 */
#include "ordersmodel.h"

#include "models/stock/stocksql.h"

#include <QDebug>

OrdersModel::OrdersModel(QObject *parent)
    : MovementQueryModel(parent)
{
    // No selected column has this name. It is registered as an extra role so that data() can work
    // it out from status.
    setExtraRoles({QByteArrayLiteral("statuslabel")});
    reset();
}

// There is no test for an unchanged value, so setting the same location again still runs the query
// afresh.
void OrdersModel::setLocation_id(int location_id)
{
    m_location_id = location_id;
    emit location_idChanged();
    reset();
}

// The member is assigned before reset() because runList() reads it to build the condition.
#define ORDERS_FLAG(Setter, member, Signal) \
    void OrdersModel::Setter(bool value)    \
    {                                       \
        if (member == value)                \
            return;                         \
        member = value;                     \
        emit Signal(value);                 \
        reset();                            \
    }
ORDERS_FLAG(setShowall, m_showall, showallChanged)
ORDERS_FLAG(setShowregular, m_showregular, showregularChanged)
ORDERS_FLAG(setShowcancelled, m_showcancelled, showcancelledChanged)
#undef ORDERS_FLAG

void OrdersModel::reset()
{
    qDebug() << "OrdersModel::reset start";
    runList(QString());
    qDebug() << "OrdersModel::reset end";
}

void OrdersModel::search(QString searchstring)
{
    if (searchstring.isEmpty())
        reset();
    else
        runList(searchstring);
    qDebug() << "Query updating" << statement();
}

void OrdersModel::refresh()
{
    qDebug() << "OrdersModel::refresh start" << statement();
    rerun();
    qDebug() << "OrdersModel::refresh end";
}

void OrdersModel::runList(const QString &searchstring)
{
    QStringList where;
    // showall leaves the condition out, so orders with a status other than 0 and 1 appear too.
    // With all three flags off, the constant 0 matches no row and the list is empty.
    if (!m_showall) {
        if (m_showregular && m_showcancelled)
            where << QStringLiteral("o.status IN (0, 1)");
        else if (m_showregular)
            where << QStringLiteral("o.status = 0");
        else if (m_showcancelled)
            where << QStringLiteral("o.status = 1");
        else
            where << QStringLiteral("0");
    }
    // Location 0 means orders of every location.
    if (m_location_id != 0)
        where << QStringLiteral("o.location_id = %1").arg(m_location_id);
    QVariantList values;
    // The name is joined from three parts: a missing honorific with Ann and Lee gives Ann Lee
    // after trimming. Orders without a customer show N/A, but a search leaves them out.
    if (!searchstring.isEmpty()) {
        where << QStringLiteral("c.name IS NOT NULL AND ") + literalContains(QStringLiteral("c.name"));
        values << searchstring;
    }
    // Newest sale first, by the time written (the server's and the
    // handheld's ISO form and the desktop's text sort alike).
    const QString sql =
        QStringLiteral("SELECT o.*, qp.total AS totalproducts, IFNULL(c.name, 'N/A') AS customer, l.title AS location "
                       "FROM orders o "
                       "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY quantity_id) "
                       "qp ON qp.quantity_id = o.quantity_id "
                       "LEFT JOIN (SELECT customer_id, trim(IFNULL(honorific, '') || ' ' || IFNULL(firstname, '') || "
                       "' ' || IFNULL(lastname, '')) AS name FROM customers) c ON c.customer_id = o.customer_id "
                       "LEFT JOIN locations l ON l.location_id = o.location_id "
                       "%1 ORDER BY julianday(o.saledate) DESC, julianday(o.created) DESC, o.order_id DESC")
            .arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")));
    qDebug() << sql;
    runStatement(sql, values);
}

QVariant OrdersModel::data(const QModelIndex &index, int role) const
{
    const QByteArray name = roleNames().value(role);
    // Only status 1 reads as Cancelled; a null status converts to 0 and reads as Sold.
    if (name == "statuslabel")
        return value(index.row(), "status").toInt() == 1 ? QStringLiteral("Cancelled") : QStringLiteral("Sold");
    // Stored as UTC, shown in local time.
    if (name == "created" || name == "modified" || name == "saledate" || name == "returndate")
        return StockSql::localTimeText(MovementQueryModel::data(index, role));
    return MovementQueryModel::data(index, role);
}
