import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1

// Settings page of the TSL 1128 handheld reader: fixed information only,
// nothing here is read from or sent to a reader.
ScrollView {
    id: root
    anchors.fill: parent
    implicitWidth: 800
    implicitHeight: 600

    Item {
        id: content
        width: root.width - 20
        height: Math.max(leftcol.height, rightcol.height) + 30

        Column {
            id: leftcol
            x: 10
            y: 10
            width: 300
            spacing: 10

            Rectangle {
                width: 300
                height: root.height / 2
                border.width: 1
                border.color: "grey"
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/images/reader_tsl1128.png"
                }
            }

            Grid {
                columns: 2
                columnSpacing: 10
                rowSpacing: 5
                Text { text: "Device Name:" }
                Text { text: "1128 Bluetooth ® UHF RFID Reader" }
                Text { text: "Device S/N:" }
                Text { text: "1128-EU-001403" }
            }
        }

        GridLayout {
            id: rightcol
            columns: 2
            y: 10
            x: leftcol.x + leftcol.width + 10
            width: content.width - leftcol.width - 40

            Text { text: "Region:" }
            ComboBox {
                objectName: "region"
                Layout.fillWidth: true
                model: ["Europe", "North-America"]
            }

            Text { text: "TX Power:" }
            ComboBox {
                Layout.fillWidth: true
                model: ["500 mW"]
            }

            Text { text: "Battery Status:" }
            Row {
                spacing: 10
                Item {
                    width: 75
                    height: 100
                    Image {
                        anchors.fill: parent
                        source: "qrc:/images/battery_full.png"
                    }
                    Item {
                        width: parent.width
                        height: parent.height * 0.33
                        clip: true
                        Image {
                            width: 75
                            height: 100
                            source: "qrc:/images/battery_empty.png"
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "67%"
                }
            }
        }
    }
}
