import QtQuick 2.7
import QtQuick.Controls 1.2
import "."

Rectangle {
    id: root
    property alias message: messagetext.text

    anchors.fill: parent
    visible: message !== ""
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
            font.pixelSize: appstyle.fontpixelsize
        }
        Row {
            spacing: 20
            anchors.horizontalCenter: parent.horizontalCenter
            Button {
                text: qsTr("OK")
                width: root.width * 0.3
                height: appstyle.rowheight
                onClicked: root.message = ""
            }
        }
    }
}
