import QtQuick 2.7
import QtQuick.Layouts 1.3
import "."

// The stages of a multi-step form: the current one in orange, finished
// ones greyed and checked off.
ColumnLayout {
    id: root
    property var model
    property int currentIndex: 0

    FontLoader { id: awesome; source: "qrc:/UI/fonts/fontawesome-webfont.ttf" }

    Repeater {
        objectName: "stages"
        model: root.model
        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                objectName: "circle"
                width: 24
                height: width
                radius: width / 2
                color: root.currentIndex == index ? "orange" : "lightgrey"
                Text {
                    anchors.centerIn: parent
                    text: index + 1
                    color: "white"
                    font.pixelSize: parent.height * 0.8
                }
            }
            Text {
                objectName: "stagename"
                Layout.fillWidth: true
                text: modelData
                color: root.currentIndex > index ? "grey" : "black"
            }
            Text {
                objectName: "stagecheck"
                text: "\uf058"
                font.family: awesome.name
                font.pixelSize: 24
                color: "green"
                visible: root.currentIndex > index
            }
        }
    }
}
