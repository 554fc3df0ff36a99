/*
 * Loads, edits and saves one named set of locations, and lists the live sets with their member
 * counts. StoreGroupModel keeps the member ids in m_members and their titles in m_titles; insert()
 * and remove() change both in memory only, and save() then stores the group row and its
 * memberships through write() in one transaction. StoreGroupsModel keeps a statement and a search
 * pattern that reset() and search() set together and run() executes. A group or membership is
 * retired by status 1 and stays in its table.
 */
#include "storegroupmodel.h"
#include "app/core/ravelclock.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"


#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// A group's members: its live memberships of live locations (a deleted
// location keeps its memberships, and counts in no group).
const char *kMembers = "FROM storegrouplocations AS sgl JOIN locations AS l ON l.location_id=sgl.location_id "
                       "WHERE sgl.status=0 AND l.status=0";
} // namespace

// ---- StoreGroupModel ----

StoreGroupModel::StoreGroupModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    qDebug() << "StoreGroupModel created: " << m_storegroup_id;
}

QVariantList StoreGroupModel::locations()
{
    m_locations.clear();
    for (const QString &title : qAsConst(m_titles))
        m_locations << title;
    return m_locations;
}

void StoreGroupModel::dumpLocations()
{
    qDebug() << "storegroup_id: " << m_storegroup_id;
    qDebug() << "members: " << m_members;
    qDebug() << "titles: " << m_titles;
}

// Replaces the state in memory with the stored group, so insert() and remove() calls that were not
// saved are lost. An id that has no row leaves the title and members empty. locationsChanged goes
// out last, once the members are in place.
void StoreGroupModel::load(int storegroup_id)
{
    qDebug() << "StoreGroupModel loaded: " << storegroup_id;
    m_storegroup_id = storegroup_id;
    m_title.clear();

    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM storegroups WHERE storegroup_id=:storegroup_id LIMIT 1"));
    query.bindValue(QStringLiteral(":storegroup_id"), storegroup_id);
    if (query.exec() && query.next())
        setTitle(query.value(QStringLiteral("title")).toString());

    m_members.clear();
    m_titles.clear();
    query.prepare(QStringLiteral("SELECT sgl.location_id, l.title %1 AND sgl.storegroup_id=:storegroup_id")
                      .arg(QLatin1String(kMembers)));
    query.bindValue(QStringLiteral(":storegroup_id"), storegroup_id);
    if (query.exec()) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            m_members.insert(id);
            m_titles.insert(id, query.value(1).toString());
        }
    } else {
        qDebug() << "StoreGroupModel::load" << query.lastError().text();
    }
    query.finish();
    emit storegroup_idChanged(m_storegroup_id);
    emit locationsChanged(locations());
}

