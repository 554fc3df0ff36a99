import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.0 as QQC2
import "."

Item {
    id: root
    objectName: "PageSettings"
    width: 100
    height: 62

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool mayWrite: appsettings.loggedIn && appsettings.secureAccess("permissions/locations", "write")

    function refresh() {}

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

    Connections {
        target: appsettings
        function onSaveSuccessful() {
            loading.message = ""
            stackView.cleanPop()
        }
    }

    Rectangle {
        id: breadcrumb
        anchors.left: parent.left
        anchors.right: parent.right
        color: Style.primaryColor
        height: crumbrow.height + 10
        RowLayout {
            id: crumbrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Settings"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                text: "Save"
                onClicked: {
                    loading.message = "Saving settings"
                    appsettings.save()
                }
            }
            Button {
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    TabView {
        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Tab {
            title: "Ravel Settings"
            Item {
                anchors.fill: parent
                GridLayout {
                    columns: 2
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.margins: 10

                    Text { text: "Server:" }
                    ComboBox {
                        width: 200
                        model: servers
                        textRole: "text"
                        currentIndex: root.serverIndex(appsettings.ravelurl)
                        onActivated: {
                            if (index < 0 || index >= servers.count)
                                return
                            var entry = servers.get(index)
                            appsettings.ravelurl = entry.url
                            console.log(entry.text + ", " + entry.url)
                        }
                    }
                    Text { text: "Start In Display Mode:" }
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
                    Button {
                        text: "Download All Images and Videos"
                        onClicked: {
                            loading.message = "Queueing Downloads"
                            downloader.getAll()
                        }
                    }
                    Item { width: 1; height: 1 }
                    Button {
                        text: "Download Fresh Database Copy"
                        visible: root.mayWrite
                        onClicked: {
                            if (!root.mayWrite)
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
                        Layout.maximumWidth: 400
                    }
                    Button {
                        text: "Clear Cached Images and Videos"
                        visible: root.mayWrite
                        onClicked: {
                            if (root.mayWrite)
                                appsettings.clearCache()
                        }
                    }
                    Item { width: 1; height: 1 }
                    Text { text: "Show Ravel Product List:" }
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
                    Text { text: "Sales/Detagging Mode:" }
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
            }
        }

        Tab {
            title: "Product Settings"
            Item {
                anchors.fill: parent
                anchors.margins: 10
                ListView {
                    id: listView
                    anchors.fill: parent
                    clip: true
                    model: appsettings.productlistsettings
                    header: ColumnLayout {
                        width: listView.width
                        spacing: 0
                        QQC2.Label {
                            Layout.fillWidth: true
                            Layout.preferredWidth: listView.width
                            horizontalAlignment: Qt.AlignHCenter
                            wrapMode: Label.Wrap
                            padding: 10
                            text: "Select the fields you would like to be shown when listing products"
                        }
                    }
                    delegate: QQC2.CheckBox {
                        width: listView.width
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

        Tab {
            title: "Reader Settings"
            Item {
                anchors.fill: parent
                anchors.margins: 10
                ColumnLayout {
                    anchors.fill: parent
                    RowLayout {
                        Layout.fillWidth: true
                        Text { Layout.fillWidth: true; text: "Available Readers:" }
                        Button {
                            text: "Refresh"
                            onClicked: if (root.hasReader) reader.refresh()
                        }
                    }
                    TableView {
                        id: readertable
                        Layout.fillWidth: true
                        model: root.hasReader ? reader.readertable : null
                        TableViewColumn { title: "Connection Type"; role: "connectiontype"; width: 100 }
                        TableViewColumn { title: "Connection Address"; role: "connectionaddress"; width: 100 }
                        TableViewColumn { title: "Device Name"; role: "devicename"; width: 200 }
                        TableViewColumn { title: "Device Manufacturer"; role: "devicemanufacturer"; width: 200 }
                        TableViewColumn { title: "Device Type"; role: "devicetype"; width: 100 }
                        TableViewColumn { title: "Serial Number"; role: "serialnumber"; width: 100 }
                        TableViewColumn { title: "Status"; role: "connected"; width: 100 }
                        onActivated: {
                            if (!root.hasReader || currentRow < 0 || currentRow >= rowCount)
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
                            anchors.fill: parent
                            anchors.margins: 1
                        }
                    }
                }
            }
        }

        Tab {
            title: "Frames Data Settings"
            Item {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                GridLayout {
                    columns: 2
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    Text { text: "Frames Data User Account:" }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "(Optional - Requires a live FramesData account)"
                        text: appsettings.framesdata.framesdatauser
                        onTextChanged: appsettings.framesdata.framesdatauser = text
                    }
                    Text { text: "Frames Data Shipping Zipcode:" }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "(Optional - Requires a live FramesData account)"
                        text: appsettings.framesdata.framesdataszipcode
                        onTextChanged: appsettings.framesdata.framesdataszipcode = text
                    }
                    Text { text: "Frames Data Billing Zipcode:" }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "(Optional - Requires a live FramesData account)"
                        text: appsettings.framesdata.framesdatabzipcode
                        onTextChanged: appsettings.framesdata.framesdatabzipcode = text
                    }
                    Text { text: "Frames Data No. of Locations:" }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "(Optional - Requires a live FramesData account)"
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
                        Text {
                            visible: appsettings.framesdata.verifysuccess !== ""
                            color: "green"
                            text: "\u2714 " + appsettings.framesdata.verifysuccess
                        }
                        Text {
                            visible: appsettings.framesdata.verifyerror !== ""
                            color: "red"
                            text: "\u2718 " + appsettings.framesdata.verifyerror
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
                    }
                }
            }
        }
    }
}
