/*
 * Loads, saves and cancels single stock transfers and their requests, and runs the statements
 * behind the lists of both. The two record models treat id 0 as not stored yet and put their ids
 * back when a write fails. Saving a request is the longest path: its two quantity tables, its row
 * and, on a first acceptance, a shipment are written under one savepoint, and signals go out after
 * that has closed. The list models share one location filter and run their statement again when
 * most of their settings change.
 */
#include "stocktransfermodels.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "models/locations/locationmodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stocksetter.h"
#include "models/stock/stocksql.h"
#include "models/movements/transfersql.h"
#include "sync/onceactions.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Stored as the response time of a request that has no answer.
const QString kNoTime = QStringLiteral("0000-00-00 00:00:00");

// Whether a table's save() reported success.
bool saveTable(ProductQuantityTableModel *table)
{
    // The signal is the sole report of success that save() gives here. The connection is cut
    // before the flag leaves scope.
    bool saved = false;
    const auto c = QObject::connect(table, &ProductQuantityTableModel::saveSuccessful, [&saved] { saved = true; });
    table->save();
    QObject::disconnect(c);
    // The id is checked as well, because the request row written next refers to it.
    return saved && table->quantity_id() != 0;
}

// Expects a query already prepared and bound. The log shows the statement with its placeholders,
// not the bound values.
bool execLogged(QSqlQuery &q)
{
    qDebug() << q.lastQuery();
    if (!q.exec()) {
        qDebug() << q.lastError().text();
        return false;
    }
    qDebug() << "query succeeded!";
    return true;
}

} // namespace

// ---- transfer ----

StockTransferModel::StockTransferModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_sender(new LocationModel(this))
    , m_requested(new ProductQuantityTableModel(this))
    , m_accepted(new ProductQuantityTableModel(this))
{
}

STOCK_SETTER(StockTransferModel, setSender_id, int, m_sender_id, sender_idChanged)
STOCK_SETTER(StockTransferModel, setState, QString, m_state, stateChanged)

void StockTransferModel::setStocktransfer_id(int arg)
{
    // The same id again does not read the row a second time; load() does that.
    if (m_stocktransfer_id == arg)
        return;
    m_stocktransfer_id = arg;
    load(arg);
    emit stocktransfer_idChanged(arg);
}

// An id that is not found, or a failed query, leaves a new PENDING transfer with id 0, which a
// later save() inserts. The row's status is not looked at, so a cancelled transfer can be loaded
// too.
void StockTransferModel::load(int stocktransfer_id)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT stocktransfer_id, sender, state FROM stocktransfers WHERE stocktransfer_id = ? "
                             "LIMIT 1"));
    q.addBindValue(stocktransfer_id);
    if (q.exec() && q.next()) {
        setSender_id(q.value(1).toInt());
        setState(q.value(2).toString());
        m_stocktransfer_id = stocktransfer_id;
    } else {
        setSender_id(0);
        setState(QStringLiteral("PENDING"));
        m_stocktransfer_id = 0;
    }
    // Sent after sender and state are set, so a handler reads values that belong to the id.
    emit stocktransfer_idChanged(m_stocktransfer_id);
    // The nested models load last, since they take their ids from the members set above.
    m_sender->load(m_sender_id);
    m_requested->loadStockTransferRequested(m_stocktransfer_id);
    m_accepted->loadStockTransferAccepted(m_stocktransfer_id);
}

// Inserts when the id is 0 and updates otherwise. The update sets status to 0, so saving a
// cancelled transfer makes it live again.
bool StockTransferModel::write()
{
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    if (m_stocktransfer_id != 0) {
        q.prepare(QStringLiteral("UPDATE stocktransfers SET sender = ?, state = ?, modified = ?, modifiedby = ?, "
                                 "status = 0 WHERE stocktransfer_id = ?"));
        // The values bind by position: this order must follow the question marks of the statement.
        for (const QVariant &v : QVariantList{m_sender_id, m_state, now, user, m_stocktransfer_id})
            q.addBindValue(v);
    } else {
        q.prepare(QStringLiteral("INSERT INTO stocktransfers (sender, state, created, modified, createdby, modifiedby, "
                                 "status) VALUES (?, ?, ?, ?, ?, ?, 0)"));
        for (const QVariant &v : QVariantList{m_sender_id, m_state, now, now, user, user})
            q.addBindValue(v);
    }
    // An update that does not hit exactly one row counts as failed, for example when the id no
    // longer exists.
    if (!execLogged(q) || (m_stocktransfer_id != 0 && q.numRowsAffected() != 1))
        return false;
    if (m_stocktransfer_id == 0)
        m_stocktransfer_id = q.lastInsertId().toInt();
    return m_stocktransfer_id != 0;
}

void StockTransferModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stocktransfers")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // Kept because write() stores the new id in the member; after a failure the record must go on
    // with the id it had.
    const int old = m_stocktransfer_id;
    if (!write()) {
        m_stocktransfer_id = old;
        emit saveFailed(Database::failureText(QStringLiteral("The stock transfer could not be saved")));
        return;
    }
    emit stocktransfer_idChanged(m_stocktransfer_id);
    emit saveSuccessful();
}

void StockTransferModel::cancel()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stocktransfers")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A transfer that was never stored has nothing to mark, so cancelling it succeeds at once.
    if (m_stocktransfer_id != 0) {
        QSqlDatabase db = Database::connection();
        // Transfer and requests are marked together or not at all; otherwise live requests could
        // remain under a cancelled transfer.
        StockSql::Savepoint savepoint(db, "transfercancel");
        const QString now = StockSql::now();
        const int user = SessionState::userId();
        bool ok = savepoint.began();
        // Both tables carry the same columns used here, so one statement serves them with just the
        // table name put in.
        for (const char *table : {"stocktransfers", "stocktransferrequests"}) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE %1 SET status = 1, modified = ?, modifiedby = ? WHERE stocktransfer_id = ?")
                          .arg(QLatin1String(table)));
            q.addBindValue(now);
            q.addBindValue(user);
            q.addBindValue(m_stocktransfer_id);
            // After a first failure the remaining update is not run. The number of rows is not
            // checked, since a transfer may have no requests.
            ok = ok && q.exec();
        }
        if (!savepoint.release(ok)) {
            emit saveFailed(QStringLiteral("The stock transfer could not be cancelled"));
            return;
        }
    }
    emit saveSuccessful();
}

// ---- request ----

StockTransferRequestModel::StockTransferRequestModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_sender(new LocationModel(this))
    , m_recipient(new LocationModel(this))
    , m_requested(new ProductQuantityTableModel(this))
    , m_accepted(new ProductQuantityTableModel(this))
{
}

STOCK_SETTER(StockTransferRequestModel, setStocktransfer_id, int, m_stocktransfer_id, stocktransfer_idChanged)
STOCK_SETTER(StockTransferRequestModel, setSender_id, int, m_sender_id, sender_idChanged)
STOCK_SETTER(StockTransferRequestModel, setRecipient_id, int, m_recipient_id, recipient_idChanged)
STOCK_SETTER(StockTransferRequestModel, setResponse, QString, m_response, responseChanged)
STOCK_SETTER(StockTransferRequestModel, setResponded, QDateTime, m_responded, respondedChanged)
STOCK_SETTER(StockTransferRequestModel, setRequestedquantity_id, int, m_requestedquantity_id, requestedquantity_idChanged)
STOCK_SETTER(StockTransferRequestModel, setAcceptedquantity_id, int, m_acceptedquantity_id, acceptedquantity_idChanged)

void StockTransferRequestModel::setStocktransferrequest_id(int id)
{
    // As with the transfer, an unchanged id does not cause a new read.
    if (m_id == id)
        return;
    m_id = id;
    load(id);
    emit stocktransferrequest_idChanged(id);
}

// Without a row the record becomes an unsent request with id 0 and no response time. An invalid
// m_responded is what write() later takes as a first sign that no answer was given.
void StockTransferRequestModel::load(int stocktransferrequest_id)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT stocktransfer_id, sender, recipient, response, responded, requestedquantity_id, "
                             "acceptedquantity_id FROM stocktransferrequests WHERE stocktransferrequest_id = ? LIMIT 1"));
    q.addBindValue(stocktransferrequest_id);
    if (q.exec() && q.next()) {
        setStocktransfer_id(q.value(0).toInt());
        setSender_id(q.value(1).toInt());
        setRecipient_id(q.value(2).toInt());
        setResponse(q.value(3).toString());
        setResponded(RavelClock::storedUtc(q.value(4)));
        setRequestedquantity_id(q.value(5).toInt());
        setAcceptedquantity_id(q.value(6).toInt());
        m_id = stocktransferrequest_id;
    } else {
        setStocktransfer_id(0);
        setSender_id(0);
        setRecipient_id(0);
        setRequestedquantity_id(0);
        setAcceptedquantity_id(0);
        setResponse(QStringLiteral("UNSENT"));
        setResponded(QDateTime());
        m_id = 0;
    }
    // The fields come first and the signal after them, so that a handler does not meet the old
    // request's values under the new id.
    emit stocktransferrequest_idChanged(m_id);
    // These four read by the ids just set, so they have to follow the setters in either branch.
    m_sender->load(m_sender_id);
    m_recipient->load(m_recipient_id);
    m_requested->load(m_requestedquantity_id);
    m_accepted->load(m_acceptedquantity_id);
}

