import QtQuick 2.7
import QtQuick.Layouts 1.1
import "."
import "Shared.js" as Shared

// One product of an area's planogram: its fields, its current stock against
// its desired stock (or, untracked, its current count) and its stock at
// the whole location.
Item {
    id: root

    property var roleList
    property bool sublocation: false

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property var actual: rowModel ? rowModel.actual : 0
    readonly property var expected: rowModel ? rowModel.expected : 0
    readonly property bool hasStorewide: rowModel !== null && rowModel.storewide !== undefined

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(contentcol, fieldComponent, roleList, rowModel,
                           ["imagesmall", "quantity", "expected", "scan1", "scan2", "confirmed", "missing",
                            "actual", "storewide"])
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
        width: Math.max(storewidelabel.implicitWidth, imagewrapper.width * 0.75)
        Item {
            width: imagewrapper.width * 0.75
            height: width
            visible: !root.sublocation
            ElementProgressCircle {
                objectName: "ring"
                anchors.centerIn: parent
                size: parent.width
                lineWidth: 5
                colorBackground: "#E6E6E6"
                showBackground: true
                arcBegin: 0
                arcEnd: Shared.gaugeArc(root.actual, root.expected)
                colorCircle: Shared.gaugeColour(root.actual, root.expected)
            }
            Column {
                anchors.centerIn: parent
                Text {
                    objectName: "percent"
                    text: Shared.percentText(root.actual, root.expected)
                }
            }
        }
        Item { width: 5; height: 5 }
        Text {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.sublocation
            text: "(" + root.actual + " of " + root.expected + ")"
        }
        Rectangle {
            objectName: "currentdisc"
            width: quantities.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.sublocation
            Row {
                anchors.centerIn: parent
                spacing: 5
                Text { font.pixelSize: appstyle.fontpixelsize; color: Style.primaryTextColor; text: root.actual }
            }
        }
        Item { width: 5; height: 5; visible: root.hasStorewide }
        Text {
            id: storewidelabel
            objectName: "storewidelabel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.hasStorewide
            color: "grey"
            text: "In Stock: " + (root.hasStorewide ? root.rowModel.storewide : "")
        }
    }
}
