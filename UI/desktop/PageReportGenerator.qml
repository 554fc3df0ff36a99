import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// Interaction and sales reports for a main filter and a comparison filter,
// read in six tabs; a campaign's filter can be loaded into the main filter.
// The report model is made only for a user who may read the reports.
Item {
    id: root

    // whether the user may read the reports; set once, when the page opens
    property bool allowed: false

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    // The value cut to its first four characters, not rounded: 66.666 -> "66.6%".
    function percentval(value) {
        return String(value).substring(0, 4) + "%";
    }

    // A campaign's stored start or end as "ddd d MMM yyyy", or `none`.
    function campaignDate(value, none) {
        var text = value === undefined || value === null ? "" : String(value);
        if (text === "" || text === "0000-00-00 00:00:00")
            return none;
        var d = new Date(text.replace(" ", "T"));
        return isNaN(d.getTime()) ? text : Qt.formatDate(d, "ddd d MMM yyyy");
    }

    function refresh() {
        console.log("root refresh called");
    }

    Component.onCompleted: {
        allowed = typeof appsettings !== "undefined" && appsettings.secureAccess("permissions/reports", "read");
        if (!allowed && typeof appsettings !== "undefined") {
            appsettings.posection = "permissions/reports";
            appsettings.polevel = "write";
            if (typeof nopermissionmsg !== "undefined")
                nopermissionmsg.visible = true;
        }
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: trailrow.height + 10
        color: Style.primaryColor
        z: 700
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Report Generator"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "loadcampaignbutton"
                text: "Load Campaign"
                enabled: root.allowed
                onClicked: {
                    reportcontent.item.filterselect.visible = false;
                    reportcontent.item.campaignselect.visible = true;
                }
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Loader {
        id: reportcontent
        objectName: "reportcontent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
        active: root.allowed
        sourceComponent: Item {
            property alias reportmodel: reportmodel
            property alias filterselect: filterselect
            property alias campaignselect: campaignselect
            property alias tabbedcontent: tabbedcontent

            ReportGeneratorModel {
                id: reportmodel
                objectName: "reportmodel"
                // the price the sales tab is set to: "price" or a price group id
                property string pricefield: ""
            }

            Rectangle {
                id: reportfilterarea
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: filterrow.height + 10
                color: "white"
                RowLayout {
                    id: filterrow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 10
                    Button {
                        id: filter1button
                        objectName: "filter1button"
                        text: reportmodel.filter1 ? reportmodel.filter1.buttontitle : ""
                        onClicked: {
                            filterselect.filtermodel = reportmodel.filter1;
                            filterselect.mainfilter = true;
                            filterselect.visible = true;
                        }
                    }
                    Text { text: "Compare to: " }
                    Button {
                        id: filter2button
                        objectName: "filter2button"
                        text: reportmodel.filter2 ? reportmodel.filter2.buttontitle : ""
                        onClicked: {
                            filterselect.filtermodel = reportmodel.filter2;
                            filterselect.mainfilter = false;
                            filterselect.visible = true;
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            TabView {
                id: tabbedcontent
                objectName: "tabbedcontent"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: reportfilterarea.bottom
                anchors.bottom: parent.bottom
                anchors.margins: 10

                Tab {
                    title: "Overview"
                    active: true
                    PageReportGeneratorOverview {}
                }
                Tab {
                    title: "Interaction Sessions"
                    active: true
                    PageReportGeneratorDetail {
                        objectName: "sessionstab"
                        tablemodel: reportmodel.interactions
                        chartmodel: reportmodel.interactionschart
                        totalsprefix: "Interactions Total ("
                        chartprefix: "InteractionChartData_"
                        tableprefix: "InteractionData_"
                    }
                }
                Tab {
                    title: "Product Interactions"
                    active: true
                    PageReportGeneratorDetail {
                        objectName: "interactionstab"
                        tablemodel: reportmodel.productinteractions
                        chartmodel: reportmodel.productinteractionschart
                        totalsprefix: "Interactions Total ("
                        chartprefix: "InteractionChartData_"
                        tableprefix: "InteractionData_"
                    }
                }
                Tab {
                    title: "Interaction Duration"
                    active: true
                    PageReportGeneratorDetail {
                        objectName: "durationtab"
                        tablemodel: reportmodel.duration
                        chartmodel: reportmodel.durationchart
                        totalsprefix: "Duration ("
                        chartprefix: "InteractionChartDuration_"
                        tableprefix: "InteractionDuration_"
                    }
                }
                Tab {
                    title: "Product Sales"
                    active: true
                    PageReportGeneratorDetail {
                        objectName: "salestab"
                        tablemodel: reportmodel.sales
                        chartmodel: reportmodel.saleschart
                        totalsprefix: "Sales Total ("
                        chartprefix: "SalesChartData_"
                        tableprefix: "SalesData_"
                        pricebuttons: true
                    }
                }
                Tab {
                    title: "Stock Age"
                    active: true
                    PageReportGeneratorStockAge {}
                }
            }

            ElementReportFilter {
                id: filterselect
                objectName: "filterselect"
                visible: false
                z: 600
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                matchfilterdates: reportmodel.matchfilterdates
                onMatchfilterdatesChanged: reportmodel.matchfilterdates = matchfilterdates
            }

            Rectangle {
                id: campaignselect
                objectName: "campaignselect"
                visible: false
                z: 400
                anchors.fill: parent
                color: Qt.rgba(1, 1, 1, 0.8)

                MouseArea {
                    anchors.fill: parent
                }

                CampaignsModel {
                    id: campaignsmodel
                }

                Button {
                    objectName: "cancelcampaignbutton"
                    text: "Cancel"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 10
                    onClicked: campaignselect.visible = false
                }

                TableView {
                    id: currentcampaigns
                    objectName: "currentcampaigns"
                    anchors.fill: parent
                    anchors.margins: 44
                    model: CampaignsModel {
                        id: campaignlist
                        objectName: "campaignlist"
                    }

                    readonly property real rowheight: width * 0.2 / 16 * 9

                    function chooseCampaign(row) {
                        var id = campaignlist.getCampaignID(row);
                        console.log("Should load appropriate filters for campaign:" + id);
                        reportmodel.filter1.loadCampaign(id);
                        campaignselect.visible = false;
                    }

                    onActivated: chooseCampaign(row)

                    rowDelegate: Rectangle {
                        height: currentcampaigns.rowheight
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        Behavior on height { NumberAnimation {} }
                    }

                    TableViewColumn {
                        title: "Preview"
                        role: "campaign_id"
                        width: currentcampaigns.width * 0.2
                        delegate: Item {
                            id: previewimage
                            objectName: "previewimage"
                            property int campaign_id: styleData.value ? styleData.value : 0
                            clip: true

                            Item {
                                id: previewholder
                                objectName: "previewholder"
                                anchors.fill: parent
                                anchors.margins: 2
                            }

                            function showCampaign() {
                                console.log("onCampaign_idChanged called: " + campaign_id);
                                var kids = previewholder.children;
                                for (var i = kids.length - 1; i >= 0; --i)
                                    kids[i].destroy();
                                previewholder.children = [];
                                if (campaign_id === 0)
                                    return;
                                var content = ContentCreator.create(campaignsmodel.getTemplate(campaign_id),
                                                                    previewholder, "dynamicSnippet1");
                                if (!content)
                                    return;
                                ContentCreator.setIfDeclared(content, "campaign_id", campaign_id);
                                ContentCreator.setIfDeclared(content, "clickToCloseEnabled", false);
                                ContentCreator.setIfDeclared(content, "timeoutEnabled", false);
                            }

                            onCampaign_idChanged: showCampaign()
                            Component.onCompleted: if (campaign_id !== 0) showCampaign()
                        }
                    }
                    TableViewColumn {
                        title: "Campaign Name"
                        role: "title"
                        width: currentcampaigns.width * 0.15
                    }
                    TableViewColumn {
                        title: "Start Date"
                        role: "campaign_start"
                        width: currentcampaigns.width * 0.1
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            text: root.campaignDate(styleData.value, "No Start Date")
                        }
                    }
                    TableViewColumn {
                        title: "End Date"
                        role: "campaign_end"
                        width: currentcampaigns.width * 0.1
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            text: root.campaignDate(styleData.value, "No End Date")
                        }
                    }
                    TableViewColumn {
                        title: "Override"
                        role: "product_override"
                        width: currentcampaigns.width * 0.05
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            font.pixelSize: 30
                            readonly property bool on: styleData.value === true || styleData.value == 1
                            color: on ? "green" : "red"
                            text: on ? "\u2714" : "\u2718"
                        }
                    }
                    TableViewColumn {
                        title: "Locations"
                        role: "locations"
                        width: currentcampaigns.width * 0.2
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            wrapMode: Text.WordWrap
                            text: styleData.value !== undefined ? styleData.value : ""
                        }
                    }
                    TableViewColumn {
                        title: "Filter"
                        role: "filterstring"
                        width: currentcampaigns.width * 0.2
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            wrapMode: Text.WordWrap
                            text: styleData.value !== undefined ? styleData.value : ""
                        }
                    }
                }
            }
        }
    }
}
