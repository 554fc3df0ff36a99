import QtQuick 2.2
import "."

// A sample stock check report; every list shows the sample products.
Rectangle {
    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    ProductModelMissing { id: samples }

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.childrenRect.width
        contentHeight: content.childrenRect.height

        Column {
            id: content
            width: typeof approot !== "undefined" ? approot.width : 550

            TopArea {
                id: toparea
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 2
                    spacing: 10
                    Text { text: "Date:" }
                    Text { text: "12/04/2014" }
                    Text { text: "Store:" }
                    Text { text: "London (Oxford St)" }
                    Text { text: "Locations:" }
                    Text { text: "Featured Display Area" }
                    Text { text: "Expected Items Missing:" }
                    Text { text: "4/124" }
                    Text { text: "Expected Items Found:" }
                    Text { text: "120/124" }
                    Text { text: "Unexpected Items Found:" }
                    Text { text: "13" }
                }
            }

            ListTitle { id: listtitle; text: "Expected Items Missing" }
            Repeater {
                model: samples
                ProductDelegate {
                    width: content.width
                    roleList: [{ field: "title", title: "Product" }, { field: "qty", title: "Quantity" }]
                }
            }
            Item { width: parent.width; height: 15 }
            ListTitle { text: "Expected Items Found" }
            Repeater {
                model: samples
                ProductDelegate {
                    width: content.width
                    roleList: [{ field: "title", title: "Product" }, { field: "qty", title: "Quantity" }]
                }
            }
            Item { width: parent.width; height: 15 }
            ListTitle { text: "Unexpected Items Found" }
            Repeater {
                model: samples
                ProductDelegateQuantity {
                    width: content.width
                    roleList: [{ field: "title", title: "Product" }]
                    quantitytext: String(model.qty)
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height
        anchors.right: view.right
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
    }

    states: State {
        name: "ShowBars"
        when: view.movingVertically
        PropertyChanges { target: verticalScrollBar; opacity: 1 }
    }
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 400 }
    }
}
