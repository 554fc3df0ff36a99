import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// Sells or de-tags the goods gathered from tag reads, picks and typed
// quantities: a sale is stored as an order with its customer, a de-tagging
// retires the tags for the chosen reason.
OrderModel {
    id: ordermodel

    property string pagetitle: order_id === 0 ? "New Order" : "Modify Order"

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool readerPolling: hasReader && reader.polling
    readonly property bool salesWording: appsettings.salesmode === "Sales"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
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

    function clearAll() {
        if (hasReader)
            reader.reset()
        quantities.clearQuantities()
    }

    function pickProduct(row) {
        if (row < 0)
            return
        var product_id = parseInt(productsmodel.get(row).product_id, 10)
        if (product_id > 0)
            quantities.increaseQuantity(product_id)
    }

    function editQuantity(row) {
        if (row < 0)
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

    function saveClicked() {
        endPolling()
        if (quantities.products === 0) {
            alert.message = "No products have been selected"
            return
        }
        if (order_id === 0)
            untagcat.open()
        else
            customerdetails.visible = true
    }

    function confirmUntag() {
        untagcat.close()
        if (saveasorder)
            customerdetails.visible = true
        else
            quantities.markTagsSold()
    }

    function saveOrder() {
        showLoading("Saving")
        save()
    }

    // After a stored sale, cancellation or de-tagging.
    function completed(resetReader) {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        if (resetReader && hasReader)
            reader.reset()
        if (stayonorderform)
            stackView.push({ item: Qt.resolvedUrl("FormOrder.qml"), properties: { order_id: 0 }, replace: true })
        else
            stackView.cleanPop()
    }

    function back() {
        endPolling()
        stackView.cleanPop()
    }

    Component.onDestruction: timedscan.restore()

    onSaveSuccessful: completed(false)
    onSaveFailed: {
        showLoading("")
        alert.message = message
    }

    Connections {
        target: ordermodel.quantities
        function onSaveSuccessful() {
            if (!ordermodel.saveasorder)
                ordermodel.completed(true)
        }
        // A tag retirement that failed stored nothing; the rows stay.
        function onSaveFailed(message) {
            ordermodel.showLoading("")
            alert.message = message
        }
        function onRemovestockvaluesChanged() {
            locquan.removestockvalues = ordermodel.quantities.removestockvalues
        }
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }

    LocationsQuantitiesTableModel {
        id: locquan
        objectName: "locquan"
        removestockvalues: ordermodel.quantities.removestockvalues
    }

    ListModel {
        id: reasons
        ListElement { reason_id: 6; title: "Unspecified / Unknown" }
        ListElement { reason_id: 7; title: "Untracked Sale" }
        ListElement { reason_id: 8; title: "Untracked Transfer" }
        ListElement { reason_id: 9; title: "Defective" }
        ListElement { reason_id: 10; title: "Used For Parts" }
        ListElement { reason_id: 11; title: "Lack Of Turnover" }
        ListElement { reason_id: 12; title: "Stolen" }
    }

    Connections {
        target: ordermodel.hasReader ? reader : null
        function onEpcsChanged() {
            if (scanadd.checked)
                ordermodel.quantities.addTags(reader.epcs)
            else
                ordermodel.quantities.removeTags(reader.epcs)
        }
        function onPollingChanged() {
            if (!reader.polling)
                ordermodel.timedscan.restore()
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
            Text { text: "Sales & Detagging"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text {
                objectName: "crumbaction"
                text: ordermodel.order_id !== 0 ? "Edit Record" : "New Record"
                color: Style.primaryTextColor
            }
            Item { Layout.fillWidth: true }
            CheckBox {
                id: staycheckbox
                objectName: "staycheckbox"
                text: "Stay On This Page"
                checked: ordermodel.stayonorderform
                onCheckedChanged: ordermodel.stayonorderform = checked
                style: CheckBoxStyle {
                    label: Text { text: control.text; color: Style.primaryTextColor }
                }
            }
            Button {
                objectName: "cancelorderbutton"
                text: "Cancel Order"
                visible: ordermodel.order_id !== 0
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "savebutton"
                text: "Save"
                onClicked: ordermodel.saveClicked()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: ordermodel.back()
            }
        }
    }

    Item {
        id: productarea
        anchors.top: breadcrumbtrail.bottom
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
                    onActivated: ordermodel.pickProduct(currentRow)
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
                        visible: ordermodel.salesWording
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
                                ordermodel.endPolling()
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
                            text: continuousscan.checked ? (ordermodel.readerPolling ? "Stop Scanning" : "Start Scanning")
                                                         : "Scan"
                            onClicked: ordermodel.scanClicked()
                        }
                        RadioButton {
                            id: scanadd
                            objectName: "scanadd"
                            text: ordermodel.salesWording ? "Add To Cart" : "Add To List"
                            checked: true
                            exclusiveGroup: scanmode
                        }
                        RadioButton {
                            id: scanremove
                            objectName: "scanremove"
                            text: ordermodel.salesWording ? "Remove From Cart" : "Remove From List"
                            exclusiveGroup: scanmode
                        }
                        Button {
                            objectName: "clearallbutton"
                            text: "Clear All"
                            onClicked: ordermodel.clearAll()
                        }
                        ExclusiveGroup { id: scanmode }
                    }
                }
                TableView {
                    id: pagetable2
                    objectName: "pagetable2"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: ordermodel.quantities
                    onActivated: ordermodel.editQuantity(currentRow)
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
                    TableViewColumn {
                        title: "Image"; role: "image"; width: 100
                        delegate: Image {
                            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                            anchors.fill: parent
                            anchors.margins: 2
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: Pictures.address(styleData.value !== undefined ? styleData.value : "")
                        }
                    }
                    TableViewColumn { title: "Title"; role: "title"; width: 100 }
                    TableViewColumn { title: "Category"; role: "category"; width: 200 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                    TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                    TableViewColumn { objectName: "pricecolumn"; title: "Price"; role: ordermodel.quantities.salepricerole; width: 100 }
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
                        onClicked: ordermodel.updateQuantity()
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
        width: ordermodel.width - 40
        height: ordermodel.height - 40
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

    FormCustomerDetails {
        id: customerdetails
        objectName: "customerdetails"
        model: ordermodel.customer
        onSave: ordermodel.saveOrder()
        onSkip: ordermodel.saveOrder()
    }

    QQC2.Popup {
        id: untagcat
        objectName: "untagcat"
        x: 20
        y: 20
        width: ordermodel.width - 40
        height: ordermodel.height - 40
        modal: true
        clip: true
        closePolicy: QQC2.Popup.CloseOnEscape | QQC2.Popup.CloseOnPressOutside
        background: Rectangle { color: "white" }

        ScrollView {
            anchors.fill: parent
            Column {
                x: 20
                width: untagcat.width - 40
                spacing: 10
                Text {
                    text: "Action Confirmation Required"
                    font.bold: true
                    font.pixelSize: 14
                }
                Text {
                    width: ordermodel.width - 60
                    wrapMode: Text.WordWrap
                    text: "This will mark these tags as deleted so they are no longer tracked. Please select the reason you are untagging these products:"
                }
                ExclusiveGroup { id: detagreasonGroup }
                RadioButton {
                    id: saleoption
                    objectName: "saleoption"
                    text: "This was a sale/order"
                    exclusiveGroup: detagreasonGroup
                    checked: ordermodel.saveasorder
                    onClicked: ordermodel.saveasorder = true
                }
                RadioButton {
                    id: otherreason
                    objectName: "otherreason"
                    text: "Untagging for another reason"
                    exclusiveGroup: detagreasonGroup
                    checked: !ordermodel.saveasorder
                    onClicked: ordermodel.saveasorder = false
                }
                Row {
                    spacing: 10
                    visible: !ordermodel.saveasorder
                    Text {
                        text: "Please Specify:"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ComboBox {
                        id: reasonchooser
                        objectName: "reasonchooser"
                        width: 250
                        model: reasons
                        textRole: "title"
                        onCurrentIndexChanged: {
                            if (currentIndex < 0)
                                return
                            var id = reasons.get(currentIndex).reason_id
                            if (id !== ordermodel.quantities.untagcause)
                                ordermodel.quantities.untagcause = id
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Are you sure you wish to continue?"
                }
                Row {
                    spacing: 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    Button {
                        objectName: "untagyes"
                        text: "Yes"
                        onClicked: ordermodel.confirmUntag()
                    }
                    Button {
                        objectName: "untagno"
                        text: "No"
                        onClicked: untagcat.close()
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        question: "Are you sure you wish to cancel this order?"
        onConfirmed: {
            visible = false
            ordermodel.cancel()
        }
    }

    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        anchors.fill: parent
        visible: ordermodel.quantities.removestockvalues.length > 0
        color: Qt.rgba(1, 1, 1, 0.8)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.color: "grey"
            border.width: 1

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                Text {
                    text: "Action Confirmation Required"
                    font.bold: true
                    font.pixelSize: 14
                }
                Text {
                    Layout.fillWidth: true
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    text: "These tagged products currently belong to the following locations stock counts:"
                }
                TableView {
                    id: locationtable
                    objectName: "locationtable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: locquan
                    sortIndicatorVisible: true
                    onColumnCountChanged: TableSort.showModelOrder(locationtable, locquan)
                    onSortIndicatorColumnChanged: TableSort.sortByArrow(locationtable, locquan)
                    onSortIndicatorOrderChanged: TableSort.sortByArrow(locationtable, locquan)
                    section.property: "location"
                    section.delegate: Rectangle {
                        width: locationtable.width
                        height: sectiontext.implicitHeight + 10
                        color: Style.primaryColor
                        Text {
                            id: sectiontext
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 5
                            anchors.verticalCenter: parent.verticalCenter
                            text: section
                            font.bold: true
                            elide: Text.ElideRight
                            color: Style.primaryTextColor
                        }
                    }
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
                    TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                    TableViewColumn { title: "Title"; role: "title"; width: 100 }
                    TableViewColumn { title: "Category"; role: "category"; width: 200 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                    TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                    TableViewColumn { title: "Price"; role: "price"; width: 100 }
                    TableViewColumn { title: "Created"; role: "created"; width: 100 }
                    TableViewColumn { title: "Created By"; role: "createdby"; width: 100 }
                    TableViewColumn { title: "Last Modified"; role: "modified"; width: 100 }
                    TableViewColumn { title: "Last Modified By"; role: "modifiedby"; width: 100 }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "reducestockbutton"
                        text: "Reduce Location's Stock Levels"
                        onClicked: {
                            ordermodel.quantities.removestockconfirm = true
                            ordermodel.quantities.markTagsSold(true)
                        }
                    }
                    Button {
                        objectName: "keepstockbutton"
                        text: "Don't Change Locations Stock Level"
                        onClicked: ordermodel.quantities.markTagsSold(true)
                    }
                    Button {
                        objectName: "removecancelbutton"
                        text: "Cancel"
                        onClicked: ordermodel.quantities.removestockvalues = []
                    }
                }
            }
        }
    }
}
