import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtWebView 1.1
import com.merovant.ravel 1.0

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
        // Where web pages are not shown, a notice in the help's place.
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: WebViews.allowed ? helpcomponent : noticecomponent
        }
        Component {
            id: helpcomponent
            WebView {
                id: helpwindow
                objectName: "helpwindow"
                url: appsettings.ravelurl + "help/ios"
                onLoadingChanged: {
                    if (loadRequest.status === WebView.LoadSucceededStatus)
                        helpnote.visible = false
                    if (loadRequest.errorString !== "")
                        helpnote.text = loadRequest.errorString
                }
            }
        }
        Component {
            id: noticecomponent
            WebViewNotice {}
        }
    }
}
