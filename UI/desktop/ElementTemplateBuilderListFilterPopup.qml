import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The product filter of a "Filtered Products" list zone, edited in the
// product filter panel. It opens on the active zone's filter and "OK"
// stores the criteria into that zone.
FormTemplateBuilderContentOverlay {
    id: popup
    objectName: "listfilterpopup"

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    readonly property var filter: typeof productfilter !== "undefined" ? productfilter : null

    function open() {
        var z = builder ? builder.activeMap() : null
        if (filter) {
            var f = z && z.type === "productlist" ? z.productfilter : null
            if (f && typeof f === "object" && Object.keys(f).length > 0) {
                // read again even when the same text was read before
                filter.json = ""
                filter.json = JSON.stringify(f)
            } else
                filter.clear()
        }
        visible = true
    }

    function ok() {
        if (builder && filter && builder.validZone("productlist"))
            builder.updateZoneValue(builder.activeZone, "productfilter", filter.filtermap)
        visible = false
    }

    Rectangle {
        anchors.centerIn: parent
        width: 650
        height: listfilterpopupcol.height + 60 + okbutton.height
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            Item {
                id: listfilterpopupcol
                Layout.preferredWidth: 610
                Layout.preferredHeight: 400
                height: 400
                ScrollView {
                    anchors.fill: parent
                    ElementProductFilter {
                        objectName: "listfilter"
                        width: 590
                        height: 400
                        model: popup.filter
                    }
                }
            }
            Button {
                id: okbutton
                objectName: "filterok"
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: popup.ok()
            }
        }
    }
}
