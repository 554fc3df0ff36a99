import QtQuick 2.2
import QtQuick.Controls.Styles 1.2

ButtonStyle {
    id: styleroot
    property string size: "medium"

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 25
        radius: styleroot.size === "large" ? 10 : 5
        border.color: "#112238"
        border.width: control.activeFocus ? 2 : 1
        gradient: Gradient {
            GradientStop { position: 0; color: control.pressed ? "#344459" : "#6a798c" }
            GradientStop { position: 1; color: control.pressed ? "#203249" : "#4a5c72" }
        }
    }
    label: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: styleroot.size === "large" ? appstyle.rowheight : 30
        baselineOffset: row.y + text.y + text.baselineOffset
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 2
            Text {
                id: text
                anchors.verticalCenter: parent.verticalCenter
                renderType: Text.NativeRendering
                text: control.text
                color: "white"
                font.pixelSize: styleroot.size === "large" ? appstyle.fontpixelsize : 20
            }
        }
    }
}
