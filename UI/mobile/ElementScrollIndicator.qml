import QtQuick 2.0

Item {
    id: scrollBar
    property real position: 0
    property real pageSize: 0
    property variant orientation: Qt.Vertical

    Rectangle {
        anchors.fill: parent
        color: "lightgrey"
        radius: scrollBar.orientation === Qt.Vertical ? width / 2 - 1 : height / 2 - 1
    }
    Rectangle {
        color: "darkblue"
        radius: scrollBar.orientation === Qt.Vertical ? width / 2 - 1 : height / 2 - 1
        x: scrollBar.orientation === Qt.Vertical ? 1 : scrollBar.position * (scrollBar.width - 2) + 1
        y: scrollBar.orientation === Qt.Vertical ? scrollBar.position * (scrollBar.height - 2) + 1 : 1
        width: scrollBar.orientation === Qt.Vertical ? parent.width - 2 : scrollBar.pageSize * (scrollBar.width - 2)
        height: scrollBar.orientation === Qt.Vertical ? scrollBar.pageSize * (scrollBar.height - 2) : parent.height - 2
    }
}
