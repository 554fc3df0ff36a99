/*
 * Turns a list of zones into the QML and JSON of a display template and stores the template in the
 * database. Zones are variant maps held in m_zones; genQML and genJSON walk them in list order and
 * return text without storing it. The QML that save() writes is m_generatedQML, so it has to be
 * set through setgeneratedQML first. For an existing template the JSON is read back out of that
 * QML by generatedJSON, not built from m_zones, so text and zones have to be kept in step by the
 * caller.
 */
#include "createnewtemplatemodel.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/core/webviews.h"

#include "display/qmltext.h"
#include "models/products/mediaupload.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Stores the value and tells whether it changed, so a setter can emit only on a real change. The
// member is already updated when the signal goes out.
template <typename T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

// For values that go into the QML unquoted, such as an enum or property name. Escaping cannot help
// there, so anything that is not a plain name is replaced by the fallback: a missing fillMode
// becomes Stretch.
QString name(const QVariant &value, const QString &fallback)
{
    const QString s = value.toString();
    return QmlText::isName(s) ? s : fallback;
}

// Geometry is also written unquoted, so it passes through QmlText::whole and is printed as a
// number; zone text never reaches the QML as it stands by this way.
QString num(const QVariantMap &zone, const char *key)
{
    return QString::number(QmlText::whole(zone.value(QLatin1String(key))));
}

// Drops leading white space and every carriage return, wherever it stands, but keeps trailing
// spaces. Three spaces, 12 and a carriage return become 12.
QString lstrip(QString s)
{
    int i = 0;
    while (i < s.size() && (s.at(i).isSpace() || s.at(i) == QLatin1Char('\r')))
        ++i;
    s.remove(0, i);
    s.remove(QLatin1Char('\r'));
    return s;
}

} // namespace

CreateNewTemplateModel::CreateNewTemplateModel(QObject *parent)
    : SqlListModel(parent)
{
}

void CreateNewTemplateModel::setCurrentIndex(int currentIndex)
{
    // Unlike the setters further down, this stores and emits on every call, also when the index is
    // the same.
    m_currentIndex = currentIndex;
    qDebug() << "CreateNewTemplateModel currentIndex: " << currentIndex;
    emit currentIndexChanged();
}

// ---- QML ------------------------------------------------------------------------------

