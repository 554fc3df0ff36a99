import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The locations of the estate with their two stock summaries, searched as
// the user types.
Rectangle {
    id: root

    property string pagetitle: "Locations"

    function refresh() {
        locationsmodel.refresh()
    }

    function openPage(file, properties) {
        Qt.inputMethod.hide()
        stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
    }

    width: approot.width
    height: approot.height

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: LocationsTableModel { id: locationsmodel; objectName: "locationsmodel" }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 1
                    spacing: 10
                    Button {
                        objectName: "newlocationbutton"
                        width: grid.width
                        text: "New Location"
                        visible: appsettings.secureAccess("permissions/locations", "write")
                        onClicked: root.openPage("FormLocation.qml", { location_id: 0, objectName: "FormLocation" })
                    }
                    Button {
                        objectName: "thislocationbutton"
                        width: grid.width
                        text: "This Location"
                        onClicked: root.openPage("PageLocationDetails.qml",
                                                 { location_id: appsettings.location_id, objectName: "PageLocationDetails" })
                    }
                    TextField {
                        objectName: "locationsearch"
                        width: grid.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Location..."
                        onTextChanged: locationsmodel.searchstring = text
                        SearchClear {}
                    }
                }
            }
        }

        delegate: Item {
            anchors.left: parent ? parent.left : undefined
            anchors.right: parent ? parent.right : undefined
            anchors.leftMargin: appstyle.padm
            anchors.rightMargin: appstyle.padm
            height: item.height
            StoreDelegate {
                id: item
                onClicked: root.openPage("PageLocationDetails.qml",
                                         { location_id: model.location_id, objectName: "PageLocationDetails" })
            }
        }

        section.property: "type"
        section.criteria: ViewSection.FullString
        section.delegate: ItemDelegate {
            id: control
            width: listview.width
            text: section
            contentItem: Text {
                rightPadding: control.spacing
                text: control.text
                font.bold: true
                color: Style.primaryTextColor
                elide: Text.ElideRight
                visible: control.text !== ""
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: Style.primaryColor }
        }
    }

    Button {
        objectName: "backtotop"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }
}
