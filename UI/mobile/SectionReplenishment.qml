import QtQuick 2.2
import "."

// A store's planogram locations with their current and desired stock.
Rectangle {
    id: root

    width: approot.width
    height: approot.height

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: content.width
        contentHeight: content.height
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 2
                    spacing: 10
                    Text { text: "Store:" }
                    Text { text: "London (Oxford St)" }
                }
            }
            ListTitle { id: listtitle; text: "Planogram Locations" }
            Repeater {
                model: ReplenishmentModel {}
                delegate: ReplenishmentDelegate {
                    titletext: model.title
                    quantitytext: model.qty + " / " + model.expected
                    onClicked: approot.loadSection("PagePlanogramDetails.qml")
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
