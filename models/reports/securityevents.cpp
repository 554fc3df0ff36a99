/*
 * Records security events with their photos in the SQL database and offers both to QML. The event
 * model works on one event at a time: setting a new id loads its row, and adding a photo without
 * an event opens one first. Two table models share a base class that serves rows by role name, and
 * each refills its rows inside a model reset.
 */
#include "securityevents.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "models/products/productsql.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A stored UTC time; the integer 0 of an unresolved event reads as null.
QDateTime readTime(const QVariant &value)
{
    return value.isNull() ? QDateTime() : RavelClock::storedUtc(value);
}

// Two nulls are equal and a null never equals a set time, so loading an unresolved event twice
// emits no change. Set times compare as moments: 12:00 UTC equals 14:00 at UTC+2.
bool sameTime(const QDateTime &a, const QDateTime &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

} // namespace

// ---- SecurityEventModel ----

SecurityEventModel::SecurityEventModel(QObject *parent)
    : QObject(parent)
{
}

// Inserts an unresolved event, then switches this object to it through setSecurityevent_id(),
// which reads the new row back into the members. Status 0 is what SecurityEventsModel::reset()
// selects, so the event shows up in that list at its next reset.
void SecurityEventModel::newEvent()
{
    // Read once, so that firstseen, lastseen, created and modified carry exactly the same time.
    const QString now = ProductSql::now();
    const int quantity = RavelHelper::createQuantity(QStringLiteral("securityevent"));
    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral(
        "INSERT INTO securityevents (firstseen, lastseen, quantity_id, resolved, resolvedtime, created, createdby, "
        "modified, modifiedby, status) VALUES (:firstseen, :lastseen, :quantity_id, :resolved, :resolvedtime, "
        ":created, :createdby, :modified, :modifiedby, 0)"));
    q.bindValue(QStringLiteral(":firstseen"), now);
    q.bindValue(QStringLiteral(":lastseen"), now);
    q.bindValue(QStringLiteral(":quantity_id"), quantity);
    q.bindValue(QStringLiteral(":resolved"), 0);
    q.bindValue(QStringLiteral(":resolvedtime"), 0);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), user);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    // A failed insert yields 0, the id that addPhoto() takes to mean that no event is open.
    const int id = ProductSql::exec(q) ? q.lastInsertId().toInt() : 0;
    setSecurityevent_id(id);
}

// Sets the end of the event to now plus offset seconds; a negative offset moves it back. With -30
// at 10:00:00, lastseen becomes 09:59:30 while modified stays 10:00:00. Only the database row
// changes; the lastseen property follows at the next load().
void SecurityEventModel::closeEvent(int offset)
{
    // Qt::UTC makes toString() below write UTC; without it the text would be in the device's local
    // time.
    const QDateTime current = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("UPDATE securityevents SET lastseen=:lastseen, modified=:modified, modifiedby=:modifiedby "
                             "WHERE securityevent_id=:securityevent_id"));
    q.bindValue(QStringLiteral(":lastseen"), current.addSecs(offset).toString(format));
    q.bindValue(QStringLiteral(":modified"), current.toString(format));
    q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    q.bindValue(QStringLiteral(":securityevent_id"), m_securityevent_id);
    ProductSql::exec(q);
}

void SecurityEventModel::addPhoto(QString image)
{
    // Tested before an event is opened, so a call without an image leaves no event row behind.
    if (image.isEmpty())
        return;
    if (m_securityevent_id == 0)
        newEvent();
    const QString url = QUrl::fromLocalFile(image).toString();
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral(
        "INSERT INTO securityphotos (securityevent_id, image, taken, camera_id, device_id, created, createdby, "
        "modified, modifiedby, status) VALUES (:securityevent_id, :image, :taken, :camera_id, :device_id, :created, "
        ":createdby, :modified, :modifiedby, 0)"));
    q.bindValue(QStringLiteral(":securityevent_id"), m_securityevent_id);
    q.bindValue(QStringLiteral(":image"), url);
    q.bindValue(QStringLiteral(":taken"), now);
    q.bindValue(QStringLiteral(":camera_id"), QStringLiteral(""));
    q.bindValue(QStringLiteral(":device_id"), SessionState::deviceId());
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), user);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    ProductSql::exec(q);
}

