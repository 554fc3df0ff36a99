/*
 * Holds one shipment for editing and carries its products, tags and history through each status
 * change. load fills the fields, derives from the history what has already been packed, checked in
 * or cancelled, and remembers the loaded status, sender and recipient. save compares against those
 * remembered values: refusal checks the input, writeSave stores the product set, the shipment row,
 * the stock move and the history row inside one savepoint, and load then refreshes everything. The
 * stock flags change only in load, so code in save that runs before it still sees the state from
 * before the save.
 */
#include "shipmentmodel.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/settingsstore.h"
#include "models/locations/locationmodel.h"
#include "models/movements/shipmenthistorymodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"
#include "sync/onceactions.h"

#include <QDebug>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Text form of the stored UTC times. getNewId compares it with the created column as text, so both
// must have the same layout.
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime utcOf(const QVariant &text)
{
    return RavelClock::storedUtc(text);
}

// Empty text is stored as '', never as null.
QString nonNull(const QString &text)
{
    // Qt binds a null QString as SQL NULL, while an empty but non-null one is bound as ''.
    return text.isNull() ? QStringLiteral("") : text;
}

// The product counts of a stock set; ok false when the read failed.
QMap<int, int> setCounts(int quantity_id, bool *ok)
{
    // Several rows of one product are added up, so rows of 2 and 3 give 5, and products whose sum
    // is not above zero are left out. After a failed read the map is empty, which looks like an
    // empty set, so callers must test ok.
    QMap<int, int> counts;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id = ? "
                             "GROUP BY product_id HAVING SUM(total) > 0"));
    q.addBindValue(quantity_id);
    *ok = q.exec();
    while (q.next())
        counts.insert(q.value(0).toInt(), q.value(1).toInt());
    return counts;
}

} // namespace

// The received, created and modified times are copied from m_date_sent. Members are initialised in
// the order of their declaration, so m_date_sent has to be declared before those three.
ShipmentModel::ShipmentModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_sendermodel(new LocationModel(this))
    , m_date_sent(QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC))
    , m_recipientmodel(new LocationModel(this))
    , m_date_received(m_date_sent)
    , m_quantities(new ProductQuantityTableModel(this))
    , m_created(m_date_sent)
    , m_modified(m_date_sent)
    , m_history(new ShipmentHistoryModel(this))
{
    connect(m_quantities, &ProductQuantityTableModel::processingmessageChanged, this,
            &ShipmentModel::setProcessingmessage);
}

QString ShipmentModel::statusName(int shipmentstatus_id)
{
    // Indexed by id minus one, so 5 gives names[4], "Checked In". The numbers tested in moveStock,
    // movesStock and save rely on this numbering, and the range check has to grow with the list.
    static const char *names[] = {"Packing", "Packed", "Shipped", "Delivered", "Checked In",
                                  "Cancelled", "Missing", "Returned", "Partial Check In"};
    if (shipmentstatus_id < 1 || shipmentstatus_id > 9)
        return QString();
    return QString::fromLatin1(names[shipmentstatus_id - 1]);
}

// ---- setters ----

STOCK_SETTER_THEN(ShipmentModel, setTitle, QString, m_title, titleChanged, setUnsavedchanges(true))
STOCK_SETTER_THEN(ShipmentModel, setNotes, QString, m_notes, notesChanged, setUnsavedchanges(true))
STOCK_SETTER(ShipmentModel, setCarrier, QString, m_carrier, carrierChanged)
STOCK_SETTER(ShipmentModel, setShipmentstatus, QString, m_shipmentstatus, shipmentstatusChanged)
STOCK_SETTER(ShipmentModel, setQuantity_id, int, m_quantity_id, quantity_idChanged)
STOCK_SETTER(ShipmentModel, setDeleted, bool, m_deleted, deletedChanged)
STOCK_SETTER(ShipmentModel, setProcessingmessage, QString, m_processingmessage, processingmessageChanged)
STOCK_SETTER(ShipmentModel, setCheckedout, bool, m_checkedout, checkedoutChanged)
STOCK_SETTER(ShipmentModel, setCheckedin, bool, m_checkedin, checkedinChanged)
STOCK_SETTER(ShipmentModel, setUnsavedchanges, bool, m_unsavedchanges, unsavedchangesChanged)
STOCK_SETTER(ShipmentModel, setCheckout, bool, m_checkout, checkoutChanged)
STOCK_SETTER(ShipmentModel, setCheckin, bool, m_checkin, checkinChanged)
STOCK_SETTER_THEN(ShipmentModel, setSender, int, m_sender, senderChanged,
                  (m_sendermodel->load(m_sender), setUnsavedchanges(true)))
