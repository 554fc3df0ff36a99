import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A stock-check product row: thumbnail, the chosen fields and a ring of how
// far the count reached the expected quantity. It only shows.
Item {
    id: root

    property int found: 0
    property var roleList

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property int expected: rowModel && rowModel.expected !== undefined ? Number(rowModel.expected) : 0

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(contentcol, fieldComponent, roleList, rowModel,
                           ["imagesmall", "quantity", "expected", "scan1", "scan2", "confirmed", "missing"])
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

    Column {
        id: quantities
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: imagewrapper.width * 3 / 4
        Item {
            width: quantities.width
            height: width
            ElementProgressCircle {
                id: ring
                objectName: "ring"
                anchors.centerIn: parent
                size: parent.width
                lineWidth: 5
                showBackground: true
                colorBackground: "#E6E6E6"
                arcBegin: 0
                arcEnd: Shared.gaugeArc(root.found, root.expected) || 0
                colorCircle: Shared.gaugeColour(root.found, root.expected)
            }
            Text {
                objectName: "percent"
                anchors.centerIn: parent
                text: Shared.percentText(root.found, root.expected)
            }
        }
        Item { width: 5; height: 5 }
        Text {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "(" + root.found + " of " + root.expected + ")"
        }
    }
}
