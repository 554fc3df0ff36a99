import QtQuick 2.0
import "."

Item {
    property alias text: textfield.text
    property alias fontpixelsize: textfield.font.pixelSize

    width: parent ? parent.width : 0
    height: textfield.font.pixelSize + textunderline.height + 20

    Text {
        id: textfield
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: appstyle.fontpixelsize * 0.8
        font.capitalization: Font.AllUppercase
    }
    Rectangle {
        id: textunderline
        height: 2
        width: parent.width
        color: Style.primaryColor
        anchors.bottom: parent.bottom
    }
}
