import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared

// One stock check: its stages with their totals and the button that goes on
// with the current stage; its products on a second tab.
Rectangle {
    id: root
    property string pagetitle: "Stock Check"
    property alias stockinventory_id: stockmodel.stockinventory_id
    // the server step this page asked for ("" while it waits for none)
    property string requestedoperation: ""
    readonly property int status: stockmodel.status_id

    width: approot.width
    height: approot.height

    function refresh() {
        stockmodel.load(stockmodel.stockinventory_id)
        productlist.refresh()
    }

    function latestOrAlert() {
        if (stockmodel.islatest || appsettings.debugmode)
            return true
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
        sync.performOperation(operation, stockmodel.stockinventory_id)
        if (sync.operation !== operation) {
            requestedoperation = ""
            alert.message = qsTr("The request could not be sent to the server. Please try again.")
            return false
        }
        return true
    }

    function pushScanForm() {
        var form = appsettings.warehousemode ? "FormWarehouseModePerformScan" : "FormStockInventoryPerformScan"
        stackView.push({ item: Qt.resolvedUrl(form + ".qml"),
                         properties: { objectName: form, stockinventory_id: stockmodel.stockinventory_id } })
    }

    function pushDiscrepancyForm() {
        stackView.push({ item: Qt.resolvedUrl("FormWarehouseModeDiscrepancies.qml"),
                         properties: { objectName: "FormWarehouseModeDiscrepancies",
                                       stockinventory_id: stockmodel.stockinventory_id } })
    }

    function resumeScan() {
        if (latestOrAlert())
            pushScanForm()
    }

    function verification() {
        if (!latestOrAlert())
            return
        if (status < 4)
            scan1completePopup.open()
        else
            pushScanForm()
    }

    function categorise() {
        if (!latestOrAlert())
            return
        if (status < 6)
            scan2completePopup.open()
        else
            pushDiscrepancyForm()
    }

    function updateLocation() {
        if (latestOrAlert())
            locationupdatecompletePopup.open()
    }

    StockInventoryModel { id: stockmodel; objectName: "overviewmodel" }
    LocationModel { id: location; location_id: stockmodel.location_id }
    FontLoader { id: webFont; source: "qrc:/UI/fonts/fontawesome-webfont.ttf" }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            console.log("PageStockInventoryOverview operation complete: " + operation)
            root.refresh()
            // only the step this page asked for moves it on
            if (root.requestedoperation === "" || operation !== root.requestedoperation)
                return
            root.requestedoperation = ""
            // A check the server holds past its scans (or deleted) opens no
            // scan form: the user hears why, whatever the step answered.
            var refusal = operation === "finishscan1" ? stockmodel.verificationRefusal() : ""
            if (refusal !== "") {
                alert.message = refusal
                return
            }
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                // Deleted meanwhile (as the download shows): no retry mends it.
                if (root.status === 0) {
                    alert.message = qsTr("This stock check was deleted on another device: its count was not applied, "
                                         + "and the stock shows as the server holds it with what moved since.")
                    return
                }
                alert.message = qsTr("The server could not complete this step:") + "\n"
                        + appsettings.synccontroller.errormsg
                return
            }
            if (operation === "finishscan1")
                root.pushScanForm()
            else if (operation === "finishscan2")
                root.pushDiscrepancyForm()
        }
        function onEmailSent() { emailsuccessPopup.open() }
        function onEmailFailed() { emailfailedPopup.open() }
    }

    TabBar {
        id: bar
        width: parent.width
        TabButton { text: qsTr("Overview") }
        TabButton { text: qsTr("Products") }
    }

    SwipeView {
        id: swipe
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: bar.currentIndex
        onCurrentIndexChanged: bar.currentIndex = currentIndex

        Item {
            id: overview
            clip: true
            ListView {
                id: listview
                objectName: "overviewlist"
                anchors.fill: parent
                model: 1
                delegate: Item {}
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                header: Column {
                    id: content
                    width: listview.width
                    TopArea {
                        id: toparea
                        height: grid.implicitHeight + 40
                        Column {
                            id: grid
                            anchors.fill: parent
                            anchors.margins: 20
                            spacing: 10
                            GroupBox {
                                width: parent.width
                                title: "Stock Scan Stages"
                                Column {
                                    width: parent.width
                                    spacing: 10
                                    Repeater {
                                        model: [
                                            { n: "0", title: "Scan Setup" },
                                            { n: "1", title: "Initial Stock Scan" },
                                            { n: "2", title: "Verification Scan (Optional)" },
                                            { n: "3", title: "Discrepancy Categorisation (Optional)" },
                                            { n: "4", title: "Update Locations Stock Level" },
                                            { n: "5", title: "Complete" },
                                            { n: "", title: "Additional Options" }
                                        ]
                                        delegate: GroupBox {
                                            id: stagebox
                                            readonly property int stage: modelData.n === "" ? -1 : Number(modelData.n)
                                            width: parent.width
                                            Column {
                                                width: parent.width
                                                spacing: 5
                                                RowLayout {
                                                    width: parent.width
                                                    Rectangle {
                                                        width: 24; height: 24; radius: 12
                                                        visible: stagebox.stage >= 0
                                                        color: root.circleColour(stagebox.stage)
                                                        Text { anchors.centerIn: parent; color: "white"; font.pixelSize: 24 * 0.8; text: modelData.n }
                                                    }
                                                    Text {
                                                        Layout.fillWidth: true
                                                        wrapMode: Text.WordWrap
                                                        text: modelData.title
                                                        color: root.titleColour(stagebox.stage)
                                                    }
                                                    Text {
                                                        font.family: webFont.name
                                                        font.pixelSize: 24
                                                        color: "green"
                                                        text: "\uf058"
                                                        visible: root.stageDone(stagebox.stage)
                                                    }
                                                }
                                                Loader {
                                                    width: parent.width
                                                    sourceComponent: root.stageContent[stagebox.stage < 0 ? 7 : stagebox.stage + 1]
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            GroupBox {
                                objectName: "completionbox"
                                width: parent.width
                                visible: root.status === 8
                                Column {
                                    width: parent.width
                                    spacing: 10
                                    ListTitle { width: parent.width; text: "Further Changes?" }
                                    Text {
                                        width: parent.width
                                        wrapMode: Text.WordWrap
                                        text: "This stock scan is now complete, if you wish to make further changes to the stock you can perform a new stock check or you can adjust the level directly via the 'Update Location Stock' page within the Location Manager section or using the button below"
                                    }
                                    Button {
                                        width: parent.width
                                        text: "View Location"
                                        onClicked: stackView.push({ item: Qt.resolvedUrl("PageLocationDetails.qml"),
                                                                    properties: { location_id: location.location_id,
                                                                                  objectName: "PageLocationDetails" } })
                                    }
                                }
                            }
                            FieldContent { fieldname: "Started"; fieldvalue: Qt.formatDateTime(stockmodel.created, "dd/MM/yyyy h:mmap") }
                            FieldContent { fieldname: "Last Modified"; fieldvalue: Qt.formatDateTime(stockmodel.modified, "dd/MM/yyyy h:mmap") }
                            FieldContent { fieldname: "Location"; fieldvalue: location.title }
                            FieldContent { fieldname: "Previous Total Count"; fieldvalue: stockmodel.totalexpected }
                            FieldContent { fieldname: "Scan 1 Total Count"; fieldvalue: stockmodel.totalscan1 }
                            FieldContent { fieldname: " - Scan 1 Tags"; fieldvalue: stockmodel.totaltagsscan1 }
                            FieldContent { fieldname: "Scan 2 Total Count"; fieldvalue: stockmodel.totalscan2 }
                            FieldContent { fieldname: " - Scan 2 Tags"; fieldvalue: stockmodel.totaltagsscan2 }
                            FieldContent { fieldname: "Final Total Count"; fieldvalue: stockmodel.totalconfirmed }
                            FieldContent { fieldname: " - Final Tags"; fieldvalue: stockmodel.totaltagsconfirmed }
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
        }

        PageStockInventoryDetails {
            id: productlist
            clip: true
            stockinventory_id: stockmodel.stockinventory_id
        }
    }

    function circleColour(stage) {
        var s = status
        var current = [[], [1, 2], [3, 4], [5, 6], [7], [8]]
        if (stage > 0 && current[stage].indexOf(s) >= 0)
            return "orange"
        return "lightgrey"
    }

    function titleColour(stage) {
        var limits = [2, 2, 4, 6, 8]
        if (stage >= 0 && stage < limits.length && status > limits[stage])
            return "grey"
        return "black"
    }

    function stageDone(stage) {
        switch (stage) {
        case 0: return true
        case 1: return status >= 3
        case 2: return status > 4
        case 3: return status > 6
        case 4: return status >= 8
        case 5: return status === 8
        }
        return false
    }

    // the buttons and fields under each stage's heading, by stage + 1
    property list<Component> stageContent: [
        Component {
            Column {}
        },
        Component {
            Column {
                FieldContent { fieldname: "Expected Total Count"; fieldvalue: stockmodel.totalexpected }
            }
        },
        Component {
            Column {
                Button { objectName: "resumebutton"; width: parent.width; text: "Resume Scan"; visible: root.status <= 3; onClicked: root.resumeScan() }
                FieldContent { fieldname: "Scan 1 Total Count"; fieldvalue: stockmodel.totalscan1 }
            }
        },
        Component {
            Column {
                Button {
                    objectName: "verifybutton"
                    width: parent.width
                    text: stockmodel.totalscan2 === 0 ? "Start Verification Scan" : "Resume Verification Scan"
                    visible: root.status <= 4
                    onClicked: root.verification()
                }
                FieldContent { fieldname: "Scan 2 Total Count"; fieldvalue: stockmodel.totalscan2 }
            }
        },
        Component {
            Column {
                Button {
                    objectName: "categorisebutton"
                    width: parent.width
                    text: "Categorise Discrepancies"
                    visible: stockmodel.totalmissing + stockmodel.totalfoundnew > 0
                    onClicked: root.categorise()
                }
                Text { width: parent.width; wrapMode: Text.WordWrap; text: "*For larger discrepancy volumes you may find it easier on the PC inteface " }
                FieldContent { fieldname: "Final Total Count"; fieldvalue: stockmodel.totalconfirmed }
                FieldContent { fieldname: " - Found Expected"; fieldvalue: stockmodel.totalfoundexpected }
                FieldContent { fieldname: " - Found New"; fieldvalue: stockmodel.totalfoundnew }
                FieldContent { fieldname: "Missing Products"; fieldvalue: stockmodel.totalmissing }
                FieldContent { fieldname: " - Uncategorised"; fieldvalue: stockmodel.totalunknown }
                FieldContent { fieldname: " - Categorised"; fieldvalue: stockmodel.totalmissing - stockmodel.totalunknown }
                FieldContent { fieldname: "Total Discrepancies"; fieldvalue: stockmodel.totalmissing + stockmodel.totalfoundnew }
            }
        },
        Component {
            Column {
                Button {
                    objectName: "updatelocationbutton"
                    width: parent.width
                    text: "Update Location Stock & Complete Process"
                    visible: root.status < 8
                    onClicked: root.updateLocation()
                }
            }
        },
        Component {
            Column {}
        },
        Component {
            Column {
                Button { objectName: "emailbutton"; width: parent.width; text: "Email Stock Count CSV"; onClicked: enteremailPopup.open() }
                Button { objectName: "deletebutton"; width: parent.width; text: "Delete"; visible: root.status < 8; onClicked: deletescanPopup.open() }
            }
        }
    ]

    Popup {
        id: scan1completePopup
        objectName: "scan1completePopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: scan1completePopupcol.implicitHeight + 40
        Column {
            id: scan1completePopupcol
            width: parent.width
            spacing: 10
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Confirmation Required"; font.pixelSize: 20; font.bold: true; font.underline: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Starting the verification scan will mark the initial scan phase as complete, stopping it from being modified further. Are you sure?" }
            Row {
                width: parent.width
                spacing: 10
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: scan1completePopup.close() }
                Button {
                    objectName: "scan1completePopupok"
                    width: (parent.width - 10) / 2
                    text: "OK"
                    onClicked: {
                        scan1completePopup.close()
                        if (root.writeOrAlert())
                            root.requestOperation("finishscan1")
                    }
                }
            }
        }
    }

    Popup {
        id: scan2completePopup
        objectName: "scan2completePopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: scan2completePopupcol.implicitHeight + 40
        Column {
            id: scan2completePopupcol
            width: parent.width
            spacing: 10
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Confirmation Required"; font.pixelSize: 20; font.bold: true; font.underline: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Starting the discrepancy allocation phase will mark the initial and verification scan phases as complete, stopping them from being modified further. You do not need to have performed the verification scan to begin this step. Are you sure you wish to continue?" }
            Row {
                width: parent.width
                spacing: 10
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: scan2completePopup.close() }
                Button {
                    objectName: "scan2completePopupok"
                    width: (parent.width - 10) / 2
                    text: "OK"
                    onClicked: {
                        scan2completePopup.close()
                        if (root.writeOrAlert())
                            root.requestOperation("finishscan2")
                    }
                }
            }
        }
    }

    Popup {
        id: locationupdatecompletePopup
        objectName: "locationupdatecompletePopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: locationupdatecompletePopupcol.implicitHeight + 40
        Column {
            id: locationupdatecompletePopupcol
            width: parent.width
            spacing: 10
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Confirmation Required"; font.pixelSize: 20; font.bold: true; font.underline: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "This will set the locations stock level to match the final count generated by merging the initial and verification scans and completing the stock check process so it can no longer be modified. Are you sure?" }
            Row {
                width: parent.width
                spacing: 10
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: locationupdatecompletePopup.close() }
                Button {
                    objectName: "locationupdatecompletePopupok"
                    width: (parent.width - 10) / 2
                    text: "OK"
                    onClicked: {
                        locationupdatecompletePopup.close()
                        if (root.writeOrAlert())
                            root.requestOperation("updatelocation")
                    }
                }
            }
        }
    }

    Popup {
        id: deletescanPopup
        objectName: "deletescanPopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: deletescanPopupcol.implicitHeight + 40
        Column {
            id: deletescanPopupcol
            width: parent.width
            spacing: 10
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Confirmation Required"; font.pixelSize: 20; font.bold: true; font.underline: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "This will permanently delete this stock count scan. Are you sure?" }
            Row {
                width: parent.width
                spacing: 10
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: deletescanPopup.close() }
                Button {
                    objectName: "deletescanPopupok"
                    width: (parent.width - 10) / 2
                    text: "OK"
                    onClicked: {
                        deletescanPopup.close()
                        if (!root.writeOrAlert())
                            return
                        if (appsettings.synccontroller.processing) {
                            alert.message = qsTr("A synchronisation is already running. Please try again when it has finished.")
                            return
                        }
                        stockmodel.trash()
                        appsettings.synccontroller.performOperation("deletescan", stockmodel.stockinventory_id)
                        stackView.cleanPop()
                    }
                }
            }
        }
    }

    Popup {
        id: notlatestPopup
        objectName: "notlatestPopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: notlatestcol.implicitHeight + 40
        Column {
            id: notlatestcol
            width: parent.width
            spacing: 10
            Text { text: "Alert"; font.pixelSize: 20; font.bold: true; font.underline: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "There is a more recent stock scan and only the latest scan can be used to update the location's stock level." }
            Button { width: parent.width; text: "OK"; onClicked: notlatestPopup.close() }
        }
    }

    Popup {
        id: enteremailPopup
        objectName: "enteremailPopup"
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: enteremailPopupcol.implicitHeight + 40
        Column {
            id: enteremailPopupcol
            width: parent.width
            spacing: 10
            Label { text: "Email Address"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: "Please enter your email address" }
            TextField {
                width: parent.width
                text: appsettings.synccontroller.exportemail
                onTextChanged: if (text !== appsettings.synccontroller.exportemail) appsettings.synccontroller.exportemail = text
            }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    width: (parent.width - 10) / 2
                    text: "Submit"
                    onClicked: {
                        root.requestOperation("emailstockcount")
                        enteremailPopup.close()
                    }
                }
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: enteremailPopup.close() }
            }
        }
    }

    Popup {
        id: emailsuccessPopup
        objectName: "emailsuccessPopup"
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: emailsuccessPopupcol.implicitHeight + 40
        Column {
            id: emailsuccessPopupcol
            width: parent.width
            spacing: 10
            Label { text: "Email Sent"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: "You should recieve your email shortly" }
            Button { width: parent.width; text: "OK"; onClicked: emailsuccessPopup.close() }
        }
    }

    Popup {
        id: emailfailedPopup
        objectName: "emailfailedPopup"
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: emailfailedPopupcol.implicitHeight + 40
        Column {
            id: emailfailedPopupcol
            width: parent.width
            spacing: 10
            Label { text: "Email Failed"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: "Unable to send email" }
            Button { width: parent.width; text: "OK"; onClicked: emailfailedPopup.close() }
        }
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            listview.positionViewAtBeginning()
            productlist.pageToTop()
        }
    }
}
