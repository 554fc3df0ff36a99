import QtQuick 2.4
import com.merovant.ravel 1.0

// A box that shows the preview of one chosen display template: a
// "Template Not Selected" placeholder until the first template is shown,
// then at most one preview, made from QML text generated here from the
// template's document by the content creator.
Item {
    id: box
    clip: true

    // The preview shown, null while there is none.
    property var preview: null
    // Set by the first showing: the placeholder is gone from then on.
    property bool filled: false

    Rectangle {
        objectName: box.objectName + "placeholder"
        anchors.fill: parent
        visible: !box.filled
        color: "white"
        border.color: "grey"
        border.width: 2
        Text {
            anchors.centerIn: parent
            text: "Template Not Selected"
        }
    }

    // Stops and removes the preview shown.
    function clear() {
        var old = preview
        preview = null
        filled = true
        if (old) {
            // a live template stops its time-out and media; a static one has no such state
            for (var i = 0; i < old.states.length; ++i)
                if (old.states[i].name === "STOP")
                    old.state = "STOP"
            old.visible = false
            old.parent = null
            old.destroy()
        }
    }

    // Shows the preview of a template of `templates` (a TemplatesModel) and
    // its title in `titleItem`; an id that names no template shows the
    // list's first. Returns the preview, null when its text does not build.
    function showTemplate(templates, template_id, titleItem, title) {
        clear()
        var id = parseInt(template_id, 10)
        if (isNaN(id))
            id = 0
        if (titleItem) {
            if (title === undefined) {
                var row = templates ? templates.get(templates.indexOf(id)) : null
                title = row && row.title !== undefined ? String(row.title) : ""
            }
            titleItem.text = title
        }
        if (!templates)
            return null
        var text = templates.getTemplate(id)
        var o = text ? ContentCreator.create(text, box, "generatedTemplate") : null
        if (o)
            preview = o
        return o
    }
}
