import QtQuick 2.7
import "."
import "Shared.js" as Shared

// A product's quantity before and after an edit: "Was", "Now" and the
// signed change. Without bindings it compares a stock check's expected and
// confirmed counts.
Rectangle {
    id: root

    property var roleList
    readonly property var rowModel: typeof model !== "undefined" ? model : null
    property int was: rowModel && rowModel.expected !== undefined ? Number(rowModel.expected) : 0
    property int now: rowModel && rowModel.confirmed !== undefined ? Number(rowModel.confirmed) : 0

    signal clicked()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(content.implicitHeight, imagewrapper.height, quantities.height) + appstyle.padm + 1
    color: mouse.pressed ? Style.rowOnColor : "white"

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(content, fieldComponent, roleList, rowModel,
                           ["imagesmall", "quantity", "expected", "scan1", "scan2", "confirmed", "missing",
                            "actual", "storewide"])
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }

    ProductThumbnail {
        id: imagewrapper
        rowwidth: root.width
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        source: root.rowModel && root.rowModel.imagesmall ? root.rowModel.imagesmall : ""
    }

    Component {
        id: fieldComponent
        ProductFieldText {}
    }

    Column {
        id: content
        objectName: "content"
        x: imagewrapper.width + appstyle.pads
        width: root.width - (imagewrapper.width + quantities.width + 2 * appstyle.pads)
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: quantities
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Text { objectName: "wastext"; width: 100; horizontalAlignment: Text.AlignRight; color: "grey"; text: "Was: " + root.was }
        Text { objectName: "nowtext"; width: 100; horizontalAlignment: Text.AlignRight; font.bold: true; text: "Now: " + root.now }
        Text {
            objectName: "changetext"
            width: 100
            horizontalAlignment: Text.AlignRight
            visible: root.now !== root.was
            color: root.now - root.was < 0 ? "red" : "green"
            text: "Change: " + (root.now - root.was > 0 ? "+" : "") + (root.now - root.was)
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }
}
