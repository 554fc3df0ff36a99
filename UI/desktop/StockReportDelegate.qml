import QtQuick 2.0
import "."

// One stock report in a list: date, store and the locations counted.
Rectangle {
    id: root

    property alias datetext: dateitem.text
    property alias storetext: storeitem.text
    property alias locationtext: locationitem.text

    signal clicked()

    width: parent ? parent.width : 0
    height: 88

    Rectangle {
        objectName: "pressedhighlight"
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: dateitem
            font.pixelSize: 12
        }
        Text {
            id: storeitem
            font.pixelSize: 18
        }
        Text {
            id: locationitem
            font.pixelSize: 12
        }
    }

    Rectangle {
        x: 10
        y: 87
        width: root.width - 20
        height: 1
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
