import QtQuick 2.7
import QtQuick.Controls 2.2

// The product list fields tab; its editor is not part of this build.
Pane {
    padding: 0
    function refresh() {}
    Text {
        objectName: "notice"
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "#555"
        text: qsTr("This section is not part of this build of Ravel.")
    }
}
