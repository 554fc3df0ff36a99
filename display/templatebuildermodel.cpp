/*
 * Keeps one template document in memory as scalar members plus a list of zone maps, and moves it
 * between a `templates` row, JSON, generated QML and the editor. load resets the members and
 * passes the row's text to setJson. Edits change the members and mark m_qmlStale, and qml()
 * generates the text again on its next read. save uploads local media first, then writes QML and
 * JSON built from the updated zones. While m_busy is set, the zone list must keep its order and
 * length, so the methods that would change these refuse. Video stills run beside this as a
 * two-step ffmpeg job, tracked by m_videoStage.
 */
#include "templatebuildermodel.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "display/templatefontsmodel.h"
#include "framesdata/framesdataapi.h"
#include "models/products/mediaupload.h"
#include "app/core/mediapath.h"
#include "app/core/picturegate.h"
#include "app/core/settingsstore.h"
#include "sync/networkaccess.h"
#include "display/templaterows.h"
#include "models/products/productsql.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QtMath>

#include <memory>

namespace {

const QString kSource = QStringLiteral("source");
const QString kThumbnail = QStringLiteral("thumbnail");
const QString kType = QStringLiteral("type");

// Decides which zones have their source and thumbnail treated as file references: they are
// resolved on loading, uploaded on saving and turned back into storable form in genJSON. In other
// zone types the same keys pass through as ordinary values.
bool isMediaZone(const QVariantMap &zone)
{
    const QString type = zone.value(kType).toString();
    return type == QLatin1String("image") || type == QLatin1String("video");
}

// Whole numbers of a ceiling division; divisors below 1 count as 1.
int ceilDiv(int items, int by)
{
    // The division is done in double because an integer division would drop the remainder before
    // qCeil sees it: 7 items by 3 gives 2.33 and so 3.
    return qCeil(double(items) / double(qMax(1, by)));
}

// A stored reference turned into the address shown while editing; an
// address that cannot be resolved now (a catalogue image while no
// authorisation is stored) is kept as stored rather than lost.
void resolveForDisplay(QVariantMap &zone, const QString &key)
{
    const QString stored = zone.value(key).toString();
    const QString shown = RavelHelper::getImage(stored).toString();
    zone.insert(key, shown.isEmpty() ? stored : shown);
}

// The generated text as stored: catalogue addresses carry the placeholder,
// never the catalogue authorisation itself.
QString storableQml(QString text)
{
    const QString token = FramesDataApi::storedTicket();
    // With an empty ticket the search text would be just "auth=", so every such parameter in the
    // text, whatever its value, would get the placeholder put in front of that value.
    if (!token.isEmpty())
        text.replace(QLatin1String("auth=") + token, QLatin1String("auth=") + RavelHelper::catalogueTokenPlaceholder());
    return text;
}

} // namespace

TemplateBuilderModel::TemplateBuilderModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_fonts(new TemplateFontsModel(this))
    , m_process(new QProcess(this))
{
    // ffmpeg prints its file details on the error channel. Merging the channels lets readAll in
    // dumpProcess see the Duration line that samplePoint looks for.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The exit code and status are dropped on the way to dumpProcess, which goes by m_videoStage
    // alone to tell which of the two runs has ended.
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &TemplateBuilderModel::dumpProcess);
    connect(m_process, &QProcess::errorOccurred, this, &TemplateBuilderModel::dumpError);
}