STOCK_SETTER_THEN(ShipmentModel, setRecipient, int, m_recipient, recipientChanged,
                  (m_recipientmodel->load(m_recipient), setUnsavedchanges(true)))
STOCK_SETTER_THEN(ShipmentModel, setShipment_id, int, m_shipment_id, shipment_idChanged, load(m_shipment_id))
STOCK_SETTER_THEN(ShipmentModel, setShipmentstatus_id, int, m_shipmentstatus_id, shipmentstatus_idChanged,
                  if (m_shipmentstatus_id >= 1 && m_shipmentstatus_id <= 9)
                      setShipmentstatus(statusName(m_shipmentstatus_id)))

// Dates are held in UTC, so what is stored never depends on the time zone
// of the value a page hands in.
void ShipmentModel::setDate_sent(QDateTime date_sent)
{
    date_sent = date_sent.toUTC();
    // QDateTime compares instants, so a held value in another time spec could equal the new one;
    // the timeSpec test makes sure it is still replaced by the UTC form.
    if (m_date_sent == date_sent && m_date_sent.timeSpec() == Qt::UTC)
        return;
    m_date_sent = date_sent;
    emit date_sentChanged(m_date_sent);
    setUnsavedchanges(true);
}

void ShipmentModel::setDate_received(QDateTime date_received)
{
    date_received = date_received.toUTC();
    // Same rule as for the sent date: an equal instant is skipped only if the held value is
    // already in UTC.
    if (m_date_received == date_received && m_date_received.timeSpec() == Qt::UTC)
        return;
    m_date_received = date_received;
    emit date_receivedChanged(m_date_received);
    setUnsavedchanges(true);
}

void ShipmentModel::setQuantities(ProductQuantityTableModel *quantities)
{
    m_quantities = quantities;
}

void ShipmentModel::setDirection(Direction direction)
{
    m_direction = direction;
    emit directionChanged(direction);
    // Only a shipment without an id gets this device's location filled in; a stored one keeps the
    // sender and recipient it was saved with.
    if (m_shipment_id != 0)
        return;
    const int location = SettingsStore::read(QStringLiteral("location_id")).toInt();
    if (direction == Inbound) {
        setRecipient(location);
    } else if (direction == Outbound) {
        // Assigned directly instead of through setSender, so filling in the default does not mark
        // the shipment as having unsaved changes. The signal and the location load therefore have
        // to be done here.
        m_sender = location;
        emit senderChanged(m_sender);
        m_sendermodel->load(m_sender);
    }
}

// ---- load ----

