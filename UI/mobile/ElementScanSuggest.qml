import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// Hint bar at a scanning page's foot; the first trigger change slides it away.
Rectangle {
    id: scansuggest
    property bool showscansuggest: true
    property alias message: messagearea.text

    color: "white"
    border.color: "grey"
    border.width: 1
    height: 100
    width: parent ? parent.width : 0
    y: parent ? (showscansuggest ? parent.height - 100 : parent.height) : 0
    visible: appsettings.debugmode || reader.connected !== 0

    Behavior on y {
        NumberAnimation { duration: 250; easing.type: Easing.Linear }
    }

    Connections {
        target: reader
        function onTriggerStateChanged() { scansuggest.showscansuggest = false }
    }

    FontLoader {
        id: webFont
        source: "qrc:/UI/fonts/fontawesome-webfont.ttf"
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: appstyle.pads
        Item {
            Layout.preferredWidth: 100 - 2 * appstyle.pads
            Layout.preferredHeight: 100 - 2 * appstyle.pads
            Image {
                anchors.fill: parent
                source: "qrc:/images/icon_pulltrigger.png"
                fillMode: Image.PreserveAspectFit
            }
        }
        Text {
            id: messagearea
            objectName: "messagearea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Pull trigger to perform scan in selected reader mode"
        }
    }

    Text {
        objectName: "closeglyph"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: appstyle.pads
        text: "\uf2d3"
        font.family: webFont.name
        font.pixelSize: 24
        color: Style.primaryColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.WordWrap
        MouseArea {
            objectName: "closemouse"
            anchors.fill: parent
            onClicked: scansuggest.showscansuggest = !scansuggest.showscansuggest
        }
    }
}
