import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

// An older "Inventory Mode" view that adds catalogue products to its list
// at random moments.
Rectangle {
    id: root

    property int scans: 1

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function addRandomProduct() {
        var n = products.count()
        if (n > 0) {
            var row = products.get(Math.floor(Math.random() * n))
            scanned.insert(0, { title: row.title !== undefined ? row.title : "" })
        }
        timer.interval = Math.floor(Math.random() * 1500)
    }

    // The catalogue's live products, the source the view draws from.
    ProductsModel {
        id: products
    }

    ListModel {
        id: scanned
        objectName: "scanned"
    }

    Timer {
        id: timer
        objectName: "timer"
        interval: 1000
        repeat: true
        running: true
        onTriggered: root.addRandomProduct()
    }

    Flickable {
        id: view
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: typeof approot !== "undefined" ? approot.width : root.width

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
                    Text { text: "Inventory Mode" }
                    Text { text: "Last Seen" }
                    Text { objectName: "totaltext"; text: "Total Tags Seen:" + scanned.count }
                    Text { objectName: "scanstext"; text: "Number of Scans:" + root.scans }
                    Text { objectName: "uniquetext"; text: "Unique:" + scanned.count }
                    Text { objectName: "counttext"; text: "Count:" + scanned.count }
                }
            }

            ListTitle {
                id: listtitle
                text: "Products Found"
            }

            Repeater {
                objectName: "scannedrows"
                model: scanned
                Rectangle {
                    width: content.width
                    height: rowtext.implicitHeight + 2 * appstyle.padm
                    Text {
                        id: rowtext
                        anchors.left: parent.left
                        anchors.leftMargin: appstyle.padm
                        anchors.verticalCenter: parent.verticalCenter
                        font.bold: true
                        text: title
                    }
                    Rectangle {
                        x: 10
                        width: parent.width - 20
                        height: 1
                        anchors.bottom: parent.bottom
                        color: Style.primaryColor
                    }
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
