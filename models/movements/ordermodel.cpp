/*
 * Loads, saves and cancels an order together with its customer, its addresses and its product
 * quantities, which live in child models. Loading goes from the order row to the children, since
 * the row holds their ids. Saving goes the other way: the children are written first, because the
 * row needs the ids they receive, and a new order then takes its products out of stock. Saving and
 * cancelling each run in a savepoint, so their steps stand or fall together, and both report
 * through saveSuccessful or saveFailed.
 */
#include "ordermodel.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "models/locations/addressmodel.h"
#include "models/locations/locationmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stocksetter.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksql.h"
#include "sync/onceactions.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// With zero-padded fields running from year down to second, texts in this layout sort in time
// order.
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime utcOf(const QVariant &text)
{
    return RavelClock::storedUtc(text);
}

// Converts to UTC before formatting, so a local time set through a property is stored correctly.
// An invalid date becomes a null string, which is bound as SQL NULL; load() turns a NULL return
// date back into an invalid one.
QVariant utcText(const QDateTime &t)
{
    return t.isValid() ? QVariant(t.toUTC().toString(kFormat)) : QVariant(QVariant::String);
}

} // namespace

// ---- customer ----

CustomerModel::CustomerModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

// The arguments are the class, the setter, the value type, the member and its change signal, in
// that order.
STOCK_SETTER(CustomerModel, setCustomer_id, int, m_customer_id, customer_idChanged)
STOCK_SETTER(CustomerModel, setHonorific, QString, m_honorific, honorificChanged)
STOCK_SETTER(CustomerModel, setFirstname, QString, m_firstname, firstnameChanged)
STOCK_SETTER(CustomerModel, setLastname, QString, m_lastname, lastnameChanged)
STOCK_SETTER(CustomerModel, setEmail, QString, m_email, emailChanged)
STOCK_SETTER(CustomerModel, setPhone, QString, m_phone, phoneChanged)
STOCK_SETTER(CustomerModel, setFax, QString, m_fax, faxChanged)
STOCK_SETTER(CustomerModel, setMobile, QString, m_mobile, mobileChanged)

void CustomerModel::load(int customer_id)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT honorific, firstname, lastname, email, phone, fax, mobile FROM customers "
                             "WHERE customer_id = :id LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), customer_id);
    // next() runs only if the query succeeded. Without a row the id becomes 0 and the other fields
    // are blanked, so a later write() inserts a new customer and cannot overwrite the one shown
    // before.
    const bool found = q.exec() && q.next();
    setCustomer_id(found ? customer_id : 0);
    setHonorific(found ? q.value(0).toString() : QString());
    setFirstname(found ? q.value(1).toString() : QString());
    setLastname(found ? q.value(2).toString() : QString());
    setEmail(found ? q.value(3).toString() : QString());
    setPhone(found ? q.value(4).toString() : QString());
    setFax(found ? q.value(5).toString() : QString());
    setMobile(found ? q.value(6).toString() : QString());
}

