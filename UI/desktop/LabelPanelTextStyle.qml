import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Font size, colour and weight of text and product-text zones.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    readonly property var zone: valid(["text", "prodtext"]) ? templatebuildermodel.activeMap() : null

    function boardItem() { return interfaceBoard.children[templatebuildermodel.activeZone] || null }

    // Controls that a click or the colour dialog set lose their bindings, so
    // they follow the active zone from here.
    function sync() {
        var z = valid(["text", "prodtext"]) ? templatebuildermodel.activeMap() : null
        textcolour.color = z && z.colour ? z.colour : "transparent"
        textcolourname.text = z && z.colour ? String(z.colour) : ""
        boldTextCheckbox.checked = z ? z.fontBold === true : false
        italicTextCheckbox.checked = z ? z.fontItalic === true : false
        underlineTextCheckbox.checked = z ? z.fontUnderline === true : false
    }

    Connections {
        target: form
        function onActiveZoneChanged() { panel.sync() }
    }

    function flagEdited(key, checked) {
        if (!valid(["text", "prodtext"]))
            return
        templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, key, checked)
        var item = boardItem()
        var z = templatebuildermodel.activeMap()
        if (item && z)
            item[key] = z[key]
    }

    Text { text: "Font Pixel Size:" }
    TextField {
        objectName: "fontpixelsize"
        Layout.fillWidth: true
        text: panel.zone && panel.zone.fontPixelSize !== undefined ? String(panel.zone.fontPixelSize) : ""
        onTextChanged: {
            if (!valid(["text", "prodtext"]))
                return
            var value = Rules.fontPixelSize(text)
            if (value === null)
                return
            var item = panel.boardItem()
            if (item)
                item.fontPixelSize = value
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "fontPixelSize", value)
        }
    }
    Text { text: "Text Color:" }
    RowLayout {
        Rectangle {
            id: textcolour
            objectName: "textcolour"
            width: 20
            height: 20
            border.color: "black"
            border.width: 1
        }
        Text {
            id: textcolourname
            objectName: "textcolourname"
            Layout.fillWidth: true
        }
        Button {
            objectName: "textcolourchoose"
            text: "Choose"
            onClicked: {
                colorDialog.colourPreviewTarget = "colour"
                colorDialog.colourPreviewBox = textcolour
                colorDialog.colourPreviewText = textcolourname
                colorDialog.open()
            }
        }
    }
    RowLayout {
        CheckBox {
            id: boldTextCheckbox
            objectName: "boldTextCheckbox"
            text: "Bold"
            onCheckedChanged: panel.flagEdited("fontBold", checked)
        }
        CheckBox {
            id: italicTextCheckbox
            objectName: "italicTextCheckbox"
            text: "Italic"
            onCheckedChanged: panel.flagEdited("fontItalic", checked)
        }
        CheckBox {
            id: underlineTextCheckbox
            objectName: "underlineTextCheckbox"
            text: "Underline"
            onCheckedChanged: panel.flagEdited("fontUnderline", checked)
        }
    }
}
