import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// Daily sales quantities across all stores and for this store, each as a
// table beside a line chart.
Item {
    id: root

    property string pagetitle: "Reports"

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    Rectangle {
        id: breadcrumbtrail
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: if (typeof stackView !== "undefined")
                               stackView.pop(stackView.find(function (item) { return item.objectName == "PageHomeScreen" }))
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Point of Sale"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: if (typeof stackView !== "undefined") stackView.cleanPop()
            }
        }
    }

    Item {
        id: formfields
        z: 10
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: childrenRect.height
        Item {
            z: 10
            width: parent.width
            height: childrenRect.height
            Column {
                anchors.top: parent.top
                anchors.topMargin: 5
                width: parent.width
            }
        }
    }

    TabView {
        objectName: "tabView"
        anchors.top: formfields.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10

        Tab {
            title: "Across All Stores"
            anchors.fill: parent
            anchors.margins: 10
            Item {
                anchors.fill: parent
                Item {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width / 2
                    TableView {
                        objectName: "alltable"
                        anchors.fill: parent
                        model: ReportPointOfSale {
                            id: reportalllocationsmodel
                            objectName: "reportalllocationsmodel"
                        }
                        rowDelegate: Rectangle {
                            height: 30
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }
                        TableViewColumn { title: "Date"; role: "dt"; width: 300 }
                        TableViewColumn { title: "Quantity"; role: "total"; width: 100 }
                    }
                }
                Item {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width / 2
                    Chart {
                        id: chart_line
                        objectName: "chart_line"
                        width: parent.width
                        height: parent.height
                        chartType: Charts.ChartType.LINE
                        chartData: reportalllocationsmodel.chartdata
                        chartAnimated: true
                        chartAnimationEasing: Easing.InOutElastic
                        chartAnimationDuration: 2000
                    }
                }
            }
        }

        Tab {
            title: "This Store"
            anchors.fill: parent
            anchors.margins: 10
            Item {
                anchors.fill: parent
                Item {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width / 2
                    TableView {
                        objectName: "thistable"
                        anchors.fill: parent
                        model: ReportPointOfSale {
                            id: reportthislocationsmodel
                            objectName: "reportthislocationsmodel"
                            location_id: typeof appsettings !== "undefined" ? appsettings.location_id : 0
                        }
                        rowDelegate: Rectangle {
                            height: 30
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }
                        TableViewColumn { title: "Date"; role: "dt"; width: 300 }
                        TableViewColumn { title: "Quantity"; role: "total"; width: 100 }
                    }
                }
                Item {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width / 2
                    Chart {
                        objectName: "chart_thisstore"
                        width: parent.width
                        height: parent.height
                        chartType: Charts.ChartType.LINE
                        chartData: reportthislocationsmodel.chartdata
                        chartAnimated: true
                        chartAnimationEasing: Easing.InOutElastic
                        chartAnimationDuration: 2000
                    }
                }
            }
        }
    }
}
