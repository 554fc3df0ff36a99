import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import jbQuick.Charts 1.0
import com.merovant.ravel 1.0
import "."
import "../mobile/ReportDates.js" as Dates

// A detail tab of the report generator: the daily chart (merged, or one per
// filter) and the table of products, each exported as CSV. Reads the page's
// `reportmodel`.
Item {
    id: detailtab

    property var report: typeof reportmodel !== "undefined" ? reportmodel : null
    property var tablemodel: null
    property var chartmodel: null
    property string totalsprefix
    property string chartprefix
    property string tableprefix
    property bool pricebuttons: false

    readonly property bool comparison: !!report && !!report.filter2 && !report.filter2.empty
    // one chart per filter
    readonly property bool split: comparison && !!report && !report.mergechartdaterange
    readonly property bool mergeboxshown: comparison && !!report && !report.matchfilterdates

    function exportName(prefix) {
        return prefix + Qt.formatDate(Dates.modelDate(report.rangestart), "yy-MM-dd") + "_"
                + Qt.formatDate(Dates.modelDate(report.rangeend), "yy-MM-dd") + ".csv";
    }

    function totalsTitle(filter) {
        return totalsprefix + (filter ? filter.locationtitle : "") + ")";
    }

    // The radio buttons of the sales prices follow the model's `pricefield`.
    function choosePrice(value) {
        if (report)
            report.pricefield = String(value);
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10

        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                objectName: "mergebox"
                text: "Merge Chart Date Ranges"
                visible: detailtab.mergeboxshown
                checked: detailtab.report ? detailtab.report.mergechartdaterange : true
                onClicked: detailtab.report.mergechartdaterange = checked
            }
            Item { width: 10; height: 10; Layout.fillWidth: true }
            RowLayout {
                visible: detailtab.pricebuttons
                ExclusiveGroup { id: pricegroup }
                RadioButton {
                    objectName: "costprice"
                    text: "Cost Price"
                    exclusiveGroup: pricegroup
                    checked: !!detailtab.report && detailtab.report.pricefield === "price"
                    onCheckedChanged: if (checked) detailtab.choosePrice("price")
                }
                Repeater {
                    model: detailtab.pricebuttons ? pricegroupsmodel : null
                    RadioButton {
                        text: title
                        exclusiveGroup: pricegroup
                        checked: !!detailtab.report && detailtab.report.pricefield === String(productpricegroup_id)
                        onCheckedChanged: if (checked) detailtab.choosePrice(productpricegroup_id)
                    }
                }
            }
            Item { width: 10; height: 10; Layout.fillWidth: true; visible: detailtab.pricebuttons }
            Button {
                objectName: "exportchartbutton"
                text: "Export Chart Data"
                onClicked: appsettings.saveAsCSV(detailtab.chartmodel, detailtab.exportName(detailtab.chartprefix))
            }
        }

        Chart {
            objectName: "chart1"
            width: 200
            height: 200
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            chartType: Charts.ChartType.LINE
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartData: !detailtab.chartmodel ? ({})
                       : detailtab.split ? detailtab.chartmodel.chartdata1 : detailtab.chartmodel.chartdata
        }

        Chart {
            objectName: "chart2"
            width: 200
            height: 200
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            visible: detailtab.split
            chartType: Charts.ChartType.LINE
            chartAnimated: true
            chartAnimationDuration: 2000
            chartAnimationEasing: Easing.Linear
            chartData: detailtab.chartmodel ? detailtab.chartmodel.chartdata2 : ({})
        }

        Button {
            objectName: "exporttablebutton"
            text: "Export Table Data"
            Layout.alignment: Qt.AlignRight
            onClicked: appsettings.saveAsCSV(detailtab.tablemodel, detailtab.exportName(detailtab.tableprefix))
        }

        TableView {
            objectName: "detailtable"
            model: detailtab.tablemodel
            Layout.fillWidth: true
            Layout.fillHeight: true

            rowDelegate: Rectangle {
                height: 50
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            }

            TableViewColumn {
                title: "Image"
                role: "image"
                width: 100
                delegate: Item {
                    width: 100
                    height: 50
                    Image {
                        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                        anchors.fill: parent
                        anchors.margins: 2
                        fillMode: Image.PreserveAspectFit
                        source: Pictures.address(styleData.value ? styleData.value : "")
                    }
                }
            }
            TableViewColumn {
                title: "Product Title"
                role: "title"
                width: detailtab.width / 4.2
            }
            TableViewColumn {
                title: "Brand"
                role: "brand"
                width: detailtab.width / 4.2
            }
            TableViewColumn {
                objectName: "total1column"
                title: detailtab.report ? detailtab.totalsTitle(detailtab.report.filter1) : ""
                role: "total1"
                width: detailtab.width / 4.2
            }
            TableViewColumn {
                objectName: "total2column"
                title: detailtab.report ? detailtab.totalsTitle(detailtab.report.filter2) : ""
                role: "total2"
                width: detailtab.width / 4.2
                visible: detailtab.comparison
            }
        }
    }

    ProductPriceGroupsModel {
        id: pricegroupsmodel
    }

    // busy while the table computes; clicks pass through
    Rectangle {
        id: busyoverlay
        objectName: "busyoverlay"
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: !detailtab.tablemodel || !detailtab.tablemodel.dataready
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/WaitNote.png"
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1500
                loops: Animation.Infinite
                running: busyoverlay.visible
            }
        }
    }
}
