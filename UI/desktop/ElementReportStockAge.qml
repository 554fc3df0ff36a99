import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Controls 2.0 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."

// The report generator's stock age tab: the age bands of both filters as
// rings with a legend table; a double-click lists a band's products.
ColumnLayout {
    id: reportmodel

    property var filter1
    property var filter2
    property bool matchfilterdates: true
    property bool mergechartdaterange: true
    // the day the export names carry; today unless set
    property var today: null

    readonly property bool comparing: !!filter2 && !filter2.empty

    anchors.fill: parent

    function dayText(day) {
        return Qt.formatDate(day ? day : new Date(), "yy-MM-dd")
    }

    function summaryName() {
        return "StockAgeSummary_" + dayText(today) + ".csv"
    }

    function productsName() {
        return "StockByAge_" + dayText(today) + ".csv"
    }

    // "yyyy-MM-dd" as a local date, moved by a number of days
    function parseDay(text, offset) {
        var parts = String(text).split("-")
        return new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]) + offset)
    }

    function drillDown(row) {
        if (row < 0 || row >= reportstockagechart.rowCount())
            return
        var band = reportstockagechart.get(row)
        console.log("rangestart:" + band.rangestart)
        console.log("rangeend:" + band.rangeend)
        var start = parseDay(band.rangestart, 0)
        // the load keeps its end day out: pass the day after the band's last
        var end = parseDay(band.rangeend, 1)
        filteredbreakdownmodel1.loadFilteredStockByAge(filter1, start, end)
        filteredbreakdownmodel2.loadFilteredStockByAge(filter2, start, end)
        stocklistPopup.open()
    }

    ReportTableModel {
        id: reportstockagechart
        objectName: "reportstockagechart"
        reporttype: "stockagechart"
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
    }

    ProductQuantityTableModel {
        id: filteredbreakdownmodel1
        objectName: "filteredbreakdownmodel1"
    }

    ProductQuantityTableModel {
        id: filteredbreakdownmodel2
        objectName: "filteredbreakdownmodel2"
    }

    // the loading screen over the whole tab, from a holder of no height at
    // the layout's top
    Item {
        z: 100
        Layout.fillWidth: true
        Layout.preferredHeight: 0
        ElementLoadingScreen {
            objectName: "loadingscreen"
            anchors.fill: undefined
            width: reportmodel.width
            height: reportmodel.height
            visible: !reportstockagechart.dataready
        }
    }

    GridLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        rows: 2
        flow: GridLayout.TopToBottom

        Text {
            objectName: "title1"
            Layout.fillWidth: true
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: reportmodel.filter1 ? reportmodel.filter1.buttontitle : ""
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 200
            implicitHeight: 200
            ElementReportPie {
                objectName: "pie1"
                anchors.fill: parent
                model: reportstockagechart
            }
        }
        Text {
            objectName: "title2"
            visible: reportmodel.comparing
            Layout.fillWidth: true
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: reportmodel.filter2 ? reportmodel.filter2.buttontitle : ""
        }
        Item {
            objectName: "pie2holder"
            visible: reportmodel.comparing
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 200
            implicitHeight: 200
            ElementReportPie {
                objectName: "pie2"
                anchors.fill: parent
                model: reportstockagechart
                mode: "filter2"
            }
        }
    }

    Button {
        objectName: "exporttablebutton"
        Layout.alignment: Qt.AlignRight
        text: "Export Table Data"
        onClicked: appsettings.saveAsCSV(reportstockagechart, reportmodel.summaryName())
    }

    TableView {
        id: legendtable
        objectName: "legendtable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: reportstockagechart
        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }
        onDoubleClicked: reportmodel.drillDown(row)

        TableViewColumn {
            title: "Legend"
            role: "colour"
            delegate: Item {
                Rectangle {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: styleData.value !== undefined ? styleData.value : "transparent"
                }
            }
        }
        TableViewColumn { title: "Age Group"; role: "agegroup" }
        TableViewColumn {
            title: "Total (" + (reportmodel.filter1 ? reportmodel.filter1.locationtitle : "") + ")"
            role: "total1"
        }
        TableViewColumn {
            title: "Percent (" + (reportmodel.filter1 ? reportmodel.filter1.locationtitle : "") + ")"
            role: "percent1"
        }
        TableViewColumn {
            title: "Total (" + (reportmodel.filter2 ? reportmodel.filter2.locationtitle : "") + ")"
            role: "total2"
            visible: reportmodel.comparing
        }
        TableViewColumn {
            title: "Percent (" + (reportmodel.filter2 ? reportmodel.filter2.locationtitle : "") + ")"
            role: "percent2"
            visible: reportmodel.comparing
        }
    }

    QQC2.Popup {
        id: stocklistPopup
        objectName: "stocklistPopup"
        x: 20
        y: 20
        width: reportmodel.width - 40
        height: reportmodel.height - 40

        RowLayout {
            id: popuprow
            anchors.fill: parent
            ElementProductStockList {
                objectName: "stocklist1"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: popuprow.width / 2
                Layout.minimumWidth: 300
                model: filteredbreakdownmodel1
                exportname: reportmodel.productsName()
                onCloseRequested: stocklistPopup.close()
            }
            ElementProductStockList {
                objectName: "stocklist2"
                visible: reportmodel.comparing
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: popuprow.width / 2
                Layout.minimumWidth: 300
                model: filteredbreakdownmodel2
                exportname: reportmodel.productsName()
                onCloseRequested: stocklistPopup.close()
            }
        }
    }
}
