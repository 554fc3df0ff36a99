import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQml.Models 2.2
import com.merovant.ravel 1.0

// Picks one live area of a location; typing filters the areas by name.
// Stands in for the location pages' own picker.
Item {
    id: root

    property int location_id: 0
    property int area_id: 0
    property string title: ""
    property string chosenTitle: ""
    property bool open: false
    // the live areas matching the typed text: [{ area_id, title }]
    property var matches: []

    width: 100
    height: field.height + (open ? list.height : 0)
    Behavior on height { NumberAnimation { duration: 150 } }

    onLocation_idChanged: areas.load(location_id)

    function allAreas() {
        var out = []
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.objectAt(i)
            if (row)
                out.push({ area_id: row.areaId, title: row.areaTitle })
        }
        return out
    }

    // A literal substring, letters without regard to case.
    function filterAreas(text) {
        var needle = text.toLowerCase()
        return allAreas().filter(function (a) { return a.title.toLowerCase().indexOf(needle) >= 0 })
    }

    function choose(area) {
        chosenTitle = area.title
        area_id = area.area_id
        open = false
        input.text = area.title
    }

    AreasModel { id: areas }
    Instantiator {
        id: rows
        model: areas
        delegate: QtObject {
            readonly property int areaId: model.area_id
            readonly property string areaTitle: model.title
        }
    }

    Rectangle {
        id: field
        width: parent.width
        height: input.contentHeight + 20
        border.width: 2
        border.color: "black"
        TextInput {
            id: input
            objectName: "areainput"
            anchors.left: parent.left
            anchors.right: button.left
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            onTextEdited: {
                root.title = text
                if (text === root.chosenTitle && root.area_id !== 0) {
                    root.open = false
                    return
                }
                root.area_id = 0
                root.matches = root.filterAreas(text)
                root.open = root.matches.length > 0
            }
            onActiveFocusChanged: if (!activeFocus) root.open = false
        }
        Rectangle {
            id: button
            objectName: "areadropdown"
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            border.width: 2
            border.color: "black"
            Text { anchors.centerIn: parent; text: "▼" }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (root.open) {
                        root.open = false
                    } else {
                        root.matches = root.allAreas()
                        root.open = true
                    }
                }
            }
        }
    }

    Rectangle {
        id: list
        y: field.height
        width: parent.width
        height: Math.min(5, root.matches.length) * field.height
        visible: root.open
        clip: true
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        ListView {
            id: options
            objectName: "areaoptions"
            anchors.fill: parent
            model: root.matches
            delegate: Rectangle {
                width: options.width
                height: field.height
                radius: 4
                color: modelData.area_id === root.area_id ? "lightsteelblue" : "transparent"
                Text { anchors.verticalCenter: parent.verticalCenter; x: 10; text: modelData.title }
                MouseArea { anchors.fill: parent; onClicked: root.choose(modelData) }
            }
        }
    }
}
