import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."

// The address of a website zone.
ColumnLayout {
    Text { text: "Website URL:" }
    TextField {
        objectName: "websiteurl"
        Layout.fillWidth: true
        text: {
            var z = templatebuildermodel.validZone("website") ? templatebuildermodel.activeMap() : null
            return z && z.url !== undefined ? String(z.url) : ""
        }
        onTextChanged: {
            if (!templatebuildermodel.validZone("website"))
                return
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                item.url = text
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "url", text)
        }
    }
}
