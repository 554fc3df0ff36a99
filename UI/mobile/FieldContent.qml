import QtQuick 2.0
import "."

Rectangle {
    id: root
    property alias fieldname: textname.text
    property alias fieldvalue: textvalue.text
    property alias fieldicon: iconimg.source
    property alias fieldnamefont: textname.font
    property alias fieldvaluefont: textvalue.font

    width: parent ? parent.width : 0
    height: fieldicon != "" ? 70 : textvalue.implicitHeight + 20
    state: "NORMAL"

    Behavior on color {
        ColorAnimation { duration: 100 }
    }

    Rectangle {
        color: "grey"
        height: 1
        width: parent.width
        anchors.top: parent.top
    }
    Rectangle {
        color: "grey"
        height: 1
        width: parent.width
        y: root.height
    }
    Text {
        id: textname
        anchors.left: parent.left
        anchors.leftMargin: 10
        height: root.height
        verticalAlignment: Text.AlignVCenter
    }
    Rectangle {
        id: imgcontainer
        width: 100
        height: 50
        color: "grey"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 10
        anchors.rightMargin: 10
        visible: root.fieldicon != ""
        Image {
            id: iconimg
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
        }
    }
    Text {
        id: textvalue
        color: "grey"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        anchors.left: textname.right
        anchors.leftMargin: 10
        anchors.right: imgcontainer.visible ? imgcontainer.left : parent.right
        anchors.rightMargin: 10
        height: root.fieldicon != "" ? 70 : implicitHeight + 20
    }

    states: [
        State {
            name: "NORMAL"
            PropertyChanges { target: root; color: "white" }
            PropertyChanges { target: textname; color: "black" }
            PropertyChanges { target: textvalue; color: "grey" }
        },
        State {
            name: "HOVERED"
            PropertyChanges { target: root; color: Style.primaryColor }
            PropertyChanges { target: textname; color: Style.primaryTextColor }
            PropertyChanges { target: textvalue; color: Style.primaryTextColor }
        }
    ]
}
