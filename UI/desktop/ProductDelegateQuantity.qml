import QtQuick 2.4
import com.merovant.ravel 1.0
import "."
import "PlanogramFigures.js" as Figures

// A product row with its image, a configurable column of product fields and,
// on the right, a counted-of-expected circle or a quantity badge.
Item {
    id: root

    property int currenttext: 0
    property int expectedtext: 0
    property bool sublocation: false
    property var roleList
    property var imagesource: ""
    property alias quantitytext: textquantity.text

    signal clicked()

    // Roles the row shows elsewhere, or not at all.
    readonly property var skippedFields: ["imagesmall", "quantity", "expected", "scan1", "scan2", "confirmed",
        "missing", "actual", "storewide", "location", "area", "locationarea"]

    readonly property int pads: appstyle.pads
    readonly property bool hasRowData: typeof model !== "undefined" && model !== null
    readonly property bool hasStorewide: hasRowData && model.storewide !== undefined && model.storewide !== null
    readonly property bool showProgress: quantitytext === "" && !sublocation

    function percentText(c, e) {
        if (c > 0 && e === 0)
            return "N/A"
        return Figures.label(c, e)
    }

    function arcColour(c, e) {
        var q = Math.round(c / e * 100)
        if (q >= 90)
            return "green"
        if (q >= 75)
            return "orange"
        return "red"
    }

    function rowValue(field) {
        return hasRowData ? model[field] : undefined
    }

    function buildFields() {
        console.log("Starting onRoleListChanged")
        for (var i = contentcol.children.length - 1; i >= 0; --i) {
            console.log("destroying: " + (i + 1))
            var child = contentcol.children[i]
            child.parent = null
            child.destroy()
        }
        if (!roleList)
            return
        for (var j = 0; j < roleList.length; ++j) {
            var entry = roleList[j]
            if (!entry || skippedFields.indexOf(entry.field) >= 0)
                continue
            fieldComponent.createObject(contentcol, { fieldname: entry.field, fieldtitle: entry.title,
                                                      value: rowValue(entry.field) })
        }
    }

    onRoleListChanged: buildFields()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: Math.max(contentcol.implicitHeight, imagewrapper.height, quantities.height) + appstyle.padm + 1

    Component {
        id: fieldComponent
        Text {
            property string fieldname: ""
            property string fieldtitle: ""
            property var value
            readonly property string valuetext: value === undefined || value === null ? "" : String(value)
            width: contentcol.width
            wrapMode: Text.Wrap
            text: appsettings.productlistsettings.showFieldnames ? fieldtitle + ": " + valuetext : valuetext
            font.bold: fieldname === "title"
            font.italic: fieldname === "sku"
            color: fieldname === "brand" ? Style.primaryColor : "black"
            visible: appsettings.productlistsettings.value(fieldname)
                     && (appsettings.productlistsettings.showEmpty
                         || (fieldname !== "gtin" && value !== "" && value !== undefined && value !== null)
                         || (fieldname === "gtin" && value !== 0 && value !== undefined && value !== null))
        }
    }

    Item {
        id: imagewrapper
        readonly property real boxwidth: (root.width - 3 * root.pads) * 0.25
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: boxwidth
        height: thumbimg.source != "" && thumbimg.implicitWidth > 0
                ? boxwidth * (thumbimg.implicitHeight / thumbimg.implicitWidth) : boxwidth * 0.5

        Image {
            id: thumbimg
            source: Pictures.address(root.imagesource ? root.imagesource : "")
            sourceSize.width: Math.max(1, width)
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Rectangle {
            readonly property bool placeholder: thumbimg.source == "" || thumbimg.status === Image.Loading
                                                || thumbimg.status === Image.Error
            anchors.fill: parent
            border.width: 1
            border.color: "lightgrey"
            color: placeholder ? "white" : "transparent"
            Text {
                objectName: "imageplaceholder"
                anchors.fill: parent
                anchors.margins: 5
                visible: parent.placeholder
                font.pixelSize: 10
                color: "lightgrey"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: thumbimg.status === Image.Loading ? "Loading..."
                    : thumbimg.status === Image.Error ? "Error Loading Image" : "No Image"
            }
        }
    }

    Column {
        id: contentcol
        objectName: "contentcol"
        x: imagewrapper.width + root.pads
        width: Math.max(0, root.width - (imagewrapper.width + quantities.width + 2 * root.pads))
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: quantities
        objectName: "quantities"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(root.hasStorewide ? storewidelabel.implicitWidth : 0, imagewrapper.width * 0.75)

        Item {
            id: progresssquare
            objectName: "progresssquare"
            width: imagewrapper.width * 0.75
            height: width
            visible: root.showProgress
            ElementProgressCircle {
                id: progresscircle
                objectName: "progresscircle"
                anchors.fill: parent
                size: parent.width
                lineWidth: 5
                showBackground: true
                colorBackground: "#E6E6E6"
                arcBegin: 0
                arcEnd: Math.min(360, root.currenttext / root.expectedtext * 360)
                colorCircle: root.arcColour(root.currenttext, root.expectedtext)
            }
            Text {
                objectName: "percenttext"
                anchors.centerIn: parent
                text: root.percentText(root.currenttext, root.expectedtext)
            }
        }
        Item {
            width: 5
            height: 5
            visible: root.showProgress
        }
        Text {
            objectName: "counttext"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            visible: root.showProgress
            text: "(" + root.currenttext + " of " + root.expectedtext + ")"
        }
        Rectangle {
            objectName: "sublocationbadge"
            width: quantities.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.sublocation
            Text {
                anchors.centerIn: parent
                color: Style.primaryTextColor
                font.pixelSize: appstyle.fontpixelsize
                text: root.currenttext
            }
        }
        Rectangle {
            objectName: "quantitybadge"
            width: quantities.width
            height: width
            radius: width / 2
            color: Style.primaryColor
            visible: root.quantitytext !== ""
            Text {
                id: textquantity
                objectName: "textquantity"
                anchors.centerIn: parent
                color: Style.primaryTextColor
                font.pixelSize: appstyle.fontpixelsize
            }
        }
        Item {
            width: 5
            height: 5
            visible: root.hasStorewide
        }
        Text {
            id: storewidelabel
            objectName: "storewidelabel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.hasStorewide
            color: "grey"
            text: "In Stock: " + (root.hasStorewide ? model.storewide : "")
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Style.primaryColor
    }

    MouseArea {
        id: mouse
        objectName: "mouse"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
