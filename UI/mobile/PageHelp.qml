import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtWebView 1.1

// The help documents the Ravel server publishes, under a note that they
// need a connection.
Item {
    property string pagetitle: "Help"

    anchors.fill: parent

    ColumnLayout {
        anchors.fill: parent
        Text {
            id: helpnote
            objectName: "helpnote"
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            text: "Must be online to access help documentation"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        WebView {
            id: helpwindow
            objectName: "helpwindow"
            Layout.fillWidth: true
            Layout.fillHeight: true
            url: appsettings.ravelurl + "help/ios"
            onLoadingChanged: {
                if (loadRequest.status === WebView.LoadSucceededStatus)
                    helpnote.visible = false
                if (loadRequest.errorString !== "")
                    helpnote.text = loadRequest.errorString
            }
        }
    }
}
