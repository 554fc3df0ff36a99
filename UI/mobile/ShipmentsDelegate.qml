import QtQuick 2.7
import "."

// One shipment of the goods lists; the mark tells that this location has
// to act on it.
Item {
    id: root
    property alias titletext: texttitle.text
    property alias locationtext: locationitem.text
    property alias fromdatetext: fromdateitem.text
    property alias todatetext: todateitem.text
    signal clicked()

    readonly property var row: typeof model !== "undefined" ? model : null
    readonly property int here: typeof appsettings !== "undefined" ? appsettings.location_id : 0
    readonly property bool warning: {
        if (!row)
            return false
        var status = Number(row.shipmentstatus_id)
        if (row.sender === here && (status === 1 || status === 2))
            return true
        return row.recipient === here && (status === 3 || status === 4)
    }

    width: parent ? parent.width : 0
    height: gridcontent.implicitHeight + 2 * appstyle.padm

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Column {
        id: gridcontent
        spacing: 2
        width: root.width - 2 * appstyle.padm
        anchors.centerIn: parent
        Text { id: texttitle; objectName: "texttitle"; width: parent.width; elide: Text.ElideRight }
        Text { id: locationitem; objectName: "locationitem"; width: parent.width; elide: Text.ElideRight }
        Text { id: fromdateitem; font.italic: true; width: parent.width }
        Text { id: todateitem; font.italic: true; width: parent.width }
        Text { objectName: "productsline"; text: "Products: " + (root.row ? root.row.totalproducts : 0) }
        Text { objectName: "statusline"; text: "Status: " + (root.row ? root.row.shipmentstatus : "") }
    }

    Rectangle {
        objectName: "warningmark"
        width: 24
        height: 24
        radius: 12
        color: "#8a6d3b"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: appstyle.padm
        visible: root.warning
        Text {
            anchors.centerIn: parent
            text: "!"
            color: "white"
            font.pixelSize: 18
        }
    }

    Rectangle {
        height: 1
        color: Style.primaryColor
        y: root.height
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: appstyle.padm
        anchors.rightMargin: appstyle.padm
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
