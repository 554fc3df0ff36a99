import QtQuick 2.0
import "."

// Stands in for a report that is not available yet.
Rectangle {
    id: root

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    Column {
        anchors.fill: parent

        TopArea {
            id: toparea
            SearchBox {
                id: search
                anchors.fill: parent
                anchors.margins: 20
                defaultText: "Find Report..."
            }
        }
        ListTitle {
            id: listtitle
            text: "Previous Reports"
        }
        Item {
            width: parent.width
            height: 50
            Text {
                x: 10
                y: 10
                text: "No reports currently available"
            }
        }
    }
}
