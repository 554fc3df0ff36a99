import QtQuick 2.2
import "."

// One row of a replenishment list: a title above a quantity.
Item {
    id: root
    property string titletext: ""
    property string quantitytext: ""
    signal clicked()

    width: parent ? parent.width : 0
    height: lines.height + 40

    Column {
        id: lines
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        Text { text: root.titletext; font.pixelSize: appstyle.fontpixelsize }
        Text { text: root.quantitytext; font.pixelSize: appstyle.fontpixelsize }
    }
    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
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
