import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A product row of a search or scan: thumbnail and the chosen fields; it
// lights up while held and reports a tap.
Rectangle {
    id: root

    property var roleList

    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    // the shown values; a change rebuilds the fields
    readonly property string shownValues: {
        if (!roleList || typeof roleList.length !== "number" || !rowModel)
            return ""
        var values = []
        for (var i = 0; i < roleList.length; ++i)
            values.push(roleList[i] ? rowModel[roleList[i].field] : undefined)
        return JSON.stringify(values)
    }

    function build() {
        console.log("Starting resources")
        console.log("roleList:" + JSON.stringify(roleList))
        if (roleList && typeof roleList.length === "number") {
            for (var i = 0; i < roleList.length; ++i) {
                console.log("resources role:" + JSON.stringify(roleList[i]))
                console.log("resources role.field:" + (roleList[i] ? roleList[i].field : ""))
            }
        }
        Shared.buildFields(content, fieldComponent, roleList, rowModel, ["imagesmall"])
    }

    onRoleListChanged: build()
    onShownValuesChanged: build()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    color: mouse.pressed ? Style.rowOnColor : "white"
    height: Math.max(content.implicitHeight, imagewrapper.height) + appstyle.padm + 1

    MouseArea {
        id: mouse
        objectName: "mouse"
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
        width: root.width - (imagewrapper.width + appstyle.pads)
        anchors.verticalCenter: parent.verticalCenter
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Style.primaryColor
    }
}
