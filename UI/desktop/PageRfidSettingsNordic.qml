import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import QtQuick.Controls 2.0 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0

// Settings of one Nordic ID reader: picture, name and serial number, RX
// sensitivity, inventory rounds and antennas, and a raw data test.
Item {
    id: root
    anchors.fill: parent

    property string port: ""

    // The reader held under `port`; null when there is none (a guarded
    // property, so it also becomes null when the reader goes away).
    property QtObject device: null
    readonly property string devicename: device ? device.devicename : ""
    readonly property bool polling: device !== null && device.state === RavelVeror.Polling

    // Set while the controls take their values from the reader.
    property bool following: false

    function lookUp() {
        device = (typeof reader !== "undefined" && reader) ? reader.reader(port) : null
        follow()
    }

    function follow() {
        following = true
        var s = device ? device.sensitivity : -1
        lowbutton.checked = s === 0
        nominalbutton.checked = s === 50
        highbutton.checked = s === 100
        if (s !== 0 && s !== 50 && s !== 100)
            sensitiveGroup.current = null
        roundsslider.value = device ? device.rounds : 0
        for (var i = 0; i < antennaboxes.count; ++i) {
            var box = antennaboxes.itemAt(i)
            if (box)
                box.checked = device ? device.getAntenna(i + 1) : false
        }
        following = false
    }

    function picture(name) {
        if (name === "STIX")
            return "qrc:/images/reader_stix.png"
        if (name === "VEROR S1")
            return "qrc:/images/reader_veror.png"
        if (name === "AR52")
            return "qrc:/images/reader_ar52.png"
        return "qrc:/images/reader_merovant.png"
    }

    onPortChanged: lookUp()
    onDeviceChanged: follow()
    Component.onCompleted: lookUp()

    Connections {
        target: root.device
        ignoreUnknownSignals: true
        function onSensitivityChanged() { root.follow() }
        function onRoundsChanged() { root.follow() }
    }

    ExclusiveGroup { id: sensitiveGroup }

    ScrollView {
        anchors.fill: parent

        Item {
            id: content
            width: root.width - 20
            height: Math.max(leftcol.implicitHeight, midcol.implicitHeight) + 30

            ColumnLayout {
                id: leftcol
                width: 300
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 10

                Rectangle {
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: root.height / 2
                    border.width: 1
                    border.color: "grey"
                    Image {
                        objectName: "devicepicture"
                        anchors.fill: parent
                        anchors.margins: 1
                        fillMode: Image.PreserveAspectFit
                        source: root.picture(root.devicename)
                    }
                }

                GridLayout {
                    columns: 2
                    Layout.fillWidth: true
                    Text { text: "Device Name:" }
                    Text {
                        objectName: "devicename"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: root.devicename
                    }
                    Text { text: "Device S/N:" }
                    Text {
                        objectName: "serialnumber"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: root.device ? root.device.serialnumber : ""
                    }
                    Item { width: 1; height: 1 }
                    Button {
                        objectName: "testdevice"
                        text: "Test Device"
                        onClicked: testerpopup.open()
                    }
                }
            }

            GridLayout {
                id: midcol
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                anchors.top: parent.top
                anchors.left: leftcol.right
                anchors.right: parent.right
                anchors.margins: 10

                Text {
                    Layout.alignment: Qt.AlignTop
                    text: "RX Sensitivity:"
                }
                Column {
                    spacing: 3
                    RadioButton {
                        id: lowbutton
                        objectName: "sensitivitylow"
                        text: "Low"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            if (checked && !root.following && root.device)
                                root.device.sensitivity = 0
                        }
                    }
                    RadioButton {
                        id: nominalbutton
                        objectName: "sensitivitynominal"
                        text: "Nominal"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            if (checked && !root.following && root.device)
                                root.device.sensitivity = 50
                        }
                    }
                    RadioButton {
                        id: highbutton
                        objectName: "sensitivityhigh"
                        text: "High"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            if (checked && !root.following && root.device)
                                root.device.sensitivity = 100
                        }
                    }
                }

                Text { text: "Rounds:" }
                RowLayout {
                    Layout.fillWidth: true
                    Slider {
                        id: roundsslider
                        objectName: "roundsslider"
                        Layout.preferredWidth: 200
                        Layout.maximumWidth: 200
                        Layout.minimumWidth: 80
                        Layout.fillWidth: true
                        minimumValue: 0
                        maximumValue: 10
                        stepSize: 1
                        tickmarksEnabled: true
                        updateValueWhileDragging: false
                        onValueChanged: {
                            if (!root.following && root.device)
                                root.device.rounds = value
                        }
                    }
                    Text {
                        objectName: "roundstext"
                        text: roundsslider.value
                    }
                }

                Text {
                    Layout.alignment: Qt.AlignTop
                    text: "Antennas:"
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 3
                    Repeater {
                        id: antennaboxes
                        model: 16
                        delegate: CheckBox {
                            readonly property int antenna: index + 1
                            objectName: "antenna" + antenna
                            text: "Antenna " + antenna
                            visible: antenna === 1
                                     || (antenna <= 4 && root.devicename !== "STIX")
                                     || root.devicename === "AR52"
                            onCheckedChanged: {
                                if (!root.following && root.device)
                                    root.device.setAntenna(antenna, checked)
                            }
                        }
                        onItemAdded: {
                            root.following = true
                            item.checked = root.device ? root.device.getAntenna(index + 1) : false
                            root.following = false
                        }
                    }
                }
            }
        }
    }

    QQC2.Popup {
        id: testerpopup
        objectName: "testerpopup"
        x: 20
        y: 20
        width: root.width - 40
        height: root.height - 40

        ColumnLayout {
            id: rightcol
            anchors.fill: parent
            anchors.margins: 10

            Text {
                text: "Raw Data Testing"
                font.bold: true
            }
            RowLayout {
                Button {
                    objectName: "scanonce"
                    text: "Scan Once"
                    onClicked: {
                        if (root.device)
                            root.device.scan()
                    }
                }
                Button {
                    objectName: "scantoggle"
                    text: root.polling ? "Stop Scanning" : "Scan Continuously"
                    onClicked: {
                        if (!root.device)
                            return
                        console.log("reader.reader(root.port).state=" + root.device.state)
                        if (root.device.state === RavelVeror.Polling)
                            root.device.pollEnd()
                        else
                            root.device.pollStart()
                    }
                }
                Button {
                    objectName: "testclose"
                    text: "Close"
                    onClicked: {
                        if (root.device && root.device.state === RavelVeror.Polling)
                            root.device.pollEnd()
                        testerpopup.close()
                    }
                }
            }
            ListView {
                objectName: "epclist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 300
                clip: true
                model: root.device ? root.device.epcs : []
                delegate: Text { text: modelData }
            }
        }
    }
}
