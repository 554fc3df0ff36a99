import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Lists the price groups and creates or edits one (title and currency).
// Uses the shell's `loading` and the form's `alert`.
Rectangle {
    id: root

    property int productpricegroup_id: 0
    readonly property bool maywrite: appsettings.secureAccess("permissions/products", "write")

    anchors.fill: parent
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false
    state: "LISTOPTIONS"

    onVisibleChanged: {
        state = "LISTOPTIONS"
        showanimation.start()
    }

    ProductPriceGroupModel {
        id: valuemodel
        autoload: true
        productpricegroup_id: root.productpricegroup_id
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            valuesmodel.refresh()
            root.state = "LISTOPTIONS"
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = message
        }
    }

    ProductPriceGroupsModel { id: valuesmodel }

    MouseArea { anchors.fill: parent }

    ParallelAnimation {
        id: showanimation
        NumberAnimation { target: formborder; property: "scale"; from: 0.5; to: 1 }
        NumberAnimation { target: formborder; property: "opacity"; from: 0; to: 1 }
    }

    Rectangle {
        id: formborder
        anchors.fill: parent
        anchors.margins: 20
        border.width: 1
        border.color: "darkgrey"

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 11
            spacing: 10

            Row {
                id: buttons
                anchors.right: parent.right
                spacing: 10
                Button {
                    objectName: "pricegroupcreate"
                    text: "Create New"
                    visible: root.state === "LISTOPTIONS" && root.maywrite
                    onClicked: {
                        root.state = "EDITOPTION"
                        root.productpricegroup_id = 0
                    }
                }
                Button {
                    objectName: "pricegroupback"
                    text: "Back"
                    visible: root.state === "EDITOPTION"
                    onClicked: root.state = "LISTOPTIONS"
                }
                Button {
                    objectName: "pricegroupsave"
                    text: "Save"
                    visible: root.state === "EDITOPTION" && root.maywrite
                    onClicked: {
                        if (!appsettings.secureAccess("permissions/products", "write")) {
                            alert.message = "You do not have permission to edit price groups."
                            return
                        }
                        // a group is never stored without the currency its box shows
                        if (valuemodel.currency_code === "")
                            valuemodel.currency_code = currencybox.currentText
                        loading.message = "Saving"
                        valuemodel.save()
                    }
                }
                Button {
                    objectName: "pricegroupclose"
                    text: "Close"
                    onClicked: root.visible = false
                }
            }

            ListView {
                id: table
                objectName: "pricegrouptable"
                width: parent.width
                height: parent.height - buttons.height - 10
                visible: root.state === "LISTOPTIONS"
                clip: true
                model: valuesmodel
                currentIndex: -1
                header: Row {
                    width: table.width
                    Label { width: parent.width / 2; text: "Title"; font.bold: true; padding: 5 }
                    Label { width: parent.width / 2; text: "Currency"; font.bold: true; padding: 5 }
                }
                delegate: Rectangle {
                    width: table.width
                    height: 30
                    color: ListView.isCurrentItem ? "darkgray" : (index % 2 ? "#ffffff" : "#f6f6f6")
                    Row {
                        anchors.fill: parent
                        Text { width: parent.width / 2; height: 30; leftPadding: 5; verticalAlignment: Text.AlignVCenter; text: model.title }
                        Text { width: parent.width / 2; height: 30; leftPadding: 5; verticalAlignment: Text.AlignVCenter; text: model.currency_code }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            table.currentIndex = index
                            root.state = "EDITOPTION"
                            root.productpricegroup_id = valuesmodel.get(table.currentIndex).productpricegroup_id
                        }
                    }
                }
            }

            Grid {
                width: parent.width
                columns: 2
                spacing: 10
                visible: root.state === "EDITOPTION"
                Label { text: "Value:"; height: titlefield.height; verticalAlignment: Text.AlignVCenter }
                TextField {
                    id: titlefield
                    objectName: "pricegrouptitle"
                    width: parent.width * 0.7
                    text: valuemodel.title
                    onTextChanged: if (valuemodel.title !== text) valuemodel.title = text
                }
                Label { text: "Currency:"; height: currencybox.height; verticalAlignment: Text.AlignVCenter }
                ComboBox {
                    id: currencybox
                    objectName: "pricegroupcurrency"
                    width: parent.width * 0.7
                    model: ["EUR", "GBP", "USD"]
                    onActivated: {
                        if (valuemodel.currency_code !== currentText)
                            valuemodel.currency_code = currentText
                    }
                }
            }
        }
    }
}
