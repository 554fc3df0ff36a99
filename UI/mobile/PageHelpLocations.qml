import QtQuick 2.2
import "."

// Help: the location manager.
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

                ListTitle { text: "Locations" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "The location manager keeps the list of stores and warehouses where stock can be held. Every account starts with one general location, because the initial setup ties the device to a location."
                }
                MenuButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: content.width / 3
                    height: width
                    text: "Location Manager"
                    image: "qrc:/images/button_locations.png"
                }
                ListTitle { text: "Adding a location" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "In the \"Location Manager\" section press \"New Location\" to open the location form. The required fields are marked with an asterisk (*). Press \"Save\" at the bottom of the page to store the location in this device's database; the device then synchronises with the server, uploading the location so that your other devices receive it."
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
