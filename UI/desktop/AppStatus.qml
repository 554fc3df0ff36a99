import QtQuick 2.0
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import com.merovant.ravel 1.0
import "."

StatusBar {
    id: status

    readonly property bool readerConnected: typeof reader !== "undefined" && reader.connected !== 0

    style: StatusBarStyle {
        padding { left: 8; right: 8; top: 3; bottom: 3 }
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 16
            color: Style.primaryColor
        }
    }

    // The time of the last sync is stored in UTC ("yyyy-MM-dd HH:mm:ss");
    // it is shown in local time.
    function syncText(text) {
        var m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(text || "")
        var d = m ? new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]),
                                      Number(m[4]), Number(m[5]), Number(m[6]))) : null
        if (!d || text === "0000-00-00 00:00:00" || isNaN(d.getTime()))
            return qsTr("Last Sync: never")
        return qsTr("Last Sync: ") + d.toLocaleString(Qt.locale(), Locale.LongFormat)
    }

    Item {
        width: status.width - 16
        implicitWidth: 200
        implicitHeight: 22

        Row {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 5
            Rectangle {
                height: parent.height * 0.8
                width: height
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: status.readerConnected ? "green" : "red"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: status.readerConnected ? qsTr("Reader Connected") : qsTr("No Reader Found")
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 20
            visible: appsettings.loggedIn
            Text {
                objectName: "lastsync"
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: status.syncText(appsettings.lastSynced)
            }
        }

        Row {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 5
            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: appsettings.offlineMode ? qsTr("Offline Mode") : (appsettings.isOnline ? qsTr("Online") : qsTr("Offline"))
            }
            Rectangle {
                height: parent.height * 0.8
                width: height
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: appsettings.offlineMode ? "grey" : (appsettings.isOnline ? "green" : "red")
            }
        }
    }
}
