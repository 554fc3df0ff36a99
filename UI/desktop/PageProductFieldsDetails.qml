import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One custom product field with its stored values; adds and edits values.
ProductCustomFieldModel {
    id: productfieldmodel
    property string pagetitle: "Custom Product Field Details"
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        productfieldmodel.load(productfieldmodel.productfield_id)
    }

    function addValue() {
        if (!appsettings.secureAccess("permissions/products", "write")) {
            alert.message = "You do not have permission to change product fields"
            return
        }
        valuemodel.productfieldvalue_id = 0
        valuepopup.visible = true
    }

    function openRow(row) {
        if (row < 0 || row >= pagetable.rowCount)
            return
        valuemodel.productfieldvalue_id = Number(valuesmodel.get(row).productfieldvalue_id)
        valuepopup.visible = true
    }

    function editField() {
        if (!appsettings.secureAccess("permissions/products", "write")) {
            alert.message = "You do not have permission to change product fields"
            return
        }
        stackView.push({ item: Qt.resolvedUrl("FormProductField.qml"),
                         properties: { objectName: "FormProductField",
                                       productfield_id: productfieldmodel.productfield_id } })
    }

    // The answer of the file dialog.
    function fileChosen(url) {
        console.log("You chose: " + url)
        valuemodel.icon = url
        if (productfieldmodel.type === "video") {
            var address = url.toString()
            var filename = address.substring(address.lastIndexOf("/") + 1)
            valuemodel.value = filename
            console.log("filename:" + filename)
        }
    }

    // Height of the file row for a picture of this natural size.
    function fileRowHeight(w, h) {
        if (h < w) {
            console.debug("previewimg.sourceSize.height<previewimg.sourceSize.width => " + h + "<" + w)
            console.debug("suggested height: " + (100 / w * h))
            var scaled = 50 / w * h
            return scaled < 20 ? 20 : scaled
        }
        console.debug("previewimg.sourceSize.height!<previewimg.sourceSize.width => " + h + "!<" + w)
        if (w > 0)
            console.debug("suggested height: " + (100 / w * h))
        return 50
    }

    function saveValue() {
        console.log("productfieldmodel.productfield_id: " + productfieldmodel.productfield_id)
        console.log("valuesmodel.productfield_id: " + valuesmodel.productfield_id)
        if (!appsettings.secureAccess("permissions/products", "write")) {
            alert.message = "You do not have permission to change product fields"
            return
        }
        // the value model saves nothing, and says nothing, without a field
        if (productfieldmodel.productfield_id === 0) {
            alert.message = "This field is not stored, so no value can be saved for it"
            return
        }
        loading.message = "Saving"
        valuemodel.productfield_id = productfieldmodel.productfield_id
        console.log("valuemodel.productfield_id: " + valuemodel.productfield_id)
        valuemodel.save()
    }

    ProductCustomFieldValueModel {
        id: valuemodel
        objectName: "valuemodel"
        autoload: true
        productfield_id: productfieldmodel.productfield_id

        onUploadProgress: {
            loading.uploadprogress = Number((bytesSent / 1048576).toFixed(2))
            loading.uploadtotal = Number((bytesTotal / 1048576).toFixed(2))
        }
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            valuesmodel.refresh()
            valuepopup.visible = false
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = message
        }
    }

    ProductCustomFieldValuesModel {
        id: valuesmodel
        objectName: "valuesmodel"
        productfield_id: productfieldmodel.productfield_id
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // 1: breadcrumb bar
        Rectangle {
            id: breadcrumbtrail
            Layout.fillWidth: true
            Layout.preferredHeight: breadcrumbrow.implicitHeight + 10
            color: Style.primaryColor
            RowLayout {
                id: breadcrumbrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Products"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Custom Product Fields"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text {
                    objectName: "fieldcrumb"
                    text: productfieldmodel.title
                    color: Style.primaryTextColor
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "addvaluebutton"
                    text: "Add New Value"
                    visible: productfieldmodel.canwrite
                    onClicked: productfieldmodel.addValue()
                }
                Button {
                    objectName: "editbutton"
                    text: "Edit"
                    visible: productfieldmodel.canwrite
                    onClicked: productfieldmodel.editField()
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: stackView.cleanPop()
                }
            }
        }

        // 2: the field's title and type
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: header.implicitHeight + 20
            Column {
                id: header
                width: parent.width - 20
                anchors.centerIn: parent
                FieldContent {
                    objectName: "titlecontent"
                    fieldname: "Title"
                    fieldvalue: productfieldmodel.title
                }
                FieldContent {
                    objectName: "typecontent"
                    fieldname: "Type"
                    fieldvalue: productfieldmodel.type
                }
            }
        }

        // 3: the values
        TableView {
            id: pagetable
            objectName: "pagetable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: valuesmodel

            rowDelegate: Rectangle {
                height: 30
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
            }

            TableViewColumn {
                id: iconcolumn
                objectName: "iconcolumn"
                role: "icon"
                title: "Icon"
                width: 100
                visible: productfieldmodel.type === "image"
                delegate: Item {
                    Image {
                        anchors.fill: parent
                        anchors.margins: 2
                        source: "qrc:/images/transparentback.png"
                        fillMode: Image.Tile
                    }
                    Image {
                        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                        anchors.fill: parent
                        anchors.margins: 2
                        // only image fields have pictures as icons
                        source: Pictures.address(productfieldmodel.type === "image" && styleData.value ? styleData.value : "")
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                }
            }
            TableViewColumn {
                objectName: "valuecolumn"
                role: "value"
                title: "Value"
                width: (productfieldmodel.parent ? productfieldmodel.parent.width : productfieldmodel.width) - 150
            }

            onActivated: productfieldmodel.openRow(row)
        }
    }

    // 4: the value being added or edited
    Item {
        id: valuepopup
        objectName: "valuepopup"
        anchors.fill: parent
        visible: false

        onVisibleChanged: popupanimation.restart()

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.8)
            MouseArea {
                anchors.fill: parent
            }
        }

        Rectangle {
            id: formborder
            objectName: "formborder"
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "darkgrey"

            ParallelAnimation {
                id: popupanimation
                NumberAnimation { target: formborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: formborder; property: "opacity"; from: 0; to: 1 }
            }

            Item {
                anchors.fill: parent
                anchors.margins: 1
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10

                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        Button {
                            objectName: "savevaluebutton"
                            text: "Save"
                            visible: productfieldmodel.canwrite
                            onClicked: productfieldmodel.saveValue()
                        }
                        Button {
                            objectName: "closebutton"
                            text: "Close"
                            onClicked: valuepopup.visible = false
                        }
                    }

                    GridLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        columns: 2

                        Text {
                            objectName: "filelabel"
                            text: productfieldmodel.type === "video" ? "Video:" : "Image:"
                            visible: productfieldmodel.type === "image" || productfieldmodel.type === "video"
                        }
                        RowLayout {
                            id: filerow
                            objectName: "filerow"
                            visible: productfieldmodel.type === "image" || productfieldmodel.type === "video"
                            Layout.fillWidth: true
                            Layout.fillHeight: false
                            Layout.preferredHeight: productfieldmodel.fileRowHeight(previewimg.implicitWidth,
                                                                                    previewimg.implicitHeight)
                            Item {
                                objectName: "previewbox"
                                Layout.preferredWidth: 100
                                Layout.fillHeight: true
                                visible: productfieldmodel.type === "image"
                                Image {
                                    anchors.fill: parent
                                    source: "qrc:/images/transparentback.png"
                                    fillMode: Image.Tile
                                }
                                Rectangle {
                                    objectName: "noimage"
                                    anchors.fill: parent
                                    color: "lightgrey"
                                    visible: valuemodel.icon === ""
                                    Text {
                                        anchors.fill: parent
                                        text: "No Image"
                                        color: "white"
                                        wrapMode: Text.WordWrap
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                                Image {
                                    id: previewimg
                                    objectName: "previewimg"
                                    sourceSize.width: Math.max(1, width)
                                    anchors.fill: parent
                                    visible: valuemodel.icon !== ""
                                    fillMode: Image.PreserveAspectFit
                                    // only pictures: a video file is no image
                                    source: Pictures.address(productfieldmodel.type === "image" ? valuemodel.icon : "")
                                }
                            }
                            Button {
                                objectName: "selectfilebutton"
                                text: "Select New File"
                                onClicked: newimagedialog.open()
                            }
                            Text {
                                objectName: "fileaddress"
                                Layout.fillWidth: true
                                text: valuemodel.icon
                                elide: Text.ElideMiddle
                                visible: productfieldmodel.type === "video"
                            }
                        }

                        Text {
                            text: "Value:"
                            visible: productfieldmodel.type === "text" || productfieldmodel.type === "image"
                        }
                        TextField {
                            id: valueval
                            objectName: "valueval"
                            Layout.fillWidth: true
                            Layout.margins: appstyle.padl
                            visible: productfieldmodel.type === "text" || productfieldmodel.type === "image"
                            text: valuemodel.value
                            onTextChanged: valuemodel.value = text
                        }
                    }

                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }

    FileDialog {
        id: newimagedialog
        objectName: "newimagedialog"
        title: "Please choose a file"
        selectMultiple: false
        nameFilters: [productfieldmodel.type === "image" ? "Image File (*.png *.jpg)" : "Video File (*.mp4)"]
        onAccepted: productfieldmodel.fileChosen(fileUrl)
        onRejected: console.log("Canceled")
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
