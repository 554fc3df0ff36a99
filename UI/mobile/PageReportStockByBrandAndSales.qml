import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportSales
    crumb: "Stock Breakdown"
    listTitle: "Sales"
    titleRole: "Brand"
    detailPage: "PageReportCategoryByBrandAndSalesDetail.qml"
    detailProperties: function (row) {
        return {
            title: row.Brand,
            total_Sale_Location1: String(row["Total Sale (Location 1)"]),
            total_Sale_Location2: String(row["Total Sale (Location 2)"]),
            location1: page.reportedTitle1,
            location2: page.reportedTitle2
        }
    }
    resetOnPick: false
    bothDates: true
    chartOverDates: true
    chartMargins: 10
    chartHeight: 10 + 0.3 * page.height

    ReportSales { id: reportSales }

    Item {
        objectName: "pieHolder1"
        width: parent.width / 2
        height: parent.height
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        visible: reportSales.graphNo === 0

        Connections {
            target: reportSales
            function onPieChartDataStore1Changed() {
                chart_pieStore12.repaint()
                chart_pieStore22.repaint()
            }
        }

        Chart {
            id: chart_pieStore12
            objectName: "chart_pieStore12"
            width: parent.width - 20
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportSales.pieChartDataStore1
        }
    }

    Item {
        objectName: "pieHolder2"
        width: parent.width / 2
        height: parent.height
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        visible: reportSales.graphNo === 1

        Chart {
            id: chart_pieStore22
            objectName: "chart_pieStore22"
            width: parent.width - 20
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportSales.pieChartDataStore2
        }
    }

    Rectangle {
        parent: page.dateHeader
        width: 40
        height: 40
        anchors.left: parent.left
        anchors.verticalCenter: page.chartRow.verticalCenter
        anchors.margins: 20
        Button {
            id: left
            objectName: "left"
            anchors.fill: parent
            text: "<"
            enabled: reportSales.graphNo !== 0
            onClicked: if (reportSales.graphNo > 0) reportSales.graphNo = reportSales.graphNo - 1
        }
    }

    Rectangle {
        parent: page.dateHeader
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.verticalCenter: page.chartRow.verticalCenter
        anchors.margins: 20
        Button {
            id: right
            objectName: "right"
            anchors.fill: parent
            text: ">"
            enabled: reportSales.graphNo !== 1
            onClicked: if (reportSales.graphNo < 1) reportSales.graphNo = reportSales.graphNo + 1
        }
    }
}
