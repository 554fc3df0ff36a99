import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "."

// Stands in for a section that this build does not include.
Rectangle {
    id: root
    property string pagetitle: ""

    function refresh() {}

    width: 1280
    height: 720
    color: "white"

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        color: Style.primaryColor
        height: headerrow.height + 10
        RowLayout {
            id: headerrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: root.pagetitle; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        width: Math.min(parent.width - 40, 560)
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
