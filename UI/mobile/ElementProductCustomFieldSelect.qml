import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// A product's value of one custom field: typed text with the field's
// values as suggestions, or one of an image field's values.
Rectangle {
    id: root

    property alias productfield_id: valuesmodel.productfield_id
    property string title: ""
    property string type: "text"
    property string productfieldvalue_id: ""
    property string value: ""
    property string icon: ""
    property string existingvalue: ""

    width: 300
    height: type === "text" ? textcol.implicitHeight : imagecol.implicitHeight
    border.width: 1
    border.color: "lightgrey"
    state: "HIDEOPTIONS"

    ProductCustomFieldValuesModel { id: valuesmodel }

    Column {
        id: textcol
        objectName: "textcol"
        width: parent.width
        visible: root.type === "text"

        Rectangle {
            width: parent.width
            height: 30
            border.width: 1
            border.color: "grey"
            TextInput {
                id: currenttextvalue
                objectName: "currenttextvalue"
                width: parent.width * 0.9
                height: parent.height
                x: 5
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                text: root.value
                onTextChanged: {
                    root.value = text
                    if (root.existingvalue !== text) {
                        root.state = "SHOWOPTIONS"
                        valuesmodel.search(text)
                        if (valuesmodel.count() < 1)
                            root.state = "HIDEOPTIONS"
                    } else {
                        root.state = "HIDEOPTIONS"
                    }
                }
            }
            Item {
                anchors.left: currenttextvalue.right
                anchors.right: parent.right
                height: parent.height
                Rectangle { width: 1; height: parent.height; color: "grey" }
                Text { anchors.centerIn: parent; text: "\u25BC" }
                MouseArea {
                    objectName: "textdropbutton"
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
            visible: root.state === "SHOWOPTIONS"
            clip: true
            model: valuesmodel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Rectangle {
                width: root.width
                height: 30
                Rectangle { width: parent.width; height: 1; color: "lightgrey" }
                Text { x: 10; height: 30; verticalAlignment: Text.AlignVCenter; text: model.value }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.existingvalue = model.value
                        currenttextvalue.text = model.value
                        root.state = "HIDEOPTIONS"
                    }
                }
            }
        }
    }

    Column {
        id: imagecol
        objectName: "imagecol"
        width: parent.width
        visible: root.type === "image"

        Row {
            width: parent.width
            height: 50
            spacing: 10
            Rectangle {
                width: 100
                height: 50
                color: "grey"
                Image {
                    id: currentimagepreview
                    sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: Pictures.address(root.icon)
                }
            }
            Text {
                id: currentimagevalue
                objectName: "currentimagevalue"
                width: parent.width - 220
                height: 50
                verticalAlignment: Text.AlignVCenter
                text: root.value
                font.italic: text === "No Value Currently Selected"
            }
            Button {
                objectName: "imageselect"
                width: 100
                height: 50
                text: "Select"
                onClicked: root.state = root.state === "SHOWOPTIONS" ? "HIDEOPTIONS" : "SHOWOPTIONS"
            }
        }
        ListView {
            id: imageoptionlist
            objectName: "imageoptionlist"
            width: parent.width
            height: Math.min(contentHeight, 250)
            visible: root.state === "SHOWOPTIONS"
            clip: true
            model: valuesmodel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Rectangle {
                width: root.width
                height: 50
                Rectangle { width: parent.width; height: 1; color: "lightgrey" }
                Rectangle {
                    width: 100
                    height: 50
                    color: "grey"
                    Image { sourceSize: Qt.size(Math.max(1, width), Math.max(1, height)); anchors.fill: parent; fillMode: Image.PreserveAspectFit; source: Pictures.address(model.icon) }
                }
                Text {
                    x: 110
                    width: root.width - 110
                    height: 50
                    verticalAlignment: Text.AlignVCenter
                    text: model.value
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        currentimagevalue.text = model.value
                        currentimagepreview.source = model.icon
                        root.productfieldvalue_id = "" + model.productfieldvalue_id
                        root.state = "HIDEOPTIONS"
                    }
                }
            }
        }
    }
}
