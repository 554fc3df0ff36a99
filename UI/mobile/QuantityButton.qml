import QtQuick 2.0
import "."

// The "-" or "+" square of the quantity rows.
StyledRectangle {
    id: button
    property alias text: label.text
    property alias pressed: mousearea.pressed
    signal clicked()

    width: appstyle.textfieldheight
    height: width
    radius: appstyle.pads
    color: Style.primaryColor

    Text {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Style.primaryTextColor
        font.pixelSize: Math.max(1, appstyle.textfieldheight)
    }
    StyledMouseArea {
        id: mousearea
        onClicked: button.clicked()
    }
}
