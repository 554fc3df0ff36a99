.pragma library

// Canvas charts: bar, doughnut, line, pie, polar area and radar.
//
// Line, bar and radar charts take {labels: [...], datasets: [{fillColor,
// strokeColor, pointColor, data: [...]}, ...]}; scale keys (scaleBeginAtZero,
// scaleStartValue, scaleOverride, scaleSteps, scaleStepWidth) may sit in the
// same map. Pie, doughnut and polar charts take [{label, value, color}, ...].
// Anything else draws an empty chart.

var ChartType = {
    BAR: 1,
    DOUGHNUT: 2,
    LINE: 3,
    PIE: 4,
    POLAR: 5,
    RADAR: 6
};

var defaultColours = ["#F7464A", "#46BFBD", "#FDB45C", "#949FB1", "#4D5360",
                      "#97BBCD", "#DCDCDC", "#69D2E7", "#F38630", "#E0E4CC"];

var defaults = {
    scaleOverride: false,
    scaleSteps: 0,
    scaleStepWidth: 0,
    scaleStartValue: 0,
    scaleBeginAtZero: true,
    scaleShowLabels: true,
    scaleLineColor: "rgba(0,0,0,0.1)",
    scaleGridLineColor: "rgba(0,0,0,0.05)",
    scaleFontFamily: "sans-serif",
    scaleFontSize: 12,
    scaleFontColor: "#666",
    pointDot: true,
    pointDotRadius: 3,
    datasetStrokeWidth: 2,
    datasetFill: true,
    barValueSpacing: 5,
    barDatasetSpacing: 1,
    barStrokeWidth: 2,
    segmentShowStroke: true,
    segmentStrokeColor: "#fff",
    segmentStrokeWidth: 2,
    percentageInnerCutout: 50
};

var scaleKeys = ["scaleOverride", "scaleSteps", "scaleStepWidth", "scaleStartValue", "scaleBeginAtZero"];

function isAxisType(type)
{
    return type === ChartType.BAR || type === ChartType.LINE || type === ChartType.RADAR;
}

function num(v)
{
    var n = Number(v);
    return isFinite(n) ? n : 0;
}

function listOf(v)
{
    if (v === null || v === undefined || typeof v !== "object")
        return [];
    if (Array.isArray(v))
        return v;
    // lists handed over from C++ may arrive as array-like objects
    var n = num(v.length);
    var out = [];
    for (var i = 0; i < n; ++i)
        out.push(v[i]);
    return out;
}

// The drawable form of `data` for `type`, or null when there is nothing to draw.
function normalise(type, data)
{
    if (data === null || data === undefined || typeof data !== "object")
        return null;
    if (isAxisType(type)) {
        if (Array.isArray(data))
            return null;
        var labels = listOf(data.labels).map(function (l) { return l === undefined || l === null ? "" : String(l); });
        var sets = listOf(data.datasets).filter(function (d) { return d && typeof d === "object"; });
        var datasets = [];
        var n = labels.length;
        for (var i = 0; i < sets.length; ++i) {
            var d = sets[i];
            var colour = defaultColours[i % defaultColours.length];
            var values = listOf(d.data).map(num);
            n = Math.max(n, values.length);
            datasets.push({
                label: d.label === undefined ? "" : String(d.label),
                fillColor: d.fillColor ? String(d.fillColor) : colour,
                strokeColor: d.strokeColor ? String(d.strokeColor) : colour,
                pointColor: d.pointColor ? String(d.pointColor) : (d.strokeColor ? String(d.strokeColor) : colour),
                pointStrokeColor: d.pointStrokeColor ? String(d.pointStrokeColor) : "#fff",
                data: values
            });
        }
        if (datasets.length === 0 || n === 0)
            return null;
        while (labels.length < n)
            labels.push("");
        var scale = {};
        for (var k = 0; k < scaleKeys.length; ++k)
            if (data[scaleKeys[k]] !== undefined)
                scale[scaleKeys[k]] = data[scaleKeys[k]];
        return { labels: labels, datasets: datasets, scale: scale };
    }
    var segments = [];
    var entries = listOf(data);
    for (var j = 0; j < entries.length; ++j) {
        var e = entries[j];
        if (!e || typeof e !== "object")
            continue;
        segments.push({
            label: e.label === undefined ? "" : String(e.label),
            value: Math.max(0, num(e.value)),
            color: e.color ? String(e.color) : defaultColours[j % defaultColours.length]
        });
    }
    return segments.length ? { segments: segments } : null;
}

