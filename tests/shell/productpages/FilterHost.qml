import QtQuick 2.7
import com.merovant.ravel 1.0

// Two filter panels over models that already hold criteria: one given its
// model as it is created, one given it after loading, as the stock pages do.
Rectangle {
    id: host
    property string pagetitle: "Filter Host"
    property var panel: null
    property var latepanel: latepanelloader.item
    property alias filtermodel: filtermodel
    property alias latemodel: latemodel

    function refresh() {}

    width: 1280
    height: 720

    ProductFilterModel {
        id: filtermodel
        pricegroup: 2
        stockyoungerdate: "2023-03-01"
        stockolderdate: "2023-04-01"
        instockany: true
        searchtitletype: "starts"
        searchtitlestring: "Red"
        // the panel comes after the model holds its criteria
        Component.onCompleted: {
            addCategory(1, "Frames")
            var c = Qt.createComponent("qrc:/UI/desktop/ElementProductFilter.qml")
            host.panel = c.createObject(panelholder, { model: filtermodel, showagefilters: true, width: 620 })
        }
    }
    ProductFilterModel {
        id: latemodel
        pricegroup: 2
        stockyoungerdate: "2023-03-01"
        stockolderdate: "2023-04-01"
        Component.onCompleted: {
            addBrand(2, "Zed")
            latepanelloader.active = true
        }
    }

    Flickable {
        id: left
        width: 640
        height: parent.height
        contentHeight: panelholder.height
        clip: true
        Item {
            id: panelholder
            width: 620
            height: host.panel ? host.panel.height : 0
        }
    }
    Flickable {
        x: 640
        width: 640
        height: parent.height
        contentHeight: latepanelloader.height
        clip: true
        Loader {
            id: latepanelloader
            width: 620
            active: false
            readonly property var panel: Qt.createComponent("qrc:/UI/desktop/ElementProductFilter.qml")
            sourceComponent: panel.status === Component.Ready ? panel : null
            onLoaded: item.model = latemodel
        }
    }
}
