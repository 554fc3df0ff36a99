import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// A searchable drop-down that chooses one location.
Item {
    id: root
    property int location_id: 0
    property string title: ""
    readonly property alias dropdownshown: dropdownoptions.visible
    readonly property alias boxheight: selectionbox.height

    width: 100
    height: selectionbox.height

    Behavior on height { NumberAnimation { duration: 150 } }

    function openList() {
        locationsmodel.search("")
        root.height = selectionbox.height + dropdownoptions.height
        dropdownoptions.visible = true
    }

    function closeList() {
        root.height = selectionbox.height
        dropdownoptions.visible = false
    }

    function choose(row) {
        root.location_id = locationsmodel.location_id(row)
        droplist.currentIndex = row
        closeList()
    }

    LocationModel {
        id: comparison
        location_id: root.location_id
        onTitleChanged: {
            if (title !== "")
                currentlocation.text = title
        }
    }

    LocationsModel {
        id: locationsmodel
        objectName: "locationsmodel"
    }

    Rectangle {
        id: selectionbox
        width: root.width
        height: currentlocation.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentlocation
            objectName: "currentlocation"
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.right: arrowbutton.left
            anchors.verticalCenter: parent.verticalCenter
            selectByMouse: true
            clip: true
            text: root.title
            onActiveFocusChanged: if (!activeFocus) root.closeList()
            onTextChanged: {
                root.title = text
                if (comparison.location_id === root.location_id && comparison.title !== text) {
                    root.location_id = 0
                    dropdownoptions.visible = true
                    locationsmodel.search(text)
                    if (locationsmodel.count() < 1)
                        root.closeList()
                    else
                        root.height = selectionbox.height + dropdownoptions.height
                } else {
                    root.closeList()
                }
            }
        }

        Rectangle {
            id: arrowbutton
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            border.width: 2
            border.color: "black"
            color: "transparent"
            Text { anchors.centerIn: parent; text: "\u25BC" }
            MouseArea {
                anchors.fill: parent
                onClicked: dropdownoptions.visible ? root.closeList() : root.openList()
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        anchors.top: selectionbox.bottom
        width: root.width
        height: Math.min(droplist.contentHeight, selectionbox.height * 5)
        visible: false
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        clip: true

        ListView {
            id: droplist
            anchors.fill: parent
            anchors.margins: 2
            model: locationsmodel
            delegate: DelegatePickerOption {
                highlight: model.location_id === root.location_id
                onClicked: root.choose(index)
            }
        }
    }
}
