import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import QtQml.Models 2.1
import com.merovant.ravel 1.0
import "TemplateRules.js" as Rules
import "."

// The related match rules of a product list zone: the criteria that make a
// product related to the one in hand, most important first, ordered by
// dragging. It opens on the active zone's rules and "OK" stores them.
FormTemplateBuilderContentOverlay {
    id: popup
    objectName: "relatedmatchpopup"

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias relatedmatchmodel: relatedmatchmodel
    property alias visualModel: visualModel
    property alias customfieldoption: customfieldoption
    property alias activeoptionscol: activeoptionscol

    // The title of the custom field with that id; null when there is none.
    function customFieldTitle(id) {
        var m = customfieldoption.model
        var title = null
        for (var l = 0; l < m.count(); ++l) {
            var row = m.get(l)
            if (String(row.productfield_id) === String(id))
                title = row.title
        }
        return title
    }

    // Fills the list from stored rule codes, in their order; a custom field
    // that is gone keeps its code, a code nobody knows is left out.
    function loadRules(codes) {
        relatedmatchmodel.clear()
        var list = codes === undefined || codes === null || typeof codes === "string" ? [] : codes
        for (var j = 0; j < list.length; ++j) {
            var row = Rules.matchRow(list[j], customFieldTitle)
            if (row)
                relatedmatchmodel.append(row)
        }
    }

    function open() {
        var z = builder ? builder.activeMap() : null
        if (z && z.type === "productlist")
            loadRules(z.matchfilter)
        visible = true
    }

    function hasItem(textdata) {
        for (var i = 0; i < relatedmatchmodel.count; ++i)
            if (relatedmatchmodel.get(i).text === textdata)
                return true
        return false
    }

    function addCustomRule() {
        var m = customfieldoption.model
        // nothing to add without a chosen field
        if (customfieldoption.currentIndex < 0 || customfieldoption.currentIndex >= m.count())
            return
        var row = m.get(customfieldoption.currentIndex)
        if (row.productfield_id === undefined || String(row.productfield_id) === "")
            return
        relatedmatchmodel.append({ filter: "custom:" + row.productfield_id, text: "Match on Custom Field: " + row.title })
    }

    function addAmountRule() {
        // parseInt reading without a radix: "0x10" is 16
        var amount = parseInt(String(matchvariance.text))
        if (isNaN(amount))
            amount = 0
        relatedmatchmodel.append({ filter: "amount:" + amount, text: "Match on Price +/- " + amount })
    }

    // A dragged entry takes the place of the one it is over.
    function moveRule(from, to) {
        if (from !== to && from >= 0 && to >= 0 && from < visualModel.items.count && to < visualModel.items.count)
            visualModel.items.move(from, to)
    }

    function ok() {
        console.log("Next pressed")
        console.log("visualModel.count: " + visualModel.items.count)
        console.log("relatedmatchmodel.count: " + relatedmatchmodel.count)
        var list = []
        for (var i = 0; i < visualModel.items.count; ++i) {
            var entry = visualModel.items.get(i)
            console.log("visualModel " + i + ": " + entry.model.text)
            console.log("visualModel " + i + ": " + entry.model.filter)
            list.push(entry.model.filter)
        }
        if (builder && builder.validZone("productlist"))
            builder.updateZoneValue(builder.activeZone, "matchfilter", list)
        visible = false
    }

    ListModel {
        id: relatedmatchmodel
        objectName: "relatedmatchmodel"
        ListElement { filter: "category"; text: "Match on Category" }
    }

    DelegateModel {
        id: visualModel
        model: relatedmatchmodel
        delegate: MouseArea {
            id: delegateRoot
            property int visualIndex: DelegateModel.itemsIndex
            width: matchlistroot.width - 4
            height: 34
            x: 2
            drag.target: icon
            Rectangle {
                id: icon
                width: delegateRoot.width
                height: 30
                radius: 3
                color: "white"
                border.color: "lightgrey"
                border.width: 1
                anchors.horizontalCenter: delegateRoot.horizontalCenter
                anchors.verticalCenter: delegateRoot.verticalCenter
                Drag.active: delegateRoot.drag.active
                Drag.source: delegateRoot
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 10
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: model.text
                }
                states: State {
                    when: icon.Drag.active
                    ParentChange { target: icon; parent: matchlistroot }
                    AnchorChanges { target: icon; anchors.horizontalCenter: undefined; anchors.verticalCenter: undefined }
                }
            }
            DropArea {
                anchors.fill: parent
                anchors.margins: 15
                onEntered: popup.moveRule(drag.source.visualIndex, delegateRoot.visualIndex)
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 650
        height: activeoptionscol.height + 60 + okrow.height
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            RowLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 20
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Text { text: "Available Options" }
                    Repeater {
                        model: Rules.fixedMatchRules
                        Button {
                            objectName: "rule_" + modelData.filter
                            Layout.fillWidth: true
                            text: modelData.text
                            enabled: { relatedmatchmodel.count; return !popup.hasItem(modelData.text) }
                            onClicked: relatedmatchmodel.append({ filter: modelData.filter, text: modelData.text })
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        ComboBox {
                            id: customfieldoption
                            objectName: "customfieldoption"
                            Layout.fillWidth: true
                            model: AdditionalFieldsModel {}
                            textRole: "title"
                        }
                        Button { objectName: "addcustomrule"; text: "Match on Custom Field"; onClicked: popup.addCustomRule() }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        TextField { id: matchvariance; objectName: "matchvariance"; Layout.fillWidth: true; placeholderText: "Amount" }
                        Button { objectName: "addamountrule"; text: "Match on Price +/- Amount"; onClicked: popup.addAmountRule() }
                    }
                    Button { objectName: "clearrules"; Layout.fillWidth: true; text: "Clear All Options"; onClicked: relatedmatchmodel.clear() }
                }
                ColumnLayout {
                    id: activeoptionscol
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Text { text: "Active Options" }
                    Rectangle {
                        width: 320
                        height: 300
                        color: "white"
                        border.color: "lightgrey"
                        border.width: 1
                        ListView {
                            id: matchlistroot
                            objectName: "matchlistroot"
                            anchors.fill: parent
                            anchors.margins: 1
                            clip: true
                            model: visualModel
                            displaced: Transition { NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad } }
                        }
                    }
                }
            }
            RowLayout {
                id: okrow
                Layout.alignment: Qt.AlignRight
                Button { objectName: "matchok"; text: "OK"; onClicked: popup.ok() }
            }
        }
    }
}
