import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportManufacturerComparison
    crumb: "Manufacturer Comparison"
    listTitle: "Manufecturer Compariosn"
    titleRole: "brand"
    detailPage: "PageReportCategoryComparisonDetail.qml"
    // The detail shows the first location's figures of the row.
    detailProperties: function (row) {
        function text(v) { return v === undefined || v === null ? "" : String(v) }
        return { brand: row.brand, created: text(row.created1), newesttagged: text(row.newesttagged1),
                 newestage: text(row.newestage1), oldesttagged: text(row.oldesttagged1), oldestage: text(row.oldestage1) }
    }
    chartOverDates: true
    chartMargins: 0
    chartHeight: 10 + 0.3 * page.height

    ReportManufacturerComparison { id: reportManufacturerComparison }

    Item {
        id: chartContainer
        objectName: "chartContainer"
        width: parent.width
        height: parent.height
        Chart {
            id: chart
            objectName: "chart"
            width: parent.width
            height: parent.height
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportManufacturerComparison.chartdata
        }
    }
}
