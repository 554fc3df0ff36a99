import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "../mobile/ReportDates.js" as Dates

// Overlay that edits one product filter of a report page: campaign
// settings, date range, location scope and product criteria. Edits go
// straight into the filter; Done announces them to the reports.
Rectangle {
    id: root

    property var filtermodel
    property bool mainfilter: true
    property bool matchfilterdates: true

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    color: Qt.rgba(1, 1, 1, 0.8)

    // {start, end} of a quick range, counted from the given day
    function quickRange(name, today) {
        var y = today.getFullYear()
        var m = today.getMonth()
        var d = today.getDate()
        switch (name) {
        case "Last 30 Days":
            return { start: new Date(y, m, d - 30), end: new Date(y, m, d) }
        case "This Month":
            return { start: new Date(y, m, 1), end: new Date(y, m + 1, 0) }
        case "Last Month":
            return { start: new Date(y, m - 1, 1), end: new Date(y, m, 0) }
        case "This Year":
            return { start: new Date(y, 0, 1), end: new Date(y, 11, 31) }
        case "Last Year":
            return { start: new Date(y - 1, 0, 1), end: new Date(y - 1, 11, 31) }
        }
        return null
    }

    function applyRange(name, today) {
        var r = quickRange(name, today === undefined ? new Date() : today)
        if (!r || !filtermodel)
            return
        filtermodel.rangestart = r.start
        filtermodel.rangeend = r.end
        calstart.selectedDate = r.start
        calend.selectedDate = r.end
    }

    function loadSelectedCampaign() {
        var id = campaignsmodel.getCampaignID(campaignselect.currentIndex)
        console.log("campaignselect.currentIndex: " + campaignselect.currentIndex)
        console.log("getCampaignID: " + id)
        if (id !== 0) {
            campaignmodel.load(id)
            filtermodel.rangestart = campaignmodel.no_start_date ? campaignmodel.created
                                                                 : campaignmodel.campaign_start
            filtermodel.rangeend = campaignmodel.no_end_date ? new Date() : campaignmodel.campaign_end
            filtermodel.loadCampaign(id)
        } else {
            var now = new Date()
            filtermodel.rangestart = new Date(now.getFullYear(), now.getMonth(), 1)
            filtermodel.rangeend = new Date(now.getFullYear(), now.getMonth() + 1, 0)
            filtermodel.location = ""
            filtermodel.clear()
        }
        storegrouptree.location = filtermodel.location
        productfilter.reload()
    }

    function setMatching(checked) {
        matchfilterdates = checked
        if (checked) {
            dateoptions.visible = false
            filtermodel.synceddates = true
        } else {
            filtermodel.synceddates = false
        }
    }

    onFiltermodelChanged: {
        console.log("Filter Model has been changed")
        if (filtermodel)
            storegrouptree.location = filtermodel.location
    }
    onMainfilterChanged: dateoptions.visible = false

    function inRange(day) {
        if (!filtermodel)
            return false
        var t = new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime()
        var s = Dates.modelDate(filtermodel.rangestart), e = Dates.modelDate(filtermodel.rangeend)
        return t >= new Date(s.getFullYear(), s.getMonth(), s.getDate()).getTime()
                && t <= new Date(e.getFullYear(), e.getMonth(), e.getDate()).getTime()
    }

    function dayColor(day) {
        return day.selected ? "orange" : (inRange(day.date) ? "#ffe4b2" : "white")
    }
    function dayTextColor(day) {
        return day.selected ? "white" : (day.visibleMonth ? "black" : "lightgrey")
    }

    CampaignModel { id: campaignmodel }
    CampaignSelectModel { id: campaignsmodel }

    MouseArea {
        anchors.fill: parent
        objectName: "filterblocker"
    }

    Button {
        objectName: "donebutton"
        text: "Done"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        onClicked: {
            if (root.filtermodel)
                root.filtermodel.emitUpdateSignal()
            root.visible = false
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 44
        color: "white"
        border.width: 1
        border.color: "grey"

        RowLayout {
            id: columns
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            ColumnLayout {
                Layout.preferredWidth: 500
                Layout.maximumWidth: 500
                clip: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                spacing: 6

                Text { text: "0. (Optional) Load Settings From A Campaign"; font.pixelSize: 14; font.capitalization: Font.AllUppercase; Layout.fillWidth: true }
                Rectangle { height: 2; color: Style.primaryColor; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    ComboBox {
                        id: campaignselect
                        objectName: "campaignselect"
                        model: campaignsmodel
                        textRole: "title"
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "loadcampaignbutton"
                        text: "Load Campaign"
                        onClicked: root.loadSelectedCampaign()
                    }
                }

                Text { text: "1. Select A Date Range"; font.pixelSize: 14; font.capitalization: Font.AllUppercase; Layout.fillWidth: true }
                Rectangle { height: 2; color: Style.primaryColor; Layout.fillWidth: true }
                RowLayout {
                    objectName: "daterow"
                    visible: root.mainfilter || !root.matchfilterdates
                    Layout.fillWidth: true
                    Text { text: "Start Date: " }
                    Button {
                        objectName: "startdatebutton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 20
                        text: root.filtermodel ? Dates.modelDate(root.filtermodel.rangestart).toLocaleDateString(Qt.locale(), Locale.LongFormat) : ""
                        onClicked: dateoptions.visible = !dateoptions.visible
                    }
                    Text { text: "End Date: " }
                    Button {
                        objectName: "enddatebutton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 20
                        text: root.filtermodel ? Dates.modelDate(root.filtermodel.rangeend).toLocaleDateString(Qt.locale(), Locale.LongFormat) : ""
                        onClicked: dateoptions.visible = !dateoptions.visible
                    }
                }
                ColumnLayout {
                    id: dateoptions
                    objectName: "dateoptions"
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        Calendar {
                            id: calstart
                            objectName: "calstart"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 100
                            weekNumbersVisible: true
                            minimumDate: "2015-01-01"
                            maximumDate: root.filtermodel ? Dates.modelDate(root.filtermodel.rangeend) : "2099-12-31"
                            selectedDate: root.filtermodel ? Dates.modelDate(root.filtermodel.rangestart) : new Date()
                            onClicked: root.filtermodel.rangestart = date
                            style: CalendarStyle {
                                dayDelegate: Rectangle {
                                    color: root.dayColor(styleData)
                                    Text {
                                        anchors.centerIn: parent
                                        text: styleData.date.getDate()
                                        color: root.dayTextColor(styleData)
                                    }
                                }
                            }
                        }
                        Calendar {
                            id: calend
                            objectName: "calend"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 100
                            weekNumbersVisible: true
                            minimumDate: root.filtermodel ? Dates.modelDate(root.filtermodel.rangestart) : "2015-01-01"
                            maximumDate: "2099-12-31"
                            selectedDate: root.filtermodel ? Dates.modelDate(root.filtermodel.rangeend) : new Date()
                            onClicked: root.filtermodel.rangeend = date
                            style: CalendarStyle {
                                dayDelegate: Rectangle {
                                    color: root.dayColor(styleData)
                                    Text {
                                        anchors.centerIn: parent
                                        text: styleData.date.getDate()
                                        color: root.dayTextColor(styleData)
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater {
                            model: ["Last 30 Days", "This Month", "Last Month", "This Year", "Last Year"]
                            Button {
                                objectName: "range_" + modelData
                                text: modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 20
                                onClicked: root.applyRange(modelData)
                            }
                        }
                    }
                }
                CheckBox {
                    objectName: "matchdates"
                    text: "Use the same dates as the other filter"
                    visible: !root.mainfilter
                    checked: root.matchfilterdates
                    onClicked: root.setMatching(checked)
                }
                Item { height: 10; width: 1 }

                Text { text: "2. Select A Store Or Group Of Stores"; font.pixelSize: 14; font.capitalization: Font.AllUppercase; Layout.fillWidth: true }
                Rectangle { height: 2; color: Style.primaryColor; Layout.fillWidth: true }
                ElementStoreGroupTreeSelect {
                    id: storegrouptree
                    objectName: "storegrouptree"
                    location: root.filtermodel ? root.filtermodel.location : ""
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    onLocationChanged: {
                        console.log("ElementStoreGroupTreeSelect onLocationChanged")
                        if (root.filtermodel)
                            root.filtermodel.location = location
                    }
                }
            }

            ColumnLayout {
                id: filtercolumn
                Layout.preferredWidth: columns.width / 2
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                Text { text: "3. (Optional) Specify A Product Filter"; font.pixelSize: 14; font.capitalization: Font.AllUppercase; Layout.fillWidth: true }
                Rectangle { height: 2; color: Style.primaryColor; Layout.fillWidth: true }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    ElementProductFilter {
                        id: productfilter
                        objectName: "productfilter"
                        model: root.filtermodel
                        width: filtercolumn.width - 40
                    }
                }
            }
        }
    }
}
