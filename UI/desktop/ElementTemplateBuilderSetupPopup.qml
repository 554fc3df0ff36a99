import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."
import "TemplateRules.js" as Rules

// The template's title, resolution, layout, scaling and letterbox colour,
// each written to the model as it changes. Shows by itself for a new
// template (no zones, no id); "OK" closes it once the template has a title.
FormTemplateBuilderContentOverlay {
    id: setuptemplatepopup

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias notitleerror: notitleerror
    property alias resolutioncombo: resolutioncombo
    property alias letterboxcol: letterboxcol
    property alias letterboxcolname: letterboxcolname

    visible: builder !== null && builder.zones.length === 0 && builder.template_id === 0

    function ok() {
        console.log("Next pressed")
        if (builder !== null && builder.title !== "") {
            notitleerror.visible = false
            visible = false
        } else {
            notitleerror.visible = true
        }
    }

    function chooseLetterbox() {
        if (typeof colorDialog === "undefined")
            return
        colorDialog.colourPreviewTarget = "letterboxColour"
        colorDialog.colourPreviewBox = letterboxcol
        colorDialog.colourPreviewText = letterboxcolname
        colorDialog.open()
    }

    // "#" and alpha, red, green, blue as two upper-case hexadecimal digits each.
    function colourText(c) {
        function hex(v) {
            var s = Math.round(v * 255).toString(16).toUpperCase()
            return s.length < 2 ? "0" + s : s
        }
        return c === undefined || c === null ? "" : "#" + hex(c.a) + hex(c.r) + hex(c.g) + hex(c.b)
    }

    // Shows the option of the model's resolution without writing it back;
    // a resolution outside the list leaves the box as it is.
    function matchResolution(logged) {
        var b = builder
        var match = -1
        for (var i = 0; i < Rules.resolutionOptions.length; ++i) {
            var r = Rules.resolutionOptions[i]
            if (logged)
                console.log("Testing: W=" + r.width + " H=" + r.height)
            if (b !== null && r.width === b.resolutionWidth && r.height === b.resolutionHeight) {
                if (logged)
                    console.log("Match found")
                match = i
            } else if (logged) {
                console.log("No match found")
            }
        }
        if (match >= 0 && match !== resolutioncombo.currentIndex) {
            resolutioncombo.ready = false
            resolutioncombo.currentIndex = match
        }
        resolutioncombo.ready = true
    }

    // another template loaded later shows its own resolution
    Connections {
        target: setuptemplatepopup.builder
        ignoreUnknownSignals: true
        function onResolutionWidthChanged() { if (resolutioncombo.ready) setuptemplatepopup.matchResolution(false) }
        function onResolutionHeightChanged() { if (resolutioncombo.ready) setuptemplatepopup.matchResolution(false) }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 550
        height: setupgrid.height + 40
        color: "white"
        border.color: "grey"
        border.width: 1
        GridLayout {
            id: setupgrid
            x: 20
            y: 20
            width: parent.width - 40
            columns: 2
            Text { text: "Title:" }
            TextField {
                objectName: "templatetitlefield"
                Layout.fillWidth: true
                text: setuptemplatepopup.builder !== null ? setuptemplatepopup.builder.title : ""
                onTextChanged: if (setuptemplatepopup.builder !== null) setuptemplatepopup.builder.title = text
            }
            Item { width: 1; height: 1; visible: notitleerror.visible }
            Text {
                id: notitleerror
                objectName: "notitleerror"
                text: "Please enter a 'Title' for this template"
                color: "red"
                visible: false
            }
            Text { text: "Target Resolution:" }
            ComboBox {
                id: resolutioncombo
                objectName: "resolutioncombo"
                Layout.fillWidth: true
                model: Rules.texts(Rules.resolutionOptions)
                currentIndex: 1
                // writes only once the stored resolution has been matched
                property bool ready: false
                onCurrentIndexChanged: {
                    var b = setuptemplatepopup.builder
                    if (!ready || currentIndex < 0 || b === null || currentIndex >= Rules.resolutionOptions.length)
                        return
                    var r = Rules.resolutionOptions[currentIndex]
                    ready = false
                    b.resolutionWidth = r.width
                    b.resolutionHeight = r.height
                    ready = true
                    console.log("Resolution Updated: W=" + r.width + " H=" + r.height)
                }
                Component.onCompleted: {
                    console.log("Resolution Dropdown Component.onCompleted")
                    setuptemplatepopup.matchResolution(true)
                }
            }
            Text { text: "Layout:" }
            RowLayout {
                spacing: 20
                ExclusiveGroup { id: layoutGroup }
                Repeater {
                    model: ["Landscape", "Portrait"]
                    RadioButton {
                        objectName: "layout_" + modelData
                        text: modelData
                        exclusiveGroup: layoutGroup
                        checked: setuptemplatepopup.builder !== null && setuptemplatepopup.builder.layout === modelData
                        onClicked: if (setuptemplatepopup.builder !== null) setuptemplatepopup.builder.layout = modelData
                    }
                }
            }
            Text { text: "Scaling:" }
            RowLayout {
                spacing: 20
                ExclusiveGroup { id: scalingGroup }
                Repeater {
                    model: ["Letterbox", "Scale & Crop", "Distort"]
                    RadioButton {
                        objectName: "scaling_" + index
                        text: modelData
                        exclusiveGroup: scalingGroup
                        checked: setuptemplatepopup.builder !== null && setuptemplatepopup.builder.scaling === modelData
                        onClicked: {
                            console.log("scaling changed: " + modelData)
                            if (setuptemplatepopup.builder !== null)
                                setuptemplatepopup.builder.scaling = modelData
                        }
                    }
                }
            }
            Text {
                text: qsTr("Letterbox Colour:")
                visible: setuptemplatepopup.builder !== null && setuptemplatepopup.builder.scaling === "Letterbox"
            }
            RowLayout {
                objectName: "letterboxrow"
                visible: setuptemplatepopup.builder !== null && setuptemplatepopup.builder.scaling === "Letterbox"
                Rectangle {
                    id: letterboxcol
                    objectName: "letterboxcol"
                    width: 20
                    height: 20
                    border.color: "black"
                    border.width: 1
                    color: setuptemplatepopup.builder !== null ? setuptemplatepopup.builder.letterboxColour : "black"
                }
                Text {
                    id: letterboxcolname
                    objectName: "letterboxcolname"
                    text: setuptemplatepopup.builder !== null ? setuptemplatepopup.colourText(setuptemplatepopup.builder.letterboxColour) : ""
                }
                Button { objectName: "chooseletterbox"; text: "Choose"; onClicked: setuptemplatepopup.chooseLetterbox() }
            }
            Button {
                objectName: "setupok"
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: setuptemplatepopup.ok()
            }
        }
    }
}
