import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "../jbQuick/Charts/QChart.js" as Charts
import "../jbQuick/Charts/QChartGallery.js" as ChartsData
import "."

// The tag page of track and trace: two empty tabs and the chart kit's
// sample charts.
ColumnLayout {
    id: root

    property string pagetitle: "Reports"

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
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
            Text { text: "Stock By Brand"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: if (typeof stackView !== "undefined") stackView.cleanPop()
            }
        }
    }

    TabView {
        objectName: "tabView"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10

        Tab { title: "Product Details"; anchors.fill: parent; anchors.margins: 10; Item {} }
        Tab { title: "Product History"; anchors.fill: parent; anchors.margins: 10; Item {} }
        Tab {
            title: "Test 1"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_line
                objectName: "chart_line"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.LINE
                chartData: ChartsData.ChartLineData
                chartAnimated: true
                chartAnimationEasing: Easing.InOutElastic
                chartAnimationDuration: 2000
            }
        }
        Tab {
            title: "Test 2"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_polar
                objectName: "chart_polar"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.POLAR
                chartData: ChartsData.ChartPolarData
                chartAnimated: true
                chartAnimationEasing: Easing.InBounce
                chartAnimationDuration: 2000
            }
        }
        Tab {
            title: "Test 3"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_radar
                objectName: "chart_radar"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.RADAR
                chartData: ChartsData.ChartRadarData
                chartAnimated: true
                chartAnimationEasing: Easing.OutBounce
                chartAnimationDuration: 2000
            }
        }
        Tab {
            title: "Test 4"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_pie
                objectName: "chart_pie"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.PIE
                chartData: ChartsData.ChartPieData
                chartAnimated: true
                chartAnimationEasing: Easing.Linear
                chartAnimationDuration: 2000
            }
        }
        Tab {
            title: "Test 5"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_bar
                objectName: "chart_bar"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.BAR
                chartData: ChartsData.ChartBarData
                chartAnimated: true
                chartAnimationEasing: Easing.OutBounce
                chartAnimationDuration: 2000
            }
        }
        Tab {
            title: "Test 6"
            anchors.fill: parent
            anchors.margins: 10
            Chart {
                id: chart_doughnut
                objectName: "chart_doughnut"
                width: parent.width
                height: parent.height
                chartType: Charts.ChartType.DOUGHNUT
                chartData: ChartsData.ChartDoughnutData
                chartAnimated: true
                chartAnimationEasing: Easing.OutElastic
                chartAnimationDuration: 2000
            }
        }
    }
}