void ShipmentModel::load(int shipment_id)
{
    // Fills the model from the row with this id, or resets it to an empty new shipment when there
    // is none or the read fails. The related models are loaded afterwards in both cases.
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT s.shipment_id, s.title, s.carrier, s.quantity_id, s.sender, s.date_sent, "
                             "s.recipient, s.date_received, s.notes, s.created, s.modified, IFNULL(cu.name, ''), "
                             "IFNULL(mu.name, ''), s.status FROM shipments s LEFT JOIN users cu ON cu.user_id = "
                             "s.createdby LEFT JOIN users mu ON mu.user_id = s.modifiedby WHERE s.shipment_id = ?"));
    q.addBindValue(shipment_id);
    if (!q.exec())
        qDebug() << "ShipmentModel::load failed:" << q.lastError().text();
    if (q.next()) {
        // The id is written directly because setShipment_id itself calls load.
        if (m_shipment_id != q.value(0).toInt()) {
            m_shipment_id = q.value(0).toInt();
            emit shipment_idChanged(m_shipment_id);
        }
        setTitle(q.value(1).toString());
        setCarrier(q.value(2).toString());
        setQuantity_id(q.value(3).toInt());
        setSender(q.value(4).toInt());
        setDate_sent(utcOf(q.value(5)));
        setRecipient(q.value(6).toInt());
        setDate_received(utcOf(q.value(7)));
        setNotes(q.value(8).toString());
        m_created = utcOf(q.value(9));
        m_modified = utcOf(q.value(10));
        m_createdby = q.value(11).toString();
        m_modifiedby = q.value(12).toString();
    } else {
        // No row was found: the id goes to 0, which save takes as the sign to insert instead of
        // update.
        if (m_shipment_id != 0) {
            m_shipment_id = 0;
            emit shipment_idChanged(0);
        }
        setTitle(QString());
        setCarrier(QString());
        setNotes(QString());
        setQuantity_id(0);
        setSender(0);
        setRecipient(0);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
        setDate_sent(now);
        setDate_received(now);
        m_created = now;
        m_modified = now;
        m_createdby.clear();
        m_modifiedby.clear();
        m_shipmentstatus_id = 0;
        m_loadedstatus = 0;
    }
    emit createdChanged();
    emit createdbyChanged();
    emit modifiedChanged();
    emit modifiedbyChanged();

    // The related models are read again even if their ids did not change, because their contents
    // may have, for example through the stock move of the save just made.
    m_quantities->load(m_quantity_id);
    m_sendermodel->load(m_sender);
    m_recipientmodel->load(m_recipient);
    m_history->load(m_shipment_id);
    // Packed, checked in and cancelled come from the whole history and not from the current
    // status, so a shipment now at Delivered still counts as checked out if it was packed earlier.
    setCheckedout(m_history->completedpacked());
    setCheckedin(m_history->completedcheckin());
    m_cancelledbefore = m_history->completedcancel();
    // The history is ordered newest first, so row 0 holds the current status. Without any history
    // the shipment counts as Packing, 1.
    if (m_history->count() > 0)
        setShipmentstatus_id(m_history->get(0).value(QStringLiteral("shipmentstatus_id")).toInt());
    else
        setShipmentstatus_id(1);
    // These are the values save and refusal compare with. Since a new shipment is remembered with
    // status 1, saving it unchanged at 1 writes no history row and moves no stock.
    m_loadedstatus = m_shipmentstatus_id;
    m_loadedsender = m_sender;
    m_loadedrecipient = m_recipient;
    // Has to come last, because the setters for title, notes, dates, sender and recipient raise
    // this flag while the fields are being filled.
    setUnsavedchanges(false);
}

// ---- save ----

QString ShipmentModel::refusal()
{
    // The checks run in order and the first that fails gives the message; an empty result means
    // the save may go on. Nothing is written here, so a refused save needs no undoing.
    if (m_sender == 0)
        return QStringLiteral("Please specify the sender");
    if (m_recipient == 0)
        return QStringLiteral("Please specify the recipient");
    if (m_sender == m_recipient)
        return QStringLiteral("The sender and recipient must be different locations");
    if (m_shipmentstatus_id == 0)
        return QStringLiteral("Please set the current status of the shipment");
    if (m_quantities->totalquantity() == 0)
        return QStringLiteral("A shipment must contain products");
    // An empty title may repeat. For others the shipment's own row is left out of the count, but
    // deleted shipments are included, so their reference numbers stay taken.
    if (!m_title.isEmpty()) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM shipments WHERE title = ? AND shipment_id != ?"));
        q.addBindValue(m_title);
        q.addBindValue(m_shipment_id);
        if (q.exec() && q.next() && q.value(0).toInt() > 0)
            return QStringLiteral("A shipment with this reference number already exists");
    }
    // Once the products have left the sender, what left is fixed.
    if (m_shipment_id != 0 && m_checkedout) {
        bool ok = false;
        const QMap<int, int> stored = setCounts(m_quantity_id, &ok);
        // The table's rows are summed per product before the comparison, so how they are split
        // does not matter: rows of 1 and 2 for product 7 equal a stored count of 3.
        QMap<int, int> held;
        for (const QVariant &row : m_quantities->quantitylist()) {
            const QVariantMap r = row.toMap();
            held[r.value(QStringLiteral("product_id")).toInt()] += r.value(QStringLiteral("quantity")).toInt();
        }
        // A failed read of the stored counts refuses as well, since it cannot be shown that the
        // products are unchanged.
        if (!ok || stored != held || m_sender != m_loadedsender || m_recipient != m_loadedrecipient)
            return QStringLiteral("The products, sender and recipient of a packed shipment cannot be changed");
    }
    return QString();
}

