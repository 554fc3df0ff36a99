import QtQuick 2.0
import "."

// Says a scan is running, counts down from 5 and then opens the tag-found
// page. The page that shows it takes it away.
Item {
    id: root
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    MouseArea {
        id: waitNote
        objectName: "waitNote"
        anchors.fill: root

        Text {
            anchors.fill: parent
            anchors.margins: root.height / 4
            text: "Scanning\nIn Progress"
            color: "white"
            font.pixelSize: 30
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Image {
            id: waitimage
            source: "qrc:/images/WaitNotew.png"
            anchors.centerIn: parent
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1500
                loops: Animation.Infinite
            }
        }

        Text {
            id: countdown
            objectName: "countdown"
            anchors.centerIn: parent
            color: "white"
            text: "5"
            scale: 4
        }
    }

    SequentialAnimation {
        running: true
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: { countdown.text = "4"; countdown.scale = 4 } }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: { countdown.text = "3"; countdown.scale = 4 } }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: { countdown.text = "2"; countdown.scale = 4 } }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: { countdown.text = "1"; countdown.scale = 4 } }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: approot.loadSection("TagFound.qml") }
    }
}
