import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// A product-list zone: which products, their layout and what they show.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    readonly property var listtypes: ["Related Products", "Filtered Products", "Custom Products"]
    readonly property var layouts: ["Grid", "Single Column", "Single Row"]
    readonly property var displays: ["Product Image", "Product label", "Specific label"]
    readonly property var popups: ["Product label", "Specific label"]
    property var preview: null

    function isList() { return valid("productlist") }
    function zone() { return isList() ? templatebuildermodel.activeMap() : null }
    function write(key, value) { templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, key, value) }

    // Copies the zone's derived columns and rows to its preview.
    function copyGrid() {
        var z = zone()
        if (!z || !preview)
            return
        preview.columns = parseInt(z.columns, 10) || 0
        preview.rows = parseInt(z.rows, 10) || 0
    }

    function sync() {
        var z = zone()
        preview = z ? (interfaceBoard.children[templatebuildermodel.activeZone] || null) : null
        listtypecombo.currentIndex = z ? panel.listtypes.indexOf(z.listtype) : -1
        displaycontentdropdown.currentIndex = z ? panel.displays.indexOf(z.displaycontent) : -1
        popupcontentdropdown.currentIndex = z ? panel.popups.indexOf(z.popupcontent) : -1
        clickableitemsyes.checked = !!z && z.clickableitems === "Yes"
        clickableitemsno.checked = !clickableitemsyes.checked
        columnsfield.text = preview ? String(preview.columns) : "1"
        rowsfield.text = preview ? String(preview.rows) : "1"
        itemsfield.text = preview ? String(preview.items) : "3"
        spacingfield.text = z && z.spacing !== undefined ? String(z.spacing) : "10"
    }

    Connections {
        target: form
        function onActiveZoneChanged() { panel.sync() }
    }

    Text { text: "List Type:"; Layout.fillWidth: true }
    ComboBox {
        id: listtypecombo
        objectName: "listtypecombo"
        Layout.fillWidth: true
        model: panel.listtypes
        currentIndex: -1
        onCurrentIndexChanged: {
            var z = panel.zone()
            if (z && currentIndex >= 0 && panel.listtypes[currentIndex] !== z.listtype)
                panel.write("listtype", panel.listtypes[currentIndex])
        }
    }
    Text { text: "Match on:"; visible: listtypecombo.currentIndex === 0 }
    Text { text: "Name of match goes here"; visible: listtypecombo.currentIndex === 0 }
    Button { objectName: "editmatchbutton"; text: "Edit Related Match Rules"; visible: listtypecombo.currentIndex === 0; onClicked: relatedmatchpopup.visible = true }
    Text { text: "Using filter:"; visible: listtypecombo.currentIndex === 1 }
    Text { text: "Name of filter goes here"; visible: listtypecombo.currentIndex === 1 }
    Button { objectName: "editfilterbutton"; text: "Edit Product Filter"; visible: listtypecombo.currentIndex === 1; onClicked: listfilterpopup.open() }
    Text { text: "Custom products chosen:"; visible: listtypecombo.currentIndex === 2 }
    Text { text: "Number of product_ids here"; visible: listtypecombo.currentIndex === 2 }
    Button { objectName: "editlistbutton"; text: "Edit Product List"; visible: listtypecombo.currentIndex === 2; onClicked: listcustompopup.visible = true }

    Text { text: "List Layout:" }
    ComboBox {
        id: layoutcombo
        objectName: "layoutcombo"
        Layout.fillWidth: true
        model: panel.layouts
        onCurrentIndexChanged: {
            var z = panel.zone()
            var entry = panel.layouts[currentIndex]
            if (!z || currentIndex < 0 || entry === z.listlayout)
                return
            panel.write("listlayout", entry)
            if (panel.preview)
                panel.preview.listlayout = entry
            panel.copyGrid()
        }
    }
    readonly property bool grid: preview ? preview.listlayout === "Grid" : false
    readonly property bool leftToRight: preview ? preview.flow === Grid.LeftToRight : true
    Text { text: "List Flow:"; visible: panel.grid }
    ComboBox {
        objectName: "flowcombo"
        Layout.fillWidth: true
        visible: panel.grid
        model: ["Left to Right", "Top to Bottom"]
        onCurrentIndexChanged: {
            if (!panel.isList() || currentIndex < 0)
                return
            if (panel.preview)
                panel.preview.flow = currentIndex === 0 ? Grid.LeftToRight : Grid.TopToBottom
            panel.write("flow", currentIndex === 0 ? "LeftToRight" : "TopToBottom")
        }
    }
    Text { text: "Columns:"; visible: panel.grid && panel.leftToRight }
    TextField {
        id: columnsfield
        objectName: "columnsfield"
        Layout.fillWidth: true
        visible: panel.grid && panel.leftToRight
        text: "1"
        onTextChanged: panel.gridEdited("columns", text, panel.leftToRight)
    }
    Text { text: "Rows:"; visible: panel.grid && !panel.leftToRight }
    TextField {
        id: rowsfield
        objectName: "rowsfield"
        Layout.fillWidth: true
        visible: panel.grid && !panel.leftToRight
        text: "1"
        onTextChanged: panel.gridEdited("rows", text, !panel.leftToRight)
    }

    function gridEdited(key, text, flowMatches) {
        var z = zone()
        if (!z || !grid || !flowMatches || text == z[key])
            return
        var n = Rules.listColumns(text)
        if (n === null)
            return
        write(key, n)
        copyGrid()
    }

    Text { text: "Items:" }
    TextField {
        id: itemsfield
        objectName: "itemsfield"
        Layout.fillWidth: true
        text: "3"
        onTextChanged: {
            var z = panel.zone()
            if (!z || text == z.items)
                return
            var n = Rules.listItems(text)
            if (n === null)
                return
            panel.write("items", n)
            if (panel.preview)
                panel.preview.items = n
            panel.copyGrid()
        }
    }
    Text { text: "Spacing:" }
    TextField {
        id: spacingfield
        objectName: "spacingfield"
        Layout.fillWidth: true
        text: "10"
        onTextChanged: {
            if (!panel.isList())
                return
            var n = Rules.listSpacing(text)
            if (n === null)
                return
            panel.write("spacing", n)
            if (panel.preview)
                panel.preview.spacing = n
        }
    }
    Text { text: "Display Content:" }
    ComboBox {
        id: displaycontentdropdown
        objectName: "displaycontentdropdown"
        Layout.fillWidth: true
        model: panel.displays
        currentIndex: -1
        onCurrentIndexChanged: if (panel.isList() && currentIndex >= 0) panel.write("displaycontent", panel.displays[currentIndex])
    }
    Text { text: "Specific label:"; visible: displaycontentdropdown.currentIndex === 2 }
    Rectangle {
        id: displaylabelpreview
        objectName: "displaylabelpreview"
        visible: displaycontentdropdown.currentIndex === 2
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(100, width * 0.6)
        border.color: "grey"
        border.width: 2
        Text { anchors.centerIn: parent; text: "label Not Selected" }
    }
    Text { id: displaylabeltitle; objectName: "displaylabeltitle"; visible: text !== "" }
    Button {
        objectName: "choosedisplaylabel"
        text: "Choose label"
        visible: displaycontentdropdown.currentIndex === 2
        onClicked: labelselectpopup.choose("displaycontentlabel", displaylabelpreview, displaylabeltitle)
    }
    Text { text: "Clickable Items:" }
    RowLayout {
        ExclusiveGroup { id: clickableitemsgroup }
        RadioButton {
            id: clickableitemsyes
            objectName: "clickableitemsyes"
            text: "Yes"
            exclusiveGroup: clickableitemsgroup
            onCheckedChanged: if (checked && panel.isList()) panel.write("clickableitems", "Yes")
        }
        RadioButton {
            id: clickableitemsno
            objectName: "clickableitemsno"
            text: "No"
            checked: true
            exclusiveGroup: clickableitemsgroup
            onCheckedChanged: if (checked && panel.isList()) panel.write("clickableitems", "No")
        }
    }
    Text { text: "Popup Content:"; visible: clickableitemsyes.checked }
    ComboBox {
        id: popupcontentdropdown
        objectName: "popupcontentdropdown"
        Layout.fillWidth: true
        visible: clickableitemsyes.checked
        model: panel.popups
        currentIndex: -1
        onCurrentIndexChanged: if (panel.isList() && currentIndex >= 0) panel.write("popupcontent", panel.popups[currentIndex])
    }
    Text { text: "Popup label:"; visible: clickableitemsyes.checked && popupcontentdropdown.currentIndex === 1 }
    Rectangle {
        id: popuplabelpreview
        objectName: "popuplabelpreview"
        visible: clickableitemsyes.checked && popupcontentdropdown.currentIndex === 1
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(100, width * 0.6)
        border.color: "grey"
        border.width: 2
        Text { anchors.centerIn: parent; text: "label Not Selected" }
    }
    Text { id: popuplabeltitle; objectName: "popuplabeltitle"; visible: text !== "" }
    Button {
        objectName: "choosepopuplabel"
        text: "Choose label"
        visible: clickableitemsyes.checked && popupcontentdropdown.currentIndex === 1
        onClicked: labelselectpopup.choose("popupcontentlabel", popuplabelpreview, popuplabeltitle)
    }
}
