import QtQuick 2.7
import QtQuick.Controls 2.2

// A text field of a handheld form, 10 pixels in from both sides.
TextField {
    x: 10
    width: parent ? parent.width - 20 : 0
}
