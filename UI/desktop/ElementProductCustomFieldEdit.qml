import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Overlay of the product form that lists the stored values of one custom
// field and adds or edits them; after the sync of its own save it selects
// the saved value in the product's selector for the field.
Rectangle {
    id: root
    property alias productfield_id: valuesmodel.productfield_id
    property string type: "text"
    property int productfieldvalue_id: 0
    property var originaldropdown
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")
    // The value this editor saved and whose sync has not ended yet.
    property var pendingvalue: null

    anchors.fill: parent
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false
    state: "LISTOPTIONS"

    onVisibleChanged: {
        state = "LISTOPTIONS"
        formanimation.restart()
    }

    function showAlert(message) {
        if (typeof alert !== "undefined" && alert)
            alert.message = message
        else
            console.log("ElementProductCustomFieldEdit: " + message)
    }

    function mayWrite() {
        if (appsettings.secureAccess("permissions/products", "write"))
            return true
        showAlert("You do not have permission to change product fields")
        return false
    }

    function createNew() {
        if (!mayWrite())
            return
        state = "EDITOPTION"
        productfieldvalue_id = 0
    }

    function openRow(row) {
        if (row < 0 || row >= valuetable.rowCount)
            return
        state = "EDITOPTION"
        productfieldvalue_id = Number(valuesmodel.get(row).productfieldvalue_id)
    }

    // The answer of the file dialog.
    function fileChosen(url) {
        console.log("You chose: " + url)
        valuemodel.icon = url
        if (root.type === "video") {
            var address = url.toString()
            var filename = address.substring(address.lastIndexOf("/") + 1)
            valuemodel.value = filename
            console.log("filename:" + filename)
        }
    }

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
        if (!mayWrite())
            return
        // the value model saves nothing, and says nothing, without a field
        if (valuemodel.productfield_id === 0) {
            showAlert("This field is not stored, so no value can be saved for it")
            return
        }
        loading.message = "Saving"
        valuemodel.save()
    }

    // The row of the values list with this id, or -1.
    function rowOf(id) {
        for (var i = 0; i < valuesmodel.count(); ++i) {
            if (Number(valuesmodel.get(i).productfieldvalue_id) === id)
                return i
        }
        return -1
    }

    // The saved value found again after the sync, which may have replaced
    // its row: the same id with the same creation, else the row of this
    // field created then by the same user with the same text.
    function findSaved(saved) {
        var found = 0
        for (var i = 0; i < valuesmodel.count(); ++i) {
            var row = valuesmodel.get(i)
            if (String(row.created) !== saved.created || String(row.createdby) !== saved.createdby
                    || String(row.value) !== saved.value)
                continue
            if (Number(row.productfieldvalue_id) === saved.id)
                return saved.id
            found = Number(row.productfieldvalue_id)
        }
        return found
    }

    ProductCustomFieldValuesModel {
        id: valuesmodel
        objectName: "valuesmodel"
        onProductfield_idChanged: console.log("Edit Popup Table Model productfield changed: " + productfield_id)
    }

    ProductCustomFieldValueModel {
        id: valuemodel
        objectName: "valuemodel"
        autoload: true
        productfield_id: valuesmodel.productfield_id
        productfieldvalue_id: root.productfieldvalue_id

        onUploadProgress: {
            // the total first: the bar holds the progress within it
            loading.uploadtotal = Number((bytesTotal / 1048576).toFixed(2))
            loading.uploadprogress = Number((bytesSent / 1048576).toFixed(2))
        }
        onSaveSuccessful: {
            var saved = valuemodel.productfieldvalue_id
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            valuesmodel.refresh()
            // the editor follows the saved value: "Create New" then starts afresh
            root.productfieldvalue_id = saved
            var row = root.rowOf(saved)
            if (row >= 0) {
                var r = valuesmodel.get(row)
                root.pendingvalue = { id: saved, created: String(r.created), createdby: String(r.createdby),
                                      value: String(r.value) }
            }
            root.state = "LISTOPTIONS"
        }
        onSaveFailed: {
            loading.message = ""
            root.showAlert(message)
        }
    }

    Connections {
        target: appsettings
        function onShowHome() {
            // only the end of the sync this editor's save started
            if (!root.pendingvalue)
                return
            var saved = root.pendingvalue
            root.pendingvalue = null
            valuesmodel.refresh()
            var id = root.findSaved(saved)
            console.log("ElementProductCustomFieldEdit: saved value after the sync: " + id)
            if (id === 0 || !root.originaldropdown)
                return
            root.originaldropdown.refresh()
            root.originaldropdown.productfieldvalue_id = String(id)
        }
    }

    MouseArea {
        anchors.fill: parent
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
            id: formanimation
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
                        objectName: "createnewbutton"
                        text: "Create New"
                        visible: root.state === "LISTOPTIONS" && root.canwrite
                        onClicked: root.createNew()
                    }
                    Button {
                        objectName: "backbutton"
                        text: "Back"
                        visible: root.state === "EDITOPTION"
                        onClicked: root.state = "LISTOPTIONS"
                    }
                    Button {
                        objectName: "savebutton"
                        text: "Save"
                        visible: root.state === "EDITOPTION" && root.canwrite
                        onClicked: root.saveValue()
                    }
                    Button {
                        objectName: "closebutton"
                        text: "Close"
                        onClicked: root.visible = false
                    }
                }

                TableView {
                    id: valuetable
                    objectName: "valuetable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.state === "LISTOPTIONS"
                    model: valuesmodel

                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
                    }

                    TableViewColumn {
                        role: "icon"
                        title: "Icon"
                        width: 100
                        delegate: Item {
                            Image {
                                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                anchors.fill: parent
                                anchors.margins: 2
                                source: Pictures.address(root.type === "image" && styleData.value ? styleData.value : "")
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                    }
                    TableViewColumn {
                        role: "value"
                        title: "Value"
                        width: (root.parent ? root.parent.width : root.width) - 110
                    }

                    onActivated: root.openRow(row)
                }

                ColumnLayout {
                    objectName: "valueform"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.state === "EDITOPTION"

                    GridLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        columns: 2

                        Text {
                            objectName: "valuelabel"
                            text: "Value:"
                            visible: root.type === "text" || root.type === "image"
                        }
                        TextField {
                            id: valueval
                            objectName: "valueval"
                            Layout.fillWidth: true
                            Layout.margins: appstyle.padl
                            visible: root.type === "text" || root.type === "image"
                            text: valuemodel.value
                            onTextChanged: valuemodel.value = text
                        }
                        Text {
                            objectName: "filelabel"
                            text: root.type === "image" ? "Image:" : "Video:"
                            visible: root.type === "image" || root.type === "video"
                        }
                        RowLayout {
                            id: filerow
                            objectName: "filerow"
                            Layout.fillWidth: true
                            Layout.fillHeight: false
                            Layout.preferredHeight: root.fileRowHeight(previewimg.implicitWidth,
                                                                       previewimg.implicitHeight)
                            visible: root.type === "image" || root.type === "video"
                            Item {
                                objectName: "previewbox"
                                Layout.preferredWidth: 100
                                Layout.fillHeight: true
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
                                    // a video file is no picture: the box stays blank
                                    source: Pictures.address(root.type === "image" ? valuemodel.icon : "")
                                }
                            }
                            Button {
                                objectName: "selectfilebutton"
                                text: "Select New File"
                                onClicked: newimagedialog.open()
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    Rectangle {
                        objectName: "notice"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30
                        radius: 5
                        color: "#fcf8e3"
                        border.width: 1
                        border.color: "#faebcc"
                        Text {
                            anchors.fill: parent
                            color: "#8a6d3b"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            text: "Changing this value will effect all products currently using this value, if you only want to change the value for a single product you must instead create a new value and associate it to the product"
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
        nameFilters: [root.type === "image" ? "Image File (*.png *.jpg)" : "Video File (*.mp4)"]
        onAccepted: root.fileChosen(fileUrl)
        onRejected: console.log("Canceled")
    }
}
