import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// A copy of the field form whose type box starts on "Text" whatever the
// field's stored type.
ProductCustomFieldModel {
    id: productfieldmodel
    property string pagetitle: productfield_id === 0 ? "New Field" : "Modify Field"
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function saveField() {
        if (!appsettings.secureAccess("permissions/products", "write")) {
            alert.message = "You do not have permission to change product fields"
            return
        }
        loading.message = "Saving"
        productfieldmodel.save()
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }

    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    ListModel {
        id: fieldtypes
        ListElement { value: "text"; text: "Text" }
        ListElement { value: "image"; text: "Image" }
        ListElement { value: "video"; text: "Video" }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 0

        // 1: title bar
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: titlerow.implicitHeight + 10
            color: Style.primaryColor
            RowLayout {
                id: titlerow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Products"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text {
                    objectName: "fieldcrumb"
                    text: productfieldmodel.title
                    color: Style.primaryTextColor
                    visible: productfieldmodel.productfield_id !== 0
                }
                Text {
                    text: ">"
                    color: Style.primaryTextColor
                    visible: productfieldmodel.productfield_id !== 0
                }
                Text {
                    objectName: "lastcrumb"
                    text: productfieldmodel.productfield_id !== 0 ? "Edit Field" : "New Field"
                    color: Style.primaryTextColor
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "savebutton"
                    text: "Save"
                    visible: productfieldmodel.canwrite
                    onClicked: productfieldmodel.saveField()
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: stackView.cleanPop()
                }
            }
        }

        // 2: the field's title and type
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Item {
                x: 0
                y: 0
                width: parent.width - 20
                height: parent.height
                GridLayout {
                    id: grid
                    columns: 2
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    Text { text: "Title :" }
                    TextField {
                        id: titlefield
                        objectName: "titlefield"
                        Layout.fillWidth: true
                        Layout.margins: appstyle.padl
                        text: productfieldmodel.title
                        onTextChanged: productfieldmodel.title = text
                    }
                    Text { text: "Type :" }
                    ComboBox {
                        id: typecombo
                        objectName: "typecombo"
                        Layout.fillWidth: true
                        Layout.margins: appstyle.padl
                        model: fieldtypes
                        textRole: "text"
                        currentIndex: 0
                        onCurrentIndexChanged: {
                            if (currentIndex >= 0 && currentIndex < fieldtypes.count)
                                productfieldmodel.type = fieldtypes.get(currentIndex).value
                        }
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
