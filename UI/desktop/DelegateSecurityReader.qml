import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1

// One reader of the security settings: in use, antenna power and ports.
Rectangle {
    id: block
    property var device: null
    property string devicename: ""
    property string serialnumber: ""
    readonly property bool listedmodel: devicename === "VEROR S1" || devicename === "Ravel Reader"
    readonly property bool inuse: usereader.checked

    width: 500
    height: readervals.height + 10
    border.width: 1
    border.color: "grey"

    Column {
        id: readervals
        x: 5
        y: 5
        spacing: 3
        CheckBox {
            id: usereader
            objectName: "usereader"
            text: block.devicename + " (" + block.serialnumber + ")"
            checked: block.device ? block.device.displaymodeactive : false
            onClicked: if (block.device) block.device.displaymodeactive = checked
        }
        Text { text: "Antenna Power:"; visible: block.inuse }
        Row {
            spacing: 10
            visible: block.inuse
            Row {
                spacing: 10
                visible: block.device ? block.device.globalpower : false
                DelegateSecuritySlider {
                    objectName: "commonpower"
                    minimumValue: 0
                    maximumValue: 100
                    stepSize: 10
                    tickmarksEnabled: true
                    value: block.device ? block.device.powerpercent : 0
                    onUserChanged: if (block.device) block.device.powerpercent = value
                }
                Text { text: (block.device ? block.device.powerpercent : 0) + "%" }
                Item { width: 10; height: 10 }
            }
            CheckBox {
                objectName: "globalpower"
                text: "All antennas use same power"
                visible: block.listedmodel
                checked: block.device ? block.device.globalpower : false
                onClicked: if (block.device) block.device.globalpower = checked
            }
        }
        Text { text: "Antenna Ports:"; visible: block.inuse && block.listedmodel }
        GridLayout {
            visible: block.inuse && block.listedmodel
            columns: block.device && block.device.globalpower ? 4 : 1
            Repeater {
                model: 4
                Row {
                    spacing: 10
                    CheckBox {
                        objectName: "antenna" + (index + 1)
                        text: "Antenna " + (index + 1)
                        Component.onCompleted: checked = block.device ? block.device.getAntenna(index + 1) : false
                        onClicked: if (block.device) block.device.setAntenna(index + 1, checked)
                    }
                    DelegateSecuritySlider {
                        id: portpower
                        objectName: "antpower" + (index + 1)
                        visible: block.device ? !block.device.globalpower : false
                        minimumValue: 0
                        maximumValue: 100
                        stepSize: 10
                        tickmarksEnabled: true
                        Component.onCompleted: value = block.device ? block.device.getAntPower(index + 1) : 100
                        onUserChanged: if (block.device) block.device.setAntPower(index + 1, value)
                    }
                    Text {
                        visible: block.device ? !block.device.globalpower : false
                        text: portpower.value + "%"
                    }
                }
            }
        }
    }
}
