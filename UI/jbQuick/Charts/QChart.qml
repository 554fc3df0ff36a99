import QtQuick 2.0
import "QChart.js" as Charts

// A chart drawn on a canvas. Changing the type, data or options rebuilds the
// chart and draws it again with its build-up animation; a size change draws it
// again at once. Setting `chart` to null also rebuilds it at the next paint.
Canvas {
    id: canvas

    property var chart: null
    property int chartType: 0
    property var chartData
    property var chartOptions: ({})
    property bool chartAnimated: true
    property int chartAnimationEasing: Easing.InOutElastic
    property int chartAnimationDuration: 500
    // 0 to 1 while the build-up animation runs
    property real chartAnimationProgress: 1

    function repaint() {
        chart = null;
        animation.stop();
        if (chartAnimated && chartAnimationDuration > 0) {
            chartAnimationProgress = 0;
            animation.start();
        } else {
            chartAnimationProgress = 1;
        }
        requestPaint();
    }

    onChartTypeChanged: repaint()
    onChartDataChanged: repaint()
    onChartOptionsChanged: repaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onChartChanged: if (chart === null) requestPaint()
    onChartAnimationProgressChanged: requestPaint()
    onAvailableChanged: if (available) requestPaint()

    onPaint: {
        var ctx = getContext("2d");
        if (!ctx)
            return;
        if (chart === null)
            chart = Charts.create(chartType, chartData, chartOptions);
        Charts.draw(ctx, width, height, chart, chartAnimationProgress);
    }

    NumberAnimation {
        id: animation
        target: canvas
        property: "chartAnimationProgress"
        from: 0
        to: 1
        duration: Math.max(0, canvas.chartAnimationDuration)
        easing.type: canvas.chartAnimationEasing
    }

    Component.onCompleted: repaint()
}
