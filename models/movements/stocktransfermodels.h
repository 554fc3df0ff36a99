#pragma once
// Stock transfers (one location asking others for stock) and their
// requests, one per location asked; accepting a request sends the accepted
// stock as a shipment.

#include "models/movements/movementquerymodel.h"

#include <QDateTime>
#include <QQuickItem>

class LocationModel;
class ProductQuantityTableModel;

class StockTransferModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int stocktransfer_id READ stocktransfer_id WRITE setStocktransfer_id NOTIFY stocktransfer_idChanged)
    Q_PROPERTY(int sender_id READ sender_id WRITE setSender_id NOTIFY sender_idChanged)
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(LocationModel *sender READ sender CONSTANT)
    Q_PROPERTY(ProductQuantityTableModel *requestedquantity READ requestedquantity CONSTANT)
    Q_PROPERTY(ProductQuantityTableModel *acceptedquantity READ acceptedquantity CONSTANT)

public:
    explicit StockTransferModel(QQuickItem *parent = nullptr);

    int stocktransfer_id() const { return m_stocktransfer_id; }
    int sender_id() const { return m_sender_id; }
    QString state() const { return m_state; }
    LocationModel *sender() const { return m_sender; }
    ProductQuantityTableModel *requestedquantity() const { return m_requested; }
    ProductQuantityTableModel *acceptedquantity() const { return m_accepted; }

    // The row write of save(); false when it failed.
    bool write();

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void saveAndRedirect(QString page, int page_id);
    void stocktransfer_idChanged(int arg);
    void sender_idChanged(int arg);
    void stateChanged(QString state);

public slots:
    void load(int stocktransfer_id);
    void save();
    void cancel();
    void setStocktransfer_id(int arg);
    void setSender_id(int arg);
    void setState(QString state);

private:
    int m_stocktransfer_id = 0;
    int m_sender_id = 0;
    QString m_state;
    LocationModel *m_sender;
    ProductQuantityTableModel *m_requested;
    ProductQuantityTableModel *m_accepted;
};

class StockTransferRequestModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int stocktransferrequest_id READ stocktransferrequest_id WRITE setStocktransferrequest_id NOTIFY stocktransferrequest_idChanged)
    Q_PROPERTY(int stocktransfer_id READ stocktransfer_id WRITE setStocktransfer_id NOTIFY stocktransfer_idChanged)
    Q_PROPERTY(int sender_id READ sender_id WRITE setSender_id NOTIFY sender_idChanged)
    Q_PROPERTY(int recipient_id READ recipient_id WRITE setRecipient_id NOTIFY recipient_idChanged)
    Q_PROPERTY(QString response READ response WRITE setResponse NOTIFY responseChanged)
    Q_PROPERTY(QDateTime responded READ responded WRITE setResponded NOTIFY respondedChanged)
    Q_PROPERTY(int requestedquantity_id READ requestedquantity_id WRITE setRequestedquantity_id NOTIFY requestedquantity_idChanged)
    Q_PROPERTY(int acceptedquantity_id READ acceptedquantity_id WRITE setAcceptedquantity_id NOTIFY acceptedquantity_idChanged)
    Q_PROPERTY(LocationModel *sender READ sender CONSTANT)
    Q_PROPERTY(LocationModel *recipient READ recipient CONSTANT)
    Q_PROPERTY(ProductQuantityTableModel *requestedquantity READ requestedquantity CONSTANT)
    Q_PROPERTY(ProductQuantityTableModel *acceptedquantity READ acceptedquantity CONSTANT)

public:
    explicit StockTransferRequestModel(QQuickItem *parent = nullptr);

    int stocktransferrequest_id() const { return m_id; }
    int stocktransfer_id() const { return m_stocktransfer_id; }
    int sender_id() const { return m_sender_id; }
    int recipient_id() const { return m_recipient_id; }
    QString response() const { return m_response; }
    QDateTime responded() const { return m_responded; }
    int requestedquantity_id() const { return m_requestedquantity_id; }
    int acceptedquantity_id() const { return m_acceptedquantity_id; }
    LocationModel *sender() const { return m_sender; }
    LocationModel *recipient() const { return m_recipient; }
    ProductQuantityTableModel *requestedquantity() const { return m_requested; }
    ProductQuantityTableModel *acceptedquantity() const { return m_accepted; }

    // The writes of save() without its signals, inside the caller's
    // transaction: the two sets, the row and, for a first acceptance, the
    // shipment (its id in *shipment). False when one failed.
    // `claimed` is set when the write gives the request its first answer here.
    bool write(int *shipment, bool *claimed = nullptr);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void saveAndRedirect(QString page, int page_id);
    void stocktransferrequest_idChanged(int arg);
    void stocktransfer_idChanged(int stocktransfer_id);
    void sender_idChanged(int arg);
    void recipient_idChanged(int arg);
    void responseChanged(QString response);
    void respondedChanged(QDateTime responded);
    void requestedquantity_idChanged(int requestedquantity_id);
    void acceptedquantity_idChanged(int acceptedquantity_id);

