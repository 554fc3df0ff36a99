import QtQuick 2.6
import QtQuick.Templates 2.15 as T

T.SwipeDelegate {
    id: control

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             Math.max(contentItem.implicitHeight, indicator ? indicator.implicitHeight : 0)
                             + topPadding + bottomPadding)
    baselineOffset: contentItem.y + contentItem.baselineOffset

    padding: 12
    spacing: 12

    contentItem: Text {
        leftPadding: control.mirrored ? (control.indicator ? control.indicator.width : 0) + control.spacing : 0
        rightPadding: !control.mirrored ? (control.indicator ? control.indicator.width : 0) + control.spacing : 0

        text: control.text
        font.family: "Liberation Sans"
        font.weight: control.font.weight
        color: control.enabled ? "#26282a" : "#bdbebf"
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: control.text

        Behavior on x {
            enabled: !control.down
            NumberAnimation { easing.type: Easing.InOutCubic; duration: 400 }
        }
    }

    background: Rectangle {
        color: control.visualFocus ? (control.down ? "#cce0ff" : "#e5efff")
                                   : (control.down ? "#bdbebf" : "#ffffff")

        Behavior on x {
            enabled: !control.down
            NumberAnimation { easing.type: Easing.InOutCubic; duration: 400 }
        }
    }
}
