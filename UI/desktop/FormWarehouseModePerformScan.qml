import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls 2.0 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "PlanogramFigures.js" as Figures

Item {
    id: root
    objectName: "FormWarehouseModePerformScan"

    property string pagetitle: stockmodel.area_id !== 0 ? "Planogram Replenishment" : "Stock Check"
    property alias stockinventory_id: stockmodel.stockinventory_id
    property alias status_id: stockmodel.status_id
    property alias returntoform: stockmodel.returntoform
    property alias unsavedchanges: stockmodel.unsavedchanges
    // the server step this page asked for and waits for ("" for none)
    property string requestedoperation: ""
    property string areatitle: ""

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        console.log("FormWarehouseModePerformScan refresh, planogram area: " + (stockmodel.area_id !== 0))
    }

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function canWrite() {
        return appsettings.secureAccess("permissions/stockchecks", "write")
    }

    // Figures of the ring: F found of E expected.
    function ringFraction() {
        return stockmodel.totalfoundexpected / stockmodel.totalexpected
    }
    function ringColour() {
        var p = Math.round(ringFraction() * 100)
        return p >= 90 ? "green" : (p >= 75 ? "orange" : "red")
    }
    function ringPercentText() {
        return Figures.ringText(stockmodel.totalfoundexpected, stockmodel.totalexpected)
    }

    function openDetails() {
        requestedoperation = ""
        var id = stockmodel.getNewId()
        stackView.push({ item: Qt.resolvedUrl("PageStockInventoryDetails.qml"),
                         properties: { objectName: "PageStockInventoryDetails", stockinventory_id: id },
                         replace: true })
    }

    function saveAndClose() {
        if (!canWrite()) {
            alert.message = qsTr("You do not have permission to change stock checks.")
            return
        }
        if (reader.polling)
            reader.pollEnd()
        showLoading("Saving")
        // off warehouse mode the device merges the scans into the confirmed
        // count and works out the discrepancies itself
        stockmodel.localprocessing = !appsettings.warehousemode
        stockmodel.asyncSave()
    }

    function back() {
        if (reader.polling)
            reader.pollEnd()
        stackView.cleanPop()
    }

    // Quantity popup for one product.
    function askQuantity(product_id) {
        if (product_id === 0)
            return
        var q = stockmodel.getQuantity(product_id)
        manualval.value = q > 0 ? q : 1
        manualquantityPopup.currentproduct_id = product_id
        manualquantityPopup.open()
    }

    // Sends the move to the verification scan as a save in stage 3 sends it,
    // once the operation that opened this page has ended.
    function sendVerificationStart() {
        var sync = appsettings.synccontroller
        if (sync.processing) {
            console.log("FormWarehouseModePerformScan: verification start goes with a later sync")
            return
        }
        sync.performOperation("updatescan2", stockmodel.stockinventory_id)
    }

    // The check's stage from the server before the verification scan
    // starts: another device may have moved it on. A download of it (or the
    // synchronisation already running), then the model moves on from what
    // it holds; offline that is the stage this device last had.
    property bool stagerequested: false
    function syncBusy() {
        return appsettings.multipartsync ? appsettings.synccontroller.processing
                                         : (appsettings.isSyncing || appsettings.isWaiting)
    }
    function fetchStage() {
        stagerequested = true
        if (syncBusy()) {
            console.log("FormWarehouseModePerformScan: the running synchronisation brings the check's stage")
            return
        }
        if (appsettings.multipartsync)
            appsettings.synccontroller.performOperation("syncupload")
        else
            appsettings.postMessage("sync")
        if (!syncBusy())
            stageArrived()
    }
    function stageArrived() {
        if (!stagerequested)
            return
        stagerequested = false
        stockmodel.startVerification()
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            if (appsettings.multipartsync)
                root.stageArrived()
        }
    }
    Connections {
        target: appsettings
        function onIsSyncingChanged() {
            if (!appsettings.multipartsync && !root.syncBusy())
                root.stageArrived()
        }
        function onIsWaitingChanged() {
            if (!appsettings.multipartsync && !root.syncBusy())
                root.stageArrived()
        }
    }

    StockInventoryTableModel {
        id: stockmodel
        objectName: "stockmodel"
        startsverification: true

        onVerificationStageWanted: Qt.callLater(root.fetchStage)
        onVerificationStarted: Qt.callLater(root.sendVerificationStart)
        onVerificationFailed: alert.message = reason !== "" ? reason
                                                            : qsTr("The verification scan could not be started on this device.")

        onProcessingmessageChanged: {
            if (processingmessage !== "")
                showLoading(processingmessage)
        }

        onSaveSuccessful: {
            var status = stockmodel.status_id
            var operation = status === 2 ? "updatescan1" : (status === 4 ? "updatescan2" : "")
            if (operation === "") {
                // nothing to send for this stage: straight on to the details
                showLoading("")
                openDetails()
                return
            }
            var sync = appsettings.synccontroller
            if (sync.processing) {
                showLoading("")
                alert.message = qsTr("The scan was saved on this device. A synchronisation is already running; "
                                     + "press \"Save and Close\" again when it has finished to send it to the server.")
                return
            }
            showLoading("Performing Sync")
            requestedoperation = operation
            sync.performOperation(operation, stockmodel.stockinventory_id)
            if (sync.operation !== operation) {
                requestedoperation = ""
                showLoading("")
                alert.message = qsTr("The scan was saved on this device, but it could not be sent to the server.")
            }
        }

        onSaveFailed: {
            showLoading("")
            // A check deleted or taken past its scans elsewhere takes no
            // scan: a retry would fail alike.
            var done = stockmodel.status_id === 0 || stockmodel.status_id >= 8
            var refusal = done ? stockmodel.verificationRefusal() : ""
            alert.message = refusal !== "" ? refusal
                                           : qsTr("The scan could not be saved. Your counts are still on this page; please try again.")
        }
    }

    ProductsModel {
        id: productsmodel
    }

    LocationModel {
        id: locationmodel
        location_id: stockmodel.location_id
    }

    // The area record of a planogram check; made only when the check has an area.
    property var areamodel: null
    Connections {
        target: stockmodel
        function onArea_idChanged() {
            if (stockmodel.area_id === 0) {
                root.areatitle = ""
                return
            }
            try {
                if (!root.areamodel)
                    root.areamodel = Qt.createQmlObject("import com.merovant.ravel 1.0; AreaModel {}", root)
                root.areamodel.area_id = stockmodel.area_id
                root.areatitle = root.areamodel.title
            } catch (e) {
                console.log("FormWarehouseModePerformScan: no area record: " + e)
            }
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            console.log("FormWarehouseModePerformScan operation complete: " + operation)
            // only the step this page asked for moves it on
            if (root.requestedoperation === "" || operation !== root.requestedoperation)
                return
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                root.requestedoperation = ""
                showLoading("")
                alert.message = qsTr("The scan was saved on this device, but the server step failed:") + "\n"
                        + appsettings.synccontroller.errormsg + "\n"
                        + qsTr("Press \"Save and Close\" to try again.")
                return
            }
            // the step followed the check to the key the server gave it
            var followed = appsettings.synccontroller.primaryid
            if (followed > 0 && followed !== stockmodel.stockinventory_id)
                stockmodel.stockinventory_id = followed
            root.openDetails()
        }
    }

    Connections {
        target: reader
        function onEpcsChanged() {
            stockmodel.addTags(reader.epcs)
        }
    }

    // 1: the top bar
    Rectangle {
        id: breadcrumbtrail
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Stock Check"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Edit Stock Check"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "saveandclosebutton"
                text: qsTr("Save and Close")
                enabled: root.canWrite()
                onClicked: root.saveAndClose()
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: root.back()
            }
        }
    }

    // 2: the body
    Item {
        id: body
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        // scrolls when the window is too low for the whole column
        Flickable {
            id: leftcol
            width: 300
            height: body.height
            clip: true
            contentWidth: width
            contentHeight: leftcolumn.height
            Column {
                id: leftcolumn
                width: parent.width
                spacing: 0
                FieldContent {
                    objectName: "phase"
                    fieldname: stockmodel.status_id <= 3 ? "Performing Initial Scan" : "Performing Verification Scan"
                }
                Item {
                    id: circlearea
                    width: 300
                    height: 300
                    readonly property real side: Math.min(width, height)
                    ElementProgressCircle {
                        objectName: "ring"
                        anchors.centerIn: parent
                        size: circlearea.side - appstyle.padl
                        showBackground: true
                        colorBackground: "#E6E6E6"
                        colorCircle: root.ringColour()
                        arcBegin: 0
                        arcEnd: Math.min(360, root.ringFraction() * 360)
                    }
                    Column {
                        anchors.centerIn: parent
                        Text {
                            objectName: "ringpercent"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: 0.1 * circlearea.side
                            text: root.ringPercentText()
                        }
                        Text {
                            objectName: "ringexpected"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: 0.07 * circlearea.side
                            text: "(" + stockmodel.totalfoundexpected + " of " + stockmodel.totalexpected + " expected)"
                        }
                        Text {
                            objectName: "ringnew"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: 0.07 * circlearea.side
                            visible: stockmodel.totalfoundnew > 0
                            text: "+" + stockmodel.totalfoundnew + " new"
                        }
                    }
                }
                FieldContent {
                    fieldname: "Started"
                    fieldvalue: Qt.formatDateTime(stockmodel.created, "dd/MM/yyyy h:mmap")
                }
                FieldContent { fieldname: "Stage"; fieldvalue: stockmodel.stagename }
                FieldContent { fieldname: "Location"; fieldvalue: locationmodel.title }
                FieldContent {
                    objectName: "areafield"
                    fieldname: "Area"
                    fieldvalue: root.areatitle
                    visible: stockmodel.area_id !== 0
                }
                FieldContent {
                    fieldname: "Initial Scan Total"
                    fieldvalue: stockmodel.totalscan1
                    visible: stockmodel.status_id >= 4
                }
                FieldContent { fieldname: "Expected Products"; fieldvalue: stockmodel.totalexpected }
                FieldContent {
                    objectName: "foundproducts"
                    fieldname: "Found Products"
                    fieldvalue: stockmodel.status_id < 4 ? stockmodel.totalscan1 : stockmodel.totalscan2
                }
                FieldContent { fieldname: " - Found Expected"; fieldvalue: stockmodel.totalfoundexpected }
                FieldContent { fieldname: " - Found New"; fieldvalue: stockmodel.totalfoundnew }
                FieldContent { fieldname: "Missing Products"; fieldvalue: stockmodel.totalmissing }
            }
        }

        Item {
            id: rightarea
            anchors.top: parent.top
            anchors.right: parent.right
            height: body.height
            width: body.width - leftcol.width - 5
            Behavior on width { NumberAnimation {} }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // toolbar
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: toolbarrow.implicitHeight + 10
                    RowLayout {
                        id: toolbarrow
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        Button {
                            objectName: "manualaddbutton"
                            text: qsTr("Manually Add Products")
                            onClicked: manualproductadd.open()
                        }
                        Button {
                            objectName: "clearallbutton"
                            text: qsTr("Clear All")
                            onClicked: removeallPopup.open()
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "scanbutton"
                            text: singlescan.checked ? qsTr("Scan")
                                                     : (reader.polling ? qsTr("Stop Scanning") : qsTr("Start Scanning"))
                            onClicked: {
                                searchbox.text = ""
                                if (continuousscan.checked || timedscan.checked) {
                                    if (reader.polling)
                                        reader.pollEnd()
                                    else
                                        reader.pollStart()
                                } else {
                                    reader.scan()
                                }
                            }
                        }
                        Text { text: qsTr("Scan Mode:") }
                        ExclusiveGroup { id: scantimes }
                        RadioButton {
                            id: singlescan
                            objectName: "singlescan"
                            text: qsTr("Single")
                            exclusiveGroup: scantimes
                            onCheckedChanged: reader.pollEnd()
                        }
                        RadioButton {
                            id: continuousscan
                            objectName: "continuousscan"
                            text: qsTr("Continuous")
                            exclusiveGroup: scantimes
                            checked: !reader.timedpolling
                            onCheckedChanged: reader.pollEnd()
                        }
                        RadioButton {
                            id: timedscan
                            objectName: "timedscan"
                            text: qsTr("Timed")
                            exclusiveGroup: scantimes
                            checked: reader.timedpolling
                            onCheckedChanged: {
                                reader.pollEnd()
                                if (reader.timedpolling !== checked)
                                    reader.timedpolling = checked
                            }
                        }
                        Button {
                            objectName: "readersettingsbutton"
                            text: qsTr("Reader Settings")
                            onClicked: {
                                if (reader.polling)
                                    reader.pollEnd()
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
                    model: stockmodel

                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.alternate ? "#eee" : "#fff"
                        Rectangle {
                            anchors.fill: parent
                            color: "black"
                            opacity: 0.3
                            visible: styleData.selected
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: "grey"
                        }
                    }

                    TableViewColumn {
                        role: "rowcolour"
                        title: "State"
                        width: 50
                        delegate: Item {
                            Rectangle {
                                anchors.fill: parent
                                anchors.bottomMargin: 1
                                color: styleData.value !== undefined && styleData.value !== "" ? styleData.value : "white"
                            }
                        }
                    }
                    TableViewColumn {
                        role: "expected"
                        title: "Expected"
                        width: 50
                        delegate: Text {
                            text: styleData.value !== undefined ? styleData.value : ""
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    TableViewColumn {
                        role: "scan1"
                        title: "Scan 1"
                        width: 50
                        delegate: Text {
                            text: styleData.value !== undefined ? styleData.value : ""
                            font.bold: stockmodel.status_id <= 3
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    TableViewColumn {
                        role: "scan2"
                        title: "Scan 2"
                        width: 50
                        visible: stockmodel.status_id > 3
                        delegate: Text {
                            text: styleData.value !== undefined ? styleData.value : ""
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    ElementImageColumn { role: "image" }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 200 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    TableViewColumn { role: "price"; title: "Price"; width: 100 }

                    onActivated: root.askQuantity(stockmodel.getProduct_id(row))
                }
            }

            // manual adding: product search
            QQC2.Popup {
                id: manualproductadd
                objectName: "manualproductadd"
                x: 20
                y: 20
                width: rightarea.width - 40
                height: rightarea.height - 40
                modal: false

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    RowLayout {
                        Layout.fillWidth: true
                        TextField {
                            id: searchbox
                            objectName: "productsearchbox"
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
                        Button {
                            text: qsTr("Close")
                            onClicked: manualproductadd.close()
                        }
                    }
                    TableView {
                        id: pagetable
                        objectName: "productstable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: productsmodel

                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }

                        ElementImageColumn { role: "imagesmall" }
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
                            var product = productsmodel.get(row)
                            root.askQuantity(product && product.product_id !== undefined ? product.product_id : 0)
                        }
                    }
                }
            }

            // manual adding: the quantity of one product
            QQC2.Popup {
                id: manualquantityPopup
                objectName: "manualquantityPopup"
                property int currentproduct_id: 0
                x: 40
                y: 40
                width: rightarea.width - 80
                height: manualcol.implicitHeight + 40
                modal: true
                focus: true

                ColumnLayout {
                    id: manualcol
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 10
                    Label {
                        text: qsTr("Add Products")
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Enter the total quantity for this product")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    SpinBox {
                        id: manualval
                        objectName: "manualval"
                        Layout.alignment: Qt.AlignHCenter
                        // counts of any size; the control only takes whole numbers
                        minimumValue: 0
                        maximumValue: 1000000
                        decimals: 0
                    }
                    Button {
                        objectName: "manualsavebutton"
                        Layout.fillWidth: true
                        text: qsTr("Save")
                        onClicked: {
                            stockmodel.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
                            manualquantityPopup.close()
                        }
                    }
                    Button {
                        Layout.fillWidth: true
                        text: qsTr("Close")
                        onClicked: manualquantityPopup.close()
                    }
                }
            }
        }
    }

    // reader settings
    QQC2.Popup {
        id: readersettingsPopup
        objectName: "readersettingsPopup"
        x: 20
        y: 20
        width: root.width - 40
        height: root.height - 40
        modal: false

        ScrollView {
            id: readerscrollview
            anchors.fill: parent
            ColumnLayout {
                width: readerscrollview.viewport.width
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "readersettingsclose"
                        text: qsTr("Close")
                        onClicked: {
                            reader.saveSettings()
                            readersettingsPopup.close()
                        }
                    }
                }
                Text {
                    text: qsTr("Timed Scan Settings")
                    font.bold: true
                    font.underline: true
                }
                GridLayout {
                    columns: 2
                    Text { text: qsTr("Scan Time:") }
                    RowLayout {
                        TextField {
                            objectName: "timedminutesfield"
                            text: reader.timedminutes
                            validator: IntValidator { bottom: 0 }
                            // only whole numbers reach the controller
                            onTextChanged: if (acceptableInput) reader.timedminutes = parseInt(text, 10)
                        }
                        Text { text: qsTr("minutes") }
                    }
                    Text { text: qsTr("Power Cycles:") }
                    TextField {
                        objectName: "timedcyclesfield"
                        text: reader.timedcycles
                        validator: IntValidator { bottom: 0 }
                        onTextChanged: if (acceptableInput) reader.timedcycles = parseInt(text, 10)
                    }
                    Text { text: qsTr("Power Range Minimum %:") }
                    RowLayout {
                        Slider {
                            id: rangemin
                            minimumValue: 0
                            maximumValue: 100
                            stepSize: 1
                            value: reader.timedminpower
                            onValueChanged: if (reader.timedminpower !== value) reader.timedminpower = value
                        }
                        Text { text: rangemin.value + "%" }
                    }
                    Text { text: qsTr("Power Range Maximum %:") }
                    RowLayout {
                        Slider {
                            id: rangemax
                            minimumValue: 0
                            maximumValue: 100
                            stepSize: 1
                            value: reader.timedmaxpower
                            onValueChanged: if (reader.timedmaxpower !== value) reader.timedmaxpower = value
                        }
                        Text { text: rangemax.value + "%" }
                    }
                }
                Text {
                    text: qsTr("Readers")
                    font.bold: true
                    font.underline: true
                }
                Loader {
                    // the readers' polling settings panel
                    Layout.fillWidth: true
                    readonly property var panel: Qt.createComponent("ElementReaderPollingSettings.qml")
                    sourceComponent: panel.status === Component.Ready ? panel : null
                }
            }
        }
    }

    // Clear All
    QQC2.Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        width: Math.min(root.width, root.height) * 2 / 3
        x: (root.width - width) / 2
        y: root.height / 6
        height: removeallColumn.implicitHeight + topPadding + bottomPadding
        modal: true
        focus: true

        ColumnLayout {
            id: removeallColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 20
            Label {
                text: qsTr("Remove All Products")
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Are you sure you wish to remove all products currently listed?")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Button {
                    id: okButton
                    objectName: "removeallok"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Ok")
                    onClicked: {
                        stockmodel.clearScan()
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button {
                    id: cancelButton
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Cancel")
                    onClicked: removeallPopup.close()
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 3
    }
}
