.pragma library

// A file name part from outside text: no path separators, reserved or control characters.
function safeFileText(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\/\\:*?"<>|\x00-\x1f\x7f]/g, "_")
}

// The file name shown for a picture address: the part after the last "/" or
// "\", cut to its last 25 characters after "..." when longer.
function shownImageName(address) {
    var name = String(address === undefined || address === null ? "" : address).replace(/^.*[\\\/]/, "")
    return name.length > 25 ? "..." + name.slice(-25) : name
}
