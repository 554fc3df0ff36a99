import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

Rectangle {
    id: root
    property alias message: messagetext.text

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.8)
    visible: message !== ""

    onVisibleChanged: showing.restart()

    ParallelAnimation {
        id: showing
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 400 }
        NumberAnimation { target: panel; property: "scale"; from: 0.5; to: 1; duration: 500; easing.type: Easing.OutBack }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.ArrowCursor
        onClicked: {}
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: root.width - appstyle.padl
        height: root.height - appstyle.padl
        gradient: Gradient {
            GradientStop { position: 0; color: Style.gradientStartColor }
            GradientStop { position: 1; color: Style.gradientEndColor }
        }
        Column {
            spacing: 20
            anchors.centerIn: parent
            Text {
                id: messagetext
                color: "white"
                width: root.width - 40
                height: implicitHeight
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.RichText
            }
            Row {
                spacing: 20
                anchors.horizontalCenter: parent.horizontalCenter
                Button {
                    objectName: "alertok"
                    text: "OK"
                    width: root.width * 0.3
                    height: appstyle.rowheight
                    onClicked: root.message = ""
                }
            }
        }
    }
}
