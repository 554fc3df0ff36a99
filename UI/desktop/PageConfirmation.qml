import QtQuick 2.7
import QtQuick.Controls 1.2
import "."

Rectangle {
    id: root
    property alias question: questiontext.text
    signal confirmed()
    signal cancelled()

    anchors.fill: parent
    visible: false
    gradient: Gradient {
        GradientStop { position: 0; color: Style.gradientStartColor }
        GradientStop { position: 1; color: Style.gradientEndColor }
    }

    Column {
        spacing: 20
        anchors.centerIn: parent
        Text {
            id: questiontext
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
                text: qsTr("Yes")
                width: root.width * 0.3
                height: appstyle.rowheight
                onClicked: root.confirmed()
            }
            Button {
                text: qsTr("No")
                width: root.width * 0.3
                height: appstyle.rowheight
                onClicked: {
                    root.cancelled()
                    root.visible = false
                }
            }
        }
    }
}
