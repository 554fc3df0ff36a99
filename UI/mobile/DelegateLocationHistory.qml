import QtQuick 2.2
import "."
import "Shared.js" as Shared

// One entry of a location's stock history.
Rectangle {
    id: root
    signal clicked()

    function role(name) {
        if (typeof model === "undefined" || !model)
            return ""
        var v = model[name]
        return v === undefined || v === null ? "" : v
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: col.implicitHeight + appstyle.padm + 1
    color: mouse.pressed ? Style.rowOnColor : "white"

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }

    Column {
        id: col
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "datetext"
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize
            text: "Date: " + root.role("created")
        }
        Text {
            objectName: "actiontext"
            width: parent.width
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            wrapMode: Text.WordWrap
            text: "Action: " + root.role("cause")
        }
        Text {
            objectName: "totaltext"
            width: parent.width
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            wrapMode: Text.WordWrap
            text: "Total Stock: " + root.role("old_quantity") + " -> " + root.role("new_quantity")
        }
        Text {
            objectName: "variancetext"
            width: parent.width
            font.italic: true
            font.pixelSize: appstyle.fontpixelsize * 0.8
            wrapMode: Text.WordWrap
            color: Shared.varianceColour(root.role("variance"))
            text: "Variance: " + root.role("variance")
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Style.primaryColor
    }
}
