import QtQuick 2.2
import QtQml 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Controls 2.0 as QQC2
import QtQuick.Layouts 1.2
import com.merovant.ravel 1.0
import "."
import "PlanogramFigures.js" as Figures
import "FileNames.js" as FileNames
import "TableSort.js" as TableSort

StockInventoryModel {
    id: stockinventorymodel

    property string pagetitle: "Stock Inventory Details"
    // the server step this page asked for and waits for ("" for none)
    property string requestedoperation: ""
    // counts reloads, for the values whose reload announces nothing
    property int reloads: 0
    readonly property bool canwrite: appsettings.secureAccess("permissions/stockchecks", "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        stockinventorymodel.load(stockinventorymodel.stockinventory_id)
        maintable.load(stockinventorymodel.stockinventory_id)
        // the discrepancy details follow the categorisation saved above
        discrepancymodel.load(stockinventorymodel.stockinventory_id)
        reloads += 1
    }

    function debugPress() {
        console.log("button pressed:" + stockinventorymodel.status_id)
    }

    // Stage actions act on the latest check of a location and area only;
    // the alert says what the pressed button cannot do.
    function latestOrAlert(message) {
        if (stockinventorymodel.islatest || appsettings.debugmode)
            return true
        notlatestPopup.message = message
        notlatestPopup.open()
        return false
    }

    function writeOrAlert() {
        if (appsettings.secureAccess("permissions/stockchecks", "write"))
            return true
        alert.message = qsTr("You do not have permission to change stock checks.")
        return false
    }

    // Asks the controller for a step of this check; false when it is busy.
    function requestOperation(operation) {
        var sync = appsettings.synccontroller
        if (sync.processing) {
            alert.message = qsTr("A synchronisation is already running. Please try again when it has finished.")
            return false
        }
        requestedoperation = operation
        sync.performOperation(operation, stockinventorymodel.stockinventory_id)
        if (sync.operation !== operation) {
            requestedoperation = ""
            alert.message = qsTr("The request could not be sent to the server. Please try again.")
            return false
        }
        return true
    }

    function pushScanForm() {
        stackView.push({ item: Qt.resolvedUrl("FormWarehouseModePerformScan.qml"),
                         properties: { objectName: "FormWarehouseModePerformScan",
                                       stockinventory_id: stockinventorymodel.stockinventory_id } })
    }

    function pushDiscrepancyForm() {
        stackView.push({ item: Qt.resolvedUrl("FormWarehouseModeDiscrepancies.qml"),
                         properties: { objectName: "FormWarehouseModeDiscrepancies",
                                       stockinventory_id: stockinventorymodel.stockinventory_id } })
    }

    function safeFileText(text) {
        return FileNames.safeFileText(text)
    }

    function exportName(prefix) {
        return prefix + safeFileText(location.title) + "_"
                + Qt.formatDateTime(stockinventorymodel.created, "yy-MM-dd") + ".csv"
    }

    // While no scan is open or compared (stages 0, 1, 3 and 5) the table
    // counts nothing found: the ring shows the check's own totals then.
    readonly property bool ringFromCheck: [0, 1, 3, 5].indexOf(status_id) >= 0
    function ringFound() { return ringFromCheck ? totalfoundexpected : maintable.totalfoundexpected }
    function ringExpected() { return ringFromCheck ? totalexpected : maintable.totalexpected }
    function ringColour() {
        var p = Math.round(ringFound() / ringExpected() * 100)
        return p >= 90 ? "green" : (p >= 75 ? "orange" : "red")
    }
    function ringPercentText() {
        return Figures.ringText(ringFound(), ringExpected())
    }

    function reasonRole(reason) {
        var roles = { "-1": "untrackedsale", "-2": "untrackedtransfer", "-3": "defective", "-4": "usedforparts",
                      "-5": "lackofturnover", "-6": "stolen", "0": "unknown" }
        return roles[String(reason)]
    }

    // Fills the breakdown table with the products that have a quantity under one reason.
    function loadDiscrepancy(stockinventory_id, reason) {
        discrepancybreakdownmodel.clear()
        var role = reasonRole(reason)
        if (role === undefined)
            return
        if (breakdownsource.stockinventory_id !== stockinventory_id)
            breakdownsource.stockinventory_id = stockinventory_id
        else
            breakdownsource.load(stockinventory_id)
        for (var i = 0; i < breakdownrows.count; ++i) {
            var o = breakdownrows.objectAt(i)
            if (!o)
                continue
            var q = o.values[role]
            if (q !== undefined && q !== 0)
                discrepancybreakdownmodel.append({ quantity: q, image: o.values.image || "",
                                                   title: o.values.title || "", category: o.values.category || "",
                                                   brand: o.values.brand || "",
                                                   manufacturer: o.values.manufacturer || "",
                                                   price: String(o.values.price === undefined ? "" : o.values.price) })
        }
    }

    function openBreakdown(reason) {
        loadDiscrepancy(stockinventorymodel.stockinventory_id, reason)
        discrepancybreakdownPopup.open()
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            console.log("operation complete:" + operation)
            stockinventorymodel.refresh()
            if (operation !== stockinventorymodel.requestedoperation)
                return
            stockinventorymodel.requestedoperation = ""
            // A check the server holds past its scans (or deleted) opens no
            // scan form: the user hears why, whatever the step answered.
            var refusal = operation === "finishscan1" ? maintable.verificationRefusal() : ""
            if (refusal !== "") {
                alert.message = refusal
                return
            }
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                // Deleted meanwhile (as the download shows): no retry mends it.
                if (stockinventorymodel.status_id === 0) {
                    alert.message = qsTr("This stock check was deleted on another device: its count was not applied, "
                                         + "and the stock shows as the server holds it with what moved since.")
                    return
                }
                alert.message = qsTr("The server could not complete this step:") + "\n"
                        + appsettings.synccontroller.errormsg
                return
            }
            if (operation === "finishscan1")
                stockinventorymodel.pushScanForm()
            else if (operation === "finishscan2")
                stockinventorymodel.pushDiscrepancyForm()
        }
        function onEmailSent() { emailsuccessPopup.open() }
        function onEmailFailed() { emailfailedPopup.open() }
    }

    StockInventoryTableModel {
        id: maintable
        objectName: "maintable"
        stockinventory_id: stockinventorymodel.stockinventory_id
    }

    ProductFilterModel {
        id: maintablefiltermodel
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            maintable.filtermap = maintablefiltermodel.filtermap
        }
    }

    StockDiscrepancyTableModel {
        id: discrepancymodel
        objectName: "discrepancymodel"
        stockinventory_id: stockinventorymodel.stockinventory_id
    }

    ProductFilterModel {
        id: discrepancyfiltermodel
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            discrepancymodel.filtermap = discrepancyfiltermodel.filtermap
        }
    }

    LocationModel {
        id: location
        location_id: stockinventorymodel.location_id
    }

    // the breakdown's source: every discrepancy row of the check, loaded on demand
    StockDiscrepancyTableModel {
        id: breakdownsource
        autoload: true
    }
    Instantiator {
        id: breakdownrows
        model: breakdownsource
        delegate: QtObject {
            property var values: ({ product_id: model.product_id, image: model.image, title: model.title,
                                    category: model.category, brand: model.brand,
                                    manufacturer: model.manufacturer, price: model.price,
                                    unknown: model.unknown, untrackedsale: model.untrackedsale,
                                    untrackedtransfer: model.untrackedtransfer, defective: model.defective,
                                    usedforparts: model.usedforparts, lackofturnover: model.lackofturnover,
                                    stolen: model.stolen })
        }
    }
    ListModel {
        id: discrepancybreakdownmodel
        objectName: "discrepancybreakdownmodel"
    }

    // ---- breadcrumb bar ----
    Rectangle {
        id: breadcrumbtrail
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Stock Check (" + location.title + ")"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: String(stockinventorymodel.created); color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "exportcountbutton"
                Layout.alignment: Qt.AlignRight
                text: qsTr("Export Stock Count Data")
                onClicked: appsettings.saveAsCSV(maintable, stockinventorymodel.exportName("StockCount_"))
            }
            Button {
                objectName: "exportdiscrepancybutton"
                Layout.alignment: Qt.AlignRight
                text: qsTr("Export Discrepancy Data")
                onClicked: appsettings.saveAsCSV(discrepancymodel, stockinventorymodel.exportName("StockDiscrepancies_"))
            }
            Button {
                objectName: "deletebutton"
                text: qsTr("Delete")
                visible: stockinventorymodel.status_id < 8
                enabled: stockinventorymodel.canwrite
                onClicked: deletescanPopup.open()
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    // ---- tabs ----
    TabView {
        id: tabView
        objectName: "tabView"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Tab {
            title: "Summary"
            Item {
                ScrollView {
                    id: processscrollview
                    anchors.fill: parent
                    anchors.margins: 10
                    Rectangle {
                        color: "#f6f6f6"
                        width: processscrollview.viewport.width - 20
                        height: summaryrow.height + 40
                        Row {
                            id: summaryrow
                            anchors.top: parent.top
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.margins: 10
                            spacing: 10

                            Column {
                                id: processgrid
                                width: 400
                                spacing: 10
                                GroupBox {
                                    title: "Stock Scan Stages"
                                    width: parent.width
                                    Column {
                                        width: processgrid.width - 20
                                        spacing: 5
                                        StageBox {
                                            number: 0
                                            stagetitle: "Scan Setup"
                                            current: false
                                            done: stockinventorymodel.status_id > 2
                                            ticked: true
                                            FieldContent { fieldname: "Expected Total Count"; fieldvalue: stockinventorymodel.totalexpected }
                                        }
                                        StageBox {
                                            number: 1
                                            stagetitle: "Initial Stock Scan"
                                            current: stockinventorymodel.status_id === 1 || stockinventorymodel.status_id === 2
                                            done: stockinventorymodel.status_id > 2
                                            ticked: stockinventorymodel.status_id >= 3
                                            Button {
                                                objectName: "resumescanbutton"
                                                width: parent.width
                                                text: qsTr("Resume Scan")
                                                visible: stockinventorymodel.status_id <= 3
                                                onClicked: {
                                                    stockinventorymodel.debugPress()
                                                    if (!stockinventorymodel.latestOrAlert(
                                                            "There is a more recent stock check: the scan can be resumed only on the latest check."))
                                                        return
                                                    stockinventorymodel.pushScanForm()
                                                }
                                            }
                                            FieldContent { fieldname: "Scan 1 Total Count"; fieldvalue: stockinventorymodel.totalscan1 }
                                        }
                                        StageBox {
                                            number: 2
                                            stagetitle: "Verification Scan (Optional)"
                                            current: stockinventorymodel.status_id === 3 || stockinventorymodel.status_id === 4
                                            done: stockinventorymodel.status_id > 4
                                            ticked: stockinventorymodel.status_id > 4
                                            Button {
                                                objectName: "verificationbutton"
                                                width: parent.width
                                                text: stockinventorymodel.totalscan2 === 0 ? qsTr("Start Verification Scan")
                                                                                           : qsTr("Resume Verification Scan")
                                                visible: stockinventorymodel.status_id <= 4
                                                onClicked: {
                                                    stockinventorymodel.debugPress()
                                                    if (!stockinventorymodel.latestOrAlert(
                                                            "There is a more recent stock check: the verification scan can be "
                                                            + (stockinventorymodel.totalscan2 === 0 ? "started" : "resumed")
                                                            + " only on the latest check."))
                                                        return
                                                    if (stockinventorymodel.status_id < 4) {
                                                        if (stockinventorymodel.writeOrAlert())
                                                            scan1completePopup.open()
                                                    } else {
                                                        stockinventorymodel.pushScanForm()
                                                    }
                                                }
                                            }
                                            FieldContent { fieldname: "Scan 2 Total Count"; fieldvalue: stockinventorymodel.totalscan2 }
                                        }
                                        StageBox {
                                            number: 3
                                            stagetitle: "Discrepancy Categorisation (Optional)"
                                            current: stockinventorymodel.status_id === 5 || stockinventorymodel.status_id === 6
                                            done: stockinventorymodel.status_id > 6
                                            ticked: stockinventorymodel.status_id > 6
                                            Button {
                                                objectName: "categorisebutton"
                                                width: parent.width
                                                text: qsTr("Categorise Discrepancies")
                                                visible: stockinventorymodel.totalmissing + stockinventorymodel.totalfoundnew > 0
                                                onClicked: {
                                                    stockinventorymodel.debugPress()
                                                    if (!stockinventorymodel.latestOrAlert(
                                                            "There is a more recent stock check: discrepancies can be categorised only on the latest check."))
                                                        return
                                                    if (stockinventorymodel.status_id < 6) {
                                                        if (stockinventorymodel.writeOrAlert())
                                                            scan2completePopup.open()
                                                    } else {
                                                        stockinventorymodel.pushDiscrepancyForm()
                                                    }
                                                }
                                            }
                                            FieldContent { fieldname: "Final Total Count"; fieldvalue: stockinventorymodel.totalconfirmed }
                                            FieldContent { fieldname: " - Found Expected"; fieldvalue: stockinventorymodel.totalfoundexpected }
                                            FieldContent { fieldname: " - Found New"; fieldvalue: stockinventorymodel.totalfoundnew }
                                            FieldContent { fieldname: "Missing Products"; fieldvalue: stockinventorymodel.totalmissing }
                                            FieldContent { fieldname: " - Uncategorised"; fieldvalue: stockinventorymodel.totalunknown }
                                            FieldContent {
                                                fieldname: " - Categorised"
                                                fieldvalue: stockinventorymodel.totalmissing - stockinventorymodel.totalunknown
                                            }
                                            FieldContent {
                                                fieldname: "Total Discrepancies"
                                                fieldvalue: stockinventorymodel.totalmissing + stockinventorymodel.totalfoundnew
                                            }
                                        }
                                        StageBox {
                                            number: 4
                                            stagetitle: "Update Locations Stock Level"
                                            current: stockinventorymodel.status_id === 7
                                            done: stockinventorymodel.status_id > 8
                                            ticked: stockinventorymodel.status_id >= 8
                                            Button {
                                                objectName: "updatelocationbutton"
                                                width: parent.width
                                                text: qsTr("Update Location Stock && Complete Process")
                                                visible: stockinventorymodel.status_id < 8
                                                onClicked: {
                                                    if (!stockinventorymodel.latestOrAlert(
                                                            "There is a more recent stock scan and only the latest scan can be used to update the location's stock level."))
                                                        return
                                                    if (stockinventorymodel.writeOrAlert())
                                                        locationupdatecompletePopup.open()
                                                }
                                            }
                                        }
                                        StageBox {
                                            number: 5
                                            stagetitle: "Complete"
                                            current: stockinventorymodel.status_id === 8
                                            done: false
                                            ticked: stockinventorymodel.status_id === 8
                                        }
                                    }
                                }
                                GroupBox {
                                    width: parent.width
                                    visible: stockinventorymodel.status_id === 8
                                    Column {
                                        width: processgrid.width - 20
                                        spacing: 5
                                        ListTitle { text: "Further Changes?" }
                                        Text {
                                            width: parent.width
                                            wrapMode: Text.WordWrap
                                            text: "This stock scan is now complete, if you wish to make further changes to the stock you can perform a new stock check or you can adjust the level directly via the 'Update Location Stock' page within the Location Manager section or using the button below"
                                        }
                                        Button {
                                            width: parent.width
                                            objectName: "viewlocationbutton"
                                            text: qsTr("View Location")
                                            onClicked: {
                                                stackView.push({ item: Qt.resolvedUrl("PageLocationDetails.qml"),
                                                                 properties: { location_id: location.location_id,
                                                                               objectName: "PageLocationDetails" } })
                                            }
                                        }
                                    }
                                }
                            }

                            Item {
                                id: circlearea
                                width: 400
                                height: 400
                                readonly property real side: Math.min(width, height)
                                ElementProgressCircle {
                                    anchors.centerIn: parent
                                    size: circlearea.side - appstyle.padl
                                    showBackground: true
                                    colorBackground: "#E6E6E6"
                                    colorCircle: stockinventorymodel.ringColour()
                                    arcBegin: 0
                                    arcEnd: Math.min(360, stockinventorymodel.ringFound() / stockinventorymodel.ringExpected() * 360)
                                }
                                Column {
                                    anchors.centerIn: parent
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        font.pixelSize: 0.1 * circlearea.side
                                        text: stockinventorymodel.ringPercentText()
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        font.pixelSize: 0.07 * circlearea.side
                                        text: "(" + stockinventorymodel.ringFound() + " of " + stockinventorymodel.ringExpected() + " expected)"
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        font.pixelSize: 0.07 * circlearea.side
                                        visible: maintable.totalfoundnew > 0
                                        text: "+" + maintable.totalfoundnew + " new"
                                    }
                                }
                            }

                            Column {
                                width: Math.max(200, summaryrow.width - processgrid.width - circlearea.width - 2 * summaryrow.spacing)
                                FieldContent {
                                    fieldname: "Performed"
                                    fieldvalue: Qt.formatDateTime(stockinventorymodel.created, Qt.SystemLocaleLongDate)
                                }
                                FieldContent {
                                    fieldname: "Type"
                                    fieldvalue: stockinventorymodel.area_id !== 0 ? "Planogram Area" : "Complete Store"
                                }
                                FieldContent { fieldname: "Location"; fieldvalue: location.title }
                                FieldContent {
                                    objectName: "statusfield"
                                    fieldname: "Status"
                                    fieldvalue: (stockinventorymodel.status_id, stockinventorymodel.statuslabel())
                                }
                                FieldContent { fieldname: "Expected Total"; fieldvalue: maintable.totalexpected }
                                FieldContent { fieldname: "Scan 1 Total"; fieldvalue: maintable.totalscan1 }
                                FieldContent { fieldname: " - Scan 1 Tags"; fieldvalue: stockinventorymodel.totaltagsscan1 }
                                FieldContent { fieldname: "Scan 2 Total"; fieldvalue: maintable.totalscan2 }
                                FieldContent { fieldname: " - Scan 2 Tags"; fieldvalue: stockinventorymodel.totaltagsscan2 }
                                FieldContent { fieldname: "Final Total"; fieldvalue: maintable.totalconfirmed }
                                FieldContent { fieldname: " - Final Tags"; fieldvalue: stockinventorymodel.totaltagsconfirmed }
                                FieldContent {
                                    fieldname: "Created"
                                    fieldvalue: Qt.formatDateTime(stockinventorymodel.created, Qt.SystemLocaleLongDate)
                                }
                                FieldContent { fieldname: "Created By"; fieldvalue: stockinventorymodel.createdby }
                                FieldContent {
                                    fieldname: "Last Updated"
                                    fieldvalue: (stockinventorymodel.reloads,
                                                 Qt.formatDateTime(stockinventorymodel.modified, Qt.SystemLocaleLongDate))
                                }
                                FieldContent {
                                    fieldname: "Last Updated By"
                                    fieldvalue: (stockinventorymodel.reloads, stockinventorymodel.modifiedby)
                                }
                            }
                        }
                    }
                }
            }
        }

        Tab {
            title: "Stock Scan Results"
            Item {
                id: resultstab
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight + 10
                        TextField {
                            id: searchbox
                            objectName: "resultssearchbox"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Find Product...")
                            onTextChanged: maintable.search = text
                        }
                        Button {
                            text: qsTr("Clear")
                            onClicked: {
                                reader.reset()
                                searchbox.text = ""
                            }
                        }
                        Button {
                            text: qsTr("Show Filter Options")
                            onClicked: maintablefilterpopup.visible = true
                        }
                        Item { Layout.preferredWidth: 30 }
                        Text {
                            objectName: "resultsrowcount"
                            text: "Showing " + pagetable.rowCount + " rows"
                        }
                    }
                    TableView {
                        id: pagetable
                        objectName: "pagetable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: maintable
                        sortIndicatorVisible: true

                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.row !== undefined && styleData.row >= 0 ? maintable.getColour(styleData.row)
                                                                                      : "white"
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

                        onColumnCountChanged: TableSort.showModelOrder(pagetable, maintable)
                        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, maintable)
                        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, maintable)

                        Component.onCompleted: {
                            var list = maintable.roleList
                            for (var i = 0; i < list.length; ++i) {
                                var field = list[i].field
                                var component = columnComponent
                                if (field === "imagesmall")
                                    component = imageComponent
                                else if (field === "expected" || field === "scan1" || field === "scan2" || field === "missing")
                                    component = quantityComponent
                                else if (field === "confirmed")
                                    component = boldQuantityComponent
                                else if (field === "accuracy")
                                    component = accuracyComponent
                                pagetable.addColumn(component.createObject(pagetable, { role: field, title: list[i].title }))
                            }
                        }
                    }
                    // totals under the table
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 50
                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 20
                            Text { text: "Total Initial Expected: " + maintable.totalexpected }
                            Text { text: "Scan 1 Total: " + maintable.totalscan1 }
                            Text { text: "Scan 2 Total: " + maintable.totalscan2 }
                            Text { text: "Final Confirmed Total: " + maintable.totalconfirmed }
                            Text { text: "Missing Total: " + maintable.totalmissing }
                        }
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
                        role: "quantity"
                        title: "Total"
                        width: 50
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            text: styleData.value !== undefined ? styleData.value : ""
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                        }
                    }
                }
                Component {
                    id: boldQuantityComponent
                    TableViewColumn {
                        role: "quantity"
                        title: "Total"
                        width: 50
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            text: styleData.value !== undefined ? styleData.value : ""
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                        }
                    }
                }
                Component {
                    id: accuracyComponent
                    TableViewColumn {
                        role: "accuracy"
                        title: "Indicator"
                        width: 50
                        delegate: Item {
                            readonly property real v: styleData.value !== undefined ? Number(styleData.value) : 0
                            ElementProgressCircle {
                                anchors.centerIn: parent
                                size: 40
                                lineWidth: 5
                                showBackground: true
                                colorBackground: "#E6E6E6"
                                colorCircle: parent.v >= 90 ? "green" : (parent.v >= 75 ? "orange" : "red")
                                arcBegin: 0
                                arcEnd: Math.min(360, parent.v / 100 * 360)
                            }
                            Text {
                                anchors.centerIn: parent
                                font.pixelSize: 10
                                text: Math.round(parent.v) + "%"
                            }
                        }
                    }
                }

                Rectangle {
                    id: maintablefilterpopup
                    anchors.fill: parent
                    visible: false
                    color: Qt.rgba(1, 1, 1, 0.9)
                    MouseArea { anchors.fill: parent }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 20
                        color: "white"
                        border.width: 1
                        border.color: "lightgrey"
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            Button {
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: maintablefilterpopup.visible = false
                            }
                            ScrollView {
                                id: maintablefilterscroll
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Loader {
                                    width: maintablefilterscroll.width - 30
                                    readonly property var panel: Qt.createComponent("ElementProductFilter.qml")
                                    sourceComponent: panel.status === Component.Ready ? panel : null
                                    onLoaded: item.model = maintablefiltermodel
                                }
                            }
                        }
                    }
                }
            }
        }

        Tab {
            title: "Discrepancy Details"
            Item {
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    Column {
                        Layout.preferredWidth: 300
                        Layout.alignment: Qt.AlignTop
                        spacing: 0
                        FieldContent { fieldname: "Expected Products"; fieldvalue: discrepancymodel.totalexpected }
                        FieldContent { fieldname: "Found Products"; fieldvalue: discrepancymodel.totalconfirmed }
                        FieldContent { fieldname: " - Found Expected"; fieldvalue: discrepancymodel.totalfoundexpected }
                        FieldContent { fieldname: " - Found New"; fieldvalue: discrepancymodel.totalfoundnew }
                        FieldContent { fieldname: "Missing Products"; fieldvalue: discrepancymodel.totalmissing }
                        FieldContent { fieldname: " - Uncategorised"; fieldvalue: discrepancymodel.totalunknown }
                        FieldContent {
                            fieldname: " - Categorised"
                            fieldvalue: discrepancymodel.totaluntrackedsale + discrepancymodel.totaluntrackedtransfer
                                        + discrepancymodel.totaldefective + discrepancymodel.totallackofturnover
                                        + discrepancymodel.totalstolen + discrepancymodel.totalusedforparts
                        }
                        FieldContent {
                            fieldname: " - - Untracked Sale"; fieldvalue: discrepancymodel.totaluntrackedsale
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-1) }
                        }
                        FieldContent {
                            fieldname: " - - Untracked Transfer"; fieldvalue: discrepancymodel.totaluntrackedtransfer
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-2) }
                        }
                        FieldContent {
                            fieldname: " - - Defective"; fieldvalue: discrepancymodel.totaldefective
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-3) }
                        }
                        FieldContent {
                            fieldname: " - - Lack of Turnover"; fieldvalue: discrepancymodel.totallackofturnover
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-5) }
                        }
                        FieldContent {
                            fieldname: " - - Stolen"; fieldvalue: discrepancymodel.totalstolen
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-6) }
                        }
                        FieldContent {
                            fieldname: " - - Used for parts"; fieldvalue: discrepancymodel.totalusedforparts
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: stockinventorymodel.openBreakdown(-4) }
                        }
                        FieldContent {
                            fieldname: "Total Discrepancies"
                            fieldvalue: discrepancymodel.totalmissing + discrepancymodel.totalfoundnew
                        }
                    }
                    ColumnLayout {
                        id: discrepcolumn
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumWidth: 300
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.preferredHeight: implicitHeight + 10
                            TextField {
                                id: discrepancysearchbox
                                Layout.fillWidth: true
                                placeholderText: qsTr("Find Product...")
                                onTextChanged: discrepancymodel.search = text
                            }
                            Button {
                                text: qsTr("Clear")
                                onClicked: {
                                    reader.reset()
                                    discrepancysearchbox.text = ""
                                }
                            }
                            Button {
                                text: qsTr("Show Filter Options")
                                onClicked: discrepancyfilterpopup.visible = true
                            }
                            Item { Layout.preferredWidth: 30 }
                            Text { text: "Showing " + discrepancytable.rowCount + " rows" }
                        }
                        TableView {
                            id: discrepancytable
                            objectName: "discrepancytable"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            model: discrepancymodel
                            sortIndicatorVisible: true

                            rowDelegate: Rectangle {
                                height: 50
                                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                            }

                            onColumnCountChanged: TableSort.showModelOrder(discrepancytable, discrepancymodel)
                            onSortIndicatorColumnChanged: TableSort.sortByArrow(discrepancytable, discrepancymodel)
                            onSortIndicatorOrderChanged: TableSort.sortByArrow(discrepancytable, discrepancymodel)

                            TableViewColumn {
                                id: dr1
                                title: "Total"
                                role: "total"
                                width: 50
                                delegate: Text {
                                    anchors.fill: parent
                                    anchors.margins: 5
                                    text: styleData.value !== undefined ? styleData.value : ""
                                    font.bold: true
                                    verticalAlignment: Text.AlignVCenter
                                    renderType: Text.NativeRendering
                                }
                            }
                            TableViewColumn { id: dr2; title: "Unknown"; role: "unknown"; width: 50 }
                            TableViewColumn { id: dr3; title: "Untracked Sale"; role: "untrackedsale"; width: 50 }
                            TableViewColumn { id: dr4; title: "Untracked Transfer"; role: "untrackedtransfer"; width: 50 }
                            TableViewColumn { id: dr5; title: "Defective"; role: "defective"; width: 50 }
                            TableViewColumn { id: dr6; title: "Used For Parts"; role: "usedforparts"; width: 50 }
                            TableViewColumn { id: dr7; title: "Lack of Turnover"; role: "lackofturnover"; width: 50 }
                            TableViewColumn { id: dr8; title: "Stolen"; role: "stolen"; width: 50 }
                            ElementImageColumn {}
                            TableViewColumn { title: "GTIN"; role: "gtin"; width: 100 }
                            TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                            TableViewColumn { title: "Title"; role: "title"; width: 100 }
                            TableViewColumn { title: "Category"; role: "category"; width: 200 }
                            TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                            TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                            TableViewColumn { title: "Part no."; role: "manufacturer_partno"; width: 100 }
                            TableViewColumn { title: "Colour 1"; role: "colour1"; width: 100 }
                            TableViewColumn { title: "Colour 2"; role: "colour2"; width: 100 }
                            TableViewColumn { title: "Price"; role: "price"; width: 100 }
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 50
                            Layout.leftMargin: 10
                            spacing: 20
                            Text { text: "Total Differences: " + discrepancymodel.totalquantity }
                            Text { text: "Total Variance: " + discrepancymodel.totalvariance }
                            Text { visible: discrepancymodel.totalunknown !== 0; text: "Total Unknown: " + discrepancymodel.totalunknown }
                            Text { visible: discrepancymodel.totaluntrackedsale !== 0; text: "Total Untracked Sale: " + discrepancymodel.totaluntrackedsale }
                            Text { visible: discrepancymodel.totaluntrackedtransfer !== 0; text: "Total Untracked Transfer: " + discrepancymodel.totaluntrackedtransfer }
                            Text { visible: discrepancymodel.totaldefective !== 0; text: "Total Defective: " + discrepancymodel.totaldefective }
                            Text { visible: discrepancymodel.totalusedforparts !== 0; text: "Total Used For Parts: " + discrepancymodel.totalusedforparts }
                            Text { visible: discrepancymodel.totallackofturnover !== 0; text: "Total Lack of Turnover: " + discrepancymodel.totallackofturnover }
                            Text { visible: discrepancymodel.totalstolen !== 0; text: "Total Stolen: " + discrepancymodel.totalstolen }
                        }
                    }
                }

                Rectangle {
                    id: discrepancyfilterpopup
                    anchors.fill: parent
                    visible: false
                    color: Qt.rgba(1, 1, 1, 0.9)
                    MouseArea { anchors.fill: parent }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 20
                        color: "white"
                        border.width: 1
                        border.color: "lightgrey"
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            Button {
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: discrepancyfilterpopup.visible = false
                            }
                            ScrollView {
                                id: discrepancyfilterscroll
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Loader {
                                    width: discrepancyfilterscroll.width - 30
                                    readonly property var panel: Qt.createComponent("ElementProductFilter.qml")
                                    sourceComponent: panel.status === Component.Ready ? panel : null
                                    onLoaded: item.model = discrepancyfiltermodel
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- the breakdown of one reason ----
    QQC2.Popup {
        id: discrepancybreakdownPopup
        objectName: "discrepancybreakdownPopup"
        x: 20
        y: 20
        width: stockinventorymodel.width - 40
        height: breakdowncol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: breakdowncol
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Discrepancy Breakdown"
                }
                Button {
                    text: qsTr("Close")
                    onClicked: discrepancybreakdownPopup.close()
                }
            }
            TableView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(200, stockinventorymodel.height - 200)
                model: discrepancybreakdownmodel
                rowDelegate: Rectangle {
                    height: 50
                    color: styleData.selected ? "darkgray" : "white"
                }
                TableViewColumn {
                    role: "quantity"
                    title: "Quantity"
                    width: 50
                    delegate: Text {
                        anchors.fill: parent
                        anchors.margins: 10
                        text: styleData.value !== undefined ? styleData.value : ""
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
            }
        }
    }

    // ---- dialogs ----
    component ConfirmationPopup: QQC2.Popup {
        id: confirmation
        property string heading: "Confirmation Required"
        property string message: ""
        property bool okonly: false
        signal accepted()
        x: 20
        y: 20
        width: stockinventorymodel.width - 40
        height: confirmcol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: confirmcol
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: confirmation.heading
                font.pixelSize: 20
                font.bold: true
                font.underline: true
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: confirmation.message
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: confirmation.objectName + "_cancel"
                    visible: !confirmation.okonly
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Cancel")
                    onClicked: confirmation.close()
                }
                Button {
                    objectName: confirmation.objectName + "_ok"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("OK")
                    onClicked: {
                        confirmation.close()
                        if (!confirmation.okonly) {
                            stockinventorymodel.debugPress()
                            confirmation.accepted()
                        }
                    }
                }
            }
        }
    }

    component MessagePopup: QQC2.Popup {
        id: messagepopup
        property string heading: ""
        property string message: ""
        default property alias extra: extraholder.data
        property alias column: messagecol
        x: 40
        y: 40
        width: stockinventorymodel.width - 80
        height: messagecol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: messagecol
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10
            Label {
                text: messagepopup.heading
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: messagepopup.message
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
            ColumnLayout {
                id: extraholder
                Layout.fillWidth: true
                spacing: 10
            }
        }
    }

    ConfirmationPopup {
        id: scan1completePopup
        objectName: "scan1completePopup"
        message: "Starting the verification scan will mark the initial scan phase as complete, stopping it from being modified further. Are you sure?"
        onAccepted: stockinventorymodel.requestOperation("finishscan1")
    }
    ConfirmationPopup {
        id: scan2completePopup
        objectName: "scan2completePopup"
        message: "Starting the discrepancy allocation phase will mark the initial and verification scan phases as complete, stopping them from being modified further. You do not need to have performed the verification scan to begin this step. Are you sure you wish to continue?"
        onAccepted: stockinventorymodel.requestOperation("finishscan2")
    }
    ConfirmationPopup {
        id: discrepanciescompletePopup
        objectName: "discrepanciescompletePopup"
        message: "This will mark the discrepancy reconciliation phase as complete, stopping it from being modified further. Are you sure?"
        onAccepted: {
            if (stockinventorymodel.writeOrAlert())
                stockinventorymodel.requestOperation("updatediscrepancies")
        }
    }
    ConfirmationPopup {
        id: locationupdatecompletePopup
        objectName: "locationupdatecompletePopup"
        message: "This will set the locations stock level to match the final count generated by merging the initial and verification scans and completing the stock check process so it can no longer be modified. Are you sure?"
        onAccepted: stockinventorymodel.requestOperation("updatelocation")
    }
    ConfirmationPopup {
        id: deletescanPopup
        objectName: "deletescanPopup"
        message: "This will permanently delete this stock count scan. Are you sure?"
        onAccepted: {
            if (!stockinventorymodel.writeOrAlert())
                return
            stockinventorymodel.trash()
            // a busy controller takes the deletion with its next upload
            if (!appsettings.synccontroller.processing)
                appsettings.synccontroller.performOperation("deletescan", stockinventorymodel.stockinventory_id)
            stackView.cleanPop()
        }
    }
    ConfirmationPopup {
        id: notlatestPopup
        objectName: "notlatestPopup"
        heading: "Alert"
        okonly: true
        message: "There is a more recent stock scan and only the latest scan can be used to update the location's stock level."
    }

    MessagePopup {
        id: enteremailPopup
        objectName: "enteremailPopup"
        heading: "Email Address"
        message: "Please enter your email address"
        TextField {
            Layout.fillWidth: true
            text: appsettings.synccontroller.exportemail
            onTextChanged: appsettings.synccontroller.exportemail = text
        }
        Button {
            Layout.fillWidth: true
            text: qsTr("Submit")
            onClicked: {
                stockinventorymodel.requestOperation("emailstockcount")
                enteremailPopup.close()
            }
        }
        Button {
            Layout.fillWidth: true
            text: qsTr("Cancel")
            onClicked: enteremailPopup.close()
        }
    }
    MessagePopup {
        id: emailsuccessPopup
        objectName: "emailsuccessPopup"
        heading: "Email Sent"
        message: "You should recieve your email shortly"
        Button {
            Layout.fillWidth: true
            text: qsTr("OK")
            onClicked: emailsuccessPopup.close()
        }
    }
    MessagePopup {
        id: emailfailedPopup
        objectName: "emailfailedPopup"
        heading: "Email Failed"
        message: "Unable to send email"
        Button {
            Layout.fillWidth: true
            text: qsTr("OK")
            onClicked: emailfailedPopup.close()
        }
    }

    // One stage of the check: number disc, title, tick, then its button and figures.
    component StageBox: GroupBox {
        id: stagebox
        property int number: 0
        property string stagetitle: ""
        property bool current: false
        property bool done: false
        property bool ticked: false
        default property alias content: stagecontent.data
        width: parent ? parent.width : 0
        Column {
            width: stagebox.width - 20
            spacing: 5
            RowLayout {
                width: parent.width
                Rectangle {
                    width: 24
                    height: 24
                    radius: width / 2
                    color: stagebox.current ? "orange" : "lightgrey"
                    Text {
                        anchors.centerIn: parent
                        text: stagebox.number
                        color: "white"
                        font.pixelSize: parent.height * 0.8
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: stagebox.stagetitle
                    color: stagebox.done ? "grey" : "black"
                    wrapMode: Text.WordWrap
                }
                Text {
                    visible: stagebox.ticked
                    text: "\uf058"
                    font.family: "FontAwesome"
                    color: "green"
                    font.pixelSize: 24
                }
            }
            Column {
                id: stagecontent
                width: parent.width
                spacing: 0
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 3
    }
}
