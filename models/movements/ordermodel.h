/*
 * Declares two QML items: a customer, and the order that can point to one. Each property is backed
 * by an inline getter, a setter slot and a change signal carrying the new value, so QML bindings
 * follow every write that emits it. Loading, saving and cancelling are slots without a return
 * value, so callers learn how an order's save ended from its signals. The private members hold the
 * state in memory, and the getters read them without touching the database.
 */
#pragma once
// A sale at a location: the products sold as a stock set, an optional
// customer and addresses. Saving a new order takes the products out of the
// location's stock and retires their tags; cancelling can put them back.

#include <QDateTime>
#include <QQuickItem>

// Forward declarations are enough because this header names these types only through pointers and
// references. Code that calls into one of them has to include its header itself.
class AddressModel;
class QSqlDatabase;
class LocationModel;
class ProductQuantityTableModel;

// One customer's fields, editable from QML. write() is neither a slot nor invokable, so QML
// reaches the database only through load() and save(), while C++ code can call write() directly
// and act on its result.
class CustomerModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int customer_id READ customer_id WRITE setCustomer_id NOTIFY customer_idChanged)
    Q_PROPERTY(QString honorific READ honorific WRITE setHonorific NOTIFY honorificChanged)
    Q_PROPERTY(QString firstname READ firstname WRITE setFirstname NOTIFY firstnameChanged)
    Q_PROPERTY(QString lastname READ lastname WRITE setLastname NOTIFY lastnameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString fax READ fax WRITE setFax NOTIFY faxChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY mobileChanged)

public:
    // A parent passed here owns the item and deletes it. Without one, whoever created the item is
    // responsible for its lifetime.
    explicit CustomerModel(QQuickItem *parent = nullptr);

    // Strings are returned by value; QString shares its data, so this copies no text until one
    // side is modified.
    int customer_id() const { return m_customer_id; }
    QString honorific() const { return m_honorific; }
    QString firstname() const { return m_firstname; }
    QString lastname() const { return m_lastname; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    QString fax() const { return m_fax; }
    QString mobile() const { return m_mobile; }

    // The row write of save(); false when the statement failed.
    bool write();

signals:
    // Every change signal passes the new value, so a handler need not read the property back.
    void customer_idChanged(int arg);
    void honorificChanged(QString arg);
    void firstnameChanged(QString arg);
    void lastnameChanged(QString arg);
    void emailChanged(QString arg);
    void phoneChanged(QString arg);
    void faxChanged(QString arg);
    void mobileChanged(QString arg);
    // Takes no argument, and the class declares no signal for a failed save. The bool of write()
    // is what tells C++ callers of a failure.
    void saveSuccessful();

public slots:
    // Takes the wanted id as an argument, separately from the customer_id property, whose setter
    // is a slot of its own.
    void load(int customer_id);
    void save();
    void setCustomer_id(int arg);
    void setHonorific(QString arg);
    void setFirstname(QString arg);
    void setLastname(QString arg);
    void setEmail(QString arg);
    void setPhone(QString arg);
    void setFax(QString arg);
    void setMobile(QString arg);

private:
    // Initialised because an int member would otherwise hold an indeterminate value; a fresh
    // customer therefore reads as id 0.
    int m_customer_id = 0;
    // These start as null strings, which QString treats as equal to empty ones, so comparing an
    // untouched field with an empty string gives true.
    QString m_honorific, m_firstname, m_lastname, m_email, m_phone, m_fax, m_mobile;
};

