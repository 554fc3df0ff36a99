import QtQuick 2.0
import "ElementProductBarChart.js" as BarChart

// The top products of a report as bars, one per filter, with each product's
// image, SKU and title under the axis. Drawn by hand.
Canvas {
    id: canvas

    property var model
    property string xaxislabel: "X Axis"
    property string yaxislabel: "Y Axis"
    property color bar1colour: "#001830"
    property color bar2colour: "green"

    width: 256
    height: 256
    renderTarget: Canvas.FramebufferObject
    renderStrategy: Canvas.Cooperative

    function secondFilter() {
        return !model.filter2.empty;
    }

    function rows() {
        var list = [];
        for (var i = 0; i < model.count; ++i)
            list.push(model.get(i));
        return list;
    }

    // The scale of the current rows at the current size.
    function geometry() {
        var r = rows();
        return BarChart.layout(width, height, model.count, BarChart.topValue(r, secondFilter()));
    }

    function loadData() {
        console.log("loadData called: " + model.count);
        for (var i = 0; i < model.count; ++i) {
            var image = model.get(i).image;
            if (image !== undefined && image !== null && String(image) !== "") {
                console.log("loading chart image: " + image);
                loadImage(image);
            }
        }
    }

    function valueLabel(ctx, x, y, total, percent) {
        ctx.font = "12px sans-serif";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        var labelval = BarChart.valueText(model.reporttype, total);
        if (BarChart.hasPercentLine(model.reporttype)) {
            ctx.fillText(labelval, x, y - 14);
            ctx.fillText(BarChart.percentLine(percent), x, y);
        } else {
            ctx.fillText(labelval, x, y);
        }
    }

    onPaint: {
        if (!model)
            return;
        var second = secondFilter();
        console.log("Repainting Chart " + model.reporttype + (second ? " (HAS FILTER 2)" : " (NO SECOND FILTER)"));
        console.log("model.count: " + model.count);
        var r = rows();
        var g = BarChart.layout(width, height, model.count, BarChart.topValue(r, second));
        bar2colour = Qt.lighter(bar1colour);

        var ctx = getContext("2d");
        ctx.resetTransform();
        ctx.fillStyle = "white";
        ctx.fillRect(0, 0, width, height);

        // grid and value labels
        for (var j = 0; j <= g.tempymax; ++j) {
            var y = g.starty - g.scaledunit * j;
            if (j % g.ymajor === 0) {
                ctx.font = "12px sans-serif";
                ctx.textAlign = "right";
                ctx.textBaseline = "middle";
                ctx.fillStyle = "grey";
                ctx.fillText(j, 45, y);
                ctx.lineWidth = 1;
                ctx.strokeStyle = "lightgrey";
                ctx.beginPath();
                ctx.moveTo(g.startx, y);
                ctx.lineTo(g.endx, y);
                ctx.stroke();
            } else if (j % g.yminor === 0) {
                ctx.lineWidth = 1;
                ctx.strokeStyle = "#efefef";
                ctx.beginPath();
                ctx.moveTo(g.startx, y);
                ctx.lineTo(g.endx, y);
                ctx.stroke();
            }
        }

        // value-axis caption, reading upwards
        ctx.save();
        ctx.translate(10, (height - g.yaxisoffset) / 2);
        ctx.rotate(-Math.PI / 2);
        ctx.font = "12px sans-serif";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillStyle = "grey";
        ctx.fillText(yaxislabel, 0, 0);
        ctx.restore();

        // axes
        ctx.lineWidth = 3;
        ctx.strokeStyle = "grey";
        ctx.beginPath();
        ctx.moveTo(g.startx, 10);
        ctx.lineTo(g.startx, g.endy);
        ctx.lineTo(g.endx, g.endy);
        ctx.stroke();

        ctx.lineCap = "round";
        ctx.lineJoin = "round";

        var barwidth = second ? g.barwidth / 2 : g.barwidth;
        for (var k = 0; k < r.length; ++k) {
            var row = r[k];
            var sx = g.startx + g.xspacing * k;

            var adjustedheight = row.total1 * g.scaledunit;
            var grd = ctx.createLinearGradient(sx, 0, sx + g.xspacing + 100, 0);
            grd.addColorStop(0, bar1colour);
            grd.addColorStop(1, "white");
            ctx.fillStyle = grd;
            ctx.fillRect(sx + g.paddinggap / 2, g.starty - adjustedheight, barwidth, adjustedheight);
            ctx.fillStyle = bar1colour;
            valueLabel(ctx, sx + g.paddinggap / 2 + barwidth / 2, g.starty - (adjustedheight + 10),
                       row.total1, row.percent1);

            if (second) {
                adjustedheight = row.total2 * g.scaledunit;
                grd = ctx.createLinearGradient(sx + barwidth, 0, sx + g.xspacing + 100 + barwidth, 0);
                grd.addColorStop(0, bar2colour);
                grd.addColorStop(1, "white");
                ctx.fillStyle = grd;
                ctx.fillRect(sx + g.paddinggap / 2 + barwidth, g.starty - adjustedheight, barwidth, adjustedheight);
                ctx.fillStyle = bar2colour;
                valueLabel(ctx, sx + g.paddinggap / 2 + barwidth + barwidth / 2, g.starty - (adjustedheight + 10),
                           row.total2, row.percent2);
            }

            var ix = sx + (g.xspacing - g.imagew) / 2;
            ctx.lineWidth = 1;
            ctx.strokeStyle = "#999999";
            ctx.strokeRect(ix - 1, g.starty + 2, g.imagew + 2, g.imagew * 0.5 + 2);
            var image = row.image === undefined || row.image === null ? "" : String(row.image);
            if (image !== "") {
                if (isImageLoaded(image))
                    ctx.drawImage(image, ix, g.starty + 3, g.imagew, g.imagew * 0.5);
            } else {
                ctx.fillText("No Image", ix + g.imagew * 0.5, g.starty + 3 + g.imagew * 0.25);
            }

            ctx.fillStyle = bar1colour;
            ctx.font = "12px sans-serif";
            ctx.textAlign = "center";
            ctx.textBaseline = "top";
            ctx.fillText(BarChart.shortened(row.sku, g.chars), sx + g.xspacing / 2,
                         g.starty + 4 + (g.xspacing - g.paddinggap) * 0.5);
            ctx.fillText(BarChart.shortened(row.title, g.chars), sx + g.xspacing / 2,
                         g.starty + 19 + (g.xspacing - g.paddinggap) * 0.5);
        }
    }

    onImageLoaded: requestPaint()

    Component.onCompleted: {
        console.log("Bar Chart Component.onCompleted called");
        if (!model)
            return;
        loadData();
        requestPaint();
    }

    Connections {
        target: canvas.model ? canvas.model : null
        ignoreUnknownSignals: true
        function onDatareadyChanged() {
            console.log("model " + canvas.model.reporttype + " onDatareadyChanged called: " + canvas.model.count);
            canvas.loadData();
            canvas.requestPaint();
        }
        function onDataChanged() {
            console.log("model " + canvas.model.reporttype + " onDataChanged called: " + canvas.model.count);
            canvas.loadData();
            canvas.requestPaint();
        }
        function onChartdataChanged() {
            console.log("model " + canvas.model.reporttype + " onChartDataChanged called: " + canvas.model.count);
            canvas.loadData();
            canvas.requestPaint();
        }
    }
}