// Does the writing for save() and for OrderModel::writeSave(). It neither checks permissions nor
// emits saveSuccessful: save() does both around it, while an order makes its own check and calls
// this inside its savepoint.
bool CustomerModel::write()
{
    qDebug() << "CustomerModel::save() called";
    // Only a new customer without any details is skipped. That counts as success and leaves the id
    // at 0, so an order can be saved without a customer. A customer that already has an id is
    // updated even if its fields were all emptied.
    if (m_customer_id == 0 && m_honorific.isEmpty() && m_firstname.isEmpty() && m_lastname.isEmpty()
        && m_email.isEmpty() && m_phone.isEmpty() && m_fax.isEmpty() && m_mobile.isEmpty()) {
        qDebug() << "CustomerModel::save() nothing to save";
        return true;
    }
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    // The insert fills both the created and the modified pair, with separate placeholders for the
    // second use of the time and the user. The update leaves the created pair alone and sets the
    // status to 0.
    if (m_customer_id == 0)
        q.prepare(QStringLiteral("INSERT INTO customers (honorific, firstname, lastname, email, phone, fax, mobile, "
                                 "created, createdby, modified, modifiedby, status) VALUES (:honorific, :firstname, "
                                 ":lastname, :email, :phone, :fax, :mobile, :now, :user, :now2, :user2, 0)"));
    else
        q.prepare(QStringLiteral("UPDATE customers SET honorific=:honorific, firstname=:firstname, lastname=:lastname, "
                                 "email=:email, phone=:phone, fax=:fax, mobile=:mobile, modified=:now, "
                                 "modifiedby=:user, status=0 WHERE customer_id=:id"));
    q.bindValue(QStringLiteral(":honorific"), m_honorific);
    q.bindValue(QStringLiteral(":firstname"), m_firstname);
    q.bindValue(QStringLiteral(":lastname"), m_lastname);
    q.bindValue(QStringLiteral(":email"), m_email);
    q.bindValue(QStringLiteral(":phone"), m_phone);
    q.bindValue(QStringLiteral(":fax"), m_fax);
    q.bindValue(QStringLiteral(":mobile"), m_mobile);
    q.bindValue(QStringLiteral(":now"), now);
    q.bindValue(QStringLiteral(":user"), user);
    // The values bound here must fit the statement chosen above: the second pair exists only in
    // the insert, the id only in the update.
    if (m_customer_id == 0) {
        q.bindValue(QStringLiteral(":now2"), now);
        q.bindValue(QStringLiteral(":user2"), user);
    } else {
        q.bindValue(QStringLiteral(":id"), m_customer_id);
    }
    // The statement text only: the customer's details stay out of the log.
    qDebug() << q.lastQuery();
    if (!q.exec()) {
        qDebug() << q.lastError().text();
        return false;
    }
    qDebug() << "query succeeded!";
    // Taking over the new id makes the next write() update this row instead of inserting the
    // customer again.
    if (m_customer_id == 0)
        setCustomer_id(q.lastInsertId().toInt());
    qDebug() << "Save Customer Done";
    return true;
}

void CustomerModel::save()
{
    // writeRefusal() gives a text when the write is refused; an empty text lets it go on.
    if (!Permissions::writeRefusal(QStringLiteral("customers")).isEmpty())
        return;
    write();
    emit saveSuccessful();
}

// ---- order ----

OrderModel::OrderModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_location(new LocationModel(this))
    , m_quantities(new ProductQuantityTableModel(this))
    , m_customer(new CustomerModel(this))
    , m_billingaddress(new AddressModel(this))
    , m_shippingaddress(new AddressModel(this))
{
}

// Choosing an order loads it. load() sets the id once more and emits order_idChanged, so no signal
// is sent here; if the order does not exist, the id ends as 0 and not as the requested number.
// Setting the current id again does nothing, so a fresh read needs a direct call to load().
void OrderModel::setOrder_id(int arg)
{
    if (m_order_id == arg)
        return;
    m_order_id = arg;
    load(arg);
    qDebug() << "Loading Order: " << arg;
}

// setOrder_id() is written out above and not in this list because it also has to load the order.
STOCK_SETTER(OrderModel, setLocation_id, int, m_location_id, location_idChanged)
STOCK_SETTER(OrderModel, setQuantity_id, int, m_quantity_id, quantity_idChanged)
STOCK_SETTER(OrderModel, setCustomer_id, int, m_customer_id, customer_idChanged)
STOCK_SETTER(OrderModel, setBillingaddress_id, int, m_billingaddress_id, billingaddress_idChanged)
STOCK_SETTER(OrderModel, setShippingaddress_id, int, m_shippingaddress_id, shippingaddress_idChanged)
STOCK_SETTER(OrderModel, setSaledate, QDateTime, m_saledate, saledateChanged)
STOCK_SETTER(OrderModel, setReturned, bool, m_returned, returnedChanged)
STOCK_SETTER(OrderModel, setReturndate, QDateTime, m_returndate, returndateChanged)
STOCK_SETTER(OrderModel, setQuantities, ProductQuantityTableModel *, m_quantities, quantitiesChanged)
STOCK_SETTER(OrderModel, setCustomer, CustomerModel *, m_customer, customerChanged)
STOCK_SETTER(OrderModel, setBillingaddress, AddressModel *, m_billingaddress, billingaddressChanged)
STOCK_SETTER(OrderModel, setShippingaddress, AddressModel *, m_shippingaddress, shippingaddressChanged)
STOCK_SETTER(OrderModel, setUsebillingasshipping, bool, m_usebillingasshipping, usebillingasshippingChanged)
STOCK_SETTER(OrderModel, setStayonorderform, bool, m_stayonorderform, stayonorderformChanged)
STOCK_SETTER(OrderModel, setLocation, LocationModel *, m_location, locationChanged)
STOCK_SETTER(OrderModel, setCreated, QDateTime, m_created, createdChanged)
STOCK_SETTER(OrderModel, setCreatedby, QString, m_createdby, createdbyChanged)
STOCK_SETTER(OrderModel, setModified, QDateTime, m_modified, modifiedChanged)
STOCK_SETTER(OrderModel, setModifiedby, QString, m_modifiedby, modifiedbyChanged)
STOCK_SETTER(OrderModel, setStatus_id, int, m_status_id, status_idChanged)
STOCK_SETTER(OrderModel, setSaveasorder, bool, m_saveasorder, saveasorderChanged)
STOCK_SETTER(OrderModel, setSavecustomer, bool, m_savecustomer, savecustomerChanged)
STOCK_SETTER(OrderModel, setReturnstockoncancel, bool, m_returnstockoncancel, returnstockoncancelChanged)

