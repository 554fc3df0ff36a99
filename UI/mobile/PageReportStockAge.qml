import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportStockAge
    crumb: "Stock By Brand"
    listTitle: "Stock Age Break Down"
    titleRole: "Title"
    detailPage: "PageReportStockAgeDetail.qml"
    locationLists: 1
    chartMargins: 0

    ReportStockAge { id: reportStockAge }

    Connections {
        target: reportStockAge
        function onChartdataChanged() { chart_pie.repaint() }
    }

    Item {
        id: chartContainer
        objectName: "chartContainer"
        width: page.height * 0.3
        height: width
        y: 5
        Chart {
            id: chart_pie
            objectName: "chart"
            width: parent.width
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportStockAge.chartdata
        }
    }

    Item {
        anchors.left: chartContainer.right
        anchors.leftMargin: 30
        anchors.verticalCenter: chartContainer.verticalCenter
        width: bands.implicitWidth
        height: bands.implicitHeight
        Column {
            id: bands
            objectName: "bands"
            Text { text: "Stock Age Break Down"; font.pixelSize: 14; font.bold: true }
            Text { objectName: "band0"; text: "Less than 1 month: " + reportStockAge.stock_month }
            Text { objectName: "band1"; text: "1-2 months: " + reportStockAge.stock_12month }
            Text { objectName: "band2"; text: "2-3 months: " + reportStockAge.stock_23month }
            Text { objectName: "band3"; text: "3-6 months: " + reportStockAge.stock_36month }
            Text { objectName: "band4"; text: "6-9 months " + reportStockAge.stock_69month }
            Text { objectName: "band5"; text: "9-12 months: " + reportStockAge.stock_912month }
            Text { objectName: "band6"; text: "Over a year: " + reportStockAge.stock_year }
        }
    }
}
