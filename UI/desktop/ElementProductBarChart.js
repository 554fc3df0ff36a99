.pragma library

// Layout and scale of the product bar chart, apart from its painting.

function round2(v) {
    return Math.round(v * 100) / 100;
}

// Top value: 1.2 times the larger of 10 and the largest figure shown, rounded up.
function topValue(rows, secondfilter) {
    var ymax = 10;
    for (var i = 0; i < rows.length; ++i) {
        if (rows[i].total1 > ymax)
            ymax = rows[i].total1;
        if (secondfilter && rows[i].total2 > ymax)
            ymax = rows[i].total2;
    }
    return Math.ceil(ymax * 1.2);
}

// Pixel layout and value scale of a chart of `count` products.
function layout(width, height, count, ymax) {
    var g = {};
    g.xaxisoffset = 50;
    g.paddinggap = 10;
    g.chartwidth = width - (g.paddinggap + g.xaxisoffset);
    g.xspacing = g.chartwidth / count;
    g.itemwidth = g.xspacing > 150 ? 150 : g.xspacing;
    g.itemheight = g.itemwidth / 2;
    g.yaxisoffset = g.itemheight + 35;
    g.chartheight = height - (g.paddinggap + g.yaxisoffset);
    g.startx = g.xaxisoffset;
    g.endx = g.xaxisoffset + g.chartwidth;
    g.starty = g.paddinggap + g.chartheight;
    g.endy = g.starty;
    g.ymax = ymax;
    g.numyvalues = g.chartheight / 12;
    var t1 = Math.ceil(ymax);
    var t2 = String(t1).length;
    g.factor = Math.pow(10, t2 - 1);
    g.tempymax = Math.ceil(ymax / g.factor) * g.factor;
    g.ymajor = Math.ceil(Math.ceil(g.tempymax / g.numyvalues) / (g.factor / 10)) * (g.factor / 10);
    g.yminor = Math.ceil(g.ymajor / 5);
    g.scaledunit = g.chartheight / g.tempymax;
    g.barwidth = g.xspacing - g.paddinggap;
    g.imagew = g.itemwidth - g.paddinggap;
    g.chars = (g.xspacing - g.paddinggap) / 7;
    return g;
}

// The values labelled on the scale, bottom to top.
function majorLabels(g) {
    var labels = [];
    for (var j = 0; j <= g.tempymax; ++j)
        if (j % g.ymajor === 0)
            labels.push(j);
    return labels;
}

// Seconds as hours, minutes and seconds: 3725 -> "1h2m5s".
function durationText(v) {
    var hours = Math.floor(v / 3600);
    var time = v - hours * 3600;
    var minutes = Math.floor(time / 60);
    var seconds = time - minutes * 60;
    var text = "";
    if (hours !== 0)
        text += hours + "h";
    if (hours !== 0 || minutes !== 0)
        text += minutes + "m";
    return text + seconds + "s";
}

// The figure written over a bar.
function valueText(reporttype, value) {
    var v = round2(value);
    if (reporttype === "topdurationproducts")
        return durationText(v);
    if (reporttype === "highconversionproducts" || reporttype === "lowconversionproducts")
        return v + "%";
    return String(v);
}

// Whether a bar carries the percentage line under its figure.
function hasPercentLine(reporttype) {
    return reporttype === "topinteractionproducts" || reporttype === "topdurationproducts";
}

function percentLine(percent) {
    return "(" + round2(percent) + "%)";
}

// A SKU or title cut to the characters a slot allows.
function shortened(text, chars) {
    var s = text === undefined || text === null ? "" : String(text);
    return s.length > chars ? s.substring(0, chars) + "..." : s;
}
