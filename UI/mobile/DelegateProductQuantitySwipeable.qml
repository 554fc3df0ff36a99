import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// The content of a swipeable product row: thumbnail, product fields and a
// round quantity badge. The row around it handles swipes and taps.
Item {
    id: root
    property var roleList
    property bool sublocation: false
    property var imagesource: ""
    property alias quantitytext: textquantity.text
    property alias currenttext: textcurrent.text
    property alias expectedtext: textexpected.text
    property alias colour: quantities.color

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property var listsettings: typeof appsettings !== "undefined" ? appsettings.productlistsettings : null
    readonly property color badgetext: quantities.color === Style.primaryColor ? Style.primaryTextColor : "black"

    implicitHeight: Math.max(content.implicitHeight, imagewrapper.height, quantities.height)

    Item {
        id: imagewrapper
        objectName: "imagewrapper"
        anchors.verticalCenter: parent.verticalCenter
        width: (root.width - 3 * appstyle.pads) / 4
        height: thumbimg.source != "" && thumbimg.implicitWidth > 0
                ? thumbimg.implicitHeight / thumbimg.implicitWidth * width : width / 2
        Image {
            id: thumbimg
            source: Pictures.address(root.imagesource)
            sourceSize.width: Math.max(1, width)
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            border.width: 1
            border.color: "lightgrey"
            color: thumbimg.status === Image.Ready ? "transparent" : "white"
        }
        Text {
            objectName: "imagestate"
            anchors.fill: parent
            anchors.margins: 5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            color: "lightgrey"
            font.pixelSize: 10
            visible: thumbimg.status !== Image.Ready
            text: thumbimg.source == "" ? "No Image"
                  : thumbimg.status === Image.Loading ? "Loading..."
                  : thumbimg.status === Image.Error ? "Error Loading Image" : "No Image"
        }
    }

    Column {
        id: content
        objectName: "content"
        x: imagewrapper.width + appstyle.pads
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - (imagewrapper.width + quantities.width + 2 * appstyle.pads)
    }

    Rectangle {
        id: quantities
        objectName: "quantities"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: imagewrapper.width / 2
        height: width
        radius: width / 2
        color: Style.primaryColor
        Column {
            anchors.centerIn: parent
            spacing: 5
            Row {
                objectName: "pairrow"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: textexpected.text !== ""
                Text { id: textcurrent; color: root.badgetext }
                Text { text: "/"; color: root.badgetext; visible: !root.sublocation }
                Text { id: textexpected; color: root.badgetext; visible: !root.sublocation }
            }
            Row {
                objectName: "quantityrow"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: textquantity.text !== ""
                Text { id: textquantity; color: root.badgetext; font.pixelSize: appstyle.fontpixelsize }
            }
        }
    }

    Component {
        id: fieldComponent
        Text {
            property string fieldname
            property string fieldtitle
            property var value
            readonly property var settings: root.listsettings
            width: content.width
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            text: settings && settings.showFieldnames ? fieldtitle + ": " + value : String(value)
            color: fieldname === "brand" ? Style.primaryColor : "black"
            font.bold: fieldname === "title"
            font.italic: fieldname === "sku"
            visible: !settings || (settings.value(fieldname)
                     && (settings.showEmpty
                         || (fieldname !== "gtin" && String(value) !== "")
                         || (fieldname === "gtin" && Number(value) !== 0)))
        }
    }

    function buildFields() {
        console.log("Starting resources")
        console.log("model:" + roleList)
        console.log("roleList:" + roleList)
        if (content.children.length > 0)
            return
        if (!roleList || typeof roleList.length !== "number")
            return
        for (var i = 0; i < roleList.length; ++i) {
            var entry = roleList[i]
            console.log("resources role:" + entry)
            console.log("resources role.field:" + entry.field)
            if (entry.field === "imagesmall" || entry.field === "quantity")
                continue
            fieldComponent.createObject(content, { fieldname: entry.field, fieldtitle: entry.title,
                                                   value: rowModel ? rowModel[entry.field] : undefined })
        }
    }

    onRoleListChanged: buildFields()
    Component.onCompleted: buildFields()
}
