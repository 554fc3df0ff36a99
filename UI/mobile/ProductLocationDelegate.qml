import QtQuick 2.4
import "."

// One place where a tag of a product was last seen.
Rectangle {
    id: root
    property string datetext: ""
    property string storetext: ""
    property string locationtext: ""
    signal clicked()

    width: parent ? parent.width : 0
    height: 88
    color: "white"

    Column {
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        Text { font.pixelSize: 12; text: root.datetext }
        Text { font.pixelSize: 18; text: root.storetext }
        Text { font.pixelSize: 12; text: root.locationtext }
    }
    Rectangle {
        x: 10
        y: 87
        width: parent.width - 20
        height: 1
        color: Style.primaryColor
    }
    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
