/*
 * Loads, edits and stores one area together with its product quantities. load() copies a row into
 * the properties through their setters and then has m_products read the stock sets; save() goes
 * the other way and passes m_products a callback that writes the area's row inside the same
 * transaction. An id of 0 stands for an area not yet stored, which makes save() insert instead of
 * update. Setters of stored values raise unsavedchanges, so load() and a successful save() clear
 * it as their last step. Outcomes of save() and trash() are reported by signal.
 */
#include "areamodel.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "models/stock/stockinventorysql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Text form of the created and modified columns, in whole seconds: 10:15:30.750 is written as
// 10:15:30. getNewId() compares created as text in this form, so writing and looking up must keep
// the same format.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Keeps the date and clock digits and relabels them as UTC, without converting: 14:30 in a zone
// two hours ahead becomes 14:30 UTC, not 12:30.
QDateTime utc(const QDateTime &t)
{
    QDateTime v(t.date(), t.time(), Qt::UTC);
    return v;
}

QDateTime nowUtc()
{
    return utc(QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC));
}

} // namespace

// Members are set directly here, so a new model starts without unsaved changes. Both child models
// get this object as their parent, which deletes them with it.
AreaModel::AreaModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_ownLocation(new LocationModel(this))
    , m_created(nowUtc())
    , m_modified(m_created)
    , m_products(new PlanogramQuantityTableModel(this))
{
    // setLocation() may later point m_location at a model from elsewhere; m_ownLocation keeps the
    // one made here.
    m_location = m_ownLocation;
}

AreaModel::~AreaModel() = default;

// Asks the database for the given area and needs no loaded model, unlike actualquantity_id(),
// which reads what m_products holds.
int AreaModel::getActualquantity_id(int area_id)
{
    qDebug() << "loading area_id: " << area_id;
    const int id = StockInventorySql::areaSetId(area_id, StockInventorySql::AreaSet::Actual);
    qDebug() << "Area model Loaded";
    return id;
}

int AreaModel::getExpectedquantity_id(int area_id)
{
    qDebug() << "loading area_id: " << area_id;
    const int id = StockInventorySql::areaSetId(area_id, StockInventorySql::AreaSet::Expected);
    qDebug() << "Area model Loaded";
    return id;
}

// Replaces the whole state of the model. A missing row and a failed query both count as not found
// and leave a blank area with id 0; only the failed query leaves an error text in the log. The
// status column is not tested, so a trashed area can still be loaded by its id.
void AreaModel::load(int area_id)
{
    qDebug() << "loading area_id: " << area_id;
    QSqlQuery q(Database::connection());
    // The values are read by position below, so a column added in the middle shifts the indexes.
    // The left joins keep an area whose user no longer exists; its name then comes out empty.
    q.prepare(QStringLiteral(
        "SELECT a.area_id, a.location_id, a.title, a.description, a.sublocation, a.actualquantity_id, "
        "a.expectedquantity_id, a.same, a.created, a.modified, c.name AS createdby, m.name AS modifiedby "
        "FROM areas a LEFT JOIN users c ON c.user_id = a.createdby LEFT JOIN users m ON m.user_id = a.modifiedby "
        "WHERE a.area_id = :area_id LIMIT 1"));
    q.bindValue(QStringLiteral(":area_id"), area_id);
    const bool found = q.exec() && q.next();
    if (q.lastError().isValid())
        qDebug() << "AreaModel::load" << q.lastError().text();

    if (found) {
        // The id is assigned directly because setArea_id() would start another load when autoload
        // is on.
        const int id = q.value(0).toInt();
        if (id != m_area_id) {
            m_area_id = id;
            emit area_idChanged(m_area_id);
        }
        // The location model is read again only when the area belongs to another location than the
        // one held.
        const int location = q.value(1).toInt();
        if (location != m_location_id) {
            m_location_id = location;
            emit location_idChanged(m_location_id);
            m_location->load(m_location_id);
        }
        setTitle(q.value(2).toString());
        setDescription(q.value(3).toString());
        setSublocation(q.value(4).toBool());
        setCreated(RavelClock::storedUtc(q.value(8)));
        // createdby and modifiedby hold user names here (columns 10 and 11), while save() writes
        // the user id of the session to the table.
        setCreatedby(q.value(10).toString());
        setModified(RavelClock::storedUtc(q.value(9)));
        setModifiedby(q.value(11).toString());
        setSame(q.value(7).toBool());
        // Ends the read on the connection before m_products starts its own.
        q.finish();
        m_products->load(m_area_id);
    } else {
        // Back to a blank area. Signals go out only for ids that were not 0 already.
        if (m_area_id != 0) {
            m_area_id = 0;
            emit area_idChanged(0);
        }
        if (m_location_id != 0) {
            m_location_id = 0;
            emit location_idChanged(0);
            m_location->load(0);
        }
        setTitle(QString());
        setDescription(QString());
        setSublocation(false);
        // One reading of the clock for both stamps, so that created and modified of a blank area
        // are equal.
        const QDateTime now = nowUtc();
        setCreated(now);
        setCreatedby(QString());
        setModified(now);
        setModifiedby(QString());
        setSame(true);
        m_products->load(0);
    }
    qDebug() << "Area model Loaded";
    // Has to come last: the setters above raise the flag for each value that differed, though the
    // model now matches what was read.
    setUnsavedchanges(false);
}

