import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// An older list of the stock checks of the current location.
ColumnLayout {
    id: root

    property string pagetitle: "Stock Check"
    // The list model of this page; null where this build has none.
    property QtObject stockchecksmodel: null
    property string notice: ""

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function refresh() {
        if (stockchecksmodel)
            stockchecksmodel.search(searchbox.text)
    }

    // Pushes a document of this page's set when this build has it.
    function open(file, properties) {
        var component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            notice = "This part of the stock check is not available in this build."
            return false
        }
        if (typeof stackView !== "undefined")
            stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
        return true
    }

    function activateRow(row) {
        if (typeof reader !== "undefined" && reader !== null)
            reader.reset()
        var id = stockchecksmodel ? stockchecksmodel.getStockCheckID(row) : 0
        open("PageStockChecking.qml", { stockcheck_id: id })
    }

    Component.onCompleted: {
        try {
            stockchecksmodel = Qt.createQmlObject("import com.merovant.ravel 1.0; StockChecksModel {}", root,
                                                  "StockChecksModel")
            stockchecksmodel.location_id = Qt.binding(function() { return appsettings.location_id })
            pagetable.model = stockchecksmodel
        } catch (e) {
            stockchecksmodel = null
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Stock Check (" + appsettings.location_title + ")"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "newstockcheckbutton"
                text: "New Stock Check"
                onClicked: root.open("FormStockCheck.qml", { stockcheck_id: 0 })
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: if (typeof stackView !== "undefined") stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.fill: parent
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: "Find Report..."
                onTextChanged: if (root.stockchecksmodel) root.stockchecksmodel.search(text)
            }
            Button {
                text: "Clear"
                onClicked: searchbox.text = ""
            }
        }
    }

    Text {
        objectName: "notice"
        Layout.margins: 10
        visible: text !== ""
        color: "red"
        text: root.stockchecksmodel ? root.notice : "The list of stock checks is not available in this build."
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }
        onActivated: root.activateRow(row)
        TableViewColumn {
            title: "Performed"
            role: "created"
            width: pagetable.width * 0.3
        }
    }
}
