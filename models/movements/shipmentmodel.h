/*
 * Exposes one shipment to QML as bindable properties, each with a change signal, and offers slots
 * to load, save and cancel it. Edits go through the setters into the fields and reach storage with
 * save(), whose outcome comes back through signals because it returns nothing. Private steps split
 * that save into a check, the writes and the stock move. The fields holding what the last load
 * read stand beside the editable ones, so a save can compare the two.
 */
#pragma once
// The editable record of one shipment. Saving a change of status moves
// stock: Packed takes the products from the sender, Checked In gives them
// to the recipient, Cancelled undoes what happened.

#include <QDateTime>
#include <QQuickItem>

// Names are enough here because the class holds only pointers to these three; code that calls
// their members needs the full headers.
class LocationModel;
class ProductQuantityTableModel;
class ShipmentHistoryModel;

// Being a QQuickItem, it can be declared inside a QML scene and takes an item as parent.
// Properties without WRITE, such as quantity_id, sendermodel, history, notice and the created and
// modified fields, can be read and bound in QML but not assigned there.
class ShipmentModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int shipment_id READ shipment_id WRITE setShipment_id NOTIFY shipment_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString carrier READ carrier WRITE setCarrier NOTIFY carrierChanged)
    Q_PROPERTY(int quantity_id READ quantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(int sender READ sender WRITE setSender NOTIFY senderChanged)
    Q_PROPERTY(LocationModel *sendermodel READ sendermodel NOTIFY sendermodelChanged)
    Q_PROPERTY(QDateTime date_sent READ date_sent WRITE setDate_sent NOTIFY date_sentChanged)
    Q_PROPERTY(int recipient READ recipient WRITE setRecipient NOTIFY recipientChanged)
    Q_PROPERTY(LocationModel *recipientmodel READ recipientmodel NOTIFY recipientmodelChanged)
    Q_PROPERTY(QDateTime date_received READ date_received WRITE setDate_received NOTIFY date_receivedChanged)
    Q_PROPERTY(ProductQuantityTableModel *quantities READ quantities WRITE setQuantities NOTIFY quantitiesChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QDateTime created READ created NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(int shipmentstatus_id READ shipmentstatus_id WRITE setShipmentstatus_id NOTIFY shipmentstatus_idChanged)
    Q_PROPERTY(QString shipmentstatus READ shipmentstatus WRITE setShipmentstatus NOTIFY shipmentstatusChanged)
    Q_PROPERTY(ShipmentHistoryModel *history READ history NOTIFY historyChanged)
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(bool checkedout READ checkedout WRITE setCheckedout NOTIFY checkedoutChanged)
    Q_PROPERTY(bool checkedin READ checkedin WRITE setCheckedin NOTIFY checkedinChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)
    Q_PROPERTY(bool deleted READ deleted WRITE setDeleted NOTIFY deletedChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    // What the last save tells its user beside its success (a tag that did
    // not arrive at the check-in), or empty.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    // The numbers equal those of ShipmentsModel::Direction, but the two are separate C++ types, so
    // handing a value from one class to the other in C++ needs a cast. Keep both lists in step.
    enum Direction { All = 0, Inbound = 1, Outbound = 2 };
    Q_ENUM(Direction)

    explicit ShipmentModel(QQuickItem *parent = nullptr);

    // The name a status id takes; empty outside 1 to 9.
    static QString statusName(int shipmentstatus_id);

    int shipment_id() const { return m_shipment_id; }
    QString title() const { return m_title; }
    QString carrier() const { return m_carrier; }
    int quantity_id() const { return m_quantity_id; }
    int sender() const { return m_sender; }
    // Hands out the pointer itself, so the caller works on the same object as this model. The
    // field starts as null, and a reader has to allow for that; recipientmodel(), quantities() and
    // history() follow the same pattern.
    LocationModel *sendermodel() const { return m_sendermodel; }
    QDateTime date_sent() const { return m_date_sent; }
    int recipient() const { return m_recipient; }
    LocationModel *recipientmodel() const { return m_recipientmodel; }
    QDateTime date_received() const { return m_date_received; }
    ProductQuantityTableModel *quantities() const { return m_quantities; }
    QString notes() const { return m_notes; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    // Starts at 0, which is no named status: statusName() has names for 1 to 9 and gives an empty
    // text for 0.
    int shipmentstatus_id() const { return m_shipmentstatus_id; }
    QString shipmentstatus() const { return m_shipmentstatus; }
    ShipmentHistoryModel *history() const { return m_history; }
    Direction direction() const { return m_direction; }
    bool checkedout() const { return m_checkedout; }
    bool checkedin() const { return m_checkedin; }
    bool unsavedchanges() const { return m_unsavedchanges; }
    bool deleted() const { return m_deleted; }
    QString processingmessage() const { return m_processingmessage; }
    QString notice() const { return m_notice; }

    void setDirection(Direction direction);
    void setQuantities(ProductQuantityTableModel *quantities);

    Q_INVOKABLE int getNewId();

signals:
    void createdChanged();
    void createdbyChanged();
    void modifiedChanged();
    void modifiedbyChanged();
    void directionChanged(Direction direction);
    void quantitiesChanged();
    // A caller has to listen to this signal and saveFailed() to learn how a save ended, since
    // save() has no return value.
    void saveSuccessful();
    void saveFailed(QString message);
    void noticeChanged();
    void sendermodelChanged();
    void recipientmodelChanged();
    void historyChanged();
    // Checkout and checkin are not properties and have no getter, unlike checkedout and checkedin.
    // QML can set them by calling their slots and follow them through these signals, but it cannot
    // bind to them.
    void checkoutChanged(bool checkout);
    void checkedoutChanged(bool checkedout);
    void checkinChanged(bool checkin);
    void checkedinChanged(bool checkedin);
    void shipmentstatus_idChanged(int shipmentstatus_id);
    void quantity_idChanged(int quantity_id);
    void unsavedchangesChanged(bool unsavedchanges);
    void shipment_idChanged(int shipment_id);
    void titleChanged(QString title);
    void senderChanged(int sender);
    void date_sentChanged(QDateTime date_sent);
    void recipientChanged(int recipient);
    void date_receivedChanged(QDateTime date_received);
    void notesChanged(QString notes);
    void shipmentstatusChanged(QString shipmentstatus);
    void deletedChanged(bool deleted);
    void processingmessageChanged(QString processingmessage);
    void carrierChanged(QString carrier);

public slots:
    void load(int shipment_id);
    void save();
    void cancel();
    void setCheckout(bool checkout);
    void setCheckedout(bool checkedout);
    void setCheckin(bool checkin);
    void setCheckedin(bool checkedin);
    void setShipmentstatus_id(int shipmentstatus_id);
    void setUnsavedchanges(bool unsavedchanges);
    void setShipment_id(int shipment_id);
    void setTitle(QString title);
    void setSender(int sender);
    void setDate_sent(QDateTime date_sent);
    void setRecipient(int recipient);
    void setDate_received(QDateTime date_received);
    void setNotes(QString notes);
    // The quantity_id property has no WRITE, so QML reaches this setter by a call, as in
    // setQuantity_id(7), and not by assignment.
    void setQuantity_id(int quantity_id);
    void setShipmentstatus(QString shipmentstatus);
    void setDeleted(bool deleted);
    void setProcessingmessage(QString processingmessage);
    void setCarrier(QString carrier);

private:
    // The first refusal of a save, or an empty text.
    QString refusal();
    // The writes of a save inside one savepoint; an error text, empty on success.
    // Whether saving the status moves stock.
    bool movesStock() const;
    // Success is an empty text here but true in moveStock(), so the two results are tested in
    // opposite ways. A savepoint can be rolled back as a unit, even within an outer transaction,
    // and the time comes in as an argument so that the writes of one save can share it.
    QString writeSave(const QString &now);
    // The stock move of a status change; false when it failed.
    bool moveStock();

    int m_shipment_id = 0;
    QString m_title;
    QString m_carrier;
    int m_quantity_id = 0;
    int m_sender = 0;
    LocationModel *m_sendermodel = nullptr;
    // A default QDateTime is null, so a missing sending time is recognised by isValid() being
    // false and not by a special date. The same holds for the other time fields.
    QDateTime m_date_sent;
    int m_recipient = 0;
    LocationModel *m_recipientmodel = nullptr;
    QDateTime m_date_received;
    ProductQuantityTableModel *m_quantities = nullptr;
    QString m_notes;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    int m_shipmentstatus_id = 0;
    QString m_shipmentstatus;
    ShipmentHistoryModel *m_history = nullptr;
    Direction m_direction = All;
    bool m_checkedout = false;
    bool m_checkedin = false;
    bool m_unsavedchanges = false;
    bool m_deleted = false;
    QString m_processingmessage;
    QString m_notice;
    bool m_checkout = false;
    bool m_checkin = false;
    // Kept apart from m_shipmentstatus_id because a setter can change that one before the save.
    // With a single field, the status the shipment had at loading would be lost by then.
    int m_loadedstatus = 0;
    // What the last load read, to refuse changes after the products left.
    int m_loadedsender = 0;
    int m_loadedrecipient = 0;
    bool m_cancelledbefore = false;
    // The tags the check-in just saved left out, for its user.
    QString notArrivedNotice() const;
};