QByteArray CreateNewTemplateModel::genQML()
{
    // pictures decode at the size they are drawn
    const QString kShown = QStringLiteral("sourceSize: Qt.size(Math.max(1, width), Math.max(1, height)); ");
    qDebug() << "Q_INVOKABLE QByteArray genQML()";
    // Zones are laid out on a 1920 by 1080 item that is scaled by the root's width alone and
    // centred. On a 1280 by 720 root the scale is 2/3 and a zone at x 960 starts at 640. On 1280
    // by 1024 the item is drawn 720 high, leaving 152 black above and below.
    QString s = QStringLiteral(
        "import QtQuick 2.2; import QtMultimedia 5.0; import QtWebEngine 1.3; import com.merovant.ravel 1.0; "
        "Rectangle { id:root; anchors.fill: parent; color: \"black\"; visible: false; clip: true; state: \"START\"; "
        "signal close(); property bool clickToCloseEnabled: true; property bool timeoutEnabled: true; "
        "property int timeoutTimer: 10000; property alias product_id: productmodel.product_id; "
        "ProductModel { id: productmodel; product_id: appsettings.template_product_id; } "
        "Item { width:1920; height: 1080; scale: root.width/1920; anchors.centerIn: parent; ");
    QStringList players;
    // Counts every zone, also one of an unknown type, which produces no output. The number makes
    // the ids unique: text, video, image give textdelegate1, videoOutput2 with player2, and
    // imagedelegate3. Website and product image zones share the prefix web and rely on this.
    int n = 0;
    for (const QVariant &v : qAsConst(m_zones)) {
        ++n;
        const QVariantMap z = v.toMap();
        const QString type = z.value(QStringLiteral("type")).toString();
        const QString geometry = QStringLiteral("width: %1; height: %2; x: %3; y: %4; ")
                                     .arg(num(z, "width"), num(z, "height"), num(z, "x"), num(z, "y"));
        // Escapes a value for use between the double quotes of a QML string. A value placed
        // without quotes has to go through name or num instead.
        auto text = [&](const char *key) { return QmlText::escaped(z.value(QLatin1String(key))); };
        if (type == QLatin1String("text")) {
            // The zone's text is the last substitution and the geometry is joined on afterwards,
            // so a percent sign with a digit in the text is left alone.
            s += QStringLiteral("Text { id: textdelegate%1; text: \"%2\"; ").arg(n).arg(text("text")) + geometry + "}";
        } else if (type == QLatin1String("image")) {
            // The source and the size text are filled in by one arg call on purpose. In two calls,
            // a source holding %3A would have its %3 replaced by the size text.
            s += QStringLiteral("Image { id: imagedelegate%1; source: Pictures.address(\"%2\"); %3").arg(n).arg(text("source"), kShown) + geometry
                 + QStringLiteral("fillMode: Image.%1; }").arg(name(z.value("fillMode"), "Stretch"));
        } else if (type == QLatin1String("video")) {
            // Sound and closing at the end of the video both depend on timeoutEnabled; with it off
            // the video plays muted and the content stays open.
            s += QStringLiteral("VideoOutput { id: videoOutput%1; source: MediaPlayer { id: player%1; source: \"%2\"; "
                                "autoPlay: true; volume: (timeoutEnabled)?1:0; onStatusChanged: { if "
                                "(status==MediaPlayer.EndOfMedia) { if (root.timeoutEnabled) { root.state=\"STOP\"; "
                                "root.close(); } } } }")
                     .arg(n)
                     .arg(text("source"))
                 + geometry + QStringLiteral("fillMode: VideoOutput.%1; }").arg(name(z.value("fillMode"), "Stretch"));
            players << QStringLiteral("player%1").arg(n);
        } else if (type == QLatin1String("website")) {
            // Where web views are not allowed, a notice takes the same id and rectangle, so the
            // rest of the layout is unaffected.
            if (WebViews::allowed())
                s += QStringLiteral("WebEngineView { id: web%1; url: \"%2\"; ").arg(n).arg(text("url")) + geometry + "}";
            else
                s += QStringLiteral("WebViewNotice { id: web%1; ").arg(n) + geometry + "}";
        } else if (type == QLatin1String("rectangle")) {
            s += QStringLiteral("Rectangle { id: rect%1; color: \"%2\"; ").arg(n).arg(text("colour")) + geometry + "}";
        } else if (type == QLatin1String("prodtext")) {
            // The field becomes a binding on the product model: price gives productmodel.price,
            // which follows a change of product_id. A value that is not a name gives an empty
            // string literal, so the document still compiles.
            const QString field = name(z.value("field"), QString());
            s += QStringLiteral("Text { id: prodtext%1; text: %2; ")
                     .arg(n)
                     .arg(field.isEmpty() ? QStringLiteral("\"\"") : QStringLiteral("productmodel.") + field)
                 + geometry + "}";
        } else if (type == QLatin1String("prodimage")) {
            s += QStringLiteral("Image { id: web%1; source: Pictures.address(productmodel.image); %2").arg(n).arg(kShown) + geometry + "}";
        }
    }
    // Stop calls for the video zones; with videos as zones 2 and 4 this is player2.stop();
    // player4.stop(); and without videos it is empty.
    QString stops;
    for (const QString &p : qAsConst(players))
        stops += p + QStringLiteral(".stop(); ");
    s += QStringLiteral("} MouseArea {    anchors.fill:parent;    onClicked: { if (clickToCloseEnabled) { ");
    s += stops;
    // START is the initial state, and its script shows the root and starts the timer. Closing goes
    // through STOP, which hides the root and stops the timer. The stop calls are repeated in the
    // STOP script because the timer and the end of a video only switch the state and emit close.
    s += QStringLiteral(
        "root.state=\"STOP\"; root.close(); } }}Timer {    id: timer;    interval: root.timeoutTimer;    repeat: false;"
        "    running: false;    onTriggered: { if (root.timeoutEnabled) { root.state=\"STOP\"; root.close(); } }}"
        "states: [    State {        name: \"START\";        StateChangeScript {            script: {"
        "                timer.restart();                root.visible=true;            }        }    },    State {"
        "        name: \"STOP\";        StateChangeScript {            script: { ");
    s += stops;
    s += QStringLiteral("                timer.stop();                root.visible=false;            }        }    }]}");
    qDebug().noquote() << s;
    return s.toLocal8Bit();
}

