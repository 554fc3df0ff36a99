import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "."

// The user's changes that their rights refuse: they wait here until the
// right returns, or the user gives one up and its row returns to the
// server's version.
Rectangle {
    id: root

    readonly property var sync: appsettings.synccontroller
    property string failure: ""

    function show() {
        failure = ""
        visible = true
    }

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.3)
    visible: false

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: Math.min(root.width, root.height) * 0.05
        color: "white"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 10

            ListTitle {
                text: qsTr("Changes Set Aside")
            }

            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize * 0.8
                text: root.sync && root.sync.setaside.length > 0
                      ? qsTr("These changes were not sent to the server: your rights do not allow them. They are sent once the right returns. Give one up to return its row to the server's version.")
                      : qsTr("No change of yours is set aside.")
            }

            ListView {
                id: rows
                objectName: "setasiderows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: root.sync ? root.sync.setaside : []
                delegate: RowLayout {
                    width: rows.width
                    Text {
                        objectName: "setasiderow"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: modelData.table + " " + modelData.key + ": " + modelData.reason
                    }
                    Button {
                        objectName: "giveup"
                        text: qsTr("Give Up")
                        enabled: !!root.sync && !root.sync.processing
                        onClicked: root.failure = root.sync.giveUp(modelData.table, modelData.key)
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                color: "red"
                wrapMode: Text.WordWrap
                text: root.failure
                visible: text !== ""
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "closesetaside"
                    text: qsTr("Close")
                    onClicked: root.visible = false
                }
            }
        }
    }
}
