import QtQuick 2.7
import "."

// One stock check of the list: when it started, what it counted, its status.
Rectangle {
    id: root
    property alias createddatetext: createdtext.text
    property alias modetext: modeline.text
    property alias statustext: statusline.text
    readonly property int status: typeof model !== "undefined" && model.status !== undefined ? model.status : 0
    signal clicked()

    color: mouse.pressed ? Style.rowOnColor : "white"
    height: textcol.height + appstyle.padm + 1

    FontLoader { id: webFont; source: "qrc:/UI/fonts/fontawesome-webfont.ttf" }

    Column {
        id: textcol
        width: root.width * 0.6
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        Text { id: createdtext; width: parent.width; wrapMode: Text.WordWrap; font.bold: true }
        Text { id: modeline; width: parent.width; wrapMode: Text.WordWrap }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: appstyle.pads
        Text {
            id: statusline
            width: root.width * 0.4
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.WordWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "statusicon"
            font.family: webFont.name
            font.pixelSize: appstyle.textfieldheight
            color: root.status > 6 ? "green" : "grey"
            text: root.status > 6 ? "\uf058" : "\uf28b"
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
