import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A tappable inventory-scan product row tinted by found against expected,
// with its counts as text at the right.
Rectangle {
    id: root

    property int found: 0
    property var roleList

    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property var expected: rowModel ? rowModel.expected : undefined
    readonly property var missing: rowModel ? rowModel.missing : undefined
    // the shown fields' values: a change of one rebuilds the lines
    readonly property var shownValues: {
        var values = []
        if (roleList && typeof roleList.length === "number" && rowModel)
            for (var i = 0; i < roleList.length; ++i)
                if (roleList[i])
                    values.push(rowModel[roleList[i].field])
        return values
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(content.implicitHeight, imagewrapper.height, quantities.height) + appstyle.padm + 1
    color: mouse.pressed ? Style.rowOnColor : Shared.countColour(found, expected)

    function rebuild() {
        console.log("Starting resources")
        console.log("model:" + rowModel)
        console.log("roleList:" + JSON.stringify(roleList))
        Shared.buildFields(content, fieldComponent, roleList, rowModel, ["imagesmall"])
    }

    onShownValuesChanged: rebuild()
    Component.onCompleted: rebuild()

    MouseArea {
        id: mouse
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }

    ProductThumbnail {
        id: imagewrapper
        rowwidth: root.width
        x: appstyle.pads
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
        x: imagewrapper.width + 2 * appstyle.pads
        width: root.width - (imagewrapper.width + quantities.width + 2 * appstyle.pads)
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: quantities
        spacing: 5
        anchors.right: parent.right
        anchors.rightMargin: appstyle.pads
        anchors.verticalCenter: parent.verticalCenter
        Text { objectName: "foundtext"; anchors.right: parent.right; text: "F: " + root.found }
        Text { objectName: "expectedtext"; anchors.right: parent.right; color: "grey"; text: "E: " + root.expected }
        Text { objectName: "missingtext"; anchors.right: parent.right; color: "grey"; text: "M: " + root.missing }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }
}
