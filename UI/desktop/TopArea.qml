import QtQuick 2.0
import "."

Rectangle {
    color: "#eeeeee"
    height: 100
    width: parent ? parent.width : 0

    Rectangle {
        color: "#cccccc"
        height: 1
        width: parent.width
        anchors.bottom: parent.bottom
    }
}
