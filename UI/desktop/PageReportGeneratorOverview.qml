import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import jbQuick.Charts 1.0
import "."

// The report generator's overview tab: the main filter's summary figures,
// interactions by category, brand and manufacturer, and the top products.
// Reads the page's `reportmodel` and `percentval`.
Item {
    id: overviewtab

    property var report: typeof reportmodel !== "undefined" ? reportmodel : null
    readonly property bool comparison: !!report && !!report.filter2 && !report.filter2.empty
    // the kit's pie type, for the charts inside the components below
    readonly property int pietype: Charts.ChartType.PIE

    function percent(value) {
        return typeof root !== "undefined" && root.percentval ? root.percentval(value)
                                                              : String(value).substring(0, 4) + "%";
    }

    // The summary figure of `key` with its unit, or `zero` while the summary lacks it.
    function tileText(key, unit, zero) {
        var data = report && report.summary ? report.summary.data : undefined;
        var v = data ? data[key] : undefined;
        return v === undefined ? zero : String(v) + unit;
    }

    function legendText(title, percent1, total1, percent2, total2) {
        var text = title + " - " + percent(percent1) + " (" + total1 + " Interactions)";
        if (comparison)
            text += " vs " + percent(percent2) + " (" + total2 + " Interactions)";
        return text;
    }

    component Tile: RowLayout {
        property int circle: 50
        property color tilecolour
        property string icon
        property string label
        property int labelsize: 16
        property int valuesize: 14
        property string value
        property int textspan: 1
        Rectangle {
            width: circle
            height: circle
            radius: width / 2
            color: tilecolour
            Image {
                anchors.fill: parent
                source: icon
                fillMode: Image.PreserveAspectFit
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Text { text: label; font.pixelSize: labelsize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
            Text { objectName: "tilevalue"; text: value; font.pixelSize: valuesize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        }
    }

    component Group: GridLayout {
        id: group
        property var model
        property bool legendwide: false
        rows: 2
        flow: GridLayout.TopToBottom
        Layout.fillWidth: true
        Layout.fillHeight: true

        Text {
            text: overviewtab.report && overviewtab.report.filter1 ? overviewtab.report.filter1.buttontitle : ""
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            Layout.preferredWidth: 200
        }
        Item {
            width: 200
            height: 200
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            Chart {
                anchors.fill: parent
                chartType: overviewtab.pietype
                chartAnimated: true
                chartAnimationEasing: Easing.Linear
                chartAnimationDuration: 2000
                chartData: group.model ? group.model.piechartdata : []
            }
            Rectangle {
                objectName: "nodatacircle"
                width: 200
                height: 200
                radius: 100
                color: "lightgrey"
                visible: !group.model || group.model.count == 0
                Text { anchors.centerIn: parent; text: "No Relevant Data Found" }
            }
        }
        Item { width: 5; height: 5 }
        ColumnLayout {
            Layout.fillWidth: group.legendwide
            Repeater {
                model: group.model
                RowLayout {
                    Rectangle { width: 20; height: 20; color: colour }
                    Text {
                        objectName: "legendtext"
                        text: overviewtab.legendText(title, percent1, total1, percent2, total2)
                    }
                }
            }
        }
        Text {
            visible: overviewtab.comparison
            text: overviewtab.comparison ? overviewtab.report.filter2.buttontitle : ""
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Item {
            visible: overviewtab.comparison
            width: 200
            height: 200
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            Layout.fillWidth: true
            Chart {
                width: 200
                height: 200
                chartType: overviewtab.pietype
                chartAnimated: true
                chartAnimationEasing: Easing.Linear
                chartAnimationDuration: 2000
                chartData: group.model ? group.model.piechart2data : []
            }
        }
    }

    component BarPanel: ColumnLayout {
        id: panel
        property string heading
        property var model
        property bool cover: false
        property alias bar1colour: barchart.bar1colour
        property alias xaxislabel: barchart.xaxislabel
        property alias yaxislabel: barchart.yaxislabel
        Layout.fillWidth: true
        Text { text: panel.heading; font.pixelSize: 20 }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            height: 300
            ElementProductBarChart {
                id: barchart
                visible: !!panel.model
                anchors.left: parent.left
                anchors.right: parent.right
                height: 300
                model: panel.model ? panel.model : null
            }
            Rectangle {
                anchors.fill: parent
                color: "lightgrey"
                visible: panel.cover && (!panel.model || panel.model.count == 0)
                Text { anchors.centerIn: parent; text: "No Relevant Data Found" }
            }
        }
    }

    ScrollView {
        id: overviewscroll
        objectName: "generatoroverviewscroll"
        anchors.fill: parent
        anchors.margins: 10
        ColumnLayout {
            width: Math.min(typeof tabbedcontent !== "undefined" ? tabbedcontent.width : overviewtab.width,
                            overviewscroll.viewport.width) - 10

            Text { text: "Summary"; font.pixelSize: 24 }
            GridLayout {
                columns: 4
                Layout.fillWidth: true
                Tile {
                    Layout.columnSpan: 4
                    circle: 80; tilecolour: "darkred"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Interaction Sessions (Estimated Users)"; labelsize: 20; valuesize: 16
                    value: overviewtab.tileText("sessions1", " Sessions", "0 Sessions")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "orange"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Average Session Duration"; value: overviewtab.tileText("duration1", " seconds", "0 seconds")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "#EFCC00"; icon: "qrc:/images/reporticon_interactionsessions.png"
                    label: "Average Products Interacted With Per Session"
                    value: overviewtab.tileText("avgproducts1", " Products", "0 Products")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "green"; icon: "qrc:/images/reporticon_interactions.png"
                    label: "Individual Product Interactions"
                    value: overviewtab.tileText("productinteractions1", " Interactions", "0 Interactions")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "darkblue"; icon: "qrc:/images/reporticon_interactionduration.png"
                    label: "Average Product Interaction Duration"
                    value: overviewtab.tileText("avgproductduration1", " seconds", "0 seconds")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "purple"; icon: "qrc:/images/reporticon_sales.png"
                    label: "Total Sales/Detagged Products"; value: overviewtab.tileText("sold1", " Products", "0 Products")
                }
                Tile {
                    Layout.columnSpan: 2; Layout.fillWidth: true
                    tilecolour: "grey"; icon: "qrc:/images/reporticon_salesperday.png"
                    label: "Average Sales/Detagged Products Per Day"
                    value: overviewtab.tileText("avgsold1", " Products", "0 Products")
                }
            }

            Text { text: "Product Interaction Summary"; font.pixelSize: 24 }
            Text { text: "Interactions by Category"; font.pixelSize: 20 }
            Group {
                objectName: "categorygroup"
                model: overviewtab.report ? overviewtab.report.categoryoverview : null
                legendwide: true
            }
            Text { text: "Interactions by Brand"; font.pixelSize: 20 }
            Group { objectName: "brandgroup"; model: overviewtab.report ? overviewtab.report.brandoverview : null }
            Text { text: "Interactions by Manufacturer"; font.pixelSize: 20 }
            Group {
                objectName: "manufacturergroup"
                model: overviewtab.report ? overviewtab.report.manufactureroverview : null
            }

            Text { text: "Top Products By Interactions and Sales"; font.pixelSize: 24 }
            BarPanel {
                heading: "Products With The Most Interactions"; cover: true
                model: overviewtab.report ? overviewtab.report.topinteractionproducts : null
                bar1colour: "#12122b"; xaxislabel: "Most Interacted With Products"; yaxislabel: "Interactions"
            }
            BarPanel {
                heading: "Products With The Longest Interaction Durations"; cover: true
                model: overviewtab.report ? overviewtab.report.topdurationproducts : null
                bar1colour: "#3a1b35"; xaxislabel: "Longest Interacted With Products"
                yaxislabel: "Interaction Duration (secs)"
            }
            BarPanel {
                heading: "Products With The Highest Sales"
                model: overviewtab.report ? overviewtab.report.topsalesproducts : null
                bar1colour: "#1f421f"; xaxislabel: "Highest Selling Products"; yaxislabel: "Sales Of Item"
            }
            BarPanel {
                heading: "Products by Revenue"
                model: overviewtab.report ? overviewtab.report.topprofitproducts : null
                bar1colour: "#996305"; xaxislabel: "Most Profitable Products"
                yaxislabel: "Income From Item (Local Currency)"
            }
            BarPanel {
                heading: "Products With The Highest Conversion Rate (Least Interactions Per Sale)"
                model: overviewtab.report ? overviewtab.report.highconversionproducts : null
                bar1colour: "#511c1c"; xaxislabel: "Least Interactions Per Sale"; yaxislabel: "Interactions Per Sale"
            }
            BarPanel {
                heading: "Products With The Lowest Conversion Rate (Most Interactions Per Sale)"
                model: overviewtab.report ? overviewtab.report.lowconversionproducts : null
                bar1colour: "#2f533e"; xaxislabel: "Most Interactions Per Sale"; yaxislabel: "Interactions Per Sale"
            }
        }
    }
}
