import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A section caption of the filter drawer, with an optional button.
Label {
    property alias buttontext: captionbutton.text
    property bool buttonvisible: false
    signal buttonClicked()
    Layout.fillWidth: true
    width: parent ? parent.width : 0
    padding: 10
    font.bold: true
    font.pixelSize: 10
    color: Style.primaryTextColor
    background: Rectangle { color: Style.primaryColor }
    Button {
        id: captionbutton
        visible: parent.buttonvisible
        font.pixelSize: 10
        height: parent.height - 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        onClicked: parent.buttonClicked()
    }
}
