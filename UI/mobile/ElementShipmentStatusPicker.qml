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
    Behavior on height { NumberAnimation { } }

    Rectangle {
        id: selectedbox
        width: root.width
        height: currentshipmentstatus.implicitHeight + 20
        border.color: "black"
        border.width: 2
        Text {
            id: currentshipmentstatus
            objectName: "currentshipmentstatus"
            anchors.fill: parent
            anchors.leftMargin: 5
            verticalAlignment: Text.AlignVCenter
            text: root.title
        }
        Rectangle {
            height: selectedbox.height
            width: height
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            border.color: "black"
            border.width: 2
            Text { anchors.centerIn: parent; text: "\u25BC" }
            MouseArea {
                objectName: "dropbutton"
                anchors.fill: parent
                onClicked: {
                    if (!dropdownoptions.visible) {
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
        objectName: "dropdownoptions"
        anchors.top: selectedbox.bottom
        width: root.width
        color: "#eeeeee"
        border.color: "lightgrey"
        border.width: 2
        clip: true
        visible: false
        height: droplist.contentHeight < 5 * selectedbox.height ? droplist.contentHeight : 5 * selectedbox.height
        ListView {
            id: droplist
            objectName: "droplist"
            anchors.fill: parent
            focus: true
            model: ShipmentStatusesModel { id: shipmentstatusesmodel }
            delegate: DelegatePickerOption {
                highlight: root.shipmentstatus_id == model.shipmentstatus_id
                onClicked: {
                    root.shipmentstatus_id = model.shipmentstatus_id
                    root.title = model.title
                    droplist.currentIndex = index
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                }
            }
        }
    }

    Component.onCompleted: {
        droplist.currentIndex = 0
        var first = shipmentstatusesmodel.shipmentstatus_id(0)
        console.log("droplist.model.record(0): " + first)
        if (first !== undefined) {
            root.shipmentstatus_id = first
            root.title = shipmentstatusesmodel.title(0)
        }
    }
}
