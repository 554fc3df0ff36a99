/*
 * Edits one store group and writes it together with its member locations. The setters collect the
 * title and ids in memory; save() then opens a transaction, lets write() do the statements, and
 * commits or rolls back. The held group id picks the path: -1 inserts a new group, and another id
 * brings the stored memberships in line with m_location_ids. A membership that is dropped is
 * marked with status 1 and its row stays.
 */
#include "groupmodel.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/core/ravelclock.h"


#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

GroupModel::GroupModel(QObject *parent)
    : SqlListModel(parent)
{
}

void GroupModel::load(int storegroup_id)
{
    m_storegroup_id = storegroup_id;
    // Cleared before the query, so an id without a row leaves an empty title, which save() refuses
    // to write.
    m_title.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT title FROM storegroups WHERE storegroup_id = :id LIMIT 1"));
    query.bindValue(QStringLiteral(":id"), storegroup_id);
    if (query.exec() && query.next())
        m_title = query.value(0).toString();
    qDebug() << "Title: " << m_title;
}

namespace {

// Runs on the default connection, the one save() has put in a transaction. The single bound :now
// and :user each fill two columns, so a new row starts with equal created and modified stamps.
bool addMember(int storegroup_id, int location_id, const QString &now, int user)
{
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "INSERT INTO storegrouplocations (storegroup_id, location_id, created, createdby, modified, modifiedby) "
        "VALUES (:storegroup_id, :location_id, :now, :user, :now, :user)"));
    query.bindValue(QStringLiteral(":storegroup_id"), storegroup_id);
    query.bindValue(QStringLiteral(":location_id"), location_id);
    query.bindValue(QStringLiteral(":now"), now);
    query.bindValue(QStringLiteral(":user"), user);
    qDebug() << "add" << query.lastQuery();
    if (!query.exec()) {
        qDebug() << "GroupModel::save" << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Stops at the first failed statement and leaves the rollback to save(). *newId is set only when a
// group is inserted, and m_storegroup_id is left alone because the new row can still be rolled
// back.
bool GroupModel::write(const QString &now, int *newId)
{
    const int user = SessionState::userId();
    int id = m_storegroup_id;
    if (id == -1) {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO storegroups (title, created, createdby, modified, modifiedby) "
                                     "VALUES (:title, :now, :user, :now, :user)"));
        query.bindValue(QStringLiteral(":title"), m_title);
        query.bindValue(QStringLiteral(":now"), now);
        query.bindValue(QStringLiteral(":user"), user);
        qDebug() << "add" << query.lastQuery();
        const bool ok = query.exec();
        qDebug() << "create" << query.lastQuery();
        if (!ok) {
            qDebug() << "GroupModel::save" << query.lastError().text();
            return false;
        }
        id = query.lastInsertId().toInt();
        qDebug() << "ID" << id;
        *newId = id;
        // Remembers what was written so that a repeated id gives one row: 4, 7, 4 inserts 4 and 7
        // and skips the second 4.
        QList<int> added;
        for (int location_id : qAsConst(m_location_ids)) {
            qDebug() << location_id;
            if (added.contains(location_id))
                continue;
            if (!addMember(id, location_id, now, user))
                return false;
            added << location_id;
        }
        return true;
    }

    // Only the differences are written. With 3 and 5 stored and 5, 8, 8 wanted, 8 is inserted
    // once, 3 is retired, and the row for 5 keeps its stamps.
    QList<int> current;
    QSqlQuery members;
    // Retired rows are not counted as members, so adding a location back inserts a fresh row
    // beside the retired one.
    members.prepare(QStringLiteral("SELECT location_id FROM storegrouplocations WHERE storegroup_id = :id AND status = 0"));
    members.bindValue(QStringLiteral(":id"), id);
    if (!members.exec()) {
        qDebug() << "GroupModel::save" << members.lastError().text();
        return false;
    }
    while (members.next())
        current << members.value(0).toInt();
    qDebug() << "Query" << current << m_location_ids;

    for (int location_id : qAsConst(m_location_ids)) {
        if (current.contains(location_id))
            continue;
        if (!addMember(id, location_id, now, user))
            return false;
        current << location_id; // an id listed twice gets one row
    }
    for (int location_id : qAsConst(current)) {
        if (m_location_ids.contains(location_id))
            continue;
        QSqlQuery retire;
        // The status condition keeps the modified stamp of rows that were retired earlier.
        retire.prepare(QStringLiteral("UPDATE storegrouplocations SET status = 1, modified = :now, modifiedby = :user "
                                      "WHERE storegroup_id = :id AND location_id = :location_id AND status = 0"));
        retire.bindValue(QStringLiteral(":now"), now);
        retire.bindValue(QStringLiteral(":user"), user);
        retire.bindValue(QStringLiteral(":id"), id);
        retire.bindValue(QStringLiteral(":location_id"), location_id);
        if (!retire.exec()) {
            qDebug() << "GroupModel::save" << retire.lastError().text();
            return false;
        }
        qDebug() << "Delete: " << location_id;
    }
    return true;
}

void GroupModel::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("storegroups")).isEmpty())
        return;
    // Taken once, so every row written by this save carries the same time.
    const QString now = RavelClock::storedNow();
    qDebug() << "now: " << now;
    if (m_title.isEmpty())
        return;

    QSqlDatabase db = QSqlDatabase::database();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "GroupModel::save" << error;
        return;
    }
    int newId = 0;
    if (!write(now, &newId)) {
        db.rollback();
        qDebug() << "GroupModel::save rolled back";
        return;
    }
    if (!db.commit()) {
        qDebug() << "GroupModel::save" << db.lastError().text();
        db.rollback();
        return;
    }
    // The new id is adopted only after the commit. A failed save therefore leaves the id at -1 and
    // the next one inserts again; 0 here means an existing group was written.
    if (newId != 0) {
        m_storegroup_id = newId;
        emit storegroup_idChanged(newId);
    }
    qDebug() << "Save Group Attempted";
}

void GroupModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void GroupModel::setLocation_ids(const QList<int> &location_ids)
{
    // The comparison includes order, so 1, 2 replaced by 2, 1 still emits the signal, although
    // write() would find nothing to change.
    if (m_location_ids == location_ids)
        return;
    m_location_ids = location_ids;
    emit location_idsChanged(location_ids);
}

void GroupModel::setStoregroup_id(int storegroup_id)
{
    if (m_storegroup_id == storegroup_id)
        return;
    m_storegroup_id = storegroup_id;
    emit storegroup_idChanged(storegroup_id);
}

void GroupModel::setAll_locations(bool all_locations)
{
    if (m_all_locations == all_locations)
        return;
    m_all_locations = all_locations;
    emit all_locationsChanged(all_locations);
}
