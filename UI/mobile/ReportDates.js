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

// The day of a model's date as "yyyy-MM-dd": a QDate reaches JavaScript as
// midnight UTC of its day, so its UTC fields are the model's own day in any
// zone. "" for no date.
function modelDay(d) {
    if (d === undefined || d === null)
        return ""
    var t = new Date(d)
    if (isNaN(t.getTime()))
        return ""
    return t.getUTCFullYear() + "-" + pad(t.getUTCMonth() + 1) + "-" + pad(t.getUTCDate())
}

// A model's date as local noon of its day: shown, compared, formatted and
// handed back to a model as that same day in any zone.
function modelDate(d) {
    return noonOf(modelDay(d))
}
