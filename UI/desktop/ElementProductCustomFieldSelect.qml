import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One product's value of one custom field: typed or picked for a text
// field, picked with its picture for an image or video field.
Rectangle {
    id: root
    property string title: ""
    property string type: "text"
    property string productfieldvalue_id: ""
    property string value: ""
    property string icon: ""
    property alias productfield_id: valuesmodel.productfield_id
    // Set while a pick writes the id, which then needs no look-up.
    property bool picking: false
    // Set while the text of a value chosen from outside is put in the box:
    // the choice stays the value's id, not its text.
    property bool showing: false

    width: 300
    height: state === "SHOWOPTIONS" ? 300 : (type === "text" ? 30 : 50)
    border.width: 1
    border.color: "lightgrey"
    state: "HIDEOPTIONS"

    function refresh() {
        valuesmodel.reset()
    }

    function toggle() {
        state = state === "SHOWOPTIONS" ? "HIDEOPTIONS" : "SHOWOPTIONS"
    }

    function pickText(text) {
        currenttextvalue.text = text
        state = "HIDEOPTIONS"
    }

    function pickPicture(value, icon, id) {
        currentimagevalue.text = value
        currentimagepreview.source = type === "image" ? icon : ""
        picking = true
        productfieldvalue_id = id
        picking = false
        state = "HIDEOPTIONS"
    }

    // An id set from outside (the value editor after a save) shows that
    // value's text and picture.
    onProductfieldvalue_idChanged: {
        if (picking)
            return
        var id = Number(productfieldvalue_id)
        if (!(id > 0))
            return
        shownvalue.load(id)
        if (shownvalue.productfieldvalue_id !== id)
            return
        if (type === "text") {
            showing = true
            currenttextvalue.text = shownvalue.value
            showing = false
        } else {
            currentimagevalue.text = shownvalue.value
            currentimagepreview.source = type === "image" ? shownvalue.icon : ""
        }
    }

    ProductCustomFieldValuesModel {
        id: valuesmodel
        objectName: "valuesmodel"
    }

    // Reads the value whose id was set from outside.
    ProductCustomFieldValueModel {
        id: shownvalue
    }

    // text layout
    Column {
        objectName: "textlayout"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.type === "text"

        Item {
            width: parent.width
            height: 30
            TextField {
                id: currenttextvalue
                objectName: "currenttextvalue"
                anchors.fill: parent
                anchors.rightMargin: 29
                horizontalAlignment: TextInput.AlignLeft
                style: ElementTextFieldStyle {}
                text: root.value
                onTextChanged: {
                    if (!root.showing)
                        root.value = text
                }
            }
            Rectangle {
                objectName: "texttoggle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                width: height
                border.width: 1
                border.color: "#333"
                Text {
                    anchors.centerIn: parent
                    text: "\u25BC"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.toggle()
                }
            }
        }

        ListView {
            id: textoptionlist
            objectName: "textoptionlist"
            width: parent.width
            height: 270
            clip: true
            visible: root.state === "SHOWOPTIONS"
            model: valuesmodel
            delegate: Item {
                width: root.width
                height: 30
                Rectangle {
                    width: parent.width
                    height: 1
                    color: "lightgrey"
                }
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: value
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.pickText(value)
                }
            }
        }
    }

    // picture layout
    Column {
        objectName: "picturelayout"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.type === "image" || root.type === "video"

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
                    objectName: "currentimagepreview"
                    sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: Pictures.address(root.type === "image" ? root.icon : "")
                }
            }
            Text {
                id: currentimagevalue
                objectName: "currentimagevalue"
                width: parent.width - 220
                height: 50
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: root.value
                font.italic: text === "No Value Currently Selected"
            }
            Button {
                objectName: "selectbutton"
                text: "Select"
                width: 100
                height: 50
                onClicked: root.toggle()
            }
        }

        ListView {
            id: imageoptionlist
            objectName: "imageoptionlist"
            width: parent.width
            height: 250
            clip: true
            visible: root.state === "SHOWOPTIONS"
            model: valuesmodel
            delegate: Item {
                width: root.width
                height: 50
                Row {
                    anchors.fill: parent
                    spacing: 10
                    Rectangle {
                        width: 100
                        height: 50
                        color: "grey"
                        Image {
                            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            source: Pictures.address(root.type === "image" && icon ? icon : "")
                        }
                    }
                    Text {
                        width: root.width - 110
                        height: 50
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: value
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: "lightgrey"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.pickPicture(value, icon, String(productfieldvalue_id))
                }
            }
        }
    }
}
