import QtQuick 2.2
import "."

// Help: stock checks.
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

                ListTitle { text: "Stock Checking" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "The stock checking section counts the whole inventory of a store or warehouse location, or scans one planogram area for replenishment."
                }
                MenuButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: content.width / 3
                    height: width
                    text: "Run Stock Check"
                    image: "qrc:/images/button_stockcheck.png"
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
