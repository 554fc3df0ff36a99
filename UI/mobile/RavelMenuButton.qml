import QtQuick 2.0
import QtGraphicalEffects 1.0
import "."

// A full-width kiosk touch button with a radial glow; "ON" tints it dark.
Rectangle {
    id: root
    property alias text: label.text
    signal buttonPressed()

    // the style's main-menu font size, where the style has one
    readonly property var style: Style
    readonly property int fontSize: style.mainmenu && style.mainmenu.fontSize ? style.mainmenu.fontSize : 24

    width: parent ? parent.width : 0
    height: 90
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
        verticalOffset: -150
        horizontalRadius: 300
        verticalRadius: 150
        angle: 0
        gradient: gradoff
    }

    Text {
        id: label
        anchors.fill: parent
        text: "Click Me!"
        color: "white"
        font.pixelSize: root.fontSize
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
