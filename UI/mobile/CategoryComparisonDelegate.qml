import QtQuick 2.2
import "."

// One row of a report list: a title and a tap.
Rectangle {
    id: root
    property alias titletext: texttitle.text
    signal clicked

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Rectangle {
        y: root.height - 1
        height: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        objectName: "rowmouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }

    Row {
        id: productrow
        anchors.fill: parent
        anchors.margins: appstyle.pads
        spacing: appstyle.pads

        Column {
            id: thumbnail
            width: 25
            height: 20
        }
        Column {
            height: 60
            width: productrow.width
            Row {
                id: dummyRow
                height: 20
            }
            Row {
                Text {
                    id: texttitle
                    objectName: "rowtitle"
                    font.pointSize: 16
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
