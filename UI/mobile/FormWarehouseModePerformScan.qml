import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared

// Counts a location's stock, or one planogram area's, in warehouse mode:
// every tag batch goes into the current scan; a save stores the scan on the
// device and has the server merge the scans, then the overview follows.
Rectangle {
    id: root

    property string pagetitle: stockmodel.area_id !== 0 ? "Planogram Replenishment" : "Stock Check"
    property bool allowmanualadjust: false
    property alias stockinventory_id: stockmodel.stockinventory_id
    property alias status_id: stockmodel.status_id
    property alias returntoform: stockmodel.returntoform
    property alias unsavedchanges: stockmodel.unsavedchanges
    // the server step this page asked for and waits for ("" for none)
    property string requestedoperation: ""
    property string areatitle: ""

    width: approot.width
    height: approot.height
    clip: true

    function refresh() {
        if (stockmodel.area_id !== 0) {
            console.log("planogram so lowering power")
            reader.setReadPower(20)
        } else {
            console.log("not planogram so leaving with high power")
        }
    }

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function rowColour(found, expected) {
        return found === expected ? "#B0E57C" : (found < expected ? "#FFAEAE" : "#B4D8E7")
    }

    // The ring's text: as the rows', but nothing when only new products were found.
    function ringText(fe, te) {
        return fe > 0 && te === 0 ? "" : Shared.percentText(fe, te)
    }

    function save() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            confirmwithoutsave.visible = false
            alert.message = qsTr("You do not have permission to change stock checks.")
            return
        }
        loading.message = "Saving"
        // the server merges the scans
        stockmodel.localprocessing = false
        stockmodel.asyncSave()
    }

    function stopWaiting(text) {
        requestedoperation = ""
        loading.message = ""
        confirmwithoutsave.visible = false
        alert.message = text
    }

    // The overview of the check, in this form's place.
    function moveOn() {
        requestedoperation = ""
        console.log("PERFORM SCAN: warehousemodemodel stock intentory id is:" + stockmodel.stockinventory_id)
        var id = stockmodel.getNewId()
        console.log("changing stock intentory id to:" + id)
        var overview = stackView.find(function (page) { return page.objectName === "PageStockInventoryOverview" })
        if (overview) {
            overview.stockinventory_id = id
            stackView.cleanPop(overview)
        } else {
            stackView.push({ item: Qt.resolvedUrl("PageStockInventoryOverview.qml"),
                             properties: { objectName: "PageStockInventoryOverview", stockinventory_id: id },
                             replace: true })
        }
    }

    function setListOptions(manual, less, same, more) {
        allowmanualadjust = manual
        stockmodel.showless = less
        stockmodel.showsame = same
        stockmodel.showmore = more
        analysePopup.open()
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
            if (processingmessage !== "" && loading.message !== "")
                loading.message = processingmessage
        }

        onSaveSuccessful: {
            var status = stockmodel.status_id
            var operation = status === 2 ? "updatescan1" : (status === 4 ? "updatescan2" : "")
            if (operation === "") {
                // nothing for the server to merge at this stage
                loading.message = ""
                root.moveOn()
                return
            }
            var sync = appsettings.synccontroller
            if (sync.processing) {
                root.stopWaiting(qsTr("The scan was saved on this device. A synchronisation is already running; "
                                      + "press \"Save\" again when it has finished to send it to the server."))
                return
            }
            loading.message = "Performing Sync"
            root.requestedoperation = operation
            sync.performOperation(operation, stockmodel.stockinventory_id)
            if (sync.operation !== operation && root.requestedoperation === operation)
                root.stopWaiting(qsTr("The scan was saved on this device, but it could not be sent to the server."))
        }

        // A check deleted or taken past its scans elsewhere takes no scan: a
        // retry would fail alike.
        onSaveFailed: {
            var done = stockmodel.status_id === 0 || stockmodel.status_id >= 8
            var refusal = done ? stockmodel.verificationRefusal() : ""
            root.stopWaiting(refusal !== "" ? refusal
                                            : qsTr("The scan could not be saved. Your counts are still on this page; please try again."))
        }
    }

    LocationModel {
        id: locationmodel
        location_id: stockmodel.location_id
    }

    ProductsModel { id: productsmodel }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stockmodel.filtermap = productfilter.filtermap
        }
    }

    // The area record of an area count; made only when the check has an area.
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
        target: reader
        function onEpcsChanged() {
            stockmodel.addTags(reader.epcs)
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            // only the step this page asked for moves it on
            if (root.requestedoperation === "" || operation !== root.requestedoperation)
                return
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                root.stopWaiting(qsTr("The scan was saved on this device, but the server step failed:") + "\n"
                                 + appsettings.synccontroller.errormsg + "\n" + qsTr("Press \"Save\" to try again."))
                return
            }
            // the step followed the check to the key the server gave it
            var followed = appsettings.synccontroller.primaryid
            if (followed > 0 && followed !== stockmodel.stockinventory_id)
                stockmodel.stockinventory_id = followed
            root.moveOn()
        }
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        model: 1
        delegate: Item {}
        currentIndex: -1
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                id: toparea
                height: actionbuttons.implicitHeight + 40
                Column {
                    id: actionbuttons
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    Button { objectName: "savebutton"; width: parent.width; text: "Save"; onClicked: root.save() }
                    Button {
                        objectName: "manualadjustbutton"
                        width: parent.width
                        text: "Manually Adjust"
                        onClicked: root.setListOptions(true, true, true, true)
                    }
                    Button { objectName: "clearallbutton"; width: parent.width; text: "Clear All"; onClicked: removeallPopup.open() }
                    Item {
                        width: parent.width
                        height: appstyle.rowheight
                        Row {
                            id: powers
                            width: parent.width
                            spacing: 10
                            anchors.centerIn: parent
                            Repeater {
                                // the power pictures are not among the resources: the squares say it in words
                                model: [["powerlow", "Low", 10], ["powermed", "Medium", 20], ["powerhigh", "High", 29]]
                                delegate: StyledRectangle {
                                    objectName: modelData[0]
                                    radius: 5
                                    height: appstyle.rowheight
                                    width: (powers.width - 2 * powers.spacing) / 3
                                    color: reader.readPower === modelData[2] ? Style.buttonOnColor : Style.buttonOffColor
                                    Text {
                                        anchors.centerIn: parent
                                        color: Style.primaryTextColor
                                        font.bold: true
                                        text: modelData[1]
                                    }
                                    StyledMouseArea { onClicked: reader.setReadPower(modelData[2]) }
                                }
                            }
                        }
                    }
                }
            }
            Column {
                id: tabarea
                width: parent.width
                Item {
                    width: parent.width
                    height: phase.implicitHeight + 20
                    Text {
                        id: phase
                        objectName: "phase"
                        anchors.centerIn: parent
                        font.bold: true
                        text: stockmodel.status_id <= 3 ? "Performing Initial Scan" : "Performing Verification Scan"
                    }
                }
                Item {
                    id: circlearea
                    width: parent.width
                    height: width * 0.6
                    readonly property real side: Math.min(width, height)
                    ElementProgressCircle {
                        objectName: "ring"
                        anchors.centerIn: parent
                        size: circlearea.side - appstyle.padl
                        showBackground: true
                        colorBackground: "#E6E6E6"
                        arcBegin: 0
                        arcEnd: Shared.gaugeArc(stockmodel.totalfoundexpected, stockmodel.totalexpected) || 0
                        colorCircle: Shared.gaugeColour(stockmodel.totalfoundexpected, stockmodel.totalexpected)
                    }
                    Column {
                        anchors.centerIn: parent
                        Text {
                            objectName: "percent"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: circlearea.side * 0.1
                            text: root.ringText(stockmodel.totalfoundexpected, stockmodel.totalexpected)
                        }
                        Text {
                            objectName: "countline"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: circlearea.side * 0.07
                            text: "(" + stockmodel.totalfoundexpected + " of " + stockmodel.totalexpected + " expected)"
                        }
                        Text {
                            objectName: "newline"
                            anchors.horizontalCenter: parent.horizontalCenter
                            font.pixelSize: circlearea.side * 0.07
                            visible: stockmodel.totalfoundnew > 0
                            text: "+" + stockmodel.totalfoundnew + " new"
                        }
                    }
                }
                Row {
                    id: showrow
                    x: 20
                    width: parent.width - 40
                    spacing: 20
                    Repeater {
                        model: [["showmissing", "Show Missing", "#FFAEAE", true, false, false],
                                ["showcorrect", "Show Correct", "#B0E57C", false, true, false],
                                ["showextra", "Show Extra", "#B4D8E7", false, false, true]]
                        delegate: Button {
                            objectName: modelData[0]
                            width: (showrow.width - 2 * showrow.spacing) / 3
                            text: modelData[1]
                            background: Rectangle { radius: 5; color: modelData[2] }
                            onClicked: root.setListOptions(false, modelData[3], modelData[4], modelData[5])
                        }
                    }
                }
                Column {
                    width: parent.width - 40
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 0
                    FieldContent { fieldname: "Started"; fieldvalue: Qt.formatDateTime(stockmodel.created, "dd/MM/yyyy h:mmap") }
                    FieldContent { objectName: "stage"; fieldname: "Stage"; fieldvalue: stockmodel.stagename }
                    FieldContent { fieldname: "Location"; fieldvalue: locationmodel.title }
                    FieldContent { objectName: "area"; fieldname: "Area"; fieldvalue: root.areatitle; visible: stockmodel.area_id !== 0 }
                    FieldContent {
                        objectName: "initialtotal"
                        fieldname: "Initial Scan Total"
                        fieldvalue: stockmodel.totalscan1
                        visible: stockmodel.status_id >= 4
                    }
                    FieldContent { fieldname: "Expected Products"; fieldvalue: stockmodel.totalexpected }
                    FieldContent {
                        objectName: "found"
                        fieldname: "Found Products"
                        fieldvalue: stockmodel.status_id < 4 ? stockmodel.totalscan1 : stockmodel.totalscan2
                    }
                    FieldContent { fieldname: " - Found Expected"; fieldvalue: stockmodel.totalfoundexpected }
                    FieldContent { fieldname: " - Found New"; fieldvalue: stockmodel.totalfoundnew }
                    FieldContent { fieldname: "Missing Products"; fieldvalue: stockmodel.totalmissing }
                    Item { width: 20; height: 20 }
                }
            }
        }
    }

    Button {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    ElementScanProgress {}
    ElementScanSuggest {}

    Popup {
        id: analysePopup
        objectName: "analysePopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: root.height - 40
        Column {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: productlistview
                objectName: "productlistview"
                width: parent.width
                height: parent.height - closebutton.height - parent.spacing
                clip: true
                currentIndex: -1
                model: stockmodel
                section.property: stockmodel.groupresults ? "comparison" : ""
                section.criteria: ViewSection.FullString
                section.delegate: Rectangle {
                    width: productlistview.width
                    height: sectiontext.implicitHeight + 10
                    color: Style.primaryColor
                    Text {
                        id: sectiontext
                        anchors.fill: parent
                        anchors.leftMargin: 5
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.bold: true
                        color: Style.primaryTextColor
                        text: section
                        visible: section !== ""
                    }
                }
                header: Column {
                    width: productlistview.width
                    Button {
                        objectName: "manualaddbutton"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Manually Add Products"
                        enabled: root.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    ListTitle {
                        width: parent.width
                        text: "Products"
                        fontpixelsize: appstyle.fontpixelsize * 0.6
                        Button {
                            objectName: "searchfilter"
                            text: "Search / Filter"
                            font.pixelSize: 10
                            height: parent.height - 10
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: viewsettingsdrawer.open()
                        }
                    }
                }
                delegate: Item {
                    id: rowitem
                    readonly property int found: stockmodel.status_id === 2 ? model.scan1 : model.scan2
                    readonly property string rowcolour: root.rowColour(found, model.expected)
                    width: productlistview.width
                    height: item.height + 2 * appstyle.padm
                    clip: true
                    Rectangle {
                        anchors.centerIn: parent
                        width: rowitem.height + 2 * appstyle.padm
                        height: rowitem.width + 2 * appstyle.padm
                        rotation: 90
                        gradient: Gradient {
                            GradientStop { position: 0; color: rowitem.rowcolour }
                            GradientStop { position: 0.25; color: "white" }
                            GradientStop { position: 0.75; color: "white" }
                            GradientStop { position: 1; color: rowitem.rowcolour }
                        }
                    }
                    Column {
                        id: item
                        width: rowitem.width - 2 * appstyle.padm
                        anchors.centerIn: parent
                        spacing: appstyle.padm
                        DelegateProductStockCheckSpinbox {
                            id: itdel
                            width: parent.width
                            roleList: appsettings.productlistsettings.listRoleNames
                            found: rowitem.found
                        }
                        SpinBox {
                            id: box
                            objectName: "box"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: root.allowmanualadjust
                            editable: true
                            from: 0
                            to: 2147483647
                            value: rowitem.found
                            onValueChanged: {
                                if (stockmodel.status_id === 2 && value !== model.scan1)
                                    stockmodel.setQuantity(model.product_id, value)
                                else if (stockmodel.status_id === 4 && value !== model.scan2)
                                    stockmodel.setQuantity(model.product_id, value)
                            }
                        }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
                }
            }
            Button { id: closebutton; width: parent.width; text: "Close"; onClicked: analysePopup.close() }
        }
        Button {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: appstyle.padl
            text: "Back to top"
            visible: productlistview.contentY - productlistview.originY > 100
            onClicked: {
                productlistview.positionViewAtBeginning()
                if (productlistview.contentY !== productlistview.originY)
                    productlistview.contentY = productlistview.originY
            }
        }
    }

    Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        width: Math.min(root.width, root.height) * 2 / 3
        x: (root.width - width) / 2
        y: root.height / 6
        Column {
            width: parent.width
            spacing: 20
            Label { text: "Remove All Products"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter
                   text: "Are you sure you wish to remove all products currently listed?" }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    objectName: "removeallok"
                    width: (parent.width - 10) / 2
                    text: "Ok"
                    onClicked: {
                        stockmodel.clearScan()
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: removeallPopup.close() }
            }
        }
    }

    Popup {
        id: productsearchPopup
        objectName: "productsearchPopup"
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: root.height - 80
        Column {
            anchors.fill: parent
            ListView {
                id: searchlist
                width: parent.width
                height: parent.height - donebutton.height
                clip: true
                currentIndex: -1
                model: productsmodel
                header: TextField {
                    id: productsearch
                    width: searchlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.performSearch(text)
                    SearchClear {}
                }
                delegate: ProductDelegate {
                    width: searchlist.width
                    roleList: productsmodel.roleList
                    onClicked: {
                        console.log("product_id:" + model.product_id)
                        var q = stockmodel.getQuantity(model.product_id)
                        console.log("getQuantity:" + q)
                        manualval.value = q > 0 ? q : 1
                        manualquantityPopup.currentproduct_id = model.product_id
                        manualquantityPopup.open()
                    }
                }
            }
            Button { id: donebutton; width: parent.width; text: "Done"; onClicked: productsearchPopup.close() }
        }
    }

    Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        modal: true
        focus: true
        x: 60; y: 60
        width: approot.width - 120
        height: manualcol.implicitHeight + 60
        Column {
            id: manualcol
            width: parent.width
            spacing: 10
            Label { text: "Add Products"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: "How many do you wish to add?" }
            SpinBox { id: manualval; objectName: "manualval"; width: parent.width; editable: true; from: 0; to: 2147483647 }
            Button {
                objectName: "manualsave"
                width: parent.width
                text: "Save"
                onClicked: {
                    stockmodel.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
                    manualnotification.open()
                    manualquantityPopup.close()
                }
            }
            Button { width: parent.width; text: "Cancel"; onClicked: manualquantityPopup.close() }
        }
    }

    Popup {
        id: manualnotification
        objectName: "manualnotification"
        modal: true
        focus: true
        x: 60
        y: approot.height / 2 - 100
        width: approot.width - 120
        Column {
            spacing: 10
            Text { width: approot.width - 120; wrapMode: Text.WordWrap; text: "Product has been added to list" }
            Button { text: "Done"; onClicked: manualnotification.close() }
        }
    }

    Button {
        width: 300
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: appsettings.debugmode
        text: "Debug Options"
        onClicked: debugoptionsPopup.open()
    }

    Popup {
        id: debugoptionsPopup
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        Column {
            width: parent.width
            spacing: 5
            Text { width: parent.width; text: "Debug Options"; font.pixelSize: 20; font.bold: true; font.underline: true; wrapMode: Text.WordWrap }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                delegate: Button {
                    width: parent.width
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: stockmodel.debugAddTags(modelData)
                }
            }
            Button { width: parent.width; text: "Close"; onClicked: debugoptionsPopup.close() }
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        // opened only by "Search / Filter"
        dragMargin: 0
        listmodel: stockmodel
        filtermodel: productfilter
        stockcheck: true
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 4
        question: "Save changes to this stock check scan before closing?"
        saveoption: true
        onConfirmed: root.save()
        onCancelled: stackView.pop()
    }
}
