import QtQuick 2.0

Image {
    id: clear
    anchors.right: parent ? parent.right : undefined
    anchors.rightMargin: 8
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    height: parent ? parent.height - 16 : 0
    width: height
    MouseArea {
        anchors.fill: parent
        onClicked: clear.parent.text = ""
    }
}
