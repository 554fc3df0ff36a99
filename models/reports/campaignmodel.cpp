/*
 * Holds one campaign as an editable record: load() fills it from the database, the setters change
 * it in memory, and save() writes it back. Saving runs in two stages, first uploading local files
 * named in the field values, then writing the campaign, its locations and its template field
 * values in one transaction through writeRows(). Id 0 stands for a campaign not yet stored; the
 * copy function relies on this by loading an existing campaign and then clearing the id. While
 * uploads wait, m_saving blocks a second save and any load. Results are reported through the
 * saveSuccessful and saveFailed signals.
 */
#include "campaignmodel.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/core/mediapath.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "display/templatemodel.h"
#include "models/products/mediaupload.h"
#include "models/products/productsql.h"

#include <QDebug>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// Every part is zero-padded and runs from year to second, so stored dates compare as text in time
// order.
const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The text is for display, in the local zone; a null or invalid date gives the wording passed as
// none.
QString label(const QDateTime &value, const QString &none)
{
    if (value.isNull() || !value.isValid())
        return none;
    return value.toLocalTime().toString(Qt::TextDate);
}

// Whether a local file holds a picture or a video, by its content.
bool isMediaFile(const QString &path)
{
    // MatchContent ignores the file name, so a text file renamed to end in .png is not taken for a
    // picture.
    const QString name = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("video/"));
}

} // namespace

// Stands for a missing start or end in the table. CampaignsModel::listRule() tests for this same
// text, so the two have to stay equal.
const char *CampaignModel::openDate = "0000-00-00 00:00:00";

// Dates are stored in UTC. A start of 14:30 on a machine two hours ahead of UTC is written as
// 12:30:00, while a null or invalid date becomes openDate.
QString CampaignModel::storedDate(const QDateTime &value)
{
    if (value.isNull() || !value.isValid())
        return QString::fromLatin1(openDate);
    return value.toUTC().toString(timeFormat);
}

// The counterpart of storedDate(). A NULL column gives a null date, which load() takes as no date
// set; a value that is not already a QDateTime is left to RavelClock to parse.
QDateTime CampaignModel::readDate(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    if (value.type() == QVariant::DateTime) {
        QDateTime d = value.toDateTime();
        return d.isValid() ? d : QDateTime();
    }
    return RavelClock::storedUtc(value);
}

// Members are initialised in the order of their declaration, so m_campaign_start has to be
// declared before m_campaign_end, which is worked out from it. A start of 1 March 10:00 gives an
// end of 8 March 10:00.
CampaignModel::CampaignModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_campaign_start(QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs()))
    , m_campaign_end(m_campaign_start.addDays(7))
    , m_templatemodel(new TemplateModel(this))
{
}

CampaignModel::~CampaignModel() = default;

// ---- setters ----

void CampaignModel::setCampaign_id(int campaign_id)
{
    // There is no check for an unchanged id: setting the same id again reloads the record and
    // drops edits that were not saved.
    m_campaign_id = campaign_id;
    load(campaign_id);
    emit campaign_idChanged(m_campaign_id);
}

void CampaignModel::setFilter(QString t)
{
    // Signals on every call, even when the text is the same, unlike most setters here.
    m_filter = t;
    emit filterChanged();
}

void CampaignModel::setTitle(QString title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

void CampaignModel::setCampaign_start(QDateTime campaign_start)
{
    // The label is set before the early return because load() clears the date directly. For a
    // campaign without a start the date then looks unchanged, yet the label may still show the
    // previous campaign's date.
    setCampaign_start_label(label(campaign_start, QStringLiteral("No Start Date")));
    // Nullness is compared as well, so that going from a set date to none, or back, always counts
    // as a change.
    if (m_campaign_start == campaign_start && m_campaign_start.isNull() == campaign_start.isNull())
        return;
    m_campaign_start = campaign_start;
    emit campaign_startChanged(m_campaign_start);
}

void CampaignModel::setCampaign_end(QDateTime campaign_end)
{
    setCampaign_end_label(label(campaign_end, QStringLiteral("No End Date")));
    if (m_campaign_end == campaign_end && m_campaign_end.isNull() == campaign_end.isNull())
        return;
    m_campaign_end = campaign_end;
    emit campaign_endChanged(m_campaign_end);
}

void CampaignModel::setProduct_override(bool product_override)
{
    if (m_product_override == product_override)
        return;
    m_product_override = product_override;
    emit product_overrideChanged(m_product_override);
}

void CampaignModel::setNo_start_date(bool no_start_date)
{
    if (m_no_start_date == no_start_date)
        return;
    m_no_start_date = no_start_date;
    emit no_start_dateChanged(m_no_start_date);
    // Clearing the flag needs a date to show, so a missing one is filled in. It is now, or the end
    // date if that is earlier, which keeps the start from falling after the end: with an end on 10
    // May and today 15 May, the start becomes 10 May.
    if (!no_start_date && !m_campaign_start.isValid()) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
        setCampaign_start(m_campaign_end.isValid() ? qMin(m_campaign_end, now) : now);
    }
}