// Runs inside the caller's savepoint and returns at the first failure, leaving it to save() to
// undo rows and members. shipment must point to a variable and is set only when a shipment was
// made; claimed may be null.
bool StockTransferRequestModel::write(int *shipment, bool *claimed)
{
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    // Both tables go first, because the request row stores their ids and a new table has its id
    // only once saved.
    if (!saveTable(m_requested))
        return false;
    m_requestedquantity_id = m_requested->quantity_id();
    if (!saveTable(m_accepted))
        return false;
    m_acceptedquantity_id = m_accepted->quantity_id();

    // A decline is an answer too: it gets a response time, though it makes no shipment.
    const bool answered = m_response == QLatin1String("ACCEPTED") || m_response == QLatin1String("PARTIALLY ACCEPTED")
                          || m_response == QLatin1String("DECLINED");
    // The first response time is kept: a request accepted at 10:00 and saved again at 15:00 still
    // stores 10:00. One without an answer stores kNoTime, even if it had a time before.
    const QString responded = !answered ? kNoTime
                                        : (m_responded.isValid() ? m_responded.toUTC().toString(kFormat) : now);
    // Answered before: the stored row says so even when this record was not
    // loaded again since.
    bool answeredBefore = m_responded.isValid();
    QSqlQuery q(Database::connection());
    if (m_id != 0) {
        q.prepare(QStringLiteral("SELECT responded FROM stocktransferrequests WHERE stocktransferrequest_id = ?"));
        q.addBindValue(m_id);
        // If the stored answer cannot be read the save stops, as going on could make a second
        // shipment for the same request.
        if (!q.exec())
            return false;
        // Can only turn the flag on. A record loaded before the answer was stored still has an
        // invalid m_responded, and this catches it.
        if (q.next() && RavelClock::storedUtc(q.value(0)).isValid())
            answeredBefore = true;
        // Ends the read so that the same query object can be prepared for the write.
        q.finish();
        q.prepare(QStringLiteral("UPDATE stocktransferrequests SET sender = ?, recipient = ?, response = ?, "
                                 "responded = ?, requestedquantity_id = ?, acceptedquantity_id = ?, modified = ?, "
                                 "modifiedby = ?, status = 0 WHERE stocktransferrequest_id = ?"));
        for (const QVariant &v : QVariantList{m_sender_id, m_recipient_id, m_response, responded,
                                              m_requestedquantity_id, m_acceptedquantity_id, now, user, m_id})
            q.addBindValue(v);
    } else {
        q.prepare(QStringLiteral("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, response, "
                                 "responded, requestedquantity_id, acceptedquantity_id, created, modified, createdby, "
                                 "modifiedby, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        // The parent transfer is written on insert alone; the update above leaves a request under
        // the transfer it was created for.
        for (const QVariant &v : QVariantList{m_stocktransfer_id, m_sender_id, m_recipient_id, m_response, responded,
                                              m_requestedquantity_id, m_acceptedquantity_id, now, now, user, user})
            q.addBindValue(v);
    }
    if (!execLogged(q) || (m_id != 0 && q.numRowsAffected() != 1))
        return false;
    if (m_id == 0)
        m_id = q.lastInsertId().toInt();
    if (m_id == 0)
        return false;

    const bool accepted = m_response == QLatin1String("ACCEPTED") || m_response == QLatin1String("PARTIALLY ACCEPTED");
    // Only the first answer ships. Saving an accepted request again makes no second shipment, and
    // neither does accepting one that was declined before.
    if (accepted && !answeredBefore) {
        ShipmentModel s;
        // Loading id 0 begins a new shipment.
        s.load(0);
        // The roles swap, because goods travel against the request: if location 2 asks location 7,
        // the request has sender 2 and recipient 7, and the shipment has sender 7 and recipient 2.
        s.setSender(m_recipient_id);
        s.setRecipient(m_sender_id);
        // Ships what was accepted, not what was requested. It goes by the id, which is why the
        // accepted table had to be saved above.
        s.quantities()->addFromExistingQuantity(m_acceptedquantity_id);
        bool saved = false;
        const auto c = connect(&s, &ShipmentModel::saveSuccessful, [&saved] { saved = true; });
        // The shipment's own reason is kept in m_failure, from which save() builds its message.
        const auto f = connect(&s, &ShipmentModel::saveFailed, [this](const QString &why) { m_failure = why; });
        s.save();
        disconnect(c);
        disconnect(f);
        if (!saved || s.shipment_id() == 0)
            return false;
        *shipment = s.shipment_id();
    }
    // Tells the caller that this save holds the first answer, and only then are claims registered
    // for it.
    if (claimed)
        *claimed = answered && !answeredBefore;
    // Converted back from the text that was stored, so the record holds the same time a fresh load
    // would give. It comes last because answeredBefore depends on the old value.
    if (answered && !m_responded.isValid())
        m_responded = RavelClock::storedUtc(responded);
    return true;
}

void StockTransferRequestModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stocktransferrequests")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // write() changes these members as it goes, so their old values are needed to undo a save that
    // fails halfway.
    const int old[] = {m_id, m_requestedquantity_id, m_acceptedquantity_id};
    // The nested tables may receive new ids when saved; after a rollback those ids would name sets
    // that do not exist.
    const int sets[] = {m_requested->quantity_id(), m_accepted->quantity_id()};
    const QDateTime responded = m_responded;
    const QString response = m_response;
    int shipment = 0;
    bool ok;
    m_failure.clear();
    {
        // A first answer met at the sync by another device's answer or
        // deletion of the request is taken back with the shipment it made
        // (OnceActions): the request keeps the state the server holds.
        OnceActions::Action once(Database::connection());
        StockSql::Savepoint savepoint(Database::connection(), "requestsave");
        bool firstAnswer = false;
        ok = savepoint.began() && write(&shipment, &firstAnswer);
        // Later edits of an answered request register nothing; the claims concern the first answer
        // alone.
        if (ok && firstAnswer) {
            const QString ours = shipment != 0 ? QStringLiteral("the shipment made here was taken back")
                                               : QStringLiteral("the decline made here was not recorded");
            // The places are the request id, what the other device did and the outcome here. If
            // request 12 was accepted on both devices it reads "Transfer request 12 was already
            // accepted on another device: its shipment was made once."
            const QString label = QStringLiteral("Transfer request %1 was already %2 on another device: %3.");
            // One claim per answer the other device may have given, each with its own message. If
            // the other device declined, a shipment made here is reported as taken back; if this
            // device declined, the message says in each case that the decline was not recorded.
            for (const char *answer : {"ACCEPTED", "PARTIALLY ACCEPTED", "DECLINED"}) {
                const int code = OnceActions::answerCode(QLatin1String(answer));
                const bool sends = code != 3;
                once.claim(QStringLiteral("stocktransferrequests"), m_id, QStringLiteral("response"), code,
                           label.arg(QString::number(m_id), QString::fromLatin1(answer).toLower(),
                                     sends && shipment != 0 ? QStringLiteral("its shipment was made once") : ours));
            }
            // Covers a deletion elsewhere: status 1 is the value cancel() writes.
            once.claim(QStringLiteral("stocktransferrequests"), m_id, QStringLiteral("status"), 1,
                       label.arg(QString::number(m_id), QStringLiteral("deleted"), ours));
        }
        // Claims are kept only for a write that succeeded, and a failure to keep them is passed on
        // to release(), so answer and claims stand or fall together.
        ok = ok && once.keep();
        ok = savepoint.release(ok);
    }
    // Puts back the ids, the nested tables' ids and the response time, so that the record matches
    // the database again and the save can be repeated.
    if (!ok) {
        m_id = old[0];
        m_requestedquantity_id = old[1];
        m_acceptedquantity_id = old[2];
        m_requested->setQuantity_id(sets[0]);
        m_accepted->setQuantity_id(sets[1]);
        m_responded = responded;
        // Empty means the shipment gave no reason of its own, so the message comes from the
        // database layer instead.
        if (m_failure.isEmpty()) {
            emit saveFailed(Database::failureText(QStringLiteral("The stock transfer request could not be saved")));
            return;
        }
        // An acceptance whose shipment cannot be made leaves the request
        // unanswered, so that it can be answered again.
        if (m_response != response) {
            m_response = response;
            emit responseChanged(m_response);
        }
        emit saveFailed(QStringLiteral("This request cannot be accepted: ") + m_failure);
        return;
    }
    // The signals wait until the savepoint is released, so handlers do not act on a save that is
    // still undone.
    emit stocktransferrequest_idChanged(m_id);
    if (m_responded != responded)
        emit respondedChanged(m_responded);
    // One of the two signals is sent, not both: a new shipment leads the user to it, any other
    // save just reports success.
    if (shipment != 0)
        emit saveAndRedirect(QStringLiteral("shipment"), shipment);
    else
        emit saveSuccessful();
}

// Marks this request alone; the transfer above it and its other requests stay as they are. A
// request with id 0 has no row, and cancelling it succeeds without a statement.
void StockTransferRequestModel::cancel()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stocktransferrequests")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("UPDATE stocktransferrequests SET status = 1, modified = ?, modifiedby = ? WHERE "
                                 "stocktransferrequest_id = ?"));
        q.addBindValue(StockSql::now());
        q.addBindValue(SessionState::userId());
        q.addBindValue(m_id);
        // Unlike the cancelling of a transfer, exactly one row has to change here, so an id that
        // matches no row is reported as failed.
        if (!q.exec() || q.numRowsAffected() != 1) {
            emit saveFailed(QStringLiteral("The stock transfer request could not be cancelled"));
            return;
        }
    }
    emit saveSuccessful();
}

