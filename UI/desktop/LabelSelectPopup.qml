import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Chooses a stored label for a product-list zone: "OK" stores its id under
// the target key and shows its title in the opening panel.
LabelOverlay {
    id: popup
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property string labelSelectTarget: "displaycontentlabel"
    property var labelPreviewBox: null
    property var labelPreviewTitle: null

    function choose(target, box, title) {
        labelSelectTarget = target
        labelPreviewBox = box
        labelPreviewTitle = title
        labelsmodel.refresh()
        visible = true
    }

    function ok() {
        var row = labellist.currentRow
        if (row < 0 || !valid("productlist"))
            return
        templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, labelSelectTarget, labelsmodel.label_id(row))
        if (labelPreviewTitle)
            labelPreviewTitle.text = labelsmodel.get(row).title
        visible = false
    }

    LabelsModel { id: labelsmodel }

    Rectangle {
        anchors.centerIn: parent
        width: 400
        height: 400
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            Text { text: "Choose a label"; font.bold: true }
            TableView {
                id: labellist
                objectName: "labellist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: labelsmodel
                onActivated: popup.ok()
                TableViewColumn { title: "Label"; role: "title"; width: 340 }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { objectName: "labelselectcancel"; text: "Cancel"; onClicked: popup.visible = false }
                Button { objectName: "labelselectok"; text: "OK"; enabled: labellist.currentRow >= 0; onClicked: popup.ok() }
            }
        }
    }
}
