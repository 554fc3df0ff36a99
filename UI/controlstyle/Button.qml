import QtQuick 2.6
import QtQuick.Templates 2.15 as T

T.Button {
    id: control

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             contentItem.implicitHeight + topPadding + bottomPadding)
    baselineOffset: contentItem.y + contentItem.baselineOffset

    padding: 6
    leftPadding: padding + 2
    rightPadding: padding + 2

    contentItem: Text {
        text: control.text
        font.family: "Liberation Sans"
        opacity: control.enabled || control.highlighted || control.checked ? 1 : 0.3
        color: control.visualFocus && !control.checked && !control.highlighted ? "#0066ff" : "#ffffff"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.WordWrap
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        radius: 5
        opacity: control.enabled ? 1 : 0.3
        visible: !control.flat || control.down || control.checked || control.highlighted
        color: control.checked || control.highlighted
               ? (control.visualFocus ? (control.down ? "#599bff" : "#0066ff")
                                      : (control.down ? "#585a5c" : "#353637"))
               : (control.visualFocus ? (control.down ? "#cce0ff" : "#f0f6ff")
                                      : (control.down ? "#222222" : "#485f73"))
        border.color: "#0066ff"
        border.width: control.visualFocus ? 2 : 0
    }
}
