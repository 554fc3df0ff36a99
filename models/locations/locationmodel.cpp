/*
 * Holds one location with its contact details, quantity set and address, and moves it between
 * memory and the `locations` table. load() fills the fields through their setters, edits raise the
 * unsaved flag, and save() inserts or updates depending on whether the id is 0. The address is a
 * model of its own, loaded and saved from here, whose unsaved state feeds into this one. save()
 * and trash() each end by emitting either saveSuccessful or saveFailed.
 */
#include "locationmodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

LocationModel::LocationModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_address(new AddressModel(this))
{
    // Lets an edit in the address alone mark the whole location as unsaved.
    connect(m_address, &AddressModel::unsavedchangesChanged, this, &LocationModel::addressDetailsChanged);
}

LocationModel::~LocationModel() = default;

// Callable from any thread: reads through the calling thread's connection.
int LocationModel::getQuantity_id(int location_id)
{
    // Qt allows a connection to be used only in the thread that created it, hence not the default
    // connection that load() uses. The result is 0 when the location is not found or the query
    // fails.
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id = :location_id LIMIT 1"));
    query.bindValue(QStringLiteral(":location_id"), location_id);
    int quantity_id = 0;
    if (query.exec() && query.next())
        quantity_id = query.value(0).toInt();
    qDebug() << "Location Loaded - m_location_id: " << location_id;
    return quantity_id;
}

// With autoload on, setLocation_id() below calls load() again for a changed id. That inner call
// finds the id already set, so the setter returns early and the nesting ends after one level.
void LocationModel::load(int location_id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT location_id, type, title, quantity_id, contactname, contactphone, contactemail, "
                                 "address_id "
                                 "FROM locations WHERE location_id = :location_id LIMIT 1"));
    query.bindValue(QStringLiteral(":location_id"), location_id);
    if (query.exec() && query.next()) {
        setLocation_id(query.value(0).toInt());
        setType(query.value(1).toString());
        setTitle(query.value(2).toString());
        setQuantity_id(query.value(3).toInt());
        setContactName(query.value(4).toString());
        setContactPhone(query.value(5).toString());
        setContactEmail(query.value(6).toString());
        m_address->load(query.value(7).toInt());
    } else {
        int id = 0;
        QString title;
        // Two ids have a meaning without needing a row: -1 becomes "In Stores" and -2 "In
        // Transit". Any other id that is not found, say 57, resets the model to id 0 with an empty
        // title, which save() would treat as a new location.
        if (location_id == -1) {
            id = -1;
            title = QStringLiteral("In Stores");
        } else if (location_id == -2) {
            id = -2;
            title = QStringLiteral("In Transit");
        }
        // Assigned directly, so the autoload in setLocation_id() is not started from here. The
        // signal goes out even if the id is unchanged.
        m_location_id = id;
        emit location_idChanged(id);
        setType(QStringLiteral("STORE"));
        setTitle(title);
        // The special locations use their own id as quantity id, so -1 gets -1. An unknown
        // location gets 0, which makes save() create a set.
        setQuantity_id(id);
        setContactName(QString());
        setContactPhone(QString());
        setContactEmail(QString());
        m_address->load(0);
    }
    qDebug() << "Location Loaded - m_location_id: " << m_location_id;
    // Has to come last, because the setters above raise the flag for each value that changes.
    setUnsavedchanges(false);
}

// A new id either loads its record or, with autoload off or an id of 0, only marks the model as
// unsaved and leaves the other fields as they are.
void LocationModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(location_id);
    if (m_autoload && location_id != 0)
        load(location_id);
    else
        setUnsavedchanges(true);
}

// As in the other field setters, an equal value returns early, so only a real change emits the
// signal and raises the unsaved flag.
void LocationModel::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged(type);
    setUnsavedchanges(true);
}

void LocationModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
    setUnsavedchanges(true);
}

void LocationModel::setContactName(const QString &contactName)
{
    if (m_contactName == contactName)
        return;
    m_contactName = contactName;
    emit contactNameChanged(contactName);
    setUnsavedchanges(true);
}

void LocationModel::setContactEmail(const QString &contactEmail)
{
    if (m_contactEmail == contactEmail)
        return;
    m_contactEmail = contactEmail;
    emit contactEmailChanged(contactEmail);
    setUnsavedchanges(true);
}

void LocationModel::setContactPhone(const QString &contactPhone)
{
    if (m_contactPhone == contactPhone)
        return;
    m_contactPhone = contactPhone;
    emit contactPhoneChanged(contactPhone);
    setUnsavedchanges(true);
}

void LocationModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    emit quantity_idChanged(quantity_id);
    setUnsavedchanges(true);
}

void LocationModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(autoload);
    // Loads an id that was set earlier, so it does not matter whether autoload or the id is
    // assigned first.
    if (autoload && m_location_id != 0)
        load(m_location_id);
}

void LocationModel::setUnsavedchanges(bool unsavedchanges)
{
    if (m_unsavedchanges == unsavedchanges)
        return;
    m_unsavedchanges = unsavedchanges;
    emit unsavedchangesChanged(unsavedchanges);
    qDebug() << "Location::setUnsavedchanges: " << unsavedchanges;
}

