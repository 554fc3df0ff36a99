import QtQuick 2.0
import "."

// "Scanning In Progress" with a countdown from 5 that opens the tag-found page.
Item {
    id: root
    anchors.fill: parent

    MouseArea {
        id: waitNote
        anchors.fill: parent
        Text {
            anchors.fill: parent
            anchors.margins: root.height / 4
            color: "white"
            font.pixelSize: 30
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Scanning\nIn Progress"
        }
        Image {
            id: waitimage
            anchors.centerIn: parent
            source: "qrc:/images/WaitNotew.png"
            NumberAnimation on rotation { from: 0; to: 360; duration: 1500; loops: Animation.Infinite }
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
        PropertyAction { target: countdown; property: "text"; value: "4" }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        PropertyAction { target: countdown; property: "text"; value: "3" }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        PropertyAction { target: countdown; property: "text"; value: "2" }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        PropertyAction { target: countdown; property: "text"; value: "1" }
        NumberAnimation { target: countdown; property: "scale"; from: 4; to: 1; duration: 1000 }
        ScriptAction { script: approot.loadSection("TagFound.qml") }
    }
}
