import QtQuick 2.0
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import "."

StatusBar {
    id: status

    readonly property bool readerConnected: reader.connected !== 0

    style: StatusBarStyle {
        padding { left: 15; right: 15; top: 3; bottom: 3 }
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 16
            color: Style.primaryColor
        }
    }

    Item {
        width: status.width - 30
        implicitWidth: 200
        implicitHeight: 22

        Row {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 5
            Rectangle {
                objectName: "readerdot"
                height: parent.height * 0.8
                width: height
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: status.readerConnected ? "green" : "red"
            }
            Text {
                objectName: "readertext"
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: status.readerConnected ? "Reader Connected (" + reader.batteryLevel + "%)" : "No Reader Found"
            }
        }

        Row {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 5
            Text {
                objectName: "debugtext"
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: "Debug Mode"
                visible: appsettings.debugmode
                MouseArea {
                    objectName: "debugmouse"
                    anchors.fill: parent
                    onClicked: reader.scan()
                }
            }
            Item { width: 20; height: 10 }
            Text {
                objectName: "onlinetext"
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: appsettings.isOnline ? "Online" : "Offline"
            }
            Rectangle {
                objectName: "onlinedot"
                height: parent.height * 0.8
                width: height
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: appsettings.isOnline ? "green" : "red"
            }
        }
    }
}
