import QtQuick 2.0
import "."

// The older list of reports; a row opens its page through the main window.
Rectangle {
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    ListView {
        objectName: "reportlist"
        anchors.fill: parent
        clip: true
        model: ReportsModel {}
        delegate: ReportsDelegate {
            objectName: "reportrow" + index
            titletext: title
            onClicked: approot.loadSection(page)
        }
    }
}
