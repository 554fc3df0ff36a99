/*
 * Works out how many stock transfers and shipments wait at the session's location, and whether a
 * stock check is due, by querying the default database. update() runs four queries in turn on one
 * QSqlQuery and hands the results to setters, which store a value and emit its signal only when it
 * differs. The stock check flag comes last because it is derived from the days and the limit
 * already held in the object. Counts that update() does not touch change only through their
 * setters.
 */
#include "alertmanager.h"

#include "app/appsettings.h"
#include "app/core/sessionstate.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Shipments at a location whose newest history entry has one of the statuses.
QString shipmentCount(const char *side, const char *statuses)
{
    // SQL can bind values but not column names or a list inside IN, so these are pasted into the
    // text and callers pass literals; the location stays a bound value. With "recipient" and "3,
    // 4" the filter reads s.recipient = :location_id and newest status IN (3, 4).
    return QStringLiteral("SELECT COUNT(*) FROM shipments s WHERE s.status = 0 AND s.%1 = :location_id "
                          "AND %2 IN (%3)")
        .arg(QLatin1String(side),
             StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"), QStringLiteral("s.shipment_id")),
             QLatin1String(statuses));
}

void logFailure(const QSqlQuery &query)
{
    qDebug() << "query: failed: " << query.lastQuery() << query.lastError().text();
}
} // namespace

AlertManager::AlertManager(QObject *parent)
    : QObject(parent)
{
}

void AlertManager::update()
{
    const int location = SessionState::locationId();
    qDebug() << "AlertManager::update called: " << location;
    QSqlQuery query(QSqlDatabase::database());

    query.prepare(QStringLiteral("SELECT COUNT(*) FROM stocktransferrequests WHERE status = 0 "
                                 "AND recipient = :location_id AND response = 'AWAITING RESPONSE'"));
    query.bindValue(QStringLiteral(":location_id"), location);
    // If the query fails, the previous count stays and no signal goes out.
    if (query.exec() && query.next())
        setAlertsstocktransfers(query.value(0).toInt());
    qDebug() << "Alertsstocktransfers: " << m_alertsstocktransfers;

    query.prepare(shipmentCount("recipient", "3, 4"));
    query.bindValue(QStringLiteral(":location_id"), location);
    if (!query.exec())
        logFailure(query);
    // After a failed exec(), next() returns false, so a failure also lands in the else branch and
    // the old count is kept.
    if (query.next())
        setAlertsgoodsin(query.value(0).toInt());
    else
        qDebug() << "Alertsgoodsin: failed";
    qDebug() << "Alertsgoodsin: " << m_alertsgoodsin;

    query.prepare(shipmentCount("sender", "1, 2"));
    query.bindValue(QStringLiteral(":location_id"), location);
    if (!query.exec())
        logFailure(query);
    if (query.next())
        setAlertsgoodsout(query.value(0).toInt());
    else
        qDebug() << "Alertsgoodsout: failed";
    qDebug() << "Alertsgoodsout: " << m_alertsgoodsout;

    // The cast drops the fraction, leaving whole elapsed days: 28.9 becomes 28. Descending order
    // with LIMIT 1 picks the newest row whose status is not 0.
    query.prepare(QStringLiteral("SELECT CAST(julianday('now') - julianday(created) AS INTEGER) FROM stockinventory "
                                 "WHERE location_id = :location_id AND status != 0 "
                                 "ORDER BY created DESC LIMIT 1"));
    query.bindValue(QStringLiteral(":location_id"), location);
    if (!query.exec())
        logFailure(query);
    // Unlike the counts above, a missing row or a failed query replaces the old value, with -1
    // meaning that no check is known.
    setStockcheckdays(query.next() ? query.value(0).toInt() : -1);
    qDebug() << "setStockcheckdays: " << m_stockcheckdays;

    // This needs its own test, because -1 is not greater than a limit such as 28 and would
    // otherwise count as up to date.
    if (m_stockcheckdays == -1) {
        qDebug() << "setAlertsstockchecks 1 => stockcheckdays==-1";
        setAlertsstockchecks(1);
    } else if (m_stockcheckdays > m_stockchecklimit) {
        qDebug().noquote() << QStringLiteral("setAlertsstockchecks 1 => stockcheckdays(%1)>stockchecklimit(%2)")
                                  .arg(m_stockcheckdays)
                                  .arg(m_stockchecklimit);
        setAlertsstockchecks(1);
    } else {
        // The limit itself is still in time: with a limit of 28, 28 days gives 0 and 29 days gives
        // 1.
        setAlertsstockchecks(0);
    }
}

void AlertManager::setAlertsgeneral(int value)
{
    if (m_alertsgeneral == value)
        return;
    m_alertsgeneral = value;
    emit alertsgeneralChanged(value);
}

void AlertManager::setAlertsproducts(int value)
{
    if (m_alertsproducts == value)
        return;
    m_alertsproducts = value;
    emit alertsproductsChanged(value);
}

void AlertManager::setAlertsgoodsin(int value)
{
    if (m_alertsgoodsin == value)
        return;
    m_alertsgoodsin = value;
    emit alertsgoodsinChanged(value);
}

void AlertManager::setAlertsgoodsout(int value)
{
    if (m_alertsgoodsout == value)
        return;
    m_alertsgoodsout = value;
    emit alertsgoodsoutChanged(value);
}

void AlertManager::setAlertslocations(int value)
{
    if (m_alertslocations == value)
        return;
    m_alertslocations = value;
    emit alertslocationsChanged(value);
}

void AlertManager::setAlertsplanograms(int value)
{
    if (m_alertsplanograms == value)
        return;
    m_alertsplanograms = value;
    emit alertsplanogramsChanged(value);
}

void AlertManager::setAlertsstockchecks(int value)
{
    if (m_alertsstockchecks == value)
        return;
    m_alertsstockchecks = value;
    emit alertsstockchecksChanged(value);
}

void AlertManager::setAlertssales(int value)
{
    if (m_alertssales == value)
        return;
    m_alertssales = value;
    emit alertssalesChanged(value);
}

void AlertManager::setAlertsstocktransfers(int value)
{
    if (m_alertsstocktransfers == value)
        return;
    m_alertsstocktransfers = value;
    emit alertsstocktransfersChanged(value);
}

void AlertManager::setStockcheckdays(int value)
{
    if (m_stockcheckdays == value)
        return;
    m_stockcheckdays = value;
    emit stockcheckdaysChanged(value);
}

// Changing the limit does not re-evaluate alertsstockchecks; the flag follows at the next
// update().
void AlertManager::setStockchecklimit(int value)
{
    if (m_stockchecklimit == value)
        return;
    m_stockchecklimit = value;
    emit stockchecklimitChanged(value);
}