// Each value goes through its setter, so only properties that differ from the previous event emit
// a signal. Calling this directly re-reads an event whose id is already set.
void SecurityEventModel::load(int securityevent_id)
{
    qDebug() << "SecurityEventModel::load: " << securityevent_id;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT * FROM securityevents WHERE securityevent_id=:securityevent_id LIMIT 1"));
    q.bindValue(QStringLiteral(":securityevent_id"), securityevent_id);
    if (q.exec() && q.next()) {
        qDebug() << "SecurityEventModel::load found values";
        setFirstseen(readTime(q.value(QStringLiteral("firstseen"))));
        setLastseen(readTime(q.value(QStringLiteral("lastseen"))));
        setQuantity_id(q.value(QStringLiteral("quantity_id")).toInt());
        setResolved(q.value(QStringLiteral("resolved")).toBool());
        setResolvedtime(readTime(q.value(QStringLiteral("resolvedtime"))));
    }
    qDebug() << "SecurityEventModel::load complete";
}

// Only names a file and creates its folder; writing the picture is left to the caller. Three calls
// in one second on device 7 give 7_S.jpg, 7_S_1.jpg and 7_S_2.jpg, where S is the time stamp.
QString SecurityEventModel::securityimagepath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/web/security/source/");
    QDir().mkpath(folder);
    const QString device = QString::number(SessionState::deviceId());
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Several photos within one second are numbered, so none overwrites
    // another; the first keeps the plain name.
    static QString lastStamp;
    // Static, so all instances share one count and don't hand out the same name twice. These are
    // plain variables, so calls must stay on one thread.
    static int sequence = 0;
    if (stamp != lastStamp) {
        lastStamp = stamp;
        sequence = 0;
    }
    QString path;
    // The number rises before the file is looked up, so each retry tries the next name. The lookup
    // finds files left by an earlier run, which the counter can't know of.
    do {
        const QString name = sequence == 0 ? QStringLiteral("%1_%2.jpg").arg(device, stamp)
                                           : QStringLiteral("%1_%2_%3.jpg").arg(device, stamp).arg(sequence);
        path = folder + name;
        ++sequence;
    } while (QFileInfo::exists(path));
    return path;
}

void SecurityEventModel::setSecurityevent_id(int securityevent_id)
{
    qDebug() << "SecurityEventModel::setSecurityevent_id: " << securityevent_id;
    if (m_securityevent_id == securityevent_id)
        return;
    m_securityevent_id = securityevent_id;
    // Emitted before the row is loaded, so a handler of this signal still sees the previous
    // event's values; the setters in load() announce the new ones.
    emit securityevent_idChanged(m_securityevent_id);
    load(m_securityevent_id);
}

void SecurityEventModel::setFirstseen(QDateTime firstseen)
{
    if (sameTime(m_firstseen, firstseen))
        return;
    m_firstseen = firstseen;
    emit firstseenChanged(m_firstseen);
}

void SecurityEventModel::setLastseen(QDateTime lastseen)
{
    if (sameTime(m_lastseen, lastseen))
        return;
    m_lastseen = lastseen;
    emit lastseenChanged(m_lastseen);
}

void SecurityEventModel::setQuantity_id(int quantity_id)
{
    if (m_quantity_id == quantity_id)
        return;
    m_quantity_id = quantity_id;
    emit quantity_idChanged(m_quantity_id);
}

void SecurityEventModel::setResolved(bool resolved)
{
    if (m_resolved == resolved)
        return;
    m_resolved = resolved;
    emit resolvedChanged(m_resolved);
}

void SecurityEventModel::setResolvedtime(QDateTime resolvedtime)
{
    if (sameTime(m_resolvedtime, resolvedtime))
        return;
    m_resolvedtime = resolvedtime;
    emit resolvedtimeChanged(m_resolvedtime);
}

// ---- table models ----

