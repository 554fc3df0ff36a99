import QtQuick 2.2
import "."

Rectangle {
    id: root
    anchors.fill: parent
    gradient: Gradient {
        GradientStop { position: 0.0; color: Style.gradientStartColor }
        GradientStop { position: 1.0; color: Style.gradientEndColor }
    }

    Component.onCompleted: console.log("Startup Screen loaded, starting autologin!",
                                       Qt.formatDateTime(new Date(), "yyMMdd hhmmss"))

    Column {
        spacing: 20
        anchors.centerIn: parent
        Image {
            id: waitimage
            source: "qrc:/images/WaitNotew.png"
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1500
                loops: Animation.Infinite
                running: root.visible
            }
        }
    }

    Rectangle {
        width: 100
        height: 100
        color: "white"
        anchors.left: parent.left
        anchors.top: parent.top
        MouseArea {
            anchors.fill: parent
            onClicked: console.debug("reader: " + (typeof reader !== "undefined" ? reader.connected : 0))
        }
    }

    // The reader controller's connection state is read-only; this corner
    // asks it to look for readers again.
    Rectangle {
        width: 100
        height: 100
        color: "white"
        anchors.right: parent.right
        anchors.top: parent.top
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (typeof reader !== "undefined")
                    reader.refresh()
            }
        }
    }
}
