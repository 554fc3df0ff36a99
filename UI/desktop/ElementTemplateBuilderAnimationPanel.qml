import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "TemplateRules.js" as Rules
import "."

// The animation panel: how a zone comes into view, and the duration and
// delay of that in milliseconds.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "animationdetails"
    readonly property var types: ["text", "rectangle", "prodtext", "image", "prodimage", "productlist", "video"]
    visible: isZone(types)

    onZoneChosen: {
        var z = isZone(types) ? zone() : null
        show(animationstyle, "currentIndex", Rules.indexOfText(Rules.animationOptions, Rules.animationOf(z)))
        show(animationduration, "text", String(z ? Rules.positiveMs(z.animationduration) : 0))
        show(animationdelay, "text", String(z ? Rules.positiveMs(z.animationdelay) : 0))
    }

    function msEdited(key, text) {
        if (!canWrite(types))
            return
        // text with no number keeps the zone's value
        var n = Rules.animationMs(text)
        if (n !== null && stored(key) !== n)
            write(key, n)
    }

    Text { text: qsTr("Animation:"); Layout.fillWidth: true }
    ComboBox {
        id: animationstyle
        objectName: "animationstyle"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.animationOptions
        onCurrentIndexChanged: {
            if (!panel.canWrite(panel.types) || currentIndex < 0)
                return
            var a = Rules.animationOptions[currentIndex]
            if (panel.stored("animation") !== a)
                panel.write("animation", a)
        }
    }
    Text { text: qsTr("Duration (ms):"); Layout.fillWidth: true; visible: animationstyle.currentText !== "None" }
    TextField {
        id: animationduration
        objectName: "animationduration"
        Layout.fillWidth: true
        visible: animationstyle.currentText !== "None"
        onTextChanged: panel.msEdited("animationduration", text)
    }
    Text { text: qsTr("Delay (ms):"); Layout.fillWidth: true; visible: animationstyle.currentText !== "None" }
    TextField {
        id: animationdelay
        objectName: "animationdelay"
        Layout.fillWidth: true
        visible: animationstyle.currentText !== "None"
        onTextChanged: panel.msEdited("animationdelay", text)
    }
}
