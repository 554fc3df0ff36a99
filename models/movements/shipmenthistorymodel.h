#pragma once
// A shipment's status history, newest first, and the list of status names.

#include "models/movements/movementquerymodel.h"

class ShipmentHistoryModel : public MovementQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int shipment_id READ shipment_id WRITE setShipment_id NOTIFY shipment_idChanged)
    Q_PROPERTY(bool completedpacked READ completedpacked WRITE setCompletedpacked NOTIFY completedpackedChanged)
    Q_PROPERTY(bool completedcheckin READ completedcheckin WRITE setCompletedcheckin NOTIFY completedcheckinChanged)

public:
    explicit ShipmentHistoryModel(QObject *parent = nullptr);

    int shipment_id() const { return m_shipment_id; }
    bool completedpacked() const { return m_completedpacked; }
    bool completedcheckin() const { return m_completedcheckin; }
    // Some row has the status 6 (Cancelled).
    bool completedcancel() const { return m_completedcancel; }
    // The last reset read the history.
    bool readOk() const { return m_readOk; }

    // created and modified as local "yyyy-MM-dd HH:mm:ss" text.
    QVariant data(const QModelIndex &index, int role) const override;

    Q_INVOKABLE int count() { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int idx) { return rowMap(idx); }
    // Adds a row for the model's shipment; whether it was written.
    Q_INVOKABLE bool updateHistory(int shipmentstatus_id, QString notes);

signals:
    void shipment_idChanged(int shipment_id);
    void completedpackedChanged(bool completedpacked);
    void completedcheckinChanged(bool completedcheckin);

public slots:
    void load(int id);
    void reset();
    void setShipment_id(int shipment_id);
    void setCompletedpacked(bool completedpacked);
    void setCompletedcheckin(bool completedcheckin);

private:
    int m_shipment_id = 0;
    bool m_completedpacked = false;
    bool m_completedcheckin = false;
    bool m_completedcancel = false;
    bool m_readOk = true;
};

class ShipmentStatusesModel : public MovementQueryModel
{
    Q_OBJECT
public:
    explicit ShipmentStatusesModel(QObject *parent = nullptr);

    Q_INVOKABLE int count() { return rowCount(); }
    Q_INVOKABLE QVariant shipmentstatus_id(int row) { return value(row, "shipmentstatus_id"); }
    Q_INVOKABLE QVariant title(int row) { return value(row, "title"); }
    Q_INVOKABLE int indexOf(int shipmentstatus_id);

public slots:
    void reset();
};