// Writes the group row, retires its memberships and then revives or adds one for each id in
// m_members. It opens no transaction itself: a false return can leave some statements done, and
// save() has to roll them back. For stored members 3 and 5 and m_members 5 and 8, the second step
// sets 3 and 5 to status 1 and the third sets 5 and 8 to status 0, so 3 stays retired.
bool StoreGroupModel::write(const QString &now, int *id)
{
    const int user = SessionState::userId();
    QSqlQuery query;
    if (*id != 0) {
        query.prepare(QStringLiteral("UPDATE storegroups SET title=:title, modified=:modified, modifiedby=:modifiedby "
                                     "WHERE storegroup_id=:storegroup_id"));
        query.bindValue(QStringLiteral(":storegroup_id"), *id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO storegroups (title, created, createdby, modified, modifiedby, status) "
                                     "VALUES (:title, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), m_title);
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    // An UPDATE that matches no row runs without error, so the affected rows are counted too; a
    // group whose row is gone fails here instead of gaining memberships without a group.
    if (!query.exec() || (*id != 0 && query.numRowsAffected() < 1)) {
        qDebug() << "StoreGroupModel::save group row" << query.lastError().text();
        return false;
    }
    // A new group gets its id only now, and the membership rows below need it.
    if (*id == 0)
        *id = query.lastInsertId().toInt();

    query.prepare(QStringLiteral("UPDATE storegrouplocations SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE storegroup_id=:storegroup_id"));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    query.bindValue(QStringLiteral(":storegroup_id"), *id);
    if (!query.exec()) {
        qDebug() << "StoreGroupModel::save retire" << query.lastError().text();
        return false;
    }

    for (int location_id : qAsConst(m_members)) {
        const QString pair = QStringLiteral("storegroup_id=%1 AND location_id=%2").arg(*id).arg(location_id);
        // REPLACE removes the pair's old row and inserts a new one, so the subselects carry over
        // its id, created and createdby; for a new pair they yield null and COALESCE takes the
        // values of this save. A column added to this table must be carried over here as well, or
        // a save resets it.
        const QString sql = QStringLiteral(
            "INSERT OR REPLACE INTO storegrouplocations (storegrouplocation_id, storegroup_id, location_id, created, "
            "createdby, modified, modifiedby, status) VALUES ("
            "(SELECT storegrouplocation_id FROM storegrouplocations WHERE %1), :storegroup_id, :location_id, "
            "COALESCE((SELECT created FROM storegrouplocations WHERE %1), :created), "
            "COALESCE((SELECT createdby FROM storegrouplocations WHERE %1), :createdby), "
            ":modified, :modifiedby, 0)").arg(pair);
        qDebug() << "SQL: " << sql;
        query.prepare(sql);
        query.bindValue(QStringLiteral(":storegroup_id"), *id);
        query.bindValue(QStringLiteral(":location_id"), location_id);
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
        query.bindValue(QStringLiteral(":modified"), now);
        query.bindValue(QStringLiteral(":modifiedby"), user);
        if (!query.exec()) {
            qDebug() << "QUERY FAILED: " << sql << "FAILED ERROR: " << query.lastError().text();
            return false;
        }
        qDebug() << "QUERY SUCCESS: " << sql;
    }
    return true;
}

void StoreGroupModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("storegroups")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = RavelClock::storedNow();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a store group name"));
        return;
    }

    QSqlQuery clash;
    // Leaving out the group's own id lets an existing group be saved under its present name; a new
    // group still has id 0 here.
    clash.prepare(QStringLiteral(
        "SELECT COUNT(storegroup_id) FROM storegroups WHERE title=:title AND storegroup_id!=:storegroup_id"));
    clash.bindValue(QStringLiteral(":title"), m_title);
    clash.bindValue(QStringLiteral(":storegroup_id"), m_storegroup_id);
    if (!clash.exec() || !clash.next()) {
        qDebug() << "StoreGroupModel::save" << clash.lastError().text();
        emit saveFailed(QStringLiteral("The store group could not be checked against the other store groups"));
        return;
    }
    if (clash.value(0).toInt() >= 1) {
        emit saveFailed(QStringLiteral("A store groups with this name already exists"));
        return;
    }
    // The read is ended before the write transaction begins, so this statement holds no cursor
    // open during the commit.
    clash.finish();

    // all or nothing: a group is never left without the members it had
    QSqlDatabase db = QSqlDatabase::database();
    // write() changes this copy. If the insert works and a later step fails, m_storegroup_id is
    // still 0 after the rollback, and the next save() inserts again instead of updating a row that
    // was undone.
    int id = m_storegroup_id;
    QString error;
    // The tests run from left to right and stop at the first failure, so write() runs only once
    // the transaction has begun and the commit only after a full write.
    if (!Database::beginWrite(db, &error) || !write(now, &id) || !db.commit()) {
        qDebug() << "StoreGroupModel::save rolled back" << (error.isEmpty() ? db.lastError().text() : error);
        db.rollback();
        emit saveFailed(Database::failureText(QStringLiteral("The store group was unable to be saved to the database")));
        return;
    }
    m_storegroup_id = id;
    qDebug() << "Save Store Group Attempted";
    emit storegroup_idChanged(m_storegroup_id);
    emit saveSuccessful();
}

