import QtQuick 2.2
import "."

// Help: the floor planogram.
Rectangle {
    id: root

    width: approot.width
    height: approot.height

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: page.width
        contentHeight: page.height
        flickableDirection: Flickable.VerticalFlick

        Item {
            id: page
            width: root.width
            height: content.implicitHeight + 40

            Column {
                id: content
                objectName: "content"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 20
                spacing: appstyle.padm

                ListTitle { text: "Planogram" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "The planogram manager defines regions of a store and the stock expected in each, so that a set amount of stock stays on the floor and a replenishment list shows quickly when products are missing. Planogram areas belong to one store or warehouse location defined in the Location Manager."
                }
                MenuButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: content.width / 3
                    height: width
                    text: "Floor Planogram"
                    image: "qrc:/images/button_planogram.png"
                }
                ListTitle { text: "Adding a planogram area" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "In the \"Floor Planogram\" section press \"New Area\" to open the area form. The required fields are marked with an asterisk (*). Press \"Save\" at the bottom of the page to store the area in this device's database; the device then synchronises with the server, uploading the area so that your other devices receive it."
                }
            }
        }

        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        objectName: "verticalScrollBar"
        width: 12
        height: view.height - 12
        anchors.right: view.right
        anchors.top: root.top
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
    }
}
