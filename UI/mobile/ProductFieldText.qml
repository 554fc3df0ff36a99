import QtQuick 2.4
import "."

// One product field of a row, shown by the user's product list settings.
Text {
    property string fieldname: ""
    property string fieldtitle: ""
    property var value

    readonly property var listsettings: appsettings.productlistsettings

    width: parent ? parent.width : 0
    wrapMode: Text.Wrap
    text: listsettings.showFieldnames ? fieldtitle + ": " + value : "" + value
    color: fieldname == "brand" ? Style.primaryColor : "black"
    font.italic: fieldname == "sku"
    font.bold: fieldname == "title"
    visible: listsettings.value(fieldname)
             && (listsettings.showEmpty || (fieldname != "gtin" && value !== "")
                 || (fieldname == "gtin" && value !== 0))
}
