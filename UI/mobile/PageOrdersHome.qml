import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The sales of the device's location: search by customer, regular and
// cancelled sales, a new sale.
Rectangle {
    id: root
    property string pagetitle: "Sales"
    readonly property bool maywrite: appsettings.secureAccess("permissions/tags", "write")

    width: approot.width
    height: approot.height

    function refresh() {
        ordersmodel.refresh()
    }

    OrdersModel {
        id: ordersmodel
        objectName: "ordersmodel"
        location_id: appsettings.location_id
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: ordersmodel
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.height + 40
                GridLayout {
                    id: grid
                    columns: 1
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    rowSpacing: 10
                    Button {
                        objectName: "newsale"
                        Layout.fillWidth: true
                        text: "New Sale"
                        visible: root.maywrite
                        onClicked: stackView.push({ item: Qt.resolvedUrl("FormOrder.qml"),
                                                    properties: { objectName: "FormOrder" } })
                    }
                    TextField {
                        objectName: "searchfield"
                        Layout.fillWidth: true
                        Layout.preferredHeight: appstyle.textfieldheight
                        placeholderText: "Find Order..."
                        onTextChanged: ordersmodel.search(text)
                        SearchClear {}
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: parent.width - 2 * appstyle.padm
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Orders"
                Button {
                    objectName: "filterbutton"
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
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: item.height
            DelegateSale {
                id: item
                width: parent.width
                onClicked: {
                    Qt.inputMethod.hide()
                    stackView.push({ item: Qt.resolvedUrl("PageOrderDetails.qml"),
                                     properties: { objectName: "PageOrderDetails", order_id: model.order_id } })
                }
            }
        }
    }

    Button {
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Timer {
        running: true
        repeat: false
        interval: 50
        onTriggered: listview.positionViewAtBeginning()
    }

    Drawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageOrdersHome"
                    ? Qt.styleHints.startDragDistance : 0
        ListView {
            id: optionslist
            anchors.fill: parent
            header: Column {
                width: optionslist.width
                Label {
                    width: parent.width
                    padding: 10
                    font.bold: true
                    font.pixelSize: 10
                    color: Style.primaryTextColor
                    background: Rectangle { color: Style.primaryColor }
                    text: "Order List Options"
                }
                CheckDelegate {
                    objectName: "showregular"
                    width: parent.width
                    font.pixelSize: 10
                    text: "Show Regular Orders"
                    checked: ordersmodel.showregular
                    onCheckedChanged: {
                        if (checked !== ordersmodel.showregular)
                            ordersmodel.showregular = checked
                    }
                }
                CheckDelegate {
                    objectName: "showcancelled"
                    width: parent.width
                    font.pixelSize: 10
                    text: "Show Cancelled Orders"
                    checked: ordersmodel.showcancelled
                    onCheckedChanged: {
                        if (checked !== ordersmodel.showcancelled)
                            ordersmodel.showcancelled = checked
                    }
                }
            }
        }
    }
}
