import QtQuick 2.4
import "."

// A stock inventory report with fixed sample content.
Rectangle {
    id: reportroot

    // Each row shows an entry's title and quantity.
    readonly property var titleRoles: [{ field: "title", title: "Title" }]

    anchors.fill: parent

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.childrenRect.width
        contentHeight: content.childrenRect.height

        Column {
            id: content
            width: typeof approot !== "undefined" ? approot.width : reportroot.width

            TopArea {
                id: toparea
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    objectName: "grid"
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

            ListTitle {
                id: listtitle
                text: "Expected Items Missing"
            }
            Repeater {
                objectName: "missingrows"
                model: ProductModelMissing {}
                ProductDelegateQuantity {
                    roleList: reportroot.titleRoles
                    quantitytext: qty
                }
            }

            Item { width: 1; height: 15 }
            ListTitle { text: "Expected Items Found" }
            Repeater {
                objectName: "foundrows"
                model: ListModel {}
                ProductDelegateQuantity {
                    roleList: reportroot.titleRoles
                    quantitytext: qty
                }
            }

            Item { width: 1; height: 15 }
            ListTitle { text: "Unexpected Items Found" }
            Repeater {
                objectName: "unexpectedrows"
                model: ListModel {}
                ProductDelegateQuantity {
                    roleList: reportroot.titleRoles
                    quantitytext: qty
                }
            }
        }

        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        objectName: "verticalScrollBar"
        width: 12
        height: view.height - 12
        anchors.right: view.right
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        Behavior on opacity {
            NumberAnimation { duration: 400 }
        }
    }
}
