import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1

// Polling settings of every connected reader: one block per row of the
// controller's reader table. Every change goes straight to the reader,
// which stores it at once.
Column {
    spacing: 5

    Text { text: "Readers:" }

    Repeater {
        model: typeof reader !== "undefined" && reader ? reader.readertable : null

        delegate: Rectangle {
            id: block
            objectName: "readerblock_" + model.serialnumber

            readonly property string address: model.connectionaddress
            readonly property string rowname: model.devicename
            readonly property bool used: usereader.checked
            readonly property bool stix: rowname === "STIX"
            readonly property bool global: rdr() ? rdr().globalpower : true

            // The reader of this row as the controller holds it now.
            function rdr() { return reader.reader(address) }

            // Set while a control takes a value from the reader, so that a
            // value the control cannot show exactly (a power between two
            // steps) is not written back.
            property bool following: false

            function follow() {
                var r = rdr()
                following = true
                usereader.checked = r ? r.displaymodeactive : false
                powerslider.value = r ? r.powerpercent : 0
                globalbox.checked = r ? r.globalpower : true
                lowbutton.checked = r ? r.sensitivity === 0 : false
                nominalbutton.checked = r ? r.sensitivity === 50 : false
                highbutton.checked = r ? r.sensitivity === 100 : false
                if (r && r.sensitivity !== 0 && r.sensitivity !== 50 && r.sensitivity !== 100)
                    sensitiveGroup.current = null
                roundsslider.value = r ? r.rounds : 0
                following = false
            }

            width: 500
            height: readervals.height + 10
            border.width: 1
            border.color: "grey"

            Component.onCompleted: follow()

            Connections {
                target: block.rdr()
                ignoreUnknownSignals: true
                function onDisplaymodeactiveChanged() { block.follow() }
                function onPowerpercentChanged() { block.follow() }
                function onGlobalpowerChanged() { block.follow() }
                function onSensitivityChanged() { block.follow() }
                function onRoundsChanged() { block.follow() }
            }

            ExclusiveGroup { id: sensitiveGroup }

            Column {
                id: readervals
                x: 5
                y: 5
                spacing: 3

                CheckBox {
                    id: usereader
                    objectName: "usereader"
                    text: model.devicename + " (" + model.serialnumber + ")"
                    onCheckedChanged: {
                        var r = block.rdr()
                        if (!block.following && r)
                            r.displaymodeactive = checked
                    }
                }

                Text {
                    text: "Antenna Power:"
                    visible: block.used
                }

                Row {
                    spacing: 5
                    visible: block.used
                    Slider {
                        id: powerslider
                        objectName: "powerslider"
                        visible: block.global
                        minimumValue: 0
                        maximumValue: 100
                        stepSize: 10
                        tickmarksEnabled: true
                        updateValueWhileDragging: false
                        onValueChanged: {
                            var r = block.rdr()
                            if (!block.following && r)
                                r.powerpercent = value
                        }
                    }
                    Text {
                        objectName: "powertext"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: block.global
                        text: (block.rdr() ? block.rdr().powerpercent : 0) + "%"
                    }
                    Item {
                        width: 10
                        height: 10
                        visible: block.global
                    }
                    CheckBox {
                        id: globalbox
                        objectName: "globalpower"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !block.stix
                        text: "All antennas use same power"
                        onCheckedChanged: {
                            var r = block.rdr()
                            if (!block.following && r)
                                r.globalpower = checked
                        }
                    }
                }

                Text {
                    text: "Antenna Ports:"
                    visible: block.used && !block.stix
                }

                GridLayout {
                    objectName: "antennagrid"
                    visible: block.used && !block.stix
                    columns: block.global ? 4 : 1
                    columnSpacing: 10
                    rowSpacing: 3

                    Repeater {
                        model: 16
                        delegate: Row {
                            id: antennarow
                            readonly property int antenna: index + 1
                            // the antenna's values are taken once: a reader
                            // signals no change of them
                            property bool ready: false
                            objectName: "antennarow" + antenna
                            spacing: 5
                            visible: antenna <= 4 || (block.rdr() !== null && block.rdr().devicename === "AR52")

                            Component.onCompleted: {
                                var r = block.rdr()
                                antennabox.checked = r ? r.getAntenna(antenna) : false
                                antennaslider.value = r ? r.getAntPower(antenna) : 100
                                ready = true
                            }

                            CheckBox {
                                id: antennabox
                                objectName: "antenna" + antennarow.antenna
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Antenna " + antennarow.antenna
                                onCheckedChanged: {
                                    var r = block.rdr()
                                    if (antennarow.ready && r)
                                        r.setAntenna(antennarow.antenna, checked)
                                }
                            }
                            Slider {
                                id: antennaslider
                                objectName: "antpower" + antennarow.antenna
                                visible: !block.global
                                minimumValue: 0
                                maximumValue: 100
                                stepSize: 10
                                tickmarksEnabled: true
                                updateValueWhileDragging: false
                                onValueChanged: {
                                    var r = block.rdr()
                                    if (antennarow.ready && r)
                                        r.setAntPower(antennarow.antenna, value)
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !block.global
                                text: antennaslider.value + "%"
                            }
                        }
                    }
                }

                Text { text: "Sensitivity:" }

                Row {
                    spacing: 10
                    RadioButton {
                        id: lowbutton
                        objectName: "sensitivitylow"
                        text: "Low"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            var r = block.rdr()
                            if (checked && !block.following && r)
                                r.sensitivity = 0
                        }
                    }
                    RadioButton {
                        id: nominalbutton
                        objectName: "sensitivitynominal"
                        text: "Nominal"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            var r = block.rdr()
                            if (checked && !block.following && r)
                                r.sensitivity = 50
                        }
                    }
                    RadioButton {
                        id: highbutton
                        objectName: "sensitivityhigh"
                        text: "High"
                        exclusiveGroup: sensitiveGroup
                        onCheckedChanged: {
                            var r = block.rdr()
                            if (checked && !block.following && r)
                                r.sensitivity = 100
                        }
                    }
                }

                Text { text: "Rounds:" }

                Row {
                    spacing: 5
                    Slider {
                        id: roundsslider
                        objectName: "roundsslider"
                        minimumValue: 0
                        maximumValue: 10
                        stepSize: 1
                        tickmarksEnabled: true
                        updateValueWhileDragging: false
                        onValueChanged: {
                            var r = block.rdr()
                            if (!block.following && r)
                                r.rounds = value
                        }
                    }
                    Text {
                        objectName: "roundstext"
                        anchors.verticalCenter: parent.verticalCenter
                        text: roundsslider.value
                    }
                }
            }
        }
    }
}