void LocationModel::addressDetailsChanged(bool unsaved)
{
    // Only true is passed on. An address that has just become saved says nothing about the
    // location's own fields, which may still be waiting to be written.
    if (unsaved)
        setUnsavedchanges(true);
}

// The checks run before anything is written, and the order of the writes matters: address, then
// quantity set, then the location row that refers to both.
void LocationModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("locations"), m_location_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = RavelClock::storedNow();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a location name"));
        return;
    }

    QSqlQuery clash;
    // Leaves out the location's own row so that it can be saved under an unchanged title. A new
    // location has id 0, so any row with the title counts. There is no status condition, so a
    // title stays taken after trash().
    clash.prepare(QStringLiteral("SELECT COUNT(*) FROM locations WHERE title = :title AND location_id != :location_id"));
    clash.bindValue(QStringLiteral(":title"), m_title);
    clash.bindValue(QStringLiteral(":location_id"), m_location_id);
    if (!clash.exec() || !clash.next()) {
        qDebug() << "LocationModel::save" << clash.lastError().text();
        emit saveFailed(QStringLiteral("The location could not be checked against the other locations"));
        return;
    }
    if (clash.value(0).toInt() > 0) {
        emit saveFailed(QStringLiteral("A location with this name already exists"));
        return;
    }

    // Saved first so that address_id(), bound further down, is read after the address has been
    // written. If it fails, its own error text is passed on and the location row is not touched.
    if (!m_address->save()) {
        emit saveFailed(m_address->lastError());
        return;
    }

    // a set that cannot be made now is made by the next save
    if (m_quantity_id == 0)
        setQuantity_id(RavelHelper::createQuantity(QStringLiteral("location")));

    // The id 0 alone means a new record. The special ids -1 and -2 take the update path and fail
    // there unless such a row exists.
    const bool insert = m_location_id == 0;
    QSqlQuery query;
    if (insert)
        query.prepare(QStringLiteral(
            "INSERT INTO locations (type, title, quantity_id, address_id, contactname, contactemail, contactphone, "
            "created, createdby, modified, modifiedby) VALUES (:type, :title, :quantity_id, :address_id, "
            ":contactname, :contactemail, :contactphone, :created, :createdby, :modified, :modifiedby)"));
    else
        query.prepare(QStringLiteral(
            "UPDATE locations SET type = :type, title = :title, quantity_id = :quantity_id, address_id = :address_id, "
            "contactname = :contactname, contactemail = :contactemail, contactphone = :contactphone, "
            "modified = :modified, modifiedby = :modifiedby WHERE location_id = :location_id"));
    const int user = SessionState::userId();
    query.bindValue(QStringLiteral(":type"), m_type);
    query.bindValue(QStringLiteral(":title"), m_title);
    query.bindValue(QStringLiteral(":quantity_id"), m_quantity_id);
    query.bindValue(QStringLiteral(":address_id"), m_address->address_id());
    query.bindValue(QStringLiteral(":contactname"), m_contactName);
    query.bindValue(QStringLiteral(":contactemail"), m_contactEmail);
    query.bindValue(QStringLiteral(":contactphone"), m_contactPhone);
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    if (insert) {
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    } else {
        query.bindValue(QStringLiteral(":location_id"), m_location_id);
    }
    // an update that finds no row wrote nothing either
    if (!query.exec() || (!insert && query.numRowsAffected() < 1)) {
        qDebug() << "LocationModel::save" << query.lastError().text();
        emit saveFailed(Database::failureText(QStringLiteral("The location was unable to be saved to the database")));
        return;
    }
    if (insert) {
        // Set without setLocation_id(), which would read the row back under autoload or raise the
        // unsaved flag. From here on the next save is an update.
        m_location_id = query.lastInsertId().toInt();
        emit location_idChanged(m_location_id);
    }
    qDebug() << "Save Location Complete";
    // Cleared before the signal, so a slot connected to saveSuccessful already sees the location
    // as saved.
    setUnsavedchanges(false);
    emit saveSuccessful();
}

// Marks the row with status 1 and does not remove it. The fields and the id stay loaded
// afterwards.
void LocationModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("locations"), m_location_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // Covers both an unsaved location, id 0, and the special ids -1 and -2.
    if (m_location_id <= 0) {
        emit saveFailed(QStringLiteral("This location cannot be deleted"));
        return;
    }
    if (m_location_id == SessionState::locationId()) {
        emit saveFailed(QStringLiteral("The location this device is set to cannot be deleted"));
        return;
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE locations SET status = 1, modified = :modified, modifiedby = :modifiedby "
                                 "WHERE location_id = :location_id"));
    query.bindValue(QStringLiteral(":modified"),
                    RavelClock::storedNow());
    query.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    query.bindValue(QStringLiteral(":location_id"), m_location_id);
    if (!query.exec() || query.numRowsAffected() < 1) {
        qDebug() << "LocationModel::trash" << query.lastError().text();
        emit saveFailed(QStringLiteral("The location was unable to be deleted"));
        return;
    }
    qDebug() << "Delete Location Complete";
    setUnsavedchanges(false);
    emit saveSuccessful();
}
