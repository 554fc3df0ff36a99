.pragma library

// Date-times of the shipment form as "yyyy-MM-ddTHH:mm:ss" in local time.

function pad(n) {
    return (n < 10 ? "0" : "") + n
}

function format(date) {
    if (!date || isNaN(date.getTime()))
        return ""
    return date.getFullYear() + "-" + pad(date.getMonth() + 1) + "-" + pad(date.getDate()) + "T"
            + pad(date.getHours()) + ":" + pad(date.getMinutes()) + ":" + pad(date.getSeconds())
}

// The local date-time a text names, or null when it names none.
function parse(text) {
    var m = /^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?\s*$/.exec(String(text))
    if (!m)
        return null
    var d = new Date(parseInt(m[1], 10), parseInt(m[2], 10) - 1, parseInt(m[3], 10),
                     m[4] ? parseInt(m[4], 10) : 0, m[5] ? parseInt(m[5], 10) : 0, m[6] ? parseInt(m[6], 10) : 0)
    if (d.getMonth() !== parseInt(m[2], 10) - 1 || d.getDate() !== parseInt(m[3], 10))
        return null
    return d
}
