import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

Rectangle {
    id: root
    property alias question: questiontext.text
    property bool saveoption: false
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
        }
        Row {
            spacing: root.saveoption ? 5 : 20
            anchors.horizontalCenter: parent.horizontalCenter
            Button {
                objectName: "confirmyes"
                text: "Yes"
                width: root.width * 0.25
                height: appstyle.rowheight
                onClicked: root.confirmed()
            }
            Button {
                objectName: "confirmno"
                text: "No"
                width: root.width * 0.25
                height: appstyle.rowheight
                onClicked: {
                    root.cancelled()
                    root.visible = false
                }
            }
            Button {
                objectName: "confirmcancel"
                text: "Cancel"
                visible: root.saveoption
                width: root.width * 0.25
                height: appstyle.rowheight
                onClicked: root.visible = false
            }
        }
    }
}
