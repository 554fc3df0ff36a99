#include "labelbuildermodel.h"
#include "app/core/picturegate.h"

#include "app/core/database.h"
#include "app/core/mediapath.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "app/core/settingsstore.h"
#include "labels/labelzpl.h"
#include "models/products/mediaupload.h"
#include "models/products/productsql.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cmath>

namespace {

QJsonValue toJson(const QVariant &value, bool colourRule)
{
    if (colourRule && value.userType() == QMetaType::QColor)
        return QJsonValue(RavelHelper::colourToHex(value).toString());
    const int type = value.userType();
    if (type == QMetaType::QString)
        return QJsonValue(value.toString());
    if (type == QMetaType::Bool)
        return QJsonValue(value.toBool());
    if (Database::isNumeric(value))
        return QJsonValue(value.toDouble());
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QJsonArray a;
        for (const QVariant &v : value.toList())
            a.append(toJson(v, false));
        return a;
    }
    if (type == QMetaType::QVariantMap) {
        QJsonObject o;
        const QVariantMap m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), toJson(it.value(), false));
        return o;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(text);
}

// Document values for the model: numbers as floating point, arrays as
// lists, objects as maps.
QVariant fromJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return QVariant(v.toDouble());
    case QJsonValue::String:
        return QVariant(v.toString());
    case QJsonValue::Bool:
        return QVariant(v.toBool());
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &e : v.toArray())
            list.append(fromJson(e));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return QVariant();
    }
}

// Whether a local file holds a picture or a video, by its content.
bool isMediaFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QString name = type.name();
    return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("video/"));
}

} // namespace

LabelBuilderModel::LabelBuilderModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

LabelBuilderModel::~LabelBuilderModel() = default;

// ---- document ----

QByteArray LabelBuilderModel::genJSON()
{
    qDebug() << "Q_INVOKABLE QByteArray genJSON()";
    QJsonObject label;
    label.insert(QStringLiteral("title"), m_title);
    label.insert(QStringLiteral("resolutionWidth"), m_resolutionWidth);
    label.insert(QStringLiteral("resolutionHeight"), m_resolutionHeight);
    label.insert(QStringLiteral("label_id"), m_label_id);
    QJsonArray zones;
    for (const QVariant &z : qAsConst(m_zones)) {
        QJsonObject zone;
        const QVariantMap map = z.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            zone.insert(it.key(), toJson(it.value(), true));
        zones.append(zone);
    }
    qDebug() << "Done zones";
    label.insert(QStringLiteral("zones"), zones);
    QJsonObject root;
    root.insert(QStringLiteral("label"), label);
    const QJsonDocument doc(root);
    qDebug().noquote() << doc.toJson(QJsonDocument::Indented);
    return doc.toJson(QJsonDocument::Compact);
}

void LabelBuilderModel::setJson(QString json)
{
    qDebug() << "setJson called: " << json;
    if (json == m_json)
        return;
    m_json = json;
    emit jsonChanged(m_json);
    if (json.isEmpty())
        return;
    m_activeZone = 0;
    m_zones.clear();
    const QJsonObject label = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("label")).toObject();
    const int width = label.value(QStringLiteral("resolutionWidth")).toInt();
    if (width != m_resolutionWidth) {
        m_resolutionWidth = width;
        emit resolutionWidthChanged(width);
    }
    const int height = label.value(QStringLiteral("resolutionHeight")).toInt();
    if (height != m_resolutionHeight) {
        m_resolutionHeight = height;
        emit resolutionHeightChanged(height);
    }
    const QJsonArray zones = label.value(QStringLiteral("zones")).toArray();
    qDebug() << "zonearray: " << zones;
    for (const QJsonValue &entry : zones) {
        qDebug() << "entry: " << entry;
        QVariantMap zone = fromJson(entry).toMap();
        const QString type = zone.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("image") || type == QLatin1String("video")) {
            zone.insert(QStringLiteral("source"), RavelHelper::getImage(zone.value(QStringLiteral("source"))));
            if (zone.contains(QStringLiteral("thumbnail")))
                zone.insert(QStringLiteral("thumbnail"), RavelHelper::getImage(zone.value(QStringLiteral("thumbnail"))));
        }
        m_zones.append(zone);
    }
    emit zonesChanged(m_zones);
    genJSON();
}

// ---- zone list ----

void LabelBuilderModel::appendZone(QVariantMap map)
{
    qDebug() << "Appending Zone";
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        qDebug() << it.key() << it.value();
    m_zones.append(map);
    emit zonesChanged(m_zones);
}

