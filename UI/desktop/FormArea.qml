import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Edits one planogram area: its name, planned and current stock levels,
// entered by reading tags, picking products or typing counts.
AreaModel {
    id: areamodel
    property string pagetitle: area_id === 0 ? "New Area" : "Modify Area"
    property bool editExpected: true
    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool readerPolling: hasReader && reader.polling
    readonly property bool maywrite: appsettings.secureAccess("permissions/planograms", "write",
                                                              location_id !== 0 ? location_id : appsettings.location_id)

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function saveForm() {
        if (!appsettings.secureAccess("permissions/planograms", "write",
                                      location_id !== 0 ? location_id : appsettings.location_id)) {
            alert.message = "You do not have permission to change planograms"
            return
        }
        timedscan.end()
        showLoading("Saving")
        save()
    }

    function scanClicked() {
        searchbox.text = ""
        if (!hasReader)
            return
        if (continuousscan.checked && reader.polling) {
            console.log("reader currently polling so end it")
            timedscan.end()
        } else if (continuousscan.checked) {
            console.log("reader currently not polling so start it up")
            timedscan.start()
        } else {
            reader.scan()
        }
    }

    function openEditor(product_id, count, expected) {
        textinput.product_id = product_id
        textinput.text = String(count)
        quantityeditor.editSingleExpected = expected
        quantityeditor.visible = true
    }

    function updateCount() {
        var n = parseInt(textinput.text, 10)
        products.setQuantity(textinput.product_id, isNaN(n) ? 0 : n, quantityeditor.editSingleExpected)
        quantityeditor.visible = false
    }

    function leave() {
        timedscan.end()
        stackView.cleanPop()
    }

    function home() {
        timedscan.end()
        stackView.pop(stackView.find(function(item) { return item.objectName === "PageHomeScreen" }))
    }

    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        showLoading("")
        alert.message = message
    }

    // Keeps the reader's timed-scan values while this form polls.
    property ReaderTimedScan timedscan: ReaderTimedScan {}
    Component.onDestruction: timedscan.restore()

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }

    Connections {
        target: areamodel.hasReader ? reader : null
        function onEpcsChanged() {
            if (scanadd.checked) {
                console.log("onEpcsChanged addTags")
                areamodel.products.addTags(reader.epcs, areamodel.editExpected)
            } else {
                console.log("onEpcsChanged removeTags")
                areamodel.products.removeTags(reader.epcs, areamodel.editExpected)
            }
        }
        function onPollingChanged() {
            if (!reader.polling)
                timedscan.restore()
        }
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.margins: 10
            Button { text: qsTr("Home"); onClicked: areamodel.home() }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: areamodel.title; color: Style.primaryTextColor; visible: areamodel.area_id !== 0 }
            Text { text: ">"; color: Style.primaryTextColor; visible: areamodel.area_id !== 0 }
            Text {
                objectName: "formtitle"
                text: areamodel.area_id !== 0 ? "Edit Area" : "New Area"
                color: Style.primaryTextColor
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "savebutton"
                text: qsTr("Save and Close")
                visible: areamodel.maywrite
                onClicked: areamodel.saveForm()
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: areamodel.leave()
            }
        }
    }

    GridLayout {
        id: formfields
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        columns: 2
        z: 2
        Label { text: "Title:" }
        TextField {
            objectName: "titlefield"
            Layout.fillWidth: true
            text: areamodel.title
            onTextChanged: areamodel.title = text
        }
        Label { text: "Currently Editing:"; visible: areamodel.area_id !== 0 }
        RowLayout {
            visible: areamodel.area_id !== 0
            ExclusiveGroup { id: editExpectedGroup }
            RadioButton {
                objectName: "currentlevel"
                text: "Current Stock Level"
                exclusiveGroup: editExpectedGroup
                checked: !areamodel.editExpected
                onClicked: areamodel.editExpected = false
            }
            RadioButton {
                objectName: "plannedlevel"
                text: "Planned Stock Level"
                exclusiveGroup: editExpectedGroup
                checked: areamodel.editExpected
                onClicked: areamodel.editExpected = true
            }
        }
    }

    Item {
        id: workarea
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Item {
            id: leftcolumn
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: manualproductadd.visible ? workarea.width / 2 - 5 : 0
            clip: true
            Behavior on width { NumberAnimation { duration: 150 } }

            ColumnLayout {
                id: manualproductadd
                objectName: "manualproductadd"
                anchors.fill: parent
                visible: false
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 10
                    TextField {
                        id: searchbox
                        objectName: "searchbox"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Find Product...")
                        onTextChanged: productsmodel.search = text
                        onEditingFinished: productsmodel.performSearch(productsmodel.search)
                    }
                    Button {
                        text: qsTr("Search")
                        onClicked: productsmodel.performSearch(productsmodel.search)
                    }
                    Button {
                        text: qsTr("Clear")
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
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    ElementImageColumn {}
                    TableViewColumn { role: "gtin"; title: "GTIN"; width: 100 }
                    TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 200 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    TableViewColumn { role: "manufacturer_partno"; title: "Part No."; width: 100 }
                    TableViewColumn { role: "colour1"; title: "Primary Colour"; width: 100 }
                    TableViewColumn { role: "colour2"; title: "Secondary Colour"; width: 100 }
                    TableViewColumn { role: "price"; title: "Price"; width: 100 }
                    onActivated: {
                        var entry = productsmodel.get(currentRow)
                        if (entry && entry.product_id !== undefined)
                            areamodel.products.increaseQuantity(Number(entry.product_id), areamodel.editExpected)
                    }
                }
            }
        }

        Item {
            id: rightcolumn
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: workarea.width - leftcolumn.width - 5

            ColumnLayout {
                anchors.fill: parent
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 10
                    Button {
                        objectName: "manualaddbutton"
                        text: qsTr("Manually Add Products")
                        onClicked: manualproductadd.visible = !manualproductadd.visible
                    }
                    Item { Layout.fillWidth: true }
                    ExclusiveGroup { id: scanmode }
                    RadioButton { id: scanremove; objectName: "scanremove"; text: "Remove From List"; exclusiveGroup: scanmode }
                    RadioButton { id: scanadd; objectName: "scanadd"; text: "Add To List"; exclusiveGroup: scanmode; checked: true }
                    Button {
                        objectName: "scanbutton"
                        text: continuousscan.checked ? (areamodel.readerPolling ? "Stop Scanning" : "Start Scanning") : "Scan"
                        onClicked: areamodel.scanClicked()
                    }
                    CheckBox { id: continuousscan; objectName: "continuousscan"; text: "Continuous Scan"; checked: true }
                    Button {
                        objectName: "readersettingsbutton"
                        text: qsTr("Reader Settings")
                        onClicked: {
                            if (areamodel.readerPolling)
                                reader.pollEnd()
                            timedscan.restore()
                            readersettingsPopup.open()
                        }
                    }
                }
                TableView {
                    id: pagetable2
                    objectName: "pagetable2"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: areamodel.products
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn {
                        role: "actual"
                        title: "Current"
                        width: 50
                        delegate: Item {
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 10
                                border.width: 1
                                border.color: "grey"
                                color: "transparent"
                                Text { anchors.centerIn: parent; text: styleData.value !== undefined ? String(styleData.value) : "" }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    var entry = areamodel.products.get(styleData.row)
                                    areamodel.openEditor(entry.product_id, entry.actual, false)
                                }
                            }
                        }
                    }
                    TableViewColumn {
                        role: "expected"
                        title: "Planned"
                        width: 50
                        delegate: Item {
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 10
                                border.width: 1
                                border.color: "grey"
                                color: "transparent"
                                Text { anchors.centerIn: parent; text: styleData.value !== undefined ? String(styleData.value) : "" }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    var entry = areamodel.products.get(styleData.row)
                                    areamodel.openEditor(entry.product_id, entry.expected, true)
                                }
                            }
                        }
                    }
                    TableViewColumn {
                        role: "image"
                        title: "Image"
                        width: 100
                        delegate: Image {
                            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                            anchors.fill: parent
                            anchors.margins: 2
                            fillMode: Image.PreserveAspectFit
                            source: Pictures.address(styleData.value !== undefined ? styleData.value : "")
                        }
                    }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 200 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    TableViewColumn { role: "price"; title: "Price"; width: 100 }
                    onActivated: {
                        var entry = areamodel.products.get(row)
                        areamodel.openEditor(entry.product_id,
                                             areamodel.editExpected ? entry.expected : entry.actual,
                                             areamodel.editExpected)
                    }
                }
            }

            Rectangle {
                id: quantityeditor
                objectName: "quantityeditor"
                property bool editSingleExpected: true
                anchors.fill: parent
                visible: false
                color: Qt.rgba(1, 1, 1, 0.9)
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
                    }
                    Button {
                        objectName: "updatebutton"
                        width: 200
                        text: qsTr("Update")
                        onClicked: areamodel.updateCount()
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
        width: areamodel.width - 40
        height: areamodel.height - 40
        ScrollView {
            anchors.fill: parent
            Column {
                width: readersettingsPopup.availableWidth - 20
                spacing: 10
                Button {
                    anchors.right: parent.right
                    text: qsTr("Close")
                    onClicked: readersettingsPopup.close()
                }
                ElementReaderPollingSettings { width: parent.width }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 300
        message: ""
    }
}