// ---- lists ----

StockTransfersModel::StockTransfersModel(QObject *parent)
    : MovementQueryModel(parent)
{
    // The statement selects no such column; data() supplies the value.
    setExtraRoles({QByteArrayLiteral("statuslabel")});
    // The requests list runs its own statement after this one.
    StockTransfersModel::reset();
}

// There is no test for an equal value, so setting the same location again also runs the list anew.
void StockTransfersModel::setLocation_id(int location_id)
{
    m_location_id = location_id;
    emit location_idChanged();
    reset();
}

void StockTransfersModel::setDirection(Direction direction)
{
    m_direction = direction;
    emit directionChanged(direction);
    reset();
}

// Writes a setter that ignores an equal value, otherwise stores it, emits the signal and runs the
// last argument as a statement.
#define TRANSFERS_FLAG(Setter, member, Signal, then) \
    void StockTransfersModel::Setter(bool value)     \
    {                                                \
        if (member == value)                         \
            return;                                  \
        member = value;                              \
        emit Signal(value);                          \
        then;                                        \
    }
// The first three query again at once. setShowcomplete passes (void)0: it stores and signals, and
// the list follows at the next reset().
TRANSFERS_FLAG(setShowall, m_showall, showallChanged, reset())
TRANSFERS_FLAG(setShowregular, m_showregular, showregularChanged, reset())
TRANSFERS_FLAG(setShowcancelled, m_showcancelled, showcancelledChanged, reset())
TRANSFERS_FLAG(setShowcomplete, m_showcomplete, showcompleteChanged, (void)0)
#undef TRANSFERS_FLAG

