import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules
import com.merovant.ravel 1.0

// Picks, names, orders, copies and deletes zones and edits their geometry.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias previewRect: smallboard
    property alias zonesDropDown: dropdown
    // Set while a panel sizes the zone itself: the fields then show the new
    // geometry without writing it back rounded.
    property bool sizing: false
    readonly property var boardItem: (form && form.activeZone >= 0)
                                     ? (interfaceBoard.children[form.activeZone] || null) : null
    readonly property int resW: form ? form.resolutionWidth : 0
    readonly property int resH: form ? form.resolutionHeight : 0

    // A geometry field's text: the board item's value rounded up.
    function shown(item, key) {
        return item ? String(Math.ceil(item[key])) : ""
    }

    // Writes a geometry field's value, limited to the board, to the zone and
    // both of its items.
    function geometryEdited(key, text) {
        var index = templatebuildermodel.activeZone
        var z = templatebuildermodel.activeMap()
        if (!z || sizing)
            return
        var value = Rules.geometryValue(key, text, interfaceBoard.width, interfaceBoard.height, z)
        if (value === null)
            return
        templatebuildermodel.updateZoneValue(index, key, value)
        var item = interfaceBoard.children[index]
        var small = smallboard.children[index]
        // The field follows the item: set it once this edit has ended.
        Qt.callLater(function() {
            if (item)
                item[key] = value
            if (small)
                small[key] = value
        })
    }

    spacing: 5

    Text { text: "Zone Details"; font.bold: true }

    ComboBox {
        id: dropdown
        objectName: "zonesDropDown"
        Layout.fillWidth: true
        model: []
        onCurrentIndexChanged: {
            if (!panel.form)
                return
            console.log("currentIndex Changed: " + currentIndex)
            if (currentIndex !== -1) {
                var z = templatebuildermodel.zones[currentIndex]
                console.log("Zone Changed: " + (z ? z.type : ""))
            }
            if (currentIndex !== templatebuildermodel.activeZone && currentIndex !== -1)
                templatebuildermodel.activeZone = currentIndex
        }
    }

    Rectangle {
        id: previewMain
        objectName: "previewMain"
        Layout.preferredWidth: 270
        Layout.preferredHeight: 270 * 0.5625
        color: "grey"
        clip: true
        readonly property real ratio: (panel.resW > 0 && panel.resH > 0) ? Math.min(270 / panel.resW, height / panel.resH) : 0
        readonly property string picture: Rules.backgroundFor(panel.resW)
        Image {
            id: previewback
            objectName: "previewback"
            anchors.centerIn: parent
            width: panel.resW * previewMain.ratio
            height: panel.resH * previewMain.ratio
            source: previewMain.picture !== "" ? Pictures.address(previewMain.picture) : "qrc:/images/transparentback.png"
            fillMode: previewMain.picture !== "" ? Image.PreserveAspectFit : Image.Tile
        }
        Rectangle {
            anchors.fill: previewback
            color: "transparent"
            border.color: "grey"
            border.width: 2
        }
        Item {
            id: smallboard
            objectName: "previewRect"
            width: panel.resW
            height: panel.resH
            anchors.centerIn: previewback
            scale: previewMain.ratio
        }
    }

    Text { text: "Name:" }
    TextField {
        objectName: "zonename"
        Layout.fillWidth: true
        text: panel.form && panel.form.activeZone >= 0 ? (panel.form.titlesArray[panel.form.activeZone] || "") : ""
        onTextChanged: {
            if (!panel.form)
                return
            var index = templatebuildermodel.activeZone
            if (index < 0 || index >= templatebuildermodel.titlesArray.length)
                return
            templatebuildermodel.titlesArray[index] = text
            templatebuildermodel.updateZoneValue(index, "title", text)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        Button { objectName: "zoneback"; text: "Back"; Layout.fillWidth: true; Layout.preferredWidth: 1; onClicked: templatebuildermodel.moveBack(templatebuildermodel.activeZone) }
        Button { objectName: "zoneforward"; text: "Forward"; Layout.fillWidth: true; Layout.preferredWidth: 1; onClicked: templatebuildermodel.moveForward(templatebuildermodel.activeZone) }
        Button { objectName: "zoneduplicate"; text: "Duplicate"; Layout.fillWidth: true; Layout.preferredWidth: 1; onClicked: templatebuildermodel.duplicateZone(templatebuildermodel.activeZone) }
        Button { objectName: "zonedelete"; text: "Delete"; Layout.fillWidth: true; Layout.preferredWidth: 1; onClicked: templatebuildermodel.deleteZone(templatebuildermodel.activeZone) }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 4
        Text { text: "Size:"; Layout.columnSpan: 4 }
        Text { text: "Width:" }
        TextField {
            id: widthTextField
            objectName: "widthTextField"
            Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
            text: panel.shown(panel.boardItem, "width")
            onTextChanged: panel.geometryEdited("width", text)
        }
        Text { text: "Height:" }
        TextField {
            id: heightTextField
            objectName: "heightTextField"
            Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
            text: panel.shown(panel.boardItem, "height")
            onTextChanged: panel.geometryEdited("height", text)
        }
        Text { text: "Position:"; Layout.columnSpan: 4 }
        Text { text: "X:" }
        TextField {
            id: xField
            objectName: "xField"
            Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
            text: panel.shown(panel.boardItem, "x")
            onTextChanged: panel.geometryEdited("x", text)
        }
        Text { text: "Y:" }
        TextField {
            id: yField
            objectName: "yField"
            Layout.fillWidth: true; Layout.minimumWidth: 50; Layout.preferredWidth: 50
            text: panel.shown(panel.boardItem, "y")
            onTextChanged: panel.geometryEdited("y", text)
        }
    }
}
