import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The stored labels, and the way into the label builder.
ColumnLayout {
    id: root
    objectName: "PageLabelsHome"
    property string pagetitle: "Labels"
    property int cRow: -1
    property alias labelsmodel: labelsmodel

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function refresh() {
        labelsmodel.refresh()
    }

    function openBuilder(properties) {
        var item = { item: Qt.resolvedUrl("FormLabelBuilder.qml") }
        if (properties)
            item.properties = properties
        stackView.push(item)
    }

    LabelsModel {
        id: labelsmodel
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: barrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: barrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Labels"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "copybutton"
                text: "Make A Copy"
                visible: root.cRow !== -1
                onClicked: root.openBuilder({ duplicatetemplate: labelsmodel.label_id(root.cRow) })
            }
            Button {
                objectName: "createbutton"
                text: "Create Label"
                onClicked: root.openBuilder()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 10
        TextField {
            id: searchbox
            objectName: "searchbox"
            Layout.fillWidth: true
            placeholderText: "Find Label..."
            onTextChanged: labelsmodel.search(text)
        }
        Button {
            objectName: "clearbutton"
            text: "Clear"
            onClicked: searchbox.text = ""
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: labelsmodel
        onCurrentRowChanged: root.cRow = currentRow
        onActivated: root.openBuilder({ label_id: labelsmodel.get(row).label_id })
        rowDelegate: Rectangle {
            height: pagetable.width * 0.2 / 16 * 9
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            Behavior on height { NumberAnimation {} }
        }
        TableViewColumn {
            title: "Label"
            role: "title"
            width: root.width * 0.8
        }
    }
}
