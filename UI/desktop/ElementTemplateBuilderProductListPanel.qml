import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "TemplateRules.js" as Rules
import "."

// The product list panel: where a list zone's products come from, how its
// items are laid out, what each shows and what a click on one opens. The
// item counts are shown from the zone's canvas item, which follows each
// change the model derives.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "productlistdetails"
    visible: isZone("productlist")

    property alias displaycontentdropdown: displaycontentdropdown
    property alias displaytemplatepreview: displaytemplatepreview
    property alias displaytemplatetitle: displaytemplatetitle
    property alias popuptemplatepreview: popuptemplatepreview
    property alias popuptemplatetitle: popuptemplatetitle

    // The active list zone's canvas item; null for other zones.
    property var listItem: null
    readonly property string listtype: listtypecombo.currentIndex >= 0 ? Rules.listTypes[listtypecombo.currentIndex] : ""
    readonly property bool grid: listItem !== null && listItem.listlayout === "Grid"
    readonly property bool clickable: clickableitemsyes.checked
    readonly property string displaycontent: displaycontentdropdown.currentIndex >= 0 ? Rules.displayContents[displaycontentdropdown.currentIndex] : ""
    readonly property string popupcontent: popupcontentdropdown.currentIndex >= 0 ? Rules.popupContents[popupcontentdropdown.currentIndex] : ""

    readonly property var templates: typeof templatesmodel !== "undefined" ? templatesmodel : null

    function shownText(v, fallback) {
        return v === undefined || v === null ? fallback : String(v)
    }

    onZoneChosen: {
        var z = zone()
        var list = z !== null && isZone("productlist")
        loading = true
        listItem = list ? boardItem() : null
        listtypecombo.currentIndex = list ? Rules.indexOfText(Rules.listTypes, z.listtype) : -1
        variationgroupingfield.currentIndex = list && z.groupingfield !== undefined ? variationgroupingfield.model.indexOf(String(z.groupingfield)) : -1
        uniquevariationsyes.checked = list && z.uniquevariations === "Yes"
        uniquevariationsno.checked = !uniquevariationsyes.checked
        // layout and flow show the zone's own
        if (list) {
            listlayoutcombo.currentIndex = Math.max(0, Rules.indexOfText(Rules.listLayouts, listItem ? listItem.listlayout : z.listlayout))
            listflowcombo.currentIndex = listItem && listItem.flow === Grid.TopToBottom ? 1 : 0
        }
        showCounts()
        spacingfield.text = list ? shownText(z.spacing, listItem ? String(listItem.spacing) : "10") : "10"
        displaycontentdropdown.currentIndex = list ? Rules.indexOfText(Rules.displayContents, z.displaycontent) : -1
        displayfielddropdown.currentIndex = list && z.displayfield !== undefined ? displayfielddropdown.model.indexOf(String(z.displayfield)) : -1
        clickableitemsyes.checked = list && z.clickableitems === "Yes"
        clickableitemsno.checked = !clickableitemsyes.checked
        popupcontentdropdown.currentIndex = list ? Rules.indexOfText(Rules.popupContents, z.popupcontent) : -1
        loading = false
    }

    // The steps of a newly active zone: its controls, then for a product
    // list its match rules and the previews of its chosen templates.
    function loadActiveZone(zone) {
        zoneChosen()
        if (!zone || zone.type !== "productlist")
            return
        if (zone.listtype === "Related Products" && typeof relatedmatchpopup !== "undefined" && relatedmatchpopup)
            relatedmatchpopup.loadRules(zone.matchfilter)
        console.log("SETTING UP ITEM TEMPLATE THUMBNAILS")
        console.log("templatebuildermodel.zones[i].displaycontenttemplate:" + zone.displaycontenttemplate)
        if (zone.displaycontent === "Specific Template")
            displaytemplatepreview.showTemplate(templates, zone.displaycontenttemplate, displaytemplatetitle)
        console.log("SETTING UP RELATED CLICKABLE")
        console.log("templatebuildermodel.zones[i].clickableitems:" + zone.clickableitems)
        console.log("templatebuildermodel.zones[i].popupcontenttemplate:" + zone.popupcontenttemplate)
        if (zone.clickableitems === "Yes" && zone.popupcontent === "Specific Template")
            popuptemplatepreview.showTemplate(templates, zone.popupcontenttemplate, popuptemplatetitle)
    }

    // The Columns, Rows and Items fields show the canvas item's counts.
    function showCounts() {
        var was = loading
        loading = true
        columnsfield.text = listItem ? String(listItem.columns) : "1"
        rowsfield.text = listItem ? String(listItem.rows) : "1"
        itemsfield.text = listItem ? String(listItem.items) : "3"
        loading = was
    }

    // The model derives columns and rows again after each count or layout.
    function copyCounts() {
        if (!listItem)
            return
        var c = parseInt(stored("columns"), 10)
        var r = parseInt(stored("rows"), 10)
        if (!isNaN(c))
            listItem.columns = c
        if (!isNaN(r))
            listItem.rows = r
    }

    function choose(key, value) {
        if (canWrite("productlist") && stored(key) !== value)
            write(key, value)
    }

    function layoutChosen(entry) {
        if (!canWrite("productlist") || entry === stored("listlayout"))
            return
        write("listlayout", entry)
        if (listItem)
            listItem.listlayout = entry
        copyCounts()
        showCounts()
    }

    function flowChosen(index) {
        if (!canWrite("productlist") || index < 0)
            return
        var top = index === 1
        if (listItem)
            listItem.flow = top ? Grid.TopToBottom : Grid.LeftToRight
        choose("flow", top ? "TopToBottom" : "LeftToRight")
    }

    function countEdited(key, text) {
        if (!canWrite("productlist"))
            return
        var value
        if (key === "columns" || key === "rows") {
            if (!grid || (key === "columns") !== (listItem.flow === Grid.LeftToRight))
                return
            value = Rules.listColumnsRows(text)
            // a grid has at least one column and one row
            if (value !== null && value < 1)
                value = 1
        } else if (key === "items") {
            value = Rules.builderListItems(text)
        } else {
            value = Rules.listSpacing(text)
        }
        // text with no number keeps the zone's value
        if (value === null)
            return
        if (key === "spacing") {
            if (stored("spacing") !== value)
                write("spacing", value)
            if (listItem)
                listItem.spacing = value
            return
        }
        if (!Rules.differs(text, stored(key)))
            return
        write(key, value)
        if (key === "items" && listItem)
            listItem.items = value
        copyCounts()
        showCounts()
    }

    function openTemplateSelect(target, box, title) {
        if (typeof templateselectpopup === "undefined" || !templateselectpopup)
            return
        templateselectpopup.templateSelectTarget = target
        templateselectpopup.templatePreviewBox = box
        templateselectpopup.templatePreviewTitle = title
        templateselectpopup.visible = true
    }

    function openPopup(name) {
        var popups = {
            "relatedmatchpopup": typeof relatedmatchpopup !== "undefined" ? relatedmatchpopup : null,
            "listfilterpopup": typeof listfilterpopup !== "undefined" ? listfilterpopup : null,
            "listcustompopup": typeof listcustompopup !== "undefined" ? listcustompopup : null
        }
        if (popups[name])
            popups[name].open()
    }

    Text { text: qsTr("List Type:"); Layout.fillWidth: true }
    ComboBox {
        id: listtypecombo
        objectName: "listtypecombo"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.listTypes
        onCurrentIndexChanged: if (currentIndex >= 0) panel.choose("listtype", Rules.listTypes[currentIndex])
    }
    Text { text: qsTr("Match on:"); Layout.fillWidth: true; visible: panel.listtype === "Related Products" }
    Button { objectName: "editmatchrules"; Layout.fillWidth: true; text: "Edit Related Match Rules"; activeFocusOnPress: true
        visible: panel.listtype === "Related Products"; onClicked: panel.openPopup("relatedmatchpopup") }
    Text { text: qsTr("Using filter:"); Layout.fillWidth: true; visible: panel.listtype === "Filtered Products" }
    Button { objectName: "editfilter"; Layout.fillWidth: true; text: "Edit Product Filter"; activeFocusOnPress: true
        visible: panel.listtype === "Filtered Products"; onClicked: panel.openPopup("listfilterpopup") }
    Text { text: qsTr("Custom products chosen:"); Layout.fillWidth: true; visible: panel.listtype === "Custom Products" }
    Button { objectName: "editproductlist"; Layout.fillWidth: true; text: "Edit Product List"; activeFocusOnPress: true
        visible: panel.listtype === "Custom Products"; onClicked: panel.openPopup("listcustompopup") }
    Text { text: qsTr("Variations Grouped By:"); Layout.fillWidth: true; visible: panel.listtype === "Product Variations" }
    ComboBox {
        id: variationgroupingfield
        objectName: "variationgroupingfield"
        Layout.fillWidth: true
        activeFocusOnPress: true
        visible: panel.listtype === "Product Variations"
        model: ProductFieldsModel {}
        textRole: "title"
        onCurrentIndexChanged: if (currentIndex >= 0) panel.choose("groupingfield", model.getField(currentIndex))
    }
    Text { text: qsTr("Only List Unique Variations:"); Layout.fillWidth: true; visible: panel.listtype === "Product Variations" }
    ExclusiveGroup { id: uniquevariationsgroup }
    RowLayout {
        visible: panel.listtype === "Product Variations"
        RadioButton { id: uniquevariationsyes; objectName: "uniquevariationsyes"; text: "Yes"; exclusiveGroup: uniquevariationsgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.choose("uniquevariations", text) }
        RadioButton { id: uniquevariationsno; objectName: "uniquevariationsno"; text: "No"; exclusiveGroup: uniquevariationsgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.choose("uniquevariations", text) }
    }
    Text { text: qsTr("List Layout:"); Layout.fillWidth: true }
    ComboBox {
        id: listlayoutcombo
        objectName: "listlayoutcombo"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.listLayouts
        onCurrentIndexChanged: if (currentIndex >= 0) panel.layoutChosen(Rules.listLayouts[currentIndex])
    }
    Text { text: qsTr("List Flow:"); Layout.fillWidth: true; visible: panel.grid }
    ComboBox {
        id: listflowcombo
        objectName: "listflowcombo"
        Layout.fillWidth: true
        activeFocusOnPress: true
        visible: panel.grid
        model: Rules.texts(Rules.listFlows)
        onCurrentIndexChanged: panel.flowChosen(currentIndex)
    }
    Text { text: qsTr("Columns:"); Layout.fillWidth: true; visible: columnsfield.visible }
    TextField { id: columnsfield; objectName: "columnsfield"; Layout.fillWidth: true
        visible: panel.grid && panel.listItem.flow === Grid.LeftToRight
        onTextChanged: panel.countEdited("columns", text) }
    Text { text: qsTr("Rows:"); Layout.fillWidth: true; visible: rowsfield.visible }
    TextField { id: rowsfield; objectName: "rowsfield"; Layout.fillWidth: true
        visible: panel.grid && panel.listItem.flow === Grid.TopToBottom
        onTextChanged: panel.countEdited("rows", text) }
    Text { text: qsTr("Items:"); Layout.fillWidth: true }
    TextField { id: itemsfield; objectName: "itemsfield"; Layout.fillWidth: true
        onTextChanged: panel.countEdited("items", text) }
    Text { text: qsTr("Spacing:"); Layout.fillWidth: true }
    TextField { id: spacingfield; objectName: "spacingfield"; Layout.fillWidth: true
        onTextChanged: panel.countEdited("spacing", text) }
    Text { text: qsTr("Display Content:"); Layout.fillWidth: true }
    ComboBox {
        id: displaycontentdropdown
        objectName: "displaycontentdropdown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.displayContents
        onCurrentIndexChanged: if (currentIndex >= 0) panel.choose("displaycontent", Rules.displayContents[currentIndex])
    }
    Text { text: qsTr("Text To Display:"); Layout.fillWidth: true; visible: panel.displaycontent === "Product Text" }
    ComboBox {
        id: displayfielddropdown
        objectName: "displayfielddropdown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        visible: panel.displaycontent === "Product Text"
        model: ProductFieldsModel {}
        textRole: "title"
        onCurrentIndexChanged: if (currentIndex >= 0) panel.choose("displayfield", model.getField(currentIndex))
    }
    Text { text: qsTr("Specific Template:"); Layout.fillWidth: true; visible: panel.displaycontent === "Specific Template" }
    ElementTemplateBuilderPreviewBox {
        id: displaytemplatepreview
        objectName: "displaytemplatepreview"
        Layout.fillWidth: true
        Layout.minimumHeight: 100
        Layout.preferredHeight: width
        visible: panel.displaycontent === "Specific Template"
    }
    Text { id: displaytemplatetitle; objectName: "displaytemplatetitle"; Layout.fillWidth: true; wrapMode: Text.Wrap
        visible: panel.displaycontent === "Specific Template" && text !== "" }
    Button { objectName: "choosedisplaytemplate"; text: "Choose Template"; activeFocusOnPress: true
        visible: panel.displaycontent === "Specific Template"
        onClicked: panel.openTemplateSelect("displaycontenttemplate", displaytemplatepreview, displaytemplatetitle) }
    Text { text: qsTr("Clickable Items:"); Layout.fillWidth: true }
    ExclusiveGroup { id: clickableitemsgroup }
    RowLayout {
        RadioButton { id: clickableitemsyes; objectName: "clickableitemsyes"; text: "Yes"; exclusiveGroup: clickableitemsgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.choose("clickableitems", text) }
        RadioButton { id: clickableitemsno; objectName: "clickableitemsno"; text: "No"; exclusiveGroup: clickableitemsgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.choose("clickableitems", text) }
    }
    Text { text: qsTr("Popup Content:"); Layout.fillWidth: true; visible: panel.clickable }
    ComboBox {
        id: popupcontentdropdown
        objectName: "popupcontentdropdown"
        Layout.fillWidth: true
        activeFocusOnPress: true
        visible: panel.clickable
        model: Rules.popupContents
        onCurrentIndexChanged: if (currentIndex >= 0) panel.choose("popupcontent", Rules.popupContents[currentIndex])
    }
    Text { text: qsTr("Popup Template:"); Layout.fillWidth: true; visible: popuptemplatepreview.visible }
    ElementTemplateBuilderPreviewBox {
        id: popuptemplatepreview
        objectName: "popuptemplatepreview"
        Layout.fillWidth: true
        Layout.minimumHeight: 100
        Layout.preferredHeight: width
        visible: panel.clickable && panel.popupcontent === "Specific Template"
    }
    Text { id: popuptemplatetitle; objectName: "popuptemplatetitle"; Layout.fillWidth: true; wrapMode: Text.Wrap
        visible: popuptemplatepreview.visible && text !== "" }
    Button { objectName: "choosepopuptemplate"; text: "Choose Template"; activeFocusOnPress: true
        visible: popuptemplatepreview.visible
        onClicked: panel.openTemplateSelect("popupcontenttemplate", popuptemplatepreview, popuptemplatetitle) }
}