void LabelBuilderModel::deleteZone(int activeZone)
{
    if (activeZone >= 0 && activeZone < m_zones.size())
        m_zones.removeAt(activeZone);
    emit zonesChanged(m_zones);
}

void LabelBuilderModel::duplicateZone(int activeZone)
{
    if (activeZone < 0 || activeZone >= m_zones.size())
        return;
    m_zones.append(m_zones.at(activeZone));
    emit zonesChanged(m_zones);
}

void LabelBuilderModel::moveBack(int activeZone)
{
    if (activeZone <= 0 || activeZone >= m_zones.size())
        return;
    m_zones.swapItemsAt(activeZone, activeZone - 1);
    emit zonesChanged(m_zones);
    if (m_activeZone != activeZone - 1) {
        m_activeZone = activeZone - 1;
        emit activeZoneChanged(m_activeZone);
    }
}

void LabelBuilderModel::moveForward(int activeZone)
{
    if (activeZone < 0 || activeZone >= m_zones.size() - 1)
        return;
    m_zones.swapItemsAt(activeZone, activeZone + 1);
    emit zonesChanged(m_zones);
    if (m_activeZone != activeZone + 1) {
        m_activeZone = activeZone + 1;
        emit activeZoneChanged(m_activeZone);
    }
}

void LabelBuilderModel::updateZoneValue(int index, QString key, QVariant value)
{
    qDebug() << "Updating Zone Value - I: " << index << " K: " << key << " V: " << value;
    if (index < 0 || index >= m_zones.size()) {
        qDebug() << "ERROR: updateZoneValue index out of range";
        return;
    }
    QVariantMap zone = m_zones.at(index).toMap();
    if (key == QLatin1String("colour") || key == QLatin1String("borderColour")) {
        zone.insert(key, RavelHelper::colourToHex(value));
    } else if (key == QLatin1String("matchfilter") || key == QLatin1String("specificproducts")) {
        const QVariantList list = value.toList();
        for (const QVariant &entry : list)
            qDebug() << "Entry: " << entry;
        zone.insert(key, list);
    } else if (key == QLatin1String("listlayout") || key == QLatin1String("items") || key == QLatin1String("columns")
               || key == QLatin1String("rows")) {
        zone.insert(key, value);
        const int items = zone.value(QStringLiteral("items")).toInt();
        int columns = 1;
        int rows = items;
        const QString layout = zone.value(QStringLiteral("listlayout")).toString();
        if (layout == QLatin1String("Grid")) {
            // A grid has at least one column and one row.
            columns = qMax(1, zone.value(QStringLiteral("columns")).toInt());
            rows = qMax(1, zone.value(QStringLiteral("rows")).toInt());
            if (key == QLatin1String("columns")) {
                rows = int(std::ceil(double(items) / columns));
            } else if (key == QLatin1String("rows")) {
                columns = int(std::ceil(double(items) / rows));
            } else {
                columns = qMax(1, int(std::ceil(std::sqrt(double(items)))));
                rows = int(std::ceil(double(items) / columns));
            }
        } else if (layout == QLatin1String("Single Row")) {
            columns = items;
            rows = 1;
        }
        zone.insert(QStringLiteral("columns"), columns);
        zone.insert(QStringLiteral("rows"), rows);
    } else if (key == QLatin1String("productfilter")) {
        qDebug() << "key=productfilter";
        const QVariantMap filter = value.toMap();
        for (auto it = filter.cbegin(); it != filter.cend(); ++it)
            qDebug() << it.key() << it.value();
        zone.insert(key, filter);
    } else {
        zone.insert(key, value);
    }
    m_zones[index] = zone;
}

// ---- storage ----

void LabelBuilderModel::load(int template_id)
{
    qDebug() << "LabelBuilderModel::load label_id: " << template_id;
    m_label_id = template_id;
    m_title.clear();
    m_json.clear();
    m_resolutionWidth = 1920;
    m_resolutionHeight = 1080;
    m_activeZone = 0;
    m_zones.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM labels WHERE label_id=:label_id LIMIT 1"));
    query.bindValue(QStringLiteral(":label_id"), template_id);
    if (!query.exec()) {
        qDebug() << "QUERY FAILED: " << query.lastQuery();
        qDebug() << "FAILED ERROR: " << query.lastError().text();
        return;
    }
    if (!query.next())
        return;
    const QString title = query.value(QStringLiteral("title")).toString();
    if (title != m_title) {
        m_title = title;
        emit titleChanged(m_title);
    }
    setJson(QString::fromUtf8(query.value(QStringLiteral("json")).toByteArray()));
}

