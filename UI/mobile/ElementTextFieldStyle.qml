import QtQuick 2.2
import QtQuick.Controls.Styles 1.2

TextFieldStyle {
    property bool error: false
    textColor: "black"
    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 24
        radius: 2
        border.width: 1
        border.color: error ? "red" : "#333"
    }
}
