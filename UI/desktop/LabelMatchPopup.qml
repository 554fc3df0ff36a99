import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import QtQml.Models 2.1
import com.merovant.ravel 1.0
import "."
import "LabelRules.js" as Rules

// The match criteria of a related-products list, in the order shown.
LabelOverlay {
    id: popup
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias relatedmatchmodel: relatedmatchmodel
    property alias visualModel: visualModel
    property alias customfields: customfields

    function hasItem(textdata) {
        for (var i = 0; i < relatedmatchmodel.count; ++i)
            if (relatedmatchmodel.get(i).text === textdata)
                return true
        return false
    }

    function fieldRows() {
        var rows = []
        for (var i = 0; i < customfields.count(); ++i)
            rows.push(customfields.get(i))
        return rows
    }

    // Reloads the list from a zone's stored criteria.
    function load(matchfilter) {
        relatedmatchmodel.clear()
        var entries = Rules.matchEntries(matchfilter, fieldRows())
        for (var i = 0; i < entries.length; ++i)
            relatedmatchmodel.append(entries[i])
    }

    // The criteria in the order shown.
    function shownFilters() {
        var list = []
        for (var i = 0; i < visualModel.items.count; ++i) {
            var item = visualModel.items.get(i)
            console.log("visualModel " + i + ": " + item.model.text)
            console.log("visualModel " + i + ": " + item.model.filter)
            list.push(item.model.filter)
        }
        return list
    }

    function ok() {
        console.log("Next pressed")
        console.log("visualModel.count: " + visualModel.items.count)
        console.log("relatedmatchmodel.count: " + relatedmatchmodel.count)
        var list = shownFilters()
        if (valid("productlist"))
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "matchfilter", list)
        visible = false
    }

    // With no custom field to match on, nothing is added.
    function addCustom() {
        if (customfields.count() === 0 || customfieldoption.currentIndex < 0)
            return
        var row = customfields.get(customfieldoption.currentIndex)
        relatedmatchmodel.append({ filter: "custom:" + (row.productfield_id || ""),
                                   text: "Match on Custom Field: " + (row.title || "") })
    }

    AdditionalFieldsModel { id: customfields }

    ListModel {
        id: relatedmatchmodel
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
                Text { anchors.centerIn: parent; text: model.text }
                states: State {
                    when: icon.Drag.active
                    ParentChange { target: icon; parent: matchlistroot }
                    AnchorChanges { target: icon; anchors.horizontalCenter: undefined; anchors.verticalCenter: undefined }
                }
            }
            DropArea {
                anchors.fill: parent
                anchors.margins: 15
                onEntered: visualModel.items.move(drag.source.visualIndex, delegateRoot.visualIndex)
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
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Text { text: "Available Options" }
                    Repeater {
                        model: Rules.fixedCriteria
                        Button {
                            objectName: "criterion_" + modelData.filter
                            Layout.fillWidth: true
                            text: modelData.text
                            enabled: { relatedmatchmodel.count; return !popup.hasItem(modelData.text) }
                            onClicked: relatedmatchmodel.append({ filter: modelData.filter, text: modelData.text })
                        }
                    }
                    RowLayout {
                        ComboBox {
                            id: customfieldoption
                            objectName: "customfieldoption"
                            Layout.fillWidth: true
                            model: customfields
                            textRole: "title"
                        }
                        Button { objectName: "addcustom"; text: "Match on Custom Field"; onClicked: popup.addCustom() }
                    }
                    RowLayout {
                        TextField { id: matchvariance; objectName: "matchvariance"; Layout.fillWidth: true; placeholderText: "Amount" }
                        Button {
                            objectName: "addamount"
                            text: "Match on Price +/- Amount"
                            onClicked: relatedmatchmodel.append(Rules.amountEntry(matchvariance.text))
                        }
                    }
                    Button { objectName: "clearoptions"; Layout.fillWidth: true; text: "Clear All Options"; onClicked: relatedmatchmodel.clear() }
                }
                ColumnLayout {
                    id: activeoptionscol
                    Layout.alignment: Qt.AlignTop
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
                            displaced: Transition {
                                NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad }
                            }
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
