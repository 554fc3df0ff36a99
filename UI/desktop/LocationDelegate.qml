import QtQuick 2.2
import "."

// A two-line row of the location selector's list.
Item {
    id: root
    property string text: ""
    property string quantity: ""
    signal clicked()

    width: ListView.view ? ListView.view.width : (parent ? parent.width : 0)
    height: lines.height + 40

    Column {
        id: lines
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: appstyle.fontpixelsize
            text: root.text
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            text: root.quantity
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
    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
