/*
 * Keeps the fields of one location in memory as a QML item. The inline getters return the cached
 * members and run no query; load, save and trash are slots, so pages can call them directly. save
 * and trash return nothing, which leaves the signals as the way to report an outcome, with
 * saveFailed carrying a message. Each writable property has a setter slot and a change signal that
 * passes the new value, while the address is a separate object with its own state.
 */
#pragma once
// One row of `locations`: pages set `location_id` and read `title`; the
// pseudo-locations -1 ("In Stores") and -2 ("In Transit") exist only here.

#include "addressmodel.h"

#include <QQuickItem>
#include <QString>

class LocationModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString contactName READ contactName WRITE setContactName NOTIFY contactNameChanged)
    Q_PROPERTY(QString contactEmail READ contactEmail WRITE setContactEmail NOTIFY contactEmailChanged)
    Q_PROPERTY(QString contactPhone READ contactPhone WRITE setContactPhone NOTIFY contactPhoneChanged)
    Q_PROPERTY(int quantity_id READ quantity_id WRITE setQuantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(AddressModel *address READ address CONSTANT)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)

public:
    explicit LocationModel(QQuickItem *parent = nullptr);
    ~LocationModel() override;

    int location_id() const { return m_location_id; }
    QString type() const { return m_type; }
    QString title() const { return m_title; }
    QString contactName() const { return m_contactName; }
    QString contactEmail() const { return m_contactEmail; }
    QString contactPhone() const { return m_contactPhone; }
    int quantity_id() const { return m_quantity_id; }
    // The property is CONSTANT, so QML bindings watch no signal for it. The pointer must stay the
    // same while pages use the item; swapping the object would leave them bound to the old one.
    AddressModel *address() const { return m_address; }
    bool autoload() const { return m_autoload; }
    bool unsavedchanges() const { return m_unsavedchanges; }

    // The stock set of a location; 0 when there is no such row.
    static int getQuantity_id(int location_id);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void location_idChanged(int location_id);
    void titleChanged(QString title);
    void contactNameChanged(QString contactName);
    void contactEmailChanged(QString contactEmail);
    void contactPhoneChanged(QString contactPhone);
    void quantity_idChanged(int quantity_id);
    void autoloadChanged(bool autoload);
    void unsavedchangesChanged(bool unsavedchanges);
    void typeChanged(QString type);

public slots:
    void load(int location_id);
    void save();
    // Marks the location deleted; the device's own location and the two
    // summaries are refused through saveFailed.
    void trash();
    void addressDetailsChanged(bool unsaved);
    void setLocation_id(int location_id);
    void setType(const QString &type);
    void setTitle(const QString &title);
    void setContactName(const QString &contactName);
    void setContactEmail(const QString &contactEmail);
    void setContactPhone(const QString &contactPhone);
    void setQuantity_id(int quantity_id);
    void setAutoload(bool autoload);
    void setUnsavedchanges(bool unsavedchanges);

private:
    // 0 means no location has been chosen yet. The summaries have negative ids, so a test for "not
    // 0" lets -1 and -2 through as well.
    int m_location_id = 0;
    // The list models compare with the exact texts STORE, SUPPLIER and OTHER, so a new item counts
    // as a store until setType says otherwise.
    QString m_type = QStringLiteral("STORE");
    QString m_title;
    QString m_contactName;
    QString m_contactEmail;
    QString m_contactPhone;
    // 0 is also what getQuantity_id gives for a missing row, so it cannot be taken for the id of a
    // stock set.
    int m_quantity_id = 0;
    AddressModel *m_address = nullptr;
    bool m_autoload = true;
    bool m_unsavedchanges = false;
};
