import QtQuick 2.4

// A zone preview's caption, a constant size on screen whatever the board's scale.
Text {
    readonly property real boardScale: typeof interfaceBoard !== "undefined" && interfaceBoard.scale > 0 ? interfaceBoard.scale : 1
    objectName: "caption"
    anchors.top: parent ? parent.top : undefined
    anchors.left: parent ? parent.left : undefined
    anchors.topMargin: 10 / boardScale
    anchors.leftMargin: 10 / boardScale
    font.bold: true
    font.pixelSize: 12 / boardScale
}
