import QtQuick 2.6
import QtQuick.Window 2.2
import QtQuick.Controls 2.0
import QtQuick.Controls.impl 2.15
import QtQuick.Templates 2.15 as T

T.ComboBox {
    id: control

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             Math.max(contentItem.implicitHeight, indicator ? indicator.implicitHeight : 0)
                             + topPadding + bottomPadding)
    baselineOffset: contentItem.y + contentItem.baselineOffset

    spacing: 8
    padding: 6
    leftPadding: padding + 6
    rightPadding: padding + 6
    opacity: enabled ? 1 : 0.3

    delegate: ItemDelegate {
        width: control.popup.width
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                               : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
    }

    // Qt's own double arrow tinted in the text colour (Qt 5.15 has no
    // "image://default/" provider; ColorImage took its place).
    indicator: ColorImage {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        source: "qrc:/qt-project.org/imports/QtQuick/Controls.2/images/double-arrow.png"
        color: control.visualFocus ? "#0066ff" : "#353637"
    }

    contentItem: Text {
        leftPadding: control.mirrored && control.indicator ? control.indicator.width + control.spacing : 0
        rightPadding: !control.mirrored && control.indicator ? control.indicator.width + control.spacing : 0

        text: control.displayText
        font.family: "Liberation Sans"
        color: control.visualFocus ? "#0066ff" : "#353637"
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 40
        color: control.visualFocus ? (control.pressed ? "#cce0ff" : "#f0f6ff")
                                   : (control.pressed || control.popup.visible ? "#d0d0d0" : "#e0e0e0")
        border.color: "#0066ff"
        border.width: control.visualFocus ? 2 : 0
    }

    popup: T.Popup {
        y: control.visualFocus ? control.height : control.height - 1
        width: control.width
        implicitHeight: contentItem.implicitHeight
        topMargin: 6
        bottomMargin: 6

        contentItem: ListView {
            id: listview
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 0

            Rectangle {
                parent: listview
                z: 10
                width: listview.width
                height: listview.height
                color: "transparent"
                border.color: "#bdbebf"
            }

            ScrollIndicator.vertical: ScrollIndicator { }
        }

        background: Rectangle { }
    }
}
