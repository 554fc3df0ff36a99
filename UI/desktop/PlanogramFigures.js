.pragma library

// Figures of found against expected (a planogram area's accuracy, a stock
// check's count), in whole numbers so 57 of 100 reads "57%".

// Hundredths of a percent, cut down.
function hundredths(found, expected) {
    found = Math.max(0, Math.floor(Number(found) || 0))
    expected = Math.floor(Number(expected) || 0)
    if (expected <= 0)
        return 0
    return Math.floor(found * 10000 / expected)
}

function label(found, expected) {
    var q = hundredths(found, expected)
    var whole = Math.floor(q / 100)
    var part = q % 100
    if (part === 0)
        return whole + "%"
    if (part % 10 === 0)
        return whole + "." + (part / 10) + "%"
    return whole + "." + (part < 10 ? "0" : "") + part + "%"
}

// A stock check's ring: nothing expected reads "0%" when nothing was found
// either, and nothing otherwise.
function ringText(found, expected) {
    if (Number(expected) === 0)
        return Number(found) === 0 ? "0%" : ""
    return label(found, expected)
}

// The percentage brought to the nearest whole number, halves upwards.
function wholePercent(found, expected) {
    expected = Math.floor(Number(expected) || 0)
    if (expected <= 0)
        return 0
    found = Math.max(0, Math.floor(Number(found) || 0))
    return Math.floor((found * 200 + expected) / (2 * expected))
}

function colour(found, expected) {
    var p = wholePercent(found, expected)
    return p >= 90 ? "green" : (p >= 75 ? "orange" : "red")
}

// End of the arc in degrees; none when nothing is planned.
function arcEnd(found, expected) {
    if (Number(expected) <= 0)
        return 0
    return Math.min(360, Number(found) / Number(expected) * 360)
}

// The home page's ring, from an area's accuracy percentage.
function ringColour(v) {
    v = Number(v) || 0
    return v >= 90 ? "green" : (v >= 75 ? "orange" : "red")
}

function ringLabel(v) {
    return Math.floor((Number(v) || 0) + 0.5) + "%"
}

function ringEnd(v) {
    return Math.min(360, (Number(v) || 0) / 100 * 360)
}
