import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The live store groups with their member counts.
ColumnLayout {
    id: root
    property string pagetitle: "Locations"
    property int location_id: 0
    readonly property bool maywrite: appsettings.secureAccess("permissions/locations", "write")

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    function refresh() {
        storegroupsmodel.refresh()
    }

    function openRow(row) {
        if (row < 0)
            return
        var entry = storegroupsmodel.get(row)
        if (entry.storegroup_id === undefined)
            return
        stackView.push({ item: Qt.resolvedUrl("PageStoreGroupsDetails.qml"),
                         properties: { storegroup_id: Number(entry.storegroup_id), objectName: "PageStoreGroupsDetails" } })
    }

    StoreGroupsModel {
        id: storegroupsmodel
        objectName: "storegroupsmodel"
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
            Text { text: "Locations"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Manage Store Groups"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "creategroupbutton"
                text: qsTr("Create Group")
                visible: root.maywrite
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormStoreGroup.qml"),
                                            properties: { storegroup_id: 0, objectName: "FormStoreGroup" } })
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
                placeholderText: qsTr("Find Store Groups...")
                onTextChanged: storegroupsmodel.search(text)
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
        model: storegroupsmodel
        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }
        TableViewColumn { role: "title"; title: "Group Name"; width: pagetable.width * 0.6 }
        TableViewColumn { role: "locations"; title: "No. Stores In Group"; width: pagetable.width * 0.3 }
        onActivated: root.openRow(row)
    }
}
