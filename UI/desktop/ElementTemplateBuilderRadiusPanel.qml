import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "TemplateRules.js" as Rules
import "."

// The radius panel: the corner radius of an image, product image or
// rectangle zone, at most half the zone's width. Each zone shows and keeps
// its own radius.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "radiusdetails"
    readonly property var types: ["image", "prodimage", "rectangle"]
    visible: isZone(types)

    onZoneChosen: {
        var r = isZone(types) ? stored("radius") : undefined
        show(radiusfield, "text", r === undefined || r === null ? "" : String(r))
    }

    Text { text: qsTr("Radius:"); Layout.fillWidth: true }
    TextField {
        id: radiusfield
        objectName: "radiusfield"
        Layout.fillWidth: true
        onTextChanged: {
            if (!panel.canWrite(panel.types))
                return
            // text with no number keeps the zone's radius
            var r = Rules.radius(text, panel.stored("width"))
            if (r === null)
                return
            if (panel.stored("radius") !== r)
                panel.write("radius", r)
            var item = panel.boardItem()
            if (item)
                item.radius = r
            var small = panel.builder.smallItem()
            if (small)
                small.radius = r
        }
    }
}
