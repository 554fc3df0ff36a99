import QtQuick 2.2

Item {
    anchors.fill: parent
    Text {
        anchors.fill: parent
        anchors.margins: 10
        wrapMode: Text.WordWrap
        text: "No editable settings found for this device"
    }
}
