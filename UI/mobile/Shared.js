.pragma library
// Rules shared by the handheld documents.

// Percentage of found against expected, truncated to two decimals and
// worked out in whole numbers: 57 of 100 reads "57%", 2 of 3 "66.66%",
// 5 of 0 "N/A", 0 of 0 "0%".
function percentText(found, expected) {
    found = Math.floor(Number(found))
    expected = Math.floor(Number(expected))
    if (expected === 0)
        return found > 0 ? "N/A" : "0%"
    return Math.floor(found * 10000 / expected) / 100 + "%"
}

// Gauge colour by the rounded percentage: green from 90, orange from 75.
function gaugeColour(found, expected) {
    found = Number(found)
    expected = Number(expected)
    var rounded = Math.round(found * 100 / expected)
    if (rounded >= 90)
        return "green"
    if (rounded >= 75)
        return "orange"
    return "red"
}

// Arc of the gauge in degrees, at most a full circle.
function gaugeArc(found, expected) {
    return Math.min(360, Number(found) / Number(expected) * 360)
}

// A "yyyy-MM-dd HH:mm:ss" time stored in UTC; null when it is no valid time.
function utcTime(text) {
    var m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(String(text))
    if (!m)
        return null
    var month = Number(m[2]), day = Number(m[3])
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return null
    var d = new Date(Date.UTC(Number(m[1]), month - 1, day, Number(m[4]), Number(m[5]), Number(m[6])))
    return isNaN(d.getTime()) ? null : d
}

// The "Synced: " label's time: local time, or "never" before a first sync.
function syncedText(lastSynced) {
    var d = utcTime(lastSynced)
    return d ? d.toString() : "never"
}

// An idle sync is due when more than 45 s passed since the last one.
function idleSyncDue(lastSynced, now) {
    var d = utcTime(lastSynced)
    return d !== null && now.getTime() - d.getTime() > 45000
}

// Rebuilds a row's field column: one text per listed field but those
// skipped, each with the row's value for that role. `model` is the row's
// delegate model; `keep(field)` may drop further fields.
function buildFields(column, component, roleList, model, skipped, keep) {
    for (var n = column.children.length; n > 0; --n) {
        console.log("destroying: " + n)
        var child = column.children[n - 1]
        child.parent = null
        child.destroy()
    }
    if (!roleList || typeof roleList.length !== "number")
        return
    for (var i = 0; i < roleList.length; ++i) {
        var entry = roleList[i]
        if (!entry || skipped.indexOf(entry.field) >= 0)
            continue
        if (keep && !keep(entry.field))
            continue
        component.createObject(column, { fieldname: entry.field, fieldtitle: entry.title,
                                         value: model ? model[entry.field] : undefined })
    }
}

// Tint of the text-style count rows: nothing found, as many as expected,
// fewer, more.
function countColour(found, expected) {
    if (found === 0)
        return "#FFAEAE"
    if (found == expected)
        return "#B0E57C"
    if (found < expected)
        return "#FFF0AA"
    return "#B4D8E7"
}

// Colour of a stock change by its sign: none, a fall, a rise.
function varianceColour(variance) {
    variance = Number(variance)
    if (variance === 0)
        return "blue"
    if (variance < 0)
        return "red"
    return "green"
}
