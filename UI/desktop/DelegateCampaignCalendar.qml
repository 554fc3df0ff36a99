import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// One of the campaign form's two calendars: the start (startcalendar true)
// or the end of the campaign, tinting the campaign's range; covered while
// the campaign has no such date.
Item {
    id: root
    property var campaign
    property bool startcalendar: true
    property alias selectedDate: calendar.selectedDate
    height: 240

    readonly property bool hasdate: campaign ? (startcalendar ? !campaign.no_start_date : !campaign.no_end_date) : false
    readonly property date own: campaign ? (startcalendar ? campaign.campaign_start : campaign.campaign_end) : new Date()

    function valid(d) { return d !== undefined && d !== null && !isNaN(d.getTime()) }

    function inRange(date) {
        if (!campaign)
            return false
        var day = new Date(date.getFullYear(), date.getMonth(), date.getDate())
        var afterStart = valid(campaign.campaign_start) && day >= startOfDay(campaign.campaign_start)
        var beforeEnd = valid(campaign.campaign_end) && day <= campaign.campaign_end
        if (startcalendar)
            return afterStart && (campaign.no_end_date || beforeEnd)
        return (campaign.no_start_date || afterStart) && beforeEnd
    }
    function startOfDay(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }

    Calendar {
        id: calendar
        anchors.fill: parent
        weekNumbersVisible: true
        minimumDate: root.startcalendar || !root.campaign || root.campaign.no_start_date
                     || !root.valid(root.campaign.campaign_start) ? new Date(2015, 0, 1) : root.campaign.campaign_start
        maximumDate: !root.startcalendar || !root.campaign || root.campaign.no_end_date
                     || !root.valid(root.campaign.campaign_end) ? new Date(2099, 11, 31) : root.campaign.campaign_end
        selectedDate: root.valid(root.own) ? root.own : new Date()
        onPressed: {
            if (root.startcalendar)
                root.campaign.campaign_start = date
            else
                root.campaign.campaign_end = date
        }
        style: CalendarStyle {
            dayDelegate: Rectangle {
                color: styleData.selected ? "orange" : (root.inRange(styleData.date) ? "#ffe4b2" : "white")
                Text {
                    anchors.centerIn: parent
                    text: styleData.date.getDate()
                    color: styleData.selected ? "white" : (styleData.valid && styleData.visibleMonth ? "black" : "lightgrey")
                }
            }
        }
    }
    Rectangle {
        objectName: "cover"
        anchors.fill: parent
        color: "white"
        visible: !root.hasdate
        Text {
            anchors.centerIn: parent
            text: root.startcalendar ? "No Start Date" : "No End Date"
        }
        MouseArea {
            anchors.fill: parent
        }
    }
}
