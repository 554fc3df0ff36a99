import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import QtQuick.Layouts 1.1
import QtQuick.Dialogs 1.2
import QtQuick.Window 2.2
import QtMultimedia 5.4
import QtQml.Models 2.1
import com.merovant.ravel 1.0
import "."
import "LabelRules.js" as Rules

// Designs one label: the page is the label document model itself, and its
// panels, board and popups edit the model's zones.
LabelBuilderModel {
    id: templatebuildermodel
    objectName: "FormLabelBuilder"

    property var titlesArray: []
    property var componentCache: ({})
    property alias previewRect: zonedetails.previewRect
    property alias previewImage: imagedetails.previewImage
    property alias imagefillmode: imagedetails.imagefillmode
    property alias prodtextfield: prodtextdetails.prodtextfield
    property alias barcodefield: barcodedetails.barcodefield
    property alias video: videodetails.video
    property alias videoThumb: videodetails.videoThumb
    property alias relatedmatchmodel: relatedmatchpopup.relatedmatchmodel
    property alias zonesDropDown: zonedetails.zonesDropDown

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    product_id: appsettings.template_product_id

    function refresh() {}

    // The active zone's map, or null.
    function activeMap() {
        var list = templatebuildermodel.zones
        var i = templatebuildermodel.activeZone
        return (i >= 0 && i < list.length) ? list[i] : null
    }
    function boardItem() { return interfaceBoard.children[templatebuildermodel.activeZone] || null }
    function smallItem() { return previewRect.children[templatebuildermodel.activeZone] || null }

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
        var list = templatebuildermodel.zones
        for (var i = 0; i < list.length; ++i) {
            var z = list[i]
            console.log("templatebuildermodel.zones: " + JSON.stringify(z))
            var file = Rules.zoneComponents[z.type] || "LabelZoneOther.qml"
            var pastel = Rules.coloursArray[i % 8]
            var fill = z.type === "rectangle" ? z.colour : pastel
            var geometry = {}
            var keys = ["x", "y", "width", "height"]
            for (var k = 0; k < keys.length; ++k)
                if (z[keys[k]] !== undefined && z[keys[k]] !== null && z[keys[k]] !== "")
                    geometry[keys[k]] = Number(z[keys[k]])
            var boardProps = { color: fill || pastel }
            var smallProps = { color: pastel }
            for (var g in geometry) {
                boardProps[g] = geometry[g]
                smallProps[g] = geometry[g]
            }
            var item = componentFor(file).createObject(interfaceBoard, boardProps)
            var small = componentFor("StyledRectangle.qml").createObject(previewRect, smallProps)
            if (!item)
                continue
            if (file === "LabelZoneOther.qml")
                item.typename = String(z.type)
            copyKeys(z, item, small)
        }
    }

    function copyKeys(z, item, small) {
        var t = z.type
        if (t === "image") {
            item.source = z.source === undefined ? "" : z.source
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
        } else if (t === "productlist" || t === "filteredproducts" || t === "customproducts") {
            if (isSet(z.listlayout)) item.listlayout = z.listlayout
            if (isSet(z.items)) item.items = z.items
            if (isSet(z.spacing)) item.spacing = parseInt(z.spacing, 10)
            if (isSet(z.columns)) item.columns = parseInt(z.columns, 10)
            if (isSet(z.rows)) item.rows = parseInt(z.rows, 10)
        } else if (t === "barcode") {
            item.upsidedown = isSet(z.upsidedown) ? z.upsidedown : false
        }
    }

    function popTo(objectName) {
        var page = stackView.find(function(item) { return item.objectName === objectName })
        Qt.inputMethod.hide()
        stackView.pop(page)
        if (stackView.currentItem && typeof stackView.currentItem.refresh === "function")
            stackView.currentItem.refresh()
    }

    onZonesChanged: {
        redrawPreviews()
        resetTitles()
    }

    onActiveZoneChanged: {
        console.log("onActiveZoneChanged called: " + activeZone)
        var n = previewRect.children.length
        console.log("previewRect.children.length currently: " + n)
        var list = templatebuildermodel.zones
        for (var i = 0; i < n; ++i) {
            var z = list[i] || {}
            console.log("checking: " + i)
            console.log("zone type: " + z.type)
            if (i == activeZone) {
                console.log("zone type: " + z.type)
                previewRect.children[i].border.color = "orange"
                previewRect.children[i].border.width = 20
                if (z.type === "image") {
                    previewImage.source = Pictures.address(z.source === undefined ? "" : z.source)
                    imagefillmode.currentIndex = Rules.fillModeIndex(z.fillMode)
                } else if (z.type === "video") {
                    video.stop()
                    video.source = z.source === undefined ? "" : z.source
                    videoThumb.source = z.thumbnail === undefined ? "" : z.thumbnail
                } else if (z.type === "prodtext") {
                    var found = prodtextfield.model.indexOf(String(z.field))
                    console.log("changing prodtextfield dropdown value: " + z.field)
                    console.log("changing prodtextfield dropdown indexOf: " + found)
                    prodtextfield.currentIndex = found
                } else if (z.type === "productlist") {
                    if (z.listtype === "Related Products")
                        relatedmatchpopup.load(z.matchfilter)
                } else if (z.type === "barcode") {
                    var at = ["gtin", "sku", "title"].indexOf(z.field)
                    console.log("changing barcodefield dropdown value: " + z.field)
                    console.log("changing barcodefield dropdown indexOf: " + at)
                    barcodefield.currentIndex = at
                }
            } else {
                previewRect.children[i].border.width = 0
            }
        }
        zonesDropDown.currentIndex = -1
        zonesDropDown.currentIndex = activeZone
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        popTo("PageLabelsHome")
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    // A label given at creation is loaded before the panels listen to the
    // model, so its zones are drawn and chosen again once the page is built.
    Component.onCompleted: {
        setuplabelpopup.start()
        if (templatebuildermodel.zones.length > 0) {
            redrawPreviews()
            resetTitles()
        }
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: barrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: barrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: templatebuildermodel.popTo("PageHomeScreen")
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Label Builder"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "titletext"; text: templatebuildermodel.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "editsettingsbutton"
                text: "Edit Settings"
                onClicked: setuplabelpopup.visible = true
            }
            Button {
                objectName: "addzonebutton"
                text: "Add Zone"
                onClicked: {
                    addzonepopup.title = ""
                    addzonepopup.visible = true
                }
            }
            Button {
                objectName: "savebutton"
                text: "Save and Close"
                onClicked: {
                    loading.message = "Saving"
                    templatebuildermodel.save()
                }
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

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
            Layout.minimumWidth: 200
            color: "white"
            ScrollView {
                anchors.fill: parent
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
                Column {
                    id: zonecolumn
                    x: spacing
                    spacing: 10
                    Item { width: 1; height: 1 }
                    LabelPanelZoneDetails { id: zonedetails; objectName: "zonedetails"; width: zonecolumnarea.width - 30 }
                    LabelPanelImage { id: imagedetails; objectName: "imagedetails"; width: zonedetails.width; visible: validZone("image")
                                      onSizeUnreadable: alert.message = message }
                    LabelPanelText { id: textdetails; objectName: "textdetails"; width: zonedetails.width; visible: validZone("text") }
                    LabelPanelProdtext { id: prodtextdetails; objectName: "prodtextdetails"; width: zonedetails.width; visible: validZone("prodtext") }
                    LabelPanelTextStyle { id: generaltextdetails; objectName: "generaltextdetails"; width: zonedetails.width; visible: validZone(["text", "prodtext"]) }
                    LabelPanelVideo { id: videodetails; objectName: "videodetails"; width: zonedetails.width; visible: validZone("video") }
                    LabelPanelWebsite { id: websitedetails; objectName: "websitedetails"; width: zonedetails.width; visible: validZone("website") }
                    LabelPanelRectangle { id: rectangledetails; objectName: "rectangledetails"; width: zonedetails.width; visible: validZone("rectangle") }
                    LabelPanelRadius { id: radiusdetails; objectName: "radiusdetails"; width: zonedetails.width; visible: validZone(["image", "prodimage", "rectangle"]) }
                    LabelPanelProductList { id: productlistdetails; objectName: "productlistdetails"; width: zonedetails.width; visible: validZone("productlist") }
                    LabelPanelBarcode { id: barcodedetails; objectName: "barcodedetails"; width: zonedetails.width; visible: validZone("barcode") }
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
            clip: true

            Item {
                id: boardholder
                anchors.fill: parent
                anchors.margins: 50
                Item {
                    id: availablearea
                    anchors.fill: parent
                }
                Image {
                    id: ibback
                    objectName: "ibback"
                    property int layoutwidth: templatebuildermodel.resolutionWidth
                    property int layoutheight: templatebuildermodel.resolutionHeight
                    property real scaleRatio: (layoutwidth > 0 && layoutheight > 0)
                                              ? Rules.scaleRatio(availablearea.width, availablearea.height, layoutwidth, layoutheight) : 0
                    readonly property string picture: Rules.backgroundFor(layoutwidth)
                    anchors.centerIn: availablearea
                    width: layoutwidth * scaleRatio
                    height: layoutheight * scaleRatio
                    source: picture !== "" ? picture : "qrc:/images/transparentback.png"
                    fillMode: picture !== "" ? Image.PreserveAspectFit : Image.Tile
                }
                Rectangle {
                    anchors.fill: ibback
                    color: "transparent"
                    border.color: "gray"
                    border.width: 2
                }
                Item {
                    id: interfaceBoard
                    objectName: "interfaceBoard"
                    width: ibback.layoutwidth
                    height: ibback.layoutheight
                    anchors.centerIn: ibback
                    scale: ibback.scaleRatio
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                spacing: 20
                Text {
                    objectName: "resolutiontext"
                    text: "label Resolution: " + ibback.layoutwidth + " x " + ibback.layoutheight
                }
                Text {
                    objectName: "scaletext"
                    text: "Scale Factor: " + Rules.scaleText(ibback.scaleRatio)
                }
                // zones the printer would drop or cut, as the board shows them
                Text {
                    objectName: "outsidewarning"
                    color: "red"
                    visible: text !== ""
                    text: {
                        var items = interfaceBoard.children
                        var list = templatebuildermodel.zones
                        var zones = []
                        for (var i = 0; i < items.length && i < list.length; ++i)
                            zones.push({ type: list[i].type, title: templatebuildermodel.titlesArray[i] || list[i].title,
                                         x: items[i].x, y: items[i].y, width: items[i].width, height: items[i].height })
                        return Rules.outsideMessage(Rules.zonesOutside(zones, ibback.layoutwidth, ibback.layoutheight))
                    }
                }
            }
        }
    }

    LabelMatchPopup { id: relatedmatchpopup; objectName: "relatedmatchpopup" }
    LabelListFilterPopup { id: listfilterpopup; objectName: "listfilterpopup" }
    LabelCustomListPopup { id: listcustompopup; objectName: "listcustompopup" }
    LabelSelectPopup { id: labelselectpopup; objectName: "labelselectpopup" }
    LabelAddZonePopup { id: addzonepopup; objectName: "addzonepopup" }
    LabelSetupPopup { id: setuplabelpopup; objectName: "setuplabelpopup" }

    ColorDialog {
        id: colorDialog
        property string colourPreviewTarget: "colour"
        property var colourPreviewBox: null
        property var colourPreviewText: null
        title: "Please choose a colour"
        showAlphaChannel: true
        visible: false
        onAccepted: templatebuildermodel.colourChosen(color)
        onRejected: console.log("Canceled")
    }

    // Writes the chosen colour and shows the stored text form of it.
    function colourChosen(chosen) {
        console.log("You chose: " + chosen)
        var key = colorDialog.colourPreviewTarget
        templatebuildermodel.updateZoneValue(activeZone, key, chosen)
        var z = activeMap()
        if (!z)
            return
        var stored = z[key]
        if (colorDialog.colourPreviewBox)
            colorDialog.colourPreviewBox.color = stored
        if (colorDialog.colourPreviewText)
            colorDialog.colourPreviewText.text = stored
        var item = boardItem()
        if (item) {
            if (key === "borderColour")
                item.borderColour = stored
            else
                item.colour = stored
        }
    }

    function imageChosen(url) {
        console.log("You chose: " + url)
        templatebuildermodel.updateZoneValue(activeZone, "source", String(url))
        var item = boardItem()
        if (item)
            item.source = url
        previewImage.source = Pictures.address(String(url))
    }

    function videoChosen(url) {
        console.log("You chose: " + url)
        video.stop()
        templatebuildermodel.pendingvideo = String(url)
        var z = activeMap()
        if (z && z.type === "video")
            video.source = z.source
    }

    FileDialog {
        id: newimagedialog
        title: "Please choose a file"
        nameFilters: ["Image File (*.png *.jpg)"]
        selectMultiple: false
        visible: false
        onAccepted: templatebuildermodel.imageChosen(fileUrl)
    }

    FileDialog {
        id: fileDialogvideo
        title: "Please choose a file"
        nameFilters: ["Video File (*.mp4)"]
        selectMultiple: false
        visible: false
        onAccepted: templatebuildermodel.videoChosen(fileUrl)
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        question: "Are you sure you wish to delete this label?"
        onConfirmed: templatebuildermodel.trash()
    }

    Window {
        id: previewwindow
        width: 1280
        height: 720
        visible: false
    }
}
