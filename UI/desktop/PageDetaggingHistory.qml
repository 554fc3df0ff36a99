import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "PagePush.js" as PagePush

// The locations with their addresses and contacts; a row opens the
// location's details.
ColumnLayout {
    id: root
    property string pagetitle: "Detagging History"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function refresh() {}

    // A page that fails to load is logged and its error shown here.
    function pushPage(file, title, properties) {
        var error = PagePush.push(stackView, Qt.resolvedUrl(file), title, properties)
        if (error !== "")
            pushalert.message = error
    }

    function openRow(row) {
        if (row < 0 || row >= locationsmodel.count())
            return
        pushPage("PageLocationDetails.qml", "Location Details",
                 { location_id: locationsmodel.getLocationID(row), objectName: "PageLocationDetails" })
    }

    LocationsModel {
        id: locationsmodel
        objectName: "locationsmodel"
    }

    Rectangle {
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
            Text { text: "Detagging History"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: "Find Product..."
                style: Style.searchStyle
                onTextChanged: locationsmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: "Clear"
                onClicked: searchbox.text = ""
            }
        }
    }

    // Why a page did not open.
    Text {
        id: pushalert
        objectName: "pushalert"
        property string message: ""
        Layout.fillWidth: true
        Layout.margins: 10
        visible: message !== ""
        text: message
        color: "red"
        wrapMode: Text.WordWrap
        font.pixelSize: appstyle.fontpixelsize
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: locationsmodel
        onActivated: root.openRow(row)

        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }

        TableViewColumn { title: "Store Name"; role: "title"; width: root.width * 0.15 }
        TableViewColumn { title: "Address"; role: "address1"; width: root.width * 0.15 }
        TableViewColumn { title: "City"; role: "city"; width: root.width * 0.15 }
        TableViewColumn { title: "State/County"; role: "county"; width: root.width * 0.15 }
        TableViewColumn { title: "Country"; role: "country"; width: root.width * 0.15 }
        TableViewColumn { title: "Contact Name"; role: "contactname"; width: root.width * 0.15 }
        TableViewColumn { title: "Contact Email"; role: "contactemail"; width: root.width * 0.15 }
        TableViewColumn { title: "Contact Number"; role: "contactphone"; width: root.width * 0.10 }
    }
}
