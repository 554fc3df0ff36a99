import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// The products of one stock check with their expected and confirmed counts.
Rectangle {
    id: root
    property string pagetitle: "Products"
    property alias stockinventory_id: stockmodel.stockinventory_id

    width: approot.width
    height: approot.height

    function refresh() {
        stockmodel.load(stockmodel.stockinventory_id)
    }

    function pageToTop() {
        listview.positionViewAtBeginning()
    }

    function rowColour(confirmed, expected) {
        return confirmed === expected ? "#B0E57C" : (confirmed < expected ? "#FFAEAE" : "#B4D8E7")
    }

    StockInventoryTableModel { id: stockmodel; objectName: "detailsmodel" }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stockmodel.filtermap = productfilter.filtermap
        }
    }

    ListView {
        id: listview
        objectName: "detailslist"
        anchors.fill: parent
        model: stockmodel
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()
        section.property: stockmodel.groupresults ? "comparison" : ""
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            width: listview.width
            height: sectiontext.implicitHeight + 10
            color: Style.primaryColor
            Text {
                id: sectiontext
                anchors.fill: parent
                anchors.leftMargin: 5
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.bold: true
                color: Style.primaryTextColor
                text: section
                visible: section !== ""
            }
        }
        header: Column {
            width: listview.width
            TopArea {
                height: summary.implicitHeight + 40
                Column {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    FieldContent { fieldname: "Expected Products"; fieldvalue: stockmodel.totalexpected }
                    FieldContent { fieldname: "Found Products"; fieldvalue: stockmodel.totalconfirmed }
                    FieldContent { fieldname: " - Found Expected"; fieldvalue: stockmodel.totalfoundexpected }
                    FieldContent { fieldname: " - Found New"; fieldvalue: stockmodel.totalfoundnew }
                    FieldContent { fieldname: "Missing Products"; fieldvalue: stockmodel.totalmissing }
                }
            }
            ListTitle {
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                text: "Product Stock"
                Button {
                    objectName: "searchfilter"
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
            id: rowitem
            readonly property string rowcolour: root.rowColour(model.confirmed, model.expected)
            width: listview.width
            height: itdel.height + 2 * appstyle.padm
            clip: true
            Rectangle {
                anchors.centerIn: parent
                width: rowitem.height
                height: rowitem.width
                rotation: 90
                gradient: Gradient {
                    GradientStop { position: 0; color: rowitem.rowcolour }
                    GradientStop { position: 0.25; color: "white" }
                    GradientStop { position: 0.75; color: "white" }
                    GradientStop { position: 1; color: rowitem.rowcolour }
                }
            }
            DelegateProductStockCheckSpinbox {
                id: itdel
                width: rowitem.width - 2 * appstyle.padm
                anchors.centerIn: parent
                roleList: appsettings.productlistsettings.listRoleNames
                found: model.confirmed
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
        }
    }

    Button {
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

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        // a swipe opens it only while this page is the top page, not embedded
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageStockInventoryDetails"
                    ? Qt.styleHints.startDragDistance : 0
        listmodel: stockmodel
        filtermodel: productfilter
        stockcheck: true
    }
}
