import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One store group's title and member locations.
StoreGroupModel {
    id: storegroupmodel
    readonly property bool maywrite: appsettings.secureAccess("permissions/locations", "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        load(storegroup_id)
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: headerrow.implicitHeight + 10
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
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Store Group Details"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "editgroupbutton"
                text: qsTr("Edit Store Group")
                visible: storegroupmodel.maywrite
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormStoreGroup.qml"),
                                            properties: { storegroup_id: storegroupmodel.storegroup_id,
                                                          objectName: "FormStoreGroup" } })
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    Column {
        id: formfields
        objectName: "formfields"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        FieldContent { fieldname: "Title"; fieldvalue: storegroupmodel.title }
        Repeater {
            objectName: "memberrows"
            model: storegroupmodel.locations
            FieldContent { fieldname: "Location"; fieldvalue: modelData }
        }
    }
}
