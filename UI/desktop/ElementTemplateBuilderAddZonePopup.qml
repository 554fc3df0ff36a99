import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."
import "TemplateRules.js" as Rules

// Names a new zone, picks its kind and appends it with the kind's starting
// values. Shows by itself while the template has no zones and the set-up
// popup is hidden; an explicit show or hide replaces that rule.
FormTemplateBuilderContentOverlay {
    id: addzonepopup

    property string title: ""
    property string newzonetype: "text"
    property bool showError: false

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    readonly property var zoneTypes: Rules.zoneTypes.filter(function(t) { return t.type !== "prodvideo" })

    visible: builder !== null && builder.zones.length === 0
             && !(typeof setuptemplatepopup !== "undefined" && setuptemplatepopup.visible)

    function addZone() {
        if (title === "") {
            showError = true
            return
        }
        showError = false
        console.log("addzonepopup.newzonetype: " + newzonetype)
        if (builder !== null)
            builder.appendZone(Rules.newZone(newzonetype, title))
        visible = false
    }

    function cancel() {
        if (builder !== null && builder.zones.length > 0)
            visible = false
    }

    Rectangle {
        anchors.centerIn: parent
        width: 300
        height: addcol.height + 20
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            id: addcol
            x: 10
            y: 10
            width: parent.width - 20
            Text { text: qsTr("Add New Zone"); font.bold: true }
            Text {
                id: errorTxt
                objectName: "errorTxt"
                text: qsTr("Error! Please fill zone name")
                color: "red"
                visible: addzonepopup.showError
            }
            Text { text: qsTr("Zone Name:") }
            TextField {
                objectName: "newzonename"
                Layout.fillWidth: true
                placeholderText: "New Zone"
                text: addzonepopup.title
                onTextChanged: addzonepopup.title = text
            }
            Text { text: qsTr("Zone Type:") }
            ExclusiveGroup { id: tabPositionGroup }
            ColumnLayout {
                Layout.margins: 10
                Repeater {
                    model: addzonepopup.zoneTypes
                    RadioButton {
                        objectName: "zonetype_" + modelData.type
                        text: modelData.text
                        exclusiveGroup: tabPositionGroup
                        checked: index === 0
                        onCheckedChanged: if (checked) addzonepopup.newzonetype = modelData.type
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { objectName: "addzonecancel"; text: "Cancel"; onClicked: addzonepopup.cancel() }
                Button { objectName: "addzoneok"; text: "OK"; onClicked: addzonepopup.addZone() }
            }
        }
    }
}
