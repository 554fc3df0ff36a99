import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."

// The text of a fixed-text zone.
ColumnLayout {
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    Text { text: "Text Content:" }
    TextArea {
        objectName: "textcontent"
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        text: {
            var z = valid("text") ? templatebuildermodel.activeMap() : null
            return z && z.text !== undefined ? String(z.text) : ""
        }
        onTextChanged: {
            if (!valid("text"))
                return
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                item.text = text
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "text", text)
        }
    }
}