// The location, product set, customer and both addresses each appear twice, once as an id and once
// as an object pointer. They are separate members with separate setters and signals, and a getter
// returns just its own member: reading customer does not look up customer_id. Whoever changes one
// half has to consider the other.
class OrderModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int order_id READ order_id WRITE setOrder_id NOTIFY order_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(int quantity_id READ quantity_id WRITE setQuantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(int customer_id READ customer_id WRITE setCustomer_id NOTIFY customer_idChanged)
    Q_PROPERTY(int billingaddress_id READ billingaddress_id WRITE setBillingaddress_id NOTIFY billingaddress_idChanged)
    Q_PROPERTY(int shippingaddress_id READ shippingaddress_id WRITE setShippingaddress_id NOTIFY shippingaddress_idChanged)
    Q_PROPERTY(QDateTime saledate READ saledate WRITE setSaledate NOTIFY saledateChanged)
    Q_PROPERTY(bool returned READ returned WRITE setReturned NOTIFY returnedChanged)
    Q_PROPERTY(QDateTime returndate READ returndate WRITE setReturndate NOTIFY returndateChanged)
    Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby WRITE setCreatedby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby WRITE setModifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(int status_id READ status_id WRITE setStatus_id NOTIFY status_idChanged)
    Q_PROPERTY(LocationModel *location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(ProductQuantityTableModel *quantities READ quantities WRITE setQuantities NOTIFY quantitiesChanged)
    Q_PROPERTY(CustomerModel *customer READ customer WRITE setCustomer NOTIFY customerChanged)
    Q_PROPERTY(AddressModel *billingaddress READ billingaddress WRITE setBillingaddress NOTIFY billingaddressChanged)
    Q_PROPERTY(AddressModel *shippingaddress READ shippingaddress WRITE setShippingaddress NOTIFY shippingaddressChanged)
    Q_PROPERTY(bool usebillingasshipping READ usebillingasshipping WRITE setUsebillingasshipping NOTIFY usebillingasshippingChanged)
    Q_PROPERTY(bool stayonorderform READ stayonorderform WRITE setStayonorderform NOTIFY stayonorderformChanged)
    Q_PROPERTY(bool saveasorder READ saveasorder WRITE setSaveasorder NOTIFY saveasorderChanged)
    Q_PROPERTY(bool savecustomer READ savecustomer WRITE setSavecustomer NOTIFY savecustomerChanged)
    Q_PROPERTY(bool returnstockoncancel READ returnstockoncancel WRITE setReturnstockoncancel NOTIFY returnstockoncancelChanged)

public:
    explicit OrderModel(QQuickItem *parent = nullptr);

    // Plain member reads with no query behind them, so they are cheap enough for bindings and show
    // the state held in memory.
    int order_id() const { return m_order_id; }
    int location_id() const { return m_location_id; }
    int quantity_id() const { return m_quantity_id; }
    int customer_id() const { return m_customer_id; }
    int billingaddress_id() const { return m_billingaddress_id; }
    int shippingaddress_id() const { return m_shippingaddress_id; }
    QDateTime saledate() const { return m_saledate; }
    bool returned() const { return m_returned; }
    QDateTime returndate() const { return m_returndate; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    int status_id() const { return m_status_id; }
    // The object getters hand out the raw member without a check, so callers get null whenever
    // nothing has been assigned.
    LocationModel *location() const { return m_location; }
    ProductQuantityTableModel *quantities() const { return m_quantities; }
    CustomerModel *customer() const { return m_customer; }
    AddressModel *billingaddress() const { return m_billingaddress; }
    AddressModel *shippingaddress() const { return m_shippingaddress; }
    bool usebillingasshipping() const { return m_usebillingasshipping; }
    bool stayonorderform() const { return m_stayonorderform; }
    bool saveasorder() const { return m_saveasorder; }
    bool savecustomer() const { return m_savecustomer; }
    bool returnstockoncancel() const { return m_returnstockoncancel; }

signals:
    void order_idChanged(int arg);
    void location_idChanged(int arg);
    void quantity_idChanged(int arg);
    void customer_idChanged(int arg);
    void billingaddress_idChanged(int arg);
    void shippingaddress_idChanged(int arg);
    void saledateChanged(QDateTime arg);
    void returnedChanged(bool arg);
    void returndateChanged(QDateTime arg);
    void quantitiesChanged(ProductQuantityTableModel *arg);
    void customerChanged(CustomerModel *arg);
    void billingaddressChanged(AddressModel *arg);
    void shippingaddressChanged(AddressModel *arg);
    // save() returns nothing, so these two signals carry its outcome. Only the failure brings a
    // text, which a page can show to the user.
    void saveSuccessful();
    void saveFailed(QString message);
    void usebillingasshippingChanged(bool arg);
    void stayonorderformChanged(bool arg);
    void locationChanged(LocationModel *arg);
    void createdChanged(QDateTime arg);
    void createdbyChanged(QString arg);
    void modifiedChanged(QDateTime arg);
    void modifiedbyChanged(QString arg);
    void status_idChanged(int arg);
    void saveasorderChanged(bool saveasorder);
    void savecustomerChanged(bool savecustomer);
    void returnstockoncancelChanged(bool returnstockoncancel);

public slots:
    // Takes the id as an argument, so the caller need not set order_id first.
    void load(int order_id);
    // Works from the members as they stand at the call, so every field and flag has to be set
    // beforehand.
    void save();
    // Has no parameters. A choice such as returnstockoncancel, which starts as false, has to be
    // set on the object before the call.
    void cancel();
    // These setters are the WRITE side of the properties above; being slots, they can also be
    // connected to signals or called from QML by name.
    void setOrder_id(int arg);
    void setLocation_id(int arg);
    void setQuantity_id(int arg);
    void setCustomer_id(int arg);
    void setBillingaddress_id(int arg);
    void setShippingaddress_id(int arg);
    void setSaledate(QDateTime arg);
    void setReturned(bool arg);
    void setReturndate(QDateTime arg);
    // The object setters take raw pointers, and the signature passes no ownership. The caller has
    // to keep the object alive for as long as the order refers to it.
    void setQuantities(ProductQuantityTableModel *arg);
    void setCustomer(CustomerModel *arg);
    void setBillingaddress(AddressModel *arg);
    void setShippingaddress(AddressModel *arg);
    void setUsebillingasshipping(bool arg);
    void setStayonorderform(bool arg);
    void setLocation(LocationModel *arg);
    void setCreated(QDateTime arg);
    void setCreatedby(QString arg);
    void setModified(QDateTime arg);
    void setModifiedby(QString arg);
    void setStatus_id(int arg);
    void setSaveasorder(bool arg);
    void setSavecustomer(bool arg);
    void setReturnstockoncancel(bool arg);

private:
    // The writes of a save inside one savepoint; false when one failed.
    bool writeSave(const QString &now);
    // The order's sold tags, live again at its location.
    bool returnTags(QSqlDatabase &db);

    // Ids start at 0, so a new object has defined values before load() or any setter runs.
    int m_order_id = 0;
    int m_location_id = 0;
    int m_quantity_id = 0;
    int m_customer_id = 0;
    int m_billingaddress_id = 0;
    int m_shippingaddress_id = 0;
    // A default constructed QDateTime is null and invalid. Test isValid() before formatting a date
    // that may not have been set.
    QDateTime m_saledate;
    bool m_returned = false;
    QDateTime m_returndate;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    int m_status_id = 0;
    // Plain pointers, not guarded ones: if the object is deleted elsewhere, the member keeps its
    // old address instead of turning null.
    LocationModel *m_location = nullptr;
    ProductQuantityTableModel *m_quantities = nullptr;
    CustomerModel *m_customer = nullptr;
    AddressModel *m_billingaddress = nullptr;
    AddressModel *m_shippingaddress = nullptr;
    // The first three flags start as true and have to be switched off explicitly; savecustomer and
    // returnstockoncancel start as false and take effect only once someone asks for them.
    bool m_usebillingasshipping = true;
    bool m_stayonorderform = true;
    bool m_saveasorder = true;
    bool m_savecustomer = false;
    bool m_returnstockoncancel = false;
};
