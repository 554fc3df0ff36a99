import QtQuick 2.2
import QtQuick.Controls 1.2
import com.merovant.ravel 1.0
import "."

// Picks one manufacturer in use, or keeps a typed title that matches none.
Item {
    id: root
    property int manufacturer_id: 0
    property string title: ""

    width: 100
    height: selectedbox.height

    Behavior on height {
        NumberAnimation {}
    }

    function setValue(newtitle) {
        manufacturer_id = 0
        title = newtitle
        currentmanufacturer.text = newtitle
        dropdownoptions.visible = false
    }

    function toggleList() {
        if (!dropdownoptions.visible) {
            manufacturersmodel.search("")
            root.height = selectedbox.height + dropdownoptions.height
            dropdownoptions.visible = true
        } else {
            root.height = selectedbox.height
            dropdownoptions.visible = false
        }
    }

    function pick(index, id) {
        manufacturer_id = id
        droplist.currentIndex = index
        root.height = selectedbox.height
        dropdownoptions.visible = false
    }

    ManufacturerModel {
        id: comparison
        manufacturer_id: root.manufacturer_id
        onTitleChanged: {
            if (title !== "")
                currentmanufacturer.text = title
        }
    }

    ManufacturersModel {
        id: manufacturersmodel
        objectName: "listmodel"
    }

    Rectangle {
        id: selectedbox
        objectName: "selectedbox"
        width: root.width
        height: currentmanufacturer.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentmanufacturer
            objectName: "input"
            anchors.left: parent.left
            anchors.right: dropbutton.left
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            selectByMouse: true
            text: root.title
            onTextChanged: {
                root.title = text
                console.log("comparison.manufacturer_id: '" + comparison.manufacturer_id + "' root.manufacturer_id: '" + root.manufacturer_id + "'")
                console.log("comparison.title: '" + comparison.title + "' root.title: '" + root.title + "'")
                if (comparison.manufacturer_id === root.manufacturer_id && comparison.title !== root.title) {
                    root.manufacturer_id = 0
                    dropdownoptions.visible = true
                    manufacturersmodel.search(text)
                    if (manufacturersmodel.count() < 1)
                        dropdownoptions.visible = false
                } else {
                    dropdownoptions.visible = false
                }
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    dropdownoptions.visible = false
            }
        }

        Rectangle {
            id: dropbutton
            objectName: "dropbutton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            width: height
            color: "transparent"
            border.width: 2
            border.color: "black"
            Text {
                anchors.centerIn: parent
                text: "\u25BC"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.toggleList()
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        anchors.top: selectedbox.bottom
        width: root.width
        height: droplist.contentHeight < selectedbox.height * 5 ? droplist.contentHeight : selectedbox.height * 5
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
            model: manufacturersmodel
            delegate: DelegatePickerOption {
                onClicked: root.pick(index, manufacturer_id)
            }
        }
    }
}
