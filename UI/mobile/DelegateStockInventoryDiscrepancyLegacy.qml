import QtQuick 2.7
import "."
import "Shared.js" as Shared

// One product of the stock-check discrepancy report: "Was", "Now" and the
// change and, for missing items, a "-"/"+" line per reason. The buttons only
// ask; the list's model moves the item and the counts come back bound.
Item {
    id: root

    property int totaltext: 0
    property var roleList
    property alias imagesource: imagewrapper.source
    property alias unknown: textunknown.text
    property string untrackedsale: "0"
    property string untrackedtransfer: "0"
    property string defective: "0"
    property string usedforparts: "0"
    property string lackofturnover: "0"
    property string stolen: "0"

    signal increase(string reason)
    signal decrease(string reason)

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property var reasons: [
        { key: "untrackedsale", label: "Untracked Sale" },
        { key: "untrackedtransfer", label: "Untracked Transfer" },
        { key: "defective", label: "Defective" },
        { key: "usedforparts", label: "Used for parts" },
        { key: "lackofturnover", label: "Lack of turnover" },
        { key: "stolen", label: "Stolen" }
    ]

    width: parent ? parent.width : 0
    height: column.height + 40

    function countWidth(label) {
        return label.implicitWidth > 2 * appstyle.textfieldheight ? label.implicitWidth : 1.4 * appstyle.textfieldheight
    }

    onRoleListChanged: {
        console.log("Starting onRoleListChanged")
        Shared.buildFields(content, fieldComponent, roleList, rowModel, ["imagesmall", "quantity"])
    }

    Component {
        id: fieldComponent
        ProductFieldText {}
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Row {
            spacing: appstyle.pads
            ProductThumbnail {
                id: imagewrapper
                rowwidth: root.width
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                id: content
                objectName: "content"
                anchors.verticalCenter: parent.verticalCenter
                width: root.width - (imagewrapper.width + summary.width + 2 * appstyle.pads)
            }
            Column {
                id: summary
                width: 100
                spacing: 5
                anchors.verticalCenter: parent.verticalCenter
                Text { objectName: "wastext"; width: 100; horizontalAlignment: Text.AlignRight; color: "grey"
                       text: "Was: " + (root.rowModel ? root.rowModel.expected : 0) }
                Text { objectName: "nowtext"; width: 100; horizontalAlignment: Text.AlignRight; font.bold: true
                       text: "Now: " + (root.rowModel ? root.rowModel.confirmed : 0) }
                Text {
                    objectName: "changetext"
                    readonly property int change: root.rowModel ? Number(root.rowModel.total) : 0
                    width: 100
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: 20
                    color: change < 0 ? "red" : "green"
                    text: "Change: " + (change > 0 ? "+" : "") + change
                }
            }
        }

        Row {
            objectName: "line_unknown"
            width: root.width
            height: appstyle.textfieldheight
            spacing: 10
            visible: root.totaltext < 0
            Rectangle { width: appstyle.textfieldheight; height: width; radius: appstyle.pads; color: "lightgrey" }
            Text {
                id: textunknown
                objectName: "textunknown"
                text: "0"
                height: appstyle.textfieldheight
                width: root.countWidth(textunknown)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Rectangle { width: appstyle.textfieldheight; height: width; radius: appstyle.pads; color: "lightgrey" }
            Text { height: appstyle.textfieldheight; verticalAlignment: Text.AlignVCenter; text: "Unspecified" }
        }

        Repeater {
            model: root.reasons
            delegate: Row {
                id: line
                readonly property string key: modelData.key
                readonly property bool canAdd: Number(root.unknown) < 0
                readonly property bool canRemove: Number(root[key]) < 0
                objectName: "line_" + key
                width: root.width
                height: appstyle.textfieldheight
                spacing: 10
                visible: root.totaltext < 0
                StyledRectangle {
                    width: appstyle.textfieldheight; height: width; radius: appstyle.pads
                    color: line.canRemove ? (decarea.pressed ? Style.buttonOnColor : Style.buttonOffColor) : "lightgrey"
                    Text { anchors.centerIn: parent; color: Style.primaryTextColor; font.pixelSize: appstyle.textfieldheight; text: "-" }
                    StyledMouseArea {
                        id: decarea
                        objectName: "dec" + line.key
                        onClicked: if (line.canRemove) root.increase(line.key)
                    }
                }
                Text {
                    id: countlabel
                    objectName: "text" + line.key
                    text: root[line.key]
                    height: appstyle.textfieldheight
                    width: root.countWidth(countlabel)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                StyledRectangle {
                    width: appstyle.textfieldheight; height: width; radius: appstyle.pads
                    color: line.canAdd ? (incarea.pressed ? Style.buttonOnColor : Style.buttonOffColor) : "lightgrey"
                    Text { anchors.centerIn: parent; color: Style.primaryTextColor; font.pixelSize: appstyle.textfieldheight; text: "+" }
                    StyledMouseArea {
                        id: incarea
                        objectName: "inc" + line.key
                        onClicked: if (line.canAdd) root.decrease(line.key)
                    }
                }
                Text { height: appstyle.textfieldheight; verticalAlignment: Text.AlignVCenter; text: modelData.label }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.primaryColor
    }
}