// Checks first, then writes. Each refusal emits saveFailed and returns before anything is stored,
// and the flag for unsaved changes stays as it was.
void AreaModel::save()
{
    // An empty text means the write is allowed; any other text is the reason, passed on as it is.
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("areas"), m_location_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A single stamp serves the whole save, so a new row gets the same created and modified time.
    const QDateTime stamp = nowUtc();
    const QString now = stamp.toString(kTimeFormat);
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify an area name"));
        return;
    }
    // An area without a location goes to that of the session. This must be settled before the
    // title check and the insert, since both use the id.
    if (m_location_id == 0)
        m_location_id = SessionState::locationId();

    QSqlQuery clash(Database::connection());
    // Titles must be unique among the live areas of a location. Status 0 leaves trashed areas out,
    // so their titles can be used again, and the area's own row is excluded, so that saving it
    // under its present title is no clash.
    clash.prepare(QStringLiteral("SELECT COUNT(*) FROM areas WHERE status = 0 AND location_id = :location_id "
                                 "AND title = :title AND area_id != :area_id"));
    clash.bindValue(QStringLiteral(":location_id"), m_location_id);
    clash.bindValue(QStringLiteral(":title"), m_title);
    clash.bindValue(QStringLiteral(":area_id"), m_area_id);
    // Without an answer from the check the save is refused, rather than risking a second area of
    // the same title.
    if (!clash.exec() || !clash.next()) {
        qDebug() << "AreaModel::save" << clash.lastError().text();
        emit saveFailed(QStringLiteral("The area could not be checked against the other areas of its location"));
        return;
    }
    // The count is read before finish(), which drops the result and ends the read ahead of the
    // transaction.
    const bool taken = clash.value(0).toInt() > 0;
    clash.finish();
    if (taken) {
        emit saveFailed(QStringLiteral("A area with this title in this location already exists"));
        return;
    }

    // The table makes the area's two sets on its first save and fills both;
    // the area's row goes in the same transaction, so that no set stands
    // without its area.
    const bool insert = m_area_id == 0;
    const int user = SessionState::userId();
    // m_products->save() reports failure as a plain false. This flag, set by the callback, tells a
    // failed area row from failed quantities, so that the right message goes out.
    bool areaFailed = false;
    int newId = 0;
    // Run by m_products->save() on the connection it hands in. It captures the locals of save() by
    // reference, so it must not be kept or called after save() returns. Returning false reports
    // that the row was not written.
    const auto writeArea = [&](QSqlDatabase db, QString *error) {
        QSqlQuery query(db);
        if (insert) {
            qDebug() << "AppSettings::location_id is " << m_location_id;
            qDebug() << "AppSettings::user_id is " << user;
            query.prepare(QStringLiteral(
                "INSERT INTO areas (location_id, title, description, sublocation, actualquantity_id, "
                "expectedquantity_id, same, created, createdby, modified, modifiedby, status) VALUES (:location_id, "
                ":title, :description, :sublocation, :actualquantity_id, :expectedquantity_id, :same, :created, "
                ":createdby, :modified, :modifiedby, 0)"));
            query.bindValue(QStringLiteral(":location_id"), m_location_id);
            query.bindValue(QStringLiteral(":created"), now);
            query.bindValue(QStringLiteral(":createdby"), user);
        } else {
            // created and createdby are not part of the update, so they keep the values of the
            // first save.
            query.prepare(QStringLiteral(
                "UPDATE areas SET title = :title, description = :description, sublocation = :sublocation, "
                "actualquantity_id = :actualquantity_id, expectedquantity_id = :expectedquantity_id, same = :same, "
                "modified = :modified, modifiedby = :modifiedby WHERE area_id = :area_id"));
            query.bindValue(QStringLiteral(":area_id"), m_area_id);
        }
        query.bindValue(QStringLiteral(":title"), m_title);
        query.bindValue(QStringLiteral(":description"), m_description);
        query.bindValue(QStringLiteral(":sublocation"), m_sublocation ? 1 : 0);
        // The set ids are read when the callback runs, not when it is defined: on a first save
        // they do not exist until m_products has made the sets.
        query.bindValue(QStringLiteral(":actualquantity_id"), m_products->actualquantity_id());
        query.bindValue(QStringLiteral(":expectedquantity_id"), m_products->expectedquantity_id());
        query.bindValue(QStringLiteral(":same"), m_same ? 1 : 0);
        query.bindValue(QStringLiteral(":modified"), now);
        query.bindValue(QStringLiteral(":modifiedby"), user);
        // an update that finds no row wrote nothing either
        if (!query.exec() || (!insert && query.numRowsAffected() < 1)) {
            areaFailed = true;
            if (error)
                *error = query.lastError().isValid() ? query.lastError().text() : QStringLiteral("no area row");
            return false;
        }
        // Kept in a local and copied to m_area_id after the whole save has succeeded. If the
        // transaction fails after the insert, the model still has id 0 and the next try inserts
        // again.
        if (insert)
            newId = query.lastInsertId().toInt();
        return true;
    };
    // Passed on only now, because the id may just have been taken from the session.
    m_products->setLocation(m_location_id);
    if (!m_products->save(writeArea)) {
        if (areaFailed) {
            qDebug() << "AreaModel::save the area row FAILED";
            emit saveFailed(Database::failureText(QStringLiteral("The area was unable to be saved to the database")));
        } else {
            qDebug() << "AreaModel::save m_products->save FAILED";
            emit saveFailed(
                Database::failureText(QStringLiteral("An error occured when trying to save the product quantities")));
        }
        return;
    }
    // A first save turns the blank area into a stored one: from here on m_area_id is not 0, and
    // the next save() is an update.
    if (insert) {
        m_created = stamp;
        emit createdChanged(m_created);
        m_area_id = newId;
        emit area_idChanged(m_area_id);
    }
    qDebug() << "Save Area Attempted";
    // A slot connected directly to this signal runs before the flag is cleared.
    emit saveSuccessful();
    setUnsavedchanges(false);
}

