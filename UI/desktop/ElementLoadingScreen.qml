import QtQuick 2.0

Rectangle {
    id: root
    anchors.fill: parent
    color: "white"
    opacity: 1.0

    Column {
        spacing: 20
        anchors.centerIn: parent
        Image {
            id: waitimage
            source: "qrc:/images/WaitNote.png"
            opacity: 0.5
            anchors.horizontalCenter: parent.horizontalCenter
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1500
                loops: Animation.Infinite
                running: root.visible
            }
        }
        Text {
            width: 150
            text: qsTr("Loading...")
            color: "grey"
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
