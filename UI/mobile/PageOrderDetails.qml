import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One sale: its details, customer, addresses and products; edited in the
// sale form or cancelled with or without its products back in stock.
OrderModel {
    id: ordermodel

    // The record can go while the page is open (a sync, another page's save).
    RowWatch {
        id: removal
        objectName: "removalwatch"
        table: "orders"
        keyColumn: "order_id"
        key: ordermodel.order_id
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
    width: approot.width
    height: approot.height

    property string pagetitle: "Sale Details"
    readonly property bool maywrite: appsettings.secureAccess("permissions/tags", "write")
    // a cancelled sale is neither edited nor cancelled again
    readonly property bool editable: maywrite && status_id === 0

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        reader.reset()
        stackView.cleanPop()
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    Rectangle {
        anchors.fill: parent
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: ordermodel.quantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.height + 40
                Column {
                    id: grid
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    Column {
                        width: parent.width
                        spacing: 10
                        Button {
                            enabled: !removal.removed
                            objectName: "editorder"
                            width: parent.width
                            text: "Edit Order Details"
                            visible: ordermodel.editable
                            onClicked: stackView.push({ item: Qt.resolvedUrl("FormOrder.qml"),
                                                        properties: { objectName: "FormOrder",
                                                                      order_id: ordermodel.order_id } })
                        }
                        Button {
                            enabled: !removal.removed
                            objectName: "cancelorder"
                            width: parent.width
                            text: "Delete/Cancel Order"
                            visible: ordermodel.editable
                            onClicked: confirmdelete.visible = true
                        }
                    }
                    Column {
                        id: details
                        objectName: "details"
                        width: parent.width
                        Detail { objectName: "saledate"; fieldname: "Sale Date"; fieldvalue: Qt.formatDateTime(ordermodel.saledate, Qt.SystemLocaleLongDate) }
                        Detail { fieldname: "Location"; fieldvalue: ordermodel.location.title }
                        Detail {
                            fieldname: "Customer Details"
                            visible: ordermodel.customer_id !== 0
                        }
                        Detail {
                            fieldname: "Name"
                            fieldvalue: ordermodel.customer.honorific + " " + ordermodel.customer.firstname + " "
                                        + ordermodel.customer.lastname
                            visible: ordermodel.customer_id !== 0
                        }
                        Detail {
                            fieldname: "Email"
                            fieldvalue: ordermodel.customer.email
                            visible: ordermodel.customer_id !== 0 && fieldvalue !== ""
                        }
                        Detail {
                            fieldname: "Phone"
                            fieldvalue: ordermodel.customer.phone
                            visible: ordermodel.customer_id !== 0 && fieldvalue !== ""
                        }
                        Detail {
                            fieldname: "Fax"
                            fieldvalue: ordermodel.customer.fax
                            visible: ordermodel.customer_id !== 0 && fieldvalue !== ""
                        }
                        Detail {
                            fieldname: "Mobile"
                            fieldvalue: ordermodel.customer.mobile
                            visible: ordermodel.customer_id !== 0 && fieldvalue !== ""
                        }
                        AddressRows {
                            heading: "Billing Address"
                            address: ordermodel.billingaddress
                            shown: ordermodel.billingaddress_id !== 0
                        }
                        AddressRows {
                            heading: "Shipping Address"
                            address: ordermodel.shippingaddress
                            shown: ordermodel.shippingaddress_id !== 0
                        }
                        Detail { fieldname: "Total Stock"; fieldvalue: ordermodel.quantities.totalquantity }
                        Repeater {
                            model: ordermodel.quantities.quantityvalue
                            Detail { fieldname: modelData.title; fieldvalue: modelData.value }
                        }
                    }
                    TextField {
                        objectName: "searchfield"
                        width: parent.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: ordermodel.quantities.search = text
                        SearchClear {}
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: parent.width - 2 * appstyle.padm
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Products In Order"
                Button {
                    enabled: !removal.removed
                    objectName: "filterbutton"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: parent.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }

        delegate: Item {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: item.height
            ProductDelegateQuantity {
                id: item
                width: parent.width
                roleList: ordermodel.quantities.roleList
                imagesource: model.imagesmall
                quantitytext: model.quantity
            }
        }
    }

    component Detail: FieldContent {
        width: parent ? parent.width : 0
        fieldvalue: ""
    }

    component AddressRows: Column {
        id: addressrows
        property string heading
        property var address
        property bool shown
        width: parent ? parent.width : 0
        visible: shown
        Detail { fieldname: addressrows.heading }
        Detail { fieldname: "Address 1"; fieldvalue: addressrows.address.address1; visible: fieldvalue !== "" }
        Detail { fieldname: "Address 2"; fieldvalue: addressrows.address.address2; visible: fieldvalue !== "" }
        Detail { fieldname: "City"; fieldvalue: addressrows.address.city; visible: fieldvalue !== "" }
        Detail { fieldname: "County"; fieldvalue: addressrows.address.county; visible: fieldvalue !== "" }
        Detail {
            fieldname: "Country"
            fieldvalue: addressrows.address.countryModel.countryName
            visible: fieldvalue !== ""
        }
        Detail { fieldname: "Postcode"; fieldvalue: addressrows.address.postcode; visible: fieldvalue !== "" }
    }

    Button {
        enabled: !removal.removed
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Timer {
        running: true
        repeat: false
        interval: 50
        onTriggered: listview.positionViewAtBeginning()
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            ordermodel.quantities.filtermap = productfilter.filtermap
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: ordermodel.quantities
        filtermodel: productfilter
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageOrderDetails"
                    ? Qt.styleHints.startDragDistance : 0
    }

    Rectangle {
        id: confirmdelete
        objectName: "confirmdelete"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true
            Flickable {
                anchors.fill: parent
                contentHeight: confirmcol.height + 20
                Column {
                    id: confirmcol
                    y: 10
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 20
                    spacing: 10
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.bold: true
                        text: "Action Confirmation Required"
                    }
                    Text {
                        width: approot.width - 60
                        wrapMode: Text.WordWrap
                        text: "Would you like to return these products to the location stock:"
                    }
                    ButtonGroup { id: returngroup }
                    RadioButton {
                        objectName: "returnyes"
                        text: "Yes"
                        ButtonGroup.group: returngroup
                        checked: ordermodel.returnstockoncancel
                        onCheckedChanged: {
                            if (checked)
                                ordermodel.returnstockoncancel = true
                        }
                    }
                    RadioButton {
                        objectName: "returnno"
                        text: "No"
                        ButtonGroup.group: returngroup
                        checked: !ordermodel.returnstockoncancel
                        onCheckedChanged: {
                            if (checked)
                                ordermodel.returnstockoncancel = false
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        text: "Are you sure you wish to delete this order?"
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 20
                        Button {
                            enabled: !removal.removed
                            objectName: "confirmcancel"
                            text: "Save"
                            width: stackView.width / 4
                            height: appstyle.rowheight
                            onClicked: {
                                confirmdelete.visible = false
                                if (!ordermodel.editable) {
                                    alert.message = ordermodel.status_id !== 0
                                            ? "This sale has already been cancelled."
                                            : "You do not have permission to cancel sales."
                                    return
                                }
                                loading.message = "Deleting"
                                ordermodel.cancel()
                            }
                        }
                        Button {
                            enabled: !removal.removed
                            objectName: "closeconfirm"
                            text: "Cancel"
                            width: stackView.width / 4
                            height: appstyle.rowheight
                            onClicked: confirmdelete.visible = false
                        }
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        anchors.fill: parent
    }
}
