import QtQuick 2.4

// A popup of the template content form: covers the form below its toolbar
// with white at 80 % and takes every press outside its box.
Rectangle {
    readonly property real barHeight: typeof breadcrumbtrail !== "undefined" && breadcrumbtrail ? breadcrumbtrail.height : 0
    y: barHeight
    width: parent ? parent.width : 0
    height: parent ? parent.height - barHeight : 0
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.ArrowCursor
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }
}
