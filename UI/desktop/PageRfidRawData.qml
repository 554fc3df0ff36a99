import QtQuick 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// What the readers see, tag by tag, while they poll.
Item {
    id: root
    objectName: "PageRfidRawData"

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        console.log("root refresh called")
    }

    RfidDataVisualiserModel {
        id: rfidvisualiser
        objectName: "rfidvisualiser"
    }

    SortFilterProxyModel {
        id: proxymodel
        objectName: "proxymodel"
        source: rfidvisualiser
    }

    Connections {
        target: root.hasReader ? reader : null
        function onTagdataChanged(tagdata) { rfidvisualiser.updateTagdata(tagdata) }
    }

    Component.onDestruction: {
        if (root.hasReader)
            reader.pollEnd()
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        color: Style.primaryColor
        height: breadcrumbrow.height + 10

        RowLayout {
            id: breadcrumbrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reader Raw Data"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "configurereaders"
                text: "Configure Readers"
                onClicked: rfidoptions.visible = true
            }
            Button {
                objectName: "startscanning"
                text: "Start Scanning"
                enabled: root.hasReader && !reader.polling
                onClicked: {
                    rfidvisualiser.reset()
                    reader.pollStart()
                }
            }
            Button {
                objectName: "endscanning"
                text: "End Scanning"
                enabled: root.hasReader && reader.polling
                onClicked: reader.pollEnd()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: {
                    if (typeof stackView !== "undefined")
                        stackView.cleanPop()
                }
            }
        }
    }

    SplitView {
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        orientation: Qt.Vertical

        Item {
            height: 500
            Layout.minimumHeight: 200
            Layout.maximumHeight: 1000

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    color: "white"
                    height: summaryrow.height + 10
                    Row {
                        id: summaryrow
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 10
                        spacing: 20
                        Text {
                            objectName: "totaltags"
                            text: "Total Tags: " + rfidvisualiser.totaltags
                        }
                        Text {
                            objectName: "totalproducts"
                            text: "Total Products: " + rfidvisualiser.totalproducttags
                        }
                        Text {
                            objectName: "longesttrigger"
                            text: "Longest Trigger Time: " + rfidvisualiser.longesttrigger
                        }
                    }
                }

                TableView {
                    id: tabbedcontent
                    objectName: "tabbedcontent"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 10
                    model: proxymodel
                    sortIndicatorVisible: true

                    onColumnCountChanged: TableSort.showModelOrder(tabbedcontent, proxymodel)
                    onSortIndicatorColumnChanged: TableSort.sortByArrow(tabbedcontent, proxymodel)
                    onSortIndicatorOrderChanged: TableSort.sortByArrow(tabbedcontent, proxymodel)

                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.row !== undefined && styleData.row >= 0
                               && styleData.row < proxymodel.count ? "white" : "lightgrey"
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            color: "grey"
                        }
                    }

                    itemDelegate: cell

                    TableViewColumn { title: "EPC"; role: "epc"; width: 260 }
                    ElementImageColumn { title: "Image"; role: "image"; width: 60 }
                    TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                    TableViewColumn { title: "Title"; role: "title"; width: 100 }
                    TableViewColumn { title: "Category"; role: "category"; width: 100 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                    TableViewColumn { title: "Found"; role: "found"; width: 100 }
                    TableViewColumn { title: "Found %"; role: "foundpercent"; width: 100 }
                    TableViewColumn { title: "Last Seen"; role: "lastseen"; width: 100 }
                    TableViewColumn { title: "Time Since Last Seen"; role: "timesince"; width: 100 }
                    TableViewColumn { title: "Longest Time Not Seen"; role: "longestgap"; width: 100 }
                    TableViewColumn { title: "Reader"; role: "reader"; width: 100 }
                    TableViewColumn { title: "Antenna"; role: "antenna"; width: 100 }
                    TableViewColumn { title: "RSSI"; role: "rssi"; width: 100 }
                    TableViewColumn { title: "Signal Strength %"; role: "signalstrength"; width: 100 }
                }
            }
        }
    }

    // One cell: the value on the glow of its row's record; the longest
    // gap is shown in seconds.
    Component {
        id: cell
        Item {
            readonly property var shown: styleData.value
            readonly property bool empty: shown === undefined || shown === null || shown === ""
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 1
                color: parent.empty || !model || model.rowcolour === undefined ? "white" : model.rowcolour
            }
            Text {
                anchors.fill: parent
                anchors.margins: 2
                anchors.bottomMargin: 3
                verticalAlignment: Text.AlignVCenter
                elide: styleData.elideMode
                text: parent.empty ? ""
                      : styleData.role === "longestgap" ? String(parent.shown / 1000) + " seconds" : String(parent.shown)
            }
        }
    }

    Rectangle {
        id: rfidoptions
        objectName: "rfidoptions"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)

        onVisibleChanged: showanimation.restart()

        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            id: builderborder
            objectName: "builderborder"
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "darkgrey"

            ParallelAnimation {
                id: showanimation
                NumberAnimation { target: builderborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: builderborder; property: "opacity"; from: 0; to: 1 }
            }

            Rectangle {
                id: rfidoptionsheaders
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 1
                color: "grey"
                height: optionsbuttons.height + 10
                Row {
                    id: optionsbuttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 5
                    spacing: 5
                    Button {
                        objectName: "optionssave"
                        text: "Save"
                        onClicked: {
                            if (root.hasReader)
                                reader.saveSettings()
                            rfidoptions.visible = false
                        }
                    }
                    Button {
                        objectName: "optionsclose"
                        text: "Close"
                        onClicked: rfidoptions.visible = false
                    }
                }
            }

            ScrollView {
                anchors.top: rfidoptionsheaders.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 1

                Item {
                    width: settingscol.width + 10
                    height: settingscol.height + 10
                    ElementReaderPollingSettings {
                        id: settingscol
                        objectName: "settingscol"
                        x: 5
                        y: 5
                    }
                }
            }
        }
    }
}
