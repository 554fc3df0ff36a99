import QtQuick 2.4
import "."

// A product of the handheld product list: its picture and one line per
// field of the list's role list, as the product list settings choose.
Rectangle {
    id: root

    property var roleList

    signal clicked()

    readonly property var rowModel: typeof model !== "undefined" ? model : null

    function build() {
        console.log("Starting DelegateProduct onRoleListChanged")
        console.log("imagesmall:" + (rowModel ? rowModel.imagesmall : ""))
        for (var n = content.children.length; n > 0; --n) {
            console.log("destroying: " + n)
            var child = content.children[n - 1]
            child.parent = null
            child.destroy()
        }
        if (!roleList || typeof roleList.length !== "number")
            return
        for (var i = 0; i < roleList.length; ++i) {
            var entry = roleList[i]
            if (!entry)
                continue
            console.log("Adding to column role: " + entry.field)
            if (entry.field === "imagesmall" || entry.field === "quantity")
                continue
            fieldComponent.createObject(content, { fieldname: entry.field, fieldtitle: entry.title,
                                                   value: rowModel ? rowModel[entry.field] : undefined })
        }
    }

    onRoleListChanged: build()

    width: parent ? parent.width : 0
    color: mouse.pressed ? Style.rowOnColor : "white"
    height: Math.max(content.implicitHeight, imagewrapper.height) + appstyle.padm + 1

    MouseArea {
        id: mouse
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }

    ProductThumbnail {
        id: imagewrapper
        objectName: "imagewrapper"
        rowwidth: root.width
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        source: root.rowModel && root.rowModel.imagesmall ? root.rowModel.imagesmall : ""
    }

    Component {
        id: fieldComponent
        Text {
            property string fieldname: ""
            property string fieldtitle: ""
            property var value
            readonly property var listsettings: appsettings.productlistsettings
            // A GTIN is blank when it is empty or zero, as text or number.
            readonly property bool blank: fieldname === "gtin"
                                          ? (value === undefined || value === null || value === "" || value == 0)
                                          : value === ""
            property bool listed: listsettings.value(fieldname)

            width: parent ? parent.width : 0
            wrapMode: Text.Wrap
            text: listsettings.showFieldnames ? fieldtitle + ": " + (value === undefined ? "" : value)
                                              : (value === undefined ? "" : "" + value)
            color: fieldname === "brand" ? Style.primaryColor : "black"
            font.italic: fieldname === "sku"
            font.bold: fieldname === "title"
            visible: listed && (listsettings.showEmpty || !blank)
            Connections {
                target: appsettings.productlistsettings
                function onShowEmptyChanged() { listed = appsettings.productlistsettings.value(fieldname) }
            }
        }
    }

    Column {
        id: content
        objectName: "content"
        x: imagewrapper.width + appstyle.pads
        width: root.width - (imagewrapper.width + appstyle.pads)
        anchors.verticalCenter: parent.verticalCenter
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Style.primaryColor
    }
}
