import QtQuick 2.2
import "."

// One planogram location of the replenishment section.
Rectangle {
    id: root
    property alias titletext: textitem.text
    property alias quantitytext: quantityitem.text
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
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        Text { id: textitem; font.pixelSize: appstyle.fontpixelsize }
        Text { id: quantityitem; font.pixelSize: appstyle.fontpixelsize }
    }
    Rectangle {
        x: 10
        y: root.height - 1
        width: root.width - 20
        height: 1
        color: Style.primaryColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
