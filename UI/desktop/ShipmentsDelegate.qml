import QtQuick 2.2
import "."

// A shipment card: reference, location and the two dates.
Item {
    id: root
    property alias titletext: texttitle.text
    property alias locationtext: locationitem.text
    property alias fromdatetext: fromdateitem.text
    property alias todatetext: todateitem.text
    signal clicked()

    width: parent ? parent.width : 0
    height: gridcontent.height + 40

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Column {
        id: gridcontent
        spacing: 2
        width: parent.width - 40
        anchors.centerIn: parent
        Text { id: texttitle; font.pixelSize: appstyle.fontpixelsize }
        Text { id: locationitem; font.pixelSize: appstyle.fontpixelsize }
        Text { id: fromdateitem; font.italic: true; font.pixelSize: appstyle.fontpixelsize * 0.6 }
        Text { id: todateitem; font.italic: true; font.pixelSize: appstyle.fontpixelsize * 0.6 }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        height: 1
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
