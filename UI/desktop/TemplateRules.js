.pragma library
// The display template editors' value rules, kept free of items so that the
// template content form, the builder element and tests share them. Qt
// enumeration values are named ("AlignHCenter") and looked up by the page
// (Text[name], Image[name], VideoOutput[name]).

// Zone fill colours by position (i mod 8).
var coloursArray = ["#9bdaf3", "#ddcce2", "#cee4a3", "#caccce", "#fec9b8", "#a9dddd", "#f6f78c", "#f7c8de"]

function zoneColour(i) {
    return coloursArray[((i % coloursArray.length) + coloursArray.length) % coloursArray.length]
}

var resolutionOptions = [
    { text: "2160 x 1440 - 3:2 Aspect Ratio (Surface Pro 3)", width: 2160, height: 1440 },
    { text: "1920 x 1080 - 16:9 Aspect Ratio (Standard HDTV)", width: 1920, height: 1080 },
    { text: "1366 x 1024 - 4:3 Aspect Ratio (iPad Pro)", width: 1366, height: 1024 },
    { text: "1024 x 768 - 4:3 Aspect Ratio (iPad Mini/Air)", width: 1024, height: 768 }
]

// The entry of resolutionOptions of that size; -1 when none.
function resolutionIndex(width, height) {
    var found = -1
    for (var i = 0; i < resolutionOptions.length; i++)
        if (resolutionOptions[i].width === width && resolutionOptions[i].height === height)
            found = i
    return found
}

// Board element component per zone type; a type outside the list gets a
// plain rectangle element so that positions keep matching the zones.
var zoneComponents = {
    "text": "ElementTemplatePreviewText.qml",
    "video": "ElementTemplatePreviewVideo.qml",
    "prodvideo": "ElementTemplatePreviewVideo.qml",
    "image": "ElementTemplatePreviewImage.qml",
    "website": "ElementTemplatePreviewWebsite.qml",
    "rectangle": "ElementTemplatePreviewRectangle.qml",
    "prodtext": "ElementTemplatePreviewProdtext.qml",
    "prodimage": "ElementTemplatePreviewProdimage.qml",
    "productlist": "ElementTemplatePreviewRelated.qml",
    "filteredproducts": "ElementTemplatePreviewRelated.qml",
    "customproducts": "ElementTemplatePreviewRelated.qml",
    "camerafeed": "ElementTemplatePreviewCamerafeed.qml"
}

function componentFor(type) {
    return zoneComponents.hasOwnProperty(type) ? zoneComponents[type] : "ElementTemplatePreviewDragable.qml"
}

function isListType(type) {
    return type === "productlist" || type === "filteredproducts" || type === "customproducts"
}

// Whether zone `active` of `zones` is of that type (or one of a list of types).
function validZone(zones, active, zonetype) {
    if (active === -1 || !zones || active < 0 || active >= zones.length)
        return false
    var type = zones[active] ? zones[active].type : undefined
    if (Array.isArray(zonetype)) {
        for (var i = 0; i < zonetype.length; i++)
            if (zonetype[i] === type)
                return true
        return false
    }
    return zonetype === type
}

// ---- option tables: shown text, Qt enumeration name, stored text ----

var wrapOptions = [
    { text: "No Wrap", qt: "NoWrap", stored: "NoWrap" },
    { text: "Word Wrap", qt: "WordWrap", stored: "WordWrap" },
    { text: "Wrap", qt: "Wrap", stored: "Wrap" },
    { text: "Wrap Anywhere", qt: "WrapAnywhere", stored: "WrapAnywhere" }
]
var horizontalOptions = [
    { text: "Left", qt: "AlignLeft", stored: "AlignLeft" },
    { text: "Center", qt: "AlignHCenter", stored: "AlignHCenter" },
    { text: "Right", qt: "AlignRight", stored: "AlignRight" },
    { text: "Justify", qt: "AlignJustify", stored: "AlignJustify" }
]
var verticalOptions = [
    { text: "Top", qt: "AlignTop", stored: "AlignTop" },
    { text: "Center", qt: "AlignVCenter", stored: "AlignVCenter" },
    { text: "Bottom", qt: "AlignBottom", stored: "AlignBottom" }
]
var fillOptions = [
    { text: "Stretch", qt: "Stretch", stored: "Stretch" },
    { text: "Scale and Crop", qt: "PreserveAspectCrop", stored: "PreserveAspectCrop" },
    { text: "Scale to Fit", qt: "PreserveAspectFit", stored: "PreserveAspectFit" }
]
var animationOptions = ["None", "Fade In", "Fade In Left", "Fade In Right"]
var listTypes = ["Related Products", "Filtered Products", "Custom Products", "Product Variations"]
var listLayouts = ["Grid", "Single Column", "Single Row"]
var listFlows = [{ text: "Left to Right", stored: "LeftToRight" }, { text: "Top to Bottom", stored: "TopToBottom" }]
var displayContents = ["Product Image", "Product Text", "Product Template", "Specific Template"]
var popupContents = ["Product Template", "Specific Template"]

