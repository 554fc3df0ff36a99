import QtQuick 2.0

Rectangle {
    color: "#eeeeee"
    height: 100
    width: parent ? parent.width : 0
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#cccccc"
    }
}