// Sets status to 1 and keeps the row; lists that ask for status 0 no longer show the area. An area
// that was never stored has nothing to mark and reports success without touching the database.
void AreaModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("areas"), m_location_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    setUnsavedchanges(false);
    if (m_area_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral(
            "UPDATE areas SET status = 1, modified = :modified, modifiedby = :modifiedby WHERE area_id = :area_id"));
        q.bindValue(QStringLiteral(":modified"), nowUtc().toString(kTimeFormat));
        q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
        q.bindValue(QStringLiteral(":area_id"), m_area_id);
        const bool ran = q.exec();
        qDebug() << "Delete Area Attempted";
        // An update that matches no row runs without an error, so the number of rows is tested as
        // well.
        if (!ran || q.numRowsAffected() < 1) {
            qDebug() << "AreaModel::trash" << q.lastError().text();
            emit saveFailed(QStringLiteral("The area was unable to be deleted"));
            return;
        }
    }
    emit saveSuccessful();
}

// Reads the stored row again and so discards edits not yet saved. A blank area is left alone.
void AreaModel::refresh()
{
    if (m_area_id != 0)
        load(m_area_id);
}

void AreaModel::unsavedproducts() {}

// Looks up an area by its creation time in whole seconds. Several rows can share a second; the one
// modified last is taken. When the query fails or finds nothing, the id already held is returned.
int AreaModel::getNewId()
{
    const QString created = m_created.toString(kTimeFormat);
    QSqlQuery q(Database::connection());
    const QString sql = QStringLiteral(
        "SELECT area_id FROM areas WHERE created = :created ORDER BY modified DESC LIMIT 1");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":created"), created);
    int id = m_area_id;
    if (!q.exec())
        qDebug() << "getNewId " << m_area_id << sql << q.lastError().text();
    else {
        qDebug() << "getNewId " << m_area_id << sql;
        if (q.next())
            id = q.value(0).toInt();
    }
    qDebug() << "getNewId " << m_area_id << created << id;
    return id;
}

