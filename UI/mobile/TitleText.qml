import QtQuick 2.0
import "."

Item {
    property alias text: textfield.text

    width: parent ? parent.width : 0
    height: textfield.font.pixelSize + 20

    Text {
        id: textfield
        anchors.fill: parent
        anchors.margins: 10
        horizontalAlignment: Style.titleAlignment
        color: Style.titleColor
        font.pixelSize: Style.titleFontSize
    }
}
