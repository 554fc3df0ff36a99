import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Names the label and sets its size in printer dots.
LabelOverlay {
    id: popup
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property bool started: false
    readonly property bool custom: labelsizecombo.currentIndex === 3

    visible: form ? form.zones.length === 0 && form.label_id === 0 : false

    function select(index) {
        var option = Rules.resolutionOptions[index]
        if (!option)
            return
        templatebuildermodel.resolutionWidth = option.width
        templatebuildermodel.resolutionHeight = option.height
        console.log("Resolution Updated: W=" + option.width + " H=" + option.height)
    }

    // The starting size of a new label, then the entry of the label's own
    // size when one matches.
    function start() {
        if (templatebuildermodel.label_id === 0 && templatebuildermodel.duplicatetemplate === 0
                && templatebuildermodel.zones.length === 0)
            select(labelsizecombo.currentIndex)
        console.log("Resolution Dropdown Component.onCompleted")
        var match = -1
        for (var i = 0; i < Rules.resolutionOptions.length; ++i) {
            var o = Rules.resolutionOptions[i]
            console.log("Testing: W=" + o.width + " H=" + o.height)
            if (o.width === templatebuildermodel.resolutionWidth && o.height === templatebuildermodel.resolutionHeight) {
                console.log("Match found")
                match = i
            } else {
                console.log("No match found")
            }
        }
        started = true
        if (match !== -1)
            labelsizecombo.currentIndex = match
    }

    function ok() {
        console.log("Next pressed")
        if (templatebuildermodel.title !== "") {
            notitleerror.visible = false
            visible = false
        } else {
            notitleerror.visible = true
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 550
        height: grid.height + 40
        color: "white"
        border.color: "grey"
        border.width: 1
        GridLayout {
            id: grid
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            columns: 2

            Text { text: "Title:" }
            TextField {
                objectName: "labeltitle"
                Layout.fillWidth: true
                text: popup.form ? popup.form.title : ""
                onTextChanged: if (popup.form) popup.form.title = text
            }
            Item { width: 1; height: 1; visible: notitleerror.visible }
            Text {
                id: notitleerror
                objectName: "notitleerror"
                text: "Please enter a 'Title' for this label"
                color: "red"
                visible: false
            }
            Text { text: "Target Resolution:" }
            ComboBox {
                id: labelsizecombo
                objectName: "labelsizecombo"
                Layout.fillWidth: true
                model: Rules.resolutionOptions.map(function(o) { return o.text })
                currentIndex: 1
                onCurrentIndexChanged: if (popup.started && popup.form) popup.select(currentIndex)
            }
            Text { text: "Measurement Units:"; visible: popup.custom }
            RowLayout {
                visible: popup.custom
                ExclusiveGroup { id: measurementgroup }
                RadioButton { id: measuremm; objectName: "measuremm"; text: "mm"; checked: true; exclusiveGroup: measurementgroup }
                RadioButton { objectName: "measureinches"; text: "inches"; exclusiveGroup: measurementgroup }
            }
            Text { text: "Custom Width:"; visible: popup.custom }
            LabelSizeRow {
                objectName: "widthrow"
                visible: popup.custom
                dots: popup.form ? popup.form.resolutionWidth : 0
                onDotsEdited: templatebuildermodel.resolutionWidth = value
            }
            Text { text: "Custom Height:"; visible: popup.custom }
            LabelSizeRow {
                objectName: "heightrow"
                visible: popup.custom
                dots: popup.form ? popup.form.resolutionHeight : 0
                onDotsEdited: templatebuildermodel.resolutionHeight = value
            }
            Text {
                Layout.columnSpan: 2
                visible: popup.custom
                text: "(300dpi => 1 inch = 300 dots, 1cm = 118 dots)"
            }
            Button {
                objectName: "setupok"
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: popup.ok()
            }
        }
    }
}
