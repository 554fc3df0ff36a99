import QtQuick 2.7
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.0
import QtQuick.Controls.Material 2.0
import com.merovant.ravel 1.0
import "."

// Creates or edits a planogram area of the device's location; after the
// save's synchronisation the area's details page shows.
AreaModel {
    id: area

    property string pagetitle: area_id === 0 ? "New Planogram" : "Edit Planogram"
    property bool saving: false

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function saveArea() {
        if (!appsettings.secureAccess("permissions/planograms", "write")) {
            confirmwithoutsave.visible = false
            alert.message = "You do not have permission to change planograms."
            return
        }
        loading.message = "Saving"
        area.save()
    }

    width: approot.width
    height: approot.height

    onSaveSuccessful: {
        saving = true
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    Connections {
        target: appsettings
        function onShowHome() {
            if (!area.saving)
                return
            area.saving = false
            var a_id = area.getNewId()
            console.log("changing area id to:" + a_id)
            var details = stackView.find(function (page) { return page && page.objectName === "PagePlanogramDetails" })
            if (details)
                stackView.cleanPop(details)
            else
                stackView.push({ item: Qt.resolvedUrl("PagePlanogramDetails.qml"),
                                 properties: { area_id: a_id, objectName: "PagePlanogramDetails" }, replace: true })
        }
    }

    Rectangle { anchors.fill: parent }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: area.products
        delegate: Item { width: 0; height: 0 }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            height: implicitHeight
            spacing: 0
            TopArea {
                width: parent.width
                height: topcol.implicitHeight + 20
                Column {
                    id: topcol
                    width: parent.width - 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    spacing: 5
                    Button {
                        id: savebutton
                        objectName: "savebutton"
                        width: topcol.width
                        text: "Save and Continue"
                        onClicked: area.saveArea()
                    }
                    Text { width: topcol.width; text: "Title:" }
                    TextField {
                        objectName: "titlefield"
                        width: topcol.width
                        height: appstyle.textfieldheight
                        text: area.title
                        onTextChanged: area.title = text
                        SearchClear {}
                    }
                    Text { width: topcol.width; text: "Description:" }
                    TextField {
                        objectName: "descriptionfield"
                        width: topcol.width
                        height: appstyle.textfieldheight
                        text: area.description
                        onTextChanged: area.description = text
                        SearchClear {}
                    }
                    CheckDelegate {
                        objectName: "trackedbox"
                        width: topcol.width
                        text: "Maintain A Desired Stock Level"
                        checked: !area.sublocation
                        onCheckedChanged: {
                            if (area.sublocation === checked)
                                area.sublocation = !checked
                        }
                    }
                    Text {
                        width: topcol.width
                        wrapMode: Text.WordWrap
                        text: "Ticking 'Maintain A Desired Stock Level' makes the planogram a tracked area of your location. By setting a desired stock level to be contained in the area at all times you can calculate replenishment needs by performing a scan of the planogram."
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: "lightgrey" }
        }
    }

    Button {
        objectName: "backtotop"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 6
        question: "Save changes to this planogram before closing?"
        saveoption: true
        onConfirmed: area.saveArea()
        onCancelled: stackView.pop()
    }
}
