import QtQuick 2.4
import QtQuick.Window 2.2
import com.merovant.ravel 1.0

// The full-size preview window of display content: closes when its content
// emits close(), and stops and destroys that content when it closes.
Window {
    id: previewwindow
    objectName: "previewwindow"
    width: 1280
    height: 720
    visible: false

    // Shows the window with content made from `text` (the display form).
    function showContent(text) {
        previewwindow.show()
        if (!text || text.length === 0) {
            console.log("generatedTemplate: no content to show")
            return null
        }
        // made without the application objects; its errors go to the log
        return ContentCreator.create(text, previewwindow.contentItem, "generatedTemplate")
    }

    Connections {
        target: previewwindow.contentItem.children.length > 0 ? previewwindow.contentItem.children[0] : null
        ignoreUnknownSignals: true
        function onClose() {
            console.log("previewwindow.contentItem emitted close")
            previewwindow.close()
        }
    }

    onClosing: {
        var content = previewwindow.contentItem
        console.log("contentItem.children.length: " + content.children.length)
        var first = content.children.length > 0 ? content.children[0] : null
        console.log("contentItem.children[0].children.length: " + (first ? first.children.length : 0))
        if (first) {
            if (typeof first.state !== "undefined")
                first.state = "STOP"
            first.destroy()
        }
    }
}
