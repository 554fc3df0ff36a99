import QtQuick 2.4
import com.merovant.ravel 1.0

// Holds one display-content object made from generated QML text. Properties
// are set on the content only when it declares them, so a miniature never
// closes on a click nor times out.
Item {
    id: holder
    clip: true

    property var content: null

    function clear() {
        if (content) {
            if (typeof content.state !== "undefined")
                content.state = "STOP"
            content.visible = false
            content.parent = null
            content.destroy()
        }
        content = null
    }

    // Creates the content from `text` as a child of `parent` (this holder
    // when left out); `settings` is a list of [name, value] pairs applied in
    // order. Returns the object, or null when the text does not compile.
    function make(text, filename, settings, parentItem) {
        var target = parentItem ? parentItem : holder
        if (!text || text.length === 0) {
            console.log(filename + ": no content to show")
            return null
        }
        // made without the application objects; its errors go to the log
        var object = ContentCreator.create(text, target, filename)
        if (!object)
            return null
        if (settings) {
            for (var i = 0; i < settings.length; ++i)
                ContentCreator.setIfDeclared(object, settings[i][0], settings[i][1])
        }
        return object
    }

    // Replaces the held content by a miniature made from `text`.
    function show(text, filename, settings) {
        clear()
        content = make(text, filename, settings)
        return content
    }
}
