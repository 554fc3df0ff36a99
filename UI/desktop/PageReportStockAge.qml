import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// The stock age report of one location: a pie of seven age bands, the
// bands' counts and shares, and the products with their newest and oldest
// tagged items.
ElementReportFrame {
    id: root

    title: "Stock Age Report"
    singlelocation: true

    onStartDateSet: {
        reportStockAge.startDate = startDate
        reportStockAge.reset()
    }
    onEndDateSet: {
        reportStockAge.endDate = endDate
        reportStockAge.reset()
    }
    onLocationPicked: {
        reportStockAge.locationID = location_id
        reportStockAge.reset()
    }
    onDonePressed: reportStockAge.reset()
    onTabChanged: {
        reportStockAge.tabNumber = index
        reportStockAge.reset()
    }

    ReportStockAge {
        id: reportStockAge
        objectName: "reportStockAge"
    }

    Tab {
        id: tab1
        title: "Interactions"
        anchors.fill: parent
        anchors.margins: 10

        Item {
            anchors.fill: parent

            Item {
                id: abc
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: childrenRect.height + 10

                Item {
                    id: chartContainer
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: root.height * 0.3
                    height: root.height * 0.3
                    Chart {
                        id: chart_pie
                        objectName: "chart_pie"
                        width: chartContainer.width
                        height: chartContainer.height
                        chartType: Charts.ChartType.PIE
                        chartData: reportStockAge.chartdata
                        chartAnimated: true
                        chartAnimationDuration: 2000
                        chartAnimationEasing: Easing.Linear
                        Connections {
                            target: reportStockAge
                            function onChartdataChanged() { chart_pie.repaint() }
                        }
                    }
                }
                Item {
                    anchors.left: chartContainer.right
                    anchors.leftMargin: 30
                    anchors.top: parent.top
                    height: bands.height
                    ColumnLayout {
                        id: bands
                        objectName: "bands"
                        Text { text: "Stock Age Break Down"; font.pixelSize: 25; font.bold: true }
                        Text { objectName: "band1"; text: "Less than 1 month: " + reportStockAge.stock_month }
                        Text { objectName: "band2"; text: "1-2 months: " + reportStockAge.stock_12month }
                        Text { objectName: "band3"; text: "2-3 months: " + reportStockAge.stock_23month }
                        Text { objectName: "band4"; text: "3-6 months: " + reportStockAge.stock_36month }
                        Text { objectName: "band5"; text: "6-9 months " + reportStockAge.stock_69month }
                        Text { objectName: "band6"; text: "9-12 months: " + reportStockAge.stock_912month }
                        Text { objectName: "band7"; text: "Over a year: " + reportStockAge.stock_year }
                    }
                }
            }

            Item {
                anchors.top: abc.bottom
                anchors.topMargin: 20
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: parent.width
                TableView {
                    id: tbl1
                    objectName: "tbl1"
                    anchors.fill: parent
                    model: reportStockAge
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    Connections {
                        target: reportStockAge
                        function onDataChanged() {
                            if (root.tabView.currentIndex !== 0)
                                return
                            tbl1.model = {}
                            tbl1.model = reportStockAge
                        }
                    }
                    Connections {
                        target: root.btnExport
                        function onClicked() { appsettings.saveAsCSV(reportStockAge, "Stock Age Report.csv") }
                    }
                    TableViewColumn { title: "Product ID"; role: "Product ID"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Product"; role: "Title"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Created"; role: "Created"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Tagged"; role: "Newest Tagged"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Age"; role: "Newest Age"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Tagged"; role: "Oldest Tagged"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Age"; role: "Oldest Age"; width: tab1.width / 6.2 }
                }
            }
        }
    }
}
