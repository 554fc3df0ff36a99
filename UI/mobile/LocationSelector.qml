import QtQuick 2.0
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import com.merovant.ravel 1.0
import "."

// Picks one location: a button names the chosen one; a tap opens a
// searchable list under it.
Item {
    id: root

    property int location_id: 0
    property bool disabled: false
    property alias excluded: selectorlocations.excluded

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: childrenRect.height

    onLocation_idChanged: {
        location.load(location_id)
        console.log("location changed:" + location.title)
    }

    LocationModel {
        id: location
        objectName: "location"
        location_id: root.location_id
    }

    LocationsModel { id: selectorlocations; objectName: "selectorlocations" }

    Rectangle {
        id: button
        objectName: "selectorbutton"
        anchors.left: parent.left
        anchors.right: parent.right
        color: root.disabled ? "darkgrey" : Style.primaryColor
        radius: appstyle.pads
        height: buttoncol.height + 2 * appstyle.pads

        Column {
            id: buttoncol
            anchors.centerIn: parent
            width: button.width - 2 * appstyle.pads
            spacing: appstyle.pads
            Text {
                objectName: "selectortitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Style.primaryTextColor
                font.pixelSize: appstyle.fontpixelsize * 0.8
                text: location.location_id !== 0 ? location.title : "No Location Specified"
            }
            Text {
                objectName: "selectoraddress"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Style.primaryTextColor
                font.italic: true
                font.pixelSize: appstyle.fontpixelsize * 0.6
                text: location.location_id !== 0 ? location.address.address1 : "Click to change"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (root.disabled)
                    return
                locationsearch.visible = !locationsearch.visible
                locationlistview.positionViewAtBeginning()
            }
        }
    }

    Item {
        id: locationsearch
        objectName: "locationsearch"
        width: root.width
        anchors.top: button.bottom
        visible: false
        clip: true
        height: visible ? 400 : 0
        Behavior on height { NumberAnimation {} }

        TextField {
            id: locsearch
            objectName: "locsearch"
            width: parent.width
            height: appstyle.textfieldheight
            placeholderText: "Find Location..."
            style: Style.searchStyle
            onTextChanged: selectorlocations.search(text)
            SearchClear {}
        }
        ListView {
            id: locationlistview
            objectName: "locationlistview"
            width: parent.width
            anchors.top: locsearch.bottom
            height: parent.height - locsearch.height
            clip: true
            model: selectorlocations
            delegate: LocationDelegate {
                text: model.title
                quantity: model.address1
                onClicked: {
                    root.location_id = model.location_id
                    locationsearch.visible = false
                }
            }
        }
    }
}
