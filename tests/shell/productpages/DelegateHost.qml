import QtQuick 2.7
import "qrc:/UI/desktop"

// A product delegate in a list, as the quick-scan and shipment pages bind it.
Rectangle {
    id: host
    property string pagetitle: "Delegate Host"
    property int clicks: 0
    function refresh() {}
    width: 1280
    height: 720
    ListView {
        anchors.fill: parent
        model: ListModel {
            ListElement { category: "Frames"; title: "Red frame"; brand: "Acme"; image: "" }
        }
        delegate: ProductDelegate {
            objectName: "delegate" + index
            categorytext: category
            titletext: title
            brandtext: brand
            imagesource: image
            onClicked: host.clicks++
        }
    }
}
