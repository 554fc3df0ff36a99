import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// Scan progress over the upper half of a scanning page, shown while the
// trigger is held or found tags are processed.
Rectangle {
    id: reading
    width: parent ? parent.width : 0
    height: parent ? parent.height / 2 : 0
    anchors.top: parent ? parent.top : undefined
    color: "blue"
    gradient: Gradient {
        GradientStop { position: 0; color: Style.gradientStartColor }
        GradientStop { position: 1; color: Style.gradientEndColor }
    }
    visible: reader.triggerState || reader.isProcessing

    Column {
        id: readercol
        spacing: 10
        anchors.centerIn: parent
        Text {
            objectName: "scanheading"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            font.bold: true
            text: reader.triggerState ? "Scanning In Progress" : "Processing Found Tags"
        }
        Image {
            id: readimage
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/images/WaitNotew.png"
            NumberAnimation on rotation { from: 0; to: 360; duration: 1500; loops: Animation.Infinite }
        }
        Text {
            objectName: "scancount"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            font.bold: true
            text: "Tags Detected: " + reader.totalcurrent + (reader.totalpending > 0 ? " + " + reader.totalpending : "")
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: approot.width * 0.9
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: "* while scanning the reader also detects unwritten and deleted tags"
        }
    }
}
