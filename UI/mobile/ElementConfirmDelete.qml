import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import "."

// The delete question of the transfer pages, over the whole page.
Rectangle {
    id: root
    signal saveClicked()

    anchors.fill: parent
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 20
        color: "white"
        clip: true
        border.width: 1
        border.color: "grey"
        ListView {
            id: confirmlist
            anchors.fill: parent
            currentIndex: -1
            header: ColumnLayout {
                width: confirmlist.width
                spacing: 10
                Item { width: 10; height: 1 }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    text: "Action Confirmation Required"
                    font.bold: true
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.preferredWidth: approot.width - 60
                    Layout.alignment: Qt.AlignHCenter
                    text: "Are you sure you wish to delete this record?"
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 20
                    Button {
                        objectName: "deletesave"
                        text: "Save"
                        width: stackView.width / 4
                        height: appstyle.rowheight
                        onClicked: root.saveClicked()
                    }
                    Button {
                        objectName: "deletecancel"
                        text: "Cancel"
                        width: stackView.width / 4
                        height: appstyle.rowheight
                        onClicked: root.visible = false
                    }
                }
                Item { width: 10; height: 10 }
            }
        }
    }
}
