import QtQuick 2.4

// A text cell of the campaign and product tables: inset 10, vertically
// centred, native rendering.
Item {
    anchors.fill: parent
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias wrapMode: label.wrapMode
    property alias horizontalAlignment: label.horizontalAlignment
    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        verticalAlignment: Text.AlignVCenter
        renderType: Text.NativeRendering
        elide: wrapMode === Text.NoWrap ? Text.ElideRight : Text.ElideNone
        clip: true
    }
}
