import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    title: qsTr("Ravel")

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Ravel %1").arg(appsettings.currentversion)
            font.pixelSize: 28
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Server: %1").arg(appsettings.ravelurl)
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: appsettings.username.length > 0 ? qsTr("User: %1").arg(appsettings.username)
                                                  : qsTr("No user signed in")
        }
    }
}
