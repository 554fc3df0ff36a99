/*
 * Loads one template row and its field rows from the database, and writes edits back. Setting the
 * template id reads the row and then refills the field list, which exposes each selected column as
 * a role. Field edits collect in m_pending and reach the database only in save(), which uploads
 * local files first and then writes the template and field rows together. Deleting and choosing
 * the default are handed to TemplateRows. Each of these writes reports its outcome through
 * saveSuccessful or saveFailed.
 */
#include "templatemodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/products/mediaupload.h"
#include "display/templaterows.h"
#include "models/products/productsql.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- fields -------------------------------------------------------------------------

TemplateFieldsModel::TemplateFieldsModel(QObject *parent)
    : SqlListModel(parent)
{
    // Runs a query that matches template 0, so the role names are filled from its columns before a
    // template is loaded.
    reset();
}

// Remembers the query for refresh() and rebuilds the role table from the columns of the result.
// Column 0 becomes Qt::UserRole + 1, so with the queries used here templatefield_id is 257, type
// is 260 and value is 261.
void TemplateFieldsModel::run(const QString &query)
{
    m_query = query;
    setQuery(query);
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i) {
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
        qDebug() << Qt::UserRole + 1 + i << ": " << rec.fieldName(i);
    }
}

void TemplateFieldsModel::load(int record_id)
{
    const QString query = QStringLiteral("SELECT templatefield_id, fieldname, title, type, value FROM templatefields "
                                         "WHERE template_id=%1").arg(record_id);
    run(query);
    qDebug() << "TemplateFieldsModel::load: " << query;
}

void TemplateFieldsModel::reset()
{
    qDebug() << "TemplateFieldsModel::reset start";
    run(QStringLiteral("SELECT templatefield_id, fieldname, title, type, value FROM templatefields "
                       "WHERE template_id=0 LIMIT 1"));
    qDebug() << "TemplateFieldsModel::reset end";
}

// Repeats the last query passed to run(), so it shows the current rows of whichever template was
// loaded last.
void TemplateFieldsModel::refresh()
{
    qDebug() << "TemplateFieldsModel::refresh start";
    run(m_query);
    qDebug() << "TemplateFieldsModel::refresh end";
}

// Turns a role into a column of the same row: role 261 gives 261 - 256 - 1 = 4, the value column.
// Roles below Qt::UserRole go to the base class unchanged, and Qt::UserRole itself gives column -1
// and thus an invalid QVariant.
QVariant TemplateFieldsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const int column = role - Qt::UserRole - 1;
    if (column < 0)
        return QVariant();
    QVariant value = SqlListModel::data(this->index(index.row(), column), Qt::DisplayRole);
    // The value is a media reference only when the row's type is image or video. The type is read
    // by calling data() again with the type role, which cannot recurse further because that role
    // is not named "value".
    if (m_roles.value(role) == "value") {
        // The fallback of -1 covers a query without a type column; the value is then returned as
        // stored.
        const int typeRole = m_roles.key("type", -1);
        const QString type = typeRole < 0 ? QString() : data(index, typeRole).toString();
        qDebug() << "Wants value";
        qDebug() << "value is:" << value;
        qDebug() << "type is:" << type;
        if (type == QLatin1String("image") || type == QLatin1String("video"))
            value = RavelHelper::getImage(value);
        qDebug() << "value is now:" << value;
    }
    return value;
}

// ---- record -------------------------------------------------------------------------

TemplateModel::TemplateModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_fields(new TemplateFieldsModel(this))
{
}

// Announces the four record properties together, whether or not each one differs from before. The
// plain setters for title, qml and defaulttemplate emit nothing, so bindings follow those only
// through this call.
void TemplateModel::emitRecordChanged()
{
    emit template_idChanged();
    emit titleChanged();
    emit qmlChanged();
    emit defaulttemplateChanged();
}

// Assigning the id also reads the row, so edits to title, qml or the default flag that were not
// saved are replaced.
void TemplateModel::setTemplate_id(int template_id)
{
    m_template_id = template_id;
    load(template_id);
}

void TemplateModel::load(int template_id)
{
    // save() sets m_busy while its uploads wait. Loading another record then would change the id
    // and texts that save() is about to write.
    if (m_busy) {
        qDebug() << "TemplateModel: a save is under way, ignoring load";
        return;
    }
    // The old record is cleared before the query, so an id without a row, or a failed query,
    // leaves an empty title, empty QML and a default flag of 0 instead of the previous template's
    // data.
    m_template_id = template_id;
    m_title.clear();
    m_qml.clear();
    m_defaulttemplate = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM templates WHERE template_id=:template_id LIMIT 1"));
    q.bindValue(QStringLiteral(":template_id"), template_id);
    if (q.exec() && q.next()) {
        m_title = q.value(QStringLiteral("title")).toString();
        m_qml = q.value(QStringLiteral("qml")).toString();
        m_defaulttemplate = q.value(QStringLiteral("defaulttemplate")).toInt();
    }
    qDebug() << "Template Loaded";
    // The record signals go out before the fields are loaded, so directly connected handlers still
    // see the previous field rows. fieldsChanged follows once the new rows are in place.
    emitRecordChanged();
    m_fields->load(template_id);
    qDebug() << "Template Loaded";
    emit fieldsChanged();
}

