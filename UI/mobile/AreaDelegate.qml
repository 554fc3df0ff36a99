import QtQuick 2.2
import "."
import "Shared.js" as Shared

// One planogram area: its title and description, and how far its current
// stock fills its desired stock (or, untracked, its current count).
Item {
    id: root
    signal clicked()

    function role(name) {
        if (typeof model === "undefined" || !model)
            return undefined
        return model[name]
    }
    readonly property bool untracked: role("sublocation") === true || role("sublocation") === 1
    readonly property var actualexpected: role("actualexpected")
    readonly property var expectedquantity: role("expectedquantity")

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(textcol.implicitHeight, quantities.height) + appstyle.padm + 1

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }

    Column {
        id: textcol
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.width * 0.75
        Text {
            objectName: "titletext"
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: appstyle.fontpixelsize
            text: root.role("title") || ""
        }
        Text {
            objectName: "descriptiontext"
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: appstyle.fontpixelsize * 0.8
            color: "grey"
            text: root.role("description") || ""
            visible: text !== ""
        }
    }

    Column {
        id: quantities
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.width * 0.2
        Item {
            width: parent.width
            height: width
            visible: !root.untracked
            ElementProgressCircle {
                id: ring
                objectName: "ring"
                anchors.centerIn: parent
                size: parent.width
                lineWidth: 5
                colorBackground: "#E6E6E6"
                showBackground: true
                arcBegin: 0
                arcEnd: Shared.gaugeArc(root.actualexpected, root.expectedquantity)
                colorCircle: Shared.gaugeColour(root.actualexpected, root.expectedquantity)
            }
            Column {
                anchors.centerIn: parent
                Text {
                    objectName: "accuracytext"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.role("accuracy") + "%"
                }
            }
        }
        Item { width: 5; height: 5; visible: !root.untracked }
        Text {
            objectName: "counttext"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.untracked
            text: "(" + root.actualexpected + " of " + root.expectedquantity + ")"
        }
        Text {
            objectName: "extratext"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.untracked
            text: " + " + root.role("newitems") + " extra"
        }
        Rectangle {
            objectName: "untrackeddisc"
            width: parent.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.untracked
            Row {
                anchors.centerIn: parent
                spacing: 5
                Text {
                    objectName: "actualtext"
                    font.pixelSize: appstyle.fontpixelsize
                    color: Style.primaryTextColor
                    text: root.role("actualquantity") !== undefined ? root.role("actualquantity") : ""
                }
            }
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
