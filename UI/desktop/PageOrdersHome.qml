import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The sales of the current location.
ColumnLayout {
    id: root
    property string pagetitle: "Orders"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function refresh() {
        ordersmodel.reset()
    }

    function openRow(row) {
        if (row < 0)
            return
        stackView.push({ item: Qt.resolvedUrl("PageOrderDetails.qml"),
                         properties: { order_id: ordersmodel.getOrderID(row) } })
    }

    OrdersModel {
        id: ordersmodel
        objectName: "ordersmodel"
        location_id: appsettings.location_id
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
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Orders"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "neworderbutton"
                text: "New Order"
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormOrder.qml"), properties: { order_id: 0 } })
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
                placeholderText: "Find Order..."
                onTextChanged: ordersmodel.search(text)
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
        Layout.margins: 10
        model: ordersmodel
        onActivated: root.openRow(currentRow)
        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }
        TableViewColumn { title: "Sale Date"; role: "saledate"; width: pagetable.width / pagetable.columnCount }
        TableViewColumn { title: "Customer"; role: "customer"; width: pagetable.width / pagetable.columnCount }
        TableViewColumn { title: "Products"; role: "totalproducts"; width: pagetable.width / pagetable.columnCount }
    }
}
