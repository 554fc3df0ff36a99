import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

// Which product fields the handheld lists show, with or without captions
// and blank values; every change is stored at once.
Pane {
    id: root
    padding: 0

    readonly property var listsettings: appsettings.productlistsettings

    function refresh() {
        listView.positionViewAtBeginning()
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listView.positionViewAtBeginning()
    }

    Column {
        anchors.fill: parent
        anchors.margins: appstyle.pads

        ListView {
            id: listView
            objectName: "fieldlist"
            width: parent.width
            height: parent.height
            clip: true
            model: root.listsettings

            header: Column {
                width: listView.width
                ListTitle { text: qsTr("Product List Settings") }
                Item { width: 5; height: 5 }
                DrawerSectionCaption { text: "Product List View Options" }
                SwitchDelegate {
                    objectName: "showfieldnames"
                    width: parent.width
                    text: "Show Field Names"
                    checked: root.listsettings.showFieldnames
                    onCheckedChanged: {
                        if (root.listsettings.showFieldnames !== checked)
                            root.listsettings.showFieldnames = checked
                    }
                }
                SwitchDelegate {
                    objectName: "showempty"
                    width: parent.width
                    text: "Show Blank Fields"
                    checked: root.listsettings.showEmpty
                    onCheckedChanged: {
                        if (root.listsettings.showEmpty !== checked)
                            root.listsettings.showEmpty = checked
                    }
                }
                DrawerSectionCaption { text: "Product List View Fields" }
                Label {
                    width: parent.width
                    padding: 10
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: "Select the fields you would like to be shown when listing products"
                }
            }

            delegate: SwitchDelegate {
                objectName: "field_" + model.field
                width: listView.width
                text: model.title
                checked: model.value
                onCheckedChanged: {
                    if (checked !== model.value)
                        root.listsettings.toggle(index)
                }
            }
        }
    }
}
