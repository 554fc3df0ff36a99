import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The shipments coming into the current location.
ColumnLayout {
    id: root
    property string pagetitle: "Goods Inbound"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function refresh() {
        shipmentsmodel.reset()
    }

    function goHome() {
        var home = stackView.find(function(item) { return item.objectName === "PageHomeScreen" })
        if (home)
            stackView.pop(home)
    }

    function newShipment() {
        stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                         properties: { direction: ShipmentModel.Inbound, shipment_id: 0, shipmentstatus_id: 4 } })
    }

    function openRow(row) {
        if (row < 0)
            return
        stackView.push({ item: Qt.resolvedUrl("PageShipmentDetails.qml"),
                         properties: { direction: ShipmentModel.Inbound,
                                       shipment_id: shipmentsmodel.getShipmentID(row) } })
    }

    ShipmentsModel {
        id: shipmentsmodel
        objectName: "shipmentsmodel"
        location_id: appsettings.location_id
        direction: ShipmentsModel.Inbound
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
                onClicked: root.newShipment()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        RowLayout {
            id: searchrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 5
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: "Find Shipment..."
                onTextChanged: shipmentsmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: "Clear"
                onClicked: searchbox.text = ""
            }
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: shipmentsmodel
        onActivated: root.openRow(row)

        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }

        TableViewColumn { title: "Reference"; role: "title"; width: pagetable.width / pagetable.columnCount }
        TableViewColumn {
            title: "Sent"; role: "date_sent"; width: pagetable.width / pagetable.columnCount
            delegate: ElementLocalDateDelegate {}
        }
        TableViewColumn { title: "Sender"; role: "sendertitle"; width: pagetable.width / pagetable.columnCount }
        TableViewColumn { title: "Products"; role: "totalproducts"; width: pagetable.width / pagetable.columnCount }
        TableViewColumn { title: "Status"; role: "shipmentstatus"; width: pagetable.width / pagetable.columnCount }
    }
}
