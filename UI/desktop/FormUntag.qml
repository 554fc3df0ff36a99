import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// Reads tagged items into a table of products and marks those tags as
// deleted; where locations still count some of them, the user chooses
// whether their stock goes down.
Item {
    id: root
    property string pagetitle: "Untag Products"

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool readerPolling: hasReader && reader.polling

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {}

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

    function clearAll() {
        if (hasReader)
            reader.reset()
        productquantities.clearQuantities()
    }

    function back() {
        endPolling()
        if (typeof stackView !== "undefined")
            stackView.cleanPop()
    }

    function openReaderSettings() {
        endPolling()
        readersettingsPopup.open()
    }

    function askToSave() {
        endPolling()
        confirm.visible = true
    }

    function untag() {
        productquantities.markTagsSold()
        confirm.visible = false
    }

    function reduceStock() {
        productquantities.removestockconfirm = true
        productquantities.markTagsSold(true)
    }

    function keepStock() {
        productquantities.markTagsSold(true)
    }

    function cancelChoice() {
        productquantities.removestockvalues = []
    }

    // The columns of a table, from its model's role list.
    function buildColumns(table, roles) {
        for (var i = 0; i < roles.length; ++i) {
            var entry = roles[i]
            var component = entry.field === "imagesmall" ? imageComponent
                          : entry.field === "quantity" ? quantityComponent : columnComponent
            table.addColumn(component.createObject(table, { role: entry.field, title: entry.title }))
        }
    }

    // Added after the tables have taken their own columns.
    function buildAllColumns() {
        buildColumns(pagetable, productquantities.roleList)
        buildColumns(confirmtable, locquan.roleList)
    }

    Component.onCompleted: Qt.callLater(buildAllColumns)
    Component.onDestruction: timedscan.restore()

    ProductQuantityTableModel {
        id: productquantities
        objectName: "productquantities"
        onSaveSuccessful: {
            // A synchronisation already under way ignores this request and
            // drives the overlay itself; a new one clears it when it ends.
            var running = appsettings.isWaiting || appsettings.isSyncing
                    || (appsettings.synccontroller !== null && appsettings.synccontroller.processing)
            root.showLoading(running ? appsettings.processingmessage : "Performing Sync")
            appsettings.postMessage("sync")
            if (root.hasReader)
                reader.reset()
            productquantities.clearQuantities()
            if (typeof stackView !== "undefined")
                stackView.cleanPop()
        }
        onSaveFailed: {
            root.showLoading("")
            alert.message = message
        }
        onRemovestockvaluesChanged: {
            console.log("ProductQuantityTableModel:onRemovestockvaluesChanged")
            locquan.removestockvalues = removestockvalues
        }
    }

    LocationsQuantitiesTableModel {
        id: locquan
        objectName: "locquan"
        removestockvalues: productquantities.removestockvalues
    }

    Connections {
        target: root.hasReader ? reader : null
        function onEpcsChanged() {
            if (scanremove.checked) {
                console.log("onEpcsChanged removeTags")
                productquantities.removeTags(reader.epcs)
            } else {
                console.log("onEpcsChanged addTags")
                productquantities.addTags(reader.epcs)
            }
        }
        function onPollingChanged() {
            if (!reader.polling)
                root.timedscan.restore()
        }
    }

    Component {
        id: columnComponent
        TableViewColumn { width: 100 }
    }
    Component {
        id: imageComponent
        ElementImageColumn {}
    }
    Component {
        id: quantityComponent
        TableViewColumn {
            width: 50
            delegate: Text {
                text: styleData.value !== undefined ? styleData.value : ""
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Untagging"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "savebutton"
                text: "Delete Tags and Save"
                onClicked: root.askToSave()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: root.back()
            }
        }
    }

    GridLayout {
        id: formfields
        objectName: "formfields"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        columns: 2
    }

    ColumnLayout {
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ExclusiveGroup { id: scanmode }
            RadioButton {
                id: scanremove
                objectName: "scanremove"
                text: "Remove From List"
                exclusiveGroup: scanmode
            }
            RadioButton {
                id: scanadd
                objectName: "scanadd"
                text: "Add To List"
                checked: true
                exclusiveGroup: scanmode
            }
            Button {
                objectName: "clearbutton"
                text: "Clear"
                onClicked: root.clearAll()
            }
            Button {
                objectName: "scanbutton"
                text: continuousscan.checked ? (root.readerPolling ? "Stop Scanning" : "Start Scanning") : "Scan"
                onClicked: root.scanClicked()
            }
            CheckBox {
                id: continuousscan
                objectName: "continuousscan"
                text: "Continuous Scan"
                checked: true
            }
            Button {
                objectName: "readersettingsbutton"
                text: "Reader Settings"
                onClicked: root.openReaderSettings()
            }
        }

        TableView {
            id: pagetable
            objectName: "pagetable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sortIndicatorVisible: true
            model: productquantities

            rowDelegate: Rectangle {
                height: 50
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            }
            onColumnCountChanged: TableSort.showModelOrder(pagetable, productquantities)
            onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, productquantities)
            onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, productquantities)
        }
    }

    // Shown while locations still count some of the tags: the user decides
    // what happens to their stock.
    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        anchors.fill: parent
        visible: productquantities.removestockvalues.length > 0
        color: Qt.rgba(1, 1, 1, 0.9)

        // keeps clicks from the page below
        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.color: "lightgrey"
            border.width: 1

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                Text {
                    text: "Action Confirmation Required"
                    font.bold: true
                    font.pixelSize: 14
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    text: "These tagged products currently belong to the following locations stock counts. These "
                          + "tagged items will not be marked as 'untagged' until you confirm how you wish to "
                          + "proceed using the buttons below the list."
                }
                TableView {
                    id: confirmtable
                    objectName: "confirmtable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sortIndicatorVisible: true
                    model: locquan
                    section.property: "location"
                    section.criteria: ViewSection.FullString
                    section.delegate: Rectangle {
                        width: confirmtable.viewport ? confirmtable.viewport.width : confirmtable.width
                        height: sectiontext.implicitHeight + 10
                        color: Style.primaryColor
                        Text {
                            id: sectiontext
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            text: section
                            font.bold: true
                            color: Style.primaryTextColor
                            elide: Text.ElideRight
                        }
                    }
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    onColumnCountChanged: TableSort.showModelOrder(confirmtable, locquan)
                    onSortIndicatorColumnChanged: TableSort.sortByArrow(confirmtable, locquan)
                    onSortIndicatorOrderChanged: TableSort.sortByArrow(confirmtable, locquan)
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button {
                        objectName: "reducestockbutton"
                        text: "Reduce Location's Stock Levels"
                        onClicked: root.reduceStock()
                    }
                    Button {
                        objectName: "keepstockbutton"
                        text: "Don't Change Locations Stock Level"
                        onClicked: root.keepStock()
                    }
                    Button {
                        objectName: "cancelchoicebutton"
                        text: "Cancel"
                        onClicked: root.cancelChoice()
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
        width: root.width - 40
        height: root.height - 40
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
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: confirm
        objectName: "confirm"
        question: "This will mark these tags as deleted so they are no longer tracked. Are you sure you wish to continue?"
        onConfirmed: root.untag()
        onCancelled: visible = false
    }
}
