import QtQuick 2.4

// A tab of the campaign details page: a line of text, then its content.
Item {
    property alias text: caption.text
    default property alias contents: body.data
    Text {
        id: caption
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        wrapMode: Text.WordWrap
    }
    Item {
        id: body
        anchors.top: caption.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
    }
}
