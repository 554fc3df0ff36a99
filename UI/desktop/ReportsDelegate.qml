import QtQuick 2.0
import "."

// A row of the report list.
Rectangle {
    id: root

    property alias titletext: textitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: textcolumn.height + 40

    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }

    Column {
        id: textcolumn
        width: parent.width
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: textitem
            font.pixelSize: typeof appstyle !== "undefined" ? appstyle.fontpixelsize : 20
        }
    }

    Rectangle {
        height: 1
        color: Style.primaryColor
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