void CampaignModel::setNo_end_date(bool no_end_date)
{
    if (m_no_end_date == no_end_date)
        return;
    m_no_end_date = no_end_date;
    emit no_end_dateChanged(m_no_end_date);
    // Mirrors the start date: a missing end becomes now, or the start if that is later. With a
    // start on 20 May and today 15 May, the end becomes 20 May.
    if (!no_end_date && !m_campaign_end.isValid()) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
        setCampaign_end(m_campaign_start.isValid() ? qMax(m_campaign_start, now) : now);
    }
}

void CampaignModel::setTemplate_id(int template_id)
{
    if (m_template_id == template_id)
        return;
    m_template_id = template_id;
    // The template model follows the id and is loaded before the signal, so handlers find it
    // already switched. load() sets m_template_id directly and therefore loads the template model
    // itself.
    m_templatemodel->load(template_id);
    emit template_idChanged(m_template_id);
}

void CampaignModel::setAll_locations(bool all_locations)
{
    if (m_all_locations == all_locations)
        return;
    m_all_locations = all_locations;
    emit all_locationsChanged(m_all_locations);
}

void CampaignModel::setAll_categories(bool all_categories)
{
    if (m_all_categories == all_categories)
        return;
    m_all_categories = all_categories;
    emit all_categoriesChanged(m_all_categories);
}

void CampaignModel::setAll_brands(bool all_brands)
{
    if (m_all_brands == all_brands)
        return;
    m_all_brands = all_brands;
    emit all_brandsChanged(m_all_brands);
}

void CampaignModel::setAll_manufacturers(bool all_manufacturers)
{
    if (m_all_manufacturers == all_manufacturers)
        return;
    m_all_manufacturers = all_manufacturers;
    emit all_manufacturersChanged(m_all_manufacturers);
}

void CampaignModel::setJson(QString json)
{
    if (m_json == json)
        return;
    m_json = json;
    emit jsonChanged(m_json);
}

void CampaignModel::setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void CampaignModel::setCampaign_start_label(QString campaign_start_label)
{
    if (m_campaign_start_label == campaign_start_label)
        return;
    m_campaign_start_label = campaign_start_label;
    emit campaign_start_labelChanged(m_campaign_start_label);
}

void CampaignModel::setCampaign_end_label(QString campaign_end_label)
{
    if (m_campaign_end_label == campaign_end_label)
        return;
    m_campaign_end_label = campaign_end_label;
    emit campaign_end_labelChanged(m_campaign_end_label);
}

void CampaignModel::setCampaign_locations_label(QString campaign_locations_label)
{
    if (m_campaign_locations_label == campaign_locations_label)
        return;
    m_campaign_locations_label = campaign_locations_label;
    emit campaign_locations_labelChanged(m_campaign_locations_label);
}

// ---- load ----

