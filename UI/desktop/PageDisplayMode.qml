import QtQuick 2.2
import QtQuick.Controls 1.3
import "."

ElementNotInThisBuild {
    id: root
    pagetitle: "Display Mode"

    function stopVideos() {}

    Button {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        text: qsTr("Leave Display Mode")
        onClicked: {
            if (appsettings.startedindisplaymode)
                Qt.quit()
            else
                displaymode.close()
        }
    }
}
