import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "PlanogramFigures.js" as Figures

// The planogram areas of the current location with how far each meets its plan.
ColumnLayout {
    id: root
    property string pagetitle: "Planogram Areas"
    readonly property bool maywrite: appsettings.secureAccess("permissions/planograms", "write", appsettings.location_id)

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    function refresh() {
        areasmodel.reload()
    }

    function newArea() {
        if (!appsettings.secureAccess("permissions/planograms", "write", appsettings.location_id))
            return
        stackView.push({ item: Qt.resolvedUrl("FormArea.qml"), properties: { area_id: 0, objectName: "FormArea" } })
    }

    function openRow(row) {
        if (row < 0)
            return
        var entry = areasmodel.get(row)
        if (entry.area_id === undefined)
            return
        stackView.push({ item: Qt.resolvedUrl("PagePlanogramDetails.qml"),
                         properties: { area_id: Number(entry.area_id), objectName: "PagePlanogramDetails" } })
    }

    AreasTableModel {
        id: areasmodel
        objectName: "areasmodel"
        location_id: appsettings.location_id
    }

    LocationModel {
        id: locationmodel
        location_id: appsettings.location_id
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: headerrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: headerrow
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text {
                objectName: "headertitle"
                text: "Planogram Areas (" + locationmodel.title + ")"
                color: Style.primaryTextColor
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "newareabutton"
                text: qsTr("New Planogram Area")
                visible: root.maywrite
                onClicked: root.newArea()
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.fill: parent
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: qsTr("Find Area...")
                onTextChanged: areasmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: qsTr("Clear")
                onClicked: searchbox.text = ""
            }
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: areasmodel

        rowDelegate: Rectangle {
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }

        TableViewColumn {
            role: "accuracy"
            title: "Indicator"
            width: 50
            delegate: Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                color: styleData.row >= 0 ? areasmodel.getColour(styleData.row) : "transparent"
                ElementProgressCircle {
                    anchors.centerIn: parent
                    size: 40
                    lineWidth: 5
                    showBackground: true
                    colorBackground: "#E6E6E6"
                    arcBegin: 0
                    arcEnd: Figures.ringEnd(styleData.value)
                    colorCircle: Figures.ringColour(styleData.value)
                }
                Text {
                    anchors.centerIn: parent
                    font.pixelSize: 10
                    text: Figures.ringLabel(styleData.value)
                }
            }
        }
        TableViewColumn { role: "title"; title: "Planogram Area Name" }
        TableViewColumn { role: "description"; title: "Description" }
        TableViewColumn { role: "actualquantity"; title: "Current Total" }
        TableViewColumn { role: "actualexpected"; title: "Current Matching" }
        TableViewColumn { role: "newitems"; title: "New Items" }
        TableViewColumn { role: "expectedquantity"; title: "Desired Total" }
        TableViewColumn { role: "comparison"; title: "Comparison" }

        onActivated: root.openRow(row)
    }
}
