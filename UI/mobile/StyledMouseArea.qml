import QtQuick 2.0
import "."

MouseArea {
    anchors.fill: parent
    cursorShape: Qt.PointingHandCursor
    onPressed: parent.scale = 0.9
    onReleased: parent.scale = 1
    onCanceled: parent.scale = 1
}
