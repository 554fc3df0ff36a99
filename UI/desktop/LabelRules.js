.pragma library
// The label builder's value rules, kept free of items so that pages and
// tests share them.

var coloursArray = ["#9bdaf3", "#ddcce2", "#cee4a3", "#caccce", "#fec9b8", "#a9dddd", "#f6f78c", "#f7c8de"]

var resolutionOptions = [
    { text: "Ravel 80mm x 48mm Labels", width: 945, height: 567 },
    { text: "Ravel 26mm x 60mm Labels (26mm x 23mm Printable Area)", width: 313, height: 709 },
    { text: "Ravel 37mm x 83mm Labels (37mm x 38mm Printable Area)", width: 437, height: 980 },
    { text: "Custom Labels", width: 600, height: 600 }
]

var fixedCriteria = [
    { filter: "category", text: "Match on Category" },
    { filter: "brand", text: "Match on Brand" },
    { filter: "manufacturer", text: "Match on Manufacturer" },
    { filter: "colour1", text: "Match on Colour 1" },
    { filter: "colour2", text: "Match on Colour 2" },
    { filter: "instock", text: "Match on In Stock" },
    { filter: "hasimage", text: "Product Has Image" }
]

var zoneComponents = {
    "text": "LabelZoneText.qml",
    "prodtext": "LabelZoneProdtext.qml",
    "image": "LabelZoneImage.qml",
    "barcode": "LabelZoneBarcode.qml",
    "rectangle": "LabelZoneRectangle.qml",
    "video": "LabelZoneVideo.qml",
    "website": "LabelZoneWebsite.qml",
    "prodimage": "LabelZoneProdimage.qml",
    "productlist": "LabelZoneRelated.qml",
    "filteredproducts": "LabelZoneRelated.qml",
    "customproducts": "LabelZoneRelated.qml"
}

// The picture of the label stock for a label width, or "" for the tiled
// checker.
function backgroundFor(width) {
    if (width === 945) return "qrc:/images/label-80mm-x-48mm.png"
    if (width === 313) return "qrc:/images/label-26mm-x-60mm.png"
    if (width === 437) return "qrc:/images/label-37mm-x-83mm.png"
    return ""
}

// The leading integer of a text (spaces, a sign, digits), NaN for none.
function leadingInt(text) {
    return parseInt(String(text), 10)
}

function isNumber(v) {
    return typeof v === "number" && !isNaN(v)
}

// Whether the active zone has one of the given types.
function validZone(zones, activeZone, zonelist) {
    if (activeZone === -1 || activeZone === undefined || activeZone === null)
        return false
    var zone = zones ? zones[activeZone] : undefined
    if (!zone)
        return false
    if (Array.isArray(zonelist)) {
        for (var i = 0; i < zonelist.length; ++i)
            if (zonelist[i] === zone.type)
                return true
        return false
    }
    return zonelist === zone.type
}

// A geometry field's value ("width", "height", "x", "y") limited to the
// board, or null when the text holds no number (nothing is written then).
function geometryValue(key, text, boardWidth, boardHeight, zone) {
    var empty = (key === "width" || key === "height") ? "1" : "0"
    var v = leadingInt(text === "" ? empty : text)
    if (!isNumber(v))
        return null
    var zx = Number(zone.x) || 0, zy = Number(zone.y) || 0
    var zw = Number(zone.width) || 0, zh = Number(zone.height) || 0
    if (key === "width") {
        if (v < 0) return 1
        if (v > boardWidth) return boardWidth - zx
    } else if (key === "height") {
        if (v < 0) return 1
        if (v > boardHeight) return boardHeight - zy
    } else if (key === "x") {
        if (v < 0) return 0
        if (v + zw > boardWidth) return boardWidth - zw
    } else if (key === "y") {
        if (v < 0) return 0
        if (v + zh > boardHeight) return boardHeight - zh
    }
    return v
}

// Reads a bounded whole number: empty text counts as emptyText, below 0 gives
// belowZero, above max (when given) gives max; null for no number.
function bounded(text, emptyText, belowZero, max) {
    var v = leadingInt(text === "" ? emptyText : text)
    if (!isNumber(v))
        return null
    if (v < 0) return belowZero
    if (max !== undefined && v > max) return max
    return v
}

function fontPixelSize(text) { return bounded(text, "1", 1, 10000) }
function estimateChars(text) { var v = bounded(text, "0", 0); return v === null ? null : Math.ceil(v) }
function borderWidth(text) { return bounded(text, "1", 1, 100) }
function listItems(text) { return bounded(text, "1", 1, 100) }
function listSpacing(text) { return bounded(text, "0", 0) }
function listColumns(text) { return bounded(text, "0", 0) }

// A corner radius, at most half the zone's width rounded up.
function radius(text, zoneWidth) {
    var v = leadingInt(text === "" ? "0" : text)
    if (!isNumber(v))
        return null
    if (v < 0) return 0
    var half = Math.ceil((Number(zoneWidth) || 0) / 2)
    if (v > (Number(zoneWidth) || 0) / 2) return half
    return v
}

