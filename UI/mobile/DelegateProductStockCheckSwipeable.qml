import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A stock-check product row with its counts as text in a coloured box:
// found, expected and missing.
Item {
    id: root

    property int found: 0
    property var roleList

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property var expected: rowModel ? rowModel.expected : undefined
    readonly property var missing: rowModel ? rowModel.missing : undefined

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(contentcol, fieldComponent, roleList, rowModel, ["imagesmall", "quantity"])
    }

    implicitHeight: Math.max(contentcol.implicitHeight, imagewrapper.height, quantities.height)
    height: implicitHeight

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
        id: contentcol
        objectName: "contentcol"
        x: imagewrapper.width + appstyle.pads
        width: root.width - (imagewrapper.width + quantities.width + 2 * appstyle.pads)
        anchors.verticalCenter: parent.verticalCenter
    }

    Rectangle {
        id: quantities
        objectName: "quantities"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(imagewrapper.width * 3 / 4, counts.width + appstyle.pads)
        height: counts.height + appstyle.pads
        color: Shared.countColour(root.found, root.expected)
        Column {
            id: counts
            spacing: 5
            anchors.right: parent.right
            anchors.rightMargin: appstyle.pads
            anchors.verticalCenter: parent.verticalCenter
            Text { objectName: "foundtext"; anchors.right: parent.right; text: "F: " + root.found }
            Text { objectName: "expectedtext"; anchors.right: parent.right; color: "grey"; text: "E: " + root.expected }
            Text { objectName: "missingtext"; anchors.right: parent.right; color: "grey"; text: "M: " + root.missing }
        }
    }
}
