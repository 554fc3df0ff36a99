import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."
import "TableSort.js" as TableSort

// A product quantity table in a popup: its count line, "Export Data",
// "Close" and a table sortable by any column, whose columns follow the
// model's role list.
ColumnLayout {
    id: root

    property var model: null
    // the file name "Export Data" proposes
    property string exportname: ""
    // widths of chosen fields; other columns are 100 wide, quantity 50
    property var columnwidths: ({})
    property alias table: pagetable

    signal closeRequested()

    // The figures are units (the summed quantities), not product rows.
    function countText() {
        if (!root.model)
            return ""
        var all = root.model.totalquantity
        var shown = root.model.totalfilteredquantity
        var units = all == 1 ? " unit" : " units"
        if (shown == all)
            return "Showing " + all + units
        return "Showing " + shown + " of " + all + units
    }

    function buildColumns() {
        if (!root.model || !root.model.roleList)
            return
        var roles = root.model.roleList
        for (var i = 0; i < roles.length; ++i) {
            var entry = roles[i]
            var component = entry.field === "imagesmall" ? imageComponent
                          : entry.field === "quantity" ? quantityComponent : columnComponent
            var column = component.createObject(pagetable, { role: entry.field, title: entry.title })
            if (root.columnwidths[entry.field] !== undefined)
                column.width = root.columnwidths[entry.field]
            pagetable.addColumn(column)
        }
    }

    // added once the table has taken its own columns
    Component.onCompleted: Qt.callLater(buildColumns)

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "counttext"
            text: root.countText()
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "exportbutton"
            text: "Export Data"
            onClicked: appsettings.saveAsCSV(root.model, root.exportname)
        }
        Button {
            objectName: "closebutton"
            text: "Close"
            onClicked: root.closeRequested()
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        sortIndicatorVisible: true
        model: root.model
        rowDelegate: Rectangle {
            z: 5
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            Behavior on height { NumberAnimation {} }
        }
        onColumnCountChanged: TableSort.showModelOrder(pagetable, root.model)
        onModelChanged: TableSort.showModelOrder(pagetable, root.model)
        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, root.model)
        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, root.model)
    }

    Component {
        id: columnComponent
        TableViewColumn { width: 100 }
    }
    Component {
        id: imageComponent
        ElementImageColumn {}
    }
    Component {
        id: quantityComponent
        TableViewColumn {
            width: 50
            delegate: Item {
                anchors.fill: parent
                anchors.margins: 10
                Text {
                    anchors.centerIn: parent
                    text: styleData.value !== undefined ? styleData.value : ""
                    renderType: Text.NativeRendering
                }
            }
        }
    }
}
