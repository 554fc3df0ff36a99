import QtQuick 2.2
import "."

// One sale of the handheld sales list; a cancelled sale is struck through.
Rectangle {
    id: root
    signal clicked()

    readonly property bool cancelled: typeof model !== "undefined" && model.status != 0

    width: parent ? parent.width : 0
    height: col.height + appstyle.padm + 1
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
            objectName: "saledate"
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize
            font.strikeout: root.cancelled
            text: "Sale Date: " + (typeof model !== "undefined" ? model.saledate : "")
        }
        Text {
            objectName: "customer"
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize * 0.8
            font.italic: true
            font.strikeout: root.cancelled
            wrapMode: Text.WordWrap
            text: "Customer: " + (typeof model !== "undefined" ? model.customer : "")
        }
        Text {
            objectName: "products"
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize * 0.8
            font.italic: true
            font.strikeout: root.cancelled
            wrapMode: Text.WordWrap
            text: "Products: " + (typeof model !== "undefined" ? model.totalproducts : "")
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }
}
