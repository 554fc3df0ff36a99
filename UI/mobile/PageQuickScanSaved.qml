import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// The quick scans the server holds for this location, searched and opened
// in their details.
Rectangle {
    id: root
    objectName: "PageQuickScanSaved"
    property string pagetitle: "Quick Scans"

    width: approot.width
    height: approot.height
    anchors.fill: parent

    function refresh() {
        quickscansmodel.load(appsettings.location_id)
    }

    QuickScansTableModel {
        id: quickscansmodel
        objectName: "quickscansmodel"
        location_id: appsettings.location_id
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: quickscansmodel
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                width: parent.width
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 1
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    TextField {
                        objectName: "searchfield"
                        width: grid.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Scan..."
                        onTextChanged: quickscansmodel.searchstring = text
                        SearchClear {}
                    }
                }
            }
        }

        delegate: Item {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: item.height
            Rectangle {
                id: item
                width: parent.width
                height: col.height + appstyle.padm + 1
                color: mouse.pressed ? Style.rowOnColor : "white"
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    onClicked: {
                        Qt.inputMethod.hide()
                        stackView.push({ item: Qt.resolvedUrl("PageQuickScanDetails.qml"),
                                         properties: { objectName: "PageQuickScanDetails",
                                                       quickscan_id: model.quickscan_id } })
                    }
                }
                Column {
                    id: col
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        font.pixelSize: appstyle.fontpixelsize
                        text: Qt.formatDateTime(model.created, Qt.SystemLocaleLongDate)
                    }
                    Text {
                        width: parent.width
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        text: "Tags: " + model.tags
                    }
                    Text {
                        width: parent.width
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        text: "Products: " + model.products
                    }
                    Text {
                        width: parent.width
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        font.italic: true
                        wrapMode: Text.WordWrap
                        visible: text !== ""
                        text: model.note !== undefined && model.note !== null ? model.note : ""
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Style.primaryColor
                }
            }
        }
    }

    Timer {
        running: true
        repeat: false
        interval: 50
        onTriggered: listview.positionViewAtBeginning()
    }

    Button {
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }
}
