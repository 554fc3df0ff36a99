import QtQuick 2.4

// An overlay of the campaign form: covers the page in white at 80 %, takes
// every click, and shows its contents on a bordered panel that grows in.
Rectangle {
    id: overlay
    default property alias contents: inner.data
    anchors.fill: parent
    z: 11
    visible: false
    color: Qt.rgba(1, 1, 1, 0.8)

    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        id: border
        anchors.fill: parent
        anchors.margins: 20
        color: "white"
        border.width: 1
        border.color: "darkgrey"
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 1
        }
    }
    onVisibleChanged: grow.restart()
    ParallelAnimation {
        id: grow
        NumberAnimation { target: border; property: "scale"; from: 0.5; to: 1 }
        NumberAnimation { target: border; property: "opacity"; from: 0; to: 1 }
    }
}
