import QtQuick 2.7
import "."

// A location that could supply wanted products: its name and address and
// how many of the wanted units it holds.
Rectangle {
    id: root
    property alias colour: quantities.color
    signal clicked()

    readonly property var row: typeof model !== "undefined" ? model : null
    function role(name) {
        var v = row ? row[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(col.implicitHeight, quantities.height) + appstyle.padm + 1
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
        Text { objectName: "locationtitle"; text: root.role("title"); font.pixelSize: appstyle.fontpixelsize }
        Repeater {
            model: ["address1", "address2", "city", "county", "country", "postcode"]
            Text {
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
        id: quantities
        objectName: "badge"
        width: 0.2 * approot.width
        height: width
        radius: width / 2
        color: "orange"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Column {
            anchors.centerIn: parent
            spacing: 5
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 5
                Text { objectName: "matches"; text: root.role("locationmatches") }
                Text { text: "/" }
                Text { objectName: "desired"; text: root.role("desiredtotal") }
            }
            Text {
                objectName: "availability"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "(" + root.role("availability") + ")"
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }
}