TemplateBuilderModel::~TemplateBuilderModel()
{
    // Disconnected first, since killing the process and waiting for it can emit finished and
    // errorOccurred, which would start the next video step on an object being destroyed.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool TemplateBuilderModel::refuseWhileBusy(const char *what) const
{
    // True means the caller must return without changing anything. An upload can let other calls
    // in before it returns, and uploadZoneMedia walks m_zones by index across those calls.
    if (!m_busy)
        return false;
    qDebug() << "TemplateBuilderModel: a save or upload is under way, ignoring" << what;
    return true;
}

// ---- document ---------------------------------------------------------------

QByteArray TemplateBuilderModel::genJSON()
{
    qDebug() << "Q_INVOKABLE QByteArray genJSON()";
    // Built from the current members, not from m_json, so it includes every edit since the
    // document was set.
    QJsonObject t;
    t.insert(QStringLiteral("title"), m_title);
    t.insert(QStringLiteral("resolutionWidth"), m_resolutionWidth);
    t.insert(QStringLiteral("resolutionHeight"), m_resolutionHeight);
    t.insert(QStringLiteral("layout"), m_layout);
    t.insert(QStringLiteral("scaling"), m_scaling);
    t.insert(QStringLiteral("template_id"), m_template_id);
    t.insert(QStringLiteral("letterboxColour"), RavelHelper::colourToHex(m_letterboxColour).toString());

    QJsonArray zones;
    for (const QVariant &z : qAsConst(m_zones)) {
        const QVariantMap zone = z.toMap();
        const bool media = isMediaZone(zone);
        QJsonObject o;
        for (auto it = zone.constBegin(); it != zone.constEnd(); ++it) {
            QVariant v = RavelHelper::colourToHex(it.value());
            // media are stored as references; resolved addresses are for display only
            if (media && (it.key() == kSource || it.key() == kThumbnail))
                v = RavelHelper::storableImage(v.toString());
            o.insert(it.key(), QJsonValue::fromVariant(v));
        }
        zones.append(o);
    }
    t.insert(QStringLiteral("zones"), zones);
    qDebug() << "Done zones";

    QJsonArray fonts;
    for (const QString &f : m_fonts->customFontPaths())
        fonts.append(RavelHelper::storableImage(f));
    t.insert(QStringLiteral("fonts"), fonts);

    const QJsonDocument doc(QJsonObject{{QStringLiteral("template"), t}});
    qDebug().noquote() << LogSafe::redactedText(QString::fromUtf8(doc.toJson(QJsonDocument::Indented)));
    return doc.toJson(QJsonDocument::Compact);
}

QVariant TemplateBuilderModel::genQML(int product_id)
{
    // Generates afresh for the given product and leaves m_product_id, m_qml and m_qmlStale alone,
    // so a pop-up for one product does not disturb the cached text that qml() returns.
    return RavelHelper::qmlFromJson(QString::fromUtf8(genJSON()), product_id, true, true, 1);
}

QString TemplateBuilderModel::qml()
{
    // Generation is put off until someone reads the text. A run of edits, each setting the flag,
    // therefore costs one generation, and code that changes what the text depends on must set the
    // flag or this returns the earlier text.
    if (m_qmlStale) {
        m_qml = RavelHelper::qmlFromJson(QString::fromUtf8(genJSON()), m_product_id, true, true, 1).toString();
        m_qmlStale = false;
    }
    return m_qml;
}

void TemplateBuilderModel::setQml(const QString &qml)
{
    if (m_qml == qml)
        return;
    // m_qmlStale is left as it is, so text set here lasts only until a read finds the flag set;
    // qml() then generates over it.
    m_qml = qml;
    emit qmlChanged(qml);
}

void TemplateBuilderModel::setJson(const QString &json)
{
    if (m_json == json)
        return;
    if (refuseWhileBusy("setJson"))
        return;
    // Holds the text last set here. Later edits do not flow back into it, so genJSON is the way to
    // get the document as it stands now.
    m_json = json;
    emit jsonChanged(json);
    m_qmlStale = true;
    // Empty text is recorded but leaves the zones, size and layout untouched. load has already put
    // those back to their defaults before it comes here.
    if (json.isEmpty())
        return;

    m_activeZone = 0;
    // Must come before the size and layout setters below. These rescale whatever zones are in the
    // list, while the zones of the new document are already laid out for its own size and are
    // added afterwards.
    m_zones.clear();
    const QJsonObject t = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("template")).toObject();
    // A missing size reads as 0. The setters accept that, and while either side is 0 later size or
    // layout changes move no zones.
    setResolutionWidth(t.value(QStringLiteral("resolutionWidth")).toVariant().toInt());
    setResolutionHeight(t.value(QStringLiteral("resolutionHeight")).toVariant().toInt());
    setScaling(t.value(QStringLiteral("scaling")).toString());
    setLayout(t.value(QStringLiteral("layout")).toString());
    setLetterboxColour(QColor(t.value(QStringLiteral("letterboxColour")).toString()));

    const QJsonArray zonearray = t.value(QStringLiteral("zones")).toArray();
    qDebug() << "zonearray: " << zonearray;
    for (const QJsonValue &entry : zonearray) {
        qDebug() << "entry: " << entry;
        QVariantMap zone = entry.toObject().toVariantMap();
        if (isMediaZone(zone)) {
            for (const QString &key : {kSource, kThumbnail}) {
                // Local addresses that arrive inside a document are noted so that uploadInto
                // leaves them alone. One picked earlier in the life of this model is exempt, so a
                // document that names it again can still have it uploaded.
                const QString stored = zone.value(key).toString();
                if (stored.startsWith(QLatin1String("file:")) && !m_pickedFiles.contains(stored))
                    m_documentFiles.insert(stored);
            }
            resolveForDisplay(zone, kSource);
            if (zone.contains(kThumbnail))
                resolveForDisplay(zone, kThumbnail);
        }
        m_zones.append(zone);
    }
    emit zonesChanged(m_zones);

    QStringList fonts;
    for (const QJsonValue &f : t.value(QStringLiteral("fonts")).toArray())
        fonts.append(f.toString());
    qDebug() << "TemplateBuilderModel::setJson fonts: " << fonts;
    m_fonts->loadFonts(fonts);
    genJSON();
}

// ---- rows -------------------------------------------------------------------

