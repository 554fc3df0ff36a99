import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// The brand comparison report: two locations compared brand by brand in
// four tabs, each with its own model; only the current tab's model reloads.
ElementReportFrame {
    id: root


    title: "Brand Comparison Report"
    tabsaboveexport: true

    function reset(currentIndex) {
        if (currentIndex == 0) {
            reportStockByBrand.tabNumber = currentIndex
            reportStockByBrand.startDate = root.startDate
            reportStockByBrand.endDate = root.endDate
            reportStockByBrand.reset()
        } else if (currentIndex == 1) {
            reportInteraction.isavgdurationmodel = false
            reportInteraction.startDate = root.startDate
            reportInteraction.endDate = root.endDate
            reportInteraction.reset()
        } else if (currentIndex == 2) {
            reportAvgInteraction.isavgdurationmodel = true
            reportAvgInteraction.startDate = root.startDate
            reportAvgInteraction.endDate = root.endDate
            reportAvgInteraction.reset()
        } else if (currentIndex == 3) {
            reportSales.startDate = root.startDate
            reportSales.endDate = root.endDate
            reportSales.reset()
        }
    }

    onTabChanged: reset(index)
    onStartDateSet: reset(root.tabView.currentIndex)
    onEndDateSet: reset(root.tabView.currentIndex)
    onDonePressed: reset(root.tabView.currentIndex)
    onLocationPicked: {
        var models = [reportStockByBrand, reportAvgInteraction, reportInteraction, reportSales]
        for (var i = 0; i < models.length; ++i) {
            if (list === 1)
                models[i].locationIDFirst = location_id
            else
                models[i].locationIDSecond = location_id
        }
    }

    ReportStockByBrand { id: reportStockByBrand; objectName: "reportStockByBrand" }
    ReportInteraction { id: reportInteraction; objectName: "reportInteraction" }
    ReportInteraction { id: reportAvgInteraction; objectName: "reportAvgInteraction" }
    ReportSales { id: reportSales; objectName: "reportSales" }

    Tab {
        id: tab1
        title: "Stock Breakdown"
        anchors.fill: parent
        anchors.margins: 10
        Item {
            anchors.fill: parent
            Row {
                id: abc
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                height: root.height * 0.3 + 10
                Item {
                    anchors.top: parent.top
                    width: abc.width / 4
                    height: abc.height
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
                        chartType: Charts.ChartType.PIE
                        chartData: reportStockByBrand.pieChartDataStore1
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                    Text {
                        height: 30
                        anchors.top: chart_pieStore1.bottom
                        anchors.left: chart_pieStore1.left
                        anchors.leftMargin: 50
                        width: chart_pieStore1.width - anchors.leftMargin
                        wrapMode: Text.WordWrap
                        text: "Current Stock By Brand (Store 1)"
                    }
                }
                Item {
                    anchors.top: parent.top
                    width: abc.width / 4
                    height: abc.height
                    Chart {
                        id: chart_pieStore2
                        objectName: "chart_pieStore2"
                        width: parent.width - 20
                        height: parent.height - 30
                        chartType: Charts.ChartType.PIE
                        chartData: reportStockByBrand.pieChartDataStore2
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                    Text {
                        height: 30
                        anchors.top: chart_pieStore2.bottom
                        anchors.left: chart_pieStore2.left
                        anchors.leftMargin: 50
                        width: chart_pieStore2.width - anchors.leftMargin
                        wrapMode: Text.WordWrap
                        text: "Current Stock By Brand (Store 2)"
                    }
                }
                Item {
                    anchors.top: parent.top
                    width: abc.width / 4
                    height: abc.height
                    Chart {
                        id: chart_barTab1
                        objectName: "chart_barTab1"
                        width: parent.width - 20
                        height: parent.height - 30
                        chartType: Charts.ChartType.BAR
                        chartData: reportStockByBrand.barChartDataStore1
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                    Text {
                        height: 30
                        anchors.top: chart_barTab1.bottom
                        anchors.left: chart_barTab1.left
                        anchors.leftMargin: 50
                        width: chart_barTab1.width - anchors.leftMargin
                        wrapMode: Text.WordWrap
                        text: "Sales(Location 1): This month vs Last Month"
                    }
                }
                Item {
                    anchors.top: parent.top
                    width: abc.width / 4
                    height: abc.height
                    Chart {
                        id: chart_bar2Tab1
                        objectName: "chart_bar2Tab1"
                        width: parent.width - 20
                        height: parent.height - 30
                        chartType: Charts.ChartType.BAR
                        chartData: reportStockByBrand.barChartDataStore2
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                    Text {
                        height: 30
                        anchors.top: chart_bar2Tab1.bottom
                        anchors.left: chart_bar2Tab1.left
                        anchors.leftMargin: 50
                        width: chart_bar2Tab1.width - anchors.leftMargin
                        wrapMode: Text.WordWrap
                        text: "Sales(Location 2): This month vs Last Month"
                    }
                }
            }
            Item {
                anchors.top: abc.bottom
                anchors.topMargin: 30
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: parent.width
                TableView {
                    id: tbl1
                    objectName: "tbl1"
                    anchors.fill: parent
                    model: reportStockByBrand
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    Connections {
                        target: reportStockByBrand
                        function onDataChanged() {
                            if (root.tabView.currentIndex !== 0)
                                return
                            tbl1.model = {}
                            tbl1.model = reportStockByBrand
                        }
                    }
                    Connections {
                        target: root.btnExport
                        function onClicked() {
                            if (root.tabView.currentIndex === 0)
                                appsettings.saveAsCSV(reportStockByBrand, "Stock By Brand Report.csv")
                        }
                    }
                    TableViewColumn {
                        title: "Chart Color"
                        role: "Chart Color"
                        width: 150
                        delegate: Rectangle {
                            anchors.fill: parent
                            color: styleData.value !== undefined ? styleData.value : "transparent"
                        }
                    }
                    TableViewColumn {
                        id: firstColumn
                        title: "Chart"
                        role: "Brand ID"
                        width: 100
                        delegate: CheckBox {
                            id: checkBox
                            objectName: "checkBox_" + styleData.value
                            checked: !!reportStockByBrand.containsBrand(styleData.value)
                            onCheckedChanged: {
                                if (checked)
                                    reportStockByBrand.selectBrandWithID(styleData.value)
                                else
                                    reportStockByBrand.deselectBrandWithID(styleData.value)
                            }
                        }
                    }
                    TableViewColumn { title: "Brand"; role: "Brand"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Stock In (Store1)"; role: "Stock In (Store1)"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Stock Out (Store1)"; role: "Stock Out (Store1)"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Current Stock (Store1)"; role: "Current Stock (Store1)"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Stock In (Store2)"; role: "Stock In (Store2)"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Stock Out (Store2)"; role: "Stock Out (Store2)"; width: (tab1.width - 250) / 7.2 }
                    TableViewColumn { title: "Current Stock (Store2)"; role: "Current Stock (Store2)"; width: (tab1.width - 250) / 7.2 }
                }
            }
        }
    }

    Tab {
        id: tab2
        title: "Interactions"
        anchors.fill: parent
        anchors.margins: 10
        Item {
            id: tab2content
            anchors.fill: parent
            Item {
                id: abc2
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    width: abc2.width
                    height: root.height * 0.3
                    Connections {
                        target: reportInteraction
                        function onBarChartDataChanged() { chart_Bar.repaint() }
                    }
                    Chart {
                        id: chart_Bar
                        objectName: "chart_Bar"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.BAR
                        chartData: reportInteraction.barChartData
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                }
            }
            Item {
                anchors.top: abc2.bottom
                anchors.topMargin: 15
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: parent.width
                TableView {
                    id: tbl2
                    objectName: "tbl2"
                    anchors.fill: parent
                    model: reportInteraction
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    Connections {
                        target: reportInteraction
                        function onDataChanged() {
                            if (root.tabView.currentIndex !== 1)
                                return
                            tbl2.model = {}
                            tbl2.model = reportInteraction
                        }
                    }
                    Connections {
                        target: root.btnExport
                        function onClicked() {
                            if (root.tabView.currentIndex === 1)
                                appsettings.saveAsCSV(reportInteraction, "Brand Interactions Report.csv")
                        }
                    }
                    TableViewColumn {
                        id: firstColumntb2
                        title: "Chart"
                        role: "Brand ID"
                        width: 100
                        delegate: CheckBox {
                            id: checkBox2
                            objectName: "checkBox2_" + styleData.value
                            checked: !!reportInteraction.containsBrand(styleData.value)
                            onCheckedChanged: {
                                if (checked)
                                    reportInteraction.selectBrandWithID(styleData.value)
                                else
                                    reportInteraction.deselectBrandWithID(styleData.value)
                            }
                        }
                    }
                    TableViewColumn { title: "Brand"; role: "Brand"; width: (tab2content.width - 100) / 5.2 }
                    TableViewColumn { title: "Interactions Total (Location 1)"; role: "Interactions Total (Location 1)"; width: (tab2content.width - 100) / 5.2 }
                    TableViewColumn { title: "Avg. Interactions Per Day (Location 1)"; role: "Avg. Interactions Per Day (Location 1)"; width: (tab2content.width - 100) / 5.2 }
                    TableViewColumn { title: "Interactions Total (Location 2)"; role: "Interactions Total (Location 2)"; width: (tab2content.width - 100) / 5.2 }
                    TableViewColumn { title: "Avg. Interactions Per Day (Location 2)"; role: "Avg. Interactions Per Day (Location 2)"; width: (tab2content.width - 100) / 5.2 }
                }
            }
        }
    }

    Tab {
        title: "Avg. Interaction Duration"
        anchors.fill: parent
        anchors.margins: 10
        Item {
            id: tab3content
            anchors.fill: parent
            Item {
                id: abc3
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    width: abc3.width
                    height: root.height * 0.3
                    Connections {
                        target: reportAvgInteraction
                        function onBarChartDataChanged() { bar_chartTab2.repaint() }
                    }
                    Chart {
                        id: bar_chartTab2
                        objectName: "bar_chartTab2"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.BAR
                        chartData: reportAvgInteraction.barChartData
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                }
            }
            Item {
                anchors.top: abc3.bottom
                anchors.topMargin: 15
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                TableView {
                    id: tbl3
                    objectName: "tbl3"
                    anchors.fill: parent
                    model: reportAvgInteraction
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    Connections {
                        target: reportAvgInteraction
                        function onDataChanged() {
                            if (root.tabView.currentIndex !== 2)
                                return
                            tbl3.model = {}
                            tbl3.model = reportAvgInteraction
                        }
                    }
                    Connections {
                        target: root.btnExport
                        function onClicked() {
                            if (root.tabView.currentIndex === 2)
                                appsettings.saveAsCSV(reportAvgInteraction, "Brand Avg. Interactions Report.csv")
                        }
                    }
                    TableViewColumn {
                        id: firstColumntb3
                        title: "Chart"
                        role: "Brand ID"
                        width: 100
                        delegate: CheckBox {
                            id: checkBox3
                            objectName: "checkBox3_" + styleData.value
                            checked: !!reportAvgInteraction.containsBrand(styleData.value)
                            onCheckedChanged: {
                                if (checked)
                                    reportAvgInteraction.selectBrandWithID(styleData.value)
                                else
                                    reportAvgInteraction.deselectBrandWithID(styleData.value)
                            }
                        }
                    }
                    TableViewColumn { title: "Brand"; role: "Brand"; width: (tab3content.width - 100) / 4.2 }
                    TableViewColumn { title: "Brand ID"; role: "Brand ID"; width: (tab3content.width - 100) / 4.2 }
                    TableViewColumn { title: "Average Int. Duration (Location 1)"; role: "Average Int. Duration (Location 1)"; width: (tab3content.width - 100) / 4.2 }
                    TableViewColumn { title: "Average Int. Duration (Location 2)"; role: "Average Int. Duration (Location 2)"; width: (tab3content.width - 100) / 4.2 }
                }
            }
        }
    }

    Tab {
        title: "Sales"
        anchors.fill: parent
        anchors.margins: 10
        Item {
            anchors.fill: parent
            Row {
                id: abc4
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                height: root.height * 0.3 + 10
                Item {
                    anchors.top: parent.top
                    width: abc4.width / 2
                    height: abc4.height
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
                        chartType: Charts.ChartType.PIE
                        chartData: reportSales.pieChartDataStore1
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                }
                Item {
                    anchors.top: parent.top
                    width: abc4.width / 2
                    height: abc4.height
                    Chart {
                        id: chart_pieStore22
                        objectName: "chart_pieStore22"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.PIE
                        chartData: reportSales.pieChartDataStore2
                        chartAnimated: true
                        chartAnimationEasing: Easing.Linear
                        chartAnimationDuration: 2000
                    }
                }
            }
            Item {
                anchors.top: abc4.bottom
                anchors.topMargin: 15
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                TableView {
                    id: tbl4
                    objectName: "tbl4"
                    anchors.fill: parent
                    model: reportSales
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    Connections {
                        target: reportSales
                        function onDataChanged() {
                            if (root.tabView.currentIndex !== 3)
                                return
                            tbl4.model = {}
                            tbl4.model = reportSales
                        }
                    }
                    Connections {
                        target: root.btnExport
                        function onClicked() {
                            if (root.tabView.currentIndex === 3)
                                appsettings.saveAsCSV(reportSales, "Brand Sales Report.csv")
                        }
                    }
                    TableViewColumn {
                        title: "Chart Color"
                        role: "Chart Color"
                        width: 150
                        delegate: Rectangle {
                            anchors.fill: parent
                            color: styleData.value !== undefined ? styleData.value : "transparent"
                        }
                    }
                    TableViewColumn {
                        id: firstColumn4
                        title: "Chart"
                        role: "Brand ID"
                        width: 100
                        delegate: CheckBox {
                            id: checkBox4
                            objectName: "checkBox4_" + styleData.value
                            checked: !!reportSales.containsBrand(styleData.value)
                            onCheckedChanged: {
                                if (checked)
                                    reportSales.selectBrandWithID(styleData.value)
                                else
                                    reportSales.deselectBrandWithID(styleData.value)
                            }
                        }
                    }
                    TableViewColumn { title: "Brand"; role: "Brand"; width: 300 }
                    TableViewColumn { title: "Total Sale (Location 1)"; role: "Total Sale (Location 1)"; width: 350 }
                    TableViewColumn { title: "Total Sale (Location 2)"; role: "Total Sale (Location 2)"; width: 350 }
                }
            }
        }
    }
}
