import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.3
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared

ApplicationWindow {
    id: approot
    objectName: "approot"
    title: "Ravel Inventory Manager"
    // 550.4 by 976.96 device-independent pixels; the window takes whole ones
    width: 550
    height: 977
    visible: true

    // sizes the handheld pages read from the window
    readonly property int rowheight: appstyle.rowheight
    readonly property int fontpixelsize: appstyle.fontpixelsize

    readonly property var readerPages: ({
        "FormOrder": [1, 20], "PageUntagProducts": [1, 20],
        "PageTaggingHome": [1, 29], "PageQuickScan": [1, 29], "FormStockChecking": [1, 29],
        "FormStockInventoryPerformScan": [1, 29], "FormWarehouseModePerformScan": [1, 29],
        "FormShipment": [1, 29], "FormStockTransfer": [1, 29], "FormArea": [1, 29],
        "FormLocationStock": [1, 29], "FormPlanogramStock": [1, 29], "PageRawData": [1, 29],
        "PageProductsHome": [1, 29],
        "EncodingAnimation": [2, 29], "PageProductFinder": [3, 29], "PageBarcodeToTag": [4, 20],
        "PageBarcodeToDatabase": [4, 0], "FormProduct": [4, 0], "FormShipmentReference": [4, 0]
    })

    function loadSection(section) {
        var replace = function (properties) {
            stackView.push({ item: Qt.resolvedUrl(section), properties: properties,
                             immediate: true, replace: true })
        }
        if (section === "ConnectionRequired.qml") {
            replace({})
        } else if (section === "PageLoginScreen.qml") {
            stackView.pop({ item: null, immediate: true })
            replace({ objectName: "PageLoginScreen" })
        } else if (section === "FirstTimeSetup.qml") {
            replace({ objectName: "FirstTimeSetup" })
        } else if (section === "PageHomeScreen.qml") {
            var name = stackView.currentItem ? stackView.currentItem.objectName : ""
            console.log("stackView.currentItem.objectName: " + name)
            // OfflineMode hands over to home as the login and set-up pages do
            if (name === "PageLoginScreen" || name === "FirstTimeSetup" || name === "OfflineMode")
                replace({ objectName: "PageHomeScreen" })
            else if (name === "PageTaggingHome" && typeof stackView.currentItem.refresh === "function")
                stackView.currentItem.refresh()
        } else {
            stackView.cleanPush(Qt.resolvedUrl(section))
        }
    }

    function pop(something) {
        if (something === undefined)
            stackView.pop()
        else
            stackView.pop(something)
    }

    // One tick of the idle synchronisation, at the given time.
    function idleTick(now) {
        if (appsettings.isSyncing)
            return false
        if (!stackView.currentItem || stackView.currentItem.objectName !== "PageHomeScreen")
            return false
        if (!Shared.idleSyncDue(appsettings.lastSynced, now))
            return false
        console.log("Syncing with server")
        appsettings.postMessage("sync")
        return true
    }

    function pageChanged() {
        var page = stackView.currentItem
        if (!page)
            return
        console.log("onCurrentItemChanged")
        console.log("Page: " + page.objectName)
        if (page.pagetitle !== undefined) {
            if (stackView.depth > 1)
                header.title = page.pagetitle
        } else {
            header.title = ""
        }
        reader.reset()
        var entry = readerPages[page.objectName]
        if (entry !== undefined) {
            reader.mode = entry[0]
            if (entry[1] > 0)
                reader.setReadPower(entry[1])
        } else {
            reader.mode = 0
        }
        console.log("Mode: " + reader.mode)
        var name = page.objectName
        if (stackView.depth < stackView.lastdepth
                || name === "FormStockInventoryPerformScan" || name === "FormWarehouseModePerformScan"
                || name === "PageHomeScreen") {
            if (typeof page.refresh === "function")
                page.refresh()
        }
        stackView.lastdepth = stackView.depth
    }

    toolBar: AppHeader { id: header; objectName: "header" }
    statusBar: AppStatus { id: status; objectName: "status" }

    StackView {
        id: stackView
        objectName: "stackView"
        anchors.fill: parent
        anchors.topMargin: loading.noticeheight
        focus: true
        property int lastdepth: 0
        initialItem: { "item": Qt.resolvedUrl("PageLoginScreen.qml"), "properties": { "objectName": "PageLoginScreen" } }

        function cleanPush(item) {
            Qt.inputMethod.hide()
            return push(item)
        }

        function cleanPop(item) {
            if (item === undefined)
                pop()
            else
                pop(item)
            if (currentItem && typeof currentItem.refresh === "function")
                currentItem.refresh()
        }

        onCurrentItemChanged: approot.pageChanged()

        Keys.onReleased: {
            if (event.key === Qt.Key_Back && stackView.depth > 1) {
                stackView.pop()
                event.accepted = true
            }
        }
    }

    PageLoading {
        id: loading
        objectName: "loading"
        uploadtotal: 0
        uploadprogress: 0
    }

    Timer {
        id: idletimer
        objectName: "idletimer"
        interval: 60000
        repeat: true
        running: true
        onTriggered: approot.idleTick(new Date())
    }

    QQC2.Popup {
        id: updatePopup
        objectName: "updatePopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: approot.height - 140
        contentItem: ColumnLayout {
            spacing: 10
            ListView {
                id: updatelist
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: 1
                delegate: Item {}
                currentIndex: -1
                header: ColumnLayout {
                    width: updatelist.width
                    Text { Layout.preferredWidth: parent.width; wrapMode: Text.WordWrap; font.pointSize: 20; text: "New Version Available" }
                    Text { Layout.preferredWidth: parent.width; wrapMode: Text.WordWrap; text: "Installed: " + appsettings.currentversion }
                    Text { Layout.preferredWidth: parent.width; wrapMode: Text.WordWrap; text: "Available: " + appsettings.latestversion }
                    Text { Layout.preferredWidth: parent.width; wrapMode: Text.WordWrap; font.pointSize: 16; text: "Changelog" }
                    Text { Layout.preferredWidth: parent.width; wrapMode: Text.WordWrap; text: appsettings.updatechangelog }
                }
            }
            QQC2.Button {
                text: "Download"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                onClicked: {
                    reader.openAppStore()
                    updatePopup.close()
                }
            }
            QQC2.Button {
                text: "Close"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                onClicked: updatePopup.close()
            }
        }
    }

    // changes not sent at a logout: stay logged in, or leave them waiting;
    // and a synchronisation of the user's changes that failed
    QQC2.Popup {
        id: syncnotice
        objectName: "syncnotice"
        property bool logout: false
        property alias text: syncnoticetext.text
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                id: syncnoticetext
                Layout.preferredWidth: parent.width
                wrapMode: Text.WordWrap
            }
            QQC2.Button {
                visible: syncnotice.logout
                text: "Log Out Anyway"
                Layout.fillWidth: true
                onClicked: {
                    syncnotice.close()
                    appsettings.logoutAnyway()
                }
            }
            QQC2.Button {
                text: syncnotice.logout ? "Stay Logged In" : "Close"
                Layout.fillWidth: true
                onClicked: syncnotice.close()
            }
        }
    }

    // changes the user's rights refuse, reported after the sync that set
    // them aside: each waits for the right, or is given up here
    QQC2.Popup {
        id: setaside
        objectName: "setaside"
        property string failure: ""
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: approot.height - 140
        onOpened: failure = ""
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                Layout.preferredWidth: parent.width
                wrapMode: Text.WordWrap
                text: appsettings.synccontroller.setaside.length > 0
                      ? "These changes were not sent to the server: your rights do not allow them. They are sent once the right returns. Give one up to return its row to the server's version."
                      : "No change of yours is set aside."
            }
            ListView {
                id: setasiderows
                objectName: "setasiderows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: appsettings.synccontroller.setaside
                delegate: RowLayout {
                    width: setasiderows.width
                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: modelData.table + " " + modelData.key + ": " + modelData.reason
                    }
                    QQC2.Button {
                        objectName: "giveup"
                        text: "Give Up"
                        enabled: !appsettings.synccontroller.processing
                        onClicked: setaside.failure = appsettings.synccontroller.giveUp(modelData.table, modelData.key)
                    }
                }
            }
            Text {
                Layout.preferredWidth: parent.width
                color: "red"
                wrapMode: Text.WordWrap
                text: setaside.failure
                visible: text !== ""
            }
            QQC2.Button {
                text: "Close"
                Layout.fillWidth: true
                onClicked: setaside.close()
            }
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onSetasideReported() {
            if (appsettings.loggedIn)
                setaside.open()
        }
    }

    Connections {
        target: appsettings
        function onLogoutBlocked(unsent, message) {
            loading.message = ""
            syncnotice.logout = true
            syncnotice.text = message
            syncnotice.open()
        }
        function onPasswordNotRemembered(message) {
            syncnotice.logout = false
            syncnotice.text = message
            syncnotice.open()
        }
        function onSyncFailed(message) {
            syncnotice.logout = false
            syncnotice.text = message !== "" ? message : "The synchronisation with the server failed."
            syncnotice.open()
        }
        function onShowLogin() { loading.message = ""; approot.loadSection("PageLoginScreen.qml") }
        function onShowDeviceSetup() { loading.message = ""; approot.loadSection("FirstTimeSetup.qml") }
        function onShowHome() { loading.message = ""; approot.loadSection("PageHomeScreen.qml") }
        function onShowConnectionRequired() { loading.message = ""; approot.loadSection("ConnectionRequired.qml") }
        function onShowLoading(newMessage) { loading.message = newMessage }
        function onLatestversionChanged() {
            if (String(appsettings.latestversion) !== String(appsettings.currentversion))
                updatePopup.open()
        }
        function onUpdatechangelogChanged() { updatelist.positionViewAtBeginning() }
        function onProcessingmessageChanged() { loading.message = appsettings.processingmessage }
    }
}
