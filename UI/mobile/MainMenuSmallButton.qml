import QtQuick 2.0
import QtGraphicalEffects 1.0
import "."

// A translucent kiosk menu button with a radial glow; "ON" tints it dark.

Rectangle {
    id: root
    property alias text: label.text
    signal buttonPressed()

    readonly property real v: height / 60

    width: parent ? parent.width / 2 : 0
    height: 60
    color: "transparent"
    smooth: true
    state: "OFF"

    Behavior on scale {
        NumberAnimation { duration: 200 }
    }

    Gradient {
        id: gradoff
        GradientStop { position: 0; color: "#66FFFFFF" }
        GradientStop { position: 1; color: "transparent" }
    }
    Gradient {
        id: gradon
        GradientStop { position: 1; color: "#33000000" }
    }

    RadialGradient {
        id: radgrad
        anchors.fill: parent
        horizontalOffset: 0
        verticalOffset: -150 * root.v
        horizontalRadius: 300 * root.v
        verticalRadius: 150 * root.v
        angle: 0
        gradient: gradoff
    }

    Text {
        id: label
        anchors.fill: parent
        color: "white"
        opacity: 0.8
        font.pixelSize: Math.max(1, 18 * root.v)
        font.capitalization: Font.AllUppercase
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    StyledMouseArea {
        onClicked: {
            console.debug(label.text + " clicked")
            root.buttonPressed()
        }
    }

    states: [
        State { name: "OFF"; PropertyChanges { target: radgrad; gradient: gradoff } },
        State { name: "ON"; PropertyChanges { target: radgrad; gradient: gradon } }
    ]
}