QString StockTransfersModel::locationFilter(const QString &senderColumn, const QString &recipientColumn,
                                            const QString &completeCondition, const QString &pendingCondition) const
{
    // Without a location there is no condition at all, so neither direction nor m_showcomplete
    // narrows the list.
    if (m_location_id == 0)
        return QString();
    const QString id = QString::number(m_location_id);
    QString side;
    if (m_direction == Sent)
        side = QStringLiteral("%1 = %2").arg(senderColumn, id);
    else if (m_direction == Received)
        side = QStringLiteral("%1 = %2").arg(recipientColumn, id);
    else
        side = QStringLiteral("(%1 = %3 OR %2 = %3)").arg(senderColumn, recipientColumn, id);
    // The leading AND lets callers append the result to a condition they already have, also when
    // it is empty. For location 4, direction Sent and pending transfers it is " AND t.sender = 4
    // AND t.state = 'PENDING'".
    return QStringLiteral(" AND %1 AND %2").arg(side, m_showcomplete ? completeCondition : pendingCondition);
}

// Lines are summed per quantity set before the joins. Joined directly, a request with 3 requested
// and 2 accepted lines would give 6 rows and count each line several times. The live test on
// requests stands in the join and not in WHERE, so a transfer with no live request still appears,
// with totals of 0 and an empty recipient title; one request shows its location's title, two or
// more show "Multiple Locations".
void StockTransfersModel::reset()
{
    // A transfer's figures are those of its requests not cancelled.
    const QString sql =
        QStringLiteral(
            "SELECT t.*, IFNULL(SUM(rq.total), 0) AS requestedproducts, IFNULL(SUM(ac.total), 0) AS acceptedproducts, "
            "CASE WHEN COUNT(r.stocktransfer_id) > 1 THEN 'Multiple Locations' ELSE IFNULL(MAX(lr.title), '') END "
            "AS recipienttitle, ls.title AS sendertitle, MAX(r.requestedquantity_id) AS requestedquantity_id, "
            "MAX(r.acceptedquantity_id) AS acceptedquantity_id, COUNT(r.stocktransfer_id) AS locations FROM stocktransfers t "
            "LEFT JOIN stocktransferrequests r ON r.stocktransfer_id = t.stocktransfer_id AND %2 "
            "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY quantity_id) rq "
            "ON rq.quantity_id = r.requestedquantity_id "
            "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY quantity_id) ac "
            "ON ac.quantity_id = r.acceptedquantity_id "
            "LEFT JOIN locations lr ON lr.location_id = r.recipient "
            "LEFT JOIN locations ls ON ls.location_id = t.sender "
            "WHERE t.status = 0%1 GROUP BY t.stocktransfer_id ORDER BY t.created DESC, t.stocktransfer_id DESC")
            .arg(locationFilter(QStringLiteral("t.sender"), QStringLiteral("r.recipient"),
                                QStringLiteral("t.state = 'COMPLETE'"), QStringLiteral("t.state = 'PENDING'")),
                 TransferSql::liveRequest(QStringLiteral("r")));
    runStatement(sql);
}

