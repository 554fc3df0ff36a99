import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."

// The display templates with live thumbnails drawn for the preview product:
// search, preview, choose the preview product, open a template.
Item {
    id: root
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    property string pagetitle: "Templates"
    property int cRow: -1
    // Creating, copying and editing templates need the write right.
    readonly property bool maywrite: appsettings.secureAccess("permissions/templates", "write")

    function refresh() {
        console.log("PageTemplatesHome refresh called")
        templatesmodel.refresh()
        console.log("PageTemplatesHome templatesmodel refresh called")
    }

    function openBuilder(properties) {
        stackView.push({ item: Qt.resolvedUrl("FormTemplateBuilderContent.qml"), properties: properties })
    }

    function openRow(row) {
        if (row < 0)
            return
        var id = templatesmodel.getTemplateID(row)
        if (templatesmodel.hasJson(row))
            openBuilder({ template_id: id })
        else
            stackView.push({ item: Qt.resolvedUrl("FormTemplate.qml"), properties: { template_id: id } })
    }

    function preview() {
        previewwindow.show()
        if (cRow === -1)
            return
        var id = templatesmodel.getTemplateID(cRow)
        Qt.createQmlObject(templatesmodel.getTemplate(id, appsettings.template_product_id, false),
                           previewwindow.contentItem, "generatedTemplate")
    }

    function choosePreviewProduct(product_id) {
        console.log("New preview product: " + product_id)
        appsettings.template_product_id = product_id
        appsettings.saveSettings()
        previewproductpopup.visible = false
        stackView.push({ item: Qt.resolvedUrl("PageTemplatesHome.qml"),
                         properties: { objectName: "PageTemplatesHome" }, immediate: true, replace: true })
    }

    TemplatesModel {
        id: templatesmodel
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "breadcrumbtrail"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        Row {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Home"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: ">"; color: Style.primaryTextColor }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Templates"; color: Style.primaryTextColor }
            Item {
                height: 1
                width: Math.max(0, trailrow.width - x - buttons.width - trailrow.spacing)
            }
            Row {
                id: buttons
                spacing: 5
                Button {
                    objectName: "choosepreviewproduct"
                    text: "Choose Preview Product"
                    onClicked: previewproductpopup.visible = true
                }
                Button {
                    objectName: "previewbutton"
                    text: "Preview"
                    visible: root.cRow !== -1
                    onClicked: root.preview()
                }
                Button {
                    objectName: "copybutton"
                    text: "Make A Copy"
                    visible: root.cRow !== -1 && root.maywrite
                    onClicked: root.openBuilder({ duplicatetemplate: templatesmodel.getTemplateID(root.cRow) })
                }
                Button {
                    objectName: "createbutton"
                    text: "Create New Template"
                    visible: root.maywrite
                    onClicked: root.openBuilder({})
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: stackView.cleanPop()
                }
            }
        }
    }

    Column {
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            width: parent.width
            height: searchrow.height + 10
            Row {
                id: searchrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                TextField {
                    id: searchbox
                    objectName: "searchbox"
                    width: searchrow.width - clearsearch.width - searchrow.spacing
                    placeholderText: "Find Template..."
                    onTextChanged: templatesmodel.search(text)
                }
                Button {
                    id: clearsearch
                    objectName: "clearsearch"
                    text: "Clear"
                    onClicked: searchbox.text = ""
                }
            }
        }

        TableView {
            id: pagetable
            objectName: "pagetable"
            width: parent.width
            height: parent.height - searchrow.height - 10
            model: templatesmodel
            onCurrentRowChanged: root.cRow = currentRow
            onActivated: root.openRow(currentRow)
            rowDelegate: Rectangle {
                height: pagetable.width / 5 * 9 / 16
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                Behavior on height { NumberAnimation {} }
            }
            TableViewColumn {
                title: "Preview"
                role: "template_id"
                width: root.width / 5
                delegate: Item {
                    id: previewimage
                    objectName: "previewimage"
                    anchors.fill: parent
                    anchors.margins: 2
                    clip: true
                    property int template_id: styleData.value ? styleData.value : 0
                    property var snippet: null
                    onTemplate_idChanged: {
                        console.log("onTemplate_idChanged called: " + template_id)
                        if (snippet)
                            snippet.destroy()
                        snippet = null
                        if (template_id === 0)
                            return
                        snippet = Qt.createQmlObject(templatesmodel.getTemplate(template_id, appsettings.template_product_id),
                                           previewimage, "dynamicSnippet1")
                    }
                }
            }
            TableViewColumn {
                title: "Template"
                role: "title"
                width: root.width * 4 / 5
            }
        }
    }

    Rectangle {
        id: previewproductpopup
        objectName: "previewproductpopup"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.ArrowCursor
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 30
            color: "white"
            border.color: "grey"
            border.width: 1
            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 5
                ProductSearchPanel {
                    id: chooser
                    objectName: "productchooser"
                    width: parent.width
                    height: parent.height - cancelrow.height - parent.spacing
                    onProductActivated: root.choosePreviewProduct(product_id)
                }
                Item {
                    id: cancelrow
                    width: parent.width
                    height: cancelbutton.height
                    Button {
                        id: cancelbutton
                        objectName: "cancelchooser"
                        anchors.right: parent.right
                        text: "Cancel"
                        onClicked: previewproductpopup.visible = false
                    }
                }
            }
        }
    }

    Window {
        id: previewwindow
        objectName: "previewwindow"
        width: 1280
        height: 720
        visible: false

        Connections {
            target: previewwindow.contentItem.children.length > 0 ? previewwindow.contentItem.children[0] : null
            ignoreUnknownSignals: true
            function onClose() {
                console.log("previewwindow.contentItem emitted close")
                previewwindow.close()
            }
        }

        onClosing: {
            var content = previewwindow.contentItem
            console.log("contentItem.children.length: " + content.children.length)
            var first = content.children.length > 0 ? content.children[0] : null
            console.log("contentItem.children[0].children.length: " + (first ? first.children.length : 0))
            if (first) {
                first.state = "STOP"
                first.destroy()
            }
        }
    }
}
