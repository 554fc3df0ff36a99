.pragma library
.import QtQuick 2.0 as QtQuick

// Pushes a page document onto a stack view. A document that fails to load is
// logged; the text to show is returned ("" when the page was pushed).
function push(stack, file, title, properties) {
    var component = Qt.createComponent(file)
    if (component.status !== QtQuick.Component.Ready) {
        var error = component.errorString()
        console.error("cannot open " + file + ": " + error)
        return qsTr("%1 could not be opened: %2").arg(title).arg(error)
    }
    var item = { item: component.url }
    if (properties)
        item.properties = properties
    stack.push(item)
    return ""
}