// Checks permission, a running save, the title and the user, in that order, before it uploads or
// writes anything. A call during a running save returns without a signal; the other refusals emit
// saveFailed.
void TemplateModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("templates")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_busy)
        return;
    // One time stamp serves the template row and its field rows, so they carry the same modified
    // value.
    const QString now = ProductSql::now();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a title"));
        return;
    }
    const int user = SessionState::userId();
    if (user == 0) {
        emit saveFailed(tr("No user is logged in: the template was not saved."));
        return;
    }

    // uploads first: their waits must not hold a transaction open
    m_busy = true;
    bool uploaded = true;
    // Holds what will be written. m_pending keeps the local address, so a later save can try a
    // failed upload again.
    QMap<int, QString> values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        QString value = it.value();
        if (value.startsWith(QLatin1String("file:/"))) {
            qDebug() << "local image found: " << value;
            const QString result = uploadFile(value);
            qDebug() << "wants to change template image to: " << result;
            // uploadFile() returns its input unchanged on failure. The save still goes on and the
            // flag only selects the message at the end.
            if (result == value)
                uploaded = false;
            value = result;
        }
        values.insert(it.key(), value);
    }
    m_busy = false;

    QSqlDatabase db = QSqlDatabase::database();
    // False means that no transaction was started here, and the commit and rollback below are then
    // skipped.
    const bool inTransaction = Database::beginWrite(db);
    QString error;
    QSqlQuery q;
    // An id of 0 stands for a template that has no row yet.
    const bool insert = m_template_id == 0;
    if (!insert) {
        // The update also sets status to 0, so saving a template that was marked deleted brings it
        // back.
        q.prepare(QStringLiteral("UPDATE templates SET title=:title, qml=:qml, defaulttemplate=:defaulttemplate, "
                                 "modified=:modified, modifiedby=:modifiedby, status=0 WHERE template_id=:template_id"));
        q.bindValue(QStringLiteral(":template_id"), m_template_id);
    } else {
        q.prepare(QStringLiteral("INSERT INTO templates (title, qml, defaulttemplate, created, createdby, modified, "
                                 "modifiedby, status) VALUES (:title, :qml, :defaulttemplate, :created, :createdby, "
                                 ":modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    q.bindValue(QStringLiteral(":title"), m_title);
    q.bindValue(QStringLiteral(":qml"), m_qml);
    q.bindValue(QStringLiteral(":defaulttemplate"), m_defaulttemplate);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    bool ok = ProductSql::exec(q, &error);
    // The new id is read straight after the insert but kept aside until the commit has succeeded.
    // After a rollback m_template_id is still 0 and the next save inserts again.
    const int newId = ok && insert ? q.lastInsertId().toInt() : 0;

    // Stops at the first field that fails; ok is then false and the transaction is rolled back
    // with the template row.
    for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it) {
        QSqlQuery f;
        f.prepare(QStringLiteral("UPDATE templatefields SET value=:value, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE templatefield_id=:templatefield_id"));
        f.bindValue(QStringLiteral(":value"), it.value());
        f.bindValue(QStringLiteral(":modified"), now);
        f.bindValue(QStringLiteral(":modifiedby"), user);
        f.bindValue(QStringLiteral(":templatefield_id"), it.key());
        ok = ProductSql::exec(f, &error);
        qDebug() << "HASH: " << it.key() << " => " << m_pending.value(it.key());
    }
    if (inTransaction) {
        // A failed commit counts as a failed save: it replaces the error text and leads into the
        // rollback below.
        if (ok && !db.commit()) {
            ok = false;
            error = db.lastError().text();
        }
        if (!ok)
            db.rollback();
    }
    if (ok && insert)
        m_template_id = newId;
    qDebug() << "Save Template Attempted";
    emitRecordChanged();
    if (!ok)
        emit saveFailed(Database::failureText(tr("The template could not be saved: %1").arg(error)));
    else if (!uploaded)
        emit saveFailed(tr("The template was saved, but a file could not be uploaded; saving again retries it."));
    else
        emit saveSuccessful();
}

void TemplateModel::trash()
{
    QString message;
    // A template that was never saved has no row to mark, so id 0 reports success without touching
    // the database.
    if (m_template_id == 0 || TemplateRows::trashForCurrentUser(m_template_id, &message))
        emit saveSuccessful();
    else
        emit saveFailed(message);
}

void TemplateModel::makeDefault()
{
    QString message;
    // Id 0 is reported as success here too, and the stored default stays as it is.
    if (m_template_id == 0 || TemplateRows::makeDefaultForCurrentUser(m_template_id, &message))
        emit saveSuccessful();
    else
        emit saveFailed(message);
}

void TemplateModel::getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

// Keeps one value per field id: a second edit of the same field replaces the first. Nothing is
// written until save().
void TemplateModel::updateField(int templatefield_id, const QString &value)
{
    m_pending.insert(templatefield_id, value);
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        qDebug() << "HASH: " << it.key() << " => " << it.value();
}

// Returns the edit held in m_pending, not the stored value; a field that was not edited gives an
// empty string.
QString TemplateModel::getFieldValue(int templatefield_id) const
{
    return m_pending.value(templatefield_id);
}

QString TemplateModel::uploadFile(const QString &fileurl)
{
    // The callback passes the progress on through getUploadProgress(), which emits it as a signal.
    return ProductMedia::upload(fileurl, QStringLiteral("templates/"), false,
                                [this](qint64 sent, qint64 total) { getUploadProgress(sent, total); });
}
