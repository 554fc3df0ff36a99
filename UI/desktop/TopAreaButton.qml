import QtQuick 2.0
import "."

StyledRectangle {
    id: root
    property alias text: buttonlabel.text
    signal clicked()

    width: parent ? parent.width : 0
    height: appstyle.rowheight
    radius: 10
    color: buttonmouse.pressed ? Style.buttonOnColor : Style.buttonOffColor

    Text {
        id: buttonlabel
        anchors.fill: parent
        color: "white"
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: appstyle.fontpixelsize
    }
    StyledMouseArea {
        id: buttonmouse
        onClicked: root.clicked()
    }
}
