import QtQuick 2.7
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import QtQuick.Layouts 1.1

ColumnLayout {
    id: root
    property string suggestedselected: ""
    property bool showsuggestions: false
    property alias text: maintext.text
    property alias style: maintext.style
    property alias model: droplist.model
    property alias delegate: droplist.delegate

    width: 100
    spacing: 0

    Behavior on height {
        NumberAnimation {}
    }

    onSuggestedselectedChanged: {
        if (suggestedselected !== "")
            maintext.text = suggestedselected
    }

    TextField {
        id: maintext
        Layout.fillWidth: true
        placeholderText: "Required"
        onTextChanged: {
            if (text !== root.suggestedselected) {
                if (droplist.model && typeof droplist.model.search === "function")
                    droplist.model.search(text)
                root.showsuggestions = true
            } else {
                root.showsuggestions = false
            }
        }

        Item {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            width: height
            Rectangle {
                width: 1
                height: parent.height
                color: "grey"
                anchors.left: parent.left
            }
            Text {
                anchors.centerIn: parent
                text: "\u25BC"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.forceActiveFocus()
                    maintext.forceActiveFocus()
                    if (!root.showsuggestions) {
                        if (droplist.model && typeof droplist.model.search === "function")
                            droplist.model.search("")
                        root.showsuggestions = true
                    } else {
                        root.showsuggestions = false
                    }
                }
            }
        }
    }

    Rectangle {
        id: suggestions
        Layout.fillWidth: true
        color: "#eeeeee"
        border.width: 1
        border.color: "lightgrey"
        clip: true
        visible: maintext.activeFocus && root.showsuggestions
        height: droplist.contentHeight < maintext.height * 5 ? droplist.contentHeight : maintext.height * 5
        Layout.preferredHeight: height

        ScrollView {
            anchors.fill: parent
            ListView {
                id: droplist
                anchors.fill: parent
                currentIndex: -1
                delegate: listItemDelegate
                onCurrentIndexChanged: console.debug("droplist:onCurrentIndexChanged:" + currentIndex)
                onContentHeightChanged: suggestions.height = contentHeight < 100 ? contentHeight : 100
            }
        }
    }

    Component {
        id: listItemDelegate
        Item {
            id: wrapper
            width: droplist.width
            height: contactInfo.height + 16
            Rectangle {
                width: parent.width
                height: 1
                color: "lightgrey"
                anchors.top: parent.top
            }
            Text {
                id: contactInfo
                text: title
                color: "black"
                anchors.left: parent.left
                anchors.margins: 5
                anchors.verticalCenter: parent.verticalCenter
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    droplist.currentIndex = index
                    root.suggestedselected = ""
                    root.suggestedselected = title
                }
            }
        }
    }
}
