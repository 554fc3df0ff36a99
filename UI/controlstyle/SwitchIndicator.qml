import QtQuick 2.6

// Without a control the indicator shows its resting, unchecked look.
Item {
    id: indicator

    property Item control

    implicitWidth: 56
    implicitHeight: 28

    Rectangle {
        x: 0
        y: parent.height / 2 - height / 2
        width: 56
        height: 16
        radius: 8
        opacity: control && !control.enabled ? 0.3 : 1
        color: control && control.checked ? (control.visualFocus ? "#0066ff" : "#353637") : "#e0e0e0"
        border.color: "#0066ff"
        border.width: control && control.visualFocus ? 2 : 0
    }

    Rectangle {
        x: Math.max(0, Math.min(parent.width - width,
                                (control ? control.visualPosition : 0) * parent.width - (width / 2)))
        y: (parent.height - height) / 2
        width: 28
        height: 28
        radius: 16
        color: control && !control.enabled ? "#fdfdfd"
             : control && control.down ? (control.visualFocus ? "#cce0ff" : "#f6f6f6")
             : (control && control.visualFocus ? "#f0f6ff" : "#ffffff")
        border.width: control && control.visualFocus ? 2 : 1
        border.color: control && !control.enabled ? "#d6d6d6"
                    : control && control.visualFocus ? "#0066ff"
                    : control && control.down ? "#808080"
                    : "#909090"

        Behavior on x {
            enabled: !control || !control.down
            SmoothedAnimation { velocity: 200 }
        }
    }
}
