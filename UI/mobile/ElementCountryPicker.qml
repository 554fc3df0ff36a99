import QtQuick 2.0
import com.merovant.ravel 1.0

// A drop-down picker of one country: the box shows the chosen country,
// "▼" lists them all and a tap on a row chooses it.
Item {
    id: root

    property string country_code: ""
    property string country: ""

    function showName() {
        if (comparison.countryName !== "")
            currentCountry.text = comparison.countryName
    }

    width: 200
    height: selectedbox.height
    Behavior on height { NumberAnimation {} }

    CountryModel {
        id: comparison
        objectName: "comparison"
        countryCode: root.country_code
        onCountryNameChanged: root.showName()
        onCountryCodeChanged: root.showName()
    }

    Rectangle {
        id: selectedbox
        width: root.width
        height: currentCountry.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentCountry
            objectName: "countryinput"
            anchors.fill: parent
            anchors.leftMargin: 5
            verticalAlignment: TextInput.AlignVCenter
            readOnly: true
            selectByMouse: true
            // set once: the handlers replace it
            Component.onCompleted: text = root.country === "" ? "Select country" : root.country
            onTextChanged: {
                root.country = text
                // text other than the chosen country's name searches the list;
                // with none chosen the prompt stays as it is
                if (root.country_code !== "" && comparison.country_code === root.country_code
                        && comparison.country !== root.country) {
                    comparison.country = ""
                    dropdownoptions.visible = true
                    countriesmodel.search(text)
                    if (countriesmodel.count() < 1) {
                        dropdownoptions.visible = false
                        root.country = ""
                    }
                } else {
                    dropdownoptions.visible = false
                }
            }
            onFocusChanged: if (!focus) dropdownoptions.visible = false
        }

        Rectangle {
            objectName: "countrydropdown"
            height: parent.height
            width: height
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            border.width: 2
            border.color: "black"
            Text { anchors.centerIn: parent; text: "▼" }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (!dropdownoptions.visible) {
                        countriesmodel.search("")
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
        objectName: "countryoptions"
        visible: false
        width: root.width
        anchors.top: selectedbox.bottom
        height: droplist.contentHeight < 5 * selectedbox.height ? droplist.contentHeight : 5 * selectedbox.height
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        clip: true

        ListView {
            id: droplist
            anchors.fill: parent
            focus: true
            model: CountriesModel { id: countriesmodel }
            delegate: DelegateCountryPicker {
                highlight: root.country_code === model.country_code
                onClicked: {
                    root.country_code = model.country_code
                    droplist.currentIndex = index
                    root.height = selectedbox.height
                    dropdownoptions.visible = false
                    currentCountry.text = model.country
                }
            }
        }
    }
}
