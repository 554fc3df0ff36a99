import QtQuick 2.4
import com.merovant.ravel 1.0
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "TemplateRules.js" as Rules

// The image zone's panel: its file, a preview of it, sizing the zone to the
// image and how the image fills the zone.
ColumnLayout {
    id: panel
    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias previewImage: previewImage
    property alias imagefillmode: imagefillmode
    // The picture's own size could not be read (no copy of it here).
    signal sizeUnreadable(string message)

    Layout.preferredWidth: typeof zonedetails !== "undefined" && zonedetails ? zonedetails.width : 270
    visible: builder !== null && builder.validZone("image")

    // Shows the zone's image mode; called while the zone is being selected.
    function loadActiveZone(zone) {
        if (zone && zone.type === "image")
            imagefillmode.currentIndex = Rules.storedIndex(Rules.fillOptions, zone.fillMode)
    }

    Text { text: qsTr("Image:"); Layout.fillWidth: true }
    Button {
        objectName: "selectimage"
        Layout.fillWidth: true
        activeFocusOnPress: true
        text: "Select Image File.."
        onClicked: {
            if (typeof newimagedialog !== "undefined" && newimagedialog)
                newimagedialog.visible = true
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(100, width * 0.6)
        Rectangle {
            anchors.fill: parent
            color: "white"
            border.color: "grey"
            border.width: 2
            visible: String(previewImage.source) === ""
            Text { anchors.centerIn: parent; text: "No Image" }
        }
        Image {
            id: previewImage
            objectName: "previewImage"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        }
    }
    Button {
        objectName: "imagesourcedimensions"
        Layout.fillWidth: true
        activeFocusOnPress: true
        text: "Use Source Dimensions"
        onClicked: {
            if (panel.builder === null || !panel.builder.validZone("image"))
                return
            // The picture's own size from its header: the preview holds a small decode.
            var own = Pictures.sizeOf(previewImage.source.toString())
            if (own.width > 0 && own.height > 0)
                panel.builder.fitActiveZone(own.width, own.height)
            else if (own.message !== "")
                panel.sizeUnreadable(own.message)
        }
    }
    Text { text: qsTr("Image Mode:"); Layout.fillWidth: true }
    ComboBox {
        id: imagefillmode
        objectName: "imagefillmode"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.texts(Rules.fillOptions)
        onCurrentIndexChanged: {
            var b = panel.builder
            if (b === null || b.selecting || currentIndex < 0 || !b.validZone("image"))
                return
            var item = b.boardItem()
            console.log("fillMode: " + (item ? item.fillMode : undefined))
            var row = Rules.fillOptions[currentIndex]
            if (!row || !item || item.fillMode === undefined)
                return
            item.fillMode = Image[row.qt]
            if (b.activeMap().fillMode !== row.stored)
                b.updateZoneValue(b.activeZone, "fillMode", row.stored)
        }
    }
}
