import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// The current location's stock transfers: requests received and waiting
// for an answer, transfers sent and still pending, and completed ones.
Rectangle {
    id: root
    objectName: "PageStockTransfersHome"
    width: approot.width
    height: approot.height

    function refresh() {
        stocktransfersreceived.refresh()
        stocktransferssent.refresh()
        stocktransferscomplete.refresh()
    }

    StockTransferRequestsModel {
        id: stocktransfersreceived
        objectName: "stocktransfersreceived"
        location_id: appsettings.location_id
        direction: StockTransfersModel.Received
    }
    StockTransfersModel {
        id: stocktransferssent
        objectName: "stocktransferssent"
        location_id: appsettings.location_id
        direction: StockTransfersModel.Sent
    }
    StockTransfersModel {
        id: stocktransferscomplete
        objectName: "stocktransferscomplete"
        showcomplete: true
        location_id: appsettings.location_id
        direction: StockTransfersModel.All
    }

    function openRow(document, properties) {
        Qt.inputMethod.hide()
        stackView.push({ item: Qt.resolvedUrl(document), properties: properties })
    }

    Component {
        id: listheader
        Column {
            property string title
            width: approot.width
            ListTitle {
                id: listtitle
                text: parent.title
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                Button {
                    objectName: "searchfilter"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: listtitle.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }
    }

    component TransferRow: Item {
        id: row
        property var lines: []
        signal tapped()
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.leftMargin: appstyle.padm
        anchors.rightMargin: appstyle.padm
        height: rowcol.implicitHeight + 20
        ColumnLayout {
            id: rowcol
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            Repeater {
                model: row.lines
                Text { text: modelData; Layout.fillWidth: true; elide: Text.ElideRight }
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.primaryColor }
        MouseArea { anchors.fill: parent; onClicked: row.tapped() }
    }

    function text(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TopArea {
            id: toparea
            Layout.fillWidth: true
            Layout.preferredHeight: grid.implicitHeight + 40
            Grid {
                id: grid
                columns: 1
                spacing: 10
                anchors.fill: parent
                anchors.margins: 20
                Button {
                    objectName: "requesttransfer"
                    width: grid.width
                    text: "Request A Stock Transfer"
                    visible: typeof appsettings !== "undefined" && appsettings.loggedIn
                             && appsettings.secureAccess("permissions/goodsin", "write")
                    onClicked: stackView.push({ item: Qt.resolvedUrl("FormStockTransfer.qml"),
                                                properties: { objectName: "FormStockTransfer" } })
                }
            }
        }
        TabBar {
            id: bar
            objectName: "bar"
            Layout.fillWidth: true
            TabButton { text: qsTr("Received") }
            TabButton { text: qsTr("Sent") }
            TabButton { text: qsTr("Complete") }
        }
        SwipeView {
            id: swipe
            objectName: "swipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            onCurrentIndexChanged: if (bar.currentIndex !== currentIndex) bar.currentIndex = currentIndex

            Item {
                clip: true
                ListView {
                    id: listview
                    objectName: "receivedlist"
                    anchors.fill: parent
                    currentIndex: -1
                    model: stocktransfersreceived
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    Component.onCompleted: positionViewAtBeginning()
                    header: Loader { sourceComponent: listheader; onLoaded: item.title = "Pending Requests" }
                    delegate: TransferRow {
                        id: ritem
                        lines: ["Sender: " + root.text(model.sendertitle), "Recipient: " + root.text(model.recipienttitle),
                                "Sent: " + root.text(model.created), "Requested Products: " + root.text(model.requestedproducts),
                                "Accepted Products: " + root.text(model.acceptedproducts), "Response: " + root.text(model.response)]
                        // the answer form works on the request itself
                        onTapped: root.openRow("FormStockTransferConfirm.qml",
                                               { stocktransferrequest_id: model.stocktransferrequest_id })
                    }
                }
                Button {
                    text: "Back to top"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: appstyle.padl
                    visible: listview.contentY - listview.originY > 100
                    onClicked: {
                        listview.positionViewAtBeginning()
                        if (listview.contentY !== listview.originY)
                            listview.contentY = listview.originY
                    }
                }
            }
            Item {
                clip: true
                ListView {
                    id: listviews
                    objectName: "sentlist"
                    anchors.fill: parent
                    currentIndex: -1
                    model: stocktransferssent
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    Component.onCompleted: positionViewAtBeginning()
                    header: Loader { sourceComponent: listheader; onLoaded: item.title = "Sent Requests" }
                    delegate: TransferRow {
                        id: sitem
                        lines: ["Sender: " + root.text(model.sendertitle), "Recipient: " + root.text(model.recipienttitle),
                                "Sent: " + root.text(model.created), "Requested Products: " + root.text(model.requestedproducts),
                                "Accepted Products: " + root.text(model.acceptedproducts), "Response: " + root.text(model.state)]
                        onTapped: root.openRow("PageStockTransfer.qml", { stocktransfer_id: model.stocktransfer_id })
                    }
                }
                Button {
                    text: "Back to top"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: appstyle.padl
                    visible: listviews.contentY > 100
                    onClicked: listviews.positionViewAtBeginning()
                }
            }
            Item {
                clip: true
                ListView {
                    id: listviewc
                    objectName: "completelist"
                    anchors.fill: parent
                    currentIndex: -1
                    model: stocktransferscomplete
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    Component.onCompleted: positionViewAtBeginning()
                    header: Loader { sourceComponent: listheader; onLoaded: item.title = "Completed Requests" }
                    delegate: TransferRow {
                        id: citem
                        lines: ["Sender: " + root.text(model.sendertitle), "Recipient: " + root.text(model.recipienttitle),
                                "Sent: " + root.text(model.created), "Requested Products: " + root.text(model.requestedproducts),
                                "Accepted Products: " + root.text(model.acceptedproducts), "Response: " + root.text(model.state)]
                        onTapped: root.openRow("PageStockTransfer.qml", { stocktransfer_id: model.stocktransfer_id })
                    }
                }
                Button {
                    text: "Back to top"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: appstyle.padl
                    visible: listviewc.contentY > 100
                    onClicked: listviewc.positionViewAtBeginning()
                }
            }
        }
    }

    Drawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) / 4 * 3
        height: approot.height
        dragMargin: stackView.currentItem === root ? Qt.styleHints.startDragDistance : 0
        ListView {
            id: optionslist
            anchors.fill: parent
            currentIndex: -1
            header: ColumnLayout {
                width: optionslist.width
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    padding: 10
                    font.pixelSize: 10
                    font.bold: true
                    color: Style.primaryTextColor
                    text: "Order List Options"
                    background: Rectangle { color: Style.primaryColor }
                }
                CheckDelegate {
                    objectName: "showregular"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Regular Orders"
                    checked: stocktransfersreceived.showregular
                    onCheckedChanged: {
                        if (stocktransfersreceived.showregular !== checked)
                            stocktransfersreceived.showregular = checked
                        if (stocktransferssent.showregular !== checked)
                            stocktransferssent.showregular = checked
                    }
                }
                CheckDelegate {
                    objectName: "showcancelled"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Cancelled Orders"
                    checked: stocktransfersreceived.showcancelled
                    onCheckedChanged: {
                        if (stocktransfersreceived.showcancelled !== checked)
                            stocktransfersreceived.showcancelled = checked
                        if (stocktransferssent.showcancelled !== checked)
                            stocktransferssent.showcancelled = checked
                    }
                }
            }
        }
    }
}
