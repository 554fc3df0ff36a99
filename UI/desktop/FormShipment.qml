import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "FormShipmentDate.js" as ShipmentDate

// Creates or edits a shipment: reference, locations, dates, notes and the
// products, gathered from tag reads, picks and typed quantities.
ShipmentModel {
    id: shipmentmodel

    property string pagetitle: shipment_id === 0 ? "New Shipment" : "Modify Shipment"

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool readerPolling: hasReader && reader.polling
    // Once the products have left the sender, what was sent is fixed.
    readonly property bool locked: shipment_id !== 0 && checkedout
    readonly property string rightsection: direction === ShipmentModel.Outbound ? "permissions/goodsout"
                                                                                : "permissions/goodsin"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function statusExplanation(id) {
        switch (id) {
        case 1: return "This status indicates the shipment is just being set up"
        case 2: return "Saving a shipment with this status removes it from the sending stores stock"
        case 3: return "Indicates the stock is between locations"
        case 4: return "Indicates the stock has arrives at the destination but has not yet been added to the store stock"
        case 5: return "Saving a shipment with this status adds the products to the recipient stores stock"
        case 6: return "Indicates this shipment was cancelled, depending on the shipment history it may return the items to stock if required"
        }
        return ""
    }

    // Keeps the reader's timed-scan values while this page polls without the sweep.
    property ReaderTimedScan timedscan: ReaderTimedScan {}

    function endPolling() {
        timedscan.end()
    }

    function scanClicked() {
        searchbox.text = ""
        if (!hasReader)
            return
        if (continuousscan.checked && reader.polling)
            endPolling()
        else if (continuousscan.checked)
            timedscan.start()
        else
            reader.scan()
    }

    function pickProduct(row) {
        if (locked || row < 0)
            return
        var product_id = parseInt(productsmodel.get(row).product_id, 10)
        if (product_id > 0)
            quantities.increaseQuantity(product_id)
    }

    function editQuantity(row) {
        if (locked || row < 0)
            return
        var product_id = quantities.getProduct_id(row)
        textinput.product_id = product_id
        textinput.text = String(quantities.getQuantity(product_id))
        quantityeditor.visible = true
    }

    function updateQuantity() {
        var t = textinput.text.trim()
        if (t !== "" && textinput.acceptableInput)
            quantities.setQuantity(textinput.product_id, parseInt(t, 10))
        quantityeditor.visible = false
    }

    function saveShipment() {
        endPolling()
        if (!appsettings.secureAccess(rightsection, "write")) {
            alert.message = "You do not have permission to save this shipment"
            return
        }
        showLoading("Saving")
        save()
    }

    function back() {
        endPolling()
        stackView.cleanPop()
    }

    // A location list's row of a location id; -1 for none or one not listed.
    function rowOf(list, location_id) {
        if (location_id === 0)
            return -1
        var row = list.indexOf(location_id)
        return list.location_id(row) === location_id ? row : -1
    }

    function showLocations() {
        var s = rowOf(sendersmodel, sender)
        if (sendercombo.currentIndex !== s)
            sendercombo.currentIndex = s
        var r = rowOf(recipientsmodel, recipient)
        if (recipientcombo.currentIndex !== r)
            recipientcombo.currentIndex = r
    }

    onSenderChanged: showLocations()
    onRecipientChanged: showLocations()
    Component.onCompleted: Qt.callLater(showLocations)
    Component.onDestruction: timedscan.restore()

    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        showLoading("")
        alert.message = message
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }
    LocationsModel {
        id: sendersmodel
    }
    LocationsModel {
        id: recipientsmodel
    }

    Connections {
        target: shipmentmodel.hasReader ? reader : null
        function onEpcsChanged() {
            if (shipmentmodel.locked)
                return
            if (scanadd.checked)
                shipmentmodel.quantities.addTags(reader.epcs)
            else
                shipmentmodel.quantities.removeTags(reader.epcs)
        }
        function onPollingChanged() {
            if (!reader.polling)
                shipmentmodel.timedscan.restore()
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
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Shipments"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text {
                objectName: "crumbtitle"
                visible: shipmentmodel.shipment_id !== 0
                text: shipmentmodel.title
                color: Style.primaryTextColor
            }
            Text { visible: shipmentmodel.shipment_id !== 0; text: ">"; color: Style.primaryTextColor }
            Text {
                objectName: "crumbaction"
                text: shipmentmodel.shipment_id !== 0 ? "Edit Shipment" : "New Shipment"
                color: Style.primaryTextColor
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "savebutton"
                text: "Save and Close"
                onClicked: shipmentmodel.saveShipment()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: shipmentmodel.back()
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

        GridLayout {
            id: leftgrid
            columns: 2
            Layout.preferredWidth: (formfields.width - 10) / 2
            Layout.alignment: Qt.AlignTop

            Text { text: "Shipping Reference:" }
            TextField {
                objectName: "referencefield"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: shipmentmodel.title
                onTextChanged: shipmentmodel.title = text
            }
            Text { text: "Sender:" }
            ComboBox {
                id: sendercombo
                objectName: "sendercombo"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                model: sendersmodel
                textRole: "title"
                enabled: !shipmentmodel.locked
                onActivated: shipmentmodel.sender = sendersmodel.location_id(index)
                // the box picks its first row by itself when its model is set
                onCurrentIndexChanged: {
                    if (currentIndex !== shipmentmodel.rowOf(sendersmodel, shipmentmodel.sender))
                        Qt.callLater(shipmentmodel.showLocations)
                }
            }
            Text { text: "Date Sent:" }
            TextField {
                objectName: "datesentfield"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: ShipmentDate.format(shipmentmodel.date_sent)
                onTextChanged: {
                    var d = ShipmentDate.parse(text)
                    if (d && ShipmentDate.format(d) !== ShipmentDate.format(shipmentmodel.date_sent))
                        shipmentmodel.date_sent = d
                }
            }
            Text { text: "Recipient:" }
            ComboBox {
                id: recipientcombo
                objectName: "recipientcombo"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                model: recipientsmodel
                textRole: "title"
                enabled: !shipmentmodel.locked
                onActivated: shipmentmodel.recipient = recipientsmodel.location_id(index)
                onCurrentIndexChanged: {
                    if (currentIndex !== shipmentmodel.rowOf(recipientsmodel, shipmentmodel.recipient))
                        Qt.callLater(shipmentmodel.showLocations)
                }
            }
            Text { text: "Date Received:" }
            TextField {
                objectName: "datereceivedfield"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: ShipmentDate.format(shipmentmodel.date_received)
                onTextChanged: {
                    var d = ShipmentDate.parse(text)
                    if (d && ShipmentDate.format(d) !== ShipmentDate.format(shipmentmodel.date_received))
                        shipmentmodel.date_received = d
                }
            }
        }

        GridLayout {
            id: rightgrid
            columns: 2
            Layout.preferredWidth: (formfields.width - 10) / 2
            Layout.alignment: Qt.AlignTop

            Text { text: "Status:" }
            Text {
                objectName: "statustext"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: shipmentmodel.shipmentstatus
                font.bold: true
            }
            Item { width: 1; height: 1 }
            Text {
                objectName: "statusexplanation"
                Layout.fillWidth: true
                Layout.leftMargin: appstyle.padl
                wrapMode: Text.WordWrap
                text: shipmentmodel.statusExplanation(shipmentmodel.shipmentstatus_id)
            }
            Item { width: 1; height: 10 }
            Text {
                objectName: "lockednote"
                Layout.fillWidth: true
                Layout.leftMargin: appstyle.padl
                wrapMode: Text.WordWrap
                font.italic: true
                text: shipmentmodel.locked
                      ? "The products have left the sender: the products, sender and recipient can no longer be changed"
                      : ""
            }
            Text { text: "Notes:"; Layout.alignment: Qt.AlignTop }
            TextField {
                objectName: "notesfield"
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: shipmentmodel.notes
                onTextChanged: shipmentmodel.notes = text
            }
        }
    }

    Item {
        id: productarea
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Item {
            id: leftcol
            objectName: "leftcol"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: manualproductadd.visible ? productarea.width / 2 - 5 : 0
            clip: true
            Behavior on width { NumberAnimation { duration: 200 } }

            ColumnLayout {
                id: manualproductadd
                objectName: "manualproductadd"
                anchors.fill: parent
                visible: false
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: searchbox
                        objectName: "searchbox"
                        Layout.fillWidth: true
                        placeholderText: "Find Product..."
                        onTextChanged: productsmodel.search = text
                        onEditingFinished: productsmodel.performSearch(productsmodel.search)
                    }
                    Button {
                        text: "Search"
                        onClicked: productsmodel.performSearch(productsmodel.search)
                    }
                    Button {
                        objectName: "productclearbutton"
                        text: "Clear"
                        onClicked: {
                            searchbox.text = ""
                            productsmodel.performSearch("")
                        }
                    }
                }
                TableView {
                    id: pagetable
                    objectName: "pagetable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: productsmodel
                    onActivated: shipmentmodel.pickProduct(currentRow)
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    ElementImageColumn {}
                    TableViewColumn { title: "GTIN"; role: "gtin"; width: 100 }
                    TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                    TableViewColumn { title: "Title"; role: "title"; width: 100 }
                    TableViewColumn { title: "Category"; role: "category"; width: 200 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                    TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                    TableViewColumn { title: "Part No."; role: "manufacturer_partno"; width: 100 }
                    TableViewColumn { title: "Primary Colour"; role: "colour1"; width: 100 }
                    TableViewColumn { title: "Secondary Colour"; role: "colour2"; width: 100 }
                    TableViewColumn { title: "Price"; role: "price"; width: 100 }
                }
            }
        }

        Item {
            id: rightcol
            objectName: "rightcol"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: productarea.width - leftcol.width - 5
            Behavior on width { NumberAnimation { duration: 200 } }

            ColumnLayout {
                anchors.fill: parent
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "manualaddbutton"
                        Layout.alignment: Qt.AlignTop
                        text: "Manually Add Products"
                        enabled: !shipmentmodel.locked
                        onClicked: manualproductadd.visible = !manualproductadd.visible
                    }
                    // right-aligned, wrapping when the column is narrow
                    Flow {
                        Layout.fillWidth: true
                        layoutDirection: Qt.RightToLeft
                        spacing: 5
                        Button {
                            objectName: "readersettingsbutton"
                            text: "Reader Settings"
                            onClicked: {
                                shipmentmodel.endPolling()
                                readersettingsPopup.open()
                            }
                        }
                        CheckBox {
                            id: continuousscan
                            objectName: "continuousscan"
                            text: "Continuous Scan"
                            checked: true
                        }
                        Button {
                            objectName: "scanbutton"
                            text: continuousscan.checked ? (shipmentmodel.readerPolling ? "Stop Scanning" : "Start Scanning")
                                                         : "Scan"
                            enabled: !shipmentmodel.locked
                            onClicked: shipmentmodel.scanClicked()
                        }
                        RadioButton {
                            id: scanadd
                            objectName: "scanadd"
                            text: "Add To List"
                            checked: true
                            exclusiveGroup: scanmode
                            enabled: !shipmentmodel.locked
                        }
                        RadioButton {
                            id: scanremove
                            objectName: "scanremove"
                            text: "Remove From List"
                            exclusiveGroup: scanmode
                            enabled: !shipmentmodel.locked
                        }
                        ExclusiveGroup { id: scanmode }
                    }
                }
                TableView {
                    id: pagetable2
                    objectName: "pagetable2"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: shipmentmodel.quantities
                    onActivated: shipmentmodel.editQuantity(currentRow)
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        Behavior on height { NumberAnimation { duration: 200 } }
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
                    TableViewColumn { title: "Price"; role: "price"; width: 100 }
                }
            }

            Rectangle {
                id: quantityeditor
                objectName: "quantityeditor"
                anchors.fill: parent
                visible: false
                color: "#eeeeee"
                MouseArea { anchors.fill: parent }
                Column {
                    anchors.centerIn: parent
                    spacing: 10
                    TextField {
                        id: textinput
                        objectName: "textinput"
                        property int product_id: 0
                        width: 200
                        text: "0"
                        validator: IntValidator { bottom: 0; top: 1000 }
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    Button {
                        objectName: "updatebutton"
                        width: 200
                        text: "Update"
                        onClicked: shipmentmodel.updateQuantity()
                    }
                }
            }
        }
    }

    QQC2.Popup {
        id: readersettingsPopup
        objectName: "readersettingsPopup"
        x: 20
        y: 20
        width: shipmentmodel.width - 40
        height: shipmentmodel.height - 40
        ScrollView {
            anchors.fill: parent
            Column {
                width: readersettingsPopup.availableWidth - 20
                spacing: 10
                Button {
                    anchors.right: parent.right
                    text: "Close"
                    onClicked: readersettingsPopup.close()
                }
                ElementReaderPollingSettings {
                    width: parent.width
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
