import QtQuick 2.0
import com.merovant.ravel 1.0

// Picks one planogram area of a location: the box shows the chosen area's
// title and searches the areas as the user types; "▼" lists them all.
Item {
    id: root

    property int area_id: 0
    property string title: ""
    property alias location_id: areasmodel.location_id

    width: 100
    height: selectedbox.height
    Behavior on height { NumberAnimation {} }

    AreaModel {
        id: comparison
        objectName: "comparison"
        area_id: root.area_id
        onTitleChanged: currentarea.text = title !== "" ? title : " - Please Select An Area - "
    }

    AreasModel { id: areasmodel; objectName: "areasmodel" }

    Rectangle {
        id: selectedbox
        width: root.width
        height: currentarea.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentarea
            objectName: "areainput"
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: dropbutton.width
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            clip: true
            text: root.title
            onTextChanged: {
                root.title = text
                console.log("comparison.area_id: '" + comparison.area_id + "' root.area_id: '" + root.area_id + "'")
                console.log("comparison.title: '" + comparison.title + "' root.title: '" + root.title + "'")
                if (comparison.area_id === root.area_id && comparison.title !== root.title) {
                    root.area_id = 0
                    areasmodel.search(text)
                    root.height = selectedbox.height + dropdownoptions.height
                    dropdownoptions.visible = true
                    if (areasmodel.count() < 1) {
                        root.height = selectedbox.height + 20
                        dropdownoptions.visible = false
                    }
                } else {
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                }
            }
            onFocusChanged: {
                if (!focus) {
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                }
            }
        }

        Rectangle {
            id: dropbutton
            objectName: "areadropdown"
            height: parent.height
            width: height
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            border.width: 2
            border.color: "black"
            Text { anchors.centerIn: parent; text: "▼" }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (!dropdownoptions.visible) {
                        areasmodel.search("")
                        root.height = selectedbox.height + dropdownoptions.height
                        dropdownoptions.visible = true
                    } else {
                        root.height = selectedbox.height
                        dropdownoptions.visible = false
                    }
                }
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        objectName: "areaoptions"
        visible: false
        width: root.width
        anchors.top: selectedbox.bottom
        height: droplist.contentHeight < 5 * selectedbox.height ? droplist.contentHeight : 5 * selectedbox.height
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        clip: true

        ListView {
            id: droplist
            anchors.fill: parent
            focus: true
            model: areasmodel
            delegate: DelegatePickerOption {
                highlight: model.area_id === root.area_id
                onClicked: {
                    root.area_id = model.area_id
                    droplist.currentIndex = index
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                }
            }
        }
    }
}
