import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A product row of a form: thumbnail, the chosen fields and the row's
// quantity in a round badge. It only shows.
Item {
    id: root

    property int found: 0
    property var roleList

    readonly property var rowModel: typeof model !== "undefined" ? model : null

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

    Rectangle {
        id: quantities
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: imagewrapper.width / 2
        height: width
        radius: width / 2
        color: Style.primaryColor
        Text {
            id: textquantity
            objectName: "textquantity"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Style.primaryTextColor
            font.pixelSize: appstyle.fontpixelsize
            text: root.rowModel && root.rowModel.quantity !== undefined ? root.rowModel.quantity : ""
        }
    }
}
