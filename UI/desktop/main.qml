import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import QtQuick.Dialogs 1.2
import "."

ApplicationWindow {
    id: approot
    title: "Ravel Inventory Manager"
    width: 1280
    height: 720
    visible: true

    function loadSection(section) {
        if (section === "PageLoginScreen.qml") {
            var shown = stackView.currentItem
            if (stackView.depth === 1 && shown && shown.objectName === "PageLoginScreen") {
                // already the only page: shown again, not built again
                shown.opened()
                return
            }
            stackView.clear()
            stackView.push({ item: Qt.resolvedUrl(section), properties: { objectName: "PageLoginScreen" },
                             replace: true, immediate: true })
        } else if (section === "FirstTimeSetup.qml") {
            stackView.push({ item: Qt.resolvedUrl(section), properties: { objectName: "FirstTimeSetup" },
                             replace: true, immediate: true })
        } else if (section === "PageHomeScreen.qml") {
            var current = stackView.currentItem
            console.log("stackView.currentItem.objectName: " + (current ? current.objectName : ""))
            if (!current || current.objectName === "PageLoginScreen" || current.objectName === "FirstTimeSetup") {
                stackView.push({ item: Qt.resolvedUrl(section), properties: { objectName: "PageHomeScreen" },
                                 replace: true, immediate: true })
            } else if (typeof current.refresh === "function") {
                current.refresh()
            }
        } else {
            stackView.push(Qt.resolvedUrl(section))
        }
    }

    function pop(something) {
        return stackView.pop(something)
    }

    // The MiB of a byte count, two decimals.
    function mebibytes(bytes) {
        return Number((bytes / 1048576).toFixed(2))
    }

    function hasReader() {
        return typeof reader !== "undefined" && reader !== null
    }

    // The File menu's way to the display-mode settings, under the same
    // right as the home tile's.
    function openDisplayModeSettings() {
        if (appsettings.posection === "" && appsettings.secureAccess("permissions/displaymode", "write")) {
            stackView.push({ item: Qt.resolvedUrl("PageDisplayModeSettings.qml"),
                             properties: { objectName: "PageDisplayModeSettings" } })
        } else {
            appsettings.posection = "permissions/displaymode"
            appsettings.polevel = "write"
            nopermissionmsg.visible = true
        }
    }

    function startDisplayMode() {
        if (!hasReader())
            return
        reader.timedminpower = reader.powerpercent
        reader.timedmaxpower = reader.powerpercent
        reader.timedpolling = false
        reader.saveSettings()
        console.log("Readers Saved")
        var dm = reader.displaymode
        var stats = reader.livestats
        stats.onpickup = dm.trigger !== "In Range"
        stats.reset()
        console.log("livestats reset")
        reader.forgetDisplayTags()
        reader.logging = true
        console.log("logging=true")
        stats.threshold = dm.delayrange + 5000
        console.log("livestats.threshold")
        stats.minmissing = dm.delaypickup
        console.log("livestats minmissing")
        stats.maxmissing = dm.pickuplost * 1000
        console.log("about to show")
        if (dm.window === "Fullscreen")
            displaymode.showFullScreen()
        else
            displaymode.show()
        displaymodeloader.source = "PageDisplayMode.qml"
        mainbackgroundsyncing.start()
    }

    menuBar: MenuBar {
        Menu {
            title: qsTr("File")
            MenuItem {
                text: qsTr("Settings")
                onTriggered: settingswindow.show()
            }
            MenuItem {
                text: qsTr("Check for updates...")
                onTriggered: {
                    updatedialog.open()
                    appsettings.checkLatestVersion()
                }
            }
            MenuItem {
                text: qsTr("RFID Raw Data")
                visible: appsettings.loggedIn
                onTriggered: stackView.cleanPush(Qt.resolvedUrl("PageRfidRawData.qml"))
            }
            MenuItem {
                text: qsTr("Change Location")
                visible: appsettings.loggedIn
                onTriggered: stackView.cleanPush(Qt.resolvedUrl("PageChangeLocation.qml"))
            }
            MenuItem {
                text: qsTr("Sync to Cloud")
                visible: appsettings.loggedIn
                onTriggered: {
                    loading.message = "Performing Sync"
                    appsettings.postMessage("sync")
                }
            }
            MenuItem {
                text: qsTr("Changes Set Aside")
                visible: appsettings.loggedIn && appsettings.synccontroller.setaside.length > 0
                onTriggered: setaside.show()
            }
            MenuItem {
                text: qsTr("Display Mode")
                visible: appsettings.loggedIn
                onTriggered: approot.openDisplayModeSettings()
            }
            MenuSeparator {
                visible: appsettings.loggedIn
            }
            MenuItem {
                text: qsTr("Label Manager")
                visible: appsettings.loggedIn
                onTriggered: {
                    if (!stackView.currentItem || stackView.currentItem.objectName !== "PageLabelsHome")
                        stackView.push({ item: Qt.resolvedUrl("PageLabelsHome.qml"),
                                         properties: { objectName: "PageLabelsHome" } })
                }
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Logout")
                visible: appsettings.loggedIn
                onTriggered: appsettings.logout()
            }
            MenuSeparator {
                visible: appsettings.loggedIn
            }
            MenuItem {
                text: qsTr("Close")
                onTriggered: Qt.quit()
            }
        }
    }

    statusBar: AppStatus {
        id: status
    }

    // One item holds the window's content, so that the window's size does
    // not depend on the pages it shows.
    Item {
        id: content
        anchors.fill: parent
        implicitWidth: 1280
        implicitHeight: 720

        // 1: the update dialog
        Dialog {
            id: updatedialog
            title: "Ravel Updates"
            contentItem: ScrollView {
                implicitWidth: 600
                implicitHeight: 400
                width: 600
                height: 400
                Rectangle {
                    width: 600
                    implicitHeight: updatecol.height + 20
                    Column {
                        id: updatecol
                        spacing: 5
                        anchors.centerIn: parent
                        width: 560
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Status: " + appsettings.updatestatus
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: appsettings.updateurl !== ""
                            text: "URL: " + appsettings.updateurl
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 150
                            height: 10
                            color: "lightgrey"
                            visible: appsettings.bytesReceivedTotal != 0
                            Rectangle {
                                color: "green"
                                anchors.top: parent.top
                                anchors.left: parent.left
                                anchors.bottom: parent.bottom
                                width: appsettings.bytesReceivedTotal != 0
                                       ? parent.width * appsettings.bytesReceived / appsettings.bytesReceivedTotal : 0
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: appsettings.bytesReceivedTotal != 0
                            text: "Speed: " + appsettings.downloadSpeed
                        }
                        Button {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: appsettings.updateurl !== ""
                            text: qsTr("Download")
                            onClicked: appsettings.downloadUpdate()
                        }
                        Button {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: appsettings.updateReady
                            text: qsTr("Close Ravel && Install Update")
                            onClicked: appsettings.runUpdate()
                        }
                        Button {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: appsettings.updatestatus === "Current version up to date"
                            text: qsTr("Close")
                            onClicked: updatedialog.close()
                        }
                        Item {
                            width: 10
                            height: 20
                        }
                        Text {
                            width: updatecol.width
                            visible: appsettings.updatechangelog !== ""
                            font.bold: true
                            wrapMode: Text.WordWrap
                            text: "Changelog:"
                        }
                        Text {
                            width: updatecol.width
                            visible: appsettings.updatechangelog !== ""
                            wrapMode: Text.WordWrap
                            text: appsettings.updatechangelog
                        }
                    }
                }
            }
        }

        // 2: the page stack
        StackView {
            id: stackView
            objectName: "stackView"
            anchors.fill: parent
            anchors.topMargin: loading.noticeheight
            focus: true
            initialItem: { "item": Qt.resolvedUrl("PageLoginScreen.qml"), "properties": { "objectName": "PageLoginScreen" } }

            function cleanPush(item) {
                Qt.inputMethod.hide()
                return push(item)
            }

            function cleanPop(item) {
                Qt.inputMethod.hide()
                var popped = pop(item)
                if (currentItem && typeof currentItem.refresh === "function")
                    currentItem.refresh()
                return popped
            }

            Keys.onReleased: {
                if (event.key === Qt.Key_Back && stackView.depth > 1) {
                    stackView.pop()
                    event.accepted = true
                }
            }
        }

        // 3: the FramesData notice
        Rectangle {
            id: framesdataissue
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.3)
            visible: !!appsettings.framesdata && appsettings.framesdata.framesdataerror !== ""
            MouseArea {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: Math.min(approot.width, approot.height) * 0.05
                color: "white"
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    Image {
                        source: "qrc:/images/framesdatalogo.png"
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        wrapMode: Text.WordWrap
                        text: appsettings.framesdata ? appsettings.framesdata.framesdataerror : ""
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        Button {
                            text: qsTr("Close Popup")
                            onClicked: appsettings.framesdata.framesdataerror = ""
                        }
                    }
                }
            }
        }

        // 4: the permission prompt
        ElementPermissionUpgrade {
            id: nopermissionmsg
            objectName: "nopermissionmsg"
        }

        // changes the user's rights refuse, reported after the sync that set them aside
        ElementSetAsideChanges {
            id: setaside
            objectName: "setaside"
        }

        Connections {
            target: appsettings.synccontroller
            function onSetasideReported() {
                if (appsettings.loggedIn)
                    setaside.show()
            }
        }

        // 5: the loading overlay
        PageLoading {
            id: loading
            objectName: "loading"
            uploadtotal: 0
            uploadprogress: 0
        }

        // changes not sent at a logout: stay logged in, or leave them waiting
        MessageDialog {
            id: logoutblocked
            objectName: "logoutblocked"
            title: "Changes Not Sent"
            icon: StandardIcon.Warning
            standardButtons: StandardButton.Yes | StandardButton.No
            informativeText: "Yes: log out anyway. No: stay logged in."
            onYes: appsettings.logoutAnyway()
        }

        // a synchronisation of the user's changes that the server refused or that failed
        MessageDialog {
            id: syncfailed
            objectName: "syncfailed"
            title: "Changes Not Sent"
            icon: StandardIcon.Warning
            standardButtons: StandardButton.Ok
        }

        // Remember me asked, but the keyring did not keep the password
        MessageDialog {
            id: passwordnotkept
            objectName: "passwordnotkept"
            title: "Password Not Remembered"
            icon: StandardIcon.Warning
            standardButtons: StandardButton.Ok
        }

        // a table export whose file could not be written
        MessageDialog {
            id: exportfailed
            objectName: "exportfailed"
            title: "File Not Saved"
            icon: StandardIcon.Warning
            standardButtons: StandardButton.Ok
        }

        // 6
        Connections {
            target: typeof downloader !== "undefined" ? downloader : null
            function onFinished() { loading.message = "" }
            function onDownloadQueueChanged() { loading.message = "Downloading Files" }
            function onBytesReceivedChanged() { loading.downloadprogress = approot.mebibytes(downloader.bytesReceived) }
            function onBytesTotalChanged() { loading.downloadtotal = approot.mebibytes(downloader.bytesTotal) }
            function onQueueReceivedChanged() { loading.queuereceived = approot.mebibytes(downloader.queueReceived) }
            function onQueueTotalChanged() { loading.queuetotal = approot.mebibytes(downloader.queueTotal) }
            function onFilesReceivedChanged() { loading.filesreceived = downloader.filesReceived }
            function onFilesTotalChanged() { loading.filestotal = downloader.filesTotal }
            function onCurrentFileChanged() { loading.currentfile = downloader.currentFile }
        }

        // 7
        Connections {
            target: appsettings
            function onShowLogin() {
                loading.message = ""
                if (nopermissionmsg.awaitingReply) {
                    // a refused override: the user stays logged in where they were
                    nopermissionmsg.answered()
                    if (appsettings.loggedIn)
                        return
                }
                approot.loadSection("PageLoginScreen.qml")
            }
            function onShowDeviceSetup() {
                loading.message = ""
                autologin.succeeded()
                if (nopermissionmsg.awaitingReply)
                    nopermissionmsg.answered()
                approot.loadSection("FirstTimeSetup.qml")
            }
            function onShowHome() {
                loading.message = ""
                autologin.succeeded()
                if (nopermissionmsg.awaitingReply)
                    nopermissionmsg.answered()
                if (approot.hasReader())
                    reader.updateProductMap()
                if (appsettings.startindisplaymode && appsettings.startedindisplaymode)
                    approot.startDisplayMode()
                else
                    approot.loadSection("PageHomeScreen.qml")
            }
            function onShowLoading(newMessage) {
                loading.message = newMessage
                if (newMessage === "" && nopermissionmsg.awaitingReply)
                    nopermissionmsg.answered()
            }
            function onProcessingmessageChanged() { loading.message = appsettings.processingmessage }
            function onBytesSentChanged(bytesSent) { loading.uploadprogress = approot.mebibytes(bytesSent) }
            function onBytesSentTotalChanged(bytesSentTotal) { loading.uploadtotal = approot.mebibytes(bytesSentTotal) }
            function onBytesReceivedChanged() { loading.downloadprogress = approot.mebibytes(appsettings.bytesReceived) }
            function onBytesReceivedTotalChanged() { loading.downloadtotal = approot.mebibytes(appsettings.bytesReceivedTotal) }
            function onLogoutBlocked(unsent, message) {
                loading.message = ""
                logoutblocked.text = message
                logoutblocked.open()
            }
            function onExportFailed(message) {
                exportfailed.text = message
                exportfailed.open()
            }
            function onPasswordNotRemembered(message) {
                passwordnotkept.text = message
                passwordnotkept.open()
            }
            function onSyncFailed(message) {
                syncfailed.text = message !== "" ? message : "The synchronisation with the server failed."
                syncfailed.open()
            }
            function onPermissionUpgraded() {
                loading.message = ""
                appsettings.posection = ""
                nopermissionmsg.answered()
                nopermissionmsg.visible = false
            }
            function onLatestversionChanged() {
                if (appsettings.latestversion !== appsettings.currentversion)
                    updatedialog.open()
            }
        }

        // 8: the home sync timer
        Timer {
            objectName: "homesync"
            interval: appsettings.autoSyncTimer
            repeat: true
            running: true
            onTriggered: {
                if (appsettings.isSyncing)
                    return
                if (appsettings.autoSyncOnHome && stackView.currentItem
                        && stackView.currentItem.objectName === "PageHomeScreen") {
                    console.log("Syncing with server")
                    appsettings.postMessage("sync")
                }
            }
        }

        // Automatic log-in of a start in display mode: the first attempt at
        // once, a failed one again after a growing pause (15 s up to 5 min).
        Timer {
            id: autologin
            objectName: "autologin"
            property int failures: 0
            property bool pending: false
            repeat: false

            function request() {
                if (pending) {
                    pending = false
                    failures += 1
                }
                if (failures === 0) {
                    attempt()
                } else {
                    interval = Math.min(15000 * Math.pow(2, failures - 1), 300000)
                    console.log("LoginScreen autologin failed, retrying in " + interval / 1000 + " s")
                    restart()
                }
            }
            function attempt() {
                pending = true
                loading.message = "Attempting Login & Update"
                appsettings.postMessage("login")
            }
            function succeeded() {
                stop()
                failures = 0
                pending = false
            }
            onTriggered: {
                if (stackView.currentItem && stackView.currentItem.objectName === "PageLoginScreen")
                    attempt()
            }
        }

        // 9: the terms page
        Rectangle {
            id: termspage
            visible: false
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.3)
            MouseArea {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 20
                color: "white"
                Item {
                    anchors.fill: parent
                    anchors.margins: 20
                    ScrollView {
                        anchors.fill: parent
                        ColumnLayout {
                            width: approot.width - 80
                            Button {
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: termspage.visible = false
                            }
                            ElementEndUserLicence {}
                            Button {
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: termspage.visible = false
                            }
                        }
                    }
                }
            }
        }

        // 10
        Connections {
            target: approot.hasReader() ? reader : null
            function onEpcsChanged() { pollfade.restart() }
        }

        // 11
        NumberAnimation {
            id: pollfade
            target: pollingprocess
            property: "opacity"
            from: 1
            to: 0
            duration: 200
        }

        // 12: the polling panel
        Rectangle {
            id: pollingpanel
            readonly property bool timed: approot.hasReader() && reader.timedpolling
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: "white"
            height: 34
            width: timed ? 350 : 130
            border.width: 1
            border.color: "grey"
            visible: approot.hasReader() && reader.polling

            RowLayout {
                anchors.centerIn: parent
                Item {
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 30
                    visible: pollingpanel.timed
                    RowLayout {
                        anchors.centerIn: parent
                        Item {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            ElementProgressCircle {
                                anchors.centerIn: parent
                                size: 20
                                lineWidth: 5
                                colorCircle: "blue"
                                colorBackground: "#E6E6E6"
                                showBackground: true
                                arcBegin: 0
                                arcEnd: pollingpanel.timed && reader.timedminutes > 0
                                        ? Math.min(360, reader.timedremaining / (reader.timedminutes * 60) * 360) : 0
                            }
                        }
                        Text {
                            text: "Remaining: " + (pollingpanel.timed ? reader.timedremainformatted : "")
                        }
                    }
                }
                Item {
                    Layout.preferredWidth: 110
                    Layout.preferredHeight: 30
                    visible: pollingpanel.timed
                    RowLayout {
                        anchors.centerIn: parent
                        Item {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            ElementProgressCircle {
                                anchors.centerIn: parent
                                size: 20
                                lineWidth: 5
                                colorCircle: "green"
                                colorBackground: "#E6E6E6"
                                showBackground: true
                                arcBegin: 0
                                arcEnd: pollingpanel.timed ? Math.min(360, reader.timedcurrentpower / 100 * 360) : 0
                            }
                        }
                        Text {
                            text: "Power: " + (pollingpanel.timed ? reader.timedcurrentpower : 0) + "%"
                        }
                    }
                }
                Item {
                    Layout.preferredWidth: 110
                    Layout.preferredHeight: 30
                    RowLayout {
                        anchors.centerIn: parent
                        Rectangle {
                            id: pollingprocess
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            radius: 10
                            color: "green"
                            opacity: 0
                        }
                        Text {
                            text: "Scanning: " + (approot.hasReader() && reader.epcs ? reader.epcs.length : 0)
                        }
                    }
                }
            }
        }
    }

    // 13: the settings window
    ElementSettingsWindow {
        id: settingswindow
        objectName: "settingswindow"
    }

    // 14: the display-mode window
    Window {
        id: displaymode
        objectName: "displaymode"
        width: 1280
        height: 720
        visible: false

        Loader {
            id: displaymodeloader
            objectName: "displaymodeloader"
            anchors.fill: parent
            onLoaded: {
                if (source != "" && approot.hasReader())
                    reader.pollStart()
            }
        }

        onClosing: {
            console.log("displaymode onCLosing")
            if (displaymodeloader.item)
                displaymodeloader.item.stopVideos()
            displaymodeloader.source = ""
            if (approot.hasReader()) {
                reader.pollEnd()
                reader.logging = false
            }
            mainbackgroundsyncing.stop()
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
        }
    }

    // 15: the display-mode sync timer
    Timer {
        id: mainbackgroundsyncing
        objectName: "mainbackgroundsyncing"
        interval: appsettings.autoSyncOnDisplayTimer
        repeat: true
        running: false
        onTriggered: {
            if (appsettings.autoSyncOnDisplay)
                appsettings.postMessage("sync")
        }
    }
}
