import QtQuick 2.7
import QtQuick.Controls 2.2

Item {
    id: root
    width: approot.width
    height: approot.height

    ListView {
        id: list
        objectName: "rawlist"
        anchors.fill: parent
        clip: true
        model: reader.epcs
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        header: Column {
            width: approot.width
            Button {
                objectName: "clearbutton"
                text: "Clear"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                onClicked: {
                    reader.setEpcs([])
                    reader.reset()
                }
            }
            ItemDelegate { text: "Raw Tag Data:"; font.bold: true; font.underline: true; width: parent.width }
        }
        delegate: ItemDelegate { width: approot.width; text: modelData }
        footer: ItemDelegate {
            objectName: "rowsfooter"
            width: approot.width
            text: "Rows: " + reader.epcs.length
        }
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        Button { objectName: "analyse"; text: "Analyse"; width: 300 }
        Button {
            objectName: "debugoptions"
            text: "Debug Options"
            width: 300
            visible: appsettings.debugmode
            onClicked: debugoptionsPopup.open()
        }
    }

    Popup {
        id: debugoptionsPopup
        objectName: "debugoptionsPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: popupcolumn.height + 40
        Column {
            id: popupcolumn
            width: parent.width
            spacing: 10
            Text { text: "Debug Options"; font.bold: true; font.underline: true; font.pixelSize: 20; wrapMode: Text.WordWrap; width: parent.width }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                Button {
                    objectName: "add" + modelData
                    width: popupcolumn.width
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: reader.debugAddTags(modelData)
                }
            }
            Button { width: parent.width; text: "Close"; onClicked: debugoptionsPopup.close() }
        }
    }
}