function merged(scale, options)
{
    var o = {};
    var k;
    for (k in defaults)
        o[k] = defaults[k];
    for (k in scale)
        o[k] = scale[k];
    if (options && typeof options === "object")
        for (k in options)
            o[k] = options[k];
    return o;
}

// A round step for `range` split into about `target` steps.
function niceStep(range, target)
{
    if (!(range > 0))
        return 1;
    var raw = range / Math.max(1, target);
    var mag = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10));
    var f = raw / mag;
    var nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    return nice * mag;
}

// The value scale {start, step, steps} for `datasets`.
function valueScale(datasets, o, target)
{
    if (o.scaleOverride && num(o.scaleSteps) > 0 && num(o.scaleStepWidth) > 0)
        return { start: num(o.scaleStartValue), step: num(o.scaleStepWidth), steps: Math.round(num(o.scaleSteps)) };
    var lo = Infinity, hi = -Infinity;
    datasets.forEach(function (d) {
        d.data.forEach(function (v) { lo = Math.min(lo, v); hi = Math.max(hi, v); });
    });
    if (!isFinite(lo)) { lo = 0; hi = 0; }
    if (o.scaleBeginAtZero)
        lo = Math.min(lo, 0);
    if (hi <= lo)
        hi = lo + 1;
    var step = niceStep(hi - lo, target);
    var start = Math.floor(lo / step) * step;
    var steps = Math.max(1, Math.ceil((hi - start) / step - 1e-9));
    return { start: start, step: step, steps: steps };
}

function scaleLabel(v)
{
    return String(Math.round(v * 1000) / 1000);
}

// Clears the canvas; draws `chart` (made by create()) at animation `progress`
// (0 to 1; easing curves may overshoot).
function draw(ctx, width, height, chart, progress)
{
    ctx.save();
    ctx.clearRect(0, 0, width, height);
    var body = chart ? chart.body : null;
    if (body && width > 0 && height > 0) {
        var o = chart.options;
        var type = chart.type;
        var p = isFinite(progress) ? progress : 1;
        if (type === ChartType.BAR || type === ChartType.LINE)
            drawAxisChart(ctx, width, height, type, body, o, p);
        else if (type === ChartType.RADAR)
            drawRadar(ctx, width, height, body, o, p);
        else if (type === ChartType.PIE || type === ChartType.DOUGHNUT)
            drawPie(ctx, width, height, body, o, p, type === ChartType.DOUGHNUT);
        else if (type === ChartType.POLAR)
            drawPolar(ctx, width, height, body, o, p);
    }
    ctx.restore();
}

