import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

Button {
    id: control
    property alias image: icon.source

    contentItem: Text {
        text: control.text
        verticalAlignment: Text.AlignBottom
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        font.pixelSize: Math.max(1, control.height * 0.1)
        padding: control.height * 0.01
        color: control.down ? "lightgrey" : "white"
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        opacity: control.enabled ? 1 : 0.5
        radius: control.width / 150 * 10
        border.width: 1
        border.color: control.down ? Style.gradientStartColor : Style.gradientEndColor
        gradient: Gradient {
            GradientStop { position: 0; color: control.enabled ? Style.gradientStartColor : "#999999" }
            GradientStop { position: 1; color: control.enabled ? Style.gradientEndColor : "#999999" }
        }
        Image {
            id: icon
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            smooth: true
            opacity: control.down ? 0.5 : 1
        }
    }
}
