import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."
import "TemplateRules.js" as Rules

// The template builder element: a display template held by its model, with
// the zone column, the scaled board of zone items, the preview window and the
// save that uploads local media, posts a sync and hands the document back.
TemplateBuilderModel {
    id: templatebuildermodel
    product_id: appsettings.template_product_id

    property var titlesArray: []
    property string contentjson: ""
    property bool showCancel: false
    signal cancelled()

    property var componentCache: ({})
    // The object the preview window shows, if any.
    property var previewContent: null
    // Set while the panels take up a newly active zone.
    property bool selecting: false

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
    function setOn(item, prop, value) {
        if (item !== null && item !== undefined && item[prop] !== undefined)
            item[prop] = value
    }

    function validZone(zonelist) {
        return Rules.validZone(templatebuildermodel.zones, templatebuildermodel.activeZone, zonelist)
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

    // ---- canvas ----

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
        for (var i = board.children.length; i > 0; --i) {
            board.children[i - 1].destroy()
            console.log("destroyed: " + (i - 1))
            console.log(name + " length now: " + board.children.length)
        }
        console.log(name + " length now: " + board.children.length)
        board.children = []
        console.log(name + " length now: " + board.children.length)
    }

    function isSet(v) { return v !== undefined && v !== null && v !== "" && v !== 0 && v !== false }

    // A whole number read as parseInt reads it; only numbers reach an item.
    function wholeNumber(v) {
        var n = parseInt(String(v))
        return isNaN(n) ? null : n
    }

    function redrawPreviews() {
        templatebuildermodel.activeZone = -1
        emptyBoard(interfaceBoard, "interfaceBoard")
        emptyBoard(previewRect, "previewRect")
        for (var i = 0; i < templatebuildermodel.zones.length; ++i) {
            var z = templatebuildermodel.zones[i]
            console.log("templatebuildermodel.zones: " + JSON.stringify(z))
            var tempcolour = Rules.zoneColour(i)
            var maincolour = z.type === "rectangle" && isSet(z.colour) ? z.colour : tempcolour
            var boardProps = { color: maincolour }
            var smallProps = { color: tempcolour }
            var keys = ["width", "height", "x", "y"]
            for (var k = 0; k < keys.length; ++k) {
                var v = z[keys[k]]
                if (v !== undefined && v !== null && v !== "" && !isNaN(Number(v))) {
                    boardProps[keys[k]] = Number(v)
                    smallProps[keys[k]] = Number(v)
                }
            }
            // a type outside the table gets a plain item, so indexes keep matching
            var rectObj = componentFor(Rules.componentFor(z.type)).createObject(interfaceBoard, boardProps)
            var rectPreviewObj = componentFor("StyledRectangle.qml").createObject(previewRect, smallProps)
            if (rectObj)
                setZoneProperties(i, z, rectObj, rectPreviewObj)
        }
    }

    function setZoneProperties(i, z, item, small) {
        var t = z.type
        var n
        if (t === "image") {
            item.source = z.source === undefined || z.source === null ? "" : z.source
        } else if (t === "rectangle") {
            if (isSet(z.colour)) item.colour = z.colour
            if (isSet(z.radius) && (n = wholeNumber(z.radius)) !== null) { item.radius = n; small.radius = n }
            if (isSet(z.borderColour)) item.borderColour = z.borderColour
            if (isSet(z.borderWidth) && (n = wholeNumber(z.borderWidth)) !== null) item.borderWidth = n
        } else if (t === "text" || t === "prodtext") {
            if (t === "text" && isSet(z.text)) item.text = z.text
            if (t === "prodtext" && isSet(z.field)) item.field = z.field
            if (isSet(z.colour)) item.colour = z.colour
            if (isSet(z.fontPixelSize) && (n = wholeNumber(z.fontPixelSize)) !== null) item.fontPixelSize = n
            if (isSet(z.fontFamily)) item.fontFamily = z.fontFamily
            if (isSet(z.fontBold)) item.fontBold = z.fontBold === true || z.fontBold === "true"
            if (isSet(z.fontItalic)) item.fontItalic = z.fontItalic === true || z.fontItalic === "true"
            if (isSet(z.fontUnderline)) item.fontUnderline = z.fontUnderline === true || z.fontUnderline === "true"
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
            if (isSet(z.items) && (n = wholeNumber(z.items)) !== null) item.items = n
            if (isSet(z.spacing) && (n = wholeNumber(z.spacing)) !== null) item.spacing = n
            if (isSet(z.columns) && (n = wholeNumber(z.columns)) !== null) item.columns = n
            if (isSet(z.rows) && (n = wholeNumber(z.rows)) !== null) item.rows = n
            if (z.flow === "TopToBottom") item.flow = Grid.TopToBottom
        }
    }

    // ---- zone details ----

    // Stores a typed or nudged size or position within the board.
    function geometryEdited(key, text) {
        var z = activeMap()
        // the fields follow the item of the zone they belong to
        if (selecting || !z || geometryItem.item === null || geometryItem.item !== boardItem())
            return
        // the field showing what the zone and its item already hold: the
        // bounds were applied when it was written
        var shownValue = parseInt(text, 10)
        if (shownValue === Math.ceil(geometryItem.item[key]) && shownValue === Number(z[key]))
            return
        var value = Rules.builderGeometryValue(key, text, interfaceBoard.width, interfaceBoard.height, z)
        if (value === null)
            return
        var item = boardItem()
        if (Number(z[key]) !== value)
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, key, value)
        setOn(item, key, value)
        setOn(smallItem(), key, value)
    }

    // One template pixel per arrow key; the fields keep following the zone.
    function nudge(key) {
        var z = activeMap()
        if (!z)
            return
        if (key === Qt.Key_Left) {
            console.log("Key_Left was pressed")
            geometryEdited("x", String((Number(z.x) || 0) - 1))
        } else if (key === Qt.Key_Right) {
            console.log("Key_Right was pressed")
            geometryEdited("x", String((Number(z.x) || 0) + 1))
        } else if (key === Qt.Key_Up) {
            console.log("Key_Up was pressed")
            geometryEdited("y", String((Number(z.y) || 0) - 1))
        } else if (key === Qt.Key_Down) {
            console.log("Key_Down was pressed")
            geometryEdited("y", String((Number(z.y) || 0) + 1))
        }
    }

    // ---- colour and file dialogs ----

    // The colour dialog's opener settings, also reachable on the element.
    property alias colourPreviewTarget: colorDialog.colourPreviewTarget
    property alias colourPreviewBox: colorDialog.colourPreviewBox
    property alias colourPreviewText: colorDialog.colourPreviewText

    // An image file for the active image zone: a local address until saved.
    function imageChosen(url) {
        console.log("You chose: " + url)
        if (!validZone("image"))
            return
        templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "source", String(url))
        setOn(boardItem(), "source", String(url))
        if (typeof imagedetails !== "undefined" && imagedetails && imagedetails.previewImage)
            imagedetails.previewImage.source = Pictures.address(String(url))
    }

    // A video file for the active video zone: the model makes its still and
    // then writes both into the zone it was chosen for.
    function videoChosen(url) {
        console.log("You chose: " + url)
        if (!validZone("video"))
            return
        if (typeof videodetails !== "undefined" && videodetails && videodetails.video)
            videodetails.video.stop()
        templatebuildermodel.pendingvideo = String(url)
    }

    // A font file: its address and family name for the font details box.
    function fontChosen(url) {
        console.log("You chose: " + url)
        templatebuildermodel.fonts.fontpath = String(url)
        tempFont.source = url
        templatebuildermodel.fonts.fontname = tempFont.status === FontLoader.Ready ? tempFont.name : ""
    }

    // ---- preview window ----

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

    // Shows the template in the preview window, replacing what it showed.
    function showPreview() {
        stopPreviewContent()
        previewwindow.show()
        var o = null
        try {
            o = Qt.createQmlObject(templatebuildermodel.qml, previewwindow.contentItem, "generatedTemplate")
        } catch (e) {
            console.warn("template preview: " + e)
        }
        if (o) {
            o.width = Qt.binding(function() { return previewwindow.width })
            o.height = Qt.binding(function() { return previewwindow.height })
            previewContent = o
            previewConnection.target = o
        }
    }

    // ---- save ----

    function setLoading(text) {
        if (typeof loading !== "undefined" && loading !== null)
            loading.message = text
    }

    function saveChanges() {
        setLoading("Saving")
        templatebuildermodel.uploadContent()
    }

    onSaveSuccessful: {
        setLoading("Performing Sync")
        appsettings.postMessage("sync")
        templatebuildermodel.contentjson = templatebuildermodel.genJSON()
        if (templatebuildermodel.showCancel)
            templatebuildermodel.cancelled()
    }
    // A failed upload keeps the document where it was: no sync, no contentjson.
    onSaveFailed: {
        setLoading("")
        builderalert.message = message
    }
    onUploadProgress: {
        if (typeof loading === "undefined" || loading === null)
            return
        // the total first: the bar holds the progress within it
        loading.uploadtotal = Rules.megabytes(bytesTotal)
        loading.uploadprogress = Rules.megabytes(bytesSent)
    }

    onZonesChanged: {
        redrawPreviews()
        resetTitles()
    }

    // ---- active zone loading ----

    // Controls of the content and text style panels, by their own names.
    property alias previewImage: imagedetails.previewImage
    property alias prodimagefield: prodimagedetails.fieldbox
    property alias prodtextfield: prodtextdetails.fieldbox
    property alias fontDropDown: generaltextdetails.fontDropDown
    property alias textcolour: generaltextdetails.textcolour
    property alias textcolourname: generaltextdetails.textcolourname
    property alias wrapDropDown: generaltextdetails.wrapDropDown
    property alias horizontalAlignmentDropDown: generaltextdetails.horizontalAlignmentDropDown
    property alias verticalAlignmentDropDown: generaltextdetails.verticalAlignmentDropDown
    property alias video: videodetails.video
    property alias videoThumb: videodetails.videoThumb

    // "Use Source Dimensions": the active zone takes a source of w x h,
    // shrunk to the board as laid out and moved back inside it. Nothing
    // happens while the source size is not known.
    function fitActiveZone(w, h) {
        var z = activeMap()
        if (!z)
            return false
        var writes = Rules.fitSource(w, h, interfaceBoard.width, interfaceBoard.height, Number(z.x) || 0, Number(z.y) || 0)
        if (writes === null) {
            console.log("Use Source Dimensions: the source size is not known yet")
            return false
        }
        // the geometry fields follow the item; they store nothing of their own
        selecting = true
        try {
            for (var k = 0; k < writes.length; ++k) {
                templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, writes[k].key, writes[k].value)
                setOn(boardItem(), writes[k].key, writes[k].value)
                setOn(smallItem(), writes[k].key, writes[k].value)
            }
        } finally {
            selecting = false
        }
        return true
    }

    function callPanel(panel, zone) {
        if (panel !== undefined && panel !== null && typeof panel.loadActiveZone === "function")
            panel.loadActiveZone(zone)
    }

    // The controls that the zone's type loads from the zone.
    function loadZoneType(i, z) {
        var idx
        if (z.type === "image") {
            previewImage.source = Pictures.address(z.source === undefined || z.source === null ? "" : z.source)
        } else if (z.type === "video") {
            video.stop()
            video.source = z.source === undefined || z.source === null ? "" : z.source
            videoThumb.source = z.thumbnail === undefined || z.thumbnail === null ? "" : z.thumbnail
        } else if (z.type === "prodimage") {
            console.log("changing prodimage dropdown value: " + z.imagefield)
            idx = prodimagefield.model.indexOf(String(z.imagefield))
            console.log("changing prodimage dropdown indexOf: " + idx)
            prodimagefield.currentIndex = idx
            // a zone without a field shows the list's first, as its item does
            if (prodimagefield.currentIndex === -1 && (z.imagefield === undefined || z.imagefield === null || z.imagefield === ""))
                prodimagefield.currentIndex = 0
        } else if (z.type === "prodtext" || z.type === "text") {
            console.log("changing prodtextfield dropdown value: " + z.field)
            idx = z.field === undefined || z.field === null ? -1 : prodtextfield.model.indexOf(String(z.field))
            console.log("changing prodtextfield dropdown indexOf: " + idx)
            prodtextfield.currentIndex = idx
            fontDropDown.currentIndex = templatebuildermodel.fonts.indexOfFont(String(z.fontFamily))
            wrapDropDown.currentIndex = Rules.storedIndex(Rules.wrapOptions, z.wrapMode)
            horizontalAlignmentDropDown.currentIndex = Rules.storedIndex(Rules.horizontalOptions, z.horizontalAlignment)
            verticalAlignmentDropDown.currentIndex = Rules.storedIndex(Rules.verticalOptions, z.verticalAlignment)
        } else if (z.type === "productlist") {
            wrapDropDown.currentIndex = Rules.storedIndex(Rules.wrapOptions, z.wrapMode)
            console.log("SETTING UP ITEM TEMPLATE THUMBNAILS")
            console.log("templatebuildermodel.zones[i].displaycontenttemplate:" + z.displaycontenttemplate)
            console.log("SETTING UP RELATED CLICKABLE")
            console.log("templatebuildermodel.zones[i].clickableitems:" + z.clickableitems)
            console.log("templatebuildermodel.zones[i].popupcontenttemplate:" + z.popupcontenttemplate)
            // related-match list and the display and popup template previews
            if (typeof productlistdetails !== "undefined")
                callPanel(productlistdetails, z)
        }
    }

    // The linked page of a zone that opens one when clicked.
    function loadZoneLinks(i, z) {
        console.log("SETTING UP CLICKABLE")
        console.log("templatebuildermodel.zones[i].clickableitem:" + z.clickableitem)
        console.log("templatebuildermodel.zones[i].linkedpagetemplate:" + z.linkedpagetemplate)
        if (typeof nonlistlinks !== "undefined")
            callPanel(nonlistlinks, z)
    }

    // Marks the active zone's miniature and loads its panels. Nothing the
    // controls show while a zone is selected is stored in any zone.
    onActiveZoneChanged: {
        console.log("onActiveZoneChanged called: " + activeZone)
        console.log("previewRect.children.length currently: " + previewRect.children.length)
        selecting = true
        try {
            geometryItem.item = boardItem()
            for (var i = 0; i < previewRect.children.length; ++i) {
                console.log("checking: " + i)
                if (i === activeZone) {
                    previewRect.children[i].border.color = "orange"
                    previewRect.children[i].border.width = 20
                    var z = i < templatebuildermodel.zones.length ? templatebuildermodel.zones[i] : null
                    if (z) {
                        loadZoneType(i, z)
                        loadZoneLinks(i, z)
                    }
                } else {
                    previewRect.children[i].border.width = 0
                }
            }
            var active = activeMap()
            callPanel(imagedetails, active)
            callPanel(textdetails, active)
            callPanel(generaltextdetails, active)
            callPanel(videodetails, active)
        } finally {
            selecting = false
        }
        zonesDropDown.currentIndex = -1
        zonesDropDown.currentIndex = activeZone
    }

    Component.onDestruction: {
        stopPreviewContent()
        previewwindow.close()
    }

    Rectangle {
        id: popupcontainer
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.5)

        Item {
            anchors.fill: parent

            Rectangle {
                id: breadcrumbtrail
                objectName: "breadcrumbtrail"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: barrow.height + 20
                color: "darkgrey"
                RowLayout {
                    id: barrow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: "Customise Template" }
                    Item { Layout.fillWidth: true; height: 1 }
                    Button {
                        objectName: "editsettings"
                        text: "Edit Settings"
                        onClicked: setuptemplatepopup.visible = true
                    }
                    Button {
                        objectName: "addzone"
                        text: "Add Zone"
                        onClicked: {
                            addzonepopup.title = ""
                            addzonepopup.visible = true
                        }
                    }
                    Button {
                        objectName: "previewbutton"
                        text: "Preview"
                        onClicked: templatebuildermodel.showPreview()
                    }
                    Button {
                        objectName: "savechanges"
                        text: "Save Changes"
                        onClicked: templatebuildermodel.saveChanges()
                    }
                    Button {
                        objectName: "cancelbuilder"
                        text: "Cancel"
                        visible: templatebuildermodel.showCancel
                        onClicked: templatebuildermodel.cancelled()
                    }
                }
            }

            SplitView {
                orientation: Qt.Horizontal
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.top: breadcrumbtrail.bottom

                Rectangle {
                    id: zonecolumnarea
                    objectName: "zonecolumnarea"
                    color: "white"
                    width: 300
                    Layout.minimumWidth: 300
                    Layout.maximumWidth: 300

                    ScrollView {
                        anchors.fill: parent
                        ColumnLayout {
                            id: column
                            x: spacing
                            y: spacing
                            width: zonecolumnarea.width - 30

                            ColumnLayout {
                                id: zonedetails
                                objectName: "zonedetails"
                                Layout.preferredWidth: zonecolumnarea.width - 30
                                Text { text: qsTr("Zone Details"); font.bold: true; Layout.fillWidth: true }
                                ComboBox {
                                    id: zonesDropDown
                                    objectName: "zonesDropDown"
                                    Layout.fillWidth: true
                                    activeFocusOnPress: true
                                    model: templatebuildermodel.titlesArray
                                    currentIndex: templatebuildermodel.activeZone
                                    onCurrentIndexChanged: {
                                        console.log("currentIndex Changed: " + currentIndex)
                                        if (currentIndex === -1 || currentIndex >= templatebuildermodel.zones.length)
                                            return
                                        console.log("Zone Changed: " + templatebuildermodel.zones[currentIndex].type)
                                        if (templatebuildermodel.activeZone !== currentIndex)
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
                                    Item {
                                        anchors.fill: parent
                                        Image {
                                            id: previewback
                                            objectName: "previewback"
                                            property real scaleRatio: Rules.scaleRatio(previewMain.width, previewMain.height, ibback.layoutwidth, ibback.layoutheight)
                                            anchors.centerIn: parent
                                            width: ibback.layoutwidth * scaleRatio
                                            height: ibback.layoutheight * scaleRatio
                                            source: "qrc:/images/transparentback.png"
                                            fillMode: Image.Tile
                                        }
                                        Rectangle { anchors.fill: previewback; color: "transparent"; border.color: "gray"; border.width: 2 }
                                        Item {
                                            id: previewRect
                                            objectName: "previewRect"
                                            width: ibback.layoutwidth
                                            height: ibback.layoutheight
                                            anchors.centerIn: previewback
                                            scale: previewback.scaleRatio
                                        }
                                    }
                                }
                                Text { text: qsTr("Name:"); Layout.fillWidth: true }
                                TextField {
                                    id: zonename
                                    objectName: "zonename"
                                    Layout.fillWidth: true
                                    text: templatebuildermodel.activeZone >= 0 && templatebuildermodel.activeZone < templatebuildermodel.titlesArray.length
                                          && templatebuildermodel.titlesArray[templatebuildermodel.activeZone] !== undefined
                                          ? String(templatebuildermodel.titlesArray[templatebuildermodel.activeZone]) : ""
                                    onTextChanged: {
                                        var i = templatebuildermodel.activeZone
                                        if (i < 0 || i >= templatebuildermodel.zones.length)
                                            return
                                        templatebuildermodel.titlesArray[i] = text
                                        if (templatebuildermodel.zones[i].title !== text)
                                            templatebuildermodel.updateZoneValue(i, "title", text)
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
                                    TextField { id: widthTextField; objectName: "widthTextField"; Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
                                        text: geometryItem.item ? String(Math.ceil(geometryItem.item.width)) : ""
                                        onTextChanged: templatebuildermodel.geometryEdited("width", text) }
                                    Text { text: qsTr("Height:") }
                                    TextField { id: heightTextField; objectName: "heightTextField"; Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
                                        text: geometryItem.item ? String(Math.ceil(geometryItem.item.height)) : ""
                                        onTextChanged: templatebuildermodel.geometryEdited("height", text) }
                                    Text { text: qsTr("Position:"); Layout.columnSpan: 4 }
                                    Text { text: qsTr("X:") }
                                    TextField { id: xField; objectName: "xField"; Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
                                        text: geometryItem.item ? String(Math.ceil(geometryItem.item.x)) : ""
                                        onTextChanged: templatebuildermodel.geometryEdited("x", text) }
                                    Text { text: qsTr("Y:") }
                                    TextField { id: yField; objectName: "yField"; Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
                                        text: geometryItem.item ? String(Math.ceil(geometryItem.item.y)) : ""
                                        onTextChanged: templatebuildermodel.geometryEdited("y", text) }
                                }
                                // The active zone's canvas item, which the geometry fields follow.
                                QtObject {
                                    id: geometryItem
                                    property var item: null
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
                                        if (!checked || !activeFocus)
                                            return
                                        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                                                || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                                            templatebuildermodel.nudge(event.key)
                                            event.accepted = true
                                        }
                                    }
                                }
                            }

                            // the zone content and text style panels
                            ElementTemplateBuilderImagePanel { id: imagedetails; objectName: "imagedetails"
                                onSizeUnreadable: builderalert.message = message }
                            ElementTemplateBuilderTextPanel { id: textdetails; objectName: "textdetails" }
                            ElementTemplateBuilderFieldPanel { id: prodimagedetails; objectName: "prodimagedetails"; zoneType: "prodimage"; fieldKey: "imagefield"
                                label: qsTr("Product Image Field:"); boxName: "prodimagefield"; fieldsModel: ProductImageFieldsModel {} }
                            ElementTemplateBuilderFieldPanel { id: prodtextdetails; objectName: "prodtextdetails"; zoneType: "prodtext"; fieldKey: "field"
                                label: qsTr("Product Field:"); boxName: "prodtextfield"; fieldsModel: ProductFieldsModel {} }
                            ElementTemplateBuilderTextStylePanel { id: generaltextdetails; objectName: "generaltextdetails" }
                            ElementTemplateBuilderVideoPanel { id: videodetails; objectName: "videodetails" }

                            // website, rectangle, radius, product list, link and animation panels
                            ElementTemplateBuilderWebsitePanel { id: websitedetails; Layout.preferredWidth: zonedetails.width }
                            ElementTemplateBuilderRectanglePanel { id: rectangledetails; Layout.preferredWidth: zonedetails.width }
                            ElementTemplateBuilderRadiusPanel { id: radiusdetails; Layout.preferredWidth: zonedetails.width }
                            ElementTemplateBuilderProductListPanel { id: productlistdetails; Layout.preferredWidth: zonedetails.width }
                            ElementTemplateBuilderLinkPanel { id: nonlistlinks; Layout.preferredWidth: zonedetails.width }
                            ElementTemplateBuilderAnimationPanel { id: animationdetails; Layout.preferredWidth: zonedetails.width }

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
                        anchors.fill: parent
                        anchors.margins: 50
                        Item {
                            id: availablearea
                            anchors.fill: parent
                            Image {
                                id: ibback
                                objectName: "ibback"
                                property int layoutwidth: Rules.layoutSize(templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight, templatebuildermodel.layout).width
                                property int layoutheight: Rules.layoutSize(templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight, templatebuildermodel.layout).height
                                property real scaleRatio: Rules.scaleRatio(availablearea.width, availablearea.height, layoutwidth, layoutheight)
                                anchors.centerIn: parent
                                width: layoutwidth * scaleRatio
                                height: layoutheight * scaleRatio
                                source: "qrc:/images/transparentback.png"
                                fillMode: Image.Tile
                                Rectangle { anchors.fill: parent; color: "transparent"; border.color: "gray"; border.width: 2 }
                                Item {
                                    id: interfaceBoard
                                    objectName: "interfaceBoard"
                                    width: ibback.layoutwidth
                                    height: ibback.layoutheight
                                    anchors.centerIn: parent
                                    scale: ibback.scaleRatio
                                }
                            }
                        }
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.margins: 20
                        spacing: 20
                        Text { objectName: "resolutiontext"; text: "Template Resolution: " + ibback.layoutwidth + " x " + ibback.layoutheight }
                        Text { objectName: "scaletext"; text: "Scale Factor: " + Rules.scaleText(ibback.scaleRatio) }
                    }
                }
            }

            // related match rules, list filter, custom list and template choice popups
            ElementTemplateBuilderRelatedMatchPopup { id: relatedmatchpopup }
            ElementTemplateBuilderListFilterPopup { id: listfilterpopup }
            ElementTemplateBuilderListCustomPopup { id: listcustompopup }
            ElementTemplateBuilderTemplateSelectPopup { id: templateselectpopup }

            // Reads the family name of a chosen font file.
            FontLoader { id: tempFont; objectName: "tempFont" }

            ElementTemplateBuilderFontManagerPopup { id: fontmanagerpopup; objectName: "fontmanagerpopup" }

            ElementTemplateBuilderAddZonePopup { id: addzonepopup; objectName: "addzonepopup" }

            ElementTemplateBuilderSetupPopup { id: setuptemplatepopup; objectName: "setuptemplatepopup" }

            ElementTemplateBuilderColorDialog { id: colorDialog; objectName: "colorDialog" }
            ElementTemplateBuilderFileDialog { id: newimagedialog; objectName: "newimagedialog"
                nameFilters: ["Image File (*.png *.jpg)"]; onChosen: templatebuildermodel.imageChosen(fileUrl) }
            ElementTemplateBuilderFileDialog { id: fileDialogvideo; objectName: "fileDialogvideo"
                nameFilters: ["Video File (*.mp4)"]; onChosen: templatebuildermodel.videoChosen(fileUrl) }
            ElementTemplateBuilderFileDialog { id: fontdialog; objectName: "fontdialog"
                nameFilters: ["Font File (*.ttf *.otf)"]; onChosen: templatebuildermodel.fontChosen(fileUrl) }
        }
    }

    // The models of the list and template choice popups, made once with the element.
    TemplatesModel { id: templatesmodel; campaigntemplates: true }
    ProductFilterModel { id: productfilter }
    OrderedProductListTableModel { id: orderedproductlist }

    // The builder's messages (a failed save, a picture's unreadable size): no
    // host page offers an alert for them.
    PageAlert {
        id: builderalert
        objectName: "builderalert"
    }

    Window {
        id: previewwindow
        objectName: "previewwindow"
        width: 1280
        height: 720
        visible: false

        onClosing: {
            var content = previewwindow.contentItem
            console.log("contentItem.children.length: " + content.children.length)
            var first = content.children.length > 0 ? content.children[0] : null
            console.log("contentItem.children[0].children.length: " + (first ? first.children.length : 0))
            templatebuildermodel.stopPreviewContent()
        }
    }

    Connections {
        id: previewConnection
        target: null
        ignoreUnknownSignals: true
        function onClose() {
            console.log("previewwindow.contentItem emitted close")
            previewwindow.close()
        }
    }
}