QVariant StockTransfersModel::data(const QModelIndex &index, int role) const
{
    const QByteArray name = roleNames().value(role);
    if (name == "statuslabel")
        return QStringLiteral("Unknown");
    // Times pass through localTimeText() for display; other columns are returned as the query gave
    // them.
    if (name == "created" || name == "modified")
        return StockSql::localTimeText(MovementQueryModel::data(index, role));
    return MovementQueryModel::data(index, role);
}

StockTransferRequestsModel::StockTransferRequestsModel(QObject *parent)
    : StockTransfersModel(parent)
{
    // While the base constructor runs, the override below is not yet in effect, so the request
    // list has to start its own statement here.
    reset();
}

void StockTransferRequestsModel::setStocktransfer_id(int stocktransfer_id)
{
    // An id of 0 stands for the requests of all transfers.
    if (m_stocktransfer_id == stocktransfer_id)
        return;
    m_stocktransfer_id = stocktransfer_id;
    emit stocktransfer_idChanged(stocktransfer_id);
    reset();
}

void StockTransferRequestsModel::reset()
{
    // Begins with a condition that is present in every case, so the pieces after it can start with
    // AND.
    QString where = TransferSql::liveRequest(QStringLiteral("r"));
    if (m_stocktransfer_id != 0)
        where += QStringLiteral(" AND r.stocktransfer_id = %1").arg(m_stocktransfer_id);
    where += locationFilter(QStringLiteral("r.sender"), QStringLiteral("r.recipient"),
                            QStringLiteral("r.response IN ('ACCEPTED', 'PARTIALLY ACCEPTED', 'DECLINED')"),
                            QStringLiteral("r.response IN ('UNSENT', 'AWAITING RESPONSE')"));
    // Gives one row per request: the sums are grouped by set, so each join adds at most one row
    // and no outer grouping is needed. A set without lines has no sum, and its total is NULL here,
    // where the transfer list gives 0.
    runStatement(QStringLiteral("SELECT r.*, rq.total AS requestedproducts, ac.total AS acceptedproducts, "
                                "lr.title AS recipienttitle, ls.title AS sendertitle FROM stocktransferrequests r "
                                "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY "
                                "quantity_id) rq ON rq.quantity_id = r.requestedquantity_id "
                                "LEFT JOIN (SELECT quantity_id, SUM(total) AS total FROM quantityproducts GROUP BY "
                                "quantity_id) ac ON ac.quantity_id = r.acceptedquantity_id "
                                "LEFT JOIN locations lr ON lr.location_id = r.recipient "
                                "LEFT JOIN locations ls ON ls.location_id = r.sender "
                                "WHERE %1 ORDER BY r.created DESC, r.stocktransferrequest_id DESC")
                     .arg(where));
}
