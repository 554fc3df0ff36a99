import QtQuick 2.6

// Without a control the indicator shows its resting, unchecked look.
Rectangle {
    id: indicator

    property Item control

    implicitWidth: 28
    implicitHeight: 28
    radius: width / 2

    color: control && control.down ? (control.visualFocus ? "#cce0ff" : "#f6f6f6")
                                   : (control && control.visualFocus ? "#f0f6ff" : "#ffffff")
    border.width: control && control.visualFocus ? 2 : 1
    border.color: control && control.visualFocus ? "#0066ff"
                : control && control.down ? "#808080"
                : "#909090"

    Rectangle {
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 20
        height: 20
        radius: width / 2
        color: control && control.down ? "#26282a" : "#353637"
        visible: !!control && control.checked
    }
}
