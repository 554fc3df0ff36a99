import QtQuick 2.2
import "."

// An address of an order: a heading and its filled fields.
Column {
    id: root
    property string heading: ""
    property bool shown: false
    property var address: null

    width: parent ? parent.width : 0
    visible: shown

    function value(name) {
        return address && address[name] !== undefined && address[name] !== null ? String(address[name]) : ""
    }

    FieldContent {
        objectName: root.objectName + "_heading"
        fieldname: root.heading
        fieldnamefont.bold: true
    }
    Repeater {
        model: [["Address 1", "address1"], ["Address 2", "address2"], ["City", "city"], ["County", "county"],
                ["Country", ""], ["Postcode", "postcode"]]
        delegate: FieldContent {
            objectName: root.objectName + "_" + (modelData[1] === "" ? "country" : modelData[1])
            readonly property string shown: modelData[1] === ""
                    ? (root.address && root.address.countryModel ? String(root.address.countryModel.countryName) : "")
                    : root.value(modelData[1])
            visible: shown !== ""
            fieldname: modelData[0]
            fieldvalue: shown
        }
    }
}
