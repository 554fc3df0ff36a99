import QtQuick 2.6
import QtQuick.Layouts 1.1
import QtCharts 2.1

// A ring of one of a report model's pie lists: "filter1" shows piechartdata,
// "filter2" piechart2data. Hovering a slice pulls it out and describes it in
// the middle; while the slices add up to 0 a grey stand-in ring is shown.
ChartView {
    id: piechart

    property var model
    property string mode: "filter1"
    property real totalvalue: 0

    width: 200
    height: 200
    Layout.fillWidth: true
    legend.visible: false
    margins.top: 0
    margins.bottom: 0
    margins.left: 0
    margins.right: 0
    antialiasing: true

    onModelChanged: console.log("PIE CHART MODEL CHANGED")

    Connections {
        target: piechart.model ? piechart.model : null
        ignoreUnknownSignals: true

        function onPiechartdataChanged() {
            if (piechart.mode !== "filter1")
                return;
            console.log("model onPiechartdataChanged called");
            var list = piechart.model.piechartdata;
            console.log("model.piechartdata.length:", list ? list.length : 0);
            if (list)
                for (var i = 0; i < list.length; ++i)
                    console.log("model.piechartdata:", JSON.stringify(list[i]));
            fill(list);
            console.log("onPiechartdataChanged piechart.totalvalue: " + piechart.totalvalue);
        }

        function onPiechart2dataChanged() {
            if (piechart.mode !== "filter2")
                return;
            console.log("model onPiechart2dataChanged called");
            var list = piechart.model.piechart2data;
            console.log("model.piechart2data.length:", list ? list.length : 0);
            if (list)
                for (var i = 0; i < list.length; ++i)
                    console.log("model.piechart2data:", JSON.stringify(list[i]));
            fill(list);
            console.log("onPiechart2dataChanged piechart.totalvalue: " + piechart.totalvalue);
        }

        function fill(list) {
            piechart.totalvalue = 0;
            qmlpieSeries.clear();
            if (!list)
                return;
            for (var i = 0; i < list.length; ++i) {
                var entry = list[i];
                var value = Number(entry.value);
                if (!isFinite(value))
                    value = 0;
                var slice = qmlpieSeries.append(String(entry.label), value);
                slice.color = entry.color;
                piechart.totalvalue += value;
            }
        }
    }

    PieSeries {
        id: qmlpieSeries
        size: 0.95
        holeSize: 0.7

        function describe(slice) {
            var percent = Math.round(slice.percentage * 10000) / 100;
            return slice.label + "\n" + slice.value + " Interactions\n(" + percent + "%)";
        }

        onHovered: {
            console.log("slice.label:", slice.label);
            for (var i = 0; i < count; ++i) {
                var s = at(i);
                if (s === slice) {
                    s.explodeDistanceFactor = 0.05;
                    s.exploded = true;
                    labeltext.text = describe(s);
                } else {
                    s.exploded = false;
                }
            }
        }
    }

    Text {
        id: labeltext
        anchors.fill: parent
        anchors.margins: piechart.width * 0.2
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: ""
    }

    Rectangle {
        id: emptyring
        readonly property real side: Math.min(piechart.width, piechart.height)
        visible: piechart.totalvalue === 0
        width: side * 0.95
        height: width
        radius: width / 2
        anchors.centerIn: parent
        color: "lightgrey"

        Rectangle {
            width: emptyring.side * 0.7
            height: width
            radius: width / 2
            anchors.centerIn: parent
            color: "white"

            Text {
                anchors.fill: parent
                anchors.margins: 5
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "No Relevant Data Found"
            }
        }
    }
}
