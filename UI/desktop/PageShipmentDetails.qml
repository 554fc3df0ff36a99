import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "FileNames.js" as FileNames

// One shipment: its fields, its status steps, its products and history,
// with the next status step, cancel, delete, labels, export and edit.
ShipmentModel {
    id: shipmentmodel

    // The record can go while the page is open (a sync, another page's save).
    RowWatch {
        id: removal
        objectName: "removalwatch"
        table: "shipments"
        keyColumn: "shipment_id"
        key: shipmentmodel.shipment_id
    }
    Rectangle {
        objectName: "removednotice"
        visible: removal.removed
        z: 100
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: removedtext.implicitHeight + 16
        color: "#fff3cd"
        Text {
            id: removedtext
            objectName: "removedtext"
            anchors.centerIn: parent
            width: parent.width - 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: removal.notice
        }
    }

    property string pagetitle: "Shipment"

    readonly property string rightsection: direction === ShipmentModel.Outbound ? "permissions/goodsout"
                                                                                : "permissions/goodsin"
    readonly property bool maywrite: appsettings.secureAccess(rightsection, "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function refresh() {
        load(shipment_id)
    }

    function longDate(date) {
        if (!date || isNaN(date.getTime()))
            return ""
        return date.toLocaleString(Qt.locale(), Locale.LongFormat)
    }

    function mayChange() {
        if (appsettings.secureAccess(rightsection, "write"))
            return true
        alert.message = "You do not have permission to change this shipment"
        return false
    }

    function setStatus(status) {
        if (!mayChange())
            return
        shipmentstatus_id = status
        save()
    }

    function deleteShipment() {
        if (!mayChange())
            return
        cancel()
    }

    function goHome() {
        var home = stackView.find(function(item) { return item.objectName === "PageHomeScreen" })
        if (home)
            stackView.pop(home)
    }

    // The proposed name of the CSV export.
    function exportName() {
        return "Shipment_" + FileNames.safeFileText(title) + ".csv"
    }

    function printTags() {
        if (typeof printer !== "undefined" && printer !== null) {
            // the queue holds this shipment's products whatever it held before
            printer.queuedproducts.clearQuantities()
            printer.queuedproducts.load(quantity_id)
        }
        stackView.push({ item: Qt.resolvedUrl("PageBatchPrint.qml"),
                         properties: { autoload: true, quantity_id: quantity_id } })
    }

    function editShipment() {
        if (!mayChange())
            return
        stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                         properties: { direction: direction, shipment_id: shipment_id } })
    }

    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        // a checked-in tag that did not arrive
        if (notice !== "")
            alert.message = notice
        if (deleted)
            stackView.cleanPop()
        else
            refresh()
    }
    // A refused change was not stored: show what is.
    onSaveFailed: {
        showLoading("")
        alert.message = message
        refresh()
    }

    ProductQuantityTableModel {
        id: shipmentquantities
        objectName: "shipmentquantities"
        quantity_id: shipmentmodel.quantity_id
        onQuantity_idChanged: load(quantity_id)
    }

    Component {
        id: textcolumn
        TableViewColumn { width: 100 }
    }
    Component {
        id: imagecolumn
        ElementImageColumn {}
    }

    // Columns from the table's own list, in its order.
    function addProductColumns(table) {
        var roles = shipmentquantities.roleList
        for (var i = 0; i < roles.length; ++i) {
            var c = roles[i].field === "imagesmall"
                    ? imagecolumn.createObject(table, { role: roles[i].field })
                    : textcolumn.createObject(table, { role: roles[i].field, title: roles[i].title })
            table.addColumn(c)
        }
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor

        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: shipmentmodel.goHome()
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Shipment"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "crumbtitle"; text: shipmentmodel.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                enabled: !removal.removed
                objectName: "packedbutton"
                text: "Mark Shipment As Packed"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id === 1
                onClicked: packedpopup.visible = true
            }
            Button {
                enabled: !removal.removed
                objectName: "shippedbutton"
                text: "Mark Shipment As Shipped"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id === 2
                onClicked: shipmentmodel.setStatus(3)
            }
            Button {
                enabled: !removal.removed
                objectName: "deliveredbutton"
                text: "Mark Shipment As Delivered"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id === 3
                onClicked: shipmentmodel.setStatus(4)
            }
            Button {
                enabled: !removal.removed
                objectName: "checkedinbutton"
                text: "Mark Shipment As Checked In"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id === 4
                onClicked: checkedinpopup.visible = true
            }
            Button {
                enabled: !removal.removed
                objectName: "cancelbutton"
                text: "Cancel Shipment"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id <= 3
                onClicked: cancelpopup.visible = true
            }
            Button {
                enabled: !removal.removed
                objectName: "deletebutton"
                text: "Delete Shipment"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id === 6
                onClicked: deletepopup.visible = true
            }
            Button {
                enabled: !removal.removed
                objectName: "printbutton"
                text: "Print Tags"
                visible: shipmentmodel.shipmentstatus_id !== 6
                onClicked: shipmentmodel.printTags()
            }
            Button {
                enabled: !removal.removed
                objectName: "exportbutton"
                text: "Export Shipment"
                visible: shipmentmodel.shipmentstatus_id !== 6
                onClicked: appsettings.saveAsCSV(shipmentmodel.quantities, shipmentmodel.exportName())
            }
            Button {
                enabled: !removal.removed
                objectName: "editbutton"
                text: "Edit Shipment"
                visible: shipmentmodel.maywrite && shipmentmodel.shipmentstatus_id !== 6
                onClicked: shipmentmodel.editShipment()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    RowLayout {
        id: formfields
        objectName: "formfields"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 10

        Column {
            id: leftblock
            Layout.preferredWidth: formfields.width * 0.35 - 10
            Layout.alignment: Qt.AlignTop
            FieldContent { objectName: "fieldreference"; fieldname: "Reference No."; fieldvalue: shipmentmodel.title }
            FieldContent {
                objectName: "fieldsender"
                fieldname: "Sender"
                fieldvalue: shipmentmodel.sendermodel ? shipmentmodel.sendermodel.title : ""
            }
            FieldContent { fieldname: "Date Sent"; fieldvalue: shipmentmodel.longDate(shipmentmodel.date_sent) }
            FieldContent {
                objectName: "fieldrecipient"
                fieldname: "Recipient"
                fieldvalue: shipmentmodel.recipientmodel ? shipmentmodel.recipientmodel.title : ""
            }
            FieldContent { fieldname: "Date Received"; fieldvalue: shipmentmodel.longDate(shipmentmodel.date_received) }
        }

        Column {
            id: middleblock
            Layout.preferredWidth: formfields.width * 0.35 - 10
            Layout.alignment: Qt.AlignTop
            FieldContent { objectName: "fieldstatus"; fieldname: "Status"; fieldvalue: shipmentmodel.shipmentstatus }
            FieldContent { fieldname: "Created"; fieldvalue: shipmentmodel.longDate(shipmentmodel.created) }
            FieldContent { fieldname: "Created By"; fieldvalue: shipmentmodel.createdby }
            FieldContent { fieldname: "Modified"; fieldvalue: shipmentmodel.longDate(shipmentmodel.modified) }
            FieldContent { fieldname: "Modified By"; fieldvalue: shipmentmodel.modifiedby }
        }

        Item { Layout.fillWidth: true }

        GridLayout {
            id: steps
            objectName: "steps"
            Layout.preferredWidth: formfields.width * 0.3 - 10
            Layout.alignment: Qt.AlignTop
            columns: 3
            columnSpacing: 15

            PageShipmentDetailsStep { objectName: "marker1"; number: 1; current: shipmentmodel.shipmentstatus_id }
            Text { text: "Packing" }
            Item { width: 5; height: 5 }

            PageShipmentDetailsStep { objectName: "marker2"; number: 2; current: shipmentmodel.shipmentstatus_id }
            Text { text: "Packed" }
            Text {
                objectName: "checkedoutnote"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "(Products removed from sender stock)"
                font.italic: true
                color: shipmentmodel.checkedout ? "green" : "black"
            }

            PageShipmentDetailsStep { objectName: "marker3"; number: 3; current: shipmentmodel.shipmentstatus_id }
            Text { text: "Shipping" }
            Item { width: 5; height: 5 }

            PageShipmentDetailsStep { objectName: "marker4"; number: 4; current: shipmentmodel.shipmentstatus_id }
            Text { text: "Delivered" }
            Item { width: 5; height: 5 }

            PageShipmentDetailsStep { objectName: "marker5"; number: 5; current: shipmentmodel.shipmentstatus_id }
            Text { text: "Checked In" }
            Text {
                objectName: "checkedinnote"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "(Products added to recipient stock)"
                font.italic: true
                color: shipmentmodel.checkedin ? "green" : "black"
            }
        }
    }

    TabView {
        id: tabs
        objectName: "tabs"
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Tab {
            title: "Shipment Products"
            Item {
                TableView {
                    id: shipmentproducttable
                    objectName: "shipmentproducttable"
                    anchors.fill: parent
                    anchors.margins: 10
                    model: shipmentquantities
                    Component.onCompleted: shipmentmodel.addProductColumns(shipmentproducttable)
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                }
            }
        }
        Tab {
            title: "Shipment History"
            Item {
                TableView {
                    objectName: "historytable"
                    anchors.fill: parent
                    anchors.margins: 10
                    model: shipmentmodel.history
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { title: "Date"; role: "created"; width: 200 }
                    TableViewColumn { title: "Status"; role: "shipmentstatus"; width: 100 }
                    TableViewColumn { title: "Notes"; role: "notes"; width: 500 }
                }
            }
        }
    }

    PageConfirmation {
        id: packedpopup
        objectName: "packedpopup"
        question: "This will remove these products from the sender locations stock"
        onConfirmed: { shipmentmodel.setStatus(2); visible = false }
    }
    PageConfirmation {
        id: checkedinpopup
        objectName: "checkedinpopup"
        question: "This will add these products to the recipient locations stock"
        onConfirmed: { shipmentmodel.setStatus(5); visible = false }
    }
    PageConfirmation {
        id: cancelpopup
        objectName: "cancelpopup"
        question: "This will cancel the shipment and return any moved stock back to the original sender locations stock"
        onConfirmed: { shipmentmodel.setStatus(6); visible = false }
    }
    PageConfirmation {
        id: deletepopup
        objectName: "deletepopup"
        question: "This will delete this shipment from the shipments list"
        onConfirmed: { shipmentmodel.deleteShipment(); visible = false }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