public slots:
    void load(int stocktransferrequest_id);
    void save();
    void cancel();
    void setStocktransferrequest_id(int id);
    void setStocktransfer_id(int arg);
    void setSender_id(int arg);
    void setRecipient_id(int arg);
    void setResponse(QString response);
    void setResponded(QDateTime responded);
    void setRequestedquantity_id(int arg);
    void setAcceptedquantity_id(int arg);

private:
    int m_id = 0;
    int m_stocktransfer_id = 0;
    int m_sender_id = 0;
    int m_recipient_id = 0;
    QString m_response;
    QDateTime m_responded;
    int m_requestedquantity_id = 0;
    int m_acceptedquantity_id = 0;
    LocationModel *m_sender;
    LocationModel *m_recipient;
    QString m_failure; // why the shipment of an acceptance was refused
    ProductQuantityTableModel *m_requested;
    ProductQuantityTableModel *m_accepted;
};

// The live transfers or requests of a location, by direction and state.
class StockTransfersModel : public MovementQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool showall READ showall WRITE setShowall NOTIFY showallChanged)
    Q_PROPERTY(bool showregular READ showregular WRITE setShowregular NOTIFY showregularChanged)
    Q_PROPERTY(bool showcancelled READ showcancelled WRITE setShowcancelled NOTIFY showcancelledChanged)
    Q_PROPERTY(bool showcomplete READ showcomplete WRITE setShowcomplete NOTIFY showcompleteChanged)
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY directionChanged)

public:
    enum Direction { All = 0, Sent = 1, Received = 2 };
    Q_ENUM(Direction)

    explicit StockTransfersModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;

    int location_id() const { return m_location_id; }
    bool showall() const { return m_showall; }
    bool showregular() const { return m_showregular; }
    bool showcancelled() const { return m_showcancelled; }
    bool showcomplete() const { return m_showcomplete; }
    Direction direction() const { return m_direction; }
    void setLocation_id(int location_id);
    void setDirection(Direction direction);

    Q_INVOKABLE int count() { return rowCount(); }
    Q_INVOKABLE int getOrderID(int row) { return value(row, "order_id").toInt(); }

signals:
    void location_idChanged();
    void showallChanged(bool showall);
    void showregularChanged(bool showregular);
    void showcancelledChanged(bool showcancelled);
    void directionChanged(Direction direction);
    void showcompleteChanged(bool showcomplete);

public slots:
    void search(QString) {}
    virtual void reset();
    void refresh() { rerun(); }
    void setShowall(bool value);
    void setShowregular(bool value);
    void setShowcancelled(bool value);
    void setShowcomplete(bool value);

protected:
    // The location condition of the list (direction and state).
    QString locationFilter(const QString &senderColumn, const QString &recipientColumn,
                           const QString &completeCondition, const QString &pendingCondition) const;

    int m_location_id = 0;
    bool m_showall = false;
    bool m_showregular = true;
    bool m_showcancelled = false;
    bool m_showcomplete = false;
    Direction m_direction = All;
};

class StockTransferRequestsModel : public StockTransfersModel
{
    Q_OBJECT
    Q_PROPERTY(int stocktransfer_id READ stocktransfer_id WRITE setStocktransfer_id NOTIFY stocktransfer_idChanged)
public:
    explicit StockTransferRequestsModel(QObject *parent = nullptr);
    int stocktransfer_id() const { return m_stocktransfer_id; }

signals:
    void stocktransfer_idChanged(int stocktransfer_id);

public slots:
    void reset() override;
    void setStocktransfer_id(int stocktransfer_id);

private:
    int m_stocktransfer_id = 0;
};
