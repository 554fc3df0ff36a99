import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "TemplateRules.js" as Rules
import "."

// The rectangle panel: fill and border colour (chosen in the colour dialog)
// and border width of a rectangle zone, shown from its canvas item.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "rectangledetails"
    visible: isZone("rectangle")

    // The active rectangle's canvas item; null for other zones.
    property var item: null

    onZoneChosen: {
        item = isZone("rectangle") ? boardItem() : null
        // the colour dialog sets the swatches directly: follow the item again
        reccolour.color = Qt.binding(function() { return panel.item ? panel.item.colour : "transparent" })
        reccolourname.text = Qt.binding(function() { return panel.item ? String(panel.item.colour) : "" })
        bordercolour.color = Qt.binding(function() { return panel.item ? panel.item.borderColour : "transparent" })
        bordercolourname.text = Qt.binding(function() { return panel.item ? String(panel.item.borderColour) : "" })
        show(borderwidthfield, "text", item ? String(item.borderWidth) : "0")
    }

    function chooseColour(target, box, name) {
        if (typeof colorDialog === "undefined" || !colorDialog)
            return
        // the colour dialog reads them from the element or from itself
        var holders = [builder, colorDialog]
        for (var i = 0; i < holders.length; ++i) {
            if (holders[i] && holders[i].colourPreviewTarget !== undefined) {
                holders[i].colourPreviewTarget = target
                holders[i].colourPreviewBox = box
                holders[i].colourPreviewText = name
            }
        }
        colorDialog.open()
    }

    Text { text: qsTr("Colour:"); Layout.fillWidth: true }
    RowLayout {
        Layout.fillWidth: true
        Rectangle { id: reccolour; objectName: "reccolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
        Text { id: reccolourname; objectName: "reccolourname"; Layout.fillWidth: true; elide: Text.ElideRight }
        Button { objectName: "choosereccolour"; text: "Choose"; activeFocusOnPress: true
            onClicked: panel.chooseColour("colour", reccolour, reccolourname) }
    }
    Text { text: qsTr("Border Colour:"); Layout.fillWidth: true }
    RowLayout {
        Layout.fillWidth: true
        Rectangle { id: bordercolour; objectName: "bordercolour"; width: 20; height: 20; border.color: "black"; border.width: 1 }
        Text { id: bordercolourname; objectName: "bordercolourname"; Layout.fillWidth: true; elide: Text.ElideRight }
        Button { objectName: "choosebordercolour"; text: "Choose"; activeFocusOnPress: true
            onClicked: panel.chooseColour("borderColour", bordercolour, bordercolourname) }
    }
    Text { text: qsTr("Border Width:"); Layout.fillWidth: true }
    TextField {
        id: borderwidthfield
        objectName: "borderwidthfield"
        Layout.fillWidth: true
        onTextChanged: {
            if (!panel.canWrite("rectangle"))
                return
            // text with no number keeps the zone's width
            var n = Rules.borderWidth(text)
            if (n === null)
                return
            if (panel.stored("borderWidth") !== n)
                panel.write("borderWidth", n)
            if (panel.item)
                panel.item.borderWidth = n
            if (text !== String(n))
                panel.show(borderwidthfield, "text", String(n))
        }
    }
}
