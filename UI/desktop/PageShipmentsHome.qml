import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Incoming and outgoing shipments of the current location on two tabs.
ColumnLayout {
    id: root
    property string pagetitle: "Shipments"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function goHome() {
        var home = stackView.find(function(item) { return item.objectName === "PageHomeScreen" })
        if (home)
            stackView.pop(home)
    }

    function openShipment(direction, shipment_id) {
        stackView.push({ item: Qt.resolvedUrl("PageShipmentDetails.qml"),
                         properties: { direction: direction, shipment_id: shipment_id } })
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: headerrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: headerrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: root.goHome()
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Goods Inbound"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "newbutton"
                text: "New Goods Received"
                // a received shipment starts as delivered, as on the goods-in list
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                                            properties: { direction: ShipmentModel.Inbound, shipment_id: 0,
                                                          shipmentstatus_id: 4 } })
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    TabView {
        id: tabs
        objectName: "tabs"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 10

        Tab {
            title: "Incoming"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                ShipmentsModel {
                    id: shipmentsinmodel
                    objectName: "shipmentsinmodel"
                    location_id: appsettings.location_id
                    direction: ShipmentsModel.Inbound
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: searchinbox
                        objectName: "searchinbox"
                        Layout.fillWidth: true
                        placeholderText: "Find Shipment..."
                        onTextChanged: shipmentsinmodel.search(text)
                    }
                    Button {
                        text: "Clear"
                        onClicked: searchinbox.text = ""
                    }
                }
                TableView {
                    id: tableincoming
                    objectName: "tableincoming"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: shipmentsinmodel
                    onActivated: root.openShipment(ShipmentModel.Inbound, shipmentsinmodel.getShipmentID(currentRow))
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
                    }
                    TableViewColumn { title: "Reference"; role: "title"; width: tableincoming.width / tableincoming.columnCount }
                    TableViewColumn { title: "Sender"; role: "sendertitle"; width: tableincoming.width / tableincoming.columnCount }
                    TableViewColumn { title: "Sent"; role: "date_sent"; width: tableincoming.width / tableincoming.columnCount
                        delegate: ElementLocalDateDelegate {} }
                    TableViewColumn { title: "Recipient"; role: "recipienttitle"; width: tableincoming.width / tableincoming.columnCount }
                    TableViewColumn { title: "Received"; role: "date_received"; width: tableincoming.width / tableincoming.columnCount
                        delegate: ElementLocalDateDelegate {} }
                    TableViewColumn { title: "Status"; role: "shipmentstatus"; width: tableincoming.width / tableincoming.columnCount }
                }
            }
        }

        Tab {
            title: "Outgoing"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                ShipmentsModel {
                    id: shipmentsoutmodel
                    objectName: "shipmentsoutmodel"
                    location_id: appsettings.location_id
                    direction: ShipmentsModel.Outbound
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: searchoutbox
                        objectName: "searchoutbox"
                        Layout.fillWidth: true
                        placeholderText: "Find Shipment..."
                        onTextChanged: shipmentsoutmodel.search(text)
                    }
                    Button {
                        text: "Clear"
                        onClicked: searchoutbox.text = ""
                    }
                }
                TableView {
                    id: tableoutgoing
                    objectName: "tableoutgoing"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: shipmentsoutmodel
                    onActivated: root.openShipment(ShipmentModel.Outbound, shipmentsoutmodel.getShipmentID(currentRow))
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
                    }
                    TableViewColumn { title: "Reference"; role: "title"; width: tableoutgoing.width / tableoutgoing.columnCount }
                    TableViewColumn { title: "Sender"; role: "sendertitle"; width: tableoutgoing.width / tableoutgoing.columnCount }
                    TableViewColumn { title: "Sent"; role: "date_sent"; width: tableoutgoing.width / tableoutgoing.columnCount
                        delegate: ElementLocalDateDelegate {} }
                    TableViewColumn { title: "Recipient"; role: "recipienttitle"; width: tableoutgoing.width / tableoutgoing.columnCount }
                    TableViewColumn { title: "Received"; role: "date_received"; width: tableoutgoing.width / tableoutgoing.columnCount
                        delegate: ElementLocalDateDelegate {} }
                    TableViewColumn { title: "Status"; role: "shipmentstatus"; width: tableoutgoing.width / tableoutgoing.columnCount }
                }
            }
        }
    }
}
