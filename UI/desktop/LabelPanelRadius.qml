import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Rounded corners of image, product-image and rectangle zones.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    readonly property var types: ["image", "prodimage", "rectangle"]
    Text { text: "Radius:" }
    TextField {
        objectName: "radiusfield"
        Layout.fillWidth: true
        text: {
            var z = valid(panel.types) ? templatebuildermodel.activeMap() : null
            return z && z.radius !== undefined ? String(z.radius) : ""
        }
        onTextChanged: {
            if (!valid(panel.types))
                return
            var index = templatebuildermodel.activeZone
            var z = templatebuildermodel.activeMap()
            var r = Rules.radius(text, z.width)
            if (r === null)
                return
            templatebuildermodel.updateZoneValue(index, "radius", r)
            if (interfaceBoard.children[index])
                interfaceBoard.children[index].radius = r
            if (previewRect.children[index])
                previewRect.children[index].radius = r
        }
    }
}
