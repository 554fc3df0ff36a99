import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared

// Counts a location's stock, or one planogram area's, with the reader: every
// tag batch goes into the current scan; counts can be set by hand; Save
// stores the scan, merges it on the device and synchronises.
Rectangle {
    id: root

    property string pagetitle: stockmodel.area_id !== 0 ? "Planogram Replenishment" : "Stock Check"
    property bool allowmanualadjust: false
    property alias stockinventory_id: stockmodel.stockinventory_id
    property alias status_id: stockmodel.status_id
    property alias returntoform: stockmodel.returntoform
    property alias unsavedchanges: stockmodel.unsavedchanges
    // true from a save of this page until the sync it asked for ends
    property bool syncrequested: false
    property string areatitle: ""

    width: approot.width
    height: approot.height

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

    function stageName(status) {
        if (status === 2 || status === 3) return "First Scan"
        if (status === 4 || status === 5) return "Verification Scan"
        if (status === 6) return "Discrepancy Report"
        if (status === 7) return "Complete"
        return "Initialisation"
    }

    function barColour(fe, te) {
        var p = Math.round(fe / te * 100)
        return p >= 90 ? "#5cb85c" : (p >= 75 ? "#f0ad4e" : "#d9504c")
    }

    function rowColour(found, expected) {
        return found === expected ? "#B0E57C" : (found < expected ? "#FFAEAE" : "#B4D8E7")
    }

    // Starts a save; false when the user may not change stock checks.
    function startSave() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = qsTr("You do not have permission to change stock checks.")
            return false
        }
        loading.message = "Saving"
        stockmodel.asyncSave()
        return true
    }

    function save() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = qsTr("You do not have permission to change stock checks.")
            return
        }
        if (!appsettings.warehousemode)
            stockmodel.localprocessing = true
        if (stockmodel.area_id !== 0) {
            stockmodel.status_id = 5
            stockmodel.localprocessing = true
            stockmodel.skipverify = true
        }
        startSave()
    }

    function moveOn() {
        if (stockmodel.area_id !== 0) {
            console.log("about to pop")
            stackView.cleanPop()
            return
        }
        var id = stockmodel.getNewId()
        console.log("changing stock intentory id to:" + id)
        var overview = stackView.find(function (page) { return page.objectName === "PageStockInventoryOverview" })
        if (overview) {
            stackView.cleanPop(overview)
        } else {
            stackView.push({ item: Qt.resolvedUrl("PageStockInventoryOverview.qml"),
                             properties: { objectName: "PageStockInventoryOverview", stockinventory_id: id },
                             replace: true })
        }
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stockmodel.filtermap = productfilter.filtermap
        }
    }

    // Sends the move to the verification scan as a save sends it, once the
    // operation that opened this page has ended; this page does not move on.
    function sendVerificationStart() {
        var sync = appsettings.synccontroller
        if ((appsettings.multipartsync && sync.processing)
                || (!appsettings.multipartsync && (appsettings.isSyncing || appsettings.isWaiting))) {
            console.log("FormStockInventoryPerformScan: verification start goes with a later sync")
            return
        }
        appsettings.postMessage("sync")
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
            console.log("FormStockInventoryPerformScan: the running synchronisation brings the check's stage")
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
            console.log("Save successful")
            var sync = appsettings.synccontroller
            if ((appsettings.multipartsync && sync.processing)
                    || (!appsettings.multipartsync && (appsettings.isSyncing || appsettings.isWaiting))) {
                // the upload would be dropped and nothing would end the wait
                loading.message = ""
                alert.message = qsTr("The scan was saved on this device. It will be sent to the server with the next synchronisation.")
                root.moveOn()
                return
            }
            loading.message = "Performing Sync"
            console.log("Message changed")
            root.syncrequested = true
            appsettings.postMessage("sync")
            console.log("Sync started")
        }

        onSaveFailed: {
            loading.message = ""
            // A check deleted or taken past its scans elsewhere takes no
            // scan: a retry would fail alike.
            var done = stockmodel.status_id === 0 || stockmodel.status_id >= 8
            var refusal = done ? stockmodel.verificationRefusal() : ""
            alert.message = refusal !== "" ? refusal
                                           : qsTr("The scan could not be saved. Your counts are still on this page; please try again.")
        }
    }

    LocationModel {
        id: locationmodel
        location_id: stockmodel.location_id
    }

    ProductsModel { id: productsmodel }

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
                console.log("FormStockInventoryPerformScan: no area record: " + e)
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
        target: appsettings
        function onShowHome() {
            // only the end of this page's own sync moves it on
            if (!root.syncrequested)
                return
            root.syncrequested = false
            root.moveOn()
        }
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        model: stockmodel
        currentIndex: -1
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()
        section.property: stockmodel.groupresults ? "comparison" : ""
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            width: listview.width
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
            id: content
            width: listview.width
            TopArea {
                id: toparea
                height: actionbuttons.implicitHeight + 2 * appstyle.padm
                Column {
                    id: actionbuttons
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: appstyle.padm
                    spacing: appstyle.padm
                    Button {
                        objectName: "savebutton"
                        width: parent.width
                        text: "Save"
                        onClicked: root.save()
                    }
                    ListTitle { width: parent.width; text: "Summary"; fontpixelsize: appstyle.fontpixelsize * 0.6 }
                    Column {
                        width: parent.width
                        FieldContent { fieldname: "Started"; fieldvalue: Qt.formatDateTime(stockmodel.created, "dd/MM/yyyy h:mmap") }
                        FieldContent { objectName: "stage"; fieldname: "Stage"; fieldvalue: root.stageName(stockmodel.status_id) }
                        FieldContent { fieldname: "Location"; fieldvalue: locationmodel.title }
                        FieldContent { fieldname: "Area"; fieldvalue: root.areatitle; visible: stockmodel.area_id !== 0 }
                        FieldContent { fieldname: "Expected Products"; fieldvalue: stockmodel.totalexpected }
                        FieldContent { fieldname: "Found Products"; fieldvalue: stockmodel.status_id < 4 ? stockmodel.totalscan1 : stockmodel.totalscan2 }
                        FieldContent { fieldname: " - Found Expected"; fieldvalue: stockmodel.totalfoundexpected }
                        FieldContent { fieldname: " - Found New"; fieldvalue: stockmodel.totalfoundnew }
                        FieldContent { fieldname: "Missing Products"; fieldvalue: stockmodel.totalmissing }
                    }
                    ListTitle { width: parent.width; text: "Scan Progress"; fontpixelsize: appstyle.fontpixelsize * 0.6 }
                    Rectangle {
                        id: bararea
                        width: parent.width
                        height: 50
                        color: "#E6E6E6"
                        border.width: 1
                        border.color: "darkgrey"
                        Rectangle {
                            objectName: "progressbar"
                            x: 1; y: 1
                            height: parent.height - 2
                            width: Math.min(parent.width - 2, stockmodel.totalfoundexpected / stockmodel.totalexpected * (parent.width - 2)) || 0
                            color: root.barColour(stockmodel.totalfoundexpected, stockmodel.totalexpected)
                        }
                        Column {
                            anchors.centerIn: parent
                            Text {
                                objectName: "progresspercent"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: Shared.percentText(stockmodel.totalfoundexpected, stockmodel.totalexpected)
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "(" + stockmodel.totalfoundexpected + " of " + stockmodel.totalexpected + " expected)"
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: stockmodel.totalfoundnew > 0
                                text: "+" + stockmodel.totalfoundnew + " new"
                            }
                        }
                    }
                }
            }
            Item { width: appstyle.padm; height: appstyle.padm }
            Rectangle {
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                height: legendcol.height + 2 * appstyle.padm
                color: "#f0f0f0"
                border.color: "grey"
                Column {
                    id: legendcol
                    anchors.centerIn: parent
                    width: parent.width - 2 * appstyle.padm
                    ListTitle { width: parent.width; text: "Legend"; fontpixelsize: appstyle.fontpixelsize * 0.6 }
                    Column {
                        spacing: 5
                        Repeater {
                            model: [["#FFAEAE", "Less than expected number of products found"],
                                    ["#B0E57C", "Exactly the number of expected products found"],
                                    ["#B4D8E7", "More than the expected number of products found"]]
                            delegate: Item {
                                width: legendcol.width
                                height: Math.max(20, legendtext.implicitHeight)
                                Rectangle { id: swatch; width: 20; height: 20; color: modelData[0]; border.color: "grey" }
                                Text { id: eq; x: 26; text: "=" }
                                Text { id: legendtext; x: 40; width: parent.width - 40; wrapMode: Text.WordWrap; text: modelData[1] }
                            }
                        }
                    }
                }
            }
            Item { width: appstyle.padm; height: appstyle.padm }
            ListTitle {
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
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
            Rectangle {
                z: 2
                width: parent.width
                height: actions.height + 20
                Column {
                    id: actions
                    spacing: 10
                    width: parent.width - 20
                    anchors.centerIn: parent
                    Button {
                        objectName: "removeallbutton"
                        width: parent.width; font.pixelSize: 12
                        text: "Remove All Products"
                        onClicked: removeallPopup.open()
                    }
                    Button {
                        objectName: "manualaddbutton"
                        width: parent.width; font.pixelSize: 12
                        text: "Manually Add Products"
                        enabled: root.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    Switch {
                        objectName: "manualswitch"
                        width: parent.width; font.pixelSize: 12
                        text: "Allow manual adjustments"
                        checked: root.allowmanualadjust
                        onCheckedChanged: if (checked !== root.allowmanualadjust) root.allowmanualadjust = checked
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
            }
        }

        delegate: Item {
            id: rowitem
            readonly property int found: stockmodel.status_id === 2 ? model.scan1 : model.scan2
            readonly property string rowcolour: root.rowColour(found, model.expected)
            width: listview.width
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
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        width: Math.min(root.width, root.height) * 2 / 3
        x: (root.width - width) / 2
        y: root.height / 6
        Column {
            width: parent.width
            spacing: 10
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
        x: 20; y: 20
        width: approot.width - 40
        height: root.height - 40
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
        x: 40; y: 40
        width: approot.width - 80
        height: manualcol.implicitHeight + 40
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
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        Column {
            spacing: 10
            Text { width: approot.width - 80; wrapMode: Text.WordWrap; text: "Product has been added to list" }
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

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        z: 4
        question: "This will delete this stock check from the system. Are you sure you wish to continue?"
        onConfirmed: {
            if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
                visible = false
                alert.message = qsTr("You do not have permission to change stock checks.")
                return
            }
            loading.message = "Deleting"
            stockmodel.trash()
        }
        onCancelled: visible = false
    }

    PageConfirmation {
        id: confirmverify
        objectName: "confirmverify"
        z: 4
        question: "This will end the initial scan phase, save it and start a secondary verification scan. Are you sure you wish to continue?"
        onConfirmed: {
            stockmodel.returntoform = true
            stockmodel.status_id = 3
            if (!root.startSave())
                visible = false
        }
        onCancelled: visible = false
    }

    PageConfirmation {
        id: confirmcomplete
        objectName: "confirmcomplete"
        z: 4
        question: stockmodel.area_id === 0
                  ? "This will end the scanning phase and begin the discrepancy qualification and confirmation phase. Are you sure you wish to continue?"
                  : "This will end the scanning stage and update your planograms 'Last Seen' count. Are you sure you wish to continue?"
        onConfirmed: {
            stockmodel.status_id = 5
            if (!root.startSave())
                visible = false
        }
        onCancelled: {
            stockmodel.skipverify = false
            visible = false
        }
    }

    Timer { interval: 50; running: true; onTriggered: listview.positionViewAtBeginning() }
}
