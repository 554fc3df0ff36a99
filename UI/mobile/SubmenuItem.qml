import QtQuick 2.0
import "."

Rectangle {
    id: root
    property alias text: textitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: appstyle.rowheight
    color: menumouse.pressed ? Style.buttonOnColor : Style.buttonOffColor
    border.width: 1
    border.color: "white"

    Text {
        id: textitem
        anchors.fill: parent
        anchors.margins: 20
        text: "test"
        color: "white"
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: appstyle.fontpixelsize
    }
    MouseArea {
        id: menumouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Rectangle {
        height: 1
        color: "white"
        width: parent.width
        y: root.height
    }
}
