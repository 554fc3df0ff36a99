import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

Item {
    id: root
    objectName: "FormWarehouseModeDiscrepancies"

    property string pagetitle: "Stock Check Discrepancy Categorsation"
    property alias stockinventory_id: stockdiscrepancymodel.stockinventory_id
    property alias unsavedchanges: stockdiscrepancymodel.unsavedchanges
    // the server step this page asked for and waits for ("" for none)
    property string requestedoperation: ""

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
    }

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function saveAndClose() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = qsTr("You do not have permission to change stock checks.")
            return
        }
        if (reader.polling)
            reader.pollEnd()
        showLoading("Saving")
        stockdiscrepancymodel.asyncSave()
    }

    function back() {
        if (reader.polling)
            reader.pollEnd()
        stackView.cleanPop()
    }

    function syncFailed(detail) {
        requestedoperation = ""
        showLoading("")
        alert.message = qsTr("The categorisation was saved on this device, but the server step failed.")
                + (detail ? "\n" + detail : "") + "\n" + qsTr("Press \"Save and Close\" to try again.")
    }

    // Sends the saved categorisation to the server.
    function sendToServer() {
        if (appsettings.multipartsync) {
            var sync = appsettings.synccontroller
            var operation = stockdiscrepancymodel.status_id > 6 ? "finishdiscrepancies" : "syncupload"
            if (sync.processing) {
                showLoading("")
                alert.message = qsTr("The categorisation was saved on this device. A synchronisation is already running; "
                                     + "press \"Save and Close\" again when it has finished to send it to the server.")
                return
            }
            showLoading("Performing Sync")
            requestedoperation = operation
            if (operation === "finishdiscrepancies")
                sync.performOperation(operation, stockdiscrepancymodel.stockinventory_id)
            else
                sync.performOperation(operation)
            if (sync.operation !== operation)
                syncFailed("")
        } else {
            if (appsettings.isSyncing || appsettings.isWaiting) {
                showLoading("")
                alert.message = qsTr("The categorisation was saved on this device. A synchronisation is already running; "
                                     + "press \"Save and Close\" again when it has finished to send it to the server.")
                return
            }
            showLoading("Performing Sync")
            requestedoperation = "sync"
            appsettings.postMessage("sync")
        }
    }

    StockDiscrepancyTableModel {
        id: stockdiscrepancymodel
        objectName: "stockdiscrepancymodel"
        showall: false

        onProcessingmessageChanged: {
            if (processingmessage !== "")
                root.showLoading(processingmessage)
        }
        onSaveSuccessful: root.sendToServer()
        onSaveFailed: {
            root.showLoading("")
            alert.message = message
        }
    }

    ProductFilterModel {
        id: discrepancyfiltermodel
        onFiltermapChanged: stockdiscrepancymodel.filtermap = discrepancyfiltermodel.filtermap
    }

    Connections {
        target: appsettings.synccontroller
        function onOperationComplete(operation) {
            console.log("FormWarehouseModeDiscrepancies operation complete: " + operation)
            if (root.requestedoperation === "" || operation !== root.requestedoperation)
                return
            if (!appsettings.synccontroller.lastOperationSucceeded) {
                root.syncFailed(appsettings.synccontroller.errormsg)
                return
            }
            root.requestedoperation = ""
            stackView.cleanPop()
        }
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (!appsettings.multipartsync && root.requestedoperation === "sync") {
                root.requestedoperation = ""
                stackView.cleanPop()
            }
        }
        // the single-message sync ends without showHome when it fails
        function onIsSyncingChanged() {
            if (!appsettings.multipartsync && !appsettings.isSyncing && root.requestedoperation === "sync")
                Qt.callLater(function() {
                    if (root.requestedoperation === "sync")
                        root.syncFailed(appsettings.errormsg)
                })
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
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
                enabled: appsettings.secureAccess("permissions/stockchecks", "write")
                onClicked: root.saveAndClose()
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: root.back()
            }
        }
    }

    // 2: summary and table
    Item {
        id: body
        z: 2
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Item {
            id: leftcol
            width: 300
            height: body.height
            Column {
                anchors.top: parent.top
                width: parent.width
                spacing: 0
                FieldContent { fieldname: "Expected Products"; fieldvalue: stockdiscrepancymodel.totalexpected }
                FieldContent { fieldname: "Found Products"; fieldvalue: stockdiscrepancymodel.totalconfirmed }
                FieldContent { fieldname: " - Found Expected"; fieldvalue: stockdiscrepancymodel.totalfoundexpected }
                FieldContent { fieldname: " - Found New"; fieldvalue: stockdiscrepancymodel.totalfoundnew }
                FieldContent { fieldname: "Missing Products"; fieldvalue: stockdiscrepancymodel.totalmissing }
                FieldContent {
                    objectName: "uncategorised"
                    fieldname: " - Uncategorised"
                    fieldvalue: stockdiscrepancymodel.totalunknown
                }
                FieldContent {
                    objectName: "categorised"
                    fieldname: " - Categorised"
                    fieldvalue: stockdiscrepancymodel.totaluntrackedsale + stockdiscrepancymodel.totaluntrackedtransfer
                                + stockdiscrepancymodel.totaldefective + stockdiscrepancymodel.totallackofturnover
                                + stockdiscrepancymodel.totalstolen + stockdiscrepancymodel.totalusedforparts
                }
                FieldContent { fieldname: " - - Untracked Sale"; fieldvalue: stockdiscrepancymodel.totaluntrackedsale }
                FieldContent { fieldname: " - - Untracked Transfer"; fieldvalue: stockdiscrepancymodel.totaluntrackedtransfer }
                FieldContent { fieldname: " - - Defective"; fieldvalue: stockdiscrepancymodel.totaldefective }
                FieldContent { fieldname: " - - Lack of Turnover"; fieldvalue: stockdiscrepancymodel.totallackofturnover }
                FieldContent { fieldname: " - - Stolen"; fieldvalue: stockdiscrepancymodel.totalstolen }
                FieldContent { fieldname: " - - Used for parts"; fieldvalue: stockdiscrepancymodel.totalusedforparts }
                FieldContent {
                    fieldname: "Total Discrepancies"
                    fieldvalue: stockdiscrepancymodel.totalmissing + stockdiscrepancymodel.totalfoundnew
                }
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
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: searchrow.implicitHeight + 10
                    RowLayout {
                        id: searchrow
                        anchors.fill: parent
                        TextField {
                            id: discrepancysearchbox
                            objectName: "discrepancysearchbox"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Find Product...")
                            onTextChanged: stockdiscrepancymodel.search = text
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
                    }
                }

                TableView {
                    id: pagetable2
                    objectName: "pagetable2"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: stockdiscrepancymodel

                    rowDelegate: Rectangle {
                        height: 50
                        Behavior on height { NumberAnimation {} }
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }

                    TableViewColumn {
                        role: "total"
                        title: "Total"
                        width: 50
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            text: styleData.value !== undefined ? styleData.value : ""
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    TableViewColumn { role: "untrackedsale"; title: "Untracked Sale"; width: 100; delegate: reasonCell }
                    TableViewColumn { role: "untrackedtransfer"; title: "Untracked Transfer"; width: 100; delegate: reasonCell }
                    TableViewColumn { role: "defective"; title: "Defective"; width: 100; delegate: reasonCell }
                    TableViewColumn { role: "lackofturnover"; title: "Lack of Turnover"; width: 100; delegate: reasonCell }
                    TableViewColumn { role: "stolen"; title: "Stolen"; width: 100; delegate: reasonCell }
                    TableViewColumn { role: "usedforparts"; title: "Used For Parts"; width: 100; delegate: reasonCell }
                    ElementImageColumn { role: "image" }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 100 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    TableViewColumn { role: "price"; title: "Price"; width: 100 }
                }
            }

            Component {
                id: reasonCell
                Item {
                    ElementDiscrepancySpinbox {
                        objectName: "spin_" + styleData.role + "_" + styleData.row
                        anchors.fill: parent
                        anchors.margins: 2
                        value: styleData.value !== undefined ? -styleData.value : 0
                        // the plus button puts one more missing unit into the category
                        onIncreased: stockdiscrepancymodel.decrease(styleData.role,
                                                                    stockdiscrepancymodel.getProduct_id(styleData.row))
                        onDecreased: stockdiscrepancymodel.increase(styleData.role,
                                                                    stockdiscrepancymodel.getProduct_id(styleData.row))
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

    PageAlert {
        id: alert
        objectName: "alert"
        z: 3
    }
}