// ---- JSON -----------------------------------------------------------------------------

QByteArray CreateNewTemplateModel::genJSON()
{
    qDebug() << "Q_INVOKABLE QByteArray genJSON()";
    QJsonObject t;
    t.insert(QStringLiteral("title"), m_title);
    qDebug() << "Done title";
    // Written without spaces, as in 1920×1080, whereas generatedJSON puts a space on each side of
    // the sign. Code that reads the resolution has to cope with both.
    t.insert(QStringLiteral("resolution"),
             QStringLiteral("%1%2%3").arg(m_widthOfTemplate).arg(QChar(0x00D7)).arg(m_heightOfTemplate));
    qDebug() << "Done resolution" << m_layout;
    // A layout other than 0 or 1 leaves the key out, so a reader of the JSON cannot count on it
    // being there.
    if (m_layout == 0)
        t.insert(QStringLiteral("layout"), QStringLiteral("Landscape"));
    else if (m_layout == 1)
        t.insert(QStringLiteral("layout"), QStringLiteral("Portrait"));
    qDebug() << "Done layout";
    static const char *scalings[] = {"Letterbox", "Scale & Crop", "Distort"};
    // The range test also protects the array access; any other mode writes no scaling key.
    if (m_scalingMode >= 0 && m_scalingMode <= 2)
        t.insert(QStringLiteral("scaling"), QLatin1String(scalings[m_scalingMode]));
    qDebug() << "Done scaling";
    t.insert(QStringLiteral("template_id"), m_templateId);
    qDebug() << "Done templateid";
    QJsonArray zones;
    // Zones are copied with all their keys, also those genQML does not use, and keep their order.
    for (const QVariant &z : qAsConst(m_zones))
        zones.append(QJsonObject::fromVariantMap(z.toMap()));
    t.insert(QStringLiteral("zones"), zones);
    qDebug() << "Done zones";
    const QJsonDocument doc(QJsonObject{{QStringLiteral("template"), t}});
    // The indented form is for the log; the returned bytes are the compact form.
    qDebug().noquote() << doc.toJson(QJsonDocument::Indented);
    return doc.toJson(QJsonDocument::Compact);
}

