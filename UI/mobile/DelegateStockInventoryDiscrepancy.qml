import QtQuick 2.7
import "."
import "Shared.js" as Shared

// One product of the discrepancy list: thumbnail, fields, a ring of
// confirmed against expected and, for missing items, the reasons they are
// put down to. It changes nothing itself: the list's model does.
Item {
    id: root

    property int totaltext: 0
    property var roleList
    property int untrackedsale: 0
    property int untrackedtransfer: 0
    property int defective: 0
    property int usedforparts: 0
    property int lackofturnover: 0
    property int stolen: 0
    property alias imagesource: imagewrapper.source

    signal increase(string reason)
    signal decrease(string reason)

    readonly property var rowModel: typeof model !== "undefined" ? model : null
    readonly property int confirmedqty: rowModel && rowModel.confirmed !== undefined ? Number(rowModel.confirmed) : 0
    readonly property int expectedqty: rowModel && rowModel.expected !== undefined ? Number(rowModel.expected) : 0
    readonly property int totalqty: rowModel && rowModel.total !== undefined ? Number(rowModel.total) : 0
    readonly property int unknownqty: rowModel && rowModel.unknown !== undefined ? Number(rowModel.unknown) : 0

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
                width: root.width - imagewrapper.width - summary.width - 2 * appstyle.pads
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                id: summary
                width: imagewrapper.width * 3 / 4
                anchors.verticalCenter: parent.verticalCenter
                Item {
                    width: summary.width
                    height: width
                    ElementProgressCircle {
                        objectName: "ring"
                        anchors.centerIn: parent
                        size: parent.width
                        lineWidth: 5
                        showBackground: true
                        colorBackground: "#E6E6E6"
                        arcBegin: 0
                        arcEnd: Shared.gaugeArc(root.confirmedqty, root.expectedqty) || 0
                        colorCircle: Shared.gaugeColour(root.confirmedqty, root.expectedqty)
                    }
                    Text {
                        objectName: "percent"
                        anchors.centerIn: parent
                        text: Shared.percentText(root.confirmedqty, root.expectedqty)
                    }
                }
                Item { width: 5; height: 5 }
                Text {
                    objectName: "caption"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "(" + root.confirmedqty + " of " + root.expectedqty + ")"
                }
            }
        }

        Column {
            id: panel
            objectName: "panel"
            width: root.width
            visible: root.totaltext < 0
            spacing: 2

            Repeater {
                model: [
                    { name: "totaldiscrepancies", label: "Total Discrepancies", bold: true },
                    { name: "textunknown", label: "Uncategorised", bold: false },
                    { name: "categorised", label: "Categorised", bold: false }
                ]
                delegate: Row {
                    height: appstyle.textfieldheight
                    spacing: 10
                    Rectangle {
                        width: 4 * appstyle.textfieldheight
                        height: appstyle.textfieldheight - 3
                        border.width: 1
                        border.color: "#e0e0e0"
                        Text {
                            objectName: modelData.name
                            anchors.centerIn: parent
                            font.bold: modelData.bold
                            text: modelData.name === "totaldiscrepancies" ? -root.totalqty
                                : modelData.name === "textunknown" ? -root.unknownqty
                                : -(root.totalqty - root.unknownqty)
                        }
                    }
                    Text {
                        height: appstyle.textfieldheight
                        verticalAlignment: Text.AlignVCenter
                        font.bold: modelData.bold
                        text: modelData.label
                    }
                }
            }

            Repeater {
                model: root.reasons
                delegate: Row {
                    height: appstyle.textfieldheight
                    spacing: 10
                    ElementDiscrepancySpinbox {
                        objectName: "text" + modelData.key
                        width: 4 * appstyle.textfieldheight
                        height: appstyle.textfieldheight
                        editable: false
                        value: -root[modelData.key]
                        canIncrease: root.unknownqty < 0
                        canDecrease: root[modelData.key] < 0
                        onIncreased: root.decrease(modelData.key)
                        onDecreased: root.increase(modelData.key)
                    }
                    Text {
                        height: appstyle.textfieldheight
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.label
                    }
                }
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
