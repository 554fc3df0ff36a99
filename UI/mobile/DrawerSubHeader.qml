import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A sub-header of the filter drawer, with an optional button.
ItemDelegate {
    property alias buttontext: subbutton.text
    property bool buttonvisible: false
    signal buttonClicked()
    Layout.fillWidth: true
    width: parent ? parent.width : 0
    font.bold: true
    font.pixelSize: 10
    background: Rectangle { color: "#89a7c2" }
    Button {
        id: subbutton
        visible: parent.buttonvisible
        font.pixelSize: 10
        height: parent.height - 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        onClicked: parent.buttonClicked()
    }
}
