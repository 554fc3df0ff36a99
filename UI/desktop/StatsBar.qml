import QtQuick 2.4

// A 115 x 7 bar with a grey frame, filled to `length` pixels.
Rectangle {
    property color fill: "red"
    property real length: 0
    width: 115
    height: 7
    color: "transparent"
    border.color: "grey"
    border.width: 1
    Rectangle {
        objectName: "barfill"
        height: 7
        width: Math.max(0, Math.min(115, parent.length))
        color: parent.fill
    }
}
