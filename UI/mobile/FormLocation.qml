import QtQuick 2.2
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Creates or edits a location; saving synchronises and closes the form
// when the synchronisation has finished.
LocationModel {
    id: locationmodel

    property string pagetitle: location_id === 0 ? "New Location" : "Edit Location"
    property bool saving: false

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function saveLocation(message) {
        if (!appsettings.secureAccess("permissions/locations", "write", locationmodel.location_id)) {
            confirmwithoutsave.visible = false
            alert.message = "You do not have permission to change this location."
            return
        }
        loading.message = message
        locationmodel.save()
    }

    width: approot.width
    height: approot.height

    onSaveSuccessful: {
        saving = true
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (locationmodel.saving) {
                locationmodel.saving = false
                stackView.cleanPop()
            }
        }
    }

    Rectangle { anchors.fill: parent }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        header: ColumnLayout {
            id: formcol
            width: listview.width
            height: implicitHeight
            spacing: 0
            Button {
                id: savebutton
                objectName: "savebutton"
                Layout.fillWidth: true
                Layout.margins: 10
                text: "Save and Continue"
                onClicked: locationmodel.saveLocation("Saving location")
            }
            ListTitle {
                objectName: "listtitle"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.location_id !== 0 ? "Edit Location" : "Add New Location"
            }
            ItemDelegate { Layout.fillWidth: true; text: "Type:" }
            ComboBox {
                objectName: "typefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                font.pixelSize: 10
                model: ["STORE", "SUPPLIER"]
                currentIndex: ["STORE", "SUPPLIER"].indexOf(locationmodel.type)
                onActivated: {
                    if (textAt(index) !== locationmodel.type)
                        locationmodel.type = textAt(index)
                }
            }
            ItemDelegate { Layout.fillWidth: true; text: "Title:" }
            TextField {
                objectName: "titlefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.title
                onTextChanged: locationmodel.title = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Address 1:" }
            TextField {
                objectName: "address1field"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.address1
                onTextChanged: locationmodel.address.address1 = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Address 2:" }
            TextField {
                objectName: "address2field"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.address2
                onTextChanged: locationmodel.address.address2 = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "City:" }
            TextField {
                objectName: "cityfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.city
                onTextChanged: locationmodel.address.city = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Postcode:" }
            TextField {
                objectName: "postcodefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.postcode
                onTextChanged: locationmodel.address.postcode = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Country:" }
            ComboBox {
                id: countryfield
                objectName: "countryfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                font.pixelSize: 10
                textRole: "country"
                model: CountriesModel { id: countries }
                currentIndex: locationmodel.location_id !== 0 ? countries.indexOf(locationmodel.address.country_code)
                                                             : countries.defaultIndex()
                onCurrentIndexChanged: {
                    var code = countries.getCountryCode(currentIndex)
                    if (currentIndex >= 0 && code !== locationmodel.address.country_code)
                        locationmodel.address.country_code = code
                }
            }
            ItemDelegate { Layout.fillWidth: true; text: "Contact Name:" }
            TextField {
                objectName: "contactnamefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactName
                onTextChanged: locationmodel.contactName = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Contact Email:" }
            TextField {
                objectName: "contactemailfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactEmail
                onTextChanged: locationmodel.contactEmail = text
            }
            ItemDelegate { Layout.fillWidth: true; text: "Contact Phone:" }
            TextField {
                objectName: "contactphonefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactPhone
                onTextChanged: locationmodel.contactPhone = text
            }
            Item { width: 10; height: 10 }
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

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 6
        question: "Save changes to this location before closing?"
        saveoption: true
        onConfirmed: locationmodel.saveLocation("Saving")
        onCancelled: stackView.pop()
    }
}
