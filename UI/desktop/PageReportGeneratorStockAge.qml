import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import jbQuick.Charts 1.0
import "."

// The stock-age tab of the report generator: a pie of the tagged stock by
// age per filter, and the age groups as a table that also serves as legend.
Item {
    id: stockagetab

    property var report: typeof reportmodel !== "undefined" ? reportmodel : null
    readonly property var stockage: report ? report.stockagechart : null
    readonly property bool comparison: !!report && !!report.filter2 && !report.filter2.empty

    function exportName(today) {
        return "StockAgeSummary_" + Qt.formatDate(today, "yy-MM-dd") + ".csv";
    }

    function locationTitle(filter) {
        return filter ? filter.locationtitle : "";
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10

        GridLayout {
            rows: 2
            flow: GridLayout.TopToBottom
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                text: stockagetab.report && stockagetab.report.filter1 ? stockagetab.report.filter1.buttontitle : ""
                font.bold: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
            }
            Chart {
                objectName: "stockagepie1"
                width: 200
                height: 200
                Layout.fillWidth: true
                Layout.fillHeight: true
                chartType: Charts.ChartType.PIE
                chartAnimated: true
                chartAnimationDuration: 2000
                chartAnimationEasing: Easing.Linear
                chartData: stockagetab.stockage ? stockagetab.stockage.piechartdata : []
            }
            Text {
                visible: stockagetab.comparison
                text: stockagetab.comparison ? stockagetab.report.filter2.buttontitle : ""
                font.bold: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
            }
            Chart {
                objectName: "stockagepie2"
                visible: stockagetab.comparison
                width: 200
                height: 200
                Layout.fillWidth: true
                Layout.fillHeight: true
                chartType: Charts.ChartType.PIE
                chartAnimated: true
                chartAnimationDuration: 2000
                chartAnimationEasing: Easing.Linear
                chartData: stockagetab.stockage ? stockagetab.stockage.piechart2data : []
            }
        }

        Button {
            objectName: "exportstockagebutton"
            text: "Export Table Data"
            Layout.alignment: Qt.AlignRight
            onClicked: appsettings.saveAsCSV(stockagetab.stockage, stockagetab.exportName(new Date()))
        }

        TableView {
            objectName: "stockagetable"
            model: stockagetab.stockage
            Layout.fillWidth: true
            Layout.fillHeight: true

            rowDelegate: Rectangle {
                height: 30
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            }

            TableViewColumn {
                title: "Legend"
                role: "colour"
                delegate: Item {
                    Rectangle {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        color: styleData.value ? styleData.value : "transparent"
                    }
                }
            }
            TableViewColumn { title: "Age Group"; role: "agegroup" }
            TableViewColumn {
                title: "Total (" + stockagetab.locationTitle(stockagetab.report ? stockagetab.report.filter1 : null) + ")"
                role: "total1"
            }
            TableViewColumn {
                title: "Percent (" + stockagetab.locationTitle(stockagetab.report ? stockagetab.report.filter1 : null) + ")"
                role: "percent1"
            }
            TableViewColumn {
                objectName: "stockagetotal2"
                title: "Total (" + stockagetab.locationTitle(stockagetab.report ? stockagetab.report.filter2 : null) + ")"
                role: "total2"
                visible: stockagetab.comparison
            }
            TableViewColumn {
                objectName: "stockagepercent2"
                title: "Percent (" + stockagetab.locationTitle(stockagetab.report ? stockagetab.report.filter2 : null) + ")"
                role: "percent2"
                visible: stockagetab.comparison
            }
        }
    }
}
