import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// Prints RFID labels for many products at once through the printer's queue.
ColumnLayout {
    id: root
    objectName: "PageBatchPrint"
    property string pagetitle: "Batch Print"
    property bool autoload: false
    property int quantity_id: 0
    // Why the last print run failed; the page stays while it is shown.
    property string printfailure: ""
    // Whether the run that the printer reports on was started here.
    property bool printing: false
    property bool completed: false
    readonly property var queue: printer.queuedproducts

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    // Shown again after a pop: labels made meanwhile (File > Label Manager)
    // are offered.
    function refresh() {
        labelsmodel.refresh()
        labelcombo.showLabel()
    }

    // Hands the stock set to the queue. The queue loads only on a change, so
    // an opening for the same set as the last one loads it here.
    function forwardStockSet() {
        var same = queue.autoload === autoload && queue.quantity_id === quantity_id
        queue.quantity_id = quantity_id
        queue.autoload = autoload
        if (same && autoload)
            queue.load(quantity_id)
    }

    onAutoloadChanged: if (completed) queue.autoload = autoload
    onQuantity_idChanged: if (completed) queue.quantity_id = quantity_id

    Component.onCompleted: {
        if (autoload || quantity_id !== 0)
            forwardStockSet()
        completed = true
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }

    LabelsModel {
        id: labelsmodel
        objectName: "labelsmodel"
    }

    Connections {
        target: reader
        function onEpcsChanged() { productsmodel.searchEpcs(reader.epcs) }
    }

    Connections {
        target: printer
        function onPrintFailed(message) {
            if (root.printing)
                root.printfailure = message
        }
        function onPrinted() {
            if (!root.printing)
                return
            root.printing = false
            if (root.printfailure !== "") {
                loading.message = ""
                alert.message = root.printfailure
                return
            }
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            stackView.cleanPop()
        }
    }

    Rectangle {
        id: breadcrumb
        Layout.fillWidth: true
        Layout.preferredHeight: barrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: barrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Products & Tagging"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Batch Print"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "printbutton"
                text: "Print"
                onClicked: printsettings.visible = true
            }
            Button {
                objectName: "clearqueuebutton"
                text: "Clear"
                onClicked: root.queue.clearQuantities()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        id: content
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10

        ColumnLayout {
            id: productpane
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 10
            width: content.width / 2 - 5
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
                    objectName: "searchbutton"
                    text: "Search"
                    onClicked: productsmodel.performSearch(productsmodel.search)
                }
                Button {
                    objectName: "searchclearbutton"
                    text: "Clear"
                    onClicked: {
                        searchbox.text = ""
                        productsmodel.performSearch("")
                    }
                }
                Button {
                    objectName: "scanbutton"
                    text: "Scan"
                    onClicked: {
                        searchbox.text = ""
                        reader.scan()
                    }
                }
            }
            TableView {
                id: pagetable
                objectName: "pagetable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: productsmodel
                sortIndicatorVisible: true
                onColumnCountChanged: TableSort.showModelOrder(pagetable, productsmodel)
                onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, productsmodel)
                onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, productsmodel)
                onActivated: root.queue.increaseQuantity(Number(productsmodel.get(row).product_id))
                rowDelegate: Rectangle {
                    height: 50
                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                }
                ElementImageColumn { role: "imagesmall" }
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
                TableViewColumn { title: "Created"; role: "created"; width: 100 }
                TableViewColumn { title: "Last Modified"; role: "modified"; width: 100 }
            }
        }

        Item {
            id: queuepane
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 10
            width: content.width / 2 - 5
            ColumnLayout {
                anchors.fill: parent
                Text {
                    Layout.fillWidth: true
                    Layout.preferredHeight: searchbox.height
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: "Print Queue (double click items on the left to add the the queue, or double click below to remove them)"
                }
                TableView {
                    id: pagetable2
                    objectName: "pagetable2"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: root.queue
                    onActivated: {
                        console.log("TableView Remove Activated Row: " + row)
                        console.log("decreaseQuantity: " + root.queue.getProduct_id(row))
                        root.queue.decreaseQuantity(root.queue.getProduct_id(row))
                    }
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        Behavior on height { NumberAnimation {} }
                    }
                    TableViewColumn {
                        title: "Quantity"
                        role: "quantity"
                        width: 50
                        delegate: Item {
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 10
                                color: "transparent"
                                border.color: "grey"
                                border.width: 1
                                Text {
                                    anchors.centerIn: parent
                                    text: styleData.value === undefined ? "" : styleData.value
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.editQuantity(styleData.row, styleData.value)
                            }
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
                color: Qt.rgba(1, 1, 1, 0.9)
                MouseArea { anchors.fill: parent }
                ColumnLayout {
                    anchors.centerIn: parent
                    TextField {
                        id: textinput
                        objectName: "textinput"
                        property int product_id: 0
                        Layout.preferredWidth: 200
                        text: "0"
                        validator: IntValidator { bottom: 0; top: 1000 }
                    }
                    Button {
                        objectName: "updatebutton"
                        Layout.preferredWidth: 200
                        text: "Update"
                        onClicked: {
                            root.queue.setQuantity(textinput.product_id, Number(textinput.text) || 0)
                            quantityeditor.visible = false
                        }
                    }
                }
            }
        }

        Rectangle {
            id: printsettings
            objectName: "printsettings"
            anchors.fill: parent
            visible: false
            color: "white"
            MouseArea { anchors.fill: parent }
            GridLayout {
                anchors.centerIn: parent
                columns: 2
                rowSpacing: 10
                columnSpacing: 10

                Text { text: "Label:" }
                ComboBox {
                    id: labelcombo
                    objectName: "labelcombo"
                    Layout.preferredWidth: 300
                    model: labelsmodel
                    textRole: "title"
                    function showLabel() {
                        currentIndex = printer.label_id === 0 ? -1 : labelsmodel.indexOf(printer.label_id)
                    }
                    Component.onCompleted: showLabel()
                    onCountChanged: showLabel()
                    onActivated: printer.label_id = labelsmodel.label_id(index)
                    Connections {
                        target: printer
                        function onLabel_idChanged() { labelcombo.showLabel() }
                    }
                }

                Text { text: "Printer Resolution:" }
                ComboBox {
                    id: dpicombo
                    objectName: "dpicombo"
                    Layout.preferredWidth: 300
                    textRole: "text"
                    model: ListModel {
                        ListElement { text: "203dpi"; value: "203" }
                        ListElement { text: "300dpi"; value: "300" }
                    }
                    currentIndex: printer.labeldpi === "300" ? 1 : 0
                    onActivated: {
                        var entry = model.get(index)
                        console.log(entry.text + ", " + entry.value)
                        printer.labeldpi = entry.value
                    }
                }

                Text { text: "X Offset (dots):" }
                TextField {
                    objectName: "xoffset"
                    Layout.preferredWidth: 300
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: printer.labelxoffset
                    onTextChanged: printer.labelxoffset = text
                }

                Text { text: "Y Offset (dots):" }
                TextField {
                    objectName: "yoffset"
                    Layout.preferredWidth: 300
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: printer.labelyoffset
                    onTextChanged: printer.labelyoffset = text
                }

                Text { text: "Currency:" }
                RowLayout {
                    ExclusiveGroup { id: currencySymbol }
                    Repeater {
                        model: ["Euro", "Pound", "Dollar"]
                        RadioButton {
                            objectName: "currency" + modelData
                            text: modelData
                            exclusiveGroup: currencySymbol
                            checked: printer.labelcurrency === modelData
                            onClicked: printer.labelcurrency = modelData
                        }
                    }
                }

                Text { text: "Also increase this locations stock level once the tag is written?" }
                RowLayout {
                    ExclusiveGroup { id: addtostock }
                    RadioButton {
                        objectName: "addtostockyes"
                        text: "Yes"
                        exclusiveGroup: addtostock
                        checked: printer.addtoinventory
                        onCheckedChanged: if (checked) printer.addtoinventory = true
                    }
                    RadioButton {
                        objectName: "addtostockno"
                        text: "No"
                        exclusiveGroup: addtostock
                        checked: !printer.addtoinventory
                        onCheckedChanged: if (checked) printer.addtoinventory = false
                    }
                }

                Button {
                    objectName: "okaybutton"
                    text: "Okay"
                    onClicked: {
                        root.printfailure = ""
                        root.printing = true
                        printer.printQueuedLabels()
                    }
                }
                Button {
                    objectName: "cancelbutton"
                    Layout.alignment: Qt.AlignRight
                    text: "Cancel"
                    onClicked: printsettings.visible = false
                }
            }
        }

        PageAlert {
            id: alert
            objectName: "alert"
        }
    }

    function editQuantity(row, quantity) {
        textinput.product_id = queue.getProduct_id(row)
        textinput.text = quantity === undefined ? "0" : String(quantity)
        quantityeditor.visible = true
    }

}