bool ShipmentModel::movesStock() const
{
    // Tells whether reaching the current status moves stock, using the same conditions as
    // moveStock, so the two must be changed together. A second check-in gives false, as does a
    // cancel of a shipment that was neither packed nor checked in.
    return (m_shipmentstatus_id == 2 && !m_checkedout) || (m_shipmentstatus_id == 5 && !m_checkedin)
           || (m_shipmentstatus_id == 6 && !m_cancelledbefore && (m_checkedin || m_checkedout));
}

namespace {

// The shipment's tagged items (live rows of its set `shipmentSet`) go live
// (status 0) or leave (status 1) the stock set of `location`. Leaving, only
// a row the set holds is written.
bool moveShipmentTags(int shipmentSet, int location, int status)
{
    // The join pairs each live tag of the shipment with the location's own stock set. A location
    // whose quantity_id is 0 yields no rows, and the function then reports success without
    // writing. The two tests on the bound status switch on one condition each: leaving requires a
    // live row in the location's set, going live requires the item and its transponder to have
    // status 0.
    QSqlDatabase db = Database::connection();
    QSqlQuery q(db);
    // Going live, a tag sold since the packing stays out: it did not arrive.
    q.prepare(QStringLiteral("SELECT l.quantity_id, t.productinstance_id FROM quantitytags t JOIN locations l ON "
                             "l.location_id=? AND l.quantity_id<>0 WHERE t.quantity_id=? AND t.status=0 AND (?=0 OR "
                             "EXISTS (SELECT 1 FROM quantitytags o WHERE o.quantity_id=l.quantity_id AND "
                             "o.productinstance_id=t.productinstance_id AND o.status=0)) AND (?<>0 OR EXISTS (SELECT 1 "
                             "FROM productinstances pi JOIN transponders tr ON tr.transponder_id=pi.transponder_id WHERE "
                             "pi.productinstance_id=t.productinstance_id AND pi.status=0 AND tr.status=0)) ORDER BY "
                             "t.quantitytag_id"));
    // Bound by position: the location, the shipment's set, then the status twice, once for each
    // direction test in the query.
    q.addBindValue(location);
    q.addBindValue(shipmentSet);
    q.addBindValue(status);
    q.addBindValue(status);
    if (!q.exec()) {
        qDebug() << "ShipmentModel: the shipment's tags could not be read:" << q.lastError().text();
        return false;
    }
    // All pairs are collected before the first write, so the writer's changes cannot affect the
    // SELECT while it is still being read.
    QList<QPair<int, int>> tags;
    while (q.next())
        tags.append({q.value(0).toInt(), q.value(1).toInt()});
    if (tags.isEmpty())
        return true;
    StockSql::SetWriter writer(db, SessionState::userId(), StockSql::now());
    QString error;
    for (const auto &t : qAsConst(tags)) {
        // One failed tag ends the move. Tags already written are not reversed here; that is left
        // to the savepoint in save.
        if (!writer.tag(t.first, t.second, status, &error)) {
            qDebug() << "ShipmentModel: a tag of the shipment could not be moved:" << error;
            return false;
        }
    }
    return true;
}

} // namespace

