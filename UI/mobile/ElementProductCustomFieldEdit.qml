import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import IOSGallery 1.0
import "."

// Lists the options of one custom field and creates or edits one (text and,
// for an image field, its picture). Uses the shell's `loading` and the
// form's `alert`.
Rectangle {
    id: root

    property alias productfield_id: valuesmodel.productfield_id
    property int productfieldvalue_id: 0
    property string type: "text"
    readonly property bool maywrite: appsettings.secureAccess("permissions/products", "write")

    anchors.fill: parent
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false
    state: "LISTOPTIONS"

    onVisibleChanged: {
        state = "LISTOPTIONS"
        showanimation.start()
    }
    onProductfield_idChanged: console.log("Edit Popup Table Model productfield changed: " + productfield_id)

    ProductCustomFieldValuesModel { id: valuesmodel }

    ProductCustomFieldValueModel {
        id: valuemodel
        autoload: true
        productfieldvalue_id: root.productfieldvalue_id
        productfield_id: root.productfield_id
        onSaveSuccessful: {
            loading.message = ""
            loading.uploadtotal = 0
            valuesmodel.refresh()
            root.state = "LISTOPTIONS"
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = message
        }
        onUploadProgress: {
            loading.uploadprogress = (bytesSent / 1048576).toFixed(2)
            loading.uploadtotal = (bytesTotal / 1048576).toFixed(2)
        }
    }

    IOSGallery {
        id: gallery
        onImagePathChanged: {
            console.log("onImagePathChanged: " + gallery.imagePath)
            valuemodel.icon = gallery.imagePath
        }
    }

    MouseArea { anchors.fill: parent }

    ParallelAnimation {
        id: showanimation
        NumberAnimation { target: formborder; property: "scale"; from: 0.5; to: 1 }
        NumberAnimation { target: formborder; property: "opacity"; from: 0; to: 1 }
    }

    Rectangle {
        id: formborder
        anchors.fill: parent
        anchors.margins: 20
        border.width: 1
        border.color: "darkgrey"

        Column {
            anchors.fill: parent
            anchors.margins: 11
            spacing: 10

            Row {
                id: buttons
                anchors.right: parent.right
                spacing: 10
                Button {
                    objectName: "optioncreate"
                    text: "Create New"
                    visible: root.state === "LISTOPTIONS" && root.maywrite
                    onClicked: {
                        root.state = "EDITOPTION"
                        root.productfieldvalue_id = 0
                        valuemodel.value = ""
                        valuemodel.icon = ""
                    }
                }
                Button {
                    objectName: "optionback"
                    text: "Back"
                    visible: root.state === "EDITOPTION"
                    onClicked: root.state = "LISTOPTIONS"
                }
                Button {
                    objectName: "optionsave"
                    text: "Save"
                    visible: root.state === "EDITOPTION" && root.maywrite
                    onClicked: {
                        if (!appsettings.secureAccess("permissions/products", "write")) {
                            alert.message = "You do not have permission to edit field options."
                            return
                        }
                        if (valuemodel.icon.indexOf("file:/") === 0)
                            loading.message = "Uploading image"
                        valuemodel.save()
                    }
                }
                Button {
                    objectName: "optionclose"
                    text: "Close"
                    onClicked: root.visible = false
                }
            }

            ListView {
                id: table
                objectName: "optiontable"
                width: parent.width
                height: parent.height - buttons.height - 10
                visible: root.state === "LISTOPTIONS"
                clip: true
                model: valuesmodel
                currentIndex: -1
                readonly property bool images: valuesmodel.fieldtype === "image"
                delegate: Rectangle {
                    width: table.width
                    height: 30
                    color: ListView.isCurrentItem ? "darkgray" : (index % 2 ? "#ffffff" : "#f6f6f6")
                    Row {
                        anchors.fill: parent
                        Item {
                            width: 100
                            height: 30
                            visible: table.images
                            Image {
                                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                anchors.fill: parent
                                anchors.margins: 2
                                fillMode: Image.PreserveAspectCrop
                                clip: true
                                source: Pictures.address(table.images ? model.icon : "")
                            }
                        }
                        Text { width: table.width - 110; height: 30; leftPadding: 5; verticalAlignment: Text.AlignVCenter; text: model.value }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            table.currentIndex = index
                            root.state = "EDITOPTION"
                            root.productfieldvalue_id = valuesmodel.get(table.currentIndex).productfieldvalue_id
                        }
                    }
                }
            }

            Grid {
                width: parent.width
                columns: 2
                spacing: 10
                visible: root.state === "EDITOPTION"
                Label { text: "Value:"; height: valuefield.height; verticalAlignment: Text.AlignVCenter }
                TextField {
                    id: valuefield
                    objectName: "optionvalue"
                    width: parent.width * 0.7
                    text: valuemodel.value
                    onTextChanged: if (valuemodel.value !== text) valuemodel.value = text
                }
                Label { text: "Icon:"; visible: root.type === "image" }
                Row {
                    visible: root.type === "image"
                    spacing: 10
                    height: {
                        var w = previewimg.implicitWidth, h = previewimg.implicitHeight
                        if (h < w) {
                            console.log("previewimg.sourceSize.height<previewimg.sourceSize.width =>" + h + "<" + w)
                            console.log("suggested height: " + 100 * h / w)
                            return Math.max(20, 50 * h / w)
                        }
                        console.log("previewimg.sourceSize.height!<previewimg.sourceSize.width =>" + h + "!<" + w)
                        console.log("suggested height: " + (w > 0 ? 100 * h / w : 0))
                        return 50
                    }
                    Rectangle {
                        width: 100
                        height: parent.height
                        color: valuemodel.icon === "" ? "lightgrey" : "transparent"
                        Text {
                            anchors.fill: parent
                            visible: valuemodel.icon === ""
                            text: "No Image"
                            color: "white"
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Image {
                            id: previewimg
                            sourceSize.width: Math.max(1, width)
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            source: Pictures.address(valuemodel.icon)
                        }
                    }
                    Button {
                        objectName: "optionselectfile"
                        text: "Select New File"
                        onClicked: gallery.open()
                    }
                }
            }
        }
    }
}
