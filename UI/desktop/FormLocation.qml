import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Creates a location or edits one: title, postal address and contacts.
LocationModel {
    id: locationmodel
    property string pagetitle: location_id === 0 ? "New Location" : "Modify Location"
    readonly property bool maywrite: appsettings.secureAccess("permissions/locations", "write", location_id)

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function saveForm() {
        if (!appsettings.secureAccess("permissions/locations", "write", location_id)) {
            alert.message = "You do not have permission to change locations"
            return
        }
        showLoading("Saving")
        save()
    }

    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        showLoading("")
        alert.message = message
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: headerrow.implicitHeight + 10
            color: Style.primaryColor
            RowLayout {
                id: headerrow
                anchors.fill: parent
                anchors.margins: 10
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Products"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: locationmodel.title; color: Style.primaryTextColor; visible: locationmodel.location_id !== 0 }
                Text { text: ">"; color: Style.primaryTextColor; visible: locationmodel.location_id !== 0 }
                Text {
                    objectName: "formtitle"
                    text: locationmodel.location_id !== 0 ? "Edit Location" : "New Location"
                    color: Style.primaryTextColor
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "savebutton"
                    text: qsTr("Save")
                    visible: locationmodel.maywrite
                    onClicked: locationmodel.saveForm()
                }
                Button {
                    objectName: "backbutton"
                    text: qsTr("Back")
                    onClicked: stackView.cleanPop()
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            columns: 2
            rowSpacing: 8
            columnSpacing: 10

            Label { text: "Title :" }
            TextField {
                objectName: "titlefield"
                Layout.fillWidth: true
                text: locationmodel.title
                onTextChanged: locationmodel.title = text
            }
            Label { text: "Address 1 :" }
            TextField {
                objectName: "address1field"
                Layout.fillWidth: true
                text: locationmodel.address.address1
                onTextChanged: locationmodel.address.address1 = text
            }
            Label { text: "Address 2:" }
            TextField {
                objectName: "address2field"
                Layout.fillWidth: true
                text: locationmodel.address.address2
                onTextChanged: locationmodel.address.address2 = text
            }
            Label { text: "City :" }
            TextField {
                objectName: "cityfield"
                Layout.fillWidth: true
                text: locationmodel.address.city
                onTextChanged: locationmodel.address.city = text
            }
            Label { text: "County :" }
            TextField {
                objectName: "countyfield"
                Layout.fillWidth: true
                text: locationmodel.address.county
                onTextChanged: locationmodel.address.county = text
            }
            Label { text: "Country :"; Layout.alignment: Qt.AlignTop }
            Item {
                z: 100
                Layout.fillWidth: true
                Layout.preferredHeight: countrypicker.boxheight
                ElementCountryPicker {
                    id: countrypicker
                    objectName: "countrypicker"
                    width: parent.width
                    country_code: locationmodel.address.country_code
                    onCountry_codeChanged: locationmodel.address.country_code = country_code
                }
            }
            Label { text: "Postcode :" }
            TextField {
                objectName: "postcodefield"
                Layout.fillWidth: true
                text: locationmodel.address.postcode
                onTextChanged: locationmodel.address.postcode = text
            }
            Label { text: "Contact Name :" }
            TextField {
                objectName: "contactnamefield"
                Layout.fillWidth: true
                text: locationmodel.contactName
                onTextChanged: locationmodel.contactName = text
            }
            Label { text: "Contact Email :" }
            TextField {
                objectName: "contactemailfield"
                Layout.fillWidth: true
                text: locationmodel.contactEmail
                onTextChanged: locationmodel.contactEmail = text
            }
            Label { text: "Contact Phone :" }
            TextField {
                objectName: "contactphonefield"
                Layout.fillWidth: true
                text: locationmodel.contactPhone
                onTextChanged: locationmodel.contactPhone = text
            }
        }

        Item { Layout.fillHeight: true }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        message: ""
    }
}
