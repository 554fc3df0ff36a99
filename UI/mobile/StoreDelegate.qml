import QtQuick 2.2
import "."

// One location of a list: its title and the address lines that have a value.
Rectangle {
    id: root
    signal clicked()

    function role(name) {
        if (typeof model === "undefined" || !model)
            return ""
        var v = model[name]
        return v === undefined || v === null ? "" : String(v)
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
            objectName: "title"
            width: parent.width
            text: root.role("title")
            font.pixelSize: appstyle.fontpixelsize
        }
        Repeater {
            model: ["address1", "address2", "city", "county", "country", "postcode"]
            Text {
                objectName: modelData
                width: col.width
                text: root.role(modelData)
                visible: text !== ""
                font.italic: true
                font.pixelSize: appstyle.fontpixelsize * 0.8
                wrapMode: Text.WordWrap
            }
        }
    }

    Rectangle {
        objectName: "separator"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Style.primaryColor
    }
}
