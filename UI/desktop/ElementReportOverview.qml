import QtQuick 2.7
import QtQuick.Layouts 1.3
import "."

// Stands in for the overview report section, which this build does not include.
ColumnLayout {
    id: reportmodel

    property var filter1
    property var filter2
    property bool mergechartdaterange: true

    anchors.fill: parent

    Item { Layout.fillHeight: true }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        color: Style.primaryColor
        text: "Overview"
    }
    Text {
        objectName: "notice"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "#555"
        text: qsTr("This section is not part of this build of Ravel.")
    }
    Item { Layout.fillHeight: true }
}
