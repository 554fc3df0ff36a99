import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."

// The address of a website zone.
ColumnLayout {
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    Text { text: "Website URL:" }
    TextField {
        objectName: "websiteurl"
        Layout.fillWidth: true
        text: {
            var z = valid("website") ? templatebuildermodel.activeMap() : null
            return z && z.url !== undefined ? String(z.url) : ""
        }
        onTextChanged: {
            if (!valid("website"))
                return
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                item.url = text
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "url", text)
        }
    }
}
