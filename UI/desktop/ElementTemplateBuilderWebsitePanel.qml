import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The website panel: the address a website zone shows, stored as typed.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "websitedetails"
    visible: isZone("website")

    onZoneChosen: {
        var z = zone()
        show(websiteurl, "text", isZone("website") && z.url !== undefined && z.url !== null ? String(z.url) : "")
    }

    Text { text: qsTr("Website URL:"); Layout.fillWidth: true }
    TextField {
        id: websiteurl
        objectName: "websiteurl"
        Layout.fillWidth: true
        onTextChanged: {
            if (!panel.canWrite("website") || panel.stored("url") === text)
                return
            var item = panel.boardItem()
            if (item)
                item.url = text
            panel.write("url", text)
        }
    }
}
