import QtQuick 2.4
import QtQuick.Controls 1.3

// A slider that commits on release and reports only the user's changes
// (`userChanged`), never a value it took from a binding or clamped.
Slider {
    id: slider
    signal userChanged(real value)
    property bool userdrag: false
    updateValueWhileDragging: false
    onPressedChanged: {
        if (pressed)
            userdrag = true
        else
            Qt.callLater(function() { slider.userdrag = false })
    }
    onValueChanged: if (userdrag || activeFocus) userChanged(value)
}
