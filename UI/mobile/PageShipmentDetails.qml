import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "ShipmentRights.js" as Rights

// One shipment with its data, history and products, and the steps that
// move it on from the current location.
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

    property string pagetitle: "Shipment Details"
    readonly property int here: typeof appsettings !== "undefined" ? appsettings.location_id : 0
    readonly property int status: shipmentstatus_id
    readonly property bool maywrite: Rights.mayWrite(appsettings, sender, recipient)

    width: approot.width
    height: approot.height

    function refresh() {
        shipmentmodel.load(shipmentmodel.shipment_id)
    }

    function changeStatus(status) {
        if (!Rights.mayWrite(appsettings, sender, recipient)) {
            alert.message = Rights.denied
            return
        }
        shipmentmodel.shipmentstatus_id = status
        shipmentmodel.save()
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        // a checked-in tag that did not arrive
        if (shipmentmodel.notice !== "")
            alert.message = shipmentmodel.notice
        if (shipmentmodel.deleted)
            stackView.cleanPop()
        else
            refresh()
    }
    onSaveFailed: {
        loading.message = ""
        // the stored status decides the buttons again
        refresh()
        alert.message = message
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: shipmentmodel.quantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.fill: parent
                    anchors.margins: 20
                    Button {
                        enabled: !removal.removed
                        objectName: "carrierbutton"
                        width: grid.width
                        text: "Enter Carrier Details"
                        visible: shipmentmodel.status <= 3 && shipmentmodel.maywrite
                        onClicked: stackView.push({ item: Qt.resolvedUrl("FormShipmentReference.qml"),
                                                    properties: { objectName: "FormShipmentReference",
                                                                  shipment_id: shipmentmodel.shipment_id } })
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "packedbutton"
                        width: grid.width
                        text: "Mark Shipment As Packed"
                        visible: shipmentmodel.status === 1 && shipmentmodel.sender === shipmentmodel.here
                                 && shipmentmodel.maywrite
                        onClicked: packedpopup.visible = true
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "shippedbutton"
                        width: grid.width
                        text: "Mark Shipment As Shipped"
                        visible: shipmentmodel.status === 2 && shipmentmodel.sender === shipmentmodel.here
                                 && shipmentmodel.maywrite
                        onClicked: shipmentmodel.changeStatus(3)
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "deliveredbutton"
                        width: grid.width
                        text: "Mark Shipment As Delivered"
                        visible: shipmentmodel.status === 3 && shipmentmodel.recipient === shipmentmodel.here
                                 && shipmentmodel.maywrite
                        onClicked: shipmentmodel.changeStatus(4)
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "checkedinbutton"
                        width: grid.width
                        text: "Mark Shipment As Checked In"
                        visible: shipmentmodel.status === 4 && shipmentmodel.recipient === shipmentmodel.here
                                 && shipmentmodel.maywrite
                        onClicked: checkedinpopup.visible = true
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "cancelbutton"
                        width: grid.width
                        text: "Cancel Shipment"
                        visible: shipmentmodel.status <= 3 && shipmentmodel.maywrite
                        onClicked: cancelpopup.visible = true
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "deletebutton"
                        width: grid.width
                        text: "Delete Shipment"
                        visible: shipmentmodel.status === 6 && shipmentmodel.maywrite
                        onClicked: deletepopup.visible = true
                    }
                    Button {
                        enabled: !removal.removed
                        objectName: "editbutton"
                        width: grid.width
                        text: "Edit Shipment"
                        visible: shipmentmodel.status === 1 && shipmentmodel.maywrite
                        onClicked: stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                                                    properties: { objectName: "FormShipment",
                                                                  shipment_id: shipmentmodel.shipment_id } })
                    }
                    Column {
                        width: grid.width
                        FieldContent { objectName: "field_reference"; width: parent.width; fieldname: "Reference No."; fieldvalue: shipmentmodel.title }
                        FieldContent { objectName: "field_carrier"; width: parent.width; fieldname: "Carrier"; fieldvalue: shipmentmodel.carrier }
                        FieldContent { objectName: "field_sender"; width: parent.width; fieldname: "Sender"; fieldvalue: shipmentmodel.sendermodel.title }
                        FieldContent { objectName: "field_recipient"; width: parent.width; fieldname: "Recipient"; fieldvalue: shipmentmodel.recipientmodel.title }
                        FieldContent { objectName: "field_total"; width: parent.width; fieldname: "Total Products"; fieldvalue: shipmentmodel.quantities.totalquantity }
                        FieldContent { objectName: "field_status"; width: parent.width; fieldname: "Status"; fieldvalue: shipmentmodel.shipmentstatus }
                        FieldContent { width: parent.width; fieldname: "Created"; fieldvalue: Qt.formatDateTime(shipmentmodel.created, Qt.SystemLocaleLongDate) }
                        FieldContent { width: parent.width; fieldname: "Created By"; fieldvalue: shipmentmodel.createdby }
                        FieldContent { width: parent.width; fieldname: "Modified"; fieldvalue: Qt.formatDateTime(shipmentmodel.modified, Qt.SystemLocaleLongDate) }
                        FieldContent { width: parent.width; fieldname: "Modified By"; fieldvalue: shipmentmodel.modifiedby }
                    }
                }
            }
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                ListTitle { text: "Shipment History" }
                Repeater {
                    objectName: "historyrows"
                    model: shipmentmodel.history
                    DelegateShipmentHistory {
                        status: model.shipmentstatus
                        timestamp: model.created
                    }
                }
                ListTitle { text: "Shipment Products" }
            }
        }

        delegate: Item {
            anchors.left: parent ? parent.left : undefined
            anchors.right: parent ? parent.right : undefined
            anchors.leftMargin: appstyle.padm
            anchors.rightMargin: appstyle.padm
            height: item.height
            ProductDelegateQuantity {
                id: item
                width: parent.width
                roleList: shipmentmodel.quantities.roleList
                imagesource: imagesmall
                quantitytext: quantity
            }
        }
    }

    Button {
        enabled: !removal.removed
        objectName: "backtotop"
        text: "Back to top"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: packedpopup
        objectName: "packedpopup"
        z: 3
        question: "Pressing yes will mark this shipment as packed, remove the items from the sender locations stock and mark them as 'in-transit'. Do you wish to proceed?"
        onConfirmed: {
            shipmentmodel.changeStatus(2)
            packedpopup.visible = false
        }
    }
    PageConfirmation {
        id: checkedinpopup
        objectName: "checkedinpopup"
        z: 3
        question: "This will add these products to the recipient locations stock. Do you wish to proceed?"
        onConfirmed: {
            shipmentmodel.changeStatus(5)
            checkedinpopup.visible = false
        }
    }
    PageConfirmation {
        id: cancelpopup
        objectName: "cancelpopup"
        z: 3
        question: "This will cancel the shipment and return any moved stock back to the original sender locations stock. Do you wish to proceed?"
        onConfirmed: {
            shipmentmodel.changeStatus(6)
            cancelpopup.visible = false
        }
    }
    PageConfirmation {
        id: deletepopup
        objectName: "deletepopup"
        z: 3
        question: "This will delete this shipment from the shipments list. Do you wish to proceed?"
        onConfirmed: {
            deletepopup.visible = false
            if (!Rights.mayWrite(appsettings, shipmentmodel.sender, shipmentmodel.recipient)) {
                alert.message = Rights.denied
                return
            }
            shipmentmodel.cancel()
        }
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }
}
