import QtQuick 2.4
import "."

// A product list zone: `items` cells tiling the zone in its grid.
ElementTemplatePreviewDragable {
    id: root
    property int items: 3
    property string listlayout: "Single Row"
    property int flow: Grid.LeftToRight
    property int spacing: 10
    property int rows: 1
    property int columns: 1
    // Accepted from the editors' text-style controls, never shown.
    property string colour: ""
    property string fontPixelSize: ""
    property string fontFamily: ""
    property string fontBold: ""
    property string fontItalic: ""
    property string fontUnderline: ""
    property string wrapMode: ""

    readonly property real boardScale: typeof interfaceBoard !== "undefined" && interfaceBoard.scale > 0 ? interfaceBoard.scale : 1

    onListlayoutChanged: {
        console.log("listlayout: " + listlayout)
        console.log("listgrid columns: " + listgrid.columns)
        console.log("listgrid rows: " + listgrid.rows)
    }

    Grid {
        id: listgrid
        objectName: "listgrid"
        anchors.fill: parent
        columns: root.columns
        rows: root.rows
        spacing: root.spacing
        flow: root.flow
        Repeater {
            model: root.items
            Rectangle {
                objectName: "listcell"
                color: "white"
                border.color: "red"
                border.width: 2 / root.boardScale
                width: (root.width - (root.columns - 1) * root.spacing) / root.columns
                height: (root.height - (root.rows - 1) * root.spacing) / root.rows
            }
        }
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Product List" }
}
