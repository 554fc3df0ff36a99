import QtQuick 2.2

// A zone item's caption: 12 screen pixels high, 10 from the corner, at every
// zoom of the board.
Text {
    readonly property real boardScale: (typeof interfaceBoard !== "undefined" && interfaceBoard && interfaceBoard.scale > 0)
                                       ? interfaceBoard.scale : 1
    anchors.left: parent ? parent.left : undefined
    anchors.top: parent ? parent.top : undefined
    anchors.leftMargin: 10 / boardScale
    anchors.topMargin: 10 / boardScale
    color: "grey"
    font.bold: true
    font.pixelSize: 12 / boardScale
}
