import QtQuick 2.4
import "."

// An option box of the display's hidden settings corner.
Rectangle {
    id: root
    property alias text: label.text
    signal clicked()
    width: 150
    height: 75
    color: "black"
    border.width: 3
    border.color: "white"
    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 20
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
