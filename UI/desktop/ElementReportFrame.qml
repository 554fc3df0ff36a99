import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The frame of a report page: breadcrumb bar, location and date header,
// calendar and location-picker overlays, tab view and export bar. The page
// declares its models and tabs inside it (they go to the tab view) and
// answers the frame's signals.
Item {
    id: root

    property string pagetitle: "Reports"
    // the page's name in the breadcrumb
    property string title: ""
    property int calenderType: 0
    property var startDate: new Date()
    property var endDate: new Date()
    // one location list, "Select Location", no date buttons
    property bool singlelocation: false
    // 0 while the single-list picker is closed, 1 while it is open
    property int locationPickerType: 0
    // the tab view ends at the export bar instead of the page's bottom
    property bool tabsaboveexport: false

    property alias tabView: tabView
    property alias btnExport: btnExport
    property alias locationPicker: locationPicker
    property alias calenderView: calenderView
    property alias datePicker: datePicker
    property alias btnLocationPicker: btnLocationPicker
    property alias btnLocationPicker2: btnLocationPicker2
    property alias btnStartDate: btnStartDate
    property alias btnEndDate: btnEndDate
    property alias header: header_storeSelection
    default property alias tabs: tabView.data

    // a radio button of list 1 or 2 became checked
    signal locationPicked(int list, int location_id, string title)
    // "Done" while the picker was open
    signal donePressed()
    // the tab view completed or changed its tab
    signal tabChanged(int index)
    // startDate or endDate changed after the page was built
    signal startDateSet()
    signal endDateSet()

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    function goHome() {
        if (typeof stackView === "undefined")
            return
        stackView.pop(stackView.find(function (item) { return item.objectName == "PageHomeScreen" }))
    }

    function goBack() {
        if (typeof stackView !== "undefined")
            stackView.cleanPop()
    }

    function openCalendar(type) {
        calenderView.visible = true
        calenderType = type
        datePicker.selectedDate = type === 1 ? startDate : endDate
    }

    function openLocations(list) {
        if (singlelocation) {
            locationPicker.visible = true
            locationPickerType = 1
            header_storeSelection.locationShown()
        } else {
            locationPicker.showLocationPicker(list)
        }
    }

    function closeLocations() {
        if (!locationPicker.visible)
            return
        if (singlelocation) {
            locationPicker.visible = false
            locationPickerType = 0
        } else {
            locationPicker.showLocationPicker(0)
        }
        root.donePressed()
    }

    function pick(list, location_id, title) {
        if (list === 1)
            btnLocationPicker.text = title
        else
            btnLocationPicker2.text = title
        root.locationPicked(list, location_id, title)
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: root.goHome()
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "pagename"; text: root.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: root.goBack()
            }
        }
    }

    Rectangle {
        id: header_storeSelection
        objectName: "header_storeSelection"
        signal locationShown()
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: headerrow.height + 10
        color: "white"
        RowLayout {
            id: headerrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                id: btnLocationPicker
                objectName: "btnLocationPicker"
                text: root.singlelocation ? "Select Location" : "Select Location 1"
                onClicked: root.openLocations(1)
            }
            Text { text: "Compare to: "; visible: !root.singlelocation }
            Button {
                id: btnLocationPicker2
                objectName: "btnLocationPicker2"
                visible: !root.singlelocation
                text: "Select Location 2"
                onClicked: root.openLocations(2)
            }
            Item { Layout.fillWidth: true }
            Button {
                id: btnStartDate
                objectName: "btnStartDate"
                visible: !root.singlelocation
                text: root.startDate.toLocaleDateString()
                onClicked: root.openCalendar(1)
            }
            Text { text: "-" }
            Button {
                id: btnEndDate
                objectName: "btnEndDate"
                visible: !root.singlelocation
                text: root.endDate.toLocaleDateString()
                onClicked: root.openCalendar(2)
            }
        }
    }

    Item {
        id: formfields
        z: 10
        anchors.top: header_storeSelection.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: childrenRect.height
        Item {
            z: 10
            width: parent.width
            height: childrenRect.height
            Column {
                anchors.top: parent.top
                anchors.topMargin: 5
                width: parent.width
            }
        }
    }

    Connections {
        target: root
        function onStartDateChanged() { root.startDateSet() }
        function onEndDateChanged() { root.endDateSet() }
    }

    Item {
        id: calenderView
        objectName: "calenderView"
        z: 400
        visible: root.calenderType !== 0
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            id: rect_cancel
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: cancelrow.height + 10
            RowLayout {
                id: cancelrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelbutton"
                    text: "Cancel"
                    onClicked: {
                        if (!calenderView.visible)
                            return
                        calenderView.visible = false
                        root.calenderType = 0
                    }
                }
            }
        }
        Calendar {
            id: datePicker
            objectName: "datePicker"
            anchors.top: rect_cancel.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            onClicked: {
                var text = date.toLocaleDateString()
                if (root.calenderType === 1) {
                    btnStartDate.text = text
                    root.calenderType = 0
                    calenderView.visible = false
                    root.startDate = date
                } else {
                    btnEndDate.text = text
                    root.calenderType = 0
                    calenderView.visible = false
                    root.endDate = date
                }
            }
        }
    }

    Item {
        id: locationPicker
        objectName: "locationPicker"
        z: 600
        visible: false
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        function showLocationPicker(value) {
            visible = true
            if (value === 1) {
                gridLocation1.visible = true
                gridLocation2.visible = false
            } else if (value === 2) {
                gridLocation1.visible = false
                gridLocation2.visible = true
            } else {
                visible = false
            }
        }

        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            id: rect_Done
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: donerow.height + 10
            RowLayout {
                id: donerow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "donebutton"
                    text: "Done"
                    onClicked: root.closeLocations()
                }
            }
        }
        Rectangle {
            anchors.top: rect_Done.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            color: "white"

            GridLayout {
                id: gridLocation1
                objectName: "gridLocation1"
                anchors.fill: parent
                anchors.margins: 10
                columns: 1
                ExclusiveGroup { id: locationGroup }
                Repeater {
                    id: repeaterLocation1
                    visible: false
                    model: LocationsModel { id: locationsModel }
                    RadioButton {
                        objectName: "location1_" + model.location_id
                        text: model.title
                        checked: false
                        exclusiveGroup: locationGroup
                        onCheckedChanged: if (checked) root.pick(1, model.location_id, model.title)
                    }
                }
                Item { Layout.fillHeight: true }
            }
            GridLayout {
                id: gridLocation2
                objectName: "gridLocation2"
                visible: !root.singlelocation
                anchors.fill: parent
                anchors.margins: 10
                columns: 1
                ExclusiveGroup { id: locationGroup2 }
                Repeater {
                    visible: false
                    model: root.singlelocation ? null : locationsModel2
                    RadioButton {
                        objectName: "location2_" + model.location_id
                        text: model.title
                        checked: false
                        exclusiveGroup: locationGroup2
                        onCheckedChanged: if (checked) root.pick(2, model.location_id, model.title)
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
        LocationsModel { id: locationsModel2 }
    }

    TabView {
        id: tabView
        objectName: "tabView"
        anchors.top: formfields.bottom
        anchors.bottom: root.tabsaboveexport ? exportBar.top : parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        Component.onCompleted: currentIndexChanged()
        onCurrentIndexChanged: root.tabChanged(currentIndex)
    }

    Rectangle {
        id: exportBar
        objectName: "exportBar"
        anchors.bottom: parent.bottom
        anchors.left: tabView.left
        anchors.right: tabView.right
        height: btnExport.height
        border.width: 1
        border.color: "steelblue"
        Button {
            id: btnExport
            objectName: "btnExport"
            anchors.right: parent.right
            anchors.rightMargin: 5
            text: "Export as csv"
        }
    }
}