function texts(options) {
    var out = []
    for (var i = 0; i < options.length; i++)
        out.push(typeof options[i] === "string" ? options[i] : options[i].text)
    return out
}

// The entry whose stored value is `value`; 0 (the first) for anything else.
function storedIndex(options, value) {
    for (var i = 0; i < options.length; i++)
        if (options[i].stored === value)
            return i
    return 0
}

// The row whose shown text is `text`; null when none.
function optionByText(options, text) {
    for (var i = 0; i < options.length; i++)
        if (options[i].text === text)
            return options[i]
    return null
}

// The stored text for a text mapping; null when the stored text maps to nothing.
function qtName(options, stored) {
    for (var i = 0; i < options.length; i++)
        if (options[i].stored === stored)
            return options[i].qt
    return null
}

function indexOfText(list, value) {
    for (var i = 0; i < list.length; i++)
        if (list[i] === value)
            return i
    return -1
}

// ---- number fields ----

// The script integer reading of a text, `emptyAs` for an empty text;
// NaN when the text starts with no number.
function readInt(text, emptyAs) {
    var t = (text === undefined || text === null) ? "" : String(text)
    if (t === "")
        t = String(emptyAs)
    return parseInt(t, 10)
}

// Size and position fields: the value to store, or null when the text
// holds no number (the zone keeps its value). A size is cut when it alone
// exceeds the board, or with `fromZoneEdge` when the zone would pass the
// board's far edge.
function geometryValue(key, text, boardWidth, boardHeight, zone, fromZoneEdge) {
    var isSize = key === "width" || key === "height"
    var v = readInt(text, isSize ? "1" : "0")
    if (isNaN(v))
        return null
    if (v < 0)
        return isSize ? 1 : 0
    var zx = Number(zone.x) || 0, zy = Number(zone.y) || 0
    var zw = Number(zone.width) || 0, zh = Number(zone.height) || 0
    var startX = fromZoneEdge ? zx : 0, startY = fromZoneEdge ? zy : 0
    if (key === "width" && startX + v > boardWidth)
        v = boardWidth - zx
    else if (key === "height" && startY + v > boardHeight)
        v = boardHeight - zy
    else if (key === "x" && v + zw > boardWidth)
        v = boardWidth - zw
    else if (key === "y" && v + zh > boardHeight)
        v = boardHeight - zh
    return v
}

function clampInt(text, emptyAs, negativeAs, max) {
    var v = readInt(text, emptyAs)
    if (isNaN(v))
        return null
    if (v < 0)
        return negativeAs
    if (max !== undefined && v > max)
        return max
    return v
}

function fontPixelSize(text) { return clampInt(text, "1", 1, 10000) }
function borderWidth(text) { return clampInt(text, "1", 1, 100) }
function animationMs(text) { return clampInt(text, "0", 0) }
function listItems(text) { return clampInt(text, "1", 1, 100) }
function listColumnsRows(text) { return clampInt(text, "0", 0) }
function listSpacing(text) { return clampInt(text, "0", 0) }

// Radius: 0 to half the zone's width rounded up.
function radius(text, zoneWidth) {
    var v = readInt(text, "0")
    if (isNaN(v))
        return null
    if (v < 0)
        return 0
    var half = Math.ceil((Number(zoneWidth) || 0) / 2)
    return v > half ? half : v
}

// The amount of a price match rule: 0 for no number.
function matchAmount(text) {
    var v = parseInt(String(text === undefined || text === null ? "" : text), 10)
    return isNaN(v) ? 0 : v
}

// Whether a list field's text differs from the zone's value (loosely: "3" equals 3).
function differs(text, stored) {
    /* eslint eqeqeq: off */
    return !(text == stored)
}

// ---- geometry ----

// The board of a template: the resolution, swapped unless "Landscape".
function layoutSize(resolutionWidth, resolutionHeight, layout) {
    return layout === "Landscape" ? { width: resolutionWidth, height: resolutionHeight }
                                  : { width: resolutionHeight, height: resolutionWidth }
}

function scaleRatio(areaWidth, areaHeight, layoutWidth, layoutHeight) {
    if (!(layoutWidth > 0) || !(layoutHeight > 0))
        return 1
    return Math.min(areaWidth / layoutWidth, areaHeight / layoutHeight)
}

function scaleText(ratio) {
    return (ratio * 100).toFixed(2) + "%"
}

// The preview window: the layout fitted into 0.8 of the available desktop.
function previewWindowSize(availableWidth, availableHeight, resolutionWidth, resolutionHeight, layout) {
    var W = availableWidth * 0.8, H = availableHeight * 0.8
    var lw = layout === "Landscape" ? resolutionWidth : resolutionHeight
    var lh = layout === "Landscape" ? resolutionHeight : resolutionWidth
    var s = Math.min(W / lw, H / lh)
    return { width: lw * s, height: lh * s }
}

