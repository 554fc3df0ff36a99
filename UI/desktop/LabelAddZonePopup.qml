import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Asks for the name and type of a new zone and appends it.
LabelOverlay {
    id: popup
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property string title: ""
    property string newzonetype: "text"
    property bool showError: false

    visible: form ? form.zones.length === 0 && !setuplabelpopup.visible : false

    function ok() {
        if (title === "") {
            showError = true
            return
        }
        showError = false
        console.log("addzonepopup.newzonetype: " + newzonetype)
        templatebuildermodel.appendZone(Rules.newZone(newzonetype, title))
        visible = false
    }

    function cancel() {
        if (templatebuildermodel.zones.length > 0)
            visible = false
    }

    Rectangle {
        anchors.centerIn: parent
        width: 300
        height: column.height + 20
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            id: column
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            Text { text: "Add New Zone"; font.bold: true }
            Text {
                id: errorTxt
                objectName: "errorTxt"
                text: "Error! Please fill zone name"
                color: "red"
                visible: popup.showError
            }
            Text { text: "Zone Name:" }
            TextField {
                objectName: "zonenamefield"
                Layout.fillWidth: true
                placeholderText: "New Zone"
                text: popup.title
                onTextChanged: popup.title = text
            }
            Text { text: "Zone Type:" }
            ExclusiveGroup { id: tabPositionGroup }
            RadioButton {
                objectName: "typeprodtext"
                text: "Product Text"
                exclusiveGroup: tabPositionGroup
                onCheckedChanged: if (checked) popup.newzonetype = "prodtext"
            }
            RadioButton {
                objectName: "typetext"
                text: "Text"
                checked: true
                exclusiveGroup: tabPositionGroup
                onCheckedChanged: if (checked) popup.newzonetype = "text"
            }
            RadioButton {
                objectName: "typeimage"
                text: "Image"
                exclusiveGroup: tabPositionGroup
                onCheckedChanged: if (checked) popup.newzonetype = "image"
            }
            RadioButton {
                objectName: "typebarcode"
                text: "Barcode"
                exclusiveGroup: tabPositionGroup
                onCheckedChanged: if (checked) popup.newzonetype = "barcode"
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { objectName: "addzonecancel"; text: "Cancel"; onClicked: popup.cancel() }
                Button { objectName: "addzoneok"; text: "OK"; onClicked: popup.ok() }
            }
        }
    }
}
