import QtQuick 2.4
import "."

// A template list row with a live thumbnail of the template for a product.
Rectangle {
    id: root
    property string templateurl: ""
    property int product_id: 0
    property alias text: textitem.text
    signal clicked()

    width: parent ? parent.width : 400
    height: container.height + 20
    color: "transparent"

    Item {
        id: container
        objectName: "container"
        x: 10
        y: 10
        width: root.width / 3
        height: width / 16 * 9
        clip: true
        Loader {
            id: templateloader
            objectName: "templateloader"
            anchors.fill: parent
        }
        Component.onCompleted: {
            if (root.templateurl !== "")
                templateloader.setSource(root.templateurl, { clickToCloseEnabled: false,
                                                             product_id: root.product_id,
                                                             timeoutEnabled: false })
        }
    }

    Column {
        anchors.left: container.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: textitem
            objectName: "textitem"
            width: parent.width
            font.pixelSize: appstyle.fontpixelsize
            wrapMode: Text.WordWrap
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

    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
