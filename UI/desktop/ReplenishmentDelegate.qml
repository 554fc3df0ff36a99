import QtQuick 2.2
import "."

// One row of a replenishment list: a title above a quantity.
Rectangle {
    id: root
    property alias titletext: textitem.text
    property alias quantitytext: quantityitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: col.height + 40
    color: "transparent"

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }
    Column {
        id: col
        width: parent.width
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        Text { id: textitem; objectName: "textitem"; font.pixelSize: appstyle.fontpixelsize }
        Text { id: quantityitem; objectName: "quantityitem"; font.pixelSize: appstyle.fontpixelsize }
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
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