void CampaignModel::load(int campaign_id)
{
    qDebug() << "CampaignModel::load(" << campaign_id << ")";
    // save() reads the members only after its uploads have waited in the event loop. A load during
    // that wait would replace them, and the write would store a mixture of two campaigns.
    if (m_saving) {
        qDebug() << "CampaignModel: a save is under way, ignoring load";
        return;
    }
    // The fields are reset by direct assignment, without signals. If no row is found, as for id 0,
    // most of these values remain and serve as a blank record.
    m_campaign_id = campaign_id;
    m_title.clear();
    m_campaign_start = QDateTime();
    m_campaign_end = QDateTime();
    m_product_override = false;
    // Both flags start as true to match the null dates above. The setters further down then see a
    // change only for a campaign that really has a date.
    m_no_start_date = true;
    m_no_end_date = true;
    m_all_locations = false;
    m_all_categories = false;
    m_all_brands = false;
    m_all_manufacturers = false;
    m_template_id = 0;
    m_json.clear();
    m_created = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
    m_modified = m_created;
    m_createdby.clear();
    m_modifiedby.clear();
    m_filter.clear();

    QSqlDatabase db = Database::connection();
    QSqlQuery q(db);
    // The LEFT JOINs keep the campaign loadable when a user row is missing; the name is then
    // empty.
    q.prepare(QStringLiteral(
        "SELECT c.*, uc.name AS createdbyname, um.name AS modifiedbyname FROM campaigns AS c "
        "LEFT JOIN users AS uc ON c.createdby=uc.user_id LEFT JOIN users AS um ON c.modifiedby=um.user_id "
        "WHERE c.campaign_id=:campaign_id LIMIT 1"));
    q.bindValue(QStringLiteral(":campaign_id"), campaign_id);
    if (q.exec() && q.next()) {
        m_title = q.value(QStringLiteral("title")).toString();
        // The date goes in before the flag is cleared. In the other order setNo_start_date(false)
        // would find no valid date and put in the present time. The end date below follows the
        // same order.
        setCampaign_start(readDate(q.value(QStringLiteral("campaign_start"))));
        if (!m_campaign_start.isNull())
            setNo_start_date(false);
        else if (!m_no_start_date) {
            m_no_start_date = true;
            emit no_start_dateChanged(true);
        }
        setCampaign_end(readDate(q.value(QStringLiteral("campaign_end"))));
        setNo_end_date(m_campaign_end.isNull());
        m_template_id = q.value(QStringLiteral("template_id")).toInt();
        setJson(q.value(QStringLiteral("json")).toString());
        m_all_locations = q.value(QStringLiteral("all_locations")).toBool();
        m_filter = q.value(QStringLiteral("filter")).toString();
        m_product_override = q.value(QStringLiteral("product_override")).toBool();
        m_created = ProductSql::utcTime(q.value(QStringLiteral("created")));
        m_createdby = q.value(QStringLiteral("createdbyname")).toString();
        m_modified = ProductSql::utcTime(q.value(QStringLiteral("modified")));
        m_modifiedby = q.value(QStringLiteral("modifiedbyname")).toString();
        setStatus(q.value(QStringLiteral("status")).toInt());
    } else {
        // No row and a failed query both end here, but only the failure leaves a valid error and
        // gets a warning.
        if (q.lastError().isValid())
            qWarning() << "CampaignModel::load:" << q.lastError().text();
        qDebug() << "Unable to load campaign";
    }
    qDebug() << "Product Loaded";

    m_locations.clear();
    QSqlQuery l(db);
    // A campaign for all locations takes its ids from the locations table, since writeRows()
    // leaves no live campaignlocations rows for it.
    if (m_all_locations) {
        l.prepare(QStringLiteral("SELECT location_id FROM locations WHERE status=0"));
    } else {
        l.prepare(QStringLiteral("SELECT location_id FROM campaignlocations WHERE campaign_id=:campaign_id AND status=0"));
        l.bindValue(QStringLiteral(":campaign_id"), campaign_id);
    }
    if (l.exec()) {
        while (l.next())
            m_locations.insert(l.value(0).toInt());
    }

    m_templatemodel->load(m_template_id);

    // Built in two layers: first the default of each template field, then the campaign's own
    // values over them. The first query has no condition on the template, so the map covers the
    // fields of all templates.
    m_fieldvalues.clear();
    QSqlQuery f(db);
    if (f.exec(QStringLiteral("SELECT templatefield_id, value FROM templatefields"))) {
        while (f.next())
            m_fieldvalues.insert(f.value(0).toInt(), f.value(1).toString());
    }
    QSqlQuery cf(db);
    cf.prepare(QStringLiteral("SELECT templatefield_id, value FROM templatecampaignfields WHERE campaign_id=:campaign_id"));
    cf.bindValue(QStringLiteral(":campaign_id"), campaign_id);
    if (cf.exec()) {
        while (cf.next()) {
            const QString value = cf.value(1).toString();
            // An empty campaign value leaves the default standing. With the default "Red" for
            // field 4, a stored "Blue" gives "Blue", and a stored empty text gives "Red".
            if (!value.isEmpty())
                m_fieldvalues.insert(cf.value(0).toInt(), value);
        }
    }

    // Sent after the locations and field values are in place, so a handler that calls
    // hasLocation() or getTemplateFieldValue() reads the new campaign. They go out without
    // comparing old and new, because the reset above changed the fields silently.
    emit campaign_idChanged(m_campaign_id);
    emit titleChanged(m_title);
    emit campaign_startChanged(m_campaign_start);
    emit campaign_endChanged(m_campaign_end);
    emit product_overrideChanged(m_product_override);
    emit no_start_dateChanged(m_no_start_date);
    emit no_end_dateChanged(m_no_end_date);
    emit template_idChanged(m_template_id);
    emit all_locationsChanged(m_all_locations);
    emit all_categoriesChanged(m_all_categories);
    emit all_brandsChanged(m_all_brands);
    emit all_manufacturersChanged(m_all_manufacturers);
    emit createdChanged(m_created);
    emit createdbyChanged(m_createdby);
    emit modifiedChanged(m_modified);
    emit modifiedbyChanged(m_modifiedby);
    emit filterChanged();
}

