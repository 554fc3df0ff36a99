import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// The campaign manager: current and future, past and disabled campaigns with
// live miniatures; search, full-size preview, preview product, template list.
Item {
    id: root
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    property int cRow: -1
    // set once the page is laid out
    property bool laidOut: false
    Component.onCompleted: laidOut = true
    readonly property bool maywrite: appsettings.secureAccess("permissions/campaigns", "write")
    readonly property bool maytemplates: appsettings.secureAccess("permissions/templates", "write")

    function refresh() {
        console.log("root refresh called")
        campaignsmodel.refresh()
        // A campaign disabled or deleted meanwhile moves between the lists.
        pastcampaignsmodel.refresh()
        if (tabbedcontent.currentIndex === 0 && currenttab.item && currenttab.item.item) {
            var table = currenttab.item.item
            console.log("item refresh called")
            table.model = {}
            console.log("currentcampaigns empty")
            table.model = campaignsmodel
            table.currentRow = -1
            root.cRow = -1
            console.log("item refresh ended")
        }
        console.log("root refresh ended")
    }

    function openDetails(model, row) {
        if (row < 0)
            return
        stackView.push({ item: Qt.resolvedUrl("PageCampaignDetails.qml"),
                         properties: { campaign_id: model.getCampaignID(row), objectName: "PageCampaignDetails" } })
    }

    function newCampaign() {
        if (!maywrite) {
            console.log("New Campaign refused: no write right for campaigns")
            return
        }
        stackView.push({ item: Qt.resolvedUrl("FormCampaign.qml"),
                         properties: { campaign_id: 0, objectName: "FormCampaign" } })
    }

    function editTemplates() {
        if (!maytemplates) {
            console.log("Edit Template Defaults refused: no write right for templates")
            return
        }
        stackView.push({ item: Qt.resolvedUrl("PageTemplatesHome.qml"), properties: { objectName: "PageTemplatesHome" } })
    }

    function preview() {
        console.log("currentcampaigns.currentRow: " + cRow)
        console.log("campaignsmodel.getCampaignID(currentcampaigns.currentRow): "
                    + (cRow !== -1 ? campaignsmodel.getCampaignID(cRow) : 0))
        if (cRow === -1) {
            previewwindow.show()
            return
        }
        previewwindow.showContent(campaignsmodel.getTemplate(campaignsmodel.getCampaignID(cRow), false))
    }

    function choosePreviewProduct(row) {
        if (row < 0)
            return
        var id = productsmodel.get(row).product_id
        console.log("New preview product: " + id)
        appsettings.template_product_id = id
        previewproductpopup.visible = false
    }

    CampaignsModel {
        id: campaignsmodel
        objectName: "campaignsmodel"
    }
    CampaignsModel {
        id: pastcampaignsmodel
        objectName: "pastcampaignsmodel"
        showCurrent: false
        showPast: true
    }
    ProductsModel {
        id: productsmodel
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        Row {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Home"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: ">"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Campaign Manager"; color: Style.primaryTextColor }
            Item {
                height: 1
                width: Math.max(0, trailrow.width - x - buttons.width - trailrow.spacing)
            }
            Row {
                id: buttons
                spacing: 5
                Button {
                    objectName: "choosepreviewproduct"
                    text: "Choose Preview Product"
                    onClicked: previewproductpopup.visible = true
                }
                Button {
                    objectName: "previewbutton"
                    text: "Preview"
                    visible: root.cRow !== -1
                    onClicked: root.preview()
                }
                Button {
                    objectName: "templatesbutton"
                    text: "Edit Template Defaults"
                    visible: root.maytemplates
                    onClicked: root.editTemplates()
                }
                Button {
                    objectName: "newcampaign"
                    text: "New Campaign"
                    visible: root.maywrite
                    onClicked: root.newCampaign()
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: stackView.cleanPop()
                }
            }
        }
    }

    Item {
        id: formfields
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: searchrow.height + 10
        Row {
            id: searchrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            TextField {
                id: searchbox
                objectName: "searchbox"
                width: searchrow.width - clearsearch.width - searchrow.spacing
                placeholderText: "Find Campaign..."
                onTextChanged: campaignsmodel.search(text)
            }
            Button {
                id: clearsearch
                objectName: "clearsearch"
                text: "Clear"
                onClicked: searchbox.text = ""
            }
        }
    }

    Component {
        id: campaigntable
        TableView {
            id: table
            property var campaigns
            property bool current: false
            anchors.fill: parent
            anchors.margins: 10
            // The model is set once the table and the page are laid out (a
            // row's height follows the table's width): before that every
            // row would fit in view and be built with its miniature.
            property bool completed: false
            Component.onCompleted: {
                completed = true
                attach()
            }
            readonly property bool sized: root.laidOut && completed && width > 0
            onSizedChanged: attach()
            onCampaignsChanged: attach()
            function attach() {
                if (!sized || !campaigns || model === campaigns)
                    return
                model = campaigns
                // no row is selected until the user selects one
                currentRow = -1
            }
            onCurrentRowChanged: if (current) root.cRow = currentRow
            onActivated: root.openDetails(campaigns, row)
            rowDelegate: Rectangle {
                height: table.width * 0.2 / 16 * 9
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                // Rows made before the table has a size start at their first
                // real height; only later changes are animated (an animation
                // from no height makes the view build rows for every height
                // passed through).
                property bool placed: false
                onHeightChanged: if (height > 0) placed = true
                Behavior on height { enabled: placed; NumberAnimation {} }
            }
            TableViewColumn {
                title: "Preview"
                role: "campaign_id"
                width: root.width * 0.2
                delegate: DelegateCampaignPreview {
                    id: previewimage
                    objectName: table.current ? "previewimage" : "pastpreviewimage"
                    anchors.fill: parent
                    anchors.margins: 2
                    property int campaign_id: styleData.value ? styleData.value : 0
                    onCampaign_idChanged: build()
                    Component.onCompleted: build()
                    // a cell without a size yet (the table not laid out) waits for one
                    onWidthChanged: build()
                    property bool built: false
                    function build() {
                        if (width <= 0 || (built && campaign_id === shownid))
                            return
                        built = true
                        shownid = campaign_id
                        console.log("onCampaign_idChanged called: " + campaign_id)
                        clear()
                        if (campaign_id === 0)
                            return
                        show(table.campaigns.getTemplate(campaign_id), "dynamicSnippet1",
                             [["campaign_id", campaign_id], ["clickToCloseEnabled", false], ["timeoutEnabled", false]])
                    }
                    property int shownid: 0
                }
            }
            TableViewColumn {
                title: "Campaign Name"
                role: "title"
                width: root.width * 0.15
            }
            TableViewColumn {
                title: "Start Date"
                role: "campaign_start"
                width: root.width * 0.1
                delegate: DelegateCampaignCell {
                    text: !styleData.value || styleData.value === "0000-00-00 00:00:00" ? "No Start Date"
                        : Qt.formatDateTime(Date.fromLocaleString(Qt.locale("C"), styleData.value, "yyyy-MM-dd HH:mm:ss"), "ddd d MMM yyyy")
                }
            }
            TableViewColumn {
                title: "End Date"
                role: "campaign_end"
                width: root.width * 0.1
                delegate: DelegateCampaignCell {
                    text: !styleData.value || styleData.value === "0000-00-00 00:00:00" ? "No End Date"
                        : Qt.formatDateTime(Date.fromLocaleString(Qt.locale("C"), styleData.value, "yyyy-MM-dd HH:mm:ss"), "ddd d MMM yyyy")
                }
            }
            TableViewColumn {
                title: "Override"
                role: "product_override"
                width: root.width * 0.05
                delegate: DelegateCampaignCell {
                    property bool on: styleData.value === true || styleData.value === 1 || styleData.value === "1"
                    text: on ? "\u2714" : "\u2718"
                    color: on ? "green" : "red"
                    font.pixelSize: 30
                }
            }
            TableViewColumn {
                title: "Locations"
                role: "locations"
                width: root.width * 0.2
                delegate: DelegateCampaignCell { text: styleData.value ? styleData.value : ""; wrapMode: Text.WordWrap }
            }
            TableViewColumn {
                title: "Filter"
                role: "filterstring"
                width: root.width * 0.2
                delegate: DelegateCampaignCell { text: styleData.value ? styleData.value : ""; wrapMode: Text.WordWrap }
            }
        }
    }

    TabView {
        id: tabbedcontent
        objectName: "tabbedcontent"
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        Tab {
            id: currenttab
            title: "Current and Future Campaigns"
            active: true
            Loader {
                anchors.fill: parent
                sourceComponent: campaigntable
                onLoaded: {
                    item.objectName = "currentcampaigns"
                    item.current = true
                    item.campaigns = campaignsmodel
                    // No row is selected until the user selects one.
                    item.currentRow = -1
                    root.cRow = -1
                }
            }
        }
        Tab {
            id: pasttab
            title: "Past And Disabled Campaigns"
            Loader {
                anchors.fill: parent
                sourceComponent: campaigntable
                onLoaded: {
                    item.objectName = "pastcampaigns"
                    item.campaigns = pastcampaignsmodel
                    item.currentRow = -1
                }
            }
        }
    }

    Rectangle {
        id: previewproductpopup
        objectName: "previewproductpopup"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false
        property bool opened: false
        onVisibleChanged: if (visible) opened = true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.ArrowCursor
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 30
            color: "white"
            border.color: "grey"
            border.width: 1
            // the product table is made the first time the popup shows
            Loader {
                anchors.fill: parent
                anchors.margins: 20
                active: previewproductpopup.opened
                sourceComponent: Column {
                    spacing: 5
                    Item {
                        id: firstRow
                        width: parent.width
                        height: prodrow.height + 10
                        Row {
                            id: prodrow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.margins: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5
                            TextField {
                                id: prodsearchbox
                                objectName: "prodsearchbox"
                                width: prodrow.width - searchbutton.width - prodclear.width - scanbutton.width - 3 * prodrow.spacing
                                placeholderText: "Find Product..."
                                onTextChanged: productsmodel.search = text
                                onEditingFinished: productsmodel.performSearch(productsmodel.search)
                            }
                            Button {
                                id: searchbutton
                                objectName: "prodsearch"
                                text: "Search"
                                onClicked: productsmodel.performSearch(productsmodel.search)
                            }
                            Button {
                                id: prodclear
                                objectName: "prodclear"
                                text: "Clear"
                                onClicked: {
                                    prodsearchbox.text = ""
                                    productsmodel.performSearch("")
                                }
                            }
                            Button {
                                id: scanbutton
                                objectName: "prodscan"
                                text: "Scan"
                                onClicked: {
                                    prodsearchbox.text = ""
                                    reader.scan()
                                }
                            }
                        }
                    }
                    TableView {
                        id: pagetable
                        objectName: "producttable"
                        width: parent.width
                        height: parent.height - firstRow.height - cancelrow.height - 2 * parent.spacing
                        model: productsmodel
                        sortIndicatorVisible: true
                        onColumnCountChanged: TableSort.showModelOrder(pagetable, productsmodel)
                        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, productsmodel)
                        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, productsmodel)
                        onActivated: root.choosePreviewProduct(row)
                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }
                        ElementImageColumn { role: "imagesmall" }
                        TableViewColumn { title: "GTIN"; role: "gtin"; width: 100 }
                        TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                        TableViewColumn { title: "Title"; role: "title"; width: 100 }
                        TableViewColumn { title: "Category"; role: "category"; width: 200 }
                        TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                        TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
                        TableViewColumn { title: "Part No."; role: "manufacturer_partno"; width: 100 }
                        TableViewColumn { title: "Primary Colour"; role: "colour1"; width: 100 }
                        TableViewColumn { title: "Secondary Colour"; role: "colour2"; width: 100 }
                        TableViewColumn { title: "Price"; role: "price"; width: 100 }
                        TableViewColumn { title: "Created"; role: "created"; width: 100 }
                    }
                    Item {
                        id: cancelrow
                        width: parent.width
                        height: cancelbutton.height
                        Button {
                            id: cancelbutton
                            objectName: "cancelchooser"
                            anchors.right: parent.right
                            text: "Cancel"
                            onClicked: previewproductpopup.visible = false
                        }
                    }
                }
            }
        }
    }

    PageCampaignPreviewWindow {
        id: previewwindow
    }
}
