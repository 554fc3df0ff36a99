import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtCharts 2.1

// A report's daily figures as lines over dates: filter 1, filter 2 or both.
// The series are made here and handed to the model, which fills them. The
// filters `filter1` and `filter2` come from the document holding the chart.
ChartView {
    id: linechart

    property var model
    property string mode: "filter1"

    // the value axis maximum before its nice-number rounding
    property real highestvalue: 0
    property var builtfor: null
    property bool completed: false

    readonly property var firstfilter: typeof filter1 !== "undefined" ? filter1 : null
    readonly property var secondfilter: typeof filter2 !== "undefined" ? filter2 : null

    width: 200
    height: 200
    antialiasing: true
    Layout.fillWidth: true
    legend.visible: false

    // The earlier start (when `later` is false) or the later end of two dates;
    // the first date whenever the comparison fails.
    function mergedDate(a, b, later) {
        if (later)
            return a < b ? b : a;
        return a > b ? b : a;
    }

    function rangeDate(filter, key) {
        return filter ? filter[key] : undefined;
    }

    // The local midnight of the day a range end names, as the points of that
    // day are placed. A filter's date reaches the script as midnight UTC (the
    // evening before west of UTC): its day is read in UTC then.
    function dayStart(value) {
        if (value === undefined || value === null || isNaN(value.getTime()))
            return null;
        var utcMidnight = value.getUTCHours() === 0 && value.getUTCMinutes() === 0
            && value.getUTCSeconds() === 0 && value.getUTCMilliseconds() === 0;
        return utcMidnight ? new Date(value.getUTCFullYear(), value.getUTCMonth(), value.getUTCDate())
                           : new Date(value.getFullYear(), value.getMonth(), value.getDate());
    }

    // An axis end; the epoch while there is no filter to read it from.
    function axisDate(value) {
        var day = dayStart(value);
        return day === null ? new Date(0) : day;
    }

    // The axis ends: a range of one day spans that day, to its last
    // millisecond, so every label reads it.
    readonly property date axisStart: axisDate(mode === "filter2"
        ? rangeDate(secondfilter, "rangestart")
        : mode === "merged"
          ? mergedDate(rangeDate(firstfilter, "rangestart"), rangeDate(secondfilter, "rangestart"), false)
          : rangeDate(firstfilter, "rangestart"))
    readonly property date axisEnd: {
        var end = axisDate(mode === "filter2"
            ? rangeDate(secondfilter, "rangeend")
            : mode === "merged"
              ? mergedDate(rangeDate(firstfilter, "rangeend"), rangeDate(secondfilter, "rangeend"), true)
              : rangeDate(firstfilter, "rangeend"));
        return end.getTime() > axisStart.getTime() ? end : new Date(axisStart.getTime() + 86400000 - 1);
    }
    readonly property int axisDays: Math.round((axisEnd.getTime() - axisStart.getTime()) / 86400000)
    readonly property bool oneDay: axisEnd.getTime() - axisStart.getTime() < 86400000

    function seriesNames() {
        if (mode === "merged")
            return ["Filter 1 Line", "Filter 2 Line"];
        if (mode === "filter1")
            return ["Filter 1 Line"];
        if (mode === "filter2")
            return ["Filter 2 Line"];
        return [];
    }

    function handOver(series, index) {
        if (mode === "filter1")
            model.setFilter1seriespoints(series);
        else if (mode === "filter2")
            model.setFilter2seriespoints(series);
        else if (index === 0)
            model.setFilter1seriesline(series);
        else
            model.setFilter2seriesline(series);
    }

    function buildSeries() {
        builtfor = model;
        removeAllSeries();
        if (!model)
            return;
        var names = seriesNames();
        for (var i = 0; i < names.length; ++i) {
            var s = createSeries(ChartView.SeriesTypeLine, names[i], axisX, axisY);
            s.pointAdded.connect(updateYAxis);
            // a single day's figure is a point, not a line
            s.pointsVisible = Qt.binding(function() { return linechart.oneDay });
            if (mode === "filter2")
                s.color = "#99ca53";
            handOver(s, i);
        }
        updateYAxis();
    }

    function updateYAxis() {
        console.log("updateYAxis called");
        var highest = 0;
        var scanned = mode === "merged" ? 2 : 1;
        for (var k = 0; k < Math.min(scanned, count); ++k) {
            var s = series(k);
            for (var i = 0; i < s.count; ++i) {
                var p = s.at(i);
                if (highest < p.y)
                    highest = p.y;
            }
        }
        highestvalue = highest;
        axisY.max = highest;
        axisY.applyNiceNumbers();
    }

    function distanceTo(pointer, value, series) {
        var at = mapToPosition(value, series);
        var dx = at.x - pointer.x;
        var dy = at.y - pointer.y;
        return Math.sqrt(dx * dx + dy * dy);
    }

    function findNearest(mouseX, mouseY) {
        var clickedPoint = Qt.point(mouseX, mouseY);
        console.log("findNearest clickedPoint x: " + clickedPoint.x + " y: " + clickedPoint.y);
        var distance = Number.MAX_VALUE;
        var foundfilter1nearest = false;
        var foundfilter2nearest = false;
        var filter1value, filter2value;
        var s0 = count > 0 ? series(0) : null;
        var s1 = mode === "merged" && count > 1 ? series(1) : null;
        var i, currentValue, currentPoint, currentDistance;

        if (s0) {
            for (i = 0; i < s0.count; ++i) {
                currentValue = s0.at(i);
                currentPoint = mapToPosition(currentValue, s0);
                console.log("findNearest currentPoint x: " + currentPoint.x + " y: " + currentPoint.y);
                currentDistance = distanceTo(clickedPoint, currentValue, s0);
                if (currentDistance < distance) {
                    distance = currentDistance;
                    filter1value = currentValue;
                    foundfilter1nearest = true;
                }
            }
        }
        if (s1) {
            for (i = 0; i < s1.count; ++i) {
                currentValue = s1.at(i);
                currentPoint = mapToPosition(currentValue, s1);
                console.log("findNearest currentPoint x: " + currentPoint.x + " y: " + currentPoint.y);
                currentDistance = distanceTo(clickedPoint, currentValue, s1);
                if (currentDistance < distance) {
                    distance = currentDistance;
                    filter2value = currentValue;
                    foundfilter2nearest = true;
                    foundfilter1nearest = false;
                }
            }
            if (foundfilter2nearest) {
                for (i = 0; s0 && i < s0.count; ++i) {
                    if (s0.at(i).x === filter2value.x) {
                        filter1value = s0.at(i);
                        foundfilter1nearest = true;
                    }
                }
            } else if (foundfilter1nearest) {
                for (i = 0; i < s1.count; ++i) {
                    if (s1.at(i).x === filter1value.x) {
                        filter2value = s1.at(i);
                        foundfilter2nearest = true;
                    }
                }
            }
        }

        var top, topseries;
        if (foundfilter1nearest && foundfilter2nearest) {
            if (filter1value.y > filter2value.y) {
                top = filter1value;
                topseries = s0;
            } else {
                top = filter2value;
                topseries = s1;
            }
        } else if (foundfilter1nearest) {
            top = filter1value;
            topseries = s0;
        } else if (foundfilter2nearest) {
            top = filter2value;
            topseries = s1;
        }

        if (foundfilter1nearest) {
            var filter1point = mapToPosition(filter1value, s0);
            floatingpoint1.x = filter1point.x - 4;
            floatingpoint1.y = filter1point.y - 4;
            floatingpoint1.visible = true;
            filter1text.text = "Value: " + filter1value.y;
            filter1text.color = s0.color;
            filter1text.visible = true;
        } else {
            floatingpoint1.visible = false;
            filter1text.visible = false;
        }
        if (foundfilter2nearest) {
            var filter2point = mapToPosition(filter2value, s1);
            floatingpoint2.x = filter2point.x - 4;
            floatingpoint2.y = filter2point.y - 4;
            floatingpoint2.visible = true;
            filter2text.text = "Value: " + filter2value.y;
            filter2text.color = s1.color;
            filter2text.visible = true;
        } else {
            floatingpoint2.visible = false;
            filter2text.visible = false;
        }
        if (foundfilter1nearest || foundfilter2nearest) {
            var highestpoint = mapToPosition(top, topseries);
            datetext.text = Qt.formatDate(new Date(top.x), "d MMM yyyy");
            floatingbox.x = highestpoint.x;
            floatingbox.y = highestpoint.y;
            var bottompoint = mapToPosition(Qt.point(top.x, 0), s0);
            floatingbox.height = bottompoint.y - highestpoint.y;
            floatingbox.visible = true;
        } else {
            floatingbox.visible = false;
        }
    }

    onModelChanged: if (completed && model !== builtfor) buildSeries()
    onHeightChanged: if (completed) updateYAxis()
    Component.onCompleted: {
        completed = true;
        buildSeries();
    }

    DateTimeAxis {
        id: axisX
        format: "d MMM yyyy"
        // one tick a day while the days fit, so each label is the day it marks
        tickCount: linechart.axisDays >= 1 && linechart.axisDays < 10 ? linechart.axisDays + 1
                 : linechart.oneDay ? 2 : 10
        min: linechart.axisStart
        max: linechart.axisEnd
    }

    ValueAxis {
        id: axisY
        min: 0
        max: 100
        tickCount: 5
    }

    MouseArea {
        id: hovermouse
        anchors.fill: parent
        hoverEnabled: true
        propagateComposedEvents: true
        onPressed: mouse.accepted = false
        onReleased: mouse.accepted = false
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = false
        onPressAndHold: mouse.accepted = false
        onPositionChanged: {
            mouse.accepted = false;
            linechart.findNearest(mouse.x, mouse.y);
        }
    }

    Item {
        id: floatingbox
        objectName: "floatingbox"
        visible: false
        width: 200

        Rectangle {
            width: 1
            height: parent.height
            color: "grey"
        }

        ColumnLayout {
            anchors.bottom: parent.top
            anchors.bottomMargin: 5
            spacing: 1
            Text { id: datetext; objectName: "datetext"; renderType: Text.NativeRendering }
            Text { id: filter1text; objectName: "filter1text"; renderType: Text.NativeRendering }
            Text { id: filter2text; objectName: "filter2text"; renderType: Text.NativeRendering }
        }
    }

    Rectangle {
        id: floatingpoint1
        objectName: "floatingpoint1"
        visible: false
        width: 8
        height: 8
        radius: 4
        color: "white"
        border.width: 2
        border.color: filter1text.color
    }

    Rectangle {
        id: floatingpoint2
        objectName: "floatingpoint2"
        visible: false
        width: 8
        height: 8
        radius: 4
        color: "white"
        border.width: 2
        border.color: filter2text.color
    }
}
