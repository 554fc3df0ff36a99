import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."

// Display-mode settings: every option is written the moment it changes;
// "Start" opens the display in this page's own window.
Item {
    id: root
    objectName: "PageSettings"
    width: 100
    height: 62

    // 1: title bar
    Rectangle {
        id: breadcrumb
        objectName: "breadcrumb"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: breadcrumbrow.height + 10
        color: Style.primaryColor
        z: 1

        Row {
            id: breadcrumbrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            spacing: 5
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Home"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: ">"; color: Style.primaryTextColor }
            Text { id: pagename; anchors.verticalCenter: parent.verticalCenter; text: "Display Mode"; color: Style.primaryTextColor }
            Item {
                width: Math.max(0, breadcrumbrow.width - x - startbutton.width - backbutton.width - 2 * breadcrumbrow.spacing)
                height: 1
            }
            Button {
                id: startbutton
                objectName: "startbutton"
                text: "Start"
                enabled: settingfields.maywrite
                onClicked: displaymode.start()
            }
            Button {
                id: backbutton
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    // 2: the options
    ScrollView {
        id: scroller
        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Column {
            id: settingfields
            objectName: "settingfields"
            x: 20
            y: 20
            width: scroller.viewport.width - 40
            spacing: 20

            // Option writes need the display-mode right.
            readonly property bool maywrite: appsettings.secureAccess("permissions/displaymode", "write")
            readonly property var dm: reader.displaymode
            readonly property var stats: reader.livestats
            readonly property bool pickup: dm.trigger === "On Pickup"
            readonly property bool menuon: dm.menuactive
            enabled: maywrite

            // The leading integer of a size field's text (white space,
            // sign, then "0x" hexadecimal or decimal digits); null when
            // there is none.
            function leadingInteger(text) {
                var m = /^\s*([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)/.exec(text)
                if (!m)
                    return null
                var digits = m[2]
                var value = /^0[xX]/.test(digits) ? parseInt(digits.substring(2), 16) : parseInt(digits, 10)
                return m[1] === "-" ? -value : value
            }

            // A size field's text to its option: empty gives 0 (the field
            // stays empty); no number or one below -10000 gives 0 and "0".
            function applySize(field, setter) {
                if (field.text === "") {
                    setter(0)
                    return
                }
                var value = leadingInteger(field.text)
                if (value === null || value < -10000) {
                    field.text = "0"
                    setter(0)
                    return
                }
                setter(Math.min(value, 2147483647))
            }

            Grid {
                id: optionsgrid
                objectName: "optionsgrid"
                columns: 2
                spacing: 10
                verticalItemAlignment: Grid.AlignVCenter

                // Home screen
                Text { text: "Home Screen:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: homescreen }
                    RadioButton {
                        id: homewebsite
                        objectName: "homewebsite"
                        text: "Website"
                        exclusiveGroup: homescreen
                        checked: settingfields.dm.homescreen === DisplayModeSettings.Website
                        onCheckedChanged: if (checked) settingfields.dm.homescreen = DisplayModeSettings.Website
                    }
                    RadioButton {
                        id: homecontent
                        objectName: "homecontent"
                        text: "Ravel Content"
                        exclusiveGroup: homescreen
                        checked: settingfields.dm.homescreen === DisplayModeSettings.Template
                        onCheckedChanged: if (checked) settingfields.dm.homescreen = DisplayModeSettings.Template
                    }
                }

                // URL
                Text { text: "URL:"; visible: homewebsite.checked }
                TextField {
                    objectName: "urlfield"
                    visible: homewebsite.checked
                    width: 400
                    text: settingfields.dm.url
                    onTextChanged: settingfields.dm.url = text
                }

                // Template (home-screen template choice)
                Text { text: "Template:"; visible: homecontent.checked }
                Column {
                    id: templategrid
                    objectName: "templategrid"
                    visible: homecontent.checked
                    spacing: 10
                    Row {
                        width: 480
                        spacing: 5
                        Button {
                            id: templatebutton
                            objectName: "templatebutton"
                            width: 480 - (customisebutton.visible ? customisebutton.width + 5 : 0)
                            text: settingfields.dm.templatetitle
                            onClicked: templateselect.visible = true
                        }
                        Button {
                            id: customisebutton
                            objectName: "customisebutton"
                            text: "Customise"
                            visible: settingfields.dm.template_id !== 0
                            onClicked: templateeditorpopup.open()
                        }
                    }
                    Rectangle {
                        width: 480
                        height: 270
                        color: "transparent"
                        border.color: "darkgrey"
                        border.width: 1
                        Item {
                            id: previewimage
                            objectName: "previewimage"
                            anchors.fill: parent
                            anchors.margins: 1
                            clip: true

                            property var preview: null

                            function rebuild(filename) {
                                if (preview)
                                    preview.destroy()
                                preview = null
                                previewimage.children = []
                                preview = Qt.createQmlObject(settingfields.dm.getTemplate(), previewimage, filename)
                            }

                            Component.onCompleted: preview = Qt.createQmlObject(settingfields.dm.getTemplate(),
                                                                                previewimage, "generatedTemplate")
                        }
                    }
                }

                // Display
                Text { text: "Display:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: windowmode }
                    Repeater {
                        model: ["Fullscreen", "Windowed"]
                        RadioButton {
                            objectName: "window" + modelData
                            text: modelData
                            exclusiveGroup: windowmode
                            checked: settingfields.dm.window === modelData
                            onClicked: settingfields.dm.window = modelData
                        }
                    }
                }

                // Tag triggering
                Text { text: "Tag Triggering:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: triggermode }
                    Repeater {
                        model: ["In Range", "On Pickup"]
                        RadioButton {
                            objectName: "trigger" + modelData.replace(" ", "")
                            text: modelData
                            exclusiveGroup: triggermode
                            checked: settingfields.dm.trigger === modelData
                            onClicked: settingfields.dm.trigger = modelData
                        }
                    }
                }

                // Trigger timing
                Text { text: "Time Missing Before Triggering:"; visible: settingfields.pickup }
                Row {
                    visible: settingfields.pickup
                    spacing: 10
                    ExclusiveGroup { id: triggertimeGroup }
                    Repeater {
                        model: ["Fixed", "Dynamic"]
                        RadioButton {
                            objectName: "timing" + modelData
                            text: modelData
                            exclusiveGroup: triggertimeGroup
                            checked: settingfields.dm.triggertiming === modelData
                            onCheckedChanged: if (checked) settingfields.dm.triggertiming = modelData
                        }
                    }
                }

                Text {
                    text: "Time Calibration:"
                    visible: settingfields.pickup && settingfields.dm.triggertiming === "Dynamic"
                }
                Button {
                    objectName: "setuptiming"
                    visible: settingfields.pickup && settingfields.dm.triggertiming === "Dynamic"
                    text: "Setup/Adjust Timing"
                    onClicked: {
                        reader.saveSettings()
                        timingcalibrationpopup.visible = true
                    }
                }

                Text {
                    text: "Time Missing Before Triggering (msec):"
                    visible: settingfields.pickup && settingfields.dm.triggertiming === "Fixed"
                }
                OptionSlider {
                    objectName: "delaypickupslider"
                    visible: settingfields.pickup && settingfields.dm.triggertiming === "Fixed"
                    minimumValue: 0; maximumValue: 10000; stepSize: 100
                    stored: settingfields.dm.delaypickup
                    unit: " msecs"
                    onWrite: settingfields.dm.delaypickup = value
                }

                Text { text: "Time Missing Before Considered Lost (sec):"; visible: settingfields.pickup }
                OptionSlider {
                    objectName: "pickuplostslider"
                    visible: settingfields.pickup
                    minimumValue: 30; maximumValue: 300; stepSize: 30
                    follows: false
                    stored: settingfields.dm.pickuplost
                    unit: " secs"
                    onWrite: settingfields.dm.pickuplost = value
                }

                Text { text: "Delay Before Removing Product (msec):"; visible: !settingfields.pickup }
                OptionSlider {
                    objectName: "delayrangeslider"
                    visible: !settingfields.pickup
                    minimumValue: 0; maximumValue: 10000; stepSize: 50
                    stored: settingfields.dm.delayrange
                    unit: " msecs"
                    onWrite: settingfields.dm.delayrange = value
                }

                // Content time-out
                Text { text: "Content Timeout:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: contenttimeout }
                    RadioButton {
                        objectName: "contenttimeoutTimer"
                        text: "Close On Timer/End of Media"
                        exclusiveGroup: contenttimeout
                        checked: settingfields.dm.contenttimeout === "Timer"
                        onClicked: settingfields.dm.contenttimeout = "Timer"
                    }
                    RadioButton {
                        objectName: "contenttimeoutTag"
                        text: "Close After Tag Interaction"
                        exclusiveGroup: contenttimeout
                        checked: settingfields.dm.contenttimeout === "Tag"
                        onClicked: settingfields.dm.contenttimeout = "Tag"
                    }
                }

                Text { text: "Content Timeout Delay (msec):" }
                OptionSlider {
                    objectName: "contenttimeoutslider"
                    minimumValue: 0; maximumValue: 120000; stepSize: 1000
                    stored: settingfields.dm.contenttimeoutms
                    unit: " msecs"
                    onWrite: settingfields.dm.contenttimeoutms = value
                }

                Text { text: "Minimum Logged Interaction Duration (sec):" }
                OptionSlider {
                    objectName: "minloggedslider"
                    minimumValue: 0; maximumValue: 60; stepSize: 1
                    stored: settingfields.stats.minloggedinteraction
                    unit: " secs"
                    onWrite: settingfields.stats.minloggedinteraction = value
                }

                // Product menu
                Text { text: "Active Product Menu:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: menuactive }
                    RadioButton {
                        objectName: "menuYes"
                        text: "Yes"
                        exclusiveGroup: menuactive
                        checked: settingfields.dm.menuactive
                        onClicked: settingfields.dm.menuactive = true
                    }
                    RadioButton {
                        objectName: "menuNo"
                        text: "No"
                        exclusiveGroup: menuactive
                        checked: !settingfields.dm.menuactive
                        onClicked: settingfields.dm.menuactive = false
                    }
                }

                Text { text: "Menu Position:"; visible: settingfields.menuon }
                ComboBox {
                    id: menuposition
                    objectName: "menuposition"
                    visible: settingfields.menuon
                    width: 200
                    model: ["Bottom", "Right"]
                    property bool ready: false
                    currentIndex: Math.max(0, ["Bottom", "Right"].indexOf(settingfields.dm.menuposition))
                    onCurrentIndexChanged: {
                        if (!ready)
                            return
                        var text = ["Bottom", "Right"][currentIndex]
                        settingfields.dm.menuposition = text
                        console.log(text)
                    }
                    Component.onCompleted: ready = true
                }

                Text { text: "Menu Timeout Delay (msec):"; visible: settingfields.menuon }
                Column {
                    visible: settingfields.menuon
                    OptionSlider {
                        objectName: "menutimeoutslider"
                        minimumValue: 0; maximumValue: 60000; stepSize: 500
                        stored: settingfields.dm.menutimeoutms
                        unit: " msecs"
                        onWrite: settingfields.dm.menutimeoutms = value
                    }
                    Text {
                        font.italic: true
                        text: "* must be the same or longer than 'Content Timeout Delay (msec)'"
                    }
                }

                Text { text: "Menu Colour:"; visible: settingfields.menuon }
                Row {
                    visible: settingfields.menuon
                    spacing: 10
                    Rectangle {
                        id: menucolour
                        objectName: "menucolour"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        border.color: "black"
                        border.width: 1
                        color: settingfields.dm.menucolour
                    }
                    Text {
                        id: menucolourname
                        objectName: "menucolourname"
                        anchors.verticalCenter: parent.verticalCenter
                        text: settingfields.dm.menucolour
                    }
                    Button {
                        objectName: "choosecolour"
                        text: "Choose"
                        onClicked: {
                            colorDialog.colourPreviewTarget = "colour"
                            colorDialog.colourPreviewBox = menucolour
                            colorDialog.colourPreviewText = menucolourname
                            colorDialog.color = settingfields.dm.menucolour
                            colorDialog.open()
                        }
                    }
                }

                Text {
                    text: settingfields.dm.menuposition === "Right" ? "Menu Width (px):" : "Menu Height (px):"
                    visible: settingfields.menuon
                    objectName: "menuwidthlabel"
                }
                TextField {
                    id: menuwidthfield
                    objectName: "menuwidthfield"
                    visible: settingfields.menuon
                    property bool ready: false
                    onTextChanged: if (ready) settingfields.applySize(menuwidthfield, function (v) { settingfields.dm.menuwidth = v })
                    Component.onCompleted: { text = settingfields.dm.menuwidth; ready = true }
                }

                Text { text: "Menu Padding (px):"; visible: settingfields.menuon }
                TextField {
                    id: menupaddingfield
                    objectName: "menupaddingfield"
                    visible: settingfields.menuon
                    property bool ready: false
                    onTextChanged: if (ready) settingfields.applySize(menupaddingfield, function (v) { settingfields.dm.menupadding = v })
                    Component.onCompleted: { text = settingfields.dm.menupadding; ready = true }
                }

                Item { width: 1; height: 1 }
                Button {
                    objectName: "precache"
                    text: "Precache All Images and Videos"
                    onClicked: {
                        loading.message = "Queueing Downloads"
                        downloader.getAll()
                    }
                }
            }

            ElementReaderPollingSettings {}

            Item { width: 10; height: 50 }
        }
    }

    // 3: the template list of the home screen
    Rectangle {
        id: templateselect
        objectName: "templateselect"
        anchors.fill: parent
        z: 11
        color: Qt.rgba(0, 0, 0, 0.3)
        visible: false

        MouseArea {
            anchors.fill: parent
            onClicked: templateselect.visible = false
        }

        TableView {
            id: pagetable
            objectName: "templatetable"
            anchors.fill: parent
            anchors.margins: 40
            model: TemplatesModel {
                id: templatesmodel
                campaigntemplates: true
            }
            rowDelegate: Rectangle {
                height: pagetable.width * 0.2 * 9 / 16
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                Behavior on height { NumberAnimation {} }
            }
            TableViewColumn {
                title: "Preview"
                role: "template_id"
                width: pagetable.width * 0.2
                delegate: Item {
                    id: listpreviewimage
                    objectName: "listpreviewimage"
                    anchors.fill: parent
                    anchors.margins: 2
                    clip: true
                    property int template_id: styleData.value ? styleData.value : 0
                    property var snippet: null
                    onTemplate_idChanged: {
                        console.log("onTemplate_idChanged called: " + template_id)
                        if (snippet)
                            snippet.destroy()
                        snippet = null
                        if (template_id === 0)
                            return
                        snippet = Qt.createQmlObject(templatesmodel.getTemplate(template_id, appsettings.template_product_id),
                                           listpreviewimage, "dynamicSnippet1")
                    }
                }
            }
            TableViewColumn {
                title: "Template"
                role: "title"
                width: pagetable.width * 0.7
            }
            onActivated: {
                var dm = reader.displaymode
                dm.json = ""
                dm.template_id = templatesmodel.getTemplateID(currentRow)
                templateselect.visible = false
                previewimage.rebuild("generatedTemplate")
            }
        }
    }

    // 4: customising the chosen template
    Rectangle {
        id: templateeditorpopup
        objectName: "templateeditorpopup"
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false
        z: 11

        function open() {
            visible = true
        }

        onVisibleChanged: editoropening.restart()

        MouseArea { anchors.fill: parent }
        Rectangle {
            id: builderborder
            objectName: "builderborder"
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.color: "darkgrey"
            border.width: 1

            ParallelAnimation {
                id: editoropening
                NumberAnimation { target: builderborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: builderborder; property: "opacity"; from: 0; to: 1 }
            }

            ElementTemplateBuilder {
                id: templatebuildermodel
                objectName: "templatebuilder"
                anchors.fill: parent
                anchors.margins: 1
                showCancel: true
                product_id: settingfields.dm.product_id
                template_id: settingfields.dm.template_id
                // the customised document goes in after its template
                Component.onCompleted: json = Qt.binding(function() { return settingfields.dm.json })
                onCancelled: templateeditorpopup.visible = false
                onContentjsonChanged: {
                    settingfields.dm.json = contentjson
                    previewimage.rebuild("dynamicSnippet1")
                    templateeditorpopup.visible = false
                }
            }
        }
    }

    // 5: timing calibration
    Rectangle {
        id: timingcalibrationpopup
        objectName: "timingcalibrationpopup"
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false
        z: 12

        property int countdowntimer: 60
        readonly property bool displayRunning: displaymodeloader.source != ""

        function calibrate() {
            if (reader.polling) {
                caltimer.stop()
                // Polling of a running display is the display's to end.
                if (!displayRunning)
                    reader.pollEnd()
                return
            }
            rfidvisualiser.reset()
            countdowntimer = 60
            caltimer.start()
            if (!displayRunning)
                reader.pollStart()
        }

        onVisibleChanged: opening.restart()

        MouseArea { anchors.fill: parent }

        Rectangle {
            id: timingcalborder
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.color: "darkgrey"
            border.width: 1

            ParallelAnimation {
                id: opening
                NumberAnimation { target: timingcalborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: timingcalborder; property: "opacity"; from: 0; to: 1 }
            }

            Rectangle {
                id: rfidoptionsheaders
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: calbuttons.height + 10
                color: "grey"
                Row {
                    id: calbuttons
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Button {
                        objectName: "calibratebutton"
                        text: reader.polling ? "Cancel Calibration" : "Calibrate"
                        onClicked: timingcalibrationpopup.calibrate()
                    }
                    Button {
                        objectName: "closecalibration"
                        text: "Close"
                        onClicked: timingcalibrationpopup.visible = false
                    }
                }
            }

            Item {
                id: calbody
                anchors.top: rfidoptionsheaders.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 1

                Timer {
                    id: caltimer
                    objectName: "caltimer"
                    interval: 1000
                    running: false
                    repeat: timingcalibrationpopup.countdowntimer > 0
                    onTriggered: {
                        if (timingcalibrationpopup.countdowntimer > 0) {
                            timingcalibrationpopup.countdowntimer -= 1
                        } else {
                            caltimer.stop()
                            // A running display keeps its polling and logging.
                            if (!timingcalibrationpopup.displayRunning)
                                reader.pollEnd()
                        }
                    }
                }

                RfidDataVisualiserModel {
                    id: rfidvisualiser
                    ignoreproductless: true
                }

                Connections {
                    target: reader
                    function onTagdataChanged() { rfidvisualiser.updateTagdata(reader.tagdata) }
                }

                Column {
                    anchors.fill: parent
                    Rectangle {
                        width: parent.width
                        height: totalsrow.height + 10
                        color: "white"
                        Row {
                            id: totalsrow
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Text { objectName: "totaltags"; text: "Total Tags: " + rfidvisualiser.totaltags }
                            Text { text: "Total Products: " + rfidvisualiser.totalproducttags }
                            Text { objectName: "longesttrigger"; text: "Longest Trigger Time: " + rfidvisualiser.longesttrigger }
                        }
                    }
                    TableView {
                        id: tabbedcontent
                        objectName: "calibrationtable"
                        x: 10
                        width: parent.width - 20
                        height: parent.height - totalsrow.height - 10
                        model: rfidvisualiser
                        rowDelegate: Rectangle {
                            height: 30
                            color: styleData.row !== undefined && styleData.row < tabbedcontent.rowCount ? "white" : "lightgrey"
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: "grey"
                            }
                        }
                        itemDelegate: Rectangle {
                            height: 29
                            color: {
                                if (styleData.value === undefined || styleData.value === "" || styleData.row < 0)
                                    return "white"
                                var row = rfidvisualiser.get(styleData.row)
                                return row && row.calcolour ? row.calcolour : "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.left: parent.left
                                anchors.leftMargin: 2
                                text: styleData.value !== undefined ? styleData.value : ""
                                elide: Text.ElideRight
                                width: parent.width - 4
                            }
                        }
                        TableViewColumn { title: "EPC"; role: "epc" }
                        ElementImageColumn { role: "image"; width: 60 }
                        TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                        TableViewColumn { title: "Title"; role: "title"; width: 100 }
                        TableViewColumn { title: "Category"; role: "category"; width: 100 }
                        TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
                        TableViewColumn { title: "Trigger Time"; role: "formattedtriggertime"; width: 100 }
                    }
                }

                Rectangle {
                    objectName: "nocalibration"
                    anchors.fill: parent
                    visible: tabbedcontent.rowCount === 0 && !reader.polling
                    Text {
                        anchors.centerIn: parent
                        text: "No calibration values currently saved"
                    }
                }

                Rectangle {
                    objectName: "calibrating"
                    anchors.fill: parent
                    color: Qt.rgba(1, 1, 1, 0.5)
                    visible: reader.polling
                    Text {
                        objectName: "calibratingtext"
                        anchors.centerIn: parent
                        text: "Calibrating (" + timingcalibrationpopup.countdowntimer + " seconds remaining)"
                    }
                }
            }
        }
    }

    // 6: colour chooser
    ColorDialog {
        id: colorDialog
        objectName: "colorDialog"
        title: "Please choose a colour"
        showAlphaChannel: true
        property string colourPreviewTarget: "colour"
        property var colourPreviewBox
        property var colourPreviewText

        // "#rrggbb", or "#aarrggbb" when not fully opaque.
        function colourText(c) {
            function hex(v) {
                var s = Math.round(v * 255).toString(16)
                return s.length < 2 ? "0" + s : s
            }
            var rgb = hex(c.r) + hex(c.g) + hex(c.b)
            return "#" + (c.a < 1 ? hex(c.a) + rgb : rgb)
        }

        function accept(c) {
            console.log("You chose: " + c)
            reader.displaymode.menucolour = colourText(c)
            if (colourPreviewBox)
                colourPreviewBox.color = reader.displaymode.menucolour
            if (colourPreviewText)
                colourPreviewText.text = reader.displaymode.menucolour
        }

        onAccepted: accept(color)
        onRejected: console.log("Canceled")
        Component.onCompleted: visible = false
    }

    // 7: the display window
    Window {
        id: displaymode
        objectName: "displaymodewindow"
        width: 1280
        height: 720
        visible: false

        readonly property bool running: displaymodeloader.source != ""

        function start() {
            if (!appsettings.secureAccess("permissions/displaymode", "write"))
                return
            reader.timedminpower = reader.powerpercent
            reader.timedmaxpower = reader.powerpercent
            reader.timedpolling = false
            reader.saveSettings()
            console.log("Readers Saved")
            var dm = reader.displaymode
            var stats = reader.livestats
            stats.onpickup = dm.trigger !== "In Range"
            stats.reset()
            console.log("livestats reset")
            reader.forgetDisplayTags()
            reader.logging = true
            console.log("logging=true")
            stats.threshold = dm.delayrange + 5000
            console.log("livestats.threshold")
            stats.minmissing = dm.delaypickup
            console.log("livestats minmissing")
            stats.maxmissing = dm.pickuplost * 1000
            console.log("about to show")
            if (dm.window === "Fullscreen")
                displaymode.showFullScreen()
            else
                displaymode.show()
            displaymodeloader.source = "PageDisplayMode.qml"
            backgroundsyncing.start()
        }

        // Stops the display and posts one sync.
        function end() {
            console.log("displaymode onCLosing")
            if (displaymodeloader.item)
                displaymodeloader.item.stopVideos()
            displaymodeloader.source = ""
            reader.pollEnd()
            reader.logging = false
            backgroundsyncing.stop()
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
        }

        Loader {
            id: displaymodeloader
            objectName: "displaymodeloader"
            anchors.fill: parent
            onLoaded: {
                if (source != "")
                    reader.pollStart()
            }
        }

        onClosing: end()

        // Leaving the page while the display runs ends it as closing would.
        Component.onDestruction: {
            if (running) {
                end()
                displaymode.visible = false
            }
        }
    }

    // 8: periodic sync while the display runs
    Timer {
        id: backgroundsyncing
        objectName: "backgroundsyncing"
        interval: appsettings.autoSyncOnDisplayTimer
        repeat: true
        running: false
        onTriggered: {
            if (appsettings.autoSyncOnDisplay)
                appsettings.postMessage("sync")
        }
    }
}
