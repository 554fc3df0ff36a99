import QtQuick 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import jbQuick.Charts 1.0
import "."
import "../mobile/ReportDates.js" as Dates

// The product interaction and sales report: two locations over a date
// range, day by day and per product. The page is its report model; every
// write of a date or a location recomputes it.
ReportProductInteraction {
    id: reportmodel

    property string pagetitle: "Reports"
    // summaries of the filter column's choices
    property string titles1: "- Any -"
    property string titles2: "- Any -"
    property string titles3: "- Any -"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    // A summary or id list with one more entry.
    function addEntry(list, entry, separator) {
        return list === "- Any -" ? entry : list + separator + entry
    }

    // A summary or id list without one entry equal to `entry`; "- Any -"
    // when none is left.
    function removeEntry(list, entry, separator) {
        var parts = list === "- Any -" || list === "" ? [] : list.split(separator)
        var at = parts.indexOf(entry)
        if (at >= 0)
            parts.splice(at, 1)
        return parts.length === 0 ? "- Any -" : parts.join(separator)
    }

    function goHome() {
        if (typeof stackView !== "undefined")
            stackView.pop(stackView.find(function (item) { return item.objectName == "PageHomeScreen" }))
    }

    // The product filter the picker's right column fills; its choices do
    // not narrow this report.
    ProductFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        property string filterCategories: ""
        property string filterBrands: ""
        property string filterManufacturers: ""
        property string minPrice: ""
        property string maxPrice: ""
        property bool isInStock: false
    }

    Rectangle {
        id: breadcrumbtrail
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
                onClicked: reportmodel.goHome()
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Product Interaction & Sales"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: if (typeof stackView !== "undefined") stackView.cleanPop()
            }
        }
    }

    Rectangle {
        id: header_storeSelection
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
                text: reportmodel.locationIDFirst !== 0 ? reportmodel.location1.title : "Select Location 1"
                onClicked: locationPicker.locationoption = 1
            }
            Text { text: "Compare to: " }
            Button {
                id: btnLocationPicker2
                objectName: "btnLocationPicker2"
                text: reportmodel.locationIDSecond !== 0 ? reportmodel.location2.title : "Select Location 2"
                onClicked: locationPicker.locationoption = 2
            }
            Item { Layout.fillWidth: true }
            Button {
                id: btnStartDate
                objectName: "btnStartDate"
                text: Dates.modelDate(reportmodel.startDate).toLocaleDateString()
                onClicked: {
                    calenderView.calenderType = 1
                    datePicker.selectedDate = Dates.modelDate(reportmodel.startDate)
                    datePicker.minimumDate = new Date(2015, 0, 1)
                    datePicker.maximumDate = Dates.modelDate(reportmodel.endDate)
                }
            }
            Text { text: "-" }
            Button {
                id: btnEndDate
                objectName: "btnEndDate"
                text: Dates.modelDate(reportmodel.endDate).toLocaleDateString()
                onClicked: {
                    calenderView.calenderType = 2
                    datePicker.selectedDate = Dates.modelDate(reportmodel.endDate)
                    datePicker.minimumDate = Dates.modelDate(reportmodel.startDate)
                    datePicker.maximumDate = new Date(2099, 11, 31)
                }
            }
        }
    }

    TabView {
        id: tabView
        objectName: "tabView"
        anchors.top: header_storeSelection.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10

    Tab {
        id: tab1
        title: "Interactions"
        anchors.fill: parent
        anchors.margins: 10
        onActiveChanged: if (item) item.refresh()

        Item {
            id: interactiontab
            objectName: "interactiontab"
            anchors.fill: parent

            function refresh() {
                interactionchart.chartData = ""
                interactionchart.chartData = reportmodel.chartinteractions
                interactionchart.chart = null
                interactionchart.requestPaint()
                interactiontable.model = {}
                interactiontable.model = reportmodel.tableinteractions
            }

            Connections {
                target: reportmodel
                function onStartDateChanged() { interactiontab.refresh() }
                function onEndDateChanged() { interactiontab.refresh() }
                function onLocationIDFirstChanged() { interactiontab.refresh() }
                function onLocationIDSecondChanged() { interactiontab.refresh() }
            }
            Connections {
                target: btnExport
                function onClicked() {
                    if (tabView.currentIndex === 0)
                        appsettings.saveAsCSV(reportmodel.tableinteractions, "Product Interaction Report.csv")
                }
            }

            Item {
                id: abc
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: abc.width
                    height: reportmodel.height * 0.3
                    Chart {
                        id: interactionchart
                        objectName: "interactionchart"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.LINE
                        chartAnimated: true
                        chartAnimationDuration: 2000
                        chartAnimationEasing: Easing.Linear
                        chartData: reportmodel.chartinteractions
                    }
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.top: abc.bottom
                anchors.topMargin: 15
                TableView {
                    id: interactiontable
                    objectName: "interactiontable"
                    anchors.fill: parent
                    model: reportmodel.tableinteractions
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { title: "Product Title"; role: "title"; width: interactiontab.width / 4.2 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: interactiontab.width / 4.2 }
                    TableViewColumn { title: "Interactions Total (" + reportmodel.location1.title + ")"; role: "total1"; width: interactiontab.width / 4.2 }
                    TableViewColumn { title: "Interactions Total (" + reportmodel.location2.title + ")"; role: "total2"; width: interactiontab.width / 4.2; visible: reportmodel.locationIDSecond !== 0 }
                }
            }
        }
    }

    Tab {
        title: "Avg. Interaction Duration"
        anchors.fill: parent
        anchors.margins: 10
        onActiveChanged: if (item) item.refresh()

        Item {
            id: durationtab
            objectName: "durationtab"
            anchors.fill: parent

            function refresh() {
                durationchart.chartData = ""
                durationchart.chartData = reportmodel.chartduration
                durationchart.chart = null
                durationchart.requestPaint()
                durationtable.model = {}
                durationtable.model = reportmodel.tableduration
            }

            Connections {
                target: reportmodel
                function onStartDateChanged() { durationtab.refresh() }
                function onEndDateChanged() { durationtab.refresh() }
                function onLocationIDFirstChanged() { durationtab.refresh() }
                function onLocationIDSecondChanged() { durationtab.refresh() }
            }
            Connections {
                target: btnExport
                function onClicked() {
                    if (tabView.currentIndex === 1)
                        appsettings.saveAsCSV(reportmodel.tableduration, "Average Product Interaction Duration Report.csv")
                }
            }

            Item {
                id: abc2
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: abc2.width
                    height: reportmodel.height * 0.3
                    Chart {
                        id: durationchart
                        objectName: "durationchart"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.LINE
                        chartAnimated: true
                        chartAnimationDuration: 2000
                        chartAnimationEasing: Easing.Linear
                        chartData: reportmodel.chartduration
                    }
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.top: abc2.bottom
                anchors.topMargin: 15
                TableView {
                    id: durationtable
                    objectName: "durationtable"
                    anchors.fill: parent
                    model: reportmodel.tableduration
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { title: "Product"; role: "title"; width: 300 }
                    TableViewColumn { title: "Brand"; role: "brand"; width: 300 }
                    TableViewColumn { title: "Average Interaction Duration in Seconds (" + reportmodel.location1.title + ")"; role: "total1"; width: durationtab.width / 5.2 }
                    TableViewColumn { title: "Average Interaction Duration in Seconds (" + reportmodel.location2.title + ")"; role: "total2"; width: durationtab.width / 5.2; visible: reportmodel.locationIDSecond !== 0 }
                }
            }
        }
    }

    Tab {
        title: "Sales"
        anchors.fill: parent
        anchors.margins: 10
        onActiveChanged: if (item) item.refresh()

        Item {
            id: saletab
            objectName: "saletab"
            anchors.fill: parent

            function refresh() {
                saleschart.chartData = ""
                saleschart.chartData = reportmodel.chartsales
                saleschart.chart = null
                saleschart.requestPaint()
                salestable.model = {}
                salestable.model = reportmodel.tablesales
            }

            Connections {
                target: reportmodel
                function onStartDateChanged() { saletab.refresh() }
                function onEndDateChanged() { saletab.refresh() }
                function onLocationIDFirstChanged() { saletab.refresh() }
                function onLocationIDSecondChanged() { saletab.refresh() }
            }
            Connections {
                target: btnExport
                function onClicked() {
                    if (tabView.currentIndex === 2)
                        appsettings.saveAsCSV(reportmodel.tablesales, "Sales Report.csv")
                }
            }

            Item {
                id: abc3
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.right: parent.right
                height: childrenRect.height + 10
                Item {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: abc3.width
                    height: reportmodel.height * 0.3
                    Chart {
                        id: saleschart
                        objectName: "saleschart"
                        width: parent.width - 20
                        height: parent.height
                        chartType: Charts.ChartType.LINE
                        chartAnimated: true
                        chartAnimationDuration: 2000
                        chartAnimationEasing: Easing.Linear
                        chartData: reportmodel.chartsales
                    }
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.top: abc3.bottom
                anchors.topMargin: 15
                TableView {
                    id: salestable
                    objectName: "salestable"
                    anchors.fill: parent
                    model: reportmodel.tablesales
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { title: "Product"; role: "title"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4) }
                    TableViewColumn { title: "Brand"; role: "brand"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4) }
                    TableViewColumn { title: "Total Products Sold (" + reportmodel.location1.title + ")"; role: "total1"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4) }
                    TableViewColumn { title: "Total Income (" + reportmodel.location1.title + ")"; role: "income1"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4) }
                    TableViewColumn { title: "Total Products Sold (" + reportmodel.location2.title + ")"; role: "total2"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4); visible: reportmodel.locationIDSecond !== 0 }
                    TableViewColumn { title: "Total Income (" + reportmodel.location2.title + ")"; role: "income2"; width: (saletab.width - 25) / (reportmodel.locationIDSecond !== 0 ? 6 : 4); visible: reportmodel.locationIDSecond !== 0 }
                }
            }
        }
    }
    }

    Rectangle {
        id: exportBar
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

    Rectangle {
        id: calenderView
        objectName: "calenderView"
        property int calenderType: 0
        z: 400
        visible: calenderType !== 0
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        color: "white"
        MouseArea {
            anchors.fill: parent
        }
        Button {
            objectName: "cancelbutton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 10
            text: "Cancel"
            onClicked: calenderView.calenderType = 0
        }
        Calendar {
            id: datePicker
            objectName: "datePicker"
            anchors.fill: parent
            anchors.topMargin: 44
            visible: calenderView.visible
            onClicked: {
                if (calenderView.calenderType === 1)
                    reportmodel.startDate = date
                else
                    reportmodel.endDate = date
                calenderView.calenderType = 0
            }
        }
    }

    Rectangle {
        id: locationPicker
        objectName: "locationPicker"
        property int locationoption: 0
        z: 600
        visible: locationoption !== 0
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        color: "white"
        MouseArea {
            anchors.fill: parent
        }
        Button {
            objectName: "donebutton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 10
            text: "Done"
            onClicked: locationPicker.locationoption = 0
        }
        RowLayout {
            id: pickerrow
            anchors.fill: parent
            anchors.topMargin: 44
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.bottomMargin: 20

            ColumnLayout {
                Layout.preferredWidth: pickerrow.width / 2
                Layout.alignment: Qt.AlignTop
                Layout.fillHeight: true
                Text {
                    text: "1. Select A Store Or Group Of Stores"
                    font.pixelSize: 14
                    font.capitalization: Font.AllUppercase
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 2
                    color: Style.primaryColor
                }
                ExclusiveGroup { id: locationGroup }
                Repeater {
                    id: repeaterLocation1
                    model: LocationsModel { id: locationsModel }
                    RadioButton {
                        objectName: "location1_" + model.location_id
                        visible: locationPicker.locationoption === 1
                        text: model.title
                        checked: false
                        exclusiveGroup: locationGroup
                        onCheckedChanged: {
                            if (!checked)
                                return
                            reportmodel.locationIDFirst = model.location_id
                            btnLocationPicker.text = model.title
                        }
                    }
                }
                ExclusiveGroup { id: locationGroup2 }
                Repeater {
                    model: LocationsModel { id: locationsModel2 }
                    RadioButton {
                        objectName: "location2_" + model.location_id
                        visible: locationPicker.locationoption === 2
                        text: model.title
                        checked: false
                        exclusiveGroup: locationGroup2
                        onCheckedChanged: {
                            if (!checked)
                                return
                            reportmodel.locationIDSecond = model.location_id
                            btnLocationPicker2.text = model.title
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }

            ColumnLayout {
                objectName: "filtercolumn"
                Layout.preferredWidth: pickerrow.width / 2
                Layout.alignment: Qt.AlignTop
                Layout.fillHeight: true
                Text {
                    text: "2. (Optional) Specify A Product Filter"
                    font.pixelSize: 14
                    font.capitalization: Font.AllUppercase
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 2
                    color: Style.primaryColor
                }
                GridLayout {
                    columns: 2
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                Text { text: "Category:" }
                ColumnLayout {
                    Layout.fillWidth: true
                    RowLayout {
                        Text {
                            id: categoryText
                            objectName: "categoryText"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: reportmodel.titles1
                        }
                        Button {
                            objectName: "catselectbutton"
                            text: catselect.visible ? "Hide Options" : "Select"
                            onClicked: catselect.visible = !catselect.visible
                        }
                    }
                    GridLayout {
                        id: catselect
                        objectName: "catselect"
                        columns: 3
                        visible: false
                        Repeater {
                            model: CategoriesModel { id: categoriesmodel }
                            CheckBox {
                                objectName: "category_" + model.category_id
                                text: model.title
                                checked: productfiltermodel.hasCategory(model.category_id)
                                style: CheckBoxStyle {
                                    spacing: typeof appstyle !== "undefined" ? appstyle.pads : 2
                                    indicator: Rectangle {
                                        implicitWidth: 20
                                        implicitHeight: 20
                                        radius: 3
                                        border.width: 1
                                        border.color: control.activeFocus ? "darkblue" : "gray"
                                        Rectangle {
                                            visible: control.checked
                                            color: "#555"
                                            border.color: "#333"
                                            radius: 1
                                            anchors.margins: 4
                                            anchors.fill: parent
                                        }
                                    }
                                }
                                onCheckedStateChanged: {
                                    var ids = productfiltermodel.filterCategories
                                    if (checked) {
                                        reportmodel.titles1 = reportmodel.addEntry(reportmodel.titles1, text, " , ")
                                        productfiltermodel.filterCategories = reportmodel.addEntry(ids === "" ? "- Any -" : ids, String(model.category_id), ",")
                                    } else {
                                        reportmodel.titles1 = reportmodel.removeEntry(reportmodel.titles1, text, " , ")
                                        var left = reportmodel.removeEntry(ids, String(model.category_id), ",")
                                        productfiltermodel.filterCategories = left === "- Any -" ? "" : left
                                    }
                                }
                            }
                        }
                    }
                }
                Text { text: "Brand:" }
                ColumnLayout {
                    Layout.fillWidth: true
                    RowLayout {
                        Text {
                            id: brandtext
                            objectName: "brandtext"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: reportmodel.titles2
                        }
                        Button {
                            objectName: "brandselectbutton"
                            text: brandselect.visible ? "Hide Options" : "Select"
                            onClicked: brandselect.visible = !brandselect.visible
                        }
                    }
                    GridLayout {
                        id: brandselect
                        objectName: "brandselect"
                        columns: 3
                        visible: false
                        Repeater {
                            model: BrandsModel { id: brandsmodel }
                            CheckBox {
                                objectName: "brand_" + model.brand_id
                                text: model.title
                                checked: productfiltermodel.hasBrand(model.brand_id)
                                style: CheckBoxStyle {
                                    spacing: typeof appstyle !== "undefined" ? appstyle.pads : 2
                                    indicator: Rectangle {
                                        implicitWidth: 20
                                        implicitHeight: 20
                                        radius: 3
                                        border.width: 1
                                        border.color: control.activeFocus ? "darkblue" : "gray"
                                        Rectangle {
                                            visible: control.checked
                                            color: "#555"
                                            border.color: "#333"
                                            radius: 1
                                            anchors.margins: 4
                                            anchors.fill: parent
                                        }
                                    }
                                }
                                onCheckedStateChanged: {
                                    var ids = productfiltermodel.filterBrands
                                    if (checked) {
                                        reportmodel.titles2 = reportmodel.addEntry(reportmodel.titles2, text, " , ")
                                        productfiltermodel.filterBrands = reportmodel.addEntry(ids === "" ? "- Any -" : ids, String(model.brand_id), ",")
                                    } else {
                                        reportmodel.titles2 = reportmodel.removeEntry(reportmodel.titles2, text, " , ")
                                        var left = reportmodel.removeEntry(ids, String(model.brand_id), ",")
                                        productfiltermodel.filterBrands = left === "- Any -" ? "" : left
                                    }
                                }
                            }
                        }
                    }
                }
                Text { text: "Manufacturer:" }
                ColumnLayout {
                    Layout.fillWidth: true
                    RowLayout {
                        Text {
                            id: manufacturerText
                            objectName: "manufacturerText"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: reportmodel.titles3
                        }
                        Button {
                            objectName: "manselectbutton"
                            text: manselect.visible ? "Hide Options" : "Select"
                            onClicked: manselect.visible = !manselect.visible
                        }
                    }
                    GridLayout {
                        id: manselect
                        objectName: "manselect"
                        columns: 3
                        visible: false
                        Repeater {
                            model: ManufacturersModel { id: manufacturersmodel }
                            CheckBox {
                                objectName: "manufacturer_" + model.manufacturer_id
                                text: model.title
                                checked: productfiltermodel.hasManufacturer(model.manufacturer_id)
                                style: CheckBoxStyle {
                                    spacing: typeof appstyle !== "undefined" ? appstyle.pads : 2
                                    indicator: Rectangle {
                                        implicitWidth: 20
                                        implicitHeight: 20
                                        radius: 3
                                        border.width: 1
                                        border.color: control.activeFocus ? "darkblue" : "gray"
                                        Rectangle {
                                            visible: control.checked
                                            color: "#555"
                                            border.color: "#333"
                                            radius: 1
                                            anchors.margins: 4
                                            anchors.fill: parent
                                        }
                                    }
                                }
                                onCheckedStateChanged: {
                                    var ids = productfiltermodel.filterManufacturers
                                    if (checked) {
                                        reportmodel.titles3 = reportmodel.addEntry(reportmodel.titles3, text, " , ")
                                        productfiltermodel.filterManufacturers = reportmodel.addEntry(ids === "" ? "- Any -" : ids, String(model.manufacturer_id), ",")
                                    } else {
                                        reportmodel.titles3 = reportmodel.removeEntry(reportmodel.titles3, text, " , ")
                                        var left = reportmodel.removeEntry(ids, String(model.manufacturer_id), ",")
                                        productfiltermodel.filterManufacturers = left === "- Any -" ? "" : left
                                    }
                                }
                            }
                        }
                    }
                }
                    Text { text: "Minimum Price" }
                    TextField {
                        objectName: "minprice"
                        implicitWidth: 150
                        implicitHeight: 30
                        text: productfiltermodel.filtermap["pricemin"] !== undefined ? productfiltermodel.filtermap["pricemin"] : ""
                        onTextChanged: {
                            productfiltermodel.minPrice = text
                            console.log("Min Price Altered: " + productfiltermodel.minPrice)
                        }
                    }
                    Text { text: "Maximum Price" }
                    TextField {
                        objectName: "maxprice"
                        implicitWidth: 150
                        implicitHeight: 30
                        text: productfiltermodel.filtermap["pricemax"] !== undefined ? productfiltermodel.filtermap["pricemax"] : ""
                        onTextChanged: productfiltermodel.maxPrice = text
                    }
                    Text { text: "In Stock" }
                    RowLayout {
                        ExclusiveGroup { id: tabPositionGroup }
                        RadioButton {
                            objectName: "instockyes"
                            text: "Yes"
                            exclusiveGroup: tabPositionGroup
                            checked: !!productfiltermodel.filtermap["instock"]
                            onCheckedChanged: productfiltermodel.isInStock = checked
                        }
                        RadioButton {
                            objectName: "instockno"
                            text: "No"
                            exclusiveGroup: tabPositionGroup
                            checked: !productfiltermodel.filtermap["instock"]
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
