import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."
import "ReportDates.js" as Dates

// The dates and locations are the report model's own: each one given or
// picked is written into it once, and the model reloads itself.
ElementReportFrame {
    id: page
    property int location_id1: 0
    property int location_id2: 0

    report: reportProductInteraction
    crumb: "Avg. Interaction Duration"
    listTitle: "Average Product Interaction Duration Report"
    listModel: reportProductInteraction.tableduration
    titleRole: "title"
    productRows: true
    locationLists: 0
    detailPage: "PageProductAvgInteractionDetail.qml"
    detailProperties: function (row) {
        return {
            brand: String(row.brand),
            title: String(row.title),
            total1: String(row.total1),
            total2: String(row.total2),
            location1: reportProductInteraction.location1.title,
            location2: reportProductInteraction.location2.title,
            location_id2: reportProductInteraction.locationIDSecond
        }
    }

    onStartDateChanged: reportProductInteraction.startDate = Dates.day(startDate)
    onEndDateChanged: reportProductInteraction.endDate = Dates.day(endDate)
    onLocation_id1Changed: reportProductInteraction.locationIDFirst = location_id1
    onLocation_id2Changed: reportProductInteraction.locationIDSecond = location_id2

    ReportProductInteraction { id: reportProductInteraction }

    Item {
        id: abc1
        objectName: "abc1"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 10
        height: page.height / 4 + 10
        Item {
            anchors.left: parent.left
            anchors.top: parent.top
            width: abc1.width
            height: page.height / 4
            Chart {
                id: interactionchart
                objectName: "chart"
                width: parent.width - 10
                height: parent.height
                chartAnimated: true
                chartAnimationDuration: 2000
                chartAnimationEasing: Easing.Linear
                chartType: Charts.ChartType.LINE
                chartData: reportProductInteraction.chartinteractions
            }
        }
    }
}
