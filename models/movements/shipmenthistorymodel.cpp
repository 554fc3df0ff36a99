/*
 * Reads a shipment's history rows and the list of statuses through the query handling of
 * MovementQueryModel, and appends new history rows. Choosing a shipment with load or
 * setShipment_id runs reset, which queries again and derives the packed, checked-in and cancelled
 * flags from the rows found. updateHistory writes straight to the database under the model's
 * current shipment id and does not reread, so a caller sets the shipment first and loads again to
 * see the new row.
 */
#include "shipmenthistorymodel.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

ShipmentHistoryModel::ShipmentHistoryModel(QObject *parent)
    : MovementQueryModel(parent)
{
    reset();
}

void ShipmentHistoryModel::reset()
{
    // The scan below only switches flags on, so they are cleared first; otherwise a flag of the
    // previous shipment would survive.
    setCompletedpacked(false);
    setCompletedcheckin(false);
    m_completedcancel = false;
    m_readOk = runStatement(QStringLiteral("SELECT h.*, IFNULL(st.title, '') AS shipmentstatus FROM shipmenthistory h "
                                           "LEFT JOIN shipmentstatuses st ON st.shipmentstatus_id = h.shipmentstatus_id "
                                           "WHERE h.shipment_id = %1 ORDER BY %2")
                                .arg(m_shipment_id)
                                .arg(StockSql::shipmentHistoryOrder()));
    fetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        // A flag tells that its status occurs anywhere in the history, not that it is the latest:
        // rows with 2, 3 and 5 set both packed and checked in.
        const int status = value(row, "shipmentstatus_id").toInt();
        if (status == 2)
            setCompletedpacked(true);
        else if (status == 5)
            setCompletedcheckin(true);
        else if (status == 6)
            m_completedcancel = true;
    }
}

QVariant ShipmentHistoryModel::data(const QModelIndex &index, int role) const
{
    // Stored UTC times are shown in the store's time.
    const QByteArray name = roleNames().value(role);
    if (name == "created" || name == "modified")
        return RavelClock::localText(MovementQueryModel::data(index, role), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return MovementQueryModel::data(index, role);
}

void ShipmentHistoryModel::load(int id)
{
    // Rereads even for an unchanged id, where setShipment_id returns early. ShipmentModel depends
    // on this after a save has added a row or was undone.
    m_shipment_id = id;
    reset();
}

void ShipmentHistoryModel::setShipment_id(int shipment_id)
{
    if (m_shipment_id == shipment_id)
        return;
    m_shipment_id = shipment_id;
    reset();
    emit shipment_idChanged(shipment_id);
}

STOCK_SETTER(ShipmentHistoryModel, setCompletedpacked, bool, m_completedpacked, completedpackedChanged)
STOCK_SETTER(ShipmentHistoryModel, setCompletedcheckin, bool, m_completedcheckin, completedcheckinChanged)

bool ShipmentHistoryModel::updateHistory(int shipmentstatus_id, QString notes)
{
    if (!Permissions::writeRefusal(QStringLiteral("shipmenthistory")).isEmpty())
        return false;
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, notes, created, createdby, "
                             "modified, modifiedby, status) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
    // The values follow the column order of the INSERT; a new row has the same time and user as
    // creator and modifier.
    for (const QVariant &v : QVariantList{m_shipment_id, shipmentstatus_id, notes, now, user, now, user})
        q.addBindValue(v);
    if (!q.exec()) {
        qDebug() << "ShipmentHistoryModel::updateHistory failed:" << q.lastError().text();
        return false;
    }
    return true;
}

ShipmentStatusesModel::ShipmentStatusesModel(QObject *parent)
    : MovementQueryModel(parent)
{
    reset();
}

void ShipmentStatusesModel::reset()
{
    runStatement(QStringLiteral("SELECT shipmentstatus_id, title, ordering FROM shipmentstatuses ORDER BY ordering"));
}

int ShipmentStatusesModel::indexOf(int shipmentstatus_id)
{
    fetchAll();
    // Row 0 is also the answer when no row has the status, and the last match wins.
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (value(row, "shipmentstatus_id").toInt() == shipmentstatus_id)
            found = row;
    }
    return found;
}
