import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

Item {
    id: page
    width: approot.width
    height: approot.height

    LocationModel {
        id: locationmodel
        location_id: appsettings.location_id
    }
    // only the locations the user may work in
    LocationsModel {
        id: locationsmodel
        openOnly: true
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        contentWidth: width
        contentHeight: content.height + 60

        Column {
            id: content
            x: (flick.width - width) / 2
            y: 30
            width: (approot.width < approot.height ? approot.width : approot.width * 0.3) - 60
            spacing: 10

            ListTitle { text: "Device Settings" }
            Text { text: "Device Location:"; font.pixelSize: appstyle.fontpixelsize }
            Button {
                objectName: "locationbutton"
                width: parent.width
                text: locationmodel.title !== "" ? locationmodel.title : "- None Selected -"
                onClicked: picker.open()
            }
            Text { text: "Device Name:"; font.pixelSize: appstyle.fontpixelsize }
            TextField {
                id: devicename
                objectName: "devicename"
                width: parent.width
                placeholderText: "Stock Room Handheld 1"
                text: appsettings.device_title
                onTextChanged: appsettings.device_title = text
                SearchClear {}
            }
            Text {
                id: namemissingText
                objectName: "namemissing"
                visible: false
                width: parent.width
                color: "red"
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize
                text: qsTr("Please enter a name for this device.")
            }
            Text {
                id: notopenText
                objectName: "notopen"
                visible: false
                width: parent.width
                color: "red"
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize
                text: qsTr("You may not work at this location. Please choose one from the list.")
            }
            Button {
                objectName: "savebutton"
                width: parent.width
                text: "Save and Continue"
                onClicked: {
                    var saved = appsettings.saveDeviceSettings()
                    namemissingText.visible = !saved && appsettings.device_title.trim() === ""
                    notopenText.visible = !saved && !namemissingText.visible
                }
            }
        }
    }

    ElementScrollIndicator {
        anchors.right: flick.right
        anchors.verticalCenter: flick.verticalCenter
        width: 12
        height: flick.height - 12
        position: flick.visibleArea.yPosition
        pageSize: flick.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: flick.movingVertically
            PropertyChanges { target: verticalIndicator; opacity: 1 }
        }
        id: verticalIndicator
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
        }
    }

    Popup {
        id: picker
        objectName: "picker"
        modal: true
        x: 20
        y: 20
        width: approot.width - 40
        height: page.height - 40
        Column {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: locationlist
                objectName: "locationlist"
                width: parent.width
                height: parent.height - donebutton.height - 10
                clip: true
                currentIndex: -1
                model: locationsmodel
                header: TextField {
                    objectName: "locationsearch"
                    width: locationlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Location..."
                    onTextChanged: locationsmodel.search(text)
                    SearchClear {}
                }
                delegate: StoreDelegate {
                    width: locationlist.width
                    onClicked: {
                        console.log("location_id=" + model.location_id)
                        appsettings.location_id = model.location_id
                        notopenText.visible = false
                        picker.close()
                    }
                }
            }
            Button {
                id: donebutton
                objectName: "donebutton"
                width: parent.width
                text: "Done"
                onClicked: picker.close()
            }
        }
    }
}
