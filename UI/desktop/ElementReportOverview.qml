import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls 2.5 as QQC2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// The report at a glance for the main filter and, beside it, the comparison
// filter: summary tiles, interactions by category, brand and manufacturer,
// and the top products, each with a full list that sorts and exports.
Item {
    id: reportmodel

    property var filter1
    property var filter2
    property bool matchfilterdates: true
    property bool mergechartdaterange: true

    readonly property bool comparison: !!filter2 && !filter2.empty

    anchors.fill: parent

    // The value cut to its first four characters, not rounded: 66.666 -> "66.6%".
    function percentval(value) {
        return String(value).substring(0, 4) + "%";
    }

    function summaryValue(key) {
        var v = reportsummary.data[key];
        return v === undefined ? 0 : v;
    }

    function tileText(key, unit) {
        var text = summaryValue(key + "1") + unit;
        if (comparison)
            text += " vs " + summaryValue(key + "2") + unit;
        return text;
    }

    function legendText(title, percent1, total1, percent2, total2) {
        var text = title + " - " + percentval(percent1) + " (" + total1 + " Interactions)";
        if (comparison)
            text += " vs " + percentval(percent2) + " (" + total2 + " Interactions)";
        return text;
    }

    function detailExportName(today) {
        return topproductsfull.reporttype + "_" + Qt.formatDate(today, "yy-MM-dd") + ".csv";
    }

    function viewAll(fulltype) {
        topproductsfull.reporttype = fulltype;
        topchartdetails.open();
    }

    // The detail table's column for a role of the full list.
    function columnFor(entry) {
        var props = { role: entry.field, title: entry.title };
        if (entry.field === "imagesmall")
            return imageComponent.createObject(topcharttable, props);
        if (entry.field === "quantity")
            return quantityComponent.createObject(topcharttable, props);
        if (entry.field === "percent1" || (entry.field === "percent2" && comparison))
            return percentComponent.createObject(topcharttable, props);
        return columnComponent.createObject(topcharttable, props);
    }

    function buildColumns() {
        console.log("Calling topproductsfull resources");
        console.log("Calling topproductsfull roleList: " + JSON.stringify(topproductsfull.roleList));
        while (topcharttable.columnCount > 0)
            topcharttable.removeColumn(0);
        var roles = topproductsfull.roleList;
        for (var i = 0; roles && i < roles.length; ++i)
            topcharttable.addColumn(columnFor(roles[i]));
    }

    onComparisonChanged: buildColumns()

    ReportSummaryModel {
        id: reportsummary
        objectName: "reportsummary"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    component OverviewTable: ReportTableModel {
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    OverviewTable { id: reportcategoryoverview; objectName: "reportcategoryoverview"; reporttype: "categoryoverview"; chartpalette: "lightblue" }
    OverviewTable { id: reportbrandoverview; objectName: "reportbrandoverview"; reporttype: "brandoverview"; chartpalette: "purple" }
    OverviewTable { id: reportmanufactureroverview; objectName: "reportmanufactureroverview"; reporttype: "manufactureroverview"; chartpalette: "green" }
    OverviewTable { id: reporttopinteractionproducts; objectName: "reporttopinteractionproducts"; reporttype: "topinteractionproducts" }
    OverviewTable { id: reporttopdurationproducts; objectName: "reporttopdurationproducts"; reporttype: "topdurationproducts" }
    OverviewTable { id: reporttopsalesproducts; objectName: "reporttopsalesproducts"; reporttype: "topsalesproducts" }
    OverviewTable { id: reporttopprofitproducts; objectName: "reporttopprofitproducts"; reporttype: "topprofitproducts" }
    OverviewTable { id: reporthighconversionproducts; objectName: "reporthighconversionproducts"; reporttype: "highconversionproducts" }
    OverviewTable { id: reportlowconversionproducts; objectName: "reportlowconversionproducts"; reporttype: "lowconversionproducts" }

    component Tile: RowLayout {
        property int circle: 50
        property color tilecolour
        property string icon
        property string label
        property int labelsize: 16
        property int valuesize: 14
        property string value
        Rectangle {
            width: circle
            height: circle
            radius: width / 2
            color: tilecolour
            Image {
                anchors.fill: parent
                source: icon
                fillMode: Image.PreserveAspectFit
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Text { text: label; font.pixelSize: labelsize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
            Text { objectName: "tilevalue"; text: value; font.pixelSize: valuesize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        }
    }

    component BreakdownPanel: ColumnLayout {
        property string title
        property var model
        spacing: 0
        Layout.fillWidth: true
        ElementStyledRowLayout {
            color: "lightgrey"
            Layout.fillWidth: true
            Label { text: title; font.bold: true; Layout.fillWidth: true }
        }
        ElementStyledGridLayout {
            Layout.fillWidth: true
            border.width: 1
            border.color: "lightgrey"
            Item {
                implicitWidth: 300
                Layout.fillWidth: true
                // the titles over the 200-pixel pies (the legend is never taller)
                Layout.preferredHeight: Math.max(maintitle.implicitHeight, comparetitle.implicitHeight) + 200
                                        + breakdowngrid.rowSpacing + 10
                GridLayout {
                    id: breakdowngrid
                    width: parent.width
                    columns: 3
                    Text {
                        id: maintitle
                        text: reportmodel.filter1 ? reportmodel.filter1.buttontitle : ""
                        Layout.preferredWidth: 200
                        Layout.minimumWidth: 200
                        Layout.maximumWidth: 200
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                    }
                    Item { width: 200; height: 5; Layout.fillWidth: true }
                    Text {
                        id: comparetitle
                        text: reportmodel.comparison ? reportmodel.filter2.buttontitle : ""
                        Layout.preferredWidth: 200
                        Layout.minimumWidth: 200
                        Layout.maximumWidth: 200
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                    }
                    Item {
                        width: 200
                        height: 200
                        Layout.preferredWidth: 200
                        Layout.preferredHeight: 200
                        ElementReportPie { anchors.fill: parent; model: breakdown.model }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Repeater {
                            model: breakdown.model
                            RowLayout {
                                Rectangle { width: 20; height: 20; color: colour }
                                Text {
                                    objectName: "legendtext"
                                    text: reportmodel.legendText(title, percent1, total1, percent2, total2)
                                }
                            }
                        }
                        Item { width: 1; height: 1 }
                    }
                    Item {
                        width: 200
                        height: 200
                        Layout.preferredWidth: 200
                        Layout.preferredHeight: 200
                        visible: reportmodel.comparison
                        ElementReportPie { anchors.fill: parent; model: breakdown.model; mode: "filter2" }
                    }
                }
            }
        }
        id: breakdown
    }

    component TopPanel: ColumnLayout {
        id: toppanel
        property string title
        property var model
        property string fulltype
        property alias bar1colour: barchart.bar1colour
        property alias xaxislabel: barchart.xaxislabel
        property alias yaxislabel: barchart.yaxislabel
        spacing: 0
        Layout.fillWidth: true
        ElementStyledRowLayout {
            color: "lightgrey"
            Layout.fillWidth: true
            Label { text: toppanel.title; font.bold: true; Layout.fillWidth: true }
            Button {
                objectName: "viewall_" + toppanel.fulltype
                text: "View All"
                onClicked: reportmodel.viewAll(toppanel.fulltype)
            }
        }
        ElementStyledGridLayout {
            Layout.fillWidth: true
            border.width: 1
            border.color: "lightgrey"
            Item {
                width: 300
                height: 300
                Layout.fillWidth: true
                Layout.preferredHeight: 300
                ElementProductBarChart {
                    id: barchart
                    objectName: "barchart_" + toppanel.model.reporttype
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: 300
                    model: toppanel.model
                }
                Rectangle {
                    objectName: "nodata_" + toppanel.model.reporttype
                    anchors.fill: parent
                    color: "lightgrey"
                    visible: toppanel.model.count == 0
                    Text { anchors.centerIn: parent; text: "No Relevant Data Found" }
                }
            }
        }
    }

    ScrollView {
        id: overviewscroll
        objectName: "overviewscroll"
        anchors.fill: parent
        ColumnLayout {
            // the tab view's width, within the scroll bar
            width: Math.min(typeof tabbedcontent !== "undefined" ? tabbedcontent.width : reportmodel.width,
                            overviewscroll.viewport.width) - 10

            Text { text: "Summary"; font.pixelSize: 24 }
            GridLayout {
                objectName: "summarygrid"
                columns: 4
                Layout.fillWidth: true
                Tile {
                    Layout.columnSpan: 4
                    circle: 80; tilecolour: "darkred"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Interaction Sessions (Estimated Users)"; labelsize: 20; valuesize: 16
                    value: reportmodel.tileText("sessions", " sessions")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "orange"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Average Session Duration"; value: reportmodel.tileText("duration", " seconds")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "#EFCC00"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Average Products Interacted With Per Session"; value: reportmodel.tileText("avgproducts", " products")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "green"; icon: "qrc:/images/reporticon_interactions.png"
                    label: "Individual Product Interactions"; value: reportmodel.tileText("productinteractions", " interactions")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "darkblue"; icon: "qrc:/images/reporticon_interactionduration.png"
                    label: "Average Product Interaction Duration"; value: reportmodel.tileText("avgproductduration", " seconds")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "purple"; icon: "qrc:/images/reporticon_sales.png"
                    label: "Total Sales/Detagged Products"; value: reportmodel.tileText("sold", " products")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "grey"; icon: "qrc:/images/reporticon_salesperday.png"
                    label: "Average Sales/Detagged Products Per Day"; value: reportmodel.tileText("avgsold", " products")
                }
            }

            Text { text: "Product Interaction Summary"; font.pixelSize: 24 }
            BreakdownPanel { objectName: "categorypanel"; title: "Interactions by Category"; model: reportcategoryoverview }
            BreakdownPanel { objectName: "brandpanel"; title: "Interactions by Brand"; model: reportbrandoverview }
            BreakdownPanel { objectName: "manufacturerpanel"; title: "Interactions by Manufacturer"; model: reportmanufactureroverview }

            Text { text: "Top Products By Interactions and Sales"; font.pixelSize: 24 }
            TopPanel {
                title: "Products With The Most Interactions"; model: reporttopinteractionproducts
                fulltype: "topinteractionproductsfull"; bar1colour: "#12122b"
                xaxislabel: "Most Interacted With Products"; yaxislabel: "Interactions"
            }
            TopPanel {
                title: "Products With The Longest Interaction Durations"; model: reporttopdurationproducts
                fulltype: "topdurationproductsfull"; bar1colour: "#3a1b35"
                xaxislabel: "Longest Interacted With Products"; yaxislabel: "Interaction Duration (secs)"
            }
            TopPanel {
                title: "Products With The Highest Sales"; model: reporttopsalesproducts
                fulltype: "topsalesproductsfull"; bar1colour: "#1f421f"
                xaxislabel: "Highest Selling Products"; yaxislabel: "Sales Of Item"
            }
            TopPanel {
                title: "Products by Revenue"; model: reporttopprofitproducts
                fulltype: "topprofitproductsfull"; bar1colour: "#996305"
                xaxislabel: "Most Profitable Products"; yaxislabel: "Income From Item (Local Currency)"
            }
            TopPanel {
                title: "Products With The Highest Conversion Rate (Least Interactions Per Sale)"
                model: reporthighconversionproducts
                fulltype: "highconversionproductsfull"; bar1colour: "#511c1c"
                xaxislabel: "Least Interactions Per Sale"; yaxislabel: "Interactions Per Sale"
            }
            TopPanel {
                title: "Products With The Lowest Conversion Rate (Most Interactions Per Sale)"
                model: reportlowconversionproducts
                fulltype: "lowconversionproductsfull"; bar1colour: "#2f533e"
                xaxislabel: "Most Interactions Per Sale"; yaxislabel: "Interactions Per Sale"
            }
        }
    }

    QQC2.Popup {
        id: topchartdetails
        objectName: "topchartdetails"
        x: 20
        y: 20
        width: reportmodel.width
        height: reportmodel.height

        OverviewTable {
            id: topproductsfull
            objectName: "topproductsfull"
            reporttype: "topinteractionproductsfull"
            onRoleListChanged: {
                console.log("ReportTableModel onRoleListChanged called");
                topproductsproxy.source = topproductsfull;
                reportmodel.buildColumns();
            }
        }

        SortFilterProxyModel {
            id: topproductsproxy
            objectName: "topproductsproxy"
            source: topproductsfull
        }

        Component {
            id: columnComponent
            TableViewColumn { width: 100 }
        }
        Component {
            id: imageComponent
            ElementImageColumn { role: "imagesmall" }
        }
        Component {
            id: quantityComponent
            TableViewColumn {
                width: 50
                title: "Total"
                role: "quantity"
                delegate: Item {
                    Text {
                        anchors.fill: parent
                        anchors.margins: 10
                        text: styleData.value !== undefined ? styleData.value : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        renderType: Text.NativeRendering
                    }
                }
            }
        }
        Component {
            id: percentComponent
            TableViewColumn {
                width: 100
                title: "Percent"
                role: "percent1"
                delegate: Item {
                    Rectangle {
                        id: percentframe
                        anchors.fill: parent
                        anchors.margins: 2
                        border.width: 1
                        border.color: "lightgrey"
                        readonly property real value: Number(styleData.value)
                        Rectangle {
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            color: "green"
                            // a share above 100 fills the cell and no more
                            width: isFinite(percentframe.value)
                                   ? Math.max(0, Math.min(1, percentframe.value / 100)) * percentframe.width : 0
                        }
                        Text {
                            anchors.fill: parent
                            anchors.margins: 3
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            text: (isFinite(percentframe.value) ? Math.round(percentframe.value * 100) / 100 : 0) + "%"
                        }
                    }
                }
            }
        }

        ColumnLayout {
            anchors.fill: parent
            RowLayout {
                Layout.fillWidth: true
                Text { objectName: "rowcount"; text: "Showing " + topproductsfull.count + " rows" }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "exportdetailbutton"
                    text: "Export Data"
                    onClicked: appsettings.saveAsCSV(topproductsfull, reportmodel.detailExportName(new Date()))
                }
                Button {
                    objectName: "closedetailbutton"
                    text: "Close"
                    onClicked: topchartdetails.close()
                }
            }
            TableView {
                id: topcharttable
                objectName: "topcharttable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sortIndicatorVisible: true
                model: topproductsproxy
                rowDelegate: Rectangle {
                    height: 50
                    z: 5
                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    Behavior on height { NumberAnimation {} }
                }
                onColumnCountChanged: TableSort.showModelOrder(topcharttable, topproductsproxy)
                onSortIndicatorColumnChanged: TableSort.sortByArrow(topcharttable, topproductsproxy)
                onSortIndicatorOrderChanged: TableSort.sortByArrow(topcharttable, topproductsproxy)
                Component.onCompleted: reportmodel.buildColumns()
            }
        }
    }
}
