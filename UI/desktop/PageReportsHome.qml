import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The list of reports; each entry opens its page with the report period
// (and, for product interaction, the report locations) of the moment.
// Without the reports right the page shows the permission message and
// closes.
Item {
    id: root

    property string pagetitle: "Reports"
    readonly property bool allowed: typeof appsettings !== "undefined"
                                    && appsettings.secureAccess("permissions/reports", "read")

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    readonly property var entries: [
        { text: "Product Interaction and Sales Report", page: "PageReportProductInteraction.qml",
          name: "PageReportProductInteraction", period: true, locations: true },
        { text: "Category Comparison Report", page: "PageReportCategoryComparison.qml",
          name: "PageReportCategoryComparison", period: true },
        { text: "Brand Comparison Report", page: "PageReportStockByBrand.qml",
          name: "PageReportStockByBrand", period: true },
        { text: "Manufacturer Comparison Report", page: "PageReportManufacturerComparison.qml",
          name: "PageReportManufacturerComparison", period: true },
        { text: "Stock Age Report", page: "PageReportStockAge.qml", name: "PageReportStockAge", period: true },
        { text: "Planogram Performance Report", page: "PageReportPlanogramPerformance.qml",
          name: "PageReportPlanogramPerformance", period: true },
        { text: "Report Generator", page: "PageReportGenerator.qml", name: "PageReportGenerator" }
    ]

    function open(index) {
        var entry = entries[index]
        var properties = { objectName: entry.name }
        if (entry.period) {
            properties.startDate = appsettings.reportstart
            properties.endDate = appsettings.reportend
        }
        if (entry.locations) {
            properties.locationIDFirst = appsettings.reportlocation1
            properties.locationIDSecond = appsettings.reportlocation2
        }
        stackView.push({ item: Qt.resolvedUrl(entry.page), properties: properties })
    }

    // the Reports tile's right and request
    function refuse() {
        appsettings.posection = "permissions/reports"
        appsettings.polevel = "write"
        if (typeof nopermissionmsg !== "undefined")
            nopermissionmsg.visible = true
        if (typeof stackView !== "undefined" && stackView.currentItem === root)
            stackView.pop()
    }

    Component.onCompleted: if (!allowed && typeof appsettings !== "undefined") Qt.callLater(refuse)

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
                onClicked: stackView.pop(stackView.find(function (item) { return item.objectName == "PageHomeScreen" }))
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        id: formfields
        z: 10
        visible: root.allowed
        anchors.top: breadcrumbtrail.bottom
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
                height: implicitHeight
                Repeater {
                    model: root.entries.length
                    FieldContent {
                        id: entry
                        objectName: "entry" + index
                        fieldname: root.entries[index].text
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: entry.state = "HOVERED"
                            onExited: entry.state = "NORMAL"
                            onClicked: root.open(index)
                        }
                    }
                }
            }
        }
    }

    Item {
        anchors.top: formfields.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
    }
}