function mmText(dots) { return (Number(dots) * 0.08467).toFixed(3) }
function inchText(dots) { return (Number(dots) / 300).toFixed(3) }

// A dots field's text as a whole number, or null when it is no number.
function readDots(text) {
    var s = String(text).trim()
    if (s === "" || isNaN(Number(s)))
        return null
    return Math.round(Number(s))
}

// The last predefined size equal to the label's, -1 for none.
function matchResolution(width, height) {
    var found = -1
    for (var i = 0; i < resolutionOptions.length; ++i)
        if (resolutionOptions[i].width === width && resolutionOptions[i].height === height)
            found = i
    return found
}

function scaleRatio(areaWidth, areaHeight, layoutWidth, layoutHeight) {
    return Math.min(areaWidth / layoutWidth, areaHeight / layoutHeight)
}

function scaleText(ratio) { return (100 * ratio).toFixed(2) + "%" }

// The zone's size for a picture of w by h in a label of W by H, shrunk to
// fit (never enlarged), with the corner moved back where the zone would
// reach past the label. Returns { width, height } and x, y when they move.
function sourceDimensions(w, h, W, H, zx, zy) {
    if (w > W || h > H) {
        var r = Math.min(W / w, H / h)
        w = r * w
        h = r * h
    }
    var out = { width: w, height: h }
    if (w + (Number(zx) || 0) > W) out.x = W - w
    if (h + (Number(zy) || 0) > H) out.y = H - h
    return out
}

function fillModeIndex(fillMode) {
    if (fillMode === "PreserveAspectCrop") return 1
    if (fillMode === "PreserveAspectFit") return 2
    return 0
}

var fillModeNames = ["Stretch", "PreserveAspectCrop", "PreserveAspectFit"]

// The zone map the add-zone popup appends.
function newZone(type, title) {
    var z = { "type": type, "title": title, "x": 0, "y": 0, "width": 150, "height": 150 }
    if (type === "text" || type === "prodtext") {
        if (type === "text") z.text = ""
        else z.field = "sku"
        z.colour = "#000000"
        z.fontFamily = "Arial"
        z.fontPixelSize = 12
    } else if (type === "image") {
        z.fillMode = "Stretch"
        z.source = ""
    } else if (type === "barcode") {
        z.width = 450
        z.field = "gtin"
        z.barcodescale = "Auto"
        z.format = "EAN-13"
        z.estimatechars = 5
        z.barcodetext = true
        z.upsidedown = false
    }
    return z
}

function fixedCaption(filter) {
    for (var i = 0; i < fixedCriteria.length; ++i)
        if (fixedCriteria[i].filter === filter)
            return fixedCriteria[i].text
    return ""
}

// The criteria entries of a stored match list. fields: the custom fields as
// [{ productfield_id, title }]. A custom criterion for a field not in the
// list keeps its stored id.
function matchEntries(matchfilter, fields) {
    var out = []
    if (!matchfilter)
        return out
    for (var i = 0; i < matchfilter.length; ++i) {
        var s = String(matchfilter[i])
        var caption = fixedCaption(s)
        if (caption !== "") {
            out.push({ filter: s, text: caption })
        } else if (s.substring(0, 7) === "custom:") {
            var id = s.substring(7)
            var row = null
            for (var r = 0; r < fields.length; ++r)
                if (String(fields[r].productfield_id) === id)
                    row = fields[r]
            if (row)
                out.push({ filter: "custom:" + row.productfield_id, text: "Match on Custom Field: " + row.title })
            else
                out.push({ filter: s, text: "Match on Custom Field: #" + id })
        } else if (s.substring(0, 7) === "amount:") {
            var amount = s.substring(7)
            out.push({ filter: "amount:" + amount, text: "Match on Price +/- " + amount })
        }
    }
    return out
}

function amountEntry(text) {
    var v = leadingInt(text)
    var amount = (!isNumber(v) || v === 0) ? 0 : v
    return { filter: "amount:" + amount, text: "Match on Price +/- " + amount }
}

// The order of items after moving the one at from to to.
function moved(list, from, to) {
    var out = list.slice()
    var item = out.splice(from, 1)[0]
    out.splice(to, 0, item)
    return out
}

// The names of the zones of a printed type that do not lie wholly on a label
// of width x height dots: the printer drops what falls outside it. Each zone
// is {type, title, x, y, width, height}.
function zonesOutside(zones, width, height) {
    var printed = ["text", "prodtext", "image", "barcode"]
    var names = []
    for (var i = 0; i < zones.length; ++i) {
        var z = zones[i]
        if (printed.indexOf(z.type) < 0)
            continue
        var x = Number(z.x) || 0
        var y = Number(z.y) || 0
        var w = Number(z.width) || 0
        var h = Number(z.height) || 0
        if (x < 0 || y < 0 || x + w > width || y + h > height)
            names.push(z.title !== undefined && String(z.title) !== "" ? String(z.title) : "Zone " + (i + 1))
    }
    return names
}

function outsideMessage(names) {
    return names.length === 0 ? "" : "Outside the label, will not print in full: " + names.join(", ")
}
