import QtQuick 2.2
import "."

Rectangle {
    id: root
    property alias titletext: textitem.text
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
        width: parent.width
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: textitem
            font.pixelSize: appstyle.fontpixelsize
        }
    }

    Rectangle {
        y: root.height - 1
        height: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
