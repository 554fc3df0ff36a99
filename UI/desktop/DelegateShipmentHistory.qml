import QtQuick 2.2
import "."

// One line of a shipment's history: status at the left, time at the right.
Rectangle {
    id: root
    property alias status: statustext.text
    property alias timestamp: timetext.text

    width: parent ? parent.width : 0
    height: appstyle.textfieldheight

    Text {
        id: statustext
        anchors.left: parent.left
        height: root.height
        verticalAlignment: Text.AlignVCenter
    }
    Text {
        id: timetext
        anchors.right: parent.right
        height: root.height
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
    }
    Rectangle {
        y: root.height - 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        height: 1
        color: Style.primaryColor
    }
}
