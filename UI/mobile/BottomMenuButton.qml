import QtQuick 2.0
import "."

Rectangle {
    id: root
    property alias text: buttonlabel.text
    signal clicked()

    width: parent ? parent.width : 0
    height: appstyle.rowheight
    color: buttonmouse.pressed ? Style.buttonOnColor : Style.buttonOffColor

    Text {
        id: buttonlabel
        anchors.fill: parent
        color: "white"
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: appstyle.fontpixelsize
    }
    MouseArea {
        id: buttonmouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
