import QtQuick 2.0

Item {
    anchors.fill: parent
    Text {
        objectName: "nosettings"
        anchors.fill: parent
        anchors.margins: 10
        wrapMode: Text.WordWrap
        text: "No editable settings found for this device"
    }
}