function drawAxisChart(ctx, width, height, type, chart, o, p)
{
    var fontSize = num(o.scaleFontSize) || 12;
    ctx.font = fontSize + "px " + o.scaleFontFamily;
    var target = Math.max(2, Math.min(10, Math.floor(height / (fontSize * 3))));
    var s = valueScale(chart.datasets, o, target);
    var yLabelWidth = 0;
    if (o.scaleShowLabels)
        for (var i = 0; i <= s.steps; ++i)
            yLabelWidth = Math.max(yLabelWidth, ctx.measureText(scaleLabel(s.start + i * s.step)).width);
    var left = Math.ceil(yLabelWidth + 10);
    var top = Math.ceil(fontSize / 2 + 4);
    var bottom = height - Math.ceil(fontSize * 1.5 + 6);
    var right = width - 5;
    if (type === ChartType.LINE && chart.labels.length > 1) {
        // the first and last labels sit on the ends of the axis
        var firstHalf = ctx.measureText(chart.labels[0]).width / 2;
        var lastHalf = ctx.measureText(chart.labels[chart.labels.length - 1]).width / 2;
        left = Math.max(left, Math.ceil(firstHalf + 2));
        right = Math.min(right, Math.floor(width - lastHalf - 2));
    }
    if (right - left < 2 || bottom - top < 2)
        return;
    var plotH = bottom - top;
    var span = s.step * s.steps;
    function yOf(v) { return bottom - (v - s.start) / span * plotH; }

    ctx.lineWidth = 1;
    ctx.textAlign = "right";
    ctx.textBaseline = "middle";
    for (i = 0; i <= s.steps; ++i) {
        var y = Math.round(yOf(s.start + i * s.step)) + 0.5;
        ctx.strokeStyle = i === 0 ? o.scaleLineColor : o.scaleGridLineColor;
        ctx.beginPath();
        ctx.moveTo(left, y);
        ctx.lineTo(right, y);
        ctx.stroke();
        if (o.scaleShowLabels) {
            ctx.fillStyle = o.scaleFontColor;
            ctx.fillText(scaleLabel(s.start + i * s.step), left - 5, y);
        }
    }
    ctx.strokeStyle = o.scaleLineColor;
    ctx.beginPath();
    ctx.moveTo(left + 0.5, top);
    ctx.lineTo(left + 0.5, bottom);
    ctx.stroke();

    var n = chart.labels.length;
    var slot = (right - left) / (type === ChartType.BAR ? n : Math.max(1, n - 1));
    function xOf(i) { return type === ChartType.BAR ? left + slot * (i + 0.5) : left + (n > 1 ? slot * i : (right - left) / 2); }

    // the x labels, thinned out when they would overlap
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    ctx.fillStyle = o.scaleFontColor;
    var widest = 0;
    chart.labels.forEach(function (l) { widest = Math.max(widest, ctx.measureText(l).width); });
    var every = Math.max(1, Math.ceil((widest + 6) / Math.max(1, slot)));
    for (i = 0; i < n; i += every)
        ctx.fillText(chart.labels[i], xOf(i), bottom + 4);

    var zero = Math.min(Math.max(0, s.start), s.start + span);
    var base = yOf(zero);
    var sets = chart.datasets;
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, 0, right - left, bottom);
    ctx.clip();
    if (type === ChartType.BAR) {
        var gap = Math.min(num(o.barValueSpacing), slot / 4);
        var barW = (slot - 2 * gap - num(o.barDatasetSpacing) * (sets.length - 1)) / sets.length;
        barW = Math.max(1, barW);
        sets.forEach(function (d, di) {
            for (var i = 0; i < d.data.length; ++i) {
                var x = left + slot * i + gap + di * (barW + num(o.barDatasetSpacing));
                var top = base + (yOf(d.data[i]) - base) * p;
                var y0 = Math.min(top, base), h = Math.abs(base - top);
                ctx.fillStyle = d.fillColor;
                ctx.fillRect(x, y0, barW, h);
                if (num(o.barStrokeWidth) > 0 && h > 0) {
                    ctx.strokeStyle = d.strokeColor;
                    ctx.lineWidth = num(o.barStrokeWidth);
                    var hw = ctx.lineWidth / 2;
                    ctx.strokeRect(x + hw, y0 + hw, Math.max(0, barW - ctx.lineWidth), Math.max(0, h - hw));
                }
            }
        });
    } else {
        sets.forEach(function (d) {
            if (d.data.length === 0)
                return;
            function yAt(i) { return base + (yOf(d.data[i]) - base) * p; }
            ctx.beginPath();
            ctx.moveTo(xOf(0), yAt(0));
            for (var i = 1; i < d.data.length; ++i)
                ctx.lineTo(xOf(i), yAt(i));
            ctx.lineWidth = num(o.datasetStrokeWidth);
            ctx.strokeStyle = d.strokeColor;
            ctx.stroke();
            if (o.datasetFill && d.data.length > 1) {
                ctx.lineTo(xOf(d.data.length - 1), base);
                ctx.lineTo(xOf(0), base);
                ctx.closePath();
                ctx.fillStyle = d.fillColor;
                ctx.fill();
            }
            if (o.pointDot)
                for (i = 0; i < d.data.length; ++i) {
                    ctx.beginPath();
                    ctx.arc(xOf(i), yAt(i), num(o.pointDotRadius), 0, Math.PI, false);
                    ctx.arc(xOf(i), yAt(i), num(o.pointDotRadius), Math.PI, 2 * Math.PI, false);
                    ctx.fillStyle = d.pointColor;
                    ctx.fill();
                    ctx.lineWidth = 1;
                    ctx.strokeStyle = d.pointStrokeColor;
                    ctx.stroke();
                }
        });
    }
    ctx.restore();
}

