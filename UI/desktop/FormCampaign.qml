import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."

// Creates, edits and copies one display campaign: title and dates, override,
// template and customised content, store scope and product filter.
CampaignModel {
    id: campaignmodel
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    property string pagetitle: campaign_id === 0 ? "New Campaign" : "Modify Campaign"
    readonly property bool maywrite: appsettings.secureAccess("permissions/campaigns", "write")
    readonly property var miniature: [["clickToCloseEnabled", false], ["timeoutEnabled", false]]

    function setLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function close() {
        if (typeof stackView !== "undefined")
            stackView.cleanPop()
    }

    function saveCampaign() {
        if (!maywrite) {
            alert.message = "You do not have permission to change campaigns"
            return
        }
        setLoading("Saving campaign and uploading content")
        campaignmodel.save()
    }

    function confirmCancel() {
        if (!maywrite) {
            confirmdelete.visible = false
            alert.message = "You do not have permission to change campaigns"
            return
        }
        setLoading("Cancelling")
        campaignmodel.cancel()
    }

    function chooseTemplate(row) {
        if (row < 0)
            return
        campaignmodel.template_id = templatesmodel.getTemplateID(row)
        previewimage.clear()
        templatetext.text = campaignmodel.templatemodel.title
        templateselect.visible = false
        previewimage.content = previewimage.make(templatesmodel.getTemplate(campaignmodel.template_id),
                                                 "generatedTemplate", miniature)
    }

    function showPreview() {
        previewwindow.showContent(templatebuildermodel.qml)
    }

    function previewProduct(row) {
        if (row < 0)
            return
        templatebuildermodel.product_id = productsmodel.get(row).product_id
        showPreview()
    }

    onSaveSuccessful: {
        setLoading("Performing Sync")
        appsettings.postMessage("sync")
        close()
    }
    onSaveFailed: {
        setLoading("")
        confirmdelete.visible = false
        alert.message = message
    }
    onUploadProgress: {
        if (typeof loading === "undefined")
            return
        // the total first: the bar holds the progress within it
        loading.uploadtotal = Number((bytesTotal / 1048576).toFixed(2))
        loading.uploadprogress = Number((bytesSent / 1048576).toFixed(2))
    }

    onFilterChanged: if (productfiltermodel.json !== filter) productfiltermodel.json = filter
    Component.onCompleted: previewimage.show(campaignmodel.getTemplate(), "generatedTemplate", miniature)

    ProductFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        // Kept equal to the campaign's filter both ways (handlers, not a
        // binding: the filter writes its own text back when it parses).
        Component.onCompleted: json = campaignmodel.filter
        onJsonChanged: if (campaignmodel.filter !== json) campaignmodel.filter = json
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            productsmodel.filtermap = filtermap
        }
    }
    TemplatesModel {
        id: templatesmodel
        campaigntemplates: true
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
        z: 5
        Row {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Row {
                id: path
                objectName: "path"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Campaign Manager"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: campaignmodel.title; color: Style.primaryTextColor; visible: campaignmodel.campaign_id !== 0 }
                Text { text: ">"; color: Style.primaryTextColor; visible: campaignmodel.campaign_id !== 0 }
                Text {
                    objectName: "pathpage"
                    text: campaignmodel.campaign_id !== 0 ? "Edit Campaign" : "New Campaign"
                    color: Style.primaryTextColor
                }
            }
            Item {
                height: 1
                width: Math.max(0, trailrow.width - x - buttons.width - trailrow.spacing)
            }
            Row {
                id: buttons
                spacing: 5
                Button {
                    objectName: "cancelcampaign"
                    text: "Cancel Campaign"
                    visible: campaignmodel.campaign_id !== 0 && campaignmodel.maywrite
                    onClicked: confirmdelete.visible = true
                }
                Button {
                    objectName: "previewbutton"
                    text: "Preview"
                    onClicked: campaignmodel.showPreview()
                }
                Button {
                    objectName: "savebutton"
                    text: "Save"
                    visible: campaignmodel.maywrite
                    onClicked: campaignmodel.saveCampaign()
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: campaignmodel.close()
                }
            }
        }
    }

    Item {
        id: formfields
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        readonly property real panelwidth: (width - 30) / 2

        ScrollView {
            anchors.fill: parent
            horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
            Row {
                spacing: 10
                Column {
                    spacing: 10
                    DelegateCampaignPanel {
                        width: formfields.panelwidth
                        heading: "1. Select Title and Date Range"
                        GridLayout {
                            width: parent.width
                            columns: 2
                            columnSpacing: 10
                            rowSpacing: 10
                            Text { text: "Title:" }
                            TextField {
                                id: titlefield
                                objectName: "titlefield"
                                Layout.fillWidth: true
                                text: campaignmodel.title
                                onTextChanged: campaignmodel.title = text
                            }
                            Text { text: "Start Date:" }
                            Row {
                                spacing: 10
                                Button {
                                    objectName: "startbutton"
                                    text: campaignmodel.campaign_start.toLocaleDateString()
                                    visible: !campaignmodel.no_start_date
                                }
                                CheckBox {
                                    id: nostart
                                    objectName: "nostartdate"
                                    text: "No Start Date"
                                    checked: campaignmodel.no_start_date
                                    onCheckedChanged: {
                                        console.log("campaign no_start_date checked changed:" + checked)
                                        console.log(checked ? "no_start_date checked so clear date?"
                                                            : "no_start_date not checked if no date, set one?")
                                        console.log("campaignmodel.campaign_start:" + campaignmodel.campaign_start)
                                        campaignmodel.no_start_date = checked
                                        if (!isNaN(campaignmodel.campaign_start.getTime()))
                                            calstart.selectedDate = campaignmodel.campaign_start
                                    }
                                }
                            }
                            Text { text: "End Date:" }
                            Row {
                                spacing: 10
                                Button {
                                    objectName: "endbutton"
                                    text: campaignmodel.campaign_end.toLocaleDateString()
                                    visible: !campaignmodel.no_end_date
                                }
                                CheckBox {
                                    id: noend
                                    objectName: "noenddate"
                                    text: "No End Date"
                                    checked: campaignmodel.no_end_date
                                    onCheckedChanged: {
                                        campaignmodel.no_end_date = checked
                                        if (!isNaN(campaignmodel.campaign_start.getTime()))
                                            calstart.selectedDate = campaignmodel.campaign_start
                                    }
                                }
                            }
                            Row {
                                id: dateoptions
                                objectName: "dateoptions"
                                Layout.columnSpan: 2
                                Layout.fillWidth: true
                                visible: !(campaignmodel.no_start_date && campaignmodel.no_end_date)
                                spacing: 10
                                DelegateCampaignCalendar {
                                    id: calstart
                                    objectName: "calstart"
                                    width: (formfields.panelwidth - 30) / 2
                                    campaign: campaignmodel
                                    startcalendar: true
                                }
                                DelegateCampaignCalendar {
                                    id: calend
                                    objectName: "calend"
                                    width: (formfields.panelwidth - 30) / 2
                                    campaign: campaignmodel
                                    startcalendar: false
                                }
                            }
                            Text {
                                // wraps, so the date row and the title keep the panel's width
                                text: "Override existing product content:"
                                wrapMode: Text.WordWrap
                                Layout.maximumWidth: 160
                            }
                            Row {
                                spacing: 10
                                ExclusiveGroup { id: product_override }
                                RadioButton {
                                    objectName: "overrideyes"
                                    text: "Yes"
                                    exclusiveGroup: product_override
                                    checked: campaignmodel.product_override
                                    onCheckedChanged: if (checked) campaignmodel.product_override = true
                                }
                                RadioButton {
                                    objectName: "overrideno"
                                    text: "No"
                                    exclusiveGroup: product_override
                                    checked: !campaignmodel.product_override
                                    onCheckedChanged: if (checked) campaignmodel.product_override = false
                                }
                            }
                        }
                    }
                    DelegateCampaignPanel {
                        width: formfields.panelwidth
                        heading: "2. Select Template and Content"
                        Column {
                            id: templategrid
                            width: parent.width
                            spacing: 10
                            Row {
                                width: parent.width
                                spacing: 10
                                Text {
                                    id: templatelabel
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Template:"
                                }
                                StyledRectangle {
                                    id: templatebox
                                    objectName: "templatebox"
                                    color: Style.primaryColor
                                    radius: 5
                                    height: templatetext.height + 20
                                    width: parent.width - templatelabel.width - (customise.visible ? customise.width + 10 : 0) - 10
                                    Text {
                                        id: templatetext
                                        objectName: "templatetext"
                                        anchors.centerIn: parent
                                        color: Style.primaryTextColor
                                        text: campaignmodel.template_id === 0 ? "No Template Selected"
                                            : (campaignmodel.json !== "" ? "Custom" : campaignmodel.templatemodel.title)
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: templateselect.visible = true
                                    }
                                }
                                Button {
                                    id: customise
                                    objectName: "customise"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Customise"
                                    visible: campaignmodel.template_id !== 0
                                    onClicked: templateeditorpopup.visible = true
                                }
                            }
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 480
                                height: 270
                                DelegateCampaignPreview {
                                    id: previewimage
                                    objectName: "previewimage"
                                    anchors.fill: parent
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: campaignmodel.showPreview()
                                }
                            }
                        }
                    }
                }
                Column {
                    spacing: 10
                    DelegateCampaignPanel {
                        width: formfields.panelwidth
                        heading: "3. Select Location"
                        Column {
                            width: parent.width
                            spacing: 10
                            ElementStoreGroupTreeSelect {
                                id: storetree
                                objectName: "storetree"
                                width: parent.width
                                height: 300
                                location: productfiltermodel.location
                                onLocationChanged: {
                                    console.log("store tree location changed: " + location)
                                    productfiltermodel.location = location
                                }
                            }
                            Button {
                                objectName: "addstoregroup"
                                text: "Add Additional Custom Store Group"
                                onClicked: customgroupform.visible = true
                            }
                        }
                    }
                    DelegateCampaignPanel {
                        width: formfields.panelwidth
                        heading: "4. Select Filter"
                        Column {
                            id: filtercol
                            width: parent.width
                            spacing: 5
                            ElementProductFilter {
                                id: productfilter
                                objectName: "productfilter"
                                width: filtercol.width
                                showproductsbutton: true
                                model: productfiltermodel
                                onShowProducts: filteredproducts.visible = true
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: templateselect
        objectName: "templateselect"
        anchors.fill: formfields
        z: 11
        visible: false
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea {
            anchors.fill: parent
            onClicked: templateselect.visible = false
        }
        TableView {
            id: pagetable
            objectName: "templatetable"
            anchors.fill: parent
            anchors.margins: 40
            model: templatesmodel
            onActivated: campaignmodel.chooseTemplate(row)
            rowDelegate: Rectangle {
                height: pagetable.width * 0.2 / 16 * 9
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                Behavior on height { NumberAnimation {} }
            }
            TableViewColumn {
                title: "Preview"
                role: "template_id"
                width: pagetable.width * 0.2
                delegate: DelegateCampaignPreview {
                    id: templatecell
                    objectName: "templatepreview"
                    anchors.fill: parent
                    anchors.margins: 2
                    property int template_id: styleData.value ? styleData.value : 0
                    property int shownid: -1
                    function build() {
                        if (shownid === template_id)
                            return
                        shownid = template_id
                        console.log("onTemplate_idChanged called: " + template_id)
                        clear()
                        if (template_id === 0)
                            return
                        show(templatesmodel.getTemplate(template_id), "dynamicSnippet1",
                             [["product_id", appsettings.template_product_id],
                              ["clickToCloseEnabled", false], ["timeoutEnabled", false]])
                    }
                    onTemplate_idChanged: build()
                    Component.onCompleted: build()
                }
            }
            TableViewColumn {
                title: "Template"
                role: "title"
                width: pagetable.width * 0.7
            }
        }
    }

    DelegateCampaignOverlay {
        id: templateeditorpopup
        objectName: "templateeditorpopup"
        ElementTemplateBuilder {
            id: templatebuildermodel
            objectName: "templatebuilder"
            anchors.fill: parent
            product_id: productfiltermodel.matchingproduct_id !== 0 ? productfiltermodel.matchingproduct_id
                                                                    : appsettings.template_product_id
            template_id: campaignmodel.template_id
            visible: campaignmodel.template_id !== 0
            showCancel: true
            // The campaign's own content goes in after its template.
            Component.onCompleted: json = Qt.binding(function() { return campaignmodel.json })
            onCancelled: templateeditorpopup.visible = false
            onContentjsonChanged: {
                if (campaignmodel.json !== contentjson)
                    templatetext.text = "Custom"
                campaignmodel.json = contentjson
                previewimage.clear()
                templateeditorpopup.visible = false
                previewimage.content = previewimage.make(campaignmodel.getTemplate(), "dynamicSnippet1",
                                                         campaignmodel.miniature)
            }
        }
    }

    DelegateCampaignOverlay {
        id: customgroupform
        objectName: "customgroupform"
        FormStoreGroup {
            anchors.fill: parent
            modal: true
            onSaveSuccessful: storetree.refresh()
            onCloseModal: customgroupform.visible = false
        }
    }

    DelegateCampaignOverlay {
        id: filteredproducts
        objectName: "filteredproducts"
        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 5
            Item {
                width: parent.width
                height: closeproducts.height
                Button {
                    id: closeproducts
                    objectName: "closeproducts"
                    anchors.right: parent.right
                    text: "Close"
                    onClicked: filteredproducts.visible = false
                }
            }
            DelegateCampaignProducts {
                id: producttable
                objectName: "producttable"
                width: parent.width
                height: parent.height - closeproducts.height - parent.spacing
                model: productsmodel
                onActivated: campaignmodel.previewProduct(row)
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 20
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        z: 20
        question: "Are you sure you wish to cancel this campaign?"
        onConfirmed: campaignmodel.confirmCancel()
        onCancelled: confirmdelete.visible = false
    }

    PageCampaignPreviewWindow {
        id: previewwindow
    }
}
