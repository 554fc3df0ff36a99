import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// A drop-down of the shipment statuses.
Item {
    id: root
    property int shipmentstatus_id: 0
    property string title: ""

    width: 100
    height: selectedbox.height
    clip: true
    Behavior on height { NumberAnimation { duration: 200 } }

    ShipmentStatusesModel {
        id: shipmentstatusesmodel
    }

    Component.onCompleted: {
        if (droplist.count === 0)
            return
        droplist.currentIndex = 0
        shipmentstatus_id = shipmentstatusesmodel.shipmentstatus_id(0)
        title = shipmentstatusesmodel.title(0)
    }

    function toggle() {
        if (dropdownoptions.visible) {
            root.height = selectedbox.height
            dropdownoptions.visible = false
        } else {
            root.height = selectedbox.height + dropdownoptions.height
            dropdownoptions.visible = true
        }
    }

    function choose(row) {
        shipmentstatus_id = shipmentstatusesmodel.shipmentstatus_id(row)
        title = shipmentstatusesmodel.title(row)
        droplist.currentIndex = row
        root.height = selectedbox.height
        dropdownoptions.visible = false
    }

    Rectangle {
        id: selectedbox
        objectName: "selectedbox"
        width: root.width
        height: currentshipmentstatus.height + 20
        border.color: "black"
        border.width: 2

        Text {
            id: currentshipmentstatus
            objectName: "currentshipmentstatus"
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
        }
        Rectangle {
            objectName: "dropbutton"
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            color: "transparent"
            border.color: "black"
            border.width: 2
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

    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        anchors.top: selectedbox.bottom
        width: root.width
        height: Math.min(droplist.contentHeight, selectedbox.height * 5)
        color: "#eeeeee"
        border.color: "lightgrey"
        border.width: 2
        clip: true
        visible: false

        ListView {
            id: droplist
            objectName: "droplist"
            anchors.fill: parent
            focus: true
            model: shipmentstatusesmodel
            delegate: DelegatePickerOption {
                highlight: shipmentstatus_id === root.shipmentstatus_id
                onClicked: root.choose(index)
            }
        }
    }
}
