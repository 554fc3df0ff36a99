import QtQuick 2.0

Column {
    id: bottommenu
    spacing: 1
    width: parent ? parent.width : 0
    height: implicitHeight
    anchors.bottom: parent ? parent.bottom : undefined
}
