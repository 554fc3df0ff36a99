import QtQuick 2.2
import "."

// A product-list zone: placeholder cells laid out as the list would be.
LabelZoneBase {
    id: zone
    property int items: 3
    property string listlayout: "Single Row"
    property int flow: Grid.LeftToRight
    property int spacing: 10
    property int rows: 1
    property int columns: 1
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
        console.log("listgrid columns: " + columns)
        console.log("listgrid rows: " + rows)
    }

    Grid {
        id: grid
        objectName: "listgrid"
        anchors.fill: parent
        columns: Math.max(1, zone.columns)
        rows: Math.max(1, zone.rows)
        spacing: zone.spacing
        flow: zone.flow
        Repeater {
            model: Math.max(0, zone.items)
            Rectangle {
                width: (zone.width - (Math.max(1, zone.columns) - 1) * zone.spacing) / Math.max(1, zone.columns)
                height: (zone.height - (Math.max(1, zone.rows) - 1) * zone.spacing) / Math.max(1, zone.rows)
                color: "white"
                border.color: "red"
                border.width: 2 / zone.boardScale
            }
        }
    }
    LabelZoneCaption { text: "Product List" }
    LabelZoneHandles {}
}
