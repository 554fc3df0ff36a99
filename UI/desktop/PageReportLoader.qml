import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "../mobile/ReportDates.js" as Dates

// The reports: two product filters compared across six report tabs.
Item {
    id: root

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    function refresh() {
        console.log("root refresh called")
    }

    function firstOfMonth(d) {
        return new Date(d.getFullYear(), d.getMonth(), 1)
    }
    function lastOfMonth(d) {
        return new Date(d.getFullYear(), d.getMonth() + 1, 0)
    }

    function sameDate(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth()
                && a.getDate() === b.getDate()
    }

    // A tab's content: the section's loader under a loading screen.
    component SectionHolder: Item {
        property string loadername
        property string document
        property var first: null
        property var second: null
        Loader {
            id: sectionloader
            objectName: parent.loadername
            anchors.fill: parent
            anchors.margins: 10
        }
        ElementLoadingScreen {
            visible: sectionloader.status !== Loader.Ready
        }
        Component.onCompleted: sectionloader.setSource(Qt.resolvedUrl(document),
                                                       { filter1: first, filter2: second })
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: trailrow.height + 10
        color: Style.primaryColor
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
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    ProductFilterModel {
        id: filter1
        objectName: "filter1"
        manualupdatesignal: true
        synceddates: false
        rangestart: root.firstOfMonth(new Date())
        rangeend: root.lastOfMonth(new Date())
        // copied as the same day in any zone
        onRangestartChanged: if (filterselect.matchfilterdates) filter2.rangestart = Dates.modelDate(rangestart)
        onRangeendChanged: if (filterselect.matchfilterdates) filter2.rangeend = Dates.modelDate(rangeend)
    }

    ProductFilterModel {
        id: filter2
        objectName: "filter2"
        manualupdatesignal: true
        rangestart: root.firstOfMonth(new Date())
        rangeend: root.lastOfMonth(new Date())
    }

    Rectangle {
        id: reportfilterarea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: breadcrumbtrail.bottom
        height: filterrow.height + 10
        RowLayout {
            id: filterrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                id: filter1button
                objectName: "filter1button"
                text: filter1.buttontitle
                onClicked: {
                    filterselect.filtermodel = filter1
                    filterselect.mainfilter = true
                    filterselect.visible = true
                }
            }
            Text { text: "Compare to: " }
            Button {
                id: filter2button
                objectName: "filter2button"
                text: root.sameDate(filter2.rangestart, filter1.rangestart)
                      && root.sameDate(filter2.rangeend, filter1.rangeend) && filter2.empty
                      ? " - None Selected - " : filter2.buttontitle
                onClicked: {
                    filterselect.filtermodel = filter2
                    filterselect.mainfilter = false
                    filterselect.visible = true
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
            SectionHolder { loadername: "overviewloader"; document: "ElementReportOverview.qml"; first: filter1; second: filter2 }
        }
        Tab {
            title: "Interaction Sessions"
            SectionHolder { loadername: "sessionsloader"; document: "ElementReportInteractionSessions.qml"; first: filter1; second: filter2 }
        }
        Tab {
            title: "Product Interactions"
            SectionHolder { loadername: "interactionsloader"; document: "ElementReportProductInteractions.qml"; first: filter1; second: filter2 }
        }
        Tab {
            title: "Interaction Duration"
            SectionHolder { loadername: "durationloader"; document: "ElementReportInteractionDuration.qml"; first: filter1; second: filter2 }
        }
        Tab {
            title: "Product Sales"
            SectionHolder { loadername: "salesloader"; document: "ElementReportProductSales.qml"; first: filter1; second: filter2 }
        }
        Tab {
            title: "Stock Age"
            active: true
            SectionHolder { loadername: "stockageloader"; document: "ElementReportStockAge.qml"; first: filter1; second: filter2 }
        }
    }

    ElementReportFilter {
        id: filterselect
        objectName: "filterselect"
        visible: false
        z: 600
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: breadcrumbtrail.bottom
        anchors.bottom: parent.bottom
    }
}