QString LabelBuilderModel::uploadFile(QString path)
{
    const QString local = QUrl(path).toLocalFile();
    // Only pictures and videos go to the media folder; anything else stays
    // where it is.
    if (!local.isEmpty() && QFileInfo::exists(local) && !MediaPath::contains(local) && !isMediaFile(local)) {
        qWarning() << "LabelBuilderModel: not a picture or video, not uploaded:" << local;
        return path;
    }
    return ProductMedia::upload(path, QStringLiteral("labels/"), true, {});
}

QString LabelBuilderModel::mediaSource(const QString &source, const QString &cacheurl)
{
    QString s = source;
    if (s.startsWith(QLatin1String("file:/"))) {
        qDebug() << "local file found: " << s;
        s = uploadFile(s);
        qDebug() << "wants to change label file to: " << s;
    }
    if (!cacheurl.isEmpty() && s.startsWith(cacheurl))
        s.replace(cacheurl, QStringLiteral("ravel://"));
    return s;
}

void LabelBuilderModel::mediaPass()
{
    const QString cacheurl = SettingsStore::read(QStringLiteral("cacheurl")).toString();
    for (int i = 0; i < m_zones.size(); ++i) {
        QVariantMap zone = m_zones.at(i).toMap();
        const QString type = zone.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("image") && type != QLatin1String("video"))
            continue;
        for (const QString key : {QStringLiteral("source"), QStringLiteral("thumbnail")}) {
            if (key == QLatin1String("thumbnail") && !zone.contains(key))
                continue;
            const QString before = zone.value(key).toString();
            const QString after = mediaSource(before, cacheurl);
            if (after != before) {
                zone.insert(key, after);
                m_zones[i] = zone;
            }
        }
    }
}

void LabelBuilderModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("labels")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = ProductSql::now();
    mediaPass();
    const int user = SessionState::userId();
    QSqlQuery query;
    const bool isNew = m_label_id == 0;
    if (!isNew) {
        query.prepare(QStringLiteral("UPDATE labels SET title = :title, json = :json, modified = :modified, modifiedby = :modifiedby WHERE label_id = :label_id"));
        query.bindValue(QStringLiteral(":label_id"), m_label_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO labels (title, json, created, createdby, modified, modifiedby, status) VALUES (:title, :json, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":title"), m_title);
    query.bindValue(QStringLiteral(":json"), genJSON());
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    QString error;
    const bool ok = ProductSql::exec(query, &error);
    if (isNew)
        m_label_id = ok ? query.lastInsertId().toInt() : 0;
    qDebug() << "Save label Attempted";
    if (!ok) {
        emit saveFailed(Database::failureText(QStringLiteral("The label could not be saved: ") + error));
        return;
    }
    emit saveSuccessful();
}

void LabelBuilderModel::uploadContent()
{
    mediaPass();
    emit saveSuccessful();
}

void LabelBuilderModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("labels")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_label_id != 0) {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE labels SET status=1, modified=:modified, modifiedby=:modifiedby WHERE label_id=:label_id"));
        query.bindValue(QStringLiteral(":modified"), ProductSql::now());
        query.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
        query.bindValue(QStringLiteral(":label_id"), m_label_id);
        QString error;
        const bool ok = ProductSql::exec(query, &error);
        qDebug() << "Delete label Attempted";
        if (!ok) {
            emit saveFailed(QStringLiteral("The label could not be deleted: ") + error);
            return;
        }
    }
    emit saveSuccessful();
}

void LabelBuilderModel::makeDefault()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("labels")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_label_id != 0) {
        const QString now = ProductSql::now();
        const int user = SessionState::userId();
        QSqlQuery clear;
        clear.prepare(QStringLiteral("UPDATE labels SET defaultlabel=0, modified=:modified, modifiedby=:modifiedby WHERE defaultlabel=1"));
        clear.bindValue(QStringLiteral(":modified"), now);
        clear.bindValue(QStringLiteral(":modifiedby"), user);
        ProductSql::exec(clear, nullptr);
        QSqlQuery set;
        set.prepare(QStringLiteral("UPDATE labels SET defaultlabel=1, modified=:modified, modifiedby=:modifiedby WHERE label_id=:label_id"));
        set.bindValue(QStringLiteral(":modified"), now);
        set.bindValue(QStringLiteral(":modifiedby"), user);
        set.bindValue(QStringLiteral(":label_id"), m_label_id);
        ProductSql::exec(set, nullptr);
        qDebug() << "Make Default label Attempted";
    }
    emit saveAndClose();
}

// ---- ZPL checks ----

