import QtQuick 2.2
import "."

// A bar along the bottom of a page that lays out its buttons side by side.
Rectangle {
    id: root
    default property alias buttons: row.data

    color: Style.primaryColor
    implicitHeight: appstyle.rowheight
    height: implicitHeight
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined

    Row {
        id: row
        anchors.fill: parent
        spacing: 1
        onChildrenChanged: layout()
        onWidthChanged: layout()
        function layout() {
            var n = children.length
            for (var i = 0; i < n; ++i)
                children[i].width = n > 0 ? (width - (n - 1) * spacing) / n : 0
        }
    }
}
