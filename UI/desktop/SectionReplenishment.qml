import QtQuick 2.2
import "."

// Planogram areas with their current and expected counts.
Rectangle {
    id: root
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    ReplenishmentModel { id: replenishmentmodel }

    Flickable {
        id: view
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: root.width
            TopArea {
                width: parent.width
                height: storegrid.height + 40
                Grid {
                    id: storegrid
                    columns: 2
                    spacing: 10
                    x: 20
                    y: 20
                    Text { text: "Store:" }
                    Text { text: "London (Oxford St)" }
                }
            }
            ListTitle { text: "Planogram Locations" }
            Repeater {
                model: replenishmentmodel
                ReplenishmentDelegate {
                    width: content.width
                    titletext: model.title
                    quantitytext: model.qty + " / " + model.expected
                    onClicked: approot.loadSection("PagePlanogramDetails.qml")
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
}
