import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The planogram areas of the device's location with their stocking state,
// filtered and grouped from the drawer.
Rectangle {
    id: root

    property string pagetitle: "Planograms"
    property alias location_id: locationmodel.location_id

    function refresh() {
        areasmodel.reload()
    }

    function colourcode(actualquantity, expectedquantity, newitems) {
        if (actualquantity == expectedquantity && newitems == 0)
            return "#B0E57C"
        if (actualquantity == expectedquantity && newitems > 0)
            return "#B4D8E7"
        if (actualquantity < expectedquantity)
            return "#FFAEAE"
        return "lightgrey"
    }

    function rowColour(sublocation, actualexpected, expectedquantity, newitems) {
        if (sublocation === true || sublocation === 1)
            return "lightgrey"
        return colourcode(actualexpected, expectedquantity, newitems)
    }

    width: approot.width
    height: approot.height

    LocationModel {
        id: locationmodel
        objectName: "locationmodel"
        location_id: appsettings.location_id
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: AreasTableModel {
            id: areasmodel
            objectName: "areasmodel"
            location_id: appsettings.location_id
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 1
                    spacing: 10
                    Button {
                        objectName: "newareabutton"
                        width: grid.width
                        text: "New Planogram Area"
                        visible: appsettings.secureAccess("permissions/planograms", "write")
                        onClicked: stackView.push({ item: Qt.resolvedUrl("FormArea.qml"),
                                                    properties: { area_id: 0, objectName: "FormArea" } })
                    }
                    Column {
                        width: grid.width
                        FieldContent { objectName: "storefield"; fieldname: "Store"; fieldvalue: locationmodel.title }
                    }
                }
            }
            ListTitle {
                id: listtitle
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                text: "Planogram Locations"
                Button {
                    objectName: "searchfilter"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: parent.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }

        delegate: Item {
            id: rowitem
            objectName: "arearow"
            width: listview.width
            height: item.height
            readonly property color rowcolour: root.rowColour(model.sublocation, model.actualexpected,
                                                              model.expectedquantity, model.newitems)
            Rectangle {
                objectName: "shading"
                width: rowitem.height
                height: rowitem.width
                anchors.centerIn: parent
                rotation: 90
                gradient: Gradient {
                    GradientStop { position: 0.0; color: rowitem.rowcolour }
                    GradientStop { position: 0.25; color: "white" }
                    GradientStop { position: 0.75; color: "white" }
                    GradientStop { position: 1.0; color: rowitem.rowcolour }
                }
            }
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                height: item.height
                AreaDelegate {
                    id: item
                    onClicked: stackView.push({ item: Qt.resolvedUrl("PagePlanogramDetails.qml"),
                                                properties: { area_id: model.area_id, objectName: "PagePlanogramDetails" } })
                }
            }
        }

        section.property: areasmodel.groupresults ? "comparison" : ""
        section.criteria: ViewSection.FullString
        section.delegate: ItemDelegate {
            id: control
            width: listview.width
            text: section
            contentItem: Text {
                rightPadding: control.spacing
                text: control.text
                font.bold: true
                color: Style.primaryTextColor
                elide: Text.ElideRight
                visible: control.text !== ""
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: Style.primaryColor }
        }
    }

    Button {
        objectName: "backtotop"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Drawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PagePlanogramHome"
                    ? Qt.styleHints.startDragDistance : 0

        ListView {
            id: listView
            anchors.fill: parent
            currentIndex: -1
            ScrollIndicator.vertical: ScrollIndicator {}
            header: ColumnLayout {
                width: viewsettingsdrawer.width
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: "Planogram List Options"
                    font.bold: true
                    font.pixelSize: 10
                    padding: 10
                    color: Style.primaryTextColor
                    background: Rectangle { color: Style.primaryColor }
                }
                CheckDelegate {
                    objectName: "showsublocations"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Untracked Areas"
                    checked: areasmodel.showsublocations
                    onCheckedChanged: if (areasmodel.showsublocations !== checked) areasmodel.showsublocations = checked
                    background: Rectangle { color: "lightgrey" }
                }
                CheckDelegate {
                    objectName: "showplanograms"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Tracked Areas"
                    checked: areasmodel.showplanograms
                    onCheckedChanged: if (areasmodel.showplanograms !== checked) areasmodel.showplanograms = checked
                }
                CheckDelegate {
                    objectName: "showunderstock"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Understocked Areas"
                    visible: areasmodel.showplanograms
                    checked: areasmodel.showunderstock
                    onCheckedChanged: if (areasmodel.showunderstock !== checked) areasmodel.showunderstock = checked
                    background: Rectangle { color: "#FFAEAE" }
                }
                CheckDelegate {
                    objectName: "showcorrect"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Correctly Stocked Areas"
                    visible: areasmodel.showplanograms
                    checked: areasmodel.showcorrect
                    onCheckedChanged: if (areasmodel.showcorrect !== checked) areasmodel.showcorrect = checked
                    background: Rectangle { color: "#B0E57C" }
                }
                CheckDelegate {
                    objectName: "showoverstock"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Show Overstocked Areas"
                    visible: areasmodel.showplanograms
                    checked: areasmodel.showoverstock
                    onCheckedChanged: if (areasmodel.showoverstock !== checked) areasmodel.showoverstock = checked
                    background: Rectangle { color: "#B4D8E7" }
                }
                CheckDelegate {
                    objectName: "groupresults"
                    Layout.fillWidth: true
                    font.pixelSize: 10
                    text: "Group By Stocking Level"
                    checked: areasmodel.groupresults
                    onCheckedChanged: if (areasmodel.groupresults !== checked) areasmodel.groupresults = checked
                }
            }
        }
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }
}
