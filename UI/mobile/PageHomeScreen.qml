import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared
import "Rights.js" as Rights

Image {
    id: root
    width: approot.width
    height: approot.height
    source: "qrc:/images/background.jpg"
    fillMode: Image.PreserveAspectCrop
    smooth: true

    property real scalingfactor: width / 640
    readonly property bool readerAvailable: appsettings.debugmode || reader.connected !== 0
    readonly property real tilesize: (pane.width - 40 * scalingfactor) / 3

    function refresh() {
        alertmanager.update()
    }

    function allowed(page) {
        return Rights.mayOpen(appsettings, page)
    }

    // Opens a tile's page when the user's rights allow it.
    function open(page, action) {
        if (!allowed(page)) {
            alert.message = Rights.denied
            return
        }
        action()
    }

    LocationModel {
        id: locationmodel
        location_id: appsettings.location_id
    }

    Connections {
        target: appsettings
        function onIsSyncingChanged() {
            if (!appsettings.isSyncing)
                loading.message = ""
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {}
    }

    Text {
        objectName: "syncedlabel"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 3
        color: "white"
        text: "Synced: " + Shared.syncedText(appsettings.lastSynced)
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
        color: "white"
        text: "v" + appsettings.currentversion
    }

    Flickable {
        anchors.fill: parent
        contentHeight: pane.implicitHeight
        flickableDirection: Flickable.AutoFlickIfNeeded
        ScrollIndicator.vertical: ScrollIndicator {}

        Pane {
            id: pane
            objectName: "pane"
            background: Item {}
            anchors.horizontalCenter: parent.horizontalCenter
            width: approot.width > approot.height ? approot.width * 0.33 : approot.width - 20 * root.scalingfactor

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10 * root.scalingfactor

                GridLayout {
                    id: menugrid
                    objectName: "menugrid"
                    columns: 3
                    rowSpacing: 10 * root.scalingfactor
                    columnSpacing: 10 * root.scalingfactor

                    MenuButton {
                        objectName: "tileProducts"
                        text: "Products & Tagging"
                        image: "qrc:/images/button_tagging.png"
                        enabled: root.allowed("PageProductsHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PageProductsHome.qml", function () {
                            stackView.push({ item: Qt.resolvedUrl("PageProductsHome.qml"),
                                             properties: { objectName: "PageTaggingHome" } })
                        })
                    }
                    MenuButton {
                        objectName: "tileGoodsIn"
                        text: "Goods Inbound"
                        image: "qrc:/images/button_goodsin.png"
                        enabled: root.allowed("PageGoodsInboundHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PageGoodsInboundHome.qml", function () {
                            approot.loadSection("PageGoodsInboundHome.qml")
                        })
                        ElementIconAlert { alerts: alertmanager.alertsgoodsin }
                    }
                    MenuButton {
                        objectName: "tileGoodsOut"
                        text: "Goods Outbound"
                        image: "qrc:/images/button_goodsout.png"
                        enabled: root.allowed("PageGoodsOutboundHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PageGoodsOutboundHome.qml", function () {
                            approot.loadSection("PageGoodsOutboundHome.qml")
                        })
                        ElementIconAlert { alerts: alertmanager.alertsgoodsout }
                    }
                    MenuButton {
                        objectName: "tileLocations"
                        text: "Location Stock Manager"
                        image: "qrc:/images/button_locations.png"
                        enabled: root.allowed("PageLocationsHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PageLocationsHome.qml", function () {
                            approot.loadSection("PageLocationsHome.qml")
                        })
                    }
                    MenuButton {
                        objectName: "tilePlanogram"
                        text: "Floor Planogram"
                        image: "qrc:/images/button_planogram.png"
                        enabled: root.allowed("PagePlanogramHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PagePlanogramHome.qml", function () {
                            stackView.cleanPush({ item: Qt.resolvedUrl("PagePlanogramHome.qml"),
                                                  properties: { objectName: "PagePlanogramHome" } })
                        })
                    }
                    MenuButton {
                        objectName: "tileStockCheck"
                        text: "Run Stock Check"
                        image: "qrc:/images/button_stockcheck.png"
                        enabled: root.allowed("PageStockInventoryHome.qml")
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open("PageStockInventoryHome.qml", function () {
                            console.log("PageStockInventoryHome: " + appsettings.location_id)
                            stackView.push({ item: Qt.resolvedUrl("PageStockInventoryHome.qml"),
                                             properties: { location_id: appsettings.location_id,
                                                           objectName: "PageStockInventoryHome" } })
                        })
                        ElementIconAlert { alerts: alertmanager.alertsstockchecks }
                    }
                    MenuButton {
                        objectName: "tileSales"
                        readonly property string page: appsettings.salesmode === "Sales" ? "PageOrdersHome.qml" : "FormOrder.qml"
                        text: "Sales & Untagging"
                        image: "qrc:/images/button_untagging.png"
                        enabled: root.allowed(page)
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: root.open(page, function () {
                            stackView.push({ item: Qt.resolvedUrl(page),
                                             properties: { objectName: page.replace(".qml", "") } })
                        })
                    }
                    MenuButton {
                        objectName: "tileSync"
                        text: "Sync To Cloud"
                        image: "qrc:/images/button_sync.png"
                        enabled: appsettings.isOnline
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        onClicked: {
                            loading.message = "Performing Sync"
                            appsettings.postMessage("sync")
                        }
                    }
                    MenuButton {
                        id: quickbutton
                        objectName: "quickbutton"
                        text: "Quick Scan"
                        width: root.tilesize; height: width
                        Layout.preferredWidth: width; Layout.preferredHeight: height
                        background: Rectangle {
                            implicitWidth: 100
                            implicitHeight: 40
                            opacity: root.readerAvailable ? 1 : 0.5
                            radius: quickbutton.width / 150 * 10
                            border.width: 1
                            border.color: quickbutton.down ? Style.gradientStartColor : Style.gradientEndColor
                            gradient: Gradient {
                                GradientStop { position: 0; color: root.readerAvailable ? Style.gradientStartColor : "#999999" }
                                GradientStop { position: 1; color: root.readerAvailable ? Style.gradientEndColor : "#999999" }
                            }
                            Image {
                                anchors.fill: parent
                                source: "qrc:/images/button_search.png"
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                opacity: quickbutton.down ? 0.5 : 1
                            }
                        }
                        onClicked: {
                            if (root.readerAvailable)
                                stackView.push({ item: Qt.resolvedUrl("PageQuickScan.qml"),
                                                 properties: { objectName: "PageQuickScan" } })
                            else
                                alert.message = "No RFID reader connected. <br /><br />To access this function please connect a Bluetooth RFID reader to this device using the iOS Settings application."
                        }
                    }
                }

                Rectangle {
                    width: menugrid.width
                    height: 50
                    radius: 10
                    color: "white"
                    border.width: 1
                    border.color: Style.primaryColor
                    anchors.horizontalCenter: parent.horizontalCenter
                    Text {
                        objectName: "locationtext"
                        anchors.centerIn: parent
                        textFormat: Text.RichText
                        text: "Current Location: <b>" + locationmodel.title + "</b>"
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
