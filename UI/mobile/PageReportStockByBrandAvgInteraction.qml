import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportAvgInteraction
    crumb: "Stock Breakdown"
    listTitle: "Avg Interaction Duration"
    titleRole: "Brand"
    detailPage: "PageReportStockByBrandAvgInteractionDetail.qml"
    resetOnPick: false
    bothDates: true
    beforeReset: function () { reportAvgInteraction.isavgdurationmodel = true }
    chartOverDates: true
    chartMargins: 0
    chartHeight: 0.3 * page.height + 10

    ReportInteraction { id: reportAvgInteraction }

    Item {
        width: parent.width
        height: parent.height

        Connections {
            target: reportAvgInteraction
            function onBarChartDataChanged() { bar_chartTab2.repaint() }
        }

        Chart {
            id: bar_chartTab2
            objectName: "chart"
            width: parent.width - 20
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.BAR
            chartData: reportAvgInteraction.barChartData
        }
    }
}
