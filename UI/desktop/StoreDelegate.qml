import QtQuick 2.2
import "."

// A two-line row for a store: its title and address.
Item {
    id: root
    property string titletext: ""
    property string addresstext: ""
    signal clicked()

    width: ListView.view ? ListView.view.width : (parent ? parent.width : 0)
    height: lines.height + 40

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }
    Column {
        id: lines
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: root.width
            font.pixelSize: appstyle.fontpixelsize
            text: root.titletext
        }
        Text {
            width: root.width - 60
            wrapMode: Text.WordWrap
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            text: root.addresstext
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
