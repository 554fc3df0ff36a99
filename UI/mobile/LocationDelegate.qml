import QtQuick 2.2
import "."

// One location of the location selector's list.
Rectangle {
    id: root
    property alias text: textitem.text
    property alias quantity: quantityitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: col.implicitHeight + 40

    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }
    Column {
        id: col
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: textitem
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize
            wrapMode: Text.WordWrap
        }
        Text {
            id: quantityitem
            width: parent.width
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            wrapMode: Text.WordWrap
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        height: 1
        color: Style.primaryColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
