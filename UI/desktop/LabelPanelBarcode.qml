import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// Symbology, field, scale, text line and turn of a barcode zone.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias barcodefield: barcodefield
    readonly property var scales: ["Auto", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"]
    readonly property var formats: ["EAN-13", "Code 39"]
    readonly property var fields: ["gtin", "sku", "title"]

    function isBarcode() { return valid("barcode") }
    function zone() { return isBarcode() ? templatebuildermodel.activeMap() : null }
    function write(key, value) { templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, key, value) }

    // A drop-down's entry for a stored value: exact text match only.
    function entryOf(list, value) {
        for (var i = 0; i < list.length; ++i)
            if (list[i] === value)
                return i
        return -1
    }

    function sync() {
        var z = zone()
        barcodescaling.currentIndex = z ? entryOf(scales, z.barcodescale) : -1
        barcodeformat.currentIndex = z ? entryOf(formats, z.format) : -1
        if (!z)
            barcodefield.currentIndex = -1
        estimatechars.text = z && z.estimatechars !== undefined ? String(z.estimatechars) : "5"
        barcodevalueCheckbox.checked = z ? z.barcodetext === true : false
        flipCheckbox.checked = z ? z.upsidedown === true : false
    }

    Connections {
        target: form
        function onActiveZoneChanged() { panel.sync() }
    }

    Text { text: "Barcode Scaling Factor:"; Layout.fillWidth: true }
    ComboBox {
        id: barcodescaling
        objectName: "barcodescaling"
        Layout.fillWidth: true
        model: panel.scales
        currentIndex: -1
        onCurrentIndexChanged: {
            var z = panel.zone()
            if (z && currentIndex >= 0 && panel.scales[currentIndex] != z.barcodescale)
                panel.write("barcodescale", panel.scales[currentIndex])
        }
    }
    Text { text: "Barcode Format:"; Layout.fillWidth: true }
    ComboBox {
        id: barcodeformat
        objectName: "barcodeformat"
        Layout.fillWidth: true
        model: panel.formats
        currentIndex: -1
        onCurrentIndexChanged: {
            var z = panel.zone()
            if (z && currentIndex >= 0 && panel.formats[currentIndex] != z.format)
                panel.write("format", panel.formats[currentIndex])
        }
    }
    Text { text: "Barcode Field:"; Layout.fillWidth: true; visible: barcodeformat.currentText === "Code 39" && barcodeformat.currentIndex === 1 }
    ComboBox {
        id: barcodefield
        objectName: "barcodefield"
        Layout.fillWidth: true
        visible: barcodeformat.currentIndex === 1
        model: panel.fields
        currentIndex: -1
        onCurrentIndexChanged: {
            var z = panel.zone()
            if (z && currentIndex >= 0 && panel.fields[currentIndex] != z.field)
                panel.write("field", panel.fields[currentIndex])
        }
    }
    Text { text: "Estimated Characters (in field):"; Layout.fillWidth: true; visible: barcodeformat.currentIndex === 1 }
    TextField {
        id: estimatechars
        objectName: "estimatechars"
        Layout.fillWidth: true
        visible: barcodeformat.currentIndex === 1
        text: "5"
        onTextChanged: {
            if (!panel.isBarcode())
                return
            var value = Rules.estimateChars(text)
            if (value !== null)
                panel.write("estimatechars", value)
        }
    }
    RowLayout {
        CheckBox {
            id: barcodevalueCheckbox
            objectName: "barcodevalueCheckbox"
            onCheckedChanged: if (panel.isBarcode()) panel.write("barcodetext", checked)
        }
        Text { text: "Include Barcode Text Value" }
    }
    RowLayout {
        CheckBox {
            id: flipCheckbox
            objectName: "flipCheckbox"
            onCheckedChanged: {
                if (!panel.isBarcode())
                    return
                panel.write("upsidedown", checked)
                var item = interfaceBoard.children[templatebuildermodel.activeZone]
                if (item)
                    item.upsidedown = checked
            }
        }
        Text { text: "Flip Barcode Upside Down" }
    }
}
