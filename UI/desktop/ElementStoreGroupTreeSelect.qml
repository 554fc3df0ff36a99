import QtQuick 2.2
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import QtQml.Models 2.2
import com.merovant.ravel 1.0
import "."

// Chooses a set of locations (all, a country, county or city, a location or
// a store group) from the fully expanded location-scope tree.
TreeView {
    id: root
    property string location: ""

    Layout.fillWidth: true
    Layout.fillHeight: true
    model: storetree
    selection: ItemSelectionModel { model: storetree }
    headerVisible: true

    function refresh() {
        var indexes = storetree.getChildrenIndexes()
        for (var i = 0; i < indexes.length; ++i)
            expand(indexes[i])
    }

    // Chooses the scope of a row; headings are not selectable.
    function choose(index) {
        var scope = storetree.data(index, storetree.role("groupname"))
        if (scope === undefined || scope === "unselectable")
            return
        location = scope
    }

    StoreGroupsTreeModel {
        id: storetree
        objectName: "storetree"
    }

    TableViewColumn {
        role: "title"
        title: "Name"
        resizable: true
        width: root.width - 20
        delegate: Rectangle {
            color: storetree.data(styleData.index, storetree.role("groupname")) === root.location ? "red"
                   : (styleData.selected ? "darkgray" : "transparent")
            Text {
                anchors.fill: parent
                anchors.leftMargin: 2
                verticalAlignment: Text.AlignVCenter
                renderType: Text.NativeRendering
                text: styleData.value !== undefined ? styleData.value : ""
            }
        }
    }

    onActivated: choose(index)
    Component.onCompleted: refresh()
}
