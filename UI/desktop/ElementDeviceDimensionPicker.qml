import QtQuick 2.4
import "."

// A drop-down field for a screen size; any typed text is accepted too.
Item {
    id: root
    width: 100
    height: selectedbox.height
    clip: false

    property string title: "1920 × 1080"
    property string dimension: "1920 × 1080"

    Behavior on height { NumberAnimation {} }

    function toggle() {
        if (!dropdownoptions.visible) {
            root.height = selectedbox.height + dropdownoptions.height
            dropdownoptions.visible = true
        } else {
            root.height = selectedbox.height
            dropdownoptions.visible = false
        }
    }

    function pick(index) {
        root.title = listmodel.get(index).dimension
        droplist.currentIndex = index
        root.height = selectedbox.height
        dropdownoptions.visible = false
    }

    Rectangle {
        id: selectedbox
        objectName: "selectedbox"
        width: root.width
        height: currentcategory.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentcategory
            objectName: "currentcategory"
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: dropbutton.width
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            text: root.title
            onTextChanged: root.title = text
            onActiveFocusChanged: if (!activeFocus) dropdownoptions.visible = false
        }

        Rectangle {
            id: dropbutton
            objectName: "dropbutton"
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            border.width: 2
            border.color: "black"
            color: "transparent"
            Text {
                anchors.centerIn: parent
                text: "▼"
            }
            MouseArea {
                objectName: "dropbuttonarea"
                anchors.fill: parent
                onClicked: root.toggle()
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        anchors.top: selectedbox.bottom
        width: root.width
        height: Math.min(droplist.contentHeight, listmodel.count * selectedbox.height)
        visible: false
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        clip: true

        ListView {
            id: droplist
            objectName: "droplist"
            anchors.fill: parent
            focus: true
            model: ListModel {
                id: listmodel
                ListElement { dimension: "1920 × 1080" }
                ListElement { dimension: "768 × 1024" }
                ListElement { dimension: "800 × 1280" }
                ListElement { dimension: "320 × 480" }
            }
            delegate: Rectangle {
                id: option
                objectName: "option" + index
                property string title: dimension
                property bool highlight: root.title === title
                signal clicked()
                width: droplist.width
                height: optiontext.implicitHeight + 10
                color: highlight ? "lightsteelblue" : "transparent"
                onClicked: root.pick(index)
                Text {
                    id: optiontext
                    anchors.left: parent.left
                    anchors.leftMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.title
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: option.clicked()
                }
            }
        }
    }
}
