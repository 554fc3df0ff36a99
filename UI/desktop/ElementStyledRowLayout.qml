import QtQuick 2.7
import QtQuick.Layouts 1.3

Rectangle {
    default property alias data: row.data

    implicitWidth: row.implicitWidth + 2 * row.anchors.margins
    implicitHeight: row.implicitHeight + 2 * row.anchors.margins

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
    }
}
