import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Window 2.2
import jbQuick.Charts 1.0
import com.merovant.ravel 1.0
import "."

// One display campaign: dates, scope, filter, audit data, template and live
// miniature, the products its filter selects and four charts over its
// filter, scope and dates; edit, copy, disable or delete it.
CampaignModel {
    id: campaignmodel
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    property string pagetitle: "Campaign Details"
    readonly property bool maywrite: appsettings.secureAccess("permissions/campaigns", "write")
    // A chart request that came while a chart table was computing.
    property bool reportpending: false
    readonly property var charts: [reportmodel.productinteractionschart, reportmodel.interactionschart,
                                   reportmodel.durationchart, reportmodel.saleschart]

    function isCurrent() {
        return typeof stackView !== "undefined" && stackView.currentItem
                && stackView.currentItem.objectName === "PageCampaignDetails"
    }

    function setLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function openForm(properties) {
        if (!maywrite) {
            alert.message = "You do not have permission to change campaigns"
            return
        }
        properties.objectName = "FormCampaign"
        stackView.push({ item: Qt.resolvedUrl("FormCampaign.qml"), properties: properties })
    }

    function confirmStatus() {
        if (!maywrite) {
            confirmdelete.visible = false
            alert.message = "You do not have permission to change campaigns"
            return
        }
        setLoading("Cancelling")
        campaignmodel.cancel()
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

    function chartsLoading() {
        for (var i = 0; i < charts.length; ++i)
            if (charts[i] && charts[i].loading)
                return true
        return false
    }

    // Gives the report model's own main filter the campaign's criteria,
    // store scope and dates, then asks once for the figures (again when
    // the chart tables are still busy with an earlier request).
    function applyReport() {
        var f1 = reportmodel.filter1
        var f2 = reportmodel.filter2
        if (!f1)
            return
        f1.manualupdatesignal = true
        if (f2)
            f2.manualupdatesignal = true
        // The campaign's own dates: a campaign over every product at every
        // location is still a selection the charts compute.
        f1.synceddates = false
        f1.json = campaignfiltermodel.json
        var start = campaignmodel.no_start_date ? campaignmodel.created : campaignmodel.campaign_start
        if (start && !isNaN(start.getTime()))
            f1.rangestart = start
        if (!campaignmodel.no_end_date && !isNaN(campaignmodel.campaign_end.getTime()))
            f1.rangeend = campaignmodel.campaign_end
        else
            f1.rangeend = new Date()
        requestReport()
    }

    function requestReport() {
        if (chartsLoading()) {
            reportpending = true
            return
        }
        reportpending = false
        reportmodel.filter1.emitUpdateSignal()
    }

    onSaveSuccessful: {
        console.log("CampaignModel onSaveSuccessful called")
        if (!isCurrent())
            return
        setLoading("Performing Sync")
        appsettings.postMessage("sync")
    }
    onSaveFailed: {
        setLoading("")
        confirmdelete.visible = false
        alert.message = message
    }
    onCampaign_startChanged: applyTimer.restart()
    onCampaign_endChanged: applyTimer.restart()
    onNo_start_dateChanged: applyTimer.restart()
    onNo_end_dateChanged: applyTimer.restart()
    onCreatedChanged: applyTimer.restart()

    onFilterChanged: if (campaignfiltermodel.json !== filter) campaignfiltermodel.json = filter
    Component.onCompleted: {
        previewimage.show(campaignmodel.getTemplate(), "generatedTemplate",
                          [["clickToCloseEnabled", false], ["timeoutEnabled", false]])
        applyReport()
    }

    Timer {
        id: applyTimer
        interval: 0
        onTriggered: campaignmodel.applyReport()
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (campaignmodel.isCurrent())
                stackView.cleanPop()
        }
    }

    Repeater {
        model: campaignmodel.charts
        Item {
            Connections {
                target: modelData
                function onLoadingChanged() {
                    if (campaignmodel.reportpending && !campaignmodel.chartsLoading())
                        campaignmodel.requestReport()
                }
            }
        }
    }

    ProductsModel {
        id: productsmodel
    }
    ProductFilterModel {
        id: campaignfiltermodel
        objectName: "campaignfiltermodel"
        // Kept equal to the campaign's filter both ways (handlers, not a
        // binding: the filter writes its own text back when it parses).
        Component.onCompleted: json = campaignmodel.filter
        onJsonChanged: {
            if (campaignmodel.filter !== json)
                campaignmodel.filter = json
            applyTimer.restart()
        }
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            productsmodel.filtermap = filtermap
            reportmodel.update()
        }
    }
    ReportGeneratorModel {
        id: reportmodel
        objectName: "reportmodel"
    }
    TemplateBuilderModel {
        id: templatebuildermodel
        objectName: "templatebuildermodel"
        visible: false
        product_id: campaignfiltermodel.matchingproduct_id !== 0 ? campaignfiltermodel.matchingproduct_id
                                                                 : appsettings.template_product_id
        template_id: campaignmodel.template_id
        Component.onCompleted: json = Qt.binding(function() { return campaignmodel.json })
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
            Text { anchors.verticalCenter: parent.verticalCenter; text: ">"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: campaignmodel.title; color: Style.primaryTextColor }
            Item {
                height: 1
                width: Math.max(0, trailrow.width - x - buttons.width - trailrow.spacing)
            }
            Row {
                id: buttons
                spacing: 5
                Button {
                    objectName: "copybutton"
                    text: "Create A New Copy"
                    visible: campaignmodel.maywrite
                    onClicked: campaignmodel.openForm({ duplicatecampaign: campaignmodel.campaign_id })
                }
                Button {
                    objectName: "statusbutton"
                    text: campaignmodel.status === 0 ? "Disable Campaign" : "Delete Campaign"
                    visible: campaignmodel.campaign_id !== 0 && campaignmodel.maywrite
                    onClicked: confirmdelete.visible = true
                }
                Button {
                    objectName: "editbutton"
                    text: "Edit Campaign"
                    visible: campaignmodel.campaign_id !== 0 && campaignmodel.maywrite
                    onClicked: campaignmodel.openForm({ campaign_id: campaignmodel.campaign_id })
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
        anchors.bottom: parent.bottom
        anchors.margins: 10
        Column {
            anchors.fill: parent
            spacing: 10
            Row {
                id: toprow
                width: parent.width
                spacing: 10
                Column {
                    width: toprow.width - 345 - toprow.spacing
                    FieldContent {
                        objectName: "daterange"
                        width: parent.width
                        fieldname: "Date Range"
                        fieldvalue: campaignmodel.campaign_start_label + " - " + campaignmodel.campaign_end_label
                    }
                    FieldContent {
                        objectName: "locations"
                        width: parent.width
                        fieldname: "Locations"
                        fieldvalue: campaignfiltermodel.locationtitle
                    }
                    FieldContent {
                        objectName: "filters"
                        width: parent.width
                        fieldname: "Filters"
                        fieldvalue: campaignfiltermodel.buttontitle
                    }
                    FieldContent {
                        width: parent.width
                        fieldname: "Created"
                        fieldvalue: Qt.formatDateTime(campaignmodel.created)
                    }
                    FieldContent {
                        width: parent.width
                        fieldname: "Created By"
                        fieldvalue: campaignmodel.createdby
                    }
                    FieldContent {
                        width: parent.width
                        fieldname: "Last Updated"
                        fieldvalue: Qt.formatDateTime(campaignmodel.modified)
                    }
                    FieldContent {
                        width: parent.width
                        fieldname: "Last Updated By"
                        fieldvalue: campaignmodel.modifiedby
                    }
                }
                Column {
                    width: 345
                    FieldContent {
                        objectName: "templatefield"
                        width: parent.width
                        fieldname: "Template"
                        fieldvalue: campaignmodel.templatemodel.title
                    }
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 345
                        height: 194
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
            TabView {
                id: tabs
                objectName: "detailtabs"
                width: parent.width
                height: parent.height - toprow.height - parent.spacing
                Tab {
                    title: "Associated Products"
                    DelegateCampaignTab {
                        text: "Double click on a product in the list to see a preview of the template for that product"
                        DelegateCampaignProducts {
                            id: producttable
                            objectName: "producttable"
                            anchors.fill: parent
                            model: productsmodel
                            onActivated: campaignmodel.previewProduct(row)
                        }
                    }
                }
                Tab {
                    title: "Interactions"
                    DelegateCampaignTab {
                        text: "Interactions of filtered products during campaign"
                        Chart {
                            objectName: "interactionschart"
                            anchors.fill: parent
                            chartType: Charts.ChartType.LINE
                            chartAnimated: true
                            chartAnimationEasing: Easing.Linear
                            chartAnimationDuration: 2000
                            chartData: reportmodel.productinteractionschart.chartdata
                        }
                    }
                }
                Tab {
                    title: "Interaction Sessions"
                    DelegateCampaignTab {
                        text: "Interaction Sessions of filtered products during campaign"
                        Chart {
                            objectName: "sessionschart"
                            anchors.fill: parent
                            chartType: Charts.ChartType.LINE
                            chartAnimated: true
                            chartAnimationEasing: Easing.Linear
                            chartAnimationDuration: 2000
                            chartData: reportmodel.interactionschart.chartdata
                        }
                    }
                }
                Tab {
                    title: "Session Duration"
                    DelegateCampaignTab {
                        text: "Interaction duraction of filtered products during campaign"
                        Chart {
                            objectName: "durationchart"
                            anchors.fill: parent
                            chartType: Charts.ChartType.LINE
                            chartAnimated: true
                            chartAnimationEasing: Easing.Linear
                            chartAnimationDuration: 2000
                            chartData: reportmodel.durationchart.chartdata
                        }
                    }
                }
                Tab {
                    title: "Sales"
                    DelegateCampaignTab {
                        text: "Sales of filtered products during campaign"
                        Chart {
                            objectName: "saleschart"
                            anchors.fill: parent
                            chartType: Charts.ChartType.LINE
                            chartAnimated: true
                            chartAnimationEasing: Easing.Linear
                            chartAnimationDuration: 2000
                            chartData: reportmodel.saleschart.chartdata
                        }
                    }
                }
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
        question: campaignmodel.status === 0 ? "Are you sure you wish to disable this campaign?"
                                             : "Are you sure you wish to permanently delete this campaign?"
        onConfirmed: campaignmodel.confirmStatus()
        onCancelled: confirmdelete.visible = false
    }

    PageCampaignPreviewWindow {
        id: previewwindow
    }
}
