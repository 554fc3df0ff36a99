import QtQuick 2.2
import "."

// Stands in for a handheld section that this build does not include; the
// header's back button leaves it.
Rectangle {
    id: root
    property string pagetitle: ""

    function refresh() {}

    width: approot.width
    height: approot.height
    color: "white"

    Column {
        anchors.centerIn: parent
        spacing: 12
        width: parent.width - 40
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: appstyle.fontpixelsize
            font.bold: true
            color: Style.primaryColor
            wrapMode: Text.WordWrap
            text: root.pagetitle
        }
        Text {
            objectName: "notice"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "#555"
            text: qsTr("This section is not part of this build of Ravel.")
        }
    }
}
