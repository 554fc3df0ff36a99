import QtQuick 2.4
import QtQuick.Dialogs 1.2

// The builder's one colour dialog. The opener names what to change
// ("letterboxColour", or the zone key "colour" / "borderColour") and the
// swatch and label to repaint, then opens it.
ColorDialog {
    id: colourdialog
    title: "Please choose a colour"
    showAlphaChannel: true

    property string colourPreviewTarget: "colour"
    property var colourPreviewBox: null
    property var colourPreviewText: null

    function builder() {
        return typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    }

    // Applies a chosen colour to the template or to the active zone.
    function colourChosen(colour) {
        console.log("You chose: " + colour)
        var model = builder()
        if (model === null)
            return
        if (colourPreviewTarget === "letterboxColour") {
            model.letterboxColour = colour
            return
        }
        var i = model.activeZone
        if (i < 0 || i >= model.zones.length) {
            // the model refuses it and logs why
            model.updateZoneValue(i, colourPreviewTarget, colour)
            return
        }
        var key = colourPreviewTarget === "borderColour" ? "borderColour" : "colour"
        model.updateZoneValue(i, key, colour)
        var stored = model.zones[i][key]
        if (stored === undefined || stored === null)
            return
        stored = String(stored)
        if (colourPreviewBox)
            colourPreviewBox.color = stored
        if (colourPreviewText)
            colourPreviewText.text = stored
        if (typeof interfaceBoard !== "undefined" && i < interfaceBoard.children.length) {
            var item = interfaceBoard.children[i]
            if (item[key] !== undefined)
                item[key] = stored
        }
    }

    onAccepted: colourChosen(color)
    onRejected: console.log("Canceled")
    Component.onCompleted: visible = false
}