// Recovers the zones from m_generatedQML by splitting at opening braces and line ends, so it
// depends on QML with one property per line. It is not a QML parser. Empty QML gives an empty
// Zones array, and values come out as strings, numbers included.
QString CreateNewTemplateModel::generatedJSON() const
{
    const QStringList chunks = m_generatedQML.split(QLatin1Char('{'));
    QJsonObject t;
    // The first label is spelt LetterBox here and Letterbox in genJSON, so a comparison has to
    // ignore case.
    static const char *scalings[] = {"LetterBox", "Scale & Crop", "Distort"};
    if (m_scalingMode >= 0 && m_scalingMode <= 2)
        t.insert(QStringLiteral("scaling"), QLatin1String(scalings[m_scalingMode]));
    if (m_layout == 0)
        t.insert(QStringLiteral("layout"), QStringLiteral("Landscape"));
    else if (m_layout == 1)
        t.insert(QStringLiteral("layout"), QStringLiteral("Portrait"));
    t.insert(QStringLiteral("resolution"),
             QStringLiteral("%1 %2 %3").arg(m_widthOfTemplate).arg(QChar(0x00D7)).arg(m_heightOfTemplate));
    t.insert(QStringLiteral("factor"), m_factor);
    t.insert(QStringLiteral("title"), m_title);

    QJsonArray zones;
    int j = 0;
    // The text before a brace ends with the type whose body follows it. Chunk 0 ends with the
    // root's type and chunk 1 holds the root's own properties, so the first zone's body is chunk
    // 2. With a last line of Text in chunk 1 and a line x: 3 in chunk 2, the zone gets type Text
    // and x "3".
    for (int i = 2; i < chunks.size(); ++i) {
        qDebug() << "index: " << j;
        QJsonObject zone;
        const QString type = chunks.at(i - 1).split(QLatin1Char('\n')).constLast();
        zone.insert(QStringLiteral("type"), QString(type).remove(QLatin1Char(' ')));
        const QStringList lines = chunks.at(i).split(QLatin1Char('\n'));
        for (int l = 1; l < lines.size(); ++l) {
            const QString &line = lines.at(l);
            if (line.contains(QLatin1String("MediaPlayer")) || line.contains(QLatin1Char('}')))
                break;
            const QStringList pieces = line.split(QStringLiteral(": "));
            const QString key = lstrip(pieces.at(0));
            if (!key.isEmpty())
                zone.insert(key, pieces.size() > 1 ? lstrip(pieces.at(1)) : QString());
        }
        // A video's source sits in the nested MediaPlayer, which is a chunk of its own. Stepping i
        // past it keeps the player from becoming a zone, and its last line then supplies the type
        // of the next one.
        if (zone.value(QStringLiteral("type")).toString() == QLatin1String("VideoOutput") && i + 1 < chunks.size()) {
            ++i;
            const QStringList next = chunks.at(i).split(QLatin1Char('\n'));
            // The source is expected on the second line after the player's brace; value() gives an
            // empty string when there are fewer lines, and then no value key is written.
            const QStringList pieces = next.value(2).split(QLatin1Char(':'));
            if (pieces.size() > 1)
                zone.insert(QStringLiteral("value"), lstrip(pieces.at(1)).remove(QStringLiteral("\"\"")));
        }
        // Titles are matched by zone number j, not by chunk number, since a video uses up two
        // chunks. A list that is too short gives an empty title.
        zone.insert(QStringLiteral("title"), m_zoneTitles.value(j));
        zones.append(zone);
        ++j;
    }
    // The key is Zones with a capital here and zones in genJSON.
    t.insert(QStringLiteral("Zones"), zones);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("template"), t}}).toJson(QJsonDocument::Compact));
}

// ---- save and upload ----------------------------------------------------------------------

void CreateNewTemplateModel::save()
{
    // The refusal tests run before any SQL, and each path through save() ends in exactly one
    // signal, saveFailed or saveSuccessfull, so a caller can wait for either.
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("templates")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // An id of 0 is refused because the id is stored as the author of the row.
    const int user = SessionState::userId();
    if (user == 0) {
        emit saveFailed(QStringLiteral("Save Failed"));
        return;
    }
    // Read once, so that created and modified of a new row are identical.
    const QString now = RavelClock::storedNow();
    QSqlQuery q;
    // A template id of -1 marks a template that has no row yet; any other id updates the row with
    // that number.
    if (m_templateId == -1) {
        qDebug() << "AddMode" << m_templateId;
        q.prepare(QStringLiteral("INSERT INTO templates (title, qml, json, defaulttemplate, created, createdby, "
                                 "modified, modifiedby) VALUES (:title, :qml, :json, :defaulttemplate, :created, "
                                 ":createdby, :modified, :modifiedby)"));
        // A new template's JSON is built from m_zones, while the update below derives it from the
        // QML text. A change to the stored format has to be made in both functions.
        q.bindValue(QStringLiteral(":json"), genJSON());
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    } else {
        q.prepare(QStringLiteral("UPDATE templates SET title = :title, qml = :qml, json = :json, "
                                 "defaulttemplate = :defaulttemplate, modified = :modified, modifiedby = :modifiedby "
                                 "WHERE template_id = :templateID"));
        q.bindValue(QStringLiteral(":json"), generatedJSON());
        q.bindValue(QStringLiteral(":templateID"), m_templateId);
    }
    // These placeholders occur in both statements, so they are bound once here; the ones bound in
    // the branches belong to one statement only.
    q.bindValue(QStringLiteral(":title"), m_title);
    q.bindValue(QStringLiteral(":qml"), m_generatedQML);
    q.bindValue(QStringLiteral(":defaulttemplate"), 0);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    if (q.exec()) {
        qDebug() << "add success";
        emit saveSuccessfull();
    } else {
        qDebug() << "add fail" << q.lastQuery() << q.lastError().text();
        emit saveFailed(Database::failureText(QStringLiteral("Save Failed")));
    }
}

