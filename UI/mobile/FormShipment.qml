import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "ShipmentRights.js" as Rights

// The editor of one shipment: its ends, its status and its products,
// counted from tags or entered by hand; saving may move stock, starts a
// sync and then shows the shipment's details.
ShipmentModel {
    id: shipment

    property string pagetitle: shipment_id === 0 ? "New Shipment" : "Edit Shipment"
    property bool allowmanualadjust: false
    // set once this page's own save has succeeded; only then does the end
    // of a sync close the page
    property bool saved: false

    width: approot.width
    height: approot.height

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    readonly property var descriptions: ({
        1: "This status indicates the shipment is just being set up",
        2: "Saving a shipment with this status removes it from the sending stores stock",
        3: "Indicates the stock is between locations",
        4: "Indicates the stock has arrives at the destination but has not yet been added to the store stock",
        5: "Saving a shipment with this status adds the products to the recipient stores stock",
        6: "Indicates this shipment was cancelled, depending on the shipment history it may return the items to stock if required"
    })

    function startSave() {
        if (quantities.moreThanInStock() && appsettings.location_id === shipment.sender)
            confirmshipcorrection.open()
        else if (shipment.shipmentstatus_id === 1)
            suggestautopacked.open()
        else
            doSave()
    }

    function doSave() {
        if (!Rights.mayWrite(appsettings, shipment.sender, shipment.recipient)) {
            loading.message = ""
            alert.message = Rights.denied
            return
        }
        loading.message = "Saving"
        shipment.save()
    }

    onSaveSuccessful: {
        saved = true
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }
    onProcessingmessageChanged: loading.message = processingmessage

    Connections {
        target: appsettings
        function onShowHome() {
            if (!shipment.saved)
                return
            shipment.saved = false
            var ship_id = shipment.getNewId()
            var details = stackView.find(function (page) { return page.objectName === "PageShipmentDetails" })
            if (details)
                stackView.cleanPop(details)
            else
                stackView.push({ item: Qt.resolvedUrl("PageShipmentDetails.qml"),
                                 properties: { objectName: "PageShipmentDetails", shipment_id: ship_id },
                                 replace: true })
        }
    }

    Connections {
        target: reader
        function onEpcsChanged() {
            // the empty list of a reader's reset is no batch
            if (reader.epcs.length === 0)
                return
            quantities.addTags(reader.epcs)
            shipment.unsavedchanges = true
        }
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
        location_id: shipment.direction === ShipmentModel.Outbound && appsettings.location_id === shipment.sender
                     ? shipment.sender : 0
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: shipment.quantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            spacing: 0
            TopArea {
                width: content.width
                height: headcol.implicitHeight + 20
                Column {
                    id: headcol
                    spacing: 5
                    width: parent.width - 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    Button {
                        id: savebutton
                        objectName: "savebutton"
                        width: headcol.width
                        text: "Save and Continue"
                        onClicked: shipment.startSave()
                    }
                    Label { text: "From:" }
                    Button {
                        objectName: "senderbutton"
                        width: headcol.width
                        text: shipment.sendermodel.title !== "" ? shipment.sendermodel.title : "- None Selected -"
                        enabled: shipment.direction === ShipmentModel.Inbound
                        onClicked: {
                            locationsearchPopup.sender = true
                            locationsearchPopup.open()
                        }
                    }
                    Label { text: "To:" }
                    Button {
                        objectName: "recipientbutton"
                        width: headcol.width
                        text: shipment.recipientmodel.title !== "" ? shipment.recipientmodel.title : "- None Selected -"
                        enabled: shipment.direction === ShipmentModel.Outbound
                        onClicked: {
                            locationsearchPopup.sender = false
                            locationsearchPopup.open()
                        }
                    }
                    Label { text: "Status:" }
                    Text { objectName: "statustext"; text: shipment.shipmentstatus }
                    Text {
                        objectName: "statusdescription"
                        width: headcol.width
                        font.italic: true
                        wrapMode: Text.WordWrap
                        text: shipment.descriptions[shipment.shipmentstatus_id] !== undefined
                              ? shipment.descriptions[shipment.shipmentstatus_id] : ""
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: approot.width - 20
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Products"
            }
            Column {
                x: appstyle.padm
                width: content.width - 2 * appstyle.padm
                Item { width: 5; height: 5 }
                FieldContent {
                    objectName: "totalproducts"
                    width: parent.width
                    fieldname: "Total Products"
                    fieldvalue: shipment.quantities.totalquantity
                }
                Item { width: 1; height: 1 }
            }
            Rectangle {
                z: 2
                width: approot.width
                height: actioncol.implicitHeight + 20
                ColumnLayout {
                    id: actioncol
                    width: parent.width - 20
                    anchors.centerIn: parent
                    spacing: 10
                    Button {
                        objectName: "removeall"
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        text: "Remove All Products"
                        onClicked: removeallPopup.open()
                    }
                    Button {
                        objectName: "manualadd"
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        text: "Manually Add Products"
                        enabled: shipment.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    Switch {
                        objectName: "allowmanual"
                        Layout.fillWidth: true
                        font.pixelSize: 12
                        text: "Allow manual adjustments"
                        checked: shipment.allowmanualadjust
                        onCheckedChanged: if (shipment.allowmanualadjust !== checked) shipment.allowmanualadjust = checked
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
            }
        }

        delegate: Item {
            id: row
            clip: true
            width: listview.width
            height: item.height + 2 * appstyle.padm
            readonly property int rowquantity: quantity
            readonly property int rowproduct: product_id
            Column {
                id: item
                width: row.width - 2 * appstyle.padm
                anchors.centerIn: parent
                spacing: appstyle.padm
                DelegateProductQuantitySpinbox {
                    id: itdel
                    width: parent.width
                    roleList: shipment.quantities.roleList
                }
                RowLayout {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: shipment.allowmanualadjust
                    SpinBox {
                        id: box
                        objectName: "box"
                        editable: true
                        from: 0
                        to: 2147483647
                        value: row.rowquantity
                        onValueChanged: {
                            if (value !== row.rowquantity) {
                                shipment.quantities.setQuantity(row.rowproduct, value)
                                shipment.unsavedchanges = true
                            }
                        }
                    }
                    Button {
                        id: removeproductbutton
                        objectName: "removeproductbutton"
                        text: "Remove"
                        implicitWidth: 140
                        implicitHeight: 40
                        onClicked: {
                            shipment.quantities.clearQuantity(row.rowproduct)
                            shipment.unsavedchanges = true
                        }
                        background: Rectangle {
                            color: removeproductbutton.pressed ? "#d0d0d0" : "#e0e0e0"
                            border.color: "#0066ff"
                            border.width: removeproductbutton.visualFocus ? 2 : 0
                        }
                        contentItem: Text {
                            text: removeproductbutton.text
                            color: "black"
                            font.family: "Liberation Sans"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
        }
    }

    Button {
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

    ElementScanProgress { }
    ElementScanSuggest { }

    Button {
        objectName: "debugoptions"
        width: 300
        text: "Debug Options"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: appsettings.debugmode
        onClicked: debugoptionsPopup.open()
    }

    // ---- products ----

    Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        x: (shipment.width - width) / 2
        y: shipment.height / 6
        width: Math.min(shipment.width, shipment.height) / 3 * 2
        height: removeallColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: removeallColumn
            anchors.fill: parent
            spacing: 20
            Label { text: "Remove All Products"; font.bold: true }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: "Are you sure you wish to remove all products currently listed?"
            }
            RowLayout {
                spacing: 10
                Button {
                    id: okButton
                    objectName: "removeallok"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Ok"
                    onClicked: {
                        shipment.quantities.clearQuantities()
                        shipment.unsavedchanges = true
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button {
                    id: cancelButton
                    objectName: "removeallcancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    onClicked: removeallPopup.close()
                }
            }
        }
    }

    Popup {
        id: productsearchPopup
        objectName: "productsearchPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: shipment.height - 40
        ColumnLayout {
            id: productsearchColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: productlist
                objectName: "productlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: productsmodel
                header: TextField {
                    id: productsearch
                    objectName: "productsearch"
                    width: productlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.performSearch(text)
                    SearchClear { }
                }
                delegate: ProductDelegate {
                    width: productlist.width
                    roleList: productsmodel.roleList
                    onClicked: shipment.chooseProduct(product_id, typeof instock !== "undefined" ? instock : 0)
                }
            }
            Button {
                objectName: "productsearchdone"
                Layout.fillWidth: true
                text: "Done"
                onClicked: productsearchPopup.close()
            }
        }
    }

    function chooseProduct(product_id, instock) {
        var current = quantities.getQuantity(product_id)
        console.log("product_id:" + product_id)
        console.log("getQuantity:" + current)
        manualval.value = current > 0 ? current : 1
        manualquantityPopup.currentproduct_id = product_id
        if (direction === ShipmentModel.Outbound && appsettings.location_id === sender) {
            manualquantityPopup.showinstock = true
            manualquantityPopup.instock = instock
        } else {
            manualquantityPopup.showinstock = false
        }
        manualquantityPopup.open()
    }

    function setManual() {
        quantities.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
        unsavedchanges = true
        manualnotification.open()
        manualquantityPopup.close()
    }

    Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        property bool showinstock: false
        property int instock: 0
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: manualcol.implicitHeight + 40
        ColumnLayout {
            id: manualcol
            anchors.fill: parent
            spacing: 10
            Label { text: "Add Products"; font.bold: true }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: "How many do you wish to add?"
            }
            Text {
                objectName: "instockline"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                visible: manualquantityPopup.showinstock
                text: "In Stock: " + manualquantityPopup.instock
            }
            SpinBox {
                id: manualval
                objectName: "manualval"
                Layout.fillWidth: true
                editable: true
                from: 0
                to: 2147483647
            }
            Button {
                objectName: "manualsave"
                Layout.fillWidth: true
                text: "Save"
                onClicked: {
                    if (manualquantityPopup.showinstock && manualval.value > manualquantityPopup.instock)
                        morethaninstock.open()
                    else
                        shipment.setManual()
                }
            }
            Button {
                objectName: "manualcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: manualquantityPopup.close()
            }
        }
    }

    Popup {
        id: morethaninstock
        objectName: "morethaninstock"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: morecol.implicitHeight + 40
        ColumnLayout {
            id: morecol
            anchors.fill: parent
            spacing: 10
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "You have added more products to the shipment than are currrently in stock. If you proceed with this shipment the number in stock will be incremented to match the requested amount before decrementing to zero. Are you sure you wish to continue?"
            }
            RowLayout {
                Button {
                    objectName: "moreyes"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Yes"
                    onClicked: {
                        shipment.setManual()
                        morethaninstock.close()
                    }
                }
                Button {
                    objectName: "moreno"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "No"
                    onClicked: morethaninstock.close()
                }
            }
        }
    }

    Popup {
        id: manualnotification
        objectName: "manualnotification"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: notecol.implicitHeight + 40
        ColumnLayout {
            id: notecol
            anchors.fill: parent
            spacing: 10
            Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: "Product has been added to list" }
            Button {
                objectName: "manualnotificationdone"
                Layout.fillWidth: true
                text: "Done"
                onClicked: manualnotification.close()
            }
        }
    }

    Popup {
        id: debugoptionsPopup
        objectName: "debugoptionsPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: debugcol.implicitHeight + 40
        ColumnLayout {
            id: debugcol
            anchors.fill: parent
            Text { text: "Debug Options"; font.bold: true; font.underline: true; font.pixelSize: 20 }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                Button {
                    objectName: "debugadd" + modelData
                    Layout.fillWidth: true
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: {
                        shipment.quantities.debugAddTags(modelData)
                        shipment.unsavedchanges = true
                    }
                }
            }
            Button {
                objectName: "debugclose"
                Layout.fillWidth: true
                text: "Close"
                onClicked: debugoptionsPopup.close()
            }
        }
    }

    Popup {
        id: dateselectPopup
        modal: true
        focus: true
        x: 20
        y: (shipment.height - height) / 2
        width: approot.width - 40
        height: datecol.implicitHeight + 40
        ColumnLayout {
            id: datecol
            anchors.fill: parent
            Label { text: "Date Sent: " + Qt.formatDate(shipment.date_sent, "ddd d MMMM yyyy") }
            Button {
                Layout.fillWidth: true
                text: "Done"
                onClicked: dateselectPopup.close()
            }
        }
    }

    // ---- locations ----

    Popup {
        id: locationsearchPopup
        objectName: "locationsearchPopup"
        property bool sender: true
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: shipment.height - 40
        LocationsModel {
            id: locationsmodel
            objectName: "locationsmodel"
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: locationlist
                objectName: "locationlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: locationsmodel
                section.property: "type"
                section.criteria: ViewSection.FullString
                section.delegate: ItemDelegate {
                    id: control
                    width: locationlist.width
                    text: section
                    contentItem: Text {
                        rightPadding: control.spacing
                        text: control.text
                        font.bold: true
                        color: Style.primaryTextColor
                        elide: Text.ElideRight
                        visible: control.text !== ""
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle { color: Style.primaryColor }
                }
                header: ColumnLayout {
                    width: locationlist.width
                    Switch {
                        objectName: "showstores"
                        text: "Show Stores"
                        checked: locationsmodel.showStores
                        onCheckedChanged: if (locationsmodel.showStores !== checked) locationsmodel.showStores = checked
                    }
                    Switch {
                        objectName: "showsuppliers"
                        text: "Show Suppliers"
                        checked: locationsmodel.showSuppliers
                        onCheckedChanged: if (locationsmodel.showSuppliers !== checked) locationsmodel.showSuppliers = checked
                    }
                    TextField {
                        id: locationsearch
                        objectName: "locationsearch"
                        Layout.fillWidth: true
                        Layout.preferredHeight: appstyle.textfieldheight
                        placeholderText: "Find Location..."
                        onTextChanged: locationsmodel.search(text)
                        SearchClear { }
                    }
                }
                delegate: StoreDelegate {
                    width: locationlist.width
                    onClicked: {
                        console.log("location_id=" + location_id)
                        if (locationsearchPopup.sender)
                            shipment.sender = location_id
                        else
                            shipment.recipient = location_id
                        locationsearchPopup.close()
                    }
                }
            }
            Button {
                objectName: "addsupplier"
                Layout.fillWidth: true
                text: "Add New Supplier"
                visible: typeof appsettings !== "undefined" && appsettings.loggedIn
                         && appsettings.secureAccess("permissions/locations", "write")
                onClicked: locationaddPopup.open()
            }
            Button {
                objectName: "locationdone"
                Layout.fillWidth: true
                text: "Done"
                onClicked: locationsearchPopup.close()
            }
        }
    }

    Popup {
        id: locationaddPopup
        objectName: "locationaddPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: shipment.height - 80
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            ElementFormLocation {
                id: newlocationform
                objectName: "newlocationform"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                onSaveSuccessful: {
                    locationsmodel.reset()
                    locationaddPopup.close()
                }
                onSaveFailed: alert.message = message
            }
            Button {
                objectName: "locationsave"
                Layout.fillWidth: true
                text: "Save"
                onClicked: {
                    if (!appsettings.secureAccess("permissions/locations", "write")) {
                        alert.message = Rights.deniedLocation
                        return
                    }
                    newlocationform.save()
                }
            }
            Button {
                objectName: "locationcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: locationaddPopup.close()
            }
        }
    }

    // ---- saving ----

    Popup {
        id: confirmshipcorrection
        objectName: "confirmshipcorrection"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: correctioncol.implicitHeight + 40
        ColumnLayout {
            id: correctioncol
            width: approot.width - 80
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: "Confirmation Required"
                font.bold: true
                font.underline: true
                font.pixelSize: 20
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Your shipment contains more products than currently thought to be in stock. When marking this shipment as 'Packed' your stock level will be increased by the missing amount before being decreased back to zero. Do you wish to continue?"
            }
            RowLayout {
                Button {
                    objectName: "correctionno"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "No"
                    onClicked: confirmshipcorrection.close()
                }
                Button {
                    objectName: "correctionyes"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Yes"
                    onClicked: {
                        if (shipment.shipmentstatus_id === 1)
                            suggestautopacked.open()
                        else
                            shipment.doSave()
                        confirmshipcorrection.close()
                    }
                }
            }
        }
    }

    Popup {
        id: suggestautopacked
        objectName: "suggestautopacked"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: packedcol.implicitHeight + 40
        ColumnLayout {
            id: packedcol
            width: approot.width - 80
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: "Confirmation Required"
                font.bold: true
                font.underline: true
                font.pixelSize: 20
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Would you like to mark this shipment as 'Packed' and remove these products from stock immediately?"
            }
            RowLayout {
                Button {
                    objectName: "packedcancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    onClicked: suggestautopacked.close()
                }
                Button {
                    objectName: "packedno"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "No"
                    onClicked: {
                        shipment.doSave()
                        suggestautopacked.close()
                    }
                }
                Button {
                    objectName: "packedyes"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Yes"
                    onClicked: {
                        shipment.shipmentstatus_id = 2
                        shipment.doSave()
                        suggestautopacked.close()
                    }
                }
            }
        }
    }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        question: "Save changes to this shipment before closing?"
        saveoption: true
        onConfirmed: shipment.doSave()
        onCancelled: stackView.pop()
    }

    ElementAlertLayer {
        id: alert
        objectName: "alert"
    }
}
