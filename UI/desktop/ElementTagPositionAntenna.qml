import QtQuick 2.0

// A labelled round dot that can be dragged across the tag position view.
Item {
    id: i1
    property alias text: textval.text
    property alias color: rect.color

    width: r1.implicitWidth
    height: r1.implicitHeight

    Row {
        id: r1
        spacing: 10
        Rectangle {
            id: rect
            width: 20
            height: 20
            radius: 10
            color: "green"
        }
        Text {
            id: textval
            anchors.verticalCenter: rect.verticalCenter
            text: "Reader 1, Antenna 1"
        }
    }

    MouseArea {
        anchors.fill: parent
        drag.target: i1
        drag.axis: Drag.XAndYAxis
        drag.minimumX: 0
        drag.maximumX: typeof canvas !== "undefined" && canvas ? Math.max(0, canvas.width - i1.width) : 0
    }
}