void OrderModel::load(int order_id)
{
    QSqlQuery q(Database::connection());
    // The users are left joined and their names default to an empty text, so an order whose author
    // has no user row still loads.
    q.prepare(QStringLiteral("SELECT o.location_id, o.quantity_id, o.customer_id, o.billingaddress_id, "
                             "o.shippingaddress_id, o.returned, IFNULL(cu.name, ''), IFNULL(mu.name, ''), o.status, "
                             "o.saledate, o.returndate, o.created, o.modified FROM orders o LEFT JOIN users cu ON "
                             "cu.user_id = o.createdby LEFT JOIN users mu ON mu.user_id = o.modifiedby "
                             "WHERE o.order_id = :id LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), order_id);
    if (q.exec() && q.next()) {
        setLocation_id(q.value(0).toInt());
        setQuantity_id(q.value(1).toInt());
        setCustomer_id(q.value(2).toInt());
        setBillingaddress_id(q.value(3).toInt());
        setShippingaddress_id(q.value(4).toInt());
        setReturned(q.value(5).toBool());
        setCreatedby(q.value(6).toString());
        setModifiedby(q.value(7).toString());
        setStatus_id(q.value(8).toInt());
        // The flag is not stored but derived from the ids: 12 and 12 give true, 12 and 15 give
        // false. writeSave() keeps this consistent by storing the billing id twice when the flag
        // is set.
        setUsebillingasshipping(m_shippingaddress_id == m_billingaddress_id);
        // The dates are assigned directly in both branches; their signals follow once below,
        // whether or not a value changed.
        m_saledate = utcOf(q.value(9));
        m_returndate = q.value(10).isNull() ? QDateTime() : utcOf(q.value(10));
        m_created = utcOf(q.value(11));
        m_modified = utcOf(q.value(12));
        m_order_id = order_id;
    } else {
        // Without a row the model becomes a blank order with id 0, which the next save() inserts.
        // One reading of the clock serves all four dates, so they are equal.
        setLocation_id(0);
        setQuantity_id(0);
        setCustomer_id(0);
        setBillingaddress_id(0);
        setShippingaddress_id(0);
        setReturned(false);
        setCreatedby(QString());
        setModifiedby(QString());
        setStatus_id(0);
        setUsebillingasshipping(true);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
        m_saledate = m_returndate = m_created = m_modified = now;
        m_order_id = 0;
    }
    emit saledateChanged(m_saledate);
    emit returndateChanged(m_returndate);
    emit createdChanged(m_created);
    emit modifiedChanged(m_modified);
    emit order_idChanged(m_order_id);
    // The children load by the ids set above, so this has to come after both branches. Ids of 0
    // from a missing order are passed on too, so the children do not keep showing the previous
    // order.
    m_location->load(m_location_id);
    m_quantities->load(m_quantity_id);
    m_customer->load(m_customer_id);
    m_billingaddress->load(m_billingaddress_id);
    m_shippingaddress->load(m_shippingaddress_id);
    // The pointers are the same as before, but what they point to has changed; the signals make
    // bindings read the children again.
    emit locationChanged(m_location);
    emit quantitiesChanged(m_quantities);
    emit customerChanged(m_customer);
    emit billingaddressChanged(m_billingaddress);
    emit shippingaddressChanged(m_shippingaddress);
}

// The writing steps of save(), which must call it inside its savepoint. It stops at the first step
// that reports failure and by then may have changed several id members; it does not put them back,
// as save() does that. The ids are assigned without signals, since they are not final until the
// savepoint is released.
bool OrderModel::writeSave(const QString &now)
{
    bool tableSaved = false;
    // Success of the table's save is learned from its signal, caught by a connection that lives
    // for this one call. The lambda refers to a local variable, so it must be disconnected before
    // the method returns.
    const auto saved = connect(m_quantities, &ProductQuantityTableModel::saveSuccessful, this,
                               [&tableSaved] { tableSaved = true; });
    m_quantities->save();
    disconnect(saved);
    // The order row refers to the quantity set, so without an id for that set there is nothing to
    // attach the order to.
    if (!tableSaved || m_quantities->quantity_id() == 0)
        return false;
    m_quantity_id = m_quantities->quantity_id();
    if (!m_customer->write())
        return false;
    m_customer_id = m_customer->customer_id();
    m_billingaddress->save();
    m_billingaddress_id = m_billingaddress->address_id();
    // With a shared address only the billing model is saved and its id is used for both; what the
    // shipping model holds is not written.
    if (m_usebillingasshipping) {
        m_shippingaddress_id = m_billingaddress_id;
    } else {
        m_shippingaddress->save();
        m_shippingaddress_id = m_shippingaddress->address_id();
    }
    // An order without a location is booked at that of the session. This has to be settled before
    // the row is written and before stock is taken from the location below.
    if (m_location_id == 0)
        m_location_id = SessionState::locationId();

    const int user = SessionState::userId();
    const bool isNew = m_order_id == 0;
    QSqlQuery q(Database::connection());
    if (isNew)
        q.prepare(QStringLiteral("INSERT INTO orders (location_id, quantity_id, customer_id, billingaddress_id, "
                                 "shippingaddress_id, saledate, returned, returndate, created, createdby, modified, "
                                 "modifiedby, status) VALUES (:location_id, :quantity_id, :customer_id, "
                                 ":billingaddress_id, :shippingaddress_id, :saledate, :returned, :returndate, :now, "
                                 ":user, :now2, :user2, 0)"));
    else
        q.prepare(QStringLiteral("UPDATE orders SET location_id=:location_id, quantity_id=:quantity_id, "
                                 "customer_id=:customer_id, billingaddress_id=:billingaddress_id, "
                                 "shippingaddress_id=:shippingaddress_id, saledate=:saledate, returned=:returned, "
                                 "returndate=:returndate, modified=:now, modifiedby=:user, status=0 "
                                 "WHERE order_id=:order_id"));
    q.bindValue(QStringLiteral(":location_id"), m_location_id);
    q.bindValue(QStringLiteral(":quantity_id"), m_quantity_id);
    q.bindValue(QStringLiteral(":customer_id"), m_customer_id);
    q.bindValue(QStringLiteral(":billingaddress_id"), m_billingaddress_id);
    q.bindValue(QStringLiteral(":shippingaddress_id"), m_shippingaddress_id);
    // A new order is dated at the moment of saving, whatever m_saledate holds; an existing one
    // keeps its own sale date.
    q.bindValue(QStringLiteral(":saledate"), isNew ? QVariant(now) : utcText(m_saledate));
    q.bindValue(QStringLiteral(":returned"), m_returned ? 1 : 0);
    q.bindValue(QStringLiteral(":returndate"), utcText(m_returndate));
    q.bindValue(QStringLiteral(":now"), now);
    q.bindValue(QStringLiteral(":user"), user);
    if (isNew) {
        q.bindValue(QStringLiteral(":now2"), now);
        q.bindValue(QStringLiteral(":user2"), user);
    } else {
        q.bindValue(QStringLiteral(":order_id"), m_order_id);
    }
    qDebug() << q.lastQuery();
    // An update that succeeds but touches no row means that the order no longer exists, so it
    // counts as a failure. The row count is tested for updates only.
    if (!q.exec() || (!isNew && q.numRowsAffected() != 1)) {
        qDebug() << q.lastError().text();
        return false;
    }
    qDebug() << "query succeeded!";
    // The id is needed at once, because the stock removal below is given the number of the order
    // it belongs to.
    if (isNew)
        m_order_id = q.lastInsertId().toInt();
    if (m_order_id == 0)
        return false;
    qDebug() << "Save Order Attempted";
    // Only a new sale moves stock and retires tags: saving the order again
    // would count the sale twice.
    if (isNew) {
        // Returning false here makes save() undo the order row as well, so no order is left behind
        // whose products were not taken from stock.
        if (!m_quantities->stockRemove(m_location_id, 3, m_order_id))
            return false;
        // The sold tags leave the location's set with their units.
        if (!m_quantities->markTagsSold(true, true))
            return false;
    }
    return true;
}

// The refusals come first, before anything is written or any id changes, so they need no undoing.
// After them come the savepoint, the restoring of ids on failure and the signals.
void OrderModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("orders")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = StockSql::now();
    if (m_quantities->totalquantity() == 0) {
        emit saveFailed(QStringLiteral("A order must contain products"));
        return;
    }
    // writeSave() overwrites these members as it goes, but after a rollback the new rows are gone.
    // Suppose a new order gets id 41 and the stock removal then fails: if 41 were kept, the next
    // save() would update a row that does not exist and fail again. Putting back 0 makes it insert
    // the order afresh.
    const int ids[] = {m_order_id, m_quantity_id, m_customer_id, m_billingaddress_id, m_shippingaddress_id,
                       m_location_id};
    // The quantity table and the customer hold their own ids, which can also be new and need the
    // same treatment.
    const int tableSet = m_quantities->quantity_id();
    const int customer = m_customer->customer_id();
    bool ok;
    {
        // A tag sold here that another device sold first is taken back (OnceActions).
        OnceActions::Action once(Database::connection());
        StockSql::Savepoint savepoint(Database::connection(), "ordersave");
        // The order of the terms matters: nothing is written unless the savepoint began, and
        // keep() is reached only after all the writing succeeded.
        ok = savepoint.began() && writeSave(now) && once.keep();
        // release() is called on success and on failure alike, and its answer is the final result,
        // so a failure while releasing also leads to the restoring below.
        ok = savepoint.release(ok);
    }
    if (!ok) {
        // The positions must match the order in which the array was filled above.
        m_order_id = ids[0];
        m_quantity_id = ids[1];
        m_customer_id = ids[2];
        m_billingaddress_id = ids[3];
        m_shippingaddress_id = ids[4];
        m_location_id = ids[5];
        m_quantities->setQuantity_id(tableSet);
        m_customer->setCustomer_id(customer);
        emit saveFailed(Database::failureText(QStringLiteral("The order could not be saved")));
        return;
    }
    // writeSave() changed the id without a signal, so it is announced here, once the order is
    // really stored.
    emit order_idChanged(m_order_id);
    emit saveSuccessful();
}

// Brings the tags of a cancelled order back to its location: the items rejoin the location's
// quantity set, and items and transponders get status 0 again. It must run inside the savepoint of
// cancel(), because it makes four changes and stops at the first that fails.
bool OrderModel::returnTags(QSqlDatabase &db)
{
    bool ok = true;
    // The result is 0 when there is no set for the location. In that case, or when the order has
    // no set, there are no tags to bring back and that is a success; only a failed lookup gives
    // false.
    const int locationSet = QuantityTable::locationSet(db, m_location_id, &ok);
    if (!ok || locationSet == 0 || m_quantity_id == 0)
        return ok;
    // The items the sale retired: sold again, they are live at the location.
    const QString items = QStringLiteral("SELECT qt.productinstance_id FROM quantitytags qt JOIN productinstances pi ON "
                                         "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                                         "t.transponder_id=pi.transponder_id WHERE qt.quantity_id=? AND t.status=1");
    // One time and one user for all four statements, so the rows changed by one cancellation carry
    // the same stamp.
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QString error;
    // The first statement revives rows the location's set already has, and the second inserts
    // those it lacks, so an item does not get two rows there. The transponders must come last: the
    // item query picks tags by transponder status 1, and once that is 0 it would find nothing.
    // Values are bound in the order of the question marks, so the order's set id stands where the
    // item query is inserted into the text.
    ok = SyncDatabase::exec(db,
                            QStringLiteral("UPDATE quantitytags SET status=0, modified=?, modifiedby=? WHERE "
                                           "quantity_id=? AND status<>0 AND productinstance_id IN (%1)")
                                .arg(items),
                            {now, user, locationSet, m_quantity_id}, &error)
         && SyncDatabase::exec(db,
                               QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, "
                                              "createdby, modified, modifiedby) SELECT DISTINCT ?, i.productinstance_id, "
                                              "0, ?, ?, ?, ? FROM (%1) i WHERE NOT EXISTS (SELECT 1 FROM quantitytags x "
                                              "WHERE x.quantity_id=? AND x.productinstance_id=i.productinstance_id)")
                                   .arg(items),
                               {locationSet, now, user, now, user, m_quantity_id, locationSet}, &error)
         && SyncDatabase::exec(db,
                               QStringLiteral("UPDATE productinstances SET status=0, modified=?, modifiedby=? WHERE "
                                              "productinstance_id IN (%1)")
                                   .arg(items),
                               {now, user, m_quantity_id}, &error)
         && SyncDatabase::exec(db,
                               QStringLiteral("UPDATE transponders SET status=0, modified=?, modifiedby=? WHERE "
                                              "transponder_id IN (SELECT pi.transponder_id FROM quantitytags qt JOIN "
                                              "productinstances pi ON pi.productinstance_id=qt.productinstance_id WHERE "
                                              "qt.quantity_id=?) AND status=1"),
                               {now, user, m_quantity_id}, &error);
    if (!ok)
        qDebug() << "OrderModel: the returned tags could not be made live again:" << error;
    return ok;
}

// Sets the order to status 1 and, if m_returnstockoncancel is set, gives its products back to the
// location. Cancelling twice must not return stock twice, so the stored status decides and not the
// one held in this model.
void OrderModel::cancel()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("orders")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // An order that was never saved has nothing to undo in the database and goes straight to the
    // success signal.
    if (m_order_id != 0) {
        bool ok;
        bool wasCancelled = false;
        {
            QSqlDatabase db = Database::connection();
            // Cancelled first on another device, it is taken back at the sync (OnceActions).
            OnceActions::Action once(db);
            // The status is read inside the savepoint, so the test and the change that depends on
            // it belong to one unit.
            StockSql::Savepoint savepoint(db, "ordercancel");
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT status FROM orders WHERE order_id = :id"));
            q.bindValue(QStringLiteral(":id"), m_order_id);
            // A missing order makes next() false and is reported as a failure to cancel.
            ok = savepoint.began() && q.exec() && q.next();
            wasCancelled = ok && q.value(0).toInt() == 1;
            // Ends the SELECT, so it is no longer open when the query object is prepared again or
            // the savepoint is released.
            q.finish();
            if (ok && !wasCancelled) {
                q.prepare(QStringLiteral("UPDATE orders SET status=1, modified=:now, modifiedby=:user WHERE "
                                         "order_id=:id"));
                q.bindValue(QStringLiteral(":now"), StockSql::now());
                q.bindValue(QStringLiteral(":user"), SessionState::userId());
                q.bindValue(QStringLiteral(":id"), m_order_id);
                ok = q.exec();
            }
            // Only a cancellation made here is claimed; if the order was found cancelled, nothing
            // was changed.
            if (ok && !wasCancelled)
                once.claim(QStringLiteral("orders"), m_order_id, QStringLiteral("status"), 1,
                           QStringLiteral("Order %1 was already cancelled on another device: its products were not "
                                          "returned twice.")
                               .arg(m_order_id));
            // An order already cancelled has had its stock back. Its sold
            // tags come back with it, live at the location before the count.
            if (ok && m_returnstockoncancel && !wasCancelled)
                ok = returnTags(db) && m_quantities->stockAdd(m_location_id, 4, m_order_id);
            // keep() is skipped after a failure, but release() is called either way, and its
            // answer decides whether the cancellation counts.
            ok = savepoint.release(ok && once.keep());
        }
        if (!ok) {
            emit saveFailed(QStringLiteral("The order could not be cancelled"));
            return;
        }
        // Set in both cases, whether cancelled just now or earlier, so the model agrees with the
        // stored row. After a failure this is not reached and the shown status stays as it was.
        setStatus_id(1);
        // A repeated cancellation changed nothing and is reported through saveFailed; the return
        // keeps saveSuccessful from following it.
        if (wasCancelled) {
            emit saveFailed(QStringLiteral("This order was already cancelled"));
            return;
        }
    }
    emit saveSuccessful();
}
