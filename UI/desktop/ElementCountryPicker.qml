import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// A searchable drop-down over the countries table; yields a country code.
Item {
    id: root
    property alias country_code: activecountry.countryCode
    property string searchtext: ""
    readonly property alias dropdownshown: dropdownoptions.visible
    readonly property alias boxheight: selectionbox.height

    width: 100
    height: selectionbox.height
    clip: false

    Behavior on height { NumberAnimation { duration: 150 } }

    function openList() {
        countriesmodel.search("")
        root.height = selectionbox.height + dropdownoptions.height
        dropdownoptions.visible = true
    }

    function closeList() {
        root.height = selectionbox.height
        dropdownoptions.visible = false
    }

    function choose(row) {
        root.country_code = countriesmodel.getCountryCode(row)
        droplist.currentIndex = row
        closeList()
    }

    // Without focus the field names the chosen country.
    function showCurrent() {
        if (currentCountry.activeFocus)
            return
        currentCountry.text = activecountry.countryCode === "" ? "Select country" : activecountry.countryName
    }

    CountryModel {
        id: activecountry
        onCountryNameChanged: root.showCurrent()
        onCountryCodeChanged: root.showCurrent()
    }
    CountryModel {
        id: comparison
        countryCode: root.country_code
        onCountryNameChanged: {
            if (countryName !== "")
                currentCountry.text = countryName
        }
    }
    CountriesModel {
        id: countriesmodel
        objectName: "countriesmodel"
    }

    Rectangle {
        id: selectionbox
        width: root.width
        height: currentCountry.implicitHeight + 20
        border.width: 2
        border.color: "black"

        TextInput {
            id: currentCountry
            objectName: "currentCountry"
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.right: arrowbutton.left
            anchors.verticalCenter: parent.verticalCenter
            selectByMouse: true
            clip: true
            Component.onCompleted: root.showCurrent()
            onActiveFocusChanged: {
                if (activeFocus) {
                    root.searchtext = ""
                    text = ""
                } else {
                    root.closeList()
                    root.showCurrent()
                }
            }
            onTextChanged: {
                if (!activeFocus)
                    return
                root.searchtext = text
                countriesmodel.search(text)
                var n = countriesmodel.count()
                if (n < 1 || (n === 1 && root.country_code !== "")) {
                    root.closeList()
                } else {
                    root.height = selectionbox.height + dropdownoptions.height
                    dropdownoptions.visible = true
                }
            }
        }

        Rectangle {
            id: arrowbutton
            objectName: "arrowbutton"
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            border.width: 2
            border.color: "black"
            color: "transparent"
            Text {
                anchors.centerIn: parent
                text: "\u25BC"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dropdownoptions.visible ? root.closeList() : root.openList()
            }
        }
    }

    Rectangle {
        id: dropdownoptions
        objectName: "dropdownoptions"
        anchors.top: selectionbox.bottom
        width: root.width
        height: Math.min(droplist.contentHeight, selectionbox.height * 5)
        visible: false
        color: "#eeeeee"
        border.width: 2
        border.color: "lightgrey"
        clip: true

        ListView {
            id: droplist
            objectName: "droplist"
            anchors.fill: parent
            anchors.margins: 2
            model: countriesmodel
            delegate: DelegateCountryPicker {
                highlight: model.country_code === root.country_code
                onClicked: root.choose(index)
            }
        }
    }
}
