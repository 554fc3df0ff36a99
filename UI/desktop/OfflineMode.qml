import QtQuick 2.2
import "."

Rectangle {
    id: root
    width: appstyle.width
    height: appstyle.height
    color: "white"

    Text {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: bottommenu.implicitHeight
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.RichText
        font.pixelSize: appstyle.fontpixelsize
        text: "No internet connection found!<br /><br />Would you like to continue in Offline Mode?<br /><br /><i>Updates will not be synchronised with the web server until a connection becomes available.</i>"
    }

    BottomMenu {
        id: bottommenu
        BottomMenuButton {
            text: qsTr("Yes")
            onClicked: approot.loadSection("PageHomeScreen.qml")
        }
        BottomMenuButton {
            text: qsTr("No")
            onClicked: Qt.quit()
        }
    }
}