void TemplateBuilderModel::load(int template_id)
{
    qDebug() << "TemplateBuilderModel::load template_id: " << template_id;
    if (refuseWhileBusy("load"))
        return;
    // Assigned directly, because setTemplate_id itself calls load.
    m_template_id = template_id;
    // Cleared so that the equality checks in setTitle and setJson do not skip a row whose title or
    // text matches the document held before. Without this, reloading the same template would leave
    // the blank defaults in place.
    m_title.clear();
    m_qml.clear();
    m_json.clear();
    m_resolutionWidth = 1920;
    m_resolutionHeight = 1080;
    m_scaling = QStringLiteral("Letterbox");
    m_layout = QStringLiteral("Landscape");
    m_activeZone = 0;
    m_zones.clear();
    m_qmlStale = true;
    m_letterboxColour = QColor(0, 0, 0, 255);

    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM templates WHERE template_id=:template_id LIMIT 1"));
    q.bindValue(QStringLiteral(":template_id"), template_id);
    // When there is no such row, or the query fails, the blank 1920 by 1080 Landscape document set
    // up above stays.
    if (!q.exec() || !q.next())
        return;
    // The title comes from its own column; setJson does not read the title or the template_id that
    // genJSON writes into the text.
    setTitle(q.value(QStringLiteral("title")).toString());
    setJson(q.value(QStringLiteral("json")).toString());
}

bool TemplateBuilderModel::uploadInto(QVariantMap &zone, const QString &key)
{
    const QString value = zone.value(key).toString();
    // True means nothing stands in the way of saving. Values that are not local files, such as
    // references uploaded by an earlier attempt, need no work and count as success.
    if (!value.startsWith(QLatin1String("file:/")))
        return true;
    if (m_documentFiles.contains(value)) {
        // a local address that came with a stored document: not ours to send
        qDebug() << "local file of a stored document left as it is: " << LogSafe::redactedText(value);
        return true;
    }
    qDebug() << "local file found: " << value;
    // uploadFile hands back the same address on failure and an empty string for a missing file.
    // The empty string differs from the address, so the zone's entry is blanked and the result
    // counts as success.
    const QString result = uploadFile(value);
    qDebug() << "wants to change template file to: " << result;
    if (result != value)
        zone.insert(key, result);
    // an upload that did not go through leaves the local address in place
    return result != value;
}

bool TemplateBuilderModel::uploadZoneMedia()
{
    // the list keeps its length while busy; each result goes straight into
    // its zone so that a video still finishing meanwhile is not overwritten
    bool ok = true;
    for (int i = 0; i < m_zones.size(); ++i) {
        if (!isMediaZone(m_zones.at(i).toMap()))
            continue;
        for (const QString &key : {kSource, kThumbnail}) {
            // Read again for each key, since the upload of the source may already have changed the
            // zone in the list.
            QVariantMap zone = m_zones.at(i).toMap();
            if (key == kThumbnail && !zone.contains(kThumbnail))
                continue;
            const QVariant before = zone.value(key);
            // uploadInto stands on the left of && so that it still runs after an earlier failure.
            // Every file gets its try, and those that went through are not sent again on the next
            // save because they no longer start with "file:/".
            ok = uploadInto(zone, key) && ok;
            if (zone.value(key) != before) {
                // Merges the one changed key into the zone as it is now, because the copy taken
                // before the upload may be out of date by the time it ends.
                QVariantMap now = m_zones.at(i).toMap();
                now.insert(key, zone.value(key));
                m_zones[i] = now;
                m_qmlStale = true;
            }
        }
    }
    return ok;
}

void TemplateBuilderModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("templates")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // A second save during an upload is dropped without a signal; the one under way will report
    // its own result.
    if (m_busy)
        return;
    if (SessionState::userId() == 0) {
        emit saveFailed(tr("No user is logged in: the template was not saved."));
        return;
    }
    // From here on every way out has to clear the flag again, or later edits, loads and saves
    // would be refused for good.
    m_busy = true;
    m_uploadFailure.clear();
    // Taken before the uploads, so created and modified hold the time the save began, however long
    // the media took.
    const QString now = ProductSql::now();
    bool uploaded = uploadZoneMedia();

    QStringList fonts = m_fonts->customFontPaths();
    if (!fonts.isEmpty()) {
        for (QString &f : fonts) {
            if (!f.startsWith(QLatin1String("file:/")))
                continue;
            // The same rule as for zone media: only fonts picked in the editor are sent, and a
            // local path that came with a document does not make the save fail.
            if (!m_fonts->isPicked(f)) {
                qDebug() << "font file of a stored document left as it is: " << LogSafe::redactedText(f);
                continue;
            }
            qDebug() << "local file found: " << f;
            const QString result = uploadFile(f);
            qDebug() << "wants to change template file to: " << result;
            if (result == f)
                uploaded = false;
            f = result;
        }
        // A missing font file comes back from uploadFile as an empty string and is dropped from
        // the list here.
        fonts.removeAll(QString());
        // Stored even if another upload failed, so that a retry starts from the references already
        // obtained.
        m_fonts->setCustomFontPaths(fonts);
    }

    // A row never names a file of this device: nothing is written until
    // every picked file is stored, and the person is told why.
    if (!uploaded) {
        m_busy = false;
        emit saveFailed(tr("A media file could not be uploaded (%1). The template was not saved; save again to retry.")
                            .arg(m_uploadFailure.isEmpty() ? tr("no answer from the server") : m_uploadFailure));
        return;
    }

    const int user = SessionState::userId();
    QSqlQuery q;
    // Id 0 stands for a document without a row, as after setDuplicatetemplate, and leads to an
    // insert; any other id updates its row. The columns created and createdby are written on
    // insert alone.
    if (m_template_id != 0) {
        q.prepare(QStringLiteral("UPDATE templates SET title = :title, qml = :qml, json = :json, modified = :modified, "
                                 "modifiedby = :modifiedby WHERE template_id = :template_id"));
        q.bindValue(QStringLiteral(":template_id"), m_template_id);
    } else {
        q.prepare(QStringLiteral("INSERT INTO templates (title, qml, json, defaulttemplate, created, createdby, modified, "
                                 "modifiedby) VALUES (:title, :qml, :json, 0, :created, :createdby, :modified, "
                                 ":modifiedby)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    q.bindValue(QStringLiteral(":title"), m_title);
    // Read after the uploads, which marked the text stale for each zone they changed, so the
    // stored QML names the uploaded references rather than local files.
    q.bindValue(QStringLiteral(":qml"), storableQml(qml()));
    q.bindValue(QStringLiteral(":json"), genJSON());
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    const bool ok = ProductSql::exec(q);
    // Keeps the new row's id, so the next save updates this row instead of inserting another.
    if (ok && m_template_id == 0)
        m_template_id = q.lastInsertId().toInt();
    qDebug() << "Save Template Attempted";
    // Cleared before the signals, so a handler can load, edit or save at once without being
    // refused.
    m_busy = false;
    if (!ok)
        emit saveFailed(Database::failureText(tr("The template could not be saved: %1").arg(q.lastError().text())));
    else
        emit saveSuccessful();
}

void TemplateBuilderModel::uploadContent()
{
    // Sends zone media in the same way as save but writes no row and leaves fonts alone. The
    // outcome is reported through the same signals as a save.
    if (m_busy)
        return;
    m_busy = true;
    const bool ok = uploadZoneMedia();
    m_busy = false;
    if (ok)
        emit saveSuccessful();
    else
        emit saveFailed(tr("A media file could not be uploaded."));
}

void TemplateBuilderModel::trash()
{
    QString message;
    // A document without a row has nothing to remove, so it reports success straight away. The
    // check also keeps id 0 from reaching TemplateRows.
    if (m_template_id == 0 || TemplateRows::trashForCurrentUser(m_template_id, &message))
        emit saveSuccessful();
    else
        emit saveFailed(message);
}

void TemplateBuilderModel::makeDefault()
{
    QString message;
    // Without a row there is nothing to mark, yet saveAndClose is still sent so the editor can
    // close.
    if (m_template_id == 0 || TemplateRows::makeDefaultForCurrentUser(m_template_id, &message))
        emit saveAndClose();
    else
        emit saveFailed(message);
}

QString TemplateBuilderModel::copyTitle(const QString &title)
{
    // Matches a number in round brackets at the very end of the title. "Menu (3)" is cut before
    // the bracket, trimmed to "Menu" and becomes "Menu (4)"; "Menu (3) new" does not match and
    // becomes "Menu (3) new (2)".
    static const QRegularExpression re(QStringLiteral("[(](\\d+)[)]$"));
    const QRegularExpressionMatch m = re.match(title);
    qDebug() << "Regex matches: " << m.capturedTexts();
    bool ok = false;
    const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    // ok is false both without a match and when the digits do not fit a qlonglong. In both cases
    // the whole title is kept and " (2)" is added.
    if (ok)
        return title.left(m.capturedStart()).trimmed() + QStringLiteral(" (%1)").arg(n + 1);
    return title + QStringLiteral(" (%1)").arg(2);
}

void TemplateBuilderModel::setDuplicatetemplate(int duplicatetemplate)
{
    if (m_duplicatetemplate == duplicatetemplate)
        return;
    // Checked before the id is recorded. load would refuse as well, but the lines after it would
    // still detach the current document from its row and rename it.
    if (refuseWhileBusy("setDuplicatetemplate"))
        return;
    m_duplicatetemplate = duplicatetemplate;
    emit duplicatetemplateChanged(duplicatetemplate);
    load(duplicatetemplate);
    // Has to follow load, which sets the id of the original. With 0 the next save inserts a new
    // row and leaves the original as it was.
    m_template_id = 0;
    m_title = copyTitle(m_title);
    emit titleChanged(m_title);
}

// ---- zone operations ----------------------------------------------------------

void TemplateBuilderModel::appendZone(const QVariantMap &map)
{
    qDebug() << "Appending Zone";
    if (refuseWhileBusy("appendZone"))
        return;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        qDebug() << it.key() << it.value();
    m_qmlStale = true;
    m_zones.append(map);
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::updateZoneValue(int index, const QString &key, const QVariant &value)
{
    qDebug() << "Updating Zone Value - I: " << index << " K: " << key << " V: " << value;
    if (refuseWhileBusy("updateZoneValue"))
        return;
    m_qmlStale = true;
    if (index < 0 || index >= m_zones.size()) {
        qDebug() << "ERROR: updateZoneValue index out of range";
        return;
    }
    // A zone is a map inside a QVariant and cannot be edited in place: a copy is changed and
    // written back to the list at the end.
    QVariantMap zone = m_zones.at(index).toMap();
    if ((key == kSource || key == kThumbnail) && value.toString().startsWith(QLatin1String("file:"))) {
        // chosen in the editor: saving may upload it
        m_pickedFiles.insert(value.toString());
        m_documentFiles.remove(value.toString());
    }
    if (key == QLatin1String("colour") || key == QLatin1String("borderColour")) {
        zone.insert(key, RavelHelper::colourToHex(value));
    } else if (key == QLatin1String("matchfilter") || key == QLatin1String("specificproducts")) {
        const QVariantList list = value.toList();
        for (const QVariant &e : list)
            qDebug() << "Entry: " << e;
        zone.insert(key, list);
    } else if (key == QLatin1String("listlayout") || key == QLatin1String("items") || key == QLatin1String("columns")
               || key == QLatin1String("rows")) {
        // Stored first, so the values read below already include the change. Columns and rows are
        // then derived from all four settings together.
        zone.insert(key, value);
        const int items = zone.value(QStringLiteral("items")).toInt();
        const QString listlayout = zone.value(QStringLiteral("listlayout")).toString();
        int c = zone.value(QStringLiteral("columns")).toInt();
        int r = zone.value(QStringLiteral("rows")).toInt();
        // In a grid the side just edited is kept and the other follows. With 7 items, 4 columns
        // give 2 rows, and 2 rows give 4 columns. A change of items or list layout picks a
        // near-square grid: the root of 7 is 2.65, so 3 columns, and 7 by 3 gives 3 rows.
        if (listlayout == QLatin1String("Grid")) {
            if (key == QLatin1String("columns")) {
                r = ceilDiv(items, c);
            } else if (key == QLatin1String("rows")) {
                c = ceilDiv(items, r);
            } else {
                c = qCeil(qSqrt(qMax(0, items)));
                r = ceilDiv(items, c);
            }
        } else if (listlayout == QLatin1String("Single Row")) {
            c = items;
            r = 1;
        } else {
            c = 1;
            r = items;
        }
        // a grid has at least one column and one row
        zone.insert(QStringLiteral("columns"), qMax(1, c));
        zone.insert(QStringLiteral("rows"), qMax(1, r));
    } else if (key == QLatin1String("productfilter")) {
        qDebug() << "key=productfilter";
        const QVariantMap filter = value.toMap();
        for (auto it = filter.constBegin(); it != filter.constEnd(); ++it)
            qDebug() << it.key() << it.value();
        zone.insert(key, filter);
    } else {
        zone.insert(key, value);
    }
    m_zones[index] = zone;
}

void TemplateBuilderModel::duplicateZone(int index)
{
    if (refuseWhileBusy("duplicateZone") || index < 0 || index >= m_zones.size())
        return;
    // The copy goes to the end of the list with the same position and size, so it lies exactly on
    // the original until it is moved.
    m_zones.append(m_zones.at(index));
    m_qmlStale = true;
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::deleteZone(int index)
{
    if (refuseWhileBusy("deleteZone"))
        return;
    if (index >= 0 && index < m_zones.size()) {
        m_zones.removeAt(index);
        m_qmlStale = true;
    }
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::moveBack(int index)
{
    // Index 0 has no zone before it and is refused along with indexes outside the list.
    if (refuseWhileBusy("moveBack") || index <= 0 || index >= m_zones.size())
        return;
    m_zones.swapItemsAt(index, index - 1);
    m_qmlStale = true;
    emit zonesChanged(m_zones);
    // The active index follows the moved zone, so that repeated calls keep moving the same one:
    // moveBack(2) swaps zones 2 and 1 and makes 1 active.
    if (m_activeZone != index - 1) {
        m_activeZone = index - 1;
        emit activeZoneChanged(m_activeZone);
    }
}

void TemplateBuilderModel::moveForward(int index)
{
    // The last zone has no successor. For an empty list the bound is -1, so index 0 is refused
    // too.
    if (refuseWhileBusy("moveForward") || index < 0 || index >= m_zones.size() - 1)
        return;
    m_zones.swapItemsAt(index, index + 1);
    m_qmlStale = true;
    emit zonesChanged(m_zones);
    if (m_activeZone != index + 1) {
        m_activeZone = index + 1;
        emit activeZoneChanged(m_activeZone);
    }
}

// ---- canvas -------------------------------------------------------------------

void TemplateBuilderModel::rescale(const char *extentX, const char *extentY, double fx, double fy)
{
    // fx applies to the extent named by extentX and to the position on the same axis, x for width
    // and y for height; fy does the same for extentY. A negative factor leaves its axis alone,
    // while 0 is a real factor.
    const QString kx = QLatin1String(extentX);
    const QString ky = QLatin1String(extentY);
    for (QVariant &z : m_zones) {
        QVariantMap zone = z.toMap();
        qDebug() << "Old Values: " << zone;
        auto scale = [&](const QString &key, double f) {
            // Results are cut to whole numbers, so scaling there and back can lose a unit: 500 by
            // two thirds gives 333, and 333 by 1.5 gives 499. A key the zone lacks reads as 0 and
            // is then added with the value 0.
            const int old = zone.value(key).toInt();
            const int now = int(old * f);
            qDebug() << "Test: " << key << old << " becomes " << now;
            zone.insert(key, now);
        };
        if (fx >= 0) {
            scale(kx, fx);
            scale(kx == QLatin1String("width") ? QStringLiteral("x") : QStringLiteral("y"), fx);
        }
        if (fy >= 0) {
            scale(ky, fy);
            scale(ky == QLatin1String("height") ? QStringLiteral("y") : QStringLiteral("x"), fy);
        }
        qDebug() << "New Values: " << zone;
        z = zone;
    }
}

void TemplateBuilderModel::setResolutionWidth(int w)
{
    if (m_resolutionWidth == w)
        return;
    // Rescaling writes to every zone, which must not happen during an upload. An empty list has
    // nothing to protect, so the change is let through.
    if (!m_zones.isEmpty() && refuseWhileBusy("setResolutionWidth"))
        return;
    m_qmlStale = true;
    // a canvas without a width or height has no factor: the zones stay put
    if (m_resolutionWidth != 0 && m_resolutionHeight != 0) {
        // In Landscape a zone's width and x run along the resolution width. Going from 1920 to
        // 1280 gives a factor of 0.67, and a zone 500 wide becomes 333.
        if (m_layout == QLatin1String("Landscape")) {
            const double f = double(w) / m_resolutionWidth;
            qDebug() << "Scaling Factors: width=" << f;
            rescale("width", "height", f, -1);
        } else {
            const double H = m_resolutionHeight;
            // In other layouts the canvas is turned, so the resolution width drives the zones'
            // height and y. H cancels out and the factor is again the new width over the old one.
            const double f = (w / H) * (H / m_resolutionWidth);
            qDebug() << "setResolutionWidth: " << w;
            qDebug() << "m_resolutionHeight: " << m_resolutionHeight;
            qDebug() << "Scaling Factors: height=" << f;
            rescale("width", "height", -1, f);
        }
    }
    // Updated after the rescale, which needs the old width for its factor.
    m_resolutionWidth = w;
    emit resolutionWidthChanged(w);
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::setResolutionHeight(int h)
{
    if (m_resolutionHeight == h)
        return;
    if (!m_zones.isEmpty() && refuseWhileBusy("setResolutionHeight"))
        return;
    m_qmlStale = true;
    if (m_resolutionWidth != 0 && m_resolutionHeight != 0) {
        // Mirrors setResolutionWidth: the resolution height drives height and y in Landscape, and
        // width and x in the turned layouts.
        if (m_layout == QLatin1String("Landscape")) {
            const double f = double(h) / m_resolutionHeight;
            qDebug() << "Scaling Factors: height=" << f;
            rescale("width", "height", -1, f);
        } else {
            const double W = m_resolutionWidth;
            const double f = (h / W) * (W / m_resolutionHeight);
            qDebug() << "Scaling Factors: width=" << f;
            rescale("width", "height", f, -1);
        }
    }
    m_resolutionHeight = h;
    emit resolutionHeightChanged(h);
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::setLayout(const QString &layout)
{
    if (m_layout == layout)
        return;
    if (!m_zones.isEmpty() && refuseWhileBusy("setLayout"))
        return;
    m_qmlStale = true;
    m_layout = layout;
    if (m_resolutionWidth != 0 && m_resolutionHeight != 0) {
        const double W = m_resolutionWidth;
        const double H = m_resolutionHeight;
        const bool landscape = layout == QLatin1String("Landscape");
        // The resolution keeps its numbers and the zones are refitted to the turned canvas. At
        // 1920 by 1080, leaving Landscape gives fw 0.5625 and fh 1.78, so a zone of 960 by 500
        // becomes 540 by 888. Going back uses the inverse factors, less what the cut to whole
        // numbers took away.
        const double fw = landscape ? W / H : H / W;
        const double fh = landscape ? H / W : W / H;
        qDebug() << "Scaling Factors: width=" << fw;
        qDebug() << "Scaling Factors: height=" << fh;
        rescale("width", "height", fw, fh);
    }
    emit layoutChanged(layout);
    emit zonesChanged(m_zones);
}

void TemplateBuilderModel::setScaling(const QString &scaling)
{
    qDebug() << "setScaling(QString scaling): " << scaling;
    if (m_scaling == scaling)
        return;
    m_qmlStale = true;
    m_scaling = scaling;
    emit scalingChanged(scaling);
}

void TemplateBuilderModel::setLetterboxColour(const QColor &letterboxColour)
{
    if (m_letterboxColour == letterboxColour)
        return;
    m_qmlStale = true;
    m_letterboxColour = letterboxColour;
    emit letterboxColourChanged(letterboxColour);
}

// ---- plain setters --------------------------------------------------------------

void TemplateBuilderModel::setTemplate_id(int template_id)
{
    // The busy check is needed here although load has its own: otherwise a refused load would
    // still be followed by template_idChanged.
    if (m_template_id == template_id || refuseWhileBusy("setTemplate_id"))
        return;
    load(template_id);
    emit template_idChanged(template_id);
}

void TemplateBuilderModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void TemplateBuilderModel::setZones(const QVariantList &zones)
{
    if (m_zones == zones || refuseWhileBusy("setZones"))
        return;
    m_zones = zones;
    m_qmlStale = true;
    emit zonesChanged(zones);
}

void TemplateBuilderModel::setActiveZone(int activeZone)
{
    if (m_activeZone == activeZone)
        return;
    m_activeZone = activeZone;
    emit activeZoneChanged(activeZone);
}

void TemplateBuilderModel::getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

void TemplateBuilderModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
    m_qmlStale = true;
}

// ---- media upload ---------------------------------------------------------------

QString TemplateBuilderModel::uploadFile(const QString &fileurl)
{
    QString failure;
    const QString result = ProductMedia::upload(fileurl, QStringLiteral("templates/"), true,
                                                [this](qint64 sent, qint64 total) { getUploadProgress(sent, total); },
                                                &failure);
    // An upload that gives no reason leaves the earlier one standing, so the message in save shows
    // the last reason received. save clears it before its first upload.
    if (!failure.isEmpty())
        m_uploadFailure = failure;
    return result;
}

// ---- video still ------------------------------------------------------------------

double TemplateBuilderModel::samplePoint(const QString &ffmpegOutput)
{
    // Without a match, as when ffmpeg prints no usable length, the captures are empty and read as
    // 0, so the still is taken at the very start.
    static const QRegularExpression re(QStringLiteral("Duration: (\\d+):(\\d\\d):(\\d\\d\\.?\\d*), start"));
    const QRegularExpressionMatch m = re.match(ffmpegOutput);
    const double hours = m.captured(1).toDouble();
    const double minutes = m.captured(2).toDouble();
    const double seconds = m.captured(3).toDouble();
    // "Duration: 00:00:03.00, start" gives 3 seconds and a sample point of 1.5; a video of 100
    // seconds gives 50, which is capped to 2.
    return qMin((seconds + minutes * 60 + hours * 60 * 60) * 0.5, 2.0);
}

QString TemplateBuilderModel::thumbnailFile(const QString &videoPath)
{
    // Keeps the file name but not the folder, so "/videos/clip.mp4" leads to "clip.jpg" in the
    // cache folder.
    QString path = videoPath;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        path = path.left(dot) + QStringLiteral(".jpg");
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(cache).filePath(name);
}

void TemplateBuilderModel::stopVideoRun()
{
    // Set before the process is stopped: waiting for the end can emit finished at once, and
    // dumpProcess must see Idle so that it does not treat the aborted run as a result.
    m_videoStage = VideoStage::Idle;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(30000))
            m_process->kill();
    }
}

void TemplateBuilderModel::setPendingvideo(const QString &pendingvideo)
{
    if (m_pendingvideo == pendingvideo)
        return;
    m_qmlStale = true;
    m_pendingvideo = pendingvideo;
    if (!pendingvideo.isEmpty()) {
        qDebug() << "Start Generate Thumbnail Process";
        // There is one process for all videos, so a run for an earlier choice has to end before a
        // new one can start.
        stopVideoRun();
        m_videoPath = QUrl(pendingvideo).toLocalFile();
        // Remembered now, so the still reaches the zone that was active at the time of choosing
        // even if another becomes active while ffmpeg runs.
        m_videoZone = m_activeZone;
        qDebug() << "m_pendingvideo: " << m_pendingvideo;
        qDebug() << "pendingvideo: " << m_videoPath;
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            qDebug() << "dumpError: ffmpeg not found";
            // nothing will answer: the page must not wait for a still
            m_pendingvideo.clear();
            emit pendingvideoChanged(m_pendingvideo);
            return;
        }
        // Set before start, because a failed start may be reported from within that call, and
        // dumpError acts only when the stage is not Idle.
        m_videoStage = VideoStage::Probe;
        // With an input and no output file, ffmpeg prints the details of the input and exits with
        // an error code. That is expected here, as dumpProcess reads the text and not the code.
        m_process->start(ffmpeg, {QStringLiteral("-i"), m_videoPath, QStringLiteral("-hide_banner")});
        if (m_pendingvideo.isEmpty())
            return; // failed to start: already cleared and signalled
    } else {
        stopVideoRun();
    }
    emit pendingvideoChanged(m_pendingvideo);
}

void TemplateBuilderModel::finishVideo(bool setZone)
{
    if (setZone) {
        const QString thumburl = QUrl::fromLocalFile(m_thumbFile).toString();
        qDebug() << "thumburl: " << thumburl;
        // The list may have changed while ffmpeg ran, so the index and the zone type are tested
        // again; if they no longer fit, the result is dropped.
        const bool valid = m_videoZone >= 0 && m_videoZone < m_zones.size();
        const QVariantMap zone = valid ? m_zones.at(m_videoZone).toMap() : QVariantMap();
        qDebug() << "Is this right? active zone type: " << zone.value(kType);
        if (valid && zone.value(kType).toString() == QLatin1String("video")) {
            QVariantMap changed = zone;
            changed.insert(kSource, m_pendingvideo);
            changed.insert(kThumbnail, thumburl);
            // Both addresses count as picked in the editor, so the next save uploads the video and
            // its still. Removing them from m_documentFiles matters because uploadInto checks that
            // set.
            m_pickedFiles.insert(m_pendingvideo);
            m_pickedFiles.insert(thumburl);
            m_documentFiles.remove(m_pendingvideo);
            m_documentFiles.remove(thumburl);
            m_zones[m_videoZone] = changed;
        }
    }
    m_videoStage = VideoStage::Idle;
    m_videoZone = -1;
    m_qmlStale = true;
    // Cleared last, since the zone's source is taken from it above. The signal with an empty value
    // tells listeners that the run is over, with or without a still.
    m_pendingvideo.clear();
    emit pendingvideoChanged(m_pendingvideo);
}

void TemplateBuilderModel::dumpProcess()
{
    const QString output = QString::fromLocal8Bit(m_process->readAll());
    qDebug().noquote() << output;
    // First of two passes: the probe has ended, its text gives the sample point, and the same
    // process is started again to write the still. The end of that run calls this method once
    // more, with the stage at Thumbnail.
    if (m_videoStage == VideoStage::Probe) {
        qDebug() << "Got Duration Output";
        const double t = samplePoint(output);
        m_thumbFile = thumbnailFile(m_videoPath);
        qDebug() << "localcachedir: " << QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        qDebug() << "thumbfile: " << m_thumbFile;
        // ffmpeg does not create missing folders, and the cache folder may not exist yet.
        QDir().mkpath(QFileInfo(m_thumbFile).absolutePath());
        // Moved on before start, so that neither a quick end nor a failed start is taken for the
        // probe.
        m_videoStage = VideoStage::Thumbnail;
        const QString program = m_process->program();
        // -y overwrites an earlier still of the same name instead of asking. With -ss after the
        // input, ffmpeg decodes up to the sample point, which costs little as that is at most 2
        // seconds in. One frame is written.
        m_process->start(program, {QStringLiteral("-y"), QStringLiteral("-i"), m_videoPath, QStringLiteral("-ss"),
                                   QString::number(t, 'g', 6), QStringLiteral("-qscale:v"), QStringLiteral("2"),
                                   QStringLiteral("-vframes"), QStringLiteral("1"), m_thumbFile});
        // After a failed start dumpError has already set the stage back to Idle, and there is
        // nothing to wait for.
        if (m_videoStage == VideoStage::Thumbnail)
            m_process->waitForFinished(30000);
        return;
    }
    if (m_videoStage == VideoStage::Thumbnail) {
        qDebug() << "Got Thumbnail Output";
        finishVideo(true);
    }
}

void TemplateBuilderModel::dumpError(QProcess::ProcessError error)
{
    qDebug() << "dumpError: " << error;
    // A process that fails to start emits no finished signal, so the run has to be closed here.
    // Other errors, such as a crash, are followed by finished and left to dumpProcess.
    if (error == QProcess::FailedToStart && m_videoStage != VideoStage::Idle) {
        // no run will finish: leave the zone as it was
        finishVideo(false);
    }
}

QSize TemplateBuilderModel::pictureSize(const QString &source) const
{
    QString why;
    const QSize size = PictureGate::storedSize(source, &why);
    // An unreadable picture is logged with its reason, and the invalid size is passed on, so
    // callers have to test isValid before using it.
    if (!size.isValid())
        qWarning() << "TemplateBuilderModel::pictureSize:" << why << LogSafe::redactedText(source);
    return size;
}
