import QtQuick 2.2
import QtQuick.Controls 1.2
import com.merovant.ravel 1.0
import "."

// A button showing the chosen location that unfolds a searchable list.
Item {
    id: root
    property int location_id: 0
    property bool disabled: false
    property alias excluded: selectorlocations.excluded
    property alias location: location
    readonly property alias searchshown: locationsearch.shown

    width: parent ? parent.width : 0
    height: button.height + locationsearch.height

    LocationModel {
        id: location
        location_id: root.location_id
    }

    LocationsModel {
        id: selectorlocations
        objectName: "selectorlocations"
    }

    function toggle() {
        if (disabled)
            return
        locationsearch.shown = !locationsearch.shown
        locationlistview.positionViewAtBeginning()
    }

    Rectangle {
        id: button
        objectName: "button"
        width: root.width
        radius: appstyle.pads
        color: root.disabled ? "darkgrey" : Style.primaryColor
        height: buttoncolumn.height + 2 * appstyle.pads
        Column {
            id: buttoncolumn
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
            onClicked: root.toggle()
        }
    }

    Item {
        id: locationsearch
        property bool shown: false
        anchors.top: button.bottom
        width: root.width
        height: shown ? 400 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 150 } }

        TextField {
            id: locsearch
            objectName: "locsearch"
            width: parent.width
            height: appstyle.textfieldheight
            placeholderText: qsTr("Find Location...")
            onTextChanged: selectorlocations.search(text)
        }
        ListView {
            id: locationlistview
            anchors.top: locsearch.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: selectorlocations
            delegate: LocationDelegate {
                text: model.title
                quantity: [model.address1, model.city].filter(function(s) { return s !== undefined && s !== "" }).join(", ")
                onClicked: {
                    root.location_id = model.location_id
                    locationsearch.shown = false
                }
            }
        }
    }
}
