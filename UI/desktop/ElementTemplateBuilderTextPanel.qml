import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1

// The text zone's panel: the text itself.
ColumnLayout {
    id: panel
    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias textcontent: textcontent

    Layout.preferredWidth: typeof zonedetails !== "undefined" && zonedetails ? zonedetails.width : 270
    visible: builder !== null && builder.validZone("text")

    // Shows the zone's text; called while the zone is being selected.
    function loadActiveZone(zone) {
        textcontent.text = zone && zone.type === "text" && zone.text !== undefined && zone.text !== null ? String(zone.text) : ""
    }

    Text { text: qsTr("Text Content:"); Layout.fillWidth: true }
    TextArea {
        id: textcontent
        objectName: "textcontent"
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        onTextChanged: {
            var b = panel.builder
            if (b === null || b.selecting || !b.validZone("text"))
                return
            var item = b.boardItem()
            if (!item || item.text === undefined)
                return
            item.text = text
            if (b.activeMap().text !== text)
                b.updateZoneValue(b.activeZone, "text", text)
        }
    }
}
