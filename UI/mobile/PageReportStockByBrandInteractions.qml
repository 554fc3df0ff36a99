import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportInteraction
    crumb: "Stock Breakdown"
    listTitle: "Interactions"
    titleRole: "Brand"
    detailPage: "PageReportStockByBrandInteractionsDetail.qml"
    resetOnPick: false
    bothDates: true
    beforeReset: function () { reportInteraction.isavgdurationmodel = false }
    chartOverDates: true
    chartMargins: 0
    chartHeight: 0.3 * page.height + 10

    ReportInteraction { id: reportInteraction }

    Item {
        width: parent.width
        height: parent.height

        Connections {
            target: reportInteraction
            function onBarChartDataChanged() { chart_Bar.repaint() }
        }

        Chart {
            id: chart_Bar
            objectName: "chart"
            width: parent.width - 20
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.BAR
            chartData: reportInteraction.barChartData
        }
    }
}
