import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// The stock checks of a location, newest first, and the start of a new one.
Rectangle {
    id: root
    property string pagetitle: "Stock Check"
    property bool alertstatus: true
    property alias location_id: stockinventoriesmodel.location_id
    readonly property string noreader: "No RFID reader connected. <br /><br />To access this function please connect a Bluetooth RFID reader to this device using the iOS Settings application."

    width: approot.width
    height: approot.height

    function refresh() {
        console.log("Refreshing PageStockInventoryHome")
        stockinventoriesmodel.refresh()
        console.log("Refresh complete")
    }

    // Opens the creation step when a reader (or debug mode) allows it.
    function openCreation() {
        if (appsettings.debugmode || reader.connected) {
            stackView.push({ item: Qt.resolvedUrl("ElementCreateStockConnectionPage.qml"),
                             properties: { objectName: "ElementCreateStockConnectionPage" } })
        } else {
            console.log("Pre alert note")
            alert.message = noreader
            console.log("Should be displaying popup!")
        }
    }

    function newScan() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = qsTr("You do not have permission to create stock checks.")
            return
        }
        if (appsettings.stockAtLocation() > 500 && !appsettings.warehousemode) {
            suggestwarehousemodePopup.open()
            return
        }
        openCreation()
    }

    StockInventoriesModel { id: stockinventoriesmodel }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        model: stockinventoriesmodel
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()
        header: Column {
            width: listview.width
            TopArea {
                height: grid.implicitHeight + 40
                Column {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    Button {
                        objectName: "newscanbutton"
                        width: parent.width
                        text: "New Scan"
                        enabled: appsettings.debugmode || reader.connected
                        onClicked: root.newScan()
                    }
                    Rectangle {
                        id: alerts
                        objectName: "alerts"
                        width: parent.width
                        height: alertcol.height + 20
                        color: "#fcf8e3"
                        border.color: "#8a6d3b"
                        visible: root.alertstatus && alertmanager.alertsstockchecks != 0
                        Column {
                            id: alertcol
                            x: 10; y: 10
                            width: parent.width - 20
                            Text { text: "Suggested Actions"; font.bold: true; color: "#8a6d3b"; width: parent.width; wrapMode: Text.WordWrap }
                            Text {
                                objectName: "neverchecked"
                                width: parent.width; wrapMode: Text.WordWrap; color: "#8a6d3b"
                                visible: alertmanager.stockcheckdays === -1
                                text: "You have not performed a stock check before"
                            }
                            Text {
                                objectName: "overdue"
                                width: parent.width; wrapMode: Text.WordWrap; color: "#8a6d3b"
                                visible: alertmanager.stockcheckdays > alertmanager.stockchecklimit
                                text: "You have not performed a stock check in over " + alertmanager.stockchecklimit
                                      + " days (last scan was " + alertmanager.stockcheckdays + " days ago)"
                            }
                        }
                        Rectangle {
                            anchors.top: parent.top
                            anchors.right: parent.right
                            width: closetext.width + 10
                            height: closetext.height + 6
                            color: "#8a6d3b"
                            Text { id: closetext; anchors.centerIn: parent; color: "white"; text: qsTr("Close") }
                            MouseArea { anchors.fill: parent; onClicked: alerts.visible = false }
                        }
                    }
                }
            }
            ListTitle {
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                text: "Previous Inventory Reports"
                fontpixelsize: appstyle.fontpixelsize * 0.6
                Button {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height - 10
                    font.pixelSize: 10
                    text: "Search / Filter"
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }
        delegate: Item {
            width: listview.width
            height: row.height
            DelegateStockInventory {
                id: row
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                createddatetext: model.created
                modetext: model.area_id != 0 ? "Planogram Area" : "Complete Store"
                statustext: model.statuslabel
                onClicked: stackView.push({ item: Qt.resolvedUrl("PageStockInventoryOverview.qml"),
                                            properties: { objectName: "PageStockInventoryOverview",
                                                          stockinventory_id: model.stockinventory_id } })
            }
        }
    }

    Button {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Drawer {
        id: viewsettingsdrawer
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageStockInventoryHome"
                    ? Qt.styleHints.startDragDistance : 0
        Column {
            width: parent.width
            Label { width: parent.width; padding: 10; text: "Stock Check List Options"; font.pixelSize: 10; font.bold: true
                    color: Style.primaryTextColor; background: Rectangle { color: Style.primaryColor } }
            CheckBox {
                text: "Show Completed Scans"; font.pixelSize: 10
                checked: stockinventoriesmodel.showcomplete
                onCheckedChanged: if (checked !== stockinventoriesmodel.showcomplete) stockinventoriesmodel.showcomplete = checked
            }
            CheckBox {
                text: "Show Incomplete Scans"; font.pixelSize: 10
                checked: stockinventoriesmodel.showincomplete
                onCheckedChanged: if (checked !== stockinventoriesmodel.showincomplete) stockinventoriesmodel.showincomplete = checked
            }
            Label { width: parent.width; padding: 10; text: "Stock Check Alert Options"; font.pixelSize: 10; font.bold: true
                    color: Style.primaryTextColor; background: Rectangle { color: Style.primaryColor } }
            CheckBox {
                text: "Show Suggested Actions"; font.pixelSize: 10
                checked: root.alertstatus
                onCheckedChanged: if (checked !== root.alertstatus) root.alertstatus = checked
            }
        }
    }

    Popup {
        id: suggestwarehousemodePopup
        objectName: "suggestwarehousemodePopup"
        modal: true
        focus: true
        width: root.width * 0.9
        x: (root.width - width) / 2
        y: root.height / 6
        Column {
            spacing: 20
            Label { text: "Enable Warehouse Mode"; font.bold: true }
            Text {
                width: root.width * 0.9 - 40
                wrapMode: Text.WordWrap
                textFormat: Text.RichText
                text: "We notice your expected stock count is over 500 products, but you don't currently have warehouse mode enabled. <br /><br />Warehouse mode simplifies to scan page to only show a total count of scanned products rather than the entire list to optomise for speed, it also has the server perform the bulk of the data processing rather than your device. Would you like to turn it on now?"
            }
            Row {
                spacing: 10
                Button {
                    objectName: "suggestno"
                    width: (root.width * 0.9 - 50) / 2
                    text: "No"
                    onClicked: { root.openCreation(); suggestwarehousemodePopup.close() }
                }
                Button {
                    objectName: "suggestyes"
                    width: (root.width * 0.9 - 50) / 2
                    text: "Yes"
                    onClicked: {
                        appsettings.warehousemode = true
                        appsettings.save()
                        root.openCreation()
                        suggestwarehousemodePopup.close()
                    }
                }
            }
        }
    }

    PageAlert { id: alert; objectName: "alert" }

    Timer { interval: 50; running: true; onTriggered: listview.positionViewAtBeginning() }
}
