import QtQuick 2.0
import "."

Rectangle {
    id: root
    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977
    color: "white"

    Column {
        anchors.fill: parent
        TopArea {
            id: toparea
            Item {
                anchors.fill: parent
                anchors.margins: 20
                SearchBox {
                    id: search
                    width: parent.width
                    height: parent.height
                    defaultText: "Find Report..."
                }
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
                objectName: "nothing"
                x: 10
                y: 10
                width: parent.width
                text: "No reports currently available"
            }
        }
    }
}
