import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// The category comparison report: each category's stock as a pie and a table.
ElementReportFrame {
    id: root

    title: "Category Comparison"

    onStartDateSet: {
        reportCategoryComparison.startDate = startDate
        reportCategoryComparison.reset()
    }
    onEndDateSet: {
        reportCategoryComparison.endDate = endDate
        reportCategoryComparison.reset()
    }
    onLocationPicked: {
        if (list === 1)
            reportCategoryComparison.locationIDFirst = location_id
        else
            reportCategoryComparison.locationIDSecond = location_id
        reportCategoryComparison.reset()
    }
    onDonePressed: reportCategoryComparison.reset()
    onTabChanged: {
        reportCategoryComparison.tabNumber = index
        reportCategoryComparison.reset()
    }

    ReportCategoryComparison {
        id: reportCategoryComparison
        objectName: "reportCategoryComparison"
    }

    Tab {
        id: tab1
        title: "Interactions"
        anchors.fill: parent
        anchors.margins: 10

        Item {
            anchors.fill: parent

            Connections {
                target: root.btnExport
                function onClicked() { appsettings.saveAsCSV(reportCategoryComparison, "Category Comparison Report.csv") }
            }

            Item {
                id: abc
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    id: chartContainer
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: root.height * 0.3
                    height: root.height * 0.3
                    Chart {
                        objectName: "chart"
                        width: parent.width
                        height: parent.height
                        chartType: Charts.ChartType.PIE
                        chartData: reportCategoryComparison.chartdata
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                }
            }

            Item {
                anchors.top: abc.bottom
                anchors.topMargin: 15
                anchors.bottom: parent.bottom
                width: parent.width
                TableView {
                    objectName: "table"
                    anchors.fill: parent
                    model: reportCategoryComparison
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { title: "Category"; role: "brand"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Created"; role: "total"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Tagged"; role: "total"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Age"; role: "total"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Tagged"; role: "total"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Age"; role: "total"; width: tab1.width / 6.2 }
                }
            }
        }
    }
}