// Counts and tags move together, and a failure of either returns false, on which save rolls
// everything back. If 5 units go from A to B, packing takes 5 from A and check-in adds 5 to B; a
// later cancel takes 5 from B and returns 5 to A. If the shipment was only packed, the cancel
// skips the recipient and just returns the 5 to A.
bool ShipmentModel::moveStock()
{
    // A tagged item moves with its unit: packed, it leaves the sender's set;
    // checked in, it is live in the recipient's; cancelled, it is back where
    // it was.
    if (m_shipmentstatus_id == 2 && !m_checkedout)
        return m_quantities->stockRemove(m_sender, 1, m_shipment_id) && moveShipmentTags(m_quantity_id, m_sender, 1);
    if (m_shipmentstatus_id == 5 && !m_checkedin)
        return m_quantities->stockAdd(m_recipient, 1, m_shipment_id) && moveShipmentTags(m_quantity_id, m_recipient, 0);
    if (m_shipmentstatus_id == 6 && !m_cancelledbefore) {
        // A shipment is undone once: a later Cancelled moves nothing.
        if (m_checkedin
            && (!m_quantities->stockRemove(m_recipient, 1, m_shipment_id)
                || !moveShipmentTags(m_quantity_id, m_recipient, 1)))
            return false;
        if (m_checkedout
            && (!m_quantities->stockAdd(m_sender, 1, m_shipment_id) || !moveShipmentTags(m_quantity_id, m_sender, 0)))
            return false;
    }
    // Statuses such as Shipped or Delivered, and repeated steps, end here: nothing to move counts
    // as success.
    return true;
}

