import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// The manufacturer comparison report: each manufacturer's stock at the two picked locations
// as a pie and a table.
ElementReportFrame {
    id: root

    title: "Manufacturer Comparison"

    onStartDateSet: {
        reportManufacturerComparison.startDate = startDate
        reportManufacturerComparison.reset()
    }
    onEndDateSet: {
        reportManufacturerComparison.endDate = endDate
        reportManufacturerComparison.reset()
    }
    onLocationPicked: {
        if (list === 1)
            reportManufacturerComparison.locationIDFirst = location_id
        else
            reportManufacturerComparison.locationIDSecond = location_id
        reportManufacturerComparison.reset()
    }
    onDonePressed: reportManufacturerComparison.reset()
    onTabChanged: {
        reportManufacturerComparison.tabNumber = index
        reportManufacturerComparison.reset()
    }

    ReportManufacturerComparison {
        id: reportManufacturerComparison
        objectName: "reportManufacturerComparison"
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
                function onClicked() { appsettings.saveAsCSV(reportManufacturerComparison, "Manufacturer Comparison Report.csv") }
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
                        chartData: reportManufacturerComparison.chartdata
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
                    model: reportManufacturerComparison
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    // Each location's own figures: its stock, the items
                    // tagged in the range and the newest and oldest of them.
                    TableViewColumn { title: "Category"; role: "brand"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Stock (Location 1)"; role: "total1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Created (Location 1)"; role: "created1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Tagged (Location 1)"; role: "newesttagged1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Age (Location 1)"; role: "newestage1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Tagged (Location 1)"; role: "oldesttagged1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Age (Location 1)"; role: "oldestage1"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Stock (Location 2)"; role: "total2"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Created (Location 2)"; role: "created2"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Tagged (Location 2)"; role: "newesttagged2"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Newest Age (Location 2)"; role: "newestage2"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Tagged (Location 2)"; role: "oldesttagged2"; width: tab1.width / 6.2 }
                    TableViewColumn { title: "Oldest Age (Location 2)"; role: "oldestage2"; width: tab1.width / 6.2 }
                }
            }
        }
    }
}
