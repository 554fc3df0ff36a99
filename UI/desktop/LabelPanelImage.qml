import QtQuick 2.2
import com.merovant.ravel 1.0
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "."
import "LabelRules.js" as Rules

// The picture of an image zone, its fill mode and its source size.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias previewImage: previewImage
    property alias imagefillmode: imagefillmode
    // The picture's size could not be read; `message` tells why.
    signal sizeUnreadable(string message)

    // Sizes the zone to the picture's own size, shrunk to fit the label.
    function useSourceDimensions() {
        var index = templatebuildermodel.activeZone
        var z = templatebuildermodel.activeMap()
        if (!z)
            return
        // The picture's own size from its header: the preview holds a small decode.
        var own = Pictures.sizeOf(previewImage.source.toString())
        if (!(own.width > 0 && own.height > 0)) {
            if (own.message !== "")
                panel.sizeUnreadable(own.message)
            return
        }
        var d = Rules.sourceDimensions(own.width, own.height,
                                       templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight,
                                       z.x, z.y)
        var item = interfaceBoard.children[index]
        var small = previewRect.children[index]
        var keys = ["x", "y", "width", "height"]
        zonedetails.sizing = true
        for (var k = 0; k < keys.length; ++k) {
            var key = keys[k]
            if (d[key] === undefined)
                continue
            templatebuildermodel.updateZoneValue(index, key, d[key])
            if (item) item[key] = d[key]
            if (small) small[key] = d[key]
        }
        zonedetails.sizing = false
    }

    Text { text: "Image:" }
    Button {
        objectName: "selectimagebutton"
        text: "Select Image File.."
        onClicked: newimagedialog.visible = true
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(100, width * 0.6)
        Rectangle {
            anchors.fill: parent
            visible: previewImage.source == ""
            color: "white"
            border.color: "grey"
            border.width: 2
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
        text: "Use Source Dimensions"
        onClicked: panel.useSourceDimensions()
    }
    Text { text: "Image Mode:" }
    ComboBox {
        id: imagefillmode
        objectName: "imagefillmode"
        Layout.fillWidth: true
        model: ["Stretch", "Scale and Crop", "Scale to Fit"]
        onCurrentIndexChanged: {
            if (!valid("image") || currentIndex < 0)
                return
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                console.log("fillMode: " + item.fillMode)
            var modes = [Image.Stretch, Image.PreserveAspectCrop, Image.PreserveAspectFit]
            if (item)
                item.fillMode = modes[currentIndex]
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "fillMode", Rules.fillModeNames[currentIndex])
        }
    }
}
