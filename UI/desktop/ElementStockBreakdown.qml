import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.2 as QQC2
import QtQuick.Layouts 1.1
import QtCharts 2.0
import com.merovant.ravel 1.0
import "."

// A location's stock divided by category, brand, manufacturer or age: two
// pies (quantity and value), the group table and a drill-down list.
Item {
    id: root

    property int location_id: 0
    property string field: ""
    property alias pagetable: stocklist.table

    anchors.fill: parent
    anchors.margins: 10

    function fillSeries(series, entries) {
        series.clear()
        if (!entries)
            return
        for (var i = 0; i < entries.length; ++i)
            series.append(entries[i].label, Number(entries[i].value))
    }

    function explode(row) {
        var n = stockbd.chartdata ? stockbd.chartdata.length : 0
        for (var i = 0; i < n; ++i) {
            if (i < pieSeries1.count)
                pieSeries1.at(i).exploded = i === row
            if (i < pieSeries2.count)
                pieSeries2.at(i).exploded = i === row
        }
    }

    function deselect() {
        for (var i = 0; i < pieSeries1.count; ++i)
            pieSeries1.at(i).exploded = false
        for (var j = 0; j < pieSeries2.count; ++j)
            pieSeries2.at(j).exploded = false
        breakdowntable.selection.clear()
    }

    function applyFilter() {
        console.log("onFiltermapChanged called")
        filteredbreakdownmodel.filtermap = productfiltermodel.filtermap
    }

    function drillDown(row) {
        if (row < 0 || !stockbd.chartvalue || row >= stockbd.chartvalue.length)
            return
        if (field === "age") {
            filteredbreakdownmodel.loadStockByAge(location_id, stockbd.chartvalue[row].label)
            stocklistPopup.open()
            return
        }
        // A stale filter would narrow the fresh list, and the same criteria
        // given twice would not be applied again.
        filteredbreakdownmodel.filtermap = ({})
        filteredbreakdownmodel.loadLocation(location_id)
        var filter = stockbd.getFilter(row)
        console.log("Filter: " + filter)
        if (productfiltermodel.json === filter)
            applyFilter()
        else
            productfiltermodel.json = filter
        stocklistPopup.open()
    }

    function countText() {
        return stocklist.countText()
    }

    Component.onCompleted: {
        fillSeries(pieSeries1, stockbd.chartdata)
        fillSeries(pieSeries2, stockbd.chartvalue)
    }

    StockBreakdownModel {
        id: stockbd
        objectName: "stockbd"
        location_id: root.location_id
        field: root.field
        onChartdataChanged: root.fillSeries(pieSeries1, chartdata)
        onChartvalueChanged: root.fillSeries(pieSeries2, chartvalue)
    }

    ProductQuantityTableModel {
        id: filteredbreakdownmodel
        objectName: "filteredbreakdownmodel"
    }

    ProductFilterModel {
        id: productfiltermodel
        onFiltermapChanged: root.applyFilter()
    }

    Column {
        id: charts
        anchors.left: root.left
        anchors.top: root.top
        anchors.bottom: root.bottom
        width: root.width / 2

        ChartView {
            objectName: "quantitychart"
            width: parent.width
            height: parent.height / 2
            antialiasing: true
            legend.alignment: Qt.AlignBottom
            title: "Stock Quantities By " + root.field
            PieSeries {
                id: pieSeries1
                objectName: "pieSeries1"
            }
        }
        ChartView {
            objectName: "valuechart"
            width: parent.width
            height: parent.height / 2
            antialiasing: true
            legend.alignment: Qt.AlignBottom
            title: "Stock Value By " + root.field
            PieSeries {
                id: pieSeries2
                objectName: "pieSeries2"
            }
        }
    }

    ColumnLayout {
        anchors.left: charts.right
        anchors.right: root.right
        anchors.top: root.top
        anchors.bottom: root.bottom

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Single click to segment chart info for selected item, double click to see the relevant products"
            }
            Button {
                objectName: "deselectbutton"
                text: "Deselect"
                visible: breakdowntable.selection.count > 0
                onClicked: root.deselect()
            }
        }

        TableView {
            id: breakdowntable
            objectName: "breakdowntable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onClicked: root.explode(row)
            onDoubleClicked: root.drillDown(row)

            model: stockbd
            TableViewColumn { title: "Title"; role: "title"; width: 200 }
            TableViewColumn { title: "Quantity"; role: "quantity"; width: 100 }
            TableViewColumn { title: "Percent"; role: "percent"; width: 100 }
            TableViewColumn { title: "Stock Value"; role: "stockvalue"; width: 100 }
        }
    }

    QQC2.Popup {
        id: stocklistPopup
        objectName: "stocklistPopup"
        x: 20
        y: 20
        width: root.width - 40
        height: root.height - 40

        ElementProductStockList {
            id: stocklist
            objectName: "stocklist"
            anchors.fill: parent
            model: filteredbreakdownmodel
            // a whole GTIN reads better than a cut one
            columnwidths: ({ gtin: 145, quantity: 80 })
            exportname: "StockByAge_" + Qt.formatDate(new Date(), "yy-MM-dd") + ".csv"
            onCloseRequested: stocklistPopup.close()
        }
    }
}