// "Use Source Dimensions" on a board of boardWidth x boardHeight (the
// layout as laid out): the writes in order, or null while the source size
// is unknown (0 or less).
function fitSource(w, h, boardWidth, boardHeight, x, y) {
    if (!(w > 0) || !(h > 0))
        return null
    if (w > boardWidth || h > boardHeight) {
        var s = Math.min(boardWidth / w, boardHeight / h)
        w = w * s
        h = h * s
    }
    var writes = []
    if (x + w > boardWidth)
        writes.push({ key: "x", value: boardWidth - w })
    if (y + h > boardHeight)
        writes.push({ key: "y", value: boardHeight - h })
    writes.push({ key: "width", value: w })
    writes.push({ key: "height", value: h })
    return writes
}

function megabytes(bytes) {
    return (Number(bytes) / 1048576).toFixed(2)
}

// ---- related-product match rules ----

var fixedMatchRules = [
    { filter: "category", text: "Match on Category" },
    { filter: "brand", text: "Match on Brand" },
    { filter: "manufacturer", text: "Match on Manufacturer" },
    { filter: "colour1", text: "Match on Colour 1" },
    { filter: "colour2", text: "Match on Colour 2" },
    { filter: "instock", text: "Match on In Stock" },
    { filter: "hasimage", text: "Product Has Image" }
]

// The shown row of a stored rule code; customTitle(id) gives the title of
// a custom field or null when no field has that id. A custom field that is
// gone keeps its code. Null for codes outside the table.
function matchRow(code, customTitle) {
    code = String(code)
    for (var i = 0; i < fixedMatchRules.length; i++)
        if (fixedMatchRules[i].filter === code)
            return { filter: code, text: fixedMatchRules[i].text }
    if (code.substring(0, 7) === "custom:") {
        var id = code.substring(7)
        var title = customTitle ? customTitle(id) : null
        return { filter: code, text: "Match on Custom Field: " + (title === null || title === undefined ? "(field " + id + " removed)" : title) }
    }
    if (code.substring(0, 7) === "amount:")
        return { filter: code, text: "Match on Price +/- " + code.substring(7) }
    return null
}

// ---- new zones ----

var zoneTypes = [
    { text: "Text", type: "text" },
    { text: "Videos", type: "video" },
    { text: "Images", type: "image" },
    { text: "Website", type: "website" },
    { text: "Rectangle", type: "rectangle" },
    { text: "Product Text", type: "prodtext" },
    { text: "Product Image", type: "prodimage" },
    { text: "Product Video", type: "prodvideo" },
    { text: "Product List", type: "productlist" },
    { text: "Camera Feed", type: "camerafeed" }
]

function newZone(type, title) {
    var z = { title: title, type: type, x: 0, y: 0, width: type === "productlist" ? 450 : 150, height: 150 }
    var extra = {}
    if (type === "text")
        extra = { colour: "#000000", fontFamily: "Arial", fontPixelSize: 12, text: "" }
    else if (type === "video" || type === "camerafeed")
        extra = { fillMode: "Stretch", mutevideo: "No", source: "", thumbnail: "" }
    else if (type === "image")
        extra = { fillMode: "Stretch", source: "" }
    else if (type === "website")
        extra = { url: "" }
    else if (type === "rectangle")
        extra = { colour: "#ffffff", radius: 0 }
    else if (type === "prodtext")
        extra = { colour: "#000000", field: "sku", fontFamily: "Arial", fontPixelSize: 12 }
    else if (type === "prodimage" || type === "prodvideo")
        extra = { fillMode: "Stretch" }
    else if (type === "productlist")
        extra = { clickableitems: "Yes", columns: 2, displaycontent: "Product Image", flow: "Left to Right", items: 4,
                  listlayout: "Grid", listtype: "Related Products", matchfilter: ["category", "brand", "manufacturer"],
                  popupcontent: "Product Template", rows: 2, spacing: 10 }
    for (var k in extra)
        z[k] = extra[k]
    return z
}

var animatedTypes = ["text", "rectangle", "prodtext", "image", "prodimage", "productlist", "video", "prodvideo"]

// The animation shown for a zone: its style when listed, else "None".
function animationOf(zone) {
    var a = zone ? zone.animation : undefined
    return indexOfText(animationOptions, a) >= 0 ? a : "None"
}

function positiveMs(value) {
    var v = Number(value)
    return v > 0 ? Math.floor(v) : 0
}

// The template builder element's size and position fields: a value cut so
// that the zone ends at the board's far edge; null when the text holds no
// number (the zone keeps its value).
function builderGeometryValue(key, text, boardWidth, boardHeight, zone) {
    return geometryValue(key, text, boardWidth, boardHeight, zone, true)
}

// The builder's Items field: 1 to 100.
function builderListItems(text) {
    var v = clampInt(text, "1", 1, 100)
    return v !== null && v < 1 ? 1 : v
}
