import QtQuick 2.7
import "."

// One status change of a shipment: the status and its stored time.
Rectangle {
    id: root
    property alias status: textstatus.text
    property alias timestamp: texttimestamp.text

    width: parent ? parent.width : 0
    height: appstyle.textfieldheight

    Text {
        id: textstatus
        anchors.left: parent.left
        height: parent.height
        verticalAlignment: Text.AlignVCenter
    }
    Text {
        id: texttimestamp
        anchors.right: parent.right
        height: parent.height
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
    }
    Rectangle {
        y: root.height - 1
        width: root.width
        height: 1
        color: Style.primaryColor
    }
}
