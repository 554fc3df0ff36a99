import QtQuick 2.2
import "."

// A fixed-text zone on the builder's board.
LabelZoneBase {
    property alias text: inner.text
    property alias colour: inner.color
    property alias fontPixelSize: inner.font.pixelSize
    property alias fontFamily: inner.font.family
    property alias fontBold: inner.font.bold
    property alias fontItalic: inner.font.italic
    property alias fontUnderline: inner.font.underline
    property alias horizontalAlignment: inner.horizontalAlignment
    property alias verticalAlignment: inner.verticalAlignment
    property alias wrapMode: inner.wrapMode

    Text {
        id: inner
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        wrapMode: Text.WordWrap
    }
    LabelZoneCaption { text: "Text" }
    LabelZoneHandles {}
}
