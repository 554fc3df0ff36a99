import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

Item {
    // the server step this element waits for ("" while it waits for none)
    property string requested: ""
    property bool done: false
    // the location's checks before the server was asked for a new one
    property var knownids: []

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    // Ends the wait with a message; the alert's OK takes the element off the stack.
    function giveUp(text) {
        requested = ""
        done = true
        showLoading("")
        alert.message = text
    }

    function locationCheckIds() {
        checksmodel.search("")
        var ids = []
        for (var i = 0; i < checksmodel.count(); ++i)
            ids.push(checksmodel.getStockInventoryID(i))
        return ids
    }

    // The check the server created: the location's newest check that was not
    // there before (checks uploaded on the way may come back renumbered too,
    // under lower ids).
    function serverCheckId() {
        var ids = locationCheckIds()
        var found = 0
        for (var i = 0; i < ids.length; ++i)
            if (ids[i] > found && knownids.indexOf(ids[i]) < 0)
                found = ids[i]
        return found
    }

    function openScanForm(id) {
        if (done)
            return
        done = true
        requested = ""
        if (id === undefined)
            id = stockinventorymodel.getNewId()
        var form = appsettings.warehousemode ? "FormWarehouseModePerformScan" : "FormStockInventoryPerformScan"
        stackView.push({ item: Qt.resolvedUrl(form + ".qml"),
                         properties: { objectName: form, stockinventory_id: id },
                         replace: true })
    }

    StockInventoriesModel {
        id: checksmodel
        location_id: appsettings.location_id
    }

    StockInventoryTableModel {
        id: stockinventorymodel
        stockinventory_id: 0

        onProcessingmessageChanged: showLoading(processingmessage)

        onSaveSuccessful: {
            showLoading("")
            console.log("load page FormStockInventoryPerformScan: " + stockinventorymodel.stockinventory_id)
            console.log("location_id: " + stockinventorymodel.location_id)
            if (appsettings.warehousemode)
                return
            var sync = appsettings.synccontroller
            if ((appsettings.multipartsync && sync.processing)
                    || (!appsettings.multipartsync && (appsettings.isSyncing || appsettings.isWaiting))) {
                // the upload would be refused: the check is on this device and goes with a later sync
                console.log("ElementCreateStockConnectionPage: sync busy, opening the local stock check")
                openScanForm()
                return
            }
            requested = "syncupload"
            showLoading("Uploading to server")
            appsettings.postMessage("sync")
        }

        onSaveFailed: giveUp(qsTr("The stock check could not be created on this device."))
    }

    Connections {
        target: appsettings
        function onShowHome() {
            console.log("appsettings onShowHome called")
            if (!appsettings.warehousemode && requested === "syncupload")
                openScanForm()
            console.log("should have loaded form by now")
        }
        // the single-message path may end without showHome (a failed sync)
        function onIsSyncingChanged() {
            if (!appsettings.multipartsync && !appsettings.isSyncing && !appsettings.warehousemode
                    && requested === "syncupload")
                openScanForm()
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            console.log("ElementCreateStockConnectionPage: appsettings.synccontroller onOperationComplete: " + operation)
            if (operation !== requested)
                return
            if (operation === "createstockcount") {
                console.log("appsettings.synccontroller onOperationComplete in if")
                if (!appsettings.synccontroller.lastOperationSucceeded) {
                    giveUp(qsTr("The stock check could not be created on the server.") + "\n"
                           + appsettings.synccontroller.errormsg)
                    return
                }
                var id = serverCheckId()
                if (id === 0) {
                    giveUp(qsTr("The server did not send the new stock check."))
                    return
                }
                openScanForm(id)
            } else if (operation === "syncupload") {
                // a failed upload leaves the check on this device; the scan goes on locally
                openScanForm()
            }
        }
    }

    PageLoading {
        anchors.fill: parent
        message: "Generating Data"
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 3
        onMessageChanged: {
            if (message === "" && done && typeof stackView !== "undefined")
                stackView.cleanPop()
        }
    }

    Component.onCompleted: {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            giveUp(qsTr("You do not have permission to create stock checks."))
            return
        }
        if (appsettings.warehousemode) {
            var sync = appsettings.synccontroller
            if (sync.processing) {
                giveUp(qsTr("A synchronisation is already running. Please try again when it has finished."))
                return
            }
            knownids = locationCheckIds()
            requested = "createstockcount"
            sync.performOperation("createstockcount")
            if (sync.operation !== "createstockcount")
                giveUp(qsTr("The stock check could not be created on the server."))
        } else {
            stockinventorymodel.createStockCount(appsettings.location_id)
        }
    }
}
