import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "ReportDates.js" as Dates

// The page skeleton of the two-location reports: breadcrumb trail, location
// header, date header with the page's chart, titled list of report rows, a
// calendar overlay and a location picker overlay. A page gives its report
// model, texts, chart and row handling; the frame hands the chosen dates and
// locations to the model and resets it.
Item {
    id: root
    property string pagetitle: "Reports"
    property int calenderType: 0
    property var startDate: new Date()
    property var endDate: new Date()

    // The page's report model.
    property QtObject report: null
    property string crumb: ""
    property string listTitle: ""
    property var listModel: report
    // the role each list row shows
    property string titleRole: "brand"
    // rows drawn with ProductInteractionDelegate rather than
    // CategoryComparisonDelegate
    property bool productRows: false
    // the detail document a row opens, and the row's values it is given
    property string detailPage: ""
    property var detailProperties: null

    // 2: two location lists; 1: one list (the model's `locationID`);
    // 0: lists bound to the model's own location ids (the model reloads
    // itself, so the frame resets nothing).
    property int locationLists: 2
    // a pick resets the model at once (else at Done or a date change)
    property bool resetOnPick: true
    // Done and a date change hand both dates to the model, not just the
    // changed one
    property bool bothDates: false
    // called before every reset
    property var beforeReset: null

    // Chart row: from the top of the date header (over the date row) or
    // below the date row; its height (0: its children's) and margins.
    property bool chartOverDates: false
    property real chartHeight: 0
    property real chartMargins: 15
    default property alias chartItems: abc.data

    // The titles of the locations picked, and of those the rows shown were
    // last computed for.
    property string pickedTitle1: ""
    property string pickedTitle2: ""
    property string reportedTitle1: ""
    property string reportedTitle2: ""

    readonly property alias breadcrumbtrail: breadcrumbtrail
    readonly property alias btnLocationPicker: btnLocationPicker
    readonly property alias btnLocationPicker2: btnLocationPicker2
    readonly property alias btnStartDate: btnStartDate
    readonly property alias btnEndDate: btnEndDate
    readonly property alias chartRow: abc
    readonly property alias dateHeader: header_dateSelection
    readonly property alias locationPicker: locationPicker
    readonly property alias listview: listview

    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    function resetReport() {
        if (!report)
            return
        if (typeof beforeReset === "function")
            beforeReset()
        reportedTitle1 = pickedTitle1
        reportedTitle2 = pickedTitle2
        report.reset()
    }

    function handDates(which) {
        if (!report || locationLists === 0)
            return
        if (bothDates || which === 1)
            report.startDate = Dates.day(startDate)
        if (bothDates || which === 2)
            report.endDate = Dates.day(endDate)
    }

    function goHome() {
        if (typeof stackView === "undefined")
            return
        var home = stackView.find(function (item) { return item.objectName == "PageHomeScreen" })
        stackView.pop(home)
    }

    function goBack() {
        if (typeof stackView !== "undefined")
            stackView.cleanPop()
    }

    function openRow(row) {
        Qt.inputMethod.hide()
        if (detailPage === "" || typeof stackView === "undefined")
            return
        var properties = typeof detailProperties === "function" ? detailProperties(row) : {}
        stackView.push({ item: Qt.resolvedUrl(detailPage), properties: properties })
    }

    // A location of list 1 or 2 became checked.
    function pickLocation(list, locationId, title) {
        if (!report)
            return
        if (locationLists === 1) {
            report.locationID = locationId
            btnLocationPicker.text = title
            pickedTitle1 = title
        } else if (list === 1) {
            report.locationIDFirst = locationId
            btnLocationPicker.text = title
            pickedTitle1 = title
        } else {
            report.locationIDSecond = locationId
            btnLocationPicker2.text = title
            pickedTitle2 = title
        }
        if (resetOnPick)
            resetReport()
    }

    function pickDay(date) {
        var which = calenderType
        calenderType = 0
        calenderView.visible = false
        if (which === 1)
            startDate = date
        else
            endDate = date
    }

    function done() {
        if (!locationPicker.visible)
            return
        locationPicker.showLocationPicker(0)
        if (locationLists === 0)
            return
        if (bothDates)
            handDates(0)
        resetReport()
    }

    // Location and button texts from the database are shown as plain text.
    Component {
        id: plainButton
        ButtonStyle {
            label: Text {
                text: control.text
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                renderType: Text.NativeRendering
            }
        }
    }
    Component {
        id: plainRadio
        RadioButtonStyle {
            label: Text {
                text: control.text
                textFormat: Text.PlainText
                renderType: Text.NativeRendering
            }
        }
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: crumbRow.implicitHeight + 10
        color: Style.primaryColor

        RowLayout {
            id: crumbRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Button { objectName: "btnHome"; text: "Home"; onClicked: root.goHome() }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "crumb"; text: root.crumb; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button { objectName: "btnBack"; text: "Back"; onClicked: root.goBack() }
        }
    }

    Rectangle {
        id: header_storeSelection
        objectName: "header_storeSelection"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: breadcrumbtrail.left
        anchors.right: breadcrumbtrail.right
        height: storeRow.implicitHeight + 10

        RowLayout {
            id: storeRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Button {
                id: btnLocationPicker
                objectName: "btnLocationPicker"
                text: root.locationLists === 1 ? "Select Location" : "Select Location 1"
                style: plainButton
                onClicked: locationPicker.showLocationPicker(1)
            }
            Text { text: "Compare to: "; visible: root.locationLists !== 1 }
            Button {
                id: btnLocationPicker2
                objectName: "btnLocationPicker2"
                text: "Select Location 2"
                visible: root.locationLists !== 1
                style: plainButton
                onClicked: locationPicker.showLocationPicker(2)
            }
            Item { Layout.fillWidth: true }
        }
    }

    Rectangle {
        id: header_dateSelection
        objectName: "header_dateSelection"
        anchors.top: header_storeSelection.bottom
        anchors.left: header_storeSelection.left
        anchors.right: header_storeSelection.right
        height: childrenRect.height + 20

        RowLayout {
            id: row1
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 10
            Button {
                id: btnStartDate
                objectName: "btnStartDate"
                text: Dates.label(root.startDate)
                onClicked: {
                    calenderView.visible = true
                    root.calenderType = 1
                    datePicker.selectedDate = Dates.noonOf(Dates.day(root.startDate))
                }
            }
            Text { text: "-" }
            Button {
                id: btnEndDate
                objectName: "btnEndDate"
                text: Dates.label(root.endDate)
                onClicked: {
                    calenderView.visible = true
                    root.calenderType = 2
                    datePicker.selectedDate = Dates.noonOf(Dates.day(root.endDate))
                }
            }
        }

        Item {
            id: abc
            objectName: "abc"
            anchors.top: root.chartOverDates ? parent.top : row1.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: root.chartMargins
            height: root.chartHeight > 0 ? root.chartHeight : childrenRect.height + 10
        }
    }

    Rectangle {
        id: list
        objectName: "list"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header_dateSelection.bottom
        height: root.height - (header_dateSelection.height + header_storeSelection.height)

        ListTitle {
            id: listtitle
            objectName: "listtitle"
            text: root.listTitle
        }

        ListView {
            id: listview
            objectName: "reportlist"
            anchors.top: listtitle.bottom
            width: parent.width
            height: parent.height
            clip: true
            model: root.listModel
            delegate: root.productRows ? productDelegate : categoryDelegate
        }

        Component {
            id: categoryDelegate
            CategoryComparisonDelegate {
                titletext: model[root.titleRole] === undefined ? "" : model[root.titleRole]
                onClicked: root.openRow(model)
            }
        }
        Component {
            id: productDelegate
            ProductInteractionDelegate {
                titletext: model[root.titleRole] === undefined ? "" : model[root.titleRole]
                onClicked: root.openRow(model)
            }
        }
    }

    // The date connection listens from completion on, so the dates the page
    // is pushed with reset nothing.
    Connections {
        target: root
        function onStartDateChanged() {
            if (root.locationLists === 0)
                return
            root.handDates(1)
            root.resetReport()
        }
        function onEndDateChanged() {
            if (root.locationLists === 0)
                return
            root.handDates(2)
            root.resetReport()
        }
    }

    Item {
        id: calenderView
        objectName: "calenderView"
        z: 400
        visible: root.calenderType !== 0
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Rectangle {
            id: rect_cancel
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: cancelRow.implicitHeight + 10
            RowLayout {
                id: cancelRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "btnCancel"
                    text: "Cancel"
                    onClicked: {
                        if (calenderView.visible) {
                            calenderView.visible = false
                            root.calenderType = 0
                        }
                    }
                }
            }
        }

        Calendar {
            id: datePicker
            objectName: "datePicker"
            anchors.top: rect_cancel.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            onClicked: root.pickDay(Dates.noonOf(Dates.day(date)))
        }
    }

    Item {
        id: locationPicker
        objectName: "locationPicker"
        z: 600
        visible: false
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // 0 closed, 1 the first list, 2 the second
        property int locationoption: 0

        function showLocationPicker(value) {
            visible = true
            if (value === 1 || value === 2) {
                locationoption = value
            } else {
                locationoption = 0
                visible = false
            }
        }

        Rectangle {
            id: rect_Done
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: doneRow.implicitHeight + 10
            RowLayout {
                id: doneRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                Item { Layout.fillWidth: true }
                Button { objectName: "btnDone"; text: "Done"; onClicked: root.done() }
            }
        }

        Rectangle {
            anchors.top: rect_Done.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            Flickable {
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                contentWidth: width
                contentHeight: root.locationLists === 0 ? boundLists.implicitHeight
                             : (locationPicker.locationoption === 2 ? gridLocation2.implicitHeight
                                                                   : gridLocation1.implicitHeight)
                flickableDirection: Flickable.VerticalFlick

                GridLayout {
                    id: gridLocation1
                    objectName: "gridLocation1"
                    columns: 1
                    width: parent.width
                    visible: root.locationLists !== 0 && locationPicker.locationoption === 1
                    ExclusiveGroup { id: locationGroup }
                    Repeater {
                        id: repeaterLocation1
                        visible: false
                        model: root.locationLists !== 0 ? locationsModel : null
                        RadioButton {
                            objectName: "location1_" + model.location_id
                            text: model.title
                            exclusiveGroup: locationGroup
                            checked: false
                            style: plainRadio
                            onCheckedChanged: if (checked) root.pickLocation(1, model.location_id, model.title)
                        }
                    }
                }

                GridLayout {
                    id: gridLocation2
                    objectName: "gridLocation2"
                    columns: 1
                    width: parent.width
                    visible: root.locationLists === 2 && locationPicker.locationoption === 2
                    ExclusiveGroup { id: locationGroup2 }
                    Repeater {
                        visible: false
                        model: root.locationLists === 2 ? locationsModel2 : null
                        RadioButton {
                            objectName: "location2_" + model.location_id
                            text: model.title
                            exclusiveGroup: locationGroup2
                            checked: false
                            style: plainRadio
                            onCheckedChanged: if (checked) root.pickLocation(2, model.location_id, model.title)
                        }
                    }
                }

                // Lists bound to the model's location ids: a touch writes
                // the id, the marks follow the model.
                ColumnLayout {
                    id: boundLists
                    objectName: "boundLists"
                    width: parent.width
                    visible: root.locationLists === 0
                    ExclusiveGroup { id: location1Group }
                    ExclusiveGroup { id: location2Group }
                    Repeater {
                        model: root.locationLists === 0 ? locationsModel : null
                        RadioButton {
                            objectName: "location1_" + model.location_id
                            text: model.title
                            checked: root.report && root.report.locationIDFirst == model.location_id
                            exclusiveGroup: location1Group
                            visible: locationPicker.locationoption === 1
                            style: plainRadio
                            onClicked: root.report.locationIDFirst = model.location_id
                        }
                    }
                    RadioButton {
                        objectName: "location2_none"
                        text: "None"
                        checked: root.report !== null && root.report.locationIDSecond === 0
                        exclusiveGroup: location2Group
                        visible: root.locationLists === 0 && locationPicker.locationoption === 2
                        style: plainRadio
                        onClicked: root.report.locationIDSecond = 0
                    }
                    Repeater {
                        model: root.locationLists === 0 ? locationsModel2 : null
                        RadioButton {
                            objectName: "location2_" + model.location_id
                            text: model.title
                            checked: root.report && root.report.locationIDSecond == model.location_id
                            exclusiveGroup: location2Group
                            visible: locationPicker.locationoption === 2
                            style: plainRadio
                            onClicked: root.report.locationIDSecond = model.location_id
                        }
                    }
                }
            }
        }

        LocationsModel { id: locationsModel }
        LocationsModel { id: locationsModel2 }
    }
}
