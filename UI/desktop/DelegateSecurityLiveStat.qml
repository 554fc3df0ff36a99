import QtQuick 2.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0

// One product of the interaction log with its three figures and bars.
Rectangle {
    id: row
    property var stats
    // Milliseconds as seconds with two decimals.
    function seconds(ms) {
        return parseFloat(ms / 1000).toFixed(2) + " secs"
    }
    // The row's roles (none when the row is shown outside a list).
    readonly property var rowdata: typeof model !== "undefined" ? model : ({})
    width: 540
    height: 50
    color: "white"

    component Bar: Rectangle {
        property real value: 0
        property real scale100: 0
        property color fill: "red"
        width: 115
        height: 7
        border.width: 1
        border.color: "grey"
        Layout.alignment: Qt.AlignVCenter
        Rectangle {
            height: 7
            color: parent.fill
            width: parent.scale100 > 0 ? parent.value / parent.scale100 * 115 : 0
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 4
        Image {
            Layout.preferredWidth: 100
            width: 100
            height: 50
            sourceSize.width: 100
            sourceSize.height: 50
            source: Pictures.small(row.rowdata.image ? row.rowdata.image : "")
        }
        Text {
            Layout.preferredWidth: 100
            width: 100
            font.pixelSize: 10
            text: row.rowdata.title ? row.rowdata.title : ""
            wrapMode: Text.WordWrap
        }
        GridLayout {
            columns: 3
            width: 300
            rowSpacing: 4
            columnSpacing: 4
            Text { text: "Interactions"; font.pixelSize: 10; Layout.preferredWidth: 100 }
            Text { text: row.rowdata.interactions !== undefined ? row.rowdata.interactions : 0; font.pixelSize: 10; Layout.preferredWidth: 100 }
            Bar { value: row.rowdata.interactions ? row.rowdata.interactions : 0; scale100: row.stats ? row.stats.maxInteractions : 0; fill: "red" }
            Text { text: "Total Duration"; font.pixelSize: 10 }
            Text { text: row.seconds(row.rowdata.totalduration ? row.rowdata.totalduration : 0); font.pixelSize: 10 }
            Bar { value: row.rowdata.totalduration ? row.rowdata.totalduration : 0; scale100: row.stats ? row.stats.maxTotalDuration : 0; fill: "green" }
            Text { text: "Average Duration"; font.pixelSize: 10 }
            Text { text: row.seconds(row.rowdata.averageduration ? row.rowdata.averageduration : 0); font.pixelSize: 10 }
            Bar { value: row.rowdata.averageduration ? row.rowdata.averageduration : 0; scale100: row.stats ? row.stats.maxAverageDuration : 0; fill: "blue" }
        }
    }
}
