import QtQuick 2.6

// A caption and one cell per state; each cell's control is named
// "<name>_<state>" and reads its state as `cellState`.
Row {
    id: row
    property string title
    property string name: title
    property Component cell
    readonly property var states: ["normal", "pressed", "checked", "disabled", "focus"]
    readonly property int cellWidth: 160

    spacing: 8

    Text {
        width: 110
        text: row.title
        font.pixelSize: 11
    }

    Repeater {
        model: row.states
        Item {
            width: row.cellWidth
            height: loader.item ? loader.item.height : 0
            Loader {
                id: loader
                property string cellState: modelData
                sourceComponent: row.cell
                onLoaded: item.objectName = row.name + "_" + modelData
            }
        }
    }
}
