import QtQuick 2.7
import QtQuick.Layouts 1.3
import QtQuick.Controls 2.2
import QtQuick.Controls.Material 2.2
import QtQuick.Controls.Universal 2.2
import Qt.labs.settings 1.0
import "qrc:/UI/mobile/Rights.js" as Rights
import com.merovant.ravel 1.0

// A second window with a drawer of the program's functions. In the handheld
// host its entries open their pages in the handheld window.
ApplicationWindow {
    id: window
    width: 360
    height: 520
    visible: true
    title: "Qt Quick Controls 2"

    readonly property var host: typeof handheldwindow !== "undefined" ? handheldwindow : null
    readonly property real drawerWidth: Math.min(window.width, window.height) / 3 * 2

    // Opens a page: in the handheld window when there is one, else here.
    function openPage(source) {
        if (window.host) {
            window.host.loadSection(source)
            return true
        }
        var component = Qt.createComponent("qrc:/UI/mobile/" + source)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return false
        }
        stackView.push(component)
        return true
    }

    // Runs a function entry; false when the user may not open it.
    function choose(index) {
        var entry = functions.get(index)
        if (!appsettings.loggedIn)
            return false
        if (entry.source === "appsettings.postMessage(sync)") {
            appsettings.postMessage("sync")
            return true
        }
        if (!Rights.mayOpen(appsettings, entry.source))
            return false
        if (mainmenulistView.currentIndex === index)
            return true
        mainmenulistView.currentIndex = index
        return openPage(entry.source)
    }

    Settings {
        id: settings
        property string style: "Default"
    }

    header: ToolBar {
        Material.foreground: "white"
        RowLayout {
            spacing: 20
            anchors.fill: parent
            ToolButton {
                objectName: "navbutton"
                contentItem: Image {
                    fillMode: Image.Pad
                    horizontalAlignment: Image.AlignHCenter
                    verticalAlignment: Image.AlignVCenter
                    source: stackView.depth > 1 ? "images/back.png" : "images/drawer.png"
                }
                onClicked: {
                    if (stackView.depth > 1) {
                        stackView.pop()
                        listView.currentIndex = -1
                        mainmenulistView.currentIndex = -1
                    } else if (appsettings.loggedIn) {
                        mainmenudrawer.open()
                    }
                }
            }
            Label {
                id: titleLabel
                text: listView.currentItem ? listView.currentItem.text : ""
                font.pixelSize: 20
                elide: Label.ElideRight
                horizontalAlignment: Qt.AlignHCenter
                verticalAlignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Image {
                    anchors.fill: parent
                    visible: listView.currentIndex === -1
                    source: "qrc:/images/title_ravel.png"
                    smooth: true
                    fillMode: Image.PreserveAspectFit
                }
            }
            ToolButton {
                contentItem: Image {
                    fillMode: Image.Pad
                    horizontalAlignment: Image.AlignHCenter
                    verticalAlignment: Image.AlignVCenter
                    source: "qrc:/images/menu.png"
                }
                onClicked: optionsMenu.open()
                Menu {
                    id: optionsMenu
                    x: parent.width - width
                    transformOrigin: Menu.TopRight
                    MenuItem { text: "Settings"; onTriggered: settingsPopup.open() }
                    MenuItem { text: "About"; onTriggered: aboutDialog.open() }
                }
            }
        }
    }

    Drawer {
        id: mainmenudrawer
        objectName: "mainmenudrawer"
        width: window.drawerWidth
        height: window.height
        interactive: appsettings.loggedIn
        dragMargin: stackView.depth > 1 ? 0 : Qt.styleHints.startDragDistance
        ListView {
            id: mainmenulistView
            objectName: "mainmenulistView"
            focus: true
            currentIndex: -1
            anchors.fill: parent
            delegate: ItemDelegate {
                id: control
                width: parent.width
                text: "          " + model.title
                highlighted: ListView.isCurrentItem
                enabled: model.source === "appsettings.postMessage(sync)" || Rights.mayOpen(appsettings, model.source)
                background: Item {
                    implicitHeight: 48
                    Rectangle {
                        width: parent.width
                        height: 48
                        visible: control.down || control.highlighted
                        color: control.down ? control.Material.buttonColor : control.Material.listHighlightColor
                    }
                    Image {
                        x: 12
                        y: 12
                        width: 36
                        height: 36
                        fillMode: Image.PreserveAspectFit
                        source: Pictures.address(model.image)
                    }
                }
                onClicked: {
                    window.choose(index)
                    mainmenudrawer.close()
                }
            }
            model: ListModel {
                id: functions
                ListElement { title: "Products & Tagging"; image: "qrc:/images/button_tagging.png"; source: "PageProductsHome.qml" }
                ListElement { title: "Goods Inbound"; image: "qrc:/images/button_goodsin.png"; source: "PageGoodsInboundHome.qml" }
                ListElement { title: "Goods Outbound"; image: "qrc:/images/button_goodsout.png"; source: "PageGoodsOutboundHome.qml" }
                ListElement { title: "Location Manager"; image: "qrc:/images/button_locations.png"; source: "PageLocationsHome.qml" }
                ListElement { title: "Floor Planogram"; image: "qrc:/images/button_planogram.png"; source: "PagePlanogramHome.qml" }
                ListElement { title: "Run Stock Check"; image: "qrc:/images/button_stockcheck.png"; source: "PageStockInventoryHome.qml" }
                ListElement { title: "Reports"; image: "qrc:/images/button_reports.png"; source: "PageReportsHome.qml" }
                ListElement { title: "Sync To Cloud"; image: "qrc:/images/button_sync.png"; source: "appsettings.postMessage(sync)" }
                ListElement { title: "Quick Scan"; image: "qrc:/images/button_search.png"; source: "PageQuickScan.qml" }
                ListElement { title: "Untag Products"; image: "qrc:/images/button_untagging.png"; source: "PageUntagProducts.qml" }
                ListElement { title: "Read Barcode Write Tag"; image: "qrc:/images/button_barcodetag.png"; source: "PageBarcodeToTag.qml" }
            }
            ScrollIndicator.vertical: ScrollIndicator {}
        }
    }

    Drawer {
        id: drawer
        width: window.drawerWidth
        height: window.height
        dragMargin: stackView.depth > 1 ? 0 : Qt.styleHints.startDragDistance
        ListView {
            id: listView
            currentIndex: -1
            anchors.fill: parent
            delegate: ItemDelegate {
                width: parent.width
                text: model.title
                highlighted: ListView.isCurrentItem
                onClicked: {
                    if (listView.currentIndex !== index) {
                        var component = Qt.createComponent(model.source)
                        if (component.status === Component.Ready) {
                            listView.currentIndex = index
                            stackView.push(component)
                        }
                    }
                    drawer.close()
                }
            }
            model: ListModel {
                Component.onCompleted: {
                    var names = ["BusyIndicator", "Button", "CheckBox", "ComboBox", "Dial", "Delegates", "Drawer",
                                 "Frame", "GroupBox", "Menu", "PageIndicator", "Popup", "ProgressBar", "RadioButton",
                                 "RangeSlider", "ScrollBar", "ScrollIndicator", "Slider", "SpinBox", "StackView",
                                 "SwipeView", "Switch", "TabBar", "TextArea", "TextField", "ToolTip", "Tumbler"]
                    for (var i = 0; i < names.length; ++i)
                        append({ title: names[i], source: "qrc:/pages/" + (names[i] === "Delegates" ? "Delegate" : names[i]) + "Page.qml" })
                }
            }
            ScrollIndicator.vertical: ScrollIndicator {}
        }
    }

    StackView {
        id: stackView
        objectName: "stackView"
        anchors.fill: parent
        initialItem: Pane {
            id: pane
            Image {
                id: logo
                width: pane.availableWidth / 2
                height: pane.availableHeight / 2
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -50
                fillMode: Image.PreserveAspectFit
                source: "qrc:/images/qt-logo.png"
            }
            Label {
                text: "Qt Quick Controls 2 provides a set of controls that can be used to build complete interfaces in Qt Quick."
                anchors.margins: 20
                anchors.top: logo.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: arrow.top
                horizontalAlignment: Label.AlignHCenter
                verticalAlignment: Label.AlignVCenter
                wrapMode: Label.Wrap
            }
            Image {
                id: arrow
                source: "qrc:/images/arrow.png"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                MouseArea { anchors.fill: parent; onClicked: drawer.open() }
            }
        }
    }

    Popup {
        id: settingsPopup
        x: (window.width - width) / 2
        y: window.height / 6
        width: window.drawerWidth
        height: settingsColumn.implicitHeight + topPadding + bottomPadding
        modal: true
        focus: true
        contentItem: ColumnLayout {
            id: settingsColumn
            spacing: 20
            Label { text: "Settings"; font.bold: true }
            RowLayout {
                spacing: 10
                Label { text: "Style:" }
                ComboBox {
                    id: styleBox
                    objectName: "styleBox"
                    property int styleIndex: -1
                    model: ["Default", "Material", "Universal"]
                    Component.onCompleted: {
                        for (var i = 0; i < model.length; ++i) {
                            if (model[i].toLowerCase() === String(settings.style).toLowerCase())
                                styleIndex = i
                        }
                        if (styleIndex !== -1)
                            currentIndex = styleIndex
                    }
                    Layout.fillWidth: true
                }
            }
            Label {
                objectName: "restartNote"
                text: "Restart required"
                color: "#e41e25"
                opacity: styleBox.currentIndex !== styleBox.styleIndex ? 1.0 : 0.0
                horizontalAlignment: Label.AlignHCenter
                verticalAlignment: Label.AlignVCenter
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            RowLayout {
                spacing: 10
                Button {
                    id: okButton
                    text: "Ok"
                    flat: true
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    onClicked: {
                        settings.style = styleBox.displayText
                        settingsPopup.close()
                    }
                }
                Button {
                    id: cancelButton
                    text: "Cancel"
                    flat: true
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    onClicked: {
                        styleBox.currentIndex = styleBox.styleIndex
                        settingsPopup.close()
                    }
                }
            }
        }
    }

    Popup {
        id: aboutDialog
        modal: true
        focus: true
        x: (window.width - width) / 2
        y: window.height / 6
        width: window.drawerWidth
        contentHeight: aboutColumn.height
        Column {
            id: aboutColumn
            spacing: 20
            Label { text: "About"; font.bold: true }
            Label {
                width: aboutDialog.availableWidth
                text: "The Qt Quick Controls 2 module delivers the next generation user interface controls based on Qt Quick."
                wrapMode: Label.Wrap
                font.pixelSize: 12
            }
            Label {
                width: aboutDialog.availableWidth
                text: "In comparison to the desktop-oriented Qt Quick Controls 1, Qt Quick Controls 2 "
                    + "are an order of magnitude simpler, lighter and faster, and are primarily targeted "
                    + "towards embedded and mobile platforms."
                wrapMode: Label.Wrap
                font.pixelSize: 12
            }
        }
    }
}
