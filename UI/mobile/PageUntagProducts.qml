import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Takes scanned tags out of tracking in batches, with a reason and, where
// live locations still count the tags, an optional stock reduction.
Rectangle {
    id: root
    objectName: "PageUntagProducts"
    property string pagetitle: "Untag Products"
    readonly property bool maywrite: appsettings.secureAccess("permissions/tags", "write")

    width: approot.width
    height: approot.height
    color: "white"

    ProductQuantityTableModel {
        id: productquantities
        objectName: "productquantities"
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            reader.reset()
            productquantities.clearQuantities()
        }
        onSaveFailed: alert.message = message
        onRemovestockvaluesChanged: {
            console.log("ProductQuantityTableModel:onRemovestockvaluesChanged")
            locquan.removestockvalues = removestockvalues
        }
    }

    Connections {
        target: reader
        function onEpcsChanged() { productquantities.addTags(reader.epcs) }
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: productquantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                width: parent.width
                height: topcol.height + 40
                Column {
                    id: topcol
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    Row {
                        id: buttonrow
                        width: parent.width
                        spacing: 10
                        readonly property int count: root.maywrite ? 3 : 2
                        readonly property real buttonwidth: (width - spacing * (count - 1)) / count
                        Button {
                            objectName: "scanbutton"
                            text: "Scan"
                            width: buttonrow.buttonwidth
                            height: appstyle.rowheight
                            onClicked: reader.scan()
                        }
                        Button {
                            objectName: "clearbutton"
                            text: "Clear"
                            width: buttonrow.buttonwidth
                            height: appstyle.rowheight
                            onClicked: {
                                reader.reset()
                                productquantities.clearQuantities()
                            }
                        }
                        Button {
                            objectName: "untagbutton"
                            text: "Untag"
                            visible: root.maywrite
                            width: buttonrow.buttonwidth
                            height: appstyle.rowheight
                            onClicked: untagcat.visible = true
                        }
                    }
                    TextField {
                        id: searchfield
                        objectName: "searchfield"
                        width: parent.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: productquantities.search = text
                        SearchClear {}
                    }
                }
            }
            ListTitle {
                width: parent.width - 2 * appstyle.padm
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Products"
                Button {
                    objectName: "filterbutton"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: parent.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }

        delegate: Item {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: rowdelegate.height
            ProductDelegateQuantity {
                id: rowdelegate
                width: parent.width
                roleList: productquantities.roleList
                imagesource: model.imagesmall
                quantitytext: model.quantity
            }
        }

        footer: Item {
            id: totalarea
            width: listview.width
            height: appstyle.textfieldheight
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                width: parent.width / 2 - appstyle.pads * 2
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                text: "Total:"
            }
            Text {
                objectName: "totaltext"
                anchors.right: parent.right
                anchors.rightMargin: 20
                width: parent.width / 2 - appstyle.pads * 2
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                font.bold: true
                text: productquantities.totalquantity
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 1
                color: Style.primaryColor
            }
        }
    }

    Button {
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            productquantities.filtermap = filtermap
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: productquantities
        filtermodel: productfilter
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageTaggingHome"
                    ? Qt.styleHints.startDragDistance : 0
    }

    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: productquantities.removestockvalues.length > 0
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: removecol
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "grey"

            LocationsQuantitiesTableModel {
                id: locquan
                objectName: "locquan"
                removestockvalues: productquantities.removestockvalues
            }

            ListView {
                id: removelist
                objectName: "removelist"
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                model: locquan
                header: Column {
                    width: removelist.width
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.bold: true
                        text: "Action Confirmation Required"
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        text: "These tagged products currently belong to the following locations stock counts:"
                    }
                    Item { width: 1; height: 10 }
                }
                delegate: Item {
                    width: removelist.width - 2 * appstyle.padm
                    x: appstyle.padm
                    height: locdelegate.height
                    ProductDelegateQuantity {
                        id: locdelegate
                        width: parent.width
                        roleList: locquan.roleList
                        imagesource: model.imagesmall
                        quantitytext: model.quantity
                    }
                }
                section.property: "location"
                section.criteria: ViewSection.FullString
                section.delegate: ItemDelegate {
                    width: removelist.width
                    background: Rectangle { color: Style.primaryColor }
                    contentItem: Text {
                        text: section
                        visible: section !== ""
                        font.bold: true
                        color: Style.primaryTextColor
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
                footer: Column {
                    width: removelist.width - 20
                    Item { width: 1; height: 10 }
                    Button {
                        objectName: "reducestock"
                        width: parent.width
                        text: "Reduce Location's Stock Levels"
                        onClicked: {
                            productquantities.removestockconfirm = true
                            productquantities.markTagsSold(true)
                        }
                    }
                    Button {
                        objectName: "keepstock"
                        width: parent.width
                        text: "Don't Change Locations Stock Level"
                        onClicked: productquantities.markTagsSold(true)
                    }
                    Button {
                        objectName: "cancelremove"
                        width: parent.width
                        text: "Cancel"
                        onClicked: productquantities.removestockvalues = []
                    }
                }
            }
        }
    }

    Rectangle {
        id: untagcat
        objectName: "untagcat"
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: Style.gradientStartColor }
            GradientStop { position: 1; color: Style.gradientEndColor }
        }
        MouseArea { anchors.fill: parent }

        Column {
            anchors.centerIn: parent
            spacing: 20
            Text {
                width: root.width - 40
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                text: "This will mark these tags as deleted so they are no longer tracked. Please select the reason you are untagging these products:"
            }
            ComboBox {
                id: reasoncombo
                objectName: "reasoncombo"
                width: untagcat.width - 40
                font.pixelSize: 10
                textRole: "text"
                currentIndex: 1
                model: ListModel {
                    ListElement { role: 3; text: "Products were sold (Save as an order)" }
                    ListElement { role: 6; text: "Unknown" }
                    ListElement { role: 7; text: "Untracked Sale" }
                    ListElement { role: 8; text: "Untracked Transfer" }
                    ListElement { role: 9; text: "Defective" }
                    ListElement { role: 10; text: "Used For Parts" }
                    ListElement { role: 11; text: "Lack Of Turnover" }
                    ListElement { role: 12; text: "Stolen" }
                    ListElement { role: 13; text: "Other" }
                }
                onCurrentIndexChanged: {
                    if (currentIndex >= 0)
                        productquantities.untagcause = model.get(currentIndex).role
                }
            }
            Text {
                width: root.width - 40
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                text: "Are you sure you wish to continue?"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                Button {
                    objectName: "untagyes"
                    text: "Yes"
                    width: root.width / 4
                    height: appstyle.rowheight
                    onClicked: {
                        if (!appsettings.secureAccess("permissions/tags", "write")) {
                            untagcat.visible = false
                            alert.message = "You do not have permission to untag products."
                            return
                        }
                        productquantities.markTagsSold()
                        untagcat.visible = false
                    }
                }
                Button {
                    objectName: "untagno"
                    text: "No"
                    width: root.width / 4
                    height: appstyle.rowheight
                    onClicked: untagcat.visible = false
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        anchors.fill: parent
    }
}
