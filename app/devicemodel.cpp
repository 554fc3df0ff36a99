/*
 * Moves one row of `devices` between the database and the object's fields, over the default
 * connection. load() resets the fields and fills them from the row, the setters change them in
 * memory, and save() writes them back, as an update or, when the row is missing, as an insert. An
 * id other than 0 must be set before save(), by load() or by the setter.
 */
#include "devicemodel.h"

#include "app/appsettings.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString utcNow()
{
    return RavelClock::storedNow();
}
} // namespace

DeviceModel::DeviceModel(QObject *parent)
    : QObject(parent)
{
}

void DeviceModel::load(int device_id)
{
    // All fields are reset first, so a missing row or a failed query leaves the asked id with
    // defaults and nothing of the device loaded before.
    m_device_id = device_id;
    m_location_id = 0;
    m_version_app = 0;
    m_version_schema = 0;
    m_syncs = 0;
    m_title.clear();
    // The current time stands in until the row gives a valid one.
    m_lastsync = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);

    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM devices WHERE device_id=:device_id LIMIT 1"));
    q.bindValue(QStringLiteral(":device_id"), device_id);
    if (q.exec() && q.next()) {
        const QSqlRecord r = q.record();
        m_location_id = r.value(QStringLiteral("location_id")).toInt();
        m_title = r.value(QStringLiteral("title")).toString();
        m_version_app = r.value(QStringLiteral("version_app")).toInt();
        m_version_schema = r.value(QStringLiteral("version_schema")).toInt();
        m_syncs = r.value(QStringLiteral("syncs")).toInt();
        const QDateTime last = RavelClock::storedUtc(r.value(QStringLiteral("lastsync")));
        if (last.isValid())
            m_lastsync = last;
    }
    qDebug() << "Device Loaded";
}

bool DeviceModel::save()
{
    qDebug() << "inside DeviceModel::save";
    if (m_device_id == 0)
        return false;

    QSqlQuery count;
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM devices WHERE device_id=:device_id LIMIT 1"));
    count.bindValue(QStringLiteral(":device_id"), m_device_id);
    // A failed count reads as a missing row and leads to the insert.
    const bool exists = count.exec() && count.next() && count.value(0).toInt() != 0;

    QSqlQuery q;
    const QString now = utcNow();
    const int user = SessionState::userId();
    if (exists) {
        qDebug() << "preparing update";
        q.prepare(QStringLiteral(
            "UPDATE devices SET location_id=:location_id, title=:title, version_app=:version_app, "
            "version_schema=:version_schema, syncs=:syncs, lastsync=:lastsync, modified=:modified, "
            "modifiedby=:modifiedby WHERE device_id=:device_id"));
        q.bindValue(QStringLiteral(":version_app"), m_version_app);
        q.bindValue(QStringLiteral(":version_schema"), m_version_schema);
        q.bindValue(QStringLiteral(":syncs"), m_syncs);
        // Converted to UTC first, as the text carries no zone: 14:30 at UTC+2 is stored as
        // 12:30:00.
        q.bindValue(QStringLiteral(":lastsync"), m_lastsync.toUTC().toString(QString::fromLatin1(kTimeFormat)));
    } else {
        qDebug() << "freak out, this should never happen";
        q.prepare(QStringLiteral(
            "INSERT INTO devices (device_id, location_id, title, created, createdby, modified, modifiedby) "
            "VALUES (:device_id, :location_id, :title, :created, :createdby, :modified, :modifiedby)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    // From here on the placeholders occur in both statements; those bound above belong to one of
    // them.
    q.bindValue(QStringLiteral(":device_id"), m_device_id);
    q.bindValue(QStringLiteral(":location_id"), m_location_id);
    q.bindValue(QStringLiteral(":title"), m_title);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    const bool ok = q.exec();
    qDebug() << q.executedQuery() << q.lastError().text() << "Save Device Attempted";

    // Emitted whether or not the write worked; the return value alone tells.
    emit device_idChanged();
    emit location_idChanged();
    emit titleChanged();
    return ok;
}
