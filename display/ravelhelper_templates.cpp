// RavelHelper: display template documents turned into QML text.

#include "app/ravelhelper.h"
#include "app/core/logsafe.h"
#include "app/core/webviews.h"

#include "app/core/settingsstore.h"
#include "display/qmltext.h"

#include <QColor>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlQuery>

namespace {

using QmlText::escaped;
using QmlText::isName;
using QmlText::whole;

// A missing or unreadable value comes out as "0", so the generated property still has a number.
QString num(const QVariant &v) { return QString::number(whole(v)); }

// The state of one generation.
struct Gen
{
    // The "template" object of the document; qmlZoneGeometry takes the resolution from it.
    QJsonObject templ;
    // True for the running form with players, animations, clicks and a timeout; false for a still
    // picture of the template.
    bool live = false;
    // False for a document placed inside another text, which must not repeat import lines and
    // needs ids of its own.
    bool imports = true;
    // The number in the ids rooti and productmodeli, through which the zone functions reach the
    // root item and the product model.
    int instance = 1;
    int product_id = 0;
    // Ids of the MediaPlayers, added by livePlayer. qmlFromJson writes its stop, pause and play
    // lines from this list after the zones are done.
    QStringList players;
    // This count and webviews help decide which import lines the document gets.
    int cameras = 0;
    int webviews = 0;
    // the instance of the next nested cell document: every list of the
    // document continues the numbers, so no two cells share a root id
    int nextNested = 0;
};

// Zone item ids; a nested document (no import lines) adds its instance so
// that cells of one grid never repeat an id.
QString zoneId(const Gen &g, const char *base, int n)
{
    // Zone 3 gives "txt3" in a document with imports and "txt3_10100" in a nested one of instance
    // 10100.
    if (g.imports)
        return QLatin1String(base) + QString::number(n);
    return QStringLiteral("%1%2_%3").arg(QLatin1String(base)).arg(n).arg(g.instance);
}

// A colour text QML accepts; anything else would stop the whole document
// from compiling.
bool isColour(const QVariant &v)
{
    return QColor::isValidColor(v.toString());
}

QString boolText(const QVariant &v) { return v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); }

// The click piece that opens `templateId` as a pop-up for `productId`.
QString clickPiece(int instance, qlonglong templateId, qlonglong productId)
{
    // The text refers to tbmodel and popuparea, which qmlFromJson writes for live documents only,
    // so callers must add it only when live. The videos are paused first; the root's Connections
    // resume them once the pop-up closes.
    QString s;
    s += QLatin1String("    MouseArea { ");
    s += QLatin1String("        anchors.fill: parent; ");
    s += QLatin1String("        cursorShape: Qt.PointingHandCursor; ");
    s += QLatin1String("        onClicked: {");
    s += QStringLiteral("            rooti%1.pauseAllVideos(); \n").arg(instance);
    s += QStringLiteral("            tbmodel.load(%1); ").arg(templateId);
    s += QStringLiteral("            Qt.createQmlObject(tbmodel.genQML(%1),popuparea,\"generatedTemplate\"); ").arg(productId);
    s += QLatin1String("        }");
    s += QLatin1String("    }");
    return s;
}

