.pragma library

// A file name part from outside text: no path separators, reserved or control characters.
function safeFileText(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\/\\:*?"<>|\x00-\x1f\x7f]/g, "_")
}
