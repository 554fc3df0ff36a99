import QtQuick 2.2
import QtQuick.Controls 1.2
import com.merovant.ravel 1.0
import "qrc:/UI/desktop"

// Stands in for the product form: a product record whose custom-field rows
// each have a selector and an "Edit Options" button, the value editor, the
// price group editor and the form's alert, wired as the form wires them.
ProductModel {
    id: productmodel
    property string pagetitle: "Product Form"

    width: approot.width
    height: approot.height

    function refresh() {}

    function selector(productfield_id) {
        for (var i = 0; i < customrepeater.count; ++i) {
            var row = customrepeater.itemAt(i)
            if (row && row.fieldid === productfield_id)
                return row.selector
        }
        return null
    }

    function editOptions(productfield_id) {
        for (var i = 0; i < customrepeater.count; ++i) {
            var row = customrepeater.itemAt(i)
            if (row && row.fieldid === productfield_id)
                row.editOptions()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Column {
        x: 20
        y: 20
        spacing: 10
        Button {
            objectName: "modifyprices"
            text: "Modify Price Fields"
            onClicked: editpricegroups.visible = true
        }
        Repeater {
            id: customrepeater
            model: productmodel.customfields
            delegate: Row {
                id: fieldrow
                property int fieldid: Number(model.productfield_id)
                property alias selector: customselector
                spacing: 10

                function editOptions() {
                    console.log("Editing options for productfield_id: " + model.productfield_id)
                    editfieldvalues.originaldropdown = customselector
                    editfieldvalues.productfield_id = Number(model.productfield_id)
                    editfieldvalues.type = model.type
                    editfieldvalues.visible = true
                }

                Text {
                    width: 150
                    text: model.title
                }
                ElementProductCustomFieldSelect {
                    id: customselector
                    width: 400
                    productfield_id: Number(model.productfield_id)
                    title: model.title
                    type: model.type
                    productfieldvalue_id: model.productfieldvalue_id
                    value: model.value
                    icon: model.icon
                    onValueChanged: {
                        if (value !== model.value)
                            productmodel.customfields.updateValue(index, value)
                    }
                    onProductfieldvalue_idChanged: {
                        if (productfieldvalue_id !== model.productfieldvalue_id)
                            productmodel.customfields.updateProductfieldvalue_id(index, productfieldvalue_id)
                    }
                }
                Button {
                    text: "Edit Options"
                    onClicked: fieldrow.editOptions()
                }
            }
        }
    }

    ElementProductCustomFieldEdit {
        id: editfieldvalues
        objectName: "editfieldvalues"
    }

    ElementProductPriceGroupsEdit {
        id: editpricegroups
        objectName: "editpricegroups"
        onVisibleChanged: productmodel.prices.update()
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
