import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import "."

// Both shipment lists of the current location under two tabs.
Rectangle {
    id: root
    width: approot.width
    height: approot.height

    function refresh() {
        goodsin.refresh()
        goodsout.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TabBar {
            id: bar
            objectName: "bar"
            Layout.fillWidth: true
            TabButton { text: qsTr("Inbound") }
            TabButton { text: qsTr("Outbound") }
        }
        SwipeView {
            id: swipe
            objectName: "swipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            onCurrentIndexChanged: if (bar.currentIndex !== currentIndex) bar.currentIndex = currentIndex
            PageGoodsInboundHome { id: goodsin; objectName: "goodsin"; clip: true }
            PageGoodsOutboundHome { id: goodsout; objectName: "goodsout"; clip: true }
        }
    }
}