// ---- save ----

void CampaignModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("campaigns")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    qDebug() << "CampaignModel::save() started";
    if (m_saving) {
        qDebug() << "CampaignModel::save: a save is already under way, refused";
        return;
    }
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a campaign title"));
        return;
    }

    // Uploads first: their waits run the event loop, so no transaction is
    // held open meanwhile and the record may be destroyed under them.
    QPointer<CampaignModel> self(this);
    // Blocks load() and a second save() while the uploads run the event loop. It is lowered again
    // before the database work starts.
    m_saving = true;
    QMap<int, QString> values;
    // The loop walks a copy, since updateTemplateFieldValue() may be called during an upload and
    // change the member map. Such a late edit is not part of this save.
    const QMap<int, QString> fields = m_fieldvalues;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        QString value = it.value();
        // Only local file addresses are uploaded; other values, such as plain text or files sent
        // earlier, are passed on as they are.
        if (value.startsWith(QLatin1String("file:/"))) {
            qDebug() << "local image found: " << LogSafe::redactedText(value);
            value = uploadFile(value, QStringLiteral("templates/"));
            // This test has to come straight after the upload, before any member is touched: if
            // the object is gone, even resetting m_saving would write to freed memory.
            if (!self) {
                qDebug() << "CampaignModel::save: the record was closed during an upload, nothing saved";
                return;
            }
            qDebug() << "wants to change m_image to: " << LogSafe::redactedText(value);
        }
        values.insert(it.key(), value);
    }
    m_saving = false;

    // Taken once, so all rows written by this save carry the same time.
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    // writeRows() sets m_campaign_id when it inserts. The old id is kept so that a failure can put
    // it back.
    const int previousId = m_campaign_id;
    QString error;
    QSqlDatabase db = Database::connection();
    if (!Database::beginWrite(db, &error)) {
        emit saveFailed(Database::failureText(tr("The campaign could not be saved: %1").arg(error)));
        return;
    }
    bool ok = writeRows(values, now, user, &error);
    // A commit can fail after all statements have succeeded, so it is handled like a failed write,
    // rollback included.
    if (ok && !db.commit()) {
        ok = false;
        error = db.lastError().text();
    }
    if (!ok) {
        db.rollback();
        // For a new campaign this returns the id to 0. Keeping the id of the undone insert would
        // make the next save an UPDATE that matches no row.
        m_campaign_id = previousId;
        emit saveFailed(Database::failureText(tr("The campaign could not be saved: %1").arg(error)));
        return;
    }
    emit saveSuccessful();
}

