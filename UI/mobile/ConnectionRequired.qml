import QtQuick 2.0
import "."

Rectangle {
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
        text: "No internet connection found!<br /><br />Initial application setup requires a connection to download the latest version of the database.<br /><br /><i>Please exit and retry once you are online.</i>"
    }
    BottomMenu {
        id: buttons
        BottomMenuButton {
            objectName: "exitbutton"
            text: "Exit"
            onClicked: Qt.quit()
        }
    }
}
