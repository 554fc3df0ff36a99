import QtQuick 2.4
import "."

// A numbered panel of the campaign form: heading, rule, then its contents.
Rectangle {
    id: panel
    property string heading: ""
    default property alias contents: body.data
    color: "white"
    border.width: 1
    border.color: "lightgrey"
    height: column.implicitHeight + 20

    Column {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 10
        Text {
            text: panel.heading
            font.pixelSize: 14
            font.capitalization: Font.AllUppercase
        }
        Rectangle {
            width: parent.width
            height: 2
            color: Style.primaryColor
        }
        Item {
            id: body
            width: parent.width
            height: childrenRect.height
        }
    }
}
