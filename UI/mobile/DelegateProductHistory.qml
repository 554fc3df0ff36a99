import QtQuick 2.2
import "."
import "Shared.js" as Shared

// One product's part in a stock history entry: its fields and its count
// before and after the change.
Rectangle {
    id: root

    property var roleList
    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    function role(name) {
        return rowModel ? rowModel[name] : undefined
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(content.implicitHeight, imagewrapper.height, quantities.height) + appstyle.padm + 1
    color: mouse.pressed ? Style.rowOnColor : "white"

    Component.onCompleted: {
        console.log("Starting resources")
        console.log(JSON.stringify(roleList))
        Shared.buildFields(content, fieldComponent, roleList, rowModel, ["imagesmall"])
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
        source: root.role("imagesmall") || ""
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
        Text {
            objectName: "wastext"
            width: 100
            horizontalAlignment: Text.AlignRight
            color: "grey"
            text: "Was: " + root.role("old_quantity")
        }
        Text {
            objectName: "nowtext"
            width: 100
            horizontalAlignment: Text.AlignRight
            text: "Now: " + root.role("new_quantity")
        }
        Text {
            objectName: "changetext"
            width: 100
            horizontalAlignment: Text.AlignRight
            color: Shared.varianceColour(root.role("variance"))
            text: "Change: " + root.role("variance")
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
