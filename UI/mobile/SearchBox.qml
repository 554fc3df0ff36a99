import QtQuick 2.0
import "."

FocusScope {
    id: focusScope
    property alias defaultText: typeSomething.text

    width: 250
    height: approot.rowheight

    BorderImage {
        source: "qrc:/images/lineedit-bg.png"
        width: parent.width
        height: parent.height
        border { left: 4; top: 4; right: 4; bottom: 4 }
    }
    BorderImage {
        source: "qrc:/images/lineedit-bg-focus.png"
        width: parent.width
        height: parent.height
        border { left: 4; top: 4; right: 4; bottom: 4 }
        visible: parent.activeFocus ? true : false
    }
    Text {
        id: typeSomething
        anchors.fill: parent
        anchors.leftMargin: 8
        verticalAlignment: Text.AlignVCenter
        text: "Type something..."
        color: "gray"
        font.italic: true
        font.pixelSize: approot.fontpixelsize
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            focusScope.focus = true
            textInput.openSoftwareInputPanel()
        }
    }
    TextInput {
        id: textInput
        objectName: "textInput"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: clear.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        selectByMouse: true
        font.pixelSize: approot.fontpixelsize
    }
    Image {
        id: clear
        objectName: "clear"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/images/clear.png"
        height: parent.height - 16
        width: height
        opacity: 0
        MouseArea {
            anchors.fill: parent
            onClicked: {
                textInput.text = ""
                focusScope.focus = true
                textInput.openSoftwareInputPanel()
            }
        }
    }
    states: State {
        name: "hasText"
        when: textInput.text !== ""
        PropertyChanges { target: typeSomething; opacity: 0 }
        PropertyChanges { target: clear; opacity: 1 }
    }
    transitions: [
        Transition {
            from: ""
            to: "hasText"
            NumberAnimation { exclude: typeSomething; properties: "opacity" }
        },
        Transition {
            from: "hasText"
            to: ""
            NumberAnimation { properties: "opacity" }
        }
    ]
}
