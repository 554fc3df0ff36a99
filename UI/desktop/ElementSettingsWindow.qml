import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "."

Window {
    id: settingswindow
    title: "Settings"
    width: 700
    height: 600
    visible: false

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    // writing device-wide data needs a logged-in user with the right to write locations
    readonly property bool mayWrite: appsettings.loggedIn && appsettings.secureAccess("permissions/locations", "write")

    onClosing: console.log("settingswindow onClosing")

    ListModel {
        id: servers
        ListElement { text: "Live"; url: "http://127.0.0.1:8480/" }
        ListElement { text: "Live (HTTPS)"; url: "https://sync.ravel.merovant.com/" }
        ListElement { text: "Test (Live)"; url: "http://test.ravel.merovant.com/" }
        ListElement { text: "Test (Local)"; url: "http://ravel-test.local:3477/" }
    }

    ExclusiveGroup { id: startindisplaymodegroup }
    ExclusiveGroup { id: showmasterproductsgroup }
    ExclusiveGroup { id: ordermodegroup }
    ExclusiveGroup { id: autosyncgroup }
    ExclusiveGroup { id: autosyncdisplaygroup }
    ExclusiveGroup { id: displayunitgroup }

    function serverIndex(url) {
        console.log("current appsettings.ravelurl: " + url)
        for (var i = 0; i < servers.count; ++i) {
            if (servers.get(i).url == url) {
                console.log("server match: " + servers.get(i).text)
                return i
            }
        }
        console.log("no match")
        return 0
    }

    Rectangle {
        anchors.fill: parent
        color: "#f4f5f7"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10

        TabView {
            id: tabs
            objectName: "settingstabs"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Tab {
                title: "General"
                Item {
                    anchors.fill: parent
                    anchors.margins: 10

                    // scrolls when the options are taller than the window
                    ScrollView {
                        id: lefthalf
                        width: parent.width / 2
                        height: parent.height
                        anchors.left: parent.left
                        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

                        ColumnLayout {
                            width: lefthalf.viewport.width - 4

                            GroupBox {
                                title: "Server Syncronisation"
                                Layout.fillWidth: true
                                GridLayout {
                                    columns: 2
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    Text { text: "Server:" }
                                    ComboBox {
                                        objectName: "servercombo"
                                        width: 220
                                        Layout.fillWidth: true
                                        model: servers
                                        textRole: "text"
                                        currentIndex: settingswindow.serverIndex(appsettings.ravelurl)
                                        // only a choice of the user changes the server
                                        onActivated: {
                                            if (index < 0 || index >= servers.count)
                                                return
                                            var entry = servers.get(index)
                                            appsettings.ravelurl = entry.url
                                            console.log(entry.text + ", " + entry.url)
                                        }
                                    }
                                    Item { width: 1; height: 1 }
                                    Button {
                                        Layout.fillWidth: true
                                        text: "Download All Images and Videos"
                                        onClicked: {
                                            loading.message = "Queueing Downloads"
                                            downloader.getAll()
                                        }
                                    }
                                    Item { width: 1; height: 1 }
                                    Button {
                                        objectName: "cleancopybutton"
                                        Layout.fillWidth: true
                                        text: "Download Fresh Database Copy"
                                        visible: settingswindow.mayWrite
                                        onClicked: {
                                            if (!settingswindow.mayWrite)
                                                return
                                            loading.message = "Downloading New Database"
                                            appsettings.postMessage("clean_copy")
                                        }
                                    }
                                    // Where the old database went when it held unsent changes.
                                    Text {
                                        objectName: "cleancopynotice"
                                        text: appsettings.successmsg
                                        wrapMode: Text.WordWrap
                                        Layout.maximumWidth: 300
                                    }
                                    Button {
                                        objectName: "clearcachebutton"
                                        Layout.fillWidth: true
                                        text: "Clear Cached Images and Videos"
                                        visible: settingswindow.mayWrite
                                        onClicked: {
                                            if (settingswindow.mayWrite)
                                                appsettings.clearCache()
                                        }
                                    }
                                }
                            }

                            GroupBox {
                                title: "Application Settings"
                                Layout.fillWidth: true
                                ColumnLayout {
                                    anchors.left: parent.left
                                    anchors.right: parent.right

                                    GroupBox {
                                        title: "Start In Display Mode:"
                                        Layout.fillWidth: true
                                        RowLayout {
                                            RadioButton {
                                                text: "Yes"
                                                exclusiveGroup: startindisplaymodegroup
                                                checked: appsettings.startindisplaymode
                                                onCheckedChanged: if (checked) appsettings.startindisplaymode = true
                                            }
                                            RadioButton {
                                                text: "No"
                                                exclusiveGroup: startindisplaymodegroup
                                                checked: !appsettings.startindisplaymode
                                                onCheckedChanged: if (checked) appsettings.startindisplaymode = false
                                            }
                                        }
                                    }
                                    GroupBox {
                                        title: "Show Ravel Product List:"
                                        Layout.fillWidth: true
                                        RowLayout {
                                            RadioButton {
                                                text: "Yes"
                                                exclusiveGroup: showmasterproductsgroup
                                                checked: appsettings.showmasterproducts
                                                onCheckedChanged: if (checked) appsettings.showmasterproducts = true
                                            }
                                            RadioButton {
                                                text: "No"
                                                exclusiveGroup: showmasterproductsgroup
                                                checked: !appsettings.showmasterproducts
                                                onCheckedChanged: if (checked) appsettings.showmasterproducts = false
                                            }
                                        }
                                    }
                                    GroupBox {
                                        title: "Sales/Detagging Mode:"
                                        Layout.fillWidth: true
                                        RowLayout {
                                            RadioButton {
                                                text: "Full Sales Mode"
                                                exclusiveGroup: ordermodegroup
                                                checked: appsettings.salesmode === "Sales"
                                                onCheckedChanged: if (checked) appsettings.salesmode = "Sales"
                                            }
                                            RadioButton {
                                                text: "Simple Detagging Mode"
                                                exclusiveGroup: ordermodegroup
                                                checked: appsettings.salesmode === "Detagging"
                                                onCheckedChanged: if (checked) appsettings.salesmode = "Detagging"
                                            }
                                        }
                                    }
                                    GroupBox {
                                        title: "Auto Sync On Home Screen:"
                                        Layout.fillWidth: true
                                        ColumnLayout {
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            RowLayout {
                                                Layout.fillWidth: true
                                                RadioButton {
                                                    text: "Enabled"
                                                    exclusiveGroup: autosyncgroup
                                                    checked: appsettings.autoSyncOnHome
                                                    onCheckedChanged: if (checked) appsettings.autoSyncOnHome = true
                                                }
                                                RadioButton {
                                                    text: "Disabled"
                                                    exclusiveGroup: autosyncgroup
                                                    checked: !appsettings.autoSyncOnHome
                                                    onCheckedChanged: if (checked) appsettings.autoSyncOnHome = false
                                                }
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                visible: appsettings.autoSyncOnHome
                                                Slider {
                                                    Layout.fillWidth: true
                                                    minimumValue: 30000
                                                    maximumValue: 1200000
                                                    stepSize: 10000
                                                    updateValueWhileDragging: false
                                                    value: appsettings.autoSyncTimer
                                                    onValueChanged: appsettings.autoSyncTimer = value
                                                }
                                                Text { text: (appsettings.autoSyncTimer / 1000) + " secs" }
                                            }
                                        }
                                    }
                                    GroupBox {
                                        title: "Auto Sync During Display Mode:"
                                        Layout.fillWidth: true
                                        ColumnLayout {
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            RowLayout {
                                                Layout.fillWidth: true
                                                RadioButton {
                                                    text: "Enabled"
                                                    exclusiveGroup: autosyncdisplaygroup
                                                    checked: appsettings.autoSyncOnDisplay
                                                    onCheckedChanged: if (checked) appsettings.autoSyncOnDisplay = true
                                                }
                                                RadioButton {
                                                    text: "Disabled"
                                                    exclusiveGroup: autosyncdisplaygroup
                                                    checked: !appsettings.autoSyncOnDisplay
                                                    onCheckedChanged: if (checked) appsettings.autoSyncOnDisplay = false
                                                }
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                visible: appsettings.autoSyncOnDisplay
                                                Slider {
                                                    Layout.fillWidth: true
                                                    minimumValue: 60000
                                                    maximumValue: 1200000
                                                    stepSize: 60000
                                                    updateValueWhileDragging: false
                                                    value: appsettings.autoSyncOnDisplayTimer
                                                    onValueChanged: appsettings.autoSyncOnDisplayTimer = value
                                                }
                                                Text { text: (appsettings.autoSyncOnDisplayTimer / 60000) + " mins" }
                                            }
                                        }
                                    }
                                    GroupBox {
                                        title: "Display Unit Mode: (local interactions only)"
                                        Layout.fillWidth: true
                                        RowLayout {
                                            RadioButton {
                                                text: "Enabled"
                                                exclusiveGroup: displayunitgroup
                                                checked: appsettings.displayunit
                                                onCheckedChanged: if (checked) appsettings.displayunit = true
                                            }
                                            RadioButton {
                                                text: "Disabled"
                                                exclusiveGroup: displayunitgroup
                                                checked: !appsettings.displayunit
                                                onCheckedChanged: if (checked) appsettings.displayunit = false
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    GroupBox {
                        title: "Product List Fields"
                        width: parent.width / 2 - 10
                        height: parent.height
                        anchors.right: parent.right
                        Column {
                            id: productlistcol
                            width: parent.width
                            Repeater {
                                model: appsettings.productlistsettings
                                CheckBox {
                                    width: productlistcol.width
                                    text: model.title
                                    checked: model.value
                                    onCheckedChanged: {
                                        if (checked !== model.value)
                                            appsettings.productlistsettings.toggle(index)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Tab {
                title: "Readers"
                Item {
                    anchors.fill: parent
                    anchors.margins: 10
                    ColumnLayout {
                        anchors.fill: parent
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: "Available Readers:"
                            }
                            Button {
                                objectName: "readerrefresh"
                                text: "Refresh"
                                onClicked: {
                                    readersettings.setSource("PageRfidSettingsNone.qml")
                                    if (settingswindow.hasReader)
                                        reader.refresh()
                                }
                            }
                        }
                        TableView {
                            id: readertable
                            objectName: "readertable"
                            Layout.fillWidth: true
                            model: settingswindow.hasReader ? reader.readertable : null
                            TableViewColumn { title: "Connection Type"; role: "connectiontype"; width: 100 }
                            TableViewColumn { title: "Connection Address"; role: "connectionaddress"; width: 100 }
                            TableViewColumn { title: "Device Name"; role: "devicename"; width: 200 }
                            TableViewColumn { title: "Device Manufacturer"; role: "devicemanufacturer"; width: 200 }
                            TableViewColumn { title: "Device Type"; role: "devicetype"; width: 100 }
                            TableViewColumn { title: "Serial Number"; role: "serialnumber"; width: 100 }
                            TableViewColumn { title: "Status"; role: "connected"; width: 100 }
                            onActivated: {
                                if (!settingswindow.hasReader || currentRow < 0 || currentRow >= rowCount)
                                    return
                                var row = reader.readertable.get(currentRow)
                                readersettings.setSource(row.settingspage, { port: row.connectionaddress })
                            }
                        }
                        Text { text: "Reader Settings:" }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            border.width: 1
                            border.color: "grey"
                            Loader {
                                id: readersettings
                                objectName: "readersettings"
                                anchors.fill: parent
                                anchors.margins: 1
                            }
                        }
                    }
                }
            }

            Tab {
                title: "3rd Party"
                GroupBox {
                    title: "Frames Data Integration"
                    anchors.fill: parent
                    anchors.margins: 10
                    readonly property var fd: appsettings.framesdata

                    GridLayout {
                        columns: 2
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top

                        Text { text: "User Account:" }
                        TextField {
                            Layout.fillWidth: true
                            placeholderText: "(Optional - Requires a live Frames Data account)"
                            text: appsettings.framesdata.framesdatauser
                            onTextChanged: appsettings.framesdata.framesdatauser = text
                        }
                        Text { text: "Shipping Zipcode:" }
                        TextField {
                            Layout.fillWidth: true
                            placeholderText: "(Optional - Requires a live Frames Data account)"
                            text: appsettings.framesdata.framesdataszipcode
                            onTextChanged: appsettings.framesdata.framesdataszipcode = text
                        }
                        Text { text: "Billing Zipcode:" }
                        TextField {
                            Layout.fillWidth: true
                            placeholderText: "(Optional - Requires a live Frames Data account)"
                            text: appsettings.framesdata.framesdatabzipcode
                            onTextChanged: appsettings.framesdata.framesdatabzipcode = text
                        }
                        Text { text: "No. of Locations:" }
                        TextField {
                            Layout.fillWidth: true
                            placeholderText: "(Optional - Requires a live Frames Data account)"
                            validator: IntValidator {}
                            text: appsettings.framesdata.framesdatalocations
                            onTextChanged: {
                                var n = parseInt(text, 10)
                                if (!isNaN(n))
                                    appsettings.framesdata.framesdatalocations = n
                            }
                        }
                        Item { width: 10; height: 10 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            RowLayout {
                                visible: appsettings.framesdata.verifysuccess !== ""
                                Rectangle {
                                    width: 30; height: 30; radius: 15; color: "green"
                                    Text { anchors.centerIn: parent; text: "\u2714"; color: "white"; font.pixelSize: 24 }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    text: appsettings.framesdata.verifysuccess
                                }
                            }
                            RowLayout {
                                visible: appsettings.framesdata.verifyerror !== ""
                                Rectangle {
                                    width: 30; height: 30; radius: 15; color: "red"
                                    Text { anchors.centerIn: parent; text: "\u2718"; color: "white"; font.pixelSize: 24 }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    text: appsettings.framesdata.verifyerror
                                }
                            }
                            RowLayout {
                                visible: appsettings.framesdata.showterms
                                CheckBox {
                                    checked: appsettings.framesdata.agreeterms
                                    onCheckedChanged: appsettings.framesdata.agreeterms = checked
                                }
                                Text {
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    font.underline: true
                                    text: "I agree to the Frames Data Terms & Conditions (click here to open them in your browser)"
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: appsettings.framesdata.triggerTerms()
                                    }
                                }
                            }
                            RowLayout {
                                visible: appsettings.framesdata.busy
                                BusyIndicator { running: appsettings.framesdata.busy }
                                Text { text: "Verifying data with FramesData..." }
                            }
                            Button {
                                visible: !appsettings.framesdata.busy
                                text: appsettings.framesdata.showterms ? "Confirm" : "Verify"
                                onClicked: appsettings.framesdata.verify()
                            }
                            Button {
                                visible: appsettings.framesdata.showframesdata
                                text: "Update Images"
                                onClicked: appsettings.framesdata.updateImages()
                            }
                            RowLayout {
                                visible: appsettings.framesdata.rowsTotal > 0
                                ProgressBar {
                                    minimumValue: 0
                                    maximumValue: appsettings.framesdata.rowsTotal
                                    value: appsettings.framesdata.rowsProcessed
                                }
                                Text {
                                    text: appsettings.framesdata.rowsProcessed + " of " + appsettings.framesdata.rowsTotal + " processed"
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                text: "Close"
                onClicked: settingswindow.close()
            }
            Button {
                objectName: "savebutton"
                text: "Save"
                onClicked: {
                    appsettings.save()
                    settingswindow.close()
                }
            }
        }
    }
}
