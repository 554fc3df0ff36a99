import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Reviews a stock check's discrepancies: missing items are put down to
// reasons product by product, then saved and sent to the server.
Item {
    id: root

    property string pagetitle: "Discrepancies"
    property alias stockinventory_id: stockdiscrepancymodel.stockinventory_id
    property alias unsavedchanges: stockdiscrepancymodel.unsavedchanges
    // the server step this page asked for and waits for ("" for none)
    property string requestedoperation: ""

    width: approot.width
    height: approot.height

    function refresh() {}

    function confirmSkipSave() {
        console.log("confirmSkipSave called")
        confirmwithoutsave.visible = true
    }

    function save() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            confirmwithoutsave.visible = false
            alert.message = qsTr("You do not have permission to change stock checks.")
            return
        }
        loading.message = "Saving"
        stockdiscrepancymodel.asyncSave()
    }

    function syncFailed(detail) {
        requestedoperation = ""
        loading.message = ""
        confirmwithoutsave.visible = false
        alert.message = qsTr("The reasons were saved on this device, but sending them to the server failed.")
                + (detail ? "\n" + detail : "") + "\n" + qsTr("Press \"Save\" to try again.")
    }

    function busyText() {
        return qsTr("The reasons were saved on this device. A synchronisation is already running; "
                    + "press \"Save\" again when it has finished to send them to the server.")
    }

    // Sends the saved reasons to the server.
    function sendToServer() {
        console.log("StockDiscrepancyTableModel onSaveSuccessful")
        console.log("status_id: " + stockdiscrepancymodel.status_id)
        if (appsettings.multipartsync) {
            var sync = appsettings.synccontroller
            var operation = stockdiscrepancymodel.status_id > 6 ? "finishdiscrepancies" : "syncupload"
            if (sync.processing) {
                loading.message = ""
                confirmwithoutsave.visible = false
                alert.message = busyText()
                return
            }
            loading.message = "Performing Sync"
            requestedoperation = operation
            if (operation === "finishdiscrepancies")
                sync.performOperation(operation, stockdiscrepancymodel.stockinventory_id)
            else
                sync.performOperation(operation)
            if (sync.operation !== operation && requestedoperation === operation)
                syncFailed("")
        } else {
            if (appsettings.isSyncing || appsettings.isWaiting) {
                loading.message = ""
                confirmwithoutsave.visible = false
                alert.message = busyText()
                return
            }
            loading.message = "Performing Sync"
            requestedoperation = "sync"
            appsettings.postMessage("sync")
        }
    }

    function leave() {
        console.log("syncing operation complete, now to cleanpop")
        requestedoperation = ""
        stackView.cleanPop()
        console.log("should have cleanpopped")
    }

    StockDiscrepancyTableModel {
        id: stockdiscrepancymodel
        objectName: "stockdiscrepancymodel"
        showall: false

        onProcessingmessageChanged: {
            if (processingmessage !== "")
                loading.message = processingmessage
        }
        onSaveSuccessful: root.sendToServer()
        onSaveFailed: {
            loading.message = ""
            confirmwithoutsave.visible = false
            alert.message = message
        }
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stockdiscrepancymodel.filtermap = productfilter.filtermap
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            // only the step this page asked for moves it on
            if (root.requestedoperation === "" || operation !== root.requestedoperation)
                return
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                root.syncFailed(appsettings.synccontroller.errormsg)
                return
            }
            root.leave()
        }
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (!appsettings.multipartsync && root.requestedoperation === "sync")
                root.leave()
        }
        // the single-message sync ends without showHome when it fails
        function onIsSyncingChanged() {
            if (!appsettings.multipartsync && !appsettings.isSyncing && root.requestedoperation === "sync")
                Qt.callLater(function () {
                    if (root.requestedoperation === "sync")
                        root.syncFailed(appsettings.errormsg)
                })
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        model: stockdiscrepancymodel
        currentIndex: -1
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                height: topcol.height + 20
                Column {
                    id: topcol
                    width: parent.width - 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    Button {
                        objectName: "savebutton"
                        width: parent.width
                        text: "Save"
                        onClicked: root.save()
                    }
                    FieldContent { fieldname: "Expected Products"; fieldvalue: stockdiscrepancymodel.totalexpected }
                    FieldContent { fieldname: "Found Products"; fieldvalue: stockdiscrepancymodel.totalconfirmed }
                    FieldContent { fieldname: " - Found Expected"; fieldvalue: stockdiscrepancymodel.totalfoundexpected }
                    FieldContent { fieldname: " - Found New"; fieldvalue: stockdiscrepancymodel.totalfoundnew }
                    FieldContent { objectName: "missing"; fieldname: "Missing Products"; fieldvalue: stockdiscrepancymodel.totalmissing }
                    FieldContent { objectName: "uncategorised"; fieldname: " - Uncategorised"; fieldvalue: stockdiscrepancymodel.totalunknown }
                    FieldContent {
                        objectName: "categorised"
                        fieldname: " - Categorised"
                        fieldvalue: stockdiscrepancymodel.totaluntrackedsale + stockdiscrepancymodel.totaluntrackedtransfer
                                    + stockdiscrepancymodel.totaldefective + stockdiscrepancymodel.totallackofturnover
                                    + stockdiscrepancymodel.totalstolen + stockdiscrepancymodel.totalusedforparts
                    }
                    FieldContent {
                        objectName: "totaldiscrepancies"
                        fieldname: "Total Discrepancies"
                        fieldvalue: stockdiscrepancymodel.totalmissing + stockdiscrepancymodel.totalfoundnew
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: parent.width - 20
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Discrepancies"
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
            readonly property string rowcolour: model.confirmed === model.expected ? "#B0E57C"
                                              : (model.confirmed < model.expected ? "#FFAEAE" : "#B4D8E7")
            width: listview.width
            height: item.height
            clip: true
            Rectangle {
                anchors.centerIn: parent
                width: rowitem.height
                height: rowitem.width
                rotation: 90
                gradient: Gradient {
                    GradientStop { position: 0; color: rowitem.rowcolour }
                    GradientStop { position: 0.25; color: "white" }
                    GradientStop { position: 0.75; color: "white" }
                    GradientStop { position: 1; color: rowitem.rowcolour }
                }
            }
            DelegateStockInventoryDiscrepancy {
                id: item
                x: appstyle.padm
                width: listview.width - 2 * appstyle.padm
                roleList: stockdiscrepancymodel.roleList
                imagesource: model.imagesmall
                totaltext: model.total
                untrackedsale: model.untrackedsale
                untrackedtransfer: model.untrackedtransfer
                defective: model.defective
                usedforparts: model.usedforparts
                lackofturnover: model.lackofturnover
                stolen: model.stolen
                onIncrease: stockdiscrepancymodel.increase(reason, model.product_id)
                onDecrease: stockdiscrepancymodel.decrease(reason, model.product_id)
            }
        }

        footer: Text {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: visible ? appstyle.textfieldheight : 0
            visible: listview.count === 0
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            text: "No discrepancies found"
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

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 4
        question: "Save changes to this stock check scan before closing?"
        saveoption: true
        onConfirmed: root.save()
        onCancelled: stackView.pop()
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "FormWarehouseModeDiscrepancies"
                    ? Qt.styleHints.startDragDistance : 0
        listmodel: stockdiscrepancymodel
        filtermodel: productfilter
        discrepancy: true
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }
}
