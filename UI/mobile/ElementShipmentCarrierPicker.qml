import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// A carrier's name, typed or taken from the carriers shipments already name.
Rectangle {
    id: root
    property string carrier: ""
    property string existingvalue: ""

    width: 300
    height: textcol.implicitHeight
    border.width: 1
    border.color: "lightgrey"
    state: "HIDEOPTIONS"
    states: [
        State { name: "HIDEOPTIONS" },
        State { name: "SHOWOPTIONS" }
    ]

    ShipmentCarrierModel {
        id: valuesmodel
        objectName: "valuesmodel"
    }

    function textChanged(text) {
        carrier = text
        if (text !== existingvalue) {
            state = "SHOWOPTIONS"
            valuesmodel.search(text)
            if (valuesmodel.count() < 1)
                state = "HIDEOPTIONS"
        } else {
            state = "HIDEOPTIONS"
        }
    }

    Column {
        id: textcol
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        Rectangle {
            width: root.width
            height: 30
            border.width: 1
            border.color: "grey"
            TextInput {
                id: currenttextvalue
                objectName: "currenttextvalue"
                x: 5
                width: parent.width * 0.9
                height: parent.height
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                text: root.carrier
                onTextChanged: root.textChanged(text)
            }
            Item {
                anchors.left: currenttextvalue.right
                anchors.right: parent.right
                height: parent.height
                Rectangle { width: 1; height: parent.height; color: "grey" }
                Text { anchors.centerIn: parent; text: "\u25BC" }
                MouseArea {
                    objectName: "dropdown"
                    anchors.fill: parent
                    onClicked: {
                        if (root.state === "SHOWOPTIONS") {
                            root.state = "HIDEOPTIONS"
                        } else {
                            valuesmodel.search("")
                            root.state = "SHOWOPTIONS"
                        }
                    }
                }
            }
        }
        ListView {
            id: textoptionlist
            objectName: "textoptionlist"
            width: parent.width
            height: Math.min(contentHeight, 270)
            clip: true
            visible: root.state === "SHOWOPTIONS"
            model: valuesmodel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Item {
                width: root.width
                height: 30
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    text: carrier
                }
                Rectangle { width: parent.width; height: 1; color: "lightgrey" }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.existingvalue = carrier
                        currenttextvalue.text = carrier
                        root.state = "HIDEOPTIONS"
                    }
                }
            }
        }
    }
}
