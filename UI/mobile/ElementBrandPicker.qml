import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// Picks a brand from the list or takes a typed title: brand_id is 0 and
// title holds the text when no listed record is chosen.
Item {
    id: root

    property int brand_id: 0
    property string title: ""

    width: 100
    height: selectedbox.height
    Behavior on height { NumberAnimation {} }

    // the record follows the id; a change from its own load is not looped back
    onBrand_idChanged: {
        if (comparison.brand_id !== root.brand_id)
            comparison.brand_id = root.brand_id
    }
    Component.onCompleted: {
        if (root.brand_id !== 0)
            comparison.brand_id = root.brand_id
    }

    BrandModel {
        id: comparison
        onTitleChanged: {
            if (comparison.title !== "")
                currentbrand.text = comparison.title
        }
    }

    BrandsModel { id: brandsmodel }

    function textChanged() {
        root.title = currentbrand.text
        console.log("comparison.brand_id: '" + comparison.brand_id + "' root.brand_id: '" + root.brand_id + "'")
        console.log("comparison.title: '" + comparison.title + "' root.title: '" + root.title + "'")
        if (comparison.brand_id === root.brand_id && comparison.title !== root.title) {
            root.brand_id = 0
            dropdownoptions.visible = true
            brandsmodel.search(currentbrand.text)
            if (brandsmodel.count() < 1)
                dropdownoptions.visible = false
        } else {
            dropdownoptions.visible = false
        }
    }

    Rectangle {
        id: selectedbox
        width: root.width
        height: currentbrand.implicitHeight + 20
        border.width: 1
        border.color: "grey"

        TextInput {
            id: currentbrand
            objectName: "currentbrand"
            width: parent.width * 0.9
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.leftMargin: 5
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            clip: true
            text: root.title
            onTextChanged: root.textChanged()
            onActiveFocusChanged: if (!activeFocus) dropdownoptions.visible = false
        }
        Rectangle {
            objectName: "dropbutton"
            width: parent.width * 0.1
            height: parent.height
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            border.width: 1
            border.color: "grey"
            color: "transparent"
            Text { anchors.centerIn: parent; text: "\u25BC" }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (!dropdownoptions.visible) {
                        brandsmodel.search("")
                        root.height = selectedbox.height + dropdownoptions.height
                        dropdownoptions.visible = true
                    } else {
                        root.height = selectedbox.height
                        dropdownoptions.visible = false
                    }
                }
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        anchors.top: selectedbox.bottom
        width: root.width
        height: Math.min(droplist.contentHeight, selectedbox.height * 5)
        color: "#eeeeee"
        border.width: 1
        border.color: "lightgrey"
        clip: true
        visible: false

        ListView {
            id: droplist
            objectName: "droplist"
            anchors.fill: parent
            focus: true
            model: brandsmodel
            delegate: DelegatePickerOption {
                highlight: model.brand_id === root.brand_id
                onClicked: {
                    root.brand_id = model.brand_id
                    droplist.currentIndex = index
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                }
            }
        }
    }
}
