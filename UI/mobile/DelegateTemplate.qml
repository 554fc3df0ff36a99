import QtQuick 2.7
import "."

// A template row: a small live preview (when given) and the title.
Rectangle {
    id: root
    property alias text: textitem.text
    property string templateurl: ""
    property int product_id: 0
    signal clicked()

    width: ListView.view ? ListView.view.width : (parent ? parent.width : 0)
    height: container.height + 20
    color: "white"

    Item {
        id: container
        x: 10
        y: 10
        width: root.width / 3
        height: width / 16 * 9
        clip: true
        Loader {
            id: templateloader
            anchors.fill: parent
            Component.onCompleted: {
                if (root.templateurl !== "")
                    templateloader.setSource(root.templateurl, { clickToCloseEnabled: false,
                                                                 product_id: root.product_id,
                                                                 timeoutEnabled: false })
            }
        }
    }
    Item {
        id: col
        anchors.left: container.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        height: textitem.height
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: textitem
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: appstyle.fontpixelsize
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "#11ffffff"
        visible: mouse.pressed
    }
    Rectangle {
        x: 10
        y: root.height - 1
        width: root.width - 20
        height: 1
        color: Style.primaryColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
