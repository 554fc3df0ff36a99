import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Fill, border colour and border width of a rectangle zone.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }

    function sync() {
        var item = valid("rectangle") ? interfaceBoard.children[templatebuildermodel.activeZone] : null
        reccolour.color = item ? item.colour : "transparent"
        reccolourname.text = item ? String(item.colour) : ""
        bordercolour.color = item ? item.borderColour : "transparent"
        bordercolourname.text = item ? String(item.borderColour) : ""
        borderwidth.text = item ? String(item.borderWidth) : "0"
    }

    Connections {
        target: form
        function onActiveZoneChanged() { panel.sync() }
    }

    Text { text: "Colour:" }
    RowLayout {
        Rectangle { id: reccolour; objectName: "reccolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
        Text { id: reccolourname; objectName: "reccolourname"; Layout.fillWidth: true }
        Button {
            text: "Choose"
            onClicked: {
                colorDialog.colourPreviewTarget = "colour"
                colorDialog.colourPreviewBox = reccolour
                colorDialog.colourPreviewText = reccolourname
                colorDialog.open()
            }
        }
    }
    Text { text: "Border Colour:" }
    RowLayout {
        Rectangle { id: bordercolour; objectName: "bordercolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
        Text { id: bordercolourname; objectName: "bordercolourname"; Layout.fillWidth: true }
        Button {
            text: "Choose"
            onClicked: {
                colorDialog.colourPreviewTarget = "borderColour"
                colorDialog.colourPreviewBox = bordercolour
                colorDialog.colourPreviewText = bordercolourname
                colorDialog.open()
            }
        }
    }
    Text { text: "Border Width:" }
    TextField {
        id: borderwidth
        objectName: "borderwidth"
        Layout.fillWidth: true
        text: "0"
        onTextChanged: {
            if (!valid("rectangle"))
                return
            var n = Rules.borderWidth(text)
            if (n === null)
                return
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "borderWidth", n)
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                item.borderWidth = n
        }
    }
}