function drawRadar(ctx, width, height, chart, o, p)
{
    var fontSize = num(o.scaleFontSize) || 12;
    ctx.font = fontSize + "px " + o.scaleFontFamily;
    var cx = width / 2, cy = height / 2;
    var widest = 0;
    chart.labels.forEach(function (l) { widest = Math.max(widest, ctx.measureText(l).width); });
    var radius = Math.min(width / 2 - widest - 10, height / 2 - fontSize - 10);
    if (radius < 2)
        return;
    var s = valueScale(chart.datasets, o, 5);
    var n = chart.labels.length;
    var span = s.step * s.steps;
    function point(i, v) {
        var a = -Math.PI / 2 + 2 * Math.PI * i / n;
        var r = Math.max(0, (v - s.start) / span) * radius;
        return [cx + Math.cos(a) * r, cy + Math.sin(a) * r];
    }
    ctx.lineWidth = 1;
    for (var st = 1; st <= s.steps; ++st) {
        ctx.strokeStyle = o.scaleGridLineColor;
        ctx.beginPath();
        for (var i = 0; i < n; ++i) {
            var q = point(i, s.start + st * s.step);
            if (i === 0) ctx.moveTo(q[0], q[1]); else ctx.lineTo(q[0], q[1]);
        }
        ctx.closePath();
        ctx.stroke();
    }
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    for (i = 0; i < n; ++i) {
        var edge = point(i, s.start + span);
        ctx.strokeStyle = o.scaleLineColor;
        ctx.beginPath();
        ctx.moveTo(cx, cy);
        ctx.lineTo(edge[0], edge[1]);
        ctx.stroke();
        var lp = point(i, s.start + span * (1 + 6 / radius));
        var dx = lp[0] - cx;
        ctx.textAlign = Math.abs(dx) < 1 ? "center" : dx > 0 ? "left" : "right";
        ctx.textBaseline = Math.abs(dx) >= 1 ? "middle" : lp[1] < cy ? "bottom" : "top";
        ctx.fillStyle = o.scaleFontColor;
        ctx.fillText(chart.labels[i], lp[0], lp[1]);
    }
    chart.datasets.forEach(function (d) {
        ctx.beginPath();
        for (var i = 0; i < n; ++i) {
            var q = point(i, s.start + ((i < d.data.length ? d.data[i] : s.start) - s.start) * p);
            if (i === 0) ctx.moveTo(q[0], q[1]); else ctx.lineTo(q[0], q[1]);
        }
        ctx.closePath();
        ctx.fillStyle = d.fillColor;
        ctx.fill();
        ctx.lineWidth = num(o.datasetStrokeWidth);
        ctx.strokeStyle = d.strokeColor;
        ctx.stroke();
    });
}

