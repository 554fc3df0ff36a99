import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// The new-location editor of the shipment form's location picker: type,
// name, address and contact; starts on "SUPPLIER".
LocationModel {
    id: root
    type: "SUPPLIER"

    Flickable {
        anchors.fill: parent
        contentHeight: col.implicitHeight
        clip: true
        ColumnLayout {
            id: col
            width: parent.width
            spacing: 5
            Label {
                text: root.location_id === 0 ? "Add New Location" : "Edit Location"
                font.bold: true
            }
            RowLayout {
                RadioButton {
                    objectName: "typestore"
                    text: "STORE"
                    checked: root.type === "STORE"
                    onClicked: root.type = "STORE"
                }
                RadioButton {
                    objectName: "typesupplier"
                    text: "SUPPLIER"
                    checked: root.type !== "STORE"
                    onClicked: root.type = "SUPPLIER"
                }
            }
            Label { text: "Name" }
            TextField {
                objectName: "locationname"
                Layout.fillWidth: true
                text: root.title
                onTextChanged: if (text !== root.title) root.title = text
            }
            Repeater {
                model: [
                    { label: "Address 1", prop: "address1" }, { label: "Address 2", prop: "address2" },
                    { label: "City", prop: "city" }, { label: "County", prop: "county" },
                    { label: "Postcode", prop: "postcode" }
                ]
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { text: modelData.label }
                    TextField {
                        objectName: "location_" + modelData.prop
                        Layout.fillWidth: true
                        text: root.address[modelData.prop]
                        onTextChanged: if (text !== root.address[modelData.prop]) root.address[modelData.prop] = text
                    }
                }
            }
            Repeater {
                model: [
                    { label: "Contact Name", prop: "contactName" }, { label: "Contact Email", prop: "contactEmail" },
                    { label: "Contact Phone", prop: "contactPhone" }
                ]
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { text: modelData.label }
                    TextField {
                        objectName: "location_" + modelData.prop
                        Layout.fillWidth: true
                        text: root[modelData.prop]
                        onTextChanged: if (text !== root[modelData.prop]) root[modelData.prop] = text
                    }
                }
            }
        }
    }
}
