import QtQuick 2.0

Item {
    id: root
    property variant mod
    property alias text: combotext.text

    Rectangle {
        id: combo
        width: root.width
        height: root.height
        color: "lightgrey"
        radius: 3
        border.color: "grey"
        Text {
            id: combotext
            objectName: "combotext"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: ""
        }
        Rectangle {
            color: "grey"
            radius: 3
            width: combo.width / 4
            height: combo.height
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                objectName: "combobutton"
                anchors.fill: parent
                onClicked: {
                    if (content.model === emptymod) {
                        root.z = 1
                        content.model = root.mod
                    } else {
                        root.z = 0
                        content.model = emptymod
                    }
                }
            }
        }
    }
    ListView {
        id: content
        objectName: "content"
        anchors.top: combo.bottom
        anchors.left: combo.left
        anchors.right: combo.right
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        height: count > 0 ? contentHeight : 0
        ListModel { id: emptymod }
        model: emptymod
        delegate: Rectangle {
            id: option
            width: content.width
            height: 20
            color: optionmouse.containsMouse ? "gold" : "lightgrey"
            Text { anchors.centerIn: parent; text: modelData }
            MouseArea {
                id: optionmouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    root.z = 0
                    combotext.text = modelData
                    content.model = emptymod
                }
            }
        }
    }
}