function drawPie(ctx, width, height, chart, o, p, doughnut)
{
    var cx = width / 2, cy = height / 2;
    var radius = Math.min(width, height) / 2 - 5;
    if (radius < 1)
        return;
    var inner = doughnut ? radius * Math.min(99, Math.max(0, num(o.percentageInnerCutout))) / 100 : 0;
    var total = 0;
    chart.segments.forEach(function (s) { total += s.value; });
    if (!(total > 0))
        return;
    var turn = 2 * Math.PI * Math.min(1, Math.max(0, p));
    var a = -Math.PI / 2;
    chart.segments.forEach(function (s) {
        var sweep = s.value / total * turn;
        if (sweep <= 0)
            return;
        ctx.beginPath();
        // in two halves: a single arc of a whole turn draws nothing
        ctx.arc(cx, cy, radius, a, a + sweep / 2, false);
        ctx.arc(cx, cy, radius, a + sweep / 2, a + sweep, false);
        if (inner > 0) {
            ctx.arc(cx, cy, inner, a + sweep, a + sweep / 2, true);
            ctx.arc(cx, cy, inner, a + sweep / 2, a, true);
        } else {
            ctx.lineTo(cx, cy);
        }
        ctx.closePath();
        ctx.fillStyle = s.color;
        ctx.fill();
        if (o.segmentShowStroke) {
            ctx.lineWidth = num(o.segmentStrokeWidth);
            ctx.strokeStyle = o.segmentStrokeColor;
            ctx.stroke();
        }
        a += sweep;
    });
}

function drawPolar(ctx, width, height, chart, o, p)
{
    var cx = width / 2, cy = height / 2;
    var radius = Math.min(width, height) / 2 - 5;
    if (radius < 1)
        return;
    var sets = [{ data: chart.segments.map(function (s) { return s.value; }) }];
    var s = valueScale(sets, merged({}, { scaleBeginAtZero: true, scaleOverride: o.scaleOverride,
                                          scaleSteps: o.scaleSteps, scaleStepWidth: o.scaleStepWidth,
                                          scaleStartValue: o.scaleStartValue }), 5);
    var span = s.step * s.steps;
    var n = chart.segments.length;
    var sweep = 2 * Math.PI / n;
    var grow = Math.max(0, p);
    chart.segments.forEach(function (seg, i) {
        var r = Math.max(0, (seg.value - s.start) / span) * radius * grow;
        if (r <= 0)
            return;
        var a = -Math.PI / 2 + i * sweep;
        ctx.beginPath();
        ctx.arc(cx, cy, r, a, a + sweep / 2, false);
        ctx.arc(cx, cy, r, a + sweep / 2, a + sweep, false);
        ctx.lineTo(cx, cy);
        ctx.closePath();
        ctx.fillStyle = seg.color;
        ctx.fill();
        if (o.segmentShowStroke) {
            ctx.lineWidth = num(o.segmentStrokeWidth);
            ctx.strokeStyle = o.segmentStrokeColor;
            ctx.stroke();
        }
    });
    ctx.lineWidth = 1;
    ctx.strokeStyle = o.scaleLineColor;
    for (var st = 1; st <= s.steps; ++st) {
        ctx.beginPath();
        ctx.arc(cx, cy, radius * st / s.steps, 0, Math.PI, false);
        ctx.arc(cx, cy, radius * st / s.steps, Math.PI, 2 * Math.PI, false);
        ctx.stroke();
    }
}

// The chart object a Chart item keeps between paints: the type, the data as
// it was when the chart was built, and the options in force. `body` is null
// when there is nothing to draw.
function create(type, data, options)
{
    var body = null;
    try {
        body = normalise(type, data);
    } catch (e) {
        body = null;
    }
    return { type: type, body: body, options: merged(body && body.scale ? body.scale : {}, options) };
}
