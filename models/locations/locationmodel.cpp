#include "locationmodel.h"

#include "app/database.h"

#include <QDebug>
#include <QSqlQuery>

LocationModel::LocationModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

LocationModel::~LocationModel() = default;

// Callable from any thread: reads through the calling thread's connection.
int LocationModel::getQuantity_id(int location_id)
{
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id = :location_id LIMIT 1"));
    query.bindValue(QStringLiteral(":location_id"), location_id);
    int quantity_id = 0;
    if (query.exec() && query.next())
        quantity_id = query.value(0).toInt();
    qDebug() << "Location Loaded - m_location_id: " << location_id;
    return quantity_id;
}

void LocationModel::load(int location_id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT location_id, type, title, quantity_id, contactname, contactphone, contactemail "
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
    } else {
        int id = 0;
        QString title;
        if (location_id == -1) {
            id = -1;
            title = QStringLiteral("In Stores");
        } else if (location_id == -2) {
            id = -2;
            title = QStringLiteral("In Transit");
        }
        m_location_id = id;
        emit location_idChanged(id);
        setType(QStringLiteral("STORE"));
        setTitle(title);
        setQuantity_id(id);
        setContactName(QString());
        setContactPhone(QString());
        setContactEmail(QString());
    }
    qDebug() << "Location Loaded - m_location_id: " << m_location_id;
    setUnsavedchanges(false);
}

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