// With autoload on, a new id other than 0 reads that area and ends with no unsaved changes.
// Otherwise only the id changes, the other fields keep their values and the model counts as
// edited. Setting the id already held does nothing; refresh() is the way to read it again.
void AreaModel::setArea_id(int area_id)
{
    if (m_area_id == area_id)
        return;
    m_area_id = area_id;
    emit area_idChanged(m_area_id);
    if (m_autoload && m_area_id != 0)
        load(m_area_id);
    else
        setUnsavedchanges(true);
}

void AreaModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(m_location_id);
    // Keeps the location model in step with the id.
    m_location->load(m_location_id);
    setUnsavedchanges(true);
}

void AreaModel::setLocation(LocationModel *location)
{
    // Null is ignored, so that load() and setLocation_id() can call m_location without a test. The
    // model passed in is not taken over, and m_location_id does not change with it.
    if (m_location == location || !location)
        return;
    m_location = location;
    emit locationChanged(m_location);
    setUnsavedchanges(true);
}

// Like the setters below, it returns early on an equal value. This keeps two-way bindings from
// calling each other endlessly and an unchanged value from marking the area as edited.
void AreaModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
    setUnsavedchanges(true);
}

void AreaModel::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged(m_description);
    setUnsavedchanges(true);
}

void AreaModel::setSublocation(bool sublocation)
{
    if (m_sublocation == sublocation)
        return;
    m_sublocation = sublocation;
    emit sublocationChanged(m_sublocation);
    setUnsavedchanges(true);
}

void AreaModel::setCreated(const QDateTime &created)
{
    // Relabelled before the comparison, so that the same clock digits in another time zone count
    // as no change.
    const QDateTime value = utc(created);
    if (m_created == value)
        return;
    m_created = value;
    emit createdChanged(m_created);
    setUnsavedchanges(true);
}

void AreaModel::setCreatedby(const QString &createdby)
{
    if (m_createdby == createdby)
        return;
    m_createdby = createdby;
    emit createdbyChanged(m_createdby);
    setUnsavedchanges(true);
}

void AreaModel::setModified(const QDateTime &modified)
{
    const QDateTime value = utc(modified);
    if (m_modified == value)
        return;
    m_modified = value;
    emit modifiedChanged(m_modified);
    setUnsavedchanges(true);
}

void AreaModel::setModifiedby(const QString &modifiedby)
{
    if (m_modifiedby == modifiedby)
        return;
    m_modifiedby = modifiedby;
    emit modifiedbyChanged(m_modifiedby);
    setUnsavedchanges(true);
}

void AreaModel::setSame(bool same)
{
    if (m_same == same)
        return;
    m_same = same;
    emit sameChanged(m_same);
    setUnsavedchanges(true);
}

// Switching it on catches up with an id set while it was off. The option is not stored with the
// area, so it does not count as an unsaved change.
void AreaModel::setAutoload(bool autoload)
{
    if (m_autoload == autoload)
        return;
    m_autoload = autoload;
    emit autoloadChanged(m_autoload);
    if (m_autoload && m_area_id != 0)
        load(m_area_id);
}

void AreaModel::setUnsavedchanges(bool unsavedchanges)
{
    if (m_unsavedchanges == unsavedchanges)
        return;
    m_unsavedchanges = unsavedchanges;
    emit unsavedchangesChanged(m_unsavedchanges);
}
