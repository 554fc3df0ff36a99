import QtQuick 2.2
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// A location form another page embeds to add a location on the spot; the
// page calls save() and closes it.
LocationModel {
    id: locationmodel

    // Starts a new location of the shown type, with the locale's country.
    function startNew() {
        locationmodel.load(0)
        locationmodel.type = "SUPPLIER"
        var row = countries.defaultIndex()
        locationmodel.address.country_code = row >= 0 ? countries.getCountryCode(row) : ""
        locationmodel.unsavedchanges = false
    }

    width: typeof approot !== "undefined" ? approot.width : 0
    height: typeof approot !== "undefined" ? approot.height : 0
    // the type shown ("SUPPLIER" at first) is the type saved
    Component.onCompleted: {
        if (locationmodel.location_id === 0) {
            locationmodel.type = "SUPPLIER"
            locationmodel.unsavedchanges = false
        }
    }
    // the next "Add New Supplier" adds another location, once the page has
    // handled this one
    onSaveSuccessful: Qt.callLater(startNew)

    CountriesModel { id: countries; objectName: "countries" }

    ListView {
        id: listView
        anchors.fill: parent
        currentIndex: -1
        ScrollIndicator.vertical: ScrollIndicator {}

        header: ColumnLayout {
            width: listView.width
            height: implicitHeight
            spacing: 0
            Label {
                objectName: "heading"
                Layout.fillWidth: true
                text: locationmodel.location_id !== 0 ? "Edit Location" : "Add New Location"
                font.bold: true
                font.pixelSize: 10
                padding: 10
                color: Style.primaryTextColor
                background: Rectangle { color: Style.primaryColor }
            }
            ItemDelegate { text: "Type:" }
            ComboBox {
                id: typefield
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
            ItemDelegate { text: "Title :" }
            TextField {
                objectName: "titlefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.title
                onTextChanged: locationmodel.title = text
            }
            ItemDelegate { text: "Address 1 :" }
            TextField {
                objectName: "address1field"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.address1
                onTextChanged: locationmodel.address.address1 = text
            }
            ItemDelegate { text: "Address 2:" }
            TextField {
                objectName: "address2field"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.address2
                onTextChanged: locationmodel.address.address2 = text
            }
            ItemDelegate { text: "City :" }
            TextField {
                objectName: "cityfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.city
                onTextChanged: locationmodel.address.city = text
            }
            ItemDelegate { text: "Postcode :" }
            TextField {
                objectName: "postcodefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.address.postcode
                onTextChanged: locationmodel.address.postcode = text
            }
            ItemDelegate { text: "Country :" }
            ComboBox {
                id: countryfield
                objectName: "countryfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                font.pixelSize: 10
                textRole: "country"
                model: countries
                currentIndex: countries.indexOf(locationmodel.address.country_code)
                onCurrentIndexChanged: {
                    var code = countries.getCountryCode(currentIndex)
                    if (currentIndex >= 0 && code !== locationmodel.address.country_code)
                        locationmodel.address.country_code = code
                }
            }
            ItemDelegate { text: "Contact Name :" }
            TextField {
                objectName: "contactnamefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactName
                onTextChanged: locationmodel.contactName = text
            }
            ItemDelegate { text: "Contact Email :" }
            TextField {
                objectName: "contactemailfield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactEmail
                onTextChanged: locationmodel.contactEmail = text
            }
            ItemDelegate { text: "Contact Phone :" }
            TextField {
                objectName: "contactphonefield"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: locationmodel.contactPhone
                onTextChanged: locationmodel.contactPhone = text
            }
        }
    }
}
