import QtQuick 2.6
import QtQuick.Templates 2.15 as T

T.GroupBox {
    id: control

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            label ? label.implicitWidth + leftPadding + rightPadding : 0,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             contentHeight + topPadding + bottomPadding)

    contentWidth: contentItem.implicitWidth
                  || (contentChildren.length === 1 ? contentChildren[0].implicitWidth : 0)
    contentHeight: contentItem.implicitHeight
                   || (contentChildren.length === 1 ? contentChildren[0].implicitHeight : 0)

    padding: 12
    spacing: 6
    topPadding: padding + (label && label.implicitWidth > 0 ? label.implicitHeight + spacing : 0)

    contentItem: Item { }

    label: Text {
        x: control.leftPadding
        width: control.availableWidth

        text: control.title
        font.family: "Liberation Sans"
        color: control.enabled ? "#353637" : "#bdbebf"
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        y: control.topPadding - control.padding
        width: control.width
        height: control.height - control.topPadding + control.padding

        color: "transparent"
        border.color: "#bdbebf"
    }
}
