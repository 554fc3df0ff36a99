import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Corrects the stock one location holds: tags read add or remove units,
// products can be given a total, and the result is saved with history.
LocationModel {
    id: locationmodel

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool readerPolling: hasReader && reader.polling
    readonly property bool maywrite: appsettings.secureAccess("permissions/locations", "write", location_id)

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    // A whole number typed into a row's total; anything else is not a count.
    function parseCount(text) {
        var t = String(text).trim()
        if (!/^[0-9]+$/.test(t))
            return -1
        var n = parseInt(t, 10)
        return n > 2147483647 ? -1 : n
    }

    function setRowQuantity(row, text) {
        var n = parseCount(text)
        if (n < 0)
            return false
        var product_id = locationstock.getProduct_id(row)
        if (product_id === 0)
            return false
        if (locationstock.getQuantity(product_id) !== n)
            locationstock.setRowQuantity(row, n)
        return true
    }

    function endPolling() {
        timedscan.end()
    }

    function restoreTimedScan() {
        timedscan.restore()
    }

    // Keeps the reader's timed-scan values while this page polls without the sweep.
    property ReaderTimedScan timedscan: ReaderTimedScan {}

    function scanClicked() {
        searchbox.text = ""
        if (!hasReader)
            return
        if (continuousscan.checked && reader.polling) {
            console.log("reader currently polling so end it")
            endPolling()
        } else if (continuousscan.checked) {
            console.log("reader currently not polling so start it up")
            timedscan.start()
        } else {
            reader.scan()
        }
    }

    function openConfirmation(allow) {
        endPolling()
        confirmchangesPopup.allowsave = allow
        confirmchangesPopup.open()
    }

    function save() {
        confirmchangesPopup.close()
        if (!appsettings.secureAccess("permissions/locations", "write", location_id)) {
            alert.message = "You do not have permission to change this location's stock"
            return
        }
        showLoading("Saving")
        locationstock.save()
    }

    function back() {
        endPolling()
        if (typeof stackView !== "undefined")
            stackView.cleanPop()
    }

    Component.onDestruction: timedscan.restore()

    ProductQuantityTableModel {
        id: locationstock
        objectName: "locationstock"
        location_id: locationmodel.location_id
        quantity_id: locationmodel.quantity_id
        autoload: true
        onSaveSuccessful: {
            // A synchronisation already under way ignores this request and
            // drives the overlay itself; a new one clears it when it ends.
            var running = appsettings.isWaiting || appsettings.isSyncing
                    || (appsettings.synccontroller !== null && appsettings.synccontroller.processing)
            locationmodel.showLoading(running ? appsettings.processingmessage : "Performing Sync")
            appsettings.postMessage("sync")
            if (typeof stackView !== "undefined")
                stackView.pop()
        }
        onSaveFailed: {
            locationmodel.showLoading("")
            alert.message = message
        }
    }

    // The rows whose new total differs from the old one.
    ProductQuantityChangedFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        sourceModel: locationstock
    }

    ProductsModel {
        id: productsmodel
    }

    Connections {
        target: locationmodel.hasReader ? reader : null
        function onEpcsChanged() {
            if (scanmode.currentIndex === 0) {
                console.log("onEpcsChanged addTags")
                locationstock.addTags(reader.epcs)
            } else {
                console.log("onEpcsChanged removeTags")
                locationstock.removeTags(reader.epcs)
            }
        }
        function onPollingChanged() {
            if (!reader.polling)
                locationmodel.restoreTimedScan()
        }
    }

    Rectangle {
        id: breadcrumb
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
            Text { text: "Locations"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "locationtitle"; text: locationmodel.title; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Edit Stock"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "viewchangesbutton"
                text: "View Changes"
                onClicked: locationmodel.openConfirmation(false)
            }
            Button {
                id: savebutton
                objectName: "savebutton"
                text: "Save and Continue"
                enabled: locationmodel.maywrite
                onClicked: locationmodel.openConfirmation(true)
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: locationmodel.back()
            }
        }
    }

    ColumnLayout {
        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: toolrow.implicitHeight + 10
            RowLayout {
                id: toolrow
                anchors.fill: parent
                TextField {
                    id: mainsearchbox
                    objectName: "mainsearchbox"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 200
                    placeholderText: "Find Product..."
                    onTextChanged: locationstock.search = text
                    onEditingFinished: locationstock.search = text
                }
                Button {
                    text: "Search"
                    onClicked: locationstock.search = mainsearchbox.text
                }
                Button {
                    objectName: "clearbutton"
                    text: "Clear"
                    onClicked: mainsearchbox.text = ""
                }
                Item { Layout.preferredWidth: 20 }
                Button {
                    objectName: "manualaddbutton"
                    text: "Manually Add Products"
                    visible: appsettings.salesmode === "Sales"
                    onClicked: manualproductadd.open()
                }
                Button {
                    objectName: "scanbutton"
                    text: continuousscan.checked ? (locationmodel.readerPolling ? "Stop Scanning" : "Start Scanning")
                                                 : "Scan"
                    onClicked: locationmodel.scanClicked()
                }
                CheckBox {
                    id: continuousscan
                    objectName: "continuousscan"
                    text: "Continuous Scan"
                    checked: true
                }
                ComboBox {
                    id: scanmode
                    objectName: "scanmode"
                    Layout.preferredWidth: 220
                    model: ["Add To List", "Remove From List"]
                }
                Button {
                    objectName: "readersettingsbutton"
                    text: "Reader Settings"
                    onClicked: {
                        locationmodel.endPolling()
                        readersettingsPopup.open()
                    }
                }
            }
        }

        TableView {
            id: pagetable2
            objectName: "pagetable2"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: locationstock

            rowDelegate: Rectangle {
                height: 50
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            }

            TableViewColumn {
                title: "Old Total"
                role: "origquantity"
                width: 95
                delegate: Text {
                    text: styleData.value !== undefined ? styleData.value : ""
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            TableViewColumn {
                title: "New Total"
                role: "quantity"
                width: 95
                delegate: Item {
                    Text {
                        anchors.fill: parent
                        visible: !styleData.selected
                        text: styleData.value !== undefined ? styleData.value : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Loader {
                        anchors.centerIn: parent
                        active: styleData.selected
                        sourceComponent: TextField {
                            objectName: "newtotalfield"
                            width: 60
                            text: styleData.value !== undefined ? styleData.value : ""
                            inputMethodHints: Qt.ImhDigitsOnly
                            onTextChanged: locationmodel.setRowQuantity(styleData.row, text)
                        }
                    }
                }
            }
            ElementImageColumn {}
            TableViewColumn { title: "GTIN"; role: "gtin"; width: 145 }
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

    QQC2.Popup {
        id: readersettingsPopup
        objectName: "readersettingsPopup"
        x: 20
        y: 20
        width: locationmodel.width - 40
        height: locationmodel.height - 40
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
                    objectName: "readerpollingsettings"
                    width: parent.width
                }
            }
        }
    }

    QQC2.Popup {
        id: manualproductadd
        objectName: "manualproductadd"
        x: 20
        y: 20
        width: locationmodel.width - 40
        height: locationmodel.height - 40

        ColumnLayout {
            anchors.fill: parent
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
                Button {
                    text: "Close"
                    onClicked: manualproductadd.close()
                }
            }
            TableView {
                id: pagetable
                objectName: "pagetable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: productsmodel
                rowDelegate: Rectangle {
                    height: 50
                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                }
                onActivated: locationmodel.pickProduct(row)

                ElementImageColumn {}
                TableViewColumn { title: "GTIN"; role: "gtin"; width: 145 }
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

    function pickProduct(row) {
        var product_id = parseInt(productsmodel.get(row).product_id, 10)
        if (!(product_id > 0))
            return
        var current = locationstock.getQuantity(product_id)
        console.log("product_id:" + product_id)
        console.log("getQuantity:" + current)
        manualval.value = current > 0 ? current : 1
        manualquantityPopup.currentproduct_id = product_id
        manualquantityPopup.open()
    }

    QQC2.Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        modal: true
        width: 300
        height: manualcol.implicitHeight + 40
        x: (locationmodel.width - width) / 2
        y: (locationmodel.height - height) / 2

        Column {
            id: manualcol
            width: parent.width
            spacing: 10
            Text {
                text: "Add Products"
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Enter the total quantity for this product"
            }
            SpinBox {
                id: manualval
                objectName: "manualval"
                width: parent.width
                minimumValue: 0
                maximumValue: 2147483647
                decimals: 0
            }
            Button {
                objectName: "manualsavebutton"
                width: parent.width
                text: "Save"
                onClicked: {
                    locationstock.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
                    manualnotification.open()
                    manualquantityPopup.close()
                }
            }
            Button {
                width: parent.width
                text: "Close"
                onClicked: manualquantityPopup.close()
            }
        }
    }

    QQC2.Popup {
        id: manualnotification
        objectName: "manualnotification"
        modal: true
        width: 250
        height: notecol.implicitHeight + 40
        x: (locationmodel.width - width) / 2
        y: (locationmodel.height - height) / 2

        Column {
            id: notecol
            width: parent.width
            spacing: 10
            Text { text: "Product has been added to list" }
            Button {
                width: parent.width
                text: "Done"
                onClicked: manualnotification.close()
            }
        }
    }

    QQC2.Popup {
        id: confirmchangesPopup
        objectName: "confirmchangesPopup"
        property bool allowsave: false
        modal: true
        x: 20
        y: 20
        width: locationmodel.width - 40
        height: locationmodel.height - 40

        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            Text {
                text: "Confirmation Required"
                font.pixelSize: 20
                font.bold: true
                font.underline: true
            }
            Text { text: "The following changes will be made to the locations stock count" }
            FieldContent {
                objectName: "confirmoldtotal"
                Layout.fillWidth: true
                fieldname: "Old Total"
                fieldvalue: locationstock.totalorigquantity
            }
            FieldContent {
                objectName: "confirmnewtotal"
                Layout.fillWidth: true
                fieldname: "New Total"
                fieldvalue: locationstock.totalquantity
            }
            TableView {
                objectName: "changestable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: productfiltermodel
                rowDelegate: Rectangle {
                    height: 50
                    color: styleData.alternate ? "#eee" : "#fff"
                }
                TableViewColumn { title: "Old Total"; role: "origquantity"; width: 95
                    delegate: Text {
                        text: styleData.value !== undefined ? styleData.value : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                TableViewColumn { title: "New Total"; role: "quantity"; width: 95
                    delegate: Text {
                        text: styleData.value !== undefined ? styleData.value : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                ElementImageColumn {}
                TableViewColumn { title: "GTIN"; role: "gtin"; width: 145 }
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
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "confirmclosebutton"
                    text: confirmchangesPopup.allowsave ? "Cancel" : "Close"
                    onClicked: confirmchangesPopup.close()
                }
                Button {
                    objectName: "confirmsavebutton"
                    text: "Save"
                    visible: confirmchangesPopup.allowsave
                    onClicked: locationmodel.save()
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
