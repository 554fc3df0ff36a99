import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The device's location and name, as the first-time setup and the change of
// location show them. The location changes only when the user picks one.
Item {
    id: root

    property string pagetitle: ""
    property bool showBack: false
    // moving this device needs the right to write locations
    readonly property bool mayWrite: appsettings.secureAccess("permissions/locations", "write")
    property alias locations: locationsmodel
    // set when a save was refused for want of a device name
    property bool namemissing: false

    signal save()
    signal back()

    function indexFor(location_id) {
        if (location_id === 0)
            return -1
        var row = locationsmodel.indexOf(location_id)
        return locationsmodel.location_id(row) === location_id ? row : -1
    }

    // The combo box picks its first row by itself whenever its model is
    // set; it always goes back to the device's own location (or none).
    function showLocation() {
        var wanted = indexFor(appsettings.location_id)
        if (locationcombo.currentIndex !== wanted)
            locationcombo.currentIndex = wanted
    }

    Component.onCompleted: Qt.callLater(showLocation)

    Connections {
        target: appsettings
        function onLocation_idChanged() { root.showLocation() }
    }

    LocationsModel {
        id: locationsmodel
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            color: Style.primaryColor
            height: headerrow.height + 10

            RowLayout {
                id: headerrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: root.pagetitle; color: Style.primaryTextColor }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "savebutton"
                    text: "Save and Continue"
                    enabled: root.mayWrite
                    onClicked: {
                        if (!root.mayWrite)
                            return
                        root.namemissing = appsettings.device_title.trim() === ""
                        if (!root.namemissing)
                            root.save()
                    }
                }
                Button {
                    objectName: "backbutton"
                    visible: root.showBack
                    text: "Back"
                    onClicked: root.back()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10

            Item {
                width: parent.width - 20
                height: parent.height
                anchors.left: parent.left
                anchors.top: parent.top

                GridLayout {
                    id: grid
                    columns: 2
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10

                    Text { text: "Device Location:" }
                    ComboBox {
                        id: locationcombo
                        objectName: "locationcombo"
                        Layout.fillWidth: true
                        model: locationsmodel
                        textRole: "title"
                        enabled: root.mayWrite
                        onActivated: appsettings.location_id = locationsmodel.location_id(index)
                        onCurrentIndexChanged: {
                            if (currentIndex !== root.indexFor(appsettings.location_id))
                                Qt.callLater(root.showLocation)
                        }
                    }
                    Text { text: "Device Name:" }
                    TextField {
                        objectName: "devicename"
                        Layout.fillWidth: true
                        text: appsettings.device_title
                        onTextChanged: appsettings.device_title = text
                    }
                    Item { width: 1; height: 1; visible: root.namemissing }
                    Text {
                        objectName: "namemissing"
                        visible: root.namemissing
                        Layout.fillWidth: true
                        color: "red"
                        wrapMode: Text.WordWrap
                        text: qsTr("Please enter a name for this device.")
                    }
                    Item { width: 1; height: 1; visible: !root.mayWrite }
                    Text {
                        objectName: "norights"
                        visible: !root.mayWrite
                        Layout.fillWidth: true
                        color: "red"
                        wrapMode: Text.WordWrap
                        text: qsTr("Only a user who may change locations can set the location of this device. Please ask a manager to log in.")
                    }
                }
            }
        }
    }
}
