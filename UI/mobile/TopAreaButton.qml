import QtQuick 2.0
import "."

StyledRectangle {
    id: root
    property bool disabled: false
    property alias text: buttonlabel.text
    signal clicked()

    radius: 10
    width: parent ? parent.width : 0
    height: appstyle.rowheight
    color: disabled ? "#999999" : (buttonmouse.pressed ? Style.buttonOnColor : Style.buttonOffColor)

    Text {
        id: buttonlabel
        anchors.fill: parent
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: appstyle.fontpixelsize
    }
    StyledMouseArea {
        id: buttonmouse
        onClicked: root.clicked()
    }
}
