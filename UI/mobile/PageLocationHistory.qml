import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// A location's stock history, newest first; an entry opens the products
// whose stock it changed.
Rectangle {
    id: root

    property string pagetitle: "Location Stock History"
    property alias location_id: locationhistory.location_id

    width: approot.width
    height: approot.height

    LocationHistoryModel { id: locationhistory; objectName: "locationhistory" }
    LocationHistoryProductsModel { id: locationhistoryproducts; objectName: "locationhistoryproducts" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: locationhistory
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Column {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    Column {
                        width: grid.width
                        spacing: 10
                        Button {
                            objectName: "closebutton"
                            width: parent.width
                            text: "Close"
                            onClicked: stackView.cleanPop()
                        }
                    }
                }
            }
        }

        delegate: Item {
            anchors.left: parent ? parent.left : undefined
            anchors.right: parent ? parent.right : undefined
            anchors.leftMargin: appstyle.padm
            anchors.rightMargin: appstyle.padm
            height: item.height
            DelegateLocationHistory {
                id: item
                onClicked: {
                    Qt.inputMethod.hide()
                    locationhistoryproducts.locationhistory_id = model.locationhistory_id
                    historydetails.open()
                }
            }
        }
    }

    Button {
        objectName: "backtotop"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Popup {
        id: historydetails
        objectName: "historydetails"
        x: 20
        y: 20
        width: approot.width - 40
        height: root.height - 40
        modal: true
        focus: true

        ListView {
            id: historylist
            objectName: "historylist"
            anchors.fill: parent
            anchors.margins: 1
            currentIndex: -1
            clip: true
            model: locationhistoryproducts
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            header: Item {
                anchors.left: parent ? parent.left : undefined
                anchors.right: parent ? parent.right : undefined
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                height: closebutton2.height + 2 * appstyle.padm
                Button {
                    id: closebutton2
                    objectName: "popupclose"
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Close"
                    onClicked: historydetails.close()
                }
            }
            delegate: Item {
                anchors.left: parent ? parent.left : undefined
                anchors.right: parent ? parent.right : undefined
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                height: item2.height
                DelegateProductHistory {
                    id: item2
                    roleList: locationhistoryproducts.roleList
                }
            }
        }

        Button {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: appstyle.padl
            text: "Back to top"
            visible: historylist.contentY - historylist.originY > 100
            onClicked: {
                historylist.positionViewAtBeginning()
                if (historylist.contentY !== historylist.originY)
                    historylist.contentY = historylist.originY
            }
        }
    }
}
