.pragma library
// Days of the report pages. A page shows a date as the local calendar day of
// its value, and hands its model that same day as "yyyy-MM-dd", so what the
// buttons show and what the report covers never differ across midnight.

function pad(n) {
    return (n < 10 ? "0" : "") + n
}

// The local calendar day of a date-time as "yyyy-MM-dd"; "" for no date.
function day(d) {
    if (d === undefined || d === null)
        return ""
    var t = new Date(d)
    if (isNaN(t.getTime()))
        return ""
    return t.getFullYear() + "-" + pad(t.getMonth() + 1) + "-" + pad(t.getDate())
}

// The date-time at local noon of a "yyyy-MM-dd" day.
function noonOf(text) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text))
    if (!m)
        return new Date(NaN)
    return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12, 0, 0)
}

// The text a date button shows: the local day in the locale's format.
function label(d) {
    var text = day(d)
    return text === "" ? "" : noonOf(text).toLocaleDateString()
}
