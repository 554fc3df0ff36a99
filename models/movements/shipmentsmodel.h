/*
 * Offers QML three list models that read shipments and never write them. ShipmentsModel keeps its
 * filters as properties and queries again when one changes, so its user need not call reset().
 * ShipmentCarrierModel keeps no filter and takes its search text with each call.
 * ShipmentsStockModel stands outside the shared base class and has no rows until its product id
 * changes or reset() is called.
 */
#pragma once
// Read-only shipment lists: the shipments of a location by direction and
// latest status, the carriers used so far, and the shipments in transit
// that hold a product.

#include "models/movements/movementquerymodel.h"

#include <QAbstractTableModel>

class ShipmentsModel : public MovementQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(bool showPacking READ showPacking WRITE setShowPacking NOTIFY showPackingChanged)
    Q_PROPERTY(bool showPacked READ showPacked WRITE setShowPacked NOTIFY showPackedChanged)
    Q_PROPERTY(bool showShipped READ showShipped WRITE setShowShipped NOTIFY showShippedChanged)
    Q_PROPERTY(bool showDelivered READ showDelivered WRITE setShowDelivered NOTIFY showDeliveredChanged)
    Q_PROPERTY(bool showCheckedin READ showCheckedin WRITE setShowCheckedin NOTIFY showCheckedinChanged)
    Q_PROPERTY(bool showCancelled READ showCancelled WRITE setShowCancelled NOTIFY showCancelledChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)

public:
    // Inbound compares the location with the recipient and Outbound with the sender; All accepts
    // either. It matters only while location_id is not 0.
    enum Direction { All = 0, Inbound = 1, Outbound = 2 };
    Q_ENUM(Direction)

    explicit ShipmentsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    int location_id() const { return m_location_id; }
    Direction direction() const { return m_direction; }
    // The position in m_show is the status id less one, here 0 for status 1. Reordering the array
    // would make each flag filter another status.
    bool showPacking() const { return m_show[0]; }
    bool showPacked() const { return m_show[1]; }
    bool showShipped() const { return m_show[2]; }
    bool showDelivered() const { return m_show[3]; }
    bool showCheckedin() const { return m_show[4]; }
    bool showCancelled() const { return m_show[5]; }
    bool groupresults() const { return m_groupresults; }

    void setLocation_id(int location_id);
    void setDirection(Direction direction);

    // A method without a change signal, so a QML binding on count() does not refresh by itself
    // when the rows change.
    Q_INVOKABLE int count() { return rowCount(); }
    // toInt() gives 0 for a value that is missing or not a number, so a caller should not take 0
    // for a shipment.
    Q_INVOKABLE int getShipmentID(int row) { return value(row, "shipment_id").toInt(); }

signals:
    void location_idChanged();
    void directionChanged(Direction direction);
    void showPackingChanged(bool showPacking);
    void showPackedChanged(bool showPacked);
    void showShippedChanged(bool showShipped);
    void showDeliveredChanged(bool showDelivered);
    void showCheckedinChanged(bool showCheckedin);
    void showCancelledChanged(bool showCancelled);
    void groupresultsChanged(bool groupresults);

public slots:
    void search(QString searchstring);
    void reset();
    void setShowPacking(bool value);
    void setShowPacked(bool value);
    void setShowShipped(bool value);
    void setShowDelivered(bool value);
    void setShowCheckedin(bool value);
    void setShowCancelled(bool value);
    void setGroupresults(bool value);

private:
    void runList(const QString &searchstring);

    int m_location_id = 0;
    Direction m_direction = All;
    // Cancelled shipments, the last position, stay hidden until asked for.
    bool m_show[6] = {true, true, true, true, true, false};
    // Affects the order alone: status first when true, otherwise newest sending date first. The
    // set of rows stays the same.
    bool m_groupresults = true;
};

class ShipmentCarrierModel : public MovementQueryModel
{
    Q_OBJECT
public:
    explicit ShipmentCarrierModel(QObject *parent = nullptr);
    Q_INVOKABLE int count() { return rowCount(); }

public slots:
    void search(QString searchstring);
    // An empty text adds no condition, so this brings back the full carrier list after a search.
    void reset() { search(QString()); }
};

class ShipmentsStockModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
public:
    explicit ShipmentsStockModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int product_id() const { return m_product_id; }

signals:
    void product_idChanged(int product_id);

public slots:
    void reset();
    void setProduct_id(int product_id);

private:
    int m_product_id = 0;
    // One hash per row, keyed by the role numbers that roleNames() publishes. After a reset the
    // last entry is the total, so there is one more row than shipments found.
    QList<QHash<int, QVariant>> m_rows;
};
