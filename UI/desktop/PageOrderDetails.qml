import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One stored order, read-only: products, sale, customer and addresses.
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

    property string pagetitle: order_id === 0 ? "New Order" : "Modify Order"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function dateText(date) {
        if (!date || isNaN(date.getTime()))
            return ""
        return date.toLocaleString()
    }

    function value(object, name) {
        return object && object[name] !== undefined && object[name] !== null ? String(object[name]) : ""
    }

    function countryOf(address) {
        return address && address.countryModel ? value(address.countryModel, "countryName") : ""
    }

    function goHome() {
        var home = stackView.find(function(item) { return item.objectName === "PageHomeScreen" })
        if (home)
            stackView.pop(home)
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
                onClicked: ordermodel.goHome()
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Order"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "crumbdate"; text: ordermodel.dateText(ordermodel.saledate); color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        id: formfields
        objectName: "formfields"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: Math.max(leftsummary.height, rightsummary.height)

        Column {
            id: leftsummary
            width: parent.width / 2 - 5
            anchors.left: parent.left
            FieldContent { fieldname: "Sale Date"; fieldvalue: ordermodel.dateText(ordermodel.saledate) }
            FieldContent {
                objectName: "summarycustomer"
                fieldname: "Customer"
                fieldvalue: ordermodel.value(ordermodel.customer, "firstname") + " "
                            + ordermodel.value(ordermodel.customer, "lastname")
            }
        }
        Column {
            id: rightsummary
            width: parent.width / 2 - 5
            anchors.right: parent.right
            FieldContent {
                objectName: "summarybilling"
                fieldname: "Billing Address"
                fieldvalue: ordermodel.value(ordermodel.billingaddress, "address1")
            }
            FieldContent {
                objectName: "summaryshipping"
                fieldname: "Shipping Address"
                fieldvalue: ordermodel.value(ordermodel.shippingaddress, "address1")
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
            title: "Order Products"
            TableView {
                id: pagetable2
                objectName: "pagetable2"
                model: ordermodel.quantities
                rowDelegate: Rectangle {
                    height: 50
                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                }
                TableViewColumn {
                    title: "Total"; role: "quantity"; width: 50
                    delegate: Text {
                        text: styleData.value !== undefined ? styleData.value : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                ElementImageColumn { role: "image" }
                TableViewColumn { title: "Title"; role: "title"; width: 100 }
                TableViewColumn { title: "Category"; role: "category"; width: 200 }
                TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                // what the products sell at, not what they cost
                TableViewColumn { objectName: "pricecolumn"; title: "Price"; role: ordermodel.quantities.salepricerole; width: 100 }
            }
        }

        Tab {
            id: detailstab
            title: "Sale Details"
            ScrollView {
                Column {
                    objectName: "detailscolumn"
                    width: detailstab.width - 40

                    FieldContent { fieldname: "Sale Date"; fieldvalue: ordermodel.dateText(ordermodel.saledate) }
                    FieldContent {
                        objectName: "detaillocation"
                        fieldname: "Location"
                        fieldvalue: ordermodel.value(ordermodel.location, "title")
                    }
                    FieldContent {
                        objectName: "detailtotal"
                        fieldname: "Total Stock"
                        fieldvalue: ordermodel.value(ordermodel.quantities, "totalquantity")
                    }
                    Repeater {
                        model: ordermodel.quantities ? ordermodel.quantities.quantityvalue : []
                        delegate: FieldContent { fieldname: modelData.title; fieldvalue: modelData.value }
                    }

                    FieldContent {
                        objectName: "customerheading"
                        visible: ordermodel.customer_id !== 0
                        fieldname: "Customer Details"
                        fieldnamefont.bold: true
                    }
                    FieldContent {
                        objectName: "customername"
                        visible: ordermodel.customer_id !== 0
                        fieldname: "Name"
                        fieldvalue: ordermodel.value(ordermodel.customer, "honorific") + " "
                                    + ordermodel.value(ordermodel.customer, "firstname") + " "
                                    + ordermodel.value(ordermodel.customer, "lastname")
                    }
                    Repeater {
                        model: [["Email", "email"], ["Phone", "phone"], ["Fax", "fax"], ["Mobile", "mobile"]]
                        delegate: FieldContent {
                            objectName: "customer_" + modelData[1]
                            readonly property string shown: ordermodel.value(ordermodel.customer, modelData[1])
                            visible: ordermodel.customer_id !== 0 && shown !== ""
                            fieldname: modelData[0]
                            fieldvalue: shown
                        }
                    }

                    PageOrderDetailsAddress {
                        objectName: "billingsection"
                        heading: "Billing Address"
                        shown: ordermodel.billingaddress_id !== 0
                        address: ordermodel.billingaddress
                    }
                    PageOrderDetailsAddress {
                        objectName: "shippingsection"
                        heading: "Shipping Address"
                        shown: ordermodel.shippingaddress_id !== 0
                        address: ordermodel.shippingaddress
                    }
                }
            }
        }
    }
}