// Text style lines of a text zone (also used by "Product Text" cells).
QString textStyleLines(const QVariantMap &z)
{
    // A line is written only for a key the zone has, so QML's own defaults hold for the rest. A
    // colour that doesn't pass isColour is left out.
    QString s;
    if (z.contains(QStringLiteral("colour")) && isColour(z.value(QStringLiteral("colour"))))
        s += QStringLiteral("          color: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("colour"))));
    if (z.contains(QStringLiteral("fontPixelSize")))
        s += QStringLiteral("          font.pixelSize: %1; \n").arg(num(z.value(QStringLiteral("fontPixelSize"))));
    if (z.contains(QStringLiteral("fontFamily")))
        s += QStringLiteral("          font.family: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("fontFamily"))));
    if (z.contains(QStringLiteral("fontBold")))
        s += QStringLiteral("          font.bold: %1; \n").arg(boolText(z.value(QStringLiteral("fontBold"))));
    if (z.contains(QStringLiteral("fontItalic")))
        s += QStringLiteral("          font.italic: %1; \n").arg(boolText(z.value(QStringLiteral("fontItalic"))));
    if (z.contains(QStringLiteral("fontUnderline")))
        s += QStringLiteral("          font.underline: %1; \n").arg(boolText(z.value(QStringLiteral("fontUnderline"))));
    return s;
}

QString alignmentLines(const QVariantMap &z)
{
    QString s;
    static const char *keys[][2] = {{"horizontalAlignment", "horizontalAlignment"},
                                    {"verticalAlignment", "verticalAlignment"},
                                    {"wrapMode", "wrapMode"}};
    for (const auto &k : keys) {
        const QString key = QLatin1String(k[0]);
        if (!z.contains(key))
            continue;
        const QString v = z.value(key).toString();
        // The value stands unquoted after "Text.", so it has to be a plain name: "AlignHCenter"
        // gives "horizontalAlignment: Text.AlignHCenter;", while a text with a space or a bracket
        // is dropped and the default applies.
        if (isName(v))
            s += QStringLiteral("          %1: Text.%2; \n").arg(QLatin1String(k[1]), v);
    }
    return s;
}

QString fillModeLine(const QVariantMap &z, const char *format)
{
    // format holds the indent and the enum's type, Image or VideoOutput, with %1 for the mode. A
    // missing mode or one that is no plain name gives no line at all.
    if (!z.contains(QStringLiteral("fillMode")))
        return QString();
    const QString v = z.value(QStringLiteral("fillMode")).toString();
    return isName(v) ? QString::fromLatin1(format).arg(v) : QString();
}

QString playBadge()
{
    // The measures are shares of the parent's height, so the badge keeps its proportions on a
    // still of any size: on a picture 200 high it is 60 by 60.
    return QStringLiteral("Rectangle { "
                          "    height: parent.height*0.3; "
                          "    width: height; "
                          "    color: Qt.rgba(0, 0, 0, 0.5); "
                          "    anchors.centerIn: parent; "
                          "    radius: height*0.2; "
                          "    Text { "
                          "       anchors.fill: parent; "
                          "        horizontalAlignment: Text.AlignHCenter; "
                          "        verticalAlignment: Text.AlignVCenter; "
                          "        text: qsTr(\"\u25BA\"); "
                          "        wrapMode: TextEdit.WordWrap; "
                          "        color: \"white\"; "
                          "        font.pixelSize: parent.height*0.4; "
                          "        font.family: \"Arial\"; "
                          "    } "
                          "} ");
}

// A generated picture is decoded at the size its item is drawn, never whole.
const char *const kShownSize = "sourceSize: Qt.size(Math.max(1, Math.max(width, height)), Math.max(1, Math.max(width, height))); ";

// The static forms of a video: its still picture with a play badge, or a grey box.
QString staticVideo(const QVariantMap &z, const QVariant &thumbnail)
{
    // The thumbnail comes as its own argument because it is resolved in different places:
    // qmlFromJson has already passed that of a video zone through getImage, while prodVideoZone
    // does so itself. The zone's key only decides between picture and box.
    QString s;
    if (z.contains(QStringLiteral("thumbnail"))) {
        s += QLatin1String("Image { \n");
        // kShownSize asks for a square of the item's longer side and never less than 1, which also
        // covers an item whose size is still 0.
        s += QLatin1String(kShownSize) + QLatin1Char('\n');
        s += QStringLiteral("source: Pictures.address(\"%1\"); \n").arg(escaped(thumbnail));
        for (const char *k : {"width", "height", "x", "y"}) {
            if (z.contains(QLatin1String(k)))
                s += QStringLiteral("%1: %2; \n").arg(QLatin1String(k), num(z.value(QLatin1String(k))));
        }
        s += fillModeLine(z, "fillMode: Image.%1; \n");
        s += playBadge();
        s += QLatin1String("}");
    } else {
        // arg() fills the lowest marker first, so %2 to %5 take width, height, x and y.
        s += QStringLiteral("Rectangle { color: \"darkgrey\"; width: %2; height: %3; x: %4; y: %5; border.color: \"white\"; "
                            "border.width: height*0.03; Text { text: \"Video\"; color: \"white\"; anchors.centerIn: parent; "
                            "font.pixelSize: parent.height*0.2; } }")
                 .arg(num(z.value(QStringLiteral("width"))), num(z.value(QStringLiteral("height"))),
                      num(z.value(QStringLiteral("x"))), num(z.value(QStringLiteral("y"))));
    }
    return s;
}

QString endOfMediaLines(int instance)
{
    // A video that has played to its end closes the document the way the timeout does, unless
    // timeoutEnabled has been turned off.
    QString s;
    s += QLatin1String("        onStatusChanged: { \n");
    s += QLatin1String("            if (status==MediaPlayer.EndOfMedia) { \n");
    s += QStringLiteral("                if (rooti%1.timeoutEnabled) { \n").arg(instance);
    s += QStringLiteral("                    rooti%1.state=\"STOP\"; \n").arg(instance);
    s += QStringLiteral("                    rooti%1.close(); \n").arg(instance);
    s += QLatin1String("                } \n");
    s += QLatin1String("            } \n");
    s += QLatin1String("        } \n");
    return s;
}

// ---- media and shape zones ----

QString textZone(Gen &g, const QVariantMap &z, int n)
{
    QString s = QStringLiteral("        Text { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "txt", n), z, g.templ, g.live);
    if (z.contains(QStringLiteral("text")))
        s += QStringLiteral("          text: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("text"))));
    s += textStyleLines(z);
    s += alignmentLines(z);
    s += QLatin1String("        } \n");
    return s;
}

QString imageZone(Gen &g, const QVariantMap &z, int n)
{
    QString s = QStringLiteral("        Image { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "img", n), z, g.templ, g.live);
    s += QLatin1String("            ") + QLatin1String(kShownSize) + QLatin1Char('\n');
    if (z.contains(QStringLiteral("source")))
        s += QStringLiteral("            source: Pictures.address(\"%1\"); \n").arg(escaped(z.value(QStringLiteral("source"))));
    s += fillModeLine(z, "            fillMode: Image.%1; \n");
    // Only a live document has the tbmodel and popuparea that the click piece needs.
    if (g.live && z.value(QStringLiteral("clickableitem")).toString() == QLatin1String("Yes"))
        s += clickPiece(g.instance, whole(z.value(QStringLiteral("linkedpagetemplate"))), g.product_id);
    s += QLatin1String("        } \n");
    return s;
}

QString livePlayer(Gen &g, const QVariantMap &z, int n, const QString &sourceLine)
{
    // sourceLine is a finished QML line, since a video zone gives a quoted address and a product
    // video a binding to the product model. An empty one leaves the player without a source.
    QString s = QStringLiteral("VideoOutput { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "video", n), z, g.templ, g.live);
    s += QLatin1String("    source: MediaPlayer { \n");
    const QString player = zoneId(g, "player", n);
    s += QStringLiteral("        id: %1; \n").arg(player);
    s += sourceLine;
    s += QLatin1String("        autoPlay: true; \n");
    // With timeoutEnabled the video plays once with sound and its end closes the document; without
    // it the video runs silent and loops for good.
    s += QLatin1String("        volume: (timeoutEnabled)?1:0; \n");
    s += QLatin1String("        loops: (timeoutEnabled)?1:MediaPlayer.Infinite; \n");
    if (z.value(QStringLiteral("mutevideo")).toString() == QLatin1String("Yes"))
        s += QLatin1String("        muted: true; \n");
    s += endOfMediaLines(g.instance);
    s += QLatin1String("    } \n");
    s += fillModeLine(z, "    fillMode: VideoOutput.%1; \n");
    s += QLatin1String("} \n");
    // The root's functions and states reach the player through this list; a player left out would
    // play on while a pop-up is open.
    g.players << player;
    return s;
}

QString videoZone(Gen &g, const QVariantMap &z, int n)
{
    qDebug() << "Video Found: " << LogSafe::redactedText(z.value(QStringLiteral("source")).toString());
    // A still document gets a picture or a box, so it adds no player and needs no QtMultimedia
    // import.
    if (!g.live)
        return staticVideo(z, z.value(QStringLiteral("thumbnail")));
    QString sourceLine;
    if (z.contains(QStringLiteral("source")))
        sourceLine = QStringLiteral("        source: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("source"))));
    return livePlayer(g, z, n, sourceLine);
}

QString websiteZone(Gen &g, const QVariantMap &z, int n)
{
    QString s;
    const bool hasUrl = z.contains(QStringLiteral("url"));
    const QString url = escaped(z.value(QStringLiteral("url")));
    // Where web views aren't allowed, a live zone becomes a notice without the address. It isn't
    // counted in webviews, so the QtWebEngine import is written only when a WebEngineView needs
    // it. A still document shows the address as text.
    if (g.live && !WebViews::allowed()) {
        s += QLatin1String("WebViewNotice { ");
    } else if (g.live) {
        s += QLatin1String("WebEngineView { ");
        if (hasUrl)
            s += QStringLiteral("url: \"%1\"; ").arg(url);
        ++g.webviews;
    } else {
        s += QLatin1String("Text { ");
        if (hasUrl)
            s += QStringLiteral("text: \"%1\"; ").arg(url);
    }
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "web", n), z, g.templ, g.live);
    s += QLatin1String("}");
    return s;
}

QString rectangleZone(Gen &g, const QVariantMap &z, int n)
{
    QString s = QStringLiteral("        Rectangle { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "rect", n), z, g.templ, g.live);
    if (z.contains(QStringLiteral("colour")) && isColour(z.value(QStringLiteral("colour"))))
        s += QStringLiteral("            color: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("colour"))));
    if (z.contains(QStringLiteral("radius")))
        s += QStringLiteral("            radius: %1; \n").arg(num(z.value(QStringLiteral("radius"))));
    if (z.contains(QStringLiteral("borderColour")) && isColour(z.value(QStringLiteral("borderColour"))))
        s += QStringLiteral("            border.color: \"%1\"; \n").arg(escaped(z.value(QStringLiteral("borderColour"))));
    if (z.contains(QStringLiteral("borderWidth")))
        s += QStringLiteral("            border.width: %1; \n").arg(num(z.value(QStringLiteral("borderWidth"))));
    if (g.live && z.value(QStringLiteral("clickableitem")).toString() == QLatin1String("Yes"))
        s += clickPiece(g.instance, whole(z.value(QStringLiteral("linkedpagetemplate"))), g.product_id);
    s += QLatin1String("        } \n");
    return s;
}

QString cameraZone(Gen &g, const QVariantMap &z, int n)
{
    qDebug() << "Camera Feed";
    if (!g.live) {
        // Still form: a grey box of the zone's size, so showing a still document never opens the
        // camera.
        return QStringLiteral("Rectangle { color: \"darkgrey\"; width: %1; height: %2; x: %3; y: %4; border.color: \"white\"; "
                              "border.width: height*0.03; Text { text: \"Camera Feed\"; color: \"white\"; "
                              "anchors.centerIn: parent; font.pixelSize: parent.height*0.15; } }")
            .arg(num(z.value(QStringLiteral("width"))), num(z.value(QStringLiteral("height"))),
                 num(z.value(QStringLiteral("x"))), num(z.value(QStringLiteral("y"))));
    }
    QString s = QStringLiteral("VideoOutput { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "video", n), z, g.templ, g.live);
    s += QLatin1String("    source: Camera { \n");
    s += QStringLiteral("        id: %1; \n").arg(zoneId(g, "camera", n));
    s += QLatin1String("        imageProcessing.whiteBalanceMode: CameraImageProcessing.WhiteBalanceFlash; \n");
    s += QLatin1String("        deviceId: QtMultimedia.availableCameras[1].deviceId; \n");
    s += QLatin1String("        exposure { \n");
    s += QLatin1String("            exposureCompensation: -1.0 \n");
    s += QLatin1String("            exposureMode: Camera.ExposurePortrait \n");
    s += QLatin1String("        } \n");
    s += QLatin1String("        flash.mode: Camera.FlashRedEyeReduction; \n");
    s += QLatin1String("    } \n");
    s += fillModeLine(z, "    fillMode: VideoOutput.%1; \n");
    s += QLatin1String("} \n");
    // Counted so that qmlFromJson imports QtMultimedia even without a video zone.
    ++g.cameras;
    return s;
}

// ---- product zones ----

const QString kPriceGroup = QStringLiteral("productpricegroup:");
const QString kCustomField = QStringLiteral("customfield:");

QString prodTextZone(Gen &g, const QVariantMap &z, int n)
{
    // The text is a binding to the document's ProductModel, not a value fetched while generating,
    // so it shows the product the model holds when the QML runs.
    QString s = QStringLiteral("Text { ");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "prodtxt", n), z, g.templ, g.live);
    if (z.contains(QStringLiteral("field"))) {
        const QString field = z.value(QStringLiteral("field")).toString();
        // With instance 1, "productpricegroup:3" becomes
        // productmodeli1.prices.getPricegroup(3).formattedamount and "customfield:12" becomes
        // productmodeli1.customfields.getField(12).value.
        if (field.startsWith(kPriceGroup)) {
            s += QStringLiteral("text: productmodeli%1.prices.getPricegroup(%2).formattedamount; ")
                     .arg(g.instance)
                     .arg(whole(field.mid(kPriceGroup.size())));
        } else if (field.startsWith(kCustomField)) {
            s += QStringLiteral("text: productmodeli%1.customfields.getField(%2).value; ")
                     .arg(g.instance)
                     .arg(whole(field.mid(kCustomField.size())));
        } else if (isName(field)) {
            // A plain field stands unquoted as a property of the model, which is why isName must
            // accept it; any other text leaves the zone without a text line.
            s += QStringLiteral("text: productmodeli%1.%2; ").arg(g.instance).arg(field);
        }
    }
    if (z.contains(QStringLiteral("colour")) && isColour(z.value(QStringLiteral("colour"))))
        s += QStringLiteral("color: \"%1\"; ").arg(escaped(z.value(QStringLiteral("colour"))));
    if (z.contains(QStringLiteral("fontPixelSize")))
        s += QStringLiteral("font.pixelSize: %1; ").arg(num(z.value(QStringLiteral("fontPixelSize"))));
    if (z.contains(QStringLiteral("fontFamily")))
        s += QStringLiteral("font.family: \"%1\"; ").arg(escaped(z.value(QStringLiteral("fontFamily"))));
    if (z.contains(QStringLiteral("fontBold")))
        s += QStringLiteral("font.bold: %1; ").arg(boolText(z.value(QStringLiteral("fontBold"))));
    if (z.contains(QStringLiteral("fontItalic")))
        s += QStringLiteral("font.italic: %1; ").arg(boolText(z.value(QStringLiteral("fontItalic"))));
    if (z.contains(QStringLiteral("fontUnderline")))
        s += QStringLiteral("font.underline: %1; ").arg(boolText(z.value(QStringLiteral("fontUnderline"))));
    s += alignmentLines(z);
    s += QLatin1String("}");
    return s;
}

QString prodImageZone(Gen &g, const QVariantMap &z, int n)
{
    QString s = QStringLiteral("Image { ");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "prodimg", n), z, g.templ, g.live);
    s += QLatin1String(kShownSize);
    // Anything but a custom field falls back to the product's own image, also a missing
    // imagefield.
    const QString field = z.value(QStringLiteral("imagefield")).toString();
    if (field.startsWith(kCustomField))
        s += QStringLiteral("source: Pictures.address(productmodeli%1.customfields.getField(%2).icon); ")
                 .arg(g.instance)
                 .arg(whole(field.mid(kCustomField.size())));
    else
        s += QStringLiteral("source: Pictures.address(productmodeli%1.image); ").arg(g.instance);
    s += QLatin1String("}");
    return s;
}

QString prodVideoZone(Gen &g, const QVariantMap &z, int n)
{
    const QString field = z.value(QStringLiteral("videofield")).toString();
    qDebug() << "Video Found: videofield: " << field;
    // The thumbnail is resolved here because qmlFromJson does that only for zones of type image
    // and video.
    if (!g.live)
        return staticVideo(z, RavelHelper::getImage(z.value(QStringLiteral("thumbnail"))));
    QString sourceLine;
    // The field has to be of the "customfield:" form: the prefix is cut off by its length, so
    // "customfield:7" gives 7.
    if (z.contains(QStringLiteral("videofield")))
        sourceLine = QStringLiteral("source: productmodeli%1.customfields.getField(%2).icon; ")
                         .arg(g.instance)
                         .arg(whole(field.mid(kCustomField.size())));
    return livePlayer(g, z, n, sourceLine);
}

// ---- product-list zones ----

QString specificTemplateJson(qlonglong template_id)
{
    // No row or a failed query gives no text, which qmlFromJson turns into its error screen.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT json FROM templates WHERE template_id=:template_id LIMIT 1"));
    q.bindValue(QStringLiteral(":template_id"), template_id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

QString productListZone(Gen &g, const QVariantMap &z, int n)
{
    auto has = [&](const char *k) { return z.contains(QLatin1String(k)); };
    auto val = [&](const char *k) { return z.value(QLatin1String(k)); };

    // Cell sizes stay 0 when the zone has no listlayout or no items.
    qlonglong cellW = 0, cellH = 0;
    QString shape;
    if (has("listlayout") && has("items")) {
        // The gaps between cells come off the total before it is divided: width 1000 with 3
        // columns and spacing 20 gives (1000 - 2 * 20) / 3 = 320. The division is in whole
        // numbers, so a remainder stays unused at the edge.
        const qlonglong columns = whole(val("columns")), rows = whole(val("rows"));
        const qlonglong spacing = whole(val("spacing"));
        shape += QStringLiteral("columns: %1; ").arg(columns);
        shape += QStringLiteral("rows: %1; ").arg(rows);
        // a grid of no columns or rows has cells of no size
        if (columns > 0)
            cellW = (whole(val("width")) - (columns - 1) * spacing) / columns;
        if (rows > 0)
            cellH = (whole(val("height")) - (rows - 1) * spacing) / rows;
    }
    if (has("flow"))
        shape += val("flow").toString() == QLatin1String("TopToBottom") ? QStringLiteral("flow: Grid.TopToBottom; ")
                                                                         : QStringLiteral("flow: Grid.LeftToRight; ");
    if (has("spacing"))
        shape += QStringLiteral("spacing: %1; ").arg(num(val("spacing")));

    const qlonglong items = whole(val("items"));
    QString s;
    // The still form asks the database for no list: it repeats the picture of the document's own
    // product once per item. This also ends the nesting, because cells are generated as still
    // documents and so never build cells from a list of their own.
    if (!g.live) {
        s += QLatin1String("Grid { ");
        for (const char *k : {"width", "height", "x", "y"}) {
            if (has(k))
                s += QStringLiteral("%1: %2; ").arg(QLatin1String(k), num(val(k)));
        }
        s += shape;
        // The cap keeps a huge item count in a template from blowing up the text; a negative count
        // writes no cells.
        for (qlonglong i = 0; i < items && i < 10000; ++i) {
            s += QLatin1String("RoundedImage { ");
            s += QStringLiteral("source: productmodeli%1.image; ").arg(g.instance);
            s += QStringLiteral("width: %1; ").arg(cellW);
            s += QStringLiteral("height: %1; ").arg(cellH);
            s += QLatin1String("radius: 20; ");
            s += QLatin1String("}");
        }
        s += QLatin1String("}");
        return s;
    }

    qDebug() << "Showing Related Items";
    s += QLatin1String("Grid { \n");
    s += RavelHelper::qmlZoneGeometry(zoneId(g, "relateditems", n), z, g.templ, g.live);
    s += shape;

    // Brought into the range of int before the cast; a negative count becomes 0. That 0 means
    // different things further on: all ids in getSpecificProducts, no entries in getRelated.
    const int limit = int(qBound<qlonglong>(0, items, 1000000));
    const QString listtype = val("listtype").toString();
    QVariantList entries;
    // Any listtype not named here falls through to the related products.
    if (listtype == QLatin1String("Filtered Products"))
        entries = RavelHelper::getProductFilter(val("productfilter").toMap(), limit);
    else if (listtype == QLatin1String("Custom Products"))
        entries = RavelHelper::getSpecificProducts(val("specificproducts").toList(), limit);
    else if (listtype == QLatin1String("Product Variations"))
        entries = RavelHelper::getProductVariations(g.product_id, val("groupingfield").toString(),
                                                    val("displayfield").toString(), val("uniquevariations").toBool(),
                                                    limit);
    else
        entries = RavelHelper::getRelated(g.product_id, val("matchfilter").toList(), limit);

    const QString content = val("displaycontent").toString();
    const bool clickable = val("clickableitems").toString() == QLatin1String("Yes");
    const bool specificPopup = val("popupcontent").toString() == QLatin1String("Specific Template");
    QString specificJson;
    const bool specificCells = content == QLatin1String("Specific Template");
    // One template serves all the cells, so it is read once before the loop.
    if (specificCells)
        specificJson = specificTemplateJson(whole(val("displaycontenttemplate")));
    for (const QVariant &e : qAsConst(entries)) {
        const QVariantMap entry = e.toMap();
        const qlonglong entryProduct = whole(entry.value(QStringLiteral("product_id")));
        qDebug() << "related item: " << entryProduct;
        if (content == QLatin1String("Product Template") || specificCells) {
            // The nested root fills its parent, so this Item is what gives it the size of a cell.
            s += QLatin1String("Item { \n");
            s += QStringLiteral("    width: %1; \n").arg(cellW);
            s += QStringLiteral("    height: %1; \n").arg(cellH);
            const QVariant text = specificCells ? QVariant(specificJson) : entry.value(QStringLiteral("json"));
            // Generated as a still document without imports and with a number of its own. Being
            // still, it holds no player, camera or web view, so the outer document's import lines
            // are enough.
            s += RavelHelper::qmlFromJson(text, int(entryProduct), false, false, g.nextNested).toString();
        } else if (content == QLatin1String("Product Text")) {
            s += QLatin1String("Item { \n");
            s += QStringLiteral("    width: %1; \n").arg(cellW);
            s += QStringLiteral("    height: %1; \n").arg(cellH);
            // type, value and icon are set by getProductVariations; the entries of the other lists
            // have no type and take the text branch.
            if (entry.value(QStringLiteral("type")).toString() == QLatin1String("image")) {
                s += QLatin1String("    Image { \n");
                s += QLatin1String("        anchors.fill: parent \n");
                s += QLatin1String("        ") + QLatin1String(kShownSize) + QLatin1Char('\n');
                s += QStringLiteral("        source: Pictures.address(\"%1\"); \n").arg(escaped(entry.value(QStringLiteral("icon"))));
                s += QLatin1String("    } \n");
            } else {
                s += QLatin1String("    Text { \n");
                s += QLatin1String("        anchors.fill: parent \n");
                s += QStringLiteral("        text: \"%1\"; \n").arg(escaped(entry.value(QStringLiteral("value"))));
                s += textStyleLines(z);
                s += alignmentLines(z);
                s += QLatin1String("    } \n");
            }
        } else {
            s += QLatin1String("RoundedImage { ");
            s += QStringLiteral("source: \"%1\"; ").arg(escaped(entry.value(QStringLiteral("image"))));
            s += QStringLiteral("width: %1; ").arg(cellW);
            s += QStringLiteral("height: %1; ").arg(cellH);
            s += QLatin1String("radius: 20; ");
        }
        // The item opened above is still unclosed here, so the click area lands inside the cell
        // and covers it; the closing brace below ends all forms alike.
        if (clickable) {
            const qlonglong popup = specificPopup ? whole(val("popupcontenttemplate"))
                                                  : whole(entry.value(QStringLiteral("template_id")));
            s += clickPiece(g.instance, popup, entryProduct);
        }
        s += QLatin1String("}");
        // For instance 1 the cells get 10000, 10100, 10200 and so on. The number goes on from one
        // list zone to the next through g, so ids such as rooti10100 stay unique in the whole
        // document.
        g.nextNested += 100;
    }
    s += QLatin1String("}");
    return s;
}

int contentTimeout()
{
    SettingsStore settings;
    bool ok = false;
    // A missing or unreadable setting leaves ok false and gives 5000. The result is kept between
    // 1000 and 1000000000, which fits the int of the QML timer: a stored 200 becomes 1000.
    qlonglong t = settings.value(QStringLiteral("displaymode/contenttimeoutms")).toLongLong(&ok);
    if (!ok)
        t = 5000;
    return int(qBound<qlonglong>(1000, t, 1000000000));
}

} // namespace

QVariant RavelHelper::errorTemplate(const QString &message)
{
    // The message goes to the log only; the screen shows fixed text, so nothing from the template
    // can end up in this QML.
    qDebug() << "Template Error: " << message;
    return QStringLiteral("import QtQuick 2.2; \n"
                          "Rectangle { \n"
                          "    anchors.fill: parent; \n"
                          "    color: \"black\"; \n"
                          "    Text { \n"
                          "        anchors.centerIn: parent; \n"
                          "        font.pixelSize: parent.height*0.1; \n"
                          "        color: \"white\"; \n"
                          "        text: \"Template Error\"; \n"
                          "    } \n"
                          "}");
}

QVariant RavelHelper::colourToHex(const QVariant &value)
{
    if (QString::fromLatin1(value.typeName()).trimmed() != QLatin1String("QColor"))
        return value;
    const QColor c = value.value<QColor>();
    return QStringLiteral("#%1%2%3%4")
        .arg(c.alpha(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString RavelHelper::qmlZoneGeometry(const QString &id, const QVariantMap &zone, const QJsonObject &templateObject,
                                     bool live)
{
    auto has = [&](const char *k) { return zone.contains(QLatin1String(k)); };
    auto val = [&](const char *k) { return zone.value(QLatin1String(k)); };
    const QString animation = val("animation").toString();
    QString s;
    // The id is always written, as the animations below name it as their target.
    s += QStringLiteral("          id: %1; \n").arg(id);
    if (has("width"))
        s += QStringLiteral("          width: %1; \n").arg(num(val("width")));
    if (has("height"))
        s += QStringLiteral("          height: %1; \n").arg(num(val("height")));
    if (has("x")) {
        // A sliding zone starts outside the template and is moved to its real x by the animation
        // below. With x 100, width 400 and resolutionWidth 1920, "Fade In Left" starts at -400 and
        // "Fade In Right" at 1920. A still document keeps the real x.
        qlonglong x = whole(val("x"));
        if (live && animation == QLatin1String("Fade In Left"))
            x = -whole(val("width"));
        else if (live && animation == QLatin1String("Fade In Right"))
            x = whole(templateObject.value(QStringLiteral("resolutionWidth")).toVariant());
        s += QStringLiteral("            x: %1; \n").arg(x);
    }
    if (has("y"))
        s += QStringLiteral("          y: %1; \n").arg(num(val("y")));
    // The zone starts invisible and is faded in, which is only done live: a still document could
    // otherwise be drawn before the zone has appeared.
    if (live && has("animation") && animation != QLatin1String("None")) {
        s += QLatin1String("            opacity: 0; \n");
        const qlonglong duration = whole(val("animationduration"));
        // Without a positive duration the property is left out, so NumberAnimation uses its own
        // default.
        const QString d = has("animationduration") && duration > 0 ? QStringLiteral("duration: %1;").arg(duration)
                                                                     : QString();
        const qlonglong delay = whole(val("animationdelay"));
        const bool delayed = has("animationdelay") && delay > 0;
        if (delayed) {
            s += QLatin1String("            SequentialAnimation { running:true; \n");
            // The delay is an animation from 0 to 0 that lasts animationdelay milliseconds and so
            // holds the zone invisible; the real fade is next in the sequence.
            s += QStringLiteral("            NumberAnimation { target: %1; property: \"opacity\"; to: 0.0; duration: %2 } \n")
                     .arg(id)
                     .arg(delay);
            s += QLatin1String("            ParallelAnimation { \n");
        } else {
            // Only the outermost group carries running:true, since QML animations inside a group
            // are started by it.
            s += QLatin1String("            ParallelAnimation { running:true; \n");
        }
        s += QStringLiteral("            NumberAnimation { target: %1; property: \"opacity\"; to: 1.0; %2 } \n").arg(id, d);
        // Slides only where an x line was written above; otherwise the zone has no start position
        // to come from.
        if ((animation == QLatin1String("Fade In Left") || animation == QLatin1String("Fade In Right")) && has("x"))
            s += QStringLiteral("            NumberAnimation { target: %1; property: \"x\"; to: %2; %3 } \n")
                     .arg(id, num(val("x")), d);
        s += delayed ? QStringLiteral("            } } \n") : QStringLiteral("            } \n");
    }
    return s;
}

QVariant RavelHelper::qmlFromJson(const QVariant &json, int product_id, bool imports, int instance)
{
    // The form without a live argument gives the still document. Mind that its third argument is
    // imports, whereas in the longer form the third is live.
    return qmlFromJson(json, product_id, false, imports, instance);
}

QVariant RavelHelper::qmlFromJson(const QVariant &json, int product_id, bool live, bool imports, int instance)
{
    qDebug() << "qmlFromJson";
    Gen g;
    g.live = live;
    g.imports = imports;
    g.instance = instance;
    g.product_id = product_id;
    // Leaves room for the cells' own numbers: instance 1 hands out numbers from 10000, instance 2
    // from 20000.
    g.nextNested = instance * 10000;
    // For 0 the product comes from the settings; if that is 0 as well, the generated model is
    // bound to appsettings.template_product_id instead.
    if (g.product_id == 0) {
        SettingsStore settings;
        g.product_id = settings.value(QStringLiteral("template_product_id")).toInt();
    }
    const int timeout = contentTimeout();

    // A nested document stands inside another text: its error screen drops
    // the import line.
    auto failed = [&](const QString &message) {
        QString text = errorTemplate(message).toString();
        if (!imports)
            text.remove(0, text.indexOf(QLatin1String("Rectangle")));
        return QVariant(text);
    };

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toString().toUtf8(), &error);
    // The checks go from coarse to fine: unreadable text, then {} or [], then a document without
    // "template". A filled array passes the second and fails the third.
    if (error.error != QJsonParseError::NoError)
        return failed(QStringLiteral("Couldn't Parse JSON"));
    if (doc.isObject() ? doc.object().isEmpty() : doc.array().isEmpty())
        return failed(QStringLiteral("JSON was empty"));
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("template")))
        return failed(QStringLiteral("JSON missing template property"));
    g.templ = doc.object().value(QStringLiteral("template")).toObject();

    QList<QVariantMap> zones;
    const QJsonArray zoneArray = g.templ.value(QStringLiteral("zones")).toArray();
    for (const QJsonValue &v : zoneArray) {
        QVariantMap zone = v.toObject().toVariantMap();
        const QString type = zone.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("image") || type == QLatin1String("video")) {
            // Written even when the zone has no source, so image and video zones always have that
            // key afterwards. The thumbnail is only touched when present, because staticVideo
            // takes its presence as the sign to draw a picture.
            zone.insert(QStringLiteral("source"), getImage(zone.value(QStringLiteral("source"))).toString());
            if (zone.contains(QStringLiteral("thumbnail")))
                zone.insert(QStringLiteral("thumbnail"), getImage(zone.value(QStringLiteral("thumbnail"))));
        }
        zones << zone;
    }

    // The zones are generated before the frame around them, because they fill g.players, g.cameras
    // and g.webviews, which the import lines and the player calls below depend on.
    QString body;
    int n = 0;
    for (const QVariantMap &z : qAsConst(zones)) {
        // Every zone counts, also one of an unknown type that writes nothing. Ids depend on this
        // number: a video and a camera zone both use the base "video" and stay apart only through
        // it. Later zones are drawn above earlier ones.
        ++n;
        const QString type = z.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("text"))
            body += textZone(g, z, n);
        else if (type == QLatin1String("image"))
            body += imageZone(g, z, n);
        else if (type == QLatin1String("video"))
            body += videoZone(g, z, n);
        else if (type == QLatin1String("website"))
            body += websiteZone(g, z, n);
        else if (type == QLatin1String("rectangle"))
            body += rectangleZone(g, z, n);
        else if (type == QLatin1String("camerafeed"))
            body += cameraZone(g, z, n);
        else if (type == QLatin1String("prodtext"))
            body += prodTextZone(g, z, n);
        else if (type == QLatin1String("prodimage"))
            body += prodImageZone(g, z, n);
        else if (type == QLatin1String("prodvideo"))
            body += prodVideoZone(g, z, n);
        else if (type == QLatin1String("productlist"))
            body += productListZone(g, z, n);
    }

    qlonglong w = QmlText::exactWhole(g.templ.value(QStringLiteral("resolutionWidth")).toVariant());
    qlonglong h = QmlText::exactWhole(g.templ.value(QStringLiteral("resolutionHeight")).toVariant());
    // Any layout but Landscape, a missing one included, swaps the two: 1920 by 1080 becomes 1080
    // by 1920.
    if (g.templ.value(QStringLiteral("layout")).toString() != QLatin1String("Landscape"))
        std::swap(w, h);
    const QString inst = QString::number(instance);

    QString s;
    s.reserve(body.size() + 4096);
    if (imports) {
        s += QLatin1String("import QtQuick 2.2; \n");
        s += QLatin1String("import com.merovant.ravel 1.0; \n");
        if (!g.players.isEmpty() || g.cameras > 0)
            s += QLatin1String("import QtMultimedia 5.4; \n");
        if (g.webviews > 0)
            s += QLatin1String("import QtWebEngine 1.3; \n");
    }
    s += QLatin1String("Rectangle { \n");
    s += QStringLiteral("    id :rooti%1; \n").arg(inst);
    s += QLatin1String("    anchors.fill: parent; \n");
    // This colour shows wherever the scaled template doesn't cover the root, and black takes its
    // place when it is missing or not a valid colour.
    const QString letterbox = g.templ.value(QStringLiteral("letterboxColour")).toVariant().toString();
    if (!letterbox.isEmpty() && QColor::isValidColor(letterbox))
        s += QStringLiteral("    color: \"%1\"; \n").arg(escaped(letterbox));
    else
        s += QLatin1String("    color: \"black\"; \n");
    // Cuts off what lies outside the root, such as the overhang of "Scale & Crop".
    s += QLatin1String("    clip: true; \n");
    // Qt renders the still document into one offscreen texture and then draws that.
    if (!live)
        s += QLatin1String("    layer.enabled: true; \n");
    if (live) {
        s += QLatin1String("    state: \"START\";  \n");
        s += QLatin1String("    signal close(); \n");
        // STOP is entered before destroy() so that its script halts the players and the timer
        // while they still exist. A click, the timeout and the end of a video all lead here
        // through close().
        s += QStringLiteral("    onClose: { console.log(\"Internal Close Signal Launched\"); rooti%1.state=\"STOP\"; "
                            "rooti%1.destroy(); } \n")
                 .arg(inst);
        s += QLatin1String("    property bool clickToCloseEnabled: true; \n");
        s += QLatin1String("    property bool timeoutEnabled: true; \n");
        s += QStringLiteral("    property int timeoutTimer: %1; \n").arg(timeout);
        // Lets the code that holds the root switch the product without generating the text again.
        s += QStringLiteral("    property alias product_id: productmodeli%1.product_id; \n").arg(inst);
    }
    s += QLatin1String("    ProductModel { \n");
    s += QStringLiteral("        id: productmodeli%1; \n").arg(inst);
    if (g.product_id != 0)
        s += QStringLiteral("        product_id: %1; \n").arg(g.product_id);
    else
        s += QLatin1String("        product_id: appsettings.template_product_id; \n");
    s += QLatin1String("    } \n");
    if (live) {
        // Written before the content, so it lies below the zones: a clickable zone gets its click
        // first, and a click that no zone takes closes the document.
        s += QLatin1String("    MouseArea { \n");
        s += QLatin1String("        anchors.fill:parent; \n");
        s += QLatin1String("        onClicked: { \n");
        s += QLatin1String("            if (clickToCloseEnabled) { \n");
        for (const QString &p : qAsConst(g.players))
            s += QStringLiteral("                %1.stop(); \n").arg(p);
        s += QStringLiteral("                rooti%1.state=\"STOP\"; \n").arg(inst);
        s += QStringLiteral("                rooti%1.close();  \n").arg(inst);
        s += QLatin1String("            } \n");
        s += QLatin1String("        } \n");
        s += QLatin1String("    } \n");
    }
    s += QLatin1String("    Item { \n");
    // Zones are placed in template units inside an Item of the template's size; only this Item is
    // scaled to the root, so no zone needs the screen's size.
    s += QStringLiteral("        width: %1; \n").arg(w);
    s += QStringLiteral("        height: %1; \n").arg(h);
    const QString scaling = g.templ.value(QStringLiteral("scaling")).toString();
    // Distort stretches each axis by its own factor from the top left corner, the default origin
    // of Scale, so it needs no centring.
    if (scaling == QLatin1String("Distort")) {
        s += QStringLiteral("        transform: Scale { xScale: (rooti%1.width/%2); yScale: (rooti%1.height/%3); } \n")
                 .arg(inst)
                 .arg(w)
                 .arg(h);
    } else {
        s += QLatin1String("        anchors.centerIn: parent; \n");
        // Example: 1920 by 1080 in a root of 1280 by 800 gives the factors 0.667 and 0.741. min
        // yields 1280 by 720 with a bar 40 high above and below; max yields 1422 by 800 and loses
        // 71 at each side.
        s += QStringLiteral("        scale: Math.%4((rooti%1.width/%2),(rooti%1.height/%3)); \n")
                 .arg(inst)
                 .arg(w)
                 .arg(h)
                 .arg(scaling == QLatin1String("Scale & Crop") ? QStringLiteral("max") : QStringLiteral("min"));
    }
    s += body;
    if (live) {
        // Comes after the zones, so a pop-up in popuparea covers them, and within the scaled Item,
        // so it is scaled along.
        s += QLatin1String("        TemplateBuilderModel { \n");
        s += QLatin1String("            id: tbmodel; \n");
        s += QLatin1String("        } \n");
        s += QLatin1String("        Item { \n");
        s += QLatin1String("            id: popuparea; \n");
        s += QLatin1String("            anchors.fill: parent; \n");
        s += QLatin1String("        } \n");
        // follows the pop-up while there is one; the handler form is the
        // one Qt 5.15 takes without warnings
        s += QLatin1String("        Connections { \n");
        s += QLatin1String("            target: popuparea.children.length > 0 ? popuparea.children[0] : null; \n");
        s += QLatin1String("            ignoreUnknownSignals: true; \n");
        s += QLatin1String("            function onClose() { \n");
        s += QLatin1String("                popuparea.children[0].state=\"STOP\"; \n");
        s += QLatin1String("                popuparea.children[0].destroy(); \n");
        // an empty list: a text here would throw before the videos resume
        s += QLatin1String("                popuparea.children=[]; \n");
        // The counterpart of the pauseAllVideos call in clickPiece.
        s += QStringLiteral("                rooti%1.resumeAllVideos(); \n").arg(inst);
        s += QLatin1String("            } \n");
        s += QLatin1String("        } \n");
    }
    s += QLatin1String("    } \n");
    // Also written for still documents, where both functions are empty because only live zones
    // register players.
    s += QLatin1String("    function pauseAllVideos() { \n");
    for (const QString &p : qAsConst(g.players))
        s += QStringLiteral("        %1.pause(); \n").arg(p);
    s += QLatin1String("    } \n");
    s += QLatin1String("    function resumeAllVideos() { \n");
    for (const QString &p : qAsConst(g.players))
        s += QStringLiteral("        %1.play(); \n").arg(p);
    s += QLatin1String("    } \n");
    if (live) {
        // The timer runs once per start and doesn't start by itself: START or startCountdown()
        // sets it off. cancelCountdown() only stops it and leaves timeoutEnabled as it is, so a
        // video's end can still close the document.
        s += QStringLiteral("    Timer { \n        id: timer; \n        interval: rooti%1.timeoutTimer; \n        repeat: false; \n"
                            "        running: false; \n        onTriggered: { \n            if (rooti%1.timeoutEnabled) { \n"
                            "                rooti%1.state=\"STOP\"; \n                rooti%1.close();  \n            } \n"
                            "        } \n    } \n"
                            "    function startCountdown() { rooti%1.timeoutEnabled=true; timer.restart(); "
                            "console.log('content interval:'+timer.interval); } \n"
                            "    function cancelCountdown() { timer.stop(); } \n")
                 .arg(inst);
        s += QStringLiteral("    states: [ \n        State { \n            name: \"START\"; \n            StateChangeScript { \n"
                            "                script: { \n");
        // With a video it is the end of the playback that closes the document, so START sets the
        // timer off only when there is no player.
        if (g.players.isEmpty())
            s += QLatin1String("                    timer.restart(); \n");
        s += QStringLiteral("                    rooti%1.visible=true; \n                } \n            } \n        }, \n"
                            "        State { \n            name: \"STOP\"; \n            StateChangeScript { \n"
                            "                script: {  \n")
                 .arg(inst);
        for (const QString &p : qAsConst(g.players))
            s += QStringLiteral("                    %1.stop();  \n").arg(p);
        s += QStringLiteral("                    timer.stop(); \n                    rooti%1.visible=false; \n"
                            "                } \n            } \n        } \n    ] \n")
                 .arg(inst);
    }
    s += QLatin1String("}");

    // The text can hold addresses from the template, so it goes through redactedText before
    // logging.
    qDebug().noquote() << LogSafe::redactedText(s);
    return s;
}
