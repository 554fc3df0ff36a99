import QtQuick 2.2
import "."

// Help: goods in and out.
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

                ListTitle { text: "Goods In & Out" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "The Goods Inbound and Goods Outbound sections show past and future shipments into and out of the location that this device is set to, such as replenishment shipments from warehouses or stock transfers between stores.

"
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: appstyle.padm
                    MenuButton {
                        width: content.width / 3
                        height: width
                        text: "Goods Inbound"
                        image: "qrc:/images/button_goodsin.png"
                    }
                    MenuButton {
                        width: content.width / 3
                        height: width
                        text: "Goods Outbound"
                        image: "qrc:/images/button_goodsout.png"
                    }
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "To change the location that the device filters by, press the icon at the top right of the application, choose \"Device\", press \"Device Location\" to list the other locations, tap one and press \"Save and Continue\". New locations are created in the \"Location Manager\" section of the home screen."
                }
                ListTitle { text: "Shipment Statuses" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "A shipment passes through several states in its lifetime."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Packing</b> - the first state, while a new shipment is being set up."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Packed</b> - the stock is taken off the store's expected inventory count."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Shipped</b> - the shipment is in transit."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Delivered</b> - the shipment has arrived at its destination but is not yet checked in, so its stock is not yet in the receiving location's inventory count."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Checked In</b> - the stock is added to the receiving location's expected inventory count and the process is complete."
                }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "<b>Cancelled</b> - the shipment was cancelled at some point before completion."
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
