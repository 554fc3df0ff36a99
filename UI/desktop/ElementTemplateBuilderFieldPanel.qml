import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1

// A product field zone's panel: which field of its list (a product field
// model with `indexOf` and `getField`) the zone shows under `fieldKey`.
ColumnLayout {
    id: panel
    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property string zoneType: ""
    property string fieldKey: ""
    property string label: ""
    property string boxName: ""
    property QtObject fieldsModel: null
    property alias fieldbox: fieldbox

    Layout.preferredWidth: typeof zonedetails !== "undefined" && zonedetails ? zonedetails.width : 270
    visible: builder !== null && zoneType !== "" && builder.validZone(zoneType)

    Text { text: panel.label; Layout.fillWidth: true }
    ComboBox {
        id: fieldbox
        objectName: panel.boxName
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: panel.fieldsModel
        textRole: "title"
        onCurrentIndexChanged: {
            var b = panel.builder
            if (b === null || b.selecting || currentIndex < 0 || panel.fieldsModel === null || !b.validZone(panel.zoneType))
                return
            var f = panel.fieldsModel.getField(currentIndex)
            if (f === "" || f === b.activeMap()[panel.fieldKey])
                return
            var item = b.boardItem()
            if (!item || item[panel.fieldKey] === undefined)
                return
            item[panel.fieldKey] = f
            b.updateZoneValue(b.activeZone, panel.fieldKey, panel.fieldsModel.getField(currentIndex))
        }
    }
}
