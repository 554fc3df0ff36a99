import QtQuick 2.0

Item {
    id: root
    // the cell context of a Controls 1 table
    readonly property var cell: typeof styleData !== "undefined" ? styleData : ({})
    readonly property bool treeColumn: cell.depth !== undefined && cell.column === 0

    implicitWidth: label.implicitWidth + 16
    height: Math.max(16, label.implicitHeight)

    Text {
        id: label
        objectName: "label"
        width: parent.width
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        font: typeof __styleitem !== "undefined" ? __styleitem.font : Qt.application.font
        anchors.leftMargin: root.treeColumn ? 0 : (horizontalAlignment === Text.AlignRight ? 1 : 8)
        anchors.rightMargin: root.treeColumn ? 1 : (horizontalAlignment !== Text.AlignRight ? 1 : 8)
        horizontalAlignment: root.cell.textAlignment !== undefined ? root.cell.textAlignment : Text.AlignLeft
        elide: root.cell.elideMode !== undefined ? root.cell.elideMode : Text.ElideRight
        color: root.cell.textColor !== undefined ? root.cell.textColor : "black"
        renderType: Text.NativeRendering
        text: root.cell.value === undefined ? "" : new Date(root.cell.value).toLocaleString()
    }
}