// Runs inside the transaction opened by save() and neither commits nor rolls back. On false the
// reason is in error, and the caller has to undo whatever was already written.
bool CampaignModel::writeRows(const QMap<int, QString> &values, const QString &now, int user, QString *error)
{
    QSqlDatabase db = Database::connection();
    QSqlQuery q(db);
    const bool insert = m_campaign_id == 0;
    if (!insert) {
        q.prepare(QStringLiteral(
            "UPDATE campaigns SET title=:title, campaign_start=:campaign_start, campaign_end=:campaign_end, "
            "template_id=:template_id, json=:json, filter=:filter, all_locations=:all_locations, "
            "product_override=:product_override, modified=:modified, modifiedby=:modifiedby "
            "WHERE campaign_id=:campaign_id"));
        q.bindValue(QStringLiteral(":campaign_id"), m_campaign_id);
    } else {
        q.prepare(QStringLiteral(
            "INSERT INTO campaigns (title, campaign_start, campaign_end, template_id, json, filter, all_locations, "
            "product_override, created, createdby, modified, modifiedby, status) VALUES (:title, :campaign_start, "
            ":campaign_end, :template_id, :json, :filter, :all_locations, :product_override, :created, :createdby, "
            ":modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    q.bindValue(QStringLiteral(":title"), m_title);
    // The flag outranks the date: with "no start" ticked, openDate is stored even if
    // m_campaign_start still holds a value, which stays in memory.
    q.bindValue(QStringLiteral(":campaign_start"), storedDate(m_no_start_date ? QDateTime() : m_campaign_start));
    q.bindValue(QStringLiteral(":campaign_end"), storedDate(m_no_end_date ? QDateTime() : m_campaign_end));
    q.bindValue(QStringLiteral(":template_id"), m_template_id);
    q.bindValue(QStringLiteral(":json"), ProductSql::text(m_json));
    q.bindValue(QStringLiteral(":filter"), ProductSql::text(m_filter));
    q.bindValue(QStringLiteral(":all_locations"), m_all_locations ? 1 : 0);
    q.bindValue(QStringLiteral(":product_override"), m_product_override ? 1 : 0);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    if (!ProductSql::exec(q, error))
        return false;
    // The rows written below refer to the campaign by id, so a new campaign must get its id before
    // they are bound.
    if (insert)
        m_campaign_id = q.lastInsertId().toInt();
    qDebug() << "Save Campaign Attempted: " << m_campaign_id;
    if (m_campaign_id == 0) {
        *error = tr("the new campaign was given no id");
        return false;
    }

    // Marks all of the campaign's locations as removed; the loop below then brings back the chosen
    // ones. With 1, 2 and 3 stored and 2 and 4 chosen, 1 and 3 stay at status 1, 2 returns to 0
    // and 4 is added.
    QSqlQuery removed(db);
    removed.prepare(QStringLiteral("UPDATE campaignlocations SET status=1, modified=:modified, modifiedby=:modifiedby "
                                   "WHERE campaign_id=:campaign_id"));
    removed.bindValue(QStringLiteral(":modified"), now);
    removed.bindValue(QStringLiteral(":modifiedby"), user);
    removed.bindValue(QStringLiteral(":campaign_id"), m_campaign_id);
    if (!ProductSql::exec(removed, error))
        return false;

    // With all locations chosen no rows are written, and the earlier ones stay marked as removed.
    if (!m_all_locations) {
        QSqlQuery l(db);
        // The first subselect finds the id of an existing row, so that row is replaced under its
        // own id rather than added twice. COALESCE carries over its created and createdby; for a
        // new pair the subselects give NULL, and the present time and user are used.
        const QString sql = QStringLiteral(
            "INSERT OR REPLACE INTO campaignlocations (campaignlocation_id, campaign_id, location_id, created, "
            "createdby, modified, modifiedby, status) VALUES ("
            "(SELECT campaignlocation_id FROM campaignlocations WHERE campaign_id=:c1 AND location_id=:l1 LIMIT 1), "
            ":campaign_id, :location_id, "
            "COALESCE((SELECT created FROM campaignlocations WHERE campaign_id=:c2 AND location_id=:l2 LIMIT 1), :created), "
            "COALESCE((SELECT createdby FROM campaignlocations WHERE campaign_id=:c3 AND location_id=:l3 LIMIT 1), :createdby), "
            ":modified, :modifiedby, 0)");
        qDebug() << "SQL: " << sql;
        l.prepare(sql);
        for (int location : qAsConst(m_locations)) {
            // The ids occur several times in the statement under separate names, and each name
            // needs its own binding.
            for (const char *c : {":c1", ":c2", ":c3", ":campaign_id"})
                l.bindValue(QLatin1String(c), m_campaign_id);
            for (const char *c : {":l1", ":l2", ":l3", ":location_id"})
                l.bindValue(QLatin1String(c), location);
            l.bindValue(QStringLiteral(":created"), now);
            l.bindValue(QStringLiteral(":createdby"), user);
            l.bindValue(QStringLiteral(":modified"), now);
            l.bindValue(QStringLiteral(":modifiedby"), user);
            if (!ProductSql::exec(l, error))
                return false;
        }
    }

    QSqlQuery f(db);
    // Same pattern as for the locations, keyed by campaign and template field. There is no marking
    // step first, so fields missing from the map keep their rows untouched.
    const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO templatecampaignfields (templatecampaignfield_id, templatefield_id, campaign_id, value, "
        "created, createdby, modified, modifiedby, status) VALUES ("
        "(SELECT templatecampaignfield_id FROM templatecampaignfields WHERE campaign_id=:c1 AND templatefield_id=:f1 LIMIT 1), "
        ":templatefield_id, :campaign_id, :value, "
        "COALESCE((SELECT created FROM templatecampaignfields WHERE campaign_id=:c2 AND templatefield_id=:f2 LIMIT 1), :created), "
        "COALESCE((SELECT createdby FROM templatecampaignfields WHERE campaign_id=:c3 AND templatefield_id=:f3 LIMIT 1), :createdby), "
        ":modified, :modifiedby, 0)");
    qDebug() << "SQL: " << sql;
    f.prepare(sql);
    // The map also holds defaults nobody edited, so a saved campaign gets its own copy of them. A
    // default changed later does not reach it, except where the copy is empty.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        for (const char *c : {":c1", ":c2", ":c3", ":campaign_id"})
            f.bindValue(QLatin1String(c), m_campaign_id);
        for (const char *c : {":f1", ":f2", ":f3", ":templatefield_id"})
            f.bindValue(QLatin1String(c), it.key());
        f.bindValue(QStringLiteral(":value"), ProductSql::text(it.value()));
        f.bindValue(QStringLiteral(":created"), now);
        f.bindValue(QStringLiteral(":createdby"), user);
        f.bindValue(QStringLiteral(":modified"), now);
        f.bindValue(QStringLiteral(":modifiedby"), user);
        if (!ProductSql::exec(f, error))
            return false;
        qDebug() << "HASH: " << it.key() << " => " << LogSafe::redactedText(it.value());
    }
    return true;
}

// ---- disable, delete ----

void CampaignModel::cancel()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("campaigns")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A campaign that was never stored has no row to change, and the call still ends in
    // saveSuccessful.
    if (m_campaign_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("UPDATE campaigns SET status=:status, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE campaign_id=:campaign_id"));
        // Depends on the status last loaded: a live campaign (0) goes to 1, and one with any other
        // status goes to 2. The row itself is kept, and m_status is left as it was.
        q.bindValue(QStringLiteral(":status"), m_status != 0 ? 2 : 1);
        q.bindValue(QStringLiteral(":modified"), ProductSql::now());
        q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
        q.bindValue(QStringLiteral(":campaign_id"), m_campaign_id);
        QString error;
        if (!ProductSql::exec(q, &error)) {
            emit saveFailed(tr("The campaign could not be changed: %1").arg(error));
            return;
        }
    }
    emit saveSuccessful();
}