// Does the writing part of save and returns an empty text on success or the message for the user.
// It changes the ids held by this object and by the product table as it goes, so save must restore
// them on failure.
QString ShipmentModel::writeSave(const QString &now)
{
    const QString failed = QStringLiteral("The shipment could not be saved");
    bool tableSaved = false;
    // The outcome of the table's save is learned from its signal, which has to arrive before
    // save() returns. The lambda holds a reference to a local variable, so it must be disconnected
    // before this function ends.
    const auto saved = connect(m_quantities, &ProductQuantityTableModel::saveSuccessful, this,
                               [&tableSaved] { tableSaved = true; });
    // Once the products left the sender, the set is what left, kept as
    // stored: its tags sold since stay in it (a check-in leaves them out).
    if (m_shipment_id != 0 && m_checkedout && m_quantities->quantity_id() == m_quantity_id && m_quantity_id != 0)
        tableSaved = true;
    else
        m_quantities->save();
    disconnect(saved);
    if (!tableSaved || m_quantities->quantity_id() == 0)
        return failed;
    // Saving may have given the table a set of its own, so the id is taken from there before the
    // shipment row refers to it.
    m_quantity_id = m_quantities->quantity_id();

    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    const QVariantList common{nonNull(m_title), nonNull(m_carrier), m_quantity_id, m_sender, m_date_sent.toUTC().toString(kFormat),
                              m_recipient, m_date_received.toUTC().toString(kFormat), nonNull(m_notes)};
    // The update also sets status back to 0, so saving a shipment that was deleted with cancel
    // makes it live again.
    if (m_shipment_id != 0) {
        q.prepare(QStringLiteral("UPDATE shipments SET title = ?, carrier = ?, quantity_id = ?, sender = ?, "
                                 "date_sent = ?, recipient = ?, date_received = ?, notes = ?, modified = ?, "
                                 "modifiedby = ?, status = 0 WHERE shipment_id = ?"));
        for (const QVariant &v : common + QVariantList{now, user, m_shipment_id})
            q.addBindValue(v);
    } else {
        q.prepare(QStringLiteral("INSERT INTO shipments (title, carrier, quantity_id, sender, date_sent, recipient, "
                                 "date_received, notes, created, createdby, modified, modifiedby, status) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (const QVariant &v : common + QVariantList{now, user, now, user})
            q.addBindValue(v);
    }
    // An update that touches no row means the shipment is gone from the table, and that counts as
    // a failure too.
    if (!q.exec() || (m_shipment_id != 0 && q.numRowsAffected() != 1)) {
        qDebug() << "ShipmentModel::save failed:" << q.lastQuery() << q.lastError().text();
        return failed;
    }
    // The stock move and the history row both need the shipment's id, so a new shipment is
    // inserted before either of them.
    if (m_shipment_id == 0)
        m_shipment_id = q.lastInsertId().toInt();
    if (m_shipment_id == 0)
        return failed;

    // Only a changed status moves stock and adds history; editing the title or notes alone does
    // neither.
    if (m_shipmentstatus_id != m_loadedstatus) {
        if (!moveStock())
            return QStringLiteral("The stock of the shipment could not be moved");
        // updateHistory writes under the id held by the history model, which for a new shipment
        // has not been given the inserted id yet.
        m_history->load(m_shipment_id);
        if (!m_history->updateHistory(m_shipmentstatus_id, nonNull(m_notes)))
            return failed;
    }
    return QString();
}

void ShipmentModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("shipments")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = StockSql::now();
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // writeSave overwrites these ids, and a rollback restores only the database, so they are kept
    // here for the failure path.
    const int oldId = m_shipment_id;
    const int oldSet = m_quantity_id;
    const int tableSet = m_quantities->quantity_id();
    const bool statusChange = m_shipmentstatus_id != m_loadedstatus;
    QString error;
    {
        // Done first on another device, the stock move is taken back at the sync (OnceActions).
        OnceActions::Action once(Database::connection());
        // Everything written from here to the release stands or falls together, including the
        // claims kept by the once action.
        StockSql::Savepoint savepoint(Database::connection(), "shipmentsave");
        error = savepoint.began() ? writeSave(now) : QStringLiteral("The shipment could not be saved");
        const int status = m_shipmentstatus_id;
        const QString done = status == 2   ? QStringLiteral("packed")
                             : status == 3 ? QStringLiteral("shipped")
                             : status == 4 ? QStringLiteral("delivered")
                             : status == 5 ? QStringLiteral("checked in")
                                           : QStringLiteral("cancelled");
        const QString onceOnly = status == 2 ? QStringLiteral("its products left the sender once")
                              : status == 5 ? QStringLiteral("its products were counted in once")
                                            : QStringLiteral("it was undone once");
        // Taken after writeSave, so an untitled new shipment is named by the id it has just
        // received.
        const QString name = m_title.isEmpty() ? QString::number(m_shipment_id) : m_title;
        // The stock flags still describe the state before this save, so movesStock answers for the
        // move writeSave has just made.
        if (error.isEmpty() && statusChange && movesStock()) {
            once.claimShipmentStatus(m_shipment_id, status,
                                     QStringLiteral("Shipment %1 was already %2 on another device: %3.")
                                         .arg(name, done, onceOnly));
            // A packing that meets a cancel made elsewhere is taken back.
            if (status == 2 && !m_cancelledbefore)
                once.claimShipmentStatus(m_shipment_id, 6,
                                         QStringLiteral("Shipment %1 was cancelled on another device: its packing was "
                                                        "taken back.")
                                             .arg(name));
        }
        // A step that moves nothing, made once the server holds the shipment
        // that far, is not recorded again: the server's record stands.
        if (error.isEmpty() && statusChange && (status == 3 || status == 4) && m_shipment_id > 0)
            once.claimShipmentStatus(m_shipment_id, status,
                                     QStringLiteral("Shipment %1 was already %2 on another device: its history holds "
                                                    "that step once.")
                                         .arg(name, done));
        // A cancel of a shipment not known packed here returns the packed
        // units once the server is found holding it packed.
        if (error.isEmpty() && statusChange && status == 6 && !m_cancelledbefore && !m_checkedout && !m_checkedin)
            once.returnIfPacked(m_shipment_id,
                                QStringLiteral("Shipment %1 was packed on another device: its cancel returned the packed "
                                               "units to the sender.")
                                    .arg(name));
        // Kept before the savepoint is released, so that a failure to record the claims also
        // undoes the shipment and its stock move.
        if (error.isEmpty() && !once.keep())
            error = QStringLiteral("The shipment could not be saved");
        if (!savepoint.release(error.isEmpty()) && error.isEmpty())
            error = QStringLiteral("The shipment could not be saved");
    }
    // Worked out before load, which would set m_checkedin and so hide that this save was the
    // check-in. Any other save that gets this far empties the notice of an earlier one.
    const QString notice = error.isEmpty() && statusChange && m_shipmentstatus_id == 5 && !m_checkedin
                               ? notArrivedNotice()
                               : QString();
    if (notice != m_notice) {
        m_notice = notice;
        emit noticeChanged();
    }
    if (!error.isEmpty()) {
        // Nothing was kept: the record stays as it was before the save.
        m_shipment_id = oldId;
        m_quantity_id = oldSet;
        // The table may have taken the id of a set that was rolled back; it has to point at its
        // former set again, or the next save would refer to one that does not exist.
        m_quantities->setQuantity_id(tableSet);
        m_history->load(m_shipment_id);
        emit saveFailed(Database::failureText(error));
        return;
    }
    // Only the location that this packing or check-in changed is saved. This must come before
    // load, which updates the flags tested here.
    if (statusChange && m_shipmentstatus_id == 2 && !m_checkedout)
        m_sendermodel->save();
    else if (statusChange && m_shipmentstatus_id == 5 && !m_checkedin)
        m_recipientmodel->save();
    // Rereading makes the saved status the new m_loadedstatus, so saving again does not repeat the
    // stock move or the history row.
    load(m_shipment_id);
    setUnsavedchanges(false);
    emit saveSuccessful();
}

QString ShipmentModel::notArrivedNotice() const
{
    // Gives one sentence for each tag reported by the product table, joined with spaces; without
    // such tags the text is empty, which means there is no notice.
    const QString name = m_title.isEmpty() ? QString::number(m_shipment_id) : m_title;
    QStringList told;
    for (const QString &tag : m_quantities->notArrived())
        told << QStringLiteral("Tag %1 did not arrive with shipment %2: it was sold before the check-in, so it was "
                               "not counted in.")
                    .arg(tag, name);
    return told.join(QLatin1Char(' '));
}

// ---- cancel ----

void ShipmentModel::cancel()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("shipments")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_shipment_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("UPDATE shipments SET status = 1, modified = ?, modifiedby = ? WHERE shipment_id = ?"));
        q.addBindValue(StockSql::now());
        q.addBindValue(SessionState::userId());
        q.addBindValue(m_shipment_id);
        if (!q.exec() || q.numRowsAffected() != 1) {
            qDebug() << "ShipmentModel::cancel failed:" << q.lastError().text();
            emit saveFailed(QStringLiteral("The shipment could not be deleted"));
            return;
        }
    }
    setUnsavedchanges(false);
    setDeleted(true);
    emit saveSuccessful();
}

// Finds the shipment's id by its creation time, for when the row is no longer stored under the id
// held here. If several rows share that second, the one modified last is taken, and if none is
// found the held id is returned.
int ShipmentModel::getNewId()
{
    const QString created = m_created.toUTC().toString(kFormat);
    QSqlQuery q(Database::connection());
    // Another shipment made in the same second must not be taken for this
    // one while this one's own row is still there.
    if (m_shipment_id > 0) {
        q.prepare(QStringLiteral("SELECT 1 FROM shipments WHERE shipment_id = ? AND created = ?"));
        q.addBindValue(m_shipment_id);
        q.addBindValue(created);
        if (q.exec() && q.next())
            return m_shipment_id;
    }
    q.prepare(QStringLiteral("SELECT shipment_id FROM shipments WHERE created = ? ORDER BY modified DESC LIMIT 1"));
    q.addBindValue(created);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return m_shipment_id;
}
