import QtQuick 2.0
import "."

Item {
    id: scrollBar
    property real position: 0
    property real pageSize: 0
    property variant orientation: Qt.Vertical

    Rectangle {
        id: background
        anchors.fill: parent
        color: "white"
        opacity: 0.3
        radius: scrollBar.orientation === Qt.Vertical ? width / 2 - 1 : height / 2 - 1
    }
    Rectangle {
        color: "black"
        opacity: 0.7
        radius: scrollBar.orientation === Qt.Vertical ? width / 2 - 1 : height / 2 - 1
        x: scrollBar.orientation === Qt.Vertical ? 1 : scrollBar.position * (scrollBar.width - 2) + 1
        y: scrollBar.orientation === Qt.Vertical ? scrollBar.position * (scrollBar.height - 2) + 1 : 1
        width: scrollBar.orientation === Qt.Vertical ? scrollBar.width - 2 : scrollBar.pageSize * (scrollBar.width - 2)
        height: scrollBar.orientation === Qt.Vertical ? scrollBar.pageSize * (scrollBar.height - 2) : scrollBar.height - 2
    }
}
