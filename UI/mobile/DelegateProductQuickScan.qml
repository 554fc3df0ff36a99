import QtQuick 2.4
import "."
import "Shared.js" as Shared
import com.merovant.ravel 1.0

// A quick-scan product row: thumbnail, the fields of roleList and the
// quantity. A new roleList replaces the field lines.
Rectangle {
    id: root

    property int found: 0
    property var roleList

    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null

    width: parent ? parent.width : 0
    height: productrow.height + 2 * appstyle.pads

    onRoleListChanged: {
        console.log("Starting resources")
        console.log("model:" + JSON.stringify(roleList))
        console.log("roleList:" + JSON.stringify(roleList))
        Shared.buildFields(content, fieldComponent, roleList, rowModel, ["imagesmall"])
    }

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }

    Component {
        id: fieldComponent
        ProductFieldText {}
    }

    Row {
        id: productrow
        x: appstyle.pads
        y: appstyle.pads
        spacing: appstyle.pads
        Item {
            width: 80
            height: 80
            Image {
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: Pictures.address(root.rowModel && root.rowModel.imagesmall ? root.rowModel.imagesmall : "")
                visible: source != ""
            }
            Text {
                objectName: "noimage"
                anchors.centerIn: parent
                horizontalAlignment: Text.AlignHCenter
                color: "grey"
                text: "No<br>Image"
                visible: !root.rowModel || !root.rowModel.imagesmall
            }
        }
        Column {
            id: content
            objectName: "content"
            width: 0.75 * (root.width - 3 * appstyle.pads)
        }
    }

    Column {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Text {
            objectName: "quantitytext"
            horizontalAlignment: Text.AlignRight
            text: "Qty: " + (root.rowModel ? root.rowModel.quantity : "")
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        height: 1
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
