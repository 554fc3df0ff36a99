import QtQuick 2.0
import "."

Rectangle {
    objectName: "OfflineMode"
    width: appstyle.width
    height: appstyle.height

    Text {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: buttons.implicitHeight
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.RichText
        text: "No internet connection found!<br /><br />Would you like to continue in Offline Mode?<br /><br /><i>Updates will not be synchronised with the web server until a connection becomes available.</i>"
    }
    BottomMenu {
        id: buttons
        BottomMenuButton {
            objectName: "yesbutton"
            text: "Yes"
            onClicked: approot.loadSection("PageHomeScreen.qml")
        }
        BottomMenuButton {
            objectName: "nobutton"
            text: "No"
            onClicked: Qt.quit()
        }
    }
}
