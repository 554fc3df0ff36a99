import QtQuick 2.0

Rectangle {
    id: root
    property int currentIndex: 0
    property variant model
    property string textRole: ""
    property alias currentValue: currentvalue.text

    function entryText(index) {
        if (textRole === "")
            return index
        return model && model.get ? model.get(index).text : ""
    }

    width: 100
    height: 62
    border.color: "black"
    border.width: 2

    Text {
        id: currentvalue
        objectName: "currentvalue"
        anchors.fill: parent
        anchors.leftMargin: 5
        verticalAlignment: Text.AlignVCenter
        text: root.entryText(root.currentIndex)
        MouseArea {
            anchors.fill: parent
            onClicked: dropdownoptions.visible = !dropdownoptions.visible
        }
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25BC"
    }
    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        color: "lightgrey"
        border.color: "black"
        border.width: 1
        visible: false
        clip: true
        anchors.top: root.bottom
        anchors.topMargin: 2
        anchors.left: root.left
        width: root.width
        height: width
        ListView {
            anchors.fill: parent
            model: root.model
            delegate: Rectangle {
                readonly property string entry: root.textRole === "" ? String(modelData) : String(model.text)
                width: root.width
                height: root.height
                border.color: "black"
                border.width: 1
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    verticalAlignment: Text.AlignVCenter
                    text: parent.entry
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.currentIndex = index
                        currentvalue.text = parent.entry
                        dropdownoptions.visible = false
                    }
                }
            }
        }
    }
}