QString CreateNewTemplateModel::uploadFile(const QString &imagepath, const QString &folder)
{
    // Only these two folders are accepted, compared exactly and with the trailing slash. A refusal
    // returns the path unchanged and emits no signal, so the caller can recognise it by getting
    // its own path back.
    if (folder != QLatin1String("products/") && folder != QLatin1String("templates/")) {
        qDebug() << "upload folder refused: " << folder;
        return imagepath;
    }
    return ProductMedia::upload(imagepath, folder, false,
                                [this](qint64 sent, qint64 total) { getUploadProgress(sent, total); });
}

QString CreateNewTemplateModel::uploadFile(const QString &imagepath)
{
    // Without a folder the file goes to the products folder, also when it is meant for a template;
    // name the folder to put it elsewhere.
    return uploadFile(imagepath, QStringLiteral("products/"));
}

void CreateNewTemplateModel::getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

// ---- setters and zones ------------------------------------------------------------------

void CreateNewTemplateModel::setgeneratedQML(const QString &v) { if (assign(m_generatedQML, v)) emit generatedQMLChanged(v); }
// The text stored here is not what save() writes, and generatedJSON() does not return it; both
// work the JSON out anew.
void CreateNewTemplateModel::setGeneratedJSON(const QString &v) { if (assign(m_generatedJSON, v)) emit generatedJSONChanged(v); }
void CreateNewTemplateModel::setTitle(const QString &v) { if (assign(m_title, v)) emit titleChanged(v); }
void CreateNewTemplateModel::setHeightOfTemplate(int v) { if (assign(m_heightOfTemplate, v)) emit heightOfTemplateChanged(v); }
void CreateNewTemplateModel::setWidthOfTemplate(int v) { if (assign(m_widthOfTemplate, v)) emit widthOfTemplateChanged(v); }
void CreateNewTemplateModel::setScalingMode(int v) { if (assign(m_scalingMode, v)) emit scalingModeChanged(v); }
void CreateNewTemplateModel::setLayout(int v) { if (assign(m_layout, v)) emit layoutChanged(v); }
void CreateNewTemplateModel::setZoneTitles(const QList<QString> &v) { if (assign(m_zoneTitles, v)) emit zoneTitlesChanged(v); }
void CreateNewTemplateModel::setTemplateId(int v) { if (assign(m_templateId, v)) emit templateIdChanged(v); }
// Compared exactly, so a factor that differs by a rounding error counts as a change and is
// signalled.
void CreateNewTemplateModel::setFactor(double v) { if (assign(m_factor, v)) emit factorChanged(v); }
void CreateNewTemplateModel::setZones(const QVariantList &v) { if (assign(m_zones, v)) emit zonesChanged(v); }

// Adds the map as the last zone. List order is also stacking order, since QML draws later siblings
// over earlier ones. No signal is emitted, unlike in setZones.
void CreateNewTemplateModel::appendZone(const QVariantMap &map)
{
    qDebug() << "Appending Zone";
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        qDebug() << it.key() << it.value();
    m_zones.append(map);
}

void CreateNewTemplateModel::updateZoneValue(int index, const QString &key, const QVariant &value)
{
    qDebug() << "Updating Zone Value - I: " << index << " K: " << key << " V: " << value;
    // Checked first because at() and the index operator require a valid position; a bad index
    // changes nothing.
    if (index < 0 || index >= m_zones.size()) {
        qDebug() << "ERROR: updateZoneValue index out of range";
        return;
    }
    // The map inside the variant is a copy, so it is changed and then put back; editing the result
    // of toMap() alone would leave m_zones as it was. A key the zone lacks is added.
    QVariantMap zone = m_zones.at(index).toMap();
    zone.insert(key, value);
    m_zones[index] = zone;
    dumpZones();
}

void CreateNewTemplateModel::dumpZones()
{
    qDebug() << "Dumping Zones";
    for (const QVariant &z : qAsConst(m_zones)) {
        const QVariantMap zone = z.toMap();
        // Keys come out in sorted order, as QVariantMap keeps them, not in the order they were
        // added.
        for (auto it = zone.constBegin(); it != zone.constEnd(); ++it)
            qDebug() << it.key() << it.value();
    }
}
