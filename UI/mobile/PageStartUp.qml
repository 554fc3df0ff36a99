import QtQuick 2.0
import "."

Rectangle {
    anchors.fill: parent
    gradient: Gradient {
        GradientStop { position: 0; color: Style.gradientStartColor }
        GradientStop { position: 1; color: Style.gradientEndColor }
    }
    Component.onCompleted: console.log("Startup Screen loaded, starting autologin!" + Qt.formatDateTime(new Date(), "yyMMdd hhmmss"))
    Image {
        anchors.centerIn: parent
        source: "qrc:/images/WaitNotew.png"
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1500
            loops: Animation.Infinite
        }
    }
}
