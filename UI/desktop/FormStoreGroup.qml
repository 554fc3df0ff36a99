import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Edits a store group's title and member locations; as a page of the stack
// or embedded in another page (modal).
StoreGroupModel {
    id: storegroupmodel
    property bool modal: false
    signal closeModal()
    readonly property bool maywrite: appsettings.secureAccess("permissions/locations", "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function refused() {
        if (appsettings.secureAccess("permissions/locations", "write"))
            return false
        alert.message = "You do not have permission to change store groups"
        return true
    }

    function saveForm() {
        if (refused())
            return
        save()
    }

    function deleteGroup() {
        confirmdelete.visible = false
        if (refused())
            return
        trash()
    }

    function close() {
        if (modal)
            closeModal()
        else
            stackView.cleanPop()
    }

    function setAll(checked) {
        for (var i = 0; i < checkboxes.count; ++i)
            checkboxes.itemAt(i).checked = checked
    }

    onSaveFailed: {
        // a refused delete: the message shows on top of the question
        confirmdelete.visible = false
        showLoading("")
        alert.message = message
    }
    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        close()
    }

    LocationsModel {
        id: locationsmodel
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: backbutton.height + 10
        color: Style.primaryColor
        RowLayout {
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text { text: ">"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text { text: "Locations"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text { text: ">"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text { text: "Manage Store Groups"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text { text: ">"; color: Style.primaryTextColor; visible: !storegroupmodel.modal }
            Text {
                objectName: "heading"
                text: storegroupmodel.storegroup_id !== 0 ? "Edit Group" : "Create New Group"
                color: Style.primaryTextColor
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "deletebutton"
                text: qsTr("Delete")
                visible: storegroupmodel.storegroup_id !== 0 && storegroupmodel.maywrite
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "savebutton"
                text: storegroupmodel.storegroup_id !== 0 ? qsTr("Update") : qsTr("Save")
                visible: storegroupmodel.maywrite
                onClicked: storegroupmodel.saveForm()
            }
            Button {
                id: backbutton
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: storegroupmodel.close()
            }
        }
    }

    ScrollView {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        Item {
            width: storegroupmodel.width - 40
            height: grid.implicitHeight + 20
            GridLayout {
                id: grid
                anchors.fill: parent
                anchors.margins: 10
                columns: 2
                Label { text: "Title:" }
                TextField {
                    objectName: "titlefield"
                    Layout.fillWidth: true
                    Layout.margins: appstyle.padl
                    text: storegroupmodel.title
                    onTextChanged: storegroupmodel.title = text
                }
                Label { text: "Stores:"; Layout.alignment: Qt.AlignTop }
                Column {
                    Layout.fillWidth: true
                    spacing: 5
                    Row {
                        spacing: 10
                        Button { objectName: "checkallbutton"; text: qsTr("Check All"); onClicked: storegroupmodel.setAll(true) }
                        Button { objectName: "uncheckallbutton"; text: qsTr("Uncheck All"); onClicked: storegroupmodel.setAll(false) }
                    }
                    Column {
                        id: checkboxcolumn
                        Repeater {
                            id: checkboxes
                            model: locationsmodel
                            CheckBox {
                                readonly property int location: model.location_id
                                text: model.title
                                Component.onCompleted: checked = storegroupmodel.inGroup(location)
                                onCheckedChanged: {
                                    if (checked === storegroupmodel.inGroup(location))
                                        return
                                    if (checked) {
                                        console.log("Inserting: " + location)
                                        storegroupmodel.insert(location)
                                    } else {
                                        console.log("Removing: " + location)
                                        storegroupmodel.remove(location)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 300
        message: ""
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        z: 301
        question: "Are you sure you wish to delete this store group?"
        onConfirmed: storegroupmodel.deleteGroup()
        onCancelled: visible = false
    }
}
