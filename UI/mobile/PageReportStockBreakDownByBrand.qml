import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

ElementReportFrame {
    id: page
    report: reportStockByBrand
    crumb: "Stock Breakdown"
    listTitle: "Break Down"
    titleRole: "Brand"
    detailPage: "PageReportCategoryComparisonDetail.qml"
    resetOnPick: false
    bothDates: true
    chartOverDates: true
    chartMargins: 10
    chartHeight: 0.3 * page.height + 10

    ReportStockByBrand { id: reportStockByBrand }

    Item {
        id: firstGraph
        objectName: "firstGraph"
        width: parent.width / 3
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter

        Connections {
            target: reportStockByBrand
            function onPieChartDataStore1Changed() {
                chart_pieStore1.repaint()
                chart_pieStore2.repaint()
                chart_barTab1.repaint()
                chart_bar2Tab1.repaint()
            }
        }

        Chart {
            id: chart_pieStore1
            objectName: "chart_pieStore1"
            width: parent.width - 20
            height: parent.height - 30
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportStockByBrand.pieChartDataStore1
        }
        Text {
            height: 30
            anchors.top: chart_pieStore1.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Current Stock By Brand (Store 1)"
        }

        states: [
            State { when: reportStockByBrand.graphNo === 0; PropertyChanges { target: firstGraph; opacity: 1 } },
            State { when: reportStockByBrand.graphNo !== 0; PropertyChanges { target: firstGraph; opacity: 0 } }
        ]
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
        }
    }

    Item {
        id: secGraph
        objectName: "secGraph"
        width: parent.width / 3
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter

        Chart {
            id: chart_pieStore2
            objectName: "chart_pieStore2"
            width: parent.width - 20
            height: parent.height - 40
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.PIE
            chartData: reportStockByBrand.pieChartDataStore2
        }
        Text {
            height: 30
            anchors.top: chart_pieStore2.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Current Stock By Brand (Store 2)"
        }

        states: [
            State { when: reportStockByBrand.graphNo === 1; PropertyChanges { target: secGraph; opacity: 1 } },
            State { when: reportStockByBrand.graphNo !== 1; PropertyChanges { target: secGraph; opacity: 0 } }
        ]
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
        }
    }

    Item {
        id: thirdGraph
        objectName: "thirdGraph"
        width: parent.width / 3
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter

        Chart {
            id: chart_barTab1
            objectName: "chart_barTab1"
            width: parent.width - 20
            height: parent.height - 30
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.BAR
            chartData: reportStockByBrand.barChartDataStore1
        }
        Text {
            height: 30
            anchors.top: chart_barTab1.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sales(Location 1): This month vs Last Month"
        }

        states: [
            State { when: reportStockByBrand.graphNo === 2; PropertyChanges { target: thirdGraph; opacity: 1 } },
            State { when: reportStockByBrand.graphNo !== 2; PropertyChanges { target: thirdGraph; opacity: 0 } }
        ]
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
        }
    }

    Item {
        id: forthGraph
        objectName: "forthGraph"
        width: parent.width / 3
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter

        Chart {
            id: chart_bar2Tab1
            objectName: "chart_bar2Tab1"
            width: parent.width - 20
            height: parent.height - 30
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartType: Charts.ChartType.BAR
            chartData: reportStockByBrand.barChartDataStore2
        }
        Text {
            height: 30
            anchors.top: chart_bar2Tab1.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sales(Location 2): This month vs Last Month"
        }

        states: [
            State { when: reportStockByBrand.graphNo === 3; PropertyChanges { target: forthGraph; opacity: 1 } },
            State { when: reportStockByBrand.graphNo !== 3; PropertyChanges { target: forthGraph; opacity: 0 } }
        ]
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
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
            enabled: reportStockByBrand.graphNo !== 0
            onClicked: if (reportStockByBrand.graphNo > 0) reportStockByBrand.graphNo = reportStockByBrand.graphNo - 1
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
            enabled: reportStockByBrand.graphNo !== 3
            onClicked: if (reportStockByBrand.graphNo < 3) reportStockByBrand.graphNo = reportStockByBrand.graphNo + 1
        }
    }
}
