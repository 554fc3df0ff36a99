import QtQuick 2.6
import QtQuick.Templates 2.15 as T

T.TabButton {
    id: control

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             contentItem.implicitHeight + topPadding + bottomPadding)
    baselineOffset: contentItem.y + contentItem.baselineOffset

    padding: 6

    contentItem: Text {
        text: control.text
        font.family: "Liberation Sans"
        opacity: control.enabled ? 1 : 0.3
        color: control.checked ? (control.down ? "#26282a" : "#353637") : "#ffffff"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 40
        color: control.down ? (control.checked ? "#e4e4e4" : "#585a5c")
                            : (control.checked ? "transparent" : "#353637")
    }
}
