import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

Pane {
    id: root
    padding: 0

    // Cache and database actions need a logged-in user with locations write.
    readonly property bool mayWrite: appsettings.loggedIn && appsettings.secureAccess("permissions/locations", "write")

    function refresh() {
        console.log("General Settings refresh")
        listView.positionViewAtBeginning()
    }

    // The entry of an address; -1 (no entry shown) for an address not listed.
    function serverIndex(url) {
        console.log("current appsettings.ravelurl: " + url)
        for (var i = 0; i < servers.count; ++i) {
            if (servers.get(i).url === url)
                return i
        }
        return -1
    }

    ListModel {
        id: servers
        ListElement { text: "Live"; url: "http://127.0.0.1:8480/" }
        ListElement { text: "Live (HTTPS)"; url: "https://sync.ravel.merovant.com/" }
        ListElement { text: "Test (Live)"; url: "http://test.ravel.merovant.com/" }
        ListElement { text: "Test (Local)"; url: "http://ravel-test.local:3477/" }
    }

    Timer {
        interval: 50
        running: true
        onTriggered: listView.positionViewAtBeginning()
    }

    Column {
        anchors.fill: parent
        anchors.margins: appstyle.pads
        ListView {
            id: listView
            objectName: "listView"
            width: parent.width
            height: parent.height
            clip: true
            model: 1
            delegate: Item {}
            header: Column {
                id: form
                width: listView.width
                spacing: 5

                ListTitle { text: qsTr("General Settings") }
                Text { text: "Server:" }
                ComboBox {
                    id: servercombo
                    objectName: "servercombo"
                    width: parent.width
                    model: servers
                    textRole: "text"
                    currentIndex: root.serverIndex(appsettings.ravelurl)
                    // only the user's choice writes the address, so opening
                    // the page never replaces an address the list lacks
                    onActivated: {
                        if (index < 0 || index >= servers.count)
                            return
                        var entry = servers.get(index)
                        appsettings.ravelurl = entry.url
                        console.log(entry.text + ", " + entry.url)
                    }
                }
                Button {
                    objectName: "freshcopy"
                    text: "Download Fresh Database Copy"
                    width: parent.width
                    visible: root.mayWrite
                    onClicked: {
                        if (!root.mayWrite)
                            return
                        loading.message = "Downloading New Database"
                        appsettings.postMessage("clean_copy")
                    }
                }
                Button {
                    objectName: "clearcache"
                    text: "Clear Cached Images and Videos"
                    width: parent.width
                    visible: root.mayWrite
                    onClicked: {
                        if (root.mayWrite)
                            appsettings.clearCache()
                    }
                }

                GroupBox {
                    width: parent.width
                    title: qsTr("Search Ravel Catalog For Unknown Barcodes:")
                    label: Label {
                        x: parent.leftPadding
                        width: parent.availableWidth
                        text: parent.title
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        color: parent.enabled ? parent.palette.windowText : parent.palette.mid
                    }
                    ButtonGroup { id: showmasterproductsgroup }
                    Column {
                        RadioButton { objectName: "masterYes"; text: "Yes"; ButtonGroup.group: showmasterproductsgroup
                            checked: appsettings.showmasterproducts; onCheckedChanged: if (checked) appsettings.showmasterproducts = true }
                        RadioButton { objectName: "masterNo"; text: "No"; ButtonGroup.group: showmasterproductsgroup
                            checked: !appsettings.showmasterproducts; onCheckedChanged: if (checked) appsettings.showmasterproducts = false }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Sales/Detagging Mode:")
                    ButtonGroup { id: ordermodegroup }
                    Column {
                        RadioButton { objectName: "salesFull"; text: "Full Sales Mode"; ButtonGroup.group: ordermodegroup
                            checked: appsettings.salesmode === "Sales"; onCheckedChanged: if (checked) appsettings.salesmode = "Sales" }
                        RadioButton { objectName: "salesDetag"; text: "Simple Detagging Mode"; ButtonGroup.group: ordermodegroup
                            checked: appsettings.salesmode === "Detagging"; onCheckedChanged: if (checked) appsettings.salesmode = "Detagging" }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Sales/Detagging Update Planograms:")
                    ButtonGroup { id: planogramfromsalesgroup }
                    Column {
                        RadioButton { text: "Yes"; ButtonGroup.group: planogramfromsalesgroup
                            checked: appsettings.planogramfromsales; onCheckedChanged: if (checked) appsettings.planogramfromsales = true }
                        RadioButton { text: "No"; ButtonGroup.group: planogramfromsalesgroup
                            checked: !appsettings.planogramfromsales; onCheckedChanged: if (checked) appsettings.planogramfromsales = false }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Shipments Update Planograms:")
                    ButtonGroup { id: planogramfromshipmentsgroup }
                    Column {
                        RadioButton { text: "Yes"; ButtonGroup.group: planogramfromshipmentsgroup
                            checked: appsettings.planogramfromshipments; onCheckedChanged: if (checked) appsettings.planogramfromshipments = true }
                        RadioButton { text: "No"; ButtonGroup.group: planogramfromshipmentsgroup
                            checked: !appsettings.planogramfromshipments; onCheckedChanged: if (checked) appsettings.planogramfromshipments = false }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Warehouse Mode:")
                    ButtonGroup { id: warehousemodegroup }
                    Column {
                        RadioButton { text: "Off (Show list of products)"; ButtonGroup.group: warehousemodegroup
                            checked: !appsettings.warehousemode; onCheckedChanged: if (checked) appsettings.warehousemode = false }
                        RadioButton { text: "On (Show progress pie chart)"; ButtonGroup.group: warehousemodegroup
                            checked: appsettings.warehousemode; onCheckedChanged: if (checked) appsettings.warehousemode = true }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Batch Database Download:")
                    ButtonGroup { id: multipartsyncgroup }
                    Column {
                        RadioButton { text: "On"; ButtonGroup.group: multipartsyncgroup
                            checked: appsettings.multipartsync; onCheckedChanged: if (checked) appsettings.multipartsync = true }
                        RadioButton { text: "Off"; ButtonGroup.group: multipartsyncgroup
                            checked: !appsettings.multipartsync; onCheckedChanged: if (checked) appsettings.multipartsync = false }
                    }
                }
                GroupBox {
                    width: parent.width
                    title: qsTr("Debug Mode:")
                    ButtonGroup { id: debugmodegroup }
                    Column {
                        RadioButton { objectName: "debugOn"; text: "On"; ButtonGroup.group: debugmodegroup
                            checked: appsettings.debugmode; onCheckedChanged: if (checked) appsettings.debugmode = true }
                        RadioButton { objectName: "debugOff"; text: "Off"; ButtonGroup.group: debugmodegroup
                            checked: !appsettings.debugmode; onCheckedChanged: if (checked) appsettings.debugmode = false }
                    }
                }
                Button {
                    objectName: "rawdata"
                    text: "Raw Data"
                    width: parent.width
                    visible: appsettings.debugmode
                    onClicked: stackView.push({ item: Qt.resolvedUrl("PageRawData.qml"), properties: { objectName: "PageRawData" } })
                }
                Button {
                    objectName: "totals"
                    text: "Database Totals"
                    width: parent.width
                    visible: appsettings.debugmode
                    onClicked: {
                        appsettings.unsyncedData()
                        stackView.push({ item: Qt.resolvedUrl("PageDatabaseTotals.qml"), properties: { objectName: "PageDatabaseTotals" } })
                    }
                }
            }
        }
    }
}
