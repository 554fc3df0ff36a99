import QtQuick 2.7
import QtQml.Models 2.2
import com.merovant.ravel 1.0
import "."

// An inventory run shown without a reader: every 0 to 1.5 s a random
// catalogue product joins the top of the found list.
Rectangle {
    id: root

    property int scans: 1

    width: approot.width
    height: approot.height

    function refresh() {}

    // A plain copy of catalogue row `i`, fit for the found list.
    function productAt(i) {
        var row = catalogue.items.get(i).model
        var copy = { imagesmall: row.imagesmall !== undefined ? String(row.imagesmall) : "" }
        var fields = products.roleList
        for (var n = 0; n < fields.length; ++n) {
            var value = row[fields[n].field]
            copy[fields[n].field] = value === undefined || value === null ? "" : value
        }
        return copy
    }

    ProductsModel { id: products }
    DelegateModel {
        id: catalogue
        model: products
        delegate: Item {}
    }

    ListModel { id: scanned; objectName: "scanned" }

    Timer {
        id: timer
        objectName: "timer"
        interval: 1000
        running: true
        repeat: true
        onTriggered: {
            var count = catalogue.count
            if (count > 0)
                scanned.insert(0, root.productAt(Math.floor(Math.random() * count)))
            interval = Math.floor(Math.random() * 1500)
        }
    }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: content.childrenRect.width
        contentHeight: content.childrenRect.height
        flickableDirection: Flickable.VerticalFlick
        Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 2
                    spacing: 10
                    Text { text: "Inventory Mode" }
                    Text { text: "Last Seen" }
                    Text { objectName: "totalseen"; text: "Total Tags Seen:" + scanned.count }
                    Text { objectName: "scans"; text: "Number of Scans:" + root.scans }
                    Text { objectName: "unique"; text: "Unique:" + scanned.count }
                    Text { objectName: "count"; text: "Count:" + scanned.count }
                }
            }
            ListTitle { id: listtitle; text: "Products Found" }
            Repeater {
                width: content.width
                model: scanned
                delegate: ProductDelegate {}
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        anchors.right: view.right
        width: 12
        height: view.height - 12
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition { NumberAnimation { properties: "opacity"; duration: 400 } }
    }
}
