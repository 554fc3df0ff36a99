import QtQuick 2.2
import "."

Rectangle {
    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977
    color: "white"

    ListView {
        objectName: "reportkinds"
        anchors.fill: parent
        clip: true
        model: ReportsModel {}
        delegate: ReportsDelegate {
            titletext: model.title
            onClicked: if (typeof approot !== "undefined") approot.loadSection(model.page)
        }
    }
}
