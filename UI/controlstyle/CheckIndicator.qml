import QtQuick 2.6
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15

// Without a control the indicator shows its resting, unchecked look.
Rectangle {
    id: indicator

    property Item control

    implicitWidth: 28
    implicitHeight: 28

    color: control && !control.enabled ? "#353637"
         : control && control.down ? (control.visualFocus ? "#cce0ff" : "#f6f6f6")
         : "#ffffff"
    border.width: control && control.visualFocus ? 2 : 1
    border.color: control && !control.enabled ? "transparent"
                : control && control.visualFocus ? "#0066ff"
                : control && control.down ? "#808080"
                : "#909090"

    // Qt's own check mark tinted in the mark colour (Qt 5.15 has no
    // "image://default/" provider; ColorImage took its place).
    ColorImage {
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        source: "qrc:/qt-project.org/imports/QtQuick/Controls.2/images/check.png"
        color: control && control.visualFocus ? "#0066ff" : "#353637"
        visible: !!control && control.checkState === Qt.Checked
    }

    Rectangle {
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 16
        height: 3
        color: control && control.visualFocus ? "#0066ff" : "#353637"
        visible: !!control && control.checkState === Qt.PartiallyChecked
    }
}
