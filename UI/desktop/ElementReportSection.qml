import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import "."
import "../mobile/ReportDates.js" as Dates

// One chart-and-table report tab of the report loader: a daily chart for
// one or both filters and a table of products with a total per filter,
// each exported as CSV. The member documents declare the two report models
// and the texts they differ in.
ColumnLayout {
    id: reportmodel

    property var filter1
    property var filter2
    property bool mergechartdaterange: true

    property var chartmodel: null
    property var tablemodel: null
    property string chartprefix
    property string tableprefix
    property string totalsprefix

    // A second series exists while the comparison filter holds criteria or
    // has dates of its own.
    readonly property bool comparisonshown: !!filter2 && !(filter2.empty && filter2.synceddates)
    readonly property bool secondtotals: !!filter2 && !filter2.empty
    readonly property bool ready: !!tablemodel && !!chartmodel && tablemodel.dataready && chartmodel.dataready

    anchors.fill: parent

    function exportName(prefix) {
        return prefix + Qt.formatDate(Dates.modelDate(filter1.rangestart), "yy-MM-dd") + "_"
                + Qt.formatDate(Dates.modelDate(filter1.rangeend), "yy-MM-dd") + ".csv";
    }

    function exportChart() {
        appsettings.saveAsCSV(chartmodel, exportName(chartprefix));
    }

    function exportTable() {
        appsettings.saveAsCSV(tablemodel, exportName(tableprefix));
    }

    function totalsTitle(filter) {
        return totalsprefix + (filter ? filter.locationtitle : "") + ")";
    }

    RowLayout {
        Layout.fillWidth: true
        CheckBox {
            objectName: "mergebox"
            text: "Merge Chart Date Ranges"
            visible: reportmodel.comparisonshown
            checked: reportmodel.mergechartdaterange
            onClicked: reportmodel.mergechartdaterange = checked
        }
        Rectangle {
            width: 12
            height: 12
            color: "#209fdf"
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "legend1"
            text: "Filter 1"
            color: "#209fdf"
        }
        Rectangle {
            width: 12
            height: 12
            color: "#99ca53"
            visible: reportmodel.comparisonshown
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "legend2"
            text: "Filter 2"
            color: "#99ca53"
            visible: reportmodel.comparisonshown
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "exportchartbutton"
            text: "Export Chart Data"
            onClicked: reportmodel.exportChart()
        }
    }

    ElementReportChart {
        objectName: "chart1"
        model: reportmodel.chartmodel
        visible: !reportmodel.mergechartdaterange || !reportmodel.comparisonshown
        Layout.minimumHeight: 200
        Layout.preferredHeight: 200
    }

    ElementReportChart {
        objectName: "chart2"
        model: reportmodel.chartmodel
        mode: "filter2"
        visible: !reportmodel.mergechartdaterange && reportmodel.comparisonshown
        Layout.minimumHeight: 200
        Layout.preferredHeight: 200
    }

    ElementReportChart {
        objectName: "chartmerged"
        model: reportmodel.chartmodel
        mode: "merged"
        visible: reportmodel.mergechartdaterange && reportmodel.comparisonshown
        Layout.minimumHeight: 200
        Layout.preferredHeight: 200
    }

    Button {
        objectName: "exporttablebutton"
        text: "Export Table Data"
        Layout.alignment: Qt.AlignRight
        onClicked: reportmodel.exportTable()
    }

    TableView {
        objectName: "reporttable"
        model: reportmodel.tablemodel
        Layout.fillWidth: true
        Layout.fillHeight: true

        rowDelegate: Rectangle {
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }

        ElementImageColumn {
            role: "image"
        }
        TableViewColumn {
            role: "title"
            title: "Product Title"
            width: reportmodel.width / 4.2
        }
        TableViewColumn {
            role: "brand"
            title: "Brand"
            width: reportmodel.width / 4.2
        }
        TableViewColumn {
            objectName: "total1column"
            role: "total1"
            title: reportmodel.totalsTitle(reportmodel.filter1)
            width: reportmodel.width / 4.2
        }
        TableViewColumn {
            objectName: "total2column"
            role: "total2"
            title: reportmodel.totalsTitle(reportmodel.filter2)
            width: reportmodel.width / 4.2
            visible: reportmodel.secondtotals
        }
    }

    // The cover over the whole section, outside the column's own layout.
    Item {
        Layout.preferredWidth: 0
        Layout.preferredHeight: 0
        Layout.maximumHeight: 0
        z: 100
        ElementLoadingScreen {
            objectName: "loadingcover"
            anchors.fill: undefined
            x: -parent.x
            y: -parent.y
            width: reportmodel.width
            height: reportmodel.height
            visible: !reportmodel.ready
        }
    }
}
