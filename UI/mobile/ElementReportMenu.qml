import QtQuick 2.0
import "."

// A reports menu: the "Reports" heading over a column of tiles. A tile opens
// its page with the report range, and where it asks for them the report
// locations, that the settings hold at the moment of the press.
Rectangle {
    id: root
    // [{ text, page, locations }]
    property var tiles: []

    width: typeof approot !== "undefined" ? approot.width : 400
    height: typeof approot !== "undefined" ? approot.height : 600

    // Pushes a tile's page; false when the user may not read reports.
    function open(tile) {
        if (typeof appsettings === "undefined" || !appsettings.secureAccess("permissions/reports", "read")) {
            denied.visible = true
            return false
        }
        denied.visible = false
        var properties = {
            startDate: appsettings.reportstart,
            endDate: appsettings.reportend,
            objectName: tile.page.replace(/\.qml$/, "")
        }
        if (tile.locations) {
            properties.location_id1 = appsettings.reportlocation1
            properties.location_id2 = appsettings.reportlocation2
        }
        stackView.push({ item: Qt.resolvedUrl(tile.page), properties: properties })
        return true
    }

    ListTitle {
        id: listtitle
        text: "Reports"
    }

    Item {
        id: formfields
        z: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: listtitle.bottom
        anchors.margins: 10
        height: menucolumn.height + menucolumn.anchors.topMargin

        Item {
            z: 10
            width: parent.width
            height: parent.height
            anchors.left: parent.left
            anchors.top: parent.top

            Column {
                id: menucolumn
                width: parent.width
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.topMargin: 5

                Repeater {
                    model: root.tiles
                    FieldContent {
                        id: tile
                        objectName: "tile" + modelData.page.replace(/\.qml$/, "")
                        fieldname: modelData.text
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: tile.state = "HOVERED"
                            onExited: tile.state = "NORMAL"
                            onClicked: root.open(modelData)
                        }
                    }
                }
                Text {
                    id: denied
                    objectName: "denied"
                    visible: false
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: "#e41e25"
                    text: "You do not have permission to access this section."
                }
            }
        }
    }
}