QByteArray LabelBuilderModel::genZPL()
{
    qDebug() << "Q_INVOKABLE QByteArray genZPL()";
    QByteArray zpl = "^FO50,50^GFA";
    zpl += QStringLiteral(",%1").arg(100).toLatin1();
    zpl += QStringLiteral(",%1").arg(100).toLatin1();
    zpl += QStringLiteral(",%1").arg(10).toLatin1();
    zpl += ",";
    zpl += "1234567890";
    zpl += "^FS";
    qDebug() << "ZPL DATA: " << zpl;
    return zpl;
}

void LabelBuilderModel::dumpImageData(QString filename)
{
    qDebug() << "Dumping Image: " << filename;
    QString path = filename;
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    qDebug() << "Image Path: " << path;
    bool refused = true;
    QImage image = PictureGate::load(path, QSize(), &refused);
    if (refused)
        image = QImage();
    qDebug() << (refused ? "Unable to load file" : "Able to load file");
    if (m_activeZone < 0 || m_activeZone >= m_zones.size())
        return;
    const QVariantMap zone = m_zones.at(m_activeZone).toMap();
    const LabelZpl::Graphic g = LabelZpl::encode(image, zone.value(QStringLiteral("width")).toInt(),
                                                 zone.value(QStringLiteral("height")).toInt());
    // Nothing to dump for a picture that did not load or has no rows.
    if (g.isNull())
        return;
    qDebug() << "bytes: " << g.totalBytes << " bytesperrow: " << g.bytesPerRow;
    qDebug() << "RAW DATA: " << g.raw;
    const QString field = LabelZpl::graphicField(g, 50, 50);
    qDebug() << "DATA Size: " << g.totalBytes;
    for (int at = 0; at < field.size(); at += 10000)
        qDebug().noquote() << "ZPL DATA: " << field.mid(at, 10000);
}

// ---- properties ----

void LabelBuilderModel::setLabel_id(int label_id)
{
    if (m_label_id == label_id)
        return;
    m_label_id = label_id;
    load(label_id);
    emit label_idChanged(label_id);
}

void LabelBuilderModel::setTitle(QString title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

void LabelBuilderModel::setResolutionWidth(int resolutionWidth)
{
    if (m_resolutionWidth == resolutionWidth)
        return;
    m_resolutionWidth = resolutionWidth;
    emit resolutionWidthChanged(resolutionWidth);
}

void LabelBuilderModel::setResolutionHeight(int resolutionHeight)
{
    if (m_resolutionHeight == resolutionHeight)
        return;
    m_resolutionHeight = resolutionHeight;
    emit resolutionHeightChanged(resolutionHeight);
}

void LabelBuilderModel::setZones(QVariantList zones)
{
    if (m_zones == zones)
        return;
    m_zones = zones;
    emit zonesChanged(m_zones);
}

void LabelBuilderModel::setActiveZone(int activeZone)
{
    if (m_activeZone == activeZone)
        return;
    m_activeZone = activeZone;
    emit activeZoneChanged(activeZone);
}

void LabelBuilderModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
}

void LabelBuilderModel::setDuplicatetemplate(int duplicatetemplate)
{
    if (m_duplicatetemplate == duplicatetemplate)
        return;
    m_duplicatetemplate = duplicatetemplate;
    emit duplicatetemplateChanged(duplicatetemplate);
    load(duplicatetemplate);
    m_label_id = 0;
    static const QRegularExpression numbered(QStringLiteral("[(](\\d+)[)]$"));
    const QRegularExpressionMatch match = numbered.match(m_title);
    qDebug() << "Regex matches: " << match.capturedTexts();
    QString title;
    if (match.hasMatch()) {
        bool ok = false;
        int n = match.captured(1).toInt(&ok);
        if (!ok)
            n = 0;
        title = m_title.left(match.capturedStart(0)).trimmed() + QStringLiteral(" (%1)").arg(n + 1);
    } else {
        title = m_title + QStringLiteral(" (%1)").arg(2);
    }
    m_title = title;
    emit titleChanged(m_title);
}

void LabelBuilderModel::setPendingvideo(QString pendingvideo)
{
    if (m_activeZone < 0 || m_activeZone >= m_zones.size()
        || m_zones.at(m_activeZone).toMap().value(QStringLiteral("type")).toString() != QLatin1String("video")) {
        qDebug() << "pendingvideo: no video zone is active";
        return;
    }
    updateZoneValue(m_activeZone, QStringLiteral("source"), pendingvideo);
    if (m_pendingvideo == pendingvideo)
        return;
    m_pendingvideo = pendingvideo;
    emit pendingvideoChanged(pendingvideo);
}

QSize LabelBuilderModel::pictureSize(const QString &source) const
{
    return PictureGate::storedSize(source);
}
