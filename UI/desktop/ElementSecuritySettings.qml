import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtMultimedia 5.4
import "."

// The security feed's settings: trigger mode and time-outs, readers in use
// with antenna power and ports, and the camera. Each control stores its
// value only when the user changes it.
Rectangle {
    id: settingspopup
    property var camera: null
    readonly property var dm: reader.displaymode
    readonly property var stats: reader.livestats

    anchors.fill: parent
    z: 11
    visible: false
    color: Qt.rgba(1, 1, 1, 0.5)

    function save() {
        reader.saveSettings()
        console.log("Readers Saved")
        stats.onpickup = dm.trigger !== "In Range"
        stats.reset()
        console.log("livestats reset")
        reader.logging = true
        console.log("logging=true")
        stats.threshold = dm.delayrange + 5000
        console.log("livestats.threshold")
        stats.minmissing = dm.delaypickup
        console.log("livestats minmissing")
        stats.maxmissing = dm.pickuplost * 1000
        console.log("about to show")
        settingspopup.visible = false
        reader.pollStart()
    }

    function cancel() {
        settingspopup.visible = false
        reader.pollStart()
    }

    function cameraIndex() {
        var found = -1
        var cameras = QtMultimedia.availableCameras
        for (var i = 0; i < cameras.length; ++i)
            if (cameras[i].deviceId === dm.camera_deviceId)
                found = i
        return found
    }

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 40
        color: "white"
        border.width: 1
        border.color: "grey"
        ScrollView {
            anchors.fill: parent
            Item {
                width: settingfields.width + 40
                height: settingfields.height + 40
                Row {
                    id: settingfields
                    x: 20
                    y: 20
                    spacing: 20
                    height: Math.max(col1.height, col2.height)
                    Column {
                        id: col1
                        spacing: 20
                        RowLayout {
                            Button {
                                objectName: "savesettings"
                                text: "Save"
                                onClicked: settingspopup.save()
                            }
                            Button {
                                objectName: "cancelsettings"
                                text: "Cancel"
                                onClicked: settingspopup.cancel()
                            }
                        }
                        Grid {
                            columns: 2
                            spacing: 10
                            Text { text: "Tag Triggering:" }
                            Row {
                                spacing: 10
                                ExclusiveGroup { id: triggermode }
                                RadioButton {
                                    objectName: "inrange"
                                    text: "In Range"
                                    exclusiveGroup: triggermode
                                    checked: dm.trigger === text
                                    onClicked: dm.trigger = text
                                }
                                RadioButton {
                                    objectName: "onpickup"
                                    text: "On Pickup"
                                    exclusiveGroup: triggermode
                                    checked: dm.trigger === text
                                    onClicked: dm.trigger = text
                                }
                            }
                            Text { text: "Time Missing Before Triggering (msec):"; visible: dm.trigger === "On Pickup" }
                            Row {
                                objectName: "delaypickuprow"
                                visible: dm.trigger === "On Pickup"
                                spacing: 10
                                DelegateSecuritySlider {
                                    objectName: "delaypickup"
                                    minimumValue: 0
                                    maximumValue: 3000
                                    stepSize: 50
                                    value: dm.delaypickup
                                    onUserChanged: dm.delaypickup = value
                                }
                                Text { text: dm.delaypickup + " msecs" }
                            }
                            Text { text: "Time Missing Before Considered Lost (sec):"; visible: dm.trigger === "On Pickup" }
                            Row {
                                objectName: "pickuplostrow"
                                visible: dm.trigger === "On Pickup"
                                spacing: 10
                                DelegateSecuritySlider {
                                    objectName: "pickuplost"
                                    minimumValue: 30
                                    maximumValue: 300
                                    stepSize: 30
                                    Component.onCompleted: value = dm.pickuplost
                                    onUserChanged: dm.pickuplost = value
                                }
                                Text { text: dm.pickuplost + " secs" }
                            }
                            Text { text: "Delay Before Removing Product (msec):"; visible: dm.trigger === "In Range" }
                            Row {
                                objectName: "delayrangerow"
                                visible: dm.trigger === "In Range"
                                spacing: 10
                                DelegateSecuritySlider {
                                    objectName: "delayrange"
                                    minimumValue: 0
                                    maximumValue: 10000
                                    stepSize: 50
                                    value: dm.delayrange
                                    onUserChanged: dm.delayrange = value
                                }
                                Text { text: dm.delayrange + " msecs" }
                            }
                        }
                        Column {
                            spacing: 5
                            Text { text: "Readers:" }
                            Repeater {
                                model: reader.readertable
                                delegate: DelegateSecurityReader {
                                    device: reader.reader(connectionaddress)
                                    devicename: model.devicename
                                    serialnumber: model.serialnumber
                                }
                            }
                        }
                        Item { width: 10; height: 50 }
                    }
                    Column {
                        id: col2
                        spacing: 20
                        Text { text: "Camera Select" }
                        ComboBox {
                            objectName: "cameraselect"
                            width: 300
                            model: QtMultimedia.availableCameras
                            textRole: "displayName"
                            currentIndex: settingspopup.cameraIndex()
                            onActivated: {
                                var id = QtMultimedia.availableCameras[index].deviceId
                                if (settingspopup.camera)
                                    settingspopup.camera.deviceId = id
                                dm.camera_deviceId = id
                            }
                        }
                    }
                }
            }
        }
    }
}
