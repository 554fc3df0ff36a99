import QtQuick 2.2
import "."

Rectangle {
    id: root
    property alias datetext: dateitem.text
    property alias storetext: storeitem.text
    property alias locationtext: locationitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: 88

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        Text { id: dateitem; font.pixelSize: 12 }
        Text { id: storeitem; font.pixelSize: 18 }
        Text { id: locationitem; font.pixelSize: 12 }
    }

    Rectangle {
        y: 87
        height: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
