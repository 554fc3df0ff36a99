import QtQuick 2.4
import QtQuick.Controls 1.4
import com.merovant.ravel 1.0
import "."

// The template builder element: a template's content held by its model,
// with the bar that saves (uploading local media) or cancels the changes.
TemplateBuilderModel {
    id: builder
    product_id: appsettings.template_product_id

    property string contentjson: ""
    property bool showCancel: false
    signal cancelled()

    function setLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function saveChanges() {
        setLoading("Saving")
        builder.uploadContent()
    }

    onSaveSuccessful: {
        setLoading("Performing Sync")
        appsettings.postMessage("sync")
        builder.contentjson = builder.genJSON()
        if (builder.showCancel)
            builder.cancelled()
    }
    onSaveFailed: {
        setLoading("")
        if (typeof alert !== "undefined")
            alert.message = message
    }
    onUploadProgress: {
        if (typeof loading === "undefined")
            return
        loading.uploadprogress = Number((bytesSent / 1048576).toFixed(2))
        loading.uploadtotal = Number((bytesTotal / 1048576).toFixed(2))
    }

    Rectangle {
        id: builderbar
        objectName: "builderbar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: barrow.height + 10
        color: Style.primaryColor
        Row {
            id: barrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Customise Template"
                color: Style.primaryTextColor
            }
            Item {
                height: 1
                width: Math.max(0, barrow.width - x - barbuttons.width - barrow.spacing)
            }
            Row {
                id: barbuttons
                spacing: 5
                Button {
                    objectName: "savechanges"
                    text: "Save Changes"
                    onClicked: builder.saveChanges()
                }
                Button {
                    objectName: "cancelbuilder"
                    text: "Cancel"
                    visible: builder.showCancel
                    onClicked: builder.cancelled()
                }
            }
        }
    }

    Rectangle {
        id: builderpreview
        anchors.top: builderbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        color: "#eeeeee"
        Text {
            anchors.centerIn: parent
            text: builder.title
            color: "grey"
        }
    }
}
