import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "TemplateRules.js" as Rules

// How the active zone's text looks: font, pixel size, colour, bold, italic,
// underline, alignment and wrapping. Serves text and product text zones, and
// product list zones whose items show product text.
ColumnLayout {
    id: panel
    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias fontDropDown: fontDropDown
    property alias fontsizefield: fontsizefield
    property alias textcolour: textcolour
    property alias textcolourname: textcolourname
    property alias boldTextCheckbox: boldTextCheckbox
    property alias italicTextCheckbox: italicTextCheckbox
    property alias underlineTextCheckbox: underlineTextCheckbox
    property alias horizontalAlignmentDropDown: horizontalAlignmentDropDown
    property alias verticalAlignmentDropDown: verticalAlignmentDropDown
    property alias wrapDropDown: wrapDropDown

    readonly property var styledTypes: ["text", "prodtext", "productlist"]
    // A product list zone whose items show product text.
    readonly property bool forList: builder !== null && builder.validZone("productlist")
                                    && typeof productlistdetails !== "undefined" && productlistdetails !== null
                                    && showsProductText(productlistdetails.displaycontentdropdown)

    Layout.preferredWidth: typeof zonedetails !== "undefined" && zonedetails ? zonedetails.width : 270
    visible: builder !== null && (builder.validZone(["text", "prodtext"]) || forList)

    function showsProductText(dropdown) {
        if (!dropdown)
            return false
        var m = dropdown.model
        var at = Array.isArray(m) ? m.indexOf("Product Text") : (m && typeof m.indexOf === "function" ? m.indexOf("Product Text") : -1)
        return at >= 0 && dropdown.currentIndex === at
    }

    function flag(v) { return v === true || v === "true" }

    // Shows the zone's own style; called while the zone is being selected, so
    // the handlers store nothing. The option drop-downs are set by the root.
    function loadActiveZone(zone) {
        var styled = zone !== null && zone !== undefined && Rules.indexOfText(styledTypes, zone.type) >= 0
        if (styled && zone.type === "productlist")
            fontDropDown.currentIndex = builder.fonts.indexOfFont(String(zone.fontFamily))
        fontsizefield.text = styled && zone.fontPixelSize !== undefined && zone.fontPixelSize !== null ? String(zone.fontPixelSize) : ""
        var c = styled && zone.colour !== undefined && zone.colour !== null ? String(zone.colour) : ""
        textcolour.color = c !== "" ? c : "transparent"
        textcolourname.text = c
        boldTextCheckbox.checked = styled && flag(zone.fontBold)
        italicTextCheckbox.checked = styled && flag(zone.fontItalic)
        underlineTextCheckbox.checked = styled && flag(zone.fontUnderline)
    }

    function editable() {
        return builder !== null && !builder.selecting && builder.validZone(styledTypes)
    }

    function styleFlag(key, checked) {
        if (!editable())
            return
        var z = builder.activeMap()
        if (z[key] !== undefined && flag(z[key]) === checked)
            return
        builder.updateZoneValue(builder.activeZone, key, checked)
        builder.setOn(builder.boardItem(), key, builder.activeMap()[key])
    }

    // An option of an alignment or wrap drop-down: the canvas item first,
    // then the zone; a list zone's item has no alignment, so that stops there.
    function textOption(options, key, index) {
        if (!editable() || index < 0)
            return
        var item = builder.boardItem()
        console.log(key + ": " + (item ? item[key] : undefined))
        var row = options[index]
        if (!row || !item || item[key] === undefined)
            return
        item[key] = typeof item[key] === "string" ? row.stored : Text[row.qt]
        if (builder.activeMap()[key] !== row.stored)
            builder.updateZoneValue(builder.activeZone, key, row.stored)
    }

    Text { text: qsTr("Font Family:"); Layout.fillWidth: true }
    RowLayout {
        Layout.fillWidth: true
        ComboBox {
            id: fontDropDown
            objectName: "fontDropDown"
            Layout.fillWidth: true
            activeFocusOnPress: true
            model: panel.builder !== null ? panel.builder.fonts : null
            textRole: "font"
            onCurrentIndexChanged: {
                if (!panel.editable() || currentIndex < 0)
                    return
                var family = String(panel.builder.fonts.get(currentIndex).font)
                var item = panel.builder.boardItem()
                if (!item || item.fontFamily === undefined)
                    return
                item.fontFamily = family
                if (panel.builder.activeMap().fontFamily !== family)
                    panel.builder.updateZoneValue(panel.builder.activeZone, "fontFamily", family)
            }
        }
        Button {
            objectName: "editfonts"
            text: "Edit Fonts"
            activeFocusOnPress: true
            onClicked: {
                if (typeof fontmanagerpopup !== "undefined" && fontmanagerpopup)
                    fontmanagerpopup.visible = true
            }
        }
    }
    Text { text: qsTr("Font Pixel Size:"); Layout.fillWidth: true }
    TextField {
        id: fontsizefield
        objectName: "fontsizefield"
        Layout.fillWidth: true
        onTextChanged: {
            if (!panel.editable())
                return
            // a text without a leading number leaves the zone as it is
            var n = Rules.fontPixelSize(text)
            if (n === null)
                return
            var item = panel.builder.boardItem()
            if (!item || item.fontPixelSize === undefined)
                return
            if (typeof item.fontPixelSize === "string")
                item.fontPixelSize = String(n)
            else if (n > 0)
                item.fontPixelSize = n
            if (panel.builder.activeMap().fontPixelSize !== n)
                panel.builder.updateZoneValue(panel.builder.activeZone, "fontPixelSize", n)
        }
    }
    Text { text: qsTr("Text Color:"); Layout.fillWidth: true }
    RowLayout {
        Layout.fillWidth: true
        Rectangle {
            id: textcolour
            objectName: "textcolour"
            width: 20
            height: 20
            border.color: "black"
            border.width: 1
            color: "transparent"
        }
        Text { id: textcolourname; objectName: "textcolourname"; Layout.fillWidth: true }
        Button {
            objectName: "choosetextcolour"
            text: "Choose"
            activeFocusOnPress: true
            onClicked: {
                if (typeof colorDialog === "undefined" || !colorDialog)
                    return
                // the opener's settings live on the dialog or on the element
                var targets = [colorDialog, panel.builder]
                for (var i = 0; i < targets.length; ++i) {
                    var t = targets[i]
                    if (!t)
                        continue
                    if (t.colourPreviewTarget !== undefined) t.colourPreviewTarget = "colour"
                    if (t.colourPreviewBox !== undefined) t.colourPreviewBox = textcolour
                    if (t.colourPreviewText !== undefined) t.colourPreviewText = textcolourname
                }
                colorDialog.open()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        CheckBox {
            id: boldTextCheckbox
            objectName: "boldTextCheckbox"
            text: qsTr("Bold")
            activeFocusOnPress: true
            onCheckedChanged: panel.styleFlag("fontBold", checked)
        }
        CheckBox {
            id: italicTextCheckbox
            objectName: "italicTextCheckbox"
            text: qsTr("Italic")
            activeFocusOnPress: true
            onCheckedChanged: panel.styleFlag("fontItalic", checked)
        }
        CheckBox {
            id: underlineTextCheckbox
            objectName: "underlineTextCheckbox"
            text: qsTr("Underline")
            activeFocusOnPress: true
            onCheckedChanged: panel.styleFlag("fontUnderline", checked)
        }
    }
    // a list zone's items have no alignment of their own
    Text { text: qsTr("Horizontal Alignment:"); Layout.fillWidth: true; enabled: !panel.forList }
    ComboBox {
        id: horizontalAlignmentDropDown
        objectName: "horizontalAlignmentDropDown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        enabled: !panel.forList
        model: Rules.texts(Rules.horizontalOptions)
        onCurrentIndexChanged: panel.textOption(Rules.horizontalOptions, "horizontalAlignment", currentIndex)
    }
    Text { text: qsTr("Vertical Alignment:"); Layout.fillWidth: true; enabled: !panel.forList }
    ComboBox {
        id: verticalAlignmentDropDown
        objectName: "verticalAlignmentDropDown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        enabled: !panel.forList
        model: Rules.texts(Rules.verticalOptions)
        onCurrentIndexChanged: panel.textOption(Rules.verticalOptions, "verticalAlignment", currentIndex)
    }
    Text { text: qsTr("Text Wrapping:"); Layout.fillWidth: true }
    ComboBox {
        id: wrapDropDown
        objectName: "wrapDropDown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.texts(Rules.wrapOptions)
        onCurrentIndexChanged: panel.textOption(Rules.wrapOptions, "wrapMode", currentIndex)
    }
}