SecurityRowsModel::SecurityRowsModel(const QList<QByteArray> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
    // Roles follow the column order from Qt::UserRole + 1, which is 257: securityevent_id gets 257
    // and resolvedtime, the sixth, 262. Reordering a list shifts the numbers but not the names QML
    // goes by.
    for (int i = 0; i < columns.size(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, columns.at(i));
}

int SecurityRowsModel::rowCount(const QModelIndex &) const
{
    return m_data.size();
}

int SecurityRowsModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

QVariant SecurityRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.size())
        return QVariant();
    // Roles outside the list, such as Qt::DisplayRole, have no name here and give an invalid
    // QVariant.
    const QByteArray name = m_roles.value(role);
    if (name.isEmpty())
        return QVariant();
    return m_data.at(index.row()).value(QString::fromLatin1(name));
}

SecurityEventsModel::SecurityEventsModel(QObject *parent)
    : SecurityRowsModel({"securityevent_id", "firstseen", "lastseen", "quantity_id", "resolved", "resolvedtime"}, parent)
{
    reset();
}

void SecurityEventsModel::reset()
{
    beginResetModel();
    m_data.clear();
    QSqlQuery q(Database::connection());
    // Sorted on the stored value, before the times become local text below, so a local clock
    // change can't upset the order. If the query fails, the table is left empty.
    if (q.exec(QStringLiteral("SELECT * FROM securityevents WHERE status=0 ORDER BY lastseen DESC"))) {
        while (q.next()) {
            QVariantMap row;
            for (const QByteArray &c : qAsConst(m_columns))
                row.insert(QString::fromLatin1(c), q.value(QString::fromLatin1(c)));
            // the sightings as the store's clock read them
            for (const char *c : {"firstseen", "lastseen"}) {
                // resolvedtime isn't in this list and keeps its stored form. An empty result
                // leaves the stored value in place.
                const QString text = RavelClock::localText(row.value(QLatin1String(c)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!text.isEmpty())
                    row.insert(QLatin1String(c), text);
            }
            m_data.append(row);
        }
    }
    endResetModel();
}

QVariantMap SecurityEventsModel::get(int index)
{
    qDebug() << "SecurityEventsModel::get: " << index;
    if (index < 0 || index >= m_data.size())
        return QVariantMap();
    qDebug() << "m_data[index]: " << m_data.at(index);
    return m_data.at(index);
}

SecurityPhotosModel::SecurityPhotosModel(QObject *parent)
    : SecurityRowsModel({"securityphoto_id", "image", "taken", "camera_id", "device_id"}, parent)
{
}

// Replaces the rows with the photos of one event, or with none if the query fails. After a photo
// is added to the event already set, call this directly, because setSecurityevent_id() ignores an
// unchanged id.
void SecurityPhotosModel::load(int securityevent_id)
{
    qDebug() << "SecurityPhotosModel::load: " << securityevent_id;
    QSqlQuery q(Database::connection());
    // Leaves out rows with an empty image and, since NULL != '' isn't true in SQL, those with NULL
    // as well.
    q.prepare(QStringLiteral("SELECT * FROM securityphotos WHERE image!='' AND securityevent_id=:securityevent_id"));
    q.bindValue(QStringLiteral(":securityevent_id"), securityevent_id);
    const bool ok = q.exec();
    beginResetModel();
    m_data.clear();
    while (ok && q.next()) {
        qDebug() << "SecurityPhotosModel::load found values";
        QVariantMap row;
        for (const QByteArray &c : qAsConst(m_columns))
            row.insert(QString::fromLatin1(c), q.value(QString::fromLatin1(c)));
        qDebug() << "SecurityPhotosModel::image: " << row.value(QStringLiteral("image"));
        m_data.append(row);
    }
    endResetModel();
    qDebug() << "SecurityPhotosModel::load complete";
}

void SecurityPhotosModel::setSecurityevent_id(int securityevent_id)
{
    qDebug() << "SecurityPhotosModel::setSecurityevent_id: " << securityevent_id;
    if (m_securityevent_id == securityevent_id)
        return;
    m_securityevent_id = securityevent_id;
    // Views learn of the new rows from the reset in load(), not from this signal, which comes
    // while the old rows are still there.
    emit securityevent_idChanged(m_securityevent_id);
    load(m_securityevent_id);
}

QVariantMap SecurityPhotosModel::get(int index)
{
    if (index < 0 || index >= m_data.size())
        return QVariantMap();
    return m_data.at(index);
}
