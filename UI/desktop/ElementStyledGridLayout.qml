import QtQuick 2.7
import QtQuick.Layouts 1.3

Rectangle {
    default property alias data: grid.data
    property alias columns: grid.columns
    property alias gridchildren: grid.children

    implicitWidth: grid.implicitWidth + 2 * grid.anchors.margins
    implicitHeight: grid.implicitHeight + 2 * grid.anchors.margins

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.margins: 10
    }
}
