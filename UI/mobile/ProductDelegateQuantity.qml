import QtQuick 2.4
import "."
import "Shared.js" as Shared

// A product row: thumbnail, the chosen fields and, on the right, a found
// against expected gauge, a quantity disc or a sub-location disc.
Item {
    id: root

    property int currenttext: 0
    property int expectedtext: 0
    property color colour: "white"
    property bool sublocation: false
    property var roleList
    property alias imagesource: imagewrapper.source
    property alias quantitytext: textquantity.text

    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property bool hasStorewide: rowModel !== null && rowModel.storewide !== undefined
    readonly property bool showGauge: quantitytext === "" && !sublocation

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(contentcol, fieldComponent, roleList, rowModel,
                           ["imagesmall", "quantity", "expected", "scan1", "scan2", "confirmed", "missing",
                            "actual", "storewide", "location", "area", "locationarea"],
                           function (field) { return field != "instock" || (rowModel && rowModel.instock != undefined) })
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(contentcol.implicitHeight, imagewrapper.height, quantities.height) + appstyle.padm + 1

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
        objectName: "quantities"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(storewidelabel.implicitWidth, imagewrapper.width * 0.75)

        Item {
            objectName: "gauge"
            width: imagewrapper.width * 0.75
            height: width
            visible: root.showGauge
            ElementProgressCircle {
                id: progresscircle
                objectName: "progresscircle"
                anchors.centerIn: parent
                size: parent.width
                lineWidth: 5
                colorBackground: "#E6E6E6"
                showBackground: true
                arcBegin: 0
                arcEnd: Shared.gaugeArc(root.currenttext, root.expectedtext)
                colorCircle: Shared.gaugeColour(root.currenttext, root.expectedtext)
            }
            Column {
                anchors.centerIn: parent
                Text {
                    objectName: "percenttext"
                    text: Shared.percentText(root.currenttext, root.expectedtext)
                }
            }
        }
        Item { width: 5; height: 5 }
        Text {
            objectName: "counttext"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showGauge
            text: "(" + root.currenttext + " of " + root.expectedtext + ")"
        }
        Rectangle {
            objectName: "sublocationdisc"
            width: quantities.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.sublocation
            Row {
                anchors.centerIn: parent
                spacing: 5
                Text { color: Style.primaryTextColor; font.pixelSize: appstyle.fontpixelsize; text: root.currenttext }
            }
        }
        Rectangle {
            objectName: "quantitydisc"
            width: quantities.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.quantitytext !== ""
            Row {
                anchors.centerIn: parent
                spacing: 5
                Text {
                    id: textquantity
                    objectName: "textquantity"
                    color: Style.primaryTextColor
                    font.pixelSize: appstyle.fontpixelsize
                }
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

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Style.primaryColor
    }
}
