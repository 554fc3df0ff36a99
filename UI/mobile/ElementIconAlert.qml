import QtQuick 2.0

Rectangle {
    id: elementroot
    property int alerts: 0

    color: "red"
    visible: alerts > 0
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.rightMargin: -8 * root.scalingfactor
    anchors.topMargin: -8 * root.scalingfactor
    height: parent.width * 0.2
    width: Math.max(height, count.contentWidth + height / 2)
    radius: height / 2

    Text {
        id: count
        anchors.centerIn: parent
        text: elementroot.alerts
        color: "white"
        font.bold: true
        font.pixelSize: Math.max(1, elementroot.height * 0.8)
    }
}