// ---- copy ----

bool CampaignModel::titleAvailable()
{
    // Only live campaigns count, so the title of a disabled one can be used again. The record's
    // own id is left out, or a stored campaign would clash with itself.
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT COUNT(campaign_id) AS counter FROM campaigns WHERE campaign_id!=:campaign_id "
                             "AND title=:title AND status=0 LIMIT 1"));
    q.bindValue(QStringLiteral(":campaign_id"), m_campaign_id);
    q.bindValue(QStringLiteral(":title"), ProductSql::text(m_title));
    // A failed query counts as available. The numbering loop in setDuplicatecampaign() runs until
    // this returns true and would otherwise not end.
    if (!q.exec() || !q.next())
        return true;
    return q.value(0).toInt() == 0;
}

void CampaignModel::setDuplicatecampaign(int duplicatecampaign)
{
    if (m_duplicatecampaign == duplicatecampaign)
        return;
    m_duplicatecampaign = duplicatecampaign;
    emit duplicatecampaignChanged(m_duplicatecampaign);
    load(duplicatecampaign);
    // From here on the record is a new campaign: save() will insert it, and titleAvailable() also
    // compares against the campaign it was copied from.
    m_campaign_id = 0;

    // Finds a number in brackets at the end of the title. "Sale (2)" gives the base "Sale" and
    // continues with "Sale (3)"; a plain "Sale" starts at "Sale (2)".
    static const QRegularExpression numbered(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(m_title);
    qDebug() << "Regex matches: " << match.capturedTexts();
    QString base = m_title.trimmed();
    qlonglong n = 2;
    if (match.hasMatch()) {
        base = match.captured(1).trimmed();
        n = match.captured(2).toLongLong() + 1;
    }
    m_title = QStringLiteral("%1 (%2)").arg(base).arg(n);
    // Counts up past titles in use: with "Sale (2)" and "Sale (3)" both live, a copy of "Sale"
    // becomes "Sale (4)".
    while (!titleAvailable()) {
        ++n;
        m_title = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
    emit titleChanged(m_title);
}

// ---- preview ----

QString CampaignModel::getTemplate()
{
    qDebug() << "CampaignModel::getTemplate called m_template_id: " << m_template_id << " AND json: "
             << LogSafe::redactedText(m_json);
    // The campaign's own json is preferred, even when unsaved. Without it the template row is
    // read: its json if there is one, otherwise its stored qml.
    if (!m_json.isEmpty()) {
        const int product = RavelHelper::firstProductFromFilter(m_filter);
        qDebug() << "Using Product ID: " << product;
        return RavelHelper::qmlFromJson(m_json, product, false, true, 1).toString();
    }
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT qml, json FROM templates WHERE template_id=:template_id LIMIT 1"));
    q.bindValue(QStringLiteral(":template_id"), m_template_id);
    if (!q.exec() || !q.next())
        return QString();
    const QString json = q.value(1).toString();
    if (json.isEmpty())
        return q.value(0).toString();
    const int product = RavelHelper::firstProductFromFilter(m_filter);
    qDebug() << "Using Product ID: " << product;
    return RavelHelper::qmlFromJson(json, product, false, true, 1).toString();
}

// ---- field values and sets ----

void CampaignModel::updateTemplateFieldValue(int templatefield_id, QString value)
{
    // Changes memory only; the value reaches the table with the next save(), which also uploads it
    // if it is a local file address.
    m_fieldvalues.insert(templatefield_id, value);
    for (auto it = m_fieldvalues.constBegin(); it != m_fieldvalues.constEnd(); ++it)
        qDebug() << "HASH: " << it.key() << " => " << LogSafe::redactedText(it.value());
}

QString CampaignModel::getTemplateFieldValue(int templatefield_id)
{
    qDebug() << "getTemplateFieldValue: " << templatefield_id;
    auto it = m_fieldvalues.constFind(templatefield_id);
    if (it == m_fieldvalues.constEnd()) {
        qDebug() << "value: no match found";
        return QString();
    }
    // The stored text goes through getImage() before it is returned, so the result can differ from
    // what updateTemplateFieldValue() was given.
    return RavelHelper::getImage(it.value()).toString();
}

bool CampaignModel::hasLocation(int location_id)
{
    // The flag answers for every id, even one missing from the set. The three checks below work
    // the same way.
    return m_all_locations || m_locations.contains(location_id);
}

bool CampaignModel::hasCategory(int category_id)
{
    return m_all_categories || m_categories.contains(category_id);
}

bool CampaignModel::hasBrand(int brand_id)
{
    return m_all_brands || m_brands.contains(brand_id);
}

bool CampaignModel::hasManufacturer(int manufacturer_id)
{
    return m_all_manufacturers || m_manufacturers.contains(manufacturer_id);
}

// ---- upload ----

QString CampaignModel::uploadFile(QString imagepath, QString folder)
{
    // Empty when the address is not a local file; the content check is then skipped and the
    // address goes on to the upload call.
    const QString local = QUrl(imagepath).toLocalFile();
    // Only pictures and videos are sent; a file elsewhere of any other kind
    // stays where it is.
    if (!local.isEmpty() && QFileInfo::exists(local) && !MediaPath::contains(local) && !isMediaFile(local)) {
        qWarning() << "CampaignModel: not a picture or video, not uploaded:" << local;
        return imagepath;
    }
    // Progress arrives while the upload runs the event loop, when this object may already be
    // destroyed. The callback therefore holds a QPointer instead of this and drops reports once it
    // is null.
    QPointer<CampaignModel> self(this);
    return ProductMedia::upload(imagepath, folder, false, [self](qint64 sent, qint64 total) {
        if (self)
            emit self->uploadProgress(sent, total);
    });
}
