import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.1
import QtQuick.Dialogs 1.2
import QtQuick.Window 2.2
import QtMultimedia 5.8
import QtQml.Models 2.1
import com.merovant.ravel 1.0
import "."
import "TemplateRules.js" as Rules

// Edits one display template: the page is the template's model itself; its
// zone column, scaled board, popups and preview window edit the model's
// zones and settings.
TemplateBuilderModel {
    id: templatebuildermodel
    objectName: "FormTemplateBuilderContent"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    product_id: appsettings.template_product_id

    property string pagetitle: "Template Builder"
    property var titlesArray: []
    property var componentCache: ({})
    // Set while the panels are loaded from a zone: their handlers then write nothing.
    property bool loadingPanels: false
    // Set from a save or delete until the sync it started has ended.
    property bool syncPending: false
    // Saving, deleting and making default need the templates write right.
    readonly property bool maywrite: appsettings.secureAccess("permissions/templates", "write")
    property alias previewRect: previewRect
    // The object the preview window shows, if any.
    property var previewContent: null

    function refresh() {}

    // ---- zone access ----

    function activeMap() {
        var list = templatebuildermodel.zones
        var i = templatebuildermodel.activeZone
        return (i >= 0 && i < list.length) ? list[i] : null
    }
    function boardItem() {
        var i = templatebuildermodel.activeZone
        return (i >= 0 && i < interfaceBoard.children.length) ? interfaceBoard.children[i] : null
    }
    function smallItem() {
        var i = templatebuildermodel.activeZone
        return (i >= 0 && i < previewRect.children.length) ? previewRect.children[i] : null
    }
    function has(item, prop) { return item !== null && item !== undefined && item[prop] !== undefined }
    function setOn(item, prop, value) {
        if (has(item, prop))
            item[prop] = value
    }
    function setValue(key, value) {
        templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, key, value)
    }
    function stored(key) {
        var z = activeMap()
        return z ? z[key] : undefined
    }

    function validZone(zonetype) {
        return Rules.validZone(templatebuildermodel.zones, templatebuildermodel.activeZone, zonetype)
    }

    function resetTitles() {
        var titles = []
        var list = templatebuildermodel.zones
        for (var i = 0; i < list.length; ++i) {
            console.log("templatebuildermodel.zones: " + JSON.stringify(list[i]))
            titles.push(list[i].title)
        }
        titlesArray = titles
        if (titles.length > 0) {
            zonesDropDown.model = []
            zonesDropDown.model = titlesArray
            templatebuildermodel.activeZone = titles.length - 1
        }
    }

    // ---- previews ----

    function componentFor(file) {
        if (!componentCache[file]) {
            var c = Qt.createComponent(file)
            if (c.status !== Component.Ready)
                console.warn("zone component " + file + ": " + c.errorString())
            componentCache[file] = c
        }
        return componentCache[file]
    }

    function emptyBoard(board, name) {
        console.log("clearing " + name + ": " + board.children.length)
        for (var i = board.children.length - 1; i >= 0; --i) {
            board.children[i].destroy()
            console.log("destroyed: " + i)
            console.log(name + " length now: " + board.children.length)
        }
        console.log(name + " length now: " + board.children.length)
        board.children = []
        console.log(name + " length now: " + board.children.length)
    }

    function isSet(v) { return v !== undefined && v !== null && v !== "" && v !== 0 && v !== false }

    function redrawPreviews() {
        templatebuildermodel.activeZone = -1
        emptyBoard(interfaceBoard, "interfaceBoard")
        emptyBoard(previewRect, "previewRect")
        for (var i = 0; i < templatebuildermodel.zones.length; ++i) {
            var z = templatebuildermodel.zones[i]
            console.log("templatebuildermodel.zones: " + JSON.stringify(z))
            var pastel = Rules.zoneColour(i)
            var boardProps = { color: z.type === "rectangle" && isSet(z.colour) ? z.colour : pastel }
            var smallProps = { color: pastel }
            var keys = ["x", "y", "width", "height"]
            for (var k = 0; k < keys.length; ++k) {
                var v = z[keys[k]]
                if (v !== undefined && v !== null && v !== "" && !isNaN(Number(v))) {
                    boardProps[keys[k]] = Number(v)
                    smallProps[keys[k]] = Number(v)
                }
            }
            var item = componentFor(Rules.componentFor(z.type)).createObject(interfaceBoard, boardProps)
            var small = componentFor("StyledRectangle.qml").createObject(previewRect, smallProps)
            if (item)
                copyKeys(i, z, item, small)
        }
    }

    function copyKeys(i, z, item, small) {
        var t = z.type
        if (t === "image") {
            item.source = z.source === undefined || z.source === null ? "" : z.source
        } else if (t === "rectangle") {
            if (isSet(z.colour)) item.colour = z.colour
            if (isSet(z.radius)) { item.radius = parseInt(z.radius, 10); small.radius = parseInt(z.radius, 10) }
            if (isSet(z.borderColour)) item.borderColour = z.borderColour
            if (isSet(z.borderWidth)) item.borderWidth = z.borderWidth
        } else if (t === "text" || t === "prodtext") {
            if (t === "text" && isSet(z.text)) item.text = z.text
            if (t === "prodtext" && isSet(z.field)) item.field = z.field
            if (isSet(z.colour)) item.colour = z.colour
            if (isSet(z.fontPixelSize)) item.fontPixelSize = parseInt(z.fontPixelSize, 10)
            if (isSet(z.fontFamily)) item.fontFamily = z.fontFamily
            if (isSet(z.fontBold)) item.fontBold = z.fontBold
            if (isSet(z.fontItalic)) item.fontItalic = z.fontItalic
            if (isSet(z.fontUnderline)) item.fontUnderline = z.fontUnderline
            var w = Rules.qtName(Rules.wrapOptions, z.wrapMode)
            if (isSet(z.wrapMode) && w !== null) item.wrapMode = Text[w]
            var h = Rules.qtName(Rules.horizontalOptions, z.horizontalAlignment)
            if (isSet(z.horizontalAlignment) && h !== null) item.horizontalAlignment = Text[h]
            var va = Rules.qtName(Rules.verticalOptions, z.verticalAlignment)
            if (isSet(z.verticalAlignment) && va !== null) item.verticalAlignment = Text[va]
        } else if (t === "prodimage") {
            console.log("Setting prodimage i:" + i + " imagefield:" + z.imagefield)
            if (isSet(z.imagefield)) {
                console.log("Actually setting prodimage")
                item.imagefield = z.imagefield
            } else {
                console.log("Unable to set prodimage")
            }
            console.log("rectObj.imagefield:" + item.imagefield)
        } else if (Rules.isListType(t)) {
            if (isSet(z.listlayout)) item.listlayout = z.listlayout
            if (isSet(z.items)) item.items = z.items
            if (isSet(z.spacing)) item.spacing = parseInt(z.spacing, 10)
            if (isSet(z.columns)) item.columns = parseInt(z.columns, 10)
            if (isSet(z.rows)) item.rows = parseInt(z.rows, 10)
            if (z.flow === "TopToBottom") item.flow = Grid.TopToBottom
        }
    }

    // ---- live template previews in a holder ----

    function clearHolder(holder) {
        var old = holder.preview
        holder.preview = null
        if (old) {
            if (old.state !== undefined)
                old.state = "STOP"
            old.parent = null
            old.destroy()
        }
    }

    // A static preview of a stored template: the text is generated here
    // from the template's document, never taken from a stored QML column.
    function loadHolder(holder, title, template_id) {
        clearHolder(holder)
        var text = templatesmodel.getTemplate(template_id)
        var o = null
        try {
            o = Qt.createQmlObject(text, holder, "generatedTemplate")
        } catch (e) {
            console.warn("linked template preview: " + e)
        }
        if (o) {
            setOn(o, "product_id", appsettings.template_product_id)
            setOn(o, "clickToCloseEnabled", false)
            setOn(o, "timeoutEnabled", false)
            holder.preview = o
        }
        var row = templatesmodel.get(templatesmodel.indexOf(template_id))
        title.text = row && row.title !== undefined ? String(row.title) : ""
    }

    // ---- loading the panels from the active zone ----

    function fieldText(v, fallback) {
        return v === undefined || v === null ? fallback : String(v)
    }

    function loadPanels(z) {
        loadingPanels = true
        var t = z ? z.type : ""
        // zone details
        zonename.text = z ? fieldText(z.title, "") : ""
        showGeometry()
        // text panels
        textcontent.text = t === "text" ? fieldText(z.text, "") : ""
        fontsizefield.text = z && z.fontPixelSize !== undefined ? String(z.fontPixelSize) : ""
        boldTextCheckbox.checked = z ? z.fontBold === true || z.fontBold === "true" : false
        italicTextCheckbox.checked = z ? z.fontItalic === true || z.fontItalic === "true" : false
        underlineTextCheckbox.checked = z ? z.fontUnderline === true || z.fontUnderline === "true" : false
        showColours()
        // website, rectangle, radius
        websiteurl.text = t === "website" ? fieldText(z.url, "") : ""
        borderwidthfield.text = t === "rectangle" ? String(boardItem() ? boardItem().borderWidth : 0) : "0"
        radiusfield.text = z && z.radius !== undefined ? String(z.radius) : ""
        // links
        clickableitemyes.checked = z ? z.clickableitem === "Yes" : false
        clickableitemno.checked = !clickableitemyes.checked
        // media
        mutevideoyes.checked = z ? z.mutevideo === "Yes" : false
        mutevideono.checked = !mutevideoyes.checked
        // product list
        var list = t === "productlist"
        listtypecombo.currentIndex = list ? Rules.indexOfText(Rules.listTypes, z.listtype) : -1
        variationgroupingfield.currentIndex = list && z.groupingfield !== undefined ? variationgroupingfield.model.indexOf(String(z.groupingfield)) : -1
        uniquevariationsyes.checked = list && z.uniquevariations === "Yes"
        uniquevariationsno.checked = !uniquevariationsyes.checked
        listlayoutcombo.currentIndex = list ? Math.max(0, Rules.indexOfText(Rules.listLayouts, z.listlayout)) : listlayoutcombo.currentIndex
        listflowcombo.currentIndex = list ? (z.flow === "TopToBottom" ? 1 : 0) : listflowcombo.currentIndex
        columnsfield.text = list ? fieldText(z.columns, "1") : "1"
        rowsfield.text = list ? fieldText(z.rows, "1") : "1"
        itemsfield.text = list ? fieldText(z.items, "3") : "3"
        spacingfield.text = list ? fieldText(z.spacing, "10") : "10"
        displaycontentdropdown.currentIndex = list ? Rules.indexOfText(Rules.displayContents, z.displaycontent) : -1
        displayfielddropdown.currentIndex = list && z.displayfield !== undefined ? displayfielddropdown.model.indexOf(String(z.displayfield)) : -1
        clickableitemsyes.checked = list && z.clickableitems === "Yes"
        clickableitemsno.checked = !clickableitemsyes.checked
        popupcontentdropdown.currentIndex = list ? Rules.indexOfText(Rules.popupContents, z.popupcontent) : -1
        // animation
        var animated = z && Rules.indexOfText(Rules.animatedTypes, t) >= 0
        animationstyle.currentIndex = Rules.indexOfText(Rules.animationOptions, animated ? Rules.animationOf(z) : "None")
        animationduration.text = String(animated ? Rules.positiveMs(z.animationduration) : 0)
        animationdelay.text = String(animated ? Rules.positiveMs(z.animationdelay) : 0)
        loadingPanels = false
        // an animated zone stores what it now shows
        if (animated) {
            if (z.animation !== animationstyle.currentText)
                setValue("animation", animationstyle.currentText)
            if (z.animationduration !== Number(animationduration.text))
                setValue("animationduration", Number(animationduration.text))
            if (z.animationdelay !== Number(animationdelay.text))
                setValue("animationdelay", Number(animationdelay.text))
        }
    }

    // The fields show the active element's geometry; outside a load a
    // changed value (a dragged element) is stored through the fields.
    function showGeometry() {
        var item = boardItem()
        widthTextField.text = item ? String(Math.ceil(item.width)) : ""
        heightTextField.text = item ? String(Math.ceil(item.height)) : ""
        xField.text = item ? String(Math.ceil(item.x)) : ""
        yField.text = item ? String(Math.ceil(item.y)) : ""
    }

    function showColours() {
        var z = activeMap()
        var c = z && z.colour !== undefined ? String(z.colour) : ""
        textcolour.color = c !== "" ? c : "transparent"
        textcolourname.text = c
        reccolour.color = c !== "" ? c : "transparent"
        reccolourname.text = c
        var b = z && z.borderColour !== undefined ? String(z.borderColour) : ""
        bordercolour.color = b !== "" ? b : "transparent"
        bordercolourname.text = b
    }

    function loadWrapAndAlignment(z) {
        wrapDropDown.currentIndex = Rules.storedIndex(Rules.wrapOptions, z.wrapMode)
        horizontalAlignmentDropDown.currentIndex = Rules.storedIndex(Rules.horizontalOptions, z.horizontalAlignment)
        verticalAlignmentDropDown.currentIndex = Rules.storedIndex(Rules.verticalOptions, z.verticalAlignment)
    }

    function customFieldTitle(id) {
        var m = customfieldoption.model
        for (var k = 0; k < m.count(); ++k) {
            var row = m.get(k)
            if (String(row.productfield_id) === String(id))
                return row.title
        }
        return null
    }

    function loadMatchRules(matchfilter) {
        relatedmatchmodel.clear()
        var codes = Array.isArray(matchfilter) ? matchfilter : []
        for (var i = 0; i < codes.length; ++i) {
            var row = Rules.matchRow(codes[i], customFieldTitle)
            if (row)
                relatedmatchmodel.append(row)
        }
    }

    onActiveZoneChanged: {
        console.log("onActiveZoneChanged called: " + activeZone)
        console.log("previewRect.children.length currently: " + previewRect.children.length)
        var list = templatebuildermodel.zones
        for (var i = 0; i < previewRect.children.length; ++i) {
            if (i !== activeZone) {
                previewRect.children[i].border.width = 0
                continue
            }
            var z = list[i] || {}
            console.log("active zone: " + JSON.stringify(z))
            previewRect.children[i].border.color = "orange"
            previewRect.children[i].border.width = 20
            loadingPanels = true
            if (z.type === "image") {
                previewImage.source = Pictures.address(z.source === undefined ? "" : z.source)
            } else if (z.type === "video" || z.type === "prodvideo") {
                video.stop()
                video.source = z.source === undefined ? "" : z.source
                videoThumb.source = z.thumbnail === undefined ? "" : z.thumbnail
                prodvideofield.currentIndex = z.type === "prodvideo" && z.videofield !== undefined ? prodvideofield.model.indexOf(String(z.videofield)) : -1
            } else if (z.type === "prodimage") {
                var at = prodimagefield.model.indexOf(String(z.imagefield))
                prodimagefield.currentIndex = at === -1 ? 0 : at
            } else if (z.type === "prodtext") {
                prodtextfield.currentIndex = z.field !== undefined ? prodtextfield.model.indexOf(String(z.field)) : -1
                fontDropDown.currentIndex = templatebuildermodel.fonts.indexOfFont(String(z.fontFamily))
                loadWrapAndAlignment(z)
            } else if (z.type === "text") {
                fontDropDown.currentIndex = templatebuildermodel.fonts.indexOfFont(String(z.fontFamily))
                loadWrapAndAlignment(z)
            } else if (z.type === "productlist") {
                wrapDropDown.currentIndex = Rules.storedIndex(Rules.wrapOptions, z.wrapMode)
                fontDropDown.currentIndex = templatebuildermodel.fonts.indexOfFont(String(z.fontFamily))
                if (z.listtype === "Related Products")
                    loadMatchRules(z.matchfilter)
                if (z.displaycontent === "Specific Template" && z.displaycontenttemplate !== undefined)
                    loadHolder(displaytemplatepreview, displaytemplatetitle, parseInt(z.displaycontenttemplate, 10))
                if (z.clickableitems === "Yes" && z.popupcontent === "Specific Template" && z.popupcontenttemplate !== undefined)
                    loadHolder(popuptemplatepreview, popuptemplatetitle, parseInt(z.popupcontenttemplate, 10))
            }
            if (z.clickableitem === "Yes" && z.linkedpagetemplate !== undefined && z.linkedpagetemplate !== "") {
                loadHolder(linkedpagepreview, linkedpagetitle, parseInt(z.linkedpagetemplate, 10))
            } else {
                clearHolder(linkedpagepreview)
                linkedpagetitle.text = ""
            }
            loadingPanels = false
            // a product image zone stores the field it now shows
            if (z.type === "prodimage" && prodimagefield.currentIndex >= 0) {
                var f = prodimagefield.model.getField(prodimagefield.currentIndex)
                if (f !== z.imagefield) {
                    setOn(boardItem(), "imagefield", f)
                    setValue("imagefield", f)
                }
            }
        }
        loadPanels(activeMap())
        zonesDropDown.currentIndex = -1
        zonesDropDown.currentIndex = activeZone
    }

    onZonesChanged: {
        redrawPreviews()
        resetTitles()
    }

    onPendingvideoChanged: {
        if (validZone("video")) {
            var z = activeMap()
            video.source = z.source === undefined ? "" : z.source
            videoThumb.source = z.thumbnail === undefined ? "" : z.thumbnail
        }
    }

    onUploadProgress: {
        loading.uploadprogress = Rules.megabytes(bytesSent)
        loading.uploadtotal = Rules.megabytes(bytesTotal)
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        syncPending = true
        appsettings.postMessage("sync")
        // a multi-part sync refused at once reports nothing
        if (appsettings.multipartsync && appsettings.synccontroller && !appsettings.synccontroller.processing)
            syncEnded(false, appsettings.synccontroller.errormsg)
    }

    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    // The sync after a save or delete has ended: home on success, else the
    // overlay goes and the error shows; the form stays open.
    function syncEnded(ok, error) {
        if (!syncPending)
            return
        syncPending = false
        if (ok) {
            goToFreshList()
            return
        }
        loading.message = ""
        alert.message = "The template was saved on this computer, but the synchronisation failed"
                + (error ? ": " + error : ".")
    }

    function goToFreshList() {
        var page = stackView.find(function(item) { return item.objectName === "PageTemplatesHome" })
        if (page)
            stackView.pop(page)
        stackView.push({ item: Qt.resolvedUrl("PageTemplatesHome.qml"), properties: { objectName: "PageTemplatesHome" },
                         replace: true, immediate: true })
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (templatebuildermodel.syncPending)
                templatebuildermodel.syncEnded(true, "")
        }
        // the single-message sync ends without showHome when it fails
        function onIsSyncingChanged() {
            if (!appsettings.multipartsync && !appsettings.isSyncing && templatebuildermodel.syncPending)
                Qt.callLater(function() {
                    if (templatebuildermodel.syncPending)
                        templatebuildermodel.syncEnded(false, appsettings.errormsg)
                })
        }
    }
    Connections {
        target: appsettings.synccontroller !== undefined ? appsettings.synccontroller : null
        ignoreUnknownSignals: true
        function onOperationComplete(operation) {
            if (!templatebuildermodel.syncPending || !appsettings.multipartsync)
                return
            if (!appsettings.synccontroller.lastOperationSucceeded)
                templatebuildermodel.syncEnded(false, appsettings.synccontroller.errormsg)
        }
    }

    // ---- toolbar commands ----

    function refused() {
        if (maywrite)
            return false
        alert.message = "You do not have permission to change templates"
        return true
    }

    function saveAndClose() {
        if (refused())
            return
        loading.message = "Saving"
        templatebuildermodel.save()
    }

    function deleteTemplate() {
        if (refused())
            return
        templatebuildermodel.trash()
    }

    function makeTemplateDefault() {
        if (refused())
            return
        templatebuildermodel.makeDefault()
    }

    function goHome() {
        var page = stackView.find(function(item) { return item.objectName === "PageHomeScreen" })
        Qt.inputMethod.hide()
        stackView.pop(page)
    }

    // Stops and destroys what the preview window shows.
    function stopPreviewContent() {
        var old = previewContent
        previewContent = null
        previewConnection.target = null
        if (old) {
            if (old.state !== undefined)
                old.state = "STOP"
            old.parent = null
            old.destroy()
        }
    }

    function showPreview(availableWidth, availableHeight) {
        var size = Rules.previewWindowSize(availableWidth, availableHeight, templatebuildermodel.resolutionWidth,
                                           templatebuildermodel.resolutionHeight, templatebuildermodel.layout)
        console.log("Should be resizing preview window to " + size.width + "x" + size.height)
        stopPreviewContent()
        previewwindow.width = size.width
        previewwindow.height = size.height
        previewwindow.show()
        var o = null
        try {
            o = Qt.createQmlObject(templatebuildermodel.qml, previewwindow.contentItem, "generatedTemplate")
        } catch (e) {
            console.warn("template preview: " + e)
        }
        previewwindow.contentItem.width = size.width
        previewwindow.contentItem.height = size.height
        if (o) {
            o.width = size.width
            o.height = size.height
            previewContent = o
            previewConnection.target = o
        }
    }

    // ---- edits ----

    function geometryEdited(key, text) {
        if (loadingPanels)
            return
        var z = activeMap()
        if (!z)
            return
        var value = Rules.geometryValue(key, text, interfaceBoard.width, interfaceBoard.height, z)
        if (value === null)
            return
        if (Number(z[key]) === value && boardItem() && boardItem()[key] === value)
            return
        setValue(key, value)
        setOn(boardItem(), key, value)
        setOn(smallItem(), key, value)
    }

    function nudge(key) {
        var z = activeMap()
        if (!z)
            return
        if (key === Qt.Key_Left) {
            console.log("Key_Left was pressed")
            xField.text = String((Number(z.x) || 0) - 1)
        } else if (key === Qt.Key_Right) {
            console.log("Key_Right was pressed")
            xField.text = String((Number(z.x) || 0) + 1)
        } else if (key === Qt.Key_Up) {
            console.log("Key_Up was pressed")
            yField.text = String((Number(z.y) || 0) - 1)
        } else if (key === Qt.Key_Down) {
            console.log("Key_Down was pressed")
            yField.text = String((Number(z.y) || 0) + 1)
        }
    }

    // Applies "Use Source Dimensions" for a source of w x h.
    function fitToSource(w, h) {
        var z = activeMap()
        if (!z)
            return
        var writes = Rules.fitSource(w, h, interfaceBoard.width, interfaceBoard.height, Number(z.x) || 0, Number(z.y) || 0)
        if (writes === null) {
            console.log("Use Source Dimensions: the source size is not known yet")
            return
        }
        loadingPanels = true
        for (var i = 0; i < writes.length; ++i) {
            setValue(writes[i].key, writes[i].value)
            setOn(boardItem(), writes[i].key, writes[i].value)
            setOn(smallItem(), writes[i].key, writes[i].value)
        }
        showGeometry()
        loadingPanels = false
    }

    function imageChosen(url) {
        console.log("You chose: " + url)
        if (!validZone("image"))
            return
        setValue("source", String(url))
        setOn(boardItem(), "source", String(url))
        previewImage.source = Pictures.address(String(url))
    }

    function videoChosen(url) {
        console.log("You chose: " + url)
        if (!validZone("video"))
            return
        video.stop()
        templatebuildermodel.pendingvideo = String(url)
    }

    function fontChosen(url) {
        console.log("You chose: " + url)
        templatebuildermodel.fonts.fontpath = String(url)
        tempFont.source = url
        templatebuildermodel.fonts.fontname = tempFont.status === FontLoader.Ready ? tempFont.name : ""
    }

    function saveFont() {
        templatebuildermodel.fonts.addFont(templatebuildermodel.fonts.fontpath)
        fontdetailspopup.visible = false
    }

    function openColour(target, box, text) {
        colorDialog.colourPreviewTarget = target
        colorDialog.colourPreviewBox = box
        colorDialog.colourPreviewText = text
        colorDialog.open()
    }

    function colourChosen(colour) {
        console.log("You chose: " + colour)
        if (colorDialog.colourPreviewTarget === "letterboxColour") {
            templatebuildermodel.letterboxColour = colour
            return
        }
        if (activeMap() === null)
            return
        var key = colorDialog.colourPreviewTarget === "borderColour" ? "borderColour" : "colour"
        setValue(key, colour)
        var storedColour = String(stored(key))
        if (colorDialog.colourPreviewBox)
            colorDialog.colourPreviewBox.color = storedColour
        if (colorDialog.colourPreviewText)
            colorDialog.colourPreviewText.text = storedColour
        setOn(boardItem(), key, storedColour)
        showColours()
    }

    function openTemplateSelect(target, box, title) {
        templateselectpopup.templateSelectTarget = target
        templateselectpopup.templatePreviewBox = box
        templateselectpopup.templatePreviewTitle = title
        templateselectpopup.visible = true
    }

    function templateChosen(row) {
        if (row < 0)
            return
        var id = templatesmodel.getTemplateID(row)
        setValue(templateselectpopup.templateSelectTarget, id)
        var box = templateselectpopup.templatePreviewBox
        var title = templateselectpopup.templatePreviewTitle
        templateselectpopup.visible = false
        if (box && title)
            loadHolder(box, title, id)
    }

    function addZone() {
        if (addzonepopup.title === "") {
            addzonepopup.showError = true
            return
        }
        addzonepopup.showError = false
        console.log("addzonepopup.newzonetype: " + addzonepopup.newzonetype)
        addzonepopup.visible = false
        templatebuildermodel.appendZone(Rules.newZone(addzonepopup.newzonetype, addzonepopup.title))
    }

    function setupOk() {
        console.log("Next pressed")
        if (templatebuildermodel.title !== "") {
            notitleerror.visible = false
            setuptemplatepopup.visible = false
        } else {
            notitleerror.visible = true
        }
    }

    // The popups open on the active zone's stored values.
    function openMatchPopup() {
        var z = activeMap()
        loadMatchRules(z ? z.matchfilter : [])
        relatedmatchpopup.visible = true
    }

    function openFilterPopup() {
        var z = activeMap()
        var f = z && z.productfilter ? z.productfilter : null
        if (f && Object.keys(f).length > 0)
            productfilter.json = JSON.stringify(f)
        else
            productfilter.clear()
        listfilterpopup.visible = true
    }

    function openCustomPopup() {
        var z = activeMap()
        while (orderedproductlist.product_ids().length > 0)
            orderedproductlist.removeRow(0)
        var ids = z && Array.isArray(z.specificproducts) ? z.specificproducts : []
        for (var i = 0; i < ids.length; ++i)
            orderedproductlist.addProduct(parseInt(ids[i], 10))
        listcustompopup.visible = true
    }

    function matchOk() {
        console.log("Next pressed")
        console.log("visualModel.count: " + visualModel.items.count)
        console.log("relatedmatchmodel.count: " + relatedmatchmodel.count)
        var list = []
        for (var i = 0; i < visualModel.items.count; ++i) {
            var item = visualModel.items.get(i)
            console.log("visualModel " + i + ": " + item.model.text)
            console.log("visualModel " + i + ": " + item.model.filter)
            list.push(item.model.filter)
        }
        if (validZone("productlist"))
            setValue("matchfilter", list)
        relatedmatchpopup.visible = false
    }

    function hasItem(textdata) {
        var found = false
        for (var i = 0; i < relatedmatchmodel.count; ++i)
            if (relatedmatchmodel.get(i).text === textdata)
                found = true
        return found
    }

    function addCustomRule() {
        var m = customfieldoption.model
        if (m.count() === 0 || customfieldoption.currentIndex < 0)
            return
        var row = m.get(customfieldoption.currentIndex)
        if (row.productfield_id === undefined)
            return
        relatedmatchmodel.append({ filter: "custom:" + row.productfield_id, text: "Match on Custom Field: " + row.title })
    }

    function addAmountRule() {
        var amount = Rules.matchAmount(matchvariance.text)
        relatedmatchmodel.append({ filter: "amount:" + amount, text: "Match on Price +/- " + amount })
    }

    function listLayoutChosen(text) {
        if (loadingPanels || !validZone("productlist") || text === stored("listlayout"))
            return
        setValue("listlayout", text)
        var item = boardItem()
        setOn(item, "listlayout", text)
        setOn(item, "columns", parseInt(stored("columns"), 10))
        setOn(item, "rows", parseInt(stored("rows"), 10))
        columnsfield.text = String(stored("columns"))
        rowsfield.text = String(stored("rows"))
    }

    function listFlowChosen(index) {
        if (loadingPanels || !validZone("productlist"))
            return
        var top = index === 1
        setOn(boardItem(), "flow", top ? Grid.TopToBottom : Grid.LeftToRight)
        setValue("flow", top ? "TopToBottom" : "LeftToRight")
    }

    function listNumberEdited(key, text) {
        if (loadingPanels || !validZone("productlist"))
            return
        var item = boardItem()
        var value
        if (key === "columns" || key === "rows") {
            if (!item || item.listlayout !== "Grid")
                return
            if ((key === "columns") !== (item.flow === Grid.LeftToRight))
                return
            value = Rules.listColumnsRows(text)
        } else if (key === "items") {
            value = Rules.listItems(text)
        } else {
            value = Rules.listSpacing(text)
        }
        if (value === null)
            return
        if (key !== "spacing" && !Rules.differs(text, stored(key)))
            return
        // a grid has at least one column and one row
        if ((key === "columns" || key === "rows") && value < 1)
            value = 1
        setValue(key, value)
        setOn(item, key, value)
        if (key !== "spacing") {
            setOn(item, "columns", parseInt(stored("columns"), 10))
            setOn(item, "rows", parseInt(stored("rows"), 10))
        }
    }

    // ---- dialogs ----

    ColorDialog {
        id: colorDialog
        title: "Please choose a colour"
        showAlphaChannel: true
        property string colourPreviewTarget: "colour"
        property var colourPreviewBox: null
        property var colourPreviewText: null
        onAccepted: templatebuildermodel.colourChosen(color)
        onRejected: console.log("Canceled")
    }

    FileDialog {
        id: newimagedialog
        title: "Please choose a file"
        selectMultiple: false
        nameFilters: ["Image File (*.png *.jpg)"]
        onAccepted: templatebuildermodel.imageChosen(fileUrl)
    }

    FileDialog {
        id: fileDialogvideo
        title: "Please choose a file"
        selectMultiple: false
        nameFilters: ["Video File (*.mp4)"]
        onAccepted: templatebuildermodel.videoChosen(fileUrl)
    }

    FileDialog {
        id: fontdialog
        title: "Please choose a file"
        selectMultiple: false
        nameFilters: ["Font File (*.ttf *.otf)"]
        onAccepted: templatebuildermodel.fontChosen(fileUrl)
    }

    FontLoader { id: tempFont }

    TemplatesModel {
        id: templatesmodel
        campaigntemplates: true
    }

    ProductFilterModel { id: productfilter }
    OrderedProductListTableModel { id: orderedproductlist }

    // ---- 1: toolbar ----

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        z: 2
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Button { objectName: "homebutton"; text: "Home"; onClicked: templatebuildermodel.goHome() }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Templates"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Template Builder"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "templatetitle"; text: templatebuildermodel.title; color: Style.primaryTextColor; elide: Text.ElideRight; Layout.maximumWidth: 300 }
            Item { Layout.fillWidth: true; height: 1 }
            Button {
                objectName: "deletebutton"
                text: "Delete Template"
                visible: templatebuildermodel.template_id !== 0 && templatebuildermodel.maywrite
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "defaultbutton"
                text: "Make Default"
                visible: templatebuildermodel.template_id !== 0 && templatebuildermodel.maywrite
                onClicked: templatebuildermodel.makeTemplateDefault()
            }
            Button { objectName: "settingsbutton"; text: "Edit Settings"; onClicked: setuptemplatepopup.visible = true }
            Button {
                objectName: "addzonebutton"
                text: "Add Zone"
                onClicked: {
                    addzonepopup.title = ""
                    addzonepopup.visible = true
                }
            }
            Button {
                objectName: "previewbutton"
                text: "Preview"
                onClicked: templatebuildermodel.showPreview(Screen.desktopAvailableWidth, Screen.desktopAvailableHeight)
            }
            Button {
                objectName: "savebutton"
                text: "Save and Close"
                visible: templatebuildermodel.maywrite
                onClicked: templatebuildermodel.saveAndClose()
            }
            Button { objectName: "backbutton"; text: "Back"; onClicked: stackView.cleanPop() }
        }
    }

    // ---- 2: zone column and board ----

    SplitView {
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        orientation: Qt.Horizontal

        Rectangle {
            id: zonecolumnarea
            objectName: "zonecolumnarea"
            width: 300
            Layout.minimumWidth: 300
            Layout.maximumWidth: 300
            color: "white"

            ScrollView {
                anchors.fill: parent
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
                ColumnLayout {
                    id: column
                    x: spacing
                    y: spacing
                    width: zonecolumnarea.width - 30
                    spacing: 8

                    // zone details
                    ColumnLayout {
                        id: zonedetails
                        objectName: "zonedetails"
                        Layout.preferredWidth: zonecolumnarea.width - 30
                        Text { text: qsTr("Zone Details"); font.bold: true }
                        ComboBox {
                            id: zonesDropDown
                            objectName: "zonesDropDown"
                            Layout.fillWidth: true
                            activeFocusOnPress: true
                            model: []
                            onCurrentIndexChanged: {
                                console.log("currentIndex Changed: " + currentIndex)
                                if (currentIndex >= 0 && currentIndex < templatebuildermodel.zones.length)
                                    console.log("Zone Changed: " + templatebuildermodel.zones[currentIndex].type)
                                if (currentIndex !== -1 && currentIndex < templatebuildermodel.zones.length
                                        && currentIndex !== templatebuildermodel.activeZone)
                                    templatebuildermodel.activeZone = currentIndex
                            }
                        }
                        Rectangle {
                            id: previewMain
                            objectName: "previewMain"
                            Layout.preferredWidth: 270
                            Layout.preferredHeight: 270 * 0.5625
                            color: "grey"
                            clip: true
                            Image {
                                id: previewback
                                property real scaleRatio: Rules.scaleRatio(previewMain.width, previewMain.height, ibback.layoutwidth, ibback.layoutheight)
                                anchors.centerIn: parent
                                width: ibback.layoutwidth * scaleRatio
                                height: ibback.layoutheight * scaleRatio
                                source: "qrc:/images/transparentback.png"
                                fillMode: Image.Tile
                            }
                            Rectangle { anchors.fill: previewback; color: "transparent"; border.color: "grey"; border.width: 2 }
                            Item {
                                id: previewRect
                                objectName: "previewRect"
                                width: ibback.layoutwidth
                                height: ibback.layoutheight
                                anchors.centerIn: previewback
                                scale: previewback.scaleRatio
                            }
                        }
                        Text { text: qsTr("Name:") }
                        TextField {
                            id: zonename
                            objectName: "zonename"
                            Layout.fillWidth: true
                            onTextChanged: {
                                var i = templatebuildermodel.activeZone
                                if (templatebuildermodel.loadingPanels || i < 0 || i >= templatebuildermodel.zones.length)
                                    return
                                templatebuildermodel.titlesArray[i] = text
                                templatebuildermodel.setValue("title", text)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Button { objectName: "zoneback"; text: "Back"; activeFocusOnPress: true; Layout.fillWidth: true; Layout.preferredWidth: 1
                                onClicked: if (templatebuildermodel.activeMap()) templatebuildermodel.moveBack(templatebuildermodel.activeZone) }
                            Button { objectName: "zoneforward"; text: "Forward"; activeFocusOnPress: true; Layout.fillWidth: true; Layout.preferredWidth: 1
                                onClicked: if (templatebuildermodel.activeMap()) templatebuildermodel.moveForward(templatebuildermodel.activeZone) }
                            Button { objectName: "zoneduplicate"; text: "Duplicate"; activeFocusOnPress: true; Layout.fillWidth: true; Layout.preferredWidth: 1
                                onClicked: if (templatebuildermodel.activeMap()) templatebuildermodel.duplicateZone(templatebuildermodel.activeZone) }
                            Button { objectName: "zonedelete"; text: "Delete"; activeFocusOnPress: true; Layout.fillWidth: true; Layout.preferredWidth: 1
                                onClicked: if (templatebuildermodel.activeMap()) templatebuildermodel.deleteZone(templatebuildermodel.activeZone) }
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: 4
                            Text { text: qsTr("Size:"); Layout.columnSpan: 4 }
                            Text { text: qsTr("Width:") }
                            TextField { id: widthTextField; objectName: "widthTextField"; Layout.fillWidth: true; Layout.minimumWidth: 50
                                onTextChanged: templatebuildermodel.geometryEdited("width", text) }
                            Text { text: qsTr("Height:") }
                            TextField { id: heightTextField; objectName: "heightTextField"; Layout.fillWidth: true; Layout.minimumWidth: 50
                                onTextChanged: templatebuildermodel.geometryEdited("height", text) }
                            Text { text: qsTr("Position:"); Layout.columnSpan: 4 }
                            Text { text: qsTr("X:") }
                            TextField { id: xField; objectName: "xField"; Layout.fillWidth: true; Layout.minimumWidth: 50
                                onTextChanged: templatebuildermodel.geometryEdited("x", text) }
                            Text { text: qsTr("Y:") }
                            TextField { id: yField; objectName: "yField"; Layout.fillWidth: true; Layout.minimumWidth: 50
                                onTextChanged: templatebuildermodel.geometryEdited("y", text) }
                        }
                        Button {
                            id: nudgemode
                            objectName: "nudgemode"
                            Layout.fillWidth: true
                            text: "Nudge Mode"
                            checkable: true
                            activeFocusOnPress: true
                            onClicked: forceActiveFocus()
                            onActiveFocusChanged: if (!activeFocus) checked = false
                            Keys.onPressed: {
                                if (!checked)
                                    return
                                if (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                                        || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                                    templatebuildermodel.nudge(event.key)
                                    event.accepted = true
                                }
                            }
                        }
                        // the fields follow the active element while it is dragged
                        Connections {
                            target: templatebuildermodel.activeZone >= 0 ? templatebuildermodel.boardItem() : null
                            ignoreUnknownSignals: true
                            function onXChanged() { templatebuildermodel.showGeometry() }
                            function onYChanged() { templatebuildermodel.showGeometry() }
                            function onWidthChanged() { templatebuildermodel.showGeometry() }
                            function onHeightChanged() { templatebuildermodel.showGeometry() }
                        }
                    }

                    // image
                    ColumnLayout {
                        id: imagedetails
                        objectName: "imagedetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("image")
                        Text { text: qsTr("Image:") }
                        Button { objectName: "selectimage"; Layout.fillWidth: true; text: "Select Image File.."; onClicked: newimagedialog.visible = true }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(100, width * 0.6)
                            Rectangle {
                                anchors.fill: parent
                                border.color: "grey"; border.width: 2
                                visible: String(previewImage.source) === ""
                                Text { anchors.centerIn: parent; text: "No Image" }
                            }
                            Image {
                                id: previewImage
                                objectName: "previewImage"
                                anchors.fill: parent
                                fillMode: Image.PreserveAspectFit
                                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                            }
                        }
                        Button {
                            objectName: "imagesourcedimensions"
                            Layout.fillWidth: true
                            text: "Use Source Dimensions"
                            // The picture's own size from its header: the preview holds a small decode.
                            onClicked: {
                                var own = Pictures.sizeOf(previewImage.source.toString())
                                if (own.width > 0 && own.height > 0)
                                    templatebuildermodel.fitToSource(own.width, own.height)
                                else if (own.message !== "")
                                    alert.message = own.message
                            }
                        }
                        Text { text: qsTr("Image Mode:") }
                        ComboBox {
                            id: imagefillmode
                            objectName: "imagefillmode"
                            Layout.fillWidth: true
                            model: Rules.texts(Rules.fillOptions)
                            onActivated: {
                                var row = Rules.fillOptions[index]
                                var item = templatebuildermodel.boardItem()
                                console.log("fillMode: " + (item ? item.fillMode : ""))
                                if (!templatebuildermodel.validZone("image"))
                                    return
                                templatebuildermodel.setOn(item, "fillMode", Image[row.qt])
                                templatebuildermodel.setValue("fillMode", row.stored)
                            }
                        }
                    }

                    // text
                    ColumnLayout {
                        id: textdetails
                        objectName: "textdetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("text")
                        Text { text: qsTr("Text Content:") }
                        TextArea {
                            id: textcontent
                            objectName: "textcontent"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 100
                            onTextChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("text"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "text", text)
                                templatebuildermodel.setValue("text", text)
                            }
                        }
                    }

                    // product image
                    ColumnLayout {
                        id: prodimagedetails
                        objectName: "prodimagedetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("prodimage")
                        Text { text: qsTr("Product Image Field:") }
                        ComboBox {
                            id: prodimagefield
                            objectName: "prodimagefield"
                            Layout.fillWidth: true
                            activeFocusOnPress: true
                            model: ProductImageFieldsModel {}
                            textRole: "title"
                            onCurrentIndexChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("prodimage") || currentIndex < 0)
                                    return
                                var f = model.getField(currentIndex)
                                if (f === templatebuildermodel.stored("imagefield"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "imagefield", f)
                                templatebuildermodel.setValue("imagefield", f)
                            }
                        }
                    }

                    // product text
                    ColumnLayout {
                        id: prodtextdetails
                        objectName: "prodtextdetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("prodtext")
                        Text { text: qsTr("Product Field:") }
                        ComboBox {
                            id: prodtextfield
                            objectName: "prodtextfield"
                            Layout.fillWidth: true
                            activeFocusOnPress: true
                            model: ProductFieldsModel {}
                            textRole: "title"
                            onCurrentIndexChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("prodtext") || currentIndex < 0)
                                    return
                                var f = model.getField(currentIndex)
                                if (f === templatebuildermodel.stored("field"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "field", f)
                                templatebuildermodel.setValue("field", f)
                            }
                        }
                    }

                    // text style
                    ColumnLayout {
                        id: generaltextdetails
                        objectName: "generaltextdetails"
                        Layout.preferredWidth: zonedetails.width
                        readonly property bool forList: templatebuildermodel.validZone("productlist") && displaycontentdropdown.currentText === "Product Text"
                        visible: templatebuildermodel.validZone(["text", "prodtext"]) || forList
                        function styleZone() { return templatebuildermodel.validZone(["text", "prodtext", "productlist"]) }
                        Text { text: qsTr("Font Family:") }
                        RowLayout {
                            Layout.fillWidth: true
                            ComboBox {
                                id: fontDropDown
                                objectName: "fontDropDown"
                                Layout.fillWidth: true
                                activeFocusOnPress: true
                                model: templatebuildermodel.fonts
                                textRole: "font"
                                onCurrentIndexChanged: {
                                    if (templatebuildermodel.loadingPanels || !generaltextdetails.styleZone() || currentIndex < 0)
                                        return
                                    var family = templatebuildermodel.fonts.get(currentIndex).font
                                    if (family === templatebuildermodel.stored("fontFamily"))
                                        return
                                    templatebuildermodel.setOn(templatebuildermodel.boardItem(), "fontFamily", family)
                                    templatebuildermodel.setValue("fontFamily", family)
                                }
                            }
                            Button { objectName: "editfonts"; text: "Edit Fonts"; onClicked: fontmanagerpopup.visible = true }
                        }
                        Text { text: qsTr("Font Pixel Size:") }
                        TextField {
                            id: fontsizefield
                            objectName: "fontsizefield"
                            Layout.fillWidth: true
                            onTextChanged: {
                                if (templatebuildermodel.loadingPanels || !generaltextdetails.styleZone())
                                    return
                                var v = Rules.fontPixelSize(text)
                                if (v === null || v === templatebuildermodel.stored("fontPixelSize"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "fontPixelSize", v)
                                templatebuildermodel.setValue("fontPixelSize", v)
                            }
                        }
                        Text { text: qsTr("Text Color:") }
                        RowLayout {
                            Rectangle { id: textcolour; objectName: "textcolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
                            Text { id: textcolourname; objectName: "textcolourname"; Layout.fillWidth: true }
                            Button { objectName: "choosetextcolour"; text: "Choose"; onClicked: templatebuildermodel.openColour("colour", textcolour, textcolourname) }
                        }
                        RowLayout {
                            CheckBox {
                                id: boldTextCheckbox; objectName: "boldTextCheckbox"; text: qsTr("Bold")
                                onCheckedChanged: templatebuildermodel.styleFlag("fontBold", checked)
                            }
                            CheckBox {
                                id: italicTextCheckbox; objectName: "italicTextCheckbox"; text: qsTr("Italic")
                                onCheckedChanged: templatebuildermodel.styleFlag("fontItalic", checked)
                            }
                            CheckBox {
                                id: underlineTextCheckbox; objectName: "underlineTextCheckbox"; text: qsTr("Underline")
                                onCheckedChanged: templatebuildermodel.styleFlag("fontUnderline", checked)
                            }
                        }
                        Text { text: qsTr("Horizontal Alignment:"); visible: !generaltextdetails.forList }
                        ComboBox {
                            id: horizontalAlignmentDropDown
                            objectName: "horizontalAlignmentDropDown"
                            Layout.fillWidth: true
                            visible: !generaltextdetails.forList
                            activeFocusOnPress: true
                            model: Rules.texts(Rules.horizontalOptions)
                            onCurrentIndexChanged: templatebuildermodel.textOption(Rules.horizontalOptions, "horizontalAlignment", currentIndex)
                        }
                        Text { text: qsTr("Vertical Alignment:"); visible: !generaltextdetails.forList }
                        ComboBox {
                            id: verticalAlignmentDropDown
                            objectName: "verticalAlignmentDropDown"
                            Layout.fillWidth: true
                            visible: !generaltextdetails.forList
                            activeFocusOnPress: true
                            model: Rules.texts(Rules.verticalOptions)
                            onCurrentIndexChanged: templatebuildermodel.textOption(Rules.verticalOptions, "verticalAlignment", currentIndex)
                        }
                        Text { text: qsTr("Text Wrapping:") }
                        ComboBox {
                            id: wrapDropDown
                            objectName: "wrapDropDown"
                            Layout.fillWidth: true
                            activeFocusOnPress: true
                            model: Rules.texts(Rules.wrapOptions)
                            onCurrentIndexChanged: templatebuildermodel.textOption(Rules.wrapOptions, "wrapMode", currentIndex)
                        }
                    }

                    // product video
                    ColumnLayout {
                        id: prodvideodetails
                        objectName: "prodvideodetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("prodvideo")
                        Text { text: qsTr("Product Video Field:") }
                        ComboBox {
                            id: prodvideofield
                            objectName: "prodvideofield"
                            Layout.fillWidth: true
                            activeFocusOnPress: true
                            model: ProductVideoFieldsModel {}
                            textRole: "title"
                            onCurrentIndexChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("prodvideo") || currentIndex < 0)
                                    return
                                var f = model.getField(currentIndex)
                                if (f === templatebuildermodel.stored("videofield"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "videofield", f)
                                templatebuildermodel.setValue("videofield", f)
                            }
                        }
                    }

                    // video
                    ColumnLayout {
                        id: videodetails
                        objectName: "videodetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone(["video", "prodvideo"])
                        readonly property bool own: templatebuildermodel.validZone("video")
                        Text { text: qsTr("Video:"); visible: videodetails.own }
                        Button { objectName: "selectvideo"; Layout.fillWidth: true; visible: videodetails.own; text: "Select Video File.."; onClicked: fileDialogvideo.visible = true }
                        Item {
                            id: vidpreviewbox
                            objectName: "vidpreviewbox"
                            visible: videodetails.own
                            Layout.preferredWidth: zonecolumnarea.width - 30
                            Layout.preferredHeight: (zonecolumnarea.width - 30) * 0.6666
                            Rectangle {
                                anchors.fill: parent
                                border.color: "grey"; border.width: 2
                                visible: String(video.source) === ""
                                Text { anchors.centerIn: parent; text: "No Video" }
                            }
                            Rectangle {
                                objectName: "waitbox"
                                anchors.fill: parent
                                border.color: "grey"; border.width: 2
                                visible: templatebuildermodel.pendingvideo !== ""
                                Column {
                                    anchors.centerIn: parent
                                    Image {
                                        id: waitimage
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        height: vidpreviewbox.height * 0.3
                                        fillMode: Image.PreserveAspectFit
                                        source: "qrc:/images/WaitNote.png"
                                        RotationAnimation on rotation {
                                            from: 0; to: 360; duration: 1500; loops: Animation.Infinite
                                            running: templatebuildermodel.pendingvideo !== ""
                                        }
                                    }
                                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Generating Thumbnail" }
                                }
                            }
                            VideoOutput {
                                id: valuevideo
                                anchors.fill: parent
                                anchors.margins: 1
                                visible: String(video.source) !== ""
                                source: video
                                fillMode: VideoOutput.PreserveAspectFit
                                Image {
                                    id: videoThumb
                                    objectName: "videoThumb"
                                    sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                    anchors.fill: parent
                                    fillMode: Image.PreserveAspectFit
                                    visible: video.playbackState !== MediaPlayer.PlayingState && String(source) !== ""
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: valuevideo.height * 0.3
                                    height: width
                                    radius: 10
                                    color: Qt.rgba(0, 0, 0, 0.5)
                                    visible: video.playbackState !== MediaPlayer.PlayingState
                                    Text { anchors.centerIn: parent; text: qsTr("\u25BA"); color: "white"; font.family: "Arial"; font.pixelSize: Math.max(1, parent.height * 0.4) }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: video.playbackState === MediaPlayer.PlayingState ? video.pause() : video.play()
                                }
                            }
                            MediaPlayer {
                                id: video
                                objectName: "video"
                                volume: 0
                                autoPlay: false
                            }
                        }
                        Button {
                            objectName: "videosourcedimensions"
                            Layout.fillWidth: true
                            visible: videodetails.own
                            text: "Use Source Dimensions"
                            onClicked: {
                                var r = video.metaData.resolution
                                templatebuildermodel.fitToSource(r ? r.width : 0, r ? r.height : 0)
                            }
                        }
                        Text { text: qsTr("Mute Video:") }
                        ExclusiveGroup { id: mutevideogroup }
                        RowLayout {
                            spacing: 20
                            RadioButton { id: mutevideoyes; objectName: "mutevideoyes"; text: "Yes"; exclusiveGroup: mutevideogroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen(["video", "prodvideo"], "mutevideo", "Yes") }
                            RadioButton { id: mutevideono; objectName: "mutevideono"; text: "No"; exclusiveGroup: mutevideogroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen(["video", "prodvideo"], "mutevideo", "No") }
                        }
                        Text { text: qsTr("Video Mode:") }
                        ComboBox {
                            id: videofillmode
                            objectName: "videofillmode"
                            Layout.fillWidth: true
                            model: Rules.texts(Rules.fillOptions)
                            onActivated: {
                                var row = Rules.fillOptions[index]
                                var item = templatebuildermodel.boardItem()
                                console.log("fillMode: " + (item ? item.fillMode : ""))
                                if (!templatebuildermodel.validZone(["video", "prodvideo"]))
                                    return
                                templatebuildermodel.setOn(item, "fillMode", VideoOutput[row.qt])
                                templatebuildermodel.setValue("fillMode", row.stored)
                            }
                        }
                    }

                    // website
                    ColumnLayout {
                        id: websitedetails
                        objectName: "websitedetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("website")
                        Text { text: qsTr("Website URL:") }
                        TextField {
                            id: websiteurl
                            objectName: "websiteurl"
                            Layout.fillWidth: true
                            onTextChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("website"))
                                    return
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "url", text)
                                templatebuildermodel.setValue("url", text)
                            }
                        }
                    }

                    // rectangle
                    ColumnLayout {
                        id: rectangledetails
                        objectName: "rectangledetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("rectangle")
                        Text { text: qsTr("Colour:") }
                        RowLayout {
                            Rectangle { id: reccolour; objectName: "reccolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
                            Text { id: reccolourname; objectName: "reccolourname"; Layout.fillWidth: true }
                            Button { objectName: "chooserectcolour"; text: "Choose"; onClicked: templatebuildermodel.openColour("colour", reccolour, reccolourname) }
                        }
                        Text { text: qsTr("Border Colour:") }
                        RowLayout {
                            Rectangle { id: bordercolour; objectName: "bordercolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
                            Text { id: bordercolourname; objectName: "bordercolourname"; Layout.fillWidth: true }
                            Button { objectName: "chooseborder"; text: "Choose"; onClicked: templatebuildermodel.openColour("borderColour", bordercolour, bordercolourname) }
                        }
                        Text { text: qsTr("Border Width:") }
                        TextField {
                            id: borderwidthfield
                            objectName: "borderwidthfield"
                            Layout.fillWidth: true
                            onTextChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone("rectangle"))
                                    return
                                var v = Rules.borderWidth(text)
                                if (v === null || v === templatebuildermodel.stored("borderWidth"))
                                    return
                                templatebuildermodel.setValue("borderWidth", v)
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "borderWidth", v)
                            }
                        }
                    }

                    // radius
                    ColumnLayout {
                        id: radiusdetails
                        objectName: "radiusdetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone(["image", "prodimage", "rectangle"])
                        Text { text: qsTr("Radius:") }
                        TextField {
                            id: radiusfield
                            objectName: "radiusfield"
                            Layout.fillWidth: true
                            onTextChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone(["image", "prodimage", "rectangle"]))
                                    return
                                var v = Rules.radius(text, templatebuildermodel.stored("width"))
                                if (v === null || v === templatebuildermodel.stored("radius"))
                                    return
                                templatebuildermodel.setValue("radius", v)
                                templatebuildermodel.setOn(templatebuildermodel.boardItem(), "radius", v)
                                templatebuildermodel.setOn(templatebuildermodel.smallItem(), "radius", v)
                            }
                        }
                    }

                    // product list
                    ColumnLayout {
                        id: productlistdetails
                        objectName: "productlistdetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone("productlist")
                        readonly property string listtype: listtypecombo.currentText
                        Text { text: "List Type:" }
                        ComboBox {
                            id: listtypecombo
                            objectName: "listtypecombo"
                            Layout.fillWidth: true
                            model: Rules.listTypes
                            onActivated: {
                                var t = Rules.listTypes[index]
                                if (templatebuildermodel.validZone("productlist") && t !== templatebuildermodel.stored("listtype"))
                                    templatebuildermodel.setValue("listtype", t)
                            }
                        }
                        Text { text: "Match on:"; visible: productlistdetails.listtype === "Related Products" }
                        Button { objectName: "editmatchrules"; Layout.fillWidth: true; text: "Edit Related Match Rules"
                            visible: productlistdetails.listtype === "Related Products"; onClicked: templatebuildermodel.openMatchPopup() }
                        Text { text: "Using filter:"; visible: productlistdetails.listtype === "Filtered Products" }
                        Button { objectName: "editfilter"; Layout.fillWidth: true; text: "Edit Product Filter"
                            visible: productlistdetails.listtype === "Filtered Products"; onClicked: templatebuildermodel.openFilterPopup() }
                        Text { text: "Custom products chosen:"; visible: productlistdetails.listtype === "Custom Products" }
                        Button { objectName: "editproductlist"; Layout.fillWidth: true; text: "Edit Product List"
                            visible: productlistdetails.listtype === "Custom Products"; onClicked: templatebuildermodel.openCustomPopup() }
                        Text { text: "Variations Grouped By:"; visible: productlistdetails.listtype === "Product Variations" }
                        ComboBox {
                            id: variationgroupingfield
                            objectName: "variationgroupingfield"
                            Layout.fillWidth: true
                            visible: productlistdetails.listtype === "Product Variations"
                            model: ProductFieldsModel {}
                            textRole: "title"
                            onActivated: if (templatebuildermodel.validZone("productlist")) templatebuildermodel.setValue("groupingfield", model.getField(index))
                        }
                        Text { text: "Only List Unique Variations:"; visible: productlistdetails.listtype === "Product Variations" }
                        ExclusiveGroup { id: uniquevariationsgroup }
                        RowLayout {
                            visible: productlistdetails.listtype === "Product Variations"
                            RadioButton { id: uniquevariationsyes; objectName: "uniquevariationsyes"; text: "Yes"; exclusiveGroup: uniquevariationsgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen("productlist", "uniquevariations", "Yes") }
                            RadioButton { id: uniquevariationsno; objectName: "uniquevariationsno"; text: "No"; exclusiveGroup: uniquevariationsgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen("productlist", "uniquevariations", "No") }
                        }
                        Text { text: "List Layout:" }
                        ComboBox {
                            id: listlayoutcombo
                            objectName: "listlayoutcombo"
                            Layout.fillWidth: true
                            model: Rules.listLayouts
                            onActivated: templatebuildermodel.listLayoutChosen(Rules.listLayouts[index])
                        }
                        readonly property var listItem: {
                            templatebuildermodel.activeZone
                            return templatebuildermodel.validZone("productlist") ? templatebuildermodel.boardItem() : null
                        }
                        readonly property bool grid: listItem !== null && listItem.listlayout === "Grid"
                        Text { text: "List Flow:"; visible: productlistdetails.grid }
                        ComboBox {
                            id: listflowcombo
                            objectName: "listflowcombo"
                            Layout.fillWidth: true
                            visible: productlistdetails.grid
                            model: Rules.texts(Rules.listFlows)
                            onActivated: templatebuildermodel.listFlowChosen(index)
                        }
                        GridLayout {
                            columns: 2
                            Layout.fillWidth: true
                            Text { text: "Columns:"; visible: columnsfield.visible }
                            TextField { id: columnsfield; objectName: "columnsfield"; Layout.fillWidth: true
                                visible: productlistdetails.grid && productlistdetails.listItem.flow === Grid.LeftToRight
                                onTextChanged: templatebuildermodel.listNumberEdited("columns", text) }
                            Text { text: "Rows:"; visible: rowsfield.visible }
                            TextField { id: rowsfield; objectName: "rowsfield"; Layout.fillWidth: true
                                visible: productlistdetails.grid && productlistdetails.listItem.flow === Grid.TopToBottom
                                onTextChanged: templatebuildermodel.listNumberEdited("rows", text) }
                            Text { text: "Items:" }
                            TextField { id: itemsfield; objectName: "itemsfield"; Layout.fillWidth: true
                                onTextChanged: templatebuildermodel.listNumberEdited("items", text) }
                            Text { text: "Spacing:" }
                            TextField { id: spacingfield; objectName: "spacingfield"; Layout.fillWidth: true
                                onTextChanged: templatebuildermodel.listNumberEdited("spacing", text) }
                        }
                        Text { text: "Display Content:" }
                        ComboBox {
                            id: displaycontentdropdown
                            objectName: "displaycontentdropdown"
                            Layout.fillWidth: true
                            model: Rules.displayContents
                            onActivated: if (templatebuildermodel.validZone("productlist")) templatebuildermodel.setValue("displaycontent", Rules.displayContents[index])
                        }
                        Text { text: "Text To Display:"; visible: displaycontentdropdown.currentText === "Product Text" }
                        ComboBox {
                            id: displayfielddropdown
                            objectName: "displayfielddropdown"
                            Layout.fillWidth: true
                            visible: displaycontentdropdown.currentText === "Product Text"
                            model: ProductFieldsModel {}
                            textRole: "title"
                            onActivated: if (templatebuildermodel.validZone("productlist")) templatebuildermodel.setValue("displayfield", model.getField(index))
                        }
                        Text { text: "Specific Template:"; visible: displaycontentdropdown.currentText === "Specific Template" }
                        Item {
                            id: displaytemplatepreviewbox
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(100, width * 0.6)
                            visible: displaycontentdropdown.currentText === "Specific Template"
                            Rectangle {
                                anchors.fill: parent
                                visible: displaytemplatepreview.preview === null
                                border.color: "grey"; border.width: 2
                                Text { anchors.centerIn: parent; text: "Template Not Selected" }
                            }
                            Item {
                                id: displaytemplatepreview
                                objectName: "displaytemplatepreview"
                                property var preview: null
                                anchors.fill: parent
                                clip: true
                            }
                        }
                        Text { id: displaytemplatetitle; objectName: "displaytemplatetitle"; visible: displaycontentdropdown.currentText === "Specific Template" && text !== "" }
                        Button { objectName: "choosedisplaytemplate"; text: "Choose Template"; visible: displaycontentdropdown.currentText === "Specific Template"
                            onClicked: templatebuildermodel.openTemplateSelect("displaycontenttemplate", displaytemplatepreview, displaytemplatetitle) }
                        Text { text: "Clickable Items:" }
                        ExclusiveGroup { id: clickableitemsgroup }
                        RowLayout {
                            RadioButton { id: clickableitemsyes; objectName: "clickableitemsyes"; text: "Yes"; exclusiveGroup: clickableitemsgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen("productlist", "clickableitems", "Yes") }
                            RadioButton { id: clickableitemsno; objectName: "clickableitemsno"; text: "No"; exclusiveGroup: clickableitemsgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen("productlist", "clickableitems", "No") }
                        }
                        Text { text: "Popup Content:"; visible: clickableitemsyes.checked }
                        ComboBox {
                            id: popupcontentdropdown
                            objectName: "popupcontentdropdown"
                            Layout.fillWidth: true
                            visible: clickableitemsyes.checked
                            model: Rules.popupContents
                            onActivated: if (templatebuildermodel.validZone("productlist")) templatebuildermodel.setValue("popupcontent", Rules.popupContents[index])
                        }
                        Text { text: "Popup Template:"; visible: popuptemplatepreviewbox.visible }
                        Item {
                            id: popuptemplatepreviewbox
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(100, width * 0.6)
                            visible: clickableitemsyes.checked && popupcontentdropdown.currentText === "Specific Template"
                            Rectangle {
                                anchors.fill: parent
                                visible: popuptemplatepreview.preview === null
                                border.color: "grey"; border.width: 2
                                Text { anchors.centerIn: parent; text: "Template Not Selected" }
                            }
                            Item {
                                id: popuptemplatepreview
                                objectName: "popuptemplatepreview"
                                property var preview: null
                                anchors.fill: parent
                                clip: true
                            }
                        }
                        Text { id: popuptemplatetitle; objectName: "popuptemplatetitle"; visible: popuptemplatepreviewbox.visible && text !== "" }
                        Button { objectName: "choosepopuptemplate"; text: "Choose Template"; visible: popuptemplatepreviewbox.visible
                            onClicked: templatebuildermodel.openTemplateSelect("popupcontenttemplate", popuptemplatepreview, popuptemplatetitle) }
                    }

                    // links
                    ColumnLayout {
                        id: nonlistlinks
                        objectName: "nonlistlinks"
                        Layout.preferredWidth: zonedetails.width
                        visible: !templatebuildermodel.validZone("productlist")
                        Text { text: qsTr("Link To Another Page:") }
                        ExclusiveGroup { id: clickableitemgroup }
                        RowLayout {
                            spacing: 20
                            RadioButton { id: clickableitemyes; objectName: "clickableitemyes"; text: "Yes"; exclusiveGroup: clickableitemgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen(null, "clickableitem", "Yes") }
                            RadioButton { id: clickableitemno; objectName: "clickableitemno"; text: "No"; exclusiveGroup: clickableitemgroup
                                onCheckedChanged: if (checked) templatebuildermodel.radioChosen(null, "clickableitem", "No") }
                        }
                        Text { text: qsTr("Linked Page:"); visible: clickableitemyes.checked }
                        Item {
                            id: linkedpagepreviewbox
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(100, width * 0.6)
                            visible: clickableitemyes.checked
                            Rectangle {
                                anchors.fill: parent
                                visible: linkedpagepreview.preview === null
                                border.color: "grey"; border.width: 2
                                Text { objectName: "linkedplaceholder"; anchors.centerIn: parent; text: "Template Not Selected" }
                            }
                            Item {
                                id: linkedpagepreview
                                objectName: "linkedpagepreview"
                                property var preview: null
                                anchors.fill: parent
                                clip: true
                            }
                        }
                        Text { id: linkedpagetitle; objectName: "linkedpagetitle"; visible: clickableitemyes.checked && text !== "" }
                        Button { objectName: "chooselinkedtemplate"; text: "Choose Template"; visible: clickableitemyes.checked
                            onClicked: templatebuildermodel.openTemplateSelect("linkedpagetemplate", linkedpagepreview, linkedpagetitle) }
                    }

                    // animation
                    ColumnLayout {
                        id: animationdetails
                        objectName: "animationdetails"
                        Layout.preferredWidth: zonedetails.width
                        visible: templatebuildermodel.validZone(Rules.animatedTypes)
                        Text { text: qsTr("Animation:") }
                        ComboBox {
                            id: animationstyle
                            objectName: "animationstyle"
                            Layout.fillWidth: true
                            model: Rules.animationOptions
                            onCurrentIndexChanged: {
                                if (templatebuildermodel.loadingPanels || !templatebuildermodel.validZone(Rules.animatedTypes) || currentIndex < 0)
                                    return
                                var a = Rules.animationOptions[currentIndex]
                                if (a !== templatebuildermodel.stored("animation"))
                                    templatebuildermodel.setValue("animation", a)
                            }
                        }
                        Text { text: qsTr("Duration (ms):"); visible: animationstyle.currentText !== "None" }
                        TextField {
                            id: animationduration
                            objectName: "animationduration"
                            Layout.fillWidth: true
                            visible: animationstyle.currentText !== "None"
                            onTextChanged: templatebuildermodel.animationNumber("animationduration", text)
                        }
                        Text { text: qsTr("Delay (ms):"); visible: animationstyle.currentText !== "None" }
                        TextField {
                            id: animationdelay
                            objectName: "animationdelay"
                            Layout.fillWidth: true
                            visible: animationstyle.currentText !== "None"
                            onTextChanged: templatebuildermodel.animationNumber("animationdelay", text)
                        }
                    }

                    Item { width: 1; height: 50 }
                }
            }
        }

        Rectangle {
            id: previewarea
            objectName: "previewarea"
            Layout.fillWidth: true
            Layout.minimumWidth: 200
            color: "#f9f9f9"

            Item {
                id: availablearea
                anchors.fill: parent
                anchors.margins: 50
            }
            Image {
                id: ibback
                objectName: "ibback"
                property int layoutwidth: Rules.layoutSize(templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight, templatebuildermodel.layout).width
                property int layoutheight: Rules.layoutSize(templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight, templatebuildermodel.layout).height
                property real scaleRatio: Rules.scaleRatio(availablearea.width, availablearea.height, layoutwidth, layoutheight)
                anchors.centerIn: availablearea
                width: layoutwidth * scaleRatio
                height: layoutheight * scaleRatio
                source: "qrc:/images/transparentback.png"
                fillMode: Image.Tile
                Rectangle { anchors.fill: parent; color: "transparent"; border.color: "gray"; border.width: 2; z: 1 }
            }
            Item {
                id: interfaceBoard
                objectName: "interfaceBoard"
                width: ibback.layoutwidth
                height: ibback.layoutheight
                anchors.centerIn: ibback
                scale: ibback.scaleRatio
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                spacing: 20
                Text { objectName: "resolutiontext"; text: "Template Resolution: " + ibback.layoutwidth + " x " + ibback.layoutheight }
                Text { objectName: "scaletext"; text: "Scale Factor: " + Rules.scaleText(ibback.scaleRatio) }
            }
        }
    }

    function styleFlag(key, checked) {
        if (loadingPanels || !validZone(["text", "prodtext", "productlist"]))
            return
        if (stored(key) === checked)
            return
        setValue(key, checked)
        setOn(boardItem(), key, stored(key))
    }

    function textOption(options, key, index) {
        if (loadingPanels || index < 0 || !validZone(["text", "prodtext", "productlist"]))
            return
        var item = boardItem()
        console.log(key + ": " + (item ? item[key] : ""))
        if (key !== "wrapMode" && validZone("productlist"))
            return
        var row = options[index]
        if (row.stored === stored(key))
            return
        setOn(item, key, Text[row.qt])
        setValue(key, row.stored)
    }

    function radioChosen(types, key, value) {
        if (loadingPanels)
            return
        if (types === null ? (activeMap() === null || validZone("productlist")) : !validZone(types))
            return
        if (stored(key) !== value)
            setValue(key, value)
    }

    function animationNumber(key, text) {
        if (loadingPanels || !validZone(Rules.animatedTypes))
            return
        var v = Rules.animationMs(text)
        if (v === null || v === stored(key))
            return
        setValue(key, v)
    }

    // ---- 3: popups ----

    FormTemplateBuilderContentOverlay {
        id: fontmanagerpopup
        objectName: "fontmanagerpopup"
        Rectangle {
            id: fontbox
            anchors.centerIn: parent
            width: 650
            height: 420
            color: "white"
            border.color: "grey"
            border.width: 1
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button { objectName: "addfont"; text: "Add Font"; onClicked: fontdetailspopup.visible = true }
                    Button { objectName: "closefonts"; text: "Close"; onClicked: fontmanagerpopup.visible = false }
                }
                TableView {
                    objectName: "fonttable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: templatebuildermodel.fonts
                    TableViewColumn { title: "Font"; role: "font"; width: templatebuildermodel.width * 0.3 }
                    TableViewColumn { title: "Type"; role: "type"; width: templatebuildermodel.width * 0.6 }
                }
            }
            Rectangle {
                id: fontdetailspopup
                objectName: "fontdetailspopup"
                anchors.fill: parent
                color: Qt.rgba(1, 1, 1, 0.8)
                visible: false
                MouseArea { anchors.fill: parent }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    Text { objectName: "fontnametext"; text: "Font Name: " + templatebuildermodel.fonts.fontname }
                    Text { text: "Font File:" }
                    Text { text: templatebuildermodel.fonts.fontpath; Layout.fillWidth: true; elide: Text.ElideMiddle }
                    Button { objectName: "selectfontfile"; Layout.fillWidth: true; text: "Select Font File.."; onClicked: fontdialog.visible = true }
                    Item { Layout.fillHeight: true; width: 1 }
                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        Button { objectName: "savefont"; text: "Save"; onClicked: templatebuildermodel.saveFont() }
                        Button { objectName: "closefontdetails"; text: "Close"; onClicked: fontdetailspopup.visible = false }
                    }
                }
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: relatedmatchpopup
        objectName: "relatedmatchpopup"

        ListModel {
            id: relatedmatchmodel
            objectName: "relatedmatchmodel"
            ListElement { filter: "category"; text: "Match on Category" }
        }

        DelegateModel {
            id: visualModel
            model: relatedmatchmodel
            delegate: MouseArea {
                id: delegateRoot
                property int visualIndex: DelegateModel.itemsIndex
                width: matchlistroot.width - 4
                height: 34
                x: 2
                drag.target: icon
                Rectangle {
                    id: icon
                    width: delegateRoot.width
                    height: 30
                    radius: 3
                    color: "white"
                    border.color: "lightgrey"
                    border.width: 1
                    anchors.horizontalCenter: delegateRoot.horizontalCenter
                    anchors.verticalCenter: delegateRoot.verticalCenter
                    Drag.active: delegateRoot.drag.active
                    Drag.source: delegateRoot
                    Drag.hotSpot.x: width / 2
                    Drag.hotSpot.y: height / 2
                    Text { anchors.centerIn: parent; width: parent.width - 10; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight; text: model.text }
                    states: State {
                        when: icon.Drag.active
                        ParentChange { target: icon; parent: matchlistroot }
                        AnchorChanges { target: icon; anchors.horizontalCenter: undefined; anchors.verticalCenter: undefined }
                    }
                }
                DropArea {
                    anchors.fill: parent
                    anchors.margins: 15
                    onEntered: visualModel.items.move(drag.source.visualIndex, delegateRoot.visualIndex)
                }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: 650
            height: activeoptionscol.height + 60 + matchokrow.height
            color: "white"
            border.color: "grey"
            border.width: 1
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                RowLayout {
                    Layout.alignment: Qt.AlignTop
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        Text { text: "Available Options" }
                        Repeater {
                            model: Rules.fixedMatchRules
                            Button {
                                objectName: "rule_" + modelData.filter
                                Layout.fillWidth: true
                                text: modelData.text
                                enabled: { relatedmatchmodel.count; return !templatebuildermodel.hasItem(modelData.text) }
                                onClicked: relatedmatchmodel.append({ filter: modelData.filter, text: modelData.text })
                            }
                        }
                        RowLayout {
                            ComboBox {
                                id: customfieldoption
                                objectName: "customfieldoption"
                                Layout.fillWidth: true
                                model: AdditionalFieldsModel {}
                                textRole: "title"
                            }
                            Button { objectName: "addcustomrule"; text: "Match on Custom Field"; onClicked: templatebuildermodel.addCustomRule() }
                        }
                        RowLayout {
                            TextField { id: matchvariance; objectName: "matchvariance"; Layout.fillWidth: true; placeholderText: "Amount" }
                            Button { objectName: "addamountrule"; text: "Match on Price +/- Amount"; onClicked: templatebuildermodel.addAmountRule() }
                        }
                        Button { objectName: "clearrules"; Layout.fillWidth: true; text: "Clear All Options"; onClicked: relatedmatchmodel.clear() }
                    }
                    ColumnLayout {
                        id: activeoptionscol
                        Layout.alignment: Qt.AlignTop
                        Text { text: "Active Options" }
                        Rectangle {
                            width: 320
                            height: 300
                            color: "white"
                            border.color: "lightgrey"
                            border.width: 1
                            ListView {
                                id: matchlistroot
                                objectName: "matchlistroot"
                                anchors.fill: parent
                                anchors.margins: 1
                                clip: true
                                model: visualModel
                                displaced: Transition { NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad } }
                            }
                        }
                    }
                }
                RowLayout {
                    id: matchokrow
                    Layout.alignment: Qt.AlignRight
                    Button { objectName: "matchok"; text: "OK"; onClicked: templatebuildermodel.matchOk() }
                }
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: listfilterpopup
        objectName: "listfilterpopup"
        Rectangle {
            anchors.centerIn: parent
            width: 650
            height: 460 + 40
            color: "white"
            border.color: "grey"
            border.width: 1
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                Item {
                    id: listfilterpopupcol
                    Layout.preferredWidth: 610
                    Layout.preferredHeight: 400
                    ScrollView {
                        anchors.fill: parent
                        ElementProductFilter {
                            objectName: "listfilter"
                            width: 590
                            height: 400
                            model: productfilter
                        }
                    }
                }
                Button {
                    objectName: "filterok"
                    Layout.alignment: Qt.AlignRight
                    text: "OK"
                    onClicked: {
                        if (templatebuildermodel.validZone("productlist"))
                            templatebuildermodel.setValue("productfilter", productfilter.filtermap)
                        listfilterpopup.visible = false
                    }
                }
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: listcustompopup
        objectName: "listcustompopup"
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.9
            height: parent.height * 0.9
            color: "white"
            border.color: "grey"
            border.width: 1
            ColumnLayout {
                id: listcustompopupcol
                anchors.fill: parent
                anchors.margins: 20
                ElementMultipleProductSelect {
                    objectName: "customproducts"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 610
                    Layout.preferredHeight: 500
                    model: orderedproductlist
                }
                Button {
                    objectName: "customok"
                    Layout.alignment: Qt.AlignRight
                    text: "OK"
                    onClicked: {
                        if (templatebuildermodel.validZone("productlist"))
                            templatebuildermodel.setValue("specificproducts", orderedproductlist.product_ids())
                        listcustompopup.visible = false
                    }
                }
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: templateselectpopup
        objectName: "templateselectpopup"
        property string templateSelectTarget: "displaycontenttemplate"
        property var templatePreviewBox: null
        property var templatePreviewTitle: null
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 40
            TableView {
                id: pagetable
                objectName: "templatetable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: templatesmodel
                onActivated: templatebuildermodel.templateChosen(row)
                rowDelegate: Rectangle {
                    height: pagetable.width / 5 * 9 / 16
                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    Behavior on height { NumberAnimation {} }
                }
                TableViewColumn {
                    title: "Preview"
                    role: "template_id"
                    width: templatebuildermodel.width * 0.2
                    delegate: Item {
                        id: previewimage
                        objectName: "previewimage"
                        anchors.fill: parent
                        anchors.margins: 2
                        clip: true
                        property int template_id: styleData.value ? styleData.value : 0
                        property var snippet: null
                        onTemplate_idChanged: {
                            console.log("onTemplate_idChanged called: " + template_id)
                            if (snippet)
                                snippet.destroy()
                            snippet = null
                            if (template_id === 0)
                                return
                            try {
                                snippet = Qt.createQmlObject(templatesmodel.getTemplate(template_id), previewimage, "dynamicSnippet1")
                            } catch (e) {
                                console.warn("template preview: " + e)
                            }
                            if (snippet) {
                                templatebuildermodel.setOn(snippet, "product_id", appsettings.template_product_id)
                                templatebuildermodel.setOn(snippet, "clickToCloseEnabled", false)
                                templatebuildermodel.setOn(snippet, "timeoutEnabled", false)
                            }
                        }
                    }
                }
                TableViewColumn { title: "Template"; role: "title"; width: templatebuildermodel.width * 0.7 }
            }
            Button {
                objectName: "cancelselect"
                Layout.alignment: Qt.AlignRight
                text: "Cancel"
                onClicked: templateselectpopup.visible = false
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: addzonepopup
        objectName: "addzonepopup"
        property string title: ""
        property string newzonetype: "text"
        property bool showError: false
        // shown by itself on a template without zones; an explicit show or
        // hide replaces the rule
        visible: templatebuildermodel.zones.length === 0 && !setuptemplatepopup.visible
        Rectangle {
            anchors.centerIn: parent
            width: 300
            height: addcol.height + 20
            color: "white"
            border.color: "grey"
            border.width: 1
            ColumnLayout {
                id: addcol
                x: 10
                y: 10
                width: parent.width - 20
                Text { text: qsTr("Add New Zone"); font.bold: true }
                Text { id: errorTxt; objectName: "errorTxt"; text: qsTr("Error! Please fill zone name"); color: "red"; visible: addzonepopup.showError }
                Text { text: qsTr("Zone Name:") }
                TextField {
                    objectName: "newzonename"
                    Layout.fillWidth: true
                    placeholderText: "New Zone"
                    text: addzonepopup.title
                    onTextChanged: addzonepopup.title = text
                }
                Text { text: qsTr("Zone Type:") }
                ExclusiveGroup { id: tabPositionGroup }
                Repeater {
                    model: Rules.zoneTypes
                    RadioButton {
                        objectName: "zonetype_" + modelData.type
                        text: modelData.text
                        exclusiveGroup: tabPositionGroup
                        checked: index === 0
                        onCheckedChanged: if (checked) addzonepopup.newzonetype = modelData.type
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button {
                        objectName: "addzonecancel"
                        text: "Cancel"
                        onClicked: if (templatebuildermodel.zones.length > 0) addzonepopup.visible = false
                    }
                    Button {
                        objectName: "addzoneok"
                        text: "OK"
                        onClicked: templatebuildermodel.addZone()
                    }
                }
            }
        }
    }

    FormTemplateBuilderContentOverlay {
        id: setuptemplatepopup
        objectName: "setuptemplatepopup"
        visible: templatebuildermodel.zones.length === 0 && templatebuildermodel.template_id === 0
        Rectangle {
            anchors.centerIn: parent
            width: 550
            height: setupgrid.height + 40
            color: "white"
            border.color: "grey"
            border.width: 1
            GridLayout {
                id: setupgrid
                x: 20
                y: 20
                width: parent.width - 40
                columns: 2
                Text { text: "Title:" }
                TextField {
                    objectName: "templatetitlefield"
                    Layout.fillWidth: true
                    text: templatebuildermodel.title
                    onTextChanged: templatebuildermodel.title = text
                }
                Item { width: 1; height: 1; visible: notitleerror.visible }
                Text { id: notitleerror; objectName: "notitleerror"; text: "Please enter a 'Title' for this template"; color: "red"; visible: false }
                Text { text: "Target Resolution:" }
                ComboBox {
                    id: resolutioncombo
                    objectName: "resolutioncombo"
                    Layout.fillWidth: true
                    model: Rules.texts(Rules.resolutionOptions)
                    currentIndex: 1
                    property bool ready: false
                    onCurrentIndexChanged: {
                        if (!ready || currentIndex < 0)
                            return
                        var r = Rules.resolutionOptions[currentIndex]
                        templatebuildermodel.resolutionWidth = r.width
                        templatebuildermodel.resolutionHeight = r.height
                        console.log("Resolution Updated: W=" + r.width + " H=" + r.height)
                    }
                    Component.onCompleted: {
                        console.log("Resolution Dropdown Component.onCompleted")
                        ready = true
                        var match = -1
                        for (var i = 0; i < Rules.resolutionOptions.length; ++i) {
                            var r = Rules.resolutionOptions[i]
                            console.log("Testing: W=" + r.width + " H=" + r.height)
                            if (r.width === templatebuildermodel.resolutionWidth && r.height === templatebuildermodel.resolutionHeight) {
                                console.log("Match found")
                                match = i
                            } else {
                                console.log("No match found")
                            }
                        }
                        if (match >= 0 && match !== currentIndex) {
                            ready = false
                            currentIndex = match
                            ready = true
                        }
                    }
                }
                Text { text: "Layout:" }
                RowLayout {
                    spacing: 20
                    ExclusiveGroup { id: layoutGroup }
                    Repeater {
                        model: ["Landscape", "Portrait"]
                        RadioButton {
                            objectName: "layout_" + modelData
                            text: modelData
                            exclusiveGroup: layoutGroup
                            checked: templatebuildermodel.layout === modelData
                            onClicked: templatebuildermodel.layout = modelData
                        }
                    }
                }
                Text { text: "Scaling:" }
                RowLayout {
                    spacing: 20
                    ExclusiveGroup { id: scalingGroup }
                    Repeater {
                        model: ["Letterbox", "Scale & Crop", "Distort"]
                        RadioButton {
                            objectName: "scaling_" + index
                            text: modelData
                            exclusiveGroup: scalingGroup
                            checked: templatebuildermodel.scaling === modelData
                            onClicked: {
                                console.log("scaling changed: " + modelData)
                                templatebuildermodel.scaling = modelData
                            }
                        }
                    }
                }
                Text { text: qsTr("Letterbox Colour:"); visible: templatebuildermodel.scaling === "Letterbox" }
                RowLayout {
                    visible: templatebuildermodel.scaling === "Letterbox"
                    Rectangle { id: letterboxcol; objectName: "letterboxcol"; width: 20; height: 20; border.color: "black"; border.width: 1; color: templatebuildermodel.letterboxColour }
                    Text { id: letterboxcolname; objectName: "letterboxcolname"; text: String(templatebuildermodel.letterboxColour) }
                    Button { objectName: "chooseletterbox"; text: "Choose"; onClicked: templatebuildermodel.openColour("letterboxColour", letterboxcol, letterboxcolname) }
                }
                Button {
                    objectName: "setupok"
                    Layout.columnSpan: 2
                    Layout.alignment: Qt.AlignRight
                    text: "OK"
                    onClicked: templatebuildermodel.setupOk()
                }
            }
        }
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        anchors.fill: parent
        question: "Are you sure you wish to delete this template?"
        onConfirmed: templatebuildermodel.deleteTemplate()
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    // ---- 4: preview window ----

    Window {
        id: previewwindow
        objectName: "previewwindow"
        width: 1280
        height: 720
        visible: false

        Connections {
            id: previewConnection
            target: null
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
            templatebuildermodel.stopPreviewContent()
        }
    }

    Component.onDestruction: {
        stopPreviewContent()
        previewwindow.close()
    }
}
