import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The locations list: stores and suppliers with a search, leading to a
// location's details, the stock summaries, a new location and store groups.
ColumnLayout {
    id: root
    property string pagetitle: "Locations"

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    // Reads the rows again (keeping the search) so a saved location is listed.
    function refresh() {
        locationsmodel.reset()
    }

    function pushPage(file, properties) {
        stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
    }

    function openRow(row) {
        if (row < 0)
            return
        var entry = locationsmodel.get(row)
        if (entry.location_id === undefined)
            return
        var id = Number(entry.location_id)
        if (id < 0)
            pushPage("PageLocationSummary.qml", { location_id: id, objectName: "PageLocationSummary" })
        else
            pushPage("PageLocationDetails.qml", { location_id: id, objectName: "PageLocationDetails" })
    }

    LocationsTableModel {
        id: locationsmodel
        objectName: "locationsmodel"
    }

    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
        Layout.preferredHeight: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Locations"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "storegroupsbutton"
                text: qsTr("Manage Store Groups")
                onClicked: root.pushPage("PageStoreGroupsHome.qml", { location_id: 0, objectName: "PageStoreGroupsHome" })
            }
            Button {
                objectName: "newlocationbutton"
                text: qsTr("New Location")
                onClicked: root.pushPage("FormLocation.qml", { location_id: 0, objectName: "FormLocation" })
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
                placeholderText: qsTr("Find Location...")
                onTextChanged: locationsmodel.searchstring = text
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
        model: locationsmodel

        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }

        TableViewColumn { role: "title"; title: "Store Name"; width: root.width * 0.15 }
        TableViewColumn { role: "address1"; title: "Address"; width: root.width * 0.15 }
        TableViewColumn { role: "city"; title: "City"; width: root.width * 0.15 }
        TableViewColumn { role: "county"; title: "State/County"; width: root.width * 0.15 }
        TableViewColumn { role: "country"; title: "Country"; width: root.width * 0.15 }
        TableViewColumn { role: "contactname"; title: "Contact Name"; width: root.width * 0.15 }
        TableViewColumn { role: "contactemail"; title: "Contact Email"; width: root.width * 0.15 }
        TableViewColumn { role: "contactphone"; title: "Contact Number"; width: root.width * 0.10 }

        onActivated: root.openRow(row)
    }
}
