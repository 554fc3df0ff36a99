import QtQuick 2.0
import "."

Rectangle {
    id: root
    property alias title: heading.text
    property alias message: body.text

    width: approot.width
    height: approot.height

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: appstyle.pads
        ListTitle { id: heading }
        Text {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            wrapMode: Text.WordWrap
        }
    }
}
