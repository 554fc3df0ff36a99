.pragma library

// A table's sort arrow and its model's order as one. The arrow starts where
// the model's rows are sorted (no arrow while they are sorted by a column
// not shown); a click on a column sorts by it in the order the arrow shows,
// a second click on it turns the order.

// A role as text; QByteArray properties reach QML as an ArrayBuffer.
function roleName(value) {
    if (value === undefined || value === null)
        return ""
    if (value instanceof ArrayBuffer) {
        var bytes = new Uint8Array(value)
        var text = ""
        for (var i = 0; i < bytes.length; ++i)
            text += String.fromCharCode(bytes[i])
        return text
    }
    return String(value)
}

// Call once the columns exist.
function showModelOrder(table, model) {
    if (!model || model.sortOrder === undefined)
        return
    var role = roleName(model.sortRole)
    var column = -1
    for (var i = 0; i < table.columnCount; ++i) {
        var c = table.getColumn(i)
        if (c && c.role === role) {
            column = i
            break
        }
    }
    // With no column chosen the model is left as it is while the order is set.
    table.sortIndicatorColumn = -1
    table.sortIndicatorOrder = model.sortOrder
    table.sortIndicatorColumn = column
}

// From the table's sortIndicatorColumn and sortIndicatorOrder handlers.
function sortByArrow(table, model) {
    if (!model || table.sortIndicatorColumn < 0)
        return
    var column = table.getColumn(table.sortIndicatorColumn)
    if (!column || !column.role)
        return
    model.sortRole = column.role
    model.sortOrder = table.sortIndicatorOrder
}