// Retires the group row only; its memberships keep their status, and the list leaves the group out
// by the group's own status.
void StoreGroupModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("storegroups")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A group that was never saved has no row to retire, which counts as success.
    if (m_storegroup_id == 0) {
        emit saveSuccessful();
        return;
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE storegroups SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE storegroup_id=:storegroup_id"));
    query.bindValue(QStringLiteral(":modified"),
                    RavelClock::storedNow());
    query.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    query.bindValue(QStringLiteral(":storegroup_id"), m_storegroup_id);
    if (!query.exec() || query.numRowsAffected() < 1) {
        qDebug() << "StoreGroupModel::trash" << query.lastError().text();
        emit saveFailed(QStringLiteral("The store group was unable to be deleted"));
        return;
    }
    qDebug() << "Delete Store Group Attempted";
    emit saveSuccessful();
}

// Changes memory only until save(). The title is not known here, so a location new to the group
// gets an empty one as a placeholder until load() reads it; a title already known is kept.
void StoreGroupModel::insert(int location_id)
{
    m_members.insert(location_id);
    if (!m_titles.contains(location_id))
        m_titles.insert(location_id, QString());
}

void StoreGroupModel::remove(int location_id)
{
    m_members.remove(location_id);
    m_titles.remove(location_id);
}

// The same id again does nothing, so rereading the present group takes a direct call to load().
void StoreGroupModel::setStoregroup_id(int storegroup_id)
{
    if (m_storegroup_id == storegroup_id)
        return;
    m_storegroup_id = storegroup_id;
    emit storegroup_idChanged(storegroup_id);
    load(storegroup_id);
}

void StoreGroupModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void StoreGroupModel::setLocations(const QVariantList &locations)
{
    if (m_locations == locations)
        return;
    m_locations = locations;
    emit locationsChanged(locations);
}

// ---- StoreGroupsModel ----

namespace {
// The members are counted in a subquery and joined with LEFT JOIN, so a group without live members
// still has a row, with a null that IFNULL turns into 0. The text ends inside its WHERE, which
// lets search() add a condition with AND.
const QString kGroups =
    QStringLiteral("SELECT sg.*, IFNULL(m.locations, 0) AS locations FROM storegroups AS sg LEFT JOIN (SELECT "
                   "sgl.storegroup_id, COUNT(*) AS locations %1 GROUP BY sgl.storegroup_id) AS m "
                   "ON sg.storegroup_id = m.storegroup_id WHERE sg.status=0")
        .arg(QLatin1String(kMembers));
}

StoreGroupsModel::StoreGroupsModel(QObject *parent)
    : SqlQueryModel(parent)
{
    reset();
}

void StoreGroupsModel::reset()
{
    qDebug() << "StoreGroupsModel::reset start";
    m_statement = kGroups;
    m_pattern.clear();
    run();
    qDebug() << "StoreGroupsModel::reset end";
}

void StoreGroupsModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_statement = kGroups + QStringLiteral(" AND sg.title LIKE :search");
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating" << m_statement;
}

void StoreGroupsModel::refresh()
{
    qDebug() << "StoreGroupsModel::refresh start";
    run();
    qDebug() << "StoreGroupsModel::refresh end";
}

void StoreGroupsModel::run()
{
    qDebug() << "StoreGroupsModel QString method start" << m_statement;
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(m_statement);
    // The test mirrors the statement: search() sets the :search condition and a pattern of at
    // least three characters together, and reset() drops both, so a value is bound exactly when
    // the placeholder exists.
    if (!m_pattern.isEmpty())
        query.bindValue(QStringLiteral(":search"), m_pattern);
    if (!query.exec())
        qDebug() << "StoreGroupsModel" << query.lastError().text();
    beginResetModel();
    SqlListModel::setQuery(query);
    fetchAll();
    endResetModel();
    rebuildRoles();
    qDebug() << "StoreGroupsModel QString method end";
}

QVariant StoreGroupsModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = SqlQueryModel::data(index, role);
    if (role < Qt::UserRole)
        return value;
    const QByteArray name = roleNames().value(role);
    if (name == "created" || name == "modified") {
        const QString local = RavelClock::localText(value);
        // Where the conversion to local time gives no text, the stored value is passed on, so the
        // cell still shows something.
        return local.isEmpty() ? value : QVariant(local);
    }
    return value;
}
